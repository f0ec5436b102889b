/*
 * Reads stored report definitions and turns them into statements with bound values. For one report
 * the steps build on each other: LoadReportDefinition, ResolveParams with the user's readings,
 * RunPreProcess if the report names one, ApplyPreProcessOutput, and then BindReportSql or
 * BuildProcedureCall. ResolveParams has to come before the pre-process, which reads the resolved
 * values, and ApplyPreProcessOutput after it, because ResolveParams clears the parameter that
 * takes the output. A value that cannot be used is reported in Refusal and a failed pre-process in
 * Error; other database errors are left to the caller.
 */
#include "reports/ReportCentre.h"
#include "login/ProgramSettings.h"

#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/SessionLinks.h"
#include "print/TemplateDataset.h"
#include "print/TemplateSql.h"
#include "widgets/InputEditBDE.h"

#include <QDate>
#include <QDateTime>

namespace {

// Reads a field as text whatever its column type; a null gives an empty text.
QString rcText(const DbResult& q, const char* field)
{
    return q.value(QString::fromLatin1(field)).toString();
}

// Goes through the text, so number and character columns are both accepted: " 12 " gives 12, while
// null, blank and "1.5" give 0.
int rcInt(const DbResult& q, const char* field)
{
    bool ok = false;
    const int v = q.value(QString::fromLatin1(field)).toString().trimmed().toInt(&ok);
    return ok ? v : 0;
}

// The value kinds that stand in a statement as a text or as a number.
bool rcBindsAsText(int kind)
{
    // Kind 2 is the number. BuildProcedureCall goes further than this and passes kind 3 as a real
    // date.
    return kind == 1 || kind == 3;
}

// "YYYYMMDD" as a date at midnight; invalid when it is none.
QDateTime rcDateOf(const QString& ymd)
{
    // "20240229" gives that day at 00:00; "20230229" is no day of the calendar and gives an
    // invalid value, which the caller must test for.
    const QDate d = QDate::fromString(ymd.trimmed(), QStringLiteral("yyyyMMdd"));
    return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
}

// Names the parameter by its caption, or by its name if it has none. Both texts go in with one arg
// call, so a "%2" inside the caption is not replaced.
QString rcNumberRefusal(const UnitBB_FORM::TSqlParam& p, const QString& value)
{
    return QStringLiteral("参数“%1”的值“%2”不是有效的数字")
        .arg(p.Caption.isEmpty() ? p.Name : p.Caption.trimmed(), value);
}

}  // namespace

// An empty kind counts as SQL, as does any number equal to 0, such as "0" or "00". The ok test
// matters because toInt also returns 0 for text that is no number.
bool ReportDefinition::isSqlReport() const
{
    bool ok = false;
    const int kind = SqlKind.trimmed().toInt(&ok);
    return SqlKind.trimmed().isEmpty() || (ok && kind == 0);
}

std::vector<ReportTreeRow> LoadReportTree(DbSession& db, int empNo)
{
    // A report appears only if a module entry is coded '0@' plus its id, for example "0@12" for
    // report 12. The employee number is bound twice: 0 switches the rights check off, and any
    // other number needs an entry whose BZ0000 is not '0' and which is granted through one of the
    // employee's ZBDM00 values.
    DbResult q = db.exec(
        {QStringLiteral(
             "select B.MBLX00,C.MBMC00,B.BBID00,B.BBNAME from XT_XTMK00 A,BB_FR3BB0 B,BB_MBLX00 C "
             "where A.XTDM00='0' and trim(A.MKDM00)='0@'||trim(B.BBID00) AND B.ZT0000='0' AND B.MBLX00=C.MBLX00 "
             "AND ((cast(? as integer) = 0) or (A.BZ0000<>'0' and A.MKDM00 in (select MKDM00 from XT_ZBQX00 "
             "where XTDM00='0' and ZBDM00 in (select ZBDM00 from VW_XT_YHZB00 where YGBH00=?)))) "
             "order by C.MBBH00,B.BBBH00"),
         {empNo, empNo}});
    std::vector<ReportTreeRow> rows;
    // The four columns fill ReportTreeRow by position, so the select list and the fields of the
    // struct have to keep the same order.
    while (q.next())
        rows.push_back({q.value(0).toString().trimmed(), q.value(1).toString().trimmed(),
                        q.value(2).toString().trimmed(), q.value(3).toString().trimmed()});
    return rows;
}

