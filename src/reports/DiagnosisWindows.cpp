/*
 * Builds two windows that search diagnoses: one over outpatient and ward diagnoses, one over ward
 * stays by admission or discharge date. Helpers make the tool row, lookups, combos and check
 * lists; a query click gathers these into a filter struct, has DiagnosisQueries turn it into a
 * statement and opens that into the grid. Default dates are set on the first show. The first
 * window also applies its scope then, so SetDiagnosisScope must be called before it is shown. Its
 * grid can also toggle a diagnosis's report flag by double-click.
 */
#include "reports/DiagnosisWindows.h"
#include "common/GuardedStep.h"

#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "print/GridReport.h"
#include "widgets/DataGrids.h"
#include "widgets/DbResultModel.h"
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

// The first item is the one showEvent selects, so callers put the "all" entry first.
QComboBox* diagCombo(QWidget* parent, const char* name, std::initializer_list<const char*> items)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    for (const char* i : items)
        c->addItem(QString::fromUtf8(i));
    return c;
}

// Keeps the list flat, four texts to a field: column, title, a number and "是" or "否". FieldNumber
// in each lookup is the number of such groups, so 16 texts go with 4 and 20 with 5; change both
// together.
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
    // No numeric key is listed here, because the diagnosis filter compares the name itself, taken
    // by pickedName.
    o.FieldList = diagFields({"JBMC00", "主诊断", "200", "是", "ICD900", "ICD9码", "80", "是", "PYSM00", "拼音首码",
                              "70", "是", "WBSM00", "五笔首码", "70", "是"});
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
    // The order matters beyond the display: bmbh00 is the fifth field, index 4 of the selected
    // values, where pickedKey reads the key. scopeSetUp fills its values in this same order.
    o.FieldList = diagFields({"bmmc00", "部门名称", "120",      "是",   "bh0000", "部门编号", "70",
                              "是",     "pysm00",   "拼音首码", "70",   "是",     "wbsm00",   "五笔首码",
                              "70",     "是",       "bmbh00",   "部门", "60",     "否"});
    o.InputFieldBM = QStringLiteral("bh0000");
    o.InputFieldMC = QStringLiteral("bmmc00");
    o.InputFieldPYM = QStringLiteral("pysm00");
    o.InputFieldWBM = QStringLiteral("wbsm00");
    e->setQueryOption(o);
    e->InputFieldIndex = svPYM;
    return e;
}

// Employees whose ygxz00 contains 0 or 1 and whose CZBZ00 is not '2'; a null CZBZ00 is left out
// too, as the comparison is then not true. The brackets are needed because "and" binds tighter
// than "or", and scopeSetUp appends a further condition.
const char* const kDoctorFilter = "(strpos(ygxz00,'0')>0 or strpos(ygxz00,'1')>0) AND CZBZ00<>'2'";

TInputEditBDE* doctorLookup(QWidget* parent)
{
    auto* e = new TInputEditBDE(parent);
    e->setObjectName(QStringLiteral("InpEdtYS"));
    TQueryOption o;
    o.TableName = QStringLiteral("bm_ygbm00");
    o.FieldNumber = 5;
    // As in the department lookup, the key (ygbh00) must stay the fifth field for pickedKey, and
    // scopeSetUp selects its columns in this order.
    o.FieldList =
        diagFields({"zwxm00", "中文姓名", "80", "是", "xkh000", "胸卡号", "70", "是", "pysm00", "拼音首码", "70", "是",
                    "wbsm00", "五笔首码", "70", "是", "ygbh00", "员工",   "60", "否"});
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
    // Text typed without a pick yields no condition rather than an error, and the size check
    // guards the read of index 4 below.
    if (!e->showsChosenRow() || e->SelectedValues.size() < 5)
        return std::nullopt;
    // A key that doesn't parse as a whole number also counts as no choice; without the ok flag it
    // would come back as 0 and be searched for.
    bool ok = false;
    const qint64 v = e->SelectedValues.at(4).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

// Returns the name, not a key, since the statement compares JBMC00 with it. Without a picked row
// it is empty, which the statement reads as any diagnosis.
QString pickedName(const TInputEditBDE* e)
{
    return e->showsChosenRow() ? e->text().trimmed() : QString();
}

// An item's position is the code searched for in the database: ticking the first and third plan
// gives 0 and 2. Reordering or inserting items in the check lists would therefore change what a
// tick finds.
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
        // Without the selectable and editable flags a row can be ticked but neither highlighted
        // nor renamed.
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // Needed even though unticked is the natural start: an item draws no check box until it
        // has been given a check state.
        it->setCheckState(Qt::Unchecked);
    }
    l->setMaximumHeight(110);
    return l;
}

