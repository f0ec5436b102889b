// The layout of a statistics grid after a run: the listed columns shown in their order,
// the others hidden, every shown column fitted to its rows, the footer row under the rows.
// The grid lays its columns with its geometry worked out once at the end; a grid laid
// column by column, each step worked out as it is made, must look the same in every
// pixel the user sees: the same columns in the same places and widths, the same header,
// scroll ranges, footer row and footer texts.
#include "reports/StatGrid.h"
#include "support/TestEnvironment.h"
#include "support/TestText.h"
#include "widgets/DataGrids.h"
#include "widgets/GridRoutines.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace statgridtest {

// 300 rows; a long name far down the list (row 250) and a longer amount on row 40, a
// column no grid lists ("备注") between listed ones.
SqlStatement statRows()
{
    SqlStatement st;
    st.add(QStringLiteral("select 'R'||g \"编号\", case when g=250 then repeat('很长的一个病人名字',4) else '名'||g end \"名称\","
                          " 'x' \"备注\", case when g=40 then 123456789.5 else g*1.5 end \"金额\", g \"次数\""
                          " from generate_series(1,?) g order by g"),
           {300});
    return st;
}

QList<StatGridColumn> statColumns()
{
    QList<StatGridColumn> c{StatCol("金额", "金额", StatGridColumn::Sum), StatCol("名称", "病人名称"),
                         StatCol("编号", "编号", StatGridColumn::Text, "合计"), StatCol("次数", "次数", StatGridColumn::Count)};
    return c;
}

// One grid in a window of its own, of the same size as the other's.
struct GridWindow {
    QWidget window;
    TDBGridEh* grid;
    GridQuery query;
    StatColumnsModel* model;

    explicit GridWindow(DbSession& db) : query(&db)
    {
        window.resize(640, 400);
        auto* lay = new QVBoxLayout(&window);
        grid = NewStatGrid(&window, "DBGridEh1");
        lay->addWidget(grid);
        model = NewStatModel(&window, grid, query, statColumns());
        window.show();
        QApplication::processEvents();
    }
};

// The columns laid as each step is made, every step's geometry worked out as Qt works it
// out: hidden all, then the listed ones shown and moved into place one by one, the
// footers set, the columns fitted.
void layStepByStep(TDBGridEh* grid, StatColumnsModel* model)
{
    QHeaderView* h = grid->horizontalHeader();
    for (int c = 0; c < model->columnCount(); ++c) {
        grid->setColumnHidden(c, true);
        grid->setColumnFooter(c, {});
    }
    int visual = 0;
    bool footers = false;
    for (const StatGridColumn& col : model->columns()) {
        const int c = model->columnOf(col.field);
        if (c < 0 || !col.shown)
            continue;
        grid->setColumnHidden(c, false);
        if (h->visualIndex(c) != visual)
            h->moveSection(h->visualIndex(c), visual);
        ++visual;
        if (col.footer == StatGridColumn::Text)
            grid->setColumnFooter(c, {TDBGridEh::fvtStaticText, col.footerText});
        else if (col.footer == StatGridColumn::Sum)
            grid->setColumnFooter(c, {TDBGridEh::fvtSum, QString()});
        else if (col.footer == StatGridColumn::Count)
            grid->setColumnFooter(c, {TDBGridEh::fvtCount, QString()});
        footers = footers || col.footer != StatGridColumn::None;
    }
    grid->SumListActive = footers;
    grid->resizeColumnsToContents();
}

