/*
 * Holds a prescription's drug lines as rows of named fields, some shown as grid columns and others
 * carried unseen. Rows come from the database through LoadLines or one at a time through
 * AppendLine, after which SetDrug fills in the chosen drug with its price, usage and frequency.
 * The number of executions follows from frequency and days, so it is worked out after both are
 * set. Amount and Rows read the rows back for the total and for callers. Colours are not stored:
 * data() derives them from the row's fields and a few model-wide flags whenever a view asks.
 */
#include "prescription/PrescriptionLines.h"
#include "db/DbResult.h"
#include "db/DbSession.h"
#include "db/SqlRoutines.h"
#include "core/TextRoutines.h"

#include <QGuiApplication>
#include <QPalette>
#include <cmath>
#include "prescription/PrescriptionRecords.h"
#include "prescription/ReviewLights.h"

namespace {

CachedRowsModel::Column RxGridColumn(const char* field, const char* title, bool readOnly = false)
{
    CachedRowsModel::Column c;
    c.field = QString::fromLatin1(field);
    c.title = QString::fromUtf8(title);
    c.readOnly = readOnly;
    // The doses, totals, days and counts are numbers: full-width digits typed are ordinary.
    c.number = c.field == QLatin1String("CSL000") || c.field == QLatin1String("YPZSL0") ||
               c.field == QLatin1String("YYSJ00") || c.field == QLatin1String("ZXCS00");
    return c;
}

}  // namespace

// Besides the grid columns the rows carry the written fields, such as the ids behind the shown
// names, and six more that are not in WrittenFields. Among these, CFMXZT and CXBZ00 decide the
// row's colours.
PrescriptionLinesModel::PrescriptionLinesModel(QObject* parent) : CachedRowsModel(parent)
{
    setColumns(GridColumns());
    for (const QString& f : WrittenFields())
        addField(f);
    for (const char* f : {"CFID00", "CFLSH0", "CFMXZT", "CFSFFZ", "CXBZ00", "SFXS00"})
        addField(QString::fromLatin1(f));
}

QList<CachedRowsModel::Column> PrescriptionLinesModel::GridColumns()
{
    QList<Column> c;
    c << RxGridColumn("ZB0000", "组别") << RxGridColumn("YPMC00", "药  品  名  称", true)
      << RxGridColumn("YPGG00", "规    格", true) << RxGridColumn("CSL000", "每次剂量\n数量")
      << RxGridColumn("JLDW00", "每次剂量\n单位", true) << RxGridColumn("YFMC", "用  法", true)
      << RxGridColumn("PCMC", "频  次", true) << RxGridColumn("YYSJ00", "持续用药\n数量")
      << RxGridColumn("LCDW", "持续用药\n单位", true) << RxGridColumn("YPZSL0", "药品总量\n数量")
      << RxGridColumn("CFDW00", "药品总量\n单位", true) << RxGridColumn("ZXCS00", "执行次数")
      << RxGridColumn("PSMC", "皮试", true) << RxGridColumn("YYZF00", "嘱  咐") << RxGridColumn("LSDJ00", "单 价", true)
      << RxGridColumn("SFZBY0", "自备") << RxGridColumn("YBLB00", "医保类别", true)
      << RxGridColumn("ZFBL00", "自付比率", true) << RxGridColumn("CQLY00", "超期理由", true)
      << RxGridColumn("CFTHBZ", "退回\n原因", true) << RxGridColumn("THYY00", "退回\n说明", true)
      << RxGridColumn("ZFFSBZ", "自费标志");
    // The picks are attached by position: 15 is SFZBY0, 16 YBLB00, 19 CFTHBZ and 21 ZFFSBZ, with
    // the width limit below on 13, YYZF00. A column inserted or moved above shifts these numbers,
    // and they must be changed with it.
    c[15].pickCodes = {QStringLiteral("Y"), QStringLiteral("N")};
    c[15].pickNames = {QStringLiteral("是"), QStringLiteral("否")};
    c[16].pickCodes = {QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"),
                       QStringLiteral("8")};
    c[16].pickNames = {QStringLiteral("甲类"), QStringLiteral("乙类"), QStringLiteral("民族"), QStringLiteral("非医保"),
                       QStringLiteral("医保")};
    c[19].pickCodes = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                       QStringLiteral("4")};
    c[19].pickNames = {QStringLiteral("正常"), QStringLiteral("错误"), QStringLiteral("缺药"), QStringLiteral("缺钱"),
                       QStringLiteral("其他")};
    c[21].pickCodes = c[15].pickCodes;
    c[21].pickNames = c[15].pickNames;
    c[13].maxColumns = 30;
    return c;
}

