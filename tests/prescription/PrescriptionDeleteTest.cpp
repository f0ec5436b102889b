// Deleting a prescription while the world moves: the desk charges it (or another doctor
// takes it) while the question is open, and the derived requests of the visit's other
// prescriptions follow a deleted western one (SF_YS_DELETECFCL, SP_YS_YJXMZDDC).
#include "PrescriptionFixture.h"
#include "common/PageTag.h"
#include "prescription/PrescriptionPageRules.h"
#include "support/ScriptedMessageBoxes.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Boxes that run something of the outside world while a question is open.
class BoxesWithInterlude : public ScriptedMessageBoxes {
public:
    // Empty unless a test sets it; a question is then answered from the script alone.
    std::function<void()> duringQuestion;
    Answer question(const QString& text, const QString& caption, bool withCancel, Answer defaultAnswer) override
    {
        // Runs before the scripted answer is returned: the code under test has asked but has not
        // yet seen the reply, so whatever it checked before asking may now be out of date.
        if (duringQuestion)
            duringQuestion();
        return ScriptedMessageBoxes::question(text, caption, withCancel, defaultAnswer);
    }
};

class PrescriptionDeleteTest : public PrescriptionFixture {
protected:
    void SetUp() override
    {
        PrescriptionFixture::SetUp();
        // The base fixture does not empty this table or the treatment items below. A test here
        // commits, so rows 9101 and 9102 may remain from an earlier run and have to go before they
        // are inserted again.
        db.exec("delete from MZ_DCXMGZ");
        db.exec("delete from BM_ZLZD00 where ZLXMID in (9101, 9102)");
        db.exec("insert into BM_ZLZD00 (ZLXMID, ZLXMJC, DW0000) values (9101, '静脉输液', '次'), (9102, '皮试费', '次')");
    }
    QString text(const QString& sql) { return db.scalar(sql).toString(); }
    // line() does not fill the usage and skin test columns, so a second statement sets them.
    // Without a skin test the column gets SQL NULL, not an empty text.
    void usageLine(int id, const QString& no, const char* group, const char* usage, const char* skinTest = nullptr)
    {
        line(id, no, 7001, "1", "2", QString::fromLatin1(group));
        db.exec({"update YS_CFMX00 set YFID00 = ?, PSLBID = ? where CFID00 = ?",
                {QString::fromLatin1(usage), skinTest ? QVariant(QString::fromLatin1(skinTest)) : QVariant(), id}});
    }
    void derive(const char* no)
    {
        db.exec({"select SP_YS_YJXMZDDC(?, '880002', '张明', 'N', '0')", {QString::fromLatin1(no)}});
    }
    // The derived requests of the visit: prescription, item, quantity.
    QString derived()
    {
        // FM990.99 writes a whole quantity with a bare point, so 4 becomes "4." and rtrim cuts it
        // to "4". The order by prescription and item makes the text independent of the order in
        // which the rows were written.
        return text("select string_agg(trim(YZCFID) || ':' || ZLXMID || 'x' || rtrim(to_char(SL0000, 'FM990.99'), '.'), ',' "
                    "order by YZCFID, ZLXMID) from YJ_YW0000 where ZYHGHH = '880002' and DCBZ00 = '1'");
    }

    BoxesWithInterlude boxes;
};

TEST_F(PrescriptionDeleteTest, AChargeWhileTheQuestionIsOpenStopsTheDelete)
{
    const struct {
        const char* change;  // what happens while the doctor is asked
        const char* text;
    } cases[] = {
        {"update YF_MZCF00 set CFZT00 = '1' where CFLSH0 = '5001'", "对不起！该处方已发药或已收费，你无法进行删除操作！"},
        {"update YF_MZCF00 set YSGZH0 = 1009 where CFLSH0 = '5001'", "为该病人接诊或会诊时,无权删除非本医师处方!"},
        {"delete from YF_MZCF00 where CFLSH0 = '5001'", "为该病人接诊或会诊时,无权删除非本医师处方!"},
    };
    for (const auto& c : cases) {
        // Each round commits and uses number 5001 again, so the rows of the round before must be
        // gone first.
        db.exec("delete from YS_CFMX00");
        db.exec("delete from YS_CFXXB0");
        db.exec("delete from YF_MZCF00");
        // header() also writes a pharmacy copy in state 0 by doctor 1001, the one logged in.
        // Nothing stands against the delete when the question is put; only the change made during
        // it does.
        header("5001", "880002", "400001", "0");
        line(1, "5001", 7001, "1", "2");
        db.commit();
        PrescriptionPageRules rules(PageTag::Western, frame);
        rules.ShowHandler();
        // The change is committed on the connection the delete itself uses, so the rollback after
        // the refusal cannot undo it or the rows set up above.
        boxes.duringQuestion = [&] {
            db.exec(QString::fromLatin1(c.change));
            db.commit();
        };
        boxes.answer(IMessageBoxes::Yes);
        EXPECT_FALSE(rules.DeleteCurrent()) << c.text;
        // The lambda refers to c, which ends with this round, so it must not stay behind in boxes.
        boxes.duringQuestion = nullptr;
        auto shown = boxes.take();
        // The question and the refusal are read by index below, so any other count has to stop the
        // test here.
        ASSERT_EQ(shown.size(), 2u) << c.text;
        EXPECT_EQ(shown[0].text, "删除当前西药处方，真的吗?");
        EXPECT_EQ(shown[1].text, QString::fromUtf8(c.text));
        EXPECT_EQ(text("select count(*) from YS_CFXXB0 where CFLSH0 = '5001'"), "1") << "nothing deleted";
        EXPECT_EQ(text("select count(*) from YS_CFMX00 where CFLSH0 = '5001'"), "1");
        EXPECT_FALSE(db.inTransaction()) << "rolled back before the box";
    }
}

