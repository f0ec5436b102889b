#pragma once
#include <QString>
#include <functional>

class QWidget;
class VisitContext;

// "转挂号(&V)" (TBtnGHZKClick): the open visit's registration moved to another department
// or doctor in the transfer window. A registration that stays with the logged-in doctor
// is opened again at once: by the magnetic card that opened it, else by its registration
// number; one moved away leaves the window empty.
class RegistrationTransfer {
public:
    explicit RegistrationTransfer(VisitContext& visit);

    // The owner of the transfer window.
    std::function<QWidget*()> dialogOwner;
    // EdtKh's text, read and put back.
    std::function<QString()> cardText;
    std::function<void(const QString&)> setCardText;
    // The card-number path as if Enter had been typed into EdtKh.
    std::function<void()> openByCard;
    // The registration-number path for the moved registration.
    std::function<void(const QString& GHH000)> openByRegistrationNo;
    // ClearPatientHeader and ClearRegistrationHeader.
    std::function<void()> clearHeaders;

    void TBtnGHZKClick();

private:
    VisitContext& m_visit;
};
