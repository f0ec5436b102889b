/*
 * Maintains the list of request-form kinds in a grid, together with the form document stored for
 * each. Kinds is the working copy: OpenData reads it from the store, showRows draws it, takeEdits
 * copies the cells back and btnSave1Click hands it to the store. At most one row, m_editRow, takes
 * input, from SetState("ADD") or SetState("EDIT") until the return to BROWSE. The documents travel
 * separately: a form is unpacked into a work file, changed in the form editor or an outside word
 * processor, and stored again through storeKindForm.
 */
#include "templates/RequestFormKinds.h"
#include "login/ProgramSettings.h"

#include "common/StoredDocument.h"
#include "db/DbError.h"
#include "db/DbResult.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "core_ui/MainFrame.h"
#include "core_ui/ModalDialogs.h"
#include "templates/RequestFormEditor.h"
#include "widgets/GridFilter.h"
#include "core_ui/ToolButtons.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QProcess>
#include <QShowEvent>
#include <QStatusBar>
#include <QStyle>
#include <QAbstractProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// True only when the file opened and write took every byte. Truncate empties the file first, so
// after a failure the earlier content is gone too.
bool RfkWriteFile(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

}  // namespace

namespace {

// Runs the word processor as a separate process and reports its end through a callback, so the
// program stays usable meanwhile.
class OfficeWordProcessor : public IWordProcessor {
public:
    bool Open(const QString& file, std::function<void()> onQuit, QString* error) override
    {
        // The process gets no parent, because it may outlive the window that started it. It is
        // deleted either by the finished handler or, when the start fails, further down.
        auto* p = new QProcess;
        QObject::connect(p, &QProcess::finished, p, [p, onQuit] {
            p->deleteLater();
            onQuit();
        });
        p->start(QStringLiteral("soffice"),
                 {QStringLiteral("--writer"), QStringLiteral("--nologo"), QStringLiteral("--norestore"), file});
        // Blocks for at most 5 seconds, and only until the program has started. A process that
        // fails to start emits no finished signal, so onQuit is not called and the object has to
        // be deleted here, after its error text has been read.
        if (!p->waitForStarted(5000)) {
            if (error)
                *error = p->errorString();
            delete p;
            return false;
        }
        return true;
    }
};

}  // namespace

std::shared_ptr<IWordProcessor> NewWordProcessor()
{
    return std::make_shared<OfficeWordProcessor>();
}

// The word processor is passed in, so another IWordProcessor can take the place of the one
// NewWordProcessor makes. The signals are connected last, once the buttons and the grid exist.
TfrmYS_SQDWH0::TfrmYS_SQDWH0(DbSession& db, QWidget* parent, std::shared_ptr<IWordProcessor> word)
    : TfrmOperateModel(parent), m_store(db), m_word(std::move(word))
{
    setObjectName(QStringLiteral("frmYS_SQDWH0"));
    setWindowTitle(QStringLiteral("申请单维护"));
    buildToolBar();
    buildGrid();
    m_ui.StatusBar1 = new QStatusBar(this);
    m_ui.StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    m_ui.StatusBar1->setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_ui.ToolBar1);
    layout->addWidget(m_ui.grdZS_BLZC00, 1);
    layout->addWidget(m_ui.StatusBar1);

    connect(m_ui.BtnAdd, &QToolButton::clicked, this, [this] { BtnAddClick(); });
    connect(m_ui.BtnEdit, &QToolButton::clicked, this, [this] { BtnEditClick(); });
    connect(m_ui.TBtnRefresh, &QToolButton::clicked, this, [this] { TBtnRefreshClick(); });
    connect(m_ui.btnSave1, &QToolButton::clicked, this, [this] { btnSave1Click(); });
    connect(m_ui.BtnCancel, &QToolButton::clicked, this, [this] { BtnCancelClick(); });
    connect(m_ui.TBtnPrint, &QToolButton::clicked, this, [this] { TBtnPrintClick(); });
    connect(m_ui.TBtnExit, &QToolButton::clicked, this, [this] { close(); });
    connect(m_ui.BtnSearch, &QToolButton::clicked, this, [this] { BtnSearchClick(); });
    connect(m_ui.grdZS_BLZC00, &QTableView::doubleClicked, this, [this] { grdZS_BLZC00DblClick(); });
    // itemChanged also fires when the program itself sets cells; m_filling keeps showRows from
    // being taken for the user's typing.
    connect(m_ui.Rows, &QStandardItemModel::itemChanged, this, [this] {
        if (!m_filling)
            takeEdits();
    });
}

