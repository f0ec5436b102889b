/*
 * Runs the lab request page of a visit: the entry panel, the list of request lines, and the
 * commands that post, group, delete, quote and report on them. The lines live in m_lab->Lines()
 * and a grid row is an index into that vector, so the grid is refilled after the vector changes
 * and before rows are used again. EditFlag decides which paths are open: 0 browses, 2 enters new
 * lines, 1 modifies one saved request. Entry runs from the item picker through IptEdtJyxmExit to
 * PostLabEntry, and the object returned by SaveStep takes part in the visit's save. AttachKind has
 * to run before anything that reads m_lab.
 */
#include "requests/LabPage.h"
#include "login/ProgramSettings.h"
#include "requests/ItemScopeFilters.h"
#include "requests/RequestQuote.h"

#include "common/DbErrorText.h"
#include "common/EncounterState.h"
#include "common/SharedRoutines.h"
#include "common/ResultOpening.h"
#include "common/VisitContext.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "login/SessionContext.h"
#include "db/SqlRoutines.h"
#include "outside/LisInterface.h"
#include "requests/LisRequests.h"
#include "requests/OtherItems.h"
#include "requests/OverlayLookup.h"
#include "requests/PricingWindows.h"
#include "requests/RequestForms.h"
#include "requests/RequestGridMenu.h"
#include "requests/RequestReportWindows.h"
#include "core_ui/ModalDialogs.h"
#include "requests/DiseaseKindCombo.h"
#include "requests/RequestCancel.h"
#include "requests/RequestListGrid.h"
#include "requests/RequestLookups.h"
#include "widgets/InputEditBDE.h"

#include <QCheckBox>
#include <algorithm>
#include <functional>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QApplication>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The order matters beyond the display: IptEdtJyxmExit takes the chosen row's values by position,
// 0 for the name, 1 for ZLXMID and 3 for ZLXMBH. A column inserted before the fourth one shifts
// those positions and the wrong value would be stored as the item.
const std::initializer_list<LookupColumn> kLabItemColumns = {
    {"ZLXMJC", "诊疗项目", 180, true}, {"ZLXMID", "ZLXMID", 40, false}, {"DW0000", "单位", 40, true},
    {"ZLXMBH", "编码", 70, false},     {"PYSM00", "拼音", 60, false},   {"WBSM00", "五笔", 60, false},
    {"BZ0000", "备注", 80, false},     {"SFJE00", "金额", 60, true},    {"ZFBL00", "自付", 40, true},
    {"YBLBMC", "医保", 50, true},      {"BH0000", "编号", 60, true},    {"NBLBMC", "NBLBMC", 50, false},
    {"NBZFBL", "NBZFBL", 50, false}};

// The list's columns in their order.
const char* const kLabListCaptions[] = {"急",     "单据号",   "组号",     "检验项目名称", "数量",
                                        "总金额", "状态",     "检验科室", "开单医师",     "开单日期",
                                        "诊断",   "特殊病种", "条码状态"};

// The list's cells: a selected cell is light blue (red A2, green A2, blue FF) on the
// list's cream; a temporary line (单据号 "0", posted and not yet saved) keeps the window's
// own colours, selected or not, so that unsaved lines stand out white.
class LabListCells : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The decision is taken from column 1 of the cell's own row, so the cells of one row agree
    // whichever column is painted. That column holds YJDJH0 as fillList wrote it; moving it in the
    // list means changing the index here too.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QPalette window = QApplication::palette();
        if (index.sibling(index.row(), 1).data().toString() == u"0") {
            // Without dropping the selected state the style would paint the highlight over the
            // background set on the next line, and a selected unsaved line would look like a saved
            // one.
            option->state &= ~QStyle::State_Selected;
            option->backgroundBrush = window.brush(QPalette::Base);
            option->palette.setColor(QPalette::Text, window.color(QPalette::Text));
            return;
        }
        // The same light blue as in the grid's style sheet; the two places have to be changed
        // together.
        option->palette.setColor(QPalette::Highlight, QColor(0xA2, 0xA2, 0xFF));
        option->palette.setColor(QPalette::HighlightedText, window.color(QPalette::Text));
    }
};

}  // namespace

// Makes widgets and connections alone. m_lab and m_savePart do not exist until AttachKind has run,
// which is why ResetPage tests m_lab before it clears the lines.
LabPage::LabPage(QWidget* parent) : RequestPage(RequestKind::Lab, "tsJYXM", parent)
{
    build();
}

LabPage::~LabPage() = default;

// The panel comes first because it creates the buttons, the list and the entry fields that the
// later steps connect to; connecting before that would use unset pointers.
void LabPage::build()
{
    auto* outer = new QVBoxLayout(this);
    buildEntryPanel(outer);
    buildRequestMenu();
    connectRequestList();
    connect(TBtnTzcl, &QPushButton::clicked, this, [this] { TBtnTZCLClick(); });
    connect(TBtnCxtz, &QPushButton::clicked, this, [this] { TBtnCXTZClick(); });
    connect(RBtnSelAll, &QRadioButton::clicked, this, [this] { SetAllLabDetailsChecked(true); });
    connect(RBtnUnSelAll, &QRadioButton::clicked, this, [this] { SetAllLabDetailsChecked(false); });
    // These are the stops of the Enter key handled in eventFilter. The request list is not among
    // them, so Enter there keeps the grid's own meaning.
    for (QWidget* w : std::initializer_list<QWidget*>{IptEdtJyxm, ECmbJyks, ECmbBb, EdtJbzd, EdtBz, UMEdtZxsl, ChkBoxJz,
                                                      ChkBoxTz, DBGridEhJyzxm})
        w->installEventFilter(this);
}

