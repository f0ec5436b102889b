// What a statement's text says and how its values bind: the leading word that tells a
// read from a write and from a transaction command, and the placeholders ("?", ":name")
// that become the server's $1…$n with the values beside them.
#include "db/DbSessionPrivate.h"
#include "db/PgTypeOids.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>

namespace {

// Any Unicode letter counts, not only a Latin one, so a placeholder such as :姓名 is recognised as
// well as :name.
bool isNameStart(QChar c)
{
    return c.isLetter() || c == u'_';
}
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// Builds the server's text form of an array: the items a and b,c become {"a","b,c"}, an empty list
// becomes {}. Every item is quoted, so commas, braces, blanks or the word NULL inside one stay
// plain text.
QByteArray arrayLiteral(const QStringList& items)
{
    QStringList quoted;
    quoted.reserve(items.size());
    for (QString item : items) {
        // Backslashes are doubled first; the other way round, the backslash put before a quote
        // would itself be doubled and the quote would end the item early.
        item.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
        quoted << u'"' + item + u'"';
    }
    return (u'{' + quoted.join(u',') + u'}').toUtf8();
}

// Where the statement's first word starts, past blanks, comments and opening brackets.
int leadingWordStart(const QString& sql)
{
    int i = 0;
    const int n = sql.size();
    // Blanks, comments and brackets may follow one another in any order, so each comment or
    // bracket skipped starts the round again until none of them matches.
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
            // A comment that is never closed swallows the rest, which leaves the statement without
            // a leading word.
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

// Returns i itself when no letter or "_" stands there, which callers see as an empty word.
int wordEnd(const QString& sql, int i)
{
    while (i < sql.size() && (sql[i].isLetter() || sql[i] == u'_'))
        ++i;
    return i;
}
// Where a quoted text, quoted name, comment or dollar-quoted body that starts at i ends
// (one past its last character, the end of the text when it is not closed); -1 when none
// starts there.
int verbatimEnd(const QString& sql, int i)
{
    const int n = sql.size();
    const QChar c = sql[i];
    if (c == u'\'' || c == u'"') {
        // Only a text written as E'…' treats a backslash as an escape. The E must stand alone:
        // when a name character comes before it, it is the tail of a longer word.
        const bool backslashEscapes =
            c == u'\'' && i > 0 && (sql[i - 1] == u'E' || sql[i - 1] == u'e') && (i < 2 || !isNameChar(sql[i - 2]));
        int j = i + 1;
        while (j < n) {
            if (backslashEscapes && sql[j] == u'\\') {
                j += 2;
                continue;
            }
            if (sql[j] == c) {
                // A doubled quote stands for one quote character and does not end the text:
                // 'it''s' is a single text.
                if (j + 1 < n && sql[j + 1] == c) {
                    j += 2;
                    continue;
                }
                break;
            }
            ++j;
        }
        // An unclosed text, or a backslash as its last character, leaves j at or past n, so the
        // result is held to n.
        return qMin(j + 1, n);
    }
    if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
        const int j = sql.indexOf(u'\n', i);
        // The line break is left out of the comment; prepared() then copies it as an ordinary
        // character, so the comment still ends there in the rewritten text.
        return j < 0 ? n : j;
    }
    if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
        const int j = sql.indexOf(QStringLiteral("*/"), i + 2);
        return j < 0 ? n : j + 2;
    }
    // A dollar sign after a name character belongs to that name and opens no quoted body.
    if (c == u'$' && (i == 0 || !isNameChar(sql[i - 1]))) {
        int j = i + 1;
        while (j < n && isNameChar(sql[j]) && !sql[j].isDigit())
            ++j;
        if (j < n && sql[j] == u'$') {
            // The tag keeps both dollar signs, so $fn$ is closed only by $fn$, and $$ by the next
            // $$.
            const QString tag = sql.mid(i, j - i + 1);
            const int end = sql.indexOf(tag, j + 1);
            return end < 0 ? n : end + int(tag.size());
        }
    }
    return -1;
}

}  // namespace

QString DbSession::leadingWord(const QString& sql)
{
    const int i = leadingWordStart(sql);
    return sql.mid(i, wordEnd(sql, i) - i).toLower();
}

// Goes by the leading word first. A select that locks rows counts as a write too, and a "with" is
// searched for a data-changing part because its first word does not tell.
bool DbSession::isWriteStatement(const QString& sql)
{
    const QString w = leadingWord(sql);
    static const QStringList writes = {QStringLiteral("insert"), QStringLiteral("update"),   QStringLiteral("delete"),
                                       QStringLiteral("merge"),  QStringLiteral("call"),     QStringLiteral("do"),
                                       QStringLiteral("lock"),   QStringLiteral("create"),   QStringLiteral("alter"),
                                       QStringLiteral("drop"),   QStringLiteral("truncate"), QStringLiteral("grant"),
                                       QStringLiteral("revoke"), QStringLiteral("comment"),  QStringLiteral("copy")};
    if (writes.contains(w))
        return true;
    if (w == QStringLiteral("select") || w == QStringLiteral("with")) {
        static const QRegularExpression locking(QStringLiteral("\\bfor\\s+(update|share|no\\s+key\\s+update)\\b"),
                                                QRegularExpression::CaseInsensitiveOption);
        if (locking.match(sql).hasMatch())
            return true;
        if (w == QStringLiteral("with")) {
            static const QRegularExpression dml(
                QStringLiteral("\\b(insert\\s+into|update\\s+\\w+\\s+set|delete\\s+from)\\b"),
                QRegularExpression::CaseInsensitiveOption);
            return dml.match(sql).hasMatch();
        }
    }
    return false;
}

