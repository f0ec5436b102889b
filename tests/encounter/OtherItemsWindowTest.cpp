// The other-items sheet in the encounter window offscreen, driven as the doctor does: the
// sheet turned to, 增加, an item picked in the lookup over the cell, a second line by Enter,
// 保存 through the visit's one save, and the window opened again on the visit.
#include "EncounterWindowFixture.h"
#include "common/PageTag.h"
#include "TreatmentItems.h"
#include "support/BuildFolders.h"
#include "print/TFrm_Tpl_Preview.h"
#include "core/ProgramFolder.h"
#include "encounter/EncounterWindows.h"
#include "requests/RequestPageSet.h"
#include "requests/OtherItemsPage.h"
#include "widgets/DataGrids.h"
#include "widgets/InputEditBDE.h"
#include "support/FindWidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTabBar>
#include <QFile>
#include <QTest>

namespace {

using C = EncounterCommand;

class OtherItemsWindowTest : public EncounterWindowFixture {
protected:
    void SetUp() override
    {
        EncounterWindowFixture::SetUp();
        for (const char* t : {"YJ_YWJJ00", "YJ_YWMX00", "YJ_YW0000"})
            db.exec(QStringLiteral("delete from ") + QString::fromLatin1(t));
        db.exec("delete from SF_BRXXB0 where GHID00 = 990001");
        db.exec("delete from BM_BMBM00 where BMBH00 = 101");
        db.exec("delete from BM_BRXXB0 where BRID00 = 300001");
        InsertTreatmentItems(db);
        db.exec("insert into BM_BMBM00 (BMBH00, BMMC00, BMXZ00) values (101, '内科', '1')");
        db.exec("insert into BM_BRXXB0 (BRID00, BRXM00, BRXB00, BRCSRQ, FBBH00) values (300001, '陈明', '男', "
                "'19800101', '1')");
        db.exec("insert into SF_BRXXB0 (GHID00, GHH000, BRID00, LBBH00, THBZ00, GHRQ00, GHLB00, GHLBMC, GHKS00, JZKS00, "
                "JZYS00) values (990001, '990001', 300001, '1', '1', to_char(localtimestamp, 'YYYYMMDD'), 1, '普通', "
                "101, 101, 0)");
        db.commit();
    }

    // The committed rows go again, so that the suites after this one start as before it.
    void TearDown() override
    {
        EncounterWindowFixture::TearDown();
        TestSession cleaner(QStringLiteral("other_items_cleanup"), true);
        for (const char* t : {"YJ_YWJJ00", "YJ_YWMX00", "YJ_YW0000"})
            cleaner.exec(QStringLiteral("delete from ") + QString::fromLatin1(t));
        DeleteTreatmentItems(cleaner);
        cleaner.exec("delete from SF_BRXXB0 where GHID00 = 990001");
        cleaner.exec("delete from BM_BRXXB0 where BRID00 = 300001");
        cleaner.exec("delete from BM_BMBM00 where BMBH00 = 101");
    }

