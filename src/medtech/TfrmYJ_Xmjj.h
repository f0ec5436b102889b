#pragma once
#include "core_ui/BaseWindows.h"
#include "medtech/MedTechPatientPanel.h"
#include "medtech/MedTechRules.h"

#include <functional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QTableView;
class TPriceLineGrid;
class QToolButton;
class TMedTechGridModel;

// "医技项目估价": the executing department prices the requests it will carry out before
// they are charged: its requested and priced requests of a date range (optionally of one
// patient), the price lines of the current request or of its same-specimen group, the
// pricing through SP_YJ_YWJJ00, the amounts typed and saved (the request or group becomes
// priced), the return as doubtful and the deletion of requests it entered itself.
class TfrmYJ_Xmjj : public TfrmOperateModel {
    Q_OBJECT
public:
    using CardReader = std::function<bool(QString& patientId)>;

    explicit TfrmYJ_Xmjj(DbSession& db, QWidget* parent = nullptr);
    void SetCardReader(CardReader reader) { m_readCard = std::move(reader); }

    void FormShow();
    void LoadList();
    void LookUpNumber();
    void BtnReadCardClick();
    void TBtnChargeClick();
    void TBtnSaveClick();
    void TBtnCancelClick();
    void TBtnBackClick();
    void ToolButton8Click();
    void ToolButton3Click();
    // "添加(&A)": the charge items the request's items link to but its lines lack.
    void ToolButton4Click();

    QString CurrentNumber() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    // The window's widgets, found by their object names from outside.
    struct Ui {
        QToolButton* TBtnReadICK = nullptr;
        QToolButton* TBtnCharge = nullptr;
        QToolButton* ToolButton4 = nullptr;
        QToolButton* ToolButton8 = nullptr;
        QToolButton* TBtnBack = nullptr;
        QToolButton* TBtnSave = nullptr;
        QToolButton* TBtnCancel = nullptr;
        QToolButton* ToolButton3 = nullptr;
        QToolButton* TBtnExit = nullptr;
        QTableView* DBGridEhYw = nullptr;
        TPriceLineGrid* DBGridEhYwmx = nullptr;
    };
    Ui m_ui;

    QString text(const char* field) const;
    void clearHeader();
    void fillHeader(const TMedTechPatient& p, bool bothBalances);
    void loadLines();
    bool cardHolderChecked();
    void reloadAt(const QString& number);

    DbSession& m_db;
    TMedTechGridModel* m_list = nullptr;
    CardReader m_readCard;
    TMedTechPatientPanel m_patient;
    qint64 m_brid = 0;
    bool m_byCard = false;
    bool m_shown = false;
};
