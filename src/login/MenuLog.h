#pragma once
#include <QString>

class DbSession;

// The module-access journal XT_CDJCRZ: a window that is watched writes one row when it
// shows (Mode "0", the entry number LogNo taken by the caller from SQ_XT_CDJCRZ_LSH000)
// and stamps the closing date and time into that row when it closes (any other Mode).
// The rows go through the journal connection, so they never commit or roll back the
// work that a window has open on DBHis. A failure shows "写日志出错！"; the window goes on.
void WriteMenuLog(const QString& mode, const QString& windowCaption, qint64 logNo);

// The database session id of the working connection (its server process), as the login
// and menu journal rows record it.
QString WorkingSessionId(DbSession& db);
