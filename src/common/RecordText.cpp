/*
 * Composes the text of a visit's record as a list of styled lines, reads the stored record row
 * together with a version fingerprint, and stores the finished RTF. The composer's reads are split
 * into a function that asks and one that turns the answer into rows, so the reads can go out
 * together before an answer is looked at. ComposeRecordLines creates an RtComposer, which asks
 * ahead and then lays out either the encounter window's text or the history windows' text. A
 * caller that has already asked for the record row hands in that answer. The storing functions
 * insert or update the text and then mark the record row.
 */
#include "common/RecordText.h"

#include "common/SharedRoutines.h"
#include "common/WsParams.h"
#include "db/DbResult.h"
#include "db/DbSession.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "db/UnitOfWork.h"

#include <QStringList>
#include <optional>
#include <vector>

namespace {

// A stored value as the record shows it: numbers as their value in text form, a null as
// empty, texts as stored.
QString RtValue(const DbResult& q, const char* column)
{
    const QVariant v = q.value(QLatin1String(column));
    // A null column ends up as empty text, so the callers need only isEmpty to see that a value is
    // absent.
    if (v.isNull() || !v.isValid())
        return {};
    return v.toString();
}

// Binary columns go through here so that their bytes are not turned into text; a null gives an
// empty array.
QByteArray RtBlob(const DbResult& q, const char* column)
{
    const QVariant v = q.value(QLatin1String(column));
    if (v.isNull() || !v.isValid())
        return {};
    return v.toByteArray();
}

// Lays a text in a column of the given width. The tables and label lines depend on it for their
// alignment, and the vital signs pass padLeft to set their numbers against the right edge.
QString RtCol(const QString& text, int width, bool padLeft = false)
{
    return FixWidthText(text, width, padLeft);
}

// The thin rule under a table head: 250 underscores after the blanks.
QString RtRule(int blanks)
{
    return QString(blanks, u' ') + QString(250, u'_');
}

// Tells the kinds laid out as a table ("0" and "1") from the rest, which drugSection prints as a
// herbal list with two cells to a line.
bool RtWestern(const QString& kind)
{
    return kind == QStringLiteral("0") || kind == QStringLiteral("1");
}

// One prescription line as the statements give it.
struct RtDrugRow {
    // Everything is kept as text: for a prescription with supplements YPZSL0 arrives as a number
    // with its unit attached, such as "3盒".
    QString ZB0000, YPMCGG, XYYF00, YPZSL0, ZJYFMC, XMYFMC, ZYTS00, CFLSH0, YPDLBH, PCMC00, CSL000;
};

// The prescription lines of the visit, or of one doctor of the visit: prescriptions
// without a supplement as stored; one with supplements in the pharmacy copy with the
// quantities summed over them, a line summing to nothing left out.
DbResult RtAskDrugs(DbSession& db, const QString& keyColumn, const QVariant& key, const std::optional<QString>& doctor)
{
    // keyColumn becomes part of the statement itself, so it must be a column name fixed in code,
    // here GHID00 or GHH000; the key and the doctor are bound as values.
    const QString where = keyColumn + QStringLiteral("=?") + (doctor ? QStringLiteral(" and YSXM00=?") : QString());
    // The subquery behind "not in" must leave out null BCCFH0 values, since a single null there
    // would make the test reject every row. In the second half, quantities 2.00 and 1.00 with unit
    // 盒 give "3盒", while 2 and -2 sum to 0, become null and are dropped by the outer where.
    // Grouping by CFDW00 keeps different units on separate lines. drugSection relies on the final
    // order, because it compares each row only with the one before it.
    const QString sql =
        QStringLiteral("select * from (SELECT ZB0000,YPMCGG,XYYF00,YPZSL0,ZJYFMC,XMYFMC,ZYTS00,BZ0000,CFLSH0,YPDLBH,"
                       "PCMC00,CSL000,YSXM00 FROM VW_YS_CFMXDY WHERE ") +
        where + QStringLiteral(" and BCCFH0 is null and CFLSH0 not in (select rtrim(BCCFH0) from YF_MZCF00 where ") +
        keyColumn +
        QStringLiteral("=? and BCCFH0 is not null)"
                       " union all "
                       "select ZB0000,YPMCGG,XYYF00,CASE WHEN COALESCE(sum(YPZSL1),0)=0 THEN NULL"
                       " ELSE trim_scale(sum(YPZSL1))::text||COALESCE(trim(CFDW00),'') END,"
                       "ZJYFMC,XMYFMC,ZYTS00,BZ0000,CFLSH0,YPDLBH,PCMC00,CSL000,YSXM00 from VW_YS_CFMXDY a WHERE ") +
        where + QStringLiteral(" and exists(select 1 from YF_MZCF00 where ") + keyColumn +
        QStringLiteral("=? and BCCFH0 is not null and (rtrim(BCCFH0)=a.CFLSH0 or rtrim(CFLSH0)=a.CFLSH0))"
                       " group by ZB0000,YPMCGG,XYYF00,CFDW00,ZJYFMC,XMYFMC,ZYTS00,BZ0000,CFLSH0,YPDLBH,PCMC00,CSL000,"
                       "YSXM00) t where YPZSL0 is not null order by YPDLBH,CFLSH0,ZB0000");
    // The second set names the doctor once more.
    QVariantList bound{key};
    // The values follow the question marks from left to right: with a doctor the list is key,
    // doctor, key, key, doctor, key; without one it is the key four times. A change to the
    // statement's conditions has to be matched here.
    if (doctor)
        bound << *doctor;
    bound << key << key;
    if (doctor)
        bound << *doctor;
    bound << key;
    // The visit's or the registration's key picks the rows, by index whatever its value:
    // planned once (a plan of this statement takes many times its run).
    return db.exec(SqlStatement(sql, bound).plannedForAnyValues());
}

// Reads the answer to its end. The trimming matters, because drugSection compares YPDLBH and
// CFLSH0 with literals and with the previous row, and trailing blanks would start false groups.
QList<RtDrugRow> RtDrugRows(DbResult q)
{
    QList<RtDrugRow> rows;
    while (q.next()) {
        RtDrugRow r;
        r.ZB0000 = RtValue(q, "ZB0000").trimmed();
        r.YPMCGG = RtValue(q, "YPMCGG").trimmed();
        r.XYYF00 = RtValue(q, "XYYF00").trimmed();
        r.YPZSL0 = RtValue(q, "YPZSL0").trimmed();
        r.ZJYFMC = RtValue(q, "ZJYFMC").trimmed();
        r.XMYFMC = RtValue(q, "XMYFMC").trimmed();
        r.ZYTS00 = RtValue(q, "ZYTS00").trimmed();
        r.CFLSH0 = RtValue(q, "CFLSH0").trimmed();
        r.YPDLBH = RtValue(q, "YPDLBH").trimmed();
        r.PCMC00 = RtValue(q, "PCMC00").trimmed();
        r.CSL000 = RtValue(q, "CSL000").trimmed();
        rows.append(r);
    }
    return rows;
}

// One requested item; LBBH00 is the category that groups the rows and LBMC00 the heading printed
// for it.
struct RtRequestRow {
    QString ZLXMJC, SL0000, BZ0000, LBBH00, LBMC00, BWMC00;
};

// Asks for the requests of the whole visit, or of one doctor when a name is given. As in
// RtAskDrugs, keyColumn is built into the statement and must be a fixed column name.
DbResult RtAskRequests(DbSession& db, const QString& keyColumn, const QVariant& key,
                       const std::optional<QString>& doctor)
{
    QString sql = QStringLiteral("SELECT ZLXMJC,SL0000,BZ0000,LBBH00,LBMC00,BWMC00 from VW_YS_YJYWDY where ") +
                  keyColumn + QStringLiteral("=?");
    QVariantList values{key};
    if (doctor) {
        sql += QStringLiteral(" and KDYSXM=?");
        values << *doctor;
    }
    // requestSection prints a heading each time the category changes, so rows of one category must
    // lie next to each other.
    sql += QStringLiteral(" order by LBBH00,YJDJH0");
    return db.exec(SqlStatement(sql, values).plannedForAnyValues());
}

// BZ0000 and BWMC00 stay untrimmed here; requestSection trims both when it joins them into the
// remark.
QList<RtRequestRow> RtRequestRows(DbResult q)
{
    QList<RtRequestRow> rows;
    while (q.next())
        rows.append({RtValue(q, "ZLXMJC").trimmed(), RtValue(q, "SL0000").trimmed(), RtValue(q, "BZ0000"),
                     RtValue(q, "LBBH00").trimmed(), RtValue(q, "LBMC00").trimmed(), RtValue(q, "BWMC00")});
    return rows;
}

// Asks for the western (sfxyzd "1") or the TCM ("0") diagnoses, by visit id or by registration
// number depending on byVisit. Without ordered the rows come in whatever order the database
// returns them.
DbResult RtAskDiagnoses(DbSession& db, bool western, const QVariant& key, bool byVisit, bool ordered)
{
    QString sql = QStringLiteral("select ZZDBZ0,ZDMC00,SFYZ00,ZDMSMC from ys_brzdxx where sfxyzd=? and ") +
                  (byVisit ? QStringLiteral("GHID00=?") : QStringLiteral("GHH000=?"));
    if (ordered)
        sql += QStringLiteral(" order by ZZDBZ0");
    // A registration number is trimmed and padded to 12 before it is compared with GHH000; a visit
    // id is bound unchanged.
    const QVariant bound = byVisit ? key : QVariant(PadKey(key.toString().trimmed(), 12));
    return db.exec({sql, {western ? QStringLiteral("1") : QStringLiteral("0"), bound}});
}

// The fields stay as stored; DiagnosisTextLines trims the ones it compares.
QList<RecordDiagnosis> RtDiagnosisRows(DbResult q)
{
    QList<RecordDiagnosis> rows;
    while (q.next())
        rows.append({RtValue(q, "ZZDBZ0"), RtValue(q, "ZDMC00"), RtValue(q, "SFYZ00"), RtValue(q, "ZDMSMC")});
    return rows;
}

DbResult RtAskContact(DbSession& db, const QVariant& patientId)
{
    return db.exec({QStringLiteral("select brjtdz,brdh00,BRLXXM from bm_brxxb0 where brid00=?"), {patientId}});
}

// A patient without a row gives a contact with empty fields, so the patient lines still print
// their labels.
RecordContact RtContactOf(DbResult q)
{
    RecordContact c;
    if (q.next()) {
        c.BRJTDZ = RtValue(q, "brjtdz");
        c.BRDH00 = RtValue(q, "brdh00");
        c.BRLXXM = RtValue(q, "BRLXXM");
    }
    return c;
}

// Composes one text in two phases: askAhead sends the reads and run turns their answers into
// lines. An object serves for one text only, since the lines pile up in m_lines and diagnoses()
// uses up its answers.
class RtComposer {
public:
    // The input and its form are held by reference, so both must outlive the composer.
    // ComposeRecordLines also relies on this to fill in the record after the composer has been
    // built.
    RtComposer(DbSession& db, const RecordTextInput& in) : m_db(db), m_in(in), m_form(in.form) {}

