#include "reports/WorkloadWindow.h"

#include "common/DbErrorText.h"
#include "common/WsParams.h"
#include "core/DbError.h"
#include "core/MessageBoxes.h"
#include "core/Parameter.h"
#include "core/Session.h"
#include "core/SqlRoutines.h"
#include "core/UnitOfWork.h"
#include "core_ui/ModalDialogs.h"
#include "history/HistoryPrints.h"
#include "print/GridReport.h"
#include "reports/WorkloadPanes.h"
#include "reports/WorkloadRules.h"
#include "widgets/DataGrids.h"
#include "widgets/DbResultModel.h"
#include "widgets/GridFilter.h"
#include "widgets/GridLayouts.h"
#include "widgets/GridRoutines.h"
#include "widgets/InputControls.h"

#include <QCheckBox>
#include <QCloseEvent>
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
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const char* const kQyLayoutSystem = "门诊医生工作站分系统";

// The names and captions that differ between the scopes; every other piece is named alike.
struct TWorkloadShape {
    const char* objectName;
    const char* title;
    const char* runCaption;
    const char* filterName;
    const char* printName;
    const char* printCaption;
    const char* datesCaption;
    const char* hospitalCaption;
    const char* chargePageName;     // the page of the charges ("收入统计" for a department)
    const char* registrationCaption;
    const char* registrationSecondTick;  // the registering department, or the seeing doctor
    const char* byOrderCaption;
    const char* byExecutionCaption;
    const char* deptTickName;       // the charges' department column
    int statusPanels;               // the fee summary's panels; 0: no summary
};

const TWorkloadShape& shapeOf(TWorkloadScope scope)
{
    static const TWorkloadShape doctor{"frmYS_GZL",  "医师工作量统计", "统计(S)",   "TbtnCZ",   "TBtnPrint",
                                       "打印(&P)",   "查询日期：",     "分院",      "tsSFXM",   "统计选项：",
                                       "挂号科室",   "按开单",         "按执行",    "ChkBoxZxks", 12};
    static const TWorkloadShape dept{"frmYS_KSGZL", "科室工作量统计", "统计(&S)",     "TbnCZ",      "TbtnPrint",
                                     "打印",        "起始日期",       "医院",         "SRTJ",       "挂号统计选项：",
                                     "接诊医师",    "按开单科室",     "按执行科室",   "ChkBoxKdks", 0};
    static const TWorkloadShape hospital{"frmYs_QYGzl", "全院工作量统计", "统计(S)",     "TbtnCZ",     "TBtnPrint",
                                         "打印(&P)",    "挂号日期",       "医院",        "SFXM",       "挂号统计选项：",
                                         "挂号科室",    "按开单医师",     "按执行医师",  "ChkBoxKdks", 11};
    switch (scope) {
    case TWorkloadScope::Doctor:
        return doctor;
    case TWorkloadScope::Department:
        return dept;
    case TWorkloadScope::Hospital:
        break;
    }
    return hospital;
}

QString dayText(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

}  // namespace

struct TWorkloadWindow::Ui {
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QLabel* LabelHosp = nullptr;
    TExpandComboBox* cbbHospName = nullptr;
    QCheckBox* CBYPF = nullptr;  // doctor: "是否统计药品费"
    QPushButton* TBtnCX = nullptr;
    QPushButton* filter = nullptr;
    QPushButton* TbtnXX = nullptr;  // hospital: the visit list's columns
    QPushButton* print = nullptr;
    QPushButton* BtnTsDy = nullptr;
    QPushButton* TBtnExit = nullptr;
    // hospital: the fee class and insurance category of the charges
    QWidget* PnlFB = nullptr;
    TExpandComboBox* edBRFBMC1 = nullptr;
    TExpandComboBox* edBRFBMC = nullptr;
    // The pages: tabs for a doctor, radio buttons over a stack otherwise.
    QTabWidget* RzPageControl1 = nullptr;
    QStackedWidget* Notebook1 = nullptr;
    QRadioButton* RBtnGh = nullptr;
    QRadioButton* chargeChoice = nullptr;
    QRadioButton* RBtnMxcx = nullptr;
    QRadioButton* RbtnCJFY = nullptr;
    QWidget* GH = nullptr;
    QWidget* SFXM = nullptr;
    QWidget* MXCX = nullptr;
    QWidget* CJFY = nullptr;
    // registrations
    QCheckBox* ChkBoxMrmx = nullptr;
    QCheckBox* ChkBoxGhks = nullptr;
    QCheckBox* ChkBoxGhlb = nullptr;
    TDBGridEh* DbGridEhCltj = nullptr;
    // charges
    QRadioButton* RBtnSfxm = nullptr;
    QRadioButton* RBtnfpxm = nullptr;
    QRadioButton* RBtnZLxm = nullptr;
    QRadioButton* RBtnKdtj = nullptr;
    QRadioButton* RBtnZxtj = nullptr;
    QCheckBox* ChkBoxMrmxFy = nullptr;
    QCheckBox* deptTick = nullptr;
    QCheckBox* ChkBoxKdys = nullptr;  // department: the ordering doctor
    QCheckBox* ChkBoxXmmx = nullptr;  // doctor: the item lines
    TDBGridEh* DBGridEhFycltj = nullptr;
    QWidget* StatusBar1 = nullptr;
    QList<QLabel*> StatusPanels;
    // visits
    QLineEdit* edtFBRQ00 = nullptr;
    QLineEdit* edtFBRQ01 = nullptr;
    QLineEdit* EditZZDM = nullptr;
    QCheckBox* CheckBoxTh = nullptr;  // doctor: "含退号"
    TDBGridEh* DbgEHGHTJ = nullptr;
    TDBGridEh* DbgEHBRFY = nullptr;  // department and hospital
    TDBGridEh* DbgEHFYMX = nullptr;
    // average cost
    QCheckBox* CheckBoxYBFZX = nullptr;
    QCheckBox* CheckBoxKD = nullptr;
    TDBGridEh* DBGridEhCJFY = nullptr;

    TGridQuery QueryCltj;
    TGridQuery QueryFycltj;
    TGridQuery QueryGHTJ;
    TGridQuery QueryBRFY;
    TGridQuery QueryFYMX;
    TGridQuery QueryCJFY;
    TStatColumnsModel* m_cltj = nullptr;
    TStatColumnsModel* m_fycltj = nullptr;
    TStatColumnsModel* m_ghtj = nullptr;
    TStatColumnsModel* m_brfy = nullptr;
    TStatColumnsModel* m_fymx = nullptr;
    TStatColumnsModel* m_cjfy = nullptr;
    TDbGridEhFilter* DbGridEhFilter1 = nullptr;
    TDbGridEhFilter* DbGridEhFilter2 = nullptr;
    TDBgridEhAgent* GridAgent = nullptr;  // hospital

    QList<TDBGridEh*> grids() const
    {
        QList<TDBGridEh*> g{DbGridEhCltj, DBGridEhFycltj, DbgEHGHTJ, DbgEHFYMX, DBGridEhCJFY};
        if (DbgEHBRFY)
            g << DbgEHBRFY;
        return g;
    }
};

