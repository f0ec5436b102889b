/*
 * Builds the column lists of the workload grids and the select list of the visit statements, so
 * that a grid and the SQL that fills it agree on field names. WorkloadColumns picks one helper per
 * grid, and the scope then decides which columns, titles and footers come back. Visit columns are
 * held as pairs of grid column and select expression: visitColumns takes the first half for the
 * grid, WorkloadVisitFields the second for the SQL. The functions keep no state, but some lists
 * hide columns by position, so their order matters.
 */
#include "reports/WorkloadColumns.h"

namespace {

// The grouping columns stay in the list whatever the user ticks, because the registration
// statements select null under the same name for a grouping that is off. The footer puts 合计 under
// the kind, next to the summed count.
QList<StatGridColumn> registrationColumns(WorkloadScope scope)
{
    // The second column is the department the visit registered to, or for a department
    // its doctor who saw the patient.
    return {StatCol("GHRQ00", "挂号日期"),
            scope == WorkloadScope::Department ? StatCol("ZWXM00", "接诊医师") : StatCol("BMMC00", "挂号科室"),
            StatCol("LBMC00", "挂号类别", StatGridColumn::Text, "合计"),
            StatCol("GHCS00", "挂号次数", StatGridColumn::Sum)};
}

// Of the charge statements only KsgzlIncomeStatement selects ZWXM00, so the ordering doctor is
// added for the department alone. By invoice category the statements return null for price,
// quantity and unit, and those cells have nothing to show.
QList<StatGridColumn> chargeColumns(WorkloadScope scope)
{
    QList<StatGridColumn> c{StatCol("CZRQ00", "收费日期"),
                            StatCol("BMMC00", scope == WorkloadScope::Doctor ? "开单科室" : "执行科室")};
    if (scope == WorkloadScope::Department)
        c << StatCol("ZWXM00", "开单医师");
    c << StatCol("XMMC00", "项目名称", StatGridColumn::Text, "合计：") << StatCol("XMDJ00", "单价")
      << StatCol("XMSL00", "数量", StatGridColumn::Sum) << StatCol("XMDW00", "单位")
      << StatCol("HJJE00", "金额", StatGridColumn::Sum);
    return c;
}

// A visit column and the select expression that fills it; none: the column's field as
// the statement's view names it.
struct VisitColumn {
    StatGridColumn column;
    // Null selects the column's own field. Any other text must end in an alias equal to that field
    // apart from case, so that the value arrives under the name the grid column carries.
    const char* select = nullptr;
};

VisitColumn VisitCol(const char* field, const char* title, const char* select = nullptr)
{
    return {StatCol(field, title), select};
}

// The age as the list shows it (years, months or days, cut to ten characters) and the
// registering department's name under the field the grid shows.
constexpr const char* kAgeSelect = "substr(brnl00,1,10) brnl00";
constexpr const char* kDeptSelect = "ghksmc BMMC00";

// "明细查询": each scope's visit columns in the order shown, each with its select field; the
// statement lists exactly these after the fields read by name (WorkloadVisitFields).
QList<VisitColumn> visitList(WorkloadScope scope)
{
    switch (scope) {
    case WorkloadScope::Doctor:
        return {VisitCol("GHSJ00", "挂号日期"), VisitCol("LBMC00", "挂号类别"),
                VisitCol("GHH000", "挂号号"),   VisitCol("XM0000", "病人姓名"),
                VisitCol("XB0000", "性别"),     VisitCol("BRNL00", "年龄", kAgeSelect),
                VisitCol("FBMC00", "病人费别"), VisitCol("SFCZ00", "诊次"),
                VisitCol("JBMC00", "疾病名称"), VisitCol("YQBGBZ", "疫情"),
                VisitCol("ZDRQ00", "诊断日期"), VisitCol("FBRQ00", "发病日期"),
                VisitCol("brjtdz", "家庭地址"), VisitCol("brdh00", "联系电话"),
                VisitCol("JZSJ00", "就诊日期"), VisitCol("BMMC00", "挂号科室", kDeptSelect),
                VisitCol("GHYXM0", "挂号员"),   VisitCol("BRZY00", "职业")};
    case WorkloadScope::Department:
        return {VisitCol("GHH000", "挂号号"),           VisitCol("LBMC00", "挂号类别"),
                VisitCol("XM0000", "病人姓名"),         VisitCol("XB0000", "性别"),
                VisitCol("SFCZ00", "初/复诊"),          VisitCol("FBMC00", "病人费别"),
                VisitCol("GHRQ00", "挂号日期"),         VisitCol("GHSJ00", "挂号时间"),
                VisitCol("GHYXM0", "挂号员"),           VisitCol("BMMC00", "挂号科室", kDeptSelect),
                VisitCol("JZRQ00", "就诊日期"),         VisitCol("JZSJ00", "就诊时间"),
                VisitCol("BRNL00", "年龄", kAgeSelect), VisitCol("FBRQ00", "发病日期"),
                VisitCol("ZDRQ00", "诊断日期"),         VisitCol("BRJTDZ", "家庭地址"),
                VisitCol("brdh00", "联系电话"),         VisitCol("JBMC00", "疾病名称"),
                VisitCol("BRXY00", "病人血压")};
    case WorkloadScope::Hospital:
        break;
    }
    // The hospital's list, reached by the break above: the doctor's eighteen fields with BRZY00
    // moved up behind the age. QygzlVisitStatement reads from its own subselect instead of the
    // view, so a field added here must be added there too.
    return {VisitCol("GHSJ00", "挂号日期"),
            VisitCol("LBMC00", "挂号类别"),
            VisitCol("GHH000", "挂号号"),
            VisitCol("XM0000", "病人姓名"),
            VisitCol("XB0000", "性别"),
            VisitCol("BRNL00", "年龄", kAgeSelect),
            VisitCol("BRZY00", "病人职业"),
            VisitCol("FBMC00", "病人费别"),
            VisitCol("SFCZ00", "诊次"),
            VisitCol("JBMC00", "疾病名称"),
            VisitCol("YQBGBZ", "疫情"),
            VisitCol("ZDRQ00", "诊断日期"),
            VisitCol("FBRQ00", "发病日期"),
            VisitCol("brjtdz", "家庭地址"),
            VisitCol("brdh00", "联系电话"),
            VisitCol("JZSJ00", "就诊日期"),
            VisitCol("BMMC00", "挂号科室", kDeptSelect),
            VisitCol("GHYXM0", "挂号员")};
}

QList<StatGridColumn> visitColumns(WorkloadScope scope)
{
    QList<StatGridColumn> c;
    for (const VisitColumn& v : visitList(scope))
        c << v.column;
    return c;
}

QList<StatGridColumn> documentColumns(WorkloadScope scope)
{
    // The doctor's lines are read straight from the visit (GzlVisitLinesStatement takes its ghid),
    // so there is no document step in between and no columns for one.
    if (scope == WorkloadScope::Doctor)
        return {};
    // MZH000, XM0000 and FBMC00 must stay in positions 0 to 2, since the hospital's list hides
    // exactly these by index.
    QList<StatGridColumn> c{StatCol("MZH000", "挂号号"),   StatCol("XM0000", "病人姓名"),
                            StatCol("FBMC00", "病人费别"), StatCol("HJJE00", "总金额", StatGridColumn::Sum),
                            StatCol("CZRQ00", "收费日期"), StatCol("CZSJ00", "收费时间"),
                            StatCol("CZYXM0", "收费员"),   StatCol("BMMC00", "收费科室")};
    // The hospital's documents sit beside the visit they belong to: its number, name and
    // fee class are in the visit's row.
    if (scope == WorkloadScope::Hospital)
        for (int i = 0; i < 3; ++i)
            c[i].shown = false;
    return c;
}

QList<StatGridColumn> lineColumns(WorkloadScope scope)
{
    // ZXKSMC and ZXYSXM are aliases the line statements give to the joined department and staff
    // names; the other fields come from the charge line's own a.*.
    switch (scope) {
    case WorkloadScope::Doctor:
        return {StatCol("XMMC00", "项目名称(F4)↓", StatGridColumn::Text, "合计金额："),
                StatCol("XMGG00", "规格"),
                StatCol("XMSL00", "数量"),
                StatCol("XMDW00", "单位"),
                StatCol("XMDJ00", "单价"),
                StatCol("HJJE00", "金额", StatGridColumn::Sum),
                StatCol("ZXKSMC", "执行科室"),
                StatCol("ZXYSXM", "执行医师"),
                StatCol("ZFBL00", "自付比例"),
                StatCol("JZJE00", "记账"),
                StatCol("DJH000", "单据号"),
                StatCol("CZRQ00", "记费日期"),
                StatCol("CZSJ00", "记费时间")};
    case WorkloadScope::Department:
        return {StatCol("XMMC00", "项目名称(F4)↓"),
                StatCol("XMDW00", "单位"),
                StatCol("XMDJ00", "单价"),
                StatCol("XMSL00", "数量"),
                StatCol("HJJE00", "总金额", StatGridColumn::Sum),
                StatCol("CZRQ00", "开单日期"),
                StatCol("CZSJ00", "开单时间"),
                StatCol("ZXRQ00", "执行日期"),
                StatCol("ZXSJ00", "执行时间"),
                StatCol("ZXKSMC", "执行科室"),
                StatCol("ZXYSXM", "执行医师")};
    case WorkloadScope::Hospital:
        break;
    }
    QList<StatGridColumn> c{StatCol("XMMC00", "项目名称(F4)↓"),
                            StatCol("XMDW00", "单位"),
                            StatCol("XMDJ00", "单价"),
                            StatCol("XMSL00", "数量"),
                            StatCol("HJJE00", "总金额", StatGridColumn::Sum),
                            StatCol("ZXRQ00", "执行日期"),
                            StatCol("ZXSJ00", "执行时间"),
                            StatCol("ZXKSMC", "执行科室"),
                            StatCol("ZXYSXM", "执行医师"),
                            StatCol("CZRQ00", "开单日期"),
                            StatCol("CZSJ00", "开单时间")};
    // Positions 9 and 10 are CZRQ00 and CZSJ00, the ordering date and time. A column inserted
    // before them shifts these indexes.
    c[9].shown = c[10].shown = false;
    return c;
}

// Field and title are the same text, because GzlAverageCostStatement names its output with these
// quoted Chinese aliases; a renamed alias must change in both places. The doctor's own list leaves
// out 医生姓名, which that statement selects only with withDoctor.
QList<StatGridColumn> averageCostColumns(WorkloadScope scope)
{
    QList<StatGridColumn> c{StatCol("付款方式", "付款方式")};
    if (scope != WorkloadScope::Doctor)
        c << StatCol("医生姓名", "医生姓名");
    // Thirteen fields follow, so 科室 is found by counting back from the end: the doctor's list has
    // 14 columns and 14-13 gives index 1, the others have 15 and get index 2. Adding a field to
    // this loop means changing the 13 as well.
    for (const char* f : {"科室", "挂号数", "总费用", "次均费用", "药费", "次均药费", "药比", "挂号同比", "费用同比",
                          "次均费用同比", "挂号环比", "费用环比", "次均费用环比"})
        c << StatCol(f, f);
    // "科室" shows with "显示开单科室".
    c[c.size() - 13].shown = false;
    return c;
}

}  // namespace

