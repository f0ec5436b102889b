/*
 * Runs SQL over one named Qt PostgreSQL connection and decides when a transaction is needed. The
 * public calls for statements meet in run: a read outside a transaction goes straight to the
 * server, while the first write opens a transaction that stays open for later statements. Inside
 * it, run puts a savepoint around each statement, so that one failure does not cost the earlier
 * work. Units nest over the same transaction through enterUnit and leaveUnit, and while one is
 * active a separate commit or rollback is refused. An autocommit session sends its statements
 * without these steps. Failures arrive as DbError.
 */
#include "core/DbSession.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

namespace {

DbError toDbError(const QSqlError& e, const QString& sql)
{
    QString text = e.databaseText().trimmed();
    if (text.isEmpty())
        text = e.text().trimmed();
    return DbError(text, e.nativeErrorCode(), sql);
}

// Connect options are parsed by libpq as key=value pairs separated by blanks; a value
// from the settings must not be able to add pairs of its own.
bool isSafeOptionValue(const QString& v)
{
    static const QRegularExpression ok(QStringLiteral("^[A-Za-z0-9_.@+-]*$"));
    return ok.match(v).hasMatch();
}

QString leadingWord(const QString& sql, int from = 0)
{
    int i = from;
    const int n = sql.size();
    for (;;) {
        while (i < n && sql[i].isSpace())
            ++i;
        if (i + 1 < n && sql[i] == u'-' && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n')
                ++i;
            continue;
        }
        if (i + 1 < n && sql[i] == u'/' && sql[i + 1] == u'*') {
            int end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            continue;
        }
        if (i < n && sql[i] == u'(') {
            ++i;
            continue;
        }
        break;
    }
    int j = i;
    while (j < n && (sql[j].isLetter() || sql[j] == u'_'))
        ++j;
    return sql.mid(i, j - i).toLower();
}

}  // namespace

DbSession::DbSession(const QString& connectionName, bool autocommit)
    : m_name(connectionName), m_autocommit(autocommit)
{
}

DbSession::~DbSession()
{
    close();
    // Qt wants no connection copy or query in use when the name is removed. The copy inside
    // close() is gone by now, but queries handed to callers must also have ended before the
    // session does.
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
}

void DbSession::open(const DbConnectParams& p)
{
    close();
    m_params = p;
    // A second open reuses the registered connection. The false keeps Qt from opening it before
    // the new parameters are set.
    QSqlDatabase db = QSqlDatabase::contains(m_name) ? QSqlDatabase::database(m_name, false)
                                                    : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
    if (!db.isValid())
        throw DbError(QStringLiteral("PostgreSQL 数据库驱动(QPSQL)无法加载"));
    db.setHostName(p.host);
    // Zero or a negative port becomes -1, Qt's mark for "not set", which leaves the choice to the
    // driver.
    db.setPort(p.port > 0 ? p.port : -1);
    db.setDatabaseName(p.database);
    db.setUserName(p.user);
    db.setPassword(p.password);
    QStringList opts;
    if (!p.service.isEmpty()) {
        if (!isSafeOptionValue(p.service))
            throw DbError(QStringLiteral("数据库服务名不合法: ") + p.service);
        opts << QStringLiteral("service=") + p.service;
    }
    // An unsuitable application name is just left out, since it only labels the session; an
    // unsuitable service name stops the connect, because it selects the server.
    if (!p.applicationName.isEmpty() && isSafeOptionValue(p.applicationName))
        opts << QStringLiteral("application_name=") + p.applicationName;
    opts << QStringLiteral("connect_timeout=10");
    db.setConnectOptions(opts.join(u';'));
    if (!db.open()) {
        DbError err = toDbError(db.lastError(), {});
        db.setPassword({});
        throw err;
    }
    m_inTx = false;
    m_writesInTx = 0;
}

void DbSession::close()
{
    if (!QSqlDatabase::contains(m_name))
        return;
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    if (db.isOpen()) {
        // Uncommitted work is given up here, and since open() starts with close(), reconnecting
        // gives it up too.
        if (m_inTx)
            db.rollback();
        db.close();
    }
    m_inTx = false;
    m_writesInTx = 0;
}

