/*
 * Turns a stored skin name into a style sheet for the whole application. The name goes from
 * ReadUserSkinName through SkinStyleSheetFile, which yields a path or an empty string, to
 * ApplySkin, which sets whatever it could load. A missing name, file or read ends as an empty
 * sheet, so the plain look needs no branch of its own.
 */
#include "core_ui/UserSkin.h"
#include "db/DataModule.h"
#include "db/DbSession.h"
#include "core/ProgramFolder.h"
#include "login/Session.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

QString SkinStyleSheetFile(const QString& skinName)
{
    QString name = skinName.trimmed();
    if (name.isEmpty() || name == QString::fromUtf8(NoSkinName))
        return {};
    if (name.contains(u'/') || name.contains(u'\\') || name.contains(QStringLiteral("..")) || name.contains(u':'))
        return {};
    // A name written by the old skin chooser carries the ".skn" of its skin files.
    for (const char* ext : {".skn", ".qss"}) {
        if (name.endsWith(QLatin1String(ext), Qt::CaseInsensitive)) {
            // Both extensions are four characters long, and one is taken off at most: "Blue.SKN"
            // becomes "Blue", while "Blue.qss.skn" becomes "Blue.qss" and looks for
            // "Blue.qss.qss".
            name.chop(4);
            break;
        }
    }
    if (name.isEmpty())
        return {};
    const QString path = QDir(ProgramFile(QStringLiteral("skins"))).filePath(name + QStringLiteral(".qss"));
    const QFileInfo info(path);
    return info.isFile() ? info.absoluteFilePath() : QString();
}

QString ReadUserSkinName(DbSession& db, int empNo)
{
    const QString v =
        db.scalar({QStringLiteral("SELECT VALUE0 FROM XT_YHCS00 WHERE YGBH00=? AND NAME00='SYSTEMSKIN'"), {empNo}})
            .toString()
            .trimmed();
    return v.isEmpty() ? QString::fromUtf8(NoSkinName) : v;
}

bool ApplySkin(const QString& skinName)
{
    const QString file = SkinStyleSheetFile(skinName);
    QString sheet;
    if (!file.isEmpty()) {
        QFile f(file);
        if (f.open(QIODevice::ReadOnly))
            sheet = QString::fromUtf8(f.readAll());
    }
    // Set even when the sheet is empty, because that is what removes a skin applied earlier.
    if (qApp)
        qApp->setStyleSheet(sheet);
    return !sheet.isEmpty();
}

QStringList SkinChoices()
{
    QStringList files = QDir(ProgramFile(QStringLiteral("skins")))
                            .entryList({QStringLiteral("*.qss")}, QDir::Files | QDir::Readable, QDir::Name);
    // The files keep their ".qss" here; SkinStyleSheetFile strips it again when such a choice is
    // applied.
    QStringList out{QString::fromUtf8(NoSkinName)};
    out << files;
    return out;
}

void SaveUserSkin(DbSession& journal, int empNo, const QString& skinName)
{
    // One statement: the employee keeps the earlier skin row unless the new one is stored.
    journal.exec(
        {QStringLiteral("INSERT INTO XT_YHCS00(YGBH00,NAME00,VALUE0,BZ0000) VALUES(?,'SYSTEMSKIN',?,'系统皮肤') "
                        "ON CONFLICT (YGBH00,NAME00) DO UPDATE SET VALUE0=EXCLUDED.VALUE0, BZ0000=EXCLUDED.BZ0000"),
         {empNo, skinName.trimmed()}});
}

bool ApplyUserSkin(DbSession& db)
{
    // Stays empty when the read throws; ApplySkin then finds no file and clears the style sheet.
    QString name;
    try {
        name = ReadUserSkinName(db, Login().CurEmpNo);
    } catch (const DbError& e) {
        qWarning().noquote() << "skin not read:" << e.text();
    }
    return ApplySkin(name);
}
