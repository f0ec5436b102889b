#include "medtech/TfrmYJ_Xmzx.h"

#include "common/DbErrorText.h"
#include "common/WsParams.h"
#include "core/DataModule.h"
#include "core/IniFile.h"
#include "core/LoginIni.h"
#include "core/MessageBoxes.h"
#include "core/Parameter.h"
#include "core/SessionContext.h"
#include "core/SqlRoutines.h"
#include "core_ui/ModalDialogs.h"
#include "core_ui/MainFrame.h"
#include "medtech/MedTechGrid.h"
#include "medtech/MedTechPatientPanel.h"
#include "medtech/PriceLineGrid.h"
#include "medtech/InfusionCards.h"
#include "medtech/SlipDialogs.h"
#include "medtech/TFrmErrMsg.h"
#include "medtech/TfrmYJ_XmEdit.h"
#include "outside/CardReading.h"
#include "widgets/CardInputControls.h"
#include "widgets/GridFilter.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <map>

namespace {

std::vector<TMedTechColumn> workListColumns()
{
    return {{QStringLiteral("YJDJH0"), QStringLiteral("诊疗单号"), {}},
            {QStringLiteral("XMZT00"), QStringLiteral("状态"), RequestStateName},
            {QStringLiteral("YJFZH0"), QStringLiteral("分组号"), {}},
            {QStringLiteral("MZZYBZ"), QStringLiteral("类别"), RequestCategoryName},
            {QStringLiteral("ZYHGHH"), QStringLiteral("门诊号住院号"), {}},
            {QStringLiteral("BRXM00"), QStringLiteral("病人姓名"), {}},
            {QStringLiteral("ZLXMJC"), QStringLiteral("诊疗项目"), {}},
            {QStringLiteral("SL0000"), QStringLiteral("数量"), {}},
            {QStringLiteral("ZXSL00"), QStringLiteral("次数"), {}},
            {QStringLiteral("ZJE000"), QStringLiteral("总金额"), {}},
            {QStringLiteral("KDYSXM"), QStringLiteral("开单医生"), {}},
            {QStringLiteral("KDKSMC"), QStringLiteral("开单科室"), {}},
            {QStringLiteral("KDRQ00"), QStringLiteral("开单日期"), MedTechDateText},
            {QStringLiteral("KDSJ00"), QStringLiteral("开单时间"), {}},
            {QStringLiteral("LRXM00"), QStringLiteral("操作员"), {}},
            {QStringLiteral("CXDJH0"), QStringLiteral("冲销单据号"), {}},
            {QStringLiteral("ZDMC00"), QStringLiteral("诊断"), {}},
            {QStringLiteral("BZ0000"), QStringLiteral("备注"), {}},
            {QStringLiteral("BRYBMC"), QStringLiteral("费别"), {}},
            {QStringLiteral("ZXRXM0"), QStringLiteral("执行人"), {}},
            {QStringLiteral("ZXYSXM"), QStringLiteral("执行医生"), {}}};
}

std::vector<TMedTechColumn> detailColumns()
{
    return {{QStringLiteral("XMMC00"), QStringLiteral("项目名称"), {}},
            {QStringLiteral("JGDW00"), QStringLiteral("结果单位"), {}},
            {QStringLiteral("SL0000"), QStringLiteral("数量"), {}},
            {QStringLiteral("CKZ000"), QStringLiteral("参考值"), {}},
            {QStringLiteral("ZXRXM0"), QStringLiteral("执行人"), {}},
            {QStringLiteral("ZXRQ00"), QStringLiteral("执行日期"), MedTechDateText},
            {QStringLiteral("ZXSJ00"), QStringLiteral("执行时间"), {}},
            {QStringLiteral("BZ0000"), QStringLiteral("备注"), {}}};
}

std::vector<TMedTechColumn> drugColumns()
{
    return {{QStringLiteral("ZB0000"), QStringLiteral("组别"), {}},     {QStringLiteral("YPMC00"), QStringLiteral("药品"), {}},
            {QStringLiteral("YPGG00"), QStringLiteral("规格"), {}},     {QStringLiteral("CSL000"), QStringLiteral("次量"), {}},
            {QStringLiteral("JLDW00"), QStringLiteral("单位"), {}},     {QStringLiteral("PCMC00"), QStringLiteral("频次"), {}},
            {QStringLiteral("YYSJ00"), QStringLiteral("持续"), {}},     {QStringLiteral("YYSJDW"), QStringLiteral("持续单位"), {}},
            {QStringLiteral("YPYFMC"), QStringLiteral("用法"), {}}};
}

std::vector<TMedTechColumn> orderColumns()
{
    return {{QStringLiteral("YPMC00"), QStringLiteral("药品"), {}},   {QStringLiteral("YPGG00"), QStringLiteral("规格"), {}},
            {QStringLiteral("MCSL00"), QStringLiteral("次量"), {}},   {QStringLiteral("JLDW00"), QStringLiteral("单位"), {}},
            {QStringLiteral("LYL000"), QStringLiteral("总数量"), {}}, {QStringLiteral("ZYFYDW"), QStringLiteral("单位"), {}}};
}

std::vector<TMedTechColumn> relatedColumns()
{
    return {{QStringLiteral("YJDJH0"), QStringLiteral("诊疗单号"), {}},
            {QStringLiteral("ZLXMJC"), QStringLiteral("项目名称"), {}},
            {QStringLiteral("SL0000"), QStringLiteral("数量"), {}},
            {QStringLiteral("KDKSMC"), QStringLiteral("开单科室"), {}},
            {QStringLiteral("KDYSXM"), QStringLiteral("开单医生"), {}},
            {QStringLiteral("KDRQ00"), QStringLiteral("开单日期"), MedTechDateText},
            {QStringLiteral("KDSJ00"), QStringLiteral("开单时间"), {}},
            {QStringLiteral("XMZT00"), QStringLiteral("状态"), RequestStateName},
            {QStringLiteral("YJFZH0"), QStringLiteral("分组号"), {}},
            {QStringLiteral("ZJE000"), QStringLiteral("金额"), {}},
            {QStringLiteral("JZBZ00"), QStringLiteral("加急"), {}},
            {QStringLiteral("BZ0000"), QStringLiteral("备注"), {}},
            {QStringLiteral("ZYHGHH"), QStringLiteral("门诊号住院号"), {}}};
}

}  // namespace

