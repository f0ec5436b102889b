// The footer row of a data grid: its sums, averages and counts over the rows the grid
// shows, through the proxies between the grid and its rows.
#include "widgets/DataGrids.h"
#include "widgets/DbResultModel.h"
#include "widgets/GridRoutines.h"
#include "support/QtPrinters.h"
#include "support/TestDatabase.h"
#include "support/TestEnvironment.h"

#include <QFontMetricsF>
#include <QImage>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

// Items, amounts (numbers), quantities (texts as a driver gives char columns), a price to
// average and a hidden cost.
struct FooterGrid {
    FooterGrid()
    {
        model.setColumnCount(5);
        add(QStringLiteral("甲"), 10.5, QStringLiteral(" 2 "), 4, 1);
        add(QStringLiteral("乙"), 20, QStringLiteral("3"), 6, 2);
        add(QStringLiteral("丙"), QVariant(QMetaType(QMetaType::Double)), QStringLiteral("x"), 8, 4);
        add(QStringLiteral("丁"), -0.5, QString(), QVariant(QMetaType(QMetaType::Int)), 8);
        proxy.setSourceModel(&model);
        proxy.setFilterKeyColumn(0);
        grid.setModel(&proxy);
        grid.setColumnFooter(0, {TDBGridEh::fvtStaticText, QStringLiteral("合计")});
        grid.setColumnFooter(1, {TDBGridEh::fvtSum, {}});
        grid.setColumnFooter(2, {TDBGridEh::fvtSum, {}});
        grid.setColumnFooter(3, {TDBGridEh::fvtAvg, {}});
        grid.setColumnFooter(4, {TDBGridEh::fvtSum, {}});
        grid.setColumnHidden(4, true);
    }
    void add(const QString& item, const QVariant& amount, const QString& quantity, const QVariant& price,
             const QVariant& cost)
    {
        QList<QStandardItem*> row;
        for (const QVariant& v : {QVariant(item), amount, QVariant(quantity), price, cost}) {
            auto* cell = new QStandardItem;
            cell->setData(v, Qt::EditRole);
            row << cell;
        }
        model.appendRow(row);
    }
    QStringList footers() const
    {
        QStringList out;
        for (int c = 0; c < 5; ++c)
            out << grid.FooterText(c);
        return out;
    }
    QStandardItemModel model;
    QSortFilterProxyModel proxy;
    TDBGridEh grid;
};

}  // namespace

TEST(GridFooter, EachFooterSumsItsOwnColumnOverTheRowsShown)
{
    FooterGrid g;
    // A null amount and texts that are no number count for nothing; the average is over
    // the prices that are numbers.
    EXPECT_EQ(g.footers(), QStringList({QStringLiteral("合计"), "30", "5", "6", "15"}));

    // The rows a filter leaves, and the sums again for them.
    g.proxy.setFilterFixedString(QStringLiteral("乙"));
    EXPECT_EQ(g.footers(), QStringList({QStringLiteral("合计"), "20", "3", "6", "2"}));
    g.proxy.setFilterFixedString(QString());

    // A changed cell and an added row are in the next sums.
    g.model.setData(g.model.index(1, 1), 25.25, Qt::EditRole);
    g.model.setData(g.model.index(2, 2), QStringLiteral("7"), Qt::EditRole);
    EXPECT_EQ(g.footers(), QStringList({QStringLiteral("合计"), "35.25", "12", "6", "15"}));
    g.add(QStringLiteral("戊"), 1, QStringLiteral("1"), 2, 16);
    EXPECT_EQ(g.footers(), QStringList({QStringLiteral("合计"), "36.25", "13", "5", "31"}));
}

TEST(GridFooter, ACountIsOfTheRowsAndAGridWithoutRowsShowsNothingToSum)
{
    FooterGrid g;
    g.grid.setColumnFooter(2, {TDBGridEh::fvtCount, {}});
    EXPECT_EQ(g.grid.FooterText(2), "4");
    g.proxy.setFilterFixedString(QStringLiteral("无此项"));
    EXPECT_EQ(g.footers(), QStringList({QStringLiteral("合计"), "0", "0", "0", "0"}));
}

