// The work list's slip printing driven as the nurse drives it: executed requests listed,
// "打印(&P)" clicked and the print-choice dialog answered; the printed pages read back as
// text from the print engine's page model; the paper settings dialog typed into.
#include "MedTechFixture.h"
#include "core/IniFile.h"
#include "login/LoginIni.h"
#include "medtech/SlipDialogs.h"
#include "medtech/TfrmYJ_Xmzx.h"
#include "print/PageModel.h"
#include "support/FindWidget.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TestMainFrame.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

// Drives slip printing from the clicks in the work list to the printed text, without a printer.
// The window's slip output is replaced by a function that keeps the text of the last print with
// its page and line. The paper's state lives in Login.INI: tests put keys there with this function
// and read back with slipKey() what the window stored. Dialog handlers and message answers are
// queued before the click that needs them. A changed automatic-print key is followed by FormShow()
// before the next execution.
void writeSlipKeys(std::initializer_list<std::pair<const char*, const char*>> keys)
{
    // The present file is loaded first, so saving it keeps the keys that are not written here.
    IniFile ini(LoginIniPath());
    for (const auto& [k, v] : keys)
        ini.writeString(QStringLiteral("打印参数"), QString::fromUtf8(k), QString::fromUtf8(v));
    // In a helper an ASSERT leaves only the helper, so the test goes on after a failed save.
    ASSERT_TRUE(ini.save(LoginIniPath()));
}

QString slipKey(const char* key)
{
    // Read from the file at each call, so it sees what the window has just stored. A key that was
    // never written gives an empty text.
    return ReadLoginIniString(QStringLiteral("打印参数"), QString::fromUtf8(key));
}

// One text item as it was placed: the page counted from 0 and the line on that page, also from 0.
struct PrintedText {
    int page;
    int row;
    QString text;
};

// Puts the capturing output in place of the printer and holds what it caught, along with the
// scripted dialogs and boxes.
class SlipWindow : public MedTechDb {
protected:
    void SetUp() override
    {
        MedTechDb::SetUp();
        w = new TfrmYJ_Xmzx(db);
        // The output is set before the window is used. prints counts on through the test, while
        // printed is cleared at each call and holds the last print alone.
        w->SetSlipOutput([this](const PageDocument& doc) {
            ++prints;
            printed.clear();
            for (int p = 0; p < doc.pageCount(); ++p)
                for (const PageItem& i : doc.page(p))
                    if (i.kind == PageItem::Text)
                        printed.push_back({p, int(std::lround(i.y * 6.0 / 254.0)), i.text});
            return true;
        });
        w->resize(1200, 700);
        w->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        delete w;
        MedTechDb::TearDown();
    }
    void typeNumber(const QString& number)
    {
        // Selecting everything first lets the typed number replace the one before, so the function
        // can be called again to reload the list.
        Find<QLineEdit>(w, "UMEdtZYHGHH")->setFocus();
        Find<QLineEdit>(w, "UMEdtZYHGHH")->selectAll();
        QTest::keyClicks(Find<QLineEdit>(w, "UMEdtZYHGHH"), number);
        QTest::keyClick(Find<QLineEdit>(w, "UMEdtZYHGHH"), Qt::Key_Return);
    }
    // Clicks "打印(&P)" and answers the choice dialog.
    void printFromDialog(const char* choice, bool reset)
    {
        // The handler refers to this function's arguments, which is possible because it runs
        // inside the click below. The defaults are checked at each opening: RG0 chosen and the
        // reset box clear, even after an earlier print chose RG1.
        dialogs.expect(QStringLiteral("FrmYJ_SelectPrint"), [&](QWidget* d) {
            auto* s = static_cast<TFrmYJ_SelectPrint*>(d);
            EXPECT_TRUE(Find<QRadioButton>(s, "RG0")->isChecked());
            EXPECT_FALSE(Find<QCheckBox>(s, "CheckBox1")->isChecked());
            Find<QRadioButton>(s, choice)->click();
            if (reset)
                Find<QCheckBox>(s, "CheckBox1")->click();
            Find<QPushButton>(s, "BtnOk")->click();
            return s->result();
        });
        Find<QToolButton>(w, "TBtnPrint")->click();
    }

