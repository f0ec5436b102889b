#pragma once
#include "common/WsParamValues.h"
#include "templates/OrderTemplateScope.h"
#include "widgets/CachedRowsModel.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

class DbResult;
class DbSession;

// The lines of an order template, as the line pages edit them and the prescription pages
// read them: western and patent drug lines and treatment-item lines held in cached line
// models (every change kept until the save applies it), herbal lines as slots of three
// per row, rewritten whole at the save.

// The cached lines of a page. The group mark ZB0000 of the western lines is a check box;
// a member of a group (mark "1") takes its frequency, usage and course from the group's
// head, so those cells are locked and painted in the read-only colour.
class TemplateLinesModel : public CachedRowsModel {
    Q_OBJECT
public:
    explicit TemplateLinesModel(QObject* parent = nullptr);

    QString checkField;             // "ZB0000" on the western page
    QStringList groupLockedFields;  // locked on a member line
    QColor readOnlyColour;

    // Called after the user ticked or cleared the group mark of a line.
    std::function<void(int row, bool checked)> onCheckToggled;

    bool cellLocked(int row, int column) const;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
};

// ---- the statements ---------------------------------------------------------------------

// The western lines of a template (one value: the template id) with the usage and
// frequency names, the drug's units and factors, the unit factor ZHL000 of the line's
// unit, the total ZSL000 in that unit and MZDWSL in outpatient units.
QString WesternLinesSql();
// The item lines, in display order.
QString ItemLinesSql();
// The herbal lines with the drug's dose unit.
QString HerbalLinesSql();
// The western and the item lines of a template (an empty id: none).
DbResult ReadWesternLines(DbSession& db, const QString& templateId);
DbResult ReadItemLines(DbSession& db, const QString& templateId);

// The grid columns of the pages.
QList<CachedRowsModel::Column> WesternColumns(OrderScope scope);
QList<CachedRowsModel::Column> ItemColumns();
// The fields the models keep beside their columns.
QStringList WesternExtraFields();
QStringList ItemExtraFields();
// The western grid's columns whose values come from a look-up (never typed).
QStringList WesternLookupFields();
QStringList ItemLookupFields();
// The field holding a western line's total: MZDWSL (personal) or ZSL000.
QString TotalField(OrderScope scope);

// ---- values of a line --------------------------------------------------------------------

// A chosen look-up row: its values by upper-case field name.
using TLookupRow = QVariantMap;
TLookupRow LookupRowOf(const QStringList& fieldNames, const QStringList& values);

// The unit of a course or duration from a frequency's cycle: the unit alone for a cycle
// shorter than 2, else the length followed by the unit ("2周").
QString CycleUnitText(const QString& cycleLength, const QString& cycleUnit);

// A number of a cell (empty or not a number: 0).
double LineNumber(const CachedRowsModel& m, int row, const QString& field);

// The total of a western line in whole units of its total unit: times per cycle × dose ×
// course ÷ the factor (M2J000 personal, ZHL000 others), rounded up (fractions of at most
// one billionth dropped). Needs dose, times, course and factor above 0; returns whether
// it was worked out.
bool ComputeTotalQuantity(CachedRowsModel& m, int row, OrderScope scope);
// The rounding of the total.
double RoundTotalUp(double value);

// The group values of a line: frequency, usage and course.
struct GroupHead {
    QVariant pcid, pcmc, zqcs;
    QVariant yfid, ypyfmc;
    QVariant yysj, yysjdw;
};
GroupHead RememberGroupHead(const CachedRowsModel& m, int row);
// Writes the head's values of one column ("PCMC00" frequency, "YYSJ00" course, "YPYFMC"
// usage, empty: all) into a line and works out its total again.
void ApplyGroupHead(CachedRowsModel& m, int row, const GroupHead& head, const QString& column, OrderScope scope);
// On a head or own line: the column's values copied into each following member line.
void CopyGroupHeadDown(CachedRowsModel& m, int row, const QString& column, OrderScope scope);
// Ticks or clears the group mark of a line. Ticking takes the values of the line above
// into this line and the members below it; the first line stays a line of its own.
void SetGroupMark(CachedRowsModel& m, int row, bool member, OrderScope scope);
bool IsGroupMember(const CachedRowsModel& m, int row);

// The units a western line's total can be given in: the outpatient unit, then the
// inpatient unit when it differs.
QStringList UnitPickList(const CachedRowsModel& m, int row);
// Gives the total in another unit (department and hospital-wide windows): the factor
// follows the unit and the total is worked out again.
void ChooseTotalUnit(CachedRowsModel& m, int row, const QString& unit, OrderScope scope);

