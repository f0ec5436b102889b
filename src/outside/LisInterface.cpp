#include "outside/LisInterface.h"

#include "outside/OutsideLibrary.h"
#include "outside/OutsideLibraryAbi.h"
#include "core/MessageBoxes.h"

#include <QDebug>
#include <memory>

namespace {

const QString kLisInOutDll = QStringLiteral("LIS_PSIO.dll");
const QString kLisReportDll = QStringLiteral("LIS_PS.dll");

struct LisLibraries {
    std::unique_ptr<OutsideLibrary> inOut;         // LIS_PSIO
    std::unique_ptr<OutsideLibrary> reportSearch;  // LIS_PS
};

// Never destroyed: a connected library lives to the end of the process as the laboratory
// objects did, and unloading it from a static destructor could run after Qt's own
// library bookkeeping is gone.
LisLibraries& Lis()
{
    static auto* libraries = new LisLibraries;
    return *libraries;
}

void ShowLisConnectError()
{
    MessageBoxes().msgBox(QStringLiteral("连接检验系统数据库时(DataBase)发生错误,系统将不能操作检验项目!"),
                          IMessageBoxes::Information, QStringLiteral("怡捷检验系统提示"));
}

template <class Fn>
bool ConnectLibrary(std::unique_ptr<OutsideLibrary>& held, const QString& name, const char* entry)
{
    held.reset();
    auto lib = std::make_unique<OutsideLibrary>(name);
    bool connected = false;
    if (lib->load()) {
        try {
            const Fn fn = lib->requireEntry<Fn>(entry);
            connected = lib->invoke(entry, fn) != 0;
        } catch (const OutsideLibraryError& e) {
            qWarning().noquote() << e.text();
        }
    } else if (!OutsideLibraryExists(name)) {
        qWarning().noquote() << "laboratory library" << name << "is not in the program folder";
    } else {
        qWarning().noquote() << "laboratory library" << name << "cannot be loaded:" << lib->errorString();
    }
    if (!connected) {
        lib.reset();
        ShowLisConnectError();
        return false;
    }
    held = std::move(lib);
    return true;
}

}  // namespace

bool ConnectLis()
{
    return ConnectLibrary<clsInOut_DataBase_Fn>(Lis().inOut, kLisInOutDll, "clsInOut_DataBase");
}

bool ConnectLisSearch()
{
    return ConnectLibrary<clsPsearch_DataBase_Fn>(Lis().reportSearch, kLisReportDll, "clsPsearch_DataBase");
}

bool LisInOutConnected()
{
    return Lis().inOut != nullptr;
}

bool LisReportSearchConnected()
{
    return Lis().reportSearch != nullptr;
}

void DisconnectLis()
{
    Lis().inOut.reset();
    Lis().reportSearch.reset();
}
