#include "requests/LabCataloguePage.h"
#include "requests/CatalogueCells.h"

#include "common/DbErrorText.h"
#include "common/EncounterState.h"
#include "common/VisitContext.h"
#include "common/WsParams.h"
#include "core/DbError.h"
#include "core/DbSession.h"
#include "core/Session.h"
#include "core/SessionContext.h"
#include "requests/ExamRequests.h"
#include "requests/RequestLookups.h"
#include "widgets/InputEditBDE.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QHeaderView>
#include <QMenu>
#include <QSplitter>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

TLabCataloguePage::TLabCataloguePage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsJYXMLN"));
    auto* outer = new QVBoxLayout(this);
    auto* search = new QHBoxLayout;
    IptEdtJyZxxm_LN = new TInputEditBDE(this);
    IptEdtJyZxxm_LN->setObjectName(QStringLiteral("IptEdtJyZxxm_LN"));
    IptEdtJyZxxm_LN->DataBaseName = QStringLiteral("His_DB");
    IptEdtJyZxxm_LN->InputFieldIndex = svPYM;
    {
        const std::initializer_list<TLookupColumn> columns = {
            {"ZLXMJC", "诊疗项目", 180, true}, {"ZLXMID", "项目ID号", 40, false}, {"DW0000", "单位", 40, true},
            {"ZLXMBH", "项目编号", 70, true},   {"PYSM00", "拼音首码", 60, false}, {"WBSM00", "五笔首码", 60, false},
            {"SFJE00", "金额", 60, true},       {"YBLBMC", "医保", 50, true},       {"ZFBL00", "自付", 40, true}};
        TQueryOption o;
        o.TableName = QStringLiteral("VW_BQ_FBFYYZ");
        o.FilterStr = QStringLiteral("LBBH00='4'");
        o.FieldList = LookupFieldList(columns);
        o.FieldNumber = int(columns.size());
        o.InputFieldBM = QStringLiteral("ZLXMBH");
        o.InputFieldMC = QStringLiteral("ZLXMJC");
        o.InputFieldPYM = QStringLiteral("PYSM00");
        o.InputFieldWBM = QStringLiteral("WBSM00");
        IptEdtJyZxxm_LN->setQueryOption(o);
    }
    search->addWidget(new QLabel(QStringLiteral("检验项目："), this));
    search->addWidget(IptEdtJyZxxm_LN, 1);
    outer->addLayout(search);
    connect(IptEdtJyZxxm_LN, &QLineEdit::editingFinished, this, [this] { IptEdtJyZxxm_LNExit(); });
    auto* top = new QSplitter(Qt::Horizontal, this);
    DBGridEhZY = new QTableWidget(0, 1, top);
    DBGridEhZY->setObjectName(QStringLiteral("DBGridEhZY"));
    DBGridEhZY->setHorizontalHeaderLabels({QStringLiteral("专业")});
    DBGridEhZY->horizontalHeader()->setStretchLastSection(true);
    DBGridEhZY->verticalHeader()->hide();
    DBGridEhZY->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEhZY->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEhZY->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(DBGridEhZY, &QTableWidget::currentCellChanged, this, [this](int row, int, int before, int) {
        if (row != before && row >= 0)
            LoadCatalogueItemsBySpecialty(row);
    });
    tv_ZYZB = new QTreeWidget(top);
    tv_ZYZB->setObjectName(QStringLiteral("tv_ZYZB"));
    tv_ZYZB->setHeaderLabel(QStringLiteral("专业"));
    DBGridEhJyzxxm_LN = new QTableWidget(0, 6, top);
    DBGridEhJyzxxm_LN->setObjectName(QStringLiteral("DBGridEhJyzxxm_LN"));
    DBGridEhJyzxxm_LN->setHorizontalHeaderLabels({QStringLiteral("选择"), QStringLiteral("急"),
                                                  QStringLiteral("检验明细项目名称"), QStringLiteral("金额"),
                                                  QStringLiteral("执行科室"), QStringLiteral("数量")});
    DBGridEhJyzxxm_LN->horizontalHeader()->setStretchLastSection(true);
    top->setStretchFactor(1, 3);
    outer->addWidget(top, 1);
    DBGridEhJyxmLN = new QTableWidget(0, 8, this);
    DBGridEhJyxmLN->setObjectName(QStringLiteral("DBGridEhJyxmLN"));
    DBGridEhJyxmLN->setHorizontalHeaderLabels({QStringLiteral("急"), QStringLiteral("单据号"), QStringLiteral("组号"),
                                               QStringLiteral("检验项目名称"), QStringLiteral("总金额"),
                                               QStringLiteral("状态"), QStringLiteral("检验科室"),
                                               QStringLiteral("开单医师")});
    DBGridEhJyxmLN->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEhJyxmLN->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGridEhJyxmLN->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEhJyxmLN->setContextMenuPolicy(Qt::CustomContextMenu);
    outer->addWidget(DBGridEhJyxmLN, 1);
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PMenuYj_LN"));
    QAction* print = menu->addAction(QStringLiteral("打印检验申请单"));
    connect(print, &QAction::triggered, this, [this] {
        QStringList groups;
        for (const QModelIndex& i : DBGridEhJyxmLN->selectionModel()->selectedRows()) {
            const TLabLine& l = m_lab->Lines().at(size_t(i.row()));
            if (!l.YJFZH0.isEmpty() && !groups.contains(l.YJFZH0))
                groups << l.YJFZH0;
        }
        if (!groups.isEmpty() && printSheets)
            printSheets(groups);
    });
    connect(DBGridEhJyxmLN, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& at) { menu->popup(DBGridEhJyxmLN->viewport()->mapToGlobal(at)); });
    connect(tv_ZYZB, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* now) {
        if (now)
            LoadCatalogueItemsByTreeNode(now->data(0, Qt::UserRole).toString());
    });
    // The ticks and quantities live in the rows until the save.
    connect(DBGridEhJyzxxm_LN, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        const int r = item->row();
        if (r < 0 || r >= int(m_rows.size()))
            return;
        if (item->column() == 0)
            m_rows[size_t(r)].ticked = item->checkState() == Qt::Checked;
        else if (item->column() == 1)
            m_rows[size_t(r)].urgent = item->checkState() == Qt::Checked;
        else if (item->column() == 5)
            m_rows[size_t(r)].SL0000 = item->text();
    });
}