template <class F> void TWorkloadWindow::guarded(F&& step)
{
    try {
        step();
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}

TWorkloadWindow::TWorkloadWindow(TWorkloadScope scope, TStatSessions db, QWidget* parent)
    : TfrmOperateModel(parent), m_scope(scope), m_db(db), ui(std::make_unique<Ui>())
{
    setObjectName(QString::fromLatin1(shapeOf(scope).objectName));
    setWindowTitle(QString::fromUtf8(shapeOf(scope).title));
    buildTools();
    buildChoiceRow();
    buildPages();
    buildModels();
    connectSignals();
}

void TWorkloadWindow::buildTools()
{
    const TWorkloadShape& shape = shapeOf(m_scope);
    auto* col = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    ui->TBtnCX = StatButton(this, "TBtnCX", shape.runCaption);
    ui->filter = StatButton(this, shape.filterName, "过滤(&F)");
    QList<QPushButton*> buttons{ui->TBtnCX, ui->filter};
    if (m_scope == TWorkloadScope::Hospital) {
        ui->TbtnXX = StatButton(this, "TbtnXX", "选项(&O)");
        buttons << ui->TbtnXX;
    }
    ui->print = StatButton(this, shape.printName, shape.printCaption);
    if (m_scope == TWorkloadScope::Hospital)
        ui->print->setToolTip(QStringLiteral("打印门诊日志"));
    ui->BtnTsDy = StatButton(this, "BtnTsDy", "特殊打印");
    ui->TBtnExit = StatButton(this, "TBtnExit", "退出(&X)");
    buttons << ui->print << ui->BtnTsDy << ui->TBtnExit;
    for (QPushButton* b : buttons)
        tools->addWidget(b);
    // A department's page choice says what its buttons may do.
    if (m_scope != TWorkloadScope::Department)
        setPrintEnabled(false, false);
    if (m_scope == TWorkloadScope::Hospital) {
        ui->PnlFB = new QWidget(this);
        ui->PnlFB->setObjectName(QStringLiteral("PnlFB"));
        auto* fb = new QHBoxLayout(ui->PnlFB);
        fb->setContentsMargins(0, 0, 0, 0);
        ui->edBRFBMC1 = new TExpandComboBox(ui->PnlFB);
        ui->edBRFBMC1->setObjectName(QStringLiteral("edBRFBMC1"));
        ui->edBRFBMC = new TExpandComboBox(ui->PnlFB);
        ui->edBRFBMC->setObjectName(QStringLiteral("edBRFBMC"));
        fb->addWidget(new QLabel(QStringLiteral("费别："), ui->PnlFB));
        fb->addWidget(ui->edBRFBMC1);
        fb->addWidget(new QLabel(QStringLiteral("类别："), ui->PnlFB));
        fb->addWidget(ui->edBRFBMC);
        tools->addWidget(ui->PnlFB);
    }
    tools->addStretch(1);
    col->addLayout(tools);
}

void TWorkloadWindow::buildChoiceRow()
{
    const TWorkloadShape& shape = shapeOf(m_scope);
    auto* top = new QHBoxLayout;
    AddWorkloadDates(this, this, top, shape.datesCaption, ui->DateTimePicker1, ui->DateTimePicker2);
    if (m_scope == TWorkloadScope::Department) {
        ui->RBtnGh = StatRadio(this, "RBtnGh", "挂号", false);
        ui->chargeChoice = StatRadio(this, "RBtnSrtj", "收入统计", true);
        ui->RBtnMxcx = StatRadio(this, "RBtnMxcx", "明细查询", false);
        ui->RbtnCJFY = StatRadio(this, "RbtnCJFY", "次均费用", false);
        for (QRadioButton* b : {ui->RBtnGh, ui->chargeChoice, ui->RBtnMxcx, ui->RbtnCJFY})
            top->addWidget(b);
    } else if (m_scope == TWorkloadScope::Hospital) {
        auto* choice = new QGroupBox(QStringLiteral("选项"), this);
        auto* cl = new QHBoxLayout(choice);
        ui->chargeChoice = StatRadio(choice, "BtnSFXMTJ", "收费项目", true);
        ui->RBtnMxcx = StatRadio(choice, "RBtnMxcx", "明细查询", false);
        ui->RBtnGh = StatRadio(choice, "RBtnGh", "挂号", false);
        ui->RbtnCJFY = StatRadio(choice, "RbtnCJFY", "次均费用", false);
        for (QRadioButton* b : {ui->chargeChoice, ui->RBtnMxcx, ui->RBtnGh, ui->RbtnCJFY})
            cl->addWidget(b);
        top->addWidget(choice);
    }
    AddWorkloadHospital(this, top, shape.hospitalCaption, ui->LabelHosp, ui->cbbHospName);
    if (m_scope == TWorkloadScope::Doctor) {
        ui->CBYPF = StatCheck(this, "CBYPF", "是否统计药品费", true);
        top->addWidget(ui->CBYPF);
    }
    top->addStretch(1);
    static_cast<QVBoxLayout*>(layout())->addLayout(top);
}

void TWorkloadWindow::buildPages()
{
    const TWorkloadShape& shape = shapeOf(m_scope);
    const bool tabs = m_scope == TWorkloadScope::Doctor;
    const auto page = [tabs](const char* name, const char* tabName) {
        auto* p = new QWidget;
        p->setObjectName(QString::fromLatin1(tabs ? tabName : name));
        return p;
    };
    ui->GH = page("GH", "tsGH");
    ui->SFXM = page(shape.chargePageName, shape.chargePageName);
    ui->MXCX = page("MXCX", "tsJZMX");
    ui->CJFY = page("CJFY", "tsCJFY");
    BuildWorkloadRegistrationPage(ui->GH, shape.registrationCaption, shape.registrationSecondTick, ui->ChkBoxMrmx,
                                  ui->ChkBoxGhks, ui->ChkBoxGhlb, ui->DbGridEhCltj);
    buildChargePage(ui->SFXM);
    buildVisitPage(ui->MXCX);
    BuildWorkloadAverageCostPage(ui->CJFY, ui->CheckBoxYBFZX, ui->CheckBoxKD, ui->DBGridEhCJFY);
    auto* col = static_cast<QVBoxLayout*>(layout());
    if (tabs) {
        ui->RzPageControl1 = new QTabWidget(this);
        ui->RzPageControl1->setObjectName(QStringLiteral("RzPageControl1"));
        col->addWidget(ui->RzPageControl1, 1);
        ui->RzPageControl1->addTab(ui->GH, QStringLiteral("挂号"));
        ui->RzPageControl1->addTab(ui->SFXM, QStringLiteral("收费项目"));
        ui->RzPageControl1->addTab(ui->MXCX, QStringLiteral("接诊明细"));
        ui->RzPageControl1->addTab(ui->CJFY, QStringLiteral("次均费用"));
        return;
    }
    ui->Notebook1 = new QStackedWidget(this);
    ui->Notebook1->setObjectName(QStringLiteral("Notebook1"));
    col->addWidget(ui->Notebook1, 1);
    for (QWidget* p : {ui->GH, ui->SFXM, ui->MXCX, ui->CJFY})
        ui->Notebook1->addWidget(p);
}

void TWorkloadWindow::buildChargePage(QWidget* page)
{
    const TWorkloadShape& shape = shapeOf(m_scope);
    auto* v = new QVBoxLayout(page);
    auto* opts = new QHBoxLayout;
    AddWorkloadChargeKinds(page, opts, shape.byOrderCaption, shape.byExecutionCaption, ui->RBtnSfxm, ui->RBtnfpxm,
                           ui->RBtnZLxm, ui->RBtnKdtj, ui->RBtnZxtj);
    auto* show = new QGroupBox(QStringLiteral("显示选项"), page);
    auto* sl = new QHBoxLayout(show);
    const bool doctor = m_scope == TWorkloadScope::Doctor;
    ui->ChkBoxMrmxFy = StatCheck(show, "ChkBoxMrmxFy", "每日明细", !doctor);
    ui->deptTick = StatCheck(show, shape.deptTickName, doctor ? "开单科室" : "执行科室", true);
    sl->addWidget(ui->ChkBoxMrmxFy);
    sl->addWidget(ui->deptTick);
    if (m_scope == TWorkloadScope::Department) {
        ui->ChkBoxKdys = StatCheck(show, "ChkBoxKdys", "开单医师", true);
        sl->addWidget(ui->ChkBoxKdys);
    } else if (doctor) {
        ui->ChkBoxXmmx = StatCheck(show, "ChkBoxXmmx", "项目明细", false);
        sl->addWidget(ui->ChkBoxXmmx);
    }
    opts->addWidget(show);
    opts->addStretch(1);
    v->addLayout(opts);
    ui->DBGridEhFycltj = NewStatGrid(page, "DBGridEhFycltj");
    v->addWidget(ui->DBGridEhFycltj, 1);
    if (shape.statusPanels == 0)
        return;
    ui->StatusBar1 = new QWidget(page);
    ui->StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    auto* panels = new QHBoxLayout(ui->StatusBar1);
    panels->setContentsMargins(2, 0, 2, 0);
    for (int i = 0; i < shape.statusPanels; ++i) {
        auto* l = new QLabel(ui->StatusBar1);
        l->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        l->setFrameShape(QFrame::StyledPanel);
        panels->addWidget(l);
        ui->StatusPanels << l;
    }
    panels->addStretch(1);
    v->addWidget(ui->StatusBar1);
    // The doctor's panels show with the first run's figures: empty framed panels read as
    // missing glyphs.
    if (doctor)
        ui->StatusBar1->hide();
}

void TWorkloadWindow::buildVisitPage(QWidget* page)
{
    auto* v = new QVBoxLayout(page);
    auto* panel = new QHBoxLayout;
    ui->edtFBRQ00 = new QLineEdit(page);
    ui->edtFBRQ00->setObjectName(QStringLiteral("edtFBRQ00"));
    ui->edtFBRQ01 = new QLineEdit(page);
    ui->edtFBRQ01->setObjectName(QStringLiteral("edtFBRQ01"));
    for (QLineEdit* e : {ui->edtFBRQ00, ui->edtFBRQ01})
        e->setInputMask(QStringLiteral("0000-00-00;_"));
    ui->EditZZDM = new QLineEdit(page);
    ui->EditZZDM->setObjectName(QStringLiteral("EditZZDM"));
    panel->addWidget(new QLabel(QStringLiteral("发病日期："), page));
    panel->addWidget(ui->edtFBRQ00);
    panel->addWidget(new QLabel(QStringLiteral("--"), page));
    panel->addWidget(ui->edtFBRQ01);
    panel->addWidget(new QLabel(QStringLiteral("主要诊断："), page));
    panel->addWidget(ui->EditZZDM);
    if (m_scope == TWorkloadScope::Doctor) {
        ui->CheckBoxTh = StatCheck(page, "CheckBoxTh", "含退号", false);
        panel->addWidget(ui->CheckBoxTh);
    }
    panel->addStretch(1);
    v->addLayout(panel);
    auto* split = new QSplitter(Qt::Vertical, page);
    ui->DbgEHGHTJ = NewStatGrid(split, "DbgEHGHTJ");
    split->addWidget(ui->DbgEHGHTJ);
    v->addWidget(split, 1);
    if (m_scope == TWorkloadScope::Doctor) {
        // The doctor's visit shows its charge lines under it.
        ui->DbgEHFYMX = NewStatGrid(split, "DbgEHFYMX");
        split->addWidget(ui->DbgEHFYMX);
        return;
    }
    // Under the visits the charge documents, beside them the lines of the current one.
    auto* lower = new QWidget(split);
    auto* lv = new QVBoxLayout(lower);
    lv->setContentsMargins(0, 0, 0, 0);
    if (m_scope == TWorkloadScope::Department) {
        lv->addWidget(new QLabel(QStringLiteral("药品、医疗处方统计(F3)↓"), lower));
    } else {
        auto* captions = new QHBoxLayout;
        captions->addWidget(new QLabel(QStringLiteral("费用:"), lower));
        captions->addStretch(1);
        captions->addWidget(new QLabel(QStringLiteral("费用明细:"), lower));
        captions->addStretch(1);
        lv->addLayout(captions);
    }
    auto* side = new QSplitter(Qt::Horizontal, lower);
    ui->DbgEHBRFY = NewStatGrid(side, "DbgEHBRFY");
    ui->DbgEHFYMX = NewStatGrid(side, "DbgEHFYMX");
    side->addWidget(ui->DbgEHBRFY);
    side->addWidget(ui->DbgEHFYMX);
    lv->addWidget(side, 1);
    split->addWidget(lower);
}

void TWorkloadWindow::buildModels()
{
    const bool zebra = m_scope == TWorkloadScope::Doctor;
    const auto model = [this, zebra](TDBGridEh* grid, TGridQuery& q, TWorkloadGrid which) {
        return NewStatModel(this, grid, q, WorkloadColumns(m_scope, which), zebra);
    };
    ui->m_cltj = model(ui->DbGridEhCltj, ui->QueryCltj, TWorkloadGrid::Registrations);
    ui->m_fycltj = model(ui->DBGridEhFycltj, ui->QueryFycltj, TWorkloadGrid::Charges);
    ui->m_ghtj = model(ui->DbgEHGHTJ, ui->QueryGHTJ, TWorkloadGrid::Visits);
    if (ui->DbgEHBRFY)
        ui->m_brfy = model(ui->DbgEHBRFY, ui->QueryBRFY, TWorkloadGrid::Documents);
    ui->m_fymx = model(ui->DbgEHFYMX, ui->QueryFYMX, TWorkloadGrid::Lines);
    ui->m_cjfy = model(ui->DBGridEhCJFY, ui->QueryCJFY, TWorkloadGrid::AverageCost);
    if (m_scope != TWorkloadScope::Department) {
        // The report flag in words, a reportable visit in red; a flag switched by a double
        // click since the run shows as switched.
        const auto flagOf = [this](int row) {
            const DbResult& r = ui->QueryGHTJ.model()->result();
            const auto it = m_toggled.constFind(r.valueAt(row, r.indexOf(QStringLiteral("ghid00"))).toString());
            if (it != m_toggled.constEnd())
                return ReportFlagText(*it);
            const int c = r.indexOf(QStringLiteral("yqbgbz"));
            return c >= 0 ? ReportFlagText(r.valueAt(row, c)) : QString();
        };
        ui->m_ghtj->Display = [flagOf](int row, const QString& field, const QVariant&) -> QVariant {
            if (field.compare(QStringLiteral("yqbgbz"), Qt::CaseInsensitive) == 0)
                return flagOf(row);
            return {};
        };
        ui->m_ghtj->RowTextColour = [flagOf](int row) -> QColor {
            return flagOf(row) == QStringLiteral("报告") ? QColor(Qt::red) : QColor();
        };
    }
    ui->DbGridEhFilter1 = new TDbGridEhFilter(this);
    ui->DbGridEhFilter2 = new TDbGridEhFilter(this);
    if (m_scope == TWorkloadScope::Department) {
        ui->DbGridEhFilter1->DbGridEh = ui->DbgEHGHTJ;
        ui->DbGridEhFilter2->DbGridEh = ui->DbgEHBRFY;
    }
    if (m_scope == TWorkloadScope::Hospital) {
        ui->GridAgent = new TDBgridEhAgent(this);
        ui->GridAgent->Source = ui->DbgEHGHTJ;
    }
}

void TWorkloadWindow::connectSignals()
{
    connect(ui->TBtnCX, &QPushButton::clicked, this, [this] { guarded([this] { TBtnCXClick(); }); });
    connect(ui->filter, &QPushButton::clicked, this, [this] { FilterClick(); });
    if (ui->TbtnXX)
        connect(ui->TbtnXX, &QPushButton::clicked, this, [this] { guarded([this] { GridLayoutClick(); }); });
    connect(ui->print, &QPushButton::clicked, this, [this] { guarded([this] { TBtnPrintClick(1); }); });
    connect(ui->BtnTsDy, &QPushButton::clicked, this, [this] { guarded([this] { TBtnPrintClick(2); }); });
    connect(ui->TBtnExit, &QPushButton::clicked, this, [this] { close(); });
    SortStatGridByTitles(ui->DbGridEhCltj, ui->QueryCltj);
    SortStatGridByTitles(ui->DBGridEhFycltj, ui->QueryFycltj);
    if (ui->RzPageControl1)
        connect(ui->RzPageControl1, &QTabWidget::currentChanged, this, [this] { PageChange(); });
    else
        for (QRadioButton* b : {ui->RBtnGh, ui->chargeChoice, ui->RBtnMxcx, ui->RbtnCJFY})
            connect(b, &QRadioButton::toggled, this, [this](bool on) {
                if (on)
                    PageChange();
            });
    connect(ui->RBtnKdtj, &QRadioButton::toggled, this, [this] { ByOrderingChange(); });
    if (ui->edBRFBMC1)
        connect(ui->edBRFBMC1, &QComboBox::currentIndexChanged, this, [this] { guarded([this] { FeeClassChange(); }); });
    connect(ui->CheckBoxKD, &QCheckBox::toggled, this, [this] {
        ui->m_cjfy->column(QStringLiteral("科室"))->shown = ui->CheckBoxKD->isChecked();
        if (ui->QueryCJFY.Active())
            LayStatGrid(ui->DBGridEhCJFY, ui->m_cjfy);
    });
    // The department's visits and documents are read together; the others' documents (or
    // lines) follow the current visit.
    if (m_scope != TWorkloadScope::Department)
        connect(ui->DbgEHGHTJ->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex& now, const QModelIndex&) {
                    if (m_hold == 0 && now.isValid())
                        guarded([this] { VisitChange(); });
                });
    if (ui->DbgEHBRFY)
        connect(ui->DbgEHBRFY->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex& now, const QModelIndex&) {
                    if (m_hold == 0 && now.isValid())
                        guarded([this] { DocumentChange(); });
                });
    if (m_scope == TWorkloadScope::Department) {
        for (TDBGridEh* g : {ui->DbGridEhCltj, ui->DBGridEhFycltj, ui->DbgEHGHTJ})
            connect(g, &QTableView::doubleClicked, this, [this] { ui->DbGridEhFilter1->FilterCurrentColumn(); });
    } else {
        connect(ui->DBGridEhFycltj, &QTableView::doubleClicked, this, [this] { guarded([this] { ChargesDblClick(); }); });
        // A double click filters by the cell's column; the doctor's average cost too.
        QList<TDBGridEh*> filtered{ui->DbGridEhCltj};
        if (m_scope == TWorkloadScope::Doctor)
            filtered << ui->DBGridEhCJFY;
        for (TDBGridEh* g : filtered)
            connect(g, &QTableView::doubleClicked, this, [this, g] {
                if (m_scope == TWorkloadScope::Doctor && !(g->model() && g->model()->rowCount() > 0))
                    return;
                ui->DbGridEhFilter1->DbGridEh = g;
                ui->DbGridEhFilter1->FilterCurrentColumn();
            });
    }
    if (m_scope == TWorkloadScope::Hospital)
        connect(ui->DbgEHGHTJ, &QTableView::doubleClicked, this, [this] { guarded([this] { VisitDblClick(); }); });
    if (ui->DbgEHBRFY)
        connect(ui->DbgEHBRFY, &QTableView::doubleClicked, this, [this] { ui->DbGridEhFilter2->FilterCurrentColumn(); });
    for (TDBGridEh* g : ui->grids())
        if (g != ui->DBGridEhCJFY)
            g->installEventFilter(this);
}

