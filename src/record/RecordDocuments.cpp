/*
 * Gathers the texts of the record page's printed documents and prints them through .fr3 layouts.
 * Each builder returns a map whose keys are the names of text boxes in the layout, so a key
 * changed here must be changed there too. PrintRecordDocument loads the layout by name and hands
 * it one map as a single data row. Consent forms come as a list, one map for each stored form.
 */
#include "record/RecordDocuments.h"

#include "common/SharedRoutines.h"
#include "common/VisitContext.h"
#include "common/VisitRecords.h"
#include "common/WsParams.h"
#include "db/DbResult.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "core/ProgramFolder.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "print/ReportLayout.h"
#include "print/TemplateDataset.h"

#include <QFile>
#include <QFileInfo>

namespace {

QString RdBrackets(QString text)
{
    // Square brackets enclose expressions in .fr3 layouts, so "发热[待查]" is turned into "发热【待查】" to
    // print as plain text.
    return text.replace(u'[', QStringLiteral("【")).replace(u']', QStringLiteral("】"));
}

QString RdValue(const DbResult& q, const char* column)
{
    // Makes null and blank columns alike an empty text, so a left join that finds nothing prints
    // as an empty box.
    const QVariant v = q.value(QLatin1String(column));
    return v.isNull() ? QString() : v.toString().trimmed();
}

}  // namespace

TDocumentValues ConstitutionValues(const VisitContext& visit, const RecordPageTexts& page, bool insuranceRecord)
{
    // Cut by position as YYYYMMDD: four digits of year, two of month, two of day, with leading
    // zeros kept. mid() past the end gives an empty text, so an empty date prints only the year,
    // month and day signs before the time.
    const QString d = page.dateDigits;
    TDocumentValues v;
    v[QStringLiteral("MemoSJ")] = d.mid(0, 4) + QStringLiteral("年") + d.mid(4, 2) + QStringLiteral("月") +
                                  d.mid(6, 2) + QStringLiteral("日") + page.time;
    v[QStringLiteral("MemoKB")] = page.deptName;
    v[QStringLiteral("MemoGHH")] = visit.CurGhxx.GHH000.trimmed();
    v[QStringLiteral("MemoXM")] = FixWidthText(visit.CurBrxx.BRXM00, 10, false);
    v[QStringLiteral("MemoXB")] = visit.CurBrxx.BRXB00;
    v[QStringLiteral("MemoNL")] = visit.CurBrxx.BRNL00;
    v[QStringLiteral("MemoZY")] = visit.CurBrxx.BRZY00;
    v[QStringLiteral("MemoDH")] = visit.CurBrxx.BRDH00;
    v[QStringLiteral("MemoDZ")] = visit.CurBrxx.BRJTDZ;
    v[QStringLiteral("MemoLXR")] = visit.CurBrxx.BRLXXM;
    v[QStringLiteral("MemoZXZT")] = page.complaint;
    v[QStringLiteral("MemoZYSZ")] = page.history;
    v[QStringLiteral("MemoTZLX")] = page.examination;
    v[QStringLiteral("MemoJKTYJY")] = page.auxiliary;
    v[QStringLiteral("MemoGYCS")] = page.handling;
    v[QStringLiteral("MemoYSQM")] = Login().CurEmpName;
    // Without an insurance record the key is absent from the map rather than empty.
    if (insuranceRecord)
        v[QStringLiteral("MemoYYMC")] = Login().HospitalName;
    return v;
}

QString MainDiagnosisText(const QList<QPair<QString, QString>>& western, int currentRow)
{
    // The first row of category "3" wins wherever the cursor stands; the current row is only the
    // fallback.
    for (const auto& [category, name] : western)
        if (category.trimmed() == QStringLiteral("3"))
            return RdBrackets(name.trimmed());
    // The bounds test lets a caller pass -1 for no selection, and guards at(), which must not be
    // given an index outside the list.
    if (currentRow >= 0 && currentRow < western.size())
        return RdBrackets(western.at(currentRow).second.trimmed());
    return {};
}

