#include "common/StoredDocument.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "db/SqlRoutines.h"
#include "db/UnitOfWork.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QtEndian>
#include <limits>
#include <stdexcept>
#include <zlib.h>

namespace {

int zlibLevel(int level)
{
    switch (level) {
    case StoreNone:
        return Z_NO_COMPRESSION;
    case StoreFastest:
        return Z_BEST_SPEED;
    case StoreBest:
        return Z_BEST_COMPRESSION;
    default:
        return Z_DEFAULT_COMPRESSION;
    }
}

// Deflate never expands better than about 1032 to 1: a stored length beyond that for
// the bytes at hand is damage, and must not make us reserve gigabytes.
constexpr qint64 MaxDeflateRatio = 1032;

}  // namespace

void CompressStream(QByteArray& stream, int level)
{
    if (quint64(stream.size()) > std::numeric_limits<quint32>::max())
        throw std::runtime_error("文档太大，不能保存");
    uLongf outLen = compressBound(uLong(stream.size()));
    QByteArray out(qsizetype(4 + outLen), Qt::Uninitialized);
    const int rc =
        compress2(reinterpret_cast<Bytef*>(out.data() + 4), &outLen, reinterpret_cast<const Bytef*>(stream.constData()),
                  uLong(stream.size()), zlibLevel(level));
    if (rc != Z_OK)
        throw std::runtime_error(std::string("zlib 压缩出错: ") + zError(rc));
    qToLittleEndian<quint32>(quint32(stream.size()), out.data());
    out.resize(qsizetype(4 + outLen));
    stream = out;
}

bool ExpandStoredDocument(const QByteArray& stored, QByteArray& document, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (stored.size() < 4)
        return fail(QStringLiteral("文档数据不完整：缺少长度"));
    const quint32 size = qFromLittleEndian<quint32>(stored.constData());
    const qint64 packed = stored.size() - 4;
    if (qint64(size) > packed * MaxDeflateRatio + 64)
        return fail(QStringLiteral("文档数据已损坏：长度 %1 与压缩数据不符").arg(size));

    QByteArray out(qsizetype(size), Qt::Uninitialized);
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return fail(QStringLiteral("zlib 初始化出错"));
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stored.constData() + 4));
    zs.avail_in = uInt(packed);
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(size);
    int rc = Z_OK;
    do
        rc = inflate(&zs, Z_NO_FLUSH);
    while (rc == Z_OK && zs.avail_out > 0);
    const uLong produced = zs.total_out;
    bool ok = rc == Z_STREAM_END && produced == size;
    if (rc == Z_OK && zs.avail_out == 0) {
        // Exactly the stored length is taken, as the other readers of the column do; what
        // follows may be more document or the checksum, but must not be damage.
        Bytef scratch = 0;
        zs.next_out = &scratch;
        zs.avail_out = 1;
        rc = inflate(&zs, Z_NO_FLUSH);
        ok = rc == Z_OK || rc == Z_STREAM_END || rc == Z_BUF_ERROR;
    }
    const QString zmsg = QString::fromLatin1(zs.msg ? zs.msg : zError(rc));
    inflateEnd(&zs);
    if (!ok && (rc == Z_BUF_ERROR || rc == Z_STREAM_END))
        return fail(QStringLiteral("文档数据已损坏：解压后只有 %1 字节，应为 %2 字节").arg(produced).arg(size));
    if (!ok)
        return fail(QStringLiteral("文档数据已损坏：") + zmsg);
    document = out;
    return true;
}

bool DecompressToBlob(const QByteArray& stored, QByteArray& field)
{
    QByteArray doc;
    QString why;
    if (!ExpandStoredDocument(stored, doc, &why)) {
        ShowMsgBox(why, IMessageBoxes::Plain);
        return false;
    }
    field = doc;
    return true;
}

namespace {

// A table or column name of the program's own: letters, digits and "_" only, so that it
// can stand in a statement; anything else is a fault of the caller, not a value.
const QString& storedDocName(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plain.match(name).hasMatch())
        throw std::invalid_argument("stored document: not a plain name: " + name.toStdString());
    return name;
}

