// The outside health-information links: the encoding of the health-net values, the
// addresses that reach the browser as one argument, the public-health viewer's digest, and
// the maternal and child service that wants a patient first; the links as the encounter
// window's buttons reach them.
#include "EncounterWindowFixture.h"
#include "encounter/EncounterWindows.h"
#include "prescription/WebPageView.h"
#include "core_ui/OutsideLinks.h"
#include "outside/OutsideLibrary.h"
#include "record/HealthLinks.h"
#include "support/BuildFolders.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QCryptographicHash>
#include <QFile>
#include <QTest>

namespace {

// Drives HealthInfoLinks with everything outside replaced: programs are recorded in started
// instead of being run, and calls into the fake libraries are read back from a log file. A test
// sets WsParams or a system parameter, calls a link, then compares the recorded arguments, the
// logged calls and the message boxes with exact texts.
class HealthLinksTest : public EncounterWindowFixture {
protected:
    void SetUp() override
    {
        EncounterWindowFixture::SetUp();
        logFile = dir.filePath(QStringLiteral("calls.log"));
        // The log's path goes through the environment, so a fake library can find the file without
        // any change to the calls it stands in for.
        qputenv("MZYS_FAKE_LOG", QFile::encodeName(logFile));
        qputenv("BROWSER", "/opt/browser/bin/web");
        // The program is put in front of its arguments, so entry 0 of a record is the browser and
        // entry 1 the address. Returning true reports a successful start, and nothing is launched.
        SetOutsideProgramStarter([this](const QString& program, const QStringList& arguments) {
            started.push_back(QStringList{program} + arguments);
            return true;
        });
    }
    void TearDown() override
    {
        // The starter set in SetUp captures this fixture, so it is replaced by an empty one before
        // the fixture goes away; a later start would otherwise write into a destroyed vector.
        SetOutsideProgramStarter({});
        qunsetenv("BROWSER");
        EncounterWindowFixture::TearDown();
    }
    // Puts a fake library where the program looks for the one with the given Windows name. The
    // ASSERT leaves only this helper when the copy fails; the calling test runs on with the
    // failure recorded.
    void install(const char* fake, const QString& windowsName)
    {
        const QString to = OutsideLibraryPath(windowsName);
        // QFile::copy refuses to overwrite, so a library left from an earlier test has to go
        // first. The result is ignored because there may be nothing to remove.
        QFile::remove(to);
        ASSERT_TRUE(QFile::copy(FakesFolder() + QStringLiteral("/fake_") + QLatin1String(fake) + QStringLiteral(".so"), to));
    }
    // Gives the logged library calls, one line each. A log that cannot be opened counts as no
    // calls, which is how a test can tell that the library was not reached.
    QStringList calls() const
    {
        QFile f(logFile);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    // The expected strings in the tests are worked out from these values: the card number
    // 0591234567 appears as 234567 once its first four characters are cut, and department 101
    // returns as bmbh=101. Changing one here means changing those strings too.
    HealthLinkValues patient() const
    {
        HealthLinkValues v;
        v.BRID00 = QStringLiteral("300001");
        v.FBBH00 = QStringLiteral("1");
        v.ICKH00 = QStringLiteral("0591234567");
        v.BRZJBH = QStringLiteral("35010219800101123X");
        v.GHH000 = QStringLiteral("990001");
        v.empNo = QStringLiteral("1001");
        v.deptNo = QStringLiteral("101");
        return v;
    }

    QString logFile;
    // One entry for each program start, in order. A test that checks several openings either
    // clears it between them or indexes the later entry.
    std::vector<QStringList> started;
};

// Each byte is written as three decimal digits, then neighbouring digits are swapped across the
// whole string, not within a byte. For "abc", 097098099 splits into 09 70 98 09 9 and becomes 90
// 07 89 90 9.
TEST_F(HealthLinksTest, EncodeDigitsGivesThreeDigitsAByteSwappedInPairs)
{
    const struct {
        QString text;
        const char* digits;
    } cases[] = {
        {QStringLiteral("abc"), "900789909"},       // 097 098 099
        {QString(), ""},
        {QStringLiteral("a"), "907"},               // 097: a last odd digit stays
        {QStringLiteral("1"), "409"},               // 049
        {QStringLiteral("中"), "122480"},           // GBK D6 D0: 214 208
        {QStringLiteral("中文"), "122480021669"},   // two double-byte characters, twelve digits
    };
    for (const auto& c : cases)
        EXPECT_EQ(s(HealthInfoLinks::EncodeDigits(c.text)), c.digits) << s(c.text);
}

TEST_F(HealthLinksTest, TheHealthNetPageReachesTheBrowserAsOneArgument)
{
    install("HeathPrompt", QStringLiteral("HeathPrompt.dll"));
    WsParams.YS_JKXXWTSFS = QStringLiteral("Y");
    // The key is all that follows the third semicolon, so "k;k2" keeps its own semicolon. The
    // separate fields below are filled by hand to match this address.
    WsParams.YS_JKXXDZ_NEW = QStringLiteral("http://net.example/q?;abc;u;k;k2");
    WsParams.HealthNetOn = true;
    WsParams.YS_JKXXDZ_NEW_2 = QStringLiteral("abc");
    WsParams.YS_JKXXDZ_NEW_3 = QStringLiteral("u");
    WsParams.YS_JKXXDZ_NEW_4 = QStringLiteral("k;k2");
    WsParams.YS_JCJYJGDZ = QStringLiteral("http://net.example/q?");
    HealthInfoLinks links(db, nullptr);
    // A card number and an ID number with a space and a "&" stay inside the one argument.
    HealthLinkValues v = patient();
    // The blank and the "&" would split an argument or a query if passed on as they are; encoded,
    // they are only digits.
    v.BRZJBH = QStringLiteral("35 01&x");
    links.OpenResidentHealthRecord(v);
    // With "Y" the doctor is only told that records exist, and the page opens without a question.
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("患者在健康网存在就诊资料!"));
    ASSERT_EQ(started.size(), 1u);
    ASSERT_EQ(started[0].size(), 2) << "the browser and one address";
    EXPECT_EQ(s(started[0][0]), "/opt/browser/bin/web");
    // The card number without its first four characters (JK_JMJKKHQZ "N").
    EXPECT_EQ(s(started[0][1]), s(QStringLiteral("http://net.example/q?org=900789909&user=117&key=") +
                                  HealthInfoLinks::EncodeDigits(QStringLiteral("k;k2")) + QStringLiteral("&ssid=") +
                                  HealthInfoLinks::EncodeDigits(QStringLiteral("234567")) + QStringLiteral("&idno=") +
                                  HealthInfoLinks::EncodeDigits(QStringLiteral("35 01&x")) + QStringLiteral("&type=jyjc")));
    ASSERT_EQ(calls().size(), 1);
    // The library gets the card and ID numbers as plain text; the digit encoding is applied only
    // to the address. The card number is shortened for both.
    EXPECT_TRUE(calls()[0].startsWith(QStringLiteral("CheckExistsExamHealth|234567|35 01&x|"))) << s(calls()[0]);

