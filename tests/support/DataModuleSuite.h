#pragma once
#include "support/TestEnvironment.h"

// The suites written against the data module: the one test environment, with the working
// connection called db. Rows a test writes on it are the test's own business: it commits
// or rolls them back itself, since a test that leaves the connection inside a transaction
// fails.
class DataModuleSuite : public TestEnvironment {
protected:
    DbSession& db = his;
};
