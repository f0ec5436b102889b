// "疾病诊断查询" in its three scopes and "住院病人诊断详细信息", over outpatient and ward
// diagnoses of their own (removed after each test), driven as a user: the date rule, each
// filter, the lookups that count only when a row is picked, the patient count, the
// report flag toggled in the right table, and the print titles.
#include "StatWindowSuite.h"
#include "core_ui/WindowServices.h"
#include "reports/DiagnosisWindows.h"
#include "support/FindWidget.h"
#include "support/ScriptedDialogs.h"
#include "support/UserTyping.h"
#include "widgets/DataGrids.h"
#include "widgets/InputEditBDE.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace wltest;

namespace {

// Runs before the inserts as well as after each test, so rows left by an aborted run cannot
// collide with the new ones. Rows that hold another row's key go first (report cards and
// diagnoses, then visits and stays, then patients), an order that also holds under foreign keys.
void removeDiagnosisRows(DbSession& a)
{
    a.exec("DELETE FROM YS_BRBQB0 WHERE BRBQID BETWEEN 901 AND 919");
    a.exec("DELETE FROM YS_BRZDXX WHERE ZDXXID BETWEEN 901 AND 919");
    a.exec("DELETE FROM SF_BRXXB0 WHERE GHID00 BETWEEN 901 AND 919");
    a.exec("DELETE FROM BQ_BRZDXX WHERE ZYID00 BETWEEN 901 AND 919");
    a.exec("DELETE FROM ZY_BRXXB0 WHERE ZYID00 BETWEEN 901 AND 919");
    a.exec("DELETE FROM BM_BRXXB0 WHERE BRID00 BETWEEN 901 AND 919");
    // 1093 is inserted by addDiagnosisRows and so is deleted. Doctors 1001 and 1002 are only
    // updated there, so their rows must stay.
    a.exec("DELETE FROM BM_YGBM00 WHERE YGBH00 = 1093");
    a.exec("DELETE FROM XT_ICD900 WHERE ICD900 IN ('J18', 'J00', 'J40')");
    a.exec("UPDATE BM_YGBM00 SET YGXZ00 = NULL WHERE YGBH00 IN (1001, 1002)");
}

// Patients 钱三 (901, 区域外) and 孙四 (902, 区域内). Visits of 2026-05: V901 05-01 内科/张明
// first visit, TCM log codes methods "0,1" and plan "2", with 肺炎 (Western main, dated
// 05-01, flag "2") and 感冒 (TCM, no date, flag "0"); V902 05-02 外科/陈医 (1093) follow-up,
// methods "1", plans "0,4", with 肺炎 (05-02, flag "1"); V903 05-01 cancelled, 肺炎; V904
// registered 04-10 with 肺炎 dated 05-01; V905 05-01 with 肺炎 dated 04-20. Stay Z901 of 孙四
// admitted 05-01 to 内科 under 张明, discharged 05-03 (好转): 入院诊断 肺炎 (05-01, 内科/张明,
// flag "2") and 出院诊断 支气管炎 (05-03, 外科/李芳, flag "0").
void addDiagnosisRows(DbSession& a)
{
    removeDiagnosisRows(a);
    a.exec("UPDATE BM_YGBM00 SET YGXZ00 = '1' WHERE YGBH00 IN (1001, 1002)");
    // 陈医 is placed in department 102 so that the department scope of 内科 (101) has a doctor it must
    // not offer; the test searches for him by "cy".
    a.exec("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, BMBH00, YGXZ00, PYSM00) VALUES (1093, 'A1093', '陈医', 102, '0', 'cy')");
    // These codes are what the tests type with the field svPYM: "zm" has to find 张明 and "lf" 李芳.
    a.exec("UPDATE BM_YGBM00 SET PYSM00 = CASE YGBH00 WHEN 1001 THEN 'zm' ELSE 'lf' END WHERE YGBH00 IN (1001, 1002)");
    a.exec("INSERT INTO XT_ICD900 (ICD900, JBMC00, PYSM00) VALUES ('J18', '肺炎', 'fy'), ('J00', '感冒', 'gm'), "
           "('J40', '支气管炎', 'zqgy')");
    // The birthdays sit around the test dates: 钱三 turns 46 exactly on 2026-05-01, while 孙四, born
    // 1990-06-01, is still 35 in May 2026. The row texts expected below depend on both.
    a.exec("INSERT INTO BM_BRXXB0 (BRID00, BRXM00, BRXB00, BRCSRQ, BRJTDZ, BRSZQY) VALUES "
           "(901, '钱三', '男', '19800501', '东街1号', '1'), (902, '孙四', '女', '19900601', '西街2号', '0')");
    // ZDFF00 and ZLFA00 hold comma-separated item numbers, counted from 0 like the items of the
    // two tick lists. Visit 903 differs from the others in THBZ00, '0' instead of '2', which is
    // what makes it the cancelled one.
    a.exec("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, THBZ00, GHRQ00, JZKS00, JZYS00, XM0000, SFCZ00, ZDFF00, "
           "ZLFA00) VALUES "
           "(901, '901', 901, '2', '20260501', 101, 1001, '钱三', '0', '0,1', '2'), "
           "(902, '902', 902, '2', '20260502', 102, 1093, '孙四', '1', '1', '0,4'), "
           "(903, '903', 901, '0', '20260501', 101, 1001, '钱三', '0', NULL, NULL), "
           "(904, '904', 901, '2', '20260410', 101, 1001, '钱三', '0', NULL, NULL), "
           "(905, '905', 901, '2', '20260501', 101, 1001, '钱三', '0', NULL, NULL)");
    // The undated 感冒 has an empty string in ZDRQ00, not NULL. The three values of YQBGBZ all
    // occur, and the grid shows '2' as 未, '1' as 是 and '0' as 否.
    a.exec("INSERT INTO YS_BRZDXX (ZDXXID, GHID00, GHH000, ZZDBZ0, SFXYZD, ZDMC00, ZDRQ00, JZKS00, JZYS00, YQBGBZ) VALUES "
           "(901, 901, '901', '3', '1', '肺炎', '20260501', 101, 1001, '2'), "
           "(902, 901, '901', '1', '0', '感冒', '', 101, 1001, '0'), "
           "(903, 902, '902', '3', '1', '肺炎', '20260502', 102, 1093, '1'), "
           "(904, 903, '903', '3', '1', '肺炎', '20260501', 101, 1001, '2'), "
           "(905, 904, '904', '3', '1', '肺炎', '20260501', 101, 1001, '2'), "
           "(906, 905, '905', '3', '1', '肺炎', '20260420', 101, 1001, '2')");
    a.exec("INSERT INTO ZY_BRXXB0 (ZYID00, BRID00, ZYH000, XM0000, RYRQ00, CYRQ00, FBMC00, RYKS00, ZYYS00, ZGQK00) VALUES "
           "(901, 902, 'Z901', '孙四', '20260501', '20260503', '自费', 101, 1001, '好转')");
    // The ids 901 and 902 also exist in YS_BRZDXX, so a flag written to the wrong table changes a
    // row the toggle test reads. The second diagnosis has its own department and doctor (102,
    // 1002), unlike the stay (101, 1001), which shows which of the two a filter uses.
    a.exec("INSERT INTO BQ_BRZDXX (ZDXXID, ZYID00, ZDLB00, ZDMC00, SFXYZD, ZDRQ00, ZDKS00, ZDYS00, YQBGBZ) VALUES "
           "(901, 901, '入院诊断', '肺炎', '1', '20260501', 101, 1001, '2'), "
           "(902, 901, '出院诊断', '支气管炎', '1', '20260503', 102, 1002, '0')");
}

// Fixture that gives each test a fresh set of rows and drives the windows through their widgets,
// found by object name. Helpers that open a window return null on failure, so a test has to assert
// the pointer before using it.
class DiagnosisQuery : public StatWindowSuite {
protected:
    // The base comes first here and last in TearDown, so admin() is used only while the base
    // fixture is set up.
    void SetUp() override
    {
        StatWindowSuite::SetUp();
        addDiagnosisRows(admin());
    }
    void TearDown() override
    {
        removeDiagnosisRows(admin());
        StatWindowSuite::TearDown();
    }
    // A window created the way the menu command creates it, with its scope.
    template <class W> W* create(const char* cls, const QString& scope)
    {
        // The scope is handed over in the callback that ShowNewMdiWindow takes, not set on the
        // window it returns. The result is null if the class name yields a window that is not a W.
        auto* w = qobject_cast<W*>(ShowNewMdiWindow(area, QString::fromLatin1(cls), [scope](QWidget* n) {
            if (auto* d = dynamic_cast<DiagnosisScopeWindow*>(n))
                d->SetDiagnosisScope(scope);
        }));
        QCoreApplication::processEvents();
        return w;
    }
    // Opens the window with the range 2026-05-01 to 05-03 but does not search; a test sets its
    // filters and then calls run().
    TfrmYJ_QueryJB* query(const char* scope)
    {
        auto* w = create<TfrmYJ_QueryJB>("TfrmYJ_QueryJB", QString::fromLatin1(scope));
        if (w) {
            Find<QDateEdit>(w, "DTPBegin")->setDate(QDate(2026, 5, 1));
            Find<QDateEdit>(w, "DTPEnd")->setDate(QDate(2026, 5, 3));
        }
        return w;
    }
    // Types into a lookup edit (searching the field given, as the hint window's field button
    // sets it) and picks the hint row whose first cell is name.
    static void pick(TInputEditBDE* edit, const QString& typed, const QString& name, int field = -1)
    {
        // The typing is split as it is for a user: the first character goes to the edit and brings
        // up the hint window, the rest goes to that window's own search edit. For "wk" the edit
        // gets "w" and the search edit "k". The text must not be empty, and its first character
        // must be Latin-1.
        edit->setFocus();
        QTest::keyClick(edit, typed.at(0).toLatin1());
        QCoreApplication::processEvents();
        TfrmdisplayinputBDE* hint = edit->hintWindow();
        // The search field is set before the remaining characters are typed, so they already
        // search the right column. The default -1 leaves the window's own field in place.
        if (field >= 0)
            hint->setInputField(TSRMValue(field));
        if (typed.size() > 1)
            QTest::keyClicks(hint->SearchEdit(), typed.mid(1));
        QCoreApplication::processEvents();
        for (int r = 0; r < hint->rowCount(); ++r)
            if (hint->cellText(r, 0) == name) {
                hint->chooseRow(r);
                // Delivers what the choice may have posted, so the edit is up to date when the
                // caller reads it.
                QCoreApplication::sendPostedEvents();
                return;
            }
        // This failure does not stop the test: the caller goes on without a pick, so later
        // expectations may fail as a consequence.
        ADD_FAILURE() << "no hint row " << s(name);
    }
    // Types as pick() does, with the field fixed to svPYM, but only collects the first cell of the
    // rows offered and then cancels. Nothing is picked, so the call can be repeated and leaves no
    // condition for a later run().
    static QStringList hintNames(TInputEditBDE* edit, const QString& typed)
    {
        edit->setFocus();
        QTest::keyClick(edit, typed.at(0).toLatin1());
        QCoreApplication::processEvents();
        TfrmdisplayinputBDE* hint = edit->hintWindow();
        hint->setInputField(svPYM);
        if (typed.size() > 1)
            QTest::keyClicks(hint->SearchEdit(), typed.mid(1));
        QCoreApplication::processEvents();
        QStringList names;
        for (int r = 0; r < hint->rowCount(); ++r)
            names << hint->cellText(r, 0);
        hint->cancel();
        QCoreApplication::processEvents();
        return names;
    }
    // The rows as "number|name|kind" sorted, and the patient count.
    static QStringList rows(TfrmYJ_QueryJB* w)
    {
        // A row becomes GHH000 and JBMC00 joined by "|", such as "901|感冒". Sorting makes the
        // result independent of the grid's order; expected lists must be in code-unit order, so
        // 901 and 902 come before Z901, and 支气管炎 before 肺炎.
        QStringList out;
        for (int r = 0; r < Find<TDBGridEh>(w, "DBGridEhGH")->model()->rowCount(); ++r)
            out << StatRowValue(Find<TDBGridEh>(w, "DBGridEhGH"), r, QStringLiteral("GHH000")).toString() + u'|' +
                       StatRowValue(Find<TDBGridEh>(w, "DBGridEhGH"), r, QStringLiteral("JBMC00")).toString();
        out.sort();
        return out;
    }
    static void run(TfrmYJ_QueryJB* w)
    {
        QTest::mouseClick(Find<QPushButton>(w, "TBtnQuery"), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    static void choose(QComboBox* box, const char* text)
    {
        // findText gives -1 for a text the box does not have, and the box is then left without a
        // selection.
        box->setCurrentIndex(box->findText(QString::fromUtf8(text)));
    }
    static void tick(QListWidget* list, int item)
    {
        list->item(item)->setCheckState(Qt::Checked);
    }
    // Finds a column by field name, ignoring case, so the tests do not depend on column positions.
    // It gives -1 if no column has the field; a test that clicks the column should check that
    // first.
    static int fieldColumn(const QTableView* grid, const char* field)
    {
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (GridFieldName(grid, c).compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
                return c;
        return -1;
    }
    static int column(TfrmYJ_QueryJB* w, const char* field) { return fieldColumn(Find<TDBGridEh>(w, "DBGridEhGH"), field); }
    // Needs number and name together, since one visit can have several diagnoses: 901 has both 肺炎
    // and 感冒. Gives -1 if there is no such row.
    int rowOf(TfrmYJ_QueryJB* w, const char* number, const char* name)
    {
        for (int r = 0; r < Find<TDBGridEh>(w, "DBGridEhGH")->model()->rowCount(); ++r)
            if (StatRowValue(Find<TDBGridEh>(w, "DBGridEhGH"), r, QStringLiteral("GHH000")).toString() == QLatin1String(number) &&
                StatRowValue(Find<TDBGridEh>(w, "DBGridEhGH"), r, QStringLiteral("JBMC00")).toString() == QString::fromUtf8(name))
                return r;
        return -1;
    }
    // Double-clicks a cell of the grid as it shows.
    void doubleClick(TfrmYJ_QueryJB* w, int row, int col)
    {
        TDBGridEh* g = Find<TDBGridEh>(w, "DBGridEhGH");
        const QModelIndex i = g->model()->index(row, col);
        // The cell must be scrolled into view first, because the click goes to its position in the
        // viewport and would miss a cell outside it.
        g->scrollTo(i);
        g->setCurrentIndex(i);
        const QPoint at = g->visualRect(i).center();
        // Qt's item views accept a double click only on the cell that was pressed last, so a plain
        // click on the same point goes first.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
    }
    // Reads the stored code from the table, independent of the text the grid shows, so the toggle
    // test can check both.
    QString outFlag(int id) { return admin().scalar({"SELECT YQBGBZ FROM YS_BRZDXX WHERE ZDXXID = ?", {id}}).toString(); }
    QString wardFlag(int id) { return admin().scalar({"SELECT YQBGBZ FROM BQ_BRZDXX WHERE ZDXXID = ?", {id}}).toString(); }
};

// Of the eight diagnoses inserted, five are expected: outpatient 904, 905 and 906 each fail on one
// rule, the cancelled visit, the visit date or the diagnosis date.
TEST_F(DiagnosisQuery, TheHospitalScopeListsDiagnosesOfTheRangeAndCountsPatients)
{
    TfrmYJ_QueryJB* w = query("QY");
    ASSERT_TRUE(w);
    EXPECT_EQ(s(w->windowTitle()), s(u("全院疾病诊断查询")));
    EXPECT_TRUE(Find<TInputEditBDE>(w, "InpEdtKdks")->isEnabled() && Find<TInputEditBDE>(w, "InpEdtYS")->isEnabled() && Find<TInputEditBDE>(w, "InpEdtKdks")->isVisible());
    run(w);
    // 感冒 has no date and counts by its visit's; the cancelled visit, the visit of April
    // and the diagnosis of April stay out.
    EXPECT_EQ(rows(w), QStringList({u("901|感冒"), u("901|肺炎"), u("902|肺炎"), u("Z901|支气管炎"), u("Z901|肺炎")}));
    // The two patients count as 3, since 孙四 has both a registration (902) and a stay (Z901), and
    // the two diagnoses of 901 count once.
    EXPECT_EQ(s(Find<QLineEdit>(w, "EditBRS")->text()), "3") << "distinct registration and inpatient numbers";
    const QStringList shownRows = shown(Find<TDBGridEh>(w, "DBGridEhGH"));
    EXPECT_TRUE(shownRows.first().startsWith(u("诊断日期|病人类别|挂号号住院号|姓名|性别|年龄|诊断类别|诊断名称|就诊日期")));
    EXPECT_TRUE(shownRows.contains(u("2026-05-01|门诊|901|钱三|男|46岁|西医主诊断|肺炎|20260501||内科|张明|东街1号|未|||初诊")))
        << s(shownRows.join(u'\n'));
    // Department and doctor are those of the diagnosis (外科, 李芳), not of the stay (内科, 张明), while
    // the visit date column holds the admission date.
    EXPECT_TRUE(shownRows.contains(u("2026-05-03|住院|Z901|孙四|女|35岁|出院诊断|支气管炎|20260501||外科|李芳|西街2号|否|||")))
        << s(shownRows.join(u'\n'));
    // The footer of LBMC00 counts rows, so it shows 5 where the patient count above shows 3.
    const int lb = column(w, "LBMC00");
    EXPECT_EQ(s(Find<TDBGridEh>(w, "DBGridEhGH")->FooterText(lb)), "5");
    EXPECT_EQ(s(Find<TDBGridEh>(w, "DBGridEhGH")->FooterText(column(w, "ZDRQ02"))), s(u("合计")));
    EXPECT_FALSE(StatSession().inTransaction());
}

TEST_F(DiagnosisQuery, EachFilterNarrowsTheListAndTheCount)
{
    TfrmYJ_QueryJB* w = query("QY");
    ASSERT_TRUE(w);
    // One filter setting with the rows and the patient count it must give. The closures hold w by
    // reference, so the cases must not outlive the test body.
    struct Case {
        const char* what;
        std::function<void()> set;
        QStringList expected;
        const char* count;
    };
    // Ticked methods must all be present: 0 and 1 together keep visit 901 ("0,1") and drop 902
    // ("1"). Of the ticked plans one is enough: 2 or 4 keeps both 901 ("2") and 902 ("0,4").
    // Either list drops the ward rows, and the blanks around the patient name are ignored.
    const Case cases[] = {
        {"门诊", [&] { choose(Find<QComboBox>(w, "CmbXT"), "门诊"); }, {u("901|感冒"), u("901|肺炎"), u("902|肺炎")}, "2"},
        {"住院", [&] { choose(Find<QComboBox>(w, "CmbXT"), "住院"); }, {u("Z901|支气管炎"), u("Z901|肺炎")}, "1"},
        {"中医诊断", [&] { choose(Find<QComboBox>(w, "CmbZDLB"), "中医诊断"); }, {u("901|感冒")}, "1"},
        {"西医诊断", [&] { choose(Find<QComboBox>(w, "CmbZDLB"), "西医诊断"); },
         {u("901|肺炎"), u("902|肺炎"), u("Z901|支气管炎"), u("Z901|肺炎")}, "3"},
        {"复诊", [&] { choose(Find<QComboBox>(w, "CmbCFZ"), "复诊"); }, {u("902|肺炎")}, "1"},
        {"区域外", [&] { choose(Find<QComboBox>(w, "CmbQY"), "区域外"); }, {u("901|感冒"), u("901|肺炎")}, "1"},
        {"patient", [&] { typeAsUser(Find<QLineEdit>(w, "EditBRXM"), u(" 孙四 ")); },
         {u("902|肺炎"), u("Z901|支气管炎"), u("Z901|肺炎")}, "2"},
        {"method 检查", [&] { Find<QCheckBox>(w, "CheckBOtherMessage")->setChecked(true); tick(Find<QListWidget>(w, "ChLBZDFF"), 1); },
         {u("901|感冒"), u("901|肺炎"), u("902|肺炎")}, "2"},
        {"methods 症状+检查", [&] { Find<QCheckBox>(w, "CheckBOtherMessage")->setChecked(true); tick(Find<QListWidget>(w, "ChLBZDFF"), 0); tick(Find<QListWidget>(w, "ChLBZDFF"), 1); },
         {u("901|感冒"), u("901|肺炎")}, "1"},
        {"plan 未按方案执行", [&] { Find<QCheckBox>(w, "CheckBOtherMessage")->setChecked(true); tick(Find<QListWidget>(w, "ChLBZLFA"), 4); }, {u("902|肺炎")}, "1"},
        {"plans 院内制剂 or 未按方案执行",
         [&] { Find<QCheckBox>(w, "CheckBOtherMessage")->setChecked(true); tick(Find<QListWidget>(w, "ChLBZLFA"), 2); tick(Find<QListWidget>(w, "ChLBZLFA"), 4); },
         {u("901|感冒"), u("901|肺炎"), u("902|肺炎")}, "2"},
        {"ticks without 其他信息", [&] { tick(Find<QListWidget>(w, "ChLBZLFA"), 4); },
         {u("901|感冒"), u("901|肺炎"), u("902|肺炎"), u("Z901|支气管炎"), u("Z901|肺炎")}, "3"},
        {"one day", [&] { Find<QDateEdit>(w, "DTPEnd")->setDate(QDate(2026, 5, 1)); },
         {u("901|感冒"), u("901|肺炎"), u("Z901|肺炎")}, "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Index 0 is the entry that sets no condition. Every filter is put back before a case sets
        // its own, so each case is measured alone.
        for (QComboBox* b : {Find<QComboBox>(w, "CmbXT"), Find<QComboBox>(w, "CmbZDLB"), Find<QComboBox>(w, "CmbCFZ"), Find<QComboBox>(w, "CmbQY")})
            b->setCurrentIndex(0);
        Find<QLineEdit>(w, "EditBRXM")->clear();
        // Unticking the box also clears the lists. If methods 0 and 1 stayed ticked, the plan case
        // after them would lose visit 902, which has only method 1. The tick set without the box
        // stays, but does not count in the last case because the box is off there.
        Find<QCheckBox>(w, "CheckBOtherMessage")->setChecked(false);
        Find<QDateEdit>(w, "DTPEnd")->setDate(QDate(2026, 5, 3));
        c.set();
        run(w);
        EXPECT_EQ(rows(w), c.expected);
        EXPECT_EQ(s(Find<QLineEdit>(w, "EditBRS")->text()), c.count);
    }
}

TEST_F(DiagnosisQuery, LookupsCountOnlyWhenARowIsPicked)
{
    TfrmYJ_QueryJB* w = query("QY");
    ASSERT_TRUE(w);
    // setText puts a name in the edit without choosing a hint row, so there is text but no picked
    // department behind it.
    Find<TInputEditBDE>(w, "InpEdtKdks")->setText(u("外科"));  // typed over, never picked
    run(w);
    EXPECT_EQ(rows(w).size(), 5) << "a typed department adds no condition";

    Find<TInputEditBDE>(w, "InpEdtKdks")->clear();
    pick(Find<TInputEditBDE>(w, "InpEdtKdks"), QStringLiteral("wk"), u("外科"));
    EXPECT_EQ(s(Find<TInputEditBDE>(w, "InpEdtKdks")->text()), s(u("外科")));
    run(w);
    // The department is compared with that of the diagnosis: 支气管炎 of Z901 was made in 外科 and is
    // listed, although the stay belongs to 内科.
    EXPECT_EQ(rows(w), QStringList({u("902|肺炎"), u("Z901|支气管炎")}));

    // One key in a picked edit must drop the pick. If 外科 were still a condition, the two 内科 rows
    // expected below could not appear.
    QTest::keyClick(Find<TInputEditBDE>(w, "InpEdtKdks"), Qt::Key_Backspace);
    pick(Find<TInputEditBDE>(w, "EditZZDM"), QStringLiteral("J18"), u("肺炎"));
    pick(Find<TInputEditBDE>(w, "InpEdtYS"), QStringLiteral("zm"), u("张明"), svPYM);
    run(w);
    // The disease removes 感冒 and 支气管炎, and the doctor removes the 肺炎 of 902, which 陈医 diagnosed.
    EXPECT_EQ(rows(w), QStringList({u("901|肺炎"), u("Z901|肺炎")}));
    EXPECT_EQ(s(Find<QLineEdit>(w, "EditBRS")->text()), "2");
}

TEST_F(DiagnosisQuery, TheDoctorScopeUsesTheLoggedInDoctor)
{
    TfrmYJ_QueryJB* w = query("YS");
    ASSERT_TRUE(w);
    EXPECT_EQ(s(w->windowTitle()), s(u("本医生疾病诊断查询")));
    // The doctor is filled in from the login and counts as picked, although no hint row was
    // chosen.
    EXPECT_EQ(s(Find<TInputEditBDE>(w, "InpEdtYS")->text()), s(u("张明")));
    EXPECT_FALSE(Find<TInputEditBDE>(w, "InpEdtYS")->isEnabled());
    EXPECT_FALSE(Find<TInputEditBDE>(w, "InpEdtKdks")->isEnabled());
    EXPECT_FALSE(Find<TInputEditBDE>(w, "InpEdtKdks")->isVisible());
    EXPECT_FALSE(Find<QLabel>(w, "LabelKdks")->isVisible());
    run(w);
    // Z901 appears with 肺炎 only, since its discharge diagnosis was made by 李芳.
    EXPECT_EQ(rows(w), QStringList({u("901|感冒"), u("901|肺炎"), u("Z901|肺炎")}));
}

TEST_F(DiagnosisQuery, TheDepartmentScopeOffersOnlyItsDoctors)
{
    TfrmYJ_QueryJB* w = query("KS");
    ASSERT_TRUE(w);
    EXPECT_EQ(s(w->windowTitle()), s(u("本科室疾病诊断查询")));
    EXPECT_EQ(s(Find<TInputEditBDE>(w, "InpEdtKdks")->text()), s(u("内科")));
    EXPECT_FALSE(Find<TInputEditBDE>(w, "InpEdtKdks")->isEnabled());
    EXPECT_TRUE(Find<TInputEditBDE>(w, "InpEdtYS")->isEnabled());
    EXPECT_TRUE(Find<TInputEditBDE>(w, "InpEdtKdks")->isVisible());
    // The department itself is fixed here, but the doctor can still be searched, and the hint rows
    // must be limited to that department.
    QStringList doctors = hintNames(Find<TInputEditBDE>(w, "InpEdtYS"), QStringLiteral("cy"));
    EXPECT_TRUE(doctors.isEmpty()) << "陈医 works in 外科: " << s(doctors.join(u',')) ;
    doctors = hintNames(Find<TInputEditBDE>(w, "InpEdtYS"), QStringLiteral("lf"));
    EXPECT_EQ(doctors, QStringList{u("李芳")});
    run(w);
    // 李芳 is offered as a doctor, yet her 支气管炎 is missing: the rows go by the department of the
    // diagnosis, which is 外科. The two cancelled searches add no doctor condition.
    EXPECT_EQ(rows(w), QStringList({u("901|感冒"), u("901|肺炎"), u("Z901|肺炎")}));
}

TEST_F(DiagnosisQuery, AScopeWithoutItsRowSaysSoAndStaysEmpty)
{
    // Neither employee 4711 nor department 777 is among the rows set up here. The session is
    // copied after the login and before the windows open, so that they start with this doctor.
    LogInDoctor(4711, u("无名"), 777, u("无科"));
    CopySessionToPublicVars();
    TfrmYJ_QueryJB* ks = query("KS");
    ASSERT_TRUE(ks);
    EXPECT_EQ(s(boxes.expectOne(IMessageBoxes::Information, u("查询不到登录的医生部门信息！")).caption), s(u("提示")));
    EXPECT_TRUE(Find<TInputEditBDE>(ks, "InpEdtKdks")->text().isEmpty());
    // The edit stays locked even though it is empty, so the user cannot choose another department
    // in this scope.
    EXPECT_FALSE(Find<TInputEditBDE>(ks, "InpEdtKdks")->isEnabled());
    TfrmYJ_QueryJB* ys = query("YS");
    ASSERT_TRUE(ys);
    EXPECT_EQ(s(boxes.expectOne(IMessageBoxes::Information, u("查询不到登录的医生员工信息！")).caption), s(u("提示")));
    run(ys);
    EXPECT_EQ(rows(ys).size(), 5) << "no doctor was picked: no condition";
}

TEST_F(DiagnosisQuery, ADoubleClickOnTheReportColumnTogglesTheRightTable)
{
    TfrmYJ_QueryJB* w = query("QY");
    ASSERT_TRUE(w);
    run(w);
    // The column is looked up and checked first, as -1 would make every double click below land on
    // no cell.
    const int flag = column(w, "YQBGBZ");
    ASSERT_GE(flag, 0);
    // Gives the flag as the grid shows it, finding the row anew on each call so that a changed row
    // order does no harm.
    auto shownFlag = [&](const char* number, const char* name) {
        return s(Find<TDBGridEh>(w, "DBGridEhGH")->model()->index(rowOf(w, number, name), flag).data().toString());
    };
    doubleClick(w, rowOf(w, "901", "肺炎"), column(w, "JBMC00"));
    EXPECT_EQ(s(outFlag(901)), "2") << "another column does nothing";
    EXPECT_EQ(shownFlag("901", "肺炎"), s(u("未")));

    // The first double click turns '2' (未) into '1' (是), the next turns '1' into '0' (否). The ward
    // row 902 further down covers the step from '0' back to '1'.
    doubleClick(w, rowOf(w, "901", "肺炎"), flag);
    EXPECT_EQ(s(outFlag(901)), "1");
    EXPECT_EQ(shownFlag("901", "肺炎"), s(u("是")));
    doubleClick(w, rowOf(w, "901", "肺炎"), flag);
    EXPECT_EQ(s(outFlag(901)), "0");
    EXPECT_EQ(shownFlag("901", "肺炎"), s(u("否")));
    EXPECT_EQ(s(outFlag(903)), "1") << "the other visit's 肺炎 is untouched";
    EXPECT_EQ(s(wardFlag(901)), "2") << "the ward's 肺炎 is untouched";

    doubleClick(w, rowOf(w, "Z901", "肺炎"), flag);
    EXPECT_EQ(s(wardFlag(901)), "1");
    EXPECT_EQ(shownFlag("Z901", "肺炎"), s(u("是")));
    EXPECT_EQ(s(outFlag(901)), "0");
    doubleClick(w, rowOf(w, "Z901", "支气管炎"), flag);
    EXPECT_EQ(s(wardFlag(902)), "1");
    EXPECT_EQ(shownFlag("Z901", "支气管炎"), s(u("是")));
    EXPECT_FALSE(StatSession().inTransaction()) << "each toggle is committed";
}

TEST_F(DiagnosisQuery, TheCustomerHospitalAsksForADoctorAndReadsTheVisitColumns)
{
    // The name is set before the window is created, so the window has this hospital from the
    // start.
    Login().HospitalShortName = QString::fromUtf8(kDiagnosisByVisitHospital);
    TfrmYJ_QueryJB* w = query("QY");
    ASSERT_TRUE(w);
    // The edit's own keys take no "?"; the text stands there as a search leaves it.
    Find<TInputEditBDE>(w, "EditZZDM")->setText(QStringLiteral(" ? "));
    run(w);
    boxes.expectOne(IMessageBoxes::Warning, u("必须选择一个诊断医生"));
    // The warning has to come before the query is opened, so no list is behind it.
    EXPECT_FALSE(w->QueryJB.Active());
    // The "?" has to go, or the next search would ask for a doctor again.
    Find<TInputEditBDE>(w, "EditZZDM")->clear();
    // Z901's discharge diagnosis was made in 外科, the stay belongs to 内科.
    pick(Find<TInputEditBDE>(w, "InpEdtKdks"), QStringLiteral("nk"), u("内科"));
    run(w);
    // 支气管炎 of Z901 is listed under 内科 here, because this hospital's filter reads the department of
    // the visit or stay. In the other hospitals' rule the same row belongs to 外科.
    EXPECT_EQ(rows(w), QStringList({u("901|感冒"), u("901|肺炎"), u("Z901|支气管炎"), u("Z901|肺炎")}));
}

TEST_F(DiagnosisQuery, PrintsCarryTheHospitalAndTheRangeEachTime)
{
    TfrmYJ_QueryJB* w = query("QY");
    ASSERT_TRUE(w);
    run(w);
    ScriptedDialogs dialogs;
    QStringList titles;
    // One expectation for each click below. The handler notes the title and rejects the dialog, so
    // the test goes no further than the print window.
    for (int i = 0; i < 3; ++i)
        dialogs.expect(QStringLiteral("TfrmPrintGrid"), [&](QWidget* d) {
            titles << d->windowTitle();
            return int(QDialog::Rejected);
        });
    QTest::mouseClick(Find<QPushButton>(w, "TBtnPrint"), Qt::LeftButton);
    QTest::mouseClick(Find<QPushButton>(w, "TBtnPrint"), Qt::LeftButton);
    QTest::mouseClick(Find<QPushButton>(w, "BtnTSDY"), Qt::LeftButton);
    // The same button is pressed twice so that a title which grew from one print to the next would
    // show up.
    EXPECT_EQ(titles, QStringList({u("测试医院疾病报表"), u("测试医院疾病报表"), u("测试医院疾病报表")}));
}

TEST_F(DiagnosisQuery, TheInpatientWindowListsStaysByAdmissionOrDischarge)
{
    auto* w = create<TFrmYS_CYBRXXXX>("TFrmYS_CYBRXXXX", QStringLiteral("QY"));
    ASSERT_TRUE(w);
    EXPECT_TRUE(Find<QRadioButton>(w, "RBtnRYRQ")->isChecked());
    Find<QDateEdit>(w, "DTPBegin")->setDate(QDate(2026, 5, 1));
    Find<QDateEdit>(w, "DTPEnd")->setDate(QDate(2026, 5, 1));
    QTest::mouseClick(Find<QPushButton>(w, "TBtnQuery"), Qt::LeftButton);
    QStringList got = shown(Find<TDBGridEh>(w, "DBGridEh1"));
    // The header line counts too, so 3 means two diagnoses. Both are listed though 支气管炎 is dated
    // 05-03, because this window's range applies to the admission date of the stay.
    ASSERT_EQ(got.size(), 3) << s(got.join(u'\n'));
    EXPECT_TRUE(got.first().startsWith(u("诊断日期|病人费别|住院号|姓名|性别|年龄|诊断类别|诊断名称|入院日期|入院诊断")));
    EXPECT_TRUE(got.contains(u("20260501|自费|Z901|孙四|女|35岁|入院诊断|肺炎|20260501|肺炎|内科|张明|20260503|支气管炎|好转|"
                               "西街2号|||区域内")))
        << s(got.join(u'\n'));
    EXPECT_EQ(s(Find<TDBGridEh>(w, "DBGridEh1")->FooterText(fieldColumn(Find<TDBGridEh>(w, "DBGridEh1"), "FBMC00"))), "2");

    QTest::mouseClick(Find<QRadioButton>(w, "RBtnCYRQ"), Qt::LeftButton);
    EXPECT_FALSE(Find<QRadioButton>(w, "RBtnRYRQ")->isChecked());
    QTest::mouseClick(Find<QPushButton>(w, "TBtnQuery"), Qt::LeftButton);
    // Only the header is left: by discharge date the stay belongs to 05-03, outside a range that
    // ends on 05-01.
    EXPECT_EQ(shown(Find<TDBGridEh>(w, "DBGridEh1")).size(), 1) << "not discharged on 05-01";
    Find<QDateEdit>(w, "DTPEnd")->setDate(QDate(2026, 5, 3));
    // With the end moved to 05-03 the stay is found again, and 外科 leaves only its discharge
    // diagnosis, so header and one row make 2.
    pick(Find<TInputEditBDE>(w, "InpEdtKdks"), QStringLiteral("wk"), u("外科"));
    QTest::mouseClick(Find<QPushButton>(w, "TBtnQuery"), Qt::LeftButton);
    got = shown(Find<TDBGridEh>(w, "DBGridEh1"));
    ASSERT_EQ(got.size(), 2);
    EXPECT_TRUE(got.at(1).contains(u("|出院诊断|支气管炎|")));
    // 孙四 is 区域内, so this choice must empty the list down to its header.
    choose(Find<QComboBox>(w, "CmbBRQY"), "区域外");
    QTest::mouseClick(Find<QPushButton>(w, "TBtnQuery"), Qt::LeftButton);
    EXPECT_EQ(shown(Find<TDBGridEh>(w, "DBGridEh1")).size(), 1);
    // Put back so that the list has its row again before printing.
    choose(Find<QComboBox>(w, "CmbBRQY"), "全部");
    QTest::mouseClick(Find<QPushButton>(w, "TBtnQuery"), Qt::LeftButton);

    ScriptedDialogs dialogs;
    QStringList titles;
    for (int i = 0; i < 2; ++i)
        dialogs.expect(QStringLiteral("TfrmPrintGrid"), [&](QWidget* d) {
            titles << d->windowTitle();
            return int(QDialog::Rejected);
        });
    QTest::mouseClick(Find<QPushButton>(w, "TBtnPrint"), Qt::LeftButton);
    QTest::mouseClick(Find<QPushButton>(w, "BtnTSDY"), Qt::LeftButton);
    // Unlike in the query window, the two buttons give different titles here.
    EXPECT_EQ(titles, QStringList({u("测试医院住院疾病报表"), u("测试医院出院病人疾病报表")}));
}

TEST_F(DiagnosisQuery, TheOtherInformationBoxShowsAndClearsItsLists)
{
    TfrmYJ_QueryJB* w = query("QY");
    ASSERT_TRUE(w);
    EXPECT_FALSE(Find<QListWidget>(w, "ChLBZDFF")->isVisible());
    QTest::mouseClick(Find<QCheckBox>(w, "CheckBOtherMessage"), Qt::LeftButton);
    EXPECT_TRUE(Find<QListWidget>(w, "ChLBZDFF")->isVisible() && Find<QListWidget>(w, "ChLBZLFA")->isVisible() && Find<QLabel>(w, "LabelZDFF")->isVisible());
    // The tick is set while the lists are visible, so that hiding them has something to clear.
    tick(Find<QListWidget>(w, "ChLBZLFA"), 1);
    QTest::mouseClick(Find<QCheckBox>(w, "CheckBOtherMessage"), Qt::LeftButton);
    EXPECT_FALSE(Find<QListWidget>(w, "ChLBZLFA")->isVisible());
    EXPECT_EQ(Find<QListWidget>(w, "ChLBZLFA")->item(1)->checkState(), Qt::Unchecked);
    // The kind, system and visit boxes take no typed keys.
    Find<QComboBox>(w, "CmbXT")->setFocus();
    QTest::keyClick(Find<QComboBox>(w, "CmbXT"), Qt::Key_Z);
    EXPECT_EQ(s(Find<QComboBox>(w, "CmbXT")->currentText()), s(u("全院")));
}

// "发病日期" is the onset date of the visit's latest report card, whichever order the cards
// were written in; a visit without a card shows none.
TEST_F(DiagnosisQuery, TheOnsetDateIsTheLatestReportCards)
{
    // The card with the latest onset date is inserted first and the last one written has 20260310,
    // so taking the last written card would give the wrong date.
    admin().exec("INSERT INTO YS_BRBQB0 (BRBQID, GHID00, FBRQ00) VALUES (903, 901, '20260420'), (901, 901, '20260301'), "
                 "(902, 901, '20260310')");
    TfrmYJ_QueryJB* w = query("QY");
    ASSERT_TRUE(w);
    run(w);
    const QStringList shownRows = shown(Find<TDBGridEh>(w, "DBGridEhGH"));
    EXPECT_TRUE(shownRows.contains(u("2026-05-01|门诊|901|钱三|男|46岁|西医主诊断|肺炎|20260501|20260420|内科|张明|东街1号|未|||初诊")))
        << s(shownRows.join(u'\n'));
    EXPECT_TRUE(shownRows.contains(u("2026-05-02|门诊|902|孙四|女|35岁|西医主诊断|肺炎|20260502||外科|陈医|西街2号|是|||复诊")))
        << s(shownRows.join(u'\n'));
    // Joining the three cards directly would repeat both diagnoses of visit 901 three times and
    // give 9 rows instead of 5.
    EXPECT_EQ(rows(w).size(), 5) << "the cards add no row";
}

// The lists' age is whole years as age() counts them, birthdays on 29 February and days
// before birth included; a text that is no date gives none.
TEST_F(DiagnosisQuery, TheAgeCountsWholeYearsAsTheCalendarDoes)
{
    // Each pair is the birth date and the day of counting. From 20200229, 20230228 gives 2 years
    // and 20230301 gives 3. For a day before birth, 20230601 to 20200101 gives -3: the part year
    // is cut off toward zero, not rounded down to -4.
    const char* days[][2] = {{"20200229", "20230228"}, {"20200229", "20230301"}, {"20200229", "20240229"},
                             {"20000520", "20230510"}, {"20000520", "20230520"}, {"20230101", "20231231"},
                             {"20231231", "20240101"}, {"20230601", "20200101"}, {"20230601", "20200601"},
                             {"19991231", "20000101"}, {"19010101", "20261215"}};
    for (const auto& d : days) {
        // PostgreSQL's age() gives the expected value. It takes the later date first, while
        // ys_zdcx_age takes the birth date first, so the two calls pass the pair in opposite
        // order.
        const QVariant expected = admin().scalar(
            {"SELECT date_part('year', age(to_date(?, 'YYYYMMDD'), to_date(?, 'YYYYMMDD')))::int::text || '岁'",
             {QString::fromLatin1(d[1]), QString::fromLatin1(d[0])}});
        EXPECT_EQ(s(admin().scalar({"SELECT ys_zdcx_age(?, ?)", {QString::fromLatin1(d[0]), QString::fromLatin1(d[1])}})
                        .toString()),
                  s(expected.toString()))
            << d[0] << " to " << d[1];
    }
    // NULL is wanted here, not an error, which would break a whole list over one bad birth date.
    // Length alone does not decide it: "abcdefgh" and " 2020022" both have eight characters.
    for (const char* bad : {"", "2020022", "2020-02-29", "abcdefgh", "202002290", " 2020022", "２０２００２２９"})
        EXPECT_TRUE(admin().scalar({"SELECT ys_zdcx_age(?, '20260501')", {QString::fromLatin1(bad)}}).isNull()) << bad;
}

}  // namespace
