/*
 * Turns a filter into one parameterised select and returns the rows as maps from column name to
 * text, which the refusal checks and the cancelling write then read by name. No state is kept
 * here: the session, the filter and the procedure object come from the caller. CancelAppointment
 * does not look at the row's state or owner, so AppointmentCancelRefusal has to be asked first.
 * The procedure it is given must be one built by NewAppointmentQueryProc, because its parameters
 * are set by name.
 */
#include "registration/AppointmentQuery.h"
#include "registration/ColumnText.h"

#include "common/DbErrorText.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "db/SqlRoutines.h"
#include "db/UnitOfWork.h"

namespace {
using P = TStoredProc;

// The filters that compare a column with the chosen value; the column names are ours.
struct ValueFilter {
    // Pasted into the SQL text as it stands, so it must stay a literal of this table and never
    // come from input.
    const char* column;
    QString AppointmentQueryFilter::*value;
};
// A further text filter needs a member in the struct and an entry here; QueryAppointments picks it
// up in its loop.
const ValueFilter ValueFilters[] = {
    {"YYLB00", &AppointmentQueryFilter::kind},     {"TZBZ00", &AppointmentQueryFilter::stopped},
    {"YYZT00", &AppointmentQueryFilter::state},    {"SFCZ00", &AppointmentQueryFilter::followUp},
    {"SFSQZZ", &AppointmentQueryFilter::referral}, {"SFYD00", &AppointmentQueryFilter::remote},
    {"WLYYMC", &AppointmentQueryFilter::vendor},   {"KMH000", &AppointmentQueryFilter::card},
    {"BRDH00", &AppointmentQueryFilter::phone},    {"BRXM00", &AppointmentQueryFilter::name},
};
}  // namespace

std::pair<QString, QString> AppointmentDateRange(const QDate& a, const QDate& b)
{
    // Both texts have the same width with the year first, so comparing them as strings compares
    // the dates: 20240305 and 20240301 come back as 20240301, 20240305.
    const QString x = a.toString(QStringLiteral("yyyyMMdd")), y = b.toString(QStringLiteral("yyyyMMdd"));
    return y < x ? std::pair{y, x} : std::pair{x, y};
}

std::vector<QueriedAppointment> QueryAppointments(DbSession& db, const AppointmentQueryFilter& f)
{
    const QString dateColumn = f.byAppointmentDate ? QStringLiteral("YYRQ00") : QStringLiteral("DJRQ00");
    QString sql = QStringLiteral("select * from vw_yy_bryyxxcx a where ") + dateColumn + QStringLiteral(">=? and ") +
                  dateColumn + QStringLiteral("<=? ");
    // Values are bound by position. Whatever is appended to the SQL with a "?" must be followed by
    // its value here in the same order, starting with the two dates.
    QVariantList values{f.from, f.to};
    for (const ValueFilter& v : ValueFilters) {
        // Blanks alone count as no filter. With kind "1" and name " " only " and YYLB00=?" is
        // added, and three values are bound.
        const QString value = (f.*(v.value)).trimmed();
        if (value.isEmpty())
            continue;
        sql += QStringLiteral(" and ") + QString::fromLatin1(v.column) + QStringLiteral("=?");
        values << value;
    }
    if (f.dept > 0) {
        sql += QStringLiteral(" and YYKSBH=?");
        values << f.dept;
    }
    if (f.doctor > 0) {
        sql += QStringLiteral(" and YYYSBH=?");
        values << f.doctor;
    }
    // The chosen desk is matched through BM_CKDY00: a row stays when its GHHZCK is listed there
    // under that desk. With exists, several matching entries do not repeat the appointment.
    if (f.desk > 0) {
        sql += QStringLiteral(" and exists (select 1 from BM_CKDY00 where SCKBH0=? and DCKBH0=a.GHHZCK)");
        values << f.desk;
    }
    sql += QStringLiteral(" order by YYKSBH,YYYSBH,YYH000");
    auto q = db.exec({sql, values});
    // The columns' names once, not once a cell: a month of a hospital's appointments is
    // thousands of rows of some forty columns.
    QStringList names;
    for (int c = 0; c < q.columnCount(); ++c)
        names << q.columnName(c).toUpper();
    std::vector<QueriedAppointment> rows;
    // A negative size would turn into a huge size_t and make reserve throw, so it counts as 0. The
    // loop below does not depend on the size.
    rows.reserve(size_t(qMax(0, q.size())));
    while (q.next()) {
        QueriedAppointment row;
        row.reserve(names.size());
        for (int c = 0; c < names.size(); ++c)
            row.insert(names[c], registration::text(q.value(c)));
        rows.push_back(std::move(row));
    }
    return rows;
}

QStringList AppointmentVendors(DbSession& db)
{
    QStringList names;
    auto q = db.exec(QStringLiteral("select distinct WLYYMC from SF_YYBRB0 where WLYYMC is not null order by 1"));
    while (q.next())
        names << registration::text(q.value(0));
    // The select drops only nulls; this also drops names that are empty as text, since Qt treats a
    // null and an empty string as equal.
    names.removeAll(QString());
    return names;
}

