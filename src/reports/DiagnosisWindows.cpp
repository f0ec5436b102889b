#include "reports/DiagnosisWindows.h"

#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "print/GridReport.h"
#include "reports/StatGuard.h"
#include "widgets/DataGrids.h"
#include "widgets/GridFilter.h"
#include "widgets/InputEditBDE.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QDateEdit* diagDate(QWidget* parent, const char* name)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(QLatin1String(name));
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

QComboBox* diagCombo(QWidget* parent, const char* name, std::initializer_list<const char*> items)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    for (const char* i : items)
        c->addItem(QString::fromUtf8(i));
    return c;
}

QStringList diagFields(std::initializer_list<const char*> fourEach)
{
    QStringList out;
    for (const char* f : fourEach)
        out << QString::fromUtf8(f);
    return out;
}

// The three lookups of the filter panels: disease name, department and doctor.
TInputEditBDE* diagnosisLookup(QWidget* parent)
{
    auto* e = new TInputEditBDE(parent);
    e->setObjectName(QStringLiteral("EditZZDM"));
    TQueryOption o;
    o.TableName = QStringLiteral("VW_YJ_ZDYWZD");
    o.FieldNumber = 4;
    o.FieldList = diagFields({"JBMC00", "主诊断", "200", "是", "ICD900", "ICD9码", "80", "是", "PYSM00", "拼音首码", "70",
                              "是", "WBSM00", "五笔首码", "70", "是"});
    o.InputFieldBM = QStringLiteral("ICD900");
    o.InputFieldMC = QStringLiteral("JBMC00");
    o.InputFieldPYM = QStringLiteral("PYSM00");
    o.InputFieldWBM = QStringLiteral("WBSM00");
    e->setQueryOption(o);
    e->InputFieldIndex = svBM;
    return e;
}

TInputEditBDE* departmentLookup(QWidget* parent)
{
    auto* e = new TInputEditBDE(parent);
    e->setObjectName(QStringLiteral("InpEdtKdks"));
    e->setMaxLength(20);
    TQueryOption o;
    o.TableName = QStringLiteral("VW_YJ_KDKS00");
    o.FieldNumber = 5;
    o.FieldList = diagFields({"bmmc00", "部门名称", "120", "是", "bh0000", "部门编号", "70", "是", "pysm00", "拼音首码", "70",
                              "是", "wbsm00", "五笔首码", "70", "是", "bmbh00", "部门", "60", "否"});
    o.InputFieldBM = QStringLiteral("bh0000");
    o.InputFieldMC = QStringLiteral("bmmc00");
    o.InputFieldPYM = QStringLiteral("pysm00");
    o.InputFieldWBM = QStringLiteral("wbsm00");
    e->setQueryOption(o);
    e->InputFieldIndex = svPYM;
    return e;
}

const char* const kDoctorFilter = "(strpos(ygxz00,'0')>0 or strpos(ygxz00,'1')>0) AND CZBZ00<>'2'";

TInputEditBDE* doctorLookup(QWidget* parent)
{
    auto* e = new TInputEditBDE(parent);
    e->setObjectName(QStringLiteral("InpEdtYS"));
    TQueryOption o;
    o.TableName = QStringLiteral("bm_ygbm00");
    o.FieldNumber = 5;
    o.FieldList = diagFields({"zwxm00", "中文姓名", "80", "是", "xkh000", "胸卡号", "70", "是", "pysm00", "拼音首码", "70", "是",
                              "wbsm00", "五笔首码", "70", "是", "ygbh00", "员工", "60", "否"});
    o.FilterStr = QString::fromLatin1(kDoctorFilter);
    o.InputFieldBM = QStringLiteral("xkh000");
    o.InputFieldMC = QStringLiteral("zwxm00");
    o.InputFieldPYM = QStringLiteral("pysm00");
    o.InputFieldWBM = QStringLiteral("wbsm00");
    e->setQueryOption(o);
    e->InputFieldIndex = svMC;
    return e;
}