    // Every read of the text is asked before any answer is looked at, in the order the
    // text uses them: inside a save's pipeline they go to the server together, one round
    // trip for all of them (the encounter's orders, asked by doctor, one more). everyKind:
    // the record row is not read yet, so what a first or a follow-up visit would need is
    // asked whatever its kind turns out to be.
    void askAhead(bool everyKind)
    {
        // Without a record the kind is empty, and then neither the diagnoses nor, unless the form
        // puts the patient lines first, the contact is asked, except under everyKind.
        const QString kind = m_in.record ? m_in.record->SFCZ00.trimmed() : QString();
        // This condition has to cover each case in which historyText prints the patient lines. The
        // encounter text is left out because it takes phone, address and contact person from the
        // patient data it was given.
        if (!m_form.encounter && (m_form.patientLinesFirst || everyKind || kind == QStringLiteral("1")))
            m_contact = RtAskContact(m_db, m_in.patient.BRID00.toDb());
        // Only the two known kinds print diagnoses; for another kind the text goes on to the
        // orders without them.
        if (everyKind || kind == QStringLiteral("1") || kind == QStringLiteral("0")) {
            m_diagnoses[1] = askDiagnoses(true);
            if (withTcm())
                m_diagnoses[0] = askDiagnoses(false);
        }
        if (m_form.encounter) {
            askEncounterOrders();
        } else {
            // The history windows look up orders by registration number, padded to 12 as the
            // GHH000 column is compared elsewhere here.
            const QString key = PadKey(m_in.regNo.trimmed(), 12);
            // Exactly one entry is added even when the visit has no orders, and historyText counts
            // on it when it takes the front of m_orders.
            m_orders.push_back({QString(), RtAskDrugs(m_db, QStringLiteral("GHH000"), key, std::nullopt),
                                RtAskRequests(m_db, QStringLiteral("GHH000"), key, std::nullopt)});
        }
        // Set last so that run() does not ask everything a second time when the caller has already
        // asked ahead.
        m_asked = true;
    }

