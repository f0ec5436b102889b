#include "common/StoredDocument.h"
#include "core/MessageBoxes.h"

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
    const int rc = compress2(reinterpret_cast<Bytef*>(out.data() + 4), &outLen,
                             reinterpret_cast<const Bytef*>(stream.constData()), uLong(stream.size()), zlibLevel(level));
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
