/*
 * Converts between decimal text, database values and the whole-number units of Money, keeping
 * floating-point values out of the arithmetic. Both parse and times read text through parseScaled;
 * roundDiv and the 128-bit product in times apply the same half-away-from-zero rule. Text that is
 * no number becomes zero except in parse, which reports it.
 */
#include "core/Money.h"

namespace {

// Parses "[-+]digits[.digits]" into units of 1/10^scale, rounding half away from zero.
std::optional<qint64> parseScaled(const QString& text, int scale)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    int i = 0;
    bool negative = false;
    if (t[0] == u'-' || t[0] == u'+') {
        negative = t[0] == u'-';
        ++i;
    }
    qint64 whole = 0;
    int digits = 0;
    for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i, ++digits) {
        // Checked before the multiplication: whole stays at or below 922337203685469, so at scale
        // 4 the later product with 10000 plus the fraction still fits a qint64.
        if (whole > (Q_INT64_C(922337203685477) - 9) / 10)
            return std::nullopt;
        whole = whole * 10 + (t[i].unicode() - '0');
    }
    qint64 frac = 0;
    int fracDigits = 0;
    bool roundUp = false;
    if (i < t.size() && t[i] == u'.') {
        ++i;
        for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i, ++digits) {
            const int d = t[i].unicode() - '0';
            if (fracDigits < scale) {
                frac = frac * 10 + d;
                ++fracDigits;
            } else if (fracDigits == scale) {
                roundUp = d >= 5;
                ++fracDigits;  // later digits cannot change a half-away-from-zero rounding
            }
        }
    }
    // Leftover characters reject "1,234.50"; the digit count rejects "-" and "." but lets ".5" and
    // "5." through.
    if (i != t.size() || digits == 0)
        return std::nullopt;
    // Pads the fraction to full scale: "12.5" gives 5, then 5000, and 125000 units in all.
    // fracDigits is scale + 1 once a rounding digit was read, hence the min.
    for (int k = std::min(fracDigits, scale); k < scale; ++k)
        frac *= 10;
    qint64 pow = 1;
    for (int k = 0; k < scale; ++k)
        pow *= 10;
    qint64 v = whole * pow + frac + (roundUp ? 1 : 0);
    return negative ? -v : v;
}

// Division truncates toward zero and the remainder keeps the sign of v: -250 by 100 gives -2 and
// -50, twice 50 reaches 100, so the result is -3. The divisor must be positive.
qint64 roundDiv(qint64 v, qint64 by)
{
    const qint64 q = v / by;
    const qint64 r = v % by;
    if (2 * (r < 0 ? -r : r) >= by)
        return q + (v < 0 ? -1 : 1);
    return q;
}

}  // namespace

std::optional<Money> Money::parse(const QString& text)
{
    const auto v = parseScaled(text, 4);
    if (!v)
        return std::nullopt;
    return Money(*v);
}

Money Money::parseOr0(const QString& text)
{
    return parse(text).value_or(Money());
}

Money Money::fromDb(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return Money();
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return fromYuan(v.toLongLong());
    case QMetaType::Double: {
        // Only reached for a double handed in by a caller: printed with enough digits
        // to give back the decimal it was read from.
        return parseOr0(QString::number(v.toDouble(), 'f', 6));
    }
    default:
        return parseOr0(v.toString());
    }
}

qint64 Money::fen() const
{
    return roundDiv(m_units, UnitsPerFen);
}

QString Money::toString(int decimals) const
{
    decimals = std::clamp(decimals, 0, 4);
    qint64 pow = 1;
    for (int k = decimals; k < 4; ++k)
        pow *= 10;
    const qint64 scaled = roundDiv(m_units, pow);
    const qint64 a = scaled < 0 ? -scaled : scaled;
    qint64 div = 1;
    for (int k = 0; k < decimals; ++k)
        div *= 10;
    // The sign comes from the rounded value, so -10 units at two decimals print "0.00", not
    // "-0.00".
    QString s = (scaled < 0 ? QStringLiteral("-") : QString()) + QString::number(a / div);
    if (decimals > 0)
        s += u'.' + QStringLiteral("%1").arg(a % div, decimals, 10, QChar(u'0'));
    return s;
}

QVariant Money::toDb() const
{
    QString s = toString(4);
    // Four decimals guarantee a point, so stripping zeros stops there: "100.0000" becomes "100.",
    // then "100".
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s.chop(1);
    return s;
}

Money Money::times(const QString& quantity) const
{
    // Quantities carry at most four decimals here too; the product is exact before the
    // one rounding back to the unit.
    const auto q = parseScaled(quantity, 4);
    if (!q)
        return Money();
    // 125 units times "0.5" is 125 * 5000 = 625000; divided by 10000 that is 62 remainder 5000,
    // which rounds to 63.
    const __int128 p = static_cast<__int128>(m_units) * *q;
    const __int128 by = 10000;
    __int128 r = p / by;
    const __int128 rem = p % by;
    if (2 * (rem < 0 ? -rem : rem) >= by)
        r += p < 0 ? -1 : 1;
    return Money(static_cast<qint64>(r));
}
