#include "db/DbSession.h"
#include "db/PgTypeOids.h"

#include <QDate>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>
#include <QTime>
#include <libpq-fe.h>
#include <poll.h>
#include <cerrno>
#include <limits>
#include <vector>

namespace {

// After a failed reconnect, statements fail at once for this long instead of each
// waiting for a connect timeout of its own while the server is away.
constexpr int ReconnectPauseMs = 5000;

bool isNameStart(QChar c) { return c.isLetter() || c == u'_'; }
bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

QByteArray arrayLiteral(const QStringList& items)
{
    QStringList quoted;
    quoted.reserve(items.size());
    for (QString item : items) {
        item.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
        quoted << u'"' + item + u'"';
    }
    return (u'{' + quoted.join(u',') + u'}').toUtf8();
}

const char* const TransactionControlText =
    "ERROR:  事务只能由工作单元开始和结束，不能作为语句执行。";
const char* const LostText = "与数据库服务器的连接已中断，未提交的操作已撤销；下一步操作时将重新连接。";

DbSession::WaitWatcher& waitWatcher()
{
    static DbSession::WaitWatcher watcher;
    return watcher;
}

int& waitWatcherAfterMs()
{
    static int ms = 300;
    return ms;
}

// One statement's wait as the watcher sees it: told at most once that it waits, and told
// that it is over when the statement ends, however it ends.
struct WaitNotice {
    bool told = false;
    ~WaitNotice()
    {
        if (told && waitWatcher())
            waitWatcher()(false);
    }
};

}  // namespace

// A statement as it is sent: "?" and ":name" placeholders replaced by $1…$n. Each "?"
// is a parameter of its own; a name used twice is one parameter.
struct DbSession::Prepared {
    QByteArray sql;
    QStringList names;  // per parameter: its name, or empty for "?"
};

struct DbSession::Bound {
    std::vector<QByteArray> data;
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    std::vector<Oid> types;
    int count() const { return int(values.size()); }
};

// A statement of the open work waiting in the pipeline's queue.
struct DbSession::Queued {
    QByteArray sql;
    Bound values;
    QString statement;
    bool opening = false;  // BEGIN goes before it
    std::shared_ptr<DbPendingResult> pending;
    // What its failure is turned into (the handler in force when it was queued).
    std::function<void(const DbError&)> onFailure;
};

// ---- named statements ------------------------------------------------------------------
// The server plans an unnamed statement afresh at each run, and for the visit's statements
// that cost more than running them. A statement that has run once is prepared under a name
// of its own at its next run and runs by that name from then on: the server parses it once
// and keeps a generic plan where its own reckoning finds one as good as planning for the
// values. A text that runs once stays unnamed. The prepare travels in the same round trip,
// right behind the statement, which runs unnamed that once: the statement never sees its
// own name, and when it fails the server skips the prepare. The names live and die with
// the connection.

namespace {

// Names the server holds for one connection at most. Beyond it a statement runs unnamed:
// dropping a name would put a DEALLOCATE into someone's work, where a failure of its own
// would cost the work; the program's repeated statements are far fewer.
constexpr int MaxNamedStatements = 300;
// Texts whose runs are counted before they are prepared; a program that builds many
// distinct ones must not grow the count without end.
constexpr int MaxCountedTexts = 2000;

// What the server plans a statement for: its text, its parameters' types and the planner
// setting of a read in index order (a plan made without bitmap scans must never serve a
// plain read, nor the other way round).
QByteArray planKey(const QByteArray& sql, const std::vector<Oid>& types, bool indexOrder)
{
    QByteArray key;
    key.reserve(sql.size() + qsizetype(types.size() * sizeof(Oid)) + 16);
    key += indexOrder ? 'i' : 'p';
    key += QByteArray::number(qulonglong(types.size()));
    key += ':';
    key.append(reinterpret_cast<const char*>(types.data()), qsizetype(types.size() * sizeof(Oid)));
    key += sql;
    return key;
}

// While a statement that the server refused by its name is undone and run again, what
// that takes stays out of the statement trace: the trace shows the statement once, as it
// took effect.
struct Quiet {
    Quiet(bool& flag, bool on) : m_flag(flag), m_was(flag) { m_flag = m_flag || on; }
    ~Quiet() { m_flag = m_was; }
    bool& m_flag;
    bool m_was;
};

}  // namespace

// How a statement goes to the server this time.
struct DbSession::Sending {
    enum Kind {
        Unnamed,  // parsed and planned for this run only
        Prepare,  // run unnamed, then prepared under name for the runs to come
        Reuse     // run by name, which the server holds
    };
    Kind kind = Unnamed;
    QByteArray name;
    QByteArray key;
    // The server refused the prepare although the statement ran (the pipeline's work is
    // undone with it).
    bool prepareFailed = false;
    // The queries it takes in a pipeline; the first one gives its result.
    int queries() const { return kind == Prepare ? 2 : 1; }
    void unnamed()
    {
        kind = Unnamed;
        name.clear();
        prepareFailed = false;
    }
};

DbSession::Sending DbSession::sending(const QByteArray& sql, const Bound& b, bool indexOrder, int pending)
{
    Sending s;
    s.key = planKey(sql, b.types, indexOrder);
    if (auto it = m_names.constFind(s.key); it != m_names.constEnd()) {
        s.kind = Sending::Reuse;
        s.name = *it;
    } else if (m_runs.value(s.key) > 0 && m_namesOnServer + pending < MaxNamedStatements) {
        s.kind = Sending::Prepare;
        s.name = "mzys_q" + QByteArray::number(++m_lastName);
    }
    return s;
}

bool DbSession::sendStatement(const QByteArray& sql, const Bound& b, const Sending& s)
{
    const int n = b.count();
    if (s.kind == Sending::Reuse)
        return PQsendQueryPrepared(m_conn, s.name.constData(), n, b.values.data(), b.lengths.data(),
                                   b.formats.data(), 0) != 0;
    if (!PQsendQueryParams(m_conn, sql.constData(), n, b.types.data(), b.values.data(), b.lengths.data(),
                           b.formats.data(), 0))
        return false;
    return s.kind != Sending::Prepare || PQsendPrepare(m_conn, s.name.constData(), sql.constData(), n, b.types.data());
}

