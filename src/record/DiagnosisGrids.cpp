/*
 * Builds a first-visit and a follow-up sheet, each with a TCM and a western grid, and runs the
 * keyboard entry of diagnoses in them. The sheets show the same two row models, so a row entered
 * on one is also on the other. A key passes from gridKey through DecideDiagnosisKey to a lookup
 * edit laid over the cell or to the modal ICD picker; the choice is written to the model and the
 * cursor moves on. The lookup edits are shared by the grids, so m_lookupGrid and m_lookupRow hold
 * the cell being served. SetContext supplies the session they query.
 */
#include "record/DiagnosisGrids.h"
#include "common/DiagnosisKinds.h"
#include "common/DbErrorText.h"
#include "common/PickerScopeFilters.h"
#include "common/StartupRoutines.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"
#include "db/Parameter.h"
#include "login/Session.h"
#include "core_ui/FieldFocus.h"
#include "core_ui/ModalDialogs.h"
#include "record/DiagnosisEntry.h"
#include "record/DiagnosisLists.h"
#include "record/InfectiousPrompts.h"
#include "record/TfrmICDBM.h"
#include "widgets/CachedRowsModel.h"
#include "widgets/DictGrid.h"
#include "widgets/InputEditBDE.h"

#include <QApplication>
#include <QComboBox>
#include <array>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputMethod>
#include <QKeyEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// How a diagnosis name is entered, as the key rules name it: "0" the lookup edit in the name
// cell, "1" the ICD picker, empty for a setting that is neither.
QString dxInputMode()
{
    switch (WsParams.DiagnosisNameInput) {
    case DiagnosisInput::Lookup:
        return QStringLiteral("0");
    case DiagnosisInput::Picker:
        return QStringLiteral("1");
    }
    // An empty mode matches neither input branch of DecideDiagnosisKey, so the keys it considers
    // are then swallowed in the western name column.
    return {};
}

// Creates a hidden lookup edit owned by parent. FieldList takes four strings per column, so its
// twelve entries make the three columns that FieldNumber states. The order counts: the handlers
// read SelectedValues[0] as nameField and SelectedValues[1] as codeField, so a column put in front
// would shift what they write into the row.
TInputEditBDE* dxLookup(QWidget* parent, const char* name, const QString& table, const QString& nameField,
                        const QString& codeField, const QString& nameTitle, const QString& codeTitle)
{
    auto* e = new TInputEditBDE(parent);
    e->setObjectName(QString::fromLatin1(name));
    TQueryOption o;
    o.TableName = table;
    o.FieldList = {nameField,
                   nameTitle,
                   QStringLiteral("200"),
                   QStringLiteral("是"),
                   codeField,
                   codeTitle,
                   QStringLiteral("80"),
                   QStringLiteral("是"),
                   QStringLiteral("PYSM00"),
                   QStringLiteral("拼音首码"),
                   QStringLiteral("80"),
                   QStringLiteral("是")};
    o.FieldNumber = 3;
    o.InputFieldBM = codeField;
    o.InputFieldMC = nameField;
    o.InputFieldPYM = QStringLiteral("PYSM00");
    o.InputFieldWBM = QStringLiteral("WBSM00");
    e->setQueryOption(o);
    e->InputFieldIndex = svPYM;
    e->hide();
    return e;
}

// The follow-up sheet's TCM grid names the syndrome category "证候" where the first-visit
// sheet's says "证型": one list, two captions.
class DxFollowUpTcmDelegate : public DictCellDelegate {
public:
    using DictCellDelegate::DictCellDelegate;
    QString displayText(const QVariant& value, const QLocale& locale) const override
    {
        // The exchange is made on the shown text, so the value stored in the model is the same on
        // both sheets.
        const QString text = DictCellDelegate::displayText(value, locale);
        return text == QStringLiteral("证型") ? QStringLiteral("证候") : text;
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = DictCellDelegate::createEditor(parent, option, index);
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            // setItemText changes the caption alone; the item's position and its user data stay as
            // the base class made them.
            const int at = box->findText(QStringLiteral("证型"));
            if (at >= 0)
                box->setItemText(at, QStringLiteral("证候"));
        }
        return editor;
    }
};

}  // namespace

