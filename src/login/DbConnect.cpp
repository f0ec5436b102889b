#include "login/DbConnect.h"
#include "login/ProgramSettings.h"
#include "login/LoginIni.h"
#include "core/ApplicationEnd.h"
#include "login/Credentials.h"
#include "db/DataModule.h"
#include "db/DbSession.h"
#include "core/IniFile.h"
#include "login/MessageBoxes.h"
#include "core/ProgramFolder.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "db/UnitOfWork.h"
#include "login/WorkstationBinding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <functional>
#include <optional>

void ResetVersionGlobals()
{
    Program().RequiredProgramVersion.clear();
    Program().ProgramDeptKinds.clear();
}

namespace {

// What Oracle's v$session told about a connection: the project function SF_XT_SESSION
// gives the same facts for a PostgreSQL backend.
struct SessionFacts {
    QVariant sid;
    QVariant serial;
    QString program;
};

SessionFacts readSessionFacts(DbSession& db, const QString& schemaPrefix)
{
    DbResult q =
        db.exec(QStringLiteral("select SID,SERIAL,PROGRAM from ") + schemaPrefix + QStringLiteral("SF_XT_SESSION()"));
    if (!q.next())
        throw DbError(QStringLiteral("SF_XT_SESSION 没有返回会话信息"));
    return {q.value(0), q.value(1), q.value(2).toString().trimmed()};
}

// One connection row. The tag names the account and the user code only: the row is a
// journal that administrators read, and no password, hashed or not, belongs in it.
void insertConnectionRow(DbSession& db, const QString& schemaPrefix, const QString& systemCode,
                         const QString& callerName, const SessionFacts& s, const QString& tag)
{
    db.exec({QStringLiteral(" Insert into ") + schemaPrefix +
                 QStringLiteral(
                     "XT_XTLJ00(IP0000,XTDM00,PROGRAM,SID000,serial,LJRQ00,LJSJ00,BZ0000) "
                     " Values(?,?,?,?,?,to_char(localtimestamp,'YYYYMMDD'),to_char(localtimestamp,'HH24:MI:SS'),?)"),
             {GetLocalIP(), systemCode, s.program + u'+' + callerName.trimmed(), s.sid, s.serial, tag.trimmed()}});
}

}  // namespace

void UsePgServiceFileBesideProgram()
{
    if (!qEnvironmentVariableIsEmpty("PGSERVICEFILE"))
        return;
    const QString file = ProgramFile(QStringLiteral("pg_service.conf"));
    if (QFile::exists(file))
        qputenv("PGSERVICEFILE", QFile::encodeName(file));
}

namespace {

int unknownUser(const QString& mode)
{
    return mode == u"1" ? AuthUnknownUserMode1 : mode == u"2" ? AuthUnknownUserMode2 : AuthUnknownUserMode0;
}

void refuseVersion(const QString& text)
{
    MessageBoxes().msgBox(text, IMessageBoxes::Error, QStringLiteral("警告"));
    EndApplication(RefusedExitStatus);
}

// "05.00.141016.000-3" and "05.00.141016" both stand for "05.00.141016".
QString versionHead(QString v)
{
    v = v.trimmed();
    const int dash = v.indexOf(u'-');
    if (dash >= 0)
        v = v.left(dash);
    return v.split(u'.').mid(0, 3).join(u'.');
}

}  // namespace

QString ConnectFailureCause(const QString& errorText, const QString& password)
{
    QString cause = errorText.trimmed();
    // The driver never repeats a password, but the box and its copies must not show one
    // even if some layer did. Very short passwords are left alone: hiding "1" would
    // garble the message and show the password's length besides.
    if (password.size() >= 4)
        cause.replace(password, QStringLiteral("******"));
    cause.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    cause.replace(u'\n', QStringLiteral("\r\n"));
    return cause.isEmpty() ? QStringLiteral("原因不明") : cause;
}

QString SchemaOwnerIdentifier(const QString& userName)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    return plain.match(userName).hasMatch() ? userName.toLower() : QString();
}

