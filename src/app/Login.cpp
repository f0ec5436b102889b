/*
 * Holds the rules by which an employee signs in: connecting, checking badge and password, offering
 * departments and filling the global session. A step such as CheckPassword, PollCard or Ok first
 * calls beginStep, then leaves its outcome in the public fields, which the window reads
 * afterwards. CheckPassword fills DeptNames and FDeptCodes and remembers the checked texts. Ok
 * accepts only texts that match that check, runs it again if they differ, and then sets Login(),
 * writes the log and binds the workstation. Login() and Program() are shared with the rest of the
 * program, so a step that is refused may already have changed them. Database errors in
 * CheckPassword, PollCard and Ok are shown there and do not reach the window.
 */
#include "app/Login.h"
#include "login/ProgramSettings.h"
#include "common/WsParams.h"
#include "app/AppShared.h"
#include "core/ApplicationEnd.h"
#include "db/DataModule.h"
#include "login/DbConnect.h"
#include "login/LoginIni.h"
#include "login/MessageBoxes.h"
#include "db/Parameter.h"
#include "login/Session.h"
#include "login/SessionJournal.h"
#include "db/SqlRoutines.h"
#include "login/WorkstationBinding.h"

#include <QHostInfo>
#include <QRegularExpression>

namespace {

using appshared::FailedCheck;

// Not owned: whoever installs a reader keeps it alive until another one, or null, is set. Null
// stands for the program's own reader.
StaffCardReader* g_reader = nullptr;

StaffCardReader& deviceReader()
{
    // Built on the first call that finds no installed reader, so a run with an installed one does
    // not create it.
    static std::unique_ptr<StaffCardReader> reader = NewDeviceStaffCardReader();
    return *reader;
}

using appshared::his;

// The employee of a badge, as every statement of the login finds it.
const char* const EmpOfBadge = "(select YGBH00 from BM_YGBM00 where CZBZ00='1' and Upper(XKH000)=?)";

}  // namespace

StaffCardReader& CurrentStaffCardReader()
{
    return g_reader ? *g_reader : deviceReader();
}

StaffCardReader* SetStaffCardReader(StaffCardReader* reader)
{
    // After the swap the parameter holds the former reader. It is null if the program's own was in
    // force, so passing the result back later restores the earlier state in both cases.
    std::swap(g_reader, reader);
    return reader;
}

bool IsDeptNumber(const QString& text)
{
    // One to six digits after trimming, so toLongLong cannot overflow on a text that passes. "
    // 0123 " passes; "-5", "1234567" and an empty text do not.
    static const QRegularExpression digits(QStringLiteral("^\\d{1,6}$"));
    return digits.match(text.trimmed()).hasMatch();
}