// The grids point to the row models inside lists, so lists must outlive this widget.
DiagnosisGrids::DiagnosisGrids(DiagnosisLists& lists, QWidget* parent) : QWidget(parent), m_lists(lists)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PgConBl = new QTabWidget(this);
    PgConBl->setObjectName(QStringLiteral("PgConBl"));
    auto sheet = [this](const char* name, const char* caption, bool followUp) {
        auto* page = new QWidget(PgConBl);
        page->setObjectName(QString::fromLatin1(name));
        auto* row = new QHBoxLayout(page);
        row->setContentsMargins(2, 2, 2, 2);
        // makeGrid parents the grid to this widget; adding it to a layout below moves it to the
        // page or, for the first-visit TCM grid, into PnlZyzd.
        DictGrid* tcm = makeGrid(followUp ? "DbGridEhFzzyzd" : "DbGridEhZyzd", false, followUp);
        DictGrid* western = makeGrid(followUp ? "DBGridEhFzxyzd" : "DbgridEhXyzd", true, followUp);
        if (!followUp) {
            PnlZyzd = new QWidget(page);
            PnlZyzd->setObjectName(QStringLiteral("PnlZyzd"));
            auto* l = new QVBoxLayout(PnlZyzd);
            l->setContentsMargins(0, 0, 0, 0);
            l->addWidget(tcm);
            row->addWidget(PnlZyzd, 2);
            DbGridEhZyzd = tcm;
            DbgridEhXyzd = western;
        } else {
            row->addWidget(tcm, 2);
            DbGridEhFzzyzd = tcm;
            DBGridEhFzxyzd = western;
        }
        row->addWidget(western, 3);
        PgConBl->addTab(page, QString::fromUtf8(caption));
    };
    // The order fixes the tab indexes: 0 is the first visit, 1 the follow-up. ShowSheet,
    // FocusWestern, FocusTcm and WesternGridInFront rely on these numbers.
    sheet("TsCz", "初诊", false);
    sheet("TsFz", "复诊", true);
    layout->addWidget(PgConBl);

    InpEdtXyzd = new TInputEditBDE(this);
    InpEdtXyzd->setObjectName(QStringLiteral("InpEdtXyzd"));
    TQueryOption o;
    o.TableName = QStringLiteral("vw_ys_jbzdzd");
    // Sixteen strings for four columns. The fourth, SFCRB0, has no readable title and is marked
    // "否"; it comes along so that lookupChosen finds the infectious flag in SelectedValues[3].
    o.FieldList = {QStringLiteral("JBMC00"), QStringLiteral("疾病名称"), QStringLiteral("200"), QStringLiteral("是"),
                   QStringLiteral("ICD900"), QStringLiteral("ICD码"),    QStringLiteral("80"),  QStringLiteral("是"),
                   QStringLiteral("PYSM00"), QStringLiteral("拼音首码"), QStringLiteral("80"),  QStringLiteral("是"),
                   QStringLiteral("SFCRB0"), QStringLiteral("SFCRB0"),   QStringLiteral("0"),   QStringLiteral("否")};
    o.FieldNumber = 4;
    o.InputFieldBM = QStringLiteral("ICD900");
    o.InputFieldMC = QStringLiteral("JBMC00");
    o.InputFieldPYM = QStringLiteral("PYSM00");
    o.InputFieldWBM = QStringLiteral("WBSM00");
    o.ColorFieldName = QStringLiteral("COLOUR");
    InpEdtXyzd->setQueryOption(o);
    InpEdtXyzd->InputFieldIndex = svPYM;
    InpEdtXyzd->hide();
    // The filter gives the edit its Escape key and closes it when the focus goes elsewhere; see
    // lookupEvent.
    InpEdtXyzd->installEventFilter(this);
    connect(InpEdtXyzd, &QLineEdit::returnPressed, this, &DiagnosisGrids::lookupChosen);

    InpEdtZyjbzd = dxLookup(this, "InpEdtZyjbzd", QStringLiteral("vw_bm_zyjbzd"), QStringLiteral("JBMC00"),
                            QStringLiteral("JBBH00"), QStringLiteral("疾病名称"), QStringLiteral("诊断码"));
    InpEdtZyZhzd = dxLookup(this, "InpEdtZyZhzd", QStringLiteral("vw_bm_zyzhzd"), QStringLiteral("ZHMC00"),
                            QStringLiteral("ZHBH00"), QStringLiteral("症候诊断名称"), QStringLiteral("症候诊断码"));
    for (TInputEditBDE* e : {InpEdtZyjbzd, InpEdtZyZhzd}) {
        e->installEventFilter(this);
        connect(e, &QLineEdit::returnPressed, this, &DiagnosisGrids::tcmLookupChosen);
    }
    // The remark phrases: a choice writes its second field (zdmsmc).
    InpEdtMSZD = dxLookup(this, "InpEdtMSZD", QStringLiteral("VW_YS_GHZDBZMS"), QStringLiteral("zdmsh0"),
                          QStringLiteral("zdmsmc"), QStringLiteral("编号"), QStringLiteral("部位"));
    // dxLookup took the number as the name field and the phrase as the code field. Here the input
    // roles are exchanged while the column order stays, so the phrase is still SelectedValues[1]
    // for remarkChosen.
    InpEdtMSZD->QueryOption().InputFieldBM = QStringLiteral("zdmsh0");
    InpEdtMSZD->QueryOption().InputFieldMC = QStringLiteral("zdmsmc");
    // Positions and body parts of one list, narrowed and titled for each use.
    InpEdtTYZD = dxLookup(this, "InpEdtTYZD", QStringLiteral("VW_YS_ZDFWBW"), QStringLiteral("MC0000"),
                          QStringLiteral("BH0000"), QStringLiteral("方位"), QStringLiteral("编码"));
    connect(InpEdtMSZD, &QLineEdit::returnPressed, this, &DiagnosisGrids::remarkChosen);
    connect(InpEdtTYZD, &QLineEdit::returnPressed, this, &DiagnosisGrids::positionChosen);
    for (TInputEditBDE* e : {InpEdtMSZD, InpEdtTYZD})
        e->installEventFilter(this);
    // Comes last because it reaches the four grids and, while the lists are not being edited, the
    // five lookups, so they must exist by now.
    EditingChanged();
}