    TfrmYJ_Xmzx* w = nullptr;
    int prints = 0;
    std::vector<PrintedText> printed;
    ScriptedDialogs dialogs;
    ScriptedMessageBoxes boxes;
};

TEST_F(SlipWindow, AllExecutedRowsPrintFromTheStoredPositionWhichMovesOn)
{
    // The stored position 20 is where the first slip must start on the page of 66 lines.
    writeSlipKeys({{"纸张长度", "66"}, {"打印位置", "20"}});
    request("0000980001", 97001, "3", 2, 12.5);
    request("0000980002", 97002, "4", 1, 8);
    request("0000980003", 97002, "2");  // not executed: not listed
    typeNumber(QStringLiteral("97200"));
    // Switches the list to the executed requests; the third one, in state "2", is then not among
    // them.
    Find<QToolButton>(w, "YZX")->click();
    ASSERT_TRUE(Find<QToolButton>(w, "TBtnPrint")->isEnabled());
    printFromDialog("RG1", false);

    ASSERT_EQ(prints, 1);
    // Two title lines, three of the patient box, the heading and two items. Both requests are of
    // one patient, so they share a slip.
    ASSERT_EQ(printed.size(), size_t(8));
    EXPECT_EQ(printed[0].row, 20);
    EXPECT_TRUE(printed[0].text.contains(QStringLiteral("治疗室诊疗执行单")));
    EXPECT_TRUE(printed[1].text.contains(QStringLiteral("打印人:王护士")));
    EXPECT_TRUE(printed[3].text.contains(QStringLiteral("│姓名│刘洋    │")));
    QStringList items;
    for (size_t k = 6; k < printed.size(); ++k)
        items << printed[k].text.simplified();
    // Sorted, because the order of the rows in the list is not what is tested here. simplified()
    // takes out the column padding.
    items.sort();
    EXPECT_EQ(items.join("|").toStdString(),
              QStringLiteral("换药 8.00 1 0 张医生 %1 报告 无|静脉注射 12.50 2 0 张医生 %1 补打 无")
                  .arg(committed("SELECT to_char(localtimestamp, 'YYYYMMDD')"))
                  .toStdString());
    // 20 + 8 lines + the gap of 4 after the slip.
    EXPECT_EQ(slipKey("打印位置"), QStringLiteral("32"));

    // A new roll of paper: from the top again, the current row only.
    printFromDialog("RG0", true);
    ASSERT_EQ(prints, 2);
    // One line less than before, since the current row alone is printed.
    ASSERT_EQ(printed.size(), size_t(7));
    // The reset puts the stored 32 aside and starts at the top margin of 2. The new position is
    // then 2 + 7 lines + the gap of 4 = 13.
    EXPECT_EQ(printed[0].row, 2);
    EXPECT_EQ(slipKey("打印位置"), QStringLiteral("13"));
}

TEST_F(SlipWindow, CancelledChoicePrintsNothingAndUnexecutedListCannotPrint)
{
    request("0000980004", 97001, "3");
    typeNumber(QStringLiteral("97200"));
    Find<QToolButton>(w, "YZX")->click();
    // The dialog is closed as rejected without being touched.
    dialogs.expect(QStringLiteral("FrmYJ_SelectPrint"), QDialog::Rejected);
    Find<QToolButton>(w, "TBtnPrint")->click();
    EXPECT_EQ(prints, 0);
    // Cancelling must not store a position either, not even a 0.
    EXPECT_TRUE(slipKey("打印位置").isEmpty());
    // The second click switches back to the requests not yet executed, for which there is no slip
    // to print.
    Find<QToolButton>(w, "YZX")->click();
    EXPECT_FALSE(Find<QToolButton>(w, "TBtnPrint")->isEnabled());
}