std::vector<LoginDept> LoadLoginDepts(DbSession& db, const QString& user, const QString& code, const QString& deptKinds,
                                      const QString& deptFixed, const QString& deptOnly, const QString& hospitalFilter)
{
    // The values in v must be appended in the order in which their question marks enter the text.
    // With kinds "12", no fixed department and only "0" they are code, user, "1", "2", code, user,
    // followed by the hospital if one is given.
    const QString fixed = deptFixed.trimmed();
    const QString only = deptOnly.trimmed();
    const bool withKinds = !deptKinds.isEmpty();
    // A filter that is not a department number matches no department.
    if (withKinds && ((!fixed.isEmpty() && !IsDeptNumber(fixed)) ||
                      (!only.isEmpty() && only != QLatin1String("0") && !IsDeptNumber(only))))
        return {};

    const QString emp = QString::fromLatin1(EmpOfBadge);
    QString sql = QStringLiteral(" Select a.BMMC00,a.BMBH00 from BM_BMBM00 a  ");
    QVariantList v;
    if (withKinds) {
        // The joined view supplies PLXH00, by which the list is sorted at the end. It takes the
        // system code and the badge as its two values.
        sql += QStringLiteral(",(Select BMBH00,PLXH00 from VW_XT_YHBMQX where XTDM00=? and YGBH00=") + emp +
               QStringLiteral(") b");
        v << code << user;
    }
    sql += QStringLiteral(" where a.FLAG00='1'  ");
    if (withKinds) {
        QStringList marks;
        // Each character of deptKinds is one kind with its own placeholder: "12" gives "in (?,?)".
        for (const QChar c : deptKinds) {
            marks << QStringLiteral("?");
            v << QString(c);
        }
        sql += QStringLiteral(" and a.BMBH00=b.BMBH00  and  a.BMXZ00 in (") + marks.join(u',') + u')';
        if (!fixed.isEmpty()) {
            sql += QStringLiteral(" and a.BMBH00=?");
            v << fixed.toLongLong();
        }
        sql +=
            QStringLiteral(" and a.BMBH00 in (Select BMBH00 from VW_XT_YHBMQX where XTDM00=? and YGBH00=") + emp + u')';
        v << code << user;
        // "0" means no restriction here, just as an empty text does.
        if (!only.isEmpty() && only != QLatin1String("0")) {
            sql += QStringLiteral(" and a.BMBH00 =?");
            v << only.toLongLong();
        }
    } else {
        // Without kinds the list comes from the employee's own row, and the fixed and only filters
        // are not applied.
        sql += QStringLiteral(" and a.BMBH00=(select BMBH00 from BM_YGBM00 where CZBZ00='1' and Upper(XKH000)=?)");
        v << user;
    }
    if (!hospitalFilter.isEmpty()) {
        sql += QStringLiteral(" AND a.YYID00=? ");
        v << hospitalFilter;
    }
    // Alias b exists only when the view was joined, so the other branch must not sort by it.
    sql += withKinds ? QStringLiteral(" order by b.PLXH00,a.BH0000") : QStringLiteral(" order by a.BH0000");

    std::vector<LoginDept> depts;
    // A DbError is not caught here; it passes through FillDepartments to the CheckPassword that
    // called it.
    DbResult q = db.exec({sql, v});
    while (q.next())
        depts.push_back({q.value(1).toString().trimmed(), q.value(0).toString().trimmed()});
    return depts;
}

// ---- the window's rules -------------------------------------------------------------------

void LoginLogic::beginStep()
{
    // Only the orders that hold for a single step are cleared. Status, PollInterval, OkEnabled and
    // the department lists last until a step changes them.
    FocusTo = FocusNone;
    SelectAll = false;
    SendEnter = false;
    UserTextChanged = false;
}

bool LoginLogic::ended()
{
    // Called after steps that may have asked for the end of the program. It turns that request
    // into a closing window with the poll off, and true tells the caller to stop.
    if (!EndApplicationRequested())
        return false;
    CloseWindow = true;
    PollInterval = 0;
    return true;
}

void LoginLogic::setUserEditable(bool editable)
{
    // A field opened for typing no longer holds a card's badge, so the card mark goes. Locking the
    // field does not set the mark; PollCard does that itself after a successful read.
    UserReadOnly = !editable;
    if (editable)
        UserFromCard = false;
}

bool LoginLogic::Show()
{
    beginStep();
    const QString server =
        ReadLoginIniString(QStringLiteral("MAIN"), QStringLiteral("SERVERNAME"), QStringLiteral("N"));
    const QString query =
        ReadLoginIniString(QStringLiteral("MAIN"), QStringLiteral("CXKSERVERNAME"), QStringLiteral("N"));
    // Only a configured replica can be the server logged in to.
    const bool replica = !query.trimmed().isEmpty() && query.trimmed() != QLatin1String("N");
    // "N" and an empty text both mean that no replica is configured, so two entries that are both
    // "N" give no warning although they are equal.
    QueryWarning = replica && server == query ? QString::fromUtf8(QueryDbWarning) : QString();
    // Forgetting the connection makes the next check or poll tick go through LoginToDatabase
    // again.
    FConnected = false;
    FPasswordChecked = false;
    // Only mode "1" starts the poll from here, with a first tick after 300 ms. Mode "2" is reached
    // through the result of a check or of the first poll tick.
    if (Login().LoginMode == QLatin1String("1")) {
        PollInterval = 300;
        FocusTo = FocusPassword;
    }
    Login().LocalHostName = QHostInfo::localHostName();
    FDeptCodes.clear();
    FAttempts = 0;
    return Login().AutoLogin;
}