// The dotted form is for the printed date line; the statements use their own form without
// separators.
QString diagDots(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy.MM.dd"));
}

// The tool row both diagnosis query windows share, into whichever window's widgets.
template <typename Ui> QHBoxLayout* diagnosisTools(QWidget* owner, Ui& ui)
{
    // Created without a parent: the caller must add it to a layout, which then owns it. The
    // buttons belong to owner from the start.
    auto* tools = new QHBoxLayout;
    // Ui can be any struct with these seven button members, which is how two unrelated windows
    // share the row.
    ui.TBtnQuery = StatButton(owner, "TBtnQuery", "查询(&Q)");
    ui.TBtnSelect = StatButton(owner, "TBtnSelect", "选项(&O)");
    ui.TBtnFilter = StatButton(owner, "TBtnFilter", "过滤(&F)");
    ui.TBtnRefresh = StatButton(owner, "TBtnRefresh", "刷新(&R)");
    ui.TBtnPrint = StatButton(owner, "TBtnPrint", "打印(&P)");
    ui.TBtnExit = StatButton(owner, "TBtnExit", "退出(&X)");
    ui.BtnTSDY = StatButton(owner, "BtnTSDY", "特殊打印");
    for (QPushButton* b :
         {ui.TBtnQuery, ui.TBtnSelect, ui.TBtnFilter, ui.TBtnRefresh, ui.TBtnPrint, ui.TBtnExit, ui.BtnTSDY})
        tools->addWidget(b);
    tools->addStretch(1);
    return tools;
}

}  // namespace

