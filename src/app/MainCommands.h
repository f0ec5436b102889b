#pragma once
#include <QList>
#include <QString>

class QAction;

// The main window's commands (its action list) in list order: the order of the
// administrator's module script. Each command's name is its module's internal name in
// XT_XTMK00, which the rights pass matches.

enum class CommandEffect {
    None,   // no handler, or one that only carries a submenu
    Open,   // TfrmMain::OpenWindow(target): one window of that name
    Modal,  // the class target is created, run modally and freed
    New,    // a new child window of the class target at every execution
    Own,    // a handler of the main window's own (see the main window)
};

struct CommandDef {
    const char* name;
    const char* category;
    const char* caption;
    CommandEffect effect;
    const char* target;  // window name (Open) or class name (Modal, New); empty otherwise
};

const QList<CommandDef>& MainCommandTable();

// The script the help item shows the administrator: it puts every command of the list
// into XT_XTMK00 as a module of the program (the caption cut before its first "(", or
// when there is none before its first "&").
QString AdminModuleScript(const QList<QAction*>& actions);
