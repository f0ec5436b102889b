/*
 * Builds the panel and list in which a doctor enters, changes, prices, executes, deletes and
 * cancels a visit's exam requests. AttachKind must run before requests are loaded, since it
 * creates m_exams, whose lines back the rows of the list, and the save part, which reads the panel
 * through callbacks. Browsing runs from LoadExamRequests through fillList to showCurrentRequest,
 * which copies the current line into the panel. Adding and changing set EditFlagExam to 2 or 1,
 * and a reload is refused while the page is being edited. Quoting puts another visit's lines in
 * the same list for the time of the edit, marked by m_quoted, until a cancel or reload ends it.
 */
#include "requests/ExamPage.h"
#include "requests/ItemScopeFilters.h"
#include "requests/RequestQuote.h"

#include "common/EncounterState.h"
#include "common/SharedRoutines.h"
#include "common/VisitContext.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "login/SessionContext.h"
#include "common/DbErrorText.h"
#include "common/ResultOpening.h"
#include "core_ui/ModalDialogs.h"
#include "requests/OtherItems.h"
#include "requests/OwnDeptExecution.h"
#include "requests/PricingWindows.h"
#include "requests/RequestGridMenu.h"
#include "requests/RequestReportWindows.h"
#include "requests/OverlayLookup.h"
#include "requests/DiseaseKindCombo.h"
#include "requests/RequestCancel.h"
#include "requests/RequestListGrid.h"
#include "requests/RequestLookups.h"
#include "widgets/InputEditBDE.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The order of the first three columns matters: IptEdtJcxmExit reads the chosen row by position, 0
// as the item's name, 1 as its ID and 2 as its unit. New columns belong after them.
const std::initializer_list<LookupColumn> kExamItemColumns = {
    {"ZLXMJC", "诊疗项目", 180, true}, {"ZLXMID", "项目ID号", 40, false}, {"DW0000", "单位", 40, true},
    {"ZLXMBH", "项目编号", 70, true},  {"PYSM00", "拼音首码", 60, false}, {"WBSM00", "五笔首码", 60, false},
    {"SFJE00", "金额", 60, true},      {"YBLBMC", "医保", 50, true},      {"ZFBL00", "自付", 40, true}};

const std::initializer_list<LookupColumn> kExamPhraseColumns = {{"ZDMSMC", "部位名称", 120, true},
                                                                {"ZDMSH0", "诊断描述号", 40, false},
                                                                {"PYSM00", "拼音首码", 60, false},
                                                                {"WBSM00", "五笔首码", 60, false}};

// The eleven captions stand in the same order as the cells built in fillList, and the footer is
// set by position too: column 9 is 单据号 and column 10 is 总金额. Inserting a caption means shifting
// all three places.
const char* const kExamListCaptions[] = {"诊疗项目名称", "说明",     "【数", "量】",   "疾病诊断", "执行科室",
                                         "急诊",         "带出类别", "状态", "单据号", "总金额"};

}  // namespace