TfrmYJ_Xmzx::TfrmYJ_Xmzx(QWidget* parent) : TfrmOperateModel(parent)
{
    setObjectName(QStringLiteral("frmYJ_XMZX"));
    setWindowTitle(QStringLiteral("医技项目执行"));
    m_slipOutput = PrintSlipDocument;
    m_readCard = MedTechCardReader();

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    TBtn_WKSF = MedTechToolButton(bar, "TBtn_WKSF", QStringLiteral("无卡扣费"));
    TBtnExec = MedTechToolButton(bar, "TBtnExec", QStringLiteral("执行(&E)"));
    TBtnRefresh = MedTechToolButton(bar, "TBtnRefresh", QStringLiteral("刷新(&S)"));
    TBtnFilter = MedTechToolButton(bar, "TBtnFilter", QStringLiteral("过滤(&F)"));
    YZX = MedTechToolButton(bar, "YZX", QStringLiteral("已执行"));
    YZX->setCheckable(true);
    TBtnEdit = MedTechToolButton(bar, "TBtnEdit", QStringLiteral("修改(&E)"));
    TBtnPrint = MedTechToolButton(bar, "TBtnPrint", QStringLiteral("打印(&P)"));
    TBtnPrintSet = MedTechToolButton(bar, "TBtnPrintSet", QStringLiteral("打印设置"));
    TBtnExit = MedTechToolButton(bar, "TBtnExit", QStringLiteral("退出(&X)"));

    auto* header = new QWidget(this);
    auto* grid = new QGridLayout(header);
    CmbBoxBrlb = new QComboBox(header);
    CmbBoxBrlb->setObjectName(QStringLiteral("CmbBoxBrlb"));
    CmbBoxBrlb->addItems({QStringLiteral("门诊"), QStringLiteral("住院")});
    UMEdtZYHGHH = new QLineEdit(header);
    UMEdtZYHGHH->setObjectName(QStringLiteral("UMEdtZYHGHH"));
    EdtKH = new QLineEdit(header);
    EdtKH->setObjectName(QStringLiteral("EdtKH"));
    TBtnReadICK = new QToolButton(header);
    TBtnReadICK->setObjectName(QStringLiteral("TBtnReadICK"));
    TBtnReadICK->setText(QStringLiteral("&R"));
    DTPFrom = MedTechDateEdit(header, "DTPFrom");
    DTPEnd = MedTechDateEdit(header, "DTPEnd");
    Edtxm = MedTechReadOnlyEdit(header, "Edtxm");
    Edtxb = MedTechReadOnlyEdit(header, "Edtxb");
    EdtNl = MedTechReadOnlyEdit(header, "EdtNl");
    EdtCh = MedTechReadOnlyEdit(header, "EdtCh");
    EdtKb = MedTechReadOnlyEdit(header, "EdtKb");
    EdtFb = MedTechReadOnlyEdit(header, "EdtFb");
    ECmbBoxZhye = new QComboBox(header);
    ECmbBoxZhye->setObjectName(QStringLiteral("ECmbBoxZhye"));
    PnlBQ = new QWidget(header);
    PnlBQ->setObjectName(QStringLiteral("PnlBQ"));
    CmbBoxBQ = new QComboBox(PnlBQ);
    CmbBoxBQ->setObjectName(QStringLiteral("CmbBoxBQ"));
    auto* bqRow = new QHBoxLayout(PnlBQ);
    bqRow->setContentsMargins(0, 0, 0, 0);
    bqRow->addWidget(new QLabel(QStringLiteral("病区"), PnlBQ));
    bqRow->addWidget(CmbBoxBQ);
    LblQF = new QLabel(QStringLiteral("欠费"), PnlBQ);
    LblQF->setObjectName(QStringLiteral("LblQF"));
    CmbBoxQF = new QComboBox(PnlBQ);
    CmbBoxQF->setObjectName(QStringLiteral("CmbBoxQF"));
    CmbBoxQF->addItems({QString(), QStringLiteral("未欠费"), QStringLiteral("欠费")});
    bqRow->addWidget(LblQF);
    bqRow->addWidget(CmbBoxQF);
    LblQF->setVisible(false);
    CmbBoxQF->setVisible(false);
    int col = 0;
    auto put = [&](const QString& label, QWidget* w, int row) {
        if (!label.isEmpty())
            grid->addWidget(new QLabel(label, header), row, col++);
        grid->addWidget(w, row, col++);
    };
    put(QStringLiteral("类别"), CmbBoxBrlb, 0);
    put(QStringLiteral("门诊/住院号"), UMEdtZYHGHH, 0);
    put(QStringLiteral("卡号"), EdtKH, 0);
    put({}, TBtnReadICK, 0);
    put(QStringLiteral("开单日期"), DTPFrom, 0);
    put(QStringLiteral("至"), DTPEnd, 0);
    put({}, PnlBQ, 0);
    col = 0;
    put(QStringLiteral("姓名"), Edtxm, 1);
    put(QStringLiteral("性别"), Edtxb, 1);
    put(QStringLiteral("年龄"), EdtNl, 1);
    put(QStringLiteral("床号"), EdtCh, 1);
    put(QStringLiteral("科别"), EdtKb, 1);
    put(QStringLiteral("费别"), EdtFb, 1);
    put(QStringLiteral("账户"), ECmbBoxZhye, 1);

    auto* split = new QSplitter(Qt::Vertical, this);
    DBGridEh1 = MedTechGridView(split, "DBGridEh1", true);
    PageControl = new QTabWidget(split);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    DBGridMx = MedTechGridView(PageControl, "DBGridMx", false);
    DBGridRelated = MedTechGridView(PageControl, "DBGridRelated", false);
    MemoBQ = new QPlainTextEdit(PageControl);
    MemoBQ->setObjectName(QStringLiteral("MemoBQ"));
    MemoBQ->setReadOnly(true);
    DBGridCfmx = MedTechGridView(PageControl, "DBGridCfmx", false);
    DBGridYzmx = MedTechGridView(PageControl, "DBGridYzmx", false);
    PageControl->addTab(DBGridMx, QStringLiteral("项目明细"));
    PageControl->addTab(DBGridRelated, QStringLiteral("相关项目"));
    PageControl->addTab(MemoBQ, QStringLiteral("病情说明"));
    PageControl->addTab(DBGridCfmx, QStringLiteral("处方明细"));
    PageControl->addTab(DBGridYzmx, QStringLiteral("医嘱明细"));
    for (int t = 1; t < PageControl->count(); ++t)
        PageControl->setTabVisible(t, false);
    split->addWidget(DBGridEh1);
    split->addWidget(PageControl);
    PanelYwjj = new QWidget(split);
    PanelYwjj->setObjectName(QStringLiteral("PanelYwjj"));
    DBGridYwjj = new TPriceLineGrid(PanelYwjj);
    DBGridYwjj->setObjectName(QStringLiteral("DBGridYwjj"));
    DBGridYwjj->EnablePickers();
    auto* priceBar = new QHBoxLayout;
    BtnYwjjSave = new QToolButton(PanelYwjj);
    BtnYwjjSave->setObjectName(QStringLiteral("BtnSave"));
    BtnYwjjSave->setText(QStringLiteral("保存(&S)"));
    BtnYwjjExit = new QToolButton(PanelYwjj);
    BtnYwjjExit->setObjectName(QStringLiteral("BtnExit"));
    BtnYwjjExit->setText(QStringLiteral("取消(&C)"));
    priceBar->addStretch(1);
    priceBar->addWidget(BtnYwjjSave);
    priceBar->addWidget(BtnYwjjExit);
    auto* priceBox = new QVBoxLayout(PanelYwjj);
    priceBox->setContentsMargins(0, 0, 0, 0);
    priceBox->addWidget(DBGridYwjj, 1);
    priceBox->addLayout(priceBar);
    split->addWidget(PanelYwjj);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);

    auto* bottom = new QWidget(this);
    auto* bottomRow = new QHBoxLayout(bottom);
    UMEdtZxsl = new QLineEdit(bottom);
    UMEdtZxsl->setObjectName(QStringLiteral("UMEdtZxsl"));
    UMEdtZxsl->setValidator(new QDoubleValidator(0, 1e9, 2, UMEdtZxsl));
    EdtJe = MedTechReadOnlyEdit(bottom, "EdtJe");
    bottomRow->addWidget(new QLabel(QStringLiteral("执行数量"), bottom));
    bottomRow->addWidget(UMEdtZxsl);
    bottomRow->addWidget(new QLabel(QStringLiteral("金额"), bottom));
    bottomRow->addWidget(EdtJe);
    bottomRow->addStretch(1);

    auto* main = new QVBoxLayout(this);
    main->addWidget(bar);
    main->addWidget(header);
    main->addWidget(split, 1);
    main->addWidget(bottom);

    m_list = new TMedTechGridModel(workListColumns(), this);
    // The column filter sits between the list and the grid; the rules read the list's rows.
    m_filter = new TGridFilterModel(DBGridEh1);
    m_filter->setSourceModel(m_list);
    DBGridEh1->setModel(m_filter);
    GridFilter = new TDbGridEhFilter(this);
    GridFilter->DbGridEh = DBGridEh1;
    m_drugs = new TMedTechGridModel(drugColumns(), this);
    DBGridCfmx->setModel(m_drugs);
    m_orders = new TMedTechGridModel(orderColumns(), this);
    DBGridYzmx->setModel(m_orders);
    m_details = new TMedTechGridModel(detailColumns(), this);
    DBGridMx->setModel(m_details);
    m_related = new TMedTechGridModel(relatedColumns(), this);
    DBGridRelated->setModel(m_related);

    connect(TBtnExec, &QToolButton::clicked, this, [this] { TBtnExecClick(); });
    connect(TBtn_WKSF, &QToolButton::clicked, this, [this] { TBtn_WKSFClick(); });
    connect(TBtnRefresh, &QToolButton::clicked, this, [this] { TBtnRefreshClick(); });
    connect(TBtnFilter, &QToolButton::clicked, this, [this] { TBtnFilterClick(); });
    // A title click filters the clicked column, row selection off while the dialog runs.
    connect(DBGridEh1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        const QModelIndex at = m_filter->index(std::max(0, DBGridEh1->currentIndex().row()), column);
        if (at.isValid())
            DBGridEh1->setCurrentIndex(at);
        const auto behaviour = DBGridEh1->selectionBehavior();
        DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectItems);
        TBtnFilterClick();
        DBGridEh1->setSelectionBehavior(behaviour);
    });
    connect(CmbBoxBQ, &QComboBox::currentIndexChanged, this, [this] {
        const bool ward = !CmbBoxBQ->currentData().toString().isEmpty();
        LblQF->setVisible(ward);
        CmbBoxQF->setVisible(ward);
    });
    connect(YZX, &QToolButton::clicked, this, [this] { YZXClick(); });
    connect(TBtnEdit, &QToolButton::clicked, this, [this] { TBtnEditClick(); });
    connect(TBtnPrint, &QToolButton::clicked, this, [this] { TBtnPrintClick(); });
    connect(TBtnPrintSet, &QToolButton::clicked, this, [this] { TBtnPrintSetClick(); });
    connect(TBtnExit, &QToolButton::clicked, this, [this] { close(); });
    connect(TBtnReadICK, &QToolButton::clicked, this, [this] { BtnReadCardClick(); });
    connect(CmbBoxBrlb, &QComboBox::activated, this, [this] { categoryChanged(); });
    connect(UMEdtZYHGHH, &QLineEdit::textEdited, this, [this] { clearHeader(); });
    connect(UMEdtZYHGHH, &QLineEdit::returnPressed, this, [this] {
        m_cardState = 0;
        LoadPatientByNumber();
        LoadWorkList();
    });
    connect(DBGridEh1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { currentRowChanged(); });
    connect(DBGridEh1->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        Money sum;
        for (int r : selectedRows())
            sum += Money::parseOr0(m_list->text(r, QStringLiteral("ZJE000")));
        EdtJe->setText(sum.toString());
    });
    DBGridEh1->installEventFilter(this);
    PnlBQ->setVisible(false);
    connect(BtnYwjjSave, &QToolButton::clicked, this, [this] { BtnYwjjSaveClick(); });
    connect(BtnYwjjExit, &QToolButton::clicked, this, [this] { BtnYwjjExitClick(); });
}

