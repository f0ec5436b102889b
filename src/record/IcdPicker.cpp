/*
 * Turns the ICD picker's settings and typed text into bound SQL, and query rows into plain
 * structs. A search runs from IcdSearchSettingsOf through BuildIcdSearch to ReadIcdRows. The
 * chapter side runs from ReadIcdChapters to BuildIcdChapterTree, and a chosen node goes through
 * BuildChapterDiseases to the same ReadIcdRows. No state is kept between calls, but the two
 * disease statements share one column list, whose order ReadIcdRows relies on.
 */
#include "record/IcdPicker.h"
#include "widgets/InputEditBDE.h"

#include "db/DbResult.h"
#include "db/DbSession.h"

#include <algorithm>

namespace {

// ReadIcdRows takes these by position: 0 to 4, then 7 for crbmc0, skipping colour and Flag00. A
// column inserted or moved here must be followed there, or values land in the wrong fields.
const char* const kIcdColumns = "ICD900,JBMC00,PYSM00,WBSM00,SFCRB0,colour,'0' Flag00,crbmc0";

// A typed text taken as it stands: the LIKE wildcards and the escape character matched
// as themselves.
QString icdLikeLiteral(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // The backslash is PostgreSQL's default LIKE escape, so it must be escaped along with the
        // wildcards: "5%_a" becomes "5\%\_a".
        if (c == u'\\' || c == u'%' || c == u'_')
            out += u'\\';
        out += c;
    }
    return out;
}

QString icdFieldName(IcdField f)
{
    switch (f) {
    case IcdField::BM:
        return QStringLiteral("ICD900");
    case IcdField::MC:
        return QStringLiteral("JBMC00");
    case IcdField::WB:
        return QStringLiteral("WBSM00");
    // ALL shares the pinyin column because this name also serves the ORDER BY of a four-field
    // search.
    case IcdField::PY:
    case IcdField::ALL:
        break;
    }
    return QStringLiteral("PYSM00");
}

// The text as a field stores it: initials in lower case, codes in upper case.
QString icdTextFor(IcdField f, const QString& text)
{
    // LIKE is case-sensitive, so the text has to take the column's case before a pattern or tags
    // are made from it. A name passes through unchanged.
    switch (f) {
    case IcdField::PY:
    case IcdField::WB:
        return text.toLower();
    case IcdField::BM:
        return text.toUpper();
    default:
        return text;
    }
}

// For the text "a%" the results are "a\%%" (XHPP), "%a\%%" (QHPP) and "%a%\%%" (WQPP). Only the
// added percent signs act as wildcards. An empty text gives a pattern of percent signs alone,
// which matches every non-null value.
QString icdPattern(IcdDirection d, const QString& text)
{
    switch (d) {
    case IcdDirection::QHPP:
        return u'%' + icdLikeLiteral(text) + u'%';
    case IcdDirection::WQPP: {
        // Each character literal, as MakeWholeFuzzyPattern places them.
        QString out = QStringLiteral("%");
        // Going by code points keeps a surrogate pair together; splitting by QChar would put a "%"
        // inside one character.
        for (char32_t c : text.toUcs4())
            out += icdLikeLiteral(QString::fromUcs4(&c, 1)) + u'%';
        return out;
    }
    case IcdDirection::XHPP:
        break;
    }
    return icdLikeLiteral(text) + u'%';
}

QString icdOwnerCondition()
{
    // Holds two placeholders, so a caller must bind the employee number and then the department
    // number at this point. The outer brackets keep the "or" from swallowing conditions appended
    // with "and".
    return QStringLiteral("(cjr000=? or cjks00=? or yxfw00='2')");
}

}  // namespace

