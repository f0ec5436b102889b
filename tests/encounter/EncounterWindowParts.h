#pragma once
// The encounter window's controllers as the tests reach them, to drive one concern and
// watch what it did. The program has no such view: the window hands each controller what
// it needs when it makes it.
#include "encounter/TfrmYS_CFLR.h"

struct TfrmYS_CFLR::Parts {
    TfrmYS_CFLR& w;

    EncounterPages& Pages() const { return w.m_pages; }
    EncounterPageRules& Rules() const { return *w.m_rules; }
    StatusTimer& Status() const { return *w.m_status; }
    PopupNotice& Notices() const { return *w.m_notices; }
    DeskMoney& MoneyRules() const { return *w.m_money; }
    EWallet& Wallet() const { return *w.m_wallet; }
    DeskRegistration& Desk() const { return *w.m_desk; }
    SupplementaryRegistration& Supplement() const { return *w.m_supplement; }
    RegistrationTransfer& Transfer() const { return *w.m_transfer; }
    PatientChooser& Chooser() const { return *w.m_chooser; }
    DiagnosisLists& Diagnoses() const { return *w.m_diagnoses; }
    DocumentCommands& Commands() const { return *w.m_commands; }
    VisitLoader& Loader() const { return *w.m_loader; }
    QueueCalls& Queue() const { return *w.m_queue; }
    EncounterEnd& End() const { return *w.m_end; }
    TemplateCommands& Templates() const { return *w.m_templates; }
    HealthInfoLinks& HealthLinks() const { return *w.m_links; }
};

inline TfrmYS_CFLR::Parts PartsOf(TfrmYS_CFLR& window) { return TfrmYS_CFLR::Parts{window}; }
inline TfrmYS_CFLR::Parts PartsOf(TfrmYS_CFLR* window) { return TfrmYS_CFLR::Parts{*window}; }
