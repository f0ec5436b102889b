/*
 * Prints one stored prescription. Its drug class and form category are read first, because they
 * decide the database views and the layout file; then the header rows fill the layout's text boxes
 * and a dataset supplies its grid. The prepared print is drawn into a document, previewed (mode
 * "1") or sent to the prescription printer. The page button, the summary, the unpaid prescriptions
 * of a visit and the save each check their own conditions and then come through the same print
 * routine, which turns database errors into a warning.
 */
#include "prescription/PrescriptionPrint.h"

#include "common/EncounterState.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "core/ProgramFolder.h"
#include "db/SqlRoutines.h"
#include "prescription/PrescriptionRecords.h"
#include "prescription/PrescriptionSave.h"
#include "print/PageModel.h"
#include "print/PrintRoutines.h"
#include "print/ReportLayoutFile.h"

#include <QFileInfo>

namespace {

// The header row codes and the text boxes they fill.
struct HeaderBox {
    // Matched against the view's CFID00. Header rows have negative ids, while the grid queries
    // take ids above 0, so one view numbering serves both without overlap.
    int code;
    const char* memo;
};
constexpr HeaderBox kHeaderBoxes[] = {
    {-1, "MemoXZKS"},  {-2, "MemoYYMC"},    {-3, "MemoCFXZMC"},  {-4, "MemoBLH000"}, {-5, "MemoXM"},    {-6, "MemoKB"},
    {-7, "MemoSFZH"},  {-8, "MemoDBRXM"},   {-9, "MemoDBRSFZH"}, {-10, "MemoLXRDZ"}, {-11, "MemoLCZD"}, {-12, "MemoRp"},
    {-13, "MemoMXBT"}, {-14, "MemoZYCFXX"}, {-15, "MemoSHTP"},   {-16, "MemoHDFY"},  {-17, "MemoHJ"},   {-18, "MemoBY"},
};

const char* headerBoxOf(int code)
{
    for (const HeaderBox& b : kHeaderBoxes)
        if (b.code == code)
            return b.memo;
    // The caller skips a row whose code has no box, so an extra header row in a view does no harm.
    return nullptr;
}

// A title line with "处方笺" when its categories are the prescription's, and the reprint
// mark in the reprint's preview.
QString titleText(const QString& text, bool categoryMatches, const QString& mode)
{
    // With matching categories, "X" becomes "X处方笺(补打)" in mode "1" and "X处方笺" in mode "0"; another
    // mode leaves it bare.
    if (!categoryMatches)
        return text;
    if (mode == QLatin1String("1"))
        return text + QStringLiteral("处方笺") + QStringLiteral("(补打)");
    if (mode == QLatin1String("0"))
        return text + QStringLiteral("处方笺");
    return text;
}

}  // namespace

QString PrescriptionLayoutFile(const QString& category, const QString& drugClass)
{
    // Every class but "2" takes the western form, and every category but "0", "2" and "3" the
    // general one, the empty category included. Category "3" with class "2" gives the herbal
    // children's form.
    const bool herbal = drugClass == QLatin1String("2");
    if (category == QLatin1String("0"))
        return herbal ? QStringLiteral("第一类精神药品中药处方.fr3") : QStringLiteral("第一类精神药品西成药处方.fr3");
    if (category == QLatin1String("2") || category == QLatin1String("3"))
        return herbal ? QStringLiteral("非第一类精神药品中药儿童处方.fr3")
                      : QStringLiteral("非第一类精神药品西成药儿童处方.fr3");
    return herbal ? QStringLiteral("非第一类精神药品中药处方.fr3") : QStringLiteral("非第一类精神药品西成药处方.fr3");
}

