// "新增挂号(&N)", the window that registers a card patient several times at once, driven
// as the doctor drives it: the card read, the category, the count, "挂号(&G)". All of one
// click or none; what is kept is read on another connection.
#include "QueueFixture.h"
#include "common/WsParams.h"
#include "core_ui/ModalDialogs.h"
#include "registration/RegistrationSessions.h"
#include "registration/TfrmYS_GH_Mul.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/FindWidget.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace queuetest;

constexpr qint64 CardPatient = FirstPatient + 20;

class MultipleRegistrationTest : public QueueDb {
protected:
    void SetUp() override
    {
        QueueDb::SetUp();
        ResetWsParams();
        admin().exec("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00) VALUES ('01', '自费'), ('02', '医保') ON CONFLICT DO NOTHING");
        admin().exec("UPDATE BM_BRXXB0 SET FBBH00 = '01', ZYZT00 = '0' WHERE BRID00 BETWEEN 400001 AND 400040");
        admin().exec("UPDATE BM_YGBM00 SET BRID00 = NULL WHERE BRID00 IS NOT NULL AND YGBH00 IN (2001, 2002, 2003)");
        admin().exec("DELETE FROM SF_GHLBFY WHERE LBBH00 IN (1, 2)");
        admin().exec("INSERT INTO SF_GHLBFY (LBBH00, XMBH00, XMMC00, DJ0000, SL0000) VALUES "
                     "(1, 9001, '挂号费', 1, 1), (1, 9002, '诊查费', 3.5, 1), (2, 9003, '诊查费', 12, 1)");
    }
    void TearDown() override
    {
        window.reset();
        SetModalHandler({});
        admin().exec("DROP TRIGGER IF EXISTS mul_test_admitted ON SF_BRXXB0");
        admin().exec("DROP FUNCTION IF EXISTS mul_test_admit()");
        admin().exec("DELETE FROM SF_GHLBFY WHERE LBBH00 IN (1, 2)");
        admin().exec("UPDATE BM_BRXXB0 SET FBBH00 = NULL, ZYZT00 = '0' WHERE BRID00 BETWEEN 400001 AND 400040");
        admin().exec("UPDATE BM_YGBM00 SET BRID00 = NULL WHERE YGBH00 IN (2001, 2002, 2003)");
        ResetWsParams();
        QueueDb::TearDown();
    }
    TfrmYS_GH_Mul& open()
    {
        window = std::make_unique<TfrmYS_GH_Mul>(SessionsOf(module));
        window->SetCardReader([this](QString& patient) {
            if (cardPatient.isEmpty())
                return false;
            patient = cardPatient;
            return true;
        });
        window->show();
        QApplication::setActiveWindow(window.get());
        return *window;
    }
    // The card read as the doctor does it: Alt+R.
    void readCard(qint64 patient)
    {
        cardPatient = QString::number(patient);
        QTest::mouseClick(Find<QPushButton>(window.get(), "BitBtn1"), Qt::LeftButton);
    }
    int kept(const char* table)
    {
        return admin()
            .scalar({QStringLiteral("SELECT count(*) FROM %1 WHERE BRID00 = ?").arg(QString::fromLatin1(table)), {CardPatient}})
            .toInt();
    }

    ScriptedMessageBoxes boxes;
    std::unique_ptr<TfrmYS_GH_Mul> window;
    QString cardPatient;
};

TEST_F(MultipleRegistrationTest, ThreeRegistrationsAtOnceAreKeptTogether)
{
    TfrmYS_GH_Mul& w = open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("挂号"));
    EXPECT_EQ(Find<QLabel>(&w, "Panel1")->text(), QStringLiteral("挂号费用:0元，其中现金支付:0元"));
    readCard(CardPatient);
    EXPECT_EQ(Find<QLineEdit>(&w, "Edtxm")->text(), QStringLiteral("病人21"));
    EXPECT_EQ(Find<QLineEdit>(&w, "EdtFb")->text(), QStringLiteral("自费"));
    EXPECT_EQ(Find<QComboBox>(&w, "ECmbGhlb")->currentText(), QStringLiteral("普通门诊"));
    EXPECT_EQ(Find<QLabel>(&w, "Panel1")->text(), QStringLiteral("挂号费用:4.5元，其中现金支付:4.5元"));
    Find<QSpinBox>(&w, "edtNumber")->setFocus();
    Find<QSpinBox>(&w, "edtNumber")->selectAll();
    QTest::keyClicks(Find<QSpinBox>(&w, "edtNumber"), "3");
    QTest::mouseClick(Find<QPushButton>(&w, "BtnConfirm"), Qt::LeftButton);

    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, IMessageBoxes::Information);
    auto numbers = admin().exec({"SELECT trim(GHH000) FROM SF_BRXXB0 WHERE BRID00 = ? ORDER BY GHID00", {CardPatient}});
    QStringList expected;
    while (numbers.next())
        expected << numbers.text(0);
    ASSERT_EQ(expected.size(), 3);
    EXPECT_EQ(shown[0].text, QStringLiteral("挂号成功!挂号号为: \n") + expected.join(QStringLiteral("、")) + " !");
    EXPECT_EQ(kept("SF_HZBR00"), 3);
    EXPECT_EQ(admin().scalar({"SELECT count(*) FROM SF_BRXXB0 WHERE BRID00 = ? AND JZYS00 = ? AND GHKS00 = ?",
                             {CardPatient, DrZhang, Clinic}})
                  .toInt(),
              3)
        << "in the login department, the current doctor seeing";
    EXPECT_EQ(admin().scalar({"SELECT sum(GHJE00) FROM SF_BRXXB0 WHERE BRID00 = ?", {CardPatient}}).toDouble(), 13.5);
    EXPECT_EQ(w.result(), int(QDialog::Accepted));
    EXPECT_FALSE(module.DBHis.inTransaction());
}