void TfrmYJ_Xmzx::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

bool TfrmYJ_Xmzx::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBGridEh1 && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            UMEdtZxsl->setFocus();
            UMEdtZxsl->selectAll();
            return true;
        }
    }
    return TfrmOperateModel::eventFilter(watched, event);
}

void TfrmYJ_Xmzx::FormShow()
{
    StartMedTechPatientBoxes(TBtnReadICK, EdtKH, DTPFrom, DTPEnd, CmbBoxBrlb);
    CmbBoxBQ->clear();
    CmbBoxBQ->addItem(QString(), QString());
    try {
        DbResult q = frmDB->DBHis.exec(
            QStringLiteral("select bmbh00,bmmc00 from bm_bmbm00  where bmxz00='9' and flag00='1' order by bmbh00"));
        while (q.next())
            CmbBoxBQ->addItem(q.text("BMMC00"), q.text("BMBH00").trimmed());
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
    }
    PanelYwjj->setVisible(MainCommandEnabled(QStringLiteral("YS_P_YJSQDJJ")));
    const auto slipKey = [](const char* key) {
        return ReadLoginIniString(QString::fromUtf8(SlipIniSection), QString::fromUtf8(key), QStringLiteral("N"))
                   .trimmed() == QLatin1String("Y");
    };
    m_autoPrint = slipKey("执行时自动打印");
    m_showCondition = slipKey("显示病情说明");
    m_printCondition = slipKey("打印病情说明");
    TBtnPrint->setEnabled(true);
    try {
        m_relatedMode = frmDB->DBHis.scalar(QStringLiteral("select count(*) from XT_ZLDCZL")).toInt() > 0;
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
    }
    m_noCardCharging =
        SysParameter && SysParameter->GetCS(QStringLiteral("YS_ZLXMZXSFZCWKKF"), QStringLiteral("N")) == QLatin1String("Y");
    for (QAction* a : TBtn_WKSF->parentWidget()->actions())
        if (qobject_cast<QToolBar*>(TBtn_WKSF->parentWidget())->widgetForAction(a) == TBtn_WKSF)
            a->setVisible(m_noCardCharging);
    if (EdtKH->isVisible() && EdtKH->isEnabled() && !EdtKH->isReadOnly())
        EdtKH->setFocus();
    else
        UMEdtZYHGHH->setFocus();
}

