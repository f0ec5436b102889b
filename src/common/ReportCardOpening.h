#pragma once
#include "db/DbId.h"

#include <QString>
#include <functional>

class QWidget;

// The infectious-disease report card ("传染病登记") is shown modally by three kinds of
// windows: the encounter window's record page, the registration confirm windows and the
// infectious-disease patient lists. Each hands the card window its opening values, shows
// the card in the layout WsParams.YS_CRBDJSFCYXGS chooses and frees it; none reads a
// result: they look the card up in YS_CRBDJ0 again.
struct ReportCardOpening {
    // The visit: MZID00 of the cards, GHID00 of the registration row. Every opener sets it.
    DbId CardVisitId;
    // DJID00 of the card in hand; none when there is none. The card window's save and
    // confirmation set its own copy to the id they write.
    DbId CardId;
    // A card window not opened by a registration window shows the loaded card browsing
    // instead of editing (the encounter's record page and the patient lists' browse).
    bool CardBrowseOnly = false;
    // The patient (BRID00); the window's refresh overwrites it from the visit's registration.
    DbId CardPatientId;
    // Opened by a registration confirm window; a successful save or "取消" clears it.
    bool CardFromRegistration = false;
};

// The layout the openers create: "TfrmCR_CRBDJ0_NEW" when WsParams.YS_CRBDJSFCYXGS is
// "Y", else "TfrmCR_CRBDJ0" (the class names the window registry knows them by).
bool ReportCardUsesNewLayout();
QString ReportCardClassName();

// The registration confirm windows' opening: the visit and the patient, opened from
// registration.
ReportCardOpening ReportCardFromRegistration(DbId visitId, DbId patientId);

// Shows the report card of the configured layout modally for the opening, and frees it
// when it closes. The card windows lie above this folder: the public-health folder's
// registration (RegisterPublicHealthWindows) installs how they are shown; until it has,
// nothing is shown but the window registry's "没有注册" error.
void ShowReportCard(const ReportCardOpening& opening, QWidget* parent = nullptr);
using ReportCardShower =
    std::function<void(const QString& className, const ReportCardOpening& opening, QWidget* parent)>;
// Installs the shower (an empty one removes it) and returns the one before.
ReportCardShower SetReportCardShower(ReportCardShower shower);
