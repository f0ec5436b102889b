// The drugs a skin test and a treatment item carry along, driven as a user drives them:
// both halves of a rule picked through the lookups, the total typed in the dispensing
// unit and stored in base units, and the save refusing what may not be carried together.
#include "print/TfrmPrintGrid.h"
#include "support/TestText.h"
#include "DictionaryFixture.h"
#include "print/GridReport.h"
#include "dictionaries/CarriedDrugs.h"
#include "widgets/InputEditBDE.h"
#include "support/FindWidget.h"

namespace {

// Checks the windows TfrmYs_Psdcyp and TfrmYs_Zldcyp from the key press down to the rows they
// leave in XT_PSDCYP and XT_ZLDCYP. SetUp lays down a small catalogue whose drugs differ in class,
// conversion factor and stock. choose and offered work the lookups of a grid cell, the tests press
// Save, and rows or count reads the tables back. Rows and login settings must be in place before a
// window is opened, and an answer or an expected dialog must be registered before the click that
// raises it.
class CarriedDrugsTest : public DictionaryFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first because the next steps already use its database. Own rows
        // are removed before the inserts too, so that leftovers of a broken run cannot clash with
        // the fixed keys.
        DictionaryFixture::SetUp();
        removeOwnRows();
        db.exec(QStringLiteral("insert into BM_PS0000 (PSID00, PSMC00, PSDM00, PYSM00, WBSM00) values "
                               "('01', '青霉素', 'QMS', 'qms', 'gay'), ('02', '头孢', 'TB', 'tb', 'uq')"));
        // M2J000 is the factor from dispensing unit to base unit: 2 瓶 of drug 8801 are stored as 2
        // x 10 = 20. LBBH00 is '2' for 8803 alone, which makes it the odd one out wherever the
        // class counts.
        db.exec(QStringLiteral("insert into BM_YD0000 (YPNM00, YPBM00, YPMC00, PYSM00, WBSM00, YPGG00, LBBH00, MZFYDW, M2J000) values "
                               "(8801, 'Y8801', '生理盐水', 'slys', 'tgfi', '100ml', '1', '瓶', 10), "
                               "(8802, 'Y8802', '注射器', 'zsq', 'irk', '5ml', '1', '支', 1), "
                               "(8803, 'Y8803', '甘草', 'gc', 'afa', '10g', '2', '克', 0), "
                               "(8804, 'Y8804', '葡萄糖', 'ptt', 'aao', '250ml', '1', '瓶', 0)"));
        db.exec(QStringLiteral("insert into BM_ZLZD00 (ZLXMID, ZLXMJC, ZLXMBH, PYSM00, WBSM00) values "
                               "(97001, '静脉滴注', '9701', 'jmdz', 'gi'), (97002, '中药熏蒸', '9702', 'zyxz', 'ka')"));
        // Drug 8804 gets no stock row on purpose, so that the treatment window has a drug it must
        // not offer. 8803 does have one, so its absence from the skin test lookup is due to its
        // class and not to missing stock.
        db.exec(QStringLiteral("insert into YF_YPKCXX (YFBMBH, YPNM00, ZTBZ00, PDXH00) values "
                               "(301, 8801, '0', '1'), (301, 8802, '0', '1'), (301, 8803, '0', '1')"));
        db.commit();
    }
    void TearDown() override
    {
        // The drugs and items of this test are no one else's.
        removeOwnRows();
        // The base part comes down last, since removeOwnRows still needs the connection.
        DictionaryFixture::TearDown();
    }
    void removeOwnRows()
    {
        // The two rule tables are emptied as a whole because the tests count their rows. The
        // catalogue tables lose only the keys used here, as they may hold rows of other tests.
        for (const char* sql : {"delete from XT_PSDCYP", "delete from XT_ZLDCYP", "delete from YF_YPKCXX where YFBMBH=301",
                                "delete from BM_YD0000 where YPNM00 between 8801 and 8804",
                                "delete from BM_ZLZD00 where ZLXMID in (97001, 97002)",
                                "delete from BM_PS0000 where PSID00 in ('01', '02')"})
            db.exec(sql);
        db.commit();
    }
    // A key on the cell opens its lookup empty; the initials typed into its list find the
    // entry, Enter takes it.
    static void choose(DictStateWindow* w, int row, int column, TInputEditBDE* edit, const QString& initials)
    {
        FindOnly<DictGrid>(w)->GoTo(row, column);
        FindOnly<DictGrid>(w)->setFocus();
        // Any letter would do here: it only makes the edit appear, and the check below makes sure
        // that it does not end up in the search text.
        QTest::keyClick(FindOnly<DictGrid>(w), 'a');
        QCoreApplication::processEvents();
        ASSERT_TRUE(edit->isVisible()) << edit->objectName().toStdString();
        EXPECT_TRUE(edit->text().isEmpty()) << "the typed key is not carried over";
        // The first initial has to go into the edit, because that is what brings up the list. With
        // "qms" the edit gets "q" and the list's own search field gets "ms".
        QTest::keyClicks(edit, initials.left(1));
        QCoreApplication::processEvents();
        TfrmdisplayinputBDE* hint = edit->hintWindow();
        ASSERT_TRUE(hint->isVisible());
        // The search field is chosen before the rest is typed, so that the remaining letters are
        // matched against the PYSM00 codes given in SetUp.
        hint->setInputField(svPYM);
        QTest::keyClicks(hint->SearchEdit(), initials.mid(1));
        ASSERT_GE(hint->rowCount(), 1) << initials.toStdString();
        QTest::keyClick(hint->SearchEdit(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // How many entries the lookup of a cell lists for initials.
    static int offered(DictStateWindow* w, int row, int column, TInputEditBDE* edit, const QString& initials)
    {
        FindOnly<DictGrid>(w)->GoTo(row, column);
        FindOnly<DictGrid>(w)->setFocus();
        QTest::keyClick(FindOnly<DictGrid>(w), 'a');
        QCoreApplication::processEvents();
        QTest::keyClicks(edit, initials.left(1));
        QCoreApplication::processEvents();
        TfrmdisplayinputBDE* hint = edit->hintWindow();
        // A first letter without a match may leave the list closed, which counts as nothing
        // offered.
        if (!hint->isVisible())
            return 0;
        hint->setInputField(svPYM);
        QTest::keyClicks(hint->SearchEdit(), initials.mid(1));
        const int n = hint->rowCount();
        // The count is taken before Escape closes the list. Focus then goes back to the grid, so
        // that the next key does not land in the edit.
        QTest::keyClick(hint->SearchEdit(), Qt::Key_Escape);
        QCoreApplication::processEvents();
        FindOnly<DictGrid>(w)->setFocus();
        QCoreApplication::processEvents();
        return n;
    }
    // Flattens a result for comparison with one literal: cells joined by "|", rows by ";". It adds
    // no order of its own, so a query that can give several rows must bring its own order by.
    QString rows(const QString& sql)
    {
        DbResult r = db.exec(sql);
        QStringList out;
        while (r.next()) {
            QStringList cells;
            // Trimming keeps the padding of fixed-width columns out of the expected texts.
            for (int c = 0; c < r.columnCount(); ++c)
                cells << r.text(c).trimmed();
            out << cells.join(u'|');
        }
        return out.join(u';');
    }
};

TEST_F(CarriedDrugsTest, ASkinTestCarriesADrugWithItsTotalInBaseUnits)
{
    auto* w = open<TfrmYs_Psdcyp>();
    EXPECT_EQ(s(w->windowTitle()), "皮试带出药品设置");
    click(Find<QToolButton>(w, "TBtnAdd"));
    choose(w, 0, 0, w->InpEdtPs, QStringLiteral("qms"));
    EXPECT_EQ(s(w->Model()->text(0, "PSMC00")), "青霉素");
    EXPECT_EQ(w->CurrentColumn(), 1) << "Enter goes on to the drug";
    // Drug 8803 exists and is in stock, so a count of 0 can only come from the window's own
    // restriction on the class.
    EXPECT_EQ(offered(w, 0, 1, w->InpEdtYd, QStringLiteral("gc")), 0) << "no herbal drug";
    choose(w, 0, 1, w->InpEdtYd, QStringLiteral("sly"));
    EXPECT_EQ(s(w->Model()->text(0, "YPGG00")), "100ml");
    EXPECT_EQ(s(w->Model()->text(0, "MZFYDW")), "瓶");
    EXPECT_EQ(w->CurrentColumn(), 3) << "Enter goes on to the total";
    // Column 3 takes the total in 瓶, the dispensing unit of drug 8801, not in base units.
    typeCell(FindOnly<DictGrid>(w), 0, 3, QStringLiteral("2"), false);
    click(Find<QToolButton>(w, "TBtnSave"));
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(w->FState, QStringLiteral("SAVE"));
    // The typed 2 is multiplied by the factor 10. The cast to float8 gives "20" even if the column
    // would print decimals.
    EXPECT_EQ(s(rows(QStringLiteral("select PSID00, YPNM00, YPZSL0::float8 from XT_PSDCYP"))), "01|8801|20");
    ASSERT_EQ(w->Model()->rowCount(), 1);
    // The way back divides again: 20 in base units by 10 shows as 2.
    EXPECT_EQ(s(w->Model()->text(0, "ZSL000")), "2") << "the view shows the total in the dispensing unit";

    // Delete in browse asks and is stored at once.
    boxes.answer(IMessageBoxes::Yes);
    click(Find<QToolButton>(w, "TBtnDelete"));
    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("真的要删除吗?"));
    EXPECT_EQ(count(QStringLiteral("XT_PSDCYP")), 0);
    EXPECT_EQ(w->Model()->rowCount(), 0);
    EXPECT_FALSE(db.inTransaction());
}

// A skin test carries a drug once; the same drug under another skin test is fine.
TEST_F(CarriedDrugsTest, ASkinTestCarriesADrugOnlyOnce)
{
    struct Case {
        const char* secondTest;
        bool stored;
    };
    // Both passes add drug 8802 to a table that already holds it under skin test '01'. "qms" picks
    // '01' again and is refused; "tb" picks '02' and is stored, which shows that the pair counts
    // and not the drug alone.
    for (const Case c : {Case{"qms", false}, Case{"tb", true}}) {
        SCOPED_TRACE(c.secondTest);
        // Clears what the previous pass left, so that the final counts of 1 and 2 start from a
        // single given row.
        db.exec(QStringLiteral("delete from XT_PSDCYP"));
        given(QStringLiteral("insert into XT_PSDCYP (PSID00, YPNM00, YPZSL0) values ('01', 8802, 1)"));
        auto* w = open<TfrmYs_Psdcyp>();
        click(Find<QToolButton>(w, "TBtnAdd"));
        // Add puts the new row behind the loaded one, so with one given row r is 1.
        const int r = w->Model()->rowCount() - 1;
        choose(w, r, 0, w->InpEdtPs, QLatin1String(c.secondTest));
        choose(w, r, 1, w->InpEdtYd, QStringLiteral("zsq"));
        typeCell(FindOnly<DictGrid>(w), r, 3, QStringLiteral("3"), false);
        click(Find<QToolButton>(w, "TBtnSave"));
        if (c.stored) {
            EXPECT_EQ(boxes.pending(), 0u);
        } else {
            boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("\"青霉素\"不能带出同一种药品!"));
            // A refused save leaves the window in the adding state with the row still open for
            // correction.
            EXPECT_EQ(w->FState, QStringLiteral("ADD"));
        }
        EXPECT_EQ(count(QStringLiteral("XT_PSDCYP")), c.stored ? 2 : 1);
        // The window of this pass must go before the next one opens, so that the next pass loads
        // the table afresh.
        delete window.data();
    }
}

