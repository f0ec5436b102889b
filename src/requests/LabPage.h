#pragma once
#include "requests/LabRequests.h"
#include "requests/RequestForms.h"
#include "requests/RequestGridMenu.h"
#include "requests/RequestPage.h"

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTableWidget;
class RequestListGrid;
class QVBoxLayout;
class TInputEditBDE;

// The lab page "检 验(&5)" (tsJYXM, tag 5) of the encounter window: the entry panel above
// the visit's lab requests. Posted lines are temporary until the window's one save writes
// them (LabSavePart); with YS_JYXMLRZDBC "Y" a line posted from the keyboard is saved at
// once. Its rules are LabRequests; what it shares with the exam page is RequestPage, and
// what only the laboratory has is its send (lisLink) of the saved requests.
class OverlayLookup;

class LabPage : public RequestPage {
    Q_OBJECT
public:
    explicit LabPage(QWidget* parent = nullptr);
    ~LabPage() override;

    LabRequests& Requests() { return *m_lab; }

    // ---- IEncounterPage ----------------------------------------------------------------
    void ApplySettings(const EncounterPageSettings& settings) override;
    void ShowPage() override { tsJYXMShow(); }
    void ResetPage() override;
    void NewDocument() override { NewLabRequest(); }
    void BeginEdit() override { BeginLabRequestEdit(); }
    void CancelEdit(bool activePage) override;
    void SetReadOnly(bool readOnly) override;
    bool DeleteCurrent() override;
    void CancelChargedDocument() override;
    // An order template's items were written: the list read again.
    void TemplateItemsWritten(const QStringList&) override { LoadLabRequests(); }
    // While a new request is written: the list shows the lab requests of the patient's
    // previous or next visit that has some (beside the lines entered so far); the one the
    // doctor picks there fills the panel. A request being modified is not quoted into.
    void Quote(bool next) override;
    // The lab item picker's filter for the patient and the doctor's scope (SetLabItemPickerFilter).
    void ApplyItemScope() override;

    // The laboratory system the save sends to; the window gives the connected objects
    // when LisConnected and the mode is "Y".
    LisConnection lisLink;
    // Prints the lab request sheets of groups (the window gives the print engine's entry).
    std::function<void(const QStringList& groups)> printSheets;
    // The request-form editor of "申请单" (tests hand their own).
    RequestFormEditorFn formEditor = RunRequestFormEditor;

    // ---- handlers by their names --------------------------------------------------------
    void tsJYXMShow();
    bool LoadLabRequests();
    bool NewLabRequest();
    void BeginLabRequestEdit();
    void ReopenTemporaryLabLine();
    void IptEdtJyxmExit();
    // Checks the panel and writes it into a line; true when posted.
    bool PostLabEntry();
    // The popup's "检验申请单估计": pricing of an open request of the doctor's own.
    void MyJYGJClick();
    // The popup's "文字报告" of a charged, executed or reported request.
    void mni_jywzbgClick();
    // "图文报告" (kind "0") and "图象浏览" (kind "1") of the current request through the
    // exam viewer, for the visit.
    void OpenImageResult(const QString& kind);
    void ClearLabEntry();
    void TBtnTZCLClick();
    void TBtnCXTZClick();
    void MnuItmJYDDYClick();
    // "LIS检验报告": the laboratory's report of the current request (MnuLISJYBGClick).
    void MnuLISJYBGClick();
    // "申请单": the current request's electronic form, lab variant (MyJysqdClick); only
    // while the page is not edited and forms are in use.
    void MyJysqdClick();
    void SetAllLabDetailsChecked(bool checked);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void AttachKind(IEncounterFrame& frame) override;
    IVisitSavePart* SaveStep() override;

private:
    // ---- widgets, by their names ----------------------------------------------------------
    TInputEditBDE* IptEdtJyxm = nullptr;
    QComboBox* ECmbJyks = nullptr;
    QComboBox* ECmbBb = nullptr;
    QLineEdit* EdtJbzd = nullptr;
    QLineEdit* EdtBz = nullptr;
    // The ICD lookup laid over the diagnosis edit.
    OverlayLookup* InpEdtJbzd = nullptr;
    // The line's insurance special disease (hidden unless special diseases apply).
    QComboBox* ExpandComboBox1 = nullptr;
    QLabel* lblTSBZ = nullptr;
    QLineEdit* UMEdtZxsl = nullptr;
    QCheckBox* ChkBoxJz = nullptr;
    QCheckBox* ChkBoxTz = nullptr;
    QTableWidget* DBGridEhJyzxm = nullptr;
    // The visit's lab requests; the footer reads "合计：" under the item's name and the sum
    // of 总金额.
    RequestListGrid* DBGridEhJyxm = nullptr;
    QPushButton* TBtnTzcl = nullptr;
    QPushButton* TBtnCxtz = nullptr;
    QRadioButton* RBtnSelAll = nullptr;
    QRadioButton* RBtnUnSelAll = nullptr;
    QMenu* PmnuJYDDY = nullptr;

    void build();
    void buildEntryPanel(QVBoxLayout* outer);
    void buildRequestMenu();
    void connectRequestList();
    void fillList();
    void showCurrentRequest();
    void fillSpecimens(const QString& itemId, const QString& select);
    void setEditing(int flag);
    int currentRow() const;
    RequestMenuLine menuLine(int row) const;
    std::vector<int> selectedRows() const;
    void postByKey();

    EncounterPageSettings m_settings;
    std::unique_ptr<LabRequests> m_lab;
    std::unique_ptr<LabSavePart> m_savePart;
    QString m_itemId, m_itemName, m_itemCode;
    bool m_quoted = false;  // the list shows another visit's requests for the entry
    bool m_readOnly = true;
    bool m_lisResent = false;  // what the laboratory was not told went at the page's first show
};
