#pragma once
#include "core_ui/BaseWindows.h"
#include "dept_requests/DrugRequestFamily.h"

#include <memory>

class DbSession;
class QSortFilterProxyModel;
class RequestListModel;

// A department's list of its drug requests of one family, of a date range: the documents
// on the left, the lines of the current one on the right. "增加单据(&A)" opens the entry
// window, "修改单据(&E)" the modify window of an unconfirmed document, "删除单据(&D)"
// deletes one. The list reads again whenever the window becomes active, so a document
// saved in the entry or modify window shows at once.
class DrugRequestListWindow : public TfrmOperateModel {
    Q_OBJECT
public:
    DrugRequestListWindow(DbSession& db, const DrugRequestFamilyTraits& family, QWidget* parent);
    ~DrugRequestListWindow() override;

    const DrugRequestFamilyTraits& Family() const { return m_family; }

    void FormActivate() override;
    bool FormKeyDown(QKeyEvent* e) override;
    void RefreshList();
    void RefreshLines();
    void RefreshClick();
    void FilterClick();
    void AddClick();
    void ModifyClick();
    void DeleteClick();

    // The current document's number and state; empty without one.
    QString CurrentNumber() const;
    QString CurrentState() const;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    struct Ui;
    // The steps of building the window.
    QWidget* BuildToolBar();
    void WireHandlers();
    // Opens a window of the main window's area by name (one instance per name).
    void OpenByName(const QString& name);
    // The document row of the grid's current row (the grid shows the rows through the
    // column filter); -1 without one.
    int CurrentDocumentRow() const;

    DbSession& m_db;
    const DrugRequestFamilyTraits& m_family;
    RequestListModel* m_headers = nullptr;
    QSortFilterProxyModel* m_shownHeaders = nullptr;
    RequestListModel* m_lines = nullptr;
    bool m_shown = false;
    std::unique_ptr<Ui> ui;
};

// "借药申请维护": the department's borrowings from the pharmacies.
class TfrmBQ_JYSQWH : public DrugRequestListWindow {
    Q_OBJECT
public:
    explicit TfrmBQ_JYSQWH(DbSession& db, QWidget* parent = nullptr);
};

// "领药申请维护": the department's claims from the drug store.
class TfrmBQ_LYSQWH : public DrugRequestListWindow {
    Q_OBJECT
public:
    explicit TfrmBQ_LYSQWH(DbSession& db, QWidget* parent = nullptr);
};
