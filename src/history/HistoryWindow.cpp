/*
 * Builds and drives the outpatient history window in its five members, with a visit list, a record
 * tab, an orders tab and, for one patient, an optometry tab. The constructor creates the widgets,
 * joins the queries to their grids and connects the signals last; FormShow sets the dates, boxes
 * and columns at the first show. A newly chosen visit ends in QueryGhAfterScroll: through the
 * current-row signal in most members, through click, arrow key and wheel in the hospital window.
 * OtherVisitsActive remembers which visit grid had the focus last, and nonzero hold counters mute
 * the row signals. Steps that may throw run inside guarded.
 */
#include "history/HistoryWindow.h"
#include "history/HistoryControls.h"

#include "common/DbErrorText.h"
#include "common/WsParams.h"
#include "login/MenuLog.h"
#include "login/MessageBoxes.h"
#include "db/Parameter.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "history/HistoryOptometryTab.h"
#include "history/HistoryOrdersTab.h"
#include "history/VisitRecordTab.h"
#include "outside/CardReading.h"
#include "outside/MagneticCard.h"
#include "print/GridReport.h"
#include "widgets/CardInputControls.h"
#include "widgets/DataGrids.h"
#include "widgets/GridFilter.h"
#include "widgets/DbResultModel.h"
#include "widgets/InputControls.h"
#include "widgets/InputEditBDE.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QMenu>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

namespace {

// Dept and Export share the default caption, so the title does not tell these two apart. The title
// also heads the error messages shown by guarded and goes into the hospital window's menu log.
QString hwCaption(HistoryMember m)
{
    switch (m) {
    case HistoryMember::Hospital:
        return QStringLiteral("全院病史查询");
    case HistoryMember::Doctor:
        return QStringLiteral("本医师病史查询");
    case HistoryMember::Patient:
        return QStringLiteral("病人门诊病史");
    default:
        return QStringLiteral("门诊病人病史查询");
    }
}

// Unlike the captions, these names differ for every member; Dept takes the default branch. A new
// member needs its own case here, or it would carry the department window's name.
QString hwWindowName(HistoryMember m)
{
    switch (m) {
    case HistoryMember::Hospital:
        return QStringLiteral("frmYS_QYBscx");
    case HistoryMember::Doctor:
        return QStringLiteral("frmYS_BYSBscx");
    case HistoryMember::Export:
        return QStringLiteral("frmYS_MZBLDC");
    case HistoryMember::Patient:
        return QStringLiteral("frmYs_Bscx_gr");
    default:
        return QStringLiteral("frmYS_Bscx");
    }
}

// Auto-default is switched off because in a dialog Enter pressed in an edit would otherwise click
// a button, while here Enter in the search boxes starts their own look-ups.
QPushButton* hwButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

QLineEdit* hwEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

// The columns of the other-visits list (and of the one-patient window's visit list).
QList<HistoryGridColumn> hwVisitsOfPatientColumns(bool withClerk, bool withDoctor)
{
    QList<HistoryGridColumn> cols{HistoryColumn("JZRQSJ", "接诊日期"), HistoryColumn("XM0000", "姓名"),
                                  HistoryColumn("XB0000", "性别"),     HistoryColumn("CSRQ00", "出生日期"),
                                  HistoryColumn("GHH000", "挂号号"),   HistoryColumn("LBMC00", "挂号类别"),
                                  HistoryColumn("BMMC00", "挂号科室")};
    // The doctor's column goes in ahead of the clerk's. Both are left out altogether when not
    // wanted, so column numbers shift between windows and a column is better found by its field
    // name.
    if (withDoctor)
        cols << HistoryColumn("JZYSXM", "就  诊医  生");
    if (withClerk)
        cols << HistoryColumn("GHYXM0", "挂号员");
    // The diagnosis of this list comes from ZDMC00, while the main visit list takes it from JBMC00
    // under the same title; the two lists cannot swap their column sets.
    cols << HistoryColumn("THBZ00", "挂号标志") << HistoryColumn("ZDMC00", "主要诊断");
    return cols;
}

// Builds the main list's columns in display order. The export window differs at both ends: it
// starts with a tick column and goes without the contact address, the blood pressure and the
// contract unit.
QList<HistoryGridColumn> hwVisitListColumns(HistoryMember m, bool withClerk, bool withDoctor)
{
    QList<HistoryGridColumn> cols;
    if (m == HistoryMember::Export) {
        // The tick is kept as the text "Y" or "N" in the field xz0000. This is the one column
        // marked editable, which is why setUpGrids can open the whole export grid to edit
        // triggers.
        HistoryGridColumn pick = HistoryColumn("xz0000", "选择");
        pick.check = true;
        pick.checkedValue = QStringLiteral("Y");
        pick.uncheckedValue = QStringLiteral("N");
        pick.editable = true;
        cols << pick;
    }
    cols << HistoryColumn("JZRQSJ", "接诊日期") << HistoryColumn("XM0000", "病人姓名")
         << HistoryColumn("BRLXXM", "联系人") << HistoryColumn("XB0000", "性别") << HistoryColumn("CSRQ00", "出生日期")
         << HistoryColumn("GHH000", "挂号号") << HistoryColumn("LBMC00", "挂号类别")
         << HistoryColumn("BMMC00", "挂号科室");
    if (withDoctor)
        cols << HistoryColumn("JZYSXM", "就诊医  生");
    if (withClerk)
        cols << HistoryColumn("GHYXM0", "挂号员");
    cols << HistoryColumn("THBZ00", "挂号标志") << HistoryColumn("JBMC00", "主要诊断")
         << HistoryColumn("ZDRQ00", "诊断日期") << HistoryColumn("FBRQ00", "发病日期")
         << HistoryColumn("BRJTDZ", "家庭地址");
    if (m != HistoryMember::Export)
        cols << HistoryColumn("BRLXDZ", "联系地址");
    cols << HistoryColumn("BRZY00", "病人职业") << HistoryColumn("BRDH00", "联系电话")
         << HistoryColumn("BRNL00", "年龄") << HistoryColumn("YQBGBZ", "疫情") << HistoryColumn("SFCZ00", "诊次");
    if (m != HistoryMember::Export)
        cols << HistoryColumn("BRXY00", "血压") << HistoryColumn("TYDWMC", "特约单位名称");
    return cols;
}

// The header has to be clickable, since sectionClicked, on which setUpGrids hangs the sorting, is
// sent for clickable sections only.
TDBGridEh* hwGrid(QWidget* parent, const char* name)
{
    TDBGridEh* g = HistoryGrid(parent, name);
    g->horizontalHeader()->setSectionsClickable(true);
    return g;
}

// Sets up a diagnosis lookup over vw_XT_ICD900, used as the box itself in most windows and as the
// hidden second box in the hospital window.
void hwConfigureIcdLookup(TInputEditBDE* e)
{
    TQueryOption o;
    o.TableName = QStringLiteral("vw_XT_ICD900");
    o.RecordNumber = 30;
    // FieldNumber has to agree with FieldList, which holds four texts per field: 16 texts make 4
    // fields here, and 24 make the 6 of the doctor lookup. A field added to the list without
    // raising the number breaks that match.
    o.FieldNumber = 4;
    // JBMC00 stands first on purpose for the hospital window, which copies the first of
    // SelectedValues into its diagnosis box. Keep it at the head when fields are added.
    o.FieldList = {QStringLiteral("JBMC00"), QStringLiteral("主诊断"),   QStringLiteral("200"), QStringLiteral("是"),
                   QStringLiteral("ICD900"), QStringLiteral("ICD9码"),   QStringLiteral("80"),  QStringLiteral("是"),
                   QStringLiteral("PYSM00"), QStringLiteral("拼音首码"), QStringLiteral("70"),  QStringLiteral("是"),
                   QStringLiteral("WBSM00"), QStringLiteral("五笔首码"), QStringLiteral("70"),  QStringLiteral("是")};
    o.InputFieldBM = QStringLiteral("ICD900");
    o.InputFieldMC = QStringLiteral("JBMC00");
    o.InputFieldPYM = QStringLiteral("PYSM00");
    o.InputFieldWBM = QStringLiteral("WBSM00");
    e->setQueryOption(o);
    e->InputFieldIndex = svPYM;
}

// Sets up the hospital window's doctor lookup over VW_YS_MZCFYS. Typed codes are matched against
// the badge number XKH000, whereas YGBH00, the number the visit filter works with, is carried
// along as a field marked "否".
void hwConfigureDoctorLookup(TInputEditBDE* e)
{
    TQueryOption o;
    o.TableName = QStringLiteral("VW_YS_MZCFYS");
    o.RecordNumber = 30;
    o.FieldNumber = 6;
    o.FieldList = {QStringLiteral("ZWXM00"), QStringLiteral("医师姓名"), QStringLiteral("80"), QStringLiteral("是"),
                   QStringLiteral("XKH000"), QStringLiteral("胸卡号"),   QStringLiteral("70"), QStringLiteral("是"),
                   QStringLiteral("PYSM00"), QStringLiteral("拼音首码"), QStringLiteral("70"), QStringLiteral("是"),
                   QStringLiteral("WBSM00"), QStringLiteral("五笔首码"), QStringLiteral("70"), QStringLiteral("是"),
                   QStringLiteral("YGBH00"), QStringLiteral("内部号"),   QStringLiteral("60"), QStringLiteral("否"),
                   QStringLiteral("BMBH00"), QStringLiteral("所在部门"), QStringLiteral("60"), QStringLiteral("否")};
    o.InputFieldBM = QStringLiteral("XKH000");
    o.InputFieldMC = QStringLiteral("ZWXM00");
    o.InputFieldPYM = QStringLiteral("PYSM00");
    o.InputFieldWBM = QStringLiteral("WBSM00");
    e->setQueryOption(o);
}

// Refills a box so that Values and the items stay parallel: the code at position n belongs to the
// text at position n. Both are cleared first, since codes left from an earlier fill would shift
// every pair. The first entry, usually "全部" with "0", becomes the choice.
void hwFill(TExpandComboBox* box, const QList<QPair<QString, QString>>& items)
{
    box->clear();
    box->Values.clear();
    for (const auto& it : items) {
        box->addItem(it.first);
        box->Values << it.second;
    }
    box->setCurrentIndex(0);
}

}  // namespace

