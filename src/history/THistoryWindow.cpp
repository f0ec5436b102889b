/*
 * Runs a patient visit-history window in several variants, told apart by m_member. A search by
 * number, card or filters fills the visit list in QueryGh, and the current row of that list drives
 * the patient line, the record tab, the orders tab and the related lists through loadVisit.
 * HistoryPatient holds the patient of that row and must be set before the record tab or the
 * related lists are read. The counters m_ghHold and m_hisHold keep row changes made by the code
 * from loading visits, so a raised counter has to come down again even when a query throws. The
 * Hospital variant does not listen to row changes at all and loads on click, arrow key, wheel or
 * an explicit call.
 */
#include "history/THistoryWindow.h"

#include "common/DbErrorText.h"
#include "common/EncounterState.h"
#include "common/WsParams.h"
#include "core/DataModule.h"
#include "core/DbError.h"
#include "core/MenuLog.h"
#include "core/MessageBoxes.h"
#include "core/Parameter.h"
#include "core/Session.h"
#include "core/SqlRoutines.h"
#include "history/HistoryImport.h"
#include "history/HistoryPrints.h"
#include "history/THistoryOptometryTab.h"
#include "history/THistoryOrdersTab.h"
#include "history/TVisitRecordTab.h"
#include "outside/CardReading.h"
#include "outside/LisInterface.h"
#include "outside/MagneticCard.h"
#include "print/GridReport.h"
#include "widgets/CardInputControls.h"
#include "widgets/DataGrids.h"
#include "widgets/GridFilter.h"
#include "widgets/GridLayouts.h"
#include "widgets/DbResultModel.h"
#include "widgets/InputControls.h"
#include "widgets/InputEditBDE.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace {

// Hands out the shared connection by reference; nothing is opened or owned here. With no data
// module it throws DbError, so callers need no null test, but they have to run inside guarded for
// the user to see a message.
DbSession& hwSession()
{
    if (!frmDB)
        throw DbError(QStringLiteral("数据库没有连接"));
    return frmDB->DBHis;
}

// Dept and Export share the default caption. The caption also serves as the title of database
// error messages and as the window name in the menu log.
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

// The name becomes the window's objectName, and saved grid layouts are stored and looked up under
// it. Changing a string here cuts the window off from the layouts already saved.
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

// Auto-default is switched off because Enter has its own meaning in the edits: in a dialog, an
// auto-default button would be pressed by the same Enter that starts a search.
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

// Field names are plain Latin-1 database names, while titles hold Chinese text and have to be
// decoded as UTF-8.
THistoryColumn hwColumn(const char* field, const char* title)
{
    THistoryColumn c;
    c.field = QLatin1String(field);
    c.title = QString::fromUtf8(title);
    return c;
}

// The columns of the other-visits list (and of the one-patient window's visit list).
QList<THistoryColumn> hwVisitsOfPatientColumns(bool withClerk, bool withDoctor)
{
    QList<THistoryColumn> cols{hwColumn("JZRQSJ", "接诊日期"), hwColumn("XM0000", "姓名"),
                               hwColumn("XB0000", "性别"),     hwColumn("CSRQ00", "出生日期"),
                               hwColumn("GHH000", "挂号号"),   hwColumn("LBMC00", "挂号类别"),
                               hwColumn("BMMC00", "挂号科室")};
    if (withDoctor)
        cols << hwColumn("JZYSXM", "就  诊医  生");
    if (withClerk)
        cols << hwColumn("GHYXM0", "挂号员");
    cols << hwColumn("THBZ00", "挂号标志") << hwColumn("ZDMC00", "主要诊断");
    return cols;
}

// Builds the main list's columns in display order. Export gets a tick column in front and goes
// without BRLXDZ, BRXY00 and TYDWMC. The diagnosis field here is JBMC00, whereas the other-visits
// list uses ZDMC00, so the two column sets cannot be swapped.
QList<THistoryColumn> hwVisitListColumns(HistoryMember m, bool withClerk, bool withDoctor)
{
    QList<THistoryColumn> cols;
    if (m == HistoryMember::Export) {
        // The tick is stored in the row as the text Y or N, and this is the one column marked
        // editable.
        THistoryColumn pick = hwColumn("xz0000", "选择");
        pick.check = true;
        pick.checkedValue = QStringLiteral("Y");
        pick.uncheckedValue = QStringLiteral("N");
        pick.editable = true;
        cols << pick;
    }
    cols << hwColumn("JZRQSJ", "接诊日期") << hwColumn("XM0000", "病人姓名") << hwColumn("BRLXXM", "联系人")
         << hwColumn("XB0000", "性别") << hwColumn("CSRQ00", "出生日期") << hwColumn("GHH000", "挂号号")
         << hwColumn("LBMC00", "挂号类别") << hwColumn("BMMC00", "挂号科室");
    if (withDoctor)
        cols << hwColumn("JZYSXM", "就诊医  生");
    if (withClerk)
        cols << hwColumn("GHYXM0", "挂号员");
    cols << hwColumn("THBZ00", "挂号标志") << hwColumn("JBMC00", "主要诊断") << hwColumn("ZDRQ00", "诊断日期")
         << hwColumn("FBRQ00", "发病日期") << hwColumn("BRJTDZ", "家庭地址");
    if (m != HistoryMember::Export)
        cols << hwColumn("BRLXDZ", "联系地址");
    cols << hwColumn("BRZY00", "病人职业") << hwColumn("BRDH00", "联系电话") << hwColumn("BRNL00", "年龄")
         << hwColumn("YQBGBZ", "疫情") << hwColumn("SFCZ00", "诊次");
    if (m != HistoryMember::Export)
        cols << hwColumn("BRXY00", "血压") << hwColumn("TYDWMC", "特约单位名称");
    return cols;
}

// The footer of a visit list: "合计" under the visit time, the number of rows under the name.
void hwFooters(TDBGridEh* grid, const THistoryColumnsModel* model)
{
    // Columns are looked up by field name since their positions differ between variants: the tick
    // column of Export, for one, moves JZRQSJ from 0 to 1. A field that is not laid out gives a
    // negative position and gets no footer.
    const int time = model->columnOf(QStringLiteral("JZRQSJ"));
    const int name = model->columnOf(QStringLiteral("XM0000"));
    if (time >= 0)
        grid->setColumnFooter(time, {TDBGridEh::fvtStaticText, QStringLiteral("合计")});
    if (name >= 0)
        grid->setColumnFooter(name, {TDBGridEh::fvtCount, QString()});
    grid->SumListActive = true;
}

// Common look of the visit and order grids: whole rows, one at a time, no editing. Clickable
// header sections are needed for the title-click sort wired up in setUpGrids; Export turns editing
// back on there.
TDBGridEh* hwGrid(QWidget* parent, const char* name)
{
    auto* g = new TDBGridEh(parent);
    g->setObjectName(QLatin1String(name));
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->setDefaultSectionSize(22);
    g->horizontalHeader()->setSectionsClickable(true);
    return g;
}

// FieldList holds four strings per field, so FieldNumber 4 goes with 16 entries and both must
// change together. JBMC00 has to stay first: the Hospital window copies the first selected value
// into its diagnosis box.
void hwConfigureIcdLookup(TInputEditBDE* e)
{
    TQueryOption o;
    o.TableName = QStringLiteral("vw_XT_ICD900");
    o.RecordNumber = 30;
    o.FieldNumber = 4;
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

// Six fields of four strings each. The order matters to currentFilter, which takes selected value
// 4 as the doctor's id: counted from 0, that is YGBH00, the fifth field. Inserting a field before
// it would filter by the wrong value.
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

// Item n of the box belongs to entry n of Values, so both are emptied and filled together. The
// first item becomes current. Refilling does not set off edBRFBMC1Change, because that is
// connected to activated, which Qt emits for user choices only.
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

// Turns a database null or an absent value into an empty string and trims the rest, so callers can
// test for a missing value with isEmpty alone.
QString hwText(const QVariant& v)
{
    return v.isNull() || !v.isValid() ? QString() : v.toString().trimmed();
}

}  // namespace

// Wraps a user-started step so that no standard exception reaches Qt's event loop. SilentAbort
// ends the step without a message. Nothing is undone here: a step that raised a hold counter or
// changed state has to restore it before it lets the exception out.
template <class F> void THistoryWindow::guarded(F&& step)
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

