/*
 * Runs the entry side of a prescription page: one lines model and one grid serve both the stored
 * prescription and the one being written, and the edit flag in Rules() decides which of the two
 * the methods act on. Attach must come before the entry, because it builds the draft through which
 * checks and save read the header, reach cells and show totals. startEntry opens the editing; keys
 * then pass through gridKey, drugs are chosen in pickers laid over the grid, and quotes and
 * templates change the same lines. Changes that bypass the grid end with renumbering and a fresh
 * total where the method itself is responsible for them.
 */
#include "prescription/PrescriptionEntryPage.h"
#include "prescription/PrescriptionPageUi.h"
#include "common/DbErrorText.h"
#include "common/EncounterState.h"
#include "common/SharedRoutines.h"
#include "common/VisitRecords.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "core/TextRoutines.h"
#include "core_ui/FieldFocus.h"
#include "prescription/DrugChoice.h"
#include "prescription/DrugPickerFilter.h"
#include "prescription/PrescriptionChecks.h"
#include "prescription/PrescriptionPageRules.h"
#include "prescription/PrescriptionRecords.h"
#include "widgets/DictGrid.h"
#include "widgets/GridRoutines.h"
#include "widgets/InputControls.h"
#include "widgets/InputEditBDE.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QTableWidget>

namespace {

// The caption of the database boxes of the line checks: the encounter window's.
const QString kEntryCaptionForChecks = QStringLiteral("门诊病人就诊");

}  // namespace

// Flattens each column into four strings: field, caption, third value, shown or not. An empty
// caption marks a hidden column: {"A", "", "60"} becomes A, A, 0, 否, so the field is still fetched
// under its own name. Captions are read as UTF-8 because they may be Chinese; the other parts are
// plain Latin text.
QStringList PrescriptionHintFields(std::initializer_list<std::array<const char*, 3>> columns)
{
    QStringList l;
    for (const auto& c : columns) {
        const bool shown = c[1][0] != '\0';
        l << QString::fromLatin1(c[0]) << (shown ? QString::fromUtf8(c[1]) : QString::fromLatin1(c[0]))
          << QString::fromLatin1(shown ? c[2] : "0") << (shown ? QStringLiteral("是") : QStringLiteral("否"));
    }
    return l;
}

PrescriptionEntryPage::PrescriptionEntryPage(PageTag tag, const Sheet& sheet, QWidget* parent)
    : PrescriptionPage(tag, parent), m_sheet(sheet)
{
}

PrescriptionEntryPage::~PrescriptionEntryPage() = default;

// ---- building -----------------------------------------------------------------------------

DictGrid* PrescriptionEntryPage::buildLineGrid(const QString& name)
{
    // The stored lines show in the same editable grid that line entry uses.
    ui().grid->setObjectName(name + QStringLiteral("_list"));
    // The base page's grid has given up the plain name, so a lookup by object name finds the entry
    // grid created next.
    ui().grid->hide();
    m_lineGrid = new DictGrid(this);
    m_lineGrid->setObjectName(name);
    m_lineGrid->setModel(&m_lines);
    m_lineGrid->setItemDelegate(new DictCellDelegate(&m_lines, m_lineGrid));
    // Editing starts switched off; SetReadOnly(false) sets the triggers together with the model's
    // editable state.
    m_lineGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lineGrid->setTabKeyNavigation(false);
    m_lineGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_lineGrid->onKey = [this](QKeyEvent* e) { return gridKey(e); };
    m_lineGrid->onEditorEnter = [this] { enterNext(); };
    return m_lineGrid;
}

// Pickers must be added before Attach, which hands the database session to those in m_pickers. The
// list is also what eventFilter and closePicker go by, so a picker outside it would get neither
// Escape handling nor closing.
TInputEditBDE* PrescriptionEntryPage::addPicker(TInputEditBDE* picker)
{
    picker->hide();
    picker->installEventFilter(this);
    connect(picker, &QLineEdit::returnPressed, this, [this, picker] { pickerChosen(picker); });
    m_pickers.push_back(picker);
    return picker;
}

