// The history grids' columns over the rows of a query: each column shows by its field's
// settings, and follows the fields when the query opens again with others, in another
// order, or a column more.
#include "history/HistoryControls.h"

#include <QStandardItemModel>
#include <gtest/gtest.h>

namespace {

// A query's rows as the grids get them: the field of each column under Qt::UserRole.
void fill(QStandardItemModel& rows, const QStringList& fields, const QStringList& values)
{
    rows.clear();
    rows.setColumnCount(int(fields.size()));
    rows.setRowCount(1);
    for (int c = 0; c < fields.size(); ++c) {
        rows.setHeaderData(c, Qt::Horizontal, fields[c], Qt::UserRole);
        rows.setHeaderData(c, Qt::Horizontal, fields[c], Qt::DisplayRole);
        rows.setData(rows.index(0, c), values[c]);
    }
}

// Each column as "title:shown text:check state" (the state only for a check column).
QString shown(const HistoryColumnsModel& m)
{
    QStringList out;
    for (int c = 0; c < m.columnCount(); ++c) {
        const QModelIndex i = m.index(0, c);
        const QVariant check = m.data(i, Qt::CheckStateRole);
        out << m.headerData(c, Qt::Horizontal).toString() + u':' + m.data(i).toString() + u':' +
                   (check.isValid() ? QString::number(check.toInt()) : QString());
    }
    return out.join(u'|');
}

}  // namespace

TEST(HistoryColumns, EachColumnShowsByItsFieldAndFollowsTheFieldsWhenTheRowsChange)
{
    QStandardItemModel rows;
    fill(rows, {QStringLiteral("XM0000"), QStringLiteral("YXBZ00"), QStringLiteral("XB0000")},
         {QStringLiteral(" 王一 "), QStringLiteral("1"), QStringLiteral("1")});
    HistoryColumnsModel m;
    m.setSourceModel(&rows);
    HistoryGridColumn sex{QStringLiteral("xb0000"), QStringLiteral("性别"),
                       [](const QString& v) { return v == QStringLiteral("1") ? QStringLiteral("男") : v; }};
    HistoryGridColumn name;
    name.field = QStringLiteral("XM0000");
    name.title = QStringLiteral("姓名");
    HistoryGridColumn valid;
    valid.field = QStringLiteral("YXBZ00");
    valid.title = QStringLiteral("有效");
    valid.check = true;
    m.setColumns({name, valid, sex});
    EXPECT_EQ(shown(m).toStdString(), "姓名:王一:|有效::2|性别:男:");

    // Opened again: other fields, in another order.
    fill(rows, {QStringLiteral("XB0000"), QStringLiteral("GHH000"), QStringLiteral("XM0000"), QStringLiteral("YXBZ00")},
         {QStringLiteral("1"), QStringLiteral("G1"), QStringLiteral("赵二"), QStringLiteral("0")});
    EXPECT_EQ(shown(m).toStdString(), "性别:男:|GHH000:G1:|姓名:赵二:|有效::0");

    // A column more at the front.
    rows.insertColumn(0, {new QStandardItem(QStringLiteral("x"))});
    rows.setHeaderData(0, Qt::Horizontal, QStringLiteral("BRID00"), Qt::UserRole);
    rows.setHeaderData(0, Qt::Horizontal, QStringLiteral("BRID00"), Qt::DisplayRole);
    EXPECT_EQ(shown(m).toStdString(), "BRID00:x:|性别:男:|GHH000:G1:|姓名:赵二:|有效::0");

    // A field renamed in place.
    rows.setHeaderData(4, Qt::Horizontal, QStringLiteral("QTBZ00"), Qt::UserRole);
    rows.setHeaderData(4, Qt::Horizontal, QStringLiteral("QTBZ00"), Qt::DisplayRole);
    EXPECT_EQ(shown(m).toStdString(), "BRID00:x:|性别:男:|GHH000:G1:|姓名:赵二:|QTBZ00:0:");
}
