/*
 * Wraps entries of outside libraries as functions with Qt types. A wrapper loads its library into
 * a local object, looks the entry up by name, passes texts as UTF-8 and calls through invoke; the
 * library object goes when the wrapper returns, so nothing that points into the library may
 * outlive the call. The wrappers differ in how they report trouble: a message box, a plain failure
 * value, or an OutsideLibraryError that reaches the caller. The window handle and the crisis busy
 * flag are state shared between calls, and the handle has to be set before the wrappers that pass
 * it on are used.
 */
#include "outside/OutsideLibraries.h"
#include "login/ProgramSettings.h"
#include "outside/LisLabAddIn.h"

#include <memory>

#include "outside/OutsideLibrary.h"
#include "outside/OutsideLibraryAbi.h"
#include "outside/ReviewCalls.h"
#include "db/DataModule.h"
#include "login/MessageBoxes.h"
#include "core/ProgramFolder.h"
#include "login/Session.h"

#include <QByteArray>
#include <QFileInfo>
#include <array>

namespace {

// Size of a text output buffer, terminating zero included (texts are UTF-8, so a short
// string of 255 single-byte characters may need up to three times as many bytes).
constexpr int kTextCapacity = 1024;

QByteArray u8(const QString& s)
{
    return s.toUtf8();
}

// The first N texts as UTF-8 for one call, a missing text as an empty one.
template <std::size_t N> std::array<QByteArray, N> u8Texts(const QStringList& texts)
{
    std::array<QByteArray, N> out;
    // QStringList::value gives an empty string past the end instead of failing. Texts beyond N are
    // dropped without notice, so N has to match the entry's parameter count.
    for (std::size_t i = 0; i < N; ++i)
        out[i] = u8(texts.value(qsizetype(i)));
    return out;
}

// A text output buffer of the given capacity, filled with `fill` characters up to its
// end when fill is set (ICK_DKH), else zeros.
QByteArray outBuffer(int capacity, char fill = 0, int fillLength = 0)
{
    QByteArray b(capacity, '\0');
    // The last byte is never filled: with a capacity of 141 and 140 fill characters, bytes 0 to
    // 139 get the character and byte 140 stays zero.
    for (int i = 0; i < fillLength && i < capacity - 1; ++i)
        b[i] = fill;
    return b;
}

// The zero-terminated text of a buffer an entry wrote (the zero is forced at the end).
QString fromBuffer(QByteArray& b)
{
    // Without this test an empty buffer would be written at index -1 below.
    if (b.isEmpty())
        return {};
    // An entry that used the buffer to its last byte loses that byte, but reading stops inside the
    // buffer.
    b[b.size() - 1] = '\0';
    return QString::fromUtf8(b.constData(), int(qstrnlen(b.constData(), size_t(b.size()))));
}

// The MzysConnection of a call, with its texts kept alive for the call.
class ConnectionArg {
public:
    // The texts are converted first and the pointers taken afterwards. m_conn points into the byte
    // arrays, so these must not change later, and the object has to outlive the call that gets its
    // address.
    explicit ConnectionArg(const OutsideConnection& c)
        : m_service(u8(c.service)), m_database(u8(c.database)), m_user(u8(c.user))
    {
        m_conn.service = m_service.constData();
        m_conn.database = m_database.constData();
        m_conn.user = m_user.constData();
    }
    const MzysConnection* get() const { return &m_conn; }

private:
    QByteArray m_service, m_database, m_user;
    // The braces zero any member the constructor does not set.
    MzysConnection m_conn{};
};

// Loads a library that must be present for its "cannot be loaded: exception"
// wrappers: false when its file is not in the folder; raises when it is but does not load.
bool loadPresentOrRaise(OutsideLibrary& lib, const QString& folder = {})
{
    // A missing file is a quiet false, which leaves it to the wrapper to choose its own answer.
    if (!OutsideLibraryExists(lib.name(), folder))
        return false;
    // Loading goes by the folder the library object was built with; the parameter only steers the
    // existence test. Both have to name the same place, as they do in EraseTempFiles.
    if (!lib.load())
        throw OutsideLibraryError(QStringLiteral("不能加载") + lib.name() +
                                  QStringLiteral("，请拷贝该文件到应用程序目录下！"));
    return true;
}

// Loads a library for a wrapper that reports a missing one with the missing-library box.
bool loadOrShowMissing(OutsideLibrary& lib)
{
    if (lib.load())
        return true;
    ShowMissingLibraryBox(lib.name());
    return false;
}

const QString kIckDll = QStringLiteral("ICK_DLL.dll");

// Stays 0 until SetOutsideWindowHandle is called, and is passed to the libraries as it stands.
qint64 g_windowHandle = 0;
// Changed only through CrisisValueBusyScope, which puts the earlier value back.
bool g_crisisBusy = false;

}  // namespace