// Runs a step started by a signal or event and turns its exceptions into messages, because an
// exception must not travel through Qt's event loop. SilentAbort ends the step without a word; a
// DbError gets the database message and is caught ahead of the general handler, which would show
// its bare text. What the step did before it threw is not undone here.
template <class F> void HistoryWindow::guarded(F&& step)
{
    try {
        step();
    } catch (const SilentAbort&) {
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}

// The order of the build steps matters: each one uses widgets made by those before it. The tabs
// need PgConCF, setUpGrids needs the grids of the search page, and connectActions needs the
// buttons, pickers and tabs all in place.
HistoryWindow::HistoryWindow(DbSession& db, HistoryMember member, QWidget* parent)
    : TfrmOperateModel(parent), QueryGh(&db), QueryHisGh(&db), QueryYZMX(&db), m_db(db), m_member(member)
{
    setObjectName(hwWindowName(member));
    setWindowTitle(hwCaption(member));
    // Only the department window starts with a scope; in the other members QueryMode is not set
    // here.
    if (member == HistoryMember::Dept)
        QueryMode = QString::fromUtf8(kScopeDepartment);
    ClearBrxx(HistoryPatient);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    buildTop();
    layout->addWidget(ui.Panel3);

    ui.PgConCF = new QTabWidget(this);
    ui.PgConCF->setObjectName(QStringLiteral("PgConCF"));
    ui.PgConCF->tabBar()->setExpanding(false);
    // The search page is added before the visit tabs, which gives the positions that the captions'
    // shortcuts count: &0 search, &1 record, &2 orders, &3 optometry.
    buildSearchPage();
    buildVisitTabs();
    layout->addWidget(ui.PgConCF, 1);

    layout->addLayout(buildButtonRow());

    setUpGrids();

    // Connected only after the tabs exist. Adding the first tab to a QTabWidget already changes
    // its current tab, and the handler would then run against half-built pages.
    connectActions();

    // FormCreate: no patient; the doctor box locked by the parameter; the query button
    // hidden where only numbers and cards may find a patient.
    ClearPatient();
    if (member != HistoryMember::Patient) {
        // buildButtonRow ticked this box. With the parameter on the user cannot clear the tick, so
        // the list keeps to the doctor's own registrations.
        ui.ChkDqys->setEnabled(!WsParams.MZYS_BSCX_XZBYS);
        if (member != HistoryMember::Export && WsParams.YS_DKHCNCXBS)
            ui.BitBtn1->hide();
    }
}

HistoryWindow::~HistoryWindow() = default;

void HistoryWindow::buildVisitTabs()
{
    ui.tsJBXX = new VisitRecordTab(m_db, m_member, ui.PgConCF);
    // The caption is handed over as a function, so the tab reads the title at the moment it needs
    // it and not a copy from construction time.
    ui.tsJBXX->WindowCaption = [this] { return windowTitle(); };
    // The prescriptions printed after the record are those of the main visit list's row,
    // also when the record shown came from the patient's other visits.
    ui.tsJBXX->PrescriptionVisit = [this]() -> QVariant {
        // Without an open, filled list or a current row the answer is an invalid QVariant, which
        // the tab has to take as "no visit". GHID00 is read through the grid, so sorting and
        // filtering are respected.
        if (!QueryGh.Active() || QueryGh.IsEmpty())
            return {};
        const int row = GridCurrentRow(ui.DBGridEhGH);
        return row < 0 ? QVariant() : GridRowValue(ui.DBGridEhGH, row, QStringLiteral("GHID00"));
    };
    ui.PgConCF->addTab(ui.tsJBXX, QStringLiteral(" 病  历 (&1) "));
    ui.tsJZHZ = new HistoryOrdersTab(m_db, m_member, ui.PgConCF);
    ui.PgConCF->addTab(ui.tsJZHZ, QStringLiteral("诊疗信息(&2) "));
    ui.tsJZHZ->ReopenOrders = [this] {
        // The one-patient window skips the closing and only calls tsJZHZShow. In the others the
        // orders are closed first, as an open list for the same visit could otherwise pass for
        // current.
        guarded([this] {
            // After an action the list is read again, also for the visit it showed.
            if (m_member != HistoryMember::Patient)
                ui.tsJZHZ->CloseOrders();
            tsJZHZShow();
        });
    };
    // Asked anew at each call, so the orders tab follows the patient now held in HistoryPatient.
    ui.tsJZHZ->HistoryPatientId = [this] { return HistoryPatient.BRID00.toString(); };
    if (m_member == HistoryMember::Patient) {
        // The optometry tab is created in the one-patient window alone; elsewhere ui.TYGCF must
        // not be used. It starts hidden, and FormShow reveals it according to the parameter.
        ui.TYGCF = new HistoryOptometryTab(m_db, ui.PgConCF);
        ui.PgConCF->addTab(ui.TYGCF, QStringLiteral("验光处方(&3)"));
        ui.PgConCF->setTabVisible(ui.PgConCF->indexOf(ui.TYGCF), false);
    }
}

// Makes the row for every member and then hides what a member does not offer. Hidden controls
// still exist, so the constructor can set ChkDqys in the hospital window, where it is never seen.
QHBoxLayout* HistoryWindow::buildButtonRow()
{
    auto* bottom = new QHBoxLayout;
    ui.ChkDqys = new QCheckBox(QStringLiteral("只显示本医师的挂号"), this);
    ui.ChkDqys->setObjectName(QStringLiteral("ChkDqys"));
    ui.ChkDqys->setChecked(true);
    ui.btnRefresh = hwButton(this, "btnRefresh", QStringLiteral("刷新(&R)"));
    ui.btnOption = hwButton(this, "btnOption", QStringLiteral("选项(&O)"));
    ui.btnTPrint = hwButton(this, "btnTPrint", QStringLiteral("特殊打印(&T)"));
    bottom->addWidget(ui.ChkDqys);
    bottom->addStretch(1);
    bottom->addWidget(ui.btnRefresh);
    bottom->addWidget(ui.btnOption);
    bottom->addWidget(ui.btnTPrint);
    ui.ChkDqys->setVisible(m_member != HistoryMember::Hospital && m_member != HistoryMember::Patient);
    ui.btnTPrint->setVisible(m_member != HistoryMember::Export);
    // This is only the first decision on the options button: FormShow hides it as well when the
    // clerk's column is switched off by YS_BSCXSFXSGHY.
    ui.btnOption->setVisible(m_member != HistoryMember::Export);
    return bottom;
}

// Joins the widgets to their handlers. Most handlers read the database and therefore go through
// guarded; a new one that can throw should do the same.
void HistoryWindow::connectActions()
{
    connect(ui.TBtnExit, &QPushButton::clicked, this, [this] { TBtnExitClick(); });
    // Both step buttons share one handler, which tells the direction from the button passed to it.
    connect(ui.TBtnPrev, &QPushButton::clicked, this, [this] { guarded([this] { TBtnPrevClick(ui.TBtnPrev); }); });
    connect(ui.TBtnLast, &QPushButton::clicked, this, [this] { guarded([this] { TBtnPrevClick(ui.TBtnLast); }); });
    connect(ui.BitBtn1, &QPushButton::clicked, this, [this] { guarded([this] { BitBtn1Click(); }); });
    connect(ui.BtnPrint1, &QPushButton::clicked, this, [this] { guarded([this] { BtnPrint1Click(); }); });
    connect(ui.btnTPrint, &QPushButton::clicked, this, [this] { guarded([this] { btnTPrintClick(); }); });
    connect(ui.btnRefresh, &QPushButton::clicked, this, [this] { btnRefreshClick(); });
    connect(ui.btnOption, &QPushButton::clicked, this, [this] { guarded([this] { btnOptionClick(); }); });
    connect(ui.DBGridEhGH, &QAbstractItemView::doubleClicked, this,
            [this] { guarded([this] { DBGridEhGHDblClick(); }); });
    connect(ui.TBtnReadICK, &QPushButton::clicked, this, [this] { guarded([this] { TBtnReadICKClick(); }); });
    connect(ui.ChkGhh, &QCheckBox::clicked, this, [this] { ChkBLHClick(ui.ChkGhh); });
    connect(ui.ChkBLH, &QCheckBox::clicked, this, [this] { ChkBLHClick(ui.ChkBLH); });
    connect(ui.EditGHH, &QLineEdit::returnPressed, this, [this] { guarded([this] { FindByRegNo(); }); });
    // Enter in the name box runs the same look-up as Enter in the registration number box. The
    // hospital window's diagnosis box leads here too, since its Enter moves the focus to the name.
    connect(ui.Edit1, &QLineEdit::returnPressed, this, [this] { guarded([this] { FindByRegNo(); }); });
    connect(ui.EditBLH, &QLineEdit::returnPressed, this, [this] { guarded([this] { FindByRecordNo(); }); });
    // The activated signal comes from the user's choice only. Filling the box in hwFill therefore
    // does not start a read of insurance classes.
    connect(ui.edBRFBMC1, &QComboBox::activated, this, [this] { guarded([this] { edBRFBMC1Change(); }); });
    // Record and orders are loaded when their tab comes to the front, not before. Any change of
    // the current tab counts, including one made by the program.
    connect(ui.PgConCF, &QTabWidget::currentChanged, this, [this](int) {
        if (ui.PgConCF->currentWidget() == ui.tsJBXX)
            guarded([this] { tsJBXXShow(); });
        // 引用 acts on the ticks of the orders tab, and only while it shows.
        ui.BtnImport->setEnabled(m_member == HistoryMember::Patient && ui.PgConCF->currentWidget() == ui.tsJZHZ);
        if (ui.tsJZHZ && ui.PgConCF->currentWidget() == ui.tsJZHZ)
            guarded([this] { tsJZHZShow(); });
    });
    connect(ui.BtnImport, &QPushButton::clicked, this, [this] { guarded([this] { BtnImportClick(); }); });
    // These two edits need more than Qt's signals give: the record number box acts when it loses
    // the focus, and the card box handles each key by itself.
    ui.EditBLH->installEventFilter(this);
    ui.EdtKh->installEventFilter(this);

    // The visit grids share the orders tab's popup; its 刷新 there clears their filter.
    ui.tsJZHZ->ClearVisitFilter = [this] { ui.GridFilter->ClearFilter(); };
    for (QTableView* grid : {static_cast<QTableView*>(ui.DBGridEhGH), static_cast<QTableView*>(ui.DBGridEhHisGh)}) {
        // The one-patient window has no other-visits grid, so the second pointer of the list is
        // null there.
        if (!grid)
            continue;
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint& at) {
            // The popup belongs to the orders tab and is prepared for the clicked grid just before
            // it opens; when no entry applies, nothing is shown instead of an empty menu.
            if (VisitGridPopup(grid))
                ui.tsJZHZ->PopupMenu()->popup(grid->viewport()->mapToGlobal(at));
        });
    }

    // A tick of one picker of a range ticks the other; leaving a picker limits its partner.
    auto pair = [this](CheckedDatePicker* start, CheckedDatePicker* end) {
        connect(start, &CheckedDatePicker::tickChanged, end, [end](bool on) { end->setChecked(on); });
        connect(end, &CheckedDatePicker::tickChanged, start, [start](bool on) { start->setChecked(on); });
        // For instance, leaving the start picker on the 10th stops the end from going before the
        // 10th, and leaving the end picker on the 15th stops the start from going past the 15th. A
        // range can so not be turned round.
        connect(start, &CheckedDatePicker::left, end, [start, end] { end->setMinDate(start->date()); });
        connect(end, &CheckedDatePicker::left, start, [start, end] { start->setMaxDate(end->date()); });
    };
    pair(ui.DtpQsrq, ui.DtpJsrq);
    pair(ui.DtpFrom, ui.DtpEnD);
}

