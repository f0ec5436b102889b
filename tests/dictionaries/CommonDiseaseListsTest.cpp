// The common-disease lists of a doctor and of a department, driven as a user drives them:
// a character on the disease-name cell opens the disease lookup, the chosen disease fills
// the row, Save writes XT_CYJBBM for the window's owner; the checks and the question of
// Delete; typed names with a typed code where the hospital allows them.
#include "support/TestText.h"
#include "DictionaryFixture.h"
#include "dictionaries/CommonDiseaseLists.h"
#include "widgets/InputEditBDE.h"
#include "support/FindWidget.h"

namespace {

// Drives TfrmBQ_YSCYJBWH and TfrmBQ_KSCYJBWH, two windows over one table, XT_CYJBBM, where KSBMBH
// holds the owner's number and SFKSCY tells a department's row ('Y') from a doctor's ('N'). SetUp
// empties that table and provides diseases and owner names. pickDisease fills a row through the
// lookup, the tests save or delete, and stored reads back what was written. The tests rely on the
// fixture's login being doctor 1001 in department 101.
class CommonDiseaseListsTest : public DictionaryFixture {
protected:
    void SetUp() override
    {
        DictionaryFixture::SetUp();
        db.exec(QStringLiteral("delete from XT_CYJBBM"));
        // Diseases that are already there are left alone by "on conflict do nothing", so the
        // inserts can be repeated for each test without a cleanup.
        db.exec(QStringLiteral("insert into XT_ICD900 (ICD900, JBMC00, PYSM00, WBSM00, SFYX00) values "
                               "('J06.900', '急性上呼吸道感染', 'jxshxdgr', 'qhhm', '1'), "
                               "('I10.X00', '原发性高血压', 'yfxgxy', 'drng', '1'), "
                               "('K29.700', '胃炎', 'wy', 'lo', '1') on conflict do nothing"));
        // These names are what the windows show in KSBMMC for the owners; the lists themselves
        // store only the numbers.
        db.exec(QStringLiteral("insert into BM_YGBM00 (YGBH00, ZWXM00) values (1001, '张明'), (1002, '李芳') on conflict do nothing"));
        db.exec(QStringLiteral("insert into BM_BMBM00 (BMBH00, BMMC00) values (101, '内科') on conflict do nothing"));
        db.commit();
    }
    // The first initial on the name cell opens the lookup, the rest goes into its list,
    // Enter takes the first match.
    static void pickDisease(CommonDiseaseWindow* w, int row, const QString& initials)
    {
        FindOnly<DictGrid>(w)->setFocus();
        FindOnly<DictGrid>(w)->GoTo(row, 1);
        const char first = initials.at(0).toLatin1();
        QTest::keyPress(FindOnly<DictGrid>(w), first);
        // The press already moves the focus from the grid to the lookup, so the release is sent to
        // whichever widget has the focus by then, as with a real keyboard.
        QTest::keyRelease(QApplication::focusWidget(), first);
        QCoreApplication::processEvents();
        TfrmdisplayinputBDE* hint = w->IEditJBMC->hintWindow();
        ASSERT_TRUE(hint->isVisible());
        // With "yfx" the "y" was used up by opening the lookup, and only "fx" is left to type
        // here.
        QTest::keyClicks(hint->SearchEdit(), initials.mid(1));
        ASSERT_GE(hint->rowCount(), 1);
        QTest::keyClick(hint->SearchEdit(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // Takes a bare condition, with "true" meaning the whole table, and gives one text with "|"
    // between cells and ";" between rows. Ordering by ID0000 keeps rows in the order in which the
    // sequence numbered them, so a newly saved row comes last.
    QString stored(const QString& where)
    {
        DbResult r = db.exec(QStringLiteral("select KSBMBH, SFKSCY, rtrim(ICD900), rtrim(JBBMMC), rtrim(PYSM00) from XT_CYJBBM where ") +
                             where + QStringLiteral(" order by ID0000"));
        QStringList rows;
        while (r.next())
            rows << QStringList{r.value(0).toString(), r.value(1).toString(), r.value(2).toString(), r.value(3).toString(),
                                r.value(4).toString()}
                        .join(u'|');
        return rows.join(u';');
    }
};

TEST_F(CommonDiseaseListsTest, TheDoctorsListShowsHisOwnRowsAndADiseaseChosenFromTheLookupIsStoredAsHis)
{
    // One row for the doctor, one for a colleague and one for the department. Only the first may
    // be listed, so the window has to go by number and by SFKSCY.
    given(QStringLiteral("insert into XT_CYJBBM (ID0000, KSBMBH, SFKSCY, ICD900, JBBMMC, PYSM00, WBSM00) values "
                         "(nextval('SQ_XT_CYJBBM_ID0000'), 1001, 'N', 'K29.700', '胃炎', 'wy', 'lo'), "
                         "(nextval('SQ_XT_CYJBBM_ID0000'), 1002, 'N', 'I10.X00', '原发性高血压', 'yfxgxy', 'drng'), "
                         "(nextval('SQ_XT_CYJBBM_ID0000'), 101, 'Y', 'I10.X00', '原发性高血压', 'yfxgxy', 'drng')"));
    auto* w = open<TfrmBQ_YSCYJBWH>();
    EXPECT_EQ(s(w->windowTitle()), "医师常用疾病维护");
    ASSERT_EQ(w->Model()->rowCount(), 1) << "only 张明's own list";
    EXPECT_EQ(s(w->Model()->text(0, "KSBMMC")), "张明");
    EXPECT_EQ(s(w->Model()->headerData(0, Qt::Horizontal).toString()), "医师姓名");
    EXPECT_FALSE(Find<QToolButton>(w, "TBtnRefresh")->isVisible());

    click(w->ToolButtonAdd);
    // FOperMode is 1 while rows are being edited and goes back to 0 after a successful save.
    EXPECT_EQ(w->FOperMode, 1);
    EXPECT_EQ(s(w->Model()->text(1, "KSBMMC")), "张明") << "a new row carries its owner";
    // The lookup fills the name, the code and both search codes of the row at once, which is why
    // several fields are checked after a single pick.
    pickDisease(w, 1, QStringLiteral("yfx"));
    EXPECT_EQ(s(w->Model()->text(1, "JBBMMC")), "原发性高血压");
    EXPECT_EQ(s(w->Model()->text(1, "ICD900")), "I10.X00");
    EXPECT_EQ(s(w->Model()->text(1, "WBSM00")), "drng");
    EXPECT_EQ(w->CurrentColumn(), 2) << "Enter in the lookup goes on to 诊断码";
    click(w->ToolButtonSave);
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(w->FOperMode, 0);
    EXPECT_EQ(s(stored(QStringLiteral("KSBMBH=1001"))), "1001|N|K29.700|胃炎|wy;1001|N|I10.X00|原发性高血压|yfxgxy");
    // I10.X00 was already on the department's list when the doctor stored it, so a disease may
    // occur once per owner without a clash.
    EXPECT_EQ(s(stored(QStringLiteral("SFKSCY='Y'"))), "101|Y|I10.X00|原发性高血压|yfxgxy") << "the same disease on both lists";
    EXPECT_FALSE(db.inTransaction());

    // Delete names owner and disease in its question; No keeps the row.
    FindOnly<DictGrid>(w)->GoTo(0, 1);
    boxes.answer(IMessageBoxes::No);
    click(w->ToolButtonDelete);
    // take hands over the boxes shown so far and empties the store. It is used here instead of
    // expectOne because the caption is checked as well.
    auto q = boxes.take();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(s(q[0].text), "是否删除该张明的常用疾病胃炎");
    EXPECT_EQ(s(q[0].caption), "医师常用疾病维护");
    EXPECT_EQ(count(QStringLiteral("XT_CYJBBM where KSBMBH=1001")), 2);
    boxes.answer(IMessageBoxes::Yes);
    click(w->ToolButtonDelete);
    // The question of the second Delete is taken away unchecked, since its wording was tested
    // above.
    boxes.take();
    EXPECT_EQ(s(stored(QStringLiteral("KSBMBH=1001"))), "1001|N|I10.X00|原发性高血压|yfxgxy");
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(CommonDiseaseListsTest, TheDepartmentsListIsKeptForTheLoginDepartment)
{
    auto* w = open<TfrmBQ_KSCYJBWH>();
    EXPECT_EQ(s(w->windowTitle()), "科室常用疾病维护");
    EXPECT_EQ(w->Model()->rowCount(), 0);
    click(w->ToolButtonAdd);
    EXPECT_EQ(s(w->Model()->text(0, "KSBMMC")), "内科");
    pickDisease(w, 0, QStringLiteral("wy"));
    // Enter through the last column of a complete row appends a row with its owner.
    FindOnly<DictGrid>(w)->GoTo(0, 4);
    key(FindOnly<DictGrid>(w), Qt::Key_Return);
    ASSERT_EQ(w->Model()->rowCount(), 2);
    EXPECT_EQ(s(w->Model()->text(1, "KSBMMC")), "内科");
    EXPECT_EQ(w->CurrentColumn(), 1);
    // The same on the new row, still without a name, is refused.
    FindOnly<DictGrid>(w)->GoTo(1, 4);
    key(FindOnly<DictGrid>(w), Qt::Key_Return);
    boxes.expectOne(IMessageBoxes::Error, QStringLiteral("疾病名称不能为空，请重新输入！"));
    EXPECT_EQ(w->Model()->rowCount(), 2);
    // Down on the last row is a second way to ask for a new row and has to meet the same check as
    // Enter.
    key(FindOnly<DictGrid>(w), Qt::Key_Down);
    boxes.expectOne(IMessageBoxes::Error, QStringLiteral("疾病名称不能为空，请重新输入！"));
    click(w->ToolButtonSave);
    EXPECT_EQ(boxes.pending(), 0u) << "the untouched new row is no change";
    // The condition "true" reads the whole table, which proves that the empty second row was not
    // written along with the first.
    EXPECT_EQ(s(stored(QStringLiteral("true"))), "101|Y|K29.700|胃炎|wy");
    // The navigator DBNavigator1 works in browse.
    ASSERT_TRUE(Find<QWidget>(w, "DBNavigator1")->isEnabled());
    click(Find<QToolButton>(w, "DBNavLast"));
    EXPECT_EQ(w->CurrentRow(), w->Model()->rowCount() - 1);
    click(Find<QToolButton>(w, "DBNavFirst"));
    EXPECT_EQ(w->CurrentRow(), 0);
}

TEST_F(CommonDiseaseListsTest, ATypedNameGetsItsInitialsButIsRefusedUntilItsCodeIsTyped)
{
    // This setting decides what a letter on the name cell does: with true it opens the cell's own
    // editor, with false the lookup.
    WsParams.YS_YSCYZDWHSFYXSGSR = true;
    auto* w = open<TfrmBQ_YSCYJBWH>();
    click(w->ToolButtonAdd);
    FindOnly<DictGrid>(w)->GoTo(0, 1);
    FindOnly<DictGrid>(w)->setFocus();
    QTest::keyClick(FindOnly<DictGrid>(w), 'x');
    QCoreApplication::processEvents();
    EXPECT_FALSE(w->IEditJBMC->isVisible()) << "typed names go into the cell";
    // The editor is created by the key press and has no name to look it up by, so it is reached
    // through the focus. The check against the grid makes sure that an editor was opened at all.
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, FindOnly<DictGrid>(w));
    auto* line = qobject_cast<QLineEdit*>(editor);
    ASSERT_NE(line, nullptr);
    // Selecting everything first lets the name replace the "x" that opened the editor; otherwise
    // the cell could read "x胸闷".
    line->selectAll();
    typeText(line, QStringLiteral("胸闷"));
    QTest::keyClick(line, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(s(w->Model()->text(0, "JBBMMC")), "胸闷");
    // PYSM00 is derived from the name, one letter for each character: 胸 gives x and 闷 gives m. No
    // code can be derived this way, so ICD900 stays empty and the save below is refused.
    EXPECT_EQ(s(w->Model()->text(0, "PYSM00")), "xm") << "initials when the cursor left the name";
    click(w->ToolButtonSave);
    boxes.expectOne(IMessageBoxes::Error, QStringLiteral("ICD900不能为空，请重新输入！"));
    EXPECT_EQ(w->CurrentColumn(), 2);
    EXPECT_EQ(w->FOperMode, 1);
    // The refusal comes before anything is written, and the row stays open in edit mode with the
    // cursor on the missing code.
    EXPECT_EQ(count(QStringLiteral("XT_CYJBBM")), 0);
    typeCell(FindOnly<DictGrid>(w), 0, 2, QStringLiteral("R07.400"), false);
    click(w->ToolButtonSave);
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(s(stored(QStringLiteral("true"))), "1001|N|R07.400|胸闷|xm");

    // Without the permission a letter on the name opens the lookup instead.
    WsParams.YS_YSCYZDWHSFYXSGSR = false;
    click(w->ToolButtonUpdate);
    FindOnly<DictGrid>(w)->GoTo(0, 1);
    FindOnly<DictGrid>(w)->setFocus();
    QTest::keyClick(FindOnly<DictGrid>(w), 'w');
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->IEditJBMC->isVisible());
    // Opening the lookup alone must not touch the name; only an entry that is taken may replace
    // it.
    EXPECT_EQ(s(w->Model()->text(0, "JBBMMC")), "胸闷");
}

}  // namespace
