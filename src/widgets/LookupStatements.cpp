#include "widgets/InputEditBDE.h"
#include "widgets/LookupFields.h"

#include "db/DbSession.h"
#include "db/SqlRoutines.h"

#include <QRegularExpression>

#include <algorithm>

// The statements of the lookup edits: what a typed text and the edit's options ask of a
// dictionary, in one statement or in parts that give the first rows sooner, and their runs.

namespace {

// Oracle's LIKE has no escape character; PostgreSQL's has the backslash, so a typed
// backslash is doubled to keep it a plain character. "%" and "_" stay wildcards there too.
QString likeLiteral(QString t)
{
    t.replace(u'\\', QStringLiteral("\\\\"));
    return t;
}

QString pattern(TPPFXValue mode, const QString& text)
{
    switch (mode) {
    case pvQHPP:
        return u'%' + likeLiteral(text) + u'%';
    case pvWQPP:
        return LookupFuzzyPattern(likeLiteral(text));
    case pvXHPP:
    default:
        return likeLiteral(text) + u'%';
    }
}

// A code field may be numeric; the text cast keeps LIKE working on it and, for text
// columns, is only a relabel that the pattern indexes still serve.
QString asText(const QString& field)
{
    return QStringLiteral("CAST(") + field + QStringLiteral(" AS text)");
}

// A filter is a condition written by the configuring code; a second statement or a
// comment in it can only be a mistake, so such a filter disables the search.
bool filterLooksSafe(const QString& f)
{
    return !f.contains(u';') && !f.contains(QStringLiteral("--")) && !f.contains(QStringLiteral("/*"));
}

// The alias a wrapped statement gives its subquery: the table's own name, so that the
// select list, filter and order read as they do against the table.
QString subqueryAlias(const QString& table)
{
    const int dot = table.lastIndexOf(u'.');
    return dot >= 0 ? table.mid(dot + 1) : table;
}

// The tag condition of one field: its tags hold the wanted ones, or it is longer than
// the tagged characters.
QString tagCondition(const QString& field, const QStringList& tags, QVariantList& values)
{
    values << QVariant(tags);
    return QStringLiteral("(SF_XT_JSBQ(") + field + QStringLiteral(") @> CAST(? AS text[]) or SF_XT_JSBQ(") + field +
           QStringLiteral(") @> ARRAY[chr(1)])");
}

// The statement of one lookup and, for the hint window of a big dictionary, the parts that
// give its first rows sooner. The steps share what the request and the text decide.
class LookupBuilder {
public:
    LookupBuilder(const LookupRequest& request, const QString& rawText, bool hint)
        : r(request), o(request.option), hint(hint), text(rawText.trimmed())
    {
        if (!hint || r.field == svPYM || r.field == svWBM)
            text = text.toLower();
    }

    LookupStatement build()
    {
        if (!checkInput())
            return st;
        buildStatement();
        // The parts below give the rows of the statement above, in its order, only while
        // nothing but the searched field and its position order them. A typed wildcard
        // matches rows whose position of the text is 0, which the parts do not tell apart.
        const bool wildcard = text.contains(u'%') || text.contains(u'_');
        if (!hint || !limited || wildcard || !r.orderField.isEmpty() || digitRule)
            return st;
        st.rowLimit = o.RecordNumber;
        preparePartsText();
        if (!byPosition)
            buildPrefixParts();
        else
            buildPositionParts();
        return st;
    }

private:
    // The names must be names and the filter one condition; false with the error set.
    bool checkInput()
    {
        columns = LookupSelectColumns(o);
        QStringList names = columns;
        names << o.TableName;
        for (const QString& f :
             {o.InputFieldBM, o.InputFieldMC, o.InputFieldPYM, o.InputFieldWBM, r.orderField, r.orderField1})
            if (!f.isEmpty())
                names << f;
        for (const QString& n : names) {
            if (!IsLookupIdentifier(n)) {
                st.error = QStringLiteral("不是字段名或表名: ") + n;
                return false;
            }
        }
        filter = o.FilterStr.trimmed();
        if (!filterLooksSafe(filter)) {
            st.error = QStringLiteral("过滤条件不正确");
            return false;
        }
        search = LookupSearchField(o, r.field);
        if (columns.isEmpty() || search.isEmpty()) {
            st.error = QStringLiteral("没有检索字段");
            return false;
        }
        return true;
    }

