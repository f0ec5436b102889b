#pragma once
#include <QString>

class DbSession;

// Calls of outside libraries that depend on the workstation parameters and the shared
// database; the library steps themselves are in outside/OutsideLibraries.h.

// The chronic-disease registration: true at once when WsParams.YS_MXBDJ is "0";
// otherwise MXBReg.dll's registration of the text (false when the library is missing,
// after its box, or when it refuses).
bool ChronicRegister(const QString& text);

// Opens the result of an exam or laboratory request in the viewer library of its
// vendor. Kind "0" the image-text report and "1" the images of an exam, "2" the
// laboratory report; any other kind does nothing. The department's interface code comes
// from BM_BMBM00 (CurDeptNo), the request from the first row of VW_YS_JCJYD0 of the
// category narrowed by each argument given (ZYGHID with MZZYBZ, YZCFID, YJDJH0, BRID00
// with MZZYBZ, then the latest visit first); the viewer gets empty values for a request
// not found. Every value is bound; an id that is no number is refused by the database
// (DbError). A missing viewer library is told by its message (false).
bool ShowExamResult(DbSession& db, const QString& ZYGHID, const QString& MZZYBZ, const QString& YZCFID,
                    const QString& YJDJH0, const QString& kind, const QString& BRID00);
