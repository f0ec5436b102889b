#pragma once
#include "outside/ReviewCalls.h"

#include <QFunctionPointer>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class OutsideLibrary;

// The PASS review library "DIFPassDll.dll" as the encounter window talks to it, once the
// start (common/StartupRoutines.h: LoadPassDll, InitPassInterface) has loaded it from the
// program folder and kept it. Texts go to it as the ABI says (DrugReviewAbi.h). While a
// review of the save is still running in the library (it did not answer in time), the
// library is busy: the calls below make no call into it and give the neutral answer (state
// 0: not ready).
class IPassService {
public:
    virtual ~IPassService() = default;

    // PassGetState(code); 0 while busy.
    virtual int GetState(const QString& code) = 0;
    virtual void DoCommand(int command) = 0;
    // PassSetPatientInfo with ten texts (missing ones empty).
    virtual void SetPatientInfo(const QStringList& texts) = 0;
    // PassSetQueryDrug(code, name, unit, usage).
    virtual void SetQueryDrug(const QStringList& texts) = 0;
    virtual void SetFloatWinPos(int left, int top, int right, int bottom) = 0;
    // The last answer PassGetState("0") gave (0 before any, and while busy): whether the
    // library was ready, without asking it again (the grids draw by it).
    virtual bool LastReady() const = 0;

    // One review of drug lines, made in the library on a thread of its own within the
    // answer time: PassGetState("0") (nothing more when 0), PassSetRecipeInfo for each
    // line (twelve texts each), PassDoCommand(command), and, when readWarnings,
    // PassGetWarn for each line by its number ("1", "2" …).
    struct LinesReview {
        bool ready = false;       // PassGetState("0") was not 0
        std::vector<int> levels;  // the warning levels read, in line order
        bool failed = false;      // the library failed on the way (levels holds those read)
    };
    virtual ReviewWait ReviewLines(const std::vector<QStringList>& lines, int command, bool readWarnings,
                                   LinesReview& result, int seconds = ReviewAnswerSeconds) = 0;
};

// The kept library; null when PASS was not started (or was let go).
IPassService* PassService();

// The start keeps the loaded library here; ReleasePassLibrary lets it go (the library
// itself unloads once no review call runs in it any more).
void KeepPassLibrary(std::unique_ptr<OutsideLibrary> library);
void ReleasePassLibrary();
bool PassLibraryKept();
// An entry of the kept library, null when none is kept or it has no such entry.
QFunctionPointer PassLibraryEntry(const char* name);
