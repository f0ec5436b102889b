#include "history/ResultQueryWindows.h"

#include "common/DbErrorText.h"
#include "common/OutsideCalls.h"
#include "common/ResultOpening.h"
#include "common/StartupRoutines.h"
#include "common/WsParams.h"
#include "core/DataModule.h"
#include "core/DbError.h"
#include "core/MessageBoxes.h"
#include "core/Parameter.h"
#include "core/SqlRoutines.h"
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

DbSession& rqSession()
{
    if (!frmDB)
        throw DbError(QStringLiteral("数据库没有连接"));
    return frmDB->DBHis;
}

THistoryColumn rqColumn(const char* field, const char* title)
{
    THistoryColumn c;
    c.field = QLatin1String(field);
    c.title = QString::fromUtf8(title);
    return c;
}

TDBGridEh* rqGrid(QWidget* parent, const char* name)
{
    auto* g = new TDBGridEh(parent);
    g->setObjectName(QLatin1String(name));
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->setDefaultSectionSize(22);
    return g;
}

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

QString rqText(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

// The report windows of the result queries, each run modally for one report.
class TQueryResultWindows : public IResultWindows {
public:
    explicit TQueryResultWindows(QWidget* owner) : m_owner(owner) {}
    void ShowTextReport(const TTextReport& report) override
    {
        TFrmYs_wzbg window(m_owner);
        window.ShowReport(report.findings, report.conclusion, report.report);
        RunModal(&window);
    }
    void ShowExamReport(const TTextReport& report) override
    {
        TfrmYs_JCBG window(m_owner);
        window.ShowReport(report.report);
        RunModal(&window);
    }

private:
    QWidget* m_owner;
};

// The card's patient; empty when no card was read.
QString rqCardPatient()
{
    QString cardNo, patientId, faceNo;
    int empNo = 0;
    if (!ReadICCard(QStringLiteral("1"), cardNo, empNo, patientId, faceNo))
        return {};
    return patientId.trimmed().isEmpty() ? QStringLiteral("0") : patientId.trimmed();
}

}  // namespace

// ---- 检验检查报告查询 -------------------------------------------------------------------

