#pragma once
#include "medtech/MedTechPatientWindow.h"

class QTableView;
class QToolButton;

// The executing department writes off requests that were charged or carried out
// (SP_YJ_YWCX), and undoes such write-offs (SP_YJ_CXCX00), for a date range and optionally
// one patient found by card or number.
class TfrmYJ_Xmcx : public MedTechPatientWindow {
    Q_OBJECT
public:
    explicit TfrmYJ_Xmcx(DbSession& db, QWidget* parent = nullptr);

    void TBtnArrangeClick();
    void TlBtnCXClick();
    void TlBtnYcxClick();
    void TlBtnRefreshClick();

protected:
    SqlStatement ListStatement() const override;
    void ShowDetails() override;
    void ClearDetails() override;

private:
    // The window's own widgets, found by their object names from outside.
    struct Ui {
        QToolButton* TBtnArrange = nullptr;
        QToolButton* TlBtnRefresh = nullptr;
        QToolButton* TlBtnYcx = nullptr;
        QToolButton* TlBtnCX = nullptr;
        QTableView* DBGridEhYwmx = nullptr;
    };
    Ui m_ui;

    MedTechGridModel* m_details = nullptr;
};
