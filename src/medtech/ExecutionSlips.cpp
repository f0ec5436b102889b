/*
 * Turns executed examination and treatment items into printed execution slips for a line printer
 * on continuous forms. SlipBuilder collects coded text lines row by row, PageSlipLines turns them
 * into printer rows with the feeds between blocks and slips, and DrawSlipPages places those rows
 * on a page document that an output function prints. The row where the last print stopped is kept
 * in the login INI, so that the next slip continues on the same form; PrintSlipLines reads it,
 * runs the steps and stores it again. The remaining functions choose the page that goes with an
 * item and read its drug lines, orders or condition text from the database.
 */
#include "medtech/ExecutionSlips.h"

#include "common/SharedRoutines.h"
#include "core/IniFile.h"
#include "login/LoginIni.h"
#include "db/SqlRoutines.h"
#include "medtech/MedTechRules.h"
#include "print/PageModel.h"
#include "print/TPrintPreview.h"
#include "widgets/RtfCodec.h"

#include <cmath>

namespace {

QString slipSection()
{
    return QString::fromUtf8(SlipIniSection);
}

// Columns of a text on the slip printer: a double-byte character takes two.
int slipColumns(const QString& s)
{
    int n = 0;
    // Counts UTF-16 units: "CT室" is 1 + 1 + 2 = 4 columns, and a character outside the basic
    // plane, being two units, counts four.
    for (const QChar c : s)
        n += c.unicode() < 0x80 ? 1 : 2;
    return n;
}

QString fit(const QString& s, int width)
{
    return FixWidthText(s, width, false);
}

// Each empty string is one row of feed; a count of zero or less adds nothing.
void appendBlank(QStringList& out, int n)
{
    for (int k = 0; k < n; ++k)
        out << QString();
}

}  // namespace

// Reads the form settings and replaces unusable values. Text that is no number converts to 0 and
// so falls under the same range checks as a wrong number. Length has to be read first, because the
// limits of Feed and Position depend on it.
SlipPaper ReadSlipPaper(const IniFile& ini)
{
    const QString s = slipSection();
    SlipPaper p;
    p.Length = ini.readString(s, QStringLiteral("纸张长度"), QStringLiteral("0")).trimmed().toInt();
    // A missing entry reads as 0 and ends here too, giving 66 rows, which is 11 inches at six
    // lines to the inch.
    if (p.Length < 10 || p.Length > 100)
        p.Length = 66;
    p.Feed = ini.readString(s, QStringLiteral("走纸行数"), QStringLiteral("0")).trimmed().toInt();
    // The top margin may take at most a third of the form: with 66 rows a setting of 22 stands,
    // while 23 falls back to 12.
    if (p.Feed <= 0 || 3 * p.Feed > p.Length)
        p.Feed = 12;
    p.Paging = ini.readString(s, QStringLiteral("是否换页"), QStringLiteral("N")).trimmed() == QLatin1String("Y");
    p.Position = ini.readString(s, QStringLiteral("打印位置"), QStringLiteral("0")).trimmed().toInt();
    // Position is a row index within the form, 0 to Length - 1; 0 stands for a fresh form whose
    // top margin has not been fed yet.
    if (p.Position < 0 || p.Position >= p.Length)
        p.Position = 0;
    return p;
}

