/*
 * Writes an outpatient prescription's header to the doctor's table, copies header and lines from
 * the doctor's tables into the pharmacy's, and answers small lookups on both. The copy is made
 * inside the database from rows already stored, so the doctor's header and lines must be written
 * before CopyToPharmacy runs. For a number that already has a pharmacy copy, RemovePharmacyCopy
 * goes first and its answer is handed to CopyToPharmacy, or the link to a supplemented
 * prescription is lost. No function here begins or commits a unit of work; that is left to the
 * caller.
 */
#include "prescription/PrescriptionRecords.h"
#include "common/PageTag.h"
#include "db/DbResult.h"
#include "db/DbSession.h"
#include "common/VisitContext.h"
#include "db/SqlIdentifier.h"
#include "db/SqlRoutines.h"
#include "prescription/HerbalNarcoticRules.h"

#include <utility>

QString GetPrescriptionStateName(const QString& state)
{
    if (state.isEmpty())
        return {};
    static const char* const names[] = {"未收费", "已收费", "已发药", "已作废", "未审核", "已退药", "已退费"};
    // The length test keeps a text such as "12" from being read by its first digit. The upper
    // bound must grow with the names array.
    if (state.size() == 1 && state[0] >= u'0' && state[0] <= u'6')
        return QString::fromUtf8(names[state[0].unicode() - u'0']);
    return QStringLiteral("未知");
}

bool PharmacyStateAllowsChange(const QString& state)
{
    // The match is on the exact text, so callers trim first: "1 " would count as changeable. An
    // empty state matches none of the three and is allowed.
    return state != QStringLiteral("1") && state != QStringLiteral("2") && state != QStringLiteral("5");
}

QString GetDepartmentName(DbSession& db, qint64 bmbh)
{
    auto q = db.exec({QStringLiteral("select bmmc00 from bm_bmbm00 where bmbh00=?"), {bmbh}});
    return q.next() ? q.value(0).toString().trimmed() : QString();
}

int CountTodayPrescriptions(DbSession& db, DbId brid)
{
    // The day is the database's, not the workstation's. to_char answers text; the cast makes it
    // bpchar, so blank padding does not affect the comparison.
    const QVariant n = db.scalar({QStringLiteral("SELECT Count(*) field0 FROM YS_CFXXB0 Where "
                                                 "srrq00=to_char(localtimestamp,'yyyymmdd')::bpchar and brid00=?"),
                                  {brid.toDb()}});
    return n.toInt();
}

// Works on integers throughout, so a tie is detected exactly. For 0.125 yuan scaled is 12500000: q
// is 12, r is 500000, a tie with q even, so 12 fen. For 0.375 q is 37, odd, and becomes 38.
Money RoundCentsHalfEven(qint64 scaled)
{
    // scaled is yuan × 10^8 (a price of four decimals times a quantity of four); a cent is
    // 10^6 of it.
    constexpr qint64 cent = 1000000;
    qint64 q = scaled / cent;
    qint64 r = scaled % cent;
    // C++ division truncates toward zero; this turns it into a floor with r from 0 up to a cent,
    // so the tie test also holds for negatives. -0.125 gives q -13 and r 500000, then rounds to
    // -12 fen.
    if (r < 0) {
        r += cent;
        --q;
    }
    if (2 * r > cent || (2 * r == cent && (q % 2 != 0)))
        ++q;
    return Money::fromFen(q);
}

