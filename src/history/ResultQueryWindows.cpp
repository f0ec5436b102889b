/*
 * Four query windows that find a patient's earlier requests, results or hospital stays and open
 * the matching reports. A card, a typed number or the calling window supplies the key; the old
 * queries are closed, a main grid is loaded, and its current row then drives the detail grid, the
 * report text, the buttons or the menu. Three of the windows hold back row signals through m_hold
 * while the main grid loads and call their row handler once afterwards. Reports opened for a row
 * take their identifiers from the row that is current at that moment.
 */
#include "history/ResultQueryWindows.h"
#include "requests/RequestReportWindows.h"
#include "common/GuardedStep.h"

#include "db/DataModule.h"
#include "common/DbErrorText.h"
#include "common/OutsideCalls.h"
#include "common/ResultOpening.h"
#include "common/StartupRoutines.h"
#include "common/WsParams.h"
#include "db/DbSession.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"
#include "db/Parameter.h"
#include "db/SqlRoutines.h"
#include "core_ui/ModalDialogs.h"
#include "core_ui/OutsideLinks.h"
#include "core_ui/WindowRegistry.h"
#include "history/HistoryControls.h"
#include "outside/CardReading.h"
#include "widgets/DataGrids.h"
#include "widgets/DbResultModel.h"
#include "widgets/ResultWindows.h"
#include "widgets/RtfCodec.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QVBoxLayout>

#include <memory>

namespace {

QAction* rqAction(QMenu* menu, const char* name, const char* caption)
{
    QAction* a = menu->addAction(QString::fromUtf8(caption));
    a->setObjectName(QLatin1String(name));
    return a;
}

QPushButton* rqButton(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QLatin1String(name));
    // In a dialog, Enter in a line edit also presses an auto-default button. Switching that off
    // keeps Enter from starting a query or closing a window by accident, and leaves returnPressed
    // handlers as the only reaction.
    b->setAutoDefault(false);
    return b;
}

QDateEdit* rqDate(QWidget* parent, const char* name, const QDate& d)
{
    auto* e = new QDateEdit(d, parent);
    e->setObjectName(QLatin1String(name));
    e->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
    e->setCalendarPopup(true);
    return e;
}

// The card's patient; empty when no card was read.
QString rqCardPatient()
{
    QString cardNo, patientId, faceNo;
    int empNo = 0;
    if (!ReadICCard(QStringLiteral("1"), cardNo, empNo, patientId, faceNo))
        return {};
    // Callers have three outcomes to tell apart: empty means the reading gave nothing and they
    // return silently, "0" means a card without a patient and leads to the 无效卡 warning, and other
    // text is the patient's id.
    return patientId.trimmed().isEmpty() ? QStringLiteral("0") : patientId.trimmed();
}

}  // namespace

// ---- 检验检查报告查询 -------------------------------------------------------------------