void DbSession::preparedOnServer(const Sending& s)
{
    // Only a prepare the server answered with success: in a pipeline a failure before it
    // skips it, and the name never came to be.
    m_names.insert(s.key, s.name);
    ++m_namesOnServer;
    m_runs.remove(s.key);
}

void DbSession::ran(const Sending& s)
{
    if (s.kind != Sending::Unnamed)
        return;
    // A statement that failed is not counted: it may never run right.
    if (m_runs.size() >= MaxCountedTexts && !m_runs.contains(s.key))
        m_runs.clear();
    ++m_runs[s.key];
}

bool DbSession::refusedByName(const Sending& s, PGresult* error)
{
    if (s.prepareFailed) {
        // Whatever the server found wrong with the text a moment after it ran it, the
        // statement is not prepared again on this connection.
        m_runs[s.key] = std::numeric_limits<int>::min() / 2;
        return true;
    }
    if (s.kind != Sending::Reuse || !error)
        return false;
    // 0A000: the plan would no longer give the result the statement was prepared for (a
    // table or a temporary table changed shape meanwhile); the name stays on the server,
    // useless, and counts on. 26000: the server no longer knows the name, nor, most likely,
    // the others (a routine dropped them all).
    const QByteArray state = PQresultErrorField(error, PG_DIAG_SQLSTATE);
    if (state == "26000") {
        forgetNames();
        return true;
    }
    if (state != "0A000")
        return false;
    auto it = m_names.find(s.key);
    if (it != m_names.end() && *it == s.name)
        m_names.erase(it);
    return true;
}

void DbSession::forgetNames()
{
    m_names.clear();
    m_namesOnServer = 0;
}

DbSession::DbSession(const QString& connectionName, bool autocommit)
    : m_name(connectionName), m_autocommit(autocommit)
{
}

DbSession::~DbSession()
{
    close();
}

void DbSession::open(const DbConnectParams& p)
{
    close();
    m_params = p;
    connect(p);
}

void DbSession::openLater(const DbConnectParams& p)
{
    close();
    m_params = p;
    m_openLater = true;
}

void DbSession::connect(const DbConnectParams& p)
{
    std::vector<QByteArray> keys, vals;
    auto add = [&](const char* k, const QString& v) {
        if (v.isEmpty())
            return;
        keys.emplace_back(k);
        vals.push_back(v.toUtf8());
    };
    add("service", p.service);
    add("host", p.host);
    add("port", p.port > 0 ? QString::number(p.port) : QString());
    add("dbname", p.database);
    add("user", p.user);
    add("password", p.password);
    add("application_name", p.applicationName);
    add("connect_timeout", QStringLiteral("10"));
    add("client_encoding", QStringLiteral("UTF8"));
    add("target_session_attrs", p.targetSessionAttrs);
    // Dates come back in ISO form whatever the server's default; a statement gives up
    // waiting for another workstation's row lock after the set time.
    // No statement of the program gains from JIT compiling: the statistics over a month
    // spent 0.3 s compiling plans that then ran for less, and the visit's statements
    // never reach its threshold.
    QString options = QStringLiteral("-c DateStyle=ISO -c jit=off -c lock_timeout=%1").arg(qMax(0, p.lockWaitMs));
    // The report connection plans each statement for its own values: a statement that has
    // run a few times goes by a name of its own, and the server would then weigh a plan made
    // for no values in particular, which reads a year of a date range as it reads a day
    // (a doctor's year of income statistics took 8 s instead of 0.6 s). Planning costs a
    // statistic a few milliseconds.
    if (p.readOnly)
        options += QStringLiteral(" -c default_transaction_read_only=on -c plan_cache_mode=force_custom_plan");
    add("options", options);
    std::vector<const char*> k, v;
    for (size_t i = 0; i < keys.size(); ++i) {
        k.push_back(keys[i].constData());
        v.push_back(vals[i].constData());
    }
    k.push_back(nullptr);
    v.push_back(nullptr);
    PGconn* c = PQconnectdbParams(k.data(), v.data(), 0);
    if (!c)
        throw DbError(QStringLiteral("PostgreSQL 客户端库无法建立连接"), QStringLiteral("08001"));
    if (PQstatus(c) != CONNECTION_OK) {
        const QString text = QString::fromUtf8(PQerrorMessage(c)).trimmed();
        PQfinish(c);
        throw DbError(text, QStringLiteral("08001"));
    }
    PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
    m_conn = c;
    forgetNames();
    m_standby = -1;
    m_inTx = false;
    m_writesInTx = 0;
    m_workLost = false;
    m_needsReconnect = false;
}

void DbSession::close()
{
    m_openLater = false;
    dropQueue();
    m_queueFailed = false;
    forgetNames();
    if (!m_conn)
        return;
    if (m_inTx && PQstatus(m_conn) == CONNECTION_OK)
        PQclear(PQexec(m_conn, "ROLLBACK"));
    PQfinish(m_conn);
    m_conn = nullptr;
    m_inTx = false;
    m_writesInTx = 0;
    m_workLost = false;
    m_needsReconnect = false;
}

bool DbSession::isOpen() const
{
    return m_conn != nullptr;
}

int DbSession::backendPid() const
{
    return m_conn ? PQbackendPID(m_conn) : 0;
}

namespace {
// Where the statement's first word starts, past blanks, comments and opening brackets.
int leadingWordStart(const QString& sql)
{
    int i = 0;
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
    return i;
}

int wordEnd(const QString& sql, int i)
{
    while (i < sql.size() && (sql[i].isLetter() || sql[i] == u'_'))
        ++i;
    return i;
}
}  // namespace

