#pragma once
#include "core_ui/BaseWindows.h"
#include "widgets/GridRoutines.h"

class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;
class TDBGridEh;
class TDBgridEhAgent;
class TDbGridEhFilter;
class StatColumnsModel;

// "验光处方查询与补打": the optometry slips entered in a date range (the user's own, by
// clerk or by doctor, unless the user may see everybody's) and the reprint of one on its
// layout, which marks it printed.
class TfrmYs_YGCFCXYBD : public TfrmQueryModel {
    Q_OBJECT
public:
    explicit TfrmYs_YGCFCXYBD(QWidget* parent = nullptr);
    ~TfrmYs_YGCFCXYBD() override;

    GridQuery Query1;
    // The user may see every doctor's and clerk's slips (module "8W6").
    bool SeesAll = false;

    void FormShow();
    void BtnRefreshClick();
    void TBtnLocateClick();
    void BtnPrintClick();
    // Prints the slip on the layout of its kind; false when nothing was shown.
    bool autoprint(const QString& kind, const QString& number);

protected:
    void showEvent(QShowEvent* e) override;

private:
    // The widgets, by the object names tests find them by.
    QPushButton* TBtnLocate = nullptr;
    QPushButton* BtnRefresh = nullptr;
    QPushButton* BtnSelect = nullptr;
    QPushButton* BtnPrint = nullptr;
    QPushButton* BtnExit = nullptr;
    QDateEdit* DTPFrom = nullptr;
    QDateEdit* DTPEnd = nullptr;
    QRadioButton* RBtnKdy = nullptr;
    QRadioButton* RBtnYs = nullptr;
    TDBGridEh* DBGridEh1 = nullptr;
    QLabel* StatusBar1 = nullptr;
    TDbGridEhFilter* GridFilter = nullptr;
    TDBgridEhAgent* GridAgent = nullptr;
    bool m_shown = false;
    StatColumnsModel* m_model = nullptr;
};
