#pragma once
#include <QString>
#include <QVariant>
#include <QtGlobal>
#include <optional>

// An exact amount of money. Fees, balances, prices and wallet amounts are held as a
// whole number of ten-thousandths of a yuan (the precision of the shared database's
// currency columns), never as a floating-point number: a sum of many prices, a
// comparison with a balance and a conversion to whole fen must come out exact.
class Money {
public:
    constexpr Money() = default;
    static constexpr qint64 UnitsPerYuan = 10000;
    static constexpr qint64 UnitsPerFen = 100;

    static constexpr Money fromUnits(qint64 units) { return Money(units); }
    static constexpr Money fromFen(qint64 fen) { return Money(fen * UnitsPerFen); }
    static constexpr Money fromYuan(qint64 yuan) { return Money(yuan * UnitsPerYuan); }
    // A decimal text as the database or a user writes it ("12.5", "-0.29", " 3 ",
    // "1,234.50" is not one). Digits beyond the fourth decimal are rounded half away
    // from zero. Empty or not a number: nullopt.
    static std::optional<Money> parse(const QString& text);
    // The same, with 0 for a text that is not a number (stored texts that are not numbers
    // count as nothing).
    static Money parseOr0(const QString& text);
    // A value read from the database (numeric comes as an exact text, integers as
    // integers); NULL and non-numbers are 0.
    static Money fromDb(const QVariant& v);

    constexpr qint64 units() const { return m_units; }
    // Whole fen, rounded half away from zero (0.295 yuan is 30 fen, not 29).
    qint64 fen() const;
    // The amount as a decimal text with the given number of decimals, rounded half away
    // from zero ("12.50"); the form bound to SQL is toDb().
    QString toString(int decimals = 2) const;
    // Exact decimal text for a bound parameter (four decimals, trailing zeros dropped).
    QVariant toDb() const;

    constexpr bool isZero() const { return m_units == 0; }
    constexpr bool isNegative() const { return m_units < 0; }

    // Amount times a quantity that may have decimals (a drug's dose count): rounded to
    // the unit, half away from zero.
    Money times(const QString& quantity) const;
    Money times(qint64 n) const { return Money(m_units * n); }

    constexpr Money operator+(Money o) const { return Money(m_units + o.m_units); }
    constexpr Money operator-(Money o) const { return Money(m_units - o.m_units); }
    constexpr Money operator-() const { return Money(-m_units); }
    Money& operator+=(Money o)
    {
        m_units += o.m_units;
        return *this;
    }
    Money& operator-=(Money o)
    {
        m_units -= o.m_units;
        return *this;
    }
    constexpr auto operator<=>(const Money&) const = default;

private:
    constexpr explicit Money(qint64 units) : m_units(units) {}
    qint64 m_units = 0;
};
