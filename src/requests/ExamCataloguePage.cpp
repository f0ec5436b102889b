#include "requests/ExamCataloguePage.h"
#include "requests/CatalogueCells.h"

#include "common/DbErrorText.h"
#include "common/EncounterState.h"
#include "common/VisitContext.h"
#include "core/DbError.h"
#include "core/DbSession.h"
#include "core/Session.h"
#include "core/SessionContext.h"
#include "requests/RequestCancel.h"
#include "requests/BodyParts.h"
#include "requests/DiseaseKindCombo.h"
#include "core_ui/ModalDialogs.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSplitter>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

TExamCataloguePage::TExamCataloguePage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsJCXMLN"));
    auto* outer = new QVBoxLayout(this);
    auto* special = new QHBoxLayout;
    lblJctsbzLN = new QLabel(QStringLiteral("医保特殊病种："), this);
    EcbJctsbzLN = new QComboBox(this);
    EcbJctsbzLN->setObjectName(QStringLiteral("EcbJctsbzLN"));
    special->addWidget(lblJctsbzLN);
    special->addWidget(EcbJctsbzLN, 1);
    outer->addLayout(special);
    lblJctsbzLN->hide();
    EcbJctsbzLN->hide();
    auto* top = new QSplitter(Qt::Horizontal, this);
    TreeViewYZFL = new QTreeWidget(top);
    TreeViewYZFL->setObjectName(QStringLiteral("TreeViewYZFL"));
    TreeViewYZFL->setHeaderLabel(QStringLiteral("检查目录"));
    DBGridEhJCZLZD = new QTableWidget(0, 7, top);
    DBGridEhJCZLZD->setObjectName(QStringLiteral("DBGridEhJCZLZD"));
    DBGridEhJCZLZD->setHorizontalHeaderLabels({QStringLiteral("选择"), QStringLiteral("急"),
                                               QStringLiteral("检查项目名称"), QStringLiteral("金额"),
                                               QStringLiteral("执行科室"), QStringLiteral("数量"),
                                               QStringLiteral("部位")});
    DBGridEhJCZLZD->horizontalHeader()->setStretchLastSection(true);
    top->setStretchFactor(1, 3);
    outer->addWidget(top, 1);
    DBGridEhJCYW_LN = new QTableWidget(0, 7, this);
    DBGridEhJCYW_LN->setObjectName(QStringLiteral("DBGridEhJCYW_LN"));
    DBGridEhJCYW_LN->setHorizontalHeaderLabels({QStringLiteral("单据号"), QStringLiteral("检查项目名称"),
                                                QStringLiteral("数量"), QStringLiteral("总金额"), QStringLiteral("状态"),
                                                QStringLiteral("执行科室"), QStringLiteral("检查部位")});
    DBGridEhJCYW_LN->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEhJCYW_LN->setSelectionBehavior(QAbstractItemView::SelectRows);
    outer->addWidget(DBGridEhJCYW_LN, 1);
    connect(TreeViewYZFL, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* now) {
        if (now)
            LoadExamCatalogueItems(now->data(0, Qt::UserRole).toString());
    });
    connect(DBGridEhJCZLZD, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        const int r = item->row();
        if (r < 0 || r >= int(m_rows.size()))
            return;
        TExamCatalogueRow& row = m_rows[size_t(r)];
        if (item->column() == 0)
            row.ticked = item->checkState() == Qt::Checked;
        else if (item->column() == 1)
            row.urgent = item->checkState() == Qt::Checked;
        else if (item->column() == 5)
            row.SL0000 = item->text();
    });
    DBGridEhJCZLZD->installEventFilter(this);
}

TExamCataloguePage::~TExamCataloguePage() = default;

void TExamCataloguePage::Attach(IEncounterFrame* frame)
{
    m_frame = frame;
    m_exams = std::make_unique<TExamRequests>(frame->Session());
    // The catalogue page has no diagnosis of its own: it takes none.
    m_savePart = std::make_unique<TExamCatalogueSavePart>([this] { return Rows(); }, [] { return QString(); },
                                                          [this] { return CurrentVisit(); },
                                                          [this] { return SpecialDiseaseCode(EcbJctsbzLN); });
}