// The order of construction matters: the pages and their grids come first, then setUpGrids gives
// the grids their models, and the signals are connected last, so that adding tabs does not already
// run the page-change handler. Nothing is read from the database here; that waits for the first
// show.
THistoryWindow::THistoryWindow(HistoryMember member, QWidget* parent)
    : TfrmOperateModel(parent), m_member(member)
{
    setObjectName(hwWindowName(member));
    setWindowTitle(hwCaption(member));
    if (member == HistoryMember::Dept)
        QueryMode = QString::fromUtf8(kScopeDepartment);
    ClearBrxx(HistoryPatient);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    buildTop();
    layout->addWidget(Panel3);

    PgConCF = new QTabWidget(this);
    PgConCF->setObjectName(QStringLiteral("PgConCF"));
    PgConCF->tabBar()->setExpanding(false);
    buildSearchPage();
    // The tab index order follows the addTab calls: search page, record, orders and, for Patient,
    // optometry. Code below finds a tab through indexOf and the page widget, not by number.
    tsJBXX = new TVisitRecordTab(member, PgConCF);
    tsJBXX->WindowCaption = [this] { return windowTitle(); };
    // The prescriptions printed after the record are those of the main visit list's row,
    // also when the record shown came from the patient's other visits.
    tsJBXX->PrescriptionVisit = [this]() -> QVariant {
        if (!QueryGh.Active() || QueryGh.IsEmpty())
            return {};
        // Without a current row the result is an empty QVariant, the same as for a closed or empty
        // list.
        const int row = GridCurrentRow(DBGridEhGH);
        return row < 0 ? QVariant() : GridRowValue(DBGridEhGH, row, QStringLiteral("GHID00"));
    };
    PgConCF->addTab(tsJBXX, QStringLiteral(" 病  历 (&1) "));
    tsJZHZ = new THistoryOrdersTab(member, PgConCF);
    PgConCF->addTab(tsJZHZ, QStringLiteral("诊疗信息(&2) "));
    tsJZHZ->ReopenOrders = [this] {
        guarded([this] {
            // After an action the list is read again, also for the visit it showed.
            if (m_member != HistoryMember::Patient)
                tsJZHZ->CloseOrders();
            tsJZHZShow();
        });
    };
    tsJZHZ->HistoryPatientId = [this] { return HistoryPatient.BRID00.toString(); };
    if (member == HistoryMember::Patient) {
        TYGCF = new THistoryOptometryTab(PgConCF);
        PgConCF->addTab(TYGCF, QStringLiteral("验光处方(&3)"));
        // Stays hidden until FormShow has looked at the optometry parameter.
        PgConCF->setTabVisible(PgConCF->indexOf(TYGCF), false);
    }
    layout->addWidget(PgConCF, 1);

    auto* bottom = new QHBoxLayout;
    ChkDqys = new QCheckBox(QStringLiteral("只显示本医师的挂号"), this);
    ChkDqys->setObjectName(QStringLiteral("ChkDqys"));
    ChkDqys->setChecked(true);
    btnRefresh = hwButton(this, "btnRefresh", QStringLiteral("刷新(&R)"));
    btnOption = hwButton(this, "btnOption", QStringLiteral("选项(&O)"));
    btnTPrint = hwButton(this, "btnTPrint", QStringLiteral("特殊打印(&T)"));
    bottom->addWidget(ChkDqys);
    bottom->addStretch(1);
    bottom->addWidget(btnRefresh);
    bottom->addWidget(btnOption);
    bottom->addWidget(btnTPrint);
    layout->addLayout(bottom);
    // Hiding does not untick the box. currentFilter passes its state on in every variant, so
    // OwnVisitsOnly is true for Hospital and Patient as well.
    ChkDqys->setVisible(member != HistoryMember::Hospital && member != HistoryMember::Patient);
    btnTPrint->setVisible(member != HistoryMember::Export);
    btnOption->setVisible(member != HistoryMember::Export);

    setUpGrids();

    connect(TBtnExit, &QPushButton::clicked, this, [this] { TBtnExitClick(); });
    connect(TBtnPrev, &QPushButton::clicked, this, [this] { guarded([this] { TBtnPrevClick(TBtnPrev); }); });
    connect(TBtnLast, &QPushButton::clicked, this, [this] { guarded([this] { TBtnPrevClick(TBtnLast); }); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { guarded([this] { BitBtn1Click(); }); });
    connect(BtnPrint1, &QPushButton::clicked, this, [this] { guarded([this] { BtnPrint1Click(); }); });
    connect(btnTPrint, &QPushButton::clicked, this, [this] { guarded([this] { btnTPrintClick(); }); });
    connect(btnRefresh, &QPushButton::clicked, this, [this] { btnRefreshClick(); });
    connect(btnOption, &QPushButton::clicked, this, [this] { guarded([this] { btnOptionClick(); }); });
    connect(DBGridEhGH, &QAbstractItemView::doubleClicked, this, [this] { guarded([this] { DBGridEhGHDblClick(); }); });
    connect(TBtnReadICK, &QPushButton::clicked, this, [this] { guarded([this] { TBtnReadICKClick(); }); });
    // clicked is used rather than toggled: ChkBLHClick sets the partner box by code, and that must
    // not call the handler again.
    connect(ChkGhh, &QCheckBox::clicked, this, [this] { ChkBLHClick(ChkGhh); });
    connect(ChkBLH, &QCheckBox::clicked, this, [this] { ChkBLHClick(ChkBLH); });
    connect(EditGHH, &QLineEdit::returnPressed, this, [this] { guarded([this] { FindByRegNo(); }); });
    connect(Edit1, &QLineEdit::returnPressed, this, [this] { guarded([this] { FindByRegNo(); }); });
    connect(EditBLH, &QLineEdit::returnPressed, this, [this] { guarded([this] { FindByRecordNo(); }); });
    connect(edBRFBMC1, &QComboBox::activated, this, [this] { guarded([this] { edBRFBMC1Change(); }); });
    connect(PgConCF, &QTabWidget::currentChanged, this, [this](int) {
        if (PgConCF->currentWidget() == tsJBXX)
            guarded([this] { tsJBXXShow(); });
        // 引用 acts on the ticks of the orders tab, and only while it shows.
        BtnImport->setEnabled(m_member == HistoryMember::Patient && PgConCF->currentWidget() == tsJZHZ);
        if (tsJZHZ && PgConCF->currentWidget() == tsJZHZ)
            guarded([this] { tsJZHZShow(); });
    });
    connect(BtnImport, &QPushButton::clicked, this, [this] { guarded([this] { BtnImportClick(); }); });
    // The window watches these two edits itself: EditBLH for the loss of focus, EdtKh for each
    // key, which the card routine needs to see before the edit does.
    EditBLH->installEventFilter(this);
    EdtKh->installEventFilter(this);

    // A tick of one picker of a range ticks the other; leaving a picker limits its partner.
    auto pair = [this](TCheckedDatePicker* start, TCheckedDatePicker* end) {
        // Both directions are linked, so a range is either fully on or fully off. currentFilter
        // relies on this and asks only the start picker whether a range counts.
        connect(start, &TCheckedDatePicker::tickChanged, end, [end](bool on) { end->setChecked(on); });
        connect(end, &TCheckedDatePicker::tickChanged, start, [start](bool on) { start->setChecked(on); });
        connect(start, &TCheckedDatePicker::left, end, [start, end] { end->setMinDate(start->date()); });
        connect(end, &TCheckedDatePicker::left, start, [start, end] { start->setMaxDate(end->date()); });
    };
    pair(DtpQsrq, DtpJsrq);
    pair(DtpFrom, DtpEnD);

    // FormCreate: no patient; the doctor box locked by the parameter; the query button
    // hidden where only numbers and cards may find a patient.
    ClearPatient();
    if (member != HistoryMember::Patient) {
        // The box was ticked above, so disabling it fixes the list to the doctor's own visits
        // while the parameter is Y.
        ChkDqys->setEnabled(WsParams.MZYS_BSCX_XZBYS != 'Y');
        if (member != HistoryMember::Export && WsParams.YS_DKHCNCXBS == 'Y')
            BitBtn1->hide();
    }
}

THistoryWindow::~THistoryWindow() = default;

// Builds the strip above the tabs. The patient line is read-only text; EditBRFB is never laid out
// and just keeps the fee category name of the current patient.
void THistoryWindow::buildTop()
{
    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto* outer = new QHBoxLayout(Panel3);
    outer->setContentsMargins(0, 0, 0, 0);
    Panel8 = new QWidget(Panel3);
    Panel8->setObjectName(QStringLiteral("Panel8"));
    outer->addWidget(Panel8);
    auto* row = new QHBoxLayout(Panel8);
    row->setContentsMargins(2, 2, 2, 2);
    row->addWidget(new QLabel(QStringLiteral("病人信息："), Panel8), 0, Qt::AlignTop);
    EditBRXX = new QTextEdit(Panel8);
    EditBRXX->setObjectName(QStringLiteral("EditBRXX"));
    EditBRXX->setReadOnly(true);
    EditBRXX->setFixedHeight(58);
    row->addWidget(EditBRXX, 1);
    EditBRFB = hwEdit(Panel8, "EditBRFB");
    EditBRFB->hide();
    const bool patientWindow = m_member == HistoryMember::Patient;
    TBtnPrev = hwButton(Panel8, "TBtnPrev", patientWindow ? QStringLiteral("上一诊(&P)") : QStringLiteral("上一诊"));
    TBtnPrev->setToolTip(QStringLiteral("上一诊(&P)"));
    TBtnLast = hwButton(Panel8, "TBtnLast", patientWindow ? QStringLiteral("下一诊(&N)") : QStringLiteral("下一诊"));
    BtnImport = hwButton(Panel8, "BtnImport", QStringLiteral("引用(&I)"));
    // Past orders are imported from the one-patient window only, from its orders tab.
    BtnImport->setVisible(patientWindow);
    // Enabled by the page-change handler when the orders tab comes to the front.
    BtnImport->setEnabled(false);
    TBtnExit = hwButton(Panel8, "TBtnExit", QStringLiteral("退出(&X)"));
    row->addWidget(TBtnPrev);
    row->addWidget(TBtnLast);
    row->addWidget(BtnImport);
    row->addWidget(TBtnExit);
}

// Builds the search page: filters on top, the visit list in the middle, a second grid below.
// Patient gets DBGridEh2 for the orders of the chosen visit, the other variants get DBGridEhHisGh
// for the patient's other visits. The grid that is not built stays null, and later code tests the
// pointer instead of the variant.
void THistoryWindow::buildSearchPage()
{
    TSGhxx = new QWidget(PgConCF);
    TSGhxx->setObjectName(QStringLiteral("TSGhxx"));
    auto* col = new QVBoxLayout(TSGhxx);
    col->setContentsMargins(2, 2, 2, 2);
    buildSearchPanel(TSGhxx);
    col->addWidget(Panel1);
    DBGridEhGH = hwGrid(TSGhxx, "DBGridEhGH");
    col->addWidget(DBGridEhGH, 3);

    Panel4 = new QWidget(TSGhxx);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    auto* bottom = new QVBoxLayout(Panel4);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(0);
    if (m_member == HistoryMember::Patient) {
        DBGridEh2 = hwGrid(Panel4, "DBGridEh2");
        bottom->addWidget(DBGridEh2);
    } else {
        Panel6 = new QLabel(m_member == HistoryMember::Doctor ? QStringLiteral("该病人历史相关就诊记录")
                                                              : QStringLiteral("该病人历史相关就诊纪录"),
                            Panel4);
        Panel6->setObjectName(QStringLiteral("Panel6"));
        Panel6->setAlignment(Qt::AlignCenter);
        Panel6->setStyleSheet(QStringLiteral("background-color: #000080; color: white; padding: 2px;"));
        bottom->addWidget(Panel6);
        DBGridEhHisGh = hwGrid(Panel4, "DBGridEhHisGh");
        bottom->addWidget(DBGridEhHisGh);
    }
    col->addWidget(Panel4, 2);
    PgConCF->addTab(TSGhxx, QStringLiteral("病人查询(&0)"));
}

// Creates the full set of filter controls in every variant apart from the doctor lookup and the
// separate diagnosis lookup, which only Hospital has. Controls that do not apply are hidden
// instead of left out, so ClearPatient and currentFilter can use them without null tests.
void THistoryWindow::buildSearchPanel(QWidget* page)
{
    Panel1 = new QWidget(page);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* g = new QGridLayout(Panel1);
    g->setContentsMargins(2, 2, 2, 2);
    const bool hospital = m_member == HistoryMember::Hospital;
    const bool filters = m_member == HistoryMember::Dept || hospital || m_member == HistoryMember::Doctor;

    ChkGhh = new QCheckBox(QStringLiteral("挂号号："), Panel1);
    ChkGhh->setObjectName(QStringLiteral("ChkGhh"));
    ChkBLH = new QCheckBox(QStringLiteral("病历号："), Panel1);
    ChkBLH->setObjectName(QStringLiteral("ChkBLH"));
    EditGHH = hwEdit(Panel1, "EditGHH");
    EditBLH = hwEdit(Panel1, "EditBLH");
    auto* numbers = new QHBoxLayout;
    numbers->addWidget(ChkGhh);
    numbers->addWidget(ChkBLH);
    numbers->addWidget(EditGHH, 1);
    numbers->addWidget(EditBLH, 1);
    g->addLayout(numbers, 0, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("卡号："), Panel1), 0, 2);
    auto* card = new QHBoxLayout;
    EdtKh = hwEdit(Panel1, "EdtKh");
    TBtnReadICK = hwButton(Panel1, "TBtnReadICK", QStringLiteral("读卡"));
    card->addWidget(EdtKh, 1);
    card->addWidget(TBtnReadICK);
    g->addLayout(card, 0, 3);

    // The pointers are passed by reference so that one helper can create both pickers of a range
    // and store them in the window's fields; it returns the row ready for the grid layout.
    auto range = [this](TCheckedDatePicker*& from, TCheckedDatePicker*& to, const char* fromName, const char* toName) {
        auto* row = new QHBoxLayout;
        from = new TCheckedDatePicker(Panel1);
        from->setObjectName(QLatin1String(fromName));
        to = new TCheckedDatePicker(Panel1);
        to->setObjectName(QLatin1String(toName));
        row->addWidget(from);
        row->addWidget(new QLabel(QStringLiteral("至"), Panel1));
        row->addWidget(to);
        return row;
    };
    g->addWidget(new QLabel(QStringLiteral("就诊日期："), Panel1), 1, 0);
    g->addLayout(range(DtpQsrq, DtpJsrq, "DtpQsrq", "DtpJsrq"), 1, 1);
    g->addWidget(new QLabel(QStringLiteral("病人姓名"), Panel1), 1, 2);
    Edit1 = hwEdit(Panel1, "Edit1");
    g->addWidget(Edit1, 1, 3);

    auto* onsetLabel = new QLabel(QStringLiteral("发病日期："), Panel1);
    g->addWidget(onsetLabel, 2, 0);
    g->addLayout(range(DtpFrom, DtpEnD, "DtpFrom", "DtpEnD"), 2, 1);
    g->addWidget(new QLabel(hospital ? QStringLiteral("诊断") : QStringLiteral("主要诊断："), Panel1), 2, 2);
    auto* diagnosis = new QHBoxLayout;
    if (hospital) {
        // A plain edit: the lookup comes up with a blank typed into it.
        EditZZDM = hwEdit(Panel1, "EditZZDM");
        // The lookup shares the cell with the plain edit and starts hidden; at rest just one of
        // the two is shown. eventFilter swaps the lookup in when a blank is typed.
        IedtZDM000 = new TInputEditBDE(Panel1);
        IedtZDM000->setObjectName(QStringLiteral("IedtZDM000"));
        hwConfigureIcdLookup(IedtZDM000);
        IedtZDM000->hide();
        diagnosis->addWidget(EditZZDM, 1);
        diagnosis->addWidget(IedtZDM000, 1);
        EditZZDM->installEventFilter(this);
        IedtZDM000->installEventFilter(this);
        connect(EditZZDM, &QLineEdit::returnPressed, this, [this] { Edit1->setFocus(); });
        // Enter in the lookup (also the Enter of a chosen hint row) brings the box back.
        connect(IedtZDM000, &QLineEdit::returnPressed, this, [this] {
            // The first selected value is the disease name, because JBMC00 leads the field list.
            // With nothing chosen, the box keeps the text it had.
            if (!IedtZDM000->SelectedValues.isEmpty())
                EditZZDM->setText(IedtZDM000->SelectedValues.first());
            IedtZDM000->hide();
            EditZZDM->show();
            EditZZDM->setFocus();
        });
    } else {
        // Here the lookup itself serves as EditZZDM, so code that reads the diagnosis text works
        // the same in all variants.
        auto* lookup = new TInputEditBDE(Panel1);
        lookup->setObjectName(QStringLiteral("EditZZDM"));
        hwConfigureIcdLookup(lookup);
        EditZZDM = lookup;
        diagnosis->addWidget(EditZZDM, 1);
    }
    g->addLayout(diagnosis, 2, 3);

    auto* last = new QHBoxLayout;
    if (hospital) {
        last->addWidget(new QLabel(QStringLiteral("医师"), Panel1));
        IptJZYS = new TInputEditBDE(Panel1);
        IptJZYS->setObjectName(QStringLiteral("IptJZYS"));
        hwConfigureDoctorLookup(IptJZYS);
        last->addWidget(IptJZYS);
    }
    Label14 = new QLabel(QStringLiteral("医院"), Panel1);
    Label14->setObjectName(QStringLiteral("Label14"));
    cbbHospName = new TExpandComboBox(Panel1);
    cbbHospName->setObjectName(QStringLiteral("cbbHospName"));
    last->addWidget(Label14);
    last->addWidget(cbbHospName);
    PnlFB = new QWidget(Panel1);
    PnlFB->setObjectName(QStringLiteral("PnlFB"));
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
    last->addWidget(PnlFB);
    chkGLMFH = new QCheckBox(QStringLiteral("过滤免费号及空诊断"), Panel1);
    chkGLMFH->setObjectName(QStringLiteral("chkGLMFH"));
    chkGLMFH->setChecked(true);
    // Ticked but hidden for now; setUpFilterBoxes sets both the tick and the visibility from the
    // free-number parameter. While hidden it does not count in currentFilter.
    chkGLMFH->hide();
    last->addWidget(chkGLMFH);
    last->addStretch(1);
    BitBtn1 = hwButton(Panel1, "BitBtn1", QStringLiteral("查询(&Q)"));
    BtnPrint1 = hwButton(Panel1, "BtnPrint1",
                         m_member == HistoryMember::Export ? QStringLiteral("导出病历(&D)") : QStringLiteral("打印(&P)"));
    last->addWidget(BitBtn1);
    last->addWidget(BtnPrint1);
    g->addLayout(last, 3, 0, 1, 4);
    g->setColumnStretch(3, 1);

    // Export and Patient lose these filters for good. In the other variants setUpFilterBoxes
    // decides on them by parameter when the window is first shown.
    if (!filters) {
        Label14->hide();
        cbbHospName->hide();
        PnlFB->hide();
    }
    if (m_member == HistoryMember::Patient)
        BtnPrint1->hide();
    // The Patient window hides the whole panel yet keeps using it: FormShow sets the tick boxes
    // and EditBLH in code and then runs the ordinary search.
    if (m_member == HistoryMember::Patient)
        Panel1->hide();
}

