#pragma once
#include "db/DbSession.h"

#include <QDateTime>
#include <QString>

// Routines the workstation runs while it starts, and the switches of the two
// drug-review interfaces. InitWorkstation is the start routine's (app/); LoadEWalletDir
// and GetIEPath are in common/StartupPaths.h.

// Both review libraries let go, as before the start (tests, user switch).
void ResetStartupRoutines();

// The workstation's "now" follows the database server: the offset to the server's clock
// is kept (SyncLocalClock) and the server's time returned. The machine's clock is never
// set. Database errors reach the caller.
QDateTime SyncLocalDateWithServer(DbSession& db);

// False (after the warning "对不起,您不能登陆该科室!") when Login.INI [other] YYID00 names a
// hospital and the login department CurDeptNo belongs to another one. True at once when
// WsParams.YS_YYIDPDDLKS is off.
bool CheckLoginDeptHospital(DbSession& db);

// How a client switch of Login.INI [other] and a system parameter combine: "0" switches
// the interface off, "100" switches it on even when the parameter is off. Param is set
// to the outcome; the result says whether the interface is wanted.
bool ApplyInterfaceSwitch(const QString& loginIniSwitch, bool& param);

// The PASS interface (Login.INI [other] PASS, default "1", and WsParams.YS_SFSYPASSXT):
// when wanted, "DIFPassDll.dll" is loaded, PassInit(CurEmpNo/CurEmpName,
// CurDeptNo/CurDeptName, 10) must answer 1 and PassSetControlParam(1, 2, 0, 2, 1) is
// called; the parameter ends "Y" only when that worked. The result is whether the
// interface was wanted.
bool InitPassInterface();
// The second review interface (Login.INI [other] SFSYTYTJK, default "1", and
// WsParams.XT_SFSYTYTYYSCXT): when wanted, CreateTytInterface decides the parameter.
bool InitTytReviewInterface();

// Loads "DIFPassDll.dll" and keeps it for the prescription pages until FreePassDll;
// takes its thirteen entries. False after "不能装载动态连接库文件DIFPassDll.dll" (caption
// "系统提示：") when it cannot be loaded, or after "装载动态连接库文件DIFPassDll.dll中的接口失败!"
// when an entry is missing.
bool LoadPassDll();
void FreePassDll();
bool PassDllLoaded();
// The kept library's entry, null when it is not loaded.
QFunctionPointer PassEntry(const char* name);

// The second review interface's component ("Midlayer.dll", see DrugReviewAbi.h), kept
// for the encounter window's review calls. False after "缺少太元通接口的相关文件Midlayer.dll
// Pdss.dll midlayer文件夹  ！:  " + the reason.
bool CreateTytInterface();
void FreeTytInterface();
bool TytInterfaceCreated();

// The laboratory add-in "LIS_LABADD_In.clsinidb" (the plugin library LIS_LABADD_In.dll,
// outside/LisLabAddIn.h), only with WsParams.ESYJJK "Y": its getloadlabbrow with the
// argument. Any failure, a missing plugin included, shows the warning
// "缺少检验动态链接库文件或调用检验动态链接库时失败！:  " + the reason.
void LisAddInLoad(const QString& argument);

// Login().Right8Z01 := module "8Z01" of this program exists, is switched on and is granted to a
// group of CurEmpNo. Database errors reach the caller.
void LoadModule8Z01Right(DbSession& db);
