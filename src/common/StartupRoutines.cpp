/*
 * Settles at start what the logged-in employee may use and which outside interfaces run. For the
 * two review interfaces a Login.INI switch and a WsParams parameter are combined by
 * ApplyInterfaceSwitch; if wanted, the library is loaded, its entries are checked and it is handed
 * to PassService or TytService, which keep it for later calls. The outcome is written back into
 * the same parameter. WsParams and Login() must therefore be filled before these routines run.
 */
#include "common/StartupRoutines.h"
#include "login/ProgramSettings.h"
#include "outside/OutsideLibraries.h"
#include "outside/DrugReviewAbi.h"
#include "outside/OutsideLibrary.h"
#include "outside/PassService.h"
#include "outside/TytService.h"
#include "common/WsParams.h"
#include "login/LoginIni.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"

#include <memory>

QDateTime SyncLocalDateWithServer(DbSession& db)
{
    return SyncLocalClock(db);
}

bool CheckLoginDeptHospital(DbSession& db)
{
    if (!WsParams.YS_YYIDPDDLKS)
        return true;
    const QString own = ReadLoginIniString(QStringLiteral("other"), QStringLiteral("YYID00")).trimmed();
    const QVariant dept =
        db.scalar({QStringLiteral("SELECT YYID00 FROM BM_BMBM00 WHERE BMBH00=?"), {Login().CurDeptNo}});
    // A department without a row or with a NULL hospital counts as "". With YYID00 set to "01" it
    // is refused, while an empty YYID00 lets every department in.
    const QString deptHospital = dept.isNull() ? QString() : dept.toString().trimmed();
    if (!own.isEmpty() && own != deptHospital) {
        ShowWarning(QStringLiteral("对不起,您不能登陆该科室!"));
        return false;
    }
    return true;
}

// With param on, any switch but "0" keeps it on, an empty one included. With param off, "1" leaves
// it off and "100" turns it on.
bool ApplyInterfaceSwitch(const QString& loginIniSwitch, bool& param)
{
    const QString sw = loginIniSwitch.trimmed();
    if (param && sw != QStringLiteral("0"))
        return true;
    if (!param && sw == QStringLiteral("100")) {
        param = true;
        return true;
    }
    param = false;
    return false;
}

// ---- PASS: DIFPassDll.dll ------------------------------------------------------------

namespace {

const QString kPassDll = QStringLiteral("DIFPassDll.dll");

const char* const kPassEntries[] = {
    "PassInit",           "PassSetControlParam", "PassSetPatientInfo", "PassSetRecipeInfo", "PassSetAllergenInfo",
    "PassSetMedCond",     "PassSetQueryDrug",    "PassGetState",       "PassDoCommand",     "PassGetWarn",
    "PassSetFloatWinPos", "PassSetWarnDrug",     "PassQuit",
};

}  // namespace

// Unlike the other outside libraries, PASS stays loaded from the start until the main
// window closes (outside/PassService.h keeps it): the prescription pages call it between
// the two.
bool LoadPassDll()
{
    // Owned locally until every entry is found: an early return destroys the object, so a library
    // with a missing entry is not kept and PassDllLoaded does not report it.
    auto lib = std::make_unique<OutsideLibrary>(kPassDll);
    if (!lib->load()) {
        MessageBoxes().msgBox(QStringLiteral("不能装载动态连接库文件DIFPassDll.dll"), IMessageBoxes::Warning,
                              QStringLiteral("系统提示："));
        return false;
    }
    for (const char* name : kPassEntries) {
        if (!lib->resolve(name)) {
            MessageBoxes().msgBox(QStringLiteral("装载动态连接库文件DIFPassDll.dll中的接口失败!"),
                                  IMessageBoxes::Warning, QStringLiteral("系统提示："));
            return false;
        }
    }
    // Ownership passes to PassService here; PassEntry looks entries up in that kept library, not
    // in this object.
    KeepPassLibrary(std::move(lib));
    return true;
}

void FreePassDll()
{
    ReleasePassLibrary();
}

bool PassDllLoaded()
{
    return PassLibraryKept();
}

QFunctionPointer PassEntry(const char* name)
{
    return PassLibraryEntry(name);
}