// "t.k1=? AND t.k2=?" over the row's key columns.
QString storedDocWhere(const StoredDocumentRow& row)
{
    if (row.keyColumns.isEmpty() || row.keyColumns.size() != row.keyValues.size())
        throw std::invalid_argument("stored document: the row's key columns and values differ");
    QStringList parts;
    for (const QString& c : row.keyColumns)
        parts << storedDocName(c) + QStringLiteral("=?");
    return parts.join(QStringLiteral(" AND "));
}

bool storedDocRowExists(DbSession& db, const StoredDocumentRow& row)
{
    const QString sql = QStringLiteral("SELECT 1 FROM ") + storedDocName(row.table) + QStringLiteral(" WHERE ") +
                        storedDocWhere(row) + QStringLiteral(" LIMIT 1");
    return db.exec({sql, row.keyValues}).next();
}

bool writeWholeFile(const QString& fileName, const QByteArray& bytes, QString* error)
{
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

}  // namespace

QString StoredDocumentTempName(const QString& fileName)
{
    // Only the file's own name takes "_temp": a "." in a folder name must not move it there.
    const QFileInfo info(fileName);
    const QString name = info.fileName();
    const qsizetype dot = name.indexOf(u'.');
    const QString temp =
        dot < 0 ? QStringLiteral("_temp") + name : name.left(dot) + QStringLiteral("_temp") + name.mid(dot);
    const qsizetype slash = fileName.size() - name.size();
    return fileName.left(slash) + temp;
}

bool LoadRequestFormFile(DbSession& db, const StoredDocumentRow& row, const QString& fileName, const QString& fieldName)
{
    const QString sql = QStringLiteral("SELECT ") + storedDocName(fieldName) + QStringLiteral(" FROM ") +
                        storedDocName(row.table) + QStringLiteral(" WHERE ") + storedDocWhere(row) +
                        QStringLiteral(" LIMIT 1");
    DbResult q = db.exec({sql, row.keyValues});
    if (!q.next())
        return false;
    const QByteArray stored = q.isNull(0) ? QByteArray() : q.value(0).toByteArray();
    if (stored.isEmpty()) {
        if (!ShowYesNo(QStringLiteral("该申请单没有内容，是否要自己创建申请单"), QStringLiteral("询问")))
            return false;
        QString why;
        // An error here leaves the file as it was, as the stored bytes' own copy does.
        writeWholeFile(fileName, {}, &why);
        return true;
    }
    // The stored bytes as they are, beside the document (other programs look for them).
    writeWholeFile(StoredDocumentTempName(fileName), stored, nullptr);
    QByteArray document;
    if (!DecompressToBlob(stored, document))
        return false;
    QString why;
    if (!writeWholeFile(fileName, document, &why)) {
        ShowWarning(QStringLiteral("写文件出错：") + fileName + u' ' + why);
        return false;
    }
    return true;
}

bool SaveRequestFormFile(DbSession& db, const StoredDocumentRow& row, const QString& fileName, const QString& fieldName)
{
    if (!storedDocRowExists(db, row))
        return false;
    if (!QFileInfo(fileName).isFile()) {
        ShowWarning(fileName + QStringLiteral(" 文件不存在，保存失败!"));
        return false;
    }
    try {
        if (db.openUnits() > 0)
            throw DbError(QStringLiteral("工作单元尚未结束，不能单独提交"), QStringLiteral("25000"),
                          QStringLiteral("commit"));
        // Leaving without the commit (a failure of the file or the row) undoes the write.
        UnitOfWork save(db);
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(file.errorString().toStdString());
        QByteArray content = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw std::runtime_error(file.errorString().toStdString());
        CompressStream(content, StoreDefault);
        QVariantList values{content};
        values += row.keyValues;
        const DbResult r = db.exec({QStringLiteral("UPDATE ") + storedDocName(row.table) + QStringLiteral(" SET ") +
                                        storedDocName(fieldName) + QStringLiteral("=? WHERE ") + storedDocWhere(row),
                                    values});
        if (r.numRowsAffected() == 0)
            throw std::runtime_error("没有找到要保存的记录");
        save.commit();
        return true;
    } catch (const DbError& e) {
        ShowWarning(QStringLiteral("保存失败") + e.text());
    } catch (const std::exception& e) {
        ShowWarning(QStringLiteral("保存失败") + QString::fromUtf8(e.what()));
    }
    return false;
}