// Fills Panel3 with the patient line and the step, import and exit buttons. The panel is put into
// the window's layout by the constructor, not here.
void HistoryWindow::buildTop()
{
    ui.Panel3 = new QWidget(this);
    ui.Panel3->setObjectName(QStringLiteral("Panel3"));
    auto* outer = new QHBoxLayout(ui.Panel3);
    outer->setContentsMargins(0, 0, 0, 0);
    ui.Panel8 = new QWidget(ui.Panel3);
    ui.Panel8->setObjectName(QStringLiteral("Panel8"));
    outer->addWidget(ui.Panel8);
    auto* row = new QHBoxLayout(ui.Panel8);
    row->setContentsMargins(2, 2, 2, 2);
    row->addWidget(new QLabel(QStringLiteral("病人信息："), ui.Panel8), 0, Qt::AlignTop);
    ui.EditBRXX = new QTextEdit(ui.Panel8);
    ui.EditBRXX->setObjectName(QStringLiteral("EditBRXX"));
    ui.EditBRXX->setReadOnly(true);
    ui.EditBRXX->setFixedHeight(58);
    row->addWidget(ui.EditBRXX, 1);
    ui.EditBRFB = hwEdit(ui.Panel8, "EditBRFB");
    ui.EditBRFB->hide();
    const bool patientWindow = m_member == HistoryMember::Patient;
    ui.TBtnPrev =
        hwButton(ui.Panel8, "TBtnPrev", patientWindow ? QStringLiteral("上一诊(&P)") : QStringLiteral("上一诊"));
    ui.TBtnPrev->setToolTip(QStringLiteral("上一诊(&P)"));
    ui.TBtnLast =
        hwButton(ui.Panel8, "TBtnLast", patientWindow ? QStringLiteral("下一诊(&N)") : QStringLiteral("下一诊"));
    ui.BtnImport = hwButton(ui.Panel8, "BtnImport", QStringLiteral("引用(&I)"));
    // Past orders are imported from the one-patient window only, from its orders tab.
    ui.BtnImport->setVisible(patientWindow);
    // Disabled until the orders tab comes forward; the tab change handler switches it from then
    // on.
    ui.BtnImport->setEnabled(false);
    ui.TBtnExit = hwButton(ui.Panel8, "TBtnExit", QStringLiteral("退出(&X)"));
    row->addWidget(ui.TBtnPrev);
    row->addWidget(ui.TBtnLast);
    row->addWidget(ui.BtnImport);
    row->addWidget(ui.TBtnExit);
}

