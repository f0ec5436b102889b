#include "encounter/TfrmYS_CFLR.h"
#include "common/PageTag.h"
#include "login/ProgramSettings.h"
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
#include "prescription/NoticeWindows.h"
#include "prescription/TFrmYS_OSZJYY.h"
#include "prescription/PrescriptionPages.h"
#include "prescription/PrescriptionPrint.h"
#include "prescription/TfrmYS_YGCFLR.h"
#include "record/DiagnosisLists.h"
#include "record/RecordPage.h"
#include "record/DiseaseKindWindowChoice.h"
#include "requests/RequestPageSet.h"
#include "prescription/PrescriptionPageSet.h"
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

// ---------------------------------------------------------------------------------------

TfrmYS_CFLR::TfrmYS_CFLR(DbSession& db, DbSession& journal, QWidget* parent)
    : TfrmOperateModel(parent), ui(std::make_unique<Ui>()), m_db(db), m_journal(journal),
      m_store(std::make_unique<EncounterWindowStore>(db))
{
    setObjectName(QStringLiteral("frmYS_CFLR"));
    setWindowTitle(QStringLiteral("门诊病人就诊"));
    createControllers();
    buildLayout();
    buildHealthLinks();
    m_status = new StatusTimer(
        db, m_state, [this](int i, const QString& t) { SetStatusPanel(i, t); }, this);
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
    m_checks->HideReadCardButton = [this] { SetCommandVisible(EncounterCommand::TBtnReadICK, false); };
    m_desk = std::make_unique<DeskRegistration>(db, m_visit, *m_money, this);
    m_desk->patientCaption = [this] { return ui->EditBRXX->text(); };
    m_desk->setStatusPanel = [this](int i, const QString& t) { SetStatusPanel(i, t); };
    m_desk->clearRegistrationHeader = [this] { ClearRegistrationHeader(); };
    m_desk->clearCheckLists = [this] { SetRegistrationCheckLists(QString(), QString()); };
    m_desk->wallet = m_wallet.get();
    m_loader = std::make_unique<VisitLoader>(db, m_visit, *this, m_pages);
    m_chooser =
        std::make_unique<PatientChooser>(db, &m_journal, m_visit, *this, *m_rules, m_pages, *m_loader, *m_checks);
    m_diagnoses = std::make_unique<DiagnosisLists>(WsParams);
    m_commands =
        std::make_unique<DocumentCommands>(db, m_visit, m_pages, *m_rules, *this, *m_checks, *m_money, *m_diagnoses);
    // A desk registration left provisional is written by the visit's save.
    m_commands->saveDeskRegistration = [this] { return m_desk->SaveDeskRegistration(); };
    m_commands->saveFollowUps = [this](PageTag tag) { SaveFollowUps(tag); };
    m_commands->westernKindItem = [this] {
        auto* w = dynamic_cast<IPrescriptionSheet*>(m_pages.Page(PageTag::Western));
        return w ? w->KindItem() : -1;
    };
    m_commands->setWesternKindItem = [this](int item) {
        if (auto* w = dynamic_cast<IPrescriptionSheet*>(m_pages.Page(PageTag::Western)))
            w->SetKindItem(item);
    };
    m_commands->TcmSyndromes().owner = this;
    m_commands->specialDiseaseChoice = std::make_shared<SpecialDiseaseWindowChoice>(db, this);
    m_commands->clearStateTexts = [this] {
        for (PageTag tag : {PageTag::Western, PageTag::Herbal})
            if (auto* p = dynamic_cast<IPrescriptionSheet*>(m_pages.Page(tag)))
                p->ShowPrescriptionState(QString(), QStringLiteral("1"));
    };
    m_commands->showRecordEntrySheet = [this] { ShowRecordEntrySheet(); };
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
        case PatientChooser::QueueOpen::Opened:
            return 0;
        case PatientChooser::QueueOpen::Refused:
            return 1;
        case PatientChooser::QueueOpen::Again:
            return 2;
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
    m_supplement = std::make_unique<SupplementaryRegistration>(m_db, m_visit, *m_rules, *m_desk);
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
    m_transfer = std::make_unique<RegistrationTransfer>(m_visit);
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

// ---- creation --------------------------------------------------------------------------------

void TfrmYS_CFLR::FormCreate()
{
    LoadDoctorSettings();
    ClearRegistrationHeader();
    m_pageSettings.overPeriodReasonColumn = WsParams.YS_SFXSCQYY;
    m_pageSettings.categoryTreeLN = WsParams.YS_JYXMLRFS;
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

    const EncounterWindowStore::DoctorSettings read =
        m_store->ReadDoctorSettings(Login().CurEmpNo, m_state.FDoctorId, m_state.FDeptId);
    const EncounterWindowStore::DoctorClass& cls = read.doctorClass;
    m_state.FDoctorClass = cls.code;
    m_state.FDoctorClassName = cls.name;
    m_state.FDoctorClassGrade = cls.grade;

    if (WsParams.YS_CYPBYSYXDKYSBHC != QStringLiteral("N"))
        m_state.CardReadAllowed = WsParams.YS_CYPBYSYXDKYSBHC.contains(u',' + QString::number(Login().CurEmpNo) + u',');

    m_visit.ClearEditFlagsAtCreation();
    ClearCurOperYwdh(m_visit.CurOperYwdh);

    if (const auto& decoction = read.decoction) {
        m_state.FDefaultDecoctionId = decoction->id;
        m_state.FDefaultDecoctionName = decoction->name;
    }

    m_state.FPrescriberLevels = read.levels;
    // Read at the first narcotic prescription: the window opens with the login.
    m_state.FNarcoticsReader = [this] { return m_store->MayPrescribeNarcotics(m_state.FPrescriberLevels); };
    m_state.EmpHomeDeptNo = read.homeDepartment;
    m_state.FDeptInterfaceNo = read.departmentInterfaceNo;
    m_state.DiagnosisRemarkCodes = read.remarkCodes;
}

// ---- show, activation and close --------------------------------------------------------------

void TfrmYS_CFLR::FormShow()
{
    for (const ShowStep& step : EncounterShowSteps())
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
    // The sheet in front is in the first frame: when the show put one of the sheets still to
    // come there (the record sheet hidden), they are all made now.
    if (const std::optional<PageTag> front = tagOfSheet(ui->PgConCF->currentWidget());
        front && m_sheetsToCome.contains(*front))
        AddWaitingPageSets();
}

void TfrmYS_CFLR::FormActivate()
{
    TfrmOperateModel::FormActivate();
    m_activated = true;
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
    if (WsParams.HealthNetOn) {
        OpenHealthInformationPage();
        return;
    }
    if (Program().DBHospitalID >= QStringLiteral("A")) {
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
    const std::optional<QString> card = m_store->HealthCardId(m_visit.CurBrxx, WsParams.ResidentHealthCardPrefix);
    if (!card)
        return;
    const QString cardId = *card;
    WsParams.YS_JKXXDZ_NEW_5 = cardId;
    const QString url = WsParams.YS_JKXXDZ_NEW.section(u';', 0, 0) + QStringLiteral("org=") +
                        EncounterLookups::EncodeDigits(WsParams.YS_JKXXDZ_NEW_2) + QStringLiteral("&user=") +
                        EncounterLookups::EncodeDigits(WsParams.YS_JKXXDZ_NEW_3) + QStringLiteral("&key=") +
                        EncounterLookups::EncodeDigits(WsParams.YS_JKXXDZ_NEW_4) + QStringLiteral("&ssid=") +
                        EncounterLookups::EncodeDigits(cardId) + QStringLiteral("&idno=") +
                        EncounterLookups::EncodeDigits(m_visit.CurBrxx.BRZJBH);
    // The address is one argument of the browser, never a command line of its own.
    StartOutsideProgram(EncounterLookups::GetBrowserPath(), {url});
}

void TfrmYS_CFLR::TBtnHzClick()
{
    m_queue->TBtnHzClick();
}

void TfrmYS_CFLR::SaveFollowUps(PageTag tag)
{
    auto* kind = findChild<QComboBox*>(QStringLiteral("ExCBox_CZ_YYLB"));
    if (tag == PageTag::Western && kind && kind->count() > 0 && WsParams.WesternRxAsksAppointment &&
        (kind->currentText().contains(u'不') || kind->currentText().trimmed().isEmpty()) &&
        ShowYesNo(QStringLiteral("是否要对病人进行预约登记？"), QStringLiteral("预约登记"))) {
        ShowSheet(PageTag::Record);
        if (QAbstractButton* edit = Button(EncounterCommand::TBtnEdit); edit && edit->isEnabled())
            edit->click();
        if (kind->isVisible() && kind->isEnabled())
            kind->setFocus();
    }
    if (WsParams.YS_SFTSJXXCYY && ShowYesNo(QStringLiteral("是否为该病人下次看病预约？"), QStringLiteral("询问")))
        BookNextVisit(m_visit.CurBrxx.BRID00.toString(), m_visit.CurBrxx.BRXM00, m_visit.CurBrxx.KMH000);
    const ChronicDiseaseLink chronic = WsParams.YS_SFSYMXBJK;
    const double visit = double(m_visit.CurGhxx.GHID00.value());
    if ((chronic == ChronicDiseaseLink::On || chronic == ChronicDiseaseLink::SentFirst ||
         (chronic == ChronicDiseaseLink::FromRecordPage && ActiveTag() == PageTag::Record)) &&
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
    if (!WsParams.HealthRecordAddress || BRID00.trimmed().isEmpty() || BRID00.trimmed() == QStringLiteral("0"))
        return;
    // The address is one argument of the browser; the patient's name travels encoded.
    const QString url = WsParams.HealthRecordAddress.text() + QStringLiteral("empid=") +
                        QUrl::toPercentEncoding(Login().CurCardNo) + QStringLiteral("&cname=") +
                        QString::fromLatin1(QUrl::toPercentEncoding(name)) + QStringLiteral("&cardid=") +
                        QString::fromLatin1(QUrl::toPercentEncoding(cardFaceNo));
    StartOutsideProgram(WsParams.IEPath.isEmpty() ? EncounterLookups::GetBrowserPath() : WsParams.IEPath, {url});
}

// ---- cancellation ------------------------------------------------------------------------

void TfrmYS_CFLR::TBtnCXCFClick()
{
    const PageTag tag = m_pages.ActiveTag();
    if (tag != PageTag::Western && tag != PageTag::Herbal && tag != PageTag::Narcotic) {
        if (IEncounterPage* page = m_pages.ActivePage())
            page->CancelChargedDocument();
        return;
    }
    // The prescription pages' current prescription, cancelled by the request rules that
    // also take its derived requests along.
    const RequestVisit visit = RequestVisitOf(m_visit);
    if (!CardPresentedForCancel(m_db, visit, QStringLiteral("无卡不能冲销！")))
        return;
    const QString number = tag == PageTag::Western  ? m_visit.CurOperYwdh.WesternCFLSH0
                           : tag == PageTag::Herbal ? m_visit.CurOperYwdh.HerbalCFLSH0
                                                    : m_visit.CurOperYwdh.NarcoticCFLSH0;
    RequestProcs procs;
    if (CancelPrescriptionDocument(m_db, procs, number, tag, visit, windowTitle()))
        m_pages.ShowPage(tag);
}

// ---- what the page sets are handed ---------------------------------------------------------

void TfrmYS_CFLR::CheckNewOrderAllowed(const QString& origin)
{
    m_commands->CheckNewOrderAllowed(origin);
}

void TfrmYS_CFLR::CheckNewOrderAllowedFor(PageTag tag, const QString& origin)
{
    m_commands->CheckNewOrderAllowedFor(tag, origin);
}

void TfrmYS_CFLR::RunSaveCommand()
{
    m_commands->TBtnSaveClick();
}

void TfrmYS_CFLR::PressSaveButton()
{
    Button(EncounterCommand::TBtnSave)->click();
}

void TfrmYS_CFLR::RefreshPatientBalance()
{
    try {
        m_money->RefreshPatientBalance();
    } catch (const DbError& error) {
        ShowDBError(windowTitle(), error);
    }
}

void TfrmYS_CFLR::ShowUnpaidAfterDeletion()
{
    m_money->ShowUnpaidAfterChange(DeskMoney::Change::Deleted);
}

std::shared_ptr<ISpecialDiseaseChoice> TfrmYS_CFLR::SpecialDiseaseChoice()
{
    // The special-disease window of the clinical record, one for every page of the window.
    if (!m_specialDisease)
        m_specialDisease = std::make_shared<SpecialDiseaseWindowChoice>(m_db, this);
    return m_specialDisease;
}

// "检验检查报告查询" of the record page: the PACS viewer's latest exam of the patient where
// the hospital wants it at once, else the report query window loaded with the patient.
void OpenPatientReports(DbSession& db, DbId patient)
{
    if (WsParams.ResultReportOpensPacs) {
        ResultRequest r;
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
    created->setWindowTitle(WsParams.UltrasoundReportCaption ? QStringLiteral("超声图文报告")
                                                             : QStringLiteral("检验检查报告查询"));
    if (auto* window = dynamic_cast<IEncounterPatientWindow*>(created))
        window->SetEncounterPatient([patient] { return patient; });
    created->show();
}

void TfrmYS_CFLR::ConnectRecordPage(RecordPage& record)
{
    RecordPage* page = &record;
    TfrmYS_CFLR* w = this;
    // The patient panel belongs to the window; the record's save writes it.
    page->PatientPanel = [w]() -> std::optional<PatientPanelValues> { return w->RecordPatientPanel(); };
    page->PatientPanelSaved = [w](const PatientPanelValues& p) {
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
    page->OpenHealthNet = [w] { w->m_links->N_JMJKXXWClick(w->HealthLinkVisit()); };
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
    SetUnpaidPrescriptionPrinter(
        [](DbSession& db, DbId visit) { return !visit.isNone() && PrintUnpaidPrescriptions(db, visit.value()); });
    // The window's pages: each folder's page set, the summary of the window's own.
    RegisterRecordPageSet();
    RegisterPrescriptionPageSet();
    RegisterRequestPageSet();
    RegisterEncounterPageSet(QStringLiteral("summary"), 40, AddSummaryPage);
    RegisterWindowClass(QStringLiteral("TfrmYS_CFLR"), [cardio](QWidget* parent) -> QWidget* {
        try {
            auto* window = new TfrmYS_CFLR(frmDB->DBHis, frmDB->Journal, parent);
            window->SetCardioRegistration(cardio);
            // Opened by the start inside the main window's first show: the sheets not in
            // front are made once that first frame is on the screen.
            if (IMainFrame* frame = MainFrame(); frame && frame->FirstFrameComing())
                window->AddPageSetsAroundFirstFrame();
            else
                AddEncounterPageSets(*window);
            return window;
        } catch (const DbError& e) {
            ShowDBError(QStringLiteral("门诊病人就诊"), e);
            throw SilentAbort();
        }
    });
}
