// Quoting the patient's earlier prescriptions into the one being written, offscreen and
// driven as a doctor does: a new western prescription, 上一方 brings the lines of the
// latest earlier prescription of the kind (today's price, a drug the pharmacy does not
// keep named with its id and left out), 上一方 again replaces them with the lines of the
// one before, group numbers follow those typed already, Esc takes the quoted lines out
// again; the dose of a quoted line is changed and the prescription saved as typed.
#include "EncounterWindowFixture.h"
#include "common/PageTag.h"
#include "EncounterWindowParts.h"
#include "SaveFixture.h"
#include "encounter/EncounterWindows.h"
#include "prescription/WesternPage.h"
#include "support/GridCells.h"
#include "widgets/DictGrid.h"
#include "support/FindWidget.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>

namespace {

using C = EncounterCommand;

// Two earlier visits of 王小明 (SavePatient), each with one western prescription, and a
// western prescription of a narcotic kind that the western page never offers.
constexpr qint64 EqOlderGhid = 7400011;
constexpr qint64 EqLastGhid = 7400012;

class EncounterQuoteTest : public EncounterWindowFixture {
protected:
    void SetUp() override
    {
        EncounterWindowFixture::SetUp();
        cleanQuoteRows();
        InsertSaveVisitRows(journal);
        auto x = [this](const char* sql, const QVariantList& v = {}) { journal.exec({QString::fromUtf8(sql), v}); };
        // The new prescription's number lies above the earlier ones.
        x("select setval('SQ_YS_CFXXB0_CFLSH0', greatest((select last_value from SQ_YS_CFXXB0_CFLSH0), 7400950))");
        x("insert into BM_YD0000 (YPNM00, YPBM00, YPMC00, YPGG00, LBBH00, JLDW00, MZFYDW, KCDW00, NSBL00, M2J000, "
          "K2J000, LSJ000, PYSM00) values (7105, 'T05', '孟鲁司特钠片', '10mg*5片', '0', 'mg', '片', '盒', 1, 10, 50, "
          "39.8, 'mlstnp')");
        x("insert into BM_YGBM00 (YGBH00, ZWXM00) values (7400901, '刘医生'), (7400902, '陈医生')");
        x("insert into SF_BRXXB0 (GHID00, GHH000, BRID00, THBZ00, GHRQ00, GHSJ00, GHKS00, JZKS00, JZYS00, GHLBMC, "
          "XM0000) values (7400011, '740011', 7400001, '1', '20240301', '08:00:00', 101, 101, 1001, '普通', '王小明'), "
          "(7400012, '740012', 7400001, '1', '20240310', '08:00:00', 101, 101, 1001, '普通', '王小明')");
        x("insert into YS_CFXXB0 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, YSGZH0, YPDLBH, CFXZ00, SRRQ00, SRSJ00) "
          "values ('7400901', 401, 7400011, '740011', 7400001, 7400901, '0', '0', '20240301', '09:10:00'), "
          "('7400902', 401, 7400012, '740012', 7400001, 7400902, '0', '0', '20240310', '09:20:00'), "
          "('7400903', 401, 7400012, '740012', 7400001, 1001, '0', '1', '20240310', '09:30:00')");
        x("insert into YS_CFMX00 (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, YFID00, PCID00, CSL000, JLDW00, "
          "YYSJ00, YYSJDW, ZB0000, YPZSL0, CFDW00, ZHL000) values "
          "(7400911, '7400901', 7101, '阿莫西林胶囊', '0.25g*24粒', 0.5, '1', 'TID', 0.5, 'g', 5, '天', '1', 30, "
          "'粒', 0.25), "
          "(7400912, '7400901', 7102, '布洛芬缓释胶囊', '0.3g*20粒', 0.7, '1', 'TID', 0.3, 'g', 5, '天', '1', 15, "
          "'粒', 0.3), "
          "(7400913, '7400901', 7105, '孟鲁司特钠片', '10mg*5片', 8, '1', 'TID', 10, 'mg', 5, '天', null, 15, '片', "
          "10), "
          "(7400921, '7400902', 7103, '氨溴索口服溶液', '100ml', 24, '1', 'TID', 10, 'ml', 3, '天', null, 1, '瓶', "
          "100), "
          "(7400931, '7400903', 7104, '左氧氟沙星片', '0.5g*4片', 5.6, '1', 'TID', 0.5, 'g', 3, '天', null, 3, '片', "
          "0.5)");
        WsParams.YS_ZJCFSCFMRWZ = RxEntryColumn::Drug;
        WsParams.YS_CFXXB0_DCFXE = 500;
        LogInDoctor();
    }
    void TearDown() override
    {
        EncounterWindowFixture::TearDown();
        cleanQuoteRows();
        CleanSaveVisitRows(journal);
    }
    void cleanQuoteRows()
    {
        for (const char* sql : {"delete from YS_CFMX00 where CFLSH0 in ('7400901','7400902','7400903')",
                                "delete from YS_CFXXB0 where CFLSH0 in ('7400901','7400902','7400903')",
                                "delete from SF_BRXXB0 where GHID00 in (7400011, 7400012)",
                                "delete from BM_YGBM00 where YGBH00 in (7400901, 7400902)",
                                "delete from BM_YD0000 where YPNM00 = 7105"})
            journal.exec(QString::fromLatin1(sql));
    }