TWorkloadWindow::~TWorkloadWindow()
{
    // The grids' models sit over the queries' views, which the queries free.
    for (TDBGridEh* g : ui->grids())
        g->setModel(nullptr);
    for (TStatColumnsModel* m : {ui->m_cltj, ui->m_fycltj, ui->m_ghtj, ui->m_brfy, ui->m_fymx, ui->m_cjfy})
        if (m)
            m->setSourceModel(nullptr);
}

void TWorkloadWindow::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    guarded([this] { FormShow(); });
}

void TWorkloadWindow::FormShow()
{
    const QDate today = ServerNow().date();
    ui->DateTimePicker1->setDate(today);
    ui->DateTimePicker2->setDate(today);
    const bool branches = WsParams.YS_SFFYCXTJ == QStringLiteral("Y");
    if (m_scope == TWorkloadScope::Doctor) {
        ui->RzPageControl1->setCurrentWidget(ui->SFXM);
        PageChange();
        if (SysParameter &&
            SysParameter->GetCS(QStringLiteral("YS_GZLTJ_XMMX"), QStringLiteral("Y")) == QStringLiteral("Y"))
            ui->ChkBoxXmmx->setChecked(true);
        ui->LabelHosp->setVisible(branches);
        ui->cbbHospName->setVisible(branches);
        ui->DateTimePicker1->setFocus();
        m_selfMade = ReadSelfMadeDrugs(m_db.read());
        if (branches)
            FillHospitalBox(m_db.work, ui->cbbHospName);
        return;
    }
    ui->DateTimePicker1->setFocus();
    if (m_scope == TWorkloadScope::Hospital && Login().DeptHospitalID == QStringLiteral("617046"))
        ui->m_ghtj->column(QStringLiteral("GHYXM0"))->title = QStringLiteral("医生姓名");
    ui->LabelHosp->setVisible(branches);
    ui->cbbHospName->setVisible(branches);
    ui->chargeChoice->setChecked(true);
    PageChange();
    if (m_scope == TWorkloadScope::Hospital) {
        const QSignalBlocker hold(ui->edBRFBMC1);
        ui->edBRFBMC1->clear();
        ui->edBRFBMC1->Values.clear();
        for (const QString& name : QStringList{QString()} + ReadFeeClassNames(m_db.read())) {
            ui->edBRFBMC1->addItem(name);
            ui->edBRFBMC1->Values << name;
        }
        ui->edBRFBMC1->setCurrentIndex(0);
    }
    if (branches)
        FillHospitalBox(m_db.work, ui->cbbHospName);
    if (m_scope == TWorkloadScope::Hospital) {
        ui->GridAgent->AgentCreate();
        LoadGridLayouts(QString::fromUtf8(kQyLayoutSystem), objectName(), {ui->DbgEHGHTJ});
    }
}