// The look-up rows written into lines.
void FillDrugFromLookup(CachedRowsModel& m, int row, const TLookupRow& r, OrderScope scope, YesNoM nameMode);
// The drug name a personal look-up row gives by the name mode (WsParams.YS_XSYPBM).
QString PersonalDrugName(const TLookupRow& r, YesNoM nameMode);
void FillFrequencyFromLookup(CachedRowsModel& m, int row, const TLookupRow& r, OrderScope scope);
void FillUsageFromLookup(CachedRowsModel& m, int row, const TLookupRow& r, OrderScope scope);
void FillInstructionsFromLookup(CachedRowsModel& m, int row, const TLookupRow& r);
void FillItemFromLookup(CachedRowsModel& m, int row, const TLookupRow& r);
void FillItemFrequencyFromLookup(CachedRowsModel& m, int row, const TLookupRow& r);
// A blanked usage or frequency: the coded value goes with the name, down the group too.
void BlankUsage(CachedRowsModel& m, int row, OrderScope scope);
void BlankFrequency(CachedRowsModel& m, int row, OrderScope scope);
// A typed dose, course or total of a western line.
void WesternValueTyped(CachedRowsModel& m, int row, const QString& field, OrderScope scope);

// ---- herbal lines ----------------------------------------------------------------------

// One slot of the herbal grid.
struct HerbalSlot {
    QString name;      // 药品名称
    QString drugId;    // YPNM00
    QString quantity;  // 数量 per dose
    QString unit;      // 单位
    QString usage;     // 细目用法
    bool filled() const { return !name.isEmpty(); }
};
// The herbal lines of a template: slots in grid order (row by row, three to a row) and
// the values of the whole prescription.
struct HerbalTemplateLines {
    QList<HerbalSlot> herbs;
    QString doseCount = QStringLiteral("3");  // 帖数
    QString usageCode;                        // 整剂用法 (YFID00)
    QString instructions;                     // 嘱咐
};
constexpr int kHerbalSlotsPerRow = 3;
constexpr int kHerbalRows = 10;

// The herbal lines stored with a template (the whole-prescription values from the first).
HerbalTemplateLines ReadHerbalLines(DbSession& db, const QString& templateId);
// The checks before a save, with their warnings.
bool CheckHerbalLines(const HerbalTemplateLines& lines);
// The drug ids of the filled slots.
QStringList HerbalDrugIds(const HerbalTemplateLines& lines);
// Replaces the template's herbal lines by the filled slots, in grid order, inside the
// caller's unit of work (personal window: a name of blanks is no drug). Throws DbError.
void SaveHerbalLines(DbSession& db, const QString& templateId, const HerbalTemplateLines& lines, bool personal);

// ---- before the save -----------------------------------------------------------------------

// The western lines readied for the save: lines without a name dropped, the template id
// and the group marks set, each line's total in dose units, groups numbered in grid order
// (ZBBH00 / ZNXH00, a group's head before its members). A line with neither dose nor total
// stops it with "剂量或总量必须填写其中一个！"; failedRow then names it.
bool PrepareWesternLines(CachedRowsModel& m, const QString& templateId, OrderScope scope, int& failedRow);
// The numbering alone.
void NumberWesternGroups(CachedRowsModel& m);
// The item lines readied: lines without an item dropped, the template id set, and lines
// without a place numbered after the others in grid order.
void PrepareItemLines(CachedRowsModel& m, const QString& templateId);
// The drug ids of the western lines.
QStringList WesternDrugIds(const CachedRowsModel& m);

// Writes the pending changes of the lines inside the caller's unit of work (deletions,
// changes, new lines). The personal window keeps the outpatient unit as the total's unit.
// Throws DbError.
void ApplyWesternChanges(DbSession& db, const CachedRowsModel& m, OrderScope scope);
void ApplyItemChanges(DbSession& db, const CachedRowsModel& m);

// ---- stored lines ------------------------------------------------------------------------

// Moves a stored line up or down among the lines of its kind (itemLine: an item line),
// one unit of work. Throws DbError.
void MoveTemplateLine(DbSession& db, const QString& lineId, bool up, bool itemLine);
// Deletes one stored western or item line, or one herbal drug of a template, each its
// own unit of work. Throws DbError.
void DeleteWesternLine(DbSession& db, const QString& lineId);
void DeleteItemLine(DbSession& db, const QString& lineId);
void DeleteHerbalDrug(DbSession& db, const QString& templateId, const QString& drugId);