TEST_F(CarriedDrugsTest, ATreatmentItemCarriesDrugsOfOneKindForItsHospital)
{
    // Set before the window opens; the same number is expected in YYID00 of the stored row further
    // down.
    Login().DeptHospitalID = QStringLiteral("100001");
    auto* w = open<TfrmYs_Zldcyp>();
    EXPECT_EQ(s(w->windowTitle()), "诊疗项目带出药品设置");
    click(Find<QToolButton>(w, "TBtnAdd"));
    // Column 5 shows SFKSLY as a word: the 是 seen here is stored as 'Y'.
    EXPECT_EQ(s(w->Model()->data(w->Model()->index(0, 5)).toString()), "是") << "a department drug by default";
    choose(w, 0, 0, w->InpEdtZlxm, QStringLiteral("jmd"));
    EXPECT_EQ(s(w->Model()->text(0, "ZLXMID")), "97001");
    EXPECT_EQ(offered(w, 0, 1, w->InpEdtYd, QStringLiteral("ptt")), 0) << "a drug no pharmacy holds";
    choose(w, 0, 1, w->InpEdtYd, QStringLiteral("sly"));
    EXPECT_EQ(s(w->Model()->text(0, "YPMC00")), "生理盐水");
    // The total must be typed: the base quantity 1 alone does not pass.
    click(Find<QToolButton>(w, "TBtnSave"));
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("药品总量必须填写！"));
    EXPECT_EQ(w->CurrentColumn(), 3);
    // 3 瓶 with factor 10 give the 30 expected in YPZSL0 below.
    typeCell(FindOnly<DictGrid>(w), 0, 3, QStringLiteral("3"), false);
    click(Find<QToolButton>(w, "TBtnSave"));
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(s(rows(QStringLiteral("select ZLXMID, YPNM00, YPZSL0::float8, SFKSLY, YYID00 from XT_ZLDCYP"))),
              "97001|8801|30|Y|100001");
    // 打印: the rows under the hospital's title.
    TGridData printed;
    // The handler stands in for the user at the print dialog. It copies the data out, because the
    // dialog need not outlive the click, and returns Rejected so that nothing is printed.
    dialogs.expect(QStringLiteral("TfrmPrintGrid"), [&](QWidget* d) {
        printed = qobject_cast<TfrmPrintGrid*>(d)->Data();
        return int(QDialog::Rejected);
    });
    click(Find<QToolButton>(w, "TBtnPrint"));
    EXPECT_EQ(s(printed.Title), s(Login().HospitalName + QStringLiteral("诊疗项目带出药品")));
    EXPECT_EQ(printed.Grid.data(), static_cast<QWidget*>(FindOnly<DictGrid>(w)));
    EXPECT_EQ(dialogs.pending(), 0u);
}