    // Asks first if that has not happened yet; in that case the record must already be in the
    // input, because its kind decides what is read.
    QList<RecordTextLine> run()
    {
        if (!m_asked)
            askAhead(false);
        if (m_form.encounter)
            encounterText();
        else
            historyText();
        return m_lines;
    }

private:
    void add(const QString& text) { m_lines.append(RecordTextLine::plain(text)); }
    void bold(const QString& text) { m_lines.append(RecordTextLine::bold(text)); }
    // Leaves room for handwriting or later text where the narrative is missing; a setting of 0
    // adds no rows.
    void blankRows()
    {
        for (int i = 0; i < WsParams.YS_BLBLANKROWS; ++i)
            add(QString());
    }
    // A section: its lines with the formatting the doctor gave them (a centred title, a
    // list, a bold word), so that the text shown, stored and printed is the one written.
    void section(const RecordSection& s)
    {
        // An empty section adds no entry at all. A filled one becomes a single rich entry however
        // many lines it has, so the size of m_lines is not the number of printed lines.
        if (!s.HasLines())
            return;
        m_lines.append(RecordTextLine::rich(s));
    }
    bool withTcm() const { return WsParams.YS_ZYGSBL; }

    // The encounter reads its diagnoses by visit id and in order; the history windows read by
    // registration number and follow the form's setting for the order.
    DbResult askDiagnoses(bool western)
    {
        const bool byVisit = m_form.encounter;
        const QVariant key = byVisit ? m_in.visitId : QVariant(m_in.regNo);
        const bool ordered = m_form.encounter || m_form.diagnosisOrdered;
        return RtAskDiagnoses(m_db, western, key, byVisit, ordered);
    }
    // Turns the answer asked ahead into text lines. A kind that was not asked gives no lines, the
    // same as one without diagnoses.
    QStringList diagnoses(bool western)
    {
        const bool notes = m_form.encounter || m_form.diagnosisNotes;
        std::optional<DbResult>& asked = m_diagnoses[western ? 1 : 0];
        const QList<RecordDiagnosis> rows = asked ? RtDiagnosisRows(*asked) : QList<RecordDiagnosis>();
        // The answer can be read through only once, so it is dropped here; a second call for the
        // same kind gives an empty list.
        asked.reset();
        return DiagnosisTextLines(rows, western, notes);
    }
    // The diagnoses of a first visit: the label alone when there are none.
    void firstVisitDiagnoses()
    {
        const QStringList w = diagnoses(true);
        if (w.isEmpty())
            add(QStringLiteral("  西医诊断："));
        for (const QString& l : w)
            add(l);
        if (withTcm()) {
            const QStringList t = diagnoses(false);
            if (t.isEmpty())
                add(QStringLiteral("  中医诊断："));
            for (const QString& l : t)
                add(l);
        }
    }
    // Unlike the first visit, a follow-up prints no bare label when there are no diagnoses.
    void followUpDiagnoses()
    {
        for (const QString& l : diagnoses(true))
            add(l);
        if (withTcm())
            for (const QString& l : diagnoses(false))
                add(l);
    }

    // ---- the encounter window's text ----------------------------------------------------

    void encounterText()
    {
        if (WsParams.YK_YYGXH == QStringLiteral("13"))
            add(QStringLiteral("医院:") + Login().DeptHospitalName);
        // The digits are cut by position: "202403150930" becomes 2024年03月15日09时30分. With ten
        // digits or fewer the minutes are left out, and a missing part leaves just its unit
        // character.
        const QString d = m_in.dateDigits.trimmed();
        QString date = QStringLiteral("  ") + d.mid(0, 4) + QStringLiteral("年") + d.mid(4, 2) + QStringLiteral("月") +
                       d.mid(6, 2) + QStringLiteral("日") + d.mid(8, 2) + QStringLiteral("时");
        if (d.size() > 10)
            date += d.mid(10, 2) + QStringLiteral("分");
        date += QStringLiteral("  ");
        if (m_in.deptInDateLine)
            date += QStringLiteral(" 科别：") + m_in.deptName;
        date += QStringLiteral("  挂号号:") + m_in.regNo.trimmed();
        add(date);
        add(QStringLiteral("姓名:") + RtCol(m_in.patient.BRXM00, 10));
        // Kind "1" is a first visit and "0" a follow-up. With no record or another kind the text
        // goes from the name straight to the orders.
        const QString kind = m_in.record ? m_in.record->SFCZ00.trimmed() : QString();
        if (kind == QStringLiteral("1"))
            encounterFirstVisit(*m_in.record);
        else if (kind == QStringLiteral("0"))
            encounterFollowUp(*m_in.record);
        encounterOrders();
    }

