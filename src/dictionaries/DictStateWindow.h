#pragma once
#include "dictionaries/DictModeWindow.h"

class TInputEditBDE;

// A dictionary window of the state-word kind: the grid and its held changes as in the
// mode-number kind, but the buttons follow a state word ("ADD", "EDIT" editing; "SAVE",
// "CANCEL", "REFRESH" browsing), Delete in browse removes the row at once by its key (or,
// on members that delete through the held rows, asks and saves at once), Save drops rows
// without a name and checks the member's columns with the member's messages, and closing
// asks nothing. A member may have lookup columns: a letter, digit or space typed on one
// opens its lookup edit over the cell, a chosen entry fills the column's name and the
// fields the member names; clearing the cell (Delete, Backspace) empties the name and its
// code, and nothing else can be typed there.
class DictStateWindow : public DictModeWindow {
    Q_OBJECT
public:
    explicit DictStateWindow(DbSession& db, QWidget* parent = nullptr);

    // The state word, upper-cased.
    QString FState;

    // A column that must not be blank at Save, with the warning that says so.
    struct RequiredColumn {
        QString field;
        QString message;
    };
    virtual QList<RequiredColumn> RequiredColumns() const { return {}; }
    // The texts of the detail box for a refused save: a used key or unique value, and a
    // value the database requires.
    virtual QString DuplicateMessage() const = 0;
    virtual QString MissingMessage() const = 0;
    // Whether the row may be deleted (the member tells why not); true by default.
    virtual bool CanDeleteRow(int /*row*/) { return true; }
    // Statements the save runs after the rows, inside the same unit of work.
    virtual void WriteAfterRows() {}
    // A chosen lookup entry moves on to the next row (else the row stays current).
    virtual bool LookupMovesToNextRow() const { return true; }
    // A lookup opens empty (else with the typed character in lower case).
    virtual bool LookupOpensEmpty() const { return false; }
    // A lookup entry was taken into a row.
    virtual void LookupChosen(int /*row*/, TInputEditBDE* /*edit*/) {}
    // Delete asks "真的要删除吗?" and removes the row from the held set; in browse the
    // save follows at once (else the row is deleted by its key after "您确定要删除吗？").
    virtual bool DeletesThroughHeldRows() const { return false; }
    // Checks over all rows after the required columns; false after its message.
    virtual bool CheckBeforeSave() { return true; }
    // Writes the held changes (by default through the table's statements).
    virtual void ApplyChanges();
    // A refused save: by default the classified messages of the member.
    virtual void ShowSaveError(const DbError& e);
    // A refused deletion in browse: by default the cleaned database text.
    virtual void ShowDeleteError(const DbError& e);

    // Whether the member knows the state "QUERY" (a filter's rows, Add and Modify off).
    virtual bool KnowsQueryState() const { return false; }
    void SetState(const QString& word);
    void SetButtonState(int Mode) override;
    void FormShow() override;
    void TBtnEditClick() override;
    void TBtnDeleteClick() override;
    void TBtnSaveClick() override;
    bool FormCloseQuery() override { return true; }
    void Filtered() override
    {
        if (KnowsQueryState())
            SetState(QStringLiteral("Query"));
    }
    void FilterCleared() override
    {
        if (FState == QStringLiteral("QUERY"))
            SetState(QStringLiteral("Refresh"));
    }

    // Stores the held rows as Save does, whatever the state; false when refused.
    bool SaveRows();

    // The first lookup edit (the only one of most members) and the one of a grid column.
    TInputEditBDE* LookupEdit = nullptr;
    TInputEditBDE* LookupOfColumn(int column) const;
    void OpenLookup(TInputEditBDE* edit, const QString& text);
    void LookupExit(TInputEditBDE* edit);

protected:
    // Makes the lookup edit of a column: display field (a grid column, kept read-only so
    // that only the lookup and clearing change it) and the code field; a chosen entry
    // sets the display field to the edit's text and the code to the entry's second value
    // (codeValue), and the further fields to the entry's values at their indexes. Enter
    // in the lookup goes on to enterColumn when given.
    TInputEditBDE* SetUpLookup(const QString& objectName, const QString& displayField, const QString& codeField,
                               int codeValue = 1, const QList<QPair<QString, int>>& fills = {}, int enterColumn = -1);
    bool MemberKeyDown(QKeyEvent* e) override;
    void EnterNextColumn() override;
    // The state routine set its buttons; a member sets its own after them.
    virtual void ButtonsSet(bool /*editing*/) {}
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    struct Lookup {
        TInputEditBDE* edit = nullptr;
        QString display;
        QString code;
        int codeValue = 1;
        QList<QPair<QString, int>> fills;
        int enterColumn = -1;
    };
    const Lookup* lookupOf(const TInputEditBDE* edit) const;
    QList<Lookup> m_lookups;
    int m_lookupRow = -1;
};
