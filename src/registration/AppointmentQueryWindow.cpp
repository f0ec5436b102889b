/*
 * Shows appointments in a grid, narrowed by a set of filter widgets, and lets the current one be
 * cancelled, changed or printed with the list. A refresh gathers the widgets into a filter, runs
 * the query and gives the rows to the table model, over which the grid's own filter can hide some
 * without a new query. The first show sets the starting filters and loads the first list.
 * Cancelling and changing work on a copy of the current row, first ask the matching refusal rule,
 * and end with a refresh that replaces the rows.
 */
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
#include "widgets/GridRoutines.h"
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
#include <QAbstractTableModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// The grid's columns: field and caption; states and kinds shown by their names.
const char* const QueryColumns[][2] = {
    {"BRXM00", "病人姓名"}, {"BRXB00", "性别"},     {"BRDH00", "电话"},         {"KMH000", "卡号"},
    {"BRNL00", "年龄"},     {"BRJTDZ", "家庭地址"}, {"YYKSMC", "预约科室"},     {"YYYSXM", "预约医生"},
    {"YYRQ00", "预约日期"}, {"YYH000", "预约号"},   {"GHLBMC", "挂号类别"},     {"YYJSSJ", "预约时间"},
    {"YYZT00", "预约状态"}, {"YYLB00", "类别"},     {"YYYGXM", "操作员"},       {"DJRQ00", "登记日期"},
    {"DJSJ00", "登记时间"}, {"QXRQ00", "取消日期"}, {"QXSJ00", "取消时间"},     {"QXRXM0", "取消人姓名"},
    {"BZ0000", "备注"},     {"SFCZ00", "是否复诊"}, {"SFSQZZ", "是否社区转诊"}, {"SFYD00", "是否异地"},
    {"SFHF00", "是否回访"},
};

// Gives the grid's text for a stored value. Only state and kind are translated: state "2" shows as
// 取消, kind "1" as 分诊台预约. A code that is not a number or lies outside the list is shown as stored,
// so an unexpected value stays visible.
QString shownValue(const QString& field, const QString& v)
{
    if (field == QLatin1String("YYZT00")) {
        // The position in the list is the code, so the order must not change.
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
QComboBox* filterCombo(QWidget* parent, const char* name,
                       std::initializer_list<std::pair<const char*, const char*>> items)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    for (const auto& [text, value] : items)
        c->addItem(QString::fromUtf8(text), QString::fromLatin1(value));
    return c;
}

// The shown text decides, not the item's value, because "全部" carries a value too: in the state
// combo it is "4", and passing that on would filter for state 4 instead of listing all. A blank
// item also filters nothing.
QString comboValue(const QComboBox* c)
{
    const QString text = c->currentText().trimmed();
    if (text.isEmpty() || text == QStringLiteral("全部"))
        return {};
    return c->currentData().toString();
}

// FieldList is flat with four strings a field, while FieldNumber counts fields: four fields give
// 16 strings and FieldNumber 4. The order of the fields matters beyond the lookup's look, because
// chosen() reads the selected values by position.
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

// The number at a position of the chosen row, or 0, which the query takes as no filter. The text
// is tested first so that a choice left over after the user emptied the box no longer counts; a
// missing position or a text that is no number also gives 0.
qint64 chosen(const TInputEditBDE* e, int index)
{
    return e->text().trimmed().isEmpty() ? 0 : e->SelectedValues.value(index).toLongLong();
}

QString dashed(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}
}  // namespace

// The grid's rows: the listed appointments, each cell's text worked out when the grid asks
// for it (a month of a hospital's appointments is thousands of rows of some thirty
// columns, of which a screenful is shown). The header names each column's field, by which
// the grid's filter finds it.
class AppointmentRows : public QAbstractTableModel {
public:
    explicit AppointmentRows(QObject* parent) : QAbstractTableModel(parent) {}

    const std::vector<QueriedAppointment>& rows() const { return m_rows; }
    // The rows are swapped between the two reset calls, so that the view and the filter model drop
    // their old indexes. Pointers and references into the former rows are invalid afterwards,
    // including what currentRow returned.
    void setRows(std::vector<QueriedAppointment> rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }

    // The table is flat: an index used as parent has no children, as Qt's models require.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(std::size(QueryColumns));
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        // The rows are keyed by column name, so the grid's column order is independent of the
        // query's; a column the query does not return shows as empty.
        const QString field = QString::fromLatin1(QueryColumns[index.column()][0]);
        return shownValue(field, m_rows[size_t(index.row())].value(field));
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section >= int(std::size(QueryColumns)))
            return QAbstractTableModel::headerData(section, orientation, role);
        if (role == Qt::DisplayRole)
            return QString::fromUtf8(QueryColumns[section][1]);
        // The field name behind a caption, for example "BRXM00" behind 病人姓名. It has to stay in
        // step with the keys of the rows.
        if (role == Qt::UserRole)
            return QString::fromLatin1(QueryColumns[section][0]);
        return {};
    }

private:
    std::vector<QueriedAppointment> m_rows;
};

// The widgets must exist before layOut places them and wireEvents connects them, so the build
// steps come first. The procedure object is made once and reused for each cancellation; the
// session is held by reference and must outlive the window.
TFrmYY_YYXXCX::TFrmYY_YYXXCX(DbSession& db, QWidget* parent)
    : TfrmQueryModel(parent), m_db(db), m_proc(NewAppointmentQueryProc())
{
    setObjectName(QStringLiteral("FrmYY_YYXXCX"));
    setWindowTitle(QStringLiteral("门诊预约病人信息查询"));
    // The default reader passes on only faceNo; the card number, employee number and patient ID it
    // also receives are dropped. SetCardReader replaces it.
    m_readCard = [](QString& faceNo) {
        QString cardNo, patientId;
        int empNo = 0;
        return ReadICCard(QStringLiteral("1"), cardNo, empNo, patientId, faceNo);
    };

    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        // Inside a dialog an auto-default button would be pressed by Enter in a field, while
        // FormKeyDown uses Enter to move on.
        b->setAutoDefault(false);
        return b;
    };
    ui.TbtnLookup = button("TbtnLookup", QStringLiteral("查找(&L)"));
    ui.TbtnRefresh = button("TbtnRefresh", QStringLiteral("刷新(&R)"));
    ui.TbtnReadICK = button("TbtnReadICK", QStringLiteral("读卡(&S)"));
    ui.TbtnCancel = button("TbtnCancel", QStringLiteral("取消预约(&C)"));
    ui.TbtnEdit = button("TbtnEdit", QStringLiteral("预约变更(&H)"));
    ui.TbtnPrint = button("TbtnPrint", QStringLiteral("打印"));
    ui.TbtnExit = button("TbtnExit", QStringLiteral("退出(&X)"));

    buildFilters();
    buildGrid();
    layOut();
    wireEvents();
}

