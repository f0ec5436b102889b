// "医技业务查询" and "验光处方查询与补打": which requests and slips the filters let
// through, their sums and colours, and the reprint, as the statements give them and as
// the user drives the windows.
#include "db/DataModule.h"
#include "core/ProgramFolder.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "core_ui/WindowRegistry.h"
#include "print/TFrm_Tpl_Preview.h"
#include "print/TPrintPreview.h"
#include "reports/ItemQueries.h"
#include "reports/ReportsWindows.h"
#include "reports/StatGrid.h"
#include "reports/TfrmYJ_QueryYw.h"
#include "reports/TfrmYs_YGCFCXYBD.h"
#include "support/NavigatorClicks.h"
#include "support/FindWidget.h"
#include "ReportWindowSuite.h"
#include "support/AdminRowsSuite.h"
#include "support/BuildFolders.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TestDatabase.h"
#include "support/TestLogin.h"
#include "support/QtPrinters.h"
#include "support/TestText.h"
#include "widgets/DataGrids.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Departments: 151 放射科 (executes), 152 一病区 (a ward), 153 检验科, 154 测内科.
// Requests (today T, yesterday Y), all executed by 151 unless said:
//   91001 outpatient 900001 测放一 CT, ordered T by 154, charged T (doc 99001, 08:30:00
//         收费甲), 100.00, state 已收费; reversed by 91006;
//   91002 outpatient 900002 测放二 DR, ordered Y on ward 152 by 154, charged T (doc 99002), 50.00, 申请;
//   91003 outpatient of 153, ordered and charged T — another department's;
//   91004 inpatient 800004 测住四 CT, ordered T;
//   91005 outpatient 900001 CT, ordered T, void, reverses 91001;
//   91006 outpatient 900001 CT, ordered T, 已收费, reverses 91001;
//   91007 inpatient 800007 测住七 DR, ordered two days ago, first executed T (charge 99007,
//         10:15:00 执行甲);
//   91008 inpatient 800008 测住八 DR, ordered two days ago, first executed Y (执行乙), again T.
// 91001 has two result lines and two price lines (one additional).
class ItemQueryDb : public AdminRowsSuite {
protected:
    // Puts in the rows once per suite, after the base has set up. The fixtures below build on this
    // one, so the same inserts can be reached more than once in a run of the program.
    static void SetUpTestSuite()
    {
        AdminRowsSuite::SetUpTestSuite();
        DbSession& a = openAdmin(QStringLiteral("item_query_admin"));
        // 91001 stands for the whole set: when it is there, none of the inserts below run. The
        // rows must therefore come and go together, or a suite would start with part of them.
        if (a.scalar("SELECT count(*) FROM YJ_YW0000 WHERE YJDJH0 = '91001'").toInt() > 0)
            return;
        // Unlike the other rows, the departments are not deleted at tear-down, so the insert has
        // to pass over those already there. The ward 152 has BMXZ00 '5', the others '4'.
        a.exec("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, BMXZ00) VALUES (151, '放射科', '4'), (152, '一病区', '5'), "
               "(153, '检验科', '4'), (154, '测内科', '4') ON CONFLICT DO NOTHING");
        a.exec("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, DW0000, SFJE00) VALUES (95001, 'CT平扫', '次', 90), "
               "(95002, '胶片', '张', 10)");
        // The days are worked out by the database when the rows go in, as yyyyMMdd text, so the
        // cases stay relative to the current day and need no fixed dates.
        const QString t = QStringLiteral("to_char(localtimestamp,'YYYYMMDD')");
        const QString y = QStringLiteral("to_char(localtimestamp - interval '1 day','YYYYMMDD')");
        // %1 is today, %2 yesterday, %3 two days ago. 91005 and 91006 both name 91001 in CXDJH0
        // and differ in XMZT00, '6' against '2', which is what separates the void reversal from
        // the live one. 91002 has both an ordering department (154) and a ward (152), to show
        // which of the two is displayed. SFDJH0 0 means no charge document.
        a.exec(QStringLiteral(
                   "INSERT INTO YJ_YW0000 (YJDJH0, MZZYBZ, ZYGHID, ZYHGHH, BRXM00, XB0000, ZLXMJC, SL0000, DW0000, "
                   "YJKSBH, KDKSBH, KDBQ00, KDYSXM, KDRQ00, KDSJ00, XMZT00, CXDJH0, SFDJH0, ZJE000) VALUES "
                   "('91001', '0', 9901, '900001', '测放一', '男', 'CT', 1, '次', 151, 154, NULL, '张医', %1, "
                   "'09:00:00', '2', NULL, 99001, 100), "
                   "('91002', '0', 9902, '900002', '测放二', '女', 'DR', 2, '次', 151, 154, 152, '张医', %2, "
                   "'10:00:00', '0', NULL, 99002, 50), "
                   "('91003', '0', 9903, '900003', '测检三', '男', 'CT', 1, '次', 153, 154, NULL, '张医', %1, "
                   "'09:00:00', '2', NULL, 99003, 30), "
                   "('91004', '1', 9904, '800004', '测住四', '男', 'CT', 1, '次', 151, 152, 152, '张医', %1, "
                   "'09:00:00', '0', NULL, 0, 70), "
                   "('91005', '0', 9901, '900001', '测放一', '男', 'CT', -1, '次', 151, 154, NULL, '张医', %1, "
                   "'11:00:00', '6', '91001', 0, -100), "
                   "('91006', '0', 9901, '900001', '测放一', '男', 'CT', -1, '次', 151, 154, NULL, '张医', %1, "
                   "'12:00:00', '2', '91001', 0, -100), "
                   "('91007', '1', 9907, '800007', '测住七', '女', 'DR', 1, '次', 151, 152, 152, '张医', %3, "
                   "'09:00:00', '3', NULL, 99007, 40), "
                   "('91008', '1', 9908, '800008', '测住八', '男', 'DR', 2, '次', 151, 152, 152, '张医', %3, "
                   "'09:00:00', '3', NULL, 99008, 80)")
                   .arg(t, y, QStringLiteral("to_char(localtimestamp - interval '2 day','YYYYMMDD')")));
        // 91008 is executed twice, so "first executed" and "executed" give different days: number
        // 1 yesterday at 16:00, number 2 today at 08:00. 91004 gets no row here and so counts as
        // not charged.
        a.exec(QStringLiteral("INSERT INTO YJ_YWZXJL (YJDJH0, ZXCS00, ZXSL00, ZXR000, ZXRXM0, ZXKS00, ZXRQ00, ZXSJ00) "
                              "VALUES ('91007', 1, 1, 1501, '执行甲', 151, %1, '10:15:00'), "
                              "('91008', 1, 1, 1502, '执行乙', 151, %2, '16:00:00'), "
                              "('91008', 2, 1, 1501, '执行甲', 151, %1, '08:00:00')")
                   .arg(t, y));
        // The inpatients' documents 99007 and 99008 get no row, so their charging day and clerk
        // can only come from the executions above. 99002 is charged today although its request
        // 91002 was ordered yesterday, which keeps the two kinds of day apart.
        a.exec(QStringLiteral("INSERT INTO SF_BRFY00 (DJH000, CZRQ00, CZSJ00, CZYXM0) VALUES (99001, %1, '08:30:00', "
                              "'收费甲'), (99002, %1, '14:00:00', '收费乙'), (99003, %1, '08:00:00', '收费甲')")
                   .arg(t));
        a.exec("INSERT INTO YJ_YWMX00 (YJDJH0, XMMC00, JGDW00, CKZ000, JGMS00, SL0000) VALUES "
               "('91001', '头颅', '', '', '未见异常', 1), ('91001', '胸部', '', '', '双肺纹理增粗', 1)");
        // The two prices, 90 and 10, add up to the 100 of request 91001. FJFYBZ 'N' and 'Y' become
        // 否 and 是 in the window's 附加 column.
        a.exec("INSERT INTO YJ_YWJJ00 (YJDJH0, SFXMID, MXID00, SL0000, SFCS00, JJJE00, FJFYBZ, CXBZ00) VALUES "
               "('91001', 95001, 0, 1, 1, 90, 'N', NULL), ('91001', 95002, 0, 1, 1, 10, 'Y', 'Y')");
    }
    // The rows go with the suite: other suites of this program list every request.
    static void TearDownTestSuite()
    {
        // Deletes the lines, executions and charges along with the requests, so that the check for
        // 91001 finds either the full set or nothing. The slip and right rows belong to
        // OptometrySlips; for a suite that never inserted them these deletes match nothing.
        DbSession& a = admin();
        a.exec("DELETE FROM YJ_YWMX00 WHERE YJDJH0 BETWEEN '91001' AND '91006'");
        a.exec("DELETE FROM YJ_YWJJ00 WHERE YJDJH0 BETWEEN '91001' AND '91006'");
        a.exec("DELETE FROM YJ_YWZXJL WHERE YJDJH0 BETWEEN '91001' AND '91008'");
        a.exec("DELETE FROM YJ_YW0000 WHERE YJDJH0 BETWEEN '91001' AND '91008'");
        a.exec("DELETE FROM SF_BRFY00 WHERE DJH000 BETWEEN 99001 AND 99003");
        a.exec("DELETE FROM BM_YYSFXM WHERE SFXMID IN (95001, 95002)");
        a.exec("DELETE FROM YS_YGCFB0 WHERE YGLSH0 BETWEEN 9601 AND 9604");
        a.exec("DELETE FROM XT_ZBQX00 WHERE ZBDM00 = 'YGQ'");
        a.exec("DELETE FROM XT_YHZB00 WHERE ZBDM00 = 'YGQ'");
        a.exec("DELETE FROM XT_XTMK00 WHERE XTDM00 = '8' AND MKDM00 = '8W6'");
        AdminRowsSuite::TearDownTestSuite();
    }
    QStringList rows(const SqlStatement& st, const char* field) { return reporttest::FieldRows(db, st, field); }
    // The day comes from ServerNow and not from QDate::currentDate, since the rows are dated by
    // the database's localtimestamp.
    static QDate today() { return ServerNow().date(); }
};

