// The record tab of the history windows: the first-visit and follow-up pages of a past
// visit, its diagnoses and its stored record text, as the current row of the visit list
// or of the other-visits list gives it.
#include "HistoryWindowFixture.h"
#include "support/FindWidget.h"
#include "history/VisitRecordRules.h"

#include <QComboBox>

using namespace historytest;

namespace {

using RecordTabTest = HistoryWindowTest;

// Opens the department history window on visit 720001, moves through the other-visits list and
// compares the record tab's fields, grids and visible pages with the seeded rows. The tab follows
// whichever list is active and has to drop the values of the visit before, so several tests load
// 720001 first and then switch. Three kinds of visit are covered: a first visit with stored text,
// a follow-up without it, and a visit that has diagnoses but no record row. The last two tests
// call the lookup functions directly, without a window.
TEST_F(RecordTabTest, AFirstVisitShowsItsRecordVitalsDiagnosesAndStoredText)
{
    TfrmYS_Bscx* w = deptOnRecordTab(QStringLiteral("720001"));
    VisitRecordTab* t = Find<VisitRecordTab>(w, "tsJBXX");
    EXPECT_TRUE(tabShown(Find<QTabWidget>(t, "PgConBl"), Find<QWidget>(t, "TsCz")));
    EXPECT_FALSE(tabShown(Find<QTabWidget>(t, "PgConBl"), Find<QWidget>(t, "TsFz")));
    EXPECT_TRUE(tabShown(Find<QTabWidget>(t, "PgConBl"), Find<QWidget>(t, "TsBlnr")));
    EXPECT_EQ(Find<QTabWidget>(t, "PgConBl")->currentWidget(), Find<QWidget>(t, "TsBlnr")) << "the preview is the page the tab opens on";
    const QString day = today();
    // The expected value is cut from today()'s eight digits as 4, 2 and 2, with the hour fixed at
    // 08. displayText() is compared because it includes the characters of the input mask.
    EXPECT_EQ(s(Find<QLineEdit>(t, "MEdtJzrq")->displayText()),
              s(day.left(4) + u("年") + day.mid(4, 2) + u("月") + day.mid(6, 2) + u("日08时")));
    EXPECT_EQ(s(Find<QLineEdit>(t, "EdtJzksmc")->text()), "心内科");
    EXPECT_EQ(s(Find<QLineEdit>(t, "EdtJzysmc")->text()), "张一");
    EXPECT_EQ(s(plainOf(Find<QTextEdit>(t, "REdtZs"))), "头痛三天");
    EXPECT_EQ(s(Find<QLineEdit>(t, "UEdtWd")->text()), "36.5");
    EXPECT_EQ(s(Find<QLineEdit>(t, "UEdtXl")->text()), "80");
    EXPECT_EQ(s(Find<QLineEdit>(t, "UEdtHx")->text()), "18");
    EXPECT_EQ(s(Find<QLineEdit>(t, "UEdtSsy")->text()), "120") << "the slot after BP";
    EXPECT_EQ(s(Find<QLineEdit>(t, "UEdtSzy")->text()), "80") << "the slot after the slash";
    EXPECT_EQ(s(Find<QComboBox>(t, "ECmbSz")->currentText()), "淡红");
    EXPECT_EQ(s(Find<QComboBox>(t, "ECmbSt")->currentText()), "薄白");
    EXPECT_EQ(s(Find<QComboBox>(t, "EcmbMx")->currentText()), "弦");
    EXPECT_FALSE(Find<QComboBox>(t, "ECmbSz")->isEnabled()) << "read-only: the combos are disabled";
    EXPECT_TRUE(Find<QTextEdit>(t, "REdtBs")->isReadOnly());
    EXPECT_EQ(s(plainOf(Find<QTextEdit>(t, "REdtBs"))), "反复头痛三天");
    EXPECT_EQ(s(plainOf(Find<QTextEdit>(t, "REdtTgjc"))), "心肺未见异常");
    EXPECT_EQ(s(plainOf(Find<QTextEdit>(t, "REdtJyjc"))), "血常规正常");
    EXPECT_EQ(s(plainOf(Find<QTextEdit>(t, "REdtCl"))), "口服降压药");
    EXPECT_EQ(column(Find<QTableView>(t, "DbgridEhXyzd"), "ZZDBZ0"), (QStringList{u("主要"), u("其它")}));
    EXPECT_EQ(column(Find<QTableView>(t, "DbgridEhXyzd"), "ZDMC00"), (QStringList{u("高血压"), u("头痛")}));
    // The suspected column is looked up by the field name in its header's UserRole, so its
    // position may change. If it is not found, suspected stays -1 and the assertion stops the test
    // before an invalid index is read.
    const QAbstractItemModel* m = Find<QTableView>(t, "DbgridEhXyzd")->model();
    int suspected = -1;
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal, Qt::UserRole).toString() == QStringLiteral("sfyz00"))
            suspected = c;
    ASSERT_GE(suspected, 0);
    EXPECT_EQ(m->data(m->index(0, suspected), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_EQ(m->data(m->index(1, suspected), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_EQ(titles(Find<QTableView>(t, "DbgridEhXyzd")), (QStringList{u("类别"), u("诊断名称"), u("疑诊")}));
    EXPECT_EQ(column(Find<QTableView>(t, "DbGridEhZyzd"), "ZZDBZ0"), QStringList{u("疾病")});
    // The tab opens on TsBlnr, so TsCz is a hidden page and isVisible() would be false for
    // everything on it. isVisibleTo() asks whether the panel would show once its page does.
    EXPECT_TRUE(Find<QWidget>(t, "PnlZyzd")->isVisibleTo(Find<QWidget>(t, "TsCz")));
    // Comparing the whole text shows that the stored one was loaded: a composed text would also
    // carry header, label and doctor lines.
    EXPECT_EQ(s(plainOf(Find<QTextEdit>(t, "REdtBlnr"))), "门诊病历 周一 头痛三天") << "found under the number padded to 12";
    EXPECT_FALSE(Find<QWidget>(t, "PnlFzzd")->isVisibleTo(t));
    EXPECT_FALSE(Find<QWidget>(t, "PnlFzTgjc")->isVisibleTo(t));
    EXPECT_EQ(boxes.pending(), 0u);
}

TEST_F(RecordTabTest, AFollowUpShowsItsOwnPageWithAnEmptyHeader)
{
    TfrmYS_Bscx* w = deptOnRecordTab(QStringLiteral("720001"));
    VisitRecordTab* t = Find<VisitRecordTab>(w, "tsJBXX");
    // The row numbers given to chooseOtherVisit rest on this order: 0 is 720005, 1 is 720002, 2 is
    // 720001.
    ASSERT_EQ(column(Find<TDBGridEh>(w, "DBGridEhHisGh"), "GHH000"), (QStringList{"720005", "720002", "720001"}));
    chooseOtherVisit(w, 1);
    EXPECT_TRUE(w->OtherVisitsActive);
    EXPECT_FALSE(tabShown(Find<QTabWidget>(t, "PgConBl"), Find<QWidget>(t, "TsCz")));
    EXPECT_TRUE(tabShown(Find<QTabWidget>(t, "PgConBl"), Find<QWidget>(t, "TsFz")));
    EXPECT_TRUE(tabShown(Find<QTabWidget>(t, "PgConBl"), Find<QWidget>(t, "TsBlnr")));
    EXPECT_EQ(s(plainOf(Find<QTextEdit>(t, "REdtBqbh"))), "头痛减轻");
    EXPECT_EQ(s(plainOf(Find<QTextEdit>(t, "REdtFztgjc"))), "血压130/85");
    EXPECT_EQ(s(plainOf(Find<QTextEdit>(t, "REdtFzcl"))), "继续服药");
    EXPECT_EQ(s(Find<QLineEdit>(t, "UEdtFzWd")->text()), "37");
    EXPECT_EQ(s(Find<QLineEdit>(t, "UEdtFzSsy")->text()), "130");
    EXPECT_EQ(s(Find<QComboBox>(t, "ECmbFzst")->currentText()), "薄黄");
    EXPECT_EQ(s(Find<QLineEdit>(t, "EdtJzysmc")->text()), "");
    // The mask keeps its literal characters when no date is set, so an empty header reads 年月日时
    // once the blanks are removed.
    EXPECT_EQ(s(Find<QLineEdit>(t, "MEdtJzrq")->text().remove(u' ')), s(u("年月日时"))) << "the header stays empty";
    // 720001 filled this field with 头痛三天 before the switch. Its page is now hidden, but has to be
    // emptied all the same.
    EXPECT_EQ(s(plainOf(Find<QTextEdit>(t, "REdtZs"))), "") << "the first-visit page keeps nothing of the last visit";
    EXPECT_EQ(column(Find<QTableView>(t, "DBGridEhFzxyzd"), "ZDMC00"), QStringList{u("高血压")});
    EXPECT_TRUE(plainOf(Find<QTextEdit>(t, "REdtBlnr")).endsWith(u("医师：李二"))) << "no stored text: the composed one";
    // The patient line and the visit list stay.
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridEhGH"), "GHH000"), (QStringList{"720001", "720002", "720005"}));
}

// Diagnoses are read independently of the record row: 720005 has no such row, yet its grid lists
// 高血压. The vitals of 720001 have to go, so the 120 shown before becomes empty.
TEST_F(RecordTabTest, AVisitWithoutRecordRowShowsTheFirstVisitPageOnlyButItsDiagnoses)
{
    TfrmYS_Bscx* w = deptOnRecordTab(QStringLiteral("720001"));
    VisitRecordTab* t = Find<VisitRecordTab>(w, "tsJBXX");
    chooseOtherVisit(w, 0);  // 720005
    EXPECT_TRUE(tabShown(Find<QTabWidget>(t, "PgConBl"), Find<QWidget>(t, "TsCz")));
    EXPECT_FALSE(tabShown(Find<QTabWidget>(t, "PgConBl"), Find<QWidget>(t, "TsFz")));
    // Only the preview's page is hidden; a text is still composed into REdtBlnr for this visit, as
    // RecordTextTest checks.
    EXPECT_FALSE(tabShown(Find<QTabWidget>(t, "PgConBl"), Find<QWidget>(t, "TsBlnr")));
    EXPECT_EQ(s(Find<QLineEdit>(t, "UEdtSsy")->text()), "");
    EXPECT_EQ(s(plainOf(Find<QTextEdit>(t, "REdtBs"))), "");
    EXPECT_EQ(column(Find<QTableView>(t, "DbgridEhXyzd"), "ZDMC00"), QStringList{u("高血压")});
}

TEST_F(RecordTabTest, TheTcmGridsFollowTheParameterOrTheVisitsTcmDiagnoses)
{
    // Set before the window opens, because the tab already loads its first visit inside
    // deptOnRecordTab. With the parameter off, the visit's own TCM diagnoses decide whether the
    // panels show.
    WsParams.YS_ZYGSBL = false;
    TfrmYS_Bscx* w = deptOnRecordTab(QStringLiteral("720001"));
    VisitRecordTab* t = Find<VisitRecordTab>(w, "tsJBXX");
    EXPECT_TRUE(Find<QWidget>(t, "PnlZyzd")->isVisibleTo(Find<QWidget>(t, "TsCz"))) << "720001 has a TCM diagnosis";
    EXPECT_TRUE(Find<QWidget>(t, "PnlSxmx")->isVisibleTo(Find<QWidget>(t, "TsCz")));
    chooseOtherVisit(w, 1);  // 720002: a record row, no TCM diagnosis
    EXPECT_FALSE(Find<QWidget>(t, "PnlZyzd")->isVisibleTo(Find<QWidget>(t, "TsCz")));
    EXPECT_FALSE(Find<QWidget>(t, "PnlSxmx")->isVisibleTo(Find<QWidget>(t, "TsCz")));
    EXPECT_FALSE(Find<QWidget>(t, "PnlFzSxmx")->isVisibleTo(Find<QWidget>(t, "PnlFzTgjc")));
}

TEST_F(RecordTabTest, TheTabLoadsOnlyWhenItIsShownAndKeepsAVisitItHolds)
{
    // The window is opened by hand here, since deptOnRecordTab would already have switched to the
    // record tab and the unloaded state could not be seen.
    auto* w = open<TfrmYS_Bscx>([](TfrmYS_Bscx* x) { x->SetQueryMode(QString::fromUtf8(kScopeDepartment)); });
    enter(Find<QLineEdit>(w, "EditGHH"), QStringLiteral("720001"));
    EXPECT_FALSE(Find<VisitRecordTab>(w, "tsJBXX")->ShownVisit().isValid()) << "the search tab is showing: nothing loaded";
    Find<QTabWidget>(w, "PgConCF")->setCurrentWidget(Find<VisitRecordTab>(w, "tsJBXX"));
    EXPECT_EQ(Find<VisitRecordTab>(w, "tsJBXX")->ShownVisit().toString(), QStringLiteral("720001"));
    EXPECT_EQ(s(Find<QLineEdit>(Find<VisitRecordTab>(w, "tsJBXX"), "UEdtSsy")->text()), "120");
}

// An empty stored text and no stored text are different results: value_or("x") would give "x" if
// no row were found, so the empty array proves that 720004 has one.
TEST_F(RecordTabTest, AStoredEmptyTextIsShownEmptyAndTheLookupBindsTheNumberAsTheMemberSays)
{
    // 720004 keeps an empty text; 720001 a text, found padded or not.
    EXPECT_EQ(ReadStoredRecordText(db, HistoryMember::Hospital, QStringLiteral("720004"), 720004).value_or("x"),
              QByteArray());
    EXPECT_FALSE(ReadStoredRecordText(db, HistoryMember::Hospital, QStringLiteral("720003"), 720003).has_value());
    // A visit id of 0 still finds the text, so these two members search by registration number.
    // The one-patient member does the reverse: an empty number with id 720001 succeeds, while
    // number 720001 with id 720003, a visit without stored text, finds nothing.
    EXPECT_TRUE(ReadStoredRecordText(db, HistoryMember::Dept, QStringLiteral("720001"), 0).has_value());
    EXPECT_TRUE(ReadStoredRecordText(db, HistoryMember::Doctor, QStringLiteral("720001"), 0).has_value());
    EXPECT_TRUE(ReadStoredRecordText(db, HistoryMember::Patient, QString(), 720001).has_value())
        << "the one-patient window reads by the visit";
    EXPECT_FALSE(ReadStoredRecordText(db, HistoryMember::Patient, QStringLiteral("720001"), 720003).has_value());
}

TEST_F(RecordTabTest, TheRecordRowReadsNumbersAsTheirValues)
{
    const auto first = ReadCaseRecord(db, 720001);
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(first->FirstVisit());
    EXPECT_EQ(s(first->TW0000), "36.5");
    EXPECT_EQ(s(first->SSY000), "120");
    EXPECT_EQ(s(plain(first->BS0000)), "反复头痛三天");
    const auto follow = ReadCaseRecord(db, 720002);
    ASSERT_TRUE(follow.has_value());
    EXPECT_FALSE(follow->FirstVisit());
    EXPECT_EQ(s(follow->TW0000), "37");
    EXPECT_EQ(s(follow->SZ0000), "") << "a null as empty";
    EXPECT_FALSE(ReadCaseRecord(db, 720005).has_value());
    // The first argument picks one of two sets of category names, and the third changes the word
    // used for code 5. A code without a name comes back unchanged, as 9 does.
    EXPECT_EQ(s(DiagnosisCategoryText(true, QStringLiteral("5"))), "丛属");
    EXPECT_EQ(s(DiagnosisCategoryText(true, QStringLiteral("5"), true)), "从属");
    EXPECT_EQ(s(DiagnosisCategoryText(false, QStringLiteral("2"))), "症候");
    EXPECT_EQ(s(DiagnosisCategoryText(false, QStringLiteral("9"))), "9");
}

}  // namespace
