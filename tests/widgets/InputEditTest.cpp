#include "widgets/InputControls.h"
#include "widgets/InputEditBDE.h"
#include "widgets/LookupEditSettings.h"
#include "common/WsParams.h"
#include "core_ui/BaseWindows.h"
#include "support/TestDatabase.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMdiArea>
#include <QTableView>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>
#include <gtest/gtest.h>

namespace {

TQueryOption drugOption()
{
    TQueryOption o;
    o.TableName = QStringLiteral("BM_YD0000");
    o.FieldNumber = 4;
    o.FieldList = QStringList{QStringLiteral("YPMC00"), QStringLiteral("名称"), QStringLiteral("160"), QStringLiteral("是"),
                              QStringLiteral("YPGG00"), QStringLiteral("规格"), QStringLiteral("80"),  QStringLiteral("是"),
                              QStringLiteral("YPBM00"), QStringLiteral("编码"), QStringLiteral("60"),  QStringLiteral("是"),
                              QStringLiteral("YPNM00"), QStringLiteral("内码"), QStringLiteral("0"),   QStringLiteral("否")};
    o.InputFieldBM = QStringLiteral("YPBM00");
    o.InputFieldMC = QStringLiteral("YPMC00");
    o.InputFieldPYM = QStringLiteral("PYSM00");
    o.InputFieldWBM = QStringLiteral("WBSM00");
    return o;
}

// A few drugs, their initials made by the database as the drug store makes them; the
// rows stay in the open transaction of the test's own session and are rolled back
// afterwards.
class LookupEditTest : public TestEnvironment {
protected:
    void SetUp() override
    {
        TestEnvironment::SetUp();
        db.exec(QStringLiteral(
            "insert into BM_YD0000 (YPNM00, YPBM00, YPMC00, YPGG00, PYSM00, WBSM00) "
            "select n, c, m, g, SF_YJ_GETPYSM(m), SF_YJ_GETWBSM(m) from (values "
            "(9001, '1001', '阿莫西林胶囊', '0.25g*24粒'), (9002, '1002', '阿莫西林颗粒', '0.125g*12袋'), "
            "(9003, '1003', '阿奇霉素片', '0.25g*6片'), (9004, '10041', '硝苯地平控释片', '30mg*7片'), "
            "(9005, '10042', '西替利嗪片', '10mg*12片')) as d(n, c, m, g)"));
        window.resize(400, 200);
        auto* layout = new QVBoxLayout(&window);
        edit = new TInputEditBDE(&window);
        edit->setObjectName(QStringLiteral("edtYP"));
        next = new QLineEdit(&window);
        layout->addWidget(edit);
        layout->addWidget(next);
        edit->setQueryOption(drugOption());
        edit->setSession(&db);
        edit->InputFieldIndex = svPYM;
        QObject::connect(edit, &QLineEdit::returnPressed, [this] { ++enters; });
        window.show();
        edit->setFocus();
    }
    void TearDown() override
    {
        TestEnvironment::TearDown();
        db.rollback();
    }

    TfrmdisplayinputBDE* hint() { return edit->hintWindow(); }
    QStringList shownNames()
    {
        QStringList out;
        for (int r = 0; r < hint()->rowCount(); ++r)
            out << hint()->cellText(r, 0);
        return out;
    }
    void settle() { QCoreApplication::processEvents(); }

