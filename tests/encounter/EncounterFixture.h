#pragma once
// The world of an encounter test: the data module on this executable's database (its
// working connection rolled back after each test, so rows a test writes through it are
// gone), scripted boxes, manual ticks, a program folder of its own, and the session of
// doctor 1001 (张明) logged in to department 101 (内科). The visit records, the edit
// flags, the workstation parameters and the encounter's globals start empty.
#include "common/EncounterState.h"
#include "common/VisitRecords.h"
#include "common/WsParams.h"
#include "core/DataModule.h"
#include "core/ProgramFolder.h"
#include "core/Session.h"
#include "support/ManualTicks.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TestDatabase.h"
#include "support/TestText.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

class EncounterFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_module = new TfrmDB;
        s_module->OpenWorking(testdb::ownerParams());
    }
    static void TearDownTestSuite()
    {
        delete s_module;
        s_module = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        SetProgramFolder(folder.path());
        frmDB = s_module;
        ResetSessionGlobals();
        ResetWsParams();
        ResetEncounterGlobals();
        SystemCode = QStringLiteral("8");
        CurEmpNo = 1001;
        CurEmpName = QStringLiteral("张明");
        CurDeptNo = 101;
        CurDeptName = QStringLiteral("内科");
        ClearCurGhxx();
        ClearBrxx(CurBrxx);
        ClearCurOperYwdh();
        TEncounterState::ClearEditFlagsAtCreation();
        EditFlagPatent = 0;
        EditFlagExamLN = 0;
    }
    void TearDown() override
    {
        db.exec(QStringLiteral("rollback"));
        TEncounterState::ClearEditFlagsAtCreation();
        ResetEncounterGlobals();
        ResetWsParams();
        ResetSessionGlobals();
        ClearCurGhxx();
        ClearBrxx(CurBrxx);
        frmDB = nullptr;
        SetProgramFolder({});
    }

    // A visit of patient 300001 (registration 990001, visit 990001) in CurGhxx/CurBrxx.
    void openVisit(const QString& ghid = QStringLiteral("990001"))
    {
        CurGhxx.GHH000 = ghid;
        CurGhxx.GHID00 = ghid;
        CurBrxx.BRID00 = QStringLiteral("300001");
    }

    static inline TfrmDB* s_module = nullptr;
    DbSession& db = s_module->DBHis;
    QTemporaryDir folder;
    ScriptedMessageBoxes boxes;
    ManualTicks ticks;
};
