/*
 * Edits the dictionary of disease names in a grid over cached rows, where changes wait in memory
 * until they are written. m_state governs the buttons, whether the grid takes typing, and which
 * row Refresh selects. On a save the rows are checked, written, marked as committed and read
 * again, and only then does the state return to browsing, since Refresh still needs the old one. A
 * deletion from the toolbar skips the editing state and is written at once. m_bookmark holds a
 * row's code rather than its position, so that the row can be found again after a reload.
 */
#include "public_health/TfrmYS_CRBWH.h"

#include "common/DbErrorText.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"
#include "public_health/DiseaseNameRules.h"
#include "widgets/CachedRowsModel.h"
#include "widgets/DictGrid.h"
#include "widgets/GridRoutines.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The name column ignores a blank entry: the name keeps the value it had.
class DiseaseNameRows : public CachedRowsModel {
public:
    using CachedRowsModel::CachedRowsModel;
    // Blanks count as an empty name. The base class is not called in that case, so the attempt
    // leaves no change in the row.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role == Qt::EditRole && columns().value(index.column()).field == QLatin1String("JBMC00") &&
            value.toString().trimmed().isEmpty())
            return false;
        return CachedRowsModel::setData(index, value, role);
    }
};

QToolButton* wbTool(QToolBar* bar, const char* name, const QString& text)
{
    auto* b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(b);
    return b;
}

CachedRowsModel::Column wbColumn(const char* field, const QString& title, bool readOnly, int width)
{
    CachedRowsModel::Column c;
    c.field = QString::fromLatin1(field);
    c.title = title;
    c.readOnly = readOnly;
    c.maxColumns = width;
    return c;
}

}  // namespace

struct TfrmYS_CRBWH::Ui {
    DictGrid* DBGridEh1 = nullptr;
    CachedRowsModel* QueryCR = nullptr;
    QToolButton* TBtnAdd = nullptr;
    QToolButton* TBtnDelete = nullptr;
    QToolButton* TBtnEdit = nullptr;
    QToolButton* TBtnSave = nullptr;
    QToolButton* TBtnCancel = nullptr;
    QToolButton* TBtnRefresh = nullptr;
    QToolButton* TBtnExit = nullptr;
    QToolButton* TBtnHelp = nullptr;
    QWidget* DBNav = nullptr;
    QLabel* SB[3] = {nullptr, nullptr, nullptr};
};