IcdSearchSettings IcdSearchSettingsOf(const QString& FZSRF0, LookupMatch IPTDRT, const QString& RTNRUM)
{
    IcdSearchSettings s;
    const QString f = FZSRF0.trimmed();
    // The pinyin and wubi settings are compared with the menu texts, not the shorter button
    // captions.
    if (f == QStringLiteral("五笔码"))
        s.field = IcdField::WB;
    else if (f == QStringLiteral("编码"))
        s.field = IcdField::BM;
    else if (f == QStringLiteral("名称"))
        s.field = IcdField::MC;
    else if (f == QStringLiteral("拼音码"))
        s.field = IcdField::PY;
    else if (f == QStringLiteral("所有"))
        s.field = IcdField::ALL;
    // Unlike the field, the direction has no kept default: whatever is neither Anywhere nor
    // FromStart becomes WQPP.
    if (IPTDRT == LookupMatch::Anywhere)
        s.direction = IcdDirection::QHPP;
    else if (IPTDRT == LookupMatch::FromStart)
        s.direction = IcdDirection::XHPP;
    else
        s.direction = IcdDirection::WQPP;
    // toInt clears ok for empty, non-numeric or overflowing text, and zero or a negative number
    // fails the second test. "50" is taken, while "0", "-5" and "abc" leave the struct's default.
    bool ok = false;
    const int limit = RTNRUM.trimmed().toInt(&ok);
    if (ok && limit > 0)
        s.rowLimit = limit;
    return s;
}

QString IcdFieldCaption(IcdField f)
{
    switch (f) {
    case IcdField::BM:
        return QStringLiteral("编码");
    case IcdField::MC:
        return QStringLiteral("名称");
    case IcdField::PY:
        return QStringLiteral("拼音");
    case IcdField::WB:
        return QStringLiteral("五笔");
    case IcdField::ALL:
        break;
    }
    return QStringLiteral("所有");
}

QString IcdFieldMenuText(IcdField f)
{
    switch (f) {
    case IcdField::PY:
        return QStringLiteral("拼音码");
    case IcdField::WB:
        return QStringLiteral("五笔码");
    default:
        return IcdFieldCaption(f);
    }
}

QString IcdDirectionCaption(IcdDirection d)
{
    switch (d) {
    case IcdDirection::XHPP:
        return QStringLiteral("向后");
    case IcdDirection::QHPP:
        return QStringLiteral("前后");
    case IcdDirection::WQPP:
        break;
    }
    return QStringLiteral("完全");
}

QString IcdDirectionMenuText(IcdDirection d)
{
    return IcdDirectionCaption(d) + QStringLiteral("模糊匹配");
}

IcdField NextIcdField(IcdField f)
{
    switch (f) {
    case IcdField::BM:
        return IcdField::MC;
    case IcdField::MC:
        return IcdField::PY;
    case IcdField::PY:
        return IcdField::WB;
    case IcdField::WB:
        return IcdField::ALL;
    case IcdField::ALL:
        break;
    }
    return IcdField::BM;
}

IcdDirection NextIcdDirection(IcdDirection d)
{
    switch (d) {
    case IcdDirection::XHPP:
        return IcdDirection::QHPP;
    case IcdDirection::QHPP:
        return IcdDirection::WQPP;
    case IcdDirection::WQPP:
        break;
    }
    return IcdDirection::XHPP;
}

QString MakeWholeFuzzyPattern(const QString& text)
{
    QString out = QStringLiteral("%");
    // Wildcards are not escaped here, unlike in icdPattern: "a%" gives "%a%%%", where the typed
    // percent sign still matches anything.
    for (char32_t c : text.toUcs4())
        out += QString::fromUcs4(&c, 1) + u'%';
    return out;
}

QString IcdSourceView(int scope)
{
    switch (scope) {
    case 2:
        return QStringLiteral("vw_ys_ysjbzd");
    case 1:
        return QStringLiteral("vw_ys_ksjbzd");
    // Any scope other than 1 or 2 reads the hospital's view. The name is joined into the SQL as
    // text, so it must come from these fixed strings and never from input.
    default:
        return QStringLiteral("vw_ys_jbzdzd");
    }
}