// Only widgets and connections are made here. The frame and m_exams come later with AttachKind, so
// a handler that can run earlier has to test for them or stop at an empty list, as currentRow
// does.
ExamPage::ExamPage(QWidget* parent) : RequestPage(RequestKind::Exam, "tsJCXM", parent)
{
    auto* outer = new QVBoxLayout(this);
    auto* panel = new QGridLayout;
    outer->addLayout(panel);
    IptEdtJcxm = NewItemPicker("IptEdtJcxm", kExamItemColumns);
    ECmbJcks = new QComboBox(this);
    ECmbJcks->setObjectName(QStringLiteral("ECmbJcks"));
    EdtSL = new QLineEdit(QStringLiteral("1"), this);
    EdtSL->setObjectName(QStringLiteral("EdtSL"));
    LblJcdw = new QLabel(this);
    LblJcdw->setObjectName(QStringLiteral("LblJcdw"));
    EdtJbzdJc = new QLineEdit(this);
    EdtJbzdJc->setObjectName(QStringLiteral("EdtJbzdJc"));
    EdtBzJc = new QLineEdit(this);
    EdtBzJc->setObjectName(QStringLiteral("EdtBzJc"));
    ChkBoxJzJc = new QCheckBox(QStringLiteral("急诊"), this);
    ChkBoxJzJc->setObjectName(QStringLiteral("ChkBoxJzJc"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setPlaceholderText(QStringLiteral("详细说明"));
    Memo1->setMaximumHeight(50);
    auto* deptLabel = new QLabel(QStringLiteral("执行科室："), this);
    deptLabel->setStyleSheet(QStringLiteral("color: red;"));
    panel->addWidget(new QLabel(QStringLiteral("诊疗项目："), this), 0, 0);
    panel->addWidget(IptEdtJcxm, 0, 1);
    panel->addWidget(deptLabel, 1, 0);
    panel->addWidget(ECmbJcks, 1, 1);
    panel->addWidget(new QLabel(QStringLiteral("数    量："), this), 2, 0);
    auto* quantity = new QHBoxLayout;
    quantity->addWidget(EdtSL);
    quantity->addWidget(LblJcdw);
    panel->addLayout(quantity, 2, 1);
    panel->addWidget(new QLabel(QStringLiteral("疾病诊断："), this), 3, 0);
    panel->addWidget(EdtJbzdJc, 3, 1);
    panel->addWidget(new QLabel(QStringLiteral("备注："), this), 4, 0);
    panel->addWidget(EdtBzJc, 4, 1);
    panel->addWidget(ChkBoxJzJc, 5, 0);
    panel->addWidget(Memo1, 5, 1);
    lblJCTSBZ = new QLabel(QStringLiteral("医保特殊病种："), this);
    lblJCTSBZ->setObjectName(QStringLiteral("lblJCTSBZ"));
    EcombJCTSBZ = new QComboBox(this);
    EcombJCTSBZ->setObjectName(QStringLiteral("EcombJCTSBZ"));
    panel->addWidget(lblJCTSBZ, 6, 0);
    panel->addWidget(EcombJCTSBZ, 6, 1);
    lblJCTSBZ->hide();
    EcombJCTSBZ->hide();
    DBGridEhJczxm = NewDetailGrid("DBGridEhJczxm", QStringLiteral("明    细    项    目"));
    panel->addWidget(DBGridEhJczxm, 0, 2, 6, 1);
    QStringList captions;
    for (const char* c : kExamListCaptions)
        captions << QString::fromUtf8(c);
    DBGridEhJcxm = NewRequestList("DBGridEhJcxm", captions);
    // The label sits under the request number and the sum under the amount beside it, so that the
    // footer reads as one phrase.
    DBGridEhJcxm->setColumnFooter(9, {TDBGridEh::fvtStaticText, QStringLiteral("合计:")});
    DBGridEhJcxm->setColumnFooter(10, {TDBGridEh::fvtSum, {}, 2});
    DBGridEhJcxm->SumListActive = true;
    outer->addWidget(DBGridEhJcxm, 1);
    // Moving sideways within a row also raises this signal. Comparing the rows avoids reading the
    // details from the database again for the same request.
    connect(DBGridEhJcxm, &RequestListGrid::currentCellChanged, this, [this](int row, int, int before, int) {
        if (row != before)
            showCurrentRequest();
    });
    // Qt raises editingFinished both on Enter and on loss of focus, so one choice can arrive here
    // twice. IptEdtJcxmExit ignores the second arrival because the ID is already in m_itemId.
    connect(IptEdtJcxm, &QLineEdit::editingFinished, this, [this] { IptEdtJcxmExit(); });
    connect(IptEdtJcxm, &QLineEdit::returnPressed, this, [this] {
        if (IptEdtJcxm->text().trimmed().isEmpty())
            return;
        // With the switch on, Enter goes straight to the detail items, passing over department and
        // quantity; otherwise it follows the normal chain, which starts at the department.
        if (WsParams.YS_JCXMZDTDMXXM) {
            DBGridEhJczxm->setFocus(Qt::OtherFocusReason);
            if (DBGridEhJczxm->rowCount() > 0 && DBGridEhJczxm->currentRow() < 0)
                DBGridEhJczxm->setCurrentCell(0, 0);
        } else {
            ECmbJcks->setFocus(Qt::OtherFocusReason);
        }
    });
    // These widgets get their Enter handling from eventFilter; the item field is absent because
    // its returnPressed connection above does that work.
    for (QWidget* w : std::initializer_list<QWidget*>{ECmbJcks, EdtSL, DBGridEhJczxm, ChkBoxJzJc})
        w->installEventFilter(this);
    connect(DBGridEhJcxm, &RequestListGrid::cellDoubleClicked, this, [this] { DBGridEhJcxmDblClick(); });
    // The list's popup (PMenuYj): each item shown for the line it acts on.
    auto action = [this](const char* name, const QString& caption, std::function<void()> run) {
        // The list is the parent of the action, not just its holder: PrepareListMenu finds the
        // actions by object name among the list's children.
        auto* a = new QAction(caption, DBGridEhJcxm);
        a->setObjectName(QString::fromLatin1(name));
        // Database errors of the menu items are caught here, since an exception must not leave a
        // slot and pass through Qt's event loop.
        connect(a, &QAction::triggered, this, [run = std::move(run)] {
            try {
                run();
            } catch (const DbError& e) {
                ShowDBError(QString(), e);
            }
        });
        DBGridEhJcxm->addAction(a);
        return a;
    };
    action("MJcgj", QStringLiteral("诊疗申请单估计"), [this] { MJcgjClick(); });
    action("MJczx", QStringLiteral("执行诊疗申请"), [this] { MJczxClick(); });
    // The request is looked up when the item is clicked, not when the menu is built. The two image
    // items differ only in the last argument, "0" for the report and "1" for browsing.
    action("MyTwbg", QStringLiteral("图文报告"),
           [this] { OpenRequestImages(m_frame->Session(), CurrentVisit(), menuLine().YJDJH0, QStringLiteral("0")); });
    action("MyTxll", QStringLiteral("图象浏览"),
           [this] { OpenRequestImages(m_frame->Session(), CurrentVisit(), menuLine().YJDJH0, QStringLiteral("1")); });
    action("MYwzbg", QStringLiteral("文字报告"),
           [this] { OpenRequestTextReport(m_frame->Session(), menuLine().YJDJH0, this); });
    action("MnuLISJYBG", QStringLiteral("LIS检验报告"),
           [this] { OpenLisRequestReport(m_frame->Session(), CurrentVisit(), menuLine().YJDJH0); });
    action("N_JCZLYY", QStringLiteral("检查治疗预约"), [this] { OpenExamAppointment(CurrentVisit()); });
    action("N_YNZDZSK_ZL2", QStringLiteral("院内字典知识库"),
           [this] { OpenItemKnowledgeBase(m_frame->Session(), menuLine().ZLXMID); });
    m_commonItems = new CommonItemsPopup(DBGridEhJcxm, [this] { ApplyItemScope(); });
    DBGridEhJcxm->addActions({m_commonItems->personal, m_commonItems->department});
    DBGridEhJcxm->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEhJcxm, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (!m_frame)
            return;
        // Visibility is settled first because the loop below copies only visible actions into the
        // menu; if none is left, no menu opens.
        PrepareListMenu();
        QMenu menu(this);
        for (QAction* a : DBGridEhJcxm->actions())
            if (a->isVisible())
                menu.addAction(a);
        if (!menu.isEmpty())
            menu.exec(DBGridEhJcxm->viewport()->mapToGlobal(at));
    });
    // Handed to the phrase lookup as a function, so that it can ask for the edit state at the
    // moment of use instead of keeping the state at construction.
    const auto editing = [this] { return EditFlag() != 0; };
    InpEdtJbzdJc = NewDiagnosisLookup(EdtJbzdJc, "InpEdtJbzdJc", EdtBzJc);
    IptEdtBZ =
        new OverlayLookup(EdtBzJc, "IptEdtBZ", QStringLiteral("BM_ZDMS00"), kExamPhraseColumns, nullptr, -1, editing);
    IptEdtBZ->OnChosen = [this] { Memo1->setFocus(Qt::OtherFocusReason); };
}

