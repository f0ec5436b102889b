/*
 * Builds the encounter window's fixed widgets: the header row, the address panel with its place
 * picker, the row under it, the column of command buttons and the status bar. The build methods
 * keep the widgets they make in ui, the command buttons in m_buttons and the status labels in
 * m_panels, and the window's other methods reach them there. Panel8 has to exist before the header
 * and the address panel, which are its children, and m_rules before the toolbar, because
 * TemplateCommands is handed a reference to it. The buttons must be in m_buttons before their
 * clicks are connected, since the connections look them up by command. A click is passed on to
 * m_rules, m_commands, m_money or m_templates, or to a method of the window itself.
 */
#include "encounter/TfrmYS_CFLR.h"
#include "common/PageTag.h"
#include "encounter/TfrmYS_CFLRUi.h"
#include "registration/RegistrationSessions.h"
#include "registration/TFrmYs_Hzbrgh_gd.h"
#include "common/DbErrorText.h"
#include "common/PatientDialogs.h"
#include "common/ResultOpening.h"
#include "common/SharedRoutines.h"
#include "common/UnpaidPrescriptions.h"
#include "common/VisitContext.h"
#include "common/VisitRecords.h"
#include "common/WsParams.h"
#include "db/DataModule.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"
#include "db/Parameter.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "core_ui/ModalDialogs.h"
#include "core_ui/MainFrame.h"
#include "core_ui/OutsideLinks.h"
#include "core_ui/QtMessageBoxes.h"
#include "core_ui/WindowRegistry.h"
#include "encounter/AddressPanelRules.h"
#include "encounter/DeskChecks.h"
#include "encounter/DeskRegistration.h"
#include "encounter/DocumentCommands.h"
#include "encounter/EncounterLookups.h"
#include "encounter/EncounterEnd.h"
#include "encounter/EncounterShowSteps.h"
#include "encounter/EncounterWindows.h"
#include "encounter/EncounterWindowStore.h"
#include "encounter/PatientChooser.h"
#include "encounter/QueueCalls.h"
#include "registration/DeskRegistrationWindows.h"
#include "registration/TFrmYS_BYZJTS.h"
#include "registration/AppointmentDeskOpen.h"
#include "encounter/StatusTimer.h"
#include "encounter/SummaryPage.h"
#include "encounter/RegistrationTransfer.h"
#include "encounter/SupplementaryRegistration.h"
#include "encounter/TemplateCommands.h"
#include "encounter/VisitLoader.h"
#include "record/HealthLinks.h"
#include "outside/MagneticCard.h"
#include "outside/CardReading.h"
#include "outside/OutsideLibraries.h"
#include "prescription/HerbalPage.h"
#include "prescription/NoticeWindows.h"
#include "prescription/TFrmYS_OSZJYY.h"
#include "prescription/PrescriptionPages.h"
#include "prescription/PrescriptionPrint.h"
#include "prescription/TfrmYS_YGCFLR.h"
#include "prescription/WesternPage.h"
#include "record/DiagnosisLists.h"
#include "record/RecordPage.h"
#include "record/DiseaseKindWindowChoice.h"
#include "requests/ExamCataloguePage.h"
#include "requests/ExamPage.h"
#include "requests/LabCataloguePage.h"
#include "requests/LabPage.h"
#include "requests/LabSheet.h"
#include "requests/OtherItemsPage.h"
#include "outside/LisInterface.h"
#include "requests/RequestCancel.h"
#include "requests/TFrmZS_SXSQ00.h"
#include "prescription/TfrmYs_Qyxxxs.h"
#include "prescription/TfrmZS_GMJBSLQK.h"
#include "widgets/GridRoutines.h"
#include "widgets/InputControls.h"
#include "widgets/InputEditBDE.h"
#include "widgets/NumberFieldTyping.h"
#include <QPointer>
#include <QAction>
#include <QTabBar>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QUrl>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

// The encounter window's layout: its header, address panel, toolbar and status bar.