TfrmYS_CRBWH::TfrmYS_CRBWH(DbSession& db, QWidget* parent)
    : TfrmOperateModel(parent), m_db(db), ui(std::make_unique<Ui>())
{
    setObjectName(QStringLiteral("frmYS_CRBWH"));
    setWindowTitle(QStringLiteral("传染病维护"));

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    ui->TBtnAdd = wbTool(bar, "TBtnAdd", QStringLiteral("增加(&A)"));
    ui->TBtnDelete = wbTool(bar, "TBtnDelete", QStringLiteral("删除(&D)"));
    ui->TBtnEdit = wbTool(bar, "TBtnEdit", QStringLiteral("修改(&E)"));
    ui->TBtnSave = wbTool(bar, "TBtnSave", QStringLiteral("保存(&S)"));
    ui->TBtnCancel = wbTool(bar, "TBtnCancel", QStringLiteral("取消(&C)"));
    ui->TBtnRefresh = wbTool(bar, "TBtnRefresh", QStringLiteral("刷新(&R)"));
    ui->TBtnExit = wbTool(bar, "TBtnExit", QStringLiteral("退出(&X)"));
    ui->TBtnHelp = wbTool(bar, "TBtnHelp", QStringLiteral("帮助(&H)"));
    ui->TBtnHelp->hide();
    // QToolBar wraps an added widget in an action, and that action decides whether the widget is
    // seen. Hiding the button alone would not last, so its action is hidden too.
    for (QAction* a : bar->actions())
        if (bar->widgetForAction(a) == ui->TBtnHelp)
            a->setVisible(false);
    ui->DBNav = new QWidget(bar);
    ui->DBNav->setObjectName(QStringLiteral("DBNav"));
    auto* nav = new QHBoxLayout(ui->DBNav);
    nav->setContentsMargins(0, 0, 0, 0);
    const struct {
        const char* name;
        const char* hint;
        int to;  // -2 first, -1 prior, 1 next, 2 last
    } moves[] = {{"DBNavFirst", "首记录", -2},
                 {"DBNavPrior", "上一记录", -1},
                 {"DBNavNext", "下一记录", 1},
                 {"DBNavLast", "末记录", 2}};
    for (const auto& m : moves) {
        auto* b = new QToolButton(ui->DBNav);
        b->setObjectName(QString::fromLatin1(m.name));
        b->setToolTip(QString::fromUtf8(m.hint));
        b->setText(QString::fromUtf8(m.hint));
        nav->addWidget(b);
        // Copied for the lambda, which runs long after the loop's m has gone.
        const int to = m.to;
        connect(b, &QToolButton::clicked, this, [this, to] {
            const int last = ui->QueryCR->rowCount() - 1;
            const int cur = std::max(0, CurrentRow());
            // Steps stop at the ends: with 5 rows, next on row 4 gives clamp(5, 0, 4) = 4. On an
            // empty grid last is -1; the inner max keeps the upper bound of clamp from falling
            // below the lower one, and the test below then skips the move.
            const int row = to == -2 ? 0 : to == 2 ? last : std::clamp(cur + to, 0, std::max(0, last));
            if (last >= 0)
                ui->DBGridEh1->GoTo(row, std::max(0, ui->DBGridEh1->currentIndex().column()));
        });
    }
    bar->addSeparator();
    bar->addWidget(ui->DBNav);

    ui->QueryCR = new DiseaseNameRows(this);
    ui->QueryCR->setObjectName(QStringLiteral("QueryCR"));
    // The order matters to GridKeyDown, which takes the last column as the end of a row. Only the
    // name can be typed; the other three are filled by the code.
    ui->QueryCR->setColumns({wbColumn("BH0000", QStringLiteral("编号"), true, 0),
                             wbColumn("JBMC00", QStringLiteral("疾病名称"), false, 50),
                             wbColumn("WBSM00", QStringLiteral("五笔首码"), true, 10),
                             wbColumn("PYSM00", QStringLiteral("拼音首码"), true, 10)});
    ui->DBGridEh1 = new DictGrid(this);
    ui->DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    ui->DBGridEh1->setModel(ui->QueryCR);
    ui->DBGridEh1->setItemDelegate(new DictCellDelegate(ui->QueryCR, ui->DBGridEh1));
    ui->DBGridEh1->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                                   QAbstractItemView::EditKeyPressed);
    ui->DBGridEh1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    ui->DBGridEh1->onKey = [this](QKeyEvent* e) { return GridKeyDown(e); };
    // Enter inside an open cell editor is replayed as a key press, so it moves on just as Enter in
    // the grid does. While browsing it does nothing.
    ui->DBGridEh1->onEditorEnter = [this] {
        if (m_state != 0) {
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            GridKeyDown(&enter);
        }
    };
    ui->QueryCR->onFieldTyped = [this](int row, const QString& field) { NameTyped(row, field); };

    auto* status = new QWidget(this);
    status->setObjectName(QStringLiteral("SB"));
    auto* statusRow = new QHBoxLayout(status);
    statusRow->setContentsMargins(2, 0, 2, 0);
    for (int i = 0; i < 3; ++i) {
        ui->SB[i] = new QLabel(status);
        ui->SB[i]->setObjectName(QStringLiteral("SB%1").arg(i));
        ui->SB[i]->setMinimumWidth(i == 2 ? 240 : 100);
        statusRow->addWidget(ui->SB[i], i == 2 ? 1 : 0);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(ui->DBGridEh1, 1);
    layout->addWidget(status);

    connect(ui->TBtnAdd, &QToolButton::clicked, this, [this] { TBtnAddClick(); });
    connect(ui->TBtnDelete, &QToolButton::clicked, this, [this] { TBtnDeleteClick(); });
    connect(ui->TBtnEdit, &QToolButton::clicked, this, [this] { TBtnEditClick(); });
    connect(ui->TBtnSave, &QToolButton::clicked, this, [this] { TBtnSaveClick(); });
    connect(ui->TBtnCancel, &QToolButton::clicked, this, [this] { TBtnCancelClick(); });
    connect(ui->TBtnRefresh, &QToolButton::clicked, this, [this] { Refresh(); });
    // Goes through close(), so closeEvent has its say here as well.
    connect(ui->TBtnExit, &QToolButton::clicked, this, [this] { close(); });
}

