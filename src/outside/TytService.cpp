/*
 * Calls the kept TYT component in two ways. TytCheckDrugSecurity runs the review of a save through
 * RunReviewCall and reads the answer from a file in the exchange folder, while the window
 * functions call on the caller's own thread through TytCallText or TytCallNone. Both ways use the
 * library held by KeptTyt, and the busy mark keeps windows from opening while a review runs in it.
 * The request file must be written before the review is started, as nothing here creates it.
 */
#include "outside/TytService.h"
#include "outside/DrugReviewAbi.h"
#include "outside/OutsideLibrary.h"

#include <QDir>
#include <QFile>

namespace {

std::shared_ptr<OutsideLibrary>& KeptTyt()
{
    static std::shared_ptr<OutsideLibrary> lib;
    return lib;
}

// The kept component when a window of it may be opened now.
OutsideLibrary* TytForWindow()
{
    if (!KeptTyt() || ReviewServiceBusy(QString::fromLatin1(TytServiceName)))
        return nullptr;
    // The plain pointer holds no share in the library, so it is for use within the current call
    // and not for keeping.
    return KeptTyt().get();
}

// F is the entry's function type and has to match the entry named, since the lookup goes by name
// alone.
template <class F> void TytCallText(const char* entry, const QString& text)
{
    OutsideLibrary* lib = TytForWindow();
    if (!lib)
        return;
    auto fn = lib->requireEntry<F>(entry);
    const QByteArray t = text.toUtf8();
    lib->invoke(entry, fn, t.constData());
}

template <class F> void TytCallNone(const char* entry)
{
    OutsideLibrary* lib = TytForWindow();
    if (!lib)
        return;
    auto fn = lib->requireEntry<F>(entry);
    lib->invoke(entry, fn);
}

}  // namespace

QString TytRequestFile()
{
    const QString folder = ReviewExchangeFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("TYTCFSC_INPUT.XML"));
}

QString TytAnswerFile()
{
    const QString folder = ReviewExchangeFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("TYTCFSC_OUTPUT.XML"));
}

// With no component or no exchange folder it gives Answered with called false, so callers must
// check called before they read an empty answer as a review result. A busy service gives NoAnswer,
// also with called false.
ReviewWait TytCheckDrugSecurity(QString& answer, bool& called, int seconds)
{
    answer.clear();
    called = false;
    std::shared_ptr<OutsideLibrary> lib = KeptTyt();
    const QString answerFile = TytAnswerFile();
    if (!lib || answerFile.isEmpty())
        return ReviewWait::Answered;
    if (ReviewServiceBusy(QString::fromLatin1(TytServiceName)))
        return ReviewWait::NoAnswer;
    auto fn = lib->requireEntry<checkDrugSecurityWS_Fn>("checkDrugSecurityWS");
    // An answer left from an earlier review is never taken for this one's.
    QFile::remove(answerFile);
    called = true;
    // Starts at -1 so that nothing but a real 0 counts as success. It is shared with the thread,
    // which may write it long after this function has returned.
    auto result = std::make_shared<int>(-1);
    const QByteArray request = TytRequestFile().toUtf8();
    const QByteArray reply = answerFile.toUtf8();
    const ReviewWait wait = RunReviewCall(
        QString::fromLatin1(TytServiceName),
        [lib, fn, request, reply, result] { *result = fn(request.constData(), "1", reply.constData()); }, seconds);
    // The order of the tests matters: after NoAnswer the thread may still be writing both *result
    // and the file, so neither is touched.
    if (wait != ReviewWait::Answered || *result != 0)
        return wait;
    QFile f(answerFile);
    if (f.open(QIODevice::ReadOnly))
        answer = QString::fromUtf8(f.readAll());
    return wait;
}

void TytGetDrugAlert(const QString& lineKey)
{
    TytCallText<getDrugAlert_Fn>("getDrugAlert", lineKey);
}

void TytGetDrugAlertDetail()
{
    TytCallNone<getDrugAlertDetail_Fn>("getDrugAlertDetail");
}

void TytGetPrescription(const QString& diseaseCode)
{
    TytCallText<getPrescription_Fn>("getPrescription", diseaseCode);
}

void TytGetDrugExplain(const QString& drugCode)
{
    TytCallText<getDrugExplain_Fn>("getDrugExplain", drugCode);
}

void TytSysConfig()
{
    TytCallNone<sysConfig_Fn>("sysConfig");
}

void TytAccessIFMI(const QString& topic)
{
    TytCallText<accessIFMI_Fn>("accessIFMI", topic);
}

void TytGetPdssPrescription()
{
    TytCallNone<getPdssPrescription_Fn>("getPdssPrescription");
}

void KeepTytLibrary(std::unique_ptr<OutsideLibrary> library)
{
    KeptTyt() = std::shared_ptr<OutsideLibrary>(std::move(library));
}

void ReleaseTytLibrary()
{
    // Drops this share alone; a review still running holds its own, and the library lasts until
    // that one goes too.
    KeptTyt().reset();
}

bool TytLibraryKept()
{
    return KeptTyt() != nullptr;
}