namespace {

// The label belongs to its parent through Qt's object tree, so callers may drop the pointer, as
// the header does for labels nothing changes later. The text is read as UTF-8, the name as
// Latin-1, so names must stay plain ASCII.
QLabel* NewLabel(const char* name, const char* text, QWidget* parent)
{
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// Width 0 means no fixed width: the edit then grows with its layout. EdtBRDZ0 and EditBRXX are
// made this way and get a minimum width and a stretch from their builders instead.
QLineEdit* NewEdit(const char* name, QWidget* parent, int width = 0)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (width > 0)
        e->setFixedWidth(width);
    return e;
}

// Makes a check list that looks like a single row of check boxes: items run left to right, do not
// wrap, and have neither frame nor background. With both scroll bars off, items beyond the width
// cannot be scrolled to with a bar, so the caller must set a width that holds them all, such as
// 130 for two items and 420 for five.
QListWidget* NewCheckList(const char* name, std::initializer_list<const char*> items, QWidget* parent)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setFlow(QListView::LeftToRight);
    list->setWrapping(false);
    list->setFixedHeight(22);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setFrameShape(QFrame::NoFrame);
    list->setStyleSheet(QStringLiteral("QListWidget { background: transparent; }"));
    for (const char* text : items) {
        auto* item = new QListWidgetItem(QString::fromUtf8(text), list);
        // Selectable and editable are left out of the flags on purpose: a click only toggles the
        // check and leaves no highlighted row behind.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // An item shows its box only once it has a check state, so the unchecked state is set
        // explicitly and not left unset.
        item->setCheckState(Qt::Unchecked);
    }
    return list;
}

// The command buttons of the toolbar in their order, with their captions as designed;
// the stretch between the working commands and the three at the bottom is marked by
// an empty name.
struct ButtonDef {
    // Serves twice: as the key of the button in m_buttons and, through EncounterCommandName, as
    // the source of its object name.
    EncounterCommand command;
    // UTF-8 text; the letter after & becomes the button's Alt key. A caption changed later with
    // SetCommandCaption replaces the whole text, so the new one must bring its own & to keep the
    // key.
    const char* caption;
};
// Buttons above the stretch, from top to bottom. The stretch itself comes from the split into two
// arrays: buildToolbar adds this one, then the stretch, then kToolbarBottom, so moving an entry
// between the arrays moves its button to the other end of the column.
const ButtonDef kToolbar[] = {
    {EncounterCommand::TBtnHz, "候  诊(&G)"},       {EncounterCommand::TBtnAdd, "增  加(&A)"},
    {EncounterCommand::TBtnEdit, "修  改(&E)"},     {EncounterCommand::TBtnDel, "删  除(&D)"},
    {EncounterCommand::TBtnSave, "保  存(&S)"},     {EncounterCommand::TBtnCancel, "取  消(&C)"},
    {EncounterCommand::TBtnPrev, "上一诊(&F)"},     {EncounterCommand::TBtnLast, "下一诊(&N)"},
    {EncounterCommand::TBtnRefresh, "刷  新(&R)"},  {EncounterCommand::TBtnRefrnd, "模板引用(&Y)"},
    {EncounterCommand::TBtnSaveAs, "另存模板(&O)"}, {EncounterCommand::TBtnCXCF, "冲 销(&Z)"},
    {EncounterCommand::TBtnGHZK, "转挂号(&V)"},     {EncounterCommand::TBtnZJ, "诊  结(&J)"},
    {EncounterCommand::BitBtn1, "等  待(&K)"},      {EncounterCommand::TBtnBS, "病  史(&B)"},
    {EncounterCommand::btnXKSQD, "血库申请单"},
};
// Buttons held at the lower edge of the column, below the stretch. The first of them starts hidden
// and the second disabled, see the end of buildToolbar.
const ButtonDef kToolbarBottom[] = {
    {EncounterCommand::btnLISJYJGCK, "补挂号(&K)"},
    {EncounterCommand::TbtnYYGH, "挂号预约"},
    {EncounterCommand::TBtnExit, "退  出(&X)"},
};

// Fixed captions of the status bar's panels.
const char* const kPanelCaptions[15] = {"", "浏览", "限号数:", "", "已挂数:", "", "已诊数:", "", "当前挂号信息：",
                                        "", "",     "挂号费:", "", "挂号员:", ""};

}  // namespace