void TfrmYS_SQDWH0::buildToolBar()
{
    m_ui.ToolBar1 = new QToolBar(this);
    m_ui.BtnAdd =
        AddIconToolButton(m_ui.ToolBar1, "BtnAdd", QStringLiteral("增加(&A)"), QStyle::SP_FileDialogNewFolder);
    m_ui.BtnEdit =
        AddIconToolButton(m_ui.ToolBar1, "BtnEdit", QStringLiteral("修改(&E)"), QStyle::SP_FileDialogContentsView);
    m_ui.BtnSearch =
        AddIconToolButton(m_ui.ToolBar1, "BtnSearch", QStringLiteral("过滤(&F)"), QStyle::SP_FileDialogDetailedView);
    m_ui.TBtnRefresh =
        AddIconToolButton(m_ui.ToolBar1, "TBtnRefresh", QStringLiteral("刷新(&R)"), QStyle::SP_BrowserReload);
    m_ui.btnSave1 =
        AddIconToolButton(m_ui.ToolBar1, "btnSave1", QStringLiteral("保存(&S)"), QStyle::SP_DialogSaveButton);
    m_ui.BtnCancel =
        AddIconToolButton(m_ui.ToolBar1, "BtnCancel", QStringLiteral("取消(&C)"), QStyle::SP_DialogCancelButton);
    m_ui.TBtnPrint = AddIconToolButton(m_ui.ToolBar1, "TBtnPrint", QStringLiteral("打印(&P)"), QStyle::SP_FileIcon);
    m_ui.TBtnExit =
        AddIconToolButton(m_ui.ToolBar1, "TBtnExit", QStringLiteral("退出(&X)"), QStyle::SP_DialogCloseButton);
}

// The column order 0 number, 1 name, 2 use mark is relied on by showRows, takeEdits and
// eventFilter, so a change here has to be made there as well.
void TfrmYS_SQDWH0::buildGrid()
{
    m_ui.Rows = new QStandardItemModel(0, 3, this);
    m_ui.Rows->setObjectName(QStringLiteral("Rows"));
    const char* const fields[] = {"SQDH00", "SQDMC0", "SYBZ00"};
    const QString titles[] = {QStringLiteral("申请单号"), QStringLiteral("申请单名称"), QStringLiteral("使用标志")};
    for (int c = 0; c < 3; ++c) {
        m_ui.Rows->setHeaderData(c, Qt::Horizontal, titles[c]);
        // The field a filter condition names.
        m_ui.Rows->setHeaderData(c, Qt::Horizontal, QString::fromLatin1(fields[c]), Qt::UserRole);
    }
    m_ui.grdZS_BLZC00 = new QTableView(this);
    m_ui.grdZS_BLZC00->setObjectName(QStringLiteral("grdZS_BLZC00"));
    m_ui.grdZS_BLZC00->setModel(m_ui.Rows);
    // A double click is left out of the edit triggers because it opens the kind's form.
    m_ui.grdZS_BLZC00->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                                       QAbstractItemView::SelectedClicked);
    m_ui.grdZS_BLZC00->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_ui.grdZS_BLZC00->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_ui.grdZS_BLZC00->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_ui.grdZS_BLZC00->setSelectionMode(QAbstractItemView::SingleSelection);
    m_ui.grdZS_BLZC00->installEventFilter(this);
    m_ui.DbGridEhFilter1 = new TDbGridEhFilter(this);
    m_ui.DbGridEhFilter1->DbGridEh = m_ui.grdZS_BLZC00;
}

// Loads the list on the first show only; a later show or a window restored by the system keeps the
// rows and any edit in progress.
void TfrmYS_SQDWH0::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    if (m_shown || e->spontaneous())
        return;
    m_shown = true;
    FormShow();
}

void TfrmYS_SQDWH0::FormShow()
{
    SetState(QStringLiteral("BROWSE"));
    OpenData();
}

// Redraws the rows as well, since their flags depend on the state. m_editRow has to be set before
// this is called for ADD or EDIT, or no row becomes editable; BROWSE clears it.
void TfrmYS_SQDWH0::SetState(const QString& state)
{
    CurrentState = state;
    const bool browse = state == QStringLiteral("BROWSE");
    m_ui.BtnAdd->setEnabled(browse);
    m_ui.BtnEdit->setEnabled(browse);
    m_ui.BtnSearch->setEnabled(browse);
    m_ui.btnSave1->setEnabled(!browse);
    m_ui.BtnCancel->setEnabled(!browse);
    if (browse)
        m_editRow = -1;
    showRows();
}