std::unique_ptr<PrescriptionSavePart> PrescriptionEntryPage::makeSavePart(PrescriptionDraft& draft)
{
    return std::make_unique<PrescriptionSavePart>(draft);
}

void PrescriptionEntryPage::Attach(IEncounterFrame* frame)
{
    PrescriptionPage::Attach(frame);
    // The draft comes first: its callbacks are the way checks and save reach this page, and both
    // save parts below are built on it.
    m_draft = std::make_unique<PrescriptionDraft>(Tag(), Rules()->CurrentNumber(), Rules()->EditFlag(), m_lines);
    m_draft->collect = [this] { collectHeader(); };
    m_draft->focusCell = [this](int row, const QString& field) {
        FocusRefusedField(m_lineGrid);
        // A field the lines do not have gives a negative column, which becomes column 0, so the
        // cursor still lands in the refused row.
        m_lineGrid->GoTo(row, std::max(0, m_lines.columnOf(field)));
    };
    m_draft->calcLineTotal = [this](int row) { calcLine(row); };
    m_draft->showAmount = [this](const Money& total) {
        ui().amount->setText(WithoutTrailingZeros(total.toString(2)));
        if (Frame())
            Frame()->State().FCfTotalAmount = total;
    };
    m_draft->focusControl = [this](const QString& control) {
        // A control that is missing or not visible is passed over, and the focus stays where it
        // is.
        if (auto* w = findChild<QWidget*>(control); w && w->isVisible())
            FocusRefusedField(w);
    };
    // The page's own additions to the draft are made before the save parts are created from it.
    prepareDraft(*m_draft);
    m_part = makeSavePart(*m_draft);
    m_printPart = std::make_unique<PrescriptionPrintOnSavePart>(*m_draft, frame->State());
    for (TInputEditBDE* e : m_pickers)
        e->setSession(&frame->Session());
    m_lines.SetRowColours(DelphiColour(WsParams.YS_READONLYCOLOR), WsParams.YS_YBYPCFSFXSWLS);
    m_lines.SetReviewLightColumn(m_sheet.reviewLightColumn, m_sheet.reviewLightOnEveryLine);
    AttachReview(m_lineGrid, *m_draft);
}

// ---- showing stored prescriptions -----------------------------------------------------------

bool PrescriptionEntryPage::editing() const
{
    // Any flag other than 0 counts as editing; without Rules() the page is never in editing.
    return Rules() && Rules()->EditFlag() != 0;
}

// Loads the lines of the prescription on show. It does nothing while editing, since loading would
// replace what the doctor typed.
void PrescriptionEntryPage::loadShownLines()
{
    if (!Rules() || !Frame() || editing())
        return;
    // With no lines on show an empty number is passed, the same call beginNewPrescription uses to
    // start with an empty grid.
    m_lines.LoadLines(Frame()->Session(), Rules()->Shown().lines.empty() ? QString() : Rules()->Shown().CFLSH0);
    // Numbered before the commit, so that the numbering belongs to the stored state and is not
    // left as a pending change.
    renumber();
    m_lines.commitUpdates();
    m_lines.setEditable(false);
    // A returned prescription's lines in red.
    m_lines.SetReturnedPrescription(ui().state->text().trimmed() == QStringLiteral("已退药"));
    shownLinesLoaded();
}

void PrescriptionEntryPage::ShowPage()
{
    // While the prescription is written the page shows what the doctor typed; the shared
    // buttons still speak of prescriptions (another sheet in front may have renamed them,
    // as the record page does when the save's or the browse's gate brings this one back).
    if (editing()) {
        if (Rules())
            Rules()->ShowCommandCaptions();
        return;
    }
    // The base goes first: loadShownLines takes the number from Rules()->Shown() and the red
    // colouring from the state text.
    PrescriptionPage::ShowPage();
    loadShownLines();
}

