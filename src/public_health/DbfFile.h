#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// A dBASE III table file of text fields, as the health authority's interface reads it:
// the texts in the GBK code page, each field as wide as its longest value (1 to 254
// bytes). Written by our own code: the whole file is replaced at once, so a failure leaves
// the file that was there.
struct DbfTable {
    QStringList fields;       // at most 10 characters each
    QList<QStringList> rows;  // one text per field
};

// Replaces path by the table; false when the file cannot be written (the old one stays).
bool WriteDbfFile(const QString& path, const DbfTable& table);
// Reads a file written so (text fields only); an empty table when it is not one.
DbfTable ReadDbfFile(const QString& path);
