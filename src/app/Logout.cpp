/*
 * Runs the window that locks a signed-in session or hands it to another employee, reusing the
 * login's rules with other layouts and messages. LogoutLogic decides and TfrmLogout shows: an
 * event calls a step of the logic, then apply copies the resulting fields into the widgets.
 * CheckPassword must succeed before Ok, which does not run the check itself, and the checked
 * employee's number waits in m_checkedEmpNo so that the running session keeps its employee until
 * Ok takes over. Login().IsLoggedIn is false while the window is up, and the window refuses to
 * close until it is true or the program is ending.
 */
#include "app/Logout.h"
#include "login/ProgramSettings.h"
#include "common/WsParams.h"
#include "app/AppShared.h"
#include "core/ApplicationEnd.h"
#include "login/Credentials.h"
#include "db/DataModule.h"
#include "db/Parameter.h"
#include "login/DbConnect.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "login/SessionJournal.h"
#include "login/SessionLinks.h"
#include "db/SqlRoutines.h"
#include "core/TickSource.h"
#include "login/WorkstationBinding.h"
#include "outside/CardReading.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

using appshared::FailedCheck;
// Must stay identical to the status text that ApplyDoctorSession sets in the login's rules:
// CheckPassword recognises a doctor without a session by comparing the two.
const char* const NoShiftText = "当前时间没有您的班,无法登陆!";

using appshared::his;

// The employee check of an open session runs on the journal connection: a check that
// upgrades a stored password form commits there, never the work of an open window.
DbSession& checkSession()
{
    // While the journal connection is closed, the check falls back to the main one.
    return frmDB->Journal.isOpen() ? frmDB->Journal : frmDB->DBHis;
}

}  // namespace

// ---- the rules ------------------------------------------------------------------------------

void LogoutLogic::Show(int tag)
{
    // Tag 1 is the layout for switching the employee; any other value locks the screen for the
    // current one.
    beginStep();
    Tag = tag;
    Ending = false;
    // This is what holds the window open: closeEvent and reject look at it.
    Login().IsLoggedIn = false;
    FPasswordChecked = false;
    FDeptCodes.clear();
    DeptNames.clear();
    DeptIndex = -1;
    FAttempts = 0;
    // The session stays connected: the check runs on it. Only a lost connection is
    // opened again by the whole connect step.
    FConnected = frmDB && frmDB->DBHis.isOpen();
    // The badge of the current employee is filled in, so unlocking needs only the password.
    UserText = Login().CurCardNo;
    UserTextChanged = true;
    if (tag == 1)
        SwitchToUserLayout();
    else {
        // When locked, neither badge nor department can be changed; the cursor goes straight to
        // the password.
        Caption = QStringLiteral("该系统被") + Login().CurEmpName + QStringLiteral("锁定");
        OkCaption = QStringLiteral("解锁(&Y)");
        setUserEditable(false);
        DeptEnabled = false;
        FocusTo = FocusPassword;
    }
    // In the card modes the badge is not typed. Switching starts with an empty field, which lets
    // the poll read a card, while unlocking keeps the badge already there.
    if (Login().LoginMode == QLatin1String("1") || Login().LoginMode == QLatin1String("2")) {
        if (tag == 1)
            UserText.clear();
        setUserEditable(false);
        OkEnabled = true;
        FocusTo = FocusPassword;
    }
    PollInterval = 2000;
}

void LogoutLogic::SwitchToUserLayout()
{
    // Also called from the lock screen by onZX, so the tag must change here: CheckPassword decides
    // by it whether the badge may be retyped.
    Tag = 1;
    Caption = QStringLiteral("注销");
    OkCaption = QStringLiteral("确定(&Y)");
    setUserEditable(true);
    DeptEnabled = true;
    FocusTo = FocusUser;
}

