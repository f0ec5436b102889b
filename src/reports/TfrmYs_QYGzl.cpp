/*
 * Builds and runs a statistics window with four stacked pages: registrations, charges, visits with
 * their charge documents and lines, and average cost. Four radio buttons pick the page, and
 * TBtnCXClick hands a run to the matching run method, which opens the page's query into its grid.
 * On the visits page the grids form a chain: a new visit row reloads the documents, and a new
 * document row reloads the lines. m_hold silences the row signals while code itself moves the
 * rows, and GridMarker remembers which grid the filter button should act on.
 */
#include "reports/TfrmYs_QYGzl.h"

#include "common/DbErrorText.h"
#include "common/WsParams.h"
#include "core/DbError.h"
#include "core/MessageBoxes.h"
#include "core/Session.h"
#include "core/SqlRoutines.h"
#include "core/UnitOfWork.h"
#include "core_ui/ModalDialogs.h"
#include "history/HistoryPrints.h"
#include "print/GridReport.h"
#include "reports/StatGrid.h"
#include "reports/WorkloadPanes.h"
#include "reports/TfrmYs_Gzl.h"
#include "widgets/DataGrids.h"
#include "widgets/DbResultModel.h"
#include "widgets/GridFilter.h"
#include "widgets/GridLayouts.h"
#include "widgets/InputControls.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Loading and saving the visit grid's layout both pass this text as the system name, so it has to
// stay the same on both sides. It is a narrow literal and is turned into a QString with fromUtf8.
const char* const kQyLayoutSystem = "门诊医生工作站分系统";

}  // namespace

