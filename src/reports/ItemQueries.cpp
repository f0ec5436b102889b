/*
 * Builds the SQL behind several look-up windows and settles the colours and print layouts of their
 * rows. A builder collects its text in a SqlStatement piece by piece, each piece carrying the
 * values for its own question marks in order, and hands it back unexecuted; the exception is
 * MaySeeEveryOptometrySlip, which runs its query at once on the statistics read session. Optional
 * conditions are appended as " and …", so the text before them must already be inside a where
 * clause, and the order by comes last. The state words YjywRowColours compares are those the
 * request statement writes into XMZT00.
 */
#include "reports/ItemQueries.h"
#include "login/ProgramSettings.h"

#include "db/DbResult.h"
#include "db/DbSession.h"
#include "login/Session.h"

namespace {

// A text matched anywhere: what was typed, with LIKE's own characters made plain.
QString itemLikeAnywhere(const QString& text)
{
    // The backslash goes first: done later, it would double the backslashes just put before "%"
    // and "_". Typed "5%_a" becomes "%5\%\_a%", which works only in a LIKE that names the
    // backslash as its escape.
    QString out = text;
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    out.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    out.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + out + QLatin1Char('%');
}

// Fixed-width digits make the text comparison of two days a comparison of dates: 5 March 2024 is
// "20240305". An invalid date gives an empty text.
QString itemDay(const QDate& d)
{
    return d.toString(QStringLiteral("yyyyMMdd"));
}

}  // namespace