    // "YN": Cancel preset; declined, nothing opens.
    started.clear();
    WsParams.YS_JKXXWTSFS = QStringLiteral("YN");
    // The answer is queued before the link is called, because the question is asked and answered
    // inside that call.
    boxes.answer(IMessageBoxes::No);
    links.OpenResidentHealthRecord(v);
    const auto asked = boxes.expectOne(IMessageBoxes::Question, QStringLiteral("患者在健康网存在就诊资料,是否打开？"));
    EXPECT_EQ(asked.defaultAnswer, IMessageBoxes::No);
    EXPECT_TRUE(started.empty());
}

TEST_F(HealthLinksTest, ThePublicHealthViewerGetsTheDigestOfTheWholePassword)
{
    // The parameter is address, user and password, split at the first two semicolons only. The
    // password here is therefore "pa;ss", and a digest of "pa" alone would fail the comparison
    // below.
    systemParameter("YS_JWJKXXDZ", QStringLiteral("http://jw.example/view?a=1;doc7;pa;ss"));
    HealthInfoLinks links(db, nullptr);
    links.BtnJWXXClick(patient());
    ASSERT_EQ(started.size(), 1u);
    ASSERT_EQ(started[0].size(), 2);
    const QString digest = QString::fromLatin1(QCryptographicHash::hash("pa;ss", QCryptographicHash::Md5).toHex());
    // An MD5 digest is 16 bytes, so 32 hex digits; this guards the expected value itself before it
    // is built into the address.
    EXPECT_EQ(digest.size(), 32);
    EXPECT_EQ(s(started[0][1]), s(QStringLiteral("http://jw.example/view?a=1&userid=doc7&passwd=") + digest +
                                  QStringLiteral("&idcardno=35010219800101123X")));

    // A Chinese password is digested in the services' code page: "密码" is C3DC C2EB there.
    systemParameter("YS_JWJKXXDZ", QStringLiteral("http://jw.example/view?a=1;doc7;密码"));
    links.BtnJWXXClick(patient());
    ASSERT_EQ(started.size(), 2u);
    // The password's bytes are written out, so the expected digest does not rest on the same text
    // conversion that is being tested. A UTF-8 digest would differ.
    const QString gbk = QString::fromLatin1(QCryptographicHash::hash("\xC3\xDC\xC2\xEB", QCryptographicHash::Md5).toHex());
    EXPECT_EQ(s(started[1][1]), s(QStringLiteral("http://jw.example/view?a=1&userid=doc7&passwd=") + gbk +
                                  QStringLiteral("&idcardno=35010219800101123X")));

    systemParameter("YS_JWJKXXDZ", QStringLiteral("N"));
    links.BtnJWXXClick(patient());
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("调阅地址维护有误，请联系管理员！"));
    // Still the two openings from above: the refused address adds none.
    EXPECT_EQ(started.size(), 2u);
}

