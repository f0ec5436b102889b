// The additional item rules, driven as a user drives them: a new rule's defaults, the
// source and extra item chosen from their lookups, the kinds emptying what was chosen,
// the checks and the silent drop of a rule without an extra item at Save, and the rules
// whose source or item left its dictionary.
#include "support/TestText.h"
#include "DictionaryFixture.h"
#include "dictionaries/TfrmBQ_Fjxmgzdy.h"
#include "widgets/InputEditBDE.h"
#include "support/FindWidget.h"

namespace {

class ItemRulesTest : public DictionaryFixture {
protected:
    void SetUp() override
    {
        DictionaryFixture::SetUp();
        db.exec(QStringLiteral("delete from MZ_DCXMGZ"));
        db.exec(QStringLiteral("delete from BM_ZLZD00 where ZLXMID between 96000 and 96099"));
        db.exec(QStringLiteral("insert into BM_YPYF00 (YFID00, YPYFMC, PYSM00, WBSM00, YFLBID) values ('7', '静脉滴注', 'jmdz', 'gey', 1)"));
        db.exec(QStringLiteral("insert into BM_PS0000 (PSID00, PSMC00, PYSM00, WBSM00) values ('3', '青霉素皮试', 'qmsps', 'gay')"));
        db.exec(QStringLiteral("insert into BM_ZLZD00 (ZLXMID, ZLXMJC, ZLXMBH, PYSM00, WBSM00) values "
                               "(96001, '静脉输液', '9601', 'jmsy', 'ge'), (96002, '皮试费', '9602', 'psf', 'hy')"));
        db.commit();
    }
    void TearDown() override
    {
        // The items are this test's own: the item lists of other tests must not see them.
        db.exec(QStringLiteral("delete from BM_ZLZD00 where ZLXMID between 96000 and 96099"));
        db.commit();
        DictionaryFixture::TearDown();
    }
    // A key on the cell opens its lookup; the code typed into it finds the entry, Enter
    // takes it.
    static void choose(TfrmBQ_Fjxmgzdy* w, int row, int column, TInputEditBDE* edit, const QString& code)
    {
        FindOnly<DictGrid>(w)->GoTo(row, column);
        FindOnly<DictGrid>(w)->setFocus();
        QTest::keyClick(FindOnly<DictGrid>(w), 'a');
        QCoreApplication::processEvents();
        ASSERT_TRUE(edit->isVisible()) << edit->objectName().toStdString();
        EXPECT_TRUE(edit->text().isEmpty()) << "the typed key is not carried over";
        // The first character opens the hint list, the rest is typed there.
        QTest::keyClicks(edit, code.left(1));
        QCoreApplication::processEvents();
        TfrmdisplayinputBDE* hint = edit->hintWindow();
        ASSERT_TRUE(hint->isVisible());
        QTest::keyClicks(hint->SearchEdit(), code.mid(1));
        ASSERT_GE(hint->rowCount(), 1);
        QTest::keyClick(hint->SearchEdit(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    QString rules()
    {
        DbResult r = db.exec(QStringLiteral("select CSLY00 || '|' || rtrim(LYXMID) || '|' || XMLB00 || '|' || DCXMID || '|' || "
                                            "CJFS00 || '|' || SL0000 from MZ_DCXMGZ order by ID0000"));
        QStringList rows;
        while (r.next())
            rows << r.value(0).toString();
        return rows.join(u';');
    }
};

TEST_F(ItemRulesTest, ARuleTakesItsSourceAndItemFromTheLookupsAndIsStored)
{
    auto* w = open<TfrmBQ_Fjxmgzdy>();
    EXPECT_EQ(s(w->windowTitle()), "附加项目规则定义");
    click(Find<QToolButton>(w, "TBtnAdd"));
    const CachedRowsModel* m = w->Model();
    EXPECT_EQ(s(m->displayText(TfrmBQ_Fjxmgzdy::ColCsly, m->value(0, "CSLY00"))), "用药");
    EXPECT_EQ(s(m->displayText(TfrmBQ_Fjxmgzdy::ColXmlb, m->value(0, "XMLB00"))), "诊疗项目");
    EXPECT_EQ(s(m->text(0, "SL0000")), "1");

    choose(w, 0, TfrmBQ_Fjxmgzdy::ColLyxmmc, w->InpEdtYpyf, QStringLiteral("7"));
    EXPECT_EQ(s(m->text(0, "LYXMMC")), "静脉滴注");
    EXPECT_EQ(w->CurrentColumn(), TfrmBQ_Fjxmgzdy::ColXmlb);
    choose(w, 0, TfrmBQ_Fjxmgzdy::ColDcxmmc, w->InpEdtZlxm, QStringLiteral("9601"));
    EXPECT_EQ(s(m->text(0, "DCXMMC")), "静脉输液");
    EXPECT_EQ(w->CurrentColumn(), TfrmBQ_Fjxmgzdy::ColCjfs);

    // Without a collection mode the rule is refused.
    click(Find<QToolButton>(w, "TBtnSave"));
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("采集方式必须填写！"));
    EXPECT_EQ(w->CurrentColumn(), TfrmBQ_Fjxmgzdy::ColCjfs);
    EXPECT_EQ(count(QStringLiteral("MZ_DCXMGZ")), 0);
    pickCell(FindOnly<DictGrid>(w), 0, TfrmBQ_Fjxmgzdy::ColCjfs, QStringLiteral("每个一次"));

    // A second rule for a skin test; switching its kind empties the usage chosen before.
    key(FindOnly<DictGrid>(w), Qt::Key_Down);
    choose(w, 1, TfrmBQ_Fjxmgzdy::ColLyxmmc, w->InpEdtYpyf, QStringLiteral("7"));
    pickCell(FindOnly<DictGrid>(w), 1, TfrmBQ_Fjxmgzdy::ColCsly, QStringLiteral("皮试"));
    EXPECT_EQ(s(m->text(1, "LYXMMC")), "");
    choose(w, 1, TfrmBQ_Fjxmgzdy::ColLyxmmc, w->InpEdtps, QStringLiteral("3"));
    EXPECT_EQ(s(m->text(1, "LYXMMC")), "青霉素皮试");
    choose(w, 1, TfrmBQ_Fjxmgzdy::ColDcxmmc, w->InpEdtZlxm, QStringLiteral("9602"));
    pickCell(FindOnly<DictGrid>(w), 1, TfrmBQ_Fjxmgzdy::ColCjfs, QStringLiteral("每组一次"));
    // A third with a source but no extra item is dropped without a word.
    key(FindOnly<DictGrid>(w), Qt::Key_Down);
    choose(w, 2, TfrmBQ_Fjxmgzdy::ColLyxmmc, w->InpEdtYpyf, QStringLiteral("7"));
    click(Find<QToolButton>(w, "TBtnSave"));
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(w->FOperMode, 0);
    EXPECT_EQ(s(rules()), "0|7|1|96001|1|1.00;1|3|1|96002|0|1.00");
    EXPECT_EQ(w->Model()->rowCount(), 2);
    EXPECT_FALSE(db.inTransaction());

    // A rule whose item left the dictionary is no longer listed.
    given(QStringLiteral("delete from BM_ZLZD00 where ZLXMID=96002"));
    click(Find<QToolButton>(w, "TBtnRefresh"));
    ASSERT_EQ(w->Model()->rowCount(), 1);
    EXPECT_EQ(s(w->Model()->text(0, "LYXMMC")), "静脉滴注");
}

}  // namespace