TFrm_JYJCBGCX::TFrm_JYJCBGCX(DbSession& db, QWidget* parent)
    : TfrmOperateModel(parent), QueryCfzl(&db), QueryCfmx(&db), m_db(db)
{
    setObjectName(QStringLiteral("Frm_JYJCBGCX"));
    setWindowTitle(QStringLiteral("检验检查报告查询"));
    auto* col = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    // The range starts seven days before today as ServerNow gives it. Both ends count in the
    // statement, so the default covers eight calendar days.
    const QDate today = ServerNow().date();
    ui.dtmpckr_KSRQ = rqDate(this, "dtmpckr_KSRQ", today.addDays(-7));
    ui.dtmpckr_JSRQ = rqDate(this, "dtmpckr_JSRQ", today);
    ui.TCMB_XMFL = new QComboBox(this);
    ui.TCMB_XMFL->setObjectName(QStringLiteral("TCMB_XMFL"));
    ui.Edtxm = new QLineEdit(this);
    ui.Edtxm->setObjectName(QStringLiteral("Edtxm"));
    ui.edtNL = new QLineEdit(this);
    ui.edtNL->setObjectName(QStringLiteral("edtNL"));
    ui.Edtxb = new QLineEdit(this);
    ui.Edtxb->setObjectName(QStringLiteral("Edtxb"));
    for (QLineEdit* e : {ui.Edtxm, ui.edtNL, ui.Edtxb})
        e->setReadOnly(true);
    ui.btn1 = rqButton(this, "btn1", "读卡");
    ui.btnFetchData = rqButton(this, "btnFetchData", "就诊查询");
    top->addWidget(new QLabel(QStringLiteral("姓名"), this));
    top->addWidget(ui.Edtxm);
    top->addWidget(new QLabel(QStringLiteral("性别"), this));
    top->addWidget(ui.Edtxb);
    top->addWidget(new QLabel(QStringLiteral("年龄"), this));
    top->addWidget(ui.edtNL);
    top->addWidget(ui.btn1);
    col->addLayout(top);
    auto* range = new QHBoxLayout;
    range->addWidget(new QLabel(QStringLiteral("开单日期"), this));
    range->addWidget(ui.dtmpckr_KSRQ);
    range->addWidget(new QLabel(QStringLiteral("至"), this));
    range->addWidget(ui.dtmpckr_JSRQ);
    range->addWidget(new QLabel(QStringLiteral("项目分类"), this));
    range->addWidget(ui.TCMB_XMFL, 1);
    range->addWidget(ui.btnFetchData);
    col->addLayout(range);

    ui.DBGridEhCfzl = HistoryGrid(this, "DBGridEhCfzl");
    col->addWidget(ui.DBGridEhCfzl, 3);
    ui.DBGridEhCfmx = HistoryGrid(this, "DBGridEhCfmx");
    col->addWidget(ui.DBGridEhCfmx, 1);
    auto* buttons = new QHBoxLayout;
    ui.btnTwbg = rqButton(this, "btnTwbg", "图文报告");
    ui.btnTxll = rqButton(this, "btnTxll", "图像浏览");
    ui.btnWzbg = rqButton(this, "btnWzbg", "文字报告");
    ui.btnJybg = rqButton(this, "btnJybg", "检验报告");
    ui.btnExit = rqButton(this, "btnExit", "退    出");
    buttons->addStretch(1);
    for (QPushButton* b : {ui.btnTwbg, ui.btnTxll, ui.btnWzbg, ui.btnJybg, ui.btnExit})
        buttons->addWidget(b);
    col->addLayout(buttons);

    m_list = new HistoryColumnsModel(this);
    m_list->setSourceModel(QueryCfzl.view());
    // The tick column shows YYBZ00, which PatientRequestsStatement selects as the constant "N".
    // Each freshly loaded row therefore starts unticked.
    HistoryGridColumn tick = HistoryColumn("YYBZ00", " ");
    tick.check = true;
    tick.checkedValue = QStringLiteral("Y");
    tick.uncheckedValue = QStringLiteral("N");
    m_list->setColumns(
        {tick, HistoryColumn("CFLSH0", "单据号"), HistoryColumn("CFLBMC", "类别"), HistoryColumn("CFMC00", "名称"),
         HistoryColumn("SL0000", "数量"), HistoryColumn("CFZJE0", "金额"), HistoryColumn("KDYSXM", "开单医师"),
         HistoryColumn("KDKSMC", "开单科室"), HistoryColumn("ZXKSMC", "执行科室"), HistoryColumn("CFZT00", "状态"),
         HistoryColumn("CXCFH0", "冲销单号"), HistoryColumn("KDRQ00", "开单日期"), HistoryColumn("DJH000", "收费单号"),
         HistoryColumn("RLRY00", "录入人"), HistoryColumn("BZ0000", "备注")});
    ui.DBGridEhCfzl->setModel(m_list);
    m_lines = HistoryListModel(
        ui.DBGridEhCfmx, QueryCfmx.model(),
        {HistoryColumn("YPMCGG", "项目名称"), HistoryColumn("YPZSL0", "数量"), HistoryColumn("BZ0000", "备注")}, this);

    // The selection model is created by setModel, so this connection has to come after it; a later
    // setModel would replace the selection model and leave the handler connected to the old one.
    // The m_hold test skips the row changes that loading the list causes, and an invalid index
    // means no row is current.
    connect(ui.DBGridEhCfzl->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now, const QModelIndex&) {
                if (m_hold == 0 && now.isValid())
                    RunGuarded(windowTitle(), [this] { RowChanged(); });
            });
    connect(ui.btnFetchData, &QPushButton::clicked, this,
            [this] { RunGuarded(windowTitle(), [this] { FetchData(); }); });
    connect(ui.btn1, &QPushButton::clicked, this, [this] { RunGuarded(windowTitle(), [this] { btn1Click(); }); });
    // Escape reads a card in this window, the same as 读卡; closing goes through the 退出 button.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, this, [this] { RunGuarded(windowTitle(), [this] { btn1Click(); }); });
    connect(ui.btnTwbg, &QPushButton::clicked, this, [this] { RunGuarded(windowTitle(), [this] { TwbgClick(); }); });
    connect(ui.btnTxll, &QPushButton::clicked, this, [this] { RunGuarded(windowTitle(), [this] { TxllClick(); }); });
    connect(ui.btnWzbg, &QPushButton::clicked, this, [this] { RunGuarded(windowTitle(), [this] { WzbgClick(); }); });
    connect(ui.btnJybg, &QPushButton::clicked, this, [this] { RunGuarded(windowTitle(), [this] { JybgClick(); }); });
    connect(ui.btnExit, &QPushButton::clicked, this, [this] { close(); });
    // No request is current yet. RowChanged enables the report buttons once a list has been
    // loaded.
    for (QPushButton* b : {ui.btnTwbg, ui.btnTxll, ui.btnWzbg, ui.btnJybg})
        b->setEnabled(false);
}

void TFrm_JYJCBGCX::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    if (m_shown)
        return;
    // Set before the classes are read, so the combo box is filled on the first show only and a
    // later show keeps the user's choice. It also tells FetchData that the class list may be used.
    m_shown = true;
    RunGuarded(windowTitle(), [this] {
        ClassNodes = ItemClassNodes(m_db);
        ui.TCMB_XMFL->clear();
        // Entry i of the combo box stands for ClassNodes[i], and FetchData relies on that. Each
        // node must add exactly one entry, in the same order, and the box must not be sorted. A
        // node without YJBH00 is 全部, one without EJBH00 a top class, and the others are indented
        // below.
        for (const TZLXMInfo& n : ClassNodes) {
            if (n.YJBH00.isEmpty())
                ui.TCMB_XMFL->addItem(QStringLiteral("全部"));
            else if (n.EJBH00.isEmpty())
                ui.TCMB_XMFL->addItem(n.YJBHMC);
            else
                ui.TCMB_XMFL->addItem(QStringLiteral("    ") + n.EJBHMC);
        }
        ui.TCMB_XMFL->setCurrentIndex(ClassNodes.isEmpty() ? -1 : 0);
    });
}

void TFrm_JYJCBGCX::SetEncounterPatient(std::function<DbId()> patient)
{
    // An empty function and a function returning no id are treated alike: the window stays as it
    // is, without a warning.
    const DbId id = patient ? patient() : DbId::none();
    if (!id.isNone())
        RunGuarded(windowTitle(), [this, id] { LoadPatient(id.toString()); });
}