// Holds ids and not the names joined in for display: YFID00, PCID00 and PSLBID are here, YFMC,
// PCMC and PSMC are not. The list is built once and handed out by reference.
const QStringList& PrescriptionLinesModel::WrittenFields()
{
    static const QStringList fields{
        QStringLiteral("YPNM00"), QStringLiteral("YPMC00"), QStringLiteral("YPGG00"), QStringLiteral("LSDJ00"),
        QStringLiteral("YFID00"), QStringLiteral("PCID00"), QStringLiteral("CSL000"), QStringLiteral("JLDW00"),
        QStringLiteral("YYSJ00"), QStringLiteral("YYSJDW"), QStringLiteral("YYZF00"), QStringLiteral("ZB0000"),
        QStringLiteral("PSLBID"), QStringLiteral("SFZBY0"), QStringLiteral("YPZSL0"), QStringLiteral("CFDW00"),
        QStringLiteral("ZHL000"), QStringLiteral("ZQCS00"), QStringLiteral("ZFBL00"), QStringLiteral("YBLB00"),
        QStringLiteral("THBZ00"), QStringLiteral("ZXCS00"), QStringLiteral("TSYS00"), QStringLiteral("CQLY00"),
        QStringLiteral("F2J000"), QStringLiteral("ZFFSBZ")};
    return fields;
}

void PrescriptionLinesModel::LoadLines(DbSession& db, const QString& cflsh0)
{
    const QString no = cflsh0.trimmed();
    // The left joins keep a line whose usage, frequency or skin test has no match; its name is
    // then null. The join to YS_CFXXB0 is an inner one, so lines without a header row do not load.
    // The header's THBZ00 is renamed CFTHBZ because a.* already brings the line's own THBZ00.
    // Sorting by ZB0000 keeps the lines of a group together.
    load(
        db.exec({QStringLiteral("select a.*,'0' as CFMXZT,'N' as CFSFFZ,b.THBZ00 as CFTHBZ,b.THYY00,f.YPYFMC as YFMC,"
                                "p.PCMC00 as PCMC,p.ZQDW00 as LCDW,s.PSMC00 as PSMC"
                                " from YS_CFMX00 a join YS_CFXXB0 b on a.CFLSH0=b.CFLSH0"
                                " left join BM_YPYF00 f on f.YFID00=a.YFID00 left join BM_PC0000 p on p.PCID00=a.PCID00"
                                " left join BM_PS0000 s on s.PSID00=a.PSLBID"
                                " where a.CFLSH0=? order by a.ZB0000,a.CFID00"),
                 {no.isEmpty() ? QString() : PadKey(no, PrescriptionNoWidth)}}));
}

// The maps are copies with the unseen fields included, so later edits of the model do not reach
// them.
std::vector<QVariantMap> PrescriptionLinesModel::Rows() const
{
    std::vector<QVariantMap> rows;
    rows.reserve(size_t(rowCount()));
    for (int r = 0; r < rowCount(); ++r) {
        QVariantMap m;
        for (const QString& f : fields())
            m.insert(f, value(r, f));
        rows.push_back(m);
    }
    return rows;
}

