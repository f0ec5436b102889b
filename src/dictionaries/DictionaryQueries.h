#pragma once
#include "db/DbResult.h"

#include <QString>

class DbSession;

// The reads of the read-only dictionary windows ("频次字典查询", "药品别名查询",
// "诊疗项目字典查询") on the session handed in, every outside value bound. Database errors
// reach the caller.

// The categories of the drug usages (BQ_YFLB00), by id.
DbResult UsageCategoryRows(DbSession& db);

// The specimens (BM_BBZD00) as their upkeep window lists them.
DbResult SpecimenRows(DbSession& db);

// The frequencies (BM_PC0000) by period unit, length, count and id.
DbResult FrequencyRows(DbSession& db);
// The administration times of the frequency id (BM_YZPCMX), by day and time.
DbResult FrequencyTimeRows(DbSession& db, const QString& frequencyId);

// Every alias of every drug in use (a drug whose stop date lies before its start date
// counts as in use), by drug code and alias.
DbResult DrugAliasRows(DbSession& db);

// The treatment items' codes and short names for the class tree, the stopped ones too with
// withStopped.
DbResult TreatmentTreeRows(DbSession& db, bool withStopped);
// The treatment items whose code begins with the code (empty: every one), of an id of 100 or
// more and with a charge link, each with the sum of its charges; the stopped ones too with
// withStopped.
DbResult TreatmentItemRows(DbSession& db, const QString& code, bool withStopped);
// The charge links of the treatment item id (none for the empty id).
DbResult TreatmentChargeRows(DbSession& db, const QString& itemId);
