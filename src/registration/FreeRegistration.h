#pragma once
#include "db/DbId.h"
#include "core/Money.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

class DbSession;
class TStoredProc;

// The rules of the free registration ("新增免费号"): which categories are offered, which
// department may register in a category, and the registrations themselves. A category
// that costs something belongs to the charging desk; the registrations of one click are
// one unit of work.
namespace FreeRegistration {

// The categories YS_MZYSMFGHLB lists ("1,5,7": category codes separated by commas), as
// (name, code) in code order from VW_BM_GHLBB0. The list reaches the database as one
// array of numbers; a list entry that is not a number makes the setting wrong: false
// (nothing read). Database errors reach the caller.
bool OfferedCategories(DbSession& db, const QString& setting, QList<std::pair<QString, QString>>& categories);

// A category listed in BM_ZGLBKS (rows in force, YQBZ00 "1") may be registered by those
// departments only; one not listed by every department.
bool DepartmentMayRegister(DbSession& db, const QString& categoryName, int department);

// What one click registers: the patient (his record number read from bm_brxxb0 by the
// caller), the category by name, the visit kind and the preferential and cash flags, the
// fee and its cash part as computed, the waiting category's name, and how many.
struct FreeRequest {
    DbId patient;
    QString recordNo;
    QString name, sex, birth, feeClass;
    QString categoryName;
    bool followUp = false;
    bool elderly = false;
    bool cash = true;
    Money fee, cashPart;
    QString priorityName;
    int count = 1;
};

// Registers the request's count through SP_SF_BRGHXX (sp) for the login doctor and department,
// all in one unit of work: the numbers in order, or at the first refusal or database
// error nothing (the unit rolled back) and the refusal's text in error (the routine's
// user message followed by its system message, or the database's text). A fee above 0 is
// refused before anything is written. No box is shown here.
bool Register(DbSession& db, TStoredProc& sp, const FreeRequest& request, QStringList& numbers, QString& error);

}  // namespace FreeRegistration
