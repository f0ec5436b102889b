#include "templates/RequestFormTemplates.h"
#include "templates/TfrmYs_Yzmbwh.h"
#include "templates/RecordTemplateDialogs.h"
#include "templates/RecordTemplateWindows.h"

#include "common/DbErrorText.h"
#include "common/WsParams.h"
#include "core/DataModule.h"
#include "core/DbError.h"
#include "core/MessageBoxes.h"
#include "core/Parameter.h"
#include "core/Session.h"
#include "core/UnitOfWork.h"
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
    const char* field;
    const char* caption;
};
constexpr TemplateListColumn kTemplateListColumns[] = {{"MBNRBZ", "内容"}, {"MBMC00", "模板名称"},
                                                       {"PYSM00", "拼音码"}, {"WBSM00", "五笔码"},
                                                       {"YXBZ00", "有效"}, {"BZ0000", "备注"}};

// The template list as the grid shows it: the view's fields under their captions, the
// valid flag by its name. Columns stay those of the rows, so the title sort and the
// filter find their fields.
class TemplateListCaptions : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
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
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        const QVariant v = QIdentityProxyModel::data(index, role);
        if (role == Qt::DisplayRole && fieldOf(index.column()) == QStringLiteral("YXBZ00"))
            return ValidFlagName(v.toString());
        return v;
    }
};

QToolButton* TemplateToolButton(QToolBar* bar, const char* name, const QString& caption, QStyle::StandardPixmap icon,
                                bool visible = true)
{
    auto* b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setIcon(bar->style()->standardIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    QAction* a = bar->addWidget(b);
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
    p.setColor(QPalette::Base, readOnly ? DelphiColour(WsParams.YS_READONLYCOLOR)
                                        : QApplication::palette().color(QPalette::Base));
    w->setPalette(p);
}

// The row of the rows model behind a row of a grid (through its proxies).
int TemplateSourceRow(const QTableView* grid, int row)
{
    const QAbstractItemModel* m = grid->model();
    QModelIndex ix = m ? m->index(row, 0) : QModelIndex();
    while (auto* proxy = qobject_cast<const QAbstractProxyModel*>(ix.model()))
        ix = proxy->mapToSource(ix);
    return ix.isValid() ? ix.row() : -1;
}

}  // namespace

// ---- the tree ------------------------------------------------------------------------

TCategoryTree::TCategoryTree(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
}

void TCategoryTree::dropEvent(QDropEvent* e)
{
    // The window moves the category and rebuilds the tree; the tree moves nothing itself.
    QTreeWidgetItem* target = itemAt(e->position().toPoint());
    QTreeWidgetItem* dragged = currentItem();
    e->setDropAction(Qt::IgnoreAction);
    e->accept();
    if (onMove && dragged && target)
        onMove(dragged, target);
}

// ---- the window --------------------------------------------------------------------------

TOrderTemplateWindow::TOrderTemplateWindow(TOrderScope scope, const QString& caption, QWidget* parent)
    : TfrmOperateModel(parent), m_scope(scope), m_categories(frmDB->DBHis, scope, caption), m_queryYzmb(&frmDB->DBHis)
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
    layout->addWidget(ToolBar1);
    layout->addWidget(body, 1);

    BuildLookups();
}

TOrderTemplateWindow::~TOrderTemplateWindow() = default;

void TOrderTemplateWindow::BuildToolBar()
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    TBtnAdd = TemplateToolButton(ToolBar1, "TBtnAdd", QStringLiteral("增加(&A)"), QStyle::SP_FileDialogNewFolder);
    TBtnInsert = TemplateToolButton(ToolBar1, "TBtnInsert", QStringLiteral("插入(&I)"), QStyle::SP_FileDialogListView);
    TBtnDelete = TemplateToolButton(ToolBar1, "TBtnDelete", QStringLiteral("删除(&D)"), QStyle::SP_TrashIcon);
    TBtnEdit = TemplateToolButton(ToolBar1, "TBtnEdit", QStringLiteral("修改(&E)"), QStyle::SP_FileDialogContentsView);
    TBtnUp = TemplateToolButton(ToolBar1, "TBtnUp", QStringLiteral("升序(&U)"), QStyle::SP_ArrowUp);
    TBtnDown = TemplateToolButton(ToolBar1, "TBtnDown", QStringLiteral("降序(&L)"), QStyle::SP_ArrowDown);
    TBtnFilter = TemplateToolButton(ToolBar1, "TBtnFilter", QStringLiteral("过滤(&F)"), QStyle::SP_FileDialogDetailedView,
                                    false);
    TBtnOption = TemplateToolButton(ToolBar1, "TBtnOption", QStringLiteral("选项(&O)"), QStyle::SP_FileDialogInfoView,
                                    false);
    TBtnRefresh = TemplateToolButton(ToolBar1, "TBtnRefresh", QStringLiteral("刷新(&R)"), QStyle::SP_BrowserReload);
    TBtnSave = TemplateToolButton(ToolBar1, "TBtnSave", QStringLiteral("保存(&S)"), QStyle::SP_DialogSaveButton);
    TBtnCancel = TemplateToolButton(ToolBar1, "TBtnCancel", QStringLiteral("取消(&C)"), QStyle::SP_DialogCancelButton);
    TBtnSaveAs = TemplateToolButton(ToolBar1, "TBtnSaveAs", QStringLiteral("另存为(&K)"), QStyle::SP_DriveFDIcon);
    if (Personal())
        TBtnImport = TemplateToolButton(ToolBar1, "TBtnImport", QStringLiteral("导入(&M)"), QStyle::SP_ArrowLeft);
    else
        TBtnPrint = TemplateToolButton(ToolBar1, "TBtnPrint", QStringLiteral("打印(&P)"), QStyle::SP_FileIcon, false);
    TBtnExit = TemplateToolButton(ToolBar1, "TBtnExit", QStringLiteral("退出(&X)"), QStyle::SP_DialogCloseButton);

    connect(TBtnAdd, &QToolButton::clicked, this, &TOrderTemplateWindow::TBtnAddClick);
    connect(TBtnInsert, &QToolButton::clicked, this, &TOrderTemplateWindow::TBtnInsertClick);
    connect(TBtnDelete, &QToolButton::clicked, this, &TOrderTemplateWindow::TBtnDeleteClick);
    connect(TBtnEdit, &QToolButton::clicked, this, &TOrderTemplateWindow::TBtnEditClick);
    connect(TBtnUp, &QToolButton::clicked, this, &TOrderTemplateWindow::TBtnUpClick);
    connect(TBtnDown, &QToolButton::clicked, this, &TOrderTemplateWindow::TBtnDownClick);
    connect(TBtnFilter, &QToolButton::clicked, this, &TOrderTemplateWindow::TBtnFilterClick);
    connect(TBtnOption, &QToolButton::clicked, this, &TOrderTemplateWindow::TBtnOptionClick);
    connect(TBtnRefresh, &QToolButton::clicked, this, &TOrderTemplateWindow::TBtnRefreshClick);
    connect(TBtnSave, &QToolButton::clicked, this, &TOrderTemplateWindow::TBtnSaveClick);
    connect(TBtnCancel, &QToolButton::clicked, this, &TOrderTemplateWindow::TBtnCancelClick);
    connect(TBtnSaveAs, &QToolButton::clicked, this, &TOrderTemplateWindow::TBtnSaveAsClick);
    if (TBtnPrint)
        connect(TBtnPrint, &QToolButton::clicked, this, &TOrderTemplateWindow::TBtnPrintClick);
    connect(TBtnExit, &QToolButton::clicked, this, &TOrderTemplateWindow::TBtnExitClick);
}