    // The one statement: the match and the filter with their values, the select, the order.
    void buildStatement()
    {
        code = o.InputFieldBM;
        pat = pattern(r.mode, text);
        digitRule = IsAllDigits(text) && !code.isEmpty() && code.compare(search, Qt::CaseInsensitive) != 0;

        // The fields the text is matched in: the searched one, or for "所有" the code, the
        // pinyin and the wubi fields.
        if (r.field == svALL) {
            for (const QString& f : {o.InputFieldBM, o.InputFieldPYM, o.InputFieldWBM})
                if (!f.isEmpty())
                    matchFields << f;
        } else {
            matchFields << search;
        }

        if (r.field == svALL) {
            QStringList terms;
            for (const QString& f : matchFields) {
                terms << asText(f) + QStringLiteral(" like ?");
                matchValues << pat;
            }
            match = terms.join(QStringLiteral(" or "));
        } else {
            match = asText(search) + QStringLiteral(" like ?");
            matchValues << pat;
            if (digitRule) {
                match += QStringLiteral(" or ") + asText(code) + QStringLiteral(" like ?");
                matchValues << pat;
            }
        }
        select = QStringLiteral("select ") + columns.join(u',') + QStringLiteral(" from ");
        where = QStringLiteral(" where (") + match + u')';
        whereValues = matchValues;
        if (!filter.isEmpty()) {
            where += QStringLiteral(" and( ") + filter + QStringLiteral(" ) ");
            whereValues += o.FilterValues;
        }
        head = select + o.TableName + where;

        // Earlier matches first, as the old Instrb term did.
        byPosition = hint && r.mode == pvQHPP && !text.isEmpty();
        position = QStringLiteral("strpos(") + asText(search) + QStringLiteral(", ?)");
        tail = search;
        if (!r.orderField1.isEmpty())
            tail += u',' + r.orderField1 + QStringLiteral(" DESC");

        QStringList order;
        if (!r.orderField.isEmpty())
            order << r.orderField;
        if (digitRule)
            order << code;
        if (byPosition)
            order << position;
        order << tail;
        st.sql = head + QStringLiteral(" Order By ") + order.join(u',');
        st.values = whereValues;
        if (byPosition)
            st.values << text;
        limited = r.dialect != dvOther && o.RecordNumber > 0;
        if (limited) {
            st.sql += QStringLiteral(" LIMIT ?");
            st.values << o.RecordNumber;
        }
        st.valid = true;
    }

    // The alias of the wrapped statements and the end of the text's range: the text with
    // its last character the next one (past the surrogates, which no text holds); a last
    // character without a next one leaves the range unused.
    void preparePartsText()
    {
        alias = subqueryAlias(o.TableName);
        if (!text.isEmpty()) {
            QList<uint> cps = text.toUcs4();
            uint& last = cps.last();
            if (last < 0x10FFFF) {
                last = last == 0xD7FF ? 0xE000 : last + 1;
                prefixEnd = QString::fromUcs4(reinterpret_cast<const char32_t*>(cps.constData()), cps.size());
            }
        }
    }

    // The range of the field's values that start with the text, as index conditions a plan
    // made once for any text still reads: "LIKE ?" tells such a plan nothing of where its
    // rows lie. The database's collation is C (README), so the range holds exactly the
    // texts that start with the text (a text without wildcards: build() gives no parts to
    // one with them). Empty without a range (prefixEnd).
    QString rangeOf(const QString& field, QVariantList& values) const
    {
        if (prefixEnd.isEmpty())
            return {};
        values << text << prefixEnd;
        return asText(field) + QStringLiteral(" >= ? and ") + asText(field) + QStringLiteral(" < ?");
    }

