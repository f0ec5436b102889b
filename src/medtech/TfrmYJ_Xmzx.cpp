/*
 * Shows a department's work list of requests with the details of the current one, and lets the
 * user find a patient, price, edit and filter from there. A typed number, a chip card or a swiped
 * card leads to fillHeader, which sets the patient that LoadWorkList filters by. A change of the
 * current row then runs currentRowChanged, which fills the detail page, the price lines and the
 * quantity still to be carried out. m_cardState remembers how the patient was found: 0 by number,
 * 1 by chip card, 2 by swipe. Rows in the grid pass through a filter, so positions must be
 * translated between grid and list with currentListRow and viewIndexOf.
 */
#include "medtech/TfrmYJ_Xmzx.h"

#include "common/DbErrorText.h"
#include "common/WsParams.h"
#include "core/IniFile.h"
#include "login/LoginIni.h"
#include "login/MessageBoxes.h"
#include "db/Parameter.h"
#include "login/SessionContext.h"
#include "db/SqlRoutines.h"
#include "core_ui/ModalDialogs.h"
#include "core_ui/MainFrame.h"
#include "medtech/MedTechGrid.h"
#include "medtech/MedTechPatientPanel.h"
#include "medtech/MedTechStore.h"
#include "medtech/PriceLineGrid.h"
#include "medtech/InfusionCards.h"
#include "medtech/SlipDialogs.h"
#include "medtech/TFrmErrMsg.h"
#include "medtech/TfrmYJ_XmEdit.h"
#include "outside/CardReading.h"
#include "outside/MagneticCard.h"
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
#include <optional>