TWorkloadWindow::Page TWorkloadWindow::currentPage() const
{
    if (ui->RzPageControl1) {
        const QWidget* page = ui->RzPageControl1->currentWidget();
        return page == ui->GH     ? Page::Registrations
               : page == ui->SFXM ? Page::Charges
               : page == ui->MXCX ? Page::Visits
                                  : Page::AverageCost;
    }
    return ui->RBtnGh->isChecked()     ? Page::Registrations
           : ui->RBtnMxcx->isChecked() ? Page::Visits
           : ui->RbtnCJFY->isChecked() ? Page::AverageCost
                                       : Page::Charges;
}

void TWorkloadWindow::setPrintEnabled(bool print, bool special)
{
    ui->print->setEnabled(print);
    ui->BtnTsDy->setEnabled(special);
}

void TWorkloadWindow::PageChange()
{
    const Page page = currentPage();
    if (m_scope == TWorkloadScope::Doctor) {
        ui->DbGridEhFilter1->DbGridEh = page == Page::Registrations ? ui->DbGridEhCltj
                                        : page == Page::Charges     ? ui->DBGridEhFycltj
                                        : page == Page::Visits      ? ui->DbgEHGHTJ
                                                                    : ui->DBGridEhCJFY;
        ui->CBYPF->setVisible(page == Page::Charges);
        return;
    }
    QWidget* shown = page == Page::Registrations ? ui->GH
                     : page == Page::Charges     ? ui->SFXM
                     : page == Page::Visits      ? ui->MXCX
                                                 : ui->CJFY;
    ui->Notebook1->setCurrentWidget(shown);
    if (page == Page::Visits)
        ui->EditZZDM->setFocus();
    if (m_scope == TWorkloadScope::Department) {
        // The registrations and the visits print on either button; the income and the
        // average cost only on "特殊打印".
        const bool both = page == Page::Registrations || page == Page::Visits;
        setPrintEnabled(both, true);
        return;
    }
    setPrintEnabled(false, false);
    ui->PnlFB->setVisible(page == Page::Charges);
    ui->TbtnXX->setVisible(page == Page::Visits);
}