// Splits the lines into blocks at the marks 8 (gap within a slip) and 9 (end of a slip) and keeps
// a block on one form where it fits. The marks themselves are not printed. pos is the row the next
// line falls on and has to move with each row added to out, or the stored position no longer
// matches the paper. On return paper.Position holds the row for the next print.
QStringList PageSlipLines(const TSlipLines& lines, SlipPaper& paper)
{
    QStringList out;
    const int L = paper.Length;
    const int F = paper.Feed;
    const bool paging = paper.Paging;
    int pos = paper.Position;
    // Only a fresh form gets the top margin here; a print that continues a used form starts right
    // at the saved row.
    if (pos == 0) {
        pos = paging ? F : 2;
        appendBlank(out, pos);
    }
    // Eject after a slip: to the next page's top margin in paging mode, else past the
    // perforation when the page is nearly full, else a gap of four lines.
    auto endOfSlip = [&] {
        if (paging) {
            // With 66 rows, a margin of 12 and pos 40, this feeds 26 + 12 = 38 rows, so the next
            // slip starts on row 12 of the next form.
            appendBlank(out, L - pos + F);
            pos = F;
        } else {
            const int d = L - pos;
            // At pos 62 of 66, d is 4 and six rows are fed, which leads to row 2 of the next form;
            // at pos 50 the plain gap leads to row 54.
            const int n = d <= 6 ? d + 2 : 4;
            appendBlank(out, n);
            pos += n;
            if (pos >= L)
                pos -= L;
        }
    };
    const size_t count = lines.size();
    size_t i = 0;
    // Starts as if a slip had just ended, so that a first block that must move gets the full top
    // margin in paging mode.
    int previousMark = 9;
    while (i < count) {
        size_t j = i;
        while (j < count && lines[j].Code != 8 && lines[j].Code != 9)
            ++j;
        const int n = int(j - i);
        const int rest = L - pos;
        // Two rows at the foot stay free. With 66 rows and pos 50, rest is 16: a block of 14 lines
        // stays and one of 20 moves to the next form. A block already at the top margin is not
        // moved, since a new form would give it no more room.
        if (n > rest - 2 && pos > (paging ? F : 2)) {
            // In paging mode the full margin belongs to the start of a slip; a block that
            // continues a slip after a gap starts on row 2. For pos 50 of 66 and a new pos of 2,
            // the feed is 16 + 2 = 18 rows.
            pos = (paging && previousMark == 9) ? F : 2;
            if (rest + pos >= 1)
                appendBlank(out, rest + pos);
        }
        for (size_t k = i; k < j; ++k) {
            out << lines[k].Text;
            ++pos;
            // Breaks a block that is too long for one form. At row 64 of 66, four blank rows lead
            // over the perforation to row 2. The last two lines are exempt: they still fit on rows
            // 63 and 64, and so are not left alone on the next form.
            if (int(k - i) < n - 2 && pos > L - 3) {
                appendBlank(out, 4);
                pos = 2;
            }
        }
        if (j < count) {
            const int mark = lines[j].Code;
            if (mark == 8) {
                appendBlank(out, 2);
                pos += 2;
                if (pos >= L)
                    pos -= L;
                // A gap that crosses the perforation is filled up to row 2: from pos 65 of 66 the
                // two rows lead to row 1, and one more is added here.
                for (int k = 0; k < 2 && pos < 2; ++k) {
                    appendBlank(out, 1);
                    ++pos;
                }
            } else {
                endOfSlip();
            }
            previousMark = mark;
            i = j + 1;
        } else {
            i = j;
        }
    }
    // Closes the last slip. The builder sets mark 9 only between patients, so a trailing 9 in the
    // input would eject twice. Empty input is ejected as well.
    endOfSlip();
    paper.Position = pos;
    return out;
}

// Draws the rows at fixed line positions, starting at the row where the previous print stopped.
// startRow therefore has to be the position from before PageSlipLines changed it. Text positions
// are in tenths of a millimetre, the paper size in whole millimetres.
void DrawSlipPages(const QStringList& printed, int startRow, int pageLength, PageDocument& doc)
{
    // Six lines to the inch: a line is 25.4/6 mm; the form is 9.5 inches wide.
    const double lineHeight = 254.0 / 6.0;
    // 66 rows of 42.33 tenths are 279.4 mm; rounding up to 280 keeps the last row on the paper.
    const int heightMm = int(std::ceil(pageLength * lineHeight / 10.0));
    doc.setPaper(241, heightMm, 0);
    doc.begin();
    PageTextFont font;
    font.Name = QStringLiteral("宋体");
    font.Size = 10;
    int row = startRow;
    for (const QString& text : printed) {
        // The new page is opened by the next row, not by the last one of a full page, so rows that
        // end exactly at the page end leave no empty page behind. Blank rows count here as well.
        if (row >= pageLength) {
            doc.newPage();
            row = 0;
        }
        if (!text.isEmpty()) {
            QString shown = text;
            // The title lines begin with a tab, which is drawn as eight blanks.
            shown.replace(QLatin1Char('\t'), QStringLiteral("        "));
            doc.addText(60, int(row * lineHeight), 2300, int(lineHeight), font, PageItem::Left, PageItem::Top, false,
                        shown);
        }
        ++row;
    }
    doc.end();
}

