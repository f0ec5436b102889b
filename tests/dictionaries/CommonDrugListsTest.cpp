// The common-drug lists of a doctor and of a department, driven as a user drives them:
// the three filters, ticks given by click and by the space key, Save, Select all shown and
// Remove all shown; the rows of ys_cyymx0 they leave for each owner.
#include "support/TestText.h"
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
        db.exec(QStringLiteral("insert into BM_YD0000 (YPNM00, YPBM00, YPMC00, LBBH00, YLBH00, JXBH00, TZRQ00) values "
                               "(90001, 'T01', '阿莫西林', '0', '01', '01', null), "
                               "(90002, 'T02', '头孢克肟', '0', '01', '01', ?), "
                               "(90003, 'T03', '阿奇霉素', '0', '01', '01', ?), "
                               "(90004, 'T04', '布洛芬', '0', '02', '01', null), "
                               "(90005, 'T05', '当归', '2', null, null, null)"),
                {yesterday, tomorrow});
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
        const QRect cell = w->DBGridEh1->visualRect(w->DBGridEh1->model()->index(row, 0));
        // The check box sits at the left of its cell.
        const QPoint box(cell.left() + 10, cell.center().y());
        QTest::mouseClick(w->DBGridEh1->viewport(), Qt::LeftButton, {}, box);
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
    EXPECT_EQ(s(w->windowTitle()), "设置医师常用药品药典维护");
    EXPECT_EQ(s(w->ECmb_YPLB->currentText()), "西药");
    EXPECT_EQ(s(w->ECmb_YPYL->currentText()), "抗感染药") << "the first class, not <全部>";
    EXPECT_EQ(w->ECmb_YPYL->itemText(w->ECmb_YPYL->count() - 1), QStringLiteral("<全部>"));
    EXPECT_EQ(shown(w), (QStringList{QStringLiteral("头孢克肟✓"), QStringLiteral("阿莫西林"), QStringLiteral("阿奇霉素")}))
        << "only his own ticks, and 布洛芬 lies outside the filter";
    EXPECT_TRUE(w->RowDrawnStopped(0)) << "stopped yesterday";
    EXPECT_FALSE(w->RowDrawnStopped(2)) << "stops tomorrow";

    tickByClick(w, 1);
    w->DBGridEh1->setFocus();
    w->DBGridEh1->setCurrentIndex(w->DBGridEh1->model()->index(0, 1));
    QTest::keyClick(w->DBGridEh1, Qt::Key_Space);
    EXPECT_EQ(shown(w), (QStringList{QStringLiteral("头孢克肟"), QStringLiteral("阿莫西林✓"), QStringLiteral("阿奇霉素")}));
    click(w->TBtnSave);
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("保存成功!"));
    EXPECT_EQ(s(listOf("KSQXH0=0 and YSQXH0=1001")), "90001,90004") << "布洛芬 was hidden by the filter and stays";
    EXPECT_EQ(s(listOf("KSQXH0=101")), "90001");
    EXPECT_EQ(s(listOf("YSQXH0=1002")), "90003");
    EXPECT_FALSE(db.inTransaction());

    // Every pharmacological class: Select all shown puts the rest on the list once.
    w->ECmb_YPYL->setCurrentIndex(w->ECmb_YPYL->count() - 1);
    EXPECT_EQ(w->RowCount(), 4);
    boxes.answer(IMessageBoxes::Yes);
    click(w->TBtnAdd);
    auto b = boxes.take();
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(s(b[0].text), "是否将显示的所有药品作为常用药品？");
    EXPECT_EQ(s(b[1].text), "保存成功!");
    EXPECT_EQ(s(listOf("KSQXH0=0 and YSQXH0=1001")), "90001,90002,90003,90004");
    EXPECT_EQ(shown(w).filter(QStringLiteral("✓")).size(), 4) << "the grid is read again";
    // Again on a list that holds them all: nothing doubles.
    boxes.answer(IMessageBoxes::Yes);
    click(w->TBtnAdd);
    boxes.take();
    EXPECT_EQ(count(QStringLiteral("ys_cyymx0 where YSQXH0=1001")), 4);

    // Herbal class: the pharmacological list holds only <全部>.
    w->ECmb_YPLB->setCurrentIndex(w->ECmb_YPLB->findText(QStringLiteral("中药")));
    EXPECT_EQ(w->ECmb_YPYL->count(), 1);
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
    click(w->TBtnDelete);
    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("是否将显示的所有药品不作为常用药品？"));
    EXPECT_EQ(s(listOf("KSQXH0=101")), "90001,90004");
    boxes.answer(IMessageBoxes::Yes);
    click(w->TBtnDelete);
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
    EXPECT_EQ(s(w->windowTitle()), "中药织袋维护");
    EXPECT_EQ(w->ECmb_YPLB->count(), 1);
    EXPECT_EQ(s(w->ECmb_YPLB->currentText()), "中药");
    EXPECT_EQ(shown(w), (QStringList{QStringLiteral("黄芪✓"), QStringLiteral("当归")}));

    tickByClick(w, 1);
    tickByClick(w, 0);
    click(w->TBtnSave);
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("保存成功!"));
    EXPECT_EQ(s(cell(QStringLiteral("select string_agg(YPNM00::text, ',' order by YPNM00) from XT_zdsz00"))), "90005");

    const auto texts = [this] {
        QStringList t;
        for (const auto& b : boxes.take())
            t << b.text;
        return t;
    };
    boxes.answer(IMessageBoxes::Yes);
    click(w->TBtnAdd);
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("是否将显示的所有药品选中？"), QStringLiteral("保存成功!")}));
    EXPECT_EQ(s(cell(QStringLiteral("select string_agg(YPNM00::text, ',' order by YPNM00) from XT_zdsz00"))),
              "90005,90006");
    boxes.answer(IMessageBoxes::Yes);
    click(w->TBtnDelete);
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("是否将显示的所有药品选中删除？"), QStringLiteral("保存成功!")}));
    EXPECT_EQ(cell(QStringLiteral("select count(*) from XT_zdsz00")), QStringLiteral("0"));
    EXPECT_EQ(cell(QStringLiteral("select count(*) from ys_cyymx0")), QStringLiteral("0"));
    EXPECT_FALSE(db.inTransaction());
}

}  // namespace
