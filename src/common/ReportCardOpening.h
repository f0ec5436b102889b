#pragma once
#include <QString>
#include <QtGlobal>
#include <functional>

class QWidget;

// The infectious-disease report card ("传染病登记") is shown modally by three kinds of
// windows: the encounter window's record page, the registration confirm windows and the
// infectious-disease patient lists. Each sets these opening values, shows the card in the
// layout WsParams.YS_CRBDJSFCYXGS chooses and frees it; none reads a result: they look
// the card up in YS_CRBDJ0 again. The card window reads the values when it shows.
//
// The record page and the registration windows know some of these by other names; the
// names here hold:
//
//   other name                                   here
//   CrbCardVisitId, ReportCardVisitId            CardVisitId
//   CrbCardId, CurReportCardId                   CardId
//   InfectiousCardEditMode                       CardBrowseOnly
//   ReportCardPatientId                          CardPatientId, NewCardPatientId
//   ReportCardFromRegistration                   CardFromRegistration, NewCardFromRegistration

// The visit: MZID00 of the cards, GHID00 of the registration row. Every opener sets it.
extern QString CardVisitId;
// DJID00 of the card in hand; empty when there is none. The card's save and confirmation
// set it to the id they write.
extern QString CardId;
// A card window not opened by a registration window shows the loaded card browsing
// instead of editing. The window never changes it; the encounter window clears it when
// it resets its patient or closes, the patient lists' browse sets it.
extern bool CardBrowseOnly;
// The patient (BRID00) and "opened by a registration confirm window" of each layout: the
// older layout TfrmCR_CRBDJ0 reads the first pair, the newer TfrmCR_CRBDJ0_NEW the
// second. The window's refresh overwrites the patient from the visit's registration; a
// successful save or "取消" of a window opened from registration clears its flag.
extern qint64 CardPatientId;
extern bool CardFromRegistration;
extern qint64 NewCardPatientId;
extern bool NewCardFromRegistration;

// The layout the openers create: "TfrmCR_CRBDJ0_NEW" when WsParams.YS_CRBDJSFCYXGS is
// "Y", else "TfrmCR_CRBDJ0" (the class names the window registry knows them by).
bool ReportCardUsesNewLayout();
QString ReportCardClassName();

// The registration confirm windows' opening: the visit, and the patient and the
// from-registration flag of the configured layout.
void SetReportCardFromRegistration(const QString& visitId, qint64 patientId);

// Shows the report card of the configured layout modally for the opening values as they
// are set, and frees it when it closes. The card windows lie above this folder: the
// public-health folder's registration (RegisterPublicHealthWindows) installs how they are
// shown; until it has, nothing is shown but the window registry's "没有注册" error.
void ShowReportCard(QWidget* parent = nullptr);
using ReportCardShower = std::function<void(const QString& className, QWidget* parent)>;
// Installs the shower (an empty one removes it) and returns the one before.
ReportCardShower SetReportCardShower(ReportCardShower shower);

// Every opening value back to its start value (empty, false, 0).
void ResetReportCardOpening();
