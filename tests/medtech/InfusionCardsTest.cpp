// The infusion cards ("加药单") of the work list: the card layout of drug groups three
// across, and the cards of the selected executed requests that were derived from a
// prescription, shown in "注射单打印" and printed from there.
#include "MedTechFixture.h"
#include "medtech/InfusionCards.h"
#include "medtech/SlipDialogs.h"
#include "medtech/TfrmYJ_Xmzx.h"
#include "print/PageModel.h"
#include "support/FindWidget.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedMessageBoxes.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace {

// Builds a group whose drug names and instructions carry their position, so an expected line shows
// which drug it came from. The parameter cards is the number of uses a day; the number of cards
// laid out also depends on how many drugs there are.
InfusionGroup infusionGroup(const QString& ghh, const QString& zb, int cards, int drugs)
{
    InfusionGroup g;
    g.ZB0000 = zb;
    g.CS0000 = cards;
    g.GHH000 = ghh;
    g.XM0000 = QStringLiteral("刘洋");
    // Date and time stand together without a blank: the first ten characters are the date and the
    // next two the hour.
    g.QSSJ00 = QStringLiteral("2026-12-1409:30:00");
    for (int i = 1; i <= drugs; ++i)
        g.drugs.push_back({QStringLiteral("药%1 1 支").arg(i), QStringLiteral("嘱%1").arg(i)});
    return g;
}