// Not the opposite of isWriteStatement: a statement such as "set" or "begin" is neither.
bool DbSession::isReadStatement(const QString& sql)
{
    static const QStringList reads = {QStringLiteral("select"), QStringLiteral("with"), QStringLiteral("values"),
                                      QStringLiteral("table")};
    return reads.contains(leadingWord(sql)) && !isWriteStatement(sql);
}

bool DbSession::isTransactionControl(const QString& sql)
{
    const QString w = leadingWord(sql);
    static const QStringList control = {QStringLiteral("begin"),  QStringLiteral("commit"), QStringLiteral("rollback"),
                                        QStringLiteral("end"),    QStringLiteral("abort"),  QStringLiteral("savepoint"),
                                        QStringLiteral("release")};
    if (control.contains(w))
        return true;
    // These two words decide nothing alone; the word after them must be "transaction".
    if (w != QStringLiteral("start") && w != QStringLiteral("prepare"))
        return false;
    // "prepare name as …" makes a prepared statement; only "prepare transaction" ends work.
    int i = wordEnd(sql, leadingWordStart(sql));
    while (i < sql.size() && sql[i].isSpace())
        ++i;
    return sql.mid(i, wordEnd(sql, i) - i).compare(QStringLiteral("transaction"), Qt::CaseInsensitive) == 0;
}

// An empty string goes to the server as NULL, whether it came by position or by name, because
// bind() passes every value through here.
QVariant DbSession::bindable(const QVariant& v)
{
    if (v.typeId() == QMetaType::QString && v.toString().isEmpty())
        return QVariant(QMetaType(QMetaType::QString));
    return v;
}

// Rewrites the placeholders once per distinct text and caches the result under the original text.
// Each "?" takes a new number, while a repeated name shares one: "a = :x or b = :y or c = :x"
// becomes "a = $1 or b = $2 or c = $1", with the names x, y.
const DbSession::Impl::Prepared& DbSession::Impl::prepared(const QString& sql)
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
        if (const int j = verbatimEnd(sql, i); j >= 0) {
            out += QStringView(sql).mid(i, j - i);
            i = j;
            continue;
        }
        if (c == u'?') {
            // The empty name marks a place filled by position; bind() refuses it when the values
            // come by name.
            p->names << QString();
            out += u'$' + QString::number(p->names.size());
            ++i;
            continue;
        }
        // The look at the character before keeps a cast whole: in "a::text" the first colon is
        // followed by no name and the second follows a colon.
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
    // The reference leads to an entry the cache holds, so a later call that clears the cache may
    // end it; use it before preparing another text.
    return **m_prepared.insert(sql, p);
}

// Lines the values up with p.names, then turns each into what libpq takes: a pointer, a length, a
// format and a type. Type 0 lets the server infer the type from the statement. A missing value or
// a wrong count throws DbError with state 07001 before anything is converted.
DbSession::Impl::Bound DbSession::Impl::bind(const Prepared& p, const SqlStatement& statement)
{
    const QString& sql = statement.sql;
    const QVariantList& pos = statement.values;
    const QVariantMap& named = statement.named;
    const int n = int(p.names.size());
    QVariantList values;
    values.reserve(n);
    if (!statement.bindsByName) {
        // The count is of distinct names, so a statement that uses :x twice needs one value.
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
                // Reached only when neither "name" nor ":name" is a key, so an exact spelling wins
                // over one that differs in letter case.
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
    out.generic = statement.planForAnyValues;
    // When both flags are set, the plan for any values wins.
    out.custom = statement.planForEachRun && !statement.planForAnyValues;
    out.data.resize(n);
    out.values.resize(n, nullptr);
    out.lengths.resize(n, 0);
    out.formats.resize(n, 0);
    out.types.resize(n, 0);
    for (int i = 0; i < n; ++i) {
        const QVariant v = bindable(values[i]);
        // The null pointer set above stays, which libpq sends as SQL NULL.
        if (v.isNull() || !v.isValid())
            continue;
        QByteArray& d = out.data[i];
        switch (v.typeId()) {
        case QMetaType::QByteArray:
            d = v.toByteArray();
            // Format 1 is binary: the bytes go as they are, zero bytes included, so their length
            // counts and the type is named outright.
            out.formats[i] = 1;
            out.types[i] = ByteaOid;
            break;
        case QMetaType::QStringList:
            d = arrayLiteral(v.toStringList());
            break;
        case QMetaType::Bool:
            d = v.toBool() ? "true" : "false";
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            // The shortest digits that read back as the same double, with a "." whatever the
            // locale: 0.1 goes as 0.1.
            d = QByteArray::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
            break;
        case QMetaType::QDate:
            d = v.toDate().toString(Qt::ISODate).toLatin1();
            break;
        case QMetaType::QTime:
            d = v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1();
            break;
        case QMetaType::QDateTime:
            // Carries no zone or offset, only the date and clock fields the value itself shows.
            d = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
            break;
        default:
            d = v.toString().toUtf8();
            break;
        }
        // Points into the buffer that out.data owns, so that array must stay unchanged for as long
        // as the pointers are used.
        out.values[i] = d.constData();
        out.lengths[i] = int(d.size());
    }
    return out;
}