namespace {

// Each entry gives the field, its title and, where needed, a function that turns the stored value
// into the shown text. Other fields of the query, such as ZLXMID and BRID00, are read by name
// elsewhere in this class without having a column here.
std::vector<MedTechColumn> workListColumns()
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

std::vector<MedTechColumn> detailColumns()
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

std::vector<MedTechColumn> drugColumns()
{
    return {{QStringLiteral("ZB0000"), QStringLiteral("组别"), {}},
            {QStringLiteral("YPMC00"), QStringLiteral("药品"), {}},
            {QStringLiteral("YPGG00"), QStringLiteral("规格"), {}},
            {QStringLiteral("CSL000"), QStringLiteral("次量"), {}},
            {QStringLiteral("JLDW00"), QStringLiteral("单位"), {}},
            {QStringLiteral("PCMC00"), QStringLiteral("频次"), {}},
            {QStringLiteral("YYSJ00"), QStringLiteral("持续"), {}},
            {QStringLiteral("YYSJDW"), QStringLiteral("持续单位"), {}},
            {QStringLiteral("YPYFMC"), QStringLiteral("用法"), {}}};
}

std::vector<MedTechColumn> orderColumns()
{
    return {{QStringLiteral("YPMC00"), QStringLiteral("药品"), {}},
            {QStringLiteral("YPGG00"), QStringLiteral("规格"), {}},
            {QStringLiteral("MCSL00"), QStringLiteral("次量"), {}},
            {QStringLiteral("JLDW00"), QStringLiteral("单位"), {}},
            {QStringLiteral("LYL000"), QStringLiteral("总数量"), {}},
            {QStringLiteral("ZYFYDW"), QStringLiteral("单位"), {}}};
}

// Has the same fields as the work list in part, but is filled by hasRelated with the requests
// related to the current one.
std::vector<MedTechColumn> relatedColumns()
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

// The order of the steps matters. The widgets must exist before setUpModels gives them models, and
// the models must be set before connectEvents, because a view has no selection model to connect to
// until then.
TfrmYJ_Xmzx::TfrmYJ_Xmzx(DbSession& db, QWidget* parent) : TfrmOperateModel(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmYJ_XMZX"));
    setWindowTitle(QStringLiteral("医技项目执行"));
    // Printing and card reading are held as functions, so the methods that use them do not depend
    // on a particular device.
    m_slipOutput = PrintSlipDocument;
    m_readCard = MedTechCardReader();

    QToolBar* bar = buildToolBar();
    QWidget* header = buildHeader();
    QSplitter* split = buildPages();
    QWidget* bottom = buildBottom();
    auto* main = new QVBoxLayout(this);
    main->addWidget(bar);
    main->addWidget(header);
    main->addWidget(split, 1);
    main->addWidget(bottom);

    setUpModels();
    connectEvents();
}

// The buttons get their enabled state and TBtn_WKSF its visibility later, in FormShow and
// YZXClick.
QToolBar* TfrmYJ_Xmzx::buildToolBar()
{
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    m_ui.TBtn_WKSF = MedTechToolButton(bar, "TBtn_WKSF", QStringLiteral("无卡扣费"));
    m_ui.TBtnExec = MedTechToolButton(bar, "TBtnExec", QStringLiteral("执行(&E)"));
    m_ui.TBtnRefresh = MedTechToolButton(bar, "TBtnRefresh", QStringLiteral("刷新(&H)"));
    m_ui.TBtnFilter = MedTechToolButton(bar, "TBtnFilter", QStringLiteral("过滤(&F)"));
    m_ui.YZX = MedTechToolButton(bar, "YZX", QStringLiteral("已执行"));
    // The pressed state is itself the mode: LoadWorkList reads it to choose between open and
    // executed requests.
    m_ui.YZX->setCheckable(true);
    // "修改" takes M and "刷新" H: E is "执行(&E)", S "保存(&S)" and R the card reader's of the
    // same window.
    m_ui.TBtnEdit = MedTechToolButton(bar, "TBtnEdit", QStringLiteral("修改(&M)"));
    m_ui.TBtnPrint = MedTechToolButton(bar, "TBtnPrint", QStringLiteral("打印(&P)"));
    m_ui.ToolButton7 = MedTechToolButton(bar, "ToolButton7", QStringLiteral("打印设置"));
    m_ui.TBtnExit = MedTechToolButton(bar, "TBtnExit", QStringLiteral("退出(&X)"));
    return bar;
}

QWidget* TfrmYJ_Xmzx::buildHeader()
{
    auto* header = new QWidget(this);
    auto* grid = new QGridLayout(header);
    m_ui.CmbBoxBrlb = new QComboBox(header);
    m_ui.CmbBoxBrlb->setObjectName(QStringLiteral("CmbBoxBrlb"));
    // The positions carry meaning: index 0 becomes category "0" and index 1 category "1" in the
    // queries, and index 1 also brings up the ward panel. Reordering the entries would change what
    // is searched for.
    m_ui.CmbBoxBrlb->addItems({QStringLiteral("门诊"), QStringLiteral("住院")});
    m_ui.UMEdtZYHGHH = new QLineEdit(header);
    m_ui.UMEdtZYHGHH->setObjectName(QStringLiteral("UMEdtZYHGHH"));
    m_ui.EdtKH = new QLineEdit(header);
    m_ui.EdtKH->setObjectName(QStringLiteral("EdtKH"));
    m_ui.TBtnReadICK = new QToolButton(header);
    m_ui.TBtnReadICK->setObjectName(QStringLiteral("TBtnReadICK"));
    m_ui.TBtnReadICK->setText(QStringLiteral("&R"));
    m_ui.DTPFrom = MedTechDateEdit(header, "DTPFrom");
    m_ui.DTPEnd = MedTechDateEdit(header, "DTPEnd");
    m_ui.Edtxm = MedTechReadOnlyEdit(header, "Edtxm");
    m_ui.Edtxb = MedTechReadOnlyEdit(header, "Edtxb");
    m_ui.EdtNl = MedTechReadOnlyEdit(header, "EdtNl");
    m_ui.EdtCh = MedTechReadOnlyEdit(header, "EdtCh");
    m_ui.EdtKb = MedTechReadOnlyEdit(header, "EdtKb");
    m_ui.EdtFb = MedTechReadOnlyEdit(header, "EdtFb");
    m_ui.ECmbBoxZhye = new QComboBox(header);
    m_ui.ECmbBoxZhye->setObjectName(QStringLiteral("ECmbBoxZhye"));
    m_ui.PnlBQ = new QWidget(header);
    m_ui.PnlBQ->setObjectName(QStringLiteral("PnlBQ"));
    m_ui.CmbBoxBQ = new QComboBox(m_ui.PnlBQ);
    m_ui.CmbBoxBQ->setObjectName(QStringLiteral("CmbBoxBQ"));
    auto* bqRow = new QHBoxLayout(m_ui.PnlBQ);
    bqRow->setContentsMargins(0, 0, 0, 0);
    bqRow->addWidget(new QLabel(QStringLiteral("病区"), m_ui.PnlBQ));
    bqRow->addWidget(m_ui.CmbBoxBQ);
    m_ui.LblQF = new QLabel(QStringLiteral("欠费"), m_ui.PnlBQ);
    m_ui.LblQF->setObjectName(QStringLiteral("LblQF"));
    m_ui.CmbBoxQF = new QComboBox(m_ui.PnlBQ);
    m_ui.CmbBoxQF->setObjectName(QStringLiteral("CmbBoxQF"));
    // The chosen text itself goes into the work list filter as Arrears, so these words must match
    // what WorkListSql expects; the empty entry stands for no choice.
    m_ui.CmbBoxQF->addItems({QString(), QStringLiteral("未欠费"), QStringLiteral("欠费")});
    bqRow->addWidget(m_ui.LblQF);
    bqRow->addWidget(m_ui.CmbBoxQF);
    // The arrears choice stays hidden until a ward is picked; the handler of CmbBoxBQ shows it.
    m_ui.LblQF->setVisible(false);
    m_ui.CmbBoxQF->setVisible(false);
    // A labelled widget takes two grid columns, one without a label takes one. In row 0 the
    // category label sits in column 0 and its box in 1, the card number in 4 and 5, the read
    // button alone in 6, and the date label follows in 7.
    int col = 0;
    auto put = [&](const QString& label, QWidget* w, int row) {
        if (!label.isEmpty())
            grid->addWidget(new QLabel(label, header), row, col++);
        grid->addWidget(w, row, col++);
    };
    put(QStringLiteral("类别"), m_ui.CmbBoxBrlb, 0);
    put(QStringLiteral("门诊/住院号"), m_ui.UMEdtZYHGHH, 0);
    put(QStringLiteral("卡号"), m_ui.EdtKH, 0);
    put({}, m_ui.TBtnReadICK, 0);
    put(QStringLiteral("开单日期"), m_ui.DTPFrom, 0);
    put(QStringLiteral("至"), m_ui.DTPEnd, 0);
    put({}, m_ui.PnlBQ, 0);
    // The counter starts again so that the second row lines up under the first.
    col = 0;
    put(QStringLiteral("姓名"), m_ui.Edtxm, 1);
    put(QStringLiteral("性别"), m_ui.Edtxb, 1);
    put(QStringLiteral("年龄"), m_ui.EdtNl, 1);
    put(QStringLiteral("床号"), m_ui.EdtCh, 1);
    put(QStringLiteral("科别"), m_ui.EdtKb, 1);
    put(QStringLiteral("费别"), m_ui.EdtFb, 1);
    put(QStringLiteral("账户"), m_ui.ECmbBoxZhye, 1);
    return header;
}

// Builds the three stacked parts: the work list, the detail pages and the price panel.
QSplitter* TfrmYJ_Xmzx::buildPages()
{
    auto* split = new QSplitter(Qt::Vertical, this);
    m_ui.DBGridEh1 = MedTechGridView(split, "DBGridEh1", true);
    m_ui.PageControl = new QTabWidget(split);
    m_ui.PageControl->setObjectName(QStringLiteral("PageControl"));
    m_ui.DBGridMx = MedTechGridView(m_ui.PageControl, "DBGridMx", false);
    m_ui.DBGridRelated = MedTechGridView(m_ui.PageControl, "DBGridRelated", false);
    m_ui.MemoBQ = new QPlainTextEdit(m_ui.PageControl);
    m_ui.MemoBQ->setObjectName(QStringLiteral("MemoBQ"));
    m_ui.MemoBQ->setReadOnly(true);
    m_ui.DBGridCfmx = MedTechGridView(m_ui.PageControl, "DBGridCfmx", false);
    m_ui.DBGridYzmx = MedTechGridView(m_ui.PageControl, "DBGridYzmx", false);
    // The detail items must stay the first page. The loops that hide pages start at 1 and rely on
    // page 0 being the one that remains.
    m_ui.PageControl->addTab(m_ui.DBGridMx, QStringLiteral("项目明细"));
    m_ui.PageControl->addTab(m_ui.DBGridRelated, QStringLiteral("相关项目"));
    m_ui.PageControl->addTab(m_ui.MemoBQ, QStringLiteral("病情说明"));
    m_ui.PageControl->addTab(m_ui.DBGridCfmx, QStringLiteral("处方明细"));
    m_ui.PageControl->addTab(m_ui.DBGridYzmx, QStringLiteral("医嘱明细"));
    for (int t = 1; t < m_ui.PageControl->count(); ++t)
        m_ui.PageControl->setTabVisible(t, false);
    split->addWidget(m_ui.DBGridEh1);
    split->addWidget(m_ui.PageControl);
    m_ui.PanelYwjj = new QWidget(split);
    m_ui.PanelYwjj->setObjectName(QStringLiteral("PanelYwjj"));
    m_ui.DBGridYwjj = new PriceLineGrid(m_ui.PanelYwjj);
    m_ui.DBGridYwjj->setObjectName(QStringLiteral("DBGridYwjj"));
    m_ui.DBGridYwjj->EnablePickers();
    auto* priceBar = new QHBoxLayout;
    m_ui.BtnYwjjSave = new QToolButton(m_ui.PanelYwjj);
    m_ui.BtnYwjjSave->setObjectName(QStringLiteral("BtnSave"));
    m_ui.BtnYwjjSave->setText(QStringLiteral("保存(&S)"));
    m_ui.BtnYwjjExit = new QToolButton(m_ui.PanelYwjj);
    m_ui.BtnYwjjExit->setObjectName(QStringLiteral("BtnExit"));
    m_ui.BtnYwjjExit->setText(QStringLiteral("取消(&C)"));
    priceBar->addStretch(1);
    priceBar->addWidget(m_ui.BtnYwjjSave);
    priceBar->addWidget(m_ui.BtnYwjjExit);
    auto* priceBox = new QVBoxLayout(m_ui.PanelYwjj);
    priceBox->setContentsMargins(0, 0, 0, 0);
    priceBox->addWidget(m_ui.DBGridYwjj, 1);
    priceBox->addLayout(priceBar);
    split->addWidget(m_ui.PanelYwjj);
    // The indexes follow the order of addWidget: 0 is the work list, 1 the pages. A part added
    // before them would shift the stretch to the wrong widgets.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    return split;
}

QWidget* TfrmYJ_Xmzx::buildBottom()
{
    auto* bottom = new QWidget(this);
    auto* bottomRow = new QHBoxLayout(bottom);
    m_ui.UMEdtZxsl = new QLineEdit(bottom);
    m_ui.UMEdtZxsl->setObjectName(QStringLiteral("UMEdtZxsl"));
    // The validator limits what is typed, not what setText puts in, and the box can be empty:
    // currentRowChanged clears it when there is no current row.
    m_ui.UMEdtZxsl->setValidator(new QDoubleValidator(0, 1e9, 2, m_ui.UMEdtZxsl));
    m_ui.EdtJe = MedTechReadOnlyEdit(bottom, "EdtJe");
    bottomRow->addWidget(new QLabel(QStringLiteral("执行数量"), bottom));
    bottomRow->addWidget(m_ui.UMEdtZxsl);
    bottomRow->addWidget(new QLabel(QStringLiteral("金额"), bottom));
    bottomRow->addWidget(m_ui.EdtJe);
    bottomRow->addStretch(1);
    return bottom;
}

// Every grid here shows a model owned by the window. The work list alone has the filter in
// between, so a row number of DBGridEh1 is not a row number of m_list.
void TfrmYJ_Xmzx::setUpModels()
{
    m_list = new MedTechGridModel(workListColumns(), this);
    // The column filter sits between the list and the grid; the rules read the list's rows.
    m_filter = new GridFilterProxy(m_ui.DBGridEh1);
    m_filter->setSourceModel(m_list);
    // Must happen once and before connectEvents: setting another model later would give the grid a
    // new selection model and leave the row and sum handlers connected to the old one.
    m_ui.DBGridEh1->setModel(m_filter);
    m_ui.GridFilter = new TDbGridEhFilter(this);
    m_ui.GridFilter->DbGridEh = m_ui.DBGridEh1;
    m_drugs = new MedTechGridModel(drugColumns(), this);
    m_ui.DBGridCfmx->setModel(m_drugs);
    m_orders = new MedTechGridModel(orderColumns(), this);
    m_ui.DBGridYzmx->setModel(m_orders);
    m_details = new MedTechGridModel(detailColumns(), this);
    m_ui.DBGridMx->setModel(m_details);
    m_related = new MedTechGridModel(relatedColumns(), this);
    m_ui.DBGridRelated->setModel(m_related);
}

// Connects the widgets to their handlers. Where a signal for user actions exists, it is preferred
// to the one for any change, so that filling the boxes from code does not set off the handlers.
void TfrmYJ_Xmzx::connectEvents()
{
    connect(m_ui.TBtnExec, &QToolButton::clicked, this, [this] { TBtnExecClick(); });
    connect(m_ui.TBtn_WKSF, &QToolButton::clicked, this, [this] { TBtn_WKSFClick(); });
    connect(m_ui.TBtnRefresh, &QToolButton::clicked, this, [this] { TBtnRefreshClick(); });
    connect(m_ui.TBtnFilter, &QToolButton::clicked, this, [this] { TBtnFilterClick(); });
    // A title click filters the clicked column, row selection off while the dialog runs.
    connect(m_ui.DBGridEh1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        // Without a current cell the row is -1 and is raised to 0, so a click on a title still
        // picks a cell of the first row. In an empty grid the index is invalid and the current
        // cell is left alone.
        const QModelIndex at = m_filter->index(std::max(0, m_ui.DBGridEh1->currentIndex().row()), column);
        if (at.isValid())
            m_ui.DBGridEh1->setCurrentIndex(at);
        // The earlier behaviour is put back after the filter, since selectedRows depends on whole
        // rows being selected.
        const auto behaviour = m_ui.DBGridEh1->selectionBehavior();
        m_ui.DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectItems);
        TBtnFilterClick();
        m_ui.DBGridEh1->setSelectionBehavior(behaviour);
    });
    // The blank ward carries empty data, so picking it hides the arrears choice again. The list is
    // not reloaded here; ward and arrears take effect with the next LoadWorkList.
    connect(m_ui.CmbBoxBQ, &QComboBox::currentIndexChanged, this, [this] {
        const bool ward = !m_ui.CmbBoxBQ->currentData().toString().isEmpty();
        m_ui.LblQF->setVisible(ward);
        m_ui.CmbBoxQF->setVisible(ward);
    });
    connect(m_ui.YZX, &QToolButton::clicked, this, [this] { YZXClick(); });
    connect(m_ui.TBtnEdit, &QToolButton::clicked, this, [this] { TBtnEditClick(); });
    connect(m_ui.TBtnPrint, &QToolButton::clicked, this, [this] { TBtnPrintClick(); });
    connect(m_ui.ToolButton7, &QToolButton::clicked, this, [this] { TBtnPrintSetClick(); });
    connect(m_ui.TBtnExit, &QToolButton::clicked, this, [this] { close(); });
    connect(m_ui.TBtnReadICK, &QToolButton::clicked, this, [this] { BtnReadCardClick(); });
    // The signal activated comes from the user's choice alone. With currentIndexChanged, the
    // setCurrentIndex in patientByCard would run ResetPatient and set the patient just found back
    // to -1 before the list is loaded.
    connect(m_ui.CmbBoxBrlb, &QComboBox::activated, this, [this] { categoryChanged(); });
    // An edited number no longer belongs to the name shown, so the header is emptied at once. The
    // signal does not fire for setText, which lets fillHeader write the number.
    connect(m_ui.UMEdtZYHGHH, &QLineEdit::textEdited, this, [this] { clearHeader(); });
    connect(m_ui.UMEdtZYHGHH, &QLineEdit::returnPressed, this, [this] {
        // Enter in the number box means the typed number counts. With state 1 left in place
        // LoadPatientByNumber would read the card again, and with state 2 it would keep the swiped
        // patient.
        m_cardState = 0;
        LoadPatientByNumber();
        LoadWorkList();
    });
    connect(m_ui.DBGridEh1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { currentRowChanged(); });
    // Adds up ZJE000 over all selected rows: rows of 12.5 and 7.5 make 20. The rows come from
    // selectedRows and are already list positions, so they can be used on m_list directly.
    connect(m_ui.DBGridEh1->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        Money sum;
        for (int r : selectedRows())
            sum += Money::parseOr0(m_list->text(r, QStringLiteral("ZJE000")));
        m_ui.EdtJe->setText(sum.toString());
    });
    m_ui.DBGridEh1->installEventFilter(this);
    m_ui.CmbBoxBrlb->installEventFilter(this);
    m_ui.EdtKH->installEventFilter(this);
    // The category starts as something other than a user's choice, so the ward panel begins hidden
    // and appears through categoryChanged or patientByCard.
    m_ui.PnlBQ->setVisible(false);
    connect(m_ui.BtnYwjjSave, &QToolButton::clicked, this, [this] { BtnYwjjSaveClick(); });
    connect(m_ui.BtnYwjjExit, &QToolButton::clicked, this, [this] { BtnYwjjExitClick(); });
}