// Fills the header row from left to right, so the order of the addWidget calls is the order on the
// screen. Besides the widgets it sets the start state: the registration-number box checked, the
// record-number box unchecked and three buttons hidden.
void TfrmYS_CFLR::buildHeader()
{
    ui->PnlHeader = new QWidget(ui->Panel8);
    ui->PnlHeader->setObjectName(QStringLiteral("PnlHeader"));
    ui->PnlHeader->setFixedHeight(34);
    auto* row = new QHBoxLayout(ui->PnlHeader);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(4);
    row->addWidget(NewLabel("Label1", "卡号", ui->PnlHeader));
    ui->EdtKh = NewEdit("EdtKh", ui->PnlHeader, 130);
    row->addWidget(ui->EdtKh);
    auto* readCard = new QPushButton(QStringLiteral("读  卡"), ui->PnlHeader);
    readCard->setObjectName(QStringLiteral("TBtnReadICK"));
    // This button stands in the header and not in the toolbar, but it is entered in m_buttons as
    // well, so that Button(), SetCommandEnabled and the Alt+R branch of FormKeyDown find it like
    // any other command.
    m_buttons[EncounterCommand::TBtnReadICK] = readCard;
    row->addWidget(readCard);
    ui->ChkGhh = new QCheckBox(QStringLiteral("挂号号："), ui->PnlHeader);
    ui->ChkGhh->setObjectName(QStringLiteral("ChkGhh"));
    ui->ChkGhh->setChecked(true);
    row->addWidget(ui->ChkGhh);
    ui->EditGHH = NewEdit("EditGHH", ui->PnlHeader, 110);
    MarkNumberField(ui->EditGHH);
    row->addWidget(ui->EditGHH);
    ui->ChkBLH = new QCheckBox(QStringLiteral("病历号："), ui->PnlHeader);
    ui->ChkBLH->setObjectName(QStringLiteral("ChkBLH"));
    row->addWidget(ui->ChkBLH);
    ui->EditBLH = NewEdit("EditBLH", ui->PnlHeader, 110);
    row->addWidget(ui->EditBLH);
    // Both boxes share one handler, which is told the box that was clicked. The clicked signal is
    // used and not toggled, so a setChecked from code does not start the handler and cannot call
    // it again from within.
    connect(ui->ChkGhh, &QCheckBox::clicked, this, [this] { ChkBLHClick(ui->ChkGhh); });
    connect(ui->ChkBLH, &QCheckBox::clicked, this, [this] { ChkBLHClick(ui->ChkBLH); });
    row->addWidget(NewLabel("Label4", "费别", ui->PnlHeader));
    ui->EditBRFB = NewEdit("EditBRFB", ui->PnlHeader, 70);
    // Read-only stops typing but not setText, so SetFieldText can still fill this edit and the
    // user can still select and copy its text.
    ui->EditBRFB->setReadOnly(true);
    row->addWidget(ui->EditBRFB);
    ui->BtnYGCF = new QPushButton(QStringLiteral("验光处方"), ui->PnlHeader);
    ui->BtnYGCF->setObjectName(QStringLiteral("BtnYGCF"));
    // Only a hint: Alt+R is the window's key for reading the card.
    ui->BtnYGCF->setToolTip(QStringLiteral("Alt+R"));
    connect(ui->BtnYGCF, &QPushButton::clicked, this, &TfrmYS_CFLR::BtnYGCFClick);
    row->addWidget(ui->BtnYGCF);
    ui->EditBRXX = NewEdit("EditBRXX", ui->PnlHeader);
    ui->EditBRXX->setReadOnly(true);
    ui->EditBRXX->setMinimumWidth(160);
    // The only item of the row with a stretch: it takes the width left over by the fixed edits and
    // the buttons, and shrinks to its 160 pixels at the least.
    row->addWidget(ui->EditBRXX, 1);
    ui->BtnMXB = new QPushButton(QStringLiteral("慢性病"), ui->PnlHeader);
    ui->BtnMXB->setObjectName(QStringLiteral("BtnMXB"));
    row->addWidget(ui->BtnMXB);
    ui->BtnFYJK = new QPushButton(QStringLiteral("妇幼保健"), ui->PnlHeader);
    ui->BtnFYJK->setObjectName(QStringLiteral("BtnFYJK"));
    row->addWidget(ui->BtnFYJK);
    ui->BitnNLXG = new QPushButton(QStringLiteral("年龄修改(&N)"), ui->PnlHeader);
    ui->BitnNLXG->setObjectName(QStringLiteral("BitnNLXG"));
    connect(ui->BitnNLXG, &QPushButton::clicked, this, &TfrmYS_CFLR::BitnNLXGClick);
    row->addWidget(ui->BitnNLXG);
    // An explicit hide outlasts the showing of the parent, so these three stay away until
    // something shows them by name. They are already in the layout, so each then appears at its
    // own place and EditBRXX gives up the width.
    ui->BtnYGCF->hide();
    ui->BtnMXB->hide();
    ui->BtnFYJK->hide();
}

