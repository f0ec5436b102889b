#include "registration/AppointmentQueryWindow.h"
#include "registration/AppointmentEditDialog.h"

#include "common/WsParams.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "core_ui/ModalDialogs.h"
#include "outside/CardReading.h"
#include "print/GridReport.h"
#include "widgets/GridFilter.h"
#include "widgets/InputEditBDE.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// The grid's columns: field and caption; states and kinds shown by their names.
const char* const QueryColumns[][2] = {
    {"BRXM00", "病人姓名"}, {"BRXB00", "性别"},       {"BRDH00", "电话"},       {"KMH000", "卡号"},
    {"BRNL00", "年龄"},     {"BRJTDZ", "家庭地址"},   {"YYKSMC", "预约科室"},   {"YYYSXM", "预约医生"},
    {"YYRQ00", "预约日期"}, {"YYH000", "预约号"},     {"GHLBMC", "挂号类别"},   {"YYJSSJ", "预约时间"},
    {"YYZT00", "预约状态"}, {"YYLB00", "类别"},       {"YYYGXM", "操作员"},     {"DJRQ00", "登记日期"},
    {"DJSJ00", "登记时间"}, {"QXRQ00", "取消日期"},   {"QXSJ00", "取消时间"},   {"QXRXM0", "取消人姓名"},
    {"BZ0000", "备注"},     {"SFCZ00", "是否复诊"},   {"SFSQZZ", "是否社区转诊"}, {"SFYD00", "是否异地"},
    {"SFHF00", "是否回访"},
};

QString shownValue(const QString& field, const QString& v)
{
    if (field == QLatin1String("YYZT00")) {
        static const QStringList names{QStringLiteral("登记"), QStringLiteral("确认"), QStringLiteral("取消"),
                                       QStringLiteral("就诊")};
        bool ok = false;
        const int i = v.toInt(&ok);
        return ok && i >= 0 && i < names.size() ? names[i] : v;
    }
    if (field == QLatin1String("YYLB00")) {
        static const QStringList names{QStringLiteral("电话预约"), QStringLiteral("分诊台预约"),
                                       QStringLiteral("网络预约")};
        bool ok = false;
        const int i = v.toInt(&ok);
        return ok && i >= 0 && i < names.size() ? names[i] : v;
    }
    return v;
}

// A filter combo: items with their values; "全部" filters nothing.
QComboBox* filterCombo(QWidget* parent, const char* name, std::initializer_list<std::pair<const char*, const char*>> items)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    for (const auto& [text, value] : items)
        c->addItem(QString::fromUtf8(text), QString::fromLatin1(value));
    return c;
}

QString comboValue(const QComboBox* c)
{
    const QString text = c->currentText().trimmed();
    if (text.isEmpty() || text == QStringLiteral("全部"))
        return {};
    return c->currentData().toString();
}

TQueryOption lookupOption(const char* table, std::initializer_list<std::pair<const char*, const char*>> fields,
                          const char* code, const char* name, const char* py, const char* wb)
{
    TQueryOption o;
    o.TableName = QString::fromLatin1(table);
    for (const auto& [field, caption] : fields)
        o.FieldList << QString::fromLatin1(field) << QString::fromUtf8(caption) << QStringLiteral("80")
                    << QStringLiteral("是");
    o.FieldNumber = int(fields.size());
    o.InputFieldBM = QString::fromLatin1(code);
    o.InputFieldMC = QString::fromLatin1(name);
    o.InputFieldPYM = QString::fromLatin1(py);
    o.InputFieldWBM = QString::fromLatin1(wb);
    return o;
}

qint64 chosen(const TInputEditBDE* e, int index)
{
    return e->text().trimmed().isEmpty() ? 0 : e->SelectedValues.value(index).toLongLong();
}

QString dashed(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}
}  // namespace

