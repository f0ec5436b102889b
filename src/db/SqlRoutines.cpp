/*
 * Helpers over DbSession and UnitOfWork for running statements, drawing sequence values and
 * handling dates, numbers and keys held as text. Date parsing and formatting both go through
 * tokenize, which turns a format into tokens, so the two accept the same formats and work without
 * the database. The clock routines share one offset: SyncLocalClock or SetServerClockOffsetMs
 * stores it, and ServerNow adds it to the local time. Calls that change session or transaction
 * state check for open work first or put the state back afterwards.
 */
#include "db/SqlRoutines.h"
#include "db/UnitOfWork.h"
#include <algorithm>

#include <QDebug>

#include <QRegularExpression>
#include <atomic>

namespace {
// Server time minus local time in milliseconds, negative when the workstation runs ahead. Until
// something stores an offset it is 0, and ServerNow gives the plain local time. It is atomic, so
// threads may read it while another stores it.
std::atomic<qint64> g_offsetMs{0};

// Throws DbError unless the name starts with a letter or underscore and goes on with letters,
// digits, underscores or dots. The dot lets a schema-qualified name through; a quoted name or an
// empty text is refused.
void requireIdentifier(const QString& name)
{
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.]*$"));
    if (!ident.match(name).hasMatch())
        throw DbError(QStringLiteral("序列名不合法: ") + name);
}

enum class Tok { Year, Month, Day, Hour, Minute, Second, Sep };
struct Token {
    Tok kind;
    QString text;  // separators only
};

// Splits a format into tokens, ignoring case: "yyyy-mm-dd" gives Year, Sep "-", Month, Sep "-",
// Day. On false, out may already hold the tokens read before the unknown element, so callers must
// not use it. Hours are known only as HH24; a bare HH or HH12 fails.
bool tokenize(const QString& format, QList<Token>& out)
{
    const QString f = format.toUpper();
    int i = 0;
    while (i < f.size()) {
        auto at = [&](const char* s) { return f.mid(i).startsWith(QLatin1String(s)); };
        if (at("YYYY")) {
            out.push_back({Tok::Year, {}});
            i += 4;
        } else if (at("MM")) {
            out.push_back({Tok::Month, {}});
            i += 2;
        } else if (at("DD")) {
            out.push_back({Tok::Day, {}});
            i += 2;
        } else if (at("HH24")) {
            out.push_back({Tok::Hour, {}});
            i += 4;
        } else if (at("MI")) {
            out.push_back({Tok::Minute, {}});
            i += 2;
        } else if (at("SS")) {
            out.push_back({Tok::Second, {}});
            i += 2;
        } else if (!f[i].isLetterOrNumber()) {
            out.push_back({Tok::Sep, QString(format[i])});
            ++i;
        } else
            return false;  // a format element this routine does not know
    }
    return true;
}
}  // namespace

void ExecSQL(DbSession& db, const QString& sql, const QVariantList& values)
{
    db.exec({sql, values});
}

void RollbackQuietly(DbSession& db)
{
    // Work that a unit owns is that unit's to end, on its way out.
    if (db.openUnits() > 0)
        return;
    // Taking over the work and rolling it back are both inside the try, so a DbError from either
    // is dropped, while other exception types still reach the caller.
    try {
        // The unit takes over whatever work is open and undoes it.
        UnitOfWork leftOver(db);
        leftOver.rollback();
    } catch (const DbError&) {
    }
}

void ReadWithPlanSettings(DbSession& db, const TPlanSettings& settings, const std::function<void()>& read)
{
    if (settings.isEmpty()) {
        read();
        return;
    }
    // All set in one statement, so that a setting refused leaves none of them set; and all
    // given back in one: reset_val is the value the connection started with (its options
    // included), which a plain RESET would give too.
    SqlStatement set{QStringLiteral("select ")};
    SqlStatement back{
        QStringLiteral("select set_config(s.name, s.reset_val, false) from pg_settings s where s.name in (")};
    // Two ordinary settings build "select set_config(?, ?, false), set_config(?, ?, false)" and a
    // reset ending in "in (?,?)". The false makes a setting last for the session rather than the
    // transaction. For the worker count the name binds twice, before the value: with 4 in the
    // session and 2 asked for, greatest keeps 4.
    for (int i = 0; i < settings.size(); ++i) {
        if (i > 0)
            set.add(QStringLiteral(", "));
        // The workers a read asks for are what it needs at least: a report server given
        // more for each statement (its own configuration) keeps them.
        if (settings[i].first == QLatin1String("max_parallel_workers_per_gather"))
            set.add(QStringLiteral("set_config(?, greatest(current_setting(?)::int, ?::int)::text, false)"),
                    {settings[i].first, settings[i].first, settings[i].second});
        else
            set.add(QStringLiteral("set_config(?, ?, false)"), {settings[i].first, settings[i].second});
        back.add(i == 0 ? QStringLiteral("?") : QStringLiteral(",?"), {settings[i].first});
    }
    back.add(QStringLiteral(")"));
    // Outside the try: if this statement fails, nothing was set, so read does not run and there is
    // nothing to give back.
    db.exec(set);
    try {
        read();
    } catch (...) {
        // A DbError from the reset must not replace the exception in flight, which the bare throw
        // below passes on unchanged.
        try {
            db.exec(back);
        } catch (const DbError&) {
        }
        throw;
    }
    // After a successful read, a failing reset does reach the caller.
    db.exec(back);
}