    TfrmYS_CFLR& openOnVisit()
    {
        TfrmYS_CFLR& w = openWindow({PageTag::Record}, false);
        AddRequestPages(w);
        w.show();
        openVisit();
        visit().CurGhxx.GHLBMC = QStringLiteral("普通");
        visit().CurGhxx.JZYS00 = QString();
        visit().CurBrxx.BRXM00 = QStringLiteral("陈明");
        visit().CurBrxx.FBBH00 = QStringLiteral("1");
        return w;
    }
    void turnToOtherItems()
    {
        QTabBar* bar = Find<QTabWidget>(window, "PgConCF")->tabBar();
        for (int i = 0; i < bar->count(); ++i)
            if (Find<QTabWidget>(window, "PgConCF")->widget(i)->objectName() == QStringLiteral("tsQTXM")) {
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
                return;
            }
        FAIL() << "no other-items sheet";
    }
    OtherItemsPage* otherPage() { return window->findChild<OtherItemsPage*>(QStringLiteral("tsQTXM")); }
    void pickItem(OtherItemsPage* p, const QString& typed, int item) { PickTreatmentItem(p, db, typed, item); }
    void click(C c) { window->Button(c)->click(); }
    QString committed(const QString& sql)
    {
        TestSession other(QStringLiteral("other_items_check"), true);
        auto q = other.exec(sql);
        return q.next() ? q.text(0) : QString();
    }
};

TEST_F(OtherItemsWindowTest, TwoItemsAreSavedInOneTransactionAndComeBackWithTheVisit)
{
    openOnVisit();
    turnToOtherItems();
    OtherItemsPage* p = otherPage();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(window->Button(C::TBtnPrev)->text(), "上一单(&F)");
    ASSERT_TRUE(window->Button(C::TBtnAdd)->isEnabled());
    click(C::TBtnAdd);
    ASSERT_EQ(visit().EditFlagOther, 2);
    EXPECT_TRUE(window->Button(C::TBtnSave)->isEnabled());
    pickItem(p, "J", 96001);
    // Enter through the line to its end appends the second one.
    for (int i = 0; i < 12 && p->Items().open().rowCount() < 2; ++i)
        QTest::keyClick(Find<QAbstractItemView>(p, "DBgEHYW"), Qt::Key_Return);
    ASSERT_EQ(p->Items().open().rowCount(), 2);
    pickItem(p, "Q", 96006);
    EXPECT_EQ(p->Items().text(1, "ZLXMJC"), "清创缝合");
    EXPECT_EQ(committed("select count(*) from YJ_YW0000"), "0");

    click(C::TBtnSave);
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(visit().EditFlagOther, 0) << "saved";
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(committed("select string_agg(ZLXMJC || ':' || XMZT00 || ':' || ZJE000, ',' order by YJDJH0) "
                        "from YJ_YW0000"),
              "静脉注射:0:5.00,清创缝合:0:30.00");
    // Each statement runs in a savepoint of its own (its own xmin); the commit is one.
    EXPECT_EQ(committed("select count(distinct pg_xact_commit_timestamp(xmin)) || '/' || count(*) from (select xmin "
                        "from YJ_YW0000 union all select xmin from YJ_YWMX00 union all select xmin from YJ_YWJJ00 "
                        "union all select xmin from SF_BRXXB0 where GHID00 = 990001) t"),
              "1/6")
        << "the requests, their detail items and price lines and the visit's state in one commit";
    EXPECT_EQ(committed("select THBZ00 || ':' || JZYS00 from SF_BRXXB0 where GHID00 = 990001"), "2:1001");

    closeWindow();
    openOnVisit();
    turnToOtherItems();
    ASSERT_NE(otherPage(), nullptr);
    EXPECT_EQ(otherPage()->Items().open().rowCount(), 2) << "both are there when the visit is opened again";
}

// The line's 总金额 and the grid's total follow the quantity as it is typed, before any
// save: what one of the item costs times the quantity; the save keeps what was shown.
TEST_F(OtherItemsWindowTest, TheAmountAndTheTotalFollowTheQuantityTyped)
{
    openOnVisit();
    turnToOtherItems();
    OtherItemsPage* p = otherPage();
    ASSERT_NE(p, nullptr);
    click(C::TBtnAdd);
    pickItem(p, "J", 96001);
    for (int i = 0; i < 12 && p->Items().open().rowCount() < 2; ++i)
        QTest::keyClick(Find<QAbstractItemView>(p, "DBgEHYW"), Qt::Key_Return);
    ASSERT_EQ(p->Items().open().rowCount(), 2);
    pickItem(p, "Q", 96006);
    auto* grid = Find<TDBGridEh>(p, "DBgEHYW");
    const int quantity = p->Items().open().columnOf(QStringLiteral("SL0000"));
    const int amount = p->Items().open().columnOf(QStringLiteral("ZJE000"));
    EXPECT_EQ(grid->SumListValue(amount).toDouble(), 35.0);

    struct Case {
        int row;
        const char* typed;
        const char* line;
        double total;
    };
    for (const Case& c : {Case{1, "3", "90.00", 95.0}, Case{0, "2.5", "12.50", 102.5}, Case{1, "1", "30.00", 42.5}}) {
        // The first key opens the cell's editor over what it held; the rest go to it.
        grid->setFocus();
        grid->setCurrentIndex(p->Items().open().index(c.row, quantity));
        const QString typed = QString::fromLatin1(c.typed);
        QTest::keyClick(grid, typed[0].toLatin1());
        QLineEdit* editor = nullptr;
        for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible())
                editor = e;
        ASSERT_NE(editor, nullptr) << c.typed;
        for (QChar ch : typed.mid(1))
            QTest::keyClick(editor, ch.toLatin1());
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(p->Items().text(c.row, "ZJE000").toDouble(), QString::fromLatin1(c.line).toDouble()) << c.typed;
        EXPECT_EQ(grid->SumListValue(amount).toDouble(), c.total) << "the footer's total after " << c.typed;
    }
    click(C::TBtnSave);
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(committed("select string_agg(SL0000::numeric(6,1) || ':' || ZJE000, ',' order by YJDJH0) from YJ_YW0000"),
              "2.5:12.50,1.0:30.00");
}