void TfrmYJ_Xmzx::clearHeader()
{
    for (QLineEdit* e : {Edtxm, Edtxb, EdtNl, EdtCh, EdtKb, EdtFb})
        e->clear();
    ECmbBoxZhye->clear();
}

void TfrmYJ_Xmzx::fillHeader(const TMedTechPatient& p, bool bothBalances)
{
    m_brid = p.BRID00;
    m_zyghid = p.ZYGHID;
    m_number = p.Number;
    UMEdtZYHGHH->setText(p.Number);
    Edtxm->setText(p.Name);
    Edtxb->setText(p.Sex);
    EdtNl->setText(p.Age);
    EdtCh->setText(p.Bed);
    EdtKb->setText(p.Dept);
    EdtFb->setText(m_cardState == 2 ? p.FeeClassName : p.InsuranceClassName);
    ECmbBoxZhye->clear();
    const QString mz = QStringLiteral("门诊") + p.OutpatientBalance;
    const QString zy = QStringLiteral("住院") + p.InpatientBalance;
    if (bothBalances) {
        ECmbBoxZhye->addItems({mz, zy});
        ECmbBoxZhye->setCurrentIndex(p.Category == QLatin1String("1") ? 1 : 0);
    } else {
        ECmbBoxZhye->addItem(p.Category == QLatin1String("1") ? zy : mz);
    }
}

void TfrmYJ_Xmzx::categoryChanged()
{
    ResetPatient();
    PnlBQ->setVisible(CmbBoxBrlb->currentIndex() == 1);
}

void TfrmYJ_Xmzx::ResetPatient()
{
    clearHeader();
    m_list->clear();
    m_details->clear();
    m_brid = -1;
    m_zyghid = 0;
}

void TfrmYJ_Xmzx::LoadPatientByNumber()
{
    m_patientLoaded = false;
    clearHeader();
    m_number = UMEdtZYHGHH->text().trimmed();
    if (m_number.isEmpty()) {
        if (!PnlBQ->isVisible()) {
            m_brid = 0;
            m_zyghid = 0;
            CmbBoxBrlb->setCurrentIndex(0);
        }
        return;
    }
    if (m_cardState == 1) {
        BtnReadCardClick();
        return;
    }
    if (m_cardState == 2)
        return;
    try {
        if (CmbBoxBrlb->currentIndex() < 0)
            CmbBoxBrlb->setCurrentIndex(0);
        const QString category = CmbBoxBrlb->currentIndex() == 1 ? QStringLiteral("1") : QStringLiteral("0");
        const TMedTechPatient p = GetMedTechPatientByNumber(frmDB->DBHis, m_number, category);
        fillHeader(p, false);
        if (category == QLatin1String("0") && !m_noCardCharging && PatientHasCard(QString::number(p.BRID00)) &&
            !IsRegistrationLBBH0(frmDB->DBHis, m_number)) {
            ShowInfo(QStringLiteral("该病人是持卡病人，请读卡"));
            ResetPatient();
            return;
        }
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
        ResetPatient();
    }
    m_patientLoaded = true;
}

void TfrmYJ_Xmzx::BtnReadCardClick()
{
    QString brid;
    bool read = false;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        read = m_readCard && m_readCard(brid);
        QApplication::restoreOverrideCursor();
    }
    if (!read) {
        m_cardState = 0;
        return;
    }
    clearHeader();
    UMEdtZYHGHH->clear();
    m_brid = brid.trimmed().toLongLong();
    if (m_brid == 0) {
        ShowWarning(QStringLiteral("无效卡"));
        return;
    }
    try {
        m_cardState = 1;
        const TMedTechPatient p = GetMedTechPatientById(frmDB->DBHis, m_brid);
        fillHeader(p, true);
        CmbBoxBrlb->setCurrentIndex(p.Category == QLatin1String("0") ? 0 : p.Category == QLatin1String("1") ? 1 : -1);
        PnlBQ->setVisible(CmbBoxBrlb->currentIndex() == 1);
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
        ResetPatient();
        m_cardState = 0;
        return;
    }
    LoadWorkList();
}