    void open()
    {
        openVisitWindow(WindowVisit(SaveGhid, QString::fromLatin1(SaveGhh), SavePatient, QStringLiteral("王小明")),
                        [](EncounterWindowState& st) { st.FPrescriberLevels.CFJB00 = QStringLiteral("2"); });
        western = dynamic_cast<WesternPrescriptionPage*>(PartsOf(window).Pages().Page(PageTag::Western));
        ASSERT_NE(western, nullptr);
        PartsOf(window).Rules().ShowActivePage();
        clickSheet(PageTag::Western);
    }
    QString cell(int row, const char* field) { return western->Lines().text(row, QString::fromLatin1(field)).trimmed(); }
    // The lines as drug/dose/group/state.
    QString lines()
    {
        QStringList out;
        for (int r = 0; r < western->Lines().rowCount(); ++r)
            out << cell(r, "YPNM00") + u'/' + cell(r, "CSL000") + u'/' + cell(r, "ZB0000") + u'/' + cell(r, "CFMXZT");
        return out.join(u' ');
    }
    QString one(const QString& sql, const QVariantList& values = {})
    {
        return journal.scalar({sql, values}).toString().trimmed();
    }

    DbSession& journal = module.Journal;
    WesternPrescriptionPage* western = nullptr;
};

TEST_F(EncounterQuoteTest, PreviousQuotesTheEarlierPrescriptionsInTurnAndTheQuoteIsSavedAsAdjusted)
{
    open();
    click(C::TBtnAdd);
    ASSERT_EQ(visit().EditFlagWestern, 2);
    EXPECT_EQ(s(window->Button(C::TBtnPrev)->text()), "上一方(&F)");

    // The latest earlier western prescription: the patent-kind one (CFXZ00 "1") is no
    // western prescription, so the previous visit's 7400902.
    click(C::TBtnPrev);
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(lines(), "7103/10//1");
    EXPECT_EQ(s(Find<QLineEdit>(western, "EdtXYKFSJ")->text()), "20240310 09:20:00");
    EXPECT_EQ(s(Find<QLineEdit>(western, "EditXYKFYS")->text()), "陈医生");
    EXPECT_EQ(cell(0, "LSDJ00"), "24") << "today's price of the pharmacy";
    EXPECT_EQ(cell(0, "YBLB00") + u'/' + cell(0, "ZFBL00"), "7/1") << "not insured";

    // Two visits ago: the first quote's line goes, the drug the pharmacy does not keep is
    // named with its id and left out.
    click(C::TBtnPrev);
    const auto told = boxes.take();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(s(told[0].text), "药房中没有\"孟鲁司特钠片(7105)\"药品！");
    EXPECT_EQ(lines(), "7101/0.5/1/1 7102/0.3/1/1");
    EXPECT_EQ(s(Find<QLineEdit>(western, "EditXYKFYS")->text()), "刘医生");
    EXPECT_EQ(s(Find<QLineEdit>(western, "EdtXYKFSJ")->text()), "20240301 09:10:00");

    // Nothing before it: Previous disables itself, the lines stay.
    click(C::TBtnPrev);
    EXPECT_FALSE(window->Button(C::TBtnPrev)->isEnabled());
    EXPECT_TRUE(window->Button(C::TBtnLast)->isEnabled());
    EXPECT_EQ(lines(), "7101/0.5/1/1 7102/0.3/1/1");

    // Esc takes the quoted lines out; Next quotes again from the cursor (7400901).
    QTest::keyClick(Find<DictGrid>(western, "DBgEhXYCF"), Qt::Key_Escape);
    EXPECT_EQ(western->Lines().rowCount(), 0);
    click(C::TBtnLast);
    EXPECT_EQ(lines(), "7103/10//1");
    click(C::TBtnPrev);
    boxes.take();

    // The doctor changes a dose and saves.
    QLineEdit* dose = openCellEditor<QLineEdit>(Find<DictGrid>(western, "DBgEhXYCF"), 1, 3, QStringLiteral("CellEditor"));
    ASSERT_NE(dose, nullptr);
    dose->selectAll();
    QTest::keyClicks(dose, QStringLiteral("0.6"));
    QTest::keyClick(dose, Qt::Key_Return);
    QCoreApplication::processEvents();
    click(C::TBtnSave);
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(visit().EditFlagWestern, 0);
    const QString number = Find<QLineEdit>(western, "EditXYCFH")->text().trimmed();
    EXPECT_EQ(one("select string_agg(YPNM00||'/'||CSL000::float8||'/'||ZB0000, ' ' order by CFID00) from YS_CFMX00 "
                  "where CFLSH0=?",
                  {number}),
              "7101/0.5/1 7102/0.6/1");
    EXPECT_EQ(one("select GHID00 from YS_CFXXB0 where CFLSH0=?", {number}), QString::number(SaveGhid));
    EXPECT_EQ(one("select count(*) from YS_CFMX00 where CFLSH0 in ('7400901','7400902')"), "4")
        << "the quoted prescriptions are left as they were";
}

TEST_F(EncounterQuoteTest, QuotedGroupsFollowTheGroupsTypedAlreadyAndAStoppedDrugIsNamedAndLeftOut)
{
    WsParams.YS_YYSXFSSFXZYPXS = true;
    journal.exec(QStringLiteral("update YF_YPKCXX set ZTBZ00='1' where YFBMBH=401 and YPNM00=7102"));
    open();
    click(C::TBtnAdd);
    // A line typed by hand in group 3 stays and sets the base.
    const int typed = western->AppendLine();
    western->SetValue(typed, QStringLiteral("YPNM00"), QStringLiteral("7104"));
    western->SetValue(typed, QStringLiteral("YPMC00"), QStringLiteral("左氧氟沙星片"));
    western->SetValue(typed, QStringLiteral("ZB0000"), QStringLiteral("3"));
    Find<DictGrid>(western, "DBgEhXYCF")->GoTo(typed, 0);
    click(C::TBtnPrev);
    click(C::TBtnPrev);
    const auto told = boxes.take();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(s(told[0].text), "药房中没有\"孟鲁司特钠片(7105)\"药品！药品\"布洛芬缓释胶囊(7102)\"被药房停止使用！");
    EXPECT_EQ(lines(), "7104//3/0 7101/0.5/4/1") << "group 1 under base 3; the stopped drug left out";
    // F8 takes no quoted line; Esc leaves the typed one.
    QTest::keyClick(Find<DictGrid>(western, "DBgEhXYCF"), Qt::Key_F8);
    EXPECT_EQ(western->Lines().rowCount(), 2);
    QTest::keyClick(Find<DictGrid>(western, "DBgEhXYCF"), Qt::Key_Escape);
    EXPECT_EQ(lines(), "7104//3/0");
    // 删除 while it is written takes the current line out, nothing of the database.
    click(C::TBtnLast);
    EXPECT_EQ(lines(), "7104//3/0 7103/10//1");
    Find<DictGrid>(western, "DBgEhXYCF")->GoTo(1, 0);
    click(C::TBtnDel);
    EXPECT_EQ(lines(), "7104//3/0") << "the second line was current";
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(one("select count(*) from YS_CFMX00 where CFLSH0='7400902'"), "1");
}

}  // namespace
