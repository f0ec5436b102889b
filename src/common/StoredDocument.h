#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantList>

class DbSession;

// The stored form of a request document or form template, shared with every program of
// the hospital system that reads the same columns: 4 bytes of the uncompressed length
// (32-bit, little-endian), then the document as one zlib stream (RFC 1950).

// Compression levels as callers pass them: 0 none, 1 fastest, 2 zlib's default, 3 best.
enum StoredDocumentLevel { StoreNone = 0, StoreFastest = 1, StoreDefault = 2, StoreBest = 3 };

// Replaces Stream by its stored form. Throws std::runtime_error when zlib fails (out of
// memory) or the document is beyond the 4-byte length.
void CompressStream(QByteArray& stream, int level);

// Expands a stored form. False, with the reason in Error, for a value that is too short,
// names a length its stream cannot hold, or whose zlib stream is damaged or ends early.
bool ExpandStoredDocument(const QByteArray& stored, QByteArray& document, QString* error = nullptr);

// Loads the expanded document into Field. On any error shows the reason in a plain
// message box and leaves Field as it was; false then.
bool DecompressToBlob(const QByteArray& stored, QByteArray& field);

// The row a stored document belongs to, as the dataset's current row of the forms and
// templates that keep one: its table and the columns that find it are the program's own
// names (never input), the key values are bound.
struct StoredDocumentRow {
    QString table;
    QStringList keyColumns;
    QVariantList keyValues;
};

// Writes the document of the row's column FieldName to the file FileName, expanded. No
// such row: false. The stored bytes are first written, as they are, to FileName with
// "_temp" before the first "." of its name (in front of a name without one), in the same
// folder; that file stays. An empty column asks "该申请单没有内容，是否要自己创建申请单"
// (caption "询问"): Yes leaves an empty file and answers true, No answers false. A stored
// value that does not expand shows its error in a plain box and answers false, leaving
// FileName as it was, so no editor opens the damaged bytes as a document. A file that
// cannot be written is reported ("写文件出错：") and answers false. Database errors reach
// the caller.
bool LoadRequestFormFile(DbSession& db, const StoredDocumentRow& row, const QString& fileName,
                         const QString& fieldName);

// Stores the file FileName, compressed at zlib's default level, into column FieldName of
// the row and commits the work open on the session (the caller's writes before it
// included); it must not be called inside a unit of work. No such row: false, nothing
// written. A missing file: FileName + " 文件不存在，保存失败!" (warning), false. Any error
// rolls the work back and shows "保存失败" + the error text (warning); false.
bool SaveRequestFormFile(DbSession& db, const StoredDocumentRow& row, const QString& fileName,
                         const QString& fieldName);

// The name LoadRequestFormFile writes the stored bytes to.
QString StoredDocumentTempName(const QString& fileName);