QString SlipStateName(const QString& xmzt00)
{
    static const char* const names[] = {"申请", "计价", "收费", "执行", "报告", "疑退", "作废"};
    const int k = xmzt00.trimmed().toInt();
    // Empty text converts to 0 and would read as the first state, hence the length test; "3" gives
    // 执行, while "7" and "03" give an empty text.
    if (xmzt00.trimmed().size() == 1 && k >= 0 && k < 7)
        return QString::fromUtf8(names[k]);
    return {};
}

QString PrescriptionStateName(const QString& cfzt00)
{
    static const char* const names[] = {"未记账", "已记账", "已发药", "作废"};
    const int k = cfzt00.trimmed().toInt();
    if (cfzt00.trimmed().size() == 1 && k >= 0 && k < 4)
        return QString::fromUtf8(names[k]);
    return {};
}

// Chooses the page that goes with an item. A row derived from a prescription or order comes first,
// then related items, then the condition or the details. DCBZ00 "1" and "2" need YZCFID and "0"
// needs ZLDCCF; without that key the row is treated as an ordinary one.
SlipPage SlipPageOf(const SlipRow& row, bool showCondition, bool hasRelated)
{
    const QString dc = row.DCBZ00.trimmed();
    const bool derived = (!row.YZCFID.trimmed().isEmpty() && (dc == u"1" || dc == u"2")) ||
                         (!row.ZLDCCF.trimmed().isEmpty() && dc == u"0");
    if (derived)
        return row.MZZYBZ.trimmed() == u"1" && dc != u"0" ? SlipPage::Orders : SlipPage::Drugs;
    if (hasRelated)
        return SlipPage::Related;
    return showCondition ? SlipPage::Condition : SlipPage::Details;
}

// Finds the outpatient prescription lines that led to the items of this row. MZ_DCXMGZ links an
// item (DCXMID) to its source (LYXMID), which is compared with a column of the prescription line
// chosen by DCBZ00. Rows of other kinds get an empty result without a query.
DbResult SlipDrugLines(DbSession& db, const SlipRow& row)
{
    const QString dc = row.DCBZ00.trimmed();
    if (row.YZCFID.trimmed().isEmpty() || (dc != u"1" && dc != u"2") || row.MZZYBZ.trimmed() != u"0")
        return {};
    QStringList items = row.groupItems;
    if (items.isEmpty())
        items << row.YJDJH0;  // never an item id: no lines
    const QString source = dc == u"1" ? QStringLiteral("COALESCE(NULLIF(trim(b.YFID00),''),NULLIF(trim(b.ZJYFID),''))")
                                      : QStringLiteral("NULLIF(trim(b.PSLBID),'')");
    // The distinct keeps a drug line single when several items of the group lead to it. NULLIF
    // turns blank keys into NULL before the cast to numeric, which would fail on an empty text.
    return db.exec({QStringLiteral("select distinct b.ZB0000, b.CFID00, b.YPMC00, b.YPGG00, b.CSL000, b.JLDW00, "
                                   "f.PCMC00, b.YYSJ00, b.YYSJDW, f.YPYFMC from MZ_DCXMGZ a, YS_CFMX00 b, YF_MZCFMX f "
                                   "where b.CFLSH0=? and a.DCXMID::text = ANY(?) and b.CFID00=f.CFID00 "
                                   "and NULLIF(trim(a.LYXMID),'')::numeric = %1::numeric order by b.ZB0000, b.CFID00")
                        .arg(source),
                    {PadKey(row.YZCFID.trimmed(), 16), items}});
}

namespace {

// DCBZ00 "2" selects by the order line (YZMXID), otherwise by the order (YZID00), which can give
// several lines. YZCFID must not be blank, because the cast to numeric would fail; DerivedDrugPage
// checks this, and SlipPageOf gives Orders only to rows that have it.
DbResult inpatientOrders(DbSession& db, const SlipRow& row)
{
    const QString dc = row.DCBZ00.trimmed();
    return db.exec(
        {QStringLiteral("select YPMC00, YPGG00, MCSL00, JLDW00, LYL000, ZYFYDW from BQ_YPYZMX where %1=?::numeric "
                        "order by YZMXID")
             .arg(dc == u"2" ? QStringLiteral("YZMXID") : QStringLiteral("YZID00")),
         {row.YZCFID.trimmed()}});
}

}  // namespace