// Makes two rows: the address with the contact fields, and the check lists for diagnosis method
// and treatment plan. The calls at the end depend on this order, because buildPlacePicker installs
// event filters on the edits made here.
void TfrmYS_CFLR::buildAddressPanel()
{
    ui->PanelDZXX = new QWidget(ui->Panel8);
    ui->PanelDZXX->setObjectName(QStringLiteral("PanelDZXX"));
    // Start height, enough for two rows. CheckBOtherMessageClick replaces it, and the height of
    // Panel8 with it, when the second row is shown or hidden.
    ui->PanelDZXX->setFixedHeight(52);
    auto* rows = new QVBoxLayout(ui->PanelDZXX);
    rows->setContentsMargins(0, 2, 0, 2);
    rows->setSpacing(2);
    auto* first = new QHBoxLayout;
    first->setSpacing(3);
    ui->Label81 = NewLabel("Label81", "地址:", ui->PanelDZXX);
    ui->EdtBRDZ0 = NewEdit("EdtBRDZ0", ui->PanelDZXX);
    ui->EdtBRDZ0->setMinimumWidth(110);
    ui->Label80 = NewLabel("Label80", "(省)", ui->PanelDZXX);
    ui->edBRDZSF = NewEdit("edBRDZSF", ui->PanelDZXX, 80);
    ui->Label83 = NewLabel("Label83", "市(县区)", ui->PanelDZXX);
    ui->edBRDZS0 = NewEdit("edBRDZS0", ui->PanelDZXX, 80);
    ui->Label85 = NewLabel("Label85", "镇(乡、办事处)", ui->PanelDZXX);
    ui->edBRDZZ0 = NewEdit("edBRDZZ0", ui->PanelDZXX, 80);
    ui->Label86 = NewLabel("Label86", "村(居委会)", ui->PanelDZXX);
    ui->edBRDZC0 = NewEdit("edBRDZC0", ui->PanelDZXX, 80);
    ui->Label84 = NewLabel("Label84", "电话", ui->PanelDZXX);
    ui->EditBRDH = NewEdit("EditBRDH", ui->PanelDZXX, 96);
    ui->Label87 = NewLabel("Label87", "职业", ui->PanelDZXX);
    ui->edBRZY00 = new QComboBox(ui->PanelDZXX);
    ui->edBRZY00->setObjectName(QStringLiteral("edBRZY00"));
    // Editable, so the jobs below are suggestions and a stored occupation outside the list can
    // still be shown and read back as text.
    ui->edBRZY00->setEditable(true);
    ui->edBRZY00->setFixedWidth(76);
    for (const char* job : {"干部", "工人", "农民", "学生", "离退休", "待业",   "无",     "个体",   "医生",
                            "婴儿", "儿童", "教师", "教授", "工程师", "技术员", "营业员", "售货员", "服务员",
                            "厨师", "司机", "军人", "职工", "临时工", "家务",   "新生儿", "其他"})
        ui->edBRZY00->addItem(QString::fromUtf8(job));
    // Adding the first item to an empty combo box makes it current. Without this reset a new
    // window would show "干部" as the occupation of a patient nobody has asked yet.
    ui->edBRZY00->setCurrentIndex(-1);
    ui->ChBAYHYDY = new QCheckBox(QStringLiteral("运动员"), ui->PanelDZXX);
    ui->ChBAYHYDY->setObjectName(QStringLiteral("ChBAYHYDY"));
    // The two radio buttons get a widget of their own so that SetAddressReadOnly can enable or
    // disable the pair with one call.
    ui->RadioGQY = new QWidget(ui->PanelDZXX);
    ui->RadioGQY->setObjectName(QStringLiteral("RadioGQY"));
    auto* radios = new QHBoxLayout(ui->RadioGQY);
    radios->setContentsMargins(0, 0, 0, 0);
    ui->RadioGQYGroup = new QButtonGroup(ui->RadioGQY);
    ui->RadioGQYGroup->setObjectName(QStringLiteral("RadioGQYGroup"));
    // The ids follow the order of the texts: 0 for "区域内", 1 for "区域外". RegionIndex returns them,
    // and ShowAddress and SetRegionIndex look buttons up by them, so reordering the texts would
    // change the meaning of the region values.
    int id = 0;
    for (const char* text : {"区域内", "区域外"}) {
        auto* r = new QRadioButton(QString::fromUtf8(text), ui->RadioGQY);
        ui->RadioGQYGroup->addButton(r, id++);
        radios->addWidget(r);
    }
    ui->RadioGQYGroup->button(0)->setChecked(true);
    ui->CheckBOtherMessage = new QCheckBox(QStringLiteral("其他信息"), ui->PanelDZXX);
    ui->CheckBOtherMessage->setObjectName(QStringLiteral("CheckBOtherMessage"));
    connect(ui->CheckBOtherMessage, &QCheckBox::clicked, this, &TfrmYS_CFLR::CheckBOtherMessageClick);
    // The order of this list is the order in the row. Just EdtBRDZ0 gets stretch 1 and takes the
    // spare width. The labels are added one by one like the edits, so a layout can hide a label
    // together with its edit.
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui->Label81, ui->EdtBRDZ0, ui->Label80, ui->edBRDZSF, ui->Label83, ui->edBRDZS0, ui->Label85, ui->edBRDZZ0,
             ui->Label86, ui->edBRDZC0, ui->Label84, ui->EditBRDH, ui->Label87, ui->edBRZY00, ui->ChBAYHYDY,
             ui->RadioGQY, ui->CheckBOtherMessage})
        first->addWidget(w, w == ui->EdtBRDZ0 ? 1 : 0);
    // Kept so that PlacePhoneAfterAddress can later move the phone label and edit inside this row.
    m_addressRow = first;
    rows->addLayout(first);

    auto* second = new QHBoxLayout;
    second->setSpacing(3);
    ui->LblZDFF = NewLabel("LblZDFF", "诊断方法", ui->PanelDZXX);
    ui->ChLBZDFF = NewCheckList("ChLBZDFF", {"症状", "检查"}, ui->PanelDZXX);
    ui->ChLBZDFF->setFixedWidth(130);
    ui->LblZLFA = NewLabel("LblZLFA", "治疗方案", ui->PanelDZXX);
    ui->ChLBZLFA = NewCheckList("ChLBZLFA", {"饮片", "成药", "院内制剂", "其他", "未按方案执行"}, ui->PanelDZXX);
    ui->ChLBZLFA->setFixedWidth(420);
    second->addWidget(ui->LblZDFF);
    second->addWidget(ui->ChLBZDFF);
    second->addSpacing(12);
    second->addWidget(ui->LblZLFA);
    second->addWidget(ui->ChLBZLFA);
    second->addStretch(1);
    rows->addLayout(second);

    buildPlacePicker();
    buildUnderAddress();
}

