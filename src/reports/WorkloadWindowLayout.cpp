/*
 * Turns the scope given to the constructor into a finished window: a row of buttons, a row of
 * dates and choices, four pages, a model behind each grid and, last, the signals. One table holds
 * the names and captions that differ, while tests of m_scope decide which pieces exist at all. The
 * steps pass widgets to one another through the pointers in ui. A piece that the scope lacks stays
 * null there, so later steps test the pointer or the scope before they use it.
 */
#include "reports/WorkloadWindowUi.h"

#include "reports/WorkloadPanes.h"
#include "widgets/DataGrids.h"
#include "widgets/DbResultModel.h"
#include "widgets/GridFilter.h"
#include "widgets/InputControls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

// The screen of a workload window: its pieces laid out and wired as its scope says.

namespace {

// The names and captions that differ between the scopes; every other piece is named alike.
struct WorkloadShape {
    // Read with fromLatin1, as the page names are, so it must stay plain ASCII; the title is read
    // with fromUtf8 and may hold Chinese.
    const char* objectName;
    const char* title;
    const char* runCaption;
    const char* filterName;
    // The scopes differ here in letter case alone ("TBtnPrint", "TbtnPrint"). Qt compares object
    // names case-sensitively, so a findChild with the other spelling finds nothing.
    const char* printName;
    const char* printCaption;
    const char* datesCaption;
    const char* hospitalCaption;
    const char* chargePageName;  // the page of the charges ("收入统计" for a department)
    const char* registrationCaption;
    const char* registrationSecondTick;  // the registering department, or the seeing doctor
    const char* byOrderCaption;
    const char* byExecutionCaption;
    const char* deptTickName;  // the charges' department column
    int statusPanels;          // the fee summary's panels; 0: no summary
};

// Returns a reference to a static row, built once and valid for the whole run, so callers may keep
// the reference and the char pointers in it.
const WorkloadShape& shapeOf(WorkloadScope scope)
{
    // The values go by position: fourteen strings in the order of the fields, then the panel
    // count. Two strings swapped would still compile and show up as a wrong caption or object
    // name, so a new field needs its value at the same place in all three rows.
    static const WorkloadShape doctor{"frmYS_GZL", "医师工作量统计", "统计(S)", "TbtnCZ",     "TBtnPrint",
                                      "打印(&P)",  "查询日期：",     "分院",    "tsSFXM",     "统计选项：",
                                      "挂号科室",  "按开单",         "按执行",  "ChkBoxZxks", 12};
    static const WorkloadShape dept{"frmYS_KSGZL", "科室工作量统计", "统计(&S)",   "TbnCZ",      "TbtnPrint",
                                    "打印",        "起始日期",       "医院",       "SRTJ",       "挂号统计选项：",
                                    "接诊医师",    "按开单科室",     "按执行科室", "ChkBoxKdks", 0};
    static const WorkloadShape hospital{"frmYs_QYGzl", "全院工作量统计", "统计(S)",    "TbtnCZ",     "TBtnPrint",
                                        "打印(&P)",    "挂号日期",       "医院",       "SFXM",       "挂号统计选项：",
                                        "挂号科室",    "按开单医师",     "按执行医师", "ChkBoxKdks", 11};
    switch (scope) {
    case WorkloadScope::Doctor:
        return doctor;
    case WorkloadScope::Department:
        return dept;
    // Hospital leaves the switch for the shared return below, which gives the function a result on
    // every path.
    case WorkloadScope::Hospital:
        break;
    }
    return hospital;
}

}  // namespace

// The order of the calls matters. buildTools creates the window's layout, to which the next two
// steps add; buildModels needs the grids of buildPages; connectSignals needs the models, because a
// view gets its selection model when a model is set. With the signals wired last, changes made
// while building, such as the first tab becoming current, do not reach PageChange.
WorkloadStatWindow::WorkloadStatWindow(WorkloadScope scope, StatSessions db, QWidget* parent)
    : TfrmOperateModel(parent), m_scope(scope), m_rules(WorkloadScopeRules(scope)), m_db(db), ui(std::make_unique<Ui>())
{
    setObjectName(QString::fromLatin1(shapeOf(scope).objectName));
    setWindowTitle(QString::fromUtf8(shapeOf(scope).title));
    buildTools();
    buildChoiceRow();
    buildPages();
    buildModels();
    connectSignals();
}

