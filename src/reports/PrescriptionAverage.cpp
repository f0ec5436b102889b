/*
 * Runs the prescription averages in the database and reads them back. PrescriptionAverageMerge
 * comes before PrescriptionAverageRun, which returns the id of its result;
 * PrescriptionAverageStatement then selects the rows stored under that id. Merge and run are
 * selects in form but go through execWrite, since the functions they call write.
 */
#include "reports/PrescriptionAverage.h"
#include "login/ProgramSettings.h"

#include "db/DbSession.h"
#include "login/Session.h"

void PrescriptionAverageMerge(DbSession& db, const QDate& from, const QDate& to)
{
    db.execWrite({QStringLiteral("select SP_SF_CFPJ_HB(?, ?)"),
                  {from.toString(QStringLiteral("yyyyMMdd")), to.toString(QStringLiteral("yyyyMMdd"))}});
}

IncomeResult PrescriptionAverageRun(DbSession& db, const QDate& from, const QDate& to, AveragePatientClass cls)
{
    // The arguments are passed by name, the class as the text of its enum number: Insured goes as
    // "2". Renumbering AveragePatientClass would therefore change what the database counts.
    DbResult r = db.execWrite({QStringLiteral("select AD_ID0000, AS_YHMSG0, AS_SYSMSG from "
                                              "SP_SF_XMYBPJS_TJ0000(AS_KSRQ00 => ?, AS_JSRQ00 => ?, AS_YBLBMC => ?)"),
                               {from.toString(QStringLiteral("yyyyMMdd")), to.toString(QStringLiteral("yyyyMMdd")),
                                QString::number(int(cls))}});
    IncomeResult out;
    // Without a row the result keeps id 0 and empty messages.
    if (r.next()) {
        out.id = r.value(0).toLongLong();
        out.userMessage = r.text(1);
        out.systemMessage = r.text(2);
    }
    return out;
}

bool HoldsAllDoctorsAverageRight(DbSession& db, qint64 emp)
{
    DbResult q = db.exec({QStringLiteral(" select MKDM00,MKNBMC from XT_XTMK00 where XTDM00=? and MKDM00='8BW' and ( "
                                         " (BZ0000<>'0' and MKDM00 in (select MKDM00 from XT_ZBQX00 "
                                         " where XTDM00=? and ZBDM00 in ( select ZBDM00 from "
                                         " VW_XT_YHZB00 where YGBH00=?))))"),
                          {Program().SystemCode, Program().SystemCode, emp}});
    return q.next();
}

SqlStatement PrescriptionAverageStatement(qint64 resultId, bool ownOnly, qint64 doctor)
{
    // The 80 category columns have two-digit numbers: 7 gives "A.SFXM07".
    QStringList cats;
    for (int n = 1; n <= 80; ++n)
        cats << QStringLiteral("A.SFXM%1").arg(n, 2, 10, QLatin1Char('0'));
    SqlStatement st;
    // Department number 9999999999 marks the total row, which gets its caption here. Left joins
    // keep rows that have no matching department or doctor.
    st.add(QStringLiteral("select A.KDKS00, case when A.KDKS00=9999999999 then '合计' else B.BMMC00 end BMMC00, "
                          "C.ZWXM00 ZWXM00, A.XMHJ00, A.CFS000, A.PJS000, A.YPPJS0, ") +
               cats.join(QLatin1Char(',')) +
               QStringLiteral(" from BM_XMPJS0 A left join BM_BMBM00 B on A.KDKS00=B.BMBH00 "
                              "left join BM_YGBM00 C on A.KDYS00=C.YGBH00 where A.ID0000=?"),
           {resultId});
    if (ownOnly)
        st.add(QStringLiteral(" and A.KDYS00=?"), {doctor});
    // The total's number also puts it after departments with smaller numbers.
    st.add(QStringLiteral(" order by A.KDKS00, A.KDYS00 desc"));
    return st;
}
