#pragma once
#include "core_ui/BaseWindows.h"

class QDateEdit;
class QLineEdit;
class QPushButton;

// "Velmor省卫生厅门诊接口": exports the outpatient figures of a date range into
// "wstjksj.dbf" in the program's folder for the provincial health authority.
class TfrmYS_Wstjk : public TfrmRootModel {
    Q_OBJECT
public:
    explicit TfrmYS_Wstjk(QWidget* parent = nullptr);

    void BtnConfirmClick();

    QDateEdit* edCZRQ00 = nullptr;
    QDateEdit* edCZRQ00_End = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* BtnConfirm = nullptr;
    QPushButton* BtnCancel = nullptr;
};