// What one item may carry together: drugs of one class, all department drugs or none.
TEST_F(CarriedDrugsTest, AnItemRefusesMixedClassesAndMixedDepartmentFlags)
{
    Login().DeptHospitalID = QStringLiteral("100001");
    struct Case {
        const char* drug;
        const char* own;
        const char* message;
    };
    // The given row holds drug 8801 of class '1' with flag 'Y', and each refused case breaks one
    // rule only. "gc" has class '2' but the same flag; "zsq" with 否 has the same class but the
    // other flag. "zsq" with 是 agrees in both and is stored.
    const Case cases[] = {{"gc", "是", "诊疗项目\"静脉滴注\"不能带出不同类别的药品!"},
                          {"zsq", "否", "诊疗项目\"静脉滴注\"带出的药品要么都是基数药,要么都不是!"},
                          {"zsq", "是", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drug);
        db.exec(QStringLiteral("delete from XT_ZLDCYP"));
        given(QStringLiteral("insert into XT_ZLDCYP (ZLXMID, YPNM00, YPZSL0, SFKSLY, YYID00) values (97001, 8801, 10, 'Y', '100001')"));
        auto* w = open<TfrmYs_Zldcyp>();
        // The steps below address the new row as row 1, which holds only if exactly one row was
        // loaded.
        ASSERT_EQ(w->Model()->rowCount(), 1);
        click(Find<QToolButton>(w, "TBtnAdd"));
        choose(w, 1, 0, w->InpEdtZlxm, QStringLiteral("jmd"));
        choose(w, 1, 1, w->InpEdtYd, QLatin1String(c.drug));
        typeCell(FindOnly<DictGrid>(w), 1, 3, QStringLiteral("1"), false);
        pickCell(FindOnly<DictGrid>(w), 1, 5, QString::fromUtf8(c.own));
        click(Find<QToolButton>(w, "TBtnSave"));
        if (c.message)
            boxes.expectOne(IMessageBoxes::Warning, QString::fromUtf8(c.message));
        else
            EXPECT_EQ(boxes.pending(), 0u);
        // A refusal must leave just the given row; the accepted case makes it two.
        EXPECT_EQ(count(QStringLiteral("XT_ZLDCYP")), c.message ? 1 : 2);
        delete window.data();
    }
}

// With the rules kept per hospital only the login hospital's are listed.
TEST_F(CarriedDrugsTest, RulesOfOtherHospitalsAreHiddenWhenKeptApart)
{
    given(QStringLiteral("insert into XT_ZLDCYP (ZLXMID, YPNM00, YPZSL0, SFKSLY, YYID00) values "
                         "(97001, 8801, 10, 'Y', '100001'), (97001, 8802, 1, 'Y', '100002')"));
    Login().DeptHospitalID = QStringLiteral("100001");
    // The same two rows are listed under both settings. "N" shows both, "Y" only the one whose
    // YYID00 equals the login's 100001.
    for (const char* separate : {"N", "Y"}) {
        SCOPED_TRACE(separate);
        // Set before the window is opened, as the row count is checked straight after loading.
        WsParams.YS_ZLDCYPYYID = QLatin1String(separate);
        auto* w = open<TfrmYs_Zldcyp>();
        EXPECT_EQ(w->Model()->rowCount(), separate[0] == 'Y' ? 1 : 2);
        delete window.data();
    }
}

}  // namespace