bool LoadReportDefinition(DbSession& db, const QString& id, ReportDefinition& def)
{
    // Emptied first, so nothing of a report loaded before remains, also when the id is not found
    // and false is returned.
    def = ReportDefinition{};
    DbResult h = db.exec(
        {QStringLiteral("select BBID00,BBNAME,SQLLX0,YCLPRO,bbdata from BB_FR3BB0 WHERE BBID00=?"), {id.trimmed()}});
    if (!h.next())
        return false;
    def.Id = rcText(h, "BBID00").trimmed();
    def.Name = rcText(h, "BBNAME").trimmed();
    def.SqlKind = rcText(h, "SQLLX0").trimmed();
    def.PreProcess = rcText(h, "YCLPRO").trimmed();
    def.Layout = h.value(QStringLiteral("bbdata")).toByteArray();

    // This order fixes the index of each parameter, and by that index ResolveParams finds its
    // reading. It is also the argument order in BuildProcedureCall.
    DbResult p = db.exec({QStringLiteral("select * from BB_CSMX00 where BBID00=? order by WBXH00,XH0000"), {def.Id}});
    while (p.next()) {
        UnitBB_FORM::TSqlParam r;
        r.Name = rcText(p, "CSMC00").trimmed();
        r.Caption = rcText(p, "CSWBMC");
        r.EditKind = rcInt(p, "CSBJLX");
        r.ValueKind = rcInt(p, "CSZLX0");
        r.Order = rcInt(p, "XH0000");
        // Has two uses: for a system parameter, ResolveParams takes this text as the name of the
        // value to fetch with GetSystemValue.
        r.ListSql = rcText(p, "CSZSQL");
        r.SystemFlag = rcText(p, "SFXTCS").trimmed();
        r.Required = rcText(p, "SFBT00").trimmed();
        r.ProcName = rcText(p, "NAME00").trimmed();
        // The control is named after XH0000, not after the position in the list: order 3 gives
        // "param3".
        if (r.hasControl())
            r.ControlName = QStringLiteral("param") + QString::number(r.Order);
        // The function of a function report is named on its typed parameters; a row
        // without a name leaves the one named before.
        if (r.isUserParam() && !r.ProcName.isEmpty())
            def.ProcName = r.ProcName;
        def.Params.push_back(r);
    }
    return true;
}

// The text is stored in pieces, joined in the order of XH0000. The two blanks keep the last word
// of one piece apart from the first word of the next, so a piece must not end within a word. No
// rows give an empty text.
QString LoadReportSql(DbSession& db, const QString& id)
{
    DbResult q =
        db.exec({QStringLiteral("select SQL000 from BB_SQL000 where BBID00=? order by XH0000"), {id.trimmed()}});
    QString sql;
    while (q.next())
        sql += q.value(0).toString() + QStringLiteral("  ");
    return sql;
}

// The names are compared without regard to case or outer blanks; an unknown name gives an empty
// value and no error.
QString GetSystemValue(const QString& name)
{
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("username"))
        return Program().SessionVars.EmpName;
    if (n == QLatin1String("usercode"))
        return Program().SessionVars.CardNo;
    if (n == QLatin1String("userid"))
        return QString::number(Program().SessionVars.EmpNo);
    if (n == QLatin1String("yymc0000"))
        return Program().SessionVars.HospitalName;
    if (n == QLatin1String("userdep"))
        return Program().SessionVars.DeptName;
    if (n == QLatin1String("userdepid"))
        return QString::number(Program().SessionVars.DeptNo);
    return {};
}

// Gives each parameter its value from one of three sources: the user's reading, the session, or,
// later, the pre-process.
void ResolveParams(std::vector<UnitBB_FORM::TSqlParam>& params, const std::vector<UnitBB_FORM::Tresult>& readings)
{
    for (size_t i = 0; i < params.size(); ++i) {
        UnitBB_FORM::TSqlParam& p = params[i];
        if (p.isUserParam()) {
            // Readings are matched by position over all parameters, including those the user does
            // not enter, so they need a slot too. A missing reading counts as empty.
            const UnitBB_FORM::Tresult r = i < readings.size() ? readings[i] : UnitBB_FORM::Tresult{};
            p.Value = r.SqlValue;
            p.Text = r.Text;
        } else if (p.SystemFlag == QLatin1String("1")) {
            p.Value = GetSystemValue(p.ListSql);
            p.Text = p.Value;
        } else {
            // The pre-process's output, once it has run.
            p.Value.clear();
            p.Text.clear();
        }
    }
}