namespace {

// What Login.INI names: the server (a connection service) and the schema owner, as written
// and as the plain name a statement may carry; refusal holds the text to show where the
// file cannot be used.
struct LoginTarget {
    QString serverName;
    QString userName;
    QString owner;
    QString refusal;
};

LoginTarget readLoginTarget(IniFile& loginIni)
{
    LoginTarget t;
    // A Login.INI that is there but cannot be read must not quietly become the defaults:
    // the workstation would connect to another server than the hospital configured.
    const QString loginIniPath = LoginIniPath();
    if (!loginIni.load(loginIniPath) && QFileInfo::exists(loginIniPath)) {
        QFile probe(loginIniPath);
        const QString reason = probe.open(QIODevice::ReadOnly) ? QStringLiteral("内容无法读取") : probe.errorString();
        t.refusal = QStringLiteral("第一次连接数据库失败！") + QStringLiteral("\r\n") + QStringLiteral("无法读取 ") +
                    QDir::toNativeSeparators(loginIniPath) + QStringLiteral("：") + reason;
        return t;
    }
    t.serverName =
        loginIni
            .readString(QStringLiteral("MAIN"), QStringLiteral("SERVERNAME"), QString::fromLatin1(DefaultServerName))
            .trimmed();
    t.userName =
        loginIni.readString(QStringLiteral("MAIN"), QStringLiteral("USERNAME"), QString::fromLatin1(DefaultSchemaOwner))
            .trimmed();
    // The owner's name becomes part of a statement (the schema of the connection rows):
    // only a plain name is taken.
    t.owner = SchemaOwnerIdentifier(t.userName);
    if (t.owner.isEmpty())
        t.refusal = QStringLiteral("Login.INI 中的数据库用户名不合法：") + t.userName;
    return t;
}

// The session facts of the bootstrap connection. The connection opened ahead while the
// login window waited (PrepareBootstrapConnection) serves when it is the same account on
// the same server and still answers; else a new one. Nothing where the login is refused
// (refuse has shown why).
std::optional<SessionFacts> bootSessionFacts(DbSession& boot, const DbConnectParams& params, const QString& ownerPrefix,
                                             const std::function<bool(const QString&)>& refuse)
{
    const DbConnectParams& was = boot.params();
    const bool ahead =
        boot.isOpen() && was.service == params.service && was.user == params.user && was.password == params.password;
    auto connectBoot = [&]() -> bool {
        try {
            boot.open(params);
            return true;
        } catch (const DbError& e) {
            // The program's own sentence, then why: a stopped server, an unknown service, a refused login.
            return refuse(QStringLiteral("第一次连接数据库失败！") + QStringLiteral("\r\n") +
                          ConnectFailureCause(e.text(), params.password));
        }
    };
    if (!ahead && !connectBoot())
        return std::nullopt;
    try {
        return readSessionFacts(boot, ownerPrefix);
    } catch (const DbError&) {
        // A connection opened ahead may have been ended meanwhile: once more on a new one.
        bool again = ahead && connectBoot();
        if (ahead && !again)
            return std::nullopt;
        try {
            if (!again)
                throw DbError(QString());
            return readSessionFacts(boot, ownerPrefix);
        } catch (const DbError&) {
            refuse(QStringLiteral("意外错误，请查询网络是否正常！"));
            return std::nullopt;
        }
    }
}

// The schema password: kept encrypted in SJKKL0, or only masked in SJKMM0 where SJKKL0 is
// empty or the table has no such column. Throws when even the masked column cannot be read.
QString readSchemaPassword(DbSession& boot, const QString& ownerPrefix, const QString& userName)
{
    QString stored;
    bool olderForm = false;
    const QString upperUser = userName.toUpper();
    try {
        DbResult q = boot.exec({QStringLiteral("Select SJKMM0,SJKKL0 from ") + ownerPrefix +
                                    QStringLiteral("XT_DBMS00 where SYZT00='1' and Upper(SJKYH0)=?"),
                                {upperUser}});
        if (q.next()) {
            stored = q.value(1).toString().trimmed();
            if (stored.isEmpty()) {
                stored = q.value(0).toString().trimmed();
                olderForm = true;
            }
        }
    } catch (const DbError&) {
        DbResult q = boot.exec({QStringLiteral("Select SJKMM0 SJKKL0 from ") + ownerPrefix +
                                    QStringLiteral("XT_DBMS00 where SYZT00='1' and Upper(SJKYH0)=?"),
                                {upperUser}});
        if (q.next())
            stored = q.value(0).toString().trimmed();
        olderForm = true;
    }
    if (olderForm)
        return DecodeOldCredential(stored);
    QString first, schemaPassword;
    DecodeCredential(stored, first, schemaPassword);
    return schemaPassword;
}

}  // namespace