DbResult DerivedDrugPage(DbSession& db, const SlipRow& row)
{
    const QString dc = row.DCBZ00.trimmed();
    // For "0" the prescription is named by ZLDCCF and its lines are read directly, without the
    // rule table.
    if (dc == u"0") {
        if (row.ZLDCCF.trimmed().isEmpty())
            return {};
        return db.exec(
            {QStringLiteral("select f.ZB0000, f.CFID00, f.YPMC00, f.YPGG00, f.CSL000, f.JLDW00, f.PCMC00, "
                            "f.YYSJ00, f.YYSJDW, f.YPYFMC from YF_MZCFMX f where f.CFLSH0=? order by f.ZB0000, "
                            "f.CFID00"),
             {PadKey(row.ZLDCCF.trimmed(), 16)}});
    }
    if (row.YZCFID.trimmed().isEmpty() || (dc != u"1" && dc != u"2"))
        return {};
    if (row.MZZYBZ.trimmed() == u"1")
        return inpatientOrders(db, row);
    // Works on a copy so that the caller's row keeps its group; with its own item as the sole
    // group member, the page shows the drugs of this item and not those of the whole group.
    SlipRow own = row;
    own.groupItems = QStringList{row.ZLXMID.trimmed()};
    return SlipDrugLines(db, own);
}

// Cuts the visit's record down to the part from 主诉 to before 处理 and takes out the section 辅助检查.
// Each index is searched in the text as already shortened, so the order of the cuts matters. A
// heading that is not found leaves its cut undone, and a visit without a record gives an empty
// text.
QString ConditionSummary(DbSession& db, qint64 ZYGHID)
{
    const QByteArray rtf =
        db.scalar({QStringLiteral("select BLNR00 from YS_BRBL00 where GHID00=?"), {ZYGHID}}).toByteArray();
    QString text = rtf.isEmpty() ? QString() : RtfToPlainText(rtf);
    const int complaint = text.indexOf(QStringLiteral("主诉"));
    if (complaint > 0)
        text = text.mid(complaint);
    const int handling = text.indexOf(QStringLiteral("处理"));
    // The character before the heading goes too: with 处理 at index 20, the first 19 characters
    // remain.
    if (handling > 0)
        text = text.left(handling - 1);
    const int auxiliary = text.indexOf(QStringLiteral("辅助检查"));
    const int diagnosis = text.indexOf(QStringLiteral("初步诊断"));
    // With the headings at 30 and 50, characters 0 to 28 stay and the text goes on from 49, so the
    // character before 初步诊断 is kept as the separator.
    if (auxiliary > 0 && diagnosis > auxiliary)
        text = text.left(auxiliary - 1) + text.mid(diagnosis - 1);
    return text;
}

SlipLayout SlipLayoutOf(const QString& hospitalShortName, const QString& compactHospital, bool printCondition)
{
    SlipLayout l;
    // A blank setting does not switch the compact form on, even when the hospital's short name is
    // blank too.
    l.compact = !compactHospital.trimmed().isEmpty() && hospitalShortName.trimmed() == compactHospital.trimmed();
    // The compact slip carries no condition lines.
    l.printCondition = printCondition && !l.compact;
    return l;
}

SlipBuilder::SlipBuilder(QString deptName, QString empName, QDateTime now, SlipLayout layout)
    : m_dept(std::move(deptName)), m_emp(std::move(empName)), m_now(std::move(now)), m_layout(layout)
{
}

// Has to run before an unrelated set of rows, as Add compares each row with the one before. "-"
// differs from the empty text of a row without a prescription, so the first row always counts as a
// new group; patient -1 suppresses the end-of-slip mark before the first slip.
void SlipBuilder::Reset()
{
    m_lines.clear();
    m_prescription = QStringLiteral("-");
    m_patient = -1;
    m_visit = -1;
    m_group = 0;
}