QString DbSession::leadingWord(const QString& sql)
{
    const int i = leadingWordStart(sql);
    return sql.mid(i, wordEnd(sql, i) - i).toLower();
}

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

bool DbSession::isReadStatement(const QString& sql)
{
    static const QStringList reads = {QStringLiteral("select"), QStringLiteral("with"), QStringLiteral("values"),
                                      QStringLiteral("table")};
    return reads.contains(leadingWord(sql)) && !isWriteStatement(sql);
}

bool DbSession::isTransactionControl(const QString& sql)
{
    const QString w = leadingWord(sql);
    static const QStringList control = {QStringLiteral("begin"),    QStringLiteral("commit"),  QStringLiteral("rollback"),
                                        QStringLiteral("end"),      QStringLiteral("abort"),   QStringLiteral("savepoint"),
                                        QStringLiteral("release")};
    if (control.contains(w))
        return true;
    if (w != QStringLiteral("start") && w != QStringLiteral("prepare"))
        return false;
    // "prepare name as …" makes a prepared statement; only "prepare transaction" ends work.
    int i = wordEnd(sql, leadingWordStart(sql));
    while (i < sql.size() && sql[i].isSpace())
        ++i;
    return sql.mid(i, wordEnd(sql, i) - i).compare(QStringLiteral("transaction"), Qt::CaseInsensitive) == 0;
}

QVariant DbSession::bindable(const QVariant& v)
{
    if (v.typeId() == QMetaType::QString && v.toString().isEmpty())
        return QVariant(QMetaType(QMetaType::QString));
    return v;
}

