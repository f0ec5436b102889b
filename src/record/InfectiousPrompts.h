#pragma once
#include <QList>
#include <QString>
#include <QStringList>

class DbSession;

// The infectious-disease reminders of the record page: on choosing a western diagnosis
// marked infectious, and the test of the save that every infectious diagnosis of the
// visit has its report card. Plain rules over the diagnosis rows as the grids hold them;
// every value is bound, the codes as one array.

inline constexpr const char* kInfectiousReminder = "您输入的诊断是传染病,请注意填写传染病卡!";
inline constexpr const char* kInfectiousNotReported =
    "输入的诊断为含有未报告的传染病信息，请先填写传染病报告信息后再保存！";

// A diagnosis row as the grids hold it.
struct DiagnosisLine {
    QString ICD900;
    QString ZDMC00;
};

// The reminder on choosing a western diagnosis: true when "您输入的诊断是传染病,请注意填写传
// 染病卡!" is to be shown for the chosen row (name, code, infectious class). Only class
// "1" reminds. The disease counts as reported when the patient has a card of that name,
// or an earlier diagnosis of that name marked reported, within the window of
// "YS_CRBZDTXBGKJGYZNWDW" (default "Y": the last 365 days; else this calendar year); for a
// code of "传染病登记不重复的ICD" at any time. With "YS_CRBLZDSFMCDJXTS" "Y" every choice
// reminds. Database errors reach the caller.
bool InfectiousReminderNeeded(DbSession& db, qint64 patientId, const QString& name, const QString& code,
                              const QString& infectiousClass);

// CollectInfectiousDiagnosisCodes: codes extended by the rows' codes that the dictionary
// knows, and for a row whose own code is not yet among them, the code of the first valid
// keyword of "门诊自定义诊断传染病字眼" its name contains (a free-text diagnosis is tested
// under the keyword's code). Rows without a name take no keyword.
QStringList CollectInfectiousDiagnosisCodes(DbSession& db, const QList<DiagnosisLine>& rows, QStringList codes);

// TfrmYS_CFLR.CheckInfectiousReported: true when no diagnosis of the two lists is an
// infectious disease (class other than "0") lacking a card of the patient of its
// dictionary name. Which cards count: when a code of the visit is listed in "传染病登记不
// 重复的ICD", any card of the patient; else with WsParams.YS_CRBZDSFBTBGK "Y" only a card
// of this visit; otherwise the window of "YS_CRBZDTXBGKJGYZNWDW". A card without a disease
// name never counts.
bool CheckInfectiousReported(DbSession& db, qint64 patientId, qint64 visitId, const QList<DiagnosisLine>& western,
                             const QList<DiagnosisLine>& tcm);
