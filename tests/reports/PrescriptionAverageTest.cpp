// "处方平均数统计": the prescription totals, counts and averages of one class of patients per
// department and doctor, and who sees which rows, over the workload fixture and four charge
// documents of 2026-04-01 of its own, driven as a user.
#include "StatWindowSuite.h"
#include "common/WsParams.h"
#include "db/UnitOfWork.h"
#include "core_ui/WindowRegistry.h"
#include "reports/PrescriptionAverage.h"
#include "reports/ReportsWindows.h"
#include "reports/TfrmZYSF_XMYB_TJ0000.h"
#include "support/FindWidget.h"
#include "support/ScriptedDialogs.h"
#include "widgets/DataGrids.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace wltest;

namespace {

// 2026-04-01: D91 of an A-card patient (fee category 7 "A卡"): 血常规 20 and 西药费 40 ordered
// by 内科/张明; D92 and D93 of an insured one (医保): CT 100 and 血常规 20 ordered by 外科/李芳;
// D94 the refund of D93 (-20). 张明's group AVG holds the module 8BW.
void removeAverageRows(DbSession& a)
{
    a.exec("DELETE FROM SF_FYMX00 WHERE DJH000 BETWEEN 91 AND 99");
    a.exec("DELETE FROM SF_BRFY00 WHERE DJH000 BETWEEN 91 AND 99");
    a.exec("DELETE FROM BM_BRXXB0 WHERE BRID00 = 97");
    a.exec("DELETE FROM XT_ZBQX00 WHERE ZBDM00 = 'AVG'");
    a.exec("DELETE FROM XT_YHZB00 WHERE ZBDM00 = 'AVG'");
    a.exec("DELETE FROM XT_XTMK00 WHERE XTDM00 = '8' AND MKDM00 = '8BW'");
}

// Added for each test and removed after it: the other tests of this executable count the
// charge documents and lines of any day.
void addAverageRows(DbSession& a)
{
    removeAverageRows(a);
    a.exec("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00) VALUES ('7', 'A卡') ON CONFLICT DO NOTHING");
    a.exec("INSERT INTO SF_BRFY00 (DJH000, BRID00, BRFB00, MZID00, MZH000, HJJE00, CZRQ00) VALUES "
           "(91, 1, 7, 1, '1', 60, '20260401'), (92, 2, 3, 3, '3', 100, '20260401'), "
           "(93, 2, 3, 3, '3', 20, '20260401'), (94, 2, 3, 3, '3', -20, '20260401')");
    a.exec("INSERT INTO SF_FYMX00 (DJH000, XH0000, XMBH00, XMMC00, HJJE00, KDKS00, KDYS00, CZRQ00) VALUES "
           "(91, 1, 2001, '血常规', 20, 101, 1001, '20260401'), (91, 2, 9999999997, '西药费', 40, 101, 1001, '20260401'), "
           "(92, 1, 2002, 'CT', 100, 102, 1002, '20260401'), (93, 1, 2001, '血常规', 20, 102, 1002, '20260401'), "
           "(94, 1, 2001, '血常规', -20, 102, 1002, '20260401')");
    a.exec("INSERT INTO XT_XTMK00 (MKDM00, MKNBMC, XTDM00, BZ0000) VALUES ('8BW', 'YS_QYCFPJS', '8', '1') "
           "ON CONFLICT DO NOTHING");
    a.exec("INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) VALUES ('8', 'AVG', '8BW')");
    a.exec("INSERT INTO XT_YHZB00 (YGBH00, ZBDM00) VALUES (1001, 'AVG')");
}

class PrescriptionAverage : public WorkloadDb {
protected:
    void SetUp() override
    {
        WorkloadDb::SetUp();
        addAverageRows(admin());
        WsParams.YS_BRFYTJSFZXSBR = false;
    }
    void TearDown() override
    {
        removeAverageRows(admin());
        WorkloadDb::TearDown();
    }
    // The rows as "department|doctor|total|count|average|drug average|检查费|化验费|西药费".
    QStringList rows(AveragePatientClass cls, bool ownOnly = false, qint64 doctor = 1001, QDate to = QDate(2026, 4, 1),
                     QDate from = QDate(2026, 4, 1))
    {
        QStringList out;
        UnitOfWork work(db);
        const IncomeResult res = PrescriptionAverageRun(db, from, to, cls);
        EXPECT_EQ(s(res.userMessage), "") << s(res.systemMessage);
        const SqlStatement st = PrescriptionAverageStatement(res.id, ownOnly, doctor);
        DbResult q = db.exec(st);
        const QStringList fields{"bmmc00", "zwxm00", "xmhj00", "cfs000", "pjs000", "yppjs0", "sfxm01", "sfxm02", "sfxm03"};
        while (q.next()) {
            QStringList cols;
            for (const QString& f : fields) {
                const QVariant v = q.value(f);
                cols << (v.isNull() ? QString() : v.typeId() == QMetaType::QString ? v.toString()
                                                                                    : QString::number(v.toDouble()));
            }
            out << cols.join(u'|');
        }
        return out;
    }
};

TEST_F(PrescriptionAverage, EachClassCountsItsOwnDocuments)
{
    EXPECT_EQ(s(rows(AveragePatientClass::ACard).join("\n")), s(u("内科|张明|60|1|60|40||20|40\n合计||60|1|60|40||20|40")));
    EXPECT_EQ(s(rows(AveragePatientClass::Insured).join("\n")), s(u("外科|李芳|100|2|50|0|100|0|\n合计||100|2|50|0|100|0|")))
        << "D92 and D93 are two prescriptions; the refund D94 takes its 20 off the total but is none";
    EXPECT_EQ(rows(AveragePatientClass::OtherThanACard).size(), 2) << "the insured are not A-card patients";
}

// A document with lines of two doctors is a prescription of each in their rows, and one
// prescription in the total row.
TEST_F(PrescriptionAverage, TheTotalCountsADocumentOfTwoDoctorsOnce)
{
    admin().exec("INSERT INTO SF_FYMX00 (DJH000, XH0000, XMBH00, XMMC00, HJJE00, KDKS00, KDYS00, CZRQ00) VALUES "
                 "(91, 3, 2002, 'CT', 100, 102, 1002, '20260401')");
    EXPECT_EQ(s(rows(AveragePatientClass::ACard).join("\n")),
              s(u("内科|张明|60|1|60|40||20|40\n外科|李芳|100|1|100|0|100||\n合计||160|1|160|40|100|20|40")));
}

// 2026-04-01..02 with three documents more. D97 of an insured patient (赵三, 医保) whose
// document names no fee category, so the patient's decides: CT 30 by 外科/李芳 on the 1st,
// its refund -30 on the 2nd, and 西药费 15 by 内科/张明 on the 2nd. D98 of 王一 (自费) with
// no category either: 血常规 20 by 张明. D99 of a category the dictionary lacks: CT 40 by 张明.
// 医保: 李芳 100 (D92 100, D93 20, D94 -20, D97 0) over D92 and D93 = 50, 检查费 100 + 30 -
// 30, 化验费 20 - 20; 张明 15 over D97 = 15, drugs 15. The total 115 over D92, D93 and D97
// (30 - 30 + 15 above 0) = 38.33, drugs 15 / 3 = 5. 非A卡 adds D98 and D99 to 张明: 75 over
// D97, D98 and D99 = 25, drugs 15 / 3 = 5, 检查费 40, 化验费 20; the total 175 over five
// documents = 35, drugs 3. A-card: D91 alone, the unknown category is not one. The line of
// D90, a document the charges do not hold, counts in no class.
TEST_F(PrescriptionAverage, ADocumentOverTwoDaysAndThePatientsCategoryFigureByClass)
{
    admin().exec("INSERT INTO BM_BRXXB0 (BRID00, BRXM00, FBBH00) VALUES (97, '赵三', '3')");
    admin().exec("INSERT INTO SF_BRFY00 (DJH000, BRID00, BRFB00, MZID00, MZH000, HJJE00, CZRQ00) VALUES "
                 "(97, 97, NULL, 7, '7', 15, '20260401'), (98, 1, NULL, 1, '1', 20, '20260402'), "
                 "(99, 2, 99, 3, '3', 40, '20260402')");
    admin().exec("INSERT INTO SF_FYMX00 (DJH000, XH0000, XMBH00, XMMC00, HJJE00, KDKS00, KDYS00, CZRQ00) VALUES "
                 "(97, 1, 2002, 'CT', 30, 102, 1002, '20260401'), (97, 2, 2002, 'CT', -30, 102, 1002, '20260402'), "
                 "(97, 3, 9999999997, '西药费', 15, 101, 1001, '20260402'), "
                 "(98, 1, 2001, '血常规', 20, 101, 1001, '20260402'), (99, 1, 2002, 'CT', 40, 101, 1001, '20260402'), "
                 "(90, 1, 2002, 'CT', 1000, 101, 1001, '20260402')");
    const QDate to(2026, 4, 2);
    EXPECT_EQ(s(rows(AveragePatientClass::Insured, false, 1001, to).join("\n")),
              s(u("内科|张明|15|1|15|15|||15\n外科|李芳|100|2|50|0|100|0|\n合计||115|3|38.33|5|100|0|15")));
    EXPECT_EQ(s(rows(AveragePatientClass::OtherThanACard, false, 1001, to).join("\n")),
              s(u("内科|张明|75|3|25|5|40|20|15\n外科|李芳|100|2|50|0|100|0|\n合计||175|5|35|3|140|20|15")));
    EXPECT_EQ(s(rows(AveragePatientClass::ACard, false, 1001, to).join("\n")),
              s(u("内科|张明|60|1|60|40||20|40\n合计||60|1|60|40||20|40")));

    // The 2nd alone: D97, charged on the 1st, counts by its lines of the 2nd (its category
    // still the patient's): 张明's 15 is a prescription, 李芳's refund of -30 is none, and
    // D97 is no document of the total (-15). D98 and D99 are charged on the 2nd.
    EXPECT_EQ(s(rows(AveragePatientClass::Insured, false, 1001, to, to).join("\n")),
              s(u("内科|张明|15|1|15|15|||15\n外科|李芳|-30|0|||-30||\n合计||-15|0|||-30||15")));
    EXPECT_EQ(s(rows(AveragePatientClass::OtherThanACard, false, 1001, to, to).join("\n")),
              s(u("内科|张明|75|3|25|5|40|20|15\n外科|李芳|-30|0|||-30||\n合计||45|2|22.5|7.5|10|20|15")));
}

TEST_F(PrescriptionAverage, OnlyTheDoctorsOwnRowsWhenLimited)
{
    EXPECT_EQ(s(rows(AveragePatientClass::ACard, true, 1002).join("\n")), "");
    EXPECT_EQ(s(rows(AveragePatientClass::ACard, true, 1001).join("\n")), s(u("内科|张明|60|1|60|40||20|40")));
}

TEST_F(PrescriptionAverage, TheRightIsTheModuleOfTheUsersGroups)
{
    EXPECT_TRUE(HoldsAllDoctorsAverageRight(db, 1001));
    EXPECT_FALSE(HoldsAllDoctorsAverageRight(db, 1002));
}

TEST_F(PrescriptionAverage, AWrongClassIsRefused)
{
    UnitOfWork work(db);
    DbResult r = db.execWrite("select AS_YHMSG0 from SP_SF_XMYBPJS_TJ0000('20260401', '20260401', '5')");
    ASSERT_TRUE(r.next());
    EXPECT_FALSE(r.text(0).isEmpty());
}

class PrescriptionAverageWindow : public StatWindowSuite {
protected:
    void SetUp() override
    {
        StatWindowSuite::SetUp();
        addAverageRows(admin());
        WsParams.YS_BRFYTJSFZXSBR = false;
        w = open<TfrmZYSF_XMYB_TJ0000>("frmZYSF_XMYB_TJ0000");
        ASSERT_NE(w, nullptr);
        Find<QDateEdit>(w, "dtpBegin")->setDate(QDate(2026, 4, 1));
        Find<QDateEdit>(w, "dtpEnd")->setDate(QDate(2026, 4, 1));
    }
    void TearDown() override
    {
        WsParams.YS_BRFYTJSFZXSBR = false;
        removeAverageRows(admin());
        StatWindowSuite::TearDown();
    }
    void run()
    {
        QTest::mouseClick(Find<QPushButton>(w, "BtnQuery"), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    QStringList shown() { return StatGridTexts(Find<TDBGridEh>(w, "DBGridEh1")); }

    TfrmZYSF_XMYB_TJ0000* w = nullptr;
};

TEST_F(PrescriptionAverageWindow, TheInsuredOfAllDoctorsWithTheTotalLast)
{
    EXPECT_TRUE(Find<QRadioButton>(w, "rbFAK")->isChecked());
    EXPECT_FALSE(Find<QPushButton>(w, "BtnTSDY")->isEnabled());
    QTest::mouseClick(Find<QRadioButton>(w, "rbYB"), Qt::LeftButton);
    run();
    const QStringList got = shown();
    EXPECT_EQ(s(got.join("\n")), s(u("科室|医生|处方总金额|处方数|处方平均数|药品平均数|检查费|化验费|西药费\n"
                                     "外科|李芳|100|2|50|0|100|0|0\n合计||100|2|50|0|100|0|0")));
    EXPECT_FALSE(db.inTransaction());
    EXPECT_TRUE(Find<QPushButton>(w, "BtnTSDY")->isEnabled());

    ScriptedDialogs dialogs;
    QString title;
    dialogs.expect(QStringLiteral("TfrmPrintGrid"), [&](QWidget* d) {
        title = d->windowTitle();
        return int(QDialog::Rejected);
    });
    QTest::mouseClick(Find<QPushButton>(w, "BtnTSDY"), Qt::LeftButton);
    EXPECT_EQ(s(title), s(u("Quennel医保平均数统计")));
}

// Over the workload fixture's 2026-03-09..11 (the self-paying patients' D11..D15) and two
// documents of 2026-03-11 added here: D95 of 张明 whose lines add up to 0 (材料 5, an item
// of no invoice category, and 血常规 -5), and D96 of 张明 with no ordering department (CT
// 10). 内科/张明: D11 50 (西药费 30, 化验费 20), D12 100 (检查费), D13 -20 (化验费), D15
// 100 (检查费), D95 0: 230 over the three documents above 0 = 76.67, drugs 30 / 3 = 10,
// 检查费 200, 化验费 20 - 20 - 5 = -5, 西药费 30. 外科/李芳: D14 20 (化验费). No department:
// D96 10 (检查费). The total: 260 over D11, D12, D14, D15 and D96 = 52, drugs 30 / 5 = 6.
TEST_F(PrescriptionAverageWindow, TheSelfPayingOfThreeDaysFigureByDocumentAndCategory)
{
    admin().exec("INSERT INTO SF_BRFY00 (DJH000, BRID00, BRFB00, MZID00, MZH000, HJJE00, CZRQ00) VALUES "
                 "(95, 1, 1, 4, '4', 0, '20260311'), (96, 1, 1, 4, '4', 10, '20260311')");
    admin().exec("INSERT INTO SF_FYMX00 (DJH000, XH0000, XMBH00, XMMC00, HJJE00, KDKS00, KDYS00, CZRQ00) VALUES "
                 "(95, 1, 3001, '材料', 5, 101, 1001, '20260311'), (95, 2, 2001, '血常规', -5, 101, 1001, '20260311'), "
                 "(96, 1, 2002, 'CT', 10, NULL, 1001, '20260311')");
    Find<QDateEdit>(w, "dtpBegin")->setDate(QDate(2026, 3, 9));
    Find<QDateEdit>(w, "dtpEnd")->setDate(QDate(2026, 3, 11));
    EXPECT_TRUE(Find<QRadioButton>(w, "rbFAK")->isChecked());
    const char* added = "SELECT count(*) FROM SF_CFPJRJ WHERE HBBZ00 = '0' AND CZRQ00 BETWEEN '20260309' AND '20260311'";
    EXPECT_GT(admin().scalar(added).toInt(), 0) << "D95 and D96 add rows to the summary";
    run();
    EXPECT_EQ(admin().scalar(added).toInt(), 0) << "the run merges the range's added rows, and keeps them merged";
    EXPECT_EQ(s(shown().join("\n")), s(u("科室|医生|处方总金额|处方数|处方平均数|药品平均数|检查费|化验费|西药费\n"
                                          "内科|张明|230|3|76.67|10|200|-5|30\n"
                                          "外科|李芳|20|1|20|0|0|20|0\n"
                                          "合计||260|5|52|6|210|15|30\n"
                                          "|张明|10|1|10|0|10|0|0")));
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(PrescriptionAverageWindow, WithoutTheRightOrWithTheSettingOnlyOwnRows)
{
    LogInDoctor(1002, QStringLiteral("李芳"), 101, QStringLiteral("内科"));
    CopySessionToPublicVars();
    QTest::mouseClick(Find<QRadioButton>(w, "rbYB"), Qt::LeftButton);
    run();
    EXPECT_EQ(shown().size(), 2) << s(shown().join("\n")) << ": 李芳's row, no total";
    QTest::mouseClick(Find<QRadioButton>(w, "rbAK"), Qt::LeftButton);
    run();
    EXPECT_EQ(shown().size(), 1) << "张明's A-card row is not hers";
    EXPECT_FALSE(Find<QPushButton>(w, "BtnTSDY")->isEnabled());

    LogInDoctor(1001, QStringLiteral("张明"), 101, QStringLiteral("内科"));
    CopySessionToPublicVars();
    QTest::mouseClick(Find<QRadioButton>(w, "rbYB"), Qt::LeftButton);
    WsParams.YS_BRFYTJSFZXSBR = true;
    run();
    EXPECT_EQ(shown().size(), 1) << "the setting limits even a user with the right";
    WsParams.YS_BRFYTJSFZXSBR = false;
    run();
    EXPECT_EQ(shown().size(), 3);
}

}  // namespace
