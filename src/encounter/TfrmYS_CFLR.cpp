#include "encounter/TfrmYS_CFLR.h"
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

namespace {

QLabel* NewLabel(const char* name, const char* text, QWidget* parent)
{
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QLineEdit* NewEdit(const char* name, QWidget* parent, int width = 0)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (width > 0)
        e->setFixedWidth(width);
    return e;
}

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
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    return list;
}

// The command buttons of the toolbar in their order, with their captions as designed;
// the stretch between the working commands and the three at the bottom is marked by
// an empty name.
struct ButtonDef {
    EncounterCommand command;
    const char* caption;
};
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
const ButtonDef kToolbarBottom[] = {
    {EncounterCommand::btnLISJYJGCK, "补挂号(&K)"},
    {EncounterCommand::TbtnYYGH, "挂号预约"},
    {EncounterCommand::TBtnExit, "退  出(&X)"},
};

// Fixed captions of the status bar's panels.
const char* const kPanelCaptions[15] = {"", "浏览", "限号数:", "", "已挂数:", "", "已诊数:", "", "当前挂号信息：",
                                        "", "", "挂号费:", "", "挂号员:", ""};

}  // namespace

// ---------------------------------------------------------------------------------------

TfrmYS_CFLR::TfrmYS_CFLR(DbSession& db, DbSession& journal, QWidget* parent)
    : TfrmOperateModel(parent),
      ui(std::make_unique<Ui>()),
      m_db(db),
      m_journal(journal),
      m_store(std::make_unique<EncounterWindowStore>(db))
{
    setObjectName(QStringLiteral("frmYS_CFLR"));
    setWindowTitle(QStringLiteral("门诊病人就诊"));
    createControllers();
    buildLayout();
    buildHealthLinks();
    m_status = new StatusTimer(db, m_state, [this](int i, const QString& t) { SetStatusPanel(i, t); }, this);
    m_notices = std::make_unique<PopupNotice>(this);

    // The four ways to the next patient.
    for (QWidget* w : std::initializer_list<QWidget*>{ui->EditGHH, ui->EditBLH, ui->EdtKh})
        w->installEventFilter(this);
    connect(Button(EncounterCommand::TBtnReadICK), &QAbstractButton::clicked, this,
            [this] { m_chooser->TBtnReadICKClick(); });

    wireQueue();
    wireEncounterEnd();
    wireRegistrationChanges();

    FormCreate();
}

// The controllers of the visit, each handed the window's session and visit, and what
// the document commands ask of the window.
void TfrmYS_CFLR::createControllers()
{
    DbSession& db = m_db;
    m_rules = std::make_unique<EncounterPageRules>(m_visit, m_pages, *this, db, MessageBoxes());
    m_wallet = std::make_unique<EWallet>(db, m_journal, MessageBoxes(), *this, m_visit);
    m_money = std::make_unique<DeskMoney>(db, MessageBoxes(), *this, *m_wallet, m_visit);
    m_checks = std::make_unique<DeskChecks>(db, m_visit, MessageBoxes());
    m_desk = std::make_unique<DeskRegistration>(db, m_visit, *m_money, this);
    m_desk->patientCaption = [this] { return ui->EditBRXX->text(); };
    m_desk->setStatusPanel = [this](int i, const QString& t) { SetStatusPanel(i, t); };
    m_desk->clearRegistrationHeader = [this] { ClearRegistrationHeader(); };
    m_desk->clearCheckLists = [this] { SetRegistrationCheckLists(QString(), QString()); };
    m_desk->wallet = m_wallet.get();
    m_loader = std::make_unique<VisitLoader>(db, m_visit, *this, m_pages);
    m_chooser = std::make_unique<PatientChooser>(db, &m_journal, m_visit, *this, *m_rules, m_pages, *m_loader,
                                                 *m_checks);
    m_diagnoses = std::make_unique<TDiagnosisLists>();
    m_commands = std::make_unique<TDocumentCommands>(db, m_visit, m_pages, *m_rules, *this, *m_checks, *m_money,
                                                     *m_diagnoses);
    // A desk registration left provisional is written by the visit's save.
    m_commands->saveDeskRegistration = [this] { return m_desk->SaveDeskRegistration(); };
    m_commands->saveFollowUps = [this](int tag) { SaveFollowUps(tag); };
    m_commands->westernKindItem = [this] {
        auto* w = dynamic_cast<TWesternPrescriptionPage*>(m_pages.Page(PageTag::Western));
        return w ? w->KindItem() : -1;
    };
    m_commands->setWesternKindItem = [this](int item) {
        if (auto* w = dynamic_cast<TWesternPrescriptionPage*>(m_pages.Page(PageTag::Western)))
            w->SetKindItem(item);
    };
    m_commands->TcmSyndromes().owner = this;
    m_commands->specialDiseaseChoice = std::make_shared<TSpecialDiseaseWindowChoice>(db, this);
    m_commands->clearStateTexts = [this] {
        for (int tag : {PageTag::Western, PageTag::Herbal})
            if (auto* p = dynamic_cast<TPrescriptionPage*>(m_pages.Page(tag)))
                p->ShowPrescriptionState(QString(), QStringLiteral("1"));
    };
    m_commands->showRecordEntrySheet = [this] {
        auto* sheets = findChild<QTabWidget*>(QStringLiteral("PgConBl"));
        QWidget* browse = sheets ? sheets->findChild<QWidget*>(QStringLiteral("TsBlnr")) : nullptr;
        QWidget* entry = sheets ? sheets->findChild<QWidget*>(QStringLiteral("TsCz")) : nullptr;
        if (browse && entry && sheets->currentWidget() == browse && sheets->isTabVisible(sheets->indexOf(browse)))
            sheets->setCurrentWidget(entry);
    };
}

// The header with the address panel over the page control, the toolbar on its right and
// the status bar below.
void TfrmYS_CFLR::buildLayout()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    ui->Panel8 = new QWidget(this);
    ui->Panel8->setObjectName(QStringLiteral("Panel8"));
    auto* top = new QVBoxLayout(ui->Panel8);
    top->setContentsMargins(2, 0, 2, 0);
    top->setSpacing(0);
    buildHeader();
    buildAddressPanel();
    top->addWidget(ui->PnlHeader);
    top->addWidget(ui->PanelDZXX);
    top->addWidget(ui->Panel61);
    top->addStretch(1);
    ui->Panel8->setFixedHeight(85);
    root->addWidget(ui->Panel8);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(2);
    ui->PgConCF = new QTabWidget(this);
    ui->PgConCF->setObjectName(QStringLiteral("PgConCF"));
    ui->PgConCF->setDocumentMode(true);
    connect(ui->PgConCF, &QTabWidget::currentChanged, this, &TfrmYS_CFLR::onSheetChanged);
    body->addWidget(ui->PgConCF, 1);
    // The observation beds, from the menu of the sheets' tabs.
    ui->N33 = new QAction(QStringLiteral("留观床位情况"), this);
    ui->N33->setObjectName(QStringLiteral("N33"));
    connect(ui->N33, &QAction::triggered, this, &TfrmYS_CFLR::N33Click);
    ui->PgConCF->tabBar()->addAction(ui->N33);
    ui->PgConCF->tabBar()->setContextMenuPolicy(Qt::ActionsContextMenu);
    buildToolbar();
    body->addWidget(ui->PnlToolbar);
    root->addLayout(body, 1);
    buildStatusBar();
    root->addWidget(ui->SB);
}

// "候  诊(&G)": the accepted patient opens as a registration number typed into EditGHH.
void TfrmYS_CFLR::wireQueue()
{
    m_queue = std::make_unique<QueueCalls>(m_db, m_visit, *m_rules, this);
    m_queue->showRegistrationNumber = [this](const QString& ghh) {
        ui->ChkGhh->setChecked(true);
        ui->EditGHH->setText(ghh);
    };
    m_queue->loadRegistration = [this](const QString& ghh) {
        ui->EditGHH->setText(ghh);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(ui->EditGHH, &enter);
    };
    m_queue->openQueueRegistration = [this](const QString& ghh) {
        switch (m_chooser->OpenQueueRegistration(ghh)) {
        case PatientChooser::QueueOpen::Opened: return 0;
        case PatientChooser::QueueOpen::Refused: return 1;
        case PatientChooser::QueueOpen::Again: return 2;
        }
        return 1;
    };
    connect(Button(EncounterCommand::TBtnHz), &QAbstractButton::clicked, this, [this] { TBtnHzClick(); });
}

// "诊  结(&J)" and "等  待(&K)": the patient let go, the next one taken.
void TfrmYS_CFLR::wireEncounterEnd()
{
    m_end = std::make_unique<EncounterEnd>(m_db, m_visit, *m_rules, *m_money, *m_checks);
    m_end->saveEdit = [this] { return m_commands->TBtnSaveClick(); };
    m_end->clearCardNumber = [this] { ui->EdtKh->clear(); };
    m_end->openInClinicAppointment = [this] { MenuItemOSZJYYClick(); };
    m_end->clearVisit = [this] {
        ClearPatientHeader();
        ClearRegistrationHeader();
        if (!Login().ViewOnlyDoctor)
            m_pages.ResetPage(PageTag::All);
    };
    m_end->callNextPatient = [this](bool autoCall) { m_queue->TBtnHzClick(autoCall); };
    m_end->bookNextVisit = [this](const QString& BRID00, const QString& name, const QString& cardFaceNo) {
        BookNextVisit(BRID00, name, cardFaceNo);
    };
    connect(Button(EncounterCommand::TBtnZJ), &QAbstractButton::clicked, this, [this] { m_end->TBtnZJClick(); });
    connect(Button(EncounterCommand::BitBtn1), &QAbstractButton::clicked, this, [this] { m_end->BitBtn1Click(); });
}

