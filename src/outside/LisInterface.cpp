/*
 * Keeps up to two laboratory libraries loaded between calls and passes the workstation's
 * laboratory operations on to them. ConnectLis and ConnectLisSearch each fill one slot of a
 * process-wide holder, and only after the library's connect entry answered nonzero, so a filled
 * slot doubles as the connected flag. The object given by ConnectedLisObjects holds no state and
 * looks the slot up at each operation: it can be fetched before connecting and stays usable after
 * DisconnectLis. An OutsideLibraryError is logged here and becomes a failure answer instead of
 * reaching the caller.
 */
#include "outside/LisInterface.h"

#include "outside/OutsideLibrary.h"
#include "outside/OutsideLibraryAbi.h"
#include "login/MessageBoxes.h"

#include <QDebug>
#include <memory>
#include <type_traits>

namespace {

const QString kLisInOutDll = QStringLiteral("LIS_PSIO.dll");
const QString kLisReportDll = QStringLiteral("LIS_PS.dll");

// A null slot means not connected. ConnectLibrary fills a slot, and both it and DisconnectLis
// empty one.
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

template <class Fn> bool ConnectLibrary(std::unique_ptr<OutsideLibrary>& held, const QString& name, const char* entry)
{
    // The old library goes first, so a failed reconnect leaves the slot empty and not on the
    // earlier connection.
    held.reset();
    auto lib = std::make_unique<OutsideLibrary>(name);
    bool connected = false;
    if (lib->load()) {
        try {
            const Fn fn = lib->requireEntry<Fn>(entry);
            // The connect entry's answer decides: zero counts as a refusal, just as a missing
            // entry or an exception does by leaving the flag false.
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
        // The refused library is let go before the box comes up, so it does not stay loaded while
        // the message is shown.
        lib.reset();
        ShowLisConnectError();
        return false;
    }
    // The slot is filled last, so other code never finds a library there whose connect entry has
    // not yet succeeded.
    held = std::move(lib);
    return true;
}

}  // namespace

bool ConnectLis()
{
    // The signature comes from the template argument and the entry from the string. The compiler
    // cannot compare the two, so they have to be changed together.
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
    // Resetting an empty slot does nothing, so this may run without a connection or twice.
    Lis().inOut.reset();
    Lis().reportSearch.reset();
}

namespace {

class LibraryLisObjects : public ILisObjects {
public:
    bool InitDLL() override { return inOut<clsInOut_InitDLL_Fn>("clsInOut_InitDLL"); }
    bool FindRecord() override { return inOut<clsInOut_FindRecord_Fn>("clsInOut_FindRecord"); }
    bool AddLab() override { return inOut<clsInOut_AddLab_Fn>("clsInOut_AddLab"); }
    bool editTest() override { return inOut<clsInOut_editTest_Fn>("clsInOut_editTest"); }
    bool DelRecord() override { return inOut<clsInOut_DelRecord_Fn>("clsInOut_DelRecord"); }
    bool DelRTest(const QString& test) override
    {
        // The UTF-8 temporaries live to the end of the full expression, which spans the library
        // call. After it the pointers are dead, so an entry may use them only while it runs.
        return inOut<clsInOut_DelRTest_Fn>("clsInOut_DelRTest", test.toUtf8().constData());
    }
    bool TryToInPut(const QString& test, const QString& item) override
    {
        return inOut<clsInOut_TryToInPut_Fn>("clsInOut_TryToInPut", test.toUtf8().constData(),
                                             item.toUtf8().constData());
    }
    bool Save() override { return inOut<clsInOut_Save_Fn>("clsInOut_Save"); }
    void SetField(const QString& field, const QString& kind, const QString& value) override
    {
        // The result of the call is dropped: a field that could not be set leaves at most a line
        // in the log, and the caller gets no sign of it.
        call<clsInOut_SetField_Fn>(Lis().inOut.get(), "clsInOut_SetField", field.toUtf8().constData(),
                                   kind.toUtf8().constData(), value.toUtf8().constData());
    }
    QString Setbilled(const QString& cardNo, const QString& group, const QString& test) override
    {
        char reply[1024] = {};
        // The clsPsearch entries used here and in ShowSearch are looked up in LIS_PSIO, so they
        // depend on ConnectLis and not on ConnectLisSearch.
        if (!call<clsPsearch_Setbilled_Fn>(Lis().inOut.get(), "clsPsearch_Setbilled", cardNo.toUtf8().constData(),
                                           group.toUtf8().constData(), test.toUtf8().constData(), reply,
                                           int(sizeof reply)))
            return {};
        // Forces an end within the 1024 bytes, so at most 1023 bytes of reply are read even when
        // the entry wrote no terminating zero.
        reply[sizeof reply - 1] = 0;
        return QString::fromUtf8(reply);
    }
    void ShowSearch(const QString& dateFrom, const QString& dateTo, const QString& user, const QString& key,
                    const QString& kind, int option, int languageId, bool flag1, bool flag2) override
    {
        // A true flag crosses as -1, all bits set, as automation's VARIANT_TRUE does, and not as
        // 1.
        call<clsPsearch_ShowSearch_Fn>(Lis().inOut.get(), "clsPsearch_ShowSearch", dateFrom.toUtf8().constData(),
                                       dateTo.toUtf8().constData(), user.toUtf8().constData(), key.toUtf8().constData(),
                                       kind.toUtf8().constData(), option, languageId, flag1 ? -1 : 0, flag2 ? -1 : 0);
    }
    int ReportStatus(const QString& kind, const QString& group, int zero) override
    {
        int status = -1;
        OutsideLibrary* lib = Lis().reportSearch.get();
        if (!lib)
            return -1;
        try {
            // Does not go through call(), which would fold the status into true or false and lose
            // the difference between, say, 1 and 2.
            const auto fn = lib->requireEntry<clsPsearch_ReportStatus_Fn>("clsPsearch_ReportStatus");
            status =
                lib->invoke("clsPsearch_ReportStatus", fn, kind.toUtf8().constData(), group.toUtf8().constData(), zero);
        } catch (const OutsideLibraryError& e) {
            qWarning().noquote() << e.text();
            return -1;
        }
        return status;
    }
    void ShowReport(const QString& clientCode, const QString& group) override
    {
        call<clsPsearch_ShowReport_Fn>(Lis().reportSearch.get(), "clsPsearch_ShowReport",
                                       clientCode.toUtf8().constData(), group.toUtf8().constData());
    }

private:
    // Calls an entry of a held library; false when the library is not held, the entry is
    // missing or the call threw (an answer of a void entry is taken as success).
    template <class Fn, class... A> static bool call(OutsideLibrary* lib, const char* entry, A... args)
    {
        // A library that is not connected is answered without a log line, unlike a missing entry
        // or a failed call.
        if (!lib)
            return false;
        try {
            const Fn fn = lib->requireEntry<Fn>(entry);
            // A void result cannot be compared with 0, so the branch is chosen at compile time.
            // The call inside decltype is only typed, never run.
            if constexpr (std::is_void_v<decltype(fn(args...))>) {
                lib->invoke(entry, fn, args...);
                return true;
            } else {
                return lib->invoke(entry, fn, args...) != 0;
            }
        } catch (const OutsideLibraryError& e) {
            qWarning().noquote() << e.text();
            return false;
        }
    }
    template <class Fn, class... A> static bool inOut(const char* entry, A... args)
    {
        return call<Fn>(Lis().inOut.get(), entry, args...);
    }
};

}  // namespace

ILisObjects& ConnectedLisObjects()
{
    static LibraryLisObjects objects;  // stateless: the state lives in the held libraries
    return objects;
}

namespace {
LisStartSend g_lisStartSend = nullptr;  // set once by the program's start
}

void SetLisStartSend(LisStartSend send)
{
    g_lisStartSend = send;
}

LisStartSend InstalledLisStartSend()
{
    // Null until SetLisStartSend has run, so the result has to be tested before it is called.
    return g_lisStartSend;
}
