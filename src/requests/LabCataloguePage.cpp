/*
 * Runs the laboratory catalogue page: the doctor picks a specialty, ticks items in the upper list,
 * and the visit's save turns the ticked rows into requests, which the lower list shows. m_rows is
 * the state behind the upper list: each load replaces it, fillItems redraws it, cell edits are
 * written back to it and the save part reads it through Rows(). The lower list follows
 * m_lab->Lines() row by row, so a Load has to be followed by fillRequests. Attach must run before
 * the page is used, since it creates m_lab, m_items and the save part. Signals are blocked while
 * the lists are filled, so that filling is not taken for the doctor's input.
 */
#include "requests/LabCataloguePage.h"
#include "requests/ItemScopeFilters.h"
#include "requests/RequestGridMenu.h"
#include "requests/RequestPage.h"
#include "requests/CatalogueCells.h"

#include "common/DbErrorText.h"
#include "common/EncounterState.h"
#include "common/ResultOpening.h"
#include "common/VisitContext.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/Session.h"
#include "login/SessionContext.h"
#include "login/MessageBoxes.h"
#include "requests/DiseaseKindCombo.h"
#include "requests/ExamRequests.h"
#include "requests/OtherItems.h"
#include "requests/OwnDeptExecution.h"
#include "requests/RequestCancel.h"
#include "requests/RequestLookups.h"
#include "widgets/InputEditBDE.h"

#include <QComboBox>
#include <algorithm>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QHeaderView>
#include <QMenu>
#include <QSplitter>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

// Only builds the widgets and their wiring. No session exists yet, so nothing is read here, and
// the handlers that can fire early test m_frame or m_lab first.
LabCataloguePage::LabCataloguePage(QWidget* parent) : RequestPageBase("tsJYXMLN", parent)
{
    auto* outer = new QVBoxLayout(this);
    auto* search = new QHBoxLayout;
    IptEdtJyZxxm_LN =
        NewPinyinLookup(this, "IptEdtJyZxxm_LN", QStringLiteral("VW_YS_FBFYYZ"), QStringLiteral("LBBH00='4'"),
                        {{"ZLXMJC", "诊疗项目", 180, true},
                         {"ZLXMID", "项目ID号", 40, false},
                         {"DW0000", "单位", 40, true},
                         {"ZLXMBH", "项目编号", 70, true},
                         {"PYSM00", "拼音首码", 60, false},
                         {"WBSM00", "五笔首码", 60, false},
                         {"SFJE00", "金额", 60, true},
                         {"YBLBMC", "医保", 50, true},
                         {"ZFBL00", "自付", 40, true}},
                        "ZLXMBH", "ZLXMJC");
    search->addWidget(new QLabel(QStringLiteral("检验项目："), this));
    search->addWidget(IptEdtJyZxxm_LN, 1);
    lblXMFL_LN = new QLabel(QStringLiteral("类别："), this);
    TCMB_XMFL_LN = new QComboBox(this);
    TCMB_XMFL_LN->setObjectName(QStringLiteral("TCMB_XMFL_LN"));
    TCMB_XMFL_LN->setMinimumWidth(160);
    search->addWidget(lblXMFL_LN);
    search->addWidget(TCMB_XMFL_LN);
    lblXMFL_LN->hide();
    TCMB_XMFL_LN->hide();
    // activated comes only from the user's own choice, so filling the box or setting its index in
    // code does not load items.
    connect(TCMB_XMFL_LN, &QComboBox::activated, this, [this] { TCMB_XMFL_LNChange(); });
    lblJytsbzLN = new QLabel(QStringLiteral("医保特殊病种："), this);
    EcbJytsbzLN = new QComboBox(this);
    EcbJytsbzLN->setObjectName(QStringLiteral("EcbJytsbzLN"));
    search->addWidget(lblJytsbzLN);
    search->addWidget(EcbJytsbzLN);
    lblJytsbzLN->hide();
    EcbJytsbzLN->hide();
    connect(EcbJytsbzLN, &QComboBox::activated, this, [this] { reloadItems(); });
    outer->addLayout(search);
    connect(IptEdtJyZxxm_LN, &QLineEdit::editingFinished, this, [this] { IptEdtJyZxxm_LNExit(); });
    auto* top = new QSplitter(Qt::Horizontal, this);
    // The flat specialty list and the specialty tree are both built side by side; ApplySettings
    // shows one of them according to m_treeMode.
    DBGridEhZY = new QTableWidget(0, 1, top);
    DBGridEhZY->setObjectName(QStringLiteral("DBGridEhZY"));
    DBGridEhZY->setHorizontalHeaderLabels({QStringLiteral("专业")});
    DBGridEhZY->horizontalHeader()->setStretchLastSection(true);
    DBGridEhZY->verticalHeader()->hide();
    DBGridEhZY->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEhZY->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEhZY->setSelectionMode(QAbstractItemView::SingleSelection);
    // Moving between columns of the same row must not load again, because a load replaces m_rows
    // and with it the ticks already made. A row of -1, as when the list is emptied, is ignored
    // too.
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
    DBGridEhJyxmLN->setHorizontalHeaderLabels(
        {QStringLiteral("急"), QStringLiteral("单据号"), QStringLiteral("组号"), QStringLiteral("检验项目名称"),
         QStringLiteral("总金额"), QStringLiteral("状态"), QStringLiteral("检验科室"), QStringLiteral("开单医师")});
    DBGridEhJyxmLN->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEhJyxmLN->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGridEhJyxmLN->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEhJyxmLN->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEhJyxmLN, &QTableWidget::currentCellChanged, this, [this] { requestRowChanged(); });
    outer->addWidget(DBGridEhJyxmLN, 1);
    CatalogueRequestMenu::Hooks hooks;
    hooks.frame = [this] { return m_frame; };
    // The menu is built before Attach creates m_lab, so until then the current line is an empty
    // record.
    hooks.current = [this] {
        return m_lab ? RequestMenuLineAt(m_lab->Lines(), DBGridEhJyxmLN->currentRow(), QStringLiteral("4"))
                     : RequestMenuLine{};
    };
    hooks.visit = [this] { return CurrentVisit(); };
    // LoadLabRequestsLN leaves the cursor on the last row, so the request the menu worked on is
    // looked up again by its number; when it is gone the cursor stays where the load put it.
    hooks.reload = [this](const QString& number) {
        LoadLabRequestsLN();
        if (const int row = RequestRowOf(m_lab->Lines(), number); row >= 0)
            DBGridEhJyxmLN->setCurrentCell(row, 0);
    };
    hooks.printSheets = [this] {
        // Sheets are printed by group, so each group number is collected once: selected requests
        // of groups 12, 12 and 15 give 12 and 15. A request without a group number adds nothing,
        // and with no group at all printSheets is not called.
        QStringList groups;
        for (const QModelIndex& i : DBGridEhJyxmLN->selectionModel()->selectedRows()) {
            const LabLine& l = m_lab->Lines().at(size_t(i.row()));
            if (!l.YJFZH0.isEmpty() && !groups.contains(l.YJFZH0))
                groups << l.YJFZH0;
        }
        if (!groups.isEmpty() && printSheets)
            printSheets(groups);
    };
    hooks.ownDepartment = [this] { ExecuteOwnDepartmentLabItemsLN(); };
    hooks.executed = [this] {
        if (refreshBalance)
            refreshBalance();
    };
    hooks.lab = &lisLink;
    PMenuYj_LN = new CatalogueRequestMenu(DBGridEhJyxmLN, std::move(hooks));
    // Clearing the tree can report a null current item, which must not be read for its code.
    connect(tv_ZYZB, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* now) {
        if (now)
            LoadCatalogueItemsByTreeNode(now->data(0, Qt::UserRole).toString());
    });
    // The ticks and quantities live in the rows until the save.
    connect(DBGridEhJyzxxm_LN, &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem* item) { itemCellChanged(item->row(), item->column()); });
    // The key filter opens the department lookup from a typed character and stops a decimal point
    // in the quantity column; see eventFilter.
    DBGridEhJyzxxm_LN->installEventFilter(this);
    // The picker reads BM_BMBM00 or one of the item's department views, so only the
    // columns they all have.
    IptEdtYJKS_LN = NewPinyinLookup(DBGridEhJyzxxm_LN->viewport(), "IptEdtYJKS_LN", QStringLiteral("BM_BMBM00"), {},
                                    {{"BMMC00", "部门名称", 120, true},
                                     {"BMBH00", "内部号", 60, true},
                                     {"PYSM00", "拼音首码", 50, false},
                                     {"WBSM00", "五笔首码", 50, false}},
                                    "BMBH00", "BMMC00");
    IptEdtYJKS_LN->hide();
    IptEdtYJKS_LN->installEventFilter(this);
    // Enter (in the lookup or on the hint list's row) hands back to the list.
    connect(IptEdtYJKS_LN, &QLineEdit::returnPressed, this, [this] { IptEdtYJKS_LNExit(); });
}

