/*
 * Checks what the record page holds and writes it to the record row, the registration, the patient
 * and the composed text. RecordSavePart carries one draft through a save: CheckBeforeSave collects
 * and checks it, Write stores it, and AfterCommit hands it back with its new version. Write
 * depends on that order, since it uses the draft collected by the check and leaves the version and
 * the text for AfterCommit. The functions open no transaction of their own, so a stop or database
 * error thrown halfway relies on the caller's unit of work to undo the earlier statements.
 */
#include "record/RecordSave.h"
#include "common/OnsetDate.h"

#include "common/WsParams.h"
#include "db/DbError.h"
#include "db/DbResult.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "db/Parameter.h"
#include "db/SqlRoutines.h"
#include "common/RecordText.h"
#include "widgets/RecordTextDocument.h"
#include "widgets/RtfCodec.h"

#include <QDateTime>
#include <QTextDocument>

namespace {

// The digits of a "YYYY.MM.DD" text ("YYYYMMDD"), whether or not they make a date.
QString RsDigits(const QString& text)
{
    const QString t = text.trimmed();
    // Only positions count, not what stands between them: "2026.03.07" gives "20260307". A shorter
    // text gives fewer digits, since mid past the end is empty.
    return t.mid(0, 4) + t.mid(5, 2) + t.mid(8, 2);
}

// A visit time "YYYYMMDDHHNN" that is a real date and time.
bool RsValidVisitTime(const QString& digits)
{
    // A time given only to the hour has ten digits and fails here, so WriteRecordRow takes the
    // server's time instead.
    if (digits.size() != 12)
        return false;
    // toInt answers 0 for text that is no number, and 0 is a valid hour and minute; without this
    // loop "20260307ab15" would pass as 00:15.
    for (QChar c : digits)
        if (!c.isDigit())
            return false;
    const QDate d(digits.mid(0, 4).toInt(), digits.mid(4, 2).toInt(), digits.mid(6, 2).toInt());
    const QTime t(digits.mid(8, 2).toInt(), digits.mid(10, 2).toInt());
    return d.isValid() && t.isValid();
}

QVariant RsBlob(const QByteArray& rtf)
{
    // An empty section is bound as a null that keeps the byte array type, not as a value of zero
    // length.
    return rtf.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(rtf);
}

}  // namespace

QString RecordDateDigits(const QString& text)
{
    const QString t = text.trimmed();
    // A full "YYYY.MM.DD" has ten characters, and anything shorter cannot hold a whole day. Text
    // after the tenth character is ignored.
    if (t.size() <= 9)
        return {};
    // The calendar decides here: "2026.02.30" has eight digits but is no day, so the result is
    // empty.
    const QDate d = QDate::fromString(RsDigits(t), QStringLiteral("yyyyMMdd"));
    return d.isValid() ? d.toString(QStringLiteral("yyyyMMdd")) : QString();
}