// Qt gives no support for exceptions that leave a slot, so handlers that reach the database run
// through here. DbError is caught first so that it gets the database message box with the window
// title; other std::exception types show their own text, and anything else passes on. The template
// is private to the class, so its body can stay in this source file.
template <class F> void TfrmYs_QYGzl::guarded(F&& step)
{
    try {
        step();
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}

TfrmYs_QYGzl::TfrmYs_QYGzl(QWidget* parent) : TfrmOperateModel(parent)
{
    setObjectName(QStringLiteral("frmYs_QYGzl"));
    setWindowTitle(QStringLiteral("全院工作量统计"));
    auto* col = new QVBoxLayout(this);

    auto* tools = new QHBoxLayout;
    TBtnCX = StatButton(this, "TBtnCX", "统计(S)");
    TbtnCZ = StatButton(this, "TbtnCZ", "过滤(&F)");
    TbtnXX = StatButton(this, "TbtnXX", "选项(&O)");
    TBtnPrint = StatButton(this, "TBtnPrint", "打印(&P)");
    TBtnPrint->setToolTip(QStringLiteral("打印门诊日志"));
    BtnTsDy = StatButton(this, "BtnTsDy", "特殊打印");
    TBtnExit = StatButton(this, "TBtnExit", "退出(&X)");
    for (QPushButton* b : {TBtnCX, TbtnCZ, TbtnXX, TBtnPrint, BtnTsDy, TBtnExit})
        tools->addWidget(b);
    // Printing is off until a run turns it on; switching pages or starting another run turns it
    // off again.
    TBtnPrint->setEnabled(false);
    BtnTsDy->setEnabled(false);
    PnlFB = new QWidget(this);
    PnlFB->setObjectName(QStringLiteral("PnlFB"));
    {
        auto* fb = new QHBoxLayout(PnlFB);
        fb->setContentsMargins(0, 0, 0, 0);
        edBRFBMC1 = new TExpandComboBox(PnlFB);
        edBRFBMC1->setObjectName(QStringLiteral("edBRFBMC1"));
        edBRFBMC = new TExpandComboBox(PnlFB);
        edBRFBMC->setObjectName(QStringLiteral("edBRFBMC"));
        fb->addWidget(new QLabel(QStringLiteral("费别："), PnlFB));
        fb->addWidget(edBRFBMC1);
        fb->addWidget(new QLabel(QStringLiteral("类别："), PnlFB));
        fb->addWidget(edBRFBMC);
    }
    tools->addWidget(PnlFB);
    tools->addStretch(1);
    col->addLayout(tools);

    auto* top = new QHBoxLayout;
    AddWorkloadDates(this, this, top, "挂号日期", DateTimePicker1, DateTimePicker2);
    auto* choice = new QGroupBox(QStringLiteral("选项"), this);
    auto* cl = new QHBoxLayout(choice);
    BtnSFXMTJ = StatRadio(choice, "BtnSFXMTJ", "收费项目", true);
    RBtnMxcx = StatRadio(choice, "RBtnMxcx", "明细查询", false);
    RBtnGh = StatRadio(choice, "RBtnGh", "挂号", false);
    RbtnCJFY = StatRadio(choice, "RbtnCJFY", "次均费用", false);
    for (QRadioButton* b : {BtnSFXMTJ, RBtnMxcx, RBtnGh, RbtnCJFY})
        cl->addWidget(b);
    top->addWidget(choice);
    AddWorkloadHospital(this, top, "医院", LabelHosp, cbbHospName);
    top->addStretch(1);
    col->addLayout(top);

    Notebook1 = new QStackedWidget(this);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    col->addWidget(Notebook1, 1);

    GH = new QWidget;
    GH->setObjectName(QStringLiteral("GH"));
    BuildWorkloadRegistrationPage(GH, "挂号统计选项：", "挂号科室", ChkBoxMrmx, ChkBoxGhks, ChkBoxGhlb, DbGridEhCltj);
    SFXM = new QWidget;
    SFXM->setObjectName(QStringLiteral("SFXM"));
    {
        auto* v = new QVBoxLayout(SFXM);
        auto* opts = new QHBoxLayout;
        AddWorkloadChargeKinds(SFXM, opts, "按开单医师", "按执行医师", RBtnSfxm, RBtnfpxm, RBtnZLxm, RBtnKdtj, RBtnZxtj);
        auto* show = new QGroupBox(QStringLiteral("显示选项"), SFXM);
        auto* sl = new QHBoxLayout(show);
        ChkBoxMrmxFy = StatCheck(show, "ChkBoxMrmxFy", "每日明细", true);
        ChkBoxKdks = StatCheck(show, "ChkBoxKdks", "执行科室", true);
        sl->addWidget(ChkBoxMrmxFy);
        sl->addWidget(ChkBoxKdks);
        opts->addWidget(show);
        opts->addStretch(1);
        v->addLayout(opts);
        DBGridEhFycltj = NewStatGrid(SFXM, "DBGridEhFycltj");
        v->addWidget(DBGridEhFycltj, 1);
        StatusBar1 = new QWidget(SFXM);
        StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
        auto* panels = new QHBoxLayout(StatusBar1);
        panels->setContentsMargins(2, 0, 2, 0);
        // Eleven slots, StatusPanel0 to StatusPanel10. runItems fills them by position and
        // StatusTexts reads them back in the same order.
        for (int i = 0; i < 11; ++i) {
            auto* l = new QLabel(StatusBar1);
            l->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
            l->setFrameShape(QFrame::StyledPanel);
            panels->addWidget(l);
            StatusPanels << l;
        }
        panels->addStretch(1);
        v->addWidget(StatusBar1);
    }
    MXCX = new QWidget;
    MXCX->setObjectName(QStringLiteral("MXCX"));
    {
        auto* v = new QVBoxLayout(MXCX);
        auto* panel = new QHBoxLayout;
        edtFBRQ00 = new QLineEdit(MXCX);
        edtFBRQ00->setObjectName(QStringLiteral("edtFBRQ00"));
        edtFBRQ01 = new QLineEdit(MXCX);
        edtFBRQ01->setObjectName(QStringLiteral("edtFBRQ01"));
        // In a Qt input mask, 0 allows a digit without requiring one, so a date may be left blank.
        // An untouched field still reads "--" and not an empty string, which is why the text goes
        // through StatOnsetDate.
        for (QLineEdit* e : {edtFBRQ00, edtFBRQ01})
            e->setInputMask(QStringLiteral("0000-00-00;_"));
        EditZZDM = new QLineEdit(MXCX);
        EditZZDM->setObjectName(QStringLiteral("EditZZDM"));
        panel->addWidget(new QLabel(QStringLiteral("发病日期："), MXCX));
        panel->addWidget(edtFBRQ00);
        panel->addWidget(new QLabel(QStringLiteral("--"), MXCX));
        panel->addWidget(edtFBRQ01);
        panel->addWidget(new QLabel(QStringLiteral("主要诊断："), MXCX));
        panel->addWidget(EditZZDM);
        panel->addStretch(1);
        v->addLayout(panel);
        auto* split = new QSplitter(Qt::Vertical, MXCX);
        DbgEHGHTJ = NewStatGrid(split, "DbgEHGHTJ");
        split->addWidget(DbgEHGHTJ);
        auto* lower = new QWidget(split);
        auto* lv = new QVBoxLayout(lower);
        lv->setContentsMargins(0, 0, 0, 0);
        auto* captions = new QHBoxLayout;
        captions->addWidget(new QLabel(QStringLiteral("费用:"), lower));
        captions->addStretch(1);
        captions->addWidget(new QLabel(QStringLiteral("费用明细:"), lower));
        captions->addStretch(1);
        lv->addLayout(captions);
        auto* side = new QSplitter(Qt::Horizontal, lower);
        DbgEHBRFY = NewStatGrid(side, "DbgEHBRFY");
        DbgEHFYMX = NewStatGrid(side, "DbgEHFYMX");
        side->addWidget(DbgEHBRFY);
        side->addWidget(DbgEHFYMX);
        lv->addWidget(side, 1);
        split->addWidget(lower);
        v->addWidget(split, 1);
    }
    CJFY = new QWidget;
    CJFY->setObjectName(QStringLiteral("CJFY"));
    BuildWorkloadAverageCostPage(CJFY, CheckBoxYBFZX, CheckBoxKD, DBGridEhCJFY);
    // The pages were created without a parent, and addWidget hands each one to the stack.
    // BtnSFXMTJClick selects them by pointer, so their order here does not decide which button
    // opens which page.
    for (QWidget* p : {GH, SFXM, MXCX, CJFY})
        Notebook1->addWidget(p);

    // All six grids get their column model this way. Later code finds columns by field name to
    // change shown or title, so a field renamed in these lists must be renamed there too.
    const auto model = [this](TDBGridEh* grid, TGridQuery& q, const QList<TStatColumn>& cols) {
        return NewStatModel(this, grid, q, cols, false);
    };
    m_cltj = model(DbGridEhCltj, QueryCltj,
                   {StatCol("GHRQ00", "挂号日期"), StatCol("BMMC00", "挂号科室"),
                    StatCol("LBMC00", "挂号类别", TStatColumn::Text, "合计"),
                    StatCol("GHCS00", "挂号次数", TStatColumn::Sum)});
    m_fycltj = model(DBGridEhFycltj, QueryFycltj,
                     {StatCol("CZRQ00", "收费日期"), StatCol("BMMC00", "执行科室"),
                      StatCol("XMMC00", "项目名称", TStatColumn::Text, "合计："), StatCol("XMDJ00", "单价"),
                      StatCol("XMSL00", "数量", TStatColumn::Sum), StatCol("XMDW00", "单位"),
                      StatCol("HJJE00", "金额", TStatColumn::Sum)});
    m_ghtj = model(DbgEHGHTJ, QueryGHTJ,
                   {StatCol("GHSJ00", "挂号日期"), StatCol("LBMC00", "挂号类别"), StatCol("GHH000", "挂号号"),
                    StatCol("XM0000", "病人姓名"), StatCol("XB0000", "性别"), StatCol("BRNL00", "年龄"),
                    StatCol("BRZY00", "病人职业"), StatCol("FBMC00", "病人费别"), StatCol("SFCZ00", "诊次"),
                    StatCol("JBMC00", "疾病名称"), StatCol("YQBGBZ", "疫情"), StatCol("ZDRQ00", "诊断日期"),
                    StatCol("FBRQ00", "发病日期"), StatCol("brjtdz", "家庭地址"), StatCol("brdh00", "联系电话"),
                    StatCol("JZSJ00", "就诊日期"), StatCol("BMMC00", "挂号科室"), StatCol("GHYXM0", "挂号员")});
    // Gives the flag text for a visit row. A flag switched by double click since the last run is
    // found in m_toggled by visit id and wins over the value in the fetched result, which still
    // holds the old one.
    const auto flagOf = [this](int row) {
        const DbResult& r = QueryGHTJ.model()->result();
        const QString ghid = r.valueAt(row, r.indexOf(QStringLiteral("ghid00"))).toString();
        const auto it = m_toggled.constFind(ghid);
        return it != m_toggled.constEnd() ? ReportFlagText(*it)
                                          : ReportFlagText(r.valueAt(row, r.indexOf(QStringLiteral("yqbgbz"))));
    };
    // Only the flag column is answered here; other fields return an invalid QVariant. The
    // comparison ignores case because the column is declared as YQBGBZ.
    m_ghtj->Display = [flagOf](int row, const QString& field, const QVariant&) -> QVariant {
        if (field.compare(QStringLiteral("yqbgbz"), Qt::CaseInsensitive) == 0)
            return flagOf(row);
        return {};
    };
    // Colour and text come from the same lookup, so a visit that has just been switched changes
    // both on the next repaint.
    m_ghtj->RowTextColour = [flagOf](int row) -> QColor {
        return flagOf(row) == QStringLiteral("报告") ? QColor(Qt::red) : QColor();
    };
    QList<TStatColumn> docs{StatCol("MZH000", "挂号号"), StatCol("XM0000", "病人姓名"), StatCol("FBMC00", "病人费别"),
                            StatCol("HJJE00", "总金额", TStatColumn::Sum), StatCol("CZRQ00", "收费日期"),
                            StatCol("CZSJ00", "收费时间"), StatCol("CZYXM0", "收费员"), StatCol("BMMC00", "收费科室")};
    // Hides the first three columns (MZH000, XM0000, FBMC00), which repeat what the visit row
    // above already shows. The loop goes by position, so inserting a column ahead of them would
    // hide the wrong ones.
    for (int i = 0; i < 3; ++i)
        docs[i].shown = false;
    m_brfy = model(DbgEHBRFY, QueryBRFY, docs);
    QList<TStatColumn> lines{StatCol("XMMC00", "项目名称(F4)↓"), StatCol("XMDW00", "单位"), StatCol("XMDJ00", "单价"),
                             StatCol("XMSL00", "数量"), StatCol("HJJE00", "总金额", TStatColumn::Sum),
                             StatCol("ZXRQ00", "执行日期"), StatCol("ZXSJ00", "执行时间"),
                             StatCol("ZXKSMC", "执行科室"), StatCol("ZXYSXM", "执行医师"),
                             StatCol("CZRQ00", "开单日期"), StatCol("CZSJ00", "开单时间")};
    // Positions 9 and 10 are CZRQ00 and CZSJ00; like the loop above, this depends on the order of
    // the list.
    lines[9].shown = lines[10].shown = false;
    m_fymx = model(DbgEHFYMX, QueryFYMX, lines);
    QList<TStatColumn> cjfy;
    for (const char* f : {"付款方式", "医生姓名", "科室", "挂号数", "总费用", "次均费用", "药费", "次均药费", "药比",
                          "挂号同比", "费用同比", "次均费用同比", "挂号环比", "费用环比", "次均费用环比"})
        cjfy << StatCol(f, f);
    cjfy[2].shown = false;
    m_cjfy = model(DBGridEhCJFY, QueryCJFY, cjfy);

    DbGridEhFilter1 = new TDbGridEhFilter(this);
    DbGridEhFilter2 = new TDbGridEhFilter(this);
    GridAgent = new TDBgridEhAgent(this);
    GridAgent->Source = DbgEHGHTJ;

    connect(TBtnCX, &QPushButton::clicked, this, [this] { guarded([this] { TBtnCXClick(); }); });
    connect(TbtnCZ, &QPushButton::clicked, this, [this] { TbtnCZClick(); });
    connect(TbtnXX, &QPushButton::clicked, this, [this] { guarded([this] { TbtnXXClick(); }); });
    connect(TBtnPrint, &QPushButton::clicked, this, [this] { guarded([this] { TBtnPrintClick(1); }); });
    connect(BtnTsDy, &QPushButton::clicked, this, [this] { guarded([this] { TBtnPrintClick(2); }); });
    connect(TBtnExit, &QPushButton::clicked, this, [this] { close(); });
    SortStatGridByTitles(DbGridEhCltj, QueryCltj);
    SortStatGridByTitles(DBGridEhFycltj, QueryFycltj);
    // One switch fires toggled twice, off for the old button and on for the new one. Reacting only
    // to the "on" signal changes the page once.
    for (QRadioButton* b : {BtnSFXMTJ, RBtnMxcx, RBtnGh, RbtnCJFY})
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                BtnSFXMTJClick();
        });
    connect(RBtnKdtj, &QRadioButton::toggled, this, [this] { RBtnKdtjClick(); });
    connect(edBRFBMC1, &QComboBox::currentIndexChanged, this, [this] { guarded([this] { edBRFBMC1Change(); }); });
    // Shows or hides the department column at once when results are open. Without results there is
    // nothing to lay out, and runAverageCost sets the column again anyway.
    connect(CheckBoxKD, &QCheckBox::toggled, this, [this] {
        m_cjfy->column(QStringLiteral("科室"))->shown = CheckBoxKD->isChecked();
        if (QueryCJFY.Active())
            LayStatGrid(DBGridEhCJFY, m_cjfy);
    });
    // This belongs to the selection model the grid has now. QAbstractItemView::setModel installs a
    // new one, so the connection must come after the models are attached, and a later setModel
    // would cut the chain from visits to documents.
    connect(DbgEHGHTJ->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now, const QModelIndex&) {
                if (m_hold == 0 && now.isValid())
                    guarded([this] { DS_GHTJDataChange(); });
            });
    connect(DbgEHBRFY->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now, const QModelIndex&) {
                if (m_hold == 0 && now.isValid())
                    guarded([this] { QueryBRFYAfterScroll(); });
            });
    connect(DbgEHGHTJ, &QTableView::doubleClicked, this, [this] { guarded([this] { DbgEHGHTJDblClick(); }); });
    connect(DBGridEhFycltj, &QTableView::doubleClicked, this, [this] { guarded([this] { DBGridEhFycltjDblClick(); }); });
    // DbGridEhFilter1 serves several grids, so it is pointed at this one before filtering.
    // DbGridEhFilter2 works on the documents grid alone and is pointed there by runVisits.
    connect(DbGridEhCltj, &QTableView::doubleClicked, this, [this] {
        DbGridEhFilter1->DbGridEh = DbGridEhCltj;
        DbGridEhFilter1->FilterCurrentColumn();
    });
    connect(DbgEHBRFY, &QTableView::doubleClicked, this, [this] { DbGridEhFilter2->FilterCurrentColumn(); });
    // eventFilter uses the focus events of these grids to keep GridMarker and the filter button up
    // to date.
    for (TDBGridEh* g : {DbGridEhCltj, DBGridEhFycltj, DbgEHGHTJ, DbgEHBRFY, DbgEHFYMX})
        g->installEventFilter(this);
}

