/*
 * Runs two query windows on top of the appointment statistics functions: one counts appointments
 * by department, doctor and category or lists them singly, the other lists the patients of the
 * logged-in doctor. Both build their tables with statGrid, which stores a field name per column,
 * and fill them with fillStatGrid, which looks the row values up by those names. The statistics
 * window keeps its last result in m_summary or m_detail; changing the period, department, doctor
 * or detail mode goes through CloseResults, which empties both and disables printing until the
 * next successful query. Database errors from the queries are caught in the windows and shown as
 * messages.
 */
#include "registration/AppointmentStatsWindows.h"

#include "common/DbErrorText.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "print/GridReport.h"
#include "widgets/GridFilter.h"
#include "widgets/InputEditBDE.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <array>

namespace {
// One grid column: field is the upper-case key into an AppointmentStatRow, title the UTF-8 header
// text. A field that matches no key shows as an empty cell, not as an error.
struct StatColumn {
    const char* field;
    const char* title;
};

// The field names are kept as dynamic properties "field0", "field1" and so on, numbered by column
// position. fillStatGrid rebuilds the same property names, so the two have to change together.
QTableWidget* statGrid(QWidget* parent, const char* name, std::initializer_list<StatColumn> columns)
{
    auto* g = new QTableWidget(0, int(columns.size()), parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    QStringList titles;
    int c = 0;
    for (const auto& col : columns) {
        titles << QString::fromUtf8(col.title);
        g->setProperty(QByteArray("field") + QByteArray::number(c++), QString::fromLatin1(col.field));
    }
    g->setHorizontalHeaderLabels(titles);
    return g;
}

void fillStatGrid(QTableWidget* g, const std::vector<AppointmentStatRow>& rows)
{
    // Sorting has to be off while cells are set: with it on, a value landing in the sorted column
    // could move its row, and the rest of that row's cells would go into another one. It stays off
    // afterwards, so a caller that wants sorting turns it on again after filling.
    g->setSortingEnabled(false);
    g->clearContents();
    g->setRowCount(int(rows.size()));
    QStringList fields;
    for (int c = 0; c < g->columnCount(); ++c)
        fields << g->property(QByteArray("field") + QByteArray::number(c)).toString();
    // The grid learns of its new rows once (above) and is repainted once, not once a cell:
    // each cell set would tell it, and a month's table is thousands of cells.
    {
        const QSignalBlocker quiet(g->model());
        for (int r = 0; r < int(rows.size()); ++r)
            for (int c = 0; c < fields.size(); ++c)
                g->setItem(r, c, new QTableWidgetItem(rows[size_t(r)].value(fields[c])));
    }
    // The view was not told of the new cells while the model's signals were blocked, so the
    // repaint is asked for here.
    g->viewport()->update();
}

QPushButton* statButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // In a QDialog an auto-default button can be pressed by Enter from another field; switching
    // this off leaves Enter to the event filter and to the focused widget.
    b->setAutoDefault(false);
    return b;
}

// FieldList is flat, with four strings per field: column, title, "80" and the 是/否 mark.
// FieldNumber counts fields, not strings, so four fields make 16 entries and a FieldNumber of 4.
// The order of the fields matters to callers, since chosen() picks a value by its position.
TQueryOption statLookup(const char* table, std::initializer_list<std::array<const char*, 3>> fields, const char* code,
                        const char* name, const char* filter)
{
    TQueryOption o;
    o.TableName = QString::fromLatin1(table);
    for (const auto& f : fields)
        o.FieldList << QString::fromLatin1(f[0]) << QString::fromUtf8(f[1]) << QStringLiteral("80")
                    << QString::fromUtf8(f[2]);
    o.FieldNumber = int(fields.size());
    o.InputFieldBM = QString::fromLatin1(code);
    o.InputFieldMC = QString::fromLatin1(name);
    o.InputFieldPYM = QStringLiteral("PYSM00");
    o.InputFieldWBM = QStringLiteral("WBSM00");
    o.FilterStr = QString::fromUtf8(filter);
    return o;
}
}  // namespace