TLabCataloguePage::~TLabCataloguePage() = default;

void TLabCataloguePage::Attach(IEncounterFrame* frame)
{
    m_frame = frame;
    m_lab = std::make_unique<TLabRequests>(frame->Session());
    IptEdtJyZxxm_LN->setSession(&frame->Session());
    m_savePart = std::make_unique<TLabCatalogueSavePart>(
        [this] { return Rows(); },
        [this] {
            if (m_labDeptId.isEmpty())
                m_labDeptId = LabDepartmentId(m_frame->Session());
            return m_labDeptId;
        },
        [this] { return CurrentVisit(); }, [] { return QString(); });
}

TRequestVisit TLabCataloguePage::CurrentVisit() const
{
    return m_frame ? RequestVisitOf(m_frame->Visit()) : TRequestVisit{};
}

std::vector<IVisitSavePart*> TLabCataloguePage::SaveParts()
{
    return {m_savePart.get()};
}

std::vector<TLabCatalogueRow> TLabCataloguePage::Rows() const
{
    return m_rows;
}

void TLabCataloguePage::CreateTreeView()
{
    tv_ZYZB->clear();
    std::vector<std::pair<QString, QString>> entries;
    auto q = m_frame->Session().exec(
        QStringLiteral("select ZYZBID,ZYZBBH,ZYZBMC from BM_JYZYZB where ZYZBBH is not null order by ZYZBBH"));
    while (q.next())
        entries.emplace_back(q.value(2).toString(), q.value(1).toString().trimmed());
    const std::vector<TCodeTreeNode> nodes = BuildCodeTree(entries);
    std::vector<QTreeWidgetItem*> items;
    for (const TCodeTreeNode& n : nodes) {
        QTreeWidgetItem* item = n.parent >= 0 ? new QTreeWidgetItem(items[size_t(n.parent)])
                                              : new QTreeWidgetItem(tv_ZYZB);
        item->setText(0, n.name);
        item->setData(0, Qt::UserRole, n.code);
        items.push_back(item);
    }
    tv_ZYZB->expandAll();
}

bool TLabCataloguePage::LoadLabRequestsLN()
{
    if (!m_frame)
        return false;
    m_frame->SetCommandCaption(EncounterCommand::TBtnPrev, QStringLiteral("上一单(&F)"));
    m_frame->SetCommandCaption(EncounterCommand::TBtnLast, QStringLiteral("下一单(&N)"));
    const TRequestVisit visit = CurrentVisit();
    if (!visit.isOpen())
        return false;
    try {
        if (m_treeMode) {
            if (tv_ZYZB->topLevelItemCount() == 0)
                CreateTreeView();
            if (!tv_ZYZB->currentItem() && tv_ZYZB->topLevelItemCount() > 0)
                tv_ZYZB->setCurrentItem(tv_ZYZB->topLevelItem(0));
            else if (tv_ZYZB->currentItem())
                LoadCatalogueItemsByTreeNode(tv_ZYZB->currentItem()->data(0, Qt::UserRole).toString());
        } else {
            // The specialty list read again, on the specialty that was current; its items
            // come back unticked.
            const QString current = DBGridEhZY->currentRow() >= 0 && DBGridEhZY->currentRow() < int(m_specialties.size())
                                        ? m_specialties[size_t(DBGridEhZY->currentRow())].first
                                        : QString();
            m_specialties = LabSpecialties(m_frame->Session());
            int at = 0;
            {
                const QSignalBlocker quiet(DBGridEhZY);
                DBGridEhZY->setRowCount(int(m_specialties.size()));
                for (int r = 0; r < int(m_specialties.size()); ++r) {
                    DBGridEhZY->setItem(r, 0, CatalogueCell(m_specialties[size_t(r)].second));
                    if (m_specialties[size_t(r)].first == current)
                        at = r;
                }
                if (!m_specialties.empty())
                    DBGridEhZY->setCurrentCell(at, 0);
            }
            LoadCatalogueItemsBySpecialty(m_specialties.empty() ? -1 : at);
        }
        m_lab->Load(visit.GHH000);
    } catch (const DbError& e) {
        ShowDBError(QString(), e);
        return false;
    }
    fillRequests();
    if (m_frame->IsAnyPageEditing())
        return false;
    using C = EncounterCommand;
    m_frame->SetCommandEnabled(C::TBtnAdd, false);
    m_frame->SetCommandEnabled(C::TBtnEdit, false);
    m_frame->SetCommandEnabled(C::TBtnSave, true);
    m_frame->SetCommandEnabled(C::TBtnCancel, false);
    m_frame->SetCommandEnabled(C::TBtnReadICK, true);
    m_frame->SetCommandEnabled(C::TBtnRefresh, true);
    m_frame->SetCommandEnabled(C::TBtnRefrnd, true);
    m_frame->SetCommandEnabled(C::TBtnPrev, false);
    m_frame->SetCommandEnabled(C::TBtnLast, false);
    return true;
}

