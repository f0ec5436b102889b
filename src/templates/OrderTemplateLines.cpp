/*
 * Holds what template lines need between database and grid: the reading statements, the grid's
 * columns, the rules that fill and compute a line, and the writing of changes. Lookups and typed
 * values go into a CachedRowsModel row, which recomputes the total and passes group values down to
 * the member lines. Before a save, PrepareWesternLines or PrepareItemLines completes the rows,
 * then ApplyWesternChanges or ApplyItemChanges writes the pending ones. Herbal lines take another
 * path: they are read into a HerbalTemplateLines, checked, and saved by replacing the whole set.
 */
#include "templates/OrderTemplateLines.h"

#include "common/SharedRoutines.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "db/StoredProc.h"
#include "db/UnitOfWork.h"

#include <cmath>
#include <vector>

// ---- the model -------------------------------------------------------------------------

TemplateLinesModel::TemplateLinesModel(QObject* parent) : CachedRowsModel(parent) {}

// A cell is locked when its field is one of groupLockedFields and its row is a group member: such
// values come from the group's head, and typing them on a member would let the lines of one group
// differ. The range test comes first because columns().at needs a valid index.
bool TemplateLinesModel::cellLocked(int row, int column) const
{
    if (column < 0 || column >= columns().size() || groupLockedFields.isEmpty())
        return false;
    return groupLockedFields.contains(columns().at(column).field, Qt::CaseInsensitive) && IsGroupMember(*this, row);
}

QVariant TemplateLinesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // An index past the columns yields a default column, whose empty field cannot equal the
    // non-empty checkField.
    const bool check =
        !checkField.isEmpty() && columns().value(index.column()).field.compare(checkField, Qt::CaseInsensitive) == 0;
    if (check) {
        if (role == Qt::CheckStateRole)
            return text(index.row(), checkField).trimmed() == QStringLiteral("1") ? Qt::Checked : Qt::Unchecked;
        // The stored "1" or "0" is held back from display, so that the cell shows its tick box
        // alone.
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return QString();
    }
    if (role == Qt::BackgroundRole) {
        // Locked member cells take the same colour as read-only columns. With no valid colour set,
        // the view keeps its own background.
        if (columns().value(index.column()).readOnly || cellLocked(index.row(), index.column()))
            return readOnlyColour.isValid() ? QVariant(readOnlyColour) : QVariant();
        return {};
    }
    return CachedRowsModel::data(index, role);
}

bool TemplateLinesModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const bool check = !checkField.isEmpty() && index.isValid() &&
                       columns().value(index.column()).field.compare(checkField, Qt::CaseInsensitive) == 0;
    if (check) {
        // A tick cell takes nothing but a check state; text from an editor would otherwise
        // overwrite the stored "1" or "0".
        if (role != Qt::CheckStateRole || !editable())
            return false;
        const bool on = value.toInt() == Qt::Checked;
        // When a handler is set it takes over the toggle entirely, and this method writes nothing
        // to the row itself.
        if (onCheckToggled)
            onCheckToggled(index.row(), on);
        else
            setValue(index.row(), checkField, on ? QStringLiteral("1") : QStringLiteral("0"));
        return true;
    }
    // flags already keeps an editor from opening here; this also refuses values set from code
    // through the model interface.
    if (cellLocked(index.row(), index.column()))
        return false;
    return CachedRowsModel::setData(index, value, role);
}

Qt::ItemFlags TemplateLinesModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = CachedRowsModel::flags(index);
    if (!index.isValid())
        return f;
    if (!checkField.isEmpty() && columns().value(index.column()).field.compare(checkField, Qt::CaseInsensitive) == 0) {
        // A tick box is toggled, not edited in a text editor, so the editable flag goes even where
        // the model as a whole may be changed.
        f &= ~Qt::ItemIsEditable;
        if (editable())
            f |= Qt::ItemIsUserCheckable;
        return f;
    }
    if (cellLocked(index.row(), index.column()))
        f &= ~Qt::ItemIsEditable;
    return f;
}

// ---- statements and columns -----------------------------------------------------------

namespace {

using LineColumn = CachedRowsModel::Column;

LineColumn lineColumn(const char* field, const QString& title, bool readOnly = false, int width = 0)
{
    LineColumn c;
    c.field = QString::fromLatin1(field);
    c.title = title;
    c.readOnly = readOnly;
    c.maxColumns = width;
    return c;
}

QString lineText(const CachedRowsModel& m, int row, const QString& field)
{
    return m.text(row, field).trimmed();
}

QVariant rowValue(const TLookupRow& r, const char* field)
{
    // Keys are looked up in upper case, the form LookupRowOf stores them in. An absent or null
    // value becomes an empty text, so a fill clears the old cell instead of leaving it.
    const QVariant v = r.value(QString::fromLatin1(field).toUpper());
    return v.isNull() ? QVariant(QString()) : QVariant(v.toString().trimmed());
}

QString numberText(double v)
{
    // Fifteen significant digits hide the binary remainder of a double: 0.1 + 0.2 is written as
    // 0.3, and 3.0 as 3.
    return QString::number(v, 'g', 15);
}

// Whether two cell values hold the same number (or are the same text when not numbers).
bool sameNumber(const QVariant& a, const QVariant& b)
{
    // Comparing as numbers makes "1.50" equal to "1.5", which a text comparison would take for a
    // change. Two blanks are equal as texts.
    const QString x = a.isNull() ? QString() : a.toString().trimmed();
    const QString y = b.isNull() ? QString() : b.toString().trimmed();
    bool okX = false, okY = false;
    const double dx = x.toDouble(&okX);
    const double dy = y.toDouble(&okY);
    return okX && okY ? dx == dy : x == y;
}

// A cell's value as the statements bind it: blank texts as NULL.
QVariant boundCell(const QVariantMap& values, const char* field)
{
    const QVariant v = values.value(QString::fromLatin1(field));
    if (v.isNull())
        return QString();
    // Only texts are trimmed; a value of another type is bound with the type it has.
    if (v.typeId() == QMetaType::QString)
        return v.toString().trimmed();
    return v;
}

}  // namespace