void LoginLogic::UserLeft()
{
    // With FConnected false the next check runs the whole connect step instead of AuthenticateUser
    // alone.
    FConnected = false;
    FPasswordChecked = false;
}

bool LoginLogic::CheckVersions()
{
    // CheckSystemVersion runs the database check first, as the pair does.
    if (!CheckSystemVersion())
        return false;
    // Taken only after the version check has passed. FillDepartments uses it, and if it is empty
    // the employee's own department alone is offered.
    FDeptKinds = Program().ProgramDeptKinds.trimmed();
    return true;
}

bool LoginLogic::InitAfterConnect()
{
    // Runs after a successful check and on the poll ticks that get past the connect step, so
    // whatever is added here must bear being repeated.
    SyncLocalClock(his());
    // The server's name and database stand where the old login showed the instance.
    DbResult q = his().exec(QStringLiteral("select current_database(), host(inet_server_addr())"));
    // inet_server_addr() is null on a Unix-socket connection; "HIS" then stands in for the host,
    // as it does when no row comes back.
    if (q.next()) {
        Program().DBInstanceName = q.value(0).toString();
        Program().DBHostName = q.value(1).isNull() ? QStringLiteral("HIS") : q.value(1).toString();
    } else {
        Program().DBHostName = QStringLiteral("HIS");
    }
    // False means that the program may not go on with this database. The callers then ask ended()
    // whether the window has to close.
    if (!CheckVersions())
        return false;
    CurrentStaffCardReader().BuildSettings();
    return true;
}

void LoginLogic::CheckPassword(const QString& userIn, const QString& passwordIn)
{
    beginStep();
    // Dropped before anything can fail, so each early return below leaves the check undone and Ok
    // cannot build on an older one.
    FPasswordChecked = false;
    Status.clear();
    const QString user = userIn.trimmed();
    const QString password = passwordIn.trimmed();
    if (user.isEmpty()) {
        FocusTo = FocusUser;
        return;
    }
    // An empty password does not count. The counter rises before it is compared, so five checks go
    // through and the sixth, where it reaches 6, ends the program without asking the database.
    if (!password.isEmpty() && ++FAttempts > 5) {
        ShowError(QString::fromUtf8(TooManyAttemptsText));
        EndApplication(RefusedExitStatus);
        CloseWindow = true;
        PollInterval = 0;
        return;
    }
    // The statements compare with Upper(XKH000), so the badge must be in upper case to be found.
    Login().LoginUserCode = user.toUpper();
    if (Login().LoginUserCode == QString::fromLatin1(AllRightsUserCode).toUpper()) {
        Status = QStringLiteral("该系统不能以\"超级用户\"的身份登录！");
        return;
    }
    try {
        // On an open connection only the employee is checked; otherwise LoginToDatabase opens the
        // connection and checks in one go. Both return an employee number or one of the result
        // codes handled below.
        if (FConnected) {
            Login().CurEmpNo = AuthenticateUser(his(), Program().SystemCode, user, password, {}, UserFromCard);
        } else {
            Login().CurEmpNo = LoginToDatabase(*frmDB, Program().SystemCode, QString::fromUtf8(LoginTitle), user,
                                               password, UserFromCard);
            Login().LoginPassword = password;
        }
        if (ended())
            return;
        // Only a positive number other than FailedCheck is an employee. The connection is marked
        // as open before the version check, so a refusal there does not make the next attempt
        // connect again.
        if (Login().CurEmpNo > 0 && Login().CurEmpNo != FailedCheck) {
            FConnected = true;
            if (!InitAfterConnect()) {
                ended();
                return;
            }
        }
        // One line for each refusal: the login mode it implies, the text to show, whether the
        // badge may be typed, where the cursor goes and when the poll ticks next.
        struct Row {
            int result;
            const char* mode;  // null: unchanged
            const char* text;
            bool editable;
            Focus focus;
            int poll;
        };
        static const Row rows[] = {
            {AuthUnknownUserMode0, "0", "用户名错误！", true, FocusUser, 0},
            {AuthNoProgramRow, nullptr, "用户名或密码错误！", true, FocusUser, 0},
            {AuthUnknownUserMode1, "1", "不是合法的员工卡！", false, FocusPassword, 300},
            {AuthWrongPasswordMode0, "0", "密码错误！", true, FocusUser, 0},
            {AuthWrongPasswordMode1, "1", "密码错误！", false, FocusPassword, 2000},
            {AuthUnknownUserMode2, "2", "不是合法的员工卡！", false, FocusPassword, 300},
        };
        // The first matching line settles the step, and its return keeps the departments from
        // being filled. A wrong password in mode "1", for example, locks the user field, puts the
        // cursor in the password and polls again after 2000 ms.
        for (const Row& r : rows) {
            if (r.result != Login().CurEmpNo)
                continue;
            if (r.mode)
                Login().LoginMode = QString::fromLatin1(r.mode);
            Status = QString::fromUtf8(r.text);
            setUserEditable(r.editable);
            FocusTo = r.focus;
            SelectAll = true;
            PollInterval = r.poll;
            return;
        }
        PollInterval = 0;
        if (Login().CurEmpNo == FailedCheck || Login().CurEmpNo < 0) {
            if (Status.isEmpty())
                Status = QStringLiteral("用户名或密码错误！");
            return;
        }
        // The order matters: ApplyDoctorSession looks up the department of the doctor's session in
        // the lists that FillDepartments has just filled, and may replace them.
        FillDepartments(user);
        ApplyDoctorSession(user);
        if (DeptIndex < 0 && !DeptNames.isEmpty())
            DeptIndex = 0;
        // Set after the last statement that can throw, so a database error on the way leaves the
        // check undone. Ok compares the two remembered texts with what the fields hold by then.
        FPasswordChecked = true;
        m_checkedUser = user;
        m_checkedPassword = password;
        // With a single department there is nothing to choose, so the window goes on as if the
        // user had pressed Enter.
        if (DeptNames.size() == 1 || Login().AutoLogin)
            SendEnter = true;
    } catch (const DbError& e) {
        ShowDetailMessage(QStringLiteral("错误"), e.text());
        // PostgreSQL refuses further statements in a transaction that has failed, so it is rolled
        // back before the user tries again.
        RollbackQuietly(his());
    }
}