namespace {

// The grid and a grid with the plain cell painter, both over the model, shown at a size
// and fitted to their contents.
void FitSideBySide(TDBGridEh& grid, TDBGridEh& plain, QAbstractItemModel& model, const QSize& size)
{
    plain.setItemDelegate(new QStyledItemDelegate(&plain));
    for (TDBGridEh* g : {&grid, &plain}) {
        g->setModel(&model);
        g->resize(size);
        g->show();
        g->resizeColumnsToContents();
    }
}

}  // namespace

// A column fitted to its contents is as wide as the plain cell painter measures it, though
// the grid measures a repeated plain text once: a text repeated in bold, a number the
// painter formats, a text beside a check box, each wider than the plain texts around it.
TEST(GridFit, AColumnFitsToItsWidestCellAsThePlainMeasureHasIt)
{
    QStandardItemModel model(150, 3);
    for (int r = 0; r < 150; ++r) {
        model.setData(model.index(r, 0), r % 3 ? QStringLiteral("内科") : QStringLiteral("心血管内科门诊"));
        model.setData(model.index(r, 1), r % 2 ? 12.5 : 1234567.25, Qt::EditRole);
        model.setData(model.index(r, 2), QStringLiteral("已收费"));
    }
    QFont bold;
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 6);
    // Both after the first of their texts, in the rows in view.
    model.setData(model.index(3, 0), bold, Qt::FontRole);
    model.setData(model.index(2, 2), Qt::Checked, Qt::CheckStateRole);

    TDBGridEh grid, plain;
    FitSideBySide(grid, plain, model, QSize(600, 300));
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(grid.columnWidth(c), plain.columnWidth(c)) << "column " << c;
    // The bold cell and the check box made their columns wider than their plain texts.
    QStandardItemModel texts(1, 3);
    texts.setData(texts.index(0, 0), QStringLiteral("心血管内科门诊"));
    texts.setData(texts.index(0, 2), QStringLiteral("已收费"));
    TDBGridEh alone;
    alone.setModel(&texts);
    alone.resize(600, 300);
    alone.show();
    alone.resizeColumnsToContents();
    EXPECT_GT(grid.columnWidth(0), alone.columnWidth(0));
    EXPECT_GT(grid.columnWidth(2), alone.columnWidth(2));
}

// Distinct texts down every row: the width is worked out from the few that may be the
// widest, and must still be the plain measure's, whether the widest is the longest text
// or not (narrow letters against wide ones, kerned pairs, digits of one width, Chinese
// names, rare characters beyond the first 65,536, a line break, a tab).
TEST(GridFit, ManyDistinctTextsFitAsThePlainMeasureHasThem)
{
    const QStringList surnames{QStringLiteral("王"), QStringLiteral("李"), QStringLiteral("欧阳"), QStringLiteral("司马")};
    const QStringList given{QStringLiteral("一"), QStringLiteral("建国"), QStringLiteral("小明"), QStringLiteral("丽"),
                            QString::fromUtf8("\xF0\xA0\x80\x80\xF0\xA0\x80\x81\xF0\xA0\x80\x82")};
    const QStringList words{QStringLiteral("iiiiiiiiiiii"), QStringLiteral("WWWWWWW"), QStringLiteral("AVAVAVAVAV"),
                            QStringLiteral("Type To"), QStringLiteral("llllllllllllll"), QStringLiteral("MMMMMMM")};
    const int rows = 90;
    QStandardItemModel model(rows, 6);
    for (int r = 0; r < rows; ++r) {
        model.setData(model.index(r, 0), surnames[r % 4] + given[(r / 4) % given.size()]);
        model.setData(model.index(r, 1), QString::number(100000 + r * 7919 % 900000));
        model.setData(model.index(r, 2), words[r % words.size()] + QString::number(r % 10));
        model.setData(model.index(r, 3), QStringLiteral("东街%1号 %2").arg(r).arg(words[(r + 3) % words.size()]));
        model.setData(model.index(r, 4), r == 40 ? QStringLiteral("第一行\n第二行很长很长很长") : QStringLiteral("短"));
        model.setData(model.index(r, 5), r == 50 ? QStringLiteral("a\tb") : QStringLiteral("ab"));
    }
    TDBGridEh grid, plain;
    FitSideBySide(grid, plain, model, QSize(900, 3000));
    for (int c = 0; c < model.columnCount(); ++c)
        EXPECT_EQ(grid.columnWidth(c), plain.columnWidth(c)) << "column " << c;
}