void TfrmYJ_Xmzx::TBtnRefreshClick()
{
    LoadPatientByNumber();
    LoadWorkList();
}

void TfrmYJ_Xmzx::YZXClick()
{
    const bool executed = YZX->isChecked();
    TBtnExec->setEnabled(!executed);
    TBtnEdit->setEnabled(!executed);
    TBtnPrint->setEnabled(executed);
    TBtnRefreshClick();
}

void TfrmYJ_Xmzx::LoadWorkList()
{
    TWorkListFilter f;
    f.Executed = YZX->isChecked();
    f.Category = CmbBoxBrlb->currentIndex() == 0 ? QStringLiteral("0")
                 : CmbBoxBrlb->currentIndex() == 1 ? QStringLiteral("1")
                                                   : QString();
    f.BRID00 = m_brid;
    f.Dept = Login().CurDeptNo;
    f.Emp = Login().CurEmpNo;
    f.NoCardCharging = m_noCardCharging;
    f.MergedScope = WsParams.YJ_RHXMLYKSZX != 'N';
    f.DeptList = WsParams.YJ_ZDKSYXQXMZX;
    f.From = DTPFrom->date().toString(QStringLiteral("yyyyMMdd"));
    f.To = DTPEnd->date().toString(QStringLiteral("yyyyMMdd"));
    if (PnlBQ->isVisible()) {
        f.Ward = CmbBoxBQ->currentData().toString();
        if (CmbBoxQF->isVisibleTo(PnlBQ))
            f.Arrears = CmbBoxQF->currentText();
    }
    try {
        QVariantList values;
        const QString sql = WorkListSql(f, values);
        m_list->setResult(frmDB->DBHis.exec(sql, values));
    } catch (const DbError& e) {
        m_list->clear();
        ShowDetailMessage(windowTitle(), e.text());
    }
    m_filter->Refilter();
    DBGridEh1->setColumnHidden(m_list->columnOf(QStringLiteral("CXDJH0")), true);
    DBGridEh1->setColumnHidden(m_list->columnOf(QStringLiteral("ZXRXM0")), !f.Executed);
    if (m_filter->rowCount() > 0)
        DBGridEh1->setCurrentIndex(m_filter->index(0, 0));
    else
        currentRowChanged();
}

void TfrmYJ_Xmzx::currentRowChanged()
{
    const int row = currentListRow();
    if (row < 0 || row >= m_list->rowCount()) {
        m_details->clear();
        UMEdtZxsl->clear();
        DBGridYwjj->CloseLines();
        return;
    }
    try {
        m_details->setResult(frmDB->DBHis.exec(WorkListDetailSql(), {m_list->text(row, QStringLiteral("YJDJH0"))}));
        if (m_details->rowCount() > 0)
            DBGridMx->setCurrentIndex(m_details->index(0, 0));
        showDetailPage(row);
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
    }
    loadPriceLines();
    const TMedTechRow r = rowAt(row);
    UMEdtZxsl->setText(CountText(r.SL0000 - r.ZXSL00));
}

bool TfrmYJ_Xmzx::hasRelated(int row)
{
    m_related->clear();
    const auto t = [&](const char* f) { return m_list->text(row, QString::fromLatin1(f)); };
    if (!m_relatedMode)
        return false;
    const QVariant item = t("ZLXMID").toLongLong();
    m_related->setResult(
        frmDB->DBHis.exec(RelatedRequestsSql(), {t("ZYGHID").toLongLong(), t("MZZYBZ"), item, item, t("YJDJH0")}));
    return m_related->rowCount() > 0;
}

TSlipPage TfrmYJ_Xmzx::pageOf(int row)
{
    const TSlipRow r = slipRowAt(row);
    const TSlipPage drug = SlipPageOf(r, false, false);
    // A derived request shows where it came from, not its relations.
    if (drug == TSlipPage::Drugs || drug == TSlipPage::Orders)
        return drug;
    return SlipPageOf(r, m_showCondition, hasRelated(row));
}

void TfrmYJ_Xmzx::showDetailPage(int row)
{
    m_drugs->clear();
    m_orders->clear();
    const TSlipPage page = pageOf(row);
    QWidget* shown = DBGridMx;
    const TSlipRow r = slipRowAt(row);
    switch (page) {
    case TSlipPage::Related: shown = DBGridRelated; break;
    case TSlipPage::Condition: {
        QString text = ConditionSummary(frmDB->DBHis, r.ZYGHID);
        if (!r.SM0000.trimmed().isEmpty())
            text += QStringLiteral("\n说明:") + r.SM0000.trimmed();
        MemoBQ->setPlainText(text);
        shown = MemoBQ;
        break;
    }
    case TSlipPage::Drugs:
        m_drugs->setResult(DerivedDrugPage(frmDB->DBHis, r));
        shown = DBGridCfmx;
        break;
    case TSlipPage::Orders:
        m_orders->setResult(DerivedDrugPage(frmDB->DBHis, r));
        shown = DBGridYzmx;
        break;
    case TSlipPage::Details: break;
    }
    for (int t = 1; t < PageControl->count(); ++t)
        PageControl->setTabVisible(t, PageControl->widget(t) == shown);
    PageControl->setCurrentWidget(shown);
}

void TfrmYJ_Xmzx::loadPriceLines()
{
    const int row = currentListRow();
    if (PanelYwjj->isHidden() || row < 0 || row >= m_list->rowCount()) {
        DBGridYwjj->CloseLines();
        return;
    }
    try {
        DBGridYwjj->SetRequest(m_list->text(row, QStringLiteral("ZLXMID")), m_list->text(row, QStringLiteral("SL0000")),
                               ReadPriceInsurance(frmDB->DBHis, m_list->text(row, QStringLiteral("BRID00")).toLongLong()));
        DBGridYwjj->Open(frmDB->DBHis, m_list->text(row, QStringLiteral("YJDJH0")),
                         m_list->text(row, QStringLiteral("YJFZH0")).toLongLong(), false);
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
    }
}

