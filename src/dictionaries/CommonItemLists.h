#pragma once
#include "core_ui/BaseWindows.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class DbSession;
class QStandardItemModel;
class QTableView;
class QToolBar;
class QToolButton;
class QTreeWidget;
class CommonListGrid;
class QTreeWidgetItem;

// The common treatment items of a doctor (xt_cyzlxm rows of YSCYBZ "0", BH0000 the
// employee) or of a department (YSCYBZ "1", BH0000 the department), kept class by class:
// a class's part of the list is replaced whole. Rows of ZHXMBZ other than "0" are never
// touched. An empty class code is the whole dictionary.
class CommonItemList {
public:
    enum Owner { Doctor, Department };
    struct Row {
        qint64 id = 0;
        QString name, code, wubi, pinyin, classFlag, validFrom, stopDate, requestable, hospital;
        bool listed = false;
    };

    CommonItemList(DbSession& db, Owner owner, int ownerNo, int operatorNo)
        : m_db(db), m_owner(owner), m_ownerNo(ownerNo), m_operatorNo(operatorNo)
    {
    }

    // The items of a class, listed or not, by code.
    QList<Row> Rows(const QString& classCode) const;
    // The class's part of the list becomes the ticked items (one unit of work). Throws DbError.
    void Store(const QString& classCode, const QList<qint64>& ticked);
    // Every row of the dictionary under the class, class rows included, goes on the list.
    void AddAll(const QString& classCode);
    // The class's part of the list is taken off.
    void RemoveAll(const QString& classCode);

private:
    void DeleteClass(const QString& classCode);

    DbSession& m_db;
    Owner m_owner;
    int m_ownerNo;
    int m_operatorNo;
};

// How a row of the item grid is drawn on a day: a class row on the light-blue ground; a
// stopped item, one valid only later, or one that may not be requested in red.
struct ItemRowDrawing {
    bool classGround = false;
    bool red = false;
};
ItemRowDrawing ItemRowLook(const CommonItemList::Row& r, const QDate& today);

// The classes of the treatment items (class rows of a code beginning "Z"), by code: each
// code with its short name, trimmed. Throws DbError.
QList<QPair<QString, QString>> TreatmentItemClasses(DbSession& db);

// "设置医师常用诊疗项目" / "设置科室常用诊疗项目": the tree of item classes and the grid of the
// chosen class's items, ticked when listed.
class CommonItemWindow : public TfrmOperateModel {
    Q_OBJECT
public:
    CommonItemWindow(DbSession& db, CommonItemList::Owner owner, QWidget* parent = nullptr);

    void FormShow();
    // The grid of a class (the node chosen in the tree).
    void ShowClass(const QString& classCode);
    void TBtnSaveClick();
    void TBtnQbzjClick();
    void TBtnQbscClick();
    // 刷新: every row shown again (the rows are not read again).
    void TBtnRefreshClick();
    // 打印: the grid's rows shown, without titles (nothing on an empty grid).
    void TBtnPrintClick();
    // The main window's hint tells what the colours mean.
    void FormActivate() override;
    // The model rows the grid shows (a filter hides the others), in the order shown.
    QList<int> ShownRows() const;

    int RowCount() const;
    QString RowName(int row) const;
    bool RowTicked(int row) const;
    void SetRowTicked(int row, bool on);
    ItemRowDrawing RowLook(int row) const;
    // The code of the tree's current node ("" none).
    QString CurrentNodeCode() const;
    QTreeWidgetItem* NodeOf(const QString& code) const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    CommonItemList List() const;
    void GridRowChanged(int row);

    DbSession& m_db;
    CommonItemList::Owner m_owner;
    QStandardItemModel* m_model = nullptr;
    CommonListGrid* m_grid = nullptr;
    QList<CommonItemList::Row> m_rows;
    QStringList m_codes;  // parallel to the tree's nodes in their order
    QList<QTreeWidgetItem*> m_nodes;
    QString m_classCode;
    bool m_shown = false;

    // The widgets, each under its objectName.
    struct Ui {
        QToolBar* ToolBar1 = nullptr;
        QToolButton* TBtnQbzj = nullptr;
        QToolButton* TBtnQbsc = nullptr;
        QToolButton* TBtnFilter = nullptr;
        QToolButton* TBtnSelect = nullptr;
        QToolButton* TBtnRefresh = nullptr;
        QToolButton* TBtnPrint = nullptr;
        QToolButton* TBtnSave = nullptr;
        QToolButton* TBtnExit = nullptr;
        QToolButton* TBtnHelp = nullptr;
        QTreeWidget* TrVwZlxmlb = nullptr;
        QTableView* DBGridEhZlxm = nullptr;
    };
    Ui ui;
};

class TfrmYs_Szyscyzlxm : public CommonItemWindow {
    Q_OBJECT
public:
    explicit TfrmYs_Szyscyzlxm(DbSession& db, QWidget* parent = nullptr)
        : CommonItemWindow(db, CommonItemList::Doctor, parent)
    {
    }
};

class TfrmYs_Szkscyzlxm : public CommonItemWindow {
    Q_OBJECT
public:
    explicit TfrmYs_Szkscyzlxm(DbSession& db, QWidget* parent = nullptr)
        : CommonItemWindow(db, CommonItemList::Department, parent)
    {
    }
};