void TOrderTemplateWindow::BuildCategoryPanel(QWidget* host)
{
    auto* l = new QVBoxLayout(host);
    l->setContentsMargins(2, 2, 2, 2);
    if (m_scope == TOrderScope::Hospital) {
        auto* row = new QHBoxLayout;
        auto* label = new QLabel(QStringLiteral("使用医院"), host);
        label->setObjectName(QStringLiteral("LblSYYY"));
        EcombSYYY = new TExpandComboBox(host);
        EcombSYYY->setObjectName(QStringLiteral("EcombSYYY"));
        row->addWidget(label);
        row->addWidget(EcombSYYY, 1);
        l->addLayout(row);
        connect(EcombSYYY, &QComboBox::activated, this, [this] { LoadTree(); });
    }
    EdtYzlbmc = TemplateEdit(host, "EdtYzlbmc");
    TemplateImeEditor(EdtYzlbmc);
    EdtYzlbmc->installEventFilter(this);
    TrVwYzMblb = new TCategoryTree(host);
    TrVwYzMblb->setObjectName(QStringLiteral("TrVwYzMblb"));
    TrVwYzMblb->installEventFilter(this);
    TrVwYzMblb->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenuTree = new QMenu(TrVwYzMblb);
    PopupMenuTree->setObjectName(QStringLiteral("PopupMenuTree"));
    // The popup's items have no handlers, as the window always had it.
    PopupMenuTree->addAction(QStringLiteral("插入"));
    PopupMenuTree->addAction(QStringLiteral("修改"));
    PopupMenuTree->addAction(QStringLiteral("删除"));
    connect(TrVwYzMblb, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenuTree->popup(TrVwYzMblb->viewport()->mapToGlobal(p)); });
    connect(TrVwYzMblb, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* now, QTreeWidgetItem*) { TrVwYzMblbChange(now); });
    TrVwYzMblb->onMove = [this](QTreeWidgetItem* dragged, QTreeWidgetItem* target) {
        TrVwYzMblbDragDrop(dragged, target);
    };
    l->addWidget(EdtYzlbmc);
    l->addWidget(TrVwYzMblb, 1);
}

