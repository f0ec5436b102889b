#pragma once
#include "core/DbSession.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class IniFile;
class TPageDocument;

// Execution slips ("诊疗执行单"): text lines for the continuous-form slip printer, built
// per executed or reprinted request and paged so that the next print goes on where the
// last one stopped (the line position lives in Login.INI, section "打印参数").

// One slip line with its kind: 0 title, 1 patient box, 2 header, rule and item lines,
// 3 detail lines, 4 prescription lines, 5 inpatient order lines, 8 separator mark and
// 9 end-of-slip mark (both without text).
struct TSlipLine {
    int Code = 2;
    QString Text;
};
using TSlipLines = std::vector<TSlipLine>;

inline constexpr const char* SlipIniSection = "打印参数";

// The paper as printing reads it: a page length below 10 or above 100 is 66, a feed of 0
// or more than a third of the page is 12, a position at or beyond the page is 0.
struct TSlipPaper {
    int Length = 66;
    int Feed = 12;
    bool Paging = false;  // "是否换页" "Y": every slip ends at the end of a page
    int Position = 0;
};
TSlipPaper ReadSlipPaper(const IniFile& ini);

// The printed lines of a line list (blank lines included) from the paper's position on;
// Paper.Position becomes the line the print ends on.
QStringList PageSlipLines(const TSlipLines& lines, TSlipPaper& paper);

// The printed lines laid on pages of the continuous form (six lines to the inch), the
// first line at row StartRow of the first page.
void DrawSlipPages(const QStringList& printed, int startRow, int pageLength, TPageDocument& doc);

// One work-list row as the slip reads it.
struct TSlipRow {
    QString YJDJH0, XMZT00, MZZYBZ, YZCFID, DCBZ00;
    QString ZLXMJC, BRXM00, XB0000, BRNL00, ZYHGHH, KDYSXM, KDRQ00;
    qint64 BRID00 = 0;
    qint64 ZYGHID = 0;
    double ZJE000 = 0;
    double SL0000 = 0;
    double ZXSL00 = 0;
};

// The state name of a request on the slip ("申请" … "作废").
QString SlipStateName(const QString& xmzt00);
// The state name of an outpatient prescription ("未记账" … "作废").
QString PrescriptionStateName(const QString& cfzt00);

// Builds the lines of one batch of slips in the standard layout.
class TSlipBuilder {
public:
    TSlipBuilder(QString deptName, QString empName, QDateTime now);
    // The slip state back to a new batch (no patient, visit or prescription yet).
    void Reset();
    // Appends the lines of Row: a reprint (the print button) or an execution of
    // ExecutedCount. Reads the visit and the execution records; throws DbError.
    void Add(DbSession& db, const TSlipRow& row, bool reprint, double executedCount);
    const TSlipLines& Lines() const { return m_lines; }

private:
    void addPatientBox(DbSession& db, const TSlipRow& row);
    void addPrescription(DbSession& db, const QString& number);

    QString m_dept, m_emp;
    QDateTime m_now;
    TSlipLines m_lines;
    QString m_prescription = QStringLiteral("-");
    qint64 m_patient = -1;
    qint64 m_visit = -1;
};

// Where printed slips go: the page model of one print. True when it was printed.
using TSlipOutput = std::function<bool(const TPageDocument&)>;
// The printer of the print engine (a PDF beside the program when the machine has none).
bool PrintSlipDocument(const TPageDocument& doc);

// Pages the lines from the position Login.INI keeps (from the top of the form when
// Reset), hands the pages to Output and, when they were printed, writes the new position
// back. False when nothing was printed.
bool PrintSlipLines(const TSlipLines& lines, bool reset, const TSlipOutput& output);
