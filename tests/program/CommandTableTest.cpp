// The main window's commands against the windows the program's folders really register
// (as the program registers them at start): a command that opens a window by name, runs
// a dialog or makes a new window at every choice must find that window, else the doctor
// who chooses it is told "没有注册".
#include "ProgramWindows.h"
#include "app/MainCommands.h"
#include "core_ui/WindowRegistry.h"
#include "support/TestEnvironment.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

class ProgramCommands : public TestEnvironment {};

// The class a command creates: "T" + the window name it opens, the class it runs or
// makes; none for a command of the main window's own or one without a handler.
QString commandClass(const CommandDef& d)
{
    const QString target = QString::fromUtf8(d.target);
    switch (d.effect) {
    case CommandEffect::Open: return QStringLiteral("T") + target;
    case CommandEffect::Modal:
    case CommandEffect::New: return target;
    case CommandEffect::None:
    case CommandEffect::Own: return {};
    }
    return {};
}

TEST_F(ProgramCommands, EveryCommandFindsTheWindowItsFolderRegisters)
{
    ClearWindowRegistry();
    RegisterProgramWindows();
    QStringList missing;
    int windows = 0;
    for (const CommandDef& d : MainCommandTable()) {
        const QString cls = commandClass(d);
        if (cls.isEmpty())
            continue;
        ++windows;
        if (!IsWindowClassRegistered(cls))
            missing << QString::fromUtf8(d.name) + QStringLiteral(" \"") + QString::fromUtf8(d.caption) +
                           QStringLiteral("\" → ") + cls;
    }
    EXPECT_GT(windows, 100) << "the table lists the program's windows";
    EXPECT_TRUE(missing.isEmpty()) << "commands whose window no folder registers:\n"
                                   << missing.join(u'\n').toStdString();
}

// The registry the test reads is the program's own: a name nobody registers is unknown.
TEST_F(ProgramCommands, AnUnregisteredNameIsNotTakenForAWindow)
{
    ClearWindowRegistry();
    RegisterProgramWindows();
    EXPECT_TRUE(IsWindowClassRegistered(QStringLiteral("TfrmYs_zyzdwh")));
    EXPECT_FALSE(IsWindowClassRegistered(QStringLiteral("TfrmYs_NoSuchWindow")));
}

}  // namespace
