/*
 * Checks a report card entry, writes it and confirms it. The checks run by number in a fixed order
 * per layout and stop at the first refusal, some of them filling in the entry as they go. A write
 * locks the shown row, deletes it and inserts it anew with its flags in one unit of work, so a
 * refusal or error brings the old row back. Confirming starts with PrepareCardConfirmation, which
 * yields the confirmer's number that WriteConfirmedCard then writes. The entry's cardId changes
 * during a write and is put back when the write fails.
 */
#include "public_health/ReportCardSave.h"
#include "common/ReportCardOpening.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "db/Parameter.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "db/UnitOfWork.h"
#include "public_health/ReportCardStore.h"
#include "widgets/TfrmYS_UserCheck.h"

#include <optional>

namespace {

const QString kYoungPatientText = QStringLiteral("患者年龄如果小于14岁,那么患者家长姓名栏必填！");
const QString kWrongAgeText = QStringLiteral("患者年龄有误,请重新输入！");

// The result of one numbered check: passed, or refused with the control to focus (the
// message has been shown).
using TCheckStep = std::optional<CardCheck>;

// An empty message still refuses, just without a box. The focus names the control the card window
// should go to and may be empty.
TCheckStep CardRefusal(const QString& message, const QString& focus)
{
    if (!message.isEmpty())
        ShowWarning(message);
    return CardCheck{false, focus};
}

// An age is the whole number the edit holds; any other text (a fraction, a unit, blanks
// inside) is refused, since the card's age column takes a whole number only.
bool CardAgeNumber(const QString& text, int& age)
{
    // toInt fails on an empty text as well, so a blank age is refused here if no earlier check
    // caught it.
    bool ok = false;
    age = text.trimmed().toInt(&ok);
    if (!ok)
        ShowError(QStringLiteral("'") + text.trimmed() + QStringLiteral("'不是有效的整数！"));
    return ok;
}

bool AnyAgeUnit(const ReportCardEntry& e)
{
    return e.boxes[73] || e.boxes[74] || e.boxes[75];
}

// The actual age of a patient without birth date: only an age in years has the parent and
// range rules (old checks 13 and 14, new check 11).
TCheckStep CheckActualAgeRange(const ReportCardEntry& e)
{
    int age = 0;
    if (!CardAgeNumber(e.actualAge, age))
        return CardCheck{false, {}};
    // Box 73 marks an age in years. With age 8 and box 73 the parent's name is required; 8 with
    // box 74 or 75 passes. The number itself was checked above for whichever unit.
    if (!e.boxes[73])
        return std::nullopt;
    // The limits are exclusive: 13 needs a parent and 14 does not; 150 passes and 151 is refused.
    if (age < 14 && e.parent.trimmed().isEmpty())
        return CardRefusal(kYoungPatientText, QStringLiteral("EdtHEJZ"));
    if (age > 150)
        return CardRefusal(kWrongAgeText, QStringLiteral("Edt_SZNL"));
    return std::nullopt;
}

// Certain occupations require both the work unit and the phone, if CardOccupationChecked is on.
// The newer layout is judged by its ticked occupation boxes, the older one by the occupation's
// text.
TCheckStep CheckWorkUnitForOccupation(const ReportCardEntry& e)
{
    if (!WsParams.CardOccupationChecked)
        return std::nullopt;
    bool needed = false;
    if (e.newLayout) {
        for (int box : NewOccupationBoxesNeedingWorkUnit())
            needed = needed || e.boxes[size_t(box)];
    } else {
        needed = OldOccupationsNeedingWorkUnit().contains(e.occupation.trimmed());
    }
    if (!needed || (!e.workUnit.trimmed().isEmpty() && !e.phone.trimmed().isEmpty()))
        return std::nullopt;
    // One message covers both fields, and the focus picks the empty one. With both empty it goes
    // to the phone.
    return CardRefusal(QStringLiteral("当病人职业为幼托儿童，散居儿童，学生，教师，医务人员，工人，民工，干部职员时，"
                                      "工作单位、联系电话必须填写！"),
                       e.phone.trimmed().isEmpty() ? QStringLiteral("EdtLXDH") : QStringLiteral("EdtGZDW"));
}

// The older layout's checks by their numbers.
TCheckStep OldCardCheck(DbSession* db, ReportCardEntry& e, int n)
{
    // The numbers are keys for the order lists below and for NewCardCheck, so renumbering a case
    // means changing those too. A number without a case passes.
    switch (n) {
    case 1:
        if (e.name.trimmed().isEmpty())
            return CardRefusal(QStringLiteral("患者姓名不能为空"), QStringLiteral("EcbHZXM"));
        break;
    case 2:
        if (e.sex.trimmed().isEmpty())
            return CardRefusal(QStringLiteral("性别不能为空"), QStringLiteral("EcbXB"));
        break;
    case 3:
        if (e.birthKnown && e.age.trimmed().isEmpty())
            return CardRefusal(QStringLiteral("年龄不能为空"), QStringLiteral("EdtNL"));
        break;
    case 4:
        if (e.phone.trimmed().isEmpty())
            return CardRefusal(QStringLiteral("联系电话不能为空"), QStringLiteral("EdtLXDH"));
        break;
    case 5:
        if (!e.birthKnown && (e.actualAge.trimmed().isEmpty() || !AnyAgeUnit(e)))
            return CardRefusal(QStringLiteral("在病人出生日期不详的情况，请输入实足年龄以及年龄单位！"),
                               QStringLiteral("Edt_SZNL"));
        break;
    case 6:
        if (e.occupation.trimmed().isEmpty())
            return CardRefusal(QStringLiteral("职业不能为空"), QStringLiteral("EcbZY"));
        break;
    case 7:
        if (e.origin.trimmed().isEmpty())
            return CardRefusal(QStringLiteral("必须填写病人属于哪个区域！"), QStringLiteral("EcbBRSY"));
        break;
    case 8:
        if (e.diseaseName.trimmed().isEmpty())
            return CardRefusal(QStringLiteral("疾病名称不能为空"), QStringLiteral("EdtJBMC"));
        break;
    case 9:
        // Without a session, as in a confirmation, the duplicate check is left out.
        // CheckDuplicateCard has already shown its message, so the refusal here is silent.
        if (db && !CheckDuplicateCard(*db, e))
            return CardCheck{false, {}};
        break;
    case 10:
        if (!IdentityNumberLengthValid(e.identityNo))
            return CardRefusal(QStringLiteral("身份证不合法"), QStringLiteral("EdtSFZH"));
        break;
    case 11: {  // 11 and 12: the age of a known birth date; 13 and 14 the actual age
        // One case covers both situations: the known birth date is judged by the age field, the
        // unknown one by the actual age. That is why the order list goes from 11 straight to 15.
        if (e.birthKnown) {
            int age = 0;
            if (!CardAgeNumber(e.age, age))
                return CardCheck{false, {}};
            if (age < 14 && e.parent.trimmed().isEmpty())
                return CardRefusal(kYoungPatientText, QStringLiteral("EdtHEJZ"));
            if (age > 150)
                return CardRefusal(kWrongAgeText, QStringLiteral("EdtNL"));
            return std::nullopt;
        }
        return CheckActualAgeRange(e);
    }
    case 15:
        // The focus goes to the province whichever of the four parts is missing.
        if (e.province.trimmed().isEmpty() || e.city.trimmed().isEmpty() || e.county.trimmed().isEmpty() ||
            e.township.trimmed().isEmpty())
            return CardRefusal(QStringLiteral("现住地址到'乡镇'之前的数据必须填写！"), QStringLiteral("EcbSheng"));
        break;
    case 16:
        if (!HasDiseaseChosen(e))
            return CardRefusal(NoDiseaseChosenText(), {});
        break;
    case 17:
        return CheckWorkUnitForOccupation(e);
    default:
        break;
    }
    return std::nullopt;
}

// The newer layout's checks by their numbers.
TCheckStep NewCardCheck(DbSession* db, ReportCardEntry& e, int n)
{
    // These numbers are the newer layout's own. Shared checks are called by their older numbers: 3
    // here is the older 5, 7 is 10, 12 is 15, 13 is 9 and 14 is 16. A change to one of those cases
    // affects both layouts.
    switch (n) {
    case 1:
    case 2:
        return OldCardCheck(db, e, n);
    case 3:
        return OldCardCheck(db, e, 5);
    case 4:
        if (e.origin.trimmed().isEmpty())
            return CardRefusal(QStringLiteral("必须选择病人属于哪个区域！"), {});
        break;
    case 5:
        if (e.caseClass.trimmed().isEmpty())
            return CardRefusal(QStringLiteral("病历分类不能为空！"), {});
        break;
    case 6:
        if (e.caseCourse.trimmed().isEmpty())
            e.caseCourse = QStringLiteral("未分类");
        break;
    case 7:
        return OldCardCheck(db, e, 10);
    case 8:
        // The birth-date change: with a known birth date the actual age goes, and the age
        // is worked out again while the name is the patient's own.
        if (e.birthKnown) {
            e.actualAge.clear();
            e.boxes[73] = e.boxes[74] = e.boxes[75] = false;
            // When the name was not taken from the first item, the age stays as typed, since the
            // birth date is not used to work it out.
            if (e.nameIsFirstItem)
                e.age = QString::number(CardAgeYears(e.birthDate, ServerNow().date()));
            // Can be reached only when the age was not worked out above, because a computed age is
            // not empty. The refusal carries neither message nor focus.
            if (e.age.trimmed().isEmpty())
                return CardCheck{false, {}};
        }
        break;
    case 9:
    case 10:
        // Both numbers parse the age; 9 then applies the parent rule and 10 the upper limit. As 9
        // runs first, a text that is not a number is already refused there.
        if (e.birthKnown) {
            int age = 0;
            if (!CardAgeNumber(e.age, age))
                return CardCheck{false, {}};
            if (n == 9 && age < 14 && e.parent.trimmed().isEmpty())
                return CardRefusal(kYoungPatientText, QStringLiteral("EdtHEJZ"));
            if (n == 10 && age > 150)
                return CardRefusal(kWrongAgeText, {});
        }
        break;
    case 11:
        if (!e.birthKnown)
            return CheckActualAgeRange(e);
        break;
    case 12:
        return OldCardCheck(db, e, 15);
    case 13:
        return OldCardCheck(db, e, 9);
    case 14:
        return OldCardCheck(db, e, 16);
    case 15: {
        QString text = e.occupation;
        // The boxes are checked against a copy of the occupation, and what comes back in it is
        // written to the entry whether the check passes or not.
        if (!CheckOccupationBoxes(e.boxes, e.otherOccupation, text)) {
            e.occupation = text;
            return CardRefusal(QStringLiteral("患者职业必须选择并且只能选择一种，请修正！"), {});
        }
        e.occupation = text;
        break;
    }
    case 16:
        return CheckWorkUnitForOccupation(e);
    default:
        break;
    }
    return std::nullopt;
}

// Runs the checks in the given order and returns the first refusal, so the user sees one problem
// at a time. Later steps do not run then, including those that fill in the entry.
CardCheck RunCardChecks(DbSession* db, ReportCardEntry& e, std::initializer_list<int> order)
{
    for (int n : order) {
        const TCheckStep step = e.newLayout ? NewCardCheck(db, e, n) : OldCardCheck(db, e, n);
        if (step)
            return *step;
    }
    return {};
}

// The message a card write failed with.
QString CardErrorText(const std::exception& e)
{
    // A DbError carries its text as a QString; other exceptions give bytes, which are read as
    // UTF-8.
    if (const auto* d = dynamic_cast<const DbError*>(&e))
        return d->text();
    return QString::fromUtf8(e.what());
}

// The once-per-patient refusal's text, empty when the card may be written.
QString OncePerPatientRefusal(DbSession& db, const ReportCardEntry& e)
{
    // If no disease is set to once per patient, the counting queries are skipped.
    if (!AnyOncePerPatientDisease(db))
        return {};
    static const struct {
        int box;
        const char* text;
    } diseases[] = {
        {4, "此病人\"艾滋病\"已经登记过了"},
        {7, "此病人\"乙肝\"已经登记过了"},
        {25, "此病人\"肺结核\"已经登记过了"},
        {64, "此病人\"梅毒\"已经登记过了"},
    };
    // Looks at ticked boxes alone, and the first one with a card already stored decides the text.
    // The count includes whatever is in the table at that moment, so SaveReportCard calls this
    // after deleting the card's own row.
    for (const auto& d : diseases)
        if (e.boxes[size_t(d.box)] && CardsWithOncePerPatientBox(db, e.patientId, d.box) > 0)
            return QString::fromUtf8(d.text);
    return {};
}

QString CardYmd(const QDate& d)
{
    // An invalid date gives an empty text.
    return d.toString(QStringLiteral("yyyyMMdd"));
}

QString CardHms(const QTime& t)
{
    return t.toString(QStringLiteral("HH:mm:ss"));
}

// W5: the number of the card on screen, or a new one for a new card.
QString CardNumberToWrite(DbSession& db, const ReportCardEntry& e)
{
    // A rewritten card keeps its number, which together with the visit identifies its row. A new
    // one takes the next sequence value padded to seven digits, for example 42 as "0000042".
    if (!e.shownCardNo.trimmed().isEmpty())
        return e.shownCardNo.trimmed();
    return StrLpad(QString::number(GetSeqNextVal(db, QStringLiteral("SQ_CR_CRBDJ0_KPBH00"))), QStringLiteral("0"), 7);
}

// The card on screen, locked in the unit that rewrites it: true when another desk has
// confirmed it since it was read (a confirmed card is never rewritten: its confirmation
// and confirmer stay as they are). Nothing for a new card.
bool ShownCardConfirmedUnderLock(DbSession& db, const ReportCardEntry& e)
{
    if (e.shownCardNo.trimmed().isEmpty())
        return false;
    // FOR UPDATE holds the row until the unit of work ends, so no other desk can confirm it
    // between this look and the delete. The call must therefore be made inside the same unit as
    // the rewrite.
    const DbResult r =
        db.exec({QStringLiteral("SELECT SFQR00 FROM YS_CRBDJ0 WHERE MZID00=? and trim(KPBH00)=? FOR UPDATE"),
                 {NumberOrNull(e.visitId), e.shownCardNo.trimmed()}});
    for (int i = 0; i < r.size(); ++i)
        if (r.valueAt(i, 0).toString().trimmed() == QLatin1String("Y"))
            return true;
    return false;
}

// W6: the row of the card on screen goes (nothing for a new card).
void DeleteShownCard(DbSession& db, const ReportCardEntry& e)
{
    // The row is deleted and inserted again instead of updated. Run this inside a unit of work, so
    // that a rollback can restore it.
    db.exec({QStringLiteral("Delete from YS_CRBDJ0 WHERE MZID00=? and trim(KPBH00)=?"),
             {NumberOrNull(e.visitId), e.shownCardNo.trimmed()}});
}

// W9 and W10: the row of the card under its id, then its disease flags.
void InsertCardRow(DbSession& db, const ReportCardEntry& e, const QString& cardNo)
{
    // The reporter's staff number is written only when the card shows a reporter; otherwise the
    // column gets a null typed as a number.
    const QVariant reporter = e.reporter.trimmed().isEmpty() ? QVariant() : NumberOrNull(e.reporterStaffNo);
    const QVariant noNumber(QMetaType(QMetaType::LongLong));
    // The values are bound by position, so their order must follow the column list below. An
    // unknown birth date is stored as "18991231", and the death date is empty unless the patient
    // is marked dead.
    QVariantList v{
        e.cardId.toDb(),
        NumberOrNull(e.visitId),
        e.patientId,
        e.name.trimmed(),
        e.sex.trimmed(),
        e.birthKnown ? CardYmd(e.birthDate) : QStringLiteral("18991231"),
        e.identityNo.trimmed(),
        e.workUnit.trimmed(),
        e.phone.trimmed(),
        e.province.trimmed(),
        e.city.trimmed(),
        e.county.trimmed(),
        e.township.trimmed(),
        e.fullAddress.trimmed(),
        e.occupation.trimmed(),
        e.parent.trimmed(),
        e.origin.trimmed(),
        CardYmd(e.onsetDate),
        CardYmd(e.diagnosisDate),
        CardHms(e.diagnosisTime),
        CardHms(e.fillTime),
        e.dead ? CardYmd(e.deathDate) : QString(),
        e.caseClass.trimmed(),
        e.caseCourse.trimmed(),
        reporter.isValid() ? reporter : noNumber,
        CardYmd(e.reportDate),
        e.diseaseName.trimmed(),
        e.closeContact.trimmed(),
        e.remark.trimmed(),
        Login().CurEmpNo,
        NumberOrNull(e.diagnosisId),
        cardNo,
        e.cardKind.trimmed(),
        e.otherDiseases.trimmed(),
        e.correctedName.trimmed(),
        e.withdrawReason.trimmed(),
        e.village,
        e.houseNo,
        e.actualAge.trimmed(),
    };
    // 41 columns are filled by 39 bound values: 30 up to CZY000, then CZRQ00 and CZSJ00 from the
    // server's clock without a parameter, then the last nine. A new column must be added to the
    // names, the placeholders and the value list at the same place.
    QString columns = QStringLiteral(
        "DJID00,MZID00,brid00,HZXM00,BRXB00,BRCSRQ,SFZH00,TYDWMC,BRLXDH,DZSF00,DZDJS0,DZXQ00,DZXZJD,BRLXDZ,BRZY00,"
        "HEJZXM,BRLS00,FBRQ00,ZDRQ00,ZDSJ00,TKSJ00,SWRQ00,BLFL01,BLFL02,TKYS00,TKRQ00,JBMC00,JCZCR0,BZ0000,CZY000,"
        "CZRQ00,CZSJ00,ZDXXID,KPBH00,KPLX00,QTCRB0,DZJBMC,TKYY00,DZC000,DZMPH0,BRSZNL");
    // The values up to CZY000, the server's date and time of the write, then the rest.
    QString values = QStringLiteral("?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,"
                                    "to_char(localtimestamp,'YYYYMMDD'),to_char(localtimestamp,'HH24:MI:SS'),"
                                    "?,?,?,?,?,?,?,?,?");
    // The newer layout adds two columns, extending names, placeholders and values together: 43
    // columns with 41 bound values.
    if (e.newLayout) {
        columns += QStringLiteral(",BGDWMC,BGDWDH");
        values += QStringLiteral(",?,?");
        v << e.reportingUnit.trimmed() << e.reportingUnitPhone.trimmed();
    }
    db.exec({QStringLiteral("Insert into YS_CRBDJ0(") + columns + QStringLiteral(") values (") + values + u')', v});

    // A second statement fills the flags of boxes 1 to kLastFlagBox, unticked ones included. The
    // two key values must come after the flags, because the where clause follows the set list.
    QStringList sets;
    QVariantList flags;
    for (int box = 1; box <= kLastFlagBox; ++box) {
        sets << CardFlagName(box) + QStringLiteral("=?");
        flags << BoolToStr(e.boxes[size_t(box)]);
    }
    flags << NumberOrNull(e.visitId) << cardNo;
    db.exec({QStringLiteral("update YS_CRBDJ0 set ") + sets.join(u',') +
                 QStringLiteral(" WHERE MZID00=? and trim(KPBH00)=?"),
             flags});
}

// Sets the mark that ShownCardConfirmedUnderLock looks for. It must follow InsertCardRow in the
// same unit: the insert does not name SFQR00 or QRR000, and there is no row to update before it.
void MarkCardConfirmed(DbSession& db, const ReportCardEntry& e, const QString& cardNo, int confirmer)
{
    db.exec({QStringLiteral("UPDATE YS_CRBDJ0 SET SFQR00='Y',QRR000=? WHERE MZID00=? and trim(KPBH00)=?"),
             {confirmer, NumberOrNull(e.visitId), cardNo}});
}

}  // namespace

