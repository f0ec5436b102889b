/*
 * Collects small helpers for windows: running statements and looking up single values, calculating
 * typed arithmetic, converting dates and numbers to text and back, and fitting text into columns.
 * Most work only on their arguments. The database helpers use the session they are given, except
 * the pinyin lookup, which goes through the shared data module. Bad input is met in different
 * ways, by an empty text, a zero, a warning or a thrown DbError, so check the one you call.
 */
#include "common/SharedRoutines.h"
#include "common/TextColumns.h"
#include "db/DataModule.h"
#include "login/DbConnect.h"
#include "core/DateFormats.h"
#include "login/MessageBoxes.h"
#include "db/SqlIdentifier.h"
#include "db/SqlRoutines.h"
#include "core/TextRoutines.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>

// ---- statements --------------------------------------------------------------------

void ExecSQLText(DbSession& db, const QString& sql, const QVariantList& values)
{
    ExecSQL(db, sql, values);
}

QString SelectOneValue(DbSession& db, const QString& sql, const QVariantList& values)
{
    return EvalFirstValue(db, sql, values);
}

namespace {

// Recursive descent over "expr := term (('+'|'-') term)*", "term := factor (('*'|'/')
// factor)*", "factor := ('+'|'-') factor | number | '(' expr ')'".
class ExpressionReader {
public:
    explicit ExpressionReader(const QString& text) : m_t(text) {}

    // The whole text has to be used up: "1 2" stops after the 1 and is refused, as is a result
    // that overflowed to infinity.
    bool read(double& value)
    {
        if (!expr(value))
            return false;
        skip();
        return m_i == m_t.size() && std::isfinite(value);
    }

private:
    void skip()
    {
        while (m_i < m_t.size() && m_t[m_i].isSpace())
            ++m_i;
    }
    // Consumes c only when it is the next character after blanks, so callers can try one operator
    // after another.
    bool take(QChar c)
    {
        skip();
        if (m_i < m_t.size() && m_t[m_i] == c) {
            ++m_i;
            return true;
        }
        return false;
    }
    // Adds up terms from left to right, so "8-3-2" gives 3. Products are finished inside term
    // first: "2+3*4" reads 2, then the term 12, and gives 14.
    bool expr(double& v)
    {
        if (!term(v))
            return false;
        for (;;) {
            double r = 0;
            if (take(u'+')) {
                if (!term(r))
                    return false;
                v += r;
            } else if (take(u'-')) {
                if (!term(r))
                    return false;
                v -= r;
            } else {
                return true;
            }
        }
    }
    bool term(double& v)
    {
        if (!factor(v))
            return false;
        for (;;) {
            double r = 0;
            if (take(u'*')) {
                if (!factor(r))
                    return false;
                v *= r;
            } else if (take(u'/')) {
                // A zero divisor refuses the whole expression, also when it is calculated, as in
                // "1/(2-2)".
                if (!factor(r) || r == 0)
                    return false;
                v /= r;
            } else {
                return true;
            }
        }
    }
    bool factor(double& v)
    {
        // Counts the factor calls now open, so signs and brackets add up while a long flat sum
        // does not. The early return leaves the count raised, which does not matter because a
        // failure ends the whole reading.
        if (++m_depth > 200)  // a typed expression never nests this deep
            return false;
        bool ok = false;
        if (take(u'-')) {
            // The sign applies to the next factor alone and may repeat, so "2*-3" and "--4" are
            // both accepted.
            ok = factor(v);
            v = -v;
        } else if (take(u'+')) {
            ok = factor(v);
        } else if (take(u'(')) {
            ok = expr(v) && take(u')');
        } else {
            ok = number(v);
        }
        --m_depth;
        return ok;
    }
    bool number(double& v)
    {
        skip();
        const int start = m_i;
        int digits = 0;
        // isDigit is also true for digits of other scripts, such as full-width ones; the range
        // test limits numbers to ASCII.
        while (m_i < m_t.size() && m_t[m_i].unicode() < 0x80 && m_t[m_i].isDigit()) {
            ++m_i;
            ++digits;
        }
        if (m_i < m_t.size() && m_t[m_i] == u'.') {
            ++m_i;
            while (m_i < m_t.size() && m_t[m_i].unicode() < 0x80 && m_t[m_i].isDigit()) {
                ++m_i;
                ++digits;
            }
        }
        // "5." and ".5" count as numbers, a lone "." does not. Exponents are not read here, so
        // "1e3" fails on the leftover "e3".
        if (digits == 0)
            return false;
        bool ok = false;
        v = m_t.mid(start, m_i - start).toDouble(&ok);
        return ok;
    }

    // A reference, so the text must outlive the reader.
    const QString& m_t;
    int m_i = 0;
    int m_depth = 0;
};

}  // namespace

