#pragma once
#include <QByteArray>
#include <QString>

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
