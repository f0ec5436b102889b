#pragma once
#include "requests/ExamRequests.h"
#include "requests/RequestGridMenu.h"
#include "requests/RequestPage.h"

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;
class RequestListGrid;
class TInputEditBDE;
class OverlayLookup;
class CommonItemsPopup;

// The exam page (tsJCXM, tag 4) of the encounter window: one exam, operation or treatment
// request at a time from its panel (item, executing department, quantity, ticked detail
// items, diagnosis, body-part note, description), the visit's exam requests below. Its
// rules are ExamRequests; the window's one save writes the panel (ExamSavePart). What
// it shares with the lab page is RequestPage.
class ExamPage : public RequestPage {
    Q_OBJECT
protected:
    // Enter through the panel (the item, the department, the quantity, the detail items
    // and the save; the emergency box to the diagnosis); with YS_JCXMZDTDMXXM "Y" from the
    // item straight to the detail items.
    bool eventFilter(QObject* watched, QEvent* e) override;
    void AttachKind(IEncounterFrame& frame) override;
    IVisitSavePart* SaveStep() override;

public:
    explicit ExamPage(QWidget* parent = nullptr);
    ~ExamPage() override;

    ExamRequests& Requests() { return *m_exams; }

    void ApplySettings(const EncounterPageSettings& settings) override
    {
        m_commonItemsHidden = settings.hideCommonDiagnosisMenus;
    }
    void ShowPage() override { tsJCXMShow(); }
    // Show: the requests, then the special-disease window once per visit (switch "D").
    void tsJCXMShow();
    void ResetPage() override;
    // "增  加": the special-disease window when the switches ask for it at the add, then
    // the new request with its choice selected.
    void NewDocument() override;
    void BeginEdit() override { BeginExamRequestEdit(); }
    void CancelEdit(bool activePage) override;
    void SetReadOnly(bool readOnly) override;
    bool DeleteCurrent() override;
    void CancelChargedDocument() override;
    // An order template's items were written: the list read again.
    void TemplateItemsWritten(const QStringList&) override { LoadExamRequests(); }
    // While a request is written: the list shows the exam requests of the patient's
    // previous or next visit that has some; the one the doctor picks there fills the panel.
    void Quote(bool next) override;
    // The exam item picker's filter for the patient and the doctor's scope (SetExamItemPickerFilter).
    void ApplyItemScope() override;

    // ---- handlers by their names --------------------------------------------------------
    bool LoadExamRequests();
    bool NewExamRequest();
    void BeginExamRequestEdit();
    void ClearExamEntry();
    void IptEdtJcxmExit();
    ExamEntry PanelEntry() const;
    // Double click on the request list: pricing of an open request of the doctor's own,
    // the report of a reported one.
    void DBGridEhJcxmDblClick();
    // The popup's "诊疗申请单估计".
    void MJcgjClick();
    // The popup's "执行诊疗申请": the current request, when the login department executes it.
    void MJczxClick();
    // The list popup's items shown for the current line (PMenuYj opening): pricing, the
    // line's execution (its department's, charged or priced under registration class "1"),
    // the reports of a charged line, the laboratory's report, the knowledge base, the
    // common-dictionary scope of the item picker.
    void PrepareListMenu();
    CommonItemsPopup* CommonItemsMenu() const { return m_commonItems; }

private:
    // ---- widgets, by their names ----------------------------------------------------------
    TInputEditBDE* IptEdtJcxm = nullptr;
    QComboBox* ECmbJcks = nullptr;
    QLineEdit* EdtSL = nullptr;
    QLabel* LblJcdw = nullptr;
    QLineEdit* EdtJbzdJc = nullptr;
    QLineEdit* EdtBzJc = nullptr;
    QCheckBox* ChkBoxJzJc = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QTableWidget* DBGridEhJczxm = nullptr;
    // The visit's exam requests; the footer reads "合计:" under 单据号 and the sum of 总金额.
    RequestListGrid* DBGridEhJcxm = nullptr;
    QComboBox* EcombJCTSBZ = nullptr;
    QLabel* lblJCTSBZ = nullptr;
    // The ICD lookup over the diagnosis box and the phrase lookup over the note box.
    OverlayLookup* InpEdtJbzdJc = nullptr;
    OverlayLookup* IptEdtBZ = nullptr;

    void fillList();
    void showCurrentRequest();
    int currentRow() const;
    RequestMenuLine menuLine() const;
    void setCancelOut(int row);
    void priceRequest(int row);

    std::unique_ptr<ExamRequests> m_exams;
    CommonItemsPopup* m_commonItems = nullptr;
    bool m_commonItemsHidden = false;
    std::unique_ptr<ExamSavePart> m_savePart;
    RequestProcs m_procs;
    QString m_itemId, m_itemName;
    bool m_quoted = false;  // the list shows another visit's requests for the edit
};