bool EvalNumberExpression(const QString& expression, double& value)
{
    value = 0;
    ExpressionReader reader(expression);
    double v = 0;
    if (!reader.read(v))
        return false;
    value = v == 0 ? 0.0 : v;  // no "-0" on screen
    return true;
}

// The returned 0 of a refused input looks like a calculated 0; a caller that must tell them apart
// uses EvalNumberExpression.
double EvalSQLNumber(const QString& expression)
{
    double v = 0;
    if (EvalNumberExpression(expression, v))
        return v;
    ShowWarning(QStringLiteral("输入的格式不正确！"));
    return 0;
}

// Builds a PostgreSQL array literal: the items a and b,c become {"a","b,c"}, and an empty list
// becomes {}. The quotes keep commas, braces and empty items as data.
QString SqlArrayValue(const QStringList& items)
{
    QStringList quoted;
    quoted.reserve(items.size());
    for (QString item : items) {
        // Backslashes come first; the other way round, those added before the quotes would be
        // doubled again.
        item.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
        quoted << u'"' + item + u'"';
    }
    return u'{' + quoted.join(u',') + u'}';
}

QString NextSequenceValue(DbSession& db, const QString& sequenceName)
{
    return QString::number(GetSeqNextVal(db, sequenceName));
}

QDateTime OracleStrToDate(const QString& date, const QString& format)
{
    // TO_DATE of an empty text is NULL, which a date field reads as the zero date: a
    // card or a patient without the date opens, showing 30 December 1899.
    if (date.trimmed().isEmpty())
        return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    const QString f = format.isEmpty() ? QStringLiteral("YYYY.MM.DD") : format;
    QDateTime out;
    if (!ParseOracleDate(date, f, out))
        throw DbError(QStringLiteral("日期“%1”不符合格式 %2").arg(date, f), QStringLiteral("22007"));
    return out;
}

QDateTime OracleStrToDateTime(const QString& date, const QString& time, const QString& format)
{
    const QString f = format.isEmpty() ? QStringLiteral("YYYY.MM.DD") : format;
    if (time.isEmpty())
        return OracleStrToDate(date, f);
    // Date and time are joined without a separator, and the formats likewise: "2024.05.06" and
    // "08:30:00" are read with "YYYY.MM.DDHH24:MI:SS".
    return OracleStrToDate(date + time, f + QStringLiteral("HH24:MI:SS"));
}

DbId GetPatientIdByRecordNo(DbSession& db, const QString& recordNo)
{
    return DbId::fromDb(
        db.scalar({QStringLiteral("SELECT BRID00 FROM BM_BRXXB0 WHERE BRBLH0=?"), {PadKey(recordNo, 30)}}));
}

// The ids come in no fixed order and duplicates stay; a request without items gives an empty text.
QString GetRequestItemIds(DbSession& db, const QString& requestNo)
{
    auto q = db.exec({QStringLiteral("SELECT ZLXMID FROM YJ_YWMX00 WHERE YJDJH0=?"), {requestNo}});
    QStringList ids;
    while (q.next())
        ids << q.value(0).toString().trimmed();
    return ids.join(u',');
}

QString GetPinyinWubi(const QString& text, bool both)
{
    TStoredProc& sp = frmDB->SP_GetPYWB;
    // The procedure object is shared by all calls, so the values of the previous call are cleared
    // before the new text is set.
    sp.clearValues();
    sp.setParam(QStringLiteral("p_hz"), text);
    sp.ExecProc(frmDB->DBHis);
    const QString py = sp.ParamByName(QStringLiteral("p_py")).asString();
    return both ? py + QStringLiteral("||") + sp.ParamByName(QStringLiteral("p_wb")).asString() : py;
}

