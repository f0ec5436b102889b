#pragma once
// The world of an encounter test: the one test environment (program folder, the data
// module on this executable's database, scripted boxes and dialogs, manual ticks) and the
// session of doctor 1001 (张明) logged in to department 101 (内科). The visit (records, edit
// flags, state) and the workstation parameters start empty. A test
// ends the work it does on the working connection (db) itself: one that leaves it open
// fails.
#include "common/VisitContext.h"
#include "login/ProgramSettings.h"
#include "common/WsParams.h"
#include "db/DataModule.h"
#include "core/ProgramFolder.h"
#include "login/Session.h"
#include "support/TestDatabase.h"
#include "support/TestEnvironment.h"
#include "support/TestText.h"
#include "support/TestLogin.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

class EncounterFixture : public TestEnvironment {
protected:
    void SetUp() override
    {
        TestEnvironment::SetUp();
        Program().SystemCode = QStringLiteral("8");
        LogInDoctor();
        ClearCurGhxx(m_visit.CurGhxx);
        ClearBrxx(m_visit.CurBrxx);
        ClearCurOperYwdh(m_visit.CurOperYwdh);
    }

    // The visit the code under test works on: the fixture's own; the window fixture
    // answers its window's once the window is open.
    virtual VisitContext& visit() { return m_visit; }

    // A visit of patient 300001 (registration 990001, visit 990001) in the visit's
    // CurGhxx/CurBrxx.
    void openVisit(qint64 ghid = 990001)
    {
        visit().CurGhxx.GHH000 = QString::number(ghid);
        visit().CurGhxx.GHID00 = DbId(ghid);
        visit().CurBrxx.BRID00 = DbId(300001);
    }

    // The rows a test wrote on the working connection so that the code under test reads
    // them there: thrown away as the test's last step, since a test that leaves the
    // connection in a transaction fails.
    void discardTestRows() { db.rollback(); }

    DbSession& db = his;
    QTemporaryDir& folder = dir;
    VisitContext m_visit;
};