QString WesternLinesSql()
{
    // zhl000 is the factor of the line's total unit, and ypzsl0 divided by it gives zsl000; mzdwsl
    // divides by m2j000 whatever the unit. With ypzsl0 100 and a factor of 24 the total reads
    // 4.1667. nullif turns a factor of 0 into null, so the total is null and the query does not
    // fail. Frequency and usage are left joins, so a line without them is still read; a line whose
    // drug the view does not hold is not.
    return QStringLiteral(
        "select m.*, f.ypyfmc, p.pcmc00, p.zqcs00, y.ypgg00, y.jldw00, y.mzfydw, y.zyfydw, y.kcdw00, y.m2j000, "
        "y.z2j000, y.k2j000, "
        "case m.zldw00 when y.zyfydw then y.z2j000 when y.mzfydw then y.m2j000 else y.k2j000 end zhl000, "
        "round(m.ypzsl0/nullif(case m.zldw00 when y.zyfydw then y.z2j000 when y.mzfydw then y.m2j000 "
        "else y.k2j000 end,0),4) zsl000, "
        "round(m.ypzsl0/nullif(y.m2j000,0),4) mzdwsl "
        "from xt_ypmbmx m join vw_zs_yd0000_all y on y.ypnm00=m.ypnm00 "
        "left join bm_pc0000 p on p.pcid00=m.pcid00 "
        "left join bm_ypyf00 f on m.yfid00=trim(f.yfid00) "
        "where m.mbid00=? and m.yplb00='0' order by m.zbbh00, m.znxh00, m.mxid00");
}

QString ItemLinesSql()
{
    // mxid00 settles the order of lines that share a place number, so repeated reads give the same
    // sequence.
    return QStringLiteral("select * from xt_zlmbmx where mbid00=? order by xsxh00, mxid00");
}

QString HerbalLinesSql()
{
    // Herbal and western lines share one table and are told apart by yplb00 alone, so each
    // statement on one kind has to carry that condition.
    return QStringLiteral("select m.*, y.jldw00, f.ypyfmc from xt_ypmbmx m join vw_zs_yd0000_all y on "
                          "y.ypnm00=m.ypnm00 left join bm_ypyf00 f on m.yfid00=trim(f.yfid00) "
                          "where m.mbid00=? and m.yplb00='1' order by m.zbbh00, m.znxh00, m.mxid00");
}

DbResult ReadWesternLines(DbSession& db, const QString& templateId)
{
    // A blank template id is bound as -1, since the statement compares mbid00 with a value and an
    // empty text would not be a number.
    return db.exec({WesternLinesSql(), {templateId.trimmed().isEmpty() ? QVariant(-1) : QVariant(templateId)}});
}

DbResult ReadItemLines(DbSession& db, const QString& templateId)
{
    return db.exec({ItemLinesSql(), {templateId.trimmed().isEmpty() ? QVariant(-1) : QVariant(templateId)}});
}

QList<CachedRowsModel::Column> WesternColumns(OrderScope scope)
{
    // The personal scope shows the total in the MZFYDW unit, which cannot be changed. The other
    // scopes show it in ZLDW00, which stays editable because ChooseTotalUnit recomputes the total
    // for the unit picked.
    const bool personal = scope == OrderScope::Personal;
    return {lineColumn("ZB0000", QStringLiteral("组")),
            lineColumn("YPMC00", QStringLiteral("药品名称")),
            lineColumn("YPGG00", QStringLiteral("规格"), true),
            lineColumn("JL0000", QStringLiteral("剂量")),
            lineColumn("JLDW00", QStringLiteral("单位"), true),
            lineColumn("YPYFMC", QStringLiteral("用法")),
            lineColumn("PCMC00", QStringLiteral("频次")),
            lineColumn("YYSJ00", QStringLiteral("疗程")),
            lineColumn("YYSJDW", QStringLiteral("单位"), true),
            lineColumn(personal ? "MZDWSL" : "ZSL000", QStringLiteral("总量")),
            lineColumn(personal ? "MZFYDW" : "ZLDW00", QStringLiteral("单位"), personal),
            lineColumn("YYZF00", QStringLiteral("嘱咐"), false, 100)};
}

QList<CachedRowsModel::Column> ItemColumns()
{
    LineColumn kind = lineColumn("CLBZ00", QStringLiteral("长/临"));
    // Codes and names pair up by position: "0" is shown as 长 and "1" as 临.
    kind.pickCodes = {QStringLiteral("0"), QStringLiteral("1")};
    kind.pickNames = {QStringLiteral("长"), QStringLiteral("临")};
    return {kind,
            lineColumn("ZLXMJC", QStringLiteral("项目名称")),
            lineColumn("PCMC00", QStringLiteral("频次")),
            lineColumn("MCSL00", QStringLiteral("数量")),
            lineColumn("DW0000", QStringLiteral("单位"), true),
            lineColumn("TS0000", QStringLiteral("天数")),
            lineColumn("TSDW00", QStringLiteral("单位"), true),
            lineColumn("BZ0000", QStringLiteral("备注"), false, 100)};
}

