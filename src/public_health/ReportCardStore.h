#pragma once
#include "db/DbResult.h"

#include <QString>
#include <QtGlobal>
#include <optional>

class DbSession;

// What the report card reads: the visit's card rows (the view VW_YS_MZCRDJ_ALL), the
// patient master for a blank card, the reportable diagnosis of the visit, the patient's
// earlier confirmed cards, the confirmation right, and the address lists. Every value is
// bound; database errors reach the caller as DbError.

// The patient of the visit's registration row; nothing when the visit has none.
std::optional<qint64> VisitPatientId(DbSession& db, const QString& visitId);

// The refresh: the card rows of the visit, tried in turn until one try has rows: the
// card LoadedCardNo (only when it is given), the rows of a notifiable disease, every row.
// Rows of one visit come oldest card first, then by diagnosis.
DbResult OpenVisitCardRows(DbSession& db, const QString& visitId, const QString& loadedCardNo);
// One card of the visit by its id DJID00 (no rows for an id the visit does not hold).
DbResult OpenVisitCardById(DbSession& db, const QString& visitId, const QString& cardId);
// The patient master row (BM_BRXXB0) of a blank card; no rows when there is none.
DbResult OpenPatientMaster(DbSession& db, qint64 patientId);
// The DJID00 under which a hepatitis-B attached card (YS_CRBFK0, CRBBS0 "1") of the card
// is stored; empty when none is.
QString HepatitisAttachedCardLink(DbSession& db, const QString& cardId);

// The parameter "YS_CRBZDTXBGKJGYZNWDW" (default "Y"): whether a card counts for 365 days
// ("Y") or within the calendar year of the diagnosis.
bool CardWindowIs365Days();

// The disease name of the first diagnosis of the visit that still needs a card: a coded
// notifiable diagnosis not carded in the period (a disease reported once per patient: not
// carded at any time), or an uncoded diagnosis whose text holds a valid keyword of
// '门诊自定义诊断传染病字眼', taken as the keyword's disease. The newer layout matches a
// diagnosis by code and name, the older by code; the older with WsParams.YS_CRBZDSFBTBGK
// "Y" counts only the cards of this visit and has no once-per-patient rule. Empty when
// none needs a card.
QString ReportableDiagnosisName(DbSession& db, bool newLayout, const QString& visitId, qint64 patientId);

// The diagnosis date ("YYYYMMDD") of the patient's latest confirmed card (highest DJID00)
// of the disease, provided it is not later than today; nothing when there is none.
std::optional<QString> LatestConfirmedCardDate(DbSession& db, qint64 patientId, const QString& disease);
// Whether the disease name is one of those reported once per patient (the names BZ0000 of
// '传染病登记不重复的ICD').
bool IsOncePerPatientDisease(DbSession& db, const QString& disease);
// Whether the list '传染病登记不重复的ICD' has any entry.
bool AnyOncePerPatientDisease(DbSession& db);
// How many cards of the patient, of any visit, confirmed or not, have the disease of box
// 4, 7, 25 or 64 ticked while that box number is listed in '传染病登记不重复的ICD'.
int CardsWithOncePerPatientBox(DbSession& db, qint64 patientId, int box);

// Whether the employee holds the confirmation right: the module "8BN" of this program,
// switched on and granted to one of the employee's groups.
bool HoldsCardConfirmRight(DbSession& db, int empNo);

// The address pick lists (VM_BM_BRXXZD): the statement's condition for a level under a
// parent (the level 1 list has no parent), ordered by SFMRZ0.
QString PlaceListCondition(int level);
