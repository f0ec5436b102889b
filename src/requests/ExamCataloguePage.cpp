/*
 * Runs the exam catalogue page: a tree or an item search fills the item grid, the save part turns
 * its rows into requests, and a second grid lists the visit's requests for pricing, forms,
 * execution and deletion. m_rows stands behind the item grid and m_exams behind the request grid,
 * both matched by row index, so a grid and its data must be refilled together. Attach has to come
 * first, as it brings the frame, the session and the objects built on them. A reload replaces the
 * request lines, so code that needs a line afterwards finds it again by YJDJH0.
 */
#include "requests/ExamCataloguePage.h"
#include "requests/RequestGridMenu.h"
#include "requests/RequestPage.h"
#include "requests/CatalogueCells.h"

#include "common/DbErrorText.h"
#include "common/EncounterState.h"
#include "common/VisitContext.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/Session.h"
#include "login/SessionContext.h"
#include "requests/RequestCancel.h"
#include "requests/OwnDeptExecution.h"
#include "requests/BodyParts.h"
#include "requests/PricingWindows.h"
#include "common/SharedRoutines.h"
#include "common/WsParams.h"
#include "login/MessageBoxes.h"
#include "requests/DiseaseKindCombo.h"
#include "requests/RequestLookups.h"
#include "requests/ItemScopeFilters.h"
#include "common/ItemPickerFilters.h"
#include "core_ui/ModalDialogs.h"
#include "widgets/DataGrids.h"
#include "widgets/InputEditBDE.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