void LogoutLogic::CheckPassword(const QString& userIn, const QString& passwordIn)
{
    beginStep();
    FPasswordChecked = false;
    const QString user = userIn.trimmed();
    const QString password = passwordIn.trimmed();
    if (user.isEmpty()) {
        FocusTo = FocusUser;
        return;
    }
    // Five checks with a password go through; the sixth ends the program. Show sets the count back
    // to 0.
    if (!password.isEmpty() && ++FAttempts > 5) {
        ShowError(QString::fromUtf8(TooManyAttemptsText));
        endProgram();
        return;
    }
    if (user.toUpper() == QString::fromLatin1(AllRightsUserCode).toUpper()) {
        ShowError(QStringLiteral("该系统不能以\"超级用户\"的身份登录！"));
        FocusTo = FocusUser;
        return;
    }
    // Kept local, because the session still belongs to the first employee at this point.
    int result = 0;
    try {
        // Normally the session is still connected and only the employee is checked. The whole
        // connect step runs only if the connection was lost.
        if (FConnected) {
            result = AuthenticateUser(checkSession(), Program().SystemCode, user, password, {}, UserFromCard);
        } else {
            result = LoginToDatabase(*frmDB, Program().SystemCode, QString::fromUtf8(LoginTitle), user, password,
                                     UserFromCard);
            Login().LoginPassword = password;
            // A missing program row counts as not connected, so the next attempt connects anew.
            FConnected = result != AuthNoProgramRow;
        }
    } catch (const DbError& e) {
        ShowDetailMessage(QStringLiteral("错误"), e.text());
        return;
    }
    if (ended())
        return;
    struct Row {
        int result;
        const char* mode;
        const char* text;
        bool editable;
        Focus focus;
    };
    static const Row rows[] = {
        {AuthUnknownUserMode0, "0", "用户名错误！", true, FocusUser},
        {AuthUnknownUserMode1, "1", "不是合法的员工卡！", false, FocusPassword},
        {AuthWrongPasswordMode0, "0", "密码错误！", true, FocusUser},
        {AuthWrongPasswordMode1, "1", "密码错误！", false, FocusPassword},
        {AuthUnknownUserMode2, "2", "不是合法的员工卡！", false, FocusPassword},
    };
    // A refusal that has a text of its own is shown, and the step ends before any department is
    // loaded.
    for (const Row& r : rows) {
        if (r.result != result)
            continue;
        Login().LoginMode = QString::fromLatin1(r.mode);
        ShowError(QString::fromUtf8(r.text));
        // The unlock screen keeps its badge; only the switch layout lets the user retype it.
        setUserEditable(Tag == 1 && r.editable);
        // The lock screen always returns to the password, since its badge cannot be edited.
        FocusTo = Tag == 1 ? r.focus : FocusPassword;
        SelectAll = true;
        return;
    }
    if (result == FailedCheck || result < 0)
        return;  // -2 and the unknown: nothing to say

    try {
        // The department kinds are read afresh for this program. Without a row they are empty, and
        // FillDepartments then offers only the employee's own department.
        auto k =
            his().exec({QStringLiteral(" Select BBXH00,BMXZ00 from XT_YYXT00 where XTDM00=?"), {Program().SystemCode}});
        FDeptKinds = k.next() ? k.value(1).toString().trimmed() : QString();
        // Cleared so that the comparison below sees only a text set by ApplyDoctorSession in this
        // very check.
        Status.clear();
        FillDepartments(user);
        ApplyDoctorSession(user);
    } catch (const DbError& e) {
        ShowDetailMessage(QStringLiteral("错误"), e.text());
        return;
    }
    // In this window a doctor without a session ends the program, whereas the login window only
    // shows the text.
    if (Status == QString::fromUtf8(NoShiftText)) {
        ShowError(Status);
        endProgram();
        return;
    }
    if (DeptIndex < 0 && !DeptNames.isEmpty())
        DeptIndex = 0;
    // Stored together, after all loading has succeeded: Ok takes the number only while user and
    // password are still the ones checked here.
    m_checkedEmpNo = result;
    m_checkedUser = user;
    m_checkedPassword = password;
    FPasswordChecked = true;
    // Once the check has passed, no card is waited for.
    PollInterval = 0;
    if (DeptNames.size() == 1)
        SendEnter = true;
}

LoginLogic::ShiftSwitches LogoutLogic::ReadShiftSwitches()
{
    // Takes the values already held in WsParams instead of reading the table as the login does.
    // ApplyDoctorSession reaches this through the virtual call.
    ShiftSwitches switches;
    switches.byShift = WsParams.ShiftLogin;
    switches.deptOnly = WsParams.ShiftLoginOwnDeptOnly;
    return switches;
}

void LogoutLogic::endProgram()
{
    // A refusal ends the program the way the login window's do (a failed start), and
    // through the main window, so that the session ends as at every other exit.
    Ending = true;
    // The callback, if one is set, ends the program through the main window; without it the
    // request goes directly to the application.
    if (EndProgram)
        EndProgram(RefusedExitStatus);
    else
        EndApplication(RefusedExitStatus);
    CloseWindow = true;
    PollInterval = 0;
}

