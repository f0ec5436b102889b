#pragma once
#include "core_ui/BaseWindows.h"

#include <QString>
#include <optional>
#include <vector>

class DbSession;
class QLabel;
class QPushButton;
class QTableWidget;
class TInputEditBDE;

// One row of BM_GHFXM0 as the window edits it; id 0 a new row.
struct FeeItemRow {
    qint64 id = 0;
    QString LBBH00, LBMC00, ZLXMID, ZLXMJC, SYBZ00, BZ0000;
};
std::vector<FeeItemRow> LoadFeeItemRows(DbSession& db);

// The first row whose category or item name is empty: its index, the column (0 category,
// 1 item) and the warning (the field's name followed by "不能为空!").
struct FeeItemFault {
    int row = -1;
    int column = -1;
    QString text;
};
std::optional<FeeItemFault> ValidateFeeItemRows(const std::vector<FeeItemRow>& rows);

// Writes the rows (new ones inserted, the others updated) and the deleted ids in one unit
// of work. A row the table refuses as a duplicate rolls everything back and answers its
// index; -1 when everything was written. Other database errors are thrown, nothing written.
int SaveFeeItemRows(DbSession& db, const std::vector<FeeItemRow>& rows, const std::vector<qint64>& deleted);

// "挂号费诊疗项目形式维护": which treatment items stand for a registration category's fee.
class TfrmYS_GHSFXM : public TfrmOperateModel {
    Q_OBJECT
public:
    explicit TfrmYS_GHSFXM(DbSession& db, QWidget* parent = nullptr);

    enum Mode { Browse = 0, Adding = 1, Editing = 2 };
    void SetMode(int mode);
    int CurrentMode() const { return m_mode; }
    void Refresh();
    void Add();
    void Edit();
    void Delete();
    bool Save();
    void Cancel();
    bool ValidateRows();
    // A row chosen in a lookup taken into the current grid row (the lookup's values in
    // its field order).
    void TakeCategory(const QStringList& values);
    void TakeItem(const QStringList& values);
    void ShowCategoryLookup(const QString& typed);
    void ShowItemLookup(const QString& typed);
    std::vector<FeeItemRow> RowsOfGrid() const;

    QLabel* Panels[4] = {};

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    DbSession& m_db;
    void fill(const std::vector<FeeItemRow>& rows);
    void appendRow();
    void setRow(int r, const FeeItemRow& row);

    int m_mode = Browse;
    std::vector<qint64> m_deleted;
    int m_bookmark = -1;

    QPushButton* btnAdd = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnRefresh = nullptr;
    QPushButton* btnExit = nullptr;
    QTableWidget* DBGridEh1 = nullptr;
    TInputEditBDE* EditGHLB = nullptr;
    TInputEditBDE* EditZLXM = nullptr;
};