// Stacks the search panel, the visit list and a lower pane in the proportion 3 to 2 for the two
// lists.
void HistoryWindow::buildSearchPage()
{
    ui.TSGhxx = new QWidget(ui.PgConCF);
    ui.TSGhxx->setObjectName(QStringLiteral("TSGhxx"));
    auto* col = new QVBoxLayout(ui.TSGhxx);
    col->setContentsMargins(2, 2, 2, 2);
    buildSearchPanel(ui.TSGhxx);
    col->addWidget(ui.Panel1);
    ui.DBGridEhGH = hwGrid(ui.TSGhxx, "DBGridEhGH");
    col->addWidget(ui.DBGridEhGH, 3);

    ui.Panel4 = new QWidget(ui.TSGhxx);
    ui.Panel4->setObjectName(QStringLiteral("Panel4"));
    auto* bottom = new QVBoxLayout(ui.Panel4);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(0);
    // The lower pane holds the orders of the visit in the one-patient window and the patient's
    // other visits in the rest. Exactly one of DBGridEh2 and DBGridEhHisGh is made, and later code
    // tests the pointer instead of the member.
    if (m_member == HistoryMember::Patient) {
        ui.DBGridEh2 = hwGrid(ui.Panel4, "DBGridEh2");
        bottom->addWidget(ui.DBGridEh2);
    } else {
        ui.Panel6 = new QLabel(m_member == HistoryMember::Doctor ? QStringLiteral("该病人历史相关就诊记录")
                                                                 : QStringLiteral("该病人历史相关就诊纪录"),
                               ui.Panel4);
        ui.Panel6->setObjectName(QStringLiteral("Panel6"));
        ui.Panel6->setAlignment(Qt::AlignCenter);
        ui.Panel6->setStyleSheet(QStringLiteral("background-color: #000080; color: white; padding: 2px;"));
        bottom->addWidget(ui.Panel6);
        ui.DBGridEhHisGh = hwGrid(ui.Panel4, "DBGridEhHisGh");
        bottom->addWidget(ui.DBGridEhHisGh);
    }
    col->addWidget(ui.Panel4, 2);
    ui.PgConCF->addTab(ui.TSGhxx, QStringLiteral("病人查询(&0)"));
}

// Creates the search controls for all members, even those that do not show them, and hides the
// unwanted ones at the end. Code that fills or reads a box thus needs no null test, apart from the
// hospital window's extra boxes.
void HistoryWindow::buildSearchPanel(QWidget* page)
{
    ui.Panel1 = new QWidget(page);
    ui.Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* g = new QGridLayout(ui.Panel1);
    g->setContentsMargins(2, 2, 2, 2);
    const bool hospital = m_member == HistoryMember::Hospital;
    const bool filters = m_member == HistoryMember::Dept || hospital || m_member == HistoryMember::Doctor;

    ui.ChkGhh = new QCheckBox(QStringLiteral("挂号号："), ui.Panel1);
    ui.ChkGhh->setObjectName(QStringLiteral("ChkGhh"));
    ui.ChkBLH = new QCheckBox(QStringLiteral("病历号："), ui.Panel1);
    ui.ChkBLH->setObjectName(QStringLiteral("ChkBLH"));
    ui.EditGHH = hwEdit(ui.Panel1, "EditGHH");
    ui.EditBLH = hwEdit(ui.Panel1, "EditBLH");
    auto* numbers = new QHBoxLayout;
    numbers->addWidget(ui.ChkGhh);
    numbers->addWidget(ui.ChkBLH);
    numbers->addWidget(ui.EditGHH, 1);
    numbers->addWidget(ui.EditBLH, 1);
    g->addLayout(numbers, 0, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("卡号："), ui.Panel1), 0, 2);
    auto* card = new QHBoxLayout;
    ui.EdtKh = hwEdit(ui.Panel1, "EdtKh");
    ui.TBtnReadICK = hwButton(ui.Panel1, "TBtnReadICK", QStringLiteral("读卡"));
    card->addWidget(ui.EdtKh, 1);
    card->addWidget(ui.TBtnReadICK);
    g->addLayout(card, 0, 3);

    // The pickers are taken by reference to their ui pointers, so one call both creates a pair and
    // stores it. connectActions ties the two pairs together later.
    auto range = [this](CheckedDatePicker*& from, CheckedDatePicker*& to, const char* fromName, const char* toName) {
        auto* row = new QHBoxLayout;
        from = new CheckedDatePicker(ui.Panel1);
        from->setObjectName(QLatin1String(fromName));
        to = new CheckedDatePicker(ui.Panel1);
        to->setObjectName(QLatin1String(toName));
        row->addWidget(from);
        row->addWidget(new QLabel(QStringLiteral("至"), ui.Panel1));
        row->addWidget(to);
        return row;
    };
    g->addWidget(new QLabel(QStringLiteral("就诊日期："), ui.Panel1), 1, 0);
    g->addLayout(range(ui.DtpQsrq, ui.DtpJsrq, "DtpQsrq", "DtpJsrq"), 1, 1);
    g->addWidget(new QLabel(QStringLiteral("病人姓名"), ui.Panel1), 1, 2);
    ui.Edit1 = hwEdit(ui.Panel1, "Edit1");
    g->addWidget(ui.Edit1, 1, 3);

    auto* onsetLabel = new QLabel(QStringLiteral("发病日期："), ui.Panel1);
    g->addWidget(onsetLabel, 2, 0);
    g->addLayout(range(ui.DtpFrom, ui.DtpEnD, "DtpFrom", "DtpEnD"), 2, 1);
    g->addWidget(new QLabel(hospital ? QStringLiteral("诊断") : QStringLiteral("主要诊断："), ui.Panel1), 2, 2);
    g->addLayout(buildDiagnosisBox(hospital), 2, 3);

    g->addLayout(buildLastSearchRow(hospital), 3, 0, 1, 4);
    g->setColumnStretch(3, 1);

    // The export and one-patient windows have no hospital or fee filters. setUpFilterBoxes uses
    // the same three members and leaves at once for these two, so the two conditions have to
    // change together.
    if (!filters) {
        ui.Label14->hide();
        ui.cbbHospName->hide();
        ui.PnlFB->hide();
    }
    if (m_member == HistoryMember::Patient)
        ui.BtnPrint1->hide();
    // The hidden panel still works for the one-patient window: FormShow writes the patient into
    // EditBLH and starts the search through BitBtn1Click as if the user had done so.
    if (m_member == HistoryMember::Patient)
        ui.Panel1->hide();
}

