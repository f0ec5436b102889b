/*
 * Sets Chinese as the default locale and installs Qt's base texts; a static pointer makes calls
 * after the first success return at once.
 */
#include "core_ui/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool InstallQtChineseTranslations()
{
    // One translator for the life of the program; installing twice keeps the first.
    static QTranslator* installed = nullptr;
    if (installed)
        return true;
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    // Set before loading, so dates and numbers follow the Chinese locale even when the translation
    // is missing.
    QLocale::setDefault(chinese);
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}
