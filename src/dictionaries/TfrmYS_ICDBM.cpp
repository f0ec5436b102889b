#include "dictionaries/TfrmYS_ICDBM.h"

#include "common/DbErrorText.h"
#include "core/DataModule.h"
#include "core/DbError.h"
#include "core/UnitOfWork.h"
#include "dictionaries/IcdCodeTable.h"
#include "widgets/CachedRowsModel.h"
#include "widgets/CodeTree.h"
#include "widgets/DictGrid.h"
#include "widgets/GridFilter.h"
#include "widgets/InputEditBDE.h"

#include <QAbstractProxyModel>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {

QToolButton* icdbmButton(QToolBar* bar, const char* name, const QString& caption)
{
    auto* b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(b);
    return b;
}

TCachedRowsModel::Column icdbmColumn(const char* field, const QString& title, int width,
                                    const QStringList& codes = {}, const QStringList& names = {})
{
    TCachedRowsModel::Column c;
    c.field = QString::fromLatin1(field);
    c.title = title;
    c.maxColumns = width;
    c.pickCodes = codes;
    c.pickNames = names;
    return c;
}

}  // namespace

TfrmYS_ICDBM::TfrmYS_ICDBM(QWidget* parent) : TfrmOperateModel(parent)
{
    setObjectName(QStringLiteral("frmYS_ICDBM"));
    setWindowTitle(QStringLiteral("国际疾病标准分类码ICD-10"));

    auto* bar = new QToolBar(this);
    ToolButton1 = icdbmButton(bar, "ToolButton1", QStringLiteral("刷新(&R)"));
    btn1 = icdbmButton(bar, "btn1", QStringLiteral("查找(&F)"));
    BtnAdd = icdbmButton(bar, "BtnAdd", QStringLiteral("新增(&A)"));
    ToolButton2 = icdbmButton(bar, "ToolButton2", QStringLiteral("修改(&E)"));
    ToolButton3 = icdbmButton(bar, "ToolButton3", QStringLiteral("保存(&S)"));
    ToolButton4 = icdbmButton(bar, "ToolButton4", QStringLiteral("取消(&C)"));
    btnclear = icdbmButton(bar, "btnclear", QStringLiteral("退出(&X)"));

    auto* top = new QWidget(this);
    auto* topLayout = new QHBoxLayout(top);
    topLayout->addWidget(new QLabel(QStringLiteral("查找："), top));
    InputEditBDE1 = new TInputEditBDE(top);
    InputEditBDE1->setObjectName(QStringLiteral("InputEditBDE1"));
    InputEditBDE1->DataBaseName = QStringLiteral("His_DB");
    InputEditBDE1->InputFieldIndex = svPYM;
    InputEditBDE1->PPFX = pvXHPP;
    TQueryOption o;
    o.TableName = QStringLiteral("XT_ICD900");
    o.RecordNumber = 30;
    o.FieldList = QStringList{QStringLiteral("JBMC00"), QStringLiteral("疾病名称"), QStringLiteral("200"), QStringLiteral("是"),
                              QStringLiteral("ICD900"), QStringLiteral("ICD9码"),   QStringLiteral("80"),  QStringLiteral("是"),
                              QStringLiteral("PYSM00"), QStringLiteral("拼音首码"), QStringLiteral("70"),  QStringLiteral("是"),
                              QStringLiteral("WBSM00"), QStringLiteral("五笔首码"), QStringLiteral("70"),  QStringLiteral("是")};
    o.FieldNumber = 4;
    o.InputFieldBM = QStringLiteral("ICD900");
    o.InputFieldMC = QStringLiteral("JBMC00");
    o.InputFieldPYM = QStringLiteral("PYSM00");
    o.InputFieldWBM = QStringLiteral("WBSM00");
    InputEditBDE1->setQueryOption(o);
    InputEditBDE1->installEventFilter(this);
    topLayout->addWidget(InputEditBDE1, 1);
    topLayout->addWidget(new QLabel(QStringLiteral("ICD编码:"), top));
    Edit1 = new QLineEdit(top);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    topLayout->addWidget(Edit1);
    topLayout->addWidget(new QLabel(QStringLiteral("疾病名称:"), top));
    Edit2 = new QLineEdit(top);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setReadOnly(true);
    topLayout->addWidget(Edit2, 1);

    auto* split = new QSplitter(this);
    fcTreeViewICD = new QTreeWidget(split);
    fcTreeViewICD->setObjectName(QStringLiteral("fcTreeViewICD"));
    fcTreeViewICD->setHeaderHidden(true);
    m_model = new TCachedRowsModel(this);
    const QStringList crbCodes{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                               QStringLiteral("4")};
    const QStringList crbNames{QStringLiteral("非"), QStringLiteral("甲级"), QStringLiteral("乙级"), QStringLiteral("丙级"),
                               QStringLiteral("其它")};
    TCachedRowsModel::Column system = icdbmColumn("XTBZ00", QStringLiteral("系统标志"), 1);
    system.readOnly = true;
    m_model->setColumns({icdbmColumn("ICD900", QStringLiteral("ICD10编码"), 10),
                         icdbmColumn("FZM000", QStringLiteral("辅助码"), 10),
                         icdbmColumn("JBMC00", QStringLiteral("疾病名称"), 60),
                         icdbmColumn("M16800", QStringLiteral("M168编码"), 4),
                         icdbmColumn("PYSM00", QStringLiteral("拼音码"), 10),
                         icdbmColumn("WBSM00", QStringLiteral("五笔码"), 10),
                         icdbmColumn("SFCRB0", QStringLiteral("传染病"), 1, crbCodes, crbNames),
                         icdbmColumn("SFMXB0", QStringLiteral("慢性病"), 1, {QStringLiteral("0"), QStringLiteral("1")},
                                     {QStringLiteral("否"), QStringLiteral("是")}),
                         icdbmColumn("YQBGBZ", QStringLiteral("疫报"), 1),
                         icdbmColumn("PXH000", QStringLiteral("序号"), 6),
                         icdbmColumn("SFYX00", QStringLiteral("有效"), 1),
                         icdbmColumn("SYBZ00", QStringLiteral("使用范围"), 1),
                         system});
    DBGridEh1 = new TDictGrid(split);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(m_model);
    DBGridEh1->setItemDelegate(new TDictCellDelegate(m_model, DBGridEh1));
    DBGridEh1->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                               QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    // Rows are added with Down past the last row and removed with Ctrl+Del, while writable.
    DBGridEh1->onKey = [this](QKeyEvent* e) {
        if (!m_model->editable())
            return false;
        const int at = DBGridEh1->currentIndex().row();
        if (e->key() == Qt::Key_Down && e->modifiers() == Qt::NoModifier && at == DBGridEh1->model()->rowCount() - 1) {
            DBGridEh1->GoTo(gridRow(m_model->appendRow()), 0);
            return true;
        }
        if (e->key() == Qt::Key_Delete && e->modifiers() == Qt::ControlModifier && at >= 0) {
            m_model->deleteRow(modelRow(at));
            if (DBGridEh1->model()->rowCount() > 0)
                DBGridEh1->GoTo(std::min(at, DBGridEh1->model()->rowCount() - 1), 0);
            return true;
        }
        return false;
    };
    split->addWidget(fcTreeViewICD);
    split->addWidget(DBGridEh1);
    split->setStretchFactor(1, 1);
    DbGridEhFilter1 = new TDbGridEhFilter(this);
    DbGridEhFilter1->DbGridEh = DBGridEh1;
    // The filter's rows sit between the grid and the codes from the start, so the grid's
    // cursor is followed whether a filter is on or not.
    GridFilterModel(DBGridEh1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(top);
    layout->addWidget(split, 1);

    connect(ToolButton1, &QToolButton::clicked, this, &TfrmYS_ICDBM::ToolButton1Click);
    connect(btn1, &QToolButton::clicked, this, [this] { DbGridEhFilter1->FilterCurrentColumn(); });
    connect(ToolButton2, &QToolButton::clicked, this, &TfrmYS_ICDBM::ToolButton2Click);
    connect(ToolButton3, &QToolButton::clicked, this, &TfrmYS_ICDBM::ToolButton3Click);
    connect(ToolButton4, &QToolButton::clicked, this, &TfrmYS_ICDBM::ToolButton4Click);
    connect(btnclear, &QToolButton::clicked, this, &QWidget::close);
    // A node chosen (not the focus the tree takes at Show) lists its block.
    connect(fcTreeViewICD, &QTreeWidget::itemSelectionChanged, this, [this] { TreeClick(); });
    connect(DBGridEh1->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { showCurrentRow(); });
}

int TfrmYS_ICDBM::modelRow(int row) const
{
    auto* proxy = qobject_cast<QAbstractProxyModel*>(DBGridEh1->model());
    if (row < 0 || !proxy)
        return row;
    return proxy->mapToSource(proxy->index(row, 0)).row();
}

int TfrmYS_ICDBM::gridRow(int row) const
{
    auto* proxy = qobject_cast<QAbstractProxyModel*>(DBGridEh1->model());
    if (row < 0 || !proxy)
        return row;
    return proxy->mapFromSource(m_model->index(row, 0)).row();
}

void TfrmYS_ICDBM::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    if (e->spontaneous() || m_shown)
        return;
    m_shown = true;
    FormShow();
}

