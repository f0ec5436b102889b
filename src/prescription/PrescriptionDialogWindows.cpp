/*
 * Answers the questions of the prescription checks with modal windows over the active window, each
 * built on the stack so that it lives as long as its question. Results go back through the return
 * value or a reference argument, which is assigned here after the doctor confirmed. The class
 * keeps no state, so one instance serves all callers.
 */
#include "login/Session.h"
#include "login/ProgramSettings.h"
#include "core_ui/ModalDialogs.h"
#include "prescription/NoticeWindows.h"
#include "prescription/OverDoseWindows.h"
#include "prescription/PatientDataWindows.h"
#include "prescription/PrescriptionDialogs.h"

#include <QApplication>

namespace {

// The program's answers: each question is a modal window of its own, made for the
// question and freed after it.
class ProgramPrescriptionDialogWindows final : public IPrescriptionDialogs {
public:
    bool ConfirmOverDose(DbSession& db) override
    {
        TfrmYS_CDJLQR frm(db, Login().CurCardNo, Login().LoginMode, Program().SystemCode, QApplication::activeWindow());
        return RunModal(&frm) == QDialog::Accepted;
    }
    QString ChooseOverDoseReason(DbSession& db) override
    {
        TFrmYS_CDJLYY frm(db, QApplication::activeWindow());
        RunModal(&frm);
        return frm.Reason();
    }
    bool AskIdNumber(const QString& patientName, QString& idNumber) override
    {
        TFrmYS_BRSFZSR frm(patientName, idNumber, QApplication::activeWindow());
        RunModal(&frm);
        // This window tells its outcome in FResult, not in the dialog code of RunModal. Anything
        // but "1" counts as left, and idNumber is not assigned.
        if (frm.FResult != QStringLiteral("1"))
            return false;
        idNumber = frm.FIdNumber;
        return true;
    }
    bool AskNarcoticPatientData(DbSession& db, DbId patient, PatientIdentity& identity) override
    {
        TfrmYS_DMBRXX frm(db, patient, QApplication::activeWindow());
        if (RunModal(&frm) != QDialog::Accepted)
            return false;
        identity = frm.Identity();
        return true;
    }
    void ShowHerbalPickupNotice(int seconds) override { TFrmTSXX::ShowFor(seconds, QApplication::activeWindow()); }
};

}  // namespace

IPrescriptionDialogs& ProgramPrescriptionDialogs()
{
    // Built on the first call and kept until the program ends; callers borrow the reference.
    static ProgramPrescriptionDialogWindows dialogs;
    return dialogs;
}
