#include "registration/RegistrationWindows.h"
#include "registration/TFrmYS_BYZJTS.h"
#include "registration/TfrmYS_GHZK.h"
#include "registration/TfrmYS_GH_Mul.h"
#include "registration/TfrmYS_GH_MFH.h"
#include "registration/TFrmYS_TFQR.h"
#include "registration/TfrmYS_YXGH.h"
#include "registration/TfrmYs_gh.h"
#include "registration/TfrmYs_Hzbrgh.h"

#include "core_ui/WindowRegistry.h"
#include "registration/TFrmCKSZ.h"
#include "registration/TFrmCKZTSZ.h"
#include "registration/PatientInfoDialogs.h"
#include "registration/TfrmYs_Brhzcl.h"
#include "registration/TfrmYs_Xgdrxhs.h"
#include "registration/TfrmYs_Xxclq.h"
#include "registration/AppointmentDeskWindow.h"
#include "registration/AppointmentQueryWindow.h"
#include "registration/DutyRosterWindow.h"
#include "registration/EmergencyPeriodsWindow.h"
#include "registration/RegistrationEditWindows.h"
#include "registration/TfrmYS_THSQ.h"
#include "registration/TfrmYJ_Bgghyxts.h"
#include "registration/TfrmYS_GHXMDY.h"

void RegisterRegistrationWindows()
{
    RegisterWindowClass(QStringLiteral("TfrmYs_gh"), [](QWidget* parent) { return new TfrmYs_gh(parent); });
    RegisterWindowClass(QStringLiteral("TfrmYs_Hzbrgh"), [](QWidget* parent) { return new TfrmYs_Hzbrgh(parent); });
    RegisterWindowClass(QStringLiteral("TFrmYS_BYZJTS"), [](QWidget* parent) { return new TFrmYS_BYZJTS(parent); });
    RegisterWindowClass(QStringLiteral("TfrmYS_YXGH"), [](QWidget* parent) { return new TfrmYS_YXGH(parent); });
    RegisterWindowClass(QStringLiteral("TfrmYS_GH_Mul"), [](QWidget* parent) { return new TfrmYS_GH_Mul(parent); });
    RegisterWindowClass(QStringLiteral("TFrmYS_GH_MFH"), [](QWidget* parent) { return new TfrmYS_GH_MFH(parent); });
    RegisterWindowClass(QStringLiteral("TFrmYS_TFQR"), [](QWidget* parent) { return new TFrmYS_TFQR(parent); });
    RegisterWindowClass(QStringLiteral("TFrmCKSZ"), [](QWidget* parent) { return new TFrmCKSZ(parent); });
    RegisterWindowClass(QStringLiteral("TFrmCKZTSZ"), [](QWidget* parent) { return new TFrmCKZTSZ(parent); });
    RegisterWindowClass(QStringLiteral("TfrmYs_Xgdrxhs"), [](QWidget* parent) { return new TfrmYs_Xgdrxhs(parent); });
    RegisterWindowClass(QStringLiteral("TfrmYs_Brhzcl"), [](QWidget* parent) { return new TfrmYs_Brhzcl(parent); });
    RegisterWindowClass(QStringLiteral("TfrmYs_Brhzcl_NEW"),
                        [](QWidget* parent) { return new TfrmYs_Brhzcl_NEW(parent); });
    RegisterWindowClass(QStringLiteral("TfrmYs_Xxclq"), [](QWidget* parent) { return new TfrmYs_Xxclq(parent); });
    RegisterWindowClass(QStringLiteral("TfrmYs_BRNLXG"), [](QWidget* parent) { return new TfrmYs_BRNLXG(parent); });
    RegisterWindowClass(QStringLiteral("TfrmYS_GHZK"), [](QWidget* parent) { return new TfrmYS_GHZK(parent); });
    RegisterWindowClass(QStringLiteral("TfrmYS_BRTZDJ"), [](QWidget* parent) { return new TfrmYS_BRTZDJ(parent); });
    RegisterWindowClass(QStringLiteral("TFrmYYGH"), [](QWidget* parent) { return new TFrmYYGH(parent); });
    RegisterWindowClass(QStringLiteral("TFrmYY_YYXXCX"), [](QWidget* parent) { return new TFrmYY_YYXXCX(parent); });
    RegisterWindowClass(QStringLiteral("TfrmMZSF_YSPBB0"), [](QWidget* parent) { return new TfrmMZSF_YSPBB0(parent); });
    RegisterWindowClass(QStringLiteral("TfrmYS_JZGHSJ"), [](QWidget* parent) { return new TfrmYS_JZGHSJ(parent); });
    RegisterWindowClass(QStringLiteral("TfrmMZSF_BRGH00_Edit00"),
                        [](QWidget* parent) { return new TfrmMZSF_BRGH00_Edit00(parent); });
    RegisterWindowClass(QStringLiteral("TfrmMZYS_BRGH00_Edit00"),
                        [](QWidget* parent) { return new TfrmMZYS_BRGH00_Edit00(parent); });
    RegisterWindowClass(QStringLiteral("TfrmYS_THSQ"), [](QWidget* parent) { return new TfrmYS_THSQ(parent); });
    RegisterWindowClass(QStringLiteral("TfrmYJ_Bgghyxts"), [](QWidget* parent) { return new TfrmYJ_Bgghyxts(parent); });
    RegisterWindowClass(QStringLiteral("TfrmYS_GHXMDY"), [](QWidget* parent) { return new TfrmYS_GHXMDY(parent); });
}
