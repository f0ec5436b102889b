/*
 * Runs the page on which a doctor edits a visit's open non-lab requests in one grid and sees the
 * closed ones in a second grid below. The constructor builds the widgets only; Attach creates the
 * rules object, the save object, the models' connections and the cell lookups, because these need
 * the frame's session. The frame's EditFlagOther is the shared state: 0 browses, 1 modifies, 2
 * adds, and loading, typing, deleting and executing all depend on it. Input goes into the cached
 * open model, SaveCheck flushes and checks it, and SaveAfterCommit and SaveFollowUps end the edit
 * state and read the page again. Whenever the current line changes, showCurrentLine brings the
 * header, the note and the visit's current request number into step.
 */
#include "requests/OtherItemsPage.h"
#include "requests/ItemScopeFilters.h"
#include "requests/RequestGridMenu.h"
#include "requests/RequestReportWindows.h"
#include "common/DbErrorText.h"
#include "common/EncounterState.h"
#include "common/SharedRoutines.h"
#include "common/VisitRecords.h"
#include "common/WsParams.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "db/Parameter.h"
#include "core/ProgramFolder.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "db/UnitOfWork.h"
#include "core_ui/ModalDialogs.h"
#include "outside/CardReading.h"
#include "outside/OutsideLibraries.h"
#include "print/ReportLayout.h"
#include "print/TemplateDataset.h"
#include "requests/BodyParts.h"
#include "requests/PricingWindows.h"
#include "requests/RequestCancel.h"
#include "requests/RequestLookups.h"
#include "requests/RequestQuote.h"
#include "requests/RequestSaveParts.h"
#include "widgets/DataGrids.h"
#include "widgets/InputControls.h"
#include "widgets/InputEditBDE.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The lookup columns of the page's cell editors.
const std::initializer_list<LookupColumn> kItemColumns = {
    {"ZLXMJC", "诊疗项目", 180, true},   {"ZLXMID", "ZLXMID", 40, false}, {"DW0000", "单位", 40, true},
    {"ZLXMBH", "编码", 70, false},       {"PYSM00", "拼音", 60, false},   {"WBSM00", "五笔", 60, false},
    {"BZ0000", "备注", 80, false},       {"SFJE00", "金额", 60, true},    {"ZFBL00", "自付", 40, true},
    {"YBLBMC", "医保", 50, true},        {"BH0000", "编号", 60, true},    {"NBLBMC", "新农合", 50, true},
    {"NBZFBL", "新农合自付", 50, false}, {"LBBH00", "LBBH00", 30, false}, {"JCLBID", "JCLBID", 30, false}};
const std::initializer_list<LookupColumn> kBodyPartColumns = {{"ZDMSMC", "部位名称", 120, true},
                                                              {"ZDMSH0", "ZDMSH0", 30, false}};
const std::initializer_list<LookupColumn> kDiagnosisColumns = {{"JBMC00", "疾病名称", 180, true},
                                                               {"ICD900", "诊断码", 70, true}};
const std::initializer_list<LookupColumn> kDepartmentColumns = {{"BMMC00", "科室名称", 120, true},
                                                                {"BMBH00", "科室编号", 60, true},
                                                                {"PYSM00", "拼音", 50, false},
                                                                {"WBSM00", "五笔", 50, false}};
// Complaint and special history search the same view and show the same field, so these two lists
// differ in the caption alone; which rows belong to which is decided by the filter of
// OtherItems::PhraseLookup.
const std::initializer_list<LookupColumn> kComplaintColumns = {{"ZSBSMC", "主诉", 200, true}};
const std::initializer_list<LookupColumn> kHistoryColumns = {{"ZSBSMC", "特殊病史", 200, true}};
const std::initializer_list<LookupColumn> kSpecialColumns = {{"MC0000", "名称", 150, true},
                                                             {"bh0000", "编号", 60, true}};

// Builds one hidden cell lookup without a session; buildLookups adds that afterwards. A null code,
// pinyin or wubi field falls back to the name field, so the lookup still has a column for each way
// of input. For example, the complaint lookup passes no code, and its code input then searches
// ZSBSMC.
TInputEditBDE* pageLookup(const char* name, QWidget* parent, const char* table,
                          std::initializer_list<LookupColumn> columns, const char* code, const char* name2,
                          const char* pinyin, const char* wubi)
{
    auto* e = new TInputEditBDE(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->DataBaseName = QStringLiteral("His_DB");
    // Input starts in pinyin mode only where a pinyin field was given. The special-disease lookup
    // has none and therefore starts on the name, MC0000.
    e->InputFieldIndex = pinyin ? svPYM : svMC;
    TQueryOption o;
    o.TableName = QString::fromLatin1(table);
    o.FieldList = LookupFieldList(columns);
    o.FieldNumber = int(columns.size());
    o.InputFieldBM = code ? QString::fromLatin1(code) : QString::fromLatin1(name2);
    o.InputFieldMC = QString::fromLatin1(name2);
    o.InputFieldPYM = pinyin ? QString::fromLatin1(pinyin) : QString::fromLatin1(name2);
    o.InputFieldWBM = wubi ? QString::fromLatin1(wubi) : QString::fromLatin1(name2);
    e->setQueryOption(o);
    e->hide();
    return e;
}

}  // namespace

// Only the parts that need no session are built here. The form editor is kept until Attach hands
// it to RequestForms.
OtherItemsPage::OtherItemsPage(QWidget* parent, RequestFormEditorFn formEditor)
    : QWidget(parent), m_formEditor(std::move(formEditor))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    // The panel has to be built before the grids: buildGrids sets its stretch factors by layout
    // position and counts on this panel being position 0.
    buildPanel();
    buildGrids();
}

OtherItemsPage::~OtherItemsPage() = default;