// Three ways to the same list: the view for a short range by charge day, its written-out form for
// a long one, and the request table itself by order day. Each names its source y and ends within
// its where clause, since the filters and the order added at the end rely on both.
SqlStatement YjywRequestStatement(const YjywFilter& f)
{
    SqlStatement st;
    // The two days may come in either order: 10 March to 1 March is read as 1 to 10 March, both
    // included.
    const QDate from = std::min(f.from, f.to), to = std::max(f.from, f.to);
    // The live reversals of each request (SFBCX0): for up to a month, counted a request by
    // the reversal index; for longer, counted once over all reversals and joined by the
    // request, which a year's 300,000 requests take in the pass that orders them (a look-up
    // a request was a fifth of the year's time). The same count: the rows of the request's
    // visit that reverse it and are not void.
    const bool longRange = from.daysTo(to) > 31;
    // Grouped by the same two columns it is joined on, r holds at most one row per request, so the
    // join cannot repeat a request. A request without live reversals finds none, hence the
    // coalesce(r.n,0) wherever the count is shown. The text refers to y and must follow it in the
    // from clause.
    const QString reversalCounts =
        QStringLiteral(" left join (select m.ZYGHID,m.CXDJH0,count(1) as n from YJ_YW0000 m where m.CXDJH0 is not null"
                       " and m.XMZT00<>'6' group by m.ZYGHID,m.CXDJH0) r on r.ZYGHID=y.ZYGHID and r.CXDJH0=y.YJDJH0");
    // The view is asked for the patient's kind in words ("住院", "门诊"), while both other branches
    // read YJ_YW0000 directly and bind its codes "1" and "0". The bound values follow the question
    // marks, so the department comes before the kind here and after the days below.
    if (f.byChargeDay && !longRange) {
        st.add(
            QStringLiteral("select * from VW_YJ_YWCX_JZSJ y where JZRQ00>=? and JZRQ00<=? and YJKSBH=? and MZZYBZ=?"),
            {itemDay(from), itemDay(to), f.dept, f.inpatient ? QStringLiteral("住院") : QStringLiteral("门诊")});
    } else if (f.byChargeDay) {
        // The rows and columns of VW_YJ_YWCX_JZSJ, from its branch of the patient's kind,
        // with the reversals counted as above.
        st.add(
            QStringLiteral(
                "select case y.MZZYBZ when '0' then '门诊' when '1' then '住院' end::varchar(4) as MZZYBZ,b.BMMC00,"
                "y.ZYHGHH,y.YJDJH0,y.ZLXMJC,y.BRXM00,y.XB0000,y.SFDJH0,y.KDYSXM,y.SL0000,y.ZXSL00,y.ZDMC00,y.LRXM00,"
                "y.ZXRXM0,y.DW0000,y.KDRQ00||y.KDSJ00 as SRRQSJ,y.ZXRQ00||y.ZXSJ00 as ZXRQSJ,y.ZJE000,"
                "case y.XMZT00 when '0' then '申请' when '1' then '计价' when '2' then '已收费' when '3' then '已执行'"
                " when '4' then '已报告' when '5' then '疑退' when '6' then '作废' end::varchar(6) as XMZT00,"
                "y.CXDJH0,y.BZ0000,coalesce(r.n,0) as SFBCX0,%1 as JZRQ00,%2::varchar as SFYXM0,y.YJKSBH"
                " from YJ_YW0000 y %3"
                " left join BM_BMBM00 b on b.BMBH00=case when coalesce(y.KDBQ00,0)=0 then y.KDKSBH else y.KDBQ00 end")
                    .arg(f.inpatient ? QStringLiteral("e.ZXRQ00") : QStringLiteral("f.CZRQ00"),
                         f.inpatient ? QStringLiteral("e.ZXRXM0") : QStringLiteral("f.CZYXM0"),
                         f.inpatient ? QStringLiteral("join YJ_YWZXJL e on e.YJDJH0=y.YJDJH0 and e.ZXCS00=1")
                                     : QStringLiteral("join SF_BRFY00 f on f.DJH000=y.SFDJH0")) +
                reversalCounts +
                QStringLiteral(" where y.MZZYBZ=? and coalesce(y.SFDJH0,0)>0 and %1>=? and %1<=? and y.YJKSBH=?")
                    .arg(f.inpatient ? QStringLiteral("e.ZXRQ00") : QStringLiteral("f.CZRQ00")),
            {f.inpatient ? QStringLiteral("1") : QStringLiteral("0"), itemDay(from), itemDay(to), f.dept});
    } else {
        // The count's expression and its join go together: coalesce(r.n,0) names r, which exists
        // only when the second text is the join. A short range counts in a subquery and needs no
        // join, so its second text is empty.
        const QPair<QString, QString> reversals =
            longRange ? qMakePair(QStringLiteral("coalesce(r.n,0)"), reversalCounts)
                      : qMakePair(QStringLiteral("(select count(1) from YJ_YW0000 m where m.ZYGHID=y.ZYGHID"
                                                 " and m.CXDJH0=y.YJDJH0 and m.XMZT00<>'6')"),
                                  QString());
        // The charging travels as one text, day and time padded to 18 characters and then the
        // name, and is cut apart again at position 19. A 17-character day and time thus gets one
        // space, and changing the width in rpad means changing both substr calls. An outpatient
        // request without a charge document has null in both columns but stays in the list,
        // because the range here is on the order day.
        st.add(
            QStringLiteral(
                "select case y.MZZYBZ when '0' then '门诊' when '1' then '住院' end as MZZYBZ,b.BMMC00,y.ZYHGHH,"
                "y.YJDJH0,y.ZLXMJC,y.BRXM00,y.XB0000,y.SFDJH0,y.KDYSXM,y.SL0000,y.ZXSL00,y.ZDMC00,y.LRXM00,y.ZXRXM0,"
                "y.DW0000,y.KDRQ00||y.KDSJ00 as SRRQSJ,y.ZXRQ00||y.ZXSJ00 as ZXRQSJ,y.ZJE000,"
                "case y.XMZT00 when '0' then '申请' when '1' then '计价' when '2' then '已收费' when '3' then '已执行'"
                " when '4' then '已报告' when '5' then '疑退' when '6' then '作废' end as XMZT00,y.CXDJH0,y.BZ0000,"
                "%1 as SFBCX0,"
                "substr(g.JZSJ,1,18) as JZRQ00,substr(g.JZSJ,19,10) as SFYXM0"
                " from YJ_YW0000 y left join BM_BMBM00 b"
                " on b.BMBH00=case when coalesce(y.KDBQ00,0)=0 then y.KDKSBH else y.KDBQ00 end"
                "%2"
                // The charging of each request once (SF_YJ_GETJZSJ): an outpatient's from its
                // charge document by its key, as the routine reads it, without a call of the
                // routine for each of a year's rows. The documents are joined (one at most
                // a request: the key), which a year's rows take in one pass along both keys
                // instead of a look-up a row; the charging is worked out once a row (the
                // step is kept whole), though the list shows two parts of it.
                " left join SF_BRFY00 f on coalesce(y.MZZYBZ,'0')='0' and coalesce(y.SFDJH0,0)>0"
                " and f.DJH000=y.SFDJH0"
                " cross join lateral (select case when coalesce(y.MZZYBZ,'0')='0' then"
                " case when f.DJH000 is not null then"
                " rpad(coalesce(f.CZRQ00,'')||' '||coalesce(f.CZSJ00,''),18)||coalesce(f.CZYXM0,'') end"
                " else SF_YJ_GETJZSJ(0,y.SFDJH0,y.MZZYBZ) end as JZSJ offset 0) g"
                " where y.MZZYBZ=? and y.KDRQ00>=? and y.KDRQ00<=? and y.YJKSBH=?")
                .arg(reversals.first, reversals.second),
            {f.inpatient ? QStringLiteral("1") : QStringLiteral("0"), itemDay(from), itemDay(to), f.dept});
    }
    // Typed "12" finds "A123" as well as "12". A text of blanks alone adds no condition.
    if (!f.number.trimmed().isEmpty())
        st.add(QStringLiteral(" and y.ZYHGHH like ? escape '\\'"), {itemLikeAnywhere(f.number.trimmed())});
    if (!f.name.trimmed().isEmpty())
        st.add(QStringLiteral(" and y.BRXM00 like ? escape '\\'"), {itemLikeAnywhere(f.name.trimmed())});
    // Compared whole with "=", so "%" and "_" need no escaping here.
    if (!f.item.trimmed().isEmpty())
        st.add(QStringLiteral(" and y.ZLXMJC=?"), {f.item.trimmed()});
    st.add(QStringLiteral(" order by y.YJDJH0"));
    return st;
}

