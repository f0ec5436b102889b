#pragma once
#include "common/PageTag.h"
#include "common/WsParamValues.h"
#include "db/DbId.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <vector>

class DbSession;
class IEncounterFrame;
class PrescriptionLinesModel;

// What the drug-review services are told: the texts PASS gets, the DT review request and
// the TYT request document, each built from the open visit, the login and the lines of a
// prescription page; and the reading of the TYT answer. Every value read from the database
// is bound; every value put into a document is escaped for XML (a drug or patient name with
// "&", "<" or a quote keeps the document well-formed).

// The visit and the login as the requests name them, taken once per review.
struct ReviewVisit {
    // the registration
    DbId GHID00;
    QString GHH000;  // trimmed
    // the patient
    DbId BRID00;
    QString BRXM00, BRXB00, BRCSRQ, BRBLH0, BRTZ00, ICKH00, BRSZSF, BRMZ00, BRZJBH, FBBH00;
    // the special physiological states, "0"/"1": pregnant, lactating, liver and kidney impaired
    QString pregnant = QStringLiteral("0"), lactating = QStringLiteral("0");
    QString liverImpaired = QStringLiteral("0"), kidneyImpaired = QStringLiteral("0");
    // the login
    QString empNo, empName, cardNo, deptNo, deptName;
    QString windowDeptId;  // the login department the window holds (FDeptId)
    QString deptHospitalId, deptHospitalShortName;
    // the prescription pages' edit flags (0 none, 1 modify, 2 new)
    int editWestern = 0, editHerbal = 0, editNarcotic = 0;
};

// From the encounter's open visit and the login.
ReviewVisit ReviewVisitOf(IEncounterFrame& frame);

// A page's lines as the reviews read them: every row of the model in grid order, field →
// value.
using TReviewLine = QVariantMap;
std::vector<TReviewLine> ReviewLinesOf(const PrescriptionLinesModel& lines);

// A line's value as text: trimmed, a decimal without trailing zeros.
QString ReviewText(const TReviewLine& line, const char* field);
// A text as it goes into an XML document.
QString XmlEscaped(const QString& text);

// "YYYYMMDD" as "YYYY-MM-DD"; other texts unchanged.
QString ReviewBirthDate(const QString& yyyymmdd);

// ---- PASS ------------------------------------------------------------------------------

// "empNo/empName" and "deptNo/deptName".
QString PassDoctorText(const ReviewVisit& v);
QString PassDeptText(const ReviewVisit& v);
// The ten patient texts of PassSetPatientInfo.
QStringList PassPatientTexts(const ReviewVisit& v);
// TfrmYS_CFLR.GetPassFrequency: "1" for an empty id or one BM_PC0000 does not hold, else
// ZQCS00 × 24 (shortest number) + "/" + HSZQCD.
QString GetPassFrequency(DbSession& db, const QString& pcid);
// The days a duration covers: "小时" Duration / 24 + 0.499 rounded (halves to even), "天"
// Duration, "周" Duration × 7, other units 0; an empty duration 0. A duration that is no
// number throws std::invalid_argument.
int ReviewDurationDays(const QString& duration, const QString& unit);
// TfrmYS_CFLR.GetPassEndDate: Today for an empty duration, else Today + the days, as
// "YYYY-MM-DD". Throws as ReviewDurationDays.
QString GetPassEndDate(const QString& duration, const QString& unit, const QDate& today);
// The twelve texts of PassSetRecipeInfo for every drug line of a page (rows whose trimmed
// YPNM00 is empty are skipped), numbered from 1; tag 2 the herbal page. SentRows gets the
// row of each line sent. Throws as GetPassEndDate.
std::vector<QStringList> PassRecipeTexts(DbSession& db, const ReviewVisit& v, PageTag tag,
                                         const std::vector<TReviewLine>& lines, const QDate& today,
                                         std::vector<int>& sentRows);

// ---- DT --------------------------------------------------------------------------------

// TfrmYS_CFLR.BuildDtReviewXml: the review request of a page's drug lines for switch "Y"
// or "M" (any other switch: empty). Cflsh0 is the page's prescription number (a line
// without its own number takes it). Now gives the dates.
QString BuildDtReviewXml(DbSession& db, YesNoM mode, const ReviewVisit& v, PageTag tag,
                         const std::vector<TReviewLine>& lines, const QString& cflsh0, const QDateTime& now);
// TfrmYS_CFLR.BuildDtOtherPrescriptionsXml: the valid lines of the visit's other
// prescriptions as "M" line elements.
QString BuildDtOtherPrescriptionsXml(DbSession& db, DbId ghid, const QString& cflsh0);
// The drug hint of a line ("<general_name>…<license_number>…"); with a switch other than
// "Y" enclosed in "<safe>" and "</safe>". Without a drug code the two drug elements are
// left out.
QString DtDrugHint(YesNoM mode, const QString& name, const QString& code);

// ---- TYT -------------------------------------------------------------------------------

// TfrmYS_CFLR.GetTytEndDateTime: Now + the days of the duration, "YYYY-MM-DD HH:NN:SS".
QString GetTytEndDateTime(const QString& duration, const QString& unit, const QDateTime& now);
// The request's parts (DifTYTHlyyScDeclare); the three list builders give only their
// opening and closing elements for a mode other than "0".
QString BuildTytPatientXml(const ReviewVisit& v, const QDateTime& now);
QString BuildTytDiagnosesXml(DbSession& db, DbId ghid, const QString& mode);
QString BuildTytAllergiesXml(DbSession& db, DbId brid, DbId ghid, const QString& mode);
QString BuildTytSymptomsXml(DbSession& db, DbId brid, DbId ghid, const QString& mode);
QString BuildTytDoctorXml(const ReviewVisit& v, const QString& titleId, const QString& titleName);
// The drug lines of the page being edited, and of the visit's other prescriptions
// (herbal drugs left out); keys and groups as the answer names them back.
QString BuildTytDrugLinesXml(DbSession& db, const ReviewVisit& v, const QString& cflsh0,
                             const std::vector<TReviewLine>& lines, const QDateTime& now);
QString BuildTytOtherDrugLinesXml(DbSession& db, DbId ghid, const QString& cflsh0, const QDateTime& now);
// The whole request document "<PatientOrder>".
QString BuildTytRequest(DbSession& db, const ReviewVisit& v, const QString& others, const QString& pageLines,
                        const QDateTime& now);

// One row of a TYT answer.
struct TytResultRow {
    QString recMainNo, recSubNo, check_alertLevel, strChecksum;
};
// The rows of an answer: each "<Table1>" in order with the first of the four child
// elements after it; an answer holding "<Table1>" fewer than two times has none.
std::vector<TytResultRow> ParseTytAnswer(const QString& answer);
// check_alertLevel of the first row whose recSubNo is Key; "-1" when none.
QString LookupTytLight(const std::vector<TytResultRow>& rows, const QString& key);
// The key a drug line of a page goes by: its CFID00 when above 0, else Counter.
QString TytLineKey(const TReviewLine& line, int counter);