void OtherItemsPage::buildPanel()
{
    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("PnlQtxmHeader"));
    auto* row = new QHBoxLayout(top);
    row->setContentsMargins(0, 0, 0, 0);
    // These header fields are for display only: read-only, and filled from the current line by
    // showCurrentLine.
    auto edit = [&](const char* name, const char* caption, int width) {
        row->addWidget(new QLabel(QString::fromUtf8(caption), top));
        auto* e = new QLineEdit(top);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        e->setFixedWidth(width);
        row->addWidget(e);
        return e;
    };
    EditYJDJH = edit("EditYJDJH", "申请单号：", 100);
    // "0" is also what OtherItems::Number gives when there is no current request, so the empty
    // page and an empty grid show the same thing.
    EditYJDJH->setText(QStringLiteral("0"));
    EditXMKDYS = edit("EditXMKDYS", "开单医师：", 70);
    EditCFLSH = edit("EditCFLSH", "处方号：", 130);
    auto* classLabel = new QLabel(QStringLiteral("类别："), top);
    classLabel->setObjectName(QStringLiteral("lblXMFL"));
    row->addWidget(classLabel);
    TCMB_XMFL = new QComboBox(top);
    TCMB_XMFL->setObjectName(QStringLiteral("TCMB_XMFL"));
    TCMB_XMFL->setMinimumWidth(140);
    row->addWidget(TCMB_XMFL);
    // activated is emitted for a choice by the user, not for setCurrentIndex. Code that changes
    // the category itself, such as ResetItemCategory, must therefore call ApplyItemScope on its
    // own.
    connect(TCMB_XMFL, &QComboBox::activated, this, [this] { TCMB_XMFLChange(); });
    row->addWidget(new QLabel(QStringLiteral("特殊病种"), top));
    EcmbQtTsbz = new TExpandComboBox(top);
    EcmbQtTsbz->setObjectName(QStringLiteral("EcmbQtTsbz"));
    EcmbQtTsbz->setMinimumWidth(120);
    row->addWidget(EcmbQtTsbz);
    EComboYJSQD = new TExpandComboBox(top);
    EComboYJSQD->setObjectName(QStringLiteral("EComboYJSQD"));
    EComboYJSQD->setMinimumWidth(120);
    row->addWidget(EComboYJSQD);
    BtnSQ = new QPushButton(QStringLiteral("增加申请单"), top);
    BtnSQ->setObjectName(QStringLiteral("BtnSQ"));
    row->addWidget(BtnSQ);
    row->addStretch(1);
    // Both stay hidden until ApplySettings shows them for the setting requestFormButton.
    EComboYJSQD->hide();
    BtnSQ->hide();
    layout()->addWidget(top);
    connect(BtnSQ, &QPushButton::clicked, this, [this] { DBgEHYWDblClick(); });
    // The button caption tells whether the visit already has a form of the chosen type, which
    // takes a database read at each change. m_forms is null until Attach, hence the first test.
    connect(EComboYJSQD, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_forms || !CurrentVisit().isOpen())
            return;
        try {
            BtnSQ->setText(m_forms->VisitHasForm(CurrentVisit().GHID00, EComboYJSQD->currentValue())
                               ? QStringLiteral("修改")
                               : QStringLiteral("申请"));
        } catch (const DbError& e) {
            ShowDBError(QString(), e);
        }
    });
    // Writes the chosen disease into the current line, code and name together; the blank entry
    // clears both. Code that refills or resets this combo while a line may be edited has to block
    // its signals, or the current line would silently take the new value.
    connect(EcmbQtTsbz, &QComboBox::currentIndexChanged, this, [this] {
        const int row = currentRow();
        if (EditFlag() == 0 || row < 0 || !m_items->LineEditable(row, Login().CurEmpNo))
            return;
        m_items->open().setValue(row, QStringLiteral("BH0000"), EcmbQtTsbz->currentValue());
        m_items->open().setValue(row, QStringLiteral("MC0000"),
                                 EcmbQtTsbz->currentValue().isEmpty() ? QString() : EcmbQtTsbz->currentText());
    });
}

void OtherItemsPage::buildGrids()
{
    DBgEHYW = new TDBGridEh(this);
    DBgEHYW->setObjectName(QStringLiteral("DBgEHYW"));
    // Double click is deliberately not an edit trigger: it opens the request form or the pricing
    // window through DBgEHYWDblClick.
    DBgEHYW->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    DBgEHYW->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Qt delivers key events to the grid itself but mouse and context-menu events to its viewport,
    // so the filter has to sit on both.
    DBgEHYW->installEventFilter(this);
    DBgEHYW->viewport()->installEventFilter(this);
    DbgEHYZXXM = new TDBGridEh(this);
    DbgEHYZXXM->setObjectName(QStringLiteral("DbgEHYZXXM"));
    DbgEHYZXXM->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DbgEHYZXXM->setSelectionBehavior(QAbstractItemView::SelectRows);
    DbgEHYZXXM->installEventFilter(this);
    DbgEHYZXXM->viewport()->installEventFilter(this);
    PnlZldsm = new QWidget(this);
    PnlZldsm->setObjectName(QStringLiteral("PnlZldsm"));
    auto* note = new QHBoxLayout(PnlZldsm);
    note->setContentsMargins(0, 0, 0, 0);
    note->addWidget(new QLabel(QStringLiteral("注意事项："), PnlZldsm));
    DBMemoYwsm = new QPlainTextEdit(PnlZldsm);
    DBMemoYwsm->setObjectName(QStringLiteral("DBMemoYwsm"));
    DBMemoYwsm->setMaximumHeight(60);
    note->addWidget(DBMemoYwsm, 1);
    PnlZldsm->hide();
    layout()->addWidget(DBgEHYW);
    layout()->addWidget(PnlZldsm);
    layout()->addWidget(new QLabel(QStringLiteral("已收费、已执行的项目："), this));
    layout()->addWidget(DbgEHYZXXM);
    // The numbers are layout positions: 0 the header panel, 1 the open grid, 2 the note, 3 the
    // label, 4 the closed grid. The two grids share the spare height 3 to 2. A widget inserted
    // earlier shifts these positions, and the factors must then move with it.
    qobject_cast<QVBoxLayout*>(layout())->setStretch(1, 3);
    qobject_cast<QVBoxLayout*>(layout())->setStretch(4, 2);
    connect(DBgEHYW, &QAbstractItemView::doubleClicked, this, [this] { DBgEHYWDblClick(); });
    connect(DbgEHYZXXM, &QAbstractItemView::doubleClicked, this, [this] { DbgEHYZXXMDblClick(); });
    // textChanged also comes when code sets the text. The comparison with the line's own JCQZYSX
    // keeps an unchanged note from being written back and marking the line as changed, and
    // LineEditable keeps other doctors' lines untouched.
    connect(DBMemoYwsm, &QPlainTextEdit::textChanged, this, [this] {
        const int row = currentRow();
        if (EditFlag() != 0 && row >= 0 && m_items->LineEditable(row, Login().CurEmpNo) &&
            m_items->text(row, "JCQZYSX") != DBMemoYwsm->toPlainText())
            m_items->open().setValue(row, QStringLiteral("JCQZYSX"), DBMemoYwsm->toPlainText());
    });
}

// Runs from Attach, once m_frame is set, because each lookup needs the session. The editors are
// children of the open grid's viewport, so their geometry is in the same coordinates as the grid's
// cells.
void OtherItemsPage::buildLookups()
{
    IptEdtZLXMMC = pageLookup("IptEdtZLXMMC", DBgEHYW->viewport(), "VW_BQ_FBFYYZ", kItemColumns, "ZLXMBH", "ZLXMJC",
                              "PYSM00", "WBSM00");
    IptEdtZLXMMC->QueryOption().MemoFieldName = QStringLiteral("GGBZTS");
    IptEdtZLXMMC->QueryOption().DisplayMemo = true;
    IptEdtBWMC = pageLookup("IptEdtBWMC", DBgEHYW->viewport(), "BM_ZDMS00", kBodyPartColumns, "ZDMSH0", "ZDMSMC",
                            "PYSM00", "WBSM00");
    IptEdtXMZDMC = pageLookup("IptEdtXMZDMC", DBgEHYW->viewport(), "vw_XT_ICD900", kDiagnosisColumns, "ICD900",
                              "JBMC00", "PYSM00", "WBSM00");
    IptEdtYJKS = pageLookup("IptEdtYJKS", DBgEHYW->viewport(), "BM_BMBM00", kDepartmentColumns, "BMBH00", "BMMC00",
                            "PYSM00", "WBSM00");
    IptEdtZS = pageLookup("IptEdtZS", DBgEHYW->viewport(), "VW_YS_YXZSBS", kComplaintColumns, nullptr, "ZSBSMC",
                          "PYSM00", "WBSM00");
    IptEdtTSBS = pageLookup("IptEdtTSBS", DBgEHYW->viewport(), "VW_YS_YXZSBS", kHistoryColumns, nullptr, "ZSBSMC",
                            "PYSM00", "WBSM00");
    InputEditBDE1 = pageLookup("InputEditBDE1", DBgEHYW->viewport(), "BM_TSBZB0", kSpecialColumns, "bh0000", "MC0000",
                               nullptr, nullptr);
    // The same order as the special-disease combo in the header, which sorts by PXZD00 in
    // fillSpecialDiseases, so both lists offer the diseases in one sequence.
    InputEditBDE1->OrderField = QStringLiteral("PXZD00");
    for (TInputEditBDE* e : {IptEdtZLXMMC, IptEdtBWMC, IptEdtXMZDMC, IptEdtYJKS, IptEdtZS, IptEdtTSBS, InputEditBDE1}) {
        e->setSession(&m_frame->Session());
        e->installEventFilter(this);
    }
    edtBWMC = new QListWidget(DBgEHYW->viewport());
    edtBWMC->setObjectName(QStringLiteral("edtBWMC"));
    edtBWMC->hide();
    edtBWMC->installEventFilter(this);
}

