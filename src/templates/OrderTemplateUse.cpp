/*
 * Reads the categories, templates and lines a chooser page is offered, and can swap a stopped drug
 * inside a stored template. Page kind and pharmacy code are fixed at construction: the kind picks
 * SQL fragments through templateFilter and drugFilter, and the pharmacy is bound into the stock
 * columns. A page goes through CategoryRows and TemplatesOf, or straight to AllTemplates, and then
 * reads lines by template id. The ids gathered in SelectedLines can be read back through the
 * Chosen queries. The drug fragments share the aliases m for the template line and y for the drug
 * view, so they fit only statements using both.
 */
#include "templates/OrderTemplateUse.h"
#include "common/WsParams.h"

#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "db/Parameter.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "db/UnitOfWork.h"

namespace {

// A drug is narcotic, poisonous or psychotropic by any of its three levels.
const QString kNarcoticDrug = QStringLiteral(
    "select 1 from BM_YD0000 n where n.YPNM00=m.YPNM00 and (n.MZDJ00<>'0' OR n.DPDJ00<>'0' OR n.SJDJ00<>'0')");

// The stock state of a line's drug in the pharmacy (the first stock row found).
const QString kStockColumns = QStringLiteral(
    "COALESCE((select k.ZTBZ00 from YF_YPKCXX k where k.YFBMBH=? and k.YPNM00=m.YPNM00 limit 1),'1') ZTBZ00,"
    "COALESCE((select k.PDXH00 from YF_YPKCXX k where k.YFBMBH=? and k.YPNM00=m.YPNM00 limit 1),'0') PDXH00");

// Ends in a comma because two stock columns must follow, either kStockColumns or constants. MZDWSL
// is YPZSL0 divided by M2J000, rounded to four decimals: 10 over 3 gives 3.3333, and a zero
// divisor becomes null through NULLIF instead of raising an error.
const QString kWesternSelect = QStringLiteral(
    "select m.MXID00, m.MBID00, m.ZB0000, m.YPMC00, y.YPGG00, m.JL0000, y.JLDW00, f.YPYFMC, p.PCMC00, m.YYSJ00, "
    "m.YYSJDW, round(m.YPZSL0/NULLIF(y.M2J000,0),4) MZDWSL, y.MZFYDW, m.YYZF00, y.TZRQ00, m.YPNM00, ");
// The inner join drops a line whose drug has no row in the view. The other two are left joins, so
// a line without a matching PCID00 or YFID00 still appears, with those names null. YFID00 is
// trimmed on both sides so that padding does not prevent a match.
const QString kWesternFrom = QStringLiteral(" from xt_ypmbmx m join VW_YS_YYMBYD y on y.YPNM00=m.YPNM00"
                                            " left join vw_bm_pc0000 p on p.PCID00=m.PCID00"
                                            " left join bm_ypyf00 f on trim(f.YFID00)=trim(m.YFID00)");
const QString kHerbalSelect =
    QStringLiteral("select m.MXID00, m.MBID00, m.YPNM00, m.YPMC00, m.JL0000, y.JLDW00, m.XMYFMC, m.TS0000, m.YYZF00, "
                   "trim(m.YFID00) YFID00, f.YPYFMC, y.TZRQ00, ");
const QString kHerbalFrom = QStringLiteral(" from xt_ypmbmx m join VW_YS_YYMBYD y on y.YPNM00=m.YPNM00"
                                           " left join bm_ypyf00 f on trim(f.YFID00)=trim(m.YFID00)");
const QString kItemColumns = QStringLiteral(
    "a.MXID00, a.MBID00, a.YZLB00, a.CLBZ00, a.ZLXMID, a.ZHXMBZ, a.ZLXMJC, a.XSXH00, a.TS0000, a.TSDW00, a.PCID00, "
    "a.PCMC00, a.MCSL00, a.DW0000, a.BZ0000");

}  // namespace