// Defaulted here because TfrmICDBM is a complete type at this point, which m_picker needs to
// delete the picker it owns.
DiagnosisGrids::~DiagnosisGrids() = default;

// Call this before the pickers are narrowed or opened: SetDiagnosisPickerFilter and OpenIcdPicker
// use the doctor and department kept here, and without a session neither the ICD picker nor the
// offer for typed initials runs.
void DiagnosisGrids::SetContext(DbSession* db, qint64 doctorId, qint64 deptId, DbId patientId)
{
    m_db = db;
    m_doctorId = doctorId;
    m_deptId = deptId;
    m_patientId = patientId;
    for (TInputEditBDE* e : {InpEdtXyzd, InpEdtZyjbzd, InpEdtZyZhzd, InpEdtMSZD, InpEdtTYZD})
        e->setSession(db);
}

// Narrows the western lookup edit to a scope. The doctor and department are read at the time of
// the call, so after a new SetContext the filter has to be set again. The ICD picker window is not
// touched.
void DiagnosisGrids::SetDiagnosisPickerFilter(QChar scope)
{
    const DiagnosisPickerSource f = DiagnosisPickerFilter(scope, m_doctorId, m_deptId);
    TQueryOption& o = InpEdtXyzd->QueryOption();
    o.TableName = f.table;
    o.FilterStr = f.filter;
    o.FilterValues = f.values;
}

void DiagnosisGrids::SetTcmDiseasePickerSource(QChar mode, const QString& empName, const QString& deptName)
{
    TQueryOption& o = InpEdtZyjbzd->QueryOption();
    // Modes "0" and "2" search the same view and differ in the name bound to ksbmmc: the
    // employee's for "0", the department's for "2". Mode "1" goes back to the whole list, and
    // another mode leaves the source as it was.
    if (mode == u'0' || mode == u'2') {
        o.TableName = QStringLiteral("vw_ys_cyzyzd");
        o.FilterStr = QStringLiteral("ksbmmc=?");
        o.FilterValues = {mode == u'0' ? empName : deptName};
    } else if (mode == u'1') {
        o.TableName = QStringLiteral("vw_bm_zyjbzd");
        // Both parts are cleared together, as a value left over from mode "0" or "2" would have no
        // placeholder to fill.
        o.FilterStr.clear();
        o.FilterValues.clear();
    }
}

DictGrid* DiagnosisGrids::makeGrid(const char* name, bool western, bool followUp)
{
    auto* g = new DictGrid(this);
    g->setObjectName(QString::fromLatin1(name));
    CachedRowsModel* m = western ? &m_lists.Western() : &m_lists.Tcm();
    g->setModel(m);
    if (followUp && !western)
        g->setItemDelegate(new DxFollowUpTcmDelegate(m, g));
    else
        g->setItemDelegate(new DictCellDelegate(m, g));
    // Qt's table would otherwise step from cell to cell on Tab by itself; here gridKey and tabOut
    // decide where Tab leads.
    g->setTabKeyNavigation(false);
    // These hidden columns are the state before SetColumnOrder, which sets the visibility of each
    // column anew from its field list.
    if (followUp)
        g->setColumnHidden(m->columnOf(QStringLiteral("ICDJMC")), true);
    if (western) {
        // The position and body part appear by the window's layout.
        g->setColumnHidden(m->columnOf(QStringLiteral("FWMC00")), true);
        g->setColumnHidden(m->columnOf(QStringLiteral("BWMC00")), true);
    }
    g->onKey = [this, g, western](QKeyEvent* e) { return gridKey(g, western, e); };
    g->onTabOut = [this, g](int direction) { return tabOut(g, direction); };
    g->onEditorEnter = [this, g, western] {
        if (western && offerDiagnosisList(g))
            return;
        // Enter that ended a cell's editor is replayed as a plain Return, so the cursor moves on
        // by the same rules as from a closed cell. gridKey stops at once while an editor inside
        // the viewport still has the focus, so the replay has an effect only after the editor gave
        // it up.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        gridKey(g, western, &enter);
    };
    return g;
}

// The next column after a column, in the order the grid shows them, that is shown and,
// from the fourth column on, may be typed into (the first three are taken even when
// locked: the category, the name and what follows it); -1 after the last.
int DiagnosisGrids::nextColumn(DictGrid* grid, const CachedRowsModel& m, int column) const
{
    const QHeaderView* h = grid->horizontalHeader();
    // v counts positions on the screen and c is the model's column. From position 1, a shown but
    // locked column at position 2 is returned; a locked one at position 3 is skipped and an
    // editable one at position 4 is taken.
    for (int v = h->visualIndex(column) + 1; v < m.columnCount(); ++v) {
        const int c = h->logicalIndex(v);
        if (c >= 0 && !grid->isColumnHidden(c) && (v < 3 || !m.columns().at(c).readOnly))
            return c;
    }
    return -1;
}