bool DbSession::isOpen() const
{
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase DbSession::database() const
{
    return QSqlDatabase::database(m_name, false);
}

// Decides by the leading word, then looks for row locks, which last only as long as their
// transaction, and after WITH for data changes: "with d as (delete from t returning *) select *
// from d" is a write. A SELECT that calls a changing routine returns false and needs execWrite.
bool DbSession::isWriteStatement(const QString& sql)
{
    const QString w = leadingWord(sql);
    static const QStringList writes = {
        QStringLiteral("insert"), QStringLiteral("update"), QStringLiteral("delete"), QStringLiteral("merge"),
        QStringLiteral("call"),   QStringLiteral("do"),     QStringLiteral("lock"),   QStringLiteral("create"),
        QStringLiteral("alter"),  QStringLiteral("drop"),   QStringLiteral("truncate"), QStringLiteral("grant"),
        QStringLiteral("revoke"), QStringLiteral("comment"), QStringLiteral("copy")};
    if (writes.contains(w))
        return true;
    if (w == QStringLiteral("select") || w == QStringLiteral("with")) {
        static const QRegularExpression locking(QStringLiteral("\\bfor\\s+(update|share|no\\s+key\\s+update)\\b"),
                                                QRegularExpression::CaseInsensitiveOption);
        if (locking.match(sql).hasMatch())
            return true;
        if (w == QStringLiteral("with")) {
            static const QRegularExpression dml(QStringLiteral("\\b(insert\\s+into|update\\s+\\w+\\s+set|delete\\s+from)\\b"),
                                                QRegularExpression::CaseInsensitiveOption);
            return dml.match(sql).hasMatch();
        }
    }
    return false;
}

// Empty text is sent as NULL, so a condition such as "col = ?" bound to it matches no row.
QVariant DbSession::bindable(const QVariant& v)
{
    if (v.typeId() == QMetaType::QString && v.toString().isEmpty())
        return QVariant(QMetaType(QMetaType::QString));
    return v;
}

void DbSession::plain(const char* sql)
{
    QSqlQuery q(database());
    if (!q.exec(QString::fromLatin1(sql)))
        throw toDbError(q.lastError(), QString::fromLatin1(sql));
}

void DbSession::begin()
{
    QSqlDatabase db = database();
    if (!db.transaction())
        throw toDbError(db.lastError(), QStringLiteral("begin"));
    m_inTx = true;
    m_writesInTx = 0;
}

void DbSession::commit()
{
    if (m_units > 0)
        throw DbError(QStringLiteral("工作单元尚未结束，不能单独提交"), QStringLiteral("25000"), QStringLiteral("commit"));
    endTransaction(true);
}

void DbSession::rollback()
{
    if (m_units > 0)
        throw DbError(QStringLiteral("工作单元尚未结束，不能单独回滚"), QStringLiteral("25000"), QStringLiteral("rollback"));
    endTransaction(false);
}

void DbSession::endTransaction(bool commitIt)
{
    if (!m_inTx)
        return;
    QSqlDatabase db = database();
    // The state is cleared before the server is asked, so after a failed commit the session counts
    // as outside a transaction and the next write begins a new one.
    m_inTx = false;
    m_writesInTx = 0;
    if (commitIt ? !db.commit() : !db.rollback())
        throw toDbError(db.lastError(), commitIt ? QStringLiteral("commit") : QStringLiteral("rollback"));
}

// Levels start at 1. The result tells whether a savepoint was made and must be handed to leaveUnit
// for the same level. Only an inner unit that finds a transaction open makes one, such as
// mzys_unit_2; otherwise the unit's first write opens the transaction later.
bool DbSession::enterUnit(int level)
{
    m_units = level;
    if (level > 1 && m_inTx) {
        plain(QStringLiteral("SAVEPOINT mzys_unit_%1").arg(level).toLatin1().constData());
        return true;
    }
    return false;
}

// Ends the unit that enterUnit began. On a closed connection only the state is reset. An inner
// unit that commits without a savepoint sends nothing, so its writes wait for the outer unit's
// end.
void DbSession::leaveUnit(int level, bool savepoint, bool commitIt)
{
    m_units = level - 1;
    if (!isOpen()) {
        m_inTx = false;
        m_writesInTx = 0;
        return;
    }
    if (savepoint) {
        const QByteArray name = "mzys_unit_" + QByteArray::number(level);
        if (!commitIt)
            plain(("ROLLBACK TO SAVEPOINT " + name).constData());
        // ROLLBACK TO keeps the savepoint itself in existence, so the release is needed after
        // undoing as well as after success.
        plain(("RELEASE SAVEPOINT " + name).constData());
        return;
    }
    // The outermost unit, or an inner one that began before any write: the transaction
    // (if one opened) holds only this unit's work.
    if (level == 1 || !commitIt)
        endTransaction(commitIt);
}

void DbSession::runRaw(QSqlQuery& q, const QString& sql, const QVariantList& pos, const QVariantMap& named, Binding b)
{
    if (pos.isEmpty() && named.isEmpty()) {
        // Without values the text is not prepared, so a question mark or colon in it is not taken
        // for a placeholder.
        if (!q.exec(sql))
            throw toDbError(q.lastError(), sql);
        return;
    }
    if (!q.prepare(sql))
        throw toDbError(q.lastError(), sql);
    if (b == Binding::Positional) {
        for (const QVariant& v : pos)
            q.addBindValue(bindable(v));
    } else {
        for (auto it = named.begin(); it != named.end(); ++it) {
            // Names may come with or without the colon: "id" and ":id" both bind :id.
            const QString key = it.key().startsWith(u':') ? it.key() : u':' + it.key();
            q.bindValue(key, bindable(it.value()));
        }
    }
    if (!q.exec())
        throw toDbError(q.lastError(), sql);
}

QSqlQuery DbSession::run(const QString& sql, const QVariantList& pos, const QVariantMap& named, Binding b, bool forceWrite)
{
    static const QRegularExpression endWork(QStringLiteral("^\\s*(commit|rollback)(\\s+work)?\\s*;?\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (!isOpen())
        throw DbError(QStringLiteral("数据库没有连接"), {}, sql);
    const auto m = endWork.match(sql);
    // A commit or rollback given as SQL text goes through the methods, because sent directly it
    // would end the transaction while m_inTx still said it was open. The query returned has no
    // result.
    if (m.hasMatch()) {
        if (m.captured(1).compare(QStringLiteral("commit"), Qt::CaseInsensitive) == 0)
            commit();
        else
            rollback();
        return QSqlQuery(database());
    }
    QSqlQuery q(database());
    const bool write = forceWrite || isWriteStatement(sql);
    if (m_autocommit || (!m_inTx && !write)) {
        runRaw(q, sql, pos, named, b);
        return q;
    }
    if (!m_inTx)
        begin();
    // After an error PostgreSQL refuses further commands in the transaction until it is rolled
    // back, wholly or to a savepoint. This one limits the loss to the current statement.
    plain("SAVEPOINT mzys_stmt");
    try {
        runRaw(q, sql, pos, named, b);
        plain("RELEASE SAVEPOINT mzys_stmt");
        // Counted only after success: if a third write fails, the count is still 2 and the
        // transaction stays open with the first two.
        if (write)
            ++m_writesInTx;
        return q;
    } catch (const DbError&) {
        // The failed query still holds its server-side prepared statement; it can be
        // freed only once the savepoint has cleared the aborted state, so the query
        // object lives until then.
        try {
            plain("ROLLBACK TO SAVEPOINT mzys_stmt");
            plain("RELEASE SAVEPOINT mzys_stmt");
            // A transaction that the failed statement itself opened holds nothing: end it,
            // so that a refused first write never leaves the session idle in a transaction.
            if (m_writesInTx == 0)
                rollback();
        } catch (const DbError&) {
            // The connection itself failed: nothing of the transaction can be kept.
            m_inTx = false;
            m_writesInTx = 0;
        }
        q = QSqlQuery();
        throw;
    }
}

QSqlQuery DbSession::exec(const QString& sql, const QVariantList& values)
{
    return run(sql, values, {}, Binding::Positional, false);
}

QSqlQuery DbSession::execNamed(const QString& sql, const QVariantMap& values)
{
    return run(sql, {}, values, Binding::Named, false);
}

// Forces the write path for statements whose text does not show a change; unless the session is
// autocommit, they then run inside a transaction.
QSqlQuery DbSession::execWrite(const QString& sql, const QVariantList& values)
{
    return run(sql, values, {}, Binding::Positional, true);
}

// Returns the first column of the first row, or an invalid QVariant when there is no row. It
// follows the rules of exec, so "insert … returning id" counts as a write here too.
QVariant DbSession::scalar(const QString& sql, const QVariantList& values)
{
    QSqlQuery q = exec(sql, values);
    if (q.next())
        return q.value(0);
    return {};
}