TRequestVisit TExamCataloguePage::CurrentVisit() const
{
    return m_frame ? RequestVisitOf(m_frame->Visit()) : TRequestVisit{};
}

std::vector<IVisitSavePart*> TExamCataloguePage::SaveParts()
{
    return {m_savePart.get()};
}

void TExamCataloguePage::LoadExamCatalogueTree()
{
    TreeViewYZFL->clear();
    std::map<QString, QTreeWidgetItem*> byId;
    for (const TExamCatalogueNode& n : ExamCatalogue(m_frame->Session())) {
        auto parent = byId.find(n.FLID00);
        QTreeWidgetItem* item = parent != byId.end() ? new QTreeWidgetItem(parent->second)
                                                     : new QTreeWidgetItem(TreeViewYZFL);
        item->setText(0, n.JCMLMC);
        item->setData(0, Qt::UserRole, n.JCMLID);
        byId[n.JCMLID] = item;
    }
    TreeViewYZFL->expandAll();
    m_deptIds.clear();
    m_deptNames.clear();
    auto q = m_frame->Session().exec(QStringLiteral("select BMBH00, BMMC00 from BM_BMBM00 where BMXZ00='5' order by BMBH00"));
    while (q.next()) {
        m_deptIds << QString::number(q.value(0).toLongLong());
        m_deptNames << q.value(1).toString();
    }
}

bool TExamCataloguePage::LoadExamRequestsLN()
{
    if (!m_frame)
        return false;
    const TRequestVisit visit = CurrentVisit();
    if (!visit.isOpen())
        return false;
    if (!m_frame->IsAnyPageEditing())
        ApplySpecialDiseaseControls(m_frame->State().FSpecialDiseaseControls, EcbJctsbzLN, lblJctsbzLN);
    try {
        if (TreeViewYZFL->topLevelItemCount() == 0)
            LoadExamCatalogueTree();
        if (TreeViewYZFL->currentItem())
            LoadExamCatalogueItems(TreeViewYZFL->currentItem()->data(0, Qt::UserRole).toString());
        m_exams->Load(visit.GHH000, true);
    } catch (const DbError& e) {
        ShowDBError(QString(), e);
        return false;
    }
    const auto& lines = m_exams->Lines();
    DBGridEhJCYW_LN->setRowCount(int(lines.size()));
    for (int r = 0; r < int(lines.size()); ++r) {
        const TExamLine& l = lines[size_t(r)];
        const QStringList cells{l.YJDJH0, l.ZLXMJC, l.SL0000, QString::number(l.ZJE000, 'f', 2),
                                RequestStateLabel(l.XMZT00), l.BMMC, l.BWMC00};
        for (int c = 0; c < cells.size(); ++c)
            DBGridEhJCYW_LN->setItem(r, c, CatalogueCell(cells[c]));
    }
    if (!m_frame->IsAnyPageEditing()) {
        using C = EncounterCommand;
        m_frame->SetCommandEnabled(C::TBtnAdd, false);
        m_frame->SetCommandEnabled(C::TBtnEdit, false);
        m_frame->SetCommandEnabled(C::TBtnSave, true);
        m_frame->SetCommandEnabled(C::TBtnCancel, false);
        m_frame->SetCommandEnabled(C::TBtnRefresh, true);
    }
    return true;
}

void TExamCataloguePage::LoadExamCatalogueItems(const QString& JCMLID)
{
    try {
        m_rows = ExamCatalogueItems(m_frame->Session(), JCMLID);
    } catch (const DbError& e) {
        ShowDBError(QString(), e);
        m_rows.clear();
    }
    fillItems();
}