namespace {

const QString kHeader =
    QStringLiteral("    项目名称                    金额  数量 次数 开单医生  开单日期 状态 处方号");
const QString kCompactHeader = QStringLiteral(" 项目名称                  金额(数量)");
const QString kCompactRule = QStringLiteral(" _____________________________________");

// A number as the slip prints it: the shortest plain text.
QString slipNumber(const QVariant& v)
{
    // NULL prints as nothing, so a missing dose does not appear as 0.
    return v.isNull() ? QString() : CountText(v.toDouble());
}

}  // namespace

// Title lines carry code 0, by which Add recognises that the patient box follows a title directly
// and needs no gap.
void SlipBuilder::addTitle()
{
    const QString name = m_dept + QStringLiteral("诊疗执行单");
    if (m_layout.compact) {
        // A name of 16 columns gets (38 - 16) / 2 = 11 blanks; a name wider than the line gets
        // none.
        const QString blanks(std::max(0, (38 - slipColumns(name)) / 2), QLatin1Char(' '));
        m_lines.push_back({0, blanks + name});
        m_lines.push_back(
            {0, blanks + QStringLiteral("打印人:") + m_emp + m_now.toString(QStringLiteral("MM.dd HH:mm"))});
        return;
    }
    // Half of what the title leaves of 50 columns, halves to the even number.
    const int blanks = int(std::nearbyint((50 - slipColumns(name)) / 2.0));
    QString t = QString(std::max(0, blanks), QLatin1Char(' ')) + name;
    if (slipColumns(t) % 2 == 1)
        t += QLatin1Char(' ');
    m_lines.push_back({0, QStringLiteral("\t ") + t});
    m_lines.push_back({0, QStringLiteral("\t                        打印人:") + m_emp +
                              m_now.toString(QStringLiteral("MM.dd HH:mm"))});
}

void SlipBuilder::addHeader()
{
    if (m_layout.compact) {
        m_lines.push_back({2, kCompactHeader});
        return;
    }
    m_lines.push_back({2, kHeader});
}

// Writes the patient lines and ends with the column header, which is why Add marks the header as
// done after calling it. The full form shows the registration date for an outpatient and the bed
// for an inpatient, each read from its own table; the compact form returns before that query.
void SlipBuilder::addPatientBox(DbSession& db, const SlipRow& row)
{
    const bool outpatient = row.MZZYBZ.trimmed() == QLatin1String("0");
    if (m_layout.compact) {
        m_lines.push_back(
            {1, QStringLiteral("   姓名 ") + fit(row.BRXM00, 8) + QStringLiteral(" 性别 ") + fit(row.XB0000, 2) +
                    (outpatient ? QStringLiteral(" 门诊号 ") : QStringLiteral(" 住院号 ")) + fit(row.ZYHGHH, 6)});
        m_lines.push_back({1, kCompactRule});
        addHeader();
        return;
    }
    QString labelA, labelB;
    const QString first =
        (outpatient ? db.scalar({QStringLiteral("select ghrq00 from sf_brxxb0 where ghid00=?"), {row.ZYGHID}})
                    : db.scalar({QStringLiteral("select rycwh0 from zy_brxxb0 where zyid00=?"), {row.ZYGHID}}))
            .toString();
    const QString age = row.BRNL00;
    labelA = outpatient ? QStringLiteral("挂号日期│") : QStringLiteral(" 床  号 │");
    labelB = outpatient ? QStringLiteral("│门诊号│") : QStringLiteral("│住院号│");
    // Each drawn character takes two columns, so ──── stands over a field of 8 and ─── over one of
    // 6. A change of a field width has to be made in both border lines as well.
    m_lines.push_back({1, QStringLiteral("   ┌──┬────┬──┬─┬──┬───┬───┬───┬────┬────┐")});
    m_lines.push_back({1, QStringLiteral("   │姓名│") + fit(row.BRXM00, 8) + QStringLiteral("│性别│") +
                              fit(row.XB0000, 2) + QStringLiteral("│年龄│") + fit(age, 6) + labelB +
                              fit(row.ZYHGHH, 6) + QStringLiteral("│") + labelA + fit(first, 8) + QStringLiteral("│")});
    m_lines.push_back({1, QStringLiteral("   └──┴────┴──┴─┴──┴───┴───┴───┴────┴────┘")});
    addHeader();
}