void PrescriptionEntryPage::Browse(bool next)
{
    PrescriptionPage::Browse(next);
    loadShownLines();
}

void PrescriptionEntryPage::ResetPage()
{
    PrescriptionPage::ResetPage();
    closePicker();
    while (m_lines.rowCount() > 0)
        m_lines.deleteRow(0);
    // The removals only clear the screen; committing them keeps them from standing as pending
    // deletions.
    m_lines.commitUpdates();
}

// Deletes one line while editing, otherwise the whole prescription through the base class. In
// editing the answer is true even when no line is current, and the stored prescription is not
// touched.
bool PrescriptionEntryPage::DeleteCurrent()
{
    if (editing()) {
        const int row = CurrentLine();
        if (row >= 0)
            deleteLineAt(row);
        return true;
    }
    const bool wentOn = PrescriptionPage::DeleteCurrent();
    loadShownLines();
    return wentOn;
}

void PrescriptionEntryPage::deleteLineAt(int row)
{
    m_lines.deleteRow(row);
    // The grid keeps at least one line during entry: deleting the only one puts a blank in its
    // place, so the cursor has somewhere to stand.
    if (m_lines.rowCount() == 0)
        appendBlankLine();
    renumber();
    showAmount(false);
}

// ---- the entry ------------------------------------------------------------------------------

void PrescriptionEntryPage::startEntry(int flag, int mode)
{
    // Needs an attached frame and Rules(), which are used here without a test. The lines must
    // already be loaded, because a blank one is added just when there are none.
    IEncounterFrame* f = Frame();
    f->SetButtonState(mode);
    using C = EncounterCommand;
    for (C c : {C::TBtnReadICK, C::TBtnCXCF, C::TBtnRefresh, C::TBtnGHZK, C::TBtnSaveAs})
        f->SetCommandEnabled(c, false);
    f->SetCommandEnabled(C::TBtnRefrnd, true);
    // While it is written, 上一方/下一方 quote the patient's other prescriptions.
    f->SetCommandEnabled(C::TBtnPrev, true);
    f->SetCommandEnabled(C::TBtnLast, true);
    f->SetPageReadOnly(false, Tag());
    // Set before the steps below, since editing() reads this flag and openPicker and Quote refuse
    // to work without it.
    Rules()->EditFlag() = flag;
    // Quoting starts from this prescription; Quote moves the cursor on from here with each call.
    f->State().FQuoteCfNo = Rules()->CurrentNumber();
    entryStarting();
    setDrugPickerFilter();
    if (m_lines.rowCount() == 0)
        appendBlankLine();
    m_lineGrid->setFocus();
    m_lineGrid->GoTo(0, entryColumn());
}

// Prepares an empty prescription but leaves the edit flag alone, so startEntry has to follow. The
// number is drawn first: if that query throws, the current number, the lines and the header still
// show the previous prescription.
void PrescriptionEntryPage::beginNewPrescription()
{
    IEncounterFrame* f = Frame();
    const QString no = f->Session()
                           .scalar({QStringLiteral("select SF_YK_GETLSH(?)"), {QStringLiteral("MZYF_MZCFH")}})
                           .toString()
                           .trimmed();
    Rules()->CurrentNumber() = no;
    m_lines.LoadLines(f->Session(), QString());
    ui().number->setText(no);
    ui().amount->setText(QStringLiteral("0.00"));
    ui().state->setText(QStringLiteral("新增"));
    ui().doctor->setText(Login().CurEmpName);
    ui().entryTime->clear();
}

