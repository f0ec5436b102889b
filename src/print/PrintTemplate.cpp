/*
 * Reads a print template from its control tables and works out the text its labels, boxes, date
 * items' fields and grid cells show. A load first collects the table rows in m_tables, then asks
 * for and fills the parameters, runs the main query, copies the items out and builds the grids
 * with their columns and their query. Both queries go through OpenQuery, which notes a refused or
 * failed statement in QueryRefused, and that makes the load fail. The text routines draw on
 * MainData, the current row of GridData, SqlParams and PrintValues, so they come after a load.
 */
#include "print/PrintTemplate.h"
#include "print/PrintHelpers.h"

#include "common/DbErrorText.h"

#include "db/DataModule.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"
#include "core/ProgramFolder.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "core/TextRoutines.h"

#include <QDateTime>
#include <cmath>

namespace {

const QString kReportCaption = QStringLiteral("报表");

// A database null becomes an empty string, so the items read from the tables need no null checks
// of their own.
QString str(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

// Numbers of the template tables: integer columns, but a designer may have stored
// "12.0" or a text; what is not a number reads as 0.
int num(const QVariant& v)
{
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return 0;
    // A value outside the int range reads as 0, since the cast below would otherwise be undefined
    // or wrap.
    if (d > 2147483647.0 || d < -2147483648.0)
        return 0;
    return int(std::lround(d));
}

// The 64-bit partner of num, used for colours. The limit of 9.0e18 lies just below the largest
// qint64, so llround cannot overflow; anything beyond it reads as 0.
qint64 num64(const QVariant& v)
{
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok && std::isfinite(d) && std::fabs(d) < 9.0e18 ? qint64(std::llround(d)) : 0;
}

bool flag(const QVariant& v)
{
    // Just the text "1" counts as yes. A null, "0", "true" or "1.0" reads as false.
    return v.toString().trimmed() == QLatin1String("1");
}

// Drops trailing blanks and control characters, line breaks and tabs included, up to U+0020.
// Leading blanks stay, as they may be meant as an indent.
QString rtrim(QString s)
{
    while (!s.isEmpty() && s.back().unicode() <= 0x20)
        s.chop(1);
    return s;
}

// "yyyy年mm月dd日", the form the hospital's printed forms carry.
using printing::chineseDate;

// The integer a text names; 0 for a text that names none (a template's number fields may be blank).
int intOr0(const QString& s)
{
    // Stricter than num: the text must be a whole number, so "12.0" gives 0 here.
    bool ok = false;
    const int n = s.trimmed().toInt(&ok);
    return ok ? n : 0;
}

}  // namespace

// ---------------------------------------------------------------------------------
// Numbers

QString FormatTemplateNumber(double v)
{
    // Catches negative zero as well, which would otherwise print as "-0"; infinities and NaN also
    // print as "0".
    if (v == 0 || !std::isfinite(v))
        return QStringLiteral("0");
    // Fifteen significant digits hide the binary remainder of a sum: 0.1 + 0.2 prints as "0.3",
    // where seventeen digits would show 0.30000000000000004.
    return QString::number(v, 'g', 15);
}

// Rounds to two decimals, an exact half going to the even cent. 2.675 becomes "2.6750000000": 267
// cents with the rest "50000000", an exact half, and 267 is odd, so the result is 2.68. 2.665 has
// 266 cents, already even, and stays 2.66.
double RoundTo2Even(double v)
{
    // Larger values are returned unrounded; below the limit the cents stay under 1e17 and fit a
    // qint64.
    if (!std::isfinite(v) || std::fabs(v) >= 1e15)
        return v;
    // The decimal digits of the value as it was meant (2.675, not 2.67499999…).
    const QString t = QString::number(std::fabs(v), 'f', 10);
    const qsizetype dot = t.indexOf(u'.');
    const qint64 whole = t.left(dot).toLongLong();
    const QString frac = t.mid(dot + 1);
    qint64 cents = whole * 100 + frac.left(2).toLongLong();
    const QString rest = frac.mid(2);
    // The rest and the half have the same number of digits, so comparing them as text gives the
    // same order as comparing them as numbers.
    const QString half = QStringLiteral("5") + QString(rest.size() - 1, u'0');
    const int cmp = rest.compare(half);
    if (cmp > 0 || (cmp == 0 && cents % 2 != 0))
        ++cents;
    // The digits were taken from the absolute value, so the sign is put back here and negative
    // numbers round as their positive counterparts do.
    const double r = double(cents) / 100.0;
    return v < 0 ? -r : r;
}

// Text that is no finite number gives 0. Through ok, which may be null, a caller can tell that 0
// from a stored one; the division in Calculate depends on the difference.
double TemplateNumber(const QString& text, bool* ok)
{
    bool good = false;
    double d = text.trimmed().toDouble(&good);
    if (!good || !std::isfinite(d)) {
        good = false;
        d = 0;
    }
    if (ok)
        *ok = good;
    return d;
}

// ---------------------------------------------------------------------------------
// Grid records

bool TxxGridCol::hasPageContent() const
{
    // PageType 0 admits page content, 1 total content and 2 both. DataType 1 or 2 counts as
    // content even when the column has no text for its summary.
    return (PageType == 0 || PageType == 2) && (!PageSet.Text.isEmpty() || DataType == 1 || DataType == 2);
}

bool TxxGridCol::hasTotalContent() const
{
    return (PageType == 1 || PageType == 2) && (!TotalSet.Text.isEmpty() || DataType == 1 || DataType == 2);
}

// The depth of the deepest column heading, 0 for a grid without columns. LoadGrids pads the other
// columns to this depth.
int TxxGrid::headerLevels() const
{
    size_t most = 0;
    for (const TxxGridCol& c : Cols)
        most = std::max(most, c.Heads.size());
    return int(most);
}

// ---------------------------------------------------------------------------------
// Loading

struct GridColRow {
    // Sequence names the grid the column belongs to, ColId its position in that grid; LoadGrids
    // joins columns to grids by these two.
    int Sequence = 0;
    int ColId = 0;
    QString Caption, Field;
    int Align = 0, Width = 0, PageType = 0, DataType = 0;
    QString DataName;
    bool Visual = false, Print = false, Fixed = false;
};

// The rows of one load as the tables hold them. OpenTemplateTables fills it, and ReadHeader,
// BuildTemplate and LoadGrids copy from it without touching the control tables again.
struct TPrintTemplate::Tables {
    bool headerFound = false;
    // The values of the t_ctltemp row by position; the order is that of the select in
    // OpenTemplateTables, and ReadHeader relies on it.
    QVariantList header;
    std::vector<TxxLabel> labels;
    std::vector<TxxEdit> edits;
    std::vector<TxxDate> dates;
    std::vector<TxxLine> lines;
    std::vector<TxxGrid> grids;  // without columns
    std::vector<GridColRow> cols;
    std::vector<TSqlParamList> params;
    std::vector<SqlListRow> sqlList;
};

// A null session is allowed: db() then falls back to the program's own connection each time it is
// asked.
TPrintTemplate::TPrintTemplate(DbSession* db) : m_db(db) {}

DbSession& TPrintTemplate::db() const
{
    if (m_db)
        return *m_db;
    // Thrown as a DbError so that a missing connection takes the same path as a failed query; both
    // OpenTemplateTables and OpenQuery call db() inside their try blocks.
    if (!frmDB)
        throw DbError(QStringLiteral("数据库没有连接"));
    return frmDB->DBHis;
}

// Empties what a load fills item by item. MainData and GridData are left alone, and a dataset that
// is still open is not queried again by BuildTemplate or LoadGrids.
void TPrintTemplate::ClearItems()
{
    Labels.clear();
    Lines.clear();
    Edits.clear();
    Dates.clear();
    Grids.clear();
    SqlParams.clear();
    SqlList.clear();
    AltSql.clear();
    LastError.clear();
}

bool TPrintTemplate::LoadTemplate(const QVariantList& Params, int ParamCount, const QString& SysId_, int TempId_)
{
    // A negative count is raised to 0, because mid takes a negative length as "everything to the
    // end". A count beyond the list gives the whole list.
    CallerParams = Params.mid(0, std::max(0, ParamCount));
    SysId = SysId_;
    ProgramFolder = ::ProgramFolder();
    return LoadById(TempId_);
}

// Loads another template under the SysId already set. The state is reset first because OpenQuery
// can set QueryRefused but does not clear it, and XT_PAGE goes on counting from PageCounter.
bool TPrintTemplate::LoadById(int TempId_)
{
    ClearItems();
    PageCounter = 0;
    TempId = TempId_;
    QueryRefused = false;
    // LastError holds the reason when this step fails. A cancelled parameter dialog or a refused
    // statement also makes the load fail, but leaves LastError empty.
    if (!OpenTemplateTables())
        return false;
    // A template whose statement could not run has nothing true to show: its box said why.
    return BuildTemplate() && !QueryRefused;
}

namespace {

// One template's rows of a control table, in the table's order.
struct TemplateRows {
    // A reference, so the session must outlive this object.
    DbSession& s;
    // The system id and the template id, in the order of the two placeholders in read.
    QVariantList key;