// Writes the prescription's head and its drug lines, all with code 4, so that Add can put later
// items of the same prescription above them. It runs once when the prescription begins, so the
// group items of that first row decide which drugs appear. For inpatient rows SlipDrugLines gives
// nothing and the head stands alone.
void SlipBuilder::addPrescription(DbSession& db, const SlipRow& row, const QString& number)
{
    DbResult r = db.exec({QStringLiteral("select cfzt00, srrq00 from yf_mzcf00 where cflsh0=?"), {PadKey(number, 16)}});
    const bool found = r.next();
    const QString state = found ? PrescriptionStateName(r.text(0)) : QStringLiteral("        ");
    const QString date = found ? r.text(1) : QString();
    // This database keeps no dispenser on the outpatient prescription: the field stays blank.
    const QString dispenser;
    if (m_layout.compact) {
        m_lines.push_back({4, kCompactRule});
        m_lines.push_back({4, QStringLiteral(" 处方号：") + fit(number, 8) + QStringLiteral("  处方状态：") + state});
    } else {
        m_lines.push_back({4, QStringLiteral("        ───────────────────────────────────")});
        m_lines.push_back({4, QStringLiteral("        处方号：") + fit(number, 8) + QStringLiteral("发药人：") +
                                  fit(dispenser, 8) + QStringLiteral("  开单日期：") + fit(date, 8) +
                                  QStringLiteral("  处方状态：") + state});
    }
    DbResult drugs = SlipDrugLines(db, row);
    if (drugs.size() == 0)
        return;
    m_lines.push_back({4, m_layout.compact
                              ? QStringLiteral(" 组  药品[规格]   /次量/频次/持续/用法")
                              : QStringLiteral("        组别  药品                规格        次量    频次    "
                                               "持续    用法")});
    // A start value that differs even from an empty group number, so that the first group gets no
    // dividing line above it.
    QString group = QStringLiteral("\x01");
    while (drugs.next()) {
        auto t = [&](const char* f) { return drugs.text(f).trimmed(); };
        if (t("ZB0000") != group) {
            if (group != QStringLiteral("\x01"))
                m_lines.push_back({4, m_layout.compact
                                          ? QStringLiteral(" ____________________________________")
                                          : QStringLiteral("        ───────────────────────────────────")});
            group = t("ZB0000");
        }
        const QString dose = slipNumber(drugs.value("CSL000")) + t("JLDW00");
        const QString days = slipNumber(drugs.value("YYSJ00")) + t("YYSJDW");
        if (m_layout.compact)
            m_lines.push_back({4, QLatin1Char(' ') + fit(t("ZB0000"), 2) + t("YPMC00") + u'[' + t("YPGG00") + u']' +
                                      dose + u'/' + t("PCMC00") + u'/' + days + u'/' + t("YPYFMC")});
        else
            m_lines.push_back({4, QStringLiteral("        ") + fit(t("ZB0000"), 6) + fit(t("YPMC00"), 20) +
                                      fit(t("YPGG00"), 12) + fit(dose, 8) + fit(t("PCMC00"), 8) + fit(days, 8) +
                                      t("YPYFMC")});
    }
}

