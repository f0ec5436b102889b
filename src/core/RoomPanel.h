#pragma once
#include <QString>
#include <functional>

// The consulting room this login holds, as the main window's status bar shows it in its
// panel "诊室": the room's name followed by its state in brackets. The windows that change
// the room sit below the main window, so they hand the new text to whatever shows it.

// "(工作中)", "(暂停工作)", "(停止工作)" for the states "0", "1", "2"; empty otherwise ("3":
// no room).
QString RoomStateText(const QString& state);
// CurRoomName followed by the bracket text of CurRoomState.
QString RoomPanelText();

// Where the panel's text goes (the main window installs it; tests record it). An empty
// function leaves the text nowhere. Returns the sink installed before.
using RoomPanelSink = std::function<void(const QString& text)>;
RoomPanelSink SetRoomPanelSink(RoomPanelSink sink);
// Sends text to the sink.
void ShowRoomPanel(const QString& text);