RecordField CheckRecordDraft(const RecordDraft& draft, const QDate& today, const QString& phone)
{
    const RecordAppointment& a = draft.appointment;
    const QString todayYmd = today.toString(QStringLiteral("yyyyMMdd"));
    // The first refusal ends the checks, so the user gets one message and one field to correct at
    // a time. Past this point a visible panel has a kind chosen.
    if (a.panelVisible && (a.index < 0 || a.text.trimmed().isEmpty())) {
        ShowWarning(QStringLiteral("请选择预约类别!"));
        return RecordField::AppointmentKind;
    }
    if (a.panelVisible && a.index >= 0 && a.dateVisible) {
        const QString t = a.dateText.trimmed();
        if (t.size() < 10) {
            ShowInfo(QStringLiteral("请选择预约日期!"));
            return RecordField::AppointmentDate;
        }
        // "YYYYMMDD" texts sort like dates. With today 20260307, "2026.03.07" is refused and
        // "2026.03.08" goes on.
        if (RsDigits(t) <= todayYmd) {
            ShowWarning(QStringLiteral("预约日期要求大于今天!"));
            return RecordField::AppointmentDate;
        }
        // An impossible day can sort after today, as "2026.02.30" does on 20260101.
        // RecordDateDigits is then empty while RsDigits is not, and the difference refuses it.
        if (RecordDateDigits(t) != RsDigits(t)) {
            ShowWarning(QStringLiteral("选择的预约日期非有效日期!"));
            return RecordField::AppointmentDate;
        }
    }
    // The phone is needed only when both settings are on and the chosen kind has a day count of 0
    // or more. The size test must come before at(), which throws on an index out of range; a kind
    // without a count needs no phone.
    if (a.panelVisible && a.index >= 0 && WsParams.AppointmentPhoneRequired && WsParams.DoctorEditsDiagnosis &&
        phone.trimmed().isEmpty() && a.index < int(a.flags.size()) && a.flags.at(size_t(a.index)) >= 0) {
        ShowWarning(QStringLiteral("选择预约时病人的电话不能为空，请编辑!"));
        return RecordField::Phone;
    }
    if (WsParams.OnsetDateRequired) {
        const QString t = draft.firstVisitOnsetText.trimmed();
        OnsetInput onset;
        onset.digits = t.size() < 10 ? QString() : RsDigits(t);
        // For an empty text both sides are empty, so isDate is true and only the empty digits show
        // that nothing was entered.
        onset.isDate = RecordDateDigits(t) == RsDigits(t);
        onset.required = true;
        const OnsetRefusal refusal = CheckOnsetDate(onset, todayYmd);
        if (refusal == OnsetRefusal::Missing) {
            ShowInfo(OnsetRefusalText(refusal));
            return RecordField::OnsetDate;
        }
        if (refusal != OnsetRefusal::None) {
            ShowWarning(OnsetRefusalText(refusal));
            return RecordField::OnsetDate;
        }
    }
    // A date typed that is none ("2026.13.41", or left half written) is refused where it
    // was typed, never dropped without a word.
    for (const QString& onset : {draft.onsetText, draft.firstVisitOnsetText}) {
        QString digits;
        for (QChar c : onset)
            if (c.isDigit())
                digits += c;
        // A text without digits counts as not filled in and passes. "2026.3" gives "20263" against
        // an empty RecordDateDigits and is refused. Both onset edits are checked here whichever
        // sub-page is shown, and also when the onset date is not required.
        if (!digits.isEmpty() && RecordDateDigits(onset) != digits) {
            ShowWarning(QStringLiteral("选择的发病日期非有效日期!"));
            return RecordField::OnsetDate;
        }
    }
    return RecordField::None;
}

QString RecordChangedElsewhereText()
{
    return QStringLiteral(
        "该病人的病历已在其他地方修改并保存，本次修改未保存！请复制本次录入的内容，重新打开病人后再修改。");
}

