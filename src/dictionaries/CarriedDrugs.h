#pragma once
#include "dictionaries/DictStateWindow.h"

// The drugs other entries carry along, with their total: the quantity typed in the drug's
// outpatient dispensing unit (ZSL000) is stored in base units, YPZSL0 = ZSL000 × M2J000,
// whenever both are greater than 0. Rows are keyed by their pair (and hospital), typed
// through the two lookups; Delete asks and saves at once in browse.

// "皮试带出药品设置": XT_PSDCYP, the drugs of a skin-test type, each drug once per type.
class TfrmYs_Psdcyp : public DictStateWindow {
    Q_OBJECT
public:
    explicit TfrmYs_Psdcyp(DbSession& db, QWidget* parent = nullptr);

    DictTable Table() const override;
    QString SelectSql() const override;
    QList<CachedRowsModel::Column> Columns() const override;
    QString NameField() const override { return QStringLiteral("PSMC00"); }
    QList<RequiredColumn> RequiredColumns() const override;
    QString DuplicateMessage() const override { return {}; }
    QString MissingMessage() const override { return {}; }
    bool LookupMovesToNextRow() const override { return false; }
    bool LookupOpensEmpty() const override { return true; }
    bool DeletesThroughHeldRows() const override { return true; }
    void NewRecord(int row) override;
    void FieldTyped(int row, const QString& field) override;
    void LookupChosen(int row, TInputEditBDE* edit) override;
    bool CheckBeforeSave() override;
    void ApplyChanges() override;
    void ShowSaveError(const DbError& e) override;

    TInputEditBDE* InpEdtPs = nullptr;
    TInputEditBDE* InpEdtYd = nullptr;
};

// "诊疗项目带出药品设置": XT_ZLDCYP, the drugs of a treatment item per hospital; the
// drugs of one item are all herbal or none, and all department drugs or none.
class TfrmYs_Zldcyp : public DictStateWindow {
    Q_OBJECT
public:
    explicit TfrmYs_Zldcyp(DbSession& db, QWidget* parent = nullptr);

    DictTable Table() const override;
    QString SelectSql() const override;
    QVariantList SelectValues() const override;
    QList<CachedRowsModel::Column> Columns() const override;
    QString NameField() const override { return QStringLiteral("ZLXMJC"); }
    QList<RequiredColumn> RequiredColumns() const override;
    QString DuplicateMessage() const override { return {}; }
    QString MissingMessage() const override { return {}; }
    bool LookupMovesToNextRow() const override { return false; }
    bool LookupOpensEmpty() const override { return true; }
    bool DeletesThroughHeldRows() const override { return true; }
    void LoadLookups() override;
    void NewRecord(int row) override;
    void FieldTyped(int row, const QString& field) override;
    void LookupChosen(int row, TInputEditBDE* edit) override;
    bool CheckBeforeSave() override;
    QString PrintTitle() const override;
    void ApplyChanges() override;
    void ShowSaveError(const DbError& e) override;

    TInputEditBDE* InpEdtZlxm = nullptr;
    TInputEditBDE* InpEdtYd = nullptr;
};

// The base units of a total typed in dispensing units: ZSL000 × M2J000 as a decimal
// text, empty unless both are numbers greater than 0.
QString CarriedBaseQuantity(const QString& total, const QString& ratio);