// Rounding is done per line, not on the sum: two lines of quantity 1 at 0.125 give 0.12 + 0.12 =
// 0.24, where rounding the sum would give 0.25.
Money PrescriptionAmount(const std::vector<AmountLine>& lines)
{
    Money total;
    for (const AmountLine& line : lines) {
        const Money quantity = Money::parseOr0(line.YPZSL0);  // as units: quantity × 10^4
        const Money price = Money::parseOr0(line.LSDJ00);
        // SFZBY0 must be exactly "N" after trimming; an empty flag leaves the line out of the
        // total too.
        if (quantity.units() <= 0 || price.units() <= 0 || line.SFZBY0.trimmed() != QStringLiteral("N"))
            continue;
        // Both factors carry 10^4, so the product carries the 10^8 RoundCentsHalfEven expects: 3 ×
        // 1.25 is 30000 × 12500 = 375000000, or 375 fen. The product has to fit qint64 again for
        // the call, which holds up to about 92 billion yuan.
        const __int128 product = static_cast<__int128>(quantity.units()) * price.units();
        total += RoundCentsHalfEven(static_cast<qint64>(product));
    }
    // Every term is whole cents, so the second rounding keeps the sum.
    return total;
}

void RebuildPharmacyCopy(DbSession& db, const PharmacyCopyFacts& facts)
{
    // Without a modified page nothing is deleted and BCCFH0 is written empty, so the number must
    // not have a pharmacy copy yet.
    const QString supplemented = facts.anyPageModified ? RemovePharmacyCopy(db, facts.CFLSH0) : QString();
    CopyToPharmacy(db, facts, supplemented);
}

QString RemovePharmacyCopy(DbSession& db, const QString& cflsh0)
{
    const QString no = PadKey(cflsh0.trimmed(), PrescriptionNoWidth);
    QString supplemented;
    // Read before the deletes, because BCCFH0 is held only in the header row about to go and the
    // doctor's copy does not supply it.
    auto q = db.exec({QStringLiteral("select BCCFH0 from YF_MZCF00 where CFLSH0=?"), {no}});
    if (q.next())
        supplemented = q.value(0).toString();
    db.exec({QStringLiteral("delete from YF_MZCFMX where CFLSH0=?"), {no}});
    db.exec({QStringLiteral("delete from YF_MZCF00 where CFLSH0=?"), {no}});
    return supplemented;
}

void DeriveRequests(DbSession& db, const QString& cflsh0, const QString& GHH000, const QString& GHLBMC,
                    const QString& empName, bool herbal)
{
    // The function is called through a select for its effect; its result is not read. The number
    // goes in trimmed here, not padded as in the table statements.
    db.exec({QStringLiteral("select SP_YS_YJXMZDDC(?, ?, ?, ?, ?)"),
             {cflsh0.trimmed(), GHH000.trimmed(), empName,
              GHLBMC.trimmed() == QStringLiteral("急诊") ? QStringLiteral("Y") : QStringLiteral("N"),
              herbal ? QStringLiteral("1") : QStringLiteral("0")}});
}