int DiagnosisGrids::rowStartColumn(DictGrid* grid, bool western) const
{
    // Until SetColumnOrder has run for this kind of grid a new row starts in model column 0;
    // afterwards it starts at the second position on the screen, whichever field was placed there.
    if (!(western ? m_orderedWestern : m_orderedTcm))
        return 0;
    return grid->horizontalHeader()->logicalIndex(1);
}

// Applies one field list to the grids of both sheets. A column whose field is not listed is
// hidden, and one that makeGrid had hidden appears when it is listed. Field names the model does
// not know are passed over.
void DiagnosisGrids::SetColumnOrder(bool western, const QStringList& fields)
{
    CachedRowsModel& m = western ? m_lists.Western() : m_lists.Tcm();
    const std::array<DictGrid*, 2> grids = western ? std::array<DictGrid*, 2>{DbgridEhXyzd, DBGridEhFzxyzd}
                                                   : std::array<DictGrid*, 2>{DbGridEhZyzd, DbGridEhFzzyzd};
    for (DictGrid* g : grids) {
        QHeaderView* h = g->horizontalHeader();
        for (int c = 0; c < m.columnCount(); ++c)
            g->setColumnHidden(c, !fields.contains(m.columns().at(c).field));
        int at = 0;
        for (const QString& f : fields) {
            const int c = m.columnOf(f);
            if (c < 0)
                continue;
            // The current position is looked up anew for each field because earlier moves shift
            // the others. For columns A, B, C and the list A, C, B: A stays at 0, C moves from 2
            // to 1, and B, now at 2, stays. Since at grows only for known fields, an unknown one
            // leaves no gap.
            h->moveSection(h->visualIndex(c), at++);
        }
    }
    (western ? m_orderedWestern : m_orderedTcm) = true;
}

// To be called whenever the lists enter or leave editing, since nothing here watches that state.
// Without it the cells would keep their old edit triggers, and a lookup could stay open over a row
// that may no longer be written.
void DiagnosisGrids::EditingChanged()
{
    const bool on = m_lists.Editing();
    for (DictGrid* g : {DbgridEhXyzd, DbGridEhZyzd, DBGridEhFzxyzd, DbGridEhFzzyzd})
        g->setEditTriggers(on ? QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                                    QAbstractItemView::EditKeyPressed
                              : QAbstractItemView::NoEditTriggers);
    if (!on)
        closeLookup();
}

void DiagnosisGrids::FocusWestern(int row, int column)
{
    // The sheet in front decides and is not switched. The row number fits either grid because both
    // show the same model.
    DictGrid* g = PgConBl->currentIndex() == 1 ? DBGridEhFzxyzd : DbgridEhXyzd;
    FocusRefusedField(g);
    g->GoTo(row, column);
}

void DiagnosisGrids::FocusTcm(int row, int column)
{
    DictGrid* g = PgConBl->currentIndex() == 1 ? DbGridEhFzzyzd : DbGridEhZyzd;
    FocusRefusedField(g);
    g->GoTo(row, column);
}