void TOrderTemplateWindow::BuildTemplatePanel(QWidget* host)
{
    auto* l = new QVBoxLayout(host);
    l->setContentsMargins(2, 2, 2, 2);
    DBGridEhYzmb = new QTableView(host);
    DBGridEhYzmb->setObjectName(QStringLiteral("DBGridEhYzmb"));
    DBGridEhYzmb->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEhYzmb->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEhYzmb->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGridEhYzmb->verticalHeader()->setDefaultSectionSize(22);
    DBGridEhYzmb->horizontalHeader()->setStretchLastSection(true);
    auto* captions = new TemplateListCaptions(this);
    captions->setSourceModel(m_queryYzmb.model());
    m_listCaptions = captions;
    DBGridEhYzmb->setModel(captions);
    // The column filter sits between the grid and the list from the start, so the grid's
    // selection (and the handler on it) never changes under the window.
    GridFilterModel(DBGridEhYzmb);
    DbGridEhFilter1 = new TDbGridEhFilter(this);
    DbGridEhFilter1->DbGridEh = DBGridEhYzmb;
    DBgridEhAgent1 = new TDBgridEhAgent(this);
    DBgridEhAgent1->Source = DBGridEhYzmb;
    TemplateColour(DBGridEhYzmb, true);
    connect(DBGridEhYzmb->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now, const QModelIndex&) {
                if (!m_listing && now.isValid())
                    ShowTemplate();
            });
    // The list's columns, every time its rows are read again.
    connect(m_queryYzmb.model(), &QAbstractItemModel::modelReset, this, [this] {
        const QAbstractItemModel* rows = m_queryYzmb.model();
        QHeaderView* h = DBGridEhYzmb->horizontalHeader();
        int place = 0;
        for (const auto& c : kTemplateListColumns) {
            for (int col = 0; col < rows->columnCount(); ++col) {
                if (static_cast<const DbResultModel*>(rows)->fieldName(col).toUpper() == QLatin1String(c.field)) {
                    h->moveSection(h->visualIndex(col), place++);
                    break;
                }
            }
        }
        for (int col = 0; col < rows->columnCount(); ++col) {
            const QString f = static_cast<const DbResultModel*>(rows)->fieldName(col).toUpper();
            bool shown = false;
            for (const auto& c : kTemplateListColumns)
                shown = shown || f == QLatin1String(c.field);
            DBGridEhYzmb->setColumnHidden(col, !shown);
        }
    });
    if (m_scope != TOrderScope::Personal) {
        // Title clicks sort the list by that column, the next click the other way.
        connect(DBGridEhYzmb->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
            const TGridTitleMarker now = GridTitleMarker(DBGridEhYzmb, column);
            for (int c = 0; c < DBGridEhYzmb->model()->columnCount(); ++c)
                SetGridTitleMarker(DBGridEhYzmb, c, gmNone);
            SetGridTitleMarker(DBGridEhYzmb, column, now == smDownEh ? smUpEh : smDownEh);
            m_listing = true;
            try {
                SortQueryByGridTitles(DBGridEhYzmb, m_queryYzmb);
            } catch (const DbError& e) {
                ShowDBError(windowTitle(), e);
            }
            m_listing = false;
            if (DBGridEhYzmb->model()->rowCount() > 0)
                DBGridEhYzmb->setCurrentIndex(DBGridEhYzmb->model()->index(0, 1));
        });
    }

    PnlYzmb = new QWidget(host);
    PnlYzmb->setObjectName(QStringLiteral("PnlYzmb"));
    auto* g = new QGridLayout(PnlYzmb);
    g->setContentsMargins(0, 0, 0, 0);
    QStringList titles{QStringLiteral("内容"), QStringLiteral("模板名称"), QStringLiteral("拼音码"),
                       QStringLiteral("五笔码"), QStringLiteral("有效")};
    if (m_scope == TOrderScope::Department)
        titles << QStringLiteral("备注");
    for (int i = 0; i < titles.size(); ++i) {
        auto* t = new QLabel(titles[i], PnlYzmb);
        t->setFrameShape(QFrame::Panel);
        t->setAlignment(Qt::AlignCenter);
        g->addWidget(t, 0, i);
    }
    EdtMbmc = TemplateEdit(PnlYzmb, "EdtMbmc");
    EdtPysm = TemplateEdit(PnlYzmb, "EdtPysm");
    EdtWbsm = TemplateEdit(PnlYzmb, "EdtWbsm");
    ECmbYxbz = new TExpandComboBox(PnlYzmb);
    ECmbYxbz->setObjectName(QStringLiteral("ECmbYxbz"));
    ECmbYxbz->addItems(ValidFlagNames());
    ECmbYxbz->Values = ValidFlagCodes();
    TemplateImeEditor(EdtMbmc);
    g->addWidget(EdtMbmc, 1, 1);
    g->addWidget(EdtPysm, 1, 2);
    g->addWidget(EdtWbsm, 1, 3);
    g->addWidget(ECmbYxbz, 1, 4);
    Label8 = new QLabel(host);
    Label8->setObjectName(QStringLiteral("Label8"));
    if (m_scope == TOrderScope::Department) {
        auto* remark = TemplateEdit(PnlYzmb, "EdtBz");
        EdtBz = remark;
        g->addWidget(remark, 1, 5);
        Label8->hide();
    } else {
        auto* label = new QLabel(QStringLiteral("备注"), PnlYzmb);
        auto* remark = new QTextEdit(PnlYzmb);
        remark->setObjectName(QStringLiteral("EdtBz"));
        remark->setAcceptRichText(false);
        remark->setTabChangesFocus(true);
        remark->setFixedHeight(60);
        EdtBz = remark;
        g->addWidget(label, 2, 0);
        g->addWidget(remark, 2, 1, 1, 4);
    }
    TemplateImeEditor(EdtBz);
    for (QWidget* w : {static_cast<QWidget*>(EdtMbmc), static_cast<QWidget*>(EdtPysm),
                       static_cast<QWidget*>(EdtWbsm), static_cast<QWidget*>(ECmbYxbz), EdtBz})
        w->installEventFilter(this);
    connect(EdtMbmc, &QLineEdit::textEdited, this, [this] { HeaderNameEdited(); });

    l->addWidget(DBGridEhYzmb, 1);
    l->addWidget(PnlYzmb);
    l->addWidget(Label8);
}

// ---- opening and the state ---------------------------------------------------------------

void TOrderTemplateWindow::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    if (e->spontaneous() || m_shown)
        return;
    m_shown = true;
    FormShow();
}