TEST_F(PrescriptionDeleteTest, TheRulesOfTheExtraItemsDeriveRequestsByTheirModes)
{
    // Usage "02" (infusion) brings 静脉输液: once per group, twice; skin test "01" brings
    // 皮试费 once per line.
    db.exec("insert into MZ_DCXMGZ (ID0000, CSLY00, LYXMID, XMLB00, DCXMID, CJFS00, SL0000) values "
            "(1, '0', '02', 1, 9101, '0', 2), (2, '1', '01', 1, 9102, '1', 1)");
    header("5001", "880002", "400001", "0");
    usageLine(1, "5001", "1", "02", "01");
    usageLine(2, "5001", "1", "02");
    usageLine(3, "5001", "2", "02", "01");
    usageLine(4, "5001", "3", "03");
    derive("5001");
    EXPECT_EQ(derived(), "5001:9101x4,5001:9102x2");
    // Derived again, the requests are replaced, not added; a charged one stays.
    db.exec("update YJ_YW0000 set XMZT00 = '2' where ZLXMID = 9102");
    derive("5001");
    // Item 9102 shows twice: the charged request that was kept and the one derived anew beside it.
    // Item 9101 was not charged, so it is replaced and stays at 4 instead of growing to 8.
    EXPECT_EQ(derived(), "5001:9101x4,5001:9102x2,5001:9102x2");
    EXPECT_EQ(text("select count(*) from YJ_YWMX00 m join YJ_YW0000 y on y.YJDJH0 = m.YJDJH0 where y.DCBZ00 = '1'"), "3");

    // Mode 1 counts lines: three with usage 02, x 2 = 6. Modes 2 to 5 give the quantity of 2 once
    // for this prescription, although its matching lines form two groups.
    const struct {
        const char* mode;
        const char* expected;
    } modes[] = {{"1", "5001:9101x6"}, {"2", "5001:9101x2"}, {"3", "5001:9101x2"}, {"4", "5001:9101x2"},
                 {"5", "5001:9101x2"}};
    db.exec("delete from MZ_DCXMGZ where ID0000 = 2");
    // Deriving again would keep the charged request from above, so the table is emptied by hand
    // before the modes are compared.
    db.exec("delete from YJ_YW0000");
    for (const auto& m : modes) {
        db.exec({"update MZ_DCXMGZ set CJFS00 = ? where ID0000 = 1", {QString::fromLatin1(m.mode)}});
        derive("5001");
        EXPECT_EQ(derived(), QString::fromLatin1(m.expected)) << "mode " << m.mode;
    }
}

TEST_F(PrescriptionDeleteTest, DeletingTheWesternPrescriptionThatCarriesACourseItemHandsItOn)
{
    db.exec("insert into MZ_DCXMGZ (ID0000, CSLY00, LYXMID, XMLB00, DCXMID, CJFS00, SL0000) values "
            "(1, '0', '02', 1, 9101, '4', 1)");
    header("5001", "880002", "400001", "0");
    usageLine(1, "5001", "1", "02");
    header("5002", "880002", "400001", "0");
    usageLine(2, "5002", "1", "02");
    header("5003", "880002", "400001", "0");
    usageLine(3, "5003", "1", "03");
    derive("5001");
    derive("5002");
    derive("5003");
    // 5001 is derived first and takes the item. 5002 has the same usage but gets no request,
    // because under mode 4 the visit already has one.
    EXPECT_EQ(derived(), "5001:9101x1") << "the course item is carried once";
    EXPECT_EQ(text("select SF_YS_DELETECFCL(880002, '5003')"), "0") << "it does not carry it";
    // The answer is the prescription that can take the item over: 5002 also has usage 02, while
    // 5003 has usage 03 and does not qualify.
    EXPECT_EQ(text("select SF_YS_DELETECFCL(880002, '5001')"), "5002");
    db.commit();

    // The doctor deletes 5001: 5002 carries the item from now on, in the same unit of work.
    frame.visit.CurOperYwdh.WesternCFLSH0 = QStringLiteral("5001");
    PrescriptionPageRules rules(PageTag::Western, frame);
    rules.ShowHandler();
    // The visit holds three prescriptions, so the test makes sure that the number set above chose
    // the one shown before it deletes anything.
    ASSERT_EQ(rules.Shown().CFLSH0.trimmed(), "5001");
    boxes.answer(IMessageBoxes::Yes);
    EXPECT_TRUE(rules.DeleteCurrent());
    boxes.take();
    EXPECT_EQ(derived(), "5002:9101x1");
    EXPECT_EQ(text("select count(*) from YS_CFXXB0 where CFLSH0 = '5001'"), "0");
    EXPECT_FALSE(db.inTransaction());
}

}  // namespace