// Reads the list anew and moves to the row whose id is PositionOn. Without such an id, or when it
// is no longer in the list, the first row becomes current; an empty list gets none.
void TfrmYS_SQDWH0::OpenData(const QVariant& positionOn)
{
    // Cleared first, so after a database error the grid shows no rows instead of outdated ones.
    Kinds.clear();
    try {
        Kinds = m_store.Kinds();
    } catch (const DbError& e) {
        ShowWarning(e.text());
    }
    showRows();
    int row = Kinds.isEmpty() ? -1 : 0;
    // The ids are compared as text, which also matches when the two variants hold different number
    // types.
    for (int i = 0; i < Kinds.size(); ++i)
        if (positionOn.isValid() && !positionOn.isNull() && Kinds[i].SQDID0.toString() == positionOn.toString())
            row = i;
    if (row >= 0)
        SetCurrentKind(row, 0);
}

// Gives an index into Kinds, or -1 without a current cell. When the grid shows a proxy model, its
// row numbers differ from those of Kinds: with the first two kinds hidden, grid row 0 is kind 2.
// Using the grid's row directly would then hit the wrong kind.
int TfrmYS_SQDWH0::CurrentKind() const
{
    QModelIndex i = m_ui.grdZS_BLZC00->currentIndex();
    if (auto* p = qobject_cast<const QAbstractProxyModel*>(i.model()))
        i = p->mapToSource(i);
    return i.isValid() ? i.row() : -1;
}

// The way back from CurrentKind: Row counts in Kinds and is mapped to the grid's own row when a
// proxy model is in between.
void TfrmYS_SQDWH0::SetCurrentKind(int row, int column)
{
    QModelIndex i = m_ui.Rows->index(row, column);
    if (auto* p = qobject_cast<QAbstractProxyModel*>(m_ui.grdZS_BLZC00->model()))
        i = p->mapFromSource(i);
    m_ui.grdZS_BLZC00->setCurrentIndex(i);
}

// The rows into the grid; only the row being added or edited takes input.
void TfrmYS_SQDWH0::showRows()
{
    // Without this flag the first cell set would start takeEdits, which would copy the old content
    // of the rows not yet redrawn over Kinds.
    m_filling = true;
    // The position is read before the items are replaced and set again at the end, column
    // included, unless the row has gone.
    const int current = CurrentKind();
    const int column = qMax(0, m_ui.grdZS_BLZC00->currentIndex().column());
    m_ui.Rows->setRowCount(int(Kinds.size()));
    for (int r = 0; r < Kinds.size(); ++r) {
        const Kind& k = Kinds[r];
        const bool editable = r == m_editRow && CurrentState != QStringLiteral("BROWSE");
        const Qt::ItemFlags flags =
            Qt::ItemIsEnabled | Qt::ItemIsSelectable | (editable ? Qt::ItemIsEditable : Qt::NoItemFlags);
        auto* no = new QStandardItem(k.SQDH00);
        no->setFlags(flags);
        auto* name = new QStandardItem(k.SQDMC0);
        name->setFlags(flags);
        auto* use = new QStandardItem;
        // The check box needs the checkable flag, not the editable one; without it the mark is
        // still shown but cannot be clicked.
        use->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable |
                      (editable ? Qt::ItemIsUserCheckable : Qt::NoItemFlags));
        // Anything but "Y" shows as unchecked, and takeEdits turns unchecked into "N".
        use->setCheckState(k.SYBZ00 == QStringLiteral("Y") ? Qt::Checked : Qt::Unchecked);
        m_ui.Rows->setItem(r, 0, no);
        m_ui.Rows->setItem(r, 1, name);
        m_ui.Rows->setItem(r, 2, use);
    }
    if (current >= 0 && current < Kinds.size())
        SetCurrentKind(current, column);
    m_ui.StatusBar1->showMessage(QStringLiteral("共 %1 种申请单").arg(Kinds.size()));
    m_filling = false;
}

// Copies every row back, not only the edited one; the others cannot be typed into, so their texts
// return as they were drawn. The number is trimmed, the name is kept as typed. The item tests
// cover cells that have not been set.
void TfrmYS_SQDWH0::takeEdits()
{
    for (int r = 0; r < Kinds.size() && r < m_ui.Rows->rowCount(); ++r) {
        Kind& k = Kinds[r];
        if (auto* i = m_ui.Rows->item(r, 0))
            k.SQDH00 = i->text().trimmed();
        if (auto* i = m_ui.Rows->item(r, 1))
            k.SQDMC0 = i->text();
        if (auto* i = m_ui.Rows->item(r, 2))
            k.SYBZ00 = i->checkState() == Qt::Checked ? QStringLiteral("Y") : QStringLiteral("N");
    }
}

