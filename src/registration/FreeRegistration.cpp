/*
 * Supplies the two checks for free registration and writes the registrations of one click through
 * a stored procedure. The checks only read, and Register calls neither: it tests the fee alone, so
 * a caller who wants the category and department rules kept has to ask them first. Register fills
 * the caller's procedure object anew on each pass, runs it, and reads the messages and the new
 * number back from that same object. Doctor and department come from the login session, not from
 * the request.
 */
#include "registration/FreeRegistration.h"

#include "common/SharedRoutines.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/Session.h"
#include "db/StoredProc.h"
#include "db/UnitOfWork.h"

namespace FreeRegistration {

bool OfferedCategories(DbSession& db, const QString& setting, QList<std::pair<QString, QString>>& categories)
{
    // Emptied before the setting is parsed, so a false result never leaves categories from an
    // earlier call behind.
    categories.clear();
    QStringList codes;
    // Empty parts are skipped and blanks trimmed: "1,, 5," gives the codes 1 and 5. A part of
    // blanks alone is not skipped and fails the number test, as "a" does.
    for (const QString& part : setting.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        part.trimmed().toLongLong(&ok);
        if (!ok)
            return false;
        codes << part.trimmed();
    }
    // An empty setting, or one of commas alone, counts as wrong too, and no query is run.
    if (codes.isEmpty())
        return false;
    // The order is the database's, not the setting's: "7,1" comes back as 1, then 7. A code the
    // view lacks is left out without an error, so true may come with a short or empty list.
    auto rows = db.exec({QStringLiteral("select lbmc00, lbbh00 from VW_BM_GHLBB0"
                                        " where LBBH00 = ANY(CAST(? AS numeric[])) order by LBBH00"),
                         {SqlArrayValue(codes)}});
    while (rows.next())
        categories.append({rows.text(0).trimmed(), rows.text(1).trimmed()});
    return true;
}

bool DepartmentMayRegister(DbSession& db, const QString& categoryName, int department)
{
    const QString name = categoryName.trimmed();
    // Counts the category's rows in force for whatever department; none means the category is
    // unrestricted. Rows that exist but are not in force therefore restrict nobody.
    if (db.scalar({QStringLiteral("select count(1) from BM_ZGLBKS where LBMC00=? and YQBZ00='1'"), {name}}).toInt() <=
        0)
        return true;
    return db.scalar({QStringLiteral("select count(1) from BM_ZGLBKS where BMBH00=? and LBMC00=? and YQBZ00='1'"),
                      {department, name}})
               .toInt() >= 1;
}

bool Register(DbSession& db, TStoredProc& sp, const FreeRequest& r, QStringList& numbers, QString& error)
{
    numbers.clear();
    error.clear();
    // Tested before the unit of work opens; a fee of exactly 0 passes.
    if (r.fee > Money()) {
        error = QStringLiteral("挂号费大于0的挂号类别请到收费处进行挂号!");
        return false;
    }
    // Collected apart from the caller's list, which is filled only after the commit: a refusal on
    // the third pass leaves it empty, not holding two numbers that were rolled back.
    QStringList written;
    try {
        UnitOfWork work(db);
        for (int i = 0; i < r.count; ++i) {
            // Sent empty on each pass because the object still carries the previous pass's number,
            // and the new one is read from this same parameter below.
            sp.setParam(QStringLiteral("AS_GHH000"), QString());
            sp.setParam(QStringLiteral("AS_YBGHH0"), QStringLiteral("0"));
            sp.setParam(QStringLiteral("AS_BRBLH0"), r.recordNo);
            sp.setParam(QStringLiteral("AS_GHLBMC"), r.categoryName);
            sp.setParam(QStringLiteral("AD_BRID00"), r.patient.toDb());
            sp.setParam(QStringLiteral("AS_SFCZ00"), r.followUp ? QStringLiteral("1") : QStringLiteral("0"));
            sp.setParam(QStringLiteral("AS_XM0000"), r.name);
            sp.setParam(QStringLiteral("AS_XB0000"), r.sex);
            sp.setParam(QStringLiteral("AS_CSRQ00"), r.birth);
            sp.setParam(QStringLiteral("AS_FBMC00"), r.feeClass);
            // The login employee goes in twice, here and as AD_JZYS00, each time with the name;
            // the login department likewise fills two parameters.
            sp.setParam(QStringLiteral("AD_GHY000"), Login().CurEmpNo);
            sp.setParam(QStringLiteral("AS_GHYXM0"), Login().CurEmpName);
            sp.setParam(QStringLiteral("AD_CZYKS0"), Login().CurDeptNo);
            sp.setParam(QStringLiteral("AD_GHKS00"), Login().CurDeptNo);
            sp.setParam(QStringLiteral("AD_JZYS00"), Login().CurEmpNo);
            sp.setParam(QStringLiteral("AS_JZYSXM"), Login().CurEmpName);
            sp.setParam(QStringLiteral("AS_YJJXH0"), QStringLiteral("0"));
            sp.setParam(QStringLiteral("AD_GHF000"), r.fee.toDb());
            sp.setParam(QStringLiteral("AD_GRZHZF"), 0);
            sp.setParam(QStringLiteral("AD_TCJJZF"), 0);
            sp.setParam(QStringLiteral("AD_ZFJE00"), r.cashPart.toDb());
            sp.setParam(QStringLiteral("AS_ZPZH00"), QStringLiteral("0"));
            sp.setParam(QStringLiteral("AS_YBID00"), QStringLiteral("0"));
            sp.setParam(QStringLiteral("AS_YBKH00"), QStringLiteral("0"));
            sp.setParam(QStringLiteral("AS_GHRQ00"), QString());
            sp.setParam(QStringLiteral("AS_SFYYGH"), QStringLiteral("N"));
            sp.setParam(QStringLiteral("AS_SFSBLF"), QStringLiteral("N"));
            sp.setParam(QStringLiteral("AS_CZBZ00"), r.cash ? QStringLiteral("1") : QStringLiteral("0"));
            sp.setParam(QStringLiteral("AS_BRZY00"), QString());
            sp.setParam(QStringLiteral("AS_BRMZ00"), QString());
            sp.setParam(QStringLiteral("AS_BRZJLX"), QStringLiteral("身份证"));
            sp.setParam(QStringLiteral("AS_BRZJBH"), QVariant());
            sp.setParam(QStringLiteral("AS_TYDWMC"), QVariant());
            sp.setParam(QStringLiteral("AS_GFZH00"), QStringLiteral(" "));
            sp.setParam(QStringLiteral("AS_SFNLYD"), r.elderly ? QStringLiteral("Y") : QStringLiteral("N"));
            sp.setParam(QStringLiteral("AS_HZLB00"), r.priorityName.trimmed());
            sp.setParam(QStringLiteral("AS_BRJTDZ"), QString());
            sp.setParam(QStringLiteral("AS_FPXH00"), QStringLiteral("0"));
            sp.ExecProc(db);
            const QString userMsg = sp.ParamByName(QStringLiteral("AS_YHMSG0")).asString();
            const QString systemMsg = sp.ParamByName(QStringLiteral("AS_SYSMSG")).asString();
            // Success means both messages are empty; text in either one stops the loop.
            if (!userMsg.isEmpty() || !systemMsg.isEmpty()) {
                // The unit rolls back the earlier registrations of this click.
                error = userMsg + systemMsg;
                return false;
            }
            written << sp.ParamByName(QStringLiteral("AS_GHH000")).asString().trimmed();
        }
        // Reached only when each pass was accepted. With a count of 0 the loop is skipped and the
        // result is true with no numbers.
        work.commit();
    } catch (const DbError& e) {
        // The unit lives inside the try block, so it has already ended uncommitted when this runs.
        error = e.text();
        return false;
    }
    numbers = written;
    return true;
}

}  // namespace FreeRegistration
