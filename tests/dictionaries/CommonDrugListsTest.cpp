// The common-drug lists of a doctor and of a department, driven as a user drives them:
// the three filters, ticks given by click and by the space key, Save, Select all shown and
// Remove all shown; the rows of ys_cyymx0 they leave for each owner.
#include "support/TestText.h"
#include "support/FindWidget.h"
#include "DictionaryFixture.h"
#include "dictionaries/CommonDrugLists.h"

#include <QTableView>

namespace {

class CommonDrugListsTest : public DictionaryFixture {
protected:
    void SetUp() override
    {
        DictionaryFixture::SetUp();
        for (const char* t : {"ys_cyymx0", "BM_YPYL00", "BM_YPJX00", "BM_YPLB00"})
            db.exec(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        db.exec(QStringLiteral("delete from BM_YD0000 where YPNM00 between 90001 and 90099"));
        db.exec(QStringLiteral("insert into BM_YPLB00 (LBBH00, LBMC00) values ('0', '西药'), ('2', '中药')"));
        db.exec(QStringLiteral("insert into BM_YPYL00 (YLBH00, YLMC00, LBBH00) values ('01', '抗感染药', '0'), ('02', '解热镇痛药', '0')"));
        db.exec(QStringLiteral("insert into BM_YPJX00 (JXBH00, JXMC00, LBBH00) values ('01', '片剂', '0')"));
        const QString yesterday = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyyMMdd"));
        const QString tomorrow = QDate::currentDate().addDays(1).toString(QStringLiteral("yyyyMMdd"));
        db.exec({QStringLiteral("insert into BM_YD0000 (YPNM00, YPBM00, YPMC00, LBBH00, YLBH00, JXBH00, TZRQ00) values "
                               "(90001, 'T01', '阿莫西林', '0', '01', '01', null), "
                               "(90002, 'T02', '头孢克肟', '0', '01', '01', ?), "
                               "(90003, 'T03', '阿奇霉素', '0', '01', '01', ?), "
                               "(90004, 'T04', '布洛芬', '0', '02', '01', null), "
                               "(90005, 'T05', '当归', '2', null, null, null)"),
                {yesterday, tomorrow}});
        db.commit();
    }
    QString listOf(const char* where)
    {
        DbResult r = db.exec(QStringLiteral("select YPNM00 from ys_cyymx0 where ") + QLatin1String(where) +
                             QStringLiteral(" and YPNM00 > 90000 order by YPNM00"));
        QStringList ids;
        while (r.next())
            ids << r.value(0).toString();
        return ids.join(u',');
    }
    static QStringList shown(TCommonDrugWindow* w)
    {
        QStringList rows;
        for (int r = 0; r < w->RowCount(); ++r)
            rows << w->RowName(r) + (w->RowTicked(r) ? QStringLiteral("✓") : QString());
        return rows;
    }
    static void tickByClick(TCommonDrugWindow* w, int row)
    {
        auto* grid = Find<QTableView>(w, "DBGridEh1");
        const QRect cell = grid->visualRect(grid->model()->index(row, 0));
        // The check box sits at the left of its cell.
        const QPoint box(cell.left() + 10, cell.center().y());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, box);
    }
};

TEST_F(CommonDrugListsTest, TheDoctorTicksDrugsUnderTheFiltersAndSaveKeepsOnlyWhatIsShown)
{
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
    EXPECT_EQ(s(pharm->currentText()), "抗感染药") << "the first class, not <全部>";
    EXPECT_EQ(pharm->itemText(pharm->count() - 1), QStringLiteral("<全部>"));
    EXPECT_EQ(shown(w), (QStringList{QStringLiteral("头孢克肟✓"), QStringLiteral("阿莫西林"), QStringLiteral("阿奇霉素")}))
        << "only his own ticks, and 布洛芬 lies outside the filter";
    EXPECT_TRUE(w->RowDrawnStopped(0)) << "stopped yesterday";
    EXPECT_FALSE(w->RowDrawnStopped(2)) << "stops tomorrow";

    tickByClick(w, 1);
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 1));
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(shown(w), (QStringList{QStringLiteral("头孢克肟"), QStringLiteral("阿莫西林✓"), QStringLiteral("阿奇霉素")}));
    click(Find<QToolButton>(w, "TBtnSave"));
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("保存成功!"));
    EXPECT_EQ(s(listOf("KSQXH0=0 and YSQXH0=1001")), "90001,90004") << "布洛芬 was hidden by the filter and stays";
    EXPECT_EQ(s(listOf("KSQXH0=101")), "90001");
    EXPECT_EQ(s(listOf("YSQXH0=1002")), "90003");
    EXPECT_FALSE(db.inTransaction());

    // Every pharmacological class: Select all shown puts the rest on the list once.
    pharm->setCurrentIndex(pharm->count() - 1);
    EXPECT_EQ(w->RowCount(), 4);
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
    EXPECT_EQ(count(QStringLiteral("ys_cyymx0 where YSQXH0=1001")), 4);

    // Herbal class: the pharmacological list holds only <全部>.
    classes->setCurrentIndex(classes->findText(QStringLiteral("中药")));
    EXPECT_EQ(pharm->count(), 1);
    EXPECT_EQ(shown(w), QStringList{QStringLiteral("当归")});
}

