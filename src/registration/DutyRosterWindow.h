#pragma once
#include "core_ui/BaseWindows.h"

#include <QHash>
#include <QString>
#include <vector>

class DbSession;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTableWidget;

// The roster's rows by their filters: the department and doctor names compared exactly
// (nothing when blank), weekday 0 for every day, else YSPBXQ (1 Sunday … 7 Saturday);
// doctors' sessions only; ordered by orderField when given (one of the roster's columns).
struct DutyRosterQuery {
    QString department, doctor;
    int weekday = 0;
    QString orderField;
};
std::vector<QHash<QString, QString>> LoadDutyRoster(DbSession& db, const DutyRosterQuery& q);

// "门诊医师排班管理": the outpatient doctors' weekly duty roster, shown only, opened on the
// logged-in doctor's own rows.
class TfrmMZSF_YSPBB0 : public TfrmOperateModel {
    Q_OBJECT
public:
    explicit TfrmMZSF_YSPBB0(DbSession& db, QWidget* parent = nullptr);

    void FormShow();
    void Search();
    const std::vector<QHash<QString, QString>>& Rows() const { return m_rows; }

    QLineEdit* edKSMC = nullptr;
    QLineEdit* edYS = nullptr;
    QPushButton* btnQuery = nullptr;
    QPushButton* btnExit = nullptr;
    QTabBar* TabSet1 = nullptr;
    QTableWidget* DBGrid1 = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    DbSession& m_db;
    void pickDepartment();
    void pickDoctor();

    std::vector<QHash<QString, QString>> m_rows;
    QString m_orderField;
    bool m_shown = false;
};
