#pragma once
#include "history/HistoryRules.h"
#include "print/PageModel.h"
#include "widgets/GridRoutines.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>

class QAbstractItemModel;

// The printed lists of the history windows: the visit register "疾病登记表" and the three
// layouts of the outpatient log "门诊日志" (the register print form), and the print
// button of the visit list that chooses between them and the log's print template.

// One banded report of the register form over the rows of its query: a title band on the
// first page (the title line, the date line and the boxed column heads), one band per row,
// a summary band after the rows (the doctor, in two layouts) and a footer on every page
// (the page count text, and in three layouts "第" page "页"). Sizes in millimetres.
class RegisterReport {
public:
    struct Column {
        QString caption;
        QString field;
        int weight;  // its share of the printable width
    };

    QString Name;
    double PaperWidth = 210;
    double PaperHeight = 297.1;
    double MarginLeft = 10, MarginTop = 10, MarginRight = 10, MarginBottom = 10;
    QList<Column> Columns;
    // The labels that callers set, by their names.
    QString TitleLabel;
    QString DateLabel;
    QString DoctorLabel;  // empty: the report has no summary band
    QString PageCountLabel;
    bool PageNumbers = true;  // "第" page "页" after the page count text

    void SetLabel(const QString& name, const QString& text) { m_labels[name] = text; }
    QString Label(const QString& name) const { return m_labels.value(name); }

    // Lays out every row of Rows (the fields by name; a field the rows lack prints empty)
    // and gives the number of pages.
    int Prepare(const QAbstractItemModel& Rows);
    int PageCount() const { return m_doc.pageCount(); }
    const PageDocument& Document() const { return m_doc; }

private:
    PageDocument m_doc;
    QMap<QString, QString> m_labels;
};

// The register print form "疾病登记表": never shown itself. The caller replaces the
// statement of QueryGHTJ with its own visit list's (and its values) and opens it, prepares
// one of the four reports, sets its labels and shows its preview.
class TfrmYS_BRJBDJ_PRN {
public:
    TfrmYS_BRJBDJ_PRN();

    GridQuery QueryGHTJ;
    RegisterReport QuickRep1;  // the disease register
    RegisterReport QuickRep2;  // the outpatient log
    RegisterReport QuickRep3;  // the outpatient log by registration
    RegisterReport QuickRep4;  // the outpatient log with occupation and onset

    // The report of a layout 0 to 3; null for any other.
    RegisterReport* Report(int mode);
    // Lays the report out over QueryGHTJ.
    int Prepare(RegisterReport& report);
    // The prepared report in the print preview, modally; printing is done from there.
    void Preview(RegisterReport& report);
};

// What the print button of a visit list needs of its window.
struct VisitListPrint {
    SqlStatement List;      // the statement the visit list was opened with
    bool RegDates = false;  // the pickers of the registration dates and their tick
    QDate RegFrom, RegTo;
    bool OnsetDates = false;
    QDate OnsetFrom, OnsetTo;
    QString Diagnosis;  // the text of the diagnosis box
};

// The outpatient log of the listed visits: through the print template of
// WsParams.YS_ZDYDY_MZRZ when it is not "0" (its key row the two dates of the ticked range,
// its rows VW_YS_MZRZ00 under the list's conditions and order), otherwise the register
// report of WsParams.YS_MZYSRZGS (0 the disease register, 1 to 3 the log; any other value
// prints nothing). Database errors reach the caller.
void PrintVisitList(const VisitListPrint& print);

// The visit list's statement with its closing "order by" replaced by the order of the
// visits as the grid shows them (their GHID00, bound as one array), so that a print of it
// lists them in that order.
SqlStatement HistoryStatementInShownOrder(const SqlStatement& list, const QStringList& visitIds);

// The title and date line of a register report: layout 0 the short hospital name, the
// diagnosis and "疾病登记表" with the two dates "YYYYMMDD -- YYYYMMDD"; the others the short
// name and "门诊日志" with the first date in Chinese, and "至" and the second when the two
// fall on different days.
QString RegisterTitle(int mode, const QString& diagnosis);
QString RegisterDateLine(int mode, const QDate& from, const QDate& to);
