/*
 * Plays the user in the parameter dialog that ShowParamDialog opens and checks the display text
 * and value written back into each TSqlParamList. A dialog test builds its parameters with param,
 * puts a ModalScript in place and then calls ShowParamDialog; the script runs inside that call,
 * works the inputs found through Control, and returns the dialog's result. What is checked after
 * the call is therefore what the dialog left behind, not what its widgets show. The default date
 * is tested without a dialog, through the global system parameter and the settings cached from it,
 * which TearDown clears again.
 */
#include "print/TFrm_Tpl_ParamValue.h"
#include "common/WsParams.h"

#include "db/Parameter.h"
#include "db/SqlRoutines.h"
#include "core_ui/ModalDialogs.h"
#include "print/PrintTestSupport.h"
#include "support/ScriptedMessageBoxes.h"
#include "widgets/InputControls.h"
#include "widgets/InputEditBDE.h"

#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QtTest>
#include <gtest/gtest.h>

using namespace printtest;

namespace {

// Answers the modal dialogs of one test with Script, then restores the real loop.
class ModalScript {
public:
    // SetModalHandler returns the handler it replaces, so one call both installs the script and
    // yields what the destructor must put back. Scripts have to end in the reverse order of their
    // creation, which block scope gives.
    explicit ModalScript(ModalHandler script) : m_previous(SetModalHandler(std::move(script))) {}
    ~ModalScript() { SetModalHandler(m_previous); }

private:
    ModalHandler m_previous;
};

// Chinese text arrives through the input method as one committed string.
void typeChinese(QWidget* w, const QString& text)
{
    // sendEvent delivers before it returns and takes no ownership, so the event can live on the
    // stack; postEvent would need one from the heap.
    QInputMethodEvent e;
    e.setCommitString(text);
    QApplication::sendEvent(w, &e);
}

// editType picks the kind of input, and valueType 1 marks a number. combo feeds the kinds that
// offer a choice: a select for kinds 2 and 6, and codes, then "||", then names for kind 3.
// DisplayText and SqlValue stay at their defaults for the dialog to fill.
TSqlParamList param(const QString& name, int editType, int valueType = 0, const QString& combo = {})
{
    TSqlParamList p;
    p.Param.Name = name;
    p.Param.EditType = editType;
    p.Param.ValueType = valueType;
    p.Param.ComboStr = combo;
    return p;
}

class ParamDialogTest : public DataModuleSuite {
protected:
    // The rows are what the lookups find: the list query yields 101 and 102, and typing z in the
    // staff lookup leaves only 1001, whose PYSM00 is zm while the other is lf. The base class goes
    // first because db is used here.
    void SetUp() override
    {
        DataModuleSuite::SetUp();
        discardRowsAtTheEnd();
        loginAs();
        db.exec("insert into BM_BMBM00 (BMBH00, BMMC00, PYSM00) values (101, '内科', 'nk'), (102, '外科', 'wk')");
        db.exec("insert into BM_YGBM00 (YGBH00, ZWXM00, PYSM00, WBSM00) values (1001, '张明', 'zm', 'xj'), "
                "(1002, '李芳', 'lf', 'sa')");
    }
    // SysParameter is global and was built on db, so it goes before the base class tears down.
    // Without both resets the template list of the date test would still be in force in the next
    // test.
    void TearDown() override
    {
        SysParameter.reset();
        LoadCachedSettings(nullptr);
        DataModuleSuite::TearDown();
    }
    // The click is delivered synchronously, so the dialog has already closed or refused when
    // result() is read. The cast is unchecked: the caller must pass a QDialog.
    static int click(QWidget* dialog, const char* button)
    {
        auto* b = dialog->findChild<QPushButton*>(QString::fromLatin1(button));
        EXPECT_NE(b, nullptr) << button;
        if (b)
            QTest::mouseClick(b, Qt::LeftButton);
        return static_cast<QDialog*>(dialog)->result();
    }
};

// The position in params is also the index for Control and for the expected table, so a parameter
// inserted in the middle shifts all three.
TEST_F(ParamDialogTest, EveryInputKindGivesItsDisplayTextAndValue)
{
    std::vector<TSqlParamList> params{
        param("XM", 0),
        param("JE", 1, 1),
        param("KS", 2, 0, "select BMBH00, BMMC00 from BM_BMBM00 order by BMBH00"),
        param("XB", 3, 0, "1|2|9||男|女"),
        param("KSRQ", 4),
        param("SJ", 5),
        param("YS", 6, 0, "select ZWXM00, YGBH00, PYSM00, WBSM00 from BM_YGBM00"),
        param("XT_YGBM", 0),
        param("QT", 9),
    };
    // This parameter gets no input, so its value has to survive the dialog untouched: the expected
    // table wants 1001 with an empty display text.
    params[7].Param.SqlValue = "1001";
    const QDate today = ServerNow().date();
    ModalScript script([&](QWidget* w) {
        auto* form = qobject_cast<TFrm_Tpl_ParamValue*>(w);
        // The ASSERT macros return void and do not compile in a lambda returning int, hence an
        // EXPECT followed by an early return before the pointer is used. The int casts keep the
        // deduced return type the same as that of click.
        EXPECT_NE(form, nullptr);
        if (!form)
            return int(QDialog::Rejected);
        EXPECT_EQ(form->windowTitle(), "测试模板_参数");
        EXPECT_FALSE(form->EcmbOtherSQLs->isVisible()) << "no alternative queries: no list";
        EXPECT_EQ(form->Control(7), nullptr) << "a template field name gets no input";
        EXPECT_EQ(form->Control(8), nullptr) << "an unknown kind gets no input";

        auto* xm = qobject_cast<QLineEdit*>(form->Control(0));
        auto* je = qobject_cast<QLineEdit*>(form->Control(1));
        auto* ks = qobject_cast<TExpandComboBox*>(form->Control(2));
        auto* xb = qobject_cast<TExpandComboBox*>(form->Control(3));
        auto* ksrq = qobject_cast<TCCAdvDatePicker*>(form->Control(4));
        QWidget* sj = form->Control(5);
        auto* ys = qobject_cast<TInputEditBDE*>(form->Control(6));
        EXPECT_TRUE(xm && je && ks && xb && ksrq && sj && ys);
        if (!(xm && je && ks && xb && ksrq && sj && ys))
            return int(QDialog::Rejected);
        // Rows are 36 apart, so input i stands at 15 + 36 * i: 15, 51, and for the date and time
        // input at index 5, 195.
        EXPECT_EQ(xm->geometry(), QRect(100, 15, 140, 21));
        EXPECT_EQ(je->geometry(), QRect(100, 51, 140, 21));
        EXPECT_EQ(ks->count(), 2);
        EXPECT_EQ(ks->currentIndex(), 0) << "a list starts on its first entry";
        EXPECT_EQ(ks->Values, (QStringList{"101", "102"}));
        EXPECT_EQ(xb->count(), 2) << "three codes and two names list two names";
        EXPECT_EQ(ksrq->date(), today);
        EXPECT_EQ(sj->geometry(), QRect(2, 195, 240, 57));
        EXPECT_EQ(sj->findChild<QTimeEdit*>()->time(), QTime(0, 0, 0));
        EXPECT_EQ(ys->QueryOption().TableName, "BM_YGBM00");
        // The first selected column is the text shown and the second the code stored, which is why
        // 张明 comes back with 1001. The names are reported in lower case although the query has
        // them in upper case.
        EXPECT_EQ(ys->QueryOption().InputFieldMC, "zwxm00");
        EXPECT_EQ(ys->QueryOption().InputFieldBM, "ygbh00");
        EXPECT_EQ(ys->InputFieldIndex, svPYM);

        // One quote comes through the input method and one from the keyboard, so the two quotes in
        // the expected text are both typed ones.
        typeChinese(xm, QStringLiteral("王'"));
        QTest::keyClicks(xm, QStringLiteral("'"));
        typeChinese(xm, QStringLiteral("五"));
        QTest::keyClicks(je, QStringLiteral("12a.5"));  // the number edit takes digits and the point only
        ks->setCurrentIndex(1);
        // Names and codes pair by position: index 1 is 女 with code 2, and code 9 has no name to
        // stand beside.
        xb->setCurrentIndex(1);
        ksrq->setDate(QDate(2024, 3, 5));
        sj->findChild<TCCAdvDatePicker*>()->setDate(QDate(2024, 3, 5));
        sj->findChild<QTimeEdit*>()->setTime(QTime(8, 30, 0));
        ys->setFocus();
        QTest::keyClick(ys, Qt::Key_Z);
        // Lets work queued by the key press run before the hint window is inspected. Return then
        // goes to the window's own search edit, not to ys, to take the single row.
        QCoreApplication::processEvents();
        TfrmdisplayinputBDE* hint = ys->hintWindow();
        EXPECT_TRUE(hint->isVisible());
        EXPECT_EQ(hint->rowCount(), 1);
        QTest::keyClick(hint->SearchEdit(), Qt::Key_Return);
        QCoreApplication::processEvents();
        return click(w, "BtnOk");
    });
    QString alt = "unchanged";
    // The third argument is the index of the last parameter, not the count: 8 for these nine. alt
    // starts with a text so that the check below proves it is emptied even when no alternative
    // queries exist.
    ASSERT_TRUE(ShowParamDialog("测试模板", params, int(params.size()) - 1, 15, alt, {}));
    EXPECT_EQ(alt, "");
    const struct {
        int i;
        const char* display;
        const char* value;
    } expected[] = {
        {0, "王''五", "王''五"},  // bound as typed: no quotes are added or doubled
        {1, "12.5", "12.5"},
        {2, "外科", "102"},
        {3, "女", "2"},
        {4, "2024年03月05日", "20240305"},
        {5, "2024年03月05日 08:30:00", "2024030508:30:00"},
        {6, "张明", "1001"},
        {7, "", "1001"},
        {8, "", ""},
    };
    // Value and display differ by kind: a date is bound as 20240305, and a date with time as the
    // two run together without a space, 2024030508:30:00.
    for (const auto& e : expected) {
        EXPECT_EQ(params[size_t(e.i)].Param.DisplayText.toStdString(), e.display) << e.i;
        EXPECT_EQ(params[size_t(e.i)].Param.SqlValue.toStdString(), e.value) << e.i;
    }
}

TEST_F(ParamDialogTest, CancelChangesNothing)
{
    std::vector<TSqlParamList> params{param("XM", 0)};
    params[0].Param.SqlValue = "before";
    ModalScript script([](QWidget* w) {
        QTest::keyClicks(static_cast<TFrm_Tpl_ParamValue*>(w)->Control(0), QStringLiteral("typed"));
        return click(w, "BtnCancel");
    });
    QString alt;
    EXPECT_FALSE(ShowParamDialog("测试模板", params, 0, 15, alt, {}));
    EXPECT_EQ(params[0].Param.SqlValue, "before");
}

// An empty lookup binds 0, unlike a list with nothing chosen, which binds an empty text.
TEST_F(ParamDialogTest, AnEmptyLookupGivesZero)
{
    std::vector<TSqlParamList> params{param("YS", 6, 0, "select ZWXM00, YGBH00 from BM_YGBM00")};
    ModalScript script([](QWidget* w) { return click(w, "BtnOk"); });
    QString alt;
    ASSERT_TRUE(ShowParamDialog("测试模板", params, 0, 15, alt, {}));
    EXPECT_EQ(params[0].Param.DisplayText, "");
    EXPECT_EQ(params[0].Param.SqlValue, "0");
}

// The broken list comes first and a plain input second, so reaching OK shows that one bad query
// does not stop the dialog from being built.
TEST_F(ParamDialogTest, AFailingListQueryIsShownAndTheDialogGoesOn)
{
    std::vector<TSqlParamList> params{param("KS", 2, 0, "select nothing from nowhere"),
                                      param("XM", 0)};
    ModalScript script([](QWidget* w) {
        auto* form = static_cast<TFrm_Tpl_ParamValue*>(w);
        EXPECT_EQ(static_cast<TExpandComboBox*>(form->Control(0))->count(), 0);
        return click(w, "BtnOk");
    });
    QString alt;
    ASSERT_TRUE(ShowParamDialog("测试模板", params, 1, 15, alt, {}));
    const auto shown = boxes.take();
    // Must be an ASSERT, as shown[0] is read next.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.startsWith("程序的数据库语句与数据库不符")) << "the cause first: " << shown[0].text.toStdString();
    EXPECT_TRUE(shown[0].details.startsWith("无效的SQL语句：select nothing from nowhere"));
    EXPECT_EQ(shown[0].caption, "下拉框编辑");
    EXPECT_EQ(params[0].Param.SqlValue, "") << "nothing chosen: both empty";
}

// Kind 0 is a plain text edit that takes any key, unlike kind 1, which drops letters as they are
// typed. With value type 1 the check therefore falls to OK.
TEST_F(ParamDialogTest, ANumberParameterMustHoldANumberBeforeOk)
{
    std::vector<TSqlParamList> params{param("N", 0, 1)};
    ModalScript script([this](QWidget* w) {
        auto* edit = static_cast<QLineEdit*>(static_cast<TFrm_Tpl_ParamValue*>(w)->Control(0));
        QTest::keyClicks(edit, QStringLiteral("1 or 1=1"));
        // The result is ignored here because this OK is refused. The warning is checked off before
        // the second OK, and the edit is cleared so that 42 is not appended to the old text.
        click(w, "BtnOk");
        boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("参数“N”必须是数字！"));
        EXPECT_TRUE(w->isVisible()) << "the dialog stays for a correction";
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("42"));
        return click(w, "BtnOk");
    });
    QString alt;
    ASSERT_TRUE(ShowParamDialog("测试模板", params, 0, 15, alt, {}));
    EXPECT_EQ(params[0].Param.SqlValue, "42");
}