    DbResult read(const QString& select, const QString& order) const
    {
        return s.exec({select + QStringLiteral(" where f_sysid=? and f_tempid=?") + order, key});
    }
};

// A column of a control table and where its stored value goes in the item read from it.
// The readers below are these lists: a column added to a table is one line of its list.
template <class Item> struct TemplateColumn {
    QString name;
    // Converts the stored value and puts it into the item, so readItems needs no knowledge of the
    // field's type.
    std::function<void(Item&, const QVariant&)> store;
};

template <class Item> TemplateColumn<Item> text(const char* name, QString Item::*field)
{
    // The member pointer is captured by value; the function outlives this call, and a captured
    // reference would dangle.
    return {QLatin1String(name), [field](Item& i, const QVariant& v) { i.*field = str(v); }};
}

template <class Item> TemplateColumn<Item> trimmedText(const char* name, QString Item::*field)
{
    return {QLatin1String(name), [field](Item& i, const QVariant& v) { i.*field = str(v).trimmed(); }};
}

template <class Item> TemplateColumn<Item> number(const char* name, int Item::*field)
{
    return {QLatin1String(name), [field](Item& i, const QVariant& v) { i.*field = num(v); }};
}

// Goes through num64, as num would turn a colour value beyond the int range into 0.
template <class Item> TemplateColumn<Item> colour(const char* name, qint64 Item::*field)
{
    return {QLatin1String(name), [field](Item& i, const QVariant& v) { i.*field = num64(v); }};
}

template <class Item> TemplateColumn<Item> yes(const char* name, bool Item::*field)
{
    return {QLatin1String(name), [field](Item& i, const QVariant& v) { i.*field = flag(v); }};
}

// The four columns of a font: F_FontName<n>, F_FontSize<n>, F_FontStyle<n>, F_FontColor<n>.
template <class Item> std::vector<TemplateColumn<Item>> font(TemplateFont Item::*field, const char* suffix = "")
{
    // An empty suffix serves tables with one font; t_CtlGrid has two, told apart by "1" for the
    // header and "2" for the detail rows.
    const QString n = QLatin1String(suffix);
    return {
        {QStringLiteral("F_FontName") + n, [field](Item& i, const QVariant& v) { (i.*field).Name = str(v); }},
        {QStringLiteral("F_FontSize") + n, [field](Item& i, const QVariant& v) { (i.*field).Size = num(v); }},
        {QStringLiteral("F_FontStyle") + n,
         [field](Item& i, const QVariant& v) { (i.*field).Style = str(v).trimmed(); }},
        {QStringLiteral("F_FontColor") + n, [field](Item& i, const QVariant& v) { (i.*field).Color = num64(v); }},
    };
}

// Joins the groups in the order given, so a font's four columns can stand in the middle of a
// table's list.
template <class Item>
std::vector<TemplateColumn<Item>> columns(std::initializer_list<std::vector<TemplateColumn<Item>>> groups)
{
    std::vector<TemplateColumn<Item>> out;
    for (const auto& g : groups)
        out.insert(out.end(), g.begin(), g.end());
    return out;
}

// Every row of one template in a control table, each read into an item through its columns.
template <class Item>
std::vector<Item> readItems(const TemplateRows& rows, const char* table, const std::vector<TemplateColumn<Item>>& cols,
                            const char* order = " order by F_Sequence")
{
    // The names are selected in the order of cols, which is why value i of a row belongs to column
    // i below.
    QStringList names;
    for (const auto& c : cols)
        names << c.name;
    auto q = rows.read(QStringLiteral("select ") + names.join(QStringLiteral(", ")) + QStringLiteral(" from ") +
                           QLatin1String(table),
                       QLatin1String(order));
    std::vector<Item> out;
    while (q.next()) {
        // A fresh item per row, so nothing of the row before carries over.
        Item item;
        for (int i = 0; i < int(cols.size()); ++i)
            cols[size_t(i)].store(item, q.value(i));
        out.push_back(item);
    }
    return out;
}

// The label's name gets "Design" appended while it is read; names of edits, dates, lines and grids
// are kept as stored.
std::vector<TxxLabel> readLabels(const TemplateRows& rows)
{
    using L = TxxLabel;
    return readItems<L>(
        rows, "t_CtlLabel",
        columns<L>(
            {{{QStringLiteral("F_NameEG"), [](L& l, const QVariant& v) { l.Name = str(v) + QStringLiteral("Design"); }},
              text("F_Caption", &L::Caption),
              text("F_Field", &L::Field),
              yes("F_Print", &L::Print)},
             font(&L::Font),
             {number("F_HAlign", &L::HAlign), number("F_VAlign", &L::VAlign), yes("F_Disperse", &L::Disperse),
              yes("F_MulLine", &L::MulLine), number("F_Left", &L::Left), number("F_Top", &L::Top),
              number("F_Height", &L::Height), number("F_Width", &L::Width), yes("F_Visual", &L::Visual)}}));
}

std::vector<TxxEdit> readEdits(const TemplateRows& rows)
{
    using E = TxxEdit;
    return readItems<E>(
        rows, "t_CtlEdit",
        columns<E>({{number("F_Sequence", &E::Sequence), text("F_NameEG", &E::Name), text("F_Field", &E::Field),
                     number("F_HAlign", &E::HAlign), number("F_VAlign", &E::VAlign), yes("F_Disperse", &E::Disperse),
                     yes("F_Print", &E::Print), number("F_Left", &E::Left), number("F_Top", &E::Top),
                     number("F_Width", &E::Width), number("F_Height", &E::Height)},
                    font(&E::Font),
                    {yes("F_Visual", &E::Visual)}}));
}

std::vector<TxxDate> readDates(const TemplateRows& rows)
{
    using D = TxxDate;
    return readItems<D>(
        rows, "t_CtlDate",
        columns<D>({{number("F_Sequence", &D::Sequence), text("F_NameEG", &D::Name), text("F_Field", &D::Field),
                     yes("F_Print", &D::Print), number("F_Left", &D::Left), number("F_Top", &D::Top),
                     number("F_Width", &D::Width), number("F_Height", &D::Height)},
                    font(&D::Font),
                    {yes("F_Visual", &D::Visual)}}));
}

std::vector<TxxLine> readLines(const TemplateRows& rows)
{
    using L = TxxLine;
    return readItems<L>(rows, "t_CtlLine",
                        {text("F_NameEG", &L::Name), colour("F_Color", &L::Color), yes("F_Print", &L::Print),
                         number("F_Left", &L::Left), number("F_Top", &L::Top), number("F_Length", &L::Length),
                         number("F_Direction", &L::Direction), number("F_ThickNess", &L::ThickNess),
                         yes("F_Visual", &L::Visual)});
}

// The rows of all the template's grids come in one list; LoadGrids sorts them out by Sequence and
// ColId.
std::vector<GridColRow> readGridColumns(const TemplateRows& rows)
{
    using C = GridColRow;
    return readItems<C>(rows, "t_CtlGridCol",
                        {number("F_Sequence", &C::Sequence), number("F_ColID", &C::ColId),
                         text("F_ColCaption", &C::Caption), text("F_ColField", &C::Field),
                         number("F_ColAlign", &C::Align), number("F_ColWidth", &C::Width),
                         number("F_ColPageType", &C::PageType), number("F_ColDataType", &C::DataType),
                         text("F_ColDataName", &C::DataName), yes("F_ColVisual", &C::Visual),
                         yes("F_ColPrint", &C::Print), yes("F_ColFixed", &C::Fixed)},
                        " order by F_Sequence, F_ColID");
}

// The grids come without their columns, which LoadGrids adds. BorderWidth is three times the
// stored style plus one: style 0 gives 1, style 1 gives 4, style 2 gives 7.
std::vector<TxxGrid> readGrids(const TemplateRows& rows)
{
    using G = TxxGrid;
    return readItems<G>(
        rows, "t_CtlGrid",
        columns<G>({{number("F_Sequence", &G::Sequence), text("F_NameEG", &G::Name), text("F_Sql", &G::Sql),
                     number("F_Pack", &G::Pack), trimmedText("F_MasterField", &G::MasterField),
                     number("F_FixRows", &G::FixRows), number("F_Rows", &G::Rows), colour("F_FixColor", &G::FixColor),
                     colour("F_DetailColor", &G::DetailColor), colour("F_LineColor", &G::LineColor),
                     yes("F_Visual", &G::Visual), number("F_Left", &G::Left), number("F_Top", &G::Top),
                     number("F_Width", &G::Width), number("F_Height", &G::Height), number("F_FixHeight", &G::FixHeight),
                     number("F_DetailHeight", &G::DetailHeight)},
                    font(&G::HeaderFont, "1"),
                    font(&G::DetailFont, "2"),
                    {yes("F_PrintHeader", &G::PrintHeader),
                     yes("F_PrintDetail", &G::PrintDetail),
                     yes("F_PrintColor", &G::PrintColor),
                     yes("F_PrintVLine", &G::PrintVLine),
                     yes("F_PrintHLine", &G::PrintHLine),
                     number("F_Interval", &G::Interval),
                     // The stored border style (0, 1, 2 …) is drawn that many thirds thicker.
                     {QStringLiteral("F_BorderStyle"), [](G& g, const QVariant& v) { g.BorderWidth = num(v) * 3 + 1; }},
                     colour("F_BorderColor", &G::BorderColor),
                     yes("F_FillAll", &G::FillAll)}}));
}

// One row per parameter name: the one holding both its smallest sequence and its smallest id.
std::vector<TSqlParamList> readParams(DbSession& s, const QString& sysId, const QString& id)
{
    std::vector<TSqlParamList> out;
    // The inner and the outer select each filter by system and template, so the pair is bound
    // twice, in the order of the placeholders.
    auto q = s.exec(
        {QStringLiteral("select a.F_Sequence, a.F_ParamID, a.F_ParamName, a.F_ValueType, a.F_EditType, a.F_ComboStr "
                        "from t_sqlparams a ,(select f_paramname,min(f_sequence) f_sequence,min(f_paramid) f_paramid "
                        "from t_sqlparams where f_sysid=? and f_tempid=? group by f_paramname) b "
                        "where a.f_sysid=? and a.f_tempid=? and a.f_sequence=b.f_sequence and a.f_paramid=b.f_paramid "
                        "order by a.F_Sequence,a.F_ParamID"),
         {sysId, id, sysId, id}});
    while (q.next()) {
        TSqlParamList p;
        p.Sequence = num(q.value(0));
        p.ParamId = num(q.value(1));
        p.Param.Name = str(q.value(2));
        p.Param.ValueType = num(q.value(3));
        p.Param.EditType = num(q.value(4));
        p.Param.ComboStr = str(q.value(5));
        out.push_back(p);
    }
    return out;
}

}  // namespace

// Reads all the rows into a local Tables and hands it to m_tables at the very end, so a failure
// halfway leaves the member as it was. Errors are not thrown on to the caller: they end in
// LastError and false.
bool TPrintTemplate::OpenTemplateTables()
{
    auto t = std::make_shared<Tables>();
    const QString id = QString::number(TempId);
    try {
        DbSession& s = db();
        const TemplateRows rows{s, {SysId, id}};
        {
            auto q = rows.read(QStringLiteral("select F_Pack, F_Sql, F_Zoom, F_NameCn, F_Width, F_Height, F_Color, "
                                              "F_BorderColor, F_Orientation, F_DataSrc, F_Model, F_ModelDirect, "
                                              "F_ModelColCount, F_ModelRowCount, F_MENUSHOW from t_ctltemp"),
                               QString());
            if (q.next()) {
                t->headerFound = true;
                // The count must match the select list above, and a new column also needs its line
                // in ReadHeader.
                for (int i = 0; i < 15; ++i)
                    t->header << q.value(i);
            }
        }
        if (!t->headerFound) {
            LastError = QStringLiteral("打印模板%1不存在").arg(TempId);
            return false;
        }
        t->labels = readLabels(rows);
        t->edits = readEdits(rows);
        t->dates = readDates(rows);
        t->lines = readLines(rows);
        t->cols = readGridColumns(rows);
        t->grids = readGrids(rows);
        t->params = readParams(s, SysId, id);
        auto q =
            rows.read(QStringLiteral("select F_NAMECN, F_SQL from t_SQLlist"), QStringLiteral(" order by F_Sequence"));
        while (q.next())
            t->sqlList.push_back({str(q.value(0)), str(q.value(1))});
    } catch (const DbError& e) {
        LastError = e.text();
        return false;
    }
    // Rows per page of the first grid: what its area holds below the fixed rows.
    RowsPerPage = 20;
    // With a height of 300, two fixed rows of 25 and detail rows of 20, (300 - 50) / 20 = 12.5
    // gives 12 full rows. Without a grid, or with a detail height of 0, the 20 stays.
    if (!t->grids.empty()) {
        const TxxGrid& g = t->grids.front();
        if (g.DetailHeight > 0)
            RowsPerPage = int(std::floor(double(g.Height - g.FixRows * g.FixHeight) / g.DetailHeight));
    }
    // A grid area lower than its fixed rows would give no row (or fewer) per page, and
    // the page total divides by it: a page holds at least one row.
    RowsPerPage = std::max(1, RowsPerPage);
    m_tables = t;
    return true;
}

// Reads the values by their position in the select of OpenTemplateTables. A null or a text that is
// no number becomes 0.
void TPrintTemplate::ReadHeader()
{
    const QVariantList& h = m_tables->header;
    Pack = num(h.value(0));
    MainSql = str(h.value(1));
    // Kept to two decimals: a stored 1.256 becomes 1.26.
    Zoom = std::round(h.value(2).toString().toDouble() * 100.0) / 100.0;
    TemplateName = str(h.value(3));
    PaperWidth = num(h.value(4));
    PaperHeight = num(h.value(5));
    Color = num64(h.value(6));
    BorderColor = num64(h.value(7));
    Orientation = num(h.value(8));
    DataSrc = num(h.value(9));
    Model = num(h.value(10));
    ModelDirect = num(h.value(11));
    ModelColCount = num(h.value(12));
    ModelRowCount = num(h.value(13));
    MenuShow = num(h.value(14)) == 1;
}

// The order matters: the parameters must be complete before the main query and the grid query bind
// them, and AltSql must be known before LoadGrids picks the grids' statements.
bool TPrintTemplate::BuildTemplate()
{
    ReadHeader();
    SqlList = m_tables->sqlList;
    // Parameters and queries belong to DataSrc 0; for other values no statement is run here.
    if (DataSrc == 0 && !m_tables->params.empty()) {
        SqlParams = m_tables->params;
        // The user is asked when at least one parameter's name does not begin with "XT"; a
        // template with nothing but XT parameters loads without a dialog.
        bool ask = false;
        for (const TSqlParamList& p : SqlParams)
            if (!p.Param.Name.startsWith(QLatin1String("XT")))
                ask = true;
        if (ask && ParamDialog) {
            ParamDialogRequest r;
            r.TemplateName = TemplateName;
            // The dialog gets the template's own list, so what it stores there is in place for the
            // statements below.
            r.Params = &SqlParams;
            r.TempId = TempId;
            r.SqlList = SqlList;
            // A cancelled dialog ends the load before the items are copied, so labels, lines,
            // edits, dates and grids stay empty.
            if (!ParamDialog(r))
                return false;
            AltSql = r.AltSql;
        }
        // Done after the dialog, because a name beginning with CS_ takes the display text of
        // another parameter, which the user may just have entered.
        for (TSqlParamList& p : SqlParams)
            if (IsTemplateFieldName(p.Param.Name))
                p.Param.SqlValue = GetFieldText(p.Param.Name);
    }
    // A refusal here does not stop the building; it is kept in QueryRefused, and LoadById returns
    // false at the end.
    if (DataSrc == 0 && !MainSql.trimmed().isEmpty() && !MainData->isOpen())
        OpenQuery(*MainData, MainSql, SqlParams);
    Labels = m_tables->labels;
    Lines = m_tables->lines;
    Edits = m_tables->edits;
    Dates = m_tables->dates;
    LoadGrids();
    return true;
}

// Builds each grid from its row and its columns, then runs the grid query. All grids share the one
// GridData, so at most one statement is run for them.
void TPrintTemplate::LoadGrids()
{
    bool gridQueryTried = false;
    for (TxxGrid g : m_tables->grids) {
        // A statement chosen in the parameter dialog replaces that of each grid.
        g.Sql = !AltSql.isEmpty() ? AltSql : g.Sql;
        // Columns are placed by their F_ColID. The array holds every position a column
        // names, so an id beyond the row count leaves gaps instead of writing past it.
        int size = 0;
        int rows = 0;
        for (const GridColRow& c : m_tables->cols)
            if (c.Sequence == g.Sequence) {
                ++rows;
                size = std::max(size, c.ColId + 1);
            }
        // Three columns with the ids 0, 1 and 4 give five places; 2 and 3 keep Present false and
        // are passed over when the summaries are worked out.
        g.Cols.assign(size_t(std::max(size, rows)), TxxGridCol{});
        for (const GridColRow& c : m_tables->cols) {
            if (c.Sequence != g.Sequence || c.ColId < 0)
                continue;
            TxxGridCol& col = g.Cols[size_t(c.ColId)];
            // Should two rows name the same position, the later one replaces the earlier; without
            // the reset its headings would be added to those already there.
            col = TxxGridCol{};
            col.Present = true;
            // "A|B" gives two heading levels, A above B; a caption without a bar gives one.
            for (const QString& level : c.Caption.split(u'|'))
                col.Heads.push_back({level, false});
            col.Field = c.Field;
            col.Align = c.Align;
            col.PageType = c.PageType;
            col.DataType = c.DataType;
            // The first bar parts the page summary's text from the total's: "小计|合计" gives "小计" for
            // the page and "合计" for the total. Without a bar both get the whole text.
            const qsizetype bar = c.DataName.indexOf(u'|');
            col.PageSet.Text = bar < 0 ? c.DataName : c.DataName.left(bar);
            col.TotalSet.Text = bar < 0 ? c.DataName : c.DataName.mid(bar + 1);
            col.Width = c.Width;
            col.Visual = c.Visual;
            col.Print = c.Print;
            col.Fixed = c.Fixed;
        }
        for (const TxxGridCol& col : g.Cols) {
            if (!col.Present)
                continue;
            g.HasPageSummary = g.HasPageSummary || col.hasPageContent();
            g.HasTotalSummary = g.HasTotalSummary || col.hasTotalContent();
        }
        // Every column gets as many header levels as the deepest; a missing level repeats
        // the one above it, so that the drawing merges them into one tall cell.
        const int levels = g.headerLevels();
        for (TxxGridCol& col : g.Cols) {
            // Beside a column "A|B", a column "C" becomes C over C. A gap in the array has no
            // heading to repeat and gets empty ones.
            while (int(col.Heads.size()) < levels)
                col.Heads.push_back({col.Heads.empty() ? QString() : col.Heads.back().Text, false});
        }
        if (DataSrc == 0) {
            g.Params = SqlParams;
            // An open GridData keeps its rows and no query is run.
            if (!g.Sql.trimmed().isEmpty() && !GridData->isOpen() && !gridQueryTried) {
                // Set before the attempt, so that after a failed statement the next grid does not
                // try its own and show a second message.
                gridQueryTried = true;
                OpenQuery(*GridData, g.Sql, g.Params);
            }
        }
        Grids.push_back(g);
    }
}

// Binds, checks and runs a statement. Each failure is shown to the user at once, sets QueryRefused
// and returns false; a DbError does not leave this method.
bool TPrintTemplate::OpenQuery(TemplateDataset& ds, const QString& sql, const std::vector<TSqlParamList>& params)
{
    const TemplateStatement st = BindTemplateSql(sql, params);
    if (!st.refusal.isEmpty()) {
        QueryRefused = true;
        MessageBoxes().msgBox(st.refusal, IMessageBoxes::Warning, kReportCaption);
        return false;
    }
    // Tested before anything reaches the database: a statement that does not pass as a reading one
    // is shown and not run.
    if (!IsReadingStatement(sql)) {
        QueryRefused = true;
        ShowInvalidStatement(kReportCaption, st.shownSql);
        return false;
    }
    try {
        ds.open(db(), st.sql, st.values);
    } catch (const DbError& e) {
        // Closed again so that isOpen() is false and the text routines do not read from a failed
        // query.
        ds.close();
        QueryRefused = true;
        ShowInvalidStatement(kReportCaption, st.shownSql, &e);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------
// Texts

QString TPrintTemplate::GetFieldText(const QString& Name)
{
    // An empty result tells the callers to go on with the caption or the dataset.
    if (!IsTemplateFieldName(Name))
        return {};
    // The first three characters choose the source: XT_ for system values, CS_ for parameters,
    // anything else for PrintValues. Both parts are put in upper case, so the names may be written
    // either way.
    const QString prefix = UpperLatin(Name.left(3));
    QString rest = UpperLatin(Name.mid(3));
    if (prefix == QLatin1String("XT_")) {
        // A signed number at the end shifts the date in days: "DAY-3" becomes "DAY" with the
        // offset -3. DAY, DATE and NOW use it.
        int offset = 0;
        qsizetype sign = rest.indexOf(u'+');
        if (sign < 0)
            sign = rest.indexOf(u'-');
        if (sign >= 0) {
            bool ok = false;
            const int n = rest.mid(sign).toInt(&ok);
            if (ok && n != 0) {
                offset = n;
                rest = rest.left(sign);
            }
        }
        // The clock is read once, so the date and the time in NOW belong to the same moment, also
        // around midnight.
        const QDateTime now = ServerNow();
        if (rest == QLatin1String("DAY"))
            return chineseDate(now.date().addDays(offset));
        if (rest == QLatin1String("DATE"))
            return now.date().addDays(offset).toString(QStringLiteral("yyyy.MM.dd"));
        if (rest == QLatin1String("TIME"))
            return now.time().toString(QStringLiteral("HH:mm:ss"));
        if (rest == QLatin1String("NOW"))
            return chineseDate(now.date().addDays(offset)) + u' ' + now.time().toString(QStringLiteral("HH:mm:ss"));
        if (rest == QLatin1String("YGMC") || rest == QLatin1String("YGXM"))
            return Login().CurEmpName;
        if (rest == QLatin1String("BMMC"))
            return Login().CurDeptName;
        if (rest == QLatin1String("BMBM"))
            return QString::number(Login().CurDeptNo);
        if (rest == QLatin1String("HOSNAME"))
            return Login().HospitalShortName;
        if (rest == QLatin1String("YGBM"))
            return QString::number(Login().CurEmpNo);
        if (rest == QLatin1String("PAGE")) {
            // Each reading of this field moves on to the next page number, so it should be read
            // once per page; LoadById starts the count again.
            ++PageCounter;
            return QStringLiteral("第") + QString::number(PageCounter) + QStringLiteral("页");
        }
        if (rest == QLatin1String("TOTALPAGE")) {
            // The grid query's rows are all in memory already: their count is the count
            // of the grid query, without a second run of it.
            const qint64 rows = GridData->isOpen() && !GridData->sql().isEmpty() ? GridData->totalRowCount() : 0;
            // Rounds up: 41 rows at 20 per page give (41 + 19) / 20 = 3 pages, and no rows give 0.
            // OpenTemplateTables keeps RowsPerPage at 1 or more, so the division holds.
            const qint64 pages = (rows + RowsPerPage - 1) / RowsPerPage;
            return QStringLiteral("共") + QString::number(pages) + QStringLiteral("页");
        }
        return {};
    }
    if (prefix == QLatin1String("CS_")) {
        // The parameter's name is put in upper case too, as rest already is. What is returned is
        // the text shown to the user, not the value bound into the statement.
        for (const TSqlParamList& p : SqlParams)
            if (UpperLatin(p.Param.Name) == rest)
                return p.Param.DisplayText;
        return {};
    }
    // What follows the third character is a position in PrintValues; a text that is no number
    // becomes 0 and gives an empty result.
    return GetPrintValue(intOr0(rest));
}

// N counts from 1, so 1 is the first print value. A position outside the list gives an empty text.
QString TPrintTemplate::GetPrintValue(int N) const
{
    if (N <= 0 || N > PrintValues.size())
        return {};
    return rtrim(PrintValues[N - 1]);
}

// Works out an expression over the current row of ds. The signs are looked for in the order +, -,
// *, /, || and the first one found splits the whole text, so one expression uses one kind: in
// "A+B*C" the part "B*C" would be looked up as a field name.
QString TPrintTemplate::Calculate(const TemplateDataset& ds, const QString& Expression)
{
    auto fieldOf = [&ds](const QString& part) { return ds.fieldIndex(part.trimmed()); };
    // A field whose text is no number counts as 0, which leaves a sum as it is but makes a product
    // 0.
    auto valueOf = [&ds](int field, bool* ok = nullptr) { return TemplateNumber(ds.text(field), ok); };

    if (Expression.contains(u'+')) {
        double sum = 0;
        for (const QString& part : Expression.split(u'+')) {
            const int f = fieldOf(part);
            // Parts that name no field are left out of the sum.
            if (f >= 0)
                sum += valueOf(f);
        }
        return FormatTemplateNumber(sum);
    }
    if (Expression.contains(u'-')) {
        const QStringList parts = Expression.split(u'-');
        const int first = fieldOf(parts.front());
        // An unknown first field counts as 0, so the known fields after it are still subtracted
        // and the result turns negative.
        double r = first >= 0 ? valueOf(first) : 0;
        for (qsizetype i = 1; i < parts.size(); ++i) {
            const int f = fieldOf(parts[i]);
            if (f >= 0)
                r -= valueOf(f);
        }
        return FormatTemplateNumber(r);
    }
    if (Expression.contains(u'*')) {
        // Starts at 1 so that unknown factors change nothing; if no part names a field, the result
        // is "1".
        double r = 1;
        for (const QString& part : Expression.split(u'*')) {
            const int f = fieldOf(part);
            if (f >= 0)
                r *= valueOf(f);
        }
        return FormatTemplateNumber(r);
    }
    if (Expression.contains(u'/')) {
        const QStringList parts = Expression.split(u'/');
        const int first = fieldOf(parts.front());
        double r = first >= 0 ? valueOf(first) : 1;
        for (qsizetype i = 1; i < parts.size(); ++i) {
            const int f = fieldOf(parts[i]);
            if (f < 0)
                continue;
            bool ok = false;
            double d = valueOf(f, &ok);
            // A divisor that is no number counts as 1, while a real 0 is skipped below, so there
            // is no division by zero.
            if (!ok)
                d = 1;
            if (d == 0)
                continue;
            // Rounded after each step, not once at the end: 10/3/2 goes 3.33, then 1.665, then
            // 1.66, while 10/6 in one step would give 1.67.
            r = RoundTo2Even(r / d);
        }
        return FormatTemplateNumber(r);
    }
    if (Expression.contains(QStringLiteral("||"))) {
        QString r;
        for (const QString& part : Expression.split(QStringLiteral("||"))) {
            const int f = fieldOf(part);
            // A part that names a field gives its trimmed value; any other part is taken as
            // literal text, blanks included. The arithmetic signs are tested earlier, so a literal
            // here cannot contain one.
            r += f >= 0 ? ds.text(f).trimmed() : part;
        }
        return r;
    }
    const int f = fieldOf(Expression);
    if (f >= 0)
        return rtrim(ds.text(f));
    // A text that is no field of the dataset is tried as a position in PrintValues: "3" gives the
    // third value.
    return GetPrintValue(intOr0(Expression));
}

// The main query's field wins, even when it is blank; after it comes the template field's text,
// then the caption.
QString TPrintTemplate::GetLabelText(const TxxLabel& Label)
{
    QString t = GetFieldText(Label.Field);
    if (t.isEmpty())
        t = Label.Caption;
    if (MainData->isOpen() && MainData->hasField(Label.Field))
        t = rtrim(MainData->text(Label.Field));
    return t;
}

// The other way round from a label: the template field comes first, and the main query is asked
// when that gives nothing. A box without a field stays blank.
QString TPrintTemplate::GetEditText(const TxxEdit& Edit)
{
    if (Edit.Field.isEmpty())
        return {};
    QString t = GetFieldText(Edit.Field);
    if (t.isEmpty() && MainData->isOpen())
        t = Calculate(*MainData, Edit.Field);
    return t;
}

// Reads the row GridData stands on and does not move it; whoever draws the grid steps through the
// rows. Past the last row, a cell without a template field's text is empty.
QString TPrintTemplate::GetGridCellText(const QString& FieldText)
{
    QString t = GetFieldText(FieldText);
    if (t.isEmpty() && GridData->isOpen() && !GridData->eof())
        t = Calculate(*GridData, FieldText);
    return t;
}