// What the list is narrowed by: the kind of date and its period, the appointment's kind and
// state, the patient, the desk, the department and the doctor.
void TFrmYY_YYXXCX::buildFilters()
{
    // The two radio buttons share this window as parent, so Qt keeps them exclusive, and reading
    // rbAppointment alone tells which date is meant.
    ui.rbRegistered = new QRadioButton(QStringLiteral("登记日期"), this);
    ui.rbRegistered->setObjectName(QStringLiteral("rbRegistered"));
    ui.rbAppointment = new QRadioButton(QStringLiteral("预约日期"), this);
    ui.rbAppointment->setObjectName(QStringLiteral("rbAppointment"));
    ui.YYDateEditbegin = new QDateEdit(this);
    ui.YYDateEditbegin->setObjectName(QStringLiteral("YYDateEditbegin"));
    ui.YYDateEditend = new QDateEdit(this);
    ui.YYDateEditend->setObjectName(QStringLiteral("YYDateEditend"));
    for (QDateEdit* d : {ui.YYDateEditbegin, ui.YYDateEditend}) {
        d->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
        d->setCalendarPopup(true);
    }
    // Apart from "全部", the values are the codes compared with the column, and they agree with the
    // names shownValue gives for the same codes.
    ui.ExpcomYYFL =
        filterCombo(this, "ExpcomYYFL", {{"全部", "3"}, {"电话预约", "0"}, {"分诊台预约", "1"}, {"网络预约", "2"}});
    ui.ExpComSFTZ = filterCombo(this, "ExpComSFTZ", {{"全部", "2"}, {"正常", "0"}, {"停诊", "1"}});
    ui.ExpComZT =
        filterCombo(this, "ExpComZT", {{"全部", "4"}, {"登记", "0"}, {"确认", "1"}, {"取消", "2"}, {"就诊", "3"}});
    ui.ExpComSFFZ = filterCombo(this, "ExpComSFFZ", {{"全部", "2"}, {"否", "0"}, {"是", "1"}});
    ui.ExpComSFSQZZ = filterCombo(this, "ExpComSFSQZZ", {{"全部", "2"}, {"否", "0"}, {"是", "1"}, {"", ""}});
    ui.ExpComSFYD = filterCombo(this, "ExpComSFYD", {{"全部", "2"}, {"否", "0"}, {"是", "1"}});
    // Starts with "全部" only; FormShow adds the vendors found in the database.
    ui.ExpComWLYYTZ = filterCombo(this, "ExpComWLYYTZ", {{"全部", ""}});
    ui.KHEdit = new QLineEdit(this);
    ui.KHEdit->setObjectName(QStringLiteral("KHEdit"));
    ui.XMedit = new QLineEdit(this);
    ui.XMedit->setObjectName(QStringLiteral("XMedit"));
    ui.DHEdit = new QLineEdit(this);
    ui.DHEdit->setObjectName(QStringLiteral("DHEdit"));
    ui.IptedtFZT = new TInputEditBDE(this);
    ui.IptedtFZT->setObjectName(QStringLiteral("IptedtFZT"));
    // The desk number CKBH00 is the fourth field, which filter() reads as position 3. Moving a
    // field here means changing that position too.
    ui.IptedtFZT->setQueryOption(lookupOption(
        "VW_YY_FZTXX0", {{"CKMC00", "名称"}, {"PYSM00", "拼音首码"}, {"WBSM00", "五笔首码"}, {"CKBH00", "编号"}},
        "CKBH00", "CKMC00", "PYSM00", "WBSM00"));
    ui.YYKSEdit = new TInputEditBDE(this);
    ui.YYKSEdit->setObjectName(QStringLiteral("YYKSEdit"));
    // BMBH00, the department number the query compares, is third and so read at position 2; BH0000
    // before it is another number.
    ui.YYKSEdit->setQueryOption(lookupOption("vw_yy_ghksxx",
                                             {{"BMMC00", "部门名称"},
                                              {"BH0000", "编号"},
                                              {"BMBH00", "部门编号"},
                                              {"PYSM00", "拼音码"},
                                              {"WBSM00", "五笔码"}},
                                             "BMBH00", "BMMC00", "PYSM00", "WBSM00"));
    ui.YYYSEdit = new TInputEditBDE(this);
    ui.YYYSEdit->setObjectName(QStringLiteral("YYYSEdit"));
    // The employee number YGBH00 stands last, at position 4. FormShow fills SelectedValues by hand
    // in this same order.
    ui.YYYSEdit->setQueryOption(lookupOption(
        "vw_yy_ygxx00",
        {{"ZWXM00", "姓名"}, {"XKH000", "胸卡号"}, {"PYSM00", "拼音码"}, {"WBSM00", "五笔码"}, {"YGBH00", "员工编号"}},
        "YGBH00", "ZWXM00", "PYSM00", "WBSM00"));
    for (TInputEditBDE* e : {ui.IptedtFZT, ui.YYKSEdit, ui.YYYSEdit}) {
        e->setSession(&m_db);
        e->InputFieldIndex = svPYM;
    }
}

// The window's own model is set before the filter is attached, because the filter shows the rows
// through a model of its own. m_rows therefore stays the way to the full list, whatever the view's
// current model is.
void TFrmYY_YYXXCX::buildGrid()
{
    ui.DBGridEh1 = new QTableView(this);
    ui.DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    m_rows = new AppointmentRows(this);
    ui.DBGridEh1->setModel(m_rows);
    ui.DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Whole rows, one at a time: the actions take the single current row as their appointment.
    ui.DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    ui.DBGridEh1->verticalHeader()->setVisible(false);
    m_filter = new TDbGridEhFilter(this);
    m_filter->DbGridEh = ui.DBGridEh1;
}