// Quantity, price and the SFZBY0 flag go as texts to PrescriptionAmount, which does the reckoning;
// a line whose total has not been worked out yet takes part with a blank quantity.
Money PrescriptionLinesModel::Amount() const
{
    std::vector<AmountLine> lines;
    for (int r = 0; r < rowCount(); ++r)
        lines.push_back(
            {text(r, QStringLiteral("YPZSL0")), text(r, QStringLiteral("LSDJ00")), text(r, QStringLiteral("SFZBY0"))});
    return PrescriptionAmount(lines);
}

// With copyLast the new line takes over usage, frequency, days and group of the line before it,
// but no drug, dose or total. ZXCS00 is not copied either and stays unset until UpdateExecutions
// runs. On an empty model copyLast has no effect.
int PrescriptionLinesModel::AppendLine(bool copyLast)
{
    // Taken before appendRow, since afterwards the last row would be the new one.
    const int last = rowCount() - 1;
    QVariantMap copied;
    if (copyLast && last >= 0)
        for (const char* f : {"YFID00", "YFMC", "PCID00", "PCMC", "LCDW", "ZQCS00", "YYSJDW", "YYSJ00", "ZB0000"})
            copied.insert(QString::fromLatin1(f), value(last, QString::fromLatin1(f)));
    const int row = appendRow();
    setValue(row, QStringLiteral("SFZBY0"), QStringLiteral("N"));
    setValue(row, QStringLiteral("ZFFSBZ"), QStringLiteral("N"));
    setValue(row, QStringLiteral("CFMXZT"), QStringLiteral("0"));
    setValue(row, QStringLiteral("CFSFFZ"), QStringLiteral("N"));
    setValue(row, QStringLiteral("THBZ00"), QStringLiteral("0"));
    for (auto it = copied.begin(); it != copied.end(); ++it) {
        // Text that is no number also converts to 0, so blank days are skipped just like "0" and
        // the field is left unset.
        if (it.key() == QStringLiteral("YYSJ00") && it.value().toString().trimmed().toDouble() == 0)
            continue;
        if (it.key() == QStringLiteral("ZB0000") && it.value().toString().trimmed().isEmpty())
            continue;
        setValue(row, it.key(), it.value());
    }
    return row;
}

