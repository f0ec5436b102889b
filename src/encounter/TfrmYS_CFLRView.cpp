/*
 * Shows the pages and the visit on the encounter window and turns the keys of its header and
 * address panel into actions. Pages come in through AddPage, and m_sheets maps each page tag to
 * its tab widget; page sets that wait for the first frame are represented there by empty tabs
 * until AddWaitingPageSets runs. While code rearranges tabs, m_syncingSheets keeps onSheetChanged
 * from reporting that to the rules as a change of sheet. Key presses of single edits pass through
 * eventFilter, keys of the whole window through FormKeyDown. A place pick lasts from
 * OpenPlacePicker to AcceptPlacePick or Escape, with the level held in m_state.FAddressPickLevel
 * and 0 meaning that none is open.
 */
#include "encounter/TfrmYS_CFLR.h"
#include "common/PageTag.h"
#include "encounter/TfrmYS_CFLRUi.h"
#include "registration/RegistrationSessions.h"
#include "registration/TFrmYs_Hzbrgh_gd.h"
#include "common/DbErrorText.h"
#include "common/PatientDialogs.h"
#include "common/ResultOpening.h"
#include "common/SharedRoutines.h"
#include "common/UnpaidPrescriptions.h"
#include "common/VisitContext.h"
#include "common/VisitRecords.h"
#include "common/WsParams.h"
#include "db/DataModule.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"
#include "db/Parameter.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "core_ui/ModalDialogs.h"
#include "core_ui/MainFrame.h"
#include "core_ui/OutsideLinks.h"
#include "core_ui/QtMessageBoxes.h"
#include "core_ui/WindowRegistry.h"
#include "encounter/AddressPanelRules.h"
#include "encounter/DeskChecks.h"
#include "encounter/DeskRegistration.h"
#include "encounter/DocumentCommands.h"
#include "encounter/EncounterLookups.h"
#include "encounter/EncounterEnd.h"
#include "encounter/EncounterShowSteps.h"
#include "encounter/EncounterWindows.h"
#include "encounter/EncounterWindowStore.h"
#include "encounter/PatientChooser.h"
#include "encounter/QueueCalls.h"
#include "registration/DeskRegistrationWindows.h"
#include "registration/TFrmYS_BYZJTS.h"
#include "registration/AppointmentDeskOpen.h"
#include "encounter/StatusTimer.h"
#include "encounter/SummaryPage.h"
#include "encounter/RegistrationTransfer.h"
#include "encounter/SupplementaryRegistration.h"
#include "encounter/TemplateCommands.h"
#include "encounter/VisitLoader.h"
#include "record/HealthLinks.h"
#include "outside/MagneticCard.h"
#include "outside/CardReading.h"
#include "outside/OutsideLibraries.h"
#include "prescription/HerbalPage.h"
#include "prescription/NoticeWindows.h"
#include "prescription/TFrmYS_OSZJYY.h"
#include "prescription/PrescriptionPages.h"
#include "prescription/PrescriptionPrint.h"
#include "prescription/TfrmYS_YGCFLR.h"
#include "prescription/WesternPage.h"
#include "record/DiagnosisLists.h"
#include "record/RecordPage.h"
#include "record/DiseaseKindWindowChoice.h"
#include "requests/ExamCataloguePage.h"
#include "requests/ExamPage.h"
#include "requests/LabCataloguePage.h"
#include "requests/LabPage.h"
#include "requests/LabSheet.h"
#include "requests/OtherItemsPage.h"
#include "outside/LisInterface.h"
#include "requests/RequestCancel.h"
#include "requests/TFrmZS_SXSQ00.h"
#include "prescription/TfrmYs_Qyxxxs.h"
#include "prescription/TfrmZS_GMJBSLQK.h"
#include "widgets/GridRoutines.h"
#include "widgets/InputControls.h"
#include "widgets/InputEditBDE.h"
#include <QPointer>
#include <algorithm>
#include <functional>
#include <QAction>
#include <QTabBar>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QUrl>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

// What the encounter window shows for the pages and the visit (its view interfaces), and the
// header's and the address panel's keys.

// ---- pages -------------------------------------------------------------------------------

void TfrmYS_CFLR::AddPage(IEncounterPage* page, QWidget* sheet)
{
    // A missing page or sheet, or a tag that the sheet table does not know, leaves the window as
    // it was: nothing is registered and no tab appears.
    if (!page || !sheet)
        return;
    const EncounterSheet* def = EncounterSheetOf(page->Tag());
    if (!def)
        return;
    // The empty tab that stood for the sheet in the first frame gives way to it.
    if (m_sheetsToCome.remove(page->Tag())) {
        QWidget* stand = m_sheets.take(page->Tag());
        m_syncingSheets = true;
        ui->PgConCF->removeTab(ui->PgConCF->indexOf(stand));
        m_syncingSheets = false;
        delete stand;
    }
    sheet->setObjectName(QString::fromLatin1(def->name));
    m_pages.Add(page);
    page->Attach(m_rules.get());
    m_sheets.insert(page->Tag(), sheet);
    // At its place in the sheet order.
    int index = 0;
    for (const EncounterSheet& s : EncounterSheets()) {
        if (s.tag == page->Tag())
            break;
        if (m_sheets.contains(s.tag))
            ++index;
    }
    m_syncingSheets = true;
    ui->PgConCF->insertTab(index, sheet, SheetCaption(page->Tag()));
    ui->PgConCF->setTabVisible(index, SheetDecided(page->Tag()));
    m_syncingSheets = false;
    // The change signal was held back during the insertion, so the active tag is brought into line
    // here. This does not call SheetShown: adding a page is not a sheet change made by the user.
    FollowSheetInView();
    page->ApplySettings(m_pageSettings);
    connectDiagnosisGrids(sheet);
}

