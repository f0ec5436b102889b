#pragma once
#include "core_ui/BaseWindows.h"
#include "dictionaries/DictionaryRules.h"

#include <QPersistentModelIndex>

class DbSession;
class QPushButton;
class CachedRowsModel;
class DictGrid;

// "标本字典维护": the specimens of BM_BBZD00, their codes typed by the user. Two states:
// browse ("BROWSE") and editing ("Add"/"Edit"); the changes are stored by Save in one unit
// of work, a deletion in browse at once.
class TfrmBQ_Bbzdwh : public TfrmRootModel {
    Q_OBJECT
public:
    explicit TfrmBQ_Bbzdwh(DbSession& db, QWidget* parent = nullptr);

    static DictTable Table();

    void SetState(const QString& state);
    QString State() const { return m_state; }
    void BtnAddClick();
    void BtnEditClick();
    void BtnDeleteClick();
    void BtnSaveClick();
    void BtnCancelClick();
    void BtnRefreshClick();
    void BtnExitClick();

    CachedRowsModel* Model() const { return m_model; }

private:
    void buildNavigator();
    bool GridKeyDown(QKeyEvent* e);
    void MoveColumn(int delta);
    // A typed value the grid refused (longer than its column): the column title and
    // "输入有误!", the cursor back on the emptied cell. False when there is none.
    bool ShowRefusedInput();
    bool editing() const;

    DbSession& m_db;
    CachedRowsModel* m_model = nullptr;
    QString m_state;
    QPersistentModelIndex m_refused;

    // The widgets, each under its objectName.
    struct Ui {
        QPushButton* BtnAdd = nullptr;
        QPushButton* BtnDelete = nullptr;
        QPushButton* BtnEdit = nullptr;
        QPushButton* BtnSave = nullptr;
        QPushButton* BtnCancel = nullptr;
        QPushButton* BtnRefresh = nullptr;
        QPushButton* BtnExit = nullptr;
        QPushButton* BtnHelp = nullptr;
        QWidget* DBNavigator1 = nullptr;
        DictGrid* DBGrid1 = nullptr;
    };
    Ui ui;
};
