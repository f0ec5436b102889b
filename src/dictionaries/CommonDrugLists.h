#pragma once
#include "core_ui/BaseWindows.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class DbResult;
class DbSession;
class QComboBox;
class QStandardItemModel;
class QTableView;
class QToolBar;
class QToolButton;
class CommonListGrid;

// The common drugs of a doctor (ys_cyymx0 rows of KSQXH0 0 and YSQXH0 the employee) or of
// a department (KSQXH0 the department, YSQXH0 0), and the herbal drugs dispensed in a
// decoction bag (XT_zdsz00, no owner). Every statement repeats the window's three filters,
// so a listed drug hidden by them is never added, removed or shown unticked.
class CommonDrugList {
public:
    enum Owner { Doctor, Department, DecoctionBag };
    struct Filter {
        QString classCode;  // LBBH00; never empty in the window
        QString pharmCode;  // YLBH00; empty: every drug
        QString formCode;   // JXBH00; empty: every drug
    };
    struct Row {
        qint64 id = 0;
        QString name, code, strength, pinyin, wubi, stopDate;
        bool listed = false;
    };

    CommonDrugList(DbSession& db, Owner owner, int ownerNo) : m_db(db), m_owner(owner), m_ownerNo(ownerNo) {}

    // The drugs under the filters, listed or not, by drug code.
    QList<Row> Rows(const Filter& f) const;
    // Takes the unticked drugs off the list and puts the ticked ones on it, in one unit of
    // work. Throws DbError (nothing of it stays).
    void Store(const Filter& f, const QList<qint64>& ticked, const QList<qint64>& unticked);
    // Puts every given drug on the list / takes every given drug off it (one unit of work).
    void AddAll(const Filter& f, const QList<qint64>& ids);
    void RemoveAll(const Filter& f, const QList<qint64>& ids);

private:
    void Insert(const Filter& f, const QList<qint64>& ids);
    void Remove(const Filter& f, const QList<qint64>& ids);

    DbSession& m_db;
    Owner m_owner;
    int m_ownerNo;
};

// Whether a drug with this stop date ("YYYYMMDD", empty in use) is stopped on a day.
bool DrugStopped(const QString& stopDate, const QDate& today);

// "设置医师常用药品药典维护" / "设置科室常用药品维护" / "中药织袋维护": the drug dictionary under
// three filters with a tick for the drugs on the list; Save, Select all shown and Remove
// all shown.
class CommonDrugWindow : public TfrmOperateModel {
    Q_OBJECT
public:
    CommonDrugWindow(DbSession& db, CommonDrugList::Owner owner, QWidget* parent = nullptr);

    void FormShow();
    void LoadClassFilters(const QString& classCode);
    void TBtnRefreshClick();
    void TBtnSaveClick();
    void TBtnAddClick();
    void TBtnDeleteClick();
    // 过滤: the rows meeting a condition on the current column, until the next refresh.
    void TBtnFilterClick();
    // 打印: the drug-list print of the rows shown (nothing on an empty grid).
    void TBtnPrintClick();
    // The model rows the grid shows (a filter hides the others), in the order shown.
    QList<int> ShownRows() const;

    CommonDrugList::Filter CurrentFilter() const;
    int RowCount() const;
    // A row's drug id, name and tick as the grid holds them.
    qint64 RowId(int row) const;
    QString RowName(int row) const;
    bool RowTicked(int row) const;
    void SetRowTicked(int row, bool on);
    // Whether a row is drawn as a stopped drug.
    bool RowDrawnStopped(int row) const;

    bool FormKeyDown(QKeyEvent* e) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    CommonDrugList List() const;
    QList<qint64> ShownIds() const;

    DbSession& m_db;
    CommonDrugList::Owner m_owner;
    QStandardItemModel* m_model = nullptr;
    CommonListGrid* m_grid = nullptr;
    bool m_shown = false;
    bool m_filling = false;

    // The widgets, each under its objectName.
    struct Ui {
        QComboBox* ECmb_YPLB = nullptr;
        QComboBox* ECmb_YPYL = nullptr;
        QComboBox* ECmb_YPJX = nullptr;
        QToolBar* ToolBar1 = nullptr;
        QToolButton* TBtnAdd = nullptr;
        QToolButton* TBtnDelete = nullptr;
        QToolButton* TBtnFilter = nullptr;
        QToolButton* TBtnRefresh = nullptr;
        QToolButton* TBtnSelect = nullptr;
        QToolButton* TBtnSave = nullptr;
        QToolButton* TBtnPrint = nullptr;
        QToolButton* TBtnExit = nullptr;
        QToolButton* TBtnHelp = nullptr;
        QTableView* DBGridEh1 = nullptr;
    };
    Ui ui;
};

class TfrmYs_Szyscyyp : public CommonDrugWindow {
    Q_OBJECT
public:
    explicit TfrmYs_Szyscyyp(DbSession& db, QWidget* parent = nullptr)
        : CommonDrugWindow(db, CommonDrugList::Doctor, parent)
    {
    }
};

class TfrmYs_SzKscyyp : public CommonDrugWindow {
    Q_OBJECT
public:
    explicit TfrmYs_SzKscyyp(DbSession& db, QWidget* parent = nullptr)
        : CommonDrugWindow(db, CommonDrugList::Department, parent)
    {
    }
};

// "中药织袋维护": the herbal drugs dispensed in a decoction bag, the herbal class only.
class TfrmYs_zyzdwh : public CommonDrugWindow {
    Q_OBJECT
public:
    explicit TfrmYs_zyzdwh(DbSession& db, QWidget* parent = nullptr)
        : CommonDrugWindow(db, CommonDrugList::DecoctionBag, parent)
    {
    }
};
