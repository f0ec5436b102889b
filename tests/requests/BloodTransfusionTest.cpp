// The blood transfusion request as the doctor uses it: the window opened for today's visit
// of 陈明, a request entered, saved, changed, sent and deleted, each step one commit, and
// the blood bank's library (the fake TO_ZFXK) called with its 23 texts where the link
// mode says; every refusal of the library leaves nothing behind.
#include "RequestFixture.h"
#include "common/WsParams.h"
#include "db/Parameter.h"
#include "outside/BloodBankLink.h"
#include "outside/OutsideLibrary.h"
#include "requests/BloodTransfusion.h"
#include "requests/OverlayLookup.h"
#include "requests/TFrmZS_SXSQ00.h"
#include "support/BuildFolders.h"
#include "support/ConcurrentChange.h"
#include "support/FindWidget.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace bloodtest {

using namespace reqtest;

class BloodTransfusionTest : public RequestDb {
protected:
    // The tables are emptied because the tests count rows without a where clause, so a request
    // left by another test would falsify those counts. The five parameters are deleted as well,
    // since the first test expects the window to miss them.
    void SetUp() override
    {
        RequestDb::SetUp();
        for (const char* t : {"XK_SQDJG0", "XK_SXSQ00", "XK_BRXX00", "XK_JYBGXM", "XK_LISJG0", "XK_SXCFBM", "XK_SXXZBM"})
            admin().exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
        admin().exec("DELETE FROM XT_XTCS00 WHERE NAME00 IN ('YS_SXSQXKJK', 'YS_ZFSXJKFS', 'XK_SXSQBGDJ', 'XK_XKBMBH', "
                     "'XK_SFZDJYJG')");
        admin().exec("DELETE FROM YS_BRZDXX WHERE GHID00 = 96200");
        // Report unit 7 has two items and unit 8 has one. With XK_SXSQBGDJ at 7 the result grid
        // must show two rows, so item 801 is there to reveal a missing filter.
        admin().exec("INSERT INTO XK_JYBGXM (BGDJID, BGXMID, JYXMID, JYXMMC, JYXMBH, JKBH00) VALUES "
                     "(7, 71, 701, '血型', 1, 'ABO'), (7, 72, 702, '血红蛋白', 2, 'HGB'), (8, 81, 801, '其它', 1, 'X')");
        // HGB has two results on successive days, and the window must take 105 from 2 January, not
        // 98 from the day before. ABO has none, so its value has to be typed in the grid.
        admin().exec("INSERT INTO XK_LISJG0 (ZYID00, JKBH00, JYJG00, BGRQ00, BGSJ00) VALUES "
                     "(96200, 'HGB', '98', '20260101', '08:00:00'), (96200, 'HGB', '105', '20260102', '08:00:00')");
        admin().exec("INSERT INTO XK_SXCFBM VALUES ('01', '悬浮红细胞'), ('02', '新鲜冰冻血浆')");
        admin().exec("INSERT INTO XK_SXXZBM VALUES ('1', '常规'), ('2', '紧急')");
        // The diagnosis that the window is expected to bring into DBEditZDXX by itself when it
        // opens for visit 96200.
        admin().exec("INSERT INTO YS_BRZDXX (ZDXXID, GHID00, GHH000, ZZDBZ0, ZDMC00, SFXYZD) VALUES "
                     "(96901, 96200, '96200', '3', '贫血', '1')");
        // Environment variables outlive a test within the same process, so reply and throw are
        // cleared here; otherwise a refusal set by one test would answer the saves of the next.
        // The log lies in the fixture's own folder.
        qputenv("MZYS_FAKE_LOG", QFile::encodeName(dir.filePath(QStringLiteral("calls.log"))));
        qunsetenv("MZYS_FAKE_REPLY");
        qunsetenv("MZYS_FAKE_THROW");
    }
    void TearDown() override
    {
        // The window was built on the fixture's db, so it is destroyed before the base class takes
        // its part down.
        window.reset();
        RequestDb::TearDown();
    }
    // Deletes before inserting, so setting the same name twice leaves one row. SysParameter and
    // the cached settings are then built anew, which lets a test change a parameter in the middle
    // and have the next open() work with it.
    void param(const char* name, const QString& value)
    {
        admin().exec({"DELETE FROM XT_XTCS00 WHERE NAME00 = ?", {QString::fromLatin1(name)}});
        admin().exec({"INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES (?, ?, '999')", {QString::fromLatin1(name), value}});
        SysParameter = std::make_unique<Tparameter>(db, "8");
        LoadCachedSettings(SysParameter.get());
    }
    // The parameters of a hospital whose requests reach the blood bank in link mode Mode.
    void linked(const char* mode)
    {
        param("XK_SXSQBGDJ", "7");
        param("XK_XKBMBH", "9001");
        param("YS_SXSQXKJK", "TO_ZFXK");
        param("YS_ZFSXJKFS", QString::fromLatin1(mode));
    }
    // The shared object is copied under the .dll name because that is the name the program looks
    // for. The old file must go first: QFile::copy does not overwrite and would return false. The
    // argument picks the variant, such as NoEntries for a library without the expected entry.
    void installBloodBank(const char* fake = "TO_ZFXK")
    {
        const QString to = OutsideLibraryPath(QStringLiteral("TO_ZFXK.dll"));
        QFile::remove(to);
        ASSERT_TRUE(QFile::copy(FakesFolder() + QStringLiteral("/fake_") + QLatin1String(fake) + QStringLiteral(".so"), to));
    }
    // A log that does not exist yet counts as no calls, which is how a test can see that a save
    // did not reach the library.
    QStringList calls() const
    {
        QFile f(dir.filePath(QStringLiteral("calls.log")));
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    // The arguments of the n-th call of the library.
    QStringList callArgs(int n) const
    {
        // The split keeps empty parts, so an empty argument holds its place. A line made of the
        // entry, 23 texts and the count gives 25 parts; without the first and the last, the
        // arguments sit at indexes 0 to 22.
        QStringList parts = calls().value(n).split(u'|');
        parts.removeFirst();  // the entry
        parts.removeLast();   // the call count
        return parts;
    }
    // Reading the boxes also removes them, so each check sees just those shown since the previous
    // check, and an empty list proves that a step stayed silent.
    QStringList texts()
    {
        QStringList out;
        for (const auto& box : boxes.take())
            out << box.text;
        return out;
    }
    // Replaces any earlier window, so a test that calls this in a loop starts each round without
    // the entries of the round before.
    bool open()
    {
        window = std::make_unique<TFrmZS_SXSQ00>(db);
        return window->OpenForVisit(DbId(Visit), Clinic, QStringLiteral("张医生"));
    }
    // What the doctor fills in on a new request, the history last (or left out).
    void fillRequest(bool history = true)
    {
        TFrmZS_SXSQ00& w = *window;
        Find<QComboBox>(&w, "ComBoxSXZSD")->setCurrentIndex(0);
        // Index 1 is the entry that is stored as SFJWSX 1. Leaving the box alone is how the test
        // provokes the refusal about the earlier transfusions.
        if (history)
            Find<QComboBox>(&w, "ComBoxSXJWS")->setCurrentIndex(1);
        Find<QComboBox>(&w, "ComBoxSXMD")->setCurrentIndex(0);
        Find<QComboBox>(&w, "ComboBoxSxCF")->setCurrentIndex(0);
        Find<QLineEdit>(&w, "DBEditSXYDL")->setText("400");
        Find<QComboBox>(&w, "ComboBoxSXXZ")->setCurrentIndex(0);
        Find<QLineEdit>(&w, "DBEditSQYS")->setText("张医生");
        // The edit holds the name; SetChosen adds the number 6001 that goes with it, which the
        // saved row must carry in SQYSBH.
        w.SQYSLookup->SetChosen("张医生", "6001");
        Find<QLineEdit>(&w, "DBEditSHYS")->setText("李医生");
        Find<QLineEdit>(&w, "InputEditBDE1")->setText("李医生");
    }
    QString row(const QString& sql) { return committed(sql); }

    std::unique_ptr<TFrmZS_SXSQ00> window;
};

TEST_F(BloodTransfusionTest, TheWindowNeedsItsTwoParameters)
{
    // Both parameters are missing, but just the first one is reported. The second message appears
    // only once XK_SXSQBGDJ is set, so the order of the two checks is fixed here too.
    EXPECT_FALSE(open());
    EXPECT_EQ(texts(), QStringList{"输血申请对应的检验项目报告单位定义!"});
    param("XK_SXSQBGDJ", "7");
    EXPECT_FALSE(open());
    EXPECT_EQ(texts(), QStringList{"取不到血库部门参数，请管理员设置参数！"});
    param("XK_XKBMBH", "9001");
    // The two link parameters are still unset at this point: they are not needed to open the
    // window.
    EXPECT_TRUE(open());
    EXPECT_TRUE(texts().isEmpty());
    EXPECT_FALSE(db.inTransaction());
}

// The routine itself: each failure is an answer text, never an exception; the library is
// loaded for the call and the 23 texts arrive in order, the empty ones as empty texts.
TEST_F(BloodTransfusionTest, TheBridgeAnswersWithATextForEveryOutcome)
{
    QStringList args;
    // Counts from 1, as the arguments are numbered. Numbers 12 to 14 are left empty to prove that
    // empty texts are passed on and not dropped.
    for (int i = 1; i <= kZfxkArgCount; ++i)
        args << (i >= 12 && i <= 14 ? QString() : QStringLiteral("a%1").arg(i));
    EXPECT_EQ(CallZfxkSjcz(args), "TO_ZFXK.dll 文件丢失，无法完成输血申请单操作");

    // A file that exists but cannot be loaded gives almost the same text as a missing one; the
    // blank after TO_ZFXK.dll appears only when the file is missing. The two expectations tell the
    // cases apart by that blank.
    QFile junk(OutsideLibraryPath(QStringLiteral("TO_ZFXK.dll")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a library");
    junk.close();
    EXPECT_EQ(CallZfxkSjcz(args), "TO_ZFXK.dll文件丢失，无法完成输血申请单操作");

    // This library loads but has no ZFXKSJCZ entry, so the call fails one step later, at the
    // lookup.
    installBloodBank("NoEntries");
    EXPECT_EQ(CallZfxkSjcz(args), "调用TO_ZFXK.dll查找不到ZFXKSJCZ函数");

    installBloodBank();
    EXPECT_EQ(CallZfxkSjcz(args), "TRUE");
    EXPECT_EQ(callArgs(0).size(), 23);
    // Index 10 is argument 11, so the five texts from there are a11, the three empty ones and a15.
    // A dropped empty text would move a15 forward.
    EXPECT_EQ(callArgs(0).mid(10, 5), (QStringList{"a11", "", "", "", "a15"}));
    EXPECT_TRUE(calls().value(0).endsWith("|#1")) << "unloaded after the call";
    qputenv("MZYS_FAKE_REPLY", "已拒绝");
    EXPECT_EQ(CallZfxkSjcz(args), "已拒绝");
    // The reply set above is still in place, but the exception comes before any answer, so the
    // routine's own failure text is returned.
    qputenv("MZYS_FAKE_THROW", "ZFXKSJCZ");
    EXPECT_EQ(CallZfxkSjcz(args), "调用TO_ZFXK.dll的ZFXKSJCZ函数操作输血申请单失败！");
    // The throwing call is the third line of the log, at index 2, yet it counts as the first. A
    // library that had stayed loaded since the first call would have counted 3.
    EXPECT_TRUE(calls().value(2).endsWith("|#1"));
    EXPECT_TRUE(boxes.take().empty()) << "the routine shows nothing itself";
}

TEST_F(BloodTransfusionTest, ANewRequestIsSavedWithItsResultsAndAnnouncedInOneCommit)
{
    linked("0");
    installBloodBank();
    // setval marks 122 as used, so the next number drawn is 123, which the request carries padded
    // to six digits as 000123.
    admin().exec("SELECT setval('SQ_XK_SXSQ00_SQDH00', 122)");
    ASSERT_TRUE(open());
    TFrmZS_SXSQ00& w = *window;
    EXPECT_EQ(w.Mode, "ADD") << "the window starts a new request at once";
    EXPECT_EQ(Find<QLineEdit>(&w, "EditBRXM")->text(), "陈明");
    EXPECT_EQ(Find<QLineEdit>(&w, "DBEditZDXX")->text(), "贫血");
    EXPECT_EQ(Find<QLineEdit>(&w, "Edit_SQZT")->text(), "录入");
    // Two rows are asserted, not just expected, because the lines below dereference item(1, 0) and
    // item(1, 1).
    ASSERT_EQ(Find<QTableWidget>(&w, "DBGridEh2")->rowCount(), 2);
    EXPECT_EQ(Find<QTableWidget>(&w, "DBGridEh2")->item(1, 0)->text(), "血红蛋白");
    EXPECT_EQ(Find<QTableWidget>(&w, "DBGridEh2")->item(1, 1)->text(), "105") << "the laboratory's latest result";
    EXPECT_FALSE(Find<QPushButton>(&w, "ToolBtnAdd")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>(&w, "ToolBtnSave")->isEnabled());

    // Enter walks the boxes: residence, diagnosis … quantity, nature, requesting doctor.
    w.resize(1000, 700);
    // Keyboard focus needs an active window. Without showing, activating and waiting for it,
    // focusWidget() would not report the box that Enter moved to.
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    Find<QComboBox>(&w, "ComBoxSXZSD")->setFocus();
    QTest::keyClick(Find<QComboBox>(&w, "ComBoxSXZSD"), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), Find<QLineEdit>(&w, "DBEditZDXX"));
    Find<QLineEdit>(&w, "DBEditSXYDL")->setFocus();
    QTest::keyClick(Find<QLineEdit>(&w, "DBEditSXYDL"), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), Find<QComboBox>(&w, "ComboBoxSXXZ"));
    QTest::keyClick(Find<QComboBox>(&w, "ComboBoxSXXZ"), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), Find<QLineEdit>(&w, "DBEditSQYS"));