// The place picker of the address edits and the Enter path through the panel.
void TfrmYS_CFLR::buildPlacePicker()
{
    // The place picker lies over the edit it serves while it is used.
    ui->EditZCMC = new TInputEditBDE(ui->PanelDZXX);
    // The picker is a child of PanelDZXX but is put in no layout. That lets OpenPlacePicker lay it
    // exactly over an edit: both have the same parent, so the edit's geometry is valid for the
    // picker without conversion.
    ui->EditZCMC->setObjectName(QStringLiteral("EditZCMC"));
    TQueryOption option;
    option.TableName = QStringLiteral("BM_BRXXZD");
    option.RecordNumber = 30;
    // Four fields, matching the four groups of four strings in FieldList. The order of the groups
    // matters outside this method: AcceptPlacePick takes selected value 0 as the name and value 3
    // as the id, which are MC0000 and XXZDID here. A group put in between would need new indexes
    // there.
    option.FieldNumber = 4;
    option.FieldList = {
        QStringLiteral("MC0000"), QStringLiteral("地点名称"), QStringLiteral("120"), QStringLiteral("是"),
        QStringLiteral("PY0000"), QStringLiteral("拼音编码"), QStringLiteral("80"),  QStringLiteral("是"),
        QStringLiteral("WB0000"), QStringLiteral("五笔编码"), QStringLiteral("80"),  QStringLiteral("是"),
        QStringLiteral("XXZDID"), QStringLiteral("XXZDID"),   QStringLiteral("40"),  QStringLiteral("否")};
    option.InputFieldBM = QStringLiteral("MC0000");
    option.InputFieldMC = QStringLiteral("MC0000");
    option.InputFieldPYM = QStringLiteral("PY0000");
    option.InputFieldWBM = QStringLiteral("WB0000");
    ui->EditZCMC->setQueryOption(option);
    ui->EditZCMC->InputFieldIndex = svPYM;
    ui->EditZCMC->hide();
    // Enter reaches the picker because eventFilter lets every key but Escape through to it; this
    // signal then finishes the pick. Escape is handled in eventFilter and gives the pick up.
    connect(ui->EditZCMC, &QLineEdit::returnPressed, this, &TfrmYS_CFLR::AcceptPlacePick);

    // These widgets send their key presses through eventFilter first: Space opens the picker on
    // the four place edits, Enter moves on along the path of NextAddressField, and Escape closes
    // the picker.
    for (QWidget* w :
         std::initializer_list<QWidget*>{ui->edBRDZSF, ui->edBRDZS0, ui->edBRDZZ0, ui->edBRDZC0, ui->EdtBRDZ0,
                                         ui->EditBRDH, ui->edBRZY00, ui->ChBAYHYDY, ui->EditZCMC})
        w->installEventFilter(this);
    // The inner line edit of the editable combo box is watched as well as the box, so Enter moves
    // on whichever of the two the key event is delivered to. NextAddressField accepts both.
    ui->edBRZY00->lineEdit()->installEventFilter(this);
}

