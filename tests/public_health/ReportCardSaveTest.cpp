// The report card's checks, write and confirmation as rules over the entry: the refusals
// of both layouts in their order, the row written with every value bound, card numbers
// and ids, the attached-card and once-per-patient refusals, the duplicate rule, the
// immediate confirmation, the marking of the visit, and a failed write.
#include "CardFixture.h"
#include "public_health/ReportCardSave.h"
#include "support/ConcurrentChange.h"
#include "widgets/TfrmYS_UserCheck.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

// The tests call the check, the save and the confirmation directly, without the card's window.
// Each starts from validEntry and spoils or changes a little, so a refusal can be put down to that
// one change.
class ReportCardSaveTest : public CardFixture {
protected:
    void SetUp() override
    {
        CardFixture::SetUp();
        patient(610001, "陈晓明");
        visit(710001, 610001);
    }

    // A card that passes every check of its layout.
    ReportCardEntry validEntry(bool newLayout)
    {
        // Field by field the entry satisfies the checks of the chosen layout. The common part
        // comes first, and the branches at the end fill what the layouts hold differently.
        ReportCardEntry e;
        e.newLayout = newLayout;
        e.name = u("陈晓明");
        e.sex = u("男");
        // A known birth date makes the actual age and its unit unnecessary; tests that clear this
        // flag have to supply both.
        e.birthKnown = true;
        e.birthDate = QDate(1980, 1, 1);
        e.age = u("44");
        e.identityNo = u("350102198001010018");
        e.workUnit = u("安宁机械厂");
        e.phone = u("13800000001");
        e.province = u("Tarnholm省");
        e.city = u("清河市");
        e.county = u("城关镇");
        e.township = u("东街社区");
        // The blanks are deliberate: the village must be stored exactly as typed.
        e.village = u(" 三村 ");
        e.houseNo = u("5号");
        e.fullAddress = u("Tarnholm省清河市城关镇东街社区三村5号");
        e.onsetDate = serverDate(-3);
        e.diagnosisDate = serverDate();
        e.diagnosisTime = QTime(9, 40, 5);
        e.fillTime = QTime(10, 1, 2);
        e.reportDate = serverDate();
        e.reporter = u("张明");
        e.reporterStaffNo = u("1001");
        e.diseaseName = u("肺结核");
        e.closeContact = u("0");
        // Boxes 25 and 26 mark the disease, and at least one disease box or the other-disease text
        // is needed for a save.
        e.boxes[25] = e.boxes[26] = true;
        e.visitId = u("710001");
        e.patientId = 610001;
        // The newer layout takes the occupation from a ticked box and carries a reporting unit;
        // the older one takes the occupation as text.
        if (newLayout) {
            e.origin = u("本县区");
            e.caseClass = u("临床诊断病例");
            e.caseCourse = u("急性");
            e.cardKind = u("初次报告");
            e.boxes[100] = true;  // 工人
            e.reportingUnit = u("Tarnholm省人民医院");
            e.reportingUnitPhone = u("0591-8888");
        } else {
            e.origin = u("本县区");
            e.occupation = u("工人");
            e.caseClass = u("临床诊断病例");
            e.caseCourse = u("未分类");
            e.cardKind = u("1.初步报告");
        }
        return e;
    }

    // The entry is passed by reference because a save writes the new card id into it, and later
    // saves of the same entry build on that. Returns the card number the save handed out.
    QString save(ReportCardEntry& e, CardWrite expected = CardWrite::Saved)
    {
        QString number;
        EXPECT_EQ(int(SaveReportCard(db, e, number)), int(expected));
        return number;
    }
    // Counts the whole table, not one visit, so it also notices a row written for a wrong visit.
    int cards() { return db.scalar("SELECT count(*) FROM YS_CRBDJ0").toInt(); }
    // The name goes into the statement as it stands, so a caller can pass an expression such as
    // SWRQ00 IS NULL. The row is sought under visit 710001 only; cards of other visits are not
    // found.
    QString column(const char* name, const QString& cardNo)
    {
        return cell(QStringLiteral("SELECT %1 FROM YS_CRBDJ0 WHERE MZID00=710001 AND KPBH00=?").arg(QLatin1String(name)),
                    {cardNo});
    }
};

