/*
 * Asks the doctor for two things when a dose goes over the maximum: the login password and a
 * reason. Each window builds its widgets in the constructor and catches Enter through an event
 * filter. The password window passes the typed text, with the login mode and system code kept from
 * construction, to OverDosePasswordRefusal(), where an empty answer means success. The reason
 * window fills its list from OverDoseReasons() and writes m_reason before it closes, so Reason()
 * is to be read after the window has ended.
 */
#include "prescription/OverDoseWindows.h"
#include "login/MessageBoxes.h"
#include "prescription/OverDose.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The type is tested before the cast, because key() exists only on a key event. The main Return
// key and the keypad Enter have different codes in Qt, so both are compared.
bool OdwIsEnter(QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return false;
    const int k = static_cast<QKeyEvent*>(e)->key();
    return k == Qt::Key_Return || k == Qt::Key_Enter;
}

}  // namespace

TfrmYS_CDJLQR::TfrmYS_CDJLQR(DbSession& db, const QString& badge, const QString& loginMode, const QString& systemCode,
                             QWidget* parent)
    : QDialog(parent), m_db(db), m_loginMode(loginMode), m_systemCode(systemCode)
{
    setObjectName(QStringLiteral("TfrmYS_CDJLQR"));
    setWindowTitle(QStringLiteral("超大剂量确认"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    auto* title = new QLabel(QStringLiteral("请确认医生用户名和口令"), this);
    // btnOKClick() reads the user name back from this box, so the badge is trimmed here, once,
    // before it is used for the password check.
    edtUser = new QLineEdit(badge.trimmed(), this);
    edtUser->setObjectName(QStringLiteral("edtUser"));
    edtUser->setEnabled(false);
    edtPasswd = new QLineEdit(this);
    edtPasswd->setObjectName(QStringLiteral("edtPasswd"));
    edtPasswd->setEchoMode(QLineEdit::Password);
    btnOK = new QPushButton(QStringLiteral("确定(&Y)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnExit = new QPushButton(QStringLiteral("取消(&N)"), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    // Enter in the password goes on to the button and does not press it.
    btnExit->setAutoDefault(false);
    edtUser->installEventFilter(this);
    edtPasswd->installEventFilter(this);
    connect(btnOK, &QPushButton::clicked, this, &TfrmYS_CDJLQR::btnOKClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("用户名"), this), 0, 0);
    grid->addWidget(edtUser, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("口  令"), this), 1, 0);
    grid->addWidget(edtPasswd, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    edtPasswd->setFocus();
}

bool TfrmYS_CDJLQR::eventFilter(QObject* watched, QEvent* e)
{
    if (OdwIsEnter(e)) {
        if (watched == edtUser)
            edtPasswd->setFocus();
        else if (watched == edtPasswd)
            btnOK->setFocus();
        // Returning true swallows the key. Passed on, it would reach the dialog, which presses its
        // default button on Enter, and the password would be checked at once.
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

void TfrmYS_CDJLQR::btnOKClick()
{
    // An empty text means the password was accepted, and the window closes. With a refusal the
    // window stays open and the typed password stays in the box.
    const QString refusal =
        OverDosePasswordRefusal(m_db, m_loginMode, m_systemCode, edtUser->text(), edtPasswd->text());
    if (refusal.isEmpty()) {
        accept();
        return;
    }
    ShowError(refusal);
    // The comparison is on the exact wording that OverDosePasswordRefusal() returns, so the two
    // texts must be changed together. On a wrong password the old input is selected, and the next
    // key typed replaces it.
    if (refusal == QStringLiteral("密码错误!")) {
        edtPasswd->setFocus();
        edtPasswd->selectAll();
    }
}

TFrmYS_CDJLYY::TFrmYS_CDJLYY(DbSession& db, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFrmYS_CDJLYY"));
    setWindowTitle(QStringLiteral("超大剂量原因"));
    // No close box: the doctor answers with one of the buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    EComboTSBZ = new QComboBox(this);
    EComboTSBZ->setObjectName(QStringLiteral("EComboTSBZ"));
    EComboTSBZ->setEditable(false);
    EComboTSBZ->addItems(OverDoseReasons(db));
    if (EComboTSBZ->count() > 0)
        EComboTSBZ->setCurrentIndex(0);
    EComboTSBZ->installEventFilter(this);
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtCanel = new QPushButton(QStringLiteral("取消"), this);
    BitBtCanel->setObjectName(QStringLiteral("BitBtCanel"));
    BitBtCanel->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, &TFrmYS_CDJLYY::BitBtn1Click);
    connect(BitBtCanel, &QPushButton::clicked, this, &TFrmYS_CDJLYY::BitBtCanelClick);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("超大剂量原因:"), this));
    row->addWidget(EComboTSBZ, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtCanel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
    resize(360, 110);
    EComboTSBZ->setFocus();
}

bool TFrmYS_CDJLYY::eventFilter(QObject* watched, QEvent* e)
{
    // Enter in the list counts as the confirm button: the handler is called directly and the key
    // is swallowed, so the default button does not fire a second time.
    if (watched == EComboTSBZ && OdwIsEnter(e)) {
        BitBtn1Click();
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

void TFrmYS_CDJLYY::BitBtn1Click()
{
    // With an empty list there is nothing to choose, and confirming gives the same empty reason as
    // cancelling. m_reason is set before accept() so that it is ready when the caller gets control
    // back.
    m_reason = EComboTSBZ->count() > 0 ? EComboTSBZ->currentText() : QString();
    accept();
}

void TFrmYS_CDJLYY::BitBtCanelClick()
{
    m_reason.clear();
    accept();
}
