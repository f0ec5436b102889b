/*
 * Shows prescriptions on one tab and treatment requests on the other, each as an upper grid with
 * the lines of its current row below. TBtnQueryClick loads both upper grids for the same dates,
 * patient and doctor; moving to another row then loads its lines through the AfterScroll methods.
 * m_hold suppresses that reaction while the upper grids are being filled. A card supplies
 * PatientId, which stays valid only as long as the card field still equals CardNo. Editing that
 * field by hand closes all results, so old rows never stand beside a new number.
 */
#include "reports/TfrmYs_Cfcx.h"
#include "common/GuardedStep.h"

#include "common/DbErrorText.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "history/HistoryControls.h"
#include "outside/CardReading.h"
#include "outside/MagneticCard.h"
#include "print/GridReport.h"
#include "reports/StatGrid.h"
#include "widgets/DataGrids.h"
#include "widgets/GridFilter.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

TfrmYs_Cfcx::TfrmYs_Cfcx(QWidget* parent) : TfrmQueryModel(parent)
{
    setObjectName(QStringLiteral("frmYS_CFCX"));
    setWindowTitle(QStringLiteral("处方查询"));
    setWindowState(windowState() | Qt::WindowMaximized);
    auto* col = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    // "读卡" takes K: R is "刷新(&R)" of the same window.
    TBtnReadICK = StatButton(this, "TBtnReadICK", "读卡(&K)");
    TBtnQuery = StatButton(this, "TBtnQuery", "查询(&Q)");
    TBtnFilter = StatButton(this, "TBtnFilter", "过滤(&F)");
    TBtnRefresh = StatButton(this, "TBtnRefresh", "刷新(&R)");
    TBtnPrint = StatButton(this, "TBtnPrint", "打印(&P)");
    TBtnExit = StatButton(this, "TBtnExit", "退出(&X)");
    for (QPushButton* b : {TBtnReadICK, TBtnQuery, TBtnFilter, TBtnRefresh, TBtnPrint, TBtnExit})
        tools->addWidget(b);
    tools->addStretch(1);
    col->addLayout(tools);

    auto* panel = new QHBoxLayout;
    DtpQsrq = new CheckedDatePicker(this);
    DtpQsrq->setObjectName(QStringLiteral("DtpQsrq"));
    DtpJsrq = new CheckedDatePicker(this);
    DtpJsrq->setObjectName(QStringLiteral("DtpJsrq"));
    EdtKH = new QLineEdit(this);
    EdtKH->setObjectName(QStringLiteral("EdtKH"));
    // Decides which date the range applies to; the order date is the default, and choosing RBtnJz
    // sets byVisitDate in the filter.
    RBtnKd = StatRadio(this, "RBtnKd", "开单", true);
    RBtnJz = StatRadio(this, "RBtnJz", "就诊", false);
    panel->addWidget(new QLabel(QStringLiteral("查询日期:从"), this));
    panel->addWidget(DtpQsrq);
    panel->addWidget(new QLabel(QStringLiteral("至"), this));
    panel->addWidget(DtpJsrq);
    panel->addWidget(new QLabel(QStringLiteral("卡号："), this));
    panel->addWidget(EdtKH);
    panel->addWidget(RBtnKd);
    panel->addWidget(RBtnJz);
    panel->addStretch(1);
    col->addLayout(panel);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Builds one tab: two grids in a vertical splitter. The grid pointers are taken by reference
    // because the call itself fills the members, which the model setup below relies on.
    const auto page = [this](const char* name, TDBGridEh*& top, const char* topName, TDBGridEh*& lines,
                             const char* linesName) {
        auto* w = new QWidget;
        w->setObjectName(QLatin1String(name));
        auto* v = new QVBoxLayout(w);
        auto* split = new QSplitter(Qt::Vertical, w);
        top = NewStatGrid(split, topName);
        lines = NewStatGrid(split, linesName);
        split->addWidget(top);
        split->addWidget(lines);
        v->addWidget(split);
        return w;
    };
    tsCF = page("tsCF", DBGridCF, "DBGridCF", DBGridCFMX, "DBGridCFMX");
    tsZL = page("tsZL", DBGridZL, "DBGridZL", DBGridZLMX, "DBGridZLMX");
    PageControl1->addTab(tsCF, QStringLiteral("处方(&C)"));
    PageControl1->addTab(tsZL, QStringLiteral("诊疗(&Z)"));
    col->addWidget(PageControl1, 1);

    // Puts a column model between the query's view and the grid and returns it, so that the window
    // can later lay the grid out and find columns by name.
    const auto model = [this](TDBGridEh* grid, GridQuery& q, const QList<StatGridColumn>& cols) {
        auto* m = new StatColumnsModel(this);
        m->setSourceModel(q.view());
        m->setColumns(cols);
        grid->setModel(m);
        return m;
    };
    // The only one of the four grids with a summed column: CFZJE0 is added up, and the label for
    // the total stands under CFLSH0.
    m_cf = model(DBGridCF, QueryCf,
                 {StatCol("BRXM00", "姓名"),
                  StatCol("XB0000", "性别"),
                  StatCol("CSRQ00", "出生日期"),
                  StatCol("GHH000", "挂号号"),
                  StatCol("CFLSH0", "处方号", StatGridColumn::Text, "合计："),
                  StatCol("CFLBMC", "类别"),
                  StatCol("KDRQSJ", "开方日期"),
                  StatCol("CFMC00", "处方第一个药品名称"),
                  StatCol("CFZJE0", "金额", StatGridColumn::Sum),
                  StatCol("KDYSXM", "开单医生"),
                  StatCol("KDKSMC", "开单科室"),
                  StatCol("ZXKSMC", "领药药房"),
                  StatCol("CFZT00", "状态"),
                  StatCol("CXCFH0", "冲销处方号"),
                  StatCol("DJH000", "收费单号"),
                  StatCol("BZ0000", "备注"),
                  StatCol("CFXZ00", "处方性质"),
                  StatCol("FHR000", "复核人"),
                  StatCol("FJFDJH", "相关附加收费单据号"),
                  StatCol("FYR000", "发药人"),
                  StatCol("FYRQSJ", "发药时间"),
                  StatCol("JZRQSJ", "收费时间"),
                  StatCol("LRR000", "录入人"),
                  StatCol("PFR000", "配方人"),
                  StatCol("PSZT00", "皮试状态"),
                  StatCol("SFKSLY", "科室药"),
                  StatCol("THBZ00", "退回标志"),
                  StatCol("ZYDJS0", "中药代煎")});
    m_cfmx = model(DBGridCFMX, QueryCfmx,
                   {StatCol("ZB0000", "组"), StatCol("YPMCGG", "药品名称[规格]"), StatCol("XYYF00", "用法"),
                    StatCol("YPZSL0", "总量"), StatCol("XMYFMC", "细目用法"), StatCol("BZ0000", "备注")});
    m_zl = model(DBGridZL, QueryZl,
                 {StatCol("BRXM00", "姓名"),           StatCol("XB0000", "性别"),         StatCol("CSRQ00", "出生日期"),
                  StatCol("GHH000", "挂号号"),         StatCol("YJDJH0", "医技单号"),     StatCol("ZLXMLB", "类别"),
                  StatCol("KDRQSJ", "开单时间"),       StatCol("ZLXMJC", "诊疗项目简称"), StatCol("ZJE000", "总金额"),
                  StatCol("KDYSXM", "开单医生"),       StatCol("KDKSMC", "开单科室"),     StatCol("ZXKSMC", "执行科室"),
                  StatCol("XMZT00", "状态"),           StatCol("SL0000", "数量"),         StatCol("YJFZH0", "分组号"),
                  StatCol("CXDJH0", "冲销医技单据号"), StatCol("DJH000", "收费单据号"),   StatCol("BZ0000", "备注"),
                  StatCol("YZCFID", "相关处方号"),     StatCol("LRR000", "录入人"),       StatCol("ZXR000", "执行人"),
                  StatCol("JZRQSJ", "收费时间"),       StatCol("ZXRQSJ", "执行时间"),     StatCol("DCBZ00", "来源"),
                  StatCol("ZXSL00", "执行数量")});
    m_zlmx = model(DBGridZLMX, QueryZlmx,
                   {StatCol("YPMCGG", "项目名称"), StatCol("YPZSL0", "数量"), StatCol("BZ0000", "备注")});
    // Each upper grid has its own filter, so filtering one tab leaves the other as it is.
    FilterCf = new TDbGridEhFilter(this);
    FilterCf->DbGridEh = DBGridCF;
    FilterZl = new TDbGridEhFilter(this);
    FilterZl->DbGridEh = DBGridZL;

    connect(TBtnReadICK, &QPushButton::clicked, this,
            [this] { RunGuarded(windowTitle(), [this] { TBtnReadICKClick(); }); });
    connect(TBtnQuery, &QPushButton::clicked, this,
            [this] { RunGuarded(windowTitle(), [this] { TBtnQueryClick(); }); });
    connect(TBtnFilter, &QPushButton::clicked, this, [this] { TBtnFilterClick(); });
    connect(TBtnRefresh, &QPushButton::clicked, this, [this] { TBtnRefreshClick(); });
    connect(TBtnPrint, &QPushButton::clicked, this,
            [this] { RunGuarded(windowTitle(), [this] { TBtnPrintClick(); }); });
    connect(TBtnExit, &QPushButton::clicked, this, [this] { close(); });
    SortStatGridByTitles(DBGridCF, QueryCf);
    SortStatGridByTitles(DBGridZL, QueryZl);
    // The two ticks go together: a range or no dates at all.
    connect(DtpQsrq, &CheckedDatePicker::tickChanged, this, [this](bool on) { DtpJsrq->setChecked(on); });
    connect(DtpJsrq, &CheckedDatePicker::tickChanged, this, [this](bool on) { DtpQsrq->setChecked(on); });
    // textEdited reports only the user's typing. The setText and clear calls made by the card and
    // query code do not raise it, so they do not close the results.
    connect(EdtKH, &QLineEdit::textEdited, this, [this] { closeResults(); });
    EdtKH->installEventFilter(this);
    // Must come after the models are set, because setModel gives the grid a new selection model
    // and a connection to the earlier one would be lost. Rows are followed only when m_hold is 0
    // and the new index is valid; an invalid one appears when the grid loses its rows.
    connect(DBGridCF->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now, const QModelIndex&) {
                if (m_hold == 0 && now.isValid())
                    RunGuarded(windowTitle(), [this] { QueryCfAfterScroll(); });
            });
    connect(DBGridZL->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now, const QModelIndex&) {
                if (m_hold == 0 && now.isValid())
                    RunGuarded(windowTitle(), [this] { QueryZlAfterScroll(); });
            });
}