// Compares the doctor's name on the page with the logged-in one, so the header must show the
// prescription's own doctor at the call; ShowQuoteSource replaces that text during a quote. A
// prescription with no pharmacy row passes the second test.
bool PrescriptionEntryPage::mayModify(const QString& no)
{
    if (ui().doctor->text().trimmed() != Login().CurEmpName.trimmed()) {
        ShowWarning(QStringLiteral("为该病人接诊或会诊时,无权修改非本医师处方!"));
        return false;
    }
    const PharmacyRow row = ReadPharmacyRow(Frame()->Session(), no);
    if (row.found && !PharmacyStateAllowsChange(row.CFZT00)) {
        ShowWarning(QStringLiteral("对不起！该处方已发药或已收费，你无法进行修改操作！"));
        return false;
    }
    return true;
}

void PrescriptionEntryPage::CancelEdit(bool activePage)
{
    closePicker();
    // Changes are taken back in the model before the base ends the editing.
    if (activePage)
        m_lines.cancelUpdates();
    PrescriptionPage::CancelEdit(activePage);
    // Comes after the base call, because ShowPage reloads nothing as long as the edit flag is set.
    if (activePage)
        ShowPage();
}

void PrescriptionEntryPage::SetReadOnly(bool readOnly)
{
    PrescriptionPage::SetReadOnly(readOnly);
    // The model and the grid's triggers are switched together: the one decides whether a cell may
    // change, the other whether a key or double click opens an editor.
    m_lines.setEditable(!readOnly);
    m_lineGrid->setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                                         : QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                                               QAbstractItemView::EditKeyPressed);
    if (readOnly)
        closePicker();
}

void PrescriptionEntryPage::WindowActivated()
{
    setDrugPickerFilter();
}

void PrescriptionEntryPage::ScopeChanged()
{
    setDrugPickerFilter();
}

// Rebuilds the drug picker's query from the pharmacy, scope, department, doctor's levels and
// insurance cover. The picker keeps the last filter it was given, so this has to run again after
// any of these changes.
void PrescriptionEntryPage::setDrugPickerFilter()
{
    if (!Frame() || !m_drugPicker)
        return;
    const EncounterWindowState& st = Frame()->State();
    DrugPickerInputs in;
    in.tag = Tag();
    in.pharmacy = ui().pharmacy->currentValue().trimmed();
    in.scope = DrugScope();
    in.deptId = st.FDeptId;
    in.doctorId = st.FDoctorId;
    in.levels = st.FPrescriberLevels;
    in.cover = Frame()->Visit().Cover();
    in.specialDisease = SpecialDiseaseCodeOfPage();
    // The page's own inputs come last and can override the common ones set above.
    drugPickerInputs(in);
    const DrugPickerSource f = DrugPickerFilter(in);
    TQueryOption& o = m_drugPicker->QueryOption();
    o.TableName = f.table;
    o.FilterStr = f.filter;
    o.FilterValues = f.values;
    ApplyDrugPickerColumns(o.FieldList, in.cover, f.insured);
}

void PrescriptionEntryPage::repriceLines()
{
    QStringList missing;
    try {
        // After a database error the cause is shown and missing stays empty; the steps below still
        // run, so numbering and total match whatever lines are left.
        missing = PriceLinesFromPharmacy(Frame()->Session(), m_lines, Tag(), ui().pharmacy->currentValue(),
                                         Frame()->Visit().Cover());
    } catch (const DbError& e) {
        ShowDBError(kEntryCaptionForChecks, e);
    }
    if (m_lines.rowCount() == 0)
        appendBlankLine();
    renumber();
    if (!missing.isEmpty())
        ShowInfo(QStringLiteral("药房") + ui().pharmacy->currentText().trimmed() + QStringLiteral("没有药品") +
                 missing.join(u','));
    showAmount(false);
}

// Shows the total and keeps the same value in the window's state. The amount warning is given only
// for a change during entry; callers that delete or reprice pass false and stay silent.
void PrescriptionEntryPage::showAmount(bool afterChange)
{
    const Money total = m_lines.Amount();
    ui().amount->setText(WithoutTrailingZeros(total.toString(2)));
    if (Frame())
        Frame()->State().FCfTotalAmount = total;
    if (afterChange && editing())
        warnAmount(total, false);
}

