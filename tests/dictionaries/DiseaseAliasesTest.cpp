// The doctor's disease aliases, driven as a user drives them: the disease chosen from the
// ICD lookup over the first cell, the alias typed with its initials, Save refusing a row
// without a disease; only the doctor's own aliases of diseases still in the dictionary.
#include "support/TestText.h"
#include "DictionaryFixture.h"
#include "dictionaries/TfrmYS_JBBMZD.h"
#include "widgets/InputEditBDE.h"
#include "support/FindWidget.h"

namespace {

class DiseaseAliasesTest : public DictionaryFixture {
protected:
    void SetUp() override
    {
        DictionaryFixture::SetUp();
        db.exec(QStringLiteral("delete from BM_JBBMZD"));
        db.exec(QStringLiteral("select setval('SQ_BM_JBBMZD_JBBMID', 1, false)"));
        db.exec(QStringLiteral("insert into XT_ICD900 (ICD900, JBMC00, PYSM00, WBSM00, SFYX00) values "
                               "('I10.X00', '原发性高血压', 'yfxgxy', 'drng', '1'), "
                               "('K29.700', '胃炎', 'wy', 'lo', '1') on conflict do nothing"));
        db.commit();
    }
};

TEST_F(DiseaseAliasesTest, AnAliasIsStoredForTheChosenDiseaseAndOwnedByTheDoctor)
{
    given(QStringLiteral("insert into BM_JBBMZD (JBBMID, ICD900, JBBMMC, PYSM00, WBSM00, ZYYS00, SFBZ00) values "
                         "('901', 'K29.700', '胃病', 'wb', 'lu', 1001, 'N'), "
                         "('902', 'K29.700', '老胃病', 'lwb', 'flu', 1002, 'N'), "
                         "('903', 'X99.999', '已删疾病', 'ysjb', 'nnuu', 1001, 'N')"));
    auto* w = open<TfrmYS_JBBMZD>();
    EXPECT_EQ(s(w->windowTitle()), "疾病别名设置");
    ASSERT_EQ(w->Model()->rowCount(), 1) << "neither another doctor's alias nor one of a removed disease";
    EXPECT_EQ(s(w->Model()->text(0, "JBMC")), "胃炎");

    click(Find<QToolButton>(w, "TBtnAdd"));
    // A letter on the disease cell opens the ICD lookup; the alias cannot be typed there.
    FindOnly<DictGrid>(w)->GoTo(1, 0);
    FindOnly<DictGrid>(w)->setFocus();
    QTest::keyPress(FindOnly<DictGrid>(w), 'y');
    QTest::keyRelease(QApplication::focusWidget(), 'y');
    QCoreApplication::processEvents();
    TfrmdisplayinputBDE* hint = w->EditZDMC->hintWindow();
    ASSERT_TRUE(hint->isVisible());
    hint->setInputField(svPYM);
    QTest::keyClicks(hint->SearchEdit(), QStringLiteral("fx"));
    ASSERT_GE(hint->rowCount(), 1);
    QTest::keyClick(hint->SearchEdit(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(s(w->Model()->text(1, "JBMC")), "原发性高血压");
    EXPECT_EQ(w->CurrentColumn(), 1) << "on to the alias";
    typeCell(FindOnly<DictGrid>(w), 1, 1, QStringLiteral("高血压"), false);
    EXPECT_EQ(s(w->Model()->text(1, "PYSM00")), "gxy");
    click(Find<QToolButton>(w, "TBtnSave"));
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(w->FOperMode, 0);
    EXPECT_EQ(s(cell(QStringLiteral("select rtrim(ICD900) || '|' || rtrim(JBBMMC) || '|' || ZYYS00 || '|' || SFBZ00 "
                                    "from BM_JBBMZD where JBBMMC like '高血压%'"))),
              "I10.X00|高血压|1001|N");
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(DiseaseAliasesTest, AnAliasWithoutItsDiseaseIsRefused)
{
    auto* w = open<TfrmYS_JBBMZD>();
    click(Find<QToolButton>(w, "TBtnAdd"));
    typeCell(FindOnly<DictGrid>(w), 0, 1, QStringLiteral("心慌"), false);
    click(Find<QToolButton>(w, "TBtnSave"));
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("疾病名称不能为空!"));
    EXPECT_EQ(w->FOperMode, 1);
    EXPECT_EQ(w->CurrentColumn(), 0);
    EXPECT_EQ(count(QStringLiteral("BM_JBBMZD")), 0);
    // In browse a letter opens nothing.
    click(Find<QToolButton>(w, "TBtnCancel"));
    FindOnly<DictGrid>(w)->setFocus();
    QTest::keyClick(FindOnly<DictGrid>(w), 'x');
    EXPECT_FALSE(w->EditZDMC->isVisible());
}

}  // namespace
