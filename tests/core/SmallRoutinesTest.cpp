/*
 * Tests small helpers that need no database: the conversion of identity numbers, the search for a
 * running process, two text file writers and the set-up of the card input controls. Most are
 * driven by tables of input and expected result, so a new case is usually one more line. The file
 * tests work in the temporary folder of TestEnvironment, and the control tests on widgets that are
 * never shown.
 */
#include "widgets/CardInputControls.h"
#include "core/ProgramFolder.h"
#include "core/SmallRoutines.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// The marker text keeps a file that cannot be opened apart from one that is empty.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

using ConvertIDNo15To18Test = TestEnvironment;

// The century "19" goes in after the sixth digit, then the check character follows. For the first
// case 11010519491231002 gives the sum 167; 167 mod 11 is 2, and position 2 of the table, counted
// from 0, is "x". Input that is not exactly 15 ASCII digits gives an empty string.
TEST_F(ConvertIDNo15To18Test, AddsTheCenturyAndTheCheckCharacter)
{
    // Check characters worked out by hand from the weights 7 9 10 5 8 4 2 1 6 3 7 9 10 5 8 4 2
    // and the table "10x98765432" (sums 167, 182, 235, 196, 133, 256 and 144).
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"110105491231002", "11010519491231002x"},  // check value 10: a lower-case x
        {"130503670401001", "130503196704010016"},
        {"320311770706001", "320311197707060018"},
        {"440524800101001", "440524198001010013"},
        {"210203551102003", "210203195511020030"},
        {"370102881231040", "370102198812310409"},
        {"620102700101002", "620102197001010020"},
        {"11010549123100", ""},      // 14 characters
        {"1101054912310021", ""},    // 16 characters
        {"110105491231002X", ""},    // an 18-digit number is not converted again
        {"", ""},
        {"11010549123100a", ""},     // a letter
        {"1101054912 1002", ""},     // a blank
        {"11010549123100２", ""},    // a full-width digit is not a digit of the number
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConvertIDNo15To18(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

using IsProcessRunningTest = TestEnvironment;

TEST_F(IsProcessRunningTest, FindsThisProgramByFileNameOrPathInAnyCase)
{
    const QString path = QCoreApplication::applicationFilePath();
    const QString name = QFileInfo(path).fileName();
    EXPECT_TRUE(IsProcessRunning(name));
    EXPECT_TRUE(IsProcessRunning(name.toUpper()));
    EXPECT_TRUE(IsProcessRunning(path));
    // Picks whichever case differs from the real path, so the comparison is tested even if the
    // path is all lower case.
    EXPECT_TRUE(IsProcessRunning(path.toLower() == path ? path.toUpper() : path.toLower()));
    EXPECT_FALSE(IsProcessRunning("YYSFJK_not_running_4711.EXE"));
    // A name one character short must not match: the file name is compared whole, not by its
    // beginning.
    EXPECT_FALSE(IsProcessRunning(name.left(name.size() - 1)));
    EXPECT_FALSE(IsProcessRunning(""));
}

using ProgramFolderFiles = TestEnvironment;

TEST_F(ProgramFolderFiles, WriteTextFileReplacesTheFileByOneLine)
{
    const QString file = dir.filePath("Request.txt");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Longer than the new text, so a leftover tail would show if the file were overwritten
        // without being cut.
        f.write("[old]\r\na much longer earlier request=true\r\n");
    }
    EXPECT_TRUE(WriteTextFile("[control]", file));
    EXPECT_EQ(readAll(file), QByteArray("[control]\r\n"));
    EXPECT_TRUE(WriteTextFile("医保=1", file));
    EXPECT_EQ(readAll(file), QString("医保=1\r\n").toUtf8());
    EXPECT_FALSE(WriteTextFile("x", dir.filePath("no/such/folder/Request.txt")));
}

TEST_F(ProgramFolderFiles, WriteLisLogAppendsOnlyToAnExistingLog)
{
    const QString log = dir.filePath("Lis.Log");
    // The function takes no path; the log is expected in the program folder, which here is the
    // test's temporary folder.
    WriteLisLog("Result=False(2)");
    EXPECT_FALSE(QFile::exists(log)) << "no log is started where nobody asked for one";

    {
        QFile f(log);
        // Opening for writing and closing again leaves an empty log, which is enough for lines to
        // be added.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    WriteLisLog("Result=False(2)");
    WriteLisLog("Result=False(3)");
    EXPECT_EQ(readAll(log), QByteArray("Result=False(2)\r\nResult=False(3)\r\n"));
}

using SetCardInputControlsTest = TestEnvironment;

TEST_F(SetCardInputControlsTest, ButtonAndEditFollowTheCardTypes)
{
    const QColor readOnly(0xF0, 0xF0, 0xC8);
    // The button depends on hasIcTypes alone. The edit is read-only just for MagCardNone. Input is
    // masked for the encrypted and swipe-only modes, and for MagCardNone when there are IC types.
    // Modes outside the known ones, here 7 and -1, give an editable field in clear text without a
    // tab stop.
    const struct {
        bool hasIcTypes;
        int mode;
        bool buttonShown;
        bool readOnly;
        bool tabStop;
        QLineEdit::EchoMode echo;
    } cases[] = {
        {true, MagCardNone, true, true, false, QLineEdit::Password},
        {false, MagCardNone, false, true, false, QLineEdit::Normal},
        {true, MagCardEncrypted, true, false, true, QLineEdit::Password},
        {false, MagCardEncrypted, false, false, true, QLineEdit::Password},
        {true, MagCardTyped, true, false, true, QLineEdit::Normal},
        {false, MagCardTyped, false, false, true, QLineEdit::Normal},  // hidden button, editable, in clear
        {true, MagCardSwipeOnly, true, false, true, QLineEdit::Password},
        {false, MagCardSwipeOnly, false, false, true, QLineEdit::Password},
        {true, 7, true, false, false, QLineEdit::Normal},
        {false, -1, false, false, false, QLineEdit::Normal},
    };
    QWidget window;
    QToolButton button(&window);
    QLineEdit edit(&window);
    // Taken before the first call changes the palette. The ASSERT makes sure that the two colours
    // differ, as otherwise the colour check would prove nothing.
    const QColor normalBase = QApplication::palette(&edit).color(QPalette::Base);
    ASSERT_NE(normalBase, readOnly);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "IC types " << c.hasIcTypes << ", mode " << c.mode);
        // Start from the opposite of what is expected, as a window shown again would.
        button.setVisible(!c.buttonShown);
        edit.setReadOnly(!c.readOnly);
        SetCardInputControls(&button, &edit, readOnly, c.hasIcTypes, c.mode);
        // isHidden() and not isVisible(): the parent window is never shown, so isVisible() would
        // be false in every case.
        EXPECT_EQ(!button.isHidden(), c.buttonShown);
        EXPECT_EQ(edit.isReadOnly(), c.readOnly);
        EXPECT_EQ(edit.focusPolicy() == Qt::StrongFocus || edit.focusPolicy() == Qt::TabFocus, c.tabStop);
        EXPECT_EQ(edit.echoMode(), c.echo);
        EXPECT_EQ(edit.palette().color(QPalette::Base), c.readOnly ? readOnly : normalBase);
    }
    // Either widget may be missing.
    SetCardInputControls(nullptr, &edit, readOnly, true, MagCardTyped);
    EXPECT_FALSE(edit.isReadOnly());
    SetCardInputControls(&button, nullptr, readOnly, false, MagCardTyped);
    EXPECT_TRUE(button.isHidden());
}

}  // namespace
