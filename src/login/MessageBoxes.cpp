#include "login/MessageBoxes.h"
#include "db/DbError.h"
#include "core/IniFile.h"
#include "login/LoginIni.h"
#include "core/ProgramFolder.h"
#include "db/SqlRoutines.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>

namespace {
IMessageBoxes* g_boxes = nullptr;

// Used only until the program installs its boxes: a box asked for that early must not
// vanish silently, so it goes to the log.
class LogBoxes : public IMessageBoxes {
public:
    void msgBox(const QString& text, int, const QString& caption) override { qWarning().noquote() << caption << text; }
    Answer question(const QString& text, const QString& caption, bool, Answer) override
    {
        qWarning().noquote() << caption << text;
        return No;
    }
    void detailBox(const QString& caption, const QString& shortText, const QString& details, bool) override
    {
        qWarning().noquote() << caption << shortText << details;
    }
    void timedPrompt(QWidget*, const QString& text, const QString&, int) override { qWarning().noquote() << text; }
};
}  // namespace

IMessageBoxes& MessageBoxes()
{
    static LogBoxes fallback;
    return g_boxes ? *g_boxes : fallback;
}

void SetMessageBoxes(IMessageBoxes* boxes)
{
    g_boxes = boxes;
}

QString ApplicationTitle()
{
    return QStringLiteral("门诊医生工作站分系统");
}

void ShowMsgBox(const QString& text, int kind)
{
    // A database error handed on as its text reads as its sentence, not as the server's.
    MessageBoxes().msgBox(DbTextForBox(text), kind, ApplicationTitle());
}

void ShowWarning(const QString& text)
{
    ShowMsgBox(text, IMessageBoxes::Warning);
}
void ShowError(const QString& text)
{
    ShowMsgBox(text, IMessageBoxes::Error);
}
void ShowInfo(const QString& text)
{
    ShowMsgBox(text, IMessageBoxes::Information);
}

bool ShowYesNo(const QString& text, const QString& caption)
{
    return MessageBoxes().question(text, caption, false) == IMessageBoxes::Yes;
}

bool ShowYesNoCancel(const QString& text, const QString& caption)
{
    const auto a = MessageBoxes().question(text, caption, true);
    if (a == IMessageBoxes::Cancel)
        throw SilentAbort();
    return a == IMessageBoxes::Yes;
}

QString DetailShortText(const QString& msg)
{
    // A database error's text reads as its sentence (its statement may hold a "*" too).
    if (const QString cleaned = DbTextForBox(msg); cleaned != msg)
        return cleaned;
    const int star = msg.indexOf(u'*');
    if (star < 0)
        return msg;
    const int colon = msg.indexOf(u':');
    const int from = colon >= 0 && colon < star ? colon + 1 : 0;
    return msg.mid(from, star - from);
}

int ShowDetailMessage(const QString& caption, const QString& msg, const QString& details, bool showDetails)
{
    MessageBoxes().detailBox(caption.isEmpty() ? ApplicationTitle() : caption, DetailShortText(msg),
                             msg + QStringLiteral("\r\n") + details, showDetails);
    return 0;
}

void ShowTimedPrompt(QWidget* mainForm, const QString& text, const QString& position, int seconds)
{
    if (text.isEmpty())
        return;
    MessageBoxes().timedPrompt(mainForm, text, position, qMax(seconds, 1));
}

namespace {
// A file of its own for every message, also for two within one second: a reader that
// fails twice in a row must leave both texts, not the last one only.
bool WriteCardMessageFile(const QString& text)
{
    const QDir dir(ProgramFolder());
    const QString stamp = ServerNow().toString(QStringLiteral("yyyyMMddhhmmss"));
    const QByteArray bytes = text.toUtf8();
    for (int n = 0; n < 10000; ++n) {
        const QString name =
            n == 0 ? QStringLiteral("error_%1.txt").arg(stamp) : QStringLiteral("error_%1_%2.txt").arg(stamp).arg(n);
        QFile f(dir.filePath(name));
        // NewOnly: two workstations sharing a folder cannot both take one name.
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (f.exists())
                continue;
            return false;
        }
        return f.write(bytes) == bytes.size() && f.flush();
    }
    return false;
}
}  // namespace

void ShowCardMessage(const QString& text, const QString& displayMode)
{
    if (displayMode == QStringLiteral("0")) {
        ShowWarning(text);
    } else if (displayMode == QStringLiteral("1")) {
        // This mode exists to keep boxes off the screen; a file that cannot be written
        // goes to the log rather than into a box.
        if (!WriteCardMessageFile(text))
            qWarning().noquote() << "card message not written to" << ProgramFolder() << ":" << text;
    } else if (displayMode == QStringLiteral("2")) {
        const IniFile ini(LoginIniPath());
        const int seconds = ini.readInteger(QStringLiteral("ICK"), QStringLiteral("CWXSSJ"), 2);
        ShowTimedPrompt(nullptr, text, QStringLiteral("0"), qMax(seconds, 2));
    }
}