bool ExecAndCommit(DbSession& db, const QString& sql, const QVariantList& values)
{
    // Committing here would also commit the half-done work of whoever opened it.
    if (db.openUnits() > 0 || db.inTransaction()) {
        qWarning().noquote() << "ExecAndCommit refused: work of another unit is open on" << db.connectionName() << ":"
                             << sql;
        return false;
    }
    try {
        // The unit is declared inside the try, so when exec or commit throws it has gone out of
        // scope before the catch returns false.
        UnitOfWork write(db);
        db.exec({sql, values});
        write.commit();
        return true;
    } catch (const DbError&) {
        return false;
    }
}

// Blanks around the number are ignored: " 12 " gives 12. "12a", an empty text or a number too
// large for 64 bits gives a null that still carries the LongLong type.
QVariant NumberOrNull(const QString& text)
{
    bool ok = false;
    const qlonglong n = text.trimmed().toLongLong(&ok);
    return ok ? QVariant(n) : QVariant(QMetaType(QMetaType::LongLong));
}

qint64 GetSeqNextVal(DbSession& db, const QString& seqName)
{
    requireIdentifier(seqName.trimmed());
    // The name is bound as a value and cast to regclass on the server, so an unknown sequence
    // fails there as a DbError.
    return db.scalar({QStringLiteral("SELECT nextval(?::regclass)"), {seqName.trimmed()}}).toLongLong();
}

// With width 6, 42 becomes "000042" and 1234567 stays as it is.
QString GetSeqNextValPadded(DbSession& db, int width, const QString& seqName)
{
    const QString v = QString::number(GetSeqNextVal(db, seqName));
    return v.size() >= width ? v : v.rightJustified(width, u'0');
}

// Walks the tokens along the trimmed text, and out is written only on success. "2024.1.5" reads
// 2024, skips the dot, reads 1 because the next dot ends the digits, then 5. "20240105" gives the
// same date, since a separator may match nothing and each number stops at its maximum width.
bool ParseOracleDate(const QString& text, const QString& format, QDateTime& out)
{
    QList<Token> toks;
    if (!tokenize(format.isEmpty() ? QStringLiteral("YYYY.MM.DD") : format, toks))
        return false;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // The -1 marks a date part the format never supplied, which the check after the loop refuses;
    // missing time parts count as midnight.
    int y = -1, mo = -1, d = -1, h = 0, mi = 0, s = 0;
    int i = 0;
    for (const Token& tok : toks) {
        if (tok.kind == Tok::Sep) {
            // Oracle takes any punctuation, or none, where the format has a separator.
            while (i < t.size() && !t[i].isLetterOrNumber())
                ++i;
            continue;
        }
        const int maxDigits = tok.kind == Tok::Year ? 4 : 2;
        int n = 0, v = 0;
        // isDigit also accepts digits of other scripts, for which subtracting '0' would give a
        // wrong value, hence the limit to ASCII.
        while (i < t.size() && n < maxDigits && t[i].isDigit() && t[i].unicode() < 128) {
            v = v * 10 + (t[i].unicode() - '0');
            ++i;
            ++n;
        }
        if (n == 0)
            return false;
        switch (tok.kind) {
        case Tok::Year:
            y = v;
            break;
        case Tok::Month:
            mo = v;
            break;
        case Tok::Day:
            d = v;
            break;
        case Tok::Hour:
            h = v;
            break;
        case Tok::Minute:
            mi = v;
            break;
        case Tok::Second:
            s = v;
            break;
        case Tok::Sep:
            break;
        }
    }
    if (i != t.size())
        return false;  // the format ends before the text does
    if (y < 1 || mo < 1 || d < 1)
        return false;
    // QDate checks the day against the month and leap years, so 2023.02.29 is refused and
    // 2024.02.29 passes.
    const QDate date(y, mo, d);
    if (!date.isValid() || h > 23 || mi > 59 || s > 59)
        return false;
    out = QDateTime(date, QTime(h, mi, s));
    return true;
}

