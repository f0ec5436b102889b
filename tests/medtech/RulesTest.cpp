// The rules of the executing departments without their windows: the work list's scope
// against the real views, the execution procedure's refusals and the summary text.
#include "MedTechFixture.h"
#include "db/DataModule.h"
#include "medtech/MedTechRules.h"
#include "medtech/TFrmErrMsg.h"
#include "support/FindWidget.h"
#include "support/ScriptedDialogs.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QToolButton>
#include <QFile>
#include <QFileDialog>
#include <QStringDecoder>
#include <QTemporaryDir>

namespace {

// Calls the rule functions directly on the application's connection, with rows seeded by the base
// fixture. The scope test varies a WorkListFilter and compares the request numbers that list()
// returns. The execution test expects refusals that leave neither records nor an open transaction.
// The summary test works on rows in memory and needs no seeded data. The last test opens the
// result list itself and reads back the text file it saves.
class MedTechRules : public MedTechDb {
protected:
    QStringList list(WorkListFilter f)
    {
        // Department, operator and dates are overwritten here, so a test sets the scope fields
        // alone.
        f.Dept = medtest::Treatment;
        f.Emp = medtest::Nurse;
        // The range runs backwards: From is today and To lies seven days earlier, for example
        // 20261214 and 20261207. Both come from the database clock, so a differing clock on the
        // test machine cannot move the range.
        f.From = admin().scalar("SELECT to_char(localtimestamp, 'YYYYMMDD')").toString();
        f.To = admin().scalar("SELECT to_char(localtimestamp - interval '7 day', 'YYYYMMDD')").toString();
        QVariantList values;
        // WorkListSql fills values while it builds the text. The elements of a braced list are
        // evaluated from left to right, so values is complete when it is read as the second
        // element.
        auto q = frmDB->DBHis.exec({WorkListSql(f, values), values});
        QStringList out;
        while (q.next())
            out << q.text("YJDJH0").trimmed();
        // Sorted, so the comparisons do not depend on the row order of the query.
        out.sort();
        return out;
    }
};

TEST_F(MedTechRules, ScopeFollowsTheItemServiceMapAndTheDepartmentList)
{
    // Of the three requests, the second and third are placed in the laboratory. Item 97005 gets a
    // map row below and 97002 gets none, so the third stays out of the four cases.
    request("0000970001", 97001, "2");
    // The clinic's blood counts go to the laboratory, but the service map sends them here.
    request("0000970002", 97005, "2", 1, 10, medtest::Patient, medtest::Visit, medtest::Laboratory);
    request("0000970003", 97002, "0", 1, 10, medtest::Patient, medtest::Visit, medtest::Laboratory);
    // The map row names department 7202, and that is the number the department list is matched
    // against in the cases below.
    admin().exec("INSERT INTO XT_XMFWFX (KSXMID, SQXMKS, ZLXMID, JSKS00) VALUES (97001, 7101, 97005, 7202)");
    struct Case {
        bool merged;
        QString deptList;
        bool noCard;
        QStringList expected;
    };
    // With the merged scope the mapped request comes for ",0," and for ",7202,", but not for
    // ",7203,". Without the merged scope the map has no effect, even with ",0,".
    const Case cases[] = {
        {true, QStringLiteral(",0,"), false, {"0000970001", "0000970002"}},
        {true, QStringLiteral(",7202,"), false, {"0000970001", "0000970002"}},
        {true, QStringLiteral(",7203,"), false, {"0000970001"}},
        {false, QStringLiteral(",0,"), false, {"0000970001"}},
    };
    for (const Case& c : cases) {
        WorkListFilter f;
        f.MergedScope = c.merged;
        f.DeptList = c.deptList;
        f.NoCardCharging = c.noCard;
        EXPECT_EQ(list(f), c.expected) << c.deptList.toStdString() << " merged " << c.merged;
    }
    // With no-card charging the operator's own open requests of other departments come too.
    admin().exec("UPDATE YJ_YW0000 SET KDYS00 = 7002 WHERE YJDJH0 = '0000970003'");
    // The third request now carries the operator as KDYS00 and is still in state "0". The second
    // stays out, because the merged scope is off and it is not such a request.
    WorkListFilter f;
    f.MergedScope = false;
    f.NoCardCharging = true;
    EXPECT_EQ(list(f), (QStringList{"0000970001", "0000970003"}));
    // The map row belongs to this test. Left behind, it could bring laboratory requests into later
    // lists.
    admin().exec("DELETE FROM XT_XMFWFX");
}

TEST_F(MedTechRules, ExecutionRefusesWhatCannotBeExecutedAndLeavesNoWorkOpen)
{
    // Quantity 2 gives the first case its limit: 3 is refused as too large. The second request is
    // already in state "3", so a count of 1 is refused for its state.
    request("0000970001", 97001, "2", 2);
    request("0000970002", 97001, "3");
    struct Case {
        QString number;
        double count;
        QString detail;
        QString message;
    };
    const Case cases[] = {
        {QStringLiteral("0000970001"), 3, {}, QStringLiteral("执行数量太大,必须小于2")},
        {QStringLiteral("0000970001"), 0, {}, QStringLiteral("执行数量必须大于0")},
        {QStringLiteral("0000970001"), 1, QStringLiteral("97051"), QStringLiteral("没有明细项目97051")},
        {QStringLiteral("0000970002"), 1, {}, QStringLiteral("已经执行或已作废")},
        {QStringLiteral("0000979999"), 1, {}, QStringLiteral("找不到单据号")},
    };
    for (const Case& c : cases) {
        try {
            // The call has to throw. The line after it is reached only when a request was executed
            // after all.
            ExecuteMedTechRequest(frmDB->DBHis, c.number, c.count, c.detail, QStringLiteral("N7002"), medtest::Treatment);
            ADD_FAILURE() << "executed " << c.number.toStdString();
        } catch (const DbError& e) {
            // The message is searched for as a part of the error text, which may hold more around
            // it.
            EXPECT_TRUE(e.text().contains(c.message)) << e.text().toStdString();
        }
        // Checked after each case, because a transaction left open by one refusal would carry over
        // into the next call.
        EXPECT_FALSE(frmDB->DBHis.inTransaction());
    }
    // Five refusals leave no execution record, and the executed quantity of the first request is
    // still 0.00.
    EXPECT_EQ(committed("SELECT count(*) FROM YJ_YWZXJL"), QStringLiteral("0"));
    EXPECT_EQ(committed("SELECT ZXSL00 FROM YJ_YW0000 WHERE YJDJH0 = '0000970001'"), QStringLiteral("0.00"));
}

TEST_F(MedTechRules, SummaryCountsRowsAndQuantitiesPerItemInTheOrderMet)
{
    // The first and third rows share an item: 2 records with 2 + 3 = 5 in total. The item met
    // first keeps number 1, although its last row comes after the other item.
    std::vector<MedTechRow> rows(3);
    rows[0].ZLXMJC = QStringLiteral("静脉注射");
    rows[0].SL0000 = 2;
    rows[1].ZLXMJC = QStringLiteral("换药");
    rows[1].SL0000 = 1;
    rows[2].ZLXMJC = QStringLiteral("静脉注射");
    rows[2].SL0000 = 3;
    const QString text = MultiExecSummary(rows);
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    // Fatal, because the lines are read by index below. Three lines stand before the column
    // heading.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[3], QStringLiteral("   项  目  简  称") + QString(21, QLatin1Char(' ')) + QStringLiteral("记录数  总数量"));
    // "1、静脉注射" is 11 display columns: 30 blanks make 41.
    EXPECT_EQ(lines[4], QStringLiteral("1、静脉注射") + QString(30, QLatin1Char(' ')) + QStringLiteral("2       5   "));
    // "2、换药" is 7 columns wide, so 34 blanks bring the figures to column 41 again.
    EXPECT_EQ(lines[5], QStringLiteral("2、换药") + QString(34, QLatin1Char(' ')) + QStringLiteral("1       1   "));
}

TEST_F(MedTechRules, ResultListIsSavedWithTheExecutedRowsShown)
{
    request("0000970001", 97001, "3");
    // The executed request is passed by its number alone, and its patient and item come from the
    // database. The failed one brings its seven texts with it, and no such request is seeded.
    TFrmErrMsg d(db, {QStringLiteral("0000970001")},
                 {{QStringLiteral("赵敏"), QStringLiteral("换药"), QStringLiteral("已经执行"), QStringLiteral("0000970002"),
                   QStringLiteral("女"), QStringLiteral("门诊"), QStringLiteral("97201")}});
    d.show();
    QCoreApplication::processEvents();
    // Ticked so that the executed request joins the failure in the saved text.
    Find<QCheckBox>(&d, "ChkBoxYZX")->click();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Error.txt"));
    ScriptedDialogs dialogs;
    // Queued before the click, because the save dialog has to be answered while the click is being
    // handled.
    dialogs.expect(QStringLiteral("SaveDialog1"), [&](QWidget* w) {
        static_cast<QFileDialog*>(w)->selectFile(file);
        return QDialog::Accepted;
    });
    Find<QToolButton>(&d, "SpeedButton2")->click();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Where this Qt has no GBK decoder, the file is read as UTF-8 instead.
    QStringDecoder gbk("GBK");
    const QString text = gbk.isValid() ? QString(gbk.decode(f.readAll())) : QString::fromUtf8(f.readAll());
    // Failures come first and the numbering runs on into the executed rows. An entry is two lines
    // and a blank one, with CR LF ends.
    EXPECT_EQ(text, QStringLiteral("1  病人姓名:赵敏  诊疗项目:换药  单据号:0000970002  性别:女  类别:门诊  挂号号住院号:97201  \r\n"
                                   "执行结果:已经执行\r\n\r\n"
                                   "2  病人姓名:刘洋  诊疗项目:静脉注射  单据号:0000970001  性别:男  类别:门诊  挂号号住院号:97200  \r\n"
                                   "执行结果:执行成功\r\n\r\n"));
    // The print covers the failures only.
    EXPECT_EQ(d.PrintLines().size(), 2);
}

}  // namespace