void TFrm_JYJCBGCX::LoadPatient(const QString& patientId)
{
    // The header and both lists are emptied before the id is checked, so nothing of the former
    // patient stays on screen when the new id is unusable.
    ui.Edtxm->clear();
    ui.edtNL->clear();
    ui.Edtxb->clear();
    QueryCfzl.Close();
    QueryCfmx.Close();
    PatientId = patientId.trimmed();
    // Text that isn't a number converts to 0, so this test turns away empty, non-numeric, zero and
    // negative ids alike. PatientId keeps the text, and FetchData repeats the test for the 就诊查询
    // button.
    if (PatientId.toLongLong() <= 0)
        return;
    QString name, age, sex;
    if (!ReadResultPatient(m_db, PatientId, name, age, sex)) {
        // A missing header row is only reported. The requests are still looked up by the id, with
        // the three header fields left empty.
        ShowWarning(QStringLiteral("无此病人信息！"));
    } else {
        ui.Edtxm->setText(name);
        ui.edtNL->setText(age);
        ui.Edtxb->setText(sex);
    }
    FetchData();
}

void TFrm_JYJCBGCX::FetchData()
{
    if (PatientId.toLongLong() <= 0)
        return;
    if (!m_shown) {
        // The classes are read when the window shows; a patient handed in before that is
        // listed without a class condition.
        ClassNodes.clear();
    }
    // An index of -1, as in a box not yet filled, or one beyond ClassNodes gives an empty node,
    // for which PatientRequestsStatement adds no class condition. Changing the class doesn't
    // reload the list by itself; it takes effect at the next fetch.
    const int at = ui.TCMB_XMFL->currentIndex();
    const TZLXMInfo node = at >= 0 && at < ClassNodes.size() ? ClassNodes.at(at) : TZLXMInfo{};
    const SqlStatement st = PatientRequestsStatement(PatientId, ui.dtmpckr_KSRQ->date(), ui.dtmpckr_JSRQ->date(), node);
    {
        // While the hold lives, the row signal of the grid is ignored. The inner block ends it
        // before RowChanged is called, so the detail lines are read once for the final current row
        // and not also during loading.
        RowDisplayHold hold(m_hold);
        QueryCfzl.Close();
        OpenGridList(QueryCfzl, st, ReportSession(), ui.DBGridEhCfzl, m_list);
    }
    // Called even when the list came back empty, because the buttons and the detail grid must then
    // be reset too.
    RowChanged();
}

QString TFrm_JYJCBGCX::rowValue(const char* field) const
{
    return CurrentRowText(QueryCfzl, ui.DBGridEhCfzl, field);
}

void TFrm_JYJCBGCX::RowChanged()
{
    // The image and text reports need ZT0000 to be 2, 3 or 4, while the laboratory report depends
    // on CFLB00 being 4 whatever the state. A row with CFLB00 "4" and ZT0000 "1", for example,
    // enables 检验报告 alone.
    const QString state = rowValue("ZT0000");
    const bool reached = state == QStringLiteral("2") || state == QStringLiteral("3") || state == QStringLiteral("4");
    ui.btnTwbg->setEnabled(reached);
    ui.btnTxll->setEnabled(reached);
    ui.btnWzbg->setEnabled(reached);
    ui.btnJybg->setEnabled(rowValue("CFLB00") == QStringLiteral("4"));
    // The old detail lines go before the check for a current row, so an empty list doesn't keep
    // the lines of the request shown before.
    QueryCfmx.Close();
    if (GridCurrentRow(ui.DBGridEhCfzl) < 0)
        return;
    // The detail lines are tied to the request by CFLSH0 and read through ReportSession, the same
    // session as the list above them.
    QueryCfmx.SQL = QStringLiteral("select * from VW_YS_BSZLMX where cflsh0=?");
    QueryCfmx.Params = {rowValue("CFLSH0")};
    QueryCfmx.Open(ReportSession());
    LayGridColumns(ui.DBGridEhCfmx, m_lines);
}

void TFrm_JYJCBGCX::btn1Click()
{
    const QString patient = rqCardPatient();
    if (patient.isEmpty())
        return;
    // The "0" is caught here because LoadPatient would clear the window and return without a
    // message. Here the patient on screen stays after an invalid card.
    if (patient == QStringLiteral("0")) {
        ShowWarning(QStringLiteral("无效卡"));
        return;
    }
    LoadPatient(patient);
}

void TFrm_JYJCBGCX::TwbgClick()
{
    // This list names its keys differently from the 影像与检验结果查看 window: the visit is GHID00 and the
    // request CFLSH0, where that one has ZYGHID and YJDJH0. The visit class isn't set here.
    ResultRequest r;
    r.visitId = rowValue("GHID00");
    r.requestNo = rowValue("CFLSH0");
    OpenImageTextReport(m_db, r);
}

void TFrm_JYJCBGCX::TxllClick()
{
    ResultRequest r;
    r.visitId = rowValue("GHID00");
    r.requestNo = rowValue("CFLSH0");
    OpenImageBrowse(m_db, r);
}

void TFrm_JYJCBGCX::WzbgClick()
{
    // The helper is a local object with this window as its argument, and it has to outlive the
    // OpenTextReport call that uses it.
    RequestReportWindows windows(this);
    OpenTextReport(m_db, windows, rowValue("CFLSH0"));
}

void TFrm_JYJCBGCX::JybgClick()
{
    // Besides the visit and the request, the laboratory report gets the row's own ICKH00, so it
    // follows the selected request and not the card read last.
    ResultRequest r;
    r.visitId = rowValue("GHID00");
    r.requestNo = rowValue("CFLSH0");
    OpenLabRowReport(m_db, r, rowValue("ICKH00"));
}

// ---- 影像与检验结果查看 -----------------------------------------------------------------

