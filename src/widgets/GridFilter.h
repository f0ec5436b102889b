#pragma once
#include <QDialog>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QString>
#include <QVariant>
#include <vector>

class QAbstractItemModel;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTableWidget;
class QWidget;

// The grid filter and the column chooser: both work on the rows a grid has already
// fetched. Every grid of the program is served by the same code: the filter runs in a
// GridFilterProxy between the grid and the model of its rows.

// ---- conditions -------------------------------------------------------------------------
// One condition on one field of one row model ("dataset"): it applies to the rows of the
// model whose name and owner window name match. Bounds are texts: for a text field both
// are the searched value, for a date field "yyyy.MM.dd" (with " HH:mm:ss" when the time is
// not midnight).
struct TFieldList {
    bool Active = true;
    QString FieldName;
    QString Caption;
    QString OwnerName;
    QString DataSetName;
    QString Lower;
    QString Upper;
    QString Kind;  // the field kind, as in LookForValues
};
// The conditions of the whole program, in the order they were made.
std::vector<TFieldList>& GridFilterConditions();

// The kind of a field, as the filter dialog knows it: "string", "date", "float", "int",
// "smallint", "word", "currency", "widestring", "Largeint"; empty for a field the filter
// does not serve. Taken from the header data under GridFieldTypeRole (a QMetaType id)
// when the model gives one, else from the type of the column's first non-null value.
inline constexpr int GridFieldTypeRole = Qt::UserRole + 1;
QString GridFieldKind(const QAbstractItemModel* model, int column);

// Whether a row's value meets one condition (the condition's kind decides the test):
// text contains the value, ignoring case and outer blanks; numbers lie between the bounds;
// a date-time with a time of day counts up to the end of the upper bound's day. A bound
// that cannot be read fails the condition.
bool ConditionHolds(const TFieldList& condition, const QVariant& value);

// ---- the model between a grid and its rows ------------------------------------------------
class GridFilterProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit GridFilterProxy(QObject* parent = nullptr);
    ~GridFilterProxy() override;
    // The names a condition is matched by.
    QString OwnerName;
    QString DataSetName;
    // Filters again by the conditions of the list.
    void Refilter();
    // Every live filter model of the program filters again (after the list changed).
    static void RefilterAll();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
};

// The filter model of a grid: the grid's own when it shows one; otherwise one is put
// between the grid and its model.
GridFilterProxy* GridFilterModel(QTableView* grid);

// ---- the dialog --------------------------------------------------------------------------
// The state passed between the filter and its dialog: the asker fills it, hands it to the
// dialog it opens and reads the answer from it when the dialog closes.
struct LookForValues {
    QString Lower;  // the value, or the lower bound; GiveUpFlag when the user gave up
    QString Upper;
    QString Kind;
    QString FieldName;
    QString Caption;
};
inline constexpr const char* GiveUpFlag = "giveupFlag";

// "查询条件": the value of a text column, or the range of a number or date column.
class TFrmLookFor_GridEh : public QDialog {
    Q_OBJECT
public:
    // The dialog over the state it is handed, which outlives it.
    explicit TFrmLookFor_GridEh(LookForValues& state, QWidget* parent = nullptr);

    // Fills the dialog from its state.
    void FormShow();
    // OK: takes the input into the state and closes, or shows why it cannot and stays.
    void BtnOKClick();
    void BtnCancelClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* e) override;

private:
    LookForValues& m_state;
    QStackedWidget* m_pages;
    bool m_shown = false;

    QLabel* Lblstring;
    QLineEdit* EdtString;
    QLabel* LblNotString;
    QLineEdit* EdtNotString1;
    QLineEdit* EdtNotString2;
    QDateEdit* DtPck1;
    QDateEdit* DtPck2;
    QPushButton* BtnOK;
    QPushButton* BtnCancel;
    QWidget* PnlString;
    QWidget* PnlNotString;
};

// Asks for a condition on the column of one cell of a row model: the dialog "查询条件" opened
// on the cell's value (a text column's value, or the range of a number or date column),
// captioned by the column's title. False when the user gave up or the column is of no
// kind the filter serves; else the condition (active, without owner and data set names).
bool AskGridCondition(QWidget* dialogParent, const QAbstractItemModel* rows, const QModelIndex& cell,
                      const QString& caption, TFieldList& condition);

// ---- the filter component ------------------------------------------------------------------
class TDbGridEhFilter : public QObject {
    Q_OBJECT
public:
    // owner: the window whose name the conditions carry.
    explicit TDbGridEhFilter(QWidget* owner = nullptr);
    QPointer<QTableView> DbGridEh;

    // Asks for a condition on the grid's current column and filters by it.
    void FilterCurrentColumn();
    // The active conditions of the whole program as one text.
    void GetFilterText(QString& text) const;
    QString GetFilterText() const;
    // The grid shows every row again, and every condition of the program is forgotten.
    void ClearFilter();

    // The names a condition of this grid carries.
    QString ownerName() const;
    QString dataSetName() const;

private:
    // Shows again the rows of the table widgets this filter hid rows of, and hides those that
    // fail the conditions now held.
    void refilterTables();
    // The names a condition on this grid carries.
    QString ownerNameOf(const QTableView* grid) const;
    QString dataSetNameOf(const QTableView* grid) const;
    QPointer<QWidget> m_owner;
    QList<QPointer<QTableWidget>> m_tables;
};

// ---- the column chooser --------------------------------------------------------------------
class TDBgridEhAgent : public QObject {
    Q_OBJECT
public:
    explicit TDBgridEhAgent(QObject* parent = nullptr);
    ~TDBgridEhAgent() override;
    QPointer<QTableView> Source;

    // Builds the dialog "设置选项" (hidden) and takes the snapshot of Source's columns.
    void AgentCreate();
    // Lets the user choose the shown columns; true when OK changed the grid's columns.
    bool Execute();

    // The dialog while Execute runs (tests drive it).
    QDialog* dialog() const { return m_dialog; }
    QListWidget* waitingList() const { return m_left; }
    QListWidget* chosenList() const { return m_right; }

    // The moves of the four buttons.
    void MoveRight();
    void MoveAllRight();
    void MoveLeft();
    void MoveAllLeft();

private:
    void move(QListWidget* from, QListWidget* to, bool all);
    void applyChoice();

    QPointer<QDialog> m_dialog;
    QListWidget* m_left = nullptr;
    QListWidget* m_right = nullptr;
    // The snapshot: captions, field names and widths of the columns in display order.
    QStringList m_captions;
    QStringList m_fields;
    QStringList m_widths;
    int m_columnCount = 0;
    bool m_haveSnapshot = false;
};
