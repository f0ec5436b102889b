#pragma once
#include "db/OpenWorkWatch.h"
#include "support/TestEnvironment.h"

// The suites written against the data module: the one test environment, with the working
// connection called db. Rows a test writes on it are the test's own business: it commits
// or rolls them back itself, since a test that leaves the connection inside a
// transaction fails.
class DataModuleSuite : public TestEnvironment {
protected:
    void TearDown() override
    {
        if (m_discardRows)
            db.rollback();
        TestEnvironment::TearDown();
    }

    // For a suite whose tests write their rows on the working connection so that the
    // code under test reads them there, uncommitted: those rows are rolled back at the
    // end of each test, before the check of open work (which then cannot see work the
    // code under test left open: such a suite tests that itself). Called in SetUp. A box
    // shown by the code under test then counts as open work only inside a unit of work,
    // since the bare transaction is the test's own.
    void discardRowsAtTheEnd()
    {
        m_discardRows = true;
        IgnoreBareTransactionAtBoxes();
    }

    DbSession& db = his;

private:
    bool m_discardRows = false;
};
