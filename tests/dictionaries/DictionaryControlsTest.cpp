// The controls the dictionary windows are built from: what sets one window's columns,
// buttons and lookup keys apart from another's is data, and each variation gives the
// control the windows had before they shared it.
#include "dictionaries/DictionaryControls.h"
#include "support/TestEnvironment.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QToolBar>
#include <QToolButton>

namespace {

class DictionaryControlsTest : public TestEnvironment {};

TEST_F(DictionaryControlsTest, AColumnIsWhatItsLookSays)
{
    const struct {
        const char* what;
        DictColumnLook look;
        bool readOnly;
        int width;
        QStringList codes;
    } cases[] = {
        {"a query window's column", DictColumnLook(), true, 0, {}},
        {"an edited code column", DictColumnLook().edited().width(10), false, 10, {}},
        {"a read-only column of limited width", DictColumnLook().width(12), true, 12, {}},
        {"a query column shown by names", DictColumnLook().picks({"Y", "N"}, {"有效", "停用"}), true, 0, {"Y", "N"}},
        {"an edited column shown by names", DictColumnLook().edited().width(1).picks({"0", "1"}, {"否", "是"}), false,
         1, {"0", "1"}},
        {"edited, then not", DictColumnLook().edited().edited(false), true, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CachedRowsModel::Column column = DictColumn("ZDMC00", QStringLiteral("诊断名称"), c.look);
        EXPECT_EQ(column.field, "ZDMC00");
        EXPECT_EQ(column.title, QStringLiteral("诊断名称"));
        EXPECT_EQ(column.readOnly, c.readOnly);
        EXPECT_EQ(column.maxColumns, c.width);
        EXPECT_EQ(column.pickCodes, c.codes);
        EXPECT_EQ(column.pickNames.size(), c.codes.size());
    }
}

// On a tool bar a button joins the bar at its end; on a group box the window lays it out.
TEST_F(DictionaryControlsTest, AButtonJoinsOnlyAToolBar)
{
    QToolBar bar;
    QToolButton* first = DictToolButton(&bar, "TBtnQuery", QStringLiteral("查询(&Q)"));
    QToolButton* second = DictToolButton(&bar, "TBtnExit", QStringLiteral("退出(&X)"), Qt::ToolButtonTextUnderIcon);
    ASSERT_EQ(bar.actions().size(), 2);
    EXPECT_EQ(bar.widgetForAction(bar.actions().at(0)), first);
    EXPECT_EQ(bar.widgetForAction(bar.actions().at(1)), second);
    EXPECT_EQ(first->objectName(), "TBtnQuery");
    EXPECT_EQ(first->text(), QStringLiteral("查询(&Q)"));
    EXPECT_EQ(first->toolButtonStyle(), Qt::ToolButtonTextOnly);
    EXPECT_EQ(second->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);

    QGroupBox group;
    QToolButton* inGroup = DictToolButton(&group, "BtnSave_ICD", QStringLiteral("保存ICD"));
    EXPECT_EQ(inGroup->parent(), &group);
    EXPECT_TRUE(group.actions().isEmpty());
}

TEST_F(DictionaryControlsTest, WhichKeysOpenANameLookup)
{
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* text;
        bool opens;            // shift opens (the lists, the alias and class windows)
        bool opensNoShift;     // shift does not (state-word windows, additional-item rules)
    } cases[] = {
        {Qt::Key_A, Qt::NoModifier, "a", true, true},
        {Qt::Key_A, Qt::ShiftModifier, "A", true, false},
        {Qt::Key_5, Qt::NoModifier, "5", true, true},
        {Qt::Key_Space, Qt::NoModifier, " ", true, true},
        {Qt::Key_A, Qt::ControlModifier, "a", false, false},
        {Qt::Key_A, Qt::AltModifier, "a", false, false},
        {Qt::Key_Minus, Qt::NoModifier, "-", false, false},
        {Qt::Key_unknown, Qt::NoModifier, "中", false, false},
        {Qt::Key_Return, Qt::NoModifier, "\r", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QKeyEvent e(QEvent::KeyPress, c.key, c.modifiers, QString::fromUtf8(c.text));
        EXPECT_EQ(OpensNameLookup(&e), c.opens);
        EXPECT_EQ(OpensNameLookup(&e, false), c.opensNoShift);
    }
}

}  // namespace