// The query members are destroyed before the base class deletes the child grids and models.
// Detaching both layers here, grids first and then the column models, keeps them from reaching
// into results that are already gone.
TfrmYs_QYGzl::~TfrmYs_QYGzl()
{
    for (TDBGridEh* g : {DbGridEhCltj, DBGridEhFycltj, DbgEHGHTJ, DbgEHBRFY, DbgEHFYMX, DBGridEhCJFY})
        g->setModel(nullptr);
    for (TStatColumnsModel* m : {m_cltj, m_fycltj, m_ghtj, m_brfy, m_fymx, m_cjfy})
        m->setSourceModel(nullptr);
}

void TfrmYs_QYGzl::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    // A window gets a show event each time it is shown again, but the setup must run once, or it
    // would reset the dates and page the user had chosen. The flag is set before FormShow, so a
    // failed setup is not repeated.
    if (m_shown)
        return;
    m_shown = true;
    guarded([this] { FormShow(); });
}

// First-time setup that needs the database: dates from the server clock, the starting page, the
// fee class list, the hospital box and the saved grid layout.
void TfrmYs_QYGzl::FormShow()
{
    const QDate today = ServerNow().date();
    DateTimePicker1->setDate(today);
    DateTimePicker2->setDate(today);
    DateTimePicker1->setFocus();
    // Only the heading changes for this hospital id; the column still shows the GHYXM0 field.
    if (Login().DeptHospitalID == QStringLiteral("617046"))
        m_ghtj->column(QStringLiteral("GHYXM0"))->title = QStringLiteral("医生姓名");
    const bool branches = WsParams.YS_SFFYCXTJ == QStringLiteral("Y");
    LabelHosp->setVisible(branches);
    cbbHospName->setVisible(branches);
    BtnSFXMTJ->setChecked(true);
    // Called directly because setChecked emits no toggled signal when the button is already on,
    // and the constructor creates it that way.
    BtnSFXMTJClick();
    DbSession& db = StatReadSession();
    {
        // Adding the first item moves the combo box from index -1 to 0, which would fire
        // edBRFBMC1Change in the middle of filling. Signals stay blocked until the list is
        // complete.
        const QSignalBlocker hold(edBRFBMC1);
        edBRFBMC1->clear();
        edBRFBMC1->Values.clear();
        // Index 0 is a blank entry meaning no fee class, which is why later code tests for an
        // index above 0. Values gets one entry per item, so both lists keep the same positions.
        edBRFBMC1->addItem(QString());
        edBRFBMC1->Values << QString();
        DbResult r = db.exec(QStringLiteral("select FBMC00 from bm_brfbb0"));
        while (r.next()) {
            edBRFBMC1->addItem(r.text(0).trimmed());
            edBRFBMC1->Values << r.text(0).trimmed();
        }
        edBRFBMC1->setCurrentIndex(0);
    }
    if (branches)
        FillHospitalBox(cbbHospName);
    GridAgent->AgentCreate();
    // Uses the same system name and form name as TbtnXXClick, so the layout saved there is the one
    // that comes back here.
    LoadGridLayouts(QString::fromUtf8(kQyLayoutSystem), objectName(), {DbgEHGHTJ});
}

