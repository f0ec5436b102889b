#pragma once
#include "db/DbSession.h"
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QList>
#include <QPair>
#include <functional>

// The plain SQL and date routines every window uses. Database errors reach the caller
// as DbError unless a routine says otherwise.

// Runs one statement without a result set (never one that begins or ends work: a unit of
// work does that).
void ExecSQL(DbSession& db, const QString& sql, const QVariantList& values = {});

// Rolls back, as a unit of work taking it over, the work a failed step left open outside
// any unit, after a failure the caller already handles: a connection that is gone has
// nothing left to undo, so its error is dropped. Work that a unit owns is left to it.
void RollbackQuietly(DbSession& db);

// Runs one write and commits it at once (a state row that other programs read while this
// one goes on). A failure is rolled back quietly and gives false; the caller goes on
// without the row. Refused (false, nothing run) while a unit of work or other uncommitted
// work is open on the session: the commit would take that work with it.
bool ExecAndCommit(DbSession& db, const QString& sql, const QVariantList& values = {});

// Runs Read with the planner's settings given (name and value, the names the caller's
// constants) for the session, and gives each back its value from the connection's start
// when Read ends, also when it throws: for a read on the report connection, which reads
// without transactions, so that a setting chosen for one statement lasts for that one.
// Read's own failure is the one reported; a reset that fails after it (a lost
// connection, whose next start has the defaults again) is dropped. A count of parallel
// workers ("max_parallel_workers_per_gather") only raises the session's own.
using TPlanSettings = QList<QPair<QString, QString>>;
void ReadWithPlanSettings(DbSession& db, const TPlanSettings& settings, const std::function<void()>& read);

// A number held as text (a room, machine or department number), bound as a number. A
// text that is not one (a mistyped setting) binds as NULL and names no row, instead of
// breaking the statement.
QVariant NumberOrNull(const QString& text);

// The next value of a sequence. The name is the caller's constant, never input.
qint64 GetSeqNextVal(DbSession& db, const QString& seqName);
// The ids of a result's first column (the ids an insert drew, "returning …") in ascending
// order, as texts: the order in which the rows were written when they drew them in turn.
QStringList AscendingIds(DbResult rows);
// The next value left-padded with "0" to Width characters. A value wider than Width
// is returned whole: cutting it would hand out a number that was already used.
QString GetSeqNextValPadded(DbSession& db, int width, const QString& seqName);

// Whether Text is a real date of the format "YYYY.MM.DD", checked here without the
// database. Separators and one-digit months and days are accepted as Oracle's TO_DATE
// accepts them; an empty text is false.
bool IsValidDate(const QString& text);
// The date text normalised to Format ("YYYY.MM.DD" when empty), e.g. "2024.1.5" →
// "2024.01.05"; empty for an empty or impossible date.
QString FormatDateByOracle(const QString& format, const QString& dateText);
// Parses a text by an Oracle date format (YYYY, MM, DD, HH24, MI, SS and punctuation).
bool ParseOracleDate(const QString& text, const QString& format, QDateTime& out);
// Writes a date and time by an Oracle date format.
QString FormatOracleDate(const QDateTime& value, const QString& format);

// The server's current date and time by an Oracle format ("YYYY.MM.DD" when empty).
QString GetServerDateText(DbSession& db, const QString& format = {});

// The workstation never sets the machine's clock: the server time is read once and kept
// as an offset that every "now" of the program uses.
QDateTime SyncLocalClock(DbSession& db);
QDateTime ServerNow();
qint64 ServerClockOffsetMs();
void SetServerClockOffsetMs(qint64 ms);

bool IsAllDigits(const QString& text);

// Whether the registration of this number is of category "0".
bool IsRegistrationLBBH0(DbSession& db, const QString& ghh000);

// Key texts are padded with blanks on the right before they are bound or compared.
QString PadKey(const QString& key, int width);
