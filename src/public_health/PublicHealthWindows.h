#pragma once
#include <memory>

class ICardioRegistration;

// Registers the public-health windows with the window registry: the report card in its
// two layouts, "TfrmCR_CRBDJ0" and "TfrmCR_CRBDJ0_NEW"; and installs how ShowReportCard
// (common/ReportCardOpening.h) shows the configured one, modally, freed when it closes.
void RegisterPublicHealthWindows();

// The cardiovascular registration card "TFrmYS_XXGJBDJ" as the encounter window offers it
// (common/CardioRegistration.h): modal, for a visit without a card, freed when it closes.
std::shared_ptr<ICardioRegistration> NewCardioRegistration();