template <class F> void TFrm_JYJCBGCX::guarded(F&& step)
{
    try {
        step();
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}

TFrm_JYJCBGCX::TFrm_JYJCBGCX(QWidget* parent) : TfrmOperateModel(parent)
{
    setObjectName(QStringLiteral("Frm_JYJCBGCX"));
    setWindowTitle(QStringLiteral("检验检查报告查询"));
    auto* col = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    const QDate today = ServerNow().date();
    dtmpckr_KSRQ = rqDate(this, "dtmpckr_KSRQ", today.addDays(-7));
    dtmpckr_JSRQ = rqDate(this, "dtmpckr_JSRQ", today);
    TCMB_XMFL = new QComboBox(this);
    TCMB_XMFL->setObjectName(QStringLiteral("TCMB_XMFL"));
    Edtxm = new QLineEdit(this);
    Edtxm->setObjectName(QStringLiteral("Edtxm"));
    edtNL = new QLineEdit(this);
    edtNL->setObjectName(QStringLiteral("edtNL"));
    Edtxb = new QLineEdit(this);
    Edtxb->setObjectName(QStringLiteral("Edtxb"));
    for (QLineEdit* e : {Edtxm, edtNL, Edtxb})
        e->setReadOnly(true);
    btn1 = rqButton(this, "btn1", "读卡");
    btnFetchData = rqButton(this, "btnFetchData", "就诊查询");
    top->addWidget(new QLabel(QStringLiteral("姓名"), this));
    top->addWidget(Edtxm);
    top->addWidget(new QLabel(QStringLiteral("性别"), this));
    top->addWidget(Edtxb);
    top->addWidget(new QLabel(QStringLiteral("年龄"), this));
    top->addWidget(edtNL);
    top->addWidget(btn1);
    col->addLayout(top);
    auto* range = new QHBoxLayout;
    range->addWidget(new QLabel(QStringLiteral("开单日期"), this));
    range->addWidget(dtmpckr_KSRQ);
    range->addWidget(new QLabel(QStringLiteral("至"), this));
    range->addWidget(dtmpckr_JSRQ);
    range->addWidget(new QLabel(QStringLiteral("项目分类"), this));
    range->addWidget(TCMB_XMFL, 1);
    range->addWidget(btnFetchData);
    col->addLayout(range);

    DBGridEhCfzl = rqGrid(this, "DBGridEhCfzl");
    col->addWidget(DBGridEhCfzl, 3);
    DBGridEhCfmx = rqGrid(this, "DBGridEhCfmx");
    col->addWidget(DBGridEhCfmx, 1);
    auto* buttons = new QHBoxLayout;
    btnTwbg = rqButton(this, "btnTwbg", "图文报告");
    btnTxll = rqButton(this, "btnTxll", "图像浏览");
    btnWzbg = rqButton(this, "btnWzbg", "文字报告");
    btnJybg = rqButton(this, "btnJybg", "检验报告");
    btnExit = rqButton(this, "btnExit", "退    出");
    buttons->addStretch(1);
    for (QPushButton* b : {btnTwbg, btnTxll, btnWzbg, btnJybg, btnExit})
        buttons->addWidget(b);
    col->addLayout(buttons);

    m_list = new THistoryColumnsModel(this);
    m_list->setSourceModel(QueryCfzl.view());
    THistoryColumn tick = rqColumn("YYBZ00", " ");
    tick.check = true;
    tick.checkedValue = QStringLiteral("Y");
    tick.uncheckedValue = QStringLiteral("N");
    m_list->setColumns({tick, rqColumn("CFLSH0", "单据号"), rqColumn("CFLBMC", "类别"), rqColumn("CFMC00", "名称"),
                        rqColumn("SL0000", "数量"), rqColumn("CFZJE0", "金额"), rqColumn("KDYSXM", "开单医师"),
                        rqColumn("KDKSMC", "开单科室"), rqColumn("ZXKSMC", "执行科室"), rqColumn("CFZT00", "状态"),
                        rqColumn("CXCFH0", "冲销单号"), rqColumn("KDRQ00", "开单日期"), rqColumn("DJH000", "收费单号"),
                        rqColumn("RLRY00", "录入人"), rqColumn("BZ0000", "备注")});
    DBGridEhCfzl->setModel(m_list);
    m_lines = new THistoryColumnsModel(this);
    m_lines->setSourceModel(QueryCfmx.model());
    m_lines->setColumns({rqColumn("YPMCGG", "项目名称"), rqColumn("YPZSL0", "数量"), rqColumn("BZ0000", "备注")});
    DBGridEhCfmx->setModel(m_lines);

    connect(DBGridEhCfzl->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now, const QModelIndex&) {
                if (m_hold == 0 && now.isValid())
                    guarded([this] { RowChanged(); });
            });
    connect(btnFetchData, &QPushButton::clicked, this, [this] { guarded([this] { FetchData(); }); });
    connect(btn1, &QPushButton::clicked, this, [this] { guarded([this] { btn1Click(); }); });
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, this, [this] { guarded([this] { btn1Click(); }); });
    connect(btnTwbg, &QPushButton::clicked, this, [this] { guarded([this] { TwbgClick(); }); });
    connect(btnTxll, &QPushButton::clicked, this, [this] { guarded([this] { TxllClick(); }); });
    connect(btnWzbg, &QPushButton::clicked, this, [this] { guarded([this] { WzbgClick(); }); });
    connect(btnJybg, &QPushButton::clicked, this, [this] { guarded([this] { JybgClick(); }); });
    connect(btnExit, &QPushButton::clicked, this, [this] { close(); });
    for (QPushButton* b : {btnTwbg, btnTxll, btnWzbg, btnJybg})
        b->setEnabled(false);
}

void TFrm_JYJCBGCX::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    guarded([this] {
        ClassNodes = ItemClassNodes(rqSession());
        TCMB_XMFL->clear();
        for (const TZLXMInfo& n : ClassNodes) {
            if (n.YJBH00.isEmpty())
                TCMB_XMFL->addItem(QStringLiteral("全部"));
            else if (n.EJBH00.isEmpty())
                TCMB_XMFL->addItem(n.YJBHMC);
            else
                TCMB_XMFL->addItem(QStringLiteral("    ") + n.EJBHMC);
        }
        TCMB_XMFL->setCurrentIndex(ClassNodes.isEmpty() ? -1 : 0);
    });
}

void TFrm_JYJCBGCX::SetEncounterPatient(std::function<DbId()> patient)
{
    const DbId id = patient ? patient() : DbId::none();
    if (!id.isNone())
        guarded([this, id] { LoadPatient(id.toString()); });
}

