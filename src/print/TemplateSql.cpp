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

TemplateStatement BindTemplateSql(const QString& sql, const std::vector<TSqlParamList>& params)
{
    TemplateStatement st;
    const int n = int(sql.size());
    int i = 0;
    // Copies text up to (not including) end into both forms.
    auto copy = [&](int from, int end) {
        const QString part = sql.mid(from, end - from);
        st.sql += part;
        st.shownSql += part;
    };
    auto check = [&](const TSqlParam& p, const QString& value) {
        if (st.refusal.isEmpty() && p.ValueType == 1 && !IsTemplateFieldName(p.Name) && !value.trimmed().isEmpty() &&
            !IsDecimalText(value.trimmed()))
            st.refusal = QStringLiteral("参数“") + p.Name + QStringLiteral("”的值“") + value +
                         QStringLiteral("”不是数字，查询没有执行。");
    };
    // The parameter whose ":name" starts at i, with the length of ":name"; null when none.
    auto placeholderAt = [&](int at, int& length) -> const TSqlParamList* {
        if (at + 1 >= n || sql[at] != u':' || sql[at + 1] == u':' || (at > 0 && sql[at - 1] == u':'))
            return nullptr;
        int j = at + 1;
        while (j < n && isNameChar(sql[j]))
            ++j;
        if (j == at + 1)
            return nullptr;
        length = j - at;
        return findParam(params, sql.mid(at + 1, j - at - 1));
    };

    while (i < n) {
        const QChar c = sql[i];
        // Comments and quoted identifiers are copied as they are.
        if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            int end = int(sql.indexOf(u'\n', i));
            end = end < 0 ? n : end;
            copy(i, end);
            i = end;
            continue;
        }
        if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            int end = int(sql.indexOf(QStringLiteral("*/"), i + 2));
            end = end < 0 ? n : end + 2;
            copy(i, end);
            i = end;
            continue;
        }
        if (c == u'"') {
            int end = int(sql.indexOf(u'"', i + 1));
            end = end < 0 ? n : end + 1;
            copy(i, end);
            i = end;
            continue;
        }
        if (c == u'$') {
            // A dollar-quoted text ($$…$$ or $tag$…$tag$) is copied whole.
            static const QRegularExpression tag(QStringLiteral("\\G\\$([A-Za-z_][A-Za-z0-9_]*)?\\$"));
            const auto m = tag.match(sql, i);
            if (m.hasMatch() && (i == 0 || !isNameChar(sql[i - 1]))) {
                const QString t = m.captured(0);
                int end = int(sql.indexOf(t, i + int(t.size())));
                end = end < 0 ? n : end + int(t.size());
                copy(i, end);
                i = end;
                continue;
            }
        }
        if (c == u'\'') {
            // A text literal: placeholders inside it take the value's text, doubled so
            // that it cannot end the literal. E'…' literals take backslash escapes too.
            const bool escapes = i > 0 && (sql[i - 1] == u'E' || sql[i - 1] == u'e') && (i < 2 || !isNameChar(sql[i - 2]));
            st.sql += c;
            st.shownSql += c;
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
                    copy(i, i + 2);
                    i += 2;
                    continue;
                }
                int length = 0;
                if (const TSqlParamList* p = placeholderAt(i, length)) {
                    check(p->Param, p->Param.SqlValue);
                    st.sql += doubled(p->Param.SqlValue, escapes);
                    st.shownSql += p->Param.SqlValue;
                    i += length;
                    continue;
                }
                st.sql += d;
                st.shownSql += d;
                ++i;
            }
            continue;
        }
        int length = 0;
        if (const TSqlParamList* p = placeholderAt(i, length)) {
            const TSqlParam& param = p->Param;
            check(param, param.SqlValue);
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
            copy(i, j);
            i = j;
            continue;
        }
        st.sql += c;
        st.shownSql += c;
        ++i;
    }
    return st;
}
