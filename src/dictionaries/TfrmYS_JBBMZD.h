#pragma once
#include "dictionaries/DictModeWindow.h"

class TInputEditBDE;

// "疾病别名设置": the logged-in doctor's own names of ICD diseases (BM_JBBMZD). The disease
// is chosen from the ICD lookup over the first cell; the alias is typed and gets its
// initials. Only the doctor's aliases whose disease is still in the dictionary are listed.
class TfrmYS_JBBMZD : public DictModeWindow {
    Q_OBJECT
public:
    explicit TfrmYS_JBBMZD(DbSession& db, QWidget* parent = nullptr);

    DictTable Table() const override;
    QString SelectSql() const override;
    QVariantList SelectValues() const override;
    QList<CachedRowsModel::Column> Columns() const override;
    QString NameField() const override { return QStringLiteral("JBBMMC"); }
    bool HasUpdateErrorHandler() const override { return false; }
    void NewRecord(int row) override;
    bool MemberKeyDown(QKeyEvent* e) override;

    void OpenLookup(const QString& text);
    void EditZDMCExit();

    TInputEditBDE* EditZDMC = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    int m_lookupRow = -1;
};
