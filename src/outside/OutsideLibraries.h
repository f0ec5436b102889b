#pragma once
#include "login/SessionLinks.h"  // Tallvar, handed to publicdll.dll

#include <QString>
#include <QStringList>
#include <QtGlobal>

class DbSession;

// The wrappers of the outside libraries. Each loads its library from the
// program folder for the one call (OutsideLibrary.h), calls the entry with the values of
// the Linux C ABI (OutsideLibraryAbi.h), unloads it and gives the caller the entry's
// result; a library that cannot be loaded is reported where the wrapper says so, and
// the caller gets the wrapper's neutral result (false, -1, -99). A missing entry, a
// library present but not loadable where the wrapper raises, and an exception inside a
// call that the wrapper does not handle all reach the caller as OutsideLibraryError
// (never a crash).

// ---- Plain values handed to the libraries in place of live program objects ----------

// The connection as the libraries get it: service name, database and user, never the
// password.
struct OutsideConnection {
    QString service;
    QString database;
    QString user;
};
OutsideConnection OutsideConnectionOf(const DbSession& session);
// The working connection DBHis of the data module; empty values when there is none.
OutsideConnection WorkingConnection();

// The main window's id, handed on as the application object, the application handle and
// the screen object. 0 until the main window sets it.
qint64 OutsideWindowHandle();
void SetOutsideWindowHandle(qint64 handle);

// ---- ICK_DLL.dll: card readers ------------------------------------------------------
// The card-reading logic calls these. A library that cannot be loaded shows
// the missing-library box and gives -1 (ICK_DKH, CK_DKH, ICK_DLL_BBH); ICK_ErrorString
// gives an empty text without a box (it only follows another call that has reported).
// A missing entry raises.

// ICK_DKH("1", port, reader model, card type, var card number, var inner number): both
// outputs start as 140 "0" characters and are read as zero-terminated text.
int ICK_DKH(const QString& mode, int port, const QString& readerModel, const QString& cardType, QString& cardNo,
            QString& innerNo);
// CK_DKH("1", card type, swiped text, out decoded number, 255).
int CK_DKH(const QString& mode, const QString& cardType, const QString& swiped, QString& decoded, int maxLength = 255);
// The message text of a reader code; callers without a reader pass "11" and "22".
QString ICK_ErrorString(int code, const QString& readerModel, const QString& cardType);
// The library's version.
int ICK_DLL_BBH();

// ---- ICK_DLL.dll: electronic wallet ----------------------------------------------------
// Both: ICK_DLL.dll missing from the program folder gives -1 without a message; present
// but not loadable raises "不能加载ICK_DLL.dll，请拷贝该文件到应用程序目录下！".
// SBK_YKT_ICGETINFO(hospital id, mode (2), var card information, var balance in fen);
// a missing entry gives -1.
int SbkYktGetInfo(const QString& hospitalId, int mode, QString& cardInfo, int& balance);
// SBK_YKT_ICPURCHASE with its eleven arguments in order (all after the third are outputs);
// a missing entry raises.
int SbkYktPurchase(const QString& hospitalId, int amountFen, const QString& timeStamp, QString& transaction,
                   QString& counter, int& balanceAfter, QString& unused, QString& account, QString& idNo,
                   QString& cardNo, QString& verification);

// ---- dtywzxUI.dll: drug-use review --------------------------------------------------
// dtywzxUI(command, second, text). Cannot be loaded: the missing-library box and -99; a
// missing entry or an exception in the call: ShowInfo "调用大通用药审查失败!" and -99.
int DrugReviewDtywzx(int command, int second, const QString& text);

// ---- QueryResult.dll: laboratory result query ----------------------------------------
// QueryJgFromLis(application handle, connection, eleven short strings, flag): the texts
// are passed through in order (missing ones empty). Cannot be loaded: the missing-library
// box, false; a missing entry raises; a false answer: ShowInfo "查找不到检验记录!", false.
bool QueryLisResultDll(qint64 application, const OutsideConnection& connection, const QStringList& texts, int flag);

// ---- MXBReg.dll: chronic-disease registration ----------------------------------------
// The library step of ChronicRegister (common/OutsideCalls.h, which looks at
// WsParams.YS_MXBDJ first): MXB_Reg(application handle, working connection, text, "").
// Cannot be loaded: the missing-library box, false; a missing entry raises.
bool ChronicRegisterLibrary(const QString& text);