ExamPage::~ExamPage() = default;

// Creates the objects that need the frame's session and visit. The save part receives functions
// rather than values, so that it gets the panel and the visit as they are when it asks during the
// save.
void ExamPage::AttachKind(IEncounterFrame& frame)
{
    m_exams = std::make_unique<ExamRequests>(frame.Session());
    IptEdtBZ->setSession(&frame.Session());
    m_savePart = std::make_unique<ExamSavePart>(
        frame.Visit(),
        [this] {
            // YS_JCJYMRSTJLZD "Y": an empty diagnosis takes the one of the visit's first exam.
            if (WsParams.YS_JCJYMRSTJLZD && EdtJbzdJc->text().trimmed().isEmpty() && !m_exams->Lines().empty()) {
                // Name and code are both taken from the same line, and before PanelEntry reads
                // them, so the entry built below carries a matching pair. A diagnosis already
                // typed is left alone.
                const ExamLine& first = m_exams->Lines().front();
                EdtJbzdJc->setText(first.ZDMC00);
                InpEdtJbzdJc->SetChosen(first.ZDMC00, first.ZDID00);
            }
            return PanelEntry();
        },
        [this] { return CurrentVisit(); });
    // Brings the doctor to the field named by the save part. A name other than the two known ones
    // leads to the card number.
    m_savePart->focusField = [this](const QString& field) {
        if (field == u"department")
            ECmbJcks->setFocus(Qt::OtherFocusReason);
        else if (field == u"item")
            IptEdtJcxm->setFocus(Qt::OtherFocusReason);
        else if (m_frame)
            m_frame->FocusCardNumber();
    };
    m_savePart->afterCommit = [this](const QString& number) {
        m_frame->Visit().CurOperYwdh.ExamYJDJH0 = number;
        // 2 marks an add. After a change of an existing request (1) the doctor is not asked about
        // a further one.
        const bool added = m_frame->Visit().EditFlagExam == 2;
        ClearExamEntry();
        // The window ends the save (flags cleared, the page shown again) before the next
        // request starts.
        if (added && AskYesNo(QStringLiteral("是否继续继续增加新的诊疗单！"), window()->windowTitle()))
            QTimer::singleShot(0, this, [this] { NewExamRequest(); });
    };
}

IVisitSavePart* ExamPage::SaveStep()
{
    return m_savePart.get();
}