// Calls the report's pre-process function with the arguments listed in BB_YCLPCS and returns its
// output. Database errors and refused arguments do not leave this method as exceptions: they end
// up in Error with Ran false.
PreProcessResult RunPreProcess(DbSession& db, const ReportDefinition& def)
{
    PreProcessResult r;
    const QString proc = def.PreProcess.trimmed();
    try {
        // The name becomes part of the statement text, where it cannot be bound, so it is checked
        // before anything is run.
        if (!IsLookupIdentifier(proc))
            throw DbError(QStringLiteral("预处理过程名“%1”不是有效的名称").arg(proc));
        DbResult rows = db.exec({QStringLiteral("select * from BB_YCLPCS WHERE BBID00=? order by XH0000"), {def.Id}});
        QVariantList values;
        QStringList marks;
        bool number = false;
        while (rows.next()) {
            // number keeps its state from row to row: a type other than CHAR or NUMBER is treated
            // like the row before it, and like text at the start. Output rows change it as well,
            // since this comes before the test of OUTBZ0.
            const QString type = rcText(rows, "CSLX00").trimmed().toUpper();
            if (type == QLatin1String("CHAR"))
                number = false;
            else if (type == QLatin1String("NUMBER"))
                number = true;
            const QString name = rcText(rows, "CSMC00").trimmed();
            if (rcText(rows, "OUTBZ0").trimmed().toUpper() != QLatin1String("IN")) {
                // Any row not marked IN names the output and adds no argument. If there are
                // several, the last name stands.
                r.OutputName = name;
                continue;
            }
            const QString given = rcText(rows, "CSZ000");
            QString value = given;
            // A colon marks a reference to a report parameter: ":dept" takes the value of the
            // parameter "Dept", as case is ignored. The whole text has to match; if no parameter
            // does, the argument is empty, and among equal names the last one counts.
            if (given.contains(u':')) {
                value.clear();
                for (const UnitBB_FORM::TSqlParam& p : def.Params)
                    if ((u':' + p.Name).compare(given.trimmed(), Qt::CaseInsensitive) == 0)
                        value = p.Value;
            }
            if (number) {
                if (!IsDecimalText(value.trimmed()))
                    throw DbError(QStringLiteral("“%1”不是有效的数字（预处理参数 %2）").arg(value, name));
                values << value.trimmed();
            } else {
                values << value;
            }
            marks << QStringLiteral("?");
        }
        // A function of the database: its output arguments come back as the columns of
        // its one result row.
        DbResult out = db.execWrite({QStringLiteral("select * from ") + proc + u'(' + marks.join(u',') + u')', values});
        // The call counts as run even if it returned no row or no output is named; OutputValue
        // then stays empty.
        r.Ran = true;
        if (out.next() && !r.OutputName.isEmpty()) {
            // The output is looked for by its name. If that fails, a single column is taken as the
            // output, but with several columns none is guessed and the value stays empty.
            int column = out.indexOf(r.OutputName);
            if (column < 0 && out.columnCount() == 1)
                column = 0;
            if (column >= 0)
                r.OutputValue = out.text(column);
        }
    } catch (const DbError& e) {
        // Ran may already be true if the error came while the result row was read, so it is taken
        // back.
        r.Ran = false;
        r.Error = e.text();
    }
    return r;
}

void ApplyPreProcessOutput(std::vector<UnitBB_FORM::TSqlParam>& params, const PreProcessResult& pre)
{
    if (!pre.Ran || pre.OutputName.isEmpty())
        return;
    // Searched from the end, so with several "2" parameters the last one gets the output, the same
    // one BindReportSql picks.
    for (auto it = params.rbegin(); it != params.rend(); ++it)
        if (it->SystemFlag == QLatin1String("2")) {
            it->Value = pre.OutputValue;
            it->Text = pre.OutputValue;
            return;
        }
}

// Lists the parameters to be bound and leaves their replacement in the text to BindTemplateSql,
// whose refusal is passed on to the caller.
ReportStatement BindReportSql(const QString& sql, const std::vector<UnitBB_FORM::TSqlParam>& params,
                              const PreProcessResult& pre)
{
    std::vector<TSqlParamList> bound;
    const UnitBB_FORM::TSqlParam* fromPre = nullptr;
    // Counts only the parameters that are bound, starting at 1. With A, then a "2" parameter B,
    // then C, the numbers are A 1, C 2, B 3.
    int seq = 0;
    for (const UnitBB_FORM::TSqlParam& p : params) {
        if (p.SystemFlag == QLatin1String("2")) {
            fromPre = &p;  // the last one counts
            continue;
        }
        if (!rcBindsAsText(p.ValueKind) && p.ValueKind != 2)
            continue;  // another kind is not replaced
        TSqlParamList l;
        l.Sequence = ++seq;
        l.Param.Name = p.Name;
        // 0 stands for text, which includes kind 3, and 1 for a number.
        l.Param.ValueType = rcBindsAsText(p.ValueKind) ? 0 : 1;
        l.Param.SqlValue = p.Value;
        l.Param.DisplayText = p.Text;
        bound.push_back(l);
    }
    // The pre-process parameter goes in last, wherever it stands in the list, and only if the
    // pre-process ran and named an output. Its value comes from pre, so it does not depend on
    // ApplyPreProcessOutput.
    if (fromPre && pre.Ran && !pre.OutputName.isEmpty()) {
        TSqlParamList l;
        l.Sequence = ++seq;
        l.Param.Name = fromPre->Name;
        l.Param.ValueType = fromPre->ValueKind == 2 ? 1 : 0;
        l.Param.SqlValue = pre.OutputValue;
        bound.push_back(l);
    }
    const TemplateStatement st = BindTemplateSql(sql, bound);
    ReportStatement r;
    r.sql = st.sql;
    r.values = st.values;
    r.ShownSql = st.shownSql;
    r.Refusal = st.refusal;
    return r;
}

