#include "print/TemplateDataset.h"

#include "core/DbSession.h"

#include <QRegularExpression>

namespace {

QString withoutTrailingSemicolons(QString sql)
{
    for (;;) {
        while (!sql.isEmpty() && sql.back().isSpace())
            sql.chop(1);
        if (sql.endsWith(u';'))
            sql.chop(1);
        else
            return sql;
    }
}

class JsonReader {
public:
    explicit JsonReader(const QString& s) : m_s(s) {}

    bool object(QStringList& keys, std::vector<TTemplateDataset::Value>& values)
    {
        skip();
        if (!take(u'{'))
            return false;
        skip();
        if (take(u'}'))
            return atEnd();
        for (;;) {
            skip();
            QString key;
            if (!string(key))
                return false;
            skip();
            if (!take(u':'))
                return false;
            skip();
            TTemplateDataset::Value v;
            if (!value(v))
                return false;
            keys << key;
            values.push_back(v);
            skip();
            if (take(u','))
                continue;
            if (take(u'}'))
                return atEnd();
            return false;
        }
    }

private:
    bool atEnd()
    {
        skip();
        return m_i >= m_s.size();
    }
    void skip()
    {
        while (m_i < m_s.size() && m_s[m_i].isSpace())
            ++m_i;
    }
    bool take(QChar c)
    {
        if (m_i < m_s.size() && m_s[m_i] == c) {
            ++m_i;
            return true;
        }
        return false;
    }
    bool string(QString& out)
    {
        if (!take(u'"'))
            return false;
        while (m_i < m_s.size()) {
            const QChar c = m_s[m_i++];
            if (c == u'"')
                return true;
            if (c != u'\\') {
                out += c;
                continue;
            }
            if (m_i >= m_s.size())
                return false;
            const QChar e = m_s[m_i++];
            switch (e.unicode()) {
            case 'b': out += u'\b'; break;
            case 'f': out += u'\f'; break;
            case 'n': out += u'\n'; break;
            case 'r': out += u'\r'; break;
            case 't': out += u'\t'; break;
            case 'u': {
                if (m_i + 4 > m_s.size())
                    return false;
                bool ok = false;
                const ushort code = m_s.mid(m_i, 4).toUShort(&ok, 16);
                if (!ok)
                    return false;
                out += QChar(code);
                m_i += 4;
                break;
            }
            default: out += e; break;
            }
        }
        return false;
    }
    // A nested object or array, kept as its text.
    bool nested(QString& out)
    {
        const qsizetype start = m_i;
        int depth = 0;
        while (m_i < m_s.size()) {
            const QChar c = m_s[m_i];
            if (c == u'"') {
                QString ignored;
                if (!string(ignored))
                    return false;
                continue;
            }
            ++m_i;
            if (c == u'{' || c == u'[')
                ++depth;
            else if (c == u'}' || c == u']') {
                if (--depth == 0) {
                    out = m_s.mid(start, m_i - start);
                    return true;
                }
            }
        }
        return false;
    }
    bool value(TTemplateDataset::Value& v)
    {
        if (m_i >= m_s.size())
            return false;
        const QChar c = m_s[m_i];
        if (c == u'"') {
            v.kind = TTemplateDataset::Text;
            return string(v.text);
        }
        if (c == u'{' || c == u'[') {
            v.kind = TTemplateDataset::Other;
            return nested(v.text);
        }
        const qsizetype start = m_i;
        while (m_i < m_s.size() && m_s[m_i] != u',' && m_s[m_i] != u'}' && !m_s[m_i].isSpace())
            ++m_i;
        const QString word = m_s.mid(start, m_i - start);
        if (word == QLatin1String("null")) {
            v.kind = TTemplateDataset::Null;
        } else if (word == QLatin1String("true") || word == QLatin1String("false")) {
            v.kind = TTemplateDataset::Boolean;
            v.text = word;
        } else if (!word.isEmpty()) {
            v.kind = TTemplateDataset::Number;
            v.text = word;
        } else {
            return false;
        }
        return true;
    }

    const QString& m_s;
    qsizetype m_i = 0;
};

bool sameValue(const TTemplateDataset::Value& a, const TTemplateDataset::Value& b)
{
    if (a.kind == TTemplateDataset::Number && b.kind == TTemplateDataset::Number) {
        bool okA = false, okB = false;
        const double x = a.text.toDouble(&okA);
        const double y = b.text.toDouble(&okB);
        if (okA && okB)
            return x == y;
    }
    if (a.kind == TTemplateDataset::Null || b.kind == TTemplateDataset::Null)
        return false;
    // Padded keys (char columns) equal the same key held without the padding.
    auto trimmed = [](QString t) {
        while (!t.isEmpty() && t.back() == u' ')
            t.chop(1);
        return t;
    };
    return trimmed(TTemplateDataset::displayText(a)) == trimmed(TTemplateDataset::displayText(b));
}

}  // namespace

