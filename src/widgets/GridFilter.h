#pragma once
#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QStringList>
#include <QVariant>
#include <vector>

class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableView;
class QWidget;

// The grid filter and the column chooser that windows put beside a data grid. Both work
// on the rows already fetched: the filter hides rows by conditions on the grid's columns,
// the chooser shows and hides columns.

// One condition of the filter. The conditions of every grid of the program are one list;
// a condition applies to a grid's rows when both its window's and its rows' names match.
struct TFieldList {
    bool active = true;
    QString fieldName;
    QString caption;
    QString ownerName;    // the window holding the grid
    QString datasetName;  // the rows: the grid's source model's name
    QString kind;         // "string", "date", "float", "int"
    QVariant lower;
    QVariant upper;
};

// The rows a filtered grid shows: every row of its source that meets the active
// conditions of the list for it. TDbGridEhFilter puts one between a grid and its model.
class TGridFilterProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit TGridFilterProxy(QObject* parent = nullptr);
    // Filtering on: rows are tested against the conditions; off: every row shows.
    void setFiltering(bool on);
    bool filtering() const { return m_filtering; }
    QString ownerName;
    QString datasetName;
    // The row test, again after the conditions changed.
    void refilter() { invalidateFilter(); }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    bool m_filtering = false;
};

// The condition dialog "查询条件": a text to look for in a text column, a range (自 … 止)
// for a number or date column.
class TFrmLookFor_GridEh : public QDialog {
    Q_OBJECT
public:
    // kind: "string", "date", "float", "int" …; lower and upper: the bounds it shows.
    TFrmLookFor_GridEh(const QString& kind, const QString& fieldName, const QString& caption, const QString& lower,
                       const QString& upper, QWidget* parent = nullptr);

    QWidget* PnlString = nullptr;
    QLabel* Lblstring = nullptr;
    QLineEdit* EdtString = nullptr;
    QWidget* PnlNotString = nullptr;
    QLabel* LblNotString = nullptr;
    QLineEdit* EdtNotString1 = nullptr;
    QLineEdit* EdtNotString2 = nullptr;
    QDateEdit* DtPck1 = nullptr;
    QDateEdit* DtPck2 = nullptr;
    QPushButton* BtnOK = nullptr;
    QPushButton* BtnCancel = nullptr;

    // What the user gave: the value (texts) or the bounds; giveUp when there is none.
    bool giveUp = true;
    QString lower;
    QString upper;

    void BtnOKClick();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QString m_kind;
    QString m_fieldName;
};

// The column filter of one grid (DbGridEh).
class TDbGridEhFilter : public QObject {
    Q_OBJECT
public:
    // Puts a filter between the grid and its model (the grid's model must be set).
    explicit TDbGridEhFilter(QTableView* grid);

    QTableView* DbGridEh() const { return m_grid; }
    TGridFilterProxy* proxy() const { return m_proxy; }

    // Asks for a condition on the grid's current column ("查询条件") and filters the rows
    // by it together with the conditions already given.
    void FilterCurrentColumn();
    // Adds a condition without the dialog (what the dialog's answer leads to).
    void AddCondition(int column, const QString& lower, const QString& upper);
    // The active conditions of the whole list as a sentence; empty without any.
    static QString GetFilterText();
    // The grid shows every row again, and the list of every grid is emptied.
    void ClearFilter();

    // The condition list of the program.
    static std::vector<TFieldList>& Conditions();

private:
    QString kindOf(int column) const;
    QPointer<QTableView> m_grid;
    TGridFilterProxy* m_proxy = nullptr;
};

// The column chooser of one grid (Source): "设置选项" with the hidden columns on the left
// ("待选字段：") and the shown ones on the right ("选中字段："); OK shows exactly the
// columns on the right, in their places and widths.
class TDBgridEhAgent : public QObject {
    Q_OBJECT
public:
    explicit TDBgridEhAgent(QTableView* source, QObject* parent = nullptr);
    ~TDBgridEhAgent() override;

    QTableView* Source() const { return m_source; }
    // Builds the dialog (hidden) and takes a snapshot of the grid's columns.
    void AgentCreate();
    // Shows the chooser, or "请先运行此对象的AgentCreate过程!" without a snapshot.
    void Execute();

    // The dialog while it shows (tests drive it).
    QDialog* Dialog() const { return m_dialog; }
    QListWidget* ListLeft = nullptr;   // 待选字段
    QListWidget* ListRight = nullptr;  // 选中字段

    // The snapshot.
    QStringList captions;
    QStringList fields;
    QStringList widths;

private:
    void moveItems(QListWidget* from, QListWidget* to, bool all);
    void accept();

    QPointer<QTableView> m_source;
    QPointer<QDialog> m_dialog;
    bool m_created = false;
};