    // The rows whose searched field starts with the text, in the order: its range and the
    // filter, nothing else. Each of them matches (the searched field is among the matched
    // ones, and what starts with the text holds it anywhere and in order), so the match's
    // other terms are left out: a plan made for any text reckons each of them to choose
    // few rows, and beside them it took the range for a handful of rows that it would
    // rather gather and sort than read along the index, thousands for a letter.
    bool rangePart(LookupPart& p) const
    {
        QVariantList values;
        const QString range = rangeOf(search, values);
        if (range.isEmpty())
            return false;
        p.sql = select + o.TableName + QStringLiteral(" where ") + range +
                (filter.isEmpty() ? QString() : QStringLiteral(" and( ") + filter + QStringLiteral(" ) ")) +
                QStringLiteral(" Order By ") + tail + QStringLiteral(" LIMIT ?");
        p.values = values + o.FilterValues;
        return true;
    }

    // The statements of the parts read their prefixes by range and their other candidates
    // by tags or a probe: a plan made once for any text serves them as well as one made
    // for each, and the server plans them once a connection instead of at every keystroke.
    void planOnce()
    {
        if (!prefixEnd.isEmpty())
            st.partsPlannedOnce = true;
    }

    // A big dictionary has search tags on the fields matched (LookupTaggedFields): its
    // parts are probed first and fall back on the tags.
    bool tagged(const QStringList& fields) const
    {
        if (text.isEmpty() || fields.isEmpty())
            return false;
        for (const QString& f : fields)
            if (!r.taggedFields.contains(f.toUpper()))
                return false;
        return true;
    }

    // The first rows of the dictionary in the part's order and the part's rows among
    // them. With skipPrefix the first rows leave out those whose searched field starts
    // with the text (the part cannot hold them): the rows before and after that range,
    // each read along the order (the database's collation is C, README, so the range is
    // exactly the texts that start with it).
    // The first rows are read for the fields the match needs alone, which an index of the
    // searched field holding them gives without visiting the rows (db/schema/xt_jsbq.sql);
    // the rows are then fetched by the keys of the first matches. The keys fetch every row
    // of those keys, so what comes back is the part's rows up to the last key matched,
    // whole and in order: each matched row of the window is among them, and a row
    // outside the window sorts after all of them. Rows without a key sort last and are
    // left to the part's own statement.
    QString probeOf(const QString& cond, bool skipPrefix) const
    {
        QStringList conds;
        if (!filter.isEmpty())
            conds << u'(' + filter + u')';
        const QString rows = QString::number(kLookupProbeRows);
        QStringList needed{search};
        for (const QString& f : matchFields)
            if (!needed.contains(f, Qt::CaseInsensitive))
                needed << f;
        if (!r.orderField1.isEmpty() && !needed.contains(r.orderField1, Qt::CaseInsensitive))
            needed << r.orderField1;
        auto window = [&](const QStringList& c) {
            return QStringLiteral("(select ") + needed.join(u',') + QStringLiteral(" from ") + o.TableName +
                   (c.isEmpty() ? QString() : QStringLiteral(" where ") + c.join(QStringLiteral(" and "))) +
                   QStringLiteral(" Order By ") + tail + QStringLiteral(" LIMIT ") + rows + u')';
        };
        QString first = window(conds);
        if (skipPrefix)
            first = QStringLiteral("(select * from (") +
                    window(conds + QStringList{asText(search) + QStringLiteral(" < ?")}) +
                    QStringLiteral(" union all ") +
                    window(conds + QStringList{asText(search) + QStringLiteral(" >= ?")}) +
                    QStringLiteral(") jsbq_w Order By ") + tail + QStringLiteral(" LIMIT ") + rows + u')';
        const QString both =
            QStringLiteral("(") + match + u')' + (cond.isEmpty() ? QString() : QStringLiteral(" and (") + cond + u')');
        const QString keys = QStringLiteral("select ") + search + QStringLiteral(" from ") + first + u' ' + alias +
                             QStringLiteral(" where ") + both + QStringLiteral(" and ") + search +
                             QStringLiteral(" is not null Order By ") + tail + QStringLiteral(" LIMIT ") +
                             QString::number(o.RecordNumber);
        return select + o.TableName + QStringLiteral(" where ") + search + QStringLiteral(" in (") + keys +
               QStringLiteral(") and ") + both +
               (filter.isEmpty() ? QString() : QStringLiteral(" and (") + filter + u')') +
               QStringLiteral(" Order By ") + tail + QStringLiteral(" LIMIT ?");
    }