// Adds what belongs to the single item, directly below it: the executed detail line, the inpatient
// orders or the condition with the description. Other pages add nothing, and neither does a
// reprint for its detail line.
void SlipBuilder::addPageLines(DbSession& db, const SlipRow& row, bool reprint)
{
    if (row.page == SlipPage::Details && !reprint && !row.detailLineId.trimmed().isEmpty()) {
        DbResult d = db.exec({QStringLiteral("select xmmc00,jgdw00,sl0000,ckz000,zxrxm0,zxrq00,zxsj00 from yj_ywmx00 "
                                             "where yjdjh0=? and id0000=?::numeric"),
                              {row.YJDJH0, row.detailLineId.trimmed()}});
        if (!d.next())
            return;
        auto t = [&](int c) { return d.text(c).trimmed(); };
        if (m_layout.compact) {
            m_lines.push_back({3, QStringLiteral(" 子项目名称                数    量")});
            m_lines.push_back(
                {3, QLatin1Char(' ') + fit(t(0), 26) + fit(slipNumber(d.value(2)) + u'[' + t(1) + u']', 10)});
        } else {
            m_lines.push_back(
                {3,
                 QStringLiteral("        子项目名称              单位  数量  参考值  执行医生  执行日期  执行时间")});
            m_lines.push_back({3, QStringLiteral("        ") + fit(t(0), 24) + fit(t(1), 8) +
                                      fit(slipNumber(d.value(2)), 4) + fit(t(3), 8) + fit(t(4), 10) + fit(t(5), 10) +
                                      t(6)});
        }
        return;
    }
    if (row.page == SlipPage::Orders && row.MZZYBZ.trimmed() == u"1") {
        DbResult o = inpatientOrders(db, row);
        if (o.size() == 0)
            return;
        // Code 5 keeps the order lines apart from the prescription lines of code 4: Add's search
        // for the insertion point stops at them, so a further item of the same order comes after
        // them.
        m_lines.push_back({5, m_layout.compact ? QStringLiteral(" 药  品[规  格]           次    量")
                                               : QStringLiteral("        药品            规格        次量    总数量")});
        while (o.next()) {
            auto t = [&](int c) { return o.text(c).trimmed(); };
            const QString dose = slipNumber(o.value(2)) + t(3);
            if (m_layout.compact)
                m_lines.push_back({5, QLatin1Char(' ') + fit(t(0) + u'[' + t(1) + u']', 26) + fit(dose, 10)});
            else
                m_lines.push_back({5, QStringLiteral("        ") + fit(t(0), 16) + fit(t(1), 12) + fit(dose, 8) +
                                          fit(slipNumber(o.value(4)) + t(5), 10)});
            // A detail execution prints the first order line only.
            if (!row.detailLineId.trimmed().isEmpty())
                break;
        }
        return;
    }
    if (row.page == SlipPage::Condition && m_layout.printCondition && !m_layout.compact) {
        for (const QString& line : ConditionSummary(db, row.ZYGHID).split(u'\n', Qt::SkipEmptyParts))
            m_lines.push_back({3, QStringLiteral("        ") + line.trimmed()});
        const QStringList description = row.SM0000.split(u'\n');
        for (int i = 0; i < description.size(); ++i) {
            // An empty description leaves no bare label; when just its first line is blank, the
            // following lines are printed indented without the label.
            if (i == 0 && description[i].trimmed().isEmpty())
                continue;
            m_lines.push_back({3, (i == 0 ? QStringLiteral("        说明:") : QString(16, QLatin1Char(' '))) +
                                      description[i].trimmed()});
        }
    }
}

QString SlipBuilder::itemLine(const SlipRow& row, bool reprint, const QString& count) const
{
    if (m_layout.compact) {
        const double amount = row.ZJE000;
        // Up to 99 the amount keeps two decimals and up to 999 one: 12.5 prints as 12.50 and 125.5
        // as 125.5.
        const QString money = amount > 999  ? QString::asprintf("%5f", amount)
                              : amount > 99 ? QString::asprintf("%5.1f", amount)
                                            : QString::asprintf("%5.2f", amount);
        return QLatin1Char(' ') + fit(row.ZLXMJC, 26) + fit(money.trimmed() + u'(' + count + u')', 9) +
               (reprint && row.XMZT00.trimmed() == u"3" ? QStringLiteral("补") : QString());
    }
    // A first print always reads 执行. On a reprint an item in state "3" is marked 补打, and another
    // one shows the name of its present state.
    const QString word =
        !reprint ? QStringLiteral("执行")
                 : (row.XMZT00.trimmed() == QLatin1String("3") ? QStringLiteral("补打") : SlipStateName(row.XMZT00));
    const QString r =
        word + QLatin1Char(' ') + (row.YZCFID.trimmed().isEmpty() ? QStringLiteral("无") : row.YZCFID.trimmed());
    return QStringLiteral("    ") + fit(row.ZLXMJC, 20) + QString::asprintf("%12.2f  ", row.ZJE000) +
           QStringLiteral("  ") + fit(CountText(row.SL0000), 5) + fit(count, 3) + fit(row.KDYSXM, 10) +
           fit(row.KDRQ00, 9) + r;
}