// Shows the page of the checked radio button, with charges as the fallback when none of the other
// three is on. Both print buttons go off because the new page may have no results, and the fee
// class boxes and the options button appear only on the page they belong to.
void TfrmYs_QYGzl::BtnSFXMTJClick()
{
    QWidget* page = RBtnGh->isChecked()     ? GH
                    : RBtnMxcx->isChecked() ? MXCX
                    : RbtnCJFY->isChecked() ? CJFY
                                            : SFXM;
    Notebook1->setCurrentWidget(page);
    if (page == MXCX)
        EditZZDM->setFocus();
    TBtnPrint->setEnabled(false);
    BtnTsDy->setEnabled(TBtnPrint->isEnabled());
    PnlFB->setVisible(page == SFXM);
    TbtnXX->setVisible(page == MXCX);
}

// The department column shows the counterpart of the chosen view: 执行科室 while RBtnKdtj is on, 开单科室
// otherwise. The query is closed so that rows fetched under the old meaning do not stand beneath
// the new title.
void TfrmYs_QYGzl::RBtnKdtjClick()
{
    const QString caption = RBtnKdtj->isChecked() ? QStringLiteral("执行科室") : QStringLiteral("开单科室");
    ChkBoxKdks->setText(caption);
    m_fycltj->column(QStringLiteral("BMMC00"))->title = caption;
    QueryFycltj.Close();
    LayStatGrid(DBGridEhFycltj, m_fycltj);
}