    void encounterPatientLines()
    {
        const t_Brxx& p = m_in.patient;
        add(QStringLiteral("性别:") + RtCol(p.BRXB00, 4) + QStringLiteral("年龄:") + RtCol(p.BRNL00, 6) +
            QStringLiteral("职业:") + RtCol(p.BRZY00, 8) + QStringLiteral("电话:") + RtCol(p.BRDH00, 12));
        add(QStringLiteral("地址:") + RtCol(p.BRJTDZ, 36) + QStringLiteral("联系人:") + RtCol(p.BRLXXM, 12));
    }

    // The narrative (complaint, history, auxiliary examinations) can be switched off, while
    // examination, diagnoses and handling are printed on their own conditions.
    void encounterFirstVisit(const CaseRecord& rec)
    {
        encounterPatientLines();
        // All four parts must be empty to count as nothing; a lone complaint already brings in the
        // narrative with its headings.
        const bool nothing = !m_in.history.HasLines() && rec.ZS0000.trimmed().isEmpty() && !m_in.auxiliary.HasLines() &&
                             m_in.handling.BlankText();
        const bool narrative = !nothing && m_in.includeNarrative;
        if (!narrative) {
            blankRows();
        } else {
            add(QStringLiteral("主诉：") + rec.ZS0000);
            bold(QStringLiteral("病史："));
            section(m_in.history);
        }
        // One recorded sign is enough to print the examination block, even when the examination
        // text itself is empty.
        const bool vitals = !rec.TW0000.isEmpty() || !rec.XTCS00.isEmpty() || !rec.HXCS00.isEmpty() ||
                            !rec.SSY000.isEmpty() || !rec.SZY000.isEmpty() || !rec.SZ0000.isEmpty() ||
                            !rec.ST0000.isEmpty() || !rec.MX0000.isEmpty();
        if (m_in.examination.HasLines() || vitals) {
            bold(QStringLiteral("体格检查："));
            // Prints the whole line of signs, with blanks in the places of those not recorded.
            add(RecordVitalsLine(rec));
            section(m_in.examination);
            if (const QString tongue = RecordTongueLine(rec); !tongue.isEmpty())
                add(tongue);
        }
        // Tied to the narrative: when that is switched off or empty, an auxiliary section is not
        // printed, not even its heading.
        if (narrative && m_in.auxiliary.HasLines()) {
            bold(QStringLiteral("辅助检查："));
            section(m_in.auxiliary);
        }
        bold(QStringLiteral("初步诊断："));
        firstVisitDiagnoses();
        bold(QStringLiteral("处理："));
        // A section can have lines that hold nothing but blanks, hence both tests. The heading
        // above is printed either way.
        if (m_in.handling.HasLines() && !m_in.handling.BlankText())
            section(m_in.handling);
    }

    // The patient lines appear on a follow-up only when the setting asks for them; on a first
    // visit they are always printed.
    void encounterFollowUp(const CaseRecord& rec)
    {
        if (WsParams.YS_BLDYBFCZHFZ)
            encounterPatientLines();
        // The examination plays no part in this test, so it can still be printed below the blank
        // rows that stand in for the change of condition.
        const bool nothing = !m_in.change.HasLines() && m_in.followUpHandling.BlankText();
        const bool narrative = !nothing && m_in.includeNarrative;
        if (!narrative)
            blankRows();
        else
            section(m_in.change);
        // The tick decides, not the content: an examination that was filled in but not ticked
        // stays out of the text.
        if (m_in.followUpExaminationTicked) {
            if (const QString v = RecordPartialVitalsLine(rec); !v.isEmpty())
                add(v);
            section(m_in.followUpExamination);
            if (const QString tongue = RecordTongueLine(rec); !tongue.isEmpty())
                add(tongue);
        }
        followUpDiagnoses();
        add(QStringLiteral("处理："));
        if (m_in.followUpHandling.HasLines() && !m_in.followUpHandling.BlankText())
            section(m_in.followUpHandling);
    }

    // The doctors who ordered for the visit (their answer sends what was asked before
    // them), then the prescriptions and requests of each, all asked at once.
    void askEncounterOrders()
    {
        // The doctors must be known before their orders can be asked, so this answer is read at
        // once, which ends the first batch of reads.
        DbResult q =
            m_db.exec({QStringLiteral("select distinct YSXM00 from VW_YS_ZLXXDY where GHID00=? order by YSXM00"),
                       {m_in.visitId}});
        QStringList doctors;
        while (q.next())
            doctors << RtValue(q, "YSXM00");
        // Each doctor gets an entry of his own, in name order; a visit without orders leaves
        // m_orders empty.
        for (const QString& doctor : doctors)
            m_orders.push_back({doctor, RtAskDrugs(m_db, QStringLiteral("GHID00"), m_in.visitId, doctor),
                                RtAskRequests(m_db, QStringLiteral("GHID00"), m_in.visitId, doctor)});
    }

    // Each ordering doctor's block ends with a signature line of its own and two blank rows. With
    // no ordering doctor, neither orders nor signature are printed.
    void encounterOrders()
    {
        for (const Orders& o : m_orders) {
            const QString& doctor = o.doctor;
            drugSection(RtDrugRows(o.drugs));
            requestSection(RtRequestRows(o.requests));
            add(QString());
            add(QString(50, u' ') + QStringLiteral("医师：") + doctor);
            add(QString());
            add(QString());
        }
    }

    // ---- the history windows' text ------------------------------------------------------

