#pragma once
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

// Web pages and outside programs opened for the user. A program is started with its
// arguments as a list, never through a shell, so nothing in an argument is read as a
// command; a web address is a QUrl whose parts are already encoded. Tests replace both
// openers and record what would have been opened.

// Opens the address in the desktop's web browser. False when nothing could open it.
bool OpenWebAddress(const QUrl& url);
// Starts the program detached with the arguments. False when it could not be started.
bool StartOutsideProgram(const QString& program, const QStringList& arguments);

using WebAddressOpener = std::function<bool(const QUrl& url)>;
using OutsideProgramStarter = std::function<bool(const QString& program, const QStringList& arguments)>;
// Install an opener in place of the desktop's (an empty one restores it); each returns
// the one installed before.
WebAddressOpener SetWebAddressOpener(WebAddressOpener opener);
OutsideProgramStarter SetOutsideProgramStarter(OutsideProgramStarter starter);