TemplateChooserSettings ReadTemplateChooserSettings()
{
    TemplateChooserSettings s;
    s.tickSelection = WsParams.TemplateTickSelection;
    // Kept as text because ItemLines binds the tick value and returns it as FLAG00 on each row.
    s.itemTickDefault = WsParams.TemplateItemsTicked ? QStringLiteral("1") : QStringLiteral("0");
    return s;
}

// All three tests must pass on the trimmed texts. kStockColumns supplies '1' and '0' for a drug
// without a stock row, so such a line fails twice over; an empty TZRQ00 with "0" and "5" passes.
bool TemplateDrugLineUsable(const QString& TZRQ00, const QString& ZTBZ00, const QString& PDXH00)
{
    return TZRQ00.trimmed().isEmpty() && ZTBZ00.trimmed() != QLatin1String("1") &&
           PDXH00.trimmed() != QLatin1String("0");
}

TemplateChooser::TemplateChooser(DbSession& db, const QString& pageKind, const QString& pharmacyCode)
    : m_db(db), m_kind(pageKind.trimmed()), m_pharmacy(pharmacyCode.trimmed())
{
}

// An empty kind shows all three pages, and "7" shows both drug pages but no items. A kind outside
// the listed ones, such as "9", shows none. The constructor has trimmed the kind, so plain
// comparison is enough.
bool TemplateChooser::ShowsWestern() const
{
    return m_kind.isEmpty() || m_kind == QLatin1String("0") || m_kind == QLatin1String("1") ||
           m_kind == QLatin1String("6") || m_kind == QLatin1String("7");
}

bool TemplateChooser::ShowsItems() const
{
    return m_kind.isEmpty() || m_kind == QLatin1String("3") || m_kind == QLatin1String("4") ||
           m_kind == QLatin1String("5");
}

bool TemplateChooser::ShowsHerbal() const
{
    return m_kind.isEmpty() || m_kind == QLatin1String("2") || m_kind == QLatin1String("7");
}

bool TemplateChooser::ChoosingHidden() const
{
    return m_kind == QLatin1String("3");
}

QVariant TemplateChooser::pharmacy() const
{
    // A code that is not a number names no pharmacy: no line is in its stock.
    return NumberOrNull(m_pharmacy);
}

// The text starts with " and ", so it can only be appended after an existing where condition. Kind
// "7" and the empty kind get no content condition here; for "7" the narrowing happens on the
// lines, in drugFilter.
QString TemplateChooser::templateFilter(const QString& alias) const
{
    // The alias "b" gives the prefix "b."; an empty alias leaves the column unqualified, as
    // TemplatesOf needs with its single outer table.
    const QString a = alias.isEmpty() ? QString() : alias + u'.';
    if (m_kind == QLatin1String("0") || m_kind == QLatin1String("1") || m_kind == QLatin1String("6"))
        return QStringLiteral(" and ") + a + QStringLiteral("MBNRBZ like '%西%'");
    if (m_kind == QLatin1String("2"))
        return QStringLiteral(" and ") + a + QStringLiteral("MBNRBZ like '%草%'");
    if (m_kind == QLatin1String("3") || m_kind == QLatin1String("4") || m_kind == QLatin1String("5"))
        return QStringLiteral(" and ") + a + QStringLiteral("MBNRBZ like '%诊%'");
    return {};
}

