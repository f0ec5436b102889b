#include "login/WorkstationBinding.h"
#include "login/ProgramSettings.h"
#include "db/DataModule.h"
#include "core/IniFile.h"
#include "login/LoginIni.h"
#include "login/MessageBoxes.h"
#include "core/ProgramFolder.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

std::function<QString()> g_ipSource;

// A numeric column as the digits the other programs show and log; the driver hands
// numbers over as doubles, whose text form turns large ones into exponents.
QString numberText(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        if (std::floor(d) == d && std::fabs(d) < 1e15)
            return QString::number(static_cast<qlonglong>(d));
    }
    return v.toString().trimmed();
}

QString systemHostIP()
{
    char host[65] = {};
    if (gethostname(host, 64) != 0)
        return {};
    host[64] = '\0';
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found)
        return {};
    char text[INET_ADDRSTRLEN] = {};
    const auto* addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    const bool ok = inet_ntop(AF_INET, &addr->sin_addr, text, sizeof text) != nullptr;
    freeaddrinfo(found);
    return ok ? QString::fromLatin1(text) : QString();
}

// The binding's parameters: the room's state on entry (YF_CKJRZTXG, into the login) and
// the restriction to registered machines (XT_SQIPDZ); false when they could not be read.
// Several rows of one name: the first in the parameter cache's order wins, so the
// binding and the cache agree.
bool readBindingParameters(DbSession& db, QString& restriction)
{
    try {
        DbResult q = db.exec(QStringLiteral(
            "select NAME00,VALUE0 from XT_XTCS00 where NAME00 in ('YF_CKJRZTXG','XT_SQIPDZ') "
            "order by CASE WHEN SYXT00 = '999' THEN 1 ELSE 0 END, SYXT00 COLLATE \"C\", VALUE0 COLLATE \"C\""));
        bool stateSeen = false;
        bool restrictionSeen = false;
        while (q.next()) {
            const QString name = q.value(0).toString().trimmed();
            const QString value = q.value(1).toString().trimmed();
            if (name == QLatin1String("YF_CKJRZTXG") && !stateSeen) {
                Login().RoomStateOnEntry = value;
                stateSeen = true;
            } else if (name == QLatin1String("XT_SQIPDZ") && !restrictionSeen) {
                restriction = value;
                restrictionSeen = true;
            }
        }
    } catch (const DbError&) {
        return false;
    }
    return true;
}

// The room the workstation works in, into the login: the configured default room, then
// the room held before (preferred: a re-login), then this machine's room, then the highest
// state, then the lowest number. False when the rooms could not be read.
bool chooseRoom(DbSession& db, const QString& preferred)
{
    try {
        DbResult q =
            db.exec({QStringLiteral("select CKBH00,CKMC00,ZT0000 from BM_CKBM00 where BMBH00=? and FLAG00 like ? "
                                    "order by CASE WHEN CKBH00=? THEN 0 ELSE 1 END,"
                                    "CASE WHEN CKBH00=? THEN 0 ELSE 1 END,"
                                    "CASE WHEN JQBH00=? THEN 0 ELSE 1 END,ZT0000 desc,CKBH00"),
                     {Login().CurDeptNo, Login().RoomFlagFilter.trimmed(), NumberOrNull(Login().DefaultRoomNo),
                      NumberOrNull(preferred), NumberOrNull(Login().MachineNo)}});
        if (q.next()) {
            Login().CurRoomNo = numberText(q.value(0));
            Login().CurRoomName = q.value(1).toString();
            Login().CurRoomState = q.value(2).toString().trimmed();
        } else {
            Login().CurRoomNo.clear();
            Login().CurRoomName.clear();
            Login().CurRoomState = QStringLiteral("3");
        }
    } catch (const DbError&) {
        return false;
    }
    return true;
}

}  // namespace

QString GetLocalIP()
{
    return g_ipSource ? g_ipSource() : systemHostIP();
}

void SetLocalIPSource(std::function<QString()> source)
{
    g_ipSource = std::move(source);
}

void WriteOperationLog(const QString& RoomNo, const QString& OldState, const QString& NewState)
{
    if (!frmDB)
        return;
    const QString text = QStringLiteral("XTDM:") + Program().SystemCode + u' ' + QStringLiteral("操作员:") +
                         Login().CurEmpName + u' ' + QStringLiteral("操作员机器ip:") + Login().LocalIP + u' ' +
                         QStringLiteral("操作内容：") + QStringLiteral("窗口") + RoomNo + QStringLiteral("状态") +
                         OldState + QStringLiteral("->") + NewState;
    try {
        frmDB->Journal.exec({QStringLiteral("insert into XT_XTCZRZ(CZID00,CZTable,CZLX00,CZRYBM,CZNR00,DATAID) "
                                            "values(nextval('SQ_XT_XTCZRZ_ID0000'),'BM_CKBM00',1,?,?,?)"),
                             {Login().CurEmpNo, text, NumberOrNull(RoomNo)}});
    } catch (const DbError&) {
        // The log only reports a change that has already been made; losing it must not
        // undo the change or stop the login.
    }
}

