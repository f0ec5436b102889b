/*
 * Windows that maintain order templates for a doctor, a department or the hospital, built as one
 * base class whose OrderScope switches the differences. Selecting a category stores its code and
 * opens the template list; selecting a row there shows that template. The toolbar acts on the
 * category or the template side, decided by the focus and kept in FTarget, while SetState enables
 * or locks the widgets for the step in FState. m_loadingTree and m_listing mute the selection
 * handlers during rebuilds, and CategoryCodes has to stay in step with the tree's nodes.
 */
#include "templates/RequestFormTemplates.h"
#include "templates/TfrmYs_Yzmbwh.h"
#include "templates/OrderTemplateWindowParts.h"
#include "templates/RecordTemplateDialogs.h"
#include "templates/RecordTemplateWindows.h"

#include "common/DbErrorText.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"
#include "db/Parameter.h"
#include "login/Session.h"
#include "db/UnitOfWork.h"
#include "core_ui/ModalDialogs.h"
#include "core_ui/WindowRegistry.h"
#include "print/GridReport.h"
#include "templates/OrderTemplateSave.h"
#include "widgets/CodeTree.h"
#include "templates/TfrmYs_SaveAsYzmbAll.h"
#include "widgets/DbResultModel.h"
#include "widgets/DictGrid.h"
#include "widgets/GridFilter.h"
#include "widgets/InputControls.h"
#include "widgets/InputEditBDE.h"

#include <QAbstractProxyModel>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QShowEvent>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The list's columns, in the order the grid shows them, with their captions.
struct TemplateListColumn {
    // Written in upper case, because it is compared with field names turned to upper case.
    const char* field;
    const char* caption;
};
constexpr TemplateListColumn kTemplateListColumns[] = {{"MBNRBZ", "内容"},   {"MBMC00", "模板名称"},
                                                       {"PYSM00", "拼音码"}, {"WBSM00", "五笔码"},
                                                       {"YXBZ00", "有效"},   {"BZ0000", "备注"}};

// The template list as the grid shows it: the view's fields under their captions, the
// valid flag by its name. Columns stay those of the rows, so the title sort and the
// filter find their fields.
class TemplateListCaptions : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // The proxy keeps the source's columns one to one, so a grid column is also the result's
    // column. Gives an empty name when the source is not a DbResultModel, and the callers then
    // fall back to the plain value.
    QString fieldOf(int column) const
    {
        auto* rows = qobject_cast<const DbResultModel*>(sourceModel());
        return rows ? rows->fieldName(column).toUpper() : QString();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            const QString f = fieldOf(section);
            for (const auto& c : kTemplateListColumns)
                if (f == QLatin1String(c.field))
                    return QString::fromUtf8(c.caption);
        }
        // Fields without a caption in the table, and the row headers, keep what the source gives.
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        const QVariant v = QIdentityProxyModel::data(index, role);
        // Just the display text is translated; other roles still return the stored code.
        if (role == Qt::DisplayRole && fieldOf(index.column()) == QStringLiteral("YXBZ00"))
            return ValidFlagName(v.toString());
        return v;
    }
};

// The list's columns in the order of kTemplateListColumns, the others hidden.
void TemplateListLayout(QTableView* grid, const QAbstractItemModel* rows)
{
    // The cast is unchecked, so rows has to be a DbResultModel; the caller passes the query's own
    // model.
    auto* fields = static_cast<const DbResultModel*>(rows);
    QHeaderView* h = grid->horizontalHeader();
    int place = 0;
    for (const auto& c : kTemplateListColumns) {
        for (int col = 0; col < rows->columnCount(); ++col) {
            if (fields->fieldName(col).toUpper() == QLatin1String(c.field)) {
                // moveSection works on visual places, so the column is translated first. With
                // fields PYSM00, MBNRBZ, MBMC00, MBNRBZ moves from place 1 to 0, MBMC00 from 2 to
                // 1, and PYSM00 is then at 2. place rises for fields found, so a missing one
                // leaves no gap.
                h->moveSection(h->visualIndex(col), place++);
                break;
            }
        }
    }
    for (int col = 0; col < rows->columnCount(); ++col) {
        const QString f = fields->fieldName(col).toUpper();
        bool shown = false;
        for (const auto& c : kTemplateListColumns)
            shown = shown || f == QLatin1String(c.field);
        // Set both ways, so a column hidden for an earlier result is shown again when it now holds
        // a listed field.
        grid->setColumnHidden(col, !shown);
    }
}

QToolButton* TemplateToolButton(QToolBar* bar, const char* name, const QString& caption, QStyle::StandardPixmap icon,
                                bool visible = true)
{
    auto* b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setIcon(bar->style()->standardIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    QAction* a = bar->addWidget(b);
    // A widget in a toolbar is shown and hidden through the action addWidget returns; hiding the
    // button itself would not work.
    a->setVisible(visible);
    return b;
}

QLineEdit* TemplateEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// Editors of Chinese text take the user's input method.
void TemplateImeEditor(QWidget* w)
{
    w->setAttribute(Qt::WA_InputMethodEnabled, true);
    w->setProperty("imeName", WsParams.HZSRF0);
}

void TemplateColour(QWidget* w, bool readOnly)
{
    QPalette p = w->palette();
    // The writable colour comes from the application's palette, because the widget's own may still
    // hold the read-only colour from an earlier call.
    p.setColor(QPalette::Base,
               readOnly ? DelphiColour(WsParams.YS_READONLYCOLOR) : QApplication::palette().color(QPalette::Base));
    w->setPalette(p);
}

}  // namespace

// ---- the window --------------------------------------------------------------------------

OrderTemplateWindow::OrderTemplateWindow(DbSession& db, OrderScope scope, const QString& caption, QWidget* parent)
    : TfrmOperateModel(parent), m_db(db), m_scope(scope), m_categories(db, scope, caption), m_queryYzmb(&db)
{
    setWindowTitle(caption);
    m_queryYzmb.model()->setObjectName(QStringLiteral("QueryYzmb"));
    BuildToolBar();

    auto* body = new QSplitter(Qt::Horizontal, this);
    body->setObjectName(QStringLiteral("Splitter1"));
    auto* left = new QWidget(body);
    BuildCategoryPanel(left);
    auto* right = new QSplitter(Qt::Vertical, body);
    auto* top = new QWidget(right);
    BuildTemplatePanel(top);
    auto* bottom = new QWidget(right);
    BuildLinePages(bottom);
    body->setStretchFactor(0, 1);
    body->setStretchFactor(1, 3);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_ui.ToolBar1);
    layout->addWidget(body, 1);

    BuildLookups();
}