TFrmMZSF_YYQKB::TFrmMZSF_YYQKB(DbSession& db, QWidget* parent) : TfrmQueryModel(parent), m_db(db)
{
    setObjectName(QStringLiteral("FrmMZSF_YYQKB"));
    setWindowTitle(QStringLiteral("医生预约情况表"));
    // The window deletes itself when closed, so it has to live on the heap and a pointer to it is
    // dead after close().
    setAttribute(Qt::WA_DeleteOnClose);
    // The build order matters. buildCriteria and buildKindList connect signals to CloseResults,
    // which touches the grids and the print button that buildGrids creates, so no connected widget
    // may change its value before that. layOut comes last because it places what the others made.
    buildCriteria();
    buildKindList();
    buildGrids();
    layOut();
    connect(ui.btnBtnQuery, &QPushButton::clicked, this, &TFrmMZSF_YYQKB::btnBtnQueryClick);
    connect(ui.btnBtnTSDY, &QPushButton::clicked, this, &TFrmMZSF_YYQKB::btnBtnTSDYClick);
    connect(ui.btnBtnExit, &QPushButton::clicked, this, &QWidget::close);
}

// The period, the system, the department and the doctor; any change closes the shown results.
void TFrmMZSF_YYQKB::buildCriteria()
{
    ui.dtmpckrFromDate = new QDateEdit(this);
    ui.dtmpckrFromDate->setObjectName(QStringLiteral("dtmpckrFromDate"));
    ui.dtmpckrToDate = new QDateEdit(this);
    ui.dtmpckrToDate->setObjectName(QStringLiteral("dtmpckrToDate"));
    for (QDateEdit* d : {ui.dtmpckrFromDate, ui.dtmpckrToDate}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->installEventFilter(this);
        connect(d, &QDateEdit::dateChanged, this, &TFrmMZSF_YYQKB::CloseResults);
    }
    ui.rbOutpatient = new QRadioButton(QStringLiteral("门诊"), this);
    ui.rbOutpatient->setObjectName(QStringLiteral("rbOutpatient"));
    ui.rbInpatient = new QRadioButton(QStringLiteral("住院"), this);
    ui.rbInpatient->setObjectName(QStringLiteral("rbInpatient"));
    auto* system = new QButtonGroup(this);
    system->addButton(ui.rbOutpatient);
    system->addButton(ui.rbInpatient);
    ui.rbOutpatient->setChecked(true);
    // buttonClicked reports clicks, not setChecked, so the code can put the choice back to
    // rbOutpatient without closing the results.
    connect(system, &QButtonGroup::buttonClicked, this, &TFrmMZSF_YYQKB::CloseResults);
    ui.edt_ks = new TInputEditBDE(this);
    ui.edt_ks->setObjectName(QStringLiteral("edt_ks"));
    // The key BMBH00 has to stay the fourth field, and likewise YGBH00 in the doctor's lookup
    // below: chosen() reads the entry at index 3 as the number to filter by.
    ui.edt_ks->setQueryOption(statLookup("BM_BMBM00",
                                         {{{"BMMC00", "科室", "是"}},
                                          {{"PYSM00", "拼音首码", "是"}},
                                          {{"WBSM00", "五笔首码", "是"}},
                                          {{"BMBH00", "BMBH00", "否"}}},
                                         "BMBH00", "BMMC00", "BMXZ00='1'"));
    ui.edt_ys = new TInputEditBDE(this);
    ui.edt_ys->setObjectName(QStringLiteral("edt_ys"));
    ui.edt_ys->setQueryOption(statLookup("BM_YGBM00",
                                         {{{"ZWXM00", "姓名", "是"}},
                                          {{"PYSM00", "拼音首码", "是"}},
                                          {{"WBSM00", "五笔首码", "是"}},
                                          {{"YGBH00", "YGBH00", "否"}}},
                                         "YGBH00", "ZWXM00", "CZBZ00<>'2'"));
    for (TInputEditBDE* e : {ui.edt_ks, ui.edt_ys}) {
        e->setSession(&m_db);
        e->InputFieldIndex = svMC;
        connect(e, &QLineEdit::textChanged, this, &TFrmMZSF_YYQKB::CloseResults);
    }
}