bool ConnectDatabase(TfrmDB& dm, const QString& SystemCode, const QString& CallerName, const QString& UserCode,
                     const QString& Password)
{
    Q_UNUSED(Password);  // the connection rows name the user only
    auto refuse = [&](const QString& text) {
        dm.Database1.close();
        MessageBoxes().msgBox(text, IMessageBoxes::Error, CallerName);
        EndApplication(RefusedExitStatus);
        return false;
    };

    IniFile loginIni;
    const LoginTarget target = readLoginTarget(loginIni);
    if (!target.refusal.isEmpty())
        return refuse(target.refusal);
    const QString& serverName = target.serverName;
    const QString& userName = target.userName;
    const QString& owner = target.owner;
    const QString ownerPrefix = owner + u'.';

    QString bootUser, bootPassword;
    if (!ReadBootstrapAccount(ProgramFile(QString::fromLatin1(FirstLoginIniName)), bootUser, bootPassword))
        return refuse(QString::fromUtf8(NoBootstrapAccountText));

    UsePgServiceFileBesideProgram();
    dm.CloseWorking();
    DbConnectParams boot;
    boot.service = serverName;
    boot.user = bootUser;
    boot.password = bootPassword;
    const std::optional<SessionFacts> facts = bootSessionFacts(dm.Database1, boot, ownerPrefix, refuse);
    if (!facts)
        return false;
    QString tag = bootUser + u'@' + UserCode;

    try {
        // The bootstrap connection commits every statement by itself.
        insertConnectionRow(dm.Database1, ownerPrefix, SystemCode, CallerName, *facts, tag);
    } catch (const DbError&) {
        return refuse(QStringLiteral("用户") + bootUser + QStringLiteral(" 对") + userName +
                      QStringLiteral(".XT_XTLJ00 没有Insert权限，请系统管理员赋权！"));
    }

    QString schemaPassword;
    try {
        schemaPassword = readSchemaPassword(dm.Database1, ownerPrefix, userName);
    } catch (const DbError& e) {
        return refuse(QStringLiteral("无法打开表XT_DBMS00!") + e.text());
    }
    try {
        DbConnectParams p;
        p.service = serverName;
        p.user = owner;
        p.password = schemaPassword;
        p.lockWaitMs = Program().DbLockWaitSeconds * 1000;
        dm.OpenWorking(p);
        // Statistics and history queries read from the query replica when the hospital
        // names one (a service that may list a hot standby before the primary).
        dm.UseReportService(
            loginIni.readString(QStringLiteral("MAIN"), QStringLiteral("CXKSERVERNAME"), QStringLiteral("N")));
    } catch (const DbError& e) {
        dm.CloseWorking();
        return refuse(QStringLiteral("数据库连接失败！") + e.text());
    }
    dm.Database1.close();

    if (UserCode.trimmed() != u"0") {
        try {
            DbResult q = dm.DBHis.exec(
                {QStringLiteral(" select YGBH00 from BM_YGBM00 where UPPER(XKH000)=? and CZBZ00 in ('1') "),
                 {UserCode.trimmed().toUpper()}});
            if (!q.next()) {
                // The caller tells the user; nothing of the session stays open.
                dm.CloseWorking();
                return false;
            }
        } catch (const DbError&) {
            dm.CloseWorking();
            return refuse(QStringLiteral("无法连接数据库！"));
        }
        tag = userName + u'@' + UserCode;
    } else {
        tag = userName + QStringLiteral("@0:0");
    }

    try {
        const SessionFacts working = readSessionFacts(dm.DBHis, {});
        UnitOfWork work(dm.DBHis);
        insertConnectionRow(dm.DBHis, {}, SystemCode, CallerName, working, tag);
        work.commit();
    } catch (const DbError&) {
        dm.CloseWorking();
        EndApplication(RefusedExitStatus);
        return false;
    }
    return true;
}

