/*
 * Ties window class names to functions that build the windows, so that a caller can open one by
 * its name. RegisterRegistrationWindows only hands these functions over; no session is looked up
 * until one of them is called with a parent. Small templates cover the usual constructor shapes:
 * the working session, the report session, or the bundle of sessions and shared routine
 * components. A window that needs another combination gets its own lambda.
 */
#include "registration/RegistrationWindows.h"
#include "registration/RegistrationSessions.h"
#include "db/DataModule.h"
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
#include "registration/AppointmentStatsWindows.h"
#include "registration/DoctorRegistration.h"
#include "registration/FeeItemMappingWindow.h"
#include "registration/FeeCorrectionWindow.h"

namespace {

// The windows take the working session, or the sessions and shared routine components of
// the data module, from the factory that opens them.
template <class Window> QWidget* WithSession(QWidget* parent)
{
    // The session is fetched at each opening, so registering the classes needs no connection yet.
    // Opening a window before there is one throws the DbError of WorkingSession.
    return new Window(WorkingSession(), parent);
}

// A statistic that only reads goes through the report session, which may read from a
// standby and plans each statement for its dates.
template <class Window> QWidget* WithReportSession(QWidget* parent)
{
    return new Window(ReportSession(), parent);
}

template <class Window> QWidget* WithSessions(QWidget* parent)
{
    // The bundle is a temporary that dies when the constructor returns. A window must keep the
    // references in it or a copy, not a reference to the bundle itself. The components it names
    // are the same objects for each window, so parameters set by one caller are still there for
    // the next.
    return new Window(DataModuleSessions(), parent);
}

}  // namespace

void RegisterRegistrationWindows()
{
    RegisterWindowClass(QStringLiteral("TfrmYs_gh"), WithSession<TfrmYs_gh>);
    RegisterWindowClass(QStringLiteral("TfrmYs_Hzbrgh"), WithSession<TfrmYs_Hzbrgh>);
    RegisterWindowClass(QStringLiteral("TFrmYS_BYZJTS"), WithSession<TFrmYS_BYZJTS>);
    RegisterWindowClass(QStringLiteral("TfrmYS_YXGH"), WithSession<TfrmYS_YXGH>);
    RegisterWindowClass(QStringLiteral("TfrmYS_GH_Mul"), WithSessions<TfrmYS_GH_Mul>);
    // The name is spelled with TFrm and the C++ type with Tfrm. The compiler does not compare the
    // two, so a renamed type leaves the name as it is, and a changed name has to be changed at its
    // callers too.
    RegisterWindowClass(QStringLiteral("TFrmYS_GH_MFH"), WithSessions<TfrmYS_GH_MFH>);
    RegisterWindowClass(QStringLiteral("TFrmYS_TFQR"), WithSessions<TFrmYS_TFQR>);
    RegisterWindowClass(QStringLiteral("TFrmCKSZ"), WithSession<TFrmCKSZ>);
    RegisterWindowClass(QStringLiteral("TFrmCKZTSZ"), WithSession<TFrmCKZTSZ>);
    RegisterWindowClass(QStringLiteral("TfrmYs_Xgdrxhs"), WithSession<TfrmYs_Xgdrxhs>);
    RegisterWindowClass(QStringLiteral("TfrmYs_Brhzcl"), WithSessions<TfrmYs_Brhzcl>);
    RegisterWindowClass(QStringLiteral("TfrmYs_Brhzcl_NEW"), WithSessions<TfrmYs_Brhzcl_NEW>);
    // This constructor takes the working and the journal session as separate arguments, which none
    // of the templates passes.
    RegisterWindowClass(QStringLiteral("TfrmYs_Xxclq"), [](QWidget* parent) {
        const RegistrationSessions s = DataModuleSessions();
        return new TfrmYs_Xxclq(s.db, s.journal, parent);
    });
    RegisterWindowClass(QStringLiteral("TfrmYs_BRNLXG"), WithSession<TfrmYs_BRNLXG>);
    RegisterWindowClass(QStringLiteral("TfrmYS_GHZK"), WithSession<TfrmYS_GHZK>);
    RegisterWindowClass(QStringLiteral("TfrmYS_BRTZDJ"), WithSession<TfrmYS_BRTZDJ>);
    RegisterWindowClass(QStringLiteral("TFrmYYGH"), WithSession<TFrmYYGH>);
    RegisterWindowClass(QStringLiteral("TFrmYY_YYXXCX"), WithSession<TFrmYY_YYXXCX>);
    RegisterWindowClass(QStringLiteral("TfrmMZSF_YSPBB0"), WithSession<TfrmMZSF_YSPBB0>);
    RegisterWindowClass(QStringLiteral("TfrmYS_JZGHSJ"), WithSession<TfrmYS_JZGHSJ>);
    RegisterWindowClass(QStringLiteral("TfrmMZSF_BRGH00_Edit00"), WithSessions<TfrmMZSF_BRGH00_Edit00>);
    RegisterWindowClass(QStringLiteral("TfrmMZYS_BRGH00_Edit00"), WithSessions<TfrmMZYS_BRGH00_Edit00>);
    RegisterWindowClass(QStringLiteral("TfrmYS_THSQ"), WithSession<TfrmYS_THSQ>);
    RegisterWindowClass(QStringLiteral("TfrmYJ_Bgghyxts"), WithSession<TfrmYJ_Bgghyxts>);
    RegisterWindowClass(QStringLiteral("TfrmYS_GHXMDY"), WithSession<TfrmYS_GHXMDY>);
    // A standby accepts no writes, so only a window that does nothing but read can be registered
    // this way.
    RegisterWindowClass(QStringLiteral("TFrmMZSF_YYQKB"), WithReportSession<TFrmMZSF_YYQKB>);
    RegisterWindowClass(QStringLiteral("TfrmMZSF_FYXX00_TuiFei"), WithSession<TfrmMZSF_FYXX00_TuiFei>);
    RegisterWindowClass(QStringLiteral("TfrmYS_GHSFXM"), WithSession<TfrmYS_GHSFXM>);
    RegisterWindowClass(QStringLiteral("TFrmYs_BRGHCL"), WithSessions<TFrmYs_BRGHCL>);
    RegisterWindowClass(QStringLiteral("TfrmYS_YYBRCX"), WithSession<TfrmYS_YYBRCX>);
}