void TWorkloadWindow::ByOrderingChange()
{
    // The doctor's column names the other party's department: ordering when he is counted
    // as ordering; a department's or the hospital's names the executing one then.
    const bool ordering = ui->RBtnKdtj->isChecked();
    const bool ordered = m_scope == TWorkloadScope::Doctor ? ordering : !ordering;
    const QString caption = ordered ? QStringLiteral("开单科室") : QStringLiteral("执行科室");
    ui->deptTick->setText(caption);
    ui->m_fycltj->column(QStringLiteral("BMMC00"))->title = caption;
    ui->QueryFycltj.Close();
    LayStatGrid(ui->DBGridEhFycltj, ui->m_fycltj);
}

void TWorkloadWindow::FeeClassChange()
{
    ui->edBRFBMC->clear();
    ui->edBRFBMC->Values.clear();
    if (ui->edBRFBMC1->currentIndex() <= 0)
        return;
    for (const QString& name :
         QStringList{QString()} + ReadInsuranceCategoryNames(m_db.read(), ui->edBRFBMC1->currentText())) {
        ui->edBRFBMC->addItem(name);
        ui->edBRFBMC->Values << name;
    }
}

TGzlScope TWorkloadWindow::scope() const
{
    TGzlScope s;
    s.from = ui->DateTimePicker1->date();
    s.to = ui->DateTimePicker2->date();
    s.doctor = Login().CurEmpNo;
    s.dept = Login().CurDeptNo;
    s.hospitalFilter = WsParams.YS_SFFYCXTJ == QStringLiteral("Y");
    s.hospitalId = ui->cbbHospName->currentValue();
    if (m_scope == TWorkloadScope::Doctor)
        s.ownDeptOnly = SysParameter && SysParameter->GetCS(QStringLiteral("YS_YSSRTJKDKSSFWDLKS"),
                                                            QStringLiteral("N")) == QStringLiteral("Y");
    return s;
}

TGzlVisitFilter TWorkloadWindow::visitFilter() const
{
    TGzlVisitFilter f;
    f.diagnosis = ui->EditZZDM->text().trimmed();
    if (!f.diagnosis.isEmpty()) {
        f.onsetFrom = StatOnsetDate(ui->edtFBRQ00);
        f.onsetTo = StatOnsetDate(ui->edtFBRQ01);
    }
    f.withCancelled = ui->CheckBoxTh && ui->CheckBoxTh->isChecked();
    return f;
}

void TWorkloadWindow::TBtnCXClick()
{
    if (m_scope != TWorkloadScope::Department)
        setPrintEnabled(false, false);
    // A date being typed is taken by moving the focus off its picker.
    if (ui->DateTimePicker1->hasFocus())
        ui->DateTimePicker2->setFocus();
    else if (ui->DateTimePicker2->hasFocus())
        ui->DateTimePicker1->setFocus();
    if (ui->DateTimePicker2->date() < ui->DateTimePicker1->date()) {
        const QDate d = ui->DateTimePicker1->date();
        ui->DateTimePicker1->setDate(ui->DateTimePicker2->date());
        ui->DateTimePicker2->setDate(d);
    }
    switch (currentPage()) {
    case Page::Registrations:
        runRegistrations();
        break;
    case Page::Charges:
        runCharges();
        break;
    case Page::Visits:
        runVisits();
        break;
    case Page::AverageCost:
        runAverageCost();
        break;
    }
}

void TWorkloadWindow::runRegistrations()
{
    ui->DbGridEhFilter1->DbGridEh = ui->DbGridEhCltj;
    ui->DbGridEhFilter1->ClearFilter();
    const bool daily = ui->ChkBoxMrmx->isChecked(), second = ui->ChkBoxGhks->isChecked(),
               category = ui->ChkBoxGhlb->isChecked();
    ui->m_cltj->column(QStringLiteral("GHRQ00"))->shown = daily;
    ui->m_cltj->column(m_scope == TWorkloadScope::Department ? QStringLiteral("ZWXM00") : QStringLiteral("BMMC00"))
        ->shown = second;
    ui->m_cltj->column(QStringLiteral("LBMC00"))->shown = category;
    const TGzlScope s = scope();
    const TStatStatement st = m_scope == TWorkloadScope::Doctor       ? GzlRegistrationStatement(s, daily, second, category)
                              : m_scope == TWorkloadScope::Department ? KsgzlRegistrationStatement(s, daily, second, category)
                                                                      : QygzlRegistrationStatement(s, daily, second, category);
    OpenStatQuery(m_db.read(), ui->QueryCltj, st, ui->DbGridEhCltj, ui->m_cltj);
    if (m_scope != TWorkloadScope::Department) {
        const bool rows = !ui->QueryCltj.IsEmpty();
        setPrintEnabled(rows, rows);
    }
}