    void historyText()
    {
        add(HistoryRecordHeaderLine(m_in.dateDigits, m_in.deptName));
        // The form puts the patient lines either here, for each kind of visit, or inside the
        // first-visit branch below; the opposite tests keep them from being printed twice.
        if (m_form.patientLinesFirst)
            historyPatientLines();
        const QString kind = m_in.record ? m_in.record->SFCZ00.trimmed() : QString();
        if (kind == QStringLiteral("1")) {
            const CaseRecord& rec = *m_in.record;
            if (!m_form.patientLinesFirst)
                historyPatientLines();
            // In contrast to the encounter's text, the headings and the vital signs of a first
            // visit are printed here even when their sections are empty.
            add(QStringLiteral("主述：") + rec.ZS0000);
            bold(QStringLiteral("病史："));
            section(m_in.history);
            bold(QStringLiteral("体格检查："));
            add(RecordVitalsLine(rec));
            section(m_in.examination);
            if (const QString tongue = RecordTongueLine(rec); !tongue.isEmpty())
                add(tongue);
            bold(QStringLiteral("辅助检查："));
            section(m_in.auxiliary);
            bold(QStringLiteral("初步诊断："));
            firstVisitDiagnoses();
            bold(QStringLiteral("处理："));
            section(m_in.handling);
        } else if (kind == QStringLiteral("0")) {
            const CaseRecord& rec = *m_in.record;
            section(m_in.change);
            if (m_in.followUpExaminationTicked) {
                // Prints the full line of signs, where the encounter's follow-up prints only those
                // recorded.
                add(RecordVitalsLine(rec));
                section(m_in.followUpExamination);
                if (const QString tongue = RecordTongueLine(rec); !tongue.isEmpty())
                    add(tongue);
            }
            followUpDiagnoses();
            add(QStringLiteral("处理："));
            section(m_in.followUpHandling);
        } else {
            blankRows();
        }
        // The front entry always exists here, because askAhead adds one for a text that is not the
        // encounter's.
        drugSection(RtDrugRows(m_orders.front().drugs));
        requestSection(RtRequestRows(m_orders.front().requests));
        add(QString());
        // The signature is the record's doctor, else the current user; a mask set in the form
        // replaces either of them.
        QString doctor = m_in.record ? m_in.record->JZYSXM : QString();
        if (doctor.isEmpty())
            doctor = m_in.userName;
        if (!m_form.doctorMask.isEmpty())
            doctor = m_form.doctorMask;
        add(QString(50, u' ') + QStringLiteral("医师：") + doctor);
    }

    void historyPatientLines()
    {
        const RecordContact contact = m_contact ? RtContactOf(*m_contact) : RecordContact();
        for (const QString& l : HistoryPatientLines(m_in.patient, contact))
            add(l);
    }

    // ---- orders ---------------------------------------------------------------------------

    void drugSection(const QList<RtDrugRow>& rows)
    {
        // Walks the sorted rows once and compares each with the previous one: a change of YPDLBH
        // prints a kind heading, a change of CFLSH0 starts a new prescription. The encounter and
        // the history windows share the walk but differ in gaps, rule indent and when a herbal
        // list is closed.
        const bool enc = m_form.encounter;
        std::optional<RtDrugRow> prev;
        // herb counts the items within the current herbal prescription, and herbLine is the index
        // of the line that the next even item is added to.
        int herb = 0;
        int herbLine = -1;
        // Ends a herbal prescription with usage, frequency and number of doses, leaving out what
        // is empty: "水煎服", "每日一次" and "7" give "水煎服，每日一次，共7剂".
        auto closing = [this](const RtDrugRow& r) {
            add(QStringLiteral("    ") + (r.ZJYFMC.isEmpty() ? QString() : r.ZJYFMC + QStringLiteral("，")) +
                (r.PCMC00.isEmpty() ? QString() : r.PCMC00 + QStringLiteral("，")) + QStringLiteral("共") + r.ZYTS00 +
                QStringLiteral("剂"));
        };
        for (const RtDrugRow& r : rows) {
            const QString prevKind = prev ? prev->YPDLBH : QString();
            const QString prevNo = prev ? prev->CFLSH0 : QString();
            if (RtWestern(r.YPDLBH)) {
                const bool patent = r.YPDLBH == QStringLiteral("1");
                if (r.YPDLBH != prevKind)
                    add(patent ? QStringLiteral("    成药处方：") : QStringLiteral("    西药处方："));
                // The encounter's western table keeps a gap between the name and the usage.
                const QString gap = enc && !patent ? QStringLiteral("   ") : QString();
                const QString lineGap = enc && !patent ? QStringLiteral("    ") : QString();
                // The table head is repeated for each prescription, not only for each kind.
                if (r.CFLSH0 != prevNo) {
                    add(QStringLiteral("    组  ") + RtCol(QStringLiteral("药品名称/规格"), 30) + gap +
                        RtCol(QStringLiteral("详细用法"), 30) + RtCol(QStringLiteral("总量"), 10));
                    m_lines.append(RecordTextLine::rule(RtRule(enc ? 12 : 30)));
                }
                add(QStringLiteral("    ") + RtCol(r.ZB0000, 4) + RtCol(r.YPMCGG, 30) + lineGap + RtCol(r.XYYF00, 30) +
                    RtCol(r.YPZSL0, 10));
            } else {
                if (r.YPDLBH != prevKind)
                    add(QStringLiteral("    中药处方："));
                if (r.CFLSH0 != prevNo) {
                    // The encounter closes whatever herbal prescription came before; the history
                    // windows close it only when it had a number and was of the same kind as this
                    // row.
                    const bool closePrevious =
                        enc ? (prev && !RtWestern(prevKind)) : (!prevNo.isEmpty() && prevKind == r.YPDLBH);
                    // Must run before prev is replaced, since the closing line takes usage and
                    // doses from the last row of the finished prescription.
                    if (closePrevious)
                        closing(*prev);
                    // Starting again at 1 makes the new prescription begin on a line of its own
                    // instead of filling the second cell of the old one.
                    herb = 1;
                }
                const QString cell =
                    RtCol(r.YPMCGG + r.CSL000 +
                              (r.XMYFMC.isEmpty() ? QString() : QStringLiteral("(") + r.XMYFMC + QStringLiteral(")")),
                          38);
                // Odd items open a line and even ones join it: items 1 and 2 share a line, item 3
                // starts the next. The herbLine test covers a first row with an empty CFLSH0,
                // which equals the empty prevNo and so leaves herb at 0.
                if (herb % 2 == 1 || herbLine < 0) {
                    add(QStringLiteral("    ") + cell);
                    herbLine = int(m_lines.size()) - 1;
                } else {
                    // The index stays valid because lines are only appended, never removed or
                    // inserted.
                    m_lines[herbLine].text += cell;
                }
                ++herb;
            }
            prev = r;
        }
        // No later row exists to close the last prescription, so it is done here. The history
        // windows do this for kind "2" alone.
        if (prev && (enc ? !RtWestern(prev->YPDLBH) : prev->YPDLBH == QStringLiteral("2")))
            closing(*prev);
    }

