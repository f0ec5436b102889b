// The western diagnosis names (BM_ZDZD00), driven as a user drives them: a new name is
// hospital-wide and valid, gets its initials and maybe an ICD code from the lookup; the
// rows of other makers are blue and can be neither changed nor deleted; the rows that
// still have no department take the saving user's.
#include "print/TfrmPrintGrid.h"
#include "support/TestText.h"
#include "DictionaryFixture.h"
#include "print/GridReport.h"
#include "dictionaries/TfrmYs_Zdzdwh.h"
#include "widgets/InputEditBDE.h"
#include "support/FindWidget.h"

#include <QLabel>

namespace {

// Each test starts with an empty BM_ZDZD00 and a known next key. searchIcd drives the lookup
// through real key events, and row reads a stored record back as one string, so a test can compare
// the grid with the table.
class DiagnosisNamesTest : public DictionaryFixture {
protected:
    void SetUp() override
    {
        DictionaryFixture::SetUp();
        db.exec(QStringLiteral("delete from BM_ZDZD00"));
        // With false as the last argument the next key handed out is 100 itself, not 101; the test
        // of the refused save relies on that.
        db.exec(QStringLiteral("select setval('SQ_BM_ZDZD00_ZDID00', 100, false)"));
        // One valid entry and one with SFYX00 '0'. An entry that exists already is left as it is,
        // since TearDown removes only I10.X01.
        db.exec(QStringLiteral("insert into XT_ICD900 (ICD900, JBMC00, PYSM00, WBSM00, SFYX00) values "
                               "('I10.X00', '原发性高血压', 'yfxgxy', 'drng', '1'), "
                               "('I10.X01', '高血压旧码', 'gxyjm', 'ykdh', '0') on conflict do nothing"));
        db.exec(QStringLiteral("insert into BM_YGBM00 (YGBH00, ZWXM00) values (1001, '张明'), (1002, '李芳') on conflict do nothing"));
        db.exec(QStringLiteral("insert into BM_BMBM00 (BMBH00, BMMC00) values (101, '内科'), (102, '外科') on conflict do nothing"));
        db.commit();
    }
    void TearDown() override
    {
        db.exec(QStringLiteral("delete from BM_ZDZD00"));
        db.exec(QStringLiteral("delete from XT_ICD900 where ICD900='I10.X01'"));
        db.commit();
        DictionaryFixture::TearDown();
    }
    // Opens the ICD lookup on the fifth cell with the first initial and types the rest.
    TfrmdisplayinputBDE* searchIcd(TfrmYs_Zdzdwh* w, int row, const QString& initials)
    {
        FindOnly<DictGrid>(w)->setFocus();
        FindOnly<DictGrid>(w)->GoTo(row, 4);
        // The initials must be a non-empty Latin string. For "gxyj" the g goes to the grid and xyj
        // to the search field.
        const char first = initials.at(0).toLatin1();
        QTest::keyPress(FindOnly<DictGrid>(w), first);
        // The key press has opened the lookup and may have moved the focus, so the release goes to
        // whichever widget has it now.
        QTest::keyRelease(QApplication::focusWidget(), first);
        QCoreApplication::processEvents();
        TfrmdisplayinputBDE* hint = w->LookupEdit->hintWindow();
        // ASSERT_TRUE cannot be used here, because the helper returns a value.
        EXPECT_TRUE(hint->isVisible());
        // The field to search is set before the remaining letters are typed; the tests pass
        // initials as stored in PYSM00, such as yfx for yfxgxy.
        hint->setInputField(svPYM);
        QTest::keyClicks(hint->SearchEdit(), initials.mid(1));
        return hint;
    }
    QString row(const QString& name)
    {
        // Trailing blanks are trimmed and a missing ICD code reads as "-". A null in one of the
        // other columns would make the whole string null.
        return cell(QStringLiteral("select ZDMC00 || '|' || rtrim(PYSM00) || '|' || YXFW00 || '|' || YXBZ00 || '|' || "
                                   "coalesce(rtrim(ICD100), '-') || '|' || CJR000 || '|' || CJKS00 from BM_ZDZD00 "
                                   "where ZDMC00=?"),
                    {name});
    }
};

TEST_F(DiagnosisNamesTest, ANewNameIsHospitalWideValidAndMayTakeAnIcdCodeFromTheLookup)
{
    // The row was made by 1002 and its CJKS00 is 0, meaning no department. The test does not edit
    // it, yet the Save further down has to fill it in.
    given(QStringLiteral("insert into BM_ZDZD00 (ZDID00, ZDMC00, CJR000, CJKS00, YXFW00, YXBZ00, PYSM00) values "
                         "(1, '老慢支', 1002, 0, '1', '1', 'lmz')"));
    auto* w = open<TfrmYs_Zdzdwh>();
    EXPECT_EQ(s(w->windowTitle()), "西医疾病诊断别名设置");
    EXPECT_TRUE(s(w->StatusBar1->text()).starts_with("字体蓝色的记录表示他人创建"));
    ASSERT_EQ(w->Model()->rowCount(), 1);
    EXPECT_FALSE(Find<QToolButton>(w, "TBtnSave")->isEnabled());

    click(Find<QToolButton>(w, "TBtnAdd"));
    EXPECT_EQ(w->FState, QStringLiteral("ADD"));
    EXPECT_FALSE(Find<QToolButton>(w, "TBtnAdd")->isEnabled());
    EXPECT_TRUE(Find<QToolButton>(w, "TBtnDelete")->isEnabled()) << "Delete is never disabled";
    // The new row is the last one, here row 1 after 老慢支.
    const int r = w->Model()->rowCount() - 1;
    // Columns 3 and 5 show words for stored codes: 全院 is saved as YXFW00 '2' and 有效 as YXBZ00 '1',
    // as the stored record shows after Save.
    EXPECT_EQ(s(w->Model()->data(w->Model()->index(r, 3)).toString()), "全院");
    EXPECT_EQ(s(w->Model()->data(w->Model()->index(r, 5)).toString()), "有效");
    EXPECT_EQ(s(w->Model()->text(r, "ZWXM00")), "张明");
    EXPECT_EQ(s(w->Model()->text(r, "BMMC00")), "内科");
    typeCell(FindOnly<DictGrid>(w), r, 0, QStringLiteral("高血压"), false);
    EXPECT_EQ(s(w->Model()->text(r, "PYSM00")), "gxy");

    // Only valid ICD entries are offered: the old code's initials find nothing.
    TfrmdisplayinputBDE* hint = searchIcd(w, r, QStringLiteral("gxyj"));
    // The letters gxyj begin gxyjm, the initials of I10.X01, which is not valid.
    EXPECT_EQ(hint->rowCount(), 0);
    QTest::keyClick(hint->SearchEdit(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    // Escape leaves the lookup without a choice. The grid needs the focus again, because the
    // second search also starts with a key pressed there.
    FindOnly<DictGrid>(w)->setFocus();
    QCoreApplication::processEvents();
    hint = searchIcd(w, r, QStringLiteral("yfx"));
    // XT_ICD900 is not emptied in SetUp, so other entries may match too; hence at least one, not
    // exactly one.
    ASSERT_GE(hint->rowCount(), 1);
    QTest::keyClick(hint->SearchEdit(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(s(w->Model()->text(r, "JBMC00")), "原发性高血压");
    EXPECT_EQ(s(w->Model()->text(r, "ICD100")), "I10.X00");
    EXPECT_EQ(w->CurrentRow(), r) << "the row stays current";
    EXPECT_EQ(w->CurrentColumn(), 5) << "Enter goes on to the column after the lookup";
    // Enter in the lookup must not append another row.
    EXPECT_EQ(w->Model()->rowCount(), r + 1);

    click(Find<QToolButton>(w, "TBtnSave"));
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(w->FState, QStringLiteral("SAVE"));
    EXPECT_EQ(s(row(QStringLiteral("高血压"))), "高血压|gxy|2|1|I10.X00|1001|101");
    // Only the department changes, from 0 to 101; the maker stays 1002 and the range stays '1'.
    EXPECT_EQ(s(row(QStringLiteral("老慢支"))), "老慢支|lmz|1|1|-|1002|101")
        << "a row without a department takes the saving user's";
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(DiagnosisNamesTest, ClearingTheIcdCellRemovesTheCodeAndTypingThereChangesNothing)
{
    given(QStringLiteral("insert into BM_ZDZD00 (ZDID00, ZDMC00, CJR000, CJKS00, YXFW00, YXBZ00, ICD100, PYSM00) values "
                         "(1, '高血压', 1001, 101, '2', '1', 'I10.X00', 'gxy')"));
    auto* w = open<TfrmYs_Zdzdwh>();
    ASSERT_EQ(s(w->Model()->text(0, "JBMC00")), "原发性高血压");
    click(Find<QToolButton>(w, "TBtnEdit"));
    FindOnly<DictGrid>(w)->GoTo(0, 4);
    key(FindOnly<DictGrid>(w), Qt::Key_Delete);
    // The cell shows the name from the ICD table, but the code must go with it: after Save the
    // stored ICD100 reads as "-".
    EXPECT_EQ(w->Model()->text(0, "JBMC00"), QString());
    click(Find<QToolButton>(w, "TBtnSave"));
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(s(row(QStringLiteral("高血压"))), "高血压|gxy|2|1|-|1001|101");
    // 打印: the rows shown under the window's caption.
    TGridData printed;
    dialogs.expect(QStringLiteral("TfrmPrintGrid"), [&](QWidget* d) {
        printed = qobject_cast<TfrmPrintGrid*>(d)->Data();
        return int(QDialog::Rejected);
    });
    click(Find<QToolButton>(w, "TBtnPrint"));
    EXPECT_EQ(s(printed.Title), "西医疾病诊断别名设置");
    EXPECT_EQ(printed.Grid.data(), static_cast<QWidget*>(FindOnly<DictGrid>(w)));
    EXPECT_EQ(dialogs.pending(), 0u);
}

// Who may change and delete a row: its maker, or anyone when it has none.
TEST_F(DiagnosisNamesTest, OnlyTheMakerChangesOrDeletesARow)
{
    struct Case {
        const char* maker;
        bool blue;
        bool deletable;
    };
    // The maker is put into the SQL as text, so null can be a case of its own beside 0; both mean
    // that the row has no maker. 1001 is the user who is logged in.
    const Case cases[] = {{"1001", false, true}, {"1002", true, false}, {"0", false, true}, {"null", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maker);
        db.exec(QStringLiteral("delete from BM_ZDZD00"));
        given(QStringLiteral("insert into BM_ZDZD00 (ZDID00, ZDMC00, CJR000, CJKS00, YXFW00, YXBZ00, PYSM00) values "
                             "(7, '肺部感染', %1, 102, '2', '1', 'fbgr')")
                  .arg(QLatin1String(c.maker)));
        auto* w = open<TfrmYs_Zdzdwh>();
        ASSERT_EQ(w->Model()->rowCount(), 1);
        const QVariant colour = w->Model()->data(w->Model()->index(0, 0), Qt::ForegroundRole);
        // A row without a colour of its own may return an invalid variant, so validity is tested
        // first. Comparing with c.blue checks both directions: foreign rows are blue, the others
        // are not.
        EXPECT_EQ(colour.isValid() && colour.value<QColor>() == QColor(Qt::blue), c.blue);

        // Modify on the row: the grid takes typing only for the maker.
        click(Find<QToolButton>(w, "TBtnEdit"));
        EXPECT_EQ(w->Model()->editable(), !c.blue);
        // Editing is ended before Delete is tried, so each button is checked on its own.
        click(Find<QToolButton>(w, "TBtnCancel"));

        // A refused deletion asks no question and shows only the warning, so an answer is queued
        // only for the rows that can be deleted.
        if (c.deletable)
            boxes.answer(IMessageBoxes::Yes);
        click(Find<QToolButton>(w, "TBtnDelete"));
        if (c.deletable) {
            const auto shown = boxes.take();
            ASSERT_EQ(shown.size(), 2u);
            EXPECT_EQ(s(shown[0].text), "您确定要删除吗？");
            EXPECT_EQ(s(shown[1].text), "删除成功!");
        } else {
            boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("删除失败，只有创建人才能删除！"));
        }
        EXPECT_EQ(count(QStringLiteral("BM_ZDZD00")), c.deletable ? 0 : 1);
        EXPECT_EQ(w->Model()->rowCount(), c.deletable ? 0 : 1);
        // The window is destroyed after each round, so the next case opens a new one that reads
        // its own row.
        delete window.data();
    }
}

TEST_F(DiagnosisNamesTest, ARefusedSaveStoresNothingAndKeepsEditing)
{
    // The key the sequence hands out next is taken already.
    given(QStringLiteral("insert into BM_ZDZD00 (ZDID00, ZDMC00, CJR000, CJKS00, YXFW00, YXBZ00) values "
                         "(100, '旧名', 1001, 101, '2', '1')"));
    auto* w = open<TfrmYs_Zdzdwh>();
    click(Find<QToolButton>(w, "TBtnAdd"));
    // Row 0 is 旧名, so the new record is row 1. It will be given key 100, which 旧名 already holds.
    typeCell(FindOnly<DictGrid>(w), 1, 0, QStringLiteral("胸痛"), false);
    // A second new row left without a name is dropped, not stored.
    key(FindOnly<DictGrid>(w), Qt::Key_Down);
    typeCell(FindOnly<DictGrid>(w), 2, 8, QStringLiteral("x"), false);
    click(Find<QToolButton>(w, "TBtnSave"));
    boxes.expectDetail(QStringLiteral("诊断编号全院唯一，不能重复！"));
    EXPECT_EQ(w->FState, QStringLiteral("ADD"));
    EXPECT_EQ(count(QStringLiteral("BM_ZDZD00")), 1);
    // The failed save must also have ended its transaction, not just left the table unchanged.
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(s(w->Model()->text(1, "ZDMC00")), "胸痛") << "the held row stays for another try";
    // The next Save takes the sequence's next key and stores the held row.
    click(Find<QToolButton>(w, "TBtnSave"));
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(w->FState, QStringLiteral("SAVE"));
    // Ordered by key: 100 is 旧名 and 101 is 胸痛.
    EXPECT_EQ(s(cell(QStringLiteral("select string_agg(ZDMC00, ',' order by ZDID00) from BM_ZDZD00"))), "旧名,胸痛");
}

}  // namespace
