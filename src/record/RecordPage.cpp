/*
 * Builds and runs the page on which a doctor writes, reads, deletes and steps through visit
 * records. The frame passed to Attach supplies the database session, the open visit and the shared
 * command buttons; until then an empty fallback visit is used and database work is skipped. One
 * diagnosis grid widget is moved between the first-visit and follow-up sheets, while the diagnoses
 * live in lists shared with the prescription side, so list editing and record editing are separate
 * states. A save pulls the controls into a draft through collectDraft, sends refusals back through
 * focusField and finishes in recordSaved.
 */
#include "record/RecordPage.h"
#include "common/PageTag.h"
#include "common/DiagnosisKinds.h"
#include "record/RecordPageParts.h"
#include "common/VisitContext.h"

#include "common/DbErrorText.h"
#include "common/ReportCardOpening.h"
#include "common/SharedRoutines.h"
#include "common/RecordTemplates.h"
#include "common/UnpaidPrescriptions.h"
#include "common/VisitRecords.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "db/Parameter.h"
#include "core/ProgramFolder.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "db/UnitOfWork.h"
#include "core_ui/FieldFocus.h"
#include "core_ui/ModalDialogs.h"
#include "core_ui/WindowRegistry.h"
#include "print/PageModel.h"
#include "print/PrintRoutines.h"
#include "print/RecordPrintPreview.h"
#include "record/DiagnosisGrids.h"
#include "record/RecordDocuments.h"
#include "record/RecordRules.h"
#include "widgets/CachedRowsModel.h"
#include "widgets/DictGrid.h"
#include "widgets/InputControls.h"
#include "common/RecordText.h"
#include "widgets/RecordTextDocument.h"
#include "widgets/RichTextToolbar.h"
#include "widgets/RtfCodec.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QCursor>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QItemSelectionModel>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace RecordPageParts {

QLabel* RpLabel(QWidget* parent, const QString& text)
{
    return new QLabel(text, parent);
}

// The validator is a child of the edit and is freed with it. The pattern restricts what can be
// typed, and maxLength caps the number of characters independently of it.
QLineEdit* RpVital(QWidget* parent, const QString& name, const char* pattern, int maxLength)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setFixedWidth(44);
    e->setAlignment(Qt::AlignCenter);
    e->setMaxLength(maxLength);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QString::fromLatin1(pattern)), e));
    return e;
}

// A date edit of the record page: "YYYY.MM.DD" or empty.
QLineEdit* RpDateEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    // With this mask an edit without digits still returns its two dots as text, so emptiness has
    // to be tested on the digits and not on text().
    e->setInputMask(QStringLiteral("0000.00.00;_"));
    e->setFixedWidth(96);
    return e;
}

QString RpDateText(const QDate& d)
{
    return d.isValid() ? d.toString(QStringLiteral("yyyy.MM.dd")) : QString();
}

// Reduces masked text to its digits: "2024.03.05" gives "20240305", and the ".." of an empty date
// edit gives an empty string.
QString RpDigits(const QString& text)
{
    QString digits;
    for (QChar c : text)
        if (c.isDigit())
            digits += c;
    return digits;
}

// A section as stored: shown, and kept byte for byte until the doctor edits it.
void RpSetRich(QTextEdit* edit, const QByteArray& rtf)
{
    LoadStoredRtf(*edit->document(), rtf);
}

// The counterpart of RpSetRich; collectDraft reads the rich sections through it, so what was
// loaded and left unedited goes back unchanged.
QByteArray RpRich(const QTextEdit* edit)
{
    return StoredRtf(*edit->document());
}

// The trimmed text of a value read into an edit (null as empty).
QString RpValue(const QString& v)
{
    return v.trimmed();
}

// The entry of an appointment kind stored as YYLBID: the kinds' codes are texts ("02")
// while the registration keeps the number the save cast them to (2).
int RpKindIndex(const QStringList& codes, const QString& stored)
{
    bool storedIsNumber = false;
    const qlonglong number = stored.trimmed().toLongLong(&storedIsNumber);
    for (qsizetype i = 0; i < codes.size(); ++i) {
        bool codeIsNumber = false;
        const qlonglong code = codes.at(i).trimmed().toLongLong(&codeIsNumber);
        // Numbers are compared when both sides parse, so a stored "2" finds the code "02". If
        // either side is no number the trimmed texts must be equal, and the first match wins.
        if (storedIsNumber && codeIsNumber ? code == number : codes.at(i).trimmed() == stored.trimmed())
            return int(i);
    }
    // No match gives -1, which as a combo index means no selection.
    return -1;
}

// The infectious-disease card controls start hidden: the window's layout shows them.
QCheckBox* RpCardBox(QWidget* parent, const char* name)
{
    auto* box = new QCheckBox(QStringLiteral("传染病"), parent);
    box->setObjectName(QLatin1String(name));
    box->hide();
    return box;
}

QPushButton* RpCardButton(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->hide();
    return b;
}

// The TCM category a new row starts with, and the other one.
TcmCategory RpDefaultTcmCategory()
{
    return FirstTcmCategory(WsParams.TcmSyndromeFirst);
}

// Derived from the default category, so the two helpers cannot both return the same setting's
// first choice after the workstation setting changes.
TcmCategory RpOtherTcmCategory()
{
    return OtherTcmCategory(RpDefaultTcmCategory());
}

}  // namespace RecordPageParts

using namespace RecordPageParts;