bool PrescriptionEntryPage::runChecks(const std::function<bool(PrescriptionChecks&)>& run)
{
    // The header is collected first, so the checks judge what the controls hold now and not an
    // earlier state.
    m_draft->collect();
    // A new object for each run: facts and stock read by an earlier run are not reused, and the
    // stock is looked up afresh.
    PrescriptionChecks checks(Frame()->Session(), *m_draft, WsParams);
    try {
        return run(checks);
    } catch (const DbError& e) {
        // A failed statement counts as a refusal, so the caller does not go on with an unchecked
        // line.
        ShowDBError(kEntryCaptionForChecks, e);
        return false;
    }
}

// The line total is worked out by the database function, not here. Cells travel as text and are
// cast in the statement; the values must keep the order of the placeholders, with content third
// and periods fifth.
QString PrescriptionEntryPage::lineTotal(int row, const QString& content, int periods, const QString& f2j) const
{
    auto t = [this, row](const char* f) { return m_lines.text(row, QString::fromLatin1(f)).trimmed(); };
    // isHidden() asks whether the box was hidden explicitly. isVisible() would also be false while
    // the page itself is behind another one, and the special disease would be lost from the price.
    const bool special = !ui().specialDisease->isHidden() && !ui().specialDisease->currentText().trimmed().isEmpty();
    const VisitContext& visit = Frame()->Visit();
    return Frame()
        ->Session()
        .scalar({QStringLiteral("select SF_YS_LYLJS0(?,?::numeric,?::numeric,?,?::integer,?::numeric,?,"
                                "?::numeric,?::numeric)"),
                 {t("YPNM00"), t("CSL000"), content, t("PCID00"), periods, visit.CurBrxx.BRID00.toDb(),
                  special ? QStringLiteral("Y") : QStringLiteral("N"), f2j, visit.CurGhxx.GHID00.toDb()}})
        .toString()
        .trimmed();
}

// ---- the quote ----------------------------------------------------------------------------

void PrescriptionEntryPage::Quote(bool next)
{
    IEncounterFrame* f = Frame();
    if (!f || !editing())
        return;
    EncounterWindowState& s = f->State();
    using C = EncounterCommand;
    f->SetCommandEnabled(C::TBtnCXCF, false);
    PrescriptionQuoteContext c;
    c.tag = Tag();
    c.next = next;
    // The cursor goes in from the window's state, is moved by the quote and is stored back below,
    // so the next press continues from there.
    c.cursor = s.FQuoteCfNo;
    c.BRID00 = f->Visit().CurBrxx.BRID00.toString();
    c.GHH000 = f->Visit().CurGhxx.GHH000;
    c.doctorId = s.FDoctorId;
    c.pharmacyCode = ui().pharmacy->currentValue().trimmed();
    c.pharmacyName = ui().pharmacy->currentText();
    c.number = Rules()->CurrentNumber();
    c.cover = f->Visit().Cover();
    c.levels = s.FPrescriberLevels;
    fillQuoteContext(c);
    // The page passes itself as the target, and the quote works on the lines through its methods.
    const PrescriptionQuoteOutcome out = QuotePrescription(f->Session(), c, *this);
    s.FQuoteCfNo = c.cursor;
    if (!out.found) {
        // No prescription that way: only the other direction is left.
        f->SetCommandEnabled(next ? C::TBtnLast : C::TBtnPrev, false);
    } else {
        f->SetCommandEnabled(C::TBtnPrev, true);
        f->SetCommandEnabled(C::TBtnLast, true);
    }
    linesQuoted();
    m_lineGrid->setFocus();
}

// Gives -1 when no cell is current or the index lies beyond the last line, so callers must test
// before using the row.
int PrescriptionEntryPage::CurrentLine() const
{
    const QModelIndex at = m_lineGrid->currentIndex();
    return at.isValid() && at.row() < m_lines.rowCount() ? at.row() : -1;
}