// Refills the category list for the chosen fee class. It is emptied first, so a category of the
// previous class cannot stay selected.
void TfrmYs_QYGzl::edBRFBMC1Change()
{
    edBRFBMC->clear();
    edBRFBMC->Values.clear();
    // Nothing chosen, or the blank entry: the category list stays empty and no query is sent.
    if (edBRFBMC1->currentIndex() <= 0)
        return;
    edBRFBMC->addItem(QString());
    edBRFBMC->Values << QString();
    DbResult r = StatReadSession().exec(QStringLiteral("select YBMC00 from ic_ybbrlb where FBBH00 in (select fbbh00 from "
                                                   "bm_brfbb0 where FBMC00=?)"),
                                    {edBRFBMC1->currentText()});
    while (r.next()) {
        edBRFBMC->addItem(r.text(0).trimmed());
        edBRFBMC->Values << r.text(0).trimmed();
    }
}

// Collects the period, the login's employee and department, and the hospital choice for the
// statement builders. It reads the controls at the moment of the call, so a detail query opened
// after a date was changed uses the new dates, not those of the last run.
TGzlScope TfrmYs_QYGzl::scope() const
{
    TGzlScope s;
    s.from = DateTimePicker1->date();
    s.to = DateTimePicker2->date();
    s.doctor = Login().CurEmpNo;
    s.dept = Login().CurDeptNo;
    s.hospitalFilter = WsParams.YS_SFFYCXTJ == QStringLiteral("Y");
    s.hospitalId = cbbHospName->currentValue();
    return s;
}

// Onset dates count only together with a diagnosis. With the diagnosis box empty they keep their
// default values, whatever was typed into the date fields.
TGzlVisitFilter TfrmYs_QYGzl::visitFilter() const
{
    TGzlVisitFilter f;
    f.diagnosis = EditZZDM->text().trimmed();
    if (!f.diagnosis.isEmpty()) {
        f.onsetFrom = StatOnsetDate(edtFBRQ00);
        f.onsetTo = StatOnsetDate(edtFBRQ01);
    }
    return f;
}

// Starts a run for the checked mode. Printing goes off first, so if the run throws, the buttons
// stay off.
void TfrmYs_QYGzl::TBtnCXClick()
{
    TBtnPrint->setEnabled(false);
    BtnTsDy->setEnabled(false);
    // A date edit settles typed text when it loses focus. If the run is started by keyboard from
    // inside a picker, moving to the other one makes it take in the text before the dates are
    // read.
    if (DateTimePicker1->hasFocus())
        DateTimePicker2->setFocus();
    else if (DateTimePicker2->hasFocus())
        DateTimePicker1->setFocus();
    // Puts a reversed period in order: from the 20th to the 5th becomes from the 5th to the 20th,
    // and the pickers show it that way.
    if (DateTimePicker2->date() < DateTimePicker1->date()) {
        const QDate d = DateTimePicker1->date();
        DateTimePicker1->setDate(DateTimePicker2->date());
        DateTimePicker2->setDate(d);
    }
    if (RBtnGh->isChecked())
        runRegistrations();
    else if (RBtnMxcx->isChecked())
        runVisits();
    else if (RbtnCJFY->isChecked())
        runAverageCost();
    else
        runItems();
}