// The parts receive callbacks instead of values because the edit flag and the visit change during
// the page's life. The callbacks go through visit(), which also works before Attach. Widgets are
// built first, then signals are connected, and last the page is cleared and locked, so it starts
// empty and read-only.
RecordPage::RecordPage(DiagnosisLists& lists, QWidget* parent)
    : QWidget(parent), m_lists(lists), m_diagnosisPart(lists, [this] { return EditFlag(); }),
      m_card([this](const ReportCardOpening& opening) { ShowReportCard(opening, this); }),
      m_infectiousPart(
          lists, [this] { return EditFlag(); }, m_card),
      m_recordPart([this] { return EditFlag(); })
{
    setObjectName(QStringLiteral("tsJBXX"));
    EnsureTemplateFonts();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    buildHeader(layout);
    buildToolbar(layout);

    ui.PgConBl = new QTabWidget(this);
    ui.PgConBl->setObjectName(QStringLiteral("PgConBl"));
    layout->addWidget(ui.PgConBl, 1);
    m_grids = new DiagnosisGrids(lists, this);
    // The grids keep their own two sheets; the page shows the sheet of its sub-page.
    m_grids->FollowPageSheets();
    buildSheets();
    buildBrowse();
    buildMenus();
    ui.StatusBar = new QStatusBar(this);
    ui.StatusBar->setObjectName(QStringLiteral("StatusBar"));
    ui.StatusBar->setSizeGripEnabled(false);
    for (int i = 0; i < 2; ++i) {
        auto* panel = new QLabel(ui.StatusBar);
        panel->setObjectName(QStringLiteral("StatusBarPanel%1").arg(i));
        panel->setMinimumWidth(80);
        ui.StatusBar->addWidget(panel);
    }
    layout->addWidget(ui.StatusBar);

    // Connected after the sheets are built, because adding the first tab to a QTabWidget already
    // emits currentChanged and the handler needs the grid slots. The grids are therefore placed
    // once by hand on the next line.
    connect(ui.PgConBl, &QTabWidget::currentChanged, this, &RecordPage::onSubPageChanged);
    placeGrids();
    FCurRichEdit = ui.REdtBs;
    ui.RichBar->SetTarget(ui.REdtBs);

    connect(ui.BtnZDFL, &QPushButton::clicked, this, &RecordPage::BtnZDFLClick);
    for (QPushButton* b : {ui.BtnAdd_CZ, ui.BtnAdd_FZ})
        connect(b, &QPushButton::clicked, this, [this, b] { BtnAddCardClick(b == ui.BtnAdd_CZ); });
    // Gives the address of the card data inside the current visit, looked up at each call because
    // the frame may be attached later; null without a frame.
    m_card.SetVisitCard([this]() -> ReportCardOpening* { return m_frame ? &visit().ReportCard : nullptr; });
    for (QPushButton* b : {ui.BtnUPDATE_CZ, ui.BtnUPDATE_FZ})
        connect(b, &QPushButton::clicked, this, &RecordPage::BtnUpdateCardClick);
    for (QCheckBox* box : {ui.CheckCRB_CZ, ui.CheckCRB_FZ})
        connect(box, &QCheckBox::clicked, this, [this, box] { CheckCrbClick(box); });
    // The card controls follow the editing state of the diagnosis lists, not the record's edit
    // flag, so they are also usable while diagnoses are typed beside a prescription.
    m_lists.onEditingChanged = [this] {
        m_grids->EditingChanged();
        ui.BtnZDFL->setEnabled(m_lists.Editing());
        SetCRBComponentReadOnly(!m_lists.Editing());
    };
    buildDiagnosisGridRules();
    // True after stepping to another visit's record. An unset record id counts as the open visit's
    // own.
    m_diagnosisPart.recordOfOtherVisit = [this] {
        return !visit().CurOperYwdh.RecordId.isNone() && visit().CurOperYwdh.RecordId != visit().CurGhxx.GHID00;
    };
    // A refused diagnosis is focused only while the record page is in front; otherwise the cursor
    // would be taken from the page the doctor is working on.
    m_diagnosisPart.focus = [this](const DiagnosisLists::CheckPlace& p) {
        if (m_frame && m_frame->ActiveTag() != PageTag::Record)
            return;
        if (p.tcm)
            m_grids->FocusTcm(p.row, p.column);
        else
            m_grids->FocusWestern(p.row, p.column);
    };
    m_recordPart.collect = [this](RecordDraft& d) { collectDraft(d); };
    m_recordPart.focus = [this](RecordField f) { focusField(f); };
    // The phone typed in the patient panel takes precedence, even when it is empty; the stored
    // patient phone is used when no panel values are supplied.
    m_recordPart.phone = [this] {
        const std::optional<PatientPanelValues> panel = PatientPanel ? PatientPanel() : std::nullopt;
        return panel ? panel->phone : visit().CurBrxx.BRDH00;
    };
    m_recordPart.saved = [this](const RecordDraft& d, const QByteArray& composed) { recordSaved(d, composed); };
    ClearRecordPage();
    // Runs after ClearRecordPage and also switches the lists' editing off, so page and lists start
    // in the same state.
    SetReadOnly(true);
}

RecordPage::~RecordPage() = default;

// ---- small helpers ------------------------------------------------------------------------

DbSession* RecordPage::session() const
{
    // Null until Attach has supplied a frame; callers that reach the database test for it first.
    return m_frame ? &m_frame->Session() : nullptr;
}

// The registration the window has open. CurOperYwdh.RecordId is the record on display, which
// differs from this after stepping to another visit; comparing the two decides whether a record
// may be edited or deleted.
DbId RecordPage::openVisit() const
{
    return visit().CurGhxx.GHID00;
}

// Any nonzero flag counts as editing; NewDocument sets 2. This can be false while
// m_lists.Editing() is true, namely when diagnoses are typed beside a prescription.
bool RecordPage::editing() const
{
    return visit().EditFlagRecord != 0;
}

bool RecordPage::firstVisitActive() const
{
    return ui.PgConBl->currentWidget() == ui.TsCz;
}

bool RecordPage::followUpActive() const
{
    return ui.PgConBl->currentWidget() == ui.TsFz;
}

bool RecordPage::browseActive() const
{
    return ui.PgConBl->currentWidget() == ui.TsBlnr;
}

// Tells the lists and grids who writes and for which visit. The frame's doctor and department are
// used when there is a frame, else those of the login. It must run again when the visit or doctor
// changes, which is why ShowPage, NewDocument and WindowActivated all call it.
void RecordPage::setWriter()
{
    m_lists.SetWriter({m_frame ? m_frame->State().FDoctorId : QString::number(Login().CurEmpNo), Login().CurEmpName,
                       m_frame ? m_frame->State().FDeptId : QString::number(Login().CurDeptNo), visit().CurGhxx.GHID00,
                       visit().CurGhxx.GHH000});
    const DiagnosisWriter& w = m_lists.Writer();
    // The ids are kept as text in the writer; text that is no number becomes 0 here.
    m_grids->SetContext(session(), w.doctorId.toLongLong(), w.deptId.toLongLong(), visit().CurBrxx.BRID00);
    m_grids->SetDiagnosisPickerFilter(QLatin1Char(WsParams.YS_ZDCYZD));
}

// ---- the diagnosis grids' rules -------------------------------------------------------------

