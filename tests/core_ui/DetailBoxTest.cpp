/*
 * Drives the error details window as a user would, with clicks and keys on controls found by
 * object name, and checks what it shows, how it folds, what it prints to a PDF and what it saves
 * in XT_ERROR0. The tests refill one window object of the fixture through setMessage and then show
 * it. The save tests add a data module with its own connections and a separate admin session, so
 * they can look at the table from outside the working transaction and can end the journal
 * connection without touching the working one.
 */
#include "db/DataModule.h"
#include "login/MessageBoxes.h"
#include "core/ProgramFolder.h"
#include "login/Session.h"
#include "core_ui/TfrmMessage.h"
#include "support/TestDatabase.h"
#include "support/TestEnvironment.h"
#include "support/TestLogin.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <gtest/gtest.h>

namespace {

// Two lines joined by \r\n, with a star and a trace inside. The saving tests expect this text back
// unchanged, trace and \r\n included.
const QString kDetails = QStringLiteral("ORA-20001: 库存不足*SP_YS_CFXX\r\ninsert into YS_CFXXB0 values (?)");

class DetailBoxTest : public TestEnvironment {
protected:
    void SetUp() override
    {
        TestEnvironment::SetUp();
        dlg.setMessage("保存处方", " 库存不足", kDetails, false);
    }
    // Refills the window before showing it, so a test may call this again after the window was
    // closed. It returns void because ASSERT_TRUE needs that; a failure there ends this helper,
    // not the test that called it.
    void open(bool showDetails = false)
    {
        dlg.setMessage("保存处方", " 库存不足", kDetails, showDetails);
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    }
    // A wrong name and a wrong class both give null here. EXPECT_NE is used because ASSERT can't
    // stand in a function that returns a value, so a miss is reported by name and null goes back
    // to the caller.
    template <class T>
    T* child(const char* name)
    {
        T* w = dlg.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    TfrmMessage dlg;
};

TEST_F(DetailBoxTest, ShowsTheShortTextAndItsButtons)
{
    open();
    EXPECT_EQ(dlg.windowTitle(), "保存处方");
    EXPECT_EQ(child<QPlainTextEdit>("MemoMsg")->toPlainText(), " 库存不足");
    EXPECT_TRUE(child<QPlainTextEdit>("MemoMsg")->isReadOnly());
    // The text edit hands its line breaks back as \n, so the expected text is rebuilt without the
    // \r.
    EXPECT_EQ(child<QPlainTextEdit>("memoMsgDetails")->toPlainText(), kDetails.split("\r\n").join("\n"));
    EXPECT_TRUE(child<QPlainTextEdit>("memoMsgDetails")->isReadOnly());
    EXPECT_FALSE(child<QPlainTextEdit>("mnoUser")->isReadOnly());
    // Used twice, for the captions and for the widths below. The & is part of the expected text
    // because text() returns the shortcut mark too.
    const struct {
        const char* name;
        const char* text;
    } buttons[] = {
        {"btnDetails", "详细情况>>>"}, {"btnOK", "确定(&Q)"}, {"btnPrint", "打印(&P)"}, {"Button1", "保存(&S)"}};
    for (const auto& b : buttons)
        EXPECT_EQ(child<QPushButton>(b.name)->text().toStdString(), b.text);
    EXPECT_TRUE(child<QPushButton>("btnOK")->isDefault());
    // The width has only a lower bound, but the height is exact: 143 is the folded window, and the
    // fold test counts on the same number.
    EXPECT_GE(dlg.width(), 336);
    EXPECT_EQ(dlg.height(), 143);
    // Every caption shows whole, in either state of the details button.
    for (const auto& b : buttons) {
        auto* button = child<QPushButton>(b.name);
        EXPECT_GE(button->width(), button->sizeHint().width()) << b.name;
        EXPECT_LE(button->geometry().right(), dlg.width()) << b.name;
    }
    // The other caption is set by hand, without unfolding, to check that the button is wide enough
    // for it too; then the first one is put back.
    auto* detailsButton = child<QPushButton>("btnDetails");
    detailsButton->setText(QStringLiteral("<<<详细情况"));
    EXPECT_GE(detailsButton->width(), detailsButton->sizeHint().width());
    detailsButton->setText(QStringLiteral("详细情况>>>"));
    // mapTo turns the control's own corner into window coordinates, so a y of 143 or more puts the
    // details outside the visible part.
    EXPECT_GE(child<QPlainTextEdit>("memoMsgDetails")->mapTo(&dlg, QPoint(0, 0)).y(), dlg.height())
        << "the details lie below the folded window";
    dlg.setMessage("", "x", "y", false);
    EXPECT_EQ(dlg.windowTitle(), ApplicationTitle());
}

TEST_F(DetailBoxTest, DetailsButtonUnfoldsAndFoldsAndSeedsAnEmptyNote)
{
    open();
    auto* details = child<QPushButton>("btnDetails");
    auto* note = child<QPlainTextEdit>("mnoUser");
    // Two full rounds, 143 to 286 and back, so the second unfolding is held to the same result as
    // the first. The caption changes with the state, not with the number of clicks.
    const struct {
        const char* caption;
        int height;
    } steps[] = {{"<<<详细情况", 286}, {"详细情况>>>", 143}, {"<<<详细情况", 286}, {"详细情况>>>", 143}};
    const int width = dlg.width();
    for (const auto& s : steps) {
        QTest::mouseClick(details, Qt::LeftButton);
        EXPECT_EQ(details->text().toStdString(), s.caption);
        EXPECT_EQ(dlg.height(), s.height);
        EXPECT_EQ(dlg.width(), width);
        // Checked after all four clicks: the seed comes with the first one and must be neither
        // repeated by later unfolding nor removed by folding.
        EXPECT_EQ(note->toPlainText(), "建议：");
    }

    // A note the user wrote is kept; one the user cleared is seeded again.
    note->setPlainText("ward 3");
    // The loop left the window folded, so this click unfolds it with a note already there.
    QTest::mouseClick(details, Qt::LeftButton);
    EXPECT_EQ(note->toPlainText(), "ward 3");
    QTest::mouseClick(details, Qt::LeftButton);
    note->clear();
    // The note was cleared while the window was folded; this click unfolds it, and that is when an
    // empty note gets its seed.
    QTest::mouseClick(details, Qt::LeftButton);
    EXPECT_EQ(note->toPlainText(), "建议：");
}

TEST_F(DetailBoxTest, ShowDetailsFlagOpensTheDetailsAtOnce)
{
    // The flag must lead to the same state as one click on the folded window: the other caption,
    // the height of 286 and the seeded note.
    open(true);
    EXPECT_EQ(child<QPushButton>("btnDetails")->text(), "<<<详细情况");
    EXPECT_EQ(dlg.height(), 286);
    EXPECT_EQ(child<QPlainTextEdit>("mnoUser")->toPlainText(), "建议：");
}

TEST_F(DetailBoxTest, OkAndEscapeClose)
{
    for (int way = 0; way < 2; ++way) {
        open();
        ASSERT_TRUE(dlg.isVisible());
        if (way == 0)
            QTest::mouseClick(child<QPushButton>("btnOK"), Qt::LeftButton);
        else
            QTest::keyClick(&dlg, Qt::Key_Escape);
        EXPECT_FALSE(dlg.isVisible()) << (way == 0 ? "OK" : "Escape");
    }
    open();
    // The key goes to the window, not to the button, so it closes only if the dialog passes Return
    // on to its default button.
    QTest::keyClick(&dlg, Qt::Key_Return);
    EXPECT_FALSE(dlg.isVisible()) << "OK is the default button";
}

TEST_F(DetailBoxTest, PrintWritesTheDetailsToAPdf)
{
    // Thirty lines at 22 to a page leave 8 for the second page, hence the page count of 2; the two
    // lines of kDetails need one page.
    QStringList longTrace;
    for (int i = 0; i < 30; ++i)
        longTrace << QStringLiteral("第%1行 at SP_YS_CFXX").arg(i);
    const struct {
        QString details;
        const char* pages;
    } cases[] = {
        {kDetails, "/Count 1"},
        // 22 lines fill the 150 mm page; the rest goes on to a second one
        {longTrace.join("\r\n"), "/Count 2"},
    };
    QTemporaryDir dir;
    int n = 0;
    for (const auto& c : cases) {
        // A new name per case, so the second case can't pass by reading the first one's file.
        const QString pdf = dir.filePath(QStringLiteral("detail%1.pdf").arg(++n));
        dlg.setPrintOutputFile(pdf);
        dlg.setMessage("打印", "x", c.details, false);
        dlg.show();
        QTest::mouseClick(child<QPushButton>("btnPrint"), Qt::LeftButton);
        EXPECT_EQ(boxes.pending(), 0u);
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "no PDF written";
        // The PDF is searched as raw bytes, without a parser. 150 mm are 150 / 25.4 * 72 = 425.2
        // points, so the page size is matched only up to the whole number.
        const QByteArray bytes = f.readAll();
        EXPECT_TRUE(bytes.startsWith("%PDF"));
        // 150 mm square: 425 points.
        EXPECT_TRUE(bytes.contains("/MediaBox [0 0 425"))
            << bytes.mid(bytes.indexOf("/MediaBox"), 40).toStdString();
        EXPECT_TRUE(bytes.contains(c.pages)) << c.pages;
        EXPECT_TRUE(bytes.contains("/FontFile")) << "the font is embedded";
        // 宋体 where installed, else the CJK font of the scripts: never boxes
        const QByteArray font = bytes.mid(bytes.indexOf("/BaseFont"), 60);
        EXPECT_TRUE(font.contains("SimSun") || font.contains("WenQuanYi")) << font.toStdString();
    }
}

TEST_F(DetailBoxTest, PrintFailureIsAnErrorBox)
{
    // The folder doesn't exist, so the file can't be created. The path is set before open() and
    // must outlive the setMessage call in there.
    dlg.setPrintOutputFile("/nonexistent-folder/sub/detail.pdf");
    open();
    QTest::mouseClick(child<QPushButton>("btnPrint"), Qt::LeftButton);
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, IMessageBoxes::Error);
    EXPECT_TRUE(shown[0].text.startsWith("打印时出错！")) << shown[0].text.toStdString();
    EXPECT_TRUE(dlg.isVisible());
}

// A data module of its own: a test ends its journal connection on the server.
class DetailBoxSaveTest : public DetailBoxTest {
protected:
    void SetUp() override
    {
        DetailBoxTest::SetUp();
        DbConnectParams p = testdb::ownerParams();
        // The test of the broken connection looks on the server for this name with "-journal"
        // added, so the two must be changed together.
        p.applicationName = QStringLiteral("mzys-detailbox");
        useOwnDataModule(&dm);
        dm.OpenWorking(p);
        // The number, the name and the host set here are the values the saved row must carry in
        // E_YGBH, E_NAME and E_JSJ0.
        LogInDoctor(1201, QStringLiteral("张医生")).LocalHostName = QStringLiteral("ZS-PC01");
        admin.exec("DELETE FROM XT_ERROR0");
    }
    void TearDown() override
    {
        DetailBoxTest::TearDown();
        dm.CloseAll();
    }
    struct Row {
        qint64 id;
        int ygbh;
        QString name, jsj, xtdm, msg;
    };
    // Reads through the admin session, which sees another connection's rows only once they are
    // committed. A save left in an open transaction would therefore count as no row.
    std::vector<Row> rows()
    {
        std::vector<Row> r;
        auto q = admin.exec("SELECT E_ID00, E_YGBH, E_NAME, E_JSJ0, E_XTDM, E_MSG0 FROM XT_ERROR0 ORDER BY E_ID00");
        while (q.next())
            r.push_back({q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toString(),
                         q.value(4).toString(), q.value(5).toString()});
        return r;
    }
    TfrmDB dm;
    TestSession admin{"detailbox_admin", true};
};

TEST_F(DetailBoxSaveTest, SaveKeepsOneRowThatOutlivesTheRollbackOfTheWindowsWork)
{
    // Folded, the note has no seed and the details are saved alone. Once unfolded, the note goes
    // first, then \n\r in that order, then the details; the bare seed counts as a note too.
    const struct {
        bool unfold;
        const char* typed;  // appended to the note
        QString msg;
    } cases[] = {
        {false, "", kDetails},
        {true, "", QStringLiteral("建议：\n\r") + kDetails},
        {true, "restart the reader", QStringLiteral("建议：restart the reader\n\r") + kDetails},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        admin.exec("DELETE FROM XT_ERROR0");
        // Work the window left open on the working connection.
        dm.DBHis.exec({"INSERT INTO XT_ERROR0 (E_ID00, E_MSG0) VALUES (?, ?)", {-1, "half-done work"}});
        // Without an open transaction the checks after the save would prove nothing, so the test
        // ends here if there is none.
        ASSERT_TRUE(dm.DBHis.inTransaction());

        open();
        auto* note = child<QPlainTextEdit>("mnoUser");
        if (c.unfold)
            QTest::mouseClick(child<QPushButton>("btnDetails"), Qt::LeftButton);
        if (*c.typed) {
            note->setFocus();
            // The caret is moved behind the seed first, so the typed words follow it as the
            // expected text has them.
            QTest::keyClick(note, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClicks(note, c.typed);
        }
        QTest::mouseClick(child<QPushButton>("Button1"), Qt::LeftButton);
        EXPECT_EQ(boxes.pending(), 0u) << "a saved error shows nothing";
        EXPECT_TRUE(dlg.isVisible()) << "the window stays open";

        EXPECT_TRUE(dm.DBHis.inTransaction()) << "the save must not end the window's work";
        EXPECT_EQ(admin.scalar("SELECT count(*) FROM XT_ERROR0 WHERE E_ID00 = -1").toInt(), 0)
            << "the window's work was committed by the save";
        // This takes the row with number -1 away. The one row found afterwards is the saved error,
        // which has to survive although the window's work was undone.
        dm.DBHis.rollback();

        const auto r = rows();
        ASSERT_EQ(r.size(), 1u);
        EXPECT_GT(r[0].id, 0);
        EXPECT_EQ(r[0].ygbh, 1201);
        EXPECT_EQ(r[0].name, "张医生");
        EXPECT_EQ(r[0].jsj, "ZS-PC01");
        EXPECT_EQ(r[0].xtdm, "8");
        EXPECT_EQ(r[0].msg, c.msg);
        dlg.hide();
    }
}

TEST_F(DetailBoxSaveTest, SaveTwiceKeepsTwoRowsWithTheirOwnNumbers)
{
    open();
    QTest::mouseClick(child<QPushButton>("Button1"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>("Button1"), Qt::LeftButton);
    const auto r = rows();
    ASSERT_EQ(r.size(), 2u);
    // rows() sorts by number, so the strict comparison shows that the two saves got different
    // numbers.
    EXPECT_LT(r[0].id, r[1].id);
}

// The second argument of pg_terminate_backend makes the server wait up to 5000 ms for the
// connection to end, so the click doesn't race with it. The filter on the name spares the working
// connection.
TEST_F(DetailBoxSaveTest, SaveOnABrokenJournalConnectionShowsTheError)
{
    // The server ends the journal connection, as when the network drops it.
    admin.exec({"SELECT pg_terminate_backend(pid, 5000) FROM pg_stat_activity "
               "WHERE application_name = ? AND datname = current_database()",
               {QStringLiteral("mzys-detailbox-journal")}});
    open(true);
    QTest::mouseClick(child<QPushButton>("Button1"), Qt::LeftButton);
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, IMessageBoxes::Error);
    EXPECT_FALSE(shown[0].text.isEmpty());
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(dm.DBHis.scalar("SELECT 1").toInt(), 1) << "the working connection is untouched";

    // Without any data module the same box says so.
    frmDB = nullptr;
    // The window is still open from the first part. Clearing the global pointer now is enough,
    // because the save looks at it when the button is clicked.
    QTest::mouseClick(child<QPushButton>("Button1"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Error, "数据库没有连接");
}

}  // namespace