const DbSession::Prepared& DbSession::prepared(const QString& sql)
{
    auto it = m_prepared.constFind(sql);
    if (it != m_prepared.constEnd())
        return **it;
    auto p = std::make_shared<Prepared>();
    QString out;
    out.reserve(sql.size() + 16);
    const int n = sql.size();
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        // Quoted texts, quoted names, comments and dollar-quoted bodies pass unchanged.
        if (c == u'\'' || c == u'"') {
            const bool backslashEscapes = c == u'\'' && i > 0 && (sql[i - 1] == u'E' || sql[i - 1] == u'e') &&
                                          (i < 2 || !isNameChar(sql[i - 2]));
            int j = i + 1;
            while (j < n) {
                if (backslashEscapes && sql[j] == u'\\') {
                    j += 2;
                    continue;
                }
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            j = qMin(j + 1, n);
            out += QStringView(sql).mid(i, j - i);
            i = j;
            continue;
        }
        if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            int j = sql.indexOf(u'\n', i);
            j = j < 0 ? n : j;
            out += QStringView(sql).mid(i, j - i);
            i = j;
            continue;
        }
        if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            int j = sql.indexOf(QStringLiteral("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            out += QStringView(sql).mid(i, j - i);
            i = j;
            continue;
        }
        if (c == u'$' && (i == 0 || !isNameChar(sql[i - 1]))) {
            int j = i + 1;
            while (j < n && isNameChar(sql[j]) && !sql[j].isDigit())
                ++j;
            if (j < n && sql[j] == u'$') {
                const QString tag = sql.mid(i, j - i + 1);
                int end = sql.indexOf(tag, j + 1);
                end = end < 0 ? n : end + int(tag.size());
                out += QStringView(sql).mid(i, end - i);
                i = end;
                continue;
            }
        }
        if (c == u'?') {
            p->names << QString();
            out += u'$' + QString::number(p->names.size());
            ++i;
            continue;
        }
        if (c == u':' && i + 1 < n && isNameStart(sql[i + 1]) && (i == 0 || sql[i - 1] != u':')) {
            int j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1);
            int k = int(p->names.indexOf(name));
            if (k < 0) {
                p->names << name;
                k = int(p->names.size()) - 1;
            }
            out += u'$' + QString::number(k + 1);
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    p->sql = out.toUtf8();
    // Statements are few and mostly constant texts; a program that builds many distinct
    // ones must not grow the cache without end.
    if (m_prepared.size() > 2000)
        m_prepared.clear();
    return **m_prepared.insert(sql, p);
}

DbSession::Bound DbSession::bind(const Prepared& p, const SqlStatement& statement)
{
    const QString& sql = statement.sql;
    const QVariantList& pos = statement.values;
    const QVariantMap& named = statement.named;
    const int n = int(p.names.size());
    QVariantList values;
    values.reserve(n);
    if (!statement.bindsByName) {
        if (pos.size() != n)
            throw DbError(QStringLiteral("语句需要 %1 个参数，给出了 %2 个").arg(n).arg(pos.size()),
                          QStringLiteral("07001"), sql);
        values = pos;
    } else {
        for (const QString& name : p.names) {
            auto it = named.constFind(name);
            if (it == named.constEnd())
                it = named.constFind(u':' + name);
            if (it == named.constEnd()) {
                for (auto k = named.constBegin(); k != named.constEnd(); ++k) {
                    const QString key = k.key().startsWith(u':') ? k.key().mid(1) : k.key();
                    if (key.compare(name, Qt::CaseInsensitive) == 0) {
                        it = k;
                        break;
                    }
                }
            }
            if (it == named.constEnd() || name.isEmpty())
                throw DbError(QStringLiteral("语句的参数 :%1 没有给出值").arg(name), QStringLiteral("07001"), sql);
            values << it.value();
        }
    }
    Bound out;
    out.data.resize(n);
    out.values.resize(n, nullptr);
    out.lengths.resize(n, 0);
    out.formats.resize(n, 0);
    out.types.resize(n, 0);
    for (int i = 0; i < n; ++i) {
        const QVariant v = bindable(values[i]);
        if (v.isNull() || !v.isValid())
            continue;
        QByteArray& d = out.data[i];
        switch (v.typeId()) {
        case QMetaType::QByteArray:
            d = v.toByteArray();
            out.formats[i] = 1;
            out.types[i] = ByteaOid;
            break;
        case QMetaType::QStringList: d = arrayLiteral(v.toStringList()); break;
        case QMetaType::Bool: d = v.toBool() ? "true" : "false"; break;
        case QMetaType::Double:
        case QMetaType::Float:
            d = QByteArray::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
            break;
        case QMetaType::QDate: d = v.toDate().toString(Qt::ISODate).toLatin1(); break;
        case QMetaType::QTime: d = v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1(); break;
        case QMetaType::QDateTime:
            d = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
            break;
        default: d = v.toString().toUtf8(); break;
        }
        out.values[i] = d.constData();
        out.lengths[i] = int(d.size());
    }
    return out;
}

void DbSession::connectionLost()
{
    // Whatever the open transaction held is gone with the server process.
    dropQueue();
    m_queueFailed = false;
    forgetNames();
    m_workLost = m_inTx || m_units > 0;
    m_inTx = false;
    m_writesInTx = 0;
    m_needsReconnect = true;
}

void DbSession::failed(PGresult* res, const QString& statement)
{
    throw errorOf(res, statement);
}

DbError DbSession::errorOf(PGresult* res, const QString& statement)
{
    const QString server = QString::fromUtf8(res ? PQresultErrorMessage(res) : PQerrorMessage(m_conn)).trimmed();
    const QString state = res ? QString::fromLatin1(PQresultErrorField(res, PG_DIAG_SQLSTATE)) : QString();
    if (res)
        PQclear(res);
    // An error the server did not send (no SQLSTATE: libpq's own, a request that never
    // reached the server or a socket the server closed without a word, as an immediate
    // shutdown does) leaves the connection in doubt even while libpq still calls it
    // good: it counts as lost, so that it is reported once and the next action connects
    // again. A server that said it is shutting down is named so.
    if (PQstatus(m_conn) != CONNECTION_OK || state.isEmpty()) {
        connectionLost();
        const bool shutdown = state.startsWith(QLatin1String("57P"));
        return DbError(DbErrorText(DbErrorSentence(shutdown ? state : QStringLiteral("08006")), server, statement),
                       QStringLiteral("08006"), statement);
    }
    // The user reads the program's sentence for the error's class; the server's words
    // and the statement stay behind it for the detail box. A routine's refusal has no
    // sentence of the program's: its message is the one to read.
    const QString sentence = DbErrorSentence(state, m_params.lockWaitMs);
    return DbError(sentence.isEmpty() ? server : DbErrorText(sentence, server, statement), state, statement);
}

void DbSession::ensureConnected(const QString& statement)
{
    if (!m_conn && m_openLater) {
        connect(m_params);
        return;
    }
    if (!m_conn)
        throw DbError(QStringLiteral("数据库没有连接"), QStringLiteral("08003"), statement);
    if (m_workLost && m_units > 0)
        throw DbError(QStringLiteral("ERROR:  ") + QString::fromUtf8(LostText), QStringLiteral("08006"), statement);
    if (m_queueFailed && m_inTx)
        throw DbError(QStringLiteral("ERROR:  本次操作的一条语句已失败，其余的修改不能再保存，请撤销后重试。"),
                      QStringLiteral("25P02"), statement);
    if (!m_needsReconnect && PQstatus(m_conn) == CONNECTION_OK)
        return;
    static QDeadlineTimer s_pause;  // shared: every session waits on the same server
    if (!s_pause.hasExpired())
        throw DbError(QStringLiteral("ERROR:  数据库服务器暂时无法连接，请稍后再试。"), QStringLiteral("08001"), statement);
    // A new server process: it knows none of the old one's names.
    forgetNames();
    PQreset(m_conn);
    if (PQstatus(m_conn) != CONNECTION_OK) {
        s_pause = QDeadlineTimer(ReconnectPauseMs);
        throw DbError(QStringLiteral("ERROR:  数据库服务器暂时无法连接，请稍后再试。\n") +
                          QString::fromUtf8(PQerrorMessage(m_conn)).trimmed(),
                      QStringLiteral("08001"), statement);
    }
    PQsetNoticeProcessor(m_conn, [](void*, const char*) {}, nullptr);
    m_needsReconnect = false;
    m_workLost = false;
    m_standby = -1;
}

void DbSession::fence()
{
    if (!m_follows || m_follows->m_commits == m_followedCommits || m_inTx)
        return;
    m_followedCommits = m_follows->m_commits;
    auto ask = [this](const char* sql, const QByteArray& value) {
        const char* values[1] = {value.constData()};
        ++m_roundTrips;
        PGresult* r = PQexecParams(m_conn, sql, value.isNull() ? 0 : 1, nullptr, value.isNull() ? nullptr : values,
                                   nullptr, nullptr, 0);
        const bool yes = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 && PQgetvalue(r, 0, 0)[0] == 't';
        const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
        PQclear(r);
        return ok ? int(yes) : -1;
    };
    if (m_standby < 0)
        m_standby = ask("select pg_is_in_recovery()", QByteArray());
    // On the primary itself (or when that cannot be told) every commit is seen already.
    if (m_standby != 1 || !m_follows->m_conn || PQstatus(m_follows->m_conn) != CONNECTION_OK ||
        PQtransactionStatus(m_follows->m_conn) != PQTRANS_IDLE)
        return;
    ++m_follows->m_roundTrips;
    PGresult* r = PQexec(m_follows->m_conn, "select pg_current_wal_lsn()::text");
    const QByteArray lsn = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 ? QByteArray(PQgetvalue(r, 0, 0))
                                                                                      : QByteArray();
    PQclear(r);
    if (lsn.isEmpty())
        return;
    QDeadlineTimer limit(2000);
    while (ask("select not pg_is_in_recovery() or pg_last_wal_replay_lsn() >= $1::pg_lsn", lsn) == 0 &&
           !limit.hasExpired())
        QThread::msleep(5);
}

void DbSession::setWaitWatcher(WaitWatcher watcher, int afterMs)
{
    waitWatcher() = std::move(watcher);
    waitWatcherAfterMs() = std::max(0, afterMs);
}

PGresult* DbSession::nextResult(bool& told)
{
    // Without a watcher, or once it has been told, libpq's own blocking wait does.
    if (!told && waitWatcher() && PQisBusy(m_conn)) {
        const int fd = PQsocket(m_conn);
        QDeadlineTimer notice(waitWatcherAfterMs());
        while (fd >= 0 && PQisBusy(m_conn)) {
            const qint64 left = notice.remainingTime();
            if (left == 0) {
                told = true;
                waitWatcher()(true);
                break;
            }
            pollfd p{fd, POLLIN, 0};
            const int n = ::poll(&p, 1, int(left));
            if (n < 0 && errno != EINTR)
                break;
            if (n > 0 && !PQconsumeInput(m_conn))
                break;  // the connection's trouble: PQgetResult reports it
        }
    }
    return PQgetResult(m_conn);
}

void DbSession::trace(const QByteArray& sql, const Bound* b)
{
    QList<QByteArray> values;
    if (b)
        for (int i = 0; i < b->count(); ++i) {
            if (!b->values[size_t(i)])
                values << QByteArray();
            else if (b->formats[size_t(i)] == 1)
                values << "\\x" + b->data[size_t(i)].toHex();  // bytes in the form a text value takes
            else
                values << b->data[size_t(i)];
        }
    m_trace(sql, values);
}

void DbSession::simple(const char* sql)
{
    sendQueued();
    if (m_trace && !m_quiet && !QByteArray(sql).contains("SAVEPOINT"))
        trace(sql, nullptr);
    ++m_roundTrips;
    WaitNotice wait;
    if (!PQsendQuery(m_conn, sql))
        failed(nullptr, QString::fromLatin1(sql));
    // As PQexec answers: the last result (the server runs no command after a failed one).
    PGresult* answer = nullptr;
    for (PGresult* r; (r = nextResult(wait.told)) != nullptr;) {
        if (answer)
            PQclear(answer);
        answer = r;
    }
    const ExecStatusType st = PQresultStatus(answer);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
        failed(answer, QString::fromLatin1(sql));
    PQclear(answer);
}

DbResult DbSession::execOne(const QByteArray& sql, const Bound& b, const QString& statement)
{
    if (m_trace)
        trace(sql, &b);
    // Always the extended protocol, parameters or not: the server takes exactly one
    // command from the text, so a statement read from a table ("select …; update …")
    // can never carry a second one along (a prepared one no more than an unnamed one).
    Sending s = sending(sql, b, false);
    for (;;) {
        PGresult* r = nullptr;
        if (s.kind == Sending::Prepare) {
            // The prepare and the run in one round trip.
            PGresult* error = nullptr;
            bool broken = false;
            r = pipeline({}, sql, b, s, {}, statement, error, broken);
            if (error)
                r = error;
        } else {
            ++m_roundTrips;
            WaitNotice wait;
            if (!sendStatement(sql, b, s))
                failed(nullptr, statement);
            for (PGresult* next; (next = nextResult(wait.told)) != nullptr;) {
                if (r)
                    PQclear(r);
                r = next;
            }
        }
        const ExecStatusType st = PQresultStatus(r);
        if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) {
            ran(s);
            const char* affected = PQcmdTuples(r);
            return DbResult(r, affected && *affected ? QByteArray(affected).toInt() : -1);
        }
        // Refused by its name (or its prepare): nothing of it stays; once more unnamed.
        if (PQstatus(m_conn) == CONNECTION_OK && refusedByName(s, r)) {
            PQclear(r);
            s.unnamed();
            continue;
        }
        failed(r, statement);
    }
}