bool HasDiseaseChosen(const ReportCardEntry& e)
{
    // Not every flag is a disease, so IsDiseaseBox filters the boxes. A disease typed as free text
    // counts as well.
    for (int box = 1; box <= kLastFlagBox; ++box)
        if (IsDiseaseBox(box) && e.boxes[size_t(box)])
            return true;
    return !e.otherDiseases.trimmed().isEmpty();
}

CardCheck CheckReportCardForSave(DbSession& db, ReportCardEntry& e)
{
    // The order decides which problem is reported first. In the newer list, 6, 8 and 15 can also
    // change the entry, so what is stored depends on them having run.
    if (e.newLayout)
        return RunCardChecks(&db, e, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    return RunCardChecks(&db, e, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 15, 16, 17});
}

CardCheck CheckReportCardForConfirmation(ReportCardEntry& e)
{
    // The shorter lists leave out the duplicate check (9 in the older numbering, 13 in the newer),
    // so a null session is enough. The entry is still writable because steps 6 and 15 of the newer
    // layout fill it in.
    if (e.newLayout)
        return RunCardChecks(nullptr, e, {2, 3, 4, 5, 6, 12, 15});
    return RunCardChecks(nullptr, e, {2, 3, 5, 6, 7, 8, 15});
}

// Compares the card with the patient's latest confirmed card for the same disease; true means the
// save may go on. Without a patient, a disease name or an earlier card there is nothing to compare
// and nothing is shown.
bool CheckDuplicateCard(DbSession& db, const ReportCardEntry& e)
{
    const QString disease = e.diseaseName.trimmed();
    if (e.patientId <= 0 || disease.isEmpty())
        return true;
    const std::optional<QString> earlier = LatestConfirmedCardDate(db, e.patientId, disease);
    if (!earlier)
        return true;
    const bool duplicate =
        IsDuplicateCard(*earlier, e.diagnosisDate, IsOncePerPatientDisease(db, disease), CardWindowIs365Days());
    // The user hears of the earlier card in both cases; the text differs, and only a duplicate
    // stops the save.
    ShowMsgBox(DuplicateSaveText(*earlier, duplicate), IMessageBoxes::Plain);
    return !duplicate;
}