LabCataloguePage::~LabCataloguePage() = default;

// Ties the page to its window. The save part gets callbacks instead of values, so each save reads
// the rows, the visit and the chosen disease as they are at that moment and not as they were when
// the page was attached.
void LabCataloguePage::Attach(IEncounterFrame* frame)
{
    m_frame = frame;
    m_lab = std::make_unique<LabRequests>(frame->Session());
    m_items = std::make_unique<OtherItems>(frame->Session(), WsParams);
    IptEdtJyZxxm_LN->setSession(&frame->Session());
    IptEdtYJKS_LN->setSession(&frame->Session());
    m_savePart = std::make_unique<LabCatalogueSavePart>([this] { return Rows(); },
                                                        [this] {
                                                            // The laboratory's department id is read on first
                                                            // need and kept in m_labDeptId, which
                                                            // itemCellChanged shares. A read that throws or
                                                            // finds nothing leaves it empty, so the next call
                                                            // tries again.
                                                            if (m_labDeptId.isEmpty())
                                                                m_labDeptId = LabDepartmentId(m_frame->Session());
                                                            return m_labDeptId;
                                                        },
                                                        [this] { return CurrentVisit(); },
                                                        [this] { return SpecialDiseaseCode(EcbJytsbzLN); }, lisLink);
    // The answer is put into the combo because the save part's disease callback reads the combo,
    // not the visit's state. Without that step the requests would be written with the earlier
    // choice.
    m_savePart->chooseSpecialDisease = [this] {
        if (AskSpecialDiseaseOnCatalogueSave(specialDiseaseChoice.get(), m_frame->Visit(), CurrentVisit().deptId))
            SelectSpecialDisease(EcbJytsbzLN, m_frame->State().VisitSpecialDiseaseCode);
    };
    // After the commit: the list again, and the execution offered when the login
    // department executes one of the requests just written.
    m_savePart->afterCommit = [this] {
        // The save has already committed here, so a failed reload is shown to the user and must
        // not travel on as if the save had failed.
        try {
            LoadLabRequestsLN();
        } catch (const DbError& e) {
            ShowDBError(QString(), e);
        }
    };
    m_savePart->afterVisitShown = [this] { OfferOwnDepartmentExecution(m_savePart->written); };
}

