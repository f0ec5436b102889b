#pragma once
#include "db/DbResult.h"
#include "common/EncounterState.h"

#include <QMap>
#include <QString>
#include <QVariantMap>
#include <QStringList>

class DbSession;
class CachedRowsModel;

// Who may prescribe a drug: the doctor's levels against the drug's (antibiotic,
// prescription, poison, narcotic, psychotropic, valuable), the specialist drugs reserved to
// named doctors (BM_ZKYYKZ, VW_YS_ZKYYYPJYSXX) and the abortion-control drugs that need
// the patient's ID number (the general dictionary's list "人流控制药品目录"). Every value
// bound; database errors reach the caller.

// TfrmYS_CFLR.CheckDrugPermission over the drugs of the lines, read from the drug
// dictionary in one statement: the refusal of the first line the doctor's levels do not
// reach ("抗生素权限不足：[" name "]!" …), empty when every line passes. A drug the
// dictionary does not know has no levels and passes here (the save names it elsewhere).
QString DrugPermissionRefusalOf(DbSession& db, const PrescriberLevels& doctor, const CachedRowsModel& lines);

// The levels of the drugs of ids (plain digits) from the drug dictionary, by drug id: the
// name and every level column (YPMC00, CFJB00, DPDJ00, MZDJ00, SJDJ00, KSSJB0, GZDJ00). A drug
// the dictionary does not know is missing from the map. One text for the check while
// writing and the save's, so that both run on the one plan the connection keeps.
QMap<QString, QVariantMap> ReadDrugLevels(DbSession& db, const QStringList& ids);
// The same read sent (inside a pipeline: queued; nothing is sent for no ids) …
DbResult AskDrugLevels(DbSession& db, const QStringList& ids);
// … and its answer.
QMap<QString, QVariantMap> DrugLevelsOf(DbResult& read);
// A line's drug (YPNM00) as the save's levels read takes it: plain digits.
QString DrugLevelId(const QVariant& YPNM00);

// TfrmYS_CFLR.CheckSpecialistDrugControl: the names of the lines' controlled drugs the
// doctor (YGBH00) is not granted, joined by ",", followed by " 是专科用药控制品种,属于特定
// 医生使用!"; empty when there is none.
QString SpecialistDrugRefusal(DbSession& db, const CachedRowsModel& lines, const QString& doctorId);

// Whether a drug of the list is an abortion-control drug.
bool HasAbortionControlDrug(DbSession& db, const QStringList& drugIds);
// The same question as a statement whose answer (one count) is looked at when needed;
// HasAbortionControlDrug reads it. No rows without drugs.
DbResult AbortionControlDrugCount(DbSession& db, const QStringList& drugIds);
bool HasAbortionControlDrug(DbResult count);

// An ID number as the ID-number window takes it: every blank removed; valid with 15 or 18
// characters (no check digit or date test).
QString IdNumberWithoutBlanks(const QString& text);
bool IsValidIdNumberLength(const QString& idNumber);
