// The other-items sheet in the encounter window offscreen, driven as the doctor does: the
// sheet turned to, 增加, an item picked in the lookup over the cell, a second line by Enter,
// 保存 through the visit's one save, and the window opened again on the visit.
#include "EncounterWindowFixture.h"
#include "support/BuildFolders.h"
#include "print/TFrm_Tpl_Preview.h"
#include "core/ProgramFolder.h"
#include "encounter/EncounterWindows.h"
#include "requests/OtherItemsPage.h"
#include "widgets/DataGrids.h"
#include "widgets/InputEditBDE.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTabBar>
#include <QFile>
#include <QScopeGuard>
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
        db.exec("delete from XT_ZLSFGX where ZLXMID between 96001 and 96099");
        db.exec("delete from BM_YYSFXM where SFXMID between 97001 and 97099");
        db.exec("delete from BM_ZLXMMX where SJXMID between 96001 and 96099");
        db.exec("delete from SF_BRXXB0 where GHID00 = 990001");
        db.exec("delete from BM_ZLZD00 where ZLXMID between 96001 and 96099");
        db.exec("delete from BM_BMBM00 where BMBH00 in (101, 202)");
        db.exec("delete from BM_BRXXB0 where BRID00 = 300001");
        db.exec("insert into BM_BMBM00 (BMBH00, BMMC00, BMXZ00) values (101, '内科', '1'), (202, '治疗室', '5')");
        db.exec("insert into BM_BRXXB0 (BRID00, BRXM00, BRXB00, BRCSRQ, FBBH00) values (300001, '陈明', '男', "
                "'19800101', '1')");
        db.exec("insert into SF_BRXXB0 (GHID00, GHH000, BRID00, LBBH00, THBZ00, GHRQ00, GHLB00, GHLBMC, GHKS00, JZKS00, "
                "JZYS00) values (990001, '990001', 300001, '1', '1', to_char(localtimestamp, 'YYYYMMDD'), 1, '普通', "
                "101, 101, 0)");
        db.exec("insert into BM_ZLZD00 (ZLXMID, ZLXMJC, ZLXMBH, LBBZ00, LBBH00, JCLBID, DW0000, PYSM00, DLKSZX, "
                "ZXKS00) values (96001, '静脉注射', 'ZL01', '1', '5', 0, '次', 'JMZS', 'N', 202), "
                "(96006, '清创缝合', 'ZL04', '1', '5', 0, '次', 'QCFH', 'N', 202), "
                "(96061, '清创', 'ZL0401', '1', '5', 0, '次', 'QC', 'N', 0)");
        db.exec("insert into BM_ZLXMMX (SJXMID, ZXMID0, ZXMBH0, GDXMBZ) values (96006, 96061, '01', 'Y')");
        db.exec("insert into BM_YYSFXM (SFXMID, XMMC00, SFJE00, JSXM00) values (97001, '静脉注射费', 5, '0'), "
                "(97009, '清创缝合费', 30, '0')");
        db.exec("insert into XT_ZLSFGX (ZLXMID, SFXMID, MZZYBZ) values (96001, 97001, '2'), (96006, 97009, '2')");
        db.commit();
    }

    // The committed rows go again, so that the suites after this one start as before it.
    void TearDown() override
    {
        EncounterWindowFixture::TearDown();
        TestSession cleaner(QStringLiteral("other_items_cleanup"), true);
        for (const char* t : {"YJ_YWJJ00", "YJ_YWMX00", "YJ_YW0000"})
            cleaner.exec(QStringLiteral("delete from ") + QString::fromLatin1(t));
        cleaner.exec("delete from XT_ZLSFGX where ZLXMID between 96001 and 96099");
        cleaner.exec("delete from BM_YYSFXM where SFXMID between 97001 and 97099");
        cleaner.exec("delete from BM_ZLXMMX where SJXMID between 96001 and 96099");
        cleaner.exec("delete from BM_ZLZD00 where ZLXMID between 96001 and 96099");
        cleaner.exec("delete from SF_BRXXB0 where GHID00 = 990001");
        cleaner.exec("delete from BM_BRXXB0 where BRID00 = 300001");
        cleaner.exec("delete from BM_BMBM00 where BMBH00 in (101, 202)");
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
        QTabBar* bar = window->PgConCF->tabBar();
        for (int i = 0; i < bar->count(); ++i)
            if (window->PgConCF->widget(i)->objectName() == QStringLiteral("tsQTXM")) {
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
                return;
            }
        FAIL() << "no other-items sheet";
    }
    TOtherItemsPage* otherPage() { return window->findChild<TOtherItemsPage*>(QStringLiteral("tsQTXM")); }
    void pickItem(TOtherItemsPage* p, const QString& typed, int item)
    {
        QTest::keyClicks(p->DBgEHYW, typed.left(1));
        ASSERT_TRUE(p->IptEdtZLXMMC->isVisible());
        auto q = db.exec("select ZLXMJC, ZLXMID, DW0000, ZLXMBH, PYSM00, WBSM00, BZ0000, SFJE00, ZFBL00, YBLBMC, BH0000, "
                         "NBLBMC, NBZFBL, LBBH00, JCLBID from VW_BQ_FBFYYZ where ZLXMID = ?",
                         {item});
        ASSERT_TRUE(q.next());
        QStringList values;
        for (int c = 0; c < 15; ++c)
            values << q.text(c);
        p->IptEdtZLXMMC->SelectedValues = values;
        QTest::keyClick(p->IptEdtZLXMMC, Qt::Key_Return);
    }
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
    TOtherItemsPage* p = otherPage();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(window->Button(C::TBtnPrev)->text(), "上一单(&F)");
    ASSERT_TRUE(window->Button(C::TBtnAdd)->isEnabled());
    click(C::TBtnAdd);
    ASSERT_EQ(visit().EditFlagOther, 2);
    EXPECT_TRUE(window->Button(C::TBtnSave)->isEnabled());
    pickItem(p, "J", 96001);
    // Enter through the line to its end appends the second one.
    for (int i = 0; i < 12 && p->Items().open().rowCount() < 2; ++i)
        QTest::keyClick(p->DBgEHYW, Qt::Key_Return);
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