// Two designs stand behind one pointer. In the hospital window EditZZDM is a plain edit with a
// separate lookup that takes its place for a while; elsewhere EditZZDM is the lookup itself, and
// IedtZDM000 is not created.
QHBoxLayout* HistoryWindow::buildDiagnosisBox(bool hospital)
{
    auto* diagnosis = new QHBoxLayout;
    if (hospital) {
        // A plain edit: the lookup comes up with a blank typed into it.
        ui.EditZZDM = hwEdit(ui.Panel1, "EditZZDM");
        ui.IedtZDM000 = new TInputEditBDE(ui.Panel1);
        ui.IedtZDM000->setObjectName(QStringLiteral("IedtZDM000"));
        hwConfigureIcdLookup(ui.IedtZDM000);
        ui.IedtZDM000->hide();
        diagnosis->addWidget(ui.EditZZDM, 1);
        diagnosis->addWidget(ui.IedtZDM000, 1);
        // The filter on the plain edit catches the blank that opens the lookup, the one on the
        // lookup catches the loss of focus that closes it.
        ui.EditZZDM->installEventFilter(this);
        ui.IedtZDM000->installEventFilter(this);
        connect(ui.EditZZDM, &QLineEdit::returnPressed, this, [this] { ui.Edit1->setFocus(); });
        // Enter in the lookup (also the Enter of a chosen hint row) brings the box back.
        connect(ui.IedtZDM000, &QLineEdit::returnPressed, this, [this] {
            // Without a chosen row the box keeps its earlier text; what was typed into the lookup
            // is not taken over.
            if (!ui.IedtZDM000->SelectedValues.isEmpty())
                ui.EditZZDM->setText(ui.IedtZDM000->SelectedValues.first());
            ui.IedtZDM000->hide();
            ui.EditZZDM->show();
            ui.EditZZDM->setFocus();
        });
    } else {
        auto* lookup = new TInputEditBDE(ui.Panel1);
        lookup->setObjectName(QStringLiteral("EditZZDM"));
        hwConfigureIcdLookup(lookup);
        ui.EditZZDM = lookup;
        diagnosis->addWidget(ui.EditZZDM, 1);
    }
    return diagnosis;
}

// Builds the row with the doctor, hospital and fee boxes and the two action buttons. The doctor
// lookup IptJZYS exists in the hospital window only.
QHBoxLayout* HistoryWindow::buildLastSearchRow(bool hospital)
{
    auto* last = new QHBoxLayout;
    if (hospital) {
        last->addWidget(new QLabel(QStringLiteral("医师"), ui.Panel1));
        ui.IptJZYS = new TInputEditBDE(ui.Panel1);
        ui.IptJZYS->setObjectName(QStringLiteral("IptJZYS"));
        hwConfigureDoctorLookup(ui.IptJZYS);
        last->addWidget(ui.IptJZYS);
    }
    ui.Label14 = new QLabel(QStringLiteral("医院"), ui.Panel1);
    ui.Label14->setObjectName(QStringLiteral("Label14"));
    ui.cbbHospName = new TExpandComboBox(ui.Panel1);
    ui.cbbHospName->setObjectName(QStringLiteral("cbbHospName"));
    last->addWidget(ui.Label14);
    last->addWidget(ui.cbbHospName);
    ui.PnlFB = new QWidget(ui.Panel1);
    ui.PnlFB->setObjectName(QStringLiteral("PnlFB"));
    auto* fb = new QHBoxLayout(ui.PnlFB);
    fb->setContentsMargins(0, 0, 0, 0);
    ui.edBRFBMC1 = new TExpandComboBox(ui.PnlFB);
    ui.edBRFBMC1->setObjectName(QStringLiteral("edBRFBMC1"));
    ui.edBRFBMC = new TExpandComboBox(ui.PnlFB);
    ui.edBRFBMC->setObjectName(QStringLiteral("edBRFBMC"));
    fb->addWidget(new QLabel(QStringLiteral("费别："), ui.PnlFB));
    fb->addWidget(ui.edBRFBMC1);
    fb->addWidget(new QLabel(QStringLiteral("类别："), ui.PnlFB));
    fb->addWidget(ui.edBRFBMC);
    last->addWidget(ui.PnlFB);
    ui.chkGLMFH = new QCheckBox(QStringLiteral("过滤免费号及空诊断"), ui.Panel1);
    ui.chkGLMFH->setObjectName(QStringLiteral("chkGLMFH"));
    // Ticked but hidden at first. setUpFilterBoxes sets both the tick and the visibility for the
    // three members with filters; in the other two the box stays hidden with its tick.
    ui.chkGLMFH->setChecked(true);
    ui.chkGLMFH->hide();
    last->addWidget(ui.chkGLMFH);
    last->addStretch(1);
    ui.BitBtn1 = hwButton(ui.Panel1, "BitBtn1", QStringLiteral("查询(&Q)"));
    ui.BtnPrint1 =
        hwButton(ui.Panel1, "BtnPrint1",
                 m_member == HistoryMember::Export ? QStringLiteral("导出病历(&D)") : QStringLiteral("打印(&P)"));
    last->addWidget(ui.BitBtn1);
    last->addWidget(ui.BtnPrint1);
    return last;
}