// The popup is handed ApplyItemScope as its callback, so that the item lookup's filter can be
// worked out again from there.
void OtherItemsPage::buildMenu()
{
    PMenuYj = new QMenu(this);
    PMenuYj->setObjectName(QStringLiteral("PMenuYj"));
    m_commonItems = new CommonItemsPopup(this, [this] { ApplyItemScope(); });
}

// The order of the steps matters. OtherItemsSave keeps a reference to *m_items, so the items come
// first and must outlive it. setModel gives a view a new selection model, so the connection to
// selectionModel() has to follow it, or it would hang on an object the grid no longer uses.
void OtherItemsPage::Attach(IEncounterFrame* frame)
{
    m_frame = frame;
    m_items = std::make_unique<OtherItems>(frame->Session(), WsParams);
    m_save = std::make_unique<OtherItemsSave>(*m_items, m_procs);
    m_forms = std::make_unique<RequestForms>(frame->Session(), m_formEditor);
    DBgEHYW->setModel(&m_items->open());
    DbgEHYZXXM->setModel(&m_items->closed());
    for (TDBGridEh* g : {DBgEHYW, DbgEHYZXXM}) {
        // The column number is looked up in the open model but used on both grids, here and in
        // ApplySettings. The two models must therefore keep the same columns in the same order.
        const int total = m_items->open().columnOf(QStringLiteral("ZJE000"));
        g->setColumnFooter(total, {TDBGridEh::fvtSum, {}, 2});
        g->SumListActive = true;
        g->setColumnHidden(m_items->open().columnOf(QStringLiteral("SQZT00")), true);
    }
    // With YS_SFTSSRBW, leaving the body part of a line that has an item but no body part is
    // questioned. Only a change of column counts, so moving down within the column asks nothing.
    // The previous index may point past the last row after rows were removed, which is why its row
    // is checked before its text is read.
    connect(DBgEHYW->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& now, const QModelIndex& before) {
                // Leaving an empty body part may be questioned.
                if (before.isValid() && now.column() != before.column() && EditFlag() != 0 && WsParams.YS_SFTSSRBW &&
                    m_items->open().columns().value(before.column()).field == QLatin1String("BWMC00") &&
                    before.row() < m_items->open().rowCount() && m_items->text(before.row(), "BWMC00").isEmpty() &&
                    !m_items->text(before.row(), "ZLXMJC").isEmpty()) {
                    if (!AskYesNo(QStringLiteral("[部位名称]为空，是否继续？"), QStringLiteral("询问"))) {
                        // Going back to the cell would raise currentChanged again, so the signal
                        // is held back. The header needs no refresh, since it still shows the line
                        // that becomes current again.
                        const QSignalBlocker quiet(DBgEHYW->selectionModel());
                        DBgEHYW->setCurrentIndex(before);
                        return;
                    }
                }
                // A move within the same line changes nothing in the header or the note, so only a
                // change of row refreshes them.
                if (now.row() != before.row())
                    showCurrentLine();
            });
    // A reset of the model drops the current index without a usable move from one line to another,
    // so the header is refreshed here as well; with no current line it shows "0" and empty fields.
    connect(&m_items->open(), &QAbstractItemModel::modelReset, this, [this] { showCurrentLine(); });
    buildLookups();
    buildMenu();
}

// May be called before Attach; then the settings are only stored, since the columns belong to
// models that do not exist yet.
void OtherItemsPage::ApplySettings(const EncounterPageSettings& settings)
{
    m_settings = settings;
    if (!m_items)
        return;
    if (!m_classesBuilt)
        BuildItemCategoryTree();
    const CachedRowsModel& m = m_items->open();
    for (int c = 0; c < m.columnCount(); ++c) {
        // Two columns follow rules of their own. SQZT00 is hidden whatever the settings say.
        // TSBSMC needs otherGridSpecialHistory, even if the list does not name it: with an empty
        // list and that setting off, TSBSMC and SQZT00 are the hidden ones and the rest are shown.
        const QString field = m.columns().at(c).field;
        bool hidden = settings.otherGridHiddenColumns.contains(field) || field == QLatin1String("SQZT00");
        if (field == QLatin1String("TSBSMC") && !settings.otherGridSpecialHistory)
            hidden = true;
        DBgEHYW->setColumnHidden(c, hidden);
        DbgEHYZXXM->setColumnHidden(c, hidden);
    }
    DBgEHYW->setColumnWidth(m.columnOf(QStringLiteral("DW0000")), settings.otherGridUnitWidth);
    PnlZldsm->setVisible(settings.requestNotePanel);
    // A size of 0 or less leaves the memo's present font as it is.
    if (settings.requestNoteFontSize > 0) {
        QFont f = DBMemoYwsm->font();
        f.setPointSize(settings.requestNoteFontSize);
        DBMemoYwsm->setFont(f);
    }
    BtnSQ->setVisible(settings.requestFormButton);
    EComboYJSQD->setVisible(settings.requestFormButton);
}

RequestVisit OtherItemsPage::CurrentVisit() const
{
    return m_frame ? RequestVisitOf(m_frame->Visit()) : RequestVisit{};
}

// The flag lives in the frame's visit, not in the page, so the frame and the other code that holds
// the visit see the same value. Without a frame the page counts as browsing.
int OtherItemsPage::EditFlag() const
{
    return m_frame ? m_frame->Visit().EditFlagOther : 0;
}

// While the page is in edit nothing is read, since a reload would replace lines not yet saved. The
// list of numbers only tells whether anything was written: the execution that follows is offered
// all open lines, not just these. Database errors of the load are not caught here.
void OtherItemsPage::TemplateItemsWritten(const QStringList& written)
{
    if (EditFlag() != 0)
        return;
    LoadOtherItemRequests();
    if (!written.isEmpty())
        ExecuteOwnDepartmentItems();
}