TEST_F(ParamDialogTest, AlternativeQueriesAreOfferedAfterAnEmptyEntry)
{
    std::vector<TSqlParamList> params{param("XM", 0)};
    const std::vector<SqlListRow> list{{"按医生", "select 1"}, {"按科室", "select 2"}};
    // Entry 0 is the blank one, so index 2 is the second query and gives "select 2". Choosing the
    // blank must overwrite "before" with an empty text.
    for (const int choose : {0, 2}) {
        ModalScript script([choose](QWidget* w) {
            auto* form = static_cast<TFrm_Tpl_ParamValue*>(w);
            EXPECT_TRUE(form->EcmbOtherSQLs->isVisible());
            EXPECT_EQ(form->EcmbOtherSQLs->count(), 3);
            EXPECT_EQ(form->EcmbOtherSQLs->itemText(0), "");
            form->EcmbOtherSQLs->setCurrentIndex(choose);
            return click(w, "BtnOk");
        });
        QString alt = "before";
        ASSERT_TRUE(ShowParamDialog("测试模板", params, 0, 15, alt, list));
        EXPECT_EQ(alt, choose == 2 ? "select 2" : "") << choose;
    }
}

// Entry 815 stands for template 15 and has to match as a whole: 8150 begins with it and does not
// count, while its place in the list makes no difference.
TEST_F(ParamDialogTest, DatesStartYesterdayWhenTheSystemParameterListsTheTemplate)
{
    const QDate today = ServerNow().date();
    const struct {
        const char* listed;  // nullptr: no such parameter
        int tempId;
        bool yesterday;
    } cases[] = {{"815,920", 15, true}, {"815,920", 20, false}, {"8150", 15, false}, {nullptr, 15, false},
                 {"920,815", 15, true}};
    for (const auto& c : cases) {
        db.exec("delete from XT_XTCS00 where NAME00 = 'XT_ZDYBBMRRQWQYTDDBBID'");
        if (c.listed)
            db.exec({"insert into XT_XTCS00 (NAME00, VALUE0, SYXT00) values ('XT_ZDYBBMRRQWQYTDDBBID', ?, '999')",
                    {QString::fromUtf8(c.listed)}});
        // The order matters: the row is written, the parameter object is built, and the cache is
        // loaded from that object. DefaultDate would otherwise answer for the previous case.
        SysParameter = std::make_unique<Tparameter>(db, "8");
        LoadCachedSettings(SysParameter.get());
        const QDate d = TFrm_Tpl_ParamValue::DefaultDate(c.tempId);
        // Midnight may pass between the two readings of the clock.
        const QDate expected = c.yesterday ? today.addDays(-1) : today;
        EXPECT_TRUE(d == expected || d == expected.addDays(1)) << (c.listed ? c.listed : "(none)") << " " << c.tempId;
    }
}