// "补挂号(&K)" and "转挂号(&V)".
void TfrmYS_CFLR::wireRegistrationChanges()
{
    // "补挂号(&K)": the patient registered once more, the old queue entry finished.
    m_supplement = std::make_unique<TSupplementaryRegistration>(m_db, m_visit, *m_rules, *m_desk);
    m_supplement->saveEdit = [this] { return m_commands->TBtnSaveClick(); };
    m_supplement->clearRegistrationHeader = [this] { ClearRegistrationHeader(); };
    m_supplement->resetPages = [this] { m_pages.ResetPage(PageTag::All); };
    m_supplement->showNumbers = [this](const QString& ghh, const QString& blh) {
        ui->EditGHH->setText(ghh);
        ui->EditBLH->setText(blh);
    };
    m_supplement->showRecordSheet = [this] {
        m_pages.SetActiveTag(PageTag::Record);
        ShowSheet(PageTag::Record);
    };
    connect(Button(EncounterCommand::btnLISJYJGCK), &QAbstractButton::clicked, this, [this] {
        try {
            m_supplement->btnLISJYJGCKClick();
        } catch (const DbError& e) {
            ShowDBError(windowTitle(), e);
        } catch (const SilentAbort&) {
        }
    });
    // "转挂号(&V)": the registration moved; one kept by this doctor opens again.
    m_transfer = std::make_unique<TRegistrationTransfer>(m_visit);
    m_transfer->dialogOwner = [this] { return DialogOwner(); };
    m_transfer->cardText = [this] { return ui->EdtKh->text(); };
    m_transfer->setCardText = [this](const QString& text) { ui->EdtKh->setText(text); };
    m_transfer->openByCard = [this] {
        QChar enter(CardEnterKey);
        m_chooser->EdtKhKeyPress(ui->EdtKh, enter);
    };
    m_transfer->openByRegistrationNo = [this](const QString& ghh) { m_chooser->OpenTransferredRegistration(ghh); };
    m_transfer->clearHeaders = [this] {
        ClearPatientHeader();
        ClearRegistrationHeader();
    };
    connect(Button(EncounterCommand::TBtnGHZK), &QAbstractButton::clicked, this, [this] {
        try {
            m_transfer->TBtnGHZKClick();
        } catch (const DbError& e) {
            ShowDBError(windowTitle(), e);
        } catch (const SilentAbort&) {
        }
    });
}

TfrmYS_CFLR::~TfrmYS_CFLR()
{
    m_notices->Close();
    // The pages reach the visit and the frame, which end with this object, before the
    // widget part of it closes the window: the window is hidden, and the focus leaves the
    // pages, while both are still there.
    hide();
    if (QWidget* focus = focusWidget())
        focus->clearFocus();
    // The sheets go now too, so that nothing of them is left to hear of the window's end.
    delete ui->PgConCF;
    ui->PgConCF = nullptr;
}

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
    m_buttons[EncounterCommand::TBtnReadICK] = readCard;
    row->addWidget(readCard);
    ui->ChkGhh = new QCheckBox(QStringLiteral("挂号号："), ui->PnlHeader);
    ui->ChkGhh->setObjectName(QStringLiteral("ChkGhh"));
    ui->ChkGhh->setChecked(true);
    row->addWidget(ui->ChkGhh);
    ui->EditGHH = NewEdit("EditGHH", ui->PnlHeader, 110);
    row->addWidget(ui->EditGHH);
    ui->ChkBLH = new QCheckBox(QStringLiteral("病历号："), ui->PnlHeader);
    ui->ChkBLH->setObjectName(QStringLiteral("ChkBLH"));
    row->addWidget(ui->ChkBLH);
    ui->EditBLH = NewEdit("EditBLH", ui->PnlHeader, 110);
    row->addWidget(ui->EditBLH);
    connect(ui->ChkGhh, &QCheckBox::clicked, this, [this] { ChkBLHClick(ui->ChkGhh); });
    connect(ui->ChkBLH, &QCheckBox::clicked, this, [this] { ChkBLHClick(ui->ChkBLH); });
    row->addWidget(NewLabel("Label4", "费别", ui->PnlHeader));
    ui->EditBRFB = NewEdit("EditBRFB", ui->PnlHeader, 70);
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
    ui->BtnYGCF->hide();
    ui->BtnMXB->hide();
    ui->BtnFYJK->hide();
}

void TfrmYS_CFLR::buildAddressPanel()
{
    ui->PanelDZXX = new QWidget(ui->Panel8);
    ui->PanelDZXX->setObjectName(QStringLiteral("PanelDZXX"));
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
    ui->edBRZY00->setEditable(true);
    ui->edBRZY00->setFixedWidth(76);
    for (const char* job : {"干部", "工人", "农民", "学生", "离退休", "待业", "无", "个体", "医生", "婴儿", "儿童", "教师",
                            "教授", "工程师", "技术员", "营业员", "售货员", "服务员", "厨师", "司机", "军人", "职工",
                            "临时工", "家务", "新生儿", "其他"})
        ui->edBRZY00->addItem(QString::fromUtf8(job));
    ui->edBRZY00->setCurrentIndex(-1);
    ui->ChBAYHYDY = new QCheckBox(QStringLiteral("运动员"), ui->PanelDZXX);
    ui->ChBAYHYDY->setObjectName(QStringLiteral("ChBAYHYDY"));
    ui->RadioGQY = new QWidget(ui->PanelDZXX);
    ui->RadioGQY->setObjectName(QStringLiteral("RadioGQY"));
    auto* radios = new QHBoxLayout(ui->RadioGQY);
    radios->setContentsMargins(0, 0, 0, 0);
    ui->RadioGQYGroup = new QButtonGroup(ui->RadioGQY);
    ui->RadioGQYGroup->setObjectName(QStringLiteral("RadioGQYGroup"));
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
    for (QWidget* w : std::initializer_list<QWidget*>{ui->Label81, ui->EdtBRDZ0, ui->Label80, ui->edBRDZSF, ui->Label83, ui->edBRDZS0, ui->Label85,
                                                      ui->edBRDZZ0, ui->Label86, ui->edBRDZC0, ui->Label84, ui->EditBRDH, ui->Label87, ui->edBRZY00,
                                                      ui->ChBAYHYDY, ui->RadioGQY, ui->CheckBOtherMessage})
        first->addWidget(w, w == ui->EdtBRDZ0 ? 1 : 0);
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
    ui->EditZCMC->setObjectName(QStringLiteral("EditZCMC"));
    TQueryOption option;
    option.TableName = QStringLiteral("BM_BRXXZD");
    option.RecordNumber = 30;
    option.FieldNumber = 4;
    option.FieldList = {QStringLiteral("MC0000"), QStringLiteral("地点名称"), QStringLiteral("120"), QStringLiteral("是"),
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
    connect(ui->EditZCMC, &QLineEdit::returnPressed, this, &TfrmYS_CFLR::AcceptPlacePick);

    for (QWidget* w : std::initializer_list<QWidget*>{ui->edBRDZSF, ui->edBRDZS0, ui->edBRDZZ0, ui->edBRDZC0, ui->EdtBRDZ0, ui->EditBRDH, ui->edBRZY00,
                                                      ui->ChBAYHYDY, ui->EditZCMC})
        w->installEventFilter(this);
    ui->edBRZY00->lineEdit()->installEventFilter(this);
}

// The earlier special diseases and the public-health registration under the address.
void TfrmYS_CFLR::buildUnderAddress()
{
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
    ui->PnlLSTSBZ->hide();
    ui->PnlJWXX->hide();
    ui->Panel61->hide();
}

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
        b->setFocusPolicy(Qt::TabFocus);
        m_buttons[d.command] = b;
        column->addWidget(b);
    };
    for (const ButtonDef& d : kToolbar)
        add(d);
    column->addStretch(1);
    for (const ButtonDef& d : kToolbarBottom)
        add(d);
    Button(EncounterCommand::btnXKSQD)->hide();
    Button(EncounterCommand::btnLISJYJGCK)->hide();
    Button(EncounterCommand::TbtnYYGH)->setEnabled(false);
    connect(Button(EncounterCommand::TBtnCancel), &QAbstractButton::clicked, this, [this] { m_rules->TBtnCancelClick(); });
    connect(Button(EncounterCommand::TBtnRefresh), &QAbstractButton::clicked, this, [this] { m_rules->TBtnRefreshClick(); });
    connect(Button(EncounterCommand::TBtnExit), &QAbstractButton::clicked, this, &TfrmYS_CFLR::TBtnExitClick);
    connectDocumentCommands();
}

