/*
 * Returns paths fixed at compile time by the MZYS_ macros, which must be string literals.
 */
#include "BuildFolders.h"

QString SourceFolder()
{
    return QStringLiteral(MZYS_SOURCE_DIR);
}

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
