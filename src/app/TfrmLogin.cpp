/*
 * Shows the login dialog and passes what happens in it to m_logic. A key, a button, a field losing
 * focus or a timer tick runs one step of m_logic, and apply() then copies the outcome back to the
 * controls: texts, focus, the card polling timer and, at the end, the closing of the window.
 * m_moving mutes the focus-out handling while code itself moves the focus, so a step is not run
 * twice. Leaving without a login goes through a question, and m_exitAsked keeps it from being
 * asked again.
 */
#include "app/TfrmLogin.h"
#include "core_ui/ModalDialogs.h"
#include "core/ApplicationEnd.h"
#include "login/Credentials.h"
#include "db/DataModule.h"
#include "login/DbConnect.h"
#include "login/LoginIni.h"
#include "login/MessageBoxes.h"
#include "core/ProgramFolder.h"
#include "login/Session.h"
#include "core/TickSource.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QVBoxLayout>

namespace {

std::function<void()> g_runner;

// Key_Return is the main Enter key and Key_Enter the one on the number pad; both must count.
bool isEnter(const QKeyEvent* k)
{
    return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
}

}  // namespace

TfrmLogin::TfrmLogin(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("系统友好登陆"));

    Label5 = new QLabel(this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label6 = new QLabel(this);
    Label6->setObjectName(QStringLiteral("Label6"));
    QFont title = Label6->font();
    title.setPointSize(title.pointSize() + 8);
    title.setBold(true);
    Label6->setFont(title);
    Label7 = new QLabel(this);
    Label7->setObjectName(QStringLiteral("Label7"));
    Label7->setStyleSheet(QStringLiteral("color: red"));
    Label8 = new QLabel(this);
    Label8->setObjectName(QStringLiteral("Label8"));
    Label8->setStyleSheet(QStringLiteral("color: red"));

    edtUser = new QLineEdit(this);
    edtUser->setObjectName(QStringLiteral("edtUser"));
    // Digits and Latin letters only: a badge number.
    edtUser->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Za-z]*")), edtUser));
    edtPasswd = new QLineEdit(this);
    edtPasswd->setObjectName(QStringLiteral("edtPasswd"));
    edtPasswd->setEchoMode(QLineEdit::Password);
    // Printable ASCII without blank, quotes and backslash: what every sister program accepts.
    edtPasswd->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QString::fromLatin1(TypablePasswordPattern)), edtPasswd));
    cmbDept = new QComboBox(this);
    cmbDept->setObjectName(QStringLiteral("cmbDept"));
    cmbDept->setEditable(false);
    btnOK = new QPushButton(QStringLiteral("确定(&Y)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // QDialog makes its push buttons auto-default, so Enter in a field could click one. Enter
    // belongs to eventFilter here, which gives it a meaning per field.
    btnOK->setAutoDefault(false);
    btnExit = new QPushButton(QStringLiteral("退出(&X)"), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    btnExit->setAutoDefault(false);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("用户名"), edtUser);
    form->addRow(QStringLiteral("密  码"), edtPasswd);
    form->addRow(QStringLiteral("部  门"), cmbDept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnExit);
    auto* box = new QVBoxLayout(this);
    box->addWidget(Label5);
    box->addWidget(Label6);
    box->addLayout(form);
    box->addWidget(Label8);
    box->addWidget(Label7);
    box->addLayout(buttons);

    // The filter sees a key before the control does, so Enter and Escape are handled in
    // eventFilter whichever of these five has the focus.
    for (QWidget* w : {static_cast<QWidget*>(edtUser), static_cast<QWidget*>(edtPasswd), static_cast<QWidget*>(cmbDept),
                       static_cast<QWidget*>(btnOK), static_cast<QWidget*>(btnExit)})
        w->installEventFilter(this);

    // Both timers are only created here. Timer1 starts in showEvent, TimerCheckIC in apply() once
    // m_logic asks for an interval above zero.
    TimerCheckIC = NewTickSource(this);
    TimerCheckIC->setObjectName(QStringLiteral("TimerCheckIC"));
    Timer1 = NewTickSource(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(TimerCheckIC, &TickSource::tick, this, &TfrmLogin::onPoll);
    connect(Timer1, &TickSource::tick, this, &TfrmLogin::onTitleTick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmLogin::onOk);
    connect(btnExit, &QPushButton::clicked, this, &TfrmLogin::onExit);
}

void TfrmLogin::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    const QString picture = ProgramFile(QStringLiteral("dlzmbj.jpg"));
    if (QFileInfo::exists(picture)) {
        QPalette p = palette();
        p.setBrush(QPalette::Window, QBrush(QPixmap(picture)));
        setPalette(p);
        setAutoFillBackground(true);
    }
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    Timer1->start(500);
    Label5->setText(QString::fromUtf8(LoginTitle));
    Label6->setText(QString::fromUtf8(LoginTitle));
    // Show() has to come before apply(), which reads the fields of m_logic. QueryWarning is copied
    // here because apply() does not touch Label7.
    const bool autoLogin = m_logic.Show();
    Label7->setText(m_logic.QueryWarning);
    apply();
    if (autoLogin) {
        // Filled in after apply(), which may write its own text into the user field.
        edtUser->setText(Login().AutoLoginUser);
        edtPasswd->setText(Login().AutoLoginPassword);
        edtPasswd->setFocus();
        // Queued, so the Enter arrives once the show event is over. The focus is on the password
        // by then, and the Enter runs the same check as a typed one.
        QMetaObject::invokeMethod(this, &TfrmLogin::pressEnter, Qt::QueuedConnection);
        return;
    }
    // While the user types, the first connection of the login is opened: Enter then
    // waits for the login's own steps only.
    QMetaObject::invokeMethod(
        this,
        [] {
            // Tested when the queued call runs, not when it is posted.
            if (frmDB)
                PrepareBootstrapConnection(*frmDB);
        },
        Qt::QueuedConnection);
}

// Brings the controls in line with m_logic; the steps of m_logic that need showing are followed by
// this call. The order matters: the list is filled before its index is set, and closing comes last
// but for the queued Enter, which a closing window must not get.
void TfrmLogin::apply()
{
    Label8->setText(m_logic.Status);
    edtUser->setReadOnly(m_logic.UserReadOnly);
    QPalette p = edtUser->palette();
    p.setColor(QPalette::Base, m_logic.UserReadOnly ? palette().color(QPalette::Window) : QColor(Qt::white));
    edtUser->setPalette(p);
    // Written only when m_logic changed the text, so that an ordinary refresh leaves the typed
    // text and the cursor alone.
    if (m_logic.UserTextChanged)
        edtUser->setText(m_logic.UserText);
    btnOK->setEnabled(m_logic.OkEnabled);

    QStringList items;
    for (int i = 0; i < cmbDept->count(); ++i)
        items << cmbDept->itemText(i);
    // The list is rebuilt only when the names differ. Rebuilding moves the current index, so the
    // index is set afterwards in either case.
    if (items != m_logic.DeptNames) {
        cmbDept->clear();
        cmbDept->addItems(m_logic.DeptNames);
    }
    cmbDept->setCurrentIndex(m_logic.DeptIndex);

    QLineEdit* target = nullptr;
    switch (m_logic.FocusTo) {
    case LoginLogic::FocusUser:
        target = edtUser;
        break;
    case LoginLogic::FocusPassword:
        target = edtPasswd;
        break;
    case LoginLogic::FocusDept:
        cmbDept->setFocus();
        break;
    case LoginLogic::FocusNone:
        break;
    }
    if (target) {
        target->setFocus();
        if (m_logic.SelectAll)
            target->selectAll();
    }

    // Starts the polling again after onPoll has stopped it, or leaves it stopped when the interval
    // is 0.
    if (m_logic.PollInterval > 0)
        TimerCheckIC->start(m_logic.PollInterval);
    else
        TimerCheckIC->stop();

    // m_exitAsked is set first so that askExit() lets the window go without a question. The dialog
    // result follows IsLoggedIn, not the button or key that led here.
    if (m_logic.CloseWindow) {
        m_exitAsked = true;
        TimerCheckIC->stop();
        Timer1->stop();
        done(Login().IsLoggedIn ? QDialog::Accepted : QDialog::Rejected);
        return;
    }
    if (m_logic.SendEnter)
        QMetaObject::invokeMethod(this, &TfrmLogin::pressEnter, Qt::QueuedConnection);
}

// Sends a Return key to the focused control, so it passes through eventFilter like a real one. The
// call is queued, and the window may have closed in the meantime; then nothing is sent.
void TfrmLogin::pressEnter()
{
    if (!isVisible() || m_logic.CloseWindow)
        return;
    // Without a focused control the department box gets the key, which amounts to pressing btnOK.
    QWidget* w = focusWidget();
    if (!w)
        w = cmbDept;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
}

// The way out of the password field by mouse or Tab. Unlike Enter, it does not send the focus on
// to the department when m_logic names no target.
void TfrmLogin::leavePassword()
{
    m_logic.CheckPassword(edtUser->text(), edtPasswd->text());
    apply();
}

// Returning true consumes the event, so neither the control nor the dialog sees that key again.
bool TfrmLogin::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
        if (isEnter(k)) {
            if (watched == edtUser) {
                // setFocus() makes edtUser lose the focus at once, which comes back into this
                // filter as FocusOut. m_moving stops UserLeft() from running a second time.
                m_moving = true;
                m_logic.UserLeft();
                edtPasswd->setFocus();
                m_moving = false;
                return true;
            }
            if (watched == edtPasswd) {
                m_moving = true;
                m_logic.CheckPassword(edtUser->text(), edtPasswd->text());
                // When the check names no field and does not close the window, Enter moves on to
                // the department, where the next Enter means OK.
                if (m_logic.FocusTo == LoginLogic::FocusNone && !m_logic.CloseWindow)
                    m_logic.FocusTo = LoginLogic::FocusDept;
                apply();
                m_moving = false;
                return true;
            }
            if (watched == cmbDept) {
                onOk();
                return true;
            }
        }
    } else if (e->type() == QEvent::FocusOut && !m_moving) {
        // Reached when the user leaves a field by mouse or Tab; moves made under m_moving are
        // already dealt with.
        const auto reason = static_cast<QFocusEvent*>(e)->reason();
        // Another window coming up (a box) does not leave the field.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (watched == edtUser)
                m_logic.UserLeft();
            else if (watched == edtPasswd && !m_logic.CloseWindow)
                leavePassword();
        }
    }
    return QDialog::eventFilter(watched, e);
}