void RecordPage::buildDiagnosisGridRules()
{
    // A western diagnosis of an infectious disease is drawn in red, every cell of its row.
    m_lists.Western().rowColour = [this](int row) {
        return m_lists.Western().text(row, QStringLiteral("SFCRB0")).trimmed() == QStringLiteral("1") ? QColor(Qt::red)
                                                                                                      : QColor();
    };
    // The category lock, on entering the first-visit grid and on every move in the list.
    m_grids->WesternGrid()->installEventFilter(this);
    for (DictGrid* g : {m_grids->WesternGrid(), m_grids->WesternGrid(true)})
        connect(g->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { lockWesternCategory(); });

    ui.PCyzd = new QMenu(this);
    ui.PCyzd->setObjectName(QStringLiteral("PCyzd"));
    ui.MitemGrcyzd = ui.PCyzd->addAction(QStringLiteral("个人常用字典"));
    ui.MitemGrcyzd->setObjectName(QStringLiteral("MitemGrcyzd"));
    ui.MitemKscyzd = ui.PCyzd->addAction(QStringLiteral("科室常用字典"));
    ui.MitemKscyzd->setObjectName(QStringLiteral("MitemKscyzd"));
    for (QAction* a : {ui.MitemGrcyzd, ui.MitemKscyzd}) {
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, a] { MitemCyzdClick(a); });
    }
    ui.PCyzd->addSeparator();
    ui.MitemZDDYZJ = ui.PCyzd->addAction(QStringLiteral("诊断对应本院制剂"));
    ui.MitemZDDYZJ->setObjectName(QStringLiteral("MitemZDDYZJ"));
    connect(ui.MitemZDDYZJ, &QAction::triggered, this, [this] {
        // The item does nothing when no handler has been set.
        if (OpenPreparations)
            OpenPreparations();
    });
    for (DictGrid* g :
         {m_grids->WesternGrid(), m_grids->TcmGrid(), m_grids->WesternGrid(true), m_grids->TcmGrid(true)}) {
        g->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(g, &QWidget::customContextMenuRequested, this, [this, g](const QPoint& at) {
            // The ticks are refreshed before the menu opens, so they show the scope in force. The
            // position is in viewport coordinates, as Qt reports it for scroll areas, hence the
            // mapping through the viewport.
            PCyzdPopup();
            ui.PCyzd->popup(g->viewport()->mapToGlobal(at));
        });
    }

    // Tab and Shift+Tab from each grid to the section the doctor writes next or before.
    m_grids->tabTarget = [this](DictGrid* grid, bool forward) -> QWidget* {
        if (grid == m_grids->TcmGrid())
            return forward ? static_cast<QWidget*>(m_grids->WesternGrid()) : ui.REdtJyjc;
        if (grid == m_grids->WesternGrid())
            return forward ? static_cast<QWidget*>(ui.REdtCl) : m_grids->TcmGrid();
        if (grid == m_grids->TcmGrid(true)) {
            if (forward)
                return m_grids->WesternGrid(true);
            // isVisibleTo asks whether the editor would show once its sheet does, so the choice
            // does not depend on the window being visible at the moment. With the examination
            // editor or its panel hidden, Shift+Tab goes to the section before it.
            return ui.REdtFztgjc->isVisibleTo(ui.TsFz) && ui.PnlFzTgjc->isVisibleTo(ui.TsFz) ? ui.REdtFztgjc
                                                                                             : ui.REdtBqbh;
        }
        if (grid == m_grids->WesternGrid(true))
            return forward ? static_cast<QWidget*>(ui.REdtFzcl) : m_grids->TcmGrid(true);
        // A grid that is none of the four has no target here.
        return nullptr;
    };
}

void RecordPage::lockWesternCategory()
{
    if (!WsParams.YS_ZDSHBXZZD)
        return;
    CachedRowsModel& w = m_lists.Western();
    // The lock is set on the western list itself, which serves both sheets. It is set again at
    // each row move, and without the setting this method leaves the column as it is.
    w.setColumnReadOnly(w.columnOf(QStringLiteral("ZZDBZ0")), true);
}

// Brings the two dictionary items in line with the settings before the menu is shown. When the
// doctor may not choose, both are disabled and their ticks stay as they were.
void RecordPage::PCyzdPopup()
{
    const bool offered = WsParams.YS_SFXSGXZD != Yn::No;
    ui.MitemGrcyzd->setEnabled(offered);
    ui.MitemKscyzd->setEnabled(offered);
    if (!offered)
        return;
    // Code '1' ticks the department item and '2' the personal one; other codes leave both off.
    // setChecked does not emit triggered, so this does not run MitemCyzdClick.
    ui.MitemKscyzd->setChecked(WsParams.YS_ZDCYZD == '1');
    ui.MitemGrcyzd->setChecked(WsParams.YS_ZDCYZD == '2');
}

// The item's tick flips (the action did it) and the other goes off; the western picker
// and the TCM disease picker follow: the doctor's own lists, the department's or all.
void RecordPage::MitemCyzdClick(QAction* item)
{
    QAction* other = item == ui.MitemGrcyzd ? ui.MitemKscyzd : ui.MitemGrcyzd;
    // The other item is cleared only when this one was ticked. Unticking the ticked item thus
    // leaves both off, which selects the full dictionary.
    if (item->isChecked())
        other->setChecked(false);
    const bool own = ui.MitemGrcyzd->isChecked();
    const bool dept = ui.MitemKscyzd->isChecked();
    // The two pickers number the same choice differently: personal is '2' for the western picker
    // and '0' for the TCM one, department is '1' and '2', all is '0' and '1'. A new scope needs a
    // code in both.
    const char scope = own ? '2' : dept ? '1' : '0';
    m_grids->SetDiagnosisPickerFilter(QLatin1Char(scope));
    m_grids->SetTcmDiseasePickerSource(QLatin1Char(own    ? '0'
                                                   : dept ? '2'
                                                          : '1'),
                                       Login().CurEmpName, Login().CurDeptName);
    // Kept in the settings so that the next setWriter applies the same scope again; otherwise
    // returning to the page would undo the choice.
    WsParams.YS_ZDCYZD = scope;
}

// ---- diagnoses' class and the infectious-disease card ---------------------------------------

void RecordPage::SetCardShower(InfectiousCard::CardShower shower)
{
    m_card.SetShower(std::move(shower));
}

void RecordPage::BtnZDFLClick()
{
    if (!m_lists.Editing())
        return;
    m_grids->OpenIcdPicker(m_grids->WesternGridInFront(), QString());
}