TfrmYS_JYPACSCX::TfrmYS_JYPACSCX(DbSession& db, QWidget* parent) : QDialog(parent), QueryYJ(&db), m_db(db)
{
    setObjectName(QStringLiteral("frmYS_JYPACSCX"));
    setWindowTitle(QStringLiteral("影像与检验结果查看"));
    setModal(true);
    resize(900, 600);
    auto* col = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    ui.cbbLX = new QComboBox(this);
    ui.cbbLX->setObjectName(QStringLiteral("cbbLX"));
    // Query takes index 0 as 检验 and anything else as 影像, so the order of these two entries
    // matters.
    ui.cbbLX->addItems({QStringLiteral("检验"), QStringLiteral("影像")});
    ui.rbMZ = new QRadioButton(QStringLiteral("门诊号"), this);
    ui.rbMZ->setObjectName(QStringLiteral("rbMZ"));
    ui.rbZY = new QRadioButton(QStringLiteral("住院号"), this);
    ui.rbZY->setObjectName(QStringLiteral("rbZY"));
    ui.rbMZ->setChecked(true);
    ui.EdtHm = new QLineEdit(this);
    ui.EdtHm->setObjectName(QStringLiteral("EdtHm"));
    const QDate today = ServerNow().date();
    ui.dtpKsrq = rqDate(this, "dtpKsrq", today.addDays(-30));
    ui.dtpJsrq = rqDate(this, "dtpJsrq", today);
    ui.btnQuery = rqButton(this, "btnQuery", "查询");
    ui.btnReadCard = rqButton(this, "btnReadCard", "读卡");
    ui.btnReadCard->setToolTip(QStringLiteral("Alt+I"));
    ui.btnReadCard->setShortcut(QKeySequence(QStringLiteral("Alt+I")));
    ui.btnExit = rqButton(this, "btnExit", "退出");
    top->addWidget(new QLabel(QStringLiteral("类型"), this));
    top->addWidget(ui.cbbLX);
    top->addWidget(ui.rbMZ);
    top->addWidget(ui.rbZY);
    top->addWidget(ui.EdtHm, 1);
    top->addWidget(ui.dtpKsrq);
    top->addWidget(new QLabel(QStringLiteral("至"), this));
    top->addWidget(ui.dtpJsrq);
    top->addWidget(ui.btnQuery);
    top->addWidget(ui.btnReadCard);
    top->addWidget(ui.btnExit);
    col->addLayout(top);
    ui.DBGridEh1 = HistoryGrid(this, "DBGridEh1");
    col->addWidget(ui.DBGridEh1, 1);

    m_list = HistoryListModel(ui.DBGridEh1, QueryYJ.view(),
                              {HistoryColumn("BRXM00", "病人姓名"), HistoryColumn("XB0000", "性别"),
                               HistoryColumn("ZYHGHH", "住院号/挂号号"), HistoryColumn("KDRQ00", "开单日期"),
                               HistoryColumn("KDSJ00", "开单时间"), HistoryColumn("ZLXMJC", "项目名称"),
                               HistoryColumn("XMZTMC", "项目状态")},
                              this);

    ui.PMenuYj = new QMenu(this);
    ui.PMenuYj->setObjectName(QStringLiteral("PMenuYj"));
    ui.MyTwbg = rqAction(ui.PMenuYj, "MyTwbg", "图文报告");
    ui.MyTxll = rqAction(ui.PMenuYj, "MyTxll", "图象浏览");
    ui.MYwzbg = rqAction(ui.PMenuYj, "MYwzbg", "文字报告");
    ui.MyLis = rqAction(ui.PMenuYj, "MyLis", "LIS检验报告");
    // Builds the request when a menu entry is triggered, not when the menu is set up, so it
    // describes the row current at that time. The class comes from the row's MZZYBZ and not from
    // the radio buttons, which may have been switched since the query.
    const auto request = [this] {
        ResultRequest r;
        r.visitId = rowValue("ZYGHID");
        r.visitClass = rowValue("MZZYBZ");
        r.requestNo = rowValue("YJDJH0");
        return r;
    };
    connect(ui.MyTwbg, &QAction::triggered, this,
            [this, request] { RunGuarded(windowTitle(), [&] { OpenImageTextReport(m_db, request()); }); });
    connect(ui.MyTxll, &QAction::triggered, this,
            [this, request] { RunGuarded(windowTitle(), [&] { OpenImageBrowse(m_db, request()); }); });
    connect(ui.MyLis, &QAction::triggered, this,
            [this, request] { RunGuarded(windowTitle(), [&] { OpenLabReport(m_db, request()); }); });
    connect(ui.MYwzbg, &QAction::triggered, this, [this] {
        RunGuarded(windowTitle(), [this] {
            RequestReportWindows windows(this);
            OpenTextReport(m_db, windows, rowValue("YJDJH0"));
        });
    });
    ui.DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The entries are chosen before the menu opens, as they depend on the current row. For a
    // scroll area such as a grid the signal's position is relative to the viewport, hence the
    // mapping through viewport().
    connect(ui.DBGridEh1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PMenuYjPopup();
        ui.PMenuYj->popup(ui.DBGridEh1->viewport()->mapToGlobal(at));
    });

    // Any change of what is asked closes the list.
    const auto closeList = [this] { QueryYJ.Close(); };
    // Connected after the controls got their first values, so building the window doesn't trigger
    // it. Closing the list prevents rows from an earlier question being read as the answer to the
    // changed one.
    connect(ui.cbbLX, &QComboBox::currentIndexChanged, this, closeList);
    connect(ui.EdtHm, &QLineEdit::textChanged, this, closeList);
    connect(ui.dtpKsrq, &QDateEdit::dateChanged, this, closeList);
    connect(ui.dtpJsrq, &QDateEdit::dateChanged, this, closeList);
    // The button passes no patient, so the search runs on type, number and dates. With an empty
    // number too, it lists the requests of everyone in the date range for the chosen type and
    // visit class.
    connect(ui.btnQuery, &QPushButton::clicked, this,
            [this] { RunGuarded(windowTitle(), [this] { Query(QString()); }); });
    connect(ui.btnReadCard, &QPushButton::clicked, this,
            [this] { RunGuarded(windowTitle(), [this] { btnReadCardClick(); }); });
    connect(ui.btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmYS_JYPACSCX::Query(const QString& patientId)
{
    ResultSearch s;
    s.lab = ui.cbbLX->currentIndex() == 0;
    s.outpatient = ui.rbMZ->isChecked();
    // Passed as typed; ResultSearchStatement trims it and leaves the condition out when nothing
    // remains.
    s.number = ui.EdtHm->text();
    s.patientId = patientId;
    s.from = ui.dtpKsrq->date();
    s.to = ui.dtpJsrq->date();
    QueryYJ.Close();
    OpenGridList(QueryYJ, ResultSearchStatement(s), ReportSession(), ui.DBGridEh1, m_list);
}

void TfrmYS_JYPACSCX::btnReadCardClick()
{
    const QString patient = rqCardPatient();
    if (patient.isEmpty())
        return;
    if (patient == QStringLiteral("0")) {
        ShowWarning(QStringLiteral("无效卡"));
        return;
    }
    // A number left in the field would be combined with the card's patient and could hide that
    // patient's other visits. Clearing it also closes the list through textChanged, so it has to
    // happen before the new query. The date range, the type and the radio buttons still apply.
    ui.EdtHm->clear();
    Query(patient);
}

QString TfrmYS_JYPACSCX::rowValue(const char* field) const
{
    return CurrentRowText(QueryYJ, ui.DBGridEh1, field);
}

void TfrmYS_JYPACSCX::PMenuYjPopup()
{
    // Starts from nothing visible, so leaving early below offers no report when the grid lacks the
    // focus, the query is closed or empty, or no row is current.
    for (QAction* a : ui.PMenuYj->actions())
        a->setVisible(false);
    if (!ui.DBGridEh1->hasFocus() || !QueryYJ.Active() || QueryYJ.IsEmpty() || GridCurrentRow(ui.DBGridEh1) < 0)
        return;
    // LBBH00 "3" gets the two image entries and the text report, "4" the laboratory report. These
    // are the same two codes ResultSearchStatement filters by, so a listed row matches one of
    // them.
    const QString kind = rowValue("LBBH00");
    const bool exam = kind == QStringLiteral("3");
    ui.MyTwbg->setVisible(exam);
    ui.MyTxll->setVisible(exam);
    ui.MYwzbg->setVisible(exam);
    ui.MyLis->setVisible(kind == QStringLiteral("4"));
}

// ---- 检查结果报告查看 -------------------------------------------------------------------

TFrmYS_JCJGCK::TFrmYS_JCJGCK(DbSession& db, QWidget* parent) : TfrmOperateModel(parent), QueryYBG(&db), m_db(db)
{
    setObjectName(QStringLiteral("FrmYS_JCJGCK"));
    setWindowTitle(QStringLiteral("检查结果报告查看"));
    // Read once, when the window is built. CardMode decides the label, the caption of the search
    // button, whether 检查报告 is shown, and whether EnterNumber looks for a card or for a
    // registration number.
    CardMode = WsParams.YK_YYGXH.trimmed() == QStringLiteral("13");
    auto* col = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    ui.Label7 = new QLabel(CardMode ? QStringLiteral("卡 号:") : QStringLiteral("挂号号:"), this);
    ui.Label7->setObjectName(QStringLiteral("Label7"));
    ui.UMEdtZYHGHH = new QLineEdit(this);
    ui.UMEdtZYHGHH->setObjectName(QStringLiteral("UMEdtZYHGHH"));
    ui.Btnsearch = rqButton(this, "Btnsearch", CardMode ? "检验报告" : "查询(&S)");
    ui.ToolButton1 = rqButton(this, "ToolButton1", "检查报告");
    ui.ToolButton1->setVisible(CardMode);
    ui.BtnExit = rqButton(this, "BtnExit", "退出(&X)");
    ui.EdtXm = new QLineEdit(this);
    ui.EdtXm->setObjectName(QStringLiteral("EdtXm"));
    ui.EdtXb = new QLineEdit(this);
    ui.EdtXb->setObjectName(QStringLiteral("EdtXb"));
    ui.EdtNl = new QLineEdit(this);
    ui.EdtNl->setObjectName(QStringLiteral("EdtNl"));
    top->addWidget(ui.Label7);
    top->addWidget(ui.UMEdtZYHGHH);
    top->addWidget(ui.Btnsearch);
    top->addWidget(ui.ToolButton1);
    for (QLineEdit* e : {ui.EdtXm, ui.EdtXb, ui.EdtNl}) {
        e->setReadOnly(true);
        top->addWidget(e);
    }
    top->addStretch(1);
    top->addWidget(ui.BtnExit);
    col->addLayout(top);
    auto* body = new QHBoxLayout;
    ui.DBGridEh1 = HistoryGrid(this, "DBGridEh1");
    body->addWidget(ui.DBGridEh1, 3);
    ui.DBREdtJGBG = new QTextEdit(this);
    ui.DBREdtJGBG->setObjectName(QStringLiteral("DBREdtJGBG"));
    ui.DBREdtJGBG->setReadOnly(true);
    QPalette pal = ui.DBREdtJGBG->palette();
    pal.setColor(QPalette::Base, DelphiColour(WsParams.YS_READONLYCOLOR));
    ui.DBREdtJGBG->setPalette(pal);
    body->addWidget(ui.DBREdtJGBG, 2);
    col->addLayout(body, 1);

    m_list = new HistoryColumnsModel(this);
    m_list->setSourceModel(QueryYBG.view());
    m_list->setColumns({HistoryColumn("MZZYBZ", "门住"), HistoryColumn("ZYHGHH", "住院号门诊号"),
                        HistoryColumn("BRXM00", "姓  名"), HistoryColumn("ZLXMJC", "项目名称"),
                        HistoryColumn("KDKSMC", "开单科室"), HistoryColumn("KDRQ00", "开单日期"),
                        HistoryColumn("KDYSXM", "开单医生"), HistoryColumn("YJDJH0", "医技单号")});
    // The column list is taken out, changed and set again. The first column, MZZYBZ, then shows
    // "0" as 门 and "1" as 住; another value is shown unchanged.
    QList<HistoryGridColumn> cols = m_list->columns();
    cols[0].pick = [](const QString& v) {
        return v == QStringLiteral("0") ? QStringLiteral("门") : v == QStringLiteral("1") ? QStringLiteral("住") : v;
    };
    m_list->setColumns(cols);
    ui.DBGridEh1->setModel(m_list);

    // Has to follow setModel, which creates the selection model that is connected here.
    connect(ui.DBGridEh1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now, const QModelIndex&) {
                if (m_hold == 0 && now.isValid())
                    RunGuarded(windowTitle(), [this] { RowChanged(); });
            });
    connect(ui.UMEdtZYHGHH, &QLineEdit::returnPressed, this,
            [this] { RunGuarded(windowTitle(), [this] { EnterNumber(); }); });
    connect(ui.Btnsearch, &QPushButton::clicked, this,
            [this] { RunGuarded(windowTitle(), [this] { BtnsearchClick(); }); });
    connect(ui.ToolButton1, &QPushButton::clicked, this,
            [this] { RunGuarded(windowTitle(), [this] { ToolButton1Click(); }); });
    connect(ui.BtnExit, &QPushButton::clicked, this, [this] { close(); });
}