QStringList WesternExtraFields()
{
    // These fields travel with the row for the computations and the save. Both totals and both
    // units are named whatever the scope, because the columns of one scope leave out those of the
    // other.
    return {QStringLiteral("MXID00"), QStringLiteral("MBID00"), QStringLiteral("YPLB00"), QStringLiteral("YPNM00"),
            QStringLiteral("YFID00"), QStringLiteral("PCID00"), QStringLiteral("YPZSL0"), QStringLiteral("ZLDW00"),
            QStringLiteral("ZBBH00"), QStringLiteral("ZNXH00"), QStringLiteral("QZFS00"), QStringLiteral("ZQCS00"),
            QStringLiteral("MZFYDW"), QStringLiteral("ZYFYDW"), QStringLiteral("KCDW00"), QStringLiteral("M2J000"),
            QStringLiteral("Z2J000"), QStringLiteral("K2J000"), QStringLiteral("ZHL000"), QStringLiteral("ZSL000"),
            QStringLiteral("MZDWSL")};
}

QStringList ItemExtraFields()
{
    return {QStringLiteral("MXID00"), QStringLiteral("MBID00"), QStringLiteral("ZLXMID"), QStringLiteral("PCID00"),
            QStringLiteral("XSXH00"), QStringLiteral("ZHXMBZ"), QStringLiteral("YZLB00")};
}

QStringList WesternLookupFields()
{
    // Each of these names has an id beside it in the row (YPNM00, YFID00, PCID00). The fill
    // functions write name and id together, and the save binds the ids, so a name changed alone
    // would no longer match what is stored.
    return {QStringLiteral("YPMC00"), QStringLiteral("YPYFMC"), QStringLiteral("PCMC00")};
}

QStringList ItemLookupFields()
{
    return {QStringLiteral("ZLXMJC"), QStringLiteral("PCMC00")};
}

QString TotalField(OrderScope scope)
{
    // ComputeTotalQuantity writes this field and PrepareWesternLines reads it back; both must ask
    // here, or the total typed and the one saved would part.
    return scope == OrderScope::Personal ? QStringLiteral("MZDWSL") : QStringLiteral("ZSL000");
}

// ---- values of a line ----------------------------------------------------------------------

TLookupRow LookupRowOf(const QStringList& fieldNames, const QStringList& values)
{
    TLookupRow r;
    for (int i = 0; i < fieldNames.size(); ++i) {
        // Field names may carry a table prefix: "y.ypmc00" is stored under YPMC00, the key
        // rowValue asks for.
        QString f = fieldNames.at(i).trimmed();
        const int dot = f.indexOf(u'.');
        if (dot >= 0)
            f = f.mid(dot + 1);
        // When there are fewer values than names, the remaining fields get an empty text.
        r.insert(f.toUpper(), values.value(i).trimmed());
    }
    return r;
}

QString CycleUnitText(const QString& cycleLength, const QString& cycleUnit)
{
    // A length below 2 is left out of the text: 1 and 天 give "天", 7 and 天 give "7天".
    const double length = StrToFloatDef0(cycleLength);
    return length < 2 ? cycleUnit.trimmed() : numberText(length) + cycleUnit.trimmed();
}

double LineNumber(const CachedRowsModel& m, int row, const QString& field)
{
    // Null, blank and unreadable values all count as 0, so callers need only test for more than 0
    // before they divide.
    const QVariant v = m.value(row, field);
    if (v.isNull())
        return 0;
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? d : 0;
}

// For example 2 becomes 2.499999999 and rounds to 2, while 2.1 becomes 2.599999999 and rounds to
// 3.
double RoundTotalUp(double value)
{
    // As the totals were always rounded: 0.499999999 added, then to the nearest (even on a
    // tie), so a fraction of more than a billionth counts as a whole unit.
    return std::nearbyint(value + 0.499999999);
}

bool ComputeTotalQuantity(CachedRowsModel& m, int row, OrderScope scope)
{
    // The total is times × dose × course, divided by the factor of the unit it is shown in and
    // rounded up. Three times 0.5 over a course of 7 is 10.5; with a factor of 24 that is 0.4375,
    // so the total becomes 1.
    const double dose = LineNumber(m, row, QStringLiteral("JL0000"));
    const double times = LineNumber(m, row, QStringLiteral("ZQCS00"));
    const double course = LineNumber(m, row, QStringLiteral("YYSJ00"));
    const double factor = LineNumber(m, row, QStringLiteral("ZHL000"));
    // With a value missing or not positive, the total already in the row is left alone, so one
    // typed by hand survives while the line is incomplete. ZHL000 is required in the personal
    // scope as well, although M2J000 is the divisor there.
    if (dose <= 0 || times <= 0 || course <= 0 || factor <= 0)
        return false;
    const double divisor = scope == OrderScope::Personal ? LineNumber(m, row, QStringLiteral("M2J000")) : factor;
    if (divisor <= 0)
        return false;
    const QString expression =
        numberText(times) + u'*' + numberText(dose) + u'*' + numberText(course) + u'/' + numberText(divisor);
    const double total = RoundTotalUp(EvalSQLNumber(expression));
    m.setValue(row, TotalField(scope), numberText(total));
    return true;
}

GroupHead RememberGroupHead(const CachedRowsModel& m, int row)
{
    // These are the values the lines of a group share. Dose and total are not among them: each
    // drug keeps its own dose, and its total is computed from that.
    GroupHead h;
    h.pcid = m.value(row, QStringLiteral("PCID00"));
    h.pcmc = m.value(row, QStringLiteral("PCMC00"));
    h.zqcs = m.value(row, QStringLiteral("ZQCS00"));
    h.yfid = m.value(row, QStringLiteral("YFID00"));
    h.ypyfmc = m.value(row, QStringLiteral("YPYFMC"));
    h.yysj = m.value(row, QStringLiteral("YYSJ00"));
    h.yysjdw = m.value(row, QStringLiteral("YYSJDW"));
    return h;
}