// Sets the card controls from the editing state and the database. Read-only, or without a frame,
// all six are disabled and the ticks are left alone. Otherwise a visit that has a card can have it
// modified and a visit without one can have it added, so the add and modify buttons are not
// enabled together.
void RecordPage::SetCRBComponentReadOnly(bool readOnly)
{
    const std::initializer_list<QWidget*> all{ui.CheckCRB_CZ, ui.BtnAdd_CZ, ui.BtnUPDATE_CZ,
                                              ui.CheckCRB_FZ, ui.BtnAdd_FZ, ui.BtnUPDATE_FZ};
    if (readOnly || !m_frame) {
        for (QWidget* w : all)
            w->setEnabled(false);
        return;
    }
    bool hasCard = false;
    try {
        // Looked up again on each call, since a card may have been added in between. A failed
        // lookup is shown to the user and leaves hasCard false.
        hasCard = !InfectiousCard::VisitCardId(m_frame->Session(), visit().CurGhxx.GHID00).isEmpty();
    } catch (const DbError& e) {
        ShowDBError(QString(), e);
    }
    for (QCheckBox* box : {ui.CheckCRB_CZ, ui.CheckCRB_FZ}) {
        box->setEnabled(!hasCard);
        // setChecked does not emit clicked, so showing the state here does not open the question
        // of CheckCrbClick.
        box->setChecked(hasCard);
    }
    for (QPushButton* b : {ui.BtnAdd_CZ, ui.BtnAdd_FZ})
        b->setEnabled(!hasCard);
    for (QPushButton* b : {ui.BtnUPDATE_CZ, ui.BtnUPDATE_FZ})
        b->setEnabled(hasCard);
}

void RecordPage::BtnAddCardClick(bool firstVisit)
{
    if (!m_frame)
        return;
    try {
        m_card.AddCard(m_frame->Session(), visit().CurGhxx.GHID00, visit().CurGhxx.GHH000, firstVisit);
    } catch (const DbError& e) {
        ShowDBError(QString(), e);
    }
    // The state is read again after a failure or an abandoned card too, so the tick and the
    // buttons show what is stored and not what was attempted.
    SetCRBComponentReadOnly(!m_lists.Editing());
}

void RecordPage::BtnUpdateCardClick()
{
    if (!m_frame)
        return;
    try {
        m_card.ModifyCard(m_frame->Session(), visit().CurGhxx.GHID00, visit().CurGhxx.GHH000);
    } catch (const DbError& e) {
        ShowDBError(QString(), e);
    }
}

// Ticking the box offers to write the card. A disabled add button on the same sheet means
// read-only or a card already present, and then nothing is asked. After a yes, BtnAddCardClick
// resets the tick according to whether a card now exists.
void RecordPage::CheckCrbClick(QCheckBox* box)
{
    const QPushButton* add = box == ui.CheckCRB_FZ ? ui.BtnAdd_FZ : ui.BtnAdd_CZ;
    if (!m_frame || visit().CurGhxx.GHH000.trimmed().isEmpty() || !box->isChecked() || !add->isEnabled())
        return;
    if (ShowYesNo(QStringLiteral("是否填写传染病报告"), caption()))
        BtnAddCardClick(add == ui.BtnAdd_CZ);
}

// Moves the single grid widget into the sheet in front. The browse sheet has no slot of its own,
// so the grids then rest in the first-visit sheet.
void RecordPage::placeGrids()
{
    QVBoxLayout* slot = followUpActive() ? m_followUpGridSlot : m_firstVisitGridSlot;
    // When the grids already sit in the right sheet they are not taken out and added again.
    // Otherwise they leave the old layout before the new one adopts them.
    if (m_grids->parentWidget() != slot->parentWidget()) {
        if (QLayout* old = m_grids->parentWidget() ? m_grids->parentWidget()->layout() : nullptr)
            old->removeWidget(m_grids);
        slot->addWidget(m_grids);
    }
    m_grids->ShowSheet(followUpActive());
    // Changing a widget's parent hides it in Qt, so it has to be shown again after the move.
    m_grids->show();
}

void RecordPage::onSubPageChanged(int)
{
    // The grids are placed before the sheet's own show routine runs, so that routine finds them in
    // the sheet now in front.
    placeGrids();
    if (followUpActive())
        TsFzShow();
    else if (browseActive())
        TsBlnrShow();
}

// Panels, grids and lists are switched together, so the lists' idea of whether TCM diagnoses are
// shown matches what the doctor sees.
void RecordPage::setTcmPanels(bool shown)
{
    m_grids->SetTcmShown(shown);
    ui.PnlSxmx->setVisible(shown);
    ui.PnlFzSxmx->setVisible(shown);
    m_lists.SetTcmShown(shown);
}

void RecordPage::setDateTimeMask(bool toMinute)
{
    ui.MEdtJzrq->setInputMask(QString::fromUtf8(toMinute ? kToMinuteMask : kToHourMask));
}

// Fills the tongue and pulse boxes of both sheets the first time a session is available; later
// calls return at once. One list is read per kind and shared by the first-visit and follow-up box,
// names and codes being parallel lists.
void RecordPage::fillDictionaryCombos()
{
    if (m_dictionariesFilled || !session())
        return;
    m_dictionariesFilled = true;
    const std::vector<std::pair<const char*, std::vector<TExpandComboBox*>>> lists{
        {"SZ0000", {ui.ECmbSz, ui.ECmbFzSz}},
        {"ST0000", {ui.ECmbSt, ui.ECmbFzst}},
        {"MX0000", {ui.EcmbMx, ui.ECmbFzMx}}};
    for (const auto& [kind, boxes] : lists) {
        const DictionaryList l = ReadTonguePulseList(*session(), QString::fromLatin1(kind));
        for (TExpandComboBox* b : boxes) {
            b->clear();
            b->addItems(l.names);
            b->Values = l.codes;
            // An empty combo box selects its first entry when items are added; without this reset
            // and the blank text, a finding nobody entered would appear chosen.
            b->setCurrentIndex(-1);
            b->setEditText(QString());
        }
    }
}

// Shows the appointment date only for a kind whose flag is 0. With flags {1, 0}, entry 0 hides the
// date and entry 1 shows it. No selection, a hidden panel or an index beyond the flags also hides
// it.
void RecordPage::appointmentChanged(bool firstVisit)
{
    TExpandComboBox* kind = firstVisit ? ui.ExCBox_CZ_YYLB : ui.ExCBox_FZ_YYLB;
    QWidget* panel = firstVisit ? ui.Pnl_CZ_YYLB : ui.Pnl_FZ_YYLB;
    QLineEdit* date = firstVisit ? ui.DateEdit_CZ_YYRQ : ui.DateEdit_FZ_YYRQ;
    // Used without a frame: its single flag is not 0, so the date stays hidden.
    const std::vector<int> none{-1};
    const std::vector<int>& flags = !m_frame ? none
                                             : (firstVisit ? m_frame->State().FFirstVisitAppointmentFlags
                                                           : m_frame->State().FFollowUpAppointmentFlags);
    const int i = kind->currentIndex();
    // isHidden tests whether the panel itself was hidden; isVisible would also be false while the
    // whole page is not on screen.
    date->setVisible(i >= 0 && !panel->isHidden() && i < int(flags.size()) && flags.at(size_t(i)) == 0);
}