// The same rule that SaveReportCard applies inside its unit of work, here on its own with its
// message. Here the count sees the table as it stands, with no row deleted first.
bool CheckOncePerPatient(DbSession& db, const ReportCardEntry& e)
{
    const QString refusal = OncePerPatientRefusal(db, e);
    if (refusal.isEmpty())
        return true;
    ShowWarning(refusal);
    return false;
}

// Decides like CheckDuplicateCard but has no result: it informs and blocks nothing.
void ShowDuplicateCardNotice(DbSession& db, qint64 patientId, const QString& disease, const QDate& diagnosisDate)
{
    const QString name = disease.trimmed();
    if (patientId <= 0 || name.isEmpty())
        return;
    const std::optional<QString> earlier = LatestConfirmedCardDate(db, patientId, name);
    if (!earlier)
        return;
    const bool duplicate =
        IsDuplicateCard(*earlier, diagnosisDate, IsOncePerPatientDisease(db, name), CardWindowIs365Days());
    ShowMsgBox(DuplicateNoticeText(*earlier, duplicate), IMessageBoxes::Plain);
}

// Writes the entry as a new row, replacing the shown one. On Saved, the entry's cardId and cardNo
// hold what was stored; in the other outcomes the table is as before and cardNo is untouched.
CardWrite SaveReportCard(DbSession& db, ReportCardEntry& e, QString& cardNo)
{
    const DbId previousId = e.cardId;
    QString refusal;
    bool needsAttachedCard = false;
    try {
        UnitOfWork uow(db);
        // Comes first, so that the lock is held before anything is deleted.
        if (ShownCardConfirmedUnderLock(db, e))
            refusal = QStringLiteral("报告已确认不能修改！");
        const QString number = refusal.isEmpty() ? CardNumberToWrite(db, e) : QString();
        if (refusal.isEmpty()) {
            DeleteShownCard(db, e);
            // Checked after the delete so the card's own row does not count: saving a patient's
            // single hepatitis card again finds 0 cards instead of 1.
            refusal = OncePerPatientRefusal(db, e);
        }
        if (refusal.isEmpty()) {
            // With attached cards switched on, a link makes the report card take the id under
            // which its attached card is stored. Box 7 without a link stops the save with nothing
            // written. In the remaining cases a fresh id is drawn, even for a card that is being
            // rewritten.
            if (WsParams.CR_YGCRBSFBTFK && !e.attachedCardLink.trimmed().isEmpty()) {
                e.cardId = DbId::fromText(e.attachedCardLink);
            } else if (WsParams.CR_YGCRBSFBTFK && e.boxes[7]) {
                needsAttachedCard = true;
            } else {
                e.cardId = DbId(GetSeqNextVal(db, QStringLiteral("SQ_YS_CRBDJ0_DJID00")));
            }
        }
        if (refusal.isEmpty() && !needsAttachedCard) {
            InsertCardRow(db, e, number);
            if (WsParams.CardConfirmedAtSave)
                MarkCardConfirmed(db, e, number, Login().CurEmpNo);
            uow.commit();
            // Set after the commit, so the caller does not get a number for a row that was not
            // stored.
            cardNo = number;
        }
        // A refusal leaves the unit here: the deleted row is back before anything is said.
    } catch (const std::exception& ex) {
        // The id may already have been replaced by the link or a new sequence value; the entry
        // must go back to the id of the row that still stands.
        e.cardId = previousId;
        ShowWarning(QStringLiteral("保存失败! ") + CardErrorText(ex));
        return CardWrite::Failed;
    }
    // The unit of work has ended by now, so no row lock is held while the message box waits for
    // the user.
    if (!refusal.isEmpty()) {
        ShowWarning(refusal);
        return CardWrite::Refused;
    }
    if (needsAttachedCard) {
        ShowWarning(QStringLiteral("乙肝病人必须填写附卡登记！"));
        return CardWrite::NeedsAttachedCard;
    }
    if (!WsParams.YS_YQBGBZSFKYXG) {
        // The card is stored: a failure here concerns the visit's record only, and the
        // card window must go on showing the card it saved.
        try {
            // A unit of its own, as the card's is already committed: undoing this update cannot
            // undo the card.
            UnitOfWork mark(db);
            db.exec({QStringLiteral("Update ys_brbqb0 set yqbgbz='1' where ghid00=?"), {NumberOrNull(e.visitId)}});
            mark.commit();
        } catch (const std::exception& ex) {
            ShowWarning(QStringLiteral("传染病报告卡已保存，但病历的疫情报告标志没有写上! ") + CardErrorText(ex));
        }
    }
    return CardWrite::Saved;
}