// The commands of the toolbar that work on the visit's documents, its templates and its
// transfusion request.
void TfrmYS_CFLR::connectDocumentCommands()
{
    // The document commands: a database error ends the command with its message.
    auto guarded = [this](auto&& run) {
        return [this, run] {
            try {
                run();
            } catch (const DbError& e) {
                ShowDBError(windowTitle(), e);
            } catch (const SilentAbort&) {
            }
        };
    };
    connect(Button(EncounterCommand::TBtnPrev), &QAbstractButton::clicked, this,
            guarded([this] { m_rules->TBtnLastClick(false); }));
    connect(Button(EncounterCommand::TBtnLast), &QAbstractButton::clicked, this,
            guarded([this] { m_rules->TBtnLastClick(true); }));
    connect(Button(EncounterCommand::TBtnDel), &QAbstractButton::clicked, this, guarded([this] {
                if (m_visit.CurGhxx.GHH000.trimmed().isEmpty())
                    return;
                // The request pages check the card themselves with their own deletions.
                const int tag = ActiveTag();
                const bool ownCheck = tag == PageTag::Exam || tag == PageTag::ExamLN || tag == PageTag::Lab ||
                                      tag == PageTag::LabLN || tag == PageTag::Other;
                if (!ownCheck) {
                    TRequestVisit visit;
                    visit.GHID00 = m_visit.CurGhxx.GHID00;
                    visit.GHH000 = m_visit.CurGhxx.GHH000;
                    visit.BRID00 = m_visit.CurBrxx.BRID00;
                    visit.cardRead = m_visit.CardRead;
                    if (!CardPresentedForCancel(m_db, visit, QStringLiteral("无卡不能删除！")))
                        return;
                }
                // The money of the visit is shown again after a deletion of its orders (the
                // summary page does so itself); a refusal or a No changes no amount and
                // tells nothing more.
                const bool orders = tag != PageTag::Record && tag != PageTag::Summary;
                const Money before = orders ? m_money->GetUnpaidAmount(m_visit.CurGhxx.GHH000) : Money();
                m_rules->TBtnDelClick();
                if (orders)
                    m_money->ShowUnpaidAfterChange(DeskMoney::Change::Deleted,
                                                   m_money->GetUnpaidAmount(m_visit.CurGhxx.GHH000) != before);
            }));
    connect(Button(EncounterCommand::TBtnAdd), &QAbstractButton::clicked, this,
            guarded([this] { m_commands->TBtnAddClick(); }));
    connect(Button(EncounterCommand::TBtnEdit), &QAbstractButton::clicked, this,
            guarded([this] { m_commands->TBtnEditClick(); }));
    connect(Button(EncounterCommand::TBtnSave), &QAbstractButton::clicked, this,
            guarded([this] { m_commands->TBtnSaveClick(); }));
    connect(Button(EncounterCommand::TBtnCXCF), &QAbstractButton::clicked, this,
            guarded([this] { TBtnCXCFClick(); }));
    connect(Button(EncounterCommand::TBtnBS), &QAbstractButton::clicked, this, &TfrmYS_CFLR::TBtnBSClick);
    // "血库申请单": a transfusion request window of its own for the visit, beside this one.
    connect(Button(EncounterCommand::btnXKSQD), &QAbstractButton::clicked, this, guarded([this] {
                auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
                QMdiArea* area = sub ? sub->mdiArea() : nullptr;
                auto* window = new TFrmZS_SXSQ00(m_db, area ? nullptr : this);
                if (!area)
                    window->setWindowFlag(Qt::Window);
                window->setAttribute(Qt::WA_DeleteOnClose);
                if (!window->OpenForVisit(m_visit.CurGhxx.GHID00, Login().CurDeptNo, Login().CurEmpName)) {
                    delete window;
                    return;
                }
                if (area)
                    ShowInMdiArea(area, window);
                else
                    window->show();
            }));
    m_templates = std::make_unique<TTemplateCommands>(*m_rules, m_pages, this);
    m_templates->RegisterVisitWithWallet = [this] { return RegisterVisitWithWallet(); };
    m_templates->GetUnpaidAmount = [this](const QString& ghh) { return m_money->GetUnpaidAmount(ghh); };
    m_templates->SaveCommand = [this] { Commands().TBtnSaveClick(); };
    connect(Button(EncounterCommand::TBtnRefrnd), &QAbstractButton::clicked, this,
            guarded([this] { m_templates->TBtnRefrndClick(); }));
    connect(Button(EncounterCommand::TBtnSaveAs), &QAbstractButton::clicked, this,
            guarded([this] { m_templates->TBtnSaveAsClick(); }));
}

void TfrmYS_CFLR::buildStatusBar()
{
    ui->SB = new QStatusBar(this);
    ui->SB->setObjectName(QStringLiteral("SB"));
    ui->SB->setSizeGripEnabled(false);
    for (int i = 0; i < 15; ++i) {
        auto* l = new QLabel(QString::fromUtf8(kPanelCaptions[i]), ui->SB);
        l->setObjectName(QStringLiteral("SB_Panel%1").arg(i));
        l->setMinimumWidth(i == 0 || i == 10 || i == 14 ? 70 : 24);
        ui->SB->addWidget(l, i == 14 ? 1 : 0);
        m_panels << l;
    }
}

QAbstractButton* TfrmYS_CFLR::Button(EncounterCommand c) const
{
    auto it = m_buttons.find(c);
    return it == m_buttons.end() ? nullptr : it->second;
}

QLabel* TfrmYS_CFLR::Panel(int index) const
{
    return m_panels.value(index);
}

int TfrmYS_CFLR::ScreenWidth() const
{
    if (m_screenWidth > 0)
        return m_screenWidth;
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 0;
}

// ---- pages -------------------------------------------------------------------------------

void TfrmYS_CFLR::AddPage(IEncounterPage* page, QWidget* sheet)
{
    if (!page || !sheet)
        return;
    const TEncounterSheet* def = EncounterSheetOf(page->Tag());
    if (!def)
        return;
    sheet->setObjectName(QString::fromLatin1(def->name));
    m_pages.Add(page);
    page->Attach(m_rules.get());
    m_sheets.insert(page->Tag(), sheet);
    // At its place in the sheet order.
    int index = 0;
    for (const TEncounterSheet& s : EncounterSheets()) {
        if (s.tag == page->Tag())
            break;
        if (m_sheets.contains(s.tag))
            ++index;
    }
    m_syncingSheets = true;
    ui->PgConCF->insertTab(index, sheet, SheetCaption(page->Tag()));
    ui->PgConCF->setTabVisible(index, SheetDecided(page->Tag()));
    m_syncingSheets = false;
    FollowSheetInView();
    page->ApplySettings(m_pageSettings);
    connectDiagnosisGrids(sheet);
}

void TfrmYS_CFLR::FollowSheetInView()
{
    if (const int current = tagOfSheet(ui->PgConCF->currentWidget()); current >= 0)
        m_pages.SetActiveTag(current);
}

void TfrmYS_CFLR::DecideSheet(int tag, bool visible)
{
    m_sheetDecided.insert(tag, visible);
}

QString TfrmYS_CFLR::SheetCaption(int tag) const
{
    if (m_sheetCaption.contains(tag))
        return m_sheetCaption.value(tag);
    const TEncounterSheet* def = EncounterSheetOf(tag);
    return def ? QString::fromUtf8(def->caption) : QString();
}

void TfrmYS_CFLR::SetSheetCaption(int tag, const QString& caption)
{
    m_sheetCaption.insert(tag, caption);
    if (QWidget* sheet = sheetOfTag(tag))
        ui->PgConCF->setTabText(ui->PgConCF->indexOf(sheet), caption);
}

int TfrmYS_CFLR::tagOfSheet(QWidget* sheet) const
{
    for (auto it = m_sheets.cbegin(); it != m_sheets.cend(); ++it)
        if (it.value() == sheet)
            return it.key();
    return -1;
}

QWidget* TfrmYS_CFLR::sheetOfTag(int tag) const
{
    return m_sheets.value(tag);
}

void TfrmYS_CFLR::applySheetVisibility()
{
    m_syncingSheets = true;
    for (auto it = m_sheets.cbegin(); it != m_sheets.cend(); ++it)
        ui->PgConCF->setTabVisible(ui->PgConCF->indexOf(it.value()), SheetDecided(it.key()));
    m_syncingSheets = false;
}

void TfrmYS_CFLR::onSheetChanged(int index)
{
    if (m_syncingSheets || index < 0)
        return;
    const int tag = tagOfSheet(ui->PgConCF->widget(index));
    if (tag >= 0)
        m_rules->SheetShown(tag);
}

// ---- IEncounterView ------------------------------------------------------------------------

bool TfrmYS_CFLR::CommandEnabled(EncounterCommand c) const
{
    QAbstractButton* b = Button(c);
    return b && b->isEnabled();
}

void TfrmYS_CFLR::SetCommandEnabled(EncounterCommand c, bool enabled)
{
    if (QAbstractButton* b = Button(c))
        b->setEnabled(enabled);
}

void TfrmYS_CFLR::SetCommandVisible(EncounterCommand c, bool visible)
{
    if (QAbstractButton* b = Button(c))
        b->setVisible(visible);
}

void TfrmYS_CFLR::SetCommandCaption(EncounterCommand c, const QString& caption)
{
    if (QAbstractButton* b = Button(c))
        b->setText(caption);
}

void TfrmYS_CFLR::SetStatusPanel(int index, const QString& text)
{
    if (QLabel* l = Panel(index))
        l->setText(text);
}

void TfrmYS_CFLR::SetMainStatusText(const QString& text)
{
    SetMainStatusPanel(MainPanel::Hint, text);
}