// Kind "7" requires a narcotic level, while the other kinds exclude it, so a drug is never offered
// under both. For example, kind "0" gives western classes '0' and '3' without narcotics. A null
// level compares as unknown in SQL and does not by itself make a drug narcotic.
QString TemplateChooser::drugFilter(bool herbal) const
{
    const QString ordinary = QStringLiteral(" and not exists(") + kNarcoticDrug + u')';
    if (m_kind == QLatin1String("7"))
        return (herbal ? QString() : QStringLiteral(" and y.LBBH00 in ('0','1')")) + QStringLiteral(" and exists(") +
               kNarcoticDrug + u')';
    // No class condition is needed here, because HerbalLines already restricts the lines by
    // YPLB00='1'.
    if (herbal)
        return ordinary;
    if (m_kind == QLatin1String("0"))
        return QStringLiteral(" and y.LBBH00 in ('0','3')") + ordinary;
    if (m_kind == QLatin1String("1"))
        return QStringLiteral(" and y.LBBH00 in ('1','3')") + ordinary;
    // Reached by kind "6" and the empty kind, which take the classes of "0" and "1" together.
    return QStringLiteral(" and y.LBBH00 in ('1','0','3')") + ordinary;
}

// MBGS00 sorts downwards, so hospital-wide rows come first, then the department's, then the
// doctor's own. Within a scope, a null branch sorts as '0', the shared branch.
DbResult TemplateChooser::CategoryRows()
{
    return m_db.read({QStringLiteral("select * from xt_yzmblb where (symbys=? and mbgs00='0')"
                                     " or (symbks=? and mbgs00='1')"
                                     " or (symbys=0 and symbks=0 and mbgs00='2')"
                                     " order by MBGS00 desc, COALESCE(FYID00,'0'), MBLBBH"),
                      {Login().CurEmpNo, Login().CurDeptNo}});
}

// The code alone does not identify a category: every personal tree has the root "00", for
// instance. The owner conditions keep other doctors' and departments' templates out of the result.
DbResult TemplateChooser::TemplatesOf(const QString& categoryCode)
{
    return m_db.read({QStringLiteral("select * from vw_xt_yzmb00 where mblbid in (select mblbid from xt_yzmblb "
                                     "where mblbbh=? and ((symbys=?) or (symbks=?) or (symbys=0 and symbks=0)))") +
                          templateFilter({}) + QStringLiteral(" order by mbmc00"),
                      {categoryCode, Login().CurEmpNo, Login().CurDeptNo}});
}

DbResult TemplateChooser::AllTemplates()
{
    return m_db.read({QStringLiteral("select b.* from xt_yzmblb a, vw_xt_yzmb00 b where a.mblbid=b.mblbid and "
                                     "((a.symbys=? and a.mbgs00='0') or (a.symbks=? and a.mbgs00='1') or "
                                     "(a.symbys=0 and a.symbks=0 and a.mbgs00='2'))") +
                          templateFilter(QStringLiteral("b")) + QStringLiteral(" order by b.mbmc00"),
                      {Login().CurEmpNo, Login().CurDeptNo}});
}

DbResult TemplateChooser::WesternLines(const QString& templateId)
{
    // The pharmacy is bound twice because kStockColumns holds two placeholders, and both stand
    // before the template id in the joined text. Moving a fragment means moving its values too;
    // HerbalLines follows the same order.
    return m_db.read({kWesternSelect + kStockColumns + kWesternFrom +
                          QStringLiteral(" where m.MBID00=? and m.YPLB00='0'") + drugFilter(false) +
                          QStringLiteral(" order by m.ZBBH00, m.ZNXH00, m.MXID00"),
                      {pharmacy(), pharmacy(), NumberOrNull(templateId)}});
}

DbResult TemplateChooser::HerbalLines(const QString& templateId)
{
    return m_db.read({kHerbalSelect + kStockColumns + kHerbalFrom +
                          QStringLiteral(" where m.MBID00=? and m.YPLB00='1'") + drugFilter(true) +
                          QStringLiteral(" order by m.ZBBH00, m.ZNXH00, m.MXID00"),
                      {pharmacy(), pharmacy(), NumberOrNull(templateId)}});
}

