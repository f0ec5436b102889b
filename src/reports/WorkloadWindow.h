#pragma once
#include "core_ui/BaseWindows.h"
#include "reports/StatGrid.h"
#include "reports/WorkloadColumns.h"
#include "reports/WorkloadScopes.h"

#include <QDialog>
#include <QHash>
#include <functional>
#include <memory>

struct FeeClassChoice;
struct GzlScope;
struct GzlVisitFilter;

// The workload statistics of a scope, one window for the three: "医师工作量统计" (the
// logged-in doctor's: four tabs, the report flags of his visits refreshed and reset),
// "科室工作量统计" (the login department's: four radio buttons choose the page, the visits
// with the charge documents of its lines) and "全院工作量统计" (the whole hospital's: the
// fee summary by fee class when one is chosen, the visits with their documents and lines;
// a double click on a visit switches its report flag). Each shows registrations, charges
// or income, visits and the average cost per visit over a date range.
//
// What the scope changes is said where it matters: the pieces of the screen (the names and
// captions below, the pages and their ticks), the statement of each grid, its drill-downs,
// report flags and print rules (one row a scope in WorkloadScopes.h, the statements in
// WorkloadRules.h), the columns (WorkloadColumns.h).
class WorkloadStatWindow : public TfrmOperateModel {
    Q_OBJECT
public:
    WorkloadStatWindow(WorkloadScope scope, StatSessions db, QWidget* parent = nullptr);
    ~WorkloadStatWindow() override;

    WorkloadScope Scope() const { return m_scope; }
    // The fee summary's status-bar panel texts, in order (doctor and hospital).
    QStringList StatusTexts() const;
    // The grid last entered: "1" visits, "2" documents, "3" registrations, "4" charges.
    QString GridMarker() const { return m_gridMarker; }
    // Whether the query behind the grid of that object name holds a result.
    bool ResultOpen(const QString& gridName) const;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Page { Registrations, Charges, Visits, AverageCost };
    struct Ui;
    // Runs a step of an event; a database error or an exception is shown, never passed on.
    void guarded(const std::function<void()>& step);

    void buildTools();
    void buildChoiceRow();
    void buildPages();
    void buildChargePage(QWidget* page);
    void buildVisitPage(QWidget* page);
    void buildModels();
    void connectSignals();

    void FormShow();
    Page currentPage() const;
    void PageChange();
    void ByOrderingChange();
    void FeeClassChange();
    void TBtnCXClick();
    void FilterClick();
    void TBtnPrintClick(int tag);
    void GridLayoutClick();
    GzlScope scope() const;
    GzlVisitFilter visitFilter() const;
    WorkloadChoices choices() const;
    void runRegistrations();
    void runCharges();
    FeeClassChoice feeClassChoice() const;
    void showSummary();
    void runVisits();
    void VisitChange();
    void DocumentChange();
    void runAverageCost();
    // The whole hospital's summaries merged (committed) before a run reads them; false
    // when the merge failed (the error shown).
    bool mergeSummary();
    void ChargesDblClick();
    void VisitDblClick();
    void printVisits(int tag);
    void setPrintEnabled(bool print, bool special);

    const WorkloadScope m_scope;
    // What this scope counts and how: the statements, drill-downs, flags and print rules.
    const WorkloadScopeRow& m_rules;
    StatSessions m_db;
    std::unique_ptr<Ui> ui;
    bool m_shown = false;
    int m_hold = 0;
    QString m_gridMarker;
    QStringList m_selfMade;
    // The flags switched by double clicks since the last run, by visit: the list shows these
    // until it is read again.
    QHash<QString, QString> m_toggled;
};

// "检查费明细": the exam fees behind an invoice-category row, shown modally.
class TFrmYS_JCXMMX : public QDialog {
    Q_OBJECT
public:
    explicit TFrmYS_JCXMMX(QWidget* parent = nullptr);
    ~TFrmYS_JCXMMX() override;
    // Opens the fees with the statement, read through the session, and lays the grid out.
    void Open(DbSession& db, const SqlStatement& st);

private:
    struct Ui;
    std::unique_ptr<Ui> ui;
};
