// The visit lists of the history windows over the database: each member's scope, every
// filter of the search panel, the patient look-ups and the patient line.
#include "HistoryFixture.h"
#include "history/HistoryRules.h"

using namespace historytest;

namespace {

// Runs the statements from HistoryRules against the test database and compares the registration
// numbers they list, order included. The filter() helper gives the common starting point, and each
// case changes just the fields it is about, so a difference from the plain list comes from those
// fields. The later tests call the patient look-ups, the patient line and the choice lists
// directly, without a window.
class HistoryRulesTest : public HistoryDb {
protected:
    // The starting filter covers today only, for one doctor and one department. Both numbers are
    // filled in whatever the mode, so changing QueryMode alone is enough to switch the scope.
    // RegDates and OwnVisitsOnly keep their defaults; the cases that clear them show that both
    // start switched on.
    VisitFilter filter(const QString& mode = QString::fromUtf8(kScopeDepartment)) const
    {
        VisitFilter f;
        f.QueryMode = mode;
        f.RegFrom = todayDate();
        f.RegTo = todayDate();
        f.EmpNo = DrZhang;
        f.DeptNo = Cardio;
        return f;
    }
};

TEST_F(HistoryRulesTest, EachMemberListsItsScopeWithTheSearchPanelsFilters)
{
    const QDate t = todayDate();
    // The change is a std::function rather than a plain function pointer because some lambdas
    // capture t. The expected list is ordered, so a case also pins the sort of its member.
    struct Case {
        const char* what;
        HistoryMember member;
        std::function<void(VisitFilter&)> set;
        QStringList expected;
    };
    // The first two rows are the yardstick for the department: 720001 and 720003 are today's
    // visits, and dropping the dates adds 720002, 720005 and 720006. Read each later case as what
    // it removes from one of these two lists.
    const Case cases[] = {
        {"department, today", HistoryMember::Dept, [](VisitFilter&) {}, {"720001", "720003"}},
        {"department, no dates", HistoryMember::Dept, [](VisitFilter& f) { f.RegDates = false; },
         {"720001", "720002", "720003", "720005", "720006"}},
        {"department scope set to the doctor", HistoryMember::Dept,
         [](VisitFilter& f) {
             // The scope comes from QueryMode and not from the member alone: the department window
             // set to the doctor loses 720002, which belongs to the department but not to this
             // doctor.
             f.QueryMode = QString::fromUtf8(kScopeDoctor);
             f.RegDates = false;
         },
         {"720001", "720003", "720005", "720006"}},
        {"department scope set to the hospital", HistoryMember::Dept,
         [](VisitFilter& f) { f.QueryMode = QString::fromUtf8(kScopeHospital); }, {"720001", "720003", "720004"}},
        {"a window whose scope was never set lists its department", HistoryMember::Dept,
         [](VisitFilter& f) { f.QueryMode.clear(); }, {"720001", "720003"}},
        {"the patient", HistoryMember::Dept,
         [](VisitFilter& f) {
             // The dates have to be off here. With today's dates still on, 720001 would be the
             // patient's one visit left and the case would say little about the patient condition.
             f.PatientId = QStringLiteral("710001");
             f.RegDates = false;
         },
         {"720001", "720002", "720005"}},
        {"the registration dates of the last week", HistoryMember::Dept,
         [t](VisitFilter& f) { f.RegFrom = t.addDays(-7); }, {"720001", "720002", "720003", "720006"}},
        {"the name matches exactly, trimmed", HistoryMember::Dept, [](VisitFilter& f) { f.Name = u(" 吴二 "); },
         {"720003"}},
        {"part of a name matches nothing", HistoryMember::Dept, [](VisitFilter& f) { f.Name = u("吴"); }, {}},
        {"the diagnosis matches any part", HistoryMember::Dept,
         [](VisitFilter& f) {
             // 血压 is the tail of 高血压, so a match on the start of the text or on the whole of it
             // would list nothing.
             f.Diagnosis = u("血压");
             f.RegDates = false;
         },
         {"720001", "720002", "720005"}},
        {"a wildcard in the diagnosis is a character", HistoryMember::Dept,
         [](VisitFilter& f) {
             // Passed on as a wildcard, % would match any diagnosis and list visits. The empty
             // result, with the dates off, shows that it is looked for as a literal character.
             f.Diagnosis = QStringLiteral("%");
             f.RegDates = false;
         },
         {}},
        {"the onset dates", HistoryMember::Dept,
         [t](VisitFilter& f) {
             // The registration dates are switched off so that the onset range decides alone.
             f.RegDates = false;
             f.OnsetDates = true;
             f.OnsetFrom = t.addDays(-5);
             f.OnsetTo = t;
         },
         {"720001"}},
        {"free numbers and visits without a diagnosis left out", HistoryMember::Dept,
         [](VisitFilter& f) {
             // The parameter mixes a quoted and a bare number, and both forms are accepted.
             // Against the five undated visits, 720003 and 720006 drop out.
             f.RegDates = false;
             f.SkipFreeNumbers = true;
             f.FreeNumberClasses = QStringLiteral("'99', 98");
         },
         {"720001", "720002", "720005"}},
        {"the free-number box with the parameter N filters nothing", HistoryMember::Dept,
         [](VisitFilter& f) {
             // N holds no class number, so the ticked box adds no condition at all, and the visits
             // without a diagnosis stay in the list too.
             f.RegDates = false;
             f.SkipFreeNumbers = true;
             f.FreeNumberClasses = QStringLiteral("N");
         },
         {"720001", "720002", "720003", "720005", "720006"}},
        {"the fee class", HistoryMember::Dept, [](VisitFilter& f) { f.FeeClass = QStringLiteral("3"); }, {"720003"}},
        {"the fee class 全部", HistoryMember::Dept, [](VisitFilter& f) { f.FeeClass = QStringLiteral("0"); },
         {"720001", "720003"}},
        {"the insurance class", HistoryMember::Dept, [](VisitFilter& f) { f.InsuranceClass = QStringLiteral("2"); },
         {}},
        {"hospital window, today", HistoryMember::Hospital, [](VisitFilter&) {}, {"720001", "720003", "720004"}},
        {"hospital window, the other hospital", HistoryMember::Hospital,
         [](VisitFilter& f) {
             // The switch and the number are both needed. The next case sets the number alone and
             // still gets the visits of both hospitals.
             f.HospitalFilter = true;
             f.HospitalId = QStringLiteral("H2");
         },
         {"720004"}},
        {"the hospital box without its parameter filters nothing", HistoryMember::Hospital,
         [](VisitFilter& f) { f.HospitalId = QStringLiteral("H2"); }, {"720001", "720003", "720004"}},
        {"hospital window, a chosen doctor", HistoryMember::Hospital,
         [](VisitFilter& f) { f.DoctorId = QStringLiteral("7003"); }, {"720004"}},
        {"this doctor's window, by the time seen", HistoryMember::Doctor, [](VisitFilter& f) { f.RegDates = false; },
         {"720005", "720001", "720003", "720006"}},
        {"export window, the doctor's own", HistoryMember::Export, [](VisitFilter&) {}, {"720001", "720003"}},
        {"export window, every doctor", HistoryMember::Export, [](VisitFilter& f) { f.OwnVisitsOnly = false; },
         {"720001", "720003", "720004"}},
        {"export window, the whole diagnosis", HistoryMember::Export,
         [](VisitFilter& f) {
             // This window compares the diagnosis as a whole. The next case asks for 血压 on today's
             // visits and gets nothing, although 720001 of today has 高血压; the department window
             // would have found it.
             f.RegDates = false;
             f.Diagnosis = u("高血压");
         },
         {"720001", "720005"}},
        {"export window, part of a diagnosis", HistoryMember::Export, [](VisitFilter& f) { f.Diagnosis = u("血压"); },
         {}},
        {"one-patient window, newest first", HistoryMember::Patient,
         [](VisitFilter& f) { f.PatientId = QStringLiteral("710001"); }, {"720005", "720002", "720001"}},
    };
    for (const Case& c : cases) {
        // Names the case in a failure message. The checks in the loop are EXPECTs, so one failing
        // case does not hide the ones after it.
        SCOPED_TRACE(c.what);
        // A fresh filter for each case keeps one case's settings out of the next.
        VisitFilter f = filter();
        c.set(f);
        const SqlStatement st = VisitListStatement(c.member, f);
        EXPECT_EQ(numbersOf(st), c.expected);
        // Typed values reach the statement bound, never in its text.
        if (!f.Name.trimmed().isEmpty()) {
            // The name is compared trimmed because the case types it with blanks around it, and
            // the padded form could be missing from the statement while the name itself stood
            // there.
            EXPECT_FALSE(st.sql.contains(f.Name.trimmed()));
        }
        if (!f.Diagnosis.trimmed().isEmpty()) {
            // For the case that types %, this demands that the statement text holds no percent
            // sign anywhere, so the wildcards around a diagnosis must travel in the bound value as
            // well. Writing a LIKE pattern into the text would break it.
            EXPECT_FALSE(st.sql.contains(f.Diagnosis.trimmed()));
        }
    }
}

TEST_F(HistoryRulesTest, TheVisitListGivesTheColumnsTheGridsShow)
{
    // Patient and today's date together leave one visit, 720001, so the first row read below is
    // known without relying on the order.
    VisitFilter f = filter();
    f.PatientId = QStringLiteral("710001");
    DbResult q = db.exec({VisitListStatement(HistoryMember::Hospital, f).sql, VisitListStatement(HistoryMember::Hospital, f).values});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(s(q.value("THBZ00").toString()), "已诊");
    // The list delivers the time as finished text, with dots in the date, so the expected value is
    // built from today's date in that format.
    EXPECT_EQ(s(q.value("JZRQSJ").toString()),
              s(todayDate().toString(QStringLiteral("yyyy.MM.dd")) + QStringLiteral(" 08:30:00")));
    EXPECT_EQ(s(q.value("BMMC00").toString()), "心内科");
    EXPECT_EQ(s(q.value("JBMC00").toString()), "高血压");
    EXPECT_EQ(s(q.value("BRXY00").toString()), "120/80");
    EXPECT_EQ(s(q.value("LBMC00").toString()), "普通门诊");
    EXPECT_EQ(s(q.value("BRLXDZ").toString()), "西街2号");
    // Trimmed, so that padding of the column does not matter to the comparison.
    EXPECT_EQ(s(q.value("SFCRB0").toString().trimmed()), "0");

    f.PatientId = QStringLiteral("710002");
    const SqlStatement st = VisitListStatement(HistoryMember::Hospital, f);
    q = db.exec(st);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(s(q.value("SFCRB0").toString().trimmed()), "1") << "霍乱 is notifiable of class A";

    // The export list brings a column xz0000 of its own, which starts as N in the row read here.
    const SqlStatement exportList = VisitListStatement(HistoryMember::Export, filter());
    q = db.exec(exportList);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(s(q.value("xz0000").toString()), "N");
}

TEST_F(HistoryRulesTest, TheOtherVisitsOfAPatientAreAllHisVisitsNewestFirst)
{
    // No filter goes in, so neither dates nor scope narrow the result: 720002 is listed although
    // the doctor scope leaves it out of the visit list.
    EXPECT_EQ(numbersOf(PatientVisitsStatement(HistoryMember::Dept, QStringLiteral("710001"))),
              (QStringList{"720005", "720002", "720001"}));
    // The doctor's visit list puts 720005 before 720001, and this statement puts it after. The two
    // have separate orders, so a change to one sort must not be copied to the other.
    EXPECT_EQ(numbersOf(PatientVisitsStatement(HistoryMember::Doctor, QStringLiteral("710001"))),
              (QStringList{"720001", "720002", "720005"}))
        << "this doctor's window orders by the time seen";
    // An unknown patient gives an empty list, not an error.
    EXPECT_EQ(numbersOf(PatientVisitsStatement(HistoryMember::Dept, QStringLiteral("999999"))), QStringList{});
}

TEST_F(HistoryRulesTest, FreeRegistrationClassesAreTheNumbersOfTheParameter)
{
    EXPECT_EQ(FreeRegistrationClasses(QStringLiteral("'99','98'")), (QStringList{"99", "98"}));
    // The text is cut at the commas and a piece counts only if it is a number as a whole. " 5 " is
    // trimmed and kept, x is dropped, and the last piece is dropped entirely rather than shortened
    // to 7.
    EXPECT_EQ(FreeRegistrationClasses(QStringLiteral(" 5 , x, 7); drop table t")), (QStringList{"5"}));
    EXPECT_EQ(FreeRegistrationClasses(QStringLiteral("")), QStringList{});
    // The typed % and _ get a backslash and the result is wrapped in two live wildcards: a%b_c
    // becomes %a\%b\_c%. The doubled backslashes are just C++ spelling.
    EXPECT_EQ(s(ContainsPattern(QStringLiteral("a%b_c"))), "%a\\%b\\_c%");
}

TEST_F(HistoryRulesTest, APatientIsFoundByRegistrationOrRecordNumber)
{
    // With value_or a patient not found becomes a failed comparison instead of reading an empty
    // optional.
    EXPECT_EQ(PatientOfRegistration(db, QStringLiteral("720003")).value_or(QString()), QStringLiteral("710002"));
    EXPECT_FALSE(PatientOfRegistration(db, QStringLiteral("729999")).has_value());
    EXPECT_EQ(PatientOfRecordNo(db, QStringLiteral("0000710002")).value_or(QString()), QStringLiteral("710002"));
    EXPECT_FALSE(PatientOfRecordNo(db, QStringLiteral("0")).has_value()) << "the record number 0 names nobody";
    // The record number is matched with its leading zeros. 710002 is a patient number and is not
    // padded to 0000710002 on the way.
    EXPECT_FALSE(PatientOfRecordNo(db, QStringLiteral("710002")).has_value());
    const auto row = ReadHistoryPatientByRecordNo(db, QStringLiteral("0000710001"));
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(s(row->Brxx.BRID00.toString()), "710001");
    EXPECT_FALSE(ReadHistoryPatientByRecordNo(db, QStringLiteral("0")).has_value());
    EXPECT_FALSE(ReadHistoryPatient(db, QStringLiteral("")).has_value());
}

TEST_F(HistoryRulesTest, ThePatientLineOfEachMember)
{
    const auto zhou = ReadHistoryPatient(db, QStringLiteral("710001"));
    const auto wu = ReadHistoryPatient(db, QStringLiteral("710002"));
    // Stops the test here if either patient is missing, because the lines below dereference both.
    ASSERT_TRUE(zhou && wu);
    // The age is taken from the record read, since a fixed text would go wrong as the patient
    // grows older.
    const QString age = zhou->Brxx.BRNL00;
    EXPECT_EQ(s(PatientLineText(*zhou, HistoryMember::Dept)),
              s(u("姓名:周一 性别:男 年龄:") + age + u(" 费别:自费\n家庭地址：东街1号 电话：13900000001\n联系地址：西街2号")));
    // The hospital window adds the occupation, with two blanks before it; the comparison is exact,
    // so blanks and line breaks count.
    EXPECT_EQ(s(PatientLineText(*zhou, HistoryMember::Hospital)),
              s(u("姓名:周一 性别:男 年龄:") + age +
                u("  职业:A 费别:自费\n家庭地址：东街1号 电话：13900000001\n联系地址：西街2号")));
    // The export window ends after the home address, and the one-patient window below after the
    // first line.
    EXPECT_EQ(s(PatientLineText(*zhou, HistoryMember::Export)),
              s(u("姓名:周一 性别:男 年龄:") + age + u(" 费别:自费\n家庭地址：东街1号 电话：13900000001")));
    EXPECT_EQ(s(PatientLineText(*zhou, HistoryMember::Patient)), s(u("姓名:周一 性别:男 年龄:") + age + u(" 费别:自费")));
    EXPECT_EQ(s(PatientLineText(*wu, HistoryMember::Dept)),
              s(u("姓名:吴二 性别:女 年龄:") + wu->Brxx.BRNL00 + u(" 医保:职工医保\n家庭地址：南路3号 电话：13900000002")))
        << "fee class 3 shows the insurance name; no contact address, no third line";
}

TEST_F(HistoryRulesTest, TheBoxesOfTheSearchPanelStartWithAll)
{
    const auto hospitals = HospitalChoices(db);
    // The size is asserted first because the entries are then read by index.
    ASSERT_EQ(hospitals.size(), 3);
    EXPECT_EQ(s(hospitals[0].first), "全部");
    EXPECT_EQ(s(hospitals[0].second), "0");
    // The choices depend on the fee class: 3 gives 全部 and two insurance classes, while 1 leaves a
    // single entry.
    const auto classes = InsuranceClassChoices(db, QStringLiteral("3"));
    ASSERT_EQ(classes.size(), 3);
    EXPECT_EQ(s(classes[1].first), "职工医保");
    EXPECT_EQ(s(classes[1].second), "1");
    EXPECT_EQ(InsuranceClassChoices(db, QStringLiteral("1")).size(), 1);
}

}  // namespace