// True means the key is used up, false leaves it to the grid. The steps run in order: keys refused
// outright, a first row for an empty list, movement by Enter, Down and Tab, and last typed
// characters, which may open a lookup.
bool DiagnosisGrids::gridKey(DictGrid* grid, bool western, QKeyEvent* e)
{
    const int k = e->key();
    // Insert is swallowed: no row is inserted above the current one.
    if (k == Qt::Key_Insert)
        return true;
    // Outside editing the grid keeps its own handling, so the cursor can still be moved through
    // the rows.
    if (!m_lists.Editing())
        return false;
    CachedRowsModel& m = western ? m_lists.Western() : m_lists.Tcm();
    QModelIndex current = grid->currentIndex();
    // An empty list gets its first row when the doctor starts typing.
    if (m.rowCount() == 0 || !current.isValid()) {
        // Tab must not create a row: a doctor passing through an empty grid would leave a blank
        // diagnosis behind.
        if (k == Qt::Key_Tab || k == Qt::Key_Backtab)
            return false;
        const int r = western ? m_lists.AppendWestern() : m_lists.AppendTcm();
        grid->GoTo(r, m.columnOf(QStringLiteral("ZDMC00")));
        current = grid->currentIndex();
        // For Enter and Down the new row is the whole effect. A typed character goes on below and
        // is handled in the new row's name cell, so it is not lost.
        if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Down)
            return true;
    }
    const int row = current.row();
    const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
    // From a cell's editor the key comes on after the editor took it; the editor's own
    // close moves on.
    QWidget* focus = QApplication::focusWidget();
    if (enter && focus && focus->parentWidget() == grid->viewport())
        return true;
    if (enter || k == Qt::Key_Down || k == Qt::Key_Tab) {
        // Down is plain movement until the last row. There it skips the column step and reaches
        // the new-row rule below, as Enter does after the last column.
        if (k == Qt::Key_Down && row < m.rowCount() - 1)
            return false;
        const int c = nextColumn(grid, m, current.column());
        if (k != Qt::Key_Down && c >= 0) {
            grid->GoTo(row, c);
            return true;
        }
        if (row + 1 < m.rowCount()) {
            grid->GoTo(row + 1, rowStartColumn(grid, western));
            return true;
        }
        // After the last row a new one, unless the last is still blank.
        if (m.text(row, QStringLiteral("ZDMC00")).trimmed().isEmpty())
            return true;
        const int r = western ? m_lists.AppendWestern() : m_lists.AppendTcm();
        grid->GoTo(r, rowStartColumn(grid, western));
        return true;
    }
    const QString t = e->text();
    // Shift is let through here, but DecideDiagnosisKey does not consider a key with it, so a
    // shifted character goes to the grid as cell text and opens no lookup.
    if (t.isEmpty() || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) || t[0] == u'\t')
        return false;
    // A row that may not be typed into sends the cursor to the same column of the next row, or of
    // a new one after the last. The key is used up, so its character is not entered there.
    if (!m_lists.MayType(m, row)) {
        if (row + 1 < m.rowCount())
            grid->GoTo(row + 1, current.column());
        else
            grid->GoTo(western ? m_lists.AppendWestern() : m_lists.AppendTcm(), current.column());
        return true;
    }
    // The entry settings decide what the key opens.
    DiagnosisEntrySettings settings;
    settings.inputMode = dxInputMode();
    settings.entryMode = WsParams.YS_SRZDYZD;
    settings.module8Z01 = Login().Right8Z01;
    settings.imeActive = QGuiApplication::inputMethod() && QGuiApplication::inputMethod()->isVisible();
    settings.remarkSetting = WsParams.YS_ZDBZSRSFXSBW;
    const QString field = m.columns().value(current.column()).field;
    const bool tcmName = !western && field == QStringLiteral("ZDMC00");
    // readOnly is passed as false because the tests on Editing and MayType above have already
    // returned for rows that take no input.
    const DiagnosisKeyDecision d = DecideDiagnosisKey(
        western, field, tcmName, false,
        {k, t, bool(e->modifiers() & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier))}, settings);
    // The key's character goes on into the lookup that opens over the cell, as it would
    // reach the edit that took the focus.
    const QString typed = k == Qt::Key_Space ? QString() : t;
    switch (d.action) {
    case DiagnosisKeyAction::WesternNameEdit:
        // The decision's start text is empty for name lookups, so the typed character is handed
        // over instead, in the case it was typed.
        OpenNameLookup(grid, row, typed);
        return true;
    case DiagnosisKeyAction::IcdPicker:
        OpenIcdPicker(grid, d.startText);
        return true;
    case DiagnosisKeyAction::TcmNameEdit:
        openTcmLookup(grid, row, typed);
        return true;
    case DiagnosisKeyAction::RemarkEdit:
        openRemarkLookup(grid, row);
        return true;
    case DiagnosisKeyAction::PositionEdit:
    case DiagnosisKeyAction::PartEdit:
        // One edit serves both columns; the field name passed here selects its list, its title and
        // the cell that positionChosen writes.
        openPositionLookup(grid, row,
                           d.action == DiagnosisKeyAction::PositionEdit ? QStringLiteral("FWMC00")
                                                                        : QStringLiteral("BWMC00"),
                           d.startText);
        return true;
    case DiagnosisKeyAction::Nothing:
        return true;
    default:
        // Free text in the cell, or the row put into edit by the cell's own editor.
        return false;
    }
}

// Reads the name from the model, so the cell's editor must have stored its text before this is
// called. True means a list is about to open and the Enter is used up; false lets the cursor move
// on as usual.
bool DiagnosisGrids::offerDiagnosisList(DictGrid* grid)
{
    CachedRowsModel& m = m_lists.Western();
    const QModelIndex at = grid->currentIndex();
    if (!m_db || !m_lists.Editing() || !at.isValid() || at.column() != m.columnOf(QStringLiteral("ZDMC00")))
        return false;
    const int row = at.row();
    const QString typed = m.text(row, QStringLiteral("ZDMC00")).trimmed();
    // Initials: letters only (a name written out, in characters or with signs, is the
    // doctor's free text).
    static const QRegularExpression initials(QStringLiteral("^[A-Za-z]+$"));
    // A row that already has an ICD code is left alone, even if its name consists of letters.
    if (!initials.match(typed).hasMatch() || !m.text(row, QStringLiteral("ICD900")).trimmed().isEmpty())
        return false;
    try {
        // Offered only when the dictionary has diagnoses of those initials and the text is
        // no name of it.
        const QString prefix = typed.toLower() + u'%';
        // For "GXY" the name test compares the text as typed, while the two code columns are
        // searched for "gxy%". The pattern above admitted letters only, so the text brings no
        // wildcard of its own.
        const QVariant offer = m_db->scalar(
            {QStringLiteral("select not exists(select 1 from vw_ys_jbzdzd where JBMC00=?) and exists(select 1 from"
                            " vw_ys_jbzdzd where lower(PYSM00) like ? or lower(WBSM00) like ?)"),
             {typed, prefix, prefix}});
        if (!offer.toBool())
            return false;
    } catch (const DbError&) {
        return false;  // the list is an offer: without it the text stays as typed
    }
    // Once the cell's editor has closed: the list then owns the keys.
    QPointer<DictGrid> target(grid);
    QMetaObject::invokeMethod(
        this,
        [this, target, row, typed] {
            // The call is queued, so by the time it runs the grid may have been destroyed or
            // editing may have ended.
            if (!target || !m_lists.Editing())
                return;
            if (WsParams.DiagnosisNameInput == DiagnosisInput::Picker) {
                OpenIcdPicker(target, typed);
                return;
            }
            // Opened without text, so showLookupOver sends no key event of its own and the
            // initials reach the list through OpenHintFor alone.
            OpenNameLookup(target, row, QString());
            InpEdtXyzd->OpenHintFor(typed);
        },
        Qt::QueuedConnection);
    return true;
}