// Gives every grid its chain of models and then connects row changes and title clicks. The models
// come first because setModel gives the view a new selection model, and connections made to the
// former one would be lost.
void HistoryWindow::setUpGrids()
{
    m_ghColumns = new HistoryColumnsModel(this);
    // The grid shows the query's sorted view: a title click sorts what the user sees.
    m_ghColumns->setSourceModel(QueryGh.view());
    // The grid filter sits between the grid and its columns from the start, so that the
    // grid keeps the one selection model the visit loads listen to.
    auto* filtered = new GridFilterProxy(ui.DBGridEhGH);
    filtered->setSourceModel(m_ghColumns);
    ui.DBGridEhGH->setModel(filtered);
    ui.GridFilter = new TDbGridEhFilter(this);
    ui.GridFilter->setObjectName(QStringLiteral("GridFilter"));
    ui.GridFilter->DbGridEh = ui.DBGridEhGH;
    ui.GridAgent = new TDBgridEhAgent(this);
    ui.GridAgent->setObjectName(QStringLiteral("GridAgent"));
    ui.GridAgent->Source = ui.DBGridEhGH;
    if (m_member == HistoryMember::Export) {
        // The selection column is the one cell the user changes.
        ui.DBGridEhGH->setEditTriggers(QAbstractItemView::AllEditTriggers);
    }
    if (m_member == HistoryMember::Hospital) {
        // The row is counted in the query's view, below the filter, and can be used there
        // directly. A row with SFCRB0 equal to "1" is painted red; any other gets an invalid
        // colour, which means no colour of its own.
        m_ghColumns->RowColour = [this](int row) {
            const QVariant v = QueryGh.view()->data(
                QueryGh.view()->index(row, m_ghColumns->columnOf(QStringLiteral("SFCRB0"))), Qt::EditRole);
            return CellText(v) == QStringLiteral("1") ? QColor(Qt::red) : QColor();
        };
    }
    if (ui.DBGridEhHisGh) {
        m_hisColumns = new HistoryColumnsModel(this);
        m_hisColumns->setSourceModel(QueryHisGh.view());
        ui.DBGridEhHisGh->setModel(m_hisColumns);
        ui.DBGridEhHisGh->installEventFilter(this);
        // The other visits load a record only while their grid has the focus. Filling the list
        // also moves its current row, and that must not replace the record of the visit chosen in
        // the main list.
        connect(ui.DBGridEhHisGh->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex& now, const QModelIndex&) {
                    if (m_hisHold == 0 && now.isValid() && ui.DBGridEhHisGh->hasFocus())
                        guarded([this] { QueryHisGhAfterScroll(); });
                });
    }
    if (ui.DBGridEh2) {
        m_ordersColumns = HistoryListModel(ui.DBGridEh2, QueryYZMX.model(),
                                           {HistoryColumn("SRRQ00", "开嘱日期"), HistoryColumn("YSXM00", "开嘱医生"),
                                            HistoryColumn("KDKSMC", "开单科室"), HistoryColumn("YPMCGG", "医嘱内容"),
                                            HistoryColumn("XYYF00", "给药途径"), HistoryColumn("BZ0000", "备注"),
                                            HistoryColumn("GHH000", "门诊号"), HistoryColumn("CFLSH0", "单号")},
                                           this);
    }
    // The grid itself reports the focus, but wheel events arrive at its viewport, so both need the
    // filter.
    ui.DBGridEhGH->installEventFilter(this);
    ui.DBGridEhGH->viewport()->installEventFilter(this);
    // The visit list reads the chosen visit at each wheel notch itself.
    ui.DBGridEhGH->setProperty("ownWheel", true);
    // The hospital window reads a visit on a click here, on the arrow keys in FormKeyUp and on the
    // wheel in eventFilter. Plain changes of the current row load nothing there.
    if (m_member == HistoryMember::Hospital) {
        connect(ui.DBGridEhGH, &QTableView::clicked, this, [this](const QModelIndex& i) {
            if (i.isValid())
                guarded([this] { QueryGhAfterScroll(); });
        });
    } else {
        // A nonzero m_ghHold lets the row be moved without reading a visit. An invalid index, as
        // when the list is emptied, is passed over too.
        connect(ui.DBGridEhGH->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex& now, const QModelIndex&) {
                    if (m_ghHold == 0 && now.isValid())
                        guarded([this] { QueryGhAfterScroll(); });
                });
    }
    // Title clicks mark the sort of a list: a click marks its column ascending, then
    // descending; with Ctrl the other marks stay.
    QTableView* sorted = m_member == HistoryMember::Doctor ? static_cast<QTableView*>(ui.DBGridEhHisGh)
                                                           : static_cast<QTableView*>(ui.DBGridEhGH);
    connect(sorted->horizontalHeader(), &QHeaderView::sectionClicked, this, [this, sorted](int column) {
        // The old mark has to be read before the loop clears it. A first click finds none and sets
        // smDownEh with the ascending arrow; a second finds smDownEh and sets smUpEh with the
        // descending one; a third starts over. With Ctrl several marks can stand, yet the header's
        // arrow shows only the column clicked last.
        const TGridTitleMarker before = GridTitleMarker(sorted, column);
        if (!(QApplication::keyboardModifiers() & Qt::ControlModifier))
            for (int c = 0; c < sorted->model()->columnCount(); ++c)
                SetGridTitleMarker(sorted, c, gmNone);
        SetGridTitleMarker(sorted, column, before == smDownEh ? smUpEh : smDownEh);
        sorted->horizontalHeader()->setSortIndicatorShown(true);
        sorted->horizontalHeader()->setSortIndicator(column,
                                                     before == smDownEh ? Qt::DescendingOrder : Qt::AscendingOrder);
        guarded([this, sorted] { DBGridEhGHSortMarkingChanged(sorted); });
    });
}

// Lays the columns again at FormShow, when the parameters are read, which is why setUpGrids leaves
// the two visit models without any.
void HistoryWindow::layVisitGrids()
{
    // The clerk's column goes with its parameter, the hospital window's names with theirs.
    const bool clerk =
        WsParams.YS_BSCXSFXSGHY && !(m_member == HistoryMember::Hospital && WsParams.YS_QYBLHQYBSSFPBYS == Yn::Yes);
    // In the hospital window YS_QYBLHQYBSSFPBYS set to Yes removes both names, even if
    // YS_BSCXSFXSGHY asks for the clerk. In the other windows it has no effect: the doctor is
    // shown and the clerk follows YS_BSCXSFXSGHY alone.
    const bool doctor = !(m_member == HistoryMember::Hospital && WsParams.YS_QYBLHQYBSSFPBYS == Yn::Yes);
    if (m_member == HistoryMember::Patient)
        m_ghColumns->setColumns(hwVisitsOfPatientColumns(clerk, true));
    else
        m_ghColumns->setColumns(hwVisitListColumns(m_member, clerk, doctor));
    if (m_hisColumns)
        m_hisColumns->setColumns(hwVisitsOfPatientColumns(clerk, doctor));
}