// Gives -1 when there is no current cell or its row lies beyond the model's rows. Callers use this
// one value for "no line".
int OtherItemsPage::currentRow() const
{
    const QModelIndex i = DBgEHYW->currentIndex();
    return i.isValid() && i.row() < m_items->open().rowCount() ? i.row() : -1;
}

QString OtherItemsPage::currentField() const
{
    const QModelIndex i = DBgEHYW->currentIndex();
    return i.isValid() ? m_items->open().columns().value(i.column()).field : QString();
}

// Does nothing for row -1 or a field the model does not have, so a failed search or a problem
// without a row can be passed in without a test.
void OtherItemsPage::goTo(int row, const QString& field)
{
    const int col = m_items->open().columnOf(field);
    if (row < 0 || col < 0)
        return;
    DBgEHYW->setCurrentIndex(m_items->open().index(row, col));
    DBgEHYW->setFocus(Qt::OtherFocusReason);
}

// Also records the line's number as the visit's current request, so each change of row or reload
// overwrites that number. Code that needs it across a reload has to keep a copy, as
// SaveAfterCommit does in m_numberAfterSave. Row -1 clears the fields and stores what Number gives
// for no line, "0".
void OtherItemsPage::showCurrentLine()
{
    const int row = currentRow();
    const QString number = m_items->Number(row);
    EditYJDJH->setText(number);
    EditXMKDYS->setText(row >= 0 ? m_items->text(row, "KDYSXM") : QString());
    EditCFLSH->setText(row >= 0 ? m_items->text(row, "YZCFID") : QString());
    {
        // Without the blocker the textChanged handler would run for text that nobody typed.
        const QSignalBlocker quiet(DBMemoYwsm);
        DBMemoYwsm->setPlainText(row >= 0 ? m_items->open().text(row, QStringLiteral("JCQZYSX")) : QString());
    }
    DBMemoYwsm->setReadOnly(row < 0 || EditFlag() == 0 || !m_items->LineEditable(row, Login().CurEmpNo));
    if (WsParams.YS_YSXMSQD)
        BtnSQ->setText(row >= 0 && !m_items->text(row, "SQID00").isEmpty() ? QStringLiteral("修改申请单")
                                                                           : QStringLiteral("增加申请单"));
    m_frame->Visit().CurOperYwdh.OtherYJDJH0 = number;
}

// The combo's entries and its Values list run in parallel, so both are cleared and filled
// together: index 0 is the blank choice with an empty code, index 1 the first row read. The same
// filter and bound values then go to the cell lookup, so that header and grid offer the same
// diseases.
void OtherItemsPage::fillSpecialDiseases()
{
    const QSignalBlocker quiet(EcmbQtTsbz);
    EcmbQtTsbz->clear();
    EcmbQtTsbz->Values.clear();
    EcmbQtTsbz->addItem(QString());
    EcmbQtTsbz->Values << QString();
    const LookupSource s = OtherItems::SpecialDiseaseLookup(CurrentVisit());
    auto q = m_frame->Session().exec(
        {QStringLiteral("select MC0000, BH0000 from BM_TSBZB0 where ") + s.filter + QStringLiteral(" order by PXZD00"),
         s.values});
    while (q.next()) {
        EcmbQtTsbz->addItem(q.text(0).trimmed());
        EcmbQtTsbz->Values << q.text(1).trimmed();
    }
    TQueryOption o = InputEditBDE1->QueryOption();
    o.FilterStr = s.filter;
    o.FilterValues = s.values;
    InputEditBDE1->setQueryOption(o);
}

void OtherItemsPage::fillFormTypes()
{
    if (!WsParams.YS_YSXMSQD || EComboYJSQD->count() > 0)
        return;
    // The first item added to an empty combo becomes current by itself. Unblocked, that would run
    // the handler that asks the database whether the visit has such a form, while this list is
    // still being read.
    const QSignalBlocker quiet(EComboYJSQD);
    auto q = m_frame->Session().exec(
        QStringLiteral("select SQDMC0, SQDID0 from YS_SQDGS0 where SYBZ00='Y' order by SQDID0"));
    while (q.next()) {
        EComboYJSQD->addItem(q.text(0).trimmed());
        EComboYJSQD->Values << q.text(1).trimmed();
    }
}

// ---- show, load, new, modify -----------------------------------------------------------

void OtherItemsPage::ShowPage()
{
    tsQTXMShow();
}

// Gathers what limits the choice of items (the active page, the special disease, the category) and
// rebuilds the item lookup's filter from all of it at once. It has to be called again after one of
// these inputs changes. m_classNodes is indexed by the combo's position; without a matching node
// no category is passed on.
void OtherItemsPage::ApplyItemScope()
{
    if (!m_frame)
        return;
    ScopedPickerInputs in = ScopedItemInputs(*m_frame, WsParams.YS_JCCYZD);
    in.otherPageActive = m_frame->ActiveTag() == PageTag::Other;
    in.otherDisease = EcmbQtTsbz->currentValue();
    const int at = TCMB_XMFL->currentIndex();
    if (at >= 0 && at < m_classNodes.size()) {
        in.categoryChosen = true;
        in.categoryFirst = m_classNodes.at(at).YJBH00;
        in.categorySecond = m_classNodes.at(at).EJBH00;
    }
    ApplyItemPickerFilter(IptEdtZLXMMC, ExamItemPickerFilter(in));
}

// After a failed read the nodes are cleared, so ApplyItemScope finds no category to apply.
// m_classesBuilt stays false in that case, and the next ApplySettings tries again.
void OtherItemsPage::BuildItemCategoryTree()
{
    if (!m_frame)
        return;
    try {
        m_classNodes = FillItemClassChoice(TCMB_XMFL, m_frame->Session());
    } catch (const DbError& e) {
        ShowDBError(QString(), e);
        m_classNodes.clear();
        return;
    }
    m_classesBuilt = true;
}

void OtherItemsPage::TCMB_XMFLChange()
{
    ApplyItemScope();
}

void OtherItemsPage::ResetItemCategory()
{
    if (TCMB_XMFL->count() == 0)
        return;
    {
        const QSignalBlocker quiet(TCMB_XMFL);
        // The filter is refreshed by the explicit call below, once, and not through a signal.
        TCMB_XMFL->setCurrentIndex(0);
    }
    ApplyItemScope();
}

// The common way back to a freshly read browsing page: after showing, cancelling, deleting,
// reversing and saving. A failed load is shown and the steps after it still run. While
// EditFlagOther is not 0 the load leaves the rows alone, so callers that end an edit must reset
// the flag first.
void OtherItemsPage::tsQTXMShow()
{
    if (!m_frame)
        return;
    ApplyItemScope();
    m_frame->SetCommandCaption(EncounterCommand::TBtnPrev, QStringLiteral("上一单(&F)"));
    m_frame->SetCommandCaption(EncounterCommand::TBtnLast, QStringLiteral("下一单(&N)"));
    m_frame->SetCommandCaption(EncounterCommand::TBtnEdit, QStringLiteral("修  改(&E)"));
    try {
        LoadOtherItemRequests();
    } catch (const DbError& e) {
        ShowDBError(QString(), e);
    }
    m_frame->State().FLabSpecialDiseaseAsked = false;
    m_frame->State().FExamSpecialDiseaseAsked = false;
    m_frame->FocusCardNumber();
}