bool TfrmYS_CFLR::MainActionEnabled(const QString& name) const
{
    return MainCommandEnabled(name);
}

void TfrmYS_CFLR::ShowSheet(int tag)
{
    QWidget* sheet = sheetOfTag(tag);
    if (!sheet || !SheetVisible(tag))
        return;
    const int index = ui->PgConCF->indexOf(sheet);
    if (ui->PgConCF->currentIndex() == index)
        m_rules->SheetShown(tag);
    else
        ui->PgConCF->setCurrentIndex(index);
}

bool TfrmYS_CFLR::SheetVisible(int tag) const
{
    QWidget* sheet = sheetOfTag(tag);
    return sheet && ui->PgConCF->isTabVisible(ui->PgConCF->indexOf(sheet));
}

void TfrmYS_CFLR::SetSheetVisible(int tag, bool visible)
{
    DecideSheet(tag, visible);
    if (QWidget* sheet = sheetOfTag(tag)) {
        m_syncingSheets = true;
        ui->PgConCF->setTabVisible(ui->PgConCF->indexOf(sheet), visible);
        m_syncingSheets = false;
    }
}

std::vector<int> TfrmYS_CFLR::VisibleSheetTags() const
{
    std::vector<int> tags;
    for (int i = 0; i < ui->PgConCF->count(); ++i)
        if (ui->PgConCF->isTabVisible(i))
            tags.push_back(tagOfSheet(ui->PgConCF->widget(i)));
    return tags;
}

void TfrmYS_CFLR::SetAddressReadOnly(const TAddressReadOnly& s)
{
    const QColor readOnly = DelphiColour(WsParams.YS_READONLYCOLOR);
    auto paint = [&](QWidget* w, bool ro) {
        QPalette p = w->palette();
        p.setColor(QPalette::Base, ro ? readOnly : QGuiApplication::palette().color(QPalette::Base));
        w->setPalette(p);
    };
    ui->EdtBRDZ0->setReadOnly(s.fullAddressReadOnly);
    paint(ui->EdtBRDZ0, s.fullAddressReadOnly);
    for (QLineEdit* e : {ui->edBRDZSF, ui->edBRDZS0, ui->edBRDZZ0, ui->edBRDZC0, ui->EditBRDH}) {
        e->setReadOnly(s.editsReadOnly);
        paint(e, s.editsReadOnly);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{ui->RadioGQY, ui->ChBAYHYDY, ui->edBRZY00, ui->ChLBZDFF, ui->ChLBZLFA}) {
        w->setEnabled(s.listsEnabled);
        paint(w, !s.listsEnabled);
    }
}

void TfrmYS_CFLR::ShowAddress(const TPatientAddress& a)
{
    ui->EdtBRDZ0->setText(a.full);
    ui->edBRDZSF->setText(a.province);
    ui->edBRDZS0->setText(a.city);
    ui->edBRDZZ0->setText(a.county);
    ui->edBRDZC0->setText(a.village);
    if (QAbstractButton* r = ui->RadioGQYGroup->button(a.region))
        r->setChecked(true);
    ui->ChBAYHYDY->setChecked(a.athlete);
    ui->edBRZY00->setCurrentText(a.occupation);
    ui->EditBRDH->setText(a.phone);
}

void TfrmYS_CFLR::PlacePhoneAfterAddress()
{
    m_addressRow->removeWidget(ui->Label84);
    m_addressRow->removeWidget(ui->EditBRDH);
    const int at = m_addressRow->indexOf(ui->EdtBRDZ0) + 1;
    m_addressRow->insertWidget(at, ui->Label84);
    m_addressRow->insertWidget(at + 1, ui->EditBRDH);
}

int TfrmYS_CFLR::RegionIndex() const
{
    return ui->RadioGQYGroup->checkedId();
}

void TfrmYS_CFLR::SetRecordNumberEnabled(bool enabled)
{
    ui->EditBLH->setEnabled(enabled);
}

void TfrmYS_CFLR::FocusCardNumber()
{
    ui->EdtKh->setFocus(Qt::OtherFocusReason);
}

void TfrmYS_CFLR::ShowPopupMessage(const QString& text)
{
    m_notices->ShowPopupMessage(text);
}

// ---- IVisitView ----------------------------------------------------------------------------

QWidget* TfrmYS_CFLR::fieldWidget(VisitField field) const
{
    switch (field) {
    case VisitField::EdtKh: return ui->EdtKh;
    case VisitField::EditGHH: return ui->EditGHH;
    case VisitField::EditBLH: return ui->EditBLH;
    case VisitField::EditBRFB: return ui->EditBRFB;
    case VisitField::EditBRXX: return ui->EditBRXX;
    case VisitField::EdtBRDZ0: return ui->EdtBRDZ0;
    case VisitField::edBRDZSF: return ui->edBRDZSF;
    case VisitField::edBRDZS0: return ui->edBRDZS0;
    case VisitField::edBRDZZ0: return ui->edBRDZZ0;
    case VisitField::edBRDZC0: return ui->edBRDZC0;
    case VisitField::EditBRDH: return ui->EditBRDH;
    case VisitField::edBRZY00: return ui->edBRZY00;
    }
    return nullptr;
}

TRecordPatientPanel TfrmYS_CFLR::RecordPatientPanel() const
{
    TRecordPatientPanel p;
    p.province = ui->edBRDZSF->text();
    p.city = ui->edBRDZS0->text();
    p.county = ui->edBRDZZ0->text();
    p.village = ui->edBRDZC0->text();
    p.fullAddress = ui->EdtBRDZ0->text();
    p.occupation = ui->edBRZY00->currentText();
    p.phone = ui->EditBRDH->text();
    p.region = RegionIndex();
    p.athlete = ui->ChBAYHYDY->isChecked();
    p.ZDFF00 = EncounterLookups::GetCheckListText(ui->ChLBZDFF);
    p.ZLFA00 = EncounterLookups::GetCheckListText(ui->ChLBZLFA);
    return p;
}

QString TfrmYS_CFLR::FieldText(VisitField field) const
{
    if (field == VisitField::edBRZY00)
        return ui->edBRZY00->currentText();
    auto* edit = qobject_cast<QLineEdit*>(fieldWidget(field));
    return edit ? edit->text() : QString();
}

void TfrmYS_CFLR::SetFieldText(VisitField field, const QString& text)
{
    if (field == VisitField::edBRZY00) {
        if (text.isEmpty())
            ui->edBRZY00->setCurrentIndex(-1);
        ui->edBRZY00->setEditText(text);
        return;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(fieldWidget(field)))
        edit->setText(text);
}

void TfrmYS_CFLR::FocusField(VisitField field, bool selectAll)
{
    QWidget* w = fieldWidget(field);
    if (!w)
        return;
    w->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(w); edit && selectAll)
        edit->selectAll();
}

void TfrmYS_CFLR::SetRegionIndex(int index)
{
    if (QAbstractButton* r = ui->RadioGQYGroup->button(index)) {
        r->setChecked(true);
        return;
    }
    // No item of that index: none checked.
    ui->RadioGQYGroup->setExclusive(false);
    for (QAbstractButton* b : ui->RadioGQYGroup->buttons())
        b->setChecked(false);
    ui->RadioGQYGroup->setExclusive(true);
}

void TfrmYS_CFLR::SetAthlete(bool checked)
{
    ui->ChBAYHYDY->setChecked(checked);
}

void TfrmYS_CFLR::SetRegistrationCheckLists(const QString& ZDFF00, const QString& ZLFA00)
{
    EncounterLookups::SetCheckListFromText(ui->ChLBZDFF, ZDFF00);
    EncounterLookups::SetCheckListFromText(ui->ChLBZLFA, ZLFA00);
}

void TfrmYS_CFLR::ShowPageIndex(int index)
{
    if (index >= 0 && index < ui->PgConCF->count() && ui->PgConCF->isTabVisible(index))
        ui->PgConCF->setCurrentIndex(index);
}

void TfrmYS_CFLR::ApplyPageSettings()
{
    m_pages.ApplySettings(m_pageSettings);
}

void TfrmYS_CFLR::ShowPatientCaption()
{
    m_money->ShowPatientCaption();
}

void TfrmYS_CFLR::ShowCardReadCaption()
{
    m_money->ShowCardReadCaption();
}

bool TfrmYS_CFLR::RegisterAtDesk()
{
    return m_desk->RegisterAtDesk();
}

bool TfrmYS_CFLR::SaveDeskRegistration()
{
    return m_desk->SaveDeskRegistration();
}

bool TfrmYS_CFLR::RegisterVisitWithWallet()
{
    return m_desk->RegisterVisitWithWallet();
}

void TfrmYS_CFLR::OpenResidentHealthRecord()
{
    m_links->OpenResidentHealthRecord(HealthLinkVisit());
}

void TfrmYS_CFLR::ClickModify()
{
    if (QAbstractButton* b = Button(EncounterCommand::TBtnEdit))
        b->click();
}

void TfrmYS_CFLR::RefillEarlierSpecialDiseases()
{
    if (!ui->Panel61->isVisibleTo(this) || !ui->PnlLSTSBZ->isVisibleTo(this))
        return;
    EncounterLookups lookups(m_db, m_visit);
    const auto diseases = lookups.LoadEarlierSpecialDiseases(m_visit.CurBrxx.BRID00, m_visit.CurGhxx.GHID00);
    ui->EComboBYBTSBZ_OLD->clear();
    ui->EComboBYBTSBZ_OLD->Values.clear();
    for (const auto& d : diseases) {
        ui->EComboBYBTSBZ_OLD->addItem(d.name);
        ui->EComboBYBTSBZ_OLD->Values << d.code;
    }
}