// The appointment kinds counted, ticked in a list with its menu to tick all, none or the others.
void TFrmMZSF_YYQKB::buildKindList()
{
    ui.chklstYYLB = new QListWidget(this);
    ui.chklstYYLB->setObjectName(QStringLiteral("chklstYYLB"));
    ui.chklstYYLB->setViewMode(QListView::ListMode);
    ui.chklstYYLB->setFlow(QListView::LeftToRight);
    ui.chklstYYLB->setWrapping(true);
    ui.chklstYYLB->setGridSize(QSize(140, 22));
    // customContextMenuRequested is emitted under this policy only; with the default one the tick
    // menu would not open.
    ui.chklstYYLB->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PM_selected"));
    menu->addAction(QStringLiteral("全选"), this, [this] { tickAll(1); });
    menu->addAction(QStringLiteral("全弃"), this, [this] { tickAll(0); });
    menu->addAction(QStringLiteral("反选"), this, [this] { tickAll(2); });
    // For a scroll area such as this list the position arrives in viewport coordinates, hence the
    // mapping through viewport() and not through the list itself.
    connect(ui.chklstYYLB, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& p) { menu->popup(ui.chklstYYLB->viewport()->mapToGlobal(p)); });
    ui.chk_YYMX = new QCheckBox(QStringLiteral("预约明细"), this);
    ui.chk_YYMX->setObjectName(QStringLiteral("chk_YYMX"));
    // Switching the mode swaps the visible grid and then drops the results, so the newly shown
    // grid starts empty and printing waits for a query in the new mode.
    connect(ui.chk_YYMX, &QCheckBox::clicked, this, [this] {
        showDetailState();
        CloseResults();
    });
}

void TFrmMZSF_YYQKB::buildGrids()
{
    ui.btnBtnQuery = statButton(this, "btnBtnQuery", QStringLiteral("统计(&U)"));
    ui.btnBtnTSDY = statButton(this, "btnBtnTSDY", QStringLiteral("特殊打印(&T)"));
    ui.btnBtnExit = statButton(this, "btnBtnExit", QStringLiteral("退出(&X)"));
    ui.DBGridEh_Data =
        statGrid(this, "DBGridEh_Data",
                 {{"GHKSMC", "科室"}, {"GHYXM0", "医生"}, {"YYLBMC", "预约类别名称"}, {"SL0000", "数量"}});
    ui.DBGridEh_DetailData = statGrid(this, "DBGridEh_DetailData",
                                      {{"BRBLH0", "病历号"},
                                       {"XM0000", "姓名"},
                                       {"BRLXDH", "联系电话"},
                                       {"BRJTDZ", "地址"},
                                       {"YYLBMC", "预约类别"},
                                       {"YYKBRQ", "预约日期"},
                                       {"GHYXM0", "医生姓名"},
                                       {"GHKSMC", "科室"}});
    m_filter = new TDbGridEhFilter(this);
    for (QTableWidget* g : {ui.DBGridEh_Data, ui.DBGridEh_DetailData})
        connect(g, &QTableWidget::cellDoubleClicked, this, [this, g] {
            // One filter object serves both grids, so it is pointed at the grid that was
            // double-clicked before it filters; otherwise it would work on the grid used last.
            m_filter->DbGridEh = g;
            m_filter->FilterCurrentColumn();
        });
}

void TFrmMZSF_YYQKB::layOut()
{
    auto* criteria = new QGridLayout;
    criteria->addWidget(new QLabel(QStringLiteral("日期"), this), 0, 0);
    criteria->addWidget(ui.dtmpckrFromDate, 0, 1);
    criteria->addWidget(new QLabel(QStringLiteral("至"), this), 0, 2);
    criteria->addWidget(ui.dtmpckrToDate, 0, 3);
    criteria->addWidget(new QLabel(QStringLiteral("系统"), this), 0, 4);
    criteria->addWidget(ui.rbOutpatient, 0, 5);
    criteria->addWidget(ui.rbInpatient, 0, 6);
    criteria->addWidget(new QLabel(QStringLiteral("科室"), this), 1, 0);
    criteria->addWidget(ui.edt_ks, 1, 1);
    criteria->addWidget(new QLabel(QStringLiteral("医生"), this), 1, 2);
    criteria->addWidget(ui.edt_ys, 1, 3);
    criteria->addWidget(ui.chk_YYMX, 1, 4);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {ui.btnBtnQuery, ui.btnBtnTSDY, ui.btnBtnExit})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto* main = new QVBoxLayout(this);
    main->addLayout(criteria);
    // With a grid height of 22 this leaves room for about three lines of kinds (3 x 22 = 66);
    // further ones are reached by scrolling.
    ui.chklstYYLB->setMaximumHeight(70);
    main->addWidget(ui.chklstYYLB);
    main->addLayout(buttons);
    // Both grids get the same stretch, but a hidden widget takes no room in a layout, so the
    // visible one fills the rest of the window.
    main->addWidget(ui.DBGridEh_Data, 1);
    main->addWidget(ui.DBGridEh_DetailData, 1);
}

