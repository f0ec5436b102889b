/*
 * Calls the folders' own registration routines one after another and keeps no state itself, so a
 * new folder's windows or resets need their call added here before the program knows them.
 */
#include "ProgramWindows.h"

#include "app/AppStateResets.h"
#include "app/TfrmAbout.h"
#include "core_ui/CoreUiWindows.h"
#include "dept_requests/DeptRequestsWindows.h"
#include "dictionaries/SimpleDictionaries.h"
#include "encounter/EncounterWindows.h"
#include "history/HistoryWindows.h"
#include "knowledge/KnowledgeBase.h"
#include "medtech/MedTechWindows.h"
#include "outside/InsuranceCardExchange.h"
#include "public_health/PublicHealthWindows.h"
#include "registration/RegistrationWindows.h"
#include "requests/LisOutbox.h"
#include "reports/ReportsWindows.h"
#include "templates/TfrmYs_Yzmbwh.h"
#include "widgets/WidgetsWindows.h"

void RegisterProgramWindows()
{
    RegisterCoreUiWindows();
    RegisterWidgetsWindows();
    RegisterAppWindows();
    // NewCardioRegistration() is evaluated first and its result handed on, the one window
    // registration here that takes an argument from its caller.
    RegisterEncounterWindows(NewCardioRegistration());
    RegisterReportsWindows();
    RegisterDeptRequestsWindows();
    RegisterMedTechWindows();
    RegisterRegistrationWindows();
    RegisterDictionaryWindows();
    RegisterHistoryWindows();
    RegisterPublicHealthWindows();
    RegisterTemplateWindows();
    // The laboratory hears at the start what it was not told before.
    InstallLisStartSend();
}

void RegisterProgramStateResets()
{
    RegisterOutsideStateResets();
    RegisterAppStateResets();
}