    fillRequest(false);
    // The one missing entry is refused before anything is written. The window keeps its state, so
    // the test only adds the history and presses Save again.
    Find<QPushButton>(&w, "ToolBtnSave")->click();
    EXPECT_EQ(texts(), QStringList{"请输入继往输血史!"});
    EXPECT_EQ(row("select count(*) from XK_SXSQ00"), "0");

    Find<QComboBox>(&w, "ComBoxSXJWS")->setCurrentIndex(1);
    // 血型 has no laboratory result, so it is typed by hand and must be saved as 701=A, while the
    // untouched second row keeps 105.
    Find<QTableWidget>(&w, "DBGridEh2")->item(0, 1)->setText("A");
    Find<QPushButton>(&w, "ToolBtnSave")->click();
    EXPECT_TRUE(texts().isEmpty());
    // Read from the left: number 000123, state 0, visit 96200, department 9001, history 1,
    // quantity 400 stored with two decimals, unit ml, the requesting doctor's number 6001, the
    // name 张医生 and CH0000 at 0.
    EXPECT_EQ(row("select SQDH00 || ':' || SQZT00 || ':' || ZYID00 || ':' || XKBMBH || ':' || SFJWSX || ':' || SXSL00 "
                  "|| ':' || SXDW00 || ':' || SQYSBH || ':' || LRRXM0 || ':' || CH0000 from XK_SXSQ00"),
              "000123:0:96200:9001:1:400.00:ml:6001:张医生:0");
    EXPECT_EQ(row("select XM0000 || ':' || SXZSD0 from XK_BRXX00 where BRID00 = 96100"), "陈明:本市");
    EXPECT_EQ(row("select string_agg(JYXMID || '=' || COALESCE(JYJG00, ''), ',' order by JYXMID) from XK_SQDJG0 "
                  "where SQDH00 = '000123'"),
              "701=A,702=105");
    // One call after two clicks on Save: the refused save did not reach the blood bank.
    ASSERT_EQ(calls().size(), 1);
    const QStringList a = callArgs(0);
    EXPECT_EQ(a.value(0), "2");
    EXPECT_EQ(a.value(1), "000123");
    EXPECT_EQ(a.value(2), "陈明");
    EXPECT_EQ(a.value(6), "6101");
    // The library receives the component's name from XK_SXCFBM and not its code 01.
    EXPECT_EQ(a.value(14), "悬浮红细胞");
    EXPECT_EQ(a.value(17), "李医生");
    // The last of the 23 texts names the operation. It is 0 for a new request, and also when a
    // request is sent in mode 1; the mode 0 test below sees 1 for a change and 2 for a deletion.
    EXPECT_EQ(a.value(22), "0");
    EXPECT_EQ(w.Mode, "BROWSE");
    EXPECT_EQ(w.Current()->SQDH00, "000123") << "the list read again on the new request";
    EXPECT_TRUE(Find<QPushButton>(&w, "ToolBtnSend")->isEnabled());
    EXPECT_FALSE(db.inTransaction());
}

