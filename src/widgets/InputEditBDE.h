#pragma once
#include "db/SqlStatement.h"
#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QWidget>

class DbSession;
class QLabel;
class QMenu;
class QAction;
class QActionGroup;
class QPlainTextEdit;
class QStandardItemModel;
class QTableView;
class QToolButton;
class TInputEditBDE;

// Row-limit dialect of the lookup statement. The database is PostgreSQL whatever the
// old component was told, so both limited dialects end in LIMIT; dvOther has no limit.
enum TDBTValue { dvOracle, dvSQL, dvOther };
// Match mode: text at the start, text anywhere, the typed characters in order.
enum TPPFXValue { pvXHPP, pvQHPP, pvWQPP };
// Searched field: code, name, pinyin initials, wubi code, or code + pinyin + wubi.
enum TSRMValue { svBM, svMC, svPYM, svWBM, svALL };

// What a lookup edit searches. Every name here is written by the code that configures
// the control, never taken from what the user types; BuildLookupStatement refuses a
// name that is not a plain (optionally alias-qualified) identifier.
class TQueryOption {
public:
    int RecordNumber = 30;
    QString TableName;
    int FieldNumber = 0;
    // Four lines per column: field name, caption, width in pixels, "是" visible / "否" hidden.
    QStringList FieldList;
    QString FilterStr;
    // The values of the "?" placeholders of FilterStr, bound in order.
    QVariantList FilterValues;
    QString InputFieldBM;
    QString InputFieldMC;
    QString InputFieldPYM;
    QString InputFieldWBM;
    QString MemoFieldName;
    QString ColorFieldName;
    bool DisplayMemo = false;
    bool ShowAllFields = false;

    // The FieldNumber field names of FieldList, as written there.
    QStringList fieldNames() const;
};

// One statement of a lookup run in parts: its SQL ends in "LIMIT ?", and the runner
// binds the rows still wanted after the values. A part may have a probe: the same search
// over only the first rows of the dictionary in the part's order, which finds the rows of
// a common text at once; when it comes back short, the rows lie further and the part's
// sql gives them, taking its candidates from the search tags of the dictionary
// (db/schema/xt_jsbq.sql) instead of reading it whole.
struct LookupPart {
    QString sql;
    QVariantList values;
    // The probe over the first kLookupProbeRows rows: the part's columns, the part's rows
    // in its order up to the last key it matched (its "LIMIT ?" bound as sql's).
    QString probeSql;
    QVariantList probeValues;
};

// A lookup statement with its bound values in placeholder order.
struct LookupStatement : SqlStatement {
    bool valid = false;
    QString error;  // why it was refused (a name that is no identifier)
    // When set, the same rows in the same order as sql, taken part after part until the
    // row limit is reached. The "anywhere" search orders by the position of the text, which
    // no index serves: in one statement a single typed letter sorts the whole dictionary,
    // while the part holding the rows that begin with the text is read straight from the
    // index and mostly fills the list alone.
    QList<LookupPart> parts;
    int rowLimit = 0;
    // The parts' statement finds its rows by conditions whose best plan is the same for
    // every text: a prefix by its explicit range (">= ? and < ?", the text and the text
    // with its last character the next one), other candidates by the search tags or a
    // probe along the index. The server plans it once a connection instead of at every
    // keystroke, where the planning cost as much as the run (up to 1.4 ms for "所有",
    // "前后").
    bool partsPlannedOnce = false;
};

// The rows of a lookup, every column as fetched.
struct LookupRows {
    int columns = 0;
    QList<QVariantList> rows;
    // How the parts went (the benchmark and the tests read it): parts a probe answered,
    // parts whose own statement gave their rows.
    int probeAnswered = 0;
    int asked = 0;
};
// Runs the statement (its parts, when it has them, as one statement: see
// LookupPartsStatement). Throws DbError.
LookupRows RunLookupStatement(DbSession& session, const LookupStatement& st);
// The one statement that runs a lookup's parts for `wanted` rows, each part (and a
// part's own sql after its probe) only when the parts before it gave fewer: a keystroke
// costs one round trip whichever part fills its list. Its rows are the parts' columns,
// then the part's index and how the part went (0 its probe, 1 its own sql).
SqlStatement LookupPartsStatement(const LookupStatement& st, int wanted);

// The options of one lookup that decide its statement.
struct LookupRequest {
    TQueryOption option;
    TSRMValue field = svBM;
    TPPFXValue mode = pvXHPP;
    TDBTValue dialect = dvOracle;
    QString orderField;
    QString orderField1;
    // The fields of the table that carry search tags (LookupTaggedFields), upper case.
    QStringList taggedFields;
};

// The fields of a table or view whose search tags are indexed (XT_JSBQ00), upper case.
// Empty when the session cannot tell. Each lookup edit reads it once per table it serves.
QStringList LookupTaggedFields(DbSession& session, const QString& tableName);
// The search tags a typed text asks of a field (db/schema/xt_jsbq.sql): for the "in
// order" search the ordered pairs of its neighbours, for the "anywhere" search their "="
// pairs; a text of one character asks that character. The pairs hold the characters: a
// character's own tag, which most rows carry, would only slow the index down.
QStringList LookupSearchTags(const QString& text, TPPFXValue mode);
// The rows a probe reads at most in the part's order: read from an index that holds
// the fields its match needs, a few pages for thousands of rows.
inline constexpr int kLookupProbeRows = 5000;