TEST_F(HealthLinksTest, WithoutAPatientTheMaternalChildButtonSaysReadTheCardFirst)
{
    install("MaternalChild", QStringLiteral("MaternalChild.dll"));
    WsParams.YS_FYJKURL = QStringLiteral("http://fy.example/");
    WsParams.MaternalChildOn = true;
    // The button's visibility depends on the department's name, so the name is set before the
    // window is built.
    Login().CurDeptName = QStringLiteral("妇产科");
    openWindow();
    QAbstractButton* button = window->findChild<QAbstractButton*>(QStringLiteral("BtnFYJK"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible()) << "a department of women and births";
    QTest::mouseClick(button, Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("请先读卡！"));
    EXPECT_TRUE(calls().isEmpty()) << "the library is not reached";

    // With the patient the library gets the patient and the doctor.
    openVisit();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(boxes.pending(), 0u);
    ASSERT_EQ(calls().size(), 1);
    // 300001 is the patient of the opened visit and 1001 the doctor logged in; only the start of
    // the line is compared, the rest is left open.
    EXPECT_TRUE(calls()[0].startsWith(QStringLiteral("CallMaternalIntF|300001|0|0|1001|"))) << s(calls()[0]);

    // The address switched off: the maintenance warning, before any patient check.
    WsParams.YS_FYJKURL = QStringLiteral("N");
    WsParams.MaternalChildOn = false;
    QTest::mouseClick(button, Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("妇幼接口地址维护有误，请联系管理员！"));
}

// Two settings are involved: WsParams decides whether the workstation asks at all, the system
// parameter whether the database's function answers. The first call has only the workstation's, so
// the refusal comes from the database.
TEST_F(HealthLinksTest, AppointmentPagesComeFromTheStoredFunctionsOrTheirRefusal)
{
    WsParams.YS_OSZJYYURL = QStringLiteral("http://yy.example/");
    WsParams.InClinicAppointmentOn = true;
    HealthInfoLinks links(db, nullptr);
    // The database's service is not switched on: its refusal, from its third character.
    links.OpenAppointmentStatistics(QStringLiteral("-1"), QStringLiteral("全院推荐预约统计"), patient());
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("诊间预约服务未开通"));
    // With the database's parameter set as well, the function gets past the "not switched on"
    // refusal and fails on the next condition, the unknown patient 88880001.
    systemParameter("YS_OSZJYYURL", QStringLiteral("http://yy.example/?"));
    links.OpenInClinicAppointment(QStringLiteral("88880001"), patient());
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("没有找到该病人的信息"));
    EXPECT_TRUE(started.empty());
    // Switched off in the workstation: nothing at all.
    WsParams.YS_OSZJYYURL = QStringLiteral("N");
    WsParams.InClinicAppointmentOn = false;
    links.OpenInClinicAppointment(QStringLiteral("88880001"), patient());
    EXPECT_EQ(boxes.pending(), 0u);
}

}  // namespace

