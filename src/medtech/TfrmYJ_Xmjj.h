#pragma once
#include "medtech/MedTechPatientWindow.h"

class PriceLineGrid;
class QToolButton;

// The executing department prices the requests it will carry out before they are
// charged: its requested and priced requests of a date range (optionally of one patient),
// the price lines of the current request or of its same-specimen group, the pricing
// through SP_YJ_YWJJ00, the amounts typed and saved (the request or group becomes priced),
// the return as doubtful and the deletion of requests it entered itself.
class TfrmYJ_Xmjj : public MedTechPatientWindow {
    Q_OBJECT
public:
    explicit TfrmYJ_Xmjj(DbSession& db, QWidget* parent = nullptr);

    void TBtnChargeClick();
    void TBtnSaveClick();
    void TBtnCancelClick();
    void TBtnBackClick();
    void ToolButton8Click();
    void ToolButton3Click();
    // The charge items the request's items link to but its lines lack.
    void ToolButton4Click();

protected:
    SqlStatement ListStatement() const override;
    void ShowDetails() override;
    void ClearDetails() override;

private:
    // The window's own widgets, found by their object names from outside.
    struct Ui {
        QToolButton* TBtnCharge = nullptr;
        QToolButton* ToolButton4 = nullptr;
        QToolButton* ToolButton8 = nullptr;
        QToolButton* TBtnBack = nullptr;
        QToolButton* TBtnSave = nullptr;
        QToolButton* TBtnCancel = nullptr;
        QToolButton* ToolButton3 = nullptr;
        PriceLineGrid* DBGridEhYwmx = nullptr;
    };
    Ui m_ui;
};
