#pragma once
#include "db/DbResult.h"

#include <QMap>
#include <QString>
#include <QStringList>

class DbSession;

// The cardiovascular registration card (YS_XXGBDJ, "心血管疾病登记"): one card per
// outpatient visit, read through VW_YS_XXGBRDJ, written by the card window.

// The view row of the visit (and of the card, when cardId is neither empty nor "0").
DbResult ReadCardioRow(DbSession& db, const QString& visitId, const QString& cardId);

// The visits of the list "心脑血管疾病就诊查询" registered on days first … last
// ("YYYYMMDD"): all of them, or only those with a card ("已登记") or without one
// ("未登记"), narrowed to one visit number when visitNo is not empty.
DbResult ReadCardioVisits(DbSession& db, const QString& first, const QString& last, const QString& registered,
                          const QString& visitNo);

// The columns the card writes: first those of the INSERT, then those of its UPDATE.
const QStringList& CardioInsertColumns();
const QStringList& CardioUpdateColumns();

// Writes the card of the visit in one unit of work and commits: an existing card
// (loadedId neither empty nor "0") is deleted and written again under its id, a new one
// takes the next id of SQ_YS_XXGBDJ_DJID00. Values by column name, as the screen holds
// them; ZYGHID and BRID00 are the loaded row's. Returns the id written; a failure rolls
// everything back (the stored card stays as it was) and reaches the caller.
QString SaveCardioCard(DbSession& db, const QString& loadedId, const QMap<QString, QString>& values);

// The fixed choice lists of the card.
const QStringList& CardioOccupations();
const QStringList& CardioEducations();