// Stacks the models for the main list: query view, chosen columns, grid filter, grid. The models
// must be set before the selection signals are connected, because setModel gives a view a new
// selection model and a connection to the old one would never fire.
void THistoryWindow::setUpGrids()
{
    m_ghColumns = new THistoryColumnsModel(this);
    // The grid shows the query's sorted view: a title click sorts what the user sees.
    m_ghColumns->setSourceModel(QueryGh.view());
    // The grid filter sits between the grid and its columns from the start, so that the
    // grid keeps the one selection model the visit loads listen to.
    auto* filtered = new TGridFilterModel(DBGridEhGH);
    filtered->setSourceModel(m_ghColumns);
    DBGridEhGH->setModel(filtered);
    GridFilter = new TDbGridEhFilter(this);
    GridFilter->DbGridEh = DBGridEhGH;
    GridAgent = new TDBgridEhAgent(this);
    GridAgent->Source = DBGridEhGH;
    if (m_member == HistoryMember::Export) {
        // The selection column is the one cell the user changes.
        DBGridEhGH->setEditTriggers(QAbstractItemView::AllEditTriggers);
    }
    if (m_member == HistoryMember::Hospital) {
        // The row handed in is a row of QueryGh.view(), since it indexes that view directly.
        // SFCRB0 equal to 1 paints the row red; the invalid QColor() stands for no colour of its
        // own.
        m_ghColumns->RowColour = [this](int row) {
            const QVariant v = QueryGh.view()->data(QueryGh.view()->index(row, m_ghColumns->columnOf(QStringLiteral("SFCRB0"))),
                                                    Qt::EditRole);
            return hwText(v) == QStringLiteral("1") ? QColor(Qt::red) : QColor();
        };
    }
    if (DBGridEhHisGh) {
        m_hisColumns = new THistoryColumnsModel(this);
        m_hisColumns->setSourceModel(QueryHisGh.view());
        DBGridEhHisGh->setModel(m_hisColumns);
        DBGridEhHisGh->installEventFilter(this);
        connect(DBGridEhHisGh->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex& now, const QModelIndex&) {
                    // A row change counts only while the grid has the focus, that is, when the
                    // user moves in it. Otherwise refilling this list after a main-list load could
                    // replace the record just shown with another visit's.
                    if (m_hisHold == 0 && now.isValid() && DBGridEhHisGh->hasFocus())
                        guarded([this] { QueryHisGhAfterScroll(); });
                });
    }
    if (DBGridEh2) {
        m_ordersColumns = new THistoryColumnsModel(this);
        m_ordersColumns->setSourceModel(QueryYZMX.model());
        m_ordersColumns->setColumns({hwColumn("SRRQ00", "开嘱日期"), hwColumn("YSXM00", "开嘱医生"),
                                     hwColumn("KDKSMC", "开单科室"), hwColumn("YPMCGG", "医嘱内容"),
                                     hwColumn("XYYF00", "给药途径"), hwColumn("BZ0000", "备注"),
                                     hwColumn("GHH000", "门诊号"), hwColumn("CFLSH0", "单号")});
        DBGridEh2->setModel(m_ordersColumns);
    }
    DBGridEhGH->installEventFilter(this);
    // Wheel events of a scroll area go to its viewport, so the viewport needs the filter too; the
    // filter on the grid itself serves the focus tracking.
    DBGridEhGH->viewport()->installEventFilter(this);
    // The visit list reads the chosen visit at each wheel notch itself.
    DBGridEhGH->setProperty("ownWheel", true);
    if (m_member == HistoryMember::Hospital) {
        // Hospital loads on a click rather than on each change of row. Code that moves the row in
        // this variant therefore has to call QueryGhAfterScroll itself, as moveVisit and the wheel
        // handling do.
        connect(DBGridEhGH, &QTableView::clicked, this, [this](const QModelIndex& i) {
            if (i.isValid())
                guarded([this] { QueryGhAfterScroll(); });
        });
    } else {
        connect(DBGridEhGH->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex& now, const QModelIndex&) {
                    // This is where m_ghHold takes effect: while it is above 0, row changes caused
                    // by closing, opening or sorting are ignored.
                    if (m_ghHold == 0 && now.isValid())
                        guarded([this] { QueryGhAfterScroll(); });
                });
    }
    // Title clicks mark the sort of a list: a click marks its column ascending, then
    // descending; with Ctrl the other marks stay.
    QTableView* sorted = m_member == HistoryMember::Doctor ? static_cast<QTableView*>(DBGridEhHisGh)
                                                           : static_cast<QTableView*>(DBGridEhGH);
    connect(sorted->horizontalHeader(), &QHeaderView::sectionClicked, this, [this, sorted](int column) {
        // The old mark is read before the loop below wipes it; otherwise each click would look
        // like the first. An unmarked column becomes smDownEh with the ascending arrow, the next
        // click makes it smUpEh with the descending arrow, and a third returns it to smDownEh.
        const TGridTitleMarker before = GridTitleMarker(sorted, column);
        if (!(QApplication::keyboardModifiers() & Qt::ControlModifier))
            for (int c = 0; c < sorted->model()->columnCount(); ++c)
                SetGridTitleMarker(sorted, c, gmNone);
        SetGridTitleMarker(sorted, column, before == smDownEh ? smUpEh : smDownEh);
        sorted->horizontalHeader()->setSortIndicatorShown(true);
        sorted->horizontalHeader()->setSortIndicator(column, before == smDownEh ? Qt::DescendingOrder
                                                                                : Qt::AscendingOrder);
        guarded([this, sorted] { DBGridEhGHSortMarkingChanged(sorted); });
    });
}

