// Loading the visit into the encounter window: the patient's card fields, what the
// clears keep, the excluded items by registration category, the prescription day limits
// by fee class and the special-disease controls of insured patients; the other-items
// page's category tree set back for each patient chosen.
#include "VisitFixture.h"
#include "common/PageTag.h"
#include "EncounterWindowParts.h"
#include "db/Parameter.h"
#include "encounter/EncounterWindows.h"
#include "requests/RequestPageSet.h"
#include "requests/OtherItemsPage.h"
#include "support/FindWidget.h"
#include "widgets/InputEditBDE.h"

#include <QComboBox>
#include <QListWidget>
#include <QScopeGuard>

namespace {

using C = EncounterCommand;

// Drives the visit loader with rows read from the test database and checks what it leaves in the
// shared visit state, the window's widgets and state, and the settings handed to the pages. Most
// tests open a window, position a result on its row, load it through the window's loader and then
// load or clear again, so leftovers of the earlier load would show. Parameters have to be in place
// before the load that depends on them. The day-limit cases call the calculation directly without
// a window, and the category-tree test goes through the real registration and combo box input.
class VisitLoaderTest : public VisitFixture {
protected:
    // Returns the result already standing on its row, because the loader reads the current row and
    // does not load from a result that is off its rows. The check is EXPECT since gtest's ASSERT
    // cannot be used in a function that returns a value.
    DbResult patient(qint64 brid)
    {
        DbResult r = db.exec({QStringLiteral("select * from VW_YS_BRXXB0 where BRID00=?"), {brid}});
        EXPECT_TRUE(r.next());
        return r;
    }
};

TEST_F(VisitLoaderTest, PatientHeaderTakesTheValidCardOrNone)
{
    TfrmYS_CFLR& w = openWindow({PageTag::Record});
    // Planted so that the KMH000 check below proves the load overwrites a leftover number, not
    // merely that the field started out blank.
    visit().CurBrxx.KMH000 = QStringLiteral("999999");  // a face number typed just before
    DbResult p = patient(7100001);
    PartsOf(w).Loader().LoadPatientHeader(&p);
    EXPECT_EQ(s(visit().CurBrxx.BRXM00), "张三");
    EXPECT_EQ(s(visit().CurBrxx.ybzxlb), "") << "no insurance category";
    EXPECT_EQ(s(visit().CurBrxx.KMH000), "") << "no valid card: no card fields";
    EXPECT_EQ(s(visit().CurBrxx.ICKH00), "");
    EXPECT_EQ(s(visit().State.CurPatientOccupation), "工人");
    EXPECT_GT(visit().CurBrxx.BRSS00, 40);
    EXPECT_TRUE(w.CommandEnabled(C::TBtnBS));

    // Loaded straight over the first patient with no clear between them, as a load has to replace
    // the earlier patient's fields by itself.
    DbResult q = patient(7100003);
    PartsOf(w).Loader().LoadPatientHeader(&q);
    EXPECT_EQ(s(visit().CurBrxx.ICKH00), "1100001710003");
    EXPECT_EQ(s(visit().CurBrxx.KMH000), "710003");
    EXPECT_FALSE(visit().CurBrxx.KYJE00.has_value()) << "no account";

    PartsOf(w).Loader().ClearPatientHeader();
    EXPECT_EQ(s(visit().CurBrxx.BRID00.toString()), "-1");
    // The optional now holds a value, a default Money. That differs from the patient without an
    // account above, whose KYJE00 holds no value at all.
    EXPECT_EQ(visit().CurBrxx.KYJE00, Money());
    EXPECT_EQ(s(visit().CurBrxx.ICKH00), "1100001710003") << "kept until the next patient";
    EXPECT_EQ(s(Find<QLineEdit>(&w, "EditBRXX")->text()), "");

    // A result off its rows loads nothing.
    DbResult none = db.exec(QStringLiteral("select * from VW_YS_BRXXB0 where BRID00=-1"));
    // Passed without calling next(), so there is no current row. The id is already -1 from the
    // clear and must stay so.
    PartsOf(w).Loader().LoadPatientHeader(&none);
    EXPECT_EQ(s(visit().CurBrxx.BRID00.toString()), "-1");
}

TEST_F(VisitLoaderTest, RegistrationClearLeavesNoVisit)
{
    registerToday(1, 7100001);
    TfrmYS_CFLR& w = openWindow({PageTag::Record});
    DbResult r = db.exec(QStringLiteral("select * from VW_YS_YXGH00_YS where GHID00=8100001"));
    // LoadRegistration takes the row the result stands on, so the result must be advanced first,
    // and the test stops here if the registration is not found.
    ASSERT_TRUE(r.next());
    PartsOf(w).Loader().LoadRegistration(r);
    EXPECT_EQ(s(visit().CurGhxx.GHID00.toString()), "8100001");
    // Checked before the clear, so that the 0.00元 below is known to be a reset and not the panel's
    // starting text.
    EXPECT_EQ(s(w.Panel(12)->text()), "5");
    PartsOf(w).Loader().ClearRegistrationHeader();
    EXPECT_EQ(s(visit().CurGhxx.GHID00.toString()), "-1");
    EXPECT_EQ(s(visit().CurGhxx.SFZRZY), "N");
    EXPECT_EQ(visit().CurGhxx.CardKind, '0');
    EXPECT_EQ(s(w.Panel(12)->text()), "0.00元");
    EXPECT_EQ(s(Find<QLineEdit>(&w, "EditGHH")->text()), "");
    EXPECT_EQ(Find<QListWidget>(&w, "ChLBZLFA")->item(0)->checkState(), Qt::Unchecked);
}

TEST_F(VisitLoaderTest, ExcludedItemsOnlyForTheListedCategories)
{
    // The two registrations differ in their last argument, the registration category: 8100001 has
    // category 1 and 8100002 has category 2.
    registerToday(1, 7100001, 101, 1001, 1);
    registerToday(2, 7100001, 101, 1001, 2);
    TfrmYS_CFLR& w = openWindow({PageTag::Record});
    struct Case {
        const char* items;
        const char* categories;
        int ghid;
        const char* expected;
    };
    // With the categories "1,3", registration 8100001 (category 1) gets the items 11,12, while
    // 8100002 (category 2) is not listed and gets -1. The category list "-1" matches neither
    // registration, so item 11 is not excluded there.
    const Case cases[] = {
        {"11,12", "1,3", 8100001, "11,12"},
        {"11,12", "1,3", 8100002, "-1"},
        {"", "1", 8100001, "-1"},
        {"11", "-1", 8100001, "-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items + std::string(" / ") + c.categories);
        // Both parameter rows are replaced on each pass, so no case sees the values of the one
        // before.
        commit(QStringLiteral("delete from XT_XTCS00 where NAME00 in ('YS_TDJCSSBXKBZLZF', 'YS_TDGHLBBSZYBZF')"));
        commit(QStringLiteral("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00) values ('YS_TDJCSSBXKBZLZF', ?, '8'),"
                              " ('YS_TDGHLBBSZYBZF', ?, '8')"),
               {QString::fromLatin1(c.items), QString::fromLatin1(c.categories)});
        // Has to come after the rows are written and before LoadRegistration, which works from the
        // loaded parameters.
        loadParameters();
        DbResult r = db.exec({QStringLiteral("select * from VW_YS_YXGH00_YS where GHID00=?"), {c.ghid}});
        ASSERT_TRUE(r.next());
        PartsOf(w).Loader().LoadRegistration(r);
        EXPECT_EQ(s(w.State().FExcludedItemIds), c.expected);
        // The exam picker leaves exactly those ids out.
        const auto& exam = FilterOf(w.State().FItemPickerFilters, ItemPicker::IptEdtJcxm);
        // The filter holds the whole id list as one value, so the expected list is converted with
        // WholeNumberIds before it is looked up. With nothing excluded, that value is the list
        // made of -1.
        EXPECT_TRUE(exam.values.contains(QVariant(WholeNumberIds(QString::fromLatin1(c.expected)))));
    }
}

TEST_F(VisitLoaderTest, PrescriptionDayLimitsFollowTheFeeClass)
{
    struct Case {
        const char* name;
        // Runs right after the parameters are reset, so a case sets only the parameters it is
        // about.
        std::function<void()> arrange;
        const char* fee;
        const char* category;
        bool western, narcotic;
        int herbalMax;
    };
    // YS_SFXZJTFBCFKJTS holds "fee class,days" pairs separated by semicolons. With "1,7;3,15" a
    // class 3 patient gets both totals read-only and a herbal maximum of 15; class 2 has no pair
    // and keeps 99. Days of 0 or days that are not a number count as no limit. The other
    // parameters can lock the totals without touching the herbal maximum, and YS_DMCFXZZDTS locks
    // only the narcotic one.
    const std::vector<Case> cases = {
        {"no limit", [] {}, "1", "0", false, false, 99},
        {"class 3 limited", [] { WsParams.YS_SFXZJTFBCFKJTS = QStringLiteral("1,7;3,15"); }, "3", "A1", true, true, 15},
        {"class 2 not listed", [] { WsParams.YS_SFXZJTFBCFKJTS = QStringLiteral("1,7;3,15"); }, "2", "0", false, false,
         99},
        {"0 days leaves it editable", [] { WsParams.YS_SFXZJTFBCFKJTS = QStringLiteral("3,0"); }, "3", "A1", false,
         false, 99},
        {"days no number", [] { WsParams.YS_SFXZJTFBCFKJTS = QStringLiteral("3,x;1,7"); }, "3", "A1", false, false,
         99},
        {"every prescription limited", [] { WsParams.YS_CFXZZDTS = QStringLiteral("7"); }, "1", "0", true, true, 99},
        {"rural insurance", [] { WsParams.YS_SFXZFNHYBBRZDTS = QStringLiteral("1"); }, "3", "A1", true, true, 99},
        {"rural insurance, category @",
         [] {
             // The case above shows that this parameter alone leaves the herbal maximum at 99, so
             // the 5 expected here comes from the pair "3,5".
             WsParams.YS_SFXZFNHYBBRZDTS = QStringLiteral("1");
             WsParams.YS_SFXZJTFBCFKJTS = QStringLiteral("3,5");
         },
         "3", "@", true, true, 5},
        {"narcotic days", [] { WsParams.YS_DMCFXZZDTS = QStringLiteral("3"); }, "1", "0", false, true, 99},
        {"special diseases", [] {
             WsParams.YS_TSBZBRZDTS = QStringLiteral("1");
             WsParams.YS_SFXZJTFBCFKJTS = QStringLiteral("1,7");
         },
         "1", "0", true, true, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // WsParams is shared by all cases; without the reset a limit set by one case would carry
        // over into the next.
        ResetWsParams();
        c.arrange();
        t_Brxx p;
        p.FBBH00 = QString::fromLatin1(c.fee);
        p.ybzxlb = QString::fromLatin1(c.category);
        EncounterPageSettings settings;
        VisitLoader::ApplyPrescriptionDayLimits(p, settings);
        EXPECT_EQ(settings.totalReadOnlyWestern, c.western);
        EXPECT_EQ(settings.totalReadOnlyNarcotic, c.narcotic);
        EXPECT_EQ(settings.herbalDoseMax, c.herbalMax);
    }
}

TEST_F(VisitLoaderTest, TheLoadHandsThePagesTheirLimits)
{
    WsParams.YS_SFXZJTFBCFKJTS = QStringLiteral("3,15");
    TfrmYS_CFLR& w = openWindow({PageTag::Record, PageTag::Herbal});
    DbResult p = patient(7100004);
    PartsOf(w).Loader().LoadPatientHeader(&p);
    // lastSettings is what the page was last handed, so this follows the limit through the whole
    // load. The 15 depends on patient 7100004 having fee class 3.
    EXPECT_EQ(page(PageTag::Herbal)->lastSettings.herbalDoseMax, 15);
    EXPECT_TRUE(page(PageTag::Herbal)->lastSettings.totalReadOnlyWestern);
}

TEST_F(VisitLoaderTest, InsuredPatientsGetTheSpecialDiseasesOfTheirCategory)
{
    // PXZD00 gives the order, so T02 (1) is expected before T01 (2) although it is inserted later.
    // The B2 row must not appear for a patient of category A1.
    db.exec(QStringLiteral("insert into BM_TSBZB0 (YBZXLB, BH0000, MC0000, MLXZBZ, PXZD00) values"
                           " ('A1', 'T01', '高血压', '0', 2), ('A1', 'T02', '糖尿病', '0', 1), ('B2', 'T09', '其他', '0', 1)"));
    WsParams.MZYS_YBTSBZ = true;
    TfrmYS_CFLR& w = openWindow({PageTag::Record});
    DbResult p = patient(7100004);
    PartsOf(w).Loader().LoadPatientHeader(&p);
    // A reference into the window's state, so the checks after each later load see the new values
    // through the same name.
    const SpecialDiseaseControls& c = w.State().FSpecialDiseaseControls;
    EXPECT_TRUE(w.State().FSpecialDiseaseCatalogue);
    EXPECT_EQ(c.visibility, SpecialDiseaseControls::Shown);
    EXPECT_EQ(c.entries, SpecialDiseaseControls::Refill);
    // Names and codes run in parallel by index, and both lists begin with a blank entry.
    EXPECT_EQ(c.names, (QStringList{QString(), QStringLiteral("糖尿病"), QStringLiteral("高血压")}));
    EXPECT_EQ(c.codes, (QStringList{QString(), QStringLiteral("T02"), QStringLiteral("T01")}));
    EXPECT_TRUE(w.CommandEnabled(C::btnLISJYJGCK));

    // The department keeps its own list.
    db.exec(QStringLiteral("insert into BM_TYZD00 (ZDMC00, BH0000, MC0000) values ('科室特殊病种目录', '101', 'T01')"));
    // The same result still stands on its row, so the patient can be loaded again without another
    // query. Only T01 is in the department's list, so T02 drops out.
    PartsOf(w).Loader().LoadPatientHeader(&p);
    EXPECT_EQ(c.names, (QStringList{QString(), QStringLiteral("高血压")}));

    // A category that is never offered special diseases.
    WsParams.YS_BTTSBZYBZXLB = QStringLiteral("B2,A1");
    PartsOf(w).Loader().LoadPatientHeader(&p);
    EXPECT_FALSE(w.State().FSpecialDiseaseCatalogue);
    // An excluded category leaves visibility and entries as they are, unlike a patient without a
    // category, for whom the controls are hidden and the entries cleared.
    EXPECT_EQ(c.visibility, SpecialDiseaseControls::OtherKeeps);
    EXPECT_EQ(c.entries, SpecialDiseaseControls::Keep);

    // A patient without a category loses the entries.
    DbResult plain = patient(7100001);
    PartsOf(w).Loader().LoadPatientHeader(&plain);
    EXPECT_EQ(c.visibility, SpecialDiseaseControls::Hidden);
    EXPECT_EQ(c.entries, SpecialDiseaseControls::Clear);
    EXPECT_EQ(s(FilterOf(w.State().FItemPickerFilters, ItemPicker::IptEdtJcxm).table), "VW_YS_FBFYYZ");
    discardTestRows();
}

// The other-items page's category tree narrows its item picker to the chosen class (a
// first-level class, or one of its second-level classes); the next patient chosen by
// the registration number starts again from "全部", the page's usual items.
TEST_F(VisitLoaderTest, TheOtherItemsCategoryTreeNarrowsThePickerUntilTheNextPatientIsChosen)
{
    // The rows below are committed, so a rollback would not remove them. The guard also runs when
    // an ASSERT leaves the test early.
    const auto clean = qScopeGuard([this] {
        commit(QStringLiteral("delete from BM_ZLZD00 where ZLXMID between 96701 and 96709"));
        commit(QStringLiteral("delete from BM_JCLB00 where JCLBID in (9671, 9672)"));
    });
    commit(QStringLiteral("insert into BM_JCLB00 (JCLBID, JCLBMC) values (9671, '普放'), (9672, 'CT检查')"));
    // All three items have codes beginning with FL, so the same typed letters can find each of
    // them and only the chosen class makes a difference.
    commit(QStringLiteral("insert into BM_ZLZD00 (ZLXMID, ZLXMJC, ZLXMBH, LBBZ00, LBBH00, JCLBID, DW0000, PYSM00) values"
                          " (96701, '分类换药', 'FL01', '1', '5', 0, '次', 'flhy'),"
                          " (96702, '分类胸片', 'FL02', '1', '3', 9671, '次', 'flxp'),"
                          " (96703, '分类头颅CT', 'FL03', '1', '3', 9672, '次', 'fltl')"));
    registerToday(1, 7100001);
    registerToday(2, 7100003);
    TfrmYS_CFLR& w = openWindow({PageTag::Record}, false);
    AddRequestPages(w);
    w.show();
    // The patient is chosen by typing the registration number, so the test covers the window's own
    // path to the load.
    typeAndEnter(Find<QLineEdit>(&w, "EditGHH"), QStringLiteral("81001"));
    ASSERT_EQ(s(visit().CurBrxx.BRID00.toString()), "7100001");
    clickSheet(PageTag::Other);
    ASSERT_EQ(w.ActiveTag(), PageTag::Other);
    auto* tree = Find<QComboBox>(&w, "TCMB_XMFL");
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(tree->isVisible());
    EXPECT_EQ(s(tree->currentText()), "全部");
    // What the item picker offers for the letters typed over the grid's item cell.
    auto offered = [&] {
        // The request is read from the picker on each call, so the answer reflects the tree's node
        // at that moment.
        auto* picker = Find<TInputEditBDE>(&w, "IptEdtZLXMMC");
        const LookupStatement st = BuildHintStatement(picker->request(), QStringLiteral("FL"));
        EXPECT_TRUE(st.valid) << s(st.error);
        QStringList names;
        for (const QVariantList& row : RunLookupStatement(db, st).rows)
            names << row.value(0).toString().trimmed();
        // Sorted so that the comparisons do not depend on the order in which the database returns
        // the rows.
        names.sort();
        return s(names.join(u','));
    };
    // The doctor steps down the tree with the arrow key to a node.
    auto stepTo = [&](const QString& node) {
        tree->setFocus();
        // Each search starts from the first node. The loop also stops at the last one, so a
        // missing node fails the check below instead of looping forever.
        QTest::keyClick(tree, Qt::Key_Home);
        while (tree->currentText().trimmed() != node && tree->currentIndex() + 1 < tree->count())
            QTest::keyClick(tree, Qt::Key_Down);
        EXPECT_EQ(s(tree->currentText().trimmed()), s(node));
    };
    const std::string every = offered();
    EXPECT_EQ(every, "分类头颅CT,分类换药,分类胸片");

    // The exam class covers both items with LBBH00 3. CT检查 below it leaves only the item with
    // JCLBID 9672, and 治疗 the one with LBBH00 5.
    stepTo(QStringLiteral("检查"));
    EXPECT_EQ(offered(), "分类头颅CT,分类胸片") << "the exam class";
    stepTo(QStringLiteral("CT检查"));
    EXPECT_EQ(offered(), "分类头颅CT") << "one exam category under it";
    stepTo(QStringLiteral("治疗"));
    EXPECT_EQ(offered(), "分类换药");

    // The next patient: the tree back on "全部", every item offered again.
    typeAndEnter(Find<QLineEdit>(&w, "EditGHH"), QStringLiteral("81002"));
    ASSERT_EQ(s(visit().CurBrxx.BRID00.toString()), "7100003");
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(s(tree->currentText()), "全部");
    EXPECT_EQ(offered(), every);
    // Moves the tree off "全部" again, as otherwise the check after the empty load would pass
    // without any reset.
    stepTo(QStringLiteral("CT检查"));
    // A load that finds no patient row still sets the tree back.
    DbResult none = db.exec(QStringLiteral("select * from VW_YS_BRXXB0 where BRID00=-1"));
    PartsOf(w).Loader().LoadPatientHeader(&none);
    EXPECT_EQ(s(tree->currentText()), "全部");
    EXPECT_EQ(offered(), every);
}

}  // namespace