TEST_F(SlipWindow, SettingsShowTheKeysAndOnlyParameterUsersChangeThePaper)
{
    // The stored length 5 is out of range, so the dialog shows 66; the position 7 is valid and
    // shown as it is.
    writeSlipKeys({{"纸张长度", "5"}, {"走纸行数", "3"}, {"打印位置", "7"}, {"是否换页", "Y"}});
    dialogs.expect(QStringLiteral("frmYJ_Config"), [](QWidget* d) {
        auto* c = static_cast<TfrmYJ_Config*>(d);
        EXPECT_EQ(Find<QLineEdit>(c, "EdtLength")->text(), QStringLiteral("66"));
        EXPECT_EQ(Find<QLineEdit>(c, "EdtPosition")->text(), QStringLiteral("7"));
        EXPECT_TRUE(Find<QCheckBox>(c, "ChkPaging")->isChecked());
        // Without the command "S_SZCS" the paper fields are locked. The position cannot be typed,
        // but the reset button still works.
        EXPECT_FALSE(Find<QLineEdit>(c, "EdtLength")->isEnabled());
        EXPECT_FALSE(Find<QCheckBox>(c, "ChkPaging")->isEnabled());
        EXPECT_TRUE(Find<QLineEdit>(c, "EdtPosition")->isReadOnly());
        Find<QPushButton>(c, "BtnReset")->click();
        Find<QPushButton>(c, "BtnOk")->click();
        return c->result();
    });
    Find<QToolButton>(w, "ToolButton7")->click();
    // OK writes the whole set: the position after the reset, the corrected 66 in place of the
    // stored 5, and an explicit "N" for a key that was missing.
    EXPECT_EQ(slipKey("打印位置"), QStringLiteral("0"));
    EXPECT_EQ(slipKey("纸张长度"), QStringLiteral("66"));
    EXPECT_EQ(slipKey("单项自动"), QStringLiteral("N"));

    // The frame grants the command that unlocks the paper fields. It has to stay alive while the
    // dialog is opened below.
    TestMainFrame frame;
    frame.enabledCommands.insert(QStringLiteral("S_SZCS"));
    dialogs.expect(QStringLiteral("frmYJ_Config"), [](QWidget* d) {
        auto* c = static_cast<TfrmYJ_Config*>(d);
        EXPECT_TRUE(Find<QLineEdit>(c, "EdtFeed")->isEnabled());
        // An empty feed locks the OK button until a digit is typed again.
        Find<QLineEdit>(c, "EdtFeed")->selectAll();
        QTest::keyClick(Find<QLineEdit>(c, "EdtFeed"), Qt::Key_Delete);
        EXPECT_FALSE(Find<QPushButton>(c, "BtnOk")->isEnabled());
        QTest::keyClicks(Find<QLineEdit>(c, "EdtFeed"), QStringLiteral("8x"));  // digits only
        EXPECT_EQ(Find<QLineEdit>(c, "EdtFeed")->text(), QStringLiteral("8"));
        EXPECT_TRUE(Find<QPushButton>(c, "BtnOk")->isEnabled());
        // Paging was "Y" in the file, so one click turns it off. The single-item choice was stored
        // as "N" above, so one click turns it on.
        Find<QCheckBox>(c, "ChkPaging")->click();
        Find<QCheckBox>(c, "ChkSingleAuto")->click();
        Find<QPushButton>(c, "BtnOk")->click();
        return c->result();
    });
    Find<QToolButton>(w, "ToolButton7")->click();
    EXPECT_EQ(slipKey("走纸行数"), QStringLiteral("8"));
    EXPECT_EQ(slipKey("是否换页"), QStringLiteral("N"));
    EXPECT_EQ(slipKey("单项自动"), QStringLiteral("Y"));

    // Cancel writes nothing.
    dialogs.expect(QStringLiteral("frmYJ_Config"), [](QWidget* d) {
        auto* c = static_cast<TfrmYJ_Config*>(d);
        Find<QPushButton>(c, "BtnReset")->click();
        Find<QPushButton>(c, "BtnCancel")->click();
        return c->result();
    });
    Find<QToolButton>(w, "ToolButton7")->click();
    EXPECT_EQ(slipKey("走纸行数"), QStringLiteral("8"));
}