// Sets which columns the lists carry. It has to run before the first query, since openVisitList
// lays the grid out from these columns.
void THistoryWindow::layVisitGrids()
{
    // The clerk's column goes with its parameter, the hospital window's names with theirs.
    const bool clerk = WsParams.YS_BSCXSFXSGHY != 'N' &&
                       !(m_member == HistoryMember::Hospital && WsParams.YS_QYBLHQYBSSFPBYS == QStringLiteral("Y"));
    // In the Hospital window the Y value takes away both the doctor's and the clerk's column. The
    // Patient list keeps its doctor column whatever the parameter says.
    const bool doctor = !(m_member == HistoryMember::Hospital && WsParams.YS_QYBLHQYBSSFPBYS == QStringLiteral("Y"));
    if (m_member == HistoryMember::Patient)
        m_ghColumns->setColumns(hwVisitsOfPatientColumns(clerk, true));
    else
        m_ghColumns->setColumns(hwVisitListColumns(m_member, clerk, doctor));
    if (m_hisColumns)
        m_hisColumns->setColumns(hwVisitsOfPatientColumns(clerk, doctor));
}

// Sets the pickers to the server's date, not the workstation's. Old limits are removed first, then
// the dates are set, then new limits are put on.
void THistoryWindow::setUpDatePickers()
{
    const QDate today = ServerNow().date();
    for (TCheckedDatePicker* p : {DtpQsrq, DtpJsrq, DtpFrom, DtpEnD}) {
        p->clearLimits();
        p->setDate(today);
    }
    if (m_member == HistoryMember::Patient) {
        DtpQsrq->setChecked(true);
        DtpJsrq->setChecked(true);
        DtpFrom->setChecked(false);
        DtpEnD->setChecked(false);
        return;
    }
    // With the limit on, the start may lie from 7 days ago up to today, which makes 8 selectable
    // days. The end is first fixed to today by equal limits; leaving the start picker lowers its
    // minimum, so a start 3 days ago lets the end run from that day to today.
    const bool sevenDays = WsParams.MZYS_BSCX_XZTS == 'Y';
    for (auto [start, end] : {std::pair{DtpQsrq, DtpJsrq}, std::pair{DtpFrom, DtpEnD}}) {
        if (sevenDays)
            start->setMinDate(today.addDays(-7));
        start->setMaxDate(today);
        end->setMinDate(today);
        end->setMaxDate(today);
    }
    // The onset range is off and the visit range on, so an untouched search covers today's visits.
    DtpFrom->setChecked(false);
    DtpEnD->setChecked(false);
    DtpQsrq->setChecked(true);
    DtpJsrq->setChecked(true);
}

// Shows or hides the optional filters by parameter and fills those that stay. currentFilter goes
// by whether a control is hidden, so hiding it here also takes it out of the query.
void THistoryWindow::setUpFilterBoxes()
{
    DbSession& db = hwSession();
    const bool filters =
        m_member == HistoryMember::Dept || m_member == HistoryMember::Hospital || m_member == HistoryMember::Doctor;
    if (!filters)
        return;
    if (WsParams.YS_SFFYCXTJ != QStringLiteral("Y")) {
        Label14->hide();
        cbbHospName->hide();
    } else {
        hwFill(cbbHospName, HospitalChoices(db));
    }
    if (WsParams.YS_BSCXTJZJFBYBLB != QStringLiteral("Y")) {
        PnlFB->hide();
    } else {
        hwFill(edBRFBMC1, FeeClassChoices(db));
        // Until a fee class is chosen the second box offers just the entry for all classes, with
        // the value 0.
        hwFill(edBRFBMC, {{QStringLiteral("全部"), QStringLiteral("0")}});
    }
    const bool freeNumbers = WsParams.YS_BRCXGLGHLB != QStringLiteral("N");
    chkGLMFH->setChecked(freeNumbers);
    chkGLMFH->setVisible(freeNumbers);
}

void THistoryWindow::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    if (m_shown)
        return;
    // Set before FormShow runs, so a nested or later show does not start it again, even after an
    // error. ClearPatient also needs it set to apply the Doctor window's tab rule.
    m_shown = true;
    guarded([this] { FormShow(); });
}

