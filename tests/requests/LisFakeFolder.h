/*
 * Puts fake libraries where the program loads its own and steers them through environment
 * variables and files in one folder. connect() must come first, since the other methods build
 * their paths from the folder it stores. A test then changes the answers with setFixture(), runs
 * its code and reads back what was called. The environment is shared by the whole process, so the
 * destructor takes the log and fixture settings out again.
 */
#pragma once
// The fake laboratory libraries (tests/support/fakes/LIS_PSIO.cpp, LIS_PS.cpp) in the
// program folder, connected, with their calls logged to calls.log there.
#include "outside/LisInterface.h"
#include "outside/OutsideLibrary.h"
#include "support/BuildFolders.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

class LisFakeFolder {
public:
    // Installs and connects both fakes; fixture lines steer them ("TryToInPut@WBC=0" …).
    void connect(const QString& folder, const QStringList& fixture = {})
    {
        m_folder = folder;
        qputenv("MZYS_FAKE_LOG", QFile::encodeName(QDir(folder).filePath(QStringLiteral("calls.log"))));
        qunsetenv("MZYS_FAKE_REPLY");
        qunsetenv("MZYS_FAKE_THROW");
        // Needs m_folder, set above.
        setFixture(fixture);
        for (const char* lib : {"LIS_PSIO", "LIS_PS"}) {
            const QString to = OutsideLibraryPath(QLatin1String(lib) + QStringLiteral(".dll"));
            // QFile::copy does not overwrite, so a copy left by an earlier test would make it
            // fail.
            QFile::remove(to);
            EXPECT_TRUE(QFile::copy(FakesFolder() + QStringLiteral("/fake_") + QLatin1String(lib) + QStringLiteral(".so"), to));
        }
        EXPECT_TRUE(ConnectLis());
        EXPECT_TRUE(ConnectLisSearch());
        // Drops whatever connecting logged, so a test counts its own calls alone.
        clear();
    }
    void setFixture(const QStringList& lines)
    {
        const QString path = QDir(m_folder).filePath(QStringLiteral("fixture.txt"));
        QFile f(path);
        // Truncating replaces the earlier steering; an empty list leaves a lone newline.
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(lines.join(u'\n').toUtf8() + '\n');
        qputenv("MZYS_FAKE_FIXTURE", QFile::encodeName(path));
    }
    ~LisFakeFolder()
    {
        DisconnectLis();
        qunsetenv("MZYS_FAKE_LOG");
        qunsetenv("MZYS_FAKE_FIXTURE");
    }
    // The recorded calls, without their call counters.
    QStringList calls() const
    {
        QFile f(QDir(m_folder).filePath(QStringLiteral("calls.log")));
        // No log, as after clear(), reads as no calls.
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
        // "AddLab|770101|96200|#4" becomes "AddLab|770101|96200"; without a marker lastIndexOf
        // gives -1 and left(-1) keeps the whole line.
        for (QString& l : lines)
            l = l.left(l.lastIndexOf(QStringLiteral("|#")));
        return lines;
    }
    // The calls other than the record fields.
    QStringList operations() const
    {
        QStringList out;
        // "SetField|Recipeid" has no closing bar, so longer field names starting that way are kept
        // too.
        for (const QString& l : calls())
            if (!l.startsWith(QStringLiteral("SetField|")) || l.startsWith(QStringLiteral("SetField|Recipeid")) ||
                l.startsWith(QStringLiteral("SetField|Id|")))
                out << l;
        return out;
    }
    void clear() { QFile::remove(QDir(m_folder).filePath(QStringLiteral("calls.log"))); }

private:
    QString m_folder;
};
