/*
 * Builds and runs three password dialogs: changing a password, replacing an expired one, and
 * locking the screen. The first two only collect text and pass it to functions that check and
 * store it; a true result closes the dialog and a false one leaves it open for another try. The
 * lock works the other way round: each way of closing it leads to a password check, unless the
 * m_unlocked flag is already set by a right password or a matching staff card. In all three
 * dialogs an event filter takes Enter away from the input fields and uses it to move the focus or,
 * in the lock, to try the password.
 */
#include "app/PasswordWindows.h"
#include "login/ProgramSettings.h"
#include "common/WsParams.h"
#include "app/Login.h"
#include "app/Passwords.h"
#include "login/Credentials.h"
#include "db/DbSession.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"
#include "db/Parameter.h"
#include "login/Session.h"
#include "core/TickSource.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The type is tested first because the cast to QKeyEvent is valid only for key events. Key_Enter
// is the keypad key, so both Enter keys count.
bool isEnter(const QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(e)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The parent owns the returned field and deletes it with the dialog, so no caller frees it. The
// same holds for button() below.
QLineEdit* passwordEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setEchoMode(QLineEdit::Password);
    return e;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then click
    // one of them. Here Enter is kept for moving between fields.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

// ---- 修改密码 ------------------------------------------------------------------------------

TfrmChangePasswd::TfrmChangePasswd(DbSession& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmChangePasswd"));
    setWindowTitle(QStringLiteral("修改密码"));
    // Qt's tab order follows the order of creation, and focusNextChild() in the filter relies on
    // it: old, new, repeated password, then the choices and buttons. Creating these in another
    // order changes where Enter leads.
    edtOldPasswd = passwordEdit(this, "edtOldPasswd");
    edtNewPasswd = passwordEdit(this, "edtNewPasswd");
    edtAgainPasswd = passwordEdit(this, "edtAgainPasswd");
    RBtnDLMM = new QRadioButton(
        Login().LoginMode == QLatin1String("IC") ? QStringLiteral("IC卡密码") : QStringLiteral("登录密码"), this);
    RBtnDLMM->setObjectName(QStringLiteral("RBtnDLMM"));
    // This default also matters when both choices are hidden below: RBtnPWD2 then stays unchecked,
    // so btnYesClick passes false to ChangeTarget and the second password is not the one asked
    // for.
    RBtnDLMM->setChecked(true);
    RBtnPWD2 = new QRadioButton(QStringLiteral("第二个密码"), this);
    RBtnPWD2->setObjectName(QStringLiteral("RBtnPWD2"));
    if (!WsParams.SecondPasswordOn) {
        RBtnDLMM->hide();
        RBtnPWD2->hide();
    }
    btnYes = button(this, "btnYes", QStringLiteral("确定(&Q)"));
    BtnCancel = button(this, "BtnCancel", QStringLiteral("退出(&X)"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("旧密码："), edtOldPasswd);
    form->addRow(QStringLiteral("新密码："), edtNewPasswd);
    form->addRow(QStringLiteral("再确认："), edtAgainPasswd);
    auto* kinds = new QHBoxLayout;
    kinds->addWidget(RBtnDLMM);
    kinds->addWidget(RBtnPWD2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnYes);
    buttons->addWidget(BtnCancel);
    auto* box = new QVBoxLayout(this);
    box->addLayout(form);
    box->addLayout(kinds);
    box->addLayout(buttons);

    for (QLineEdit* e : {edtOldPasswd, edtNewPasswd, edtAgainPasswd})
        e->installEventFilter(this);
    connect(btnYes, &QPushButton::clicked, this, &TfrmChangePasswd::btnYesClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmChangePasswd::btnYesClick()
{
    // The login mode goes along with the choice, as the first button stands for the IC card
    // password in mode "IC" and for the login password otherwise.
    const PasswordKind kind = ChangeTarget(RBtnPWD2->isChecked(), Login().LoginMode);
    if (ChangePassword(m_db, kind, edtOldPasswd->text(), edtNewPasswd->text(), edtAgainPasswd->text()))
        accept();
}

bool TfrmChangePasswd::eventFilter(QObject* watched, QEvent* e)
{
    if (isEnter(e)) {
        // From the repeated password Enter goes to the checked choice if the choices are shown,
        // else straight to the confirm button. It submits nothing by itself.
        focusNextChild();
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

// ---- 密码确认 ------------------------------------------------------------------------------

TFrmConfirmpasswd::TFrmConfirmpasswd(DbSession& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("FrmConfirmpasswd"));
    setWindowTitle(QStringLiteral("密码确认"));
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* page = new QWidget(PageControl1);
    Label1 = new QLabel(QStringLiteral("密码到期，请重新设置密码"), page);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setStyleSheet(QStringLiteral("color: blue"));
    edtNewPasswd = passwordEdit(page, "edtNewPasswd");
    edtAgainPasswd = passwordEdit(page, "edtAgainPasswd");
    Button1 = button(page, "Button1", QStringLiteral("确定(&Q)"));
    Button2 = button(page, "Button2", QStringLiteral("退出(&E)"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("新密码："), edtNewPasswd);
    form->addRow(QStringLiteral("再确认："), edtAgainPasswd);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* pageBox = new QVBoxLayout(page);
    pageBox->addWidget(Label1);
    pageBox->addLayout(form);
    pageBox->addLayout(buttons);
    PageControl1->addTab(page, QStringLiteral("密码到期"));
    // There is a single page, so its tab bar would offer nothing to choose.
    PageControl1->tabBar()->hide();
    auto* box = new QVBoxLayout(this);
    box->addWidget(PageControl1);

    edtNewPasswd->installEventFilter(this);
    edtAgainPasswd->installEventFilter(this);
    connect(Button1, &QPushButton::clicked, this, &TFrmConfirmpasswd::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFrmConfirmpasswd::Button2Click);
}

void TFrmConfirmpasswd::Button1Click()
{
    if (StoreRenewedPassword(m_db, edtNewPasswd->text(), edtAgainPasswd->text())) {
        accept();
        return;
    }
    // After a refusal the dialog stays open with the typed text still in both fields, and the
    // focus returns to the first of them.
    edtNewPasswd->setFocus();
}

void TFrmConfirmpasswd::Button2Click()
{
    // Leaving through this button is allowed once PasswordConfirmed is set. It ends with accept(),
    // so the caller sees the same result as after a stored password.
    if (Program().PasswordConfirmed) {
        accept();
        return;
    }
    ShowMsgBox(QStringLiteral("请先修改密码！"), IMessageBoxes::Plain);
    edtNewPasswd->setFocus();
}

bool TFrmConfirmpasswd::eventFilter(QObject* watched, QEvent* e)
{
    if (isEnter(e)) {
        if (watched == edtNewPasswd)
            edtAgainPasswd->setFocus();
        else
            Button1->setFocus();
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

// ---- 锁定系统 ------------------------------------------------------------------------------

TfrmLock::TfrmLock(DbSession& db, DbSession& journal, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_db(db), m_journal(journal)
{
    setObjectName(QStringLiteral("frmLock"));
    setWindowTitle(QStringLiteral("锁定系统"));
    edtUser = new QLineEdit(this);
    edtUser->setObjectName(QStringLiteral("edtUser"));
    edtUser->setReadOnly(true);
    edtPasswd = passwordEdit(this, "edtPasswd");
    Animate1 = new QProgressBar(this);
    Animate1->setObjectName(QStringLiteral("Animate1"));
    Animate1->setTextVisible(false);
    // A range of 0 to 0 makes Qt show a moving busy bar instead of a percentage.
    Animate1->setRange(0, 0);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("当前用户："), edtUser);
    form->addRow(QStringLiteral("用户口令："), edtPasswd);
    auto* box = new QVBoxLayout(this);
    box->setSizeConstraint(QLayout::SetFixedSize);
    box->addWidget(Animate1);
    box->addLayout(form);
    edtUser->installEventFilter(this);
    edtPasswd->installEventFilter(this);
    // The dialog also filters its own events, so key presses that reach it rather than a field
    // pass through the same rules.
    installEventFilter(this);

    TimerCheckIC = NewTickSource(this);
    TimerCheckIC->setObjectName(QStringLiteral("TimerCheckIC"));
    connect(TimerCheckIC, &TickSource::tick, this, &TfrmLock::pollCard);
}

void TfrmLock::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    edtUser->setText(Login().CurEmpName);
    edtPasswd->setFocus();
    // With the staff card as the whole login, the employee's own card opens the lock too.
    if (Login().LoginMode == QLatin1String("2"))
        TimerCheckIC->start(2000);
}

bool TfrmLock::TryUnlock()
{
    bool ok = false;
    try {
        // The journal connection: a check that upgrades a stored form commits there and
        // never takes the work of an open window with it.
        ok = UnlockPasswordMatches(m_journal.isOpen() ? m_journal : m_db, edtPasswd->text());
    } catch (const DbError&) {
        // A database error counts as a wrong password: the lock stays closed and shows the same
        // message.
        ok = false;
    }
    if (!ok) {
        ShowError(QStringLiteral("密码错误！"));
        edtPasswd->setFocus();
        edtPasswd->selectAll();
        return false;
    }
    // Set before the dialog ends, so that a done() or close event arriving from here on passes
    // without a second password check.
    m_unlocked = true;
    TimerCheckIC->stop();
    QDialog::done(QDialog::Accepted);
    return true;
}

void TfrmLock::pollCard()
{
    // Polling pauses during the read and starts again only after a failed read or another
    // employee's card, so the interval counts from the end of the read. A match leaves it stopped.
    TimerCheckIC->stop();
    int empNo = 0;
    if (CurrentStaffCardReader().ReadStaffCard(empNo) && empNo == Login().CurEmpNo) {
        m_unlocked = true;
        QDialog::done(QDialog::Accepted);
        return;
    }
    TimerCheckIC->start(2000);
}

void TfrmLock::done(int r)
{
    // accept() and reject() both arrive here. Escape, for example, becomes reject() and then
    // done(Rejected); while locked that code is dropped and the typed password is tried, which
    // ends the dialog with Accepted if it is right.
    if (m_unlocked) {
        QDialog::done(r);
        return;
    }
    TryUnlock();
}

bool TfrmLock::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // The desktop's task key combination stays with the lock.
        if (k->key() == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier) &&
            (k->modifiers() & Qt::ShiftModifier))
            return true;
        if (isEnter(e)) {
            if (watched == edtUser)
                edtPasswd->setFocus();
            else if (watched == edtPasswd)
                TryUnlock();
            // Enter is consumed for the dialog itself too, where neither branch applies and
            // nothing happens.
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void TfrmLock::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(e);
}

void TfrmLock::closeEvent(QCloseEvent* e)
{
    // The base closeEvent is not called; the flag or a successful check alone decides whether the
    // window may close.
    if (m_unlocked || TryUnlock())
        e->accept();
    else
        e->ignore();
}