// The queries are members and go before the grids and column models, which are deleted as
// children. All grids are detached first, then the models from their queries.
TfrmYs_Cfcx::~TfrmYs_Cfcx()
{
    for (TDBGridEh* g : {DBGridCF, DBGridCFMX, DBGridZL, DBGridZLMX})
        g->setModel(nullptr);
    for (StatColumnsModel* m : {m_cf, m_cfmx, m_zl, m_zlmx})
        m->setSourceModel(nullptr);
}

void TfrmYs_Cfcx::showEvent(QShowEvent* e)
{
    TfrmQueryModel::showEvent(e);
    if (m_shown)
        return;
    // Set before FormShow, so the dates are preset on the first show only and the user's range
    // survives a later one.
    m_shown = true;
    FormShow();
}

// Presets the range to today by the server's clock. Only the first date is ticked here; the link
// made in the constructor passes a change of that tick on to the second.
void TfrmYs_Cfcx::FormShow()
{
    const QDate today = ServerNow().date();
    DtpQsrq->setChecked(true);
    DtpQsrq->setDate(today);
    DtpJsrq->setDate(today);
}

// Closes both results, the lines before the rows they belong to, and lays out the four grids again
// so that they follow the closed queries. The filter fields, PatientId and CardNo are not touched.
void TfrmYs_Cfcx::closeResults()
{
    for (GridQuery* q : {&QueryCfmx, &QueryCf, &QueryZlmx, &QueryZl})
        q->Close();
    for (auto [g, m] : {std::pair{DBGridCF, m_cf}, std::pair{DBGridCFMX, m_cfmx}, std::pair{DBGridZL, m_zl},
                        std::pair{DBGridZLMX, m_zlmx}})
        LayStatGrid(g, m);
}