OrderTemplateWindow::~OrderTemplateWindow() = default;

void OrderTemplateWindow::BuildToolBar()
{
    m_ui.ToolBar1 = new QToolBar(this);
    m_ui.ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    m_ui.TBtnAdd =
        TemplateToolButton(m_ui.ToolBar1, "TBtnAdd", QStringLiteral("增加(&A)"), QStyle::SP_FileDialogNewFolder);
    m_ui.TBtnInsert =
        TemplateToolButton(m_ui.ToolBar1, "TBtnInsert", QStringLiteral("插入(&I)"), QStyle::SP_FileDialogListView);
    m_ui.TBtnDelete = TemplateToolButton(m_ui.ToolBar1, "TBtnDelete", QStringLiteral("删除(&D)"), QStyle::SP_TrashIcon);
    m_ui.TBtnEdit =
        TemplateToolButton(m_ui.ToolBar1, "TBtnEdit", QStringLiteral("修改(&E)"), QStyle::SP_FileDialogContentsView);
    m_ui.TBtnUp = TemplateToolButton(m_ui.ToolBar1, "TBtnUp", QStringLiteral("升序(&U)"), QStyle::SP_ArrowUp);
    m_ui.TBtnDown = TemplateToolButton(m_ui.ToolBar1, "TBtnDown", QStringLiteral("降序(&L)"), QStyle::SP_ArrowDown);
    m_ui.TBtnFilter = TemplateToolButton(m_ui.ToolBar1, "TBtnFilter", QStringLiteral("过滤(&F)"),
                                         QStyle::SP_FileDialogDetailedView, false);
    m_ui.TBtnOption = TemplateToolButton(m_ui.ToolBar1, "TBtnOption", QStringLiteral("选项(&O)"),
                                         QStyle::SP_FileDialogInfoView, false);
    m_ui.TBtnRefresh =
        TemplateToolButton(m_ui.ToolBar1, "TBtnRefresh", QStringLiteral("刷新(&R)"), QStyle::SP_BrowserReload);
    m_ui.TBtnSave =
        TemplateToolButton(m_ui.ToolBar1, "TBtnSave", QStringLiteral("保存(&S)"), QStyle::SP_DialogSaveButton);
    m_ui.TBtnCancel =
        TemplateToolButton(m_ui.ToolBar1, "TBtnCancel", QStringLiteral("取消(&C)"), QStyle::SP_DialogCancelButton);
    m_ui.TBtnSaveAs =
        TemplateToolButton(m_ui.ToolBar1, "TBtnSaveAs", QStringLiteral("另存为(&K)"), QStyle::SP_DriveFDIcon);
    // One of the two buttons exists, depending on the scope, so TBtnPrint stays null in the
    // personal window and is tested before use.
    if (Personal())
        m_ui.TBtnImport =
            TemplateToolButton(m_ui.ToolBar1, "TBtnImport", QStringLiteral("导入(&M)"), QStyle::SP_ArrowLeft);
    else
        m_ui.TBtnPrint =
            TemplateToolButton(m_ui.ToolBar1, "TBtnPrint", QStringLiteral("打印(&P)"), QStyle::SP_FileIcon, false);
    m_ui.TBtnExit =
        TemplateToolButton(m_ui.ToolBar1, "TBtnExit", QStringLiteral("退出(&X)"), QStyle::SP_DialogCloseButton);

    connect(m_ui.TBtnAdd, &QToolButton::clicked, this, &OrderTemplateWindow::TBtnAddClick);
    connect(m_ui.TBtnInsert, &QToolButton::clicked, this, &OrderTemplateWindow::TBtnInsertClick);
    connect(m_ui.TBtnDelete, &QToolButton::clicked, this, &OrderTemplateWindow::TBtnDeleteClick);
    connect(m_ui.TBtnEdit, &QToolButton::clicked, this, &OrderTemplateWindow::TBtnEditClick);
    connect(m_ui.TBtnUp, &QToolButton::clicked, this, &OrderTemplateWindow::TBtnUpClick);
    connect(m_ui.TBtnDown, &QToolButton::clicked, this, &OrderTemplateWindow::TBtnDownClick);
    connect(m_ui.TBtnFilter, &QToolButton::clicked, this, &OrderTemplateWindow::TBtnFilterClick);
    connect(m_ui.TBtnOption, &QToolButton::clicked, this, &OrderTemplateWindow::TBtnOptionClick);
    connect(m_ui.TBtnRefresh, &QToolButton::clicked, this, &OrderTemplateWindow::TBtnRefreshClick);
    connect(m_ui.TBtnSave, &QToolButton::clicked, this, &OrderTemplateWindow::TBtnSaveClick);
    connect(m_ui.TBtnCancel, &QToolButton::clicked, this, &OrderTemplateWindow::TBtnCancelClick);
    connect(m_ui.TBtnSaveAs, &QToolButton::clicked, this, &OrderTemplateWindow::TBtnSaveAsClick);
    if (m_ui.TBtnPrint)
        connect(m_ui.TBtnPrint, &QToolButton::clicked, this, &OrderTemplateWindow::TBtnPrintClick);
    connect(m_ui.TBtnExit, &QToolButton::clicked, this, &OrderTemplateWindow::TBtnExitClick);
}