// ---- MaternalChild.dll: maternal and child health ----------------------------------------
// CallMaternalIntF(patient id, 0, 0, employee number, working connection, application
// handle, system code), the library loaded for the call. Cannot be loaded: the plain
// message "无法载入MaternalChild.dll,请与系统管理员联系" (false); a missing entry raises.
// True when the entry was called; its result is not used.
bool CallMaternalChild(double patientId, double empNo, const QString& systemCode);

// ---- LIS_LABADD_In.dll: the laboratory add-in (LisLabAddIn.h) -------------------------
// Creates the add-in, calls its getloadlabbrow with the text, deletes it and unloads the
// library. Every failure raises OutsideLibraryError with the reason: the plugin missing
// from the program folder or not loadable, the entry CreateLisLabAddIn missing or making
// no object, or the add-in's own error.
void CallLisLabAddIn(const QString& argument);

// ---- Chronicdisease.dll: chronic-disease interface ------------------------------------
// Cannot be loaded: the missing-library box (false). A missing entry or an exception in
// the call: ShowInfo "调用慢性病<entry>失败!" (false).
// CheckMXB(x, a, b, connection, application); callers pass the visit id GHID00 as x and 0, 0.
bool ChronicCheckMXB(int a, int b, double x);
// SendMXB with the same arguments; no result.
void ChronicSendMXB(int a, int b, double x);
// MBBRXXCX(connection, application, 0, 0, 0): the library's own chronic-patient query.
void ChronicQueryPatients();

// ---- HeathPrompt.dll: health-examination prompt ---------------------------------------
// CheckExistsExamHealth(A, B, WsParams.HealthRecordPromptParams (passed by the caller)):
// reply "1…" true; "0…" false; "2…" shows the rest of the reply in a plain message box
// and gives false; any other reply, a missing entry or an exception: false. Cannot be
// loaded: the missing-library box, false.
bool CheckHealthExam(const QString& A, const QString& B, const QString& promptParams);

// ---- CrisisValueCheck.dll: laboratory critical values ---------------------------------
// Conn_LISADO(working connection, screen). Exceptions (and a missing entry) give false;
// cannot be loaded: the missing-library box, false.
bool ConnectCrisisValue();
// Get_ZFLISXXX(connection, screen, CurEmpName, CurEmpNo, SystemCode, "0", application).
// The process-wide busy flag is set for the whole call; while it is set (a timer tick that
// arrives while the library processes window messages) the call does nothing and gives
// false. Exceptions and a missing entry are swallowed; cannot be loaded: the
// missing-library box. True when the library was called.
bool CheckCrisisValues(const OutsideConnection& connection, qint64 screen, const QString& empName, int empNo,
                       const QString& systemCode, const QString& flag, qint64 application);
bool CrisisValueCheckBusy();
// Holds the busy flag for its lifetime (CheckCrisisValues uses it; the flag is restored
// when the scope ends, also by an exception).
class CrisisValueBusyScope {
public:
    CrisisValueBusyScope();
    ~CrisisValueBusyScope();
    CrisisValueBusyScope(const CrisisValueBusyScope&) = delete;
    CrisisValueBusyScope& operator=(const CrisisValueBusyScope&) = delete;

private:
    bool m_previous;
};

// ---- DLL_JCZLYY.dll: exam appointment ---------------------------------------------------
// JCZLYY_BYDLL(application handle, working connection, CurEmpNo, CurEmpName, "0", text);
// its result is not used. Cannot be loaded: plain message
// "无法载入DLL_JCZLYY.dll,请与系统管理员联系"; a missing entry raises.
void JczlyyByDll(const QString& text);

// ---- Jwggwsjk5.dll: public-health registrations ---------------------------------------
// Each wrapper (connection, patient id BRID00, registration number GHH000, application,
// employee number as text, department number as text) does nothing (false) when
// "Jwggwsjk5.dll" is not in the program folder; present but not loadable raises
// "不能加载Jwggwsjk5.dll，请拷贝该文件到应用程序目录下！"; a missing entry raises. True when
// the entry was called.
bool JwRegister(const char* entry, const OutsideConnection& connection, const QString& patientId,
                const QString& registrationNo, qint64 application, const QString& empNo, const QString& deptNo);
bool JwRegisterGXYDJ(const OutsideConnection& connection, const QString& patientId, const QString& registrationNo,
                     qint64 application, const QString& empNo, const QString& deptNo);