// A bare removal: unlike deleteLineAt it adds no blank line, renumbers nothing and leaves the
// amount as it was.
void PrescriptionEntryPage::DeleteLine(int row)
{
    if (row >= 0 && row < m_lines.rowCount())
        m_lines.deleteRow(row);
}

void PrescriptionEntryPage::ShowQuoteSource(const QString& time, const QString& doctorName)
{
    ui().entryTime->setText(time);
    ui().doctor->setText(doctorName);
}

void PrescriptionEntryPage::ShowQuotedState(const QString& no)
{
    ShowPrescriptionState(no, QStringLiteral("1"));
    ShowPrescriptionState(no, QStringLiteral("0"));
}

void PrescriptionEntryPage::RemoveLinesOf(const QString& state)
{
    // Lines of state "2" stay unless the sheet allows template lines to be removed.
    if (!editing() || (!m_sheet.templateLinesRemovable && state == QStringLiteral("2")))
        return;
    // linesRemoved runs just when at least one line went.
    if (RemoveLinesOfState(*this, state, false) > 0)
        linesRemoved();
}

// ---- order templates ------------------------------------------------------------------------

int PrescriptionEntryPage::AppendLine()
{
    return appendBlankLine();
}

void PrescriptionEntryPage::SetValue(int row, const QString& field, const QVariant& value)
{
    // Fields the lines do not keep (the template's own) are left out.
    if (row >= 0 && row < m_lines.rowCount() && m_lines.fieldIndex(field) >= 0)
        m_lines.setValue(row, field, value);
}

QString PrescriptionEntryPage::Text(int row, const QString& field) const
{
    // A row outside the lines reads as empty text.
    return row >= 0 && row < m_lines.rowCount() ? m_lines.text(row, field) : QString();
}

void PrescriptionEntryPage::CalcDrugLineTotal(int row, const QString&)
{
    calcLine(row);
}

QString PrescriptionEntryPage::CurrentLineNumber() const
{
    if (m_lines.rowCount() == 0)
        return {};
    const QModelIndex at = m_lineGrid->currentIndex();
    // Falls back to the first line when no cell is current, where CurrentLine would answer -1.
    const int row = at.isValid() && at.row() < m_lines.rowCount() ? at.row() : 0;
    return m_lines.text(row, QStringLiteral("CFLSH0")).trimmed();
}

// ---- pickers over the grid --------------------------------------------------------------------

void PrescriptionEntryPage::openPicker(TInputEditBDE* picker, int row, int column, const QString& text)
{
    if (!editing() || row < 0)
        return;
    // The row is remembered because the focus leaves the grid for the picker; Escape uses it to
    // return to the same line.
    m_openPicker = picker;
    m_pickRow = row;
    placePicker(picker, m_lineGrid, m_lines.index(row, column), text);
}

// Closes one picker, or all of them when given none. The open-picker mark is cleared only if it
// belonged to what was closed, so closing one picker late does not disturb another opened
// meanwhile.
void PrescriptionEntryPage::closePicker(TInputEditBDE* picker)
{
    for (TInputEditBDE* e : m_pickers) {
        if (picker && e != picker)
            continue;
        e->clear();
        // Cleared with the text, so that chosenRow cannot hand out the previous choice.
        e->SelectedValues.clear();
        e->hide();
    }
    if (!picker || picker == m_openPicker)
        m_openPicker = nullptr;
}

// Pairs the query's column names with the chosen values by position, stopping at the shorter list:
// three names with two values give the first two. Each value is also stored under the upper-case
// name, so callers can ask in either spelling.
QVariantMap PrescriptionEntryPage::chosenRow(TInputEditBDE* picker)
{
    QVariantMap r;
    const QStringList names = LookupSelectColumns(picker->QueryOption());
    for (int i = 0; i < names.size() && i < picker->SelectedValues.size(); ++i) {
        r.insert(names[i], picker->SelectedValues[i]);
        r.insert(names[i].toUpper(), picker->SelectedValues[i]);
    }
    return r;
}

