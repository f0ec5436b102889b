#pragma once
#include <QString>

// Where the build put what the tests copy or start. Only BuildFolders.cpp knows the build
// folder's absolute path: the other test sources compile the same in every clone, so a
// fresh clone takes their objects from the compiler cache.

// The checkout: the tests' data files (tests/print/fixtures) and db/.
QString SourceFolder();
// The program's folder: mzys and skins/ beside it.
QString BuildFolder();
// The fake outside libraries of tests/support/fakes (fake_<name>.so).
QString FakesFolder();
// The workstation program itself.
QString BuiltProgram();
