/*
 * Compares the modification times of listed files on the update share with those in the program
 * folder and hands over to the updater at the first difference. CheckForUpdate drives it: it takes
 * the share from the settings, connects, copies the file list, and compares the sections listed
 * for the program code, then the public one. The list must be copied before any comparison, since
 * UpdateSectionChanged reads only the local copy. StartUpdater comes last, because it tells the
 * application to end.
 */
#include "core_ui/SelfUpdate.h"
#include "core/ApplicationEnd.h"
#include "core/IniFile.h"
#include "login/MessageBoxes.h"
#include "core/ProgramFolder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

const QString kAutoUpdateIni = QStringLiteral("AutoUpdate.ini");
const QString kFileList = QStringLiteral("UpdateFileList.ini");
const QString kErrorCaption = QStringLiteral("错误提示");

QString g_updateProgramFile;

// Paths here are joined by plain concatenation, so folder and share both need the closing slash
// before a file name is added.
QString withSlash(QString path)
{
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}

// The file's modification time; invalid when it is missing.
QDateTime fileDate(const QString& path)
{
    // A folder of that name counts as missing too, so callers see a valid date only for a real
    // file.
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    return info.fileTime(QFileDevice::FileModificationTime);
}

}  // namespace

QString UpdateProgramFile()
{
    return g_updateProgramFile.isEmpty() ? QCoreApplication::applicationFilePath() : g_updateProgramFile;
}

void SetUpdateProgramFile(const QString& path)
{
    g_updateProgramFile = path;
}