bool IsGroupMember(const CachedRowsModel& m, int row)
{
    // "1" means that the line belongs to the one above. The head itself is not marked, so a group
    // is an unmarked line and the run of marked lines directly below it.
    return lineText(m, row, QStringLiteral("ZB0000")) == QStringLiteral("1");
}

void ApplyGroupHead(CachedRowsModel& m, int row, const GroupHead& head, const QString& column, OrderScope scope)
{
    // An empty column name asks for all the shared values; otherwise only the set that belongs to
    // the named column is copied.
    const QString c = column.toUpper();
    const bool all = c.isEmpty();
    auto blankOrZero = [](const QVariant& v) {
        const QString t = v.isNull() ? QString() : v.toString().trimmed();
        return t.isEmpty() || t == QStringLiteral("0");
    };
    if (all || c == QStringLiteral("PCMC00")) {
        // A frequency id of "0" counts as none. The name and the times are then blanked with it,
        // so that no member shows a frequency its head does not have.
        const bool none = blankOrZero(head.pcid);
        m.setValue(row, QStringLiteral("PCID00"), none ? QVariant(QString()) : head.pcid);
        m.setValue(row, QStringLiteral("PCMC00"), none ? QVariant(QString()) : head.pcmc);
        m.setValue(row, QStringLiteral("ZQCS00"), none ? QVariant(QString()) : head.zqcs);
    }
    if (all || c == QStringLiteral("YYSJ00")) {
        const bool none = blankOrZero(head.yysj);
        m.setValue(row, QStringLiteral("YYSJ00"), none ? QVariant(QString()) : head.yysj);
        m.setValue(row, QStringLiteral("YYSJDW"), none ? QVariant(QString()) : head.yysjdw);
    }
    if (all || c == QStringLiteral("YPYFMC")) {
        m.setValue(row, QStringLiteral("YFID00"), head.yfid);
        m.setValue(row, QStringLiteral("YPYFMC"), head.ypyfmc);
    }
    // Times and course enter the total, so the member's own is recomputed from its own dose and
    // factor. If the head's values were blank, the former total stays.
    ComputeTotalQuantity(m, row, scope);
}

void CopyGroupHeadDown(CachedRowsModel& m, int row, const QString& column, OrderScope scope)
{
    // Only a head passes values down; called on a member, this changes nothing, so a member cannot
    // overrule the rest of its group.
    if (row < 0 || row >= m.rowCount() || IsGroupMember(m, row))
        return;
    const GroupHead head = RememberGroupHead(m, row);
    for (int r = row + 1; r < m.rowCount() && IsGroupMember(m, r); ++r)
        ApplyGroupHead(m, r, head, column, scope);
}

void SetGroupMark(CachedRowsModel& m, int row, bool member, OrderScope scope)
{
    if (row < 0 || row >= m.rowCount())
        return;
    // Taking the mark away changes the mark alone: the frequency, course and usage taken from the
    // group stay in the line. Marked lines below now have this line as their head.
    if (!member || row == 0) {
        // The first line has no line above to take its values from: it stays its own.
        m.setValue(row, QStringLiteral("ZB0000"), QStringLiteral("0"));
        return;
    }
    // The line above may be a member itself; it serves as well as the head, since members carry
    // the head's values.
    const GroupHead head = RememberGroupHead(m, row - 1);
    m.setValue(row, QStringLiteral("ZB0000"), QStringLiteral("1"));
    ApplyGroupHead(m, row, head, {}, scope);
    // Marked lines below belonged to this line until now. They join the group above together with
    // it, so they must take that group's values too.
    for (int r = row + 1; r < m.rowCount() && IsGroupMember(m, r); ++r)
        ApplyGroupHead(m, r, head, {}, scope);
}

QStringList UnitPickList(const CachedRowsModel& m, int row)
{
    // A unit that is the same in both fields is offered once. The KCDW00 unit is not offered,
    // though ChooseTotalUnit has a factor for it.
    QStringList units;
    const QString outpatient = lineText(m, row, QStringLiteral("MZFYDW"));
    const QString inpatient = lineText(m, row, QStringLiteral("ZYFYDW"));
    units << outpatient;
    if (inpatient != outpatient)
        units << inpatient;
    return units;
}

void ChooseTotalUnit(CachedRowsModel& m, int row, const QString& unit, OrderScope scope)
{
    const QString u = unit.trimmed();
    m.setValue(row, QStringLiteral("ZLDW00"), u);
    // K2J000 is the factor for a unit that matches neither of the other two. MZFYDW is tested
    // first, so it decides when both units have the same name.
    QString factor = QStringLiteral("K2J000");
    if (u == lineText(m, row, QStringLiteral("MZFYDW")))
        factor = QStringLiteral("M2J000");
    else if (u == lineText(m, row, QStringLiteral("ZYFYDW")))
        factor = QStringLiteral("Z2J000");
    // The factor must be in place before the total is computed, because outside the personal scope
    // ZHL000 is the divisor. A quantity of 48 makes 2 at a factor of 24 and 48 at a factor of 1.
    m.setValue(row, QStringLiteral("ZHL000"), m.value(row, factor));
    ComputeTotalQuantity(m, row, scope);
}

QString PersonalDrugName(const TLookupRow& r, YesNoM nameMode)
{
    const QString first = rowValue(r, "YDYPMC").toString();
    const QString second = rowValue(r, "YPMC02").toString();
    // YPMCLB "1" marks a row that stands for the second name. Mode No keeps the name the row
    // stands for, mode M takes the other one, and the remaining mode takes the first name whatever
    // the row.
    const bool byItsSecondName = rowValue(r, "YPMCLB").toString() == QStringLiteral("1");
    if (nameMode == YesNoM::No)
        return byItsSecondName ? second : first;
    if (nameMode == YesNoM::M)
        return byItsSecondName ? first : second;
    return first;
}