namespace {

// Watches, for a window whose page sets wait for its first frame, the first paint of its
// sheets' tab bar (the frame is on the screen once that pass ends: the sets run in the
// next one) and every act of the doctor's before that (a key, a click, a shortcut): the
// sets run before the act reaches any window.
class FirstFrameWatch final : public QObject {
public:
    // The filter sits on the whole application, because the first key or click may go to another
    // widget or window. The tab bar is watched directly too, so its paint can arrive here twice;
    // m_painted takes care of that.
    FirstFrameWatch(QWidget* tabBar, std::function<void()> addSets) : m_tabBar(tabBar), m_addSets(std::move(addSets))
    {
        tabBar->installEventFilter(this);
        qApp->installEventFilter(this);
    }
    ~FirstFrameWatch() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::Paint:
            if (watched == m_tabBar && !m_painted) {
                // Set before the call is queued, so further paints queue no second run.
                m_painted = true;
                // Queued and not called directly: inside the paint event the frame is not
                // finished, and changing tabs there would interfere with the drawing. With the tab
                // bar as context, the call is dropped if the bar is destroyed first.
                QMetaObject::invokeMethod(m_tabBar, m_addSets, Qt::QueuedConnection);
            }
            break;
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
            // Runs the sets and ends this watch; the event goes on as it came.
            m_addSets();
            break;
        default:
            break;
        }
        // False for every event: the watch only looks on, so the key or click that triggered the
        // page sets still reaches its target.
        return false;
    }

private:
    QPointer<QWidget> m_tabBar;
    std::function<void()> m_addSets;
    bool m_painted = false;
};

}  // namespace

// Runs page sets in their order until the record page is there, so the first frame can show it,
// and leaves the others for later. Each remaining sheet gets an empty tab at once, which keeps the
// tabs from jumping when the real pages arrive.
void TfrmYS_CFLR::AddPageSetsAroundFirstFrame()
{
    std::vector<EncounterPageSet> sets = EncounterPageSetsInOrder();
    size_t next = 0;
    while (next < sets.size() && !m_sheets.contains(PageTag::Record))
        sets[next++](*this);
    if (next == sets.size())
        return;
    m_waitingPageSets.assign(sets.begin() + qsizetype(next), sets.end());
    // Every sheet of the order not there yet has its tab, empty, at its place.
    for (const EncounterSheet& s : EncounterSheets()) {
        if (m_sheets.contains(s.tag))
            continue;
        int index = 0;
        for (const EncounterSheet& before : EncounterSheets()) {
            if (before.tag == s.tag)
                break;
            if (m_sheets.contains(before.tag))
                ++index;
        }
        auto* stand = new QWidget;
        m_sheets.insert(s.tag, stand);
        m_sheetsToCome.insert(s.tag);
        m_syncingSheets = true;
        ui->PgConCF->insertTab(index, stand, SheetCaption(s.tag));
        ui->PgConCF->setTabVisible(index, SheetDecided(s.tag));
        m_syncingSheets = false;
    }
    // The callback is held by the watch and can also sit in the event queue, so it checks through
    // a QPointer that the window still exists.
    QPointer<TfrmYS_CFLR> self(this);
    m_firstFrameWatch = std::make_unique<FirstFrameWatch>(ui->PgConCF->tabBar(), [self] {
        if (self)
            self->AddWaitingPageSets();
    });
}

