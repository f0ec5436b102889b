/*
 * Builds the SQL of the drug queries and runs the short code-and-name reads behind their filter
 * lists. The statement builders touch no database: they grow the text and the bound values side by
 * side, so a ? and its value must be appended in the same order. Compendium and new drugs match
 * their class codes by prefix, the stock query by equality. The reading functions run their
 * statement on the session handed in and catch nothing.
 */
#include "dictionaries/DrugQueries.h"

#include "common/SharedRoutines.h"
#include "db/DbResult.h"
#include "db/DbSession.h"

namespace {

// Makes a LIKE pattern for texts that begin with the code: "A_1" becomes "A\_1%", so the
// underscore matches only itself. A blank code gives "%", which still leaves out null columns.
QString drugQueryPrefix(const QString& code)
{
    QString out = code.trimmed();
    // The backslash is doubled first; done after the other two, it would double the backslashes
    // they add and make % and _ wildcards again.
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    out.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    out.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return out + QLatin1Char('%');
}

// The class conditions on the drug's columns (alias a), each by its code's beginning.
void drugClassConditions(SqlStatement& st, const DrugClassFilter& f)
{
    // The column names are literals of this table and may go into the text; the codes are only
    // bound.
    const std::pair<const QString*, const char*> conds[] = {
        {&f.drugClass, "LBBH00"}, {&f.pharmClass, "YLBH00"}, {&f.form, "JXBH00"}};
    for (const auto& [code, column] : conds) {
        if (code->trimmed().isEmpty())
            continue;
        // The doubled backslash in the C++ literal reaches the server as one, the escape character
        // that drugQueryPrefix writes.
        st.sql += QStringLiteral(" and a.%1 like ? escape '\\'").arg(QLatin1String(column));
        st.values << drugQueryPrefix(*code);
    }
}

// The rows of a two-column statement as codes and names.
QList<DrugCodeName> drugCodes(DbSession& db, const QString& sql, const QVariantList& values = {})
{
    QList<DrugCodeName> out;
    DbResult r = db.exec({sql, values});
    while (r.next())
        out << DrugCodeName{r.text(0).trimmed(), r.text(1).trimmed()};
    return out;
}

}  // namespace

// The order by counts: a class's place in this result decides its SelfPayField, so the list read
// once has to serve both the columns and the statement.
SqlStatement SelfPayClassesStatement()
{
    return {QStringLiteral("select YBZXLB,YBMC00 from IC_YBBRLB where YBLB00=YBZXLB and YBZXLB<>'0' and FBBH00='3'"
                           " order by YBZXLB"),
            {}};
}

QString SelfPayField(int index)
{
    // Counts from 1 in two digits: index 0 gives ZFBL01, index 11 gives ZFBL12.
    return QStringLiteral("ZFBL%1").arg(index + 1, 2, 10, QLatin1Char('0'));
}

// Each self-pay class adds a subquery to the select list, so classes widen a row and do not
// multiply it. Their codes are bound before the class filter's because their ? stand earlier in
// the text.
SqlStatement CompendiumStatement(const DrugClassFilter& f, const QList<TSelfPayClass>& selfPay)
{
    SqlStatement st;
    // Joining a null with || makes the whole text null, so a missing specification is turned into
    // an empty one to keep the name in YPMCGG.
    st.sql =
        QStringLiteral("select a.YPNM00,a.YPMC00,a.YPGG00,a.TZRQ00,b.BMMC00,a.PYSM00,a.WBSM00,a.YPBM00,a.YPTYM0,"
                       "c.JXMC00,a.LSJ000,a.KCDW00,a.TPWJMC,a.YPSYSM,a.YPMC00||' '||coalesce(a.YPGG00,'') as YPMCGG");
    // The limit 1 keeps the subquery to a single value; a second matching row would otherwise fail
    // the whole statement.
    for (int i = 0; i < selfPay.size(); ++i) {
        st.sql += QStringLiteral(",(select ZFBL00 from VW_BM_YBSFDYYPMCFP where SFXMID=a.YPNM00 and SFYP00='Y'"
                                 " and FBBH00='3' and YBZXLB=? limit 1) as ") +
                  SelfPayField(i);
        st.values << selfPay[i].first;
    }
    // A drug without a dosage form is a drug in use all the same.
    st.sql += QStringLiteral(" from BM_YD0000 a left join BM_YPBM00 b on a.YPNM00=b.YPNM00"
                             " left join BM_YPJX00 c on a.LBBH00=c.LBBH00 and a.JXBH00=c.JXBH00"
                             " where a.TZRQ00 is null");
    // The where clause has to stand by now, since the conditions are appended as " and ...".
    drugClassConditions(st, f);
    st.sql += QStringLiteral(" order by a.YPBM00,b.BMMC00");
    return st;
}