// Works only during an edit. If stepping finds no visit, the panel and list stay untouched;
// otherwise the entry is cleared and the found visit's exams replace the list, ready to be picked
// from.
void ExamPage::Quote(bool next)
{
    if (!m_frame || EditFlag() == 0)
        return;
    const DbId found = StepQuoteVisit(*m_frame, next, QuoteKind::Exam, WsParams.YS_JCYPCZLXMLB, false);
    if (found.isNone())
        return;
    ClearExamEntry();
    m_exams->Load(RegistrationNumberOf(m_frame->Session(), found));
    // Lets showCurrentRequest fill the panel in spite of the edit, which it otherwise refuses in
    // order to protect what the doctor has typed.
    m_quoted = true;
    fillList();
    // No row is current: the one the doctor clicks fills the panel.
    const QSignalBlocker quiet(DBGridEhJcxm);
    DBGridEhJcxm->setCurrentCell(-1, -1);
}

// Reads the visit's exams again and makes the last one current. True means that the list was
// loaded and the browse commands were set; false can also follow a successful load, namely when a
// page is being edited and the commands must keep their edit state.
bool ExamPage::LoadExamRequests()
{
    if (!m_frame)
        return false;
    m_quoted = false;
    m_frame->SetCommandCaption(EncounterCommand::TBtnPrev, QStringLiteral("上一单(&F)"));
    m_frame->SetCommandCaption(EncounterCommand::TBtnLast, QStringLiteral("下一单(&N)"));
    const RequestVisit visit = CurrentVisit();
    // An edit on this page blocks the reload, so callers that want a fresh list have to end the
    // edit first.
    if (!visit.isOpen() || EditFlag() != 0)
        return false;
    if (!RequestListLoadAllowed(orderGate))
        return false;
    ApplySpecialDiseaseControls(m_frame->State().FSpecialDiseaseControls, EcombJCTSBZ, lblJCTSBZ);
    try {
        m_exams->Load(visit.GHH000);
    } catch (const DbError& e) {
        ShowDBError(QString(), e);
        return false;
    }
    fillList();
    if (!m_exams->Lines().empty())
        DBGridEhJcxm->setCurrentCell(int(m_exams->Lines().size()) - 1, 0);
    // Called directly because the signal may not come: with three requests before and after the
    // reload, row 2 can be current both times, and an unchanged row does not trigger
    // showCurrentRequest. The panel would then keep the old values.
    showCurrentRequest();
    if (m_frame->IsAnyPageEditing())
        return false;
    const QString last = m_exams->Lines().empty() ? QString() : m_exams->Lines().back().XMZT00;
    EnableBrowseCommands(!m_exams->Lines().empty(), last == u"2" || last == u"3");
    // The current request decides the cancel-out.
    setCancelOut(currentRow());
    return true;
}

// Keeps table row r equal to index r in Lines(), which currentRow and the methods using it rely
// on. Sorting or filtering the table alone would make them act on the wrong request.
void ExamPage::fillList()
{
    // Signals are held back so that changing the row count does not show a request from a
    // half-filled list.
    const QSignalBlocker quiet(DBGridEhJcxm);
    const auto& lines = m_exams->Lines();
    DBGridEhJcxm->setRowCount(int(lines.size()));
    for (int r = 0; r < int(lines.size()); ++r) {
        const ExamLine& l = lines[size_t(r)];
        // Same order as kExamListCaptions. The amount is written with two decimals, so 12.5
        // appears as 12.50, in line with the two decimals of the footer sum.
        const QStringList cells{l.ZLXMJC,
                                l.BWMC00,
                                l.SL0000,
                                l.DW0000,
                                l.ZDMC00,
                                l.BMMC,
                                l.JZBZ00 == u"Y" ? QStringLiteral("急诊") : QStringLiteral("普通"),
                                DerivationLabel(l.DCBZ00),
                                RequestStateLabel(l.XMZT00),
                                l.YJDJH0,
                                QString::number(l.ZJE000, 'f', 2)};
        for (int c = 0; c < cells.size(); ++c)
            DBGridEhJcxm->setItem(r, c, ListCell(cells[c]));
    }
}

// Gives -1 when no row is current or the row lies beyond the loaded lines. The test for r >= 0
// comes first, so an empty table is answered without touching m_exams, which does not exist before
// AttachKind.
int ExamPage::currentRow() const
{
    const int r = DBGridEhJcxm->currentRow();
    return r >= 0 && r < int(m_exams->Lines().size()) ? r : -1;
}