// The lines of one request by its YJDJH0, in ID0000 order. A line lacking either its date or its
// time has a null ZXRQSJ, as joining a text with null gives null.
SqlStatement YjywResultLinesStatement(const QString& yjdjh0)
{
    SqlStatement st;
    st.add(QStringLiteral("select XMMC00,JGDW00,CKZ000,JGMS00,BZ0000,ZXRXM0,SL0000,"
                          "ZXRQ00||' '||ZXSJ00 as ZXRQSJ from YJ_YWMX00 where YJDJH0=? order by ID0000"),
           {yjdjh0});
    return st;
}

SqlStatement YjywPriceLinesStatement(const QString& yjdjh0)
{
    SqlStatement st;
    // The inner join takes name and unit from the charge item, so a line whose SFXMID has no item
    // is left out. FJFYBZ reads "是" for "Y" alone; null falls to "否" too.
    st.add(QStringLiteral("select s.XMMC00,case when y.FJFYBZ='Y' then '是' else '否' end as FJFYBZ,"
                          "y.SL0000,s.DW0000,y.SFCS00,y.JJJE00,y.CXBZ00,y.MXID00"
                          " from YJ_YWJJ00 y join BM_YYSFXM s on y.SFXMID=s.SFXMID"
                          " where y.YJDJH0=? order by y.ID0000"),
           {yjdjh0});
    return st;
}

QColor YjywReversedBackground()
{
    // The inactive caption colour of the desktop the windows were drawn for.
    return QColor(0xBF, 0xCD, 0xDB);
}

// Text and background are decided separately, so they can combine: cxdjh0 "120" with state "作废"
// gives red text on olive, whatever reversedBy is.
YjywRequestColours YjywRowColours(const QString& cxdjh0, qint64 reversedBy, const QString& state)
{
    YjywRequestColours c;
    bool ok = false;
    // An empty or non-numeric text fails the conversion and counts like "0": the request reverses
    // nothing.
    const qlonglong reverses = cxdjh0.trimmed().toLongLong(&ok);
    if (ok && reverses > 0)
        c.text = QColor(Qt::red);
    if (reversedBy > 0)
        c.background = YjywReversedBackground();
    // Tested after the reversal on purpose: the state's colour replaces the reversed background,
    // while any other state leaves it as set above.
    const QString s = state.trimmed();
    if (s == QStringLiteral("申请") || s == QStringLiteral("计价"))
        c.background = QColor(0x00, 0xFF, 0xFF);
    else if (s == QStringLiteral("作废"))
        c.background = QColor(0x80, 0x80, 0x00);
    return c;
}