// ---- the page in the window ---------------------------------------------------------------

void RecordPage::Attach(IEncounterFrame* frame)
{
    m_frame = frame;
}

// Applies the workstation settings and may be called again on a page in use: the chosen
// appointment kind is carried over a refill of its list.
void RecordPage::ApplySettings(const EncounterPageSettings& settings)
{
    m_settings = settings;
    ui.RichBar->setVisible(settings.recordToolbar);
    ui.BtnZDFL->setVisible(settings.diagnosisClassButton);
    if (!settings.resultMenuCaption.isEmpty())
        ui.N_JYJCBGCX->setText(settings.resultMenuCaption);
    for (QWidget* w : std::initializer_list<QWidget*>{ui.CheckCRB_CZ, ui.BtnAdd_CZ, ui.BtnUPDATE_CZ, ui.CheckCRB_FZ,
                                                      ui.BtnAdd_FZ, ui.BtnUPDATE_FZ})
        w->setVisible(settings.infectiousControls);
    for (QTextEdit* e : m_sections) {
        QFont f = e->document()->defaultFont();
        f.setFamilies({QStringLiteral("宋体")});
        // A size of 0 or less falls back to 11 points. The document's default font affects text
        // that carries no font size or family of its own.
        f.setPointSize(settings.recordFontSize > 0 ? settings.recordFontSize : 11);
        e->document()->setDefaultFont(f);
    }
    const bool sides = settings.diagnosisSideColumns;
    for (DictGrid* g : {m_grids->WesternGrid(), m_grids->WesternGrid(true)}) {
        g->setColumnHidden(m_lists.Western().columnOf(QStringLiteral("FWMC00")), !sides);
        g->setColumnHidden(m_lists.Western().columnOf(QStringLiteral("BWMC00")), !sides);
    }
    const bool kinds = !settings.appointmentKindNames.isEmpty();
    for (TExpandComboBox* c : {ui.ExCBox_CZ_YYLB, ui.ExCBox_FZ_YYLB}) {
        const QSignalBlocker block(c);
        // The selection is remembered by code because its position may change in the new list. If
        // the code is gone, the first kind is selected, or none when the list is empty.
        const QString was = c->currentValue();
        c->clear();
        c->addItems(settings.appointmentKindNames);
        c->Values = settings.appointmentKindCodes;
        const qsizetype at = c->Values.indexOf(was);
        c->setCurrentIndex(at >= 0 ? int(at) : (kinds ? 0 : -1));
    }
    ui.Pnl_CZ_YYLB->setVisible(kinds);
    ui.Pnl_FZ_YYLB->setVisible(kinds);
    // The combo signals were blocked during the refill, so the date edits are updated by hand.
    // This must follow the panels' setVisible, since appointmentChanged tests whether the panel is
    // hidden.
    appointmentChanged(true);
    appointmentChanged(false);
    const bool simple = settings.simpleMode;
    ui.PgConBl->setTabText(ui.PgConBl->indexOf(ui.TsCz), simple ? QStringLiteral("就诊") : QStringLiteral("初诊"));
    ui.PgConBl->setTabVisible(ui.PgConBl->indexOf(ui.TsBlnr), !simple);
    if (simple)
        ui.PgConBl->setTabVisible(ui.PgConBl->indexOf(ui.TsFz), false);
}

// Called when the page comes to the front. It takes one of three ways: keep diagnoses being typed
// for a prescription, empty the lists when no visit is open, or load the open visit's record.
void RecordPage::ShowPage()
{
    // The shared buttons speak of visits here (the prescription sheets rename them).
    if (m_frame) {
        m_frame->SetCommandCaption(EncounterCommand::TBtnPrev, QStringLiteral("上一诊(&F)"));
        m_frame->SetCommandCaption(EncounterCommand::TBtnLast, QStringLiteral("下一诊(&N)"));
        m_frame->SetCommandCaption(EncounterCommand::TBtnEdit, QStringLiteral("编  辑(&E)"));
    }
    setWriter();
    fillDictionaryCombos();
    // While a prescription is written the diagnoses typed beside it stay, and the doctor
    // goes on in the western grid.
    if (m_lists.Editing() && !editing()) {
        // The last row is focused; with no rows, rowCount() - 1 would be -1, so it is raised to 0.
        const int last = std::max(0, m_lists.Western().rowCount() - 1);
        m_grids->FocusWestern(last, m_lists.Western().columnOf(QStringLiteral("ZDMC00")));
        return;
    }
    if (!m_frame)
        return;
    if (visit().CurGhxx.GHH000.trimmed().isEmpty() || visit().CurGhxx.GHID00.isNone()) {
        // A record being edited keeps its diagnoses even without an open registration.
        if (!editing())
            m_lists.Clear();
        return;
    }
    ShowVisitRecord(visit().CurGhxx.GHID00);
    m_frame->FocusCardNumber();
    if (WsParams.YS_BLJMMRZD)
        ui.ScrollBox2->verticalScrollBar()->setValue(64);
}