// Makes a dataset of one row with the parameters' display texts and the session's values for the
// report title. A name and its value are added together, as they are matched by position.
std::shared_ptr<TemplateDataset> BuildTitleDataset(const std::vector<UnitBB_FORM::TSqlParam>& params,
                                                   bool withDepartment)
{
    // Without parameters there is no dataset at all, not even the session's fields, so the caller
    // has to expect null.
    if (params.empty())
        return nullptr;
    using V = TemplateDataset::Value;
    QStringList fields;
    std::vector<V> row;
    for (const UnitBB_FORM::TSqlParam& p : params) {
        fields << p.Name;
        row.push_back(V{TemplateDataset::Text, p.Text});
    }
    fields << QStringLiteral("员工姓名") << QStringLiteral("操作员胸卡号") << QStringLiteral("医院名称");
    row.push_back(V{TemplateDataset::Text, Program().SessionVars.EmpName});
    row.push_back(V{TemplateDataset::Text, Program().SessionVars.CardNo});
    row.push_back(V{TemplateDataset::Text, Program().SessionVars.HospitalName});
    if (withDepartment) {
        fields << QStringLiteral("员工部门") << QStringLiteral("操作员部门ID");
        row.push_back(V{TemplateDataset::Text, Program().SessionVars.DeptName});
        row.push_back(V{TemplateDataset::Number, QString::number(Program().SessionVars.DeptNo)});
    }
    auto ds = std::make_shared<TemplateDataset>();
    ds->setRows(fields, {row});
    return ds;
}

// Builds the call of a function report. Each parameter, system ones included, gets one mark and
// one value in list order, so that the arguments keep their positions.
ReportStatement BuildProcedureCall(const ReportDefinition& def)
{
    ReportStatement r;
    const QString proc = def.ProcName.trimmed();
    QStringList marks;
    QStringList shown;
    for (const UnitBB_FORM::TSqlParam& p : def.Params) {
        marks << QStringLiteral("?");
        switch (p.ValueKind) {
        case 1:
            r.values << p.Value;
            shown << u'\'' + p.Value + u'\'';
            break;
        case 2:
            // Only the first bad value is reported. The loop goes on, so the values still match
            // the marks and ShownSql is complete.
            if (!IsDecimalText(p.Value.trimmed()) && r.Refusal.isEmpty())
                r.Refusal = rcNumberRefusal(p, p.Value);
            r.values << p.Value.trimmed();
            shown << p.Value;
            break;
        case 3: {
            // The value is bound as a date at midnight but shown as typed: "20240105" is bound as
            // 5 January 2024, 00:00. An invalid date is still added to keep the count right, and
            // Refusal tells the caller.
            const QDateTime at = rcDateOf(p.Value);
            if (!at.isValid() && r.Refusal.isEmpty())
                r.Refusal = QStringLiteral("参数“%1”的值“%2”不是有效的日期")
                                .arg(p.Caption.isEmpty() ? p.Name : p.Caption.trimmed(), p.Value);
            r.values << at;
            shown << u'\'' + p.Value + u'\'';
            break;
        }
        default:
            // Another kind is passed as null instead of being left out, which would shift the
            // arguments after it.
            r.values << QVariant();
            shown << QStringLiteral("null");
            break;
        }
    }
    r.sql = QStringLiteral("select * from ") + proc + u'(' + marks.join(u',') + u')';
    // The readable twin of the statement, with values in place of the marks: f('20240105',3) where
    // sql has f(?,?).
    r.ShownSql = QStringLiteral("select * from ") + proc + u'(' + shown.join(u',') + u')';
    // Tested last, so a bad function name replaces a refusal about a single value.
    if (!IsLookupIdentifier(proc))
        r.Refusal = QStringLiteral("报表过程名“%1”不是有效的名称").arg(proc);
    return r;
}