bool MaySeeEveryOptometrySlip(int empNo)
{
    // A row comes back only if the module exists in this program, its BZ0000 is neither "0" nor
    // null, and at least one of the user's groups holds it. The program code is bound twice, for
    // the module and for the group rights, before the employee.
    DbResult r = StatReadSession().exec(
        {QStringLiteral("select MKDM00,MKNBMC from XT_XTMK00 where XTDM00=? and MKDM00='8W6'"
                        " and (BZ0000<>'0' and MKDM00 in (select MKDM00 from XT_ZBQX00"
                        " where XTDM00=? and ZBDM00 in (select ZBDM00 from VW_XT_YHZB00 where YGBH00=?)))"),
         {Program().SystemCode, Program().SystemCode, empNo}});
    return r.next();
}

// Both days are included and are taken as given: unlike in YjywRequestStatement, a start after the
// end finds nothing. With onlyOf 0 no person is compared and byDoctor has no effect.
SqlStatement YgcfStatement(const QDate& from, const QDate& to, bool byDoctor, int onlyOf)
{
    SqlStatement st;
    st.add(QStringLiteral("select * from vw_ys_ygcfdy where KDRQ00>=? and KDRQ00<=?"), {itemDay(from), itemDay(to)});
    if (onlyOf != 0)
        st.add(byDoctor ? QStringLiteral(" and YSGZH0=?") : QStringLiteral(" and CZY000=?"), {onlyOf});
    st.add(QStringLiteral(" order by YGLSH0"));
    return st;
}

// Blanks around the kind are ignored, so "0 " still counts as "0"; an empty kind takes the second
// layout.
QString YgcfLayoutFile(const QString& kind)
{
    return kind.trimmed() == QStringLiteral("0") ? QStringLiteral("配镜单.fr3") : QStringLiteral("隐形眼镜配镜单.fr3");
}

SqlStatement ChargeCategoryStatement()
{
    SqlStatement st;
    // The stop day itself already counts as stopped: with TZRQ00 "20240305" EFFFLAG is "使用" on 4
    // March and "停用" from 5 March on. Without a stop day it stays null, not "使用".
    st.add(QStringLiteral("select BH0000,XMMC00,FLAG00,ZJBZ00,"
                          "case ZJBZ00 when '0' then '总部' when '1' then '医院' when '2' then '分部'"
                          " when '3' then '不能增加' end as ZJQX,"
                          "case when TZRQ00 is null then null when TZRQ00<=to_char(localtimestamp,'YYYYMMDD')"
                          " then '停用' else '使用' end as EFFFLAG"
                          " from BM_YYSFXM where BMGZID=1 and FLAG00='0' and SFXMID<9000000000 order by BH0000"));
    return st;
}

SqlStatement ChargeItemsStatement(const QString& code)
{
    SqlStatement st;
    st.add(QStringLiteral("select BH0000,PYSM00,WBSM00,trim(XMMC00) as XMMC00,DW0000,SFJE00,"
                          "substr(trim(BZ0000),1,125) as BZ0000 from BM_YYSFXM"));
    const QString c = code.trimmed();
    if (!c.isEmpty() && c != QStringLiteral("Z")) {
        // The code begins the item's code; LIKE's own characters in it are plain.
        QString prefix = c;
        prefix.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        prefix.replace(QLatin1Char('%'), QStringLiteral("\\%"));
        prefix.replace(QLatin1Char('_'), QStringLiteral("\\_"));
        // Open at the end only: "A_1" becomes "A\_1%", which finds "A_1" and "A_102" but not
        // "AB102".
        st.add(QStringLiteral(" where BH0000 like ? escape '\\'"), {prefix + QLatin1Char('%')});
    }
    st.add(QStringLiteral(" order by BH0000"));
    return st;
}