    void probe(LookupPart& p, const QString& cond, const QVariantList& condValues, bool skipPrefix = false) const
    {
        skipPrefix = skipPrefix && !prefixEnd.isEmpty();
        p.probeSql = probeOf(cond, skipPrefix);
        p.probeValues = skipPrefix ? o.FilterValues + QVariantList{text} + o.FilterValues + QVariantList{prefixEnd}
                                   : o.FilterValues;
        p.probeValues += matchValues + condValues + matchValues + condValues + o.FilterValues;
    }

    // The candidates of a part, taken apart from its order so that the tags, not the
    // order's index, choose them.
    void fenced(LookupPart& p, const QString& cond, const QVariantList& condValues, const QStringList& tagFields,
                TPPFXValue tagMode, bool positioned) const
    {
        QVariantList tagValues;
        QStringList tagTerms;
        const QStringList tags = LookupSearchTags(text, tagMode);
        for (const QString& f : tagFields)
            tagTerms << tagCondition(f, tags, tagValues);
        p.sql = select + QStringLiteral("(select * from ") + o.TableName + where +
                (cond.isEmpty() ? QString() : QStringLiteral(" and (") + cond + u')') + QStringLiteral(" and (") +
                tagTerms.join(QStringLiteral(" or ")) + QStringLiteral(") offset 0) ") + alias +
                QStringLiteral(" Order By ") + (positioned ? position + u',' : QString()) + tail +
                QStringLiteral(" LIMIT ?");
        p.values = whereValues + condValues + tagValues;
        if (positioned)
            p.values << text;
    }

    // Prefixes of several fields ("所有", 向后): the rows of each field in a branch of its
    // own, the branches merged in the order. The searched field's rows come along its
    // index; another field's are those the fields before it do not match, for one
    // character along the index on its first character and the order
    // (db/schema/xt_jsbq.sql), for more gathered and sorted, so that no field whose values
    // run with the searched one's is walked row by row in that order.
    void prefixBranches(LookupPart& p) const
    {
        QStringList fields{search};
        for (const QString& f : matchFields)
            if (f.compare(search, Qt::CaseInsensitive) != 0)
                fields << f;
        QString outerOrder = QStringLiteral("jsbq_o1");
        QString branchColumns = columns.join(u',') + u',' + search + QStringLiteral(" jsbq_o1");
        if (!r.orderField1.isEmpty()) {
            branchColumns += u',' + r.orderField1 + QStringLiteral(" jsbq_o2");
            outerOrder += QStringLiteral(",jsbq_o2 DESC");
        }
        const bool oneCharacter = text.toUcs4().size() == 1;
        QStringList branches;
        QVariantList values;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            QStringList conds;
            const bool byFirst = i > 0 && oneCharacter;
            if (byFirst) {
                conds << QStringLiteral("left(") + asText(fields[i]) + QStringLiteral(", 1) = ?");
                values << text;
            } else {
                // The range alone where there is one: see rangePart.
                const QString range = rangeOf(fields[i], values);
                if (range.isEmpty()) {
                    conds << asText(fields[i]) + QStringLiteral(" like ?");
                    values << pat;
                } else {
                    conds << range;
                }
            }
            for (qsizetype j = 0; j < i; ++j) {
                conds << QStringLiteral("not coalesce(") + asText(fields[j]) + QStringLiteral(" like ?, false)");
                values << pat;
            }
            if (!filter.isEmpty()) {
                conds << u'(' + filter + u')';
                values += o.FilterValues;
            }
            const QString branch = QStringLiteral("select ") + branchColumns + QStringLiteral(" from ") + o.TableName +
                                   QStringLiteral(" where ") + conds.join(QStringLiteral(" and "));
            if (i == 0 || byFirst)
                branches << u'(' + branch + QStringLiteral(" Order By ") + tail + QStringLiteral(" LIMIT ?)");
            else
                branches << QStringLiteral("(select * from (") + branch +
                                QStringLiteral(" offset 0) jsbq_b Order By ") + outerOrder +
                                QStringLiteral(" LIMIT ?)");
            values << o.RecordNumber;
        }
        p.sql = select + u'(' + branches.join(QStringLiteral(" union all ")) + QStringLiteral(") ") + alias +
                QStringLiteral(" Order By ") + outerOrder + QStringLiteral(" LIMIT ?");
        p.values = values;
    }

