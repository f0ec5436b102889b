/*
 * Turns a table of texts into the bytes of a dBASE III file and back. Writing takes two passes,
 * because the field widths and record size stand in the header and are known only after every cell
 * has been encoded. The whole file is built in memory before the disk is touched. Reading relies
 * on the sizes in the header to find the fields and records.
 */
#include "public_health/DbfFile.h"
#include "db/SqlRoutines.h"

#include <QDate>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

QByteArray dbfBytes(const QString& text)
{
    QStringEncoder gbk("GBK");
    QByteArray b = gbk.encode(text);
    // A text longer than a field can hold is cut on a character boundary.
    while (b.size() > 254) {
        // The cut at 254 bytes may split a two-byte character, so the last decoded character is
        // dropped: 300 ASCII letters end up as 253 bytes.
        const QString shorter = QStringDecoder("GBK").decode(b.left(254));
        b = gbk.encode(shorter.left(shorter.size() - 1));
    }
    return b;
}

// Low byte first, as the format wants: 97 is written as 61 00 in hex.
void dbfPut16(QByteArray& out, int v)
{
    out.append(char(v & 0xff));
    out.append(char((v >> 8) & 0xff));
}

void dbfPut32(QByteArray& out, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xff));
}

int dbfGet16(const QByteArray& b, int at)
{
    // Without the quint8 casts a byte above 127 could be sign-extended and spoil the number.
    return quint8(b[at]) | (quint8(b[at + 1]) << 8);
}

}  // namespace

bool WriteDbfFile(const QString& path, const DbfTable& table)
{
    const int n = int(table.fields.size());
    if (n == 0 || n > 255)
        return false;
    QList<QList<QByteArray>> cells;
    // Starting at 1 keeps a column that is empty in every row from getting width zero.
    QList<int> widths(n, 1);
    for (const QStringList& row : table.rows) {
        QList<QByteArray> line;
        for (int f = 0; f < n; ++f) {
            // A row shorter than the field list gives empty cells here. Widths count encoded
            // bytes, not characters.
            line << dbfBytes(row.value(f).trimmed());
            widths[f] = std::max(widths[f], int(line.last().size()));
        }
        cells << line;
    }
    // The extra byte is the deletion mark before each record. Even 255 fields of 254 bytes make
    // 64771, which fits the 16-bit size.
    int recordSize = 1;
    for (int w : widths)
        recordSize += w;
    // One 32-byte block, one more per field and the end mark: two fields give 97.
    const int headerSize = 32 + 32 * n + 1;
    QByteArray out;
    const QDate today = ServerNow().date();
    out.append(char(0x03));
    out.append(char(today.year() - 1900));
    out.append(char(today.month()));
    out.append(char(today.day()));
    dbfPut32(out, quint32(cells.size()));
    dbfPut16(out, headerSize);
    dbfPut16(out, recordSize);
    out.append(QByteArray(17, '\0'));
    out.append(char(0x7A));  // language driver: PRC GBK (code page 936)
    out.append(QByteArray(2, '\0'));
    for (int f = 0; f < n; ++f) {
        // At most 10 characters leave room for a closing zero in the 11-byte name.
        QByteArray name = table.fields[f].toLatin1().left(10);
        name.append(QByteArray(11 - name.size(), '\0'));
        out.append(name);
        out.append('C');
        out.append(QByteArray(4, '\0'));
        out.append(char(widths[f]));
        out.append(char(0));
        out.append(QByteArray(14, '\0'));
    }
    out.append(char(0x0D));
    for (const QList<QByteArray>& line : cells) {
        out.append(' ');
        for (int f = 0; f < n; ++f)
            out.append(line[f].leftJustified(widths[f], ' '));
    }
    out.append(char(0x1A));
    QSaveFile file(path);
    // Returning without commit leaves the existing file alone, since QSaveFile writes to a
    // temporary one.
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size())
        return false;
    return file.commit();
}

DbfTable ReadDbfFile(const QString& path)
{
    DbfTable t;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return t;
    const QByteArray b = file.readAll();
    if (b.size() < 33 || b[0] != char(0x03))
        return t;
    const quint32 count = quint8(b[4]) | (quint8(b[5]) << 8) | (quint8(b[6]) << 16) | (quint32(quint8(b[7])) << 24);
    const int headerSize = dbfGet16(b, 8);
    const int recordSize = dbfGet16(b, 10);
    QList<int> widths;
    for (int at = 32; at + 32 <= headerSize - 1 && b[at] != char(0x0D); at += 32) {
        t.fields << QString::fromLatin1(b.mid(at, 11).constData());
        widths << quint8(b[at + 16]);
    }
    QStringDecoder gbk("GBK");
    for (quint32 r = 0; r < count; ++r) {
        const int start = headerSize + int(r) * recordSize;
        // A file cut short yields the complete records before the cut.
        if (start + recordSize > b.size())
            break;
        QStringList row;
        // Skips the deletion mark, whose value is not looked at.
        int at = start + 1;
        for (int w : widths) {
            row << QString(gbk.decode(b.mid(at, w))).trimmed();
            at += w;
        }
        t.rows << row;
    }
    return t;
}