// ---- plain values ----------------------------------------------------------------------

OutsideConnection OutsideConnectionOf(const DbSession& session)
{
    // Only the service, database and user name are taken over; no other connection parameter goes
    // into the result.
    const DbConnectParams& p = session.params();
    return OutsideConnection{p.service, p.database, p.user};
}

OutsideConnection WorkingConnection()
{
    // Without the database module the connection is empty. ConnectionArg then still hands out
    // pointers to empty texts and not null pointers.
    if (!frmDB)
        return {};
    return OutsideConnectionOf(frmDB->DBHis);
}

qint64 OutsideWindowHandle()
{
    return g_windowHandle;
}

void SetOutsideWindowHandle(qint64 handle)
{
    g_windowHandle = handle;
}

// ---- ICK_DLL.dll -------------------------------------------------------------------------

int ICK_DKH(const QString& mode, int port, const QString& readerModel, const QString& cardType, QString& cardNo,
            QString& innerNo)
{
    // When the library does not load, the result is -1 and both output texts keep what the caller
    // had in them. A missing entry raises.
    OutsideLibrary lib(kIckDll);
    if (!loadOrShowMissing(lib))
        return -1;
    auto fn = lib.requireEntry<ICK_DKH_Fn>("ICK_DKH");
    constexpr int kFill = 140;
    constexpr int kCapacity = kFill + 1;
    // The buffers arrive full of '0' characters, so the entry has to end its text with a zero
    // byte. "12345" written without one would be read back followed by the 135 '0' characters left
    // over.
    QByteArray card = outBuffer(kCapacity, '0', kFill);
    QByteArray inner = outBuffer(kCapacity, '0', kFill);
    // The temporaries made by u8 live until the whole statement is done, so their pointers hold
    // during the call. Moving one into a pointer variable beforehand would leave it dangling.
    const int code = lib.invoke("ICK_DKH", fn, u8(mode).constData(), port, u8(readerModel).constData(),
                                u8(cardType).constData(), card.data(), inner.data(), kCapacity);
    // The outputs are taken over whatever the code is, so a caller has to look at the code before
    // using them.
    cardNo = fromBuffer(card);
    innerNo = fromBuffer(inner);
    return code;
}

int CK_DKH(const QString& mode, const QString& cardType, const QString& swiped, QString& decoded, int maxLength)
{
    OutsideLibrary lib(kIckDll);
    if (!loadOrShowMissing(lib))
        return -1;
    auto fn = lib.requireEntry<CK_DKH_Fn>("CK_DKH");
    // One byte is added for the terminating zero. A negative length counts as 0, which leaves a
    // buffer of one byte and thus an empty result. The length is in UTF-8 bytes, not characters.
    const int capacity = qMax(maxLength, 0) + 1;
    QByteArray out = outBuffer(capacity);
    const int code = lib.invoke("CK_DKH", fn, u8(mode).constData(), u8(cardType).constData(), u8(swiped).constData(),
                                out.data(), capacity);
    decoded = fromBuffer(out);
    return code;
}

QString ICK_ErrorString(int code, const QString& readerModel, const QString& cardType)
{
    OutsideLibrary lib(kIckDll);
    // Gives an empty text without a box when the library does not load, unlike ICK_DKH and CK_DKH.
    if (!lib.load())
        return {};
    auto fn = lib.requireEntry<ICK_ErrorString_Fn>("ICK_ErrorString");
    QByteArray out = outBuffer(kTextCapacity);
    lib.invoke("ICK_ErrorString", fn, out.data(), code, u8(readerModel).constData(), u8(cardType).constData(),
               kTextCapacity);
    return fromBuffer(out);
}

