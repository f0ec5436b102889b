#include "core_ui/PrintFiles.h"

#include "core/ProgramFolder.h"
#include "db/SqlRoutines.h"
#include "core_ui/MainFrame.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

QString printFilePart(const QString& text)
{
    static const QRegularExpression unsafe(QStringLiteral(R"([\\/:*?"<>|\s]+)"));
    QString t = text.trimmed();
    t.replace(unsafe, QStringLiteral("_"));
    return t.left(60);
}

// The user's documents folder as the desktop's settings name it (XDG_DOCUMENTS_DIR of
// user-dirs.dirs, else ~/Documents), made when missing; the program folder only when
// there is none to be had.
QString printFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QDir().mkpath(documents))
        return documents;
    return ProgramFolder();
}

}  // namespace

QString PrintFilePath(const QString& caption, const QString& registrationNo)
{
    QString name = printFilePart(caption);
    if (name.isEmpty())
        name = QStringLiteral("打印");
    const QString key = printFilePart(registrationNo);
    if (!key.isEmpty())
        name += u'_' + key;
    name += u'_' + ServerNow().toString(QStringLiteral("yyyyMMddhhmmss"));
    const QDir folder(printFolder());
    QString file = folder.filePath(name + QStringLiteral(".pdf"));
    for (int n = 1; QFileInfo::exists(file); ++n)
        file = folder.filePath(QStringLiteral("%1_%2.pdf").arg(name).arg(n));
    return file;
}

void TellPrintFile(const QString& file)
{
    SetMainStatusPanel(MainPanel::Hint, QStringLiteral("已打印到文件：") + QDir::toNativeSeparators(file));
}