void TfrmYS_CFLR::closeWithItsFrame()
{
    // In an MDI area the frame has to be closed, and it closes the window inside it along with
    // itself. Without a frame the window closes itself.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

void TfrmYS_CFLR::AddWaitingPageSets()
{
    if (m_waitingPageSets.empty())
        return;
    // The list is taken over and emptied before any set runs. A set may open a message box, and a
    // key pressed there would come back into this method; it then finds the list empty and
    // returns. The clear is needed because a moved-from vector is not guaranteed to be empty.
    const std::vector<EncounterPageSet> sets = std::move(m_waitingPageSets);
    m_waitingPageSets.clear();
    // Not deleted here: the watch may be the caller.
    if (QObject* watch = m_firstFrameWatch.release())
        watch->deleteLater();
    // Remembered so that the loop at the end speaks only to pages added here; the earlier ones
    // have had their activation and reset already.
    const std::vector<IEncounterPage*> before = m_pages.Pages();
    // The caller is an event filter or a queued call, and an exception must not pass through
    // either into Qt. Both handlers close the window; SilentAbort does so without a message.
    try {
        for (const EncounterPageSet& set : sets)
            set(*this);
    } catch (const SilentAbort&) {
        closeWithItsFrame();
        return;
    } catch (const DbError& e) {
        // A window without its pages does not stay: it closes as one that could not open.
        ShowDBError(windowTitle(), e);
        closeWithItsFrame();
        return;
    }
    // Tabs no set filled go.
    for (PageTag tag : std::as_const(m_sheetsToCome)) {
        // Taken out of m_sheets before it is deleted, so no tag is left pointing to a dead widget.
        // m_sheetsToCome itself is cleared only after the loop that walks it.
        QWidget* stand = m_sheets.take(tag);
        m_syncingSheets = true;
        ui->PgConCF->removeTab(ui->PgConCF->indexOf(stand));
        m_syncingSheets = false;
        delete stand;
    }
    m_sheetsToCome.clear();
    // What the activation and the show told the pages there then, the new ones are told
    // now, in that order.
    for (IEncounterPage* page : m_pages.Pages()) {
        if (std::find(before.begin(), before.end(), page) != before.end())
            continue;
        if (m_activated)
            page->WindowActivated();
        m_pages.TellLastStates(*page);
        // Pages are reset only if the window has already been shown. The settings follow the
        // reset, although AddPage applied them once, because the reset came in between.
        if (m_shown) {
            page->ResetPage();
            page->ApplySettings(m_pageSettings);
        }
    }
}

// Sets the active tag from the tab in front without telling the rules. If the front widget belongs
// to no tag, the active tag stays as it was.
void TfrmYS_CFLR::FollowSheetInView()
{
    if (const std::optional<PageTag> current = tagOfSheet(ui->PgConCF->currentWidget()))
        m_pages.SetActiveTag(*current);
}

// Only notes the decision. A tab takes it over when it is inserted, or through
// applySheetVisibility; SetSheetVisible does both steps at once.
void TfrmYS_CFLR::DecideSheet(PageTag tag, bool visible)
{
    m_sheetDecided.insert(tag, visible);
}

// A caption set at run time wins over the one of the sheet table, even if it is empty, because the
// test is for the entry and not for its text. An unknown tag gives an empty string.
QString TfrmYS_CFLR::SheetCaption(PageTag tag) const
{
    if (m_sheetCaption.contains(tag))
        return m_sheetCaption.value(tag);
    const EncounterSheet* def = EncounterSheetOf(tag);
    return def ? QString::fromUtf8(def->caption) : QString();
}

void TfrmYS_CFLR::SetSheetCaption(PageTag tag, const QString& caption)
{
    m_sheetCaption.insert(tag, caption);
    if (QWidget* sheet = sheetOfTag(tag))
        ui->PgConCF->setTabText(ui->PgConCF->indexOf(sheet), caption);
}

// Searches by widget pointer because tab indexes shift with every insertion and cannot serve as a
// key. A null sheet or a foreign widget gives nullopt.
std::optional<PageTag> TfrmYS_CFLR::tagOfSheet(QWidget* sheet) const
{
    for (auto it = m_sheets.cbegin(); it != m_sheets.cend(); ++it)
        if (it.value() == sheet)
            return it.key();
    return std::nullopt;
}

QWidget* TfrmYS_CFLR::sheetOfTag(PageTag tag) const
{
    return m_sheets.value(tag);
}

void TfrmYS_CFLR::applySheetVisibility()
{
    // Hiding the current tab makes Qt move to another one and signal it. The flag stops that
    // signal from reaching the rules as if the user had changed the sheet.
    m_syncingSheets = true;
    for (auto it = m_sheets.cbegin(); it != m_sheets.cend(); ++it)
        ui->PgConCF->setTabVisible(ui->PgConCF->indexOf(it.value()), SheetDecided(it.key()));
    m_syncingSheets = false;
}

void TfrmYS_CFLR::onSheetChanged(int index)
{
    // Index -1 comes when no tab is left. What passes this test is a click on a tab or a
    // setCurrentIndex made without the flag, as in ShowSheet and ShowPageIndex.
    if (m_syncingSheets || index < 0)
        return;
    if (const std::optional<PageTag> tag = tagOfSheet(ui->PgConCF->widget(index)))
        m_rules->SheetShown(*tag);
}

// ---- IEncounterView ------------------------------------------------------------------------

bool TfrmYS_CFLR::CommandEnabled(EncounterCommand c) const
{
    // A command without a button counts as disabled. The setters below skip such a command
    // silently, so callers need not know which buttons this window has.
    QAbstractButton* b = Button(c);
    return b && b->isEnabled();
}

void TfrmYS_CFLR::SetCommandEnabled(EncounterCommand c, bool enabled)
{
    if (QAbstractButton* b = Button(c))
        b->setEnabled(enabled);
}

void TfrmYS_CFLR::SetCommandVisible(EncounterCommand c, bool visible)
{
    if (QAbstractButton* b = Button(c))
        b->setVisible(visible);
}

void TfrmYS_CFLR::SetCommandCaption(EncounterCommand c, const QString& caption)
{
    if (QAbstractButton* b = Button(c))
        b->setText(caption);
}

void TfrmYS_CFLR::SetStatusPanel(int index, const QString& text)
{
    if (QLabel* l = Panel(index))
        l->setText(text);
}

void TfrmYS_CFLR::SetMainStatusText(const QString& text)
{
    SetMainStatusPanel(MainPanel::Hint, text);
}

bool TfrmYS_CFLR::MainActionEnabled(const QString& name) const
{
    return MainCommandEnabled(name);
}

void TfrmYS_CFLR::ShowSheet(PageTag tag)
{
    QWidget* sheet = sheetOfTag(tag);
    if (!sheet || !SheetVisible(tag))
        return;
    // Setting the index that is already current gives no signal from Qt, so the rules are told
    // directly in that case. In the other case the signal leads through onSheetChanged to the same
    // SheetShown, so the rules hear of it once either way.
    const int index = ui->PgConCF->indexOf(sheet);
    if (ui->PgConCF->currentIndex() == index)
        m_rules->SheetShown(tag);
    else
        ui->PgConCF->setCurrentIndex(index);
}

bool TfrmYS_CFLR::SheetVisible(PageTag tag) const
{
    // Asks the tab and not the stored decision, so a sheet that is decided visible but has no tab
    // yet is reported as not visible.
    QWidget* sheet = sheetOfTag(tag);
    return sheet && ui->PgConCF->isTabVisible(ui->PgConCF->indexOf(sheet));
}

void TfrmYS_CFLR::SetSheetVisible(PageTag tag, bool visible)
{
    // The decision is kept even if the tag has no tab yet; the tab then starts with it.
    DecideSheet(tag, visible);
    if (QWidget* sheet = sheetOfTag(tag)) {
        m_syncingSheets = true;
        ui->PgConCF->setTabVisible(ui->PgConCF->indexOf(sheet), visible);
        m_syncingSheets = false;
    }
}

std::vector<PageTag> TfrmYS_CFLR::VisibleSheetTags() const
{
    std::vector<PageTag> tags;
    for (int i = 0; i < ui->PgConCF->count(); ++i)
        if (ui->PgConCF->isTabVisible(i))
            if (const std::optional<PageTag> tag = tagOfSheet(ui->PgConCF->widget(i)))
                tags.push_back(*tag);
    return tags;
}

void TfrmYS_CFLR::SetAddressReadOnly(const AddressReadOnly& s)
{
    const QColor readOnly = DelphiColour(WsParams.YS_READONLYCOLOR);
    // When a widget becomes writable again it gets the base colour of the application palette, not
    // the colour it had before, so repeated switching cannot leave the read-only colour behind.
    auto paint = [&](QWidget* w, bool ro) {
        QPalette p = w->palette();
        p.setColor(QPalette::Base, ro ? readOnly : QGuiApplication::palette().color(QPalette::Base));
        w->setPalette(p);
    };
    // The full address has its own flag, apart from the edits for its parts and the phone. The
    // read-only state set here is also what OpenPlacePicker and the Space key test before they
    // offer the picker.
    ui->EdtBRDZ0->setReadOnly(s.fullAddressReadOnly);
    paint(ui->EdtBRDZ0, s.fullAddressReadOnly);
    for (QLineEdit* e : {ui->edBRDZSF, ui->edBRDZS0, ui->edBRDZZ0, ui->edBRDZC0, ui->EditBRDH}) {
        e->setReadOnly(s.editsReadOnly);
        paint(e, s.editsReadOnly);
    }
    // These controls have no common read-only mode, so they are disabled instead; the flag is
    // inverted for the colour, since enabled means writable.
    for (QWidget* w :
         std::initializer_list<QWidget*>{ui->RadioGQY, ui->ChBAYHYDY, ui->edBRZY00, ui->ChLBZDFF, ui->ChLBZLFA}) {
        w->setEnabled(s.listsEnabled);
        paint(w, !s.listsEnabled);
    }
}

void TfrmYS_CFLR::ShowAddress(const PatientAddress& a)
{
    ui->EdtBRDZ0->setText(a.full);
    ui->edBRDZSF->setText(a.province);
    ui->edBRDZS0->setText(a.city);
    ui->edBRDZZ0->setText(a.county);
    ui->edBRDZC0->setText(a.village);
    // A region without a button leaves the current choice as it is. SetRegionIndex differs here:
    // it unchecks both buttons in that case.
    if (QAbstractButton* r = ui->RadioGQYGroup->button(a.region))
        r->setChecked(true);
    ui->ChBAYHYDY->setChecked(a.athlete);
    ui->edBRZY00->setCurrentText(a.occupation);
    ui->EditBRDH->setText(a.phone);
}

void TfrmYS_CFLR::PlacePhoneAfterAddress()
{
    m_addressRow->removeWidget(ui->Label84);
    m_addressRow->removeWidget(ui->EditBRDH);
    // Found after the two removals, so it fits the shortened row. As laid out, Label81 is item 0
    // and EdtBRDZ0 item 1, so at is 2: the phone label goes to 2, its edit to 3, and "(省)" moves
    // to 4. A second call ends in the same order.
    const int at = m_addressRow->indexOf(ui->EdtBRDZ0) + 1;
    m_addressRow->insertWidget(at, ui->Label84);
    m_addressRow->insertWidget(at + 1, ui->EditBRDH);
}

int TfrmYS_CFLR::RegionIndex() const
{
    // 0 or 1 for the checked button, -1 when none is checked, as after SetRegionIndex with an
    // index that does not exist.
    return ui->RadioGQYGroup->checkedId();
}

void TfrmYS_CFLR::SetRecordNumberEnabled(bool enabled)
{
    ui->EditBLH->setEnabled(enabled);
}

void TfrmYS_CFLR::FocusCardNumber()
{
    ui->EdtKh->setFocus(Qt::OtherFocusReason);
}

void TfrmYS_CFLR::ShowPopupMessage(const QString& text)
{
    m_notices->ShowPopupMessage(text);
}

// ---- IVisitView ----------------------------------------------------------------------------

QWidget* TfrmYS_CFLR::fieldWidget(VisitField field) const
{
    // There is no default branch: a field without a case falls through to the null below, which
    // FieldText, SetFieldText and FocusField each handle.
    switch (field) {
    case VisitField::EdtKh:
        return ui->EdtKh;
    case VisitField::EditGHH:
        return ui->EditGHH;
    case VisitField::EditBLH:
        return ui->EditBLH;
    case VisitField::EditBRFB:
        return ui->EditBRFB;
    case VisitField::EditBRXX:
        return ui->EditBRXX;
    case VisitField::EdtBRDZ0:
        return ui->EdtBRDZ0;
    case VisitField::edBRDZSF:
        return ui->edBRDZSF;
    case VisitField::edBRDZS0:
        return ui->edBRDZS0;
    case VisitField::edBRDZZ0:
        return ui->edBRDZZ0;
    case VisitField::edBRDZC0:
        return ui->edBRDZC0;
    case VisitField::EditBRDH:
        return ui->EditBRDH;
    case VisitField::edBRZY00:
        return ui->edBRZY00;
    }
    return nullptr;
}

PatientPanelValues TfrmYS_CFLR::RecordPatientPanel() const
{
    // Collects the panel as it stands on the screen, without trimming texts or checking them. The
    // region may be -1, and both check lists are turned into text by GetCheckListText, the
    // counterpart of the call in SetRegistrationCheckLists.
    PatientPanelValues p;
    p.province = ui->edBRDZSF->text();
    p.city = ui->edBRDZS0->text();
    p.county = ui->edBRDZZ0->text();
    p.village = ui->edBRDZC0->text();
    p.fullAddress = ui->EdtBRDZ0->text();
    p.occupation = ui->edBRZY00->currentText();
    p.phone = ui->EditBRDH->text();
    p.region = RegionIndex();
    p.athlete = ui->ChBAYHYDY->isChecked();
    p.ZDFF00 = EncounterLookups::GetCheckListText(ui->ChLBZDFF);
    p.ZLFA00 = EncounterLookups::GetCheckListText(ui->ChLBZLFA);
    return p;
}

QString TfrmYS_CFLR::FieldText(VisitField field) const
{
    // The occupation is a combo box and would fail the cast to QLineEdit below, so it is read
    // separately. currentText gives the typed text of an editable box, also when it is not in the
    // list.
    if (field == VisitField::edBRZY00)
        return ui->edBRZY00->currentText();
    auto* edit = qobject_cast<QLineEdit*>(fieldWidget(field));
    return edit ? edit->text() : QString();
}

void TfrmYS_CFLR::SetFieldText(VisitField field, const QString& text)
{
    if (field == VisitField::edBRZY00) {
        // For an empty text the list choice is dropped as well, so no job stays selected behind an
        // empty edit. setEditText comes second because changing the index rewrites the edit's
        // text.
        if (text.isEmpty())
            ui->edBRZY00->setCurrentIndex(-1);
        ui->edBRZY00->setEditText(text);
        return;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(fieldWidget(field)))
        edit->setText(text);
}

void TfrmYS_CFLR::FocusField(VisitField field, bool selectAll)
{
    QWidget* w = fieldWidget(field);
    if (!w)
        return;
    w->setFocus(Qt::OtherFocusReason);
    // Selecting works for line edits only; the occupation box just gets the focus.
    if (auto* edit = qobject_cast<QLineEdit*>(w); edit && selectAll)
        edit->selectAll();
}

void TfrmYS_CFLR::SetRegionIndex(int index)
{
    if (QAbstractButton* r = ui->RadioGQYGroup->button(index)) {
        r->setChecked(true);
        return;
    }
    // No item of that index: none checked.
    ui->RadioGQYGroup->setExclusive(false);
    // An exclusive group does not let its checked button be unchecked, so exclusivity is off
    // during this loop and switched on again afterwards. Without that, the old region would stay
    // checked.
    for (QAbstractButton* b : ui->RadioGQYGroup->buttons())
        b->setChecked(false);
    ui->RadioGQYGroup->setExclusive(true);
}

void TfrmYS_CFLR::SetAthlete(bool checked)
{
    ui->ChBAYHYDY->setChecked(checked);
}

void TfrmYS_CFLR::SetRegistrationCheckLists(const QString& ZDFF00, const QString& ZLFA00)
{
    EncounterLookups::SetCheckListFromText(ui->ChLBZDFF, ZDFF00);
    EncounterLookups::SetCheckListFromText(ui->ChLBZLFA, ZLFA00);
}

void TfrmYS_CFLR::ShowPageIndex(int index)
{
    // The index counts hidden tabs too, and a hidden or impossible one is ignored. Unlike
    // ShowSheet, this tells the rules nothing when the sheet is already in front.
    if (index >= 0 && index < ui->PgConCF->count() && ui->PgConCF->isTabVisible(index))
        ui->PgConCF->setCurrentIndex(index);
}

void TfrmYS_CFLR::ApplyPageSettings()
{
    m_pages.ApplySettings(m_pageSettings);
}

void TfrmYS_CFLR::ShowPatientCaption()
{
    m_money->ShowPatientCaption();
}

void TfrmYS_CFLR::ShowCardReadCaption()
{
    m_money->ShowCardReadCaption();
}

bool TfrmYS_CFLR::RegisterAtDesk()
{
    return m_desk->RegisterAtDesk();
}

bool TfrmYS_CFLR::SaveDeskRegistration()
{
    return m_desk->SaveDeskRegistration();
}

bool TfrmYS_CFLR::RegisterVisitWithWallet()
{
    return m_desk->RegisterVisitWithWallet();
}

void TfrmYS_CFLR::OpenResidentHealthRecord()
{
    m_links->OpenResidentHealthRecord(HealthLinkVisit());
}

void TfrmYS_CFLR::ClickModify()
{
    // Goes through the button and not straight to the command: click() does nothing on a disabled
    // button, so the state of the toolbar applies here too, and the error handling of the
    // connected slot is used.
    if (QAbstractButton* b = Button(EncounterCommand::TBtnEdit))
        b->click();
}

void TfrmYS_CFLR::ShowRecordEntrySheet()
{
    if (IEncounterPage* record = m_pages.Page(PageTag::Record))
        record->LeaveBrowseSheet();
}

void TfrmYS_CFLR::RefillEarlierSpecialDiseases()
{
    // isVisibleTo asks whether the widgets would be visible if the window were shown, so the list
    // is also filled before the first show. If the strip or its left half is hidden, the query is
    // saved.
    if (!ui->Panel61->isVisibleTo(this) || !ui->PnlLSTSBZ->isVisibleTo(this))
        return;
    EncounterLookups lookups(m_db, m_visit);
    // Loaded before the old list is cleared: if the query throws, the box keeps its former items
    // and codes.
    const auto diseases = lookups.LoadEarlierSpecialDiseases(m_visit.CurBrxx.BRID00, m_visit.CurGhxx.GHID00);
    ui->EComboBYBTSBZ_OLD->clear();
    ui->EComboBYBTSBZ_OLD->Values.clear();
    for (const auto& d : diseases) {
        // Names and codes are added in step, so the code of item n is Values[n]. Both lists must
        // be cleared and filled together, or a choice would point to the wrong code.
        ui->EComboBYBTSBZ_OLD->addItem(d.name);
        ui->EComboBYBTSBZ_OLD->Values << d.code;
    }
}

// ---- the money of the header --------------------------------------------------------------

void TfrmYS_CFLR::SetPatientCaption(const QString& text)
{
    ui->EditBRXX->setText(text);
}

void TfrmYS_CFLR::ShowPatientContact(const PatientContact& contact)
{
    // Just these three fields are touched; the address parts stay as they are. ShowPatientAddress
    // is the one that rewrites the address too.
    ui->ChBAYHYDY->setChecked(contact.athlete);
    ui->EditBRDH->setText(contact.phone);
    ui->edBRZY00->setCurrentText(contact.occupation);
}

void TfrmYS_CFLR::ShowPatientAddress()
{
    ShowAddress(PatientAddressOf(m_visit.CurBrxx, m_state.CurPatientOccupation));
}

QString TfrmYS_CFLR::AppendEmployeeInsuranceText(const QString& caption)
{
    return EncounterLookups(m_db, m_visit).AppendEmployeeInsuranceText(caption);
}

QString TfrmYS_CFLR::AppendResidentInsuranceText(const QString& caption)
{
    return EncounterLookups(m_db, m_visit).AppendResidentInsuranceText(caption);
}

PageTag TfrmYS_CFLR::ActiveTag() const
{
    return m_pages.ActiveTag();
}

void TfrmYS_CFLR::SetPrescriptionStateText(PageTag tag, const QString& text)
{
    // Only the three prescription sheets are told a charged state; for any other tag the call has
    // no effect, and neither has it while the page does not exist.
    if (tag != PageTag::Western && tag != PageTag::Herbal && tag != PageTag::Narcotic)
        return;
    if (IEncounterPage* page = m_pages.Page(tag))
        page->ShowChargedState(text);
}

void TfrmYS_CFLR::ShowPickupSlip(const QList<PickupRow>& rows)
{
    TfrmYs_Qyxxxs::Open(this, rows);
}

// ---- header --------------------------------------------------------------------------------

void TfrmYS_CFLR::ClearPatientHeader()
{
    m_loader->ClearPatientHeader();
}

void TfrmYS_CFLR::ClearRegistrationHeader()
{
    m_loader->ClearRegistrationHeader();
}

void TfrmYS_CFLR::SetRecordImeNames()
{
    m_loader->SetRecordImeNames();
}

void TfrmYS_CFLR::ShowTodayCounts()
{
    m_status->ShowTodayCounts();
}

// ---- the address panel ---------------------------------------------------------------------

void TfrmYS_CFLR::CheckBOtherMessageClick()
{
    // PanelDZXX lies inside Panel8 and both have fixed heights, so both are set from the same
    // layout result. Changing just one would cut off the second row or leave a gap.
    const OtherInfoHeights l = OtherInfoLayout(ui->CheckBOtherMessage->isChecked());
    ui->PanelDZXX->setFixedHeight(l.panelDZXX);
    for (QWidget* w : std::initializer_list<QWidget*>{ui->LblZDFF, ui->ChLBZDFF, ui->LblZLFA, ui->ChLBZLFA})
        w->setVisible(l.listsVisible);
    ui->Panel8->setFixedHeight(l.panel8);
}

void TfrmYS_CFLR::OpenPlacePicker(int level)
{
    QLineEdit* edit = level == 1   ? ui->edBRDZSF
                      : level == 2 ? ui->edBRDZS0
                      : level == 3 ? ui->edBRDZZ0
                      : level == 4 ? ui->edBRDZC0
                                   : nullptr;
    // Outside the record's edit the address is read-only: nothing to pick into.
    if (!edit || edit->isReadOnly())
        return;
    // Kept for the time the picker is open: AcceptPlacePick and the Escape branch of eventFilter
    // find the edit they serve by this level, 1 for the province to 4 for the village.
    m_state.FAddressPickLevel = level;
    // The filter depends on the level and on what m_state holds from earlier picks, so it is set
    // anew at each opening.
    const PlaceFilter f = PlacePickerFilter(level, m_state);
    ui->EditZCMC->QueryOption().FilterStr = f.filter;
    ui->EditZCMC->QueryOption().FilterValues = f.values;
    // Drops the last pick. Otherwise Enter without a new choice would accept the values of an
    // earlier level.
    ui->EditZCMC->SelectedValues.clear();
    // From level 2 on the picker starts with the text already in the edit, so it can be refined.
    // Level 1 starts empty, because the picker was cleared when it last closed.
    if (level == 2 || level == 3)
        ui->EditZCMC->setText(edit->text().trimmed());
    else if (level == 4)
        ui->EditZCMC->setText(edit->text());
    // The edit may have moved or changed its width since the last time, so the position is taken
    // now. raise() is needed because the picker shares its parent with the edits and could lie
    // beneath them.
    ui->EditZCMC->setGeometry(edit->geometry());
    ui->EditZCMC->show();
    ui->EditZCMC->raise();
    ui->EditZCMC->setFocus(Qt::OtherFocusReason);
}

void TfrmYS_CFLR::AcceptPlacePick()
{
    const int level = m_state.FAddressPickLevel;
    // The picker's Enter signal has no meaning without an open pick, so level 0 is ignored.
    if (level == 0)
        return;
    // The indexes follow FieldList in buildPlacePicker: 0 is MC0000, 3 is XXZDID. value() gives an
    // empty string when nothing was chosen, where operator[] would run past the end.
    const QString name = ui->EditZCMC->SelectedValues.value(0);
    const QString id = ui->EditZCMC->SelectedValues.value(3);
    ui->EditZCMC->setText(name);
    QLineEdit* edit = level == 1 ? ui->edBRDZSF : level == 2 ? ui->edBRDZS0 : level == 3 ? ui->edBRDZZ0 : ui->edBRDZC0;
    // AcceptPlace decides on the pick and works on m_state; the edit is written only if it agrees.
    // The focus moves on either way, so after a refusal the edit still shows its former text.
    if (AcceptPlace(m_state, level, name, id))
        edit->setText(name);
    ui->EditZCMC->clear();
    ui->EditZCMC->SelectedValues.clear();
    ui->EditZCMC->hide();
    // A pick leads to the next smaller place, so the usual path is province, city, town, village
    // and then the history edit of the record. Without a record page the last step is left out.
    QWidget* next = level == 1 ? ui->edBRDZS0 : level == 2 ? ui->edBRDZZ0 : level == 3 ? ui->edBRDZC0 : HistoryEdit();
    if (next)
        next->setFocus(Qt::OtherFocusReason);
    m_state.FAddressPickLevel = 0;
}

QWidget* TfrmYS_CFLR::HistoryEdit() const
{
    // Null until the record page exists. Callers take that as no next field.
    const IEncounterPage* record = m_pages.Page(PageTag::Record);
    return record ? record->HistoryEditor() : nullptr;
}

QWidget* TfrmYS_CFLR::NextAddressField(QWidget* from) const
{
    // Null means that Enter is not used for moving on from this field; eventFilter then hands the
    // key to the base class.
    if (from == ui->edBRDZSF)
        return ui->edBRDZS0;
    // With the other information folded away the path goes straight from the city to the history
    // edit, skipping town, village and phone.
    if (from == ui->edBRDZS0)
        return ui->CheckBOtherMessage->isChecked() ? static_cast<QWidget*>(ui->edBRDZZ0) : HistoryEdit();
    if (from == ui->edBRDZZ0)
        return ui->edBRDZC0;
    if (from == ui->edBRDZC0)
        return ui->EditBRDH;
    if (from == ui->EditBRDH || from == ui->edBRZY00 || from == ui->edBRZY00->lineEdit() || from == ui->ChBAYHYDY)
        return HistoryEdit();
    if (from == ui->EdtBRDZ0 && WsParams.YS_YSSFBJDZDXX == YesNoM::M) {
        // That layout hides the city edit the path would go to: the next field shown.
        for (QWidget* w : std::initializer_list<QWidget*>{ui->edBRDZS0, ui->edBRDZZ0, ui->edBRDZC0, ui->EditBRDH})
            if (w->isVisibleTo(ui->PanelDZXX))
                return w;
    }
    return nullptr;
}

bool TfrmYS_CFLR::FormKeyDown(QKeyEvent* e)
{
    // Must stand before the modifier test below, which hands every other Alt combination to the
    // base class. If the card button is disabled the key goes there too, so the key cannot do more
    // than the button.
    if (e->modifiers() == Qt::AltModifier && e->key() == Qt::Key_R) {
        QAbstractButton* readCard = Button(EncounterCommand::TBtnReadICK);
        if (!readCard || !readCard->isEnabled())
            return TfrmOperateModel::FormKeyDown(e);
        m_chooser->TBtnReadICKClick();
        return true;
    }
    // Keys on the number pad carry the keypad modifier and are still accepted as plain keys.
    if (e->modifiers() != Qt::NoModifier && e->modifiers() != Qt::KeypadModifier)
        return TfrmOperateModel::FormKeyDown(e);
    const int k = e->key();
    if (k == Qt::Key_F7) {
        // A disabled edit cannot take the focus, so it is enabled first.
        ui->EditGHH->setEnabled(true);
        ui->EditGHH->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    // F1 only while a record is modified (not while a new one is written); F4 and F5 while
    // the other requests are edited or in front.
    if (k == Qt::Key_F1 && m_visit.EditFlagRecord == 1) {
        if (IEncounterPage* record = m_pages.Page(PageTag::Record))
            return record->FunctionKey(k);
        return false;
    }
    // Comes before the general F4 branch: while the other requests are edited or in front, F4
    // belongs to them. F5 has no second meaning here and otherwise falls through to the base
    // class.
    if ((k == Qt::Key_F4 || k == Qt::Key_F5) && (m_visit.EditFlagOther != 0 || m_pages.ActiveTag() == PageTag::Other)) {
        if (IEncounterPage* other = m_pages.Page(PageTag::Other))
            return other->FunctionKey(k);
        return false;
    }
    // Otherwise F4 is the western sheet's injection card, wherever the focus is in the window.
    if (k == Qt::Key_F4) {
        if (IEncounterPage* western = m_pages.Page(PageTag::Western))
            return western->FunctionKey(k);
        return false;
    }
    if (k != Qt::Key_F8 && k != Qt::Key_F9 && k != Qt::Key_Escape)
        return TfrmOperateModel::FormKeyDown(e);
    // F8, F9 and Esc go to every prescription sheet that is being edited, not just to the one in
    // front. Sheets with edit flag 0 are passed over, and if none is left, the method returns
    // false.
    bool handled = false;
    for (PageTag tag : {PageTag::Western, PageTag::Herbal, PageTag::Narcotic}) {
        IEncounterPage* page = m_pages.Page(tag);
        if (!page || page->EditFlag() == 0)
            continue;
        handled = true;
        auto* sheet = dynamic_cast<IPrescriptionSheet*>(page);
        if (!sheet)
            continue;
        // F9 moves to the pharmacy field. The other two remove lines, with "1" passed for Esc and
        // "2" for F8.
        if (k == Qt::Key_F9)
            sheet->FocusPharmacy();
        else
            sheet->RemoveLinesOf(k == Qt::Key_Escape ? QStringLiteral("1") : QStringLiteral("2"));
    }
    // Esc still reaches the control (a picker closes its list).
    return handled && k != Qt::Key_Escape;
}

bool TfrmYS_CFLR::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::FocusOut && (watched == ui->EditGHH || watched == ui->EditBLH)) {
        // Leaving a number edit for another control drops a number typed and not confirmed
        // with Enter; the window losing the focus (a box, another window) keeps it.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            // The registration numbers are compared without their outer blanks, so padding alone
            // does not cause a rewrite; the record number below is compared exactly. In both cases
            // the value of the loaded visit comes back.
            if (watched == ui->EditGHH && ui->EditGHH->text().trimmed() != m_visit.CurGhxx.GHH000.trimmed())
                ui->EditGHH->setText(m_visit.CurGhxx.GHH000);
            if (watched == ui->EditBLH && ui->EditBLH->text() != m_visit.CurBrxx.BRBLH0)
                ui->EditBLH->setText(m_visit.CurBrxx.BRBLH0);
        }
        return TfrmOperateModel::eventFilter(watched, e);
    }
    if (e->type() != QEvent::KeyPress)
        return TfrmOperateModel::eventFilter(watched, e);
    auto* key = static_cast<QKeyEvent*>(e);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == ui->EditGHH || watched == ui->EditBLH) {
        // Ordinary typing goes to the edit untouched. Only Enter is taken, handed to the chooser
        // and then swallowed, so that it does not also act elsewhere in the window.
        if (!enter)
            return false;
        if (watched == ui->EditGHH)
            m_chooser->EditGHHKeyDown(key->key());
        else
            m_chooser->EditBLHKeyDown(key->key());
        return true;
    }
    if (watched == ui->EdtKh) {
        // An Alt combination is a command whose button may be disabled: it types nothing
        // into the card number.
        if (key->modifiers() & Qt::AltModifier)
            return !key->text().isEmpty();
        // The magnetic-card routine sees every key; Enter ends an entry.
        QChar typed = enter ? QChar(CardEnterKey) : (key->text().isEmpty() ? QChar() : key->text().at(0));
        // Keys without a character, such as the arrows or Shift, are no part of a card number and
        // go straight to the edit.
        if (typed.isNull())
            return false;
        // The routine sees each character before the edit does. False is returned for all but
        // Enter, so the edit still receives the character itself.
        m_chooser->EdtKhKeyPress(ui->EdtKh, typed);
        return enter;
    }
    if (watched == ui->EditZCMC) {
        if (key->key() == Qt::Key_Escape) {
            // The edit is found before the level is reset, because the level is the only record of
            // where the pick began. Giving up leaves the address text unchanged and puts the focus
            // back where it came from.
            QLineEdit* edit = m_state.FAddressPickLevel == 1   ? ui->edBRDZSF
                              : m_state.FAddressPickLevel == 2 ? ui->edBRDZS0
                              : m_state.FAddressPickLevel == 3 ? ui->edBRDZZ0
                                                               : ui->edBRDZC0;
            ui->EditZCMC->clear();
            ui->EditZCMC->hide();
            m_state.FAddressPickLevel = 0;
            edit->setFocus(Qt::OtherFocusReason);
            return true;
        }
        return false;
    }
    auto* w = qobject_cast<QWidget*>(watched);
    // Space opens the picker instead of typing a blank, so the four place edits take no plain
    // space while they are writable. When they are read-only, the key goes on to the base class.
    if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
        const int level = w == ui->edBRDZSF   ? 1
                          : w == ui->edBRDZS0 ? 2
                          : w == ui->edBRDZZ0 ? 3
                          : w == ui->edBRDZC0 ? 4
                                              : 0;
        // The cast needs no check: a level above 0 means that w is one of the four place edits,
        // which are line edits.
        if (level > 0 && !static_cast<QLineEdit*>(w)->isReadOnly()) {
            OpenPlacePicker(level);
            return true;
        }
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // Enter is swallowed only if there is a next field; otherwise the base class decides what
        // it does.
        if (QWidget* next = NextAddressField(w)) {
            next->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return TfrmOperateModel::eventFilter(watched, e);
}