int ICK_DLL_BBH()
{
    OutsideLibrary lib(kIckDll);
    if (!loadOrShowMissing(lib))
        return -1;
    auto fn = lib.requireEntry<ICK_DLL_BBH_Fn>("ICK_DLL_BBH");
    // The entry's answer is passed on unchanged, so -1 is told from a missing library only by the
    // box shown in that case.
    return lib.invoke("ICK_DLL_BBH", fn);
}

int SbkYktGetInfo(const QString& hospitalId, int mode, QString& cardInfo, int& balance)
{
    OutsideLibrary lib(kIckDll);
    // No box here: a missing file gives -1, while a file that is there but does not load raises.
    if (!loadPresentOrRaise(lib))
        return -1;
    // entry gives null where requireEntry would raise, so a library without this function answers
    // -1 and leaves the caller's outputs alone.
    auto fn = lib.entry<SBK_YKT_ICGETINFO_Fn>("SBK_YKT_ICGETINFO");
    if (!fn)
        return -1;
    QByteArray info = outBuffer(kTextCapacity);
    // The balance goes in as well as out: the entry sees the caller's value, which also survives
    // when the entry writes nothing. An exception leaves the caller's variable untouched.
    int cents = balance;
    const int code =
        lib.invoke("SBK_YKT_ICGETINFO", fn, u8(hospitalId).constData(), mode, info.data(), &cents, kTextCapacity);
    cardInfo = fromBuffer(info);
    balance = cents;
    return code;
}

int SbkYktPurchase(const QString& hospitalId, int amountFen, const QString& timeStamp, QString& transaction,
                   QString& counter, int& balanceAfter, QString& unused, QString& account, QString& idNo,
                   QString& cardNo, QString& verification)
{
    OutsideLibrary lib(kIckDll);
    if (!loadPresentOrRaise(lib))
        return -1;
    // Unlike in SbkYktGetInfo, a library without this entry raises instead of giving -1.
    auto fn = lib.requireEntry<SBK_YKT_ICPURCHASE_Fn>("SBK_YKT_ICPURCHASE");
    std::array<QByteArray, 7> out;
    for (QByteArray& b : out)
        b = outBuffer(kTextCapacity);
    int after = balanceAfter;
    // The balance pointer sits between the second and the third text buffer. The order of the
    // buffers here and of the assignments below has to stay in step, as the compiler cannot tell
    // one text from another.
    const int code = lib.invoke("SBK_YKT_ICPURCHASE", fn, u8(hospitalId).constData(), amountFen,
                                u8(timeStamp).constData(), out[0].data(), out[1].data(), &after, out[2].data(),
                                out[3].data(), out[4].data(), out[5].data(), out[6].data(), kTextCapacity);
    // Reached only when the call returned. After an exception all of the caller's outputs are as
    // they were.
    transaction = fromBuffer(out[0]);
    counter = fromBuffer(out[1]);
    balanceAfter = after;
    unused = fromBuffer(out[2]);
    account = fromBuffer(out[3]);
    idNo = fromBuffer(out[4]);
    cardNo = fromBuffer(out[5]);
    verification = fromBuffer(out[6]);
    return code;
}

// ---- dtywzxUI.dll -------------------------------------------------------------------------

int DrugReviewDtywzx(int command, int second, const QString& text)
{
    // A review call of a save may still run in the client: nothing goes to it meanwhile.
    if (ReviewServiceBusy(QString::fromLatin1(DtServiceName)))
        return -99;
    OutsideLibrary lib(QStringLiteral("dtywzxUI.dll"));
    if (!loadOrShowMissing(lib))
        return -99;
    // The value -99 covers three cases: a busy service, with no box from here; a library that does
    // not load, with the missing-library box; and a failed call or missing entry, with the box
    // below.
    try {
        auto fn = lib.requireEntry<dtywzxUI_Fn>("dtywzxUI");
        return lib.invoke("dtywzxUI", fn, command, second, u8(text).constData());
    } catch (const OutsideLibraryError&) {
        ShowInfo(QStringLiteral("调用大通用药审查失败!"));
        return -99;
    }
}