namespace {

// The web-page window's browser in the tests: records the addresses it is asked to show
// and fails the load of an address when told to, without fetching anything.
struct RecordedPages {
    // Addresses in the order they were asked for, including those whose load is then made to fail.
    std::vector<QUrl> shown;
    // Error text for the next loads; while it is empty, loads raise no error.
    QString failWith;
};

// The label stands in for the browser's widget and belongs to its Qt parent, so the view does not
// delete it. The pages are held by reference and must outlive the view, which is why they live in
// the fixture.
class RecordingWebPageView : public IWebPageView {
public:
    RecordingWebPageView(QWidget* parent, RecordedPages& pages) : m_label(new QLabel(parent)), m_pages(pages) {}
    QWidget* widget() override { return m_label; }
    void navigate(const QUrl& url) override
    {
        m_pages.shown.push_back(url);
        // The error is raised from within navigate, not later from the event loop, so a test needs
        // no waiting. The handler is checked first because the window may not have set one.
        if (!m_pages.failWith.isEmpty() && onLoadError)
            onLoadError(m_pages.failWith);
    }

private:
    QLabel* m_label;
    RecordedPages& m_pages;
};

class WebPageWindowTest : public HealthLinksTest {
protected:
    void SetUp() override
    {
        HealthLinksTest::SetUp();
        RegisterEncounterWindows();
        // The former factory is kept so that TearDown can put it back; the new one captures this
        // fixture and must not stay in place after it.
        previous = SetWebPageViewFactory(
            [this](QWidget* parent) { return std::make_unique<RecordingWebPageView>(parent, pages); });
    }
    void TearDown() override
    {
        SetWebPageViewFactory(previous);
        HealthLinksTest::TearDown();
    }

    RecordedPages pages;
    WebPageViewFactory previous;
};

TEST_F(WebPageWindowTest, TheStatisticsPageOpensInTheWebPageWindowUnderItsCaption)
{
    WsParams.YS_OSZJYYURL = QStringLiteral("http://yy.example/");
    WsParams.InClinicAppointmentOn = true;
    systemParameter("YS_OSZJYYURL", QStringLiteral("http://yy.example/页面?from=门诊 诊间&"));
    HealthInfoLinks links(db, nullptr);
    // The script is queued before the link is called, since it runs while the window is open
    // inside that call. What it returns is the dialog's result.
    dialogs.expect(QStringLiteral("TFrmYS_OSZJYY"), [this](QWidget* w) {
        EXPECT_EQ(s(w->windowTitle()), "全院推荐预约统计");
        auto* panel = ScriptedDialogs::child<QWidget>(w, QStringLiteral("Panel1"));
        auto* address = ScriptedDialogs::child<QLineEdit>(w, QStringLiteral("Edit1"));
        // A missing child ends the script early instead of being dereferenced below.
        if (!panel || !address)
            return int(QDialog::Rejected);
        // The address box holds the page's address as the service gave it, and is hidden
        // until F12; F12 again hides it.
        EXPECT_EQ(s(address->text()), "http://yy.example/页面?from=门诊 诊间&tj=1&ygbh=-1&bmbh=101");
        EXPECT_FALSE(panel->isVisible());
        QApplication::setActiveWindow(w);
        QTest::keyClick(w, Qt::Key_F12);
        EXPECT_TRUE(panel->isVisible());
        QTest::keyClick(w, Qt::Key_F12);
        EXPECT_FALSE(panel->isVisible());
        return int(QDialog::Accepted);
    });
    // The whole hospital's statistics pass -1 as the staff number.
    links.OpenAppointmentStatistics(QStringLiteral("-1"), QStringLiteral("全院推荐预约统计"), patient());
    // Proves that the window really opened; otherwise the checks inside the script would have been
    // skipped unnoticed.
    EXPECT_EQ(dialogs.pending(), 0u);
    ASSERT_EQ(pages.shown.size(), 1u);
    // What a URL cannot carry (the Chinese text, the blank) reaches the browser encoded.
    EXPECT_EQ(s(pages.shown[0].toString(QUrl::FullyEncoded)),
              "http://yy.example/%E9%A1%B5%E9%9D%A2?from=%E9%97%A8%E8%AF%8A%20%E8%AF%8A%E9%97%B4&tj=1&ygbh=-1&bmbh=101");
    EXPECT_TRUE(started.empty()) << "the page is shown in the window, not in the browser";
    EXPECT_EQ(boxes.pending(), 0u);
}

TEST_F(WebPageWindowTest, APageThatCannotBeShownIsToldWithTheErrorsText)
{
    HealthInfoLinks links(db, nullptr);
    pages.failWith = QStringLiteral("Host not found");
    dialogs.expect(QStringLiteral("TFrmYS_OSZJYY"), [this](QWidget*) {
        // The box is expected inside the script, so the error must have been told by the time the
        // window is up, not after it closes.
        boxes.expectOne(IMessageBoxes::Plain, QStringLiteral("Host not found"));
        return int(QDialog::Accepted);
    });
    links.ShowWebPage(QStringLiteral("http://unreachable.example/a"), QStringLiteral("诊间预约"));
    ASSERT_EQ(pages.shown.size(), 1u);
    EXPECT_EQ(s(pages.shown[0].toString()), "http://unreachable.example/a");

    // An address no URL can be made of never reaches the browser; an empty one is the blank page.
    pages.failWith.clear();
    dialogs.expect(QStringLiteral("TFrmYS_OSZJYY"), int(QDialog::Accepted));
    // The bracket opens an IPv6 host that is never closed, which makes QUrl reject the address.
    // The window still opens, so a script is queued for it too.
    links.ShowWebPage(QStringLiteral("http://[bad/a"), QStringLiteral("诊间预约"));
    const auto told = boxes.take();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].kind, IMessageBoxes::Plain);
    // Only the presence of a text is checked, as its wording is not fixed by this test.
    EXPECT_FALSE(told[0].text.isEmpty());
    // The count is still 1 from the first address, so the bad one was not handed to the view.
    EXPECT_EQ(pages.shown.size(), 1u);
    dialogs.expect(QStringLiteral("TFrmYS_OSZJYY"), int(QDialog::Accepted));
    links.ShowWebPage(QString(), QStringLiteral("诊间预约"));
    ASSERT_EQ(pages.shown.size(), 2u);
    EXPECT_EQ(s(pages.shown[1].toString()), "about:blank");
}