QString UpdateListRelativePath(const QString& entry)
{
    QString p = entry.trimmed();
    // Replaced before the tests below, so an entry starting with a backslash is caught as
    // absolute. " bin\a.dll " gives "bin/a.dll", while "C:\a.dll" is refused for the colon at
    // index 1.
    p.replace(u'\\', u'/');
    if (p.isEmpty() || p.startsWith(u'/') || (p.size() >= 2 && p[1] == u':'))
        return {};
    const QStringList parts = p.split(u'/', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return {};
    // Whole parts are compared: "a/../b" is refused, but a file named "a..b" passes.
    for (const QString& part : parts)
        if (part == QStringLiteral(".."))
            return {};
    return parts.join(u'/');
}

bool AddNetConnection(const QString& remote, const QString& user, const QString& password)
{
    Q_UNUSED(user);
    Q_UNUSED(password);
    const QFileInfo info(remote);
    return !remote.isEmpty() && info.isDir() && info.isReadable();
}

bool CancelNetConnection(const QString& remote)
{
    Q_UNUSED(remote);
    return true;
}

bool ConnectUpdateShare(QString& path, QString& user, QString& password)
{
    QString remote = path;
    const int at = path.indexOf(u'@');
    // The first "@" ends the folder and the first "/" after it ends the user, so
    // "/mnt/upd@bob/x/y" gives "/mnt/upd", "bob" and "x/y". Without "@" the caller's user and
    // password stay as they were passed in.
    if (at >= 0) {
        remote = path.left(at);
        const QString rest = path.mid(at + 1);
        const int slash = rest.indexOf(u'/');
        if (slash >= 0) {
            user = rest.left(slash);
            password = rest.mid(slash + 1);
        } else {
            user = rest;
            password.clear();
        }
    }
    if (AddNetConnection(remote, user, password)) {
        path = remote;
        return true;
    }
    if (AddNetConnection(remote, {}, {})) {
        path = remote;
        user.clear();
        password.clear();
        return true;
    }
    // The configured text carries the password after "@user/": the box names the share only.
    MessageBoxes().msgBox(remote + QStringLiteral("无法连接;无效的连接字符串；或者用户名/口令不正确！！！!!!"),
                          IMessageBoxes::Error, kErrorCaption);
    return false;
}

bool CopyIfChanged(const QString& source, const QString& target)
{
    const QDateTime from = fileDate(source);
    if (!from.isValid())
        return false;
    // A missing target has an invalid date, which never equals the valid one of the source, so it
    // goes on to be copied.
    if (from == fileDate(target))
        return true;
    const QFileInfo t(target);
    if (!QDir().mkpath(t.absolutePath()))
        return false;
    // Copied beside the target first, so a failed copy never leaves half a file list.
    const QString part = target + QStringLiteral(".part");
    // QFile::copy does not overwrite, so a part file left by an interrupted run would make every
    // later copy fail.
    QFile::remove(part);
    if (!QFile::copy(source, part))
        return false;
    {
        // The date is set on the part file, before the rename, so the target appears under its
        // name already carrying the source's time. The inner block closes the file before it is
        // renamed.
        QFile f(part);
        if (!f.open(QIODevice::ReadWrite) || !f.setFileTime(from, QFileDevice::FileModificationTime)) {
            f.close();
            QFile::remove(part);
            return false;
        }
    }
    // QFile::rename refuses an existing name, so the old target has to go first.
    QFile::remove(target);
    if (!QFile::rename(part, target)) {
        QFile::remove(part);
        return false;
    }
    return true;
}

bool UpdateSectionChanged(const QString& section, const QString& share, const QString& folder)
{
    const IniFile list(folder + kFileList);
    for (const QString& key : list.keys(section)) {
        const QString value = list.readString(section, key);
        // An empty value is passed over silently; only an entry with a refused path is logged.
        if (value.trimmed().isEmpty())
            continue;
        const QString rel = UpdateListRelativePath(value);
        if (rel.isEmpty()) {
            // A name that would leave the share or the program folder is never compared,
            // so it can never make the updater run.
            qWarning().noquote() << "self-update: file list entry refused:" << section << key;
            continue;
        }
        const QDateTime remote = fileDate(share + rel);
        // Any difference counts, so an older file on the share triggers the updater as well. The
        // first hit ends the search, since the answer is only yes or no.
        if (remote.isValid() && remote != fileDate(folder + rel))
            return true;
    }
    return false;
}

bool StartUpdater(const QString& programCode, int mode, const QString& folder)
{
    QStringList arguments{programCode.isEmpty() ? QStringLiteral("ALL") : programCode};
    if (mode == 1)
        arguments << QStringLiteral("a");
    const QString updater = folder + QLatin1String(UpdaterProgramName);
    const QFileInfo info(updater);
    // Reports and returns false in one step; it serves both a file that is absent or not
    // executable and a start that fails.
    const auto missing = [&] {
        MessageBoxes().msgBox(QStringLiteral("更新文件：") + updater + QStringLiteral("不存在！！！"),
                              IMessageBoxes::Error, QStringLiteral("错误更新"));
        return false;
    };
    // Tested before the settings are written, so without a usable updater AutoUpdate.ini stays
    // untouched.
    if (!info.isFile() || !info.isExecutable())
        return missing();
    // The updater starts the program named here again, so the name is written before the
    // updater runs; without it the program would not come back, so no update starts. A
    // Linux program file has no extension: its whole name is the name without extension.
    IniFile ini(folder + kAutoUpdateIni);
    // completeBaseName drops only what follows the last dot: "a.b.exe" gives "a.b".
    ini.writeString(QStringLiteral("Option"), QStringLiteral("ExeName"),
                    QFileInfo(UpdateProgramFile()).completeBaseName());
    if (!ini.save(folder + kAutoUpdateIni)) {
        MessageBoxes().msgBox(QStringLiteral("无法写入更新设置文件：") + folder + kAutoUpdateIni +
                                  QStringLiteral("，程序不能更新！"),
                              IMessageBoxes::Error, QStringLiteral("错误更新"));
        return false;
    }
    // Detached, so the updater outlives this process; it runs with the program folder as its
    // working folder. The application is told to end only after this start succeeded, otherwise
    // the user keeps working in the running copy.
    if (!QProcess::startDetached(updater, arguments, folder))
        return missing();
    EndApplication();
    return true;
}

bool CheckForUpdate(const QString& programCode, int mode)
{
    const QString folder = withSlash(ProgramFolder());
    const IniFile settings(folder + kAutoUpdateIni);
    QString share;
    // A missing mode reads as 0 and leaves the share empty, so a check that is switched off and a
    // blank server entry take the same quiet exit below.
    if (settings.readInteger(QStringLiteral("Option"), QStringLiteral("AutoUpdateMode"), 0) != 0) {
        const QString entry =
            settings.readString(QStringLiteral("Option"), QStringLiteral("DefaultServer"), QStringLiteral("server"));
        share = settings.readString(QStringLiteral("ServerList"), entry).trimmed();
    }
    if (share.isEmpty())
        return false;

    QString user, password;
    if (!ConnectUpdateShare(share, user, password))
        return false;
    // Releases the connection at every return from here on. It holds its own copy of the name,
    // taken before the slash is added, so the name released is the one that was connected.
    struct Release {
        QString remote;
        ~Release() { CancelNetConnection(remote); }
    } release{share};

    share = withSlash(share);
    if (!QFileInfo(share + kFileList).isFile()) {
        MessageBoxes().msgBox(QStringLiteral("服务器连接失败，无法完成") + share + kFileList +
                                  QStringLiteral("的更新！！") + u'\r' + QStringLiteral("无法从服务器:") + share +
                                  QStringLiteral(";取得升级信息!!!"),
                              IMessageBoxes::Error, kErrorCaption);
        return false;
    }
    if (!CopyIfChanged(share + kFileList, folder + kFileList))
        return false;

    const IniFile list(folder + kFileList);
    QStringList sections;
    // The value is a comma-separated list of section names: "A, B,," gives "A" and "B".
    for (const QString& s : list.readString(QStringLiteral("ExeIDList"), programCode).trimmed().split(u','))
        if (!s.trimmed().isEmpty())
            sections << s.trimmed();
    // With no section for this program code the check ends here, and the public files are not
    // compared either.
    if (sections.isEmpty())
        return false;

    bool changed = false;
    for (const QString& s : sections)
        if (UpdateSectionChanged(s, share, folder)) {
            changed = true;
            break;
        }
    // The shared section is read only when the program's own sections show no difference; one
    // changed file is enough to start the updater.
    if (!changed)
        changed = UpdateSectionChanged(QStringLiteral("PublicFile"), share, folder);
    return changed && StartUpdater(programCode, mode, folder);
}