// The earlier special diseases and the public-health registration under the address.
void TfrmYS_CFLR::buildUnderAddress()
{
    // A separate strip in Panel8, not part of the address panel, so its visibility does not depend
    // on the height that CheckBOtherMessageClick gives PanelDZXX.
    ui->Panel61 = new QWidget(ui->Panel8);
    ui->Panel61->setObjectName(QStringLiteral("Panel61"));
    ui->Panel61->setFixedHeight(24);
    auto* extra = new QHBoxLayout(ui->Panel61);
    extra->setContentsMargins(0, 0, 0, 0);
    ui->PnlLSTSBZ = new QWidget(ui->Panel61);
    ui->PnlLSTSBZ->setObjectName(QStringLiteral("PnlLSTSBZ"));
    auto* history = new QHBoxLayout(ui->PnlLSTSBZ);
    history->setContentsMargins(0, 0, 0, 0);
    history->addWidget(NewLabel("Label66", "历史特殊病种", ui->PnlLSTSBZ));
    ui->EComboBYBTSBZ_OLD = new TExpandComboBox(ui->PnlLSTSBZ);
    ui->EComboBYBTSBZ_OLD->setObjectName(QStringLiteral("EComboBYBTSBZ_OLD"));
    ui->EComboBYBTSBZ_OLD->setMinimumWidth(160);
    history->addWidget(ui->EComboBYBTSBZ_OLD);
    ui->PnlJWXX = new QWidget(ui->Panel61);
    ui->PnlJWXX->setObjectName(QStringLiteral("PnlJWXX"));
    auto* publicHealth = new QHBoxLayout(ui->PnlJWXX);
    publicHealth->setContentsMargins(0, 0, 0, 0);
    publicHealth->addWidget(NewLabel("Label98", "公共卫生重精神病及慢性病人登记", ui->PnlJWXX));
    ui->EcombJWXXDJ = new TExpandComboBox(ui->PnlJWXX);
    ui->EcombJWXXDJ->setObjectName(QStringLiteral("EcombJWXXDJ"));
    ui->EcombJWXXDJ->setMinimumWidth(140);
    publicHealth->addWidget(ui->EcombJWXXDJ);
    extra->addWidget(ui->PnlLSTSBZ);
    extra->addWidget(ui->PnlJWXX);
    extra->addStretch(1);
    // Strip and both halves are hidden separately, so showing one half takes two steps: the half
    // itself and Panel61 around it. RefillEarlierSpecialDiseases tests both levels before it goes
    // to the database.
    ui->PnlLSTSBZ->hide();
    ui->PnlJWXX->hide();
    ui->Panel61->hide();
}