// The three check boxes are used twice, to choose the shown columns and to build the statement, so
// the visible columns match what the query was asked to break down. The old filter is cleared
// before the new rows arrive.
void TfrmYs_QYGzl::runRegistrations()
{
    DbGridEhFilter1->DbGridEh = DbGridEhCltj;
    DbGridEhFilter1->ClearFilter();
    m_cltj->column(QStringLiteral("GHRQ00"))->shown = ChkBoxMrmx->isChecked();
    m_cltj->column(QStringLiteral("BMMC00"))->shown = ChkBoxGhks->isChecked();
    m_cltj->column(QStringLiteral("LBMC00"))->shown = ChkBoxGhlb->isChecked();
    OpenStatQuery(QueryCltj,
                  QygzlRegistrationStatement(scope(), ChkBoxMrmx->isChecked(), ChkBoxGhks->isChecked(),
                                             ChkBoxGhlb->isChecked()),
                  DbGridEhCltj, m_cltj);
    const bool rows = !QueryCltj.IsEmpty();
    TBtnPrint->setEnabled(rows);
    BtnTsDy->setEnabled(rows);
}

// Fills the charge grid and then the summary panels, both from the same scope and fee choice so
// that their figures cover the same ground. It leaves the print buttons off, since TBtnPrintClick
// has no report for this page.
void TfrmYs_QYGzl::runItems()
{
    DbGridEhFilter1->DbGridEh = DBGridEhFycltj;
    DbGridEhFilter1->ClearFilter();
    const TGzlScope s = scope();
    TFeeClassChoice fee;
    // A category is looked at only under a chosen class; index 0 in either box is the blank entry
    // and sets no restriction.
    if (edBRFBMC1->currentIndex() > 0) {
        fee.feeClass = edBRFBMC1->currentText();
        if (edBRFBMC->currentIndex() > 0)
            fee.category = edBRFBMC->currentText();
    }
    const TGzlItemKind kind = RBtnfpxm->isChecked()   ? TGzlItemKind::InvoiceItem
                              : RBtnZLxm->isChecked() ? TGzlItemKind::TreatmentItem
                                                      : TGzlItemKind::ChargeItem;
    m_fycltj->column(QStringLiteral("CZRQ00"))->shown = ChkBoxMrmxFy->isChecked();
    m_fycltj->column(QStringLiteral("BMMC00"))->shown = ChkBoxKdks->isChecked();
    // Unit price, quantity and unit are hidden when charges are listed by invoice item, and shown
    // for the other two kinds.
    for (const char* f : {"XMDJ00", "XMSL00", "XMDW00"})
        m_fycltj->column(QLatin1String(f))->shown = kind != TGzlItemKind::InvoiceItem;
    OpenStatQuery(QueryFycltj,
                  QygzlItemStatement(s, kind, RBtnZxtj->isChecked(), ChkBoxMrmxFy->isChecked(), ChkBoxKdks->isChecked(),
                                     fee),
                  DBGridEhFycltj, m_fycltj);
    const QStringList texts = GzlSummaryPanels(QygzlSummary(StatReadSession(), s, fee));
    // QStringList::value returns an empty string past the end, so a short list blanks the
    // remaining panels instead of leaving old figures. With 8 texts, panels 8 to 10 are emptied.
    for (int i = 0; i < StatusPanels.size(); ++i)
        StatusPanels[i]->setText(texts.value(i));
    StatusBar1->show();
}

// Reloads the visit list and then walks down the chain once, so documents and lines belong to the
// first visit. The lower queries are closed beforehand, so a failure on the way leaves no details
// of an earlier visit on screen.
void TfrmYs_QYGzl::runVisits()
{
    const TGzlScope s = scope();
    DbGridEhFilter1->DbGridEh = DbgEHGHTJ;
    DbGridEhFilter2->DbGridEh = DbgEHBRFY;
    DbGridEhFilter1->ClearFilter();
    // Runs before the list is opened so that the query reads the flags as this step leaves them.
    QygzlRefreshReportFlags(StatSession(), s);
    // The list is about to be read afresh, so the remembered switches must go; a leftover entry
    // would hide the flag from the database.
    m_toggled.clear();
    QueryFYMX.Close();
    QueryBRFY.Close();
    // Opening the query and selecting row 0 can both fire currentRowChanged. While the count is
    // above 0 the handlers ignore it, and the details load once, in the direct call below.
    ++m_hold;
    try {
        OpenStatQuery(QueryGHTJ, QygzlVisitStatement(s, visitFilter()), DbgEHGHTJ, m_ghtj);
        if (!QueryGHTJ.IsEmpty())
            DbgEHGHTJ->setCurrentIndex(m_ghtj->index(0, m_ghtj->columnOf(QStringLiteral("GHSJ00"))));
    } catch (...) {
        // Without this step a failed query would leave the count above 0, and row changes would go
        // unanswered for as long as the window lives.
        --m_hold;
        throw;
    }
    --m_hold;
    DS_GHTJDataChange();
    const bool rows = !QueryGHTJ.IsEmpty();
    TBtnPrint->setEnabled(rows);
    BtnTsDy->setEnabled(rows);
    // Taking the focus also sets GridMarker to "2" through eventFilter, so the filter button then
    // works on the documents.
    DbgEHBRFY->setFocus();
}