// Copies the current line into the panel in one of two ways. When browsing, the request becomes
// the current document and its number is recorded. When quoting, only its contents are taken over
// and the number of the request being written stays as it is.
void ExamPage::showCurrentRequest()
{
    const int row = currentRow();
    if ((EditFlag() != 0 && !m_quoted) || row < 0)
        return;
    const ExamLine& l = m_exams->Lines()[size_t(row)];
    IptEdtJcxm->setText(l.ZLXMJC);
    // Setting the text from code does not raise editingFinished, so IptEdtJcxmExit does not run
    // and the ID and name have to be stored here for PanelEntry.
    m_itemId = l.ZLXMID;
    m_itemName = l.ZLXMJC;
    ChkBoxJzJc->setChecked(l.JZBZ00 == u"Y");
    EdtBzJc->setText(l.BWMC00);
    LblJcdw->setText(l.DW0000);
    EdtJbzdJc->setText(l.ZDMC00);
    InpEdtJbzdJc->SetChosen(l.ZDMC00, l.ZDID00);
    Memo1->setPlainText(l.SM0000);
    EdtSL->setText(l.SL0000);
    SelectSpecialDisease(EcombJCTSBZ, l.BH0000);
    if (m_quoted) {
        // A quoted request fills the panel of the request being written.
        try {
            // The item's departments are loaded because the doctor may still choose among them,
            // unlike in browsing, where the box below holds just the department of the request.
            FillDepartments(ECmbJcks, l.ZLXMID, l.YJKSBH);
            ShowDetails(m_exams->DetailsOf(l.ZLXMID, l.YJDJH0, false));
        } catch (const DbError& e) {
            ShowDBError(QString(), e);
        }
        return;
    }
    ECmbJcks->clear();
    ECmbJcks->addItem(l.BMMC, l.YJKSBH);
    m_frame->Visit().CurOperYwdh.ExamYJDJH0 = l.YJDJH0;
    // While a page is being edited the command states belong to that edit and are not changed by
    // moving through this list.
    if (!m_frame->IsAnyPageEditing())
        setCancelOut(row);
    try {
        ShowDetails(m_exams->DetailsOf(l.ZLXMID, l.YJDJH0, false));
    } catch (const DbError& e) {
        ShowDBError(QString(), e);
    }
}

// States are compared as text. A request in state "0" or "1" switches the command off without a
// query; from "2" on, CancelOutAllowed decides for that line and visit. If the query fails, the
// error is shown and the command keeps its previous state.
void ExamPage::setCancelOut(int row)
{
    if (row < 0 || m_exams->Lines()[size_t(row)].XMZT00 < u"2") {
        m_frame->SetCommandEnabled(EncounterCommand::TBtnCXCF, false);
        return;
    }
    try {
        m_frame->SetCommandEnabled(EncounterCommand::TBtnCXCF,
                                   m_exams->CancelOutAllowed(m_exams->Lines()[size_t(row)], CurrentVisit().GHH000));
    } catch (const DbError& e) {
        ShowDBError(QString(), e);
    }
}

void ExamPage::priceRequest(int row)
{
    // A copy, because the reload below refills the lines and a reference into them would no longer
    // be valid when the number is compared.
    const ExamLine l = m_exams->Lines()[size_t(row)];
    TfrmYs_XmjjSingle window(m_frame->Session(), l.YJDJH0, this);
    window.setWindowTitle(QStringLiteral("诊疗申请单\"") + l.ZLXMJC.trimmed() + QStringLiteral("\"定价"));
    if (RunModal(&window) != QDialog::Accepted)
        return;
    LoadExamRequests();
    // The reload makes the last request current. The priced one is found again by its number, as
    // its row may have changed.
    for (int r = 0; r < int(m_exams->Lines().size()); ++r)
        if (m_exams->Lines()[size_t(r)].YJDJH0 == l.YJDJH0)
            DBGridEhJcxm->setCurrentCell(r, 0);
}

// The state chooses the action: "0" and "1" open pricing, for the doctor's own requests only, "4"
// opens the report, and other states such as "2" do nothing.
void ExamPage::DBGridEhJcxmDblClick()
{
    const int row = currentRow();
    if (!m_frame || EditFlag() != 0 || row < 0)
        return;
    const ExamLine& l = m_exams->Lines()[size_t(row)];
    if (l.XMZT00 == u"0" || l.XMZT00 == u"1") {
        // The stored number is trimmed before the comparison as text, so "1024  " still matches
        // employee 1024.
        if (l.KDYS00.trimmed() != QString::number(Login().CurEmpNo)) {
            ShowWarning(QStringLiteral("不是医师本人自己开的项目，不能计价！"));
            return;
        }
        priceRequest(row);
        return;
    }
    if (l.XMZT00 != u"4")
        return;
    RequestReportWindows windows(this);
    try {
        OpenExamReport(m_frame->Session(), windows, l.YJDJH0);
    } catch (const DbError& e) {
        ShowDBError(QString(), e);
    }
}

