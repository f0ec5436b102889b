/*
 * Deletes the files matching two patterns directly inside one folder and returns how many went;
 * subfolders are left alone.
 */
#include "core/ScratchFiles.h"

#include <QDir>
#include <QFile>

int DeleteScratchFiles(const QString& folder)
{
    QDir dir(folder);
    dir.setFilter(QDir::Files | QDir::Hidden | QDir::System);
    dir.setSorting(QDir::Name);
    int removed = 0;
    // "*.db" first, then "*.mb" (a table file before its memo file).
    for (const char* pattern : {"*.db", "*.mb"}) {
        const QStringList names = dir.entryList({QString::fromLatin1(pattern)});
        for (const QString& name : names) {
            QFile f(dir.filePath(name));
            // A file that cannot be removed is logged and not counted, and the loop goes on with
            // the rest.
            if (f.remove())
                ++removed;
            else
                qInfo().noquote() << "scratch file not removed:" << f.fileName() << f.errorString();
        }
    }
    return removed;
}