    // Without the position order: the prefix search of one field of a big (tagged)
    // dictionary reads the range of its index in order, in one part; several fields'
    // prefixes and the "in order" search in one part of their own. Another dictionary's
    // search stays the one statement, planned for its text.
    void buildPrefixParts()
    {
        if (r.mode == pvXHPP && r.field != svALL) {
            LookupPart p;
            if (!tagged(matchFields) || !rangePart(p))
                return;
            st.parts << p;
            planOnce();
            return;
        }
        if (!tagged(matchFields))
            return;
        LookupPart p;
        if (r.mode == pvXHPP) {
            prefixBranches(p);
            planOnce();
        } else {
            probe(p, QString(), {});
            fenced(p, QString(), {}, matchFields, pvWQPP, false);
            st.partsPlannedOnce = true;
        }
        st.parts << p;
    }

    LookupPart part(const QString& cond, const QVariantList& condValues, bool positioned) const
    {
        LookupPart p;
        p.sql = head + QStringLiteral(" and (") + cond + QStringLiteral(") Order By ") +
                (positioned ? position + u',' : QString()) + tail + QStringLiteral(" LIMIT ?");
        p.values = whereValues + condValues;
        if (positioned)
            p.values << text;
        return p;
    }

    // The position ordering in parts, only when the position is the first sort key and a
    // row limit lets the first parts end the search.
    // strpos answers 0 for a search field without the text (possible when another field
    // matched) and NULL for an empty one, which sorts last.
    void buildPositionParts()
    {
        const QString s = asText(search);
        const QString prefix = likeLiteral(text) + u'%';
        // The probe of the rows the searched field does not hold ("所有", anywhere) pays only
        // for one character, whose tag most rows carry: a longer text's tags are rare and
        // choose few candidates, where the probe would read its thousands of rows for none.
        const bool probeOthers = text.toUcs4().size() == 1;
        if (r.field == svALL) {
            LookupPart p = part(s + QStringLiteral(" not like ?"), {pat}, false);
            QStringList others = matchFields;
            others.removeAll(search);
            if (tagged(matchFields)) {
                // Its rows hold the text nowhere in the searched field, so none starts with it.
                if (probeOthers)
                    probe(p, s + QStringLiteral(" not like ?"), {pat}, true);
                fenced(p, s + QStringLiteral(" not like ?"), {pat}, others, pvQHPP, false);
            }
            st.parts << p;
        }
        {
            LookupPart p;
            if (!rangePart(p))
                p = part(s + QStringLiteral(" like ?"), {prefix}, false);
            st.parts << p;
        }
        {
            const QString cond = s + QStringLiteral(" like ? and not ") + s + QStringLiteral(" like ?");
            LookupPart p = part(cond, {pat, prefix}, true);
            if (tagged(matchFields))
                fenced(p, cond, {pat, prefix}, {search}, pvQHPP, true);
            st.parts << p;
        }
        if (r.field == svALL)
            st.parts << part(search + QStringLiteral(" is null"), {}, false);
        if (tagged(matchFields))
            planOnce();
    }

    const LookupRequest& r;
    const TQueryOption& o;
    const bool hint;
    QString text;
    QStringList columns;
    QString filter;
    QString search;
    QString code;
    QString pat;
    bool digitRule = false;
    QStringList matchFields;
    QString match;
    QVariantList matchValues;
    QString select;
    QString where;
    QVariantList whereValues;
    QString head;
    bool byPosition = false;
    QString position;
    QString tail;
    bool limited = false;
    QString alias;
    QString prefixEnd;
    LookupStatement st;
};