// Two workstations save the first transfusion request of one patient at the same moment:
// the later one meets the blood bank's patient row the first inserted (not yet committed
// when it looked) and updates it instead of failing on the patient's key; the blood
// bank's own columns stay as they were.
TEST_F(BloodTransfusionTest, TwoDesksSavingThePatientsFirstRequestAtOnceBothSave)
{
    linked("0");
    installBloodBank();
    ASSERT_TRUE(open());
    fillRequest();
    TConcurrentChange desk(QStringLiteral("blood_other_desk"));
    // The other session inserts the row of patient 96100 and leaves it uncommitted while Save is
    // clicked, so the database makes the save wait on that key.
    desk.Begin([](DbSession& s) {
        s.exec(QStringLiteral("insert into XK_BRXX00 (BRID00, XM0000, SXZSD0, ZDXX00) values (96100, '陈明', '外地', 'A')"));
    });
    EXPECT_TRUE(desk.Run([&] { Find<QPushButton>(window.get(), "ToolBtnSave")->click(); }))
        << "the save waits for the other desk's patient row";
    EXPECT_TRUE(texts().isEmpty());
    EXPECT_EQ(row("select count(*) from XK_SXSQ00"), "1");
    // The values tell the two writers apart. 外地 from the other desk must become 本市 from this
    // window, while ZDXX00 keeps the A that only the other desk wrote.
    EXPECT_EQ(row("select XM0000 || ':' || SXZSD0 || ':' || ZDXX00 from XK_BRXX00 where BRID00 = 96100"), "陈明:本市:A");
    EXPECT_EQ(window->Mode, "BROWSE");
    EXPECT_FALSE(db.inTransaction());
}