void TfrmYS_ICDBM::setBrowse(bool browse)
{
    FState = browse ? QStringLiteral("browse") : QStringLiteral("Edit");
    ToolButton1->setEnabled(browse);
    ToolButton2->setEnabled(browse);
    btn1->setEnabled(browse);
    ToolButton3->setEnabled(!browse);
    ToolButton4->setEnabled(!browse);
    m_model->setEditable(!browse);
}

void TfrmYS_ICDBM::FormShow()
{
    setBrowse(true);
    ListCodes();
    try {
        const DbResult tree = frmDB->DBHis.exec(
            QStringLiteral("select ICD000,trim(jblbsm) jblbsm from vw_bm_icd100_tree ORDER BY ICD000"));
        m_listing = true;
        CreateTreeView(tree, QStringLiteral("jblbsm"), false, false, CodeList, fcTreeViewICD, {}, {},
                       QStringLiteral("icd000"));
        m_listing = false;
    } catch (const DbError& e) {
        m_listing = false;
        ShowDBError(windowTitle(), e);
    }
    fcTreeViewICD->setFocus();
    DbGridEhFilter1->ClearFilter();
}

void TfrmYS_ICDBM::ListCodes(const QString& condition, const QVariantList& values)
{
    try {
        m_model->load(frmDB->DBHis.exec(IcdCodeListSql(condition), values));
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return;
    }
    if (m_model->rowCount() > 0)
        DBGridEh1->GoTo(0, std::max(0, DBGridEh1->currentIndex().column()));
    showCurrentRow();
}