// First-show setup: columns, empty lists and dates come first, then the variants part. Patient
// searches at once and returns; the others wait with an empty list and the cursor in the
// registration number box.
void THistoryWindow::FormShow()
{
    DbSession& db = hwSession();
    SetCardInputControls(TBtnReadICK, EdtKh, DelphiColour(WsParams.YS_READONLYCOLOR), HasPatientICCardTypes(),
                         GetMagCardMode());
    SetRecordReadOnly(true);
    layVisitGrids();
    if (WsParams.YS_BSCXSFXSGHY == 'N')
        btnOption->hide();
    closeVisitList();
    ClearVisitRecord();
    PgConCF->setCurrentWidget(TSGhxx);
    setUpDatePickers();

    if (m_member == HistoryMember::Patient) {
        // The patient of the encounter window, found as by its record number.
        ChkGhh->setChecked(false);
        // setChecked does not emit clicked, so ChkBLHClick does not run and the two edits have to
        // be shown and hidden by hand.
        ChkBLH->setChecked(true);
        EditGHH->setVisible(false);
        EditBLH->setVisible(true);
        // The text only has to be non-empty to steer BitBtn1Click to FindByRecordNo, which in this
        // variant reads the encounter's patient id again and does not use the number.
        EditBLH->setText(EncounterPatientId());
        EditGHH->clear();
        // The eye clinic's tab exists only while optometry is on; optometry staff see it alone.
        const bool optometry = WsParams.YS_SFQYSGXT == QStringLiteral("Y");
        PgConCF->setTabVisible(PgConCF->indexOf(TYGCF), optometry);
        if (Login().ViewOnlyDoctor) {
            PgConCF->setTabVisible(PgConCF->indexOf(TSGhxx), false);
            PgConCF->setTabVisible(PgConCF->indexOf(tsJBXX), false);
            PgConCF->setTabVisible(PgConCF->indexOf(tsJZHZ), false);
            if (optometry)
                PgConCF->setCurrentWidget(TYGCF);
        }
        // Also needed when just the optometry tab is visible: that list is opened from loadVisit,
        // for the row the search makes current.
        BitBtn1Click();
        return;
    }

    ChkGhh->setChecked(true);
    ChkBLH->setChecked(false);
    EditBLH->setVisible(false);
    EditGHH->setVisible(true);
    EditBLH->clear();
    EditGHH->clear();
    setUpFilterBoxes();
    if (m_member == HistoryMember::Doctor) {
        // With the parameter at Y the record tab starts hidden and appears once a card has been
        // read through the reader. A missing SysParameter counts as N, which leaves the tab
        // visible.
        const QString gate = SysParameter ? SysParameter->GetCS(QStringLiteral("YS_BYSBSCXSFBXDKCNKJBLXX"), QStringLiteral("N"))
                                          : QStringLiteral("N");
        if (gate == QStringLiteral("Y"))
            setRecordTabShown(false);
    }
    if (m_member == HistoryMember::Hospital) {
        // The number is kept because closeEvent writes the closing entry under the same one.
        HistoryLogNo = GetSeqNextVal(db, QStringLiteral("SQ_XT_CDJCRZ_LSH000"));
        WriteMenuLog(QStringLiteral("0"), windowTitle(), HistoryLogNo);
    }
    if (EditGHH->isVisible())
        EditGHH->setFocus();
}

// Gives an empty string both when no callback is set and when the encounter has no patient.
QString THistoryWindow::EncounterPatientId() const
{
    const DbId patient = m_encounterPatient ? m_encounterPatient() : DbId::none();
    return patient.isNone() ? QString() : patient.toString();
}

void THistoryWindow::setRecordTabShown(bool shown)
{
    PgConCF->setTabVisible(PgConCF->indexOf(tsJBXX), shown);
}

// Passes the state to the record tab and repeats it on the grids. Export's main grid keeps its own
// edit triggers, because the tick column must stay usable in a read-only window.
void THistoryWindow::SetRecordReadOnly(bool Value)
{
    const QColor colour = DelphiColour(WsParams.YS_READONLYCOLOR);
    tsJBXX->SetRecordReadOnly(Value, colour);
    auto paint = [&](QWidget* w) {
        QPalette p = w->palette();
        if (Value)
            p.setColor(QPalette::Base, colour);
        else
            p = QPalette();
        w->setPalette(p);
    };
    if (m_member != HistoryMember::Export)
        DBGridEhGH->setEditTriggers(Value ? QAbstractItemView::NoEditTriggers : QAbstractItemView::AllEditTriggers);
    if (DBGridEhHisGh)
        paint(DBGridEhHisGh);
}

// OtherVisitsActive follows the last of the two grids to get the focus, so this stays meaningful
// after the user has moved on to another tab. Without a second grid it is the main one.
QTableView* THistoryWindow::CurrentVisitGrid() const
{
    return OtherVisitsActive && DBGridEhHisGh ? static_cast<QTableView*>(DBGridEhHisGh)
                                              : static_cast<QTableView*>(DBGridEhGH);
}

// ---- the patient -------------------------------------------------------------------------

void THistoryWindow::ShowPatientInfo(const THistoryPatientRow& row)
{
    HistoryPatient = row.Brxx;
    // The edits mirror HistoryPatient. EditBLHExit later restores the record number from the same
    // field, so the two should be changed together.
    EditBRFB->setText(row.Brxx.FBMC00);
    EditBLH->setText(row.Brxx.BRBLH0);
    EditBRXX->setPlainText(PatientLineText(row, m_member));
}

void THistoryWindow::ShowMissingPatient(const QString& patientId)
{
    // A visit whose patient the patient view does not hold: nothing of the patient shown
    // before may stay, only the visit's own patient id.
    ClearBrxx(HistoryPatient);
    HistoryPatient.BRID00 = patientId.isEmpty() ? DbId::none() : DbId::fromText(patientId);
    EditBRFB->clear();
    EditBLH->clear();
    EditBRXX->clear();
}

// Resets the patient, the number and card boxes and the lists. The filters for date, name and
// diagnosis are left alone. A caller that searches by a typed number has to save the text first
// and put it back afterwards.
void THistoryWindow::ClearPatient()
{
    ClearBrxx(HistoryPatient);
    HistoryPatient.BRID00 = DbId::none();
    EditBLH->clear();
    EditBRXX->clear();
    EdtKh->clear();
    EditGHH->clear();
    closeVisitList();
    // The Doctor window hides the record tab again for the next patient if the parameter asks for
    // it; patientFromCard shows it after a reader has supplied the card.
    if (m_member == HistoryMember::Doctor && m_shown) {
        const QString gate = SysParameter ? SysParameter->GetCS(QStringLiteral("YS_BYSBSCXSFBXDKCNKJBLXX"), QStringLiteral("N"))
                                          : QStringLiteral("N");
        setRecordTabShown(gate != QStringLiteral("Y"));
    }
}

// Closes the main list and what depends on it. The holds are needed because closing a query moves
// the current row. It also drops the stored statement, so openVisitList may store the new one only
// after this call.
void THistoryWindow::closeVisitList()
{
    // The list's before-close step: the record tab empties, the other lists close.
    ++m_ghHold;
    QueryGh.Close();
    --m_ghHold;
    ClearVisitRecord();
    QueryYZMX.Close();
    ++m_hisHold;
    QueryHisGh.Close();
    --m_hisHold;
    m_listStatement = {};
    setVisitButtons(false);
}

void THistoryWindow::ClearVisitRecord()
{
    tsJBXX->ClearVisitRecord();
}

// Finds the patient through a registration number and then lists the visits. An empty number
// clears the window and queries nothing; an unknown one warns and selects the text for retyping.
void THistoryWindow::FindByRegNo()
{
    const QString number = EditGHH->text().trimmed();
    ClearPatient();
    EditGHH->setText(number);
    if (number.isEmpty()) {
        EditGHH->setFocus();
        return;
    }
    DbSession& db = hwSession();
    const std::optional<QString> patient = PatientOfRegistration(db, number);
    if (!patient) {
        ShowWarning(QString::fromUtf8(kUnknownRegNoText));
        EditGHH->selectAll();
        EditGHH->setFocus();
        return;
    }
    if (const auto row = ReadHistoryPatient(db, *patient))
        ShowPatientInfo(*row);
    QueryVisits();
}

// Finds the patient in one of three ways: Patient uses the encounter's patient id, Export looks
// the record number up directly, and the others first turn the number into a patient id. If no
// patient comes back, the user is warned and no list is opened.
void THistoryWindow::FindByRecordNo()
{
    const QString number = EditBLH->text().trimmed();
    ClearPatient();
    EditBLH->setText(number);
    if (number.isEmpty()) {
        EditBLH->setFocus();
        return;
    }
    DbSession& db = hwSession();
    std::optional<THistoryPatientRow> row;
    if (m_member == HistoryMember::Patient) {
        row = ReadHistoryPatient(db, EncounterPatientId());
    } else if (m_member == HistoryMember::Export) {
        row = ReadHistoryPatientByRecordNo(db, number);
    } else if (const std::optional<QString> patient = PatientOfRecordNo(db, number)) {
        row = ReadHistoryPatient(db, *patient);
    }
    if (!row) {
        ShowWarning(QString::fromUtf8(kUnknownRecordNoText));
        EditBLH->selectAll();
        EditBLH->setFocus();
        return;
    }
    ShowPatientInfo(*row);
    QueryVisits();
}

// When the focus leaves the box it goes back to the record number of the patient shown, so the box
// does not name someone other than HistoryPatient.
void THistoryWindow::EditBLHExit()
{
    if (EditBLH->text() != HistoryPatient.BRBLH0)
        EditBLH->setText(HistoryPatient.BRBLH0);
}

