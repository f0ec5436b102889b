/*
 * Reads and writes single fields of the patient's master row for the dialogs that correct it. Each
 * function turns the id text into a numeric key first and binds it as a parameter. Reads give an
 * empty result when the key or the row is absent, and writes run in their own unit of work.
 */
#include "registration/PatientMasterRows.h"

#include "db/DbResult.h"
#include "db/DbSession.h"
#include "db/UnitOfWork.h"

namespace {

// A patient id that is no number finds no row (it is never put into the statement).
QVariant masterRowKey(const QString& patientId)
{
    bool ok = false;
    const qlonglong id = patientId.trimmed().toLongLong(&ok);
    return ok ? QVariant(id) : QVariant();
}

}  // namespace

PatientBirthAndSex ReadPatientBirthAndSex(DbSession& db, const QString& patientId)
{
    PatientBirthAndSex out;
    const QVariant key = masterRowKey(patientId);
    // The statement is not run for an unusable id; the caller gets the defaults, with found false.
    if (key.isNull())
        return out;
    DbResult r = db.read({QStringLiteral("select BRXM00,BRCSRQ,BRXB00 from BM_BRXXB0 where BRID00=?"), {key}});
    if (!r.next())
        return out;
    out.found = true;
    out.name = r.text(0).trimmed();
    // "19800315" becomes 15 March 1980; text in another form, such as "1980-03-15", gives an
    // invalid date.
    out.birth = QDate::fromString(r.text(1).trimmed(), QStringLiteral("yyyyMMdd"));
    out.sex = r.text(2).trimmed();
    return out;
}

void WritePatientBirthAndSex(DbSession& db, const QString& patientId, const QDate& birth, const QString& sex)
{
    UnitOfWork work(db);
    // An unusable id is bound as null. In SQL a comparison with null is never true, so the update
    // touches no row and raises no error.
    db.exec({QStringLiteral("update BM_BRXXB0 set BRCSRQ=?,BRXB00=? where BRID00=?"),
             {birth.toString(QStringLiteral("yyyyMMdd")), sex.trimmed(), masterRowKey(patientId)}});
    work.commit();
}

std::optional<PatientWeight> ReadPatientWeight(DbSession& db, const QString& patientId)
{
    const QVariant key = masterRowKey(patientId);
    if (key.isNull())
        return std::nullopt;
    DbResult r = db.read({QStringLiteral("select BRXM00,BRTZ00 from BM_BRXXB0 where BRID00=?"), {key}});
    if (!r.next())
        return std::nullopt;
    return PatientWeight{r.text(0).trimmed(), r.text(1).trimmed()};
}

void WritePatientWeight(DbSession& db, const QString& patientId, const QString& weight)
{
    UnitOfWork work(db);
    // The weight is bound as text exactly as passed in; checking that it is a number is left to
    // the caller.
    db.exec({QStringLiteral("update BM_BRXXB0 set BRTZ00=? where BRID00=?"), {weight, masterRowKey(patientId)}});
    work.commit();
}