// Checks the request statement in three steps: which requests each filter finds, what the derived
// columns hold, and that a long range gives the same rows as a short one.
TEST_F(ItemQueryDb, RequestsByOrderingOrChargingDay)
{
    const QDate t = today(), y = t.addDays(-1);
    struct Case {
        const char* name;
        YjywFilter f;
        QStringList expected;
    };
    // Department 151 is fixed here. An empty number, item or name sets no condition, so a case
    // that filters by name passes "" for the two texts before it.
    const auto f = [](bool charge, bool inpatient, QDate from, QDate to, const char* number = "", const char* item = "",
                      const char* name = "") {
        YjywFilter x;
        x.byChargeDay = charge;
        x.inpatient = inpatient;
        x.from = from;
        x.to = to;
        x.dept = 151;
        x.number = u(number);
        x.item = u(item);
        x.name = u(name);
        return x;
    };
    // "0002" finds 91002 through the patient number 900002, and "放二" through 测放二, while "C" does
    // not find CT because the item has to match whole. A "%" taken as a wildcard would list all
    // four outpatient requests instead of none. 91008 is expected for yesterday and missing from
    // today's list, although its second execution is today.
    const Case cases[] = {
        {"ordered today: the department's outpatient requests, another department's not", f(false, false, t, t),
         {"91001", "91005", "91006"}},
        {"ordered over two days", f(false, false, y, t), {"91001", "91002", "91005", "91006"}},
        {"dates in reverse order give the same", f(false, false, t, y), {"91001", "91002", "91005", "91006"}},
        {"inpatients", f(false, true, y, t), {"91004"}},
        {"charged today: ordered yesterday too; not the uncharged", f(true, false, t, t), {"91001", "91002"}},
        {"charged yesterday: none", f(true, false, y, y), {}},
        {"inpatients charged today: first executed today; one ordered today, never executed, not",
         f(true, true, t, t), {"91007"}},
        {"inpatients charged yesterday: the first execution counts, not a later one", f(true, true, y, y), {"91008"}},
        {"inpatients charged over two days", f(true, true, y, t), {"91007", "91008"}},
        {"number anywhere in the text", f(false, false, y, t, "0002"), {"91002"}},
        {"name anywhere in the text", f(true, false, t, t, "", "", "放二"), {"91002"}},
        {"item short name whole", f(false, false, y, t, "", "C"), {}},
        {"item short name", f(false, false, y, t, "", "DR"), {"91002"}},
        {"% typed is a plain character", f(false, false, y, t, "", "", "%"), {}},
    };
    // EXPECT lets the remaining cases run after a failure, and the case's name tells which one it
    // was.
    for (const Case& c : cases)
        EXPECT_EQ(rows(YjywRequestStatement(c.f), "YJDJH0"), c.expected) << c.name;

    DbResult r = db.exec({YjywRequestStatement(f(false, false, y, t)).sql, YjywRequestStatement(f(false, false, y, t)).values});
    QMap<QString, QStringList> got;
    // The checks below read these by position: 0 department, 1 patient kind, 2 state, 3 number of
    // live reversals, 4 charging day and time, 5 who charged. Trimming turns a blank charging text
    // into an empty one, which compares equal to QString().
    while (r.next())
        got[r.text("YJDJH0")] = {r.text("BMMC00").trimmed(), r.text("MZZYBZ"), r.text("XMZT00"), r.text("SFBCX0"),
                                 r.text("JZRQ00").trimmed(), r.text("SFYXM0").trimmed()};
    const QString day = t.toString("yyyyMMdd");
    // Two requests reverse 91001, the void 91005 and the live 91006, and the count expected is 1.
    // The charging day and time are those of document 99001, joined by a space.
    EXPECT_EQ(got["91001"], (QStringList{u("测内科"), u("门诊"), u("已收费"), "1", day + " 08:30:00", u("收费甲")}))
        << "a void reversal does not count; the live one does";
    // 91002 was ordered by department 154 on ward 152, and the ward's name wins.
    EXPECT_EQ(got["91002"].value(0), u("一病区")) << "a ward's order shows the ward";
    EXPECT_EQ(got["91005"].value(2), u("作废"));
    // 91005 has SFDJH0 0, which matches no row of SF_BRFY00. The request must still be listed,
    // with its charging left empty.
    EXPECT_EQ(got["91005"].value(4), QString()) << "no charge document, no charging";

    // An inpatient's charging shown by ordering day: the first execution's day and executor.
    DbResult in = db.exec(YjywRequestStatement(f(false, true, t.addDays(-2), t)));
    QMap<QString, QStringList> inpatients;
    while (in.next())
        inpatients[in.text("YJDJH0")] = {in.text("JZRQ00").trimmed(), in.text("SFYXM0").trimmed()};
    // The range starts two days ago because 91007 and 91008 were ordered then; from yesterday on
    // only 91004 would be found.
    EXPECT_EQ(inpatients["91007"], (QStringList{day + " 10:15:00", u("执行甲")}));
    // The later execution has the earlier time of day, 08:00 against 16:00, so picking the first
    // by time alone would give today and 执行甲.
    EXPECT_EQ(inpatients["91008"], (QStringList{y.toString("yyyyMMdd") + " 16:00:00", u("执行乙")}));
    EXPECT_EQ(inpatients["91004"], (QStringList{QString(), QString()})) << "not executed, not charged";

    // Over more than a month the live reversals are counted in one pass over them (and by
    // charging day the view's rows read from its tables): every column of every request the
    // same as over a range of a few days, by either day, outpatients and inpatients.
    const auto whole = [&](const YjywFilter& x) {
        // Reads each column as text, in the statement's order, and files the row under its request
        // number, so two ranges can be compared whole without naming the columns.
        DbResult q = db.exec(YjywRequestStatement(x));
        QMap<QString, QStringList> out;
        while (q.next()) {
            QStringList cols;
            for (int c = 0; c < q.columnCount(); ++c)
                cols << q.text(c);
            out[q.text("YJDJH0")] = cols;
        }
        return out;
    };
    for (const bool charge : {false, true})
        for (const bool inpatient : {false, true}) {
            // Two days back reaches the oldest request of the rows above, so going back 90 days
            // must add nothing. The keys of a QMap are sorted, so the comparison does not depend
            // on the order in which the rows arrive.
            const QMap<QString, QStringList> shortRange = whole(f(charge, inpatient, t.addDays(-2), t));
            const QMap<QString, QStringList> longRange = whole(f(charge, inpatient, t.addDays(-90), t));
            // Without this an empty short range would leave the loop below nothing to compare and
            // the combination would pass unchecked.
            ASSERT_FALSE(shortRange.isEmpty());
            EXPECT_EQ(longRange.keys(), shortRange.keys()) << charge << inpatient;
            // A request missing from the long range gives an empty list here, which is reported as
            // a difference.
            for (auto it = shortRange.cbegin(); it != shortRange.cend(); ++it)
                EXPECT_EQ(longRange.value(it.key()), it.value()) << s(it.key()) << (charge ? " charged" : " ordered")
                                                                 << (inpatient ? " inpatient" : "");
        }
    // Column 21, counted from 0, is the number of live reversals. A column put in before it in the
    // statement moves this index.
    EXPECT_EQ(whole(f(false, false, t.addDays(-90), t)).value("91001").value(21), "1")
        << "the live reversal counted, the void one not";
}

