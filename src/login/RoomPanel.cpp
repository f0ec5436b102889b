/*
 * Joins the login's room name and state text afresh on each call, so a changed room shows only
 * after another call.
 */
#include "login/RoomPanel.h"
#include "login/Session.h"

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