    void requestSection(const QList<RtRequestRow>& rows)
    {
        // Kept as optional so that a first row with an empty category still gets its heading and
        // table head.
        std::optional<QString> prevCategory;
        for (const RtRequestRow& r : rows) {
            if (!prevCategory || r.LBBH00 != *prevCategory) {
                add(QStringLiteral("    ") + r.LBMC00 + QStringLiteral("："));
                add(QStringLiteral("    ") + RtCol(QStringLiteral("项目名称"), 46) + RtCol(QStringLiteral("数量"), 8) +
                    RtCol(QStringLiteral("备注"), 20));
                m_lines.append(RecordTextLine::rule(RtRule(12)));
            }
            prevCategory = r.LBBH00;
            // The remark column joins BWMC00 and BZ0000 without a separator, 20 wide in all.
            add(QStringLiteral("    ") + RtCol(r.ZLXMJC, 46) + RtCol(r.SL0000, 8) +
                RtCol(r.BWMC00.trimmed() + r.BZ0000.trimmed(), 20));
        }
    }

    DbSession& m_db;
    const RecordTextInput& m_in;
    const RecordTextForm& m_form;
    QList<RecordTextLine> m_lines;
    // The reads asked ahead: the patient's contact, the TCM [0] and western [1] diagnoses,
    // the orders (the visit's, or one entry per ordering doctor).
    struct Orders {
        // Printed in the encounter's signature; empty in the history windows' single entry.
        QString doctor;
        DbResult drugs;
        DbResult requests;
    };
    // Empty means the contact was not asked, and the patient lines then show blanks for it.
    std::optional<DbResult> m_contact;
    std::optional<DbResult> m_diagnoses[2];
    bool m_asked = false;
    std::vector<Orders> m_orders;
};

}  // namespace

// Builds an SQL expression that yields one fingerprint over the visit's content, so two reads of a
// row can be compared by a single value. JZYSXM and the SFHC00 mark are not part of it, so marking
// a record as done when its text is stored leaves the version unchanged.
QString RecordVersionSql()
{
    // Every column as text, whatever its type (the signs are numbers, the dates texts).
    QStringList parts;
    // concat_ws skips nulls, which would let a value slide into its neighbour's place; coalesce
    // keeps each column's position. As a result null and empty text count as the same content.
    for (const char* column : {"SFCZ00", "JZRQSJ", "JZYS00", "ZS0000", "FBRQ00", "TW0000", "XTCS00", "HXCS00", "SSY000",
                               "SZY000", "SZ0000", "ST0000", "MX0000"})
        parts << QStringLiteral("coalesce(%1::text,'')").arg(QLatin1String(column));
    // The large sections enter as their own hash, which keeps the joined text short.
    for (const char* column : {"BS0000", "TGJC00", "SYSJC0", "ZDCLNR"})
        parts << QStringLiteral("coalesce(md5(%1),'')").arg(QLatin1String(column));
    // The separator keeps neighbouring values apart: without it "12" followed by "3" would give
    // the same fingerprint as "1" followed by "23".
    return QStringLiteral("md5(concat_ws(chr(1), %1))").arg(parts.join(QStringLiteral(", ")));
}

// Only asks; the answer goes to CaseRecordOf. The version is computed from the same row in the
// same statement, so it belongs to exactly the content returned.
DbResult AskCaseRecord(DbSession& db, const QVariant& visitId)
{
    return db.exec(
        {QStringLiteral("select * from YS_BRBQB0 cross join lateral (select %1 RECORD_VERSION) v where GHID00=?")
             .arg(RecordVersionSql()),
         {visitId}});
}

// Moves the answer on by one row and so can be used once per answer; no row means that the visit
// has no record yet.
std::optional<CaseRecord> CaseRecordOf(DbResult& q)
{
    if (!q.next())
        return std::nullopt;
    CaseRecord r;
    r.SFCZ00 = RtValue(q, "SFCZ00");
    r.JZRQSJ = RtValue(q, "JZRQSJ").trimmed();
    r.JZYSXM = RtValue(q, "JZYSXM");
    r.JZYS00 = RtValue(q, "JZYS00").trimmed();
    r.ZS0000 = RtValue(q, "ZS0000");
    r.FBRQ00 = RtValue(q, "FBRQ00").trimmed();
    r.BS0000 = RtBlob(q, "BS0000");
    r.TGJC00 = RtBlob(q, "TGJC00");
    r.SYSJC0 = RtBlob(q, "SYSJC0");
    r.ZDCLNR = RtBlob(q, "ZDCLNR");
    r.TW0000 = RtValue(q, "TW0000");
    r.XTCS00 = RtValue(q, "XTCS00");
    r.HXCS00 = RtValue(q, "HXCS00");
    r.SSY000 = RtValue(q, "SSY000");
    r.SZY000 = RtValue(q, "SZY000");
    r.SZ0000 = RtValue(q, "SZ0000");
    r.ST0000 = RtValue(q, "ST0000");
    r.MX0000 = RtValue(q, "MX0000");
    // Comes from the alias that AskCaseRecord adds, so a result from a plain select on the table
    // would not have it.
    r.version = RtValue(q, "RECORD_VERSION");
    return r;
}