// 上一单 while treatments are being ordered: the requests of the patient's earlier visit
// come in as lines of the edit (the empty line the add began goes), and the save makes
// them requests of this visit under numbers of their own; the earlier visit keeps its own.
TEST_F(OtherItemsWindowTest, AnEarlierVisitsTreatmentsAreQuotedAndSavedAsThisVisits)
{
    const auto cleanup = qScopeGuard([] {
        TestSession cleaner(QStringLiteral("other_items_quote_cleanup"), true);
        cleaner.exec("delete from SF_BRXXB0 where GHID00 = 989001");
    });
    db.exec("insert into SF_BRXXB0 (GHID00, GHH000, BRID00, LBBH00, THBZ00, GHRQ00, GHLB00, GHLBMC, GHKS00, JZKS00, "
            "JZYS00) values (989001, '989001', 300001, '1', '2', '20200101', 1, '普通', 101, 101, 1002)");
    db.exec("insert into YJ_YW0000 (YJDJH0, ZYGHID, ZYHGHH, BRID00, MZZYBZ, ZLXMID, ZLXMJC, DW0000, SL0000, YJKSBH, "
            "KDYS00, KDYSXM, KDKSBH, XMZT00, ZJE000, DCBZ00, JZBZ00) values ('Q000000001', 989001, '989001', 300001, "
            "'0', 96006, '清创缝合', '次', 1, 202, 1002, '李芳', 101, '2', 30, '0', 'N')");
    db.commit();
    openOnVisit();
    visit().CurBrxx.BRBLH0 = QStringLiteral("R300001");
    turnToOtherItems();
    OtherItemsPage* p = otherPage();
    ASSERT_NE(p, nullptr);
    click(C::TBtnAdd);
    ASSERT_EQ(visit().EditFlagOther, 2);
    ASSERT_TRUE(window->Button(C::TBtnPrev)->isEnabled());
    QTest::mouseClick(window->Button(C::TBtnPrev), Qt::LeftButton);
    EXPECT_EQ(boxes.pending(), 0u);
    ASSERT_EQ(p->Items().open().rowCount(), 1) << "the empty line went, the quoted one came";
    EXPECT_EQ(p->Items().text(0, "ZLXMJC"), QStringLiteral("清创缝合"));
    EXPECT_EQ(p->Items().text(0, "YJMXZT"), QStringLiteral("1"));
    EXPECT_EQ(Find<QLineEdit>(p, "EditYJDJH")->text().trimmed(), QStringLiteral("Q000000001"));
    EXPECT_EQ(Find<QLineEdit>(p, "EditXMKDYS")->text().trimmed(), QStringLiteral("李芳"));

    // No earlier visit with treatments: the button gives up.
    QTest::mouseClick(window->Button(C::TBtnPrev), Qt::LeftButton);
    EXPECT_FALSE(window->Button(C::TBtnPrev)->isEnabled());
    EXPECT_TRUE(window->Button(C::TBtnLast)->isEnabled());
    EXPECT_EQ(p->Items().open().rowCount(), 1);

    click(C::TBtnSave);
    EXPECT_EQ(boxes.pending(), 0u);
    ASSERT_EQ(visit().EditFlagOther, 0) << "saved";
    EXPECT_EQ(committed("select string_agg(ZLXMJC || ':' || XMZT00 || ':' || KDYS00 || ':' || ZYGHID, ',' order by "
                        "YJDJH0) from YJ_YW0000 where YJDJH0 <> 'Q000000001'"),
              "清创缝合:0:1001:990001")
        << "a request of this visit, by this doctor, to be charged";
    EXPECT_EQ(committed("select XMZT00 || ':' || ZYGHID from YJ_YW0000 where YJDJH0 = 'Q000000001'"), "2:989001");
}

