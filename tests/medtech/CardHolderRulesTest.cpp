// The card-holder rules of the write-off and the pricing window, where the two differ: an
// outpatient number typed by hand for a card holder (the write-off lets a magnetic card
// pass, the pricing window any card of a registration of category "0" too), and the check
// before an action on the request (the pricing window lets the holder of a category "0"
// registration pass). One table of card × registration category × window.
#include "MedTechFixture.h"
#include "medtech/TfrmYJ_Xmcx.h"
#include "medtech/TfrmYJ_Xmjj.h"
#include "support/FindWidget.h"
#include "support/ScriptedMessageBoxes.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

enum class Window { WriteOff, Pricing };

struct CardCase {
    const char* name;
    Window window;
    const char* cardKind;  // the valid card's KLDH00; empty: no card
    const char* registrationCategory;
    bool lookUpRefused;
    bool actionRefused;
};

const CardCase kCases[] = {
    {"WriteOffNoCard", Window::WriteOff, "", "1", false, false},
    {"WriteOffMagneticCard", Window::WriteOff, "CK", "1", false, true},
    {"WriteOffChipCard", Window::WriteOff, "IC", "1", true, true},
    {"WriteOffChipCardCategoryZero", Window::WriteOff, "IC", "0", false, true},
    {"PricingNoCard", Window::Pricing, "", "1", false, false},
    {"PricingMagneticCard", Window::Pricing, "CK", "1", true, true},
    {"PricingChipCard", Window::Pricing, "IC", "1", true, true},
    {"PricingChipCardCategoryZero", Window::Pricing, "IC", "0", false, false},
};

class CardHolderRules : public MedTechDb, public ::testing::WithParamInterface<CardCase> {
protected:
    void TearDown() override
    {
        // The registration is the suite's: its category back as the other tests know it.
        admin().exec("UPDATE SF_BRXXB0 SET LBBH00 = '1' WHERE GHID00 = 97200");
        MedTechDb::TearDown();
    }
};

TEST_P(CardHolderRules, TypedNumberAndActionFollowTheWindowsRule)
{
    const CardCase& c = GetParam();
    ScriptedMessageBoxes boxes;
    if (*c.cardKind)
        admin().exec({"INSERT INTO IC_YHXX00 (ICKH00, BRID00, ZT0000, KLDH00) VALUES ('C97100', 97100, '1', ?)",
                      {QString::fromLatin1(c.cardKind)}});
    admin().exec(
        {"UPDATE SF_BRXXB0 SET LBBH00 = ? WHERE GHID00 = 97200", {QString::fromLatin1(c.registrationCategory)}});
    // A charged request for the write-off, a requested one for the pricing.
    request("0000970002", 97002, c.window == Window::WriteOff ? "3" : "0");

    std::unique_ptr<QWidget> w;
    const char* action = nullptr;
    QString question;
    if (c.window == Window::WriteOff) {
        w = std::make_unique<TfrmYJ_Xmcx>(db);
        action = "TBtnArrange";
        question = QStringLiteral("是否申请冲销项目:");
    } else {
        w = std::make_unique<TfrmYJ_Xmjj>(db);
        action = "TBtnBack";
        question = QStringLiteral("您是否要疑退项目:");
    }
    w->resize(1100, 600);
    w->show();
    QCoreApplication::processEvents();

    auto* number = Find<QLineEdit>(w.get(), "UMEdtZYHGHH");
    QTest::keyClicks(number, QStringLiteral("97200"));
    QTest::keyClick(number, Qt::Key_Return);
    if (c.lookUpRefused) {
        boxes.expectDetail(QStringLiteral("持卡门诊病人必须读卡！"));
        EXPECT_EQ(Find<QLineEdit>(w.get(), "Edtxm")->text(), QString());
    } else {
        EXPECT_EQ(Find<QLineEdit>(w.get(), "Edtxm")->text(), QStringLiteral("刘洋"));
    }

    auto* list = Find<QTableView>(w.get(), "DBGridEhYw");
    ASSERT_GT(list->model()->rowCount(), 0);
    list->setCurrentIndex(list->model()->index(0, 0));
    if (!c.actionRefused)
        boxes.answer(IMessageBoxes::No);
    Find<QToolButton>(w.get(), action)->click();
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 1u);
    if (c.actionRefused)
        EXPECT_EQ(shown[0].text, QStringLiteral("持卡门诊病人必需读卡！"));
    else
        EXPECT_TRUE(shown[0].text.startsWith(question)) << shown[0].text.toStdString();
    EXPECT_EQ(committed("SELECT XMZT00 FROM YJ_YW0000 WHERE YJDJH0 = '0000970002'"),
              c.window == Window::WriteOff ? QStringLiteral("3") : QStringLiteral("0"));
}

