/*
 * Reads a patient's account row and registrations, and writes the number of days a registration
 * stays valid. Both list reads share one query and differ only in the condition they pass to it.
 * The write runs in a unit of work of its own.
 */
#include "registration/RegistrationValidDays.h"
#include "registration/ColumnText.h"

#include "db/DbSession.h"
#include "db/UnitOfWork.h"

#include <utility>

namespace {

std::vector<ListedRegistration> validDaysRegistrations(DbSession& db, const QString& where, const QVariant& value)
{
    // The condition is joined into the SQL text, so it must be fixed text with one placeholder;
    // the value itself is bound. The joins are inner: a registration whose department or category
    // code has no match is left out.
    auto q = db.exec({QStringLiteral("select a.BRID00, a.BRBLH0, a.GHH000, a.GHRQ00, b.BMMC00, a.GHYXTS, a.JZYSXM, "
                                     "c.LBMC00 from SF_BRXXB0 a, BM_BMBM00 b, BM_GHLBB0 c where ") +
                          where + QStringLiteral(" and a.GHKS00=b.BMBH00 and a.GHLB00=c.LBBH00 order by a.GHH000 desc"),
                      {value}});
    std::vector<ListedRegistration> rows;
    while (q.next()) {
        ListedRegistration row;
        // Keys are the upper-case column names, so readers ask for "GHH000" or "BMMC00".
        for (int c = 0; c < q.columnCount(); ++c)
            row.insert(q.columnName(c).toUpper(), registration::text(q.value(c)));
        rows.push_back(std::move(row));
    }
    return rows;
}
}  // namespace

std::optional<AccountPatient> ReadAccountPatient(DbSession& db, qint64 patient)
{
    auto q = db.exec({QStringLiteral("select BRID00, BRXM00, BRXB00, BRCSRQ, FBMC00, ZYE000 from VW_YJ_MZBRZH "
                                     "where BRID00=?"),
                      {patient}});
    if (!q.next())
        return std::nullopt;
    AccountPatient p;
    p.id = q.value(0).toLongLong();
    p.name = registration::text(q.value(1));
    p.sex = registration::text(q.value(2));
    p.birth = registration::text(q.value(3));
    p.feeClass = registration::text(q.value(4));
    // A balance of 12.5 reads "12.50", a null one "0.00".
    p.balance = QString::number(q.value(5).toDouble(), 'f', 2);  // money, to the fen
    return p;
}

std::vector<ListedRegistration> PatientRegistrationsForDays(DbSession& db, qint64 patient)
{
    return validDaysRegistrations(db, QStringLiteral("a.BRID00=?"), patient);
}

std::vector<ListedRegistration> RegistrationForDays(DbSession& db, const QString& regNo)
{
    return validDaysRegistrations(db, QStringLiteral("a.GHH000=trim(?)::bpchar"), regNo.trimmed());
}

void SetRegistrationValidDays(DbSession& db, const QString& regNo, int days)
{
    UnitOfWork uow(db);
    db.exec({QStringLiteral("update SF_BRXXB0 set GHYXTS=? where GHH000=trim(?)::bpchar"), {days, regNo.trimmed()}});
    // An error in the update leaves before this line, so nothing is committed.
    uow.commit();
}