// The item, its laboratory, specimen, diagnosis and quantity beside the item's details;
// the page's requests below.
void LabPage::buildEntryPanel(QVBoxLayout* outer)
{
    auto* panel = new QGridLayout;
    outer->addLayout(panel);
    IptEdtJyxm = NewItemPicker("IptEdtJyxm", kLabItemColumns);
    ECmbJyks = new QComboBox(this);
    ECmbJyks->setObjectName(QStringLiteral("ECmbJyks"));
    ECmbBb = new QComboBox(this);
    ECmbBb->setObjectName(QStringLiteral("ECmbBb"));
    EdtJbzd = new QLineEdit(this);
    EdtJbzd->setObjectName(QStringLiteral("EdtJbzd"));
    EdtBz = new QLineEdit(this);
    EdtBz->setObjectName(QStringLiteral("EdtBz"));
    // The diagnosis is held in two places: EdtJbzd has the text and InpEdtJbzd the code.
    // PostLabEntry reads both, so code that fills one has to set the other, as showCurrentRequest
    // does with SetChosen.
    InpEdtJbzd = NewDiagnosisLookup(EdtJbzd, "InpEdtJbzd", EdtBz);
    UMEdtZxsl = new QLineEdit(QStringLiteral("1"), this);
    UMEdtZxsl->setObjectName(QStringLiteral("UMEdtZxsl"));
    // The mask admits up to four digits and requires none, so the quantity cannot exceed 9999 but
    // the field can be left empty; the text goes to CheckEntry as it stands.
    UMEdtZxsl->setInputMask(QStringLiteral("0000"));
    ChkBoxJz = new QCheckBox(QStringLiteral("急 诊"), this);
    ChkBoxJz->setObjectName(QStringLiteral("ChkBoxJz"));
    ChkBoxTz = new QCheckBox(QStringLiteral("与选中检验单同标本"), this);
    ChkBoxTz->setObjectName(QStringLiteral("ChkBoxTz"));
    panel->addWidget(new QLabel(QStringLiteral("检验项目："), this), 0, 0);
    panel->addWidget(IptEdtJyxm, 0, 1);
    panel->addWidget(new QLabel(QStringLiteral("检验科："), this), 1, 0);
    panel->addWidget(ECmbJyks, 1, 1);
    panel->addWidget(new QLabel(QStringLiteral("标  本："), this), 2, 0);
    panel->addWidget(ECmbBb, 2, 1);
    panel->addWidget(new QLabel(QStringLiteral("诊  断："), this), 3, 0);
    panel->addWidget(EdtJbzd, 3, 1);
    panel->addWidget(new QLabel(QStringLiteral("备  注："), this), 4, 0);
    panel->addWidget(EdtBz, 4, 1);
    auto* quantityLabel = new QLabel(QStringLiteral("数  量："), this);
    // ApplySettings finds this label by its object name and uses the result without a test, so the
    // name has to stay the same in both places.
    quantityLabel->setObjectName(QStringLiteral("Label8"));
    panel->addWidget(quantityLabel, 5, 0);
    panel->addWidget(UMEdtZxsl, 5, 1);
    panel->addWidget(ChkBoxJz, 6, 0);
    panel->addWidget(ChkBoxTz, 6, 1);
    lblTSBZ = new QLabel(QStringLiteral("医保特殊病种："), this);
    ExpandComboBox1 = new QComboBox(this);
    ExpandComboBox1->setObjectName(QStringLiteral("ExpandComboBox1"));
    panel->addWidget(lblTSBZ, 7, 0);
    panel->addWidget(ExpandComboBox1, 7, 1);
    // Both start hidden; LoadLabRequests hands them to ApplySpecialDiseaseControls once a visit is
    // open.
    lblTSBZ->hide();
    ExpandComboBox1->hide();
    DBGridEhJyzxm = NewDetailGrid("DBGridEhJyzxm", QStringLiteral("检验明细项目名称"));
    panel->addWidget(DBGridEhJyzxm, 0, 2, 6, 1);
    auto* buttons = new QHBoxLayout;
    RBtnSelAll = new QRadioButton(QStringLiteral("选中全部的明细项目"), this);
    RBtnSelAll->setObjectName(QStringLiteral("RBtnSelAll"));
    RBtnUnSelAll = new QRadioButton(QStringLiteral("不选择任何明细项目"), this);
    RBtnUnSelAll->setObjectName(QStringLiteral("RBtnUnSelAll"));
    TBtnTzcl = new QPushButton(QStringLiteral("同组(&U)"), this);
    TBtnTzcl->setObjectName(QStringLiteral("TBtnTzcl"));
    TBtnCxtz = new QPushButton(QStringLiteral("消组(&W)"), this);
    TBtnCxtz->setObjectName(QStringLiteral("TBtnCxtz"));
    for (QWidget* w : std::initializer_list<QWidget*>{RBtnSelAll, RBtnUnSelAll, TBtnTzcl, TBtnCxtz})
        buttons->addWidget(w);
    panel->addLayout(buttons, 6, 2);
    QStringList captions;
    for (const char* c : kLabListCaptions)
        captions << QString::fromUtf8(c);
    DBGridEhJyxm = NewRequestList("DBGridEhJyxm", captions);
    // Selecting several rows is what lets grouping, printing and deletion work on more than one
    // request; the single-request commands go by the current row instead.
    DBGridEhJyxm->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGridEhJyxm->setContextMenuPolicy(Qt::CustomContextMenu);
    // Cream (red FF, green F3, blue E8); selected cells light blue (red A2, green A2, blue FF).
    DBGridEhJyxm->setStyleSheet(QStringLiteral(
        "QTableView { background: #FFF3E8; selection-background-color: #A2A2FF; selection-color: black; }"));
    DBGridEhJyxm->setItemDelegate(new LabListCells(DBGridEhJyxm));
    // Footers go by column index in the order of kLabListCaptions: 3 is the item name, which
    // carries the caption, and 5 is the total amount, which is summed.
    DBGridEhJyxm->setColumnFooter(3, {TDBGridEh::fvtStaticText, QStringLiteral("合计：")});
    DBGridEhJyxm->setColumnFooter(5, {TDBGridEh::fvtSum, {}, 2});
    DBGridEhJyxm->SumListActive = true;
    outer->addWidget(DBGridEhJyxm, 1);
    outer->addWidget(
        new QLabel(QStringLiteral("未保存项目:白色   已保存项目:底色   未保存项目双击（或右键）可修改"), this));
}