// The health-net prompt opens by its class name: "YYY" offers only 调阅 and the page opens
// after it; "YYN" lets the doctor decline with 取消, and nothing opens.
TEST_F(WebPageWindowTest, TheHealthNetPromptDecidesWhetherTheNetsPageOpens)
{
    install("HeathPrompt", QStringLiteral("HeathPrompt.dll"));
    WsParams.YS_JKXXDZ_NEW = QStringLiteral("http://net.example/q?;abc;u;k");
    WsParams.HealthNetOn = true;
    WsParams.YS_JKXXDZ_NEW_2 = QStringLiteral("abc");
    WsParams.YS_JKXXDZ_NEW_3 = QStringLiteral("u");
    WsParams.YS_JKXXDZ_NEW_4 = QStringLiteral("k");
    WsParams.YS_JCJYJGDZ = QStringLiteral("http://net.example/q?");
    HealthInfoLinks links(db, nullptr);
    // The third letter decides whether btnQX is shown. The last two rows share "YYN" and differ
    // only in the button clicked, so the click alone must decide whether the page opens.
    const struct {
        const char* mode;
        bool cancelShown;
        const char* click;
        bool opens;
    } cases[] = {
        {"YYY", false, "btnQR", true},
        {"YYN", true, "btnQX", false},
        {"YYN", true, "btnQR", true},
    };
    for (const auto& c : cases) {
        started.clear();
        WsParams.YS_JKXXWTSFS = QString::fromLatin1(c.mode);
        dialogs.expect(QStringLiteral("TfrmYS_JKWTS0"), [&c](QWidget* w) {
            auto* cancel = ScriptedDialogs::child<QPushButton>(w, QStringLiteral("btnQX"));
            auto* button = ScriptedDialogs::child<QPushButton>(w, QString::fromLatin1(c.click));
            if (!cancel || !button)
                return int(QDialog::Rejected);
            // The cancel button exists in both modes and is merely hidden in "YYY", so it is found
            // first and then its visibility is compared.
            EXPECT_EQ(cancel->isVisible(), c.cancelShown) << c.mode;
            auto* dialog = qobject_cast<QDialog*>(w);
            QTest::mouseClick(button, Qt::LeftButton);
            // Passes on the result the click gave the dialog, so the outcome comes from the
            // prompt's own button and not from the script.
            return dialog ? dialog->result() : int(QDialog::Rejected);
        });
        links.OpenResidentHealthRecord(patient());
        EXPECT_EQ(dialogs.pending(), 0u) << c.mode;
        EXPECT_EQ(started.size(), c.opens ? 1u : 0u) << c.mode << " " << c.click;
        if (c.opens && !started.empty()) {
            EXPECT_TRUE(started[0].value(1).endsWith(QStringLiteral("&type=jyjc"))) << s(started[0].value(1));
        }
    }
    // In these three-letter modes the prompt takes the place of the message boxes that "Y" and
    // "YN" use, so none may be left over.
    EXPECT_EQ(boxes.pending(), 0u);
}

}  // namespace