QString WriteRecordRow(DbSession& db, const SaveVisitValues& visit, const RecordDraft& d, bool modify)
{
    const auto changedElsewhere = [] { throw SaveStopped(SaveStop::warning(RecordChangedElsewhereText())); };
    // The same SQL expression serves the comparison and the returning clauses, so the versions
    // compared and returned are formed alike.
    const QString version = RecordVersionSql();
    const QString ghh = PadKey(visit.GHH000.trimmed(), 12);
    const QString onset = RecordDateDigits(d.onsetText);
    const QString complaint = d.complaint.trimmed().left(100);
    auto t = [](const QString& v) { return v.trimmed(); };
    // The version the page read, bound as text; null when not known. The empty version (no
    // row when read) is bound as a text no row's version equals.
    const QVariant knownVersion = !d.readVersion
                                      ? QVariant(QMetaType(QMetaType::QString))
                                      : QVariant(d.readVersion->isEmpty() ? QStringLiteral("-") : *d.readVersion);
    if (modify) {
        DbResult updated;
        // The follow-up update leaves out ZS0000 and SYSJC0, so a complaint and a SYSJC0 section
        // already in the row stay as they are. Both updates set SFHC00 back to '0'.
        if (d.firstVisit) {
            // knownVersion is bound twice, once for the null test and once for the comparison. A
            // null switches the check off and the row is updated whatever its version.
            updated = db.exec(
                {QStringLiteral("update YS_BRBQB0 set ZS0000=?,SZ0000=?,ST0000=?,MX0000=?,TW0000=?,XTCS00=?,HXCS00=?,"
                                "SZY000=?,SSY000=?,SFHC00='0',BS0000=?,TGJC00=?,SYSJC0=?,ZDCLNR=?,FBRQ00=?"
                                " where GHH000=? and (CAST(? AS text) is null or %1=?) returning %1")
                     .arg(version),
                 {complaint, t(d.SZ0000), t(d.ST0000), t(d.MX0000), t(d.TW0000), t(d.XTCS00), t(d.HXCS00), t(d.SZY000),
                  t(d.SSY000), RsBlob(d.BS0000), RsBlob(d.TGJC00), RsBlob(d.SYSJC0), RsBlob(d.ZDCLNR), onset, ghh,
                  knownVersion, knownVersion}});
        } else {
            updated = db.exec(
                {QStringLiteral("update YS_BRBQB0 set SZ0000=?,ST0000=?,MX0000=?,TW0000=?,XTCS00=?,HXCS00=?,"
                                "SZY000=?,SSY000=?,SFHC00='0',BS0000=?,TGJC00=?,ZDCLNR=?,FBRQ00=? where GHH000=?"
                                " and (CAST(? AS text) is null or %1=?) returning %1")
                     .arg(version),
                 {t(d.SZ0000), t(d.ST0000), t(d.MX0000), t(d.TW0000), t(d.XTCS00), t(d.HXCS00), t(d.SZY000),
                  t(d.SSY000), RsBlob(d.BS0000), RsBlob(d.TGJC00), RsBlob(d.ZDCLNR), onset, ghh, knownVersion,
                  knownVersion}});
        }
        // No returned row can also mean that the row exists with another version. The code below
        // tells the cases apart: the delete returns that row's version, and the comparison at the
        // end stops the save.
        if (updated.next())
            return updated.value(0).toString();
        // The row the modify meant is not there: the visit never had one (a follow-up
        // registration under YS_FZHBXSFZBL "Y" edits as a modify) or another workstation
        // deleted it meanwhile. An update of nothing would report a save and lose every
        // section typed, so the record is written as the visit's new row instead.
    }
    QString visitTime = d.dateDigits.trimmed();
    if (!RsValidVisitTime(visitTime))
        visitTime = db.scalar(QStringLiteral("select to_char(localtimestamp,'YYYYMMDDHH24MI')")).toString();
    // The visit's earlier row goes in the same unit as the new one: a failed save keeps it.
    // A row that is not the version the page read (one another copy of the program wrote
    // since) stops the save: the unit rolls back and puts it back.
    DbResult earlier = db.exec(
        {QStringLiteral("delete from YS_BRBQB0 where GHID00=? returning %1").arg(version), {visit.GHID00.toDb()}});
    // An empty doctor id is passed as an empty variant, because toLongLong would turn it into
    // doctor 0.
    const QVariant doctor =
        visit.doctorId.trimmed().isEmpty() ? QVariant() : QVariant(visit.doctorId.trimmed().toLongLong());
    DbResult inserted;
    // Placeholders are positional and mixed with literals, so a new column needs its place in the
    // column list, the values clause and the bound list alike. The new row draws a fresh BRBQID
    // from the sequence, whereas a successful modify keeps the old one. SFCZ00 is '1' for a first
    // visit and '0' for a follow-up.
    if (d.firstVisit) {
        inserted = db.exec(
            {QStringLiteral("insert into YS_BRBQB0 (ZS0000,SZ0000,ST0000,MX0000,TW0000,XTCS00,HXCS00,SZY000,SSY000,"
                            "BS0000,TGJC00,SYSJC0,ZDCLNR,GHID00,BRBQID,GHH000,SFCZ00,SFHC00,JZYS00,SJYS00,JZRQSJ,"
                            "CZRQ00,CZSJ00,JZYSXM,FBRQ00) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,"
                            "nextval('SQ_YS_BRBQB0_BRBQID'),?,'1','0',?,0,?,to_char(localtimestamp,'YYYYMMDD'),"
                            "to_char(localtimestamp,'HH24:MI:SS'),?,?) returning ") +
                 version,
             {complaint, t(d.SZ0000), t(d.ST0000), t(d.MX0000), t(d.TW0000), t(d.XTCS00), t(d.HXCS00), t(d.SZY000),
              t(d.SSY000), RsBlob(d.BS0000), RsBlob(d.TGJC00), RsBlob(d.SYSJC0), RsBlob(d.ZDCLNR), visit.GHID00.toDb(),
              ghh, doctor, visitTime, visit.empName, onset}});
    } else {
        inserted = db.exec(
            {QStringLiteral("insert into YS_BRBQB0 (SZ0000,ST0000,MX0000,TW0000,XTCS00,HXCS00,SZY000,SSY000,"
                            "BS0000,TGJC00,ZDCLNR,GHID00,BRBQID,GHH000,SFCZ00,SFHC00,JZYS00,SJYS00,JZRQSJ,CZRQ00,"
                            "CZSJ00,JZYSXM,FBRQ00) values (?,?,?,?,?,?,?,?,?,?,?,?,nextval('SQ_YS_BRBQB0_BRBQID'),?,"
                            "'0','0',?,0,?,to_char(localtimestamp,'YYYYMMDD'),to_char(localtimestamp,'HH24:MI:SS'),"
                            "?,?) returning ") +
                 version,
             {t(d.SZ0000), t(d.ST0000), t(d.MX0000), t(d.TW0000), t(d.XTCS00), t(d.HXCS00), t(d.SZY000), t(d.SSY000),
              RsBlob(d.BS0000), RsBlob(d.TGJC00), RsBlob(d.ZDCLNR), visit.GHID00.toDb(), ghh, doctor, visitTime,
              visit.empName, onset}});
    }
    // This has to follow the insert, since it marks the row just written. A modify that found its
    // row has already returned and leaves the mark alone.
    if (!WsParams.YS_YQBGBZSFKYXG)
        db.exec({QStringLiteral("update YS_BRBQB0 set YQBGBZ='1' where GHID00=? and exists (select 1 from YS_CRBDJ0"
                                " where MZID00=?)"),
                 {visit.GHID00.toDb(), visit.GHID00.toDb()}});
    // Looked at last, so that the statements above go to the server together.
    if (d.readVersion) {
        // If the page read version "57" and the deleted row returns "58", the save stops. If the
        // row was deleted elsewhere, nothing comes back, the loop does not run and the new row
        // stands.
        while (earlier.next())
            if (earlier.value(0).toString() != *d.readVersion)
                changedElsewhere();
    }
    return inserted.next() ? inserted.value(0).toString() : QString();
}

