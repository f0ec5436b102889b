#include "BuildFolders.h"

QString BuildFolder()
{
    return QStringLiteral(MZYS_BUILD_DIR);
}

QString FakesFolder()
{
    return QStringLiteral(MZYS_BUILD_DIR "/fakes");
}

QString BuiltProgram()
{
    return QStringLiteral(MZYS_EXECUTABLE);
}