void TOrderTemplateWindow::FormShow()
{
    TemplateColour(EdtYzlbmc, true);
    FWesternTouched = FItemsTouched = FHerbalTouched = false;
    ClearHerbalGrid();
    m_categories.EnsureRoot();
    if (EcombSYYY) {
        try {
            // Offered: the shared branch and the login department's own.
            FillExpandComboBox(EcombSYYY, "VW_XT_FYXX00",
                               QStringLiteral(" (YYID00=rpad('0',6,' ') or YYID00=rpad(?,6,' ')) order by YYID00 "),
                               "YYMC00", "YYID00", 0, false,
                               {Login().DeptHospitalID.trimmed()}, &frmDB->DBHis);
        } catch (const DbError& e) {
            ShowDBError(windowTitle(), e);
        }
    }
    FTarget = CategorySide;
    m_lastTarget = CategorySide;
    PnlYzmb->hide();
    LoadTree();
    SetState(QStringLiteral("CANCEL"));
    DBgridEhAgent1->AgentCreate();
    try {
        FillExpandComboBox(ECmbZjyf, "vw_zs_cyzjyf", {}, "ypyfmc", "yfid00", 0, false, {}, &frmDB->DBHis);
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
    if (Personal()) {
        const QString keep = SysParameter ? SysParameter->GetCS(QStringLiteral("YS_MBYYSFYZ"), QStringLiteral("N"))
                                          : QStringLiteral("N");
        if (keep.trimmed() != QStringLiteral("Y")) {
            // The items' names as the dictionary has them now.
            try {
                UnitOfWork uow(frmDB->DBHis);
                frmDB->DBHis.exec(QStringLiteral(
                    "Update XT_ZLMBMX a set ZLXMJC=(select b.ZLXMJC from bm_zlzd00 b where a.zlxmid=b.zlxmid) "
                    "where exists (select 1 from bm_zlzd00 c where a.zlxmid=c.zlxmid) and a.ZLXMID<>0"));
                uow.commit();
            } catch (const DbError& e) {
                ShowDBError(windowTitle(), e);
            }
        }
    }
    try {
        FillPharmacyCombos(frmDB->DBHis, ExpComYFBM);
        FillPharmacyCombos(frmDB->DBHis, ExpComYFBM1);
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
}

void TOrderTemplateWindow::SetState(const QString& state)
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
    TBtnSave->setEnabled(saveOn);
    TrVwYzMblb->setEnabled(!saveOn);
    if (FTarget == TemplateSide) {
        PnlYzmb->setVisible(saveOn);
        TBtnCancel->setEnabled(saveOn);
        TBtnInsert->setEnabled(saveOn && PageControl1->currentWidget() == TabXcy);
        for (QToolButton* b : {TBtnAdd, TBtnEdit, TBtnDelete, TBtnFilter, TBtnRefresh, TBtnOption})
            b->setEnabled(!saveOn);
        if (TBtnPrint)
            TBtnPrint->setEnabled(!saveOn);
        // Deleting a line of the template being edited stays possible.
        TBtnDelete->setEnabled(true);
        m_western->setEditable(saveOn);
        m_items->setEditable(saveOn);
        TemplateColour(DBGridXymx, !saveOn);
        TemplateColour(DBGridZlmx, !saveOn);
        TsGridCymx->setEditTriggers(saveOn ? QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                                                 QAbstractItemView::EditKeyPressed
                                           : QAbstractItemView::NoEditTriggers);
        for (QWidget* w2 : {static_cast<QWidget*>(EdtMbmc), static_cast<QWidget*>(EdtPysm),
                            static_cast<QWidget*>(EdtWbsm), static_cast<QWidget*>(ECmbYxbz), EdtBz})
            w2->setEnabled(saveOn);
    } else {
        TBtnCancel->setEnabled(saveOn);
        for (QToolButton* b : {TBtnAdd, TBtnEdit, TBtnDelete, TBtnRefresh, TBtnInsert})
            b->setEnabled(!saveOn);
        m_western->setEditable(false);
        m_items->setEditable(false);
        TemplateColour(DBGridXymx, true);
        TemplateColour(DBGridZlmx, true);
        TsGridCymx->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
    EdtYzlbmc->setReadOnly(!(FTarget == CategorySide && saveOn));
    TemplateColour(EdtYzlbmc, EdtYzlbmc->isReadOnly());
    ApplyHerbalEditorState();
    UpdateOrderButtons();
}

void TOrderTemplateWindow::ApplyHerbalEditorState()
{
    if (!Personal()) {
        ECmbZjyf->setEnabled(true);
        EdtYyzf->setEnabled(true);
        return;
    }
    // The personal window keeps the usage and instructions locked until the herbal lines
    // of the template being edited are touched.
    const bool on = EditingTemplate() && FHerbalTouched;
    ECmbZjyf->setEnabled(on);
    EdtYyzf->setEnabled(on);
    TemplateColour(ECmbZjyf, !on);
    TemplateColour(EdtYyzf, !on);
}

void TOrderTemplateWindow::UpdateOrderButtons()
{
    // Reordering stores the order at once and reads the lines again: never while lines
    // are being edited, whose changes it would drop.
    const bool on = m_orderByFocus && !EditingTemplate();
    TBtnUp->setEnabled(on);
    TBtnDown->setEnabled(on);
}

bool TOrderTemplateWindow::CategoryFocus() const
{
    const QWidget* f = focusWidget();
    return f == TrVwYzMblb || f == EdtYzlbmc;
}

// ---- the category side ---------------------------------------------------------------------

QTreeWidgetItem* TOrderTemplateWindow::SelectedNode() const
{
    return TrVwYzMblb->currentItem();
}

QString TOrderTemplateWindow::NodeCode(QTreeWidgetItem* node) const
{
    const int i = TreeAbsoluteIndex(node);
    return i >= 0 && i < CategoryCodes.size() ? CategoryCodes.at(i) : QString();
}

void TOrderTemplateWindow::SelectNodeAt(int absoluteIndex)
{
    SelectNode(TreeItemAt(TrVwYzMblb, absoluteIndex));
}

QString TOrderTemplateWindow::BranchCode() const
{
    return EcombSYYY ? EcombSYYY->currentValue().trimmed() : QString();
}

QString TOrderTemplateWindow::BranchForAdd() const
{
    switch (m_scope) {
    case TOrderScope::Personal: return {};
    case TOrderScope::Department: return Login().DeptHospitalID;
    case TOrderScope::Hospital: break;
    }
    return BranchCode();
}

void TOrderTemplateWindow::LoadTree()
{
    m_loadingTree = true;
    try {
        const DbResult rows = m_categories.LoadRows(BranchCode(), EcombSYYY ? EcombSYYY->currentText() : QString());
        CreateTreeView(rows, QStringLiteral("mblbmc"), false, false, CategoryCodes, TrVwYzMblb, {}, {},
                       QStringLiteral("mblbbh"));
    } catch (const DbError& e) {
        m_loadingTree = false;
        ShowDBError(windowTitle(), e);
        return;
    }
    m_loadingTree = false;
    if (TrVwYzMblb->topLevelItemCount() > 0) {
        TrVwYzMblb->setCurrentItem(TrVwYzMblb->topLevelItem(0));
    } else {
        EdtYzlbmc->clear();
        FCategoryCode.clear();
        m_queryYzmb.Close();
        ShowTemplate();
    }
}

void TOrderTemplateWindow::TrVwYzMblbChange(QTreeWidgetItem* node)
{
    if (m_loadingTree)
        return;
    EdtYzlbmc->setText(node ? node->text(0) : QString());
    if (!node || node->text(0).isEmpty())
        return;
    FCategoryCode = NodeCode(node);
    OpenTemplateList();
}

void TOrderTemplateWindow::TrVwYzMblbDragDrop(QTreeWidgetItem* dragged, QTreeWidgetItem* target)
{
    if (!TrVwYzMblb->isEnabled() || !dragged || !target || dragged != SelectedNode() || dragged == target)
        return;
    const QString text = dragged->text(0);
    const int targetIndex = TreeAbsoluteIndex(target);
    if (!m_categories.Move(NodeCode(dragged), NodeCode(target)))
        return;
    ShowInfo(CategoryDoneText(text, QStringLiteral("移动成功!")));
    LoadTree();
    SelectNodeAt(targetIndex);
}

void TOrderTemplateWindow::TBtnAddClick()
{
    if (CategoryFocus()) {
        FTarget = CategorySide;
        m_lastTarget = CategorySide;
        QTreeWidgetItem* parent = SelectedNode();
        if (!CanAddCategory(parent != nullptr, TreeLevel(parent)))
            return;
        m_addParentCode = NodeCode(parent);
        EdtYzlbmc->clear();
        m_loadingTree = true;
        auto* node = new QTreeWidgetItem(parent);
        parent->setExpanded(true);
        TrVwYzMblb->setCurrentItem(node);
        m_loadingTree = false;
        TrVwYzMblb->setFocus();
        SetState(QStringLiteral("ADD"));
        EdtYzlbmc->setFocus();
        return;
    }
    FTarget = TemplateSide;
    m_lastTarget = TemplateSide;
    if (!m_queryYzmb.Active())
        return;
    ClearTemplateEditors();
    PageControl1->setFocus();
    if (!Personal()) {
        AppendLine(DBGridXymx);
        AppendLine(DBGridZlmx);
    }
    SetState(QStringLiteral("ADD"));
    EdtMbmc->setFocus();
    Label8->clear();
}

void TOrderTemplateWindow::TBtnEditClick()
{
    if (CategoryFocus()) {
        FTarget = CategorySide;
        m_lastTarget = CategorySide;
        QTreeWidgetItem* node = SelectedNode();
        if (!CanRenameCategory(node != nullptr))
            return;
        EdtYzlbmc->setText(node->text(0));
        SetState(QStringLiteral("EDIT"));
        EdtYzlbmc->setFocus();
        return;
    }
    FTarget = TemplateSide;
    m_lastTarget = TemplateSide;
    if (!m_queryYzmb.Active() || m_queryYzmb.IsEmpty())
        return;
    SetState(QStringLiteral("EDIT"));
    if (QWidget* g = ActivePageGrid())
        g->setFocus();
}

void TOrderTemplateWindow::TBtnDeleteClick()
{
    if (CategoryFocus() && !Editing()) {
        FTarget = CategorySide;
        m_lastTarget = CategorySide;
        QTreeWidgetItem* node = SelectedNode();
        const bool first = node && node == TrVwYzMblb->topLevelItem(0);
        const bool holds = m_queryYzmb.Active() && !m_queryYzmb.IsEmpty();
        TCategoriesBelow below;
        try {
            if (node && !first && !holds)
                below = m_categories.Below(NodeCode(node));
        } catch (const DbError& e) {
            ShowDBError(windowTitle(), e);
            return;
        }
        if (!ConfirmDeleteCategory(node != nullptr, first, holds, node ? node->text(0) : QString(), below,
                                   windowTitle()))
            return;
        const QString text = node->text(0);
        if (!m_categories.Delete(NodeCode(node)))
            return;
        ShowInfo(CategoryDoneText(text, QStringLiteral("删除成功!")));
        // The node goes with its branch, and their codes with them, so the list stays
        // parallel to the tree.
        const int at = TreeAbsoluteIndex(node);
        const int size = TreeSubtreeSize(node);
        CategoryCodes.remove(at, size);
        QTreeWidgetItem* parent = node->parent();
        m_loadingTree = true;
        delete node;
        m_loadingTree = false;
        SelectNode(parent ? parent : TrVwYzMblb->topLevelItem(0));
        return;
    }
    FTarget = TemplateSide;
    m_lastTarget = TemplateSide;
    if (focusWidget() == DBGridEhYzmb && !Editing()) {
        DeleteTemplates();
        return;
    }
    DeleteLine();
}

void TOrderTemplateWindow::DeleteTemplates()
{
    if (!m_queryYzmb.Active() || m_queryYzmb.IsEmpty())
        return;
    QStringList ids = GetSelectedFieldValues(DBGridEhYzmb, QStringLiteral("MBID00"), QStringLiteral(","))
                          .split(u',', Qt::SkipEmptyParts);
    for (QString& id : ids)
        id = id.trimmed();
    if (ids.size() <= 1) {
        const int row = CurrentListRow();
        if (row < 0)
            return;
        ids = {ListValue(row, QStringLiteral("MBID00"))};
        if (!ShowYesNo(QStringLiteral("您确定要删除该医嘱模板吗？"), windowTitle()))
            return;
    } else if (!ShowYesNo(QStringLiteral("您确定要一次删除多个医嘱模板吗？"), windowTitle())) {
        return;
    }
    try {
        ::DeleteTemplates(frmDB->DBHis, ids);
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e, {}, true);
        return;
    }
    ShowInfo(ids.size() > 1 ? QStringLiteral("医嘱删除成功!") : QStringLiteral("医嘱模板删除成功!"));
    OpenTemplateList();
}

void TOrderTemplateWindow::TBtnSaveClick()
{
    if (!TBtnSave->isEnabled())
        return;
    if (FTarget == CategorySide)
        SaveCategory();
    else
        SaveTemplate();
}

void TOrderTemplateWindow::SaveCategory()
{
    QTreeWidgetItem* node = SelectedNode();
    const QString name = EdtYzlbmc->text().trimmed();
    if (!CheckCategoryInput(node != nullptr, name))
        return;
    const int index = TreeAbsoluteIndex(node);
    if (FState == QStringLiteral("ADD")) {
        if (!m_categories.Add(m_addParentCode, name, BranchForAdd()))
            return;
        LoadTree();
        SelectNodeAt(index);
        ShowInfo(CategoryDoneText(EdtYzlbmc->text(), QStringLiteral("增加成功!")));
    } else {
        if (!m_categories.Rename(NodeCode(node), name, BranchForAdd()))
            return;
        LoadTree();
        SelectNodeAt(index);
        QTreeWidgetItem* now = SelectedNode();
        ShowInfo(CategoryDoneText(now ? now->text(0) : name, QStringLiteral("修改成功!")));
    }
    SetState(QStringLiteral("SAVE"));
}

void TOrderTemplateWindow::TBtnCancelClick()
{
    if (FTarget == CategorySide)
        CancelCategory();
    else
        CancelTemplate();
}

void TOrderTemplateWindow::CancelCategory()
{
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
    LoadTree();
}

void TOrderTemplateWindow::SelectNode(QTreeWidgetItem* node)
{
    if (!node)
        return;
    if (TrVwYzMblb->currentItem() == node)
        TrVwYzMblbChange(node);
    else
        TrVwYzMblb->setCurrentItem(node);
}

void TOrderTemplateWindow::TBtnRefreshClick()
{
    if (m_lastTarget == TemplateSide) {
        DbGridEhFilter1->ClearFilter();
        const int index = TreeAbsoluteIndex(SelectedNode());
        LoadTree();
        SelectNodeAt(index);
        return;
    }
    LoadTree();
}

// ---- the template side ------------------------------------------------------------------

int TOrderTemplateWindow::CurrentListRow() const
{
    const QModelIndex current = DBGridEhYzmb->currentIndex();
    if (!current.isValid())
        return -1;
    return TemplateSourceRow(DBGridEhYzmb, current.row());
}

int TOrderTemplateWindow::ListRowCount() const
{
    return DBGridEhYzmb->model()->rowCount();
}

QString TOrderTemplateWindow::ListValue(int row, const QString& field) const
{
    const DbResult& rows = m_queryYzmb.model()->result();
    const int c = rows.indexOf(field);
    if (row < 0 || row >= rows.size() || c < 0)
        return {};
    const QVariant v = rows.valueAt(row, c);
    return v.isNull() ? QString() : v.toString().trimmed();
}

void TOrderTemplateWindow::OpenTemplateList()
{
    // Closing the list closes the lines too.
    m_western->load(DbResult());
    m_items->load(DbResult());
    ClearHerbalGrid();
    m_listing = true;
    try {
        m_queryYzmb.SQL = m_categories.TemplateListSql(m_queryYzmb.Params, FCategoryCode);
        m_queryYzmb.Open();
    } catch (const DbError& e) {
        m_listing = false;
        ShowDBError(windowTitle(), e);
        return;
    }
    m_listing = false;
    if (ListRowCount() > 0)
        DBGridEhYzmb->setCurrentIndex(DBGridEhYzmb->model()->index(0, 1));
    else
        ShowTemplate();
}

void TOrderTemplateWindow::SelectTemplateId(const QString& id)
{
    QAbstractItemModel* m = DBGridEhYzmb->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        if (ListValue(TemplateSourceRow(DBGridEhYzmb, r), QStringLiteral("MBID00")) == id.trimmed()) {
            DBGridEhYzmb->clearSelection();
            if (DBGridEhYzmb->currentIndex().row() == r)
                ShowTemplate();
            else
                DBGridEhYzmb->setCurrentIndex(m->index(r, 1));
            DBGridEhYzmb->selectRow(r);
            return;
        }
    }
}