void TfrmYS_CFLR::BtnYGCFClick()
{
    // Without a loaded registration there is nothing to write the prescription for, so the button
    // does nothing.
    if (m_visit.CurGhxx.GHH000.trimmed().isEmpty())
        return;
    TfrmYS_YGCFLR::Open(this, m_db, m_visit, ui->EditBRXX->text());
}

void TfrmYS_CFLR::BitnNLXGClick()
{
    if (!m_visit.IsVisitOpen())
        return;
    QWidget* w = nullptr;
    try {
        // The dialog is made by its registered name. A failure becomes null here, so that an
        // unknown name and a window of the wrong kind end in the same message below.
        w = CreateRegisteredWindow(QStringLiteral("TfrmYs_BRNLXG"), this);
    } catch (const std::exception&) {
        w = nullptr;
    }
    // A cross cast from the widget to the dialog interface. It gives null for a null w too, and
    // the delete that follows is harmless on null.
    auto* dialog = dynamic_cast<IPatientDialog*>(w);
    if (!dialog) {
        delete w;
        ShowError(UnregisteredWindowText(QStringLiteral("frmYs_BRNLXG")));
        return;
    }
    dialog->SetPatientId(m_visit.CurBrxx.BRID00.toString());
    // Stays Rejected if the window is no QDialog: it is then never shown, and the method ends
    // without changing anything.
    int result = QDialog::Rejected;
    if (auto* d = qobject_cast<QDialog*>(w))
        result = RunModal(d);
    delete w;
    if (result != QDialog::Accepted)
        return;
    // The corrected age and sex go into the patient line.
    try {
        // The dialog returns only its result, so the new values are read from the store. If no row
        // is found, age and sex stay as they were and the patient line is simply written again.
        if (const auto corrected = m_store->ReadPatientAgeAndSex(m_visit.CurBrxx.BRID00)) {
            m_visit.CurBrxx.BRNL00 = corrected->age;
            m_visit.CurBrxx.BRXB00 = corrected->sex;
        }
        m_money->ShowPatientCaption();
    } catch (const DbError& error) {
        ShowDBError(windowTitle(), error);
    }
}