ExamCataloguePage::ExamCataloguePage(QWidget* parent, RequestFormEditorFn formEditor)
    : RequestPageBase("tsJCXMLN", parent), m_formEditor(std::move(formEditor))
{
    auto* outer = new QVBoxLayout(this);
    auto* special = new QHBoxLayout;
    // The item search: its table and filter are the patient's, set at each show.
    IptEdtJcZxxm_LN = NewPinyinLookup(this, "IptEdtJcZxxm_LN", QStringLiteral("VW_YS_FBFYYZ"),
                                      QStringLiteral(" LBBH00='3' and JCLBID>0"),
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
    special->addWidget(new QLabel(QStringLiteral("检查项目："), this));
    special->addWidget(IptEdtJcZxxm_LN, 1);
    // Qt sends editingFinished on Enter and on focus loss, so an item chosen in the lookup is
    // loaded even when the doctor leaves the field with Tab or the mouse.
    connect(IptEdtJcZxxm_LN, &QLineEdit::editingFinished, this, [this] { IptEdtJcZxxm_LNExit(); });
    connect(IptEdtJcZxxm_LN, &QLineEdit::returnPressed, this, [this] {
        if (IptEdtJcZxxm_LN->text().trimmed().isEmpty())
            return;
        // The item is loaded before the cell is set, because the row count has to be that of the
        // new result. A grid without a current row reports -1, which std::max turns into row 0, so
        // the cursor lands on the parts cell of the first row.
        IptEdtJcZxxm_LNExit();
        if (DBGridEhJCZLZD->rowCount() > 0)
            DBGridEhJCZLZD->setCurrentCell(std::max(DBGridEhJCZLZD->currentRow(), 0), ColParts);
        DBGridEhJCZLZD->setFocus(Qt::OtherFocusReason);
    });
    lblJctsbzLN = new QLabel(QStringLiteral("医保特殊病种："), this);
    EcbJctsbzLN = new QComboBox(this);
    EcbJctsbzLN->setObjectName(QStringLiteral("EcbJctsbzLN"));
    special->addWidget(lblJctsbzLN);
    special->addWidget(EcbJctsbzLN);
    outer->addLayout(special);
    // Both start hidden; LoadExamRequestsLN later hands them to ApplySpecialDiseaseControls with
    // the state kept by the frame.
    lblJctsbzLN->hide();
    EcbJctsbzLN->hide();
    auto* top = new QSplitter(Qt::Horizontal, this);
    TreeViewYZFL = new QTreeWidget(top);
    TreeViewYZFL->setObjectName(QStringLiteral("TreeViewYZFL"));
    TreeViewYZFL->setHeaderLabel(QStringLiteral("检查目录"));
    DBGridEhJCZLZD = new QTableWidget(0, ItemColumns, top);
    DBGridEhJCZLZD->setObjectName(QStringLiteral("DBGridEhJCZLZD"));
    DBGridEhJCZLZD->setHorizontalHeaderLabels(
        {QStringLiteral("选择"), QStringLiteral("急"), QStringLiteral("检查项目名称"), QStringLiteral("金额"),
         QStringLiteral("医保"), QStringLiteral("自付比例"), QStringLiteral("执行科室"), QStringLiteral("数量"),
         QStringLiteral("部位")});
    DBGridEhJCZLZD->horizontalHeader()->setStretchLastSection(true);
    top->setStretchFactor(1, 3);
    outer->addWidget(top, 1);
    DBGridEhJCYW_LN = new TDBGridEh(this);
    DBGridEhJCYW_LN->setObjectName(QStringLiteral("DBGridEhJCYW_LN"));
    // The grid is the model's parent and deletes it; setModel alone would not take ownership.
    m_requestRows = new QStandardItemModel(0, RequestColumns, DBGridEhJCYW_LN);
    m_requestRows->setHorizontalHeaderLabels(
        {QStringLiteral("急"), QStringLiteral("单据号"), QStringLiteral("组号"), QStringLiteral("检查项目名称"),
         QStringLiteral("数量"), QStringLiteral("总金额"), QStringLiteral("状态"), QStringLiteral("检验科室"),
         QStringLiteral("开单医师"), QStringLiteral("开单日期"), QStringLiteral("诊断"), QStringLiteral("特殊病种"),
         QStringLiteral("检查部位"), QStringLiteral("申请状态")});
    DBGridEhJCYW_LN->setModel(m_requestRows);
    // The footer follows the rows: every load, delete or 冲销 replaces them.
    DBGridEhJCYW_LN->setColumnFooter(ReqName, {TDBGridEh::fvtStaticText, QStringLiteral("合计：")});
    DBGridEhJCYW_LN->setColumnFooter(ReqAmount, {TDBGridEh::fvtSum, {}, 2});
    DBGridEhJCYW_LN->SumListActive = true;
    DBGridEhJCYW_LN->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEhJCYW_LN->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(DBGridEhJCYW_LN, &QAbstractItemView::doubleClicked, this, [this] { DBGridEhJCYW_LNDblClick(); });
    outer->addWidget(DBGridEhJCYW_LN, 1);
    // The menu is built before Attach has set m_frame and m_exams, so the hooks read both when
    // they are called instead of capturing their values now. Without m_exams the current line is
    // an empty RequestMenuLine.
    CatalogueRequestMenu::Hooks hooks;
    hooks.frame = [this] { return m_frame; };
    hooks.current = [this] {
        return m_exams ? RequestMenuLineAt(m_exams->Lines(), currentRequestRow(), QStringLiteral("3"))
                       : RequestMenuLine{};
    };
    hooks.visit = [this] { return CurrentVisit(); };
    // The load replaces the lines and may shift rows, so the request is searched by its number
    // afterwards. If it is no longer listed, no row is selected.
    hooks.reload = [this](const QString& number) {
        LoadExamRequestsLN();
        if (const int row = RequestRowOf(m_exams->Lines(), number); row >= 0)
            setCurrentRequestRow(row);
    };
    hooks.ownDepartment = [this] { ExecuteOwnDepartmentExamItemsLN(); };
    hooks.executed = [this] {
        if (refreshBalance)
            refreshBalance();
    };
    PMenuYj_LN = new CatalogueRequestMenu(DBGridEhJCYW_LN, std::move(hooks));
    // The id is read from the node's UserRole data. When no node is current the pointer is null
    // and the item grid keeps its rows.
    connect(TreeViewYZFL, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* now) {
        if (now)
            LoadExamCatalogueItems(now->data(0, Qt::UserRole).toString());
    });
    // Carries the user's ticks, urgent marks and quantity text into m_rows, so that the vector
    // keeps matching the grid. The quantity is stored as typed, without conversion to a number.
    // Methods that write cells themselves block this signal first. The range check covers a grid
    // row that has no entry in m_rows.
    connect(DBGridEhJCZLZD, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        const int r = item->row();
        if (r < 0 || r >= int(m_rows.size()))
            return;
        ExamCatalogueRow& row = m_rows[size_t(r)];
        if (item->column() == ColTick)
            row.ticked = item->checkState() == Qt::Checked;
        else if (item->column() == ColUrgent)
            row.urgent = item->checkState() == Qt::Checked;
        else if (item->column() == ColQuantity)
            row.SL0000 = item->text();
    });
    // The filter on the grid turns typed characters into the department lookup or the body-part
    // window; the one on IptEdtJCZXKS below notices when focus leaves the lookup.
    DBGridEhJCZLZD->installEventFilter(this);
    // The lookup is a child of the grid's viewport, so the rectangle that visualRect gives for a
    // cell serves as its geometry without any coordinate mapping.
    IptEdtJCZXKS = NewPinyinLookup(DBGridEhJCZLZD->viewport(), "IptEdtJCZXKS", QStringLiteral("BM_BMBM00"), {},
                                   {{"BMMC00", "部门名称", 120, true},
                                    {"BMBH00", "内部号", 60, false},
                                    {"BH0000", "部门编号", 60, true},
                                    {"PYSM00", "拼音首码", 50, false},
                                    {"WBSM00", "五笔首码", 50, false}},
                                   "BH0000", "BMMC00");
    IptEdtJCZXKS->hide();
    IptEdtJCZXKS->installEventFilter(this);
    // Enter (in the lookup or on the hint list's row) goes back to the list's quantity.
    connect(IptEdtJCZXKS, &QLineEdit::returnPressed, this, [this] { IptEdtJCZXKSExit(true); });
}