void TWorkloadWindow::runCharges()
{
    const TGzlScope s = scope();
    const bool byExecuting = ui->RBtnZxtj->isChecked();
    // The doctor's lines are read only with "项目明细"; his fee summary always.
    if (!ui->ChkBoxXmmx || ui->ChkBoxXmmx->isChecked()) {
        ui->DbGridEhFilter1->DbGridEh = ui->DBGridEhFycltj;
        ui->DbGridEhFilter1->ClearFilter();
        const TGzlItemKind kind = ui->RBtnfpxm->isChecked()   ? TGzlItemKind::InvoiceItem
                                  : ui->RBtnZLxm->isChecked() ? TGzlItemKind::TreatmentItem
                                                              : TGzlItemKind::ChargeItem;
        const bool daily = ui->ChkBoxMrmxFy->isChecked(), showDept = ui->deptTick->isChecked();
        ui->m_fycltj->column(QStringLiteral("CZRQ00"))->shown = daily;
        ui->m_fycltj->column(QStringLiteral("BMMC00"))->shown = showDept;
        if (ui->ChkBoxKdys)
            ui->m_fycltj->column(QStringLiteral("ZWXM00"))->shown = ui->ChkBoxKdys->isChecked();
        if (m_scope == TWorkloadScope::Doctor)
            ui->m_fycltj->column(QStringLiteral("BMMC00"))->title = byExecuting ? QStringLiteral("执行科室")
                                                                                 : QStringLiteral("开单科室");
        for (const char* f : {"XMDJ00", "XMSL00", "XMDW00"})
            ui->m_fycltj->column(QLatin1String(f))->shown = kind != TGzlItemKind::InvoiceItem;
        TStatStatement st;
        if (m_scope == TWorkloadScope::Doctor)
            st = GzlItemStatement(s, kind, byExecuting, daily, showDept, ui->CBYPF->isChecked());
        else if (m_scope == TWorkloadScope::Department)
            st = KsgzlIncomeStatement(s, kind, byExecuting, daily, showDept, ui->ChkBoxKdys->isChecked());
        else
            st = QygzlItemStatement(s, kind, byExecuting, daily, showDept, feeClassChoice());
        OpenStatQuery(m_db.read(), ui->QueryFycltj, st, ui->DBGridEhFycltj, ui->m_fycltj);
    }
    if (m_scope != TWorkloadScope::Department)
        showSummary();
}

TFeeClassChoice TWorkloadWindow::feeClassChoice() const
{
    TFeeClassChoice fee;
    if (ui->edBRFBMC1->currentIndex() > 0) {
        fee.feeClass = ui->edBRFBMC1->currentText();
        if (ui->edBRFBMC->currentIndex() > 0)
            fee.category = ui->edBRFBMC->currentText();
    }
    return fee;
}

void TWorkloadWindow::showSummary()
{
    const TGzlScope s = scope();
    if (m_scope == TWorkloadScope::Hospital) {
        const QStringList texts = GzlSummaryPanels(QygzlSummary(m_db.read(), s, feeClassChoice()));
        for (int i = 0; i < ui->StatusPanels.size(); ++i)
            ui->StatusPanels[i]->setText(texts.value(i));
        ui->StatusBar1->show();
        return;
    }
    const TGzlSummary sum = GzlSummary(m_db.read(), s, ui->RBtnZxtj->isChecked(), ui->CBYPF->isChecked(),
                                       ServerNow().date(), m_selfMade);
    const QStringList texts = GzlSummaryPanels(sum);
    for (int i = 0; i < ui->StatusPanels.size(); ++i) {
        ui->StatusPanels[i]->setText(texts.value(i));
        ui->StatusPanels[i]->setVisible(!texts.value(i).isEmpty());
    }
    ui->StatusPanels[10]->setMinimumWidth(sum.selfMadeDrugs ? 130 : 80);
    ui->StatusBar1->show();
}

void TWorkloadWindow::runVisits()
{
    const TGzlScope s = scope();
    ui->DbGridEhFilter1->DbGridEh = ui->DbgEHGHTJ;
    ui->DbGridEhFilter2->DbGridEh = ui->DbgEHBRFY ? ui->DbgEHBRFY : ui->DbgEHFYMX;
    ui->DbGridEhFilter1->ClearFilter();
    if (m_scope == TWorkloadScope::Department)
        ui->DbGridEhFilter2->ClearFilter();
    // The doctor's and the hospital's reportable visits are marked before they are listed.
    if (m_scope == TWorkloadScope::Doctor)
        GzlRefreshReportFlags(m_db.work, s);
    else if (m_scope == TWorkloadScope::Hospital)
        QygzlRefreshReportFlags(m_db.work, s);
    m_toggled.clear();
    ui->QueryFYMX.Close();
    if (m_scope == TWorkloadScope::Hospital)
        ui->QueryBRFY.Close();
    ++m_hold;
    try {
        if (m_scope == TWorkloadScope::Department) {
            OpenStatQuery(m_db.read(), ui->QueryGHTJ, KsgzlVisitStatement(s, visitFilter()), ui->DbgEHGHTJ, ui->m_ghtj);
            OpenStatQuery(m_db.read(), ui->QueryBRFY, KsgzlDocumentStatement(s), ui->DbgEHBRFY, ui->m_brfy);
            if (!ui->QueryBRFY.IsEmpty())
                ui->DbgEHBRFY->setCurrentIndex(ui->m_brfy->index(0, ui->m_brfy->columnOf(QStringLiteral("MZH000"))));
        } else {
            const TStatStatement st = m_scope == TWorkloadScope::Doctor ? GzlVisitStatement(s, visitFilter())
                                                                        : QygzlVisitStatement(s, visitFilter());
            OpenStatQuery(m_db.read(), ui->QueryGHTJ, st, ui->DbgEHGHTJ, ui->m_ghtj);
            if (!ui->QueryGHTJ.IsEmpty())
                ui->DbgEHGHTJ->setCurrentIndex(ui->m_ghtj->index(0, ui->m_ghtj->columnOf(QStringLiteral("GHSJ00"))));
        }
    } catch (...) {
        --m_hold;
        throw;
    }
    --m_hold;
    if (m_scope == TWorkloadScope::Department) {
        DocumentChange();
    } else {
        VisitChange();
        const bool rows = !ui->QueryGHTJ.IsEmpty();
        setPrintEnabled(rows, rows);
    }
    if (ui->DbgEHBRFY)
        ui->DbgEHBRFY->setFocus();
}

void TWorkloadWindow::VisitChange()
{
    ui->QueryFYMX.Close();
    const int row = StatCurrentRow(ui->DbgEHGHTJ);
    if (m_scope == TWorkloadScope::Doctor) {
        if (row < 0) {
            LayStatGrid(ui->DbgEHFYMX, ui->m_fymx);
            return;
        }
        OpenStatQuery(m_db.read(), ui->QueryFYMX,
                      GzlVisitLinesStatement(scope(), StatRowValue(ui->DbgEHGHTJ, row, QStringLiteral("ghid00"))),
                      ui->DbgEHFYMX, ui->m_fymx);
        return;
    }
    ++m_hold;
    try {
        if (row < 0) {
            ui->QueryBRFY.Close();
            LayStatGrid(ui->DbgEHBRFY, ui->m_brfy);
        } else {
            OpenStatQuery(m_db.read(), ui->QueryBRFY,
                          QygzlDocumentStatement(scope(), StatRowValue(ui->DbgEHGHTJ, row, QStringLiteral("ghid00"))),
                          ui->DbgEHBRFY, ui->m_brfy);
            if (!ui->QueryBRFY.IsEmpty())
                ui->DbgEHBRFY->setCurrentIndex(ui->m_brfy->index(0, ui->m_brfy->columnOf(QStringLiteral("HJJE00"))));
        }
    } catch (...) {
        --m_hold;
        throw;
    }
    --m_hold;
    DocumentChange();
}

void TWorkloadWindow::DocumentChange()
{
    ui->QueryFYMX.Close();
    const int row = StatCurrentRow(ui->DbgEHBRFY);
    if (row < 0 || !ui->QueryBRFY.Active()) {
        LayStatGrid(ui->DbgEHFYMX, ui->m_fymx);
        return;
    }
    const QVariant djh = StatRowValue(ui->DbgEHBRFY, row, QStringLiteral("djh000"));
    OpenStatQuery(m_db.read(), ui->QueryFYMX,
                  m_scope == TWorkloadScope::Department ? KsgzlDocumentLinesStatement(scope(), djh)
                                                        : QygzlDocumentLinesStatement(scope(), djh),
                  ui->DbgEHFYMX, ui->m_fymx);
}

