#pragma once
#include "core_ui/BaseWindows.h"
#include "medtech/MedTechPatientPanel.h"
#include "medtech/MedTechRules.h"

#include <functional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QTableView;
class QToolButton;
class TMedTechGridModel;

// "医技项目冲销": the executing department writes off requests that were charged or
// carried out (SP_YJ_YWCX), and undoes such write-offs (SP_YJ_CXCX00), for a date range
// and optionally one patient found by card or number.
class TfrmYJ_Xmcx : public TfrmOperateModel {
    Q_OBJECT
public:
    using CardReader = std::function<bool(QString& patientId)>;

    explicit TfrmYJ_Xmcx(DbSession& db, QWidget* parent = nullptr);
    void SetCardReader(CardReader reader) { m_readCard = std::move(reader); }

    void FormShow();
    void LoadList();
    void LookUpNumber();
    void BtnReadCardClick();
    void TBtnArrangeClick();
    void TlBtnCXClick();
    void TlBtnYcxClick();
    void TlBtnRefreshClick();

    QString CurrentNumber() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    // The window's widgets, found by their object names from outside.
    struct Ui {
        QToolButton* TBtnReadICK = nullptr;
        QToolButton* TBtnArrange = nullptr;
        QToolButton* TlBtnRefresh = nullptr;
        QToolButton* TlBtnYcx = nullptr;
        QToolButton* TlBtnCX = nullptr;
        QToolButton* TBtnExit = nullptr;
        QTableView* DBGridEhYw = nullptr;
        QTableView* DBGridEhYwmx = nullptr;
    };
    Ui m_ui;

    void clearHeader();
    void resetPatient();
    void fillHeader(const TMedTechPatient& p, bool bothBalances);
    void currentRowChanged();
    QString text(const char* field) const;
    // The card-holder check before a write-off or undo: false (with the message) when an
    // outpatient who holds a card was not identified by card here.
    bool cardHolderChecked();
    void reloadAt(const QString& next);

    DbSession& m_db;
    TMedTechGridModel* m_list = nullptr;
    TMedTechGridModel* m_details = nullptr;
    CardReader m_readCard;
    TMedTechPatientPanel m_patient;
    qint64 m_brid = 0;
    qint64 m_zyghid = 0;
    bool m_byCard = false;
    bool m_shown = false;
};