TfrmYS_CRBWH::~TfrmYS_CRBWH() = default;

// Loads on the first showing only; hiding and showing the window again keeps the rows and the
// cursor. The state is set before Refresh because Refresh chooses the row by it.
void TfrmYS_CRBWH::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    SetEditState(0);
    Refresh();
}

void TfrmYS_CRBWH::closeEvent(QCloseEvent* e)
{
    // The question depends on the state, not on real changes, so it also comes up when nothing has
    // been typed. Answering no ignores the event and keeps the window open.
    if (m_state != 0 && !ShowYesNo(QStringLiteral("还未保存,您真的要退出吗？"), QStringLiteral("询问"))) {
        e->ignore();
        return;
    }
    TfrmOperateModel::closeEvent(e);
}

// The grid's current row, or -1 when there is none; callers test for that or clamp it to 0.
int TfrmYS_CRBWH::CurrentRow() const
{
    const QModelIndex i = ui->DBGridEh1->currentIndex();
    return i.isValid() ? i.row() : -1;
}

// Compares codes as trimmed text, so a number and its string form match. An empty code gives -1
// without looking at the rows.
int TfrmYS_CRBWH::RowOfCode(const QVariant& code) const
{
    const QString c = code.toString().trimmed();
    for (int r = 0; !c.isEmpty() && r < ui->QueryCR->rowCount(); ++r)
        if (ui->QueryCR->text(r, QStringLiteral("BH0000")).trimmed() == c)
            return r;
    return -1;
}

// Switches buttons, grid and status line together. State 0 paints the grid in the configured
// read-only colour and returns the cursor to the first column of its row; the other states restore
// the application's own background.
void TfrmYS_CRBWH::SetEditState(int state)
{
    m_state = state;
    const bool browse = state == 0;
    for (QWidget* w : {static_cast<QWidget*>(ui->TBtnAdd), static_cast<QWidget*>(ui->TBtnEdit),
                       static_cast<QWidget*>(ui->TBtnDelete), static_cast<QWidget*>(ui->TBtnRefresh),
                       static_cast<QWidget*>(ui->TBtnExit), ui->DBNav})
        w->setEnabled(browse);
    ui->TBtnSave->setEnabled(!browse);
    ui->TBtnCancel->setEnabled(!browse);
    ui->QueryCR->setEditable(!browse);
    QPalette p = ui->DBGridEh1->palette();
    p.setColor(QPalette::Base,
               browse ? DelphiColour(WsParams.YS_READONLYCOLOR) : QApplication::palette().color(QPalette::Base));
    ui->DBGridEh1->setPalette(p);
    if (browse) {
        if (CurrentRow() >= 0)
            ui->DBGridEh1->GoTo(CurrentRow(), 0);
        ui->SB[1]->setText(QStringLiteral("浏览"));
        ui->SB[2]->clear();
        return;
    }
    ui->SB[1]->setText(state == 1 ? QStringLiteral("增加") : QStringLiteral("修改"));
    ui->SB[2]->setText(QStringLiteral("CTRL+DEL键，删除当前记录！"));
    // Only adding takes the focus into the grid; editing leaves it where it was.
    if (state == 1)
        ui->DBGridEh1->setFocus();
}