namespace {

// The program's login mode (DLFS00) and password scheme (MMXSF0); false without its row.
bool readProgramLogin(DbSession& Query, const QString& SystemCode, QString& mode, QString& scheme)
{
    bool haveRow = false;
    try {
        DbResult q = Query.exec({QStringLiteral(" select DLFS00,MMXSF0 from XT_YYXT00 where XTDM00=?"), {SystemCode}});
        if ((haveRow = q.next())) {
            mode = q.value(0).toString().trimmed();
            scheme = q.value(1).toString().trimmed();
        }
    } catch (const DbError&) {
        // A table without the password-scheme flag: "-1" keeps its users on the masked passwords.
        try {
            DbResult q =
                Query.exec({QStringLiteral(" select DLFS00,'-1' MMXSF0 from XT_YYXT00 where XTDM00=?"), {SystemCode}});
            if ((haveRow = q.next())) {
                mode = q.value(0).toString().trimmed();
                scheme = q.value(1).toString().trimmed();
            }
        } catch (const DbError&) {
            haveRow = false;
        }
    }
    return haveRow;
}

// After a password that matched: the program's row is switched to the hashed scheme
// (MMXSF0 "1"), and a user whose hash YHKL00 is still empty, checked against the masked
// password, gets the hash of what he typed; he is told only when it was written.
void upgradePasswordScheme(DbSession& Query, const QString& SystemCode, const QString& UserCode, qint64 empNo,
                           const QString& typed, const QString& scheme, bool useOlder)
{
    if (scheme != u"-1" && scheme != u"1") {
        try {
            UnitOfWork work(Query);
            Query.exec({QStringLiteral("UPDATE XT_YYXT00 SET MMXSF0='1' where XTDM00=?"), {SystemCode}});
            work.commit();
        } catch (const DbError&) {
            // The check itself succeeded; the switch is tried again at the next login.
        }
    }
    if (useOlder && scheme != u"-1") {
        int changed = 0;
        try {
            UnitOfWork work(Query);
            DbResult q = Query.exec({QStringLiteral("UPDATE BM_YGBM00 SET YHKL00=? where YGBH00=? and YHKL00 is null"),
                                     {GetPasswordHash(empNo, typed), empNo}});
            changed = q.numRowsAffected();
            work.commit();
        } catch (const DbError&) {
            changed = 0;
        }
        // Told only when something changed: in card mode the login form may be there already.
        if (changed > 0)
            MessageBoxes().msgBox(QStringLiteral("用户") + UserCode + QStringLiteral(" 已经启用新密码算法，密码不变。"),
                                  IMessageBoxes::Information, QStringLiteral("算法升级"));
    }
}

}  // namespace

