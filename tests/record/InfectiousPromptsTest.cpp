// The infectious-disease reminders: on choosing a diagnosis marked infectious, and the
// save's test that every infectious diagnosis of the visit has its card. The rows of a
// test stay in its open transaction and are rolled back at its end.
#include "DiagnosisFixture.h"
#include "common/WsParams.h"
#include "db/Parameter.h"
#include "record/InfectiousPrompts.h"

namespace {

class InfectiousPromptsTest : public DiagnosisFixture {
protected:
    void SetUp() override
    {
        DiagnosisFixture::SetUp();
        discardRowsAtTheEnd();
        db.exec("INSERT INTO XT_ICD900 (ICD900, JBMC00, PYSM00, SFCRB0) VALUES ('B18.1', '慢性乙型病毒性肝炎', 'mxyx', '1'), "
                "('B01.9', '水痘', 'sd', '2')");
        db.exec("INSERT INTO BM_BRXXB0 (BRID00, BRXM00) VALUES (300001, '郑伟'), (300002, '王丽娟')");
        // Today's visit 900001 and one of 300 days ago, 900002, of the same patient.
        db.exec({"INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHRQ00) VALUES (900001, '900001', 300001, ?), "
                "(900002, '900002', 300001, ?), (900003, '900003', 300002, ?)",
                {day(0), day(-300), day(0)}});
        parameters({});
    }
    QString day(int days)
    {
        return db.scalar({"SELECT to_char(localtimestamp + CAST(? AS integer) * interval '1 day', 'YYYYMMDD')", {days}})
            .toString();
    }
    // System parameters of program "8" (each name, value), the cache read again.
    void parameters(const QList<QPair<const char*, const char*>>& values)
    {
        db.exec("DELETE FROM XT_XTCS00 WHERE NAME00 IN ('YS_CRBZDTXBGKJGYZNWDW', 'YS_CRBLZDSFMCDJXTS')");
        for (const auto& [name, value] : values)
            db.exec({"INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES (?, ?, '8')",
                    {QString::fromLatin1(name), QString::fromLatin1(value)}});
        SysParameter = std::make_unique<Tparameter>(db, QStringLiteral("8"));
        LoadCachedSettings(SysParameter.get());
    }
    void card(qint64 visit, qint64 patient, const QString& disease, const QString& written)
    {
        db.exec({"INSERT INTO YS_CRBDJ0 (DJID00, MZID00, BRID00, JBMC00, CZRQ00) VALUES (nextval('SQ_YS_CRBDJ0_DJID00'), ?, "
                "?, ?, ?)",
                {visit, patient, disease.isEmpty() ? QVariant() : QVariant(disease), written}});
    }
    void onceList(const char* code)
    {
        db.exec({"INSERT INTO BM_TYZD00 (ZDMC00, BH0000, MC0000, YXBZ00) VALUES ('传染病登记不重复的ICD', '25', ?, '1')",
                {QString::fromLatin1(code)}});
    }
    bool remind(const char* name, const char* code, const char* cls)
    {
        return InfectiousReminderNeeded(db, 300001, QString::fromUtf8(name), QString::fromLatin1(code),
                                        QString::fromLatin1(cls));
    }
    static QList<DiagnosisLine> lines(std::initializer_list<std::pair<const char*, const char*>> rows)
    {
        QList<DiagnosisLine> out;
        for (const auto& [code, name] : rows)
            out << DiagnosisLine{QString::fromLatin1(code), QString::fromUtf8(name)};
        return out;
    }
};

TEST_F(InfectiousPromptsTest, ChoosingAnInfectiousDiseaseReminds)
{
    EXPECT_TRUE(remind("肺结核", "A16.2", "1")) << "class 1, never reported";
    EXPECT_FALSE(remind("流行性感冒", "J11.1", "3")) << "only class 1 reminds on choosing";
    EXPECT_FALSE(remind("水痘", "B01.9", "2"));

    // A card of 200 days ago counts within the 365 days, not within the calendar year
    // when it was written last year.
    const QString lastYearEnd = QString::number(QDate::currentDate().year() - 1) + QStringLiteral("1231");
    card(900002, 300001, QStringLiteral("肺结核"), day(-200) < lastYearEnd ? day(-200) : lastYearEnd);
    EXPECT_FALSE(remind("肺结核", "A16.2", "1")) << "365 days (the default)";
    parameters({{"YS_CRBZDTXBGKJGYZNWDW", "N"}});
    EXPECT_TRUE(remind("肺结核", "A16.2", "1")) << "the calendar year: the card is of last year";
    parameters({{"YS_CRBLZDSFMCDJXTS", "Y"}});
    EXPECT_TRUE(remind("肺结核", "A16.2", "1")) << "every choice reminds";
    parameters({});

    // A card of three years ago counts for a code reported once per patient.
    card(900002, 300001, QStringLiteral("慢性乙型病毒性肝炎"), day(-1100));
    EXPECT_TRUE(remind("慢性乙型病毒性肝炎", "B18.1", "1"));
    onceList("B18.1");
    EXPECT_FALSE(remind("慢性乙型病毒性肝炎", "B18.1", "1"));

    // An earlier diagnosis of the name marked reported counts as a card; one not marked
    // does not.
    db.exec("INSERT INTO XT_ICD900 (ICD900, JBMC00, SFCRB0) VALUES ('A01.0', '伤寒', '1')");
    db.exec({"INSERT INTO YS_BRZDXX (ZDXXID, GHID00, GHH000, ZDMC00, ICD900, SFXYZD, ZDRQ00, YQBGBZ) VALUES "
            "(nextval('SQ_YS_BRZDXX_ZDXXID'), 900002, '900002', ' 伤寒 ', 'A01.0', '1', ?, '0')",
            {day(-30)}});
    EXPECT_TRUE(remind("伤寒", "A01.0", "1"));
    db.exec("UPDATE YS_BRZDXX SET YQBGBZ='1' WHERE GHID00=900002");
    EXPECT_FALSE(remind("伤寒", "A01.0", "1"));
}

TEST_F(InfectiousPromptsTest, CodesOfTheGridsWithTheKeywordsOfFreeText)
{
    db.exec("INSERT INTO BM_TYZD00 (ZDMC00, BH0000, MC0000, YXBZ00) VALUES ('门诊自定义诊断传染病字眼', 'B01.9', '水痘', "
            "'1'), ('门诊自定义诊断传染病字眼', 'A16.2', '结核', '0')");
    const QStringList codes = CollectInfectiousDiagnosisCodes(
        db, lines({{"I10", "高血压"}, {"", "儿童水痘"}, {"", "疑似结核"}, {"X99.9", "自编码"}, {"", "  "}}), {});
    EXPECT_EQ(codes.join(u',').toStdString(), "I10,B01.9")
        << "a known code; a keyword of a valid row; no unknown code, no invalid keyword";
    EXPECT_EQ(CollectInfectiousDiagnosisCodes(db, {}, {QStringLiteral("A16.2")}).join(u',').toStdString(), "A16.2");
}

TEST_F(InfectiousPromptsTest, TheSaveWantsACardForEveryInfectiousDiagnosis)
{
    const auto western = lines({{"I10", "高血压"}, {"A16.2", "肺结核"}});
    EXPECT_TRUE(CheckInfectiousReported(db, 300001, 900001, lines({{"I10", "高血压"}}), {}));
    EXPECT_FALSE(CheckInfectiousReported(db, 300001, 900001, western, {}));
    EXPECT_TRUE(CheckInfectiousReported(db, 300001, 900001, {}, lines({{"", "水痘病"}})))
        << "a free-text name without a keyword is tested for nothing";
    EXPECT_FALSE(CheckInfectiousReported(db, 300001, 900001, {}, lines({{"B01.9", "水痘"}})))
        << "class 2 gives no reminder on choosing but is caught by the save";
    card(900002, 300001, QStringLiteral("肺结核"), day(-300));
    EXPECT_TRUE(CheckInfectiousReported(db, 300001, 900001, western, {})) << "a card of the last 365 days";
    EXPECT_FALSE(CheckInfectiousReported(db, 300002, 900003, western, {})) << "another patient's card does not";

    // Only a card of this visit, with YS_CRBZDSFBTBGK "Y".
    WsParams.YS_CRBZDSFBTBGK = true;
    EXPECT_FALSE(CheckInfectiousReported(db, 300001, 900001, western, {}));
    card(900001, 300001, QStringLiteral("肺结核"), day(0));
    EXPECT_TRUE(CheckInfectiousReported(db, 300001, 900001, western, {}));
    WsParams.YS_CRBZDSFBTBGK = false;

    // A listed code lets any earlier card of the patient count, for every code.
    const auto both = lines({{"A16.2", "肺结核"}, {"B18.1", "慢性乙型病毒性肝炎"}});
    card(900002, 300001, QStringLiteral("慢性乙型病毒性肝炎"), day(-1000));
    EXPECT_FALSE(CheckInfectiousReported(db, 300001, 900001, both, {}));
    onceList("B18.1");
    EXPECT_TRUE(CheckInfectiousReported(db, 300001, 900001, both, {}));

    // A card without a disease name satisfies nothing.
    EXPECT_FALSE(CheckInfectiousReported(db, 300002, 900003, lines({{"A16.2", "肺结核"}}), {}));
    card(900003, 300002, QString(), day(0));
    EXPECT_FALSE(CheckInfectiousReported(db, 300002, 900003, lines({{"A16.2", "肺结核"}}), {}));
}

}  // namespace