// Loads the documents of the current visit, selects the first one and passes on to the lines. The
// row signal of the documents grid is held meanwhile, so the lines are fetched once and not again
// for the selection made here.
void TfrmYs_QYGzl::DS_GHTJDataChange()
{
    QueryFYMX.Close();
    const int row = StatCurrentRow(DbgEHGHTJ);
    ++m_hold;
    try {
        // No current visit, as after a run without rows: the documents are closed and an empty
        // grid is laid out. The call at the end then clears the lines as well.
        if (row < 0) {
            QueryBRFY.Close();
            LayStatGrid(DbgEHBRFY, m_brfy);
        } else {
            OpenStatQuery(QueryBRFY, QygzlDocumentStatement(scope(), StatRowValue(DbgEHGHTJ, row, QStringLiteral("ghid00"))),
                          DbgEHBRFY, m_brfy);
            if (!QueryBRFY.IsEmpty())
                DbgEHBRFY->setCurrentIndex(m_brfy->index(0, m_brfy->columnOf(QStringLiteral("HJJE00"))));
        }
    } catch (...) {
        --m_hold;
        throw;
    }
    --m_hold;
    QueryBRFYAfterScroll();
}

// Last link of the chain: shows the lines of the current document, found by its djh000 value.
// Lines are closed first, so they never stay under a different document.
void TfrmYs_QYGzl::QueryBRFYAfterScroll()
{
    QueryFYMX.Close();
    const int row = StatCurrentRow(DbgEHBRFY);
    // Covers both an open query with no row selected and documents that were closed for lack of a
    // visit.
    if (row < 0 || !QueryBRFY.Active()) {
        LayStatGrid(DbgEHFYMX, m_fymx);
        return;
    }
    OpenStatQuery(QueryFYMX,
                  QygzlDocumentLinesStatement(scope(), StatRowValue(DbgEHBRFY, row, QStringLiteral("djh000"))),
                  DbgEHFYMX, m_fymx);
}

// Switches the report flag of the current visit. Visits without a disease name are passed over
// silently. The new flag is kept in m_toggled and the grid is only repainted, so the list is not
// read again and the user keeps the selected row.
void TfrmYs_QYGzl::DbgEHGHTJDblClick()
{
    const int row = StatCurrentRow(DbgEHGHTJ);
    if (row < 0 || StatRowValue(DbgEHGHTJ, row, QStringLiteral("jbmc00")).toString().trimmed().isEmpty())
        return;
    const QString ghid = StatRowValue(DbgEHGHTJ, row, QStringLiteral("ghid00")).toString();
    const QString flag = QygzlToggleReportFlag(StatSession(), ghid);
    if (flag.isEmpty()) {
        // The flag lives on the visit's record; a visit without one has no flag to switch.
        ShowWarning(QStringLiteral("该病人还没有门诊病历,不能修改疫情报告标志!"));
        return;
    }
    m_toggled[ghid] = flag;
    DbgEHGHTJ->viewport()->update();
}

// Computes the figures in a run on the database and then reads them back by the run's id. The
// result must be opened while the unit of work is still alive, because leaving the method undoes
// the run's rows.
void TfrmYs_QYGzl::runAverageCost()
{
    DbSession& db = StatSession();
    const TGzlScope s = scope();
    m_cjfy->column(QStringLiteral("科室"))->shown = CheckBoxKD->isChecked();
    // The run's rows live only until they are read: the unit ends in a rollback.
    UnitOfWork work(db);
    qint64 id = 0;
    try {
        id = GzlAverageCostRun(db, s, CheckBoxKD->isChecked(), CheckBoxYBFZX->isChecked(), -1, 0, 2);
    } catch (const DbError& e) {
        // After an error the transaction is ended at once and the message shown. The method then
        // carries on with id 0 in place of a run's id.
        work.rollback();
        ShowDBError(windowTitle(), e);
        id = 0;
    }
    OpenStatQuery(QueryCJFY, GzlAverageCostStatement(id, true), DBGridEhCJFY, m_cjfy);
    // Printing goes on without a look at the row count here; TBtnPrintClick makes that check for
    // this page.
    TBtnPrint->setEnabled(true);
    BtnTsDy->setEnabled(true);
}

// A double click has two meanings. On the 检查费 row of an invoice-item listing without daily detail
// it opens the exam fee details; anywhere else it filters by the current column.
void TfrmYs_QYGzl::DBGridEhFycltjDblClick()
{
    if (!QueryFycltj.Active())
        return;
    const int row = StatCurrentRow(DBGridEhFycltj);
    // The row test stands before the lookup, so StatRowValue is not asked for a row that does not
    // exist.
    const bool exam = RBtnfpxm->isChecked() && !ChkBoxMrmxFy->isChecked() && row >= 0 &&
                      StatRowValue(DBGridEhFycltj, row, QStringLiteral("xmmc00")).toString().trimmed() ==
                          QStringLiteral("检查费");
    if (!exam) {
        DbGridEhFilter1->DbGridEh = DBGridEhFycltj;
        DbGridEhFilter1->FilterCurrentColumn();
        return;
    }
    // Only a listing split by department has one department per row. Otherwise an empty string is
    // passed.
    const QString dept = ChkBoxKdks->isChecked() ? StatRowValue(DBGridEhFycltj, row, QStringLiteral("ks0000")).toString()
                                                 : QString();
    TFrmYS_JCXMMX form(this);
    form.Open(QygzlExamFeeStatement(scope(), RBtnZxtj->isChecked(), dept));
    RunModal(&form);
}

