// The drug interaction groups: the numbers and names a save derives from the "同组" marks,
// and the window driven as a user drives it.
#include "support/TestText.h"
#include "DictionaryFixture.h"
#include "dictionaries/DrugInteractionGroups.h"
#include "widgets/GridFilter.h"
#include "widgets/InputEditBDE.h"
#include "support/FindWidget.h"

namespace {

// Positional order is the 同组 mark, the group number, the group name, a fixed drug name and the
// drug id. The id defaults to 1, so a row counts as having a drug unless a case passes 0.
InteractionRow interactionRow(bool same, qint64 group, const char* name, qint64 drug = 1)
{
    return {same, group, QString::fromUtf8(name), QStringLiteral("药"), drug};
}

// The rows come in by value, so renumbering them leaves the case table as it was.
// RenumberInteractionGroups changes the list in place and returns the indexes of the rows to leave
// out; those rows are still in the list, so they are skipped while the "number:name" pairs are
// joined.
QString numbered(QList<InteractionRow> rows, qint64 counter)
{
    const QList<int> dropped = RenumberInteractionGroups(rows, counter);
    QStringList out;
    for (int i = 0; i < rows.size(); ++i)
        if (!dropped.contains(i))
            out << QString::number(rows[i].group) + u':' + rows[i].name;
    return out.join(u' ');
}

TEST(InteractionGroupRules, MarksJoinRowsAndUnmarkedRowsStartNewGroups)
{
    // The counter is the last group number already handed out, not the next one: with 7, the first
    // new group becomes 8.
    struct Case {
        const char* what;
        QList<InteractionRow> rows;
        qint64 counter;
        const char* expected;
    };
    // In the splitting case the counter is 5 and all four rows hold 2. The first two keep it. The
    // third is unmarked, so it starts a new group with 5 + 1 = 6, and as its name equals that of
    // the group above it becomes 甲0. The marked fourth row takes both the number and the changed
    // name from the third.
    const Case cases[] = {
        {"the first save into an empty table starts at 1",
         {interactionRow(false, 0, "甲"), interactionRow(true, 0, "")},
         0,
         "1:甲 1:甲"},
        {"two rows added at the end, the second marked, share one new number",
         {interactionRow(false, 3, "甲"), interactionRow(false, 0, "乙"), interactionRow(true, 0, "")},
         7,
         "3:甲 8:乙 8:乙"},
        {"a new unmarked row with the previous group's name gets 0 appended",
         {interactionRow(false, 3, "甲"), interactionRow(false, 0, "甲")},
         3,
         "3:甲 4:甲0"},
        {"unmarking a row in the middle splits the group",
         {interactionRow(false, 2, "甲"), interactionRow(true, 2, "甲"), interactionRow(false, 2, "甲"),
          interactionRow(true, 2, "甲")},
         5,
         "2:甲 2:甲 6:甲0 6:甲0"},
        {"a row without a drug is left out",
         {interactionRow(false, 2, "甲"), interactionRow(true, 0, "", 0), interactionRow(false, 4, "乙")},
         4,
         "2:甲 4:乙"},
        {"a first row without a number takes the next one",
         {interactionRow(false, 0, "甲"), interactionRow(false, 2, "乙")},
         2,
         "3:甲 2:乙"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(numbered(c.rows, c.counter), QString::fromUtf8(c.expected));
    }
}

// Starts each window test with no groups and four known drugs, 8901 to 8904, whose initials
// chooseDrug types. What a save stored is read back with groups(), straight from the table and not
// from the window's model.
class DrugInteractionGroupsTest : public DictionaryFixture {
protected:
    void SetUp() override
    {
        DictionaryFixture::SetUp();
        db.exec(QStringLiteral("delete from BM_YPJJB0"));
        // With false as third argument the next value drawn is 1 itself, not 2. The ids 101 and
        // 102 that the tests insert by hand lie well above it.
        db.exec(QStringLiteral("select setval('SQ_BM_YPJJB0_ID0000', 1, false)"));
        // Rows that already exist under these ids are left as they are, so drugs remaining from an
        // interrupted run do not make the insert fail.
        db.exec(QStringLiteral("insert into BM_YD0000 (YPNM00, YPMC00, PYSM00, WBSM00) values "
                               "(8901, '华法林', 'hfl', 'wii'), (8902, '阿司匹林', 'aspl', 'bnas'), "
                               "(8903, '地高辛', 'dgx', 'fyu'), (8904, '胺碘酮', 'adt', 'eoq') on conflict do nothing"));
        // The tests end by expecting no open transaction, so the setup must not leave its own one
        // running.
        db.commit();
    }
    // The group rows go before the drugs they name, and the base TearDown runs last because the
    // deletions still need the connection.
    void TearDown() override
    {
        db.exec(QStringLiteral("delete from BM_YPJJB0"));
        db.exec(QStringLiteral("delete from BM_YD0000 where YPNM00 between 8901 and 8904"));
        db.commit();
        DictionaryFixture::TearDown();
    }
    // Picks a drug in the grid by its initials: the first letter, pressed on the grid, opens the
    // lookup, the rest goes into the lookup's search field and Return takes the match. For "dgx"
    // the grid gets "d" and the search field "gx". A failed ASSERT ends only this helper; the
    // calling test goes on.
    void chooseDrug(TfrmYs_Ypxhzywh* w, int row, const QString& initials)
    {
        FindOnly<DictGrid>(w)->GoTo(row, 3);
        FindOnly<DictGrid>(w)->setFocus();
        const char first = initials.at(0).toLatin1();
        QTest::keyPress(FindOnly<DictGrid>(w), first);
        // The press moves the focus to the lookup, so the release is sent to whichever widget has
        // the focus by now, as a real keyboard would.
        QTest::keyRelease(QApplication::focusWidget(), first);
        QCoreApplication::processEvents();
        TfrmdisplayinputBDE* hint = w->InpEdtYp->hintWindow();
        ASSERT_TRUE(hint->isVisible());
        QTest::keyClicks(hint->SearchEdit(), initials.mid(1));
        ASSERT_GE(hint->rowCount(), 1);
        QTest::keyClick(hint->SearchEdit(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // Gives the stored rows as "number:name:drug", ordered by group number and then by row id, so
    // the result also shows the order of the rows within a group.
    QString groups()
    {
        DbResult r = db.exec(QStringLiteral("select zb0000, zbmc00, yzyyp0 from BM_YPJJB0 order by zb0000, id0000"));
        QStringList out;
        while (r.next())
            out << r.text(0) + u':' + r.text(1) + u':' + r.text(2);
        return out.join(u' ');
    }
};

TEST_F(DrugInteractionGroupsTest, DrugsAddedWithTheSameGroupMarkShareANewGroup)
{
    given(QStringLiteral("insert into BM_YPJJB0 (ID0000, ZB0000, ZBMC00, YZYYP0) values (101, 5, '抗凝', 8901)"));
    auto* w = open<TfrmYs_Ypxhzywh>();
    EXPECT_EQ(s(w->windowTitle()), "药品相互作用字典维护");
    ASSERT_EQ(w->Model()->rowCount(), 1);
    EXPECT_FALSE(w->Model()->hasPendingChanges()) << "the computed marks are no change";
    click(Find<QToolButton>(w, "TBtnAdd"));
    EXPECT_FALSE(w->TBtnInsert->isEnabled());
    EXPECT_EQ(s(w->Model()->data(w->Model()->index(1, 0)).toString()), "是") << "an added row joins the group above";
    typeCell(FindOnly<DictGrid>(w), 1, 2, QStringLiteral("强心"), false);
    chooseDrug(w, 1, QStringLiteral("dgx"));
    EXPECT_EQ(w->CurrentRow(), 2) << "a chosen drug moves on to a new row";
    // This row keeps the default mark 是 and gets no name of its own; the save has to give it the
    // name of the row above.
    chooseDrug(w, 2, QStringLiteral("adt"));
    // The second drug's row starts a group of its own.
    pickCell(FindOnly<DictGrid>(w), 1, 0, QStringLiteral("否"));
    click(Find<QToolButton>(w, "TBtnSave"));
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(w->FState, QStringLiteral("SAVE"));
    // Row 1 is unmarked and has no number yet, so it takes 5 + 1 = 6; row 2 is marked and shares
    // both 6 and the name 强心. The empty row that the last chosen drug opened is not stored.
    EXPECT_EQ(s(groups()), "5:抗凝:8901 6:强心:8903 6:强心:8904");
    EXPECT_FALSE(db.inTransaction());

    // Deleting in browse asks and keeps the other groups' numbers.
    FindOnly<DictGrid>(w)->GoTo(0, 1);
    // The answer is queued before the click, because the question is asked while the click is
    // being handled.
    boxes.answer(IMessageBoxes::Yes);
    click(Find<QToolButton>(w, "TBtnDelete"));
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(s(shown[0].text), "您确定要删除吗？");
    EXPECT_EQ(s(shown[1].text), "删除成功!");
    EXPECT_EQ(s(groups()), "6:强心:8903 6:强心:8904");
    // With group 5 gone, rows 0 and 1 are the two drugs of group 6, and the second still carries
    // its computed mark.
    EXPECT_EQ(s(w->Model()->text(1, "TZ0000")), "Y");
}

}  // namespace

namespace {

// 过滤(&F) narrows the groups shown and puts the window in its query state: nothing is
// added or changed until 刷新 shows every row again.
TEST_F(DrugInteractionGroupsTest, AFilterShowsTheMatchingRowsUntilARefresh)
{
    given(QStringLiteral("insert into BM_YPJJB0 (ID0000, ZB0000, ZBMC00, YZYYP0) values (101, 5, '抗凝', 8901), "
                         "(102, 6, '强心', 8903)"));
    auto* w = open<TfrmYs_Ypxhzywh>();
    for (QToolButton* b : {Find<QToolButton>(w, "TBtnFilter"), Find<QToolButton>(w, "TBtnSelect"), Find<QToolButton>(w, "TBtnPrint")})
        EXPECT_TRUE(b->isVisible()) << b->objectName().toStdString();
    EXPECT_FALSE(Find<QToolButton>(w, "TBtnHelp")->isVisible());
    // Column 2 holds the group name, the text the filter looks for below.
    FindOnly<DictGrid>(w)->GoTo(1, 2);
    // The handler is registered before the click that opens the dialog, and what it returns is the
    // dialog's result. A dialog of another type gives 0, the value of QDialog::Rejected.
    dialogs.expect(QStringLiteral("FrmLookFor_GridEh"), [](QWidget* d) {
        auto* f = qobject_cast<TFrmLookFor_GridEh*>(d);
        if (!f)
            return 0;
        f->FormShow();
        Find<QLineEdit>(f, "EdtString")->setText(QStringLiteral("强心"));
        f->BtnOKClick();
        // The cast makes both returns an int; without it the lambda's return type could not be
        // deduced.
        return int(QDialog::Accepted);
    });
    click(Find<QToolButton>(w, "TBtnFilter"));
    // The filter hides rows without removing them, so the same row numbers hold before, during and
    // after it.
    EXPECT_FALSE(w->RowShown(0));
    EXPECT_TRUE(w->RowShown(1));
    EXPECT_EQ(w->FState, QStringLiteral("QUERY"));
    for (QToolButton* b : {Find<QToolButton>(w, "TBtnAdd"), Find<QToolButton>(w, "TBtnEdit"), w->TBtnInsert, Find<QToolButton>(w, "TBtnSave")})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    // Refresh stays usable while the editing buttons are off, since it is the way back out of the
    // query state.
    EXPECT_TRUE(Find<QToolButton>(w, "TBtnRefresh")->isEnabled());
    click(Find<QToolButton>(w, "TBtnRefresh"));
    EXPECT_TRUE(w->RowShown(0));
    EXPECT_TRUE(Find<QToolButton>(w, "TBtnAdd")->isEnabled());
    EXPECT_TRUE(w->TBtnInsert->isEnabled());
    EXPECT_FALSE(db.inTransaction());
}

}  // namespace