// "%" followed by every character of the text and a "%": "ab" gives "%a%b%".
QString LookupFuzzyPattern(const QString& text);
// The columns of the select list in order: the FieldList fields, the memo field (when
// shown) and the colour field.
QStringList LookupSelectColumns(const TQueryOption& option);
// The search of the hint list. The text is bound; it is lower-cased for the pinyin and
// wubi fields (the stored initials are lower case).
LookupStatement BuildHintStatement(const LookupRequest& r, const QString& editText);
// The Enter lookup of a typed code: the same search with the text always lower-cased
// and no position ordering.
LookupStatement BuildEnterStatement(const LookupRequest& r, const QString& typedText);
// Whether a name may be written into a statement: an identifier, optionally qualified
// by a table alias ("a.YPMC00").
bool IsLookupIdentifier(const QString& name);

// Forgets the state the lookup edits share, the once-read XT_SRFSLXSCT included, so that
// the next hint window reads the setting again (tests; a new login).
void ResetLookupEditState();

// The borderless hint window under a lookup edit ("辅助输入法提示").
class TfrmdisplayinputBDE : public QWidget {
    Q_OBJECT
public:
    explicit TfrmdisplayinputBDE(TInputEditBDE* owner);

    // The search text typed in the window (EditInput), the hint grid of its matches
    // (DbGridEhInputHint), the chosen row's text (StTxtResult) and the buttons of the
    // search field (TlBtnInputField) and the match mode (TlBtnPPFX).
    QLineEdit* SearchEdit() const { return EditInput; }
    QTableView* HintGrid() const { return DbGridEhInputHint; }
    QLabel* ResultLabel() const { return StTxtResult; }
    QToolButton* FieldButton() const { return TlBtnInputField; }
    QToolButton* MatchModeButton() const { return TlBtnPPFX; }

    int rowCount() const;
    int currentRow() const;
    QString cellText(int row, int column) const;
    // Shows the window under its edit and runs the search of EditInput.
    Q_INVOKABLE void showForEdit();
    void runHintQuery();
    void chooseRow(int row);
    void cancel();
    void nextInputField();
    void nextMatchMode();
    void setInputField(TSRMValue v);
    void setMatchMode(TPPFXValue v);
    // Sets EditInput without running the search.
    void setInputText(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* e) override;

private:
    void applyOptions();
    void updateCaptions();
    void updateMemo();
    void fitColumnsToRows();
    void moveCurrent(int delta, bool page);
    bool handleKey(QKeyEvent* e);

    // The widgets, by the names of their components (tests find them by these object names).
    QLineEdit* EditInput = nullptr;
    QLabel* StTxtResult = nullptr;
    QToolButton* TlBtnInputField = nullptr;
    QToolButton* TlBtnPPFX = nullptr;
    QMenu* PopupMenu1 = nullptr;  // match modes
    QMenu* PopupMenu2 = nullptr;  // search fields
    QAction* ActionInputField = nullptr;
    QAction* ActionPPFX = nullptr;
    QTableView* DbGridEhInputHint = nullptr;
    QPlainTextEdit* DBMemo1 = nullptr;

    TInputEditBDE* m_owner;
    QStandardItemModel* m_model;
    QList<QAction*> m_fieldItems;
    QList<QAction*> m_modeItems;
    QList<QLabel*> m_rowLabels;
    bool m_quiet = false;
    int m_clickedRow = -1;
    int m_memoColumn = -1;
    bool m_boldFirstColumn = false;  // XT_SRFSLXSCT "Y": the first column's cells in bold
};

// The dictionary lookup edit: searches a table by code, name, pinyin or wubi as the user
// types and lists the matches in its hint window; choosing a row fills SelectedValues,
// shows the row's first value and sends Enter to the edit.
class TInputEditBDE : public QLineEdit {
    Q_OBJECT
public:
    explicit TInputEditBDE(QWidget* parent = nullptr);
    ~TInputEditBDE() override;

    QString DataBaseName;
    TDBTValue DataBaseType = dvOracle;
    TPPFXValue PPFX = pvXHPP;
    TSRMValue InputFieldIndex = svBM;
    bool EnterBh = false;
    bool ActAsEdit = false;
    int DispWinWidth = 0;
    bool DispWinAutoFitColWidth = true;
    QString OrderField;
    QString OrderField1;

    // The chosen row: one value per selected column in select order.
    QStringList SelectedValues;

    const TQueryOption& QueryOption() const { return m_option; }
    TQueryOption& QueryOption() { return m_option; }
    void setQueryOption(const TQueryOption& o) { m_option = o; }

    // The session the searches run on; frmDB->DBHis when none is set.
    void setSession(DbSession* s) { m_session = s; }
    DbSession* session() const;

    TfrmdisplayinputBDE* hintWindow();
    LookupRequest request() const;

    // The Enter lookup: true when the typed code matched exactly one row.
    bool EnterLookup(const QString& text);
    // The edit shows the first value of its chosen row: the row stays until Backspace or
    // Delete, and no Enter lookup runs on its text.
    bool showsChosenRow() const;
    // Opens the hint list for a text, as typing it would (a text the user typed elsewhere
    // and is now offered the list for).
    void OpenHintFor(const QString& text);

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;

private:
    void openHint();

    TQueryOption m_option;
    DbSession* m_session = nullptr;
    TfrmdisplayinputBDE* m_hint = nullptr;
    // LookupTaggedFields of the table last served, read on its first search.
    mutable QString m_taggedTable;
    mutable QStringList m_taggedFields;
    mutable bool m_taggedRead = false;
};