SqlStatement BuildIcdSearch(int scope, const IcdSearchSettings& settings, const QString& text, qint64 empNo,
                            qint64 deptNo, const QStringList& taggedFields)
{
    SqlStatement st;
    const QString t = text.trimmed();
    st.sql = QStringLiteral("select ") + QLatin1String(kIcdColumns) + QStringLiteral(" from ") + IcdSourceView(scope) +
             QStringLiteral(" where ") + icdOwnerCondition();
    // Values are bound by position, so they are appended in the order their placeholders appear:
    // employee, department, each term's pattern and optional tags, then the row limit. A
    // four-field search without tags binds 2 + 4 + 1 = 7 values.
    st.values << empNo << deptNo;
    // One field's term: its LIKE, and for a search anywhere or in order the tags that
    // choose its candidates (a text longer than the tagged part is always a candidate).
    auto term = [&](IcdField f) {
        // The lambda also appends to st.values, so it must be called once per term and in the
        // order the terms stand in the SQL.
        const QString field = icdFieldName(f);
        QString sql = field + QStringLiteral(" like ?");
        const QString typed = icdTextFor(f, t);
        st.values << icdPattern(settings.direction, typed);
        // The tags only narrow the rows; the LIKE stays and decides the match. They are made from
        // the text already in the column's case. A start match and an empty text use the LIKE
        // alone. Names in taggedFields must be in upper case to be found.
        if (settings.direction != IcdDirection::XHPP && !typed.isEmpty() && taggedFields.contains(field.toUpper())) {
            sql = u'(' + sql + QStringLiteral(" and (SF_XT_JSBQ(") + field +
                  QStringLiteral(") @> CAST(? AS text[]) or SF_XT_JSBQ(") + field +
                  QStringLiteral(") @> ARRAY[chr(1)]))");
            st.values << QVariant(LookupSearchTags(typed, settings.direction == IcdDirection::QHPP ? pvQHPP : pvWQPP));
        }
        return sql;
    };
    if (settings.field == IcdField::ALL) {
        QStringList terms;
        // This order fixes both the terms joined by "or" and their bound values.
        for (IcdField f : {IcdField::PY, IcdField::MC, IcdField::WB, IcdField::BM})
            terms << term(f);
        st.sql += QStringLiteral(" and (") + terms.join(QStringLiteral(" or ")) + u')';
    } else {
        st.sql += QStringLiteral(" and ") + term(settings.field);
    }
    st.sql += QStringLiteral(" ORDER BY ") + icdFieldName(settings.field) + QStringLiteral(" LIMIT ?");
    st.values << settings.rowLimit;
    return st;
}

SqlStatement IcdChapterRowsStatement(int scope, qint64 empNo, qint64 deptNo)
{
    SqlStatement st;
    // The whole tree has no placeholders, so the statement leaves with an empty value list.
    if (scope != 1 && scope != 2) {
        st.sql =
            QStringLiteral("select BH0000,ICD000,trim(JBLBSM) JBLBSM,ZDYBZ0 from vw_ys_icd100_tree ORDER BY ICD000");
        return st;
    }
    // The nodes that hold a common diagnosis of the list.
    st.sql = QStringLiteral(
        "select a.BH0000,a.ICD000,trim(a.JBLBSM) JBLBSM,a.ZDYBZ0 from vw_ys_icd100_tree a "
        "where exists (select 1 from VW_XT_CYJBBM b where b.SFKSCY=? and b.KSBMBH=? and "
        "(case when a.ZDYBZ0='0' then substr(b.ICD900,1,3) between a.KSICD0 and coalesce(a.JSICD0,a.KSICD0) "
        "else exists (select 1 from VW_YS_ICDZDYFL c where c.BH0000=a.BH0000 and c.ICD000=b.ICD900) end)) "
        "ORDER BY a.ICD000");
    // KSBMBH is compared with a department number under the flag "Y" and with an employee number
    // under "N". The flag's placeholder comes first. A range node from A00 to A09 is kept for a
    // diagnosis A05.1, since "A05" lies between them; without an end category the start stands for
    // both.
    if (scope == 1)
        st.values << QStringLiteral("Y") << deptNo;
    else
        st.values << QStringLiteral("N") << empNo;
    return st;
}

QList<IcdChapter> ReadIcdChapters(DbSession& db, int scope, qint64 empNo, qint64 deptNo)
{
    const SqlStatement st = IcdChapterRowsStatement(scope, empNo, deptNo);
    QList<IcdChapter> rows;
    DbResult q = db.exec(st);
    // Codes are trimmed as well as upper-cased, because the tree finds parents by prefix and a
    // trailing blank would stop a code from matching its children.
    while (q.next())
        rows << IcdChapter{q.value(QStringLiteral("BH0000")).toString().trimmed().toUpper(),
                           q.value(QStringLiteral("JBLBSM")).toString(), q.value(QStringLiteral("ZDYBZ0")).toString()};
    return rows;
}