void TWorkloadWindow::VisitDblClick()
{
    const int row = StatCurrentRow(ui->DbgEHGHTJ);
    if (row < 0 || StatRowValue(ui->DbgEHGHTJ, row, QStringLiteral("jbmc00")).toString().trimmed().isEmpty())
        return;
    const QString ghid = StatRowValue(ui->DbgEHGHTJ, row, QStringLiteral("ghid00")).toString();
    const QString flag = QygzlToggleReportFlag(m_db.work, ghid);
    if (flag.isEmpty()) {
        // The flag lives on the visit's record; a visit without one has no flag to switch.
        ShowWarning(QStringLiteral("该病人还没有门诊病历,不能修改疫情报告标志!"));
        return;
    }
    m_toggled[ghid] = flag;
    ui->DbgEHGHTJ->viewport()->update();
}

void TWorkloadWindow::runAverageCost()
{
    DbSession& db = m_db.work;
    const TGzlScope s = scope();
    ui->m_cjfy->column(QStringLiteral("科室"))->shown = ui->CheckBoxKD->isChecked();
    // The run's rows live only until they are read: the unit ends in a rollback.
    UnitOfWork work(db);
    qint64 id = 0;
    try {
        if (m_scope == TWorkloadScope::Doctor)
            id = GzlAverageCostRun(db, s, ui->CheckBoxKD->isChecked(), ui->CheckBoxYBFZX->isChecked(), s.doctor, s.dept);
        else
            id = GzlAverageCostRun(db, s, ui->CheckBoxKD->isChecked(), ui->CheckBoxYBFZX->isChecked(), -1,
                                   m_scope == TWorkloadScope::Department ? s.dept : 0,
                                   m_scope == TWorkloadScope::Department ? 1 : 2);
    } catch (const DbError& e) {
        work.rollback();
        ShowDBError(windowTitle(), e);
        id = 0;
    }
    OpenStatQuery(m_db.read(), ui->QueryCJFY, GzlAverageCostStatement(id, m_scope != TWorkloadScope::Doctor),
                  ui->DBGridEhCJFY, ui->m_cjfy);
    if (m_scope == TWorkloadScope::Hospital)
        setPrintEnabled(true, true);
}

void TWorkloadWindow::ChargesDblClick()
{
    if (!ui->QueryFycltj.Active())
        return;
    const int row = StatCurrentRow(ui->DBGridEhFycltj);
    const bool exam = ui->RBtnfpxm->isChecked() && !ui->ChkBoxMrmxFy->isChecked() && row >= 0 &&
                      StatRowValue(ui->DBGridEhFycltj, row, QStringLiteral("xmmc00")).toString().trimmed() ==
                          QStringLiteral("检查费");
    if (!exam) {
        ui->DbGridEhFilter1->DbGridEh = ui->DBGridEhFycltj;
        ui->DbGridEhFilter1->FilterCurrentColumn();
        return;
    }
    const QString dept = ui->deptTick->isChecked()
                             ? StatRowValue(ui->DBGridEhFycltj, row, QStringLiteral("ks0000")).toString()
                             : QString();
    const bool byExecuting = ui->RBtnZxtj->isChecked();
    TFrmYS_JCXMMX form(this);
    form.Open(m_db.read(), m_scope == TWorkloadScope::Doctor ? GzlExamFeeStatement(scope(), byExecuting, dept)
                                                             : QygzlExamFeeStatement(scope(), byExecuting, dept));
    RunModal(&form);
}

void TWorkloadWindow::FilterClick()
{
    TDbGridEhFilter* f1 = ui->DbGridEhFilter1;
    if (m_scope == TWorkloadScope::Doctor) {
        if (f1->DbGridEh && f1->DbGridEh->model() && f1->DbGridEh->model()->rowCount() > 0)
            f1->FilterCurrentColumn();
        return;
    }
    if (m_gridMarker == QStringLiteral("2")) {
        ui->DbGridEhFilter2->FilterCurrentColumn();
        return;
    }
    if (m_gridMarker.isEmpty())
        return;
    if (m_scope == TWorkloadScope::Hospital) {
        const QTableView* g = f1->DbGridEh;
        const bool open = g == ui->DbGridEhCltj     ? ui->QueryCltj.Active()
                          : g == ui->DBGridEhFycltj ? ui->QueryFycltj.Active()
                          : g == ui->DbgEHGHTJ      ? ui->QueryGHTJ.Active()
                                                    : ui->QueryCJFY.Active();
        if (!g || !open) {
            ShowWarning(QStringLiteral("请先统计后，再\"查找\"按钮!"));
            return;
        }
    }
    f1->FilterCurrentColumn();
}

void TWorkloadWindow::GridLayoutClick()
{
    if (ui->GridAgent->Execute())
        SaveGridLayout(ui->DbgEHGHTJ, QString::fromUtf8(kQyLayoutSystem), objectName(), QStringLiteral("0"));
}

void TWorkloadWindow::TBtnPrintClick(int tag)
{
    const QDate from = ui->DateTimePicker1->date(), to = ui->DateTimePicker2->date();
    const QString dates = StatDateLine(from, to);
    const QString rangeLine = QStringLiteral("挂号日期从") + dayText(from) + QStringLiteral("至") + dayText(to);
    const QString today = dayText(ServerNow().date());
    const QString footer = QStringLiteral("制表人: ") + Login().CurEmpName + QStringLiteral("   制表时间:") + today;
    const QString deptFooter = QStringLiteral("            制表人: ") + Login().CurEmpName +
                               QStringLiteral("                            制表时间:") + today;
    const bool cltjRows = ui->QueryCltj.Active() && !ui->QueryCltj.IsEmpty();
    switch (currentPage()) {
    case Page::Registrations:
        if (m_scope == TWorkloadScope::Doctor) {
            if (cltjRows)
                ShowGridReport(ui->DbGridEhCltj,
                               QStringLiteral("门诊医师\"") + Login().CurEmpName + QStringLiteral("\"挂号统计"), dates,
                               footer);
        } else if (m_scope == TWorkloadScope::Hospital) {
            ShowGridReport(ui->DbGridEhCltj,
                           QStringLiteral("门诊医生\"") + Login().CurEmpName + QStringLiteral("\"挂号工作量统计"),
                           rangeLine, {});
        } else {
            const QString title = QStringLiteral("\"") + Login().CurDeptName + QStringLiteral(" \"门诊医生挂号工作量统计");
            if (tag == 1)
                ShowGridReport(ui->DbGridEhCltj, title, rangeLine, {});
            else if (cltjRows)
                ShowGridReport(ui->DbGridEhCltj, title, dates, deptFooter);
        }
        return;
    case Page::Charges:
        if (m_scope == TWorkloadScope::Department && tag == 2 && ui->QueryFycltj.Active() && !ui->QueryFycltj.IsEmpty())
            ShowGridReport(ui->DBGridEhFycltj, Login().HospitalShortName + QStringLiteral("收入统计表"), dates,
                           deptFooter);
        return;
    case Page::AverageCost:
        if (!ui->QueryCJFY.Active() || ui->QueryCJFY.IsEmpty())
            return;
        if (m_scope == TWorkloadScope::Department && tag == 2)
            ShowGridReport(ui->DBGridEhCJFY, Login().HospitalShortName + QStringLiteral("科室次均费用统计表"), dates,
                           deptFooter);
        else if (m_scope == TWorkloadScope::Hospital)
            ShowGridReport(ui->DBGridEhCJFY, Login().HospitalShortName + QStringLiteral("全院次均费用统计表"), dates,
                           {});
        return;
    case Page::Visits:
        break;
    }
    if (!ui->QueryGHTJ.Active() || ui->QueryGHTJ.IsEmpty())
        return;
    printVisits(tag);
}

