#pragma once
#include "common/PageTag.h"
#include "common/EncounterPage.h"
#include "common/EncounterPageRoles.h"
#include "common/ItemClasses.h"
#include "requests/OtherItems.h"
#include "requests/OwnDeptExecution.h"
#include "requests/RequestForms.h"
#include "requests/RequestGridMenu.h"
#include "requests/RequestRecords.h"

#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class TDBGridEh;
class TExpandComboBox;
class TInputEditBDE;
class OtherItemsSavePart;
class CommonItemsPopup;
class RequestRestrictionSavePart;

// The other-items page "检查手术治疗等(&6) " (tsQTXM, tag 6) of the encounter window: the
// visit's exams, operations, treatments and other items that are not lab tests, edited in
// place as lines of the grid DBgEHYW, with the closed requests in DbgEHYZXXM below. Its
// rules are OtherItems; it draws, lays the lookups over the cells and asks the rules.
class OtherItemsPage : public QWidget, public IEncounterPage, public IItemTemplatePage, public IRequestLinesPage {
    Q_OBJECT
public:
    explicit OtherItemsPage(QWidget* parent = nullptr, RequestFormEditorFn formEditor = RunRequestFormEditor);
    ~OtherItemsPage() override;

    OtherItems& Items() { return *m_items; }
    // Whether the page holds request lines (written or being written).
    bool HasLines() const override;
    OtherItemsSave& SaveShare() { return *m_save; }
    RequestProcs& Procs() { return m_procs; }
    // The visit as the page's rules take it, from the open visit and the login.
    RequestVisit CurrentVisit() const;

    // ---- IEncounterPage ----------------------------------------------------------------
    PageTag Tag() const override { return PageTag::Other; }
    void Attach(IEncounterFrame* frame) override;
    void ApplySettings(const EncounterPageSettings& settings) override;
    void ShowPage() override;
    void ResetPage() override;
    void NewDocument() override;
    void BeginEdit() override;
    void CancelEdit(bool activePage) override;
    void SetReadOnly(bool readOnly) override;
    void ApplyButtonState(int mode) override;
    bool DeleteCurrent() override;
    // F4: the request grid DBgEHYW, F5: the closed requests' grid DbgEHYZXXM, each on its
    // first column.
    bool FunctionKey(int key) override;
    // While the page is edited: the previous or next visit of the patient with such
    // requests, its requests appended as quoted lines (the save makes them this visit's).
    void Quote(bool next) override;
    void Browse(bool) override {}
    int EditFlag() const override;
    std::vector<IVisitSavePart*> SaveParts() override;
    void EditedPageActivated() override {}
    // The item picker's filter for the patient and the doctor's scope (SetExamItemPickerFilter).
    void WindowActivated() override { ApplyItemScope(); }
    void ApplyItemScope();
    // The patient's load: the category tree on its first node ("全部" where the tree has
    // one), the picker filtered by it.
    void ResetItemCategory() override;
    void CancelChargedDocument() override { TBtnCXCFClick(); }
    // An order template's items were written: unless the page is being written (its lines
    // then stay), its requests read again and, when items were written, the login
    // department's own items executed.
    void TemplateItemsWritten(const QStringList& written) override;

    // ---- the page's share of the visit's save -------------------------------------------
    // The checks before the unit (false refuses, the message shown, the cell of a line
    // problem focused).
    bool SaveCheck(const RequestVisit& visit, const QString& caption);
    // After the commit: the page read again in browse mode, the open requests removed
    // when the save charges, the hand pricing of several requests.
    void SaveAfterCommit(const RequestVisit& visit);
    // Once the window has shown the saved visit: the request forms of the lines saved and
    // the own department's execution.
    void SaveFollowUps(const RequestVisit& visit);

    // The visit's one save as the window runs it (TBtnSave): true when it went through.
    // The page saves before the detail items of a line it is entering are maintained.
    std::function<bool()> saveVisit;
    // The patient's balance shown again after an execution charged the deposit.
    std::function<void()> refreshBalance;

