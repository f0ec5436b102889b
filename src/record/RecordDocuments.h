#pragma once
#include "db/DbId.h"

#include <QList>
#include <QMap>
#include <QString>

class DbSession;
class VisitContext;
class QWidget;

// The record documents the record page's print menu prints besides the record itself:
// the constitution sheet "体质辨识", the insurance record "医保病历", the chronic-disease
// certificate "慢性病诊断书" and the drug-use consent "知情同意书". Each is a report layout
// of the hospital's beside the program, filled by the names of its text boxes; what the
// page hands a layout is worked out here.

// The values by text-box name.
using TDocumentValues = QMap<QString, QString>;

// What the record page shows when a document is printed.
struct RecordPageTexts {
    QString dateDigits;                                            // MEdtJzrq
    QString time;                                                  // MEdtJzsj
    QString deptName;                                              // EdtJzksmc
    QString complaint, history, examination, auxiliary, handling;  // the first-visit texts
};

// The constitution sheet and the insurance record (the hospital's name only in the latter).
TDocumentValues ConstitutionValues(const VisitContext& visit, const RecordPageTexts& page, bool insuranceRecord);

// The chronic-disease certificate of the open visit: the patient's work unit, insurance card
// and identity number read from BM_BRXXB0, the main western diagnosis (else the grid's
// current row's; "[" and "]" printed as "【" and "】") and the summary of the record.
TDocumentValues CertificateValues(DbSession& db, const VisitContext& visit, const RecordPageTexts& page,
                                  const QString& mainDiagnosis);

// The drug-use consents of a registration (YS_ZQTYS0 with the patient, card, prescription,
// department and doctor), in the order read; each one document.
QList<TDocumentValues> ConsentValues(DbSession& db, const QString& ghh);

// A consent's drug text: as it is when it holds a carriage return, else one line per piece
// ending in ";" (a last piece without ";" is kept on its own line too).
QString FormatConsentDrugText(const QString& text);

// The main western diagnosis of the diagnoses shown (category "3"), else currentRow's;
// empty without western diagnoses.
QString MainDiagnosisText(const QList<QPair<QString, QString>>& westernCategoryAndName, int currentRow);

// Prints one document: its layout "<name>.fr3" beside the program (the hospital's, holding
// our layout text), its texts filled by name (field= of the layout) from the values, in
// the report preview, from which the doctor prints (on printer when one is given). A
// missing layout, or a file that is no layout, is told ("”<name>“模板文件不存在，请和管理员联系！")
// and nothing prints; false then.
bool PrintRecordDocument(const QString& name, const TDocumentValues& values, const QString& printer,
                         QWidget* parent = nullptr);
// The layout file of a document.
QString RecordDocumentFile(const QString& name);