void TFrmYS_JCJGCK::EnterNumber()
{
    // Everything shown for the former number is cleared first, so an empty or unknown number
    // leaves an empty window and not another patient's data.
    for (QLineEdit* e : {ui.EdtXm, ui.EdtXb, ui.EdtNl})
        e->clear();
    ui.DBREdtJGBG->clear();
    QueryYBG.Close();
    const QString number = ui.UMEdtZYHGHH->text().trimmed();
    if (number.isEmpty())
        return;
    DbSession& db = m_db;
    // In card mode Enter only fills in name, sex and age through the card's BRID00. The list stays
    // closed, and the reports are reached through the two buttons.
    if (CardMode) {
        DbResult q =
            db.exec({QStringLiteral("select BRXM00,BRXB00,SF_YS_BRNL00(BRCSRQ) BRNL00 from BM_BRXXB0 where BRID00 in "
                                    "(select BRID00 from IC_YHXX00 where ICKH00=?)"),
                     {number}});
        if (q.next()) {
            ui.EdtXm->setText(q.text(0).trimmed());
            ui.EdtXb->setText(q.text(1).trimmed());
            ui.EdtNl->setText(q.text(2).trimmed());
        }
        return;
    }
    // The typed number goes through PadKey with a width of 12 before it is compared with GHH000.
    // The row found supplies GHID00, the key for the list below, along with the header fields.
    DbResult q = db.exec({QStringLiteral("select GHID00,XM0000,XB0000,SF_YS_BRNL00(CSRQ00) BRNL00 from SF_BRXXB0 "
                                         "where GHH000=?"),
                          {PadKey(number, 12)}});
    // An unknown number gives no message; the fields cleared above just stay empty.
    if (!q.next())
        return;
    ui.EdtXm->setText(q.text(1).trimmed());
    ui.EdtXb->setText(q.text(2).trimmed());
    ui.EdtNl->setText(q.text(3).trimmed());
    {
        // Keeps the row signal quiet while the list loads, so that the report text is read once,
        // by the RowChanged call after this block.
        RowDisplayHold hold(m_hold);
        OpenGridList(QueryYBG,
                     {QStringLiteral("select * from vw_yj_yw0000_YBG b where zyghid=? order by kdrq00,kdsj00,yjdjh0"),
                      {q.value(0)}},
                     ReportSession(), ui.DBGridEh1, m_list);
    }
    RowChanged();
}

