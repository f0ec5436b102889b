#pragma once
#include "outside/OutsideLibrary.h"
#include "support/BuildFolders.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <gtest/gtest.h>

// The one test environment, for tests that copy the fake libraries of tests/support/fakes
// into the program folder. The fakes log their calls to calls.log there; no reply or
// exception is scripted when a test starts (the environment clears them at the end).
class FakeLibraryFolder : public TestEnvironment {
protected:
    void SetUp() override
    {
        TestEnvironment::SetUp();
        logFile = dir.filePath(QStringLiteral("calls.log"));
        qputenv("MZYS_FAKE_LOG", QFile::encodeName(logFile));
        qunsetenv("MZYS_FAKE_REPLY");
        qunsetenv("MZYS_FAKE_THROW");
    }

    // Copies build/fakes/fake_<fake>.so into the program folder as the library's file;
    // its canonical path.
    QString install(const char* fake, const QString& windowsName)
    {
        const QString from = FakesFolder() + QStringLiteral("/fake_") + QLatin1String(fake) + QStringLiteral(".so");
        const QString to = OutsideLibraryPath(windowsName);
        QFile::remove(to);
        EXPECT_TRUE(QFile::copy(from, to)) << from.toStdString() << " -> " << to.toStdString();
        return QFileInfo(to).canonicalFilePath();
    }
    // The lines the fakes have logged, in call order.
    QStringList calls() const
    {
        QFile f(logFile);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    QString logFile;
};