// Keeps one of the two boxes ticked: unticking ChkBLH ticks ChkGhh and brings up its edit, and the
// other way round.
void THistoryWindow::ChkBLHClick(QCheckBox* sender)
{
    if (sender == ChkBLH)
        ChkGhh->setChecked(!ChkBLH->isChecked());
    else
        ChkBLH->setChecked(!ChkGhh->isChecked());
    EditBLH->setVisible(ChkBLH->isChecked());
    EditGHH->setVisible(ChkGhh->isChecked());
}

// ---- cards ----------------------------------------------------------------------------------

void THistoryWindow::patientFromCard(const QString& patientId, const QString& faceNo, bool fromReader)
{
    // Clearing comes first because it would otherwise wipe the patient id and the card number set
    // below. If the patient cannot be read, everything is cleared again, the card box included,
    // before the warning.
    ClearPatient();
    HistoryPatient.BRID00 = DbId::fromText(patientId);
    EdtKh->setText(faceNo);
    const auto row = ReadHistoryPatient(hwSession(), patientId);
    if (!row) {
        ClearPatient();
        ShowWarning(QString::fromUtf8(kUnknownCardText));
        return;
    }
    ShowPatientInfo(*row);
    QueryVisits();
    // This has to come after ClearPatient, which may just have hidden the tab. A card entered
    // through the key path does not bring it up.
    if (fromReader && m_member == HistoryMember::Doctor)
        setRecordTabShown(true);
}

// Receives the card number one key at a time. False from ReadMagneticCard means no card has been
// accepted yet; the globals CardPatientID and CardFaceNo are read only after it returns true.
void THistoryWindow::EdtKhKeyPress(QChar key)
{
    if (!ReadMagneticCard(QStringLiteral("1"), QStringLiteral("0"), EdtKh, key))
        return;
    patientFromCard(CardPatientID, CardFaceNo, false);
}

// The typed text is put back after the clearing, so it is still in the box when the reader gives
// no card. In that case the window stays without a patient.
void THistoryWindow::TBtnReadICKClick()
{
    const QString typed = EdtKh->text().trimmed();
    ClearPatient();
    EdtKh->setText(typed);
    QString cardNo, patientId, faceNo;
    int empNo = 0;
    if (!ReadICCard(QStringLiteral("1"), cardNo, empNo, patientId, faceNo))
        return;
    patientFromCard(patientId, faceNo, true);
}

void THistoryWindow::cardStep()
{
    // The number in the card box names the patient: read from the reader where there is
    // one, else taken as typed; the list then holds that patient's visits.
    if (!TBtnReadICK->isHidden()) {
        TBtnReadICKClick();
        return;
    }
    QChar enter(CardEnterKey);
    EdtKhKeyPress(enter);
}

// ---- the lists ----------------------------------------------------------------------------

TVisitFilter THistoryWindow::currentFilter() const
{
    // Collects the search conditions without touching the window. Hidden controls are tested with
    // isHidden for the same reason as in cardStep: the answer must not depend on which tab is
    // showing.
    TVisitFilter f;
    f.QueryMode = QueryMode;
    f.HospitalFilter = WsParams.YS_SFFYCXTJ == QStringLiteral("Y") && !cbbHospName->isHidden();
    f.HospitalId = cbbHospName->currentValue();
    // With the panel hidden both classes keep the defaults of TVisitFilter.
    if (!PnlFB->isHidden()) {
        f.FeeClass = edBRFBMC1->currentValue();
        f.InsuranceClass = edBRFBMC->currentValue();
    }
    f.PatientId = HistoryPatient.BRID00.toString();
    f.RegDates = DtpQsrq->checked();
    f.RegFrom = DtpQsrq->date();
    f.RegTo = DtpJsrq->date();
    f.Name = Edit1->text();
    f.Diagnosis = EditZZDM->text();
    f.OnsetDates = DtpFrom->checked();
    f.OnsetFrom = DtpFrom->date();
    f.OnsetTo = DtpEnD->date();
    f.SkipFreeNumbers = chkGLMFH->isChecked() && !chkGLMFH->isHidden();
    f.FreeNumberClasses = WsParams.YS_BRCXGLGHLB;
    f.OwnVisitsOnly = ChkDqys->isChecked();
    // Text in the box alone is not enough: value(4) is the id of a doctor picked from the lookup,
    // and it comes out empty when none has been picked.
    if (IptJZYS && !IptJZYS->text().trimmed().isEmpty())
        f.DoctorId = IptJZYS->SelectedValues.value(4);
    f.EmpNo = Login().CurEmpNo;
    f.DeptNo = Login().CurDeptNo;
    return f;
}

// The number, card and filter searches all end here once HistoryPatient is set or cleared.
void THistoryWindow::QueryVisits()
{
    // A new list starts without the conditions on the last one's rows; this doctor's
    // window forgets them once its list is open.
    if (m_member != HistoryMember::Doctor)
        GridFilter->ClearFilter();
    openVisitList(true);
    if (m_member == HistoryMember::Doctor)
        GridFilter->ClearFilter();
}

// Shows the rows hidden by the grid filter again; the database is not asked anew.
void THistoryWindow::btnRefreshClick()
{
    GridFilter->ClearFilter();
}

void THistoryWindow::btnOptionClick()
{
    if (!GridAgent->Execute())
        return;
    // openVisitList restores the columns from this state each time it reopens the list. Without
    // the update here the next query would bring back the layout from before the change.
    m_ghColumnState = DBGridEhGH->horizontalHeader()->saveState();
    SaveGridLayout(DBGridEhGH, QString::fromUtf8(kHistorySystemName), objectName(), QStringLiteral("0"));
}

void THistoryWindow::DBGridEhGHDblClick()
{
    if (QueryGh.Active() && !QueryGh.IsEmpty())
        GridFilter->FilterCurrentColumn();
}

void THistoryWindow::openVisitList(bool loadFirstRow)
{
    // Built before anything is closed, so an error while building the statement leaves the present
    // list as it was.
    const THistoryStatement st = VisitListStatement(m_member, currentFilter());
    // One query, one load: the list's cursor moves while it is rebuilt without loading.
    ++m_ghHold;
    try {
        closeVisitList();
        QueryGh.SQL = st.sql;
        QueryGh.Params = st.values;
        QueryGh.Open();
    } catch (...) {
        --m_ghHold;
        throw;
    }
    // Kept for BtnPrint1Click, which prints from the statement and not from the grid.
    m_listStatement = st;
    if (!m_ghLaid) {
        // The list's columns exist once it was first opened: laid out then, and the
        // layout the employee saved applied over them; later queries keep what he chose.
        m_ghLaid = true;
        LayGridColumns(DBGridEhGH, m_ghColumns);
        LoadGridLayouts(hwSession(), QString::fromUtf8(kHistorySystemName), objectName(),
                        findChildren<QTableView*>());
        m_ghColumnState = DBGridEhGH->horizontalHeader()->saveState();
    } else {
        // Reopening the rows makes the columns anew: they take the layout back.
        DBGridEhGH->horizontalHeader()->restoreState(m_ghColumnState);
    }
    hwFooters(DBGridEhGH, m_ghColumns);
    const bool rows = !QueryGh.IsEmpty();
    setVisitButtons(false);
    BtnPrint1->setEnabled(rows);
    // Row 0 is chosen while the hold is still up, and the visit is loaded by the explicit call
    // below. That gives one load in every variant, including Hospital, which has no row-change
    // handler.
    if (rows)
        SetGridCurrentRow(DBGridEhGH, 0);
    --m_ghHold;
    if (rows && loadFirstRow)
        QueryGhAfterScroll();
}

// Lets a caller suspend loading on row changes. The holds nest, so each true needs its own false.
// Clicks, arrow keys and the wheel in the Hospital window do not look at the counter.
void THistoryWindow::HoldVisitLoads(bool hold)
{
    m_ghHold += hold ? 1 : -1;
}

// Brings a given row to the front with its record. The hold keeps the row change from loading the
// visit a second time, and loading goes ahead even for a row without a patient id.
void THistoryWindow::ShowListRowRecord(int row)
{
    ++m_ghHold;
    SetGridCurrentRow(DBGridEhGH, row);
    if (PgConCF->currentWidget() != tsJBXX) {
        // The page changes without its own load: the row is loaded once, below.
        const QSignalBlocker quiet(PgConCF);
        PgConCF->setCurrentWidget(tsJBXX);
    }
    --m_ghHold;
    loadVisit(DBGridEhGH, row, false);
}

void THistoryWindow::QueryGhAfterScroll()
{
    // Export passes false, so a visit without a patient id still gets its record loaded there; in
    // the other variants such a row changes nothing.
    loadVisit(DBGridEhGH, GridCurrentRow(DBGridEhGH), m_member != HistoryMember::Export);
}

// Loads all that depends on one visit row. The patient comes first, since the record tab receives
// a copy of HistoryPatient and QueryPatientVisits searches by its id. A record or orders tab that
// is not in front is skipped and catches up when the user turns to it.
void THistoryWindow::loadVisit(QTableView* grid, int row, bool checkPatient)
{
    if (!QueryGh.Active() || QueryGh.IsEmpty() || row < 0)
        return;
    const QString patient = hwText(GridRowValue(grid, row, QStringLiteral("BRID00")));
    if (checkPatient && patient.isEmpty())
        return;
    DbSession& db = hwSession();
    if (const auto p = ReadHistoryPatient(db, patient))
        ShowPatientInfo(*p);
    else
        ShowMissingPatient(patient);
    // The tab is emptied before another visit fills it, in every member: a visit without a
    // stored text is composed into what the tab holds, and must never take in the one shown
    // before (nor store it under its own number).
    if (PgConCF->currentWidget() == tsJBXX)
        loadRecordTab(grid, row);
    // The orders tab, when it is the page shown, reloads here for the row's visit.
    if (m_member == HistoryMember::Patient) {
        // The orders grid is read by GHID00, the visit's own id, so it shows this one visit even
        // if the patient has several.
        const THistoryStatement orders = VisitOrdersStatement(GridRowValue(grid, row, QStringLiteral("GHID00")));
        QueryYZMX.Close();
        QueryYZMX.SQL = orders.sql;
        QueryYZMX.Params = orders.values;
        QueryYZMX.Open();
        LayGridColumns(DBGridEh2, m_ordersColumns);
        if (PgConCF->currentWidget() == tsJZHZ)
            tsJZHZShow();
        OpenOptometryList();
    } else {
        if (PgConCF->currentWidget() == tsJZHZ)
            tsJZHZShow();
        QueryPatientVisits();
    }
    // Both buttons come on after each load; TBtnPrevClick then switches one off again at the end
    // of the list.
    setVisitButtons(true);
}