void LoginLogic::FillDepartments(const QString& user)
{
    // The badge is passed in upper case, as LoadLoginDepts needs it.
    const auto depts = LoadLoginDepts(his(), user.toUpper(), Program().SystemCode, FDeptKinds, Login().LoginDeptFixed,
                                      Login().LoginDeptOnly, Login().LoginHospitalFilter);
    // DeptNames and FDeptCodes run in parallel: the same index means the same department. Any
    // change to one must be made to the other.
    DeptNames.clear();
    FDeptCodes.clear();
    for (const LoginDept& d : depts) {
        DeptNames << d.BMMC00;
        FDeptCodes << d.BMBH00;
    }
    // -1 stands for no selection and goes with an empty list.
    DeptIndex = DeptNames.isEmpty() ? -1 : 0;
}

LoginLogic::ShiftSwitches LoginLogic::ReadShiftSwitches()
{
    // A switch without a row in the table keeps its default "N".
    ShiftSwitches switches;
    DbResult p = his().exec(QStringLiteral(
        "select trim(Value0) Value0,NAME00 from XT_XTCS00 where NAME00 IN ('XT_MZYSPBDL','YS_PBSJZDLPBKS') "));
    while (p.next()) {
        const QString name = p.value(1).toString().trimmed();
        if (name == QLatin1String("XT_MZYSPBDL"))
            switches.byShift = p.value(0).toString();
        else if (name == QLatin1String("YS_PBSJZDLPBKS"))
            switches.deptOnly = p.value(0).toString();
    }
    return switches;
}

