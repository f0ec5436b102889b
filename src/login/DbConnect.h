#pragma once
#include <QString>
#include <QVariantList>

class DbSession;
class TfrmDB;

// Opening the workstation's database session, the employee check and the version checks.
//
// The connect step opens the session in two stages. The bootstrap account of
// "FirstLogin.INI" may only write connection rows and read the schema password row
// (db/schema grants it exactly that); through it the step journals the connection and
// reads the schema owner's password, then opens the working connection DBHis as the
// schema owner. "Login.INI" [MAIN] SERVERNAME names the PostgreSQL connection service
// (pg_service.conf), USERNAME the schema owner. Refusals show an error box captioned
// CallerName, call EndApplication() and return false.

// CheckSystemVersion writes Program().RequiredProgramVersion and ProgramDeptKinds.
// Both empty again, as before the first check (tests).
void ResetVersionGlobals();

// The refusal shown when FirstLogin.INI holds no bootstrap account. There is no built-in
// account to fall back on: a workstation without the file must not reach the database.
inline constexpr const char* NoBootstrapAccountText = "FirstLogin.INI 中没有数据库引导账户，请系统管理员配置！";

// The schema owner as PostgreSQL knows it: USERNAME lower-cased, as PostgreSQL folds an
// unquoted name. Empty when USERNAME is not a plain name (letters, digits and "_", not
// beginning with a digit, at most 63 characters): it becomes part of a statement.
QString SchemaOwnerIdentifier(const QString& userName);

// The cause line of a failed connection: the driver's text with the password (four
// characters or more) hidden, its lines ended CR LF.
QString ConnectFailureCause(const QString& errorText, const QString& password);

// The connect step. UserCode "0" is the probe that only opens the session. An unknown
// UserCode leaves DBHis closed and gives false without a box and without ending.
bool ConnectDatabase(TfrmDB& dm, const QString& SystemCode, const QString& CallerName, const QString& UserCode,
                     const QString& Password);

// The bootstrap connection of the connect step, opened ahead while the login window waits
// for the user (FirstLogin.INI's account on Login.INI's server): the step then finds it
// open and goes on at once. Nothing is shown and nothing is written; a failure leaves it
// closed and the step connects, and reports, as it always does.
void PrepareBootstrapConnection(TfrmDB& dm);

// Result codes of AuthenticateUser and LoginToDatabase besides the employee number.
enum AuthResult {
    AuthUnknownUserMode0 = -1,  // also: a login mode this program does not know
    AuthNoProgramRow = -2,      // also, from LoginToDatabase: the connect step failed
    AuthUnknownUserMode1 = -3,
    AuthWrongPasswordMode0 = -4,
    AuthWrongPasswordMode1 = -5,
    AuthUnknownUserMode2 = -6,
};

// The employee check on Query (a session of the working connection): the employee
// number, or a result code above. identifiedByCard says that a staff-card read named the
// employee (the login window's card poll filled UserCode from the card). In login mode
// "2" only such a login goes without a password; a badge number typed in mode "2" must
// bring the password that mode "1" would check, and a wrong one is refused as an unknown
// card (-6), so the window stays in card mode.
int AuthenticateUser(DbSession& Query, const QString& SystemCode, const QString& UserCode, const QString& Password,
                     const QString& CallerName, bool identifiedByCard = false);

// The connect step, then the employee check on DBHis. A failed check of a UserCode
// other than "0" closes the working connection again.
int LoginToDatabase(TfrmDB& dm, const QString& SystemCode, const QString& CallerName, const QString& UserCode,
                    const QString& Password, bool identifiedByCard = false);

// The database version against the built-in one; false (after the box and
// EndApplication) when they do not fit.
bool CheckDBVersion();
// CheckDBVersion, then this program's required version (XT_YYXT00.XTBB00) against the
// built-in program version; a refusal is also written to "error" + yyyyMMddhhmmss +
// ".log" in the program folder, where the hospital's staff look for the old program's
// error files.
bool CheckSystemVersion();

// The first column of the first row as text on the data module's working connection:
// empty without a row or for NULL, "-1" when the statement fails.
QString EvalFirstValue(const QString& sql, const QVariantList& values = {});
QString EvalFirstValue(DbSession& db, const QString& sql, const QVariantList& values = {});

// The Index-th (from 1) part of Text split at Delimiter: Text is trimmed and ends with one
// Delimiter appended when it has none; fewer parts give the last part; an empty text
// gives an empty text. An Index below 1 counts as 1.
QString GetDelimitedField(const QString& text, const QString& delimiter, int index);

// SERVERNAME names a service of pg_service.conf; a workstation keeps that file beside
// the program unless its environment names another.
void UsePgServiceFileBesideProgram();
