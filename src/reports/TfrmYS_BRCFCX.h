#pragma once
#include "core_ui/BaseWindows.h"
#include "widgets/GridRoutines.h"

class QDateEdit;
class QLineEdit;
class QPushButton;
class TDBGridEh;
class StatColumnsModel;

// "病人处方查询": the prescriptions of one patient (his id in the hidden edit EditBRID, set
// by whoever opens the window) of a date range, with the lines of the chosen one.
class TfrmYS_BRCFCX : public TfrmOperateModel {
    Q_OBJECT
public:
    explicit TfrmYS_BRCFCX(QWidget* parent = nullptr);
    ~TfrmYS_BRCFCX() override;

    QLineEdit* EditBRID = nullptr;
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QPushButton* TBtnCX = nullptr;
    QPushButton* TBtnExit = nullptr;
    TDBGridEh* DbgEHBRCF = nullptr;
    TDBGridEh* DbgEHBRCFMX = nullptr;
    GridQuery QueryBRCF;
    GridQuery QueryBRCFMX;

    void FormShow();
    void TBtnCXClick();
    void QueryBRCFAfterScroll();
    void DateTimePicker1CloseUp();
    void DateTimePicker2CloseUp();

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool m_shown = false;
    int m_hold = 0;
    StatColumnsModel* m_cf = nullptr;
    StatColumnsModel* m_mx = nullptr;
};