// Puts the buttons in one line, the filters in three grid rows below, and gives all spare height
// to the table. Positions are row and column, so a new filter takes the next free pair.
void TFrmYY_YYXXCX::layOut()
{
    auto* toolbar = new QHBoxLayout;
    for (QPushButton* b :
         {ui.TbtnLookup, ui.TbtnRefresh, ui.TbtnReadICK, ui.TbtnCancel, ui.TbtnEdit, ui.TbtnPrint, ui.TbtnExit})
        toolbar->addWidget(b);
    toolbar->addStretch(1);
    auto* filters = new QGridLayout;
    auto label = [this](const char* text) { return new QLabel(QString::fromUtf8(text), this); };
    filters->addWidget(ui.rbRegistered, 0, 0);
    filters->addWidget(ui.rbAppointment, 0, 1);
    filters->addWidget(ui.YYDateEditbegin, 0, 2);
    filters->addWidget(label("--"), 0, 3);
    filters->addWidget(ui.YYDateEditend, 0, 4);
    filters->addWidget(label("预约分类"), 0, 5);
    filters->addWidget(ui.ExpcomYYFL, 0, 6);
    filters->addWidget(label("是否停诊"), 0, 7);
    filters->addWidget(ui.ExpComSFTZ, 0, 8);
    filters->addWidget(label("状态"), 0, 9);
    filters->addWidget(ui.ExpComZT, 0, 10);
    filters->addWidget(label("是否复诊"), 1, 0);
    filters->addWidget(ui.ExpComSFFZ, 1, 1);
    filters->addWidget(label("是否社区转诊"), 1, 2);
    filters->addWidget(ui.ExpComSFSQZZ, 1, 3);
    filters->addWidget(label("是否异地"), 1, 4);
    filters->addWidget(ui.ExpComSFYD, 1, 5);
    filters->addWidget(label("网络预约厂家"), 1, 6);
    filters->addWidget(ui.ExpComWLYYTZ, 1, 7);
    filters->addWidget(label("分诊台"), 1, 8);
    filters->addWidget(ui.IptedtFZT, 1, 9);
    filters->addWidget(label("卡号"), 2, 0);
    filters->addWidget(ui.KHEdit, 2, 1);
    filters->addWidget(label("姓名"), 2, 2);
    filters->addWidget(ui.XMedit, 2, 3);
    filters->addWidget(label("电话号码"), 2, 4);
    filters->addWidget(ui.DHEdit, 2, 5);
    filters->addWidget(label("预约科室"), 2, 6);
    filters->addWidget(ui.YYKSEdit, 2, 7);
    filters->addWidget(label("预约医生"), 2, 8);
    filters->addWidget(ui.YYYSEdit, 2, 9);
    auto* main = new QVBoxLayout(this);
    main->addLayout(toolbar);
    main->addLayout(filters);
    main->addWidget(ui.DBGridEh1, 1);
}

void TFrmYY_YYXXCX::wireEvents()
{
    // Narrows the rows already loaded by the grid's current column; the database is not asked
    // again.
    connect(ui.TbtnLookup, &QPushButton::clicked, this, [this] { m_filter->FilterCurrentColumn(); });
    connect(ui.TbtnRefresh, &QPushButton::clicked, this, &TFrmYY_YYXXCX::TbtnRefreshClick);
    connect(ui.TbtnReadICK, &QPushButton::clicked, this, &TFrmYY_YYXXCX::TbtnReadICKClick);
    connect(ui.TbtnCancel, &QPushButton::clicked, this, &TFrmYY_YYXXCX::TbtnCancelClick);
    connect(ui.TbtnEdit, &QPushButton::clicked, this, &TFrmYY_YYXXCX::TbtnEditClick);
    connect(ui.TbtnPrint, &QPushButton::clicked, this, &TFrmYY_YYXXCX::TbtnPrintClick);
    connect(ui.TbtnExit, &QPushButton::clicked, this, [this] {
        // Within an MDI area the window sits in a sub-window, and closing only the inner widget
        // would leave the empty frame behind.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->close();
        else
            close();
    });
}