void CopyToPharmacy(DbSession& db, const PharmacyCopyFacts& facts, const QString& supplemented)
{
    const QString no = PadKey(facts.CFLSH0.trimmed(), PrescriptionNoWidth);
    // The placeholders are, in order, birth date, doctor's name, state, BCCFH0 and number. The
    // state is set afresh to "0" or "4", not taken from the doctor's row. The left join keeps the
    // header when BZID00 matches no diagnosis, as with the 0 written for western and herbal pages.
    db.exec({QStringLiteral(
                 "insert into YF_MZCF00 (CFLSH0,YFBMBH,GHID00,GHH000,BRID00,BRXM00,XB0000,CSRQ00,DJH000,YSGZH0,YSXM00,"
                 "SSKS00,GHKS00,ZYTS00,YPDLBH,CFXZ00,BZID00,BZMC00,CFZT00,SFKSLY,PSZT00,FJFDJH,CZY000,SRRQ00,SRSJ00,"
                 "CFZJE0,BRDZ00,BZ0000,CFSRBZ,ZYDJS0,ZYMRCS,BCCFH0,TSBZBH,ZYSFJJ,ZYSFNJ,ZYNJJL,ZJZFID,ZYMRJS,TSYS00,"
                 "DYCJSL,DYCJQL,DECJSL,DECJQL,BRZJBH) "
                 "select a.CFLSH0,a.YFBMBH,a.GHID00,a.GHH000,a.BRID00,a.BRXM00,a.XB0000,?,a.DJH000,a.YSGZH0,?,"
                 "a.SSKS00,a.GHKS00,a.ZYTS00,a.YPDLBH,a.CFXZ00,a.BZID00,b.BZMC00,?,'N','0',a.FJFDJH,a.CZY000,a.SRRQ00,"
                 "a.SRSJ00,a.CFZJE0,a.BRDZ00,null,'0',a.ZYDJS0,a.ZYMRCS,?,a.TSBZBH,a.ZYSFJJ,a.ZYSFNJ,a.ZYNJJL,"
                 "a.ZJZFID,a.ZYMRJS,a.TSYS00,a.DYCJSL,a.DYCJQL,a.DECJSL,a.DECJQL,a.BRZJBH "
                 "from YS_CFXXB0 a left join BM_DMZD00 b on a.BZID00=b.BZID00 where a.CFLSH0=?"),
             {facts.birthDate, facts.employeeName, facts.herbalUnderReview ? QStringLiteral("4") : QStringLiteral("0"),
              supplemented, no}});
    // Price is multiplied and quantities divided by NSBL00, so the line's value stays the same
    // apart from rounding: with NSBL00 10, 30 units at 0.5 become 3 at 5. NSBL00 must not be 0, or
    // the division fails the statement. The inner join drops lines without a dictionary drug; the
    // left joins keep lines lacking a usage or frequency.
    db.exec({QStringLiteral(
                 "insert into YF_MZCFMX (CFID00,CFLSH0,YPNM00,YPMC00,YPGG00,LSDJ00,YPYFMC,PCMC00,CSL000,JLDW00,YYSJ00,"
                 "YYSJDW,YFSMMC,ZB0000,ZJYFMC,XMYFMC,YPZSL0,CFDW00,ZHL000,CXBZ00,SFXS00,SFZBY0,THBZ00,PSLBID,ZFBL00,"
                 "YBLB00,BZ0000,ZXCS00,CQLY00,F2J000,TSYS00,ZFFSBZ) "
                 "select a.CFID00,a.CFLSH0,a.YPNM00,a.YPMC00,a.YPGG00,a.LSDJ00*d.NSBL00,b.YPYFMC,c.PCMC00,"
                 "round(a.CSL000/d.NSBL00,4),a.JLDW00,a.YYSJ00,a.YYSJDW,a.YYZF00,a.ZB0000,b.YPYFMC,a.XMYFMC,"
                 "round(a.YPZSL0/d.NSBL00,3),a.CFDW00,a.ZHL000,'Z','Y',a.SFZBY0,'0',a.PSLBID,a.ZFBL00,a.YBLB00,"
                 "a.YYZF00,a.ZXCS00,a.CQLY00,a.F2J000,a.TSYS00,a.ZFFSBZ "
                 "from YS_CFMX00 a join BM_YD0000 d on a.YPNM00=d.YPNM00 "
                 "left join BM_YPYF00 b on a.YFID00=b.YFID00 left join BM_PC0000 c on a.PCID00=c.PCID00 "
                 "where a.CFLSH0=?"),
             {no}});
}

PharmacyRow ReadWesternPharmacyRow(DbSession& db, DbId ghid, const QString& cflsh0)
{
    const QString no = PadKey(cflsh0, PrescriptionNoWidth);
    auto q = db.exec({QStringLiteral("select CFZT00,YSXM00,bccfh0 from YF_MZCF00 where ghid00=? and "
                                     "(cflsh0=? or bccfh0=?) order by cflsh0"),
                      {ghid.toDb(), no, no}});
    PharmacyRow row;
    bool first = true;
    const int rows = q.size();
    while (q.next()) {
        const bool supplement = q.value(2).toString() == no;
        // The first row is a provisional answer, which a supplementing row replaces when there are
        // several. If none supplements the number, the lowest cflsh0 stands; a single row is taken
        // whichever condition found it.
        if (first || (rows >= 2 && supplement)) {
            row.found = true;
            row.CFZT00 = q.value(0).toString().trimmed();
            row.YSXM00 = q.value(1).toString().trimmed();
        }
        first = false;
        if (rows >= 2 && supplement)
            break;
    }
    return row;
}