void TOrderTemplateWindow::ShowTemplate()
{
    ShowTemplateHeader();
    ShowTemplateLines();
}

void TOrderTemplateWindow::ShowTemplateHeader()
{
    const int row = CurrentListRow();
    FTemplateId = ListValue(row, QStringLiteral("MBID00"));
    EdtMbmc->setText(ListValue(row, QStringLiteral("MBMC00")));
    EdtPysm->setText(ListValue(row, QStringLiteral("PYSM00")));
    EdtWbsm->setText(ListValue(row, QStringLiteral("WBSM00")));
    const QString remark = ListValue(row, QStringLiteral("BZ0000"));
    SetRemarkText(remark);
    ECmbYxbz->setCurrentIndex(ListValue(row, QStringLiteral("YXBZ00")) == QStringLiteral("1") ? 0 : 1);
    if (m_scope != TOrderScope::Department) {
        DBGridEhYzmb->setToolTip(remark);
        Label8->setText(remark);
    }
}

QString TOrderTemplateWindow::RemarkText() const
{
    if (auto* e = qobject_cast<QLineEdit*>(EdtBz))
        return e->text();
    return static_cast<QTextEdit*>(EdtBz)->toPlainText();
}

void TOrderTemplateWindow::SetRemarkText(const QString& text)
{
    if (auto* e = qobject_cast<QLineEdit*>(EdtBz)) {
        e->setText(text);
        return;
    }
    auto* memo = static_cast<QTextEdit*>(EdtBz);
    memo->clear();
    if (!text.trimmed().isEmpty())
        memo->setPlainText(text);
}