void TfrmYs_Cfcx::TBtnReadICKClick()
{
    QString cardNo, brid, face;
    int emp = 0;
    // A failed read closes the results, whereas an invalid card below only brings a warning and
    // leaves the earlier results and patient in place.
    if (!ReadICCard(QStringLiteral("1"), cardNo, emp, brid, face)) {
        closeResults();
        return;
    }
    // An id that is blank or "0" after trimming names no patient. Without this check the query
    // would run with it.
    if (brid.trimmed().isEmpty() || brid.trimmed() == QStringLiteral("0")) {
        ShowWarning(QStringLiteral("无效卡"));
        return;
    }
    PatientId = brid.trimmed();
    // CardNo and the field receive the same text, because TBtnQueryClick drops the patient when
    // the two differ.
    CardNo = face;
    EdtKH->setText(face);
    TBtnQueryClick();
}

// Passes one key to the magnetic card reader and goes on only when that yields a card. Until then
// each key simply returns, and PatientId and CardNo keep their values.
void TfrmYs_Cfcx::EdtKHKeyPress(QChar key)
{
    const std::optional<MagneticCard> card = ReadMagneticCard(QStringLiteral("1"), QStringLiteral("0"), EdtKH, key);
    if (!card)
        return;
    if (card->patientId.trimmed().isEmpty() || card->patientId.trimmed() == QStringLiteral("0")) {
        ShowWarning(QStringLiteral("无效卡"));
        return;
    }
    PatientId = card->patientId.trimmed();
    // Taken from the field as it stands after the read, so the comparison in TBtnQueryClick finds
    // both equal and keeps the patient.
    CardNo = EdtKH->text();
    TBtnQueryClick();
}