bool ParseJsonRow(const QString& json, QStringList& keys, std::vector<TTemplateDataset::Value>& values)
{
    keys.clear();
    values.clear();
    JsonReader r(json);
    return r.object(keys, values);
}

void TTemplateDataset::open(DbSession& db, const QString& sql, const QVariantList& values, int rowLimit)
{
    close();
    // The first key is the row number that keeps the query's own order; a row whose
    // number is NULL is the one empty row that only names the columns.
    const QString limit = rowLimit > 0 ? QStringLiteral(" limit %1").arg(rowLimit) : QString();
    const QString wrapped =
        QStringLiteral("select row_to_json(r)::text from (select s.* from (select 1) mzys_d left join "
                       "(select row_number() over () as mzys_rn__, q.* from (\n") +
        withoutTrailingSemicolons(sql) +
        QStringLiteral("\n) q%1) s on true) r order by r.mzys_rn__").arg(limit);
    auto q = db.exec(wrapped, values);
    QStringList keys;
    std::vector<Value> row;
    bool namesTaken = false;
    while (q.next()) {
        const QString json = q.value(0).toString();
        if (!ParseJsonRow(json, keys, row) || keys.isEmpty())
            continue;
        if (!namesTaken) {
            m_fields = keys.mid(1);
            namesTaken = true;
        }
        if (row.front().kind == Null)
            continue;
        row.erase(row.begin());
        m_rows.push_back(std::move(row));
        row = {};
    }
    m_sql = sql;
    m_values = values;
    m_open = true;
    rebuildVisible();
}

void TTemplateDataset::setRows(const QStringList& fields, const std::vector<std::vector<Value>>& rows)
{
    close();
    m_fields = fields;
    m_rows = rows;
    m_open = true;
    rebuildVisible();
}

void TTemplateDataset::close()
{
    m_open = false;
    m_sql.clear();
    m_values.clear();
    m_fields.clear();
    m_rows.clear();
    m_visible.clear();
    m_pos = 0;
    m_filterField = -1;
    m_filterValue = {};
}

int TTemplateDataset::fieldIndex(const QString& name) const
{
    const QString n = name.trimmed();
    if (n.isEmpty())
        return -1;
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(n, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TTemplateDataset::Value TTemplateDataset::value(int field) const
{
    if (field < 0 || field >= m_fields.size() || eof())
        return {};
    const std::vector<Value>& r = m_rows[size_t(m_visible[size_t(m_pos)])];
    return size_t(field) < r.size() ? r[size_t(field)] : Value{};
}

QString TTemplateDataset::text(int field) const
{
    return displayText(value(field));
}

QString TTemplateDataset::numberText(const QString& exact)
{
    static const QRegularExpression plain(QStringLiteral("^-?\\d+\\.\\d+$"));
    if (!plain.match(exact).hasMatch())
        return exact;
    QString s = exact;
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s.chop(1);
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

QString TTemplateDataset::displayText(const Value& v)
{
    switch (v.kind) {
    case Null:
        return {};
    case Number:
        return numberText(v.text);
    case Boolean:
        return v.text == QLatin1String("true") ? QStringLiteral("True") : QStringLiteral("False");
    case Text: {
        // A date and time column comes as 2024-03-05T08:30:00: the screens' form, the
        // time left off at midnight as the old programs showed such dates.
        static const QRegularExpression stamp(
            QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})(\\.\\d+)?$"));
        const auto m = stamp.match(v.text);
        if (!m.hasMatch())
            return v.text;
        QString s = m.captured(1) + u'.' + m.captured(2) + u'.' + m.captured(3);
        const QString time = m.captured(4) + u':' + m.captured(5) + u':' + m.captured(6);
        if (time != QLatin1String("00:00:00"))
            s += u' ' + time;
        return s;
    }
    case Other:
        return v.text;
    }
    return v.text;
}

void TTemplateDataset::setFilter(const QString& field, const Value& v)
{
    m_filterField = fieldIndex(field);
    m_filterValue = v;
    rebuildVisible();
}

void TTemplateDataset::clearFilter()
{
    m_filterField = -1;
    m_filterValue = {};
    rebuildVisible();
}

void TTemplateDataset::rebuildVisible()
{
    m_visible.clear();
    for (int i = 0; i < int(m_rows.size()); ++i) {
        if (m_filterField >= 0) {
            const std::vector<Value>& r = m_rows[size_t(i)];
            const Value v = size_t(m_filterField) < r.size() ? r[size_t(m_filterField)] : Value{};
            if (!sameValue(v, m_filterValue))
                continue;
        }
        m_visible.push_back(i);
    }
    m_pos = 0;
}