// The new kind goes to the end of the list: with 5 kinds it becomes row 5. The order matters,
// since SetState draws the row and makes it editable, and only then can it become current and open
// its cell editor.
void TfrmYS_SQDWH0::BtnAddClick()
{
    m_ui.grdZS_BLZC00->setFocus();
    Kind k;
    k.isNew = true;
    k.SYBZ00 = QStringLiteral("Y");
    Kinds.append(k);
    m_editRow = int(Kinds.size()) - 1;
    SetState(QStringLiteral("ADD"));
    SetCurrentKind(m_editRow, 0);
    m_ui.grdZS_BLZC00->edit(m_ui.grdZS_BLZC00->currentIndex());
}

void TfrmYS_SQDWH0::BtnEditClick()
{
    const int row = CurrentKind();
    if (row < 0 || row >= Kinds.size())
        return;
    m_ui.grdZS_BLZC00->setFocus();
    m_editRow = row;
    SetState(QStringLiteral("EDIT"));
}

// Undoes the one open row. The focus moves to the grid first, which closes a cell editor still
// open and commits its text, so the old values are put back after that and not overwritten by it.
void TfrmYS_SQDWH0::BtnCancelClick()
{
    m_ui.grdZS_BLZC00->setFocus();
    // The row being edited goes back to what it was; a row being added goes.
    if (m_editRow >= 0 && m_editRow < Kinds.size()) {
        Kind& k = Kinds[m_editRow];
        if (k.isNew) {
            Kinds.removeAt(m_editRow);
        } else if (!k.isNew) {
            k.SQDH00 = k.oldSQDH00;
            k.SQDMC0 = k.oldSQDMC0;
            k.SYBZ00 = k.oldSYBZ00;
        }
    }
    // Comes last because it resets m_editRow, which the steps above still need.
    SetState(QStringLiteral("BROWSE"));
}

void TfrmYS_SQDWH0::btnSave1Click()
{
    // Moving the focus makes an open cell editor hand its text to the model. Without that,
    // takeEdits would miss what was typed last.
    m_ui.grdZS_BLZC00->setFocus();
    takeEdits();
    const int current = CurrentKind();
    // The id is kept instead of the row number, because the list is read again and may come back
    // in another order. For a row just added no id was set here, so the first row is chosen.
    const QVariant at = current >= 0 && current < Kinds.size() ? Kinds[current].SQDID0 : QVariant();
    try {
        // The whole list is handed over. Whether this succeeds or fails, the grid goes back to
        // BROWSE and shows what the database holds.
        m_store.SaveKinds(Kinds);
    } catch (const DbError& e) {
        ShowWarning(QStringLiteral("保存失败") + e.text());
    }
    SetState(QStringLiteral("BROWSE"));
    OpenData(at);
}

// The filter is cleared before reading, so all rows are visible and the first one can become
// current.
void TfrmYS_SQDWH0::TBtnRefreshClick()
{
    m_ui.DbGridEhFilter1->ClearFilter();
    OpenData();
}

void TfrmYS_SQDWH0::BtnSearchClick()
{
    m_ui.DbGridEhFilter1->FilterCurrentColumn();
}