DictGrid* DiagnosisGrids::WesternGridInFront() const
{
    return PgConBl->currentIndex() == 1 ? DBGridEhFzxyzd : DbgridEhXyzd;
}

void DiagnosisGrids::OpenIcdPicker(DictGrid* grid, const QString& searchText)
{
    if (!m_db)
        return;
    // With the picker as entry method one window is built on first use and kept for later calls.
    // Otherwise the 诊断分类 button gets a window of its own, which once destroys on return. The raw
    // pointer picker owns neither.
    const bool shared = WsParams.DiagnosisNameInput == DiagnosisInput::Picker;
    std::unique_ptr<TfrmICDBM> once;
    TfrmICDBM* picker = nullptr;
    try {
        if (shared) {
            if (!m_picker)
                m_picker = std::make_unique<TfrmICDBM>(*m_db, m_doctorId, m_deptId, window());
            picker = m_picker.get();
        } else {
            once = std::make_unique<TfrmICDBM>(*m_db, m_doctorId, m_deptId, window());
            picker = once.get();
        }
    } catch (const DbError& e) {
        // A failed construction leaves m_picker empty, so the next call tries to build it again.
        ShowDBError(QStringLiteral("国际疾病标准分类码ICD-10"), e);
        return;
    }
    picker->SetSearchText(searchText);
    RunModal(picker);
    CachedRowsModel& m = m_lists.Western();
    const int nameColumn = m.columnOf(QStringLiteral("ZDMC00"));
    const QModelIndex current = grid->currentIndex();
    grid->setFocus();
    // RunModal's result is not consulted: an empty name is what says there is nothing to write.
    // The grid has its focus back by then in either case.
    if (!m_lists.Editing() || picker->GetSelectedName().isEmpty())
        return;
    // On a name the choice replaces it, as a key there does. From elsewhere (the 诊断分类
    // button while the cursor rests on a remark or on a new row's category) the doctor's
    // choice must not vanish without a word: it fills a blank row or a new one.
    const bool onName = current.isValid() && current.column() == nameColumn;
    // Without a current cell -1 is passed as the row, and the list then decides which row takes
    // the choice.
    const int row = onName ? current.row() : m_lists.WesternRowForChosenName(current.isValid() ? current.row() : -1);
    m.setValue(row, QStringLiteral("ZDMC00"), picker->GetSelectedName());
    m.setValue(row, QStringLiteral("ICD900"), picker->GetSelectedICD());
    m.setValue(row, QStringLiteral("SFCRB0"), picker->GetSelectedInfectiousFlag());
    if (!onName)
        grid->GoTo(row, nameColumn);
}

void DiagnosisGrids::showLookupOver(TInputEditBDE* edit, DictGrid* grid, int row, const QString& text,
                                    const QString& field, bool blankWhenEmpty)
{
    // Kept for the handlers of returnPressed: the edit itself does not know which cell it covers,
    // and the grid's current cell could change meanwhile.
    m_lookupGrid = grid;
    m_lookupRow = row;
    CachedRowsModel* m = qobject_cast<CachedRowsModel*>(grid->model());
    // A row being filled counts as changed: an empty name (or remark) becomes one blank.
    if (m && blankWhenEmpty && m->text(row, field).isEmpty())
        m->setValue(row, field, QStringLiteral(" "));
    // A choice left from an earlier row would otherwise be written into this one on a bare Enter.
    edit->SelectedValues.clear();
    const QRect cell = grid->visualRect(grid->model()->index(row, m ? m->columnOf(field) : 0));
    // The edits are children of this widget and not of the grid, so the cell's corner has to be
    // converted from viewport coordinates.
    const QPoint at = grid->viewport()->mapTo(this, cell.topLeft());
    // Narrow cells get a usable minimum: a cell of 90 by 20 gives an edit of 163 by 24, one of 300
    // by 30 gives 303 by 32.
    edit->setGeometry(QRect(at, QSize(std::max(cell.width(), 160) + 3, std::max(cell.height(), 22) + 2)));
    edit->setText(text);
    edit->show();
    edit->raise();
    edit->setFocus(Qt::OtherFocusReason);
    edit->setCursorPosition(int(text.size()));
    if (!text.isEmpty()) {
        // The real key press went to the grid, so the edit is sent a release to react to. Key_A
        // merely fills the key code; the characters are in the event's text.
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, text);
        QApplication::sendEvent(edit, &release);
    }
}

void DiagnosisGrids::OpenNameLookup(DictGrid* grid, int row, const QString& text)
{
    // With no TCM edit recorded, tcmLookupChosen returns at once.
    m_tcmLookup = nullptr;
    showLookupOver(InpEdtXyzd, grid, row, text);
}