// Defined here because unique_ptr needs the complete types of what it holds when it deletes them.
ExamCataloguePage::~ExamCataloguePage() = default;

// Has to run before the page is used: the request list, the forms and the save part need the
// frame's session and exist only from here on. The frame is kept as a plain pointer and must
// outlive its use by the page.
void ExamCataloguePage::Attach(IEncounterFrame* frame)
{
    m_frame = frame;
    m_exams = std::make_unique<ExamRequests>(frame->Session());
    IptEdtJCZXKS->setSession(&frame->Session());
    m_forms = std::make_unique<RequestForms>(frame->Session(), m_formEditor);
    // The catalogue page has no diagnosis of its own: it takes none.
    m_savePart = std::make_unique<ExamCatalogueSavePart>([this] { return Rows(); }, [] { return QString(); },
                                                         [this] { return CurrentVisit(); },
                                                         [this] { return SpecialDiseaseCode(EcbJctsbzLN); });
    // The save part takes the special disease from EcbJctsbzLN, so a newly chosen code has to be
    // selected in that combo to reach the requests. If nothing was chosen the combo stays as it
    // is.
    m_savePart->chooseSpecialDisease = [this] {
        if (AskSpecialDiseaseOnCatalogueSave(specialDiseaseChoice.get(), m_frame->Visit(), CurrentVisit().deptId))
            SelectSpecialDisease(EcbJctsbzLN, m_frame->State().VisitSpecialDiseaseCode);
    };
    // After the commit: the requests and a fresh item list, then the forms asked for.
    m_savePart->afterCommit = [this] { LoadExamRequestsLN(); };
    // Looks up the written numbers in m_exams->Lines(), so it depends on the list having been
    // loaded again since the commit, which afterCommit does.
    m_savePart->afterVisitShown = [this] {
        // The copy stays the same while the form windows run and the request list is loaded again.
        const QStringList written = m_savePart->written;
        AskRequestForms(written);
        const QString dept = QString::number(CurrentVisit().deptId);
        // One written line of the visit's department is enough, because the call passes the whole
        // list on. With lines for departments 12 and 15 and a visit in 12, the first match starts
        // it once. The return is needed: the call may reload the very lines this loop walks over.
        for (const ExamLine& l : m_exams->Lines())
            if (written.contains(l.YJDJH0) && l.YJKSBH.trimmed() == dept) {
                ExecuteOwnDepartmentExamItemsLN();
                return;
            }
    };
}

// Creates no row here, since requests on this page come from the item grid. It only offers the
// special-disease window, and does nothing while a page is being edited or no visit is open.
void ExamCataloguePage::NewDocument()
{
    if (!m_frame || m_frame->IsAnyPageEditing() || !CurrentVisit().isOpen())
        return;
    if (AskSpecialDiseaseOnExamAdd(specialDiseaseChoice.get(), m_frame->Visit(), CurrentVisit().deptId))
        SelectSpecialDisease(EcbJctsbzLN, m_frame->State().VisitSpecialDiseaseCode);
}

void ExamCataloguePage::ExecuteOwnDepartmentExamItemsLN()
{
    if (!m_frame || m_frame->IsAnyPageEditing() || m_exams->Lines().empty())
        return;
    // Every loaded line goes into the list, whatever its department or state;
    // ExecuteOwnDepartmentRows gets the visit and the parameters to decide with.
    std::vector<OwnExecRow> rows;
    for (const ExamLine& l : m_exams->Lines())
        rows.push_back({l.YJDJH0, l.XMZT00, l.YJKSBH, l.ZLXMJC, l.SL0000, QString::number(l.ZJE000)});
    const OwnExecContext ctx{CurrentVisit(), Login().LoginUserCode, window()->windowTitle(), WsParams};
    const OwnExecOutcome out = ExecuteOwnDepartmentRows(m_frame->Session(), ctx, rows);
    // Without a closing outcome neither the balance nor the list is refreshed.
    if (!out.closing())
        return;
    if (refreshBalance)
        refreshBalance();
    LoadExamRequestsLN();
    // Row positions from before the reload no longer count, so the row is found by the request
    // number in out.last.
    for (int r = 0; r < int(m_exams->Lines().size()); ++r)
        if (m_exams->Lines()[size_t(r)].YJDJH0 == out.last)
            setCurrentRequestRow(r);
}

// The page keeps ownership; the pointer is valid from Attach until the page is destroyed.
std::vector<IVisitSavePart*> ExamCataloguePage::SaveParts()
{
    return {m_savePart.get()};
}

void ExamCataloguePage::LoadExamCatalogueTree()
{
    TreeViewYZFL->clear();
    std::map<QString, QTreeWidgetItem*> byId;
    for (const ExamCatalogueNode& n : ExamCatalogue(m_frame->Session())) {
        // A node finds its parent only if the parent was read earlier, otherwise it becomes a
        // top-level node. If node 1 comes first, node 5 with FLID00 1 is placed under it; in the
        // opposite order both end up at the top. ExamCatalogue therefore has to deliver parents
        // before their children.
        auto parent = byId.find(n.FLID00);
        QTreeWidgetItem* item =
            parent != byId.end() ? new QTreeWidgetItem(parent->second) : new QTreeWidgetItem(TreeViewYZFL);
        item->setText(0, n.JCMLMC);
        // This id is what the selection handler and LoadExamRequestsLN pass to
        // LoadExamCatalogueItems.
        item->setData(0, Qt::UserRole, n.JCMLID);
        byId[n.JCMLID] = item;
    }
    TreeViewYZFL->expandAll();
}