void TFrmMZSF_YYQKB::showEvent(QShowEvent* e)
{
    TfrmQueryModel::showEvent(e);
    // A show event can arrive more than once, for example after hide() and show(). The flag limits
    // FormShow to the first, otherwise the user's dates and ticks would be reset.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// Sets the starting state: the previous whole month, outpatient, every kind ticked, no results. On
// 2024-03-15 the period becomes 2024-02-01 to 2024-02-29.
void TFrmMZSF_YYQKB::FormShow()
{
    const auto [first, last] = PreviousMonth(ServerNow().date());
    {
        // Each setDate would otherwise emit dateChanged and run CloseResults; the single call at
        // the end of the method does that work once.
        const QSignalBlocker b1(ui.dtmpckrFromDate), b2(ui.dtmpckrToDate);
        ui.dtmpckrFromDate->setDate(first);
        ui.dtmpckrToDate->setDate(last);
    }
    ui.rbOutpatient->setChecked(true);
    ui.btnBtnTSDY->setEnabled(false);
    ui.dtmpckrFromDate->setFocus();
    ui.chklstYYLB->clear();
    // 未选择 has to be the first entry, because btnBtnQueryClick recognises it by index 0 and not by
    // its text. If reading the names fails, the message is shown and the list holds this entry
    // alone.
    QStringList names{QStringLiteral("未选择")};
    try {
        names << AppointmentCategoryNames(m_db);
    } catch (const DbError& e) {
        ShowError(DBErrorMessage(e.text()));
    }
    for (const QString& n : names) {
        // Passing the list as parent both appends the item and gives the list ownership. The check
        // state makes the box appear, and the flag lets the user toggle it.
        auto* item = new QListWidgetItem(n, ui.chklstYYLB);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    showDetailState();
    CloseResults();
}

void TFrmMZSF_YYQKB::showDetailState()
{
    ui.DBGridEh_Data->setVisible(!ui.chk_YYMX->isChecked());
    ui.DBGridEh_DetailData->setVisible(ui.chk_YYMX->isChecked());
}

void TFrmMZSF_YYQKB::CloseResults()
{
    // The kept rows go together with the cells, because btnBtnTSDYClick decides by m_summary and
    // m_detail whether there is something to print.
    m_summary.clear();
    m_detail.clear();
    fillStatGrid(ui.DBGridEh_Data, m_summary);
    fillStatGrid(ui.DBGridEh_DetailData, m_detail);
    ui.btnBtnTSDY->setEnabled(false);
}

// how is 1 to tick, 0 to untick and 2 to invert: in the last case ticked, unticked, ticked becomes
// unticked, ticked, unticked.
void TFrmMZSF_YYQKB::tickAll(int how)
{
    for (int i = 0; i < ui.chklstYYLB->count(); ++i) {
        QListWidgetItem* it = ui.chklstYYLB->item(i);
        const bool on = how == 2 ? it->checkState() != Qt::Checked : how == 1;
        it->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
}

// Returns the number of the picked department or doctor, or 0, which statConditions takes as no
// restriction. The text is tested first so that an emptied field means "any" even if
// SelectedValues still holds an earlier pick. Fewer than four values means no complete row was
// picked, and a value that is no number also gives 0.
qint64 TFrmMZSF_YYQKB::chosen(TInputEditBDE* edit) const
{
    if (edit->text().trimmed().isEmpty() || edit->SelectedValues.size() < 4)
        return 0;
    return edit->SelectedValues.value(3).toLongLong();
}

// Checks the criteria, builds the filter from the widgets and loads either the detail or the
// summary. Both early returns leave before the filter is built, so no statement runs for the
// inpatient choice or a reversed period; equal dates are allowed and mean one day.
void TFrmMZSF_YYQKB::btnBtnQueryClick()
{
    m_filter->ClearFilter();
    if (ui.rbInpatient->isChecked()) {
        ShowMsgBox(QStringLiteral("住院系统查询尚未定义,待开发完毕后可去除此提示！"), 2);
        ui.rbOutpatient->setChecked(true);
        return;
    }
    if (ui.dtmpckrToDate->date() < ui.dtmpckrFromDate->date()) {
        ShowMsgBox(QStringLiteral("查询开始日期不能大于结束日期!"), 2);
        ui.dtmpckrFromDate->setFocus();
        return;
    }
    AppointmentStatFilter f;
    f.from = ui.dtmpckrFromDate->date().toString(QStringLiteral("yyyyMMdd"));
    f.to = ui.dtmpckrToDate->date().toString(QStringLiteral("yyyyMMdd"));
    f.dept = chosen(ui.edt_ks);
    f.doctor = chosen(ui.edt_ys);
    // With 未选择, A and B in the list and the first and third ticked, noCategory becomes true and
    // categories holds B alone. With nothing ticked both stay unset and statConditions adds no
    // category condition.
    for (int i = 0; i < ui.chklstYYLB->count(); ++i) {
        if (ui.chklstYYLB->item(i)->checkState() != Qt::Checked)
            continue;
        if (i == 0)
            f.noCategory = true;
        else
            f.categories << ui.chklstYYLB->item(i)->text();
    }
    try {
        // The old rows go before the query runs. If it throws, the window is left empty with
        // printing disabled instead of showing rows that belong to other criteria.
        CloseResults();
        if (ui.chk_YYMX->isChecked()) {
            m_detail = AppointmentDetail(m_db, f);
            fillStatGrid(ui.DBGridEh_DetailData, m_detail);
            // The record count is carried in the titles of the first two columns: 37 rows give
            // "病历号 (合计:)" and "姓名 (37)". The table takes ownership of the new header items and
            // frees those they replace.
            ui.DBGridEh_DetailData->setHorizontalHeaderItem(0, new QTableWidgetItem(QStringLiteral("病历号 (合计:)")));
            ui.DBGridEh_DetailData->setHorizontalHeaderItem(
                1, new QTableWidgetItem(QStringLiteral("姓名 (") + QString::number(m_detail.size()) + u')'));
        } else {
            m_summary = AppointmentSummary(m_db, f);
            fillStatGrid(ui.DBGridEh_Data, m_summary);
            // Row r of the grid is row r of m_summary because fillStatGrid left sorting off, and
            // item(r, c) is never null because it set each cell. The texts compared are the labels
            // written by the SQL of AppointmentSummary, so a changed label there loses its colour
            // here. An ordinary category row matches none of them, keeps the invalid QColor and is
            // left in the default colour.
            for (int r = 0; r < int(m_summary.size()); ++r) {
                const AppointmentStatRow& row = m_summary[size_t(r)];
                QColor colour;
                if (row.value("YYLBMC") == QStringLiteral("未选择"))
                    colour = Qt::red;
                else if (row.value("YYLBMC") == QStringLiteral("医生小计"))
                    colour = Qt::darkGreen;
                else if (row.value("GHYXM0") == QStringLiteral("科室小计"))
                    colour = Qt::blue;
                else if (row.value("GHKSMC") == QStringLiteral("总合计"))
                    colour = QColor(Qt::darkYellow);
                if (colour.isValid())
                    for (int c = 0; c < ui.DBGridEh_Data->columnCount(); ++c)
                        ui.DBGridEh_Data->item(r, c)->setForeground(colour);
            }
        }
        // Reached only when the query did not throw. An empty result enables the button too; the
        // click handler then finds no rows and does nothing.
        ui.btnBtnTSDY->setEnabled(true);
    } catch (const DbError& e) {
        ShowError(DBErrorMessage(e.text()));
    }
}

// Builds two lines: the department, doctor and kinds, then the period. An empty department or
// doctor is left out.
QString TFrmMZSF_YYQKB::PrintHeading() const
{
    QString heading;
    if (!ui.edt_ks->text().trimmed().isEmpty())
        heading += QStringLiteral("  科室:") + ui.edt_ks->text();
    if (!ui.edt_ys->text().trimmed().isEmpty())
        heading += QStringLiteral("  医生:") + ui.edt_ys->text();
    QStringList ticked;
    for (int i = 0; i < ui.chklstYYLB->count(); ++i)
        if (ui.chklstYYLB->item(i)->checkState() == Qt::Checked)
            ticked << ui.chklstYYLB->item(i)->text();
    // No tick and all ticks both print as 所有; for no tick this agrees with the query, which then
    // has no category condition.
    if (ticked.isEmpty() || ticked.size() == ui.chklstYYLB->count())
        heading += QStringLiteral("  预约类别: 所有");
    else
        heading += QStringLiteral("  预约类别: ") + ticked.join(u',');
    return heading + u'\n' + QStringLiteral("  统计时间:") +
           ui.dtmpckrFromDate->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 至 ") +
           ui.dtmpckrToDate->date().toString(QStringLiteral("yyyy-MM-dd"));
}

// Prints the grid of the current mode under its own title, and only if that mode's rows are not
// empty; otherwise the click ends without a report.
void TFrmMZSF_YYQKB::btnBtnTSDYClick()
{
    const QString footer = QStringLiteral("审核:             制表人: ") + Login().CurEmpName +
                           QStringLiteral("        打印日期:") +
                           ServerNow().date().toString(QStringLiteral("yyyy-MM-dd"));
    if (ui.chk_YYMX->isChecked() && !m_detail.empty())
        ShowGridReport(ui.DBGridEh_DetailData, Login().HospitalShortName + QStringLiteral("医生预约情况表(明细)"),
                       PrintHeading(), footer);
    else if (!ui.chk_YYMX->isChecked() && !m_summary.empty())
        ShowGridReport(ui.DBGridEh_Data, Login().HospitalShortName + QStringLiteral("医生预约情况表"), PrintHeading(),
                       footer);
}

// Enter leads from the start date to the end date and on to the query button. Returning true
// swallows the key, so the date field does not handle it as well; other keys and other widgets go
// to the base class. Key_Enter is the one on the keypad.
bool TFrmMZSF_YYQKB::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == ui.dtmpckrFromDate) {
                ui.dtmpckrToDate->setFocus();
                return true;
            }
            if (watched == ui.dtmpckrToDate) {
                ui.btnBtnQuery->setFocus();
                return true;
            }
        }
    }
    return TfrmQueryModel::eventFilter(watched, e);
}