bool JwRegisterTNBDJ(const OutsideConnection& connection, const QString& patientId, const QString& registrationNo,
                     qint64 application, const QString& empNo, const QString& deptNo);
bool JwRegisterNXGDJ(const OutsideConnection& connection, const QString& patientId, const QString& registrationNo,
                     qint64 application, const QString& empNo, const QString& deptNo);
bool JwRegisterGXBDJ(const OutsideConnection& connection, const QString& patientId, const QString& registrationNo,
                     qint64 application, const QString& empNo, const QString& deptNo);
bool JwRegisterEXZLDJ(const OutsideConnection& connection, const QString& patientId, const QString& registrationNo,
                      qint64 application, const QString& empNo, const QString& deptNo);
bool JwRegisterMZFBDJ(const OutsideConnection& connection, const QString& patientId, const QString& registrationNo,
                      qint64 application, const QString& empNo, const QString& deptNo);
bool JwRegisterZXJSJBDJ(const OutsideConnection& connection, const QString& patientId, const QString& registrationNo,
                        qint64 application, const QString& empNo, const QString& deptNo);

// ---- LisRslt<n>.dll / PACSRslt<n>.dll: the library step of ShowExamResult ---------------
// ShowExamResult (common/OutsideCalls.h) finds the department's interface code and the
// request's row of VW_YS_JCJYD0; this step builds the viewer call from them.
struct ExamResultRow {  // the columns of VW_YS_JCJYD0 that the viewers get
    QString YJDJH0, BRID00, MZZYBZ, ZYHGHH, ZYGHID, YJKSBH, ZXKS01, JKBH01, JCLBMC, JCLBWZ;
};
struct ExamResultCall {
    QString kind;  // "0" image-text report, "1" image browse, "2" lab report
    ExamResultRow row;
    QString deptInterfaceCode;  // JKBH01 of BM_BMBM00 for CurDeptNo
    QString lisVendor;          // WsParams.XT_LISCJDM: n of "LisRslt" + n + ".dll"
    QString pacsVendor;         // WsParams.XT_PACSCJDM: n of "PACSRslt" + n + ".dll"
    QString lisReportAddress;   // WsParams.YS_LISBGWZ
    QString pacsReportAddress;  // WsParams.YS_PACSTWBGWZ
    QString pacsImageAddress;   // WsParams.YS_PACSTXLLWZ
    QString deptNo;             // CurDeptNo
    QString empNo;              // CurEmpNo
    QString cardNo;             // CurCardNo
};
// Kind "0"/"1": category "3" (imaging); "2": category "4" (laboratory); else empty.
QString ExamResultCategory(const QString& kind);
// The nine texts of QueryLisResult (category "4").
QStringList LisResultViewerTexts(const ExamResultCall& call);
// The ten texts of QueryPacsResult1 (category "3").
QStringList PacsResultViewerTexts(const ExamResultCall& call);
// Calls the viewer library of the call's category with the application handle and the
// working connection. Cannot be loaded: plain message "无法载入LisRslt" + n +
// ".dll,请与系统管理员联系" (PACSRslt for imaging), false; a missing entry raises. True when
// the viewer was called; false for an unknown kind.
bool ShowExamResultLibrary(const ExamResultCall& call);

// ---- ZhifangLisIntf.dll: laboratory results ---------------------------------------------
// QueryJyResult(a, b, c) ("", "", "" from the main window), only when "Result.ini" exists in
// the program folder (false otherwise). Cannot be loaded: the missing-library box, false;
// a missing entry raises. True when the library was called.
bool QueryJyResult(const QString& a = {}, const QString& b = {}, const QString& c = {});

// ---- publicdll.dll: common modules --------------------------------------------------------
// dll_public(module name, the six SessionVars fields in order, working connection,
// application, screen). A missing library or entry does nothing (false); an exception in
// the call shows "dll_public   Error!" (false). True when the call returned normally.
bool CallPublicModule(const QString& moduleName);

// ---- EraseTempFile.dll: scratch-file clean-up (EraseTempFiles) ---------------
// When the library's file exists in Folder: loaded from there (cannot be loaded: raises
// "不能加载EraseTempFile.dll，请拷贝该文件到应用程序目录下！"; missing entry
// DelDirFromFileType raises); the result is DelDirFromFileType(Folder, Masks). Without the
// file: false. The start routine passes the program folder and "*.DB;*.MB".
bool EraseTempFiles(const QString& folder, const QString& masks);
