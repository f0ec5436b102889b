#pragma once
#include "common/PageTag.h"
#include "common/EncounterPage.h"
#include "encounter/VisitSummary.h"

#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QMenu;
struct LisConnection;
struct SummaryLine;
class QTableWidget;
class QTabWidget;

// The summary sheet tsJZHZ "汇 总(&7)" (tag 7): every prescription and request of the open
// visit with its amount, the totals with the registration fee, the lines of the chosen
// document underneath and, for a card patient whose usable amount falls short, the amount
// to pay in. Nothing is written here but the deletion of a prescription from the list.
class VisitSummaryPage : public QWidget, public IEncounterPage {
    Q_OBJECT
public:
    explicit VisitSummaryPage(QWidget* parent = nullptr);
    ~VisitSummaryPage() override;

    // The patient's balance and caption shown again after a deletion (the window's).
    std::function<void()> balanceChanged;
    // The laboratory as the lab pages reach it (none, or no objects: off); a withdrawn lab
    // cancellation tells it.
    std::unique_ptr<LisConnection> lisLink;

    // The grid's popup PMenuYj: "撤销冲消申请" for a cancellation request of the logged-in
    // doctor still waiting for the charging desk; "打印处方" for his own western prescription.
    // MCxcxsqClick: withdraws the cancellation request of the current line, then shows the
    // summary again.
    void MCxcxsqClick();
    // MYdycfClick ("打印处方"): the current line's western prescription printed at once.
    void MYdycfClick();

    // tsJZHZShow.
    void tsJZHZShow();
    // QueryCfzlAfterScroll: the lines of the row.
    void QueryCfzlAfterScroll(int row);
    const VisitSummary& Summary() const { return *m_summary; }

    // ---- IEncounterPage ----------------------------------------------------------------
    PageTag Tag() const override { return PageTag::Summary; }
    void Attach(IEncounterFrame* frame) override;
    void ApplySettings(const EncounterPageSettings&) override {}
    void ShowPage() override { tsJZHZShow(); }
    void ResetPage() override;
    void NewDocument() override {}
    void BeginEdit() override {}
    void CancelEdit(bool activePage) override;
    void SetReadOnly(bool) override {}
    void ApplyButtonState(int) override {}
    bool DeleteCurrent() override;
    void Quote(bool) override {}
    void Browse(bool) override {}
    int EditFlag() const override { return 0; }
    void EditedPageActivated() override {}
    void WindowActivated() override {}

private:
    // The current line as the withdrawal reads it (with the document it cancels).
    bool summaryLine(int row, SummaryLine& line);
    void showRows();
    void closeLines();

    // ---- widgets, by the names of the sheet's components (tests find them by these names) ---
    QTableWidget* DBGridEhCfzl = nullptr;
    QLineEdit* EditCFJE = nullptr;  // 药品总额
    QLineEdit* EditXMJE = nullptr;  // 诊疗项目费用总额
    QLineEdit* EditZJE = nullptr;   // 本次就诊费用总计
    QLabel* Label4 = nullptr;       // 补交金额
    QLineEdit* Editbjje = nullptr;
    QTabWidget* PgDetail = nullptr;  // TsCfmx and TsZlmx, tabs not shown
    QWidget* TsCfmx = nullptr;
    QWidget* TsZlmx = nullptr;
    QTableWidget* DBGridEhCfmx = nullptr;
    QTableWidget* DBGridEhZlmx = nullptr;
    QMenu* PMenuYj = nullptr;  // the grid's popup

    IEncounterFrame* m_frame = nullptr;
    std::unique_ptr<VisitSummary> m_summary;
    bool m_scrollAttached = true;
};

class IEncounterPageHost;
// The summary sheet (tag 7) into an encounter window being composed: a deletion on it
// shows the window's unpaid money again.
void AddSummaryPage(IEncounterPageHost& host);
