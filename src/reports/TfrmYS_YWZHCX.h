#pragma once
#include "core_ui/BaseWindows.h"
#include "widgets/GridRoutines.h"

class QPushButton;
class TDBGridEh;
class TDbGridEhFilter;
class TExpandComboBox;
class StatColumnsModel;

// "药物综合查询": the stock of the drugs in the pharmacies, narrowed by pharmacy, drug class,
// pharmacological class and dosage form. Read only.
class TfrmYS_YWZHCX : public TfrmOperateModel {
    Q_OBJECT
public:
    explicit TfrmYS_YWZHCX(QWidget* parent = nullptr);
    ~TfrmYS_YWZHCX() override;

    TExpandComboBox* cmbYF = nullptr;
    TExpandComboBox* cmbLB = nullptr;
    TExpandComboBox* cmbYL = nullptr;
    TExpandComboBox* cmbJX = nullptr;
    QPushButton* TBtnCZ = nullptr;
    QPushButton* TBtnCX = nullptr;
    QPushButton* TBtnExit = nullptr;
    TDBGridEh* dbgrideh1 = nullptr;
    TDbGridEhFilter* GridFilter = nullptr;
    GridQuery Query1;

    void FormShow();
    void TBtnCXClick();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    StatColumnsModel* m_model = nullptr;
    bool m_shown = false;
};
