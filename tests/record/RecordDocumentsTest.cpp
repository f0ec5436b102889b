// What the record page hands the layouts of its print menu's documents: the main western
// diagnosis with full-width brackets, the chronic-disease certificate's summary, the drug
// text of a consent laid out by its ";", and the consents of a registration with the
// patient's age, valid card, department and doctor.
#include "common/VisitContext.h"
#include "login/Session.h"
#include "login/SessionContext.h"
#include "record/RecordDocuments.h"
#include "support/DataModuleSuite.h"
#include "support/TestLogin.h"
#include "support/TestText.h"

#include <QPair>

namespace {

TEST(RecordDocumentValues, TheMainDiagnosisIsTheMainWesternOneElseTheCurrentRowsInFullWidthBrackets)
{
    using Rows = QList<QPair<QString, QString>>;
    const Rows mainSecond{{"5", "发热"}, {"3", "高血压[2级]"}};
    const Rows noMain{{"5", "发热[待查]"}, {"4", "咳嗽"}};
    struct Case {
        Rows rows;
        int current;
        const char* text;
    } cases[] = {
        {mainSecond, 0, "高血压【2级】"},  // the main one, wherever the grid stands
        {noMain, 0, "发热【待查】"},       // no main one: the current row's
        {noMain, 1, "咳嗽"},
        {noMain, -1, ""},                  // no current row
        {noMain, 2, ""},
        {{}, 0, ""},                       // no western diagnosis
    };
    for (const Case& k : cases)
        EXPECT_EQ(s(MainDiagnosisText(k.rows, k.current)), k.text) << k.current;
}

TEST(RecordDocumentValues, AConsentsDrugTextBreaksAfterEachSemicolonUnlessItHasLinesOfItsOwn)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"头孢曲松 1g;左氧氟沙星 0.5g;", "头孢曲松 1g;\n左氧氟沙星 0.5g;"},
        {"头孢曲松 1g;左氧氟沙星 0.5g", "头孢曲松 1g;\n左氧氟沙星 0.5g"},  // the last piece is kept
        {"头孢曲松 1g\r\n左氧氟沙星;0.5g", "头孢曲松 1g\r\n左氧氟沙星;0.5g"},  // as it is
        {"", ""},
    };
    for (const Case& k : cases)
        EXPECT_EQ(s(FormatConsentDrugText(QString::fromUtf8(k.in))), k.out) << k.in;
}

class RecordDocumentsTest : public DataModuleSuite {
protected:
    void SetUp() override
    {
        DataModuleSuite::SetUp();
        discardRowsAtTheEnd();
        LogInDoctor(1001, QStringLiteral("张明"), 101, QStringLiteral("内科")).HospitalName =
            QStringLiteral("市第一医院");
        db.exec("insert into BM_BRXXB0 (BRID00, BRXM00, BRXB00, BRCSRQ, TYDWMC, YBKH00, BRZJBH) values "
                "(7610001, '王小明', '男', '19800305', '市机械厂', 'YB7610001', '110101198003050011')");
        visit.CurBrxx.BRID00 = DbId(7610001);
        visit.CurBrxx.BRXM00 = QStringLiteral("王小明");
        visit.CurBrxx.BRXB00 = QStringLiteral("男");
        visit.CurBrxx.BRCSRQ = QStringLiteral("19800305");
        visit.CurGhxx.JZYSXM = QStringLiteral("张明");
    }
    VisitContext visit;
};