void ExamCataloguePage::tsJCXMLNShow()
{
    if (!m_frame)
        return;
    m_frame->SetCommandCaption(EncounterCommand::TBtnPrev, QStringLiteral("上一单(&F)"));
    m_frame->SetCommandCaption(EncounterCommand::TBtnLast, QStringLiteral("下一单(&N)"));
    m_frame->SetCommandCaption(EncounterCommand::TBtnEdit, QStringLiteral("修  改(&E)"));
    ApplyItemPickerFilter(IptEdtJcZxxm_LN, m_frame->State().FItemPickerFilters[int(ItemPicker::IptEdtJcZxxm_LN)]);
    // Comes before the question below: the load may refill EcbJctsbzLN, and a code chosen
    // afterwards is selected in the refilled combo.
    LoadExamRequestsLN();
    VisitContext& visit = m_frame->Visit();
    // Complements AskSpecialDiseaseOnCatalogueSave: Yes with the second switch off asks here,
    // while Yes with it on, or No, leaves the question to the save. The two conditions cannot both
    // hold under the same parameters, so a change to one needs the same look at the other.
    if (WsParams.YS_TSBZXZCFXM == YesNoM::Yes && !WsParams.YS_LXLRJCJYSFBDCTCTSBZTS &&
        SpecialDiseaseAskable(visit, SpecialDiseaseAsks{SpecialDiseaseAsk::Y, SpecialDiseaseAsk::D}) &&
        AskVisitSpecialDisease(specialDiseaseChoice.get(), visit, CurrentVisit().deptId))
        SelectSpecialDisease(EcbJctsbzLN, m_frame->State().VisitSpecialDiseaseCode);
    m_frame->State().FLabSpecialDiseaseAsked = false;
    m_frame->State().FExamSpecialDiseaseAsked = false;
    m_frame->FocusCardNumber();
}