void TLabCataloguePage::LoadCatalogueItemsByTreeNode(const QString& code)
{
    try {
        m_rows = LabCatalogueItems(m_frame->Session(), code);
    } catch (const DbError& e) {
        ShowDBError(QString(), e);
        m_rows.clear();
    }
    fillItems();
}

void TLabCataloguePage::ApplySettings(const TEncounterPageSettings& settings)
{
    m_treeMode = settings.labSpecialtyTree;
    tv_ZYZB->setVisible(m_treeMode);
    DBGridEhZY->setVisible(!m_treeMode);
}

void TLabCataloguePage::LoadCatalogueItemsBySpecialty(int row)
{
    if (!m_frame)
        return;
    try {
        m_rows = row >= 0 && row < int(m_specialties.size())
                     ? LabSpecialtyItems(m_frame->Session(), m_specialties[size_t(row)].first)
                     : std::vector<TLabCatalogueRow>{};
    } catch (const DbError& e) {
        ShowDBError(QString(), e);
        m_rows.clear();
    }
    fillItems();
}

void TLabCataloguePage::IptEdtJyZxxm_LNExit()
{
    const QStringList values = IptEdtJyZxxm_LN->SelectedValues;
    if (!m_frame || IptEdtJyZxxm_LN->text().trimmed().isEmpty() || values.value(1).isEmpty() ||
        !IptEdtJyZxxm_LN->isEnabled())
        return;
    try {
        m_rows = LabItemDetailRows(m_frame->Session(), values.value(1));
    } catch (const DbError& e) {
        ShowDBError(QString(), e);
        return;
    }
    fillItems();
    if (!m_rows.empty())
        DBGridEhJyzxxm_LN->setCurrentCell(0, 0);
}

void TLabCataloguePage::fillItems()
{
    const QSignalBlocker quiet(DBGridEhJyzxxm_LN);
    DBGridEhJyzxxm_LN->setRowCount(int(m_rows.size()));
    const bool fixed = WsParams.YS_JYDGZXKS != 'N' && WsParams.YS_JYXMLRFS_HB != u"1";
    for (int r = 0; r < int(m_rows.size()); ++r) {
        const TLabCatalogueRow& row = m_rows[size_t(r)];
        DBGridEhJyzxxm_LN->setItem(r, 0, CatalogueTick(row.ticked));
        DBGridEhJyzxxm_LN->setItem(r, 1, CatalogueTick(row.urgent));
        DBGridEhJyzxxm_LN->setItem(r, 2, CatalogueCell(row.ZLXMJC));
        DBGridEhJyzxxm_LN->setItem(r, 3, CatalogueCell(QString::number(row.SFJE00, 'f', 2)));
        DBGridEhJyzxxm_LN->setItem(r, 4, CatalogueCell(fixed ? QStringLiteral("检验科") : row.ZXKSMC));
        DBGridEhJyzxxm_LN->setItem(r, 5, CatalogueCell(row.SL0000, true));
    }
}

void TLabCataloguePage::fillRequests()
{
    const auto& lines = m_lab->Lines();
    DBGridEhJyxmLN->setRowCount(int(lines.size()));
    for (int r = 0; r < int(lines.size()); ++r) {
        const TLabLine& l = lines[size_t(r)];
        const QStringList cells{l.JZBZ00 == u"Y" ? QStringLiteral("√") : QString(), l.YJDJH0, l.YJFZH0, l.ZLXMJC,
                                QString::number(l.ZJE000, 'f', 2), RequestStateLabel(l.XMZT00), l.BMMC, l.KDYSXM};
        for (int c = 0; c < cells.size(); ++c)
            DBGridEhJyxmLN->setItem(r, c, CatalogueCell(cells[c]));
    }
}

void TLabCataloguePage::ResetPage()
{
    m_rows.clear();
    fillItems();
    DBGridEhJyxmLN->setRowCount(0);
}

void TLabCataloguePage::CancelEdit(bool activePage)
{
    if (activePage)
        LoadLabRequestsLN();
}