void FillDrugFromLookup(CachedRowsModel& m, int row, const TLookupRow& r, OrderScope scope, YesNoM nameMode)
{
    m.setValue(row, QStringLiteral("YPNM00"), rowValue(r, "YPNM00"));
    m.setValue(row, QStringLiteral("YPMC00"),
               scope == OrderScope::Personal ? QVariant(PersonalDrugName(r, nameMode)) : rowValue(r, "YPMC00"));
    for (const char* f : {"YPGG00", "MZFYDW", "ZYFYDW", "KCDW00", "M2J000", "Z2J000", "K2J000", "JLDW00", "QZFS00"})
        m.setValue(row, QString::fromLatin1(f), rowValue(r, f));
    // A newly chosen drug starts with the dose from CYL000 and with its total in the MZFYDW unit.
    // Factor and unit are set as a pair, since ZHL000 has to be the factor of the unit in ZLDW00.
    m.setValue(row, QStringLiteral("JL0000"), rowValue(r, "CYL000"));
    m.setValue(row, QStringLiteral("ZHL000"), rowValue(r, "M2J000"));
    m.setValue(row, QStringLiteral("ZLDW00"), rowValue(r, "MZFYDW"));
    // This comes last, as it reads the dose and factors just written. Without a frequency or
    // course yet, nothing is computed and the later fills do it.
    ComputeTotalQuantity(m, row, scope);
}

void FillFrequencyFromLookup(CachedRowsModel& m, int row, const TLookupRow& r, OrderScope scope)
{
    m.setValue(row, QStringLiteral("PCID00"), rowValue(r, "PCID00"));
    m.setValue(row, QStringLiteral("PCMC00"), rowValue(r, "PCMC00"));
    // The course is counted in cycles of the frequency, so its unit carries the cycle length: a
    // length of 2 with 天 gives "2天".
    m.setValue(row, QStringLiteral("YYSJDW"),
               CycleUnitText(rowValue(r, "ZQCD00").toString(), rowValue(r, "ZQDW00").toString()));
    m.setValue(row, QStringLiteral("ZQCS00"), rowValue(r, "ZQCS00"));
    // CopyGroupHeadDown recomputes the members only, so the line's own total is computed here.
    ComputeTotalQuantity(m, row, scope);
    // The course unit follows the frequency, so the group's members take both.
    CopyGroupHeadDown(m, row, QStringLiteral("PCMC00"), scope);
    CopyGroupHeadDown(m, row, QStringLiteral("YYSJ00"), scope);
}

void FillUsageFromLookup(CachedRowsModel& m, int row, const TLookupRow& r, OrderScope scope)
{
    // Usage plays no part in the total, so the line's own total needs no new computation.
    m.setValue(row, QStringLiteral("YFID00"), rowValue(r, "YFID00"));
    m.setValue(row, QStringLiteral("YPYFMC"), rowValue(r, "YPYFMC"));
    CopyGroupHeadDown(m, row, QStringLiteral("YPYFMC"), scope);
}

void FillInstructionsFromLookup(CachedRowsModel& m, int row, const TLookupRow& r)
{
    // The instructions are not part of a GroupHead, so they stay with this line and are not passed
    // to the group.
    m.setValue(row, QStringLiteral("YYZF00"), rowValue(r, "YFSMMC"));
}

void FillItemFromLookup(CachedRowsModel& m, int row, const TLookupRow& r)
{
    // The item's name, id and unit change together; the save binds all three.
    m.setValue(row, QStringLiteral("ZLXMJC"), rowValue(r, "ZLXMJC"));
    m.setValue(row, QStringLiteral("ZLXMID"), rowValue(r, "ZLXMID"));
    m.setValue(row, QStringLiteral("DW0000"), rowValue(r, "DW0000"));
}

void FillItemFrequencyFromLookup(CachedRowsModel& m, int row, const TLookupRow& r)
{
    m.setValue(row, QStringLiteral("PCID00"), rowValue(r, "PCID00"));
    m.setValue(row, QStringLiteral("PCMC00"), rowValue(r, "PCMC00"));
    // Item lines have neither groups nor a computed total, so the fill ends with the unit of the
    // days, built from the cycle as for drugs.
    m.setValue(row, QStringLiteral("TSDW00"),
               CycleUnitText(rowValue(r, "ZQCD00").toString(), rowValue(r, "ZQDW00").toString()));
}

void BlankUsage(CachedRowsModel& m, int row, OrderScope scope)
{
    // Blanked on a head, the usage is blanked on its members as well, because ApplyGroupHead
    // copies it without testing for a blank.
    m.setValue(row, QStringLiteral("YPYFMC"), QString());
    m.setValue(row, QStringLiteral("YFID00"), QString());
    CopyGroupHeadDown(m, row, QStringLiteral("YPYFMC"), scope);
}

void BlankFrequency(CachedRowsModel& m, int row, OrderScope scope)
{
    // The id must be blank before the copy: ApplyGroupHead judges by it whether the members lose
    // their frequency too. The total is not recomputed, as it would need the times just removed.
    m.setValue(row, QStringLiteral("PCID00"), QString());
    m.setValue(row, QStringLiteral("PCMC00"), QString());
    m.setValue(row, QStringLiteral("ZQCS00"), QString());
    CopyGroupHeadDown(m, row, QStringLiteral("PCMC00"), scope);
}

void WesternValueTyped(CachedRowsModel& m, int row, const QString& field, OrderScope scope)
{
    // A dose concerns its own line only, a course is shared and goes on to the members, and a unit
    // first needs its factor. Other fields have no consequences here.
    const QString f = field.toUpper();
    if (f == QStringLiteral("JL0000")) {
        ComputeTotalQuantity(m, row, scope);
    } else if (f == QStringLiteral("YYSJ00")) {
        ComputeTotalQuantity(m, row, scope);
        CopyGroupHeadDown(m, row, QStringLiteral("YYSJ00"), scope);
    } else if (f == QStringLiteral("ZLDW00")) {
        ChooseTotalUnit(m, row, m.text(row, f), scope);
    }
}