// Puts all four pickers on the server's day, so a wrong clock on the workstation does not shift
// the search. Visit dates start ticked and onset dates unticked.
void HistoryWindow::setUpDatePickers()
{
    const QDate today = ServerNow().date();
    for (CheckedDatePicker* p : {ui.DtpQsrq, ui.DtpJsrq, ui.DtpFrom, ui.DtpEnD}) {
        // Old limits go first, because they could keep the new date from being set.
        p->clearLimits();
        p->setDate(today);
    }
    // The one-patient window leaves its pickers without limits.
    if (m_member == HistoryMember::Patient) {
        ui.DtpQsrq->setChecked(true);
        ui.DtpJsrq->setChecked(true);
        ui.DtpFrom->setChecked(false);
        ui.DtpEnD->setChecked(false);
        return;
    }
    const bool sevenDays = WsParams.MZYS_BSCX_XZTS;
    for (auto [start, end] : {std::pair{ui.DtpQsrq, ui.DtpJsrq}, std::pair{ui.DtpFrom, ui.DtpEnD}}) {
        // With the parameter on the start reaches back seven days: if today is the 20th, the 13th
        // is the earliest choice. Without it there is no lower limit.
        if (sevenDays)
            start->setMinDate(today.addDays(-7));
        start->setMaxDate(today);
        // The end is pinned to today at first. Once the start picker is left, its date becomes the
        // end's lower limit: a start on the 15th opens the 15th to the 20th for the end.
        end->setMinDate(today);
        end->setMaxDate(today);
    }
    ui.DtpFrom->setChecked(false);
    ui.DtpEnD->setChecked(false);
    ui.DtpQsrq->setChecked(true);
    ui.DtpJsrq->setChecked(true);
}

// Fills or hides the optional filters by their parameters. Choices are read from the database only
// for boxes that will be seen.
void HistoryWindow::setUpFilterBoxes()
{
    DbSession& db = m_db;
    const bool filters =
        m_member == HistoryMember::Dept || m_member == HistoryMember::Hospital || m_member == HistoryMember::Doctor;
    if (!filters)
        return;
    if (!WsParams.YS_SFFYCXTJ) {
        ui.Label14->hide();
        ui.cbbHospName->hide();
    } else {
        hwFill(ui.cbbHospName, HospitalChoices(db));
    }
    if (!WsParams.YS_BSCXTJZJFBYBLB) {
        ui.PnlFB->hide();
    } else {
        hwFill(ui.edBRFBMC1, FeeClassChoices(db));
        // Insurance classes depend on a fee class, so the box offers just "全部" until
        // edBRFBMC1Change reads the classes of a chosen one.
        hwFill(ui.edBRFBMC, {{QStringLiteral("全部"), QStringLiteral("0")}});
    }
    const bool freeNumbers = bool(WsParams.YS_BRCXGLGHLB);
    // Tick and visibility go together: without the parameter the box is cleared as well as hidden,
    // so a tick nobody can see does not narrow the list.
    ui.chkGLMFH->setChecked(freeNumbers);
    ui.chkGLMFH->setVisible(freeNumbers);
}

// Qt sends a show event each time the window is shown again, but the setup belongs to the first
// one only; later it would wipe the user's search.
void HistoryWindow::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    if (m_shown)
        return;
    // Set before FormShow runs, so a show event that arrives meanwhile does not start it a second
    // time. If FormShow fails, its error is shown once and the setup is not repeated.
    m_shown = true;
    guarded([this] { FormShow(); });
}

// Brings the window to its starting state: read-only record, columns, empty lists, search page in
// front, dates. After that the one-patient window searches at once and returns, while the others
// wait for the user with the registration number box active.
void HistoryWindow::FormShow()
{
    DbSession& db = m_db;
    SetCardInputControls(ui.TBtnReadICK, ui.EdtKh, DelphiColour(WsParams.YS_READONLYCOLOR), HasPatientICCardTypes(),
                         GetMagCardMode());
    SetRecordReadOnly(true);
    layVisitGrids();
    if (!WsParams.YS_BSCXSFXSGHY)
        ui.btnOption->hide();
    closeVisitList();
    ClearVisitRecord();
    ui.PgConCF->setCurrentWidget(ui.TSGhxx);
    setUpDatePickers();

    if (m_member == HistoryMember::Patient) {
        // The patient of the encounter window, found as by its record number.
        ui.ChkGhh->setChecked(false);
        ui.ChkBLH->setChecked(true);
        ui.EditGHH->setVisible(false);
        ui.EditBLH->setVisible(true);
        // This text is the patient's id from EncounterPatientId, not a record number typed by a
        // user. It is empty when the encounter window has no patient.
        ui.EditBLH->setText(EncounterPatientId());
        ui.EditGHH->clear();
        // The eye clinic's tab exists only while optometry is on; optometry staff see it alone.
        const bool optometry = WsParams.YS_SFQYSGXT;
        // Tabs are addressed through indexOf and not by a fixed number, so their order can change
        // without touching this code.
        ui.PgConCF->setTabVisible(ui.PgConCF->indexOf(ui.TYGCF), optometry);
        if (Login().ViewOnlyDoctor) {
            ui.PgConCF->setTabVisible(ui.PgConCF->indexOf(ui.TSGhxx), false);
            ui.PgConCF->setTabVisible(ui.PgConCF->indexOf(ui.tsJBXX), false);
            ui.PgConCF->setTabVisible(ui.PgConCF->indexOf(ui.tsJZHZ), false);
            if (optometry)
                ui.PgConCF->setCurrentWidget(ui.TYGCF);
        }
        BitBtn1Click();
        return;
    }

    ui.ChkGhh->setChecked(true);
    ui.ChkBLH->setChecked(false);
    ui.EditBLH->setVisible(false);
    ui.EditGHH->setVisible(true);
    ui.EditBLH->clear();
    ui.EditGHH->clear();
    setUpFilterBoxes();
    if (m_member == HistoryMember::Doctor) {
        // Only this doctor's window can lose its record tab through the parameter.
        if (WsParams.OthersRecordTabHidden)
            setRecordTabShown(false);
    }
    if (m_member == HistoryMember::Hospital) {
        // The number is kept in HistoryLogNo because closeEvent writes the closing entry "1" under
        // the same number as this opening entry "0".
        HistoryLogNo = GetSeqNextVal(db, QStringLiteral("SQ_XT_CDJCRZ_LSH000"));
        WriteMenuLog(QStringLiteral("0"), windowTitle(), HistoryLogNo);
    }
    if (ui.EditGHH->isVisible())
        ui.EditGHH->setFocus();
}

// The patient comes from a function that may not be set; an unset function and a patient of none
// both give the empty text.
QString HistoryWindow::EncounterPatientId() const
{
    const DbId patient = m_encounterPatient ? m_encounterPatient() : DbId::none();
    return patient.isNone() ? QString() : patient.toString();
}

void HistoryWindow::setRecordTabShown(bool shown)
{
    ui.PgConCF->setTabVisible(ui.PgConCF->indexOf(ui.tsJBXX), shown);
}

// Passes the state to the record tab and applies it to the visit grids. The main grid changes its
// edit triggers, the other-visits grid only its background.
void HistoryWindow::SetRecordReadOnly(bool Value)
{
    const QColor colour = DelphiColour(WsParams.YS_READONLYCOLOR);
    ui.tsJBXX->SetRecordReadOnly(Value, colour);
    auto paint = [&](QWidget* w) {
        QPalette p = w->palette();
        // Writable again means a fresh QPalette, so the widget goes back to inherited colours
        // instead of keeping a copy of some earlier ones.
        if (Value)
            p.setColor(QPalette::Base, colour);
        else
            p = QPalette();
        w->setPalette(p);
    };
    // The export window is left out because its tick column has to stay editable even while the
    // record is read-only.
    if (m_member != HistoryMember::Export)
        ui.DBGridEhGH->setEditTriggers(Value ? QAbstractItemView::NoEditTriggers : QAbstractItemView::AllEditTriggers);
    if (ui.DBGridEhHisGh)
        paint(ui.DBGridEhHisGh);
}