void TfrmYS_ICDBM::TreeClick()
{
    QTreeWidgetItem* node = fcTreeViewICD->currentItem();
    if (!node || m_listing)
        return;
    const QString range = node->text(0).left(7);
    ListCodes(QStringLiteral("where icd900>=substr(?,1,3) and icd900<=substr(?,5,3)"), {range, range});
}

void TfrmYS_ICDBM::goToCode(const QString& code)
{
    for (int r = 0; r < m_model->rowCount(); ++r) {
        if (m_model->text(r, QStringLiteral("ICD900")).trimmed().compare(code.trimmed(), Qt::CaseInsensitive) == 0) {
            DBGridEh1->GoTo(gridRow(r), std::max(0, DBGridEh1->currentIndex().column()));
            return;
        }
    }
}

void TfrmYS_ICDBM::GridClick_new(const QString& code)
{
    QString block;
    try {
        block = frmDB->DBHis
                    .scalar(QStringLiteral("select ICD000 from vw_bm_icd100_tree where substr(icd000,1,3)<=substr(?,1,3) "
                                           "and substr(icd000,5,3)>=substr(?,1,3) order by ICD000 limit 1"),
                            {code, code})
                    .toString()
                    .trimmed();
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return;
    }
    if (block.isEmpty())
        return;
    QTreeWidgetItem* found = nullptr;
    for (QTreeWidgetItemIterator it(fcTreeViewICD); *it; ++it) {
        if ((*it)->text(0).startsWith(block)) {
            found = *it;
            break;
        }
    }
    if (!found)
        return;
    fcTreeViewICD->setFocus();
    if (fcTreeViewICD->currentItem() == found)
        TreeClick();
    else
        fcTreeViewICD->setCurrentItem(found);
    goToCode(code);
    DBGridEh1->setFocus();
}

