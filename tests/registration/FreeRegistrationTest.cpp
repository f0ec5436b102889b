// "免费挂号", driven as the doctor drives it: the card number typed and Enter, the category,
// the count, "挂号(&G)". Only free categories of the setting's list register, all of one
// click or none; what is kept is read on another connection.
#include "QueueFixture.h"
#include "common/WsParams.h"
#include "core_ui/ModalDialogs.h"
#include "registration/RegistrationSessions.h"
#include "registration/TfrmYS_GH_MFH.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/FindWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace queuetest;

const QString Card = QStringLiteral("1100001400001");

class FreeRegistrationTest : public QueueDb {
protected:
    void SetUp() override
    {
        QueueDb::SetUp();
        ResetWsParams();
        admin().exec("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00) VALUES ('01', '自费') ON CONFLICT DO NOTHING");
        admin().exec("UPDATE BM_BRXXB0 SET FBBH00 = '01', ZYZT00 = '0' WHERE BRID00 = 400001");
        admin().exec("INSERT INTO BM_GHLBB0 (LBBH00, LBMC00) VALUES (3, '义诊') ON CONFLICT DO NOTHING");
        admin().exec("DELETE FROM SF_GHLBFY WHERE LBBH00 IN (1, 2, 3)");
        admin().exec("INSERT INTO SF_GHLBFY (LBBH00, XMBH00, XMMC00, DJ0000, SL0000) VALUES (1, 9001, '挂号费', 4.5, 1), (3, 9004, '挂号费', 0, 1)");
        admin().exec("DELETE FROM BM_ZGLBKS");
        WsParams.YS_MZYSMFGHLB = QStringLiteral("3,1");
    }
    void TearDown() override
    {
        window.reset();
        admin().exec("DROP TRIGGER IF EXISTS mfh_test_admitted ON SF_BRXXB0");
        admin().exec("DROP FUNCTION IF EXISTS mfh_test_admit()");
        admin().exec("DELETE FROM SF_GHLBFY WHERE LBBH00 IN (1, 2, 3)");
        admin().exec("DELETE FROM BM_ZGLBKS");
        admin().exec("UPDATE BM_BRXXB0 SET FBBH00 = NULL, ZYZT00 = '0' WHERE BRID00 = 400001");
        admin().exec("UPDATE IC_YHXX00 SET ZT0000 = '1' WHERE ICKH00 = '1100001400001'");
        ResetWsParams();
        QueueDb::TearDown();
    }
    TfrmYS_GH_MFH& open()
    {
        window = std::make_unique<TfrmYS_GH_MFH>(SessionsOf(module));
        window->show();
        QApplication::setActiveWindow(window.get());
        QCoreApplication::processEvents();
        return *window;
    }
    void typeCard(const QString& card)
    {
        Find<QLineEdit>(window.get(), "EdtKH")->setFocus();
        QTest::keyClicks(Find<QLineEdit>(window.get(), "EdtKH"), card);
        QTest::keyClick(Find<QLineEdit>(window.get(), "EdtKH"), Qt::Key_Return);
    }
    void chooseCategory(const QString& name)
    {
        Find<QComboBox>(window.get(), "ECmbGhlb")->setCurrentIndex(Find<QComboBox>(window.get(), "ECmbGhlb")->findText(name));
    }
    int kept(const char* table)
    {
        return admin()
            .scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE BRID00 = 400001").arg(QString::fromLatin1(table)))
            .toInt();
    }

    ScriptedMessageBoxes boxes;
    std::unique_ptr<TfrmYS_GH_MFH> window;
};