// Tells which list the user worked in last, from the flag eventFilter sets on FocusIn. The flag
// outlasts the focus, so the answer holds after a click on a button. Without an other-visits grid
// the main list is returned.
QTableView* HistoryWindow::CurrentVisitGrid() const
{
    return OtherVisitsActive && ui.DBGridEhHisGh ? static_cast<QTableView*>(ui.DBGridEhHisGh)
                                                 : static_cast<QTableView*>(ui.DBGridEhGH);
}

// Reads the insurance classes of the newly chosen fee class. hwFill puts the box back to its first
// entry, so a class belonging to the former fee class cannot stay chosen.
void HistoryWindow::edBRFBMC1Change()
{
    const QString fee = ui.edBRFBMC1->currentValue();
    // An empty code and "0", the code of "全部", name no single fee class, so there is nothing to
    // read for them.
    if (fee.isEmpty() || fee == QStringLiteral("0"))
        return;
    hwFill(ui.edBRFBMC, InsuranceClassChoices(m_db, fee));
}

// Prints the main visit list, whichever grid has the focus. The date in the report's foot is the
// server's, as in the pickers.
void HistoryWindow::btnTPrintClick()
{
    ShowGridReport(ui.DBGridEhGH, Login().HospitalName + QStringLiteral("门诊病人病史查询"), QStringLiteral("  "),
                   QStringLiteral("制表人:") + Login().CurEmpName + QStringLiteral("               制表时间:") +
                       ServerNow().date().toString(QStringLiteral("yyyy-MM-dd")));
}

// ---- keys, focus, closing ---------------------------------------------------------------

bool HistoryWindow::FormKeyUp(QKeyEvent* e)
{
    // By the time the key is released the grid has moved its current row, so the visit read is the
    // new one. The other members get this from the current-row signal and would read twice.
    // Returning false leaves the key to further handling.
    if (m_member == HistoryMember::Hospital && (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) &&
        ui.DBGridEhGH->hasFocus() && QueryGh.Active() && !QueryGh.IsEmpty())
        guarded([this] { QueryGhAfterScroll(); });
    return false;
}

bool HistoryWindow::VisitGridPopup(QTableView* grid)
{
    // The test is on the main query for both grids, so with an empty visit list the other-visits
    // grid gives no popup either.
    if (!QueryGh.Active() || QueryGh.IsEmpty())
        return false;
    const int row = GridCurrentRow(grid);
    const auto text = [grid, row](const char* field) {
        // Without a current row both fields are passed as empty texts, and VisitPopup decides
        // which entries to show on that basis.
        return row < 0 ? QString() : CellText(GridRowValue(grid, row, QLatin1String(field)));
    };
    ui.tsJZHZ->VisitPopup(text("JZYS00"), text("THBZ00"));
    // VisitPopup sets the visibility of the entries; one visible entry is enough for the caller to
    // open the menu.
    for (QAction* a : ui.tsJZHZ->PopupMenu()->actions())
        if (a->isVisible())
            return true;
    return false;
}

// Handles what the widgets' signals do not cover: focus of the visit grids, the record number and
// card boxes, and the hospital window's lookup and wheel. Returning true swallows an event;
// everything else goes on to the base class and then to the widget.
bool HistoryWindow::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type t = event->type();
    if (t == QEvent::FocusIn) {
        if (watched == ui.DBGridEhGH)
            OtherVisitsActive = false;
        else if (watched == ui.DBGridEhHisGh)
            OtherVisitsActive = true;
    }
    if (watched == ui.EditBLH && t == QEvent::FocusOut)
        EditBLHExit();
    if (watched == ui.EdtKh && t == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Both Enter keys become CardEnterKey, other keys the first character of their text. A "5"
        // is passed on as "5"; an arrow key has no text, gives a null character and is not passed
        // on.
        QChar key = (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
                        ? QChar(CardEnterKey)
                        : (k->text().isEmpty() ? QChar() : k->text().at(0));
        if (!key.isNull())
            guarded([this, key] { EdtKhKeyPress(key); });
        // Enter stops here, since EdtKhKeyPress has already dealt with it. Other keys go on to the
        // edit, which still has to insert them.
        if (key == QChar(CardEnterKey))
            return true;
    }
    if (m_member == HistoryMember::Hospital) {
        if (watched == ui.EditZZDM && t == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
            // A blank brings the dictionary lookup up in front of the box.
            ui.EditZZDM->hide();
            ui.IedtZDM000->show();
            ui.IedtZDM000->setFocus();
            // The blank is a command and not text, so it must not reach the edit.
            return true;
        }
        // A popup or a switch to another window also takes the focus, but the user has not left
        // the lookup then, so it stays open. The visibility test ignores a loss of focus that
        // comes after Enter has already put the lookup away.
        if (watched == ui.IedtZDM000 && t == QEvent::FocusOut && ui.IedtZDM000->isVisible() &&
            static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason &&
            static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason) {
            // Leaving the lookup takes its chosen disease; without one the box keeps its text.
            if (!ui.IedtZDM000->SelectedValues.isEmpty())
                ui.EditZZDM->setText(ui.IedtZDM000->SelectedValues.first());
            ui.IedtZDM000->hide();
            ui.EditZZDM->show();
        }
        if (watched == ui.DBGridEhGH->viewport() && t == QEvent::Wheel) {
            const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
            if (delta != 0 && QueryGh.Active() && !QueryGh.IsEmpty()) {
                const int rows = GridRowCount(ui.DBGridEhGH);
                const int now = GridCurrentRow(ui.DBGridEhGH);
                // Each wheel event moves one row, whatever its size, and stops at the ends. With
                // 10 rows, rolling up from row 0 gives -1, held at 0; rolling down from row 9
                // gives 10, held at 9.
                const int next = std::clamp(now + (delta > 0 ? -1 : 1), 0, rows - 1);
                SetGridCurrentRow(ui.DBGridEhGH, next);
                guarded([this] { QueryGhAfterScroll(); });
            }
            // Swallowed even when no row was moved, so the grid does not scroll away from the
            // chosen visit by itself.
            return true;
        }
    }
    return TfrmOperateModel::eventFilter(watched, event);
}

void HistoryWindow::closeEvent(QCloseEvent* e)
{
    // Without a positive number no opening entry was written under it, and so no closing one
    // follows.
    if (m_member == HistoryMember::Hospital && HistoryLogNo > 0)
        WriteMenuLog(QStringLiteral("1"), windowTitle(), HistoryLogNo);
    if (m_member == HistoryMember::Hospital || m_member == HistoryMember::Doctor) {
        closeVisitList();
        QueryYZMX.Close();
    }
    // Whatever a reading window left open on the connection ends with it; never the work
    // of a save that is still running.
    if (m_member != HistoryMember::Export && m_db.isOpen() && m_db.openUnits() == 0)
        RollbackQuietly(m_db);
    e->accept();
}