    // ---- handlers by their names --------------------------------------------------------
    void tsQTXMShow();
    void LoadOtherItemRequests();
    void NewOtherItemsRequest();
    void BeginOtherItemsEdit();
    // "冲 销(&Z)" on this page: the current line of the closed list.
    void TBtnCXCFClick();
    // Double-click on an open line: its price (forms off) or its request form (forms on).
    void DBgEHYWDblClick();
    // "诊疗申请单估价", "诊疗申请单明细维护", "浏览申请单" of the popup menu.
    void PricingClick();
    // "诊疗申请单打印": the request form of the open list's current request on the layout
    // "诊疗申请单.fr3" beside the program (its missing is told).
    void pZLSQDDYClick();
    void DetailItemsClick();
    void MYllsqdClick();
    // The body-part choice window for the current line (mode "M").
    void ShowBodyPartChoiceWindow();
    // "执行诊疗申请" of the closed list (its current row) and of the open grid (its
    // selected rows, or the current one), when the login department executes them.
    void MYwzxClick();
    void MYjZxClick();
    // Double click on a closed line in state "4": its report (TfrmYs_JCBG).
    void DbgEHYZXXMDblClick();
    // The item-category tree TCMB_XMFL from the shown classes of the items (once, when the
    // page first gets its settings); its first node chosen.
    void BuildItemCategoryTree();
    // A node chosen in TCMB_XMFL: the item picker lists that class's items (a first-level
    // node its whole class, "全部" the page's usual items).
    void TCMB_XMFLChange();
    // "执行本科室项目": every open row the login department executes; also after a save
    // that wrote such a request.
    void ExecuteOwnDepartmentItems();
    void N_ZXBKSXMClick() { ExecuteOwnDepartmentItems(); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildPanel();
    void buildGrids();
    void buildLookups();
    void buildMenu();
    IEncounterFrame* frame() const { return m_frame; }
    int currentRow() const;
    // A line of the open (closed false) or the closed grid as the shared popup items read it.
    RequestMenuLine menuLine(bool closed, int row) const;
    // A report item's opening, its database error shown.
    void reportAction(const std::function<void()>& open);
    QString currentField() const;
    void goTo(int row, const QString& field);
    // The request the save left current (the line the doctor was on when he saved, else
    // the last one written) made current again after the page is read again.
    void showStoredLine();
    // The grid row current when the save's check began (-1: none), and the number of the
    // request to show after the save.
    int m_rowAtSave = -1;
    QString m_numberAfterSave;
    void showCurrentLine();
    void setEditing(int flag);
    bool gridKey(QKeyEvent* e);
    void enterNext();
    void tabTo(bool back);
    void openLookup(TInputEditBDE* edit, const QString& typed);
    void leaveLookup(TInputEditBDE* edit, bool choose);
    void takeLookupChoice(TInputEditBDE* edit, int row, const QStringList& values);
    void openCheckList();
    void leaveCheckList();
    void reloadOn(const QString& number);
    void closeExecution(const QString& number);
    OwnExecContext executionContext() const;
    bool patientCardPresented(const QString& refusal);
    void fillSpecialDiseases();
    void fillFormTypes();
    RequestFormLine formLine(int row) const;

    // ---- widgets, by their names (tests find them by these object names)
    // ----------------------------------------------------------
    TDBGridEh* DBgEHYW = nullptr;
    TDBGridEh* DbgEHYZXXM = nullptr;
    QLineEdit* EditYJDJH = nullptr;
    QLineEdit* EditXMKDYS = nullptr;
    QLineEdit* EditCFLSH = nullptr;
    TExpandComboBox* EcmbQtTsbz = nullptr;
    QPushButton* BtnSQ = nullptr;
    TExpandComboBox* EComboYJSQD = nullptr;
    QWidget* PnlZldsm = nullptr;
    QPlainTextEdit* DBMemoYwsm = nullptr;
    TInputEditBDE* IptEdtZLXMMC = nullptr;
    TInputEditBDE* IptEdtBWMC = nullptr;
    TInputEditBDE* IptEdtXMZDMC = nullptr;
    TInputEditBDE* IptEdtYJKS = nullptr;
    TInputEditBDE* IptEdtZS = nullptr;
    TInputEditBDE* IptEdtTSBS = nullptr;
    TInputEditBDE* InputEditBDE1 = nullptr;
    QListWidget* edtBWMC = nullptr;
    QComboBox* TCMB_XMFL = nullptr;  // entries index m_classNodes
    QMenu* PMenuYj = nullptr;

    IEncounterFrame* m_frame = nullptr;
    EncounterPageSettings m_settings;
    CommonItemsPopup* m_commonItems = nullptr;  // the popup's common-dictionary items
    RequestProcs m_procs;
    std::unique_ptr<OtherItems> m_items;
    std::unique_ptr<OtherItemsSave> m_save;
    std::unique_ptr<RequestForms> m_forms;
    std::unique_ptr<OtherItemsSavePart> m_savePart;
    std::unique_ptr<RequestRestrictionSavePart> m_restrictionPart;
    RequestFormEditorFn m_formEditor;
    QList<TZLXMInfo> m_classNodes;
    bool m_classesBuilt = false;
    int m_lookupRow = -1;
    bool m_readOnly = true;
    bool m_closedFocused = false;
};
