#pragma once
#include <QString>

class DbSession;

// The word-processor request document being edited: the request pages hand it to the
// document window they open, whose save the main window runs.
struct EditedRequestDocument {
    bool Inserted = false;  // its YS_XMSQD0 row is written
    QString No;             // request number YJDJH0
    QString FormId;         // form type SQDID0
    QString FormName;       // form type name SQDMC0
    QString FileName;       // the document file in the work folder
};

// A child window of the main window that edits a request document in place. While it is
// active the main window's hidden file menu "保存" (NSave) asks it to write the document,
// then stores the file into the request's form row (SaveRequestDocument).
class IInPlaceDocumentWindow {
public:
    virtual ~IInPlaceDocumentWindow() = default;
    // The document the window edits.
    virtual EditedRequestDocument& RequestDocument() = 0;
    // Writes the document to FileName as a document file; the window's file name and
    // caption become FileName and its modified flag is cleared. Throws std::exception
    // with the reason when the file cannot be written.
    virtual void SaveOleDocument(const QString& fileName) = 0;
};

// Stores the saved document file (doc.FileName) into the request's form row (YS_XMSQD0,
// SQDNR0, compressed), writing the row first while doc.Inserted is false (true once that
// is committed), in one unit of work on Db that ends with commit, so it is refused while
// a caller's unit is open. No row: "保存时，没有找到要保存的文件，保存失败"; any error:
// rollback, then "保存失败" + the error text. The document file stays either way.
bool SaveRequestDocument(DbSession& db, EditedRequestDocument& doc);