// Fills the record tab in a fixed order: empty it, show the visit, hand over the patient, load the
// text. A missing doctor in JZYS00 becomes 0 through toInt.
void THistoryWindow::loadRecordTab(QTableView* grid, int row)
{
    const QVariant visit = GridRowValue(grid, row, QStringLiteral("GHID00"));
    ClearVisitRecord();
    tsJBXX->ShowVisitRecord(hwText(GridRowValue(grid, row, QStringLiteral("BMMC00"))), visit);
    tsJBXX->RecordPatient = HistoryPatient;
    tsJBXX->LoadRecordText(hwText(GridRowValue(grid, row, QStringLiteral("GHH000"))),
                           GridRowValue(grid, row, QStringLiteral("JZYS00")).toInt(), visit);
}

// Lists the other visits of the patient in HistoryPatient. Hospital and Export empty the list
// before the patient is checked, so it shows nothing when there is no patient; an id of -1 is
// treated like an empty one.
void THistoryWindow::QueryPatientVisits()
{
    if (!DBGridEhHisGh)
        return;
    const QString patient = HistoryPatient.BRID00.isNone() ? QString() : HistoryPatient.BRID00.toString();
    if (m_member == HistoryMember::Hospital || m_member == HistoryMember::Export) {
        ++m_hisHold;
        QueryHisGh.Close();
        --m_hisHold;
    }
    if (patient == QStringLiteral("-1") || patient.isEmpty())
        return;
    const THistoryStatement st = PatientVisitsStatement(m_member, patient);
    ++m_hisHold;
    QueryHisGh.Close();
    QueryHisGh.SQL = st.sql;
    QueryHisGh.Params = st.values;
    try {
        QueryHisGh.Open();
    } catch (...) {
        --m_hisHold;
        throw;
    }
    LayGridColumns(DBGridEhHisGh, m_hisColumns);
    hwFooters(DBGridEhHisGh, m_hisColumns);
    // The first row is marked under the hold, so the record on screen stays that of the main list
    // until the user moves in this grid.
    SetGridCurrentRow(DBGridEhHisGh, 0);
    --m_hisHold;
}

// Loads the record of a visit chosen in the other-visits grid. The main list's row and
// HistoryPatient stay as they are, which fits because this grid was filled for that same patient.
void THistoryWindow::QueryHisGhAfterScroll()
{
    const int row = GridCurrentRow(DBGridEhHisGh);
    if (!QueryHisGh.Active() || row < 0)
        return;
    ClearVisitRecord();
    tsJBXX->ShowVisitRecord(hwText(GridRowValue(DBGridEhHisGh, row, QStringLiteral("BMMC00"))),
                            GridRowValue(DBGridEhHisGh, row, QStringLiteral("GHID00")));
    tsJBXX->RecordPatient = HistoryPatient;
    tsJBXX->LoadRecordText(hwText(GridRowValue(DBGridEhHisGh, row, QStringLiteral("GHH000"))),
                           GridRowValue(DBGridEhHisGh, row, QStringLiteral("JZYS00")).toInt(),
                           GridRowValue(DBGridEhHisGh, row, QStringLiteral("GHID00")));
    // The orders list of the row's visit reloads here as well.
}

void THistoryWindow::tsJBXXShow()
{
    if (!QueryGh.Active() || QueryGh.IsEmpty())
        return;
    QTableView* grid = m_member == HistoryMember::Patient ? static_cast<QTableView*>(DBGridEhGH) : CurrentVisitGrid();
    const int row = GridCurrentRow(grid);
    if (row < 0)
        return;
    // Patient reads the record afresh each time the tab comes up. The other variants first ask
    // whether the tab already holds the visit, so a record just loaded from the other-visits grid
    // is not read twice.
    if (m_member == HistoryMember::Patient) {
        loadRecordTab(grid, row);
        return;
    }
    if (tsJBXX->HoldsVisit(GridRowValue(grid, row, QStringLiteral("GHID00"))))
        return;
    loadRecordTab(grid, row);
}

void THistoryWindow::setVisitButtons(bool on)
{
    TBtnPrev->setEnabled(on);
    TBtnLast->setEnabled(on);
}

void THistoryWindow::moveVisit(int delta)
{
    const int rows = GridRowCount(DBGridEhGH);
    const int now = GridCurrentRow(DBGridEhGH);
    // The target row is kept inside the list: with 5 rows, moving on from row 4 gives 5, which is
    // cut back to 4, and nothing is loaded. The inner max keeps the range valid for an empty list.
    const int next = std::clamp(now + delta, 0, std::max(0, rows - 1));
    if (next != now) {
        SetGridCurrentRow(DBGridEhGH, next);
        if (m_member == HistoryMember::Hospital)
            QueryGhAfterScroll();
    }
}

void THistoryWindow::TBtnPrevClick(QPushButton* sender)
{
    if (!QueryGh.Active() || QueryGh.IsEmpty()) {
        setVisitButtons(false);
        return;
    }
    // The one-patient window lists the newest visit first: its previous visit is the next row.
    const bool older = sender == TBtnPrev;
    // Patient with TBtnPrev gives +1 and with TBtnLast -1; in the other variants TBtnPrev gives -1
    // and TBtnLast +1.
    const int delta = (m_member == HistoryMember::Patient) == older ? 1 : -1;
    moveVisit(delta);
    // Checked after the move, because loading the new visit has just enabled both buttons. A
    // missing current row, below 0, counts as the start.
    const int row = GridCurrentRow(DBGridEhGH);
    const bool atStart = row <= 0;
    const bool atEnd = row >= GridRowCount(DBGridEhGH) - 1;
    // The button that moved is switched off at the end of the list it moved towards.
    if (delta < 0 && atStart)
        sender->setEnabled(false);
    if (delta > 0 && atEnd)
        sender->setEnabled(false);
}

// Chooses the search by what is filled in: the ticked number first, then the card, and last the
// filters alone. The filter search clears the patient first, so the list is not tied to the one
// shown before.
void THistoryWindow::BitBtn1Click()
{
    if (ChkGhh->isChecked() && !EditGHH->text().trimmed().isEmpty()) {
        FindByRegNo();
        return;
    }
    if (ChkBLH->isChecked() && !EditBLH->text().trimmed().isEmpty()) {
        FindByRecordNo();
        return;
    }
    if (!EdtKh->text().trimmed().isEmpty()) {
        cardStep();
        return;
    }
    ClearPatient();
    ClearVisitRecord();
    QueryVisits();
}

void THistoryWindow::TBtnExitClick()
{
    // closeEvent empties the lists of Hospital and Doctor only, so Dept does it here.
    if (m_member == HistoryMember::Dept)
        closeVisitList();
    close();
}

void THistoryWindow::edBRFBMC1Change()
{
    const QString fee = edBRFBMC1->currentValue();
    // An empty value or 0 means no particular fee class, and the second box then keeps the entries
    // it has.
    if (fee.isEmpty() || fee == QStringLiteral("0"))
        return;
    hwFill(edBRFBMC, InsuranceClassChoices(hwSession(), fee));
}

// Sorts the list by its title marks and goes to the first row. The hold covers the sort in both
// lists, since reordering moves the current row; the catch blocks lower it before the error
// reaches guarded.
void THistoryWindow::DBGridEhGHSortMarkingChanged(QTableView* grid)
{
    if (grid == DBGridEhHisGh) {
        ++m_hisHold;
        try {
            SortQueryByGridTitles(DBGridEhHisGh, QueryHisGh);
        } catch (...) {
            --m_hisHold;
            throw;
        }
        // The rows change places, the columns stay as the user laid them.
        SetGridCurrentRow(DBGridEhHisGh, 0);
        --m_hisHold;
        return;
    }
    ++m_ghHold;
    try {
        SortQueryByGridTitles(DBGridEhGH, QueryGh);
    } catch (...) {
        --m_ghHold;
        throw;
    }
    // Lowered before the row is set below, so that in the variants with a row-change handler the
    // move to the first row can load its visit.
    --m_ghHold;
    if (QueryGh.IsEmpty())
        return;
    if (m_member == HistoryMember::Hospital) {
        // The hospital window loads nothing until the next click or key.
        ++m_ghHold;
        SetGridCurrentRow(DBGridEhGH, 0);
        --m_ghHold;
        return;
    }
    SetGridCurrentRow(DBGridEhGH, 0);
}