// The arguments are the number of the request being reversed, the count of live reversals of this
// one, and the state's text. An invalid QColor means that the row sets no colour of its own.
TEST_F(ItemQueryDb, TheColoursOfARequestRow)
{
    const QColor aqua(0, 255, 255), olive(128, 128, 0);
    EXPECT_EQ(YjywRowColours("91001", 0, u("作废")).text, QColor(Qt::red));
    EXPECT_EQ(YjywRowColours("91001", 0, u("作废")).background, olive) << "a void reversal is red on olive";
    // 已收费 brings no background of its own, so the one for a reversed request stays visible; the
    // text colour is left alone.
    EXPECT_EQ(YjywRowColours("", 1, u("已收费")).background, YjywReversedBackground());
    EXPECT_FALSE(YjywRowColours("", 1, u("已收费")).text.isValid());
    // The same count of 1 as above, but 申请 has a background of its own and that one is used.
    EXPECT_EQ(YjywRowColours("", 1, u("申请")).background, aqua) << "the state decides after the reversal";
    EXPECT_EQ(YjywRowColours("0", 0, u("计价")).background, aqua);
    EXPECT_FALSE(YjywRowColours("0", 0, u("计价")).text.isValid()) << "0 reverses nothing";
    // Neither a reversal nor a state with a colour: the row keeps the grid's background.
    EXPECT_FALSE(YjywRowColours("", 0, u("已执行")).background.isValid());
}

