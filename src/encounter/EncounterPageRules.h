#pragma once
#include "common/PageTag.h"
#include "common/EncounterPage.h"
#include "encounter/EncounterPages.h"

#include <QString>
#include <vector>

class DbSession;
class IMessageBoxes;
struct t_Brxx;

// What the address panel shows of a patient (CancelEdit puts CurBrxx back into it).
struct PatientAddress {
    QString full;          // EdtBRDZ0    BRJTDZ
    QString province;      // edBRDZSF    BRSZSF
    QString city;          // edBRDZS0    BRSZS0
    QString county;        // edBRDZZ0    BRSZZ0
    QString village;       // edBRDZC0    BRSZC0
    int region = 0;        // RadioGQY    BRSZQY as a number
    bool athlete = false;  // ChBAYHYDY  SFYDY0 "Y"
    QString occupation;    // edBRZY00    the state's CurPatientOccupation
    QString phone;         // EditBRDH    BRDH00
    bool operator==(const PatientAddress&) const = default;
};
PatientAddress PatientAddressOf(const t_Brxx& patient, const QString& occupation);

// How the frame's part of the record page (the address panel) follows SetPageReadOnly.
struct AddressReadOnly {
    bool fullAddressReadOnly = true;  // EdtBRDZ0: writable only with YS_YSSFBJDZDXX "M"
    bool editsReadOnly = true;        // edBRDZSF, edBRDZS0, edBRDZZ0, edBRDZC0, EditBRDH
    bool listsEnabled = false;        // RadioGQY, ChBAYHYDY, edBRZY00, ChLBZDFF, ChLBZLFA
};

// The encounter window's own controls as the page and button rules drive them; the
// window implements it.
class IEncounterView {
public:
    virtual ~IEncounterView() = default;
    virtual bool CommandEnabled(EncounterCommand c) const = 0;
    virtual void SetCommandEnabled(EncounterCommand c, bool enabled) = 0;
    virtual void SetCommandCaption(EncounterCommand c, const QString& caption) = 0;
    virtual void SetStatusPanel(int index, const QString& text) = 0;
    // Panel 4 of the main window's status bar.
    virtual void SetMainStatusText(const QString& text) = 0;
    // Whether a command of the main window is enabled (YS_P_BRHZCL for the queue button).
    virtual bool MainActionEnabled(const QString& name) const = 0;
    // Makes the sheet of the tag the active one (the window then reports it through
    // EncounterPageRules::SheetShown). Nothing for a sheet that is not there or hidden.
    virtual void ShowSheet(PageTag tag) = 0;
    virtual bool SheetVisible(PageTag tag) const = 0;
    virtual void SetSheetVisible(PageTag tag, bool visible) = 0;
    // The tags of the visible sheets in order.
    virtual std::vector<PageTag> VisibleSheetTags() const = 0;
    virtual void SetAddressReadOnly(const AddressReadOnly& state) = 0;
    virtual void ShowAddress(const PatientAddress& address) = 0;
    // The record-number edit EditBLH.
    virtual void SetRecordNumberEnabled(bool enabled) = 0;
    virtual void FocusCardNumber() = 0;
    virtual void ShowPopupMessage(const QString& text) = 0;
};

// The page and button state of the encounter window: which commands are offered in
// browse, add and modify mode, which page's controls may be typed into, which page comes
// forward while a document is edited, how an edit is cancelled and a page shown again.
// It is the frame the pages see (IEncounterFrame); the window calls its commands.
class EncounterPageRules : public IEncounterFrame {
public:
    EncounterPageRules(VisitContext& visit, EncounterPages& pages, IEncounterView& view, DbSession& db,
                       IMessageBoxes& boxes);

    // ---- IEncounterFrame -------------------------------------------------------------
    VisitContext& Visit() override { return m_visit; }
    DbSession& Session() override { return m_db; }
    PageTag ActiveTag() const override { return m_pages.ActiveTag(); }
    bool CommandEnabled(EncounterCommand c) const override { return m_view.CommandEnabled(c); }
    void SetCommandEnabled(EncounterCommand c, bool enabled) override { m_view.SetCommandEnabled(c, enabled); }
    void SetCommandCaption(EncounterCommand c, const QString& caption) override
    {
        m_view.SetCommandCaption(c, caption);
    }
    void SetStatusPanel(int index, const QString& text) override { m_view.SetStatusPanel(index, text); }
    void SetMainStatusText(const QString& text) override { m_view.SetMainStatusText(text); }
    // FOperMode := Mode and the commands of the table of modes; then on every mode:
    // refresh with a visit and no save, card reading without a save, and on the newer lab
    // page (tag 8) Save, Delete and template use on, Add, Modify and Cancel off.
    void SetButtonState(int mode) override;
    void SetPageReadOnly(bool readOnly, PageTag tag) override;
    bool IsAnyPageEditing() const override;
    bool IsEditOnActivePage() const override;
    void ActivateEditedPage() override;
    // Clears the flags and drops the edit: the edited page comes forward, every page
    // empties its pickers, the address panel shows CurBrxx again, the active page drops
    // its changes and shows itself, and is made read-only. The mode stays until the caller
    // sets it.
    void CancelEdit() override;
    void ShowActivePage() override;
    void FocusCardNumber() override { m_view.FocusCardNumber(); }
    void ShowPopupMessage(const QString& text) override { m_view.ShowPopupMessage(text); }

    // ---- the window's commands --------------------------------------------------------
    // A sheet became the active one (PgConCFChange and the sheet's Show handler): the
    // herbal page without the herbal right sends the doctor to the first other visible
    // sheet with the information "对不起，系统定义你不能开具中药处方!".
    void SheetShown(PageTag tag);
    // TBtnCancel: the edited page comes forward; "确认取消当前操作吗?" Yes cancels.
    void TBtnCancelClick();
    // TBtnRefresh: the Show handler of the active page (the newer exam page has none here).
    void TBtnRefreshClick();
    // TBtnPrev (next false) and TBtnLast: while the active page is being edited it quotes
    // from the neighbouring document, otherwise it shows that document.
    void TBtnLastClick(bool next);
    // TBtnDel: the active page deletes its document (its refusals and question are its own).
    // False when the deletion stopped.
    bool TBtnDelClick() { return m_pages.DeleteCurrent(); }
    // The active page's commands (the checks of the commands come with their own work).
    void NewDocument() { m_pages.NewDocument(); }
    void BeginEdit() { m_pages.BeginEdit(); }
    void Browse(bool next) { m_pages.Browse(next); }
    void Quote(bool next) { m_pages.Quote(next); }

    // The address panel's read-only state for SetPageReadOnly of the record page.
    static AddressReadOnly AddressReadOnlyState(bool readOnly);

private:
    VisitContext& m_visit;
    EncounterWindowState& m_state;
    EncounterPages& m_pages;
    IEncounterView& m_view;
    DbSession& m_db;
    IMessageBoxes& m_boxes;
};