PrescriptionPrint PreparePrescriptionPrint(DbSession& db, const QString& Number, const QString& Source,
                                           const QString& Mode)
{
    PrescriptionPrint p;
    p.number = Number;
    p.source = Source;
    p.mode = Mode;
    const QString layout = WsParams.YF_ZJKFDDDYGS;
    // The queries look the prescription up by this padded key, while the number box further down
    // prints Number as it was passed.
    const QString key = PadKey(Number.trimmed(), PrescriptionNoWidth);
    const bool outpatient = Source == QLatin1String("0");

    // 1. The copy label.
    p.copyLabel = layout == QLatin1String("2") ? QStringLiteral("第二联") : QStringLiteral("第一联");

    // 2. Drug class and form category of the pharmacy copy.
    DbResult head =
        db.read({QStringLiteral("select YPDLBH,ZYDJS0,TRIM(CFDGS0) CFDGS0, ") +
                     (outpatient ? QStringLiteral(" SF_YF_GETCFDGS0(CFLSH0,'0') CFDGS1 from YF_MZCF00 WHERE CFLSH0=?")
                                 : QStringLiteral(" SF_YF_GETCFDGS0(CFLSH0,'1') CFDGS1 from YF_ZYCF00 WHERE CFLSH0=?")),
                 {key}});
    // The stored category wins; the one computed by SF_YF_GETCFDGS0 counts only when the stored
    // one is blank. Without a row both fields stay empty, which leads to the western views and the
    // general western form.
    if (head.next()) {
        p.drugClass = head.text(QStringLiteral("YPDLBH")).trimmed();
        p.category = head.text(QStringLiteral("CFDGS0")).trimmed();
        if (p.category.isEmpty())
            p.category = head.text(QStringLiteral("CFDGS1")).trimmed();
    }

    // 3. Views and layout.
    const bool herbal = p.drugClass == QLatin1String("2");
    if (Source == QLatin1String("0") && herbal) {
        p.headerView = QStringLiteral("VW_YF_MZZYDY_BZ");
        p.linesView = QStringLiteral("VW_YF_MZZYMX_BZ");
    } else if (Source == QLatin1String("1") && herbal) {
        p.headerView = QStringLiteral("VW_YF_ZYZYDY_BZ");
        p.linesView = QStringLiteral("VW_YF_ZYZYMX_BZ");
    } else if (!outpatient) {
        p.headerView = QStringLiteral("VW_YF_ZYXYDY_BZ");
        p.linesView = QStringLiteral("VW_YF_ZYXYMX_BZ");
    } else {
        p.headerView = QStringLiteral("VW_YF_MZXYDY_BZ");
        p.linesView = QStringLiteral("VW_YF_MZXYMX_BZ");
    }
    p.layoutFile = PrescriptionLayoutFile(p.category, p.drugClass);
    const QString file = ProgramFile(p.layoutFile);
    QString why;
    p.layoutFound = QFileInfo::exists(file) && LoadReportLayoutFile(file, p.report, &why);
    // Drops whatever a failed load may have left in the template. Preparation still goes on, so
    // the number, views and lines are filled in either way; drawing and printing test layoutFound
    // themselves.
    if (!p.layoutFound)
        p.report = TPrintTemplate();
    TPrintTemplate& r = p.report;
    // A print that goes to a file names the visit (the doctor's copy holds its registration).
    if (p.layoutFound && outpatient) {
        DbResult visit = db.read({QStringLiteral("select GHH000 from YS_CFXXB0 where CFLSH0=?"), {key}});
        if (visit.next())
            r.DocumentKey = visit.text(0).trimmed();
    }

    // 4. The number as the caller gave it.
    SetReportMemo(r, QStringLiteral("MemoCFLSH0"), Number);

    // 5. Layout "3": the department line of the database.
    if (layout == QLatin1String("3") && outpatient) {
        // "急" is tested before "儿", so a department name holding both prints "急诊"; a name with
        // neither leaves just the first part.
        DbResult dept =
            db.read({QStringLiteral("SELECT trim(COALESCE(GETCFJNDJCTS(B.CFLSH0),''))||' '||"
                                    "CASE WHEN strpos(C.BMMC00,'急')=0 THEN CASE WHEN strpos(C.BMMC00,'儿')=0 THEN '' "
                                    "ELSE '儿科' END ELSE '急诊' END XZKS00"
                                    " FROM SF_BRXXB0 A,YF_MZCF00 B,BM_BMBM00 C"
                                    " WHERE A.GHID00=B.GHID00 AND A.JZKS00=C.BMBH00"
                                    " AND B.CFLSH0=?"),
                     {key}});
        if (dept.next()) {
            const QString text = dept.text(0).trimmed();
            if (!text.isEmpty())
                SetReportMemo(r, QStringLiteral("MemoXZKS"), text);
        }
    }

    // 6. The copy label.
    SetReportMemo(r, QStringLiteral("MemoCFLS"), p.copyLabel);

    // 7. The header rows, in the order they come. The view's name is one of the four
    // above, never input.
    const bool categoryHospital =
        p.category.size() == 1 && p.category >= QLatin1String("2") && p.category <= QLatin1String("5");
    // The two flags exclude each other, so the suffix goes to row -2 for categories "2" to "5", to
    // row -3 for "0" and "1", and to neither for an empty category. The size test above matters
    // because strings compare character by character: "25" would otherwise lie between "2" and
    // "5".
    const bool categoryKind = p.category == QLatin1String("0") || p.category == QLatin1String("1");
    DbResult rows =
        db.read({QStringLiteral("select * from ") + p.headerView + QStringLiteral(" Where CFLSH0=?"), {key}});
    const int idCol = rows.indexOf(QStringLiteral("CFID00"));
    const int textCol = rows.indexOf(QStringLiteral("CFMX00"));
    while (rows.next()) {
        const int code = rows.value(idCol).toInt();
        const char* memo = headerBoxOf(code);
        if (!memo)
            continue;
        const QString raw = rows.text(textCol);
        // Row -14 keeps its leading and trailing blanks as the view delivers them; the other rows
        // are trimmed.
        QString text = code == -14 ? raw : raw.trimmed();
        // Keeps the view's own department row from overwriting the line step 5 put into MemoXZKS.
        if (code == -1 && layout == QLatin1String("3"))
            continue;
        if (code == -2)
            text = titleText(text, categoryHospital, Mode);
        else if (code == -3)
            text = titleText(text, categoryKind, Mode);
        SetReportMemo(r, QString::fromLatin1(memo), text);
    }

    // 8. Layout "3" in the preview: the herbal text box wider.
    if (layout == QLatin1String("3") && Mode == QLatin1String("1")) {
        for (TxxLabel& l : r.Labels)
            if (l.Name == QLatin1String("MemoZYCFXX")) {
                l.Width = 300;
                break;
            }
    }

    // 9. The lines: numbered under layout "2" for western and patent drugs. Numbers go by
    // the pharmacy copy's line order (its line ids), so a reprint numbers them alike.
    auto lines = std::make_shared<TemplateDataset>();
    if (layout == QLatin1String("2") && (p.drugClass == QLatin1String("0") || p.drugClass == QLatin1String("1"))) {
        lines->open(db,
                    QStringLiteral("select Y.CFID00,rpad(CASE WHEN Y.CFXH00=0 THEN X.ROWN00 ELSE ' ' END,3,' ')||"
                                   "Y.CFMX00 CFMX00,JE0000  from ") +
                        p.linesView +
                        QStringLiteral(" Y,(select CFID00,(row_number() over (order by CFID00))::text||'.' ROWN00,"
                                       "row_number() over (order by CFID00) NOWN01 from ") +
                        (outpatient ? QStringLiteral(" YF_MZCFMX") : QStringLiteral(" YF_ZYCFMX")) +
                        QStringLiteral("  where CFLSH0=?) X"
                                       " where Y.CFLSH0=? and Y.CFID00>0 and X.CFID00=Y.CFID00"
                                       " order by NOWN01,CFXH00"),
                    {key, key});
    } else {
        lines->open(db,
                    QStringLiteral("select * from ") + p.linesView +
                        QStringLiteral(" Where CFLSH0=? and CFID00>0 order by CFID00, CFXH00"),
                    {key});
    }
    r.GridData = lines;
    return p;
}