// A lookup's condition: only while the edit shows the row picked from its hint list.
std::optional<qint64> pickedKey(const TInputEditBDE* e)
{
    if (!e->showsChosenRow() || e->SelectedValues.size() < 5)
        return std::nullopt;
    bool ok = false;
    const qint64 v = e->SelectedValues.at(4).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

QString pickedName(const TInputEditBDE* e)
{
    return e->showsChosenRow() ? e->text().trimmed() : QString();
}

QList<int> checkedIndexes(const QListWidget* list)
{
    QList<int> out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            out << i;
    return out;
}

QListWidget* diagCheckList(QWidget* parent, const char* name, std::initializer_list<const char*> items)
{
    auto* l = new QListWidget(parent);
    l->setObjectName(QLatin1String(name));
    for (const char* i : items) {
        auto* it = new QListWidgetItem(QString::fromUtf8(i), l);
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        it->setCheckState(Qt::Unchecked);
    }
    l->setMaximumHeight(110);
    return l;
}

QString diagDots(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy.MM.dd"));
}

}  // namespace

template <class F> void TfrmYJ_QueryJB::guarded(F&& step)
{
    StatGuarded(windowTitle(), step);
}

TfrmYJ_QueryJB::TfrmYJ_QueryJB(QWidget* parent) : TfrmQueryModel(parent)
{
    setObjectName(QStringLiteral("frmYJ_QueryJB"));
    setWindowTitle(QStringLiteral("全院疾病诊断查询"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* col = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    TBtnQuery = StatButton(this, "TBtnQuery", "查询(&Q)");
    TBtnSelect = StatButton(this, "TBtnSelect", "选项(&O)");
    TBtnFilter = StatButton(this, "TBtnFilter", "过滤(&F)");
    TBtnRefresh = StatButton(this, "TBtnRefresh", "刷新(&R)");
    TBtnPrint = StatButton(this, "TBtnPrint", "打印(&P)");
    TBtnExit = StatButton(this, "TBtnExit", "退出(&X)");
    BtnTSDY = StatButton(this, "BtnTSDY", "特殊打印");
    for (QPushButton* b : {TBtnQuery, TBtnSelect, TBtnFilter, TBtnRefresh, TBtnPrint, TBtnExit, BtnTSDY})
        tools->addWidget(b);
    tools->addStretch(1);
    col->addLayout(tools);

    auto* panel = new QGridLayout;
    DTPBegin = diagDate(this, "DTPBegin");
    DTPEnd = diagDate(this, "DTPEnd");
    EditZZDM = diagnosisLookup(this);
    LabelKdks = new QLabel(QStringLiteral("诊断科室:"), this);
    InpEdtKdks = departmentLookup(this);
    InpEdtYS = doctorLookup(this);
    EditBRXM = new QLineEdit(this);
    EditBRXM->setObjectName(QStringLiteral("EditBRXM"));
    EditBRS = new QLineEdit(this);
    EditBRS->setObjectName(QStringLiteral("EditBRS"));
    EditBRS->setReadOnly(true);
    CmbZDLB = diagCombo(this, "CmbZDLB", {"全部", "西医诊断", "中医诊断"});
    CmbXT = diagCombo(this, "CmbXT", {"全院", "门诊", "住院"});
    CmbCFZ = diagCombo(this, "CmbCFZ", {"全部", "初诊", "复诊"});
    CmbQY = diagCombo(this, "CmbQY", {"全部", "区域内", "区域外"});
    for (QComboBox* c : {CmbZDLB, CmbXT, CmbCFZ})
        c->installEventFilter(this);
    CheckBOtherMessage = StatCheck(this, "CheckBOtherMessage", "其他信息", false);
    LabelZDFF = new QLabel(QStringLiteral("诊断\n方法"), this);
    LabelZLFA = new QLabel(QStringLiteral("治疗\n方案"), this);
    ChLBZDFF = diagCheckList(this, "ChLBZDFF", {"症状", "检查"});
    ChLBZLFA = diagCheckList(this, "ChLBZLFA", {"饮片", "成药", "院内制剂", "其他", "未按方案执行"});
    panel->addWidget(new QLabel(QStringLiteral("诊断日期:"), this), 0, 0);
    panel->addWidget(DTPBegin, 0, 1);
    panel->addWidget(new QLabel(QStringLiteral("至:"), this), 0, 2);
    panel->addWidget(DTPEnd, 0, 3);
    panel->addWidget(new QLabel(QStringLiteral("诊断名称:"), this), 0, 4);
    panel->addWidget(EditZZDM, 0, 5);
    panel->addWidget(LabelKdks, 0, 6);
    panel->addWidget(InpEdtKdks, 0, 7);
    panel->addWidget(new QLabel(QStringLiteral("诊断医生："), this), 0, 8);
    panel->addWidget(InpEdtYS, 0, 9);
    panel->addWidget(new QLabel(QStringLiteral("病人姓名:"), this), 1, 0);
    panel->addWidget(EditBRXM, 1, 1);
    panel->addWidget(new QLabel(QStringLiteral("病人数："), this), 1, 2);
    panel->addWidget(EditBRS, 1, 3);
    panel->addWidget(new QLabel(QStringLiteral("诊断类别:"), this), 1, 4);
    panel->addWidget(CmbZDLB, 1, 5);
    panel->addWidget(new QLabel(QStringLiteral("系    统:"), this), 1, 6);
    panel->addWidget(CmbXT, 1, 7);
    panel->addWidget(new QLabel(QStringLiteral("初/复诊:"), this), 1, 8);
    panel->addWidget(CmbCFZ, 1, 9);
    panel->addWidget(new QLabel(QStringLiteral("区域内、外:"), this), 2, 0);
    panel->addWidget(CmbQY, 2, 1);
    panel->addWidget(CheckBOtherMessage, 2, 2);
    panel->addWidget(LabelZDFF, 2, 3);
    panel->addWidget(ChLBZDFF, 2, 4, 1, 2);
    panel->addWidget(LabelZLFA, 2, 6);
    panel->addWidget(ChLBZLFA, 2, 7, 1, 3);
    col->addLayout(panel);
    for (QWidget* w : std::initializer_list<QWidget*>{LabelZDFF, LabelZLFA, ChLBZDFF, ChLBZLFA})
        w->setVisible(false);

    DBGridEhGH = NewStatGrid(this, "DBGridEhGH");
    col->addWidget(DBGridEhGH, 1);
    m_model = NewStatModel(
        this, DBGridEhGH, QueryJB,
        {StatCol("ZDRQ02", "诊断日期", TStatColumn::Text, "合计"), StatCol("LBMC00", "病人类别", TStatColumn::Count),
         StatCol("GHH000", "挂号号住院号"), StatCol("XM0000", "姓名"), StatCol("XB0000", "性别"), StatCol("BRNL00", "年龄"),
         StatCol("ZDLB00", "诊断类别"), StatCol("JBMC00", "诊断名称"), StatCol("GHRYRQ", "就诊日期"),
         StatCol("FBRQ00", "发病日期"), StatCol("ZDKSMC", "诊断科室"), StatCol("ZDYSXM", "诊断医生"),
         StatCol("BRJTDZ", "病家庭地址"), StatCol("YQBGBZ", "上报"), StatCol("BRZY00", "病人职业"),
         StatCol("TYDWMC", "单位"), StatCol("SFCZ00", "是否初诊")});
    DbGridEhFilter1 = new TDbGridEhFilter(this);
    DbGridEhFilter1->DbGridEh = DBGridEhGH;
    GridAgent = new TDBgridEhAgent(this);
    GridAgent->Source = DBGridEhGH;

    connect(TBtnQuery, &QPushButton::clicked, this, [this] { guarded([this] { TBtnQueryClick(); }); });
    connect(TBtnSelect, &QPushButton::clicked, this, [this] {
        if (QueryJB.Active())
            GridAgent->Execute();
    });
    connect(TBtnFilter, &QPushButton::clicked, this, [this] { DbGridEhFilter1->FilterCurrentColumn(); });
    connect(TBtnRefresh, &QPushButton::clicked, this, [this] { DbGridEhFilter1->ClearFilter(); });
    connect(TBtnPrint, &QPushButton::clicked, this, [this] { guarded([this] { TBtnPrintClick(); }); });
    connect(BtnTSDY, &QPushButton::clicked, this, [this] { guarded([this] { BtnTSDYClick(); }); });
    connect(TBtnExit, &QPushButton::clicked, this, [this] { close(); });
    connect(CheckBOtherMessage, &QCheckBox::toggled, this, [this] { CheckBOtherMessageClick(); });
    connect(DBGridEhGH, &QTableView::doubleClicked, this, [this] { guarded([this] { DBGridEhGHDblClick(); }); });
    SortStatGridByTitles(DBGridEhGH, QueryJB);
}

TfrmYJ_QueryJB::~TfrmYJ_QueryJB()
{
    DBGridEhGH->setModel(nullptr);
    m_model->setSourceModel(nullptr);
}

void TfrmYJ_QueryJB::SetDiagnosisScope(const QString& scope)
{
    m_scope = scope;
    if (scope == QStringLiteral("YS"))
        setWindowTitle(QStringLiteral("本医生疾病诊断查询"));
    else if (scope == QStringLiteral("KS"))
        setWindowTitle(QStringLiteral("本科室疾病诊断查询"));
    else
        setWindowTitle(QStringLiteral("全院疾病诊断查询"));
}

bool TfrmYJ_QueryJB::eventFilter(QObject* watched, QEvent* event)
{
    // These combos take their choice from the list only: typed characters are swallowed.
    if (event->type() == QEvent::KeyPress && (watched == CmbZDLB || watched == CmbXT || watched == CmbCFZ) &&
        !static_cast<QKeyEvent*>(event)->text().isEmpty() && static_cast<QKeyEvent*>(event)->text().at(0).isPrint())
        return true;
    return TfrmQueryModel::eventFilter(watched, event);
}

void TfrmYJ_QueryJB::showEvent(QShowEvent* e)
{
    TfrmQueryModel::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    for (QComboBox* c : {CmbZDLB, CmbXT, CmbCFZ, CmbQY})
        c->setCurrentIndex(0);
    guarded([this] {
        const QDate today = ServerNow().date();
        DTPBegin->setDate(today);
        DTPEnd->setDate(today);
        scopeSetUp();
    });
}

void TfrmYJ_QueryJB::scopeSetUp()
{
    DbSession& db = StatReadSession();
    if (m_scope == QStringLiteral("YS")) {
        DbResult r = db.exec(
            {QStringLiteral("select zwxm00,xkh000,pysm00,wbsm00,ygbh00 from bm_ygbm00 where YGBH00=?"), {Login().CurEmpNo}});
        if (r.first()) {
            QStringList values;
            for (int c = 0; c < r.columnCount(); ++c)
                values << r.value(c).toString();
            InpEdtYS->SelectedValues = values;
            InpEdtYS->setText(values.value(0));
        } else {
            MessageBoxes().msgBox(QStringLiteral("查询不到登录的医生员工信息！"), IMessageBoxes::Information,
                                  QStringLiteral("提示"));
        }
        InpEdtYS->setEnabled(false);
        InpEdtKdks->setEnabled(false);
        LabelKdks->setVisible(false);
        InpEdtKdks->setVisible(false);
    } else if (m_scope == QStringLiteral("KS")) {
        DbResult r = db.exec(
            {QStringLiteral("select bmmc00,bh0000,pysm00,wbsm00,bmbh00 from BM_BMBM00 where BMBH00=?"), {Login().CurDeptNo}});
        if (r.first()) {
            QStringList values;
            for (int c = 0; c < r.columnCount(); ++c)
                values << r.value(c).toString();
            InpEdtKdks->SelectedValues = values;
            InpEdtKdks->setText(values.value(0));
        } else {
            MessageBoxes().msgBox(QStringLiteral("查询不到登录的医生部门信息！"), IMessageBoxes::Information,
                                  QStringLiteral("提示"));
        }
        InpEdtKdks->setEnabled(false);
        InpEdtYS->QueryOption().FilterStr = QString::fromLatin1(kDoctorFilter) + QStringLiteral(" and BMBH00=?");
        InpEdtYS->QueryOption().FilterValues = {Login().CurDeptNo};
        InpEdtYS->setEnabled(true);
    } else {
        InpEdtKdks->setEnabled(true);
        InpEdtYS->setEnabled(true);
    }
}

void TfrmYJ_QueryJB::CheckBOtherMessageClick()
{
    const bool on = CheckBOtherMessage->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{LabelZDFF, LabelZLFA, ChLBZDFF, ChLBZLFA})
        w->setVisible(on);
    for (QListWidget* l : {ChLBZDFF, ChLBZLFA})
        for (int i = 0; i < l->count(); ++i)
            l->item(i)->setCheckState(Qt::Unchecked);
}

void TfrmYJ_QueryJB::TBtnQueryClick()
{
    TDiagnosisQuery q;
    q.byVisit = Login().HospitalShortName == QString::fromUtf8(kDiagnosisByVisitHospital);
    q.doctor = pickedKey(InpEdtYS);
    if (q.byVisit && EditZZDM->text().trimmed() == QStringLiteral("?") && InpEdtYS->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("必须选择一个诊断医生"));
        return;
    }
    DbGridEhFilter1->ClearFilter();
    q.from = DTPBegin->date();
    q.to = DTPEnd->date();
    q.diagnosis = pickedName(EditZZDM);
    q.dept = pickedKey(InpEdtKdks);
    q.patient = EditBRXM->text();
    q.kind = CmbZDLB->currentText();
    q.system = CmbXT->currentText();
    if (CheckBOtherMessage->isChecked()) {
        q.methods = checkedIndexes(ChLBZDFF);
        q.plans = checkedIndexes(ChLBZLFA);
    }
    q.visit = CmbCFZ->currentText();
    q.region = CmbQY->currentText();
    DbSession& db = StatReadSession();
    const SqlStatement count = DiagnosisCountStatement(q);
    const QVariant counter = db.scalar(count);
    EditBRS->setText(counter.toString());
    OpenStatQuery(QueryJB, DiagnosisListStatement(q), DBGridEhGH, m_model);
}

