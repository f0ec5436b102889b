// The work list's related requests: while XT_ZLDCZL links items, a request shows on the
// page "相关项目" the visit's other requests of the items related to its own.
#include "MedTechFixture.h"
#include "medtech/TfrmYJ_Xmzx.h"
#include "support/FindWidget.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedMessageBoxes.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace {

// Checks which other requests of a visit the work list shows as related to the chosen one, and
// that the page for them appears only when there are some. The links live in XT_ZLDCZL, which is
// emptied before and after each test. The window is opened by open() and not in SetUp, so that a
// test can store its links and requests first; pick() then makes a request current and related()
// reads the resulting page.
class RelatedItems : public MedTechDb {
protected:
    void SetUp() override
    {
        MedTechDb::SetUp();
        admin().exec("DELETE FROM XT_ZLDCZL");
    }
    void TearDown() override
    {
        // Still null if a test ends before open(), and deleting null does nothing.
        delete w;
        admin().exec("DELETE FROM XT_ZLDCZL");
        MedTechDb::TearDown();
    }
    void open()
    {
        w = new TfrmYJ_Xmzx(db);
        w->resize(1200, 700);
        w->show();
        QCoreApplication::processEvents();
        Find<QLineEdit>(w, "UMEdtZYHGHH")->setFocus();
        QTest::keyClicks(Find<QLineEdit>(w, "UMEdtZYHGHH"), QStringLiteral("97200"));
        QTest::keyClick(Find<QLineEdit>(w, "UMEdtZYHGHH"), Qt::Key_Return);
    }
    // The doctor clicks the request in the list.
    void pick(const QString& no)
    {
        QAbstractItemModel* m = Find<QTableView>(w, "DBGridEh1")->model();
        // Searches every cell, so the column order of the list does not matter. FAIL leaves only
        // this helper; the test goes on with the old selection.
        for (int r = 0; r < m->rowCount(); ++r)
            for (int c = 0; c < m->columnCount(); ++c)
                if (m->index(r, c).data().toString() == no) {
                    Find<QTableView>(w, "DBGridEh1")->setCurrentIndex(m->index(r, 0));
                    return;
                }
        FAIL() << no.toStdString() << " not listed";
    }
    QStringList related()
    {
        QStringList out;
        QAbstractItemModel* m = Find<QTableView>(w, "DBGridRelated")->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 0).data().toString();
        return out;
    }

    TfrmYJ_Xmzx* w = nullptr;
    ScriptedDialogs dialogs;
    ScriptedMessageBoxes boxes;
};

TEST_F(RelatedItems, ARequestShowsTheVisitsRequestsOfItsRelatedItems)
{
    // The link is read from DCXMID to ZLXMID: choosing 97001 brings up requests of 97002, but not
    // the other way round.
    admin().exec("INSERT INTO XT_ZLDCZL (ID0000, ZLXMID, DCXMID) VALUES (1, 97002, 97001)");
    request("0000980201", 97001, "2");
    request("0000980202", 97002, "2");
    // Right item, wrong visit: it must stay out, as must the last request with quantity 0.
    request("0000980203", 97002, "2", 1, 10, medtest::OtherPatient, medtest::OtherVisit);
    request("0000980204", 97002, "0", 0);  // no quantity: not related
    open();
    pick("0000980201");
    EXPECT_EQ(related(), QStringList{"0000980202"}) << "only the visit's own request of the related item";
    EXPECT_TRUE(Find<QTabWidget>(w, "PageControl")->isTabVisible(1));
    EXPECT_EQ(Find<QTabWidget>(w, "PageControl")->currentIndex(), 1);

    pick("0000980202");
    // Moving to a request without relations must hide the page again and bring the first one
    // forward.
    EXPECT_TRUE(related().isEmpty()) << "the related item has no relations of its own";
    EXPECT_FALSE(Find<QTabWidget>(w, "PageControl")->isTabVisible(1));
    EXPECT_EQ(Find<QTabWidget>(w, "PageControl")->currentIndex(), 0);
}

TEST_F(RelatedItems, WithoutLinksOnlyTheDetailItemsAreShown)
{
    // The same two items in one visit as before, but without a link row, so the link alone
    // accounts for the page.
    request("0000980211", 97001, "2");
    request("0000980212", 97002, "2");
    open();
    pick("0000980211");
    EXPECT_TRUE(related().isEmpty());
    EXPECT_FALSE(Find<QTabWidget>(w, "PageControl")->isTabVisible(1));
    EXPECT_EQ(Find<QTabWidget>(w, "PageControl")->currentIndex(), 0);
}

}  // namespace