// Puts drug d into the row, replacing the former drug's name, units, price, insurance data and
// note. The keys of d are case-sensitive, so ypmclb and ypmc02 must be present in lower case.
// Dose, usage and frequency change only under o.defaults.
void PrescriptionLinesModel::SetDrug(int row, const QVariantMap& d, const DrugOptions& o)
{
    auto v = [&d](const char* f) { return d.value(QString::fromLatin1(f)); };
    auto t = [&d](const char* f) { return d.value(QString::fromLatin1(f)).toString().trimmed(); };
    setValue(row, QStringLiteral("YPNM00"), v("YPNM00"));
    QString name = t("YPMC00");
    // When ypmclb is "1", rule No takes ypmc02 and rule M takes YPMC00; for other values it is the
    // other way round. Under the remaining rule the name is YPMC00 whatever ypmclb says.
    if (o.nameRule == YesNoM::No)
        name = t("ypmclb") == QStringLiteral("1") ? t("ypmc02") : t("YPMC00");
    else if (o.nameRule == YesNoM::M)
        name = t("ypmclb") == QStringLiteral("1") ? t("YPMC00") : t("ypmc02");
    setValue(row, QStringLiteral("YPMC00"), name);
    setValue(row, QStringLiteral("YPGG00"), v("YPGG00"));
    setValue(row, QStringLiteral("JLDW00"), v("JLDW00"));
    setValue(row, QStringLiteral("CFDW00"), v("MZFYDW"));
    setValue(row, QStringLiteral("LSDJ00"), UnitPrice(t("LSJ000"), t("K2J000"), t("M2J000")));
    setValue(row, QStringLiteral("ZHL000"), v("M2J000"));
    // Self-pay overrides the drug's own insurance data: the ratio becomes 1 and the class "7",
    // which lineColour counts as self-paid.
    if (o.selfPay) {
        setValue(row, QStringLiteral("ZFBL00"), QStringLiteral("1"));
        setValue(row, QStringLiteral("YBLB00"), QStringLiteral("7"));
    } else {
        setValue(row, QStringLiteral("ZFBL00"),
                 t("ZFBL00").isEmpty() ? QVariant() : QVariant(WithoutTrailingZeros(t("ZFBL00"))));
        setValue(row, QStringLiteral("YBLB00"), t("YBLB00").isEmpty() ? QVariant() : QVariant(t("YBLB00")));
    }
    setValue(row, QStringLiteral("F2J000"), v("F2J000"));
    if (o.defaults) {
        if (!o.dose.trimmed().isEmpty())
            setValue(row, QStringLiteral("CSL000"), WithoutTrailingZeros(o.dose.trimmed()));
        // A line that shares its group with others keeps its usage, and a grouped line keeps its
        // frequency and days even when it is alone in the group. GroupRows counts the row itself,
        // hence the comparison with 1.
        const bool grouped = !text(row, QStringLiteral("ZB0000")).trimmed().isEmpty();
        const bool alone = !grouped || GroupRows(row).size() <= 1;
        if (alone && text(row, QStringLiteral("PSLBID")).trimmed().isEmpty() && !t("YFID00").isEmpty())
            SetUsage(row, t("YFID00"), t("YPYFMC"));
        if (!grouped && !t("PCID00").isEmpty()) {
            SetFrequency(row, t("PCID00"), t("PCMC00"), t("YYSJDW"), v("ZQCS00"));
            if (!t("ZQS000").isEmpty())
                setValue(row, QStringLiteral("YYSJ00"), WithoutTrailingZeros(t("ZQS000")));
        }
    }
    // Has to follow the frequency and days set above, as it multiplies them. The total quantity is
    // then cleared because it was worked out for the former drug; it must be calculated anew
    // before Amount counts the line.
    UpdateExecutions(row);
    setValue(row, QStringLiteral("THBZ00"), QStringLiteral("0"));
    setValue(row, QStringLiteral("THYY00"), QVariant());
    setValue(row, QStringLiteral("YPZSL0"), QVariant());
    // A drug that needs a skin test takes the usual one.
    if (!o.skinTestId.isEmpty() && text(row, QStringLiteral("PSMC")).trimmed().isEmpty() &&
        t("SFPSYY") == QStringLiteral("Y")) {
        // The shown name and the written id are set together. This comes after the default usage,
        // which is withheld from a line that already has a PSLBID; set earlier, the test would
        // keep the drug's usage out.
        setValue(row, QStringLiteral("PSMC"), QStringLiteral("皮试"));
        setValue(row, QStringLiteral("PSLBID"), o.skinTestId);
    }
    setValue(row, QStringLiteral("YYZF00"), t("MRYYZF").isEmpty() ? QVariant() : QVariant(t("MRYYZF")));
}

QVariant PrescriptionLinesModel::UnitPrice(const QString& stockPrice, const QString& stockFactor,
                                           const QString& unitFactor)
{
    // The price of one prescription unit, exact: the stock unit's price over the base
    // units of a stock unit times the base units of a prescription unit.
    const Money price = Money::parseOr0(stockPrice);
    const double k2j = stockFactor.trimmed().toDouble();
    const double m2j = unitFactor.trimmed().toDouble();
    // A blank or unreadable stock factor converts to 0 and gives a null price instead of a
    // division by zero.
    if (k2j <= 0)
        return {};
    // A stock unit at 30.00 with 100 base units, and 10 base units to the prescription unit, gives
    // 30.00 / 100 * 10 = 3.00. Rounding happens once, at the end, to the smallest unit Money
    // holds.
    return Money::fromUnits(qint64(std::llround(double(price.units()) / k2j * m2j))).toDb();
}

