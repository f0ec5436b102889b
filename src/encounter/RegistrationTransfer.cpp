#include "encounter/RegistrationTransfer.h"
#include "common/EncounterState.h"
#include "common/VisitContext.h"
#include "common/WsParams.h"
#include "login/MessageBoxes.h"
#include "core_ui/ModalDialogs.h"
#include "core_ui/WindowRegistry.h"
#include "registration/DeskRegistrationWindows.h"

#include <QDialog>
#include <memory>

RegistrationTransfer::RegistrationTransfer(VisitContext& visit) : m_visit(visit) {}

void RegistrationTransfer::TBtnGHZKClick()
{
    if (m_visit.CurGhxx.GHH000.trimmed().isEmpty())
        return;
    EncounterWindowState& st = m_visit.State;
    // Only a visit opened through the magnetic card edit is opened again by the card field:
    // after a chip read it shows the card's face number, which no magnetic read finds, and a
    // visit opened by number shows no card. Those open again by the registration number.
    const bool byMagneticCard = m_visit.CardRead == CardSource::Magnetic;
    const QString card = byMagneticCard && cardText ? cardText().trimmed() : QString();
    st.FTransferGhh = m_visit.CurGhxx.GHH000.trimmed();

    QWidget* created =
        CreateRegisteredWindow(QString::fromLatin1(TransferWindowClass), dialogOwner ? dialogOwner() : nullptr);
    std::unique_ptr<QDialog> dialog(qobject_cast<QDialog*>(created));
    if (!dialog)
        delete created;
    auto* window = dynamic_cast<ITransferWindow*>(dialog.get());
    if (!window) {
        st.FTransferGhh.clear();
        ShowError(UnregisteredWindowText(QString::fromLatin1(TransferWindowClass).mid(1)));
        return;
    }
    // A registration whose fee is still to be collected at the save is moved under the id
    // it was reserved with.
    QString ghid = m_visit.CurGhxx.GHID00.toString();
    if (WsParams.MZYS_GHZJBC != Yn::Yes && WsParams.YS_HSZYGH && !m_visit.CurGhxx.FeeCollected)
        ghid = st.FPendingGhid.toString();
    window->SetRegistration(m_visit.CurBrxx.BRID00.toString(), m_visit.CurBrxx.BRXM00, ghid);
    if (auto* v = dynamic_cast<IVisitWindow*>(dialog.get()))
        v->SetVisit(m_visit);
    if (RunModal(dialog.get()) != QDialog::Accepted) {
        st.FTransferGhh.clear();
        return;
    }
    const bool kept = window->TransferKeepsDoctor();
    dialog.reset();

    if (clearHeaders)
        clearHeaders();
    st.FAskReuseRegistration = false;
    if (!kept) {
        st.FTransferGhh.clear();
        return;
    }
    if (!card.isEmpty()) {
        if (setCardText)
            setCardText(card);
        if (openByCard)
            openByCard();
        return;
    }
    const QString ghh = st.FTransferGhh;
    st.FTransferGhh.clear();
    if (openByRegistrationNo)
        openByRegistrationNo(ghh);
}