void TfrmLogin::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    if (isEnter(e))
        return;  // Enter is handled per field; the dialog has no default button
    QDialog::keyPressEvent(e);
}

void TfrmLogin::onOk()
{
    // With the password still unchecked, a focus change during Ok() must not start another
    // CheckPassword through the filter. The flag is cleared before apply() sets the focus.
    if (!m_logic.FPasswordChecked)
        m_moving = true;
    m_logic.Ok(edtUser->text(), edtPasswd->text(), cmbDept->currentText());
    m_moving = false;
    apply();
}

// A yes ends the application and closes with Rejected; m_exitAsked is set before that, so no
// second question follows. A no puts the cursor back in the password field, or in the user field
// when LoginMode is "0".
void TfrmLogin::onExit()
{
    if (ShowYesNo(QString::fromUtf8(ExitButtonQuestion), QString::fromUtf8(ExitButtonCaption))) {
        Login().IsLoggedIn = false;
        m_exitAsked = true;
        EndApplication();
        done(QDialog::Rejected);
        return;
    }
    QLineEdit* target = Login().LoginMode != QLatin1String("0") ? edtPasswd : edtUser;
    target->setFocus();
    target->selectAll();
}

void TfrmLogin::onPoll()
{
    // Stopped for the length of PollCard(), so a slow read or an open box cannot be overlapped by
    // the next tick. apply() decides whether polling goes on.
    TimerCheckIC->stop();
    m_logic.PollCard();
    apply();
}

