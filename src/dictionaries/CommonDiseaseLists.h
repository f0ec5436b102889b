#pragma once
#include "dictionaries/DictModeWindow.h"

class TInputEditBDE;

// The common-disease lists of XT_CYJBBM: a doctor's own (SFKSCY "N", KSBMBH the employee)
// and a department's (SFKSCY "Y", KSBMBH the department). A disease is chosen from the
// lookup over the disease-name cell, which fills name, code and initials at once; the
// doctor's window may allow typed names (YS_YSCYZDWHSFYXSGSR "Y"), whose code is typed.
class CommonDiseaseWindow : public DictModeWindow {
    Q_OBJECT
public:
    enum Owner { Doctor, Department };
    // fromIcd: the older doctor's window, which picks from XT_ICD900 itself and never
    // takes typed names.
    CommonDiseaseWindow(DbSession& db, Owner owner, bool fromIcd, QWidget* parent = nullptr);

    DictTable Table() const override;
    QString SelectSql() const override;
    QVariantList SelectValues() const override;
    QList<CachedRowsModel::Column> Columns() const override;
    QStringList OptionalFields() const override;
    QString NameField() const override { return QStringLiteral("-"); }
    bool CheckRowFormats(int row) override;
    void NewRecord(int row) override;
    bool ConfirmDelete(int row) override;
    bool MemberKeyDown(QKeyEvent* e) override;

    // Whether a typed character on the name column goes into the cell (typed names).
    bool TypedNamesAllowed() const;
    // Opens the lookup over the current row's disease-name cell with a text.
    void OpenLookup(const QString& text);
    void IEditJBMCExit();

    TInputEditBDE* IEditJBMC = nullptr;
    // The toolbar under its own names.
    QToolButton* ToolButtonAdd = nullptr;
    QToolButton* ToolButtonDelete = nullptr;
    QToolButton* ToolButtonUpdate = nullptr;
    QToolButton* ToolButtonSave = nullptr;
    QToolButton* ToolButtonCancel = nullptr;
    QToolButton* ToolButtonExit = nullptr;

protected:
    void ColExit(int row, int column) override;
    void EnterNextColumn() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool NameFilledOrTold(int row);
    void SetCodeWritable(bool on);

    Owner m_owner;
    bool m_fromIcd;
    int m_lookupRow = -1;
};

// "医师常用疾病维护" of the menu: the logged-in doctor's list.
class TfrmBQ_YSCYJBWH : public CommonDiseaseWindow {
    Q_OBJECT
public:
    explicit TfrmBQ_YSCYJBWH(DbSession& db, QWidget* parent = nullptr) : CommonDiseaseWindow(db, Doctor, false, parent)
    {
    }
};

// "科室常用疾病维护": the login department's list.
class TfrmBQ_KSCYJBWH : public CommonDiseaseWindow {
    Q_OBJECT
public:
    explicit TfrmBQ_KSCYJBWH(DbSession& db, QWidget* parent = nullptr)
        : CommonDiseaseWindow(db, Department, false, parent)
    {
    }
};

// The older doctor's window, opened by name: picks from the ICD dictionary itself.
class TfrmYs_YSCYJBWH : public CommonDiseaseWindow {
    Q_OBJECT
public:
    explicit TfrmYs_YSCYJBWH(DbSession& db, QWidget* parent = nullptr) : CommonDiseaseWindow(db, Doctor, true, parent)
    {
    }
};