void LoginLogic::ApplyDoctorSession(const QString& user)
{
    // The schedule concerns system code "8" only; for others the department list stays as filled.
    if (Program().SystemCode != QLatin1String("8"))
        return;
    const ShiftSwitches switches = ReadShiftSwitches();
    const QString& byShift = switches.byShift;
    const QString& shiftDeptOnly = switches.deptOnly;
    // A session that begins within the next hour and ended at most an hour and a half
    // ago; one whose start is after its end runs over midnight.
    DbResult s = his().exec(
        {QStringLiteral("select GHKSBH,GHQSSJ,GHJSSJ,GHMZSJ from SF_YSGHHB where ((GHQSSJ<=GHJSSJ and "
                        " localtimestamp+interval '1 hour'>to_timestamp(GHMZSJ||GHQSSJ,'YYYYMMDDHH24:MI:SS')::timestamp"
                        " and localtimestamp-interval '90 "
                        "minutes'<=to_timestamp(GHMZSJ||GHJSSJ,'YYYYMMDDHH24:MI:SS')::timestamp) or "
                        "(GHQSSJ>GHJSSJ and localtimestamp+interval '1 "
                        "hour'>to_timestamp(GHMZSJ||GHQSSJ,'YYYYMMDDHH24:MI:SS')::timestamp"
                        " and localtimestamp-interval '90 "
                        "minutes'<=to_timestamp(GHMZSJ||GHJSSJ,'YYYYMMDDHH24:MI:SS')::timestamp+interval '1 day'))"
                        " and  TZBZ00 = '0' and GHYSBH=") +
             QString::fromLatin1(EmpOfBadge) + QStringLiteral(" limit 1 "),
         {user.toUpper()}});
    // A session from 08:00:00 to 12:00:00 is found from just after 07:00:00 until 13:30:00. One
    // from 22:00:00 to 06:00:00 is found from just after 21:00:00 until 07:30:00 the next morning,
    // because its end is moved on by a day.
    if (!s.next()) {
        // With the switch at "Y" the emptied list is what bars the login: the password check
        // itself still counts as passed, but Ok finds no department to accept. Otherwise a doctor
        // without a session keeps the full list.
        if (byShift == QLatin1String("Y")) {
            Status = QStringLiteral("当前时间没有您的班,无法登陆!");
            DeptNames.clear();
            FDeptCodes.clear();
            DeptIndex = -1;
        }
        return;
    }
    const QString dept = s.value(0).toString().trimmed();
    const QString end = s.value(2).toString().trimmed();
    // -1 if the session's department is not among those offered.
    const int at = FDeptCodes.indexOf(dept);
    // Here the session only preselects its department and the full list stays. The times are
    // compared as text, which works because both have the fixed form HH:mm:ss: at "12:20:00" a
    // session that ended at "12:00:00" no longer narrows the list.
    if (shiftDeptOnly != QLatin1String("Y") || ServerNow().toString(QStringLiteral("HH:mm:ss")) > end) {
        if (at >= 0)
            DeptIndex = at;
        return;
    }
    // Within the session only its department is offered.
    const QString name =
        at >= 0 ? DeptNames[at]
                : his()
                      .scalar({QStringLiteral("select BMMC00 from BM_BMBM00 where BMBH00=?"), {dept.toLongLong()}})
                      .toString()
                      .trimmed();
    DeptNames = QStringList{name};
    FDeptCodes = QStringList{dept};
    DeptIndex = 0;
}