void TfrmYJ_Xmzx::BtnYwjjSaveClick()
{
    if (m_list->rowCount() == 0 || !DBGridYwjj->IsOpen())
        return;
    DBGridEh1->setFocus();
    DBGridYwjj->TakeEdits();
    const QString no = CurrentRow().YJDJH0;
    try {
        const QString problem = DBGridYwjj->Lines().Check(&frmDB->DBHis);
        DBGridYwjj->Fill();
        if (!problem.isEmpty()) {
            ShowInfo(problem);
            return;
        }
        DBGridYwjj->Lines().Save(frmDB->DBHis);
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
        return;
    }
    ShowInfo(QStringLiteral("保存完毕!"));
    reloadAt(no, no);
}

void TfrmYJ_Xmzx::BtnYwjjExitClick()
{
    loadPriceLines();
}

TMedTechRow TfrmYJ_Xmzx::rowAt(int row) const
{
    TMedTechRow r;
    if (row < 0 || row >= m_list->rowCount())
        return r;
    auto t = [&](const char* f) { return m_list->text(row, QString::fromLatin1(f)); };
    r.YJDJH0 = t("YJDJH0");
    r.XMZT00 = t("XMZT00");
    r.MZZYBZ = t("MZZYBZ");
    r.ZLXMJC = t("ZLXMJC");
    r.BRXM00 = t("BRXM00");
    r.XB0000 = t("XB0000");
    r.ZYHGHH = t("ZYHGHH");
    r.BRID00 = t("BRID00").toLongLong();
    r.YJKSBH = t("YJKSBH").toInt();
    r.KDYS00 = t("KDYS00").toInt();
    r.SL0000 = t("SL0000").toDouble();
    r.ZXSL00Empty = t("ZXSL00").isEmpty();
    r.ZXSL00 = t("ZXSL00").toDouble();
    return r;
}

TMedTechRow TfrmYJ_Xmzx::CurrentRow() const
{
    return rowAt(currentListRow());
}

int TfrmYJ_Xmzx::RowCount() const
{
    return m_list->rowCount();
}

TSlipRow TfrmYJ_Xmzx::slipRowAt(int row) const
{
    TSlipRow r;
    auto t = [&](const char* f) { return m_list->text(row, QString::fromLatin1(f)); };
    r.YJDJH0 = t("YJDJH0");
    r.XMZT00 = t("XMZT00");
    r.MZZYBZ = t("MZZYBZ");
    r.YZCFID = t("YZCFID");
    r.DCBZ00 = t("DCBZ00");
    r.ZLXMJC = t("ZLXMJC");
    r.BRXM00 = t("BRXM00");
    r.XB0000 = t("XB0000");
    r.BRNL00 = t("BRNL00");
    r.ZYHGHH = t("ZYHGHH");
    r.KDYSXM = t("KDYSXM");
    r.KDRQ00 = t("KDRQ00");
    r.BRID00 = t("BRID00").toLongLong();
    r.ZYGHID = t("ZYGHID").toLongLong();
    r.ZJE000 = t("ZJE000").toDouble();
    r.SL0000 = t("SL0000").toDouble();
    r.ZXSL00 = t("ZXSL00").toDouble();
    r.ZLDCCF = t("ZLDCCF");
    r.LBBH00 = t("LBBH00");
    r.ZLXMID = t("ZLXMID");
    r.SM0000 = t("SM0000");
    r.ZYZBID = t("ZYZBID").toLongLong();
    return r;
}

std::vector<TSlipRow> TfrmYJ_Xmzx::slipRows(const std::vector<int>& rows)
{
    // GroupDerivedItems: the derived items of the batch by their source prescription.
    std::map<QString, QStringList> groups;
    std::vector<TSlipRow> out;
    for (int row : rows) {
        TSlipRow r = slipRowAt(row);
        const QString dc = r.DCBZ00.trimmed();
        if (!r.YZCFID.trimmed().isEmpty() && (dc == u"1" || dc == u"2"))
            groups[r.YZCFID.trimmed()] << r.ZLXMID;
        r.page = pageOf(row);
        out.push_back(r);
    }
    for (TSlipRow& r : out)
        r.groupItems = groups[r.YZCFID.trimmed()];
    return out;
}

TSlipLayout TfrmYJ_Xmzx::slipLayout() const
{
    const QString compact =
        SysParameter ? SysParameter->GetCS(QStringLiteral("YJ_ZXDJCYY"), QString()) : QString();
    return SlipLayoutOf(Login().HospitalShortName, compact, m_printCondition);
}

void TfrmYJ_Xmzx::printSlips(const std::vector<int>& rows, bool resetPaper)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        TSlipBuilder b(Login().CurDeptName, Login().CurEmpName, ServerNow(), slipLayout());
        for (const TSlipRow& r : slipRows(rows))
            b.Add(frmDB->DBHis, r, true, 0);
        PrintSlipLines(b.Lines(), resetPaper, m_slipOutput);
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
    }
    QApplication::restoreOverrideCursor();
}

void TfrmYJ_Xmzx::TBtnPrintClick()
{
    if (m_list->rowCount() == 0)
        return;
    TFrmYJ_SelectPrint dialog(this);
    dialog.Prepare();
    if (RunModal(&dialog) != QDialog::Accepted)
        return;
    if (dialog.Choice() == TFrmYJ_SelectPrint::InfusionCards) {
        PrintInfusionCards();
        return;
    }
    std::vector<int> rows;
    if (dialog.Choice() == TFrmYJ_SelectPrint::AllSlips) {
        for (int r = 0; r < m_list->rowCount(); ++r)
            rows.push_back(r);
    } else if (dialog.Choice() == TFrmYJ_SelectPrint::SelectedSlips) {
        rows = selectedRows();
        if (rows.empty() && currentListRow() >= 0)
            rows.push_back(currentListRow());
    }
    if (!rows.empty())
        printSlips(rows, dialog.ResetPaper());
}

