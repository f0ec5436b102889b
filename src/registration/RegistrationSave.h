#pragma once
#include "common/VisitRecords.h"
#include "db/DbId.h"

#include <QString>

class DbSession;
class TStoredProc;

// The walk-in registration a waiting-queue window prepares: the patient picked in its
// list, the registration the walk-in registration window (TfrmYs_Hzbrgh) prepares for
// him, and what that window hands back besides: the registration number and visit id it
// reserved and the chosen category's name. The queue consumes the number at once and the
// visit id once the rows written under it are re-pointed. The queue window owns it.
struct DeskRegistrationDraft {
    t_Ghxx DeskGhxx;   // the registration being prepared
    t_Brxx QueueBrxx;  // the patient picked in the waiting list
    QString DeskReservedGhh;
    DbId DeskReservedGhid;
    QString DeskGhlbName;
};

enum class QueueWindowKind { Personal, Department };

// Registers the walk-in patient of a waiting-queue window (desk.QueueBrxx, prepared in
// desk.DeskGhxx by the registration window) through SP_SF_BRGHXX (sp, the data module's
// component) for the logged-in doctor and department: today's schedule row of the doctor
// and category (the department window: the doctor's own row of today, else the
// department's), the reserved number or a new one. A refusal in AS_YHMSG0/AS_SYSMSG, or
// any error, undoes the whole registration and shows "挂号保存出错!" (caption "保存出错")
// with both messages as details; false. On success desk.DeskGhxx receives the number, the
// visit id and the registration's LBBH00, ZDFF00 and ZLFA00, the complaint, diagnoses and
// report cards written under the reserved visit id (and the doctor's cards of today for
// the patient under a visit no registration carries) move to the new visit, everything
// is committed as one, and "挂号候诊成功！" is shown.
bool RegisterWalkInPatient(DbSession& db, TStoredProc& sp, QueueWindowKind kind, DeskRegistrationDraft& desk);