// Builds the widgets, then the grid with its model, then the connections. Nothing is read from the
// database by the widgets' own set-up here; dates and scope wait for showEvent, when the caller
// has had the chance to set the scope.
TfrmYJ_QueryJB::TfrmYJ_QueryJB(QWidget* parent) : TfrmQueryModel(parent)
{
    setObjectName(QStringLiteral("frmYJ_QueryJB"));
    setWindowTitle(QStringLiteral("全院疾病诊断查询"));
    // Closing the window deletes it, so it has to be created with new and not used after close().
    setAttribute(Qt::WA_DeleteOnClose);
    auto* col = new QVBoxLayout(this);
    col->addLayout(diagnosisTools(this, ui));

    auto* panel = new QGridLayout;
    ui.DTPBegin = diagDate(this, "DTPBegin");
    ui.DTPEnd = diagDate(this, "DTPEnd");
    ui.EditZZDM = diagnosisLookup(this);
    ui.LabelKdks = new QLabel(QStringLiteral("诊断科室:"), this);
    ui.LabelKdks->setObjectName(QStringLiteral("LabelKdks"));
    ui.InpEdtKdks = departmentLookup(this);
    ui.InpEdtYS = doctorLookup(this);
    ui.EditBRXM = new QLineEdit(this);
    ui.EditBRXM->setObjectName(QStringLiteral("EditBRXM"));
    ui.EditBRS = new QLineEdit(this);
    ui.EditBRS->setObjectName(QStringLiteral("EditBRS"));
    // Filled by TBtnQueryClick with the patient count, never typed into.
    ui.EditBRS->setReadOnly(true);
    ui.CmbZDLB = diagCombo(this, "CmbZDLB", {"全部", "西医诊断", "中医诊断"});
    ui.CmbXT = diagCombo(this, "CmbXT", {"全院", "门诊", "住院"});
    ui.CmbCFZ = diagCombo(this, "CmbCFZ", {"全部", "初诊", "复诊"});
    ui.CmbQY = diagCombo(this, "CmbQY", {"全部", "区域内", "区域外"});
    // eventFilter tests for these same three combos; one added here must be added there too.
    for (QComboBox* c : {ui.CmbZDLB, ui.CmbXT, ui.CmbCFZ})
        c->installEventFilter(this);
    ui.CheckBOtherMessage = StatCheck(this, "CheckBOtherMessage", "其他信息", false);
    ui.LabelZDFF = new QLabel(QStringLiteral("诊断\n方法"), this);
    ui.LabelZDFF->setObjectName(QStringLiteral("LabelZDFF"));
    ui.LabelZLFA = new QLabel(QStringLiteral("治疗\n方案"), this);
    ui.LabelZLFA->setObjectName(QStringLiteral("LabelZLFA"));
    // The positions in these two lists are the codes stored for methods and plans, 0 to 1 and 0 to
    // 4, so keep the order.
    ui.ChLBZDFF = diagCheckList(this, "ChLBZDFF", {"症状", "检查"});
    ui.ChLBZLFA = diagCheckList(this, "ChLBZLFA", {"饮片", "成药", "院内制剂", "其他", "未按方案执行"});
    panel->addWidget(new QLabel(QStringLiteral("诊断日期:"), this), 0, 0);
    panel->addWidget(ui.DTPBegin, 0, 1);
    panel->addWidget(new QLabel(QStringLiteral("至:"), this), 0, 2);
    panel->addWidget(ui.DTPEnd, 0, 3);
    panel->addWidget(new QLabel(QStringLiteral("诊断名称:"), this), 0, 4);
    panel->addWidget(ui.EditZZDM, 0, 5);
    panel->addWidget(ui.LabelKdks, 0, 6);
    panel->addWidget(ui.InpEdtKdks, 0, 7);
    panel->addWidget(new QLabel(QStringLiteral("诊断医生："), this), 0, 8);
    panel->addWidget(ui.InpEdtYS, 0, 9);
    panel->addWidget(new QLabel(QStringLiteral("病人姓名:"), this), 1, 0);
    panel->addWidget(ui.EditBRXM, 1, 1);
    panel->addWidget(new QLabel(QStringLiteral("病人数："), this), 1, 2);
    panel->addWidget(ui.EditBRS, 1, 3);
    panel->addWidget(new QLabel(QStringLiteral("诊断类别:"), this), 1, 4);
    panel->addWidget(ui.CmbZDLB, 1, 5);
    panel->addWidget(new QLabel(QStringLiteral("系    统:"), this), 1, 6);
    panel->addWidget(ui.CmbXT, 1, 7);
    panel->addWidget(new QLabel(QStringLiteral("初/复诊:"), this), 1, 8);
    panel->addWidget(ui.CmbCFZ, 1, 9);
    panel->addWidget(new QLabel(QStringLiteral("区域内、外:"), this), 2, 0);
    panel->addWidget(ui.CmbQY, 2, 1);
    panel->addWidget(ui.CheckBOtherMessage, 2, 2);
    panel->addWidget(ui.LabelZDFF, 2, 3);
    panel->addWidget(ui.ChLBZDFF, 2, 4, 1, 2);
    panel->addWidget(ui.LabelZLFA, 2, 6);
    panel->addWidget(ui.ChLBZLFA, 2, 7, 1, 3);
    col->addLayout(panel);
    // Starts hidden to agree with the unticked check box; CheckBOtherMessageClick shows and hides
    // the same four widgets.
    for (QWidget* w : std::initializer_list<QWidget*>{ui.LabelZDFF, ui.LabelZLFA, ui.ChLBZDFF, ui.ChLBZLFA})
        w->setVisible(false);

    ui.DBGridEhGH = NewStatGrid(this, "DBGridEhGH");
    col->addWidget(ui.DBGridEhGH, 1);
    // Each column named here is also selected by DiagnosisListStatement, which names its columns
    // one by one; a new grid column must be added there as well. GHID00 is selected but not shown,
    // because the double-click needs it as the key of ward rows.
    m_model = NewStatModel(this, ui.DBGridEhGH, QueryJB,
                           {StatCol("ZDRQ02", "诊断日期", StatGridColumn::Text, "合计"),
                            StatCol("LBMC00", "病人类别", StatGridColumn::Count), StatCol("GHH000", "挂号号住院号"),
                            StatCol("XM0000", "姓名"), StatCol("XB0000", "性别"), StatCol("BRNL00", "年龄"),
                            StatCol("ZDLB00", "诊断类别"), StatCol("JBMC00", "诊断名称"), StatCol("GHRYRQ", "就诊日期"),
                            StatCol("FBRQ00", "发病日期"), StatCol("ZDKSMC", "诊断科室"), StatCol("ZDYSXM", "诊断医生"),
                            StatCol("BRJTDZ", "病家庭地址"), StatCol("YQBGBZ", "上报"), StatCol("BRZY00", "病人职业"),
                            StatCol("TYDWMC", "单位"), StatCol("SFCZ00", "是否初诊")});
    ui.DbGridEhFilter1 = new TDbGridEhFilter(this);
    ui.DbGridEhFilter1->DbGridEh = ui.DBGridEhGH;
    ui.GridAgent = new TDBgridEhAgent(this);
    ui.GridAgent->Source = ui.DBGridEhGH;

    // The title is read at each click, not captured now, so the one SetDiagnosisScope sets later
    // is used.
    connect(ui.TBtnQuery, &QPushButton::clicked, this,
            [this] { RunGuarded(windowTitle(), [this] { TBtnQueryClick(); }); });
    // Does nothing until a query has been opened.
    connect(ui.TBtnSelect, &QPushButton::clicked, this, [this] {
        if (QueryJB.Active())
            ui.GridAgent->Execute();
    });
    connect(ui.TBtnFilter, &QPushButton::clicked, this, [this] { ui.DbGridEhFilter1->FilterCurrentColumn(); });
    connect(ui.TBtnRefresh, &QPushButton::clicked, this, [this] { ui.DbGridEhFilter1->ClearFilter(); });
    connect(ui.TBtnPrint, &QPushButton::clicked, this,
            [this] { RunGuarded(windowTitle(), [this] { TBtnPrintClick(); }); });
    connect(ui.BtnTSDY, &QPushButton::clicked, this, [this] { RunGuarded(windowTitle(), [this] { BtnTSDYClick(); }); });
    connect(ui.TBtnExit, &QPushButton::clicked, this, [this] { close(); });
    connect(ui.CheckBOtherMessage, &QCheckBox::toggled, this, [this] { CheckBOtherMessageClick(); });
    connect(ui.DBGridEhGH, &QTableView::doubleClicked, this,
            [this] { RunGuarded(windowTitle(), [this] { DBGridEhGHDblClick(); }); });
    // Comes after the grid has been given its model and columns.
    SortStatGridByTitles(ui.DBGridEhGH, QueryJB);
}