// Returns false when the deletion is refused, declined or fails, and true when it succeeded or
// there was nothing this page may delete. The silent exits come first, so the doctor sees a
// warning or question only for a record that could really be deleted.
bool RecordPage::DeleteCurrent()
{
    DbSession* db = session();
    if (!m_frame || !db)
        return true;
    VisitContext& v = visit();
    const QString ghh = v.CurGhxx.GHH000.trimmed();
    // Diagnoses in hand for a prescription being written would be saved back with it.
    if (ghh.isEmpty() || v.EditFlagRecord != 0 || m_lists.Editing())
        return true;
    // Only the open visit's own record is deleted, never an earlier one stepped to.
    if (!v.CurOperYwdh.RecordId.isNone() && v.CurOperYwdh.RecordId != openVisit())
        return true;
    // Diagnoses can exist without a record, so all three must be missing before there is nothing
    // to delete.
    if (!m_frame->State().FRecordExists && m_lists.Western().rowCount() == 0 && m_lists.Tcm().rowCount() == 0)
        return true;
    // A workstation that keeps records never deletes one, and says nothing about it.
    if (WsParams.YS_SFXZSCBL)
        return true;
    if (v.CurGhxx.JZYS00.trimmed() != m_frame->State().FDoctorId.trimmed()) {
        ShowWarning(QStringLiteral("非本医师书写的病历,无权删除！"));
        return false;
    }
    const QString caption = this->caption();
    try {
        // Under this rule a visit with TCM prescriptions must keep its syndrome diagnosis, which
        // would be deleted along with the record.
        if (WsParams.TcmDiagnosisPairRule == YesNoM::M && VisitTcmPrescriptionCount(*db, v.CurGhxx.GHID00) > 0) {
            ShowWarning(QStringLiteral("对不起，系统已经定义在开具成药或者是草药处方后必须要中医证型类诊断,"
                                       "所以不能直接删除病人病历！"));
            return false;
        }
    } catch (const DbError& e) {
        ShowDBError(caption, e);
        return false;
    }
    if (!AskYesNo(QStringLiteral("真的要删除挂号号为\"") + v.CurGhxx.GHH000 + QStringLiteral("\"病人的病历?"),
                  QStringLiteral("询问")))
        return false;
    try {
        // The rows are deleted as one unit and committed at the end. An error skips the commit,
        // and the page keeps showing the record because it is cleared only afterwards.
        UnitOfWork work(*db);
        DeleteVisitRecordRows(*db, ghh);
        work.commit();
    } catch (const DbError& e) {
        ShowDBError(caption, e);
        return false;
    }
    ClearRecordPage();
    ShowPage();
    return true;
}

void RecordPage::ResetPage()
{
    // Forgotten first, so the next step backward or forward starts from the open visit and not
    // from a record of the previous one.
    visit().CurOperYwdh.RecordId = DbId();
    m_lists.SetEditing(false);
    ClearRecordPage();
}

// Starts a new first-visit record for the open registration; without one it does nothing. The edit
// flag is set before the buttons and the read-only state are changed, so whatever asks for it
// during those calls already sees a record being written.
void RecordPage::NewDocument()
{
    if (!m_frame || visit().CurGhxx.GHH000.trimmed().isEmpty())
        return;
    setWriter();
    // The mask must be in place before the text, because the twelve digits of date, hour and
    // minute are laid out through it.
    setDateTimeMask(true);
    ui.MEdtJzrq->setText(ServerNow().toString(QStringLiteral("yyyyMMddhhmm")));
    visit().EditFlagRecord = 2;
    ui.PgConBl->setTabVisible(ui.PgConBl->indexOf(ui.TsCz), true);
    ui.PgConBl->setCurrentWidget(ui.TsCz);
    ui.ChkBoxZRZY->setEnabled(true);
    m_frame->SetButtonState(OperMode::Add);
    m_frame->SetPageReadOnly(false, PageTag::Record);
    // Editing is switched on before the defaults are filled in and the first western row is
    // focused.
    m_lists.SetEditing(true);
    applyFirstVisitDefaults();
    m_grids->FocusWestern(0, m_lists.Western().columnOf(QStringLiteral("ZDMC00")));
}

void RecordPage::BeginEdit()
{
    if (!m_frame || visit().CurGhxx.GHH000.trimmed().isEmpty())
        return;
    BeginRecordEdit();
    // BeginRecordEdit may end without starting an edit; the flag tells, and the cursor is then
    // left where it was.
    if (!editing())
        return;
    m_grids->FocusWestern(0, m_lists.Western().columnOf(QStringLiteral("ZDMC00")));
}

// With activePage false only the typed diagnoses are dropped and the record on display stays. With
// true the page is also emptied and the visit's stored record loaded again.
void RecordPage::CancelEdit(bool activePage)
{
    // The typed diagnoses go with any cancelled edit (they may have been typed beside a
    // prescription).
    m_lists.CancelChanges();
    m_lists.SetEditing(false);
    if (!activePage)
        return;
    ClearRecordPage();
    if (m_frame && !visit().CurGhxx.GHH000.trimmed().isEmpty())
        ShowVisitRecord(visit().CurGhxx.GHID00);
}

// Locks or unlocks the inputs and colours them to match. Text edits become read-only so their text
// can still be selected and copied, while combo and check boxes are disabled. The lists follow at
// the end, which also updates the card controls through onEditingChanged.
void RecordPage::SetReadOnly(bool readOnly)
{
    // The setting keeps red in the lowest byte: 0xE8F3FF gives red 255, green 243, blue 232, the
    // same as the default used for 0 or less.
    const QColor colour = m_settings.readOnlyColour > 0
                              ? QColor(m_settings.readOnlyColour & 0xFF, (m_settings.readOnlyColour >> 8) & 0xFF,
                                       (m_settings.readOnlyColour >> 16) & 0xFF)
                              : QColor(255, 243, 232);
    auto paint = [readOnly, colour](QWidget* w) {
        QPalette p = w->palette();
        // Only the Base role is replaced; unlocking takes it back from the application palette, so
        // a changed theme is followed.
        p.setColor(QPalette::Base, readOnly ? colour : QApplication::palette().color(QPalette::Base));
        w->setPalette(p);
    };
    for (QTextEdit* e : m_sections) {
        e->setReadOnly(readOnly);
        paint(e);
    }
    for (QLineEdit* e : {ui.REdtZs, ui.UEdtWd, ui.UEdtXl, ui.UEdtHx, ui.UEdtSsy, ui.UEdtSzy, ui.UEdtFzWd, ui.UEdtFzXl,
                         ui.UEdtFzHx, ui.UEdtFzSsy, ui.UEdtFzSzy, ui.edtFBRQ00, ui.DateEdit1}) {
        e->setReadOnly(readOnly);
        paint(e);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui.ECmbSz, ui.ECmbSt, ui.EcmbMx, ui.ECmbFzSz, ui.ECmbFzst, ui.ECmbFzMx, ui.Check_CZ_LGBZ, ui.Check_FZ_LGBZ,
             ui.ExCBox_CZ_YYLB, ui.DateEdit_CZ_YYRQ, ui.ExCBox_FZ_YYLB, ui.DateEdit_FZ_YYRQ})
        w->setEnabled(!readOnly);
    paint(ui.redtBLNR);
    // This box is only switched off here. Unlocking does not enable it; NewDocument does so for a
    // new record.
    if (readOnly)
        ui.ChkBoxZRZY->setEnabled(false);
    m_lists.SetEditing(!readOnly);
}