TEST_F(FreeRegistrationTest, AFreeCategoryRegistersTheCountAtOnce)
{
    WsParams.MZYS_GHLBTSYZ = Yn::Yes;
    TfrmYS_GH_MFH& w = open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("免费挂号"));
    QStringList offered;
    for (int i = 0; i < Find<QComboBox>(&w, "ECmbGhlb")->count(); ++i)
        offered << Find<QComboBox>(&w, "ECmbGhlb")->itemText(i);
    EXPECT_EQ(offered, (QStringList{"普通门诊", "义诊"})) << "the setting's categories only, in code order";
    EXPECT_TRUE(Find<QCheckBox>(&w, "ChkBSFXJGH")->isChecked());
    EXPECT_EQ(Find<QLabel>(&w, "Panel1")->text(), QStringLiteral("挂号费用:0元，其中现金支付:0元"));
    chooseCategory(QStringLiteral("义诊"));
    typeCard(Card);
    EXPECT_EQ(Find<QLineEdit>(&w, "Edtxm")->text(), QStringLiteral("病人1"));
    EXPECT_EQ(Find<QLineEdit>(&w, "EdtFb")->text(), QStringLiteral("自费"));
    Find<QSpinBox>(&w, "edtNumber")->setValue(3);
    QTest::mouseClick(Find<QPushButton>(&w, "BtnConfirm"), Qt::LeftButton);

    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, IMessageBoxes::Information);
    auto numbers = admin().exec("SELECT trim(GHH000) FROM SF_BRXXB0 WHERE BRID00 = 400001 ORDER BY GHID00");
    QStringList expected;
    while (numbers.next())
        expected << numbers.text(0);
    ASSERT_EQ(expected.size(), 3);
    EXPECT_EQ(shown[0].text, QStringLiteral("挂号成功!挂号号为: \n") + expected.join(QStringLiteral("、")) + " !");
    EXPECT_EQ(kept("SF_HZBR00"), 3);
    EXPECT_EQ(admin()
                  .scalar({"SELECT count(*) FROM SF_BRXXB0 WHERE BRID00 = 400001 AND JZYS00 = ? AND GHKS00 = ?"
                          " AND GHLBMC = '义诊' AND GHJE00 = 0",
                          {DrZhang, Clinic}})
                  .toInt(),
              3);
    EXPECT_EQ(WsParams.DefaultGhlbBh, 3) << "the category used is preselected elsewhere";
    EXPECT_TRUE(Find<QLineEdit>(&w, "Edtxm")->text().isEmpty()) << "the patient is dropped";
    EXPECT_TRUE(Find<QLineEdit>(&w, "EdtKH")->text().isEmpty());
    EXPECT_EQ(Find<QComboBox>(&w, "ECmbGhlb")->currentText(), QStringLiteral("义诊")) << "the category stays";
    EXPECT_FALSE(module.DBHis.inTransaction());
}

