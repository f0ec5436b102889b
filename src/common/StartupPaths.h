#pragma once
#include <QString>

// Two look-ups of the workstation's start: the e-wallet journal folder and the web
// browser that opens the hospital's web pages.

// EWalletDir (core/Session.h) := Login.INI "OTHER" "DZQBDIR", or the program folder with a
// final separator when that key is missing or empty.
void LoadEWalletDir();

// The program that opens a web address given as its argument: the desktop's choice in
// $BROWSER, else "xdg-open" found on the path, else "/usr/bin/xdg-open".
void GetIEPath(QString& path);