// The request list's menu: what each entry offers depends on the line under the mouse.
void LabPage::buildRequestMenu()
{
    PmnuJYDDY = new QMenu(this);
    PmnuJYDDY->setObjectName(QStringLiteral("PmnuJYDDY"));
    QAction* print = PmnuJYDDY->addAction(QStringLiteral("打印检验申请单"));
    print->setObjectName(QStringLiteral("MnuItmJYDDY"));
    QAction* estimate = PmnuJYDDY->addAction(QStringLiteral("检验申请单估计"));
    estimate->setObjectName(QStringLiteral("MyJYGJ"));
    QAction* imageReport = PmnuJYDDY->addAction(QStringLiteral("图文报告"));
    imageReport->setObjectName(QStringLiteral("mni_jytwbg"));
    QAction* images = PmnuJYDDY->addAction(QStringLiteral("图象浏览"));
    images->setObjectName(QStringLiteral("Myjytxll"));
    QAction* textReport = PmnuJYDDY->addAction(QStringLiteral("文字报告"));
    textReport->setObjectName(QStringLiteral("mni_jywzbg"));
    QAction* lisReport = PmnuJYDDY->addAction(QStringLiteral("LIS检验报告"));
    lisReport->setObjectName(QStringLiteral("MnuLISJYBG"));
    QAction* form = PmnuJYDDY->addAction(QStringLiteral("申请单"));
    form->setObjectName(QStringLiteral("MyJysqd"));
    QAction* appointment = PmnuJYDDY->addAction(QStringLiteral("检查治疗预约"));
    appointment->setObjectName(QStringLiteral("N_JCZLYY"));
    QAction* knowledge = PmnuJYDDY->addAction(QStringLiteral("院内字典知识库"));
    knowledge->setObjectName(QStringLiteral("N_YNZDZSK_ZL"));
    QAction* resend = PmnuJYDDY->addAction(QStringLiteral("重新发送检验申请"));
    resend->setObjectName(QStringLiteral("N_LISCS"));
    QAction* edit = PmnuJYDDY->addAction(QStringLiteral("修改"));
    edit->setObjectName(QStringLiteral("JYXMEDIT"));
    connect(lisReport, &QAction::triggered, this, [this] { MnuLISJYBGClick(); });
    connect(form, &QAction::triggered, this, [this] { MyJysqdClick(); });
    connect(appointment, &QAction::triggered, this, [this] { OpenExamAppointment(CurrentVisit()); });
    // The row is looked up when the entry is triggered, not when the menu opens, so it follows the
    // current row at that moment; -1 means there is no line to show.
    connect(knowledge, &QAction::triggered, this, [this] {
        const int row = currentRow();
        if (row >= 0)
            OpenItemKnowledgeBase(m_frame->Session(), m_lab->Lines()[size_t(row)].ZLXMID);
    });
    // The link is asked for again at the click, since it can have changed after the menu was
    // shown; a null result means no connection and nothing is sent.
    connect(resend, &QAction::triggered, this, [this] {
        if (ILisObjects* lis = lisLink.connected())
            ResendLisMessages(m_frame->Session(), *lis);
    });
    connect(print, &QAction::triggered, this, [this] { MnuItmJYDDYClick(); });
    connect(estimate, &QAction::triggered, this, [this] { MyJYGJClick(); });
    connect(textReport, &QAction::triggered, this, [this] { mni_jywzbgClick(); });
    connect(imageReport, &QAction::triggered, this, [this] { OpenImageResult(QStringLiteral("0")); });
    connect(images, &QAction::triggered, this, [this] { OpenImageResult(QStringLiteral("1")); });
    connect(edit, &QAction::triggered, this, [this] { ReopenTemporaryLabLine(); });
    // The actions are captured by pointer and shown or hidden afresh at each opening. On an
    // unsaved line "修改" is what remains visible; the other entries need a saved request behind
    // them.
    connect(DBGridEhJyxm, &QWidget::customContextMenuRequested, this,
            [this, print, edit, estimate, textReport, imageReport, images, lisReport, form, appointment, knowledge,
             resend](const QPoint& at) {
                // The current row decides what is offered, while printing also needs a non-empty
                // selection because MnuItmJYDDYClick collects its groups from the selected rows.
                const int row = currentRow();
                if (row < 0)
                    return;
                const LabLine& l = m_lab->Lines()[size_t(row)];
                const bool temporary = l.isTemporary();
                const QString state = l.XMZT00;
                print->setVisible(!temporary && !selectedRows().empty());
                estimate->setVisible(!temporary && WsParams.YS_JYXMGJ);
                // Reports are offered from state "2" to "4". A saved line in state "1" therefore
                // hides the text report, the image report and the image view together.
                const bool reported = !temporary && (state == u"2" || state == u"3" || state == u"4");
                textReport->setVisible(reported);
                imageReport->setVisible(reported);
                images->setVisible(reported);
                lisReport->setVisible(!temporary && LisReportOffered(menuLine(row), false));
                form->setVisible(!temporary && WsParams.YS_YSXMSQD);
                appointment->setVisible(!temporary);
                knowledge->setVisible(!temporary);
                // The order of the tests matters: the unsent messages are counted only for a saved
                // line and with the laboratory connected, so an ordinary right click does not ask
                // for the count.
                resend->setVisible(!temporary && lisLink.connected() && UnsentLisMessageCount(m_frame->Session()) > 0);
                edit->setVisible(temporary);
                PmnuJYDDY->popup(DBGridEhJyxm->viewport()->mapToGlobal(at));
            });
}

// Moving in the list shows the request; a double click reopens a line not yet saved or
// shows a saved one's report.
void LabPage::connectRequestList()
{
    // Moving between columns of one row changes the cell but not the request. Comparing the rows
    // avoids reading the details and specimens again for each such move.
    connect(DBGridEhJyxm, &RequestListGrid::currentCellChanged, this, [this](int row, int, int before, int) {
        if (row != before)
            showCurrentRequest();
    });
    connect(DBGridEhJyxm, &RequestListGrid::cellDoubleClicked, this, [this] {
        const int row = currentRow();
        if (row < 0)
            return;
        const LabLine& l = m_lab->Lines()[size_t(row)];
        // In entry mode the list can mix unsaved lines with saved or quoted ones, and only the
        // unsaved ones can be taken back into the panel. Double-clicking another line falls
        // through to the next test and does nothing.
        if (EditFlag() == 2 && l.isTemporary()) {
            ReopenTemporaryLabLine();
            return;
        }
        if (EditFlag() != 0 || l.isTemporary())
            return;
        // The laboratory's own views of the line's group; without them the stored report.
        if (Program().LisConnected && WsParams.XT_GZYJJYXTJK == LabInterface::First) {
            OpenLisResultSearch(ConnectedLisObjects(), l.YJFZH0, ServerNow().date());
        } else if (Program().LisConnected && WsParams.XT_GZYJJYXTJK == LabInterface::Second) {
            ConnectedLisObjects().ShowReport(QStringLiteral("0001"), l.YJFZH0);
        } else if (l.XMZT00 == u"4") {
            // Without either laboratory view a double click answers for state "4" alone; for a
            // line in state "2" or "3" nothing opens here, and the text report is reached through
            // the menu.
            RequestReportWindows windows(this);
            try {
                OpenExamReport(m_frame->Session(), windows, l.YJDJH0);
            } catch (const DbError& e) {
                ShowDBError(QString(), e);
            }
        }
    });
}

// The order is fixed: the save step is built on *m_lab, so m_lab has to exist first. The visit is
// passed as a function rather than a value, so the save step can ask for the visit that is open at
// the time of the save.
void LabPage::AttachKind(IEncounterFrame& frame)
{
    m_lab = std::make_unique<LabRequests>(frame.Session());
    // The save step sends what it saved to the laboratory through the page's link.
    m_savePart = std::make_unique<LabSavePart>(
        *m_lab, frame.Visit(), [this] { return CurrentVisit(); }, lisLink);
}

void LabPage::ApplySettings(const EncounterPageSettings& settings)
{
    // The settings are kept because PostLabEntry later passes labQuantity to the entry check;
    // hiding the quantity field alone would not tell the check about it.
    m_settings = settings;
    findChild<QLabel*>(QStringLiteral("Label8"))->setVisible(settings.labQuantity);
    UMEdtZxsl->setVisible(settings.labQuantity);
    // Column 4 is the quantity in kLabListCaptions; the panel's label, its field and this column
    // are switched together.
    DBGridEhJyxm->setColumnHidden(4, !settings.labQuantity);
    ChkBoxJz->setVisible(settings.labEmergency);
}

IVisitSavePart* LabPage::SaveStep()
{
    // The page keeps ownership; the caller gets a pointer that stays usable as long as the page
    // holds this save step.
    return m_savePart.get();
}

void LabPage::setEditing(int flag)
{
    // The mode is written into the shared visit, so m_frame must be set when this is called.
    // Grouping changes saved requests and is therefore enabled only while browsing, and the
    // same-specimen box is off while a single request is modified.
    m_frame->Visit().EditFlagLab = flag;
    TBtnTzcl->setEnabled(flag == 0);
    TBtnCxtz->setEnabled(flag == 0);
    ChkBoxTz->setEnabled(flag != 1);
}

// ---- show and load ---------------------------------------------------------------------------

void LabPage::ApplyItemScope()
{
    if (!m_frame)
        return;
    ScopedPickerInputs in = ScopedItemInputs(*m_frame, WsParams.YS_JYCYZD);
    // The disease chosen on this page narrows the item picker only while this page is the active
    // one; otherwise the filter is built without it.
    if (m_frame->ActiveTag() == PageTag::Lab)
        in.labDisease = SpecialDiseaseCode(ExpandComboBox1);
    ApplyItemPickerFilter(IptEdtJyxm, LabItemPickerFilters(in).jyxm);
}