// The certificate's summary lists the record's parts that are not blank, then the
// diagnosis; without a western diagnosis it has no diagnosis line and the box stays empty.
TEST_F(RecordDocumentsTest, TheCertificatesSummaryListsTheFilledPartsThenTheDiagnosis)
{
    RecordPageTexts page;
    page.complaint = QStringLiteral("头晕三月");
    page.history = QStringLiteral("  ");
    page.examination = QStringLiteral("血压160/100");
    page.auxiliary = QString();
    struct Case {
        const char* diagnosis;
        const char* summary;
    } cases[] = {
        {"高血压【2级】", "病情摘要:  头晕三月\n血压160/100\n诊断:  高血压【2级】"},
        {"", "病情摘要:  头晕三月\n血压160/100"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.diagnosis);
        const TDocumentValues v = CertificateValues(db, visit, page, QString::fromUtf8(k.diagnosis));
        EXPECT_EQ(s(v.value("MemoBQZYJZD")), k.summary);
        EXPECT_EQ(s(v.value("MemoZDBZ")), k.diagnosis);
        EXPECT_EQ(s(v.value("MemoSSDW") + u'|' + v.value("MemoYBKH") + u'|' + v.value("MemoBRZJHM")),
                  "市机械厂|YB7610001|110101198003050011");
        EXPECT_EQ(s(v.value("MemoCSNY")), "1980年03月");
        EXPECT_EQ(s(v.value("MemoSQYY") + u'|' + v.value("MemoSQKS") + u'|' + v.value("MemoZZYSQM")),
                  "市第一医院|内科|张明");
    }
}

// One document per consent row of the registration, in their order: the age as the old
// system counted it (the months since birth over twelve, rounded up, with "岁"), the
// patient's valid card only, the prescription's department, doctor and entry date.
TEST_F(RecordDocumentsTest, EachConsentOfTheRegistrationCarriesTheAgeCardDepartmentAndDoctor)
{
    db.exec("insert into BM_BMBM00 (BMBH00, BMMC00) values (7611, '心内科')");
    db.exec("insert into BM_YGBM00 (YGBH00, ZWXM00) values (76101, '李芳')");
    db.exec("insert into YS_CFXXB0 (CFLSH0, GHKS00, YSGZH0, SRRQ00) values ('7610001', 7611, 76101, '20240305')");
    struct Case {
        qint64 patient;
        const char* birth;  // an SQL expression
        const char* card;   // state of the patient's one card
        const char* age;
        const char* shownCard;
    } cases[] = {
        {7610011, "to_char(current_date - interval '30 years', 'YYYYMMDD')", "1", "30岁", "K7610011"},
        {7610012, "to_char(current_date - interval '30 years' + interval '1 day', 'YYYYMMDD')", "1", "30岁", "K7610012"},
        {7610013, "to_char(current_date - interval '30 years' - interval '1 day', 'YYYYMMDD')", "0", "31岁", ""},
        {7610014, "'1980'", "1", "", "K7610014"},
    };
    int id = 0;
    for (const Case& k : cases) {
        db.exec({QStringLiteral("insert into BM_BRXXB0 (BRID00, BRXM00, BRXB00, BRCSRQ) values (?, '病人', '女', ") +
                     QString::fromLatin1(k.birth) + u')',
                 {k.patient}});
        db.exec({QStringLiteral("insert into IC_YHXX00 (ICKH00, BRID00, ZT0000) values (?, ?, ?)"),
                 {QStringLiteral("K%1").arg(k.patient), k.patient, QString::fromLatin1(k.card)}});
        db.exec({QStringLiteral("insert into YS_ZQTYS0 (TYSID0, BRID00, GHH000, CFLSH0, JBZD00, CFMX00, YSLXDH) "
                                "values (?, ?, '761001', '7610001', '肺炎', '头孢曲松;阿奇霉素;', '13800000000')"),
                 {7610100 + (++id), k.patient}});
    }
    const QList<TDocumentValues> consents = ConsentValues(db, QStringLiteral("761001"));
    ASSERT_EQ(consents.size(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const TDocumentValues& v = consents[i];
        EXPECT_EQ(s(v.value("Memo_NL")), cases[i].age);
        EXPECT_EQ(s(v.value("Memo_kh")), cases[i].shownCard);
        EXPECT_EQ(s(v.value("Memo_ks") + u'|' + v.value("Memo_ysxm") + u'|' + v.value("Memo_sj")), "心内科|李芳|20240305");
        EXPECT_EQ(s(v.value("Memo_cfmx")), "头孢曲松;\n阿奇霉素;");
        EXPECT_EQ(s(v.value("Memo_jbzd") + u'|' + v.value("Memo_lxfs") + u'|' + v.value("Memo_cflsh")),
                  "肺炎|13800000000|7610001");
    }
    EXPECT_TRUE(ConsentValues(db, QStringLiteral("761002")).isEmpty());
}

}  // namespace