void LoginLogic::PollCard()
{
    beginStep();
    try {
        // The first tick connects with "0" as both user and password. No employee is meant by it:
        // the result code tells which login mode is in force and so whether the badge is typed or
        // read.
        if (!FConnected) {
            Login().CurEmpNo = LoginToDatabase(*frmDB, Program().SystemCode, QString::fromUtf8(LoginTitle),
                                               QStringLiteral("0"), QStringLiteral("0"));
            FConnected = true;
            if (ended())
                return;
            switch (Login().CurEmpNo) {
            case AuthUnknownUserMode0:
                Login().LoginMode = QStringLiteral("0");
                setUserEditable(true);
                FocusTo = FocusUser;
                PollInterval = 0;
                return;
            case AuthNoProgramRow:
                // Undone again, so the next check or tick connects from the start.
                FConnected = false;
                PollInterval = 0;
                return;
            case AuthUnknownUserMode1:
            case AuthWrongPasswordMode1:
            case AuthUnknownUserMode2:
                Login().LoginMode =
                    Login().CurEmpNo == AuthUnknownUserMode2 ? QStringLiteral("2") : QStringLiteral("1");
                // In the card modes the badge comes from the reader, so typing is locked and the
                // step goes on to read a card.
                setUserEditable(false);
                FocusTo = FocusPassword;
                break;
            case AuthWrongPasswordMode0:
                Login().LoginMode = QStringLiteral("0");
                setUserEditable(true);
                FocusTo = FocusPassword;
                PollInterval = 0;
                return;
            default:
                break;
            }
        }
        if (!InitAfterConnect()) {
            ended();
            return;
        }
        // In any other mode there is no card to wait for, and the poll stops for good.
        if (Login().LoginMode != QLatin1String("1") && Login().LoginMode != QLatin1String("2")) {
            PollInterval = 0;
            return;
        }
        // OK stays disabled over the following ticks until a card has been read and its badge
        // looked up.
        OkEnabled = false;
        FocusTo = FocusPassword;
        int empNo = 0;
        // No card this time: the window is to try again in two seconds.
        if (!CurrentStaffCardReader().ReadStaffCard(empNo)) {
            PollInterval = 2000;
            return;
        }
        PollInterval = 0;
        Login().CurEmpNo = empNo;
        // The reader gives an employee number, but the checks work with the badge, so it is looked
        // up and put into the user field. The password is still to be checked by CheckPassword.
        DbResult q = his().exec({QStringLiteral(" Select XKH000 from BM_YGBM00 where YGBH00=?"), {empNo}});
        UserTextChanged = true;
        if (q.next()) {
            UserText = q.value(0).toString().trimmed();
            setUserEditable(false);
            // Tells the following check that the badge came from a card. Without a row the field
            // is opened for typing instead, which clears the mark.
            UserFromCard = true;
        } else {
            UserText.clear();
            setUserEditable(true);
        }
        OkEnabled = true;
    } catch (const DbError& e) {
        ShowDetailMessage(QStringLiteral("错误"), e.text());
        PollInterval = 0;
    }
}

bool LoginLogic::CheckDeptChoice(const QString& deptText) const
{
    // DeptNames holds trimmed names, so the typed text is trimmed too; apart from that it must
    // match exactly.
    return DeptNames.contains(deptText.trimmed());
}

bool LoginLogic::CheckLoginRights(const QString& user)
{
    const QString emp = QString::fromLatin1(EmpOfBadge);
    // One row from any of the three parts is enough: the all-rights code itself, a right of a
    // group reached through VW_XT_YHZB00, or one held through VW_XT_YHMKQX. The values follow the
    // parts: user and all-rights code, then system code and badge twice.
    const QString sql = QStringLiteral(" Select '0' as XTDM00 where cast(? as varchar)=cast(? as varchar) union ") +
                        QStringLiteral(" Select XTDM00 from XT_ZBQX00 where XTDM00=? and ZBDM00 in (") +
                        QStringLiteral(" Select ZBDM00 from VW_XT_YHZB00 where YGBH00=") + emp + QStringLiteral(")") +
                        QStringLiteral(" union  select XTDM00 from VW_XT_YHMKQX A where XTDM00=? and YGBH00=") + emp;
    DbResult q = his().exec({sql,
                             {user, QString::fromLatin1(AllRightsUserCode), Program().SystemCode, user.toUpper(),
                              Program().SystemCode, user.toUpper()}});
    return q.next();
}

