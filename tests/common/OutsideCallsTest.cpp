// The outside calls that need the workstation parameters and the shared database: the
// result viewers of ShowExamResult over VW_YS_JCJYD0, the chronic-disease registration by
// WsParams.YS_MXBDJ and the laboratory add-in, against the fake libraries of the tests.
#include "common/OutsideCalls.h"
#include "common/StartupRoutines.h"
#include "common/WsParams.h"
#include "db/DataModule.h"
#include "login/Session.h"
#include "outside/OutsideLibraries.h"
#include "support/TestText.h"
#include "support/FakeLibraryFolder.h"
#include "support/TestDatabase.h"
#include "support/TestLogin.h"

#include <gtest/gtest.h>

namespace {

class OutsideCallsTest : public FakeLibraryFolder {
protected:
    void SetUp() override
    {
        FakeLibraryFolder::SetUp();
        ResetWsParams();
        ResetSessionGlobals();
        SetOutsideWindowHandle(77);
    }
    void TearDown() override
    {
        db.rollback();
        SetOutsideWindowHandle(0);
        ResetWsParams();
        ResetSessionGlobals();
        frmDB = nullptr;
        FakeLibraryFolder::TearDown();
    }
    // The texts a viewer was called with, after the window and the connection.
    QStringList viewerTexts(int call = 0) const
    {
        QStringList parts = calls().value(call).split(u'|');
        if (parts.size() < 4)
            return {};
        return parts.mid(3, parts.size() - 4);
    }