// Rewrites the card from the screen as SaveReportCard does and marks it confirmed in the same
// unit, so content and confirmation are stored together or not at all. The confirmer is the person
// passed in, who may differ from the login. The once-per-patient rule is not applied here.
CardWrite WriteConfirmedCard(DbSession& db, ReportCardEntry& e, int confirmerNo, QString& cardNo)
{
    const DbId previousId = e.cardId;
    try {
        UnitOfWork uow(db);
        // A second confirmer, or one that confirmed since this card was read, finds it
        // confirmed here and leaves it as the first one left it.
        if (ShownCardConfirmedUnderLock(db, e)) {
            // Rolled back explicitly because the unit is still alive in this block: the row lock
            // is released before the message box waits.
            uow.rollback();
            ShowWarning(QStringLiteral("报告已确认,无需再次确认！"));
            return CardWrite::Refused;
        }
        const QString number = CardNumberToWrite(db, e);
        DeleteShownCard(db, e);
        // The same choice of id as in SaveReportCard, so the link to a stored attached card
        // survives the confirmation.
        if (WsParams.CR_YGCRBSFBTFK && !e.attachedCardLink.trimmed().isEmpty())
            e.cardId = DbId::fromText(e.attachedCardLink);
        else
            e.cardId = DbId(GetSeqNextVal(db, QStringLiteral("SQ_YS_CRBDJ0_DJID00")));
        InsertCardRow(db, e, number);
        MarkCardConfirmed(db, e, number, confirmerNo);
        uow.commit();
        cardNo = number;
    } catch (const std::exception& ex) {
        e.cardId = previousId;
        ShowWarning(QStringLiteral("确认失败! ") + CardErrorText(ex));
        return CardWrite::Failed;
    }
    ShowMsgBox(QStringLiteral("确认成功!"), IMessageBoxes::Plain);
    return CardWrite::Saved;
}