// Reads the table again and picks the row to stand on: the last one after adding, the bookmarked
// one after editing or deleting, otherwise the first. A bookmarked code that is no longer there
// also leads to the last row: with 8 rows and one deleted, that is row 6 of the remaining 0 to 6.
void TfrmYS_CRBWH::Refresh()
{
    ui->QueryCR->load(ReadDiseaseNames(m_db));
    ui->SB[0]->setText(QStringLiteral("记录数:") + QString::number(ui->QueryCR->rowCount()));
    const int last = ui->QueryCR->rowCount() - 1;
    int row = last >= 0 ? 0 : -1;
    if (m_state == 1) {
        row = last;
    } else if (m_state == 2 || m_deleted) {
        const int r = RowOfCode(m_bookmark);
        row = r >= 0 ? r : last;
    }
    if (row >= 0)
        ui->DBGridEh1->GoTo(row, 0);
    // The mark serves one reload only; the next refresh while browsing starts at the first row
    // again.
    m_deleted = false;
}

void TfrmYS_CRBWH::AppendWithCode()
{
    // Fetched before the row is appended, so that an exception here leaves no row without a code.
    const qint64 code = NextDiseaseNameCode(m_db);
    const int row = ui->QueryCR->appendRow();
    ui->QueryCR->setInitial(row, QStringLiteral("BH0000"), code);
    ui->DBGridEh1->GoTo(row, ui->QueryCR->columnOf(QStringLiteral("JBMC00")));
    ui->DBGridEh1->setFocus();
}

void TfrmYS_CRBWH::TBtnAddClick()
{
    // Comes first, so that the grid already accepts typing when the cursor reaches the name cell
    // of the new row.
    SetEditState(1);
    AppendWithCode();
}

void TfrmYS_CRBWH::TBtnEditClick()
{
    // Remembers the row that is current as editing begins. The reload after the save returns to
    // it, even if the cursor has moved to other rows meanwhile.
    m_bookmark = ui->QueryCR->value(CurrentRow(), QStringLiteral("BH0000"));
    SetEditState(2);
}

void TfrmYS_CRBWH::NameTyped(int row, const QString& field)
{
    // Reacting to the name alone also keeps the two values set below from starting another round.
    if (field != QLatin1String("JBMC00"))
        return;
    const QString name = ui->QueryCR->text(row, field).trimmed();
    // A blank name leaves the initials as they were.
    if (name.isEmpty())
        return;
    const NameInitialCodes initials = NameInitials(m_db, name);
    ui->QueryCR->setValue(row, QStringLiteral("WBSM00"), initials.wubi);
    ui->QueryCR->setValue(row, QStringLiteral("PYSM00"), initials.pinyin);
}

// Returns true for the keys dealt with here. Insert is among them although it does nothing, so it
// adds no row.
bool TfrmYS_CRBWH::GridKeyDown(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Insert)
        return true;
    if (e->key() == Qt::Key_Delete && (e->modifiers() & Qt::ControlModifier)) {
        // Removes the row from the cached rows only; the database follows on save, and cancel can
        // still undo it. While browsing the key is taken without effect.
        if (m_state != 0 && CurrentRow() >= 0)
            ui->QueryCR->deleteRow(CurrentRow());
        return true;
    }
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && m_state != 0) {
        const int column = ui->DBGridEh1->currentIndex().column();
        // With four columns, Enter on the name (column 1) goes to 2, then to 3, and the third
        // press appends a row with a new code. This holds while editing too, so rows can be added
        // in either state.
        if (column >= ui->QueryCR->columnCount() - 1)
            AppendWithCode();
        else
            ui->DBGridEh1->GoTo(std::max(0, CurrentRow()), column + 1);
        return true;
    }
    return false;
}