TEST(InfusionCardLayout, TheHourReadsAsAmOrPm)
{
    // The minutes are dropped and the hour loses its leading zero: 09:30 reads 9AM, and 13:05
    // reads 1PM.
    const std::pair<const char*, const char*> cases[] = {
        {"2026-12-1409:30:00", "2026-12-14  9AM"},
        {"2026-12-1412:00:00", "2026-12-14  12AM"},
        {"2026-12-1413:05:00", "2026-12-14  1PM"},
        {"2026-12-1400:10:00", "2026-12-14  0AM"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(InfusionTimeText(QString::fromLatin1(in)), QString::fromUtf8(out)) << in;
}

// Ten drugs used twice a day give four cards: each use one card of eight drugs and one of
// two; a full card's footer carries the instruction of the drug that opens the next card.
// Cards are joined by a cut mark "  |  " on the lines that carry one (not the footer).
TEST(InfusionCardLayout, AGroupOfTenDrugsTwiceADayGivesFourCards)
{
    // The cards come in the order use 1 with drugs 1 to 8, use 1 with 9 and 10, then the same two
    // for use 2. The first three fill one block of 21 lines and the fourth opens another, so index
    // 21 + n is line n of the second block.
    const QStringList lines = LayoutInfusionCards({infusionGroup("97200", "CF1-1", 2, 10)});
    ASSERT_EQ(lines.size(), 42) << "a block of three cards and one of a single card";
    const QString title = QStringLiteral("     加     药     单     ");
    EXPECT_EQ(lines[3], QStringLiteral("    ") + QStringLiteral("         加     药     单     ") + QStringLiteral("  |  ") +
                            title + QStringLiteral("  |  ") + title);
    // Lines without a cut mark have five blanks in its place, the same width as "  |  ", which
    // keeps the cards aligned.
    EXPECT_EQ(lines[4], QStringLiteral("    ┏━━━━━━━━━━━┓     ┏━━━━━━━━━━━┓     ┏━━━━━━━━━━━┓"));
    EXPECT_TRUE(lines[5].startsWith(QStringLiteral("    ┃挂号:97200    刘洋    ┃  |  ┃挂号:97200"))) << lines[5].toStdString();
    EXPECT_TRUE(lines[6].startsWith(QStringLiteral("    ┃时间:2026-12-14  9AM  ┃     ┃时间:"))) << lines[6].toStdString();
    EXPECT_TRUE(lines[9].startsWith(QStringLiteral("    ┃药1 1 支              ┃  |  ┃药9 1 支              ┃  |  ┃药1 1 支")))
        << lines[9].toStdString();
    // The second card has no following drug, so it shows the instruction of its own last one, drug
    // 10. The last figure of NO counts the uses and changes from 1 to 2 at the third card.
    EXPECT_EQ(lines[17], QStringLiteral("    ┃嘱:嘱9        NO:1.1.1┃     ┃嘱:嘱10       NO:1.1.1┃     ┃嘱:嘱9        NO:1.1.2┃"));
    EXPECT_EQ(lines[21 + 17], QStringLiteral("    ┃嘱:嘱10       NO:1.1.2┃"));
    EXPECT_EQ(lines[21 + 3], QStringLiteral("             加     药     单     "));
}

// The group number counts the groups of a patient and starts again with the next patient.
TEST(InfusionCardLayout, GroupsAreNumberedPerPatient)
{
    // Three groups of one card each fill a single block. The first figure of NO runs 1, 2 for
    // patient 97200 and is back at 1 for 97201.
    const QStringList lines = LayoutInfusionCards({infusionGroup("97200", "CF1-1", 1, 1),
                                                   infusionGroup("97200", "CF1-2", 1, 1),
                                                   infusionGroup("97201", "CF2-1", 1, 1)});
    ASSERT_EQ(lines.size(), 21);
    EXPECT_TRUE(lines[17].contains(QStringLiteral("NO:1.1.1┃     ┃嘱:嘱1        NO:2.1.1┃     ┃嘱:嘱1        NO:1.1.1")))
        << lines[17].toStdString();
    // No groups give no lines at all, not an empty block.
    EXPECT_TRUE(LayoutInfusionCards({}).isEmpty());
}

class InfusionCardWindow : public MedTechDb {
protected:
    void SetUp() override
    {
        MedTechDb::SetUp();
        admin().exec("DELETE FROM YS_CFMX00 WHERE CFLSH0 = 'CF97001'");
        admin().exec("DELETE FROM MZ_DCXMGZ WHERE ID0000 = 97001");
        // ZQCS00 is 2, which leads to two cards per group. TearDown leaves this row in place,
        // hence the conflict clause.
        admin().exec("INSERT INTO BM_PC0000 (PCID00, PCMC00, ZQCS00) VALUES ('97BID', '每日两次', 2) ON CONFLICT DO NOTHING");
        admin().exec("INSERT INTO MZ_DCXMGZ (ID0000, CSLY00, LYXMID, XMLB00, DCXMID, CJFS00) VALUES "
                     "(97001, '1', '97', 1, 97001, '1')");
        // The first two drugs share usage '97' and group '1' and so belong on one card. The third
        // has usage '02', which the rule row above does not name, and must get none.
        admin().exec("INSERT INTO YS_CFMX00 (CFID00, CFLSH0, YPMC00, YFID00, PCID00, CSL000, JLDW00, ZB0000, YYZF00) VALUES "
                     "(9700101, 'CF97001', '葡萄糖注射液', '97', '97BID', 250, 'ml', '1', '慢滴'), "
                     "(9700102, 'CF97001', '维生素C', '97', '97BID', 0.5, 'g', '1', '慢滴'), "
                     "(9700103, 'CF97001', '阿莫西林胶囊', '02', '97BID', 0.5, 'g', '2', '口服')");
        w = new TfrmYJ_Xmzx(db);
        // Takes the place of the printer and only counts documents and pages. It captures this
        // fixture, so the window must not outlive it.
        w->SetSlipOutput([this](const PageDocument& doc) {
            ++prints;
            pages = doc.pageCount();
            return true;
        });
        w->resize(1200, 700);
        w->show();
    }
    void TearDown() override
    {
        // The window goes first, while its database connection and the rows it lists still exist.
        delete w;
        admin().exec("DELETE FROM YS_CFMX00 WHERE CFLSH0 = 'CF97001'");
        admin().exec("DELETE FROM MZ_DCXMGZ WHERE ID0000 = 97001");
        MedTechDb::TearDown();
    }
    void listExecuted()
    {
        Find<QLineEdit>(w, "UMEdtZYHGHH")->setFocus();
        // Selecting the old text makes the typed number replace it instead of being appended.
        Find<QLineEdit>(w, "UMEdtZYHGHH")->selectAll();
        QTest::keyClicks(Find<QLineEdit>(w, "UMEdtZYHGHH"), QStringLiteral("97200"));
        QTest::keyClick(Find<QLineEdit>(w, "UMEdtZYHGHH"), Qt::Key_Return);
        Find<QToolButton>(w, "YZX")->click();
    }
    // Only queues the answer to the selection dialog, so it must be called before the print button
    // is clicked.
    void chooseCards()
    {
        dialogs.expect(QStringLiteral("FrmYJ_SelectPrint"), [](QWidget* d) {
            auto* s = static_cast<TFrmYJ_SelectPrint*>(d);
            // A click on a disabled button does nothing, so the state is checked first to make
            // such a failure readable.
            EXPECT_TRUE(Find<QRadioButton>(s, "RG2")->isEnabled());
            Find<QRadioButton>(s, "RG2")->click();
            Find<QPushButton>(s, "BtnOk")->click();
            return s->result();
        });
    }

    TfrmYJ_Xmzx* w = nullptr;
    int prints = 0;
    int pages = 0;
    ScriptedDialogs dialogs;
    ScriptedMessageBoxes boxes;
};

TEST_F(InfusionCardWindow, TheCardsOfADerivedRequestArePreviewedAndPrinted)
{
    request("0000980101", 97001, "3");
    // YZCFID ties the request to the prescription from SetUp, and DCBZ00 marks it as derived;
    // without them there is nothing to take the cards from.
    admin().exec("UPDATE YJ_YW0000 SET YZCFID = 'CF97001', DCBZ00 = '1' WHERE YJDJH0 = '0000980101'");
    listExecuted();
    chooseCards();
    QString shown;
    dialogs.expect(QStringLiteral("frmYJ_SykDyPreview"), [&](QWidget* d) {
        auto* preview = static_cast<TfrmYJ_SykDyPreview*>(d);
        EXPECT_EQ(preview->windowTitle(), QStringLiteral("注射单打印"));
        // The text is copied while the dialog is open, since the checks run after it has closed.
        shown = Find<QPlainTextEdit>(preview, "Memo1")->toPlainText();
        Find<QPushButton>(preview, "BtnPrint")->click();
        return int(QDialog::Rejected);
    });
    Find<QToolButton>(w, "TBtnPrint")->click();
    const QStringList lines = shown.split(QLatin1Char('\n'));
    // One group of two drugs fits on a single card per use, so two uses give two cards, which fit
    // into one block of 21 lines.
    ASSERT_EQ(lines.size(), 21) << "twice a day: two cards of one block";
    EXPECT_TRUE(lines[5].contains(QStringLiteral("┃挂号:97200    刘洋    ┃"))) << lines[5].toStdString();
    EXPECT_TRUE(lines[9].contains(QStringLiteral("┃葡萄糖注射液 250 ml   ┃"))) << lines[9].toStdString();
    EXPECT_TRUE(lines[10].contains(QStringLiteral("┃维生素C 0.5 g         ┃"))) << lines[10].toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("阿莫西林"))) << "a drug of another usage has no card";
    // Both cards carry the same instruction, and only the count of the use differs.
    EXPECT_TRUE(lines[17].contains(QStringLiteral("NO:1.1.1┃     ┃嘱:慢滴       NO:1.1.2┃"))) << lines[17].toStdString();
    EXPECT_EQ(prints, 1);
    EXPECT_EQ(pages, 1);
}

TEST_F(InfusionCardWindow, ARequestWithoutPrescriptionHasNoCards)
{
    // This request is executed like the one above but has no prescription set. The card choice is
    // still offered; the message comes only after it is confirmed, and no preview is expected.
    request("0000980102", 97001, "3");
    listExecuted();
    chooseCards();
    Find<QToolButton>(w, "TBtnPrint")->click();
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, QStringLiteral("没有输液卡可以打印！"));
    EXPECT_EQ(prints, 0);
}

}  // namespace
