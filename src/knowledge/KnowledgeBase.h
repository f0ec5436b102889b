#pragma once
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class DbSession;

// The knowledge base of drugs and treatment items: entries listed by VW_BM_ZSK000, their
// converted web documents (".mht") fetched by FTP from the server of XT_FTPSRV into the
// cache folder "ZSK/" beside the program while a browser window is open.

// The FTP server of the documents (XT_FTPSRV). The password is kept in memory only, by
// the window that downloads, and never written to a log, a box or a file.
struct KnowledgeFtpServer {
    QString host;
    QString user;
    QString password;
    QString port;
};
// The server as XT_FTPSRV names it; nothing when the table names no host.
std::optional<KnowledgeFtpServer> ReadKnowledgeFtpServer(DbSession& db);

// One entry of an item, as the browser lists it.
struct KnowledgeEntry {
    QString LB0000;
    QString YPZLMC;  // the item's name
    QString YPZLSM;  // its strength or description
    QString ZSKID0;
    QString CRDATE;
    QString WBNAME;
    QString ZSKZY0;
    QString CRTIME;
    QString CZYXM0;
};
// The entries of a dictionary item: kind 1 a treatment item (BM_ZLZD00), any other kind
// a drug (BM_YD0000).
std::vector<KnowledgeEntry> ReadKnowledgeEntries(DbSession& db, int kind, qint64 itemId);

// The cache folder, with a trailing "/".
QString KnowledgeCacheFolder();
// A document name from the catalogue that stays inside the cache folder: a plain file
// name, no folder part, no "..".
bool IsPlainDocumentName(const QString& name);
// The server folders of an entry's documents: "ZSK", then year, month and day of its
// date ("YYYYMMDD"); "ZSK" alone without a date. Empty when the date is not 8 digits.
QStringList KnowledgeServerFolders(const QString& crdate);
// Deletes the cache's ".mht" files (any case) whose names do not begin with "~";
// the number deleted.
int ClearKnowledgeCache(const QString& folder);

// One FTP download into a local file (written beside it first, so a broken transfer never
// leaves half a document behind).
enum class FtpFetchResult { Ok, ConnectFailed, FolderMissing, DownloadFailed };
struct FtpFetch {
    FtpFetchResult result = FtpFetchResult::DownloadFailed;
    QString error;  // the transfer's own error text; never holds the password
};
FtpFetch FetchFtpFile(const QString& host, int port, const QString& user, const QString& password,
                      const QStringList& folders, const QString& fileName, const QString& target, int timeoutMs);
