/*
 * Routes each box through one process-wide pointer, falling back to an implementation that only
 * logs while the pointer is null. The Show functions are thin wrappers that fetch the current
 * target on each call, so a newly installed one takes effect with the next box.
 */
#include "core/MessageBoxes.h"
#include "core/DbError.h"

#include <QCoreApplication>

namespace {
IMessageBoxes* g_boxes = nullptr;

// Used only until the program installs its boxes: a box asked for that early must not
// vanish silently, so it goes to the log.
class LogBoxes : public IMessageBoxes {
public:
    void msgBox(const QString& text, int, const QString& caption) override { qWarning().noquote() << caption << text; }
    Answer question(const QString& text, const QString& caption, bool) override
    {
        qWarning().noquote() << caption << text;
        // Nobody can answer here, so the reply declines: ShowYesNo gives false, and
        // ShowYesNoCancel gives false without throwing.
        return No;
    }
    void detailBox(const QString& caption, const QString& shortText, const QString& details, bool) override
    {
        qWarning().noquote() << caption << shortText << details;
    }
};
}  // namespace

IMessageBoxes& MessageBoxes()
{
    static LogBoxes fallback;
    return g_boxes ? *g_boxes : fallback;
}

// Null brings back the logging fallback; an owner about to destroy its boxes can pass it so that
// no dangling pointer stays behind.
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
    MessageBoxes().msgBox(text, kind, ApplicationTitle());
}

void ShowWarning(const QString& text) { ShowMsgBox(text, IMessageBoxes::Warning); }
void ShowError(const QString& text) { ShowMsgBox(text, IMessageBoxes::Error); }
void ShowInfo(const QString& text) { ShowMsgBox(text, IMessageBoxes::Information); }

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
    const int star = msg.indexOf(u'*');
    if (star < 0)
        return msg;
    const int colon = msg.indexOf(u':');
    // "ERR:no room*42" has the colon at 3 and the star at 11, so seven characters from 4 are
    // taken: "no room". A colon after the star is ignored and the text starts at 0.
    const int from = colon >= 0 && colon < star ? colon + 1 : 0;
    return msg.mid(from, star - from);
}

int ShowDetailMessage(const QString& caption, const QString& msg, const QString& details, bool showDetails)
{
    MessageBoxes().detailBox(caption.isEmpty() ? ApplicationTitle() : caption, DetailShortText(msg),
                             msg + QStringLiteral("\r\n") + details, showDetails);
    return 0;
}