INSTANTIATE_TEST_SUITE_P(Cases, CardHolderRules, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CardCase>& i) { return std::string(i.param.name); });

// Either window takes a magnetic card swiped into its card box as a card read: the
// holder's requests are listed with his own fee class (a chip card shows the insurance's
// name), and the action a typed number is refused for goes on, the patient having been
// identified by card. Enter in the category goes on to the number.
class CardHolderSwipe : public MedTechDb, public ::testing::WithParamInterface<Window> {};

TEST_P(CardHolderSwipe, ASwipedCardIdentifiesTheHolder)
{
    const Window window = GetParam();
    ScriptedMessageBoxes boxes;
    MagneticCardDesk cards(admin());
    request("0000970002", 97002, window == Window::WriteOff ? "3" : "0");
    request("0000970005", 97002, window == Window::WriteOff ? "3" : "0", 1, 10, medtest::OtherPatient,
            medtest::OtherVisit);
    std::unique_ptr<QWidget> w;
    const char* action = nullptr;
    QString question;
    if (window == Window::WriteOff) {
        w = std::make_unique<TfrmYJ_Xmcx>(db);
        action = "TBtnArrange";
        question = QStringLiteral("是否申请冲销项目:");
    } else {
        w = std::make_unique<TfrmYJ_Xmjj>(db);
        action = "TBtnBack";
        question = QStringLiteral("您是否要疑退项目:");
    }
    w->resize(1100, 600);
    w->show();
    QCoreApplication::processEvents();

    auto* category = Find<QComboBox>(w.get(), "CmbBoxBrlb");
    category->setFocus();
    QTest::keyClick(category, Qt::Key_Return);
    EXPECT_EQ(w->focusWidget(), Find<QLineEdit>(w.get(), "UMEdtZYHGHH")) << "Enter in the category goes on to the number";

    // The number typed by hand: the holder of a card must be read by card.
    auto* list = Find<QTableView>(w.get(), "DBGridEhYw");
    auto* number = Find<QLineEdit>(w.get(), "UMEdtZYHGHH");
    QTest::keyClicks(number, QStringLiteral("97200"));
    QTest::keyClick(number, Qt::Key_Return);
    boxes.take();
    auto rowOf = [&](const char* no) {
        for (int r = 0; r < list->model()->rowCount(); ++r)
            if (list->model()->index(r, 0).data().toString() == QLatin1String(no))
                return r;
        return -1;
    };
    ASSERT_GE(rowOf("0000970002"), 0);
    list->setCurrentIndex(list->model()->index(rowOf("0000970002"), 0));
    Find<QToolButton>(w.get(), action)->click();
    boxes.expectOne(IMessageBoxes::Error, QStringLiteral("持卡门诊病人必需读卡！"));

    auto* cardEdit = Find<QLineEdit>(w.get(), "EdtKH");
    ASSERT_FALSE(cardEdit->isReadOnly()) << "a hospital with magnetic cards swipes them into the box";
    cardEdit->setFocus();
    QTest::keyClicks(cardEdit, QStringLiteral(";900002=1?"));
    QTest::keyClick(cardEdit, Qt::Key_Return);
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(cardEdit->text(), QStringLiteral("F900002")) << "the card's face number";
    EXPECT_EQ(Find<QLineEdit>(w.get(), "Edtxm")->text(), QStringLiteral("刘洋"));
    EXPECT_EQ(Find<QLineEdit>(w.get(), "EdtFb")->text(), QStringLiteral("自费")) << "the patient's own fee class";
    ASSERT_EQ(list->model()->rowCount(), 1) << "the holder's request";
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), QStringLiteral("0000970002"));
    list->setCurrentIndex(list->model()->index(0, 0));
    boxes.answer(IMessageBoxes::No);
    Find<QToolButton>(w.get(), action)->click();
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.startsWith(question)) << shown[0].text.toStdString();

    // Another category chosen by keys: the patient and the lists go.
    category->setFocus();
    QTest::keyClick(category, Qt::Key_Down);
    EXPECT_EQ(category->currentText(), QStringLiteral("住院"));
    EXPECT_EQ(Find<QLineEdit>(w.get(), "Edtxm")->text(), QString());
    EXPECT_EQ(list->model()->rowCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Windows, CardHolderSwipe, ::testing::Values(Window::WriteOff, Window::Pricing),
                         [](const ::testing::TestParamInfo<Window>& i) {
                             return std::string(i.param == Window::WriteOff ? "WriteOff" : "Pricing");
                         });

}  // namespace