// Creates a button for each entry of the two arrays, sets the start states and connects the
// clicks. The order inside is fixed: Button() finds nothing until the add calls have filled
// m_buttons.
void TfrmYS_CFLR::buildToolbar()
{
    ui->PnlToolbar = new QWidget(this);
    ui->PnlToolbar->setObjectName(QStringLiteral("PnlToolbar"));
    auto* column = new QVBoxLayout(ui->PnlToolbar);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);
    auto add = [this, column](const ButtonDef& d) {
        auto* b = new QPushButton(QString::fromUtf8(d.caption), ui->PnlToolbar);
        b->setObjectName(EncounterCommandName(d.command));
        b->setMinimumWidth(96);
        // The buttons can be reached with Tab but take no focus from a mouse click. The edit being
        // typed in therefore keeps the focus, and a number not yet confirmed in EditGHH or EditBLH
        // is not dropped by the focus-out rule of eventFilter just because a command was clicked.
        b->setFocusPolicy(Qt::TabFocus);
        m_buttons[d.command] = b;
        column->addWidget(b);
    };
    for (const ButtonDef& d : kToolbar)
        add(d);
    column->addStretch(1);
    for (const ButtonDef& d : kToolbarBottom)
        add(d);
    // Start states only: SetCommandVisible and SetCommandEnabled change them later. Hidden buttons
    // take no room in the column, so the buttons around them close up.
    Button(EncounterCommand::btnXKSQD)->hide();
    Button(EncounterCommand::btnLISJYJGCK)->hide();
    Button(EncounterCommand::TbtnYYGH)->setEnabled(false);
    connect(Button(EncounterCommand::TBtnCancel), &QAbstractButton::clicked, this,
            [this] { m_rules->TBtnCancelClick(); });
    connect(Button(EncounterCommand::TBtnRefresh), &QAbstractButton::clicked, this,
            [this] { m_rules->TBtnRefreshClick(); });
    connect(Button(EncounterCommand::TBtnExit), &QAbstractButton::clicked, this, &TfrmYS_CFLR::TBtnExitClick);
    // Has to stay after the two loops, because it connects buttons that it looks up in m_buttons.
    connectDocumentCommands();
}

