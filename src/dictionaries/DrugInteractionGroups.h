#pragma once
#include "dictionaries/DictStateWindow.h"

#include <QList>
#include <QString>

// One row of the interaction grid as the renumbering sees it.
struct InteractionRow {
    bool sameGroup = false;  // "同组": in the group of the row above
    qint64 group = 0;        // ZB0000, 0 for none yet
    QString name;            // ZBMC00
    QString drugName;        // YPMC00
    qint64 drug = 0;         // YZYYP0
};

// The group numbers and names a save derives from the "同组" marks, over the rows in grid
// order; counter is the largest group number of the table. Rows without a drug are left
// out (their indexes are returned, the other rows renumbered in place): a run of rows
// joined by marks takes the first row's number and name; a row not marked whose number is
// its predecessor's, or none, takes the next number above the counter; a row not marked
// whose name is its predecessor's gets "0" appended.
QList<int> RenumberInteractionGroups(QList<InteractionRow>& rows, qint64 counter);

// "药品相互作用字典维护": BM_YPJJB0, drugs put into numbered, named groups; the rows of a
// group stand together and "同组" joins a row to the group above it.
class TfrmYs_Ypxhzywh : public DictStateWindow {
    Q_OBJECT
public:
    explicit TfrmYs_Ypxhzywh(DbSession& db, QWidget* parent = nullptr);

    DictTable Table() const override;
    QString SelectSql() const override;
    QList<CachedRowsModel::Column> Columns() const override;
    QString NameField() const override { return QStringLiteral("YPMC00"); }
    QString DuplicateMessage() const override { return {}; }
    QString MissingMessage() const override { return {}; }
    void NewRecord(int row) override;
    void AfterLoad() override;
    void ApplyChanges() override;
    void ShowSaveError(const DbError& e) override;
    void ShowDeleteError(const DbError& e) override;
    void TBtnInsertClick();
    bool KnowsQueryState() const override { return true; }
    void Filtered() override;

protected:
    void ButtonsSet(bool editing) override;

public:
    QToolButton* TBtnInsert = nullptr;
    TInputEditBDE* InpEdtYp = nullptr;
};