// The tick is a constant column, cast because a bare placeholder in a select list has no column to
// take its type from. Items of the shared branch and of the login department's hospital are
// returned. Both codes are padded to six characters, so "12" is compared as "12" and four spaces.
DbResult TemplateChooser::ItemLines(const QString& templateId, const QString& tick)
{
    return m_db.read({QStringLiteral("select CAST(? AS varchar) FLAG00, ") + kItemColumns +
                          QStringLiteral(" from vw_xt_zlmbmx a where a.MBID00=?"
                                         " and (a.FYID00=rpad('0',6,' ') or a.FYID00=rpad(?,6,' '))"
                                         " order by a.XSXH00, a.MXID00"),
                      {tick, NumberOrNull(templateId), Login().DeptHospitalID.trimmed()}});
}

// The stock columns are constants that pass the stock tests of TemplateDrugLineUsable, so no
// pharmacy is bound and stock is not looked at again. Rows come in template order, not in the
// order of ids, and an id listed twice still gives one row. ChosenHerbalLines works alike.
DbResult TemplateChooser::ChosenWesternLines(const QStringList& ids)
{
    return m_db.read({kWesternSelect + QStringLiteral("'0' ZTBZ00, '1' PDXH00") + kWesternFrom +
                          QStringLiteral(" where m.MXID00 = ANY(?::numeric[]) and m.YPLB00='0'"
                                         " order by m.ZBBH00, m.ZNXH00, m.MXID00"),
                      {ids}});
}

DbResult TemplateChooser::ChosenHerbalLines(const QStringList& ids)
{
    return m_db.read({kHerbalSelect + QStringLiteral("'0' ZTBZ00, '1' PDXH00") + kHerbalFrom +
                          QStringLiteral(" where m.MXID00 = ANY(?::numeric[]) and m.YPLB00='1'"
                                         " order by m.ZBBH00, m.ZNXH00, m.MXID00"),
                      {ids}});
}

// FLAG00 is fixed at '1', so these lines come back ticked whatever the default tick is. The ids
// alone select the rows; template and branch are not tested.
DbResult TemplateChooser::ChosenItemLines(const QStringList& ids)
{
    return m_db.read({QStringLiteral("select '1' FLAG00, ") + kItemColumns +
                          QStringLiteral(" from vw_xt_zlmbmx a where a.MXID00 = ANY(?::numeric[])"
                                         " order by a.XSXH00, a.MXID00"),
                      {ids}});
}

void TemplateChooser::RemoveLine(const QString& lineId)
{
    const qsizetype at = SelectedLines.indexOf(lineId);
    if (at >= 0)
        SelectedLines.removeAt(at);
}

bool TemplateChooser::IsBranchCatalogueDrug(const QString& name, const QString& drugId)
{
    // The closing slash ends the drug id, and the query adds one to the stored text so its last
    // entry can match too. For hospital 1 and drug 45 the key is "1:45/", found in "1:123/1:45"
    // once extended; drug 4 gives "1:4/", which is not.
    const QString key = Login().DeptHospitalID.trimmed() + u':' + drugId.trimmed() + u'/';
    return m_db
        .exec({QStringLiteral("select 1 from BM_TYZD00 where ZDMC00='不同分院药品目录' and MC0000=?"
                              " and strpos(COALESCE(BZ0000,'')||'/', ?)>0 limit 1"),
               {name, key}})
        .next();
}