// Gives an empty text when the format holds an element tokenize does not know.
QString FormatOracleDate(const QDateTime& value, const QString& format)
{
    QList<Token> toks;
    if (!tokenize(format.isEmpty() ? QStringLiteral("YYYY.MM.DD") : format, toks))
        return {};
    QString r;
    auto two = [](int v) { return QString::number(v).rightJustified(2, u'0'); };
    for (const Token& tok : toks) {
        switch (tok.kind) {
        case Tok::Year:
            r += QString::number(value.date().year()).rightJustified(4, u'0');
            break;
        case Tok::Month:
            r += two(value.date().month());
            break;
        case Tok::Day:
            r += two(value.date().day());
            break;
        case Tok::Hour:
            r += two(value.time().hour());
            break;
        case Tok::Minute:
            r += two(value.time().minute());
            break;
        case Tok::Second:
            r += two(value.time().second());
            break;
        case Tok::Sep:
            r += tok.text;
            break;
        }
    }
    return r;
}

bool IsValidDate(const QString& text)
{
    QDateTime dt;
    return ParseOracleDate(text, QStringLiteral("YYYY.MM.DD"), dt);
}

// Parses and writes with the same format, so the result has full-width parts and the format's own
// separators, whatever punctuation the input used.
QString FormatDateByOracle(const QString& format, const QString& dateText)
{
    const QString f = format.trimmed().isEmpty() ? QStringLiteral("YYYY.MM.DD") : format.trimmed();
    QDateTime dt;
    if (dateText.isEmpty() || !ParseOracleDate(dateText, f, dt))
        return {};
    return FormatOracleDate(dt, f);
}

QString GetServerDateText(DbSession& db, const QString& format)
{
    const QString f = format.trimmed().isEmpty() ? QStringLiteral("YYYY.MM.DD") : format.trimmed();
    // Here the server interprets the format, so it may hold to_char elements that tokenize does
    // not know.
    return db.scalar({QStringLiteral("SELECT to_char(localtimestamp, ?) AS OraSysDate"), {f}}).toString();
}

// With the local clock at 10:00:00 and the server at 10:00:05 the offset becomes +5000. An invalid
// answer leaves the earlier offset in place and is returned as it is, so the caller can test it.
QDateTime SyncLocalClock(DbSession& db)
{
    const QDateTime server = db.scalar(QStringLiteral("SELECT localtimestamp(3)")).toDateTime();
    if (server.isValid())
        g_offsetMs = QDateTime::currentDateTime().msecsTo(server);
    return server;
}

QDateTime ServerNow()
{
    return QDateTime::currentDateTime().addMSecs(g_offsetMs.load());
}

qint64 ServerClockOffsetMs()
{
    return g_offsetMs.load();
}

void SetServerClockOffsetMs(qint64 ms)
{
    g_offsetMs = ms;
}

// Accepts ASCII digits only and sets no limit on length, so true does not mean that the text fits
// an integer type.
bool IsAllDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// "A1" at width 4 becomes "A1" and two blanks; a key already longer than the width is returned
// uncut.
QString PadKey(const QString& key, int width)
{
    return key.leftJustified(width, u' ');
}

bool IsRegistrationLBBH0(DbSession& db, const QString& ghh000)
{
    // The key is padded to 12 characters before it is bound; whether any row comes back is the
    // answer.
    DbResult q =
        db.exec({QStringLiteral("SELECT 1 FROM SF_BRXXB0 WHERE GHH000 = ? AND LBBH00 = '0'"), {PadKey(ghh000, 12)}});
    return q.next();
}

// Reads the result to its end and sorts as numbers, because as texts "10" would come before "9".
// Duplicates are kept.
QStringList AscendingIds(DbResult rows)
{
    std::vector<qint64> ids;
    while (rows.next())
        ids.push_back(rows.value(0).toLongLong());
    std::sort(ids.begin(), ids.end());
    QStringList out;
    for (qint64 id : ids)
        out << QString::number(id);
    return out;
}