// ---- the money of the header --------------------------------------------------------------

void TfrmYS_CFLR::SetPatientCaption(const QString& text)
{
    ui->EditBRXX->setText(text);
}

void TfrmYS_CFLR::ShowPatientContact(const TPatientContact& contact)
{
    ui->ChBAYHYDY->setChecked(contact.athlete);
    ui->EditBRDH->setText(contact.phone);
    ui->edBRZY00->setCurrentText(contact.occupation);
}

void TfrmYS_CFLR::ShowPatientAddress()
{
    ShowAddress(PatientAddressOf(m_visit.CurBrxx, m_state.CurPatientOccupation));
}

QString TfrmYS_CFLR::AppendEmployeeInsuranceText(const QString& caption)
{
    return EncounterLookups(m_db, m_visit).AppendEmployeeInsuranceText(caption);
}

QString TfrmYS_CFLR::AppendResidentInsuranceText(const QString& caption)
{
    return EncounterLookups(m_db, m_visit).AppendResidentInsuranceText(caption);
}

int TfrmYS_CFLR::ActiveTag() const
{
    return m_pages.ActiveTag();
}

void TfrmYS_CFLR::SetPrescriptionStateText(int tag, const QString& text)
{
    if (tag != PageTag::Western && tag != PageTag::Herbal && tag != PageTag::Narcotic)
        return;
    if (IEncounterPage* page = m_pages.Page(tag))
        page->ShowChargedState(text);
}

void TfrmYS_CFLR::ShowPickupSlip(const QList<TPickupRow>& rows)
{
    TfrmYs_Qyxxxs::Open(this, rows);
}

// ---- creation --------------------------------------------------------------------------------

void TfrmYS_CFLR::FormCreate()
{
    LoadDoctorSettings();
    ClearRegistrationHeader();
    m_pageSettings.overPeriodReasonColumn = WsParams.YS_SFXSCQYY;
    m_pageSettings.categoryTreeLN = WsParams.YS_JYXMLRFS == QStringLiteral("1");
    m_state.DiagnosisRemarkCodes = m_store->ReadDiagnosisRemarkCodes();
    m_pageSettings.remarkChecklist = !m_state.DiagnosisRemarkCodes.isEmpty();
    m_state.FExcludedItemIds = QStringLiteral("-1");
}

void TfrmYS_CFLR::LoadDoctorSettings()
{
    m_pageSettings.drugSpecWide = WsParams.YK_YYGXH == QStringLiteral("13");
    m_pageSettings.hideCommonDiagnosisMenus = WsParams.YS_BSYGRZD;
    m_pageSettings.drugNameEditable = WsParams.YS_CFLLSFKXGMC;
    m_state.FDoctorId = QString::number(Login().CurEmpNo);
    m_state.FDeptId = QString::number(Login().CurDeptNo);

    const EncounterWindowStore::TDoctorClass cls = m_store->ReadDoctorClass(Login().CurEmpNo);
    m_state.FDoctorClass = cls.code;
    m_state.FDoctorClassName = cls.name;
    m_state.FDoctorClassGrade = cls.grade;

    if (WsParams.YS_CYPBYSYXDKYSBHC != QStringLiteral("N"))
        m_state.CardReadAllowed = WsParams.YS_CYPBYSYXDKYSBHC.contains(u',' + QString::number(Login().CurEmpNo) + u',');

    m_visit.ClearEditFlagsAtCreation();
    ClearCurOperYwdh(m_visit.CurOperYwdh);

    if (const auto decoction = m_store->ReadDefaultDecoction()) {
        m_state.FDefaultDecoctionId = decoction->id;
        m_state.FDefaultDecoctionName = decoction->name;
    }

    m_state.FPrescriberLevels = m_store->ReadPrescriberLevels(m_state.FDoctorId);
    m_state.FMayPrescribeNarcotics = m_store->MayPrescribeNarcotics(m_state.FPrescriberLevels);
    m_state.EmpHomeDeptNo = m_store->ReadHomeDepartment(m_state.FDoctorId);
    m_state.FDeptInterfaceNo = m_store->ReadDepartmentInterfaceNo(m_state.FDeptId);
}

// ---- show, activation and close --------------------------------------------------------------

void TfrmYS_CFLR::FormShow()
{
    for (const TShowStep& step : EncounterShowSteps())
        step.run(*this, *ui);
    // Every page takes the show's decisions for its own controls.
    m_pages.ApplySettings(m_pageSettings);
    applySheetVisibility();
}

void TfrmYS_CFLR::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    // The show steps run once, when the window first appears. A maximised child is hidden
    // and shown again whenever another child of the main window comes forward (the history
    // window its own button opens, for one): running them again would drop the patient
    // and the visit the doctor is working on.
    if (e->spontaneous() || m_shown)
        return;
    m_shown = true;
    try {
        FormShow();
    } catch (const SilentAbort&) {
    } catch (const DbError& error) {
        ShowDBError(windowTitle(), error);
    }
}

void TfrmYS_CFLR::FormActivate()
{
    TfrmOperateModel::FormActivate();
    for (IEncounterPage* page : m_pages.Pages())
        page->WindowActivated();
    // The charging desk may have taken a deposit while the doctor worked elsewhere.
    try {
        m_money->RefreshPatientBalance();
    } catch (const DbError& error) {
        ShowDBError(windowTitle(), error);
    }
}

bool TfrmYS_CFLR::FormCloseQuery()
{
    if (m_rules->IsAnyPageEditing()) {
        // A No ends the close here: the fee question must not override it and lose the edit.
        if (!AskYesNo(QStringLiteral("病人诊疗未结束,是否要放弃？"), QStringLiteral("询问")))
            return false;
    }
    if (!m_visit.CurGhxx.GHH000.isEmpty() && !m_visit.CurGhxx.FeeCollected)
        return ShowYesNo(QStringLiteral("挂号费用未收，真的退出吗？"), QStringLiteral("询问"));
    return true;
}

void TfrmYS_CFLR::FormClose()
{
    m_status->Stop();
    m_state.FLabSpecialtyList.clear();
    RollbackQuietly(m_db);
    if (WsParams.YS_SFSYDTPASSXT == YesNoM::Yes)
        DrugReviewDtywzx(3, 0, QString());
    else if (WsParams.YS_SFSYDTPASSXT == YesNoM::M)
        DrugReviewDtywzx(1, 0, QString());
    m_visit.ReportCard.CardId = DbId::none();
    m_visit.ReportCard.CardBrowseOnly = false;
    // The abandoned edit ends with the window; no other window may take it for open.
    m_visit.ClearPageEditFlags();
    m_notices->Close();
}

void TfrmYS_CFLR::closeEvent(QCloseEvent* e)
{
    if (!FormCloseQuery()) {
        e->ignore();
        return;
    }
    FormClose();
    TfrmOperateModel::closeEvent(e);
}

void TfrmYS_CFLR::N33Click()
{
    TFrmYS_LGCWQK::Open(m_db, this);
}

void TfrmYS_CFLR::ChkBLHClick(QCheckBox* clicked)
{
    if (clicked == ui->ChkBLH)
        ui->ChkGhh->setChecked(!ui->ChkBLH->isChecked());
    else
        ui->ChkBLH->setChecked(!ui->ChkGhh->isChecked());
    ui->EditBLH->setVisible(ui->ChkBLH->isChecked());
    ui->EditGHH->setVisible(ui->ChkGhh->isChecked());
}

void TfrmYS_CFLR::TBtnBSClick()
{
    if (WsParams.YS_BRJZBSCXSFXDK) {
        QString cardNo, patientId, faceNo;
        int empNo = 0;
        if (!ReadICCard(QStringLiteral("1"), cardNo, empNo, patientId, faceNo)) {
            ShowWarning(QStringLiteral("请先读卡,才能查询!"));
            return;
        }
        if (DbId::fromText(patientId) != m_visit.CurBrxx.BRID00) {
            ShowWarning(QStringLiteral("此卡非当前病人的卡,请重新读卡!"));
            return;
        }
    }
    if (m_visit.CurBrxx.BRBLH0.trimmed().isEmpty()) {
        ShowInfo(QStringLiteral("没有指定病人，无法查询该病人的病史！"));
        return;
    }
    // The history window is the main window's child: it opens in the area this window is in.
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    if (!area) {
        ShowError(UnregisteredWindowText(QStringLiteral("frmYs_Bscx_gr")));
        return;
    }
    // The history window follows this window's patient as long as this window lives.
    const QPointer<TfrmYS_CFLR> self(this);
    OpenMdiWindow(area, QStringLiteral("frmYs_Bscx_gr"), [self](QWidget* window) {
        if (auto* history = dynamic_cast<IEncounterPatientWindow*>(window)) {
            history->SetEncounterPatient([self] { return self ? self->Visit().CurBrxx.BRID00 : DbId::none(); });
            history->SetEncounterVisit([self]() -> const VisitContext* { return self ? &self->Visit() : nullptr; });
        }
    });
}

