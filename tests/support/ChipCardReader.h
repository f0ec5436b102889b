#pragma once
#include "db/DbResult.h"
#include "login/ProgramSettings.h"
#include "db/DbSession.h"
#include "login/LoginIni.h"
#include "login/Session.h"
#include "outside/CardReading.h"
#include "outside/OutsideLibrary.h"
#include "support/BuildFolders.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>

// One chip-card reader at the workstation for a test: the fake card library in the
// program folder as ICK_DLL.dll, one reader of the in-house type SLE4442 set up as the
// login would set it, and the valid cards a test gives out (committed through the journal
// connection). What the reader reads next is scripted with read(); everything goes again
// when the reader goes out of scope.
class ChipCardReader {
public:
    ChipCardReader(DbSession& journal, const QTemporaryDir& dir) : m_journal(journal)
    {
        m_script = dir.filePath(QStringLiteral("ick.txt"));
        qputenv("MZYS_FAKE_ICK", QFile::encodeName(m_script));
        m_library = OutsideLibraryPath(QStringLiteral("ICK_DLL.dll"));
        QFile::remove(m_library);
        EXPECT_TRUE(QFile::copy(FakesFolder() + QStringLiteral("/fake_ICK_DLL.so"), m_library));
        // The card type, unless the test's rows hold it already.
        m_ownType = !m_journal.exec(QStringLiteral("select 1 from IC_KLDM00 where KLDH00 = 'SLE4442'")).next();
        if (m_ownType)
            m_journal.exec(QStringLiteral("insert into IC_KLDM00 (KLDH00, KLLB00, KHQZBH, KLWBMC, SYBZ00) values "
                                          "('SLE4442', '0', '', '院内IC卡', 1)"));
        Login().HospitalID = QStringLiteral("100001");
        Program().IckSettings = {};
        Program().IckSettings.COM = QStringLiteral("1;");
        Program().IckSettings.ICKJ = QStringLiteral("MW-RD-QV;");
        Program().IckSettings.BRKL = QStringLiteral("SLE4442;");
        Program().IckSettings.YGKL = Program().IckSettings.YBKL = QStringLiteral("SLE4442");
        Program().IckSettings.COMIN = Program().IckSettings.AUTOC = Program().IckSettings.AUTOO = Program().IckSettings.CWXSFS = QStringLiteral("0");
        Program().IckSettings.CWXSSJ = QStringLiteral("2");
        BuildCardSettings();
    }
    ~ChipCardReader()
    {
        for (const QString& number : m_cards)
            m_journal.exec({QStringLiteral("delete from IC_YHXX00 where ICKH00 = ?"), {number}});
        if (m_ownType)
            m_journal.exec(QStringLiteral("delete from IC_KLDM00 where KLDH00 = 'SLE4442'"));
        QFile::remove(m_library);
        qunsetenv("MZYS_FAKE_ICK");
    }
    ChipCardReader(const ChipCardReader&) = delete;
    ChipCardReader& operator=(const ChipCardReader&) = delete;

    // A valid card of the patient (a null patient: a card given to nobody yet).
    void addCard(const QString& number, const QString& inner, const QString& face, const QVariant& patient)
    {
        m_journal.exec({QStringLiteral("insert into IC_YHXX00 (ICKH00, ICKNBH, KMH000, KLDH00, BRID00, ZT0000) values "
                                      "(?, ?, ?, 'SLE4442', ?, '1')"),
                       {number, inner, face, patient}});
        m_cards << number;
    }
    // The card the next read finds at the reader.
    void read(const QString& number, const QString& inner)
    {
        script(QStringLiteral("ICK_DKH|0|") + number + u'|' + inner);
    }
    // Every read from now on finds this card.
    void readAlways(const QString& number, const QString& inner)
    {
        script(QStringLiteral("*ICK_DKH|0|") + number + u'|' + inner);
    }
    // The next read finds no card (the library's error code).
    void readsNothing() { script(QStringLiteral("ICK_DKH|-1|-|-")); }

private:
    void script(const QString& line)
    {
        QFile f(m_script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(line.toUtf8() + "\n");
    }

    DbSession& m_journal;
    QString m_script;
    QString m_library;
    QStringList m_cards;
    bool m_ownType = false;
};