// ---- QueryResult.dll ------------------------------------------------------------------------

bool QueryLisResultDll(qint64 application, const OutsideConnection& connection, const QStringList& texts, int flag)
{
    OutsideLibrary lib(QStringLiteral("QueryResult.dll"));
    if (!loadOrShowMissing(lib))
        return false;
    auto fn = lib.requireEntry<QueryJgFromLis_Fn>("QueryJgFromLis");
    // The converted texts and the connection are named locals because the pointers passed below
    // lead into them and have to last through the call.
    const auto s = u8Texts<11>(texts);
    const ConnectionArg conn(connection);
    const int found =
        lib.invoke("QueryJgFromLis", fn, MzysWindowId(application), conn.get(), s[0].constData(), s[1].constData(),
                   s[2].constData(), s[3].constData(), s[4].constData(), s[5].constData(), s[6].constData(),
                   s[7].constData(), s[8].constData(), s[9].constData(), s[10].constData(), flag);
    // A zero answer is reported to the user here, so the caller need not show a message of its
    // own. An exception from the entry is not caught.
    if (!found) {
        ShowInfo(QStringLiteral("查找不到检验记录!"));
        return false;
    }
    return true;
}

// ---- MXBReg.dll -----------------------------------------------------------------------------

bool ChronicRegisterLibrary(const QString& text)
{
    OutsideLibrary lib(QStringLiteral("MXBReg.dll"));
    if (!loadOrShowMissing(lib))
        return false;
    auto fn = lib.requireEntry<MXB_Reg_Fn>("MXB_Reg");
    // The connection returned by WorkingConnection is a temporary that is gone after this line.
    // That does no harm, as ConnectionArg keeps its own UTF-8 copies.
    const ConnectionArg conn(WorkingConnection());
    return lib.invoke("MXB_Reg", fn, MzysWindowId(OutsideWindowHandle()), conn.get(), u8(text).constData(), "") != 0;
}

// ---- MaternalChild.dll -------------------------------------------------------------------------

bool CallMaternalChild(double patientId, double empNo, const QString& systemCode)
{
    OutsideLibrary lib(QStringLiteral("MaternalChild.dll"));
    // Shows its own wording instead of the shared missing-library box, and does so both for an
    // absent file and for one that does not load.
    if (!lib.load()) {
        ShowMsgBox(QStringLiteral("无法载入MaternalChild.dll,请与系统管理员联系"), IMessageBoxes::Plain);
        return false;
    }
    auto fn = lib.requireEntry<CallMaternalIntF_Fn>("CallMaternalIntF");
    const ConnectionArg conn(WorkingConnection());
    const QByteArray system = u8(systemCode);
    lib.invoke("CallMaternalIntF", fn, patientId, int64_t(0), int64_t(0), empNo, conn.get(),
               MzysWindowId(OutsideWindowHandle()), system.constData());
    // True says that the entry was called. Its own answer, if it gives one, is not looked at.
    return true;
}

// ---- LIS_LABADD_In.dll --------------------------------------------------------------------------

void CallLisLabAddIn(const QString& argument)
{
    const QString name = QStringLiteral("LIS_LABADD_In.dll");
    OutsideLibrary lib(name);
    // This wrapper shows no box: its failures leave as OutsideLibraryError, with separate texts
    // for an absent file and for one that does not load, the latter with the loader's reason.
    if (!lib.load()) {
        if (!OutsideLibraryExists(name))
            throw OutsideLibraryError(QStringLiteral("缺少文件") + name);
        throw OutsideLibraryError(QStringLiteral("无法载入文件") + name + QStringLiteral(": ") + lib.errorString());
    }
    // The library object is declared before the add-in object, so when an exception leaves this
    // function the add-in is deleted first, while its code is still loaded.
    auto create = lib.requireEntry<CreateLisLabAddIn_Fn>("CreateLisLabAddIn");
    // The object lives in the library: it goes before the library is unloaded.
    std::unique_ptr<ILisLabAddIn> addIn(lib.invoke("CreateLisLabAddIn", create));
    if (!addIn)
        throw OutsideLibraryError(QStringLiteral("检验插件") + name + QStringLiteral("没有创建对象clsinidb"));
    const QByteArray text = argument.toUtf8();
    // The method is called through invoke like the plain entries, so an exception from the plugin
    // takes the same route as theirs.
    lib.invoke("getloadlabbrow", [&] { addIn->getloadlabbrow(text.constData()); });
    // Deletes the object through invoke too, instead of leaving it to the end of the scope. When
    // the method above threw, the unique_ptr deletes it during unwinding.
    lib.invoke("~clsinidb", [&] { addIn.reset(); });
}