// One written request that the visit's own department executes is enough, because the execution
// call takes the whole list. The return must directly follow that call: it can reload the very
// lines this loop is walking through.
void LabCataloguePage::OfferOwnDepartmentExecution(const QStringList& written)
{
    const QString dept = QString::number(CurrentVisit().deptId);
    for (const LabLine& l : m_lab->Lines())
        if (written.contains(l.YJDJH0) && l.YJKSBH.trimmed() == dept) {
            ExecuteOwnDepartmentLabItemsLN();
            return;
        }
}

// Hands all listed requests, whatever their state or department, to the execution step. It does
// nothing while a page is being edited, since the reload at its end would disturb the entry.
void LabCataloguePage::ExecuteOwnDepartmentLabItemsLN()
{
    if (!m_frame || m_frame->IsAnyPageEditing() || m_lab->Lines().empty())
        return;
    std::vector<OwnExecRow> rows;
    for (const LabLine& l : m_lab->Lines())
        rows.push_back({l.YJDJH0, l.XMZT00, l.YJKSBH, l.ZLXMJC, l.SL0000, QString::number(l.ZJE000)});
    const OwnExecContext ctx{CurrentVisit(), Login().LoginUserCode, window()->windowTitle(), WsParams};
    // Unless the answer says closing(), nothing further happens: neither the balance nor the list
    // is read again.
    if (!ExecuteOwnDepartmentRows(m_frame->Session(), ctx, rows).closing())
        return;
    if (refreshBalance)
        refreshBalance();
    try {
        LoadLabRequestsLN();
    } catch (const DbError& e) {
        ShowDBError(QString(), e);
        return;
    }
    if (DBGridEhJyxmLN->rowCount() > 0)
        DBGridEhJyxmLN->setCurrentCell(DBGridEhJyxmLN->rowCount() - 1, 0);
}

std::vector<IVisitSavePart*> LabCataloguePage::SaveParts()
{
    return {m_savePart.get()};
}

// Returns a copy, so the save works on a snapshot that later edits or loads of m_rows do not
// change.
std::vector<LabCatalogueRow> LabCataloguePage::Rows() const
{
    return m_rows;
}

void LabCataloguePage::CreateTreeView()
{
    tv_ZYZB->clear();
    std::vector<std::pair<QString, QString>> entries;
    // The order by code matters: BuildCodeTree looks for a parent only among earlier entries. With
    // 01, 0101, 02 the second goes under the first and the third becomes a top node; were 0101
    // read before 01, it would end up at the top.
    auto q = m_frame->Session().exec(
        QStringLiteral("select ZYZBID,ZYZBBH,ZYZBMC from BM_JYZYZB where ZYZBBH is not null order by ZYZBBH"));
    while (q.next())
        entries.emplace_back(q.value(2).toString(), q.value(1).toString().trimmed());
    const std::vector<CodeTreeNode> nodes = BuildCodeTree(entries);
    std::vector<QTreeWidgetItem*> items;
    for (const CodeTreeNode& n : nodes) {
        // items grows in step with nodes, so a node's parent index also finds its tree item. A
        // parent stands before its children in the order, so that item already exists here.
        QTreeWidgetItem* item =
            n.parent >= 0 ? new QTreeWidgetItem(items[size_t(n.parent)]) : new QTreeWidgetItem(tv_ZYZB);
        item->setText(0, n.name);
        item->setData(0, Qt::UserRole, n.code);
        items.push_back(item);
    }
    tv_ZYZB->expandAll();
}

// Works out the item search's filter for the present patient, login and scope. It has to run again
// whenever one of these or the chosen disease should take effect, because the picker keeps the
// last filter it was given.
void LabCataloguePage::ApplyItemScope()
{
    if (!m_frame)
        return;
    ScopedPickerInputs in = ScopedItemInputs(*m_frame, WsParams.YS_JYCYZD);
    // The picker's own list, with the patient's conditions worked out anew each time.
    in.labLN = {QStringLiteral("VW_YS_FBFYYZ"), QStringLiteral("LBBH00='4'"), {}, ItemColourField::Keep};
    in.labLNVisible = IptEdtJyZxxm_LN->isVisibleTo(this);
    // The combo's disease joins the filter only while this page is the active one; otherwise the
    // input keeps its default.
    if (m_frame->ActiveTag() == PageTag::LabLN)
        in.labLNDisease = SpecialDiseaseCode(EcbJytsbzLN);
    ApplyItemPickerFilter(IptEdtJyZxxm_LN, LabItemPickerFilters(in).jyZxxmLN);
}

