#pragma once
#include "dictionaries/DictModeWindow.h"

class TInputEditBDE;

// "附加项目规则定义": the extra charge or treatment items a drug usage or a skin test brings
// along on a prescription line (MZ_DCXMGZ). Source and extra item are chosen from lookups
// over their cells; a rule without an extra item is dropped at Save.
class TfrmBQ_Fjxmgzdy : public DictModeWindow {
    Q_OBJECT
public:
    explicit TfrmBQ_Fjxmgzdy(DbSession& db, QWidget* parent = nullptr);

    // The grid's columns.
    enum { ColCsly = 0, ColLyxmmc, ColXmlb, ColDcxmmc, ColCjfs, ColSl, ColBz };

    DictTable Table() const override;
    QString SelectSql() const override;
    QList<CachedRowsModel::Column> Columns() const override;
    QStringList OptionalFields() const override;
    QString NameField() const override { return QStringLiteral("-"); }
    bool HasUpdateErrorHandler() const override { return false; }
    void SaveFailed(const DbError& error) override;
    bool CheckRowFormats(int row) override;
    void NewRecord(int row) override;
    void FieldTyped(int row, const QString& field) override;
    void PrepareSave() override;
    bool MemberKeyDown(QKeyEvent* e) override;
    bool FormCloseQuery() override { return true; }

    // Opens the lookup of a row's source item or extra item, by the row's kinds.
    void OpenLookup(int row, int column);

    TInputEditBDE* InpEdtYpyf = nullptr;
    TInputEditBDE* InpEdtps = nullptr;
    TInputEditBDE* InpEdtSfxm = nullptr;
    TInputEditBDE* InpEdtZlxm = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    TInputEditBDE* NewLookup(const char* name, const QString& table, const QStringList& fields);
    void LeaveLookup(TInputEditBDE* edit, bool toNextColumn);

    TInputEditBDE* m_open = nullptr;
    int m_lookupRow = -1;
};