// The menu's way to pricing. Unlike the double click it tells the doctor why a request from state
// "2" on is refused, and it never opens a report.
void ExamPage::MJcgjClick()
{
    const int row = currentRow();
    if (!m_frame || EditFlag() != 0 || row < 0)
        return;
    const ExamLine& l = m_exams->Lines()[size_t(row)];
    if (l.KDYS00.trimmed() != QString::number(Login().CurEmpNo)) {
        ShowWarning(QStringLiteral("不是医师本人自己开的项目，不能计价！"));
        return;
    }
    if (l.XMZT00 >= u"2") {
        ShowWarning(QStringLiteral("诊疗单不能估价！"));
        return;
    }
    priceRequest(row);
}

void ExamPage::MJczxClick()
{
    const int row = currentRow();
    if (!m_frame || EditFlag() != 0 || row < 0)
        return;
    // Copied for the same reason as in priceRequest: its number is needed after the reload.
    const ExamLine l = m_exams->Lines()[size_t(row)];
    const OwnExecContext ctx{CurrentVisit(), Login().LoginUserCode, window()->windowTitle(), WsParams};
    const OwnExecRow line{l.YJDJH0, l.XMZT00, l.YJKSBH, l.ZLXMJC, l.SL0000, QString::number(l.ZJE000)};
    // Unless the result says closing(), nothing is refreshed and the list keeps its current row.
    // Otherwise the balance is renewed first, if a handler is set, then the list, and the executed
    // request is made current again.
    if (!ExecuteChosenRequests(m_frame->Session(), ctx, {line}, OwnExecGrid::Exam).closing())
        return;
    if (refreshBalance)
        refreshBalance();
    LoadExamRequests();
    for (int r = 0; r < int(m_exams->Lines().size()); ++r)
        if (m_exams->Lines()[size_t(r)].YJDJH0 == l.YJDJH0)
            DBGridEhJcxm->setCurrentCell(r, 0);
}

// Returns false only when the card check fails. True covers a deletion as well as the cases with
// nothing to delete, so it does not tell the caller that a request is gone.
bool ExamPage::DeleteCurrent()
{
    if (!m_frame || EditFlag() != 0 || m_exams->Lines().empty())
        return true;
    std::vector<int> rows;
    for (const QModelIndex& i : DBGridEhJcxm->selectionModel()->selectedRows())
        rows.push_back(i.row());
    // Without fully selected rows the current one is meant.
    if (rows.empty() && currentRow() >= 0)
        rows.push_back(currentRow());
    // The selection may come in the order of clicking: rows 4 and then 1 are passed on as 1, 4.
    std::sort(rows.begin(), rows.end());
    if (rows.empty())
        return true;
    if (!CardPresentedForCancel(m_frame->Session(), CurrentVisit(), QStringLiteral("无卡不能删除！")))
        return false;
    // A refusal of a line or a No goes on to the end as a deletion does.
    if (DeleteExamRequests(*m_exams, rows, CurrentVisit(), QStringLiteral("诊疗单"), window()->windowTitle()))
        ClearExamEntry();
    // Reloaded even if nothing was deleted. The row numbers gathered above are invalid from here
    // on.
    LoadExamRequests();
    return true;
}

// Cancels the current request if its state is "2" or higher, after the card check. Lower states
// return silently, matching setCancelOut, which switches the command off for them.
void ExamPage::CancelChargedDocument()
{
    const int row = currentRow();
    if (!m_frame || EditFlag() != 0 || row < 0)
        return;
    const ExamLine l = m_exams->Lines()[size_t(row)];
    if (l.XMZT00 < u"2")
        return;
    if (!CardPresentedForCancel(m_frame->Session(), CurrentVisit(), QStringLiteral("无卡不能冲销！")))
        return;
    // The quantity passed here is ZXSL00, not the SL0000 that is shown in the list and handed over
    // for execution.
    CancelLine line{l.YJDJH0, l.ZLXMJC, l.ZXSL00, l.YJKSBH, l.XMZT00};
    CancelExamRequest(m_frame->Session(), m_procs, line, Login().CurEmpNo, Login().CurDeptNo);
    ClearExamEntry();
    LoadExamRequests();
}

// Takes a snapshot of the panel without checking it; the quantity, for instance, is passed on as
// the text typed.
ExamEntry ExamPage::PanelEntry() const
{
    ExamEntry e;
    // Emptying the field does not reset m_itemId, because IptEdtJcxmExit returns on empty text.
    // The text is therefore tested here, so that a cleared item is not saved under its former ID.
    e.ZLXMID = IptEdtJcxm->text().trimmed().isEmpty() ? QString() : m_itemId;
    e.ZLXMJC = IptEdtJcxm->text().trimmed().isEmpty() ? QString() : m_itemName;
    e.YJKSBH = ECmbJcks->currentIndex() >= 0 ? ECmbJcks->currentData().toString() : QString();
    e.quantity = EdtSL->text();
    e.ZDMC00 = EdtJbzdJc->text().trimmed();
    e.ZDID00 = InpEdtJbzdJc->Code();
    e.note = EdtBzJc->text();
    e.memo = Memo1->toPlainText();
    e.urgent = ChkBoxJzJc->isChecked();
    e.BH0000 = SpecialDiseaseCode(EcombJCTSBZ);
    e.details = PanelDetails();
    return e;
}