void TfrmYJ_QueryJB::DBGridEhGHDblClick()
{
    if (!QueryJB.Active() || QueryJB.IsEmpty())
        return;
    const QModelIndex cur = DBGridEhGH->currentIndex();
    if (!cur.isValid() || cur.column() != m_model->columnOf(QStringLiteral("YQBGBZ")))
        return;
    const int row = cur.row();
    const bool outpatient = StatRowValue(DBGridEhGH, row, QStringLiteral("LBMC00")).toString() == QStringLiteral("门诊");
    const QString key = StatRowValue(DBGridEhGH, row, outpatient ? QStringLiteral("GHH000") : QStringLiteral("GHID00")).toString();
    const QString name = StatRowValue(DBGridEhGH, row, QStringLiteral("JBMC00")).toString();
    const QString shown = ToggleDiagnosisReportFlag(StatSession(), outpatient, key, name);
    // The grid mirrors the stored flag; rows are never written back from the grid.
    if (!shown.isEmpty())
        DBGridEhGH->model()->setData(cur, shown, Qt::EditRole);
}

QString TfrmYJ_QueryJB::dateLine() const
{
    return QStringLiteral("统计日期:") + diagDots(DTPBegin->date()) + QStringLiteral("至") + diagDots(DTPEnd->date());
}

