#pragma once
#include "db/DbSession.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class IniFile;
class PageDocument;

// Execution slips ("诊疗执行单"): text lines for the continuous-form slip printer, built
// per executed or reprinted request and paged so that the next print goes on where the
// last one stopped (the line position lives in Login.INI, section "打印参数").

// One slip line with its kind: 0 title, 1 patient box, 2 header, rule and item lines,
// 3 detail lines, 4 prescription lines, 5 inpatient order lines, 8 separator mark and
// 9 end-of-slip mark (both without text).
struct SlipLine {
    int Code = 2;
    QString Text;
};
using TSlipLines = std::vector<SlipLine>;

inline constexpr const char* SlipIniSection = "打印参数";

// The paper as printing reads it: a page length below 10 or above 100 is 66, a feed of 0
// or more than a third of the page is 12, a position at or beyond the page is 0.
struct SlipPaper {
    int Length = 66;
    int Feed = 12;
    bool Paging = false;  // "是否换页" "Y": every slip ends at the end of a page
    int Position = 0;
};
SlipPaper ReadSlipPaper(const IniFile& ini);

// The printed lines of a line list (blank lines included) from the paper's position on;
// Paper.Position becomes the line the print ends on.
QStringList PageSlipLines(const TSlipLines& lines, SlipPaper& paper);

// The printed lines laid on pages of the continuous form (six lines to the inch), the
// first line at row StartRow of the first page.
void DrawSlipPages(const QStringList& printed, int startRow, int pageLength, PageDocument& doc);

// The detail page the work list shows for a row, as the slip adds its lines.
enum class SlipPage {
    Details,    // NBYWMX: the request's detail items
    Related,    // NBRELATEDYW: related requests of the visit (no lines on the slip)
    Condition,  // NBBRBQ: the record summary and the description
    Drugs,      // NBMZCF: the outpatient prescription's drug lines
    Orders,     // NBYY / NBPS: the inpatient drug orders
};

// One work-list row as the slip reads it.
struct SlipRow {
    QString YJDJH0, XMZT00, MZZYBZ, YZCFID, DCBZ00, ZLDCCF, LBBH00, ZLXMID;
    QString ZLXMJC, BRXM00, XB0000, BRNL00, ZYHGHH, KDYSXM, KDRQ00;
    QString SM0000;  // the description of the condition
    qint64 BRID00 = 0;
    qint64 ZYGHID = 0;
    qint64 ZYZBID = 0;  // the item's specialty group
    double ZJE000 = 0;
    double SL0000 = 0;
    double ZXSL00 = 0;
    // The derived items of the batch with this row's source prescription (GroupDerivedItems).
    QStringList groupItems;
    // The detail page the row shows, and the detail line a detail execution executed.
    SlipPage page = SlipPage::Details;
    QString detailLineId;
};

// Which detail page the work list shows for a row (the after-scroll rule): a derived item
// its drug lines (outpatient) or orders (inpatient); else, with related requests, those;
// else the condition with "显示病情说明" on, else the detail items.
SlipPage SlipPageOf(const SlipRow& row, bool showCondition, bool hasRelated);

// The drug lines of a derived request (the drug-line query of the row): its source
// prescription's lines whose usage (DCBZ00 "1") or skin test ("2") derived the batch's
// items of that prescription; none for any other row. Database errors reach the caller.
DbResult SlipDrugLines(DbSession& db, const SlipRow& row);
// The drugs the work list's drug page shows for a derived row: outpatient, the lines of the
// source prescription that derived its own item (DCBZ00 "1" usage, "2" skin test) or, for
// an item a request derived ("0" with ZLDCCF), that prescription's lines; inpatient, the
// ward's orders (DCBZ00 "2" the order line YZCFID, "1" the lines of the order YZCFID).
// Columns ZB0000, YPMC00, YPGG00, CSL000, JLDW00, PCMC00, YYSJ00, YYSJDW, YPYFMC
// (outpatient) or YPMC00, YPGG00, MCSL00, JLDW00, LYL000, ZYFYDW (inpatient). Database
// errors reach the caller.
DbResult DerivedDrugPage(DbSession& db, const SlipRow& row);

// The clinical part of the visit's stored record, as the condition page shows it: the text
// from "主诉" on, without what follows "处理" and without the stretch from "辅助检查" to
// "初步诊断". Database errors reach the caller.
QString ConditionSummary(DbSession& db, qint64 ZYGHID);

// The state name of a request on the slip ("申请" … "作废").
QString SlipStateName(const QString& xmzt00);
// The state name of an outpatient prescription ("未记账" … "作废").
QString PrescriptionStateName(const QString& cfzt00);

// How a batch of slips is laid out: the standard layout or the compact one of 38 columns,
// and whether the condition lines are printed ("打印病情说明").
struct SlipLayout {
    bool compact = false;
    bool printCondition = false;
};
// The layout of this installation: compact for the hospital named by the system
// parameter "YJ_ZXDJCYY" (its short name), the condition lines by Login.INI.
SlipLayout SlipLayoutOf(const QString& hospitalShortName, const QString& compactHospital, bool printCondition);

// Builds the lines of one batch of slips.
class SlipBuilder {
public:
    SlipBuilder(QString deptName, QString empName, QDateTime now, SlipLayout layout = {});
    // The slip state back to a new batch (no patient, visit or prescription yet).
    void Reset();
    // Appends the lines of Row: a reprint (the print button) or an execution of
    // ExecutedCount. Reads the visit and the execution records; throws DbError.
    void Add(DbSession& db, const SlipRow& row, bool reprint, double executedCount);
    const TSlipLines& Lines() const { return m_lines; }

private:
    void addTitle();
    void addPatientBox(DbSession& db, const SlipRow& row);
    void addHeader();
    void addPrescription(DbSession& db, const SlipRow& row, const QString& number);
    void addPageLines(DbSession& db, const SlipRow& row, bool reprint);
    QString itemLine(const SlipRow& row, bool reprint, const QString& count) const;

    QString m_dept, m_emp;
    QDateTime m_now;
    SlipLayout m_layout;
    TSlipLines m_lines;
    QString m_prescription = QStringLiteral("-");
    qint64 m_patient = -1;
    qint64 m_visit = -1;
    qint64 m_group = 0;  // the specialty group of the last row
};

// Where printed slips go: the page model of one print. True when it was printed.
using TSlipOutput = std::function<bool(const PageDocument&)>;
// The printer of the print engine (a PDF beside the program when the machine has none).
bool PrintSlipDocument(const PageDocument& doc);

// Pages the lines from the position Login.INI keeps (from the top of the form when
// Reset), hands the pages to Output and, when they were printed, writes the new position
// back. False when nothing was printed.
bool PrintSlipLines(const TSlipLines& lines, bool reset, const TSlipOutput& output);
