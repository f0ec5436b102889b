// The drug-review services as the workstation reaches them: the review call of a save on a
// thread of its own with its time limit, PASS's review of lines, DT's number and reply,
// TYT's file exchange in the private folder, and the maternal and child library; against
// the fakes of tests/support/fakes answering from fixture files.
#include "support/FakeLibraryFolder.h"
#include "outside/DtService.h"
#include "outside/OutsideLibraries.h"
#include "outside/OutsideLibrary.h"
#include "outside/PassService.h"
#include "outside/ReviewCalls.h"
#include "outside/TytService.h"
#include "core/ProgramFolder.h"
#include "support/TestText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class ReviewServicesTest : public FakeLibraryFolder {
protected:
    void SetUp() override
    {
        FakeLibraryFolder::SetUp();
        frmDB = nullptr;
        qunsetenv("MZYS_FAKE_BLOCK");
        qunsetenv("MZYS_FAKE_FIXTURE");
    }
    void TearDown() override
    {
        // A call left blocked is let go before the next test.
        release();
        EXPECT_TRUE(WaitForReviewCalls(10000));
        qunsetenv("MZYS_FAKE_BLOCK");
        qunsetenv("MZYS_FAKE_FIXTURE");
        FakeLibraryFolder::TearDown();
    }
    // The answers of the fakes, one "key=value" a line.
    void fixture(const QStringList& lines)
    {
        const QString path = dir.filePath(QStringLiteral("answers.txt"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write((lines.join(u'\n') + u'\n').toUtf8());
        qputenv("MZYS_FAKE_FIXTURE", QFile::encodeName(path));
    }
    void release()
    {
        QFile f(logFile + QStringLiteral(".release"));
        if (f.open(QIODevice::WriteOnly))
            f.write("go");
    }
    void keepPass()
    {
        install("DIFPassDll", QStringLiteral("DIFPassDll.dll"));
        auto lib = std::make_unique<OutsideLibrary>(QStringLiteral("DIFPassDll.dll"));
        ASSERT_TRUE(lib->load());
        KeepPassLibrary(std::move(lib));
    }
    void keepTyt()
    {
        install("Midlayer", QStringLiteral("Midlayer.dll"));
        auto lib = std::make_unique<OutsideLibrary>(QStringLiteral("Midlayer.dll"));
        ASSERT_TRUE(lib->load());
        KeepTytLibrary(std::move(lib));
    }
    void clearCalls() { QFile::remove(logFile); }

    const std::vector<QStringList> twoLines{
        {"1", "7101", "阿莫西林胶囊", "0.5", "g", "72/24", "2024-03-01", "2024-03-06", "口服", "ZB1", "0", "1001/张明"},
        {"2", "7103", "氨溴索口服溶液", "10", "ml", "1", "2024-03-01", "2024-03-01", "口服", "2", "0", "1001/张明"}};
};

// Fires the manual ticks while it lives, on every turn of the event loop once Ready says
// the service has been reached (the call runs on its own thread): the time of a wait then
// passes at once. A real-time limit keeps a broken test from hanging.
class TickPump {
public:
    TickPump(ManualTicks& ticks, std::function<bool()> ready)
    {
        m_clock.start();
        QObject::connect(&m_timer, &QTimer::timeout, [this, &ticks, ready = std::move(ready)] {
            if (ready() || m_clock.elapsed() > 20000)
                ticks.fire();
        });
        m_timer.start(1);
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
};

TEST_F(ReviewServicesTest, AReviewCallAnswersOrCarriesItsFailureBack)
{
    int value = 0;
    EXPECT_EQ(RunReviewCall(QStringLiteral("X"), [&value] { value = 7; }), ReviewWait::Answered);
    EXPECT_EQ(value, 7);
    try {
        RunReviewCall(QStringLiteral("X"), [] { throw std::runtime_error("kaputt"); });
        FAIL() << "no error";
    } catch (const OutsideCallError& e) {
        EXPECT_EQ(s(e.text()), "kaputt");
    }
    EXPECT_FALSE(ReviewServiceBusy(QStringLiteral("X")));
}

TEST_F(ReviewServicesTest, PassReviewsLinesOnItsThreadAndReadsEachLinesLevel)
{
    keepPass();
    fixture({QStringLiteral("PassGetWarn 1=0"), QStringLiteral("PassGetWarn 2=3")});
    IPassService::LinesReview review;
    ASSERT_EQ(PassService()->ReviewLines(twoLines, 33, true, review), ReviewWait::Answered);
    EXPECT_TRUE(review.ready);
    EXPECT_FALSE(review.failed);
    EXPECT_EQ(review.levels, (std::vector<int>{0, 3}));
    EXPECT_EQ(s(calls().join(u'\n')),
              "PassGetState|0|#1\n"
              "PassSetRecipeInfo|1|7101|阿莫西林胶囊|0.5|g|72/24|2024-03-01|2024-03-06|口服|ZB1|0|1001/张明|#2\n"
              "PassSetRecipeInfo|2|7103|氨溴索口服溶液|10|ml|1|2024-03-01|2024-03-01|口服|2|0|1001/张明|#3\n"
              "PassDoCommand|33|#4\n"
              "PassGetWarn|1|#5\n"
              "PassGetWarn|2|#6");
    EXPECT_TRUE(PassService()->LastReady());

    // Not ready for a patient: nothing but the question.
    clearCalls();
    fixture({QStringLiteral("PassGetState 0=0")});
    ASSERT_EQ(PassService()->ReviewLines(twoLines, 33, true, review), ReviewWait::Answered);
    EXPECT_FALSE(review.ready);
    EXPECT_TRUE(review.levels.empty());
    EXPECT_EQ(s(calls().join(u'\n')), "PassGetState|0|#7");
    EXPECT_FALSE(PassService()->LastReady());

    // Command 12 sends the lines and reads nothing back.
    clearCalls();
    fixture({});
    ASSERT_EQ(PassService()->ReviewLines(twoLines, 12, false, review), ReviewWait::Answered);
    EXPECT_TRUE(review.levels.empty());
    EXPECT_EQ(calls().size(), 4) << s(calls().join(u'\n'));
    EXPECT_EQ(s(calls().last()), "PassDoCommand|12|#11");
}

TEST_F(ReviewServicesTest, AServiceThatDoesNotAnswerInTimeIsLeftAloneUntilItReturns)
{
    keepPass();
    qputenv("MZYS_FAKE_BLOCK", "PassDoCommand");
    IPassService::LinesReview review;
    {
        TickPump pump(ticks, [this] { return calls().contains(QStringLiteral("PassDoCommand|33|#4")); });
        EXPECT_EQ(PassService()->ReviewLines(twoLines, 33, true, review), ReviewWait::NoAnswer);
    }
    EXPECT_TRUE(review.levels.empty());
    EXPECT_TRUE(ReviewServiceBusy(QStringLiteral("PASS")));
    // Nothing more goes into the library while its call runs: no second review, no state.
    const int before = int(calls().size());
    EXPECT_EQ(PassService()->ReviewLines(twoLines, 33, true, review), ReviewWait::NoAnswer);
    EXPECT_EQ(PassService()->GetState(QStringLiteral("0")), 0);
    PassService()->DoCommand(101);
    EXPECT_FALSE(PassService()->LastReady());
    EXPECT_EQ(int(calls().size()), before) << s(calls().join(u'\n'));
    // Let go, even by the program: the library goes once its call has returned.
    ReleasePassLibrary();
    release();
    ASSERT_TRUE(WaitForReviewCalls(10000));
    EXPECT_FALSE(ReviewServiceBusy(QStringLiteral("PASS")));
    EXPECT_EQ(s(calls().mid(3).join(u' ')), "PassDoCommand|33|#4 PassGetWarn|1|#5 PassGetWarn|2|#6");
}

TEST_F(ReviewServicesTest, DtAnswersANumberOrTheBoundFormsText)
{
    install("dtywzxUI", QStringLiteral("dtywzxUI.dll"));
    fixture({QStringLiteral("dtywzxUI 4=2"), QStringLiteral("dtywzxUIReply 13=2")});
    int verdict = 0;
    ASSERT_EQ(DtReviewCall(4, QStringLiteral("<safe></safe>"), verdict), ReviewWait::Answered);
    EXPECT_EQ(verdict, 2);
    ASSERT_EQ(DtReviewCall(13, QStringLiteral("<safe></safe>"), verdict), ReviewWait::Answered);
    EXPECT_EQ(verdict, 0);
    QString reply;
    ASSERT_EQ(DtReviewReply(13, QStringLiteral("<safe/>"), reply), ReviewWait::Answered);
    EXPECT_EQ(s(reply), "2");
    EXPECT_EQ(s(calls().join(u'\n')),
              "dtywzxUI|4|0|<safe></safe>|#1\n"
              "dtywzxUI|13|0|<safe></safe>|#1\n"
              "dtywzxUIReply|13|0|<safe/>|#1");

    // A client that hangs: the save hears so, and the menu commands wait until it returned.
    qputenv("MZYS_FAKE_BLOCK", "dtywzxUI");
    {
        TickPump pump(ticks, [this] { return calls().contains(QStringLiteral("dtywzxUI|4|0|x|#1")); });
        EXPECT_EQ(DtReviewCall(4, QStringLiteral("x"), verdict), ReviewWait::NoAnswer);
    }
    EXPECT_EQ(verdict, -99);
    EXPECT_EQ(DrugReviewDtywzx(4108, 0, QStringLiteral("y")), -99);
    EXPECT_EQ(s(calls().last()), "dtywzxUI|4|0|x|#1");
    release();
    ASSERT_TRUE(WaitForReviewCalls(10000));
    qunsetenv("MZYS_FAKE_BLOCK");
    EXPECT_EQ(DrugReviewDtywzx(4108, 0, QStringLiteral("y")), 0);
}

TEST_F(ReviewServicesTest, AMissingDtClientIsSaidAndCountsAsAnAnswer)
{
    int verdict = 0;
    EXPECT_EQ(DtReviewCall(4, QStringLiteral("x"), verdict), ReviewWait::Answered);
    EXPECT_EQ(verdict, -99);
    const auto shown = boxes.expectDetail(QStringLiteral("无法载入文件dtywzxUI.dll"));
    EXPECT_EQ(s(shown.caption), "错误");
    install("NoEntries", QStringLiteral("dtywzxUI.dll"));
    QString reply = QStringLiteral("old");
    EXPECT_EQ(DtReviewReply(13, QStringLiteral("x"), reply), ReviewWait::Answered);
    EXPECT_TRUE(reply.isEmpty());
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("调用大通用药审查失败!"));
}

TEST_F(ReviewServicesTest, TytExchangesItsFilesInAFolderOfItsOwn)
{
    keepTyt();
    const QString folder = ReviewExchangeFolder();
    ASSERT_FALSE(folder.isEmpty());
    // Private: this user alone may enter it, and it is not the program's folder.
    const QFileInfo info(folder);
    EXPECT_EQ(info.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                    QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
              QFileDevice::Permissions());
    EXPECT_NE(QDir(folder).canonicalPath(), QDir(ProgramFolder()).canonicalPath());
    EXPECT_EQ(QFileInfo(TytRequestFile()).absolutePath(), info.absoluteFilePath());

    QFile request(TytRequestFile());
    ASSERT_TRUE(request.open(QIODevice::WriteOnly | QIODevice::Truncate));
    request.write("<PatientOrder></PatientOrder>");
    request.close();
    const QString canned = QStringLiteral("<r><Table1><recMainNo>1</recMainNo></Table1></r>");
    fixture({QStringLiteral("checkDrugSecurityWS=") + canned});
    QString answer;
    bool called = false;
    ASSERT_EQ(TytCheckDrugSecurity(answer, called), ReviewWait::Answered);
    EXPECT_TRUE(called);
    EXPECT_EQ(s(answer), s(canned));
    EXPECT_EQ(s(calls().join(u'\n')), "checkDrugSecurityWS|1|29|#1");

    // An answer the service did not write this time is never read from an earlier one.
    fixture({});
    ASSERT_EQ(TytCheckDrugSecurity(answer, called), ReviewWait::Answered);
    EXPECT_TRUE(answer.isEmpty());

    // The windows of the service.
    clearCalls();
    TytGetDrugAlert(QStringLiteral("0000007701;1;7101"));
    TytGetDrugAlertDetail();
    TytGetPrescription(QStringLiteral("J06.900"));
    EXPECT_EQ(s(calls().join(u'\n')),
              "getDrugAlert|0000007701;1;7101|#3\ngetDrugAlertDetail|#4\ngetPrescription|J06.900|#5");
}

TEST_F(ReviewServicesTest, WithoutTheTytComponentNothingIsSent)
{
    QString answer = QStringLiteral("old");
    bool called = true;
    EXPECT_EQ(TytCheckDrugSecurity(answer, called), ReviewWait::Answered);
    EXPECT_FALSE(called);
    EXPECT_TRUE(answer.isEmpty());
    EXPECT_NO_THROW(TytGetDrugAlertDetail());
}

TEST_F(ReviewServicesTest, TheMaternalChildLibraryGetsThePatientAndTheDoctor)
{
    EXPECT_FALSE(CallMaternalChild(7400001, 1001, QStringLiteral("8")));
    boxes.expectOne(IMessageBoxes::Plain, QStringLiteral("无法载入MaternalChild.dll,请与系统管理员联系"));
    install("MaternalChild", QStringLiteral("MaternalChild.dll"));
    SetOutsideWindowHandle(4242);
    EXPECT_TRUE(CallMaternalChild(7400001, 1001, QStringLiteral("8")));
    EXPECT_EQ(s(calls().join(u'\n')), "CallMaternalIntF|7400001|0|0|1001|//|4242|8|#1");
    install("NoEntries", QStringLiteral("MaternalChild.dll"));
    EXPECT_THROW(CallMaternalChild(7400001, 1001, QStringLiteral("8")), OutsideEntryMissing);
}

}  // namespace