void TfrmYS_CFLR::TBtnExitClick()
{
    if (WsParams.YS_JKXXDZ_NEW != QStringLiteral("N")) {
        OpenHealthInformationPage();
        return;
    }
    if (DBHospitalID >= QStringLiteral("A")) {
        if (m_visit.CurBrxx.BRID00.isNone() || m_visit.CurBrxx.BRID00.value() == 0) {
            ShowInfo(QStringLiteral("没有指定病人，无法预约登记！"));
            return;
        }
        // The booking window loads the patient and the doctor's coming periods itself and
        // says so when there is nothing to book.
        TFrmYs_Hzbrgh_gd::Open(m_db, this, m_visit.CurBrxx.BRID00.toString());
        return;
    }
    if (!m_rules->IsAnyPageEditing() ||
        ShowYesNo(QStringLiteral("正在给病人进行诊疗，是否放弃保存并退出"), QStringLiteral("退出确认"))) {
        m_notices->Close();
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->close();
        else
            close();
    }
}

void TfrmYS_CFLR::OpenHealthInformationPage()
{
    const QString prefix = SysParameter ? SysParameter->GetCS(QStringLiteral("JK_JMJKKHQZ"), QStringLiteral("N"))
                                        : QStringLiteral("N");
    const std::optional<QString> card = m_store->HealthCardId(m_visit.CurBrxx, prefix);
    if (!card)
        return;
    const QString cardId = *card;
    WsParams.YS_JKXXDZ_NEW_5 = cardId;
    const QString url = WsParams.YS_JKXXDZ_NEW.section(u';', 0, 0) + QStringLiteral("org=") +
                        EncounterLookups::EncodeDigits(WsParams.YS_JKXXDZ_NEW_2) + QStringLiteral("&user=") +
                        EncounterLookups::EncodeDigits(WsParams.YS_JKXXDZ_NEW_3) + QStringLiteral("&key=") +
                        EncounterLookups::EncodeDigits(WsParams.YS_JKXXDZ_NEW_4) + QStringLiteral("&ssid=") + EncounterLookups::EncodeDigits(cardId) +
                        QStringLiteral("&idno=") + EncounterLookups::EncodeDigits(m_visit.CurBrxx.BRZJBH);
    // The address is one argument of the browser, never a command line of its own.
    StartOutsideProgram(EncounterLookups::GetBrowserPath(), {url});
}

void TfrmYS_CFLR::TBtnHzClick()
{
    m_queue->TBtnHzClick();
}

void TfrmYS_CFLR::SaveFollowUps(int tag)
{
    const auto parameter = [](const char* name, const char* fallback) {
        const QString d = QString::fromLatin1(fallback);
        return SysParameter ? SysParameter->GetCS(QString::fromLatin1(name), d) : d;
    };
    auto* kind = findChild<QComboBox*>(QStringLiteral("ExCBox_CZ_YYLB"));
    if (tag == PageTag::Western && kind && kind->count() > 0 &&
        parameter("YS_XCYCFKJHSFTSDJYYXX", "N") == QStringLiteral("Y") &&
        (kind->currentText().contains(u'不') || kind->currentText().trimmed().isEmpty()) &&
        ShowYesNo(QStringLiteral("是否要对病人进行预约登记？"), QStringLiteral("预约登记"))) {
        ShowSheet(PageTag::Record);
        if (QAbstractButton* edit = Button(EncounterCommand::TBtnEdit); edit && edit->isEnabled())
            edit->click();
        if (kind->isVisible() && kind->isEnabled())
            kind->setFocus();
    }
    if (WsParams.YS_SFTSJXXCYY &&
        ShowYesNo(QStringLiteral("是否为该病人下次看病预约？"), QStringLiteral("询问")))
        BookNextVisit(m_visit.CurBrxx.BRID00.toString(), m_visit.CurBrxx.BRXM00, m_visit.CurBrxx.KMH000);
    const QString chronic = WsParams.YS_SFSYMXBJK.trimmed();
    const double visit = double(m_visit.CurGhxx.GHID00.value());
    if ((chronic == QStringLiteral("Y") || chronic == QStringLiteral("D") ||
         (chronic == QStringLiteral("M") && ActiveTag() == PageTag::Record)) &&
        ChronicCheckMXB(0, 0, visit))
        ChronicSendMXB(0, 0, visit);
}

void TfrmYS_CFLR::BookNextVisit(const QString& BRID00, const QString& name, const QString& cardFaceNo)
{
    if (WsParams.MZHS_SFQYYYGHXT == YesNoM::Yes) {
        auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
        if (QMdiArea* area = sub ? sub->mdiArea() : nullptr)
            OpenAppointmentDesk(area);
        else
            ShowError(UnregisteredWindowText(QStringLiteral("FrmYYGH")));
        return;
    }
    if (WsParams.YY_JKZLIP == QStringLiteral("N") || BRID00.trimmed().isEmpty() || BRID00.trimmed() == QStringLiteral("0"))
        return;
    // The address is one argument of the browser; the patient's name travels encoded.
    const QString url = WsParams.YY_JKZLIP + QStringLiteral("empid=") + QUrl::toPercentEncoding(Login().CurCardNo) +
                        QStringLiteral("&cname=") + QString::fromLatin1(QUrl::toPercentEncoding(name)) +
                        QStringLiteral("&cardid=") + QString::fromLatin1(QUrl::toPercentEncoding(cardFaceNo));
    StartOutsideProgram(WsParams.IEPath.isEmpty() ? EncounterLookups::GetBrowserPath() : WsParams.IEPath, {url});
}

// ---- header --------------------------------------------------------------------------------

void TfrmYS_CFLR::ClearPatientHeader()
{
    m_loader->ClearPatientHeader();
}

void TfrmYS_CFLR::ClearRegistrationHeader()
{
    m_loader->ClearRegistrationHeader();
}

void TfrmYS_CFLR::SetRecordImeNames()
{
    m_loader->SetRecordImeNames();
}

void TfrmYS_CFLR::ShowTodayCounts()
{
    m_status->ShowTodayCounts();
}

// ---- the address panel ---------------------------------------------------------------------

void TfrmYS_CFLR::CheckBOtherMessageClick()
{
    const TOtherInfoLayout l = OtherInfoLayout(ui->CheckBOtherMessage->isChecked());
    ui->PanelDZXX->setFixedHeight(l.panelDZXX);
    for (QWidget* w : std::initializer_list<QWidget*>{ui->LblZDFF, ui->ChLBZDFF, ui->LblZLFA, ui->ChLBZLFA})
        w->setVisible(l.listsVisible);
    ui->Panel8->setFixedHeight(l.panel8);
}

void TfrmYS_CFLR::OpenPlacePicker(int level)
{
    QLineEdit* edit = level == 1 ? ui->edBRDZSF : level == 2 ? ui->edBRDZS0 : level == 3 ? ui->edBRDZZ0 : level == 4 ? ui->edBRDZC0 : nullptr;
    // Outside the record's edit the address is read-only: nothing to pick into.
    if (!edit || edit->isReadOnly())
        return;
    m_state.FAddressPickLevel = level;
    const TPlaceFilter f = PlacePickerFilter(level, m_state);
    ui->EditZCMC->QueryOption().FilterStr = f.filter;
    ui->EditZCMC->QueryOption().FilterValues = f.values;
    ui->EditZCMC->SelectedValues.clear();
    if (level == 2 || level == 3)
        ui->EditZCMC->setText(edit->text().trimmed());
    else if (level == 4)
        ui->EditZCMC->setText(edit->text());
    ui->EditZCMC->setGeometry(edit->geometry());
    ui->EditZCMC->show();
    ui->EditZCMC->raise();
    ui->EditZCMC->setFocus(Qt::OtherFocusReason);
}

void TfrmYS_CFLR::AcceptPlacePick()
{
    const int level = m_state.FAddressPickLevel;
    if (level == 0)
        return;
    const QString name = ui->EditZCMC->SelectedValues.value(0);
    const QString id = ui->EditZCMC->SelectedValues.value(3);
    ui->EditZCMC->setText(name);
    QLineEdit* edit = level == 1 ? ui->edBRDZSF : level == 2 ? ui->edBRDZS0 : level == 3 ? ui->edBRDZZ0 : ui->edBRDZC0;
    if (AcceptPlace(m_state, level, name, id))
        edit->setText(name);
    ui->EditZCMC->clear();
    ui->EditZCMC->SelectedValues.clear();
    ui->EditZCMC->hide();
    QWidget* next = level == 1 ? ui->edBRDZS0 : level == 2 ? ui->edBRDZZ0 : level == 3 ? ui->edBRDZC0 : HistoryEdit();
    if (next)
        next->setFocus(Qt::OtherFocusReason);
    m_state.FAddressPickLevel = 0;
}

QWidget* TfrmYS_CFLR::HistoryEdit() const
{
    const IEncounterPage* record = m_pages.Page(PageTag::Record);
    return record ? record->HistoryEditor() : nullptr;
}

