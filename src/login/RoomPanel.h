#pragma once
#include <QString>

// The consulting room this login holds, as the main window's status bar shows it in its
// panel "诊室": the room's name followed by its state in brackets. The windows that change
// the room write the new text to that panel through the main frame (core_ui/MainFrame.h).

// "(工作中)", "(暂停工作)", "(停止工作)" for the states "0", "1", "2"; empty otherwise ("3":
// no room).
QString RoomStateText(const QString& state);
// CurRoomName followed by the bracket text of CurRoomState.
QString RoomPanelText();
