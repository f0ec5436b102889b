#include "medtech/ExecutionSlips.h"

#include "common/SharedRoutines.h"
#include "core/IniFile.h"
#include "core/LoginIni.h"
#include "medtech/MedTechRules.h"
#include "print/PageModel.h"
#include "print/TPrintPreview.h"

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
    for (const QChar c : s)
        n += c.unicode() < 0x80 ? 1 : 2;
    return n;
}

QString fit(const QString& s, int width)
{
    return FixWidthText(s, width, false);
}

void appendBlank(QStringList& out, int n)
{
    for (int k = 0; k < n; ++k)
        out << QString();
}

}  // namespace

TSlipPaper ReadSlipPaper(const IniFile& ini)
{
    const QString s = slipSection();
    TSlipPaper p;
    p.Length = ini.readString(s, QStringLiteral("纸张长度"), QStringLiteral("0")).trimmed().toInt();
    if (p.Length < 10 || p.Length > 100)
        p.Length = 66;
    p.Feed = ini.readString(s, QStringLiteral("走纸行数"), QStringLiteral("0")).trimmed().toInt();
    if (p.Feed <= 0 || 3 * p.Feed > p.Length)
        p.Feed = 12;
    p.Paging = ini.readString(s, QStringLiteral("是否换页"), QStringLiteral("N")).trimmed() == QLatin1String("Y");
    p.Position = ini.readString(s, QStringLiteral("打印位置"), QStringLiteral("0")).trimmed().toInt();
    if (p.Position < 0 || p.Position >= p.Length)
        p.Position = 0;
    return p;
}