// "诊疗申请单打印" prints the request in hand on the layout beside the program; without the
// layout the user is told and nothing prints.
TEST_F(OtherItemsWindowTest, TheRequestFormPrintsOnTheLayoutBesideTheProgram)
{
    const QString layout = ProgramFile(QStringLiteral("诊疗申请单.fr3"));
    QFile::remove(layout);
    auto cleanup = qScopeGuard([layout] { QFile::remove(layout); });
    openOnVisit();
    turnToOtherItems();
    TOtherItemsPage* p = otherPage();
    ASSERT_NE(p, nullptr);
    click(C::TBtnAdd);
    pickItem(p, "J", 96001);
    click(C::TBtnSave);
    ASSERT_EQ(visit().EditFlagOther, 0);
    ASSERT_EQ(p->Items().open().rowCount(), 1);
    p->DBgEHYW->setCurrentIndex(p->Items().open().index(0, 1));

    p->pZLSQDDYClick();
    boxes.expectOne(IMessageBoxes::Plain, QStringLiteral("”诊疗申请单“模板文件不存在，请和管理员联系！"));
    EXPECT_TRUE(dialogs.shown().isEmpty());

    ASSERT_TRUE(QFile::copy(SourceFolder() + QStringLiteral("/resources/layouts/诊疗申请单.fr3"), layout));
    QString pages;
    dialogs.expect(QStringLiteral("TFrm_Tpl_Preview"), [&pages](QWidget* d) {
        pages = qobject_cast<TFrm_Tpl_Preview*>(d)->PrintPreview->Document().dump();
        return int(QDialog::Accepted);
    });
    p->pZLSQDDYClick();
    EXPECT_EQ(boxes.pending(), 0u);
    for (const char* text : {"诊疗申请单", "陈明", "静脉注射", "内科", "治疗室"})
        EXPECT_TRUE(pages.contains(QString::fromUtf8(text))) << text << "\n" << s(pages);
}

}  // namespace
