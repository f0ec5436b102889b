#pragma once
#include "support/DataModuleSuite.h"
#include "support/TestDatabase.h"

// A suite that writes its fixed rows, and reads back what the code under test committed,
// on an autocommit session of its own beside the working connection. The suite's
// SetUpTestSuite opens it with openAdmin; it is closed when the suite ends.
class AdminRowsSuite : public DataModuleSuite {
protected:
    static DbSession& openAdmin(const QString& connection)
    {
        s_admin = new TestSession(connection, true);
        return *s_admin;
    }
    static void TearDownTestSuite()
    {
        delete s_admin;
        s_admin = nullptr;
        DataModuleSuite::TearDownTestSuite();
    }
    static DbSession& admin() { return *s_admin; }
    // What another connection sees now: each row of the statement's result as its cells
    // joined by '|' (the committed state, read apart from the session under test).
    static QStringList committedRows(const QString& sql)
    {
        QStringList out;
        auto q = admin().exec(sql);
        while (q.next()) {
            QStringList cells;
            for (int c = 0; c < q.columnCount(); ++c)
                cells << q.text(c);
            out << cells.join(u'|');
        }
        return out;
    }

private:
    static inline DbSession* s_admin = nullptr;
};