// The commands of the toolbar that work on the visit's documents, its templates and its
// transfusion request.
void TfrmYS_CFLR::connectDocumentCommands()
{
    // The document commands: a database error ends the command with its message.
    auto guarded = [this](auto&& run) {
        // The returned closure holds its own copy of run, so it stays valid after this method has
        // ended and the local guarded is gone. The window is passed to connect as context, so the
        // connection ends with the window.
        return [this, run] {
            try {
                // No exception may leave a slot and run into Qt's event loop. DbError gets its
                // message box under the window's title; SilentAbort ends the command without a
                // word.
                run();
            } catch (const DbError& e) {
                ShowDBError(windowTitle(), e);
            } catch (const SilentAbort&) {
            }
        };
    };
    // Previous and next share one method of the rules: false steps back, true steps on.
    connect(Button(EncounterCommand::TBtnPrev), &QAbstractButton::clicked, this,
            guarded([this] { m_rules->TBtnLastClick(false); }));
    connect(Button(EncounterCommand::TBtnLast), &QAbstractButton::clicked, this,
            guarded([this] { m_rules->TBtnLastClick(true); }));
    connect(Button(EncounterCommand::TBtnDel), &QAbstractButton::clicked, this, guarded([this] {
                // Without a registration number no visit is loaded, so the command ends before any
                // card is asked for.
                if (m_visit.CurGhxx.GHH000.trimmed().isEmpty())
                    return;
                // The request pages check the card themselves with their own deletions.
                const PageTag tag = ActiveTag();
                const bool ownCheck = tag == PageTag::Exam || tag == PageTag::ExamLN || tag == PageTag::Lab ||
                                      tag == PageTag::LabLN || tag == PageTag::Other;
                if (!ownCheck) {
                    // For the record, the summary and the prescription pages the card is checked
                    // here, before the rules delete anything. If the check fails, the command
                    // stops and the text passed below is the reason given.
                    RequestVisit visit;
                    visit.GHID00 = m_visit.CurGhxx.GHID00;
                    visit.GHH000 = m_visit.CurGhxx.GHH000;
                    visit.BRID00 = m_visit.CurBrxx.BRID00;
                    visit.cardRead = m_visit.CardRead;
                    if (!CardPresentedForCancel(m_db, visit, QStringLiteral("无卡不能删除！")))
                        return;
                }
                // The money of the visit and what the patient's account does not cover are
                // shown again after every deletion on an order page that went to its end
                // (also a line taken out of a prescription being written, or nothing to
                // delete); the summary page does so itself. A deletion that stopped (a
                // refusal, a No, a failure) tells nothing more.
                const bool orders = tag != PageTag::Record && tag != PageTag::Summary;
                // The order of the operands matters: the deletion stands on the left and so runs
                // on every page. With orders in front, the short circuit would skip deletions on
                // the record and summary pages altogether.
                if (m_rules->TBtnDelClick() && orders)
                    m_money->ShowUnpaidAfterChange(DeskMoney::Change::Deleted);
            }));
    connect(Button(EncounterCommand::TBtnAdd), &QAbstractButton::clicked, this,
            guarded([this] { m_commands->TBtnAddClick(); }));
    connect(Button(EncounterCommand::TBtnEdit), &QAbstractButton::clicked, this,
            guarded([this] { m_commands->TBtnEditClick(); }));
    connect(Button(EncounterCommand::TBtnSave), &QAbstractButton::clicked, this,
            guarded([this] { m_commands->TBtnSaveClick(); }));
    connect(Button(EncounterCommand::TBtnCXCF), &QAbstractButton::clicked, this, guarded([this] { TBtnCXCFClick(); }));
    connect(Button(EncounterCommand::TBtnBS), &QAbstractButton::clicked, this, &TfrmYS_CFLR::TBtnBSClick);
    // "血库申请单": a transfusion request window of its own for the visit, beside this one.
    connect(Button(EncounterCommand::btnXKSQD), &QAbstractButton::clicked, this, guarded([this] {
                // Inside an MDI area the parent of this window is its QMdiSubWindow; otherwise the
                // cast gives null and so does area. The new window then has this one as its
                // parent, while in an area it is created without a parent and handed to
                // ShowInMdiArea.
                auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
                QMdiArea* area = sub ? sub->mdiArea() : nullptr;
                auto* window = new TFrmZS_SXSQ00(m_db, area ? nullptr : this);
                // A plain widget with a parent would be drawn inside that parent. The flag makes
                // it a window of its own that still belongs to this one.
                if (!area)
                    window->setWindowFlag(Qt::Window);
                window->setAttribute(Qt::WA_DeleteOnClose);
                // When opening fails, the window has never been shown or closed, so
                // WA_DeleteOnClose does not come into play and it has to be deleted by hand.
                if (!window->OpenForVisit(m_visit.CurGhxx.GHID00, Login().CurDeptNo, Login().CurEmpName)) {
                    delete window;
                    return;
                }
                if (area)
                    ShowInMdiArea(area, window);
                else
                    window->show();
            }));
    // Takes a reference to the rules, so m_rules must be set by now and must live as long as
    // m_templates. The three callbacks below read m_money and m_commands only when they are
    // called, so those may still be made after the toolbar.
    m_templates = std::make_unique<TemplateCommands>(*m_rules, m_pages, this);
    m_templates->RegisterVisitWithWallet = [this] { return RegisterVisitWithWallet(); };
    m_templates->GetUnpaidAmount = [this](const QString& ghh) { return m_money->GetUnpaidAmount(ghh); };
    m_templates->SaveCommand = [this] { m_commands->TBtnSaveClick(); };
    connect(Button(EncounterCommand::TBtnRefrnd), &QAbstractButton::clicked, this,
            guarded([this] { m_templates->TBtnRefrndClick(); }));
    connect(Button(EncounterCommand::TBtnSaveAs), &QAbstractButton::clicked, this,
            guarded([this] { m_templates->TBtnSaveAsClick(); }));
}

// Makes one label for each caption and appends it to m_panels in the same order, so a panel's
// index is its position in kPanelCaptions. Fixed captions and empty value fields take turns for
// most of the bar: panel 2 reads "限号数:" and panel 3 beside it is empty for the number.
void TfrmYS_CFLR::buildStatusBar()
{
    ui->SB = new QStatusBar(this);
    ui->SB->setObjectName(QStringLiteral("SB"));
    ui->SB->setSizeGripEnabled(false);
    // The 15 repeats the size of kPanelCaptions and has to change with it. Inserting a panel
    // shifts the later indexes, and with them what callers of SetStatusPanel write to.
    for (int i = 0; i < 15; ++i) {
        auto* l = new QLabel(QString::fromUtf8(kPanelCaptions[i]), ui->SB);
        l->setObjectName(QStringLiteral("SB_Panel%1").arg(i));
        // Panels 0, 10 and 14 start with 70 pixels because they are empty at first; the others
        // need at least 24 and grow with their text. The last one also gets the stretch and fills
        // the rest of the bar.
        l->setMinimumWidth(i == 0 || i == 10 || i == 14 ? 70 : 24);
        ui->SB->addWidget(l, i == 14 ? 1 : 0);
        m_panels << l;
    }
}
