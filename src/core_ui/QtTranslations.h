#pragma once

// Qt's own texts in Chinese: the standard buttons of message boxes ("是"/"否"), the file
// and printer dialogs, context menus and the date picker's month and day names. The
// translations come from the distribution (qt6-translations-l10n); without them the
// program still runs, with Qt's English texts. Returns whether Qt's base texts loaded.
bool InstallQtChineseTranslations();