TFrmYY_YYXXCX::TFrmYY_YYXXCX(DbSession& db, QWidget* parent)
    : TfrmQueryModel(parent), m_db(db), m_proc(NewAppointmentQueryProc())
{
    setObjectName(QStringLiteral("FrmYY_YYXXCX"));
    setWindowTitle(QStringLiteral("门诊预约病人信息查询"));
    m_readCard = [](QString& faceNo) {
        QString cardNo, patientId;
        int empNo = 0;
        return ReadICCard(QStringLiteral("1"), cardNo, empNo, patientId, faceNo);
    };

    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    TbtnLookup = button("TbtnLookup", QStringLiteral("查找(&L)"));
    TbtnRefresh = button("TbtnRefresh", QStringLiteral("刷新(&R)"));
    TbtnReadICK = button("TbtnReadICK", QStringLiteral("读卡(&S)"));
    TbtnCancel = button("TbtnCancel", QStringLiteral("取消预约(&C)"));
    TbtnEdit = button("TbtnEdit", QStringLiteral("预约变更(&H)"));
    TbtnPrint = button("TbtnPrint", QStringLiteral("打印"));
    TbtnExit = button("TbtnExit", QStringLiteral("退出(&X)"));

    rbRegistered = new QRadioButton(QStringLiteral("登记日期"), this);
    rbRegistered->setObjectName(QStringLiteral("rbRegistered"));
    rbAppointment = new QRadioButton(QStringLiteral("预约日期"), this);
    rbAppointment->setObjectName(QStringLiteral("rbAppointment"));
    YYDateEditbegin = new QDateEdit(this);
    YYDateEditbegin->setObjectName(QStringLiteral("YYDateEditbegin"));
    YYDateEditend = new QDateEdit(this);
    YYDateEditend->setObjectName(QStringLiteral("YYDateEditend"));
    for (QDateEdit* d : {YYDateEditbegin, YYDateEditend}) {
        d->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
        d->setCalendarPopup(true);
    }
    ExpcomYYFL = filterCombo(this, "ExpcomYYFL", {{"全部", "3"}, {"电话预约", "0"}, {"分诊台预约", "1"}, {"网络预约", "2"}});
    ExpComSFTZ = filterCombo(this, "ExpComSFTZ", {{"全部", "2"}, {"正常", "0"}, {"停诊", "1"}});
    ExpComZT = filterCombo(this, "ExpComZT", {{"全部", "4"}, {"登记", "0"}, {"确认", "1"}, {"取消", "2"}, {"就诊", "3"}});
    ExpComSFFZ = filterCombo(this, "ExpComSFFZ", {{"全部", "2"}, {"否", "0"}, {"是", "1"}});
    ExpComSFSQZZ = filterCombo(this, "ExpComSFSQZZ", {{"全部", "2"}, {"否", "0"}, {"是", "1"}, {"", ""}});
    ExpComSFYD = filterCombo(this, "ExpComSFYD", {{"全部", "2"}, {"否", "0"}, {"是", "1"}});
    ExpComWLYYTZ = filterCombo(this, "ExpComWLYYTZ", {{"全部", ""}});
    KHEdit = new QLineEdit(this);
    KHEdit->setObjectName(QStringLiteral("KHEdit"));
    XMedit = new QLineEdit(this);
    XMedit->setObjectName(QStringLiteral("XMedit"));
    DHEdit = new QLineEdit(this);
    DHEdit->setObjectName(QStringLiteral("DHEdit"));
    IptedtFZT = new TInputEditBDE(this);
    IptedtFZT->setObjectName(QStringLiteral("IptedtFZT"));
    IptedtFZT->setQueryOption(lookupOption("VW_YY_FZTXX0",
                                           {{"CKMC00", "名称"}, {"PYSM00", "拼音首码"}, {"WBSM00", "五笔首码"}, {"CKBH00", "编号"}},
                                           "CKBH00", "CKMC00", "PYSM00", "WBSM00"));
    YYKSEdit = new TInputEditBDE(this);
    YYKSEdit->setObjectName(QStringLiteral("YYKSEdit"));
    YYKSEdit->setQueryOption(lookupOption("vw_yy_ghksxx",
                                          {{"BMMC00", "部门名称"}, {"BH0000", "编号"}, {"BMBH00", "部门编号"},
                                           {"PYSM00", "拼音码"}, {"WBSM00", "五笔码"}},
                                          "BMBH00", "BMMC00", "PYSM00", "WBSM00"));
    YYYSEdit = new TInputEditBDE(this);
    YYYSEdit->setObjectName(QStringLiteral("YYYSEdit"));
    YYYSEdit->setQueryOption(lookupOption("vw_yy_ygxx00",
                                          {{"ZWXM00", "姓名"}, {"XKH000", "胸卡号"}, {"PYSM00", "拼音码"},
                                           {"WBSM00", "五笔码"}, {"YGBH00", "员工编号"}},
                                          "YGBH00", "ZWXM00", "PYSM00", "WBSM00"));
    for (TInputEditBDE* e : {IptedtFZT, YYKSEdit, YYYSEdit}) {
        e->setSession(&m_db);
        e->InputFieldIndex = svPYM;
    }

    DBGridEh1 = new QTableWidget(0, int(std::size(QueryColumns)), this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    QStringList captions;
    for (const auto& c : QueryColumns)
        captions << QString::fromUtf8(c[1]);
    DBGridEh1->setHorizontalHeaderLabels(captions);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh1->verticalHeader()->setVisible(false);
    m_filter = new TDbGridEhFilter(this);
    m_filter->DbGridEh = DBGridEh1;

    auto* toolbar = new QHBoxLayout;
    for (QPushButton* b : {TbtnLookup, TbtnRefresh, TbtnReadICK, TbtnCancel, TbtnEdit, TbtnPrint, TbtnExit})
        toolbar->addWidget(b);
    toolbar->addStretch(1);
    auto* filters = new QGridLayout;
    auto label = [this](const char* text) { return new QLabel(QString::fromUtf8(text), this); };
    filters->addWidget(rbRegistered, 0, 0);
    filters->addWidget(rbAppointment, 0, 1);
    filters->addWidget(YYDateEditbegin, 0, 2);
    filters->addWidget(label("--"), 0, 3);
    filters->addWidget(YYDateEditend, 0, 4);
    filters->addWidget(label("预约分类"), 0, 5);
    filters->addWidget(ExpcomYYFL, 0, 6);
    filters->addWidget(label("是否停诊"), 0, 7);
    filters->addWidget(ExpComSFTZ, 0, 8);
    filters->addWidget(label("状态"), 0, 9);
    filters->addWidget(ExpComZT, 0, 10);
    filters->addWidget(label("是否复诊"), 1, 0);
    filters->addWidget(ExpComSFFZ, 1, 1);
    filters->addWidget(label("是否社区转诊"), 1, 2);
    filters->addWidget(ExpComSFSQZZ, 1, 3);
    filters->addWidget(label("是否异地"), 1, 4);
    filters->addWidget(ExpComSFYD, 1, 5);
    filters->addWidget(label("网络预约厂家"), 1, 6);
    filters->addWidget(ExpComWLYYTZ, 1, 7);
    filters->addWidget(label("分诊台"), 1, 8);
    filters->addWidget(IptedtFZT, 1, 9);
    filters->addWidget(label("卡号"), 2, 0);
    filters->addWidget(KHEdit, 2, 1);
    filters->addWidget(label("姓名"), 2, 2);
    filters->addWidget(XMedit, 2, 3);
    filters->addWidget(label("电话号码"), 2, 4);
    filters->addWidget(DHEdit, 2, 5);
    filters->addWidget(label("预约科室"), 2, 6);
    filters->addWidget(YYKSEdit, 2, 7);
    filters->addWidget(label("预约医生"), 2, 8);
    filters->addWidget(YYYSEdit, 2, 9);
    auto* main = new QVBoxLayout(this);
    main->addLayout(toolbar);
    main->addLayout(filters);
    main->addWidget(DBGridEh1, 1);

    connect(TbtnLookup, &QPushButton::clicked, this, [this] { m_filter->FilterCurrentColumn(); });
    connect(TbtnRefresh, &QPushButton::clicked, this, &TFrmYY_YYXXCX::TbtnRefreshClick);
    connect(TbtnReadICK, &QPushButton::clicked, this, &TFrmYY_YYXXCX::TbtnReadICKClick);
    connect(TbtnCancel, &QPushButton::clicked, this, &TFrmYY_YYXXCX::TbtnCancelClick);
    connect(TbtnEdit, &QPushButton::clicked, this, &TFrmYY_YYXXCX::TbtnEditClick);
    connect(TbtnPrint, &QPushButton::clicked, this, &TFrmYY_YYXXCX::TbtnPrintClick);
    connect(TbtnExit, &QPushButton::clicked, this, [this] {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->close();
        else
            close();
    });
}

void TFrmYY_YYXXCX::showEvent(QShowEvent* e)
{
    TfrmQueryModel::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFrmYY_YYXXCX::FormShow()
{
    const QDate today = ServerNow().date();
    YYDateEditbegin->setDate(today);
    YYDateEditend->setDate(today);
    if (WsParams.YS_YYCXZNCXBYS) {
        YYYSEdit->setEnabled(false);
        YYYSEdit->setText(Login().CurEmpName);
        YYYSEdit->SelectedValues = QStringList{Login().CurEmpName, QString(), QString(), QString(),
                                               QString::number(Login().CurEmpNo)};
    }
    ExpComWLYYTZ->clear();
    ExpComWLYYTZ->addItem(QStringLiteral("全部"), QString());
    for (const QString& v : AppointmentVendors(m_db))
        ExpComWLYYTZ->addItem(v, v);
    for (QComboBox* c : {ExpcomYYFL, ExpComSFTZ, ExpComSFFZ, ExpComSFSQZZ, ExpComSFYD, ExpComWLYYTZ})
        c->setCurrentIndex(0);
    ExpComZT->setCurrentIndex(1);
    rbRegistered->setChecked(true);
    TbtnRefreshClick();
}

AppointmentQueryFilter TFrmYY_YYXXCX::filter() const
{
    AppointmentQueryFilter f;
    f.byAppointmentDate = rbAppointment->isChecked();
    std::tie(f.from, f.to) = AppointmentDateRange(YYDateEditbegin->date(), YYDateEditend->date());
    f.kind = comboValue(ExpcomYYFL);
    f.stopped = comboValue(ExpComSFTZ);
    f.state = comboValue(ExpComZT);
    f.followUp = comboValue(ExpComSFFZ);
    f.referral = comboValue(ExpComSFSQZZ);
    f.remote = comboValue(ExpComSFYD);
    f.vendor = comboValue(ExpComWLYYTZ);
    f.card = KHEdit->text();
    f.name = XMedit->text();
    f.phone = DHEdit->text();
    f.dept = chosen(YYKSEdit, 2);
    f.doctor = WsParams.YS_YYCXZNCXBYS ? Login().CurEmpNo : chosen(YYYSEdit, 4);
    f.desk = chosen(IptedtFZT, 3);
    return f;
}

void TFrmYY_YYXXCX::TbtnRefreshClick()
{
    DBGridEh1->setFocus();
    m_rows = QueryAppointments(m_db, filter());
    DBGridEh1->setRowCount(int(m_rows.size()));
    for (int r = 0; r < int(m_rows.size()); ++r)
        for (int c = 0; c < int(std::size(QueryColumns)); ++c) {
            const QString field = QString::fromLatin1(QueryColumns[c][0]);
            DBGridEh1->setItem(r, c, new QTableWidgetItem(shownValue(field, m_rows[size_t(r)].value(field))));
        }
    if (!m_rows.empty())
        DBGridEh1->setCurrentCell(0, 0);
    m_filter->ClearFilter();
}

const QueriedAppointment* TFrmYY_YYXXCX::currentRow() const
{
    const int r = DBGridEh1->currentRow();
    if (r < 0 || r >= int(m_rows.size()) || m_rows[size_t(r)].value(QStringLiteral("YYID00")).isEmpty())
        return nullptr;
    return &m_rows[size_t(r)];
}

void TFrmYY_YYXXCX::TbtnReadICKClick()
{
    QString faceNo;
    if (!m_readCard || !m_readCard(faceNo)) {
        ShowWarning(QStringLiteral("读卡失败！"));
        return;
    }
    KHEdit->setText(faceNo);
    TbtnRefreshClick();
    KHEdit->clear();
}

void TFrmYY_YYXXCX::TbtnCancelClick()
{
    const QueriedAppointment* row = currentRow();
    if (!row)
        return;
    const QueriedAppointment a = *row;
    const QString refusal = AppointmentCancelRefusal(a, Login().CurEmpNo);
    if (!refusal.isEmpty()) {
        ShowWarning(refusal);
        return;
    }
    if (!ShowYesNo(QStringLiteral("确认取消该预约？"), QStringLiteral("信息提示")))
        return;
    if (!CancelAppointment(m_db, m_proc, a, Login().CurEmpNo, Login().CurDeptNo))
        return;
    ShowInfo(QStringLiteral("取消成功！"));
    TbtnRefreshClick();
}

void TFrmYY_YYXXCX::TbtnEditClick()
{
    const QueriedAppointment* row = currentRow();
    if (!row)
        return;
    const QueriedAppointment a = *row;
    const QString refusal = AppointmentChangeRefusal(a, ServerNow().toString(QStringLiteral("yyyyMMdd")));
    if (!refusal.isEmpty()) {
        ShowWarning(refusal);
        return;
    }
    auto* dlg = new TFrmYYXG(m_db, this);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->Mode = 2;
    dlg->XMedit->setText(a.value(QStringLiteral("BRXM00")));
    dlg->KHEdit->setText(a.value(QStringLiteral("KMH000")));
    dlg->DHEdit->setText(a.value(QStringLiteral("BRDH00")));
    dlg->AppointmentId = a.value(QStringLiteral("YYID00")).toLongLong();
    dlg->FormShow();
    RunModal(dlg);
    TbtnRefreshClick();
}

void TFrmYY_YYXXCX::TbtnPrintClick()
{
    if (m_rows.empty())
        return;
    const QString subtitle = (rbAppointment->isChecked() ? QStringLiteral("预约日期:") : QStringLiteral("登记日期:")) +
                             dashed(YYDateEditbegin->date()) + QStringLiteral(" 至 ") + dashed(YYDateEditend->date());
    ShowGridReport(DBGridEh1, QStringLiteral("预约信息"), subtitle,
                   QStringLiteral("审核人:_________    制表人: ") + Login().CurEmpName + QStringLiteral("   制表时间:") +
                       dashed(ServerNow().date()));
}

bool TFrmYY_YYXXCX::FormKeyDown(QKeyEvent* e)
{
    // Enter moves to the next control.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
        QWidget* f = QApplication::focusWidget();
        if (f && f != DBGridEh1 && !qobject_cast<QPushButton*>(f) && isAncestorOf(f) &&
            !qobject_cast<TInputEditBDE*>(f)) {
            focusNextChild();
            return true;
        }
    }
    return TfrmQueryModel::FormKeyDown(e);
}