// A window gets a show event each time it reappears. The flag limits the set-up to the first one,
// so filters the user has chosen are not reset later; it is set before FormShow so that a show
// event during the loading cannot start it again.
void TFrmYY_YYXXCX::showEvent(QShowEvent* e)
{
    TfrmQueryModel::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// Sets the starting filters and loads the list. The refresh has to come last, since it reads the
// widgets set above it. The day is the database server's, not the workstation's.
void TFrmYY_YYXXCX::FormShow()
{
    const QDate today = ServerNow().date();
    ui.YYDateEditbegin->setDate(today);
    ui.YYDateEditend->setDate(today);
    // With this switch the doctor is fixed to the logged-in employee. The hand-made selection has
    // five entries to match the lookup's fields, with the number at position 4.
    if (WsParams.YS_YYCXZNCXBYS) {
        ui.YYYSEdit->setEnabled(false);
        ui.YYYSEdit->setText(Login().CurEmpName);
        ui.YYYSEdit->SelectedValues =
            QStringList{Login().CurEmpName, QString(), QString(), QString(), QString::number(Login().CurEmpNo)};
    }
    // Emptied first, so that calling FormShow again does not list the vendors twice.
    ui.ExpComWLYYTZ->clear();
    ui.ExpComWLYYTZ->addItem(QStringLiteral("全部"), QString());
    for (const QString& v : AppointmentVendors(m_db))
        ui.ExpComWLYYTZ->addItem(v, v);
    // Position 0 is "全部" in each of these. The state combo is left out because it starts
    // elsewhere.
    for (QComboBox* c : {ui.ExpcomYYFL, ui.ExpComSFTZ, ui.ExpComSFFZ, ui.ExpComSFSQZZ, ui.ExpComSFYD, ui.ExpComWLYYTZ})
        c->setCurrentIndex(0);
    // Position 1 is 登记 with value "0", so the first list holds only appointments still in that
    // state.
    ui.ExpComZT->setCurrentIndex(1);
    ui.rbRegistered->setChecked(true);
    TbtnRefreshClick();
}

// Collects the widgets into the query's filter. The texts are passed untrimmed, as the query trims
// them and skips the blank ones.
AppointmentQueryFilter TFrmYY_YYXXCX::filter() const
{
    AppointmentQueryFilter f;
    f.byAppointmentDate = ui.rbAppointment->isChecked();
    // A begin date after the end date is accepted: the pair is put in order for the query, while
    // the two boxes stay as entered.
    std::tie(f.from, f.to) = AppointmentDateRange(ui.YYDateEditbegin->date(), ui.YYDateEditend->date());
    f.kind = comboValue(ui.ExpcomYYFL);
    f.stopped = comboValue(ui.ExpComSFTZ);
    f.state = comboValue(ui.ExpComZT);
    f.followUp = comboValue(ui.ExpComSFFZ);
    f.referral = comboValue(ui.ExpComSFSQZZ);
    f.remote = comboValue(ui.ExpComSFYD);
    f.vendor = comboValue(ui.ExpComWLYYTZ);
    f.card = ui.KHEdit->text();
    f.name = ui.XMedit->text();
    f.phone = ui.DHEdit->text();
    f.dept = chosen(ui.YYKSEdit, 2);
    // With the switch on, the number comes straight from the login, so the list does not depend on
    // what the disabled box holds.
    f.doctor = WsParams.YS_YYCXZNCXBYS ? Login().CurEmpNo : chosen(ui.YYYSEdit, 4);
    f.desk = chosen(ui.IptedtFZT, 3);
    return f;
}

// Loads the list anew from the current widgets. The cursor goes to the first row so that the
// buttons have an appointment to act on; with an empty list they find none and do nothing.
void TFrmYY_YYXXCX::TbtnRefreshClick()
{
    ui.DBGridEh1->setFocus();
    // A new list starts without the conditions of the last (the grid's filter model stays
    // over the rows and shows them all again).
    m_filter->ClearFilter();
    m_rows->setRows(QueryAppointments(m_db, filter()));
    if (!Rows().empty())
        ui.DBGridEh1->setCurrentIndex(ui.DBGridEh1->model()->index(0, 0));
}

const std::vector<QueriedAppointment>& TFrmYY_YYXXCX::Rows() const
{
    return m_rows->rows();
}

// Returns null when no row is current or the row has no YYID00, without which the appointment
// cannot be addressed. The pointer leads into the model's rows and holds only until the next
// refresh, so callers that open a dialog or refresh copy the row first.
const QueriedAppointment* TFrmYY_YYXXCX::currentRow() const
{
    // The row under the cursor as listed: the grid's filter shows the rows through a model of
    // its own, whose row numbers are not the list's.
    const QModelIndex i = GridSourceIndex(ui.DBGridEh1->currentIndex());
    const int r = i.isValid() ? i.row() : -1;
    if (r < 0 || r >= int(Rows().size()) || Rows()[size_t(r)].value(QStringLiteral("YYID00")).isEmpty())
        return nullptr;
    return &Rows()[size_t(r)];
}

// The card's number filters this one query only: it is put in the box, the list is loaded, and the
// box is emptied so that the next refresh is not tied to the card. The other filters, such as
// dates and state, still apply.
void TFrmYY_YYXXCX::TbtnReadICKClick()
{
    QString faceNo;
    // An empty reader counts as a failed read, because calling an empty std::function would throw.
    if (!m_readCard || !m_readCard(faceNo)) {
        ShowWarning(QStringLiteral("读卡失败！"));
        return;
    }
    ui.KHEdit->setText(faceNo);
    TbtnRefreshClick();
    ui.KHEdit->clear();
}

void TFrmYY_YYXXCX::TbtnCancelClick()
{
    const QueriedAppointment* row = currentRow();
    if (!row)
        return;
    // Copied because the question box below lets events run and the refresh at the end replaces
    // the rows, either of which could leave the pointer dangling.
    const QueriedAppointment a = *row;
    const QString refusal = AppointmentCancelRefusal(a, Login().CurEmpNo);
    if (!refusal.isEmpty()) {
        ShowWarning(refusal);
        return;
    }
    if (!ShowYesNo(QStringLiteral("确认取消该预约？"), QStringLiteral("信息提示")))
        return;
    // On failure CancelAppointment has already shown the error, so nothing more is said and the
    // list stays as it was.
    if (!CancelAppointment(m_db, m_proc, a, Login().CurEmpNo, Login().CurDeptNo))
        return;
    ShowInfo(QStringLiteral("取消成功！"));
    // Loads the new state. With the state filter at 登记 the cancelled appointment disappears from
    // the list.
    TbtnRefreshClick();
}

void TFrmYY_YYXXCX::TbtnEditClick()
{
    const QueriedAppointment* row = currentRow();
    if (!row)
        return;
    const QueriedAppointment a = *row;
    // Today is taken from the server, so a wrong workstation clock cannot open past appointments
    // to change.
    const QString refusal = AppointmentChangeRefusal(a, ServerNow().toString(QStringLiteral("yyyyMMdd")));
    if (!refusal.isEmpty()) {
        ShowWarning(refusal);
        return;
    }
    auto* dlg = new TFrmYYXG(m_db, this);
    // Qt deletes the dialog once it is closed, so it must not be touched after RunModal.
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->Mode = 2;
    dlg->ShowPatient(a.value(QStringLiteral("BRXM00")), a.value(QStringLiteral("KMH000")),
                     a.value(QStringLiteral("BRDH00")));
    // The patient and the appointment number are handed over before FormShow and RunModal, so both
    // are in place when the dialog starts.
    dlg->AppointmentId = a.value(QStringLiteral("YYID00")).toLongLong();
    dlg->FormShow();
    RunModal(dlg);
    // Done however the dialog ended, as its result is not looked at.
    TbtnRefreshClick();
}

void TFrmYY_YYXXCX::TbtnPrintClick()
{
    // Tests the loaded rows, not the shown ones: a grid filter that hides everything does not stop
    // the report.
    if (Rows().empty())
        return;
    // Gives, for example, "预约日期:2024-03-01 至 2024-03-05", with the dates in the order the boxes
    // hold them.
    const QString subtitle =
        (ui.rbAppointment->isChecked() ? QStringLiteral("预约日期:") : QStringLiteral("登记日期:")) +
        dashed(ui.YYDateEditbegin->date()) + QStringLiteral(" 至 ") + dashed(ui.YYDateEditend->date());
    ShowGridReport(ui.DBGridEh1, QStringLiteral("预约信息"), subtitle,
                   QStringLiteral("审核人:_________    制表人: ") + Login().CurEmpName +
                       QStringLiteral("   制表时间:") + dashed(ServerNow().date()));
}

// Takes over Enter only for plain fields. The grid, the buttons and the lookup boxes are left to
// the base class and their own handling. The ancestor test is needed because focusWidget covers
// the whole application and may name a widget of another window.
bool TFrmYY_YYXXCX::FormKeyDown(QKeyEvent* e)
{
    // Enter moves to the next control.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
        QWidget* f = QApplication::focusWidget();
        if (f && f != ui.DBGridEh1 && !qobject_cast<QPushButton*>(f) && isAncestorOf(f) &&
            !qobject_cast<TInputEditBDE*>(f)) {
            focusNextChild();
            return true;
        }
    }
    return TfrmQueryModel::FormKeyDown(e);
}