void DrawPrescriptionPrint(PrescriptionPrint& print, PageDocument& doc)
{
    if (!print.layoutFound)
        return;
    DrawReport(print.report, doc);
}

void PrintPrescription(DbSession& db, const QString& Number, const QString& Source, const QString& Mode)
{
    // Failures end here as a warning, so callers don't learn of them and a run over several
    // prescriptions goes on to the next.
    try {
        PrescriptionPrint p = PreparePrescriptionPrint(db, Number, Source, Mode);
        // What a prescription without its layout would print is nothing at all.
        if (!p.layoutFound)
            return;
        ShowOrPrintReport(p.report, Mode == QLatin1String("1"), WsParams.YS_CFPrinter);
    } catch (const DbError&) {
        ShowWarning(QStringLiteral("打印错误，请联系管理员!"));
    } catch (const std::exception&) {
        ShowWarning(QStringLiteral("打印错误，请联系管理员!"));
    }
}

void PrintPrescriptionOnPrinter(DbSession& db, const QString& Number, const QString& Mode)
{
    if (Number.trimmed().isEmpty())
        return;
    // Must be a named object: it has to live until the print below is done, and a temporary would
    // be gone before it.
    DefaultPrinterSwitch printer(WsParams.YS_CFPrinter);
    PrintPrescription(db, Number.trimmed(), QStringLiteral("0"), Mode);
}