void LabPage::tsJYXMShow()
{
    if (!m_frame)
        return;
    // The filter is applied before the list is loaded and outside the try block, so the picker has
    // its scope even when the load stops with a database error.
    ApplyItemScope();
    m_frame->SetCommandCaption(EncounterCommand::TBtnPrev, QStringLiteral("上一单(&F)"));
    m_frame->SetCommandCaption(EncounterCommand::TBtnLast, QStringLiteral("下一单(&N)"));
    m_frame->SetCommandCaption(EncounterCommand::TBtnEdit, QStringLiteral("修  改(&E)"));
    // The entry key's save asks for the card again once the page is shown again.
    m_frame->State().LabKeySaveCardChecks = 0;
    try {
        // What the laboratory was not told yet (by any workstation) goes when the page starts.
        if (ILisObjects* lis = lisLink.connected(); lis && !m_lisResent) {
            // Set before the sending, so a failed attempt is not repeated at each later show of
            // the page. While there is no connection the flag stays false and the next show tries
            // again.
            m_lisResent = true;
            SendUnsentLisMessages(m_frame->Session(), *lis);
        }
        LoadLabRequests();
    } catch (const DbError& e) {
        ShowDBError(QString(), e);
    }
    // The special disease of the visit, asked once while the doctor stays on the page.
    AskSpecialDiseaseOnShow();
}

void LabPage::Quote(bool next)
{
    // Quoting adds to a request being entered, so it works in mode 2 alone; elsewhere the loaded
    // lines would replace the visit's own list.
    if (!m_frame || EditFlag() != 2)
        return;
    const DbId found = StepQuoteVisit(*m_frame, next, QuoteKind::Lab, {}, false);
    if (found.isNone())
        return;
    // The lines entered so far stay for the save, after the quoted ones.
    std::vector<LabLine> entered;
    // ZJXGBZ "0" marks a line as loaded and unchanged. With three quoted and two entered lines in
    // the list, the next quote of four lines keeps the two and drops the three, giving six. The
    // copies are taken before Load refills the vector.
    for (const LabLine& l : m_lab->Lines())
        if (l.ZJXGBZ != u"0")
            entered.push_back(l);
    ClearLabEntry();
    // StepQuoteVisit returns the visit's id, while Load works by registration number, hence the
    // translation in between.
    m_lab->Load(RegistrationNumberOf(m_frame->Session(), found));
    for (const LabLine& l : entered)
        m_lab->Lines().push_back(l);
    // Lets showCurrentRequest fill the panel from a quoted line even though the page is in mode 2,
    // where moving in the list otherwise leaves the panel alone.
    m_quoted = true;
    fillList();
    // No row is current: the one the doctor clicks fills the panel.
    const QSignalBlocker quiet(DBGridEhJyxm);
    DBGridEhJyxm->setCurrentCell(-1, -1);
}

bool LabPage::LoadLabRequests()
{
    m_quoted = false;
    const RequestVisit visit = CurrentVisit();
    // Reloading while editing would throw away the lines posted but not yet saved, so any mode but
    // 0 refuses. Callers that end an edit have to set the mode back before they come here.
    if (!visit.isOpen() || EditFlag() != 0)
        return false;
    if (!RequestListLoadAllowed(orderGate))
        return false;
    if (visit.GHLBMC.trimmed().isEmpty())
        return false;
    ApplySpecialDiseaseControls(m_frame->State().FSpecialDiseaseControls, ExpandComboBox1, lblTSBZ);
    m_lab->Load(visit.GHH000);
    fillList();
    // The newest position, the last row, becomes current after a load; callers that want to stay
    // on a certain request have to find it again, as MyJYGJClick does.
    if (!m_lab->Lines().empty())
        DBGridEhJyxm->setCurrentCell(int(m_lab->Lines().size()) - 1, 1);
    // Called directly because the grid signals only a change of the current cell: when the last
    // row was current before the load too, the panel would otherwise keep the old values.
    showCurrentRequest();
    // Another page's edit owns the window's commands, so their state is left untouched; the list
    // itself has been loaded and the result is still true.
    if (m_frame->IsAnyPageEditing())
        return true;
    const int row = currentRow();
    const QString state = row >= 0 ? m_lab->Lines()[size_t(row)].XMZT00 : QString();
    // With an empty list the state is an empty string, so both arguments are false.
    EnableBrowseCommands(!m_lab->Lines().empty(), state == u"2" || state == u"3");
    // The setting is tested first and spares the query when it is on. Otherwise the visit's THBZ00
    // decides: "1" enables the command, any other value or no row leaves it off.
    const bool transfer =
        WsParams.YS_YSSFXZGHLB ||
        SelectOneValue(m_frame->Session(), QStringLiteral("select THBZ00 from SF_BRXXB0 where GHH000=?"),
                       {PadKey(visit.GHH000.trimmed(), 12)})
                .trimmed() == QLatin1String("1");
    m_frame->SetCommandEnabled(EncounterCommand::TBtnGHZK, transfer);
    TBtnTzcl->setEnabled(true);
    TBtnCxtz->setEnabled(true);
    ChkBoxTz->setChecked(false);
    return true;
}

void LabPage::fillList()
{
    // Changing the row count can move the current cell. With the signals open, showCurrentRequest
    // would run in the middle of the refill, so callers set the current row themselves afterwards.
    const QSignalBlocker quiet(DBGridEhJyxm);
    const auto& lines = m_lab->Lines();
    DBGridEhJyxm->setRowCount(int(lines.size()));
    for (int r = 0; r < int(lines.size()); ++r) {
        const LabLine& l = lines[size_t(r)];
        // The cells follow kLabListCaptions one for one. An amount of 12.5 shows as "12.50", a
        // group number beginning with "@" is shown as blank, and the last column stays empty. The
        // "0" that LabListCells looks for is the YJDJH0 put into column 1.
        const QStringList cells{l.JZBZ00 == u"Y" ? QStringLiteral("√") : QString(),
                                l.YJDJH0,
                                l.YJFZH0.startsWith(u'@') ? QString() : l.YJFZH0,
                                l.ZLXMJC,
                                l.SL0000,
                                QString::number(l.ZJE000, 'f', 2),
                                RequestStateLabel(l.XMZT00),
                                l.BMMC,
                                l.KDYSXM,
                                l.KDRQ00,
                                l.ZDMC00,
                                l.MC0000,
                                QString()};
        for (int c = 0; c < cells.size(); ++c) {
            QStandardItem* item = ListCell(cells[c]);
            if (l.isTemporary())
                item->setBackground(palette().base());
            DBGridEhJyxm->setItem(r, c, item);
        }
    }
}

int LabPage::currentRow() const
{
    const int r = DBGridEhJyxm->currentRow();
    // The grid can have more rows than the vector between a change of the lines and fillList. With
    // three lines left and grid row 3 still current the answer is -1, so callers can index Lines()
    // after testing for a negative row.
    return r >= 0 && r < int(m_lab->Lines().size()) ? r : -1;
}

std::vector<int> LabPage::selectedRows() const
{
    std::vector<int> rows;
    // The selection model reports only rows selected across all their columns. Unlike currentRow,
    // the result is not checked against the number of lines, so the list has to be in step with
    // the vector.
    const QModelIndexList picked = DBGridEhJyxm->selectionModel()->selectedRows();
    for (const QModelIndex& i : picked)
        rows.push_back(i.row());
    // Selection order: the head of a group is the first row the doctor picked.
    return rows;
}