// Prepares the page each time it is shown: filter, unsent laboratory messages, lists, then the
// question about the special disease. The question comes after LoadLabRequestsLN because that call
// may refill the disease combo, which the answer is then selected in.
void LabCataloguePage::tsJYXMLNShow()
{
    if (!m_frame)
        return;
    ApplyItemScope();
    m_frame->SetCommandCaption(EncounterCommand::TBtnEdit, QStringLiteral("修  改(&E)"));
    // What the laboratory was not told yet (by any workstation) goes when the page starts.
    if (ILisObjects* lis = lisLink.connected(); lis && !m_lisResent) {
        // The mark is set before the attempt, so a database error is reported once and not at
        // every showing of the page. While the link is not connected the mark stays unset, and a
        // later showing tries again.
        m_lisResent = true;
        try {
            SendUnsentLisMessages(m_frame->Session(), *lis);
        } catch (const DbError& e) {
            ShowDBError(QString(), e);
        }
    }
    LoadLabRequestsLN();
    VisitContext& visit = m_frame->Visit();
    if (WsParams.YS_TSBZXZCFXM == YesNoM::Yes && !WsParams.YS_LXLRJCJYSFBDCTCTSBZTS &&
        SpecialDiseaseAskable(visit, SpecialDiseaseAsks{SpecialDiseaseAsk::Y, SpecialDiseaseAsk::D}) &&
        AskVisitSpecialDisease(specialDiseaseChoice.get(), visit, CurrentVisit().deptId)) {
        SelectSpecialDisease(EcbJytsbzLN, m_frame->State().VisitSpecialDiseaseCode);
        // The items were already loaded without the answer, so they are read again now that
        // itemScope can include the chosen disease.
        reloadItems();
    }
    m_frame->State().FLabSpecialDiseaseAsked = false;
    m_frame->State().FExamSpecialDiseaseAsked = false;
    m_frame->FocusCardNumber();
}

// Reads the items of the current specialty again, which drops the ticks and replaces a list that
// came from the category box or the item search. In tree mode nothing happens without a current
// node; in list mode a current row of -1 empties the items.
void LabCataloguePage::reloadItems()
{
    if (!m_frame)
        return;
    if (m_treeMode) {
        if (tv_ZYZB->currentItem())
            LoadCatalogueItemsByTreeNode(tv_ZYZB->currentItem()->data(0, Qt::UserRole).toString());
    } else {
        LoadCatalogueItemsBySpecialty(DBGridEhZY->currentRow());
    }
}

// Deletes the selected requests, or the current one when none is selected. It answers false when
// the card check fails or the only chosen request belongs to another doctor. It answers true when
// there was nothing to delete, and also once the questions and deletions are over, even if the
// doctor said no.
bool LabCataloguePage::DeleteCurrent()
{
    if (!m_frame || !m_lab || m_lab->Lines().empty())
        return true;
    std::vector<int> rows;
    // Rows past the end of m_lab->Lines() are left out, so every index kept here can be used on
    // the lines below.
    for (const QModelIndex& i : DBGridEhJyxmLN->selectionModel()->selectedRows())
        if (i.row() < int(m_lab->Lines().size()))
            rows.push_back(i.row());
    const int current = DBGridEhJyxmLN->currentRow();
    if (rows.empty() && current >= 0 && current < int(m_lab->Lines().size()))
        rows.push_back(current);
    if (rows.empty())
        return true;
    // selectedRows gives no dependable order; sorting makes the deletions and their warnings run
    // from the top of the list down.
    std::sort(rows.begin(), rows.end());
    if (!CardPresentedForCancel(m_frame->Session(), CurrentVisit(), QStringLiteral("无卡不能删除！")))
        return false;
    const QString doctor = QString::number(Login().CurEmpNo);
    const QString notOwn = QStringLiteral("该项目非本医师的申请检验项目，不能进行删除操作！");
    const RequestVisit visit = CurrentVisit();
    // One request: its laboratory deletion; false when the desk had charged it meanwhile.
    auto deleteOne = [&](const LabLine& l) {
        // The error is caught for each request on its own, so one that fails does not keep the
        // others from being tried.
        try {
            if (!m_lab->DeleteOne(l, visit, lisLink.connected()))
                ShowWarning(LabRequests::ChargedDeleteRefusal(l));
        } catch (const DbError& e) {
            ShowDBError(window()->windowTitle(), e);
        }
    };
    if (rows.size() == 1) {
        // A copy, so the line stays usable while the question is open and through the deletion,
        // whatever becomes of the list.
        const LabLine l = m_lab->Lines()[size_t(rows.front())];
        if (l.KDYS00.trimmed() != doctor) {
            ShowWarning(notOwn);
            return false;
        }
        // The state is not tested first for a single request: DeleteOne decides, and its false
        // answer brings the refusal for a charged one. In the loop below the listed state is
        // tested as well, so a "2" is refused without calling DeleteOne, while "0", "1" or a
        // blank, which toInt reads as 0, goes on to it.
        if (AskYesNo(QStringLiteral("真的要删除\"") + l.ZLXMJC.trimmed() + QStringLiteral("\"吗?"),
                     QStringLiteral("询问")))
            deleteOne(l);
    } else if (AskYesNo(QStringLiteral("真的要删除所选的项目吗?"), QStringLiteral("询问"))) {
        for (int r : rows) {
            const LabLine l = m_lab->Lines()[size_t(r)];
            if (l.KDYS00.trimmed() != doctor)
                ShowWarning(notOwn);
            else if (l.XMZT00.trimmed().toInt() < 2)
                deleteOne(l);
            else
                ShowWarning(LabRequests::ChargedDeleteRefusal(l));
        }
    }
    // The reload waits until the loop is over, because rows holds indexes into the lines as they
    // were listed.
    LoadLabRequestsLN();
    return true;
}