void expectSameLayout(GridWindow& laid, GridWindow& stepped, const char* when)
{
    SCOPED_TRACE(when);
    TDBGridEh* a = laid.grid;
    TDBGridEh* b = stepped.grid;
    ASSERT_EQ(a->model()->columnCount(), b->model()->columnCount());
    for (int c = 0; c < a->model()->columnCount(); ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(a->isColumnHidden(c), b->isColumnHidden(c));
        EXPECT_EQ(a->horizontalHeader()->visualIndex(c), b->horizontalHeader()->visualIndex(c));
        EXPECT_EQ(a->columnWidth(c), b->columnWidth(c));
        EXPECT_EQ(a->horizontalHeader()->sectionViewportPosition(c), b->horizontalHeader()->sectionViewportPosition(c));
        EXPECT_EQ(a->FooterText(c), b->FooterText(c));
        EXPECT_EQ(a->model()->headerData(c, Qt::Horizontal).toString(), b->model()->headerData(c, Qt::Horizontal).toString());
    }
    EXPECT_EQ(a->horizontalHeader()->geometry(), b->horizontalHeader()->geometry());
    EXPECT_EQ(a->viewport()->geometry().left(), b->viewport()->geometry().left());
    EXPECT_EQ(a->viewport()->geometry().top(), b->viewport()->geometry().top());
    EXPECT_EQ(a->viewport()->width(), b->viewport()->width());
    EXPECT_EQ(a->horizontalScrollBar()->isVisible(), b->horizontalScrollBar()->isVisible());
    EXPECT_EQ(a->horizontalScrollBar()->maximum(), b->horizontalScrollBar()->maximum());
    EXPECT_EQ(a->horizontalScrollBar()->value(), b->horizontalScrollBar()->value());
    EXPECT_EQ(a->verticalScrollBar()->value(), b->verticalScrollBar()->value());
    auto* fa = a->findChild<QWidget*>(QStringLiteral("FooterBar"));
    auto* fb = b->findChild<QWidget*>(QStringLiteral("FooterBar"));
    ASSERT_TRUE(fa && fb);
    EXPECT_EQ(fa->isVisible(), fb->isVisible());
    EXPECT_EQ(fa->x(), fb->x());
    EXPECT_EQ(fa->width(), fb->width());
    // The footer row takes its own row right under the rows, inside the grid's frame
    // (laid column by column, the last step can leave the rows their full height and the
    // footer row below the frame, out of sight).
    EXPECT_EQ(fa->y(), a->viewport()->geometry().bottom() + 1);
    EXPECT_EQ(fa->height(), a->verticalHeader()->defaultSectionSize());
    EXPECT_LE(fa->geometry().bottom(), a->height() - a->frameWidth() - 1);
}

class StatGridLayout : public TestEnvironment {};

TEST_F(StatGridLayout, ARunLaysTheGridAsColumnByColumnLayingWould)
{
    GridWindow laid(his), stepped(his);
    OpenStatQuery(his, laid.query, statRows(), laid.grid, laid.model);
    stepped.query.Close();
    stepped.query.SQL = statRows().sql;
    stepped.query.Params = statRows().values;
    stepped.query.Open(his);
    layStepByStep(stepped.grid, stepped.model);
    expectSameLayout(laid, stepped, "right after the run");
    QApplication::processEvents();
    expectSameLayout(laid, stepped, "once shown");

    // What the run shows: the listed columns in their order, the unlisted one hidden,
    // the footers under their columns.
    QHeaderView* h = laid.grid->horizontalHeader();
    const int amount = laid.model->columnOf(QStringLiteral("金额"));
    const int name = laid.model->columnOf(QStringLiteral("名称"));
    const int number = laid.model->columnOf(QStringLiteral("编号"));
    const int count = laid.model->columnOf(QStringLiteral("次数"));
    EXPECT_EQ(h->logicalIndex(0), amount);
    EXPECT_EQ(h->logicalIndex(1), name);
    EXPECT_EQ(h->logicalIndex(2), number);
    EXPECT_EQ(h->logicalIndex(3), count);
    EXPECT_TRUE(laid.grid->isColumnHidden(laid.model->columnOf(QStringLiteral("备注"))));
    EXPECT_EQ(s(laid.grid->FooterText(number)), s(u("合计")));
    EXPECT_EQ(s(laid.grid->FooterText(count)), "300");
    EXPECT_EQ(s(laid.grid->FooterText(amount)), "123524454.5");  // 1.5 × (1 + … + 300) − 60 + 123456789.5
    EXPECT_EQ(s(laid.model->headerData(name, Qt::Horizontal).toString()), s(u("病人名称")));
}