// Runs the windows over the same rows as ItemQueryDb, with a doctor of department 151 logged in.
class ItemQueryWindows : public reporttest::ReportWindowsOver<ItemQueryDb> {
protected:
    void SetUp() override
    {
        ReportWindowsOver::SetUp();
        // The test below never chooses a department. 91003, charged today in 153, has to stay out
        // of its lists, so the login must be in place before the window opens.
        LogInDoctor(1001, QStringLiteral("张明"), 151, QStringLiteral("放射科"));
    }
};

// Drives one window from start to end, so each query depends on the dates, kind and buttons left
// by the steps before it. Moving a step changes what the later lists should hold.
TEST_F(ItemQueryWindows, TheBusinessQueryAsTheDepartmentUsesIt)
{
    auto* w = qobject_cast<TfrmYJ_QueryYw*>(OpenMdiWindow(area, QStringLiteral("frmYJ_QueryYw")));
    ASSERT_NE(w, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->windowTitle(), u("医技业务查询"));
    // These defaults, charging day, outpatients and today, are what the first query runs with;
    // nothing is entered before it.
    EXPECT_TRUE(Find<QRadioButton>(w, "RBtnJzrq")->isChecked());
    EXPECT_EQ(Find<QComboBox>(w, "CmbBoxBrlb")->currentText(), u("门诊"));
    EXPECT_EQ(Find<QDateEdit>(w, "DTPFrom")->date(), today());

    // Charged today.
    QTest::mouseClick(Find<QPushButton>(w, "TBtnQuery"), Qt::LeftButton);
    TDBGridEh* requests = Find<TDBGridEh>(w, "DBGridEh1");
    EXPECT_EQ(column(requests, "医技单据号"), (QStringList{"91001", "91002"}));
    // 100.00 of 91001 and 50.00 of 91002; the quantities below are 1 and 2.
    EXPECT_EQ(s(requests->FooterText(columnOf(requests, "总金额"))), "150");
    EXPECT_EQ(s(requests->FooterText(columnOf(requests, "数量"))), "3");
    EXPECT_EQ(column(requests, "开单科室"), (QStringList{u("测内科"), u("一病区")}));
    // The first request's lines below.
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridEh2"), "结果"), (QStringList{u("未见异常"), u("双肺纹理增粗")}));
    // The price lines follow the current request, which right after a query is the first one,
    // 91001.
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridEh3"), "收费项目名称"), (QStringList{u("CT平扫"), u("胶片")}));
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridEh3"), "附加"), (QStringList{u("否"), u("是")}));
    // Moving to the second request shows its (no) lines.
    QTest::keyClick(Find<TDBGridEh>(w, "DBGridEh1"), Qt::Key_Down);
    // 91002 has neither result nor price lines, so both lower grids must be emptied and not keep
    // those of 91001.
    EXPECT_EQ(Find<TDBGridEh>(w, "DBGridEh2")->model()->rowCount(), 0);
    EXPECT_EQ(Find<TDBGridEh>(w, "DBGridEh3")->model()->rowCount(), 0);
    // 申请 on aqua.
    const QModelIndex second = requests->model()->index(1, columnOf(requests, "姓名"));
    EXPECT_EQ(second.data(Qt::BackgroundRole).value<QColor>(), QColor(0, 255, 255));

    // By ordering day, over two days, the name typed.
    QTest::mouseClick(Find<QRadioButton>(w, "RBtnKdrq"), Qt::LeftButton);
    Find<QDateEdit>(w, "DTPFrom")->setDate(today().addDays(-1));
    // Typed by key as a user would. As a wildcard it would match each name and list four requests.
    QTest::keyClicks(Find<QLineEdit>(w, "EdtName"), QStringLiteral("%"));
    QTest::mouseClick(Find<QPushButton>(w, "TBtnQuery"), Qt::LeftButton);
    EXPECT_EQ(Find<TDBGridEh>(w, "DBGridEh1")->model()->rowCount(), 0) << "% is a plain character";
    Find<QLineEdit>(w, "EdtName")->clear();
    QTest::mouseClick(Find<QPushButton>(w, "TBtnQuery"), Qt::LeftButton);
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridEh1"), "医技单据号"), (QStringList{"91001", "91002", "91005", "91006"}));
    const int name = columnOf(Find<TDBGridEh>(w, "DBGridEh1"), "姓名");
    // Row 2 is 91005, the void reversal. Row 0, checked last, is 91001, which has a live reversal
    // and the state 已收费, so the background for reversed requests shows.
    const QModelIndex voidRow = Find<TDBGridEh>(w, "DBGridEh1")->model()->index(2, name);
    EXPECT_EQ(voidRow.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(voidRow.data(Qt::BackgroundRole).value<QColor>(), QColor(128, 128, 0));
    EXPECT_EQ(Find<TDBGridEh>(w, "DBGridEh1")->model()->index(0, name).data(Qt::BackgroundRole).value<QColor>(), YjywReversedBackground());

    // The patient kind: Enter moves to the number, a change empties it.
    Find<QLineEdit>(w, "EdtBh")->setText(QStringLiteral("0001"));
    Find<QComboBox>(w, "CmbBoxBrlb")->setFocus();
    QTest::keyClick(Find<QComboBox>(w, "CmbBoxBrlb"), Qt::Key_Down);
    EXPECT_EQ(Find<QComboBox>(w, "CmbBoxBrlb")->currentText(), u("住院"));
    EXPECT_TRUE(Find<QLineEdit>(w, "EdtBh")->text().isEmpty());
    QTest::keyClick(Find<QComboBox>(w, "CmbBoxBrlb"), Qt::Key_Return);
    EXPECT_TRUE(Find<QLineEdit>(w, "EdtBh")->hasFocus());
    // The range still runs from yesterday by ordering day, so 91004 is found, and 91007 and 91008,
    // ordered two days ago, are not.
    QTest::mouseClick(Find<QPushButton>(w, "TBtnQuery"), Qt::LeftButton);
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridEh1"), "医技单据号"), (QStringList{"91004"}));
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridEh1"), "门诊住院"), (QStringList{u("住院")}));
    // By charging day the inpatients' requests are found too: charged when first executed.
    QTest::mouseClick(Find<QRadioButton>(w, "RBtnJzrq"), Qt::LeftButton);
    // With today alone, 91007 is left: 91008 was first executed yesterday and 91004 never.
    Find<QDateEdit>(w, "DTPFrom")->setDate(today());
    QTest::mouseClick(Find<QPushButton>(w, "TBtnQuery"), Qt::LeftButton);
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridEh1"), "医技单据号"), (QStringList{"91007"}));
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridEh1"), "记帐人"), (QStringList{u("执行甲")}));
    // The record navigator moves over the requests.
    QTest::mouseClick(Find<QRadioButton>(w, "RBtnKdrq"), Qt::LeftButton);
    // Two days back brings in all three inpatients. With three rows, "last" and "prior" land on
    // different rows, 2 and 1, neither of them the first.
    Find<QDateEdit>(w, "DTPFrom")->setDate(today().addDays(-2));
    QTest::mouseClick(Find<QPushButton>(w, "TBtnQuery"), Qt::LeftButton);
    ASSERT_EQ(column(Find<TDBGridEh>(w, "DBGridEh1"), "医技单据号"), (QStringList{"91004", "91007", "91008"}));
    QTest::mouseClick(Find<QToolButton>(w, "DBNavLast"), Qt::LeftButton);
    EXPECT_EQ(Find<TDBGridEh>(w, "DBGridEh1")->currentIndex().row(), 2);
    QTest::mouseClick(Find<QToolButton>(w, "DBNavPrior"), Qt::LeftButton);
    EXPECT_EQ(Find<TDBGridEh>(w, "DBGridEh1")->currentIndex().row(), 1);
    // Querying and moving about must not leave a transaction open on the connection the window
    // works with.
    EXPECT_FALSE(db.inTransaction());
}

// Slips 9601 (clerk 1001, doctor 1003, spectacles), 9602 (clerk 1003, doctor 1001, contact
// lenses, kind 2), 9603 (clerk 1003, doctor 1003), all today; 9604 of last week. 1005 is in
// group YGQ, which holds module 8W6.
class OptometrySlips : public ItemQueryWindows {
protected:
    // Adds the slips to the rows of the base fixtures, under a check of its own, since the
    // requests may be there without the slips.
    static void SetUpTestSuite()
    {
        ItemQueryWindows::SetUpTestSuite();
        DbSession& a = admin();
        if (a.scalar("SELECT count(*) FROM YS_YGCFB0 WHERE YGLSH0 = 9601").toInt() > 0)
            return;
        // The right is given in three links: the module 8W6 of system '8', the group YGQ holding
        // it, and user 1005 in that group. 1001 is not put in the group and so serves as the user
        // without the right.
        a.exec("INSERT INTO XT_XTMK00 (MKDM00, MKNBMC, XTDM00, BZ0000) VALUES ('8W6', 'YGCFCX', '8', '1')");
        a.exec("INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) VALUES ('8', 'YGQ', '8W6')");
        a.exec("INSERT INTO XT_YHZB00 (YGBH00, ZBDM00) VALUES (1005, 'YGQ')");
        // Clerk and doctor are crossed in 9601 and 9602, so for user 1001 the two buttons give
        // different slips. 9603 has 1001 in neither place and can be seen only with the right.
        // 9604 has 1001 in both, but its date keeps it out of today's lists.
        a.exec("INSERT INTO YS_YGCFB0 (YGLSH0, GHH000, BRXM00, XB0000, YSGZH0, YSXM00, CZY000, KDRQ00, CFLX00, "
               "LXDH00, ADD000, YYQJ00, SFYDY0) VALUES "
               "(9601, '960001', '测镜一', '男', 1003, '王强', 1001, to_char(localtimestamp,'YYYYMMDD'), '0', '131', "
               "'东街', '-2.50', 'N'), "
               "(9602, '960002', '测镜二', '女', 1001, '张明', 1003, to_char(localtimestamp,'YYYYMMDD'), '2', '132', "
               "'西街', '', 'N'), "
               "(9603, '960003', '测镜三', '男', 1003, '王强', 1003, to_char(localtimestamp,'YYYYMMDD'), '0', '', '', "
               "'', 'N'), "
               "(9604, '960004', '测镜四', '男', 1001, '张明', 1001, "
               "to_char(localtimestamp - interval '7 day','YYYYMMDD'), '0', '', '', '', 'N')");
    }
    void SetUp() override
    {
        ItemQueryWindows::SetUp();
        LogInDoctor(1001, QStringLiteral("张明"), 101, QStringLiteral("内科"));
        // The reprint test marks a slip as printed; setting all four back lets the tests run in
        // any order.
        admin().exec("UPDATE YS_YGCFB0 SET SFYDY0 = 'N' WHERE YGLSH0 BETWEEN 9601 AND 9604");
        for (const char* f : {"配镜单.fr3", "隐形眼镜配镜单.fr3"}) {
            // QFile::copy does not overwrite an existing file, so the old one goes first. Copying
            // before each test also brings back the layout that the reprint test removes.
            QFile::remove(ProgramFile(QString::fromUtf8(f)));
            QFile::copy(SourceFolder() + "/resources/layouts/" + QString::fromUtf8(f), ProgramFile(QString::fromUtf8(f)));
        }
    }
    TfrmYs_YGCFCXYBD* open()
    {
        // Gives null when the window opened is of another class, which the callers assert on. The
        // window takes its user from the current login, so log in before calling this.
        auto* w = qobject_cast<TfrmYs_YGCFCXYBD*>(OpenMdiWindow(area, QStringLiteral("frmYS_YGCFCXYBD")));
        QCoreApplication::processEvents();
        return w;
    }
    // Reads the mark from the table, not from the grid, so it shows what was really stored.
    QString printed(int slip) { return admin().scalar({"SELECT SFYDY0 FROM YS_YGCFB0 WHERE YGLSH0 = ?", {slip}}).toString(); }
};

// Goes through the lists of 1001, who sees only slips of his own, then opens the window anew as
// 1005, who holds the right.
TEST_F(OptometrySlips, TheUsersOwnSlipsByClerkOrDoctorUnlessTheRightSeesAll)
{
    auto* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), u("验光处方查询与补打"));
    EXPECT_TRUE(Find<QRadioButton>(w, "RBtnKdy")->isChecked());
    EXPECT_FALSE(w->SeesAll);
    // The list is there without a press of the refresh button. 9602 and 9603 were entered by 1003,
    // and 9604, though entered by 1001, is a week old.
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridEh1"), "验光单"), (QStringList{"9601"})) << "entered by 1001 today";
    QTest::mouseClick(Find<QRadioButton>(w, "RBtnYs"), Qt::LeftButton);
    QTest::mouseClick(Find<QPushButton>(w, "BtnRefresh"), Qt::LeftButton);
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridEh1"), "验光单"), (QStringList{"9602"})) << "written by doctor 1001";
    // 9604 is exactly seven days old, so the first day of the range has to be included.
    Find<QDateEdit>(w, "DTPFrom")->setDate(today().addDays(-7));
    QTest::mouseClick(Find<QPushButton>(w, "BtnRefresh"), Qt::LeftButton);
    TDBGridEh* slips = Find<TDBGridEh>(w, "DBGridEh1");
    EXPECT_EQ(column(slips, "验光单"), (QStringList{"9602", "9604"}));
    // The footer splits the record count over two columns: the label under 挂号号 and the number,
    // here 2, under 医生.
    EXPECT_EQ(s(slips->FooterText(columnOf(slips, "医生"))), "2");
    EXPECT_EQ(s(slips->FooterText(columnOf(slips, "挂号号"))), "记录数：");
    // Refresh keeps the current slip.
    QTest::keyClick(slips, Qt::Key_Down);
    QTest::mouseClick(Find<QPushButton>(w, "BtnRefresh"), Qt::LeftButton);
    // 9604 is the second row, so a refresh that fell back to the first would give 9602.
    EXPECT_EQ(StatRowValue(slips, StatCurrentRow(slips), "yglsh0").toString(), "9604");
    EXPECT_EQ(NavigatorLandings(w, slips), (QList<int>{1, 0, 0, 1})) << "the record navigator";
    w->close();
    // Carries out the deletion posted by closing at once, so the window of 1001 is gone before the
    // next user opens one; otherwise it would wait for an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    LogInDoctor(1005, QStringLiteral("测全"), 101, QStringLiteral("内科"));
    auto* all = open();
    ASSERT_NE(all, nullptr);
    EXPECT_TRUE(all->SeesAll);
    // The right lifts the limit to one's own slips but not the dates: 9604 is still missing.
    EXPECT_EQ(column(Find<TDBGridEh>(all, "DBGridEh1"), "验光单"), (QStringList{"9601", "9602", "9603"}));
}