void LabPage::showCurrentRequest()
{
    const int row = currentRow();
    const bool quotedLine = m_quoted && row >= 0 && m_lab->Lines()[size_t(row)].ZJXGBZ == u"0";
    // While editing, the panel holds the doctor's entry and moving in the list must not overwrite
    // it. The exception is a quoted line with ZJXGBZ "0", which is shown as a starting point; an
    // entered line in the same list is not.
    if ((EditFlag() != 0 && !quotedLine) || row < 0)
        return;
    const LabLine& l = m_lab->Lines()[size_t(row)];
    IptEdtJyxm->setText(l.ZLXMJC);
    m_itemId = l.ZLXMID;
    m_itemName = l.ZLXMJC;
    m_itemCode = l.ZLXMBH;
    ChkBoxJz->setChecked(l.JZBZ00 == u"Y");
    // The request number is stored padded ("0000001001"), its group number as a number
    // (1001): a request heads its own group when the two are the same number.
    ChkBoxTz->setChecked(!l.YJFZH0.trimmed().isEmpty() &&
                         l.YJDJH0.trimmed().toLongLong() != l.YJFZH0.trimmed().toLongLong() && !l.isTemporary());
    EdtBz->setText(l.BZ0000);
    EdtJbzd->setText(l.ZDMC00);
    InpEdtJbzd->SetChosen(l.ZDMC00, l.ZDID00);
    SelectSpecialDisease(ExpandComboBox1, l.BH0000);
    UMEdtZxsl->setText(l.SL0000);
    // The visit's current request number may only name a saved request of this visit. A temporary
    // line has "0" and a quoted line carries the number of another visit's request, so neither is
    // recorded.
    if (!l.isTemporary() && !quotedLine)
        m_frame->Visit().CurOperYwdh.LabYJDJH0 = l.YJDJH0;
    // One entry is enough for display. The other departments to choose from are filled in when an
    // item is picked or a modification begins.
    ECmbJyks->clear();
    ECmbJyks->addItem(l.BMMC, l.YJKSBH);
    try {
        // An unsaved line has its details only in memory, on the line itself; those of a saved one
        // are read by item and request number.
        ShowDetails(l.isTemporary() ? l.details : m_lab->DetailsOf(l.ZLXMID, l.YJDJH0));
        fillSpecimens(l.ZLXMID, l.BBID00);
    } catch (const DbError& e) {
        ShowDBError(QString(), e);
    }
    using C = EncounterCommand;
    // Whether the charged request can be cancelled depends on the line, so this command is set
    // again for each row shown, but not while some page is being edited.
    if (!m_frame->IsAnyPageEditing())
        m_frame->SetCommandEnabled(C::TBtnCXCF,
                                   LabCancelOutAllowed(m_frame->Session(), m_frame->Visit().CurGhxx.GHH000, l));
}

void LabPage::fillSpecimens(const QString& itemId, const QString& select)
{
    QStringList ids, names;
    ECmbBb->clear();
    if (itemId.isEmpty())
        return;
    m_lab->SpecimensOf(itemId, ids, names);
    for (int i = 0; i < ids.size(); ++i)
        ECmbBb->addItem(names[i], ids[i]);
    // A known specimen wins, then a sole candidate, otherwise none is chosen. With ids "3" and
    // "7", asking for "7" selects index 1 and asking for nothing selects -1; with "3" alone index
    // 0 is taken. The doctor is thus never given a guessed specimen out of several.
    const int at = select.isEmpty() ? -1 : ECmbBb->findData(select);
    ECmbBb->setCurrentIndex(at >= 0 ? at : (ids.size() == 1 ? 0 : -1));
}

void LabPage::ResetPage()
{
    // The page can be reset before a frame is attached, when there are no lines to clear yet.
    if (m_lab)
        m_lab->Lines().clear();
    DBGridEhJyxm->setRowCount(0);
    ClearLabEntry();
}

void LabPage::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    // The request list and the grouping buttons are left out on purpose: a read-only page can
    // still be browsed, and the buttons follow setEditing.
    for (QWidget* w : std::initializer_list<QWidget*>{IptEdtJyxm, ECmbJyks, ECmbBb, EdtJbzd, EdtBz, UMEdtZxsl, ChkBoxJz,
                                                      DBGridEhJyzxm, RBtnSelAll, RBtnUnSelAll, ExpandComboBox1})
        w->setEnabled(!readOnly);
}

// ---- new, modify, cancel ---------------------------------------------------------------------

bool LabPage::NewLabRequest()
{
    // The tests come before any change, so a refused start leaves the panel, the commands and the
    // mode as they were.
    if (!m_frame || m_frame->IsAnyPageEditing() || !CurrentVisit().isOpen())
        return false;
    ClearLabEntry();
    using C = EncounterCommand;
    m_frame->SetButtonState(OperMode::Add);
    for (C c : {C::TBtnAdd, C::TBtnEdit, C::TBtnCXCF, C::TBtnReadICK, C::TBtnRefresh, C::TBtnGHZK, C::TBtnRefrnd,
                C::TBtnSaveAs})
        m_frame->SetCommandEnabled(c, false);
    for (C c : {C::TBtnSave, C::TBtnCancel, C::TBtnPrev, C::TBtnLast})
        m_frame->SetCommandEnabled(c, true);
    m_frame->SetMainStatusText(QString());
    // "0" stands for no saved request, the same mark a temporary line carries in YJDJH0; a number
    // left from browsing would tie the new entry to that request.
    m_frame->Visit().CurOperYwdh.LabYJDJH0 = QStringLiteral("0");
    m_frame->SetPageReadOnly(false, Tag());
    m_lab->editRow = -1;
    // ClearLabEntry does not touch the special disease, so it is set here from the visit's own
    // choice when the visit is one that can be asked about it.
    if (SpecialDiseaseAskable(m_frame->Visit(), SpecialDiseaseAsks{SpecialDiseaseAsk::Y, SpecialDiseaseAsk::D}))
        SelectSpecialDisease(ExpandComboBox1, m_frame->State().VisitSpecialDiseaseCode);
    setEditing(2);
    IptEdtJyxm->setFocus(Qt::OtherFocusReason);
    return true;
}

void LabPage::BeginLabRequestEdit()
{
    if (!m_frame || m_frame->IsAnyPageEditing() || currentRow() < 0)
        return;
    const int row = currentRow();
    // The refusal is looked up before anything is switched, so a request that may not be changed
    // leaves the page browsing.
    const QString refusal = m_lab->ChangeRefusal(row);
    if (!refusal.isEmpty()) {
        ShowWarning(refusal);
        return;
    }
    // An unsaved line has no request to modify; it goes back to the panel through
    // ReopenTemporaryLabLine.
    if (m_lab->Lines()[size_t(row)].isTemporary())
        return;
    using C = EncounterCommand;
    m_frame->Visit().CurOperYwdh.LabYJDJH0 = m_lab->Lines()[size_t(row)].YJDJH0;
    m_frame->SetMainStatusText(QString());
    m_frame->SetButtonState(OperMode::Modify);
    for (C c : {C::TBtnAdd, C::TBtnEdit, C::TBtnCXCF, C::TBtnReadICK, C::TBtnRefresh, C::TBtnGHZK, C::TBtnRefrnd,
                C::TBtnSaveAs})
        m_frame->SetCommandEnabled(c, false);
    for (C c : {C::TBtnSave, C::TBtnCancel})
        m_frame->SetCommandEnabled(c, true);
    m_frame->SetPageReadOnly(false, Tag());
    // PostLabEntry treats editRow as a line to replace only in mode 2, so setting it here does not
    // cause the saved line to be erased.
    m_lab->editRow = row;
    setEditing(1);
    try {
        const LabLine& l = m_lab->Lines()[size_t(row)];
        // The candidates are fetched before the combo is cleared: if the read fails, the
        // department shown for the line stays in place and the modification goes on.
        const ExecDepartment dept = m_rules->GetItemExecutionDepartment(l.ZLXMID, CurrentVisit());
        ECmbJyks->clear();
        for (int i = 0; i < dept.candidateIds.size(); ++i)
            ECmbJyks->addItem(dept.candidateNames.value(i), dept.candidateIds[i]);
        // The line's own department is kept even when it is no longer a candidate. With candidates
        // A and B and a line sent to C, the combo offers A, B and C with C selected, so posting
        // without touching it does not move the request.
        if (ECmbJyks->findData(l.YJKSBH) < 0)
            ECmbJyks->addItem(l.BMMC, l.YJKSBH);
        ECmbJyks->setCurrentIndex(ECmbJyks->findData(l.YJKSBH));
    } catch (const DbError& e) {
        ShowDBError(QString(), e);
    }
    IptEdtJyxm->setFocus(Qt::OtherFocusReason);
}