// ShowTcmDiagnosisEdit: the disease lookup for a row of category "1", the syndrome lookup
// for any other.
void DiagnosisGrids::openTcmLookup(DictGrid* grid, int row, const QString& text)
{
    const bool disease = TcmCategoryOf(m_lists.Tcm().text(row, QStringLiteral("ZZDBZ0"))) == TcmCategory::Disease;
    // Both TCM edits report to tcmLookupChosen, which learns from this pointer which of them was
    // used.
    m_tcmLookup = disease ? InpEdtZyjbzd : InpEdtZyZhzd;
    showLookupOver(m_tcmLookup, grid, row, text);
}

void DiagnosisGrids::tcmLookupChosen()
{
    TInputEditBDE* edit = m_tcmLookup;
    if (!edit || !edit->isVisible() || !m_lookupGrid)
        return;
    CachedRowsModel& m = m_lists.Tcm();
    const int row = m_lookupRow;
    // Copied before closeLookup, which clears SelectedValues.
    const QStringList v = edit->SelectedValues;
    // Enter without a choice from the list leaves fewer than two values: the row stays as it is,
    // yet the lookup closes and the cursor still moves on.
    if (m_lists.Editing() && row >= 0 && row < m.rowCount() && v.size() >= 2 && !edit->text().trimmed().isEmpty()) {
        m.setValue(row, QStringLiteral("ZDMC00"), v[0].trimmed());
        m.setValue(row, QStringLiteral("ICD900"), v[1].trimmed());
        // Code and name joined by one blank: code "X1" and name "N" give "X1 N".
        m.setValue(row, QStringLiteral("ICDJMC"), v[1].trimmed() + u' ' + v[0].trimmed());
    }
    DictGrid* grid = m_lookupGrid;
    closeLookup();
    grid->setFocus();
    grid->GoTo(row, m.columnOf(QStringLiteral("SFYZ00")));
}

void DiagnosisGrids::lookupChosen()
{
    if (!InpEdtXyzd->isVisible() || !m_lookupGrid)
        return;
    CachedRowsModel& m = m_lists.Western();
    const int row = m_lookupRow;
    const QStringList v = InpEdtXyzd->SelectedValues;
    // The infectious-disease reminder comes before the choice is written; it refuses
    // nothing.
    if (v.size() >= 4 && m_db && !InpEdtXyzd->text().trimmed().isEmpty()) {
        try {
            if (InfectiousReminderNeeded(*m_db, m_patientId.value(), v[0], v[1], v[3]))
                ShowInfo(QString::fromUtf8(kInfectiousReminder));
        } catch (const DbError& e) {
            ShowDBError(QString(), e);
        }
    }
    // Tested again because a message may have been shown in between. The edit is expected to be
    // still open with its text: a focus change caused by another window becoming active does not
    // close it, see lookupEvent.
    if (m_lists.Editing() && row >= 0 && row < m.rowCount() && v.size() >= 4 &&
        !InpEdtXyzd->text().trimmed().isEmpty()) {
        m.setValue(row, QStringLiteral("ZDMC00"), v[0].trimmed());
        m.setValue(row, QStringLiteral("ICD900"), v[1].trimmed());
        m.setValue(row, QStringLiteral("SFCRB0"), v[3].trimmed());
        m.setValue(row, QStringLiteral("ICDJMC"), v[1].trimmed() + u' ' + v[0].trimmed());
    }
    DictGrid* grid = m_lookupGrid;
    closeLookup();
    grid->setFocus();
    grid->GoTo(row, m.columnOf(QStringLiteral("ZDMSMC")));
}

void DiagnosisGrids::openRemarkLookup(DictGrid* grid, int row)
{
    m_tcmLookup = nullptr;
    showLookupOver(InpEdtMSZD, grid, row, QString(), QStringLiteral("ZDMSMC"));
}

void DiagnosisGrids::openPositionLookup(DictGrid* grid, int row, const QString& field, const QString& text)
{
    m_tcmLookup = nullptr;
    // Read back by positionChosen, since the edit does not tell positions from body parts.
    m_positionField = field;
    TQueryOption& o = InpEdtTYZD->QueryOption();
    // The view holds both lists. For FWMC00 the bound value is 诊断方位 and for BWMC00 it is 诊断部位.
    o.FilterStr = QStringLiteral("ZDMC00=?");
    o.FilterValues = {field == QStringLiteral("FWMC00") ? QStringLiteral("诊断方位") : QStringLiteral("诊断部位")};
    // Entry 1 is the title of the first column, which dxLookup placed right after the field name.
    // The options are then set again with the new title and filter.
    if (o.FieldList.size() > 1)
        o.FieldList[1] = field == QStringLiteral("FWMC00") ? QStringLiteral("方位") : QStringLiteral("部位");
    InpEdtTYZD->setQueryOption(o);
    // With false an empty position is not replaced by a blank, so leaving the lookup without a
    // choice keeps the cell empty.
    showLookupOver(InpEdtTYZD, grid, row, text, field, false);
}

