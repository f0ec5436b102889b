/*
 * Builds the texts sent to three drug review services (PASS, DT and TYT) and reads TYT's answer
 * back into rows. ReviewVisitOf first copies the patient, doctor and department out of the window;
 * the builders then work from that copy, the page's lines and their own database reads. Field
 * values are normalised by RqField, and free text is escaped as it is put into the XML. Lines
 * without a drug are left out. A TYT answer finds its way back to a line through the key that
 * TytLineKey gave it, so the sender and the reader of the answer must derive that key alike.
 */
#include "prescription/DrugReviewRequests.h"
#include "common/PageTag.h"
#include "common/EncounterPage.h"
#include "common/VisitContext.h"
#include "common/VisitRecords.h"
#include "db/DbResult.h"
#include "db/DbSession.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "core/TextRoutines.h"
#include "prescription/PrescriptionLines.h"
#include "prescription/PrescriptionRecords.h"

#include <QHash>
#include <cmath>
#include <stdexcept>

namespace {

// Leading blanks stay, as they may belong to the text; the frequency names go through here instead
// of trimmed().
QString RqTrimRight(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    return s.left(n);
}

// A database value as the requests write it: trimmed, a decimal without trailing zeros.
QString RqValue(const QVariant& v)
{
    // A null must become an empty text here, because the builders use emptiness to decide on
    // fallbacks such as the group number.
    if (v.isNull() || !v.isValid())
        return {};
    QString t = v.toString().trimmed();
    // The number test keeps codes that merely contain a point unchanged, and a whole number such
    // as "100" is not touched, so its zeros survive.
    if (t.contains(u'.')) {
        bool numeric = false;
        t.toDouble(&numeric);
        if (numeric)
            t = WithoutTrailingZeros(t);
    }
    return t;
}

// Field names are matched by exact case, and a field the row does not have reads as empty, just
// like a null one. A misspelt name therefore shows up as an empty element, not as an error.
QString RqField(const QVariantMap& row, const char* field)
{
    return RqValue(row.value(QString::fromLatin1(field)));
}

QString RqX(const QString& s)
{
    return XmlEscaped(s);
}

// A line without a drug id is treated as blank by the builders, which skip it without giving it a
// number.
bool RqHasDrug(const TReviewLine& line)
{
    return !RqField(line, "YPNM00").isEmpty();
}

// The rows of a statement as field → value maps (upper-case field names).
std::vector<QVariantMap> RqRows(DbResult r)
{
    std::vector<QVariantMap> rows;
    // The column names are taken once, before the rows are read. If two columns share a name, the
    // later one overwrites the earlier in the map, which matters for the statements here that
    // select a.* followed by further columns.
    QStringList names;
    for (int i = 0; i < r.columnCount(); ++i)
        names << r.columnName(i).toUpper();
    while (r.next()) {
        QVariantMap m;
        for (int i = 0; i < names.size(); ++i)
            m.insert(names.at(i), r.value(i));
        rows.push_back(m);
    }
    return rows;
}

// The names of the valid frequencies of the lines, by id (one statement for all).
QHash<QString, QString> RqFrequencyNames(DbSession& db, const std::vector<QVariantMap>& lines)
{
    // Collects distinct ids, so ten lines with the same frequency ask for it once.
    QStringList ids;
    for (const QVariantMap& l : lines) {
        const QString id = RqField(l, "PCID00");
        if (!id.isEmpty() && !ids.contains(id))
            ids << id;
    }
    QHash<QString, QString> names;
    // Without ids no statement is sent, and the lookups then find an empty map.
    if (ids.isEmpty())
        return names;
    DbResult r =
        db.exec({QStringLiteral("select PCID00, PCMC00 from BM_PC0000 where PCID00 = any(?) and YXBZ00='Y'"), {ids}});
    // A frequency that is not marked valid does not get into the map; names.value() then yields an
    // empty text and the line is sent without a frequency name.
    while (r.next())
        names.insert(r.value(0).toString().trimmed(), RqTrimRight(r.value(1).toString()));
    return names;
}

QString RqDate(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

QString RqDateTime(const QDateTime& t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The "M" line element of DT (also for the other prescriptions).
QString DtLineM(const QVariantMap& l, const QString& number, const QString& frequency, bool withDays)
{
    // A line without a group sends an empty group_number here, while DtLineY puts the line's
    // number in its place. Group "5" is sent as "ZB5" by both, so it cannot be confused with a
    // line number.
    const QString group = RqField(l, "ZB0000");
    QString x;
    x += QStringLiteral("<prescription  id='") + RqX(number) + QStringLiteral("' type='mz' current='1' >");
    x += QStringLiteral("<medicine suspension='false' judge='true'>");
    x += QStringLiteral("<group_number>") + (group.isEmpty() ? QString() : QStringLiteral("ZB") + RqX(group)) +
         QStringLiteral("</group_number>");
    x += QStringLiteral("<general_name>") + RqX(RqField(l, "YPMC00")) + QStringLiteral("</general_name>");
    x += QStringLiteral("<license_number>") + RqX(RqField(l, "YPNM00")) + QStringLiteral("</license_number>");
    x += QStringLiteral("<medicine_name>") + RqX(RqField(l, "YPMC00")) + QStringLiteral("</medicine_name>");
    x += QStringLiteral("<single_dose coef='1'>") + RqX(RqField(l, "CSL000")) + QStringLiteral("</single_dose>");
    x += QStringLiteral("<times>") + RqX(frequency) + QStringLiteral("</times>");
    x += QStringLiteral("<days>") + (withDays ? RqX(RqField(l, "YYSJ00")) : QString()) + QStringLiteral("</days>");
    x += QStringLiteral("<unit>") + RqX(RqField(l, "JLDW00")) + QStringLiteral("</unit>");
    x += QStringLiteral("<administer_drugs>") + RqX(RqField(l, "YFID00")) + QStringLiteral("</administer_drugs>");
    x += QStringLiteral("</medicine>") + QStringLiteral("</prescription>");
    return x;
}

// The element for mode Yes. Its days element stays empty, and lineNo must be unique within the
// request because it stands in for a missing group number.
QString DtLineY(const QVariantMap& l, const QString& number, const QString& frequency, int lineNo)
{
    const QString group = RqField(l, "ZB0000");
    QString x;
    x += QStringLiteral("<prescription  id='") + RqX(number) + QStringLiteral("'>");
    x += QStringLiteral("<medicine suspension='false' judge='true'>");
    x += QStringLiteral("<group_number>") +
         (group.isEmpty() ? QString::number(lineNo) : QStringLiteral("ZB") + RqX(group)) +
         QStringLiteral("</group_number>");
    x += QStringLiteral("<general_name>") + RqX(RqField(l, "YPMC00")) + QStringLiteral("</general_name>");
    x += QStringLiteral("<license_number>") + RqX(RqField(l, "YPNM00")) + QStringLiteral("</license_number>");
    x += QStringLiteral("<medicine_name>") + RqX(RqField(l, "YPMC00")) + QStringLiteral("</medicine_name>");
    x += QStringLiteral("<single_dose coef='1'>") + RqX(RqField(l, "CSL000")) + QStringLiteral("</single_dose>");
    x += QStringLiteral("<times>") + RqX(frequency) + QStringLiteral("</times>");
    x += QStringLiteral("<days>") + QStringLiteral("</days>");
    x += QStringLiteral("<administer_drugs>") + RqX(RqField(l, "JLDW00")) + QStringLiteral("</administer_drugs>");
    x += QStringLiteral("</medicine></prescription>");
    return x;
}

// The number stored with the line wins; a line that has none yet takes the number of the page's
// prescription.
QString LineNumberOr(const QVariantMap& l, const QString& number)
{
    const QString own = RqField(l, "CFLSH0");
    return own.isEmpty() ? number.trimmed() : own;
}

// Pads a list of elements with empty ones of the same kind until there are four.
void PadToFour(QString& x, int count, const QString& empty)
{
    // With one element already written three empty ones follow; with four or more nothing is added
    // and nothing is cut off.
    for (int i = count; i < 4; ++i)
        x += empty;
}

// One TYT drug line element.
struct TytLineValues {
    QString drugId, drugName, recMainNo, recSubNo, dosage, units, administration, freqId, freqText, start, stop, dept,
        prescNo, doctorId, doctor;
};

// The values are expected as plain text, since they are escaped here. A caller that escapes them
// first would have its ampersands escaped a second time.
QString TytLineElement(const TytLineValues& v)
{
    return QStringLiteral("<PatOrderDrug ") + QStringLiteral("drugID='") + RqX(v.drugId) +
           QStringLiteral("' drugName='") + RqX(v.drugName) + QStringLiteral("' ") + QStringLiteral("recMainNo='") +
           RqX(v.recMainNo) + QStringLiteral("' recSubNo='") + RqX(v.recSubNo) + QStringLiteral("' ") +
           QStringLiteral("dosage='") + RqX(v.dosage) + QStringLiteral("' doseUnits='") + RqX(v.units) +
           QStringLiteral("' ") + QStringLiteral("administrationID='") + RqX(v.administration) + QStringLiteral("' ") +
           QStringLiteral("performFreqDictID='") + RqX(v.freqId) + QStringLiteral("' performFreqDictText='") +
           RqX(v.freqText) + QStringLiteral("' ") + QStringLiteral("startDateTime='") + RqX(v.start) +
           QStringLiteral("' stopDateTime='") + RqX(v.stop) + QStringLiteral("' ") + QStringLiteral("doctorDept='") +
           RqX(v.dept) + QStringLiteral("' prescNo='") + RqX(v.prescNo) + QStringLiteral("' doctorID='") +
           RqX(v.doctorId) + QStringLiteral("' doctor='") + RqX(v.doctor) + QStringLiteral("'  isNew='1'>") +
           QStringLiteral("</PatOrderDrug>");
}

}  // namespace

// ---- shared ------------------------------------------------------------------------------

ReviewVisit ReviewVisitOf(IEncounterFrame& frame)
{
    // The values below are copied out of the frame, so the result stays valid and unchanged when
    // the window moves on to another patient. Text fields of the patient are trimmed here, which
    // lets the builders compare and join them directly.
    const VisitContext& visit = frame.Visit();
    const SessionContext& login = Login();
    const t_Brxx& patient = visit.CurBrxx;
    ReviewVisit v;
    v.GHID00 = visit.CurGhxx.GHID00;
    v.GHH000 = visit.CurGhxx.GHH000.trimmed();
    v.BRID00 = patient.BRID00;
    v.BRXM00 = patient.BRXM00.trimmed();
    v.BRXB00 = patient.BRXB00.trimmed();
    v.BRCSRQ = patient.BRCSRQ.trimmed();
    v.BRBLH0 = patient.BRBLH0.trimmed();
    v.BRTZ00 = patient.BRTZ00.trimmed();
    v.ICKH00 = patient.ICKH00.trimmed();
    v.BRSZSF = patient.BRSZSF.trimmed();
    v.BRMZ00 = patient.BRMZ00.trimmed();
    v.BRZJBH = patient.BRZJBH.trimmed();
    v.FBBH00 = patient.FBBH00.trimmed();
    // The flags travel as the texts "1" and "0"; the TYT patient element writes them without
    // escaping because no other value can come from here.
    auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    v.pregnant = flag(visit.CurTSBSL.Pregnant);
    v.lactating = flag(visit.CurTSBSL.Lactating);
    v.liverImpaired = flag(visit.CurTSBSL.LiverImpaired);
    v.kidneyImpaired = flag(visit.CurTSBSL.KidneyImpaired);
    v.empNo = QString::number(login.CurEmpNo);
    v.empName = login.CurEmpName;
    v.cardNo = login.CurCardNo;
    v.deptNo = QString::number(login.CurDeptNo);
    v.deptName = login.CurDeptName;
    // The window may work for another department than the one logged in to; without one of its own
    // it takes the login's. DT sends this id, while PASS and TYT send deptNo.
    v.windowDeptId = visit.State.FDeptId.isEmpty() ? v.deptNo : visit.State.FDeptId;
    v.deptHospitalId = login.DeptHospitalID;
    v.deptHospitalShortName = login.DeptHospitalShortName;
    v.editWestern = visit.EditFlagWestern;
    v.editHerbal = visit.EditFlagHerbal;
    v.editNarcotic = visit.EditFlagNarcotic;
    return v;
}

// Returns a copy, so edits made on the page afterwards do not reach a request being built.
std::vector<TReviewLine> ReviewLinesOf(const PrescriptionLinesModel& lines)
{
    return lines.Rows();
}

// Gives callers outside this namespace the same normalisation the requests use, so a text compared
// with a sent one has the same form.
QString ReviewText(const TReviewLine& line, const char* field)
{
    return RqField(line, field);
}

// Works in one pass over the source, so the ampersand of an inserted entity is not escaped again.
// The apostrophe has to be covered because the requests put their attribute values in single
// quotes, and a name holding one would end the attribute early.
QString XmlEscaped(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            out += QStringLiteral("&amp;");
            break;
        case u'<':
            out += QStringLiteral("&lt;");
            break;
        case u'>':
            out += QStringLiteral("&gt;");
            break;
        case u'\'':
            out += QStringLiteral("&apos;");
            break;
        case u'"':
            out += QStringLiteral("&quot;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Eight characters are cut into four, two and two and joined by hyphens; they are not checked for
// being digits. A text of another length, an empty one included, comes back merely trimmed.
QString ReviewBirthDate(const QString& yyyymmdd)
{
    const QString t = yyyymmdd.trimmed();
    if (t.size() == 8)
        return t.left(4) + u'-' + t.mid(4, 2) + u'-' + t.mid(6, 2);
    return t;
}

// Blank text and an unknown unit both count as 0 days, so the end falls on the start. A text that
// is not a number throws std::invalid_argument, which passes through the PASS and TYT line
// builders up to their caller.
int ReviewDurationDays(const QString& duration, const QString& unit)
{
    const QString d = duration.trimmed();
    if (d.isEmpty())
        return 0;
    bool ok = false;
    const double n = d.toDouble(&ok);
    if (!ok)
        throw std::invalid_argument("duration");
    const QString u = unit.trimmed();
    // Adding 0.499 before rounding to the nearest whole number rounds part days up but leaves full
    // days alone: 24 hours give 1.499 and so 1 day, 25 hours give about 1.54 and so 2 days, and a
    // single hour still makes 1 day.
    if (u == QStringLiteral("小时"))
        return int(std::nearbyint(n / 24.0 + 0.499));
    // In the default rounding mode nearbyint takes a half to the even neighbour, so 2.5 days
    // become 2 and 3.5 become 4.
    if (u == QStringLiteral("天"))
        return int(std::nearbyint(n));
    // The multiplication comes before the rounding, so half a week is 3.5 and counts as 4 days.
    if (u == QStringLiteral("周"))
        return int(std::nearbyint(n * 7));
    return 0;
}

// ---- PASS --------------------------------------------------------------------------------

QString PassDoctorText(const ReviewVisit& v)
{
    return v.empNo + u'/' + v.empName;
}

QString PassDeptText(const ReviewVisit& v)
{
    return v.deptNo + u'/' + v.deptName;
}

// Ten texts read by position, so the empty ones hold their places and must stay even though they
// carry nothing.
QStringList PassPatientTexts(const ReviewVisit& v)
{
    return {v.ICKH00,  v.GHH000,  v.BRXM00,        v.BRXB00,          ReviewBirthDate(v.BRCSRQ),
            QString(), QString(), PassDeptText(v), PassDoctorText(v), QString()};
}

// Answers ZQCS00 times 24, a slash, then HSZQCD: 3 and 24 give "72/24". A blank id or one the
// table does not know gives "1". Validity is not asked for here, unlike in RqFrequencyNames.
QString GetPassFrequency(DbSession& db, const QString& pcid)
{
    const QString id = pcid.trimmed();
    if (id.isEmpty())
        return QStringLiteral("1");
    DbResult r = db.exec({QStringLiteral("select ZQCS00, HSZQCD FROM BM_PC0000 WHERE PCID00=?"), {id}});
    if (!r.next())
        return QStringLiteral("1");
    const QString times = RqValue(r.value(0));
    bool ok = false;
    const double perPeriod = times.toDouble(&ok);
    // Fifteen significant digits keep a product that the default six would round, and the 'g'
    // format writes 72 without a decimal part. A ZQCS00 that is not a number makes the first half
    // "0".
    const QString hours = ok ? QString::number(perPeriod * 24, 'g', 15) : QStringLiteral("0");
    return hours + u'/' + RqValue(r.value(1));
}

// Calendar days are added to today, so a duration of 3 天 ends on the third day after it; a blank
// duration ends today.
QString GetPassEndDate(const QString& duration, const QString& unit, const QDate& today)
{
    if (duration.trimmed().isEmpty())
        return RqDate(today);
    return RqDate(today.addDays(ReviewDurationDays(duration, unit)));
}

// texts and sentRows run in parallel: the k-th text list was made from lines[sentRows[k]]. The
// caller needs this to bring a result back to its row, because blank rows are skipped.
std::vector<QStringList> PassRecipeTexts(DbSession& db, const ReviewVisit& v, PageTag tag,
                                         const std::vector<TReviewLine>& lines, const QDate& today,
                                         std::vector<int>& sentRows)
{
    // Cleared first so that rows from an earlier request cannot be paired with the new texts.
    sentRows.clear();
    std::vector<QStringList> texts;
    const bool herbal = tag == PageTag::Herbal;
    int n = 0;
    for (int r = 0; r < int(lines.size()); ++r) {
        const TReviewLine& l = lines[size_t(r)];
        if (!RqHasDrug(l))
            continue;
        // Counts drug lines, not rows: with drugs in rows 0 and 2 the numbers sent are 1 and 2,
        // while sentRows holds 0 and 2.
        ++n;
        const QString no = QString::number(n);
        const QString group = RqField(l, "ZB0000");
        QStringList t;
        t << no << RqField(l, "YPNM00") << RqField(l, "YPMC00") << RqField(l, "CSL000") << RqField(l, "JLDW00");
        // Costs one statement per line on a page that is not herbal; herbal lines send no
        // frequency and need no read.
        t << (herbal ? QString() : GetPassFrequency(db, RqField(l, "PCID00")));
        t << RqDate(today);
        // A herbal line ends on the day it starts, so its duration is not looked at and cannot
        // throw.
        t << (herbal ? RqDate(today) : GetPassEndDate(RqField(l, "YYSJ00"), RqField(l, "LCDW"), today));
        t << (herbal ? RqField(l, "XMYFMC") : RqField(l, "YFMC"));
        // Grouped lines share "ZB" plus their group; an ungrouped or herbal line uses its own
        // number and so forms a group by itself.
        t << (!herbal && !group.isEmpty() ? QStringLiteral("ZB") + group : no);
        t << QStringLiteral("0") << PassDoctorText(v);
        texts.push_back(t);
        sentRows.push_back(r);
    }
    return texts;
}

// ---- DT ------------------------------------------------------------------------------------

QString BuildDtOtherPrescriptionsXml(DbSession& db, DbId ghid, const QString& cflsh0)
{
    // The prescription being written is excluded because its lines come from the page, where they
    // may differ from the stored ones. PadKey brings the number to PrescriptionNoWidth before it
    // is compared with CFLSH0.
    const auto rows = RqRows(
        db.exec({QStringLiteral("select  a.*,'0' as CFMXZT,'N' as CFSFFZ,b.THBZ00 CFTHBZ,b.THYY00 "
                                "from YS_CFMX00 a,YS_CFXXB0 b where b.GHID00=? and a.CFLSH0<>?  and a.CXBZ00='Z' "
                                "and a.CFLSH0=b.CFLSH0 order by a.CFLSH0,a.ZB0000,a.CFID00"),
                 {ghid.toDb(), PadKey(cflsh0.trimmed(), PrescriptionNoWidth)}}));
    // One read covers the frequencies of the rows of all the prescriptions found.
    const auto names = RqFrequencyNames(db, rows);
    QString x;
    for (const QVariantMap& l : rows)
        if (RqHasDrug(l))
            x += DtLineM(l, RqField(l, "CFLSH0"), names.value(RqField(l, "PCID00")), true);
    return x;
}

QString BuildDtReviewXml(DbSession& db, YesNoM mode, const ReviewVisit& v, PageTag tag,
                         const std::vector<TReviewLine>& lines, const QString& cflsh0, const QDateTime& now)
{
    // A mode other than Yes and M means there is no DT request: the result is empty and the
    // database is not touched.
    if (mode != YesNoM::Yes && mode != YesNoM::M)
        return {};
    // This read stands outside the try blocks below, so its failure reaches the caller in both
    // modes, unlike the optional parts of mode M.
    const auto names = RqFrequencyNames(db, lines);
    const QString empties = QStringLiteral("<physiological_statms></physiological_statms>"
                                           "<boacterioscopy_effect></boacterioscopy_effect>"
                                           "<bloodpressure></bloodpressure><liver_clean></liver_clean>");
    QString x;
    // Mode Yes sends a shorter request: the doctor goes by employee number with a plain date, and
    // weight, allergies and diagnoses stay empty. Mode M uses the card number, adds the time and
    // reads the clinical parts from the database.
    if (mode == YesNoM::Yes) {
        x += QStringLiteral("<safe><doctor_information job_number='") + RqX(v.empNo) + QStringLiteral("' date='") +
             RqDate(now.date()) + QStringLiteral("' />");
        x += QStringLiteral("<doctor_name>") + RqX(v.empName) + QStringLiteral("</doctor_name>");
        x += QStringLiteral("<department_code>") + RqX(v.windowDeptId) + QStringLiteral("</department_code>");
        x += QStringLiteral("<department_name>") + RqX(v.deptName) + QStringLiteral("</department_name>");
        x += QStringLiteral("<case_id>") + RqX(v.BRBLH0) + QStringLiteral("</case_id>");
        x += QStringLiteral("<patient_information weight='") + QStringLiteral("' height='") +
             QStringLiteral("' age='") + RqX(ReviewBirthDate(v.BRCSRQ)) + QStringLiteral("'>");
        x += QStringLiteral("<patrent_name>") + RqX(v.BRXM00) + QStringLiteral("</patrent_name>");
        x += QStringLiteral("<patrent_sex>") + RqX(v.BRXB00) + QStringLiteral("</patrent_sex>");
        x += empties;
        x += QStringLiteral("<allergic_history><case>") + QStringLiteral("</case></allergic_history>");
        x += QStringLiteral("<diagnoses><diagnose>") + QStringLiteral("</diagnose>") + QStringLiteral("</diagnoses>");
        x += QStringLiteral("</patient_information><prescriptions>");
        int n = 0;
        // n grows just for lines with a drug, so the numbers that replace missing groups run
        // without gaps.
        for (const TReviewLine& l : lines)
            if (RqHasDrug(l))
                x += DtLineY(l, LineNumberOr(l, cflsh0), names.value(RqField(l, "PCID00")), ++n);
        x += QStringLiteral("</prescriptions></safe>");
        return x;
    }
    x += QStringLiteral("<safe>") + QStringLiteral("<doctor_information job_number='") + RqX(v.cardNo) +
         QStringLiteral("' date='") + RqDateTime(now) + QStringLiteral("'/>");
    x += QStringLiteral("<doctor_name>") + RqX(v.empName) + QStringLiteral("</doctor_name>");
    // The window keeps no doctor type: the element holds only the blank of its text.
    x += QStringLiteral("<doctor_type>") + QStringLiteral(" </doctor_type>");
    x += QStringLiteral("<department_code>") + RqX(v.windowDeptId) + QStringLiteral("</department_code>");
    x += QStringLiteral("<department_name>") + RqX(v.deptName) + QStringLiteral("</department_name>");
    x += QStringLiteral("<case_id>") + RqX(v.BRBLH0) + QStringLiteral("</case_id>");
    x += QStringLiteral("<inhos_code>") + RqX(v.GHH000) + QStringLiteral("</inhos_code>") + QStringLiteral("<bed_no>") +
         QStringLiteral("</bed_no>");
    x += QStringLiteral("<patient_information weight='") + RqX(v.BRTZ00) + QStringLiteral("' height='") +
         QStringLiteral("' age='") + RqX(ReviewBirthDate(v.BRCSRQ)) + QStringLiteral("'>");
    x += QStringLiteral("<patrent_name>") + RqX(v.BRXM00) + QStringLiteral("</patrent_name>");
    x += QStringLiteral("<patrent_sex>") + RqX(v.BRXB00) + QStringLiteral("</patrent_sex>");
    x += empties;

    x += QStringLiteral("<allergic_history>");
    // Counts what has really been written. If the read breaks off after two rows, those two stay
    // in the request and the padding adds two empty cases.
    int cases = 0;
    try {
        // Codes of kind '3' get a leading "Y", which keeps them apart from codes of kinds '1' and
        // '2' in the same list: code "12" of kind '3' is sent as "Y12".
        DbResult r =
            db.exec({QStringLiteral("select CASE WHEN JLFL00='3' THEN 'Y'||DM0000 ELSE DM0000 END DM0000,MC0000 "
                                    "from BM_BRGMXX where BRID00=? and GHID00=? and JLFL00 in ('1','2','3') "
                                    "and SFYX00='Y' and MZBZ00='0' order by ID0000"),
                     {v.BRID00.toDb(), v.GHID00.toDb()}});
        while (r.next()) {
            x += QStringLiteral("<case>") + QStringLiteral("<case_code>") + RqX(RqValue(r.value(0))) +
                 QStringLiteral("</case_code>") + QStringLiteral("<case_name>") + RqX(RqValue(r.value(1))) +
                 QStringLiteral("</case_name>") + QStringLiteral("</case>");
            ++cases;
        }
    } catch (const std::exception&) {
        // A failing query leaves the part padded; the request still goes.
    }
    PadToFour(x, cases,
              QStringLiteral("<case>") + QStringLiteral("<case_code>") + QStringLiteral("</case_code>") +
                  QStringLiteral("<case_name>") + QStringLiteral("</case_name>") + QStringLiteral("</case>"));
    x += QStringLiteral("</allergic_history>");

    x += QStringLiteral("<diagnoses>");
    // The database function answers with one text that holds the diagnoses, separated by "%%%". A
    // failure counts as no diagnoses, and the padding then supplies four empty elements.
    QString diagnoses;
    try {
        diagnoses = RqValue(db.scalar({QStringLiteral("select SF_YS_GETSYZD_ForDTJK(?) ZDMC00"), {v.GHH000}}));
    } catch (const std::exception&) {
        diagnoses.clear();
    }
    int diagnoseCount = 0;
    // "A%%%B" makes two elements; empty parts are dropped, so a separator at the end adds none.
    for (const QString& part : diagnoses.split(QStringLiteral("%%%"), Qt::SkipEmptyParts)) {
        x += QStringLiteral("<diagnose>") + RqX(part) + QStringLiteral("</diagnose>");
        ++diagnoseCount;
    }
    const QString emptyDiagnose = QStringLiteral("<diagnose>") + QStringLiteral("</diagnose>");
    PadToFour(x, diagnoseCount, emptyDiagnose);
    // Records of kind '4' follow in the same diagnoses element but are counted and padded on their
    // own. One diagnosis and two such records give four plus four elements, eight together.
    int states = 0;
    try {
        DbResult r = db.exec({QStringLiteral("select DM0000,MC0000 from BM_BRGMXX where BRID00=? and GHID00=? "
                                             "and JLFL00='4' and SFYX00='Y' and MZBZ00='0' order by ID0000"),
                              {v.BRID00.toDb(), v.GHID00.toDb()}});
        while (r.next()) {
            x += QStringLiteral("<diagnose>") + RqX(RqValue(r.value(1))) + QStringLiteral("</diagnose>");
            ++states;
        }
    } catch (const std::exception&) {
    }
    PadToFour(x, states, emptyDiagnose);
    x += QStringLiteral("</diagnoses>") + QStringLiteral("</patient_information>");

    // The patient's other prescriptions are optional too: if reading them fails, the request goes
    // out with the page's lines alone.
    QString others;
    try {
        others = BuildDtOtherPrescriptionsXml(db, v.GHID00, cflsh0);
    } catch (const std::exception&) {
        others.clear();
    }
    // The other prescriptions come first and the page's lines after them, inside one prescriptions
    // element.
    x += QStringLiteral("<prescriptions>") + others;
    // Only the western page tells the duration of its lines.
    const bool withDays = tag == PageTag::Western;
    for (const TReviewLine& l : lines)
        if (RqHasDrug(l))
            x += DtLineM(l, LineNumberOr(l, cflsh0), names.value(RqField(l, "PCID00")), withDays);
    x += QStringLiteral("</prescriptions>") + QStringLiteral("</safe>");
    return x;
}

// A blank code gives no hint elements. Mode Yes then returns an empty text, while the other modes
// still return the empty safe wrapper, so callers cannot test for emptiness alike in both.
QString DtDrugHint(YesNoM mode, const QString& name, const QString& code)
{
    QString hint;
    if (!code.trimmed().isEmpty())
        hint = QStringLiteral("<general_name>") + RqX(name.trimmed()) + QStringLiteral("</general_name>") +
               QStringLiteral("<license_number>") + RqX(code.trimmed()) + QStringLiteral("</license_number>");
    if (mode == YesNoM::Yes)
        return hint;
    return QStringLiteral("<safe>") + hint + QStringLiteral("</safe>");
}

// ---- TYT -----------------------------------------------------------------------------------

QString GetTytEndDateTime(const QString& duration, const QString& unit, const QDateTime& now)
{
    // addDays keeps the time of day, so the end has the same clock time as now; a blank duration
    // ends at now itself.
    return RqDateTime(now.addDays(ReviewDurationDays(duration, unit)));
}

// Sends three sibling elements without a common root; BuildTytRequest puts them inside
// PatientOrder. Nothing is read from the database here.
QString BuildTytPatientXml(const ReviewVisit& v, const QDateTime& now)
{
    QString x;
    x += QStringLiteral("<Patient  ") + QStringLiteral("patientID='") + RqX(v.BRID00.toString()) +
         QStringLiteral("' name='") + RqX(v.BRXM00) + QStringLiteral("' sex='") +
         (v.BRXB00 == QStringLiteral("男") ? QStringLiteral("0") : QStringLiteral("1")) +
         QStringLiteral("' dateOfBirth='") + RqX(ReviewBirthDate(v.BRCSRQ)) + QStringLiteral("' birthPlace='") +
         RqX(v.BRSZSF) + QStringLiteral("' nation='") + RqX(v.BRMZ00) + QStringLiteral("'>  ") +
         QStringLiteral("</Patient> ");
    x += QStringLiteral("<PatOrderInfoExt isLact='") + v.lactating + QStringLiteral("' isPregnant='") + v.pregnant +
         QStringLiteral("' isLiverWhole='") + v.liverImpaired + QStringLiteral("' isKidneyWhole='") + v.kidneyImpaired +
         QStringLiteral("' height='' weight='") + RqX(v.BRTZ00) + QStringLiteral("'>") +
         QStringLiteral("</PatOrderInfoExt>");
    x += QStringLiteral("<PatOrderVisitInfo visitID='") + RqX(v.GHID00.toString()) + QStringLiteral("' registerNo='") +
         RqX(v.GHH000) + QStringLiteral("' branchCode='") + RqX(v.deptHospitalId) + QStringLiteral("' branchName='") +
         RqX(v.deptHospitalShortName) + QStringLiteral("'   inDept='") + RqX(v.deptNo) + QStringLiteral("' inDate='") +
         RqDateTime(now) + QStringLiteral("' >") + QStringLiteral("</PatOrderVisitInfo>");
    return x;
}

// Mode "0" reads the diagnoses; another mode sends no statement and yields the empty list element,
// so the request keeps its shape. The allergy and symptom builders follow the same pattern.
QString BuildTytDiagnosesXml(DbSession& db, DbId ghid, const QString& mode)
{
    QString x = QStringLiteral("<PatOrderDiagnoses>");
    if (mode == QLatin1String("0")) {
        DbResult r = db.exec(
            {QStringLiteral("select ICD900, ZDMC00, ZZDBZ0 from VW_YS_BRZDXX_TYTJK where GHID00=?"), {ghid.toDb()}});
        while (r.next())
            x += QStringLiteral("<PatOrderDiagnosis ") + QStringLiteral("diagnosisID='") + RqX(RqValue(r.value(0))) +
                 QStringLiteral("' diagnosisName='") + RqX(RqValue(r.value(1))) + QStringLiteral("' ") +
                 QStringLiteral("diagnosisType='") + RqX(RqValue(r.value(2))) + QStringLiteral("' >") +
                 QStringLiteral("</PatOrderDiagnosis>");
    }
    return x + QStringLiteral("</PatOrderDiagnoses>");
}

// Takes just the records of kind '2', fewer than the allergy part of the DT request, which also
// covers '1' and '3'.
QString BuildTytAllergiesXml(DbSession& db, DbId brid, DbId ghid, const QString& mode)
{
    QString x = QStringLiteral("<PatOrderDrugSensitives>");
    if (mode == QLatin1String("0")) {
        DbResult r = db.exec({QStringLiteral("select DM0000 from BM_BRGMXX where MZBZ00='0' and BRID00=? and GHID00=? "
                                             "and SFYX00='Y' and JLFL00='2' order by ID0000"),
                              {brid.toDb(), ghid.toDb()}});
        while (r.next()) {
            const QString code = RqValue(r.value(0));
            // A record without a code is dropped, since the code is the one thing this element
            // tells about the allergy.
            if (!code.isEmpty())
                x += QStringLiteral("<PatOrderDrugSensitive ") +
                     QStringLiteral("patOrderDrugSensitiveID='0' drugAllergenID='") + RqX(code) + QStringLiteral("'>") +
                     QStringLiteral("</PatOrderDrugSensitive>");
        }
    }
    return x + QStringLiteral("</PatOrderDrugSensitives>");
}

QString BuildTytSymptomsXml(DbSession& db, DbId brid, DbId ghid, const QString& mode)
{
    QString x = QStringLiteral("<PatOrderSymptoms>");
    if (mode == QLatin1String("0")) {
        DbResult r =
            db.exec({QStringLiteral("select DM0000, MC0000 from VW_YS_BRZZXX_TYTJK where MZBZ00='0' and BRID00=? "
                                    "and GHID00=? and SFYX00='Y'"),
                     {brid.toDb(), ghid.toDb()}});
        while (r.next()) {
            const QString code = RqValue(r.value(0));
            // A symptom with a name but no code is left out as well.
            if (!code.isEmpty())
                x += QStringLiteral("<PatOrderSymptom ") + QStringLiteral("symptomID='") + RqX(code) +
                     QStringLiteral("' symptomName='") + RqX(RqValue(r.value(1))) + QStringLiteral("' >") +
                     QStringLiteral("</PatOrderSymptom>");
        }
    }
    return x + QStringLiteral("</PatOrderSymptoms>");
}

// BuildTytRequest passes empty titles, so in its requests the two title elements are present but
// hold nothing.
QString BuildTytDoctorXml(const ReviewVisit& v, const QString& titleId, const QString& titleName)
{
    return QStringLiteral("<DoctorDeptID>") + RqX(v.deptNo) + QStringLiteral("</DoctorDeptID>") +
           QStringLiteral("<DoctorDeptName>") + RqX(v.deptName) + QStringLiteral("</DoctorDeptName>") +
           QStringLiteral("<DoctorID>") + RqX(v.empNo) + QStringLiteral("</DoctorID>") +
           QStringLiteral("<DoctorName>") + RqX(v.empName) + QStringLiteral("</DoctorName>") +
           QStringLiteral("<DoctorTitleID>") + RqX(titleId) + QStringLiteral("</DoctorTitleID>") +
           QStringLiteral("<DoctorTitleName>") + RqX(titleName) + QStringLiteral("</DoctorTitleName>") +
           QStringLiteral("<SysFlag>1</SysFlag>");
}

// A stored line is known by its CFID00. One that is missing, zero, negative or not a number falls
// back on the counter, so a line not yet saved can be told apart in the answer too.
QString TytLineKey(const TReviewLine& line, int counter)
{
    bool ok = false;
    const qint64 id = RqField(line, "CFID00").toLongLong(&ok);
    return ok && id > 0 ? QString::number(id) : QString::number(counter);
}

QString BuildTytDrugLinesXml(DbSession& db, const ReviewVisit& v, const QString& cflsh0,
                             const std::vector<TReviewLine>& lines, const QDateTime& now)
{
    const auto names = RqFrequencyNames(db, lines);
    QString x;
    // The counter starts at 10 and moves on for each drug line, even when the line used its
    // CFID00. Ids 501, none, none give the keys 501, 11 and 12. Code that looks up an answer has
    // to count the same way.
    int counter = 10;
    for (const TReviewLine& l : lines) {
        if (!RqHasDrug(l))
            continue;
        const QString key = TytLineKey(l, counter);
        // Trimming serves the emptiness test only; a group that exists is sent as stored.
        const QString stored = l.value(QStringLiteral("ZB0000")).toString();
        const QString group = stored.trimmed().isEmpty() ? key : stored;
        TytLineValues t;
        t.drugId = RqField(l, "YPNM00");
        t.drugName = RqField(l, "YPMC00");
        // Number and group are joined so that equal groups of different prescriptions stay apart.
        // An ungrouped line uses its key: number "123" with key 11 gives "12311", a group of its
        // own.
        t.recMainNo = cflsh0.trimmed() + group;
        t.recSubNo = key;
        t.dosage = RqField(l, "CSL000");
        t.units = RqField(l, "JLDW00");
        t.administration = RqField(l, "YFID00");
        t.freqId = RqField(l, "PCID00");
        t.freqText = names.value(t.freqId);
        t.start = RqDateTime(now);
        // Lines of the page keep their duration unit in LCDW, while the stored lines in
        // BuildTytOtherDrugLinesXml have it in YYSJDW.
        t.stop = GetTytEndDateTime(RqField(l, "YYSJ00"), RqField(l, "LCDW"), now);
        t.dept = v.deptNo;
        t.prescNo = cflsh0.trimmed();
        t.doctorId = v.cardNo;
        t.doctor = v.empName;
        x += TytLineElement(t);
        ++counter;
    }
    return x;
}

QString BuildTytOtherDrugLinesXml(DbSession& db, DbId ghid, const QString& cflsh0, const QDateTime& now)
{
    // The employee table is left joined, so a prescription whose doctor has no row there is still
    // sent, with empty doctor fields. The drug table is joined strictly because LBBH00 is needed
    // to leave out the drugs of class '2'.
    const auto rows = RqRows(db.exec(
        {QStringLiteral("select  a.*,'0' as CFMXZT,'N' as CFSFFZ,b.THBZ00 CFTHBZ,b.THYY00,b.SRRQ00,c.ZWXM00,b.GHKS00,"
                        "b.SRSJ00,c.XKH000 from YS_CFMX00 a join YS_CFXXB0 b on a.CFLSH0=b.CFLSH0 "
                        "left join BM_YGBM00 c on b.YSGZH0=c.YGBH00 join BM_YD0000 d on a.YPNM00=d.YPNM00 "
                        "where b.GHID00=? and a.CFLSH0<>?  and a.CXBZ00='Z' and d.LBBH00<>'2' "
                        "order by a.CFLSH0,a.ZB0000,a.CFID00"),
         {ghid.toDb(), PadKey(cflsh0.trimmed(), PrescriptionNoWidth)}}));
    const auto names = RqFrequencyNames(db, rows);
    QString x;
    int counter = 10;
    for (const QVariantMap& l : rows) {
        if (!RqHasDrug(l))
            continue;
        const QString key = TytLineKey(l, counter);
        const QString groupText = RqField(l, "ZB0000");
        const QString group = groupText.isEmpty() ? key : groupText;
        const QString number = RqField(l, "CFLSH0");
        TytLineValues t;
        t.drugId = RqField(l, "YPNM00");
        t.drugName = RqField(l, "YPMC00");
        // number is the prescription the row belongs to, so the rows of several prescriptions do
        // not fall into one group.
        t.recMainNo = number + group;
        t.recSubNo = key;
        t.dosage = RqField(l, "CSL000");
        t.units = RqField(l, "JLDW00");
        t.administration = RqField(l, "YFID00");
        t.freqId = RqField(l, "PCID00");
        t.freqText = names.value(t.freqId);
        // The start is taken from the stored prescription, where a page line uses the present
        // time.
        t.start = ReviewBirthDate(RqField(l, "SRRQ00")) + u' ' + RqField(l, "SRSJ00");
        t.stop = GetTytEndDateTime(RqField(l, "YYSJ00"), RqField(l, "YYSJDW"), now);
        t.dept = RqField(l, "GHKS00");
        t.prescNo = number;
        t.doctorId = RqField(l, "XKH000");
        t.doctor = RqField(l, "ZWXM00");
        x += TytLineElement(t);
        ++counter;
    }
    return x;
}

// Takes the drug lines ready made, so the caller must have run both line builders before. The
// three clinical reads are not guarded: if one fails, the exception reaches the caller and no
// request comes back, unlike DT in mode M.
QString BuildTytRequest(DbSession& db, const ReviewVisit& v, const QString& others, const QString& pageLines,
                        const QDateTime& now)
{
    return QStringLiteral("<PatientOrder>") + BuildTytPatientXml(v, now) + QStringLiteral("<PatOrderDrugs>") + others +
           pageLines + QStringLiteral("</PatOrderDrugs>") + BuildTytDiagnosesXml(db, v.GHID00, QStringLiteral("0")) +
           BuildTytAllergiesXml(db, v.BRID00, v.GHID00, QStringLiteral("0")) +
           BuildTytSymptomsXml(db, v.BRID00, v.GHID00, QStringLiteral("0")) + BuildTytDoctorXml(v, {}, {}) +
           QStringLiteral("</PatientOrder>");
}

std::vector<TytResultRow> ParseTytAnswer(const QString& answer)
{
    std::vector<TytResultRow> rows;
    const QString table = QStringLiteral("<Table1>");
    // Rows are given just when the answer holds at least two Table1 elements; with none or one the
    // list is empty. From two on, the first is parsed like the others.
    if (answer.count(table) < 2)
        return rows;
    // Searches for an element from a position onwards and returns its text as it stands in the
    // answer, without turning entities back. If no opening or closing tag follows, the text is
    // empty.
    auto element = [&answer](qsizetype from, const QString& name) {
        const QString open = u'<' + name + u'>';
        const QString close = QStringLiteral("</") + name + u'>';
        const qsizetype a = answer.indexOf(open, from);
        if (a < 0)
            return QString();
        const qsizetype b = answer.indexOf(close, a + open.size());
        return b < 0 ? QString() : answer.mid(a + open.size(), b - a - open.size());
    };
    // Each search resumes after the tag just found, so the loop moves forward and stops when
    // indexOf gives -1. The rows keep the order of the answer.
    for (qsizetype at = answer.indexOf(table); at >= 0; at = answer.indexOf(table, at + table.size())) {
        const qsizetype from = at + table.size();
        rows.push_back({element(from, QStringLiteral("recMainNo")), element(from, QStringLiteral("recSubNo")),
                        element(from, QStringLiteral("check_alertLevel")),
                        element(from, QStringLiteral("strChecksum"))});
    }
    return rows;
}

// key is the recSubNo that was sent, as TytLineKey made it. The first row with that key decides,
// and "-1" means the answer says nothing about the line.
QString LookupTytLight(const std::vector<TytResultRow>& rows, const QString& key)
{
    for (const TytResultRow& r : rows)
        if (r.recSubNo == key)
            return r.check_alertLevel;
    return QStringLiteral("-1");
}