void LogoutLogic::PollCard(const QString& userText)
{
    beginStep();
    // A badge in the field, typed or read, is left alone, so a tick then does nothing. The same
    // holds while there is no data module.
    if (!userText.trimmed().isEmpty() || !frmDB)
        return;
    int empNo = 0;
    if (!CurrentStaffCardReader().ReadStaffCard(empNo))
        return;
    try {
        auto q = his().exec({QStringLiteral(" Select XKH000 from BM_YGBM00 where YGBH00=?"), {empNo}});
        // A card whose employee has no row changes nothing, and a later tick may read another.
        if (!q.next())
            return;
        UserText = q.value(0).toString().trimmed();
        UserTextChanged = true;
        UserReadOnly = true;
        // Makes the following check treat the badge as read from a card.
        UserFromCard = true;
        FocusTo = FocusPassword;
    } catch (const DbError& e) {
        ShowDetailMessage(QStringLiteral("错误"), e.text());
    }
}

bool LogoutLogic::Ok(const QString& userIn, const QString& password, const QString& deptText)
{
    beginStep();
    Login().IsLoggedIn = false;
    const QString user = userIn.trimmed();
    if (user.isEmpty())
        return false;
    // Without a department the user is sent back to the password, because it is the check after
    // the password that fills the list.
    if (deptText.trimmed().isEmpty()) {
        FocusTo = FocusPassword;
        return false;
    }
    // A badge or password changed since the check must be checked again first.
    if (FPasswordChecked && (user != m_checkedUser || password.trimmed() != m_checkedPassword))
        FPasswordChecked = false;
    // Unlike the login, OK does not run the check here. It is started by leaving the password
    // field or by Enter in it.
    if (!FPasswordChecked)
        return false;
    if (!CheckDeptChoice(deptText)) {
        ShowError(QStringLiteral(" 请选择正确的部门！"));
        return false;
    }
    const int at = int(DeptNames.indexOf(deptText.trimmed()));
    // The code stands at the same position as the name; CheckDeptChoice has just made sure that
    // the name is in the list.
    const QString deptCode = FDeptCodes.value(at);
    try {
        // The hospital and the rights are checked before the session is touched, so a refusal here
        // leaves the first employee's session as it was.
        const QString hospital =
            his()
                .scalar({QStringLiteral("SELECT YYID00 FROM BM_BMBM00 WHERE BMBH00 = ?"), {NumberOrNull(deptCode)}})
                .toString()
                .trimmed();
        const QString count =
            his()
                .scalar({QStringLiteral("SELECT COUNT(1) FROM XT_YYXX00 WHERE YYID00 IN (?) "), {hospital}})
                .toString();
        if (count == QLatin1String("0")) {
            MessageBoxes().msgBox(QStringLiteral("您所登录科室的医院ID：(") + hospital + QStringLiteral(")不在系统中") +
                                      QStringLiteral("\r\n") + QStringLiteral("请联系管理员，检查科室是否维护错误！"),
                                  IMessageBoxes::Error, QStringLiteral("警告"));
            return false;
        }
        if (!CheckLoginRights(user)) {
            ShowError(QStringLiteral("该员工无权操作该系统！"));
            return false;
        }
        // The first employee's windows are asked before anything of the session changes: a
        // window that keeps its work open must not stay under the new employee's name.
        if (m_checkedEmpNo != Login().CurEmpNo && ConfirmEmployeeChange && !ConfirmEmployeeChange())
            return false;
        // From here on the session carries the new employee. Name, badge and department follow
        // before the public variables are copied from them.
        Login().CurEmpNo = m_checkedEmpNo;
        auto e = his().exec({QStringLiteral("select ZWXM00,XKH000 from BM_YGBM00 where YGBH00=?"), {Login().CurEmpNo}});
        if (e.next()) {
            Login().CurEmpName = e.value(0).toString().trimmed();
            Login().CurCardNo = e.value(1).toString().trimmed();
        }
        Login().CurDeptName = deptText.trimmed();
        Login().CurDeptNo = deptCode.toInt();
        CopySessionToPublicVars();
    } catch (const DbError& e) {
        ShowDetailMessage(QStringLiteral("错误"), e.text());
        return false;
    }
    WriteLogoutLog();
    if (!WriteLoginLog()) {
        // If the log step asked for the end of the program, this lets the window close; otherwise
        // it stays open.
        ended();
        return false;
    }
    if (!BindWorkstation())
        return false;
    // Set last, so the window can close as logged in only after the log entry and the workstation
    // binding have succeeded.
    Login().IsLoggedIn = true;
    Login().LoginUserCode = user.toUpper();
    CloseWindow = true;
    PollInterval = 0;
    return true;
}

// ---- the window -----------------------------------------------------------------------------

