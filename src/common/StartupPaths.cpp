/*
 * Works out the e-wallet folder and the web opener, each from a setting first and from a fallback
 * when that setting is empty.
 */
#include "common/StartupPaths.h"
#include "login/ProgramSettings.h"
#include "login/LoginIni.h"
#include "core/ProgramFolder.h"
#include "login/Session.h"

#include <QDir>
#include <QStandardPaths>

void LoadEWalletDir()
{
    Program().EWalletDir.clear();
    Program().EWalletDir = ReadLoginIniString(QStringLiteral("OTHER"), QStringLiteral("DZQBDIR"));
    if (Program().EWalletDir.isEmpty()) {
        Program().EWalletDir = QDir(ProgramFolder()).absolutePath();
        // absolutePath ends in a separator only for a root folder, so the test keeps "/" from
        // becoming "//".
        if (!Program().EWalletDir.endsWith(u'/'))
            Program().EWalletDir += u'/';
    }
}

void GetIEPath(QString& path)
{
    // $BROWSER may list several programs separated by ":"; the first is the choice. The
    // old path was at most 256 characters.
    const QString fromEnvironment = qEnvironmentVariable("BROWSER").section(u':', 0, 0).trimmed().left(256);
    // A list such as ":firefox" has an empty first entry and falls through to xdg-open.
    if (!fromEnvironment.isEmpty()) {
        path = fromEnvironment;
        return;
    }
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    path = opener.isEmpty() ? QStringLiteral("/usr/bin/xdg-open") : opener;
}