void TFrm_JYJCBGCX::LoadPatient(const QString& patientId)
{
    Edtxm->clear();
    edtNL->clear();
    Edtxb->clear();
    QueryCfzl.Close();
    QueryCfmx.Close();
    PatientId = patientId.trimmed();
    if (PatientId.toLongLong() <= 0)
        return;
    QString name, age, sex;
    if (!ReadResultPatient(rqSession(), PatientId, name, age, sex)) {
        ShowWarning(QStringLiteral("无此病人信息！"));
    } else {
        Edtxm->setText(name);
        edtNL->setText(age);
        Edtxb->setText(sex);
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
    const int at = TCMB_XMFL->currentIndex();
    const TZLXMInfo node = at >= 0 && at < ClassNodes.size() ? ClassNodes.at(at) : TZLXMInfo{};
    const THistoryStatement st = PatientRequestsStatement(PatientId, dtmpckr_KSRQ->date(), dtmpckr_JSRQ->date(), node);
    ++m_hold;
    try {
        QueryCfzl.Close();
        QueryCfzl.SQL = st.sql;
        QueryCfzl.Params = st.values;
        QueryCfzl.Open();
        LayGridColumns(DBGridEhCfzl, m_list);
        if (!QueryCfzl.IsEmpty())
            SetGridCurrentRow(DBGridEhCfzl, 0);
    } catch (...) {
        --m_hold;
        throw;
    }
    --m_hold;
    RowChanged();
}

QString TFrm_JYJCBGCX::rowValue(const char* field) const
{
    const int row = GridCurrentRow(DBGridEhCfzl);
    if (!QueryCfzl.Active() || row < 0)
        return {};
    return rqText(GridRowValue(DBGridEhCfzl, row, QLatin1String(field)));
}

void TFrm_JYJCBGCX::RowChanged()
{
    const QString state = rowValue("ZT0000");
    const bool reached = state == QStringLiteral("2") || state == QStringLiteral("3") || state == QStringLiteral("4");
    btnTwbg->setEnabled(reached);
    btnTxll->setEnabled(reached);
    btnWzbg->setEnabled(reached);
    btnJybg->setEnabled(rowValue("CFLB00") == QStringLiteral("4"));
    QueryCfmx.Close();
    if (GridCurrentRow(DBGridEhCfzl) < 0)
        return;
    QueryCfmx.SQL = QStringLiteral("select * from VW_YS_BSZLMX where cflsh0=?");
    QueryCfmx.Params = {rowValue("CFLSH0")};
    QueryCfmx.Open();
    LayGridColumns(DBGridEhCfmx, m_lines);
}

void TFrm_JYJCBGCX::btn1Click()
{
    const QString patient = rqCardPatient();
    if (patient.isEmpty())
        return;
    if (patient == QStringLiteral("0")) {
        ShowWarning(QStringLiteral("无效卡"));
        return;
    }
    LoadPatient(patient);
}

void TFrm_JYJCBGCX::TwbgClick()
{
    TResultRequest r;
    r.visitId = rowValue("GHID00");
    r.requestNo = rowValue("CFLSH0");
    OpenImageTextReport(rqSession(), r);
}

void TFrm_JYJCBGCX::TxllClick()
{
    TResultRequest r;
    r.visitId = rowValue("GHID00");
    r.requestNo = rowValue("CFLSH0");
    OpenImageBrowse(rqSession(), r);
}

void TFrm_JYJCBGCX::WzbgClick()
{
    TQueryResultWindows windows(this);
    OpenTextReport(rqSession(), windows, rowValue("CFLSH0"));
}

void TFrm_JYJCBGCX::JybgClick()
{
    TResultRequest r;
    r.visitId = rowValue("GHID00");
    r.requestNo = rowValue("CFLSH0");
    OpenLabRowReport(rqSession(), r, rowValue("ICKH00"));
}

// ---- 影像与检验结果查看 -----------------------------------------------------------------

template <class F> void TfrmYS_JYPACSCX::guarded(F&& step)
{
    try {
        step();
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}

TfrmYS_JYPACSCX::TfrmYS_JYPACSCX(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmYS_JYPACSCX"));
    setWindowTitle(QStringLiteral("影像与检验结果查看"));
    setModal(true);
    resize(900, 600);
    auto* col = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    cbbLX = new QComboBox(this);
    cbbLX->setObjectName(QStringLiteral("cbbLX"));
    cbbLX->addItems({QStringLiteral("检验"), QStringLiteral("影像")});
    rbMZ = new QRadioButton(QStringLiteral("门诊号"), this);
    rbMZ->setObjectName(QStringLiteral("rbMZ"));
    rbZY = new QRadioButton(QStringLiteral("住院号"), this);
    rbZY->setObjectName(QStringLiteral("rbZY"));
    rbMZ->setChecked(true);
    EdtHm = new QLineEdit(this);
    EdtHm->setObjectName(QStringLiteral("EdtHm"));
    const QDate today = ServerNow().date();
    dtpKsrq = rqDate(this, "dtpKsrq", today.addDays(-30));
    dtpJsrq = rqDate(this, "dtpJsrq", today);
    btnQuery = rqButton(this, "btnQuery", "查询");
    btnReadCard = rqButton(this, "btnReadCard", "读卡");
    btnReadCard->setToolTip(QStringLiteral("Alt+I"));
    btnReadCard->setShortcut(QKeySequence(QStringLiteral("Alt+I")));
    btnExit = rqButton(this, "btnExit", "退出");
    top->addWidget(new QLabel(QStringLiteral("类型"), this));
    top->addWidget(cbbLX);
    top->addWidget(rbMZ);
    top->addWidget(rbZY);
    top->addWidget(EdtHm, 1);
    top->addWidget(dtpKsrq);
    top->addWidget(new QLabel(QStringLiteral("至"), this));
    top->addWidget(dtpJsrq);
    top->addWidget(btnQuery);
    top->addWidget(btnReadCard);
    top->addWidget(btnExit);
    col->addLayout(top);
    DBGridEh1 = rqGrid(this, "DBGridEh1");
    col->addWidget(DBGridEh1, 1);

    m_list = new THistoryColumnsModel(this);
    m_list->setSourceModel(QueryYJ.view());
    m_list->setColumns({rqColumn("BRXM00", "病人姓名"), rqColumn("XB0000", "性别"), rqColumn("ZYHGHH", "住院号/挂号号"),
                        rqColumn("KDRQ00", "开单日期"), rqColumn("KDSJ00", "开单时间"), rqColumn("ZLXMJC", "项目名称"),
                        rqColumn("XMZTMC", "项目状态")});
    DBGridEh1->setModel(m_list);

    PMenuYj = new QMenu(this);
    PMenuYj->setObjectName(QStringLiteral("PMenuYj"));
    MyTwbg = rqAction(PMenuYj, "MyTwbg", "图文报告");
    MyTxll = rqAction(PMenuYj, "MyTxll", "图象浏览");
    MYwzbg = rqAction(PMenuYj, "MYwzbg", "文字报告");
    MyLis = rqAction(PMenuYj, "MyLis", "LIS检验报告");
    const auto request = [this] {
        TResultRequest r;
        r.visitId = rowValue("ZYGHID");
        r.visitClass = rowValue("MZZYBZ");
        r.requestNo = rowValue("YJDJH0");
        return r;
    };
    connect(MyTwbg, &QAction::triggered, this, [this, request] { guarded([&] { OpenImageTextReport(rqSession(), request()); }); });
    connect(MyTxll, &QAction::triggered, this, [this, request] { guarded([&] { OpenImageBrowse(rqSession(), request()); }); });
    connect(MyLis, &QAction::triggered, this, [this, request] { guarded([&] { OpenLabReport(rqSession(), request()); }); });
    connect(MYwzbg, &QAction::triggered, this, [this] {
        guarded([this] {
            TQueryResultWindows windows(this);
            OpenTextReport(rqSession(), windows, rowValue("YJDJH0"));
        });
    });
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PMenuYjPopup();
        PMenuYj->popup(DBGridEh1->viewport()->mapToGlobal(at));
    });

    // Any change of what is asked closes the list.
    const auto closeList = [this] { QueryYJ.Close(); };
    connect(cbbLX, &QComboBox::currentIndexChanged, this, closeList);
    connect(EdtHm, &QLineEdit::textChanged, this, closeList);
    connect(dtpKsrq, &QDateEdit::dateChanged, this, closeList);
    connect(dtpJsrq, &QDateEdit::dateChanged, this, closeList);
    connect(btnQuery, &QPushButton::clicked, this, [this] { guarded([this] { Query(QString()); }); });
    connect(btnReadCard, &QPushButton::clicked, this, [this] { guarded([this] { btnReadCardClick(); }); });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmYS_JYPACSCX::Query(const QString& patientId)
{
    TResultSearch s;
    s.lab = cbbLX->currentIndex() == 0;
    s.outpatient = rbMZ->isChecked();
    s.number = EdtHm->text();
    s.patientId = patientId;
    s.from = dtpKsrq->date();
    s.to = dtpJsrq->date();
    const THistoryStatement st = ResultSearchStatement(s);
    QueryYJ.Close();
    QueryYJ.SQL = st.sql;
    QueryYJ.Params = st.values;
    QueryYJ.Open();
    LayGridColumns(DBGridEh1, m_list);
    if (!QueryYJ.IsEmpty())
        SetGridCurrentRow(DBGridEh1, 0);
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
    EdtHm->clear();
    Query(patient);
}

QString TfrmYS_JYPACSCX::rowValue(const char* field) const
{
    const int row = GridCurrentRow(DBGridEh1);
    if (!QueryYJ.Active() || row < 0)
        return {};
    return rqText(GridRowValue(DBGridEh1, row, QLatin1String(field)));
}

void TfrmYS_JYPACSCX::PMenuYjPopup()
{
    for (QAction* a : PMenuYj->actions())
        a->setVisible(false);
    if (!DBGridEh1->hasFocus() || !QueryYJ.Active() || QueryYJ.IsEmpty() || GridCurrentRow(DBGridEh1) < 0)
        return;
    const QString kind = rowValue("LBBH00");
    const bool exam = kind == QStringLiteral("3");
    MyTwbg->setVisible(exam);
    MyTxll->setVisible(exam);
    MYwzbg->setVisible(exam);
    MyLis->setVisible(kind == QStringLiteral("4"));
}

// ---- 检查结果报告查看 -------------------------------------------------------------------

template <class F> void TFrmYS_JCJGCK::guarded(F&& step)
{
    try {
        step();
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}

TFrmYS_JCJGCK::TFrmYS_JCJGCK(QWidget* parent) : TfrmOperateModel(parent)
{
    setObjectName(QStringLiteral("FrmYS_JCJGCK"));
    setWindowTitle(QStringLiteral("检查结果报告查看"));
    CardMode = WsParams.YK_YYGXH.trimmed() == QStringLiteral("13");
    auto* col = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    Label7 = new QLabel(CardMode ? QStringLiteral("卡 号:") : QStringLiteral("挂号号:"), this);
    Label7->setObjectName(QStringLiteral("Label7"));
    UMEdtZYHGHH = new QLineEdit(this);
    UMEdtZYHGHH->setObjectName(QStringLiteral("UMEdtZYHGHH"));
    Btnsearch = rqButton(this, "Btnsearch", CardMode ? "检验报告" : "查询(&S)");
    ToolButton1 = rqButton(this, "ToolButton1", "检查报告");
    ToolButton1->setVisible(CardMode);
    BtnExit = rqButton(this, "BtnExit", "退出(&X)");
    EdtXm = new QLineEdit(this);
    EdtXm->setObjectName(QStringLiteral("EdtXm"));
    EdtXb = new QLineEdit(this);
    EdtXb->setObjectName(QStringLiteral("EdtXb"));
    EdtNl = new QLineEdit(this);
    EdtNl->setObjectName(QStringLiteral("EdtNl"));
    top->addWidget(Label7);
    top->addWidget(UMEdtZYHGHH);
    top->addWidget(Btnsearch);
    top->addWidget(ToolButton1);
    for (QLineEdit* e : {EdtXm, EdtXb, EdtNl}) {
        e->setReadOnly(true);
        top->addWidget(e);
    }
    top->addStretch(1);
    top->addWidget(BtnExit);
    col->addLayout(top);
    auto* body = new QHBoxLayout;
    DBGridEh1 = rqGrid(this, "DBGridEh1");
    body->addWidget(DBGridEh1, 3);
    DBREdtJGBG = new QTextEdit(this);
    DBREdtJGBG->setObjectName(QStringLiteral("DBREdtJGBG"));
    DBREdtJGBG->setReadOnly(true);
    QPalette pal = DBREdtJGBG->palette();
    pal.setColor(QPalette::Base, DelphiColour(WsParams.YS_READONLYCOLOR));
    DBREdtJGBG->setPalette(pal);
    body->addWidget(DBREdtJGBG, 2);
    col->addLayout(body, 1);

    m_list = new THistoryColumnsModel(this);
    m_list->setSourceModel(QueryYBG.view());
    m_list->setColumns({rqColumn("MZZYBZ", "门住"), rqColumn("ZYHGHH", "住院号门诊号"), rqColumn("BRXM00", "姓  名"),
                        rqColumn("ZLXMJC", "项目名称"), rqColumn("KDKSMC", "开单科室"), rqColumn("KDRQ00", "开单日期"),
                        rqColumn("KDYSXM", "开单医生"), rqColumn("YJDJH0", "医技单号")});
    QList<THistoryColumn> cols = m_list->columns();
    cols[0].pick = [](const QString& v) {
        return v == QStringLiteral("0") ? QStringLiteral("门") : v == QStringLiteral("1") ? QStringLiteral("住") : v;
    };
    m_list->setColumns(cols);
    DBGridEh1->setModel(m_list);

    connect(DBGridEh1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now, const QModelIndex&) {
                if (m_hold == 0 && now.isValid())
                    guarded([this] { RowChanged(); });
            });
    connect(UMEdtZYHGHH, &QLineEdit::returnPressed, this, [this] { guarded([this] { EnterNumber(); }); });
    connect(Btnsearch, &QPushButton::clicked, this, [this] { guarded([this] { BtnsearchClick(); }); });
    connect(ToolButton1, &QPushButton::clicked, this, [this] { guarded([this] { ToolButton1Click(); }); });
    connect(BtnExit, &QPushButton::clicked, this, [this] { close(); });
}

void TFrmYS_JCJGCK::EnterNumber()
{
    for (QLineEdit* e : {EdtXm, EdtXb, EdtNl})
        e->clear();
    DBREdtJGBG->clear();
    QueryYBG.Close();
    const QString number = UMEdtZYHGHH->text().trimmed();
    if (number.isEmpty())
        return;
    DbSession& db = rqSession();
    if (CardMode) {
        DbResult q = db.exec(QStringLiteral("select BRXM00,BRXB00,SF_YS_BRNL00(BRCSRQ) BRNL00 from BM_BRXXB0 where BRID00 in "
                                            "(select BRID00 from IC_YHXX00 where ICKH00=?)"),
                             {number});
        if (q.next()) {
            EdtXm->setText(q.text(0).trimmed());
            EdtXb->setText(q.text(1).trimmed());
            EdtNl->setText(q.text(2).trimmed());
        }
        return;
    }
    DbResult q = db.exec(QStringLiteral("select GHID00,XM0000,XB0000,SF_YS_BRNL00(CSRQ00) BRNL00 from SF_BRXXB0 "
                                        "where GHH000=?"),
                         {PadKey(number, 12)});
    if (!q.next())
        return;
    EdtXm->setText(q.text(1).trimmed());
    EdtXb->setText(q.text(2).trimmed());
    EdtNl->setText(q.text(3).trimmed());
    ++m_hold;
    try {
        QueryYBG.SQL = QStringLiteral("select * from vw_yj_yw0000_YBG b where zyghid=? order by kdrq00,kdsj00,yjdjh0");
        QueryYBG.Params = {q.value(0)};
        QueryYBG.Open();
        LayGridColumns(DBGridEh1, m_list);
        if (!QueryYBG.IsEmpty())
            SetGridCurrentRow(DBGridEh1, 0);
    } catch (...) {
        --m_hold;
        throw;
    }
    --m_hold;
    RowChanged();
}

void TFrmYS_JCJGCK::BtnsearchClick()
{
    if (!CardMode) {
        EnterNumber();
        return;
    }
    // 检验报告: the laboratory system's page of the card.
    const QString card = UMEdtZYHGHH->text().trimmed();
    const QString address = WsParams.YS_LISBGWZ.trimmed();
    if (card.isEmpty() || address.isEmpty())
        return;
    OpenWebAddress(QUrl(address + QLatin1Char('\'') + card + QLatin1Char('\'')));
}

void TFrmYS_JCJGCK::ToolButton1Click()
{
    const QString number = UMEdtZYHGHH->text().trimmed();
    // A card number is letters and digits: nothing typed can become another argument of
    // the viewer's command line.
    static const QRegularExpression cardNumber(QStringLiteral("^[A-Za-z0-9]+$"));
    if (!cardNumber.match(number).hasMatch())
        return;
    QString program = WsParams.PACSEXELJ.trimmed() != QStringLiteral("N") ? WsParams.PACSEXELJ.trimmed() : QString();
    if (program.isEmpty() && SysParameter)
        program = SysParameter->GetCS(QStringLiteral("YS_PACSEXELJ"), QString()).trimmed();
    if (program.isEmpty())
        return;
    // The configured command line ends where the number is appended; it is split into the
    // program and its arguments, never handed to a shell.
    QStringList words = QProcess::splitCommand(program + number);
    if (words.isEmpty())
        return;
    const QString exe = words.takeFirst();
    StartOutsideProgram(exe, words);
}

void TFrmYS_JCJGCK::RowChanged()
{
    DBREdtJGBG->clear();
    const int row = GridCurrentRow(DBGridEh1);
    if (!QueryYBG.Active() || row < 0)
        return;
    TTextReport report;
    if (ReadTextReport(rqSession(), rqText(GridRowValue(DBGridEh1, row, QStringLiteral("YJDJH0"))), report)) {
        if (LooksLikeRtf(report.report))
            RtfToDocument(report.report, *DBREdtJGBG->document());
        else
            DBREdtJGBG->setPlainText(QString::fromUtf8(report.report));
    }
}

// ---- 病人住院信息查询 -------------------------------------------------------------------------

template <class F> void TFrmYS_BRZYXXCX::guarded(F&& step)
{
    try {
        step();
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}

TFrmYS_BRZYXXCX::TFrmYS_BRZYXXCX(QWidget* parent) : TfrmOperateModel(parent)
{
    setObjectName(QStringLiteral("FrmYS_BRZYXXCX"));
    setWindowTitle(QStringLiteral("病人住院信息查询"));
    auto* col = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    BtnDK = rqButton(this, "BtnDK", "读卡");
    BtnCYXJ = rqButton(this, "BtnCYXJ", "出院小结");
    BtnExit = rqButton(this, "BtnExit", "退出(&X)");
    for (QPushButton* b : {BtnDK, BtnCYXJ, BtnExit})
        tools->addWidget(b);
    tools->addStretch(1);
    col->addLayout(tools);
    col->addWidget(new QLabel(QStringLiteral("住院记录"), this));
    DBGridEhZyjl = rqGrid(this, "DBGridEhZyjl");
    col->addWidget(DBGridEhZyjl, 2);
    col->addWidget(new QLabel(QStringLiteral("检查记录"), this));
    DBGridEhJcmx = rqGrid(this, "DBGridEhJcmx");
    col->addWidget(DBGridEhJcmx, 3);

    m_stays = new THistoryColumnsModel(this);
    m_stays->setSourceModel(QueryZyjl.model());
    m_stays->setColumns({rqColumn("ZYH000", "住院号"), rqColumn("XM0000", "姓名"), rqColumn("XB0000", "性别"),
                         rqColumn("RYRQ00", "入院日期"), rqColumn("CYRQ00", "出院日期"), rqColumn("YSXM00", "医生姓名"),
                         rqColumn("KSMC00", "科室名称")});
    DBGridEhZyjl->setModel(m_stays);
    m_exams = new THistoryColumnsModel(this);
    m_exams->setSourceModel(QueryJcmx.model());
    // The report state (BGZT00) stays in the rows, not on the screen.
    m_exams->setColumns({rqColumn("KDRQ00", "开单日期"), rqColumn("ZLXMJC", "项目名称"), rqColumn("SL0000", "数量"),
                         rqColumn("KDYSXM", "开单医生"), rqColumn("XMZT00", "状态"), rqColumn("WZBG00", "文字报告"),
                         rqColumn("TXBG00", "图像")});
    DBGridEhJcmx->setModel(m_exams);

    PmnuJYDDY = new QMenu(this);
    PmnuJYDDY->setObjectName(QStringLiteral("PmnuJYDDY"));
    MyTwbg = rqAction(PmnuJYDDY, "MyTwbg", "图文报告");
    MyTxll = rqAction(PmnuJYDDY, "MyTxll", "图象浏览");
    MyLis = rqAction(PmnuJYDDY, "MyLis", "LIS检验报告");
    connect(MyTwbg, &QAction::triggered, this, [this] { guarded([this] { ReportClick(0); }); });
    connect(MyTxll, &QAction::triggered, this, [this] { guarded([this] { ReportClick(1); }); });
    connect(MyLis, &QAction::triggered, this, [this] { guarded([this] { ReportClick(2); }); });
    DBGridEhJcmx->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEhJcmx, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PmnuJYDDY->popup(DBGridEhJcmx->viewport()->mapToGlobal(at)); });

    connect(DBGridEhZyjl->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now, const QModelIndex&) {
                if (m_hold == 0 && now.isValid())
                    guarded([this] { StayChanged(); });
            });
    connect(DBGridEhJcmx, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { guarded([this, index] { ExamCellClicked(index); }); });
    connect(BtnDK, &QPushButton::clicked, this, [this] { guarded([this] { BtnDKClick(); }); });
    connect(BtnCYXJ, &QPushButton::clicked, this, [this] { guarded([this] { BtnCYXJClick(); }); });
    connect(BtnExit, &QPushButton::clicked, this, [this] { close(); });
}