// Filters the grid that last had the focus. The button may take the focus itself when clicked, so
// the choice rests on GridMarker and the grid set in DbGridEhFilter1, not on the current focus.
void TfrmYs_QYGzl::TbtnCZClick()
{
    if (GridMarker == QStringLiteral("2")) {
        DbGridEhFilter2->FilterCurrentColumn();
        return;
    }
    // None of the marked grids has had the focus yet, so there is nothing to filter.
    if (GridMarker.isEmpty())
        return;
    // Finds the query behind the filter's grid. A null grid falls through to the last branch, so
    // the test below checks the pointer as well as the query.
    const QTableView* g = DbGridEhFilter1->DbGridEh;
    const bool open = g == DbGridEhCltj ? QueryCltj.Active()
                      : g == DBGridEhFycltj ? QueryFycltj.Active()
                      : g == DbgEHGHTJ      ? QueryGHTJ.Active()
                                            : QueryCJFY.Active();
    if (!g || !open) {
        ShowWarning(QStringLiteral("请先统计后，再\"查找\"按钮!"));
        return;
    }
    DbGridEhFilter1->FilterCurrentColumn();
}

void TfrmYs_QYGzl::TbtnXXClick()
{
    // The layout is saved only when Execute reports true; otherwise the stored one stays as it
    // was.
    if (GridAgent->Execute())
        SaveGridLayout(DbgEHGHTJ, QString::fromUtf8(kQyLayoutSystem), objectName(), QStringLiteral("0"));
}

// Prints the current page. The tag tells the two buttons apart, 1 for TBtnPrint and 2 for BtnTsDy,
// and matters only for visits: 2 prints the grid as it stands, 1 previews a register form.
void TfrmYs_QYGzl::TBtnPrintClick(int tag)
{
    const QString dates = StatDateLine(DateTimePicker1->date(), DateTimePicker2->date());
    if (RBtnGh->isChecked()) {
        ShowGridReport(DbGridEhCltj, QStringLiteral("门诊医生\"") + Login().CurEmpName + QStringLiteral("\"挂号工作量统计"),
                       QStringLiteral("挂号日期从") + DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd")) +
                           QStringLiteral("至") + DateTimePicker2->date().toString(QStringLiteral("yyyy-MM-dd")),
                       {});
        return;
    }
    if (RbtnCJFY->isChecked()) {
        if (QueryCJFY.Active() && !QueryCJFY.IsEmpty())
            ShowGridReport(DBGridEhCJFY, Login().HospitalShortName + QStringLiteral("全院次均费用统计表"), dates, {});
        return;
    }
    // Beyond this point only visits with rows are printed; the charge page ends here too.
    if (!RBtnMxcx->isChecked() || !QueryGHTJ.Active() || QueryGHTJ.IsEmpty())
        return;
    const TGzlVisitFilter f = visitFilter();
    QygzlResetReportFlags(StatSession(), scope(), f);
    const int mode = WsParams.YS_MZYSRZGS;
    const QString title = RegisterTitle(mode, f.diagnosis);
    // In mode 0 the line under the title is built from the onset dates, in other modes from the
    // two date pickers. Onset dates are set only when a diagnosis was typed, as visitFilter
    // decides.
    const QString line = mode == 0 ? RegisterDateLine(0, f.onsetFrom, f.onsetTo) : dates;
    if (tag == 2) {
        ShowGridReport(DbgEHGHTJ, title, line,
                       QStringLiteral("制表人: ") + Login().CurEmpName + QStringLiteral("   制表时间:") +
                           ServerNow().date().toString(QStringLiteral("yyyy-MM-dd")));
        return;
    }
    TfrmYS_BRJBDJ_PRN form;
    // A mode without a register gives a null pointer, and nothing is previewed. The form is a
    // local object and is passed along with its report, so it lives until the preview call
    // returns.
    TRegisterReport* report = form.Report(mode);
    if (!report)
        return;
    PreviewWorkloadRegister(form, *report, QueryGHTJ, title, line, Login().CurEmpName, true);
}

QStringList TfrmYs_QYGzl::StatusTexts() const
{
    QStringList t;
    for (const QLabel* l : StatusPanels)
        t << l->text();
    return t;
}

// Tracks the focused grid and moves between the two dates by key. GridMarker changes only when a
// marked grid gains focus, so it outlasts a click on a button.
bool TfrmYs_QYGzl::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == DbgEHGHTJ)
            GridMarker = QStringLiteral("1");
        else if (watched == DbgEHBRFY)
            GridMarker = QStringLiteral("2");
        else if (watched == DbGridEhCltj)
            GridMarker = QStringLiteral("3");
        else if (watched == DBGridEhFycltj)
            GridMarker = QStringLiteral("4");
        // The lines grid has no filter of its own. The button is off while that grid has the focus
        // and comes back when it leaves, and GridMarker keeps its earlier value.
        if (watched == DbgEHFYMX)
            TbtnCZ->setEnabled(false);
    } else if (event->type() == QEvent::FocusOut && watched == DbgEHFYMX) {
        TbtnCZ->setEnabled(true);
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter or Right goes on to the end date, and Left goes back. Returning true ends the
        // event, so the picker does not also handle the key itself.
        if (watched == DateTimePicker1 && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Right)) {
            DateTimePicker2->setFocus();
            return true;
        }
        if (watched == DateTimePicker2 && key == Qt::Key_Left) {
            DateTimePicker1->setFocus();
            return true;
        }
    }
    return TfrmOperateModel::eventFilter(watched, event);
}
