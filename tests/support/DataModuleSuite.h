#pragma once
#include "core/DataModule.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

// A fixture whose suite shares one data module on this executable's database, connected
// once for the suite since connecting is the slow part of these tests. Every test runs
// with frmDB pointing at it and ends by rolling back what it wrote on DBHis.
class DataModuleSuite : public ::testing::Test {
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
    void SetUp() override { frmDB = s_module; }
    void TearDown() override
    {
        module.DBHis.exec("rollback");
        frmDB = nullptr;
    }

    static inline TfrmDB* s_module = nullptr;
    TfrmDB& module = *s_module;
    DbSession& db = s_module->DBHis;
};