// Appends one item and whatever must stand around it: a title for a new patient, a box for a new
// visit or specialty group, a rule with the header for a new prescription. Rows have to come
// sorted by patient, visit and prescription, since each is compared only with its predecessor and
// a returning patient would start a second slip.
void SlipBuilder::Add(DbSession& db, const SlipRow& row, bool reprint, double executedCount)
{
    const QString dc = row.DCBZ00.trimmed();
    const bool derived = dc == QLatin1String("1") || dc == QLatin1String("2");
    const QString p = derived ? row.YZCFID.trimmed() : QString();
    bool newGroup = false;
    if (p != m_prescription) {
        m_prescription = p;
        newGroup = true;
    }
    // Rows of other categories count as group 0, so a change between a group and none also opens a
    // new box.
    const qint64 group = row.LBBH00.trimmed() == u"4" ? row.ZYZBID : 0;
    bool header = false;
    if (row.BRID00 != m_patient) {
        if (m_patient != -1)
            m_lines.push_back({9, {}});
        addTitle();
        m_patient = row.BRID00;
        // Forces the visit branch below, so that a new slip gets its patient box.
        m_visit = -1;
    }
    if (row.ZYGHID != m_visit) {
        // Directly after a title no gap mark is set; title and box stay in one block and are not
        // parted by a form change.
        if (!m_lines.empty() && m_lines.back().Code != 0)
            m_lines.push_back({8, {}});
        m_visit = row.ZYGHID;
        addPatientBox(db, row);
        header = true;
    } else if (!m_layout.compact && group != m_group && (group > 0 || m_group > 0)) {
        // Another specialty group of the same visit begins a box of its own.
        for (int k = 0; k < 3; ++k)
            m_lines.push_back({8, {}});
        addPatientBox(db, row);
        header = true;
    }
    // After plain item lines the existing header still serves. It is repeated when prescription,
    // detail or order lines have come in between.
    if (!header && newGroup && !m_lines.empty() && m_lines.back().Code != 2) {
        m_lines.push_back(
            {2, m_layout.compact ? kCompactRule : QStringLiteral("    ─────────────────────────────────────")});
        addHeader();
    }
    DbResult rec = db.exec(
        {QStringLiteral(
             "select zxcs00 from yj_ywzxjl where yjdjh0=? order by zxrq00 desc,zxsj00 desc,zxcs00 desc limit 1"),
         {row.YJDJH0}});
    // The latest execution record decides the count; without one, a reprint takes the row's own
    // ZXSL00 and a first print the count passed in.
    const QString c = rec.next() ? rec.text(0).trimmed() : CountText(reprint ? row.ZXSL00 : executedCount);
    const SlipLine item{2, itemLine(row, reprint, c)};
    if (p.isEmpty() || newGroup) {
        m_lines.push_back(item);
        if (!p.isEmpty())
            addPrescription(db, row, p);
    } else {
        // Items of one prescription stand above its lines, however late they are executed.
        size_t at = m_lines.size();
        // With a first item followed by five lines of code 4, the second item steps back over
        // those five and lands right below the first.
        while (at > 0 && m_lines[at - 1].Code == 4)
            --at;
        m_lines.insert(m_lines.begin() + qsizetype(at), item);
    }
    addPageLines(db, row, reprint);
    // Stored last, because the box decision above needs the group of the previous row.
    m_group = group;
}

// Has the form of a TSlipOutput, so it can serve as the output of PrintSlipLines; its result then
// decides whether the new position is stored.
bool PrintSlipDocument(const PageDocument& doc)
{
    TPrintPreview preview;
    preview.Document() = doc;
    preview.PrintJobTitle = QStringLiteral("诊疗执行单");
    return preview.Print();
}

// Pages, draws and outputs the lines, then stores where the form stands. With reset the form
// counts as fresh, for paper newly set to its top edge.
bool PrintSlipLines(const TSlipLines& lines, bool reset, const TSlipOutput& output)
{
    IniFile ini(LoginIniPath());
    SlipPaper paper = ReadSlipPaper(ini);
    if (reset)
        paper.Position = 0;
    // Taken before PageSlipLines overwrites Position with the row after the print.
    const int start = paper.Position;
    const QStringList printed = PageSlipLines(lines, paper);
    PageDocument doc;
    DrawSlipPages(printed, start, paper.Length, doc);
    // After a failed output the stored position stays as it was, so a repeat starts from the same
    // row.
    if (!output(doc))
        return false;
    ini.writeString(slipSection(), QStringLiteral("打印位置"), QString::number(paper.Position));
    ini.save(LoginIniPath());
    return true;
}