TEST_F(StatGridLayout, AColumnShownAgainAfterScrollingLaysAsColumnByColumnLayingWould)
{
    GridWindow laid(his), stepped(his);
    OpenStatQuery(his, laid.query, statRows(), laid.grid, laid.model);
    stepped.query.SQL = statRows().sql;
    stepped.query.Params = statRows().values;
    stepped.query.Open(his);
    layStepByStep(stepped.grid, stepped.model);
    QApplication::processEvents();

    // As a choice of the window hides a column and shows it again, the rows read once,
    // with the grid scrolled down (the rows in view are measured first).
    for (GridWindow* g : {&laid, &stepped}) {
        g->grid->verticalScrollBar()->setValue(200);
        g->grid->horizontalScrollBar()->setValue(g->grid->horizontalScrollBar()->maximum());
        g->model->column(QStringLiteral("名称"))->shown = false;
    }
    QApplication::processEvents();
    LayStatGrid(laid.grid, laid.model);
    layStepByStep(stepped.grid, stepped.model);
    QApplication::processEvents();
    expectSameLayout(laid, stepped, "the name hidden");
    EXPECT_TRUE(laid.grid->isColumnHidden(laid.model->columnOf(QStringLiteral("名称"))));

    for (GridWindow* g : {&laid, &stepped})
        g->model->column(QStringLiteral("名称"))->shown = true;
    LayStatGrid(laid.grid, laid.model);
    layStepByStep(stepped.grid, stepped.model);
    QApplication::processEvents();
    expectSameLayout(laid, stepped, "the name shown again");
    EXPECT_EQ(laid.grid->horizontalHeader()->logicalIndex(1), laid.model->columnOf(QStringLiteral("名称")));
}

// Every footer of a run is read whole under its column: a total wider than each value it
// sums ("1185.12" under rows of "98.76") and a footer text wider than the column's codes
// ("合计金额：" under "R1" … "R12") each widen their column, as the user reads them in the
// footer row (the text inset 3 pixels from either edge of its cell).
TEST_F(StatGridLayout, EveryFooterIsReadWholeUnderItsColumn)
{
    GridWindow laid(his);
    laid.model->setColumns({StatCol("编号", "号", StatGridColumn::Text, "合计金额："), StatCol("金额", "金额", StatGridColumn::Sum),
                            StatCol("次数", "次", StatGridColumn::Count)});
    SqlStatement st;
    st.add(QStringLiteral("select 'R'||g \"编号\", 98.76 \"金额\", g \"次数\" from generate_series(1,?) g order by g"), {12});
    OpenStatQuery(his, laid.query, st, laid.grid, laid.model);
    QApplication::processEvents();

    auto* footer = laid.grid->findChild<QWidget*>(QStringLiteral("FooterBar"));
    ASSERT_TRUE(footer);
    const int amount = laid.model->columnOf(QStringLiteral("金额"));
    const int number = laid.model->columnOf(QStringLiteral("编号"));
    EXPECT_EQ(s(laid.grid->FooterText(amount)), "1185.12");
    EXPECT_EQ(s(laid.grid->FooterText(number)), s(u("合计金额：")));
    for (const QString& field : {QStringLiteral("编号"), QStringLiteral("金额"), QStringLiteral("次数")}) {
        const int c = laid.model->columnOf(field);
        const QString text = laid.grid->FooterText(c);
        SCOPED_TRACE(s(text));
        EXPECT_GE(laid.grid->columnWidth(c), footer->fontMetrics().horizontalAdvance(text) + 6);
    }
}

}  // namespace statgridtest