bool PrescriptionEntryPage::eventFilter(QObject* watched, QEvent* e)
{
    auto* picker = qobject_cast<TInputEditBDE*>(watched);
    // True swallows the event before the picker sees it; events of other widgets go on to the base
    // class.
    if (picker && std::find(m_pickers.begin(), m_pickers.end(), picker) != m_pickers.end() && pickerEvent(picker, e))
        return true;
    return PrescriptionPage::eventFilter(watched, e);
}

bool PrescriptionEntryPage::pickerEvent(TInputEditBDE* picker, QEvent* e)
{
    // Escape drops the choice and returns to the cell the picker covered.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        const int row = m_pickRow;
        const int column = pickerColumn(picker);
        closePicker(picker);
        m_lineGrid->setFocus();
        m_lineGrid->GoTo(row, column);
        return true;
    }
    if (e->type() == QEvent::FocusOut && m_sheet.pickersCloseOnFocusOut) {
        const auto reason = static_cast<QFocusEvent*>(e)->reason();
        // The hint list takes the focus while the doctor chooses: the picker stays open.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason &&
            !(picker->hintWindow() && picker->hintWindow()->isVisible()))
            QMetaObject::invokeMethod(
                this,
                [this, picker] {
                    if (picker->isVisible() && !picker->hasFocus())
                        closePicker(picker);
                },
                Qt::QueuedConnection);
    }
    return false;
}

// ---- keys of the grid -----------------------------------------------------------------------

bool PrescriptionEntryPage::gridKey(QKeyEvent* e)
{
    // The sheet's own keys come first and work outside editing too; everything below needs an open
    // entry.
    if (sheetKey(e))
        return true;
    if (!editing())
        return false;
    const QModelIndex current = m_lineGrid->currentIndex();
    const int k = e->key();
    // Insert is swallowed without effect.
    if (k == Qt::Key_Insert)
        return true;
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        // From a cell's editor the key comes on after the editor took it; the editor's
        // own close moves on.
        QWidget* focus = QApplication::focusWidget();
        if (!(focus && focus->parentWidget() == m_lineGrid->viewport()))
            enterNext();
        return true;
    }
    // Handled before the test for a current cell, so that Tab does not carry the focus out of the
    // grid when none is current.
    if ((k == Qt::Key_Tab || k == Qt::Key_Backtab) && m_sheet.tabWalksCells)
        return tabKey(e, current);
    if (!current.isValid())
        return false;
    const int row = current.row();
    if (k == Qt::Key_Down)
        return downKey(row, current.column());
    if (k == Qt::Key_Delete && (e->modifiers() & Qt::ControlModifier)) {
        deleteLineAt(row);
        return true;
    }
    const QString t = e->text();
    // Keys without text and shortcuts with Ctrl or Alt are left to the grid; only real typing
    // reaches typedKey.
    if (t.isEmpty() || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    return typedKey(e, row, current.column());
}

bool PrescriptionEntryPage::tabKey(QKeyEvent* e, const QModelIndex& current)
{
    if (!current.isValid())
        return true;
    // Backtab and Shift+Tab both go backwards.
    const int step = e->key() == Qt::Key_Backtab || (e->modifiers() & Qt::ShiftModifier) ? -1 : 1;
    int r = current.row(), c = current.column() + step;
    // Passing a row's end goes on in the next row. With 10 columns, Tab in row 2, column 9 leads
    // to row 3, column 0, and Shift+Tab from there leads back.
    if (c >= m_lines.columnCount()) {
        c = 0;
        ++r;
    } else if (c < 0) {
        c = m_lines.columnCount() - 1;
        --r;
    }
    // Before the first cell or after the last the cursor stays put: Shift+Tab in row 0, column 0
    // gives row -1 and no move.
    if (r >= 0 && r < m_lines.rowCount())
        m_lineGrid->GoTo(r, c);
    return true;
}