TfrmLogout::TfrmLogout(int tag, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmLogout"));
    // Only stored for now; showEvent hands it to Show.
    m_logic.Tag = tag;
    edtUser = new QLineEdit(this);
    edtUser->setObjectName(QStringLiteral("edtUser"));
    // Badges consist of letters and digits only, so other characters cannot be typed.
    edtUser->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Za-z]*")), edtUser));
    edtPasswd = new QLineEdit(this);
    edtPasswd->setObjectName(QStringLiteral("edtPasswd"));
    edtPasswd->setEchoMode(QLineEdit::Password);
    edtPasswd->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QString::fromLatin1(TypablePasswordPattern)), edtPasswd));
    cmbDept = new QComboBox(this);
    cmbDept->setObjectName(QStringLiteral("cmbDept"));
    btnOK = new QPushButton(QStringLiteral("确定(&Y)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // A QDialog would otherwise let Enter press a button by itself; here eventFilter decides what
    // Enter does in each field.
    btnOK->setAutoDefault(false);
    btnExit = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    btnExit->setAutoDefault(false);
    // There is no cancelling: the window is left by logging in or by the end of the program.
    btnExit->setEnabled(false);
    btnZX = new QPushButton(QStringLiteral("注销(&X)"), this);
    btnZX->setObjectName(QStringLiteral("btnZX"));
    btnZX->setAutoDefault(false);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("用户名"), edtUser);
    form->addRow(QStringLiteral("密  码"), edtPasswd);
    form->addRow(QStringLiteral("部  门"), cmbDept);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnZX);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnExit);
    auto* box = new QVBoxLayout(this);
    box->setSizeConstraint(QLayout::SetFixedSize);
    box->addLayout(form);
    box->addLayout(buttons);

    // The filter gives these four their Enter and focus rules. The remaining buttons are not
    // watched, and an Enter they pass on ends in keyPressEvent.
    for (QWidget* w : {static_cast<QWidget*>(edtUser), static_cast<QWidget*>(edtPasswd), static_cast<QWidget*>(cmbDept),
                       static_cast<QWidget*>(btnOK)})
        w->installEventFilter(this);
    TimerCheckIC = NewTickSource(this);
    TimerCheckIC->setObjectName(QStringLiteral("TimerCheckIC"));
    connect(TimerCheckIC, &TickSource::tick, this, &TfrmLogout::onPoll);
    connect(btnOK, &QPushButton::clicked, this, &TfrmLogout::onOk);
    connect(btnZX, &QPushButton::clicked, this, &TfrmLogout::onZX);
}

void TfrmLogout::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Each show starts the rules afresh, including the count of attempts.
    m_logic.Show(m_logic.Tag);
    apply();
}

void TfrmLogout::apply()
{
    setWindowTitle(m_logic.Caption);
    btnOK->setText(m_logic.OkCaption);
    btnOK->setEnabled(m_logic.OkEnabled);
    // The text is written only if the step changed it, so that what the user is typing is not
    // overwritten.
    if (m_logic.UserTextChanged)
        edtUser->setText(m_logic.UserText);
    edtUser->setReadOnly(m_logic.UserReadOnly);
    QPalette p = edtUser->palette();
    p.setColor(QPalette::Base, m_logic.UserReadOnly ? palette().color(QPalette::Button) : QColor(Qt::white));
    edtUser->setPalette(p);
    cmbDept->setEnabled(m_logic.DeptEnabled);

    QStringList items;
    for (int i = 0; i < cmbDept->count(); ++i)
        items << cmbDept->itemText(i);
    // Refilled only when the names differ; the selection is then set from the logic in either
    // case.
    if (items != m_logic.DeptNames) {
        cmbDept->clear();
        cmbDept->addItems(m_logic.DeptNames);
    }
    cmbDept->setCurrentIndex(m_logic.DeptIndex);

    // Moving the focus here makes the old field report FocusOut. The mark tells eventFilter that
    // the user did not leave it, so the password check does not start a second time.
    m_moving = true;
    switch (m_logic.FocusTo) {
    case LoginLogic::FocusUser:
        edtUser->setFocus();
        if (m_logic.SelectAll)
            edtUser->selectAll();
        break;
    case LoginLogic::FocusPassword:
        edtPasswd->setFocus();
        if (m_logic.SelectAll)
            edtPasswd->selectAll();
        break;
    case LoginLogic::FocusDept:
        cmbDept->setFocus();
        break;
    case LoginLogic::FocusNone:
        break;
    }
    m_moving = false;

    // A running timer keeps its interval; a new one takes effect only after the timer has stopped.
    if (m_logic.PollInterval > 0 && !TimerCheckIC->isActive())
        TimerCheckIC->start(m_logic.PollInterval);
    else if (m_logic.PollInterval == 0)
        TimerCheckIC->stop();

    if (m_logic.CloseWindow) {
        TimerCheckIC->stop();
        // The caller learns from the result whether an employee is logged in or the window closed
        // because the program is ending.
        QDialog::done(Login().IsLoggedIn ? QDialog::Accepted : QDialog::Rejected);
        return;
    }
    // Queued, because apply often runs inside an event handler that has to finish before the next
    // Enter arrives.
    if (m_logic.SendEnter)
        QMetaObject::invokeMethod(this, &TfrmLogout::pressEnter, Qt::QueuedConnection);
}

