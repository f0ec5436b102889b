#pragma once
#include "core/Money.h"

#include <QString>
#include <functional>

class DbSession;
class DeskChecks;
class DeskMoney;
class IEncounterFrame;
class EncounterWindowState;
class VisitContext;
enum class QueueStep;

// The two buttons that close the doctor's work on the patient in front: "诊  结(&J)"
// (TBtnZJClick: end of encounter, the queue entry finished) and "等  待(&K)"
// (BitBtn1Click: the patient parked, the queue entry waiting). Both save a pending
// edit, check that the patient's usable deposit covers the visit's uncharged orders and
// charge them (each prescription and the items on their own charge document and unit of
// work, DeskMoney), mark the registration seen where the workstation asks for it, move
// the queue entry through SP_YS_CZJZCL, clear the window and take the next waiting
// patient by the next-patient rule.
//
// No unit of work is open while a box is shown: every write is its own unit, committed
// or rolled back before its message.
class EncounterEnd {
public:
    EncounterEnd(DbSession& db, VisitContext& visit, IEncounterFrame& frame, DeskMoney& money, DeskChecks& checks);

    // The window's save of the page being edited (TBtnSaveClick); true when it saved.
    std::function<bool()> saveEdit;
    // The window's ClearPatientHeader and ClearRegistrationHeader, and ResetPage(-1).
    std::function<void()> clearVisit;
    // EdtKh emptied.
    std::function<void()> clearCardNumber;
    // The in-clinic appointment page of the visit's patient.
    std::function<void()> openInClinicAppointment;
    // "候  诊(&G)" (TBtnHzClick); the argument says the end of an encounter called it
    // (AutoCallNextPatient: the queue takes its first waiting patient by itself).
    std::function<void(bool autoCallNextPatient)> callNextPatient;
    // The next-visit booking the doctor asked for at the end ("是否为该病人下次看病预约？"):
    // the patient's id, name and card face number.
    std::function<void(const QString& BRID00, const QString& name, const QString& cardFaceNo)> bookNextVisit;

    void TBtnZJClick();
    void BitBtn1Click();

    // Step 3 of the end: whether the money check applies to the visit's patient, and the
    // check itself: the unpaid total (FEndUnpaid) against the usable amount; a shortfall is
    // said and nothing is charged, else the visit's prescriptions and items are charged.
    bool MoneyCheckApplies() const;
    // withItemsCharge: a read that goes with the items' charge (DeskMoney::
    // ChargeVisitPrescriptions); true when it went and nothing was shown after it.
    bool CheckAndCharge(const std::function<void()>& withItemsCharge = {});
    // The next-patient rule: whether "候  诊" is to be pressed for the doctor now.
    bool NextPatientAllowed();

private:
    void finish(QueueStep step);

    DbSession& m_db;
    VisitContext& m_visit;
    EncounterWindowState& m_state;
    IEncounterFrame& m_frame;
    DeskMoney& m_money;
    DeskChecks& m_checks;
};
