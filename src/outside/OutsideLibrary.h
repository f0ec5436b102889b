#pragma once
#include <QLibrary>
#include <QString>
#include <exception>
#include <stdexcept>
#include <utility>

// Loading of the outside libraries: a library is opened by its Windows name
// from the program folder for one call, the entry is looked up by name, called once and
// the library is unloaded again, also when the call throws.

// A failure of an outside library that the caller must see: a library that is present
// but cannot be loaded where the wrapper raises, a missing entry ("the system's last error
// is raised"), or an exception inside a call that the wrapper does not handle itself.
class OutsideLibraryError : public std::runtime_error {
public:
    explicit OutsideLibraryError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

// The entry does not exist in the library.
class OutsideEntryMissing : public OutsideLibraryError {
public:
    using OutsideLibraryError::OutsideLibraryError;
};

// Something was thrown inside a library's entry. It was caught while the library was
// still loaded (an exception object or its type may live in the library) and is carried
// on as this error with the original text.
class OutsideCallError : public OutsideLibraryError {
public:
    using OutsideLibraryError::OutsideLibraryError;
};

// The one mapping of a Windows library name to its file: "ICK_DLL.dll" becomes
// "libICK_DLL.so" (a trailing ".dll" in any case is dropped; the rest keeps its case).
QString OutsideLibraryFileName(const QString& windowsName);
// The library's file in Folder (the program folder when Folder is empty).
QString OutsideLibraryPath(const QString& windowsName, const QString& folder = {});
// Whether the library's file exists in Folder (the program folder when empty).
bool OutsideLibraryExists(const QString& windowsName, const QString& folder = {});

// The missing-library box: ShowDetailMessage with caption "错误", "无法载入文件" + name and
// the details "缺少文件" + name + ",请与系统管理员联系.".
void ShowMissingLibraryBox(const QString& windowsName);

// One library, opened for one call and unloaded when the object goes.
//
//     OutsideLibrary lib(QStringLiteral("dtywzxUI.dll"));
//     if (!lib.load()) { ShowMissingLibraryBox(lib.name()); return -99; }
//     auto fn = lib.requireEntry<dtywzxUI_Fn>("dtywzxUI");
//     return lib.invoke("dtywzxUI", fn, command, second, text);
class OutsideLibrary {
public:
    // Windows name as the wrapper gives it; Folder empty: the program folder.
    explicit OutsideLibrary(const QString& windowsName, const QString& folder = {});
    ~OutsideLibrary();  // unloads
    OutsideLibrary(const OutsideLibrary&) = delete;
    OutsideLibrary& operator=(const OutsideLibrary&) = delete;

    // Loads the library; false when it is missing or cannot be loaded.
    bool load();
    bool isLoaded() const { return m_loaded; }
    void unload();
    const QString& name() const { return m_name; }
    QString path() const { return m_lib.fileName(); }
    QString errorString() const { return m_lib.errorString(); }

    // The entry by name; null when the library has no such entry (or is not loaded).
    QFunctionPointer resolve(const char* entry);
    template <class F> F entry(const char* entryName) { return reinterpret_cast<F>(resolve(entryName)); }
    // The entry by name; a missing entry raises OutsideEntryMissing naming it.
    template <class F> F requireEntry(const char* entryName)
    {
        F f = entry<F>(entryName);
        if (!f)
            throwEntryMissing(entryName);
        return f;
    }

    // Calls an entry of this library. Whatever the entry throws is caught here, while the
    // library is still loaded, and thrown on as OutsideCallError.
    template <class F, class... A>
    auto invoke(const char* entryName, F fn, A&&... args) -> decltype(fn(std::forward<A>(args)...))
    {
        try {
            return fn(std::forward<A>(args)...);
        } catch (const std::exception& e) {
            throwCallFailed(entryName, QString::fromUtf8(e.what()));
        } catch (...) {
            throwCallFailed(entryName, {});
        }
    }

private:
    [[noreturn]] void throwEntryMissing(const char* entryName) const;
    [[noreturn]] void throwCallFailed(const char* entryName, const QString& what) const;

    QString m_name;
    QLibrary m_lib;
    bool m_loaded = false;  // this object holds one load of the library
};
