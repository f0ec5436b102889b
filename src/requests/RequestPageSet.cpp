#include "requests/RequestPageSet.h"
#include "common/EncounterPageSets.h"
#include "common/EncounterState.h"
#include "common/VisitContext.h"
#include "requests/ExamCataloguePage.h"
#include "requests/ExamPage.h"
#include "requests/LabCataloguePage.h"
#include "requests/LabPage.h"
#include "requests/LabRequests.h"
#include "requests/LabSheet.h"
#include "requests/OtherItemsPage.h"

void AddRequestPages(IEncounterPageHost& host)
{
    // The sheet is the page and goes with the window.
    auto* other = new OtherItemsPage;
    host.AddPage(other, other);
    // The detail items of a line being entered are maintained on the saved request.
    other->saveVisit = [&host] {
        host.PressSaveButton();
        return host.Visit().EditFlagOther == 0;
    };
    // An execution of the page may have charged the deposit.
    other->refreshBalance = [&host] { host.RefreshPatientBalance(); };
    // The special-disease window of the clinical record, for the request pages.
    const auto specialDisease = host.SpecialDiseaseChoice();
    // The request pages ask the order gate for their own kind when they load their lists.
    const auto gateOf = [&host](PageTag tag) {
        return [&host, tag](const QString& origin) { host.CheckNewOrderAllowedFor(tag, origin); };
    };
    auto* exam = new ExamPage;
    host.AddPage(exam, exam);
    exam->orderGate = gateOf(PageTag::Exam);
    exam->refreshBalance = other->refreshBalance;
    exam->specialDiseaseChoice = specialDisease;
    exam->saveVisit = [&host] { host.PressSaveButton(); };
    auto* examCatalogue = new ExamCataloguePage;
    host.AddPage(examCatalogue, examCatalogue);
    examCatalogue->specialDiseaseChoice = specialDisease;
    examCatalogue->orderGate = gateOf(PageTag::ExamLN);
    examCatalogue->refreshBalance = other->refreshBalance;
    auto* lab = new LabPage;
    host.AddPage(lab, lab);
    lab->saveVisit = [&host] {
        host.Visit().State.LabKeySavePending = true;
        host.PressSaveButton();
        host.Visit().State.LabKeySavePending = false;  // also when the button was off
    };
    lab->specialDiseaseChoice = specialDisease;
    lab->orderGate = gateOf(PageTag::Lab);
    // The request interface of the laboratory system while it is connected in mode "Y".
    lab->lisLink = ConnectedLisLink();
    QWidget* window = host.HostWindow();
    lab->printSheets = [&host, window](const QStringList& groups) { PrintLabSheets(host.Session(), groups, window); };
    auto* labCatalogue = new LabCataloguePage;
    host.AddPage(labCatalogue, labCatalogue);
    labCatalogue->printSheets = lab->printSheets;
    labCatalogue->lisLink = lab->lisLink;
    labCatalogue->specialDiseaseChoice = specialDisease;
    labCatalogue->orderGate = gateOf(PageTag::LabLN);
    labCatalogue->refreshBalance = other->refreshBalance;
}

void RegisterRequestPageSet()
{
    RegisterEncounterPageSet(QStringLiteral("requests"), 30, AddRequestPages);
}