// Steps to the patient's next or previous record, starting from the one on display or, when none
// is, from the open visit. At the end of the row the page stays and the button for that direction
// is disabled.
void RecordPage::navigateBrowse(bool next)
{
    DbSession* db = session();
    if (!db || visit().CurBrxx.BRID00.isNone())
        return;
    const DbId from = !visit().CurOperYwdh.RecordId.isNone() ? visit().CurOperYwdh.RecordId : openVisit();
    const DbId found = NeighbourRecordVisit(*db, visit().CurBrxx.BRID00, from, next);
    if (found.isNone()) {
        if (m_frame)
            m_frame->SetCommandEnabled(next ? EncounterCommand::TBtnLast : EncounterCommand::TBtnPrev, false);
        return;
    }
    visit().CurOperYwdh.RecordId = found;
    // While a record is being edited the page is not emptied before the other visit's record is
    // loaded.
    if (!editing())
        ClearRecordPage();
    LoadVisitRecord(found);
    if (m_frame) {
        // The record just left lies in the opposite direction, so that button can be enabled
        // without another query.
        m_frame->SetCommandEnabled(next ? EncounterCommand::TBtnPrev : EncounterCommand::TBtnLast, true);
        // Another visit's record is shown only: it is modified or deleted from its own visit.
        const bool own = found == openVisit();
        m_frame->SetCommandEnabled(EncounterCommand::TBtnEdit, own);
        m_frame->SetCommandEnabled(EncounterCommand::TBtnDel, own);
    }
    if (browseActive())
        TsBlnrShow();
}

// Loads an earlier or later record of the same kind as the sheet in front. The open visit's id is
// passed to the search separately, since the starting point moves on with each record quoted.
void RecordPage::Quote(bool next)
{
    DbSession* db = session();
    // Nothing is quoted into the composed text, nor without a patient.
    if (!db || browseActive() || visit().CurBrxx.BRID00.isNone())
        return;
    // "1" looks for first-visit records and "0" for follow-up ones, chosen by the sheet in front.
    const QString kind = ui.PgConBl->currentWidget() == ui.TsCz ? QStringLiteral("1") : QStringLiteral("0");
    const DbId from = !visit().CurOperYwdh.RecordId.isNone() ? visit().CurOperYwdh.RecordId : openVisit();
    const DbId found = NeighbourRecordVisitOfKind(*db, visit().CurBrxx.BRID00, from, next, kind, openVisit());
    if (found.isNone()) {
        if (m_frame)
            m_frame->SetCommandEnabled(next ? EncounterCommand::TBtnLast : EncounterCommand::TBtnPrev, false);
        return;
    }
    // Remembered so that pressing the button again goes on from the quoted record instead of
    // finding the same one.
    visit().CurOperYwdh.RecordId = found;
    LoadVisitRecord(found);
    // Both buttons follow the record quoted: each is on while a record of the kind lies that
    // way from it to be quoted next.
    if (m_frame) {
        const auto more = [&](bool after) {
            return !NeighbourRecordVisitOfKind(*db, visit().CurBrxx.BRID00, found, after, kind, openVisit()).isNone();
        };
        m_frame->SetCommandEnabled(EncounterCommand::TBtnPrev, more(false));
        m_frame->SetCommandEnabled(EncounterCommand::TBtnLast, more(true));
    }
}

void RecordPage::Browse(bool next)
{
    navigateBrowse(next);
}

int RecordPage::EditFlag() const
{
    return visit().EditFlagRecord;
}

// Editing cannot go on in the browse sheet, so the first-visit sheet is brought forward, or the
// follow-up sheet when the first-visit tab is hidden. Focus goes to the grid after that, when it
// sits in its final sheet.
void RecordPage::EditedPageActivated()
{
    if (browseActive())
        ui.PgConBl->setCurrentWidget(ui.PgConBl->isTabVisible(ui.PgConBl->indexOf(ui.TsCz)) ? ui.TsCz : ui.TsFz);
    m_grids->FocusWestern(0, m_lists.Western().columnOf(QStringLiteral("ZDMC00")));
}

// Does nothing when the browse tab is hidden, as it is in simple mode.
void RecordPage::LeaveBrowseSheet()
{
    if (!browseActive() || !ui.PgConBl->isTabVisible(ui.PgConBl->indexOf(ui.TsBlnr)))
        return;
    ui.PgConBl->setCurrentWidget(ui.PgConBl->isTabVisible(ui.PgConBl->indexOf(ui.TsCz)) ? ui.TsCz : ui.TsFz);
}

// F1 jumps to the western diagnoses of the sheet the record uses, first visit before follow-up.
// False means the key was not handled, so the caller can pass it on.
bool RecordPage::FunctionKey(int key)
{
    if (key != Qt::Key_F1 || !m_grids)
        return false;
    const bool firstVisit = ui.PgConBl->isTabVisible(ui.PgConBl->indexOf(ui.TsCz));
    if (!firstVisit && !ui.PgConBl->isTabVisible(ui.PgConBl->indexOf(ui.TsFz)))
        return false;
    ui.PgConBl->setCurrentWidget(firstVisit ? ui.TsCz : ui.TsFz);
    m_grids->ShowSheet(!firstVisit);
    DictGrid* grid = firstVisit ? m_grids->WesternGrid() : m_grids->WesternGrid(true);
    if (!grid)
        return false;
    // The current row is kept and only the column goes back to the first; without a current cell
    // row 0 is taken. An empty grid gets the focus without a current cell.
    const int row = grid->currentIndex().isValid() ? grid->currentIndex().row() : 0;
    if (grid->model() && grid->model()->rowCount() > 0)
        grid->setCurrentIndex(grid->model()->index(row, 0));
    grid->setFocus(Qt::ShortcutFocusReason);
    return true;
}

void RecordPage::WindowActivated()
{
    setWriter();
}

void RecordPage::FocusTcmDiagnoses()
{
    DictGrid* tcm = followUpActive() ? m_grids->TcmGrid(true) : m_grids->TcmGrid();
    // isVisibleTo(this) catches TCM grids switched off by setTcmPanels, and also the case where
    // their sheet is not in front.
    if (!tcm->isVisibleTo(this) || !tcm->isEnabled())
        return;
    m_grids->FocusTcm(0, m_lists.Tcm().columnOf(QStringLiteral("ZDMC00")));
}

QWidget* RecordPage::HistoryEditor() const
{
    return ui.REdtBs;
}

IEncounterPage::RecordEditorTexts RecordPage::RecordEntryTexts() const
{
    return {ui.REdtZs->text(), ui.REdtBs->toPlainText(), ui.REdtBqbh->toPlainText()};
}

// ---- the save -----------------------------------------------------------------------------

