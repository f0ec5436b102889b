#pragma once
// The world of an encounter test: the one test environment (program folder, the data
// module on this executable's database, scripted boxes and dialogs, manual ticks) and the
// session of doctor 1001 (张明) logged in to department 101 (内科). The visit records, the
// edit flags, the workstation parameters and the encounter's globals start empty. A test
// ends the work it does on the working connection (db) itself: one that leaves it open
// fails.
#include "common/EncounterState.h"
#include "common/VisitRecords.h"
#include "common/WsParams.h"
#include "core/DataModule.h"
#include "core/ProgramFolder.h"
#include "core/Session.h"
#include "support/TestDatabase.h"
#include "support/TestEnvironment.h"
#include "support/TestText.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

class EncounterFixture : public TestEnvironment {
protected:
    void SetUp() override
    {
        TestEnvironment::SetUp();
        SystemCode = QStringLiteral("8");
        Login().CurEmpNo = 1001;
        Login().CurEmpName = QStringLiteral("张明");
        Login().CurDeptNo = 101;
        Login().CurDeptName = QStringLiteral("内科");
        ClearCurGhxx();
        ClearBrxx(CurBrxx);
        ClearCurOperYwdh();
        TEncounterState::ClearEditFlagsAtCreation();
        EditFlagPatent = 0;
        EditFlagExamLN = 0;
    }

    // A visit of patient 300001 (registration 990001, visit 990001) in CurGhxx/CurBrxx.
    void openVisit(qint64 ghid = 990001)
    {
        CurGhxx.GHH000 = QString::number(ghid);
        CurGhxx.GHID00 = DbId(ghid);
        CurBrxx.BRID00 = DbId(300001);
    }

    // The rows a test wrote on the working connection so that the code under test reads
    // them there: thrown away as the test's last step, since a test that leaves the
    // connection in a transaction fails.
    void discardTestRows() { db.rollback(); }

    DbSession& db = his;
    QTemporaryDir& folder = dir;
};