// Searches first by equal name, then by alias, and takes the first row found; with several
// candidates the choice is the database's, as there is no ordering. The template line is written
// only after the last check, so every false return leaves it unchanged.
bool TemplateChooser::OfferStoppedDrugSubstitute(const QString& drugId, const QString& lineId,
                                                 const QString& lineDrugName)
{
    // A stopped drug is one the dictionary has taken out of use.
    const QString usableStock =
        QStringLiteral(" and exists (select 1 from YF_YPKCXX d where d.YFBMBH=? and d.YPNM00=a.YPNM00"
                       " and d.ZTBZ00='0' and d.PDXH00>'0') limit 1");
    DbResult candidate =
        m_db.read({QStringLiteral("select a.YPNM00,a.YPMC00,a.YPGG00,b.YPGG00 as OLDYPGG from BM_YD0000 a,BM_YD0000 b"
                                  " where b.YPNM00=? and b.YPMC00=a.YPMC00 and a.LBBH00=b.LBBH00"
                                  " and COALESCE(a.ZTBZ00,'0')<>'1' and a.YPNM00<>b.YPNM00") +
                       usableStock,
                   {NumberOrNull(drugId), pharmacy()}});
    bool alias = false;
    if (!candidate.next()) {
        // Here the stopped drug's name must be recorded as an alias of the candidate, so the two
        // names may differ. The class must still be equal.
        candidate = m_db.read(
            {QStringLiteral("select a.YPNM00,a.YPMC00,a.YPGG00,b.YPGG00 as OLDYPGG"
                            " from BM_YD0000 a,BM_YD0000 b,BM_YPBM00 c"
                            " where b.YPNM00=? and b.YPMC00=c.BMMC00 and c.YPNM00=a.YPNM00 and a.LBBH00=b.LBBH00"
                            " and COALESCE(a.ZTBZ00,'0')<>'1' and a.YPNM00<>b.YPNM00") +
                 usableStock,
             {NumberOrNull(drugId), pharmacy()}});
        if (!candidate.next()) {
            MessageBoxes().msgBox(QStringLiteral("选择的模版里面药品: ") + lineDrugName +
                                      QStringLiteral(" 已经停用,将影响处方模版的调用，请及时维护模版！"),
                                  IMessageBoxes::Information, QStringLiteral("提示"));
            return false;
        }
        alias = true;
    }
    const QString newId = candidate.text(QStringLiteral("YPNM00")).trimmed();
    const QString newName = candidate.text(QStringLiteral("YPMC00")).trimmed();
    const QString newSpec = candidate.text(QStringLiteral("YPGG00")).trimmed();
    const QString oldSpec = candidate.text(QStringLiteral("OLDYPGG")).trimmed();
    const QVariant templateName = m_db.scalar(
        {QStringLiteral("select a.MBMC00 from XT_YZMB00 a,XT_YPMBMX b where b.MXID00=? and b.MBID00=a.MBID00"),
         {NumberOrNull(lineId)}});
    const QString same = alias ? QStringLiteral("同类别且别名与之同名") : QStringLiteral("同名同类别");
    // The stopped drug is named by lineDrugName in the alias case only; otherwise both drugs have
    // the same name and newName serves for either. Both specifications are shown, since they can
    // differ.
    const QString q = QStringLiteral("选择的模版\" ") + templateName.toString().trimmed() +
                      QStringLiteral(" \"内药品\" ") + (alias ? lineDrugName : newName) + u'(' + oldSpec +
                      QStringLiteral(") \"已经停用,将会影响模版的使用,") + QStringLiteral("\r\n") +
                      QStringLiteral("现系统存在 \"") + same + QStringLiteral("\" 的药品\" ") + newName + u'(' +
                      newSpec + QStringLiteral(") \",") + QStringLiteral("\r\n") + QStringLiteral("  请问是否使用 \"") +
                      same + QStringLiteral("\" 的有效药品替换掉模版里面的已经停用了的药品?");
    // The catalogue test comes first and short-circuits: a listed drug goes straight to the update
    // and the question never appears. Any answer but Yes leaves the template alone.
    if (!IsBranchCatalogueDrug(newName, newId) &&
        MessageBoxes().question(q, QStringLiteral("提示"), false, IMessageBoxes::No) != IMessageBoxes::Yes)
        return false;
    UnitOfWork work(m_db);
    // Only the drug's id and name change, and only on this line. Dose, quantity and usage keep
    // their stored values, and other lines with the same drug are untouched.
    m_db.exec({QStringLiteral("update XT_YPMBMX set YPNM00=?, YPMC00=? where MXID00=?"),
               {NumberOrNull(newId), newName, NumberOrNull(lineId)}});
    work.commit();
    return true;
}