void WriteRecordRegistrationFlags(DbSession& db, const SaveVisitValues& visit, const RecordDraft& d)
{
    // The flags and the appointment are columns of one registration row: one update writes
    // them all, so that the save leaves one new version of the row, not one a column.
    QString set = QStringLiteral("SFLG00=?,SFZRZY=?");
    // The values must be appended in the order in which their question marks enter the set text;
    // GHID00 comes last because the where clause ends the statement.
    QVariantList values{d.observed ? QStringLiteral("Y") : QStringLiteral("N"),
                        d.admissionDay ? QStringLiteral("Y") : QStringLiteral("N")};
    const RecordAppointment& a = d.appointment;
    // While the panel is hidden neither appointment column is named, so a stored appointment
    // remains.
    if (a.panelVisible) {
        // A registration without an appointment keeps no kind (the column holds numbers) and
        // a blank day.
        const QVariant code =
            a.code.trimmed().isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(a.code.trimmed());
        if (a.index >= 0 && a.dateVisible) {
            set += QStringLiteral(",YYLBID=CAST(? AS numeric),YYKBRQ=?");
            values << code << RecordDateDigits(a.dateText);
        } else if (a.index >= 0) {
            // Here the day comes from the kind's count, which is bound once for the sign test and
            // once for the interval. On 20260307 a count of 7 stores "20260314" and -1 stores a
            // blank; an index beyond the list counts as 0 and stores today.
            const int days = a.index < int(a.flags.size()) ? a.flags.at(size_t(a.index)) : 0;
            set += QStringLiteral(",YYLBID=CAST(? AS numeric),YYKBRQ=CASE WHEN CAST(? AS integer)<0 THEN ' ' ELSE "
                                  "to_char(localtimestamp+make_interval(days=>CAST(? AS integer)),'YYYYMMDD') END");
            values << code << days << days;
        } else {
            // A visible panel without a kind clears both columns, whereas a hidden one leaves them
            // alone.
            set += QStringLiteral(",YYLBID=NULL,YYKBRQ=' '");
        }
    }
    values << visit.GHID00.toDb();
    db.exec({QStringLiteral("update SF_BRXXB0 set ") + set + QStringLiteral(" where GHID00=?"), values});
}