// ---- the doctor's appointment patients ---------------------------------------------------

TfrmYS_YYBRCX::TfrmYS_YYBRCX(DbSession& db, QWidget* parent) : TfrmQueryModel(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmYS_YYBRCX"));
    setWindowTitle(QStringLiteral("预约病人查询"));
    setAttribute(Qt::WA_DeleteOnClose);
    const QDate today = ServerNow().date();
    ui.dtpYYRQKS = new QDateEdit(today, this);
    ui.dtpYYRQKS->setObjectName(QStringLiteral("dtpYYRQKS"));
    // The default range is today from 01:00 to 23:00, both ends included, so a period starting
    // outside those hours is found only after the times are changed.
    ui.dtpYYSJKS = new QTimeEdit(QTime(1, 0), this);
    ui.dtpYYSJKS->setObjectName(QStringLiteral("dtpYYSJKS"));
    ui.dtpYYRQJS = new QDateEdit(today, this);
    ui.dtpYYRQJS->setObjectName(QStringLiteral("dtpYYRQJS"));
    ui.dtpYYSJJS = new QTimeEdit(QTime(23, 0), this);
    ui.dtpYYSJJS->setObjectName(QStringLiteral("dtpYYSJJS"));
    for (QTimeEdit* t : {ui.dtpYYSJKS, ui.dtpYYSJJS})
        t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    ui.DBGridEh1 = statGrid(this, "DBGridEh1",
                            {{"BRXM00", "病人姓名"},
                             {"JZRQ00", "预约日期"},
                             {"GHSJD0", "预约时间段"},
                             {"BRDH00", "联系电话"},
                             {"BRJTDZ", "联系地址"}});
    ui.btnQuery = statButton(this, "btnQuery", QStringLiteral("查询(&Q)"));
    ui.btnPrint = statButton(this, "btnPrint", QStringLiteral("打印(&P)"));
    ui.btnFilter = statButton(this, "btnFilter", QStringLiteral("过滤(&F)"));
    ui.btnRefresh = statButton(this, "btnRefresh", QStringLiteral("刷新"));
    ui.btnOption = statButton(this, "btnOption", QStringLiteral("选项(&O)"));
    ui.btnExit = statButton(this, "btnExit", QStringLiteral("退出(&X)"));
    m_filter = new TDbGridEhFilter(this);
    m_filter->DbGridEh = ui.DBGridEh1;
    m_agent = new TDBgridEhAgent(this);
    m_agent->Source = ui.DBGridEh1;
    m_agent->AgentCreate();
    // Section -1 means no sorted column. setSortingEnabled(true) in Query sorts at once by the
    // header's current indicator, so a real column here would override the order of the SQL on the
    // first result.
    ui.DBGridEh1->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);

    auto* bar = new QHBoxLayout;
    for (QPushButton* b : {ui.btnQuery, ui.btnPrint, ui.btnFilter, ui.btnRefresh, ui.btnOption, ui.btnExit})
        bar->addWidget(b);
    bar->addStretch(1);
    auto* range = new QHBoxLayout;
    range->addWidget(new QLabel(QStringLiteral("预约就诊时间："), this));
    range->addWidget(ui.dtpYYRQKS);
    range->addWidget(ui.dtpYYSJKS);
    range->addWidget(new QLabel(QStringLiteral("------"), this));
    range->addWidget(ui.dtpYYRQJS);
    range->addWidget(ui.dtpYYSJJS);
    range->addStretch(1);
    auto* main = new QVBoxLayout(this);
    main->addLayout(bar);
    main->addLayout(range);
    main->addWidget(ui.DBGridEh1, 1);

    connect(ui.btnQuery, &QPushButton::clicked, this, &TfrmYS_YYBRCX::Query);
    connect(ui.btnPrint, &QPushButton::clicked, this, &TfrmYS_YYBRCX::Print);
    connect(ui.btnFilter, &QPushButton::clicked, m_filter, &TDbGridEhFilter::FilterCurrentColumn);
    // The refresh button is wired to ClearFilter, not to Query, so it does not call
    // AppointmentPatients for new rows.
    connect(ui.btnRefresh, &QPushButton::clicked, m_filter, &TDbGridEhFilter::ClearFilter);
    connect(ui.btnOption, &QPushButton::clicked, m_agent, &TDBgridEhAgent::Execute);
    connect(ui.btnExit, &QPushButton::clicked, this, &QWidget::close);
}