// The disease list is refreshed in any state; the requests are read only for an open visit while
// this page is not in edit. Database errors reach the caller.
void OtherItemsPage::LoadOtherItemRequests()
{
    fillSpecialDiseases();
    fillFormTypes();
    const RequestVisit visit = CurrentVisit();
    if (!visit.isOpen() || EditFlag() != 0)
        return;
    using C = EncounterCommand;
    // The rows are read only for a visit with a category (GHLBMC). Without one, the grid keeps
    // what it has, yet the commands below are still set. While another page is in edit neither
    // happens, because the commands then belong to that page's edit.
    if (!m_frame->IsAnyPageEditing() && !visit.GHLBMC.trimmed().isEmpty()) {
        DBgEHYW->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_items->SetEditing(false, Login().CurEmpNo);
        m_items->Load(visit);
        if (m_items->open().rowCount() > 0)
            DBgEHYW->setCurrentIndex(m_items->open().index(0, 0));
        showCurrentLine();
        const int row = currentRow();
        if (row >= 0) {
            const QString code = m_items->text(row, "BH0000");
            // A code that is not in the list falls back to entry 0, the blank one. This change
            // raises the combo's signal, but its handler writes nothing while EditFlag is 0, as it
            // is here.
            EcmbQtTsbz->setCurrentIndex(EcmbQtTsbz->Values.contains(code) ? int(EcmbQtTsbz->Values.indexOf(code)) : 0);
        }
    }
    if (m_frame->IsAnyPageEditing())
        return;
    m_frame->SetCommandEnabled(C::TBtnAdd, true);
    m_frame->SetCommandEnabled(C::TBtnEdit, m_items->open().rowCount() > 0);
    m_frame->SetCommandEnabled(C::TBtnSave, false);
    m_frame->SetCommandEnabled(C::TBtnCancel, false);
    m_frame->SetCommandEnabled(C::TBtnCXCF, false);
    m_frame->SetCommandEnabled(C::TBtnReadICK, true);
    m_frame->SetCommandEnabled(C::TBtnRefresh, visit.isOpen());
    // The setting YS_YSSFXZGHLB alone is enough; the patient's THBZ00 is read only when the
    // setting is off, and then has to be "1".
    const bool transfer =
        WsParams.YS_YSSFXZGHLB ||
        SelectOneValue(m_frame->Session(), QStringLiteral("select THBZ00 from SF_BRXXB0 where GHH000=?"),
                       {PadKey(visit.GHH000.trimmed(), 12)})
                .trimmed() == QLatin1String("1");
    m_frame->SetCommandEnabled(C::TBtnGHZK, transfer);
    m_frame->SetCommandEnabled(C::TBtnRefrnd, true);
    m_frame->SetCommandEnabled(C::TBtnSaveAs, false);
    m_frame->SetCommandEnabled(C::TBtnPrev, false);
    m_frame->SetCommandEnabled(C::TBtnLast, false);
    m_frame->SetPageReadOnly(true, Tag());
    DBgEHYW->setFocus(Qt::OtherFocusReason);
}

void OtherItemsPage::ResetPage()
{
    m_items->SetEditing(false, Login().CurEmpNo);
    m_items->open().load(DbResult());
    m_items->closed().load(DbResult());
    EditYJDJH->setText(QStringLiteral("0"));
    EditXMKDYS->clear();
    EditCFLSH->clear();
}