void TFrmYS_JCJGCK::BtnsearchClick()
{
    // Outside card mode the button does the same as Enter in the number field.
    if (!CardMode) {
        EnterNumber();
        return;
    }
    // 检验报告: the laboratory system's page of the card.
    const QString card = ui.UMEdtZYHGHH->text().trimmed();
    const QString address = WsParams.YS_LISBGWZ.trimmed();
    if (card.isEmpty() || address.isEmpty())
        return;
    // The card number is put in single quotes directly behind the configured address: card 123
    // adds '123'. The configured text therefore has to end exactly where the value belongs.
    OpenWebAddress(QUrl(address + QLatin1Char('\'') + card + QLatin1Char('\'')));
}

void TFrmYS_JCJGCK::ToolButton1Click()
{
    const QString number = ui.UMEdtZYHGHH->text().trimmed();
    // A card number is letters and digits: nothing typed can become another argument of
    // the viewer's command line.
    static const QRegularExpression cardNumber(QStringLiteral("^[A-Za-z0-9]+$"));
    // The pattern asks for at least one character, so an empty field ends here as well.
    if (!cardNumber.match(number).hasMatch())
        return;
    // PACSEXELJ comes first, and PacsViewerCommand is used only when that is empty. With neither
    // configured the button does nothing.
    QString program = WsParams.PACSEXELJ.text();
    if (program.isEmpty())
        program = WsParams.PacsViewerCommand.trimmed();
    if (program.isEmpty())
        return;
    // The configured command line ends where the number is appended; it is split into the
    // program and its arguments, never handed to a shell.
    QStringList words = QProcess::splitCommand(program + number);
    if (words.isEmpty())
        return;
    // The first word is the program and the rest are its arguments. A command "view.exe /card="
    // with number A12 gives view.exe and the single argument /card=A12; if the command ends in a
    // blank, the number becomes an argument of its own.
    const QString exe = words.takeFirst();
    StartOutsideProgram(exe, words);
}

