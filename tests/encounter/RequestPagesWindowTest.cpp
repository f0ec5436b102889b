// The exam and lab sheets of the encounter window offscreen, driven as the doctor does:
// the sheet turned to while the hospital's rules (SP_YS_XZCFTSXZ) refuse new requests for
// the visit, and again once they allow them.
#include "EncounterWindowFixture.h"
#include "EncounterWindowParts.h"
#include "TreatmentItems.h"
#include "encounter/EncounterWindows.h"

#include <QTabBar>
#include <QTableWidget>
#include <QTest>

namespace {

class RequestPagesWindowTest : public EncounterWindowFixture {
protected:
    void SetUp() override
    {
        EncounterWindowFixture::SetUp();
        TestSession rows(QStringLiteral("request_pages_rows"), true);
        cleanRows(rows);
        InsertTreatmentItems(rows);
        rows.exec("insert into BM_BMBM00 (BMBH00, BMMC00, BMXZ00) values (101, '内科', '1')");
        rows.exec("insert into BM_BRXXB0 (BRID00, BRXM00, BRXB00, BRCSRQ, FBBH00) values (300001, '陈明', '男', "
                  "'19800101', '1')");
        rows.exec("insert into SF_BRXXB0 (GHID00, GHH000, BRID00, LBBH00, THBZ00, GHRQ00, GHLB00, GHLBMC, GHKS00, "
                  "JZKS00, JZYS00) values (990001, '990001', 300001, '1', '1', to_char(localtimestamp, 'YYYYMMDD'), 1, "
                  "'普通', 101, 101, 0)");
        // An exam (胸片) and a lab test (尿常规) the visit already has.
        rows.exec("insert into BM_ZLZD00 (ZLXMID, ZLXMJC, ZLXMBH, LBBZ00, LBBH00, JCLBID, DW0000, PYSM00, DLKSZX, ZXKS00) "
                  "values (96071, '胸片', 'JC01', '1', '3', 0, '次', 'XP', 'N', 202), "
                  "(96081, '尿常规', 'JY01', '1', '4', 0, '次', 'NCG', 'N', 202)");
        rows.exec("insert into YJ_YW0000 (YJDJH0, BRID00, ZYGHID, ZYHGHH, MZZYBZ, ZLXMID, ZLXMJC, SL0000, XMZT00, YJKSBH) "
                  "values ('0000960071', 300001, 990001, '990001', '0', 96071, '胸片', 1, '0', 202), "
                  "('0000960081', 300001, 990001, '990001', '0', 96081, '尿常规', 1, '0', 202)");
    }
    void TearDown() override
    {
        EncounterWindowFixture::TearDown();
        TestSession rows(QStringLiteral("request_pages_cleanup"), true);
        cleanRows(rows);
        allowRequests(rows);
    }
    static void cleanRows(DbSession& s)
    {
        for (const char* t : {"YJ_YWJJ00", "YJ_YWMX00", "YJ_YW0000"})
            s.exec(QStringLiteral("delete from ") + QString::fromLatin1(t));
        DeleteTreatmentItems(s);
        s.exec("delete from SF_BRXXB0 where GHID00 = 990001");
        s.exec("delete from BM_BRXXB0 where BRID00 = 300001");
        s.exec("delete from BM_BMBM00 where BMBH00 = 101");
    }
    static QString rulesHead()
    {
        return QStringLiteral("create or replace function SP_YS_XZCFTSXZ(V_BRID00 numeric, V_GHID00 numeric, "
                              "V_ZYCFBZ varchar, V_YSGZH0 numeric, OUT V_RETURN varchar, OUT V_MESSAGE varchar) "
                              "language plpgsql stable as $$ begin ");
    }
    // The rules as delivered: every order allowed.
    static void allowRequests(DbSession& s)
    {
        s.exec(rulesHead() + QStringLiteral("V_RETURN := 'Y'; V_MESSAGE := ''; end $$"));
    }
    // The hospital's rules refuse requests ("JYJC") for this visit, with the marker the
    // message never shows.
    static void refuseRequests(DbSession& s)
    {
        s.exec(rulesHead() + QStringLiteral("if V_ZYCFBZ = 'JYJC' and V_GHID00 = 990001 then V_RETURN := 'N'; "
                                            "V_MESSAGE := '请先录入诊断YS_LRZDXZ=9'; else V_RETURN := 'Y'; "
                                            "V_MESSAGE := ''; end if; end $$"));
    }

    void openOnVisit()
    {
        TfrmYS_CFLR& w = openWindow({PageTag::Record}, false);
        AddRequestPages(w);
        w.show();
        for (int tag : {PageTag::Exam, PageTag::Lab, PageTag::LabLN, PageTag::ExamLN})
            w.SetSheetVisible(tag, true);
        openVisit();
        visit().CurGhxx.GHLBMC = QStringLiteral("普通");
        visit().CurGhxx.JZYS00 = QString();
        visit().CurBrxx.BRXM00 = QStringLiteral("陈明");
        visit().CurBrxx.FBBH00 = QStringLiteral("1");
    }
    int listed(int tag, const char* list)
    {
        auto* page = dynamic_cast<QWidget*>(PartsOf(window).Pages().Page(tag));
        auto* grid = page ? page->findChild<QAbstractItemView*>(QString::fromLatin1(list)) : nullptr;
        return grid && grid->model() ? grid->model()->rowCount() : -1;
    }
};

// Each request sheet asks the rules when it loads its list: a refusal shows the rules' text
// (without its marker) once and lists nothing; allowed, the visit's request is listed.
TEST_F(RequestPagesWindowTest, EachRequestSheetAsksTheOrderGateWhenItLoads)
{
    struct Case {
        int tag;
        const char* list;
    };
    const Case cases[] = {{PageTag::Exam, "DBGridEhJcxm"},
                          {PageTag::Lab, "DBGridEhJyxm"},
                          {PageTag::LabLN, "DBGridEhJyxmLN"},
                          {PageTag::ExamLN, "DBGridEhJCYW_LN"}};
    TestSession rules(QStringLiteral("request_pages_rules"), true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        refuseRequests(rules);
        openOnVisit();
        clickSheet(c.tag);
        ASSERT_EQ(window->ActiveTag(), c.tag);
        boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("请先录入诊断"));
        EXPECT_EQ(listed(c.tag, c.list), 0) << "the refused load lists nothing";
        EXPECT_FALSE(db.inTransaction());

        allowRequests(rules);
        clickSheet(PageTag::Record);
        clickSheet(c.tag);
        EXPECT_EQ(boxes.pending(), 0u);
        EXPECT_EQ(listed(c.tag, c.list), 1) << "allowed, the visit's request is listed";
        closeWindow();
    }
}

}  // namespace