// Enter in the remark lookup: the phrase chosen is the row's remark, and the doctor goes
// on with a new diagnosis on its name.
void DiagnosisGrids::remarkChosen()
{
    if (!InpEdtMSZD->isVisible() || !m_lookupGrid)
        return;
    DictGrid* grid = m_lookupGrid;
    // Both kinds of grid use this edit, so the model is taken from the grid it was opened for.
    auto* m = qobject_cast<CachedRowsModel*>(grid->model());
    const int row = m_lookupRow;
    const QStringList v = InpEdtMSZD->SelectedValues;
    if (m && m_lists.Editing() && row >= 0 && row < m->rowCount() && v.size() >= 2 &&
        !InpEdtMSZD->text().trimmed().isEmpty())
        m->setValue(row, QStringLiteral("ZDMSMC"), v[1].trimmed());
    closeLookup();
    grid->setFocus();
    // The focus is back on the grid by now, but outside editing no row may be added.
    if (!m || !m_lists.Editing())
        return;
    const bool western = m == &m_lists.Western();
    const int added = western ? m_lists.AppendWestern() : m_lists.AppendTcm();
    // Position 1 is taken directly and not through rowStartColumn, which would give column 0 as
    // long as no column order was set.
    grid->GoTo(added, grid->horizontalHeader()->logicalIndex(1));
}

void DiagnosisGrids::positionChosen()
{
    if (!InpEdtTYZD->isVisible() || !m_lookupGrid)
        return;
    DictGrid* grid = m_lookupGrid;
    // The western model is enough here: DecideDiagnosisKey asks for a position or body part on
    // western grids alone.
    CachedRowsModel& m = m_lists.Western();
    const int row = m_lookupRow;
    const QStringList v = InpEdtTYZD->SelectedValues;
    if (m_lists.Editing() && row >= 0 && row < m.rowCount() && !v.isEmpty() && !InpEdtTYZD->text().trimmed().isEmpty())
        m.setValue(row, m_positionField, v[0].trimmed());
    closeLookup();
    grid->setFocus();
    grid->GoTo(row, m.columnOf(m_positionField));
}

// Tab and Shift+Tab leave a grid for the section the record page names; with none the
// window's own focus chain goes on.
bool DiagnosisGrids::tabOut(DictGrid* grid, int direction)
{
    // tabTarget is optional and may also return null; in both cases false leaves Tab to the normal
    // focus chain.
    QWidget* target = tabTarget ? tabTarget(grid, direction > 0) : nullptr;
    if (!target)
        return false;
    // Done while the grid still has the focus, before setFocus takes it away from an open cell
    // editor.
    grid->PostEditor();
    target->setFocus(direction > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

// Closes whichever lookup is open and is harmless when none is. Texts and chosen values are lost,
// so the handlers copy what they need first. m_lookupGrid and m_lookupRow keep their last values,
// which is why the handlers also test that the edit is visible.
void DiagnosisGrids::closeLookup()
{
    for (TInputEditBDE* e : {InpEdtXyzd, InpEdtZyjbzd, InpEdtZyZhzd, InpEdtMSZD, InpEdtTYZD}) {
        e->clear();
        e->SelectedValues.clear();
        e->hide();
    }
}

bool DiagnosisGrids::lookupEvent(TInputEditBDE* edit, QEvent* e)
{
    // Escape drops the lookup without writing a choice and gives the keys back to the grid. True
    // keeps the edit from handling the key as well.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        DictGrid* grid = m_lookupGrid;
        closeLookup();
        if (grid)
            grid->setFocus();
        return true;
    }
    if (e->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(e)->reason();
        // The edit stays open while its own hint list is showing, when a popup takes the focus, or
        // when the user switches to another window; otherwise a choice begun there would be lost.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason &&
            !(edit->hintWindow() && edit->hintWindow()->isVisible()))
            QMetaObject::invokeMethod(
                this,
                [this, edit] {
                    // Checked once the focus change is complete: if the focus came back, or the
                    // lookup was closed in the meantime, nothing is done.
                    if (edit->isVisible() && !edit->hasFocus())
                        closeLookup();
                },
                Qt::QueuedConnection);
    }
    return false;
}

bool DiagnosisGrids::eventFilter(QObject* watched, QEvent* e)
{
    for (TInputEditBDE* edit : {InpEdtXyzd, InpEdtZyjbzd, InpEdtZyZhzd, InpEdtMSZD, InpEdtTYZD})
        if (watched == edit && lookupEvent(edit, e))
            return true;
    return QWidget::eventFilter(watched, e);
}

void DiagnosisGrids::ShowSheet(bool followUp)
{
    PgConBl->setCurrentIndex(followUp ? 1 : 0);
}

void DiagnosisGrids::FollowPageSheets()
{
    // Without the tab bar the user cannot change sheets here, so the page has to call ShowSheet.
    // The object name changes too, and a search by name must then use the new one.
    PgConBl->tabBar()->hide();
    PgConBl->setObjectName(QStringLiteral("PgConZd"));
}

void DiagnosisGrids::SetTcmShown(bool shown)
{
    // On the first-visit sheet the panel around the TCM grid is hidden, on the follow-up sheet the
    // grid itself. The TCM rows stay in the model, and the western grid takes over the free width.
    PnlZyzd->setVisible(shown);
    DbGridEhFzzyzd->setVisible(shown);
}
