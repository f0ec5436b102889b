// The common-drug lists of a doctor and of a department, driven as a user drives them:
// the three filters, ticks given by click and by the space key, Save, Select all shown and
// Remove all shown; the rows of ys_cyymx0 they leave for each owner.
#include "print/TfrmPrintGrid.h"
#include "support/TestText.h"
#include "support/FindWidget.h"
#include "DictionaryFixture.h"
#include "dictionaries/CommonDrugLists.h"
#include "db/SqlRoutines.h"
#include "login/SessionContext.h"
#include "print/GridReport.h"
#include "widgets/GridFilter.h"

#include <QHeaderView>
#include <QListWidget>
#include <QTableView>
#include <QToolBar>

namespace {

// Tests windows in which a tick on a drug means membership in a list: ys_cyymx0 for doctors and
// departments, XT_zdsz00 for the decoction bag. SetUp builds five drugs that the filters can tell
// apart, shown and tickByClick read and change the grid, and listOf reads the stored result. The
// rule behind most expectations is that Save, Select all and Remove all act on the rows shown and
// leave hidden drugs as they are stored. Rows are therefore given before the window opens, and
// filters are set before the buttons are pressed.
class CommonDrugListsTest : public DictionaryFixture {
protected:
    void SetUp() override
    {
        DictionaryFixture::SetUp();
        // A table name cannot be a bound parameter, so it is put into the text; the names come
        // from the fixed list above it. The filter tables are emptied as a whole because the tests
        // check the entries of the filter boxes exactly.
        for (const char* t : {"ys_cyymx0", "BM_YPYL00", "BM_YPJX00", "BM_YPLB00"})
            db.exec(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        // The range is wider than the five drugs inserted here, so it also clears drug 90006,
        // which one test adds for itself.
        db.exec(QStringLiteral("delete from BM_YD0000 where YPNM00 between 90001 and 90099"));
        db.exec(QStringLiteral("insert into BM_YPLB00 (LBBH00, LBMC00) values ('0', '西药'), ('2', '中药')"));
        db.exec(QStringLiteral("insert into BM_YPYL00 (YLBH00, YLMC00, LBBH00) values ('01', '抗感染药', '0'), ('02', '解热镇痛药', '0')"));
        db.exec(QStringLiteral("insert into BM_YPJX00 (JXBH00, JXMC00, LBBH00) values ('01', '片剂', '0')"));
        // Stop dates are worked out from today, so that "already stopped" and "not stopped yet"
        // hold on whatever day the tests run.
        const QString yesterday = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyyMMdd"));
        const QString tomorrow = QDate::currentDate().addDays(1).toString(QStringLiteral("yyyyMMdd"));
        // The two placeholders are filled in order: drug 90002 stopped yesterday and drug 90003
        // stops tomorrow. Drug 90005 is herbal and has neither a pharmacological class nor a form,
        // so it shows whether the window copes with empty filter fields.
        db.exec({QStringLiteral("insert into BM_YD0000 (YPNM00, YPBM00, YPMC00, LBBH00, YLBH00, JXBH00, TZRQ00) values "
                               "(90001, 'T01', '阿莫西林', '0', '01', '01', null), "
                               "(90002, 'T02', '头孢克肟', '0', '01', '01', ?), "
                               "(90003, 'T03', '阿奇霉素', '0', '01', '01', ?), "
                               "(90004, 'T04', '布洛芬', '0', '02', '01', null), "
                               "(90005, 'T05', '当归', '2', null, null, null)"),
                {yesterday, tomorrow}});
        db.commit();
    }
    // Gives the drug numbers on one list in ascending order, joined by commas. The limit above
    // 90000 keeps out rows that do not belong to these tests, and a number stored twice would show
    // up twice.
    QString listOf(const char* where)
    {
        DbResult r = db.exec(QStringLiteral("select YPNM00 from ys_cyymx0 where ") + QLatin1String(where) +
                             QStringLiteral(" and YPNM00 > 90000 order by YPNM00"));
        QStringList ids;
        while (r.next())
            ids << r.value(0).toString();
        return ids.join(u',');
    }
    // One entry per row in grid order, the name followed by ✓ if the row is ticked, so that order,
    // filter and ticks are compared in a single step.
    static QStringList shown(CommonDrugWindow* w)
    {
        QStringList rows;
        for (int r = 0; r < w->RowCount(); ++r)
            rows << w->RowName(r) + (w->RowTicked(r) ? QStringLiteral("✓") : QString());
        return rows;
    }
    // The row counts as the grid shows it now, so after sorting or filtering the same number can
    // mean another drug.
    static void tickByClick(CommonDrugWindow* w, int row)
    {
        auto* grid = Find<QTableView>(w, "DBGridEh1");
        // The position is asked from the view, because mouse events need coordinates within the
        // viewport.
        const QRect cell = grid->visualRect(grid->model()->index(row, 0));
        // The check box sits at the left of its cell.
        const QPoint box(cell.left() + 10, cell.center().y());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, box);
    }
};

TEST_F(CommonDrugListsTest, TheDoctorTicksDrugsUnderTheFiltersAndSaveKeepsOnlyWhatIsShown)
{
    // Four rows with four purposes: 90004 is the doctor's but outside the first filter, 90002 is
    // his and shown, 90001 is the department's and 90003 a colleague's. Only 90002 may appear
    // ticked.
    given(QStringLiteral("insert into ys_cyymx0 (CYYID0, KSQXH0, YSQXH0, YPNM00) values "
                         "(nextval('SQ_YS_CYYMX0_CYYID0'), 0, 1001, 90004), "
                         "(nextval('SQ_YS_CYYMX0_CYYID0'), 0, 1001, 90002), "
                         "(nextval('SQ_YS_CYYMX0_CYYID0'), 101, 0, 90001), "
                         "(nextval('SQ_YS_CYYMX0_CYYID0'), 0, 1002, 90003)"));
    auto* w = open<TfrmYs_Szyscyyp>();
    auto* grid = Find<QTableView>(w, "DBGridEh1");
    auto* classes = Find<QComboBox>(w, "ECmb_YPLB");
    auto* pharm = Find<QComboBox>(w, "ECmb_YPYL");
    EXPECT_EQ(s(w->windowTitle()), "设置医师常用药品药典维护");
    EXPECT_EQ(s(classes->currentText()), "西药");
    // 布洛芬 has class '02' and so drops out at the start, which the save below makes use of.
    EXPECT_EQ(s(pharm->currentText()), "抗感染药") << "the first class, not <全部>";
    EXPECT_EQ(pharm->itemText(pharm->count() - 1), QStringLiteral("<全部>"));
    EXPECT_EQ(shown(w), (QStringList{QStringLiteral("阿莫西林"), QStringLiteral("头孢克肟✓"), QStringLiteral("阿奇霉素")}))
        << "only his own ticks, by drug code (a ticked drug is not put first), and 布洛芬 lies outside the filter";
    EXPECT_TRUE(w->RowDrawnStopped(1)) << "stopped yesterday";
    EXPECT_FALSE(w->RowDrawnStopped(2)) << "stops tomorrow";

    tickByClick(w, 0);
    grid->setFocus();
    // The space key acts on the current row, so any column will do: column 1 is used, not the one
    // with the check box. It takes the tick off 头孢克肟, while the click before put one on 阿莫西林.
    grid->setCurrentIndex(grid->model()->index(1, 1));
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(shown(w), (QStringList{QStringLiteral("阿莫西林✓"), QStringLiteral("头孢克肟"), QStringLiteral("阿奇霉素")}));
    click(Find<QToolButton>(w, "TBtnSave"));
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("保存成功!"));
    // The list was 90002 and 90004. 90001 was ticked and is added, 90002 was unticked and goes,
    // and 90004 was not shown and is kept.
    EXPECT_EQ(s(listOf("KSQXH0=0 and YSQXH0=1001")), "90001,90004") << "布洛芬 was hidden by the filter and stays";
    EXPECT_EQ(s(listOf("KSQXH0=101")), "90001");
    EXPECT_EQ(s(listOf("YSQXH0=1002")), "90003");
    EXPECT_FALSE(db.inTransaction());

