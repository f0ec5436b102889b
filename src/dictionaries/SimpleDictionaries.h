#pragma once
#include "dictionaries/DictModeWindow.h"

class QLineEdit;

// The simple code dictionaries of the mode-number kind: drug usages, usage notes,
// skin-test kinds, descriptive phrases and the diagnosis handling texts. The code
// tables whose codes are picked elsewhere keep a none row ("00", "0000000000") that these
// windows neither show nor touch.

// "药品用法设置": BM_YPYF00.
class TfrmYS_YPYF : public DictModeWindow {
    Q_OBJECT
public:
    explicit TfrmYS_YPYF(DbSession& db, QWidget* parent = nullptr);
    DictTable Table() const override;
    QString SelectSql() const override;
    QList<CachedRowsModel::Column> Columns() const override;
    QStringList OptionalFields() const override;
    QString NameField() const override { return QStringLiteral("YPYFMC"); }
    void SetNameDefaults(int row) override;
    bool CheckRowFormats(int row) override;
    bool HasUpdateErrorHandler() const override { return false; }
    void SaveFailed(const DbError& error) override;
    void LoadLookups() override;

private:
    QStringList m_categoryCodes;
    QStringList m_categoryNames;
};

// "药品用法说明设置": BM_YPYFSM.
class TfrmYS_YPYFSM : public DictModeWindow {
    Q_OBJECT
public:
    explicit TfrmYS_YPYFSM(DbSession& db, QWidget* parent = nullptr);
    DictTable Table() const override;
    QString SelectSql() const override;
    QList<CachedRowsModel::Column> Columns() const override;
    QStringList OptionalFields() const override { return {QStringLiteral("BZ0000")}; }
    QString NameField() const override { return QStringLiteral("YFSMMC"); }
};

// "皮试类别设置": BM_PS0000.
class TfrmYS_PS : public DictModeWindow {
    Q_OBJECT
public:
    explicit TfrmYS_PS(DbSession& db, QWidget* parent = nullptr);
    DictTable Table() const override;
    QString SelectSql() const override;
    QList<CachedRowsModel::Column> Columns() const override;
    QStringList OptionalFields() const override { return {QStringLiteral("PSDM00"), QStringLiteral("PSSM00")}; }
    QString NameField() const override { return QStringLiteral("PSMC00"); }
    void SetNameDefaults(int row) override;
};

// "辅助医嘱设置": BM_ZDMS00.
class TfrmYS_ZDMS : public DictModeWindow {
    Q_OBJECT
public:
    explicit TfrmYS_ZDMS(DbSession& db, QWidget* parent = nullptr);
    DictTable Table() const override;
    QString SelectSql() const override;
    QList<CachedRowsModel::Column> Columns() const override;
    QString NameField() const override { return QStringLiteral("ZDMSMC"); }
};

// "诊断处理模板": YS_ZDCL00, the texts of every doctor; typing a text's name makes the
// current doctor and department its owner.
class TfrmYS_ZDCLWH : public DictModeWindow {
    Q_OBJECT
public:
    explicit TfrmYS_ZDCLWH(DbSession& db, QWidget* parent = nullptr);
    DictTable Table() const override;
    QString SelectSql() const override;
    QList<CachedRowsModel::Column> Columns() const override;
    QString NameField() const override { return QStringLiteral("ZDCLMC"); }

    void DBGridEh1ColExit(int row, int column);

    QLineEdit* editYSGZH = nullptr;
    QLineEdit* editSSKS = nullptr;
    QLineEdit* editYSXM = nullptr;
    QLineEdit* editKSMC = nullptr;

protected:
    void ColExit(int row, int column) override { DBGridEh1ColExit(row, column); }
    void showEvent(QShowEvent* e) override;
};

// Registers the windows of this folder with the window registry, under the class names
// the main window's commands open ("T" + the command's window name).
void RegisterDictionaryWindows();
