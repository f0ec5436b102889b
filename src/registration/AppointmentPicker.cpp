/*
 * Shows the rows it is given in a read-only grid and remembers which one the user takes. Cell
 * texts are copied during construction, so the dialog runs no query and does not hold on to the
 * caller's vector. The OK button and a double click both end in take(), which stores the row index
 * and accepts; the exit button rejects and leaves it at -1. The index is a position in the
 * caller's vector, which must keep its order until the choice is read.
 */
#include "registration/AppointmentPicker.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
struct PickerColumn {
    const char* field;
    const char* title;
};
// Headers and cells both follow this order. Field names must be upper case to match the row keys.
constexpr PickerColumn kPickerColumns[] = {
    {"BRXM00", "病人姓名"}, {"BRDH00", "电话号码"}, {"YYKSMC", "科室"},         {"YYYSXM", "医生姓名"},
    {"YYRQ00", "预约日期"}, {"YYH000", "预约号"},   {"YYJSSJ", "预约结束时间"}, {"YYYGXM", "操作员"},
    {"DJH000", "单据号"},   {"KMH000", "卡面号"},   {"DJRQ00", "登记日期"},     {"DJSJ00", "登记时间"},
};
}  // namespace

TFrmYYXX::TFrmYYXX(const std::vector<Row>& rows, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmYYXX"));
    setWindowTitle(QStringLiteral("预约信息"));
    DBGridEh1 = new QTableWidget(int(rows.size()), int(std::size(kPickerColumns)), this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    QStringList titles;
    for (const auto& c : kPickerColumns)
        titles << QString::fromUtf8(c.title);
    DBGridEh1->setHorizontalHeaderLabels(titles);
    // Grid row r is rows[r]; sorting the grid would break that link. A missing field gives an
    // empty cell.
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < int(std::size(kPickerColumns)); ++c)
            DBGridEh1->setItem(
                r, c, new QTableWidgetItem(rows[size_t(r)].value(QString::fromLatin1(kPickerColumns[c].field))));
    // Preselecting the first row lets OK work without a click.
    if (!rows.empty())
        DBGridEh1->setCurrentCell(0, 0);

    btnOK = new QPushButton(QStringLiteral("确定(&D)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnRefresh = new QPushButton(QStringLiteral("刷新(&S)"), this);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    btnExit = new QPushButton(QStringLiteral("退出(&X)"), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    auto* bar = new QHBoxLayout;
    bar->addWidget(btnOK);
    bar->addWidget(btnRefresh);
    bar->addWidget(btnExit);
    bar->addStretch(1);
    auto* main = new QVBoxLayout(this);
    main->addLayout(bar);
    main->addWidget(DBGridEh1);
    resize(900, 360);

    connect(btnOK, &QPushButton::clicked, this, &TFrmYYXX::take);
    connect(DBGridEh1, &QTableWidget::cellDoubleClicked, this, [this] { take(); });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

// With no current row, as in an empty grid, the dialog stays open.
void TFrmYYXX::take()
{
    if (DBGridEh1->currentRow() < 0)
        return;
    m_chosen = DBGridEh1->currentRow();
    accept();
}