void TfrmLogin::onTitleTick()
{
    // At one step per 500 ms tick, Label6 turns blue, teal, red and is back at blue after 1.5
    // seconds.
    static const char* const colours[] = {"blue", "teal", "red"};
    Label6->setStyleSheet(QStringLiteral("color: %1").arg(QLatin1String(colours[m_colour])));
    m_colour = (m_colour + 1) % 3;
}

// True means the window may close. The question is skipped after a login, after an earlier yes,
// and when the application is already ending; a yes here also ends the application.
bool TfrmLogin::askExit()
{
    if (Login().IsLoggedIn || m_exitAsked || EndApplicationRequested())
        return true;
    if (!ShowYesNo(QString::fromUtf8(ExitQuestionText), QString::fromUtf8(ExitQuestionCaption)))
        return false;
    m_exitAsked = true;
    EndApplication();
    return true;
}

// Escape ends up here. After a no nothing is stopped, and the window goes on as before.
void TfrmLogin::reject()
{
    if (askExit()) {
        TimerCheckIC->stop();
        Timer1->stop();
        QDialog::reject();
    }
}

// QDialog's own handler is not called, since it would go through reject() and its question as
// well.
void TfrmLogin::closeEvent(QCloseEvent* e)
{
    if (askExit())
        e->accept();
    else
        e->ignore();
}

void ShowLoginWindow()
{
    if (g_runner) {
        g_runner();
        return;
    }
    auto* frm = new TfrmLogin;
    // The window must outlive RunModal, because the delete below is what frees it.
    frm->setAttribute(Qt::WA_DeleteOnClose, false);
    RunModal(frm);
    delete frm;
}

std::function<void()> SetLoginWindowRunner(std::function<void()> runner)
{
    // After the swap the parameter holds the former runner, which the caller can put back later.
    std::swap(g_runner, runner);
    return runner;
}

void ResetLoginWindowState()
{
    g_runner = {};
}