SqlStatement NewDrugsStatement(const DrugClassFilter& f)
{
    SqlStatement st;
    st.sql = QStringLiteral("select a.YPSYSM,a.YPNM00,a.YPMC00,a.YPGG00,a.QYRQ00,a.PYSM00,a.WBSM00,a.YPBM00"
                            " from BM_YD0000 a where a.SFXY00='1'");
    drugClassConditions(st, f);
    st.sql += QStringLiteral(" order by a.YPBM00");
    return st;
}

// Serves both as the stock grid's columns and as the list of permitted sort fields, so a name
// added here must also be a column of the inner select in StockStatement. The list is built on the
// first call and lives on, which keeps the reference valid.
const QList<QPair<QString, QString>>& StockFields()
{
    static const QList<QPair<QString, QString>> fields{
        {"YFBMMC", "库房"},     {"YPMC00", "药品名称"}, {"YPGG00", "药品规格"}, {"KCSL00", "实际库存"},
        {"YKKCSL", "预扣库存"}, {"KCXX00", "库存下限"}, {"ZYFYDW", "单位"},     {"WBSM00", "五笔首码"},
        {"PYSM00", "拼音首码"}, {"SYBZ00", "状态"},     {"SFDPYP", "毒"},       {"SFGZYP", "贵重"},
        {"SFSJYP", "神经"},     {"SFMZYP", "麻"},       {"LSJ000", "零售价"}};
    return fields;
}

// Puts pharmacy stock and drug store stock together in one inner select s, then filters and orders
// the whole. The union matches columns by place, so both halves must list the same ones in the
// same order; the closing "where 1=1" lets each filter append itself with " and".
SqlStatement StockStatement(const StockFilter& f)
{
    SqlStatement st;
    // Quantities and prices in the inpatient unit; a ratio of 0 leaves them empty rather
    // than failing the whole query.
    const QString flags =
        QStringLiteral("case when coalesce(d.MZDJ00,'0') in ('0','') then '否' else '是' end as SFMZYP,"
                       "case when coalesce(d.DPDJ00,'0') in ('0','') then '否' else '是' end as SFDPYP,"
                       "case when coalesce(d.SJDJ00,'0') in ('0','') then '否' else '是' end as SFSJYP,");
    // SJKCSL 300 with Z2J000 100 shows as 3; LSJ000 20 with K2J000 10 and Z2J000 5 becomes 20/10*5
    // = 10. A "1" in ZTBZ00 or SFZTPD, or a PDXH00 of "0", marks the pharmacy row "停用".
    st.sql =
        QStringLiteral("select * from (select d.WBSM00,d.PYSM00,d.YPNM00,d.YPMC00,b.BMMC00 as YFBMMC,d.YPGG00,"
                       "round(k.SJKCSL/nullif(d.Z2J000,0),4) as KCSL00,round(k.YKKCSL/nullif(d.Z2J000,0),4) as YKKCSL,"
                       "round(k.KCXX00/nullif(d.Z2J000,0),4) as KCXX00,") +
        flags +
        QStringLiteral("case when coalesce(k.GZDJ00,'0') in ('0','') then '否' else '是' end as SFGZYP,"
                       "round(d.LSJ000/nullif(d.K2J000,0)*d.Z2J000,2) as LSJ000,d.ZYFYDW,"
                       "case when position('1' in coalesce(k.ZTBZ00,'')||coalesce(k.SFZTPD,''))>0 then '停用'"
                       " when k.PDXH00='0' then '停用' else '使用' end as SYBZ00,"
                       "k.YFBMBH as BMBH00,d.LBBH00,d.YLBH00,d.JXBH00"
                       " from BM_YD0000 d join YF_YPKCXX k on d.YPNM00=k.YPNM00 join BM_BMBM00 b on k.YFBMBH=b.BMBH00"
                       " union all "
                       "select d.WBSM00,d.PYSM00,d.YPNM00,d.YPMC00,d.YKBMMC as YFBMMC,d.YPGG00,sum(d.PCKC00) as KCSL00,"
                       "0 as YKKCSL,d.KCXX00,") +
        flags +
        QStringLiteral("case when coalesce(d.GZDJ00,'0') in ('0','') then '否' else '是' end as SFGZYP,"
                       "round(d.LSJ000/nullif(d.K2J000,0)*d.Z2J000,2) as LSJ000,d.ZYFYDW,'使用' as SYBZ00,"
                       "d.YKBMBH as BMBH00,d.LBBH00,d.YLBH00,d.JXBH00"
                       " from VW_YS_YKYPKC d"
                       " where (select coalesce(trim(max(VALUE0)),'N') from XT_XTCS00 where NAME00='YS_SFXSYKYPKC')='Y'"
                       " group by d.WBSM00,d.PYSM00,d.YPNM00,d.YPMC00,d.YKBMMC,d.YPGG00,d.KCXX00,d.MZDJ00,d.DPDJ00,"
                       "d.SJDJ00,d.GZDJ00,d.LSJ000,d.K2J000,d.Z2J000,d.ZYFYDW,d.YKBMBH,d.LBBH00,d.YLBH00,d.JXBH00"
                       ") s where 1=1");
    // Null, not empty, stands for no condition in this statement; an empty code that is not null
    // would be compared as it is. The store is cast to text to match the string bound.
    if (!f.store.isNull()) {
        st.sql += QStringLiteral(" and s.BMBH00::text=?");
        st.values << f.store;
    }
    const std::pair<const QString*, const char*> conds[] = {
        {&f.drugClass, "LBBH00"}, {&f.pharmClass, "YLBH00"}, {&f.form, "JXBH00"}};
    for (const auto& [code, column] : conds) {
        if (code->isNull())
            continue;
        st.sql += QStringLiteral(" and s.%1=?").arg(QLatin1String(column));
        st.values << *code;
    }
    // The order's field is one of the grid's own, never a text from outside.
    QString order = QStringLiteral("YPMC00");
    // A column name cannot be bound, so it is copied from the matching entry: "lsj000" with
    // descending gives "LSJ000 desc", while an unknown or empty name leaves YPMC00.
    for (const auto& field : StockFields())
        if (field.first.compare(f.sortField, Qt::CaseInsensitive) == 0)
            order = field.first + (f.descending ? QStringLiteral(" desc") : QStringLiteral(" asc"));
    // Store and drug follow as tie-breakers, so that rows with equal sort values are still
    // ordered.
    st.sql += QStringLiteral(" order by s.") + order + QStringLiteral(",s.YFBMMC,s.YPNM00");
    return st;
}