    TestSession db{QStringLiteral("lookup_test")};
    QWidget window;
    TInputEditBDE* edit = nullptr;
    QLineEdit* next = nullptr;
    int enters = 0;
};

TEST_F(LookupEditTest, TypedInitialsListMatchesAndEnterChoosesTheRow)
{
    QTest::keyClick(edit, Qt::Key_A, Qt::NoModifier);
    settle();
    ASSERT_TRUE(hint()->isVisible());
    EXPECT_EQ(hint()->SearchEdit()->text(), QStringLiteral("a"));
    EXPECT_EQ(edit->text(), QString());
    EXPECT_EQ(shownNames(), (QStringList{QStringLiteral("阿莫西林胶囊"), QStringLiteral("阿莫西林颗粒"),
                                         QStringLiteral("阿奇霉素片")}));

    QTest::keyClicks(hint()->SearchEdit(), QStringLiteral("M"));  // initials are compared in lower case
    EXPECT_EQ(shownNames(), (QStringList{QStringLiteral("阿莫西林胶囊"), QStringLiteral("阿莫西林颗粒")}));
    EXPECT_EQ(hint()->ResultLabel()->text(), QStringLiteral("阿莫西林胶囊"));

    QTest::keyClick(hint()->SearchEdit(), Qt::Key_Down);
    EXPECT_EQ(hint()->currentRow(), 1);
    EXPECT_EQ(hint()->ResultLabel()->text(), QStringLiteral("阿莫西林颗粒"));
    QTest::keyClick(hint()->SearchEdit(), Qt::Key_Up);
    QTest::keyClick(hint()->SearchEdit(), Qt::Key_Down);
    QTest::keyClick(hint()->SearchEdit(), Qt::Key_Return);
    settle();

    EXPECT_FALSE(hint()->isVisible());
    EXPECT_EQ(edit->text(), QStringLiteral("阿莫西林颗粒"));
    EXPECT_EQ(edit->SelectedValues, (QStringList{QStringLiteral("阿莫西林颗粒"), QStringLiteral("0.125g*12袋"),
                                                 QStringLiteral("1002"), QStringLiteral("9002")}));
    EXPECT_EQ(enters, 1) << "the window learns of the choice from the Enter sent to the edit";

    // Esc brings back the earlier choice and again tells the window.
    QTest::keyClick(edit, Qt::Key_X, Qt::NoModifier);
    settle();
    ASSERT_TRUE(hint()->isVisible());
    EXPECT_EQ(edit->text(), QString());
    QTest::keyClick(hint()->SearchEdit(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(hint()->isVisible());
    EXPECT_EQ(edit->text(), QStringLiteral("阿莫西林颗粒"));
    EXPECT_EQ(edit->SelectedValues.value(3), QStringLiteral("9002"));
    EXPECT_EQ(enters, 2);

    // Backspace forgets the choice.
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QString());
    EXPECT_TRUE(edit->SelectedValues.isEmpty());
}

TEST_F(LookupEditTest, CtrlKeysSwitchFieldAndModeAndChooseByNumber)
{
    QTest::keyClick(edit, Qt::Key_A, Qt::NoModifier);
    settle();
    QTest::keyClicks(hint()->SearchEdit(), QStringLiteral("mx"));
    ASSERT_EQ(hint()->rowCount(), 2);
    EXPECT_EQ(hint()->FieldButton()->text(), QStringLiteral("拼音"));

    // 拼音 → 五笔 → 所有 → 编码 → 名称 → 拼音; "amx" is a pinyin prefix only.
    const struct {
        const char* caption;
        TSRMValue field;
        int rows;
    } cycle[] = {{"五笔", svWBM, 0}, {"所有", svALL, 2}, {"编码", svBM, 0}, {"名称", svMC, 0}, {"拼音", svPYM, 2}};
    for (const auto& c : cycle) {
        QTest::keyClick(hint()->SearchEdit(), Qt::Key_M, Qt::ControlModifier);
        EXPECT_EQ(hint()->FieldButton()->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(edit->InputFieldIndex, c.field) << c.caption;
        EXPECT_EQ(hint()->rowCount(), c.rows) << c.caption;
    }

    // "xl" lies inside "amxljn": found only once the mode matches anywhere.
    hint()->SearchEdit()->setText(QStringLiteral("xl"));
    EXPECT_EQ(hint()->rowCount(), 0);
    QTest::keyClick(hint()->SearchEdit(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(hint()->MatchModeButton()->text(), QStringLiteral("前后"));
    EXPECT_EQ(edit->PPFX, pvQHPP);
    EXPECT_EQ(shownNames(), (QStringList{QStringLiteral("阿莫西林胶囊"), QStringLiteral("阿莫西林颗粒")}));
    QTest::keyClick(hint()->SearchEdit(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(hint()->MatchModeButton()->text(), QStringLiteral("完全"));
    hint()->SearchEdit()->setText(QStringLiteral("asp"));  // a…s…p in order: 阿奇霉素片
    EXPECT_EQ(shownNames(), QStringList{QStringLiteral("阿奇霉素片")});
    QTest::keyClick(hint()->SearchEdit(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(hint()->MatchModeButton()->text(), QStringLiteral("向后"));

    hint()->SearchEdit()->setText(QStringLiteral("am"));
    QTest::keyClick(hint()->SearchEdit(), Qt::Key_5, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(hint()->isVisible()) << "Ctrl+5 with two rows chooses nothing";
    QTest::keyClick(hint()->SearchEdit(), Qt::Key_1, Qt::ControlModifier);
    settle();
    EXPECT_FALSE(hint()->isVisible());
    EXPECT_EQ(edit->text(), QStringLiteral("阿莫西林颗粒"));
    EXPECT_EQ(enters, 1);
}

TEST_F(LookupEditTest, HostileTextFindsNothingAndBreaksNothing)
{
    QTest::keyClick(edit, Qt::Key_A, Qt::NoModifier);
    settle();
    ASSERT_EQ(hint()->rowCount(), 3);
    // (A text with a blank runs no search at all.)
    for (const QString& t : {QStringLiteral("a'or'1'='1"), QStringLiteral("a';delete/**/from/**/BM_YD0000;--"),
                             QStringLiteral("\\"), QStringLiteral("a\\")}) {
        hint()->SearchEdit()->setText(t);
        EXPECT_EQ(hint()->rowCount(), 0) << qPrintable(t);
    }
    EXPECT_FALSE(edit->EnterLookup(QStringLiteral("1' or '1'='1")));
    EXPECT_TRUE(edit->SelectedValues.isEmpty());
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from BM_YD0000 where YPNM00 between 9001 and 9005")).toInt(), 5);
    hint()->SearchEdit()->setText(QStringLiteral("xb"));
    EXPECT_EQ(shownNames(), QStringList{QStringLiteral("硝苯地平控释片")}) << "the session still works";

    // The typed keys themselves: only codes reach the edit.
    QTest::keyClick(hint()->SearchEdit(), Qt::Key_Escape);
    settle();
    edit->ActAsEdit = false;
    QTest::keyClicks(edit, QStringLiteral("'"));
    EXPECT_EQ(edit->text(), QString());
}

TEST_F(LookupEditTest, EnterWithCodeTakesAUniqueMatchOrOpensTheList)
{
    edit->EnterBh = true;
    edit->InputFieldIndex = svBM;
    QTest::keyClicks(edit, QStringLiteral("1003"));
    settle();
    EXPECT_FALSE(hint()->isVisible()) << "digits of a code open no list";
    QTest::keyClick(edit, Qt::Key_Return);
    settle();
    EXPECT_FALSE(hint()->isVisible());
    EXPECT_EQ(edit->text(), QStringLiteral("阿奇霉素片"));
    EXPECT_EQ(edit->SelectedValues.value(2), QStringLiteral("1003"));
    EXPECT_EQ(enters, 1);

    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, QStringLiteral("1004"));
    QTest::keyClick(edit, Qt::Key_Return);
    settle();
    EXPECT_EQ(enters, 1) << "two codes match: the Enter goes no further";
    ASSERT_TRUE(hint()->isVisible());
    EXPECT_EQ(hint()->SearchEdit()->text(), QStringLiteral("1004"));
    EXPECT_EQ(shownNames(), (QStringList{QStringLiteral("硝苯地平控释片"), QStringLiteral("西替利嗪片")}));
    QTest::keyClick(hint()->SearchEdit(), Qt::Key_Space);
    settle();
    EXPECT_EQ(edit->SelectedValues.value(2), QStringLiteral("10041"));
    EXPECT_EQ(enters, 2);
}

// With the Enter lookup on, a row chosen in the list stays chosen: leaving the edit looks
// nothing up, and the next activation of the window (which empties edits without a
// chosen row) keeps it. Only Backspace or Delete lets it go.
TEST_F(LookupEditTest, AChosenRowSurvivesLeavingTheEditAndTheNextActivation)
{
    ResetWsParams();
    WsParams.YS_INPUTBMDIRECT = true;
    edit->EnterBh = true;
    QTest::keyClicks(edit, QStringLiteral("amx"));
    QTest::keyClick(edit, Qt::Key_Return);
    settle();
    ASSERT_TRUE(hint()->isVisible()) << "two drugs begin amx: the list opens";
    QTest::keyClick(hint()->SearchEdit(), Qt::Key_Down);
    QTest::keyClick(hint()->SearchEdit(), Qt::Key_Return);
    settle();
    ASSERT_EQ(edit->text(), QStringLiteral("阿莫西林颗粒"));
    ASSERT_EQ(edit->SelectedValues.value(3), QStringLiteral("9002"));
    EXPECT_EQ(enters, 1);

    next->setFocus();
    settle();
    EXPECT_EQ(edit->SelectedValues.value(3), QStringLiteral("9002")) << "leaving the edit keeps the row";
    ApplyInputEditSettingsTo(&window);
    EXPECT_EQ(edit->text(), QStringLiteral("阿莫西林颗粒")) << "the next activation keeps the text";
    EXPECT_EQ(edit->SelectedValues.size(), 4);

    // Enter again in the edit passes the chosen row on without a lookup.
    edit->setFocus();
    settle();
    QTest::keyClick(edit, Qt::Key_Return);
    settle();
    EXPECT_FALSE(hint()->isVisible());
    EXPECT_EQ(enters, 2);
    EXPECT_EQ(edit->SelectedValues.value(3), QStringLiteral("9002"));

    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_TRUE(edit->SelectedValues.isEmpty());
    EXPECT_EQ(edit->text(), QString());
    ResetWsParams();
}

// "%" needs Shift on the keyboard: the list opens once the keys are up, whichever goes
// up first. The keys as the platform reports them: while Shift is down every key
// carries it, and Shift's own release still carries it.
TEST_F(LookupEditTest, PercentTypedWithShiftOpensTheList)
{
    for (const bool shiftFirst : {false, true}) {
        SCOPED_TRACE(shiftFirst ? "Shift let go first" : "5 let go first");
        edit->setFocus();
        settle();
        QTest::sendKeyEvent(QTest::Press, edit, Qt::Key_Shift, QString(), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Press, edit, Qt::Key_Percent, QStringLiteral("%"), Qt::ShiftModifier);
        if (shiftFirst) {
            QTest::sendKeyEvent(QTest::Release, edit, Qt::Key_Shift, QString(), Qt::ShiftModifier);
        } else {
            QTest::sendKeyEvent(QTest::Release, edit, Qt::Key_Percent, QStringLiteral("%"), Qt::ShiftModifier);
            EXPECT_FALSE(hint()->isVisible()) << "nothing while Shift is held";
            QTest::sendKeyEvent(QTest::Release, edit, Qt::Key_Shift, QString(), Qt::ShiftModifier);
        }
        settle();
        ASSERT_TRUE(hint()->isVisible());
        EXPECT_EQ(hint()->SearchEdit()->text(), QStringLiteral("%"));
        EXPECT_EQ(hint()->rowCount(), 5) << "% matches every drug";
        QTest::keyClick(hint()->SearchEdit(), Qt::Key_Escape);
        settle();
        EXPECT_FALSE(hint()->isVisible());
    }
    EXPECT_EQ(enters, 2) << "each Esc tells the window";
}

// A window shortcut pressed while the edit has the focus (保存 on Alt+S) is no typing:
// whichever key goes up first, the chosen row stays and no list opens. The keys as the
// platform reports them: the shortcut takes the press of S, the edit sees the releases.
TEST_F(LookupEditTest, AWindowShortcutKeepsTheChosenRow)
{
    int saves = 0;
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* save = new QShortcut(QKeySequence(QStringLiteral("Alt+S")), &window);
    QObject::connect(save, &QShortcut::activated, [&] { ++saves; });
    for (const bool altFirst : {true, false}) {
        SCOPED_TRACE(altFirst ? "Alt let go first" : "S let go first");
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_X, Qt::NoModifier);
        settle();
        ASSERT_TRUE(hint()->isVisible());
        QTest::keyClicks(hint()->SearchEdit(), QStringLiteral("tlq"));
        ASSERT_EQ(hint()->rowCount(), 1);
        QTest::keyClick(hint()->SearchEdit(), Qt::Key_Return);
        settle();
        ASSERT_EQ(edit->text(), QStringLiteral("西替利嗪片"));
        QTest::sendKeyEvent(QTest::Press, edit, Qt::Key_Alt, QString(), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Press, edit, Qt::Key_S, QStringLiteral("s"), Qt::AltModifier);
        settle();
        if (altFirst) {
            QTest::sendKeyEvent(QTest::Release, edit, Qt::Key_Alt, QString(), Qt::AltModifier);
            QTest::sendKeyEvent(QTest::Release, edit, Qt::Key_S, QStringLiteral("s"), Qt::NoModifier);
        } else {
            QTest::sendKeyEvent(QTest::Release, edit, Qt::Key_S, QStringLiteral("s"), Qt::AltModifier);
            QTest::sendKeyEvent(QTest::Release, edit, Qt::Key_Alt, QString(), Qt::AltModifier);
        }
        settle();
        EXPECT_FALSE(hint()->isVisible());
        EXPECT_EQ(edit->text(), QStringLiteral("西替利嗪片"));
        edit->clear();
    }
    EXPECT_EQ(saves, 2);
}

// A drug's whole name and every caption can be read in the list: the columns are as wide
// as what they show, and the list widens for them.
TEST_F(LookupEditTest, TheListsColumnsShowWholeNamesAndCaptions)
{
    db.exec(QStringLiteral("insert into BM_YD0000 (YPNM00, YPBM00, YPMC00, YPGG00, PYSM00, WBSM00) values "
                           "(9006, '1006', '注射用头孢哌酮钠舒巴坦钠(进口分装)', '1.5g(1.0g:0.5g)*1支', 'azsyt', 'azsyt')"));
    QTest::keyClick(edit, Qt::Key_A, Qt::NoModifier);
    settle();
    ASSERT_TRUE(hint()->isVisible());
    QTableView* list = hint()->HintGrid();
    const QFontMetrics cells(list->font());
    const QFontMetrics captions(list->horizontalHeader()->font());
    for (int c : {0, 1}) {
        int widest = captions.horizontalAdvance(list->model()->headerData(c, Qt::Horizontal).toString());
        for (int r = 0; r < list->model()->rowCount(); ++r)
            widest = std::max(widest, cells.horizontalAdvance(list->model()->index(r, c).data().toString()));
        EXPECT_GE(list->columnWidth(c), widest) << "column " << c;
    }
    const int columns = list->columnWidth(0) + list->columnWidth(1) + list->columnWidth(2);
    EXPECT_GE(list->viewport()->width() + 2, columns) << "the list is as wide as its columns";
    QTest::keyClick(hint()->SearchEdit(), Qt::Key_Escape);
    settle();
}

// The list measures and paints its cells from texts it lays out once a keystroke; what
// the user sees must be what the styled item delegate shows: the same column widths and
// the same pixels, for the bold first column, a coloured row, the current row and a text
// too long for its column (elided).
TEST_F(LookupEditTest, TheListsCellsLookAsTheStyledDelegateDrawsThem)
{
    db.exec(QStringLiteral(
        "insert into BM_YD0000 (YPNM00, YPBM00, YPMC00, YPGG00, PYSM00, WBSM00) values "
        "(9006, '1006', '注射用头孢哌酮钠舒巴坦钠(进口分装)', '1.5g(1.0g:0.5g)*1支', 'azsyt', 'azsyt')"));
    for (const bool bold : {true, false}) {
        SCOPED_TRACE(bold ? "bold first column" : "plain first column");
        db.exec(QStringLiteral("delete from XT_XTCS00 where NAME00 = 'XT_SRFSLXSCT'"));
        db.exec({QStringLiteral("insert into XT_XTCS00 (NAME00, VALUE0) values ('XT_SRFSLXSCT', ?)"),
                 {bold ? QStringLiteral("Y") : QStringLiteral("N")}});
        ResetLookupEditState();
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::NoModifier);
        settle();
        ASSERT_TRUE(hint()->isVisible());
        QTableView* list = hint()->HintGrid();
        QAbstractItemModel* m = list->model();
        ASSERT_EQ(m->rowCount(), 4);
        m->setData(m->index(1, 0), QBrush(Qt::red), Qt::ForegroundRole);
        m->setData(m->index(1, 1), QBrush(Qt::red), Qt::ForegroundRole);
        QTest::keyClick(hint()->SearchEdit(), Qt::Key_Down);
        settle();
        QAbstractItemDelegate* own = list->itemDelegate();
        QStyledItemDelegate styled;
        auto look = [&](int narrowColumn) {
            QStringList widths;
            for (int c = 0; c < m->columnCount(); ++c)
                widths << QString::number(static_cast<QAbstractItemView*>(list)->sizeHintForColumn(c));
            const int kept = list->columnWidth(narrowColumn);
            list->setColumnWidth(narrowColumn, 40);
            const QImage image = list->viewport()->grab().toImage();
            list->setColumnWidth(narrowColumn, kept);
            return std::pair{widths.join(u' '), image};
        };
        for (int narrow : {0, 1}) {
            const auto [ownWidths, ownImage] = look(narrow);
            list->setItemDelegate(&styled);
            const auto [styledWidths, styledImage] = look(narrow);
            list->setItemDelegate(own);
            EXPECT_EQ(ownWidths.toStdString(), styledWidths.toStdString());
            ASSERT_EQ(ownImage.size(), styledImage.size());
            int differ = 0;
            for (int y = 0; y < ownImage.height(); ++y)
                for (int x = 0; x < ownImage.width(); ++x)
                    differ += ownImage.pixel(x, y) != styledImage.pixel(x, y) ? 1 : 0;
            EXPECT_EQ(differ, 0) << "pixels that differ, column " << narrow << " narrowed";
        }
        QTest::keyClick(hint()->SearchEdit(), Qt::Key_Escape);
        settle();
    }
    ResetLookupEditState();
}

// The list widens for what it shows and no further: typing on and back to the same rows
// leaves it as wide as it was, and the current row's name beside the typed text moves
// nothing else in the window.
TEST_F(LookupEditTest, TheListKeepsItsWidthWhileTheUserTypes)
{
    QTest::keyClick(edit, Qt::Key_A, Qt::NoModifier);
    settle();
    ASSERT_TRUE(hint()->isVisible());
    const int width = hint()->width();
    const QRect typed = hint()->SearchEdit()->geometry();
    const QRect list = hint()->HintGrid()->geometry();
    for (int i = 1; i <= 3; ++i) {
        QTest::keyClick(hint()->SearchEdit(), Qt::Key_M);
        settle();
        EXPECT_EQ(shownNames(), (QStringList{QStringLiteral("阿莫西林胶囊"), QStringLiteral("阿莫西林颗粒")}));
        QTest::keyClick(hint()->SearchEdit(), Qt::Key_Down);
        EXPECT_EQ(hint()->ResultLabel()->text(), QStringLiteral("阿莫西林颗粒"));
        QTest::keyClick(hint()->SearchEdit(), Qt::Key_Backspace);
        settle();
        ASSERT_EQ(hint()->SearchEdit()->text(), QStringLiteral("a"));
        EXPECT_EQ(shownNames().size(), 3);
        EXPECT_EQ(hint()->width(), width) << "after " << i << " times";
        EXPECT_EQ(hint()->SearchEdit()->geometry(), typed) << "after " << i << " times";
        EXPECT_EQ(hint()->HintGrid()->geometry(), list) << "after " << i << " times";
    }
    QTest::keyClick(hint()->SearchEdit(), Qt::Key_Escape);
    settle();
}

// XT_SRFSLXSCT "Y": the first column is bold, its header and its cells alike.
TEST_F(LookupEditTest, TheFirstColumnIsBoldInEveryRow)
{
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "Y" : "N");
        db.exec(QStringLiteral("delete from XT_XTCS00 where NAME00 = 'XT_SRFSLXSCT'"));
        db.exec({QStringLiteral("insert into XT_XTCS00 (NAME00, VALUE0) values ('XT_SRFSLXSCT', ?)"),
                {on ? QStringLiteral("Yes") : QStringLiteral("N")}});
        ResetLookupEditState();
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::NoModifier);
        settle();
        ASSERT_TRUE(hint()->isVisible());
        const QAbstractItemModel* m = hint()->HintGrid()->model();
        ASSERT_EQ(m->rowCount(), 3);
        EXPECT_EQ(m->headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>().bold(), on);
        for (int r = 0; r < m->rowCount(); ++r) {
            EXPECT_EQ(m->index(r, 0).data(Qt::FontRole).value<QFont>().bold(), on) << r;
            EXPECT_FALSE(m->index(r, 1).data(Qt::FontRole).value<QFont>().bold()) << r;
        }
        QTest::keyClick(hint()->SearchEdit(), Qt::Key_Escape);
        settle();
    }
    ResetLookupEditState();
}

// A business window of the main window's area with its key preview on: the Enter that a
// choice in the hint list sends moves the focus on, as it does after any typed field.
TEST_F(LookupEditTest, ChoiceMovesTheFocusOnInAChildWindowOfTheBaseClasses)
{
    QMdiArea area;
    area.resize(800, 600);
    auto* form = new TfrmOperateModel;
    auto* layout = new QVBoxLayout(form);
    auto* first = new QLineEdit(form);
    auto* drug = new TInputEditBDE(form);
    auto* dose = new QLineEdit(form);
    layout->addWidget(first);
    layout->addWidget(drug);
    layout->addWidget(dose);
    drug->setQueryOption(drugOption());
    drug->setSession(&db);
    drug->InputFieldIndex = svPYM;
    TFormKey key(form);
    key.Active = true;
    area.addSubWindow(form);
    area.show();
    form->show();
    QApplication::setActiveWindow(&area);
    first->setFocus();
    settle();

    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), drug) << "Enter in a typed field goes to the next one";
    QTest::keyClicks(drug, QStringLiteral("a"));
    settle();
    TfrmdisplayinputBDE* list = drug->hintWindow();
    ASSERT_TRUE(list->isVisible());
    QTest::keyClicks(list->SearchEdit(), QStringLiteral("qm"));
    QTest::keyClick(list->SearchEdit(), Qt::Key_Return);
    settle();
    EXPECT_EQ(drug->text(), QStringLiteral("阿奇霉素片"));
    EXPECT_EQ(QApplication::focusWidget(), dose) << "the choice's Enter moves on to the dose";
}

// The statement of the hint list for the cases the old control was known by.
using LookupStatementTest = TestEnvironment;

TEST_F(LookupStatementTest, BindsThePatternAndOrdersAsTheOldControl)
{
    const struct {
        TSRMValue field;
        TPPFXValue mode;
        const char* text;
        const char* where;
        QVariantList values;
        const char* order;
    } cases[] = {
        {svPYM, pvXHPP, "12", "where (CAST(PYSM00 AS text) like ? or CAST(YPBM00 AS text) like ?)",
         {"12%", "12%", 30}, "Order By YPBM00,PYSM00 LIMIT ?"},
        {svPYM, pvQHPP, "AB", "where (CAST(PYSM00 AS text) like ?)", {"%ab%", "ab", 30},
         "Order By strpos(CAST(PYSM00 AS text), ?),PYSM00 LIMIT ?"},
        {svPYM, pvQHPP, "", "where (CAST(PYSM00 AS text) like ?)", {"%%", 30}, "Order By PYSM00 LIMIT ?"},
        {svMC, pvWQPP, "阿莫", "where (CAST(YPMC00 AS text) like ?)", {"%阿%莫%", 30}, "Order By YPMC00 LIMIT ?"},
        {svALL, pvXHPP, "AMX",
         "where (CAST(YPBM00 AS text) like ? or CAST(PYSM00 AS text) like ? or CAST(WBSM00 AS text) like ?)",
         {"AMX%", "AMX%", "AMX%", 30}, "Order By PYSM00 LIMIT ?"},
        {svBM, pvXHPP, "a\\", "where (CAST(YPBM00 AS text) like ?)", {"a\\\\%", 30}, "Order By YPBM00 LIMIT ?"},
    };
    for (const auto& c : cases) {
        LookupRequest r;
        r.option = drugOption();
        r.field = c.field;
        r.mode = c.mode;
        const LookupStatement st = BuildHintStatement(r, QString::fromUtf8(c.text));
        ASSERT_TRUE(st.valid) << c.text;
        EXPECT_TRUE(st.sql.startsWith(QStringLiteral("select YPMC00,YPGG00,YPBM00,YPNM00 from BM_YD0000 ")));
        EXPECT_TRUE(st.sql.contains(QString::fromUtf8(c.where))) << qPrintable(st.sql);
        EXPECT_TRUE(st.sql.endsWith(QString::fromUtf8(c.order))) << qPrintable(st.sql);
        QVariantList expected;
        for (const QVariant& v : c.values)
            expected << (v.typeId() == QMetaType::Int ? v : QVariant(QString::fromUtf8(v.toByteArray())));
        EXPECT_EQ(st.values, expected) << qPrintable(st.sql);
    }

    // The Enter lookup lower-cases whatever the field; the filter and order fields go in.
    LookupRequest r;
    r.option = drugOption();
    r.option.FilterStr = QStringLiteral("LBBH00 in ('0','3')");
    r.field = svALL;
    r.orderField = QStringLiteral("PXH000");
    r.orderField1 = QStringLiteral("YPNM00");
    const LookupStatement enter = BuildEnterStatement(r, QStringLiteral("AMX"));
    EXPECT_EQ(enter.values.value(0).toString(), QStringLiteral("amx%"));
    EXPECT_TRUE(enter.sql.contains(QStringLiteral(" and( LBBH00 in ('0','3') )  Order By PXH000,PYSM00,YPNM00 DESC")))
        << qPrintable(enter.sql);
    EXPECT_EQ(LookupFuzzyPattern(QStringLiteral("ab")), QStringLiteral("%a%b%"));
}

// The "anywhere" search runs in parts so that a single typed letter does not sort the
// whole dictionary; the parts must give the rows of the single ordered statement, in its
// order, for every row limit: rows whose searched field lacks the text (another field
// matched) first, then those beginning with it, then later positions, empty fields last.
TEST_F(LookupStatementTest, AnywhereSearchInPartsGivesTheRowsOfTheOrderedStatement)
{
    TestSession db(QStringLiteral("lookup_parts"));
    db.exec(QStringLiteral(
        "insert into BM_YD0000 (YPNM00, YPBM00, YPMC00, PYSM00, WBSM00) values "
        "(9101, 'x71', '甲', 'abx', 'qqa'), (9102, 'x72', '乙', 'cab', 'qqb'), (9103, 'x73', '丙', 'ccab', 'qqc'), "
        "(9104, 'x74', '丁', 'zzz', 'abq'), (9105, 'ab9', '戊', null, 'qqd'), (9106, 'x76', '己', 'abz', 'qqe'), "
        "(9107, 'x77', '庚', 'dab', 'rrr'), (9108, 'y78', '辛', 'qq', 'ab')"));
    auto ids = [](const LookupRows& r) {
        QStringList out;
        for (const QVariantList& row : r.rows)
            out << row.value(3).toString();
        return out;
    };

    LookupRequest all;
    all.option = drugOption();
    all.field = svALL;
    all.mode = pvQHPP;
    all.option.RecordNumber = 30;
    const LookupStatement full = BuildHintStatement(all, QStringLiteral("ab"));
    ASSERT_FALSE(full.parts.isEmpty());
    EXPECT_EQ(ids(RunLookupStatement(db, full)),
              (QStringList{QStringLiteral("9108"), QStringLiteral("9104"), QStringLiteral("9101"), QStringLiteral("9106"),
                           QStringLiteral("9102"), QStringLiteral("9107"), QStringLiteral("9103"), QStringLiteral("9105")}));

    const struct {
        TSRMValue field;
        const char* text;
        const char* orderField1;
    } cases[] = {
        {svALL, "ab", ""}, {svALL, "ab", "YPNM00"}, {svPYM, "AB", ""}, {svPYM, "a", "YPNM00"},
        {svBM, "x7", ""},  {svWBM, "q", ""},        {svALL, "zz", ""},
    };
    for (const auto& c : cases) {
        for (int limit : {1, 2, 3, 5, 30}) {
            LookupRequest r;
            r.option = drugOption();
            r.option.RecordNumber = limit;
            r.field = c.field;
            r.mode = pvQHPP;
            r.orderField1 = QString::fromUtf8(c.orderField1);
            const LookupStatement st = BuildHintStatement(r, QString::fromUtf8(c.text));
            ASSERT_TRUE(st.valid);
            ASSERT_FALSE(st.parts.isEmpty()) << c.text;
            LookupStatement single = st;
            single.parts.clear();
            EXPECT_EQ(ids(RunLookupStatement(db, st)).join(u' ').toStdString(),
                      ids(RunLookupStatement(db, single)).join(u' ').toStdString())
                << c.text << " field " << c.field << " limit " << limit;
        }
    }

    // A leading order field or the digit rule puts other keys before the position: no parts.
    LookupRequest ordered;
    ordered.option = drugOption();
    ordered.field = svPYM;
    ordered.mode = pvQHPP;
    ordered.orderField = QStringLiteral("PXH000");
    EXPECT_TRUE(BuildHintStatement(ordered, QStringLiteral("ab")).parts.isEmpty());
    ordered.orderField.clear();
    EXPECT_TRUE(BuildHintStatement(ordered, QStringLiteral("12")).parts.isEmpty());
    // A typed wildcard matches rows where the text itself stands nowhere.
    EXPECT_TRUE(BuildHintStatement(ordered, QStringLiteral("a_")).parts.isEmpty());
    db.rollback();
}

// A big dictionary's search (search tags on its fields) probes the first rows in order,
// reads on from where the probe found its last row, or asks the tags; whichever way it
// goes, the rows are those of the single ordered statement, in its order. The drugs are
// many more than a probe reads, each name and code its own (a number ends every name), so
// that the order has no ties; the rare characters sit where a probe cannot find them:
// "锦" and "葵" only in the last rows of every order, "复方" in a few early rows.
TEST_F(LookupStatementTest, TaggedSearchGivesTheRowsOfTheOrderedStatement)
{
    TestSession db(QStringLiteral("lookup_tags"));
    db.exec(QStringLiteral("select setseed(0.17)"));
    db.exec(QStringLiteral(
        "insert into BM_YD0000 (YPNM00, YPBM00, YPMC00, PYSM00, WBSM00) "
        "select 20000 + g, lpad(g::text, 5, '0'), n.name, SF_YJ_GETPYSM(n.name), SF_YJ_GETWBSM(n.name) "
        "from generate_series(1, 3000) g, lateral (select string_agg(substr('阿莫西林头孢克肟胶囊颗粒注射液氯化钠葡萄糖维生素甲硝唑', "
        "1 + floor(random() * 29)::int, 1), '') || g as name from generate_series(1, 2 + (g % 5) + 0 * g)) n"));
    db.exec(QStringLiteral(
        "insert into BM_YD0000 (YPNM00, YPBM00, YPMC00, PYSM00, WBSM00) values "
        "(29001, 'zz9001', '锦葵9号', 'zz9jk', 'zz9qa'), (29002, 'zz9002', '锦葵9号片', 'zz9jkp', 'zz9qat'), "
        "(29003, '08a', '复方8号', 'ff8h', 'tt8k'), (29004, '08b', '复方8号片', 'ff8hp', 'tt8kt'), "
        "(29005, 'zz8003', '锦8', 'zz8j', 'zz8q'), (29006, 'zz8004', '锦8片', 'zz8jp', 'zz8qt')"));
    // Codes in capitals, as the disease codes are: a typed "z" is not a "Z".
    db.exec(QStringLiteral(
        "insert into BM_YD0000 (YPNM00, YPBM00, YPMC00, PYSM00, WBSM00) "
        "select 29100 + g, 'Z' || lpad(g::text, 2, '0') || '.X' || g, '葵' || g, 'k' || g, 'w' || g "
        "from generate_series(1, 40) g"));
    // The new rows' tags into the indexes, as a vacuum after a dictionary load puts them.
    db.exec(QStringLiteral("select gin_clean_pending_list(c.oid) from pg_class c where c.relname like 'bm_yd0000_%_jsbq'"));
    db.exec(QStringLiteral("analyze BM_YD0000"));
    const QStringList tagged = LookupTaggedFields(db, QStringLiteral("bm_yd0000"));
    QStringList sorted = tagged;
    sorted.sort();
    EXPECT_EQ(sorted, (QStringList{QStringLiteral("PYSM00"), QStringLiteral("WBSM00"), QStringLiteral("YPBM00"),
                                   QStringLiteral("YPMC00")}))
        << "the drug dictionary's tagged fields, read by name whatever its case";

    auto ids = [](const LookupRows& r) {
        QStringList out;
        for (const QVariantList& row : r.rows)
            out << row.value(3).toString();
        return out.join(u' ').toStdString();
    };
    // Texts a user types: prefixes of stored values, the rare characters, and nothing found.
    QStringList texts{QStringLiteral("9"), QStringLiteral("8"), QStringLiteral("z9"), QStringLiteral("zzq"),
                      QStringLiteral("锦"), QStringLiteral("葵"), QStringLiteral("复方"), QStringLiteral("9号"),
                      QStringLiteral("xxx"), QStringLiteral("0"),
                      QStringLiteral("00"), QStringLiteral("01"), QStringLiteral("10"), QStringLiteral("a"),
                      QStringLiteral("z"), QStringLiteral("Z"), QStringLiteral("Z0"), QStringLiteral("x"),
                      QStringLiteral("X")};
    DbResult q = db.exec(QStringLiteral("select YPBM00, YPMC00, PYSM00, WBSM00 from BM_YD0000 where YPNM00 between 20000 "
                                        "and 23000 order by md5(YPNM00::text) limit 2"));
    while (q.next())
        for (int c = 0; c < 4; ++c)
            for (int n = 1; n <= 3; ++n)
                texts << q.value(c).toString().left(n);
    texts.removeDuplicates();

    int probed = 0;
    LookupRows routes;
    for (TSRMValue field : {svBM, svMC, svPYM, svWBM, svALL}) {
        for (TPPFXValue mode : {pvXHPP, pvQHPP, pvWQPP}) {
            for (const QString& text : texts) {
                for (int limit : {30, 3}) {
                    if (limit == 3 && text.size() > 1)
                        continue;
                    LookupRequest r;
                    r.option = drugOption();
                    r.option.RecordNumber = limit;
                    r.field = field;
                    r.mode = mode;
                    LookupStatement single = BuildHintStatement(r, text);
                    single.parts.clear();
                    r.taggedFields = tagged;
                    const LookupStatement st = BuildHintStatement(r, text);
                    ASSERT_TRUE(st.valid);
                    for (const LookupPart& p : st.parts)
                        probed += p.probeSql.isEmpty() ? 0 : 1;
                    const LookupRows got = RunLookupStatement(db, st);
                    routes.probeAnswered += got.probeAnswered;
                    routes.asked += got.asked;
                    EXPECT_EQ(ids(got), ids(RunLookupStatement(db, single)))
                        << qPrintable(text) << " field " << field << " mode " << mode << " limit " << limit;
                }
            }
        }
    }
    // Each text ran by its name from its second run on. The parts read a prefix by its
    // range and other candidates by tags or a probe: their statements are planned once
    // for any text (LookupTaggedPlansReadWhatPlansForTheTextRead holds what those plans
    // read). A statement without parts (here the digit rule's, ordered by the code first)
    // is planned for each run's values: a plan made for any text could not read the range
    // of its "LIKE ?" prefix.
    DbResult plans = db.exec(QStringLiteral(
        "select coalesce(sum(custom_plans), 0)::int, coalesce(sum(generic_plans), 0)::int from pg_prepared_statements "
        "where statement like '%BM_YD0000%LIMIT%' and statement not like 'with jsbq_%'"));
    ASSERT_TRUE(plans.next());
    EXPECT_GT(plans.value(0).toInt(), 20) << "the digit rule's statements ran by name, planned for their values";
    EXPECT_EQ(plans.value(1).toInt(), 0);
    DbResult once = db.exec(QStringLiteral(
        "select count(*)::int, coalesce(sum(custom_plans), 0)::int, coalesce(sum(generic_plans), 0)::int "
        "from pg_prepared_statements where statement like 'with jsbq_%BM_YD0000%'"));
    ASSERT_TRUE(once.next());
    EXPECT_GT(once.value(0).toInt(), 10) << "the parts of every field and mode ran by name";
    EXPECT_EQ(once.value(1).toInt(), 0);
    EXPECT_GT(once.value(2).toInt(), 200);

    // The search tags of one character are the character as typed, as the match is: a
    // lower-case letter chooses none of the codes in capitals, a capital chooses each.
    for (const char* c : {"z", "Z", "x", "X"}) {
        DbResult q = db.exec({QStringLiteral("select count(*) filter (where SF_XT_JSBQ(YPBM00) @> CAST(? AS text[]))::int, "
                                             "count(*) filter (where YPBM00 like ?)::int from BM_YD0000"),
                              {QVariant(LookupSearchTags(QString::fromUtf8(c), pvQHPP)),
                               QStringLiteral("%") + QString::fromUtf8(c) + u'%'}});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), q.value(1).toInt()) << c;
    }
    EXPECT_GT(probed, 100) << "the tagged dictionary's searches run in probed parts";
    EXPECT_GT(routes.probeAnswered, 0);
    EXPECT_GT(routes.asked, 0) << "some parts asked their tags";

