// The treatment-item dictionary query: a class of the tree lists its items that carry a
// charge link (with the sum of their charges), stopped items only on request, and the
// charge lines of the current item.
#include "support/TestText.h"
#include "support/FindWidget.h"
#include "DictionaryFixture.h"
#include "dictionaries/TfrmYs_QueryZlzd.h"
#include "widgets/CachedRowsModel.h"
#include "widgets/DataGrids.h"

#include <QCheckBox>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// Seeds one class of treatment items under ids of its own, opens the query window and compares
// what its two grids hold after each user action. A class is picked by a real click in the tree,
// and rows() flattens a model into joined strings so that a whole grid is checked in one
// comparison. The seed rows are committed, so they outlive the test unless removeOwnRows deletes
// them by the same ids. A new seed row therefore needs an id that those deletes cover.
class TreatmentItemQueryTest : public DictionaryFixture {
protected:
    void SetUp() override
    {
        DictionaryFixture::SetUp();
        // Clearing first lets the plain inserts below succeed even when an interrupted run left
        // its rows behind.
        removeOwnRows();
        const QString yesterday = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyyMMdd"));
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
        // removeOwnRows leaves this class row in place, so a later run may meet it again and the
        // conflict clause lets it stand.
        db.exec(QStringLiteral("insert into BM_ZLXMLB (LBBH00, LBMC00) values ('5', '治疗') on conflict do nothing"));
        // The placeholders are filled in order: yesterday becomes the stop date of 94013, today
        // that of 94014. LBBZ00 is '0' for the row used as the tree's class and '1' for the items
        // listed under it.
        db.exec({QStringLiteral("insert into BM_ZLZD00 (ZLXMID, ZLXMJC, ZLXMBH, LBBZ00, LBBH00, TZRQ00) values "
                               "(94000, '理疗类', 'X9', '0', '5', null), "
                               "(94011, '换药', 'X901', '1', '5', null), "
                               "(94012, '雾化', 'X902', '1', '5', null), "
                               "(94013, '拔罐', 'X903', '1', '5', ?), "
                               "(94014, '刮痧', 'X904', '1', '5', ?), "
                               "(50, '旧项目', 'X905', '1', '5', null)"),
                {yesterday, today}});
        db.exec(QStringLiteral("insert into BM_YYSFXM (SFXMID, XMMC00, SFJE00) values (94901, '换药费', 10), (94902, '敷料', 2.5)"));
        // These links make the sums: 94011 costs 1 x 10 + 2 x 2.5 = 15 and 94014 costs 1 x 10.
        // 94012 gets no link on purpose.
        db.exec(QStringLiteral("insert into XT_ZLSFGX (ZLXMID, SFXMID, SFCS00, SFLB00, GDBZ00) values "
                               "(94011, 94901, 1, '0', 'Y'), (94011, 94902, 2, '2', 'N'), (94013, 94901, 1, '0', 'Y'), "
                               "(94014, 94901, 1, '0', 'Y'), (50, 94901, 1, '0', 'Y')"));
        db.commit();
    }
    void TearDown() override
    {
        removeOwnRows();
        DictionaryFixture::TearDown();
    }
    void removeOwnRows()
    {
        // Every seeded link names one of these two charges, so the link of item 50 goes as well.
        db.exec(QStringLiteral("delete from XT_ZLSFGX where SFXMID in (94901, 94902)"));
        db.exec(QStringLiteral("delete from BM_YYSFXM where SFXMID in (94901, 94902)"));
        db.exec(QStringLiteral("delete from BM_ZLZD00 where ZLXMID between 94000 and 94099 or ZLXMID=50"));
        db.commit();
    }
    static void chooseClass(TfrmYs_QueryZlzd* w, const QString& name)
    {
        auto* tree = Find<QTreeWidget>(w, "TrVwZlxmlb");
        QTreeWidgetItem* node = nullptr;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->text(0) == name)
                node = *it;
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_NE(node, nullptr) << name.toStdString();
        // The click below needs a position inside the viewport, so the node must be scrolled into
        // view first.
        tree->scrollToItem(node);
        tree->setFocus();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
        QCoreApplication::processEvents();
    }
    static QStringList rows(const CachedRowsModel* m, std::initializer_list<const char*> fields)
    {
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (const char* f : fields) {
                const int c = m->columnOf(QLatin1String(f));
                // A field with a column is read as the user sees it, for example 是 for a stored Y;
                // a field without one is read as raw text from the row.
                cells << (c >= 0 ? m->data(m->index(r, c)).toString() : m->text(r, QLatin1String(f)));
            }
            out << cells.join(u'|');
        }
        return out;
    }
};

TEST_F(TreatmentItemQueryTest, AClassListsItsChargedItemsAndTheirCharges)
{
    auto* w = open<TfrmYs_QueryZlzd>();
    auto* tree = Find<QTreeWidget>(w, "TrVwZlxmlb");
    auto* items = Find<TDBGridEh>(w, "DBGridEhZlxm");
    EXPECT_EQ(s(w->windowTitle()), "诊疗项目字典查询");
    EXPECT_EQ(w->Items()->rowCount(), 0) << "empty until a class is chosen";
    chooseClass(w, QStringLiteral("理疗类"));
    // 雾化 has no charge, 拔罐 stopped yesterday, 旧项目 an id below 100; 刮痧 stops today.
    EXPECT_EQ(rows(w->Items(), {"ZLXMJC", "JE"}), (QStringList{QStringLiteral("换药|15"), QStringLiteral("刮痧|10")}));
    // The first item is current without a click, so these are the charges of 换药. The count of 2 on
    // 敷料 enters the item's sum, not TCJE00.
    EXPECT_EQ(rows(w->Charges(), {"SFLB00", "XMMC00", "SFJE00", "GDBZ00", "TCJE00"}),
              (QStringList{QStringLiteral("标准|换药费|10|是|10"), QStringLiteral("材料|敷料|2.5|否|2.5")}));
    EXPECT_EQ(s(items->FooterText(0)), "共有记录数：");
    EXPECT_EQ(s(items->FooterText(1)), "2");
    // The navigator moves the grid as the keys do: the charges and the tree follow.
    items->setFocus();
    click(Find<QToolButton>(w, "DBNavLast"));
    EXPECT_EQ(items->currentIndex().row(), 1);
    EXPECT_EQ(rows(w->Charges(), {"XMMC00"}), (QStringList{QStringLiteral("换药费")}));
    EXPECT_EQ(s(tree->currentItem()->text(0)), "刮痧") << "the tree follows the grid";
    EXPECT_EQ(s(Find<QToolButton>(w, "DBNavFirst")->toolTip()), "首记录");

    // With the stopped items the class is read again and 拔罐 is listed.
    tree->setFocus();
    // The tree has moved to 刮痧 with the grid, so the class must be chosen again before the box is
    // ticked.
    chooseClass(w, QStringLiteral("理疗类"));
    QTest::mouseClick(Find<QCheckBox>(w, "chk_ytj"), Qt::LeftButton);
    // The box lifts only the stop date: 雾化 and 旧项目 stay out.
    EXPECT_EQ(rows(w->Items(), {"ZLXMJC"}),
              (QStringList{QStringLiteral("换药"), QStringLiteral("拔罐"), QStringLiteral("刮痧")}));
    EXPECT_FALSE(db.inTransaction());
}

}  // namespace