int AuthenticateUser(DbSession& Query, const QString& SystemCode, const QString& UserCode, const QString& Password,
                     const QString& CallerName, bool identifiedByCard)
{
    Q_UNUSED(CallerName);
    QString mode, scheme;
    if (!readProgramLogin(Query, SystemCode, mode, scheme))
        return AuthNoProgramRow;
    if (mode == u"Z")
        mode = QStringLiteral("0");

    if (UserCode == u"0")
        return unknownUser(mode);
    if (mode != u"0" && mode != u"1" && mode != u"2")
        return AuthUnknownUserMode0;

    const QString code = UserCode.trimmed().toUpper();
    qint64 empNo = 0;
    QString loginForm;  // YHKL00: the current form
    QString olderForm;  // DLMM00, or in card modes the card password ICKMM0
    try {
        DbResult q;
        if (mode == u"0") {
            q = Query.exec(
                {scheme == u"-1"
                     ? QStringLiteral(
                           " select YGBH00,' ' YHKL00,DLMM00 from BM_YGBM00 where UPPER(XKH000)=? and CZBZ00 in ('1') ")
                     : QStringLiteral(
                           " select YGBH00,YHKL00,DLMM00 from BM_YGBM00 where UPPER(XKH000)=? and CZBZ00 in ('1') "),
                 {code}});
            if (!q.next())
                return unknownUser(mode);
            empNo = q.value(0).toLongLong();
            loginForm = q.value(1).toString();
            olderForm = q.value(2).toString();
        } else {
            q = Query.exec(
                {QStringLiteral(
                     " select b.ICKMM0 DLMM00,a.YHKL00,a.YGBH00 from BM_YGBM00 a,IC_YHXX00 b "
                     "where UPPER(a.XKH000)=? and b.ZT0000='1' and a.YGBH00=b.YGBH00 and a.CZBZ00='1' limit 1"),
                 {code}});
            if (!q.next())
                return unknownUser(mode);
            olderForm = q.value(0).toString();
            loginForm = q.value(1).toString();
            empNo = q.value(2).toLongLong();
        }
    } catch (const DbError&) {
        return unknownUser(mode);
    }

    // Only a card read may stand in for the password; a typed badge number in card mode
    // is checked as mode "1" checks it.
    if (mode == u"2" && identifiedByCard)
        return static_cast<int>(empNo);

    const QString typed = Password.trimmed();
    const bool cardMode = mode != u"0";
    const bool useOlder = (cardMode && scheme != u"1") || (!cardMode && loginForm.trimmed().isEmpty());
    bool match;
    if (useOlder) {
        bool decodable = false;
        const QString plain = DecodeOldCredential(olderForm, &decodable);
        // No stored password at all is no empty password: it never matches.
        match = decodable && plain.trimmed() == typed;
    } else {
        match = GetPasswordHash(empNo, typed) == loginForm.trimmed();
    }
    if (!match)
        return mode == u"0" ? AuthWrongPasswordMode0 : mode == u"1" ? AuthWrongPasswordMode1 : AuthUnknownUserMode2;

    upgradePasswordScheme(Query, SystemCode, UserCode, empNo, typed, scheme, useOlder);
    return static_cast<int>(empNo);
}

void PrepareBootstrapConnection(TfrmDB& dm)
{
    if (dm.Database1.isOpen() || dm.DBHis.isOpen())
        return;
    IniFile loginIni;
    loginIni.load(LoginIniPath());
    QString bootUser, bootPassword;
    if (!ReadBootstrapAccount(ProgramFile(QString::fromLatin1(FirstLoginIniName)), bootUser, bootPassword))
        return;
    UsePgServiceFileBesideProgram();
    DbConnectParams p;
    p.service =
        loginIni
            .readString(QStringLiteral("MAIN"), QStringLiteral("SERVERNAME"), QString::fromLatin1(DefaultServerName))
            .trimmed();
    p.user = bootUser;
    p.password = bootPassword;
    try {
        dm.Database1.open(p);
    } catch (const DbError&) {
        dm.Database1.close();  // the connect step tries again and says why
    }
}

int LoginToDatabase(TfrmDB& dm, const QString& SystemCode, const QString& CallerName, const QString& UserCode,
                    const QString& Password, bool identifiedByCard)
{
    if (!ConnectDatabase(dm, SystemCode, CallerName, UserCode, Password))
        return AuthNoProgramRow;
    const int r = AuthenticateUser(dm.DBHis, SystemCode, UserCode, Password, CallerName, identifiedByCard);
    if (r < 1 && UserCode != u"0")
        dm.CloseWorking();
    return r;
}