TDocumentValues CertificateValues(DbSession& db, const VisitContext& visit, const RecordPageTexts& page,
                                  const QString& mainDiagnosis)
{
    TDocumentValues v;
    const QDate today = ServerNow().date();
    // The quoted parts are literal text to Qt's date format; the unquoted blank after the year is
    // printed as well.
    v[QStringLiteral("MemoSQRQ")] = today.toString(QStringLiteral("yyyy '年'MM'月'dd'日'"));
    v[QStringLiteral("MemoXM")] = visit.CurBrxx.BRXM00;
    v[QStringLiteral("MemoCBRQM")] = visit.CurBrxx.BRXM00;
    v[QStringLiteral("MemoXB")] = visit.CurBrxx.BRXB00;
    // Only the year and month are taken from the YYYYMMDD birth date; the day is dropped.
    v[QStringLiteral("MemoCSNY")] =
        visit.CurBrxx.BRCSRQ.mid(0, 4) + QStringLiteral("年") + visit.CurBrxx.BRCSRQ.mid(4, 2) + QStringLiteral("月");
    DbResult q = db.exec(
        {QStringLiteral("SELECT TYDWMC, YBKH00, BRZJBH FROM BM_BRXXB0 WHERE BRID00=?"), {visit.CurBrxx.BRID00.toDb()}});
    // When the patient has no row, these three keys are missing from the map altogether.
    if (q.next()) {
        v[QStringLiteral("MemoYBKH")] = RdValue(q, "YBKH00");
        v[QStringLiteral("MemoSSDW")] = RdValue(q, "TYDWMC");
        v[QStringLiteral("MemoBRZJHM")] = RdValue(q, "BRZJBH");
    }
    v[QStringLiteral("MemoSQYY")] = Login().HospitalName;
    v[QStringLiteral("MemoSQRDH")] = visit.CurBrxx.BRDH00;
    v[QStringLiteral("MemoSQKS")] = Login().CurDeptName;
    v[QStringLiteral("MemoZDBZ")] = mainDiagnosis;
    QStringList summary;
    // Blank parts are skipped so that they leave no empty lines. With only a complaint, an
    // examination and a diagnosis, the summary has three lines, the first one carrying the
    // heading.
    for (const QString& part : {page.complaint, page.history, page.examination, page.auxiliary})
        if (!part.trimmed().isEmpty())
            summary << part;
    if (!mainDiagnosis.isEmpty())
        summary << QStringLiteral("诊断:  ") + mainDiagnosis;
    v[QStringLiteral("MemoBQZYJZD")] = QStringLiteral("病情摘要:  ") + summary.join(u'\n');
    v[QStringLiteral("MemoZZYSQM")] = visit.CurGhxx.JZYSXM;
    return v;
}

QString FormatConsentDrugText(const QString& text)
{
    // Text that already has line breaks is taken as laid out and returned unchanged.
    if (text.contains(u'\r') || text.contains(u'\n'))
        return text;
    QStringList lines;
    QString piece;
    for (QChar c : text) {
        piece += c;
        // The semicolon stays at the end of its line: "a;b;c" becomes three lines, "a;", "b;" and
        // "c". Only the ASCII semicolon splits.
        if (c == u';') {
            lines << piece;
            piece.clear();
        }
    }
    // A last piece without ";" is printed too rather than lost.
    if (!piece.trimmed().isEmpty())
        lines << piece;
    return lines.join(u'\n');
}

