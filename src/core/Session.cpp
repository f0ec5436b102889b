/*
 * Defines the session globals with their start values and puts them back to those values on
 * request. The start values stand twice, in the definitions and in ResetSessionGlobals, and the
 * two must agree. A new global needs a line in both, or one user's value would survive a reset.
 */
#include "core/Session.h"

QString SystemCode = QStringLiteral("8");
QString ReceiptPrinterPort = QStringLiteral("LPT1");
QString TemplateDir = QStringLiteral("C:\\Templet\\");
QString EWalletDir;

// Starts at -1 and not 0, because 0 is the all-rights user.
int CurEmpNo = -1;
QString CurEmpName;
QString CurCardNo;
int CurDeptNo = -1;
QString CurDeptName;
QString HospitalID;
QString HospitalName;
QString HospitalShortName;
QString LoginMode = QStringLiteral("0");
QString LoginUserCode;
QString LoginPassword;
QString LocalHostName;
bool IsLoggedIn = false;
QString DBSessionID;
qint64 LoginLogNo = 0;
QString DeptHospitalID;
QString DeptHospitalName;
QString DeptHospitalShortName;
QString DeptHospitalGroup;
QString DBHospitalID;
QString TestBuildFlag = QStringLiteral("N");

QString LocalIP;
QString MachineNo;
QString CurRoomNo;
QString CurRoomName;
QString CurRoomState = QStringLiteral("3");

bool LisConnected = false;
QString StartPrinterName;

// Assigns plain variables only: SessionVars is not touched and keeps its copy until
// ResetPublicVars or the next CopySessionToPublicVars.
void ResetSessionGlobals()
{
    SystemCode = QStringLiteral("8");
    ReceiptPrinterPort = QStringLiteral("LPT1");
    TemplateDir = QStringLiteral("C:\\Templet\\");
    EWalletDir.clear();
    CurEmpNo = -1;
    CurEmpName.clear();
    CurCardNo.clear();
    CurDeptNo = -1;
    CurDeptName.clear();
    HospitalID.clear();
    HospitalName.clear();
    HospitalShortName.clear();
    LoginMode = QStringLiteral("0");
    LoginUserCode.clear();
    LoginPassword.clear();
    LocalHostName.clear();
    IsLoggedIn = false;
    DBSessionID.clear();
    LoginLogNo = 0;
    DeptHospitalID.clear();
    DeptHospitalName.clear();
    DeptHospitalShortName.clear();
    DeptHospitalGroup.clear();
    DBHospitalID.clear();
    TestBuildFlag = QStringLiteral("N");
    LocalIP.clear();
    MachineNo.clear();
    CurRoomNo.clear();
    CurRoomName.clear();
    CurRoomState = QStringLiteral("3");
    LisConnected = false;
    StartPrinterName.clear();
}