// The fixed part names fields the scope's visible list lacks, so that none is selected twice: the
// department shows GHRQ00 as a column, while the other two show GHSJ00 and need ghrq00 here. For
// the same reason brzy00 is fixed for the department only.
QString WorkloadVisitFields(WorkloadScope scope)
{
    // Read by name besides the columns: the visit's key (its lines and documents), the
    // seeing doctor and the patient's occupation (the department's register print); the
    // doctor's and the hospital's lists keep the visit's other keys with them.
    QStringList fields{scope == WorkloadScope::Department
                           ? QStringLiteral("ghid00,brzy00,jzysxm")
                           : QStringLiteral("ghid00,brblh0,ghlb00,brid00,csrq00,fbbh00,lbbh00,ghrq00,ghy000,ghks00,"
                                            "jzrq00,jzks00,jzys00,jzysxm,thbz00")};
    // The age adds "substr(brnl00,1,10) brnl00", while GHSJ00 adds just its field name.
    for (const VisitColumn& v : visitList(scope))
        fields << (v.select ? QString::fromLatin1(v.select) : v.column.field);
    return fields.join(QLatin1Char(','));
}

// AverageCost leaves the switch and is served by the last line, so a new WorkloadGrid value
// without a case of its own would get the average-cost columns too.
QList<StatGridColumn> WorkloadColumns(WorkloadScope scope, WorkloadGrid grid)
{
    switch (grid) {
    case WorkloadGrid::Registrations:
        return registrationColumns(scope);
    case WorkloadGrid::Charges:
        return chargeColumns(scope);
    case WorkloadGrid::Visits:
        return visitColumns(scope);
    case WorkloadGrid::Documents:
        return documentColumns(scope);
    case WorkloadGrid::Lines:
        return lineColumns(scope);
    case WorkloadGrid::AverageCost:
        break;
    }
    return averageCostColumns(scope);
}