namespace {

// With codes in only, the answer is narrowed to those on the list; an empty only returns the whole
// list. Both sides are trimmed, so padding does not prevent a match.
QStringList NoRepeatIcds(DbSession& db, const SqlIdentifier& column, const QStringList& only)
{
    // The codes are values, bound as one array.
    QString sql = QStringLiteral("SELECT trim(%1) MC0000 FROM BM_TYZD00 WHERE ZDMC00=?").arg(column.text());
    QVariantList values{QStringLiteral("传染病登记不重复的ICD")};
    if (!only.isEmpty()) {
        QStringList codes;
        for (const QString& code : only)
            codes << code.trimmed();
        sql += QStringLiteral(" AND trim(%1) = ANY(?)").arg(column.text());
        values << QVariant(codes);
    }
    auto q = db.exec({sql, values});
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

}  // namespace

QStringList GetNoRepeatInfectiousICDs(DbSession& db, const QStringList& only)
{
    return NoRepeatIcds(db, "MC0000", only);
}

QStringList GetNoRepeatInfectiousICDs2(DbSession& db, const QStringList& only)
{
    return NoRepeatIcds(db, "BZ0000", only);
}

// ---- date and number texts -----------------------------------------------------------

QString DateToYMD(const QDate& date)
{
    return DateToText(false, date);
}

QString DateToYMD(const QDateTime& date)
{
    return DateToYMD(date.date());
}

// Month and day keep their leading zeros; an invalid date leaves just the three unit characters.
QString DateToChinese(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy")) + QStringLiteral("年") + date.toString(QStringLiteral("MM")) +
           QStringLiteral("月") + date.toString(QStringLiteral("dd")) + QStringLiteral("日");
}

QString DateToChinese(const QDateTime& date)
{
    return DateToChinese(date.date());
}

QString YMDToChinese(const QString& ymd)
{
    // A blank date becomes this fixed day. Other texts are cut by position without a check, so
    // "20240506" gives 2024年05月06日.
    if (ymd.trimmed().isEmpty())
        return QStringLiteral("2000年01月01日");
    return ymd.mid(0, 4) + QStringLiteral("年") + ymd.mid(4, 2) + QStringLiteral("月") + ymd.mid(6, 2) +
           QStringLiteral("日");
}

QString FormatYMDHM(const QString& ymd, const QString& time)
{
    if (ymd.size() != 8)
        return {};
    QString out = ymd.mid(0, 4) + DateSeparator + ymd.mid(4, 2) + DateSeparator + ymd.mid(6, 2);
    // The time is added from four digits on, and seconds are dropped: "083015" ends as hour 08 and
    // minute 30.
    if (time.size() > 3)
        out += u' ' + time.mid(0, 2) + TimeSeparator + time.mid(2, 2);
    return out;
}

bool IsFloatStr(const QString& text)
{
    static const QRegularExpression number(QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$)"));
    if (!number.match(text).hasMatch())
        return false;
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v);
}

bool AtMost3Decimals(const QString& text)
{
    const int dot = text.indexOf(u'.');
    // "1.234" leaves 5-1-1=3 characters after the point and passes, "1.2345" leaves 4 and does
    // not. Whether the text is a number is not checked.
    return dot < 0 || text.size() - dot - 1 < 4;
}

double StrToFloatDef0(const QString& text)
{
    return IsFloatStr(text) ? text.trimmed().toDouble() : 0.0;
}

// ---- texts ------------------------------------------------------------------------------

QString PadRightStr(const QString& text, const QString& pad, int length)
{
    const int n = TextColumns(text);
    if (n >= length)
        return text;
    // Pad is repeated once per missing column, so it has to be one column wide for the result to
    // fit exactly.
    return text + pad.repeated(length - n);
}

QString PadRightChar(const QString& text, int length, QChar ch)
{
    QString out = text;
    const int step = TextColumns(QString(ch));
    // A two-column character can overshoot by one: from 2 columns to a length of 5 it is added
    // twice, giving 6.
    for (int n = TextColumns(out); n < length; n += step)
        out += ch;
    return out;
}

namespace {
QString Blanks(int count)
{
    // At most 138 blanks are given, so a wider gap is not filled completely.
    return count <= 0 ? QString() : QString(qMin(count, 138), u' ');
}
}  // namespace

QString FixWidthText(const QString& text, int width, bool padLeft)
{
    const int n = TextColumns(text);
    const int m = text.contains(QStringLiteral("β")) ? 2 : 1;
    if (n < width)
        return padLeft ? Blanks(width - n * m) + text : text + Blanks((width - n) * m);
    if (n == width)
        return text;
    bool cut = false;
    const QString head = LeftColumns(text, width, &cut);
    // A cut reported by LeftColumns is followed by one blank.
    return cut ? head + u' ' : head;
}

QString RemoveLineBreaks(const QString& text)
{
    QString out = text;
    out.remove(u'\n').remove(u'\r');
    return out;
}

QString RemoveCR(const QString& text)
{
    QString out = text;
    out.remove(u'\r');
    return out;
}

int CountSubstr(const QString& text, const QString& part)
{
    // An empty part is found at every position without moving on, so the loop below would not end.
    if (part.isEmpty())
        return 0;
    int count = 0;
    // The search goes on behind each hit, so hits do not overlap: "aa" is counted twice in "aaaa".
    for (int i = text.indexOf(part); i >= 0; i = text.indexOf(part, i + part.size()))
        ++count;
    return count;
}

bool AskYesNo(const QString& text, const QString& caption)
{
    // Enter must not answer Yes to a question the doctor has not read.
    return MessageBoxes().question(text, caption, false, IMessageBoxes::No) == IMessageBoxes::Yes;
}

QString ChooseStr(bool flag, const QString& first, const QString& second)
{
    return flag ? first : second;
}
