/*
 * Declares the patient search window, whose filter fields, Query1 and m_model together feed one
 * grid.
 */
#pragma once
#include "core_ui/BaseWindows.h"
#include "widgets/GridRoutines.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TDBGridEh;
class TExpandComboBox;
class StatColumnsModel;

// "病人信息查询": patients by record number, name, fee category or card, with their account
// balances. Read only.
class TfrmYS_BRXXCX : public TfrmOperateModel {
    Q_OBJECT
public:
    explicit TfrmYS_BRXXCX(QWidget* parent = nullptr);
    ~TfrmYS_BRXXCX() override;

    QLineEdit* EditBLH = nullptr;
    QLineEdit* EditBRXM = nullptr;
    TExpandComboBox* cmbFB = nullptr;
    QLineEdit* EdtKH = nullptr;
    QPushButton* TBtnReadICK = nullptr;
    QPushButton* TBtnCX = nullptr;
    QPushButton* TBtnExit = nullptr;
    TDBGridEh* dbgrideh1 = nullptr;
    // Three status panels; TBtnCXClick writes the record count into SB[0].
    QList<QLabel*> SB;
    GridQuery Query1;

    void FormShow();
    void TBtnCXClick();
    void TBtnReadICKClick();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Expects the name and fee category to be emptied beforehand.
    void patientFound(const QString& patientId);
    StatColumnsModel* m_model = nullptr;
    // False until FormShow has run once; while false, field changes start no query.
    bool m_shown = false;
};