// True means wanted, not working: a failed load or a refused PassInit also returns true, so the
// caller must read YS_SFSYPASSXT for the outcome. As that parameter is input too, a failure leaves
// it off, and a later call with the switch "1" stops at once unless the parameter is set again;
// "100" tries anew.
bool InitPassInterface()
{
    const QString sw = ReadLoginIniString(QStringLiteral("other"), QStringLiteral("PASS"), QStringLiteral("1"));
    if (!ApplyInterfaceSwitch(sw, WsParams.YS_SFSYPASSXT))
        return false;
    try {
        // A library already kept is used again, but PassInit below still runs on each call that
        // gets this far.
        if (!PassDllLoaded() && !LoadPassDll()) {
            WsParams.YS_SFSYPASSXT = false;
            return true;
        }
        // Named arrays keep the UTF-8 bytes alive while PassInit reads the pointers. Employee 12
        // named Li is passed as "12/Li".
        const QByteArray user = (QString::number(Login().CurEmpNo) + u'/' + Login().CurEmpName).toUtf8();
        const QByteArray dept = (QString::number(Login().CurDeptNo) + u'/' + Login().CurDeptName).toUtf8();
        auto init = reinterpret_cast<PassInit_Fn>(PassLibraryEntry("PassInit"));
        // The null test comes first, so a missing entry switches the interface off instead of
        // being called.
        if (!init || init(user.constData(), dept.constData(), 10) != 1) {
            WsParams.YS_SFSYPASSXT = false;
            return true;
        }
        auto control = reinterpret_cast<PassSetControlParam_Fn>(PassLibraryEntry("PassSetControlParam"));
        if (control)
            control(1, 2, 0, 2, 1);
        WsParams.YS_SFSYPASSXT = true;
    } catch (const std::exception&) {
        // The review only assists the doctor: a failing library leaves it off.
        WsParams.YS_SFSYPASSXT = false;
    }
    return true;
}

// ---- the second review interface: Midlayer.dll ----------------------------------------

bool CreateTytInterface()
{
    const QString prefix = QStringLiteral("缺少太元通接口的相关文件Midlayer.dll Pdss.dll midlayer文件夹  ！:  ");
    auto lib = std::make_unique<OutsideLibrary>(QStringLiteral("Midlayer.dll"));
    if (!lib->load()) {
        ShowWarning(prefix + lib->errorString());
        return false;
    }
    // Tested before the library is kept, so TytInterfaceCreated cannot report a component that
    // lacks its review entry.
    if (!lib->resolve("checkDrugSecurityWS")) {
        ShowWarning(prefix + QStringLiteral("checkDrugSecurityWS: ") + lib->errorString());
        return false;
    }
    KeepTytLibrary(std::move(lib));
    return true;
}

void FreeTytInterface()
{
    ReleaseTytLibrary();
}

bool TytInterfaceCreated()
{
    return TytLibraryKept();
}

bool InitTytReviewInterface()
{
    const QString sw = ReadLoginIniString(QStringLiteral("other"), QStringLiteral("SFSYTYTJK"), QStringLiteral("1"));
    if (!ApplyInterfaceSwitch(sw, WsParams.XT_SFSYTYTYYSCXT))
        return false;
    try {
        // The short circuit leaves a kept component alone; CreateTytInterface runs only when there
        // is none, and its warning has been shown by the time false is stored.
        WsParams.XT_SFSYTYTYYSCXT = TytInterfaceCreated() || CreateTytInterface();
    } catch (const std::exception&) {
        WsParams.XT_SFSYTYTYYSCXT = false;
    }
    return true;
}

// ---- laboratory add-in ----------------------------------------------------------------

void LisAddInLoad(const QString& argument)
{
    if (!WsParams.ESYJJK)
        return;
    try {
        // Handlers are tried in order, so the library's own error comes first and supplies its
        // text(); other standard exceptions give what(). Neither leaves this routine, so the
        // caller goes on without the add-in.
        CallLisLabAddIn(argument);
    } catch (const OutsideLibraryError& e) {
        ShowWarning(QStringLiteral("缺少检验动态链接库文件或调用检验动态链接库时失败！:  ") + e.text());
    } catch (const std::exception& e) {
        ShowWarning(QStringLiteral("缺少检验动态链接库文件或调用检验动态链接库时失败！:  ") +
                    QString::fromUtf8(e.what()));
    }
}

// ---- module right 8Z01 ----------------------------------------------------------------

void LoadModule8Z01Right(DbSession& db)
{
    // Cleared before the query: if exec throws, the right stays off rather than keeping the value
    // of an earlier login.
    Login().Right8Z01 = false;
    // The program code is bound twice, once for the module and once for the group's grant, so a
    // grant under another program does not count. A NULL BZ0000 fails the "<>'0'" test and gives
    // no right.
    DbResult q = db.exec({QStringLiteral("SELECT MKDM00,MKNBMC FROM XT_XTMK00 WHERE XTDM00=? AND MKDM00='8Z01'"
                                         " AND (BZ0000<>'0' AND MKDM00 IN (SELECT MKDM00 FROM XT_ZBQX00"
                                         " WHERE XTDM00=? AND ZBDM00 IN (SELECT ZBDM00 FROM VW_XT_YHZB00"
                                         " WHERE YGBH00=?)))"),
                          {Program().SystemCode, Program().SystemCode, Login().CurEmpNo}});
    Login().Right8Z01 = q.next();
}

void ResetStartupRoutines()
{
    FreePassDll();
    FreeTytInterface();
}