// ---- herbal lines ---------------------------------------------------------------------

HerbalTemplateLines ReadHerbalLines(DbSession& db, const QString& templateId)
{
    HerbalTemplateLines lines;
    DbResult q = db.exec({HerbalLinesSql(), {templateId.trimmed().isEmpty() ? QVariant(-1) : QVariant(templateId)}});
    bool first = true;
    while (q.next()) {
        HerbalSlot s;
        s.name = q.text(QStringLiteral("ypmc00"));
        s.drugId = q.text(QStringLiteral("ypnm00")).trimmed();
        s.quantity = q.isNull(QStringLiteral("jl0000")) ? QString() : q.value(QStringLiteral("jl0000")).toString();
        s.unit = q.text(QStringLiteral("jldw00")).trimmed();
        s.usage = q.text(QStringLiteral("xmyfmc"));
        lines.herbs << s;
        // Dose count, instructions and usage code belong to the whole prescription, but
        // SaveHerbalLines stores them on each herb's row. The first row is therefore enough to
        // read them from.
        if (first) {
            first = false;
            lines.doseCount =
                q.isNull(QStringLiteral("ts0000")) ? QString() : q.value(QStringLiteral("ts0000")).toString();
            lines.instructions = q.text(QStringLiteral("yyzf00"));
            lines.usageCode = q.text(QStringLiteral("yfid00")).trimmed();
        }
    }
    return lines;
}

bool CheckHerbalLines(const HerbalTemplateLines& lines)
{
    bool ok = false;
    // The dose count must be a whole number, so "7.5" is refused as a blank is. It is demanded
    // even when no herb is entered.
    lines.doseCount.trimmed().toInt(&ok);
    if (!ok) {
        ShowWarning(QStringLiteral("必须填写中药帖数"));
        return false;
    }
    // Rounded up, so that a last row only partly filled is counted: with four slots to a row, nine
    // herbs make three rows.
    const int rows = int((lines.herbs.size() + kHerbalSlotsPerRow - 1) / kHerbalSlotsPerRow);
    bool anyDrug = false;
    // The slots are checked column by column, not in storage order. With four to a row the indexes
    // run 0, 4, 8, then 1, 5, so the first warning names the topmost faulty herb of the leftmost
    // column.
    for (int k = 0; k < kHerbalSlotsPerRow; ++k) {
        for (int r = 0; r < rows; ++r) {
            const int i = r * kHerbalSlotsPerRow + k;
            if (i >= lines.herbs.size() || !lines.herbs[i].filled())
                continue;
            anyDrug = true;
            const HerbalSlot& s = lines.herbs[i];
            if (s.quantity.trimmed().isEmpty()) {
                ShowWarning(QStringLiteral("必须填写中药\"") + s.name + QStringLiteral("\"的每帖用量"));
                return false;
            }
            bool number = false;
            s.quantity.trimmed().toDouble(&number);
            if (!number) {
                ShowWarning(QStringLiteral("中药\"") + s.name + QStringLiteral("\"的每帖用量填写错误"));
                return false;
            }
        }
    }
    // Usage is demanded only once a herb is there; an empty herbal page passes with its dose count
    // alone.
    if (anyDrug && lines.usageCode.trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("请输入中药的用法!"));
        return false;
    }
    return true;
}

QStringList HerbalDrugIds(const HerbalTemplateLines& lines)
{
    QStringList ids;
    // A herb entered twice gives its id twice, and one with a name but no id is left out.
    for (const HerbalSlot& s : lines.herbs)
        if (s.filled() && !s.drugId.trimmed().isEmpty())
            ids << s.drugId.trimmed();
    return ids;
}

void SaveHerbalLines(DbSession& db, const QString& templateId, const HerbalTemplateLines& lines, bool personal)
{
    // The stored herbs are replaced as a whole. No unit of work is opened here: the caller's must
    // cover the delete and the inserts, so that a failed insert does not cost the template its
    // former herbs. The yplb00 condition spares the western lines in the same table.
    db.exec({QStringLiteral("delete from xt_ypmbmx where mbid00=? and yplb00='1'"), {templateId}});
    for (const HerbalSlot& s : lines.herbs) {
        // The personal scope also skips a name made only of blanks; the other scopes skip just the
        // empty one.
        if (personal ? s.name.trimmed().isEmpty() : s.name.isEmpty())
            continue;
        // QZFS00 is read afresh for each herb, since a HerbalSlot does not carry it.
        const QVariant rounding =
            db.scalar({QStringLiteral("select QZFS00 from bm_yd0000 where ypnm00=?"), {s.drugId.trimmed()}});
        db.exec({QStringLiteral("Insert into xt_ypmbmx(mbid00,yplb00,ts0000,ypnm00,yfid00,jl0000,yyzf00,xmyfmc,ypmc00,"
                                "QZFS00) values(?,'1',?,?,?,?,?,?,?,?)"),
                 {templateId, lines.doseCount.trimmed(), s.drugId.trimmed(), lines.usageCode.trimmed(),
                  s.quantity.trimmed(), lines.instructions, s.usage, s.name,
                  rounding.isNull() ? QString() : rounding.toString().trimmed()}});
    }
}

// ---- before the save ---------------------------------------------------------------------