// Opens the kind's form in the form editor with the design panel. The form goes from the store to
// SQDNR0.XML, is edited there, and is stored from the same file once the editor reports a save.
void TfrmYS_SQDWH0::grdZS_BLZC00DblClick()
{
    const int row = CurrentKind();
    if (row < 0 || row >= Kinds.size())
        return;
    const QVariant id = Kinds[row].SQDID0;
    QDir().mkpath(Program().TemplateDir);
    const QString document = QDir(Program().TemplateDir).filePath(QStringLiteral("SQDNR0.XML"));
    bool stored = false;
    if (!id.isNull() && id.isValid()) {
        try {
            if (const auto form = m_store.KindForm(id)) {
                const QByteArray& bytes = *form;
                // The stored bytes as they are, beside the document; an error here is ignored.
                RfkWriteFile(QDir(Program().TemplateDir).filePath(QStringLiteral("SQDNR02.XML")), bytes);
                QByteArray expanded;
                // Only a form that could be unpacked counts as stored. A kind without one, or with
                // bytes that do not unpack, starts with an empty editor instead of a file left
                // over from another kind.
                if (DecompressToBlob(bytes, expanded)) {
                    RfkWriteFile(document, expanded);
                    stored = true;
                }
            }
        } catch (const DbError& e) {
            ShowWarning(e.text());
            return;
        }
    }
    TfrmYS_XMLSQD editor(this);
    editor.setWindowTitle(QStringLiteral("申请单维护"));
    // The placeholders have to stay as text such as {姓名}, because this is the master form and not
    // one patient's.
    editor.SetFillPatientData(false);
    // With an empty name the editor loads nothing but still saves to SQDNR0.XML in the work
    // folder, the very path held in document. The two have to stay the same, or the store call
    // below would miss the saved form.
    editor.SetFileName(stored ? document : QString());
    editor.SetEditable(true);
    editor.DropDownDesign = QStringLiteral("1");
    RunModal(&editor);
    if (!editor.Saved() || !storeKindForm(id, document))
        return;
    m_ui.grdZS_BLZC00->setFocus();
    SetState(QStringLiteral("BROWSE"));
    OpenData(id);
}

// Opens the form in the word processor through SQDNR0.DOC. A kind without a form gives an empty
// file, so the previous kind's document does not show up. A database error stops before the file
// is touched.
void TfrmYS_SQDWH0::TBtnPrintClick()
{
    const int row = CurrentKind();
    if (row < 0 || row >= Kinds.size())
        return;
    const QVariant id = Kinds[row].SQDID0;
    QDir().mkpath(Program().TemplateDir);
    const QString document = QDir(Program().TemplateDir).filePath(QStringLiteral("SQDNR0.DOC"));
    QByteArray expanded;
    try {
        if (!id.isNull() && id.isValid()) {
            if (const auto form = m_store.KindForm(id))
                DecompressToBlob(*form, expanded);
        }
    } catch (const DbError& e) {
        ShowWarning(e.text());
        return;
    }
    // An error writing the work file is ignored: the word processor opens what it holds.
    RfkWriteFile(document, expanded);
    QString why;
    // The callback comes when the word processor ends, perhaps long after this window was closed.
    // The guarded pointer is null by then, and nothing is called.
    QPointer<TfrmYS_SQDWH0> self(this);
    // The form goes back to the kind it came from, whichever row is current by then.
    if (!m_word->Open(
            document,
            [self, id] {
                if (self)
                    self->WordAppQuit(id);
            },
            &why))
        ShowWarning(why);
}

// Brings the main window to the front, then offers to store the document. The question comes only
// while a row is being added or edited; in BROWSE the changed file is left in the work folder and
// not stored.
void TfrmYS_SQDWH0::WordAppQuit(const QVariant& kind)
{
    if (IMainFrame* frame = MainFrame())
        if (QWidget* main = frame->FrameWidget()) {
            main->raise();
            main->activateWindow();
        }
    if (!m_ui.btnSave1->isEnabled() || !ShowYesNo(QStringLiteral("是否保存模板"), QStringLiteral("门诊医生工作系统")))
        return;
    if (!storeKindForm(kind, QDir(Program().TemplateDir).filePath(QStringLiteral("SQDNR0.DOC"))))
        return;
    m_ui.grdZS_BLZC00->setFocus();
    SetState(QStringLiteral("BROWSE"));
    OpenData(kind);
}

// Shared by both ways of editing a form. A database error becomes a warning and false, on which
// the callers return and leave the state and the list as they are.
bool TfrmYS_SQDWH0::storeKindForm(const QVariant& kind, const QString& file)
{
    try {
        m_store.StoreKindForm(kind, file);
    } catch (const DbError& e) {
        ShowWarning(QStringLiteral("保存失败") + e.text());
        return false;
    }
    return true;
}

bool TfrmYS_SQDWH0::eventFilter(QObject* watched, QEvent* e)
{
    // Enter in the number column moves on to the name.
    if (watched == m_ui.grdZS_BLZC00 && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if ((k == Qt::Key_Return || k == Qt::Key_Enter) && m_ui.grdZS_BLZC00->currentIndex().column() == 0) {
            // CurrentKind and SetCurrentKind both translate the row, so the cell stays in the same
            // kind under a filter. The key is then swallowed, so the grid does not act on it as
            // well.
            SetCurrentKind(CurrentKind(), 1);
            return true;
        }
    }
    return TfrmOperateModel::eventFilter(watched, e);
}
