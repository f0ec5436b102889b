// The About window: versions, hospital, server and the build notice, as shown.
#include "app/Login.h"
#include "login/ProgramSettings.h"
#include "app/TfrmAbout.h"
#include "login/DbConnect.h"
#include "login/Session.h"
#include "core_ui/ModalDialogs.h"
#include "core_ui/WindowRegistry.h"
#include "support/DataModuleSuite.h"
#include "support/QtPrinters.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Drives ShowAbout with no user present: SetUp saves the database versions and fills the session
// globals, databaseVersion sets the version under test, and shown opens the window and returns its
// label texts. TearDown undoes all of it, because the version rows are shared with other tests.
class AboutTest : public DataModuleSuite {
protected:
    void SetUp() override
    {
        // First, because the statements below run through module.
        DataModuleSuite::SetUp();
        // Removed before the versions are read, so that a row left by an interrupted run is not
        // saved and put back as if it belonged to another test.
        module.Journal.exec(QStringLiteral("DELETE FROM XT_DBMS00 WHERE SJKYH0='about_test'"));
        // Every row of a database carries its one version; the rows other tests keep are
        // given the test's version and get theirs back afterwards.
        auto q = module.Journal.exec(QStringLiteral("SELECT SJKYH0, DBBB00 FROM XT_DBMS00"));
        // Column 0 is the row's key and column 1 its version; TearDown writes the pairs back in
        // the opposite order.
        while (q.next())
            versions.emplace_back(q.value(0).toString(), q.value(1).toString());
        // Cleared before the values below are set, so the labels show only what this fixture gave
        // them.
        ResetSessionGlobals();
        Login().DeptHospitalID = QStringLiteral("100001");
        Login().HospitalName = QStringLiteral("测试人民医院");
        Program().DBHostName = QStringLiteral("his-db-01");
        Program().DBInstanceName = QStringLiteral("mzys");
    }
    void TearDown() override
    {
        // The test's own row is not among the saved versions, so it is deleted and not restored.
        module.Journal.exec(QStringLiteral("DELETE FROM XT_DBMS00 WHERE SJKYH0='about_test'"));
        // The values follow the order of the placeholders: the version for SET, then the key for
        // WHERE.
        for (const auto& [user, version] : versions)
            module.Journal.exec({QStringLiteral("UPDATE XT_DBMS00 SET DBBB00=? WHERE SJKYH0=?"), {version, user}});
        // The handler from shown holds a reference to a local map that is gone by now, so it must
        // not outlive the test.
        SetModalHandler({});
        Program().RequiredProgramVersion.clear();
        ResetSessionGlobals();
        DataModuleSuite::TearDown();
    }
    // Gives the whole table one version. The insert guarantees a row even in an empty table; the
    // update has no WHERE and so reaches the other tests' rows too, which is why SetUp saves them
    // first.
    void databaseVersion(const char* version)
    {
        module.Journal.exec({QStringLiteral("INSERT INTO XT_DBMS00 (SJKYH0, DBBB00) VALUES ('about_test', ?)"),
                            {QString::fromLatin1(version)}});
        module.Journal.exec({QStringLiteral("UPDATE XT_DBMS00 SET DBBB00=?"), {QString::fromLatin1(version)}});
    }
    std::vector<std::pair<QString, QString>> versions;

    // The texts of the window's labels by name, as ShowAbout shows it.
    std::map<QString, QString> shown()
    {
        std::map<QString, QString> texts;
        // Stands in for the user while ShowAbout runs: it checks the title, copies the labels and
        // closes the window. It fills texts by reference, so the map is complete once ShowAbout
        // returns.
        SetModalHandler([&](QWidget* w) {
            EXPECT_EQ(w->windowTitle(), QStringLiteral("关于..."));
            // Labels without an object name would all land on the same empty key, so they are left
            // out.
            for (QLabel* l : w->findChildren<QLabel*>())
                if (!l->objectName().isEmpty())
                    texts[l->objectName()] = l->text();
            // The window is closed by its own button, so the result handed back is the one the
            // click produced.
            QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("OKButton")), Qt::LeftButton);
            return qobject_cast<QDialog*>(w)->result();
        });
        ShowAbout();
        return texts;
    }
};

TEST_F(AboutTest, MatchingVersionsLeaveTheirSecondLabelsEmpty)
{
    databaseVersion("05.00.141016");
    // The blanks around the version must not reach the label: lblVerSJXTBB shows
    // 【05.00.141016.000】.
    Program().RequiredProgramVersion = QStringLiteral(" 05.00.141016.000 ");
    Program().TestBuildFlag = QStringLiteral("N");
    auto t = shown();
    EXPECT_EQ(t["lblSystem"], QStringLiteral("门诊医生工作站分系统"));
    EXPECT_EQ(t["lblVerSJXTBB"], QStringLiteral("【05.00.141016.000】"));
    EXPECT_EQ(t["lblVer"], QString());
    EXPECT_EQ(t["lblSJDBBB"], QStringLiteral("【05.00.141016】"));
    EXPECT_EQ(t["lblDBVer"], QString());
    EXPECT_EQ(t["lbHID"], QStringLiteral("100001"));
    EXPECT_EQ(t["lbHName"], QStringLiteral("测试人民医院"));
    EXPECT_EQ(t["Label3"], QStringLiteral("服务器名称："));
    EXPECT_EQ(t["lbServerName"], QStringLiteral("his-db-01"));
    EXPECT_EQ(t["lbInstance"], QStringLiteral("mzys"));
    EXPECT_EQ(t["lblCompileTime"], QStringLiteral("2014-10-15  13:55:00"));
    EXPECT_EQ(t["lblCXRBH0"], QStringLiteral("2"));
    EXPECT_EQ(t["Label12"], QString());
}

TEST_F(AboutTest, OtherVersionsAndTheBuildNotices)
{
    // A version other than 05.00.141016 fills the second labels, lblVer and lblDBVer, in 〖〗
    // brackets; in the test above they stay empty.
    databaseVersion("05.00.150101");
    Program().RequiredProgramVersion = QStringLiteral("05.00.150101.000");
    const std::pair<const char*, const char*> notices[] = {
        {"Y", "测试版本，仅供测试！"}, {"Z", "非受控版本，尽快更新！"}, {"N", ""}};
    // The database version is set once, while each flag opens the window anew, so the notice must
    // follow the flag's value at that moment.
    for (const auto& [flag, notice] : notices) {
        Program().TestBuildFlag = QString::fromLatin1(flag);
        auto t = shown();
        EXPECT_EQ(t["lblVer"], QStringLiteral("〖05.00.150101.000〗"));
        EXPECT_EQ(t["lblDBVer"], QStringLiteral("〖05.00.150101〗"));
        EXPECT_EQ(t["Label12"], QString::fromUtf8(notice)) << flag;
    }
}

TEST_F(AboutTest, RegisteredByItsClassName)
{
    RegisterAppWindows();
    QWidget* w = CreateRegisteredWindow(QStringLiteral("TfrmAbout"), nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("lblSystem"))->text(), QStringLiteral("门诊医生工作站分系统"));
    // Created without a parent, so the test has to delete it.
    delete w;
    UnregisterWindowClass(QStringLiteral("TfrmAbout"));
}

}  // namespace
