/*
 * Connects the public-health windows to the rest of the program through factories looked up by
 * class name. Each factory fetches its database sessions at the moment a window is made, so
 * registration itself does not need a connection; making a window without one throws DbError.
 * Report cards opened with values and the cardiovascular card go through RunModalWindow instead of
 * the registry.
 */
#include "public_health/PublicHealthWindows.h"
#include "common/CardioRegistration.h"
#include "common/ReportCardOpening.h"
#include "core_ui/WindowRegistry.h"
#include "core_ui/WindowServices.h"
#include "db/DataModule.h"
#include "db/DbError.h"
#include "public_health/TFrmYS_XXGJBDJ.h"
#include "public_health/TFrmYS_XXGJBHZ.h"
#include "public_health/TfrmCR_CRBDJ0.h"
#include "public_health/TfrmCR_CRBRXX.h"
#include "public_health/TfrmYS_CRBWH.h"
#include "public_health/TfrmYS_Wstjk.h"

namespace {

// The sessions the public-health windows are handed: the data module's working session,
// its report session for the patient lists and its journal session for identity checks; "数据库没有连接" (a DbError)
// before there is one.
TfrmDB& PublicHealthModule()
{
    if (!frmDB)
        throw DbError(QStringLiteral("数据库没有连接"));
    return *frmDB;
}

DbSession& PublicHealthSession()
{
    return PublicHealthModule().DBHis;
}

DbSession& PublicHealthReportSession()
{
    return PublicHealthModule().Report;
}

DbSession& PublicHealthJournal()
{
    return PublicHealthModule().Journal;
}

}  // namespace

void RegisterPublicHealthWindows()
{
    // The empty braces are the opening values: a card made through the registry starts without
    // any, while the shower installed below passes the caller's.
    RegisterWindowClass(QStringLiteral("TfrmCR_CRBDJ0"), [](QWidget* parent) -> QWidget* {
        return new TfrmCR_CRBDJ0(PublicHealthSession(), PublicHealthJournal(), {}, parent);
    });
    RegisterWindowClass(QStringLiteral("TfrmCR_CRBDJ0_NEW"), [](QWidget* parent) -> QWidget* {
        return new TfrmCR_CRBDJ0_NEW(PublicHealthSession(), PublicHealthJournal(), {}, parent);
    });
    // The two patient lists take the report session as their second session, where the report
    // cards take the journal. Both parameters are DbSession&, so the compiler would not notice a
    // swap.
    RegisterWindowClass(QStringLiteral("TfrmCR_CRBRXX"), [](QWidget* parent) -> QWidget* {
        return new TfrmCR_CRBRXX(PublicHealthSession(), PublicHealthReportSession(), parent);
    });
    RegisterWindowClass(QStringLiteral("TfrmCR_QYCRBRXX"), [](QWidget* parent) -> QWidget* {
        return new TfrmCR_QYCRBRXX(PublicHealthSession(), PublicHealthReportSession(), parent);
    });
    RegisterWindowClass(QStringLiteral("TfrmYS_CRBWH"),
                        [](QWidget* parent) -> QWidget* { return new TfrmYS_CRBWH(PublicHealthSession(), parent); });
    RegisterWindowClass(QStringLiteral("TFrmYS_XXGJBDJ"),
                        [](QWidget* parent) -> QWidget* { return new TFrmYS_XXGJBDJ(PublicHealthSession(), parent); });
    RegisterWindowClass(QStringLiteral("TFrmYS_XXGJBHZ"),
                        [](QWidget* parent) -> QWidget* { return new TFrmYS_XXGJBHZ(PublicHealthSession(), parent); });
    RegisterWindowClass(QStringLiteral("TfrmYS_Wstjk"),
                        [](QWidget* parent) -> QWidget* { return new TfrmYS_Wstjk(PublicHealthSession(), parent); });
    // The openers hand the card its opening values: the window is made with them.
    SetReportCardShower([](const QString& className, const ReportCardOpening& opening, QWidget* parent) {
        // A class name other than the newer layout's falls back to the older card, so an unknown
        // or empty name still opens one.
        if (className == QLatin1String("TfrmCR_CRBDJ0_NEW"))
            RunModalWindow(new TfrmCR_CRBDJ0_NEW(PublicHealthSession(), PublicHealthJournal(), opening, parent));
        else
            RunModalWindow(new TfrmCR_CRBDJ0(PublicHealthSession(), PublicHealthJournal(), opening, parent));
    });
}

namespace {

class CardioCardShower : public ICardioRegistration {
public:
    void ShowNewCard(DbId visitId, QWidget* parent) override
    {
        auto* card = new TFrmYS_XXGJBDJ(PublicHealthSession(), parent);
        // The visit is set after construction and before the window runs, because RunModalWindow
        // is the last point at which this code handles the card.
        card->VisitId = visitId.toString();
        RunModalWindow(card);
    }
};

}  // namespace

// The object holds no state; the session is fetched in ShowNewCard, so it may be created before
// the database is connected.
std::shared_ptr<ICardioRegistration> NewCardioRegistration()
{
    return std::make_shared<CardioCardShower>();
}