TTemplateHeader TOrderTemplateWindow::HeaderFromEditors() const
{
    TTemplateHeader h;
    h.id = FTemplateId;
    h.name = EdtMbmc->text();
    h.pinyin = EdtPysm->text();
    h.wubi = EdtWbsm->text();
    h.valid = ECmbYxbz->currentValue();
    h.remark = RemarkText();
    return h;
}

void TOrderTemplateWindow::ClearTemplateEditors()
{
    EdtMbmc->clear();
    EdtPysm->clear();
    EdtWbsm->clear();
    ECmbYxbz->setCurrentIndex(0);
    SetRemarkText({});
    try {
        m_western->load(frmDB->DBHis.exec(WesternLinesSql(), {-1}));
        m_items->load(frmDB->DBHis.exec(ItemLinesSql(), {-1}));
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
    ClearHerbalGrid();
    FTemplateId.clear();
}

void TOrderTemplateWindow::HeaderNameEdited()
{
    QString pinyin, wubi;
    try {
        TemplateNameCodes(frmDB->DBHis, EdtMbmc->text(), pinyin, wubi);
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return;
    }
    EdtWbsm->setText(wubi);
    EdtPysm->setText(pinyin);
}

void TOrderTemplateWindow::SaveTemplate()
{
    if (QWidget* g = ActivePageGrid())
        g->setFocus();
    DBGridXymx->PostEditor();
    DBGridZlmx->PostEditor();
    TTemplateHeader header = HeaderFromEditors();
    THerbalLines herbal = ReadHerbalGrid();
    TTemplateSaveInput in;
    in.scope = m_scope;
    in.adding = FState == QStringLiteral("ADD");
    in.categoryCode = FCategoryCode;
    in.caption = windowTitle();
    in.header = &header;
    in.western = m_western;
    in.westernTouched = FWesternTouched;
    in.items = m_items;
    in.itemsTouched = FItemsTouched;
    in.herbal = &herbal;
    in.herbalTouched = FHerbalTouched;
    const TSaveOutcome out = SaveOrderTemplate(frmDB->DBHis, in);
    // A new template keeps the id it was given, so a second save does not take another.
    FTemplateId = header.id;
    if (header.valid != ECmbYxbz->currentValue())
        ECmbYxbz->selectValue(header.valid);
    switch (out.stop) {
    case TSaveStop::None: break;
    case TSaveStop::HeaderName: EdtMbmc->setFocus(); return;
    case TSaveStop::HeaderPinyin: EdtPysm->setFocus(); return;
    case TSaveStop::HeaderWubi: EdtWbsm->setFocus(); return;
    case TSaveStop::WesternLine:
        PageControl1->setCurrentWidget(TabXcy);
        DBGridXymx->setFocus();
        DBGridXymx->GoTo(out.failedRow, m_western->columnOf(QStringLiteral("JL0000")));
        return;
    case TSaveStop::HerbalLines:
        PageControl1->setCurrentWidget(TabCy);
        TsGridCymx->setFocus();
        return;
    case TSaveStop::Pharmacy:
    case TSaveStop::Database: return;
    }
    const QString saved = header.id;
    SetState(QStringLiteral("SAVE"));
    FWesternTouched = FItemsTouched = FHerbalTouched = false;
    OpenTemplateList();
    SelectTemplateId(saved);
    ApplyHerbalEditorState();
}

void TOrderTemplateWindow::CancelTemplate()
{
    if (QWidget* g = ActivePageGrid())
        g->setFocus();
    DBGridXymx->PostEditor();
    DBGridZlmx->PostEditor();
    m_western->cancelUpdates();
    m_items->cancelUpdates();
    FWesternTouched = FItemsTouched = FHerbalTouched = false;
    FTemplateId = ListValue(CurrentListRow(), QStringLiteral("MBID00"));
    if (!FTemplateId.isEmpty())
        ShowTemplate();
    else
        ClearHerbalGrid();
    SetState(QStringLiteral("CANCEL"));
}

void TOrderTemplateWindow::TBtnSaveAsClick()
{
    if (!m_queryYzmb.Active() || DBGridEhYzmb->selectionModel()->selectedRows().isEmpty())
        return;
    QList<qint64> copyIds;
    for (const QModelIndex& ix : DBGridEhYzmb->selectionModel()->selectedRows())
        copyIds << ListValue(TemplateSourceRow(DBGridEhYzmb, ix.row()), QStringLiteral("MBID00")).toLongLong();
    TfrmYs_SaveAsYzmbAll dialog(copyIds, this);
    RunModal(&dialog);
}

void TOrderTemplateWindow::TBtnFilterClick()
{
    DbGridEhFilter1->FilterCurrentColumn();
}

void TOrderTemplateWindow::TBtnOptionClick()
{
    DBgridEhAgent1->Execute();
}

void TOrderTemplateWindow::TBtnPrintClick()
{
    ShowGridReport(DBGridEhYzmb, windowTitle(), {}, {});
}

void TOrderTemplateWindow::TBtnExitClick()
{
    close();
}

void TOrderTemplateWindow::closeEvent(QCloseEvent* e)
{
    // Pending line changes go with the window.
    TfrmOperateModel::closeEvent(e);
}

// ---- keys and focus ----------------------------------------------------------------------

bool TOrderTemplateWindow::eventFilter(QObject* watched, QEvent* e)
{
    const QEvent::Type t = e->type();
    if (watched == TrVwYzMblb || watched == EdtYzlbmc) {
        if (t == QEvent::FocusIn) {
            m_orderByFocus = false;
            UpdateOrderButtons();
        } else if (t == QEvent::FocusOut) {
            auto reason = static_cast<QFocusEvent*>(e)->reason();
            if (watched == EdtYzlbmc && !EdtYzlbmc->isReadOnly() && EdtYzlbmc->text().isEmpty() &&
                reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason &&
                !InpEdtLBMC->isVisible()) {
                // A category needs a name before anything else.
                QMetaObject::invokeMethod(EdtYzlbmc, [this] { EdtYzlbmc->setFocus(); }, Qt::QueuedConnection);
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
        if (watched == EdtYzlbmc) {
            if (enter && TBtnSave->isEnabled()) {
                TBtnSaveClick();
                return true;
            }
            if (key == Qt::Key_Space && !EdtYzlbmc->isReadOnly()) {
                OpenLookup(InpEdtLBMC, EdtYzlbmc, EdtYzlbmc->rect(), {});
                return true;
            }
        } else if (watched == EdtMbmc && key == Qt::Key_Space && EdtMbmc->isEnabled()) {
            OpenLookup(InpEdtMBMC, EdtMbmc, EdtMbmc->rect(), {});
            return true;
        } else if ((watched == EdtMbmc || watched == EdtPysm || watched == EdtWbsm) && enter) {
            focusNextChild();
            return true;
        } else if (watched == ECmbYxbz) {
            if (key == Qt::Key_Space) {
                ECmbYxbz->showPopup();
                return true;
            }
            if (enter) {
                EdtBz->setFocus();
                return true;
            }
        } else if (watched == EdtBz && enter) {
            if (auto* memo = qobject_cast<QTextEdit*>(EdtBz)) {
                // Enter on an empty line after some text goes on to the lines.
                const QString line = memo->textCursor().block().text();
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

bool TOrderTemplateWindow::FormKeyDown(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1)
        return true;
    // A key a look-up passes on drops its choice and goes back where it came from.
    auto* lookup = qobject_cast<TInputEditBDE*>(QApplication::focusWidget());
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

TfrmYs_Gryzmbwh::TfrmYs_Gryzmbwh(QWidget* parent)
    : TOrderTemplateWindow(TOrderScope::Personal, QStringLiteral("个人医嘱模板维护"), parent)
{
    setObjectName(QStringLiteral("frmYs_Gryzmbwh"));
}

TfrmYs_Ksyzmbwh::TfrmYs_Ksyzmbwh(QWidget* parent)
    : TOrderTemplateWindow(TOrderScope::Department, QStringLiteral("科室医嘱模板维护"), parent)
{
    setObjectName(QStringLiteral("frmYs_Ksyzmbwh"));
}

TfrmYs_Qyyzmbwh::TfrmYs_Qyyzmbwh(QWidget* parent)
    : TOrderTemplateWindow(TOrderScope::Hospital, QStringLiteral("全院医嘱模板维护"), parent)
{
    setObjectName(QStringLiteral("frmYs_Qyyzmbwh"));
}

void RegisterTemplateWindows()
{
    RegisterWindowClass(QStringLiteral("TfrmYs_Gryzmbwh"), [](QWidget* p) -> QWidget* { return new TfrmYs_Gryzmbwh(p); });
    RegisterWindowClass(QStringLiteral("TfrmYs_Ksyzmbwh"), [](QWidget* p) -> QWidget* { return new TfrmYs_Ksyzmbwh(p); });
    RegisterWindowClass(QStringLiteral("TfrmYs_Qyyzmbwh"), [](QWidget* p) -> QWidget* { return new TfrmYs_Qyyzmbwh(p); });
    RegisterRecordTemplateDialogs();
    RegisterRecordTemplateWindows();
    RegisterRequestFormWindows();
}