void NumberWesternGroups(CachedRowsModel& m)
{
    // Group numbers rise down the grid, and the reading statement sorts by them, so the lines come
    // back in this order. A line on its own has place 0; in a group the head has place 1. Marks 0,
    // 1, 1, 0 give groups 2, 2, 2, 3 and places 1, 2, 3, 0.
    int group = 0;
    int place = 0;
    bool previousOwn = false;
    for (int r = 0; r < m.rowCount(); ++r) {
        if (!IsGroupMember(m, r)) {
            m.setValue(r, QStringLiteral("ZBBH00"), group + 1);
            m.setValue(r, QStringLiteral("ZNXH00"), 0);
            ++group;
            previousOwn = true;
            continue;
        }
        // Only at its first member is the line above known to head a group, so its numbers are
        // written a second time. Number 1 in the example is given up for 2; a gap does no harm to
        // the order.
        if (previousOwn && r > 0) {
            // The line above heads the group that begins here.
            ++group;
            place = 1;
            m.setValue(r - 1, QStringLiteral("ZBBH00"), group);
            m.setValue(r - 1, QStringLiteral("ZNXH00"), 1);
            previousOwn = false;
        }
        m.setValue(r, QStringLiteral("ZNXH00"), place + 1);
        m.setValue(r, QStringLiteral("ZBBH00"), group);
        ++place;
    }
}

bool PrepareWesternLines(CachedRowsModel& m, const QString& templateId, OrderScope scope, int& failedRow)
{
    failedRow = -1;
    // Lines without a drug name are dropped, from the last upwards so that a removal does not
    // shift rows still to be visited.
    for (int r = m.rowCount() - 1; r >= 0; --r)
        if (lineText(m, r, QStringLiteral("YPMC00")).isEmpty())
            m.deleteRow(r);
    const QString total = TotalField(scope);
    // This has to be the factor the total was divided by when it was shown, or the product below
    // would not give the stored quantity back.
    const QString factor = scope == OrderScope::Personal ? QStringLiteral("M2J000") : QStringLiteral("ZHL000");
    for (int r = 0; r < m.rowCount(); ++r) {
        if (lineText(m, r, QStringLiteral("MBID00")).isEmpty())
            m.setValue(r, QStringLiteral("MBID00"), templateId);
        if (lineText(m, r, QStringLiteral("ZB0000")).isEmpty())
            m.setValue(r, QStringLiteral("ZB0000"), QStringLiteral("0"));
        // A refusal leaves at this row: failedRow names it for the caller, and what was filled in
        // on the rows above stays in the model.
        if (lineText(m, r, QStringLiteral("JL0000")).isEmpty() && lineText(m, r, total).isEmpty()) {
            ShowWarning(QStringLiteral("剂量或总量必须填写其中一个！"));
            failedRow = r;
            return false;
        }
        // The total is shown as YPZSL0 divided by the factor, to four places: read back
        // and multiplied again it would no longer be the stored quantity (100 would come
        // back as 100.0008). A line whose total and factor are as read keeps its own.
        if (m.state(r) != CachedRowsModel::Inserted && sameNumber(m.value(r, total), m.originalValue(r, total)) &&
            sameNumber(m.value(r, factor), m.originalValue(r, factor)))
            continue;
        // A total of 3 at a factor of 24 is stored as 72. A total that rounds to 0, such as 0.4,
        // leaves YPZSL0 as it was.
        const double t = LineNumber(m, r, total);
        if (std::nearbyint(t) > 0)
            m.setValue(r, QStringLiteral("YPZSL0"), numberText(t * LineNumber(m, r, factor)));
    }
    // Numbering waits until empty lines are gone and blank marks are "0", as both decide where
    // groups begin.
    NumberWesternGroups(m);
    return true;
}

void PrepareItemLines(CachedRowsModel& m, const QString& templateId)
{
    for (int r = m.rowCount() - 1; r >= 0; --r)
        if (lineText(m, r, QStringLiteral("ZLXMJC")).isEmpty())
            m.deleteRow(r);
    // New lines are numbered after the highest place in use: with 1, 2 and 5 present, the next two
    // get 6 and 7. Places already given are not changed.
    double last = 0;
    for (int r = 0; r < m.rowCount(); ++r)
        last = std::max(last, LineNumber(m, r, QStringLiteral("XSXH00")));
    for (int r = 0; r < m.rowCount(); ++r) {
        if (lineText(m, r, QStringLiteral("MBID00")).isEmpty())
            m.setValue(r, QStringLiteral("MBID00"), templateId);
        // A new line without a place would be read back anywhere among the others.
        if (lineText(m, r, QStringLiteral("XSXH00")).isEmpty())
            m.setValue(r, QStringLiteral("XSXH00"), numberText(++last));
    }
}

QStringList WesternDrugIds(const CachedRowsModel& m)
{
    // Ids are listed in row order and repeated when a drug stands on several lines.
    QStringList ids;
    for (int r = 0; r < m.rowCount(); ++r) {
        const QString id = lineText(m, r, QStringLiteral("YPNM00"));
        if (!id.isEmpty())
            ids << id;
    }
    return ids;
}

namespace {

// The statements that write one kind of line, and the fields they bind in order (the
// update binds the line's id after them).
struct LineStatements {
    // The order of fields must match the question marks of both modify and insert, since values
    // are bound by position.
    QString remove, modify, insert;
    std::vector<const char*> fields;
};

void ApplyLineChanges(DbSession& db, const CachedRowsModel& m, const LineStatements& sql)
{
    // The model is only read, so its changes remain pending afterwards. No unit of work is opened
    // here; the caller's has to hold the changes together.
    for (const CachedRowsModel::Change& c : m.pendingChanges()) {
        QVariantList values;
        for (const char* field : sql.fields)
            values << boundCell(c.values, field);
        switch (c.kind) {
        case CachedRowsModel::Change::Delete:
            // The id comes from the values as read, so it names the stored row whatever was edited
            // since. An inserted line has no id yet and gets one from the sequence in its
            // statement.
            db.exec({sql.remove, {boundCell(c.original, "MXID00")}});
            break;
        case CachedRowsModel::Change::Modify:
            db.exec({sql.modify, values + QVariantList{boundCell(c.original, "MXID00")}});
            break;
        case CachedRowsModel::Change::Insert:
            db.exec({sql.insert, values});
            break;
        }
    }
}

}  // namespace