void TfrmYJ_Xmzx::PrintInfusionCards()
{
    std::vector<int> rows = selectedRows();
    if (rows.empty() && currentListRow() >= 0)
        rows.push_back(currentListRow());
    QStringList numbers;
    for (int row : rows)
        numbers << slipRowAt(row).YJDJH0.trimmed();
    QStringList lines;
    try {
        lines = LayoutInfusionCards(ReadInfusionGroups(frmDB->DBHis, numbers, Login().CurDeptNo));
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
        return;
    }
    if (lines.isEmpty()) {
        ShowDetailMessage(QString(), QStringLiteral("没有输液卡可以打印！"));
        return;
    }
    TfrmYJ_SykDyPreview preview(lines, m_slipOutput, this);
    RunModal(&preview);
}

void TfrmYJ_Xmzx::TBtnPrintSetClick()
{
    TfrmYJ_Config dialog(this);
    dialog.Prepare();
    RunModal(&dialog);
}

std::vector<int> TfrmYJ_Xmzx::selectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& i : DBGridEh1->selectionModel()->selectedRows())
        rows.push_back(m_filter->mapToSource(i).row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

bool TfrmYJ_Xmzx::cardMatches(qint64 brid)
{
    QString read;
    if (!m_readCard || !m_readCard(read)) {
        ShowInfo(QStringLiteral("请将该病人的IC卡放入读卡器，再执行(并扣费)项目！"));
        return false;
    }
    if (read.trimmed().toLongLong() != brid) {
        ShowInfo(QStringLiteral("读卡错误，请将该病人的IC卡放入读卡器，再执行(并扣费)项目！"));
        return false;
    }
    return true;
}

void TfrmYJ_Xmzx::TBtnExecClick()
{
    if (selectedRows().size() > 1)
        tbtnMultiExecClick();
    else
        TBtnSingleExecClick();
}

void TfrmYJ_Xmzx::TBtnSingleExecClick()
{
    if (m_list->rowCount() == 0)
        return;
    const TMedTechRow row = CurrentRow();
    if (row.YJDJH0.isEmpty())
        return;
    if (m_cardState == 0) {
        const QString refusal = NoCardRefusal(row, m_noCardCharging, Login().CurDeptNo);
        if (!refusal.isEmpty()) {
            ShowInfo(refusal);
            return;
        }
    } else if (m_cardState == 1 && !cardMatches(row.BRID00)) {
        return;
    }
    if (row.BRID00 == 0 && !ShowYesNo(QStringLiteral("该病人没有账户，是否已经收费？"), QStringLiteral("询问")))
        return;
    const double remaining = row.SL0000 - row.ZXSL00;
    double count = UMEdtZxsl->text().trimmed().toDouble();
    if (remaining < count) {
        ShowInfo(QStringLiteral("执行数量太大,必须小于") + CountText(remaining));
        return;
    }
    try {
        const TSubItemDecision d = DecideSubItems(frmDB->DBHis, row);
        if (d.WholeCount)
            count = row.SL0000;
        QString detailItem;
        if (d.PerDetail) {
            const int mx = std::max(0, DBGridMx->currentIndex().row());
            const QString name = m_details->text(mx, QStringLiteral("XMMC00"));
            const bool one = ShowYesNoCancel(QStringLiteral("是否执行子项目：") + name + QStringLiteral("？\r按“是”执行子项目:") +
                                                 name + QStringLiteral("\r按“否”执行父项目:") + row.ZLXMJC +
                                                 QStringLiteral("\r按“取消”不执行任何项目"),
                                             QStringLiteral("询问"));
            if (one) {
                detailItem = m_details->text(mx, QStringLiteral("ZLXMID"));
                count = row.SL0000;
            }
        } else if (!ShowYesNo(QStringLiteral("是否执行项目：") + row.ZLXMJC + QStringLiteral("？\r执行数量为：") + CountText(count),
                              QStringLiteral("询问"))) {
            return;
        }
        UMEdtZxsl->setText(CountText(count));
        ExecuteCurrentItem(!detailItem.isEmpty(), detailItem);
        ShowInfo(QStringLiteral("执行完毕"));
    } catch (const SilentAbort&) {
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
    }
}

QString TfrmYJ_Xmzx::nextNumber() const
{
    const int row = currentListRow();
    if (row + 1 < m_list->rowCount())
        return m_list->text(row + 1, QStringLiteral("YJDJH0"));
    return QStringLiteral("-1");
}

void TfrmYJ_Xmzx::reloadAt(const QString& number, const QString& next)
{
    LoadWorkList();
    int row = m_list->findRow(QStringLiteral("YJDJH0"), number);
    if (row < 0)
        row = m_list->findRow(QStringLiteral("YJDJH0"), next);
    if (row < 0)
        row = m_list->rowCount() - 1;
    if (row >= 0)
        DBGridEh1->setCurrentIndex(viewIndexOf(row));
}

void TfrmYJ_Xmzx::ExecuteCurrentItem(bool oneDetail, const QString& detailItem)
{
    const TMedTechRow row = CurrentRow();
    TSlipRow slipRow = slipRows({currentListRow()}).front();
    const double count = UMEdtZxsl->text().trimmed().toDouble();
    ExecuteMedTechRequest(frmDB->DBHis, row.YJDJH0, count, oneDetail ? detailItem : QString(), Login().LoginUserCode,
                          Login().CurDeptNo);
    if (m_autoPrint) {
        // The execution is committed: a slip that fails to print leaves it standing.
        try {
            if (oneDetail) {
                const int mx = std::max(0, DBGridMx->currentIndex().row());
                slipRow.detailLineId = m_details->text(mx, QStringLiteral("ID0000"));
            }
            TSlipBuilder b(Login().CurDeptName, Login().CurEmpName, ServerNow(), slipLayout());
            b.Add(frmDB->DBHis, slipRow, false, count);
            PrintSlipLines(b.Lines(), false, m_slipOutput);
        } catch (const DbError& e) {
            ShowDetailMessage(windowTitle(), e.text());
        }
    }
    const QString next = nextNumber();
    reloadAt(row.YJDJH0, next);
    if (m_cardState != 1)
        LoadPatientByNumber();
}

void TfrmYJ_Xmzx::tbtnMultiExecClick()
{
    const std::vector<int> rows = selectedRows();
    if (CurrentRow().YJDJH0 == QLatin1String("0") || CurrentRow().YJDJH0.isEmpty() || rows.size() <= 1) {
        ShowInfo(QStringLiteral("请先选择多个项目，再点击此按钮"));
        return;
    }
    std::vector<TMedTechRow> chosen;
    for (int r : rows)
        chosen.push_back(rowAt(r));
    for (const TMedTechRow& row : chosen) {
        if (row.MZZYBZ == QLatin1String("1") || row.XMZT00 == QLatin1String("2"))
            continue;
        if (m_cardState == 1 && !cardMatches(m_brid))
            return;
        if (m_cardState == 0) {
            const QString refusal = NoCardRefusal(row, m_noCardCharging, Login().CurDeptNo);
            if (!refusal.isEmpty()) {
                ShowInfo(refusal);
                return;
            }
        }
    }
    if (!ShowYesNo(MultiExecSummary(chosen), QStringLiteral("询问")))
        return;
    QStringList executed;
    std::vector<TExecFailure> failures;
    // The slips of the executed rows, one batch (printed after the walk when asked for).
    TSlipBuilder slips(Login().CurDeptName, Login().CurEmpName, ServerNow(), slipLayout());
    const std::vector<TSlipRow> slipRowsOfBatch = m_autoPrint ? slipRows(rows) : std::vector<TSlipRow>{};
    for (size_t i = 0; i < chosen.size(); ++i) {
        const TMedTechRow& row = chosen[i];
        const double count = row.ZXSL00Empty ? row.SL0000 : row.SL0000 - row.ZXSL00;
        try {
            ExecuteMedTechRequest(frmDB->DBHis, row.YJDJH0, count, QString(), Login().LoginUserCode, Login().CurDeptNo);
            executed << row.YJDJH0;
            if (m_autoPrint)
                slips.Add(frmDB->DBHis, slipRowsOfBatch[i], false, count);
        } catch (const DbError& e) {
            failures.push_back({row.BRXM00, row.ZLXMJC, StripOraErrorText(e.text()), row.YJDJH0, row.XB0000,
                                row.MZZYBZ == QLatin1String("1") ? QStringLiteral("住院") : QStringLiteral("门诊"),
                                row.ZYHGHH});
        }
    }
    if (m_cardState == 1)
        LoadPatientByNumber();
    LoadWorkList();
    if (m_autoPrint && !slips.Lines().empty()) {
        // The executions are committed: a slip that fails to print leaves them standing.
        try {
            PrintSlipLines(slips.Lines(), false, m_slipOutput);
        } catch (const DbError& e) {
            ShowDetailMessage(windowTitle(), e.text());
        }
    }
    TFrmErrMsg result(executed, failures, this);
    RunModal(&result);
}

void TfrmYJ_Xmzx::TBtnEditClick()
{
    if (m_list->rowCount() == 0)
        return;
    const TMedTechRow row = CurrentRow();
    if (row.XMZT00 > QLatin1String("1")) {
        ShowWarning(QStringLiteral("不是新开的项目，不能修改"));
        return;
    }
    TfrmYJ_XmEdit edit(row.YJDJH0, this);
    RunModal(&edit);
    reloadAt(row.YJDJH0, row.YJDJH0);
}

void TfrmYJ_Xmzx::TBtn_WKSFClick()
{
    if (selectedRows().size() > 1)
        WKSF_MultiExecClick();
    else
        WKSF_SingleExecClick();
}

void TfrmYJ_Xmzx::WKSF_SingleExecClick()
{
    if (m_list->rowCount() == 0)
        return;
    const TMedTechRow row = CurrentRow();
    if (row.KDYS00 != Login().CurEmpNo || row.XMZT00 >= QLatin1String("2")) {
        ShowMsgBox(QStringLiteral("所选择的记录不是本医生开具的或者已经收费过,不能扣费！"), IMessageBoxes::Information);
        return;
    }
    try {
        const bool charged = ChargeWithoutCard(frmDB->DBHis, row.YJDJH0, Login().CurDeptNo, Login().CurEmpNo);
        // A charge the deposit refused is said too: silence would read as success.
        ShowMsgBox(QStringLiteral("对于病人 ") + row.BRXM00 + QStringLiteral(" 的 ") + row.ZLXMJC +
                       (charged ? QStringLiteral(" 扣费成功！") : QStringLiteral(" 扣费不成功！")),
                   IMessageBoxes::Information);
        reloadAt(row.YJDJH0, nextNumber());
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
        ResetPatient();
    }
}

void TfrmYJ_Xmzx::WKSF_MultiExecClick()
{
    std::vector<TMedTechRow> chosen;
    for (int r : selectedRows()) {
        const TMedTechRow row = rowAt(r);
        if (row.KDYS00 == Login().CurEmpNo && row.XMZT00 < QLatin1String("2"))
            chosen.push_back(row);
    }
    if (chosen.empty())
        return;
    if (!ShowYesNo(MultiExecSummary(chosen), QStringLiteral("询问")))
        return;
    for (const TMedTechRow& row : chosen) {
        try {
            if (!ChargeWithoutCard(frmDB->DBHis, row.YJDJH0, Login().CurDeptNo, Login().CurEmpNo))
                ShowMsgBox(QStringLiteral("对于病人 ") + row.BRXM00 + QStringLiteral(" 的 ") + row.ZLXMJC +
                               QStringLiteral(" 扣费不成功！"),
                           IMessageBoxes::Information);
        } catch (const DbError& e) {
            ShowDetailMessage(windowTitle(), e.text());
        }
    }
    LoadWorkList();
}

void TfrmYJ_Xmzx::TBtnFilterClick()
{
    GridFilter->FilterCurrentColumn();
}

int TfrmYJ_Xmzx::currentListRow() const
{
    const QModelIndex at = DBGridEh1->currentIndex();
    return at.isValid() ? m_filter->mapToSource(at).row() : -1;
}

QModelIndex TfrmYJ_Xmzx::viewIndexOf(int listRow) const
{
    return m_filter->mapFromSource(m_list->index(listRow, 0));
}