// Empty texts are stored as null. Other rows of the same group are left alone, so a usage meant
// for the whole group has to be set on the rows GroupRows gives.
void PrescriptionLinesModel::SetUsage(int row, const QString& yfid, const QString& name)
{
    setValue(row, QStringLiteral("YFID00"), yfid.isEmpty() ? QVariant() : QVariant(yfid));
    setValue(row, QStringLiteral("YFMC"), name.isEmpty() ? QVariant() : QVariant(name));
}

// The period unit goes into two fields: YYSJDW is written, LCDW is the column the grid shows.
// ZXCS00 is not recalculated here, so a caller follows up with UpdateExecutions, as SetDrug does.
void PrescriptionLinesModel::SetFrequency(int row, const QString& pcid, const QString& name, const QString& periodUnit,
                                          const QVariant& timesPerPeriod)
{
    setValue(row, QStringLiteral("PCMC"), name.isEmpty() ? QVariant() : QVariant(name));
    setValue(row, QStringLiteral("YYSJDW"), periodUnit.isEmpty() ? QVariant() : QVariant(periodUnit));
    setValue(row, QStringLiteral("LCDW"), periodUnit.isEmpty() ? QVariant() : QVariant(periodUnit));
    setValue(row, QStringLiteral("ZQCS00"), timesPerPeriod);
    setValue(row, QStringLiteral("PCID00"), pcid.isEmpty() ? QVariant() : QVariant(pcid));
}

// Both factors are cut to whole numbers before multiplying: 3 times over 5 periods give 15, while
// 2.5 times over 3 give 2 * 3 = 6. A factor that is blank, unreadable or below 1 clears the count,
// and a count typed by hand is overwritten.
void PrescriptionLinesModel::UpdateExecutions(int row)
{
    bool a = false, b = false;
    const double times = text(row, QStringLiteral("ZQCS00")).trimmed().toDouble(&a);
    const double days = text(row, QStringLiteral("YYSJ00")).trimmed().toDouble(&b);
    const qint64 t = qint64(times), d = qint64(days);
    if (a && b && t > 0 && d > 0)
        setValue(row, QStringLiteral("ZXCS00"), t * d);
    else
        setValue(row, QStringLiteral("ZXCS00"), QVariant());
}

// The row itself is among the results, and the rows of a group need not be adjacent. An ungrouped
// row gives an empty list, not a list of the other ungrouped rows.
QList<int> PrescriptionLinesModel::GroupRows(int row) const
{
    QList<int> rows;
    const QString group = text(row, QStringLiteral("ZB0000")).trimmed();
    if (group.isEmpty())
        return rows;
    for (int r = 0; r < rowCount(); ++r)
        if (text(r, QStringLiteral("ZB0000")).trimmed() == group)
            rows << r;
    return rows;
}

// ---- review lights ----------------------------------------------------------------------------

void PrescriptionLinesModel::SetReviewLightColumn(const QString& field, bool westernGrid)
{
    m_lightField = field.toUpper();
    m_westernGrid = westernGrid;
    // Comes last, as it finds the column to repaint through the field name just set.
    RefreshReviewLights();
}

int PrescriptionLinesModel::ReviewLight(int row) const
{
    bool ok = false;
    const int light = text(row, QStringLiteral("TSYS00")).trimmed().toInt(&ok);
    // -1 stands for no light, which keeps a blank or unreadable value apart from a stored 0.
    return ok ? light : -1;
}

void PrescriptionLinesModel::SetReviewLight(int row, int light)
{
    setValue(row, QStringLiteral("TSYS00"), light);
    // The value sits in TSYS00, which GridColumns does not show, while its colour appears in the
    // light column; that cell must be announced separately to be repainted.
    const int c = columnOf(m_lightField);
    if (c >= 0)
        emit dataChanged(index(row, c), index(row, c), {Qt::BackgroundRole});
}