void TfrmLogout::pressEnter()
{
    // The window may have closed between the queuing and this call.
    if (!isVisible() || m_logic.CloseWindow)
        return;
    QWidget* w = focusWidget() ? focusWidget() : cmbDept;
    // The key goes through eventFilter like a real one. After a check that found one department
    // the focus is meant for the list, where Enter runs OK.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
}

bool TfrmLogout::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Escape)
            return true;  // the window stays until someone logs in
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Covers the focus changes made below, which would otherwise count as leaving the
            // field and run the check again.
            m_moving = true;
            if (watched == edtUser) {
                // Enter in the user field makes any earlier check void, so the password has to be
                // confirmed again.
                m_logic.FPasswordChecked = false;
                edtPasswd->setFocus();
            } else if (watched == edtPasswd) {
                m_logic.CheckPassword(edtUser->text(), edtPasswd->text());
                // No field asked for means that the check raised no objection, so the cursor moves
                // on to the department.
                if (m_logic.FocusTo == LoginLogic::FocusNone && !m_logic.CloseWindow)
                    m_logic.FocusTo = LoginLogic::FocusDept;
                m_moving = false;
                apply();
            } else if (watched == cmbDept) {
                // Enter in the department list runs OK, as in the login window.
                btnOK->setFocus();
                // Cleared before the click, because this branch returns without reaching the reset
                // below.
                m_moving = false;
                btnOK->click();
                return true;
            } else if (watched == btnOK) {
                // The keyboard's way to the button the department list leads to.
                btnOK->click();
            }
            m_moving = false;
            return true;
        }
    } else if (e->type() == QEvent::FocusOut && !m_moving) {
        const auto reason = static_cast<QFocusEvent*>(e)->reason();
        // Switching to another window or opening a popup is not leaving the field, so neither
        // voids or starts a check.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (watched == edtUser) {
                m_logic.FPasswordChecked = false;
            } else if (watched == edtPasswd && !m_logic.CloseWindow) {
                // Leaving the password, for example by clicking OK, runs the check first, so that
                // Ok then finds its result.
                m_logic.CheckPassword(edtUser->text(), edtPasswd->text());
                apply();
            }
        }
    }
    return QDialog::eventFilter(watched, e);
}

void TfrmLogout::keyPressEvent(QKeyEvent* e)
{
    // QDialog itself would reject on Escape and press the default button on Enter, so keys that
    // get past the filter stop here.
    if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(e);
}

void TfrmLogout::onOk()
{
    // Leaving the password field has run its check; without it OK does nothing.
    m_logic.Ok(edtUser->text(), edtPasswd->text(), cmbDept->currentText());
    // The result of Ok is not needed: CloseWindow and the other fields tell apply what to do.
    apply();
}

void TfrmLogout::onZX()
{
    // Changes the layout in place without going through Show, so the count of failed attempts
    // carries on.
    m_logic.SwitchToUserLayout();
    edtUser->clear();
    edtPasswd->clear();
    apply();
}

void TfrmLogout::onPoll()
{
    // Stopped while the card is read, so that no second tick can arrive during a slow read.
    TimerCheckIC->stop();
    m_logic.PollCard(edtUser->text());
    apply();
    if (!m_logic.CloseWindow && edtUser->text().trimmed().isEmpty())
        TimerCheckIC->start(2000);
}

void TfrmLogout::closeEvent(QCloseEvent* e)
{
    // Until someone has logged in or the program is ending, a request to close is refused and the
    // lock holds.
    if (Login().IsLoggedIn || m_logic.Ending || EndApplicationRequested())
        e->accept();
    else
        e->ignore();
}

void TfrmLogout::reject()
{
    // The same condition as in closeEvent, for the ways of closing a dialog that go through reject
    // instead.
    if (Login().IsLoggedIn || m_logic.Ending || EndApplicationRequested())
        QDialog::reject();
}