void ExamPage::IptEdtJcxmExit()
{
    const QStringList values = IptEdtJcxm->SelectedValues;
    // Leaving the field with the same item does nothing, which keeps the department and the detail
    // items already set. Only a different ID goes on to replace them.
    if (EditFlag() == 0 || IptEdtJcxm->text().trimmed().isEmpty() || values.isEmpty() || values.value(1) == m_itemId)
        return;
    m_itemName = values.value(0);
    m_itemId = values.value(1);
    LblJcdw->setText(values.value(2));
    try {
        FillDepartments(ECmbJcks, m_itemId, {});
        // The last argument is true for an add (2) and false for a change (1); the number passed
        // is "0" for an add, as set by NewExamRequest.
        ShowDetails(m_exams->DetailsOf(m_itemId, m_frame->Visit().CurOperYwdh.ExamYJDJH0, EditFlag() == 2));
    } catch (const DbError& e) {
        ShowDBError(QString(), e);
    }
}

// Builds the picker's filter from the present state of the page. It has to run again when the
// scope changes, which is why the common-items menu gets it as its callback.
void ExamPage::ApplyItemScope()
{
    if (!m_frame)
        return;
    ScopedPickerInputs in = ScopedItemInputs(*m_frame, WsParams.YS_JCCYZD);
    in.examDisease = SpecialDiseaseCode(EcombJCTSBZ);
    ApplyItemPickerFilter(IptEdtJcxm, ExamItemPickerFilter(in));
}

// The result of the load is not used: the special-disease question follows even if the list was
// not read again.
void ExamPage::tsJCXMShow()
{
    if (!m_frame)
        return;
    ApplyItemScope();
    m_frame->SetCommandCaption(EncounterCommand::TBtnEdit, QStringLiteral("修  改(&E)"));
    LoadExamRequests();
    AskSpecialDiseaseOnShow();
}