QString TFrmYS_BRZYXXCX::stayValue(const char* field) const
{
    const int row = GridCurrentRow(DBGridEhZyjl);
    return QueryZyjl.Active() && row >= 0 ? rqText(GridRowValue(DBGridEhZyjl, row, QLatin1String(field))) : QString();
}

QString TFrmYS_BRZYXXCX::examValue(const char* field) const
{
    const int row = GridCurrentRow(DBGridEhJcmx);
    return QueryJcmx.Active() && row >= 0 ? rqText(GridRowValue(DBGridEhJcmx, row, QLatin1String(field))) : QString();
}

void TFrmYS_BRZYXXCX::BtnDKClick()
{
    const QString patient = rqCardPatient();
    if (patient.isEmpty())
        return;
    LoadPatient(patient);
}

void TFrmYS_BRZYXXCX::LoadPatient(const QString& patientId)
{
    QueryJcmx.Close();
    QueryZyjl.Close();
    PatientId = patientId.trimmed();
    if (PatientId.isEmpty() || PatientId == QStringLiteral("0")) {
        ShowWarning(QStringLiteral("无效卡"));
        return;
    }
    ++m_hold;
    try {
        QueryZyjl.SQL = QStringLiteral("select * from VW_YS_BRZYJL where BRID00=? order by RYRQ00 desc");
        QueryZyjl.Params = {NumberOrNull(PatientId)};
        QueryZyjl.Open();
        LayGridColumns(DBGridEhZyjl, m_stays);
        if (!QueryZyjl.IsEmpty())
            SetGridCurrentRow(DBGridEhZyjl, 0);
    } catch (...) {
        --m_hold;
        throw;
    }
    --m_hold;
    StayChanged();
}