void TfrmYJ_Xmzx::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    // A window receives a show event each time it is shown again, but the start-up in FormShow
    // must run once, or it would refill the wards and reset the boxes under the user's hands.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// Handles key presses of the three watched widgets and passes everything else to the base class.
// Returning true ends the handling of the key, so the widget itself does not see it.
bool TfrmYJ_Xmzx::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return TfrmOperateModel::eventFilter(watched, event);
    auto* k = static_cast<QKeyEvent*>(event);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    // Enter in the list goes to the quantity with its text selected, so the next digit typed
    // replaces the proposed amount.
    if (watched == m_ui.DBGridEh1 && enter) {
        m_ui.UMEdtZxsl->setFocus();
        m_ui.UMEdtZxsl->selectAll();
        return true;
    }
    // Enter in the category goes on to the number (Space opens the list, as a combo does).
    if (watched == m_ui.CmbBoxBrlb && enter) {
        m_ui.UMEdtZYHGHH->setFocus();
        m_ui.UMEdtZYHGHH->selectAll();
        return true;
    }
    // Every key of the card edit goes to the magnetic card read, which tells a swipe from
    // typing; the Enter that ends a swipe is the card's, not the window's.
    if (watched == m_ui.EdtKH) {
        // Enter is passed on as CardEnterKey whatever text the event has. Keys without text, such
        // as the arrows, give a null character and are not sent to the card read. Other keys also
        // reach the edit below, so typing still shows.
        const QChar key = enter ? QChar(CardEnterKey) : (k->text().isEmpty() ? QChar() : k->text().at(0));
        if (!key.isNull())
            cardEditKey(key);
        if (enter)
            return true;
    }
    return TfrmOperateModel::eventFilter(watched, event);
}