void TFrmYS_JCJGCK::RowChanged()
{
    // Cleared before anything is read, so a row without a stored report shows an empty pane and
    // not the text of the row before it.
    ui.DBREdtJGBG->clear();
    if (!QueryYBG.Active() || GridCurrentRow(ui.DBGridEh1) < 0)
        return;
    StoredTextReport report;
    if (ReadTextReport(m_db, CurrentRowText(QueryYBG, ui.DBGridEh1, "YJDJH0"), report)) {
        // A stored report may be RTF or plain text. RTF is converted into the pane's existing
        // document; other content is decoded as UTF-8 and set as plain text, so markup in it isn't
        // interpreted.
        if (LooksLikeRtf(report.report))
            RtfToDocument(report.report, *ui.DBREdtJGBG->document());
        else
            ui.DBREdtJGBG->setPlainText(QString::fromUtf8(report.report));
    }
}

// ---- 病人住院信息查询 -------------------------------------------------------------------------

TFrmYS_BRZYXXCX::TFrmYS_BRZYXXCX(DbSession& db, QWidget* parent)
    : TfrmOperateModel(parent), QueryZyjl(&db), QueryJcmx(&db), m_db(db)
{
    setObjectName(QStringLiteral("FrmYS_BRZYXXCX"));
    setWindowTitle(QStringLiteral("病人住院信息查询"));
    auto* col = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    ui.BtnDK = rqButton(this, "BtnDK", "读卡");
    ui.BtnCYXJ = rqButton(this, "BtnCYXJ", "出院小结");
    ui.BtnExit = rqButton(this, "BtnExit", "退出(&X)");
    for (QPushButton* b : {ui.BtnDK, ui.BtnCYXJ, ui.BtnExit})
        tools->addWidget(b);
    tools->addStretch(1);
    col->addLayout(tools);
    col->addWidget(new QLabel(QStringLiteral("住院记录"), this));
    ui.DBGridEhZyjl = HistoryGrid(this, "DBGridEhZyjl");
    col->addWidget(ui.DBGridEhZyjl, 2);
    col->addWidget(new QLabel(QStringLiteral("检查记录"), this));
    ui.DBGridEhJcmx = HistoryGrid(this, "DBGridEhJcmx");
    col->addWidget(ui.DBGridEhJcmx, 3);

    m_stays = HistoryListModel(ui.DBGridEhZyjl, QueryZyjl.model(),
                               {HistoryColumn("ZYH000", "住院号"), HistoryColumn("XM0000", "姓名"),
                                HistoryColumn("XB0000", "性别"), HistoryColumn("RYRQ00", "入院日期"),
                                HistoryColumn("CYRQ00", "出院日期"), HistoryColumn("YSXM00", "医生姓名"),
                                HistoryColumn("KSMC00", "科室名称")},
                               this);
    m_exams = new HistoryColumnsModel(this);
    m_exams->setSourceModel(QueryJcmx.model());
    // The report state (BGZT00) stays in the rows, not on the screen.
    m_exams->setColumns({HistoryColumn("KDRQ00", "开单日期"), HistoryColumn("ZLXMJC", "项目名称"),
                         HistoryColumn("SL0000", "数量"), HistoryColumn("KDYSXM", "开单医生"),
                         HistoryColumn("XMZT00", "状态"), HistoryColumn("WZBG00", "文字报告"),
                         HistoryColumn("TXBG00", "图像")});
    ui.DBGridEhJcmx->setModel(m_exams);

    ui.PmnuJYDDY = new QMenu(this);
    ui.PmnuJYDDY->setObjectName(QStringLiteral("PmnuJYDDY"));
    ui.MyTwbg = rqAction(ui.PmnuJYDDY, "MyTwbg", "图文报告");
    ui.MyTxll = rqAction(ui.PmnuJYDDY, "MyTxll", "图象浏览");
    ui.MyLis = rqAction(ui.PmnuJYDDY, "MyLis", "LIS检验报告");
    // The numbers are the kinds ReportClick tells apart: 0 the image and text report, 1 the image
    // browser, and any other the laboratory report.
    connect(ui.MyTwbg, &QAction::triggered, this, [this] { RunGuarded(windowTitle(), [this] { ReportClick(0); }); });
    connect(ui.MyTxll, &QAction::triggered, this, [this] { RunGuarded(windowTitle(), [this] { ReportClick(1); }); });
    connect(ui.MyLis, &QAction::triggered, this, [this] { RunGuarded(windowTitle(), [this] { ReportClick(2); }); });
    ui.DBGridEhJcmx->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui.DBGridEhJcmx, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { ui.PmnuJYDDY->popup(ui.DBGridEhJcmx->viewport()->mapToGlobal(at)); });

    // The upper grid drives the lower one: a new current stay reloads its examinations. The
    // connection needs the selection model that HistoryListModel's grid has by now, so it stays
    // below the model setup.
    connect(ui.DBGridEhZyjl->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now, const QModelIndex&) {
                if (m_hold == 0 && now.isValid())
                    RunGuarded(windowTitle(), [this] { StayChanged(); });
            });
    // A click on any cell arrives here; ExamCellClicked reacts only to the two columns that stand
    // for a page.
    connect(ui.DBGridEhJcmx, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { RunGuarded(windowTitle(), [this, index] { ExamCellClicked(index); }); });
    connect(ui.BtnDK, &QPushButton::clicked, this, [this] { RunGuarded(windowTitle(), [this] { BtnDKClick(); }); });
    connect(ui.BtnCYXJ, &QPushButton::clicked, this, [this] { RunGuarded(windowTitle(), [this] { BtnCYXJClick(); }); });
    connect(ui.BtnExit, &QPushButton::clicked, this, [this] { close(); });
}