PGresult* DbSession::pipeline(const std::vector<const char*>& before, const QByteArray& sql, const Bound& b,
                              Sending& s, const std::vector<const char*>& after, const QString& statement,
                              PGresult*& error, bool& broken)
{
    error = nullptr;
    broken = false;
    if (!PQenterPipelineMode(m_conn))
        failed(nullptr, statement);
    auto send = [&](const char* text, const Bound* values) {
        const int n = values ? values->count() : 0;
        return PQsendQueryParams(m_conn, text, n, values ? values->types.data() : nullptr,
                                 values ? values->values.data() : nullptr, values ? values->lengths.data() : nullptr,
                                 values ? values->formats.data() : nullptr, 0) != 0;
    };
    bool sent = true;
    for (const char* c : before)
        sent = sent && send(c, nullptr);
    sent = sent && sendStatement(sql, b, s);
    for (const char* c : after)
        sent = sent && send(c, nullptr);
    sent = sent && PQpipelineSync(m_conn);
    ++m_roundTrips;
    if (!sent) {
        PQexitPipelineMode(m_conn);
        failed(nullptr, statement);
    }
    const size_t mainIndex = before.size();
    const size_t prepareIndex = s.kind == Sending::Prepare ? mainIndex + 1 : size_t(-1);
    PGresult* main = nullptr;
    int errorQuery = -1;
    collect(before.size() + size_t(s.queries()) + after.size(), error, errorQuery, broken, [&](size_t q, PGresult* r) {
        if (q == prepareIndex) {
            preparedOnServer(s);
            return false;
        }
        if (q != mainIndex || main)
            return false;
        main = r;
        return true;
    });
    s.prepareFailed = error && size_t(errorQuery) == prepareIndex;
    if (error && main) {
        PQclear(main);
        main = nullptr;
    }
    return main;
}