// A kerned text is narrower than its characters' widths added up: a text estimated a
// little narrower but laid out wider is the widest, and the column fits to it.
TEST(GridFit, AKernedTextDoesNotHideAWiderOne)
{
    TDBGridEh probe;
    const QFontMetricsF metrics(probe.font());
    const QString kerned = QStringLiteral("AVAVAVAVAVAVAVAVAVAVAVAVAVAVAV");
    qreal added = 0;
    for (const QChar c : kerned)
        added += metrics.horizontalAdvance(c);
    const qreal laid = metrics.horizontalAdvance(kerned);
    // Between the two: letters the font does not kern, added until just under the sum.
    QString wider;
    while (metrics.horizontalAdvance(wider + QLatin1Char('x')) < added - 1)
        wider += QLatin1Char('x');
    if (laid + 2 >= metrics.horizontalAdvance(wider))
        GTEST_SKIP() << "the grid's font does not kern A and V";
    QStandardItemModel model(3, 1);
    model.setData(model.index(0, 0), kerned);
    model.setData(model.index(1, 0), wider);
    model.setData(model.index(2, 0), kerned + QStringLiteral("A"));
    TDBGridEh grid, plain;
    FitSideBySide(grid, plain, model, QSize(640, 480));
    EXPECT_EQ(grid.columnWidth(0), plain.columnWidth(0)) << laid << " " << added << " " << metrics.horizontalAdvance(wider);
}

// The sections' sizes are kept between geometry passes: they must still follow a title
// that changes, a bolder font for a title, a larger header font, the sort arrow and the
// rows' numbers, as the plain headers measure them.
TEST(GridFit, TheSectionsSizesFollowTheirTextFontSortArrowAndRows)
{
    QStandardItemModel model(2, 3);
    model.setHorizontalHeaderLabels({QStringLiteral("科室"), QStringLiteral("挂号数"), QStringLiteral("次均费用")});
    TDBGridEh grid;
    QTableView plain;
    grid.setModel(&model);
    plain.setModel(&model);
    const auto same = [&](const char* when) {
        for (int c = 0; c < model.columnCount(); ++c)
            EXPECT_EQ(grid.horizontalHeader()->sectionSizeHint(c), plain.horizontalHeader()->sectionSizeHint(c))
                << when << ", column " << c;
        EXPECT_EQ(grid.horizontalHeader()->sizeHint().height(), plain.horizontalHeader()->sizeHint().height()) << when;
    };
    same("at first");
    model.setHeaderData(0, Qt::Horizontal, QStringLiteral("门诊科室名称及其所属病区"));
    same("a longer title");
    QFont big = grid.font();
    big.setPointSize(big.pointSize() + 8);
    model.setHeaderData(1, Qt::Horizontal, big, Qt::FontRole);
    same("a title's own font");
    const int before = grid.horizontalHeader()->sectionSizeHint(2);
    for (QHeaderView* h : {grid.horizontalHeader(), plain.horizontalHeader()})
        h->setFont(big);
    same("the header's font");
    EXPECT_GT(grid.horizontalHeader()->sectionSizeHint(2), before);
    for (QHeaderView* h : {grid.horizontalHeader(), plain.horizontalHeader()})
        h->setSortIndicatorShown(true);
    same("with the sort arrow");
    // The row numbers beside the rows: wider once the rows run into four digits.
    const int narrow = grid.verticalHeader()->sizeHint().width();
    model.insertRows(2, 1200);
    EXPECT_GT(grid.verticalHeader()->sizeHint().width(), narrow);
    EXPECT_EQ(grid.verticalHeader()->sizeHint(), plain.verticalHeader()->sizeHint());
}