QVariant PrescriptionLinesModel::data(const QModelIndex& idx, int role) const
{
    // The review light is asked first, so in its column it covers the row's background. Without a
    // valid colour the query falls through to the row colours and then to the base model.
    if (role == Qt::BackgroundRole && idx.isValid() && idx.column() == columnOf(m_lightField)) {
        const QColor c =
            ReviewLightColour(CurrentLightScale(), value(idx.row(), QStringLiteral("TSYS00")), m_westernGrid);
        if (c.isValid())
            return c;
    }
    if ((role == Qt::ForegroundRole || role == Qt::BackgroundRole) && idx.isValid()) {
        const QVariant c = lineColour(idx.row(), idx.column(), role);
        if (c.isValid())
            return c;
    }
    return CachedRowsModel::data(idx, role);
}

void PrescriptionLinesModel::RefreshReviewLights()
{
    const int c = columnOf(m_lightField);
    // data() reads the light scale afresh on each query, so announcing the column is enough to
    // bring in new colours. An empty model is skipped because its last row would be -1.
    if (c >= 0 && rowCount() > 0)
        emit dataChanged(index(0, c), index(rowCount() - 1, c), {Qt::BackgroundRole});
}

// ---- row colours ------------------------------------------------------------------------------

void PrescriptionLinesModel::SetRowColours(const QColor& templateBackground, bool insuredBlue)
{
    m_templateBackground = templateBackground;
    // Reverses the blue rule in lineColour: set, it marks the insured lines, otherwise the
    // self-paid ones.
    m_insuredBlue = insuredBlue;
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::ForegroundRole, Qt::BackgroundRole});
}

void PrescriptionLinesModel::SetReturnedPrescription(bool returned)
{
    if (m_returned == returned)
        return;
    // The flag affects only the text colour, so the background role is not announced.
    m_returned = returned;
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::ForegroundRole});
}

bool PrescriptionLinesModel::AnyCancelledOut() const
{
    for (int r = 0; r < rowCount(); ++r)
        if (text(r, QStringLiteral("CXBZ00")).trimmed() == QStringLiteral("+"))
            return true;
    return false;
}

QVariant PrescriptionLinesModel::lineColour(int row, int column, int role) const
{
    // The later rules win, as each paints over the one before.
    QVariant foreground, background;
    const bool nameColumn = columns().value(column).field.toUpper() == QStringLiteral("YPMC00");
    // Read-only columns are written in teal, except the drug name, which is read-only too but
    // keeps the normal colour.
    if (columns().value(column).readOnly && !nameColumn)
        foreground = QColor(0, 128, 128);
    const QString state = text(row, QStringLiteral("CFMXZT")).trimmed();
    // State "1" marks quoted lines and "2" a template's lines; black text replaces the teal on
    // their tinted background.
    if (state == QStringLiteral("1")) {
        background = QColor(232, 245, 255);
        foreground = QColor(Qt::black);
    } else if (state == QStringLiteral("2")) {
        background = m_templateBackground;
        foreground = QColor(Qt::black);
    }
    const QString returned = text(row, QStringLiteral("THBZ00")).trimmed();
    // A returned line takes the button grey even if it was quoted or came from a template, whose
    // tint is overwritten.
    if (!returned.isEmpty() && returned != QStringLiteral("0"))
        background = QGuiApplication::palette().color(QPalette::Button);
    const QString klass = text(row, QStringLiteral("YBLB00")).trimmed();
    const bool selfPaid = klass.isEmpty() || klass == QStringLiteral("7");
    // A line of class "5" turns blue only when m_insuredBlue is set, one of class "7" or without a
    // class only when it is not.
    if (m_insuredBlue ? !selfPaid : selfPaid)
        foreground = QColor(Qt::blue);
    // Tested last, so red wins over blue, black and teal.
    if (text(row, QStringLiteral("CXBZ00")).trimmed() == QStringLiteral("+") || m_returned)
        foreground = QColor(Qt::red);
    // Stays an invalid QVariant when no rule applied, which sends data() on to the base model's
    // colour.
    return role == Qt::ForegroundRole ? foreground : background;
}
