#pragma once
#include <QString>
#include <QStringList>

class DbSession;

// The user's skin: XT_YHCS00 (NAME00 "SYSTEMSKIN") names a file of the "skins" folder
// beside the program. A skin is a Qt style sheet "skins/<name>.qss"; the stored names
// end in ".skn", which other programs of the database write, so "Blue.skn" finds
// "skins/Blue.qss".

// The name that stands for no skin.
inline constexpr const char* NoSkinName = "无";

// The style-sheet file a stored skin name stands for, or empty when the name is empty,
// "无", not a plain file name (a path separator or "..": the value comes from a shared
// table and must not reach outside the skins folder) or there is no such file.
QString SkinStyleSheetFile(const QString& skinName);

// The stored skin name of the employee, "无" when there is no row or it is empty.
QString ReadUserSkinName(DbSession& db, int empNo);

// Applies the skin of that name to the application ("无", an unknown or unreadable skin:
// the plain look). True when a style sheet was applied.
bool ApplySkin(const QString& skinName);

// The skins to choose from: "无", then the style-sheet files of the "skins" folder, sorted.
QStringList SkinChoices();

// Stores the employee's skin (a XT_YHCS00 row "SYSTEMSKIN", "系统皮肤") in one statement on
// the given connection (the data module's journal connection: the row commits on its
// own). Throws DbError; the earlier row then stays.
void SaveUserSkin(DbSession& journal, int empNo, const QString& skinName);

// Reads CurEmpNo's skin and applies its style sheet to the application; every other case
// leaves the plain look (an earlier user's skin is taken off). True when a style sheet
// was applied. A failed read is not the user's business at login: plain look, logged.
bool ApplyUserSkin(DbSession& db);