// Enter leads from department to quantity, then to the detail items, and there saves the visit;
// from the urgent box it leads to the diagnosis. Returning true keeps the widget itself from
// handling the key as well.
bool ExamPage::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Enter with Ctrl or Alt is passed through to the widget, while Shift with Enter counts as
        // plain Enter.
        const bool enter = (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
                           !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (enter && watched == ECmbJcks) {
            EdtSL->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (enter && watched == EdtSL) {
            DBGridEhJczxm->setFocus(Qt::OtherFocusReason);
            if (DBGridEhJczxm->rowCount() > 0 && DBGridEhJczxm->currentRow() < 0)
                DBGridEhJczxm->setCurrentCell(0, 0);
            return true;
        }
        if (enter && watched == DBGridEhJczxm) {
            // The key is swallowed even when there is no edit or no save handler.
            if (EditFlag() != 0 && saveVisit)
                saveVisit();
            return true;
        }
        if (enter && watched == ChkBoxJzJc) {
            EdtJbzdJc->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (watched == ECmbJcks && k->key() == Qt::Key_Space && !ECmbJcks->view()->isVisible()) {
            ECmbJcks->showPopup();
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void ExamPage::NewDocument()
{
    // Repeats the conditions of NewExamRequest so that the special-disease window does not appear
    // for an add that would then be refused.
    const bool chosen = m_frame && !m_frame->IsAnyPageEditing() && CurrentVisit().isOpen() &&
                        AskSpecialDiseaseOnExamAdd(specialDiseaseChoice.get(), m_frame->Visit(), CurrentVisit().deptId);
    if (NewExamRequest() && chosen)
        SelectSpecialDisease(EcombJCTSBZ, m_frame->State().VisitSpecialDiseaseCode);
}

// Starts an add and returns false if there is no open visit or a page is already being edited. The
// save's question about a further request comes straight here, without the special-disease window
// of NewDocument.
bool ExamPage::NewExamRequest()
{
    if (!m_frame || m_frame->IsAnyPageEditing() || !CurrentVisit().isOpen())
        return false;
    ClearExamEntry();
    using C = EncounterCommand;
    m_frame->SetButtonState(OperMode::Add);
    m_frame->SetCommandEnabled(C::TBtnReadICK, false);
    m_frame->SetCommandEnabled(C::TBtnRefresh, false);
    m_frame->SetCommandEnabled(C::TBtnPrev, true);
    m_frame->SetCommandEnabled(C::TBtnLast, true);
    // "0" stands for a request that has no number yet; it replaces the number left by browsing,
    // which would otherwise point to an existing request.
    m_frame->Visit().CurOperYwdh.ExamYJDJH0 = QStringLiteral("0");
    m_frame->SetMainStatusText(QString());
    m_frame->SetPageReadOnly(false, Tag());
    m_frame->Visit().EditFlagExam = 2;
    // The visit's special disease, once chosen in the window.
    if (SpecialDiseaseAskable(m_frame->Visit(), SpecialDiseaseAsks{SpecialDiseaseAsk::D}) &&
        !m_frame->State().VisitSpecialDiseaseCode.isEmpty())
        SelectSpecialDisease(EcombJCTSBZ, m_frame->State().VisitSpecialDiseaseCode);
    IptEdtJcxm->setFocus(Qt::OtherFocusReason);
    return true;
}

void ExamPage::BeginExamRequestEdit()
{
    if (!m_frame || m_frame->IsAnyPageEditing() || currentRow() < 0)
        return;
    const int row = currentRow();
    // An empty text means that the change is allowed; otherwise it is the message for the doctor,
    // and no edit state has been touched yet.
    const QString refusal = m_exams->ChangeRefusal(row);
    if (!refusal.isEmpty()) {
        ShowWarning(refusal);
        return;
    }
    const ExamLine& l = m_exams->Lines()[size_t(row)];
    m_frame->Visit().CurOperYwdh.ExamYJDJH0 = l.YJDJH0;
    m_frame->SetButtonState(OperMode::Modify);
    m_frame->SetPageReadOnly(false, Tag());
    m_frame->Visit().EditFlagExam = 1;
    IptEdtJcxm->setFocus(Qt::OtherFocusReason);
    try {
        // While browsing, the box held just the request's own department. It is filled again here
        // so that another one can be chosen.
        FillDepartments(ECmbJcks, l.ZLXMID, l.YJKSBH);
    } catch (const DbError& e) {
        ShowDBError(QString(), e);
    }
}

// Empties the entry but leaves the special disease, the edit flag and the current request number
// alone; callers have to set those themselves.
void ExamPage::ClearExamEntry()
{
    DBGridEhJczxm->setRowCount(0);
    IptEdtJcxm->clear();
    // If the old choice stayed, it would differ from the emptied m_itemId, and the next exit from
    // the field with some text in it would take the former item again.
    IptEdtJcxm->SelectedValues.clear();
    m_itemId.clear();
    m_itemName.clear();
    EdtJbzdJc->clear();
    InpEdtJbzdJc->Clear();
    EdtBzJc->clear();
    IptEdtBZ->Clear();
    Memo1->clear();
    ChkBoxJzJc->setChecked(false);
    EdtSL->setText(QStringLiteral("1"));
    ECmbJcks->clear();
    LblJcdw->clear();
}

// Drops a quotation and the entry; only the page in front reads its list again. The edit flag must
// be back to 0 before this call, or LoadExamRequests returns without replacing the quoted lines.
void ExamPage::CancelEdit(bool activePage)
{
    m_quoted = false;
    ClearExamEntry();
    if (!activePage || !m_frame)
        return;
    LoadExamRequests();
}

// Clears the view only; m_exams keeps its lines. With no table row left currentRow gives -1, so
// methods acting on the current request do nothing until the next load.
void ExamPage::ResetPage()
{
    m_quoted = false;
    DBGridEhJcxm->setRowCount(0);
    ClearExamEntry();
}

// The request list is left out on purpose of its role: it stays usable for browsing and for
// picking a quoted request whatever the state of the entry fields.
void ExamPage::SetReadOnly(bool readOnly)
{
    for (QWidget* w : std::initializer_list<QWidget*>{IptEdtJcxm, ECmbJcks, EdtSL, EdtJbzdJc, EdtBzJc, ChkBoxJzJc,
                                                      Memo1, DBGridEhJczxm, EcombJCTSBZ})
        w->setEnabled(!readOnly);
}

// Gives an empty line before AttachKind, so the menu can be prepared without a separate test.
RequestMenuLine ExamPage::menuLine() const
{
    return m_exams ? RequestMenuLineAt(m_exams->Lines(), currentRow(), QStringLiteral("3")) : RequestMenuLine{};
}

// Sets the visibility for the current line before the menu opens. The names must match those given
// in the constructor, as an unknown name is passed over silently. N_JCZLYY is not touched here,
// since the appointment depends on the visit and not on a line.
void ExamPage::PrepareListMenu()
{
    const RequestMenuLine l = menuLine();
    const bool line = !l.isEmpty();
    auto show = [this](const char* name, bool visible) {
        if (QAction* a = DBGridEhJcxm->findChild<QAction*>(QString::fromLatin1(name)))
            a->setVisible(visible);
    };
    show("MJcgj", line);
    show("MJczx", OwnExecutionOffered(l, CurrentVisit()));
    for (const char* name : {"MyTwbg", "MyTxll", "MYwzbg"})
        show(name, line && l.reported());
    show("MnuLISJYBG", LisReportOffered(l, false));
    show("N_YNZDZSK_ZL2", line);
    m_commonItems->Prepare(m_commonItemsHidden);
}