QString AppointmentCancelRefusal(const QueriedAppointment& a, int employee)
{
    // The first reason that applies is returned. A column the row lacks reads as empty text, which
    // passes the two state tests but fails the employee test.
    const QString state = a.value(QStringLiteral("YYZT00"));
    if (state == QLatin1String("2"))
        return QStringLiteral("该预约已经取消，不能再次取消!");
    if (state == QLatin1String("3"))
        return QStringLiteral("该病人已经就诊，不能取消预约!");
    if (a.value(QStringLiteral("YYYGBH")) != QString::number(employee))
        return QStringLiteral("该预约不是您预约的，您不能取消预约!");
    if (a.value(QStringLiteral("YYLB00")) != QLatin1String("1"))
        return QStringLiteral("此处预约类别的预约不能在此处取消!");
    return {};
}

QString AppointmentChangeRefusal(const QueriedAppointment& a, const QString& today)
{
    // State "1" refuses a change although it does not refuse a cancellation, and who made the
    // booking plays no part here.
    const QString state = a.value(QStringLiteral("YYZT00"));
    if (state == QLatin1String("2"))
        return QStringLiteral("该预约已经取消，不能变更!");
    if (state == QLatin1String("1"))
        return QStringLiteral("该预约信息已经提交医生处，不能变更!");
    if (state == QLatin1String("3"))
        return QStringLiteral("该病人已经就诊，不能变更!");
    // Compared as "YYYYMMDD" text: today's appointments pass, and an empty date sorts before today
    // and is refused.
    if (a.value(QStringLiteral("YYRQ00")) < today)
        return QStringLiteral("不能修改今天以前的预约记录!");
    if (a.value(QStringLiteral("YYLB00")) == QLatin1String("2"))
        return QStringLiteral("网络预约记录，不能修改!");
    return {};
}

TStoredProc NewAppointmentQueryProc()
{
    return TStoredProc(QStringLiteral("SP_SF_YYBRB0_INSERT"), "SP_YY_INSERT_SF_YYBRB0", false,
                       {{"PYYID00", P::In, P::Number},
                        {"PGHHBID", P::In, P::Number},
                        {"PYYH000", P::In, P::Number},
                        {"PBRID00", P::In, P::Number},
                        {"PBRXM00", P::In, P::Text},
                        {"PBRDH00", P::In, P::Text},
                        {"PKMH000", P::In, P::Text},
                        {"PICKH00", P::In, P::Text},
                        {"PYYLB00", P::In, P::Text},
                        {"PYYRQ00", P::In, P::Text},
                        {"PYYJSSJ", P::In, P::Text},
                        {"PYYZT00", P::In, P::Text},
                        {"PYYYGBH", P::In, P::Number},
                        {"PBZ0000", P::In, P::Text},
                        {"PCZYBM0", P::In, P::Number},
                        {"PCZBZ00", P::In, P::Text}});
}

bool CancelAppointment(DbSession& db, TStoredProc& sp, const QueriedAppointment& a, int employee, int department)
{
    try {
        UnitOfWork uow(db);
        sp.setParam(QStringLiteral("PYYID00"), NumberOrNull(a.value(QStringLiteral("YYID00"))));
        sp.setParam(QStringLiteral("PBRID00"), NumberOrNull(a.value(QStringLiteral("BRID00"))));
        sp.setParam(QStringLiteral("PGHHBID"), NumberOrNull(a.value(QStringLiteral("GHHBID"))));
        sp.setParam(QStringLiteral("PYYH000"), NumberOrNull(a.value(QStringLiteral("YYH000"))));
        // The parameters are named after the columns with a leading P, so "BRXM00" fills "PBRXM00"
        // with the row's own value.
        for (const char* c : {"BRXM00", "BRDH00", "KMH000", "ICKH00", "YYLB00", "YYRQ00", "YYJSSJ"})
            sp.setParam(QStringLiteral("P") + QString::fromLatin1(c), a.value(QString::fromLatin1(c)));
        sp.setParam(QStringLiteral("PYYZT00"), QStringLiteral("2"));
        sp.setParam(QStringLiteral("PYYYGBH"), employee);
        sp.setParam(QStringLiteral("PBZ0000"), a.value(QStringLiteral("BZ0000")));
        sp.setParam(QStringLiteral("PCZBZ00"), QStringLiteral("3"));
        sp.setParam(QStringLiteral("PCZYBM0"), department);
        sp.ExecProc(db);
        // Reached only when the procedure did not throw; any DbError before this goes to the
        // handler with nothing committed.
        uow.commit();
        return true;
    } catch (const DbError& e) {
        RollbackQuietly(db);
        ShowDetailMessage(QStringLiteral("错误"), QStringLiteral("预约取消失败.*"), DBErrorMessage(e.text()), false);
        return false;
    }
}