void TfrmYJ_QueryJB::TBtnPrintClick()
{
    ShowGridReport(DBGridEhGH, Login().HospitalShortName + QStringLiteral("疾病报表"), dateLine(),
                   QStringLiteral("医 师 签 字:"));
}

void TfrmYJ_QueryJB::BtnTSDYClick()
{
    ShowGridReport(DBGridEhGH, Login().HospitalShortName + QStringLiteral("疾病报表"), dateLine(), QString());
}

template <class F> void TFrmYS_CYBRXXXX::guarded(F&& step)
{
    StatGuarded(windowTitle(), step);
}

TFrmYS_CYBRXXXX::TFrmYS_CYBRXXXX(QWidget* parent) : TfrmRootModel(parent)
{
    setObjectName(QStringLiteral("FrmYS_CYBRXXXX"));
    setWindowTitle(QStringLiteral("住院病人诊断详细信息"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* col = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    TBtnQuery = StatButton(this, "TBtnQuery", "查询(&Q)");
    TBtnSelect = StatButton(this, "TBtnSelect", "选项(&O)");
    TBtnFilter = StatButton(this, "TBtnFilter", "过滤(&F)");
    TBtnRefresh = StatButton(this, "TBtnRefresh", "刷新(&R)");
    TBtnPrint = StatButton(this, "TBtnPrint", "打印(&P)");
    TBtnExit = StatButton(this, "TBtnExit", "退出(&X)");
    BtnTSDY = StatButton(this, "BtnTSDY", "特殊打印");
    for (QPushButton* b : {TBtnQuery, TBtnSelect, TBtnFilter, TBtnRefresh, TBtnPrint, TBtnExit, BtnTSDY})
        tools->addWidget(b);
    tools->addStretch(1);
    col->addLayout(tools);

    auto* panel = new QGridLayout;
    RBtnRYRQ = StatRadio(this, "RBtnRYRQ", "入院日期：", true);
    RBtnCYRQ = StatRadio(this, "RBtnCYRQ", "出院日期：", false);
    DTPBegin = diagDate(this, "DTPBegin");
    DTPEnd = diagDate(this, "DTPEnd");
    EditZZDM = diagnosisLookup(this);
    InpEdtKdks = departmentLookup(this);
    InpEdtYS = doctorLookup(this);
    EditBRXM = new QLineEdit(this);
    EditBRXM->setObjectName(QStringLiteral("EditBRXM"));
    CmbZDLB = diagCombo(this, "CmbZDLB", {"全部", "西医诊断", "中医诊断"});
    CmbBRQY = diagCombo(this, "CmbBRQY", {"全部", "区域内", "区域外"});
    panel->addWidget(RBtnRYRQ, 0, 0);
    panel->addWidget(RBtnCYRQ, 1, 0);
    panel->addWidget(DTPBegin, 0, 1);
    panel->addWidget(new QLabel(QStringLiteral("至:"), this), 0, 2);
    panel->addWidget(DTPEnd, 0, 3);
    panel->addWidget(new QLabel(QStringLiteral("诊断名称："), this), 0, 4);
    panel->addWidget(EditZZDM, 0, 5);
    panel->addWidget(new QLabel(QStringLiteral("诊断科室："), this), 0, 6);
    panel->addWidget(InpEdtKdks, 0, 7);
    panel->addWidget(new QLabel(QStringLiteral("诊断医生："), this), 0, 8);
    panel->addWidget(InpEdtYS, 0, 9);
    panel->addWidget(new QLabel(QStringLiteral("病人姓名："), this), 1, 4);
    panel->addWidget(EditBRXM, 1, 5);
    panel->addWidget(new QLabel(QStringLiteral("诊断类别："), this), 1, 6);
    panel->addWidget(CmbZDLB, 1, 7);
    panel->addWidget(new QLabel(QStringLiteral("病人区域："), this), 1, 8);
    panel->addWidget(CmbBRQY, 1, 9);
    col->addLayout(panel);

    DBGridEh1 = NewStatGrid(this, "DBGridEh1");
    col->addWidget(DBGridEh1, 1);
    m_model = NewStatModel(
        this, DBGridEh1, QueryZD,
        {StatCol("ZDRQ00", "诊断日期", TStatColumn::Text, "合计"), StatCol("FBMC00", "病人费别", TStatColumn::Count),
         StatCol("ZYH000", "住院号"), StatCol("XM0000", "姓名"), StatCol("XB0000", "性别"), StatCol("BRNL00", "年龄"),
         StatCol("ZDLB00", "诊断类别"), StatCol("JBMC00", "诊断名称"), StatCol("RYRQ00", "入院日期"),
         StatCol("RYZDMC", "入院诊断"), StatCol("ZDKSMC", "诊断科室"), StatCol("ZDYSXM", "诊断医生"),
         StatCol("CYRQ00", "出院日期"), StatCol("CYZDMC", "出院诊断"), StatCol("ZGQK00", "转归情况"),
         StatCol("BRJTDZ", "病家庭地址"), StatCol("BRZY00", "病人职业"), StatCol("TYDWMC", "单位"),
         StatCol("BRSZQY", "区域")});
    DbGridEhFilter1 = new TDbGridEhFilter(this);
    DbGridEhFilter1->DbGridEh = DBGridEh1;
    GridAgent = new TDBgridEhAgent(this);
    GridAgent->Source = DBGridEh1;

    connect(TBtnQuery, &QPushButton::clicked, this, [this] { guarded([this] { TBtnQueryClick(); }); });
    connect(TBtnSelect, &QPushButton::clicked, this, [this] {
        if (QueryZD.Active())
            GridAgent->Execute();
    });
    connect(TBtnFilter, &QPushButton::clicked, this, [this] { DbGridEhFilter1->FilterCurrentColumn(); });
    connect(TBtnRefresh, &QPushButton::clicked, this, [this] { DbGridEhFilter1->ClearFilter(); });
    connect(TBtnPrint, &QPushButton::clicked, this, [this] { guarded([this] { TBtnPrintClick(); }); });
    connect(BtnTSDY, &QPushButton::clicked, this, [this] { guarded([this] { BtnTSDYClick(); }); });
    connect(TBtnExit, &QPushButton::clicked, this, [this] { close(); });
    SortStatGridByTitles(DBGridEh1, QueryZD);
}

TFrmYS_CYBRXXXX::~TFrmYS_CYBRXXXX()
{
    DBGridEh1->setModel(nullptr);
    m_model->setSourceModel(nullptr);
}

void TFrmYS_CYBRXXXX::showEvent(QShowEvent* e)
{
    TfrmRootModel::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    CmbZDLB->setCurrentIndex(0);
    CmbBRQY->setCurrentIndex(0);
    guarded([this] {
        const QDate today = ServerNow().date();
        DTPBegin->setDate(today);
        DTPEnd->setDate(today);
    });
    // Scope "QY" is the only one this window knows: every lookup stays open.
    InpEdtKdks->setEnabled(true);
    InpEdtYS->setEnabled(true);
}

void TFrmYS_CYBRXXXX::TBtnQueryClick()
{
    DbGridEhFilter1->ClearFilter();
    TInpatientDiagnosisQuery q;
    q.from = DTPBegin->date();
    q.to = DTPEnd->date();
    q.byAdmission = RBtnRYRQ->isChecked();
    q.diagnosis = pickedName(EditZZDM);
    q.dept = pickedKey(InpEdtKdks);
    q.doctor = pickedKey(InpEdtYS);
    q.patient = EditBRXM->text();
    q.kind = CmbZDLB->currentText();
    q.region = CmbBRQY->currentText();
    OpenStatQuery(QueryZD, InpatientDiagnosisStatement(q), DBGridEh1, m_model);
}

QString TFrmYS_CYBRXXXX::dateLine() const
{
    return QStringLiteral("统计日期:") + diagDots(DTPBegin->date()) + QStringLiteral("至") + diagDots(DTPEnd->date());
}

void TFrmYS_CYBRXXXX::TBtnPrintClick()
{
    ShowGridReport(DBGridEh1, Login().HospitalShortName + QStringLiteral("住院疾病报表"), dateLine(),
                   QStringLiteral("医 师 签 字:"));
}

void TFrmYS_CYBRXXXX::BtnTSDYClick()
{
    ShowGridReport(DBGridEh1, Login().HospitalShortName + QStringLiteral("出院病人疾病报表"), dateLine(), QString());
}
