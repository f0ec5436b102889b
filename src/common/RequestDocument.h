#pragma once
#include <QString>

class DbSession;

// The word-processor request document being edited: set by the request pages before
// they open the document window, read by the main window's save.
extern QString RequestDocInserted;  // "0" while its YS_XMSQD0 row is not written yet, "1" after
extern QString RequestDocNo;        // request number YJDJH0
extern QString RequestDocFormId;    // form type SQDID0
extern QString RequestDocFormName;  // form type name SQDMC0
extern QString RequestDocFileName;  // the document file in the work folder
// The five back to their start values: no document (tests, user switch).
void ResetRequestDocument();

// Stores the saved document file FileName into the request's form row (YS_XMSQD0,
// SQDNR0, compressed), writing the row first when RequestDocInserted is "0", in one unit
// of work on Db that ends with commit, so it is refused while a caller's unit is open.
// No row: "保存时，没有找到要保存的文件，保存失败"; any error: rollback and "保存失败" + the
// error text, shown after the rollback. The document file stays either way.
bool SaveRequestDocument(DbSession& db, const QString& fileName);