    // Without tags the parts are as before: no probes.
    LookupRequest plain;
    plain.option = drugOption();
    plain.field = svPYM;
    plain.mode = pvWQPP;
    EXPECT_TRUE(BuildHintStatement(plain, QStringLiteral("ab")).parts.isEmpty());
    db.rollback();
}

// The probe reads the first rows of the order for their keys and then fetches the rows of
// the keys it matched. Here keys repeat: groups of 37 drugs share their initials, so the
// probe's window ends inside a group, whose rows lie on both sides of it; some rows of a
// group are filtered out, and drugs without initials match by their code only and sort
// last. Whatever the row limit, field and mode, the rows are those of the single ordered
// statement, in its order (the tie of equal initials decided by the drug's number).
TEST_F(LookupStatementTest, KeysThatRepeatAcrossTheProbedRowsGiveTheRowsOfTheOrderedStatement)
{
    TestSession db(QStringLiteral("lookup_keys"));
    const int groups = kLookupProbeRows / 37 + 40;
    db.exec({QStringLiteral(
                 "insert into BM_YD0000 (YPNM00, YPBM00, YPMC00, PYSM00, WBSM00, LBBH00) "
                 "select 30000 + g, 'c' || g, '药' || g, 'p' || lpad((g / 37)::text, 4, '0'), "
                 "'w' || lpad((g / 37)::text, 4, '0'), case when g % 11 = 0 then '9' else '1' end "
                 "from generate_series(0, ? * 37 - 1) g"),
             {groups}});
    // The group the window ends in, and drugs without initials whose codes match its text.
    const QString split = QStringLiteral("p%1").arg(kLookupProbeRows / 37, 4, 10, QLatin1Char('0'));
    db.exec({QStringLiteral("insert into BM_YD0000 (YPNM00, YPBM00, YPMC00, PYSM00, WBSM00, LBBH00) "
                            "select 39000 + g, ? || 'x' || g, '无' || g, null, null, '1' from generate_series(1, 5) g"),
             {split}});
    db.exec(QStringLiteral("select gin_clean_pending_list(c.oid) from pg_class c where c.relname like 'bm_yd0000_%_jsbq'"));
    db.exec(QStringLiteral("analyze BM_YD0000"));
    const QStringList tagged = LookupTaggedFields(db, QStringLiteral("BM_YD0000"));

    auto ids = [](const LookupRows& r) {
        QStringList out;
        for (const QVariantList& row : r.rows)
            out << row.value(3).toString();
        return out.join(u' ').toStdString();
    };
    const QStringList texts{split, split.left(4), split.mid(1), QStringLiteral("p0"), split.right(1)};
    int answered = 0, asked = 0;
    for (const char* filter : {"", "LBBH00 <> '9'"}) {
        for (TSRMValue field : {svPYM, svALL, svBM}) {
            for (TPPFXValue mode : {pvWQPP, pvQHPP, pvXHPP}) {
                for (const QString& text : texts) {
                    for (int limit : {3, 30, 50}) {
                        LookupRequest r;
                        r.option = drugOption();
                        r.option.RecordNumber = limit;
                        r.option.FilterStr = QString::fromUtf8(filter);
                        r.field = field;
                        r.mode = mode;
                        r.orderField1 = QStringLiteral("YPNM00");
                        LookupStatement single = BuildHintStatement(r, text);
                        single.parts.clear();
                        r.taggedFields = tagged;
                        const LookupStatement st = BuildHintStatement(r, text);
                        ASSERT_TRUE(st.valid);
                        const LookupRows got = RunLookupStatement(db, st);
                        answered += got.probeAnswered;
                        asked += got.asked;
                        EXPECT_EQ(ids(got), ids(RunLookupStatement(db, single)))
                            << qPrintable(text) << " field " << field << " mode " << mode << " limit " << limit
                            << " filter " << filter;
                    }
                }
            }
        }
    }
    EXPECT_GT(answered, 0) << "some probes gave the rows, the window's last group fetched whole";
    EXPECT_GT(asked, 0);
    db.rollback();
}

