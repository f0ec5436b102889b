#pragma once
#include <QString>
#include <functional>

// The tie of this workstation to its machine entry (XT_SQIPDZ, by IP address) and to a
// consulting room of the login department (BM_CKBM00), whose state the waiting-queue
// displays and the registration desks of the other programs watch. The session globals
// LocalIP, MachineNo, CurRoomNo, CurRoomName and CurRoomState of Login() hold it.

// The host-name lookup of GetLocalIP back to the system's (tests).
void ResetWorkstationBindingGlobals();

// Binds machine and room at login and user switch. False when the workstation may not
// work (the reason was shown) or the user kept the old room; the login then does not
// complete. Room and machine states are business rows: written and committed on the
// working connection.
bool BindWorkstation();

// One XT_XTCZRZ row about a room's state change, written through the journal connection
// so that it never commits or rolls back other work. Errors are swallowed.
void WriteOperationLog(const QString& RoomNo, const QString& OldState, const QString& NewState);

// The first IPv4 address of this computer's host name, dotted; empty when the name does
// not resolve.
QString GetLocalIP();
// Replaces the host-name lookup of GetLocalIP (tests); an empty function restores it.
void SetLocalIPSource(std::function<QString()> source);

// Hands one request to the caller-display program through files in the program folder:
// "VoiceShowRequest.ini" (the request), "VoiceShowReply.ini" (the display took it) and,
// for Act "0" (a new user) and "Z" (no user), the display's settings "VoiceShow.ini".
// 1 when the request was written; 0 when the display is switched off in Login.INI or
// its last request has not been taken yet (the new one is dropped).
int SendVoiceShowRequest(const QString& Act, const QString& Text);