void TFrmYS_BRZYXXCX::StayChanged()
{
    QueryJcmx.Close();
    const QString stay = stayValue("ZYID00");
    if (stay.isEmpty())
        return;
    QueryJcmx.SQL = QStringLiteral("select * from VW_YS_ZYJCMX where ZYID00=? order by KDRQ00");
    QueryJcmx.Params = {NumberOrNull(stay)};
    QueryJcmx.Open();
    LayGridColumns(DBGridEhJcmx, m_exams);
}

void TFrmYS_BRZYXXCX::ExamCellClicked(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    const QString field = m_exams->fieldOf(index.column());
    const char* address = field.compare(QLatin1String("WZBG00"), Qt::CaseInsensitive) == 0   ? "WZURL0"
                          : field.compare(QLatin1String("TXBG00"), Qt::CaseInsensitive) == 0 ? "YXURL0"
                                                                                               : nullptr;
    if (!address)
        return;
    const QString url = rqText(GridRowValue(DBGridEhJcmx, index.row(), QLatin1String(address)));
    if (url.isEmpty())
        return;
    std::unique_ptr<QWidget> window(CreateRegisteredWindow(QStringLiteral("TFrmYS_OSZJYY"), this));
    auto* dialog = qobject_cast<QDialog*>(window.get());
    if (!dialog) {
        ShowError(UnregisteredWindowText(QStringLiteral("FrmYS_OSZJYY")));
        return;
    }
    dialog->setProperty("PageUrl", url);
    dialog->setProperty("PageCaption", QStringLiteral("检查检验结果") + url);
    dialog->resize(700, 600);
    RunModal(dialog);
}

void TFrmYS_BRZYXXCX::ReportClick(int kind)
{
    TResultRequest r;
    r.visitId = stayValue("ZYID00");
    r.visitClass = QStringLiteral("1");
    r.requestNo = DBGridEhJcmx->hasFocus() ? examValue("YJDJH0") : QString();
    if (kind == 0)
        OpenImageTextReport(rqSession(), r);
    else if (kind == 1)
        OpenImageBrowse(rqSession(), r);
    else
        OpenLabReport(rqSession(), r);
}

void TFrmYS_BRZYXXCX::BtnCYXJClick()
{
    const QString stay = stayValue("ZYID00");
    if (stay.isEmpty())
        return;
    OpenWebAddress(QUrl(WsParams.YS_BRCYXJURL.trimmed() + QStringLiteral("zyid00=") + stay));
}