// The shared buffers one run of a statement touches, under a plan made for its values or,
// with anyValues, under the plan the server makes once for any values (the statement
// prepared by name for the moment; EXECUTE takes its values as literals, each quoted by
// the server as the type the server gave its parameter).
int buffersOfRun(DbSession& db, const SqlStatement& run, bool anyValues)
{
    auto buffers = [](const QString& json) {
        const QJsonObject plan = QJsonDocument::fromJson(json.toUtf8()).array().at(0).toObject()["Plan"].toObject();
        return plan["Shared Hit Blocks"].toInt() + plan["Shared Read Blocks"].toInt();
    };
    const QString explain = QStringLiteral("explain (analyze, buffers, costs off, format json) ");
    if (!anyValues)
        return buffers(db.scalar({explain + run.sql, run.values}).toString());
    QString numbered;
    int n = 0;
    for (QChar c : run.sql)
        numbered += c == u'?' ? u'$' + QString::number(++n) : QString(c);
    db.exec(QStringLiteral("prepare lookup_plan_test as ") + numbered);
    QStringList args;
    DbResult types = db.exec(QStringLiteral(
        "select unnest(parameter_types)::text from pg_prepared_statements where name = 'lookup_plan_test'"));
    while (types.next()) {
        const QString type = types.value(0).toString();
        args << db.scalar({QStringLiteral("select quote_literal(CAST(? AS ") + type + QStringLiteral(")) || '::") +
                               type + u'\'',
                           {run.values.value(int(args.size()))}})
                    .toString();
    }
    db.exec(QStringLiteral("set plan_cache_mode = force_generic_plan"));
    const int b = buffers(db.scalar(explain + QStringLiteral("execute lookup_plan_test(") + args.join(u',') + u')')
                              .toString());
    db.exec(QStringLiteral("reset plan_cache_mode"));
    db.exec(QStringLiteral("deallocate lookup_plan_test"));
    return b;
}