QString RecordPanelAddress(const PatientPanelValues& p)
{
    // With only the province filled in and a whole address present, the whole address wins,
    // because the city decides whether the parts are used.
    if (!p.city.trimmed().isEmpty() || p.fullAddress.trimmed().isEmpty())
        return p.province.trimmed() + p.city.trimmed() + p.county.trimmed() + p.village.trimmed();
    return p.fullAddress.trimmed();
}

void WriteRecordPatientPanel(DbSession& db, const SaveVisitValues& visit, const PatientPanelValues& p)
{
    const YesNoM mode = WsParams.YS_YSSFBJDZDXX;
    const QVariant patient = visit.BRID00.toDb();
    // The registration row is found by the padded registration number, the patient rows by BRID00,
    // so these changes apply to the patient beyond this visit.
    if (mode == YesNoM::Yes) {
        db.exec({QStringLiteral("update SF_BRXXB0 set ZDFF00=?,ZLFA00=? where GHH000=?"),
                 {p.ZDFF00, p.ZLFA00, PadKey(visit.GHH000.trimmed(), 12)}});
        db.exec({QStringLiteral("update BM_BRXXB0 set BRZY00=?,BRDH00=?,BRJTDZ=?,BRSZSF=?,BRSZS0=?,BRSZZ0=?,BRSZC0=?,"
                                "BRSZQY=? where BRID00=?"),
                 {p.occupation.trimmed(), p.phone.trimmed(), RecordPanelAddress(p), p.province.trimmed(),
                  p.city.trimmed(), p.county.trimmed(), p.village.trimmed(), QString::number(p.region), patient}});
        db.exec({QStringLiteral("update BM_BRXXB0 set SFYDY0=? where BRID00=?"),
                 {p.athlete ? QStringLiteral("Y") : QStringLiteral("N"), patient}});
    } else if (mode == YesNoM::M) {
        // In this mode the whole address is written as typed, without RecordPanelAddress, and the
        // columns of the separate parts stay untouched.
        db.exec({QStringLiteral("update BM_BRXXB0 set BRJTDZ=?,BRDH00=? where BRID00=?"),
                 {p.fullAddress.trimmed(), p.phone.trimmed(), patient}});
    }
}

// ---- the part ------------------------------------------------------------------------------

