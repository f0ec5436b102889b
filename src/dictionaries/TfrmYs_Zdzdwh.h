#pragma once
#include "dictionaries/DictStateWindow.h"

class QLabel;

// "西医疾病诊断别名设置": the doctors' own wordings of western diagnoses (BM_ZDZD00),
// each optionally tied to an ICD code through the lookup over "ICD10码疾病名称". Every
// row is listed; only its maker (or anyone, for a row without a maker) may change or
// delete it, and the rows of other makers are written in blue.
class TfrmYs_Zdzdwh : public DictStateWindow {
    Q_OBJECT
public:
    explicit TfrmYs_Zdzdwh(DbSession& db, QWidget* parent = nullptr);

    DictTable Table() const override;
    QString SelectSql() const override;
    QList<CachedRowsModel::Column> Columns() const override;
    QString NameField() const override { return QStringLiteral("ZDMC00"); }
    QList<RequiredColumn> RequiredColumns() const override;
    QString DuplicateMessage() const override { return QStringLiteral("诊断编号全院唯一，不能重复！"); }
    QString MissingMessage() const override { return QStringLiteral("诊断名称，有效范围，状态不能为空！"); }
    bool CanDeleteRow(int row) override;
    void WriteAfterRows() override;
    bool LookupMovesToNextRow() const override { return false; }
    void NewRecord(int row) override;
    void FormShow() override;

    // A row made by another user: CJR000 neither the logged-in employee nor 0.
    bool OtherUsersRow(int row) const;

    QLabel* StatusBar1 = nullptr;

protected:
    void RowChanged(int row) override;
};