// The parts of a big dictionary's search run under one plan made for any text (their
// prefixes read by range, other candidates by tags or a probe). That plan must read what a
// plan made for the text reads: a prefix's range along the index up to the rows wanted, not
// the index from its start up to the text, nor every row of a common letter gathered and
// sorted. Each search field and the prefix and "anywhere" modes, with the commonest first
// letters, the last ones in the order, and longer texts.
TEST_F(LookupStatementTest, LookupTaggedPlansReadWhatPlansForTheTextRead)
{
    TestSession db(QStringLiteral("lookup_plans"));
    db.exec(QStringLiteral("select setseed(0.29)"));
    db.exec(QStringLiteral(
        "insert into BM_YD0000 (YPNM00, YPBM00, YPMC00, PYSM00, WBSM00) "
        "select 40000 + g, lpad(g::text, 5, '0'), n.name, SF_YJ_GETPYSM(n.name), SF_YJ_GETWBSM(n.name) "
        "from generate_series(1, 4000) g, lateral (select string_agg(substr('阿莫西林头孢克肟胶囊颗粒注射液氯化钠葡萄糖维生素甲硝唑', "
        "1 + floor(random() * 29)::int, 1), '') || g as name from generate_series(1, 2 + (g % 5) + 0 * g)) n"));
    db.exec(QStringLiteral("select gin_clean_pending_list(c.oid) from pg_class c where c.relname like 'bm_yd0000_%_jsbq'"));
    db.exec(QStringLiteral("analyze BM_YD0000"));
    const QStringList tagged = LookupTaggedFields(db, QStringLiteral("BM_YD0000"));

    QStringList texts{QStringLiteral("0"), QStringLiteral("03")};
    for (const char* order : {"count(*) desc", "1 desc"}) {
        DbResult q = db.exec(QStringLiteral("select left(PYSM00, 2) from BM_YD0000 where YPNM00 > 40000 group by 1 "
                                            "order by ") + QString::fromUtf8(order) + QStringLiteral(" limit 2"));
        while (q.next())
            texts << q.value(0).toString() << q.value(0).toString().left(1);
    }
    texts.removeDuplicates();
    int checked = 0;
    for (TSRMValue field : {svBM, svPYM, svWBM, svALL}) {
        for (TPPFXValue mode : {pvXHPP, pvQHPP}) {
            for (const QString& text : texts) {
                LookupRequest r;
                r.option = drugOption();
                r.field = field;
                r.mode = mode;
                r.taggedFields = tagged;
                const LookupStatement st = BuildHintStatement(r, text);
                if (st.parts.isEmpty())
                    continue;
                const SqlStatement run = LookupPartsStatement(st, st.rowLimit);
                EXPECT_TRUE(run.planForAnyValues) << qPrintable(text) << " field " << field << " mode " << mode;
                const int forText = buffersOfRun(db, run, false);
                const int forAny = buffersOfRun(db, run, true);
                EXPECT_LE(forAny, 2 * forText + 20)
                    << qPrintable(text) << " field " << field << " mode " << mode << ": " << forAny
                    << " buffers under the plan for any text, " << forText << " under the plan for the text";
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 30);
    db.rollback();
}

TEST(LookupSearchTagsTest, PairsOfNeighboursOrTheOneCharacter)
{
    EXPECT_EQ(LookupSearchTags(QStringLiteral("AbA"), pvWQPP), (QStringList{QStringLiteral("ab"), QStringLiteral("ba")}));
    EXPECT_EQ(LookupSearchTags(QStringLiteral("aab"), pvQHPP), (QStringList{QStringLiteral("=aa"), QStringLiteral("=ab")}));
    EXPECT_EQ(LookupSearchTags(QStringLiteral("阿"), pvQHPP), (QStringList{QStringLiteral("阿")}));
    EXPECT_EQ(LookupSearchTags(QStringLiteral("Z"), pvQHPP), (QStringList{QStringLiteral("Z")}))
        << "one character is tagged as it stands: the match tells a capital from its small letter";
    EXPECT_EQ(LookupSearchTags(QStringLiteral("Ｑ"), pvWQPP), (QStringList{QStringLiteral("Ｑ")}))
        << "only ASCII capitals are lower-cased, as the stored tags";
}

TEST_F(LookupStatementTest, NamesThatAreNoIdentifiersAreRefused)
{
    const struct {
        const char* what;
        std::function<void(LookupRequest&)> spoil;
    } cases[] = {
        {"table", [](LookupRequest& r) { r.option.TableName = QStringLiteral("BM_YD0000 x; drop table t"); }},
        {"field", [](LookupRequest& r) { r.option.FieldList[0] = QStringLiteral("YPMC00 from pg_user --"); }},
        {"search field", [](LookupRequest& r) { r.option.InputFieldPYM = QStringLiteral("PYSM00)or(1=1"); }},
        {"order", [](LookupRequest& r) { r.orderField = QStringLiteral("1;select"); }},
        {"filter", [](LookupRequest& r) { r.option.FilterStr = QStringLiteral("1=1; delete from BM_YD0000"); }},
    };
    for (const auto& c : cases) {
        LookupRequest r;
        r.option = drugOption();
        r.field = svPYM;
        c.spoil(r);
        EXPECT_FALSE(BuildHintStatement(r, QStringLiteral("a")).valid) << c.what;
        EXPECT_FALSE(BuildEnterStatement(r, QStringLiteral("a")).valid) << c.what;
    }
    LookupRequest ok;
    ok.option = drugOption();
    ok.option.FieldList[0] = QStringLiteral("a.YPMC00");
    EXPECT_TRUE(BuildHintStatement(ok, QStringLiteral("a")).valid) << "an alias-qualified field is a name";
}

}  // namespace
