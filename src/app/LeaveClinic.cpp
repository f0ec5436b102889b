/*
 * Offers a doctor to be marked as having left the clinic and records the answer. LeaveClinicStep
 * joins the two halves, asking first and writing only after a Yes. Both halves log a database
 * error and go on, so a failure here does not stop the caller.
 */
#include "app/LeaveClinic.h"
#include "db/DbSession.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"

// Two counts decide. Without a matching room for the department the answer is no and the second
// query is not sent; otherwise it is yes unless the doctor's mark is already '0', so a missing row
// still leads to the question.
bool LeaveClinicApplies(DbSession& db, int deptNo, int empNo)
{
    const int rooms = db.scalar({QStringLiteral("select count(*) vcount from  bm_ckbm00 where bmbh00=? and PBLX00='1' "
                                                "and flag00='4' "),
                                 {deptNo}})
                          .toInt();
    if (rooms == 0)
        return false;
    const int left = db.scalar({QStringLiteral("select count(*) vcount  from XT_YHCS00 where NAME00='YS_JZZTSZ' and "
                                               "YGBH00=? and VALUE0='0' "),
                                {empNo}})
                         .toInt();
    return left == 0;
}

void MarkDoctorLeft(DbSession& journal, int empNo)
{
    // One statement: a second session of the same doctor marking him at the same moment
    // finds the row the first wrote and updates it, instead of failing on its key.
    journal.exec({QStringLiteral("insert into XT_YHCS00(YGBH00,NAME00,VALUE0,BZ0000) values (?,'YS_JZZTSZ','0',"
                                 "'医生就诊状态  1就诊 0离诊') "
                                 "on conflict (YGBH00,NAME00) do update set VALUE0='0'"),
                  {empNo}});
}

bool AskLeaveClinic(DbSession& journal, const QString& caption)
{
    if (!journal.isOpen())
        return false;
    try {
        if (!LeaveClinicApplies(journal, Login().CurDeptNo, Login().CurEmpNo))
            return false;
    } catch (const DbError& e) {
        // An error counts as "do not ask", the same answer as a closed connection.
        qWarning().noquote() << "leave clinic:" << e.text();
        return false;
    }
    return ShowYesNo(QStringLiteral("是否进行离诊处理?"), caption);
}

void LeaveClinic(DbSession& journal)
{
    // Checked again here because this half can be called without the question before it.
    if (!journal.isOpen())
        return;
    try {
        MarkDoctorLeft(journal, Login().CurEmpNo);
    } catch (const DbError& e) {
        qWarning().noquote() << "leave clinic:" << e.text();
    }
}

void LeaveClinicStep(DbSession& journal, const QString& caption)
{
    if (AskLeaveClinic(journal, caption))
        LeaveClinic(journal);
}