// Creates the outer vertical layout and puts the button row in it as its first item. The
// hospital's row also carries the column options and the two fee combos.
void WorkloadStatWindow::buildTools()
{
    const WorkloadShape& shape = shapeOf(m_scope);
    auto* col = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    ui->TBtnCX = StatButton(this, "TBtnCX", shape.runCaption);
    ui->filter = StatButton(this, shape.filterName, "过滤(&F)");
    // The list sets the order from left to right: run, filter, the hospital's options, print,
    // special print, exit. That makes six buttons for the hospital and five for the others.
    QList<QPushButton*> buttons{ui->TBtnCX, ui->filter};
    if (m_scope == WorkloadScope::Hospital) {
        ui->TbtnXX = StatButton(this, "TbtnXX", "选项(&O)");
        buttons << ui->TbtnXX;
    }
    ui->print = StatButton(this, shape.printName, shape.printCaption);
    if (m_scope == WorkloadScope::Hospital)
        ui->print->setToolTip(QStringLiteral("打印门诊日志"));
    ui->BtnTsDy = StatButton(this, "BtnTsDy", "特殊打印");
    ui->TBtnExit = StatButton(this, "TBtnExit", "退出(&X)");
    buttons << ui->print << ui->BtnTsDy << ui->TBtnExit;
    for (QPushButton* b : buttons)
        tools->addWidget(b);
    // A department's page choice says what its buttons may do.
    if (m_scope != WorkloadScope::Department)
        setPrintEnabled(false, false);
    // Left null in the other scopes; connectSignals tests edBRFBMC1 before wiring it. The first
    // combo is the fee class, whose change runs FeeClassChange, and the second is the category.
    if (m_scope == WorkloadScope::Hospital) {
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

// Adds the second row: dates, the page choice where there are no tabs, the hospital and the
// doctor's drug-fee tick. A doctor gets no radio buttons here, so those four pointers stay null
// and the tab widget takes their place.
void WorkloadStatWindow::buildChoiceRow()
{
    const WorkloadShape& shape = shapeOf(m_scope);
    auto* top = new QHBoxLayout;
    AddWorkloadDates(this, this, top, shape.datesCaption, ui->DateTimePicker1, ui->DateTimePicker2);
    if (m_scope == WorkloadScope::Department) {
        ui->RBtnGh = StatRadio(this, "RBtnGh", "挂号", false);
        ui->chargeChoice = StatRadio(this, "RBtnSrtj", "收入统计", true);
        ui->RBtnMxcx = StatRadio(this, "RBtnMxcx", "明细查询", false);
        ui->RbtnCJFY = StatRadio(this, "RbtnCJFY", "次均费用", false);
        // The four choices are one group of their own: left to the window's automatic
        // exclusivity they would count the charge-kind choices below as members, and a click
        // on the chosen one would clear it (the query then ran the average cost).
        auto* choices = new QButtonGroup(this);
        for (QRadioButton* b : {ui->RBtnGh, ui->chargeChoice, ui->RBtnMxcx, ui->RbtnCJFY}) {
            choices->addButton(b);
            top->addWidget(b);
        }
    } else if (m_scope == WorkloadScope::Hospital) {
        // Radio buttons exclude one another among the children of one parent, so the group box
        // keeps these four apart from the window's other radio buttons without a QButtonGroup.
        auto* choice = new QGroupBox(QStringLiteral("选项"), this);
        auto* cl = new QHBoxLayout(choice);
        ui->chargeChoice = StatRadio(choice, "BtnSFXMTJ", "收费项目", true);
        ui->RBtnMxcx = StatRadio(choice, "RBtnMxcx", "明细查询", false);
        ui->RBtnGh = StatRadio(choice, "RBtnGh", "挂号", false);
        ui->RbtnCJFY = StatRadio(choice, "RbtnCJFY", "次均费用", false);
        // The order on screen is charges, visits, registrations, average cost, while the stack in
        // buildPages starts with registrations. A button's position is therefore not a page index.
        for (QRadioButton* b : {ui->chargeChoice, ui->RBtnMxcx, ui->RBtnGh, ui->RbtnCJFY})
            cl->addWidget(b);
        top->addWidget(choice);
    }
    AddWorkloadHospital(this, top, shape.hospitalCaption, ui->LabelHosp, ui->cbbHospName);
    if (m_scope == WorkloadScope::Doctor) {
        ui->CBYPF = StatCheck(this, "CBYPF", "是否统计药品费", true);
        top->addWidget(ui->CBYPF);
    }
    top->addStretch(1);
    // The cast is unchecked: it relies on buildTools having run first and having made the window's
    // layout a QVBoxLayout. buildPages relies on the same.
    static_cast<QVBoxLayout*>(layout())->addLayout(top);
}

// Builds the four pages in the same way for every scope, then puts them into tabs for a doctor or
// into a stack for the others. Just one of RzPageControl1 and Notebook1 is set, and connectSignals
// uses that to choose what switches pages.
void WorkloadStatWindow::buildPages()
{
    const WorkloadShape& shape = shapeOf(m_scope);
    const bool tabs = m_scope == WorkloadScope::Doctor;
    // The pages start without a parent; addTab or the stack's addWidget takes ownership of them
    // further down. Tabbed pages take the second name, the others the first.
    const auto page = [tabs](const char* name, const char* tabName) {
        auto* p = new QWidget;
        p->setObjectName(QString::fromLatin1(tabs ? tabName : name));
        return p;
    };
    ui->GH = page("GH", "tsGH");
    // The name is passed twice because the table already holds the right one for each scope, with
    // or without tabs.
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
        // The tabs follow the order of the Page enum, from Registrations at 0 to AverageCost at 3,
        // and the stack below uses the same order. Keep the three in step when a page is added or
        // moved.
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

// Lays out the charge kinds, the display ticks, the grid and, where the table asks for them, the
// summary panels. The ordering-doctor tick exists for a department and the item-lines tick for a
// doctor; elsewhere their pointers are null.
void WorkloadStatWindow::buildChargePage(QWidget* page)
{
    const WorkloadShape& shape = shapeOf(m_scope);
    auto* v = new QVBoxLayout(page);
    auto* opts = new QHBoxLayout;
    AddWorkloadChargeKinds(page, opts, shape.byOrderCaption, shape.byExecutionCaption, ui->RBtnSfxm, ui->RBtnfpxm,
                           ui->RBtnZLxm, ui->RBtnKdtj, ui->RBtnZxtj);
    auto* show = new QGroupBox(QStringLiteral("显示选项"), page);
    auto* sl = new QHBoxLayout(show);
    const bool doctor = m_scope == WorkloadScope::Doctor;
    // The last argument differs by scope: false for a doctor, true for a department and the
    // hospital.
    ui->ChkBoxMrmxFy = StatCheck(show, "ChkBoxMrmxFy", "每日明细", !doctor);
    ui->deptTick = StatCheck(show, shape.deptTickName, doctor ? "开单科室" : "执行科室", true);
    sl->addWidget(ui->ChkBoxMrmxFy);
    sl->addWidget(ui->deptTick);
    if (m_scope == WorkloadScope::Department) {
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
    // A department stops here: StatusBar1 stays null and StatusPanels empty, so code that writes
    // the summary must allow for both.
    if (shape.statusPanels == 0)
        return;
    ui->StatusBar1 = new QWidget(page);
    ui->StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    auto* panels = new QHBoxLayout(ui->StatusBar1);
    panels->setContentsMargins(2, 0, 2, 0);
    // Panels count from 0, so a doctor has StatusPanel0 to StatusPanel11 and the hospital
    // StatusPanel0 to StatusPanel10. The number in the name is also the index in StatusPanels.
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

// Puts the onset dates and main diagnosis above a vertical splitter, with the visits on top. The
// lower part depends on the scope: lines alone for a doctor, documents and lines side by side for
// the others.
void WorkloadStatWindow::buildVisitPage(QWidget* page)
{
    auto* v = new QVBoxLayout(page);
    auto* panel = new QHBoxLayout;
    ui->edtFBRQ00 = new QLineEdit(page);
    ui->edtFBRQ00->setObjectName(QStringLiteral("edtFBRQ00"));
    ui->edtFBRQ01 = new QLineEdit(page);
    ui->edtFBRQ01->setObjectName(QStringLiteral("edtFBRQ01"));
    // The mask lets digits be left out, and text() drops the blanks but keeps the separators, so
    // an untouched field reads "--" and not an empty string. It checks the shape and not the date:
    // 9999-99-99 can be typed.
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
    if (m_scope == WorkloadScope::Doctor) {
        ui->CheckBoxTh = StatCheck(page, "CheckBoxTh", "含退号", false);
        panel->addWidget(ui->CheckBoxTh);
    }
    panel->addStretch(1);
    v->addLayout(panel);
    auto* split = new QSplitter(Qt::Vertical, page);
    ui->DbgEHGHTJ = NewStatGrid(split, "DbgEHGHTJ");
    split->addWidget(ui->DbgEHGHTJ);
    v->addWidget(split, 1);
    // Returning here leaves DbgEHBRFY null for a doctor. buildModels, connectSignals and grids()
    // each test for that, and new code that uses the documents grid must do so too.
    if (m_scope == WorkloadScope::Doctor) {
        // The doctor's visit shows its charge lines under it.
        ui->DbgEHFYMX = NewStatGrid(split, "DbgEHFYMX");
        split->addWidget(ui->DbgEHFYMX);
        return;
    }
    // Under the visits the charge documents, beside them the lines of the current one.
    auto* lower = new QWidget(split);
    auto* lv = new QVBoxLayout(lower);
    lv->setContentsMargins(0, 0, 0, 0);
    if (m_scope == WorkloadScope::Department) {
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
    // The order of these two calls puts the documents on the left and their lines on the right.
    side->addWidget(ui->DbgEHBRFY);
    side->addWidget(ui->DbgEHFYMX);
    lv->addWidget(side, 1);
    split->addWidget(lower);
}

// Ties each grid to its query and to the columns that WorkloadColumns gives for the scope, then
// adds the flag display, the filters and the hospital's agent. The grids must exist by now.
void WorkloadStatWindow::buildModels()
{
    const bool zebra = m_scope == WorkloadScope::Doctor;
    const auto model = [this, zebra](TDBGridEh* grid, GridQuery& q, WorkloadGrid which) {
        return NewStatModel(this, grid, q, WorkloadColumns(m_scope, which), zebra);
    };
    ui->m_cltj = model(ui->DbGridEhCltj, ui->QueryCltj, WorkloadGrid::Registrations);
    ui->m_fycltj = model(ui->DBGridEhFycltj, ui->QueryFycltj, WorkloadGrid::Charges);
    ui->m_ghtj = model(ui->DbgEHGHTJ, ui->QueryGHTJ, WorkloadGrid::Visits);
    // Without a documents grid m_brfy stays null as well.
    if (ui->DbgEHBRFY)
        ui->m_brfy = model(ui->DbgEHBRFY, ui->QueryBRFY, WorkloadGrid::Documents);
    ui->m_fymx = model(ui->DbgEHFYMX, ui->QueryFYMX, WorkloadGrid::Lines);
    ui->m_cjfy = model(ui->DBGridEhCJFY, ui->QueryCJFY, WorkloadGrid::AverageCost);
    if (m_scope != WorkloadScope::Department) {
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
        // Field names are compared without regard to case. For every other field the function
        // returns an invalid QVariant.
        ui->m_ghtj->Display = [flagOf](int row, const QString& field, const QVariant&) -> QVariant {
            if (field.compare(QStringLiteral("yqbgbz"), Qt::CaseInsensitive) == 0)
                return flagOf(row);
            return {};
        };
        // The colour is chosen from the same text that the cell shows, so a switched flag changes
        // both together. The literal must match the word ReportFlagText returns for a reportable
        // visit, or no row turns red.
        ui->m_ghtj->RowTextColour = [flagOf](int row) -> QColor {
            return flagOf(row) == QStringLiteral("报告") ? QColor(Qt::red) : QColor();
        };
    }
    ui->DbGridEhFilter1 = new TDbGridEhFilter(this);
    ui->DbGridEhFilter2 = new TDbGridEhFilter(this);
    // A department's two filters get their grids here. In the other scopes the first filter is
    // pointed at a grid by the double click handled in connectSignals.
    if (m_scope == WorkloadScope::Department) {
        ui->DbGridEhFilter1->DbGridEh = ui->DbgEHGHTJ;
        ui->DbGridEhFilter2->DbGridEh = ui->DbgEHBRFY;
    }
    if (m_scope == WorkloadScope::Hospital) {
        ui->GridAgent = new TDBgridEhAgent(this);
        ui->GridAgent->Source = ui->DbgEHGHTJ;
    }
}

// Wires the widgets to the window's steps. Most handlers run inside guarded, so that a database
// error is shown and does not leave the event handler. The selection signals belong to the models
// set in buildModels; giving a grid another model later would cut these connections off.
void WorkloadStatWindow::connectSignals()
{
    connect(ui->TBtnCX, &QPushButton::clicked, this, [this] { guarded([this] { TBtnCXClick(); }); });
    connect(ui->filter, &QPushButton::clicked, this, [this] { FilterClick(); });
    if (ui->TbtnXX)
        connect(ui->TbtnXX, &QPushButton::clicked, this, [this] { guarded([this] { GridLayoutClick(); }); });
    // The tag tells the two print buttons apart: 1 for the ordinary print, 2 for the special one.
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
                // Switching pages toggles two buttons, the old one off and the new one on. Acting
                // on the second alone runs PageChange once per switch.
                if (on)
                    PageChange();
            });
    // The signal comes both when the button goes on and when it goes off, so one connection covers
    // both directions.
    connect(ui->RBtnKdtj, &QRadioButton::toggled, this, [this] { ByOrderingChange(); });
    // This signal also comes when code changes the index, for example when the first entry goes
    // into an empty combo, so filling the list can run FeeClassChange too.
    if (ui->edBRFBMC1)
        connect(ui->edBRFBMC1, &QComboBox::currentIndexChanged, this,
                [this] { guarded([this] { FeeClassChange(); }); });
    connect(ui->CheckBoxKD, &QCheckBox::toggled, this, [this] {
        // The column is marked even when no result is open, and the grid is laid out again at once
        // when there is one. The pointer is used untested, so the average-cost columns of every
        // scope must include "科室".
        ui->m_cjfy->column(QStringLiteral("科室"))->shown = ui->CheckBoxKD->isChecked();
        if (ui->QueryCJFY.Active())
            LayStatGrid(ui->DBGridEhCJFY, ui->m_cjfy);
    });
    // The department's visits and documents are read together; the others' documents (or
    // lines) follow the current visit.
    if (m_scope != WorkloadScope::Department)
        connect(ui->DbgEHGHTJ->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex& now, const QModelIndex&) {
                    // A row change is ignored while m_hold is not zero, and also when no row is
                    // current, as after the list is emptied. VisitChange can thus count on a
                    // current visit.
                    if (m_hold == 0 && now.isValid())
                        guarded([this] { VisitChange(); });
                });
    if (ui->DbgEHBRFY)
        connect(ui->DbgEHBRFY->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex& now, const QModelIndex&) {
                    // The same guard for the documents, so that changes made under a hold do not
                    // read the lines again.
                    if (m_hold == 0 && now.isValid())
                        guarded([this] { DocumentChange(); });
                });
    if (m_scope == WorkloadScope::Department) {
        for (TDBGridEh* g : {ui->DbGridEhCltj, ui->DBGridEhFycltj, ui->DbgEHGHTJ})
            connect(g, &QTableView::doubleClicked, this, [this] { ui->DbGridEhFilter1->FilterCurrentColumn(); });
    } else {
        connect(ui->DBGridEhFycltj, &QTableView::doubleClicked, this,
                [this] { guarded([this] { ChargesDblClick(); }); });
        // A double click filters by the cell's column; the doctor's average cost too.
        QList<TDBGridEh*> filtered{ui->DbGridEhCltj};
        // A double click on the hospital's average cost has no handler here.
        if (m_scope == WorkloadScope::Doctor)
            filtered << ui->DBGridEhCJFY;
        for (TDBGridEh* g : filtered)
            connect(g, &QTableView::doubleClicked, this, [this, g] {
                // For a doctor, a double click on a grid without rows leaves the filter on its
                // earlier grid. The hospital has no such test.
                if (m_scope == WorkloadScope::Doctor && !(g->model() && g->model()->rowCount() > 0))
                    return;
                // The one filter serves several grids, so it has to be pointed at the clicked grid
                // before it filters.
                ui->DbGridEhFilter1->DbGridEh = g;
                ui->DbGridEhFilter1->FilterCurrentColumn();
            });
    }
    if (m_scope == WorkloadScope::Hospital)
        connect(ui->DbgEHGHTJ, &QTableView::doubleClicked, this, [this] { guarded([this] { VisitDblClick(); }); });
    if (ui->DbgEHBRFY)
        connect(ui->DbgEHBRFY, &QTableView::doubleClicked, this,
                [this] { ui->DbGridEhFilter2->FilterCurrentColumn(); });
    // grids() leaves out a missing documents grid, so every pointer here can be used. The
    // average-cost grid gets no event filter, and eventFilter therefore does not see its events
    // through this loop.
    for (TDBGridEh* g : ui->grids())
        if (g != ui->DBGridEhCJFY)
            g->installEventFilter(this);
}