void DbSession::collect(size_t queries, PGresult*& error, int& errorQuery, bool& broken,
                        const std::function<bool(size_t query, PGresult* result)>& take)
{
    WaitNotice wait;
    for (size_t q = 0; q < queries && !broken; ++q) {
        // Each query's results end with a null result; after a failure the server skips
        // the rest up to the sync, and each skipped query answers "aborted".
        for (PGresult* r; (r = nextResult(wait.told)) != nullptr;) {
            const ExecStatusType st = PQresultStatus(r);
            if (st == PGRES_FATAL_ERROR && !error) {
                error = r;
                errorQuery = int(q);
                if (PQstatus(m_conn) != CONNECTION_OK) {
                    broken = true;
                    break;
                }
                continue;
            }
            if ((st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) && take(q, r))
                continue;
            PQclear(r);
        }
    }
    if (broken)
        return;
    // The sync's own result closes the pipeline.
    for (PGresult* r; (r = nextResult(wait.told)) != nullptr;) {
        const bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
        PQclear(r);
        if (sync)
            break;
    }
    PQexitPipelineMode(m_conn);
}

DbResult DbSession::execInTransaction(const QByteArray& sql, const Bound& b, const QString& statement, bool opening)
{
    // One round trip: [BEGIN] or [SAVEPOINT], the statement, [RELEASE], then one sync.
    if (m_trace) {
        if (opening)
            trace("BEGIN", nullptr);
        trace(sql, &b);
    }
    Sending s = sending(sql, b, false);
    for (;;) {
        PGresult* error = nullptr;
        bool broken = false;
        PGresult* main = opening ? pipeline({"BEGIN"}, sql, b, s, {}, statement, error, broken)
                                 : pipeline({"SAVEPOINT mzys_stmt"}, sql, b, s, {"RELEASE SAVEPOINT mzys_stmt"},
                                            statement, error, broken);
        if (opening)
            m_inTx = true;
        if (!error) {
            ran(s);
            const char* affected = PQcmdTuples(main);
            return DbResult(main, affected && *affected ? QByteArray(affected).toInt() : -1);
        }
        if (broken || PQstatus(m_conn) != CONNECTION_OK)
            failed(error, statement);
        // Refused by its name (or its prepare), nothing of the statement stays once it is
        // undone as any failure: it runs once more unnamed.
        const bool again = refusedByName(s, error);
        // Undo the failed statement only (a second round trip, on failure alone); a
        // transaction that this statement opened, or that holds no write yet, ends with it.
        bool undone = true;
        try {
            Quiet quiet(m_quiet, again);
            if (opening || m_writesInTx == 0) {
                m_inTx = false;
                m_writesInTx = 0;
                simple("ROLLBACK");
            } else {
                simple("ROLLBACK TO SAVEPOINT mzys_stmt; RELEASE SAVEPOINT mzys_stmt");
            }
        } catch (const DbError&) {
            m_inTx = false;
            m_writesInTx = 0;
            undone = false;
        }
        if (!again || !undone)
            failed(error, statement);
        PQclear(error);
        s.unnamed();
        opening = !m_inTx;
    }
}

template <class Read> DbResult DbSession::retried(const QString& statement, Read read)
{
    fence();
    if (!m_retryReads || m_inTx || m_units > 0)
        return read();
    try {
        return read();
    } catch (const DbError& e) {
        // Only a connection lost before the answer: the read changed nothing, and no
        // work of the session went with the connection.
        if (e.sqlState() != QStringLiteral("08006") || m_workLost)
            throw;
    }
    ensureConnected(statement);
    return read();
}

DbResult DbSession::read(const SqlStatement& statement) { return readOnly(statement, false); }

DbResult DbSession::readInIndexOrder(const SqlStatement& statement) { return readOnly(statement, true); }

DbResult DbSession::readOnly(const SqlStatement& statement, bool indexOrder)
{
    const QString& sql = statement.sql;
    if (!isReadStatement(sql))
        throw DbError(QStringLiteral("ERROR:  此处只能执行查询语句"), QStringLiteral("25006"), sql);
    ensureConnected(sql);
    sendQueued();
    const Prepared& p = prepared(sql);
    const Bound b = bind(p, statement);
    return retried(sql, [&] { return readOnlyBound(p.sql, b, sql, indexOrder); });
}

DbResult DbSession::readOnlyBound(const QByteArray& psql, const Bound& b, const QString& sql, bool indexOrder)
{
    if (m_trace)
        trace(psql, &b);
    // The server itself keeps the statement from writing (a routine it calls included):
    // outside any work in a read-only transaction of its own, inside the open work in a
    // read-only savepoint that is undone afterwards, which leaves the work as it was.
    // Either way one round trip.
    // The planner setting is local to that transaction or savepoint and ends with it; a
    // read in index order has names of its own (see planKey).
    Sending s = sending(psql, b, indexOrder);
    for (;;) {
        PGresult* error = nullptr;
        bool broken = false;
        std::vector<const char*> before = m_inTx
                                              ? std::vector<const char*>{"SAVEPOINT mzys_read", "SET TRANSACTION READ ONLY"}
                                              : std::vector<const char*>{"BEGIN READ ONLY"};
        if (indexOrder)
            before.push_back("SET LOCAL enable_bitmapscan = off");
        PGresult* main = m_inTx ? pipeline(before, psql, b, s,
                                           {"ROLLBACK TO SAVEPOINT mzys_read", "RELEASE SAVEPOINT mzys_read"}, sql,
                                           error, broken)
                                : pipeline(before, psql, b, s, {"ROLLBACK"}, sql, error, broken);
        if (!error) {
            ran(s);
            const char* affected = PQcmdTuples(main);
            return DbResult(main, affected && *affected ? QByteArray(affected).toInt() : -1);
        }
        if (broken || PQstatus(m_conn) != CONNECTION_OK)
            failed(error, sql);
        const bool again = refusedByName(s, error);
        // The failure left the read's transaction or savepoint aborted: end it (a second
        // round trip, on failure alone).
        bool undone = true;
        try {
            Quiet quiet(m_quiet, again);
            simple(m_inTx ? "ROLLBACK TO SAVEPOINT mzys_read; RELEASE SAVEPOINT mzys_read" : "ROLLBACK");
        } catch (const DbError&) {
            m_inTx = false;
            m_writesInTx = 0;
            undone = false;
        }
        if (!again || !undone)
            failed(error, sql);
        PQclear(error);
        s.unnamed();
    }
}