// Prints the grid itself under a title and a line with the employee's name and the server's date.
// BtnPrint1Click, by contrast, prints from the list's statement.
void THistoryWindow::btnTPrintClick()
{
    ShowGridReport(DBGridEhGH, Login().HospitalName + QStringLiteral("门诊病人病史查询"), QStringLiteral("  "),
                   QStringLiteral("制表人:") + Login().CurEmpName + QStringLiteral("               制表时间:") +
                       ServerNow().date().toString(QStringLiteral("yyyy-MM-dd")));
}

void THistoryWindow::BtnPrint1Click()
{
    if (!QueryGh.Active() || QueryGh.IsEmpty())
        return;
    SetGridCurrentRow(DBGridEhGH, 0);
    TVisitListPrint print;
    print.List = m_listStatement;
    // A list the user sorted by its titles prints in the order shown.
    if (QueryGh.view()->sortColumn() >= 0) {
        // Collects the visit ids in the sorted order and has the statement rewritten to follow
        // them. They come from the query's view, below the grid filter, so rows hidden by that
        // filter are included. Without an id column the statement is printed unchanged.
        QStringList shown;
        const QAbstractItemModel* v = QueryGh.view();
        const int id = m_ghColumns->columnOf(QStringLiteral("GHID00"));
        for (int r = 0; id >= 0 && r < v->rowCount(); ++r)
            shown << hwText(v->data(v->index(r, id), Qt::EditRole));
        if (id >= 0)
            print.List = HistoryStatementInShownOrder(m_listStatement, shown);
    }
    print.RegDates = DtpQsrq->checked();
    print.RegFrom = DtpQsrq->date();
    print.RegTo = DtpJsrq->date();
    print.OnsetDates = DtpFrom->checked();
    print.OnsetFrom = DtpFrom->date();
    print.OnsetTo = DtpEnD->date();
    print.Diagnosis = EditZZDM->text();
    // Row changes during printing must not load visits, so the hold stays up until PrintVisitList
    // returns or throws.
    ++m_ghHold;
    try {
        PrintVisitList(print);
    } catch (...) {
        --m_ghHold;
        throw;
    }
    --m_ghHold;
    SetGridCurrentRow(DBGridEhGH, 0);
}

// ---- keys, focus, closing ---------------------------------------------------------------

bool THistoryWindow::FormKeyUp(QKeyEvent* e)
{
    // Stands in for the missing row-change handler of the Hospital window: the grid has already
    // moved on the key press, and the visit is loaded when the key comes up. The result is false
    // in every case.
    if (m_member == HistoryMember::Hospital && (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) &&
        DBGridEhGH->hasFocus() && QueryGh.Active() && !QueryGh.IsEmpty())
        guarded([this] { QueryGhAfterScroll(); });
    return false;
}

// Handles what the controls do not signal themselves: the grid last in focus, leaving the record
// number box, card keys, the swapping diagnosis lookup and the Hospital wheel. Returning true
// swallows the event; the rest goes on to the base class.
bool THistoryWindow::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type t = event->type();
    if (t == QEvent::FocusIn) {
        if (watched == DBGridEhGH)
            OtherVisitsActive = false;
        else if (watched == DBGridEhHisGh)
            OtherVisitsActive = true;
    }
    if (watched == EditBLH && t == QEvent::FocusOut)
        EditBLHExit();
    if (watched == EdtKh && t == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Both Enter keys become CardEnterKey. A key without text, such as Shift, gives a null
        // character and is not passed on. Enter alone is swallowed; other keys still reach the
        // edit and appear in it.
        QChar key = (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) ? QChar(CardEnterKey)
                                                                                : (k->text().isEmpty() ? QChar() : k->text().at(0));
        if (!key.isNull())
            guarded([this, key] { EdtKhKeyPress(key); });
        if (key == QChar(CardEnterKey))
            return true;
    }
    if (m_member == HistoryMember::Hospital) {
        if (watched == EditZZDM && t == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
            // A blank brings the dictionary lookup up in front of the box.
            EditZZDM->hide();
            IedtZDM000->show();
            IedtZDM000->setFocus();
            return true;
        }
        // A focus loss to a popup or to another window is not counted as leaving, otherwise the
        // lookup would vanish while its hint list opens. A lookup that is already hidden is left
        // alone.
        if (watched == IedtZDM000 && t == QEvent::FocusOut && IedtZDM000->isVisible() &&
            static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason &&
            static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason) {
            // Leaving the lookup takes its chosen disease; without one the box keeps its text.
            if (!IedtZDM000->SelectedValues.isEmpty())
                EditZZDM->setText(IedtZDM000->SelectedValues.first());
            IedtZDM000->hide();
            EditZZDM->show();
        }
        if (watched == DBGridEhGH->viewport() && t == QEvent::Wheel) {
            const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
            if (delta != 0 && QueryGh.Active() && !QueryGh.IsEmpty()) {
                const int rows = GridRowCount(DBGridEhGH);
                const int now = GridCurrentRow(DBGridEhGH);
                // One row per wheel event, whatever the size of the delta: 120 and 240 both go up
                // one row, -120 goes down one. The event is then swallowed so the grid does not
                // scroll as well. The visit is loaded even if the row stayed at the end.
                const int next = std::clamp(now + (delta > 0 ? -1 : 1), 0, rows - 1);
                SetGridCurrentRow(DBGridEhGH, next);
                guarded([this] { QueryGhAfterScroll(); });
            }
            return true;
        }
    }
    return TfrmOperateModel::eventFilter(watched, event);
}

void THistoryWindow::closeEvent(QCloseEvent* e)
{
    // The closing entry is written only if FormShow obtained a log number, so opening and closing
    // entries pair up.
    if (m_member == HistoryMember::Hospital && HistoryLogNo > 0)
        WriteMenuLog(QStringLiteral("1"), windowTitle(), HistoryLogNo);
    if (m_member == HistoryMember::Hospital || m_member == HistoryMember::Doctor) {
        closeVisitList();
        QueryYZMX.Close();
    }
    if (m_member != HistoryMember::Export && frmDB) {
        // Whatever a reading window left open on the connection ends with it; never the
        // work of a save that is still running.
        DbSession& db = frmDB->DBHis;
        // The connection is shared with other windows, so the rollback runs only when no unit of
        // work is open on it. frmDB is tested directly because hwSession would throw here.
        if (db.isOpen() && db.openUnits() == 0)
            RollbackQuietly(db);
    }
    e->accept();
}

// Opens the orders for the main list's row, even if the record shown came from the other-visits
// grid. Patient opens them by registration number and patient id, the others by the visit id.
// Without a current row the tab is emptied.
void THistoryWindow::tsJZHZShow()
{
    if (!tsJZHZ)
        return;
    const int row = GridCurrentRow(DBGridEhGH);
    if (!QueryGh.Active() || QueryGh.IsEmpty() || row < 0) {
        tsJZHZ->CloseOrders();
        return;
    }
    if (m_member != HistoryMember::Patient) {
        tsJZHZ->OpenVisitOrders(hwText(GridRowValue(DBGridEhGH, row, QStringLiteral("GHID00"))));
        return;
    }
    tsJZHZ->OpenOrders(hwText(GridRowValue(DBGridEhGH, row, QStringLiteral("GHH000"))),
                       hwText(GridRowValue(DBGridEhGH, row, QStringLiteral("BRID00"))));
}

// Copies the ticked past orders into the current encounter. The target comes from the encounter's
// visit, while the source visit and patient come from the chosen row.
void THistoryWindow::BtnImportClick()
{
    if (!tsJZHZ)
        return;
    DbSession& db = hwSession();
    const VisitContext* visit = m_encounterVisit ? m_encounterVisit() : nullptr;
    std::optional<TImportTarget> target;
    if (visit)
        target = ImportTargetOf(*visit);
    const int row = GridCurrentRow(DBGridEhGH);
    const QString chosenPatient = row < 0 ? QString() : hwText(GridRowValue(DBGridEhGH, row, QStringLiteral("BRID00")));
    const QString chosenVisit = row < 0 ? QString() : hwText(GridRowValue(DBGridEhGH, row, QStringLiteral("GHH000")));
    // Without an encounter visit the target is passed as null. CheckImportAllowed has to refuse
    // that case, because *target is read below with no further test.
    if (!CheckImportAllowed(db, target ? &*target : nullptr, chosenPatient))
        return;
    ILisObjects* lis = LisConnected && WsParams.XT_GZYJJYXTJK == 'Y' ? &ConnectedLisObjects() : nullptr;
    // A negative result ends the step with the ticks still in place. After a successful import
    // they are cleared and the orders are read again.
    if (ImportPastOrders(db, *target, chosenVisit, tsJZHZ->TickedOrders(), windowTitle(), lis) < 0)
        return;
    tsJZHZ->ClearTicks();
    tsJZHZ->QueryCfzlAfterScroll();
}

// Does nothing without the optometry tab, which only the Patient window builds, or while its
// parameter is off.
void THistoryWindow::OpenOptometryList()
{
    if (!TYGCF || WsParams.YS_SFQYSGXT != QStringLiteral("Y"))
        return;
    const int row = GridCurrentRow(DBGridEhGH);
    if (!QueryGh.Active() || QueryGh.IsEmpty() || row < 0)
        return;
    // Optometry staff see every optometry prescription of the patient; other doctors
    // those of the chosen visit unless they asked for all the patient's visits.
    const bool all = Login().ViewOnlyDoctor || (tsJZHZ && tsJZHZ->CheckBox1->isChecked());
    TYGCF->OpenList(hwText(GridRowValue(DBGridEhGH, row, QStringLiteral("BRID00"))),
                    hwText(GridRowValue(DBGridEhGH, row, QStringLiteral("GHH000"))), all);
}