    // Every pharmacological class: Select all shown puts the rest on the list once.
    pharm->setCurrentIndex(pharm->count() - 1);
    EXPECT_EQ(w->RowCount(), 4);
    // Only the question needs an answer in advance; the message after saving has nothing to
    // choose, yet it is recorded as the second box.
    boxes.answer(IMessageBoxes::Yes);
    click(Find<QToolButton>(w, "TBtnAdd"));
    auto b = boxes.take();
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(s(b[0].text), "是否将显示的所有药品作为常用药品？");
    EXPECT_EQ(s(b[1].text), "保存成功!");
    EXPECT_EQ(s(listOf("KSQXH0=0 and YSQXH0=1001")), "90001,90002,90003,90004");
    EXPECT_EQ(shown(w).filter(QStringLiteral("✓")).size(), 4) << "the grid is read again";
    // Again on a list that holds them all: nothing doubles.
    boxes.answer(IMessageBoxes::Yes);
    click(Find<QToolButton>(w, "TBtnAdd"));
    boxes.take();
    // The count is taken without regard to the drug number, so a drug entered twice would make it
    // more than 4.
    EXPECT_EQ(count(QStringLiteral("ys_cyymx0 where YSQXH0=1001")), 4);

    // Herbal class: the pharmacological list holds only <全部>.
    classes->setCurrentIndex(classes->findText(QStringLiteral("中药")));
    // Neither pharmacological class in the table belongs to '2', which leaves the entry for all.
    // Drug 90005 is shown although its own class is empty.
    EXPECT_EQ(pharm->count(), 1);
    EXPECT_EQ(shown(w), QStringList{QStringLiteral("当归")});
}