DbResult DbSession::run(const SqlStatement& statement, bool forceWrite)
{
    const QString& sql = statement.sql;
    if (isTransactionControl(sql))
        throw DbError(QString::fromUtf8(TransactionControlText), QStringLiteral("25000"), sql);
    ensureConnected(sql);
    const Prepared& p = prepared(sql);
    const Bound values = bind(p, statement);
    const bool write = forceWrite || isWriteStatement(sql);
    // A statement that drops the connection's prepared statements drops the names with them.
    if (const QString word = leadingWord(sql); word == u"discard" || word == u"deallocate")
        forgetNames();
    if (m_pipelines > 0 && !m_autocommit) {
        // A read outside the work goes in the queue as it is; the first write opens the work.
        DbResult r = queue(p.sql, values, sql, write && !m_inTx);
        if (write)
            ++m_writesInTx;
        return r;
    }
    sendQueued();
    if (m_autocommit || (!m_inTx && !write)) {
        if (write)
            return execOne(p.sql, values, sql);
        return retried(sql, [&] { return execOne(p.sql, values, sql); });
    }
    DbResult r = execInTransaction(p.sql, values, sql, !m_inTx);
    if (write)
        ++m_writesInTx;
    return r;
}

DbResult DbSession::exec(const SqlStatement& statement) { return run(statement, false); }

DbResult DbSession::execWrite(const SqlStatement& statement) { return run(statement, true); }

QVariant DbSession::scalar(const SqlStatement& statement)
{
    DbResult q = exec(statement);
    if (q.next())
        return q.value(0);
    return {};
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
    if (m_workLost) {
        // The work this would end died with the connection: a commit must not pass for
        // a saved one.
        m_workLost = false;
        if (commitIt)
            throw DbError(QStringLiteral("ERROR:  ") + QString::fromUtf8(LostText), QStringLiteral("08006"),
                          QStringLiteral("commit"));
        return;
    }
    if (!commitIt)
        dropQueue();
    if (commitIt && m_queueFailed)
        throw DbError(QStringLiteral("ERROR:  本次操作的一条语句已失败，其余的修改不能再保存，请撤销后重试。"),
                      QStringLiteral("25P02"), QStringLiteral("commit"));
    m_queueFailed = false;
    if (!m_inTx)
        return;
    if (commitIt && !m_queue.empty()) {
        // The queue and the commit in one round trip.
        sendQueued(true);
        m_inTx = false;
        if (m_writesInTx > 0)
            ++m_commits;
        m_writesInTx = 0;
        return;
    }
    m_inTx = false;
    const bool wrote = m_writesInTx > 0;
    m_writesInTx = 0;
    if (!m_conn)
        return;
    simple(commitIt ? "COMMIT" : "ROLLBACK");
    if (commitIt && wrote)
        ++m_commits;
}

bool DbSession::enterUnit(int level)
{
    m_units = level;
    if (level > 1 && m_inTx) {
        ensureConnected(QStringLiteral("savepoint"));
        simple(QStringLiteral("SAVEPOINT mzys_unit_%1").arg(level).toLatin1().constData());
        return true;
    }
    return false;
}

void DbSession::leaveUnit(int level, bool savepoint, bool commitIt)
{
    m_units = level - 1;
    if (m_workLost) {
        // The whole transaction is gone; only the outermost unit's end clears that.
        if (level == 1)
            endTransaction(commitIt);
        else if (commitIt)
            throw DbError(QStringLiteral("ERROR:  ") + QString::fromUtf8(LostText), QStringLiteral("08006"),
                          QStringLiteral("commit"));
        return;
    }
    if (!m_conn) {
        m_inTx = false;
        m_writesInTx = 0;
        return;
    }
    if (savepoint) {
        if (!m_inTx)
            return;
        const QByteArray name = "mzys_unit_" + QByteArray::number(level);
        if (commitIt) {
            simple(("RELEASE SAVEPOINT " + name).constData());
        } else {
            // What was queued since the savepoint goes with it, unsent.
            dropQueue();
            if (m_queueFailed) {
                // The failure of a queued statement aborted the whole transaction.
                m_queueFailed = false;
                m_units = 0;
                endTransaction(false);
                return;
            }
            simple(("ROLLBACK TO SAVEPOINT " + name + "; RELEASE SAVEPOINT " + name).constData());
        }
        return;
    }
    // The outermost unit, or an inner one that began before any write: the transaction
    // (if one opened) holds only this unit's work.
    if (level == 1 || !commitIt)
        endTransaction(commitIt);
}

// ---- the pipeline --------------------------------------------------------------------------

DbSession::Pipeline::Pipeline(DbSession& session) : m_session(session)
{
    ++m_session.m_pipelines;
}

DbSession::Pipeline::~Pipeline()
{
    // What is still queued goes with the next statement or the end of the work.
    --m_session.m_pipelines;
}

int DbSession::queued() const
{
    return int(m_queue.size());
}

DbResult DbSession::queue(const QByteArray& sql, const Bound& values, const QString& statement, bool opening)
{
    if (m_trace) {
        if (opening)
            trace("BEGIN", nullptr);
        trace(sql, &values);
    }
    auto q = std::make_shared<Queued>();
    q->sql = sql;
    q->values = values;
    // The copied values must point into the copy's own data.
    for (size_t i = 0; i < q->values.values.size(); ++i)
        if (q->values.values[i])
            q->values.values[i] = q->values.data[i].constData();
    q->statement = statement;
    q->opening = opening;
    if (!m_onFailure.empty())
        q->onFailure = *m_onFailure.back();
    q->pending = std::make_shared<DbPendingResult>();
    q->pending->session = this;
    m_queue.push_back(q);
    if (opening)
        m_inTx = true;
    return DbResult(q->pending);
}

