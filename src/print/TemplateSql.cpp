#include "print/TemplateSql.h"

#include "db/DbSession.h"
#include "core/TextRoutines.h"

#include <QRegularExpression>

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

const TSqlParamList* findParam(const std::vector<TSqlParamList>& params, const QString& name)
{
    for (const TSqlParamList& p : params)
        if (p.Param.Name == name)
            return &p;
    return nullptr;
}

QString doubled(const QString& s, bool backslashesToo)
{
    QString r = s;
    if (backslashesToo)
        r.replace(u'\\', QStringLiteral("\\\\"));
    r.replace(u'\'', QStringLiteral("''"));
    return r;
}

}  // namespace

bool IsTemplateFieldName(const QString& name)
{
    if (name.size() < 4)
        return false;
    const QString prefix = UpperLatin(name.left(3));
    return prefix == QLatin1String("XT_") || prefix == QLatin1String("CS_") || prefix == QLatin1String("DY_");
}

bool IsDecimalText(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    return number.match(text).hasMatch();
}

bool IsReadingStatement(const QString& sql)
{
    return DbSession::isReadStatement(sql);
}

namespace {

// Copies text up to (not including) end into both forms.
void copyInto(TemplateStatement& st, const QString& sql, int from, int end)
{
    const QString part = sql.mid(from, end - from);
    st.sql += part;
    st.shownSql += part;
}

void checkNumber(TemplateStatement& st, const TSqlParam& p, const QString& value)
{
    if (st.refusal.isEmpty() && p.ValueType == 1 && !IsTemplateFieldName(p.Name) && !value.trimmed().isEmpty() &&
        !IsDecimalText(value.trimmed()))
        st.refusal = QStringLiteral("参数“") + p.Name + QStringLiteral("”的值“") + value +
                     QStringLiteral("”不是数字，查询没有执行。");
}

// The parameter whose ":name" starts at at, with the length of ":name"; null when none.
const TSqlParamList* placeholderAt(const QString& sql, const std::vector<TSqlParamList>& params, int at, int& length)
{
    const int n = int(sql.size());
    if (at + 1 >= n || sql[at] != u':' || sql[at + 1] == u':' || (at > 0 && sql[at - 1] == u':'))
        return nullptr;
    int j = at + 1;
    while (j < n && isNameChar(sql[j]))
        ++j;
    if (j == at + 1)
        return nullptr;
    length = j - at;
    return findParam(params, sql.mid(at + 1, j - at - 1));
}

// Comments and quoted identifiers are copied as they are: the end of the one that starts
// at i, or -1 when none does.
int verbatimEnd(const QString& sql, int i)
{
    const int n = int(sql.size());
    const QChar c = sql[i];
    if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
        const int end = int(sql.indexOf(u'\n', i));
        return end < 0 ? n : end;
    }
    if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
        const int end = int(sql.indexOf(QStringLiteral("*/"), i + 2));
        return end < 0 ? n : end + 2;
    }
    if (c == u'"') {
        const int end = int(sql.indexOf(u'"', i + 1));
        return end < 0 ? n : end + 1;
    }
    if (c == u'$') {
        // A dollar-quoted text ($$…$$ or $tag$…$tag$) is copied whole.
        static const QRegularExpression tag(QStringLiteral("\\G\\$([A-Za-z_][A-Za-z0-9_]*)?\\$"));
        const auto m = tag.match(sql, i);
        if (m.hasMatch() && (i == 0 || !isNameChar(sql[i - 1]))) {
            const QString t = m.captured(0);
            const int end = int(sql.indexOf(t, i + int(t.size())));
            return end < 0 ? n : end + int(t.size());
        }
    }
    return -1;
}

// A text literal from its quote at i: placeholders inside it take the value's text,
// doubled so that it cannot end the literal. E'…' literals take backslash escapes too.
// Answers where the literal ends.
int bindTextLiteral(TemplateStatement& st, const QString& sql, const std::vector<TSqlParamList>& params, int i)
{
    const int n = int(sql.size());
    const bool escapes = i > 0 && (sql[i - 1] == u'E' || sql[i - 1] == u'e') && (i < 2 || !isNameChar(sql[i - 2]));
    st.sql += sql[i];
    st.shownSql += sql[i];
    ++i;
    while (i < n) {
        const QChar d = sql[i];
        if (d == u'\'') {
            if (i + 1 < n && sql[i + 1] == u'\'') {
                st.sql += QStringLiteral("''");
                st.shownSql += QStringLiteral("''");
                i += 2;
                continue;
            }
            st.sql += d;
            st.shownSql += d;
            ++i;
            break;
        }
        if (escapes && d == u'\\' && i + 1 < n) {
            copyInto(st, sql, i, i + 2);
            i += 2;
            continue;
        }
        int length = 0;
        if (const TSqlParamList* p = placeholderAt(sql, params, i, length)) {
            checkNumber(st, p->Param, p->Param.SqlValue);
            st.sql += doubled(p->Param.SqlValue, escapes);
            st.shownSql += p->Param.SqlValue;
            i += length;
            continue;
        }
        st.sql += d;
        st.shownSql += d;
        ++i;
    }
    return i;
}

}  // namespace

TemplateStatement BindTemplateSql(const QString& sql, const std::vector<TSqlParamList>& params)
{
    TemplateStatement st;
    const int n = int(sql.size());
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        const int verbatim = verbatimEnd(sql, i);
        if (verbatim >= 0) {
            copyInto(st, sql, i, verbatim);
            i = verbatim;
            continue;
        }
        if (c == u'\'') {
            i = bindTextLiteral(st, sql, params, i);
            continue;
        }
        int length = 0;
        if (const TSqlParamList* p = placeholderAt(sql, params, i, length)) {
            const TSqlParam& param = p->Param;
            checkNumber(st, param, param.SqlValue);
            st.sql += u'?';
            const QString v = param.ValueType == 1 ? param.SqlValue.trimmed() : param.SqlValue;
            // Bound as text either way: PostgreSQL reads an untyped text as whatever the
            // column it meets is, as Oracle converted the pasted literal.
            st.values << v;
            const bool quoted = (param.ValueType == 0 || param.ValueType == 2) && !IsTemplateFieldName(param.Name);
            st.shownSql += quoted ? u'\'' + param.SqlValue + u'\'' : param.SqlValue;
            i += length;
            continue;
        }
        if (c == u':') {
            // A cast ("::") or an unknown name: copied as it is.
            int j = i;
            while (j < n && sql[j] == u':')
                ++j;
            copyInto(st, sql, i, j);
            i = j;
            continue;
        }
        st.sql += c;
        st.shownSql += c;
        ++i;
    }
    return st;
}