void LoginLogic::SetSessionFromLogin(const QString& deptText)
{
    DbResult e = his().exec({QStringLiteral("select ZWXM00,XKH000 from BM_YGBM00 where YGBH00=?"), {Login().CurEmpNo}});
    // If the employee has no row, the name and badge of the session stay as they were.
    if (e.next()) {
        Login().CurEmpName = e.value(0).toString().trimmed();
        Login().CurCardNo = e.value(1).toString().trimmed();
    }
    Login().CurDeptName = deptText.trimmed();
    // The position of the name in DeptNames selects the number in FDeptCodes. With an empty code
    // list the department number becomes 0.
    int at = DeptNames.indexOf(Login().CurDeptName);
    if (at < 0)
        at = 0;
    Login().CurDeptNo = at < FDeptCodes.size() ? FDeptCodes[at].toInt() : 0;
    // The descending order puts a row with flag '1' ahead of one with '0', and only the first is
    // read.
    DbResult h = his().exec(
        QStringLiteral(" Select YYQC00,YYID00,YYJC00 From XT_YYXX00 where flag00 in ('0','1') order by flag00 desc"));
    if (h.next()) {
        Login().HospitalName = h.value(0).toString().trimmed();
        Login().HospitalID = h.value(1).toString().trimmed();
        Login().HospitalShortName = h.value(2).toString().trimmed();
    } else {
        Login().HospitalName = QStringLiteral("Tarnholm省医院管理系统");
        Login().HospitalID = QStringLiteral("990001");
        Login().HospitalShortName = QStringLiteral("Tarnholm省医院管理系统");
    }
    SendVoiceShowRequest(QStringLiteral("0"), QString());
}

bool LoginLogic::Ok(const QString& userIn, const QString& password, const QString& deptText)
{
    beginStep();
    // Stays false through every refusal below and turns true only at the very end.
    Login().IsLoggedIn = false;
    const QString user = userIn.trimmed();
    if (user.isEmpty()) {
        Status = QStringLiteral("请输入用户名（胸卡号）！");
        return false;
    }
    // A password or user changed since the check must be checked again.
    if (FPasswordChecked && (user != m_checkedUser || password.trimmed() != m_checkedPassword))
        FPasswordChecked = false;
    // If the check is missing or outdated it runs here, so OK works even when the password field
    // was never left. Its own messages remain if it fails.
    if (!FPasswordChecked) {
        CheckPassword(user, password);
        if (!FPasswordChecked)
            return false;
        if (FocusTo == FocusNone)
            FocusTo = FocusPassword;
    }
    // The check just run may have asked for an Enter. OK is already under way, so the request is
    // dropped.
    SendEnter = false;
    if (deptText.trimmed().isEmpty()) {
        FocusTo = FocusUser;
        SelectAll = true;
        return false;
    }
    if (!CheckDeptChoice(deptText)) {
        Status = QStringLiteral("请选择正确的部门！");
        return false;
    }
    try {
        if (!CheckLoginRights(user)) {
            Status = QStringLiteral("该员工无权操作该系统！");
            return false;
        }
        // The session values are set before the log entry and the workstation binding, and both
        // can still refuse the login.
        SetSessionFromLogin(deptText);
        if (!WriteLoginLog()) {
            ended();
            return false;
        }
        if (!BindWorkstation())
            return false;
        // The count comes back as text; "0" means that the department's hospital is not in
        // XT_YYXX00. This ends the program rather than returning to the window.
        if (EvalFirstValue(QStringLiteral("SELECT COUNT(1) FROM XT_YYXX00 WHERE YYID00 IN (?) "),
                           {Login().DeptHospitalID}) == QLatin1String("0")) {
            MessageBoxes().msgBox(QStringLiteral("您所登录科室的医院ID：(") + Login().DeptHospitalID +
                                      QStringLiteral(")不在系统中") + QStringLiteral("\r\n") +
                                      QStringLiteral("请联系管理员检查科室是否维护错误！"),
                                  IMessageBoxes::Error, QStringLiteral("警告"));
            EndApplication(RefusedExitStatus);
            ended();
            return false;
        }
        // Replaced at each login, and the cached settings are then loaded from the new object, so
        // the two lines must keep this order.
        SysParameter = std::make_unique<Tparameter>(Program().SystemCode);
        LoadCachedSettings(SysParameter.get());
    } catch (const DbError& e) {
        ShowDetailMessage(QStringLiteral("错误"), e.text());
        RollbackQuietly(his());
        return false;
    }
    Login().IsLoggedIn = true;
    CloseWindow = true;
    PollInterval = 0;
    return true;
}

void ResetLoginState()
{
    // The program's own reader, once built, stays alive and is in force again. Login() is not
    // touched.
    Program().DBHostName.clear();
    Program().DBInstanceName.clear();
    g_reader = nullptr;
}