PharmacyRow ReadPharmacyRow(DbSession& db, const QString& cflsh0)
{
    auto q = db.exec(
        {QStringLiteral("select CFZT00,YSXM00 from YF_MZCF00 where cflsh0=?"), {PadKey(cflsh0, PrescriptionNoWidth)}});
    // Without a row, found stays false and the state empty, which PharmacyStateAllowsChange
    // accepts.
    PharmacyRow row;
    if (q.next()) {
        row.found = true;
        row.CFZT00 = q.value(0).toString().trimmed();
        row.YSXM00 = q.value(1).toString().trimmed();
    }
    return row;
}

namespace {

// A number typed into an edit; empty gives the fallback (NULL when none).
QVariant RxNumberOr(const QString& text, const QVariant& fallback = QVariant())
{
    // Blanks alone count as empty. The text is bound as typed, with no check here that it is a
    // number.
    const QString t = text.trimmed();
    return t.isEmpty() ? fallback : QVariant(t);
}

}  // namespace

void WritePrescriptionHeader(DbSession& db, const VisitContext& visit, PageTag tag, int editFlag,
                             const PrescriptionHeader& h, const QString& doctorId, const QString& loginDeptId)
{
    // Fills just the fields the other overload reads. A column added there from another visit
    // field must be filled here too, or this path writes its default.
    SaveVisitValues v;
    v.GHID00 = visit.CurGhxx.GHID00;
    v.GHH000 = visit.CurGhxx.GHH000;
    v.BRID00 = visit.CurBrxx.BRID00;
    v.BRXM00 = visit.CurBrxx.BRXM00;
    v.BRXB00 = visit.CurBrxx.BRXB00;
    v.FBBH00 = visit.CurBrxx.FBBH00;
    v.BRZJBH = visit.CurBrxx.BRZJBH;
    v.doctorId = doctorId;
    v.deptId = loginDeptId;
    v.homeDeptId = visit.State.EmpHomeDeptNo;
    WritePrescriptionHeader(db, tag, editFlag, h, v);
}

