#pragma once
#include "core_ui/BaseWindows.h"

#include <QString>
#include <optional>
#include <vector>

class DbSession;
class QPushButton;
class QTableWidget;

// One period of YS_JZSJB0 as the window edits it: dates "YYYY.MM.DD", weekday codes "1"
// (Monday) to "7" (Sunday), times "HH24:MI:SS", flags "Y"/"N" (empty: the table's default).
struct EmergencyPeriod {
    qint64 id = 0;  // 0: a new row
    QString RQKS00, RQJZ00, XQKS00, XQJZ00, SJKS00, SJJZ00, SFQTJZ, SFYX00;
};
std::vector<EmergencyPeriod> LoadEmergencyPeriods(DbSession& db);

// Whether the time text is a time of day by the database ("HH24:MI:SS"); empty is false.
bool IsValidTimeText(DbSession& db, const QString& text);

// The first row that fails: its index, the text to show and the grid column to focus.
struct PeriodFault {
    int row = -1;
    int column = -1;
    QString text;
};
std::optional<PeriodFault> ValidateEmergencyPeriods(DbSession& db, const std::vector<EmergencyPeriod>& rows);

// Writes the changes in one unit of work: the rows (new ones inserted, the others
// updated) and the deleted ids. Throws DbError with nothing written.
void SaveEmergencyPeriods(DbSession& db, const std::vector<EmergencyPeriod>& rows, const std::vector<qint64>& deleted);

// "急诊挂号时间维护": the periods in which registration counts as emergency registration.
class TfrmYS_JZGHSJ : public TfrmOperateModel {
    Q_OBJECT
public:
    explicit TfrmYS_JZGHSJ(DbSession& db, QWidget* parent = nullptr);

    void SetMode(const QString& mode);
    const QString& Mode() const { return m_mode; }
    void Reopen();
    bool ValidateRows();
    // Saves the changes; false when validation or the database refused.
    bool Save();
    void Add();
    void Edit();
    void Cancel();
    void Delete();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    DbSession& m_db;
    void fill();
    std::vector<EmergencyPeriod> rowsOfGrid() const;

    QString m_mode = QStringLiteral("BROWSE");
    std::vector<EmergencyPeriod> m_loaded;
    std::vector<qint64> m_deleted;

    QPushButton* btnAdd = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnRefresh = nullptr;
    QPushButton* btnExit = nullptr;
    QTableWidget* DBGridEh1 = nullptr;
};