// The one-step form for callers that have nothing else to ask in the same round trip.
std::optional<CaseRecord> ReadCaseRecord(DbSession& db, const QVariant& visitId)
{
    DbResult q = AskCaseRecord(db, visitId);
    return CaseRecordOf(q);
}

RecordContact ReadRecordContact(DbSession& db, const QVariant& patientId)
{
    return RtContactOf(RtAskContact(db, patientId));
}

namespace {
// A text is composed for a visit the database knows.
bool RtNoVisit(const QVariant& visitId)
{
    // An id of -1 counts as no visit, just like a null; both compose functions then return an
    // empty list without touching the database.
    return !visitId.isValid() || visitId.isNull() || visitId.toString() == QStringLiteral("-1");
}
}  // namespace

// For a record already in the input: only the reads that its kind calls for are made.
QList<RecordTextLine> ComposeRecordLines(DbSession& db, const RecordTextInput& in)
{
    if (RtNoVisit(in.visitId))
        return {};
    return RtComposer(db, in).run();
}

// For a record row that has been asked but not read. The input is taken by value because the
// record is filled in here without changing the caller's copy.
QList<RecordTextLine> ComposeRecordLines(DbSession& db, RecordTextInput in, DbResult& recordRow)
{
    if (RtNoVisit(in.visitId))
        return {};
    RtComposer composer(db, in);
    // Must come before the record row is read: reading that answer sends the batch, and the
    // composer's reads would then need another round trip.
    composer.askAhead(true);
    // The composer refers to this same input, so run() sees the record and its kind from here on.
    in.record = CaseRecordOf(recordRow);
    return composer.run();
}

QStringList RecordTextPlainLines(const QList<RecordTextLine>& lines)
{
    QStringList out;
    for (const RecordTextLine& l : lines) {
        // A rich entry holds a whole section with its line breaks, so it is split up; the result
        // can therefore have more lines than the input.
        if (l.style == RecordTextLine::Rich)
            out << l.text.split(u'\n');
        else
            out << l.text;
    }
    return out;
}

// Reads and converts in one step, for callers outside the composer; key and byVisit must match, a
// registration number going with false.
QList<RecordDiagnosis> ReadRecordDiagnoses(DbSession& db, bool western, const QVariant& key, bool byVisit, bool ordered)
{
    return RtDiagnosisRows(RtAskDiagnoses(db, western, key, byVisit, ordered));
}

QStringList DiagnosisTextLines(const QList<RecordDiagnosis>& rows, bool western, bool withNotes)
{
    const QString label = western ? QStringLiteral("  西医诊断：") : QStringLiteral("  中医诊断：");
    // For western diagnoses "3" and "4" are main and "5" is subordinate; for TCM "1" is main and
    // "2" subordinate. Rows of another category are skipped.
    const QStringList mainCategories =
        western ? QStringList{QStringLiteral("3"), QStringLiteral("4")} : QStringList{QStringLiteral("1")};
    const QString subordinate = western ? QStringLiteral("5") : QStringLiteral("2");
    QStringList lines;
    bool first = true;
    for (const RecordDiagnosis& d : rows) {
        // The twelve blanks match the label's width, two blanks plus five double-width characters,
        // so later diagnoses line up under the first.
        const QString prefix = first ? label : QString(12, u' ');
        first = false;
        const QString category = d.ZZDBZ0.trimmed();
        QString gap;
        if (category == subordinate)
            gap = QStringLiteral("  ");
        else if (!mainCategories.contains(category))
            continue;
        // A suspected diagnosis is marked "?" before the note, or "(?)" when notes are off. The
        // note's brackets are printed even if the note is empty.
        const bool suspected = d.SFYZ00.trimmed() == QStringLiteral("1");
        QString line = prefix + gap + d.ZDMC00;
        if (withNotes)
            line += (suspected ? QStringLiteral("?") : QString()) + QStringLiteral("（备注：") + d.ZDMSMC +
                    QStringLiteral("）");
        else if (suspected)
            line += QStringLiteral("(?)");
        lines.append(line);
    }
    return lines;
}

// Cuts the digits by position without trimming, so they must start with the year: "2024031509"
// gives 2024年03月15日09时. Minutes are not shown.
QString HistoryRecordHeaderLine(const QString& dateDigits, const QString& deptName)
{
    return QStringLiteral("  ") + dateDigits.mid(0, 4) + QStringLiteral("年") + dateDigits.mid(4, 2) +
           QStringLiteral("月") + dateDigits.mid(6, 2) + QStringLiteral("日") + dateDigits.mid(8, 2) +
           QStringLiteral("时              科别：") + deptName;
}

// Each sign has a fixed width and sits at the right of it, so records line up under each other: a
// temperature of 36.5 takes five places and prints as "T 36.5℃". A missing sign leaves blanks.
QString RecordVitalsLine(const CaseRecord& rec)
{
    return QStringLiteral("    T") + RtCol(rec.TW0000, 5, true) + QStringLiteral("℃,P") + RtCol(rec.XTCS00, 3, true) +
           QStringLiteral("次/分,R") + RtCol(rec.HXCS00, 2, true) + QStringLiteral("次/分,BP") +
           RtCol(rec.SSY000, 3, true) + QStringLiteral("/") + RtCol(rec.SZY000, 3, true) + QStringLiteral("mmHg");
}

// Each recorded sign brings its own label and unit: temperature 36.5 and pulse 78 alone give "T
// 36.5℃,P 78次/分,". With no signs the result is empty, and the encounter's text then drops the
// line.
QString RecordPartialVitalsLine(const CaseRecord& rec)
{
    QString line;
    if (!rec.TW0000.isEmpty())
        line += QStringLiteral("T") + RtCol(rec.TW0000, 5, true) + QStringLiteral("℃,");
    if (!rec.XTCS00.isEmpty())
        line += QStringLiteral("P") + RtCol(rec.XTCS00, 3, true) + QStringLiteral("次/分,");
    if (!rec.HXCS00.isEmpty())
        line += QStringLiteral("R") + RtCol(rec.HXCS00, 2, true) + QStringLiteral("次/分,");
    if (!rec.SSY000.isEmpty())
        line += QStringLiteral("BP") + RtCol(rec.SSY000, 3, true) + QStringLiteral("/");
    if (!rec.SZY000.isEmpty())
        line += RtCol(rec.SZY000, 3, true) + QStringLiteral("mmHg");
    return line;
}

