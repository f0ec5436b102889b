/*
 * Follows a committed prescription save with one of two dialogs, chosen by the active tag.
 * TakesPart admits herbal saves and western saves of two kinds; AfterCommit then sends herbal runs
 * to offerSyndromeService and the others to offerSyndromeDiagnoses, which needs the stored
 * prescription number. Both helpers let database errors rise to AfterCommit, which shows them.
 */
#include "encounter/TcmSyndromeSavePart.h"

#include "common/DbErrorText.h"
#include "common/EncounterState.h"
#include "common/VisitContext.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/Session.h"
#include "core_ui/ModalDialogs.h"
#include "record/TcmSyndromeDialogs.h"
#include "record/TcmSyndromes.h"

bool TcmSyndromeSavePart::TakesPart(const SaveRun& run) const
{
    if (run.activeTag() == PageTag::Herbal)
        return true;
    if (run.activeTag() != PageTag::Western)
        return false;
    // An unset callback counts as -1, so a western save then takes no part.
    const int kind = westernKindItem ? westernKindItem() : -1;
    return kind == 0 || kind == 1;
}

void TcmSyndromeSavePart::AfterCommit(SaveRun& run)
{
    try {
        if (run.activeTag() == PageTag::Herbal) {
            offerSyndromeService(run);
        } else {
            const QString number = m_visit.CurOperYwdh.WesternCFLSH0.trimmed();
            // The empty test comes first, so the drugs are queried only for a page that has a
            // prescription number.
            if (!number.isEmpty() && PrescriptionWantsSyndromes(run.db(), number))
                offerSyndromeDiagnoses(run, number);
        }
    } catch (const DbError& e) {
        ShowDBError(run.visit().windowCaption, e);
    }
}

void TcmSyndromeSavePart::offerSyndromeDiagnoses(SaveRun& run, const QString& prescriptionNo)
{
    const SyndromeWriter writer{Login().CurEmpNo, Login().CurEmpName, Login().CurDeptNo};
    TFrm_ZYZXLZDXZ dialog(run.db(), writer, owner);
    dialog.VisitId = run.visit().GHID00;
    dialog.PrescriptionNo = prescriptionNo;
    RunModal(&dialog);
}

void TcmSyndromeSavePart::offerSyndromeService(SaveRun& run)
{
    // Asked before the dialog is built, so a visit not offered the service sees no window.
    if (!SyndromeServiceOffered(run.db(), run.visit().GHID00, m_visit.CurGhxx.GHLB00))
        return;
    TFrmYS_ZYBZLZ dialog(run.db(), owner);
    if (RunModal(&dialog) != QDialog::Accepted || dialog.ChosenSyndromeItem().trimmed().isEmpty())
        return;
    SyndromeServiceOrder order;
    order.GHID00 = run.visit().GHID00;
    order.BRID00 = run.visit().BRID00;
    order.ZLXMID = dialog.ChosenSyndromeItem();
    order.empNo = Login().CurEmpNo;
    // The execution is signed by the login code, or by the employee number without one.
    order.userCode =
        Login().LoginUserCode.trimmed().isEmpty() ? QString::number(Login().CurEmpNo) : Login().LoginUserCode;
    order.deptNo = Login().CurDeptNo;
    RequestSyndromeService(run.db(), order);
}
