// "药典查询", "新药查询" and "药品库存量查询": which drugs and which stock rows the class
// filters let through, the self-pay columns, the picture, the notes of the current drug,
// the drug store's rows and the title sort, as the user drives the windows.
#include "DictionaryFixture.h"
#include "core_ui/OutsideLinks.h"
#include "core_ui/WindowRegistry.h"
#include "dictionaries/DrugQueries.h"
#include "dictionaries/DrugQueryWindows.h"
#include "dictionaries/SimpleDictionaries.h"
#include "support/NavigatorClicks.h"
#include "support/FindWidget.h"
#include "support/QtPrinters.h"
#include "support/TestText.h"
#include "widgets/CachedRowsModel.h"
#include "widgets/GridRoutines.h"

#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>

namespace {

// Classes 西药 (0), 中药 (2); pharmacological classes 抗感染药 01 with 青霉素类 0101 under it,
// 解热镇痛药 02, 补益药 21; forms 片剂 01, 注射剂 02, 饮片 21.
// Drugs: 8801 阿莫西林胶囊 (0/0101/01, aliases 阿莫仙 and 再林, new, notes, picture
// " amx.jpg "), 8802 布洛芬片 (0/02/01), 8803 停用片 (0/02/01, stopped, new), 8804 黄芪
// (2/21/21, new), 8805 无剂型药 (0/02, no form), 8806 零比率 (0/02/01, inpatient ratio 0).
// Self-pay classes of fee class 3: 测职工 (Q1; 8801 at 10%), 测居民 (Q2), 测子类 (a sub-class of
// Q1, not a column). Pharmacy 301 西药房 keeps 8801 (100 base units, 20 reserved, limit 30),
// 8802 (stopped while stock is taken), 8806; 302 测药库 (the drug store) keeps 3 stock units
// of 8801; 303 撤销房 is cancelled.
class DrugDictionaryQuery : public DictionaryFixture {
protected:
    void SetUp() override
    {
        DictionaryFixture::SetUp();
        // The inserts use fixed keys, so leftovers of an earlier run are removed first.
        removeOwnRows();
        given("insert into BM_YPLB00 (LBBH00, LBMC00) values ('0', '西药'), ('2', '中药')");
        given("insert into BM_YPYL00 (YLBH00, YLMC00, LBBH00) values ('01', '抗感染药', '0'), ('0101', '青霉素类', '0'), "
              "('02', '解热镇痛药', '0'), ('21', '补益药', '2')");
        given("insert into BM_YPJX00 (JXBH00, JXMC00, LBBH00) values ('01', '片剂', '0'), ('02', '注射剂', '0'), "
              "('21', '饮片', '2')");
        // The figures are picked for the stock tests: 8801 has LSJ000 12.5, K2J000 20 and Z2J000
        // 10, which gives 12.5 / 20 * 10 = 6.25 for a 板. 8806 has Z2J000 0, so nothing can be
        // divided by it. The blanks around amx.jpg are there to be trimmed.
        given("insert into BM_YD0000 (YPNM00, YPBM00, YPMC00, YPGG00, LBBH00, YLBH00, JXBH00, TZRQ00, QYRQ00, SFXY00, "
              "YPSYSM, TPWJMC, LSJ000, K2J000, Z2J000, ZYFYDW, KCDW00, MZDJ00) values "
              "(8801, 'A8801', '阿莫西林胶囊', '0.25g', '0', '0101', '01', null, '20260101', '1', '口服，一日三次', "
              "' amx.jpg ', 12.5, 20, 10, '板', '盒', '0'), "
              "(8802, 'A8802', '布洛芬片', '0.2g', '0', '02', '01', null, null, '0', '止痛', null, 8, 10, 10, '片', "
              "'盒', '1'), "
              "(8803, 'A8803', '停用片', '', '0', '02', '01', '20200101', null, '1', '', null, 1, 1, 1, '片', '盒', '0'), "
              "(8804, 'A8804', '黄芪', '', '2', '21', '21', null, null, '1', '补气', null, 80, 1000, 1000, 'g', 'kg', "
              "'0'), "
              "(8805, 'A8805', '无剂型药', '', '0', '02', null, null, null, '0', '', null, 1, 1, 1, '片', '盒', '0'), "
              "(8806, 'A8806', '零比率', '', '0', '02', '01', null, null, '0', '', null, 1, 1, 0, '片', '盒', '0')");
        given("insert into BM_YPBM00 (YPNM00, BMMC00) values (8801, '阿莫仙'), (8801, '再林')");
        // Q1 and Q2 carry their own code in YBZXLB, while Q3 carries Q1. That is what makes Q3 the
        // sub-class.
        given("insert into IC_YBBRLB (FBBH00, YBLB00, YBMC00, YBZXLB) values ('3', 'Q1', '测职工', 'Q1'), "
              "('3', 'Q2', '测居民', 'Q2'), ('3', 'Q3', '测子类', 'Q1')");
        // Only Q1 gets a share for 8801, so the Q2 column has to stay null.
        given("insert into BM_YBSFDY (SFYP00, SFXMID, YBZXLB, FBBH00, ZFBL00) values ('Y', 8801, 'Q1', '3', 0.1)");
        // 303 differs from 301 in CZBZ00 alone apart from number and name, so its absence from the
        // list comes from that mark.
        given("insert into BM_BMBM00 (BMBH00, BMMC00, BMXZ00, FLAG00, CZBZ00) values (301, '西药房', '2', '1', '0'), "
              "(302, '测药库', '6', '1', '0'), (303, '撤销房', '2', '1', '2')");
        // Quantities are in base units here; the window divides them by Z2J000. SFZTPD is 1 for
        // 8802 only, the row shown as 停用.
        given("insert into YF_YPKCXX (YFBMBH, YPNM00, SJKCSL, YKKCSL, KCXX00, SFZTPD, PDXH00) values "
              "(301, 8801, 100, 20, 30, '0', '1'), (301, 8802, 50, 0, 0, '1', '1'), (301, 8806, 5, 0, 0, '0', '1')");
        // This 3 is in K2J000 units, unlike the pharmacy's base units above.
        given("insert into YK_YPKCXX (YKBMBH, YPNM00, KCSL00) values (302, 8801, 3)");
    }
    void TearDown() override
    {
        removeOwnRows();
        // The picture test installs an opener that refers to a local list of its own. That list is
        // gone by now, so the opener must not stay behind for a later test.
        SetWebAddressOpener({});
        DictionaryFixture::TearDown();
    }
    void removeOwnRows()
    {
        // The three class and form tables are emptied whole, since the combo boxes list their
        // contents and the tests count the entries. The other tables lose only the rows with this
        // suite's keys. Removing YS_SFXSYKYPKC keeps the drug store from showing up in the next
        // test.
        for (const char* sql :
             {"delete from YK_YPKCXX where YPNM00 between 8801 and 8806", "delete from YF_YPKCXX where YPNM00 between 8801 and 8806",
              "delete from BM_BMBM00 where BMBH00 between 301 and 303", "delete from BM_YBSFDY where SFXMID = 8801",
              "delete from IC_YBBRLB where YBLB00 in ('Q1', 'Q2', 'Q3')", "delete from BM_YPBM00 where YPNM00 = 8801",
              "delete from BM_YD0000 where YPNM00 between 8801 and 8806", "delete from BM_YPJX00", "delete from BM_YPYL00",
              "delete from BM_YPLB00", "delete from XT_XTCS00 where NAME00 = 'YS_SFXSYKYPKC'"})
            db.exec(QString::fromUtf8(sql));
        db.commit();
    }
    // Values are trimmed, so blanks that pad a database column do not matter. A null comes out as
    // an empty text.
    static QStringList column(const CachedRowsModel* rows, const char* field)
    {
        QStringList out;
        for (int r = 0; r < rows->rowCount(); ++r)
            out << rows->text(r, QString::fromLatin1(field)).trimmed();
        return out;
    }
    static QStringList titles(const CachedRowsModel* rows)
    {
        QStringList out;
        for (int c = 0; c < rows->columnCount(); ++c)
            out << rows->headerData(c, Qt::Horizontal).toString();
        return out;
    }
    // The entry must exist; a failed assertion leaves only this helper, and the test itself goes
    // on. Choosing the entry that is already current changes no index, so the combo box reports no
    // change and nothing is reloaded for it.
    static void choose(QComboBox* box, const char* text)
    {
        const int i = box->findText(u(text));
        ASSERT_GE(i, 0) << text;
        box->setCurrentIndex(i);
    }
};

TEST_F(DrugDictionaryQuery, TheCompendiumByClassWithAliasesAndSelfPayShares)
{
    // Set before the window opens, since the self-pay columns are expected right after. The
    // fixture resets the parameters before the next test.
    WsParams.YS_YDCXYBZFBL = true;
    auto* w = open<TfrmYs_YDCX>();
    auto* grid = Find<DictGrid>(w, "DBGridEh1");
    auto* notes = Find<QPlainTextEdit>(w, "MemoYPSYSM");
    auto* classes = Find<QComboBox>(w, "ECmb_YPLB");
    auto* pharm = Find<QComboBox>(w, "ECmb_YPYL");
    EXPECT_EQ(s(w->windowTitle()), "药典查询");
    EXPECT_EQ(classes->currentText(), u("西药")) << "the first class, no entry for all";
    // The entry for all stands last here, whereas the new-drug window has it first.
    EXPECT_EQ(pharm->itemText(pharm->count() - 1), u("<全部>"));
    EXPECT_EQ(pharm->currentText(), u("抗感染药"));
    EXPECT_FALSE(Find<QToolButton>(w, "TBtnHelp")->isVisible());
    EXPECT_TRUE(titles(w->Rows()).contains(u("自付比率|测职工")));
    EXPECT_TRUE(titles(w->Rows()).contains(u("自付比率|测居民")));
    EXPECT_FALSE(titles(w->Rows()).contains(u("自付比率|测子类"))) << "a sub-class has no column";
    // 抗感染药 with every form: the penicillin under it, once per alias.
    choose(Find<QComboBox>(w, "ECmb_YPJX"), "<全部>");
    // 8801 belongs to 0101 and is found under 01, because a class takes in the codes that begin
    // with its own. Its two aliases make two rows.
    EXPECT_EQ(column(w->Rows(), "YPMC00"), (QStringList{u("阿莫西林胶囊"), u("阿莫西林胶囊")}));
    EXPECT_EQ(column(w->Rows(), "BMMC00"), (QStringList{u("再林"), u("阿莫仙")}));
    // Field 0 belongs to Q1, where 0.1 was stored. Field 1 belongs to Q2, which has no share and
    // must be null, not 0.
    EXPECT_EQ(w->Rows()->value(0, SelfPayField(0)).toDouble(), 0.1);
    EXPECT_TRUE(w->Rows()->value(0, SelfPayField(1)).isNull());
    EXPECT_EQ(notes->toPlainText(), u("口服，一日三次"));
    // Two blanks follow the code and one follows the name.
    EXPECT_EQ(Find<QLabel>(w, "LblYPMC")->text(), u("A8801  阿莫西林胶囊 0.25g"));
    // Every pharmacological class: the stopped drug never shows; a drug without a form does.
    choose(pharm, "<全部>");
    // 8801 comes twice for its aliases, 8803 is stopped and 8804 belongs to 中药, which leaves five
    // rows.
    EXPECT_EQ(column(w->Rows(), "YPBM00"), (QStringList{"A8801", "A8801", "A8802", "A8805", "A8806"}));
    // Over five rows the landings are the last (4), one back (3), the first (0) and one on (1).
    EXPECT_EQ(NavigatorLandings(w, grid), (QList<int>{4, 3, 0, 1})) << "the record navigator";
    // Enter moves to the next row and shows its notes.
    grid->setFocus();
    // Row 1 is the second alias of 8801. Starting there, Enter reaches 8802 in row 2, whose notes
    // differ, so a stale text would be noticed.
    grid->GoTo(1, 0);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->currentIndex().row(), 2);
    EXPECT_EQ(notes->toPlainText(), u("止痛"));
    // 中药.
    choose(classes, "中药");
    // Changing the class refills the pharmacological list and selects its first entry, which in
    // turn decides the rows below.
    EXPECT_EQ(pharm->currentText(), u("补益药"));
    EXPECT_EQ(column(w->Rows(), "YPMC00"), (QStringList{u("黄芪")}));
}