// Runs the older layout against refusals first and then against entries just inside the limits, so
// both sides of each age limit are covered.
TEST_F(ReportCardSaveTest, OlderLayoutRefusesInItsOrder)
{
    // One spoiled field with the warning and the control that should receive the focus. A null
    // message means the long text about no disease being chosen.
    struct Case {
        const char* what;
        std::function<void(ReportCardEntry&)> change;
        const char* message;  // a warning
        const char* focus;
    };
    // Without a parent's name age 13 is refused and 14 passes; 150 passes and 151 is refused. For
    // an unknown birth date the same limits go by the actual age when box 73, years, is ticked. A
    // blank name or township counts as missing.
    const Case cases[] = {
        {"name", [](auto& e) { e.name = u("  "); }, "患者姓名不能为空", "EcbHZXM"},
        {"sex", [](auto& e) { e.sex.clear(); }, "性别不能为空", "EcbXB"},
        {"age", [](auto& e) { e.age.clear(); }, "年龄不能为空", "EdtNL"},
        {"phone", [](auto& e) { e.phone.clear(); }, "联系电话不能为空", "EdtLXDH"},
        {"actual age", [](auto& e) { e.birthKnown = false; e.actualAge = u("3"); },
         "在病人出生日期不详的情况，请输入实足年龄以及年龄单位！", "Edt_SZNL"},
        {"occupation", [](auto& e) { e.occupation.clear(); }, "职业不能为空", "EcbZY"},
        {"origin", [](auto& e) { e.origin.clear(); }, "必须填写病人属于哪个区域！", "EcbBRSY"},
        {"disease", [](auto& e) { e.diseaseName.clear(); }, "疾病名称不能为空", "EdtJBMC"},
        {"identity", [](auto& e) { e.identityNo = u("3501021980010100"); }, "身份证不合法", "EdtSFZH"},
        {"age 13", [](auto& e) { e.age = u("13"); }, "患者年龄如果小于14岁,那么患者家长姓名栏必填！", "EdtHEJZ"},
        {"age 151", [](auto& e) { e.age = u("151"); }, "患者年龄有误,请重新输入！", "EdtNL"},
        {"actual 13 years",
         [](auto& e) { e.birthKnown = false; e.actualAge = u("13"); e.boxes[73] = true; },
         "患者年龄如果小于14岁,那么患者家长姓名栏必填！", "EdtHEJZ"},
        {"actual 151 years",
         [](auto& e) { e.birthKnown = false; e.actualAge = u("151"); e.boxes[73] = true; },
         "患者年龄有误,请重新输入！", "Edt_SZNL"},
        {"township", [](auto& e) { e.township = u(" "); }, "现住地址到'乡镇'之前的数据必须填写！", "EcbSheng"},
        {"disease box", [](auto& e) { e.boxes[25] = e.boxes[26] = false; e.boxes[73] = true; }, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh entry for each case, so one spoiled field cannot carry over into the next.
        ReportCardEntry e = validEntry(false);
        c.change(e);
        const CardCheck check = CheckReportCardForSave(db, e);
        EXPECT_FALSE(check.ok);
        EXPECT_EQ(s(check.focus), c.focus);
        boxes.expectOne(IMessageBoxes::Warning, c.message ? u(c.message) : NoDiseaseChosenText());
    }
    // Accepted: age 14 without a parent, 150, 5 months without a parent, the other-disease
    // text alone, an empty identity number.
    const std::function<void(ReportCardEntry&)> fine[] = {
        [](auto& e) { e.age = u("14"); },
        [](auto& e) { e.age = u("150"); },
        [](auto& e) { e.birthKnown = false; e.actualAge = u("5"); e.boxes[74] = true; },
        [](auto& e) { e.boxes[25] = e.boxes[26] = false; e.otherDiseases = u("布氏杆菌病"); },
        [](auto& e) { e.identityNo.clear(); },
    };
    // Five months is below 14 as a number, yet it needs no parent: the unit box 74 keeps it from
    // being read as years.
    for (const auto& change : fine) {
        ReportCardEntry e = validEntry(false);
        change(e);
        EXPECT_TRUE(CheckReportCardForSave(db, e).ok);
    }
    EXPECT_EQ(boxes.pending(), 0u);
    // An age that is no whole number is refused before anything is written.
    ReportCardEntry e = validEntry(false);
    e.birthKnown = false;
    // The text reaches the conversion to a whole number, and the answer is an error box instead of
    // one of the field warnings.
    e.actualAge = u("1.5");
    e.boxes[73] = true;
    EXPECT_FALSE(CheckReportCardForSave(db, e).ok);
    boxes.expectOne(IMessageBoxes::Error, u("'1.5'不是有效的整数！"));
}

// The newer layout reckons the age itself and insists on exactly one occupation box. Several of
// its refusals name no control to focus, which the empty texts in the table stand for.
TEST_F(ReportCardSaveTest, NewerLayoutRefusesInItsOrderAndFillsItsTexts)
{
    struct Case {
        const char* what;
        std::function<void(ReportCardEntry&)> change;
        const char* message;
        const char* focus;
    };
    // The age cases move the birth date, not the age text, because the age is worked out from it.
    // Two ticked occupations are refused just as none is.
    const Case cases[] = {
        {"origin", [](auto& e) { e.origin.clear(); }, "必须选择病人属于哪个区域！", ""},
        {"case class", [](auto& e) { e.caseClass.clear(); }, "病历分类不能为空！", ""},
        {"identity", [](auto& e) { e.identityNo = u("12345"); }, "身份证不合法", "EdtSFZH"},
        {"young", [](auto& e) { e.birthDate = QDate::currentDate().addYears(-5); }, "患者年龄如果小于14岁,那么患者家长姓名栏必填！",
         "EdtHEJZ"},
        {"old", [](auto& e) { e.birthDate = QDate(1850, 1, 1); e.parent = u("x"); }, "患者年龄有误,请重新输入！", ""},
        {"no occupation", [](auto& e) { e.boxes[100] = false; }, "患者职业必须选择并且只能选择一种，请修正！", ""},
        {"two occupations", [](auto& e) { e.boxes[98] = e.boxes[99] = true; e.boxes[100] = false; },
         "患者职业必须选择并且只能选择一种，请修正！", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReportCardEntry e = validEntry(true);
        c.change(e);
        const CardCheck check = CheckReportCardForSave(db, e);
        EXPECT_FALSE(check.ok);
        EXPECT_EQ(s(check.focus), c.focus);
        boxes.expectOne(IMessageBoxes::Warning, u(c.message));
    }
    // The phone and the disease name need nothing; an empty course becomes "未分类"; the
    // age comes from the birth date; the occupation from its box.
    ReportCardEntry e = validEntry(true);
    e.phone.clear();
    e.diseaseName.clear();
    // A passing check also writes into the entry, so the fields emptied here are looked at again
    // afterwards.
    e.caseCourse.clear();
    e.age.clear();
    e.actualAge = u("9");
    // A unit without a meaning once the birth date is known: the check must clear it together with
    // the actual age.
    e.boxes[73] = true;
    e.otherOccupation = u("木匠");
    e.boxes[100] = false;
    // Box 107 stands for another occupation, and the typed text is joined to its name in brackets.
    e.boxes[107] = true;
    EXPECT_TRUE(CheckReportCardForSave(db, e).ok);
    EXPECT_EQ(s(e.caseCourse), "未分类");
    // The expected age is reckoned from the server's date, because the desk's clock may show
    // another day.
    EXPECT_EQ(s(e.age), s(QString::number(CardAgeYears(QDate(1980, 1, 1), ServerNow().date()))));
    EXPECT_EQ(s(e.actualAge), "") << "a known birth date leaves no actual age";
    EXPECT_FALSE(e.boxes[73]);
    EXPECT_EQ(s(e.occupation), "其他（木匠）");
    // A name typed over the patient's own gives no age: the save ends without a word.
    e = validEntry(true);
    e.age.clear();
    // With the age empty as well, the refusal comes without a message box, so the caller learns of
    // it only from ok.
    e.nameIsFirstItem = false;
    EXPECT_FALSE(CheckReportCardForSave(db, e).ok);
    EXPECT_EQ(boxes.pending(), 0u);
}

TEST_F(ReportCardSaveTest, WorkUnitAndPhoneForSomeOccupations)
{
    // The rule holds only with this parameter set to Y; the valid entry would otherwise pass
    // without a work unit.
    parameter("YS_CRBDJSFGFBRZY", u("Y"));
    const QString text = u("当病人职业为幼托儿童，散居儿童，学生，教师，医务人员，工人，民工，干部职员时，"
                           "工作单位、联系电话必须填写！");
    ReportCardEntry e = validEntry(false);
    e.workUnit.clear();
    CardCheck c = CheckReportCardForSave(db, e);
    EXPECT_EQ(s(c.focus), "EdtGZDW");
    boxes.expectOne(IMessageBoxes::Warning, text);
    // The same occupation is read from box 100 here and from the text above, and the other
    // required field, the phone, is left out this time.
    e = validEntry(true);
    e.phone.clear();
    c = CheckReportCardForSave(db, e);
    EXPECT_EQ(s(c.focus), "EdtLXDH");
    boxes.expectOne(IMessageBoxes::Warning, text);
    // 农民 needs them in the newer layout, not 民工 in the older one's place … and the
    // reverse.
    e = validEntry(true);
    e.boxes[100] = false;
    e.boxes[101] = true;
    e.workUnit.clear();
    EXPECT_FALSE(CheckReportCardForSave(db, e).ok);
    boxes.expectOne(IMessageBoxes::Warning, text);
    e = validEntry(false);
    // The older layout does not count this occupation among those of the rule, so the missing work
    // unit is accepted.
    e.occupation = u("农民");
    e.workUnit.clear();
    EXPECT_TRUE(CheckReportCardForSave(db, e).ok);
}

// Saves one card of each layout and reads the columns back one by one, above all those where an
// empty or unknown value has its own way of being stored.
TEST_F(ReportCardSaveTest, NewCardIsWrittenWhole)
{
    // After 122 the sequence gives 123, which is padded with zeros to seven digits, and the next
    // card gets 0000124.
    given("SELECT setval('SQ_CR_CRBDJ0_KPBH00', 122)");
    ReportCardEntry e = validEntry(true);
    // Spliced into the statement, the quote would end the text and the rest would run as a
    // command. Bound as a value it has to come back unchanged.
    e.name = u("陈晓明'); DELETE FROM YS_CRBDJ0; --");
    e.birthKnown = false;
    e.actualAge = u("3");
    e.boxes[74] = true;
    // Without a reporter's name no staff number may be written, although reporterStaffNo still
    // holds 1001.
    e.reporter.clear();
    e.diagnosisId.clear();
    e.cardId = DbId(999999999);  // a stale id the save replaces
    const QString number = save(e);
    EXPECT_EQ(s(number), "0000123");
    // The save puts the id of the new row into the entry in place of the stale one.
    EXPECT_EQ(s(e.cardId.toString()), s(column("DJID00", number)));
    EXPECT_EQ(s(column("HZXM00", number)), s(e.name)) << "a quote is a character like any other";
    // An unknown birth date is stored as this fixed day, not as NULL, so readers of the column
    // have to expect it.
    EXPECT_EQ(s(column("BRCSRQ", number)), "18991231");
    EXPECT_EQ(s(column("BRSZNL", number)), "3");
    // A ticked box is stored as -1 and an empty one as 0. Joined, boxes 73, 74 and 75 read 0, -1,
    // 0, so the unit is months.
    EXPECT_EQ(s(column("CRB073", number) + column("CRB074", number) + column("CRB075", number)), "0-10");
    // Read as -1, -1 and 0: boxes 25 and 26 are ticked, box 1 is not.
    EXPECT_EQ(s(column("CRB025", number) + column("CRB026", number) + column("CRB001", number)), "-1-10");
    // Unlike the birth date, an empty date of death becomes NULL.
    EXPECT_EQ(s(column("SWRQ00 IS NULL", number)), "true");
    EXPECT_EQ(s(column("TKYS00 IS NULL", number)), "true");
    EXPECT_EQ(s(column("ZDXXID IS NULL", number)), "true");
    EXPECT_EQ(s(db.scalar({"SELECT DZC000 FROM YS_CRBDJ0 WHERE KPBH00=?", {number}}).toString()), " 三村 ")
        << "village as typed";
    EXPECT_EQ(s(column("BRLS00", number) + u("|") + column("BLFL01", number) + u("|") + column("BLFL02", number) +
                u("|") + column("KPLX00", number)),
              "本县区|临床诊断病例|急性|初次报告");
    EXPECT_EQ(s(column("BGDWMC", number) + u("|") + column("BGDWDH", number)), "Tarnholm省人民医院|0591-8888");
    EXPECT_EQ(s(column("ZDSJ00", number) + u("|") + column("TKSJ00", number)), "09:40:05|10:01:02");
    EXPECT_EQ(s(column("FBRQ00", number)), s(serverDay(-3)));
    EXPECT_EQ(s(column("CZY000", number) + u("|") + column("CZRQ00", number)), s(u("1001|") + serverDay()));
    // COALESCE tells a stored N apart from a column left NULL.
    EXPECT_EQ(s(column("COALESCE(SFQR00, 'null')", number)), "N") << "not confirmed";
    EXPECT_EQ(s(column("BRID00", number) + u("|") + column("MZID00", number)), "610001|710001");
    EXPECT_FALSE(db.inTransaction()) << "committed";

    // The older layout writes 41 columns: no reporting unit.
    ReportCardEntry old = validEntry(false);
    // Filled on purpose, to show that the older layout leaves the column NULL even when the entry
    // has a value.
    old.reportingUnit = u("ignored");
    const QString second = save(old);
    EXPECT_EQ(s(second), "0000124");
    EXPECT_EQ(s(column("COALESCE(BGDWMC, 'null')", second)), "null");
    EXPECT_EQ(s(column("TKYS00", second)), "1001");
    EXPECT_EQ(s(column("BRZY00", second) + u("|") + column("KPLX00", second)), "工人|1.初步报告");
}

// A save replaces the row: the old one is deleted and a new one written. The number identifies the
// card to people and stays, while the id normally changes with each save.
TEST_F(ReportCardSaveTest, SavingAgainKeepsTheNumberAndChangesTheId)
{
    ReportCardEntry e = validEntry(false);
    const QString number = save(e);
    const DbId firstId = e.cardId;
    // The number shown on the card tells the save that it is replacing a stored card; without it
    // the card would get a new number.
    e.shownCardNo = number;
    e.remark = u("复核");
    EXPECT_EQ(s(save(e)), s(number));
    EXPECT_EQ(cards(), 1) << "the row replaced";
    EXPECT_NE(e.cardId, firstId);
    EXPECT_EQ(s(column("BZ0000", number)), "复核");

    // With the attached cards in use the attached hepatitis-B card keeps its id.
    WsParams.CR_YGCRBSFBTFK = true;
    // The attached card refers to the report card by id, so the row takes over the linked id
    // instead of a fresh one and the two stay joined.
    e.attachedCardLink = u("987654");
    save(e);
    EXPECT_EQ(e.cardId, DbId(987654));
    EXPECT_EQ(s(column("DJID00", number)), "987654");
}

TEST_F(ReportCardSaveTest, ACardConfirmedAtAnotherDeskMeanwhileIsNeitherRewrittenNorConfirmedAgain)
{
    // Another desk confirms the card (confirmer 1003) while this desk saves or confirms
    // the copy it read before: the confirmation is read under the card's lock, so this
    // desk's write waits, finds it confirmed, and leaves the row as the other desk left it.
    const struct {
        const char* what;
        std::function<CardWrite(ReportCardEntry&, QString&)> write;
        const char* refusal;
    } cases[] = {
        {"save", [this](ReportCardEntry& e, QString& n) { return SaveReportCard(db, e, n); }, "报告已确认不能修改！"},
        {"confirmation", [this](ReportCardEntry& e, QString& n) { return WriteConfirmedCard(db, e, 1002, n); },
         "报告已确认,无需再次确认！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each case, because the count of one card is checked at the end of both.
        given("DELETE FROM YS_CRBDJ0");
        ReportCardEntry e = validEntry(false);
        const QString number = save(e);
        // The id is read from the row, so that the comparison below can show whether the row was
        // deleted and written anew.
        const QString id = column("DJID00", number);
        e.shownCardNo = number;
        e.remark = u("复核");
        // A second database session plays the other desk. Its update is not yet committed when
        // this desk's write starts, so the write runs into the lock.
        TConcurrentChange other(QStringLiteral("card_confirmer"));
        other.Begin([&](DbSession& o) {
            o.exec({QStringLiteral("UPDATE YS_CRBDJ0 SET SFQR00='Y',QRR000=1003 WHERE MZID00=710001 AND KPBH00=?"),
                    {number}});
        });
        QString written;
        // Starts as Saved, the wrong answer, so a write that never ran cannot pass for a refusal.
        CardWrite result = CardWrite::Saved;
        EXPECT_TRUE(other.Run([&] { result = c.write(e, written); })) << "the write waited for the other desk";
        EXPECT_EQ(int(result), int(CardWrite::Refused));
        boxes.expectOne(IMessageBoxes::Warning, u(c.refusal));
        EXPECT_EQ(cards(), 1);
        EXPECT_EQ(s(column("SFQR00", number) + u("|") + column("QRR000", number) + u("|") + column("DJID00", number)),
                  s(u("Y|1003|") + id));
        EXPECT_EQ(s(column("COALESCE(BZ0000, 'null')", number)), "null") << "the stale copy was not written";
        EXPECT_FALSE(db.inTransaction());
    }
}

// The refusal comes after the old row has been deleted, so the test looks at both the table and
// the entry to see that nothing of the attempt remains.
TEST_F(ReportCardSaveTest, HepatitisBNeedsItsAttachedCard)
{
    WsParams.CR_YGCRBSFBTFK = true;
    ReportCardEntry e = validEntry(false);
    const QString number = save(e);
    const DbId id = e.cardId;
    e.shownCardNo = number;
    // Ticked only after the first save, which stores the card without the demand for an attached
    // card.
    e.boxes[5] = e.boxes[7] = true;
    save(e, CardWrite::NeedsAttachedCard);
    boxes.expectOne(IMessageBoxes::Warning, u("乙肝病人必须填写附卡登记！"));
    EXPECT_EQ(cards(), 1) << "the deletion undone";
    EXPECT_EQ(s(column("DJID00", number)), s(id.toString()));
    // The entry must keep the id of the row that still exists; a new one would point to nothing.
    EXPECT_EQ(e.cardId, id);
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(ReportCardSaveTest, OncePerPatientDiseaseIsRefusedButACardNeverCountsItself)
{
    // Marks the disease of box 25, which validEntry ticks, as one that a patient may be reported
    // with only once.
    oncePerPatient("25", "A15.0", "肺结核");
    ReportCardEntry e = validEntry(false);
    const QString number = save(e);
    e.shownCardNo = number;
    save(e);  // the card's own row is deleted before the count
    EXPECT_EQ(boxes.pending(), 0u);

    visit(710002, 610001);
    // The entry has no shown card number, so it counts as a new card, and the first one, from the
    // patient's other visit, stands against it.
    ReportCardEntry again = validEntry(false);
    again.visitId = u("710002");
    save(again, CardWrite::Refused);
    boxes.expectOne(IMessageBoxes::Warning, u("此病人\"肺结核\"已经登记过了"));
    EXPECT_EQ(cards(), 1);
    EXPECT_FALSE(db.inTransaction());
}

// Moves one stored card through different ages and states while the entry stays the same, so the
// answer depends only on the stored card.
TEST_F(ReportCardSaveTest, DuplicateOfAConfirmedCard)
{
    visit(710002, 610001);
    storedCard(710002, 610001, "肺结核", "0000001", serverDay(-200), true, serverDay(-200));
    ReportCardEntry e = validEntry(false);
    // A confirmed card 200 days old still blocks a new one, while one of 400 days does not: the
    // limit lies somewhere between.
    EXPECT_FALSE(CheckReportCardForSave(db, e).ok);
    boxes.expectOne(IMessageBoxes::Plain,
                    u("该病人已经于") + CardDateChinese(serverDay(-200)) + u("登记了此传染病，重复报卡！"));
    // Outside the window the message says a new card is due, and the save goes on.
    given("UPDATE YS_CRBDJ0 SET ZDRQ00=?", {serverDay(-400)});
    EXPECT_TRUE(CheckReportCardForSave(db, e).ok);
    boxes.expectOne(IMessageBoxes::Plain,
                    u("该病人已经于") + CardDateChinese(serverDay(-400)) + u("登记了此传染病，现在需要再次登记！"));
    // A card saved but not confirmed never makes a duplicate.
    given("UPDATE YS_CRBDJ0 SET ZDRQ00=?, SFQR00='N'", {serverDay(-10)});
    EXPECT_TRUE(CheckReportCardForSave(db, e).ok);
    EXPECT_EQ(boxes.pending(), 0u);
    // A disease reported once per patient is a duplicate whatever the age of the card.
    given("UPDATE YS_CRBDJ0 SET ZDRQ00='20000101', SFQR00='Y'");
    oncePerPatient("25", "A15.0", "肺结核");
    EXPECT_FALSE(CheckReportCardForSave(db, e).ok);
    boxes.expectOne(IMessageBoxes::Plain, u("该病人已经于2000年01月01日登记了此传染病，重复报卡！"));
}

// Saves the same card before and after two settings are changed: one confirms a card as it is
// saved, the other lets the save mark the visit.
TEST_F(ReportCardSaveTest, ImmediateConfirmationAndTheVisitsMark)
{
    // The visit's record starts with the mark at 0, so a change to 1 can only come from the save.
    given("INSERT INTO YS_BRBQB0 (BRBQID, GHID00, YQBGBZ) VALUES (1, 710001, '0')");
    ReportCardEntry e = validEntry(false);
    QString number = save(e);
    EXPECT_EQ(s(column("COALESCE(SFQR00, 'null')", number)), "N");
    EXPECT_EQ(s(cell("SELECT YQBGBZ FROM YS_BRBQB0")), "0") << "YS_YQBGBZSFKYXG at its default";

    parameter("YS_CRBBGKDJSSFZJQR", u("Y"));
    // The mark is written only with this parameter off, which is why it stayed at 0 after the
    // first save.
    WsParams.YS_YQBGBZSFKYXG = false;
    e.shownCardNo = number;
    save(e);
    // With immediate confirmation the logged-in user 1001 is entered as the confirmer.
    EXPECT_EQ(s(column("SFQR00", number) + u("|") + column("QRR000", number)), "Y|1001");
    EXPECT_EQ(s(cell("SELECT YQBGBZ FROM YS_BRBQB0")), "1");
    EXPECT_FALSE(db.inTransaction());
}

// The card is stored even when the visit's mark cannot be written: the save says so in
// its own words and reports the card saved.
TEST_F(ReportCardSaveTest, AVisitMarkThatCannotBeWrittenLeavesTheCardSavedAndSaysSo)
{
    given("INSERT INTO YS_BRBQB0 (BRBQID, GHID00, YQBGBZ) VALUES (1, 710001, '0')");
    // The trigger makes any update of the visit's record fail with a known text, while writing the
    // card itself is left undisturbed.
    given("CREATE FUNCTION test_refuse_mark() RETURNS trigger LANGUAGE plpgsql AS "
          "$$ BEGIN RAISE EXCEPTION '病历已锁定'; END $$");
    given("CREATE TRIGGER test_refuse_mark BEFORE UPDATE ON YS_BRBQB0 FOR EACH ROW EXECUTE FUNCTION test_refuse_mark()");
    WsParams.YS_YQBGBZSFKYXG = false;
    ReportCardEntry e = validEntry(false);
    const QString number = save(e);
    // Dropped straight after the save and before the first ASSERT, which could end the test and
    // leave the trigger behind. The trigger goes before the function it uses.
    given("DROP TRIGGER test_refuse_mark ON YS_BRBQB0");
    given("DROP FUNCTION test_refuse_mark()");
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, int(IMessageBoxes::Warning));
    // The database's own message follows the fixed opening, so the text is tested by its beginning
    // and by the part the trigger raised.
    EXPECT_TRUE(shown[0].text.startsWith(u("传染病报告卡已保存，但病历的疫情报告标志没有写上! "))) << s(shown[0].text);
    EXPECT_TRUE(shown[0].text.contains(u("病历已锁定"))) << s(shown[0].text);
    EXPECT_EQ(cards(), 1) << "the card is stored";
    EXPECT_FALSE(number.isEmpty());
    EXPECT_EQ(s(cell("SELECT YQBGBZ FROM YS_BRBQB0")), "0");
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(ReportCardSaveTest, FailedWriteLeavesTheCardAsItWas)
{
    ReportCardEntry e = validEntry(false);
    const QString number = save(e);
    const DbId id = e.cardId;
    e.shownCardNo = number;
    // The save is called without the check before it, so the bad identity number gets as far as
    // the database and makes the write itself fail.
    e.identityNo = QString(61, u'1');  // longer than the column
    save(e, CardWrite::Failed);
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, int(IMessageBoxes::Warning));
    EXPECT_TRUE(shown[0].text.startsWith(u("保存失败! "))) << s(shown[0].text);
    // After the rollback the entry still has to name the row that was there before.
    EXPECT_EQ(e.cardId, id);
    EXPECT_EQ(cards(), 1);
    EXPECT_EQ(s(column("DJID00", number)), s(id.toString()));
    EXPECT_FALSE(db.inTransaction());
}

// The preparation passes through its conditions in turn and hands back the confirmer, and the
// write follows as a separate call. Each refusal is provoked with the earlier conditions
// satisfied.
TEST_F(ReportCardSaveTest, ConfirmationChecksRightsOperatorAndIdentity)
{
    ReportCardEntry e = validEntry(false);
    const QString number = save(e);
    e.shownCardNo = number;
    int confirmer = 0;
    QString focus;
    // Nothing to confirm without an operator; a confirmed card says so.
    EXPECT_FALSE(PrepareCardConfirmation(db, module.Journal, e, u("N"), u(""), confirmer, focus));
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_FALSE(PrepareCardConfirmation(db, module.Journal, e, u("Y"), u("1001"), confirmer, focus));
    boxes.expectOne(IMessageBoxes::Warning, u("报告已确认,无需再次确认！"));

    // Another doctor's card, at the parameter's default, whatever the rights.
    confirmRight({1001, 1002});
    EXPECT_FALSE(PrepareCardConfirmation(db, module.Journal, e, u("N"), u("1002"), confirmer, focus));
    boxes.expectOne(IMessageBoxes::Warning, u("非本医生不能进行确认！"));

    // The fields are checked again, with the save's focus.
    ReportCardEntry broken = e;
    broken.sex.clear();
    EXPECT_FALSE(PrepareCardConfirmation(db, module.Journal, broken, u("N"), u("1001"), confirmer, focus));
    boxes.expectOne(IMessageBoxes::Warning, u("性别不能为空"));
    EXPECT_EQ(s(focus), "EcbXB");

    // The confirming person identifies; 王强 holds no right.
    QString caption, label;
    // Arranges the answer to one identification dialog, so it is called anew before each
    // preparation that gets that far. The card number is captured by value, because the handler
    // runs after this function has returned.
    const auto identify = [&](const char* card) {
        dialogs.expect(u("frmYS_UserCheck"), [&, card](QWidget* w) {
            auto* d = qobject_cast<TfrmYS_UserCheck*>(w);
            if (!d)
                return int(QDialog::Rejected);
            caption = d->windowTitle();
            label = d->LbUser->text();
            QTest::keyClicks(d->EdtUser, u(card));
            // Enter in the first field leads on to the password, and Enter there ends the dialog,
            // whose own result is passed on.
            QTest::keyClick(d->EdtUser, Qt::Key_Return);
            QTest::keyClicks(d->EdtPasswd, u("1234"));
            QTest::keyClick(d->EdtPasswd, Qt::Key_Return);
            return d->result();
        });
    };
    identify("1003");
    // Staff member 1003 identifies correctly but was not given the right above, which is a refusal
    // after the dialog instead of before it.
    EXPECT_FALSE(PrepareCardConfirmation(db, module.Journal, e, u("N"), u("1001"), confirmer, focus));
    boxes.expectOne(IMessageBoxes::Information, u("对不起，您无确认权限！"));
    EXPECT_EQ(s(caption), "身份验证");
    EXPECT_EQ(s(label), "确认人");
    identify("1002");
    EXPECT_TRUE(PrepareCardConfirmation(db, module.Journal, e, u("N"), u("1001"), confirmer, focus));
    // The confirmer is the person who identified, not the logged-in user 1001.
    EXPECT_EQ(confirmer, 1002);

    // The write: the row again by the logged-in user, confirmed by the identified one.
    const DbId id = e.cardId;
    QString written;
    EXPECT_EQ(int(WriteConfirmedCard(db, e, confirmer, written)), int(CardWrite::Saved));
    boxes.expectOne(IMessageBoxes::Plain, u("确认成功!"));
    EXPECT_EQ(s(written), s(number));
    EXPECT_EQ(s(column("SFQR00", number) + u("|") + column("QRR000", number) + u("|") + column("CZY000", number)),
              "Y|1002|1001");
    // Confirming writes the row again as a save does: the id is new and the number stays.
    EXPECT_NE(e.cardId, id);
    EXPECT_EQ(cards(), 1);

    // With "YS_CRBQRSFXZYBYS" "N" another doctor may confirm when he holds the right.
    parameter("YS_CRBQRSFXZYBYS", u("N"));
    identify("1002");
    // The stored card is confirmed by now, yet the preparation passes, because it goes by the
    // state handed to it, N. Only the write looks at the row under its lock.
    EXPECT_TRUE(PrepareCardConfirmation(db, module.Journal, e, u("N"), u("1002"), confirmer, focus));
    // Takes the right from the logged-in user. No dialog is arranged after it, so the refusal has
    // to come before anyone identifies.
    given("DELETE FROM XT_YHZB00 WHERE YGBH00=1001");
    EXPECT_FALSE(PrepareCardConfirmation(db, module.Journal, e, u("N"), u("1002"), confirmer, focus));
    boxes.expectOne(IMessageBoxes::Warning, u("非本医生不能进行确认！"));
}

}  // namespace