TfrmYJ_QueryJB::~TfrmYJ_QueryJB()
{
    // The grid and m_model are children of the window and are deleted by the QWidget base, after
    // QueryJB is already gone. Cutting both links first keeps them from reaching into a destroyed
    // query in between.
    ui.DBGridEhGH->setModel(nullptr);
    m_model->setSourceModel(nullptr);
}

// Stores the scope and sets the title; the lookups are locked later, by scopeSetUp on the first
// show. A call after that changes the title but not the lookups. "YS" is the logged-in doctor,
// "KS" the login department, and any other text the whole hospital.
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

// Arrow keys carry no text, and Enter or Ctrl combinations carry a control character, so they
// still reach the combo. A space counts as printable and is swallowed. The emptiness test has to
// come before at(0), which needs at least one character.
bool TfrmYJ_QueryJB::eventFilter(QObject* watched, QEvent* event)
{
    // These combos take their choice from the list only: typed characters are swallowed.
    if (event->type() == QEvent::KeyPress && (watched == ui.CmbZDLB || watched == ui.CmbXT || watched == ui.CmbCFZ) &&
        !static_cast<QKeyEvent*>(event)->text().isEmpty() && static_cast<QKeyEvent*>(event)->text().at(0).isPrint())
        return true;
    return TfrmQueryModel::eventFilter(watched, event);
}

void TfrmYJ_QueryJB::showEvent(QShowEvent* e)
{
    TfrmQueryModel::showEvent(e);
    // Qt sends a show event again when a hidden or minimised window returns; from the second one
    // on, the user's dates and choices are left alone.
    if (m_shown)
        return;
    // Set before the guarded step, so a failure there is not repeated at each later show.
    m_shown = true;
    for (QComboBox* c : {ui.CmbZDLB, ui.CmbXT, ui.CmbCFZ, ui.CmbQY})
        c->setCurrentIndex(0);
    RunGuarded(windowTitle(), [this] {
        const QDate today = ServerNow().date();
        ui.DTPBegin->setDate(today);
        ui.DTPEnd->setDate(today);
        scopeSetUp();
    });
}

