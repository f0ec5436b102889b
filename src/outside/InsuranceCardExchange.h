#pragma once
#include <QString>
#include <QStringList>
#include <functional>

// The insurance card exchange: the insurance interface programs (YBJK EXE,
// default "YYSFJK.EXE", and TLJK EXE, default "MTYYJK.EXE") are found running, never
// started; the workstation writes "Request.txt" into a program's folder (Login.INI
// YBJK/TLJK DIR) and waits for its "reply.txt". The waits tick through NewTickSource
// (core/TickSource.h): 600 ms, then up to 100 checks 200 ms apart, and the pauses before a
// reply is read again; the user-interface thread waits in a local event loop that takes
// no user input, so the window cannot be used meanwhile, as in the old program.

// CardReaderState().InsProgramRunning / Ins2ProgramRunning (CardReading.h): "Y" when the
// first / second insurance program was found running at the last detection.
// Registers the resets of the outside folder's state (core/StateResets.h): those two.
void RegisterOutsideStateResets();

// The window class searched when the system parameter IC_YBYYJKLM is empty.
inline constexpr const char* DefaultInsuranceWindowClass = "FNWND360";

// Whether a top-level window of the class is open. Linux has no search of other
// programs' windows by class that this program could rely on, so by default no window is
// ever found and the process check decides; a platform integration may install a finder.
using InsuranceWindowFinder = std::function<bool(const QString& windowClass)>;
// Installs a finder (an empty one restores the default) and returns the one before.
InsuranceWindowFinder SetInsuranceWindowFinder(InsuranceWindowFinder finder);

// Both running flags := "N"; the first program counts as running when a window of the
// class (trimmed; "FNWND360" when empty) is open or a process runs whose file name is that
// of YBJK EXE; the second when a process of TLJK EXE runs. True when either runs.
bool DetectInsurancePrograms(const QString& windowClass);

// Op "0" release the reader port, "1" read an insurance CPU card (out1 the number), "2" a
// registration swipe (out1 the card number), "3" an identity card (out1 the identity
// number, out2 the card number). Warnings as named (ShowWarning). A call
// made while another exchange waits (from a timer) is false at once, without a message.
bool ExchangeInsuranceRequest(const QString& op, QString& out1, QString& out2);
bool ExchangeInsuranceRequest(const QString& op);

// Whether an exchange is waiting for its reply.
bool InsuranceExchangeBusy();

// Waits for a reply in the configured folders: one tick of 600 ms, then up to 100 checks
// with a tick of 200 ms after each failed one. A folder answered when its "reply.txt"
// exists and its "Request.txt" no longer does. True when a reply came; the wait itself
// never fails.
bool WaitInsuranceReply();

// The lines of the last reply read (line 1 first), empty when none could be read. Card
// reading looks at line 4 after a failed identity-card read.
QStringList LastInsuranceReply();

// Both running flags "N", no last reply, the default window finder (tests, user switch).
void ResetInsuranceExchange();

// The exchange folder of a program's DIR setting ("\" taken as "/"; empty: the program
// folder, where the old program's current folder was).
QString InsuranceExchangeFolder(const QString& dir);

// Decodes the value of reply line 4 of an insurance CPU card read (Op "1"): character 3
// the card kind (header length), character 4 half the number's length as a hexadecimal
// digit 7 to F; the number padded with "0" to 24 characters. False for an illegal kind or
// length.
bool DecodeInsuranceCpuCard(const QString& value, QString& number);