bool TfrmYs_Cfcx::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == EdtKH && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        // Enter becomes CardEnterKey, other keys their first character. Keys without text, such as
        // Shift or the arrows, give a null character and skip the card reader.
        const QChar key = enter ? QChar(CardEnterKey) : (k->text().isEmpty() ? QChar() : k->text().at(0));
        if (!key.isNull())
            RunGuarded(windowTitle(), [this, key] { EdtKHKeyPress(key); });
        // Enter ends here. Other keys travel on to the field, so the reader sees a character
        // before it appears in the text.
        if (enter)
            return true;
    }
    return TfrmQueryModel::eventFilter(watched, e);
}

// Fills both upper grids from one filter and then loads the lines of each first row. It is reached
// from the button and from both card paths, which set PatientId and CardNo beforehand.
void TfrmYs_Cfcx::TBtnQueryClick()
{
    FilterCf->ClearFilter();
    FilterZl->ClearFilter();
    // Ties the patient to the card shown. With CardNo "123" and the field still "123", PatientId
    // is kept; if the user has changed the field to "1234", patient and field are both cleared and
    // the search runs without a patient.
    if (EdtKH->text() != CardNo) {
        CardNo.clear();
        PatientId.clear();
        EdtKH->clear();
    }
    CfcxFilter f;
    f.patientId = PatientId;
    // Unless the workstation setting opens the search to all doctors, it is limited to the
    // employee logged in.
    if (!WsParams.YS_CFZLCXSFCXQBYS)
        f.doctor = Login().CurEmpNo;
    f.byVisitDate = RBtnJz->isChecked();
    f.fromChecked = DtpQsrq->checked();
    f.toChecked = DtpJsrq->checked();
    f.from = DtpQsrq->date();
    f.to = DtpJsrq->date();
    // The lines belong to rows about to be replaced, so they are closed before the upper grids are
    // reloaded.
    QueryCfmx.Close();
    QueryZlmx.Close();
    // Filling a grid and choosing its first row change the current row. While m_hold is above 0
    // these changes load no lines.
    ++m_hold;
    try {
        DbSession& db = StatReadSession();
        // The reader hands its statement to the lambda, which opens it in the grid's query on the
        // same session that the reader was given.
        ReadCfcxPrescriptions(db, f, [&](const SqlStatement& st) { OpenStatQuery(db, QueryCf, st, DBGridCF, m_cf); });
        ReadCfcxRequests(db, f, [&](const SqlStatement& st) { OpenStatQuery(db, QueryZl, st, DBGridZL, m_zl); });
        // Makes the first row current, so that the call after the hold has a row to load lines
        // for. An empty result has no row 0 to choose.
        if (!QueryCf.IsEmpty())
            DBGridCF->setCurrentIndex(m_cf->index(0, m_cf->columnOf(QStringLiteral("CFLSH0"))));
        if (!QueryZl.IsEmpty())
            DBGridZL->setCurrentIndex(m_zl->index(0, m_zl->columnOf(QStringLiteral("YJDJH0"))));
    } catch (...) {
        // The hold must be released on failure too. Left at 1, it would stop every later row
        // change from loading lines. The exception then goes on to the caller.
        --m_hold;
        throw;
    }
    --m_hold;
    // The row changes were ignored during the hold, so the lines are loaded here, once for each
    // tab, including the tab not in view.
    QueryCfAfterScroll();
    QueryZlAfterScroll();
}