void ApplyWesternChanges(DbSession& db, const CachedRowsModel& m, OrderScope scope)
{
    // The personal page keeps the total's unit in the clinic's unit field.
    const char* unitField = scope == OrderScope::Personal ? "MZFYDW" : "ZLDW00";
    // Of the totals only YPZSL0 is written; ZSL000 and MZDWSL are derived from it again at the
    // next read. Fields joined in for display are not bound either.
    ApplyLineChanges(db, m,
                     {QStringLiteral("delete from xt_ypmbmx where MXID00=?"),
                      QStringLiteral("update xt_ypmbmx set MBID00=?,YPNM00=?,YFID00=?,PCID00=?,JL0000=?,YPZSL0=?,"
                                     "ZLDW00=?,YYSJ00=?,YYSJDW=?,ZB0000=?,YYZF00=?,ZNXH00=?,ZBBH00=?,YPMC00=?,QZFS00=? "
                                     "where MXID00=?"),
                      QStringLiteral("insert into xt_ypmbmx (MXID00,MBID00,YPNM00,YFID00,PCID00,JL0000,YPZSL0,ZLDW00,"
                                     "YYSJ00,YYSJDW,ZB0000,YYZF00,ZNXH00,ZBBH00,YPMC00,QZFS00) values "
                                     "(nextval('sq_xt_ypmbmx_mxid00'),?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                      {"MBID00", "YPNM00", "YFID00", "PCID00", "JL0000", "YPZSL0", unitField, "YYSJ00", "YYSJDW",
                       "ZB0000", "YYZF00", "ZNXH00", "ZBBH00", "YPMC00", "QZFS00"}});
}

void ApplyItemChanges(DbSession& db, const CachedRowsModel& m)
{
    // Items store the frequency's name beside its id, unlike the drug lines, because ItemLinesSql
    // joins no frequency table to fetch it from.
    ApplyLineChanges(db, m,
                     {QStringLiteral("delete from xt_zlmbmx where MXID00=?"),
                      QStringLiteral("update xt_zlmbmx set MBID00=?,CLBZ00=?,ZLXMID=?,ZLXMJC=?,PCID00=?,PCMC00=?,"
                                     "MCSL00=?,DW0000=?,TS0000=?,TSDW00=?,BZ0000=?,XSXH00=?,ZHXMBZ=? where MXID00=?"),
                      QStringLiteral("insert into xt_zlmbmx (MXID00,MBID00,CLBZ00,ZLXMID,ZLXMJC,PCID00,PCMC00,MCSL00,"
                                     "DW0000,TS0000,TSDW00,BZ0000,XSXH00,ZHXMBZ) values "
                                     "(nextval('sq_xt_zlmbmx_mxid00'),?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                      {"MBID00", "CLBZ00", "ZLXMID", "ZLXMJC", "PCID00", "PCMC00", "MCSL00", "DW0000", "TS0000",
                       "TSDW00", "BZ0000", "XSXH00", "ZHXMBZ"}});
}

// ---- stored lines ----------------------------------------------------------------------

void MoveTemplateLine(DbSession& db, const QString& lineId, bool up, bool itemLine)
{
    using P = TStoredProc;
    TStoredProc proc(QStringLiteral("SP_ZS_MBMXPX"), "SP_ZS_MBMXPX", false,
                     {{"PMXID00", P::In, P::Number}, {"POPNAME", P::In, P::Text}, {"PMBLBBZ", P::In, P::Text}});
    // The procedure commits nothing: the move is kept by the unit of work here.
    UnitOfWork uow(db);
    // Direction and kind of line go as codes: "A" for up and "D" for down, "1" for an item line
    // and "0" for a drug line.
    proc.setParam(QStringLiteral("PMXID00"), lineId.trimmed());
    proc.setParam(QStringLiteral("POPNAME"), up ? QStringLiteral("A") : QStringLiteral("D"));
    proc.setParam(QStringLiteral("PMBLBBZ"), itemLine ? QStringLiteral("1") : QStringLiteral("0"));
    proc.ExecProc(db);
    uow.commit();
}

void DeleteWesternLine(DbSession& db, const QString& lineId)
{
    // This deletes the stored row at once in a unit of work of its own, unlike a row deleted in
    // the model, which waits for ApplyWesternChanges. An error passes to the caller before the
    // commit.
    UnitOfWork uow(db);
    db.exec({QStringLiteral("Delete from xt_ypmbmx Where mxid00 = ?"), {lineId.trimmed()}});
    uow.commit();
}

void DeleteItemLine(DbSession& db, const QString& lineId)
{
    // Items have their own table, so the caller must know the kind of line: the same id here and
    // in DeleteWesternLine means different rows.
    UnitOfWork uow(db);
    db.exec({QStringLiteral("Delete from xt_zlmbmx Where mxid00 = ?"), {lineId.trimmed()}});
    uow.commit();
}

void DeleteHerbalDrug(DbSession& db, const QString& templateId, const QString& drugId)
{
    UnitOfWork uow(db);
    // A HerbalSlot is read without its line id, so template and drug together name the row. A drug
    // entered twice in the template loses both rows.
    db.exec({QStringLiteral("Delete from xt_ypmbmx Where mbid00 = ? and yplb00='1' and ypnm00=?"),
             {templateId.trimmed(), drugId.trimmed()}});
    uow.commit();
}
