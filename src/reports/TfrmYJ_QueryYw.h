#pragma once
#include "core_ui/BaseWindows.h"
#include "widgets/GridRoutines.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TDBGridEh;
class TDBgridEhAgent;
class TDbGridEhFilter;
class StatColumnsModel;

// "医技业务查询": the requests the login department executes, by the day they were ordered
// or charged, with the result lines and the price lines of the current one. Reads only.
class TfrmYJ_QueryYw : public TfrmQueryModel {
    Q_OBJECT
public:
    explicit TfrmYJ_QueryYw(QWidget* parent = nullptr);
    ~TfrmYJ_QueryYw() override;

    GridQuery Query1;
    GridQuery QueryMx;
    GridQuery QueryJj;

    void FormShow();
    void TBtnQueryClick();
    void TBtnPrintClick();
    void Query1AfterScroll();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The widgets, by the object names tests find them by.
    QPushButton* TBtnQuery = nullptr;
    QPushButton* TBtnSelect = nullptr;
    QPushButton* TBtnFilter = nullptr;
    QPushButton* TBtnRefresh = nullptr;
    QPushButton* TBtnPrint = nullptr;
    QPushButton* TBtnExit = nullptr;
    QDateEdit* DTPFrom = nullptr;
    QDateEdit* DTPEnd = nullptr;
    QRadioButton* RBtnKdrq = nullptr;
    QRadioButton* RBtnJzrq = nullptr;
    QLineEdit* EdtBh = nullptr;
    QComboBox* CmbBoxBrlb = nullptr;
    QLineEdit* EdtXm = nullptr;
    QLineEdit* EdtName = nullptr;
    TDBGridEh* DBGridEh1 = nullptr;
    TDBGridEh* DBGridEh2 = nullptr;
    TDBGridEh* DBGridEh3 = nullptr;
    TDbGridEhFilter* GridFilter = nullptr;
    TDBgridEhAgent* GridAgent = nullptr;
    bool m_shown = false;
    int m_hold = 0;
    StatColumnsModel* m_requests = nullptr;
    StatColumnsModel* m_results = nullptr;
    StatColumnsModel* m_prices = nullptr;
};