void RecordPage::collectDraft(RecordDraft& d)
{
    const bool first = !followUpActive();
    d.firstVisit = first;
    // The version travels with the draft, and recordSaved takes back the one the draft holds after
    // the save; the next save then starts from it.
    d.readVersion = m_recordVersion;
    d.dateDigits = RpDigits(ui.MEdtJzrq->text());
    d.complaint = ui.REdtZs->text();
    if (first) {
        d.TW0000 = ui.UEdtWd->text();
        d.XTCS00 = ui.UEdtXl->text();
        d.HXCS00 = ui.UEdtHx->text();
        d.SSY000 = ui.UEdtSsy->text();
        d.SZY000 = ui.UEdtSzy->text();
        d.SZ0000 = ui.ECmbSz->currentText();
        d.ST0000 = ui.ECmbSt->currentText();
        d.MX0000 = ui.EcmbMx->currentText();
        d.BS0000 = RpRich(ui.REdtBs);
        d.TGJC00 = RpRich(ui.REdtTgjc);
        d.SYSJC0 = RpRich(ui.REdtJyjc);
        d.ZDCLNR = RpRich(ui.REdtCl);
        d.onsetText = ui.edtFBRQ00->text();
        d.observed = ui.Check_CZ_LGBZ->isChecked();
    } else {
        d.TW0000 = ui.UEdtFzWd->text();
        d.XTCS00 = ui.UEdtFzXl->text();
        d.HXCS00 = ui.UEdtFzHx->text();
        d.SSY000 = ui.UEdtFzSsy->text();
        d.SZY000 = ui.UEdtFzSzy->text();
        d.SZ0000 = ui.ECmbFzSz->currentText();
        d.ST0000 = ui.ECmbFzst->currentText();
        d.MX0000 = ui.ECmbFzMx->currentText();
        d.BS0000 = RpRich(ui.REdtBqbh);
        d.TGJC00 = RpRich(ui.REdtFztgjc);
        d.ZDCLNR = RpRich(ui.REdtFzcl);
        d.onsetText = ui.DateEdit1->text();
        d.observed = ui.Check_FZ_LGBZ->isChecked();
    }
    // Handed over for a follow-up too, beside that sheet's own onset text in onsetText.
    d.firstVisitOnsetText = ui.edtFBRQ00->text();
    d.admissionDay = ui.ChkBoxZRZY->isChecked();
    TExpandComboBox* kind = first ? ui.ExCBox_CZ_YYLB : ui.ExCBox_FZ_YYLB;
    QWidget* panel = first ? ui.Pnl_CZ_YYLB : ui.Pnl_FZ_YYLB;
    QLineEdit* date = first ? ui.DateEdit_CZ_YYRQ : ui.DateEdit_FZ_YYRQ;
    // isHidden is used instead of isVisible, so the answer holds even if the page is not in front
    // when the save runs.
    d.appointment.panelVisible = !panel->isHidden();
    d.appointment.index = kind->currentIndex();
    d.appointment.code = kind->currentValue();
    d.appointment.text = kind->currentText();
    d.appointment.dateVisible = !date->isHidden();
    d.appointment.dateText = date->text();
    if (m_frame)
        d.appointment.flags =
            first ? m_frame->State().FFirstVisitAppointmentFlags : m_frame->State().FFollowUpAppointmentFlags;
    if (PatientPanel)
        d.patientPanel = PatientPanel();
    d.composeInput = composeInput(true);
}

// Puts the cursor into the field a save refused, on the sheet in use. The phone belongs to the
// patient panel and is reached through a callback, when one is set.
void RecordPage::focusField(RecordField f)
{
    const bool first = !followUpActive();
    switch (f) {
    case RecordField::AppointmentKind:
        FocusRefusedField(first ? ui.ExCBox_CZ_YYLB : ui.ExCBox_FZ_YYLB);
        break;
    case RecordField::AppointmentDate:
        FocusRefusedField(first ? ui.DateEdit_CZ_YYRQ : ui.DateEdit_FZ_YYRQ);
        break;
    case RecordField::Phone:
        if (FocusPhone)
            FocusPhone();
        break;
    case RecordField::OnsetDate: {
        // The follow-up sheet's own date when that is the one refused.
        const QString digits = RpDigits(ui.DateEdit1->text());
        // On a follow-up both onset dates are part of the draft, so the refused one must be worked
        // out: "20240230" is no date and points to the follow-up edit, while an empty or valid
        // text there leaves the first-visit edit.
        const bool followUpDate =
            !first && !digits.isEmpty() && !QDate::fromString(digits, QStringLiteral("yyyyMMdd")).isValid();
        FocusRefusedField(followUpDate ? ui.DateEdit1 : ui.edtFBRQ00);
        break;
    }
    case RecordField::None:
        break;
    }
}

// Brings the page in line with what was stored. The tab of the other visit kind is hidden because
// the record now has a kind, and the displayed record becomes the open visit's own, even if
// another one had been quoted before.
void RecordPage::recordSaved(const RecordDraft& d, const QByteArray& composed)
{
    m_recordVersion = d.readVersion;
    if (m_frame)
        m_frame->State().FRecordExists = true;
    ui.PgConBl->setTabVisible(ui.PgConBl->indexOf(d.firstVisit ? ui.TsFz : ui.TsCz), false);
    visit().CurOperYwdh.RecordId = openVisit();
    if (d.patientPanel) {
        // The two values are copied into the visit only under this setting; the panel's own
        // callback runs in either case.
        if (WsParams.YS_YSSFBJDZDXX == YesNoM::Yes) {
            visit().CurGhxx.ZDFF00 = d.patientPanel->ZDFF00;
            visit().CurGhxx.ZLFA00 = d.patientPanel->ZLFA00;
        }
        if (PatientPanelSaved)
            PatientPanelSaved(*d.patientPanel);
    }
    // An empty composed text leaves the browse sheet's contents as they were.
    if (!composed.isEmpty())
        RpSetRich(ui.redtBLNR, composed);
    // The modified marks are cleared before showSectionModified runs, so it finds no section
    // changed.
    for (QTextEdit* e : m_sections)
        e->document()->setModified(false);
    showSectionModified();
}

QString RecordPage::caption() const
{
    // Inside the main window's workspace the page's window() is the main window; its boxes
    // carry the encounter window's own title.
    return WindowCaption ? WindowCaption() : window()->windowTitle();
}

// Without a frame this is the page's own fallback visit, so callers need no null test; what they
// write there does not reach a window's visit.
VisitContext& RecordPage::visit()
{
    return m_frame ? m_frame->Visit() : m_noVisit;
}

const VisitContext& RecordPage::visit() const
{
    return m_frame ? m_frame->Visit() : m_noVisit;
}