// Start-up that needs the database, the settings or a visible window. Each database read has its
// own error handling, so a failure shows a message and the rest still runs.
void TfrmYJ_Xmzx::FormShow()
{
    StartMedTechPatientBoxes(m_ui.TBtnReadICK, m_ui.EdtKH, m_ui.DTPFrom, m_ui.DTPEnd, m_ui.CmbBoxBrlb);
    m_ui.CmbBoxBQ->clear();
    // The first entry has empty data and stands for no ward; it is there even when reading the
    // wards fails.
    m_ui.CmbBoxBQ->addItem(QString(), QString());
    try {
        for (const auto& [name, number] : ReadWards(m_db))
            m_ui.CmbBoxBQ->addItem(name, number);
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
    }
    // Without this command the price panel is hidden, and loadPriceLines takes that as the sign
    // not to read any price lines.
    m_ui.PanelYwjj->setVisible(MainCommandEnabled(QStringLiteral("YS_P_YJSQDJJ")));
    // A missing key counts as "N". Blanks around the value are ignored but case is not: " Y "
    // switches the option on, "y" does not.
    const auto slipKey = [](const char* key) {
        return ReadLoginIniString(QString::fromUtf8(SlipIniSection), QString::fromUtf8(key), QStringLiteral("N"))
                   .trimmed() == QLatin1String("Y");
    };
    m_autoPrint = slipKey("执行时自动打印");
    m_showCondition = slipKey("显示病情说明");
    m_printCondition = slipKey("打印病情说明");
    m_ui.TBtnPrint->setEnabled(true);
    try {
        m_relatedMode = RelatedItemsKept(m_db);
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
    }
    m_noCardCharging = WsParams.NoCardChargingAllowed;
    // A tool bar governs the visibility of its widgets through their actions, so the action
    // belonging to the button has to be found and hidden instead of the button itself.
    for (QAction* a : m_ui.TBtn_WKSF->parentWidget()->actions())
        if (qobject_cast<QToolBar*>(m_ui.TBtn_WKSF->parentWidget())->widgetForAction(a) == m_ui.TBtn_WKSF)
            a->setVisible(m_noCardCharging);
    // isVisible is true only when the window is being shown as well, which is why the choice of
    // the first focus cannot be made in the constructor.
    if (m_ui.EdtKH->isVisible() && m_ui.EdtKH->isEnabled() && !m_ui.EdtKH->isReadOnly())
        m_ui.EdtKH->setFocus();
    else
        m_ui.UMEdtZYHGHH->setFocus();
}