    // The rows a test writes on the working connection for the code under test to read
    // are rolled back, explicitly, as the first step of its end.
    DbSession& db = his;
};

// Two visits of patient 88 with a laboratory and an imaging request each; the ordering
// department 101 and the executing ones have interface codes.
TEST_F(OutsideCallsTest, ShowExamResultFindsTheRequestAndOpensItsViewer)
{
    db.exec("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, JKBH01) VALUES (101, '内科', 'NK01'), (301, '检验科', 'JYK'),"
            " (302, '放射科', 'FSK')");
    db.exec("INSERT INTO BM_JCLB00 (JCLBID, JCLBMC, JCLBWZ) VALUES (7, 'CT', 'http://pacs/ct')");
    db.exec("INSERT INTO BM_ZLZD00 (ZLXMID, ZLXMJC, LBBH00, JKBH01, JCLBID) VALUES (501, '血常规', '4', 'XCG', NULL),"
            " (502, '胸部CT', '3', 'XBCT', 7), (503, '头颅平片', '3', 'TLPP', NULL)");
    db.exec("INSERT INTO YJ_YW0000 (YJDJH0, BRID00, ZYGHID, ZYHGHH, MZZYBZ, ZLXMID, KDKSBH, YJKSBH, YZCFID, SL0000)"
            " VALUES (9001, 88, 5001, 'G5001', '0', 501, 101, 301, NULL, 1),"
            " (9002, 88, 5001, 'G5001', '0', 502, 101, 302, 'CF0001', 1),"
            " (9003, 88, 5002, 'G5002', '0', 501, 101, 301, NULL, 1),"
            " (9004, 88, 5002, 'G5002', '0', 503, 101, 302, NULL, 1)");
    LogInDoctor().CurCardNo = QStringLiteral("KA1");
    WsParams.XT_LISCJDM = QStringLiteral("0");
    WsParams.XT_PACSCJDM = QStringLiteral("2");
    WsParams.YS_LISBGWZ = QStringLiteral("HTTP://LIS/REPORT");
    WsParams.YS_PACSTWBGWZ = QStringLiteral("http://pacs/report");
    WsParams.YS_PACSTXLLWZ = QStringLiteral("http://pacs/image");
    install("LisRslt", QStringLiteral("LisRslt0.dll"));
    install("PACSRslt", QStringLiteral("PACSRslt2.dll"));

    const struct {
        const char* what;
        const char* visit;
        const char* order;
        const char* request;
        const char* kind;
        const char* patient;
        const char* texts;  // the viewer's texts, joined by "|"
    } cases[] = {
        {"lab report of a request (vendor 0: department, executing department, employee)", "", "", "9003", "2", "",
         "88|G5002|0|HTTP://LIS/REPORT|9003|XCG|101|301|1001"},
        {"lab report of a visit", "5001", "", "", "2", "", "88|G5001|0|HTTP://LIS/REPORT|9001|XCG|101|301|1001"},
        {"image report of an order: the category's address", "", "CF0001", "", "0", "",
         "88|G5001|0|http://pacs/ct|9002|XBCT|CT|NK01|FSK|KA1"},
        {"images of the patient's latest visit", "", "", "", "1", "88",
         "88|G5002|0|http://pacs/image|9004|TLPP||NK01|FSK|KA1"},
        {"image report without a category address", "", "", "9004", "0", "",
         "88|G5002|0|http://pacs/report|9004|TLPP||NK01|FSK|KA1"},
        {"a request of no such category: empty values", "", "", "9001", "0", "",
         "|||http://pacs/report||||NK01||KA1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(logFile);
        EXPECT_TRUE(ShowExamResult(db, QString::fromUtf8(c.visit), QStringLiteral("0"), QString::fromUtf8(c.order),
                                   QString::fromUtf8(c.request), QString::fromUtf8(c.kind),
                                   QString::fromUtf8(c.patient)));
        ASSERT_EQ(calls().size(), 1);
        EXPECT_TRUE(calls()[0].startsWith(QString::fromUtf8(*c.kind == '2' ? "QueryLisResult|77|" : "QueryPacsResult1|77|")))
            << s(calls()[0]);
        EXPECT_EQ(s(viewerTexts().join(u'|')), c.texts);
    }

    // Another vendor's laboratory viewer gets the department's interface code, the
    // executing department's and the card number.
    WsParams.XT_LISCJDM = QStringLiteral("5");
    install("LisRslt", QStringLiteral("LisRslt5.dll"));
    QFile::remove(logFile);
    EXPECT_TRUE(ShowExamResult(db, {}, QStringLiteral("0"), {}, QStringLiteral("9001"), QStringLiteral("2"), {}));
    EXPECT_EQ(s(viewerTexts().join(u'|')), "88|G5001|0|HTTP://LIS/REPORT|9001|XCG|NK01|JYK|KA1");

    // An unknown kind opens nothing; a typed id is bound, never part of the statement.
    QFile::remove(logFile);
    EXPECT_FALSE(ShowExamResult(db, {}, QStringLiteral("0"), {}, QStringLiteral("9001"), QStringLiteral("9"), {}));
    EXPECT_TRUE(ShowExamResult(db, {}, QStringLiteral("0"), QStringLiteral("x' or '1'='1"), {}, QStringLiteral("2"), {}));
    EXPECT_EQ(s(viewerTexts().join(u'|')), "|||HTTP://LIS/REPORT|||NK01||KA1");
    EXPECT_TRUE(ShowExamResult(db, {}, QStringLiteral("0"), {}, QStringLiteral("9001' or '1'='1"), QStringLiteral("2"), {}));
    EXPECT_EQ(s(viewerTexts(1).join(u'|')), "|||HTTP://LIS/REPORT|||NK01||KA1");
    EXPECT_THROW(ShowExamResult(db, QStringLiteral("1 or 1=1"), QStringLiteral("0"), {}, {}, QStringLiteral("2"), {}),
                 DbError);
    db.rollback();
    EXPECT_EQ(boxes.pending(), 0u);
}

TEST_F(OutsideCallsTest, ChronicRegisterFollowsTheWorkstationParameter)
{
    install("MXBReg", QStringLiteral("MXBReg.dll"));
    WsParams.YS_MXBDJ = ChronicRegistration::None;
    EXPECT_TRUE(ChronicRegister(QStringLiteral("000000012345")));
    EXPECT_TRUE(calls().isEmpty()) << "switched off: the library is not called";
    WsParams.YS_MXBDJ = ChronicRegistration::Button;
    EXPECT_TRUE(ChronicRegister(QStringLiteral("000000012345")));
    ASSERT_EQ(calls().size(), 1);
    EXPECT_TRUE(calls()[0].startsWith(QStringLiteral("MXB_Reg|77|"))) << s(calls()[0]);
    EXPECT_TRUE(calls()[0].endsWith(QStringLiteral("|000000012345||#1"))) << s(calls()[0]);
}

// The laboratory add-in is called when ESYJJK is "Y"; whatever fails, a missing plugin
// included, is told with the reason.
TEST_F(OutsideCallsTest, TheLaboratoryAddInIsCalledWhenSwitchedOn)
{
    const QString warning = QStringLiteral("缺少检验动态链接库文件或调用检验动态链接库时失败！:  ");
    WsParams.ESYJJK = true;
    LisAddInLoad(QStringLiteral("123"));
    boxes.expectOne(IMessageBoxes::Warning, warning + QStringLiteral("缺少文件LIS_LABADD_In.dll"));

    install("LIS_LABADD_In", QStringLiteral("LIS_LABADD_In.dll"));
    WsParams.ESYJJK = false;
    LisAddInLoad(QStringLiteral("123"));
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_EQ(boxes.pending(), 0u);

    WsParams.ESYJJK = true;
    LisAddInLoad(QStringLiteral("123"));
    EXPECT_EQ(calls(), (QStringList{"CreateLisLabAddIn|#1", "getloadlabbrow|123|#2", "~clsinidb|#3"}));
    EXPECT_EQ(boxes.pending(), 0u);

    qputenv("MZYS_FAKE_THROW", "getloadlabbrow");
    LisAddInLoad(QStringLiteral("123"));
    boxes.expectOne(IMessageBoxes::Warning,
                    warning + QStringLiteral("调用动态链接库LIS_LABADD_In.dll的函数getloadlabbrow时出错: fake getloadlabbrow failed"));
}

}  // namespace
