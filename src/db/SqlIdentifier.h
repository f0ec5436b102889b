#pragma once
#include <QList>
#include <QString>

#include <cstddef>
#include <initializer_list>
#include <optional>

// A table, view, column, sequence or routine name that code splices into SQL text. Values
// reach SQL as bound parameters; a name cannot be bound, so it is written into the text,
// and this type makes sure it is a name the program itself holds: it is made only from a
// string literal (checked while compiling: a letter or "_" first, then letters, digits and
// "_", at most one "." between a schema and a name) or chosen from a fixed list of such
// names. Nothing read while the program runs (typed, from a file, from a row) can become
// one. Names that stored definitions carry by design (report and print-template lookups)
// are not code's choice: the lookup edit checks those itself (IsLookupIdentifier).
// A name's fixed start for SqlIdentifier::numbered, given as a literal.
template <std::size_t N> struct SqlNamePrefix {
    char text[N]{};
    consteval SqlNamePrefix(const char (&s)[N])
    {
        for (std::size_t i = 0; i < N; ++i)
            text[i] = s[i];
    }
    static constexpr std::size_t length = N - 1;
};

class SqlIdentifier {
public:
    // The empty name: for a name a statement may go without (no sequence, no schema).
    constexpr SqlIdentifier() = default;

    template <std::size_t N> consteval SqlIdentifier(const char (&name)[N]) : m_name(name), m_size(N - 1)
    {
        if (!isName(name, N - 1))
            throw "not an SQL name";  // refused while compiling: a consteval call cannot throw
    }

    // The entry of the list whose name equals text (letter case aside), or nothing.
    static std::optional<SqlIdentifier> choose(std::initializer_list<SqlIdentifier> names, const QString& text);

    // Entry n of the fixed list of Count names Prefix followed by the number 1 … Count
    // padded to Digits ("CRB001" … "CRB083" for numbered<"CRB", 83, 3>), made while
    // compiling; the empty name for an n outside the list.
    template <SqlNamePrefix Prefix, int Count, int Digits> static SqlIdentifier numbered(int n);

    // The name as text, asked for explicitly (a model's column, a row's key): a name
    // never turns into a string by itself.
    QString text() const { return QString::fromLatin1(m_name, qsizetype(m_size)); }
    bool isEmpty() const { return m_size == 0; }
    // The names with the separator between them (a column list).
    static QString join(const QList<SqlIdentifier>& names, QStringView separator);
    bool operator==(const SqlIdentifier& other) const;

    // Whether the first n characters of s, ending there, make a name this type accepts.
    static constexpr bool isName(const char* s, std::size_t n)
    {
        auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
        auto digit = [](char c) { return c >= '0' && c <= '9'; };
        if (n == 0 || s[n] != '\0')
            return false;
        bool partStart = true;
        int dots = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const char c = s[i];
            if (c == '.') {
                if (partStart || ++dots > 1)
                    return false;
                partStart = true;
            } else if (partStart ? letter(c) : (letter(c) || digit(c))) {
                partStart = false;
            } else {
                return false;
            }
        }
        return !partStart;
    }

private:
    struct Listed {};
    constexpr SqlIdentifier(const char* name, std::size_t size, Listed) : m_name(name), m_size(size) {}

    const char* m_name = "";
    std::size_t m_size = 0;
};

template <SqlNamePrefix Prefix, int Count, int Digits> SqlIdentifier SqlIdentifier::numbered(int n)
{
    constexpr std::size_t length = Prefix.length + std::size_t(Digits);
    struct Names {
        char name[Count][length + 1];
    };
    static constexpr Names names = [] {
        Names t{};
        for (int i = 0; i < Count; ++i) {
            for (std::size_t k = 0; k < Prefix.length; ++k)
                t.name[i][k] = Prefix.text[k];
            int value = i + 1;
            for (int d = Digits - 1; d >= 0; --d) {
                t.name[i][Prefix.length + std::size_t(d)] = char('0' + value % 10);
                value /= 10;
            }
            t.name[i][length] = '\0';
        }
        return t;
    }();
    static_assert(Count > 0 && Digits > 0, "a list of numbered names has names");
    static_assert(isName(names.name[0], length) && isName(names.name[Count - 1], length),
                  "the numbered names are SQL names");
    static_assert(
        [] {
            long long room = 1;
            for (int d = 0; d < Digits; ++d)
                room *= 10;
            return Count < room;
        }(),
        "the numbers fit their digits");
    if (n < 1 || n > Count)
        return {};
    return SqlIdentifier(names.name[n - 1], length, Listed{});
}

// The name written into statement text.
QString operator+(const QString& sql, const SqlIdentifier& name);
QString operator+(const SqlIdentifier& name, const QString& sql);