// "诊疗申请单打印" prints the request in hand on the layout beside the program; without the
// layout the user is told and nothing prints.
// A treatment whose restriction asks the doctor (answer 4): the question comes from 保存
// while the window's connection holds nothing (seen from a second connection: no write
// of its is open and nothing is committed). It is asked about the request, then again
// about the whole visit: a No at either asking leaves the line in edit and no request;
// Yes at both writes the request again and commits it.
TEST_F(OtherItemsWindowTest, TheRestrictionsQuestionIsAskedWithNothingHeld)
{
    const auto cleanup = qScopeGuard([] {
        TestSession cleaner(QStringLiteral("other_items_restriction_cleanup"), true);
        cleaner.exec("delete from XT_YJTSXZ where ZLXMID = 96001");
    });
    {
        TestSession admin(QStringLiteral("other_items_restriction"), true);
        admin.exec("delete from XT_YJTSXZ where ZLXMID = 96001");
        admin.exec("insert into XT_YJTSXZ (ZLXMID, XZLX00, ZDSL00, TSXX00) values (96001, 4, NULL, '注射须经审批')");
    }
    openOnVisit();
    turnToOtherItems();
    OtherItemsPage* p = otherPage();
    ASSERT_NE(p, nullptr);
    const QString backend = db.scalar(QStringLiteral("select pg_backend_pid()")).toString();
    click(C::TBtnAdd);
    pickItem(p, "J", 96001);

    const std::vector<std::vector<IMessageBoxes::Answer>> rounds = {
        {IMessageBoxes::No}, {IMessageBoxes::Yes, IMessageBoxes::No}, {IMessageBoxes::Yes, IMessageBoxes::Yes}};
    for (const auto& answers : rounds) {
        const bool saves = answers.size() == 2 && answers[1] == IMessageBoxes::Yes;
        SCOPED_TRACE(answers.size() == 1 ? "No" : saves ? "Yes, Yes" : "Yes, No");
        QStringList heldWhileAsked, rowsWhileAsked;
        boxes.onShow([&] {
            heldWhileAsked << committed(QStringLiteral("select count(*) from pg_locks where pid = ") + backend +
                                        QStringLiteral(" and locktype = 'transactionid'"));
            rowsWhileAsked << committed(QStringLiteral("select count(*) from YJ_YW0000"));
        });
        for (IMessageBoxes::Answer a : answers)
            boxes.answer(a);
        click(C::TBtnSave);
        boxes.onShow({});
        const auto shown = boxes.take();
        ASSERT_EQ(shown.size(), answers.size()) << "asked about the request, then about the visit";
        for (const auto& b : shown)
            EXPECT_EQ(b.text, "注射须经审批");
        for (const QString& held : heldWhileAsked)
            EXPECT_EQ(held, "0") << "no write of the save is open while the doctor is asked";
        for (const QString& rows : rowsWhileAsked)
            EXPECT_EQ(rows, "0");
        EXPECT_FALSE(db.inTransaction());
        if (!saves) {
            EXPECT_EQ(visit().EditFlagOther, 2) << "the line stays in edit";
            EXPECT_EQ(committed("select count(*) from YJ_YW0000"), "0");
        } else {
            EXPECT_EQ(visit().EditFlagOther, 0);
            EXPECT_EQ(committed("select string_agg(ZLXMJC || ':' || ZYGHID, ',') from YJ_YW0000"), "静脉注射:990001");
        }
    }
}

TEST_F(OtherItemsWindowTest, TheRequestFormPrintsOnTheLayoutBesideTheProgram)
{
    const QString layout = ProgramFile(QStringLiteral("诊疗申请单.fr3"));
    QFile::remove(layout);
    auto cleanup = qScopeGuard([layout] { QFile::remove(layout); });
    openOnVisit();
    turnToOtherItems();
    OtherItemsPage* p = otherPage();
    ASSERT_NE(p, nullptr);
    click(C::TBtnAdd);
    pickItem(p, "J", 96001);
    click(C::TBtnSave);
    ASSERT_EQ(visit().EditFlagOther, 0);
    ASSERT_EQ(p->Items().open().rowCount(), 1);
    Find<QAbstractItemView>(p, "DBgEHYW")->setCurrentIndex(p->Items().open().index(0, 1));

    p->pZLSQDDYClick();
    boxes.expectOne(IMessageBoxes::Plain, QStringLiteral("”诊疗申请单“模板文件不存在，请和管理员联系！"));
    EXPECT_TRUE(dialogs.shown().isEmpty());

    ASSERT_TRUE(QFile::copy(SourceFolder() + QStringLiteral("/resources/layouts/诊疗申请单.fr3"), layout));
    QString pages;
    dialogs.expect(QStringLiteral("TFrm_Tpl_Preview"), [&pages](QWidget* d) {
        pages = qobject_cast<TFrm_Tpl_Preview*>(d)->Document().dump();
        return int(QDialog::Accepted);
    });
    p->pZLSQDDYClick();
    EXPECT_EQ(boxes.pending(), 0u);
    for (const char* text : {"诊疗申请单", "陈明", "静脉注射", "内科", "治疗室"})
        EXPECT_TRUE(pages.contains(QString::fromUtf8(text))) << text << "\n" << s(pages);
}

}  // namespace