TEST_F(CommonDrugListsTest, TheDepartmentsRemoveAllTakesOffOnlyItsShownDrugs)
{
    given(QStringLiteral("insert into ys_cyymx0 (CYYID0, KSQXH0, YSQXH0, YPNM00) values "
                         "(nextval('SQ_YS_CYYMX0_CYYID0'), 101, 0, 90001), "
                         "(nextval('SQ_YS_CYYMX0_CYYID0'), 101, 0, 90004), "
                         "(nextval('SQ_YS_CYYMX0_CYYID0'), 0, 1001, 90001)"));
    auto* w = open<TfrmYs_SzKscyyp>();
    EXPECT_EQ(s(w->windowTitle()), "设置科室常用药品维护");
    EXPECT_EQ(shown(w).first(), QStringLiteral("阿莫西林✓"));
    boxes.answer(IMessageBoxes::No);
    click(Find<QToolButton>(w, "TBtnDelete"));
    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("是否将显示的所有药品不作为常用药品？"));
    EXPECT_EQ(s(listOf("KSQXH0=101")), "90001,90004");
    boxes.answer(IMessageBoxes::Yes);
    click(Find<QToolButton>(w, "TBtnDelete"));
    boxes.take();
    EXPECT_EQ(s(listOf("KSQXH0=101")), "90004") << "布洛芬 is not shown under 抗感染药";
    EXPECT_EQ(s(listOf("YSQXH0=1001")), "90001") << "the doctor's own list is another list";
    EXPECT_EQ(shown(w).filter(QStringLiteral("✓")).size(), 0);
    EXPECT_FALSE(db.inTransaction());
}

}  // namespace

namespace {

// "中药织袋维护": the herbal class only, the drugs ticked kept in XT_zdsz00 (no owner), the
// questions of its own; the doctors' lists are not touched.
TEST_F(CommonDrugListsTest, TheDecoctionBagKeepsTheTickedHerbalDrugs)
{
    given(QStringLiteral("delete from XT_zdsz00"));
    given(QStringLiteral("insert into BM_YD0000 (YPNM00, YPBM00, YPMC00, LBBH00) values (90006, 'T06', '黄芪', '2')"));
    given(QStringLiteral("insert into XT_zdsz00 (YPNM00) values (90006)"));
    auto* w = open<TfrmYs_zyzdwh>();
    auto* classes = Find<QComboBox>(w, "ECmb_YPLB");
    EXPECT_EQ(s(w->windowTitle()), "中药织袋维护");
    EXPECT_EQ(classes->count(), 1);
    EXPECT_EQ(s(classes->currentText()), "中药");
    EXPECT_EQ(shown(w), (QStringList{QStringLiteral("黄芪✓"), QStringLiteral("当归")}));

    tickByClick(w, 1);
    tickByClick(w, 0);
    click(Find<QToolButton>(w, "TBtnSave"));
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("保存成功!"));
    EXPECT_EQ(s(cell(QStringLiteral("select string_agg(YPNM00::text, ',' order by YPNM00) from XT_zdsz00"))), "90005");

    const auto texts = [this] {
        QStringList t;
        for (const auto& b : boxes.take())
            t << b.text;
        return t;
    };
    boxes.answer(IMessageBoxes::Yes);
    click(Find<QToolButton>(w, "TBtnAdd"));
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("是否将显示的所有药品选中？"), QStringLiteral("保存成功!")}));
    EXPECT_EQ(s(cell(QStringLiteral("select string_agg(YPNM00::text, ',' order by YPNM00) from XT_zdsz00"))),
              "90005,90006");
    boxes.answer(IMessageBoxes::Yes);
    click(Find<QToolButton>(w, "TBtnDelete"));
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("是否将显示的所有药品选中删除？"), QStringLiteral("保存成功!")}));
    EXPECT_EQ(cell(QStringLiteral("select count(*) from XT_zdsz00")), QStringLiteral("0"));
    EXPECT_EQ(cell(QStringLiteral("select count(*) from ys_cyymx0")), QStringLiteral("0"));
    EXPECT_FALSE(db.inTransaction());
}

}  // namespace