TEST_F(MultipleRegistrationTest, TheSecondOfThreeRefusedKeepsNone)
{
    // The patient is admitted to hospital as soon as his first registration is written:
    // the routine refuses the second one.
    admin().exec("CREATE FUNCTION mul_test_admit() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                 "UPDATE BM_BRXXB0 SET ZYZT00 = '1' WHERE BRID00 = NEW.BRID00; RETURN NEW; END $$");
    admin().exec("CREATE TRIGGER mul_test_admitted AFTER INSERT ON SF_BRXXB0 FOR EACH ROW EXECUTE FUNCTION mul_test_admit()");
    TfrmYS_GH_Mul& w = open();
    readCard(CardPatient);
    Find<QSpinBox>(&w, "edtNumber")->setValue(3);
    QTest::mouseClick(Find<QPushButton>(&w, "BtnConfirm"), Qt::LeftButton);

    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 1u) << "no number announced";
    EXPECT_EQ(shown[0].kind, -1);
    EXPECT_EQ(shown[0].caption, QStringLiteral("保存出错"));
    EXPECT_EQ(shown[0].text, QStringLiteral("该病人为住院病人，不能在门诊挂号！"));
    EXPECT_EQ(kept("SF_BRXXB0"), 0) << "the first registration is rolled back with the second";
    EXPECT_EQ(kept("SF_HZBR00"), 0);
    EXPECT_EQ(admin().scalar({"SELECT ZYZT00 FROM BM_BRXXB0 WHERE BRID00 = ?", {CardPatient}}).toString(), "0");
    EXPECT_NE(w.result(), int(QDialog::Accepted)) << "the window stays open";
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(module.DBHis.inTransaction());
}

// The checks before anything is written, each answered by one box and no row.
TEST_F(MultipleRegistrationTest, RefusalsBeforeAnyWrite)
{
    struct Case {
        const char* name;
        std::function<void()> prepare;
        qint64 card;
        std::vector<std::pair<int, QString>> boxesShown;
    };
    const std::vector<Case> cases{
        {"insured patient", [this] { admin().exec({"UPDATE BM_BRXXB0 SET FBBH00 = '02' WHERE BRID00 = ?", {CardPatient}}); },
         CardPatient,
         {{IMessageBoxes::Information, QStringLiteral("医保病人不能在医生工作站挂号，请到收费处挂号后再来就诊！")}}},
        {"no fee class row", [this] { admin().exec({"UPDATE BM_BRXXB0 SET FBBH00 = NULL WHERE BRID00 = ?", {CardPatient}}); },
         CardPatient,
         {{IMessageBoxes::Warning, QStringLiteral("无此病人信息！")}, {IMessageBoxes::Warning, QStringLiteral("没有病人信息")}}},
        {"staff without the staff category",
         [this] { admin().exec({"UPDATE BM_YGBM00 SET BRID00 = ? WHERE YGBH00 = 2003", {CardPatient}}); },
         CardPatient,
         {{IMessageBoxes::Warning, QStringLiteral("请选择挂号类别")}}},
        {"card of no patient", [] {}, 0, {{IMessageBoxes::Warning, QStringLiteral("无效卡")},
                                          {IMessageBoxes::Warning, QStringLiteral("没有病人信息")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WsParams.MZYS_YBBRYXGH = false;
        c.prepare();
        TfrmYS_GH_Mul& w = open();
        readCard(c.card);
        QTest::mouseClick(Find<QPushButton>(&w, "BtnConfirm"), Qt::LeftButton);
        std::vector<std::pair<int, QString>> got;
        for (const auto& b : boxes.take())
            got.emplace_back(b.kind, b.text);
        EXPECT_EQ(got, c.boxesShown);
        EXPECT_EQ(kept("SF_BRXXB0"), 0);
        EXPECT_FALSE(module.DBHis.inTransaction());
        admin().exec({"UPDATE BM_BRXXB0 SET FBBH00 = '01' WHERE BRID00 = ?", {CardPatient}});
        admin().exec("UPDATE BM_YGBM00 SET BRID00 = NULL WHERE YGBH00 = 2003");
    }
}

TEST_F(MultipleRegistrationTest, TheValidRegistrationsOfThePatientAreListed)
{
    TfrmYS_GH_Mul& w = open();
    readCard(CardPatient);
    QTest::mouseClick(Find<QPushButton>(&w, "BtnHelp"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("病人没有有效挂号！"));

    QTest::mouseClick(Find<QPushButton>(&w, "BtnConfirm"), Qt::LeftButton);
    boxes.take();
    QStringList listed;
    SetModalHandler([&listed](QWidget* dialog) {
        auto* list = qobject_cast<TfrmYJ_ShowYxgh*>(dialog);
        EXPECT_NE(list, nullptr);
        if (list) {
            EXPECT_EQ(list->windowTitle(), QStringLiteral("有效挂号"));
            for (int r = 0; r < Find<QTableWidget>(list, "DBGrid1")->rowCount(); ++r)
                listed << Find<QTableWidget>(list, "DBGrid1")->item(r, 1)->text() + u'/' + Find<QTableWidget>(list, "DBGrid1")->item(r, 6)->text();
        }
        return int(QDialog::Rejected);
    });
    open();
    readCard(CardPatient);
    QTest::mouseClick(Find<QPushButton>(window.get(), "BtnHelp"), Qt::LeftButton);
    EXPECT_EQ(listed, QStringList{QStringLiteral("普通门诊/初诊")});
}

}  // namespace