TEST_F(OptometrySlips, AReprintShowsItsLayoutAndMarksTheSlipPrinted)
{
    // 1005 is neither clerk nor doctor of a slip, so the three listed, and with them the reprint,
    // depend on the right.
    LogInDoctor(1005, QStringLiteral("测全"), 101, QStringLiteral("内科"));
    auto* w = open();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(column(Find<TDBGridEh>(w, "DBGridEh1"), "验光单"), (QStringList{"9601", "9602", "9603"}));
    QTemporaryDir out;
    const QString pdf = out.filePath("slip.pdf");
    // Sends the print to a file whose text can be read back. It is reset after the print, so later
    // prints do not go to a folder that disappears with this test.
    SetTemplatePdfOutput(pdf);
    {
        ScriptedDialogs dialogs;
        // 9602 is a contact-lens slip of kind 2.
        QTest::keyClick(Find<TDBGridEh>(w, "DBGridEh1"), Qt::Key_Down);
        // Has to be set before the click, because the preview is answered while the click is still
        // being handled. The check of p makes a dialog of another class a failed expectation and
        // not a crash.
        dialogs.expect(QStringLiteral("TFrm_Tpl_Preview"), [](QWidget* d) {
            auto* p = qobject_cast<TFrm_Tpl_Preview*>(d);
            EXPECT_TRUE(p && p->Print());
            return 0;
        });
        QTest::mouseClick(Find<QPushButton>(w, "BtnPrint"), Qt::LeftButton);
    }
    SetTemplatePdfOutput({});
    // Only the slip that was current may be marked; 9601, in the same list, must stay 'N'.
    EXPECT_EQ(printed(9602), "Y");
    EXPECT_EQ(printed(9601), "N");
    ASSERT_TRUE(QFile::exists(pdf));
    QProcess text;
    // Needs pdftotext on the path; "-" makes it write the text to standard output. If it cannot be
    // started the wait fails and the test stops here.
    text.start("pdftotext", {pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString page = QString::fromUtf8(text.readAllStandardOutput());
    // The full title is needed: 配镜单 alone is contained in both layouts' names and would not tell
    // which one was used.
    EXPECT_TRUE(page.contains(u("隐形眼镜配镜单"))) << page.toStdString();
    EXPECT_TRUE(page.contains(u("补打"))) << page.toStdString();
    EXPECT_TRUE(page.contains(u("测镜二"))) << page.toStdString();
    EXPECT_FALSE(db.inTransaction());

    // A missing layout: its name in the message, nothing marked.
    QFile::remove(ProgramFile(QStringLiteral("配镜单.fr3")));
    ScriptedMessageBoxes boxes;
    QTest::keyClick(Find<TDBGridEh>(w, "DBGridEh1"), Qt::Key_Up);
    QTest::mouseClick(Find<QPushButton>(w, "BtnPrint"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Plain, u("”配镜单“模板文件不存在，请和管理员联系！"));
    EXPECT_EQ(printed(9601), "N");
}

TEST_F(OptometrySlips, PrintOnAnEmptyResultDoesNothing)
{
    auto* w = open();
    ASSERT_NE(w, nullptr);
    // Ends twenty days ago, well before the oldest slip, 9604 of seven days ago, so the list is
    // empty and there is no current slip.
    Find<QDateEdit>(w, "DTPFrom")->setDate(today().addDays(-30));
    Find<QDateEdit>(w, "DTPEnd")->setDate(today().addDays(-20));
    QTest::mouseClick(Find<QPushButton>(w, "BtnRefresh"), Qt::LeftButton);
    ASSERT_EQ(Find<TDBGridEh>(w, "DBGridEh1")->model()->rowCount(), 0);
    // Both are in place before the click, so a preview or a message that did come up would be
    // caught and counted below.
    ScriptedDialogs dialogs;
    ScriptedMessageBoxes boxes;
    QTest::mouseClick(Find<QPushButton>(w, "BtnPrint"), Qt::LeftButton);
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(boxes.pending(), 0u);
}

}  // namespace