LookupStatement buildLookup(const LookupRequest& r, const QString& rawText, bool hint)
{
    return LookupBuilder(r, rawText, hint).build();
}

}  // namespace

QString LookupSearchField(const TQueryOption& o, TSRMValue f)
{
    switch (f) {
    case svBM:
        return o.InputFieldBM;
    case svMC:
        return o.InputFieldMC;
    case svWBM:
        return o.InputFieldWBM;
    case svPYM:
    case svALL:
    default:
        return o.InputFieldPYM;
    }
}

QStringList TQueryOption::fieldNames() const
{
    QStringList out;
    for (int i = 0; i < FieldNumber && i * 4 < FieldList.size(); ++i)
        out << FieldList.at(i * 4).trimmed();
    return out;
}

QString LookupFuzzyPattern(const QString& text)
{
    QString out = QStringLiteral("%");
    const QList<uint> cps = text.toUcs4();
    for (uint c : cps) {
        out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
        out += u'%';
    }
    return out;
}

QStringList LookupSelectColumns(const TQueryOption& o)
{
    QStringList cols = o.fieldNames();
    if (o.DisplayMemo && !o.MemoFieldName.trimmed().isEmpty())
        cols << o.MemoFieldName.trimmed();
    if (!o.ColorFieldName.trimmed().isEmpty())
        cols << o.ColorFieldName.trimmed();
    return cols;
}

bool IsLookupIdentifier(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$#]*(\\.[A-Za-z_][A-Za-z0-9_$#]*)?$"));
    return re.match(name).hasMatch();
}

namespace {

// A lookup statement without parts is planned for the text typed: a plan made once for
// any text (which the server would weigh after a few keystrokes of the same kind) cannot
// read the range of a "LIKE ?" prefix: it walked the pinyin index from "a" up to a typed
// "z", 27,000 rows for 30, and made the short prefixes of the "所有" search the slowest
// keystrokes. The parts name their prefixes' ranges (LookupStatement::partsPlannedOnce).
SqlStatement lookupRead(const QString& sql, const QVariantList& values)
{
    SqlStatement st(sql, values);
    st.planForEachRun = true;
    return st;
}

}  // namespace

SqlStatement LookupPartsStatement(const LookupStatement& st, int wanted)
{
    // Each part's rows come from a materialized step that runs only when the steps before
    // it gave fewer than the rows wanted (a condition without columns, which the server
    // checks once before it runs the step's plan); a probed part takes its probe's rows
    // when they are as many as it must give, else its own statement's.
    QStringList steps;
    QStringList rowsOf;
    QVariantList values;
    QString before;  // the rows the steps so far gave
    for (qsizetype i = 0; i < st.parts.size(); ++i) {
        const LookupPart& p = st.parts[i];
        const QString n = QString::number(i);
        const QString step = QStringLiteral("jsbq_r") + n;
        QString gate;
        QVariantList gateValues;
        QString need = QStringLiteral("?");
        if (!before.isEmpty()) {
            gate = u'(' + before + QStringLiteral(") < ?");
            gateValues << wanted;
            need = QStringLiteral("? - (") + before + u')';
        }
        if (!p.probeSql.isEmpty()) {
            const QString probe = QStringLiteral("jsbq_p") + n;
            const QString probed = QStringLiteral("(select count(*) from ") + probe + u')';
            steps << probe + QStringLiteral(" as materialized (select * from (") + p.probeSql +
                         QStringLiteral(") jsbq_s") + (gate.isEmpty() ? QString() : QStringLiteral(" where ") + gate) +
                         u')';
            values += p.probeValues;
            values << wanted;
            values += gateValues;
            steps << step + QStringLiteral(" as materialized (select *, ") + n +
                         QStringLiteral(" jsbq_i, 0 jsbq_f from ") + probe + QStringLiteral(" where ") + probed +
                         QStringLiteral(" >= ") + need + QStringLiteral(" union all select *, ") + n +
                         QStringLiteral(", 1 from (") + p.sql + QStringLiteral(") jsbq_s where ") +
                         (gate.isEmpty() ? QString() : gate + QStringLiteral(" and ")) + probed +
                         QStringLiteral(" < ") + need + u')';
            values << wanted;
            values += p.values;
            values << wanted;
            values += gateValues;
            values << wanted;
        } else {
            steps << step + QStringLiteral(" as materialized (select *, ") + n +
                         QStringLiteral(" jsbq_i, 1 jsbq_f from (") + p.sql + QStringLiteral(") jsbq_s") +
                         (gate.isEmpty() ? QString() : QStringLiteral(" where ") + gate) + u')';
            values += p.values;
            values << wanted;
            values += gateValues;
        }
        rowsOf << QStringLiteral("select * from ") + step;
        before += (before.isEmpty() ? QString() : QStringLiteral(" + ")) + QStringLiteral("(select count(*) from ") +
                  step + u')';
    }
    SqlStatement run(QStringLiteral("with ") + steps.join(QStringLiteral(", ")) + u' ' +
                         rowsOf.join(QStringLiteral(" union all ")),
                     values);
    if (st.partsPlannedOnce)
        run.planForAnyValues = true;
    else
        run.planForEachRun = true;
    return run;
}