// Stops at the first problem, puts the cursor on the cell concerned and returns false. Missing
// values are looked for in all rows before names are compared.
bool TfrmYS_CRBWH::CheckRows()
{
    const QStringList required{QStringLiteral("BH0000"), QStringLiteral("JBMC00")};
    QStringList names;
    for (int r = 0; r < ui->QueryCR->rowCount(); ++r) {
        for (const QString& f : required) {
            if (ui->QueryCR->text(r, f).trimmed().isEmpty()) {
                ShowWarning(f + QStringLiteral("不能为空!"));
                ui->DBGridEh1->GoTo(r, ui->QueryCR->columnOf(f));
                return false;
            }
        }
        // One entry per row in grid order, so a position in names can serve as a row number below.
        names << ui->QueryCR->text(r, QStringLiteral("JBMC00"));
    }
    const QString twice = FirstDuplicateName(names);
    if (!twice.isEmpty()) {
        ui->DBGridEh1->GoTo(int(names.indexOf(twice)), ui->QueryCR->columnOf(QStringLiteral("JBMC00")));
        ShowWarning(twice + QStringLiteral("\"重复输入!"));
        return false;
    }
    return true;
}

void TfrmYS_CRBWH::TBtnSaveClick()
{
    if (m_state == 0)
        return;
    // Brings the text of a cell still being edited into the model; without this the checks and the
    // save would miss it.
    ui->DBGridEh1->PostEditor();
    // The empty row that Enter appends is dropped rather than refused.
    const int last = ui->QueryCR->rowCount() - 1;
    // Only the last row gets this treatment. A blank name further up is left for CheckRows to
    // refuse.
    if (last >= 0 && (ui->QueryCR->text(last, QStringLiteral("BH0000")).isEmpty() ||
                      ui->QueryCR->text(last, QStringLiteral("JBMC00")).trimmed().isEmpty()))
        ui->QueryCR->deleteRow(last);
    if (!CheckRows())
        return;
    try {
        SaveDiseaseNameChanges(m_db, *ui->QueryCR);
    } catch (const DbError& e) {
        // Rolled back; the rows stay pending in the grid. The user is told why, so that a
        // name another workstation stored meanwhile does not fail the save unseen.
        ShowDBError(windowTitle(), e);
        return;
    }
    // Only after the database has accepted the changes, as the rows count as pending until then.
    ui->QueryCR->commitUpdates();
    // Has to run before the state is reset: with m_state already 0 it would jump to the first row
    // instead of the added or edited one.
    Refresh();
    SetEditState(0);
}

void TfrmYS_CRBWH::TBtnCancelClick()
{
    if (m_state == 2)
        m_bookmark = {};
    // Closes an open editor first, so that its text is among the changes cancelled in the next
    // step rather than arriving after it.
    ui->DBGridEh1->PostEditor();
    ui->QueryCR->cancelUpdates();
    SetEditState(0);
}

void TfrmYS_CRBWH::TBtnDeleteClick()
{
    if (m_state != 0 || ui->QueryCR->rowCount() == 0 || CurrentRow() < 0)
        return;
    if (!ShowYesNo(QStringLiteral("真的要删除吗?"), QStringLiteral("询问")))
        return;
    const int row = CurrentRow();
    // Taken before the row goes, since its code cannot be read from the grid afterwards.
    m_bookmark = ui->QueryCR->value(row, QStringLiteral("BH0000"));
    ui->QueryCR->deleteRow(row);
    try {
        SaveDiseaseNameChanges(m_db, *ui->QueryCR);
        // Skipped when the save throws, so a refused deletion is not marked as done.
        ui->QueryCR->commitUpdates();
    } catch (const DbError&) {
        ShowError(QStringLiteral("删除出错!"));
    }
    m_deleted = true;
    // Runs after success and failure alike, showing what the table really holds. After a failed
    // deletion the code is still found and the cursor returns to its row; after a successful one
    // it goes to the last row.
    Refresh();
    SetEditState(0);
}
