/*
 * Maps a library's Windows name to an absolute file path and holds at most one load of that file
 * per object. The constructor only stores the path; load must succeed before resolve gives an
 * entry, and the destructor gives the load back. Entry pointers therefore must not outlive the
 * object or an explicit unload.
 */
#include "outside/OutsideLibrary.h"

#include "login/MessageBoxes.h"
#include "core/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>

QString OutsideLibraryFileName(const QString& windowsName)
{
    // A name without the suffix is kept whole, so "MXBReg" and "MXBReg.DLL" both give
    // "libMXBReg.so".
    QString base = windowsName;
    if (base.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive))
        base.chop(4);
    return QStringLiteral("lib") + base + QStringLiteral(".so");
}

QString OutsideLibraryPath(const QString& windowsName, const QString& folder)
{
    const QString dir = folder.isEmpty() ? ProgramFolder() : folder;
    return QDir(dir).absoluteFilePath(OutsideLibraryFileName(windowsName));
}

bool OutsideLibraryExists(const QString& windowsName, const QString& folder)
{
    return QFileInfo(OutsideLibraryPath(windowsName, folder)).isFile();
}

void ShowMissingLibraryBox(const QString& windowsName)
{
    ShowDetailMessage(QStringLiteral("错误"), QStringLiteral("无法载入文件") + windowsName,
                      QStringLiteral("缺少文件") + windowsName + QStringLiteral(",请与系统管理员联系."));
}

OutsideLibrary::OutsideLibrary(const QString& windowsName, const QString& folder) : m_name(windowsName)
{
    m_lib.setFileName(OutsideLibraryPath(windowsName, folder));
}

OutsideLibrary::~OutsideLibrary()
{
    unload();
}

bool OutsideLibrary::load()
{
    // A repeated call takes no second load, so one unload always balances it.
    if (m_loaded)
        return true;
    // Only the exact file in the folder: no search path, no name variants.
    if (!QFileInfo(m_lib.fileName()).isFile())
        return false;
    // QLibrary counts loads of one file; this object's unload gives back only its own.
    m_loaded = m_lib.load();
    if (m_loaded)
        return true;
    qWarning().noquote() << "outside library" << m_name << "cannot be loaded:" << m_lib.errorString();
    return false;
}

void OutsideLibrary::unload()
{
    if (m_loaded) {
        // Cleared so that the destructor, after an explicit unload, does not release a load held
        // by another object.
        m_loaded = false;
        m_lib.unload();
    }
}

QFunctionPointer OutsideLibrary::resolve(const char* entry)
{
    // QLibrary::resolve would load the file by itself, and m_loaded would not record that load for
    // unload.
    if (!m_loaded)
        return nullptr;
    return m_lib.resolve(entry);
}

void OutsideLibrary::throwEntryMissing(const char* entryName) const
{
    throw OutsideEntryMissing(
        QStringLiteral("动态链接库%1中找不到入口函数%2").arg(m_name, QString::fromLatin1(entryName)));
}

void OutsideLibrary::throwCallFailed(const char* entryName, const QString& what) const
{
    QString text = QStringLiteral("调用动态链接库%1的函数%2时出错").arg(m_name, QString::fromLatin1(entryName));
    // Empty for exceptions not derived from std::exception; the text then ends without a colon.
    if (!what.isEmpty())
        text += QStringLiteral(": ") + what;
    throw OutsideCallError(text);
}