// Narrows the lookups to the stored scope. The doctor or department is filled in as if picked from
// the list: name at index 0 for display, key at index 4 for pickedKey.
void TfrmYJ_QueryJB::scopeSetUp()
{
    DbSession& db = StatReadSession();
    if (m_scope == QStringLiteral("YS")) {
        // The column order repeats the field list of doctorLookup; swapping two columns here would
        // put another value where the key is expected.
        DbResult r = db.exec({QStringLiteral("select zwxm00,xkh000,pysm00,wbsm00,ygbh00 from bm_ygbm00 where YGBH00=?"),
                              {Login().CurEmpNo}});
        if (r.first()) {
            QStringList values;
            for (int c = 0; c < r.columnCount(); ++c)
                values << r.value(c).toString();
            ui.InpEdtYS->SelectedValues = values;
            ui.InpEdtYS->setText(values.value(0));
        } else {
            MessageBoxes().msgBox(QStringLiteral("查询不到登录的医生员工信息！"), IMessageBoxes::Information,
                                  QStringLiteral("提示"));
        }
        // In the doctor's own scope the doctor cannot be changed, and the department lookup is
        // taken off the panel together with its label.
        ui.InpEdtYS->setEnabled(false);
        ui.InpEdtKdks->setEnabled(false);
        ui.LabelKdks->setVisible(false);
        ui.InpEdtKdks->setVisible(false);
    } else if (m_scope == QStringLiteral("KS")) {
        // Again in the order of the lookup's field list, here departmentLookup, with bmbh00 last
        // as the key.
        DbResult r = db.exec({QStringLiteral("select bmmc00,bh0000,pysm00,wbsm00,bmbh00 from BM_BMBM00 where BMBH00=?"),
                              {Login().CurDeptNo}});
        if (r.first()) {
            QStringList values;
            for (int c = 0; c < r.columnCount(); ++c)
                values << r.value(c).toString();
            ui.InpEdtKdks->SelectedValues = values;
            ui.InpEdtKdks->setText(values.value(0));
        } else {
            MessageBoxes().msgBox(QStringLiteral("查询不到登录的医生部门信息！"), IMessageBoxes::Information,
                                  QStringLiteral("提示"));
        }
        // The department is fixed, while a doctor may still be chosen within it.
        ui.InpEdtKdks->setEnabled(false);
        // The base filter is extended, not replaced, so the list still leaves out the employees it
        // excludes. The placeholder and the value in FilterValues belong together: set one without
        // the other and the condition has no department to compare.
        ui.InpEdtYS->QueryOption().FilterStr = QString::fromLatin1(kDoctorFilter) + QStringLiteral(" and BMBH00=?");
        ui.InpEdtYS->QueryOption().FilterValues = {Login().CurDeptNo};
        ui.InpEdtYS->setEnabled(true);
    } else {
        ui.InpEdtKdks->setEnabled(true);
        ui.InpEdtYS->setEnabled(true);
    }
}

void TfrmYJ_QueryJB::CheckBOtherMessageClick()
{
    // Ticks are cleared on showing as well as on hiding, so the lists open empty each time and no
    // hidden tick is kept.
    const bool on = ui.CheckBOtherMessage->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{ui.LabelZDFF, ui.LabelZLFA, ui.ChLBZDFF, ui.ChLBZLFA})
        w->setVisible(on);
    for (QListWidget* l : {ui.ChLBZDFF, ui.ChLBZLFA})
        for (int i = 0; i < l->count(); ++i)
            l->item(i)->setCheckState(Qt::Unchecked);
}