bool BindWorkstation()
{
    DbSession& db = frmDB->DBHis;
    Login().LocalIP = GetLocalIP();
    const QString ip = Login().LocalIP.trimmed();

    bool machineChecked = false;
    bool machineKnown = false;
    try {
        DbResult q = db.exec({QStringLiteral("Select JQBH00 from XT_SQIPDZ where IP0000=?"), {ip}});
        machineKnown = q.next();
        Login().MachineNo = machineKnown ? numberText(q.value(0)) : QStringLiteral("0");
        machineChecked = true;
    } catch (const DbError&) {
    }

    QString restriction;
    const bool parametersRead = readBindingParameters(db, restriction);

    // Only registered machines may work when the restriction is on. A machine that could
    // not be proven registered is let through only when the restriction is known to be
    // off: a failing check must not open the door it guards.
    if (!(machineChecked && machineKnown)) {
        const bool restricted = !parametersRead || restriction == QLatin1String("Y");
        if (restricted) {
            if (machineChecked && parametersRead)
                ShowError(QStringLiteral("本机") + ip + QStringLiteral("无权在该部门操作该系统！"));
            else
                ShowError(QStringLiteral("无法检查本机是否有权操作该系统，请与系统管理员联系！"));
            return false;
        }
        if (!machineChecked)
            return true;
    }

    if (Login().MachineNo != QLatin1String("0"))
        ExecAndCommit(db, QStringLiteral("update XT_SQIPDZ set ZT0000='1' where JQBH00=?"),
                      {NumberOrNull(Login().MachineNo)});

    const QString oldNo = Login().CurRoomNo;
    const QString oldName = Login().CurRoomName;
    const QString oldState = Login().CurRoomState;
    const QString preferred = oldNo.isEmpty() ? QStringLiteral("0") : oldNo;

    if (!chooseRoom(db, preferred))
        return true;

    if (!oldNo.isEmpty() && oldNo != Login().CurRoomNo && oldState == QLatin1String("0")) {
        if (!ShowYesNo(QStringLiteral("请确认该窗口已退出工作！"),
                       oldName.trimmed() + QStringLiteral("可能还在工作中！"))) {
            Login().CurRoomNo = oldNo;
            Login().CurRoomName = oldName;
            Login().CurRoomState = oldState;
            return false;
        }
    }

    if ((Login().RoomStateOnEntry == QLatin1String("Y") || Login().RoomStateOnEntry == QLatin1String("M")) &&
        !Login().CurRoomNo.isEmpty() && Login().CurRoomState != QLatin1String("0")) {
        const QString before = Login().CurRoomState;
        if (ExecAndCommit(db, QStringLiteral("update BM_CKBM00 set ZT0000='0' where CKBH00=?"),
                          {NumberOrNull(Login().CurRoomNo)})) {
            WriteOperationLog(Login().CurRoomNo, before, QStringLiteral("0"));
            Login().CurRoomState = QStringLiteral("0");
        }
    }

    if (Login().RoomStopOnLeave && !oldNo.isEmpty() && oldNo != Login().CurRoomNo) {
        if (ExecAndCommit(db, QStringLiteral("update BM_CKBM00 set ZT0000='2' where CKBH00=?"), {NumberOrNull(oldNo)}))
            WriteOperationLog(oldNo, oldState, QStringLiteral("2"));
    }
    return true;
}

int SendVoiceShowRequest(const QString& Act, const QString& Text)
{
    if (Program().VoiceShowEnabled == QLatin1String("N"))
        return 0;
    const QString requestFile = ProgramFile(QStringLiteral("VoiceShowRequest.ini"));
    const QString replyFile = ProgramFile(QStringLiteral("VoiceShowReply.ini"));
    const QString settingsFile = ProgramFile(QStringLiteral("VoiceShow.ini"));

    // One slot: a request the display has not taken yet is never overwritten.
    if (QFileInfo::exists(requestFile)) {
        if (!QFileInfo::exists(replyFile))
            return 0;
        QFile::remove(requestFile);
        QFile::remove(replyFile);
    }

    if (Act == QLatin1String("0") || Act == QLatin1String("Z")) {
        QString port;
        if (QFileInfo::exists(settingsFile)) {
            port = IniFile(settingsFile)
                       .readString(QStringLiteral("MAIN"), QStringLiteral("comport"), QStringLiteral("1"));
            QFile::remove(settingsFile);
        }
        IniFile settings;
        settings.writeString(QStringLiteral("MAIN"), QStringLiteral("comport"), port);
        settings.writeString(QStringLiteral("MAIN"), QStringLiteral("HOSPITAL"), Login().HospitalShortName.trimmed());
        if (Act == QLatin1String("0"))
            settings.writeString(QStringLiteral("MAIN"), QStringLiteral("UserNo"), Login().LoginUserCode.trimmed());
        settings.save(settingsFile);
    }

    IniFile request;
    request.writeString(QStringLiteral("Request"), QStringLiteral("Act"), Act.trimmed());
    request.writeString(QStringLiteral("Request"), QStringLiteral("OutString"), Text.trimmed());
    return request.save(requestFile) ? 1 : 0;
}

void ResetWorkstationBindingGlobals()
{
    SetLocalIPSource({});
}
