/*
 * Helpers that look for a running program in /proc, write text files and the Lis.Log trace with CR
 * LF line ends, and lengthen identity numbers. They share no state and report failure through the
 * return value, except WriteLisLog, which drops the line silently.
 */
#include "core/SmallRoutines.h"
#include "core/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The last part of a path written with either separator.
QString fileNamePart(const QString& path)
{
    // Without a separator both searches give -1, so cut + 1 is 0 and the whole text is the name.
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1);
}

// The wanted text must already be in upper case; only the path is converted here.
bool matchesProgram(const QString& path, const QString& wanted)
{
    if (path.isEmpty())
        return false;
    const QString p = path.toUpper();
    return p == wanted || fileNamePart(p) == wanted;
}

}  // namespace

bool IsProcessRunning(const QString& exeName)
{
    const QString wanted = exeName.trimmed().toUpper();
    if (wanted.isEmpty())
        return false;
    const QDir proc(QStringLiteral("/proc"));
    const QStringList entries = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : entries) {
        bool isPid = false;
        // Names that are not numbers, such as "self", are not process entries.
        pid.toLongLong(&isPid);
        if (!isPid)
            continue;
        QString exe = QFile::symLinkTarget(proc.filePath(pid + QStringLiteral("/exe")));
        // A program file replaced while it runs (an update) is still the program.
        if (exe.endsWith(QStringLiteral(" (deleted)")))
            exe.chop(10);
        if (matchesProgram(exe, wanted))
            return true;
        QFile cmd(proc.filePath(pid + QStringLiteral("/cmdline")));
        if (cmd.open(QIODevice::ReadOnly)) {
            // The arguments in cmdline are separated by NUL; the text up to the first one is the
            // program.
            const QByteArray all = cmd.read(4096);
            const QString argv0 =
                QString::fromLocal8Bit(all.left(all.indexOf('\0') < 0 ? all.size() : all.indexOf('\0')));
            if (matchesProgram(argv0, wanted))
                return true;
        }
    }
    return false;
}

bool WriteTextFile(const QString& text, const QString& fileName)
{
    QFile::remove(fileName);
    QFile f(fileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = text.toUtf8() + "\r\n";
    // The flush brings a failed write of buffered bytes into the result; closing the file would
    // not report it here.
    return f.write(bytes) == bytes.size() && f.flush();
}

void WriteLisLog(const QString& text)
{
    const QString path = ProgramFile(QStringLiteral("Lis.Log"));
    if (!QFileInfo(path).isFile())
        return;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Append))
        f.write(text.toUtf8() + "\r\n");
}

QString ConvertIDNo15To18(const QString& idNo)
{
    if (idNo.size() != 15)
        return {};
    const QString id17 = idNo.left(6) + QStringLiteral("19") + idNo.mid(6);
    static constexpr int weights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    int sum = 0;
    for (int i = 0; i < 17; ++i) {
        const QChar c = id17[i];
        if (c < u'0' || c > u'9')
            return {};
        // Each digit counts with its place's weight: a sum of 167 leaves 2 after division by 11,
        // and checks[2] is "x".
        sum += (c.unicode() - u'0') * weights[i];
    }
    static const char checks[] = "10x98765432";
    return id17 + QChar::fromLatin1(checks[sum % 11]);
}