// Decides whether this card may be confirmed and by whom, before WriteConfirmedCard is called.
// confirmerNo is set at the very end, so it is meaningful only when the result is true. The
// passed-in rowConfirmed may be out of date, which is why the write looks again under a lock.
bool PrepareCardConfirmation(DbSession& db, DbSession& journal, ReportCardEntry& e, const QString& rowConfirmed,
                             const QString& rowOperator, int& confirmerNo, QString& focus)
{
    focus.clear();
    if (rowConfirmed.trimmed() == QLatin1String("Y")) {
        ShowWarning(QStringLiteral("报告已确认,无需再次确认！"));
        return false;
    }
    const bool userHoldsRight = HoldsCardConfirmRight(db, Login().CurEmpNo);
    const QString op = rowOperator.trimmed();
    // A row without an operator is a diagnosis without a card: nothing to confirm.
    if (op.isEmpty())
        return false;
    // With login 12, a row of operator "12" goes on at once. A row of operator "15" needs
    // CardConfirmOwnDoctorOnly off and the confirm right held by 12.
    if (op != QString::number(Login().CurEmpNo)) {
        const bool othersMay = !WsParams.CardConfirmOwnDoctorOnly;
        if (!(othersMay && userHoldsRight)) {
            ShowWarning(QStringLiteral("非本医生不能进行确认！"));
            return false;
        }
    }
    const CardCheck check = CheckReportCardForConfirmation(e);
    if (!check.ok) {
        // A failed check has shown its own message; here just the control to focus is passed on.
        focus = check.focus;
        return false;
    }
    QString name;
    int empNo = 0;
    // The person who identifies here need not be the one logged in, and it is this person's number
    // that is stored as confirmer.
    if (!CheckStaffIdentity(db, journal, QStringLiteral("身份验证"), QStringLiteral("确认人"), name, empNo))
        return false;
    // The right is checked for the identified person, whoever is logged in. This also covers the
    // login's own rows, for which the right was not required above.
    if (!HoldsCardConfirmRight(db, empNo)) {
        ShowInfo(QStringLiteral("对不起，您无确认权限！"));
        return false;
    }
    confirmerNo = empNo;
    return true;
}