// Reloads the request grid and, if a tree node is current, that node's items. The second part
// replaces m_rows, so ticks and quantities not yet saved are lost. False means no frame, no open
// visit, a refusal by the order gate or a database error; in these cases the rows of the request
// grid stay untouched.
bool ExamCataloguePage::LoadExamRequestsLN()
{
    if (!m_frame)
        return false;
    const RequestVisit visit = CurrentVisit();
    if (!visit.isOpen())
        return false;
    if (!RequestListLoadAllowed(orderGate))
        return false;
    // While a page is being edited the combo is left alone, so a choice in progress is not reset.
    if (!m_frame->IsAnyPageEditing()) {
        ApplySpecialDiseaseControls(m_frame->State().FSpecialDiseaseControls, EcbJctsbzLN, lblJctsbzLN);
        // The entries filled again: the visit's special disease stays chosen, so the items
        // ticked after a save are saved with it as well (none chosen for a new patient).
        if (m_frame->State().FSpecialDiseaseControls.entries == SpecialDiseaseControls::Refill)
            SelectSpecialDisease(EcbJctsbzLN, m_frame->State().VisitSpecialDiseaseCode);
    }
    try {
        // The tree is read only while it is empty, so later loads keep its nodes and the current
        // one, whose items are read again below.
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
    // Model row r is line r of m_exams; the menu, the double click and the deletion all index the
    // lines by grid row, so no line may be skipped here.
    m_requestRows->setRowCount(int(lines.size()));
    for (int r = 0; r < int(lines.size()); ++r) {
        const ExamLine& l = lines[size_t(r)];
        // The order has to match the header labels set in the constructor and the Req columns used
        // by the footer. Only a trimmed JZBZ00 of Y gives the check mark, and an amount of 12.5 is
        // shown as 12.50.
        const QStringList cells{l.JZBZ00.trimmed() == u"Y" ? QStringLiteral("√") : QString(),
                                l.YJDJH0,
                                l.YJFZH0,
                                l.ZLXMJC,
                                l.SL0000,
                                QString::number(l.ZJE000, 'f', 2),
                                RequestStateLabel(l.XMZT00),
                                l.BMMC,
                                l.KDYSXM,
                                l.KDRQ00,
                                l.ZDMC00,
                                l.TSBZMC,
                                l.BWMC00,
                                l.SQZT00};
        for (int c = 0; c < cells.size(); ++c) {
            auto* cell = new QStandardItem(cells[c]);
            cell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            m_requestRows->setItem(r, c, cell);
        }
    }
    // The command buttons belong to the frame and are shared by its pages, so they are not touched
    // during an edit. Save is on and Add, Edit and Cancel are off, because ticking items takes the
    // place of opening a document.
    if (!m_frame->IsAnyPageEditing()) {
        using C = EncounterCommand;
        m_frame->SetCommandEnabled(C::TBtnAdd, false);
        m_frame->SetCommandEnabled(C::TBtnEdit, false);
        m_frame->SetCommandEnabled(C::TBtnSave, true);
        m_frame->SetCommandEnabled(C::TBtnCancel, false);
        m_frame->SetCommandEnabled(C::TBtnRefresh, true);
        applyCancelOut();
    }
    return true;
}

// The first line alone decides: with states 2 and 1 in that order the command is enabled, with 1
// and 2 it is not. Callers must have checked m_frame.
void ExamCataloguePage::applyCancelOut()
{
    // Before Attach there is no m_exams, and an empty vector stands in. The conditional yields a
    // temporary, which the const reference keeps alive until the method ends.
    const auto& lines = m_exams ? m_exams->Lines() : std::vector<ExamLine>{};
    // The model's row count is tested as well because ResetPage empties the model but leaves the
    // lines in m_exams.
    const bool loaded = m_requestRows->rowCount() > 0 && !lines.empty() && CurrentVisit().isOpen();
    const QString state = loaded ? lines.front().XMZT00.trimmed() : QString();
    m_frame->SetCommandEnabled(EncounterCommand::TBtnCXCF, state == u"2" || state == u"3");
}

void ExamCataloguePage::ApplyButtonState(int mode)
{
    // Another page may be the active one, and its state of the shared button must not be
    // overwritten from here.
    if (m_frame && mode == OperMode::Browse && m_frame->ActiveTag() == Tag())
        applyCancelOut();
}

void ExamCataloguePage::LoadExamCatalogueItems(const QString& JCMLID)
{
    try {
        // The items as the visit's patient pays for them, of every hospital and the
        // login department's.
        const t_Brxx& patient = m_frame->Visit().CurBrxx;
        LabItemScope scope;
        scope.ybzxlb = patient.ybzxlb;
        scope.YBBRLB = patient.YBBRLB;
        scope.FBBH00 = patient.FBBH00;
        scope.hospitalId = CurrentVisit().deptHospitalId;
        m_rows = ExamCatalogueItems(m_frame->Session(), JCMLID, scope);
    } catch (const DbError& e) {
        ShowDBError(QString(), e);
        // After a failed read the grid is emptied, so the items of the previously selected node do
        // not remain under the new one.
        m_rows.clear();
    }
    fillItems();
}

// Replaces the item grid with the result for the item chosen in the search. SelectedValues at
// index 1 is the key passed on; value() gives an empty string when the list is shorter, so text
// typed without a choice loads nothing.
void ExamCataloguePage::IptEdtJcZxxm_LNExit()
{
    const QStringList values = IptEdtJcZxxm_LN->SelectedValues;
    if (!m_frame || IptEdtJcZxxm_LN->text().trimmed().isEmpty() || values.value(1).trimmed().isEmpty() ||
        !IptEdtJcZxxm_LN->isEnabled())
        return;
    try {
        const t_Brxx& patient = m_frame->Visit().CurBrxx;
        LabItemScope scope;
        scope.ybzxlb = patient.ybzxlb;
        scope.YBBRLB = patient.YBBRLB;
        scope.FBBH00 = patient.FBBH00;
        scope.hospitalId = CurrentVisit().deptHospitalId;
        m_rows = ExamCatalogueSearchItem(m_frame->Session(), values.value(1), scope);
    } catch (const DbError& e) {
        // Unlike a failed catalogue load, this keeps the rows already shown, because fillItems is
        // not reached.
        ShowDBError(QString(), e);
        return;
    }
    fillItems();
}

void ExamCataloguePage::fillItems()
{
    // Setting a cell sends itemChanged, and the handler would take the fill for user input. Only
    // the widget's own signals are blocked; the view still hears its model and repaints.
    const QSignalBlocker quiet(DBGridEhJCZLZD);
    DBGridEhJCZLZD->setRowCount(int(m_rows.size()));
    for (int r = 0; r < int(m_rows.size()); ++r) {
        const ExamCatalogueRow& row = m_rows[size_t(r)];
        DBGridEhJCZLZD->setItem(r, ColTick, CatalogueTick(row.ticked));
        DBGridEhJCZLZD->setItem(r, ColUrgent, CatalogueTick(row.urgent));
        DBGridEhJCZLZD->setItem(r, ColName, CatalogueCell(row.ZLXMJC));
        DBGridEhJCZLZD->setItem(r, ColPrice, CatalogueCell(QString::number(row.SFJE00, 'f', 2)));
        DBGridEhJCZLZD->setItem(r, ColClass, CatalogueCell(row.YBLBMC));
        DBGridEhJCZLZD->setItem(r, ColRatio, CatalogueCell(row.ZFBL00));
        // This is the one cell with text editing in place. Department and parts cells are
        // read-only and change through their lookup windows, which also store the matching codes
        // in m_rows.
        DBGridEhJCZLZD->setItem(r, ColQuantity, CatalogueCell(row.SL0000, true));
        DBGridEhJCZLZD->setItem(r, ColParts, CatalogueCell(row.BWMC00));
        DBGridEhJCZLZD->setItem(r, ColDepartment, CatalogueCell(row.ZXKSMC));
    }
}

int ExamCataloguePage::currentRequestRow() const
{
    const QModelIndex at = DBGridEhJCYW_LN->currentIndex();
    // Callers have to expect -1, the result when no request row is current.
    return at.isValid() ? at.row() : -1;
}

void ExamCataloguePage::setCurrentRequestRow(int row)
{
    DBGridEhJCYW_LN->setCurrentIndex(m_requestRows->index(row, 0));
}

// Opens the department lookup over the current row's cell, with the character that was typed as
// its first text. An invalid row or a database error leaves the grid as it was.
void ExamCataloguePage::ShowExamDepartmentLookup(const QString& typed)
{
    const int row = DBGridEhJCZLZD->currentRow();
    if (!m_frame || row < 0 || row >= int(m_rows.size()))
        return;
    QStringList choices;
    try {
        choices = ExamDepartmentChoices(m_frame->Session(), m_rows[size_t(row)].ZLXMID, CurrentVisit());
    } catch (const DbError& e) {
        ShowDBError(QString(), e);
        return;
    }
    TQueryOption o = IptEdtJCZXKS->QueryOption();
    // The permitted departments are bound as one array to the single placeholder, so the filter
    // text is the same for one or twenty of them. An empty array matches no row, and the lookup
    // then offers nothing.
    o.FilterStr = QStringLiteral("BMBH00 = any(?::numeric[]) and CZBZ00<>'2' and FLAG00='1'");
    o.FilterValues = {choices};
    IptEdtJCZXKS->setQueryOption(o);
    // Drops the choice made for an earlier row; otherwise IptEdtJCZXKSExit could store that
    // department for text typed without a new choice.
    IptEdtJCZXKS->SelectedValues.clear();
    // Remembered because a click can move the grid's current row before the lookup closes, and the
    // chosen department belongs to the row it was opened for.
    m_deptRow = row;
    const QRect cell = DBGridEhJCZLZD->visualRect(DBGridEhJCZLZD->currentIndex());
    IptEdtJCZXKS->setGeometry(cell.x(), cell.y(), cell.width() + 3, cell.height());
    IptEdtJCZXKS->show();
    IptEdtJCZXKS->raise();
    // The event filter swallowed the key press, so its character is put in by hand. The cursor
    // then goes behind it, and typing carries on as if the field had received the key itself.
    IptEdtJCZXKS->setText(typed);
    IptEdtJCZXKS->setFocus(Qt::OtherFocusReason);
    IptEdtJCZXKS->setCursorPosition(int(IptEdtJCZXKS->text().size()));
}

void ExamCataloguePage::IptEdtJCZXKSExit(bool toQuantity)
{
    // Enter and the loss of focus both lead here, and hiding the field takes its focus away too.
    // Once it is hidden, a further call ends at this check.
    if (!IptEdtJCZXKS->isVisible())
        return;
    const int row = m_deptRow;
    const QStringList chosen = IptEdtJCZXKS->SelectedValues;
    // A typed text without a chosen row names no department: the row keeps its own.
    if (row >= 0 && row < int(m_rows.size()) && !IptEdtJCZXKS->text().trimmed().isEmpty() &&
        !chosen.value(1).trimmed().isEmpty()) {
        // Name and key are stored together, so the department shown in the grid is the one kept in
        // ZXKS00.
        m_rows[size_t(row)].ZXKSMC = chosen.value(0).trimmed();
        m_rows[size_t(row)].ZXKS00 = chosen.value(1).trimmed();
        const QSignalBlocker quiet(DBGridEhJCZLZD);
        DBGridEhJCZLZD->setItem(row, ColDepartment, CatalogueCell(m_rows[size_t(row)].ZXKSMC));
    }
    // The row was copied above, so the member can be cleared before hide() sets off focus events.
    m_deptRow = -1;
    IptEdtJCZXKS->hide();
    IptEdtJCZXKS->clear();
    IptEdtJCZXKS->SelectedValues.clear();
    // Enter moves on to the quantity; a plain loss of focus stays on the department cell. The row
    // is checked again because the grid may have fewer rows by now.
    if (row >= 0 && row < DBGridEhJCZLZD->rowCount())
        DBGridEhJCZLZD->setCurrentCell(row, toQuantity ? ColQuantity : ColDepartment);
    DBGridEhJCZLZD->setFocus(Qt::OtherFocusReason);
}

// Returns false only when the card check refuses. Having nothing to delete counts as done and
// gives true.
bool ExamCataloguePage::DeleteCurrent()
{
    if (!m_frame || m_exams->Lines().empty())
        return true;
    std::vector<int> rows;
    for (const QModelIndex& i : DBGridEhJCYW_LN->selectionModel()->selectedRows())
        rows.push_back(i.row());
    const int current = currentRequestRow();
    // The current row stands in only when nothing is selected, and only if it still has a line.
    if (rows.empty() && current >= 0 && current < int(m_exams->Lines().size()))
        rows.push_back(current);
    // selectedRows promises no order, so rows picked as 4 and 1 are passed on as 1 and 4.
    std::sort(rows.begin(), rows.end());
    if (rows.empty())
        return true;
    if (!CardPresentedForCancel(m_frame->Session(), CurrentVisit(), QStringLiteral("无卡不能删除！")))
        return false;
    DeleteExamRequests(*m_exams, rows, CurrentVisit(), QStringLiteral("检查单"), window()->windowTitle());
    // Reloads whatever the deletion did, so the grid shows what the database holds now.
    LoadExamRequestsLN();
    return true;
}

bool ExamCataloguePage::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == IptEdtJCZXKS) {
        if (e->type() == QEvent::FocusOut && IptEdtJCZXKS->isVisible()) {
            auto* f = static_cast<QFocusEvent*>(e);
            // While the hint list is open, or a popup took the focus, the user is still choosing
            // and the lookup must stay. Any other loss of focus closes it and takes over a chosen
            // department.
            if (f->reason() != Qt::PopupFocusReason && !IptEdtJCZXKS->hintWindow()->isVisible())
                IptEdtJCZXKSExit(false);
        }
        return QWidget::eventFilter(watched, e);
    }
    if (watched == DBGridEhJCZLZD && e->type() == QEvent::KeyPress &&
        (DBGridEhJCZLZD->currentColumn() == ColDepartment || DBGridEhJCZLZD->currentColumn() == ColQuantity)) {
        auto* k = static_cast<QKeyEvent*>(e);
        const QString typed = k->text();
        // Key combinations with Ctrl or Alt pass through, so shortcuts are neither taken as search
        // text nor blocked as a wrong quantity.
        const bool plain = !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (DBGridEhJCZLZD->currentColumn() == ColDepartment) {
            // A space or an ASCII letter or digit opens the lookup. Returning true keeps the grid
            // from handling the same key a second time.
            if (plain && typed.size() == 1 && typed[0].unicode() < 128 &&
                (typed[0] == u' ' || typed[0].isLetterOrNumber())) {
                ShowExamDepartmentLookup(typed);
                return true;
            }
        } else if (plain && typed.size() == 1 && typed[0].unicode() >= 32 && typed[0] != u'.' && !typed[0].isDigit()) {
            // The quantity takes digits and a decimal point only.
            return true;
        }
    }
    if (watched == DBGridEhJCZLZD && e->type() == QEvent::KeyPress && DBGridEhJCZLZD->currentColumn() == ColParts) {
        auto* k = static_cast<QKeyEvent*>(e);
        const QString typed = k->text();
        // Enter carries a control character as its text, which is neither a space nor a letter or
        // digit, so it does not open the window and reaches the key check further down.
        const bool opens = typed.size() == 1 && typed[0].unicode() < 128 &&
                           (typed[0] == u' ' || typed[0].isLetterOrNumber()) &&
                           !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (opens) {
            ShowBodyPartWindow(DBGridEhJCZLZD->currentRow());
            return true;
        }
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Enter on the parts cell goes back to the tick of the same row, so the item can be
            // ticked without the mouse.
            DBGridEhJCZLZD->setCurrentCell(DBGridEhJCZLZD->currentRow(), ColTick);
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void ExamCataloguePage::ShowBodyPartWindow(int row)
{
    if (!m_frame || row < 0 || row >= int(m_rows.size()))
        return;
    TFrmYS_BWXZ window(m_frame->Session(), this);
    // The window uses "0" both for no category and for no codes, while the row keeps these fields
    // empty.
    window.ExamCategoryId = m_rows[size_t(row)].JCLBID.isEmpty() ? QStringLiteral("0") : m_rows[size_t(row)].JCLBID;
    window.BodyPartCodes = m_rows[size_t(row)].BWBH00.isEmpty() ? QStringLiteral("0") : m_rows[size_t(row)].BWBH00;
    window.ResultFlag = QStringLiteral("0");
    RunModal(&window);
    // The row changes only on a result of "1"; closing the window in another way keeps its former
    // parts.
    if (window.ResultFlag != QLatin1String("1"))
        return;
    // Names and codes are replaced together, since the grid shows the names while BWBH00 carries
    // the codes they stand for.
    m_rows[size_t(row)].BWMC00 = window.BodyPartNames;
    m_rows[size_t(row)].BWBH00 = window.BodyPartCodes;
    const QSignalBlocker quiet(DBGridEhJCZLZD);
    // The cell can be used without a null check because fillItems creates one for every column of
    // every row.
    DBGridEhJCZLZD->item(row, ColParts)->setText(window.BodyPartNames);
}

namespace {

// Maps a request line to the form's input. The body-part names travel in BZ0000, and the form type
// is a parameter because it is read separately from the item's BM_ZLZD00 record.
RequestFormLine examCatalogueFormLine(const ExamLine& l, const QString& formType)
{
    RequestFormLine f;
    f.YJDJH0 = l.YJDJH0;
    f.ZLXMID = l.ZLXMID;
    f.ZLXMJC = l.ZLXMJC;
    f.ZDMC00 = l.ZDMC00;
    f.BZ0000 = l.BWMC00;
    f.JZBZ00 = l.JZBZ00;
    f.BMMC = l.BMMC;
    f.SQDID0 = formType;
    return f;
}

}  // namespace

void ExamCataloguePage::DBGridEhJCYW_LNDblClick()
{
    const int row = currentRequestRow();
    if (!m_frame || row < 0 || row >= int(m_exams->Lines().size()))
        return;
    // A copy, not a reference: windows run below and the list is loaded again, after which the old
    // line would be gone, yet its number is still needed.
    const ExamLine l = m_exams->Lines()[size_t(row)];
    const bool own = l.KDYS00.trimmed() == QString::number(Login().CurEmpNo);
    try {
        // With the switch off, a double click opens pricing, and only for the doctor's own
        // requests. With it on, the electronic form opens for any doctor's request, and KDYS00 is
        // handed over with it.
        if (!WsParams.YS_YSXMSQD) {
            if (!own) {
                ShowWarning(QStringLiteral("不是医师本人自己开的项目，不能计价！"));
                return;
            }
            TfrmYs_XmjjSingle window(m_frame->Session(), l.YJDJH0, this);
            window.setWindowTitle(QStringLiteral("诊疗申请单\"") + l.ZLXMJC.trimmed() + QStringLiteral("\"定价"));
            // A cancelled window returns at once, so the list is reloaded only after an accepted
            // change; the form branch does the same when OpenLineForm returns false.
            if (RunModal(&window) != QDialog::Accepted)
                return;
        } else {
            const QString formType = SelectOneValue(
                m_frame->Session(), QStringLiteral("select SQDID0 from BM_ZLZD00 where ZLXMID=?::numeric"),
                {l.ZLXMID.trimmed()});
            if (!m_forms->OpenLineForm(CurrentVisit(), examCatalogueFormLine(l, formType.trimmed()),
                                       ReadRecordTexts(m_frame->Session(), m_frame->Visit().CurGhxx.GHID00), l.XMZT00,
                                       l.KDYS00))
                return;
        }
    } catch (const DbError& e) {
        ShowDBError(QString(), e);
        return;
    }
    LoadExamRequestsLN();
    for (int r = 0; r < int(m_exams->Lines().size()); ++r)
        if (m_exams->Lines()[size_t(r)].YJDJH0 == l.YJDJH0)
            setCurrentRequestRow(r);
}

// Offers the electronic form for each request just written, one after the other. An empty list,
// the switch being off or a department that does not take part ends it before any query.
void ExamCataloguePage::AskRequestForms(const QStringList& written)
{
    if (!m_frame || written.isEmpty() || !WsParams.YS_YSXMSQD ||
        !RequestForms::DepartmentTakesPart(int(CurrentVisit().deptId)))
        return;
    for (const QString& number : written) {
        // Searched afresh for every number, because the double-click handler called below may
        // reload the lines and make earlier row positions stale. A number that is not listed is
        // skipped.
        int row = -1;
        for (int r = 0; r < int(m_exams->Lines().size()); ++r)
            if (m_exams->Lines()[size_t(r)].YJDJH0 == number)
                row = r;
        if (row < 0)
            continue;
        try {
            // GetRequestFormId and the item's form type.
            auto q = m_frame->Session().exec(
                {QStringLiteral("select COALESCE(a.SQID00,0), COALESCE(z.SQDID0,0) from YJ_YW0000 a "
                                "join BM_ZLZD00 z on z.ZLXMID=a.ZLXMID where a.YJDJH0=?"),
                 {number}});
            // Asks only if the request has no form yet and its item has a form type. The pair 0
            // and 7 leads to the question; 31 and 7, or 0 and 0, is skipped, as is a request the
            // query does not find.
            if (!q.next() || q.value(0).toLongLong() != 0 || q.value(1).toLongLong() <= 0)
                continue;
        } catch (const DbError& e) {
            ShowDBError(QString(), e);
            // A database error ends the whole round, while a declined question only moves on to
            // the next request.
            return;
        }
        if (!ShowYesNo(QStringLiteral("是否编辑电子申请单?"), QStringLiteral("询问?")))
            continue;
        // DBGridEhJCYW_LNDblClick works on the current row, so the row has to be set first.
        setCurrentRequestRow(row);
        DBGridEhJCYW_LNDblClick();
    }
}

// Empties both grids without a database call, so it works with no visit open. The tree and the
// lines in m_exams are kept until the next load.
void ExamCataloguePage::ResetPage()
{
    m_rows.clear();
    fillItems();
    m_requestRows->setRowCount(0);
}

void ExamCataloguePage::CancelEdit(bool activePage)
{
    // Only the active page reads its requests again; the others load theirs when they are shown.
    if (activePage)
        LoadExamRequestsLN();
}