SqlStatement InsuranceItemsStatement(bool drugs, const QString& feeClass, const QString& insuranceClass)
{
    SqlStatement st;
    // Both forms give the same column names in the same places, a charge item's unit standing in
    // YPGG00 where a drug has its specification. Alias b is the drug or the item table
    // accordingly, so the shared text below may use only columns that both have.
    st.add(drugs ? QStringLiteral("select distinct b.YPMC00 as XMMC00,a.SFYP00,a.SFXMID,a.FBBH00,b.YPGG00,")
                 : QStringLiteral("select distinct b.XMMC00,a.SFYP00,a.SFXMID,a.FBBH00,b.DW0000 as YPGG00,"));
    // The note is a subquery with limit 1 because a scalar subquery returning several rows would
    // fail the whole statement; coverage without a note still shows, with null.
    st.add(QStringLiteral("c.FBMC00,a.YBZXLB,d.YBMC00,a.XMJE00,a.ZFBL00,a.SCZFJE,b.PYSM00,b.WBSM00,"
                          "(select e.BZ0000 from BM_YBSFXM e where e.YBZXLB=a.YBZXLB and e.FBBH00=a.FBBH00"
                          " and e.XMBH00=a.YBXMBH limit 1) as BZ0000"));
    st.add(drugs
               ? QStringLiteral(" from VW_BM_YBSFDY a,BM_YD0000 b,VW_BM_BRFBB0 c,IC_YBBRLB d where a.SFXMID=b.YPNM00")
               : QStringLiteral(" from VW_BM_YBSFDY a,BM_YYSFXM b,VW_BM_BRFBB0 c,IC_YBBRLB d where a.SFXMID=b.SFXMID"));
    // The class joins within its fee class: class codes repeat across fee classes.
    st.add(QStringLiteral(" and a.FBBH00=c.FBBH00 and a.YBZXLB=d.YBZXLB and d.FBBH00=a.FBBH00"));
    if (!feeClass.trimmed().isEmpty())
        st.add(QStringLiteral(" and c.FBMC00=?"), {feeClass.trimmed()});
    if (!insuranceClass.trimmed().isEmpty())
        st.add(QStringLiteral(" and d.YBMC00=?"), {insuranceClass.trimmed()});
    // SFXMID holds drug numbers and charge item numbers alike, so the SFYP00 test keeps an item's
    // coverage from appearing under a drug that has the same number.
    st.add(QStringLiteral(" and a.FBBH00<>'1' and a.SFYP00=?"), {drugs ? QStringLiteral("Y") : QStringLiteral("N")});
    // Positions in the select list: name, FBBH00, YBZXLB. A column put in before the seventh
    // shifts them.
    st.add(QStringLiteral(" order by 1,4,7"));
    return st;
}

// The name is always compared, so a blank one does not widen the list as it does in
// InsuranceItemsStatement.
SqlStatement InsuranceClassesStatement(const QString& feeClass)
{
    SqlStatement st;
    st.add(QStringLiteral("select a.* from IC_YBBRLB a,BM_BRFBB0 b where a.FBBH00=b.FBBH00 and b.FBMC00=?"
                          " and b.FBBH00<>'1' order by a.YBLB00 desc"),
           {feeClass.trimmed()});
    return st;
}

// Each row carries the ZLXMID that DeptItemChargesStatement takes for its charge items. An item
// without a row in VW_YS_FBFYYZ is left out by the join.
SqlStatement DeptItemsStatement(int dept)
{
    SqlStatement st;
    st.add(QStringLiteral("select b.ZLXMBH,b.ZLXMJC,b.DW0000,b.SFJE00,b.ZLXMID from XT_KSZXXM a,VW_YS_FBFYYZ b"
                          " where a.ZLXMID=b.ZLXMID and a.ZXKSBH=? order by a.ZLXMID"),
           {dept});
    return st;
}

SqlStatement DeptItemChargesStatement(qint64 zlxmid)
{
    SqlStatement st;
    // Only a null package price falls back to the item's own: with SFJE00 25, a TCJE00 of 0 shows
    // 0 and a null one shows 25.
    st.add(
        QStringLiteral("select c.BH0000,c.XMMC00,coalesce(a.TCJE00,c.SFJE00) as SFJE00,c.DW0000,"
                       "trim(c.XMNH00) as XMNH00,trim(c.CWNR00) as CWNR00 from XT_ZLSFGX a,VW_BM_YXZLZD b,BM_YYSFXM c"
                       " where a.ZLXMID=b.ZLXMID and a.SFXMID=c.SFXMID and b.ZLXMID=? order by c.XMMC00"),
        {zlxmid});
    return st;
}
