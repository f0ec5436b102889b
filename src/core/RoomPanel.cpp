/*
 * Composes the room text from the login's current room and passes text to one replaceable
 * process-wide sink.
 */
#include "core/RoomPanel.h"
#include "core/Session.h"

namespace {
RoomPanelSink g_sink;
}

QString RoomStateText(const QString& state)
{
    if (state == QLatin1String("0"))
        return QStringLiteral("(工作中)");
    if (state == QLatin1String("1"))
        return QStringLiteral("(暂停工作)");
    if (state == QLatin1String("2"))
        return QStringLiteral("(停止工作)");
    return {};
}

QString RoomPanelText()
{
    return Login().CurRoomName + RoomStateText(Login().CurRoomState);
}

RoomPanelSink SetRoomPanelSink(RoomPanelSink sink)
{
    // The old sink is moved out before being overwritten, so the caller can put it back later.
    RoomPanelSink before = std::move(g_sink);
    g_sink = std::move(sink);
    return before;
}

void ShowRoomPanel(const QString& text)
{
    if (g_sink)
        g_sink(text);
}