void OrderTemplateWindow::BuildCategoryPanel(QWidget* host)
{
    auto* l = new QVBoxLayout(host);
    l->setContentsMargins(2, 2, 2, 2);
    // EcombSYYY exists in the hospital window alone; BranchCode and FormShow test it for null in
    // the others.
    if (m_scope == OrderScope::Hospital) {
        auto* row = new QHBoxLayout;
        auto* label = new QLabel(QStringLiteral("使用医院"), host);
        label->setObjectName(QStringLiteral("LblSYYY"));
        m_ui.EcombSYYY = new TExpandComboBox(host);
        m_ui.EcombSYYY->setObjectName(QStringLiteral("EcombSYYY"));
        row->addWidget(label);
        row->addWidget(m_ui.EcombSYYY, 1);
        l->addLayout(row);
        // activated fires for a choice made by the user, so filling the combo in FormShow does not
        // reload the tree.
        connect(m_ui.EcombSYYY, &QComboBox::activated, this, [this] { LoadTree(); });
    }
    m_ui.EdtYzlbmc = TemplateEdit(host, "EdtYzlbmc");
    TemplateImeEditor(m_ui.EdtYzlbmc);
    m_ui.EdtYzlbmc->installEventFilter(this);
    m_ui.TrVwYzMblb = new CategoryTree(host);
    m_ui.TrVwYzMblb->setObjectName(QStringLiteral("TrVwYzMblb"));
    m_ui.TrVwYzMblb->installEventFilter(this);
    m_ui.TrVwYzMblb->setContextMenuPolicy(Qt::CustomContextMenu);
    m_ui.PopupMenuTree = new QMenu(m_ui.TrVwYzMblb);
    m_ui.PopupMenuTree->setObjectName(QStringLiteral("PopupMenuTree"));
    // The popup's items have no handlers, as the window always had it.
    m_ui.PopupMenuTree->addAction(QStringLiteral("插入"));
    m_ui.PopupMenuTree->addAction(QStringLiteral("修改"));
    m_ui.PopupMenuTree->addAction(QStringLiteral("删除"));
    connect(m_ui.TrVwYzMblb, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { m_ui.PopupMenuTree->popup(m_ui.TrVwYzMblb->viewport()->mapToGlobal(p)); });
    connect(m_ui.TrVwYzMblb, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* now, QTreeWidgetItem*) { TrVwYzMblbChange(now); });
    // A drop is handed to the window, which stores the move and then rebuilds the tree.
    m_ui.TrVwYzMblb->onMove = [this](QTreeWidgetItem* dragged, QTreeWidgetItem* target) {
        TrVwYzMblbDragDrop(dragged, target);
    };
    l->addWidget(m_ui.EdtYzlbmc);
    l->addWidget(m_ui.TrVwYzMblb, 1);
}

void OrderTemplateWindow::BuildTemplatePanel(QWidget* host)
{
    auto* l = new QVBoxLayout(host);
    l->setContentsMargins(2, 2, 2, 2);
    BuildTemplateList(host);
    BuildTemplateHeader(host);
    l->addWidget(m_ui.DBGridEhYzmb, 1);
    l->addWidget(m_ui.PnlYzmb);
    l->addWidget(m_ui.Label8);
}

void OrderTemplateWindow::BuildTemplateList(QWidget* host)
{
    m_ui.DBGridEhYzmb = new QTableView(host);
    m_ui.DBGridEhYzmb->setObjectName(QStringLiteral("DBGridEhYzmb"));
    m_ui.DBGridEhYzmb->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_ui.DBGridEhYzmb->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_ui.DBGridEhYzmb->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_ui.DBGridEhYzmb->verticalHeader()->setDefaultSectionSize(22);
    m_ui.DBGridEhYzmb->horizontalHeader()->setStretchLastSection(true);
    auto* captions = new TemplateListCaptions(this);
    // The rows pass from the query through the captions and the filter to the grid, so a row
    // number in the grid need not be the query's row number.
    captions->setSourceModel(m_queryYzmb.model());
    m_listCaptions = captions;
    m_ui.DBGridEhYzmb->setModel(captions);
    // The column filter sits between the grid and the list from the start, so the grid's
    // selection (and the handler on it) never changes under the window.
    GridFilterModel(m_ui.DBGridEhYzmb);
    m_ui.DbGridEhFilter1 = new TDbGridEhFilter(this);
    m_ui.DbGridEhFilter1->DbGridEh = m_ui.DBGridEhYzmb;
    m_ui.DBgridEhAgent1 = new TDBgridEhAgent(this);
    m_ui.DBgridEhAgent1->Source = m_ui.DBGridEhYzmb;
    TemplateColour(m_ui.DBGridEhYzmb, true);
    // Connected after the models are in place, because setModel gives a view a new selection model
    // and a connection to the old one would go silent.
    connect(m_ui.DBGridEhYzmb->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now, const QModelIndex&) {
                // m_listing mutes this while the list is being sorted, and an invalid index means
                // the list has lost its current row, so there is nothing to show.
                if (!m_listing && now.isValid())
                    ShowTemplate();
            });
    // The list's columns, every time its rows are read again.
    connect(m_queryYzmb.model(), &QAbstractItemModel::modelReset, this,
            [this] { TemplateListLayout(m_ui.DBGridEhYzmb, m_queryYzmb.model()); });
    // The personal window leaves its list unsorted on a title click.
    if (m_scope != OrderScope::Personal) {
        // Title clicks sort the list by that column, the next click the other way.
        connect(m_ui.DBGridEhYzmb->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
            // Read before the loop below wipes the markers of every column, this one included.
            const TGridTitleMarker now = GridTitleMarker(m_ui.DBGridEhYzmb, column);
            for (int c = 0; c < m_ui.DBGridEhYzmb->model()->columnCount(); ++c)
                SetGridTitleMarker(m_ui.DBGridEhYzmb, c, gmNone);
            // An unmarked column gets smDownEh, a second click turns it to smUpEh and a third back
            // to smDownEh.
            SetGridTitleMarker(m_ui.DBGridEhYzmb, column, now == smDownEh ? smUpEh : smDownEh);
            // Keeps row changes during the sort from loading templates. It is cleared after the
            // catch, so a failed sort does not leave the list mute.
            m_listing = true;
            try {
                SortQueryByGridTitles(m_ui.DBGridEhYzmb, m_queryYzmb);
            } catch (const DbError& e) {
                ShowDBError(windowTitle(), e);
            }
            m_listing = false;
            // Makes the first row of the new order current now that the handler listens again.
            if (m_ui.DBGridEhYzmb->model()->rowCount() > 0)
                m_ui.DBGridEhYzmb->setCurrentIndex(m_ui.DBGridEhYzmb->model()->index(0, 1));
        });
    }
}

