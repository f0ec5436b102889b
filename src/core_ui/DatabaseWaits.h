#pragma once
#include <QString>

// While a statement of any session waits long for the server (a row another workstation
// holds, a long query), the program shows that it waits: the busy cursor, and in the main
// window's hint panel what it waits for, until the answer comes (DbSession's wait
// watcher). The program installs it once at its start.
void ShowDatabaseWaits();
// The hint shown while a statement waits.
QString DatabaseWaitText();