void WritePrescriptionHeader(DbSession& db, PageTag tag, int editFlag, const PrescriptionHeader& h,
                             const SaveVisitValues& visit)
{
    const QString& doctorId = visit.doctorId;
    const QString& loginDeptId = visit.deptId;
    const bool herbal = tag == PageTag::Herbal;
    const bool narcotic = tag == PageTag::Narcotic;
    const bool western = !herbal && !narcotic;
    // Any flag other than 1 leads to the insert.
    const bool modify = editFlag == 1;
    // Column, bound value; the entry date and time are the database's own.
    std::vector<std::pair<SqlIdentifier, QVariant>> cols;
    // Column and value travel as a pair, so the placeholders built later keep the same order as
    // the bound values.
    auto put = [&cols](const SqlIdentifier& c, const QVariant& v) { cols.emplace_back(c, v); };
    const QVariant zero(0);
    put("YFBMBH", RxNumberOr(h.YFBMBH));
    put("BRXM00", visit.BRXM00);
    put("XB0000", visit.BRXB00);
    put("BRLB00", RxNumberOr(visit.FBBH00));
    put("YSGZH0", RxNumberOr(doctorId));
    put("SSKS00", RxNumberOr(visit.homeDeptId));
    put("GHKS00", RxNumberOr(loginDeptId));
    // An empty count becomes 1, but a typed 0 is kept.
    put("ZYTS00", western ? QVariant(1) : RxNumberOr(h.ZYTS00, 1));
    put("ZYDJS0", herbal ? RxNumberOr(h.ZYDJS0, 0) : zero);
    // The combo's index is turned into the count it shows: item 1 stores 2, item 2 stores 3,
    // anything else 0.
    if (herbal)
        put("ZYMRCS", h.timesPerDayItem == 2 ? 3 : h.timesPerDayItem == 1 ? 2 : 0);
    // A modified narcotic prescription with no diagnosis picked leaves the column out, so the
    // stored diagnosis survives. A new one gets 0.
    if (!narcotic || !modify || !h.BZID00.trimmed().isEmpty())
        put("BZID00", narcotic ? RxNumberOr(h.BZID00, 0) : zero);
    put("CZY000", RxNumberOr(doctorId));
    put("CFZJE0", h.CFZJE0.toDb());
    put("BRDZ00", narcotic ? QVariant(h.BRDZ00) : QVariant());
    put("TSBZBH", h.TSBZBH);
    // Only herbal pages name these columns. An empty ZYNJJL or ZYMRJS is stored as NULL, while
    // empty decoction amounts become 0.
    if (herbal) {
        put("ZYSFJJ", h.ZYSFJJ ? QStringLiteral("Y") : QStringLiteral("N"));
        put("ZYSFNJ", ConcentratedFlag(h.ZYNJJL));
        put("ZYNJJL", RxNumberOr(h.ZYNJJL));
        put("ZJZFID", h.ZJZFID);
        put("ZYMRJS", RxNumberOr(h.ZYMRJS));
        put("DYCJSL", RxNumberOr(h.DYCJSL, 0));
        put("DYCJQL", RxNumberOr(h.DYCJQL, 0));
        put("DECJSL", RxNumberOr(h.DECJSL, 0));
        put("DECJQL", RxNumberOr(h.DECJQL, 0));
    }
    put("TSYS00", h.TSYS00);
    if (western)
        put("BRZJBH", visit.BRZJBH);

    const QString no = PadKey(h.CFLSH0.trimmed(), PrescriptionNoWidth);
    QVariantList values;
    if (modify) {
        QStringList sets;
        for (const auto& [c, v] : cols) {
            sets << c + QStringLiteral("=?");
            values << v;
        }
        sets << QStringLiteral("SRRQ00=to_char(localtimestamp,'yyyymmdd')")
             << QStringLiteral("SRSJ00=to_char(localtimestamp,'hh24:mi:ss')");
        // The number goes last because the where clause holds the final placeholder.
        values << no;
        db.exec(
            {QStringLiteral("update YS_CFXXB0 set ") + sets.join(u',') + QStringLiteral(" where CFLSH0=?"), values});
        return;
    }
    // Columns put from here on are for new rows only; moving one above the update branch would let
    // a modification overwrite it.
    put("CFLSH0", no);
    put("GHID00", visit.GHID00.toDb());
    put("GHH000", PadKey(visit.GHH000.trimmed(), RegistrationNoWidth));
    put("BRID00", visit.BRID00.toDb());
    put("DJH000", zero);
    put("YPDLBH", herbal ? QStringLiteral("2") : h.YPDLBH);
    put("CFXZ00", narcotic ? QStringLiteral("1") : QStringLiteral("0"));
    put("CFZT00", QStringLiteral("1"));
    put("FJFDJH", zero);
    put("CFMBMC", QVariant());
    QStringList names, marks;
    for (const auto& [c, v] : cols) {
        names << c.text();
        marks << QStringLiteral("?");
        values << v;
    }
    // Added after the loop because they are SQL expressions without a bound value; sent through
    // put they would be stored as literal text.
    names << QStringLiteral("SRRQ00") << QStringLiteral("SRSJ00");
    marks << QStringLiteral("to_char(localtimestamp,'yyyymmdd')")
          << QStringLiteral("to_char(localtimestamp,'hh24:mi:ss')");
    db.exec({QStringLiteral("insert into YS_CFXXB0 (") + names.join(u',') + QStringLiteral(") values (") +
                 marks.join(u',') + u')',
             values});
}