// Empties the shown boxes and nothing more; m_brid, m_zyghid and m_number keep their values.
// ResetPatient is the one that also forgets the patient.
void TfrmYJ_Xmzx::clearHeader()
{
    for (QLineEdit* e : {m_ui.Edtxm, m_ui.Edtxb, m_ui.EdtNl, m_ui.EdtCh, m_ui.EdtKb, m_ui.EdtFb})
        e->clear();
    m_ui.ECmbBoxZhye->clear();
}

// Sets both the identity used by the queries and the boxes on screen. m_cardState must be right
// before the call, because the fee class shown depends on it.
void TfrmYJ_Xmzx::fillHeader(const MedTechPatient& p, bool bothBalances)
{
    m_brid = p.BRID00;
    m_zyghid = p.ZYGHID;
    m_number = p.Number;
    m_ui.UMEdtZYHGHH->setText(p.Number);
    m_ui.Edtxm->setText(p.Name);
    m_ui.Edtxb->setText(p.Sex);
    m_ui.EdtNl->setText(p.Age);
    m_ui.EdtCh->setText(p.Bed);
    m_ui.EdtKb->setText(p.Dept);
    m_ui.EdtFb->setText(m_cardState == 2 ? p.FeeClassName : p.InsuranceClassName);
    m_ui.ECmbBoxZhye->clear();
    const QString mz = QStringLiteral("门诊") + p.OutpatientBalance;
    const QString zy = QStringLiteral("住院") + p.InpatientBalance;
    // With both balances the outpatient one is entry 0 and the inpatient one entry 1, and the
    // patient's category picks the current one. For category "1" the second is current; without
    // bothBalances the inpatient entry would be the only one.
    if (bothBalances) {
        m_ui.ECmbBoxZhye->addItems({mz, zy});
        m_ui.ECmbBoxZhye->setCurrentIndex(p.Category == QLatin1String("1") ? 1 : 0);
    } else {
        m_ui.ECmbBoxZhye->addItem(p.Category == QLatin1String("1") ? zy : mz);
    }
}

// The patient found under the other category no longer applies, so everything is emptied. The ward
// panel belongs to index 1, the inpatients.
void TfrmYJ_Xmzx::categoryChanged()
{
    ResetPatient();
    m_ui.PnlBQ->setVisible(m_ui.CmbBoxBrlb->currentIndex() == 1);
}