void DbSession::dropQueue()
{
    for (const auto& q : m_queue)
        q->pending->session = nullptr;
    m_queue.clear();
}

void DbSession::sendQueued()
{
    sendQueued(false);
}

void DbSession::sendQueued(bool commitAfter)
{
    if (m_queue.empty())
        return;
    std::vector<std::shared_ptr<Queued>> items;
    items.swap(m_queue);
    for (const auto& q : items)
        q->pending->session = nullptr;
    const QString first = items.front()->statement;
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) {
        connectionLost();
        throw DbError(QStringLiteral("ERROR:  ") + QString::fromUtf8(LostText), QStringLiteral("08006"), first);
    }
    if (commitAfter && m_trace)
        trace("COMMIT", nullptr);
    // How each statement goes: by the name the connection holds for it, prepared where it
    // ran before, else unnamed; a statement queued several times is prepared once. After
    // the server refused one by its name, the queue goes once more, all of it unnamed.
    for (bool byName = true;; byName = false) {
        std::vector<Sending> how(items.size());
        QHash<QByteArray, QByteArray> preparing;
        bool reuses = false;
        bool opens = false;
        for (size_t i = 0; i < items.size(); ++i) {
            Sending s = sending(items[i]->sql, items[i]->values, false, int(preparing.size()));
            if (!byName) {
                s.unnamed();
            } else if (s.kind != Sending::Reuse) {
                if (auto p = preparing.constFind(s.key); p != preparing.constEnd()) {
                    s.kind = Sending::Reuse;
                    s.name = *p;
                } else if (s.kind == Sending::Prepare) {
                    preparing.insert(s.key, s.name);
                }
            }
            reuses = reuses || s.kind == Sending::Reuse;
            opens = opens || items[i]->opening;
            how[i] = std::move(s);
        }
        // Work open before the queue keeps what it did if the server refuses a statement by
        // its name (or a prepare): a savepoint before the queue lets the queue go once more.
        const bool guard = (reuses || !preparing.isEmpty()) && m_inTx && !opens;
        if (!PQenterPipelineMode(m_conn))
            failed(nullptr, first);
        bool sent = true;
        auto send = [&](const char* text) {
            sent = sent && PQsendQueryParams(m_conn, text, 0, nullptr, nullptr, nullptr, nullptr, 0) != 0;
        };
        // Each statement as one query (two when it is prepared first); BEGIN before the one
        // that opens the work, COMMIT after the last when the work ends with it.
        std::vector<int> owner;      // per query: the item it answers, or -1
        std::vector<bool> prepares;  // per query: whether it is the item's prepare
        auto add = [&](int item, bool prepare) {
            owner.push_back(item);
            prepares.push_back(prepare);
        };
        if (guard) {
            send("SAVEPOINT mzys_queue");
            add(-1, false);
        }
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i]->opening) {
                send("BEGIN");
                add(-1, false);
            }
            sent = sent && sendStatement(items[i]->sql, items[i]->values, how[i]);
            add(int(i), false);
            if (how[i].kind == Sending::Prepare)
                add(int(i), true);
        }
        if (guard) {
            send("RELEASE SAVEPOINT mzys_queue");
            add(-1, false);
        }
        if (commitAfter) {
            send("COMMIT");
            add(-1, false);
        }
        sent = sent && PQpipelineSync(m_conn);
        ++m_roundTrips;
        if (!sent) {
            PQexitPipelineMode(m_conn);
            failed(nullptr, first);
        }
        PGresult* error = nullptr;
        int errorQuery = -1;
        bool broken = false;
        collect(owner.size(), error, errorQuery, broken, [&](size_t q, PGresult* r) {
            if (owner[q] < 0)
                return false;
            if (prepares[q]) {
                preparedOnServer(how[size_t(owner[q])]);
                return false;
            }
            const char* affected = PQcmdTuples(r);
            DbPendingResult& p = *items[size_t(owner[q])]->pending;
            p.rowsAffected = affected && *affected ? QByteArray(affected).toInt() : -1;
            p.result = std::shared_ptr<pg_result>(r, [](pg_result* x) { PQclear(x); });
            return true;
        });
        if (!error) {
            for (const Sending& s : how)
                ran(s);
            return;
        }
        const int failedItem = errorQuery >= 0 ? owner[size_t(errorQuery)] : -1;
        if (failedItem >= 0)
            how[size_t(failedItem)].prepareFailed = prepares[size_t(errorQuery)];
        if (byName && !broken && PQstatus(m_conn) == CONNECTION_OK && failedItem >= 0 &&
            refusedByName(how[size_t(failedItem)], error)) {
            PQclear(error);
            // Undo what the queue did: back to its savepoint, or the work it opened ends (its
            // BEGIN opens it again). Reads outside any work ended with the sync.
            try {
                Quiet quiet(m_quiet, true);
                if (guard)
                    simple("ROLLBACK TO SAVEPOINT mzys_queue; RELEASE SAVEPOINT mzys_queue");
                else if (opens)
                    simple("ROLLBACK");
            } catch (const DbError&) {
                for (const auto& q : items)
                    q->pending->result.reset();
                m_queueFailed = m_inTx;
                throw;
            }
            continue;
        }
        // The work cannot go on: what followed the failure was never run, and the callers of
        // the queued statements went on as if it had been.
        for (const auto& q : items)
            q->pending->result.reset();
        m_queueFailed = m_inTx;
        const DbError e = errorOf(error, failedItem >= 0 ? items[size_t(failedItem)]->statement : first);
        if (failedItem >= 0 && items[size_t(failedItem)]->onFailure)
            items[size_t(failedItem)]->onFailure(e);
        throw e;
    }
}

DbSession::OnFailure::OnFailure(DbSession& session, std::function<void(const DbError&)> handler)
    : m_session(session), m_handler(std::move(handler))
{
    m_session.m_onFailure.push_back(&m_handler);
}

DbSession::OnFailure::~OnFailure()
{
    m_session.m_onFailure.pop_back();
}