// ---- Chronicdisease.dll -----------------------------------------------------------------------

namespace {
const QString kChronicDll = QStringLiteral("Chronicdisease.dll");

// Runs one entry of Chronicdisease.dll; a missing entry or an exception in the call shows
// "调用慢性病<entry>失败!". False when the library was missing or the call failed.
template <class F, class Call> bool callChronic(const char* entryName, Call call)
{
    // The library lives only as long as this function. The callback gets it and the entry as
    // parameters and must not keep either.
    OutsideLibrary lib(kChronicDll);
    if (!loadOrShowMissing(lib))
        return false;
    try {
        auto fn = lib.requireEntry<F>(entryName);
        // The callback runs inside the try, so an OutsideLibraryError from the call is reported
        // like a missing entry.
        return call(lib, fn);
    } catch (const OutsideLibraryError&) {
        ShowInfo(QStringLiteral("调用慢性病%1失败!").arg(QString::fromLatin1(entryName)));
        return false;
    }
}
}  // namespace

bool ChronicCheckMXB(int a, int b, double x)
{
    // False has two meanings: the entry answered zero, or the call did not take place or failed,
    // in which case a box was already shown.
    return callChronic<CheckMXB_Fn>("CheckMXB", [&](OutsideLibrary& lib, CheckMXB_Fn fn) {
        const ConnectionArg conn(WorkingConnection());
        // The entry takes the double first and the two integers after it, another order than this
        // function's own parameters.
        return lib.invoke("CheckMXB", fn, x, a, b, conn.get(), MzysWindowId(OutsideWindowHandle())) != 0;
    });
}

void ChronicSendMXB(int a, int b, double x)
{
    callChronic<SendMXB_Fn>("SendMXB", [&](OutsideLibrary& lib, SendMXB_Fn fn) {
        const ConnectionArg conn(WorkingConnection());
        lib.invoke("SendMXB", fn, x, a, b, conn.get(), MzysWindowId(OutsideWindowHandle()));
        // Only satisfies callChronic, which needs a bool; the result is dropped, and the user
        // learns of a failure from the box.
        return true;
    });
}

void ChronicQueryPatients()
{
    callChronic<MBBRXXCX_Fn>("MBBRXXCX", [&](OutsideLibrary& lib, MBBRXXCX_Fn fn) {
        const ConnectionArg conn(WorkingConnection());
        lib.invoke("MBBRXXCX", fn, conn.get(), MzysWindowId(OutsideWindowHandle()), 0, 0, 0);
        return true;
    });
}

// ---- HeathPrompt.dll ------------------------------------------------------------------------

bool CheckHealthExam(const QString& A, const QString& B, const QString& promptParams)
{
    OutsideLibrary lib(QStringLiteral("HeathPrompt.dll"));
    if (!loadOrShowMissing(lib))
        return false;
    // Declared outside the try so that the answer is judged after the library call, and an error
    // in the call ends in a quiet false.
    QString reply;
    try {
        auto fn = lib.requireEntry<CheckExistsExamHealth_Fn>("CheckExistsExamHealth");
        QByteArray out = outBuffer(kTextCapacity);
        lib.invoke("CheckExistsExamHealth", fn, u8(A).constData(), u8(B).constData(), u8(promptParams).constData(),
                   out.data(), kTextCapacity);
        reply = fromBuffer(out);
    } catch (const OutsideLibraryError&) {
        return false;
    }
    // The first character decides and the rest is the message: "1" gives true, "2abc" shows "abc"
    // and gives false, and an empty or other reply gives false without a box.
    if (reply.startsWith(u'1'))
        return true;
    if (reply.startsWith(u'2'))
        ShowMsgBox(reply.mid(1), IMessageBoxes::Plain);
    return false;
}