// Collects the panel into a filter, opens the list and then counts its patients. Combo texts are
// passed as shown; DiagnosisConditions recognises "全部" and "全院" as no filter, so those words must
// agree with the constructor's.
void TfrmYJ_QueryJB::TBtnQueryClick()
{
    DiagnosisQueryFilter q;
    q.byVisit = Login().HospitalShortName == QString::fromUtf8(kDiagnosisByVisitHospital);
    q.doctor = pickedKey(ui.InpEdtYS);
    // Checked before anything is changed, so a refused search leaves the rows and the grid's
    // filter as they were.
    if (q.byVisit && ui.EditZZDM->text().trimmed() == QStringLiteral("?") && ui.InpEdtYS->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("必须选择一个诊断医生"));
        return;
    }
    // The column filter was set on the previous rows; clearing it keeps it from hiding rows of the
    // new list.
    ui.DbGridEhFilter1->ClearFilter();
    q.from = ui.DTPBegin->date();
    q.to = ui.DTPEnd->date();
    q.diagnosis = pickedName(ui.EditZZDM);
    q.dept = pickedKey(ui.InpEdtKdks);
    q.patient = ui.EditBRXM->text();
    q.kind = ui.CmbZDLB->currentText();
    q.system = ui.CmbXT->currentText();
    // While the box is off both lists stay empty in the filter, which adds no condition for
    // methods or plans.
    if (ui.CheckBOtherMessage->isChecked()) {
        q.methods = checkedIndexes(ui.ChLBZDFF);
        q.plans = checkedIndexes(ui.ChLBZLFA);
    }
    q.visit = ui.CmbCFZ->currentText();
    q.region = ui.CmbQY->currentText();
    OpenStatQuery(QueryJB, DiagnosisListStatement(q), ui.DBGridEhGH, m_model);
    // Must follow the opening, as it counts the result just read. The number is set here alone, so
    // filtering the grid afterwards doesn't change it.
    ui.EditBRS->setText(QString::number(DiagnosisPatientCount(QueryJB.model()->result())));
}

// Toggles the report flag of the row that was double-clicked, provided the click was in the flag's
// own column; elsewhere, or with no rows, it does nothing.
void TfrmYJ_QueryJB::DBGridEhGHDblClick()
{
    if (!QueryJB.Active() || QueryJB.IsEmpty())
        return;
    const QModelIndex cur = ui.DBGridEhGH->currentIndex();
    if (!cur.isValid() || cur.column() != m_model->columnOf(QStringLiteral("YQBGBZ")))
        return;
    const int row = cur.row();
    // The patient type decides which table the flag is written to: "门诊" goes to the outpatient
    // diagnoses, any other text to the ward's.
    const bool outpatient =
        StatRowValue(ui.DBGridEhGH, row, QStringLiteral("LBMC00")).toString() == QStringLiteral("门诊");
    // Outpatient rows are found by registration number. For a ward row GHH000 would be the wrong
    // key, as the update compares the stay id, held in GHID00.
    const QString key =
        StatRowValue(ui.DBGridEhGH, row, outpatient ? QStringLiteral("GHH000") : QStringLiteral("GHID00")).toString();
    const QString name = StatRowValue(ui.DBGridEhGH, row, QStringLiteral("JBMC00")).toString();
    // This writes, so it goes through StatSession and not the StatReadSession used for look-ups.
    // An empty answer means no row matched, and the cell then keeps its text.
    const QString shown = ToggleDiagnosisReportFlag(StatSession(), outpatient, key, name);
    // The grid mirrors the stored flag; rows are never written back from the grid.
    if (!shown.isEmpty())
        ui.DBGridEhGH->model()->setData(cur, shown, Qt::EditRole);
}

QString TfrmYJ_QueryJB::dateLine() const
{
    return QStringLiteral("统计日期:") + diagDots(ui.DTPBegin->date()) + QStringLiteral("至") +
           diagDots(ui.DTPEnd->date());
}

// The ordinary print: the grid under a title with the hospital's short name, with a line for the
// doctor's signature.
void TfrmYJ_QueryJB::TBtnPrintClick()
{
    ShowGridReport(ui.DBGridEhGH, Login().HospitalShortName + QStringLiteral("疾病报表"), dateLine(),
                   QStringLiteral("医 师 签 字:"));
}

// The same report and title as TBtnPrintClick, but with an empty text where that one has the
// signature line.
void TfrmYJ_QueryJB::BtnTSDYClick()
{
    ShowGridReport(ui.DBGridEhGH, Login().HospitalShortName + QStringLiteral("疾病报表"), dateLine(), QString());
}