void TfrmYS_ICDBM::showCurrentRow()
{
    const int row = modelRow(DBGridEh1->currentIndex().row());
    Edit1->setText(row >= 0 ? m_model->text(row, QStringLiteral("ICD900")).trimmed() : QString());
    Edit2->setText(row >= 0 ? m_model->text(row, QStringLiteral("JBMC00")).trimmed() : QString());
}

void TfrmYS_ICDBM::ToolButton1Click()
{
    ListCodes();
}

void TfrmYS_ICDBM::ToolButton2Click()
{
    setBrowse(false);
    DBGridEh1->setFocus();
}

void TfrmYS_ICDBM::ToolButton3Click()
{
    DBGridEh1->PostEditor();
    m_model->dropUntouched();
    const int row = modelRow(DBGridEh1->currentIndex().row());
    const QString code = row >= 0 ? m_model->text(row, QStringLiteral("ICD900")) : QString();
    try {
        UnitOfWork uow(frmDB->DBHis);
        ApplyIcdCodeChanges(frmDB->DBHis, *m_model);
        uow.commit();
        m_model->commitUpdates();
    } catch (const DbError& e) {
        // Nothing of the save is kept; the held changes and the edit state stay, so the
        // user can mend the row and save again.
        ShowDBError(windowTitle(), e);
        return;
    }
    goToCode(code);
    setBrowse(true);
}

void TfrmYS_ICDBM::ToolButton4Click()
{
    DBGridEh1->PostEditor();
    const int row = modelRow(DBGridEh1->currentIndex().row());
    const QString code = row >= 0 ? m_model->text(row, QStringLiteral("ICD900")) : QString();
    m_model->cancelUpdates();
    goToCode(code);
    setBrowse(true);
}

void TfrmYS_ICDBM::LookupExit()
{
    const QStringList chosen = InputEditBDE1->SelectedValues;
    if (chosen.size() < 2)
        return;
    Edit1->setText(chosen.at(1).trimmed());
    Edit2->setText(chosen.at(0).trimmed());
    if (!chosen.at(1).trimmed().isEmpty())
        GridClick_new(chosen.at(1).trimmed());
}

void TfrmYS_ICDBM::LookupEnter()
{
    const QStringList chosen = InputEditBDE1->SelectedValues;
    if (chosen.size() < 2)
        return;
    const QString code = chosen.at(1).trimmed();
    InputEditBDE1->SelectedValues.clear();
    InputEditBDE1->clear();
    ListCodes(QStringLiteral("where ICD900 = ?"), {code});
    GridClick_new(code);
}

bool TfrmYS_ICDBM::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == InputEditBDE1) {
        if (e->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(e);
            if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !InputEditBDE1->SelectedValues.isEmpty()) {
                LookupEnter();
                return true;
            }
        } else if (e->type() == QEvent::FocusOut) {
            if (!InputEditBDE1->hintWindow()->isVisible())
                LookupExit();
        }
    }
    return TfrmOperateModel::eventFilter(watched, e);
}