// Keeps the lower grid in step with the current prescription. Without a current row or an open
// query it closes the lines, so none remain from an earlier prescription; otherwise it opens them
// by the prescription number of that row.
void TfrmYs_Cfcx::QueryCfAfterScroll()
{
    const int row = StatCurrentRow(DBGridCF);
    if (row < 0 || !QueryCf.Active()) {
        QueryCfmx.Close();
        LayStatGrid(DBGridCFMX, m_cfmx);
        return;
    }
    OpenStatQuery(QueryCfmx,
                  CfcxPrescriptionLinesStatement(StatRowValue(DBGridCF, row, QStringLiteral("cflsh0")).toString()),
                  DBGridCFMX, m_cfmx);
}

// The same for the requests tab, with yjdjh0 as the key to the lines.
void TfrmYs_Cfcx::QueryZlAfterScroll()
{
    const int row = StatCurrentRow(DBGridZL);
    if (row < 0 || !QueryZl.Active()) {
        QueryZlmx.Close();
        LayStatGrid(DBGridZLMX, m_zlmx);
        return;
    }
    OpenStatQuery(QueryZlmx,
                  CfcxRequestLinesStatement(StatRowValue(DBGridZL, row, QStringLiteral("yjdjh0")).toString()),
                  DBGridZLMX, m_zlmx);
}

// Works on the upper grid of the tab in view; the lines below have no filter.
void TfrmYs_Cfcx::TBtnFilterClick()
{
    (PageControl1->currentWidget() == tsCF ? FilterCf : FilterZl)->FilterCurrentColumn();
}

// Only lifts the filters on both tabs, so the rows already loaded show again. It does not query
// the database; newer records need TBtnQueryClick.
void TfrmYs_Cfcx::TBtnRefreshClick()
{
    FilterCf->ClearFilter();
    FilterZl->ClearFilter();
}

// Prints the upper grid of the tab in view, without the lines. The tab also chooses the title
// after the hospital name, and the footer carries the employee logged in and the server's date.
void TfrmYs_Cfcx::TBtnPrintClick()
{
    const bool cf = PageControl1->currentWidget() == tsCF;
    ShowGridReport(cf ? DBGridCF : DBGridZL,
                   Login().HospitalName + (cf ? QStringLiteral("处方查询") : QStringLiteral("诊疗查询")),
                   QStringLiteral("  "),
                   QStringLiteral("制表人:") + Login().CurEmpName + QStringLiteral("               制表时间:") +
                       ServerNow().date().toString(QStringLiteral("yyyy-MM-dd")));
}