QList<IcdTreeNode> BuildIcdChapterTree(QList<IcdChapter> rows)
{
    // Repeated for rows that did not come through ReadIcdChapters; the prefix test is
    // case-sensitive.
    for (IcdChapter& r : rows)
        r.code = r.code.toUpper();
    // Sorting puts a code before the longer codes that begin with it, which lets one pass find
    // each parent. Entries with equal codes keep the order in which they were read.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const IcdChapter& a, const IcdChapter& b) { return a.code < b.code; });
    QList<IcdTreeNode> out;
    QList<int> path;  // indexes into out, from the top
    // The path is a stack of open ancestors. Codes A, A1, A12, A2, B get the parents -1, 0, 1, 0,
    // -1: A2 closes A12 and A1 but stays under A, and B closes everything. A parent's index is
    // therefore always lower than its child's.
    for (const IcdChapter& r : rows) {
        while (!path.isEmpty()) {
            const QString& code = out[path.last()].entry.code;
            // An equal code is closed too, so duplicates become siblings rather than parent and
            // child. An empty code is a prefix of every other and would take them all beneath it.
            if (r.code.startsWith(code) && r.code != code)
                break;
            path.removeLast();
        }
        out << IcdTreeNode{r, path.isEmpty() ? -1 : path.last()};
        path << int(out.size() - 1);
    }
    return out;
}

SqlStatement BuildChapterDiseases(DbSession& db, int scope, const IcdChapter& node, qint64 empNo, qint64 deptNo)
{
    SqlStatement st;
    st.sql = QStringLiteral("select ") + QLatin1String(kIcdColumns) + QStringLiteral(" from ") + IcdSourceView(scope) +
             QStringLiteral(" a where ");
    if (scope == 1 || scope == 2) {
        st.sql += icdOwnerCondition();
        st.values << empNo << deptNo;
    } else {
        // Gives the conditions below something to join with "and" when there is no owner
        // condition.
        st.sql += QStringLiteral("1=1");
    }
    if (node.ownFlag.trimmed() != QStringLiteral("0")) {
        // The subquery refers to the outer row by the alias a set in the from clause.
        st.sql += QStringLiteral(" and exists(select 1 from vw_ys_icdzdyfl where BH0000=? and ICD000=a.ICD900)");
        st.values << node.code;
    } else {
        // Start and end are cut by position from the node's ICD000, characters 1 to 3 and 5 to 7:
        // "A00-A09" gives A00 and A09, a lone "A00" gives an empty end.
        DbResult q = db.exec({QStringLiteral("select substr(ICD000,1,3) StartNO,substr(ICD000,5,3) EndNO from "
                                             "VW_YS_ICD100_TREE where BH0000=?"),
                              {node.code}});
        // next() moves onto the row, so the start has to be read before the end.
        const QString start = q.next() ? q.value(0).toString() : QString();
        const QString end = q.isValid() ? q.value(1).toString().trimmed() : QString();
        if (!end.isEmpty()) {
            // BETWEEN includes both ends, and only three characters are compared, so A09.9 still
            // falls within A00 to A09.
            st.sql += QStringLiteral(" and SUBSTR(icd900,1,3) BETWEEN ? and ?");
            st.values << start << end;
        } else {
            st.sql += QStringLiteral(" and SUBSTR(icd900,1,3)=?");
            st.values << start;
        }
    }
    st.sql += QStringLiteral(" ORDER BY icd900");
    return st;
}

bool IcdRow::infectious() const
{
    const QString c = SFCRB0.trimmed();
    return !c.isEmpty() && c != QStringLiteral("0");
}

QList<IcdRow> ReadIcdRows(DbSession& db, const SqlStatement& st)
{
    QList<IcdRow> rows;
    DbResult q = db.exec(st);
    // Reads by position in kIcdColumns, so st must select exactly that list.
    while (q.next())
        rows << IcdRow{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                       q.value(3).toString(), q.value(4).toString(), q.value(7).toString()};
    return rows;
}