// The grid tools of the list windows, driven as the doctor uses them: the navigator moves
// over the rows shown, a title sorts them and a third click gives the list's order back,
// 过滤 hides the drugs that fail a condition and 保存 then stores only the drugs shown, 打印
// prints the shown rows under the drug list's titles, 选项 hides a column, 刷新 shows all.
TEST_F(CommonDrugListsTest, TheGridToolsFilterSortPrintAndMoveOverTheShownDrugs)
{
    given(QStringLiteral("insert into ys_cyymx0 (CYYID0, KSQXH0, YSQXH0, YPNM00) values "
                         "(nextval('SQ_YS_CYYMX0_CYYID0'), 0, 1001, 90002)"));
    auto* w = open<TfrmYs_Szyscyyp>();
    auto* grid = Find<QTableView>(w, "DBGridEh1");
    auto* pharm = Find<QComboBox>(w, "ECmb_YPYL");
    pharm->setCurrentIndex(pharm->count() - 1);
    // Walks ShownRows rather than counting from 0, so the names come in the order and selection
    // that sorting and filtering leave on screen.
    const auto names = [w] {
        QStringList out;
        for (int r : w->ShownRows())
            out << w->RowName(r) + (w->RowTicked(r) ? QStringLiteral("✓") : QString());
        return out;
    };
    // Reads the name from column 1 of the current row, whichever column the cursor is in. Without
    // a current cell it gives an empty text, which fails the comparison instead of reading an
    // invalid index.
    const auto current = [grid] {
        const QModelIndex at = grid->currentIndex();
        return at.isValid() ? grid->model()->index(at.row(), 1).data().toString() : QString();
    };
    ASSERT_EQ(names(), (QStringList{QStringLiteral("阿莫西林"), QStringLiteral("头孢克肟✓"), QStringLiteral("阿奇霉素"),
                                    QStringLiteral("布洛芬")}));
    const struct {
        const char* name;
        const char* caption;
    } tools[] = {{"TBtnFilter", "过滤(&F)"}, {"TBtnRefresh", "刷新(&R)"}, {"TBtnSelect", "选项(&O)"}, {"TBtnPrint", "打印(&P)"}};
    for (const auto& t : tools) {
        auto* b = Find<QToolButton>(w, t.name);
        EXPECT_TRUE(b->isVisible()) << t.name;
        EXPECT_EQ(s(b->text()), t.caption);
    }
    EXPECT_FALSE(Find<QToolButton>(w, "TBtnHelp")->isVisible());
    ASSERT_TRUE(Find<QWidget>(w, "DBNav")->isVisible());

    // The navigator, its hints, and the rows it visits.
    const struct {
        const char* button;
        const char* hint;
        const char* lands;
    } moves[] = {{"DBNavLast", "末记录", "布洛芬"}, {"DBNavPrior", "上一记录", "阿奇霉素"},
                 {"DBNavFirst", "首记录", "阿莫西林"}, {"DBNavNext", "下一记录", "头孢克肟"}};
    for (const auto& m : moves) {
        auto* b = Find<QToolButton>(w, m.button);
        EXPECT_EQ(s(b->toolTip()), m.hint);
        click(b);
        EXPECT_EQ(s(current()), m.lands) << m.button;
    }

    // Titles: the code column down, then up, then the list's own order again.
    QHeaderView* titles = grid->horizontalHeader();
    // Aims at the middle of the title, because a press near its edge could start resizing the
    // column instead of sorting.
    const auto clickTitle = [titles](int column) {
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                          QPoint(titles->sectionViewportPosition(column) + titles->sectionSize(column) / 2,
                                 titles->height() / 2));
    };
    // The first click sorts by code and the second turns the order round: T04, T03, T02, T01. The
    // ticks have to travel with their drugs, which is why 头孢克肟 still carries its mark in third
    // place.
    clickTitle(2);
    clickTitle(2);
    EXPECT_EQ(names(), (QStringList{QStringLiteral("布洛芬"), QStringLiteral("阿奇霉素"), QStringLiteral("头孢克肟✓"),
                                    QStringLiteral("阿莫西林")}));
    clickTitle(2);
    EXPECT_EQ(names().first(), QStringLiteral("阿莫西林"));

    // 过滤 on the name: the drugs with "阿".
    grid->setCurrentIndex(grid->model()->index(0, 1));
    // The handler works the dialog in the user's place: FormShow prepares it, the text is set
    // after that, and BtnOKClick takes it over before Accepted is returned. A dialog of another
    // type gives 0, the value of Rejected, and the filter then has no effect.
    dialogs.expect(QStringLiteral("FrmLookFor_GridEh"), [](QWidget* d) {
        auto* f = qobject_cast<TFrmLookFor_GridEh*>(d);
        if (!f)
            return 0;
        f->FormShow();
        Find<QLineEdit>(f, "EdtString")->setText(QStringLiteral("阿"));
        f->BtnOKClick();
        return int(QDialog::Accepted);
    });
    click(Find<QToolButton>(w, "TBtnFilter"));
    EXPECT_EQ(names(), (QStringList{QStringLiteral("阿莫西林"), QStringLiteral("阿奇霉素")}));
    click(Find<QToolButton>(w, "DBNavLast"));
    EXPECT_EQ(s(current()), "阿奇霉素") << "the navigator stays among the rows shown";

    // 保存 walks the shown rows only: 头孢克肟, hidden, stays on the list.
    tickByClick(w, 0);
    click(Find<QToolButton>(w, "TBtnSave"));
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("保存成功!"));
    EXPECT_EQ(s(listOf("KSQXH0=0 and YSQXH0=1001")), "90001,90002");

    // 打印: the rows shown under the drug list's titles.
    TGridData printed;
    // Copies the print data out of the dialog and cancels it; the data is checked after the click
    // has returned.
    dialogs.expect(QStringLiteral("TfrmPrintGrid"), [&](QWidget* d) {
        printed = qobject_cast<TfrmPrintGrid*>(d)->Data();
        return int(QDialog::Rejected);
    });
    click(Find<QToolButton>(w, "TBtnPrint"));
    EXPECT_EQ(s(printed.Title), s(Login().HospitalName + QStringLiteral("药品信息")));
    // The subtitle is put together from the filter boxes as they stand when 打印 is pressed, hence
    // <全部> and not the class chosen at the start.
    EXPECT_EQ(s(printed.SubTitle), "药理类别:<全部>    剂型:片剂");
    // The date comes from ServerNow, so the expected text is built from the same source and not
    // from the local clock.
    EXPECT_EQ(s(printed.Footer), s(QStringLiteral("操作员:") + Login().CurEmpName + QStringLiteral("        打印日期：") +
                                    ServerNow().date().toString(QStringLiteral("yyyy-MM-dd"))));
    EXPECT_EQ(s(printed.PageHead), "第: &[Page] 页");
    EXPECT_EQ(printed.Grid.data(), static_cast<QWidget*>(grid));
    EXPECT_EQ(grid->model()->rowCount(), 2) << "what is printed is what is shown";

    // 刷新 shows every drug again, as stored.
    click(Find<QToolButton>(w, "TBtnRefresh"));
    // All four drugs are back in code order, and the ticks are those in the table: 90001 from the
    // last save and 90002 from the given row.
    EXPECT_EQ(names(), (QStringList{QStringLiteral("阿莫西林✓"), QStringLiteral("头孢克肟✓"), QStringLiteral("阿奇霉素"),
                                    QStringLiteral("布洛芬")}));

    // 选项: the column chooser takes 五笔码 away.
    dialogs.expect(QStringLiteral("DBgridEhAgentDialog"), [w](QWidget*) {
        auto* agent = Find<TDBgridEhAgent>(w, "DBgridEhAgent1");
        QListWidget* chosen = agent->chosenList();
        // The comparison sets the selection of each entry, so anything selected before is cleared
        // and MoveLeft takes away 五笔码 alone.
        for (int i = 0; i < chosen->count(); ++i)
            chosen->item(i)->setSelected(chosen->item(i)->text() == QStringLiteral("五笔码"));
        agent->MoveLeft();
        return int(QDialog::Accepted);
    });
    click(Find<QToolButton>(w, "TBtnSelect"));
    // Column 4 is checked too, to show that the choice hit the right column and not its neighbour.
    EXPECT_TRUE(grid->isColumnHidden(5));
    EXPECT_FALSE(grid->isColumnHidden(4));
    EXPECT_EQ(dialogs.pending(), 0u);
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(CommonDrugListsTest, TheDepartmentsRemoveAllTakesOffOnlyItsShownDrugs)
{
    // Drug 90001 is on the department's list and on the doctor's, so a removal that ignored the
    // owner would show. 90004 lies outside the filter the window starts with.
    given(QStringLiteral("insert into ys_cyymx0 (CYYID0, KSQXH0, YSQXH0, YPNM00) values "
                         "(nextval('SQ_YS_CYYMX0_CYYID0'), 101, 0, 90001), "
                         "(nextval('SQ_YS_CYYMX0_CYYID0'), 101, 0, 90004), "
                         "(nextval('SQ_YS_CYYMX0_CYYID0'), 0, 1001, 90001)"));
    auto* w = open<TfrmYs_SzKscyyp>();
    EXPECT_EQ(s(w->windowTitle()), "设置科室常用药品维护");
    EXPECT_EQ(shown(w).first(), QStringLiteral("阿莫西林✓"));
    // No comes first, while both rows are still there to be lost; the same button is then pressed
    // again with Yes.
    boxes.answer(IMessageBoxes::No);
    click(Find<QToolButton>(w, "TBtnDelete"));
    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("是否将显示的所有药品不作为常用药品？"));
    EXPECT_EQ(s(listOf("KSQXH0=101")), "90001,90004");
    boxes.answer(IMessageBoxes::Yes);
    click(Find<QToolButton>(w, "TBtnDelete"));
    boxes.take();
    EXPECT_EQ(s(listOf("KSQXH0=101")), "90004") << "布洛芬 is not shown under 抗感染药";
    EXPECT_EQ(s(listOf("YSQXH0=1001")), "90001") << "the doctor's own list is another list";
    // The grid has to follow the table: after the removal none of the rows shown may still be
    // ticked.
    EXPECT_EQ(shown(w).filter(QStringLiteral("✓")).size(), 0);
    EXPECT_FALSE(db.inTransaction());
}

}  // namespace