void TfrmYS_YYBRCX::Query()
{
    m_filter->ClearFilter();
    try {
        // The list is limited to the logged-in employee's number. If the call throws, the
        // assignment does not happen and the method returns, so m_rows and the grid keep the
        // previous result.
        m_rows = AppointmentPatients(m_db, Login().CurEmpNo, ui.dtpYYRQKS->date(), ui.dtpYYSJKS->time(),
                                     ui.dtpYYRQJS->date(), ui.dtpYYSJJS->time());
    } catch (const DbError& e) {
        ShowError(DBErrorMessage(e.text()));
        return;
    }
    fillStatGrid(ui.DBGridEh1, m_rows);
    // The statement's order until a title is clicked; then by that column.
    if (ui.DBGridEh1->horizontalHeader()->sortIndicatorSection() >= ui.DBGridEh1->columnCount())
        ui.DBGridEh1->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // fillStatGrid switched sorting off, so it is turned on again once the rows are in. If the
    // user has clicked a title, the new rows are sorted by that column straight away.
    ui.DBGridEh1->setSortingEnabled(true);
}

// The heading shows the two dates as they stand in the boxes, without the times; the empty last
// argument leaves the report without a footer text.
void TfrmYS_YYBRCX::Print()
{
    ShowGridReport(ui.DBGridEh1, QStringLiteral("门诊预约病人"),
                   QStringLiteral("日期:") + ui.dtpYYRQKS->date().toString(QStringLiteral("yyyy.MM.dd")) +
                       QStringLiteral("--") + ui.dtpYYRQJS->date().toString(QStringLiteral("yyyy.MM.dd")),
                   QString());
}