LookupRows RunLookupStatement(DbSession& session, const LookupStatement& st)
{
    LookupRows out;
    if (st.parts.isEmpty()) {
        DbResult q = session.read(lookupRead(st.sql, st.values));
        out.columns = q.columnCount();
        while (q.next()) {
            QVariantList row;
            row.reserve(out.columns);
            for (int c = 0; c < out.columns; ++c)
                row << q.value(c);
            out.rows << row;
        }
        return out;
    }
    DbResult q = session.read(LookupPartsStatement(st, st.rowLimit));
    // The part's columns, then its index and how it went.
    out.columns = q.columnCount() - 2;
    QList<QPair<int, QVariantList>> rows;
    QList<int> probed, asked;
    while (q.next()) {
        QVariantList row;
        row.reserve(out.columns);
        for (int c = 0; c < out.columns; ++c)
            row << q.value(c);
        const int part = q.value(out.columns).toInt();
        rows << qMakePair(part, row);
        QList<int>& how = q.value(out.columns + 1).toInt() == 0 ? probed : asked;
        if (!how.contains(part))
            how << part;
    }
    // The parts in their order, each part's rows in its own.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [part, row] : rows) {
        if (out.rows.size() == st.rowLimit)
            break;
        out.rows << row;
    }
    out.probeAnswered = int(probed.size());
    out.asked = int(asked.size());
    return out;
}

QStringList LookupSearchTags(const QString& text, TPPFXValue mode)
{
    // As SF_XT_JSBQ tags the stored texts: one character as it stands (the match is case
    // and all), the pairs with ASCII capitals lower-cased.
    const QList<uint> cps = text.toUcs4();
    if (cps.size() == 1)
        return {text};
    QList<QString> chars;
    for (char32_t c : cps) {
        if (c >= U'A' && c <= U'Z')
            c += U'a' - U'A';
        chars << QString::fromUcs4(&c, 1);
    }
    QStringList tags;
    auto add = [&tags](const QString& t) {
        if (!tags.contains(t))
            tags << t;
    };
    for (qsizetype i = 0; i + 1 < chars.size(); ++i)
        add((mode == pvQHPP ? QStringLiteral("=") : QString()) + chars[i] + chars[i + 1]);
    return tags;
}

QStringList LookupTaggedFields(DbSession& session, const QString& tableName)
{
    const QString key = tableName.trimmed().toUpper();
    if (!session.isOpen())
        return {};
    QStringList fields;
    try {
        DbResult q = session.read({QStringLiteral("select upper(ZDM000) from XT_JSBQ00 where upper(BM0000)=?"), {key}});
        while (q.next())
            fields << q.value(0).toString();
    } catch (const DbError&) {
        // A database without the list: no field is tagged.
    }
    return fields;
}

LookupStatement BuildHintStatement(const LookupRequest& r, const QString& editText)
{
    return buildLookup(r, editText, true);
}

LookupStatement BuildEnterStatement(const LookupRequest& r, const QString& typedText)
{
    return buildLookup(r, typedText, false);
}