namespace {

// "中药织袋维护": the herbal class only, the drugs ticked kept in XT_zdsz00 (no owner), the
// questions of its own; the doctors' lists are not touched.
TEST_F(CommonDrugListsTest, TheDecoctionBagKeepsTheTickedHerbalDrugs)
{
    // SetUp does not empty XT_zdsz00, so this is done here before the single starting row is
    // inserted.
    given(QStringLiteral("delete from XT_zdsz00"));
    // The number lies in the range that SetUp clears, so the extra drug does not get in the way of
    // a later test.
    given(QStringLiteral("insert into BM_YD0000 (YPNM00, YPBM00, YPMC00, LBBH00) values (90006, 'T06', '黄芪', '2')"));
    given(QStringLiteral("insert into XT_zdsz00 (YPNM00) values (90006)"));
    auto* w = open<TfrmYs_zyzdwh>();
    auto* classes = Find<QComboBox>(w, "ECmb_YPLB");
    EXPECT_EQ(s(w->windowTitle()), "中药织袋维护");
    // The other windows offer 西药 as well; here the choice is narrowed to the one herbal class
    // although both are in the table.
    EXPECT_EQ(classes->count(), 1);
    EXPECT_EQ(s(classes->currentText()), "中药");
    EXPECT_EQ(shown(w), (QStringList{QStringLiteral("当归"), QStringLiteral("黄芪✓")})) << "by drug code";

    // Swaps the two ticks: 黄芪 loses the one it was loaded with and 当归 gets one. The save must
    // therefore both delete 90006 and insert 90005.
    tickByClick(w, 1);
    tickByClick(w, 0);
    click(Find<QToolButton>(w, "TBtnSave"));
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("保存成功!"));
    // string_agg with its own order by turns the table into one text with a fixed order, so a
    // single cell is enough to compare the whole list.
    EXPECT_EQ(s(cell(QStringLiteral("select string_agg(YPNM00::text, ',' order by YPNM00) from XT_zdsz00"))), "90005");