bool PrescriptionPrintButtonClick(DbSession& db, PageTag pageTag, PageTag activeTag, const QString& currentLineNumber)
{
    // False tells the caller that this page had nothing to print: it isn't the active one, or its
    // grid has no current line.
    if (pageTag != activeTag || currentLineNumber.trimmed().isEmpty())
        return false;
    if (pageTag != PageTag::Western && pageTag != PageTag::Herbal && pageTag != PageTag::Narcotic)
        return false;
    // The western sheet opens the preview, which also puts the reprint mark on the title; the
    // herbal and narcotic sheets print directly.
    PrintPrescriptionOnPrinter(db, currentLineNumber,
                               pageTag == PageTag::Western ? QStringLiteral("1") : QStringLiteral("0"));
    return true;
}

bool PrintSummaryPrescription(DbSession& db, const QString& CFBZ00, const QString& CFLSH0)
{
    if (CFBZ00 != QLatin1String("1") || CFLSH0.trimmed().isEmpty() ||
        WsParams.YS_MZCFSFTD != PrescriptionPrinting::AtOnce)
        return false;
    // True means that the print was started, not that it succeeded.
    PrintPrescriptionOnPrinter(db, CFLSH0, QStringLiteral("0"));
    return true;
}

bool PrintUnpaidPrescriptions(DbSession& db, qint64 GHID00)
{
    // With the switch off the answer is true although nothing is printed; false means that
    // printing isn't set to AtOnce or that no prescription qualifies.
    if (!WsParams.YS_BLDYSFDYCFD)
        return true;
    if (WsParams.YS_MZCFSFTD != PrescriptionPrinting::AtOnce)
        return false;
    // Leaves out both sides of a BCCFH0 link: the prescription that carries one and the
    // prescription it points to. COALESCE keeps rows without a remark, since NULL not like '…'
    // isn't true and would drop them. This read is outside the print's error handling, so its
    // DbError reaches the caller.
    DbResult q = db.read({QStringLiteral("select CFLSH0 FROM YF_MZCF00 A WHERE GHID00=?"
                                         " AND BCCFH0 IS NULL AND NOT EXISTS "
                                         " (SELECT 1 FROM YF_MZCF00 WHERE GHID00=? and BCCFH0= A.CFLSH0) "
                                         " AND CFZJE0>0  AND CFZT00 IN ('0','1','2')"
                                         " and COALESCE(BZ0000,' ') not like '%诊疗项目带出处方%'"
                                         " order by CFLSH0"),
                          {GHID00, GHID00}});
    if (q.isEmpty())
        return false;
    // The user's prescription printer for these prints, the one before afterwards.
    DefaultPrinterSwitch printer(WsParams.YS_CFPrinter);
    // Calls PrintPrescription directly because the printer is already switched once for the whole
    // run.
    while (q.next())
        PrintPrescription(db, q.text(0).trimmed(), QStringLiteral("0"), QStringLiteral("0"));
    return true;
}

bool PrescriptionPrintOnSavePart::TakesPart(const SaveRun&) const
{
    // Takes part only when the draft is being edited and the user's print-after-save setting is
    // on.
    return m_draft.editFlag != 0 && m_state.IniPrintAfterSave;
}

void PrescriptionPrintOnSavePart::Write(UnitOfWork&, SaveRun&)
{
    // The number the page writes in this save; the page forgets it after the commit.
    m_number = m_draft.number.trimmed();
}

void PrescriptionPrintOnSavePart::AfterCommit(SaveRun& run)
{
    // Printing waits for the commit because the print reads the prescription back from the
    // database. An empty number prints nothing.
    PrintPrescriptionOnPrinter(run.db(), m_number, QStringLiteral("0"));
    m_number.clear();
}