void TWorkloadWindow::printVisits(int tag)
{
    if (m_scope == TWorkloadScope::Doctor) {
        ++m_hold;
        ui->DbgEHGHTJ->setCurrentIndex(ui->m_ghtj->index(0, ui->m_ghtj->columnOf(QStringLiteral("GHSJ00"))));
        --m_hold;
    }
    const TGzlVisitFilter f = visitFilter();
    if (m_scope == TWorkloadScope::Doctor)
        GzlResetReportFlags(m_db.work, scope(), f);
    else if (m_scope == TWorkloadScope::Department)
        KsgzlResetReportFlags(m_db.work, scope(), f);
    else
        QygzlResetReportFlags(m_db.work, scope(), f);
    const int mode = WsParams.YS_MZYSRZGS;
    const QString title = RegisterTitle(mode, f.diagnosis);
    const QString line = mode == 0 ? RegisterDateLine(0, f.onsetFrom, f.onsetTo)
                                   : StatDateLine(ui->DateTimePicker1->date(), ui->DateTimePicker2->date());
    if (tag == 2) {
        ShowGridReport(ui->DbgEHGHTJ, title, line,
                       QStringLiteral("制表人: ") + Login().CurEmpName + QStringLiteral("   制表时间:") +
                           dayText(ServerNow().date()));
        return;
    }
    TfrmYS_BRJBDJ_PRN form;
    if (m_scope != TWorkloadScope::Department) {
        TRegisterReport* report = form.Report(mode);
        if (report)
            PreviewWorkloadRegister(m_db.read(), form, *report, ui->QueryGHTJ, title, line, Login().CurEmpName, true);
        return;
    }
    // "疾病登记表" of the department's visits: the register form with its own columns.
    TRegisterReport& report = form.QuickRep1;
    report.PaperWidth = 232.3;
    report.Columns = {{QStringLiteral("姓名"), QStringLiteral("XM0000"), 8},
                      {QStringLiteral("性别"), QStringLiteral("XB0000"), 4},
                      {QStringLiteral("年龄"), QStringLiteral("BRNL00"), 5},
                      {QStringLiteral("职业"), QStringLiteral("BRZY00"), 7},
                      {QStringLiteral("疾病名称"), QStringLiteral("JBMC00"), 12},
                      {QStringLiteral("发病日期"), QStringLiteral("FBRQ00"), 8},
                      {QStringLiteral("诊断日期"), QStringLiteral("ZDRQ00"), 8},
                      {QStringLiteral("医生"), QStringLiteral("JZYSXM"), 6},
                      {QStringLiteral("家庭地址"), QStringLiteral("BRJTDZ"), 16},
                      {QStringLiteral("联系电话"), QStringLiteral("BRDH00"), 10},
                      {QStringLiteral("初/复诊"), QStringLiteral("SFCZ00"), 5}};
    report.DoctorLabel.clear();
    PreviewWorkloadRegister(m_db.read(), form, report, ui->QueryGHTJ, title, line, QString(), false);
}

QStringList TWorkloadWindow::StatusTexts() const
{
    QStringList t;
    for (const QLabel* l : ui->StatusPanels)
        t << l->text();
    return t;
}

bool TWorkloadWindow::ResultOpen(const QString& gridName) const
{
    const QList<std::pair<const TDBGridEh*, const TGridQuery*>> queries{
        {ui->DbGridEhCltj, &ui->QueryCltj}, {ui->DBGridEhFycltj, &ui->QueryFycltj}, {ui->DbgEHGHTJ, &ui->QueryGHTJ},
        {ui->DbgEHBRFY, &ui->QueryBRFY},    {ui->DbgEHFYMX, &ui->QueryFYMX},        {ui->DBGridEhCJFY, &ui->QueryCJFY}};
    for (const auto& [grid, query] : queries)
        if (grid && grid->objectName() == gridName)
            return query->Active();
    return false;
}

bool TWorkloadWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == ui->DbgEHGHTJ)
            m_gridMarker = QStringLiteral("1");
        else if (watched == ui->DbgEHBRFY)
            m_gridMarker = QStringLiteral("2");
        else if (watched == ui->DbGridEhCltj)
            m_gridMarker = QStringLiteral("3");
        else if (watched == ui->DBGridEhFycltj)
            m_gridMarker = QStringLiteral("4");
        // The filter does not reach the charge lines.
        if (watched == ui->DbgEHFYMX)
            ui->filter->setEnabled(false);
    } else if (event->type() == QEvent::FocusOut && watched == ui->DbgEHFYMX) {
        ui->filter->setEnabled(true);
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == ui->DateTimePicker1 && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Right)) {
            ui->DateTimePicker2->setFocus();
            return true;
        }
        if (watched == ui->DateTimePicker2 && key == Qt::Key_Left) {
            ui->DateTimePicker1->setFocus();
            return true;
        }
    }
    return TfrmOperateModel::eventFilter(watched, event);
}

void TWorkloadWindow::closeEvent(QCloseEvent* e)
{
    TfrmOperateModel::closeEvent(e);
    if (!e->isAccepted())
        return;
    // The doctor's results go with the window; a department's documents and lines.
    if (m_scope == TWorkloadScope::Doctor)
        for (TGridQuery* q : {&ui->QueryCltj, &ui->QueryFycltj, &ui->QueryGHTJ, &ui->QueryFYMX, &ui->QueryCJFY})
            q->Close();
    else if (m_scope == TWorkloadScope::Department)
        for (TGridQuery* q : {&ui->QueryFYMX, &ui->QueryBRFY})
            q->Close();
}

struct TFrmYS_JCXMMX::Ui {
    TGridQuery QueryJCFMX;
    TDBGridEh* Grid = nullptr;
    TStatColumnsModel* model = nullptr;
};

TFrmYS_JCXMMX::TFrmYS_JCXMMX(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui>())
{
    setObjectName(QStringLiteral("FrmYS_JCXMMX"));
    setWindowTitle(QStringLiteral("检查费明细"));
    auto* v = new QVBoxLayout(this);
    ui->Grid = NewStatGrid(this, "DBGridEh1");
    v->addWidget(ui->Grid);
    ui->model = new TStatColumnsModel(this);
    ui->model->setColumns({StatCol("CZRQ00", "发票日期"), StatCol("XMMC00", "项目名称"), StatCol("XMGG00", "规格"),
                           StatCol("XMSL00", "数量"), StatCol("XMDW00", "单位"), StatCol("XMDJ00", "单价"),
                           StatCol("HJJE00", "金额"), StatCol("BMMC00", "开单科室")});
    resize(760, 420);
}

TFrmYS_JCXMMX::~TFrmYS_JCXMMX()
{
    ui->Grid->setModel(nullptr);
    ui->model->setSourceModel(nullptr);
}

void TFrmYS_JCXMMX::Open(DbSession& db, const TStatStatement& st)
{
    OpenStatQuery(db, ui->QueryJCFMX, st, ui->Grid, ui->model);
}