QList<TDocumentValues> ConsentValues(DbSession& db, const QString& ghh)
{
    // The age is rounded up to whole years: 30 years and 2 months give (360 + 2) / 12 = 30.17,
    // printed as 31岁, while exactly 30 years stay 30岁. A birth date that is not eight digits skips
    // to_date, which could fail on it, and yields a null age. The left joins keep a form whose
    // prescription, department or doctor is not found, and the card number is a limited subquery
    // so that several cards cannot repeat a form.
    DbResult q = db.exec(
        {QStringLiteral("select z.*, b.BRXM00, b.BRXB00, CASE WHEN b.BRCSRQ ~ '^[0-9]{8}$' THEN"
                        " ceil((extract(year from a.d)*12 + extract(month from a.d) + extract(day from a.d)/31.0)/12.0)"
                        "::int || '岁' END BRNL00,"
                        " (select ICKH00 from IC_YHXX00 i where i.BRID00=z.BRID00 and i.ZT0000='1' limit 1) ICKH00,"
                        " c.SRRQ00, k.BMMC00, y.ZWXM00"
                        " from YS_ZQTYS0 z left join BM_BRXXB0 b on b.BRID00=z.BRID00"
                        " left join lateral (select age(localtimestamp, CASE WHEN b.BRCSRQ ~ '^[0-9]{8}$' THEN"
                        " to_date(b.BRCSRQ,'YYYYMMDD') END::timestamp) d) a on true"
                        " left join YS_CFXXB0 c on c.CFLSH0=z.CFLSH0"
                        " left join BM_BMBM00 k on k.BMBH00=c.GHKS00"
                        " left join BM_YGBM00 y on y.YGBH00=c.YSGZH0"
                        " where z.GHH000=? order by z.TYSID0"),
         {ghh.trimmed()}});
    QList<TDocumentValues> all;
    // Read once before the loop, so all forms of one call carry the same date.
    const QDate today = ServerNow().date();
    while (q.next()) {
        TDocumentValues v;
        v[QStringLiteral("Memo_Date")] = QString::number(today.year()) + QStringLiteral(" 年 ") +
                                         today.toString(QStringLiteral("MM")) + QStringLiteral(" 月 ") +
                                         today.toString(QStringLiteral("dd")) + QStringLiteral(" 日");
        v[QStringLiteral("Memo_hzxm")] = RdValue(q, "BRXM00");
        v[QStringLiteral("Memo_XB")] = RdValue(q, "BRXB00");
        v[QStringLiteral("Memo_NL")] = RdValue(q, "BRNL00");
        v[QStringLiteral("Memo_kh")] = RdValue(q, "ICKH00");
        v[QStringLiteral("Memo_sj")] = RdValue(q, "SRRQ00");
        v[QStringLiteral("Memo_ks")] = RdValue(q, "BMMC00");
        v[QStringLiteral("Memo_cflsh")] = RdValue(q, "CFLSH0");
        v[QStringLiteral("Memo_jbzd")] = RdValue(q, "JBZD00");
        // Read without RdValue, whose trimming would remove a closing line break, and with it
        // possibly the only sign that the text is already laid out.
        v[QStringLiteral("Memo_cfmx")] = FormatConsentDrugText(q.value(QStringLiteral("CFMX00")).toString());
        v[QStringLiteral("Memo_lxfs")] = RdValue(q, "YSLXDH");
        v[QStringLiteral("Memo_ysxm")] = RdValue(q, "ZWXM00");
        all << v;
    }
    return all;
}

bool PrintRecordDocument(const QString& name, const TDocumentValues& values, const QString& printer, QWidget* parent)
{
    QFile file(RecordDocumentFile(name));
    ReportEngine report;
    // A file that cannot be opened and one that cannot be loaded as a layout end in the same
    // message, and nothing is printed.
    if (!file.open(QIODevice::ReadOnly) || !report.LoadFromStream(file.readAll(), name)) {
        MessageBoxes().msgBox(QStringLiteral("”") + name + QStringLiteral("“模板文件不存在，请和管理员联系！"),
                              IMessageBoxes::Plain, ApplicationTitle());
        return false;
    }
    // The values as the layout's one title row, each under its text box's name.
    auto row = std::make_shared<TemplateDataset>();
    // The cells must stand in the order of the column names. Iterating the map and calling keys()
    // on it follow the same order, so each value meets its own name.
    std::vector<TemplateDataset::Value> cells;
    for (const QString& v : values)
        cells.push_back({TemplateDataset::Text, v});
    row->setRows(values.keys(), {cells});
    // The dataset has to be attached under the title's name before ShowReport, which draws the
    // boxes from it.
    report.SetDataset(ReportEngine::TitleDatasetName(), row);
    // The page takes the record's paper size of the workstation.
    report.SetPaperSize(int(WsParams.YS_BLPAGEWIDTH), int(WsParams.YS_BLPAGEHEIGHT));
    // The result of showing is not examined: true means that the layout was loaded and shown, not
    // that paper was printed.
    report.ShowReport(parent, printer);
    return true;
}

QString RecordDocumentFile(const QString& name)
{
    // The name is given without its extension; PrintRecordDocument shows that same bare name in
    // its error message.
    return ProgramFile(name + QStringLiteral(".fr3"));
}
