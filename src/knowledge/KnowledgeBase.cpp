/*
 * Reads a knowledge item's entries and the FTP server row from the database, and looks after the
 * local document files: naming their server folders, checking their names, fetching them with
 * libcurl and clearing the cache folder. The functions hand plain values to one another through
 * the caller, so an entry's date becomes a folder list, which together with the server row feeds
 * the download. The one thing they share is libcurl's process-wide setup, which has to come before
 * the first transfer handle is made.
 */
#include "knowledge/KnowledgeBase.h"
#include "db/DbSession.h"
#include "core/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <curl/curl.h>

namespace {

// Accepts ASCII 0 to 9 only, so other Unicode digits fail, and an empty string fails too.
bool allDigits(const QString& s)
{
    for (const QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return !s.isEmpty();
}

// libcurl's write callback. Returning anything but the full byte count makes libcurl abort the
// transfer, so a short write, as on a full disk, ends as DownloadFailed.
size_t writeToFile(char* data, size_t size, size_t count, void* file)
{
    auto* f = static_cast<QFile*>(file);
    const qint64 n = qint64(size * count);
    return f->write(data, n) == n ? size_t(n) : 0;
}

// Percent-encodes one path segment as UTF-8. Folders must be passed one at a time, because a "/"
// inside the segment would be encoded as well. A failed encoding gives an empty segment.
QByteArray escaped(CURL* curl, const QString& segment)
{
    const QByteArray utf8 = segment.toUtf8();
    char* e = curl_easy_escape(curl, utf8.constData(), int(utf8.size()));
    const QByteArray out = e ? QByteArray(e) : QByteArray();
    curl_free(e);
    return out;
}

void initCurlOnce()
{
    // A function-local static is initialised once even when several threads arrive together, so
    // repeated calls cost nothing.
    static const bool done = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    Q_UNUSED(done);
}

}  // namespace

std::optional<KnowledgeFtpServer> ReadKnowledgeFtpServer(DbSession& db)
{
    auto q = db.exec(QStringLiteral("select HOST00,USER00,PSW000,PORT00 from XT_FTPSRV"));
    if (!q.next())
        return std::nullopt;
    KnowledgeFtpServer s{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
    // A host of blanks counts as no server. The value goes out untrimmed; FetchFtpFile trims it
    // when building the URL.
    if (s.host.trimmed().isEmpty())
        return std::nullopt;
    return s;
}

std::vector<KnowledgeEntry> ReadKnowledgeEntries(DbSession& db, int kind, qint64 itemId)
{
    // Both statements return the same nine columns in the same order, so the loop below can read
    // either by position; keep them aligned when adding a column. The join drops items that have
    // no row in the view.
    const QString sql =
        kind == 1
            ? QStringLiteral("select b.LB0000,a.ZLXMJC YPZLMC,a.XXMS00 YPZLSM,b.ZSKID0,b.CRDATE,b.WBNAME,b.ZSKZY0,"
                             "b.CRTIME,b.CZYXM0 from BM_ZLZD00 a, VW_BM_ZSK000 b where a.ZLXMID=? and "
                             "a.ZLXMID=b.YYNM00 and b.LB0000=? order by b.ZSKID0")
            : QStringLiteral("select b.LB0000,a.YPMC00 YPZLMC,a.YPGG00 YPZLSM,b.ZSKID0,b.CRDATE,b.WBNAME,b.ZSKZY0,"
                             "b.CRTIME,b.CZYXM0 from BM_YD0000 a, VW_BM_ZSK000 b where a.YPNM00=? and "
                             "a.YPNM00=b.YYNM00 and b.LB0000=? order by b.ZSKID0");
    std::vector<KnowledgeEntry> rows;
    // Kind is bound as text to match LB0000: kind 2 runs the drug query and keeps the rows whose
    // LB0000 is "2".
    auto q = db.exec({sql, {itemId, QString::number(kind)}});
    while (q.next()) {
        KnowledgeEntry e;
        e.LB0000 = q.value(0).toString();
        e.YPZLMC = q.value(1).toString();
        e.YPZLSM = q.value(2).toString();
        e.ZSKID0 = q.value(3).toString();
        e.CRDATE = q.value(4).toString();
        e.WBNAME = q.value(5).toString();
        e.ZSKZY0 = q.value(6).toString();
        e.CRTIME = q.value(7).toString();
        e.CZYXM0 = q.value(8).toString();
        rows.push_back(e);
    }
    return rows;
}

QString KnowledgeCacheFolder()
{
    // The trailing slash lets callers append a file name directly.
    return QDir(ProgramFolder()).filePath(QStringLiteral("ZSK")) + u'/';
}

bool IsPlainDocumentName(const QString& name)
{
    // The test runs on the trimmed name, so callers must build their path from the trimmed name
    // too. "a.mht" passes, while "x/a.mht" and "C:a.mht" are refused.
    const QString n = name.trimmed();
    if (n.isEmpty() || n == QLatin1String(".") || n == QLatin1String(".."))
        return false;
    return !n.contains(u'/') && !n.contains(u'\\') && !n.contains(u':') && !n.contains(QChar(0));
}

QStringList KnowledgeServerFolders(const QString& crdate)
{
    const QString d = crdate.trimmed();
    if (d.isEmpty())
        return {QStringLiteral("ZSK")};
    // Length and digits are tested, not the calendar. "20190704" gives ZSK, 2019, 07, 04.
    if (d.size() != 8 || !allDigits(d))
        return {};
    return {QStringLiteral("ZSK"), d.left(4), d.mid(4, 2), d.mid(6, 2)};
}

int ClearKnowledgeCache(const QString& folder)
{
    int n = 0;
    const QDir dir(folder);
    // QDir name filters ignore case by default, so ".MHT" files are listed too, as are hidden
    // ones.
    const QStringList files = dir.entryList({QStringLiteral("*.mht")}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& f : files) {
        if (f.startsWith(u'~') || !f.endsWith(QLatin1String(".mht"), Qt::CaseInsensitive))
            continue;
        // A file that cannot be deleted is left out of the count and the loop goes on.
        if (QFile::remove(dir.filePath(f)))
            ++n;
    }
    return n;
}

// Downloads into target plus ".part" and renames that to target once libcurl reports success, so
// target is not touched by a failed transfer. The call blocks until the transfer ends; failures
// are sorted into the result kinds from libcurl's code.
FtpFetch FetchFtpFile(const QString& host, int port, const QString& user, const QString& password,
                      const QStringList& folders, const QString& fileName, const QString& target, int timeoutMs)
{
    initCurlOnce();
    FtpFetch out;
    CURL* curl = curl_easy_init();
    if (!curl) {
        out.result = FtpFetchResult::ConnectFailed;
        out.error = QStringLiteral("curl_easy_init");
        return out;
    }
    // Frees the handle on every return below.
    const struct Cleanup {
        CURL* c;
        ~Cleanup() { curl_easy_cleanup(c); }
    } cleanup{curl};

    // A port of 0 or less, as from blank text, becomes 21. With the folders ZSK, 2019, 07, 04 and
    // the file a.mht the path ends up as /ZSK/2019/07/04/a.mht.
    QByteArray url = "ftp://" + host.trimmed().toUtf8() + ':' + QByteArray::number(port > 0 ? port : 21) + '/';
    for (const QString& f : folders)
        url += escaped(curl, f) + '/';
    url += escaped(curl, fileName);

    const QString part = target + QStringLiteral(".part");
    QFile file(part);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        // The result keeps its default, DownloadFailed, with the file system's own message.
        out.error = file.errorString();
        return out;
    }
    const QByteArray userBytes = user.toUtf8();
    const QByteArray passwordBytes = password.toUtf8();
    char errors[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(curl, CURLOPT_USERNAME, userBytes.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, passwordBytes.constData());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(timeoutMs));
    // This option takes whole seconds, so the milliseconds are rounded up: 10000 gives 10, and 500
    // gives 1 where plain division would give 0.
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, long((timeoutMs + 999) / 1000));
    // A transfer that stalls for the same time gives up as well.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long((timeoutMs + 999) / 1000));
    // Keeps libcurl from using signals for its timeouts, which do not mix with threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errors);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &writeToFile);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &file);
    const CURLcode rc = curl_easy_perform(curl);
    // Closed before the rename or removal below, since Windows refuses both on an open file.
    file.close();