    // Collects the texts of the boxes in the order they appeared and empties the store, so the
    // next call sees only the boxes of the next click.
    const auto texts = [this] {
        QStringList t;
        for (const auto& b : boxes.take())
            t << b.text;
        return t;
    };
    // 90005 is already stored and only 90006 is new, so the result also shows that Select all does
    // not enter a drug twice.
    boxes.answer(IMessageBoxes::Yes);
    click(Find<QToolButton>(w, "TBtnAdd"));
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("是否将显示的所有药品选中？"), QStringLiteral("保存成功!")}));
    EXPECT_EQ(s(cell(QStringLiteral("select string_agg(YPNM00::text, ',' order by YPNM00) from XT_zdsz00"))),
              "90005,90006");
    boxes.answer(IMessageBoxes::Yes);
    click(Find<QToolButton>(w, "TBtnDelete"));
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("是否将显示的所有药品选中删除？"), QStringLiteral("保存成功!")}));
    EXPECT_EQ(cell(QStringLiteral("select count(*) from XT_zdsz00")), QStringLiteral("0"));
    // SetUp emptied ys_cyymx0 and this test gives it no rows, so 0 proves that the window wrote
    // nothing there.
    EXPECT_EQ(cell(QStringLiteral("select count(*) from ys_cyymx0")), QStringLiteral("0"));
    EXPECT_FALSE(db.inTransaction());
}

}  // namespace
