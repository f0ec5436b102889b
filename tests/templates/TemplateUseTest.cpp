// The template chooser of the encounter window and the save of a prescription as a
// template: what a page is offered, the stock state of the lines in the page's pharmacy,
// the replacement of a stopped drug, the lines handed back, and the save-as dialog with
// its new and appended templates.
#include "TemplateFixture.h"
#include "core_ui/ModalDialogs.h"
#include "templates/OrderTemplateSaveAs.h"
#include "templates/OrderTemplateUse.h"
#include "templates/TfrmYJ_Cfmbyy.h"
#include "templates/TfrmYs_SaveAsYzmb.h"
#include "widgets/InputEditBDE.h"
#include "support/FindWidget.h"
#include "support/TestMainFrame.h"
#include "support/TestText.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

namespace {

// Runs the template chooser and the save-as dialog against seeded templates, stock and
// prescriptions, and checks what they hand back, store and ask. The base fixture seeds what the
// chooser needs; TemplateSaveAsTest adds prescriptions on top. Both helpers that open a dialog
// register a script under the dialog's name and then run it modally, so the script does the
// clicking while the dialog is open and the result is read after it closes. Answers to question
// boxes must be queued before the call that asks. All seeded keys start with 97, which the
// clean-up relies on.
class TemplateUseTest : public TemplateFixture {
protected:
    void SetUp() override
    {
        // The base goes first: it logs the doctor in, empties the category table and writes drugs
        // 97001 and 97002, which the stock and template lines below refer to.
        TemplateFixture::SetUp();
        // A stopped western drug with a same-name successor, and one known by an alias.
        given("insert into BM_YD0000 (YPNM00, YPMC00, YPGG00, LBBH00, JLDW00, MZFYDW, ZYFYDW, KCDW00, M2J000, "
              "Z2J000, K2J000, LSJ000, ZTBZ00) values "
              "(97003, '布洛芬片', '0.1g*20', '0', 'g', '片', '片', '盒', 0.1, 0.1, 2, 8.00, '1'), "
              "(97004, '布洛芬片', '0.2g*20', '0', 'g', '片', '片', '盒', 0.2, 0.2, 4, 9.60, '0'), "
              "(97005, '扑热息痛片', '0.5g*12', '0', 'g', '片', '片', '盒', 0.5, 0.5, 6, 6.00, '1'), "
              "(97006, '对乙酰氨基酚片', '0.5g*12', '0', 'g', '片', '片', '盒', 0.5, 0.5, 6, 6.50, '0')");
        // No valid drug shares the name of stopped drug 97005. This alias on 97006 is the one way
        // to find a successor for it.
        given("insert into BM_YPBM00 (YPNM00, BMMC00) values (97006, '扑热息痛片')");
        given("insert into BM_BMBM00 (BMBH00, BMMC00, BMXZ00) values (97601, '门诊西药房', '2'), (97602, '中药房', '3')");
        // The stopped drugs 97003 and 97005 have no stock row at all, while their successors 97004
        // and 97006 are stocked in 97601 but not in 97602. The tests switch between the two
        // pharmacies to get a successor or none.
        given("insert into YF_YPKCXX (YFBMBH, YPNM00, SJKCSL, PDXH00, ZTBZ00) values "
              "(97601, 97001, 100, '1', '0'), (97601, 97004, 100, '1', '0'), (97601, 97006, 100, '1', '0'), "
              "(97602, 97002, 1000, '1', '0')");
        given("insert into BM_ZLZD00 (ZLXMID, ZLXMJC, LBBH00, DW0000) values (97801, '雾化吸入', '5', '次')");
        // The doctor's root and one category with a western, an item and a herbal template.
        given("insert into XT_YZMBLB (MBLBID, MBLBBH, SYMBYS, SYMBKS, MBGS00, MBLBMC) values "
              "(97100, '00', 1001, 0, '0', '张明医嘱模板'), (97101, '0001', 1001, 0, '0', '呼吸科')");
        // 97203 is marked not valid and has no lines; it must not turn up in any list of
        // templates.
        given("insert into XT_YZMB00 (MBID00, MBLBID, MBMC00, PYSM00, WBSM00, YXBZ00, BZ0000) values "
              "(97201, 97101, '上感', 'sg', 'hd', '1', '成人上呼吸道感染'), "
              "(97202, 97101, '补气方', 'bqf', 'pra', '1', null), "
              "(97203, 97101, '停用的模板', 'tydmb', 'ww', '0', null)");
        given("insert into XT_YPMBMX (MXID00, MBID00, YPLB00, YPNM00, YPMC00, JL0000, YFID00, PCID00, YYSJ00, YYSJDW, "
              "YPZSL0, ZLDW00, ZB0000, ZBBH00, ZNXH00) values "
              "(97301, 97201, '0', 97001, '阿莫西林胶囊', 0.5, '97k', '97t', 3, '天', 24, '盒', '0', 1, 0), "
              "(97302, 97201, '0', 97003, '布洛芬片', 0.2, '97k', '97t', 3, '天', 2, '盒', '0', 2, 0), "
              "(97303, 97201, '0', 97005, '扑热息痛片', 0.5, '97k', '97t', 3, '天', 6, '盒', '0', 3, 0)");
        given("insert into XT_YPMBMX (MXID00, MBID00, YPLB00, YPNM00, YPMC00, JL0000, YFID00, TS0000, XMYFMC, YYZF00, "
              "ZBBH00, ZNXH00) values (97311, 97202, '1', 97002, '甘草', 6, '97j', 7, '先煎', '饭后服', 1, 1)");
        // The item line hangs on the same template as the western lines, so 上感 is offered on item
        // pages too.
        given("insert into XT_ZLMBMX (MXID00, MBID00, CLBZ00, ZLXMID, ZLXMJC, MCSL00, DW0000, XSXH00) values "
              "(97401, 97201, '1', 97801, '雾化吸入', 1, '次', 1)");
    }
    // Removes the rows that the shared clean-up does not cover, then hands over to it. Of the
    // drugs, for example, the shared part deletes just 97001 and 97002.
    void TearDown() override
    {
        // Has to come before the deletes: the commit after them would close a transaction a test
        // had left open, and the check in the base would then find nothing.
        CheckNoOpenWork();
        db.exec("delete from BM_YD0000 where YPNM00 between 97003 and 97006");
        db.exec("delete from BM_YPBM00 where YPNM00 between 97001 and 97099");
        // Written by the stopped-drug test alone. Left behind, it would make later runs replace
        // the drug without the question they expect.
        db.exec("delete from BM_TYZD00 where ZDMC00='不同分院药品目录'");
        db.exec("delete from YS_CFMX00 where CFLSH0 like '97%'");
        db.exec("delete from YS_CFXXB0 where CFLSH0 like '97%'");
        db.exec("delete from YJ_YW0000 where YJDJH0 like '97%'");
        db.commit();
        TemplateFixture::TearDown();
    }
    // Reads one column of the remaining rows, in their order. Values are trimmed so that
    // blank-padded columns compare equal to plain text.
    static QStringList texts(DbResult r, const char* field)
    {
        QStringList out;
        while (r.next())
            out << r.text(QString::fromLatin1(field)).trimmed();
        return out;
    }
    // The dialog run as the doctor runs it: Script gets it shown.
    QStringList choose(const QString& kind, const QString& pharmacy, const std::function<void(TfrmYJ_Cfmbyy&)>& script)
    {
        // The dialog lives on this stack frame, so Chosen can still be asked after the modal run
        // has ended.
        TfrmYJ_Cfmbyy dlg(kind, pharmacy);
        // Must be registered before RunModal, which does not return until the dialog is done. The
        // name identifies the dialog, and the cast in the script depends on it being of this type.
        dialogs.expect(QStringLiteral("frmYJ_Cfmbyy"), [&script](QWidget* w) {
            auto* d = static_cast<TfrmYJ_Cfmbyy*>(w);
            script(*d);
            return d->result();
        });
        RunModal(&dlg);
        return dlg.Chosen();
    }
    // Selects a category by its exact name at any depth of the tree. The name has to be unique. A
    // failed ASSERT leaves this helper only, so the calling script goes on with whatever was
    // selected before.
    static void pickCategory(TfrmYJ_Cfmbyy& d, const QString& name)
    {
        const auto found = Find<QTreeWidget>(&d, "TrVwYzMblb")->findItems(name, Qt::MatchRecursive | Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        Find<QTreeWidget>(&d, "TrVwYzMblb")->setCurrentItem(found.front());
    }
    // Makes the first row with this name in column 0 the current one. A missing name is recorded
    // as a failure, but the script still continues.
    static void pickTemplate(TfrmYJ_Cfmbyy& d, const QString& name)
    {
        for (int r = 0; r < Find<QTableWidget>(&d, "DBGridEhYzmb")->rowCount(); ++r)
            if (Find<QTableWidget>(&d, "DBGridEhYzmb")->item(r, 0)->text() == name) {
                Find<QTableWidget>(&d, "DBGridEhYzmb")->setCurrentCell(r, 0);
                return;
            }
        ADD_FAILURE() << "no template " << name.toStdString();
    }
};

TEST_F(TemplateUseTest, APageIsOfferedTheTemplatesAndLinesOfItsKindWithTheirStockState)
{
    // The page kind is passed as a code: 6 opens the western page here, 2 the herbal one, 5 the
    // items and 1 the patent drugs.
    TemplateChooser western(db, "6", "97601");
    EXPECT_TRUE(western.ShowsWestern());
    EXPECT_FALSE(western.ShowsHerbal());
    // 补气方 has herbal lines only and the third template is not valid, so one name remains.
    EXPECT_EQ(s(texts(western.TemplatesOf("0001"), "MBMC00").join(u',')), "上感") << "the valid templates with western lines";
    EXPECT_EQ(s(texts(western.AllTemplates(), "MBMC00").join(u',')), "上感");
    TemplateChooser herbal(db, "2", "97602");
    EXPECT_EQ(s(texts(herbal.TemplatesOf("0001"), "MBMC00").join(u',')), "补气方");
    TemplateChooser items(db, "5", "");
    EXPECT_EQ(s(texts(items.TemplatesOf("0001"), "MBMC00").join(u',')), "上感");

    // The lines of unusable drugs are still listed, with their state beside them; dropping them
    // would hide from the doctor that the template needs care.
    DbResult lines = western.WesternLines("97201");
    QStringList state;
    while (lines.next())
        state << lines.text("YPMC00") + u':' +
                     (TemplateDrugLineUsable(lines.text("TZRQ00"), lines.text("ZTBZ00"), lines.text("PDXH00"))
                          ? QStringLiteral("可用")
                          : QStringLiteral("不可用"));
    // 97001 is valid and stocked in 97601. The other two are stopped and have no stock row there.
    EXPECT_EQ(s(state.join(u',')), "阿莫西林胶囊:可用,布洛芬片:不可用,扑热息痛片:不可用");
    // In another pharmacy nothing is in stock.
    TemplateChooser elsewhere(db, "6", "97602");
    // 97602 stocks nothing but 甘草. The lines still come back, which is why next() must succeed
    // before the state of the first one is checked.
    DbResult other = elsewhere.WesternLines("97201");
    ASSERT_TRUE(other.next());
    EXPECT_FALSE(TemplateDrugLineUsable(other.text("TZRQ00"), other.text("ZTBZ00"), other.text("PDXH00")));
    // A patent page is not offered western drugs.
    TemplateChooser patent(db, "1", "97601");
    // The same template and pharmacy as in the western case, so the empty list comes from the page
    // kind alone.
    EXPECT_TRUE(texts(patent.WesternLines("97201"), "YPMC00").isEmpty());
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(TemplateUseTest, AStoppedDrugIsReplacedInTheStoredTemplateOnlyWhenTheDoctorAgrees)
{
    TemplateChooser chooser(db, "6", "97601");
    // Queued before the call, since the question is asked inside it.
    boxes.answer(IMessageBoxes::No);
    EXPECT_FALSE(chooser.OfferStoppedDrugSubstitute("97003", "97302", "布洛芬片"));
    auto asked = boxes.expectOne(IMessageBoxes::Question,
                                 "选择的模版\" 上感 \"内药品\" 布洛芬片(0.1g*20) \"已经停用,将会影响模版的使用,\r\n"
                                 "现系统存在 \"同名同类别\" 的药品\" 布洛芬片(0.2g*20) \",\r\n"
                                 "  请问是否使用 \"同名同类别\" 的有效药品替换掉模版里面的已经停用了的药品?");
    EXPECT_EQ(asked.caption, "提示");
    // No is the preset answer, so a stray Enter does not change the stored template.
    EXPECT_EQ(asked.defaultAnswer, IMessageBoxes::No);
    EXPECT_EQ(cell("select YPNM00 from XT_YPMBMX where MXID00=97302"), "97003");

    boxes.answer(IMessageBoxes::Yes);
    EXPECT_TRUE(chooser.OfferStoppedDrugSubstitute("97003", "97302", "布洛芬片"));
    // Drops the question, whose text was checked above, so that later checks see their own boxes
    // only.
    boxes.take();
    EXPECT_EQ(cell("select YPNM00 from XT_YPMBMX where MXID00=97302"), "97004");
    EXPECT_FALSE(db.inTransaction()) << "the replacement is committed";

    // The alias candidate: the drug's name is another drug's alias.
    boxes.answer(IMessageBoxes::Yes);
    EXPECT_TRUE(chooser.OfferStoppedDrugSubstitute("97005", "97303", "扑热息痛片"));
    EXPECT_TRUE(boxes.take().at(0).text.contains("同类别且别名与之同名"));
    // The stored name changes along with the drug number; otherwise the line would show the old
    // name for the new drug.
    EXPECT_EQ(cell("select YPMC00 from XT_YPMBMX where MXID00=97303"), "对乙酰氨基酚片");

    // No candidate in stock: the template needs care.
    TemplateChooser herbalPharmacy(db, "6", "97602");
    db.exec("update XT_YPMBMX set YPNM00=97003, YPMC00='布洛芬片' where MXID00=97302");
    db.commit();
    // 97602 does not stock 97004, so there is nothing to offer: the user is told, the result is
    // false and the line keeps 97003 for the next step.
    EXPECT_FALSE(herbalPharmacy.OfferStoppedDrugSubstitute("97003", "97302", "布洛芬片"));
    auto told = boxes.expectOne(IMessageBoxes::Information,
                                "选择的模版里面药品: 布洛芬片 已经停用,将影响处方模版的调用，请及时维护模版！");
    EXPECT_EQ(told.caption, "提示");

    // Listed in the branch drug catalogue of the department's hospital: no question.
    given("insert into BM_TYZD00 (ZDMC00, MC0000, BZ0000) values ('不同分院药品目录', '布洛芬片', '9:97004/1:97004')");
    // The catalogue entry pairs a hospital with a drug, the pairs separated by a slash. The
    // fixture logs in with hospital 1, so the pair 1:97004 applies and the drug is replaced
    // without asking.
    EXPECT_TRUE(chooser.OfferStoppedDrugSubstitute("97003", "97302", "布洛芬片"));
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(cell("select YPNM00 from XT_YPMBMX where MXID00=97302"), "97004");
}

TEST_F(TemplateUseTest, TheChooserHandsBackTheLinesChosenOrNothing)
{
    // 全部引用 on the western page: every line, the unusable ones offered a replacement first.
    boxes.answer(IMessageBoxes::No);
    // One answer for each unusable line, 97302 and 97303. A missing one would leave the second
    // question without a scripted reply.
    boxes.answer(IMessageBoxes::No);
    QStringList chosen = choose("6", "97601", [&](TfrmYJ_Cfmbyy& d) {
        EXPECT_EQ(s(d.windowTitle()), "引用医师事先定义好的模板");
        pickCategory(d, "呼吸科");
        pickTemplate(d, "上感");
        EXPECT_EQ(Find<QTableWidget>(&d, "DBGridEhXYmx")->rowCount(), 3);
        EXPECT_EQ(s(Find<QLineEdit>(&d, "EdtBz")->text()), "成人上呼吸道感染");
        QTest::mouseClick(Find<QPushButton>(&d, "BtnImport"), Qt::LeftButton);
    });
    // Refusing the replacement does not remove a line: all three come back, the two with stopped
    // drugs included.
    EXPECT_EQ(s(chosen.join(u',')), "97301,97302,97303");
    EXPECT_EQ(boxes.take().size(), 2u) << "the two unusable drugs were each offered a replacement";

    // 退出 hands back nothing.
    chosen = choose("6", "97601", [&](TfrmYJ_Cfmbyy& d) {
        // A category is selected before leaving, so the empty result comes from the exit button
        // and not from an untouched dialog.
        pickCategory(d, "呼吸科");
        QTest::mouseClick(Find<QPushButton>(&d, "BtnExit"), Qt::LeftButton);
    });
    EXPECT_TRUE(chosen.isEmpty());

    // 选择引用: the lines added, in their order; one removed again.
    chosen = choose("6", "97601", [&](TfrmYJ_Cfmbyy& d) {
        pickCategory(d, "呼吸科");
        // No template is picked by name here; the lines shown are those of the category's one
        // western template.
        Find<QTableWidget>(&d, "DBGridEhXYmx")->setCurrentCell(0, 1);
        QTest::mouseClick(Find<QPushButton>(&d, "BtnSel"), Qt::LeftButton);
        EXPECT_EQ(Find<QTableWidget>(&d, "DBGridEhSelXYmx")->rowCount(), 1);
        Find<QTabWidget>(&d, "PageControl1")->setCurrentIndex(1);  // the list page, the same template in focus
        Find<QTableWidget>(&d, "DBGridEhXYmx")->setCurrentCell(0, 1);
        // Row 0 is added a second time from the other page. The count of 2 below shows that a line
        // already chosen is not merged with its first entry.
        QTest::mouseClick(Find<QPushButton>(&d, "BtnSel"), Qt::LeftButton);
        EXPECT_EQ(d.Rules().SelectedLines.size(), 2);
        Find<QTableWidget>(&d, "DBGridEhSelXYmx")->setCurrentCell(0, 1);
        // Takes out the one entry in focus, not all entries of that line, so 97301 remains once in
        // the result.
        QTest::mouseClick(Find<QPushButton>(&d, "BtnUnSel"), Qt::LeftButton);
        QTest::mouseClick(Find<QPushButton>(&d, "BtnSelImport"), Qt::LeftButton);
    });
    EXPECT_EQ(s(chosen.join(u',')), "97301");

    // The herbal page adds by a drug-name cell only.
    chosen = choose("2", "97602", [&](TfrmYJ_Cfmbyy& d) {
        pickCategory(d, "呼吸科");
        pickTemplate(d, "补气方");
        EXPECT_EQ(s(Find<QTableWidget>(&d, "TsGridCymx")->item(0, 0)->text()), "甘草");
        // The number of doses and the general instruction are stored on the template's lines; the
        // page shows them once, in fields beside the grid.
        EXPECT_EQ(s(Find<QLineEdit>(&d, "EdtTs")->text()), "7");
        EXPECT_EQ(s(Find<QLineEdit>(&d, "EdtYyzf")->text()), "饭后服");
        // Column 2 is not a drug-name cell, so the button cannot tell which herb is meant and
        // warns instead of adding.
        Find<QTableWidget>(&d, "TsGridCymx")->setCurrentCell(0, 2);
        QTest::mouseClick(Find<QPushButton>(&d, "BtnSel"), Qt::LeftButton);
        boxes.expectOne(IMessageBoxes::Warning, "请选择中药药品后，再进行添加操作");
        Find<QTableWidget>(&d, "TsGridCymx")->setCurrentCell(0, 0);
        QTest::mouseClick(Find<QPushButton>(&d, "BtnSel"), Qt::LeftButton);
        QTest::mouseClick(Find<QPushButton>(&d, "BtnSelImport"), Qt::LeftButton);
    });
    EXPECT_EQ(s(chosen.join(u',')), "97311");

    // Item pages: every item line by 全部引用.
    chosen = choose("5", "", [&](TfrmYJ_Cfmbyy& d) {
        pickCategory(d, "呼吸科");
        // The item page has to come to the front by itself, as the script does not switch to it.
        EXPECT_EQ(Find<QTabWidget>(&d, "PageControl2")->currentIndex(), 1);
        QTest::mouseClick(Find<QPushButton>(&d, "BtnImport"), Qt::LeftButton);
    });
    EXPECT_EQ(s(chosen.join(u',')), "97401");
    EXPECT_FALSE(db.inTransaction());
}

// Adds a western and a herbal prescription to the chooser's world and runs the save-as dialog on
// them. Cleaning up is left to the inherited TearDown, which deletes prescriptions by the 97
// prefix of their number, so new ones need that prefix too.
class TemplateSaveAsTest : public TemplateUseTest {
protected:
    void SetUp() override
    {
        TemplateUseTest::SetUp();
        // Today's western prescription: a group of two lines and a line alone.
        given("insert into YS_CFXXB0 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, YPDLBH, CFXZ00, ZYTS00) values "
              "('97000001', 97601, 1, '1', 1, '0', '0', 1), ('97000002', 97602, 1, '1', 1, '2', '0', 5)");
        given("insert into YS_CFMX00 (CFID00, CFLSH0, YPNM00, YPMC00, CSL000, JLDW00, YFID00, PCID00, YYSJ00, YYSJDW, "
              "ZB0000, YPZSL0, CFDW00, F2J000, YYZF00) values "
              "(97501, '97000001', 97001, '阿莫西林胶囊', 0.5, 'g', '97k', '97t', 3, '天', '1', 1, '盒', 1, '饭后'), "
              "(97502, '97000001', 97004, '布洛芬片', 0.2, 'g', '97k', '97t', 3, '天', '1', 2, '盒', 1, null), "
              "(97503, '97000001', 97006, '对乙酰氨基酚片', 0.5, 'g', '97k', '97t', 2, '天', '2', 1, '盒', 1, null)");
        // A herbal line keeps its usage in ZJYFID, where a western line uses YFID00. The quantity
        // of 30 is 6 g for each of the 5 doses in the header.
        given("insert into YS_CFMX00 (CFID00, CFLSH0, YPNM00, YPMC00, CSL000, JLDW00, ZJYFID, YPZSL0, CFDW00, XMYFMC) "
              "values (97511, '97000002', 97002, '甘草', 6, 'g', '97j', 30, 'g', '先煎')");
    }
    // The dialog run with Script, saved or not.
    int saveAs(int kind, const QString& source, const std::function<void(TfrmYs_SaveAsYzmb&)>& script)
    {
        // Kind selects western or herbal, and source is the number of the prescription to be
        // saved. The return value tells accepted from rejected.
        TfrmYs_SaveAsYzmb dlg(kind, source);
        dialogs.expect(QStringLiteral("frmYs_SaveAsYzmb"), [&script](QWidget* w) {
            auto* d = static_cast<TfrmYs_SaveAsYzmb*>(w);
            script(*d);
            return d->result();
        });
        return RunModal(&dlg);
    }
    // Counterpart of pickCategory for the save-as dialog, with the same limit: when the name is
    // not found exactly once, the script carries on after the failure.
    static void pick(TfrmYs_SaveAsYzmb& d, const QString& name)
    {
        const auto found = Find<QTreeWidget>(&d, "TrVwYzMblb")->findItems(name, Qt::MatchRecursive | Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        Find<QTreeWidget>(&d, "TrVwYzMblb")->setCurrentItem(found.front());
    }
};

TEST_F(TemplateSaveAsTest, TheMainWindowsEnabledCommandsGiveTheScopesOffered)
{
    // The department's right is the main window's command YS_S_KSCFMBWH, asked through its
    // frame; the hospital-wide one is not given.
    TestMainFrame main;
    // Set before the dialog opens, because the scopes on offer are read from the tree as soon as
    // the script starts.
    main.enabledCommands.insert(QStringLiteral("YS_S_KSCFMBWH"));
    QStringList tops;
    saveAs(SaveWestern, "97000001", [&](TfrmYs_SaveAsYzmb& d) {
        // Each scope shows up as a root of the tree. Only the doctor's own root is seeded, so the
        // department's root must have been created on opening.
        for (int i = 0; i < Find<QTreeWidget>(&d, "TrVwYzMblb")->topLevelItemCount(); ++i)
            tops << Find<QTreeWidget>(&d, "TrVwYzMblb")->topLevelItem(i)->text(0);
        // Closes without saving; the tree was all that mattered here.
        d.reject();
    });
    EXPECT_TRUE(tops.contains(QStringLiteral("内科医嘱模板"))) << s(tops.join(u'|'));
    EXPECT_FALSE(tops.contains(QStringLiteral("人民医院医嘱模板"))) << s(tops.join(u'|'));
}

TEST_F(TemplateSaveAsTest, ANewTemplateTakesThePrescriptionsLinesAsTemplateLines)
{
    const int result = saveAs(SaveWestern, "97000001", [&](TfrmYs_SaveAsYzmb& d) {
        EXPECT_EQ(s(d.windowTitle()), "处方另存为模板");
        EXPECT_FALSE(Find<QWidget>(&d, "PnlYzmb")->isVisible()) << "appending is the preset";
        pick(d, "呼吸科");
        // Both 上感 and 补气方 are listed although the prescription is western: unlike the chooser,
        // this list is not narrowed by kind. The invalid template is left out.
        EXPECT_EQ(Find<QTableWidget>(&d, "DBGridEhYzmb")->rowCount(), 2) << "the valid templates of the category";
        // Switching to a new template is what brings up the panel with the name, initials and
        // remark fields.
        Find<QRadioButton>(&d, "RadioNew")->setChecked(true);
        EXPECT_TRUE(Find<QWidget>(&d, "PnlYzmb")->isVisible());
        // The name's initials come from the database as the name is typed.
        Find<QLineEdit>(&d, "EdtMbmc")->setText(QStringLiteral("上感二号"));
        EXPECT_FALSE(Find<QLineEdit>(&d, "EdtPysm")->text().isEmpty());
        // The blanks around the remark are there to be trimmed; the stored row below has none.
        Find<QLineEdit>(&d, "EdtBz")->setText(QStringLiteral("  复诊用  "));
        QTest::mouseClick(Find<QPushButton>(&d, "BtnSave"), Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_FALSE(db.inTransaction());
    const QString id = cell("select MBID00 from XT_YZMB00 where MBMC00='上感二号'");
    // Stops here when the header is missing, since the queries that follow all look up this id.
    ASSERT_FALSE(id.isEmpty());
    // 97101 is the id of the category picked in the tree. The header stores that id and not the
    // category's code, which changes when a category is moved.
    EXPECT_EQ(cell("select MBLBID from XT_YZMB00 where MBID00=?", {id}), "97101");
    EXPECT_EQ(cell("select YXBZ00 || '|' || BZ0000 || '|' || CZY000 from XT_YZMB00 where MBID00=?", {id}),
              "1|复诊用|1001");
    // Sorted by group and by place in the group, so the rows come in a fixed order that shows the
    // numbering.
    DbResult lines = db.exec({"select YPLB00, YPNM00, JL0000, trim(YFID00), PCID00, YYSJ00, YPZSL0, ZLDW00, ZB0000, "
                             "ZBBH00, ZNXH00, YYZF00 from XT_YPMBMX where MBID00=? order by ZBBH00, ZNXH00",
                             {id}});
    QStringList got;
    while (lines.next()) {
        QStringList row;
        for (int c = 0; c < lines.columnCount(); ++c)
            row << lines.text(c).trimmed();
        got << row.join(u'|');
    }
    // The group of two: its head and its member; the line alone a group of its own. Totals
    // in dose units (a 盒 holds 24 g of 阿莫西林胶囊).
    EXPECT_EQ(s(got.join(u'\n')), "0|97001|0.5000|97k|97t|3.00|24.0000|盒|0|1|1|饭后\n"
                                  "0|97004|0.2000|97k|97t|3.00|8.0000|盒|1|1|2|\n"
                                  "0|97006|0.5000|97k|97t|2.00|6.0000|盒|0|2|0|");
}

TEST_F(TemplateSaveAsTest, AppendingAddsTheLinesAfterTheTemplatesOwnGroups)
{
    saveAs(SaveHerbal, "97000002", [&](TfrmYs_SaveAsYzmb& d) {
        EXPECT_EQ(Find<QTabWidget>(&d, "PageControl1")->currentIndex(), 2) << "the herbal preview";
        pick(d, "呼吸科");
        // The template's name is in column 1 of this grid, whereas the chooser has it in column 0.
        for (int r = 0; r < Find<QTableWidget>(&d, "DBGridEhYzmb")->rowCount(); ++r)
            if (Find<QTableWidget>(&d, "DBGridEhYzmb")->item(r, 1)->text() == QStringLiteral("补气方"))
                Find<QTableWidget>(&d, "DBGridEhYzmb")->setCurrentCell(r, 1);
        EXPECT_EQ(s(Find<QTableWidget>(&d, "TsGridCymx")->item(0, 0)->text()), "甘草");
        // Neither radio button is touched, so this saves in the preset mode and appends to the
        // template in focus.
        QTest::mouseClick(Find<QPushButton>(&d, "BtnSave"), Qt::LeftButton);
    });
    EXPECT_EQ(cell("select count(*) from XT_YPMBMX where MBID00=97202"), "2");
    EXPECT_EQ(cell("select YPLB00 || '|' || TS0000 || '|' || trim(YFID00) || '|' || XMYFMC || '|' || ZBBH00 "
                   "from XT_YPMBMX where MBID00=97202 and MXID00<>97311"),
              "1|5|97j|先煎|2");
}

TEST_F(TemplateSaveAsTest, RefusalsAndFailuresLeaveNothingWritten)
{
    // Taken before any attempt, so one comparison at the end covers all the refusals below.
    const int before = count("select count(*) from XT_YZMB00");
    // Appending to a category without templates.
    saveAs(SaveWestern, "97000001", [&](TfrmYs_SaveAsYzmb& d) {
        // The root category has no templates of its own, so there is no row in focus to append to.
        pick(d, "张明医嘱模板");
        QTest::mouseClick(Find<QPushButton>(&d, "BtnSave"), Qt::LeftButton);
        boxes.expectOne(IMessageBoxes::Warning, "未选中模板，不能追加！");
        // The dialog stays open after the first refusal, so the same script can go on to the
        // second: a new template without a name.
        Find<QRadioButton>(&d, "RadioNew")->setChecked(true);
        QTest::mouseClick(Find<QPushButton>(&d, "BtnSave"), Qt::LeftButton);
        boxes.expectOne(IMessageBoxes::Warning, "模板名称必须填写！");
        // Focus should return to the empty name field. A window that is not active has no focus
        // widget, as may happen on a test desktop, and the second half of the condition allows for
        // that.
        EXPECT_TRUE(Find<QLineEdit>(&d, "EdtMbmc")->hasFocus() || !d.isActiveWindow());
        d.reject();
    });
    // A prescription without lines: the new header is rolled back with the failure.
    given("insert into YS_CFXXB0 (CFLSH0, YPDLBH, CFXZ00) values ('97000003', '0', '0')");
    saveAs(SaveWestern, "97000003", [&](TfrmYs_SaveAsYzmb& d) {
        pick(d, "呼吸科");
        Find<QRadioButton>(&d, "RadioNew")->setChecked(true);
        Find<QLineEdit>(&d, "EdtMbmc")->setText(QStringLiteral("空处方"));
        QTest::mouseClick(Find<QPushButton>(&d, "BtnSave"), Qt::LeftButton);
        const auto shown = boxes.take();
        // Guards the call to back() below, which must not be made on an empty list.
        ASSERT_FALSE(shown.empty());
        EXPECT_TRUE(shown.back().text.contains("没有药品")) << shown.back().text.toStdString();
        EXPECT_TRUE(d.isVisible()) << "the dialog stays with its entries";
        EXPECT_EQ(s(Find<QLineEdit>(&d, "EdtMbmc")->text()), "空处方");
        d.reject();
    });
    // The missing lines come to light only while saving, so an unchanged count shows that no
    // header without lines was left behind.
    EXPECT_EQ(count("select count(*) from XT_YZMB00"), before);
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(TemplateSaveAsTest, ASpaceInTheNameBoxLooksUpADiseaseForTheName)
{
    saveAs(SaveWestern, "97000001", [&](TfrmYs_SaveAsYzmb& d) {
        Find<QRadioButton>(&d, "RadioNew")->setChecked(true);
        Find<QLineEdit>(&d, "EdtMbmc")->setFocus();
        // The space is not typed into the name; it opens the look-up field in place of the name
        // box.
        QTest::keyClick(Find<QLineEdit>(&d, "EdtMbmc"), Qt::Key_Space);
        EXPECT_TRUE(Find<TInputEditBDE>(&d, "InpEdtMBMC")->isVisible());
        // The look-up field covers the name box exactly, so to the user it looks like the same
        // field.
        EXPECT_EQ(Find<TInputEditBDE>(&d, "InpEdtMBMC")->geometry(), Find<QLineEdit>(&d, "EdtMbmc")->geometry());
        // The hint list's choice, as the look-up leaves it, then Enter.
        Find<TInputEditBDE>(&d, "InpEdtMBMC")->setText(QStringLiteral("gm"));
        // Stands in for a pick from the hint list. The first value is the one that becomes the
        // name; the typed gm is only the search text and must not end up there.
        Find<TInputEditBDE>(&d, "InpEdtMBMC")->SelectedValues = {QStringLiteral("感冒"), QStringLiteral("J00"), QStringLiteral("gm"),
                                        QStringLiteral("ap"), QStringLiteral("0")};
        // Enter accepts the choice: the look-up field disappears and the name box is filled, which
        // in turn refreshes the initials.
        QTest::keyClick(Find<TInputEditBDE>(&d, "InpEdtMBMC"), Qt::Key_Return);
        EXPECT_FALSE(Find<TInputEditBDE>(&d, "InpEdtMBMC")->isVisible());
        EXPECT_EQ(s(Find<QLineEdit>(&d, "EdtMbmc")->text()), "感冒");
        EXPECT_FALSE(Find<QLineEdit>(&d, "EdtPysm")->text().isEmpty()) << "the initials follow the name";
        d.reject();
        return;
    });
}

}  // namespace