// The visit's flag, the rules' own editing state and the grid's selection mode have to change
// together, so this is the place to switch them. In edit a single cell is selected; in browsing
// whole rows, several at once, which deletion and execution rely on when they ask for
// selectedRows.
void OtherItemsPage::setEditing(int flag)
{
    m_frame->Visit().EditFlagOther = flag;
    m_items->SetEditing(flag != 0, Login().CurEmpNo);
    DBgEHYW->setSelectionBehavior(flag != 0 ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    DBgEHYW->setSelectionMode(flag != 0 ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
}

void OtherItemsPage::NewDocument()
{
    NewOtherItemsRequest();
}

// Works only during an edit, as quoted lines are added to the grid being edited. The header takes
// the first quoted line's number and doctor only when at least one line was taken over.
void OtherItemsPage::Quote(bool next)
{
    if (!m_frame || EditFlag() == 0)
        return;
    const DbId found = StepQuoteVisit(*m_frame, next, QuoteKind::Exam, WsParams.YS_JCYPCZLXMLB, true);
    const VisitContext& v = m_frame->Visit();
    // A patient without a record number, or a visit without a category, takes nothing in.
    if (found.isNone() || v.CurBrxx.BRBLH0.trimmed().isEmpty() || v.CurGhxx.GHLBMC.trimmed().isEmpty())
        return;
    QString firstNumber, firstDoctor;
    if (QuoteOtherItems(*m_items, found, CurrentVisit(), WsParams.YS_JCYPCZLXMLB, firstNumber, firstDoctor) > 0) {
        EditYJDJH->setText(firstNumber);
        EditXMKDYS->setText(firstDoctor);
    }
}

// Serves both the start of adding and a further line. From browsing it switches the commands and
// sets flag 2; when this page is already in edit, with 1 or 2, it only appends a line and leaves
// the flag as it is. An edit on another page blocks it.
void OtherItemsPage::NewOtherItemsRequest()
{
    if (!m_frame || (m_frame->IsAnyPageEditing() && EditFlag() == 0))
        return;
    const RequestVisit visit = CurrentVisit();
    if (!visit.isOpen())
        return;
    using C = EncounterCommand;
    if (EditFlag() == 0) {
        m_frame->SetButtonState(OperMode::Add);
        for (C c : {C::TBtnAdd, C::TBtnEdit, C::TBtnCXCF, C::TBtnReadICK, C::TBtnGHZK, C::TBtnRefrnd, C::TBtnSaveAs})
            m_frame->SetCommandEnabled(c, false);
        for (C c : {C::TBtnSave, C::TBtnCancel, C::TBtnPrev, C::TBtnLast})
            m_frame->SetCommandEnabled(c, true);
        setEditing(2);
        m_frame->SetPageReadOnly(false, Tag());
    }
    {
        // A new line starts without a special disease. The signal is blocked because the current
        // line is still the previous one, and the blank choice would otherwise be written into it.
        const QSignalBlocker quiet(EcmbQtTsbz);
        EcmbQtTsbz->setCurrentIndex(0);
    }
    int row = -1;
    // If no number can be had, nothing is appended, and the page stays in the edit state set
    // above.
    try {
        row = m_items->NewLine(EcmbQtTsbz->currentValue(), QString());
    } catch (const DbError& e) {
        ShowDBError(QString(), e);
        return;
    }
    goTo(row, QStringLiteral("ZLXMJC"));
    showCurrentLine();
}

void OtherItemsPage::BeginEdit()
{
    BeginOtherItemsEdit();
}

// The line is found again by its request number, because the rows can shift when others have left
// the list since the last read. If the number is gone too, no line is picked here. Database errors
// reach the caller.
void OtherItemsPage::reloadOn(const QString& number)
{
    m_items->Load(CurrentVisit());
    for (int r = 0; r < m_items->open().rowCount(); ++r)
        if (m_items->text(r, "YJDJH0") == number) {
            DBgEHYW->setCurrentIndex(m_items->open().index(r, 0));
            break;
        }
    showCurrentLine();
}

void OtherItemsPage::BeginOtherItemsEdit()
{
    if (!m_frame || m_frame->IsAnyPageEditing() || m_items->open().rowCount() == 0)
        return;
    // The requests are read again before editing starts, so that lines which are no longer open
    // since the page was shown drop out. This can leave the grid empty, hence the second row count
    // below. The flag is set only after that, so a failed read leaves the page browsing.
    try {
        reloadOn(m_items->Number(currentRow()));
    } catch (const DbError& e) {
        ShowDBError(QString(), e);
        return;
    }
    if (m_items->open().rowCount() == 0) {
        ShowWarning(QStringLiteral("没有可修改的项目"));
        m_frame->SetButtonState(OperMode::Browse);
        return;
    }
    using C = EncounterCommand;
    m_frame->SetButtonState(OperMode::Modify);
    for (C c : {C::TBtnAdd, C::TBtnEdit, C::TBtnCXCF, C::TBtnReadICK, C::TBtnGHZK, C::TBtnRefrnd, C::TBtnSaveAs})
        m_frame->SetCommandEnabled(c, false);
    for (C c : {C::TBtnSave, C::TBtnCancel, C::TBtnPrev, C::TBtnLast})
        m_frame->SetCommandEnabled(c, true);
    setEditing(1);
    m_frame->SetPageReadOnly(false, Tag());
    // When the line that was current is no longer there, editing starts on the first line.
    goTo(std::max(currentRow(), 0), QStringLiteral("ZLXMJC"));
}

// The flag has to be back at 0 before tsQTXMShow, whose load does not read the rows during an
// edit. For a page that is not the active one only the edit state ends; its rows are neither
// reverted nor read again here.
void OtherItemsPage::CancelEdit(bool activePage)
{
    for (TInputEditBDE* e : {IptEdtZLXMMC, IptEdtBWMC, IptEdtXMZDMC, IptEdtYJKS, IptEdtZS, IptEdtTSBS, InputEditBDE1})
        if (e)
            e->hide();
    m_items->SetEditing(false, Login().CurEmpNo);
    setEditing(0);
    if (!activePage)
        return;
    m_items->open().cancelUpdates();
    tsQTXMShow();
}

void OtherItemsPage::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    DBMemoYwsm->setReadOnly(readOnly);
    EcmbQtTsbz->setEnabled(!readOnly);
}

void OtherItemsPage::ApplyButtonState(int mode)
{
    // The button leads to DBgEHYWDblClick, which does nothing during an edit, so it is enabled in
    // browsing only.
    BtnSQ->setEnabled(mode == OperMode::Browse && WsParams.YS_YSXMSQD);
}

// ---- pricing, detail items, forms, cancellation, deletion -------------------------------------

RequestFormLine OtherItemsPage::formLine(int row) const
{
    RequestFormLine l;
    auto t = [&](const char* f) { return m_items->text(row, f); };
    l.YJDJH0 = t("YJDJH0");
    l.ZLXMID = t("ZLXMID");
    l.ZLXMJC = t("ZLXMJC");
    l.ZDMC00 = t("ZDMC00");
    l.ZSDYMC = t("ZSDYMC");
    l.TSBSMC = t("TSBSMC");
    l.BZ0000 = t("BZ0000");
    l.JZBZ00 = t("JZBZ00");
    l.KDRQ00 = t("KDRQ00");
    l.BMMC = t("BMMC");
    l.SQDID0 = t("SQDID0");
    return l;
}

// Reached by double click, by BtnSQ and from SaveFollowUps. Without YS_YSXMSQD it leads to pricing
// instead of the form. The number is taken before the form opens, so that the same request can be
// found after the reload.
void OtherItemsPage::DBgEHYWDblClick()
{
    const int row = currentRow();
    if (EditFlag() != 0 || row < 0)
        return;
    if (!WsParams.YS_YSXMSQD) {
        PricingClick();
        return;
    }
    const QString number = m_items->Number(row);
    try {
        if (m_forms->OpenLineForm(CurrentVisit(), formLine(row),
                                  ReadRecordTexts(m_frame->Session(), m_frame->Visit().CurGhxx.GHID00),
                                  m_items->text(row, "XMZT00"), m_items->text(row, "KDYS00")))
            reloadOn(number);
    } catch (const DbError& e) {
        ShowDBError(QString(), e);
    }
}

// A line can be priced only by the doctor who ordered it: KDYS00 must equal the login's employee
// number. The page is read again only when the window was accepted, and then on the same request.
void OtherItemsPage::PricingClick()
{
    const int row = currentRow();
    if (row < 0)
        return;
    if (m_items->text(row, "KDYS00") != QString::number(Login().CurEmpNo)) {
        ShowWarning(QStringLiteral("不是医师本人自己开的项目，不能计价！"));
        return;
    }
    const QString number = m_items->Number(row);
    TfrmYs_XmjjSingle window(m_frame->Session(), number, this);
    window.setWindowTitle(QStringLiteral("诊疗申请单\"") + m_items->text(row, "ZLXMJC") + QStringLiteral("\"定价"));
    if (RunModal(&window) == QDialog::Accepted) {
        try {
            reloadOn(number);
        } catch (const DbError& e) {
            ShowDBError(QString(), e);
        }
    }
}

void OtherItemsPage::DetailItemsClick()
{
    const int row = currentRow();
    if (row < 0 || m_items->text(row, "ZLXMID").isEmpty()) {
        ShowWarning(QStringLiteral("诊疗项目不完整不能进行明细维护"));
        return;
    }
    // Number and row state are taken before the save, because the save reads the grid again: the
    // row index may then mean another line, and a new line no longer counts as inserted.
    const QString number = m_items->Number(row);
    const bool editing = EditFlag() != 0;
    const bool wasNew = m_items->open().state(row) == CachedRowsModel::Inserted;
    // The detail window is given only the request's number, so during an edit the whole visit is
    // saved first. A refused save, or no save callback, ends here with the edit still open.
    if (editing && (!saveVisit || !saveVisit()))
        return;
    m_frame->State().FDetailMaintenanceActive = true;
    TfrmYJ_Ywmx window(m_frame->Session(), number, this);
    const int result = RunModal(&window);
    m_frame->State().FDetailMaintenanceActive = false;
    try {
        if (editing && wasNew && result != QDialog::Accepted) {
            // The line saved only for its detail items goes the normal way: with its
            // detail items, price lines and an unshared form, so nothing is left behind.
            UnitOfWork work(m_frame->Session());
            DeleteRequestRows(m_frame->Session(), number);
            work.commit();
        }
        reloadOn(number);
    } catch (const DbError& e) {
        ShowDBError(QString(), e);
    }
}

void OtherItemsPage::MYllsqdClick()
{
    const int row = DbgEHYZXXM->currentIndex().row();
    if (row < 0)
        return;
    m_forms->BrowseForm(CurrentVisit(), m_items->closedText(row, "YJDJH0"));
}

namespace {
// The initializer is positional, so the order of the fields must follow OwnExecRow. One function
// serves both grids, which keeps the two menu actions and the automatic execution on the same
// data.
OwnExecRow otherItemsExecRow(const OtherItems& items, int row, bool closed)
{
    const auto field = [&](const char* f) { return closed ? items.closedText(row, f) : items.text(row, f); };
    return {field("YJDJH0"), field("XMZT00"), field("YJKSBH"), field("ZLXMJC"), field("SL0000"), field("ZJE000")};
}
}  // namespace

OwnExecContext OtherItemsPage::executionContext() const
{
    return {CurrentVisit(), Login().LoginUserCode, window()->windowTitle(), WsParams};
}

// Execution can move a request from the open list to the closed one, so its number is looked for
// in both grids. The balance is refreshed first, so that this happens even if the reload fails.
void OtherItemsPage::closeExecution(const QString& number)
{
    if (refreshBalance)
        refreshBalance();
    try {
        m_items->Load(CurrentVisit());
    } catch (const DbError& e) {
        ShowDBError(QString(), e);
        return;
    }
    for (int r = 0; r < m_items->open().rowCount(); ++r)
        if (m_items->text(r, "YJDJH0") == number)
            DBgEHYW->setCurrentIndex(m_items->open().index(r, 0));
    for (int r = 0; r < m_items->closed().rowCount(); ++r)
        if (m_items->closedText(r, "YJDJH0") == number)
            DbgEHYZXXM->setCurrentIndex(m_items->closed().index(r, 0));
    showCurrentLine();
}

void OtherItemsPage::MYwzxClick()
{
    const int row = DbgEHYZXXM->currentIndex().row();
    if (!m_frame || EditFlag() != 0 || row < 0 || row >= m_items->closed().rowCount())
        return;
    const OwnExecOutcome out = ExecuteChosenRequests(
        m_frame->Session(), executionContext(), {otherItemsExecRow(*m_items, row, true)}, OwnExecGrid::OtherClosed);
    if (out.closing())
        closeExecution(out.last);
}

void OtherItemsPage::MYjZxClick()
{
    if (!m_frame || EditFlag() != 0 || m_items->open().rowCount() == 0)
        return;
    std::vector<int> rows;
    const QModelIndexList selected = DBgEHYW->selectionModel()->selectedRows();
    // Only a real multiple selection is taken as such. With one selected row or none, the current
    // line counts.
    if (selected.size() > 1) {
        for (const QModelIndex& i : selected)
            rows.push_back(i.row());
    } else if (currentRow() >= 0) {
        rows.push_back(currentRow());
    }
    std::vector<OwnExecRow> chosen;
    for (int r : rows)
        chosen.push_back(otherItemsExecRow(*m_items, r, false));
    const OwnExecOutcome out =
        ExecuteChosenRequests(m_frame->Session(), executionContext(), chosen, OwnExecGrid::OtherOpen);
    if (out.closing())
        closeExecution(out.last);
}

bool OtherItemsPage::HasLines() const
{
    return m_items && m_items->open().rowCount() > 0;
}

// Hands over all open lines without choosing; which of them are executed is left to
// ExecuteOwnDepartmentRows. The page is read again only when the outcome asks for closing.
void OtherItemsPage::ExecuteOwnDepartmentItems()
{
    if (!m_frame || EditFlag() != 0)
        return;
    std::vector<OwnExecRow> rows;
    for (int r = 0; r < m_items->open().rowCount(); ++r)
        rows.push_back(otherItemsExecRow(*m_items, r, false));
    const OwnExecOutcome out = ExecuteOwnDepartmentRows(m_frame->Session(), executionContext(), rows);
    if (out.closing())
        closeExecution(out.last);
}

bool OtherItemsPage::patientCardPresented(const QString& refusal)
{
    return CardPresentedForCancel(m_frame->Session(), CurrentVisit(), refusal);
}

// Acts on the closed grid only, and only when that grid had the focus, so that a line picked there
// earlier is not reversed by accident. The patient's card is asked for before anything is changed.
// The page is read again whatever the outcome.
void OtherItemsPage::TBtnCXCFClick()
{
    const int row = DbgEHYZXXM->currentIndex().row();
    if (!m_closedFocused || row < 0 || row >= m_items->closed().rowCount())
        return;
    if (!patientCardPresented(QStringLiteral("无卡不能冲销！")))
        return;
    CancelLine line;
    line.YJDJH0 = m_items->closedText(row, "YJDJH0");
    line.ZLXMJC = m_items->closedText(row, "ZLXMJC");
    line.ZXSL00 = m_items->closedText(row, "ZXSL00");
    line.YJKSBH = m_items->closedText(row, "YJKSBH");
    line.XMZT00 = m_items->closedText(row, "XMZT00");
    CancelOtherItemRequest(m_frame->Session(), m_procs, line, Login().CurEmpNo, Login().CurDeptNo);
    tsQTXMShow();
}

// F4 goes to the open grid and F5 to the closed one, each keeping its row and moving to column 0;
// without a current cell the first row is taken. Other keys give false, so the caller can go on
// handling them.
bool OtherItemsPage::FunctionKey(int key)
{
    TDBGridEh* grid = key == Qt::Key_F4 ? DBgEHYW : key == Qt::Key_F5 ? DbgEHYZXXM : nullptr;
    if (!grid)
        return false;
    if (grid->model() && grid->model()->rowCount() > 0) {
        const int row = grid->currentIndex().isValid() ? grid->currentIndex().row() : 0;
        grid->setCurrentIndex(grid->model()->index(row, 0));
    }
    grid->setFocus(Qt::ShortcutFocusReason);
    return true;
}

// The result tells the caller whether to go on: true when this page has nothing to delete or is in
// edit, false when the card was not presented.
bool OtherItemsPage::DeleteCurrent()
{
    if (EditFlag() != 0 || m_items->open().rowCount() == 0)
        return true;
    if (!patientCardPresented(QStringLiteral("无卡不能删除！")))
        return false;
    QList<int> rows;
    for (const QModelIndex& i : DBgEHYW->selectionModel()->selectedRows())
        rows << i.row();
    if (rows.isEmpty() && currentRow() >= 0)
        rows << currentRow();
    // selectedRows promises no order, so the rows are sorted to be handled from top to bottom.
    std::sort(rows.begin(), rows.end());
    const bool deleted = DeleteOtherItemRequests(*m_items, m_procs, CurrentVisit(), rows);
    tsQTXMShow();
    // One line not deleted was refused, declined or failed: that stops. Among several, a
    // refused line is passed and the deletion goes on to its end.
    return deleted || rows.size() > 1;
}

// ---- the save ------------------------------------------------------------------------------------

bool OtherItemsPage::SaveCheck(const RequestVisit& visit, const QString& caption)
{
    // Text still standing in an open editor is not yet in the model. Lookups, body-part list and
    // grid editor are therefore closed first, in this order, and only then does the check read the
    // lines; otherwise the last input would be missing from the check and the save.
    for (TInputEditBDE* e : {IptEdtZLXMMC, IptEdtBWMC, IptEdtXMZDMC, IptEdtYJKS, IptEdtZS, IptEdtTSBS, InputEditBDE1})
        leaveLookup(e, true);
    leaveCheckList();
    CommitGridEditor(DBgEHYW);
    // The line the doctor is on: its number is the one shown after the save (a quoted line
    // is numbered by the check, an empty last line is left out by it).
    m_rowAtSave = currentRow();
    const bool ok = m_save->CheckBeforeSave(visit, caption);
    if (!ok) {
        // CheckBeforeSave gives only yes or no, so the line check runs again to learn which cell
        // to focus. When the refusal had another reason, such as a request charged meanwhile, the
        // lines pass, the message is empty and the focus stays where it is.
        const RequestLineProblem problem = m_items->CheckRequestGridLines(visit);
        if (!problem.message.isEmpty())
            goTo(problem.row, problem.field);
    }
    return ok;
}

std::vector<IVisitSavePart*> OtherItemsPage::SaveParts()
{
    if (!m_frame)
        return {};
    // The parts are created once and stay owned by the page; the caller gets plain pointers that
    // it must not delete. The restriction check comes second because it judges the visit after
    // this page's requests are written.
    if (!m_savePart) {
        m_savePart = std::make_unique<OtherItemsSavePart>(*this);
        m_restrictionPart = std::make_unique<RequestRestrictionSavePart>(m_frame->Visit());
    }
    return {m_savePart.get(), m_restrictionPart.get()};
}

void OtherItemsPage::SaveAfterCommit(const RequestVisit& visit)
{
    // The line the doctor was on stays the current one after the page is read again, so
    // that the request number shown is the one just stored for it; a line the save left
    // out (it had no item) gives way to the last request written.
    const QString wasOn = m_items->Number(m_rowAtSave);
    m_save->AfterCommit();
    // With 101 and 102 written, a doctor who was on 101 stays on 101. If that line was left out,
    // its number is not among those written, and the last one, 102, becomes current.
    if (!m_save->Written().isEmpty())
        m_frame->Visit().CurOperYwdh.OtherYJDJH0 = m_save->Written().contains(wasOn) ? wasOn : m_save->Written().last();
    // Reading the page again makes its first line current (and its number the visit's):
    // the number is kept here for the line to be made current again.
    m_numberAfterSave = m_frame->Visit().CurOperYwdh.OtherYJDJH0;
    // Has to come before tsQTXMShow, which would otherwise leave the edited rows standing instead
    // of reading the stored ones.
    setEditing(0);
    try {
        tsQTXMShow();
        showStoredLine();
        // Works on the lines of the open grid, so it has to follow the reload; before it, the grid
        // would not yet show the stored state.
        DeleteSelectedRequests(*m_items, m_procs, visit);
    } catch (const DbError& e) {
        ShowDBError(QString(), e);
    }
    // Pricing several requests by hand comes after the commit: its window commits its own
    // work and must not take the visit's save with it.
    if (!m_save->PricingList().isEmpty()) {
        TfrmYs_XmjjMulti window(m_frame->Session(), m_save->PricingList(), this);
        window.setWindowTitle(QStringLiteral("诊疗申请单定价"));
        RunModal(&window);
    }
}

// If the kept number is not in the open grid, the line made current by the load stays.
// showCurrentLine is called even when the row is already right, because no signal comes then and
// the visit's number still has to be set.
void OtherItemsPage::showStoredLine()
{
    const QString keep = m_numberAfterSave;
    for (int r = 0; r < m_items->open().rowCount(); ++r)
        if (m_items->text(r, "YJDJH0") == keep) {
            if (r != currentRow())
                DBgEHYW->setCurrentIndex(m_items->open().index(r, 0));
            showCurrentLine();
            return;
        }
}

void OtherItemsPage::SaveFollowUps(const RequestVisit& visit)
{
    const QStringList candidates = m_save->FormCandidates();
    if (!candidates.isEmpty() && RequestForms::DepartmentTakesPart(visit.deptId)) {
        const RecordTexts record = ReadRecordTexts(m_frame->Session(), visit.GHID00);
        for (const QString& number : candidates) {
            // The row is looked up anew for each request, since opening a form can read the grid
            // again and shift the rows. A request no longer in the open grid is passed over.
            int row = -1;
            for (int r = 0; r < m_items->open().rowCount(); ++r)
                if (m_items->text(r, "YJDJH0") == number)
                    row = r;
            if (row < 0)
                continue;
            if (WsParams.YS_SFSESQDMS) {
                m_forms->EditRequestForm(visit, formLine(row), record);
            } else if (WsParams.YS_YSXMSQD &&
                       ShowYesNo(QStringLiteral("是否编辑电子申请单?"), QStringLiteral("询问?"))) {
                // DBgEHYWDblClick works on the current line, so the request has to be made current
                // before the call.
                DBgEHYW->setCurrentIndex(m_items->open().index(row, 0));
                DBgEHYWDblClick();
            }
        }
    }
    try {
        tsQTXMShow();
        showStoredLine();
    } catch (const DbError& e) {
        ShowDBError(QString(), e);
        return;
    }
    // Requests the login department executes itself may be executed at once.
    bool own = false;
    // Only lines written in this save can start the execution, and only when their executing
    // department is the visit's deptId. Once started, it is offered all open lines, and since it
    // may change the current line, the stored one is shown again afterwards.
    for (int r = 0; r < m_items->open().rowCount(); ++r)
        if (m_save->Written().contains(m_items->text(r, "YJDJH0")) &&
            m_items->text(r, "YJKSBH").trimmed() == QString::number(visit.deptId))
            own = true;
    if (own) {
        ExecuteOwnDepartmentItems();
        showStoredLine();
    }
}

// A row outside the grid, such as -1 for no selection, gives an empty line instead of a read past
// the rows. The initializer is positional and must keep the field order of RequestMenuLine.
RequestMenuLine OtherItemsPage::menuLine(bool closed, int row) const
{
    const CachedRowsModel& m = closed ? m_items->closed() : m_items->open();
    if (row < 0 || row >= m.rowCount())
        return {};
    auto t = [&](const char* f) { return closed ? m_items->closedText(row, f) : m_items->text(row, f); };
    return {t("YJDJH0"), t("ZLXMID"), t("ZLXMJC"), t("XMZT00"), t("YJKSBH"),
            t("KDYS00"), t("LBBH00"), t("SL0000"), t("ZJE000")};
}

// Gives report actions one shared handling of database errors: the message is shown and the page
// goes on. Exceptions of other types pass through.
void OtherItemsPage::reportAction(const std::function<void()>& open)
{
    if (!m_frame)
        return;
    try {
        open();
    } catch (const DbError& e) {
        ShowDBError(QString(), e);
    }
}

void OtherItemsPage::DbgEHYZXXMDblClick()
{
    const int row = DbgEHYZXXM->currentIndex().row();
    // Only a closed request in state "4" opens a report; a double click on a line in another state
    // does nothing.
    if (!m_frame || row < 0 || row >= m_items->closed().rowCount() || m_items->closedText(row, "XMZT00") != u"4")
        return;
    RequestReportWindows windows(this);
    reportAction([&] { OpenExamReport(m_frame->Session(), windows, m_items->closedText(row, "YJDJH0")); });
}
