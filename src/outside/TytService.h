#pragma once
#include "outside/ReviewCalls.h"

#include <QString>
#include <memory>

class OutsideLibrary;

// The TYT review service: its component "Midlayer.dll" (the automation object
// "Midlayer.ComInterface", see DrugReviewAbi.h), created once by the start
// (common/StartupRoutines.h: CreateTytInterface) and kept to the end of the program.
//
// The review exchanges files, in the private folder of ReviewExchangeFolder() only: the
// request document is written there as "TYTCFSC_INPUT.XML", the service writes its answer
// there as "TYTCFSC_OUTPUT.XML", and the answer is read from there alone.

// The file names in the exchange folder (empty when there is no folder).
QString TytRequestFile();
QString TytAnswerFile();

// checkDrugSecurityWS(request file, "1", answer file) on a thread of its own within the
// answer time; the answer document (UTF-8) in Answer, empty when the service wrote none or
// answered non-zero. False in Called when no component is kept (nothing is sent). An
// exception in the call reaches the caller as OutsideCallError.
ReviewWait TytCheckDrugSecurity(QString& answer, bool& called, int seconds = ReviewAnswerSeconds);

// The service's windows, on the user-interface thread; nothing without a component or
// while a review call of the save still runs in it. Errors reach the caller as
// OutsideLibraryError.
void TytGetDrugAlert(const QString& lineKey);
void TytGetDrugAlertDetail();
void TytGetPrescription(const QString& diseaseCode);
void TytGetDrugExplain(const QString& drugCode);
void TytSysConfig();
void TytAccessIFMI(const QString& topic);
void TytGetPdssPrescription();

// The start keeps the loaded component here; ReleaseTytLibrary lets it go.
void KeepTytLibrary(std::unique_ptr<OutsideLibrary> library);
void ReleaseTytLibrary();
bool TytLibraryKept();
