#pragma once
#include "core_ui/BaseWindows.h"
#include "registration/AppointmentQuery.h"

#include <functional>

class DbSession;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class AppointmentRows;
class TDbGridEhFilter;
class TInputEditBDE;

// "门诊预约病人信息查询": the outpatient appointments by registration or appointment date with
// a row of filters; cancels an appointment the logged-in employee booked at the desk and
// opens the appointment edit window "预约修改" to change one still only booked.
class TFrmYY_YYXXCX : public TfrmQueryModel {
    Q_OBJECT
public:
    explicit TFrmYY_YYXXCX(DbSession& db, QWidget* parent = nullptr);

    using CardReader = std::function<bool(QString& faceNo)>;
    void SetCardReader(CardReader reader) { m_readCard = std::move(reader); }

    void FormShow();
    void TbtnRefreshClick();
    void TbtnCancelClick();
    void TbtnEditClick();
    void TbtnPrintClick();
    void TbtnReadICKClick();

    // The listed appointments in the order of the query (the grid's filter only hides some).
    const std::vector<QueriedAppointment>& Rows() const;

protected:
    void showEvent(QShowEvent* e) override;
    bool FormKeyDown(QKeyEvent* e) override;

private:
    void buildFilters();
    void buildGrid();
    void layOut();
    void wireEvents();
    DbSession& m_db;
    const QueriedAppointment* currentRow() const;
    AppointmentQueryFilter filter() const;

    AppointmentRows* m_rows = nullptr;
    TStoredProc m_proc;
    TDbGridEhFilter* m_filter = nullptr;
    CardReader m_readCard;
    bool m_shown = false;

    // The widgets, by the object names tests find them by.
    struct Ui {
        QPushButton* TbtnLookup = nullptr;
        QPushButton* TbtnRefresh = nullptr;
        QPushButton* TbtnReadICK = nullptr;
        QPushButton* TbtnCancel = nullptr;
        QPushButton* TbtnEdit = nullptr;
        QPushButton* TbtnPrint = nullptr;
        QPushButton* TbtnExit = nullptr;
        QRadioButton* rbRegistered = nullptr;   // "登记日期"
        QRadioButton* rbAppointment = nullptr;  // "预约日期"
        QDateEdit* YYDateEditbegin = nullptr;
        QDateEdit* YYDateEditend = nullptr;
        QComboBox* ExpcomYYFL = nullptr;
        QComboBox* ExpComSFTZ = nullptr;
        QComboBox* ExpComZT = nullptr;
        QComboBox* ExpComSFFZ = nullptr;
        QComboBox* ExpComSFSQZZ = nullptr;
        QComboBox* ExpComSFYD = nullptr;
        QComboBox* ExpComWLYYTZ = nullptr;
        TInputEditBDE* IptedtFZT = nullptr;
        QLineEdit* KHEdit = nullptr;
        QLineEdit* XMedit = nullptr;
        QLineEdit* DHEdit = nullptr;
        TInputEditBDE* YYKSEdit = nullptr;
        TInputEditBDE* YYYSEdit = nullptr;
        QTableView* DBGridEh1 = nullptr;
    } ui;
};