QString TFrmYS_BRZYXXCX::stayValue(const char* field) const
{
    return CurrentRowText(QueryZyjl, ui.DBGridEhZyjl, field);
}

QString TFrmYS_BRZYXXCX::examValue(const char* field) const
{
    return CurrentRowText(QueryJcmx, ui.DBGridEhJcmx, field);
}

void TFrmYS_BRZYXXCX::BtnDKClick()
{
    const QString patient = rqCardPatient();
    if (patient.isEmpty())
        return;
    // Unlike the other windows, the "0" of a card without a patient is passed on, because
    // LoadPatient gives the warning itself.
    LoadPatient(patient);
}

void TFrmYS_BRZYXXCX::LoadPatient(const QString& patientId)
{
    // Both lists are closed before the id is checked, so after an invalid card no stays or
    // examinations of the former patient remain.
    QueryJcmx.Close();
    QueryZyjl.Close();
    PatientId = patientId.trimmed();
    if (PatientId.isEmpty() || PatientId == QStringLiteral("0")) {
        ShowWarning(QStringLiteral("无效卡"));
        return;
    }
    {
        // Without the hold, loading the stays could read the examinations through the row signal
        // and then again through StayChanged below.
        RowDisplayHold hold(m_hold);
        OpenGridList(QueryZyjl,
                     {QStringLiteral("select * from VW_YS_BRZYJL where BRID00=? order by RYRQ00 desc"),
                      {NumberOrNull(PatientId)}},
                     m_db, ui.DBGridEhZyjl, m_stays);
    }
    // Needed because the signal was held back; with no stay found it leaves the lower list closed.
    StayChanged();
}

void TFrmYS_BRZYXXCX::StayChanged()
{
    // Closed first, so a missing stay doesn't leave the examinations of another one on screen.
    QueryJcmx.Close();
    const QString stay = stayValue("ZYID00");
    if (stay.isEmpty())
        return;
    QueryJcmx.SQL = QStringLiteral("select * from VW_YS_ZYJCMX where ZYID00=? order by KDRQ00");
    QueryJcmx.Params = {NumberOrNull(stay)};
    QueryJcmx.Open();
    // Lays out the columns again for the newly opened rows, as this query is opened directly and
    // not through OpenGridList.
    LayGridColumns(ui.DBGridEhJcmx, m_exams);
}

void TFrmYS_BRZYXXCX::ExamCellClicked(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // Goes by the field behind the column and not by its position, so the columns can be
    // rearranged. WZBG00 leads to the address in WZURL0 and TXBG00 to the one in YXURL0; other
    // columns end here.
    const QString field = m_exams->fieldOf(index.column());
    const char* address = field.compare(QLatin1String("WZBG00"), Qt::CaseInsensitive) == 0   ? "WZURL0"
                          : field.compare(QLatin1String("TXBG00"), Qt::CaseInsensitive) == 0 ? "YXURL0"
                                                                                             : nullptr;
    if (!address)
        return;
    // The address is taken from the clicked row by its index, so it doesn't depend on which row is
    // current. An empty one means there is no page to show, and the click is ignored.
    const QString url = CellText(GridRowValue(ui.DBGridEhJcmx, index.row(), QLatin1String(address)));
    if (url.isEmpty())
        return;
    // The window is created by its registered name and owned by the unique_ptr, which deletes it
    // when this method ends. Having this window as its parent does no harm, since a deleted child
    // leaves its parent's list.
    std::unique_ptr<QWidget> window(CreateRegisteredWindow(QStringLiteral("TFrmYS_OSZJYY"), this));
    auto* dialog = qobject_cast<QDialog*>(window.get());
    // The cast fails both when nothing was created and when the window isn't a dialog; RunModal
    // needs a dialog, so both cases end with the error message.
    if (!dialog) {
        ShowError(UnregisteredWindowText(QStringLiteral("FrmYS_OSZJYY")));
        return;
    }
    // The page and the caption are handed over as dynamic properties, which spares this file the
    // dialog's own type. They are set before RunModal, because that call lasts as long as the
    // dialog is open.
    dialog->setProperty("PageUrl", url);
    dialog->setProperty("PageCaption", QStringLiteral("检查检验结果") + url);
    dialog->resize(700, 600);
    RunModal(dialog);
}

void TFrmYS_BRZYXXCX::ReportClick(int kind)
{
    ResultRequest r;
    // The visit comes from the stay in the upper grid and the request from the examination in the
    // lower one. The class is fixed to "1", the value that stands for 住 in the other lists, as
    // only hospital stays are shown here.
    r.visitId = stayValue("ZYID00");
    r.visitClass = QStringLiteral("1");
    // The request number is filled in only while the examination grid has the focus. Otherwise the
    // report is asked for with the stay alone.
    r.requestNo = ui.DBGridEhJcmx->hasFocus() ? examValue("YJDJH0") : QString();
    if (kind == 0)
        OpenImageTextReport(m_db, r);
    else if (kind == 1)
        OpenImageBrowse(m_db, r);
    else
        OpenLabReport(m_db, r);
}

void TFrmYS_BRZYXXCX::BtnCYXJClick()
{
    const QString stay = stayValue("ZYID00");
    if (stay.isEmpty())
        return;
    // The parameter name and the stay's ZYID00 are appended to the configured address, so stay 42
    // adds zyid00=42. The configured text must already end with the character that introduces a
    // parameter.
    OpenWebAddress(QUrl(WsParams.YS_BRCYXJURL.trimmed() + QStringLiteral("zyid00=") + stay));
}
