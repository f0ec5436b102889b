#include "login/Session.h"

QString SystemCode = QStringLiteral("8");
QString ReceiptPrinterPort = QStringLiteral("LPT1");
QString TemplateDir = QStringLiteral("C:\\Templet\\");
QString EWalletDir;

QString DBHospitalID;
QString TestBuildFlag = QStringLiteral("N");

bool LisConnected = false;
QString StartPrinterName;

void ResetSessionGlobals()
{
    SystemCode = QStringLiteral("8");
    ReceiptPrinterPort = QStringLiteral("LPT1");
    TemplateDir = QStringLiteral("C:\\Templet\\");
    EWalletDir.clear();
    DBHospitalID.clear();
    TestBuildFlag = QStringLiteral("N");
    LisConnected = false;
    StartPrinterName.clear();
    Login() = SessionContext{};
}
