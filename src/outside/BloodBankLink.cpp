/*
 * Passes 23 texts to one entry of an outside library and returns its answer, or a text naming the
 * step that failed.
 */
#include "outside/BloodBankLink.h"
#include "outside/OutsideLibrary.h"
#include "outside/OutsideLibraryAbi.h"

#include <array>

QString CallZfxkSjcz(const QStringList& args)
{
    const QString name = QStringLiteral("TO_ZFXK.dll");
    if (!OutsideLibraryExists(name))
        return QStringLiteral("TO_ZFXK.dll 文件丢失，无法完成输血申请单操作");
    OutsideLibrary lib(name);
    if (!lib.load())
        return QStringLiteral("TO_ZFXK.dll文件丢失，无法完成输血申请单操作");
    const auto fn = lib.entry<ZFXKSJCZ_Fn>("ZFXKSJCZ");
    if (!fn)
        return QStringLiteral("调用TO_ZFXK.dll查找不到ZFXKSJCZ函数");
    // These buffers must outlive the call, because c() hands out bare pointers into them.
    // QStringList::value gives an empty string past the end of args, and entries after the 23rd
    // are ignored.
    std::array<QByteArray, kZfxkArgCount> text;
    for (int i = 0; i < kZfxkArgCount; ++i)
        text[size_t(i)] = args.value(i).toUtf8();
    const auto c = [&](int i) { return text[size_t(i)].constData(); };
    try {
        // The answer lives in the library: it is copied before the library goes.
        const char* answer =
            lib.invoke("ZFXKSJCZ", fn, c(0), c(1), c(2), c(3), c(4), c(5), c(6), c(7), c(8), c(9), c(10), c(11), c(12),
                       c(13), c(14), c(15), c(16), c(17), c(18), c(19), c(20), c(21), c(22));
        // A null answer becomes an empty string.
        return answer ? QString::fromUtf8(answer) : QString();
    } catch (const OutsideLibraryError&) {
        return QStringLiteral("调用TO_ZFXK.dll的ZFXKSJCZ函数操作输血申请单失败！");
    }
}