void LabPage::ReopenTemporaryLabLine()
{
    const int row = currentRow();
    if (row < 0 || EditFlag() != 2)
        return;
    // The line stays in the list while its values are in the panel; it is taken out only when
    // PostLabEntry accepts the new values, so giving up the change loses nothing. The reference
    // holds because the vector is not altered here.
    LabLine& l = m_lab->Lines()[size_t(row)];
    if (!l.isTemporary())
        return;
    IptEdtJyxm->setText(l.ZLXMJC);
    m_itemId = l.ZLXMID;
    m_itemName = l.ZLXMJC;
    m_itemCode = l.ZLXMBH;
    ECmbJyks->clear();
    ECmbJyks->addItem(l.BMMC, l.YJKSBH);
    ECmbJyks->setCurrentIndex(0);
    fillSpecimens(l.ZLXMID, l.BBID00);
    EdtBz->setText(l.BZ0000);
    EdtJbzd->setText(l.ZDMC00);
    InpEdtJbzd->SetChosen(l.ZDMC00, l.ZDID00);
    SelectSpecialDisease(ExpandComboBox1, l.BH0000);
    UMEdtZxsl->setText(l.SL0000);
    ChkBoxJz->setChecked(l.JZBZ00 == u"Y");
    try {
        ShowDetails(m_lab->DetailsOf(l.ZLXMID, QStringLiteral("0")));
    } catch (const DbError& e) {
        ShowDBError(QString(), e);
    }
    // Posting again replaces the line.
    m_lab->editRow = row;
}

void LabPage::CancelEdit(bool activePage)
{
    m_quoted = false;
    ClearLabEntry();
    // The mode has to be 0 before the page is shown again below, since LoadLabRequests refuses in
    // any other mode and the abandoned lines would stay in the list.
    if (m_frame)
        setEditing(0);
    // A page that is not in front is only emptied and set back; its list is read when it is next
    // shown.
    if (!activePage)
        return;
    // Marked as asked before the show, which ends with the question about the special disease;
    // cancelling an entry is not a new arrival on the page.
    m_frame->State().FLabSpecialDiseaseAsked = true;
    tsJYXMShow();
}

void LabPage::ClearLabEntry()
{
    DBGridEhJyzxm->setRowCount(0);
    IptEdtJyxm->clear();
    // Clearing the text alone is not enough: IptEdtJyxmExit relies on SelectedValues, and leftover
    // values would let typed text be taken for the previously chosen item.
    IptEdtJyxm->SelectedValues.clear();
    m_itemId.clear();
    m_itemName.clear();
    m_itemCode.clear();
    EdtBz->clear();
    EdtJbzd->clear();
    InpEdtJbzd->Clear();
    ECmbJyks->clear();
    ECmbBb->clear();
    ChkBoxJz->setChecked(false);
    ChkBoxTz->setChecked(false);
    // The default quantity is put back for the next line. The special disease is not reset here
    // and so carries over from one posted line to the next.
    UMEdtZxsl->setText(QStringLiteral("1"));
}

// ---- entry --------------------------------------------------------------------------------

void LabPage::IptEdtJyxmExit()
{
    const QStringList values = IptEdtJyxm->SelectedValues;
    // Text typed without choosing a row from the lookup has no values and is ignored, which leaves
    // the previously chosen item in the members.
    if (IptEdtJyxm->text().trimmed().isEmpty() || values.isEmpty() || EditFlag() == 0)
        return;
    m_itemName = values.value(0);
    m_itemId = values.value(1);
    m_itemCode = values.value(3);
    try {
        FillDepartments(ECmbJyks, m_itemId, {});
        fillSpecimens(m_itemId, {});
        // In a modification the request's number is passed, so the details are read in relation to
        // that request; for a new line it is empty and they come for the item alone.
        ShowDetails(m_lab->DetailsOf(m_itemId, EditFlag() == 1 ? m_frame->Visit().CurOperYwdh.LabYJDJH0 : QString()));
    } catch (const DbError& e) {
        ShowDBError(QString(), e);
    }
}