// Follows the plan of the other window with fewer filters: no visit type, system, patient count or
// check lists, and no scope. The choice between admission and discharge date takes their place.
TFrmYS_CYBRXXXX::TFrmYS_CYBRXXXX(QWidget* parent) : TfrmRootModel(parent)
{
    setObjectName(QStringLiteral("FrmYS_CYBRXXXX"));
    setWindowTitle(QStringLiteral("住院病人诊断详细信息"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* col = new QVBoxLayout(this);
    col->addLayout(diagnosisTools(this, ui));

    auto* panel = new QGridLayout;
    // The two radio buttons share this window as parent, which makes them exclusive. They decide
    // which date the single range below is compared with, admission at first.
    ui.RBtnRYRQ = StatRadio(this, "RBtnRYRQ", "入院日期：", true);
    ui.RBtnCYRQ = StatRadio(this, "RBtnCYRQ", "出院日期：", false);
    ui.DTPBegin = diagDate(this, "DTPBegin");
    ui.DTPEnd = diagDate(this, "DTPEnd");
    ui.EditZZDM = diagnosisLookup(this);
    ui.InpEdtKdks = departmentLookup(this);
    ui.InpEdtYS = doctorLookup(this);
    ui.EditBRXM = new QLineEdit(this);
    ui.EditBRXM->setObjectName(QStringLiteral("EditBRXM"));
    ui.CmbZDLB = diagCombo(this, "CmbZDLB", {"全部", "西医诊断", "中医诊断"});
    ui.CmbBRQY = diagCombo(this, "CmbBRQY", {"全部", "区域内", "区域外"});
    panel->addWidget(ui.RBtnRYRQ, 0, 0);
    panel->addWidget(ui.RBtnCYRQ, 1, 0);
    panel->addWidget(ui.DTPBegin, 0, 1);
    panel->addWidget(new QLabel(QStringLiteral("至:"), this), 0, 2);
    panel->addWidget(ui.DTPEnd, 0, 3);
    panel->addWidget(new QLabel(QStringLiteral("诊断名称："), this), 0, 4);
    panel->addWidget(ui.EditZZDM, 0, 5);
    panel->addWidget(new QLabel(QStringLiteral("诊断科室："), this), 0, 6);
    panel->addWidget(ui.InpEdtKdks, 0, 7);
    panel->addWidget(new QLabel(QStringLiteral("诊断医生："), this), 0, 8);
    panel->addWidget(ui.InpEdtYS, 0, 9);
    panel->addWidget(new QLabel(QStringLiteral("病人姓名："), this), 1, 4);
    panel->addWidget(ui.EditBRXM, 1, 5);
    panel->addWidget(new QLabel(QStringLiteral("诊断类别："), this), 1, 6);
    panel->addWidget(ui.CmbZDLB, 1, 7);
    panel->addWidget(new QLabel(QStringLiteral("病人区域："), this), 1, 8);
    panel->addWidget(ui.CmbBRQY, 1, 9);
    col->addLayout(panel);

    ui.DBGridEh1 = NewStatGrid(this, "DBGridEh1");
    col->addWidget(ui.DBGridEh1, 1);
    // The statement selects all columns of the ward view, so a column can be added here without
    // touching the SQL as long as the view has it.
    m_model = NewStatModel(this, ui.DBGridEh1, QueryZD,
                           {StatCol("ZDRQ00", "诊断日期", StatGridColumn::Text, "合计"),
                            StatCol("FBMC00", "病人费别", StatGridColumn::Count), StatCol("ZYH000", "住院号"),
                            StatCol("XM0000", "姓名"), StatCol("XB0000", "性别"), StatCol("BRNL00", "年龄"),
                            StatCol("ZDLB00", "诊断类别"), StatCol("JBMC00", "诊断名称"), StatCol("RYRQ00", "入院日期"),
                            StatCol("RYZDMC", "入院诊断"), StatCol("ZDKSMC", "诊断科室"), StatCol("ZDYSXM", "诊断医生"),
                            StatCol("CYRQ00", "出院日期"), StatCol("CYZDMC", "出院诊断"), StatCol("ZGQK00", "转归情况"),
                            StatCol("BRJTDZ", "病家庭地址"), StatCol("BRZY00", "病人职业"), StatCol("TYDWMC", "单位"),
                            StatCol("BRSZQY", "区域")});
    ui.DbGridEhFilter1 = new TDbGridEhFilter(this);
    ui.DbGridEhFilter1->DbGridEh = ui.DBGridEh1;
    ui.GridAgent = new TDBgridEhAgent(this);
    ui.GridAgent->Source = ui.DBGridEh1;

    connect(ui.TBtnQuery, &QPushButton::clicked, this,
            [this] { RunGuarded(windowTitle(), [this] { TBtnQueryClick(); }); });
    connect(ui.TBtnSelect, &QPushButton::clicked, this, [this] {
        if (QueryZD.Active())
            ui.GridAgent->Execute();
    });
    connect(ui.TBtnFilter, &QPushButton::clicked, this, [this] { ui.DbGridEhFilter1->FilterCurrentColumn(); });
    connect(ui.TBtnRefresh, &QPushButton::clicked, this, [this] { ui.DbGridEhFilter1->ClearFilter(); });
    connect(ui.TBtnPrint, &QPushButton::clicked, this,
            [this] { RunGuarded(windowTitle(), [this] { TBtnPrintClick(); }); });
    connect(ui.BtnTSDY, &QPushButton::clicked, this, [this] { RunGuarded(windowTitle(), [this] { BtnTSDYClick(); }); });
    connect(ui.TBtnExit, &QPushButton::clicked, this, [this] { close(); });
    SortStatGridByTitles(ui.DBGridEh1, QueryZD);
}

TFrmYS_CYBRXXXX::~TFrmYS_CYBRXXXX()
{
    // Same order of teardown as in the other window: QueryZD goes before the child grid and model
    // do, so both are detached from it first.
    ui.DBGridEh1->setModel(nullptr);
    m_model->setSourceModel(nullptr);
}

void TFrmYS_CYBRXXXX::showEvent(QShowEvent* e)
{
    TfrmRootModel::showEvent(e);
    // First show only, as in the other window; a later show keeps the dates and choices.
    if (m_shown)
        return;
    m_shown = true;
    // Done outside the guarded step, so the combos are set even if reading the day fails.
    ui.CmbZDLB->setCurrentIndex(0);
    ui.CmbBRQY->setCurrentIndex(0);
    RunGuarded(windowTitle(), [this] {
        const QDate today = ServerNow().date();
        ui.DTPBegin->setDate(today);
        ui.DTPEnd->setDate(today);
    });
    // Scope "QY" is the only one this window knows: every lookup stays open.
    ui.InpEdtKdks->setEnabled(true);
    ui.InpEdtYS->setEnabled(true);
}

void TFrmYS_CYBRXXXX::TBtnQueryClick()
{
    // Clears the filter of the previous rows before the new ones arrive.
    ui.DbGridEhFilter1->ClearFilter();
    InpatientDiagnosisQuery q;
    q.from = ui.DTPBegin->date();
    q.to = ui.DTPEnd->date();
    // The other radio button needs no test of its own: not admission means discharge, and the
    // statement switches from ryrq00 to cyrq00.
    q.byAdmission = ui.RBtnRYRQ->isChecked();
    // The diagnosis is matched by name, department and doctor by number; each counts only while
    // its lookup shows a picked row.
    q.diagnosis = pickedName(ui.EditZZDM);
    q.dept = pickedKey(ui.InpEdtKdks);
    q.doctor = pickedKey(ui.InpEdtYS);
    q.patient = ui.EditBRXM->text();
    q.kind = ui.CmbZDLB->currentText();
    q.region = ui.CmbBRQY->currentText();
    OpenStatQuery(QueryZD, InpatientDiagnosisStatement(q), ui.DBGridEh1, m_model);
}

QString TFrmYS_CYBRXXXX::dateLine() const
{
    return QStringLiteral("统计日期:") + diagDots(ui.DTPBegin->date()) + QStringLiteral("至") +
           diagDots(ui.DTPEnd->date());
}

// Prints under the ward's own title, with the date line and the signature line.
void TFrmYS_CYBRXXXX::TBtnPrintClick()
{
    ShowGridReport(ui.DBGridEh1, Login().HospitalShortName + QStringLiteral("住院疾病报表"), dateLine(),
                   QStringLiteral("医 师 签 字:"));
}

// Differs from TBtnPrintClick in two ways: the title speaks of discharged patients, and the
// signature text is empty.
void TFrmYS_CYBRXXXX::BtnTSDYClick()
{
    ShowGridReport(ui.DBGridEh1, Login().HospitalShortName + QStringLiteral("出院病人疾病报表"), dateLine(), QString());
}
