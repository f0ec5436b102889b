// The TCM dictionaries and their aliases, driven as a user drives them: a typed code and
// name with its initials, the western disease from the ICD lookup, a used code refused
// with the window's message, a code deleted in browse by its key whatever characters it
// has, and what the encounter's TCM pickers then offer.
#include "support/TestText.h"
#include "DictionaryFixture.h"
#include "dictionaries/TcmDictionaries.h"
#include "widgets/GridFilter.h"
#include "widgets/InputEditBDE.h"
#include "support/FindWidget.h"

#include <QHeaderView>

namespace {

class TcmDictionariesTest : public DictionaryFixture {
protected:
    void SetUp() override
    {
        DictionaryFixture::SetUp();
        for (const char* t : {"BM_ZYJBBM", "BM_ZYZHBM", "BM_ZYZFBM", "BM_ZYJB00", "BM_ZYZH00", "BM_ZYZF00"})
            db.exec(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        db.exec(QStringLiteral("insert into XT_ICD900 (ICD900, JBMC00, PYSM00, WBSM00, SFYX00) values "
                               "('R05', '咳嗽', 'ks', 'kk', '1') on conflict do nothing"));
        db.exec(QStringLiteral("insert into BM_YGBM00 (YGBH00, ZWXM00) values (1001, '张明') on conflict do nothing"));
        db.commit();
    }
    void TearDown() override
    {
        for (const char* t : {"BM_ZYJBBM", "BM_ZYZHBM", "BM_ZYZFBM", "BM_ZYJB00", "BM_ZYZH00", "BM_ZYZF00"})
            db.exec(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        db.commit();
        DictionaryFixture::TearDown();
    }
    // A letter on the lookup column opens the lookup with it; the rest goes into its list.
    static void choose(TcmDictWindow* w, int row, int column, const QString& initials)
    {
        FindOnly<DictGrid>(w)->GoTo(row, column);
        FindOnly<DictGrid>(w)->setFocus();
        const char first = initials.at(0).toLatin1();
        QTest::keyPress(FindOnly<DictGrid>(w), first);
        QTest::keyRelease(QApplication::focusWidget(), first);
        QCoreApplication::processEvents();
        TfrmdisplayinputBDE* hint = w->LookupEdit->hintWindow();
        ASSERT_TRUE(hint->isVisible());
        hint->setInputField(svPYM);
        QTest::keyClicks(hint->SearchEdit(), initials.mid(1));
        ASSERT_GE(hint->rowCount(), 1);
        QTest::keyClick(hint->SearchEdit(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }
};

TEST_F(TcmDictionariesTest, ADiseaseIsStoredWithItsWesternCodeAndOfferedToThePickers)
{
    auto* w = open<TfrmYs_Zyjbzdwh>();
    EXPECT_EQ(s(w->windowTitle()), "中医疾病编码字典维护");
    click(Find<QToolButton>(w, "TBtnAdd"));
    EXPECT_EQ(s(w->Model()->data(w->Model()->index(0, 4)).toString()), "否") << "an entry, not a heading";
    EXPECT_EQ(s(w->Model()->data(w->Model()->index(0, 5)).toString()), "是") << "valid";
    typeCell(FindOnly<DictGrid>(w), 0, 0, QStringLiteral("ZJ-1.2"), false);
    typeCell(FindOnly<DictGrid>(w), 0, 1, QStringLiteral("咳嗽病"), false);
    EXPECT_EQ(s(w->Model()->text(0, "PYSM00")), "ksb");
    choose(w, 0, 6, QStringLiteral("ks"));
    EXPECT_EQ(s(w->Model()->text(0, "XYJBMC")), "咳嗽");
    EXPECT_EQ(s(w->Model()->text(0, "ICD100")), "R05");
    EXPECT_EQ(w->CurrentRow(), 1) << "a chosen western disease moves on to a new row";
    click(Find<QToolButton>(w, "TBtnSave"));
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(w->FState, QStringLiteral("SAVE"));
    EXPECT_EQ(s(cell(QStringLiteral("select JBBH00 || '|' || JBMC00 || '|' || ICD100 || '|' || PYSM00 "
                                    "from VW_BM_ZYJBZD where JBMC00='咳嗽病'"))),
              "ZJ-1.2|咳嗽病|R05|ksb")
        << "what the encounter's picker reads";

    // A heading is kept but not offered.
    click(Find<QToolButton>(w, "TBtnEdit"));
    pickCell(FindOnly<DictGrid>(w), 0, 4, QStringLiteral("是"));
    click(Find<QToolButton>(w, "TBtnSave"));
    EXPECT_EQ(cell(QStringLiteral("select count(*) from VW_BM_ZYJBZD where JBMC00='咳嗽病'")), QStringLiteral("0"));

    // Deleted in browse by its code, letters, hyphen and dot and all.
    boxes.answer(IMessageBoxes::Yes);
    click(Find<QToolButton>(w, "TBtnDelete"));
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(s(shown[0].text), "您确定要删除吗？");
    EXPECT_EQ(s(shown[1].text), "删除成功!");
    EXPECT_EQ(count(QStringLiteral("BM_ZYJB00")), 0);
    EXPECT_FALSE(db.inTransaction());
}

// A code or an alias used already, and a code left out: the database refuses, the window
// names it in its own words and keeps everything of the save out.
TEST_F(TcmDictionariesTest, UsedAndMissingKeysAreRefusedWithTheWindowsWords)
{
    given(QStringLiteral("insert into BM_ZYZH00 (ZHBH00, ZHMC00, PYSM00, SYBZ00, LBBZ00) values ('ZH01', '风寒束表', 'fhsb', '1', '0')"));
    given(QStringLiteral("insert into BM_ZYZHBM (ZHBMMC, ZHBH00, SYBZ00, CJRBH0) values ('风寒', 'ZH01', '1', 1002)"));
    struct Case {
        const char* what;
        bool alias;
        const char* key;
        const char* message;
    };
    const Case cases[] = {
        {"a used code", false, "ZH01", "证候代码全院唯一，不能重复！"},
        {"no code", false, "", "证候代码,中医证候名称,是否有效,是否类别不能为空！"},
        {"a used alias", true, "风寒", "中医证候别名不能重复！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TcmDictWindow* w = c.alias ? static_cast<TcmDictWindow*>(open<TfrmYs_Zyzhbmwh>())
                                    : static_cast<TcmDictWindow*>(open<TfrmYs_Zyzhzdwh>());
        click(Find<QToolButton>(w, "TBtnAdd"));
        const int r = w->Model()->rowCount() - 1;
        if (c.alias) {
            typeCell(FindOnly<DictGrid>(w), r, 0, QString::fromUtf8(c.key), false);
            choose(w, r, 4, QStringLiteral("fh"));
        } else {
            if (*c.key)
                typeCell(FindOnly<DictGrid>(w), r, 0, QLatin1String(c.key), false);
            typeCell(FindOnly<DictGrid>(w), r, 1, QStringLiteral("风热犯表"), false);
        }
        click(Find<QToolButton>(w, "TBtnSave"));
        boxes.expectDetail(QString::fromUtf8(c.message));
        EXPECT_EQ(w->FState, QStringLiteral("ADD")) << "the held rows stay";
        EXPECT_EQ(count(c.alias ? QStringLiteral("BM_ZYZHBM") : QStringLiteral("BM_ZYZH00")), 1);
        EXPECT_FALSE(db.inTransaction());
        delete window.data();
    }
}

TEST_F(TcmDictionariesTest, AnAliasNamesItsEntryAndItsMakerAndGoesWithItsEntry)
{
    given(QStringLiteral("insert into BM_ZYZF00 (ZFBH00, ZFMC00, PYSM00, SYBZ00, LBBZ00) values ('ZF01', '疏风散寒', 'sfsh', '1', '0')"));
    given(QStringLiteral("insert into BM_ZYJB00 (JBBH00, JBMC00, PYSM00, SYBZ00, LBBZ00) values ('ZJ01', '感冒', 'gm', '1', '0')"));
    auto* w = open<TfrmYs_Zyjbbmwh>();
    click(Find<QToolButton>(w, "TBtnAdd"));
    EXPECT_EQ(s(w->Model()->text(0, "CJRXM0")), "张明");
    typeCell(FindOnly<DictGrid>(w), 0, 0, QStringLiteral("伤风"), false);
    choose(w, 0, 4, QStringLiteral("gm"));
    click(Find<QToolButton>(w, "TBtnSave"));
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(s(cell(QStringLiteral("select JBBMMC || '|' || rtrim(JBBH00) || '|' || rtrim(PYSM00) || '|' || CJRBH0 from BM_ZYJBBM"))),
              "伤风|ZJ01|sf|1001");
    ASSERT_EQ(w->Model()->rowCount(), 1);
    EXPECT_EQ(s(w->Model()->text(0, "JBMC00")), "感冒");
    delete window.data();

    // An alias whose disease is gone is not listed.
    given(QStringLiteral("delete from BM_ZYJB00"));
    w = open<TfrmYs_Zyjbbmwh>();
    EXPECT_EQ(w->Model()->rowCount(), 0);
    EXPECT_EQ(count(QStringLiteral("BM_ZYJBBM")), 1) << "deleting the disease leaves its aliases";
}

}  // namespace

namespace {

// The grid tools of the TCM dictionaries: a click on a title reads the rows in its order
// (again: the other way round), "过滤(&F)" shows the rows that meet a condition until 刷新,
// "打印(&P)" previews the grid, "帮助(&H)" is shown; while editing none of them acts.
TEST_F(TcmDictionariesTest, TheGridToolsFilterSortAndPrintTheRowsShown)
{
    given(QStringLiteral("insert into BM_ZYJB00 (JBBH00, JBMC00, PYSM00, WBSM00, SYBZ00, LBBZ00) values "
                         "('B1', '乙病', 'yb', 'yb', '1', '0'), ('A1', '甲病', 'jb', 'jb', '1', '0'), "
                         "('C1', '丙病', 'bb', 'bb', '1', '0')"));
    auto* w = open<TfrmYs_Zyjbzdwh>();
    for (QToolButton* b : {Find<QToolButton>(w, "TBtnFilter"), Find<QToolButton>(w, "TBtnSelect"), Find<QToolButton>(w, "TBtnPrint"), Find<QToolButton>(w, "TBtnHelp")})
        EXPECT_TRUE(b->isVisible()) << b->objectName().toStdString();
    EXPECT_EQ(s(Find<QToolButton>(w, "TBtnFilter")->text()), "过滤(&F)");
    const auto codes = [w] {
        QStringList out;
        for (int r = 0; r < w->Model()->rowCount(); ++r)
            if (w->RowShown(r))
                out << w->Model()->text(r, "JBBH00").trimmed();
        return out;
    };
    QHeaderView* titles = FindOnly<DictGrid>(w)->horizontalHeader();
    const auto clickTitle = [titles](int column) {
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                          QPoint(titles->sectionViewportPosition(column) + titles->sectionSize(column) / 2,
                                 titles->height() / 2));
    };
    clickTitle(1);
    EXPECT_EQ(codes(), (QStringList{"C1", "B1", "A1"})) << "by name: 丙, 乙, 甲 in the database's order";
    clickTitle(0);
    EXPECT_EQ(codes(), (QStringList{"A1", "B1", "C1"}));
    clickTitle(0);
    EXPECT_EQ(codes(), (QStringList{"C1", "B1", "A1"})) << "the same title again: the other way round";

    // The filter on the name column: the row of 乙病 only, until 刷新.
    FindOnly<DictGrid>(w)->GoTo(1, 1);
    dialogs.expect(QStringLiteral("FrmLookFor_GridEh"), [](QWidget* d) {
        auto* f = qobject_cast<TFrmLookFor_GridEh*>(d);
        if (!f)
            return 0;
        f->FormShow();
        Find<QLineEdit>(f, "EdtString")->setText(QStringLiteral("乙"));
        f->BtnOKClick();
        return int(QDialog::Accepted);
    });
    click(Find<QToolButton>(w, "TBtnFilter"));
    EXPECT_EQ(codes(), QStringList{"B1"});
    QString printed;
    dialogs.expect(QStringLiteral("TfrmPrintGrid"), [&](QWidget* d) {
        printed = d->windowTitle();
        return int(QDialog::Rejected);
    });
    click(Find<QToolButton>(w, "TBtnPrint"));
    EXPECT_EQ(s(printed), "中医疾病编码字典维护");
    click(Find<QToolButton>(w, "TBtnRefresh"));
    EXPECT_EQ(codes().size(), 3);

    // While a row is edited the tools and the titles wait.
    click(Find<QToolButton>(w, "TBtnEdit"));
    EXPECT_FALSE(Find<QToolButton>(w, "TBtnFilter")->isEnabled());
    EXPECT_FALSE(Find<QToolButton>(w, "TBtnPrint")->isEnabled());
    EXPECT_FALSE(Find<QToolButton>(w, "TBtnSelect")->isEnabled());
    clickTitle(1);
    EXPECT_EQ(codes(), (QStringList{"C1", "B1", "A1"})) << "no new order while editing";
    click(Find<QToolButton>(w, "TBtnCancel"));
    EXPECT_TRUE(Find<QToolButton>(w, "TBtnFilter")->isEnabled());
    EXPECT_FALSE(db.inTransaction());
}

}  // namespace