bool RecordSavePart::TakesPart(const SaveRun&) const
{
    // Flag 0 keeps the record out of the save. Of the other values, Write treats 1 as a modify and
    // the rest as a new row.
    return m_recordFlag() != 0;
}

bool RecordSavePart::CheckBeforeSave(SaveRun&)
{
    // Each attempt starts from an empty draft, so nothing of a refused or earlier save carries
    // over. That includes readVersion: the page must keep the version it gets through saved and
    // return it through collect, or the next save runs without the version check.
    m_draft = RecordDraft();
    m_composed.clear();
    if (collect)
        collect(m_draft);
    // The server's clock supplies today, so a wrong workstation date does not change which
    // appointments are accepted.
    const RecordField refused = CheckRecordDraft(m_draft, ServerNow().date(), phone ? phone() : QString());
    if (refused == RecordField::None)
        return true;
    if (focus)
        focus(refused);
    return false;
}

void RecordSavePart::Write(UnitOfWork&, SaveRun& run)
{
    DbSession& db = run.db();
    const SaveVisitValues& visit = run.visit();
    // Kept in a member because only AfterCommit may pass it on; until the commit this version can
    // still be rolled back.
    m_written = WriteRecordRow(db, visit, m_draft, m_recordFlag() == 1);
    WriteRecordRegistrationFlags(db, visit, m_draft);
    if (m_draft.patientPanel)
        WriteRecordPatientPanel(db, visit, *m_draft.patientPanel);
    if (WsParams.MZYS_ZLDSFXSSM == Yn::Yes) {
        try {
            // Working on a copy lets the visit's own ids replace those in the input without
            // changing the draft that saved receives later.
            RecordTextInput in = m_draft.composeInput;
            in.visitId = visit.GHID00.toDb();
            in.regNo = visit.GHH000;
            // The row just written, whether the text is stored already and the text's
            // reads go to the server together.
            DbResult recordRow = AskCaseRecord(db, in.visitId);
            DbResult stored = AskVisitRecordTextStored(db, in.visitId);
            QTextDocument text;
            AppendRecordText(text, ComposeRecordLines(db, in, recordRow));
            // The RTF stored here is kept as well, so the page receives the same bytes through
            // saved without composing the text again.
            m_composed = DocumentToRtf(text);
            StoreVisitRecordText(db, stored, in.visitId, visit.GHH000, visit.BRID00.toDb(), visit.doctorId, m_composed);
        } catch (const DbError& e) {
            // A text that cannot be composed or stored stops the whole save, the record row
            // included. Clearing first makes sure no text of a failed save is left in the member.
            m_composed.clear();
            throw SaveStopped(SaveStop::database(visit.windowCaption, e));
        }
    }
}

void RecordSavePart::AfterCommit(SaveRun&)
{
    // The page shows the version now stored: its next save writes over this one.
    m_draft.readVersion = m_written;
    if (saved)
        saved(m_draft, m_composed);
}

void DeleteVisitRecordRows(DbSession& db, const QString& GHH000)
{
    const QVariantList key{GHH000.trimmed()};
    // A table without a matching row deletes nothing and raises no error, so a visit whose text
    // was never composed takes the same path.
    db.exec({QStringLiteral("delete from YS_BRZDXX where GHH000=?"), key});
    db.exec({QStringLiteral("delete from YS_BRBQB0 where GHH000=?"), key});
    db.exec({QStringLiteral("delete from YS_BRBL00 where GHH000=?"), key});
}

int VisitTcmPrescriptionCount(DbSession& db, DbId GHID00)
{
    // Without a visit id there is nothing to count, and the query is spared.
    if (GHID00.isNone())
        return 0;
    return db
        .scalar({QStringLiteral("select count(*) from YS_CFXXB0 where GHID00=? and (YPDLBH='1' or YPDLBH='2')"),
                 {GHID00.toDb()}})
        .toInt();
}
