/*
 * Puts the entries of the kept PASS library behind IPassService and holds the library together
 * with the one service object that calls it. KeepPassLibrary has to run first; until then
 * PassService gives null. The single calls look up their entry, pass texts as UTF-8 and run on the
 * caller's thread, while ReviewLines runs its whole sequence on the thread of RunReviewCall. While
 * such a review runs, the busy mark keeps the single calls out of the library. Both ways feed
 * m_lastReady, which LastReady reports.
 */
#include "outside/PassService.h"
#include "outside/DrugReviewAbi.h"
#include "outside/OutsideLibrary.h"

#include <array>

namespace {

// Up to N texts as UTF-8, missing ones empty; kept while a call uses their pointers.
template <size_t N> std::array<QByteArray, N> PassTexts(const QStringList& texts)
{
    // Entries not filled below stay empty byte arrays, whose constData() is still a valid pointer
    // to "". With N = 4 and two texts, out[2] and out[3] are empty; texts beyond N are dropped.
    std::array<QByteArray, N> out;
    for (size_t i = 0; i < N && i < size_t(texts.size()); ++i)
        out[i] = texts.at(qsizetype(i)).toUtf8();
    return out;
}

class PassLibraryService final : public IPassService {
public:
    explicit PassLibraryService(std::shared_ptr<OutsideLibrary> lib) : m_lib(std::move(lib)) {}

    int GetState(const QString& code) override
    {
        if (busy())
            return 0;
        auto fn = m_lib->requireEntry<PassGetState_Fn>("PassGetState");
        const QByteArray c = code.toUtf8();
        const int state = m_lib->invoke("PassGetState", fn, c.constData());
        // Other codes ask about something else, so their answers leave the readiness alone.
        if (code == QLatin1String("0"))
            m_lastReady = state != 0;
        return state;
    }
    void DoCommand(int command) override
    {
        if (busy())
            return;
        auto fn = m_lib->requireEntry<PassDoCommand_Fn>("PassDoCommand");
        m_lib->invoke("PassDoCommand", fn, command);
    }
    void SetPatientInfo(const QStringList& texts) override
    {
        if (busy())
            return;
        auto fn = m_lib->requireEntry<PassSetPatientInfo_Fn>("PassSetPatientInfo");
        // The named array keeps the UTF-8 buffers alive until the call below has returned.
        const auto t = PassTexts<10>(texts);
        m_lib->invoke("PassSetPatientInfo", fn, t[0].constData(), t[1].constData(), t[2].constData(), t[3].constData(),
                      t[4].constData(), t[5].constData(), t[6].constData(), t[7].constData(), t[8].constData(),
                      t[9].constData());
    }
    void SetQueryDrug(const QStringList& texts) override
    {
        if (busy())
            return;
        auto fn = m_lib->requireEntry<PassSetQueryDrug_Fn>("PassSetQueryDrug");
        const auto t = PassTexts<4>(texts);
        m_lib->invoke("PassSetQueryDrug", fn, t[0].constData(), t[1].constData(), t[2].constData(), t[3].constData());
    }
    void SetFloatWinPos(int left, int top, int right, int bottom) override
    {
        if (busy())
            return;
        auto fn = m_lib->requireEntry<PassSetFloatWinPos_Fn>("PassSetFloatWinPos");
        m_lib->invoke("PassSetFloatWinPos", fn, left, top, right, bottom);
    }
    // Busy hides the stored flag without changing it, so the earlier answer shows again once the
    // review has returned.
    bool LastReady() const override { return !busy() && m_lastReady; }

    ReviewWait ReviewLines(const std::vector<QStringList>& lines, int command, bool readWarnings, LinesReview& result,
                           int seconds) override
    {
        // Cleared first, so that NoAnswer leaves the caller with an empty review and not an older
        // one.
        result = LinesReview();
        // The thread owns its copies: when the save stops waiting, they live on with it.
        auto answer = std::make_shared<LinesReview>();
        // The thread captures this shared pointer and not the service object, so
        // ReleasePassLibrary during a late review neither unloads the library under it nor leaves
        // it a dangling object.
        std::shared_ptr<OutsideLibrary> lib = m_lib;
        const ReviewWait wait = RunReviewCall(
            QString::fromLatin1(PassServiceName),
            [lib, lines, command, readWarnings, answer] {
                // GetState and DoCommand cannot be used in here: RunReviewCall has already marked
                // PASS busy, so they would return without calling.
                try {
                    auto state = lib->requireEntry<PassGetState_Fn>("PassGetState");
                    if (state("0") == 0)
                        return;
                    answer->ready = true;
                    auto recipe = lib->requireEntry<PassSetRecipeInfo_Fn>("PassSetRecipeInfo");
                    for (const QStringList& line : lines) {
                        const auto t = PassTexts<12>(line);
                        recipe(t[0].constData(), t[1].constData(), t[2].constData(), t[3].constData(), t[4].constData(),
                               t[5].constData(), t[6].constData(), t[7].constData(), t[8].constData(), t[9].constData(),
                               t[10].constData(), t[11].constData());
                    }
                    lib->requireEntry<PassDoCommand_Fn>("PassDoCommand")(command);
                    if (!readWarnings)
                        return;
                    auto warn = lib->requireEntry<PassGetWarn_Fn>("PassGetWarn");
                    for (size_t i = 0; i < lines.size(); ++i) {
                        // PASS gets line numbers from 1: i = 0 asks for "1". If the third of three
                        // lines throws, levels keeps two entries and failed is set.
                        const QByteArray n = QByteArray::number(qulonglong(i + 1));
                        answer->levels.push_back(warn(n.constData()));
                    }
                } catch (...) {
                    // The review is an aid: what was read so far stands.
                    answer->failed = true;
                }
            },
            seconds);
        // After NoAnswer the thread may still be writing to answer, so it is read on Answered
        // alone and m_lastReady keeps its former value.
        if (wait == ReviewWait::Answered) {
            result = *answer;
            m_lastReady = result.ready;
        }
        return wait;
    }

private:
    // The mark goes by service name, not by object, so a newly kept library also counts as busy
    // while a review of the former one runs.
    static bool busy() { return ReviewServiceBusy(QString::fromLatin1(PassServiceName)); }

    std::shared_ptr<OutsideLibrary> m_lib;
    bool m_lastReady = false;
};

std::unique_ptr<PassLibraryService>& KeptPass()
{
    static std::unique_ptr<PassLibraryService> service;
    return service;
}

std::shared_ptr<OutsideLibrary>& KeptPassLibrary()
{
    static std::shared_ptr<OutsideLibrary> lib;
    return lib;
}

}  // namespace

IPassService* PassService()
{
    return KeptPass().get();
}

void KeepPassLibrary(std::unique_ptr<OutsideLibrary> library)
{
    // The library is stored first because the new service shares it. A null library leaves both
    // empty, and a replaced service starts again with m_lastReady false.
    KeptPassLibrary() = std::shared_ptr<OutsideLibrary>(std::move(library));
    KeptPass() = KeptPassLibrary() ? std::make_unique<PassLibraryService>(KeptPassLibrary()) : nullptr;
}

void ReleasePassLibrary()
{
    // Pointers obtained from PassService() dangle after this.
    KeptPass().reset();
    KeptPassLibrary().reset();
}

bool PassLibraryKept()
{
    return KeptPassLibrary() != nullptr;
}

QFunctionPointer PassLibraryEntry(const char* name)
{
    return KeptPassLibrary() ? KeptPassLibrary()->resolve(name) : nullptr;
}
