// The one central reset of the test environment reaches the state of every folder the
// program links, from the login in core to the main window's own in app: a test never
// inherits what the one before it left.
#include "app/Login.h"
#include "login/ProgramSettings.h"
#include "app/Passwords.h"
#include "app/Startup.h"
#include "common/WsParams.h"
#include "login/Session.h"
#include "knowledge/KnowledgeBase.h"
#include "print/GridReport.h"
#include "support/TestEnvironment.h"
#include "support/TestLogin.h"

#include <gtest/gtest.h>

namespace {

using ProgramStateReset = TestEnvironment;

TEST_F(ProgramStateReset, PutsBackTheStateOfEveryFolder)
{
    LogInDoctor(1002, QStringLiteral("李芳"), 102, QStringLiteral("外科")).CurRoomNo = QStringLiteral("7");
    Login().ViewOnlyDoctor = true;
    Program().SystemCode = QStringLiteral("Z");
    WsParams.YS_zdjz00 = true;
    Program().DBHostName = QStringLiteral("db-host");                // app
    Program().PasswordConfirmed = true;
    SetInstanceGuardName(QStringLiteral("another-guard"));

    ResetProgramState();

    EXPECT_EQ(Login().CurEmpNo, -1);
    EXPECT_TRUE(Login().CurEmpName.isEmpty());
    EXPECT_EQ(Login().CurDeptNo, -1);
    EXPECT_TRUE(Login().CurRoomNo.isEmpty());
    EXPECT_FALSE(Login().ViewOnlyDoctor);
    EXPECT_EQ(Program().SystemCode, QStringLiteral("8"));
    EXPECT_FALSE(WsParams.YS_zdjz00);
    EXPECT_TRUE(Program().DBHostName.isEmpty());
    EXPECT_FALSE(Program().PasswordConfirmed);
    EXPECT_NE(InstanceGuardName(), QStringLiteral("another-guard"));
}

}  // namespace
