#pragma once
#include <QDialog>

class DbSession;
class QPushButton;

// Switching the workstation between the production database and its query replica:
// Login.INI [MAIN] SERVERNAME is rewritten with the other server (ZSKSERVERNAME or
// CXKSERVERNAME, "N" when not defined), the session ends and the program starts again.

enum class DatabaseSwitchTarget { Production, Query };

// The switch. A target that is not defined, or already in use, only warns (false); a
// child window of the main window that stays open when asked stops it (false). Else
// the window (when given) closes, the session ends (log-off, machine and room released),
// the application is told to end, SERVERNAME is rewritten and the restart is noted
// (ProgramRestart.h); true. An error after that is shown in the detail box, the work
// open on the working session db is rolled back and the application still ends.
bool SwitchDatabase(DbSession& db, DatabaseSwitchTarget target, QDialog* window = nullptr);

// "正式库与查询库切换", handed the working session.
class TFrmZSKYCXKQH : public QDialog {
    Q_OBJECT
public:
    explicit TFrmZSKYCXKQH(DbSession& db, QWidget* parent = nullptr);
    QPushButton* BitBtn1;  // 切换正式库
    QPushButton* BitBtn2;  // 切换查询库
};

// The menu command "正式库与查询库相互切换": the window, modally.
void ShowDatabaseSwitch(DbSession& db);
