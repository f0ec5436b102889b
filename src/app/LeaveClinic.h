#pragma once
#include <QString>

class DbSession;

// The leave-clinic step: a doctor of a department that calls patients to consulting
// rooms (BM_CKBM00 PBLX00 "1", FLAG00 "4") says on leaving that the queue windows of the
// hospital's other programs must not send more patients: the per-user parameter
// YS_JZZTSZ becomes "0" ("1" seeing patients).

// Whether the question is to be asked: the department has such rooms and the doctor is
// not marked as left already.
bool LeaveClinicApplies(DbSession& db, int deptNo, int empNo);
// Marks the doctor as left. A settings row: written on the journal connection, so it
// never commits or rolls back work of an open window. Throws DbError.
void MarkDoctorLeft(DbSession& journal, int empNo);
// The step reads and writes on the journal session it is handed; while that one is
// closed it asks nothing and marks nothing.
// The question alone, where it applies to CurDeptNo and CurEmpNo: true when the doctor
// chose to leave. Errors are logged and ask nothing.
bool AskLeaveClinic(DbSession& journal, const QString& caption);
// Marks CurEmpNo as left; errors are logged.
void LeaveClinic(DbSession& journal);
// The whole step for CurDeptNo and CurEmpNo: the question "是否进行离诊处理?" (captioned
// with the main window's caption) and the mark on Yes. Errors are swallowed.
void LeaveClinicStep(DbSession& journal, const QString& caption);