TEST_F(DrugDictionaryQuery, WithoutTheParameterTheCompendiumHasNoSelfPayColumns)
{
    // The parameter is left as the fixture's reset put it, which is off.
    auto* w = open<TfrmYs_YDCX>();
    EXPECT_TRUE(w->SelfPayClasses.isEmpty());
    for (const QString& t : titles(w->Rows()))
        EXPECT_FALSE(t.startsWith(u("自付比率"))) << t.toStdString();
}

TEST_F(DrugDictionaryQuery, ThePictureOpensThePrefixJoinedToTheFileName)
{
    QList<QUrl> opened;
    SetWebAddressOpener([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    auto* w = open<TfrmYs_YDCX>();
    auto* picture = Find<QToolButton>(w, "TbtnPicture");
    // The picture belongs to the current row, so the first row has to be 8801. value(0) gives an
    // empty text when there are no rows, which fails the check without reading past the end.
    ASSERT_EQ(column(w->Rows(), "YPBM00").value(0), "A8801");
    Find<DictGrid>(w, "DBGridEh1")->GoTo(0, 0);
    // No prefix configured.
    click(picture);
    boxes.expectOne(IMessageBoxes::Warning, u("还未在数据库中配置药品图文的地址！"));
    EXPECT_TRUE(opened.isEmpty());
    // The prefix changes while the window stays open, so it is read at each click. The file name
    // is trimmed and then appended as it is: a path with its slash, one without, and a web
    // address.
    WsParams.YK_YWSCTP_BCLJ = QStringLiteral("/srv/pics/");
    click(picture);
    WsParams.YK_YWSCTP_BCLJ = QStringLiteral("/srv/pics");
    click(picture);
    WsParams.YK_YWSCTP_BCLJ = QStringLiteral("http://pics.example/ypt/");
    click(picture);
    // The count is asserted first because the lines below index the list.
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened[0].toLocalFile(), "/srv/pics/amx.jpg");
    EXPECT_EQ(opened[1].toLocalFile(), "/srv/picsamx.jpg") << "no separator is put in";
    EXPECT_EQ(opened[2].toString(), "http://pics.example/ypt/amx.jpg");
}

TEST_F(DrugDictionaryQuery, NewDrugsStoppedOnesTooWithTheNotesOfTheCurrentOne)
{
    auto* w = open<TfrmYs_YDXYCX>();
    auto* grid = Find<DictGrid>(w, "DBGridEh1");
    auto* notes = Find<QPlainTextEdit>(w, "MemoYPSYSM");
    auto* classes = Find<QComboBox>(w, "ECmb_YPLB");
    auto* pharm = Find<QComboBox>(w, "ECmb_YPYL");
    // The title ends in a blank, and the comparison is exact.
    EXPECT_EQ(s(w->windowTitle()), "新药查询 ");
    EXPECT_EQ(classes->currentText(), u("<全部>"));
    EXPECT_EQ(pharm->itemText(0), u("<全部>"));
    // Four pharmacological classes and the entry for all.
    EXPECT_EQ(pharm->count(), 5) << "every pharmacological class under <全部>";
    // SFXY00 is 1 for these three. 8803 is listed although it is stopped, and 8801 comes once,
    // without a row for each alias.
    EXPECT_EQ(column(w->Rows(), "YPBM00"), (QStringList{"A8801", "A8803", "A8804"}));
    // Three rows: the last (2), one back (1), the first (0), one on (1).
    EXPECT_EQ(NavigatorLandings(w, grid), (QList<int>{2, 1, 0, 1})) << "the record navigator";
    grid->GoTo(0, 0);
    EXPECT_EQ(notes->toPlainText(), u("口服，一日三次"));
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Down);
    // 8803 has empty notes, so the text of 8801 must be cleared when the row changes.
    EXPECT_TRUE(notes->toPlainText().isEmpty());
    // The wheel turned towards the user steps down a row.
    QWheelEvent wheel(QPointF(10, 10), grid->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // The event goes to the viewport, where a scroll area receives the wheel. One notch of -120
    // moves from row 1 to row 2, which is 8804.
    QApplication::sendEvent(grid->viewport(), &wheel);
    EXPECT_EQ(grid->currentIndex().row(), 2);
    EXPECT_EQ(notes->toPlainText(), u("补气"));
    choose(classes, "西药");
    // 01, 0101 and 02 belong to 西药; with the entry for all that makes four.
    EXPECT_EQ(pharm->count(), 4);
    EXPECT_EQ(column(w->Rows(), "YPBM00"), (QStringList{"A8801", "A8803"}));
    choose(pharm, "抗感染药");
    // 01 matches 0101 of 8801 but not 02 of 8803.
    EXPECT_EQ(column(w->Rows(), "YPBM00"), (QStringList{"A8801"})) << "a class code takes the codes it begins";
}

TEST_F(DrugDictionaryQuery, StockOfThePharmaciesAndTheDrugStoreWhenConfigured)
{
    auto* w = open<TfrmBq_QueryYpkc>();
    auto* grid = Find<DictGrid>(w, "DBGridEh1");
    auto* stores = Find<QComboBox>(w, "ECmb_YF");
    EXPECT_EQ(s(w->windowTitle()), "药品库存量查询");
    // No store is chosen at first; the rows are checked only after one has been picked.
    EXPECT_EQ(stores->currentText(), QString());
    EXPECT_GE(stores->findText(u("西药房")), 0);
    EXPECT_EQ(stores->findText(u("测药库")), -1) << "no drug store without YS_SFXSYKYPKC";
    EXPECT_EQ(stores->findText(u("撤销房")), -1);
    choose(stores, "西药房");
    // By name (in the database's byte order of the names).
    EXPECT_EQ(column(w->Rows(), "YPMC00"), (QStringList{u("布洛芬片"), u("阿莫西林胶囊"), u("零比率")}));
    // Row 1 is 8801, whose Z2J000 is 10: 100 gives 10, the reserved 20 gives 2 and the limit of 30
    // gives 3.
    EXPECT_EQ(column(w->Rows(), "KCSL00").value(1).toDouble(), 10.0) << "100 base units in tens";
    EXPECT_EQ(column(w->Rows(), "YKKCSL").value(1).toDouble(), 2.0);
    EXPECT_EQ(column(w->Rows(), "KCXX00").value(1).toDouble(), 3.0);
    EXPECT_EQ(column(w->Rows(), "LSJ000").value(1).toDouble(), 6.25) << "12.5 a box of 20, a strip of 10";
    EXPECT_EQ(column(w->Rows(), "SYBZ00"), (QStringList{u("停用"), u("使用"), u("使用")}));
    // 8802 is the one drug of the three with MZDJ00 1.
    EXPECT_EQ(column(w->Rows(), "SFMZYP"), (QStringList{u("是"), u("否"), u("否")}));
    // Again three rows: the last, one back, the first and one on.
    EXPECT_EQ(NavigatorLandings(w, grid), (QList<int>{2, 1, 0, 1})) << "the record navigator";
    EXPECT_EQ(column(w->Rows(), "KCSL00").value(2), QString()) << "a ratio of 0 leaves the stock empty";
    // Only the stopped row has a colour of its own. The others return no valid colour, so the view
    // uses its default.
    EXPECT_EQ(w->Rows()->data(w->Rows()->index(0, 0), Qt::ForegroundRole).value<QColor>(), DelphiColour(2583010));
    EXPECT_FALSE(w->Rows()->data(w->Rows()->index(1, 0), Qt::ForegroundRole).value<QColor>().isValid());

    // Three clicks on a title: ascending, descending, back to the order by name.
    const int stock = w->Rows()->columnOf(QStringLiteral("KCSL00"));
    // The stocks are 5 for 8802, 10 for 8801 and empty for 8806. 5 comes before 10, so they are
    // compared as numbers and not as texts, and the empty one goes last.
    w->TitleClick(stock);
    EXPECT_EQ(column(w->Rows(), "YPMC00"), (QStringList{u("布洛芬片"), u("阿莫西林胶囊"), u("零比率")}));
    EXPECT_EQ(GridTitleMarker(grid, stock), smDownEh);
    w->TitleClick(stock);
    // Descending is the exact reverse, so the empty stock now comes first.
    EXPECT_EQ(column(w->Rows(), "YPMC00"), (QStringList{u("零比率"), u("阿莫西林胶囊"), u("布洛芬片")}));
    EXPECT_EQ(GridTitleMarker(grid, stock), smUpEh);
    w->TitleClick(stock);
    // The order by name happens to equal the ascending one for these rows. Only the missing marker
    // tells this state from the first click.
    EXPECT_EQ(column(w->Rows(), "YPMC00"), (QStringList{u("布洛芬片"), u("阿莫西林胶囊"), u("零比率")}));
    EXPECT_EQ(GridTitleMarker(grid, stock), gmNone);

    // A class narrows the lists and the rows.
    choose(Find<QComboBox>(w, "ECmb_LB"), "中药");
    // 补益药 and one more entry.
    EXPECT_EQ(Find<QComboBox>(w, "ECmb_YL")->count(), 2);
    // 8804 is the only 中药 drug and has no stock row, so the grid is empty.
    EXPECT_EQ(w->Rows()->rowCount(), 0);
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(DrugDictionaryQuery, TheDrugStoreIsOfferedAndListedWhenConfigured)
{
    // The parameter is committed before the window opens, because the list of stores is read
    // without any further action. removeOwnRows takes it out again.
    given("insert into XT_XTCS00 (NAME00, VALUE0) values ('YS_SFXSYKYPKC', 'Y')");
    auto* w = open<TfrmBq_QueryYpkc>();
    auto* stores = Find<QComboBox>(w, "ECmb_YF");
    ASSERT_GE(stores->findText(u("测药库")), 0);
    choose(stores, "测药库");
    EXPECT_EQ(column(w->Rows(), "YPMC00"), (QStringList{u("阿莫西林胶囊")}));
    // The store's stock goes through both ratios: 3 * 20 / 10 = 6.
    EXPECT_EQ(column(w->Rows(), "KCSL00").value(0).toDouble(), 6.0) << "3 boxes of 20 in strips of 10";
    EXPECT_EQ(column(w->Rows(), "SYBZ00").value(0), u("使用"));
}

TEST_F(DrugDictionaryQuery, TheMenuCommandsFindTheirWindows)
{
    // Emptied first, so that the names found below can only come from RegisterDictionaryWindows.
    ClearWindowRegistry();
    RegisterDictionaryWindows();
    // Two of these names differ in letter case from the classes opened above. The lookup has to
    // succeed with the spelling given here.
    for (const char* name : {"TfrmYs_YDCX", "TfrmYS_ydxycx", "TfrmBQ_QueryYpkc"})
        EXPECT_TRUE(IsWindowClassRegistered(QString::fromLatin1(name))) << name;
    // The registry is shared by the whole program, so no entry is left for later tests.
    ClearWindowRegistry();
}

}  // namespace