void LabPage::SetAllLabDetailsChecked(bool checked)
{
    // Outside an edit the details show what a saved request contains, and the ticks must not be
    // changed.
    if (EditFlag() == 0)
        return;
    for (int r = 0; r < DBGridEhJyzxm->rowCount(); ++r)
        DBGridEhJyzxm->item(r, 0)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

bool LabPage::PostLabEntry()
{
    LabEntry e;
    // The members keep the last chosen item after the picker's text is deleted. Sending an empty
    // id in that case lets the check see that there is no item instead of posting the old one.
    e.ZLXMID = IptEdtJyxm->text().trimmed().isEmpty() ? QString() : m_itemId;
    e.ZLXMJC = IptEdtJyxm->text().trimmed().isEmpty() ? QString() : m_itemName;
    e.ZLXMBH = m_itemCode;
    // With no entry chosen the index is -1 and the id is sent empty; the specimen below is handled
    // the same way.
    e.YJKSBH = ECmbJyks->currentIndex() >= 0 ? ECmbJyks->currentData().toString() : QString();
    e.BMMC = ECmbJyks->currentText();
    e.quantity = UMEdtZxsl->text();
    e.BBID00 = ECmbBb->currentIndex() >= 0 ? ECmbBb->currentData().toString() : QString();
    e.BBMC00 = ECmbBb->currentText();
    e.ZDMC00 = EdtJbzd->text().trimmed();
    e.ZDID00 = InpEdtJbzd->Code();
    e.BH0000 = SpecialDiseaseCode(ExpandComboBox1);
    // The combo can show a text without standing for a disease, so the name is stored only
    // together with a code.
    e.MC0000 = e.BH0000.isEmpty() ? QString() : ExpandComboBox1->currentText();
    e.note = EdtBz->text();
    e.urgent = ChkBoxJz->isChecked();
    e.sameSpecimen = ChkBoxTz->isChecked();
    e.details = PanelDetails();
    const int flag = EditFlag();
    // The check comes before any change to the lines: a refused entry leaves the list as it was,
    // keeps the panel's values, and moves the focus to the item or the department when the refusal
    // names one.
    const LabRefusal refusal =
        m_lab->CheckEntry(e, flag, CurrentVisit().isOpen(), currentRow(), m_frame->Visit().CurOperYwdh.LabYJDJH0,
                          m_settings.labQuantity, WsParams.XT_JYDSFBXZDBB);
    if (refusal) {
        if (refusal.kind == LabRefusal::Error)
            ShowError(refusal.text);
        else
            ShowWarning(refusal.text);
        if (refusal.focus == u"item")
            IptEdtJyxm->setFocus(Qt::OtherFocusReason);
        else if (refusal.focus == u"department")
            ECmbJyks->setFocus(Qt::OtherFocusReason);
        return false;
    }
    int row = -1;
    try {
        // A temporary line taken back is replaced by what is posted now.
        if (flag == 2 && m_lab->editRow >= 0) {
            // The old line is removed before the new one is posted. Between this and fillList the
            // grid still shows the old rows: with five lines and the last one reopened, four
            // remain and currentRow gives -1 for the call below.
            m_lab->Lines().erase(m_lab->Lines().begin() + m_lab->editRow);
            m_lab->editRow = -1;
        }
        row = m_lab->Post(e, flag, currentRow());
    } catch (const DbError& err) {
        ShowDBError(QString(), err);
        return false;
    }
    fillList();
    // Post returns the index of the posted line. fillList is silent, so the row is made current
    // here, after the grid matches the vector again.
    DBGridEhJyxm->setCurrentCell(row, 1);
    // While entering, the panel is emptied for the next item. In a modification the values stay,
    // because the same request can be posted again before the save.
    if (flag == 2) {
        ClearLabEntry();
        IptEdtJyxm->setFocus(Qt::OtherFocusReason);
    }
    return true;
}

// Enter on the last field posts and, when YS_JYXMLRZDBC is on, also saves. HasChanges prevents a
// save with nothing posted, and saveVisit is a callback that may be unset.
void LabPage::postByKey()
{
    const bool posted = PostLabEntry();
    (void)posted;
    // The save runs also after a refused post: the lines posted before it are saved.
    if (WsParams.YS_JYXMLRZDBC && saveVisit && m_lab->HasChanges())
        saveVisit();
}

// Enter walks the panel: the item leads to the details, the department to specimen, diagnosis,
// note and urgency, and the last stops post the line. Returning true swallows the key, so that the
// widget does not act on it a second time.
bool LabPage::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, e);
    auto* k = static_cast<QKeyEvent*>(e);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    // While browsing, Enter keeps its usual meaning in each field, since there is nothing to post.
    if (!enter || EditFlag() == 0)
        return QWidget::eventFilter(watched, e);
    if (watched == IptEdtJyxm) {
        // Returning false hands the key to the picker, which needs it to choose a row. Once a
        // chosen row is shown, the same key moves on and loads the item's departments, specimens
        // and details.
        if (!IptEdtJyxm->showsChosenRow() || IptEdtJyxm->text().trimmed().isEmpty())
            return false;  // the lookup's own Enter
        IptEdtJyxmExit();
        DBGridEhJyzxm->setFocus(Qt::OtherFocusReason);
        if (DBGridEhJyzxm->rowCount() > 0)
            DBGridEhJyzxm->setCurrentCell(0, 0);
        return true;
    }
    if (watched == ECmbJyks) {
        ECmbBb->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (watched == ECmbBb) {
        EdtJbzd->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (watched == EdtJbzd) {
        EdtBz->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (watched == UMEdtZxsl) {
        DBGridEhJyzxm->setFocus(Qt::OtherFocusReason);
        return true;
    }
    // When the settings hide the urgency box, the focus cannot go there and Enter in the note
    // falls through to posting.
    if (watched == EdtBz && ChkBoxJz->isVisible()) {
        ChkBoxJz->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (watched == EdtBz || watched == ChkBoxJz || watched == ChkBoxTz || watched == DBGridEhJyzxm) {
        postByKey();
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

// ---- groups and the sheet ---------------------------------------------------------------------

void LabPage::TBtnTZCLClick()
{
    if (EditFlag() != 0 || m_lab->Lines().empty())
        return;
    std::vector<int> rows = selectedRows();
    // Only saved requests can share a group number. Three selected rows of which two are unsaved
    // leave one, and fewer than two is not a group, so nothing happens.
    rows.erase(
        std::remove_if(rows.begin(), rows.end(), [this](int r) { return m_lab->Lines()[size_t(r)].isTemporary(); }),
        rows.end());
    if (rows.size() < 2)
        return;
    // The rows are passed in the order they were picked, because the first one heads the group.
    // The list is read again only when the joining went through.
    if (m_lab->Join(rows, window()->windowTitle()))
        LoadLabRequests();
}

void LabPage::TBtnCXTZClick()
{
    if (EditFlag() != 0 || m_lab->Lines().empty())
        return;
    // The list is read again whatever the outcome, so the group numbers shown are those stored.
    m_lab->Release(selectedRows(), window()->windowTitle());
    LoadLabRequests();
}

void LabPage::CancelChargedDocument()
{
    const int row = currentRow();
    // While the page is edited its lines are not what the laboratory holds: no 冲销 then.
    if (!m_frame || EditFlag() != 0 || row < 0 || m_lab->Lines()[size_t(row)].isTemporary())
        return;
    // The result is not looked at: the list is loaded again in either case, which also brings the
    // line's state up to date.
    CancelChargedLabLine(m_frame->Session(), m_lab->Lines()[size_t(row)], CurrentVisit(), lisLink);
    LoadLabRequests();
}

void LabPage::MyJYGJClick()
{
    const int row = currentRow();
    if (!m_frame || EditFlag() != 0 || row < 0 || m_lab->Lines()[size_t(row)].isTemporary())
        return;
    // A copy, because the reload after the pricing refills the vector; a reference would dangle
    // just where the request's number is needed to find its row.
    const LabLine l = m_lab->Lines()[size_t(row)];
    if (l.KDYS00.trimmed() != QString::number(Login().CurEmpNo)) {
        ShowWarning(QStringLiteral("不是医师本人自己开的项目，不能计价！"));
        return;
    }
    // A comparison of text, which works for one-digit states: "1" and an empty state pass, "2" to
    // "4" are refused.
    if (l.XMZT00 >= u"2") {
        ShowWarning(QStringLiteral("该检验项目已经收费或已执行,不能估价！"));
        return;
    }
    TfrmYs_XmjjSingle window(m_frame->Session(), l.YJDJH0, this);
    window.setWindowTitle(QStringLiteral("检验申请单\"") + l.ZLXMJC.trimmed() + QStringLiteral("\"定价"));
    if (RunModal(&window) != QDialog::Accepted)
        return;
    LoadLabRequests();
    // The reload has made the last row current; this returns to the request just priced. If it is
    // no longer in the list, the last row stays current.
    for (int r = 0; r < int(m_lab->Lines().size()); ++r)
        if (m_lab->Lines()[size_t(r)].YJDJH0 == l.YJDJH0)
            DBGridEhJyxm->setCurrentCell(r, 1);
}

void LabPage::OpenImageResult(const QString& kind)
{
    const int row = currentRow();
    if (!m_frame)
        return;
    ResultRequest request;
    request.visitId = m_frame->Visit().CurGhxx.GHID00.toString();
    request.visitClass = QStringLiteral("0");
    // Without a saved line under the cursor the request number stays empty and the viewer is
    // opened with the visit alone.
    if (row >= 0 && !m_lab->Lines()[size_t(row)].isTemporary())
        request.requestNo = m_lab->Lines()[size_t(row)].YJDJH0;
    try {
        if (kind == u"0")
            OpenImageTextReport(m_frame->Session(), request);
        else
            OpenImageBrowse(m_frame->Session(), request);
    } catch (const DbError& e) {
        ShowDBError(QString(), e);
    }
}

void LabPage::mni_jywzbgClick()
{
    const int row = currentRow();
    if (!m_frame || row < 0 || m_lab->Lines()[size_t(row)].isTemporary())
        return;
    RequestReportWindows windows(this);
    try {
        OpenTextReport(m_frame->Session(), windows, m_lab->Lines()[size_t(row)].YJDJH0);
    } catch (const DbError& e) {
        ShowDBError(QString(), e);
    }
}

void LabPage::MnuItmJYDDYClick()
{
    QStringList groups;
    // Sheets are printed by group, each one once. Selected lines of the groups 1001, 1001 and 1005
    // give the list 1001, 1005; unsaved lines and lines without a group number are passed over.
    for (int r : selectedRows()) {
        const LabLine& l = m_lab->Lines()[size_t(r)];
        if (!l.isTemporary() && !l.YJFZH0.isEmpty() && !groups.contains(l.YJFZH0))
            groups << l.YJFZH0;
    }
    // The printing itself is a callback supplied from outside the page; without it, or with no
    // group collected, the command does nothing.
    if (groups.isEmpty() || !printSheets)
        return;
    printSheets(groups);
}

// ---- delete -------------------------------------------------------------------------------------

bool LabPage::DeleteCurrent()
{
    // A request being modified, or nothing to delete: nothing happens, and the deletion
    // goes to its end.
    if (!m_frame || m_lab->Lines().empty() || EditFlag() == 1)
        return true;
    std::vector<int> rows = selectedRows();
    if (rows.empty() && currentRow() >= 0) {
        rows.push_back(currentRow());
        // The current row is also selected, so the doctor sees which line the question below is
        // about.
        DBGridEhJyxm->selectRow(currentRow());
    }
    if (rows.empty())
        return true;
    // The selected rows in the list's order: the walk goes from the last to the first.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // A false result here, or a "no" to the question, tells the caller that the deletion was
    // called off; once the walk has started the result is true even if it ends early.
    if (!CardPresentedForCancel(m_frame->Session(), CurrentVisit(), QStringLiteral("无卡不能删除！")))
        return false;
    QStringList names;
    for (int r : rows)
        names << m_lab->Lines()[size_t(r)].ZLXMJC;
    if (!AskYesNo(QStringLiteral("真的要删除\"") + names.join(u',') + QStringLiteral("\"吗?"), QStringLiteral("询问")))
        return false;
    // From the last selected line to the first: a line not yet saved leaves the list; a
    // saved one is deleted in a unit of its own. Another doctor's line or a charged one
    // ends the walk, and the lines before it stay; a failure is shown and the walk goes on.
    const QString doctor = QString::number(Login().CurEmpNo);
    const RequestVisit visit = CurrentVisit();
    std::vector<int> gone;
    // With rows 1, 3 and 4 selected and row 3 belonging to another doctor, row 4 is deleted, the
    // warning is shown, and row 1 is not reached. gone is thereby filled in descending order,
    // which the removal after the walk depends on.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const LabLine l = m_lab->Lines()[size_t(*it)];
        if (l.isTemporary()) {
            gone.push_back(*it);
            continue;
        }
        if (l.KDYS00.trimmed() != doctor) {
            ShowWarning(QStringLiteral("该项目非本医师的申请检验项目，不能进行删除操作！"));
            break;
        }
        // The state is read as a number, so a blank one counts as 0 and does not stop the deletion
        // here.
        if (l.XMZT00.trimmed().toInt() > 1) {
            ShowWarning(LabRequests::ChargedDeleteRefusal(l));
            break;
        }
        try {
            // DeleteOne can still refuse although the list shows an uncharged state, since the
            // list may be older than the database; the doctor then gets the same message as for a
            // charged line.
            if (!m_lab->DeleteOne(l, visit, lisLink.connected())) {
                ShowWarning(LabRequests::ChargedDeleteRefusal(l));
                break;
            }
            gone.push_back(*it);
        } catch (const DbError& e) {
            ShowDBError(window()->windowTitle(), e);
        }
    }
    if (EditFlag() == 2) {
        // The lines being entered stay for the save: the deleted ones leave the list only.
        for (int r : gone)  // from the last row to the first
            m_lab->Lines().erase(m_lab->Lines().begin() + r);
        // The removals have shifted the rows, so a remembered row could name a different line and
        // the next post would erase it. A line being reworked in the panel is posted as a new one
        // after this.
        m_lab->editRow = -1;
        fillList();
    } else {
        ClearLabEntry();
        // While browsing the database is the source of the list, so the deleted lines go by
        // reading it again, which also shows those the walk left in place.
        LoadLabRequests();
    }
    return true;
}

// ---- the popup's items of the laboratory, the form and the shared handlers ----------------------

RequestMenuLine LabPage::menuLine(int row) const
{
    // The number is emptied for an unsaved line, so that tests on it fail instead of looking for a
    // request "0". It is tested before Lines() is indexed, so a row that yields no number is not
    // looked up.
    RequestMenuLine line = RequestMenuLineAt(m_lab->Lines(), row, QStringLiteral("4"));
    // A line not saved yet has no request behind it.
    if (!line.YJDJH0.isEmpty() && m_lab->Lines()[size_t(row)].isTemporary())
        line.YJDJH0.clear();
    return line;
}

void LabPage::MnuLISJYBGClick()
{
    const int row = currentRow();
    if (!m_frame || row < 0 || m_lab->Lines()[size_t(row)].isTemporary())
        return;
    try {
        OpenLisRequestReport(m_frame->Session(), CurrentVisit(), m_lab->Lines()[size_t(row)].YJDJH0);
    } catch (const DbError& e) {
        ShowDBError(QString(), e);
    }
}

void LabPage::MyJysqdClick()
{
    const int row = currentRow();
    // The same conditions as for showing the menu entry, plus browsing mode: the form belongs to a
    // saved request, and the reload after it would be refused during an edit.
    if (!m_frame || EditFlag() != 0 || !WsParams.YS_YSXMSQD || row < 0 || m_lab->Lines()[size_t(row)].isTemporary())
        return;
    const LabLine l = m_lab->Lines()[size_t(row)];
    RequestFormLine line;
    line.YJDJH0 = l.YJDJH0;
    line.ZLXMID = l.ZLXMID;
    line.ZLXMJC = l.ZLXMJC;
    line.ZDMC00 = l.ZDMC00;
    line.BZ0000 = l.BZ0000;
    line.JZBZ00 = l.JZBZ00;
    line.KDRQ00 = l.KDRQ00;
    line.BMMC = l.BMMC;
    RequestForms forms(m_frame->Session(), formEditor);
    try {
        // The form receives the line's state and ordering doctor along with the visit's record
        // texts. The list is read again only when the call returns true, so otherwise the current
        // row stays where it was.
        if (forms.OpenLineForm(CurrentVisit(), line,
                               ReadRecordTexts(m_frame->Session(), m_frame->Visit().CurGhxx.GHID00), l.XMZT00, l.KDYS00,
                               true))
            LoadLabRequests();
    } catch (const DbError& e) {
        ShowDBError(QString(), e);
    }
}