// Empties the window down to the list and all detail models, so that nothing of the earlier
// patient remains in view. The number box and m_cardState are left as they are.
void TfrmYJ_Xmzx::ResetPatient()
{
    clearHeader();
    m_list->clear();
    m_details->clear();
    // Back on the detail items' page: no page beside the empty list speaks of the last row.
    m_related->clear();
    m_drugs->clear();
    m_orders->clear();
    m_ui.MemoBQ->clear();
    for (int t = 1; t < m_ui.PageControl->count(); ++t)
        m_ui.PageControl->setTabVisible(t, false);
    m_ui.PageControl->setCurrentWidget(m_ui.DBGridMx);
    // Differs from the 0 that LoadPatientByNumber sets for a blank number: -1 marks a patient that
    // was reset.
    m_brid = -1;
    m_zyghid = 0;
}

// Finds the patient for the number box, or keeps or rereads the card's patient, depending on
// m_cardState. The early returns leave m_patientLoaded false. The work list is left to the caller,
// except that a successful chip card read loads it itself.
void TfrmYJ_Xmzx::LoadPatientByNumber()
{
    m_patientLoaded = false;
    clearHeader();
    m_number = m_ui.UMEdtZYHGHH->text().trimmed();
    if (m_number.isEmpty()) {
        // A blank number without the ward panel means no particular patient, and the category
        // falls back to outpatients. With the panel visible m_brid and the category stay
        // untouched, so a ward can be listed without a number.
        if (!m_ui.PnlBQ->isVisible()) {
            m_brid = 0;
            m_zyghid = 0;
            m_ui.CmbBoxBrlb->setCurrentIndex(0);
        }
        return;
    }
    // A chip card is read again, so a refresh follows the card that is in the reader now; if the
    // read fails, the state returns to 0.
    if (m_cardState == 1) {
        BtnReadCardClick();
        return;
    }
    // A swipe cannot be repeated by the program, so the patient it found stays in force.
    if (m_cardState == 2)
        return;
    try {
        // A card whose patient has neither category leaves the box at -1; a number search needs
        // one, and takes outpatients.
        if (m_ui.CmbBoxBrlb->currentIndex() < 0)
            m_ui.CmbBoxBrlb->setCurrentIndex(0);
        const QString category = m_ui.CmbBoxBrlb->currentIndex() == 1 ? QStringLiteral("1") : QStringLiteral("0");
        const MedTechPatient p = GetMedTechPatientByNumber(m_db, m_number, category);
        fillHeader(p, false);
        // An outpatient with a card has to present it, unless charging without a card is allowed
        // or the number is accepted by IsRegistrationLBBH0. The conditions are tested in order, so
        // the lookups are skipped as soon as an earlier one fails. fillHeader has already set the
        // patient, which is why ResetPatient is needed here.
        if (category == QLatin1String("0") && !m_noCardCharging && PatientHasCard(QString::number(p.BRID00)) &&
            !IsRegistrationLBBH0(m_db, m_number)) {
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
        // The wait cursor is an application-wide override and must be taken off again before any
        // message box can appear in patientByCard.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // An unset reader counts as a failed read instead of being called.
        read = m_readCard && m_readCard(brid);
        QApplication::restoreOverrideCursor();
    }
    if (!read) {
        m_cardState = 0;
        return;
    }
    patientByCard(brid, 1);
}

// Takes one character at a time. ReadMagneticCard returns no card while the input is incomplete or
// is plain typing, and the patient is looked up when a card comes back.
void TfrmYJ_Xmzx::cardEditKey(QChar key)
{
    std::optional<MagneticCard> card;
    try {
        card = ReadMagneticCard(QStringLiteral("1"), QStringLiteral("0"), m_ui.EdtKH, key);
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
        return;
    }
    if (card)
        patientByCard(card->patientId, 2);
}

// Common end of both card reads; state becomes m_cardState, 1 for a chip card and 2 for a swipe.
void TfrmYJ_Xmzx::patientByCard(const QString& brid, int state)
{
    clearHeader();
    m_ui.UMEdtZYHGHH->clear();
    // Text that is not a number converts to 0, so an empty or unreadable id ends in the same
    // message as an id of 0.
    m_brid = brid.trimmed().toLongLong();
    if (m_brid == 0) {
        ShowWarning(QStringLiteral("无效卡"));
        return;
    }
    try {
        // The header shows the fee class of the read: the insurance's for a chip card, the
        // patient's own for a swiped one.
        m_cardState = state;
        const MedTechPatient p = GetMedTechPatientById(m_db, m_brid);
        fillHeader(p, true);
        // A category other than "0" or "1" leaves the box without a choice, and LoadWorkList then
        // passes an empty category.
        m_ui.CmbBoxBrlb->setCurrentIndex(p.Category == QLatin1String("0")   ? 0
                                         : p.Category == QLatin1String("1") ? 1
                                                                            : -1);
        m_ui.PnlBQ->setVisible(m_ui.CmbBoxBrlb->currentIndex() == 1);
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
        ResetPatient();
        m_cardState = 0;
        return;
    }
    LoadWorkList();
}

// The patient comes first, since the list is filtered by the m_brid set there.
void TfrmYJ_Xmzx::TBtnRefreshClick()
{
    LoadPatientByNumber();
    LoadWorkList();
}

// Executed requests cannot be executed or edited again from here, so those buttons go off while
// they are listed and printing goes on.
void TfrmYJ_Xmzx::YZXClick()
{
    const bool executed = m_ui.YZX->isChecked();
    m_ui.TBtnExec->setEnabled(!executed);
    m_ui.TBtnEdit->setEnabled(!executed);
    m_ui.TBtnPrint->setEnabled(executed);
    TBtnRefreshClick();
}

// Gathers the filter from the boxes, the login and the settings, loads the list and makes its
// first row current, which in turn fills the details.
void TfrmYJ_Xmzx::LoadWorkList()
{
    WorkListFilter f;
    f.Executed = m_ui.YZX->isChecked();
    f.Category = m_ui.CmbBoxBrlb->currentIndex() == 0   ? QStringLiteral("0")
                 : m_ui.CmbBoxBrlb->currentIndex() == 1 ? QStringLiteral("1")
                                                        : QString();
    f.BRID00 = m_brid;
    f.Dept = Login().CurDeptNo;
    f.Emp = Login().CurEmpNo;
    f.NoCardCharging = m_noCardCharging;
    f.MergedScope = WsParams.YJ_RHXMLYKSZX;
    f.DeptList = WsParams.YJ_ZDKSYXQXMZX;
    f.From = m_ui.DTPFrom->date().toString(QStringLiteral("yyyyMMdd"));
    f.To = m_ui.DTPEnd->date().toString(QStringLiteral("yyyyMMdd"));
    // Ward and arrears count only while their boxes are on screen, so a choice left over from the
    // inpatient view does not narrow an outpatient list.
    if (m_ui.PnlBQ->isVisible()) {
        f.Ward = m_ui.CmbBoxBQ->currentData().toString();
        if (m_ui.CmbBoxQF->isVisibleTo(m_ui.PnlBQ))
            f.Arrears = m_ui.CmbBoxQF->currentText();
    }
    try {
        QVariantList values;
        const QString sql = WorkListSql(f, values);
        m_list->setResult(m_db.exec({sql, values}));
    } catch (const DbError& e) {
        // The old rows are removed on an error, so they cannot be taken for the result of the new
        // filter.
        m_list->clear();
        ShowDetailMessage(windowTitle(), e.text());
    }
    m_filter->Refilter();
    m_ui.DBGridEh1->setColumnHidden(m_list->columnOf(QStringLiteral("CXDJH0")), true);
    m_ui.DBGridEh1->setColumnHidden(m_list->columnOf(QStringLiteral("ZXRXM0")), !f.Executed);
    // Setting the current row brings currentRowChanged through the signal. With no row there is
    // nothing to select, so it is called directly to empty the details.
    if (m_filter->rowCount() > 0)
        m_ui.DBGridEh1->setCurrentIndex(m_filter->index(0, 0));
    else
        currentRowChanged();
}

void TfrmYJ_Xmzx::currentRowChanged()
{
    const int row = currentListRow();
    if (row < 0 || row >= m_list->rowCount()) {
        m_details->clear();
        m_ui.UMEdtZxsl->clear();
        m_ui.DBGridYwjj->CloseLines();
        return;
    }
    // showDetailPage runs its own queries and therefore belongs inside this block. loadPriceLines
    // handles its errors itself, so prices and quantity still follow when the detail page fails.
    try {
        m_details->setResult(m_db.exec({WorkListDetailSql(), {m_list->text(row, QStringLiteral("YJDJH0"))}}));
        if (m_details->rowCount() > 0)
            m_ui.DBGridMx->setCurrentIndex(m_details->index(0, 0));
        showDetailPage(row);
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
    }
    loadPriceLines();
    const MedTechRow r = rowAt(row);
    // Proposes what is left to carry out: 5 ordered and 2 done gives 3. A blank ZXSL00 reads as 0,
    // which proposes the full quantity.
    m_ui.UMEdtZxsl->setText(CountText(r.SL0000 - r.ZXSL00));
}

// More than a test: it also fills the grid of related requests, which showDetailPage then shows
// without a query of its own. Clearing comes first so that no earlier row's relations remain when
// the mode is off.
bool TfrmYJ_Xmzx::hasRelated(int row)
{
    m_related->clear();
    const auto t = [&](const char* f) { return m_list->text(row, QString::fromLatin1(f)); };
    if (!m_relatedMode)
        return false;
    // The item appears twice in the values because the statement takes it in two places; the order
    // of the list must match the statement.
    const QVariant item = t("ZLXMID").toLongLong();
    m_related->setResult(
        m_db.exec({RelatedRequestsSql(), {t("ZYGHID").toLongLong(), t("MZZYBZ"), item, item, t("YJDJH0")}}));
    return m_related->rowCount() > 0;
}

SlipPage TfrmYJ_Xmzx::pageOf(int row)
{
    const SlipRow r = slipRowAt(row);
    // Asked first with both options off, which settles whether the row is derived from drugs or
    // orders and saves the query in hasRelated for those rows.
    const SlipPage drug = SlipPageOf(r, false, false);
    // A derived request shows where it came from, not its relations.
    if (drug == SlipPage::Drugs || drug == SlipPage::Orders)
        return drug;
    return SlipPageOf(r, m_showCondition, hasRelated(row));
}

// pageOf decides the page, this method fills it and makes its tab visible. The drug and order
// grids are emptied first, since only one of them may be filled again.
void TfrmYJ_Xmzx::showDetailPage(int row)
{
    m_drugs->clear();
    m_orders->clear();
    const SlipPage page = pageOf(row);
    QWidget* shown = m_ui.DBGridMx;
    const SlipRow r = slipRowAt(row);
    switch (page) {
    case SlipPage::Related:
        shown = m_ui.DBGridRelated;
        break;
    case SlipPage::Condition: {
        // The summary belongs to the patient's ZYGHID; the request's own note follows on a new
        // line if it is not blank.
        QString text = ConditionSummary(m_db, r.ZYGHID);
        if (!r.SM0000.trimmed().isEmpty())
            text += QStringLiteral("\n说明:") + r.SM0000.trimmed();
        m_ui.MemoBQ->setPlainText(text);
        shown = m_ui.MemoBQ;
        break;
    }
    case SlipPage::Drugs:
        m_drugs->setResult(DerivedDrugPage(m_db, r));
        shown = m_ui.DBGridCfmx;
        break;
    case SlipPage::Orders:
        m_orders->setResult(DerivedDrugPage(m_db, r));
        shown = m_ui.DBGridYzmx;
        break;
    case SlipPage::Details:
        break;
    }
    // Leaves the first page in place and shows at most one more. For Drugs that is page 3, with 1,
    // 2 and 4 hidden; for Details no page from 1 on matches and all are hidden. The page must be
    // visible before it is made current.
    for (int t = 1; t < m_ui.PageControl->count(); ++t)
        m_ui.PageControl->setTabVisible(t, m_ui.PageControl->widget(t) == shown);
    m_ui.PageControl->setCurrentWidget(shown);
}

void TfrmYJ_Xmzx::loadPriceLines()
{
    const int row = currentListRow();
    // isHidden asks whether the panel itself was switched off, as FormShow does without the price
    // command, and not whether the window happens to be on screen.
    if (m_ui.PanelYwjj->isHidden() || row < 0 || row >= m_list->rowCount()) {
        m_ui.DBGridYwjj->CloseLines();
        return;
    }
    try {
        // The item, quantity and insurance are handed over before Open, so they are in place when
        // the lines of this request appear.
        m_ui.DBGridYwjj->SetRequest(m_list->text(row, QStringLiteral("ZLXMID")),
                                    m_list->text(row, QStringLiteral("SL0000")),
                                    ReadPriceInsurance(m_db, m_list->text(row, QStringLiteral("BRID00")).toLongLong()));
        m_ui.DBGridYwjj->Open(m_db, m_list->text(row, QStringLiteral("YJDJH0")),
                              m_list->text(row, QStringLiteral("YJFZH0")).toLongLong(), false);
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
    }
}

void TfrmYJ_Xmzx::BtnYwjjSaveClick()
{
    if (m_list->rowCount() == 0 || !m_ui.DBGridYwjj->IsOpen())
        return;
    // Takes the focus out of the price grid, so that a cell in editing is finished before
    // TakeEdits collects the values.
    m_ui.DBGridEh1->setFocus();
    m_ui.DBGridYwjj->TakeEdits();
    const QString no = CurrentRow().YJDJH0;
    try {
        const QString problem = m_ui.DBGridYwjj->Lines().Check(&m_db);
        // Runs whether or not Check found a problem, so the grid shows the lines as they stand
        // after the check before the user reads the message.
        m_ui.DBGridYwjj->Fill();
        if (!problem.isEmpty()) {
            ShowInfo(problem);
            return;
        }
        m_ui.DBGridYwjj->Lines().Save(m_db);
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
        return;
    }
    ShowInfo(QStringLiteral("保存完毕!"));
    reloadAt(no, no);
}

// Reads the lines again, which discards what was typed since the last save.
void TfrmYJ_Xmzx::BtnYwjjExitClick()
{
    loadPriceLines();
}

// Copies one list row into a typed record; a position outside the list gives an empty record
// instead of an error, so callers check for rows themselves.
MedTechRow TfrmYJ_Xmzx::rowAt(int row) const
{
    MedTechRow r;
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

MedTechRow TfrmYJ_Xmzx::CurrentRow() const
{
    return rowAt(currentListRow());
}

int TfrmYJ_Xmzx::RowCount() const
{
    return m_list->rowCount();
}

// Gives positions in m_list, not in the grid, and sorts them because a selection comes in no
// promised order.
std::vector<int> TfrmYJ_Xmzx::selectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& i : m_ui.DBGridEh1->selectionModel()->selectedRows())
        rows.push_back(m_filter->mapToSource(i).row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Looks one row ahead in the list, for placing the cursor after the current request is gone. On
// row 1 of 3 it gives the number of row 2; on the last row it gives "-1", for which placeAt falls
// back to the last row unless a request bears that number.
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
    placeAt(number, next);
}

// Tries the number, then next, then the last row. An empty list leaves row at -1 and nothing is
// selected.
void TfrmYJ_Xmzx::placeAt(const QString& number, const QString& next)
{
    int row = m_list->findRow(QStringLiteral("YJDJH0"), number);
    if (row < 0)
        row = m_list->findRow(QStringLiteral("YJDJH0"), next);
    if (row < 0)
        row = m_list->rowCount() - 1;
    if (row >= 0)
        m_ui.DBGridEh1->setCurrentIndex(viewIndexOf(row));
}

void TfrmYJ_Xmzx::TBtnEditClick()
{
    if (m_list->rowCount() == 0)
        return;
    const MedTechRow row = CurrentRow();
    // The states are compared as text, so a blank, "0" or "1" may be edited and "2" is refused.
    if (row.XMZT00 > QLatin1String("1")) {
        ShowWarning(QStringLiteral("不是新开的项目，不能修改"));
        return;
    }
    TfrmYJ_XmEdit edit(m_db, row.YJDJH0, this);
    RunModal(&edit);
    // Reloads however the dialog was closed, and comes back to the same request.
    reloadAt(row.YJDJH0, row.YJDJH0);
}

void TfrmYJ_Xmzx::TBtnFilterClick()
{
    m_ui.GridFilter->FilterCurrentColumn();
}

// Translates the grid's current row through the filter; -1 means no current row, and callers must
// test for it before reading the list.
int TfrmYJ_Xmzx::currentListRow() const
{
    const QModelIndex at = m_ui.DBGridEh1->currentIndex();
    return at.isValid() ? m_filter->mapToSource(at).row() : -1;
}

// The reverse of currentListRow: a list row that the filter hides has no place in the grid and
// gives an invalid index.
QModelIndex TfrmYJ_Xmzx::viewIndexOf(int listRow) const
{
    return m_filter->mapFromSource(m_list->index(listRow, 0));
}
