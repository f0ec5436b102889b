/*
 * Sends a command and a text to the DT client library and hands back its number or its reply text.
 * Both calls take one path: give up while the service is busy, load the library, find the entry,
 * run it through RunReviewCall and copy the outcome only when an answer came. What the running
 * call touches is held by copies or shared pointers, because it may outlive the function that
 * started it.
 */
#include "outside/DtService.h"
#include "outside/DrugReviewAbi.h"
#include "outside/OutsideLibrary.h"
#include "outside/OutsideLibraryAbi.h"

#include "login/MessageBoxes.h"

#include <memory>

namespace {

const QString kDtDll = QStringLiteral("dtywzxUI.dll");
constexpr int kDtReplyCapacity = 4096;

// The library loaded for one call (the box when it cannot be); null then.
std::shared_ptr<OutsideLibrary> LoadDtLibrary()
{
    // Shared, not unique: the call's lambda keeps its own copy, so the library stays loaded until
    // a late call has returned.
    auto lib = std::make_shared<OutsideLibrary>(kDtDll);
    if (!lib->load()) {
        ShowMissingLibraryBox(kDtDll);
        return nullptr;
    }
    return lib;
}

void ShowDtCallFailed()
{
    ShowInfo(QStringLiteral("调用大通用药审查失败!"));
}

}  // namespace

ReviewWait DtReviewCall(int command, const QString& text, int& result, int seconds)
{
    result = -99;
    if (ReviewServiceBusy(QString::fromLatin1(DtServiceName)))
        return ReviewWait::NoAnswer;
    std::shared_ptr<OutsideLibrary> lib = LoadDtLibrary();
    if (!lib)
        return ReviewWait::Answered;
    auto fn = lib->entry<dtywzxUI_Fn>("dtywzxUI");
    if (!fn) {
        ShowDtCallFailed();
        return ReviewWait::Answered;
    }
    // The call writes here and not into result: after NoAnswer it may still be running when the
    // caller's variable is gone.
    auto answer = std::make_shared<int>(-99);
    const QByteArray t = text.toUtf8();
    try {
        const ReviewWait wait = RunReviewCall(
            QString::fromLatin1(DtServiceName),
            [lib, fn, command, t, answer] { *answer = fn(command, 0, t.constData()); }, seconds);
        if (wait == ReviewWait::Answered)
            result = *answer;
        return wait;
    } catch (const OutsideLibraryError&) {
        ShowDtCallFailed();
        return ReviewWait::Answered;
    }
}

ReviewWait DtReviewReply(int command, const QString& text, QString& reply, int seconds)
{
    reply.clear();
    if (ReviewServiceBusy(QString::fromLatin1(DtServiceName)))
        return ReviewWait::NoAnswer;
    std::shared_ptr<OutsideLibrary> lib = LoadDtLibrary();
    if (!lib)
        return ReviewWait::Answered;
    auto fn = lib->entry<dtywzxUIReply_Fn>("dtywzxUIReply");
    if (!fn) {
        ShowDtCallFailed();
        return ReviewWait::Answered;
    }
    // Zero-filled, so a client that writes nothing leaves an empty reply.
    auto answer = std::make_shared<QByteArray>(kDtReplyCapacity, '\0');
    const QByteArray t = text.toUtf8();
    try {
        const ReviewWait wait = RunReviewCall(
            QString::fromLatin1(DtServiceName),
            [lib, fn, command, t, answer] { fn(command, 0, t.constData(), answer->data(), int(answer->size())); },
            seconds);
        if (wait == ReviewWait::Answered) {
            // Forcing the last byte to zero bounds the text at 4095 bytes even when the client
            // filled the whole buffer.
            QByteArray& b = *answer;
            b[b.size() - 1] = '\0';
            reply = QString::fromUtf8(b.constData(), int(qstrnlen(b.constData(), size_t(b.size()))));
        }
        return wait;
    } catch (const OutsideLibraryError&) {
        ShowDtCallFailed();
        return ReviewWait::Answered;
    }
}