// Date and time inputs are 72 apart, four to a column. Index 3 is at 15 + 3 * 72 = 231, index 4
// starts again at 15 with x 2 + 240 = 242, and index 9 is the second in the third column: 482, 87.
TEST_F(ParamDialogTest, DateAndTimeInputsWrapIntoColumns240ToTheRight)
{
    std::vector<TSqlParamList> params;
    for (int i = 0; i < 10; ++i)
        params.push_back(param(QStringLiteral("T%1").arg(i), 5));
    ModalScript script([](QWidget* w) {
        auto* form = static_cast<TFrm_Tpl_ParamValue*>(w);
        const struct {
            int i;
            QPoint at;
        } cases[] = {{0, {2, 15}}, {3, {2, 231}}, {4, {242, 15}}, {7, {242, 231}}, {8, {482, 15}}, {9, {482, 87}}};
        for (const auto& c : cases)
            EXPECT_EQ(form->Control(c.i)->pos(), c.at) << c.i;
        return click(w, "BtnCancel");
    });
    QString alt;
    EXPECT_FALSE(ShowParamDialog("测试模板", params, 9, 15, alt, {}));
}

TEST_F(ParamDialogTest, ATemplateFieldParameterAloneShowsAnEmptyDialog)
{
    std::vector<TSqlParamList> params{param("CS_A", 0)};
    int shown = 0;
    // The counter proves that the dialog really opened; had it been skipped, the check inside the
    // script would never have run and the test would pass for nothing.
    ModalScript script([&shown](QWidget* w) {
        ++shown;
        EXPECT_EQ(static_cast<TFrm_Tpl_ParamValue*>(w)->Control(0), nullptr);
        return click(w, "BtnOk");
    });
    QString alt;
    EXPECT_TRUE(ShowParamDialog("测试模板", params, 0, 15, alt, {}));
    EXPECT_EQ(shown, 1);
}

}  // namespace
