#pragma once
#include "core_ui/BaseWindows.h"
#include "dept_requests/DrugRequestFamily.h"

#include <QStringList>
#include <memory>

class DbSession;
class RequestLinesModel;

// The entry and the modify window of a drug request (borrowing or claim). The header is
// the number (read-only), the pharmacy or store chosen in the source box; the lines are
// entered in the grid, the drug picked through the lookup over its name cell, and held
// in the window until "保存(&S)" writes header and lines in one unit of work and closes
// the window. A borrowing line switches between the drug's three units with F12 in the
// unit column; a claim line is always in the store's stock unit.
class DrugRequestEditWindow : public TfrmOperateModel {
    Q_OBJECT
public:
    DrugRequestEditWindow(DbSession& db, const DrugRequestFamilyTraits& family, bool modify, QWidget* parent);
    ~DrugRequestEditWindow() override;

    const DrugRequestFamilyTraits& Family() const { return m_family; }
    bool IsModify() const { return m_modify; }
    RequestLinesModel* Lines() const { return m_lines; }

    void FormShow();
    void FormActivate() override;
    bool FormKeyDown(QKeyEvent* e) override;
    // The modify window's document, read again (unsaved changes are dropped).
    void LoadDocument();
    void SourceChanged();
    void AddClick();
    void DeleteClick();
    void SaveClick();
    // F12 on a line: the next of the drug's units.
    void SwitchUnit(int row);
    // The lookup's chosen row written into a line.
    void PickDrug(int row, const QStringList& values);

    // The code of the pharmacy or store in use.
    const QString& SourceInUse() const { return m_source; }

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    struct Ui;
    // The lookup over the line grid's name cell.
    void BuildDrugLookup();
    void WireHandlers();
    void FillSources();
    void SelectSource(const QString& code);
    void ApplyLookupFilter();
    void OpenLookup(int row, const QString& typed);
    void LeaveLookup();
    void MoveAfterEnter();
    void GoToLine(int row, const QString& field);
    void AppendAndGo();
    void CommitEditor();
    int CurrentRow() const;
    QString CurrentField() const;
    QString PickedValue(const QStringList& values, const QString& field) const;

    DbSession& m_db;
    const DrugRequestFamilyTraits& m_family;
    const bool m_modify;
    RequestLinesModel* m_lines = nullptr;
    QStringList m_lookupFields;
    QString m_source;
    int m_lookupRow = -1;
    bool m_shown = false;
    std::unique_ptr<Ui> ui;
};

// "借药申请录入"
class TfrmBQ_JYSQLR : public DrugRequestEditWindow {
    Q_OBJECT
public:
    explicit TfrmBQ_JYSQLR(DbSession& db, QWidget* parent = nullptr);
};

// "借药申请单修改"
class TfrmBQ_JYSQXG : public DrugRequestEditWindow {
    Q_OBJECT
public:
    explicit TfrmBQ_JYSQXG(DbSession& db, QWidget* parent = nullptr);
};

// "药品领药申请录入"
class TfrmBQ_LYSQLR : public DrugRequestEditWindow {
    Q_OBJECT
public:
    explicit TfrmBQ_LYSQLR(DbSession& db, QWidget* parent = nullptr);
};

// "领药申请单修改"
class TfrmBQ_LYSQXG : public DrugRequestEditWindow {
    Q_OBJECT
public:
    explicit TfrmBQ_LYSQXG(DbSession& db, QWidget* parent = nullptr);
};