TEST_F(SlipWindow, SingleExecutionPrintsItsSlipOnlyWhenLoginIniAsks)
{
    // Quantity 3 leaves the request open after a count of 1, so it can be executed twice in this
    // test.
    request("0000980005", 97001, "2", 3, 30);
    typeNumber(QStringLiteral("97200"));
    Find<QLineEdit>(w, "UMEdtZxsl")->selectAll();
    QTest::keyClicks(Find<QLineEdit>(w, "UMEdtZxsl"), QStringLiteral("1"));
    // The execution asks for confirmation, so the answer has to be queued before the click.
    boxes.answer(IMessageBoxes::Yes);
    Find<QToolButton>(w, "TBtnExec")->click();
    boxes.take();
    EXPECT_EQ(prints, 0);

    writeSlipKeys({{"执行时自动打印", "Y"}});
    // SetUp showed the window before the key existed, so FormShow() is run again to take it in.
    w->FormShow();
    // The list is read again, so the second execution starts from the row as the first one left
    // it.
    typeNumber(QStringLiteral("97200"));
    Find<QLineEdit>(w, "UMEdtZxsl")->selectAll();
    QTest::keyClicks(Find<QLineEdit>(w, "UMEdtZxsl"), QStringLiteral("1"));
    boxes.answer(IMessageBoxes::Yes);
    Find<QToolButton>(w, "TBtnExec")->click();
    boxes.take();
    ASSERT_EQ(prints, 1);
    // A slip with one item: two title lines, three of the box, the heading and the item. The item
    // line ends in "执行", not in the "补打" of a reprint.
    ASSERT_EQ(printed.size(), size_t(7));
    // The second execution of the request, the count of this one.
    EXPECT_EQ(printed[6].text.simplified().toStdString(),
              QStringLiteral("静脉注射 30.00 3 2 张医生 %1 执行 无")
                  .arg(committed("SELECT to_char(localtimestamp, 'YYYYMMDD')"))
                  .toStdString());
    // Two executions of 1 each, out of the ordered 3.
    EXPECT_EQ(committed("SELECT ZXSL00 FROM YJ_YW0000 WHERE YJDJH0 = '0000980005'"), QStringLiteral("2.00"));
}

// With "执行时自动打印", a multiple execution prints one batch after the walk: the slips of
// the rows it executed, none of a row that failed.
TEST_F(SlipWindow, MultipleExecutionPrintsTheExecutedRowsSlipsAfterTheWalk)
{
    // The key is written before FormShow(), so it is in force before the list is loaded and the
    // rows are executed.
    writeSlipKeys({{"执行时自动打印", "Y"}});
    w->FormShow();
    request("0000980011", 97001, "2", 2, 20);
    request("0000980012", 97002, "2", 1, 8);
    typeNumber(QStringLiteral("97200"));
    // Another workstation executes the second after the list was read.
    admin().exec("UPDATE YJ_YW0000 SET XMZT00 = '3', ZXSL00 = 1 WHERE YJDJH0 = '0000980012'");
    // Selecting both rows makes the click a multiple execution. The list still holds the second
    // row as open, although the database already has it as executed, so that row fails.
    Find<QTableView>(w, "DBGridEh1")->selectAll();
    // The failed row brings up the result list, which has to be answered for the click to come to
    // its end.
    dialogs.expect(QStringLiteral("FrmErrMsg"), [](QWidget*) { return 0; });
    boxes.answer(IMessageBoxes::Yes);
    Find<QToolButton>(w, "TBtnExec")->click();
    boxes.take();
    ASSERT_EQ(prints, 1) << "one batch";
    QStringList lines;
    for (const PrintedText& p : printed)
        lines << p.text.simplified();
    // Exactly one line carries the executed item, with its amount 20.00 and quantity 2.
    EXPECT_TRUE(lines.filter(QStringLiteral("静脉注射 20.00 2")).size() == 1) << lines.join(u'|').toStdString();
    EXPECT_TRUE(lines.filter(QStringLiteral("换药")).isEmpty()) << "the failed row has no slip";
    // The failure of one row does not undo the other: the first request has gone from "2" to "3".
    EXPECT_EQ(committed("SELECT XMZT00 FROM YJ_YW0000 WHERE YJDJH0 = '0000980011'"), QStringLiteral("3"));
}

}  // namespace
