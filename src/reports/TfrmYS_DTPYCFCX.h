#pragma once
#include "core_ui/BaseWindows.h"
#include "widgets/GridRoutines.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TDBGridEh;
class StatColumnsModel;

// "当天配药处方查询": where the patient whose card is read collects today's prescriptions.
class TfrmYS_DTPYCFCX : public TfrmOperateModel {
    Q_OBJECT
public:
    explicit TfrmYS_DTPYCFCX(QWidget* parent = nullptr);
    ~TfrmYS_DTPYCFCX() override;

    QLineEdit* EdtBLH = nullptr;
    QLineEdit* EdtXM = nullptr;
    QLineEdit* EdtKH = nullptr;
    QPushButton* TBtnReadCard = nullptr;
    QPushButton* TBtnQuery = nullptr;
    QPushButton* TBtnExit = nullptr;
    TDBGridEh* DBGridEh1 = nullptr;
    QList<QLabel*> StatusPanels;
    GridQuery Query1;
    // The patient of the card read; cleared when the window closes.
    QString PatientId;

    void TBtnReadCardClick();
    void TBtnQueryClick();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    StatColumnsModel* m_model = nullptr;
};
