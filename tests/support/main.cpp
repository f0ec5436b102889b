// The main of every test executable: the program's application object on the offscreen
// platform (set by ctest's environment), then GoogleTest. The executable's data module is freed and its
// database, when a test asked for one, dropped at exit.
#include "support/TestDatabase.h"
#include "support/TestEnvironment.h"
#include "widgets/GuardedApplication.h"
#include "db/DataModule.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's own application object, so that handlers fail in tests as they do there.
    // Its working session is that of the data module the running test uses.
    GuardedApplication app(argc, argv, [] { return frmDB ? &frmDB->DBHis : nullptr; });
    // A print without a printer goes to the user's documents folder: in tests that is a
    // folder of the run's own, never the home folder of whoever runs them.
    QTemporaryDir userFolders;
    if (userFolders.isValid()) {
        QFile dirs(userFolders.filePath(QStringLiteral("user-dirs.dirs")));
        if (dirs.open(QIODevice::WriteOnly))
            dirs.write("XDG_DOCUMENTS_DIR=\"" + userFolders.filePath(QStringLiteral("documents")).toUtf8() + "\"\n");
        qputenv("XDG_CONFIG_HOME", userFolders.path().toUtf8());
    }
    ::testing::InitGoogleTest(&argc, argv);
    TestEnvironment::RegisterStateResets();
    const int rc = RUN_ALL_TESTS();
    TestEnvironment::FreeSharedModule();
    testdb::dropIfCreated();
    return rc;
}
