#pragma once
#include "common/PageTag.h"
#include "common/EncounterPage.h"
#include "common/EncounterPageRoles.h"
#include "requests/LabRequests.h"
#include "requests/RequestRecords.h"

#include <QWidget>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class ISpecialDiseaseChoice;
class QComboBox;
class QLineEdit;
class QTableWidget;
class QTableWidgetItem;
class QStandardItem;
class RequestListGrid;
class TInputEditBDE;
class OtherItems;
class OverlayLookup;
struct LookupColumn;

// The order gate asked before a request page loads its list: false when it refused (it
// showed its refusal) or its question failed on the database (the error shown), and the
// load ends with the list as it was. No gate: true.
bool RequestListLoadAllowed(const std::function<void(const QString& origin)>& orderGate);

// What every request page of the encounter window shares (the exam and lab pages and
// their catalogue forms): the frame it is attached to and the visit as the request rules
// take it, what the window hands it at composition (its order gate, the special-disease
// window, the balance shown again), and the window's commands it has no part in. Each
// page is told when an order template's items were written for the visit.
class RequestPageBase : public QWidget, public IEncounterPage, public IItemTemplatePage {
    Q_OBJECT
public:
    ~RequestPageBase() override;

    void ApplyButtonState(int) override {}
    void Browse(bool) override {}
    void EditedPageActivated() override {}
    // The visit as the page's rules take it, from the open visit and the login.
    RequestVisit CurrentVisit() const;

    // The special-disease window (handed by the encounter window; none: never offered).
    std::shared_ptr<ISpecialDiseaseChoice> specialDiseaseChoice;
    // The window's order gate for this page's requests (CheckNewOrderAllowed, origin "0"):
    // the page asks it before it loads its list. It shows its own refusal and ends the load
    // with SilentAbort. None: the load asks nothing.
    std::function<void(const QString& origin)> orderGate;
    // The patient's balance shown again after an execution charged the deposit (handed by
    // the encounter window; none: nothing shown).
    std::function<void()> refreshBalance;

protected:
    RequestPageBase(const char* objectName, QWidget* parent);

    IEncounterFrame* m_frame = nullptr;
};

// The kind of requests a request page writes: exams, operations and treatments (tag 4)
// or laboratory tests (tag 5).
enum class RequestKind { Exam, Lab };

// What the exam and lab pages of the encounter window share: an entry panel (the item
// picker over the kind's items, the executing department, the diagnosis lookup, the ticked
// detail items) above the visit's requests of the kind, the edit flag of the kind, the
// special-disease question once per showing, and the commands while browsing.
//
// What varies is said by each page: the kind (given here), the list's columns and how a
// line fills them, the save step (SaveStep: its part of the visit's one save), and for the
// laboratory the send of the saved requests (the lab page's LIS link).
class RequestPage : public RequestPageBase {
    Q_OBJECT
public:
    ~RequestPage() override;

    PageTag Tag() const override;
    // Takes the frame, makes the kind's records and save step (AttachKind) and hands the
    // session to the item picker and the diagnosis lookup.
    void Attach(IEncounterFrame* frame) override;
    int EditFlag() const override;
    std::vector<IVisitSavePart*> SaveParts() override { return {SaveStep()}; }
    // The item picker's filter for the patient and the doctor's scope.
    void WindowActivated() override { ApplyItemScope(); }
    virtual void ApplyItemScope() = 0;

    // The window's save (its Save button), where Enter on the panel ends.
    std::function<void()> saveVisit;

protected:
    RequestPage(RequestKind kind, const char* objectName, QWidget* parent);

    // The kind's records and save step, made when the page is attached.
    virtual void AttachKind(IEncounterFrame& frame) = 0;
    virtual IVisitSavePart* SaveStep() = 0;

    // ---- the pieces of the panel and the list ------------------------------------------
    // The item picker over VW_YS_FBFYYZ's items of the kind, with the columns given.
    TInputEditBDE* NewItemPicker(const char* name, std::initializer_list<LookupColumn> columns);
    // The ICD lookup laid over the diagnosis edit; Enter on a choice goes to next.
    OverlayLookup* NewDiagnosisLookup(QLineEdit* edit, const char* name, QWidget* next);
    // The detail items: a tick and the name under the caption given.
    QTableWidget* NewDetailGrid(const char* name, const QString& caption);
    // The visit's requests, rows selected whole, under the captions given; its footer row
    // is set by the page.
    RequestListGrid* NewRequestList(const char* name, const QStringList& captions);
    // A read-only cell of the grids, and of the request list.
    static QTableWidgetItem* Cell(const QString& text);
    static QStandardItem* ListCell(const QString& text);
    void ShowDetails(const std::vector<LabDetail>& details);
    std::vector<LabDetail> PanelDetails() const;
    // The item's executing departments in the box: the one to keep if listed, else the
    // item's own, else the only one.
    void FillDepartments(QComboBox* box, const QString& itemId, const QString& keep);
    // The commands while the doctor browses the requests: add; modify when there are
    // lines; the cancel-out as given; reading a card and refreshing.
    void EnableBrowseCommands(bool anyLines, bool cancelOut);
    // Once per showing of the page: the visit's special disease when the switches ask
    // for it; then the card number has the focus.
    void AskSpecialDiseaseOnShow();

    std::unique_ptr<OtherItems> m_rules;

private:
    const RequestKind m_kind;
    TInputEditBDE* m_itemPicker = nullptr;
    OverlayLookup* m_diagnosis = nullptr;
    QTableWidget* m_details = nullptr;
};
