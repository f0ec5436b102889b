#pragma once
#include "common/WsParamValues.h"

#include <QString>
#include <QStringList>

class DbSession;
struct PrescriptionParams;
class CachedRowsModel;

// The small rules of prescription lines that the line entry and the checks before a save
// share: the duration limits, the drug-kind count, the incompatibility of the drugs of one
// prescription and the filed ("8标备案") drugs. No widgets, no boxes unless a rule says so.

// The duration limits of a line: a duration of more than days "天", weeks "周" or hours
// "小时" breaks the limit. An empty duration, or one in another unit, never does.
struct DurationLimit {
    int days = 0;
    int weeks = 0;
    int hours = 0;
};
inline constexpr DurationLimit DurationLimit15{15, 2, 360};  // western "Y"
inline constexpr DurationLimit DurationLimit30{30, 4, 720};  // western "M"
inline constexpr DurationLimit DurationLimit7{7, 1, 168};    // the reason rule, narcotic lines
bool DurationAbove(const QString& duration, const QString& unit, const DurationLimit& limit);

// The western duration rule's refusal (15 or 30 days) for a line, empty when it passes
// (the reason rule and no rule never refuse here).
QString WesternDurationRefusal(WesternDurationRule rule, const QString& duration, const QString& unit);
// Whether narcotic lines are limited to 7 days: under the western 15-day rule, or when the
// limit holds for every doctor (DurationLimitForAll).
bool NarcoticDurationLimited(const PrescriptionParams& params);
inline const char* const NarcoticDurationText = "毒麻药品最多只能开7天";

// YS_YZCFXZSL as the kind rules read it: the most drug kinds of one prescription
// (0 or less: no limit), whether every line counts (flag "Y"), and the warning count
// YS_YZCFTSSL (0 or less: none).
struct KindLimit {
    int limit = 0;
    bool everyLineCounts = true;
    int warnAt = 0;
};
KindLimit CurrentKindLimit(const PrescriptionParams& params);
// "一张处方只能开" + limit + "种药品！", or "(不包括输液类药品)" before the "！" when
// infusions are not counted.
QString KindLimitRefusal(const KindLimit& k);
QString KindCountWarning(const KindLimit& k);

// TfrmYS_CFLR.CountNonInfusionLines: the lines of the model that count as drug kinds:
// every line when every line counts, else every line whose usage (YFID00) is not of an
// infusion category (BQ_YFLB00 named like "输液"). One statement for all the lines.
// Database errors reach the caller.
int CountNonInfusionLines(DbSession& db, const CachedRowsModel& lines, bool everyLineCounts);

// TfrmYS_CFLR.CheckDrugIncompatibility over the drug ids of a prescription (SP_BM_YPJJPD):
// empty when compatible, else the warning "同处方药品违反第" group "组 \"" names "\" 禁忌
// 规定！". Database errors reach the caller (the save shows them and refuses).
QString DrugIncompatibilityRefusal(DbSession& db, const QStringList& drugIds);

// TfrmYS_CFLR.IsEightLabelDrug over a monitoring text BM_YD0000.NDJCTS: its drug's use
// is filed and limited ("8标备案").
bool IsEightLabelText(const QString& monitoringText);

// The title of a grid column as a message names it: its title without blanks and line
// breaks ("药品总量\n单位" gives "药品总量单位").
QString ColumnLabel(const CachedRowsModel& lines, const QString& field);

// A drug id as the database and the rules compare it: the digits of a whole number
// ("1001", "1001.0" and 1001 give "1001"); empty when none.
QString RxDrugId(const QString& text);