// Joins the parts that are not blank, for example "舌质红，舌苔黄，脉数" after four blanks. Empty when all
// three are blank, which callers use to leave the line out.
QString RecordTongueLine(const CaseRecord& rec)
{
    QString text;
    if (!rec.SZ0000.trimmed().isEmpty())
        text += QStringLiteral("舌质") + rec.SZ0000.trimmed() + QStringLiteral("，");
    if (!rec.ST0000.trimmed().isEmpty())
        text += QStringLiteral("舌苔") + rec.ST0000.trimmed() + QStringLiteral("，");
    if (!rec.MX0000.trimmed().isEmpty())
        text += QStringLiteral("脉") + rec.MX0000.trimmed();
    return text.isEmpty() ? QString() : QStringLiteral("    ") + text;
}

// Phone, address and contact person come from the contact read from the database, not from the
// patient data passed in; the other fields come from the patient.
QStringList HistoryPatientLines(const t_Brxx& patient, const RecordContact& contact)
{
    return {QStringLiteral("姓名:") + RtCol(patient.BRXM00, 10) + QStringLiteral("性别:") + RtCol(patient.BRXB00, 4) +
                QStringLiteral("年龄:") + RtCol(patient.BRNL00, 6) + QStringLiteral("职业:") +
                RtCol(patient.BRZY00, 8) + QStringLiteral("电话:") + RtCol(contact.BRDH00, 12),
            QStringLiteral("地址:") + RtCol(contact.BRJTDZ, 36) + QStringLiteral("联系人:") +
                RtCol(contact.BRLXXM, 12)};
}

// Stores the text by registration number, replacing one already there. The write and the mark on
// the record row share one unit of work, so they are committed together at the end.
void StoreRecordText(DbSession& db, const QVariant& visitId, const QString& regNo, const QVariant& patientId,
                     int doctorId, const QByteArray& rtf)
{
    UnitOfWork uow(db);
    const QString key = PadKey(regNo, 12);
    const qlonglong stored =
        db.scalar({QStringLiteral("select count(1) from YS_BRBL00 where GHH000=?"), {key}}).toLongLong();
    if (stored > 0) {
        // Only the text changes; the doctor, date and time of the first storing stay as they were.
        db.exec({QStringLiteral("update YS_BRBL00 set BLNR00=? where GHH000=?"), {rtf, key}});
    } else {
        db.exec({QStringLiteral(
                     "insert into YS_BRBL00 (BLNR00,GHID00,GHH000,BRID00,CZYS00,CZRQ00,CZSJ00) "
                     "values (?,?,?,?,?,to_char(localtimestamp,'YYYYMMDD'),to_char(localtimestamp,'HH24:MI:SS'))"),
                 {rtf, visitId, regNo, patientId, doctorId}});
    }
    db.exec({QStringLiteral("update YS_BRBQB0 set SFHC00='1' where GHH000=?"), {key}});
    uow.commit();
}

// Kept apart from the storing so that a save can ask it along with its other reads and pass the
// answer on.
DbResult AskVisitRecordTextStored(DbSession& db, const QVariant& visitId)
{
    return db.exec({QStringLiteral("select count(1) from YS_BRBL00 where GHID00=?"), {visitId}});
}

// Stores by visit id, asking for the count itself. No unit of work is opened here, so a caller
// that needs the writes to stand or fall together must provide one.
void StoreVisitRecordText(DbSession& db, const QVariant& visitId, const QString& regNo, const QVariant& patientId,
                          const QString& doctorId, const QByteArray& rtf)
{
    DbResult stored = AskVisitRecordTextStored(db, visitId);
    StoreVisitRecordText(db, stored, visitId, regNo, patientId, doctorId, rtf);
}

// storedRead must be the unread answer of AskVisitRecordTextStored for this same visit, because
// its count alone decides between update and insert.
void StoreVisitRecordText(DbSession& db, DbResult& storedRead, const QVariant& visitId, const QString& regNo,
                          const QVariant& patientId, const QString& doctorId, const QByteArray& rtf)
{
    const qlonglong stored = storedRead.next() ? storedRead.value(0).toLongLong() : 0;
    if (stored > 0) {
        db.exec({QStringLiteral("update YS_BRBL00 set BLNR00=? where GHID00=?"), {rtf, visitId}});
    } else {
        // The row needs a registration number; when the caller has none it is looked up by the
        // visit id, and only on an insert.
        QString number = regNo.trimmed();
        if (number.isEmpty())
            number = db.scalar({QStringLiteral("select GHH000 from SF_BRXXB0 where GHID00=?"), {visitId}}).toString();
        // The number is trimmed and padded to 12, the form StoreRecordText searches by. A blank
        // doctor id is stored as null rather than as 0.
        db.exec({QStringLiteral(
                     "insert into YS_BRBL00 (BLNR00,GHID00,GHH000,BRID00,CZYS00,CZRQ00,CZSJ00) "
                     "values (?,?,?,?,?,to_char(localtimestamp,'YYYYMMDD'),to_char(localtimestamp,'HH24:MI:SS'))"),
                 {rtf, visitId, PadKey(number.trimmed(), 12), patientId,
                  doctorId.trimmed().isEmpty() ? QVariant() : QVariant(doctorId.trimmed().toLongLong())}});
    }
    // Marks the record row after either path, so an updated text is marked as well as a new one.
    db.exec({QStringLiteral("Update YS_BRBQB0 set SFHC00='1' where GHID00=?"), {visitId}});
}
