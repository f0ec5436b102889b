// The body parts of an exam request: the stored lists, the choice window "部位选择" and
// the phrases of the other-items grid's check list.
#include "RequestFixture.h"
#include "requests/BodyParts.h"
#include "support/FindWidget.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace bodypartstest {

// Checks the body parts of an exam request from the inside out: the functions that read and write
// the stored lists, BodyPartChoice, which divides the parts into chosen and available, and the
// window TFrmYS_BWXZ built around that division. The window takes category and codes from its
// public fields and, after OK, hands back names, codes and a result flag in the same way. Codes
// travel as a quoted list such as '01','04', names as a plain comma list.
class BodyPartsTest : public RequestDb {
protected:
    // Joins the names in list order, so the comparisons check the order as well as the content. An
    // empty list gives an empty text.
    static QString names(const std::vector<BodyPartEntry>& rows)
    {
        QStringList n;
        for (const BodyPartEntry& p : rows)
            n << p.name;
        return n.join(u',');
    }
};

TEST_F(BodyPartsTest, StoredListsAndTheirEntries)
{
    // Codes are accepted quoted or plain, with or without a blank after the comma; both forms give
    // the same two codes.
    EXPECT_EQ(BodyPartCodes("'01','02'"), (QStringList{"01", "02"}));
    EXPECT_EQ(BodyPartCodes("01, 02"), (QStringList{"01", "02"}));
    EXPECT_EQ(BodyPartCodes("0"), QStringList()) << "the window's none";
    EXPECT_EQ(BodyPartCodes(""), QStringList());
    EXPECT_EQ(QuotedCodeList({"01", "02"}), "'01','02'");
    struct Case {
        QString list, entry, result;
    };
    // Whole entries are compared, not parts of the text: 腹部 is still added to 胸部,腹部左侧, although
    // its characters already occur there. An empty list gets no leading comma.
    const Case cases[] = {
        {"", "胸部", "胸部"},
        {"胸部", "腹部", "胸部,腹部"},
        {"胸部,腹部", "腹部", "胸部,腹部"},
        {"胸部,腹部左侧", "腹部", "胸部,腹部左侧,腹部"},
        {"01", "01", "01"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppendListEntry(c.list, c.entry), c.result) << c.list.toStdString() << " + " << c.entry.toStdString();
    EXPECT_EQ(CheckListText({"正位", "侧位"}), "[正位,侧位]");
    // The reverse of CheckListText: the outer blanks and the brackets go, the commas stay.
    EXPECT_EQ(CheckListValue(" [正位,侧位] "), "正位,侧位");
    EXPECT_EQ(CheckListValue("[]"), QString()) << "nothing ticked leaves the cell as it was";
}

TEST_F(BodyPartsTest, TheChoiceOffersTheCategoryAndNeverWhatIsChosen)
{
    BodyPartChoice choice;
    choice.Start(db, "1", "0");
    EXPECT_EQ(names(choice.chosen()), QString()) << "nothing chosen for a request without body parts";
    EXPECT_EQ(names(choice.available()), "胸部,腹部,左侧") << "its category and category 0";
    choice.Start(db, "", "'02'");
    EXPECT_EQ(names(choice.available()), "左侧") << "an empty category is 0";
    choice.Start(db, "1", "'02'");
    EXPECT_EQ(names(choice.chosen()), "腹部");
    EXPECT_EQ(names(choice.available()), "胸部,左侧");
    // F matches 腹部 by its initials, but that part is already chosen. 胸部 and 左侧 do not match, so
    // nothing is left.
    choice.Search(db, "F");
    EXPECT_EQ(names(choice.available()), QString()) << "腹部 is chosen already, also when searched";
    // The blank in front is ignored, and the search finds a part by its name as well as by its
    // initials.
    choice.Search(db, " 胸");
    EXPECT_EQ(names(choice.available()), "胸部");
    choice.Search(db, "X'; delete from BM_JCBW00; --");
    EXPECT_EQ(names(choice.available()), QString()) << "the search text is a value";
    EXPECT_EQ(committed("select count(*) from BM_JCBW00"), "4");
    // An empty search brings the list back to 胸部,左侧. Choose(0) counts within that list, so it
    // takes 胸部.
    choice.Search(db, "");
    choice.Choose(0);
    EXPECT_EQ(choice.Names(), "腹部,胸部");
    // A chosen part is added at the end, so the codes follow the order of choosing, 02 before 01,
    // and match the names position by position.
    EXPECT_EQ(choice.Codes(), "'02','01'");
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(BodyPartsTest, PhrasesOfTheRowsCategory)
{
    // 双侧 belongs to both categories, while 正位 and 侧位 appear only for category 1 and 平扫 only for
    // category 2.
    EXPECT_EQ(BodyPartPhrases(db, "1").join(u','), "正位,侧位,双侧");
    EXPECT_EQ(BodyPartPhrases(db, "2").join(u','), "平扫,双侧");
    EXPECT_TRUE(BodyPartPhrases(db, "").join(u',').contains("平扫")) << "a row without a category lists all";
}

TEST_F(BodyPartsTest, TheWindowMovesTickedRowsByKeys)
{
    TFrmYS_BWXZ window(db);
    window.ExamCategoryId = "1";
    window.BodyPartCodes = "'01'";
    window.ResultFlag = "0";
    // The handler is registered before RunModal, because the modal window blocks there until the
    // handler has closed it.
    dialogs.expect("TFrmYS_BWXZ", [&](QWidget*) {
        // Category 1 offers three parts. 01 is preset as chosen, so one row stands on the chosen
        // side and two on the other.
        EXPECT_EQ(Find<QTableWidget>(&window, "DBGridEhBWMC_XZ")->rowCount(), 1);
        EXPECT_EQ(Find<QTableWidget>(&window, "DBGridEhBWMC")->rowCount(), 2);
        // Both available rows ticked with Space and moved with Enter.
        Find<QTableWidget>(&window, "DBGridEhBWMC")->setFocus();
        Find<QTableWidget>(&window, "DBGridEhBWMC")->setCurrentCell(0, 1);
        QTest::keyClick(Find<QTableWidget>(&window, "DBGridEhBWMC"), Qt::Key_Space);
        // Moving to the second row must not lose the tick on the first; Enter then moves both at
        // once.
        Find<QTableWidget>(&window, "DBGridEhBWMC")->setCurrentCell(1, 1);
        QTest::keyClick(Find<QTableWidget>(&window, "DBGridEhBWMC"), Qt::Key_Space);
        QTest::keyClick(Find<QTableWidget>(&window, "DBGridEhBWMC"), Qt::Key_Return);
        EXPECT_EQ(Find<QTableWidget>(&window, "DBGridEhBWMC")->rowCount(), 0);
        EXPECT_EQ(Find<QTableWidget>(&window, "DBGridEhBWMC_XZ")->rowCount(), 3);
        // In the chosen list exactly the ticked one goes back.
        Find<QTableWidget>(&window, "DBGridEhBWMC_XZ")->setCurrentCell(1, 1);
        // The chosen list now reads 胸部,腹部,左侧, so row 1 is 腹部. The rows moved earlier must not have
        // kept their ticks, or Enter would send them back too.
        QTest::keyClick(Find<QTableWidget>(&window, "DBGridEhBWMC_XZ"), Qt::Key_Space);
        QTest::keyClick(Find<QTableWidget>(&window, "DBGridEhBWMC_XZ"), Qt::Key_Return);
        EXPECT_EQ(Find<QTableWidget>(&window, "DBGridEhBWMC")->item(0, 1)->text(), "腹部");
        Find<QPushButton>(&window, "BtnOk")->click();
        return window.result();
    });
    EXPECT_EQ(RunModal(&window), QDialog::Accepted);
    EXPECT_EQ(window.ResultFlag, "1");
    // 胸部 was preset and 左侧 was moved over; 腹部 went across and came back, so its code 02 is missing
    // from the result.
    EXPECT_EQ(window.BodyPartNames, "胸部,左侧");
    EXPECT_EQ(window.BodyPartCodes, "'01','04'");

    TFrmYS_BWXZ empty(db);
    dialogs.expect("TFrmYS_BWXZ", [&](QWidget*) {
        EXPECT_EQ(Find<QTableWidget>(&empty, "DBGridEhBWMC_XZ")->rowCount(), 0);
        Find<QLineEdit>(&empty, "EditPYSM")->setText("Z");
        QTest::keyClick(Find<QLineEdit>(&empty, "EditPYSM"), Qt::Key_Return);
        EXPECT_EQ(Find<QTableWidget>(&empty, "DBGridEhBWMC")->rowCount(), 1) << "左侧 by its initials";
        Find<QPushButton>(&empty, "BtnOk")->click();
        return empty.result();
    });
    RunModal(&empty);
    EXPECT_EQ(empty.BodyPartNames, QString()) << "choosing nothing writes empty names and codes";
    EXPECT_EQ(empty.BodyPartCodes, QString());

    TFrmYS_BWXZ cancelled(db);
    cancelled.BodyPartCodes = "'01'";
    dialogs.expect("TFrmYS_BWXZ", [&](QWidget*) {
        // A row is selected and the button pressed before cancelling, so the flag is checked after
        // the doctor has worked in the lists and not just on an untouched window.
        Find<QTableWidget>(&cancelled, "DBGridEhBWMC")->setCurrentCell(0, 1);
        Find<QPushButton>(&cancelled, "BtnSingleselected")->click();
        Find<QPushButton>(&cancelled, "BtnCancle")->click();
        return cancelled.result();
    });
    EXPECT_EQ(RunModal(&cancelled), QDialog::Rejected);
    EXPECT_EQ(cancelled.ResultFlag, "0");
}

}  // namespace bodypartstest