QWidget* TfrmYS_CFLR::NextAddressField(QWidget* from) const
{
    if (from == ui->edBRDZSF)
        return ui->edBRDZS0;
    if (from == ui->edBRDZS0)
        return ui->CheckBOtherMessage->isChecked() ? static_cast<QWidget*>(ui->edBRDZZ0) : HistoryEdit();
    if (from == ui->edBRDZZ0)
        return ui->edBRDZC0;
    if (from == ui->edBRDZC0)
        return ui->EditBRDH;
    if (from == ui->EditBRDH || from == ui->edBRZY00 || from == ui->edBRZY00->lineEdit() || from == ui->ChBAYHYDY)
        return HistoryEdit();
    if (from == ui->EdtBRDZ0 && WsParams.YS_YSSFBJDZDXX == YesNoM::M) {
        // That layout hides the city edit the path would go to: the next field shown.
        for (QWidget* w : std::initializer_list<QWidget*>{ui->edBRDZS0, ui->edBRDZZ0, ui->edBRDZC0, ui->EditBRDH})
            if (w->isVisibleTo(ui->PanelDZXX))
                return w;
    }
    return nullptr;
}

bool TfrmYS_CFLR::FormKeyDown(QKeyEvent* e)
{
    if (e->modifiers() == Qt::AltModifier && e->key() == Qt::Key_R) {
        QAbstractButton* readCard = Button(EncounterCommand::TBtnReadICK);
        if (!readCard || !readCard->isEnabled())
            return TfrmOperateModel::FormKeyDown(e);
        m_chooser->TBtnReadICKClick();
        return true;
    }
    if (e->modifiers() != Qt::NoModifier && e->modifiers() != Qt::KeypadModifier)
        return TfrmOperateModel::FormKeyDown(e);
    const int k = e->key();
    if (k == Qt::Key_F7) {
        ui->EditGHH->setEnabled(true);
        ui->EditGHH->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    // F1 only while a record is modified (not while a new one is written); F4 and F5 while
    // the other requests are edited or in front.
    if (k == Qt::Key_F1 && m_visit.EditFlagRecord == 1) {
        if (IEncounterPage* record = m_pages.Page(PageTag::Record))
            return record->FunctionKey(k);
        return false;
    }
    if ((k == Qt::Key_F4 || k == Qt::Key_F5) &&
        (m_visit.EditFlagOther != 0 || m_pages.ActiveTag() == PageTag::Other)) {
        if (IEncounterPage* other = m_pages.Page(PageTag::Other))
            return other->FunctionKey(k);
        return false;
    }
    // Otherwise F4 is the western sheet's injection card, wherever the focus is in the window.
    if (k == Qt::Key_F4) {
        if (IEncounterPage* western = m_pages.Page(PageTag::Western))
            return western->FunctionKey(k);
        return false;
    }
    if (k != Qt::Key_F8 && k != Qt::Key_F9 && k != Qt::Key_Escape)
        return TfrmOperateModel::FormKeyDown(e);
    bool handled = false;
    for (int tag : {PageTag::Western, PageTag::Herbal, PageTag::Narcotic}) {
        IEncounterPage* page = m_pages.Page(tag);
        if (!page || page->EditFlag() == 0)
            continue;
        handled = true;
        if (k == Qt::Key_F9) {
            if (auto* rx = dynamic_cast<TPrescriptionPage*>(page); rx && rx->pharmacy)
                rx->pharmacy->setFocus(Qt::ShortcutFocusReason);
            continue;
        }
        const QString state = k == Qt::Key_Escape ? QStringLiteral("1") : QStringLiteral("2");
        if (auto* western = dynamic_cast<TWesternPrescriptionPage*>(page))
            western->RemoveLinesOf(state);
        else if (auto* herbal = dynamic_cast<THerbalPrescriptionPage*>(page))
            herbal->RemoveLinesOf(state);
    }
    // Esc still reaches the control (a picker closes its list).
    return handled && k != Qt::Key_Escape;
}

bool TfrmYS_CFLR::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::FocusOut && (watched == ui->EditGHH || watched == ui->EditBLH)) {
        // Leaving a number edit for another control drops a number typed and not confirmed
        // with Enter; the window losing the focus (a box, another window) keeps it.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (watched == ui->EditGHH && ui->EditGHH->text().trimmed() != m_visit.CurGhxx.GHH000.trimmed())
                ui->EditGHH->setText(m_visit.CurGhxx.GHH000);
            if (watched == ui->EditBLH && ui->EditBLH->text() != m_visit.CurBrxx.BRBLH0)
                ui->EditBLH->setText(m_visit.CurBrxx.BRBLH0);
        }
        return TfrmOperateModel::eventFilter(watched, e);
    }
    if (e->type() != QEvent::KeyPress)
        return TfrmOperateModel::eventFilter(watched, e);
    auto* key = static_cast<QKeyEvent*>(e);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == ui->EditGHH || watched == ui->EditBLH) {
        if (!enter)
            return false;
        if (watched == ui->EditGHH)
            m_chooser->EditGHHKeyDown(key->key());
        else
            m_chooser->EditBLHKeyDown(key->key());
        return true;
    }
    if (watched == ui->EdtKh) {
        // An Alt combination is a command whose button may be disabled: it types nothing
        // into the card number.
        if (key->modifiers() & Qt::AltModifier)
            return !key->text().isEmpty();
        // The magnetic-card routine sees every key; Enter ends an entry.
        QChar typed = enter ? QChar(CardEnterKey) : (key->text().isEmpty() ? QChar() : key->text().at(0));
        if (typed.isNull())
            return false;
        m_chooser->EdtKhKeyPress(ui->EdtKh, typed);
        return enter;
    }
    if (watched == ui->EditZCMC) {
        if (key->key() == Qt::Key_Escape) {
            QLineEdit* edit = m_state.FAddressPickLevel == 1   ? ui->edBRDZSF
                              : m_state.FAddressPickLevel == 2 ? ui->edBRDZS0
                              : m_state.FAddressPickLevel == 3 ? ui->edBRDZZ0
                                                               : ui->edBRDZC0;
            ui->EditZCMC->clear();
            ui->EditZCMC->hide();
            m_state.FAddressPickLevel = 0;
            edit->setFocus(Qt::OtherFocusReason);
            return true;
        }
        return false;
    }
    auto* w = qobject_cast<QWidget*>(watched);
    if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
        const int level = w == ui->edBRDZSF ? 1 : w == ui->edBRDZS0 ? 2 : w == ui->edBRDZZ0 ? 3 : w == ui->edBRDZC0 ? 4 : 0;
        if (level > 0 && !static_cast<QLineEdit*>(w)->isReadOnly()) {
            OpenPlacePicker(level);
            return true;
        }
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (QWidget* next = NextAddressField(w)) {
            next->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return TfrmOperateModel::eventFilter(watched, e);
}

void TfrmYS_CFLR::BtnYGCFClick()
{
    if (m_visit.CurGhxx.GHH000.trimmed().isEmpty())
        return;
    TfrmYS_YGCFLR::Open(this, m_db, m_visit, ui->EditBRXX->text());
}

void TfrmYS_CFLR::BitnNLXGClick()
{
    if (!m_visit.IsVisitOpen())
        return;
    QWidget* w = nullptr;
    try {
        w = CreateRegisteredWindow(QStringLiteral("TfrmYs_BRNLXG"), this);
    } catch (const std::exception&) {
        w = nullptr;
    }
    auto* dialog = dynamic_cast<IPatientDialog*>(w);
    if (!dialog) {
        delete w;
        ShowError(UnregisteredWindowText(QStringLiteral("frmYs_BRNLXG")));
        return;
    }
    dialog->SetPatientId(m_visit.CurBrxx.BRID00.toString());
    int result = QDialog::Rejected;
    if (auto* d = qobject_cast<QDialog*>(w))
        result = RunModal(d);
    delete w;
    if (result != QDialog::Accepted)
        return;
    // The corrected age and sex go into the patient line.
    try {
        if (const auto corrected = m_store->ReadPatientAgeAndSex(m_visit.CurBrxx.BRID00)) {
            m_visit.CurBrxx.BRNL00 = corrected->age;
            m_visit.CurBrxx.BRXB00 = corrected->sex;
        }
        m_money->ShowPatientCaption();
    } catch (const DbError& error) {
        ShowDBError(windowTitle(), error);
    }
}

// ---- cancellation ------------------------------------------------------------------------

void TfrmYS_CFLR::TBtnCXCFClick()
{
    const int tag = m_pages.ActiveTag();
    if (tag != PageTag::Western && tag != PageTag::Herbal && tag != PageTag::Narcotic) {
        if (IEncounterPage* page = m_pages.ActivePage())
            page->CancelChargedDocument();
        return;
    }
    // The prescription pages' current prescription, cancelled by the request rules that
    // also take its derived requests along.
    auto* other = qobject_cast<TOtherItemsPage*>(sheetOfTag(PageTag::Other));
    TRequestVisit visit = other ? other->CurrentVisit() : TRequestVisit{};
    if (!other) {
        visit.GHID00 = m_visit.CurGhxx.GHID00;
        visit.GHH000 = m_visit.CurGhxx.GHH000;
        visit.BRID00 = m_visit.CurBrxx.BRID00;
        visit.doctorId = Login().CurEmpNo;
        visit.deptId = Login().CurDeptNo;
        visit.cardRead = m_visit.CardRead;
    }
    if (!CardPresentedForCancel(m_db, visit, QStringLiteral("无卡不能冲销！")))
        return;
    const QString number = tag == PageTag::Western  ? m_visit.CurOperYwdh.WesternCFLSH0
                           : tag == PageTag::Herbal ? m_visit.CurOperYwdh.HerbalCFLSH0
                                                    : m_visit.CurOperYwdh.NarcoticCFLSH0;
    TRequestProcs procs;
    if (CancelPrescriptionDocument(m_db, procs, number, tag, visit, windowTitle()))
        m_pages.ShowPage(tag);
}

