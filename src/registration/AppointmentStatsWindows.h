#pragma once
#include "core_ui/BaseWindows.h"
#include "registration/AppointmentStats.h"

class DbSession;
class QCheckBox;
class QDateEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTimeEdit;
class TDBgridEhAgent;
class TDbGridEhFilter;
class TInputEditBDE;

// "医生预约情况表": registrations carrying a doctor-appointment category counted by
// department, doctor and category with subtotals, or listed one by one, for a range of
// registration dates; "特殊打印(&T)" prints the list shown.
class TFrmMZSF_YYQKB : public TfrmQueryModel {
    Q_OBJECT
public:
    explicit TFrmMZSF_YYQKB(DbSession& db, QWidget* parent = nullptr);

    void FormShow();
    void btnBtnQueryClick();
    void btnBtnTSDYClick();
    // A criterion changed: both results are closed.
    void CloseResults();
    // The heading "特殊打印(&T)" prints above the list (its two lines).
    QString PrintHeading() const;

    const std::vector<AppointmentStatRow>& Summary() const { return m_summary; }
    const std::vector<AppointmentStatRow>& Detail() const { return m_detail; }

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildCriteria();
    void buildKindList();
    void buildGrids();
    void layOut();
    DbSession& m_db;
    void tickAll(int how);  // 0 untick, 1 tick, 2 invert
    qint64 chosen(TInputEditBDE* edit) const;
    void showDetailState();

    std::vector<AppointmentStatRow> m_summary;
    std::vector<AppointmentStatRow> m_detail;
    TDbGridEhFilter* m_filter = nullptr;
    bool m_shown = false;

    // The widgets, by the object names tests find them by.
    struct Ui {
        QDateEdit* dtmpckrFromDate = nullptr;
        QDateEdit* dtmpckrToDate = nullptr;
        QRadioButton* rbOutpatient = nullptr;  // "门诊"
        QRadioButton* rbInpatient = nullptr;   // "住院"
        TInputEditBDE* edt_ks = nullptr;
        TInputEditBDE* edt_ys = nullptr;
        QListWidget* chklstYYLB = nullptr;
        QCheckBox* chk_YYMX = nullptr;
        QPushButton* btnBtnQuery = nullptr;
        QPushButton* btnBtnTSDY = nullptr;
        QPushButton* btnBtnExit = nullptr;
        QTableWidget* DBGridEh_Data = nullptr;
        QTableWidget* DBGridEh_DetailData = nullptr;
    } ui;
};

// "预约病人查询": the logged-in doctor's patients whose registration holds an appointment
// time period inside a range of dates and times.
class TfrmYS_YYBRCX : public TfrmQueryModel {
    Q_OBJECT
public:
    explicit TfrmYS_YYBRCX(DbSession& db, QWidget* parent = nullptr);

    void Query();
    void Print();
    const std::vector<AppointmentStatRow>& Rows() const { return m_rows; }

private:
    DbSession& m_db;
    std::vector<AppointmentStatRow> m_rows;
    TDbGridEhFilter* m_filter = nullptr;
    TDBgridEhAgent* m_agent = nullptr;

    // The widgets, by the object names tests find them by.
    struct Ui {
        QDateEdit* dtpYYRQKS = nullptr;
        QTimeEdit* dtpYYSJKS = nullptr;
        QDateEdit* dtpYYRQJS = nullptr;
        QTimeEdit* dtpYYSJJS = nullptr;
        QTableWidget* DBGridEh1 = nullptr;
        QPushButton* btnQuery = nullptr;
        QPushButton* btnPrint = nullptr;
        QPushButton* btnFilter = nullptr;
        QPushButton* btnRefresh = nullptr;
        QPushButton* btnOption = nullptr;
        QPushButton* btnExit = nullptr;
    } ui;
};