// Any answer but "TRUE" rolls the whole save back: no request, no patient, no results.
TEST_F(BloodTransfusionTest, ARefusalOfTheBloodBankLeavesNothingBehind)
{
    linked("0");
    struct Case {
        const char* name;
        const char* reply;  // nullptr: the library is missing
        const char* shown;
    };
    // The answer is compared exactly, without folding case or trimming, so both "true" and "TRUE "
    // are refusals. Whatever came back is shown to the doctor unchanged.
    const Case cases[] = {
        {"lower case", "true", "true"},
        {"a trailing blank", "TRUE ", "TRUE "},
        {"its own text", "病人信息不全", "病人信息不全"},
        {"no library", nullptr, "TO_ZFXK.dll 文件丢失，无法完成输血申请单操作"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the library of the round before, so the last case really finds none. The reply
        // variable may stay set there, as no library is left to read it.
        QFile::remove(OutsideLibraryPath(QStringLiteral("TO_ZFXK.dll")));
        if (c.reply) {
            installBloodBank();
            qputenv("MZYS_FAKE_REPLY", c.reply);
        }
        ASSERT_TRUE(open());
        fillRequest();
        Find<QPushButton>(window.get(), "ToolBtnSave")->click();
        const auto shown = boxes.take();
        // Asserted because shown[0] is read next; an empty list would otherwise be read past its
        // end.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, QString::fromUtf8(c.shown));
        // The three counts are joined as texts, not added, so 000 means that each of the three
        // tables is empty.
        EXPECT_EQ(row("select count(*) from XK_SXSQ00") + row("select count(*) from XK_BRXX00") +
                      row("select count(*) from XK_SQDJG0"),
                  "000");
        EXPECT_EQ(window->Mode, "ADD") << "the doctor's entry stays";
        EXPECT_FALSE(db.inTransaction());
    }
}

// Link mode "1": nothing at save; the library once, at send; a sent request is neither
// deleted nor sent again.
TEST_F(BloodTransfusionTest, InModeOneTheRequestIsAnnouncedAtSend)
{
    linked("1");
    installBloodBank();
    ASSERT_TRUE(open());
    fillRequest();
    Find<QPushButton>(window.get(), "ToolBtnSave")->click();
    EXPECT_TRUE(calls().isEmpty());
    // Kept now, because the later checks compare it with what the library received and hand it to
    // Send directly.
    const QString number = window->Current()->SQDH00;
    ASSERT_EQ(number.size(), 6);

    qputenv("MZYS_FAKE_REPLY", "血库未开放");
    Find<QPushButton>(window.get(), "ToolBtnSend")->click();
    EXPECT_EQ(texts(), QStringList{"血库未开放"});
    // A refused send leaves the state at 0, so the same request can be sent again below.
    EXPECT_EQ(row("select SQZT00 from XK_SXSQ00"), "0");

    qunsetenv("MZYS_FAKE_REPLY");
    Find<QPushButton>(window.get(), "ToolBtnSend")->click();
    EXPECT_EQ(texts(), QStringList{"发送成功！,请让患者 签订<输血治疗同意书>!"});
    EXPECT_EQ(row("select SQZT00 from XK_SXSQ00"), "1");
    // The refused and the accepted send make two calls, and the save made none. The accepted one
    // is therefore at index 1.
    ASSERT_EQ(calls().size(), 2);
    const QStringList a = callArgs(1);
    EXPECT_EQ(a.value(1), number);
    EXPECT_EQ(a.value(17), "") << "no collector at send";
    // Index 10 carries the request's date and time, joined by one blank, as they are stored in the
    // row.
    EXPECT_EQ(a.value(10), row("select SQRQ00 || ' ' || SQSJ00 from XK_SXSQ00"));
    EXPECT_EQ(a.value(22), "0");
    EXPECT_EQ(Find<QLineEdit>(window.get(), "Edit_SQZT")->text(), "申请");
    EXPECT_FALSE(Find<QPushButton>(window.get(), "ToolBtnSend")->isEnabled());
    // Send is called directly because a disabled button ignores click(). This shows that the rule
    // itself refuses a sent request and does not rely on the button being off.
    EXPECT_FALSE(window->Rules().Send(number, Clinic, "输血申请单"));
    EXPECT_EQ(calls().size(), 2) << "a sent request is not sent again";

    window->ToolBtnDeleteClick();
    // No answer is queued since the refusal comes before the question 确定删除?. The list also covers
    // the direct Send above, which therefore showed no box.
    EXPECT_EQ(texts(), QStringList{"此申请单已经发送到输血科了,不能删除!"});
    EXPECT_EQ(row("select count(*) from XK_SXSQ00"), "1");
    EXPECT_FALSE(db.inTransaction());
}

// Mode "0": a change is announced as operation "1", a deletion as "2" before the row goes;
// a refused deletion keeps the row.
TEST_F(BloodTransfusionTest, AChangeAndADeletionAreAnnouncedInModeZero)
{
    linked("0");
    installBloodBank();
    ASSERT_TRUE(open());
    fillRequest();
    Find<QPushButton>(window.get(), "ToolBtnSave")->click();
    const QString number = window->Current()->SQDH00;

    Find<QPushButton>(window.get(), "ToolBtnEdit")->click();
    EXPECT_EQ(window->Mode, "EDIT");
    Find<QLineEdit>(window.get(), "DBEditSXYDL")->setText("200");
    Find<QPushButton>(window.get(), "ToolBtnSave")->click();
    EXPECT_TRUE(texts().isEmpty());
    EXPECT_EQ(row("select SXSL00 from XK_SXSQ00"), "200.00");
    // The log now holds the save at index 0 and the change at index 1. The refused deletion adds
    // index 2 and the accepted one index 3, which is where the last checks look.
    ASSERT_EQ(calls().size(), 2);
    EXPECT_EQ(callArgs(1).value(22), "1");
    // The library gets the quantity as 200, while the table stores 200.00.
    EXPECT_EQ(callArgs(1).value(15), "200");
    EXPECT_EQ(callArgs(1).value(10), row("select SQRQ00 || ' ' || SQSJ00 from XK_SXSQ00"));

    qputenv("MZYS_FAKE_REPLY", "已配血");
    // The answer is queued before the click because the question opens inside it, and click() does
    // not return until the deletion is finished or refused.
    boxes.answer(IMessageBoxes::Yes);
    Find<QPushButton>(window.get(), "ToolBtnDelete")->click();
    // The question comes first and the library's refusal second, so the blood bank is asked only
    // after the doctor has confirmed.
    EXPECT_EQ(texts(), (QStringList{"确定删除?", "已配血"}));
    EXPECT_EQ(row("select count(*) from XK_SXSQ00"), "1");

    qunsetenv("MZYS_FAKE_REPLY");
    boxes.answer(IMessageBoxes::Yes);
    Find<QPushButton>(window.get(), "ToolBtnDelete")->click();
    EXPECT_EQ(texts(), QStringList{"确定删除?"});
    EXPECT_EQ(row("select count(*) from XK_SXSQ00"), "0");
    EXPECT_EQ(callArgs(3).value(22), "2");
    EXPECT_EQ(callArgs(3).value(1), number);
    EXPECT_EQ(Find<QTableWidget>(window.get(), "DBGridEh1")->rowCount(), 0);
    EXPECT_FALSE(db.inTransaction());
}

// Without a visit no request is started; printing needs the layout "输血申请单.fr3" beside
// the program, and with it the request's values reach the report's texts.
TEST_F(BloodTransfusionTest, NoVisitNoRequestAndThePrintNeedsItsLayout)
{
    param("XK_SXSQBGDJ", "7");
    param("XK_XKBMBH", "9001");
    // Built without open(), so the window is shown with no visit behind it; ToolBtnAddClick must
    // then refuse and leave the mode at BROWSE.
    window = std::make_unique<TFrmZS_SXSQ00>(db);
    ASSERT_TRUE(window->FormShow());
    window->ToolBtnAddClick();
    EXPECT_EQ(texts(), QStringList{"请先在病人列表选择需要操作的病人!"});
    EXPECT_EQ(window->Mode, "BROWSE");

    ASSERT_TRUE(open());
    fillRequest();
    Find<QPushButton>(window.get(), "ToolBtnSave")->click();
    // No link parameter is set in this test, so the save succeeds without a library in place.
    // Printing is tried only on a request that is really saved.
    ASSERT_EQ(window->Mode, "BROWSE");
    Find<QPushButton>(window.get(), "ToolBtnPrint")->click();
    EXPECT_EQ(texts(), QStringList{"不存在文件\"输血申请单.fr3\""});
    EXPECT_FALSE(db.inTransaction());
}

}  // namespace bloodtest