// Each refusal is one box and writes nothing.
TEST_F(FreeRegistrationTest, RefusalsWriteNothing)
{
    struct Case {
        const char* name;
        std::function<void()> prepare;
        QString category;
        std::vector<std::pair<int, QString>> shown;
    };
    const std::vector<Case> cases{
        {"a category that costs", {}, QStringLiteral("普通门诊"),
         {{IMessageBoxes::Warning, QStringLiteral("挂号费大于0的挂号类别请到收费处进行挂号!")}}},
        {"a category kept to another department",
         [this] { admin().exec("INSERT INTO BM_ZGLBKS (LBMC00, BMBH00, YQBZ00) VALUES ('义诊', 202, '1')"); },
         QStringLiteral("义诊"),
         {{IMessageBoxes::Question, QStringLiteral("您所登陆的科室挂“义诊”号权限不足，请联系管理员！")}}},
        {"a card no longer valid",
         [this] { admin().exec("UPDATE IC_YHXX00 SET ZT0000 = '3' WHERE ICKH00 = '1100001400001'"); },
         QStringLiteral("义诊"),
         {{IMessageBoxes::Warning, QStringLiteral("在数据库中不存在此IC卡,请入库登记！")},
          {IMessageBoxes::Warning, QStringLiteral("没有病人信息")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.prepare)
            c.prepare();
        TfrmYS_GH_MFH& w = open();
        chooseCategory(c.category);
        typeCard(Card);
        QTest::mouseClick(Find<QPushButton>(&w, "BtnConfirm"), Qt::LeftButton);
        std::vector<std::pair<int, QString>> got;
        for (const auto& b : boxes.take())
            got.emplace_back(b.kind, b.text);
        EXPECT_EQ(got, c.shown);
        EXPECT_EQ(kept("SF_BRXXB0"), 0);
        EXPECT_FALSE(module.DBHis.inTransaction());
        admin().exec("DELETE FROM BM_ZGLBKS");
        admin().exec("UPDATE IC_YHXX00 SET ZT0000 = '1' WHERE ICKH00 = '1100001400001'");
    }
    // The department named in BM_ZGLBKS may register in it.
    admin().exec("INSERT INTO BM_ZGLBKS (LBMC00, BMBH00, YQBZ00) VALUES ('义诊', 201, '1')");
    TfrmYS_GH_MFH& w = open();
    chooseCategory(QStringLiteral("义诊"));
    typeCard(Card);
    QTest::mouseClick(Find<QPushButton>(&w, "BtnConfirm"), Qt::LeftButton);
    EXPECT_EQ(boxes.take().size(), 1u);
    EXPECT_EQ(kept("SF_BRXXB0"), 1);
}

// The setting is a list of category codes: anything else is refused as a wrong setting
// and never reaches a statement; "N" opens without categories.
TEST_F(FreeRegistrationTest, TheSettingDecidesWhatIsOffered)
{
    struct Case {
        const char* setting;
        QString warning;
    };
    const Case cases[] = {
        {"N", QStringLiteral("参数YS_MZYSMFGHLB为N不允许挂号!")},
        {"3) or (1=1", QStringLiteral("参数YS_MZYSMFGHLB设置不对，不允许挂号!")},
        {"99", QStringLiteral("没有有效的挂号类别！")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        WsParams.YS_MZYSMFGHLB = QString::fromLatin1(c.setting);
        TfrmYS_GH_MFH& w = open();
        boxes.expectOne(IMessageBoxes::Warning, c.warning);
        EXPECT_EQ(Find<QComboBox>(&w, "ECmbGhlb")->count(), 0);
        typeCard(Card);
        boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("没有有效的挂号类别！"));
        QTest::mouseClick(Find<QPushButton>(&w, "BtnConfirm"), Qt::LeftButton);
        boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("请选择挂号类别"));
        EXPECT_EQ(kept("SF_BRXXB0"), 0);
    }
}

// Three at once with the third refused: none is kept, and the refusal is told after the
// rollback.
TEST_F(FreeRegistrationTest, TheThirdOfThreeRefusedKeepsNone)
{
    // The patient is admitted as his second registration is written.
    admin().exec("CREATE FUNCTION mfh_test_admit() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                 "IF (SELECT count(*) FROM SF_BRXXB0 WHERE BRID00 = NEW.BRID00) >= 2 THEN "
                 "UPDATE BM_BRXXB0 SET ZYZT00 = '1' WHERE BRID00 = NEW.BRID00; END IF; RETURN NEW; END $$");
    admin().exec("CREATE TRIGGER mfh_test_admitted AFTER INSERT ON SF_BRXXB0 FOR EACH ROW EXECUTE FUNCTION mfh_test_admit()");
    TfrmYS_GH_MFH& w = open();
    chooseCategory(QStringLiteral("义诊"));
    typeCard(Card);
    Find<QSpinBox>(&w, "edtNumber")->setValue(3);
    bool openWhileShown = false;
    boxes.onShow([this, &openWhileShown] { openWhileShown = openWhileShown || module.DBHis.inTransaction(); });
    QTest::mouseClick(Find<QPushButton>(&w, "BtnConfirm"), Qt::LeftButton);
    boxes.onShow({});

    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, -1);
    EXPECT_EQ(shown[0].caption, QStringLiteral("保存出错"));
    EXPECT_EQ(shown[0].text, QStringLiteral("该病人为住院病人，不能在门诊挂号！"));
    EXPECT_FALSE(openWhileShown);
    EXPECT_EQ(kept("SF_BRXXB0"), 0);
    EXPECT_EQ(kept("SF_HZBR00"), 0);
    EXPECT_EQ(Find<QLineEdit>(&w, "Edtxm")->text(), QStringLiteral("病人1")) << "the patient stays for another try";
}

}  // namespace