// ---- CrisisValueCheck.dll --------------------------------------------------------------------

namespace {
const QString kCrisisDll = QStringLiteral("CrisisValueCheck.dll");
}

bool CrisisValueCheckBusy()
{
    return g_crisisBusy;
}

// Remembers the earlier value so that scopes can nest. An outer scope saves false and an inner one
// saves true; when the inner one ends the flag stays true, and only the end of the outer one
// clears it.
CrisisValueBusyScope::CrisisValueBusyScope() : m_previous(g_crisisBusy)
{
    g_crisisBusy = true;
}

CrisisValueBusyScope::~CrisisValueBusyScope()
{
    g_crisisBusy = m_previous;
}

bool ConnectCrisisValue()
{
    OutsideLibrary lib(kCrisisDll);
    // Only a library that does not load shows a box. A missing entry, a failed call and a zero
    // answer all give false without a message.
    if (!loadOrShowMissing(lib))
        return false;
    try {
        auto fn = lib.requireEntry<Conn_LISADO_Fn>("Conn_LISADO");
        const ConnectionArg conn(WorkingConnection());
        return lib.invoke("Conn_LISADO", fn, conn.get(), MzysWindowId(OutsideWindowHandle())) != 0;
    } catch (const OutsideLibraryError&) {
        return false;
    }
}

bool CheckCrisisValues(const OutsideConnection& connection, qint64 screen, const QString& empName, int empNo,
                       const QString& systemCode, const QString& flag, qint64 application)
{
    // A call that arrives while a busy scope is alive, such as one from events handled during the
    // library's call, is turned away before anything is loaded.
    if (g_crisisBusy)
        return false;
    // Has to be a named object, as an unnamed temporary would clear the flag again at once. It
    // stands before the library, so the flag is released only after the library object is gone.
    const CrisisValueBusyScope busy;
    OutsideLibrary lib(kCrisisDll);
    if (!loadOrShowMissing(lib))
        return false;
    try {
        auto fn = lib.requireEntry<Get_ZFLISXXX_Fn>("Get_ZFLISXXX");
        const ConnectionArg conn(connection);
        lib.invoke("Get_ZFLISXXX", fn, conn.get(), MzysWindowId(screen), u8(empName).constData(), empNo,
                   u8(systemCode).constData(), u8(flag).constData(), MzysWindowId(application));
    } catch (const OutsideLibraryError& e) {
        // A failed call is only logged, and the function still gives true: the answer says that
        // the library was loaded and the check attempted, not how it went.
        qWarning().noquote() << e.text();
    }
    return true;
}

// ---- DLL_JCZLYY.dll ------------------------------------------------------------------------------

void JczlyyByDll(const QString& text)
{
    const QString name = QStringLiteral("DLL_JCZLYY.dll");
    OutsideLibrary lib(name);
    // A library that does not load is shown to the user and ends the function; a missing entry
    // raises instead and reaches the caller.
    if (!lib.load()) {
        ShowMsgBox(QStringLiteral("无法载入DLL_JCZLYY.dll,请与系统管理员联系"), IMessageBoxes::Plain);
        return;
    }
    auto fn = lib.requireEntry<JCZLYY_BYDLL_Fn>("JCZLYY_BYDLL");
    const ConnectionArg conn(WorkingConnection());
    // The window handle comes before the connection here, while other entries take the two the
    // other way round. The order belongs to the entry's signature.
    lib.invoke("JCZLYY_BYDLL", fn, MzysWindowId(OutsideWindowHandle()), conn.get(), Login().CurEmpNo,
               u8(Login().CurEmpName).constData(), "0", u8(text).constData());
}

// ---- Jwggwsjk5.dll ------------------------------------------------------------------------------

bool JwRegister(const char* entry, const OutsideConnection& connection, const QString& patientId,
                const QString& registrationNo, qint64 application, const QString& empNo, const QString& deptNo)
{
    OutsideLibrary lib(QStringLiteral("Jwggwsjk5.dll"));
    if (!loadPresentOrRaise(lib))
        return false;
    // The caller chooses the entry by name, and the entries reached this way share one signature.
    // A name the library does not have raises.
    auto fn = lib.requireEntry<JwRegister_Fn>(entry);
    const ConnectionArg conn(connection);
    lib.invoke(entry, fn, conn.get(), u8(patientId).constData(), u8(registrationNo).constData(),
               MzysWindowId(application), u8(empNo).constData(), u8(deptNo).constData());
    // False stands for an absent file only. True says that the call returned, not that a
    // registration was made.
    return true;
}