QString EvalFirstValue(DbSession& db, const QString& sql, const QVariantList& values)
{
    try {
        DbResult q = db.exec({sql, values});
        if (!q.next())
            return {};
        const QVariant v = q.value(0);
        return v.isNull() ? QString() : v.toString();
    } catch (const DbError&) {
        return QStringLiteral("-1");
    }
}

QString EvalFirstValue(const QString& sql, const QVariantList& values)
{
    if (!frmDB)
        return QStringLiteral("-1");
    return EvalFirstValue(frmDB->DBHis, sql, values);
}

QString GetDelimitedField(const QString& text, const QString& delimiter, int index)
{
    QString t = text.trimmed();
    if (t.isEmpty() || delimiter.isEmpty())
        return t;
    if (!t.endsWith(delimiter))
        t += delimiter;
    QStringList parts = t.split(delimiter);
    parts.removeLast();  // the empty text after the closing delimiter
    if (index < 1)
        index = 1;
    return index > parts.size() ? parts.last() : parts[index - 1];
}

bool CheckDBVersion()
{
    const QString v = EvalFirstValue(QStringLiteral("SELECT DBBB00 FROM XT_DBMS00 LIMIT 1"));
    const QString builtIn = QString::fromLatin1(DatabaseVersion);
    QString text;
    if (v == u"-1") {
        text = QStringLiteral("本软件已升级为对数据库版本的控制\r\n请联系管理员！\r\n");
    } else {
        const QString head =
            GetDelimitedField(v, QStringLiteral("."), 1) + u'.' + GetDelimitedField(v, QStringLiteral("."), 2);
        const QString tail = QStringLiteral("本软件运行要求的数据库版本为：") + builtIn +
                             QStringLiteral("，实际的数据库版本为：") + v + QStringLiteral("。");
        if (!builtIn.contains(head))
            text = QStringLiteral("数据库版本错误，软件无法运行，请联系管理员！\r\n") + tail;
        else if (GetDelimitedField(builtIn, QStringLiteral("."), 3) > GetDelimitedField(v, QStringLiteral("."), 3))
            text = QStringLiteral("数据库版本低，软件无法运行，请联系管理员！\r\n") + tail;
    }
    if (text.isEmpty())
        return true;
    refuseVersion(text);
    return false;
}

bool CheckSystemVersion()
{
    if (!CheckDBVersion())
        return false;
    QString required, kinds;
    try {
        DbResult q = frmDB->DBHis.exec(
            {QStringLiteral(" Select XTBB00,BBXH00,BMXZ00 from XT_YYXT00 where XTDM00=?"), {Program().SystemCode}});
        if (q.next()) {
            required = q.value(0).toString().trimmed();
            kinds = q.value(2).toString().trimmed();
        }
    } catch (const DbError&) {
        // No readable row is no required version: the comparison below refuses it.
    }
    Program().RequiredProgramVersion = required;
    Program().ProgramDeptKinds = kinds;

    if (versionHead(QString::fromLatin1(ProgramVersion)) == versionHead(required)) {
        if (Program().TestBuildFlag == u"Y")
            Program().TestBuildFlag = QStringLiteral("N");
        return true;
    }
    if (Program().TestBuildFlag == u"Y")
        return true;
    static const QStringList legacyNames = {QStringLiteral("3.0版"), QStringLiteral("3.1版"), QStringLiteral("5.0版"),
                                            QStringLiteral("7.0版")};
    if (legacyNames.contains(required)) {
        Program().TestBuildFlag = QStringLiteral("Z");
        return true;
    }
    const QString text = QStringLiteral("软件版本错误，软件无法运行，请联系管理员！\n要求的版本为:") + required +
                         QStringLiteral("\n本软件版本为:") + QString::fromLatin1(ProgramVersion) +
                         QStringLiteral("\n测试信息：2");
    QFile log(ProgramFile(QStringLiteral("error") + ServerNow().toString(QStringLiteral("yyyyMMddhhmmss")) +
                          QStringLiteral(".log")));
    if (log.open(QIODevice::WriteOnly | QIODevice::Truncate))
        log.write(text.toUtf8());
    refuseVersion(text);
    return false;
}