// ---- registration ------------------------------------------------------------------------

void AddPrescriptionPages(TfrmYS_CFLR& window)
{
    // Each sheet is its own page and goes with the window.
    auto* western = new TWesternPrescriptionPage();
    western->OrderGate = [&window](const QString& origin) { window.Commands().CheckNewOrderAllowed(origin); };
    western->SaveCommand = [&window] { window.Commands().TBtnSaveClick(); };
    window.AddPage(western, western);
    auto* herbal = new THerbalPrescriptionPage();
    window.AddPage(herbal, herbal);
    auto* narcotic = new TWesternPrescriptionPage(nullptr, PageTag::Narcotic);
    window.AddPage(narcotic, narcotic);
}

// "检验检查报告查询" of the record page: the PACS viewer's latest exam of the patient where
// the hospital wants it at once, else the report query window loaded with the patient.
void OpenPatientReports(DbSession& db, DbId patient)
{
    const auto parameter = [](const char* name, const char* fallback) {
        const QString d = QString::fromLatin1(fallback);
        return SysParameter ? SysParameter->GetCS(QString::fromLatin1(name), d) : d;
    };
    if (parameter("YS_BLBJJMYJJYJCBGSFZJTCPACSJM", "N") == QStringLiteral("Y")) {
        TResultRequest r;
        r.patientId = patient.isNone() ? QString() : patient.toString();
        OpenImageTextReport(db, r);
        return;
    }
    QWidget* created = CreateRegisteredWindow(QStringLiteral("TFrm_JYJCBGCX"), nullptr);
    if (!created) {
        ShowError(UnregisteredWindowText(QStringLiteral("Frm_JYJCBGCX")));
        return;
    }
    created->setAttribute(Qt::WA_DeleteOnClose);
    created->setWindowTitle(parameter("YS_BSYJCDJYJCBGCXCKMC", "0") == QStringLiteral("1") ? QStringLiteral("超声图文报告")
                                                                                      : QStringLiteral("检验检查报告查询"));
    if (auto* window = dynamic_cast<IEncounterPatientWindow*>(created))
        window->SetEncounterPatient([patient] { return patient; });
    created->show();
}

void AddRecordSheet(TfrmYS_CFLR& window)
{
    auto* page = new TRecordPage(window.Diagnoses());
    TfrmYS_CFLR* w = &window;
    // The patient panel belongs to the window; the record's save writes it.
    page->PatientPanel = [w]() -> std::optional<TRecordPatientPanel> { return w->RecordPatientPanel(); };
    page->PatientPanelSaved = [w](const TRecordPatientPanel& p) {
        const YesNoM mode = WsParams.YS_YSSFBJDZDXX;
        if (mode == YesNoM::Yes) {
            w->Visit().CurBrxx.SFYDY0 = p.athlete ? QStringLiteral("Y") : QStringLiteral("N");
            w->Visit().CurBrxx.BRSZSF = p.province.trimmed();
            w->Visit().CurBrxx.BRSZS0 = p.city.trimmed();
            w->Visit().CurBrxx.BRSZZ0 = p.county.trimmed();
            w->Visit().CurBrxx.BRSZC0 = p.village.trimmed();
            w->Visit().CurBrxx.BRJTDZ = RecordPanelAddress(p);
            w->Visit().CurBrxx.BRSZQY = QString::number(p.region);
            w->Visit().CurBrxx.BRDH00 = p.phone.trimmed();
            w->Visit().State.CurPatientOccupation = p.occupation.trimmed();
            w->ShowAddress(PatientAddressOf(w->Visit().CurBrxx, w->Visit().State.CurPatientOccupation));
        } else if (mode == YesNoM::M) {
            w->Visit().CurBrxx.BRJTDZ = p.fullAddress.trimmed();
            w->Visit().CurBrxx.BRDH00 = p.phone;
        }
    };
    page->FocusPhone = [w] { w->FocusField(VisitField::EditBRDH, false); };
    page->OpenAllergies = [w] { TfrmZS_GMJBSLQK::Open(w, w->Session(), w->Visit()); };
    page->OpenHealthNet = [w] { w->HealthLinks().N_JMJKXXWClick(w->HealthLinkVisit()); };
    page->OpenPatientReports = [w] { OpenPatientReports(w->Session(), w->Visit().CurBrxx.BRID00); };
    page->WindowCaption = [w] { return w->windowTitle(); };
    page->PrintLabRequests = [w] { PrintVisitLabSheets(w->Session(), w->Visit().CurGhxx.GHID00.toDb(), w); };
    page->OpenPreparations = [w] {
        TFrmYS_BYZJTS notice(w->Session(), w);
        if (notice.QueryPreparations(w->Visit().CurGhxx.GHID00.toString()) > 0)
            RunModal(&notice);
        else
            ShowWarning(QStringLiteral("无此诊断对应的本院制剂！"));
    };
    window.AddPage(page, page);
}

void AddRequestPages(TfrmYS_CFLR& window)
{
    // The sheet is the page and goes with the window.
    auto* other = new TOtherItemsPage;
    window.AddPage(other, other);
    // The detail items of a line being entered are maintained on the saved request.
    other->saveVisit = [&window] {
        window.Button(EncounterCommand::TBtnSave)->click();
        return window.Visit().EditFlagOther == 0;
    };
    // An execution of the page may have charged the deposit.
    other->refreshBalance = [&window] {
        try {
            window.MoneyRules().RefreshPatientBalance();
        } catch (const DbError& error) {
            ShowDBError(window.windowTitle(), error);
        }
    };
    // The special-disease window of the clinical record, for the request pages.
    auto specialDisease = std::make_shared<TSpecialDiseaseWindowChoice>(window.Session(), &window);
    auto* exam = new TExamPage;
    window.AddPage(exam, exam);
    exam->refreshBalance = other->refreshBalance;
    exam->specialDiseaseChoice = specialDisease;
    exam->saveVisit = [&window] { window.Button(EncounterCommand::TBtnSave)->click(); };
    auto* examCatalogue = new TExamCataloguePage;
    window.AddPage(examCatalogue, examCatalogue);
    examCatalogue->specialDiseaseChoice = specialDisease;
    examCatalogue->refreshBalance = other->refreshBalance;
    auto* lab = new TLabPage;
    window.AddPage(lab, lab);
    lab->saveVisit = [&window] {
        window.Visit().State.LabKeySavePending = true;
        window.Button(EncounterCommand::TBtnSave)->click();
        window.Visit().State.LabKeySavePending = false;  // also when the button was off
    };
    lab->specialDiseaseChoice = specialDisease;
    // The request interface of the laboratory system while it is connected in mode "Y".
    lab->lisLink.objects = []() -> ILisObjects* {
        return LisConnected && WsParams.XT_GZYJJYXTJK == LabInterface::First ? &ConnectedLisObjects() : nullptr;
    };
    lab->printSheets = [&window](const QStringList& groups) { PrintLabSheets(window.Session(), groups, &window); };
    auto* labCatalogue = new TLabCataloguePage;
    window.AddPage(labCatalogue, labCatalogue);
    labCatalogue->printSheets = lab->printSheets;
    labCatalogue->lisLink = lab->lisLink;
    labCatalogue->specialDiseaseChoice = specialDisease;
    labCatalogue->refreshBalance = other->refreshBalance;
}

void AddSummaryPage(TfrmYS_CFLR& window)
{
    // The sheet is the page and goes with the window.
    auto* summary = new TVisitSummaryPage;
    window.AddPage(summary, summary);
    summary->balanceChanged = [&window] { window.MoneyRules().ShowUnpaidAfterChange(DeskMoney::Change::Deleted); };
    if (auto* lab = dynamic_cast<TLabPage*>(window.Pages().Page(PageTag::Lab)))
        summary->lisLink = &lab->lisLink;
}

void TfrmYS_CFLR::SetCardioRegistration(std::shared_ptr<ICardioRegistration> cardio)
{
    m_cardio = std::move(cardio);
    m_desk->cardio = m_cardio.get();
    m_commands->cardio = m_cardio.get();
    m_commands->cardioOwner = this;
}

void RegisterEncounterWindows(std::shared_ptr<ICardioRegistration> cardio)
{
    // The windows the encounter's links open by class name (the web page, the health-net prompt).
    RegisterPrescriptionWindows();
    // The record prints of this window and of the history windows print the visit's open
    // prescriptions through the prescription folder's routine.
    SetUnpaidPrescriptionPrinter([](DbSession& db, DbId visit) {
        return !visit.isNone() && PrintUnpaidPrescriptions(db, visit.value());
    });
    RegisterWindowClass(QStringLiteral("TfrmYS_CFLR"), [cardio](QWidget* parent) -> QWidget* {
        try {
            auto* window = new TfrmYS_CFLR(frmDB->DBHis, frmDB->Journal, parent);
            window->SetCardioRegistration(cardio);
            AddRecordSheet(*window);
            AddPrescriptionPages(*window);
            AddRequestPages(*window);
            AddSummaryPage(*window);
            return window;
        } catch (const DbError& e) {
            ShowDBError(QStringLiteral("门诊病人就诊"), e);
            throw SilentAbort();
        }
    });
}