    if (rc == CURLE_OK) {
        // QFile::rename does not overwrite, so an older target has to go first.
        QFile::remove(target);
        if (QFile::rename(part, target)) {
            out.result = FtpFetchResult::Ok;
            return out;
        }
        QFile::remove(part);
        out.error = QStringLiteral("无法写入") + target;
        return out;
    }
    QFile::remove(part);
    // The buffer starts zeroed, so an empty first byte means libcurl left no detail and its
    // general text for the code is used.
    out.error = QString::fromUtf8(errors[0] ? errors : curl_easy_strerror(rc)).trimmed();
    curl_off_t connectTime = 0;
    curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connectTime);
    switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_LOGIN_DENIED:
    case CURLE_URL_MALFORMAT:
    case CURLE_WEIRD_SERVER_REPLY:
        out.result = FtpFetchResult::ConnectFailed;
        break;
    case CURLE_OPERATION_TIMEDOUT:
        // The connect time stays 0 until a connection is made, so it tells a server that never
        // answered from a transfer that stalled later.
        out.result = connectTime > 0 ? FtpFetchResult::DownloadFailed : FtpFetchResult::ConnectFailed;
        break;
    case CURLE_REMOTE_ACCESS_DENIED:
        // The server refused to change to the entry's folder.
        out.result = FtpFetchResult::FolderMissing;
        break;
    // Includes a file the server does not have and a local write that failed.
    default:
        out.result = FtpFetchResult::DownloadFailed;
        break;
    }
    return out;
}
