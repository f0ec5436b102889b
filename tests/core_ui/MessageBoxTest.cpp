/*
 * Checks the program's message boxes on two levels. The first tests call the helper functions and
 * look at what reached the recording object of the environment: answers are queued before a
 * question is asked, and the boxes shown are taken out afterwards. The later tests run
 * QtMessageBoxes itself, with a modal handler in the user's place that inspects the real box and
 * presses a key or returns an answer. Handlers, the global boxes object and the environment
 * variable outlive a single call, so the tests that change them put them back.
 */
#include "db/DbError.h"
#include "login/MessageBoxes.h"
#include "core/ProgramFolder.h"
#include "core_ui/ModalDialogs.h"
#include "core_ui/QtMessageBoxes.h"
#include "core_ui/QtTranslations.h"
#include "support/TestEnvironment.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QtTest>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

using MessageBoxTest = TestEnvironment;

// A colon counts only when a star follows it. In "a:b:c*d*e" the first colon is at index 1 and the
// first star at 5, so the text is what lies at 2 to 4, "b:c". When a star is there but nothing
// stands before it, the result is empty and does not fall back to the whole message.
TEST_F(MessageBoxTest, DetailShortTextIsTheTextBetweenColonAndStar)
{
    const struct {
        const char* msg;
        const char* shortText;
    } cases[] = {
        // code ":" text "*" trace: the text only, its leading blank kept
        {"ORA-20001: 库存不足*SP_YS_CFXX line 12", " 库存不足"},
        // no colon: from the start up to the star
        {"库存不足*trace", "库存不足"},
        // no star: the whole message, colon and all
        {"ORA-00001: 违反唯一约束条件", "ORA-00001: 违反唯一约束条件"},
        {"", ""},
        {"*trace", ""},
        {"code:*", ""},
        // only the first colon and the first star count
        {"a:b:c*d*e", "b:c"},
        // a colon after the star is part of the trace
        {"text*at line:12", "text"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DetailShortText(QString::fromUtf8(c.msg)).toStdString(), c.shortText) << c.msg;
}

// The short text is cut out of the message, but the details get the message uncut, then \r\n, then
// the extra text.
TEST_F(MessageBoxTest, ShowDetailMessageShowsTheShortTextAndTheWholeMessageInTheDetails)
{
    EXPECT_EQ(ShowDetailMessage("保存处方", "ORA-20001: 库存不足*SP line 3", "insert into YS_CFXXB0", true), 0);
    const auto shown = boxes.expectDetail(" 库存不足");
    EXPECT_EQ(shown.caption, "保存处方");
    EXPECT_EQ(shown.details, "ORA-20001: 库存不足*SP line 3\r\ninsert into YS_CFXXB0");
    EXPECT_TRUE(shown.showDetails);

    ShowDetailMessage("", "连接失败");
    const auto plain = boxes.expectDetail("连接失败");
    EXPECT_EQ(plain.caption, ApplicationTitle()) << "an empty caption is the application title";
    // The \r\n is added even when there is no extra text, so the details end with a line break.
    EXPECT_EQ(plain.details, "连接失败\r\n");
    EXPECT_FALSE(plain.showDetails);
}

TEST_F(MessageBoxTest, PlainBoxesCarryTheApplicationTitleAndTheirKind)
{
    // The three functions share one signature, so a plain function pointer per row is enough.
    const struct {
        void (*show)(const QString&);
        int kind;
    } cases[] = {
        {ShowWarning, IMessageBoxes::Warning},
        {ShowError, IMessageBoxes::Error},
        {ShowInfo, IMessageBoxes::Information},
    };
    for (const auto& c : cases) {
        c.show("病人不存在");
        const auto s = boxes.expectOne(c.kind, "病人不存在");
        // The title is written out here instead of asking ApplicationTitle(), so a change of the
        // title itself shows up as a failure.
        EXPECT_EQ(s.caption, "门诊医生工作站分系统");
    }
}

TEST_F(MessageBoxTest, QuestionsAnswerYesNoAndCancelStopsTheCallerSilently)
{
    // The answer has to be queued before the question, since the recording object replies at once
    // and nobody is there to press a button.
    boxes.answer(IMessageBoxes::Yes);
    EXPECT_TRUE(ShowYesNo("删除吗？", "提示"));
    boxes.answer(IMessageBoxes::No);
    EXPECT_FALSE(ShowYesNo("删除吗？", "提示"));
    boxes.answer(IMessageBoxes::Yes);
    EXPECT_TRUE(ShowYesNoCancel("保存吗？", "提示"));
    boxes.answer(IMessageBoxes::No);
    EXPECT_FALSE(ShowYesNoCancel("保存吗？", "提示"));
    // Answered questions are recorded too. Taking these four out empties the list, so that
    // expectOne further down meets only the cancelled question.
    EXPECT_EQ(boxes.take().size(), 4u);

    // The handler that asked is left at once: nothing after the question runs.
    bool ranOn = false;
    auto handler = [&] {
        boxes.answer(IMessageBoxes::Cancel);
        ShowYesNoCancel("保存吗？", "提示");
        ranOn = true;
    };
    // The function returns a bool, which leaves no value for Cancel. It is reported by throwing
    // SilentAbort, which unwinds the handler past its remaining lines.
    EXPECT_THROW(handler(), SilentAbort);
    EXPECT_FALSE(ranOn);
    const auto q = boxes.expectOne(IMessageBoxes::Question, "保存吗？");
    EXPECT_EQ(q.caption, "提示");
}

TEST_F(MessageBoxTest, TimedPromptNeedsATextAndAtLeastOneSecond)
{
    ShowTimedPrompt(nullptr, "", "1", 5);
    EXPECT_EQ(boxes.pending(), 0u) << "an empty text shows nothing";

    // Anything under one second is raised to one: -3 and 0 both become 1, while 1 and 7 stay as
    // they are.
    const struct {
        int seconds;
        int shown;
    } cases[] = {{-3, 1}, {0, 1}, {1, 1}, {7, 7}};
    for (const auto& c : cases) {
        ShowTimedPrompt(nullptr, "读卡成功", "1", c.seconds);
        const auto s = boxes.expectOne(IMessageBoxes::TimedPrompt, "读卡成功");
        EXPECT_EQ(s.seconds, c.shown) << c.seconds;
        EXPECT_EQ(s.position, "1");
    }
}

// Both helpers work in the folder of the environment: the error files are looked for there and
// Login.INI is written there, so the tests rely on the program using that same folder.
class CardMessageTest : public TestEnvironment {
protected:
    QStringList errorFiles() const
    {
        return QDir(dir.path()).entryList({"error_*.txt"}, QDir::Files, QDir::Name);
    }
    // Replaces the whole file, so no setting of the case before is left over.
    void writeLoginIni(const QByteArray& body)
    {
        QFile f(QDir(dir.path()).filePath("Login.INI"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(body);
    }
};

TEST_F(CardMessageTest, ModeZeroIsAWarning)
{
    ShowCardMessage("卡已挂失", "0");
    boxes.expectOne(IMessageBoxes::Warning, "卡已挂失");
    EXPECT_TRUE(errorFiles().isEmpty());
}

TEST_F(CardMessageTest, ModeOneLeavesOneNewFilePerCallAndShowsNothing)
{
    ShowCardMessage("读卡器未连接", "1");
    ShowCardMessage("卡片无效", "1");
    ShowCardMessage("卡片无效", "1");
    EXPECT_EQ(boxes.pending(), 0u);

    const QStringList files = errorFiles();
    // Two of the three texts are equal, so three files prove that a repeated message neither
    // overwrites the earlier file nor is dropped.
    ASSERT_EQ(files.size(), 3) << files.join(", ").toStdString();
    QStringList texts;
    for (const QString& name : files) {
        // Calls in quick succession may get the same 14 digits, which is why a further "_" and
        // number is allowed in the name.
        EXPECT_TRUE(QRegularExpression("^error_\\d{14}(_\\d+)?\\.txt$").match(name).hasMatch()) << name.toStdString();
        QFile f(QDir(dir.path()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        texts << QString::fromUtf8(f.readAll());
    }
    // Sorting the texts keeps the check independent of the order in which the file names sort.
    texts.sort();
    EXPECT_EQ(texts, QStringList({"卡片无效", "卡片无效", "读卡器未连接"}));
}

TEST_F(CardMessageTest, ModeTwoIsATimedPromptForTheSecondsOfLoginIni)
{
    // Of these values only 5 is taken over. An empty file, 0, a word that is no number, and the
    // lower-case section with 1 all end at 2 seconds.
    const struct {
        const char* ini;
        int seconds;
    } cases[] = {
        {"", 2},
        {"[ICK]\r\nCWXSSJ=5\r\n", 5},
        {"[ick]\r\ncwxssj=1\r\n", 2},
        {"[ICK]\r\nCWXSSJ=0\r\n", 2},
        {"[ICK]\r\nCWXSSJ=abc\r\n", 2},
    };
    for (const auto& c : cases) {
        // The file changes between calls within one run, so the seconds have to be read anew for
        // each message and not kept from the first.
        writeLoginIni(c.ini);
        ShowCardMessage("请插卡", "2");
        const auto s = boxes.expectOne(IMessageBoxes::TimedPrompt, "请插卡");
        EXPECT_EQ(s.seconds, c.seconds) << c.ini;
        EXPECT_EQ(s.position, "0") << "card prompts are centred";
    }
    EXPECT_TRUE(errorFiles().isEmpty());
}

TEST_F(CardMessageTest, OtherModesShowNothing)
{
    // The mode is compared as an exact string: "00" and " 0" are not taken for "0", although they
    // would be equal as numbers.
    for (const char* mode : {"", "3", "00", " 0", "x"})
        ShowCardMessage("卡片无效", mode);
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_TRUE(errorFiles().isEmpty());
}

// Captures what is written to stderr while it lives.
class StderrCapture {
public:
    // Works on file descriptor 2 itself, so output is caught whichever way it is written. The file
    // must be opened first, since handle() is valid only then, and the flush sends older buffered
    // text to the real stderr before the switch. m_saved keeps a duplicate of the old descriptor
    // for the way back.
    StderrCapture()
    {
        m_file.open();
        std::fflush(stderr);
        m_saved = dup(2);
        dup2(m_file.handle(), 2);
    }
    // Puts stderr back even if the test is left early, by an exception or a failed assertion.
    ~StderrCapture() { restore(); }
    // Ends the capture before reading, because the flush in restore() is what brings the last
    // buffered lines into the file. The seek is needed since writing left the position at the end.
    // Later output goes to the real stderr again.
    QString text()
    {
        restore();
        m_file.seek(0);
        return QString::fromUtf8(m_file.readAll());
    }

private:
    // Runs a second time from the destructor when text() was called; the -1 in m_saved then makes
    // it do nothing, so a closed descriptor is never reused. The flush has to come before dup2, or
    // captured text still in the buffer would land on the real stderr.
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        dup2(m_saved, 2);
        close(m_saved);
        m_saved = -1;
    }
    QTemporaryFile m_file;
    int m_saved = -1;
};

// The program's question box as the user meets it: the button Enter presses and what
// Esc means, per kind of question.
using QtMessageBoxesTest = TestEnvironment;

TEST_F(QtMessageBoxesTest, EnterPressesTheDefaultButtonAndEscNeverMeansYes)
{
    QtMessageBoxes qt;
    // defaultButton is what the box marks as its default, and answer is what the caller gets back.
    // They differ on Esc: with Yes preset and no Cancel button the answer is No, and with a Cancel
    // button it is Cancel.
    const struct {
        const char* what;
        bool withCancel;
        IMessageBoxes::Answer preset;
        int key;
        QMessageBox::StandardButton defaultButton;
        IMessageBoxes::Answer answer;
    } cases[] = {
        {"yes/no, Yes preset: Enter", false, IMessageBoxes::Yes, Qt::Key_Return, QMessageBox::Yes, IMessageBoxes::Yes},
        {"yes/no, No preset: Enter", false, IMessageBoxes::No, Qt::Key_Return, QMessageBox::No, IMessageBoxes::No},
        {"yes/no: Esc", false, IMessageBoxes::Yes, Qt::Key_Escape, QMessageBox::Yes, IMessageBoxes::No},
        {"yes/no/cancel: Enter", true, IMessageBoxes::No, Qt::Key_Return, QMessageBox::No, IMessageBoxes::No},
        {"yes/no/cancel: Esc", true, IMessageBoxes::No, Qt::Key_Escape, QMessageBox::No, IMessageBoxes::Cancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString shownText;
        QMessageBox::StandardButton shownDefault = QMessageBox::NoButton;
        // Called with the box in place of waiting for the user. It writes into locals of this
        // round by reference, so it is set anew for each case.
        const ModalHandler before = SetModalHandler([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            // A window of another kind is rejected, so the call returns and the checks below fail
            // on their start values.
            if (!box)
                return int(QDialog::Rejected);
            shownText = box->text();
            shownDefault = box->standardButton(box->defaultButton());
            // The key goes to the box and not to a button, so the box's own rules for Enter and
            // Esc decide.
            QTest::keyClick(box, Qt::Key(c.key));
            return box->result();
        });
        const IMessageBoxes::Answer a = qt.question(QStringLiteral("删除这张处方吗？"), QStringLiteral("确认"),
                                                    c.withCancel, c.preset);
        // The old handler goes back before the locals that this one refers to leave their scope.
        SetModalHandler(before);
        EXPECT_EQ(shownText.toStdString(), "删除这张处方吗？");
        EXPECT_EQ(shownDefault, c.defaultButton);
        EXPECT_EQ(a, c.answer);
    }
}

// The icon the doctor sees: the question mark on questions, the information icon on the
// questions that ask for it (the order gate's "询问"), each with Yes and No and Enter on Yes.
TEST_F(QtMessageBoxesTest, AQuestionShowsTheQuestionMarkAndAnInformationQuestionTheInformationIcon)
{
    QtMessageBoxes qt;
    const struct {
        const char* what;
        bool information;
        QMessageBox::Icon icon;
    } cases[] = {
        {"question", false, QMessageBox::Question},
        {"information question", true, QMessageBox::Information},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
        QString caption;
        QList<QMessageBox::StandardButton> shownButtons;
        const ModalHandler before = SetModalHandler([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box)
                return int(QDialog::Rejected);
            // The box is examined only inside the handler; the checks after the call work on these
            // copies.
            shownIcon = box->icon();
            caption = box->windowTitle();
            for (QAbstractButton* b : box->buttons())
                shownButtons << box->standardButton(b);
            QTest::keyClick(box, Qt::Key_Return);
            return box->result();
        });
        const QString text = QStringLiteral("请先录入中医诊断");
        // question() gets no preset here, so Enter giving Yes also shows that Yes is its default.
        const IMessageBoxes::Answer a = c.information ? qt.informationQuestion(text, QStringLiteral("询问"))
                                                      : qt.question(text, QStringLiteral("询问"), false);
        SetModalHandler(before);
        EXPECT_EQ(shownIcon, c.icon);
        EXPECT_EQ(caption.toStdString(), "询问");
        // Only the set of buttons matters, not their order in the box. Sorted by value, Yes
        // (0x4000) comes before No (0x10000).
        std::sort(shownButtons.begin(), shownButtons.end());
        EXPECT_EQ(shownButtons, (QList<QMessageBox::StandardButton>{QMessageBox::Yes, QMessageBox::No}));
        EXPECT_EQ(a, IMessageBoxes::Yes) << "Enter presses Yes";
    }
}

// Qt's standard buttons speak Chinese, and a short text never squeezes the caption.
TEST_F(QtMessageBoxesTest, StandardButtonsAreChineseAndTheBoxIsAsWideAsItsCaption)
{
    // The translations have to be in place before a box is built, because a standard button gets
    // its text when it is created.
    ASSERT_TRUE(InstallQtChineseTranslations()) << "qt6-translations-l10n is installed by the scripts";
    QtMessageBoxes qt;
    QStringList buttons;
    int boxWidth = 0;
    int captionWidth = 0;
    // Serves both boxes below. It returns the answer itself instead of pressing a key, as only the
    // captions and widths are of interest.
    const ModalHandler before = SetModalHandler([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box)
            return int(QDialog::Rejected);
        for (QAbstractButton* b : box->buttons())
            buttons << b->text();
        boxWidth = box->width();
        // Measures in pixels how much room the title needs in the font of the box, so it can be
        // compared with the width of the box.
        captionWidth = box->fontMetrics().horizontalAdvance(box->windowTitle());
        return int(QMessageBox::No);
    });
    qt.question(QStringLiteral("是否继续诊治?"), QString(), false, IMessageBoxes::Yes);
    EXPECT_TRUE(buttons.contains(QStringLiteral("是(&Y)"))) << buttons.join(u'|').toStdString();
    EXPECT_TRUE(buttons.contains(QStringLiteral("否(&N)"))) << buttons.join(u'|').toStdString();
    EXPECT_GT(boxWidth, captionWidth);

    // The handler appends to this list, so it is emptied to count only the button of the second
    // box; the two widths are simply overwritten.
    buttons.clear();
    const QString longCaption = QStringLiteral("门诊医生工作站分系统——传染病报告卡填写提示");
    qt.msgBox(QStringLiteral("好"), IMessageBoxes::Warning, longCaption);
    SetModalHandler(before);
    EXPECT_EQ(buttons.size(), 1);
    EXPECT_GT(boxWidth, captionWidth) << "a one-character text keeps the whole caption";
}

TEST_F(QtMessageBoxesTest, StderrSwitchWritesEachBoxAsALineAndAnswersNo)
{
    qputenv("MZYS_BOXES_TO_STDERR", "1");
    QtMessageBoxes qt;
    SetMessageBoxes(&qt);
    // Both start as true, so the false expected below can only come from the answers.
    bool yes = true;
    bool yesNoCancel = true;
    QString err;
    {
        StderrCapture capture;
        ShowWarning("病人不存在");
        ShowError("第一行\r\n第二行");
        yes = ShowYesNo("退出吗？", "确认");
        yesNoCancel = ShowYesNoCancel("保存吗？");
        ShowDetailMessage("保存", "ORA-1: 出错*trace", "details");
        ShowTimedPrompt(nullptr, "读卡成功", "0", 2);
        err = capture.text();
    }
    // qt is local to this test, so the global object must be the recording one again before qt is
    // destroyed.
    SetMessageBoxes(&boxes);
    qunsetenv("MZYS_BOXES_TO_STDERR");

    EXPECT_FALSE(yes);
    EXPECT_FALSE(yesNoCancel) << "No, not Cancel: the program goes on";
    // One line per box: caption, a bar, text. The \r\n of the error becomes a backslash and an n,
    // which keeps that box on one line. The detail box writes its short text only, without the
    // trace or the details.
    EXPECT_EQ(err.toStdString(),
              "门诊医生工作站分系统|病人不存在\n"
              "门诊医生工作站分系统|第一行\\n第二行\n"
              "确认|退出吗？\n"
              "门诊医生工作站分系统|保存吗？\n"
              "保存| 出错\n"
              "友情提示|读卡成功\n");
    // The switch follows the variable and is not remembered: once the variable is removed, it is
    // off again in the same process.
    EXPECT_FALSE(QtMessageBoxes::toStderr());
}

}  // namespace
