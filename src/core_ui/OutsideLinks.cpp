/*
 * Opens web addresses and outside programs through a replaceable function each, falling back to
 * Qt's own while none is installed. Invalid addresses and blank program names are refused before
 * either is asked, so a replacement never sees them.
 */
#include "core_ui/OutsideLinks.h"

#include <QDesktopServices>
#include <QProcess>

namespace {
WebAddressOpener g_opener;
OutsideProgramStarter g_starter;
}  // namespace

bool OpenWebAddress(const QUrl& url)
{
    if (!url.isValid())
        return false;
    return g_opener ? g_opener(url) : QDesktopServices::openUrl(url);
}

bool StartOutsideProgram(const QString& program, const QStringList& arguments)
{
    if (program.trimmed().isEmpty())
        return false;
    return g_starter ? g_starter(program, arguments) : QProcess::startDetached(program, arguments);
}

WebAddressOpener SetWebAddressOpener(WebAddressOpener opener)
{
    // The old opener is moved out for the caller before the new one takes its place.
    WebAddressOpener before = std::move(g_opener);
    g_opener = std::move(opener);
    return before;
}

OutsideProgramStarter SetOutsideProgramStarter(OutsideProgramStarter starter)
{
    OutsideProgramStarter before = std::move(g_starter);
    g_starter = std::move(starter);
    return before;
}