// Reads both lists again for the open visit and sets the window's commands. True means that all of
// it was done. False covers a visit that is not open, a refusal by the gate, a database error, and
// also a page in editing, where the lists are redrawn but cursor and commands are left alone.
bool LabCataloguePage::LoadLabRequestsLN()
{
    if (!m_frame)
        return false;
    m_frame->SetCommandCaption(EncounterCommand::TBtnPrev, QStringLiteral("上一单(&F)"));
    m_frame->SetCommandCaption(EncounterCommand::TBtnLast, QStringLiteral("下一单(&N)"));
    const RequestVisit visit = CurrentVisit();
    if (!visit.isOpen())
        return false;
    if (!RequestListLoadAllowed(orderGate))
        return false;
    // During editing the disease combo is not touched, so a choice already made for the entry is
    // kept.
    if (!m_frame->IsAnyPageEditing()) {
        ApplySpecialDiseaseControls(m_frame->State().FSpecialDiseaseControls, EcbJytsbzLN, lblJytsbzLN);
        // The entries filled again: the visit's special disease stays chosen, so the items
        // ticked after a save are saved with it as well (none chosen for a new patient).
        if (m_frame->State().FSpecialDiseaseControls.entries == SpecialDiseaseControls::Refill)
            SelectSpecialDisease(EcbJytsbzLN, m_frame->State().VisitSpecialDiseaseCode);
    }
    try {
        if (m_treeMode) {
            if (tv_ZYZB->topLevelItemCount() == 0)
                CreateTreeView();
            // Making the first node current fires currentItemChanged, and that handler loads the
            // items. A node that is already current sends no signal, so its items are loaded
            // directly; doing both would read them twice.
            if (!tv_ZYZB->currentItem() && tv_ZYZB->topLevelItemCount() > 0)
                tv_ZYZB->setCurrentItem(tv_ZYZB->topLevelItem(0));
            else if (tv_ZYZB->currentItem())
                LoadCatalogueItemsByTreeNode(tv_ZYZB->currentItem()->data(0, Qt::UserRole).toString());
        } else {
            // The specialty list read again, on the specialty that was current; its items
            // come back unticked.
            const QString current =
                DBGridEhZY->currentRow() >= 0 && DBGridEhZY->currentRow() < int(m_specialties.size())
                    ? m_specialties[size_t(DBGridEhZY->currentRow())].first
                    : QString();
            // The id of the current specialty was copied above because this line replaces the list
            // it came from. If the list was A, B with B current and now reads A, X, B, at becomes
            // 2 and B stays chosen; a specialty that has gone falls back to row 0.
            m_specialties = LabSpecialties(m_frame->Session());
            int at = 0;
            {
                // Without the blocker setCurrentCell would load the items through
                // currentCellChanged, and the call below would load them again.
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
            // With no specialties the row is -1, which empties the item list instead of leaving
            // the previous items in it.
            LoadCatalogueItemsBySpecialty(m_specialties.empty() ? -1 : at);
        }
        // The item loaders catch their own database errors, so a failed item list still lets the
        // requests load. An error from the specialty list, the tree or this call ends the method
        // before the requests are redrawn.
        m_lab->Load(visit.GHH000);
    } catch (const DbError& e) {
        ShowDBError(QString(), e);
        return false;
    }
    fillRequests();
    if (m_frame->IsAnyPageEditing())
        return false;
    {
        // The cursor moves quietly because requestRowChanged is called once at the end, after the
        // other commands are set and also when the list is empty.
        const QSignalBlocker quiet(DBGridEhJyxmLN);
        if (DBGridEhJyxmLN->rowCount() > 0)
            DBGridEhJyxmLN->setCurrentCell(DBGridEhJyxmLN->rowCount() - 1, 0);
    }
    using C = EncounterCommand;
    // Items are ticked straight in the list without an edit command, so saving stays on while add,
    // edit and cancel are off.
    m_frame->SetCommandEnabled(C::TBtnAdd, false);
    m_frame->SetCommandEnabled(C::TBtnEdit, false);
    m_frame->SetCommandEnabled(C::TBtnSave, true);
    m_frame->SetCommandEnabled(C::TBtnCancel, false);
    m_frame->SetCommandEnabled(C::TBtnReadICK, true);
    m_frame->SetCommandEnabled(C::TBtnRefresh, true);
    m_frame->SetCommandEnabled(C::TBtnRefrnd, true);
    m_frame->SetCommandEnabled(C::TBtnPrev, false);
    m_frame->SetCommandEnabled(C::TBtnLast, false);
    requestRowChanged();
    return true;
}

// The conditions under which items are offered and priced, taken anew from the patient for every
// load; without a frame they are the defaults. The disease test uses isHidden, which is about the
// combo itself: a combo that is merely off screen because its page is not shown still counts.
LabItemScope LabCataloguePage::itemScope() const
{
    LabItemScope scope;
    if (!m_frame)
        return scope;
    const t_Brxx& patient = m_frame->Visit().CurBrxx;
    scope.ybzxlb = patient.ybzxlb;
    scope.YBBRLB = patient.YBBRLB;
    scope.FBBH00 = patient.FBBH00;
    scope.hospitalId = CurrentVisit().deptHospitalId;
    // The disease chosen in the page's combo narrows the items while they follow it.
    if (WsParams.YS_TSBZXZCFXM == YesNoM::Yes && !EcbJytsbzLN->isHidden())
        scope.disease = SpecialDiseaseCode(EcbJytsbzLN);
    return scope;
}

// A failed read leaves the list empty, so items of the node chosen before cannot be ticked under
// the new one.
void LabCataloguePage::LoadCatalogueItemsByTreeNode(const QString& code)
{
    try {
        m_rows = LabCatalogueItems(m_frame->Session(), code, itemScope());
    } catch (const DbError& e) {
        ShowDBError(QString(), e);
        m_rows.clear();
    }
    fillItems();
}

// Applies the window's page settings. The category box is filled only once, but m_classesBuilt is
// set only after a successful read, so a call that came without a frame or met a database error is
// made good the next time settings are applied.
void LabCataloguePage::ApplySettings(const EncounterPageSettings& settings)
{
    m_treeMode = settings.labSpecialtyTree;
    tv_ZYZB->setVisible(m_treeMode);
    DBGridEhZY->setVisible(!m_treeMode);
    if ((settings.categoryTreeLN || settings.combinedEntry) && !m_classesBuilt)
        BuildItemCategoryTree();
    lblXMFL_LN->setVisible(settings.combinedEntry);
    TCMB_XMFL_LN->setVisible(settings.combinedEntry);
}

void LabCataloguePage::BuildItemCategoryTree()
{
    if (!m_frame)
        return;
    try {
        // The nodes are kept because TCMB_XMFL_LNChange finds the chosen class by the box's index;
        // both must come from the same fill.
        m_classNodes = FillItemClassChoice(TCMB_XMFL_LN, m_frame->Session());
    } catch (const DbError& e) {
        ShowDBError(QString(), e);
        m_classNodes.clear();
        return;
    }
    m_classesBuilt = true;
}

void LabCataloguePage::TCMB_XMFL_LNChange()
{
    const int at = TCMB_XMFL_LN->currentIndex();
    // Only while the catalogue is there to list into.
    const bool open = m_treeMode ? tv_ZYZB->topLevelItemCount() > 0 : !m_specialties.empty();
    if (!m_frame || !open || at < 0 || at >= m_classNodes.size())
        return;
    try {
        // Replaces the list with the items of the chosen class, whatever specialty is current. The
        // class node is given whole, so the query can tell the entry for everything from a
        // first-level or second-level class.
        m_rows = LabCategoryItems(m_frame->Session(), m_classNodes.at(at), CurrentVisit().deptHospitalId, itemScope());
    } catch (const DbError& e) {
        ShowDBError(QString(), e);
        m_rows.clear();
    }
    fillItems();
}

namespace {

// Tells whether a key starts a department search: exactly one letter, digit or space, without Ctrl
// or Alt. "k" does; Ctrl+C, the arrow keys, whose text is empty, and Enter do not, and stay with
// the table.
bool labPickKey(const QKeyEvent* e)
{
    if (e->modifiers() & (Qt::AltModifier | Qt::ControlModifier))
        return false;
    const QString t = e->text();
    return t.size() == 1 && (t.at(0).isLetterOrNumber() || t.at(0) == u' ');
}

// Both numbers must agree with the header labels set in the constructor and with the columns
// fillItems writes.
constexpr int kLabDeptColumn = 4;
constexpr int kLabQuantityColumn = 5;

// Departments are fixed to 检验科 for the save (unless the merged page is on).
bool labDepartmentsFixed()
{
    return WsParams.YS_JYDGZXKS && WsParams.YS_JYXMLRFS_HB != LabPanel::Combined;
}

}  // namespace

bool LabCataloguePage::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == IptEdtYJKS_LN) {
        if (e->type() == QEvent::FocusOut && IptEdtYJKS_LN->isVisible()) {
            auto* f = static_cast<QFocusEvent*>(e);
            // Focus that goes to a popup or to the lookup's own hint list is still part of
            // choosing. Closing the lookup then would throw away the row the user is about to
            // click.
            if (f->reason() != Qt::PopupFocusReason && !IptEdtYJKS_LN->hintWindow()->isVisible())
                IptEdtYJKS_LNExit();
        }
        // The event is passed on after the exit has run, so the line edit can finish its own
        // handling of the lost focus.
        return QWidget::eventFilter(watched, e);
    }
    if (watched == DBGridEhJyzxxm_LN && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const QModelIndex cur = DBGridEhJyzxxm_LN->currentIndex();
        if (cur.isValid() && cur.column() == kLabDeptColumn && labPickKey(k)) {
            // The key is handed over as the first character of the search and consumed, so the
            // table does not act on it as well.
            ShowLabExecDeptPicker(k->text());
            return true;
        }
        // This stops the key while the cell is only current. Text entered in the cell's editor
        // does not come through this filter and is checked in itemCellChanged.
        if (cur.isValid() && cur.column() == kLabQuantityColumn && k->text() == QStringLiteral(".") &&
            !WsParams.YS_LNYYMSXXMSFYXSRXS) {
            ShowInfo(QStringLiteral("对不起,不能输入小数!"));
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void LabCataloguePage::ShowLabExecDeptPicker(const QString& typed)
{
    const int row = DBGridEhJyzxxm_LN->currentRow();
    // With departments fixed the save writes 检验科 whatever a row names, so there is
    // nothing to pick.
    if (!m_frame || row < 0 || row >= int(m_rows.size()) || labDepartmentsFixed())
        return;
    // Works on a copy of the picker's options, so a failed department read returns with the
    // picker's old query unchanged.
    TQueryOption o = IptEdtYJKS_LN->QueryOption();
    try {
        const LookupSource s = m_items->DepartmentLookup(m_rows[size_t(row)].ZLXMID, CurrentVisit(), true);
        o.TableName = s.table;
        o.FilterStr = s.filter;
        o.FilterValues = s.values;
        IptEdtYJKS_LN->OrderField = s.order;
    } catch (const DbError& e) {
        ShowDBError(QString(), e);
        return;
    }
    IptEdtYJKS_LN->setQueryOption(o);
    // A choice left from an earlier row must not be taken for this one. m_deptRow records the row
    // now, since the list's current row may have moved by the time the lookup closes.
    IptEdtYJKS_LN->SelectedValues.clear();
    m_deptRow = row;
    const QRect cell = DBGridEhJyzxxm_LN->visualRect(DBGridEhJyzxxm_LN->currentIndex());
    // The lookup is a child of the list's viewport, so the cell's rectangle can be used without
    // converting coordinates.
    IptEdtYJKS_LN->setGeometry(cell.x(), cell.y(), cell.width() + 3, cell.height());
    IptEdtYJKS_LN->show();
    IptEdtYJKS_LN->raise();
    IptEdtYJKS_LN->setText(typed);
    IptEdtYJKS_LN->setFocus(Qt::OtherFocusReason);
    // The cursor goes behind the first character so that typing goes on from it: "k" followed by
    // "s" searches for "ks".
    IptEdtYJKS_LN->setCursorPosition(int(IptEdtYJKS_LN->text().size()));
}

// Closes the department lookup and takes over its choice. Enter and the loss of focus can both
// lead here for the same choice; the second call finds the lookup hidden and returns.
void LabCataloguePage::IptEdtYJKS_LNExit()
{
    if (!IptEdtYJKS_LN->isVisible())
        return;
    const int row = m_deptRow;
    // Copied before the lookup is cleared below. The first value is the department's name and the
    // second its code; value() gives an empty string when nothing was chosen, so no size check is
    // needed.
    const QStringList chosen = IptEdtYJKS_LN->SelectedValues;
    // A typed text without a chosen row names no department: the row keeps its own.
    if (row >= 0 && row < int(m_rows.size()) && !IptEdtYJKS_LN->text().trimmed().isEmpty() &&
        !chosen.value(1).trimmed().isEmpty()) {
        m_rows[size_t(row)].ZXKSMC = chosen.value(0).trimmed();
        m_rows[size_t(row)].ZXKS00 = chosen.value(1).trimmed();
        const QSignalBlocker quiet(DBGridEhJyzxxm_LN);
        DBGridEhJyzxxm_LN->setItem(row, kLabDeptColumn, CatalogueCell(m_rows[size_t(row)].ZXKSMC));
    }
    m_deptRow = -1;
    IptEdtYJKS_LN->hide();
    IptEdtYJKS_LN->clear();
    IptEdtYJKS_LN->SelectedValues.clear();
    if (row >= 0 && row < DBGridEhJyzxxm_LN->rowCount())
        DBGridEhJyzxxm_LN->setCurrentCell(row, kLabDeptColumn);
    DBGridEhJyzxxm_LN->setFocus(Qt::OtherFocusReason);
}

// Carries an edited cell into its row of m_rows, which is what the save reads; a change left only
// in the table would be lost. Ticking can also fill in the executing department.
void LabCataloguePage::itemCellChanged(int r, int column)
{
    if (r < 0 || r >= int(m_rows.size()))
        return;
    LabCatalogueRow& row = m_rows[size_t(r)];
    QTableWidgetItem* item = DBGridEhJyzxxm_LN->item(r, column);
    if (!item)
        return;
    if (column == 1) {
        row.urgent = item->checkState() == Qt::Checked;
    } else if (column == kLabQuantityColumn) {
        if (!WsParams.YS_LNYYMSXXMSFYXSRXS && item->text().contains(u'.')) {
            ShowInfo(QStringLiteral("对不起,不能输入小数!"));
            // Puts the last accepted quantity back. The blocker keeps this correction from
            // arriving here as another edit.
            const QSignalBlocker quiet(DBGridEhJyzxxm_LN);
            item->setText(row.SL0000);
            return;
        }
        row.SL0000 = item->text();
    } else if (column == 0) {
        row.ticked = item->checkState() == Qt::Checked;
        // A newly ticked item without a department gets its executing department.
        if (!row.ticked || !row.ZXKSMC.trimmed().isEmpty() || !m_frame ||
            (WsParams.YS_JYDGZXKS && WsParams.YS_JYXMLRFS_HB != LabPanel::Combined))
            return;
        try {
            // With departments fixed this point is reached only for the combined panel, because
            // the test above returns otherwise. There only rows of class "4" take the laboratory;
            // a row of another class gets the executing department found for its item.
            if (WsParams.YS_JYDGZXKS && row.LBBH00 == u"4") {
                if (m_labDeptId.isEmpty())
                    m_labDeptId = LabDepartmentId(m_frame->Session());
                row.ZXKS00 = m_labDeptId;
                row.ZXKSMC = QStringLiteral("检验科");
            } else {
                const ExecDepartment dept = m_items->GetItemExecutionDepartment(row.ZLXMID, CurrentVisit());
                row.ZXKS00 = dept.id;
                row.ZXKSMC = dept.name;
            }
        } catch (const DbError& e) {
            // The tick stays and the department stays empty; ticking the row again repeats the
            // lookup.
            ShowDBError(QString(), e);
            return;
        }
        const QSignalBlocker quiet(DBGridEhJyzxxm_LN);
        DBGridEhJyzxxm_LN->setItem(r, kLabDeptColumn, CatalogueCell(row.ZXKSMC));
    }
}

// Loads the items of one specialty by its row in m_specialties. A row outside the list, such as -1
// for none, gives an empty item list and no query.
void LabCataloguePage::LoadCatalogueItemsBySpecialty(int row)
{
    if (!m_frame)
        return;
    try {
        m_rows = row >= 0 && row < int(m_specialties.size())
                     ? LabSpecialtyItems(m_frame->Session(), m_specialties[size_t(row)].first, itemScope())
                     : std::vector<LabCatalogueRow>{};
    } catch (const DbError& e) {
        ShowDBError(QString(), e);
        m_rows.clear();
    }
    fillItems();
}

void LabCataloguePage::IptEdtJyZxxm_LNExit()
{
    const QStringList values = IptEdtJyZxxm_LN->SelectedValues;
    // editingFinished also comes when the field is merely left, so without text or without a
    // second selected value, the key of the chosen item, the present list and its ticks are kept.
    if (!m_frame || IptEdtJyZxxm_LN->text().trimmed().isEmpty() || values.value(1).isEmpty() ||
        !IptEdtJyZxxm_LN->isEnabled())
        return;
    try {
        m_rows = LabItemDetailRows(m_frame->Session(), values.value(1));
    } catch (const DbError& e) {
        ShowDBError(QString(), e);
        // Unlike the specialty loads, a failed search leaves the list as it was.
        return;
    }
    fillItems();
    if (!m_rows.empty())
        DBGridEhJyzxxm_LN->setCurrentCell(0, 0);
}

// Redraws the item list from m_rows, table row r standing for m_rows[r]. The blocker is essential:
// each setItem would otherwise reach itemCellChanged, which could write back into the rows and
// look up departments for the ticked ones.
void LabCataloguePage::fillItems()
{
    const QSignalBlocker quiet(DBGridEhJyzxxm_LN);
    DBGridEhJyzxxm_LN->setRowCount(int(m_rows.size()));
    const bool fixed = labDepartmentsFixed();
    for (int r = 0; r < int(m_rows.size()); ++r) {
        const LabCatalogueRow& row = m_rows[size_t(r)];
        DBGridEhJyzxxm_LN->setItem(r, 0, CatalogueTick(row.ticked));
        DBGridEhJyzxxm_LN->setItem(r, 1, CatalogueTick(row.urgent));
        DBGridEhJyzxxm_LN->setItem(r, 2, CatalogueCell(row.ZLXMJC));
        DBGridEhJyzxxm_LN->setItem(r, 3, CatalogueCell(QString::number(row.SFJE00, 'f', 2)));
        // With departments fixed the column shows 检验科 for each row, while the row's own ZXKSMC
        // stays unchanged in m_rows.
        DBGridEhJyzxxm_LN->setItem(r, 4, CatalogueCell(fixed ? QStringLiteral("检验科") : row.ZXKSMC));
        DBGridEhJyzxxm_LN->setItem(r, 5, CatalogueCell(row.SL0000, true));
    }
}

// Draws the requests in the order of m_lab->Lines(). Selection, deletion and the menu use a table
// row as an index into those lines, so the list must not be sorted or filtered on its own.
void LabCataloguePage::fillRequests()
{
    const auto& lines = m_lab->Lines();
    DBGridEhJyxmLN->setRowCount(int(lines.size()));
    for (int r = 0; r < int(lines.size()); ++r) {
        const LabLine& l = lines[size_t(r)];
        // The cells follow the order of the header labels in the constructor; the first shows a
        // tick mark for an urgent request.
        const QStringList cells{l.JZBZ00 == u"Y" ? QStringLiteral("√") : QString(),
                                l.YJDJH0,
                                l.YJFZH0,
                                l.ZLXMJC,
                                QString::number(l.ZJE000, 'f', 2),
                                RequestStateLabel(l.XMZT00),
                                l.BMMC,
                                l.KDYSXM};
        for (int c = 0; c < cells.size(); ++c)
            DBGridEhJyxmLN->setItem(r, c, CatalogueCell(cells[c]));
    }
}

// Sets the window's cancel-out command for the current request. The window's commands are shared
// by its pages, so nothing is changed unless this page is the active one and no page is being
// edited.
void LabCataloguePage::requestRowChanged()
{
    const int row = DBGridEhJyxmLN->currentRow();
    if (!m_frame || m_frame->IsAnyPageEditing() || m_frame->ActiveTag() != PageTag::LabLN)
        return;
    // Stays false without a current request or after a database error, so the command is on only
    // when the check has answered yes.
    bool allowed = false;
    if (row >= 0 && row < int(m_lab->Lines().size())) {
        try {
            allowed =
                LabCancelOutAllowed(m_frame->Session(), m_frame->Visit().CurGhxx.GHH000, m_lab->Lines()[size_t(row)]);
        } catch (const DbError& e) {
            ShowDBError(QString(), e);
        }
    }
    m_frame->SetCommandEnabled(EncounterCommand::TBtnCXCF, allowed);
}

void LabCataloguePage::CancelChargedDocument()
{
    const int row = DBGridEhJyxmLN->currentRow();
    if (!m_frame || m_frame->IsAnyPageEditing() || row < 0 || row >= int(m_lab->Lines().size()))
        return;
    CancelChargedLabLine(m_frame->Session(), m_lab->Lines()[size_t(row)], CurrentVisit(), lisLink);
    // The list is read again whatever came of the cancelling, which also sets the cancel-out
    // command anew for the row then current.
    LoadLabRequestsLN();
}

// Empties both lists on screen. The specialties stay, and m_lab keeps its lines until the next
// Load.
void LabCataloguePage::ResetPage()
{
    m_rows.clear();
    fillItems();
    DBGridEhJyxmLN->setRowCount(0);
}

// Only the active page reads its lists again. The items are part of that load, so ticks not yet
// saved are dropped with it.
void LabCataloguePage::CancelEdit(bool activePage)
{
    if (activePage)
        LoadLabRequestsLN();
}