QStringList PageSlipLines(const TSlipLines& lines, TSlipPaper& paper)
{
    QStringList out;
    const int L = paper.Length;
    const int F = paper.Feed;
    const bool paging = paper.Paging;
    int pos = paper.Position;
    if (pos == 0) {
        pos = paging ? F : 2;
        appendBlank(out, pos);
    }
    // Eject after a slip: to the next page's top margin in paging mode, else past the
    // perforation when the page is nearly full, else a gap of four lines.
    auto endOfSlip = [&] {
        if (paging) {
            appendBlank(out, L - pos + F);
            pos = F;
        } else {
            const int d = L - pos;
            const int n = d <= 6 ? d + 2 : 4;
            appendBlank(out, n);
            pos += n;
            if (pos >= L)
                pos -= L;
        }
    };
    const size_t count = lines.size();
    size_t i = 0;
    int previousMark = 9;
    while (i < count) {
        size_t j = i;
        while (j < count && lines[j].Code != 8 && lines[j].Code != 9)
            ++j;
        const int n = int(j - i);
        const int rest = L - pos;
        if (n > rest - 2 && pos > (paging ? F : 2)) {
            pos = (paging && previousMark == 9) ? F : 2;
            if (rest + pos >= 1)
                appendBlank(out, rest + pos);
        }
        for (size_t k = i; k < j; ++k) {
            out << lines[k].Text;
            ++pos;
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
    endOfSlip();
    paper.Position = pos;
    return out;
}

void DrawSlipPages(const QStringList& printed, int startRow, int pageLength, TPageDocument& doc)
{
    // Six lines to the inch: a line is 25.4/6 mm; the form is 9.5 inches wide.
    const double lineHeight = 254.0 / 6.0;
    const int heightMm = int(std::ceil(pageLength * lineHeight / 10.0));
    doc.setPaper(241, heightMm, 0);
    doc.begin();
    TPageFont font;
    font.Name = QStringLiteral("宋体");
    font.Size = 10;
    int row = startRow;
    for (const QString& text : printed) {
        if (row >= pageLength) {
            doc.newPage();
            row = 0;
        }
        if (!text.isEmpty()) {
            QString shown = text;
            shown.replace(QLatin1Char('\t'), QStringLiteral("        "));
            doc.addText(60, int(row * lineHeight), 2300, int(lineHeight), font, TPageItem::Left, TPageItem::Top, false,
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

TSlipBuilder::TSlipBuilder(QString deptName, QString empName, QDateTime now)
    : m_dept(std::move(deptName)), m_emp(std::move(empName)), m_now(std::move(now))
{
}

void TSlipBuilder::Reset()
{
    m_lines.clear();
    m_prescription = QStringLiteral("-");
    m_patient = -1;
    m_visit = -1;
}

void TSlipBuilder::addPatientBox(DbSession& db, const TSlipRow& row)
{
    const bool outpatient = row.MZZYBZ.trimmed() == QLatin1String("0");
    QString labelA, labelB, first;
    if (outpatient) {
        labelA = QStringLiteral("挂号日期│");
        labelB = QStringLiteral("│门诊号│");
        first = db.scalar(QStringLiteral("select ghrq00 from sf_brxxb0 where ghid00=?"), {row.ZYGHID}).toString();
    } else {
        labelA = QStringLiteral(" 床  号 │");
        labelB = QStringLiteral("│住院号│");
        first = db.scalar(QStringLiteral("select rycwh0 from zy_brxxb0 where zyid00=?"), {row.ZYGHID}).toString();
    }
    m_lines.push_back({1, QStringLiteral("   ┌──┬────┬──┬─┬──┬───┬───┬───┬────┬────┐")});
    m_lines.push_back({1, QStringLiteral("   │姓名│") + fit(row.BRXM00, 8) + QStringLiteral("│性别│") + fit(row.XB0000, 2) +
                              QStringLiteral("│年龄│") + fit(row.BRNL00, 6) + labelB + fit(row.ZYHGHH, 6) +
                              QStringLiteral("│") + labelA + fit(first, 8) + QStringLiteral("│")});
    m_lines.push_back({1, QStringLiteral("   └──┴────┴──┴─┴──┴───┴───┴───┴────┴────┘")});
    m_lines.push_back(
        {2, QStringLiteral("    项目名称                    金额  数量 次数 开单医生  开单日期 状态 处方号")});
}

void TSlipBuilder::addPrescription(DbSession& db, const QString& number)
{
    DbResult r = db.exec(QStringLiteral("select cfzt00,srrq00 from yf_mzcf00 where cflsh0=?"), {number});
    QString state = QStringLiteral("        ");
    QString date = QStringLiteral("        ");
    if (r.next()) {
        state = PrescriptionStateName(r.text(0));
        date = r.text(1);
    }
    // This database keeps no dispenser on the outpatient prescription: the field stays blank.
    m_lines.push_back({4, QStringLiteral("        ───────────────────────────────────")});
    m_lines.push_back({4, QStringLiteral("        处方号：") + fit(number, 8) + QStringLiteral("发药人：") +
                              fit(QString(), 8) + QStringLiteral("  开单日期：") + fit(date, 8) +
                              QStringLiteral("  处方状态：") + state});
}

void TSlipBuilder::Add(DbSession& db, const TSlipRow& row, bool reprint, double executedCount)
{
    const QString dc = row.DCBZ00.trimmed();
    const bool derived = dc == QLatin1String("1") || dc == QLatin1String("2");
    const QString p = derived ? row.YZCFID.trimmed() : QString();
    bool newGroup = false;
    if (p != m_prescription) {
        m_prescription = p;
        newGroup = true;
    }
    bool header = false;
    if (row.BRID00 != m_patient) {
        if (m_patient != -1)
            m_lines.push_back({9, {}});
        const QString name = m_dept + QStringLiteral("诊疗执行单");
        // Half of what the title leaves of 50 columns, halves to the even number.
        const int blanks = int(std::nearbyint((50 - slipColumns(name)) / 2.0));
        QString t = QString(std::max(0, blanks), QLatin1Char(' ')) + name;
        if (slipColumns(t) % 2 == 1)
            t += QLatin1Char(' ');
        m_lines.push_back({0, QStringLiteral("\t ") + t});
        m_lines.push_back({0, QStringLiteral("\t                        打印人:") + m_emp +
                                  m_now.toString(QStringLiteral("MM.dd HH:mm"))});
        m_patient = row.BRID00;
        m_visit = -1;
    }
    if (row.ZYGHID != m_visit) {
        if (!m_lines.empty() && m_lines.back().Code != 0)
            m_lines.push_back({8, {}});
        m_visit = row.ZYGHID;
        addPatientBox(db, row);
        header = true;
    }
    if (!header && newGroup && !m_lines.empty() && m_lines.back().Code != 2) {
        m_lines.push_back({2, QStringLiteral("    ─────────────────────────────────────")});
        m_lines.push_back(
            {2, QStringLiteral("    项目名称                    金额  数量 次数 开单医生  开单日期 状态 处方号")});
    }
    const QString word = !reprint ? QStringLiteral("执行")
                                  : (row.XMZT00.trimmed() == QLatin1String("3") ? QStringLiteral("补打")
                                                                                 : SlipStateName(row.XMZT00));
    const QString r = word + QLatin1Char(' ') + (row.YZCFID.trimmed().isEmpty() ? QStringLiteral("无") : row.YZCFID.trimmed());
    DbResult rec = db.exec(
        QStringLiteral("select zxcs00 from yj_ywzxjl where yjdjh0=? order by zxrq00 desc,zxsj00 desc,zxcs00 desc limit 1"), {row.YJDJH0});
    const QString c = rec.next() ? rec.text(0).trimmed()
                                         : CountText(reprint ? row.ZXSL00 : executedCount);
    const TSlipLine item{2, QStringLiteral("    ") + fit(row.ZLXMJC, 20) + QString::asprintf("%12.2f  ", row.ZJE000) +
                                QStringLiteral("  ") + fit(CountText(row.SL0000), 5) + fit(c, 3) + fit(row.KDYSXM, 10) +
                                fit(row.KDRQ00, 9) + r};
    if (p.isEmpty() || newGroup) {
        m_lines.push_back(item);
        if (!p.isEmpty())
            addPrescription(db, p);
    } else {
        // Items of one prescription stand above its lines, however late they are executed.
        size_t at = m_lines.size();
        while (at > 0 && m_lines[at - 1].Code == 4)
            --at;
        m_lines.insert(m_lines.begin() + qsizetype(at), item);
    }
}

bool PrintSlipDocument(const TPageDocument& doc)
{
    TPrintPreview preview;
    preview.Document() = doc;
    preview.PrintJobTitle = QStringLiteral("诊疗执行单");
    return preview.Print();
}

bool PrintSlipLines(const TSlipLines& lines, bool reset, const TSlipOutput& output)
{
    IniFile ini(LoginIniPath());
    TSlipPaper paper = ReadSlipPaper(ini);
    if (reset)
        paper.Position = 0;
    const int start = paper.Position;
    const QStringList printed = PageSlipLines(lines, paper);
    TPageDocument doc;
    DrawSlipPages(printed, start, paper.Length, doc);
    if (!output(doc))
        return false;
    ini.writeString(slipSection(), QStringLiteral("打印位置"), QString::number(paper.Position));
    ini.save(LoginIniPath());
    return true;
}