void TExamCataloguePage::fillItems()
{
    const QSignalBlocker quiet(DBGridEhJCZLZD);
    DBGridEhJCZLZD->setRowCount(int(m_rows.size()));
    for (int r = 0; r < int(m_rows.size()); ++r) {
        const TExamCatalogueRow& row = m_rows[size_t(r)];
        DBGridEhJCZLZD->setItem(r, 0, CatalogueTick(row.ticked));
        DBGridEhJCZLZD->setItem(r, 1, CatalogueTick(row.urgent));
        DBGridEhJCZLZD->setItem(r, 2, CatalogueCell(row.ZLXMJC));
        DBGridEhJCZLZD->setItem(r, 3, CatalogueCell(QString()));
        DBGridEhJCZLZD->setItem(r, 5, CatalogueCell(row.SL0000, true));
        DBGridEhJCZLZD->setItem(r, 6, CatalogueCell(row.BWMC00));
        // The executing department: the item's own, or one of the departments chosen here.
        auto* dept = new QComboBox(DBGridEhJCZLZD);
        dept->addItem(QString(), QString());
        for (int i = 0; i < m_deptIds.size(); ++i)
            dept->addItem(m_deptNames[i], m_deptIds[i]);
        if (!row.ZXKS00.isEmpty() && dept->findData(row.ZXKS00) < 0)
            dept->addItem(row.ZXKSMC, row.ZXKS00);
        dept->setCurrentIndex(std::max(0, dept->findData(row.ZXKS00)));
        connect(dept, &QComboBox::currentIndexChanged, this, [this, r, dept] {
            if (r < int(m_rows.size())) {
                m_rows[size_t(r)].ZXKS00 = dept->currentData().toString();
                m_rows[size_t(r)].ZXKSMC = dept->currentData().toString().isEmpty() ? QString() : dept->currentText();
            }
        });
        DBGridEhJCZLZD->setCellWidget(r, 4, dept);
    }
}

void TExamCataloguePage::DeleteCurrent()
{
    if (!m_frame || m_exams->Lines().empty())
        return;
    std::vector<int> rows;
    for (const QModelIndex& i : DBGridEhJCYW_LN->selectionModel()->selectedRows())
        rows.push_back(i.row());
    const int current = DBGridEhJCYW_LN->currentRow();
    if (rows.empty() && current >= 0 && current < int(m_exams->Lines().size()))
        rows.push_back(current);
    std::sort(rows.begin(), rows.end());
    if (rows.empty() || !CardPresentedForCancel(m_frame->Session(), CurrentVisit(), QStringLiteral("无卡不能删除！")))
        return;
    DeleteExamRequests(*m_exams, rows, CurrentVisit(), QStringLiteral("检查单"), window()->windowTitle());
    LoadExamRequestsLN();
}

bool TExamCataloguePage::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == DBGridEhJCZLZD && e->type() == QEvent::KeyPress && DBGridEhJCZLZD->currentColumn() == 6) {
        auto* k = static_cast<QKeyEvent*>(e);
        const QString typed = k->text();
        const bool opens = typed.size() == 1 && typed[0].unicode() < 128 &&
                           (typed[0] == u' ' || typed[0].isLetterOrNumber()) &&
                           !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (opens) {
            ShowBodyPartWindow(DBGridEhJCZLZD->currentRow());
            return true;
        }
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            DBGridEhJCZLZD->setCurrentCell(DBGridEhJCZLZD->currentRow(), 0);
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void TExamCataloguePage::ShowBodyPartWindow(int row)
{
    if (!m_frame || row < 0 || row >= int(m_rows.size()))
        return;
    TFrmYS_BWXZ window(m_frame->Session(), this);
    window.ExamCategoryId = m_rows[size_t(row)].JCLBID.isEmpty() ? QStringLiteral("0") : m_rows[size_t(row)].JCLBID;
    window.BodyPartCodes = m_rows[size_t(row)].BWBH00.isEmpty() ? QStringLiteral("0") : m_rows[size_t(row)].BWBH00;
    window.ResultFlag = QStringLiteral("0");
    RunModal(&window);
    if (window.ResultFlag != QLatin1String("1"))
        return;
    m_rows[size_t(row)].BWMC00 = window.BodyPartNames;
    m_rows[size_t(row)].BWBH00 = window.BodyPartCodes;
    const QSignalBlocker quiet(DBGridEhJCZLZD);
    DBGridEhJCZLZD->item(row, 6)->setText(window.BodyPartNames);
}

void TExamCataloguePage::ResetPage()
{
    m_rows.clear();
    fillItems();
    DBGridEhJCYW_LN->setRowCount(0);
}

void TExamCataloguePage::CancelEdit(bool activePage)
{
    if (activePage)
        LoadExamRequestsLN();
}