QString DrugPictureTarget(const QString& prefix, const QString& fileName)
{
    // No separator is put in, so the prefix must end with its own: "D:/pic/" and " a.jpg " give
    // "D:/pic/a.jpg".
    return prefix + fileName.trimmed();
}

QList<DrugCodeName> DrugClasses(DbSession& db)
{
    return drugCodes(db, QStringLiteral("select LBBH00, LBMC00 from BM_YPLB00 order by LBBH00"));
}

QList<DrugCodeName> DrugClassList(DbSession& db, DrugClassListKind list, const QString& classCode, DrugClassMatch match)
{
    // The %1 is the slot for the where clause; filled with an empty text it leaves the list
    // unrestricted.
    const QString sql = list == DrugClassListKind::Pharm
                            ? QStringLiteral("select YLBH00, YLMC00 from BM_YPYL00%1 order by YLBH00")
                            : QStringLiteral("select JXBH00, JXMC00 from BM_YPJX00%1 order by JXBH00");
    const QString code = classCode.trimmed();
    switch (match) {
    case DrugClassMatch::Exact:
        return drugCodes(db, sql.arg(QStringLiteral(" where LBBH00 =?")), {code});
    case DrugClassMatch::Prefix:
        return drugCodes(db, sql.arg(QStringLiteral(" where LBBH00 like ? escape '\\'")), {drugQueryPrefix(code)});
    case DrugClassMatch::OwnOrAll:
        break;
    }
    // Reached only for OwnOrAll, which tests and binds the code as given, where the other two use
    // the trimmed one.
    if (classCode.isEmpty())
        return drugCodes(db, sql.arg(QString()));
    return drugCodes(db, sql.arg(QStringLiteral(" where LBBH00=?")), {classCode});
}

QList<TSelfPayClass> ReadSelfPayClasses(DbSession& db)
{
    QList<TSelfPayClass> out;
    const SqlStatement st = SelfPayClassesStatement();
    DbResult r = db.exec(st);
    while (r.next())
        out << TSelfPayClass{r.text(0).trimmed(), r.text(1).trimmed()};
    return out;
}

bool StockShowsDrugStore(DbSession& db)
{
    // StockStatement reads the same parameter inside its SQL. This reading only decides which
    // stores are offered, so both must agree on what "Y" means.
    return SelectOneValue(
               db, QStringLiteral("select coalesce(trim(VALUE0),'N') from XT_XTCS00 where NAME00='YS_SFXSYKYPKC'"))
               .trimmed() == QStringLiteral("Y");
}

QList<DrugCodeName> StockStores(DbSession& db, bool withDrugStore)
{
    // The two statements differ only in the "6" of BMXZ00.
    return drugCodes(db, withDrugStore
                             ? QStringLiteral("select BMBH00,BMMC00 from BM_BMBM00 where CZBZ00 in ('0','1') and"
                                              " FLAG00='1' and BMXZ00 in ('2','3','6') order by BMBH00")
                             : QStringLiteral("select BMBH00,BMMC00 from BM_BMBM00 where CZBZ00 in ('0','1') and"
                                              " FLAG00='1' and BMXZ00 in ('2','3') order by BMBH00"));
}