// The grid paints a cell of plain text itself, with its text laid out once: every cell must
// look as the style paints it, pixel for pixel. Texts that fit, a text wider than its
// column elided and one to wrap (the style breaks it between words), numbers aligned
// right, a colour of the row, a bold cell, a selected and focused cell, an empty one, a
// line break and a check box (those go to the style), with and without wrapping.
TEST(GridPaint, EveryCellLooksAsTheStylePaintsIt)
{
    QStandardItemModel model(8, 4);
    for (int r = 0; r < 8; ++r) {
        model.setData(model.index(r, 0), QStringLiteral("王建国%1").arg(r));
        model.setData(model.index(r, 1), 1234.5 * (r + 1), Qt::EditRole);
        model.setData(model.index(r, 1), int(Qt::AlignRight | Qt::AlignVCenter), Qt::TextAlignmentRole);
        model.setData(model.index(r, 2), r % 2 ? QStringLiteral("心血管内科 门诊 第三诊室 上午") : QStringLiteral("内科"));
        model.setData(model.index(r, 3), QStringLiteral("Cardiology clinic room three"));
    }
    model.setData(model.index(1, 0), QColor(Qt::red), Qt::ForegroundRole);
    model.setData(model.index(1, 2), QColor(255, 243, 232), Qt::BackgroundRole);
    QFont bold;
    bold.setBold(true);
    model.setData(model.index(2, 0), bold, Qt::FontRole);
    model.setData(model.index(3, 0), QString());
    model.setData(model.index(4, 2), QStringLiteral("第一行\n第二行"));
    model.setData(model.index(5, 0), Qt::Checked, Qt::CheckStateRole);
    for (const bool wrap : {true, false}) {
        SCOPED_TRACE(wrap ? "wrapped" : "not wrapped");
        TDBGridEh grid, plain;
        plain.setItemDelegate(new QStyledItemDelegate(&plain));
        for (TDBGridEh* g : {&grid, &plain}) {
            g->setModel(&model);
            g->setWordWrap(wrap);
            g->resize(520, 260);
            for (int c = 0; c < 4; ++c)
                g->setColumnWidth(c, 110);
            g->setCurrentIndex(model.index(6, 2));
            g->show();
        }
        const QImage ours = grid.viewport()->grab().toImage(), theirs = plain.viewport()->grab().toImage();
        ASSERT_EQ(ours.size(), theirs.size());
        EXPECT_TRUE(ours == theirs);
    }
}

namespace {

// A proxy that shows every number doubled: the footer must sum what it shows.
class DoublingProxy : public QIdentityProxyModel {
public:
    QVariant data(const QModelIndex& index, int role) const override
    {
        const QVariant v = QIdentityProxyModel::data(index, role);
        return role == Qt::EditRole && v.typeId() == QMetaType::Double && !v.isNull() ? QVariant(v.toDouble() * 2) : v;
    }
};

}  // namespace

class GridFooterQueryTest : public TestEnvironment {
protected:
    TestSession db{QStringLiteral("grid_footer_test")};
};

// The rows of a query: the sums read where the rows lie, through the query's sorted and
// filtered view, unless a cell was set since the read or a proxy between shows other values.
TEST_F(GridFooterQueryTest, TheSumsOfAQuerysRowsAsTheGridShowsThem)
{
    GridQuery query{&db};
    query.SQL = QStringLiteral(
        "select * from (values ('甲', 10.5::numeric(12,2), 2, ' 4 '::char(4), 1::bigint), "
        "('乙', 20.25, null, '6', 2), ('丙', null, 5, 'x', 4), ('丁', -0.75, 7, null, 8)) v(item, amount, n, txt, big)");
    query.Open();
    TDBGridEh grid;
    DoublingProxy doubling;
    grid.setModel(query.view());
    for (int c = 1; c < 5; ++c)
        grid.setColumnFooter(c, {TDBGridEh::fvtSum, {}});
    grid.setColumnFooter(2, {TDBGridEh::fvtAvg, {}});
    auto footers = [&grid] {
        QStringList out;
        for (int c = 1; c < 5; ++c)
            out << grid.FooterText(c);
        return out;
    };
    EXPECT_EQ(footers(), QStringList({"30", "4.66666666666667", "10", "15"}));

    auto* view = static_cast<QSortFilterProxyModel*>(query.view());
    view->sort(0, Qt::DescendingOrder);
    view->setFilterKeyColumn(0);
    view->setFilterRegularExpression(QStringLiteral("^(甲|丁)$"));
    EXPECT_EQ(footers(), QStringList({"9.75", "4.5", "4", "9"}));
    view->setFilterRegularExpression(QString());

    // A value set on a cell counts as the grid shows it.
    query.model()->setData(query.model()->index(1, 1), 30.25, Qt::EditRole);
    EXPECT_EQ(footers(), QStringList({"40", "4.66666666666667", "10", "15"}));

    query.Close();
    query.Open();
    doubling.setSourceModel(query.view());
    grid.setModel(&doubling);
    EXPECT_EQ(footers(), QStringList({"60", "4.66666666666667", "10", "15"}));
}
