#include "core_ui/PrintFiles.h"

#include "core/ProgramFolder.h"
#include "db/SqlRoutines.h"
#include "core_ui/MainFrame.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

QString printFilePart(const QString& text)
{
    static const QRegularExpression unsafe(QStringLiteral(R"([\\/:*?"<>|\s]+)"));
    QString t = text.trimmed();
    t.replace(unsafe, QStringLiteral("_"));
    return t.left(60);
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
    QString file = ProgramFile(name + QStringLiteral(".pdf"));
    for (int n = 1; QFileInfo::exists(file); ++n)
        file = ProgramFile(QStringLiteral("%1_%2.pdf").arg(name).arg(n));
    return file;
}

void TellPrintFile(const QString& file)
{
    SetMainStatusPanel(MainPanel::Hint, QStringLiteral("已打印到文件：") + QDir::toNativeSeparators(file));
}