void OrderTemplateWindow::BuildTemplateHeader(QWidget* host)
{
    m_ui.PnlYzmb = new QWidget(host);
    m_ui.PnlYzmb->setObjectName(QStringLiteral("PnlYzmb"));
    auto* g = new QGridLayout(m_ui.PnlYzmb);
    g->setContentsMargins(0, 0, 0, 0);
    QStringList titles{QStringLiteral("内容"), QStringLiteral("模板名称"), QStringLiteral("拼音码"),
                       QStringLiteral("五笔码"), QStringLiteral("有效")};
    // The department's remark is a one-line edit in the same row and so needs a title; the other
    // scopes get a memo in a row of its own below.
    if (m_scope == OrderScope::Department)
        titles << QStringLiteral("备注");
    for (int i = 0; i < titles.size(); ++i) {
        auto* t = new QLabel(titles[i], m_ui.PnlYzmb);
        t->setFrameShape(QFrame::Panel);
        t->setAlignment(Qt::AlignCenter);
        g->addWidget(t, 0, i);
    }
    m_ui.EdtMbmc = TemplateEdit(m_ui.PnlYzmb, "EdtMbmc");
    m_ui.EdtPysm = TemplateEdit(m_ui.PnlYzmb, "EdtPysm");
    m_ui.EdtWbsm = TemplateEdit(m_ui.PnlYzmb, "EdtWbsm");
    m_ui.ECmbYxbz = new TExpandComboBox(m_ui.PnlYzmb);
    m_ui.ECmbYxbz->setObjectName(QStringLiteral("ECmbYxbz"));
    m_ui.ECmbYxbz->addItems(ValidFlagNames());
    m_ui.ECmbYxbz->Values = ValidFlagCodes();
    TemplateImeEditor(m_ui.EdtMbmc);
    g->addWidget(m_ui.EdtMbmc, 1, 1);
    g->addWidget(m_ui.EdtPysm, 1, 2);
    g->addWidget(m_ui.EdtWbsm, 1, 3);
    g->addWidget(m_ui.ECmbYxbz, 1, 4);
    m_ui.Label8 = new QLabel(host);
    m_ui.Label8->setObjectName(QStringLiteral("Label8"));
    if (m_scope == OrderScope::Department) {
        auto* remark = TemplateEdit(m_ui.PnlYzmb, "EdtBz");
        // EdtBz is a QLineEdit here and a QTextEdit in the other scopes, so it is held as a plain
        // widget and code that needs its text has to cast, as eventFilter does.
        m_ui.EdtBz = remark;
        g->addWidget(remark, 1, 5);
        m_ui.Label8->hide();
    } else {
        auto* label = new QLabel(QStringLiteral("备注"), m_ui.PnlYzmb);
        auto* remark = new QTextEdit(m_ui.PnlYzmb);
        remark->setObjectName(QStringLiteral("EdtBz"));
        remark->setAcceptRichText(false);
        // Tab leaves the memo as it leaves the other header fields, instead of typing a tab.
        remark->setTabChangesFocus(true);
        remark->setFixedHeight(60);
        m_ui.EdtBz = remark;
        g->addWidget(label, 2, 0);
        g->addWidget(remark, 2, 1, 1, 4);
    }
    TemplateImeEditor(m_ui.EdtBz);
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_ui.EdtMbmc, m_ui.EdtPysm, m_ui.EdtWbsm, m_ui.ECmbYxbz, m_ui.EdtBz})
        w->installEventFilter(this);
    // textEdited fires for typing and not for setText, so loading a template into the header does
    // not run this.
    connect(m_ui.EdtMbmc, &QLineEdit::textEdited, this, [this] { HeaderNameEdited(); });
}

// ---- opening and the state ---------------------------------------------------------------

void OrderTemplateWindow::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    // Spontaneous events come from the window system, such as a restore from the taskbar; these
    // and later shows must not read everything again and drop what the user has open.
    if (e->spontaneous() || m_shown)
        return;
    m_shown = true;
    FormShow();
}