// The macro token serves twice: GXYDJ makes the function JwRegisterGXYDJ and, turned into a
// string, the entry name "GXYDJ". It therefore has to be spelled exactly as the library exports
// it.
#define MZYS_JW_REGISTER(ENTRY)                                                                                        \
    bool JwRegister##ENTRY(const OutsideConnection& connection, const QString& patientId,                              \
                           const QString& registrationNo, qint64 application, const QString& empNo,                    \
                           const QString& deptNo)                                                                      \
    {                                                                                                                  \
        return JwRegister(#ENTRY, connection, patientId, registrationNo, application, empNo, deptNo);                  \
    }
MZYS_JW_REGISTER(GXYDJ)
MZYS_JW_REGISTER(TNBDJ)
MZYS_JW_REGISTER(NXGDJ)
MZYS_JW_REGISTER(GXBDJ)
MZYS_JW_REGISTER(EXZLDJ)
MZYS_JW_REGISTER(MZFBDJ)
MZYS_JW_REGISTER(ZXJSJBDJ)
#undef MZYS_JW_REGISTER

// ---- LisRslt<n>.dll / PACSRslt<n>.dll -------------------------------------------------------------

QString ExamResultCategory(const QString& kind)
{
    // Kinds "0" and "1" lead to the PACS viewer and "2" to the laboratory viewer. The empty result
    // for other kinds tells ShowExamResultLibrary to stop.
    if (kind == QLatin1String("0") || kind == QLatin1String("1"))
        return QStringLiteral("3");
    if (kind == QLatin1String("2"))
        return QStringLiteral("4");
    return {};
}

QStringList LisResultViewerTexts(const ExamResultCall& c)
{
    const ExamResultRow& r = c.row;
    // The texts are passed by position: six shared ones, then three that depend on the vendor,
    // which makes the nine that ShowExamResultLibrary converts. One too few would be padded with
    // an empty text and not noticed.
    QStringList t{r.BRID00, r.ZYHGHH, r.MZZYBZ, c.lisReportAddress, r.YJDJH0, r.JKBH01};
    if (c.lisVendor == QLatin1String("0"))
        t << c.deptNo << r.YJKSBH << c.empNo;
    else
        t << c.deptInterfaceCode << r.ZXKS01 << c.cardNo;
    return t;
}

QStringList PacsResultViewerTexts(const ExamResultCall& c)
{
    const ExamResultRow& r = c.row;
    QString address;
    // For kind "0" the row's own address wins and the general report address fills in when it is
    // empty. Other kinds use the image address, whatever the row holds.
    if (c.kind == QLatin1String("0"))
        address = r.JCLBWZ.isEmpty() ? c.pacsReportAddress : r.JCLBWZ;
    else
        address = c.pacsImageAddress;
    // Ten texts in the order QueryPacsResult1 takes them; the count has to agree with the
    // u8Texts<10> in ShowExamResultLibrary.
    return {r.BRID00, r.ZYHGHH, r.MZZYBZ, address, r.YJDJH0, r.JKBH01, r.JCLBMC, c.deptInterfaceCode,
            r.ZXKS01, c.cardNo};
}

bool ShowExamResultLibrary(const ExamResultCall& call)
{
    const QString category = ExamResultCategory(call.kind);
    if (category.isEmpty())
        return false;
    const bool lab = category == QLatin1String("4");
    const QString stem = lab ? QStringLiteral("LisRslt") : QStringLiteral("PACSRslt");
    // The vendor becomes part of the file name: kind "2" with laboratory vendor "1" loads
    // LisRslt1.dll, and kind "0" with PACS vendor "3" loads PACSRslt3.dll. An empty vendor gives
    // the bare stem.
    const QString name = stem + (lab ? call.lisVendor : call.pacsVendor) + QStringLiteral(".dll");
    OutsideLibrary lib(name);
    if (!lib.load()) {
        ShowMsgBox(QStringLiteral("无法载入") + name + QStringLiteral(",请与系统管理员联系"), IMessageBoxes::Plain);
        return false;
    }
    const ConnectionArg conn(WorkingConnection());
    const MzysWindowId app = OutsideWindowHandle();
    if (lab) {
        auto fn = lib.requireEntry<QueryLisResult_Fn>("QueryLisResult");
        // The list is converted into a named array first, as the pointers in the call below lead
        // into that array.
        const QStringList texts = LisResultViewerTexts(call);
        const auto s = u8Texts<9>(texts);
        lib.invoke("QueryLisResult", fn, app, conn.get(), s[0].constData(), s[1].constData(), s[2].constData(),
                   s[3].constData(), s[4].constData(), s[5].constData(), s[6].constData(), s[7].constData(),
                   s[8].constData());
    } else {
        auto fn = lib.requireEntry<QueryPacsResult1_Fn>("QueryPacsResult1");
        const QStringList texts = PacsResultViewerTexts(call);
        const auto s = u8Texts<10>(texts);
        lib.invoke("QueryPacsResult1", fn, app, conn.get(), s[0].constData(), s[1].constData(), s[2].constData(),
                   s[3].constData(), s[4].constData(), s[5].constData(), s[6].constData(), s[7].constData(),
                   s[8].constData(), s[9].constData());
    }
    // True says that the viewer's entry was called and returned; whether it found a result is not
    // known here.
    return true;
}

// ---- ZhifangLisIntf.dll ---------------------------------------------------------------------------

bool QueryJyResult(const QString& a, const QString& b, const QString& c)
{
    // Without Result.ini in the program folder the query is skipped quietly, before the library is
    // touched. Only the file's presence is tested here, not its content.
    if (!QFileInfo(ProgramFile(QStringLiteral("Result.ini"))).isFile())
        return false;
    OutsideLibrary lib(QStringLiteral("ZhifangLisIntf.dll"));
    if (!loadOrShowMissing(lib))
        return false;
    auto fn = lib.requireEntry<QueryJyResult_Fn>("QueryJyResult");
    lib.invoke("QueryJyResult", fn, u8(a).constData(), u8(b).constData(), u8(c).constData());
    return true;
}

// ---- publicdll.dll -----------------------------------------------------------------------------------

bool CallPublicModule(const QString& moduleName)
{
    OutsideLibrary lib(QStringLiteral("publicdll.dll"));
    // A library that does not load and a missing entry both give false without a box; only a
    // failing call is shown to the user.
    if (!lib.load())
        return false;
    auto fn = lib.entry<dll_public_Fn>("dll_public");
    if (!fn)
        return false;
    // A reference and not a copy, so the call below passes the session values as they are at that
    // moment.
    const Tallvar& v = Program().SessionVars;
    const ConnectionArg conn(WorkingConnection());
    const MzysWindowId window = OutsideWindowHandle();
    try {
        // The same window handle fills the last two parameters.
        lib.invoke("dll_public", fn, u8(moduleName).constData(), u8(v.EmpName).constData(), u8(v.CardNo).constData(),
                   v.EmpNo, u8(v.HospitalName).constData(), u8(v.DeptName).constData(), v.DeptNo, conn.get(), window,
                   window);
    } catch (const OutsideCallError&) {
        ShowMsgBox(QStringLiteral("dll_public   Error!"), IMessageBoxes::Plain);
        return false;
    }
    return true;
}

// ---- EraseTempFile.dll --------------------------------------------------------------------------------

bool EraseTempFiles(const QString& folder, const QString& masks)
{
    // The folder serves twice: the library is loaded from it, and its path is what the entry is
    // given to work on.
    OutsideLibrary lib(QStringLiteral("EraseTempFile.dll"), folder);
    if (!loadPresentOrRaise(lib, folder))
        return false;
    auto fn = lib.requireEntry<DelDirFromFileType_Fn>("DelDirFromFileType");
    // False can mean an absent library file as well as a zero answer from the entry. A file that
    // does not load, or one without the entry, raises.
    return lib.invoke("DelDirFromFileType", fn, u8(folder).constData(), u8(masks).constData()) != 0;
}
