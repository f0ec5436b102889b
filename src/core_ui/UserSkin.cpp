#include "core_ui/UserSkin.h"
#include "core/DataModule.h"
#include "core/DbSession.h"
#include "core/ProgramFolder.h"
#include "core/Session.h"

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
    const QString v = db.scalar(QStringLiteral("SELECT VALUE0 FROM XT_YHCS00 WHERE YGBH00=? AND NAME00='SYSTEMSKIN'"),
                                {empNo})
                          .toString()
                          .trimmed();
    return v.isEmpty() ? QString::fromUtf8(NoSkinName) : v;
}

bool ApplyUserSkin(DbSession& db)
{
    QString file;
    try {
        file = SkinStyleSheetFile(ReadUserSkinName(db, CurEmpNo));
    } catch (const DbError& e) {
        qWarning().noquote() << "skin not read:" << e.text();
    }
    QString sheet;
    if (!file.isEmpty()) {
        QFile f(file);
        if (f.open(QIODevice::ReadOnly))
            sheet = QString::fromUtf8(f.readAll());
    }
    if (qApp)
        qApp->setStyleSheet(sheet);
    return !sheet.isEmpty();
}

bool ApplyUserSkin()
{
    if (!frmDB) {
        if (qApp)
            qApp->setStyleSheet(QString());
        return false;
    }
    return ApplyUserSkin(frmDB->DBHis);
}
