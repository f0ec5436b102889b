#pragma once
#include <QString>

// The self-update check at start: when the program files on the update share differ from
// those of the program folder, the outside updater program is started and this copy ends;
// the updater replaces the files and starts the program again. Dates are compared for
// equality only; the check copies nothing but the file list "UpdateFileList.ini".
//
// "AutoUpdate.ini" in the program folder:
//   [Option] AutoUpdateMode  a non-zero number switches the check on
//   [Option] DefaultServer   the entry of [ServerList] to use ("server")
//   [ServerList] <name>      the share: on Linux the folder where the system has mounted
//                            it, optionally followed by "@user" and "/password" (kept for
//                            the files of Windows workstations; a mounted share needs no
//                            credentials, and the password is never logged)
//   [Option] ExeName         written before the updater starts: the program file's name
//                            without folder and extension
// The updater is "QVAutoUpdate" in the program folder; it gets the program code and the
// mode flag as its arguments ("8", "a").

// The updater's file name in the program folder.
inline constexpr const char* UpdaterProgramName = "QVAutoUpdate";

// True when the updater was started: the application has been told to end and the
// caller stops. Every failure is reported by its box and gives false.
bool CheckForUpdate(const QString& programCode, int mode);

// Splits "folder@user/password" into its parts and checks that the share can be reached;
// Path becomes the folder alone. False (after its box) when it cannot be reached.
bool ConnectUpdateShare(QString& path, QString& user, QString& password);
// On Linux the share is a folder the system has mounted: reachable when it is a readable
// folder. The credentials cannot mount anything here and are not used.
bool AddNetConnection(const QString& remote, const QString& user, const QString& password);
// Nothing to release for a mounted folder; kept so the check reads as its steps.
bool CancelNetConnection(const QString& remote);
// Copies source over target unless both have the same modification time; the copy takes
// the source's time, so the next check finds them equal. False when the source is
// missing or the copy fails.
bool CopyIfChanged(const QString& source, const QString& target);
// Whether a file listed in the section of the local file list has another date on the
// share than in the program folder (a file missing locally always differs; one missing
// on the share is ignored). share and folder end with "/".
bool UpdateSectionChanged(const QString& section, const QString& share, const QString& folder);
// Starts the updater with the program code ("ALL" when empty) and the mode's flag ("a"
// for mode 1), writes ExeName and tells the application to end. False (after its box)
// when the updater cannot be started.
bool StartUpdater(const QString& programCode, int mode, const QString& folder);

// A file-list entry as a path below the share and the program folder: backslashes become
// slashes; empty when the entry is absolute or climbs out with "..".
QString UpdateListRelativePath(const QString& entry);

// The name written to ExeName: the program file's name without folder and extension. A
// test sets the program file; empty restores the running executable.
QString UpdateProgramFile();
void SetUpdateProgramFile(const QString& path);