void OrderTemplateWindow::FormShow()
{
    TemplateColour(m_ui.EdtYzlbmc, true);
    FWesternTouched = FItemsTouched = FHerbalTouched = false;
    ClearHerbalGrid();
    // Ahead of LoadTree, so that the root is seen to before the categories are read.
    m_categories.EnsureRoot();
    if (m_ui.EcombSYYY) {
        // Filled before LoadTree, which reads the combo's value through BranchCode. The ids are
        // compared blank-padded to six characters, so a trimmed id still matches its padded form.
        try {
            // Offered: the shared branch and the login department's own.
            FillExpandComboBox(m_ui.EcombSYYY, "VW_XT_FYXX00",
                               QStringLiteral(" (YYID00=rpad('0',6,' ') or YYID00=rpad(?,6,' ')) order by YYID00 "),
                               "YYMC00", "YYID00", 0, false, {Login().DeptHospitalID.trimmed()}, &m_db);
        } catch (const DbError& e) {
            ShowDBError(windowTitle(), e);
        }
    }
    // Set before SetState, which takes a different branch for each side.
    FTarget = CategorySide;
    m_lastTarget = CategorySide;
    m_ui.PnlYzmb->hide();
    LoadTree();
    // Puts the window in its resting state: nothing to save, the tree enabled and the line grids
    // locked.
    SetState(QStringLiteral("CANCEL"));
    m_ui.DBgridEhAgent1->AgentCreate();
    // The reads from here on have separate try blocks, so one that fails reports its error and the
    // next still runs.
    try {
        FillExpandComboBox(m_ui.ECmbZjyf, "vw_zs_cyzjyf", {}, "ypyfmc", "yfid00", 0, false, {}, &m_db);
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
    if (Personal()) {
        if (!WsParams.TemplateDrugsMustMatch) {
            // The items' names as the dictionary has them now.
            try {
                RefreshTemplateItemNames(m_db);
            } catch (const DbError& e) {
                ShowDBError(windowTitle(), e);
            }
        }
    }
    try {
        FillPharmacyCombos(m_db, m_ui.ExpComYFBM);
        FillPharmacyCombos(m_db, m_ui.ExpComYFBM1);
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
}

// Moves the window to a named state and sets buttons, editors and grids to match, for the side in
// FTarget. ADD and EDIT open editing; SAVE, CANCEL and REFRESH close it. Case does not matter.
// Another name brings a message and leaves FState and the widgets as they were.
void OrderTemplateWindow::SetState(const QString& state)
{
    const QString w = state.toUpper();
    bool saveOn;
    if (w == QStringLiteral("ADD") || w == QStringLiteral("EDIT"))
        saveOn = true;
    else if (w == QStringLiteral("SAVE") || w == QStringLiteral("CANCEL") || w == QStringLiteral("REFRESH"))
        saveOn = false;
    else {
        MessageBoxes().msgBox(QStringLiteral("无此状态！"), IMessageBoxes::Plain, windowTitle());
        return;
    }
    FState = w;
    m_ui.TBtnSave->setEnabled(saveOn);
    // Locked while something is being edited, so the selected category cannot change under the
    // input.
    m_ui.TrVwYzMblb->setEnabled(!saveOn);
    if (FTarget == TemplateSide) {
        // The header editors show while a template is being added or edited; otherwise its data
        // stands in the list.
        m_ui.PnlYzmb->setVisible(saveOn);
        m_ui.TBtnCancel->setEnabled(saveOn);
        // Inserting is possible on the TabXcy page alone, and then just during editing.
        m_ui.TBtnInsert->setEnabled(saveOn && m_ui.PageControl1->currentWidget() == m_ui.TabXcy);
        for (QToolButton* b :
             {m_ui.TBtnAdd, m_ui.TBtnEdit, m_ui.TBtnDelete, m_ui.TBtnFilter, m_ui.TBtnRefresh, m_ui.TBtnOption})
            b->setEnabled(!saveOn);
        if (m_ui.TBtnPrint)
            m_ui.TBtnPrint->setEnabled(!saveOn);
        // Deleting a line of the template being edited stays possible.
        m_ui.TBtnDelete->setEnabled(true);
        m_western->setEditable(saveOn);
        m_items->setEditable(saveOn);
        TemplateColour(m_ui.DBGridXymx, !saveOn);
        TemplateColour(m_ui.DBGridZlmx, !saveOn);
        m_ui.TsGridCymx->setEditTriggers(saveOn ? QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                                                      QAbstractItemView::EditKeyPressed
                                                : QAbstractItemView::NoEditTriggers);
        for (QWidget* w2 : {static_cast<QWidget*>(m_ui.EdtMbmc), static_cast<QWidget*>(m_ui.EdtPysm),
                            static_cast<QWidget*>(m_ui.EdtWbsm), static_cast<QWidget*>(m_ui.ECmbYxbz), m_ui.EdtBz})
            w2->setEnabled(saveOn);
    } else {
        // Category side: the lines stay locked in every state, since the edit concerns a category
        // name and not a template.
        m_ui.TBtnCancel->setEnabled(saveOn);
        for (QToolButton* b : {m_ui.TBtnAdd, m_ui.TBtnEdit, m_ui.TBtnDelete, m_ui.TBtnRefresh, m_ui.TBtnInsert})
            b->setEnabled(!saveOn);
        m_western->setEditable(false);
        m_items->setEditable(false);
        TemplateColour(m_ui.DBGridXymx, true);
        TemplateColour(m_ui.DBGridZlmx, true);
        m_ui.TsGridCymx->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
    // The name box doubles as a display of the selected category, so it can be written in just
    // while a category is being added or renamed.
    m_ui.EdtYzlbmc->setReadOnly(!(FTarget == CategorySide && saveOn));
    TemplateColour(m_ui.EdtYzlbmc, m_ui.EdtYzlbmc->isReadOnly());
    ApplyHerbalEditorState();
    UpdateOrderButtons();
}

void OrderTemplateWindow::ApplyHerbalEditorState()
{
    // Outside the personal window both editors stay enabled whatever the state.
    if (!Personal()) {
        m_ui.ECmbZjyf->setEnabled(true);
        m_ui.EdtYyzf->setEnabled(true);
        return;
    }
    // The personal window keeps the usage and instructions locked until the herbal lines
    // of the template being edited are touched.
    const bool on = EditingTemplate() && FHerbalTouched;
    m_ui.ECmbZjyf->setEnabled(on);
    m_ui.EdtYyzf->setEnabled(on);
    TemplateColour(m_ui.ECmbZjyf, !on);
    TemplateColour(m_ui.EdtYyzf, !on);
}

void OrderTemplateWindow::UpdateOrderButtons()
{
    // Reordering stores the order at once and reads the lines again: never while lines
    // are being edited, whose changes it would drop.
    const bool on = m_orderByFocus && !EditingTemplate();
    m_ui.TBtnUp->setEnabled(on);
    m_ui.TBtnDown->setEnabled(on);
}

// Decides which side a toolbar button acts on. It works after a click on the button because a
// QToolButton takes the focus by Tab and not by the mouse, so the focus is still where the user
// was.
bool OrderTemplateWindow::CategoryFocus() const
{
    const QWidget* f = focusWidget();
    return f == m_ui.TrVwYzMblb || f == m_ui.EdtYzlbmc;
}

// ---- the category side ---------------------------------------------------------------------

QTreeWidgetItem* OrderTemplateWindow::SelectedNode() const
{
    return m_ui.TrVwYzMblb->currentItem();
}

// Finds the code by the node's index over the whole tree; an index outside the list gives an empty
// code. While a category is being added the tree holds one node more than the list, so codes of
// nodes behind the new one would be off by one until the tree is reloaded or the node removed.
QString OrderTemplateWindow::NodeCode(QTreeWidgetItem* node) const
{
    const int i = TreeAbsoluteIndex(node);
    return i >= 0 && i < CategoryCodes.size() ? CategoryCodes.at(i) : QString();
}

void OrderTemplateWindow::SelectNodeAt(int absoluteIndex)
{
    SelectNode(TreeItemAt(m_ui.TrVwYzMblb, absoluteIndex));
}

QString OrderTemplateWindow::BranchCode() const
{
    return m_ui.EcombSYYY ? m_ui.EcombSYYY->currentValue().trimmed() : QString();
}

// Branch stored with a new or renamed category: none for a personal one, the login department's
// for the department, the one chosen in the combo for the hospital.
QString OrderTemplateWindow::BranchForAdd() const
{
    switch (m_scope) {
    case OrderScope::Personal:
        return {};
    case OrderScope::Department:
        return Login().DeptHospitalID;
    case OrderScope::Hospital:
        break;
    }
    return BranchCode();
}

void OrderTemplateWindow::LoadTree()
{
    // Mutes TrVwYzMblbChange while nodes and codes are replaced, when an index could meet a list
    // that does not fit it. It is cleared on the error path too, or later selections would be
    // ignored.
    m_loadingTree = true;
    try {
        const DbResult rows =
            m_categories.LoadRows(BranchCode(), m_ui.EcombSYYY ? m_ui.EcombSYYY->currentText() : QString());
        CreateTreeView(rows, QStringLiteral("mblbmc"), false, false, CategoryCodes, m_ui.TrVwYzMblb, {}, {},
                       QStringLiteral("mblbbh"));
    } catch (const DbError& e) {
        m_loadingTree = false;
        ShowDBError(windowTitle(), e);
        return;
    }
    m_loadingTree = false;
    if (m_ui.TrVwYzMblb->topLevelItemCount() > 0) {
        // Now unmuted, so this selection runs TrVwYzMblbChange and opens the first category's
        // list.
        m_ui.TrVwYzMblb->setCurrentItem(m_ui.TrVwYzMblb->topLevelItem(0));
    } else {
        // With no node to select no signal comes, so the name, the code, the list and the template
        // shown are cleared by hand.
        m_ui.EdtYzlbmc->clear();
        FCategoryCode.clear();
        m_queryYzmb.Close();
        ShowTemplate();
    }
}

void OrderTemplateWindow::TrVwYzMblbChange(QTreeWidgetItem* node)
{
    if (m_loadingTree)
        return;
    m_ui.EdtYzlbmc->setText(node ? node->text(0) : QString());
    // A node without a name has no list to open, so the code and the list of the last category
    // stay.
    if (!node || node->text(0).isEmpty())
        return;
    FCategoryCode = NodeCode(node);
    OpenTemplateList();
}

void OrderTemplateWindow::TrVwYzMblbDragDrop(QTreeWidgetItem* dragged, QTreeWidgetItem* target)
{
    // Refuses a drop while the tree is locked for editing, a drop of a node that is not the
    // selected one, and a drop of a node on itself.
    if (!m_ui.TrVwYzMblb->isEnabled() || !dragged || !target || dragged != SelectedNode() || dragged == target)
        return;
    const QString text = dragged->text(0);
    const int targetIndex = TreeAbsoluteIndex(target);
    if (!m_categories.Move(NodeCode(dragged), NodeCode(target)))
        return;
    ShowInfo(CategoryDoneText(text, QStringLiteral("移动成功!")));
    // The nodes are not moved in the widget; rebuilding the tree from the stored rows keeps
    // CategoryCodes in step.
    LoadTree();
    SelectNodeAt(targetIndex);
}

void OrderTemplateWindow::TBtnAddClick()
{
    if (CategoryFocus()) {
        FTarget = CategorySide;
        m_lastTarget = CategorySide;
        QTreeWidgetItem* parent = SelectedNode();
        // The code below expands the parent without testing it and so relies on this check to
        // refuse when no node is selected.
        if (!CanAddCategory(parent != nullptr, TreeLevel(parent)))
            return;
        // Kept for SaveCategory, because by then the current node is the new, still nameless one,
        // which has no code.
        m_addParentCode = NodeCode(parent);
        m_ui.EdtYzlbmc->clear();
        // Selecting the nameless node is muted, so the input starts without the selection handler
        // running.
        m_loadingTree = true;
        auto* node = new QTreeWidgetItem(parent);
        parent->setExpanded(true);
        m_ui.TrVwYzMblb->setCurrentItem(node);
        m_loadingTree = false;
        m_ui.TrVwYzMblb->setFocus();
        SetState(QStringLiteral("ADD"));
        // After SetState, which has made the name box writable and locked the tree.
        m_ui.EdtYzlbmc->setFocus();
        return;
    }
    FTarget = TemplateSide;
    m_lastTarget = TemplateSide;
    // A template needs an open list to belong to; FTarget already points to the template side,
    // though nothing else has changed.
    if (!m_queryYzmb.Active())
        return;
    ClearTemplateEditors();
    m_ui.PageControl1->setFocus();
    // Department and hospital templates start with an empty line in both grids.
    if (!Personal()) {
        AppendLine(m_ui.DBGridXymx);
        AppendLine(m_ui.DBGridZlmx);
    }
    // Before setFocus: until now the header is hidden and its editors disabled, and a disabled
    // widget does not take the focus.
    SetState(QStringLiteral("ADD"));
    m_ui.EdtMbmc->setFocus();
    m_ui.Label8->clear();
}

void OrderTemplateWindow::TBtnEditClick()
{
    if (CategoryFocus()) {
        FTarget = CategorySide;
        m_lastTarget = CategorySide;
        QTreeWidgetItem* node = SelectedNode();
        if (!CanRenameCategory(node != nullptr))
            return;
        m_ui.EdtYzlbmc->setText(node->text(0));
        SetState(QStringLiteral("EDIT"));
        m_ui.EdtYzlbmc->setFocus();
        return;
    }
    FTarget = TemplateSide;
    m_lastTarget = TemplateSide;
    // Nothing to edit in a closed or empty list, so the state stays as it is.
    if (!m_queryYzmb.Active() || m_queryYzmb.IsEmpty())
        return;
    SetState(QStringLiteral("EDIT"));
    // Editing starts in the lines of the page shown, while adding starts in the name.
    if (QWidget* g = ActivePageGrid())
        g->setFocus();
}

// Deletes one of three things by focus and state: the selected category, the templates marked in
// the list, or else a line of the template shown. The first two need the window not to be editing.
void OrderTemplateWindow::TBtnDeleteClick()
{
    if (CategoryFocus() && !Editing()) {
        FTarget = CategorySide;
        m_lastTarget = CategorySide;
        QTreeWidgetItem* node = SelectedNode();
        const bool first = node && node == m_ui.TrVwYzMblb->topLevelItem(0);
        // The first round judges by the list on screen, which belongs to the selected category.
        bool holds = m_queryYzmb.Active() && !m_queryYzmb.IsEmpty();
        // Asked again, with the counts of the moment, when another desk changed what goes
        // with the category between the question and the delete.
        for (;;) {
            CategoriesBelow below;
            try {
                // The counts are read just when the delete could go ahead, as the first top-level
                // node or a category holding templates needs none.
                if (node && !first && !holds)
                    below = m_categories.Below(NodeCode(node));
            } catch (const DbError& e) {
                ShowDBError(windowTitle(), e);
                return;
            }
            // The code after this uses the node without testing it, so it relies on a refusal when
            // there is none.
            if (!ConfirmDeleteCategory(node != nullptr, first, holds, node ? node->text(0) : QString(), below,
                                       windowTitle()))
                return;
            // The counts the user agreed to go along with the delete. Failed gives up and Deleted
            // leaves the loop; another result means that they no longer hold, and the question
            // comes again.
            const CategoryDelete done = m_categories.Delete(NodeCode(node), below);
            if (done == CategoryDelete::Failed)
                return;
            if (done == CategoryDelete::Deleted)
                break;
            try {
                // Asked from the database this time, since the list on screen may be out of date
                // by now.
                holds = m_categories.HasTemplates(NodeCode(node));
            } catch (const DbError& e) {
                ShowDBError(windowTitle(), e);
                return;
            }
        }
        const QString text = node->text(0);
        ShowInfo(CategoryDoneText(text, QStringLiteral("删除成功!")));
        // The node goes with its branch, and their codes with them, so the list stays
        // parallel to the tree.
        const int at = TreeAbsoluteIndex(node);
        const int size = TreeSubtreeSize(node);
        // Both numbers were taken while the node still existed. For a node at index 3 with two
        // below it, codes 3 to 5 go and the code from index 6 moves to 3, just as its node does.
        CategoryCodes.remove(at, size);
        QTreeWidgetItem* parent = node->parent();
        // Deleting the current node makes Qt pick another one; muted, so that its templates are
        // not loaded before SelectNode chooses the final one.
        m_loadingTree = true;
        delete node;
        m_loadingTree = false;
        SelectNode(parent ? parent : m_ui.TrVwYzMblb->topLevelItem(0));
        return;
    }
    FTarget = TemplateSide;
    m_lastTarget = TemplateSide;
    // With the focus in the list whole templates go; from elsewhere the button deletes a line.
    if (focusWidget() == m_ui.DBGridEhYzmb && !Editing()) {
        DeleteTemplates();
        return;
    }
    DeleteLine();
}

void OrderTemplateWindow::TBtnSaveClick()
{
    // Enter in the name box also comes here, so the button's state is what says whether there is
    // something to save.
    if (!m_ui.TBtnSave->isEnabled())
        return;
    if (FTarget == CategorySide)
        SaveCategory();
    else
        SaveTemplate();
}

void OrderTemplateWindow::SaveCategory()
{
    QTreeWidgetItem* node = SelectedNode();
    const QString name = m_ui.EdtYzlbmc->text().trimmed();
    // A refused name returns with the state unchanged, so the user can correct it and save again.
    if (!CheckCategoryInput(node != nullptr, name))
        return;
    // Taken as a number because LoadTree replaces the nodes, after which the pointer must not be
    // used.
    const int index = TreeAbsoluteIndex(node);
    if (FState == QStringLiteral("ADD")) {
        if (!m_categories.Add(m_addParentCode, name, BranchForAdd()))
            return;
        LoadTree();
        SelectNodeAt(index);
        ShowInfo(CategoryDoneText(m_ui.EdtYzlbmc->text(), QStringLiteral("增加成功!")));
    } else {
        if (!m_categories.Rename(NodeCode(node), name, BranchForAdd()))
            return;
        LoadTree();
        SelectNodeAt(index);
        // Asked for afresh, since the node held above went with the reload.
        QTreeWidgetItem* now = SelectedNode();
        ShowInfo(CategoryDoneText(now ? now->text(0) : name, QStringLiteral("修改成功!")));
    }
    SetState(QStringLiteral("SAVE"));
}

void OrderTemplateWindow::TBtnCancelClick()
{
    if (FTarget == CategorySide)
        CancelCategory();
    else
        CancelTemplate();
}

void OrderTemplateWindow::CancelCategory()
{
    // An added node was never given a code, so removing it alone brings tree and list back in
    // step. The parent is read first, while the node still exists.
    if (FState == QStringLiteral("ADD")) {
        QTreeWidgetItem* node = SelectedNode();
        QTreeWidgetItem* parent = node ? node->parent() : nullptr;
        m_loadingTree = true;
        delete node;
        m_loadingTree = false;
        SetState(QStringLiteral("CANCEL"));
        SelectNode(parent);
        return;
    }
    SetState(QStringLiteral("CANCEL"));
    // A cancelled rename reads the tree again, which puts the stored name back into the box.
    LoadTree();
}

// Selects a node and makes sure its templates load. setCurrentItem sends no signal for a node that
// is already current, as can happen after a neighbour was deleted, so the handler is then called
// directly.
void OrderTemplateWindow::SelectNode(QTreeWidgetItem* node)
{
    if (!node)
        return;
    if (m_ui.TrVwYzMblb->currentItem() == node)
        TrVwYzMblbChange(node);
    else
        m_ui.TrVwYzMblb->setCurrentItem(node);
}

void OrderTemplateWindow::TBtnRefreshClick()
{
    // After work on the templates the filter is dropped and the same category selected again by
    // its index; after work on the categories LoadTree goes to the first node.
    if (m_lastTarget == TemplateSide) {
        m_ui.DbGridEhFilter1->ClearFilter();
        const int index = TreeAbsoluteIndex(SelectedNode());
        LoadTree();
        SelectNodeAt(index);
        return;
    }
    LoadTree();
}

// ---- the template side ------------------------------------------------------------------

void OrderTemplateWindow::TBtnFilterClick()
{
    m_ui.DbGridEhFilter1->FilterCurrentColumn();
}

void OrderTemplateWindow::TBtnOptionClick()
{
    m_ui.DBgridEhAgent1->Execute();
}

void OrderTemplateWindow::TBtnPrintClick()
{
    ShowGridReport(m_ui.DBGridEhYzmb, windowTitle(), {}, {});
}

void OrderTemplateWindow::TBtnExitClick()
{
    close();
}

void OrderTemplateWindow::closeEvent(QCloseEvent* e)
{
    // Pending line changes go with the window.
    TfrmOperateModel::closeEvent(e);
}

// ---- keys and focus ----------------------------------------------------------------------

bool OrderTemplateWindow::eventFilter(QObject* watched, QEvent* e)
{
    const QEvent::Type t = e->type();
    if (watched == m_ui.TrVwYzMblb || watched == m_ui.EdtYzlbmc) {
        if (t == QEvent::FocusIn) {
            // Reordering concerns lines, so the buttons go off while the focus is on the category
            // side and come back when it leaves.
            m_orderByFocus = false;
            UpdateOrderButtons();
        } else if (t == QEvent::FocusOut) {
            auto reason = static_cast<QFocusEvent*>(e)->reason();
            // Sends the focus back to a writable name box left empty, except when a popup, another
            // window or the look-up took it. The call is queued because the focus is still
            // changing while this event is handled.
            if (watched == m_ui.EdtYzlbmc && !m_ui.EdtYzlbmc->isReadOnly() && m_ui.EdtYzlbmc->text().isEmpty() &&
                reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason &&
                !m_ui.InpEdtLBMC->isVisible()) {
                // A category needs a name before anything else.
                QMetaObject::invokeMethod(
                    m_ui.EdtYzlbmc, [this] { m_ui.EdtYzlbmc->setFocus(); }, Qt::QueuedConnection);
            } else {
                m_orderByFocus = true;
                UpdateOrderButtons();
            }
        }
    }
    if (t == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const int key = k->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (watched == m_ui.EdtYzlbmc) {
            // Enter is consumed here when there is something to save; otherwise it takes the
            // normal way.
            if (enter && m_ui.TBtnSave->isEnabled()) {
                TBtnSaveClick();
                return true;
            }
            // The space opens the look-up and is consumed, so it is not typed into the name.
            if (key == Qt::Key_Space && !m_ui.EdtYzlbmc->isReadOnly()) {
                OpenLookup(m_ui.InpEdtLBMC, m_ui.EdtYzlbmc, m_ui.EdtYzlbmc->rect(), {});
                return true;
            }
        } else if (watched == m_ui.EdtMbmc && key == Qt::Key_Space && m_ui.EdtMbmc->isEnabled()) {
            OpenLookup(m_ui.InpEdtMBMC, m_ui.EdtMbmc, m_ui.EdtMbmc->rect(), {});
            return true;
        } else if ((watched == m_ui.EdtMbmc || watched == m_ui.EdtPysm || watched == m_ui.EdtWbsm) && enter) {
            focusNextChild();
            return true;
        } else if (watched == m_ui.ECmbYxbz) {
            if (key == Qt::Key_Space) {
                m_ui.ECmbYxbz->showPopup();
                return true;
            }
            if (enter) {
                m_ui.EdtBz->setFocus();
                return true;
            }
        } else if (watched == m_ui.EdtBz && enter) {
            if (auto* memo = qobject_cast<QTextEdit*>(m_ui.EdtBz)) {
                // Enter on an empty line after some text goes on to the lines.
                const QString line = memo->textCursor().block().text();
                // With text in the memo, the first Enter starts a new line and a second on that
                // blank line moves on. In an empty memo Enter just adds lines.
                if (line.trimmed().isEmpty() && !memo->toPlainText().trimmed().isEmpty()) {
                    if (QWidget* g = ActivePageGrid())
                        g->setFocus();
                    return true;
                }
            } else if (QWidget* g = ActivePageGrid()) {
                g->setFocus();
                return true;
            }
        }
    }
    return HerbalOrLookupFilter(watched, e) || TfrmOperateModel::eventFilter(watched, e);
}

bool OrderTemplateWindow::FormKeyDown(QKeyEvent* e)
{
    // F1 counts as handled, so the base class does not see it.
    if (e->key() == Qt::Key_F1)
        return true;
    // A key a look-up passes on drops its choice and goes back where it came from.
    auto* lookup = qobject_cast<TInputEditBDE*>(QApplication::focusWidget());
    // The cast gives null when the focus is not in a look-up; the other two tests leave out
    // look-ups that belong to another window.
    if (lookup && lookup->window() == window() && IsOwnLookup(lookup)) {
        const int k = e->key();
        if (k == Qt::Key_Escape || k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_Tab || k == Qt::Key_Backtab) {
            ReturnFromLookup(lookup, false);
            return true;
        }
    }
    return TfrmOperateModel::FormKeyDown(e);
}

// ---- the family --------------------------------------------------------------------------

TfrmYs_Gryzmbwh::TfrmYs_Gryzmbwh(DbSession& db, QWidget* parent)
    : OrderTemplateWindow(db, OrderScope::Personal, QStringLiteral("个人医嘱模板维护"), parent)
{
    setObjectName(QStringLiteral("frmYs_Gryzmbwh"));
}

// In this scope new categories get the login department's branch and the remark is a single line
// in the header row.
TfrmYs_Ksyzmbwh::TfrmYs_Ksyzmbwh(DbSession& db, QWidget* parent)
    : OrderTemplateWindow(db, OrderScope::Department, QStringLiteral("科室医嘱模板维护"), parent)
{
    setObjectName(QStringLiteral("frmYs_Ksyzmbwh"));
}

// The scope with a choice of branch: the combo above the tree decides which categories LoadTree
// reads and where a new one goes.
TfrmYs_Qyyzmbwh::TfrmYs_Qyyzmbwh(DbSession& db, QWidget* parent)
    : OrderTemplateWindow(db, OrderScope::Hospital, QStringLiteral("全院医嘱模板维护"), parent)
{
    setObjectName(QStringLiteral("frmYs_Qyyzmbwh"));
}

void RegisterTemplateWindows()
{
    // The factory runs when a window is opened, so TemplateSession() is asked at that moment and
    // not at registration.
    RegisterWindowClass(QStringLiteral("TfrmYs_Gryzmbwh"),
                        [](QWidget* p) -> QWidget* { return new TfrmYs_Gryzmbwh(TemplateSession(), p); });
    RegisterWindowClass(QStringLiteral("TfrmYs_Ksyzmbwh"),
                        [](QWidget* p) -> QWidget* { return new TfrmYs_Ksyzmbwh(TemplateSession(), p); });
    RegisterWindowClass(QStringLiteral("TfrmYs_Qyyzmbwh"),
                        [](QWidget* p) -> QWidget* { return new TfrmYs_Qyyzmbwh(TemplateSession(), p); });
    RegisterRecordTemplateDialogs();
    RegisterRecordTemplateWindows();
    RegisterRequestFormWindows();
}
