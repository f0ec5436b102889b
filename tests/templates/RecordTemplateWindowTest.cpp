// The maintenance windows of the record templates, phrases, physical-exam items and the
// special-character palette, driven as a doctor uses them against the test database;
// what they write is then read by the record page's pickers.
#include "login/Session.h"
#include "support/BuildFolders.h"
#include "support/DataModuleSuite.h"
#include "support/FindWidget.h"
#include "support/ScriptedDialogs.h"
#include "support/ShownWindows.h"
#include "support/TestLogin.h"
#include "support/TestMainFrame.h"
#include "support/UserTyping.h"
#include "common/WsParams.h"
#include "templates/CategoryTree.h"
#include "templates/PhraseWindows.h"
#include "templates/RecordTemplateDialogs.h"
#include "templates/SectionTemplateWindows.h"
#include "widgets/CodeTree.h"
#include "templates/TFrmYs_Tszfjwh.h"
#include "templates/WholeRecordTemplateWindows.h"
#include "widgets/InputEditBDE.h"
#include "widgets/RichTextToolbar.h"
#include "widgets/RtfCodec.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QScopeGuard>
#include <QtTest>

namespace {

// Drives the windows with mouse clicks and typed keys, then compares the rows they stored with
// what the pickers load from the same tables. Each test starts with the doctor logged in and the
// template tables empty; open() shows a maintenance window, and cell() and count() read the
// database back. Message boxes and modal dialogs are scripted through the shared boxes and dialogs
// objects. An answer or a dialog script must be queued before the click that needs it, and boxes a
// test does not check are discarded with take() so that they do not count in the next check.
class RecordTemplateWindows : public DataModuleSuite {
protected:
    // The base SetUp comes first because clear() already uses the database session. The hospital's
    // short name has to be set before a window opens, as the hospital-wide trees take their root
    // name from it, for example 一院体检项目. The tables are emptied here as well as in TearDown, so
    // rows left by an interrupted run do not disturb the exact counts below.
    void SetUp() override
    {
        DataModuleSuite::SetUp();
        ResetWsParams();
        LogInDoctor();
        Login().HospitalShortName = QStringLiteral("一院");
        clear();
    }
    // CheckNoOpenWork has to run before clear(), whose rollback would hide a transaction that a
    // window left open. The window is deleted before its tables are emptied; if the test has
    // already deleted it, the pointer is null and delete does nothing. Objects given to
    // deleteLater wait for a DeferredDelete event, so these events are sent here explicitly.
    void TearDown() override
    {
        CheckNoOpenWork();
        delete window.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        clear();
        DataModuleSuite::TearDown();
    }
    // Empties the eight tables whole, whoever owns the rows. Several tests rely on that when they
    // count without an owner, as with YS_ZDMB00 and XT_TSZF00. Rows that a test adds to other
    // tables are not covered and need their own clean-up.
    void clear()
    {
        // Drops unfinished work first: after a failed statement PostgreSQL refuses everything else
        // in that transaction until it is rolled back, so the deletes would fail too.
        db.rollback();
        for (const char* t : {"YS_BQDXMB", "YS_BLDY00", "YS_BLDYNR", "XT_TJXM00", "XT_TSZF00", "YS_BQMB00", "YS_ZDMB00",
                              "YS_MBXJBH"})
            db.exec(QStringLiteral("delete from ") + QString::fromLatin1(t));
        db.commit();
    }
    // Commits at once, so that a later rollback, by a window or by the test, does not take the
    // prepared row away. The values are bound to the question marks in order.
    void given(const QString& sql, const QVariantList& values = {})
    {
        db.exec({sql, values});
        db.commit();
    }
    // Gives an empty string both for no row and for a null, so the two cannot be told apart here.
    // One null operand makes a whole || expression null, which is why the queries wrap columns
    // that may be null in coalesce. Trimming removes the padding of fixed-width columns.
    QString cell(const QString& sql, const QVariantList& values = {})
    {
        const QVariant v = db.scalar({sql, values});
        return v.isValid() && !v.isNull() ? v.toString().trimmed() : QString();
    }
    // The first column of the first row as a number. No row or a null converts to 0, so this is
    // meant for count(*) queries, which return exactly one row.
    int count(const QString& sql, const QVariantList& values = {}) { return db.scalar({sql, values}).toInt(); }

    // Shows a window of the given class and keeps it in the window member. A test that wants a
    // second window after the first deletes window.data() itself before calling this again.
    template <typename W>
    W* open()
    {
        return showWindow<W>(window, 1000, 640);
    }
    // A click on a node of a tree, as the user selects it.
    static void clickNode(QTreeWidget* tree, QTreeWidgetItem* node)
    {
        // An ASSERT in a helper returns from the helper only. The failure is recorded, but the
        // calling test goes on with whatever node was selected before.
        ASSERT_NE(node, nullptr);
        // Scrolling also expands closed parents. Without it the node's rectangle could be empty or
        // lie outside the viewport, and the click would hit nothing or another node.
        tree->scrollToItem(node);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
        ASSERT_EQ(tree->currentItem(), node);
    }
    // Searches all levels for the exact name and takes the first match, so the names in a test's
    // tree have to be unique. The tests look a node up again by name instead of keeping the
    // pointer, since saving, moving and deleting can replace or remove nodes. A null result is
    // reported by clickNode.
    static QTreeWidgetItem* nodeNamed(QTreeWidget* tree, const QString& name)
    {
        const auto found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    // The tree and the name box of a tree window, by the names its family gives them.
    static QTreeWidget* tree(QWidget* w)
    {
        // The order of the names does not matter as long as a window holds only one of them.
        // Object names are case-sensitive: the pickers' trees are spelled Trvw, not TrVw, so this
        // helper does not find them and the tests use Find for those.
        for (const char* name : {"TrVwDxmb", "TrVwBlmb", "TrVwDy", "TrVwTjxm"})
            if (auto* t = w->findChild<QTreeWidget*>(QLatin1String(name)))
                return t;
        ADD_FAILURE() << "no tree in " << w->objectName().toStdString();
        return nullptr;
    }
    // Works like tree(), but three names serve the four window families, so two families share
    // one. The box is looked up on every call, which lets the tests write nameBox(w) wherever they
    // need it.
    static QLineEdit* nameBox(QWidget* w)
    {
        for (const char* name : {"EdtMbmc", "EdtDymc", "EdtTjxmmc"})
            if (auto* box = w->findChild<QLineEdit*>(QLatin1String(name)))
                return box;
        ADD_FAILURE() << "no name box in " << w->objectName().toStdString();
        return nullptr;
    }
    // The palette window's own save button: its toolbar's file button has the same name.
    static QToolButton* paletteSaveButton(QWidget& editor)
    {
        // The tooltip decides, because a search by object name alone could return the toolbar's
        // button, which writes no palette to the table.
        for (QToolButton* b : editor.findChildren<QToolButton*>(QStringLiteral("SaveButton")))
            if (b->toolTip() == QStringLiteral("保存"))
                return b;
        ADD_FAILURE() << "no save button of the palette";
        return nullptr;
    }
    // Add a child of the selected node with a name typed and Enter in the name box.
    void addNamed(ScopeTreeWindow* w, const QString& name, bool enterSaves = true)
    {
        // The new node goes under the current node, so a test selects the parent first. After a
        // save the new node is the current one, and repeated calls therefore build a chain that
        // grows one level deeper each time.
        clickEnabled(Find<QToolButton>(w, "TBtnAdd"));
        ASSERT_EQ(w->CurrentState.toStdString(), "ADD");
        ASSERT_TRUE(nameBox(w)->hasFocus());
        typeAsUser(nameBox(w), name);
        // What Enter does depends on the window. In the phrase and exam-item windows it saves at
        // once; in the section and whole-record windows it only moves the focus on to the text or
        // the complaint, and Save must still be clicked. With false the name stays typed in the
        // box and the test decides.
        if (enterSaves)
            QTest::keyClick(nameBox(w), Qt::Key_Return);
    }

    // The texts of every box shown so far, in order.
    std::vector<std::string> shownTexts()
    {
        // Taking the boxes empties the list, so a later expectOne sees only what was shown
        // afterwards. It is used where one click shows two boxes, a question and then its result,
        // and the order matters.
        std::vector<std::string> texts;
        for (const auto& b : boxes.take())
            texts.push_back(b.text.toStdString());
        return texts;
    }

    // A QPointer turns null when its widget is deleted, so tests may delete the window early and
    // TearDown can still delete it without checking.
    QPointer<QWidget> window;
};

// ---- single-section templates --------------------------------------------------------------

TEST_F(RecordTemplateWindows, ASectionTreeIsFramedOnceAndATemplateWrittenThereIsPickedOnTheRecordPage)
{
    // The first pass finds an empty table and creates the root and its sections; the second pass
    // must find those rows and add none. Both passes run the same checks, so a frame created twice
    // would show up in the tree and in the row count.
    for (int i = 0; i < 2; ++i) {
        auto* w = open<TfrmYs_GrBldxmbwh>();
        EXPECT_EQ(w->windowTitle().toStdString(), "个人病历单项模板维护");
        ASSERT_EQ(tree(w)->topLevelItemCount(), 1);
        QTreeWidgetItem* root = tree(w)->topLevelItem(0);
        EXPECT_EQ(root->text(0).toStdString(), "张明单项模板");
        ASSERT_EQ(root->childCount(), 5);
        EXPECT_EQ(root->child(1)->text(0).toStdString(), "体格检查");
        EXPECT_EQ(root->child(4)->text(0).toStdString(), "病情变化(复诊)");
        EXPECT_EQ(w->CurrentState.toStdString(), "CANCEL");
        EXPECT_TRUE(Find<QTextEdit>(w, "REdtMbnr")->isReadOnly());
        delete window.data();
    }
    // One root and five sections make 6 rows after two openings; framing the tree again would give
    // 12.
    EXPECT_EQ(count("select count(*) from YS_BQDXMB where SYDXBH=1001 and YXFW00='0'"), 6);
    // The sections are coded 00 to 04 under the root 0, and each keeps its place as its category:
    // code 03 has category 3.
    EXPECT_EQ(cell("select MBLB00 from YS_BQDXMB where SYDXBH=1001 and MBBH00='03'"), "3");

    auto* w = open<TfrmYs_GrBldxmbwh>();
    clickNode(tree(w), nodeNamed(tree(w), QStringLiteral("体格检查")));
    addNamed(w, QStringLiteral("心肺听诊"));
    // Enter in the name box goes on to the text; Save stores both.
    ASSERT_TRUE(Find<QTextEdit>(w, "REdtMbnr")->hasFocus());
    // The text becomes editable only once a node is being added or edited; the loop above saw it
    // read-only while browsing.
    EXPECT_FALSE(Find<QTextEdit>(w, "REdtMbnr")->isReadOnly());
    // The space bar presses the focused kind of button, here switching Bold on, so the text typed
    // next carries formatting that a plain string could not store.
    QTest::keyClick(Find<QToolButton>(w, "BoldButton"), Qt::Key_Space);
    typeAsUser(Find<QTextEdit>(w, "REdtMbnr"), QStringLiteral("双肺呼吸音清"));
    clickEnabled(Find<QToolButton>(w, "TBtnSave"));
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("模板\"心肺听诊\"增加成功!"));
    EXPECT_EQ(w->CurrentState.toStdString(), "SAVE");
    ASSERT_NE(tree(w)->currentItem(), nullptr);
    EXPECT_EQ(tree(w)->currentItem()->text(0).toStdString(), "心肺听诊");
    // The code is the parent's 01 followed by 01 for its first child. The new node takes category
    // 1 from its section, and the picker below depends on that category to offer it.
    EXPECT_EQ(cell("select MBLB00 from YS_BQDXMB where SYDXBH=1001 and YXFW00='0' and MBBH00='0101'"), "1");
    const QByteArray stored =
        db.scalar("select MBNR00 from YS_BQDXMB where SYDXBH=1001 and YXFW00='0' and MBBH00='0101'").toByteArray();
    // The column holds rich text, so the words are compared only after conversion. The trim
    // removes the line end that the last paragraph may leave.
    EXPECT_TRUE(LooksLikeRtf(stored));
    EXPECT_EQ(RtfToPlainText(stored).trimmed().toStdString(), "双肺呼吸音清");

    // The record page's section picker, on the examination field, shows and hands it over.
    TfrmYs_Bldxmbyy picker;
    // Section 1 is 体格检查, the section the template was added under. The picker is created after the
    // save, so what it lists comes from the stored rows.
    picker.SetSection(1, QStringLiteral("引用体格检查模板"));
    QTreeWidgetItem* picked = nodeNamed(Find<QTreeWidget>(&picker, "TrvwDxmb"), QStringLiteral("心肺听诊"));
    ASSERT_NE(picked, nullptr);
    // 处理 is one of the other sections, so finding it here would mean the picker did not limit
    // itself to the section asked for.
    EXPECT_EQ(nodeNamed(Find<QTreeWidget>(&picker, "TrvwDxmb"), QStringLiteral("处理")), nullptr);
    Find<QTreeWidget>(&picker, "TrvwDxmb")->setCurrentItem(picked);
    Find<QPushButton>(&picker, "BtnConfirm")->click();
    ASSERT_TRUE(picker.SectionTemplateChosen());
    EXPECT_EQ(RtfToPlainText(picker.ChosenSection()).trimmed().toStdString(), "双肺呼吸音清");
    EXPECT_EQ(boxes.pending(), 0u);
}

// Walks one small tree through add, cancel, rename, move and delete. A second doctor owns rows
// with the codes 0, 00 and 0001, the same codes the first doctor's nodes get, so a statement that
// selects by code without the owner would change them and spoil the count of 3 near the end.
TEST_F(RecordTemplateWindows, SectionNodesAreRenamedCancelledMovedAndDeletedOnlyInTheirOwnTree)
{
    // Another doctor's tree with the same codes stays as it is.
    given("insert into YS_BQDXMB (MBBH00,SYDXBH,MBMC00,YXFW00,MBLB00) values ('0',1002,'李芳单项模板','0','0'),"
          "('00',1002,'病史(初诊)','0','0'),('0001',1002,'李芳的模板','0','0')");
    auto* w = open<TfrmYs_GrBldxmbwh>();
    clickNode(tree(w), nodeNamed(tree(w), QStringLiteral("病史(初诊)")));
    addNamed(w, QStringLiteral("发热"), false);
    clickEnabled(Find<QToolButton>(w, "TBtnSave"));
    boxes.take();
    clickNode(tree(w), nodeNamed(tree(w), QStringLiteral("发热")));
    addNamed(w, QStringLiteral("高热"), false);
    clickEnabled(Find<QToolButton>(w, "TBtnSave"));
    boxes.take();
    // 发热 has code 0001 and its child 高热 has 000101. The prefix matches both, and it would not
    // match a second node added beside 发热 by mistake.
    EXPECT_EQ(count("select count(*) from YS_BQDXMB where SYDXBH=1001 and MBBH00 like '0001%'"), 2);

    // A new node cancelled goes; a rename cancelled keeps the old name.
    clickNode(tree(w), nodeNamed(tree(w), QStringLiteral("发热")));
    clickEnabled(Find<QToolButton>(w, "TBtnAdd"));
    // The unsaved node is already in the tree beside 高热, which makes two children. It has no row
    // yet, so Cancel only has to take it out of the tree again.
    EXPECT_EQ(nodeNamed(tree(w), QStringLiteral("发热"))->childCount(), 2);
    clickEnabled(Find<QToolButton>(w, "TBtnCancel"));
    EXPECT_EQ(nodeNamed(tree(w), QStringLiteral("发热"))->childCount(), 1);
    EXPECT_EQ(w->CurrentState.toStdString(), "CANCEL");
    clickNode(tree(w), nodeNamed(tree(w), QStringLiteral("高热")));
    clickEnabled(Find<QToolButton>(w, "TBtnEdit"));
    // Selecting the old name first makes the typed text replace it instead of being added to it.
    nameBox(w)->selectAll();
    typeAsUser(nameBox(w), QStringLiteral("超高热"));
    clickEnabled(Find<QToolButton>(w, "TBtnCancel"));
    EXPECT_NE(nodeNamed(tree(w), QStringLiteral("高热")), nullptr);
    // The tree and the row are checked separately, since a cancelled rename could restore the one
    // and still have written the other.
    EXPECT_EQ(cell("select MBMC00 from YS_BQDXMB where SYDXBH=1001 and MBBH00='000101'"), "高热");

    // A rename saved.
    clickNode(tree(w), nodeNamed(tree(w), QStringLiteral("高热")));
    clickEnabled(Find<QToolButton>(w, "TBtnEdit"));
    nameBox(w)->selectAll();
    typeAsUser(nameBox(w), QStringLiteral("超高热"));
    clickEnabled(Find<QToolButton>(w, "TBtnSave"));
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("模板\"超高热\"修改成功!"));
    EXPECT_EQ(tree(w)->currentItem()->text(0).toStdString(), "超高热");

    // Dropped on another node of the same section it moves with its place in the codes;
    // dropped on itself nothing happens.
    clickNode(tree(w), nodeNamed(tree(w), QStringLiteral("超高热")));
    // The drop handler is called directly with the dragged node first and the target second.
    // Dropping a node on itself must return without a box and without changing its code.
    w->TreeDragDrop(tree(w)->currentItem(), tree(w)->currentItem());
    EXPECT_EQ(boxes.pending(), 0u);
    w->TreeDragDrop(nodeNamed(tree(w), QStringLiteral("超高热")), nodeNamed(tree(w), QStringLiteral("病史(初诊)")));
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("模板\"超高热\"移动成功!"));
    // 超高热 was 000101 under 发热. Under 病史(初诊), whose code is 00, the number 0001 belongs to 发热, so
    // the moved node becomes 0002. Its code changes length along with its level.
    EXPECT_EQ(cell("select MBBH00 from YS_BQDXMB where SYDXBH=1001 and MBMC00='超高热'"), "0002");
    EXPECT_EQ(nodeNamed(tree(w), QStringLiteral("超高热"))->parent()->text(0).toStdString(), "病史(初诊)");

    // The root cannot go; a node goes with its subtree, the other doctor's rows stay.
    clickNode(tree(w), tree(w)->topLevelItem(0));
    clickEnabled(Find<QToolButton>(w, "TBtnDelete"));
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("选中模板顶级类别，不能删除"));
    clickNode(tree(w), nodeNamed(tree(w), QStringLiteral("病史(初诊)")));
    // The answer is queued before the click, because the question is asked while the click is
    // still being handled.
    boxes.answer(IMessageBoxes::Yes);
    clickEnabled(Find<QToolButton>(w, "TBtnDelete"));
    EXPECT_EQ(shownTexts(), (std::vector<std::string>{"您确定要删除模板\"病史(初诊)\"以及子模板和相关的模板？",
                                                      "模板\"病史(初诊)\"删除成功!"}));
    // The prefix 00 covers the section and both nodes below it, 0001 and 0002. The root has the
    // single digit 0 and is not matched, so it does not disturb the count.
    EXPECT_EQ(count("select count(*) from YS_BQDXMB where SYDXBH=1001 and MBBH00 like '00%'"), 0);
    EXPECT_EQ(count("select count(*) from YS_BQDXMB where SYDXBH=1002"), 3);
    // The codes still follow the nodes: the next section shows its own name.
    clickNode(tree(w), nodeNamed(tree(w), QStringLiteral("辅助检查")));
    // 辅助检查 is now the first child of the root but keeps 02. Codes are not renumbered after a
    // deletion, so a code worked out from the position in the tree would give 00 here.
    EXPECT_EQ(w->NodeCode(tree(w)->currentItem()).toStdString(), "02");
}

// A template whose text another word processor wrote (with a table) is renamed
// and saved without an edit: its text is stored as it was given, byte for byte. An edit
// stores what the editor holds.
TEST_F(RecordTemplateWindows, ATemplateRenamedWithoutAnEditKeepsItsTextByteForByte)
{
    // The file is a document with a table, a structure that would not come back byte for byte if
    // the editor wrote it out again. That makes an unwanted rewrite visible.
    QFile file(SourceFolder() + QStringLiteral("/tests/widgets/fixtures/rtf/lo_table/input.rtf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray foreign = file.readAll();
    auto* w = open<TfrmYs_GrBldxmbwh>();
    clickNode(tree(w), nodeNamed(tree(w), QStringLiteral("辅助检查")));
    addNamed(w, QStringLiteral("血常规"), false);
    clickEnabled(Find<QToolButton>(w, "TBtnSave"));
    boxes.take();
    // Puts the foreign text straight into the row, past the editor, and commits so that the window
    // can read it.
    db.exec({"update YS_BQDXMB set MBNR00=? where SYDXBH=1001 and MBMC00='血常规'", {foreign}});
    db.commit();
    clickNode(tree(w), nodeNamed(tree(w), QStringLiteral("辅助检查")));
    // The window still shows the empty text from before the update. Selecting another node and
    // coming back makes it load the stored text.
    clickNode(tree(w), nodeNamed(tree(w), QStringLiteral("血常规")));
    EXPECT_TRUE(Find<QTextEdit>(w, "REdtMbnr")->toPlainText().contains(QStringLiteral("白细胞\t12.5"))) << "the table shows as its rows";
    clickEnabled(Find<QToolButton>(w, "TBtnEdit"));
    nameBox(w)->selectAll();
    // Only the name is edited. The text box is filled but never typed into, and this is the case
    // in which Save has to keep the stored bytes.
    typeAsUser(nameBox(w), QStringLiteral("血常规检查"));
    clickEnabled(Find<QToolButton>(w, "TBtnSave"));
    boxes.take();
    // Compares the bytes and not the plain text: two rich-text files can read the same and still
    // differ in their markup.
    EXPECT_EQ(db.scalar("select MBNR00 from YS_BQDXMB where SYDXBH=1001 and MBMC00='血常规检查'").toByteArray().toStdString(),
              foreign.toStdString());

    // Edited, the text is what the editor holds.
    clickNode(tree(w), nodeNamed(tree(w), QStringLiteral("血常规检查")));
    clickEnabled(Find<QToolButton>(w, "TBtnEdit"));
    Find<QTextEdit>(w, "REdtMbnr")->setFocus();
    // Moves the caret to the end so that the typed words follow the document's last word. The
    // final check relies on it, as it expects 结束 directly followed by 复查.
    Find<QTextEdit>(w, "REdtMbnr")->moveCursor(QTextCursor::End);
    typeAsUser(Find<QTextEdit>(w, "REdtMbnr"), QStringLiteral("复查"));
    clickEnabled(Find<QToolButton>(w, "TBtnSave"));
    boxes.take();
    const QByteArray edited = db.scalar("select MBNR00 from YS_BQDXMB where SYDXBH=1001 and MBMC00='血常规检查'").toByteArray();
    // After a real edit the bytes have to differ, which shows that the unchanged bytes above came
    // from the missing edit and not from a text that is never saved.
    EXPECT_NE(edited.toStdString(), foreign.toStdString());
    EXPECT_TRUE(RtfToPlainText(edited).endsWith(QStringLiteral("结束复查")));
}

// Uses the department's window, whose rows carry the department number 101 and YXFW00 1 where a
// doctor's rows carry the doctor's number and 0.
TEST_F(RecordTemplateWindows, SectionTreesStopAtSixLevelsAndTheDepartmentTreeIsTheDepartments)
{
    auto* w = open<TfrmYs_KsBldxmbwh>();
    EXPECT_EQ(tree(w)->topLevelItem(0)->text(0).toStdString(), "内科单项模板");
    clickNode(tree(w), nodeNamed(tree(w), QStringLiteral("处理")));
    // The root is level 1 and 处理 is level 2, so the first node added is level 3. Each saved node
    // stays selected and becomes the parent of the next one, up to level 6.
    for (int level = 3; level <= 6; ++level) {
        addNamed(w, QStringLiteral("第%1级").arg(level), false);
        clickEnabled(Find<QToolButton>(w, "TBtnSave"));
        boxes.take();
    }
    // Six rows for the root and the five sections plus the four levels added here make 10.
    EXPECT_EQ(count("select count(*) from YS_BQDXMB where SYDXBH=101 and YXFW00='1'"), 10);
    // TreeLevel counts from 0 at the root, so the sixth level gives 5.
    EXPECT_EQ(TreeLevel(tree(w)->currentItem()), 5);
    clickEnabled(Find<QToolButton>(w, "TBtnAdd"));
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("模板深度最多为6级，不能增加！"));
    // The refused Add leaves the state of the last save. Had it become ADD, the window would wait
    // for a name for a node that does not exist.
    EXPECT_EQ(w->CurrentState.toStdString(), "SAVE");
    // Saving with an empty name is refused and the node stays until Cancel.
    clickNode(tree(w), nodeNamed(tree(w), QStringLiteral("处理")));
    clickEnabled(Find<QToolButton>(w, "TBtnAdd"));
    clickEnabled(Find<QToolButton>(w, "TBtnSave"));
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("模板名称不能为空，不能保存"));
    // Unlike the depth limit, which stops Add itself, the empty name is refused only at Save. The
    // node is still being added, so Cancel is needed to end the work.
    EXPECT_EQ(w->CurrentState.toStdString(), "ADD");
    clickEnabled(Find<QToolButton>(w, "TBtnCancel"));
}

// Adds three siblings and deletes the middle one, which separates three ways of numbering.
// Counting the siblings would give 0003, already taken by 丙; filling the gap would give 0002;
// going past the highest gives 0004.
TEST_F(RecordTemplateWindows, ANodeAddedAfterADeletedSiblingComesLastAndTheRootTakesNodesBesideTheSections)
{
    auto* w = open<TfrmYs_GrBldxmbwh>();
    for (const char* name : {"甲", "乙", "丙"}) {
        clickNode(tree(w), nodeNamed(tree(w), QStringLiteral("病史(初诊)")));
        addNamed(w, QString::fromUtf8(name), false);
        clickEnabled(Find<QToolButton>(w, "TBtnSave"));
        boxes.take();
    }
    clickNode(tree(w), nodeNamed(tree(w), QStringLiteral("乙")));
    boxes.answer(IMessageBoxes::Yes);
    clickEnabled(Find<QToolButton>(w, "TBtnDelete"));
    boxes.take();
    // The parent is selected again because Add works from the current node, and the node that was
    // current has just been deleted.
    clickNode(tree(w), nodeNamed(tree(w), QStringLiteral("病史(初诊)")));
    addNamed(w, QStringLiteral("丁"), false);
    clickEnabled(Find<QToolButton>(w, "TBtnSave"));
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("模板\"丁\"增加成功!"));
    // The node just added is the one selected and shown, last among its siblings.
    EXPECT_EQ(tree(w)->currentItem()->text(0).toStdString(), "丁");
    EXPECT_EQ(nameBox(w)->text().toStdString(), "丁");
    EXPECT_EQ(cell("select MBBH00 from YS_BQDXMB where SYDXBH=1001 and MBMC00='丁'"), "0004");
    QTreeWidgetItem* history = nodeNamed(tree(w), QStringLiteral("病史(初诊)"));
    // The last child is checked as well as the code, since a node could be stored as 0004 and
    // still be placed elsewhere in the tree.
    EXPECT_EQ(history->child(history->childCount() - 1)->text(0).toStdString(), "丁");

    // Under the root a node stands beside the five sections.
    clickNode(tree(w), tree(w)->topLevelItem(0));
    addNamed(w, QStringLiteral("常用"), false);
    clickEnabled(Find<QToolButton>(w, "TBtnSave"));
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("模板\"常用\"增加成功!"));
    EXPECT_EQ(tree(w)->currentItem()->text(0).toStdString(), "常用");
    EXPECT_EQ(tree(w)->currentItem()->parent(), tree(w)->topLevelItem(0));
    // The sections take 00 to 04, so the next child of the root becomes 05. It belongs to none of
    // the five sections and is stored with category 0.
    EXPECT_EQ(cell("select MBBH00 || '/' || MBLB00 from YS_BQDXMB where SYDXBH=1001 and MBMC00='常用'"), "05/0");
    addNamed(w, QStringLiteral("咳嗽"), false);
    clickEnabled(Find<QToolButton>(w, "TBtnSave"));
    boxes.take();
    // 常用 was still selected after its save, so 咳嗽 went below it: 05 followed by 01.
    EXPECT_EQ(cell("select MBBH00 from YS_BQDXMB where SYDXBH=1001 and MBMC00='咳嗽'"), "0501");
}

TEST_F(RecordTemplateWindows, TheEditorsToolbarActsOnlyOnAnEditableTextAndFollowsTheCaret)
{
    // The palette is stored as rich text with two characters: 8451 is ℃ and 177 is ±. The question
    // mark after each number is the replacement for readers without Unicode, so it must not appear
    // in the palette.
    given("insert into XT_TSZF00 (ZFJ000) values (?)", {QByteArray("{\\rtf1 \\u8451?\\u177?}")});
    auto* w = open<TfrmYs_GrBldxmbwh>();
    QTextEdit* text = Find<QTextEdit>(w, "REdtMbnr");
    // Browsing: the text is read-only and no command changes it.
    ASSERT_TRUE(text->isReadOnly());
    // A plain mouse click is used because the button may be disabled. What counts is that the
    // format at the caret stays normal and, below, that no palette opens.
    QTest::mouseClick(Find<QToolButton>(w, "BoldButton"), Qt::LeftButton);
    EXPECT_EQ(text->currentCharFormat().fontWeight(), QFont::Normal);
    QTest::mouseClick(Find<QToolButton>(w, "SpecCharButton"), Qt::LeftButton);
    EXPECT_EQ(dialogs.shown().size(), 0);

    clickNode(tree(w), nodeNamed(tree(w), QStringLiteral("处理")));
    addNamed(w, QStringLiteral("对症"));
    // Enter in the name box moved the focus here, which makes the text editable and the toolbar
    // active.
    ASSERT_TRUE(text->hasFocus());
    typeAsUser(text, QStringLiteral("休息"));
    QTest::mouseClick(Find<QToolButton>(w, "BoldButton"), Qt::LeftButton);
    typeAsUser(text, QStringLiteral("多饮水"));
    // The caret back in plain text raises Bold; in bold text it goes down again.
    QTextCursor c = text->textCursor();
    // The text is 休息多饮水, plain for the first two characters and bold for the rest. A caret takes
    // the format of the character before it: at position 1 that is 休, which is plain.
    c.setPosition(1);
    text->setTextCursor(c);
    EXPECT_FALSE(Find<QToolButton>(w, "BoldButton")->isChecked());
    // At position 4 the character before the caret is 饮, which is bold, so the button has to go
    // down without being clicked.
    c.setPosition(4);
    text->setTextCursor(c);
    EXPECT_TRUE(Find<QToolButton>(w, "BoldButton")->isChecked());
    // A character from the palette lands at the caret.
    c.setPosition(2);
    text->setTextCursor(c);
    // The script has to be registered before the click, because the palette opens as a dialog and
    // the click returns only when that is closed. It returns 0, the value for a cancelled dialog,
    // when a control is missing.
    dialogs.expect(QStringLiteral("TfrmYs_Tszfyy"), [](QWidget* d) {
        auto* palette = ScriptedDialogs::child<QTextEdit>(d, QStringLiteral("PublicREdit"));
        auto* ok = ScriptedDialogs::child<QPushButton>(d, QStringLiteral("BtnConfirm"));
        if (!palette || !ok)
            return 0;
        QTextCursor pick = palette->textCursor();
        // Setting position 0 and then 1 with the anchor kept selects exactly the first character,
        // ℃. The confirm button hands over the selection.
        pick.setPosition(0);
        pick.setPosition(1, QTextCursor::KeepAnchor);
        palette->setTextCursor(pick);
        ok->click();
        return 1;
    });
    QTest::mouseClick(Find<QToolButton>(w, "SpecCharButton"), Qt::LeftButton);
    // The caret stood at position 2, between 息 and 多, so ℃ lands on the border of the plain and
    // the bold part.
    EXPECT_EQ(text->toPlainText().toStdString(), "休息℃多饮水");
    clickEnabled(Find<QToolButton>(w, "TBtnSave"));
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("模板\"对症\"增加成功!"));
    EXPECT_EQ(RtfToPlainText(db.scalar("select MBNR00 from YS_BQDXMB where SYDXBH=1001 and MBMC00='对症'").toByteArray())
                  .trimmed()
                  .toStdString(),
              "休息℃多饮水");
}

// ---- whole-record templates ----------------------------------------------------------------

// A diagnosis row typed as a user: Down on the last row appends one, the name is typed
// into the cell; category: the pick-list entry to choose (empty: the one suggested).
void typeDiagnosis(QTableView* grid, const QString& name, const QString& category = {})
{
    grid->setFocus();
    auto* model = static_cast<QStandardItemModel*>(grid->model());
    // Down appends a row only from the last one, so that row is made current first. Column 1 is
    // the diagnosis name and column 0 its category.
    if (model->rowCount() > 0)
        grid->setCurrentIndex(model->index(model->rowCount() - 1, 1));
    QTest::keyClick(grid, Qt::Key_Down);
    const int row = model->rowCount() - 1;
    ASSERT_GE(row, 0);
    grid->edit(model->index(row, 1));
    // Opening the cell for editing gives the focus to the cell's editor. If the grid itself still
    // had it, no editor was opened and the typed name would be lost, so the next line stops there.
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, grid);
    typeAsUser(editor, name);
    if (!category.isEmpty()) {
        // Moving to the category cell closes the name's editor, which hands its text to the model.
        // The category is picked afterwards, so it replaces a category suggested for the row.
        grid->setCurrentIndex(model->index(row, 0));
        grid->edit(model->index(row, 0));
        auto* pick = grid->findChild<QComboBox*>(QStringLiteral("CategoryPick"));
        ASSERT_NE(pick, nullptr);
        pick->setCurrentIndex(pick->findText(category));
    }
    // Leaves the category cell in the same way, so that the picked entry is in the model before
    // the caller goes on.
    grid->setCurrentIndex(model->index(row, 1));
}

// Follows one template all the way: typed field by field, saved, checked in both tables, shown
// again and handed over by the picker. The diagnoses cover three cases: a typed name, a blank row
// and an entry chosen from the disease lookup.
TEST_F(RecordTemplateWindows, AFirstVisitTemplateIsStoredWithItsDiagnosesAndQuotedByTheRecordPage)
{
    auto* w = open<TfrmYs_GrBlmbwh>();
    EXPECT_EQ(w->windowTitle().toStdString(), "个人病历模板维护");
    ASSERT_EQ(tree(w)->topLevelItemCount(), 1);
    EXPECT_EQ(tree(w)->topLevelItem(0)->text(0).toStdString(), "张明病历模板");
    EXPECT_TRUE(Find<QTextEdit>(w, "REdtBs")->isReadOnly());
    // The grids of this window take keys too, so the focus is put on the tree before the node is
    // added.
    tree(w)->setFocus();
    addNamed(w, QStringLiteral("感冒"));
    ASSERT_TRUE(Find<QLineEdit>(w, "REdtZs")->hasFocus());
    typeAsUser(Find<QLineEdit>(w, "REdtZs"), QStringLiteral("发热咳嗽2天"));
    QTest::keyClick(Find<QLineEdit>(w, "REdtZs"), Qt::Key_Return);
    ASSERT_TRUE(Find<QTextEdit>(w, "REdtBs")->hasFocus());
    typeAsUser(Find<QTextEdit>(w, "REdtBs"), QStringLiteral("受凉后出现发热"));
    // Enter walks the vital signs.
    Find<QLineEdit>(w, "UEdtWd")->setFocus();
    // One value for each box that Enter passes, with an empty string where the box is left blank.
    // The loop writes to whatever has the focus and does not name the boxes, so a wrong Enter
    // order would put 120 or 80 into another column and fail the check of the stored row.
    for (const char* v : {"38.5", "", "", "120", "80", "", "", ""}) {
        QWidget* box = QApplication::focusWidget();
        ASSERT_NE(box, nullptr);
        QTest::keyClicks(box, v);
        QTest::keyClick(box, Qt::Key_Return);
    }
    EXPECT_EQ(QApplication::focusWidget(), Find<QTextEdit>(w, "REdtTgjc")) << "past the tongue, coating and pulse";
    typeDiagnosis(Find<QTableView>(w, "DbgridEhXyzd"), QStringLiteral("急性上呼吸道感染"), QStringLiteral("主要"));
    // A name of spaces only. It counts as blank at Save, so just two of the rows end up in the
    // table.
    typeDiagnosis(Find<QTableView>(w, "DbgridEhXyzd"), QStringLiteral("   "));
    // A second one chosen in the disease lookup that the space bar opens over the name.
    given("insert into XT_ICD900 (ICD900, JBMC00, PYSM00, SFCRB0) values ('Z97.901', '测试咽炎', 'csyy', '0')");
    // clear() does not empty the disease table, so this row needs its own removal. The guard also
    // runs when an ASSERT leaves the test early.
    auto dropIcd = qScopeGuard([this] { given("delete from XT_ICD900 where ICD900='Z97.901'"); });
    Find<QTableView>(w, "DbgridEhXyzd")->setFocus();
    Find<QTableView>(w, "DbgridEhXyzd")->setCurrentIndex(Find<QStandardItemModel>(w, "QueryXyzd")->index(Find<QStandardItemModel>(w, "QueryXyzd")->rowCount() - 1, 1));
    QTest::keyClick(Find<QTableView>(w, "DbgridEhXyzd"), Qt::Key_Down);
    QTest::keyClick(Find<QTableView>(w, "DbgridEhXyzd"), Qt::Key_Space);
    ASSERT_TRUE(Find<TInputEditBDE>(w, "InpEdtXyzd")->isVisible());
    // The first letter goes to the input box over the cell and opens the lookup window. The rest
    // is typed into that window's own search box, which together gives csyy, the search code of
    // the row added above.
    QTest::keyClick(Find<TInputEditBDE>(w, "InpEdtXyzd"), 'c');
    // Lets the lookup window appear; hintWindow() is read only after the pending events have run.
    QCoreApplication::processEvents();
    TfrmdisplayinputBDE* hint = Find<TInputEditBDE>(w, "InpEdtXyzd")->hintWindow();
    ASSERT_NE(hint, nullptr);
    QTest::keyClicks(hint->SearchEdit(), QStringLiteral("syy"));
    QCoreApplication::processEvents();
    ASSERT_GT(hint->rowCount(), 0);
    hint->chooseRow(0);
    // The chosen row may reach the grid through posted events, so they are delivered before the
    // box is expected to be gone.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(Find<TInputEditBDE>(w, "InpEdtXyzd")->isVisible());
    clickEnabled(Find<QToolButton>(w, "TBtnSave"));
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("模板\"感冒\"增加成功!"));
    // The root has code 0 and its first child 001: here each level below the root adds two digits,
    // while the section trees add one digit for a section.
    const QString id = cell("select MBID00 from YS_BQMB00 where SYDXBH=1001 and YXFW00='0' and MBBH00='001'");
    ASSERT_FALSE(id.isEmpty());
    // The leading 1 marks a first visit. The blood pressure typed as 120 and 80 is in two columns
    // of its own, which also proves that the focus walk above met the right boxes.
    EXPECT_EQ(cell("select SFCZ00||'|'||ZS0000||'|'||TW0000||'|'||SSY000||'|'||SZY000 from YS_BQMB00 where MBID00=?",
                   {id}),
              "1|发热咳嗽2天|38.5|120|80");
    EXPECT_EQ(RtfToPlainText(db.scalar({"select BS0000 from YS_BQMB00 where MBID00=?", {id}}).toByteArray())
                  .trimmed()
                  .toStdString(),
              "受凉后出现发热");
    // The blank row is dropped; the named one kept with its category.
    EXPECT_EQ(cell("select string_agg(ZZDBZ0||ZDMC00||coalesce(ICD900,'-')||SFXYZD, ',' order by ZDID00) from YS_ZDMB00"
                   " where MBID00=?",
                   {id}),
              "3急性上呼吸道感染-1,4测试咽炎Z97.9011");

    // Shown again: the first-visit page only, the pressures in their boxes.
    clickNode(tree(w), tree(w)->topLevelItem(0));
    // The root was selected in between, so the boxes are filled again from the database and do not
    // just still hold what was typed.
    clickNode(tree(w), nodeNamed(tree(w), QStringLiteral("感冒")));
    EXPECT_TRUE(Find<QTabWidget>(w, "PgConBl")->isTabVisible(0));
    EXPECT_FALSE(Find<QTabWidget>(w, "PgConBl")->isTabVisible(1));
    EXPECT_EQ(Find<QLineEdit>(w, "UEdtSsy")->text().toStdString(), "120");
    EXPECT_EQ(Find<QLineEdit>(w, "UEdtSzy")->text().toStdString(), "80");
    EXPECT_EQ(Find<QStandardItemModel>(w, "QueryXyzd")->rowCount(), 2);

    // The record page's picker, for a first-visit record, hands it over.
    TfrmYS_Blwzmbyy picker;
    // Position 0 stands for a first-visit record and 1 for a follow-up. It has to agree with the
    // template's kind, and this template was stored as a first visit.
    picker.SetRecordPosition(0);
    Find<QTreeWidget>(&picker, "TrvwBlwzmb")->setCurrentItem(nodeNamed(Find<QTreeWidget>(&picker, "TrvwBlwzmb"), QStringLiteral("感冒")));
    // The selection is followed by an explicit load, so the content is there before the confirm
    // button's handler hands it over.
    picker.LoadSelectedTemplate();
    picker.BtnConfirmClick();
    EXPECT_EQ(picker.result(), 1);
    const RecordContent c = picker.PickedContent();
    EXPECT_TRUE(c.firstVisit);
    EXPECT_EQ(c.complaint.toStdString(), "发热咳嗽2天");
    EXPECT_EQ(c.vitals.SSY000.toStdString(), "120");
    EXPECT_EQ(c.vitals.SZY000.toStdString(), "80");
    // The blank row never reached the table, so the picker hands over two diagnoses, in the order
    // they were entered.
    ASSERT_EQ(c.western.size(), 2);
    EXPECT_EQ(c.western.first().ZDMC00.toStdString(), "急性上呼吸道感染");
    EXPECT_EQ(c.western.last().ICD900.toStdString(), "Z97.901");
    // The picker shows the template in the record's own layout, read-only.
    EXPECT_EQ(Find<QLineEdit>(&picker, "REdtZs")->text().toStdString(), "发热咳嗽2天");
    EXPECT_EQ(Find<QTextEdit>(&picker, "REdtBs")->toPlainText().trimmed().toStdString(), "受凉后出现发热");
    EXPECT_EQ(Find<QLineEdit>(&picker, "UEdtSsy")->text().toStdString(), "120");
    EXPECT_EQ(Find<QLineEdit>(&picker, "UEdtSzy")->text().toStdString(), "80");
    EXPECT_EQ(Find<QStandardItemModel>(&picker, "QueryXyzd")->rowCount(), 2);
    EXPECT_TRUE(Find<QTextEdit>(&picker, "REdtBs")->isReadOnly());
    EXPECT_TRUE(Find<QLineEdit>(&picker, "UEdtSsy")->isReadOnly());
    EXPECT_FALSE(Find<QComboBox>(&picker, "ECmbSz")->isEnabled());
    EXPECT_FALSE(Find<QTabWidget>(&picker, "PgConBl")->isTabVisible(1));
}

// Starts from a follow-up record given in memory, with no template behind it. The first save has
// to be refused because the western diagnosis has no category, and the second, after the category
// is set, has to store the text as edited in the dialog.
TEST_F(RecordTemplateWindows, TheSaveAsDialogShowsTheRecordInItsLayoutToEditAndChecksTheDiagnoses)
{
    TestMainFrame frame;
    RecordContent handed;
    // This flag decides which page the dialog shows. The values go to followUpVitals for the same
    // reason: a follow-up's pressures are kept apart from those of a first visit.
    handed.firstVisit = false;
    QTextDocument change;
    change.setPlainText(QStringLiteral("症状好转"));
    handed.change = DocumentToRtf(change);
    handed.followUpVitals.SSY000 = QStringLiteral("130");
    handed.followUpVitals.SZY000 = QStringLiteral("85");
    // The first field is the category, left empty here on purpose, the fourth the name, and the
    // last tells western (1) from TCM (0). The TCM row below has its category, so only the western
    // one stands in the way of saving.
    handed.western = {{QString(), QString(), QString(), QStringLiteral("高血压"), QStringLiteral("1")}};
    handed.tcm = {{QStringLiteral("1"), QString(), QString(), QStringLiteral("眩晕"), QStringLiteral("0")}};
    TfrmYs_SaveAsBlwzmb d;
    d.SetContent(handed);
    d.show();
    // The follow-up page alone, editable, with the TCM diagnoses beside the western ones.
    EXPECT_FALSE(Find<QTabWidget>(&d, "PgConBl")->isTabVisible(0));
    EXPECT_TRUE(Find<QTabWidget>(&d, "PgConBl")->isTabVisible(1));
    EXPECT_FALSE(Find<QTextEdit>(&d, "REdtBqbh")->isReadOnly());
    EXPECT_EQ(Find<QTextEdit>(&d, "REdtBqbh")->toPlainText().trimmed().toStdString(), "症状好转");
    EXPECT_EQ(Find<QLineEdit>(&d, "UEdtFzSsy")->text().toStdString(), "130");
    EXPECT_FALSE(Find<QWidget>(&d, "PnlFzZyzd")->isHidden());
    EXPECT_NE(Find<RichTextToolbar>(&d, "PnlBtn"), nullptr);
    Find<QLineEdit>(&d, "EdtMbmc")->setText(QStringLiteral("复查高血压"));
    Find<QTextEdit>(&d, "REdtBqbh")->setFocus();
    Find<QTextEdit>(&d, "REdtBqbh")->moveCursor(QTextCursor::End);
    typeAsUser(Find<QTextEdit>(&d, "REdtBqbh"), QStringLiteral("，血压稳定"));

    // A named western diagnosis without its category is refused; nothing is stored.
    QTest::mouseClick(Find<QPushButton>(&d, "BtnSave"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("西医诊断类别必须填写！"));
    EXPECT_EQ(count("select count(*) from YS_BQMB00 where MBMC00='复查高血压'"), 0);
    // A refused save must not leave a transaction open either; an open one would be carried into
    // the next work on the same session.
    EXPECT_FALSE(db.inTransaction());

    // The category cell keeps its code in the user role, apart from the text it displays. Code 3
    // is the one stored for 主要 in the first-visit test.
    Find<QStandardItemModel>(&d, "QueryXyzd")->item(0, 0)->setData(QStringLiteral("3"), Qt::UserRole);
    QTest::mouseClick(Find<QPushButton>(&d, "BtnSave"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("模板\"复查高血压\"增加成功!"));
    const QString id = cell("select MBID00 from YS_BQMB00 where MBMC00='复查高血压'");
    ASSERT_FALSE(id.isEmpty());
    // A follow-up has no complaint, so the column is null and coalesce turns it into a dash.
    // Without coalesce the whole string would be null. The follow-up pressures share the columns
    // that a first visit uses.
    EXPECT_EQ(cell("select SFCZ00||'|'||coalesce(ZS0000,'-')||'|'||SSY000||'|'||SZY000 from YS_BQMB00 where MBID00=?",
                   {id}),
              "0|-|130|85");
    // BS0000 holds the history for a first visit and the change of condition for a follow-up;
    // SFCZ00 tells which of the two it is.
    EXPECT_EQ(RtfToPlainText(db.scalar({"select BS0000 from YS_BQMB00 where MBID00=?", {id}}).toByteArray())
                  .trimmed()
                  .toStdString(),
              "症状好转，血压稳定")
        << "the doctor's edit is saved";
    // The western diagnosis was stored first, so it has the lower number. Each entry reads
    // category, name and the western flag: 3高血压1 and 1眩晕0.
    EXPECT_EQ(cell("select string_agg(ZZDBZ0||ZDMC00||SFXYZD, ',' order by ZDID00) from YS_ZDMB00 where MBID00=?", {id}),
              "3高血压1,1眩晕0");
}

// Saves a follow-up template first and then tries one with two main western diagnoses. The second
// must fail as a whole, so both the template table and the diagnosis table are checked.
TEST_F(RecordTemplateWindows, AFollowUpTemplateKeepsNoComplaintAndTwoMainDiagnosesStoreNothing)
{
    auto* w = open<TfrmYs_KsBlmbwh>();
    EXPECT_EQ(tree(w)->topLevelItem(0)->text(0).toStdString(), "内科病历模板");
    tree(w)->setFocus();
    addNamed(w, QStringLiteral("复查"), false);
    // While a template is being added both pages can be reached, and the page in front at Save
    // decides its kind: TsFz stores 0 in SFCZ00, TsCz stores 1.
    Find<QTabWidget>(w, "PgConBl")->setCurrentWidget(Find<QWidget>(w, "TsFz"));
    Find<QTextEdit>(w, "REdtBqbh")->setFocus();
    typeAsUser(Find<QTextEdit>(w, "REdtBqbh"), QStringLiteral("症状好转"));
    clickEnabled(Find<QToolButton>(w, "TBtnSave"));
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("模板\"复查\"增加成功!"));
    // The department's root has code 1, so its first child is 101, which only happens to equal the
    // department number in SYDXBH. The missing complaint shows as a dash and the missing auxiliary
    // text as length 0.
    EXPECT_EQ(cell("select SFCZ00||'|'||coalesce(ZS0000,'-')||'|'||coalesce(length(SYSJC0),0) from YS_BQMB00"
                   " where SYDXBH=101 and YXFW00='1' and MBBH00='101'"),
              "0|-|0");
    clickNode(tree(w), tree(w)->topLevelItem(0));
    clickNode(tree(w), nodeNamed(tree(w), QStringLiteral("复查")));
    EXPECT_FALSE(Find<QTabWidget>(w, "PgConBl")->isTabVisible(0));
    EXPECT_TRUE(Find<QTabWidget>(w, "PgConBl")->isTabVisible(1));

    // Two main western diagnoses: refused, and neither the node nor its rows are stored.
    clickNode(tree(w), tree(w)->topLevelItem(0));
    addNamed(w, QStringLiteral("两个主要诊断"), false);
    Find<QTabWidget>(w, "PgConBl")->setCurrentWidget(Find<QWidget>(w, "TsCz"));
    typeDiagnosis(Find<QTableView>(w, "DbgridEhXyzd"), QStringLiteral("高血压"), QStringLiteral("主要"));
    typeDiagnosis(Find<QTableView>(w, "DbgridEhXyzd"), QStringLiteral("糖尿病"), QStringLiteral("主要"));
    clickEnabled(Find<QToolButton>(w, "TBtnSave"));
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("西医的主要诊断只能有一个！"));
    // The window stays in ADD after the refusal, so the doctor could correct the diagnoses and
    // save again. Here Cancel ends it.
    EXPECT_EQ(w->CurrentState.toStdString(), "ADD");
    EXPECT_EQ(count("select count(*) from YS_BQMB00 where MBMC00='两个主要诊断'"), 0);
    // No owner is needed in this count: the follow-up template saved before has no diagnoses, so a
    // row here could only come from the refused save.
    EXPECT_EQ(count("select count(*) from YS_ZDMB00"), 0);
    clickEnabled(Find<QToolButton>(w, "TBtnCancel"));
}

TEST_F(RecordTemplateWindows, TheWesternLookupSearchesTheListChosenAndTabLeavesTheGridsAlongTheRecord)
{
    // One row belongs to department 101 with Y, the other to doctor 1001 with N. Their search
    // codes differ, so each search can match in one list only.
    given("insert into XT_CYJBBM (ID0000,KSBMBH,SFKSCY,ICD900,JBBMMC,PYSM00,WBSM00) values"
          " (97701,101,'Y','Z97.902','科室常见病','ksc','ksc'),(97702,1001,'N','Z97.903','医生常见病','ysc','ysc')");
    // This table is not among those clear() empties, so the guard deletes the two rows however the
    // test ends.
    auto dropLists = qScopeGuard([this] { given("delete from XT_CYJBBM where ID0000 in (97701,97702)"); });
    auto* w = open<TfrmYs_GrBlmbwh>();
    tree(w)->setFocus();
    addNamed(w, QStringLiteral("常见病"), false);
    QTableView* grid = Find<QTableView>(w, "DbgridEhXyzd");
    // The search of one list: the rows its lookup lists for the letters typed.
    auto found = [&](Qt::Key list, const char* letters) {
        grid->setFocus();
        QTest::keyClick(grid, list, Qt::ControlModifier);
        // Only the first call finds the grid empty and appends a row. Later calls use that row
        // again, because every search is closed without choosing anything.
        if (Find<QStandardItemModel>(w, "QueryXyzd")->rowCount() == 0)
            QTest::keyClick(grid, Qt::Key_Down);
        grid->setCurrentIndex(Find<QStandardItemModel>(w, "QueryXyzd")->index(Find<QStandardItemModel>(w, "QueryXyzd")->rowCount() - 1, 1));
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Space);
        EXPECT_TRUE(Find<TInputEditBDE>(w, "InpEdtXyzd")->isVisible());
        // The first letter opens the lookup window from the input box; letters + 1 skips it, and
        // the rest goes into the window's search box.
        QTest::keyClick(Find<TInputEditBDE>(w, "InpEdtXyzd"), letters[0]);
        QCoreApplication::processEvents();
        TfrmdisplayinputBDE* hint = Find<TInputEditBDE>(w, "InpEdtXyzd")->hintWindow();
        QTest::keyClicks(hint->SearchEdit(), QString::fromLatin1(letters + 1));
        QCoreApplication::processEvents();
        const int rows = hint->rowCount();
        // Escape leaves the lookup without a choice. The input box may stay open over the cell,
        // and then a second Escape closes it, so that the next call starts from the grid again.
        QTest::keyClick(hint->SearchEdit(), Qt::Key_Escape);
        QCoreApplication::processEvents();
        if (Find<TInputEditBDE>(w, "InpEdtXyzd")->isVisible())
            QTest::keyClick(Find<TInputEditBDE>(w, "InpEdtXyzd"), Qt::Key_Escape);
        return rows;
    };
    // Four searches cover both lists with both codes. Finding the right row alone would not show
    // that the other list is left out, so each list is also searched for the other's code and must
    // give 0.
    EXPECT_EQ(found(Qt::Key_2, "ksc"), 1) << "the department's list";
    EXPECT_EQ(found(Qt::Key_2, "ysc"), 0);
    EXPECT_EQ(found(Qt::Key_1, "ysc"), 1) << "the doctor's own list";
    EXPECT_EQ(found(Qt::Key_1, "ksc"), 0);

    // Tab from the western grid to the handling, Shift+Tab back to the TCM grid.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Find<QTextEdit>(w, "REdtCl"));
    grid->setFocus();
    // Qt reports Shift+Tab as the key Backtab, so this is the key sent, together with the Shift
    // modifier.
    QTest::keyClick(grid, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), Find<QTableView>(w, "DbGridEhZyzd"));
    QTest::keyClick(Find<QTableView>(w, "DbGridEhZyzd"), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), Find<QTextEdit>(w, "REdtJyjc"));
    clickEnabled(Find<QToolButton>(w, "TBtnCancel"));
}

TEST_F(RecordTemplateWindows, SaveAsCopiesTheTemplateShownIntoTheTreeChosen)
{
    // The tree's root is inserted along with the template, since a child with code 001 needs the
    // node 0 above it. The identifiers come from the table's own sequence, so they cannot clash
    // with the one Save as draws later.
    given("insert into YS_BQMB00 (MBID00,MBBH00,SYDXBH,MBMC00,YXFW00,SFCZ00,ZS0000,SSY000,SZY000) values"
          " (nextval('SQ_YS_BQMB00_MBID00'),'0',1001,'张明病历模板','0',null,null,null,null),"
          " (nextval('SQ_YS_BQMB00_MBID00'),'001',1001,'头痛','0','1','头痛3天',130,85)");
    TestMainFrame frame;
    // The dialog offers a tree only for the rights the main frame reports. The department's right
    // is what makes 内科病历模板 available as a target below.
    frame.enabledCommands = {QStringLiteral("YS_S_GRBLMBWH"), QStringLiteral("YS_S_KSBLMBWH")};
    auto* w = open<TfrmYs_GrBlmbwh>();
    clickNode(tree(w), nodeNamed(tree(w), QStringLiteral("头痛")));
    dialogs.expect(QStringLiteral("TfrmYs_SaveAsBlwzmb"), [](QWidget* d) {
        auto* tree = ScriptedDialogs::child<QTreeWidget>(d, QStringLiteral("TrVwBlmb"));
        auto* name = ScriptedDialogs::child<QLineEdit>(d, QStringLiteral("EdtMbmc"));
        auto* save = ScriptedDialogs::child<QPushButton>(d, QStringLiteral("BtnSave"));
        if (!tree || !name || !save)
            return 0;
        EXPECT_EQ(name->text().toStdString(), "头痛");
        // Without the recursive flag only top-level items are searched, so this finds the root of
        // the department's tree and not a template of the same name.
        const auto dept = tree->findItems(QStringLiteral("内科病历模板"), Qt::MatchExactly);
        EXPECT_EQ(dept.size(), 1);
        if (dept.isEmpty())
            return 0;
        tree->setCurrentItem(dept.first());
        save->click();
        return 1;
    });
    clickEnabled(Find<QToolButton>(w, "TBtnSaveAs"));
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("模板\"头痛\"增加成功!"));
    // The copy is looked up by the department's number and its new code 101, under the root 1. The
    // pressures and the complaint have to match the row inserted above, while the original stays
    // in the doctor's tree.
    EXPECT_EQ(cell("select ZS0000||'|'||SSY000||'|'||SZY000 from YS_BQMB00 where SYDXBH=101 and YXFW00='1'"
                   " and MBBH00='101'"),
              "头痛3天|130|85");
}

// Runs both save-as dialogs with three sets of rights: none, the department's and the hospital's.
// The doctor's own tree is offered in each case, even with no right at all, and every further tree
// needs its own right.
TEST_F(RecordTemplateWindows, TheSaveAsDialogsOfferTheScopesTheDoctorMayKeep)
{
    TestMainFrame frame;
    // Each case lists the rights and the root names expected in the whole-record dialog and in the
    // section dialog, in the order shown. The two dialogs use different rights, so each case
    // grants one for either dialog.
    const struct {
        QSet<QString> rights;
        std::vector<std::string> wholeRecordRoots;
        std::vector<std::string> sectionRoots;
    } cases[] = {
        {{}, {"张明病历模板"}, {"张明单项模板"}},
        {{QStringLiteral("YS_S_KSBLMBWH"), QStringLiteral("YS_S_KSBLDXMBWH")},
         {"张明病历模板", "内科病历模板"},
         {"张明单项模板", "内科单项模板"}},
        {{QStringLiteral("YS_S_QYBLMBWH"), QStringLiteral("YS_S_QYBLDXMBWH")},
         {"张明病历模板", "一院病历模板"},
         {"张明单项模板", "一院单项模板"}},
    };
    auto roots = [](QTreeWidget* tree) {
        std::vector<std::string> texts;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            texts.push_back(tree->topLevelItem(i)->text(0).toStdString());
        return texts;
    };
    for (const auto& c : cases) {
        // The rights are set before the dialogs are created, and both dialogs are new in each
        // round, so no tree from the round before can remain.
        frame.enabledCommands = c.rights;
        TfrmYs_SaveAsBlwzmb whole;
        EXPECT_EQ(roots(Find<QTreeWidget>(&whole, "TrVwBlmb")), c.wholeRecordRoots);
        TfrmYs_SaveAsBldxmb section;
        section.SetSection(2, {}, {});
        EXPECT_EQ(roots(Find<QTreeWidget>(&section, "TrVwDxmb")), c.sectionRoots);
        // Only the chosen section's node below each root.
        for (int i = 0; i < Find<QTreeWidget>(&section, "TrVwDxmb")->topLevelItemCount(); ++i) {
            // Section 2 is 辅助检查. The trees have five sections in the maintenance windows, but a
            // section text can only be saved under its own kind.
            ASSERT_EQ(Find<QTreeWidget>(&section, "TrVwDxmb")->topLevelItem(i)->childCount(), 1);
            EXPECT_EQ(Find<QTreeWidget>(&section, "TrVwDxmb")->topLevelItem(i)->child(0)->text(0).toStdString(), "辅助检查");
        }
    }
}

// ---- phrases --------------------------------------------------------------------------------

TEST_F(RecordTemplateWindows, PhrasesAreKeptUnderTheirCategoryAndThePhraseDictionaryQuotesThem)
{
    auto* w = open<TfrmYs_GrBldywh>();
    ASSERT_EQ(tree(w)->topLevelItemCount(), 1);
    EXPECT_EQ(tree(w)->topLevelItem(0)->text(0).toStdString(), "张明");
    // Opening the window for the first time stores the root itself, with code 0 and the doctor's
    // name.
    EXPECT_EQ(cell("select DYMC00 from YS_BLDY00 where SYDXBH=1001 and DYBH00='0' and YXFW00='0'"), "张明");
    tree(w)->setFocus();
    addNamed(w, QStringLiteral("咳嗽"));
    // In this window Enter in the name box has already saved the category, so the box is expected
    // without a click on Save.
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("短语类别\"咳嗽\"增加成功!"));
    EXPECT_EQ(cell("select DYBH00 from YS_BLDY00 where SYDXBH=1001 and DYMC00='咳嗽'"), "001");

    // Phrases: Add with the grid in focus, Enter for one more row, a blank row dropped.
    clickNode(tree(w), nodeNamed(tree(w), QStringLiteral("咳嗽")));
    Find<QTableWidget>(w, "DBGridEhDynr")->setFocus();
    clickEnabled(Find<QToolButton>(w, "TBtnAdd"));
    // Add follows the focus: with the grid focused it appends a phrase to the selected category,
    // with the tree focused it adds a category. TextsMode tells which of the two is going on.
    EXPECT_TRUE(w->TextsMode);
    EXPECT_TRUE(Find<QToolButton>(w, "TBtnDelete")->isEnabled());
    // Types into whatever has the focus, which after Add or Enter is the editor of the new row.
    // That the editor opens by itself is therefore part of what is tested.
    auto typeRow = [&](const QString& text) {
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, nullptr);
        typeAsUser(editor, text);
    };
    typeRow(QStringLiteral("干咳少痰"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    Find<QTableWidget>(w, "DBGridEhDynr")->setFocus();
    QTest::keyClick(Find<QTableWidget>(w, "DBGridEhDynr"), Qt::Key_Return);
    // The apostrophe would end a text put directly between quotes in a statement, so this phrase
    // checks that saving and, later, deleting cope with it.
    typeRow(QStringLiteral("it's dry"));
    Find<QTableWidget>(w, "DBGridEhDynr")->setFocus();
    QTest::keyClick(Find<QTableWidget>(w, "DBGridEhDynr"), Qt::Key_Return);
    typeRow(QStringLiteral("   "));
    clickEnabled(Find<QToolButton>(w, "TBtnSave"));
    EXPECT_EQ(w->CurrentState.toStdString(), "SAVE");
    // The category code is padded in this table, hence the rtrim. Three rows were typed, and the
    // one with spaces only is not stored.
    EXPECT_EQ(count("select count(*) from YS_BLDYNR where rtrim(DYBH00)='001' and SYDXBH=1001"), 2);
    EXPECT_EQ(Find<QTableWidget>(w, "DBGridEhDynr")->rowCount(), 2);

    // The record page's dictionary shows the category and its phrases; a double click on the
    // category and on a phrase collect the text, confirmed with a line break.
    TfrmYs_Dyzdyy picker;
    QTreeWidgetItem* category = nodeNamed(Find<QTreeWidget>(&picker, "TrvwDyzd"), QStringLiteral("咳嗽"));
    ASSERT_NE(category, nullptr);
    Find<QTreeWidget>(&picker, "TrvwDyzd")->setCurrentItem(category);
    picker.AddNodeText(category);
    ASSERT_EQ(Find<QTableWidget>(&picker, "DBGridEh1")->rowCount(), 2);
    // The order of the phrases is not fixed by the test, so the row of the wanted one is looked up
    // first.
    int dry = Find<QTableWidget>(&picker, "DBGridEh1")->item(0, 0)->text() == QStringLiteral("干咳少痰") ? 0 : 1;
    picker.AddPhrase(dry);
    Find<QPushButton>(&picker, "BtnConfirm")->click();
    // The category's name came in through AddNodeText and the phrase through AddPhrase, joined by
    // a comma and a space. Confirming adds the line break at the end.
    EXPECT_EQ(picker.DictionaryText().toStdString(), "咳嗽， 干咳少痰\r\n");

    // A phrase with a quote deleted alone after the question.
    for (int r = 0; r < Find<QTableWidget>(w, "DBGridEhDynr")->rowCount(); ++r)
        if (Find<QTableWidget>(w, "DBGridEhDynr")->item(r, 0)->text() == QStringLiteral("it's dry"))
            Find<QTableWidget>(w, "DBGridEhDynr")->setCurrentCell(r, 0);
    // With the grid focused Delete removes the selected phrase. With the tree focused, as further
    // down, the same button removes the whole category.
    Find<QTableWidget>(w, "DBGridEhDynr")->setFocus();
    boxes.answer(IMessageBoxes::Yes);
    clickEnabled(Find<QToolButton>(w, "TBtnDelete"));
    EXPECT_EQ(shownTexts(), std::vector<std::string>{"您确定要删除短语\"it's dry\"？"});
    EXPECT_EQ(count("select count(*) from YS_BLDYNR where SYDXBH=1001"), 1);

    // Deleting the category takes its phrases along.
    tree(w)->setFocus();
    clickNode(tree(w), nodeNamed(tree(w), QStringLiteral("咳嗽")));
    boxes.answer(IMessageBoxes::Yes);
    clickEnabled(Find<QToolButton>(w, "TBtnDelete"));
    EXPECT_EQ(shownTexts(), (std::vector<std::string>{"您确定要删除短语类别\"咳嗽\"以及子短语和相关的短语？",
                                                      "短语类别\"咳嗽\"删除成功!"}));
    EXPECT_EQ(count("select count(*) from YS_BLDYNR where SYDXBH=1001"), 0);
    // The root remains as the doctor's only category row; it is not part of the deleted subtree.
    EXPECT_EQ(count("select count(*) from YS_BLDY00 where SYDXBH=1001"), 1);
}

TEST_F(RecordTemplateWindows, AMovedPhraseCategoryTakesItsPhrasesAlong)
{
    given("insert into YS_BLDY00 (DYBH00,SYDXBH,DYMC00,YXFW00) values ('1',101,'内科','1'),('101',101,'症状','1'),"
          "('102',101,'体征','1'),('10201',101,'肺部','1')");
    // The same code is used by departments 101 and 102. Moving the category in one department must
    // not recode the phrases of the other.
    given("insert into YS_BLDYNR (DYBH00,DYMC00,SYDXBH) values ('10201','湿啰音',101),('10201','别的科',102)");
    auto* w = open<TfrmYs_KsBldywh>();
    w->TreeDragDrop(nodeNamed(tree(w), QStringLiteral("肺部")), nodeNamed(tree(w), QStringLiteral("症状")));
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("短语\"肺部\"移动成功!"));
    // 肺部 leaves 102 and becomes the first child of 症状, so 10201 turns into 10101.
    EXPECT_EQ(cell("select DYBH00 from YS_BLDY00 where SYDXBH=101 and DYMC00='肺部'"), "10101");
    // Phrases are tied to their category only by its code and the owner, so they must be recoded
    // together with it; otherwise the moved category would come up empty.
    EXPECT_EQ(cell("select rtrim(DYBH00) from YS_BLDYNR where SYDXBH=101"), "10101");
    EXPECT_EQ(cell("select rtrim(DYBH00) from YS_BLDYNR where SYDXBH=102"), "10201");
    clickNode(tree(w), nodeNamed(tree(w), QStringLiteral("肺部")));
    ASSERT_EQ(Find<QTableWidget>(w, "DBGridEhDynr")->rowCount(), 1);
    EXPECT_EQ(Find<QTableWidget>(w, "DBGridEhDynr")->item(0, 0)->text().toStdString(), "湿啰音");
}

// ---- physical-exam items --------------------------------------------------------------------

TEST_F(RecordTemplateWindows, ExamItemsGrowToSevenLevelsAndTheExamDictionaryShowsBothTrees)
{
    auto* w = open<TfrmYs_QyTjxmwh>();
    // The hospital-wide items have owner 0 and the root code 2, and the root row is stored when
    // the window first opens.
    EXPECT_EQ(cell("select TJXMMC from XT_TJXM00 where KSBMBH=0 and TJXMBH='2'"), "一院体检项目");
    // Starts at 2 because the root is level 1. Enter saves each item and leaves it selected, so
    // the next one is added below it.
    for (int level = 2; level <= 7; ++level) {
        tree(w)->setFocus();
        addNamed(w, QStringLiteral("第%1级").arg(level));
        boxes.expectOne(IMessageBoxes::Information, QStringLiteral("体检项目\"第%1级\"增加成功!").arg(level));
    }
    clickEnabled(Find<QToolButton>(w, "TBtnAdd"));
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("记录体检项目深度最多为7级，不能增加！"));
    // The root's single digit and two digits for each of the six levels below give 13 digits, 2
    // followed by six times 01.
    EXPECT_EQ(cell("select TJXMBH from XT_TJXM00 where KSBMBH=0 and TJXMMC='第7级'"), "2010101010101");
    // The same member is used for the next window, so the first one is deleted here while window
    // still points to it.
    delete window.data();

    auto* d = open<TfrmYs_KsTjxmwh>();
    tree(d)->setFocus();
    addNamed(d, QStringLiteral("心脏"));
    boxes.take();
    // Root 1 and the first child 01 make 101. It equals the department number here only by chance;
    // KSBMBH and TJXMBH are independent.
    EXPECT_EQ(cell("select TJXMBH from XT_TJXM00 where KSBMBH=101 and TJXMMC='心脏'"), "101");

    TfrmYs_Tjzdyy picker;
    // The dictionary reads both owners, the department first and the hospital second, while each
    // maintenance window shows just one of the trees.
    ASSERT_EQ(Find<QTreeWidget>(&picker, "TrvwTjzd")->topLevelItemCount(), 2);
    EXPECT_EQ(Find<QTreeWidget>(&picker, "TrvwTjzd")->topLevelItem(0)->text(0).toStdString(), "内科体检项目");
    EXPECT_EQ(Find<QTreeWidget>(&picker, "TrvwTjzd")->topLevelItem(1)->text(0).toStdString(), "一院体检项目");
    picker.AddNodeText(nodeNamed(Find<QTreeWidget>(&picker, "TrvwTjzd"), QStringLiteral("心脏")));
    Find<QPushButton>(&picker, "BtnConfirm")->click();
    // An item chosen alone gives its name and a comma, without the line break the phrase
    // dictionary adds.
    EXPECT_EQ(picker.DictionaryText().toStdString(), "心脏，");

    // Deleting an item removes its subtree of this owner only.
    given("insert into XT_TJXM00 (TJXMBH,KSBMBH,TJXMMC) values ('101',102,'外科的心脏')");
    clickNode(tree(d), nodeNamed(tree(d), QStringLiteral("心脏")));
    boxes.answer(IMessageBoxes::Yes);
    clickEnabled(Find<QToolButton>(d, "TBtnDelete"));
    EXPECT_EQ(shownTexts(), (std::vector<std::string>{"您确定要删除记录体检项目\"心脏\"以及子体检项目和相关的体检项目？",
                                                      "体检项目\"心脏\"删除成功!"}));
    // The department keeps its root. Department 102 has an item with the same code 101, which the
    // next line expects untouched.
    EXPECT_EQ(count("select count(*) from XT_TJXM00 where KSBMBH=101"), 1);
    EXPECT_EQ(count("select count(*) from XT_TJXM00 where KSBMBH=102"), 1);
    // The hospital's root and the levels 2 to 7 added above make 7 rows.
    EXPECT_EQ(count("select count(*) from XT_TJXM00 where KSBMBH=0"), 7);
}

// An item added after a sibling was deleted comes last among its siblings, is the one the
// window selects, and a rename that follows renames it and no other; moved under another
// item it comes last there too.
TEST_F(RecordTemplateWindows, AnExamItemAddedAfterADeletedSiblingIsTheOneSelectedAndRenamed)
{
    auto* w = open<TfrmYs_QyTjxmwh>();
    // Selects the root each time, because the item saved before is still current and the next one
    // would otherwise go below it.
    const auto addUnderRoot = [&](const QString& name) {
        clickNode(tree(w), tree(w)->topLevelItem(0));
        addNamed(w, name);
        boxes.expectOne(IMessageBoxes::Information, QStringLiteral("体检项目\"%1\"增加成功!").arg(name));
    };
    // The three items get 201, 202 and 203; deleting 心率 then leaves a gap at 202.
    for (const char* name : {"血压", "心率", "体温"})
        addUnderRoot(QString::fromUtf8(name));
    clickNode(tree(w), nodeNamed(tree(w), QStringLiteral("心率")));
    boxes.answer(IMessageBoxes::Yes);
    clickEnabled(Find<QToolButton>(w, "TBtnDelete"));
    boxes.take();

    addUnderRoot(QStringLiteral("呼吸"));
    EXPECT_EQ(cell("select TJXMBH from XT_TJXM00 where KSBMBH=0 and TJXMMC='呼吸'"), "204")
        << "after its siblings, not the deleted sibling's 202";
    ASSERT_NE(tree(w)->currentItem(), nullptr);
    EXPECT_EQ(tree(w)->currentItem()->text(0).toStdString(), "呼吸");
    EXPECT_EQ(nameBox(w)->text().toStdString(), "呼吸");
    QTreeWidgetItem* root = tree(w)->topLevelItem(0);
    EXPECT_EQ(root->child(root->childCount() - 1)->text(0).toStdString(), "呼吸");

    // 修改 at once renames the item just added.
    clickEnabled(Find<QToolButton>(w, "TBtnEdit"));
    // No node is clicked before this rename. It acts on the item the window selected after the
    // add, so a selection on the wrong sibling would rename that one.
    nameBox(w)->selectAll();
    typeAsUser(nameBox(w), QStringLiteral("呼吸频率"));
    clickEnabled(Find<QToolButton>(w, "TBtnSave"));
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("体检项目\"呼吸频率\"修改成功!"));
    // A length of 3 picks the items directly below the root and leaves out the root 2 itself. The
    // list shows the new name and the untouched siblings at once.
    EXPECT_EQ(cell("select string_agg(TJXMBH || '=' || TJXMMC, ',' order by TJXMBH) from XT_TJXM00 "
                   "where KSBMBH=0 and length(TJXMBH)=3"),
              QString("201=血压,203=体温,204=呼吸频率"));

    // Deleted again, its code is not handed out again either; a moved item comes last.
    clickNode(tree(w), nodeNamed(tree(w), QStringLiteral("呼吸频率")));
    boxes.answer(IMessageBoxes::Yes);
    clickEnabled(Find<QToolButton>(w, "TBtnDelete"));
    boxes.take();
    addUnderRoot(QStringLiteral("脉搏"));
    // The highest code left is 203 after 204 was deleted, yet the next one is 205. The codes
    // already used are therefore not worked out from the remaining rows alone.
    EXPECT_EQ(cell("select TJXMBH from XT_TJXM00 where KSBMBH=0 and TJXMMC='脉搏'"), "205");
    clickNode(tree(w), nodeNamed(tree(w), QStringLiteral("血压")));
    addNamed(w, QStringLiteral("收缩压"));
    boxes.take();
    // The move is run through the database function itself. 血压 has code 201 and already has the
    // child 20101, so the item 205 moved below it becomes 20102.
    EXPECT_EQ(cell("select PZXJG00 from SP_YS_TJXMWH(0, '205', '201', '', '2', 'M', 1001, '0')"), "20102");
    // Undoes the move and closes the transaction the query opened, which TearDown's check for open
    // work would otherwise report.
    db.rollback();
}

// ---- a past visit's record -------------------------------------------------------------

TEST_F(RecordTemplateWindows, APastVisitIsFoundByRecordOrRegistrationNumberAndQuotedOfItsKindOnly)
{
    // Sets up one department and one patient with two visits. The visit of 1 December has a case
    // row marked as a first visit, that of 10 December only a diagnosis, so the dialog must cope
    // with a visit that has no case row.
    given("insert into BM_BMBM00 (BMBH00,BMMC00) values (97701,'测试内科')");
    given("insert into BM_BRXXB0 (BRID00,BRXM00,BRXB00,BRBLH0,FBBH00) values (97701,'钱七','男','T97701','1')");
    given("insert into SF_BRXXB0 (GHID00,GHH000,BRID00,JZKS00,GHRQ00) values (9770101,'T9770101',97701,97701,"
          "'20261201'),(9770102,'T9770102',97701,97701,'20261210')");
    given("insert into YS_BRBQB0 (BRBQID,GHID00,SFCZ00,ZS0000,SSY000,SZY000) values (9770101,9770101,'1','咽痛3天',"
          "16,10)");
    given("insert into YS_BRZDXX (ZDXXID,GHID00,ZZDBZ0,ZDMC00,SFXYZD) values (9770102,9770102,'3','高血压','1')");
    // These tables are outside clear(). The rollback comes first so that the deletes do not run in
    // a failed transaction; then the diagnosis and case rows go before the visits, the patient and
    // the department.
    auto cleanUp = [this] {
        db.rollback();
        db.exec("delete from YS_BRZDXX where ZDXXID=9770102");
        db.exec("delete from YS_BRBQB0 where BRBQID=9770101");
        db.exec("delete from SF_BRXXB0 where BRID00=97701");
        db.exec("delete from BM_BRXXB0 where BRID00=97701");
        db.exec("delete from BM_BMBM00 where BMBH00=97701");
        db.commit();
    };
    {
        TfrmYS_Jwblyy dialog;
        dialog.SetRecordPosition(0);
        dialog.SetRecordNumber(QStringLiteral("T97701"));
        // Nothing is searched until Enter.
        EXPECT_EQ(Find<QTableWidget>(&dialog, "DBGridEhGH")->rowCount(), 0);
        dialog.EditBLHKeyDown();
        // The age is empty because the inserted patient has no date of birth. The name of the fee
        // category is taken from the dialog's own box, so the test does not depend on what that
        // category is called.
        EXPECT_EQ(Find<QLineEdit>(&dialog, "EditBRXX")->text().toStdString(), "姓名:钱七 性别:男 年龄: 费别:" +
                                                              Find<QLineEdit>(&dialog, "EditBRFB")->text().toStdString());
        ASSERT_EQ(Find<QTableWidget>(&dialog, "DBGridEhGH")->rowCount(), 2);
        // The later visit has no case row: the first-visit page with its diagnosis only.
        EXPECT_EQ(Find<QTableWidget>(&dialog, "DBGridEhGH")->item(0, 0)->text().toStdString(), "T9770102");
        // The latest visit is listed first and selected. Without a case row there is nothing that
        // says follow-up, so the first-visit page is shown and its complaint stays empty.
        EXPECT_EQ(Find<QTabWidget>(&dialog, "PgConBl")->currentWidget(), Find<QWidget>(&dialog, "TsCz"));
        dialog.BtnConfirmClick();
        EXPECT_EQ(dialog.result(), 1);
        EXPECT_TRUE(dialog.PickedContent().complaint.isEmpty());
        ASSERT_EQ(dialog.PickedContent().western.size(), 1);
        EXPECT_EQ(dialog.PickedContent().western.first().ZDMC00.toStdString(), "高血压");

        // Choosing the other row is enough to load that visit: the content is read again without
        // searching for the patient a second time.
        Find<QTableWidget>(&dialog, "DBGridEhGH")->setCurrentCell(1, 0);
        const RecordContent earlier = dialog.PickedContent();
        EXPECT_EQ(earlier.complaint.toStdString(), "咽痛3天");
        EXPECT_EQ(earlier.vitals.SSY000.toStdString(), "16");
        EXPECT_EQ(earlier.vitals.SZY000.toStdString(), "10");

        // A follow-up record being written refuses a first-visit record.
        dialog.SetRecordPosition(1);
        // The earlier confirmation left the result at 1. It is reset so that the 0 checked below
        // comes from the refusal and not from a handler that did nothing to a stale value.
        dialog.setResult(0);
        dialog.BtnConfirmClick();
        boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("正在书写的是复诊病历，不能引用初诊病历模板"));
        EXPECT_EQ(dialog.result(), 0);
    }
    {
        // The patient by card: the record shown read-only in the record's own layout.
        TfrmYS_Jwblyy dialog;
        // Replaces the card device with a function that fills in the card's face number and the
        // patient id and reports success.
        dialog.SetCardReader([](QString& face, QString& patient) {
            face = QStringLiteral("F97701");
            patient = QStringLiteral("97701");
            return true;
        });
        dialog.TBtnReadICKClick();
        EXPECT_EQ(Find<QLineEdit>(&dialog, "EdtKh")->text().toStdString(), "F97701");
        // The card gives the patient id directly, so neither of the two number boxes has to be
        // filled for the search.
        EXPECT_EQ(dialog.PatientId().toStdString(), "97701");
        ASSERT_EQ(Find<QTableWidget>(&dialog, "DBGridEhGH")->rowCount(), 2);
        Find<QTableWidget>(&dialog, "DBGridEhGH")->setCurrentCell(1, 0);
        EXPECT_EQ(Find<QLineEdit>(&dialog, "REdtZs")->text().toStdString(), "咽痛3天");
        EXPECT_EQ(Find<QLineEdit>(&dialog, "UEdtSsy")->text().toStdString(), "16");
        EXPECT_EQ(Find<QLineEdit>(&dialog, "UEdtSzy")->text().toStdString(), "10");
        EXPECT_TRUE(Find<QLineEdit>(&dialog, "REdtZs")->isReadOnly());
        EXPECT_EQ(Find<QLineEdit>(&dialog, "EdtJzksmc")->text().toStdString(), "测试内科");
        // A card of nobody known here.
        dialog.SetCardReader([](QString& face, QString& patient) {
            face = QStringLiteral("F0");
            patient = QStringLiteral("99999999");
            return true;
        });
        dialog.TBtnReadICKClick();
        boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("此卡记录不存在,检查是否把卡插反或非本院卡！"));
        // An unknown card clears the patient found before, together with the list of visits, so
        // nothing of that patient can still be confirmed.
        EXPECT_TRUE(dialog.PatientId().isEmpty());
        EXPECT_EQ(Find<QTableWidget>(&dialog, "DBGridEhGH")->rowCount(), 0);
    }
    {
        TfrmYS_Jwblyy dialog;
        QTest::mouseClick(Find<QCheckBox>(&dialog, "ChkGhh"), Qt::LeftButton);
        // The two check boxes exclude each other: ticking the registration number takes the tick
        // from the record number.
        EXPECT_FALSE(Find<QCheckBox>(&dialog, "ChkBLH")->isChecked());
        Find<QLineEdit>(&dialog, "EditGHH")->setText(QStringLiteral("NOSUCH"));
        dialog.EditGHHKeyDown();
        boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("该挂号号不存在！"));
        EXPECT_EQ(Find<QTableWidget>(&dialog, "DBGridEhGH")->rowCount(), 0);
        Find<QLineEdit>(&dialog, "EditGHH")->setText(QStringLiteral("T9770101"));
        dialog.EditGHHKeyDown();
        EXPECT_EQ(dialog.PatientId().toStdString(), "97701");
        // The registration number belongs to one visit, but the search uses it only to find the
        // patient and then lists both visits.
        EXPECT_EQ(Find<QTableWidget>(&dialog, "DBGridEhGH")->rowCount(), 2);
        Find<QLineEdit>(&dialog, "EditBLH")->setText(QStringLiteral("NOSUCH"));
        dialog.EditBLHKeyDown();
        boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("该病历号病人不存在！"));
        EXPECT_TRUE(dialog.PatientId().isEmpty());
    }
    // Runs after the blocks above have closed their dialogs, so none of them still shows the rows
    // being deleted.
    cleanUp();
}

// Leaving the record-number box puts the found patient's number back into it; a search
// that finds nobody, by any key, leaves no earlier patient's number behind.
TEST_F(RecordTemplateWindows, ThePastVisitsRecordNumberBoxKeepsToThePatientFound)
{
    given("insert into BM_BRXXB0 (BRID00,BRXM00,BRXB00,BRBLH0,FBBH00) values (97702,'孙八','女','T97702','1')");
    given("insert into SF_BRXXB0 (GHID00,GHH000,BRID00,JZKS00,GHRQ00) values (9770201,'T9770201',97702,101,'20261201')");
    auto cleanUp = qScopeGuard([this] {
        db.rollback();
        db.exec("delete from SF_BRXXB0 where BRID00=97702");
        db.exec("delete from BM_BRXXB0 where BRID00=97702");
        db.commit();
    });
    TfrmYS_Jwblyy dialog;
    dialog.show();
    dialog.activateWindow();
    // Focus changes take effect only in the active window, and leaving the box is what this test
    // is about. Without the wait hasFocus() could be false however the dialog behaves.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    auto* number = Find<QLineEdit>(&dialog, "EditBLH");
    auto* card = Find<QLineEdit>(&dialog, "EdtKh");
    // Gives the number box the focus and moves it on to the card box, checking both steps, so a
    // test cannot pass because the box was never really left.
    const auto leave = [&] {
        number->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(number->hasFocus());
        card->setFocus(Qt::TabFocusReason);
        ASSERT_FALSE(number->hasFocus());
    };

    number->setText(QStringLiteral("T97702"));
    dialog.EditBLHKeyDown();
    ASSERT_EQ(dialog.PatientId().toStdString(), "97702");
    // Typed over but not searched: leaving the box puts the patient's number back.
    number->setText(QStringLiteral("T977"));
    leave();
    EXPECT_EQ(number->text().toStdString(), "T97702");

    // Every search that finds nobody empties the number of the patient shown before.
    const struct {
        const char* key;
        std::function<void()> search;
        const char* warning;
    } misses[] = {
        {"挂号号", [&] {
             QTest::mouseClick(Find<QCheckBox>(&dialog, "ChkGhh"), Qt::LeftButton);
             Find<QLineEdit>(&dialog, "EditGHH")->setText(QStringLiteral("NOSUCH"));
             dialog.EditGHHKeyDown();
             // Ticks the record number again after the search by registration number, since the
             // next round starts with a search by record number.
             QTest::mouseClick(Find<QCheckBox>(&dialog, "ChkBLH"), Qt::LeftButton);
         },
         "该挂号号不存在！"},
        {"卡", [&] {
             dialog.SetCardReader([](QString& face, QString& patient) {
                 face = QStringLiteral("F0");
                 patient = QStringLiteral("99999999");
                 return true;
             });
             dialog.TBtnReadICKClick();
         },
         "此卡记录不存在,检查是否把卡插反或非本院卡！"},
    };
    for (const auto& m : misses) {
        // Every round first finds the patient, so there is a number for the failed search to
        // remove. Without this the second round would begin with an empty box and prove nothing.
        number->setText(QStringLiteral("T97702"));
        dialog.EditBLHKeyDown();
        ASSERT_EQ(dialog.PatientId().toStdString(), "97702") << m.key;
        m.search();
        boxes.expectOne(IMessageBoxes::Warning, QString::fromUtf8(m.warning));
        EXPECT_TRUE(dialog.PatientId().isEmpty()) << m.key;
        // The number has to go along with the patient id; a number left in the box would look as
        // if it belonged to the failed search.
        EXPECT_TRUE(number->text().isEmpty()) << m.key;
    }
    // A number typed with nobody found is not kept either once the box is left.
    number->setText(QStringLiteral("T97702"));
    leave();
    // With no patient found there is no number to put back, so leaving the box empties it, in
    // contrast to the first half of the test, where T97702 returned.
    EXPECT_TRUE(number->text().isEmpty());
}

// The pickers show the record in its layout with their own captions: the blood pressure in
// KPa, the whole-record picker's laboratory label, the exam-item picker's headings; the
// maintenance window keeps the record page's.
TEST_F(RecordTemplateWindows, ThePickersShowTheirOwnCaptions)
{
    // Collects the captions of all labels in the window, on hidden pages too, which is why a unit
    // can be counted on both record pages at once.
    const auto labels = [](QWidget* w) {
        QStringList texts;
        for (QLabel* l : w->findChildren<QLabel*>())
            texts << l->text();
        return texts;
    };
    TfrmYS_Blwzmbyy whole;
    TfrmYS_Jwblyy past;
    auto* maintenance = open<TfrmYs_GrBlmbwh>();
    // The three windows share one layout and differ only in captions, so each case names the unit
    // and the auxiliary label expected there. Only the maintenance window uses mmHg.
    const struct {
        const char* window;
        QWidget* w;
        const char* unit;
        const char* auxiliary;
    } cases[] = {
        {"整体模板引用", &whole, "KPa", "实验\n室检\n查："},
        {"既往病历引用", &past, "KPa", "辅助\n检查："},
        {"整体模板维护", maintenance, "mmHg", "辅助\n检查："},
    };
    for (const auto& c : cases) {
        const QStringList shown = labels(c.w);
        // One unit label stands on the first-visit page and one on the follow-up page. A count of
        // 1 would mean that only one page was given the window's own caption.
        EXPECT_EQ(shown.count(QString::fromUtf8(c.unit)), 2) << c.window << ": both pages' blood pressure";
        // The other unit must not occur at all. The std::string makes this a comparison of the
        // text; two plain char pointers would be compared by address.
        EXPECT_EQ(shown.count(c.unit == std::string("KPa") ? QStringLiteral("mmHg") : QStringLiteral("KPa")), 0)
            << c.window;
        EXPECT_TRUE(shown.contains(QString::fromUtf8(c.auxiliary))) << c.window;
    }

    TfrmYs_Tjzdyy exam;
    EXPECT_EQ(Find<QTreeWidget>(&exam, "TrvwTjzd")->headerItem()->text(0).toStdString(), "体检项目字典");
    EXPECT_TRUE(labels(&exam).contains(QStringLiteral("体检内容")));
    EXPECT_TRUE(Find<QPushButton>(&exam, "BtnConfirm")->isDefault());
}

// ---- special characters ---------------------------------------------------------------------

TEST_F(RecordTemplateWindows, ThePaletteIsInsertedOnceThenOverwrittenAndThePickerShowsIt)
{
    {
        // The block ends the editor's life after saving, so the second editor further down can
        // only show what is in the table.
        TFrmYs_Tszfjwh editor;
        EXPECT_TRUE(Find<QTextEdit>(&editor, "PublicREdit")->toPlainText().isEmpty());
        Find<QTextEdit>(&editor, "PublicREdit")->setFocus();
        typeAsUser(Find<QTextEdit>(&editor, "PublicREdit"), QStringLiteral("①②③℃"));
        paletteSaveButton(editor)->click();
    }
    EXPECT_EQ(count("select count(*) from XT_TSZF00"), 1);
    // A second row with other content. The table should normally hold one, and this shows what
    // saving does when there are more.
    given("insert into XT_TSZF00 (ZFJ000) values ('old')");
    {
        TFrmYs_Tszfjwh editor;
        // The editor shows the row saved first and not the one just added.
        EXPECT_EQ(Find<QTextEdit>(&editor, "PublicREdit")->toPlainText().toStdString(), "①②③℃");
        QTextCursor c = Find<QTextEdit>(&editor, "PublicREdit")->textCursor();
        c.movePosition(QTextCursor::End);
        Find<QTextEdit>(&editor, "PublicREdit")->setTextCursor(c);
        typeAsUser(Find<QTextEdit>(&editor, "PublicREdit"), QStringLiteral("±"));
        paletteSaveButton(editor)->click();
    }
    EXPECT_EQ(count("select count(*) from XT_TSZF00"), 2);
    // Still two rows, but only one distinct content: saving over an existing palette updates every
    // row and inserts none, so it no longer matters which row is read.
    EXPECT_EQ(count("select count(distinct ZFJ000) from XT_TSZF00"), 1);
    TfrmYs_Tszfyy picker;
    EXPECT_EQ(Find<QTextEdit>(&picker, "PublicREdit")->toPlainText().toStdString(), "①②③℃±");
}


// 另存为 of the palette window writes the palette to a file as rich text and leaves the
// table alone. A name typed without an extension becomes .rtf; a file that exists is asked
// about by its name with Yes, No and Cancel, and only Yes writes over it.
TEST_F(RecordTemplateWindows, ThePalettesSaveAsWritesAFileAndAsksBeforeOverwritingIt)
{
    TFrmYs_Tszfjwh editor;
    auto* edit = Find<QTextEdit>(&editor, "PublicREdit");
    edit->setFocus();
    typeAsUser(edit, QStringLiteral("①②③"));
    const QString file = dir.filePath(QStringLiteral("特殊字符.rtf"));
    // Reads the file anew on each call and gives an empty array when it cannot be opened, so a
    // file that was not written fails the check of its first bytes.
    const auto content = [&file] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // Scripts the file dialog before the click that opens it. The name is captured by value, as
    // the script runs later, inside the click.
    const auto saveAs = [&](const QString& typed) {
        dialogs.expect(QStringLiteral("SaveDialog"), [typed](QWidget* d) {
            static_cast<QFileDialog*>(d)->selectFile(typed);
            return int(QDialog::Accepted);
        });
        Find<QToolButton>(&editor, "SaveAsButton")->click();
    };
    saveAs(dir.filePath(QStringLiteral("特殊字符")));
    EXPECT_EQ(boxes.pending(), 0u) << "a new file is not asked about";
    // Kept as the reference for the overwrite cases: as long as the file equals these bytes,
    // nothing has been written over it.
    const QByteArray first = content();
    ASSERT_TRUE(first.startsWith("{\\rtf")) << "written as rich text under the name with .rtf";
    QTextDocument back;
    LoadStoredRtf(back, first);
    EXPECT_EQ(back.toPlainText().toStdString(), "①②③");
    // Writing the file counts as saving, so the document is no longer marked as modified although
    // the table was not written.
    EXPECT_FALSE(edit->document()->isModified());

    // Changes the text so that a second write gives other bytes; with the same text an overwrite
    // could not be told from a refusal.
    typeAsUser(edit, QStringLiteral("±"));
    // Yes has to come last. Cancel and No must leave the first bytes in place, and once Yes has
    // replaced them the comparison with first would no longer tell anything for the others.
    struct Case {
        IMessageBoxes::Answer answer;
        bool written;
    } cases[] = {{IMessageBoxes::Cancel, false}, {IMessageBoxes::No, false}, {IMessageBoxes::Yes, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.answer);
        boxes.answer(k.answer);
        saveAs(file);
        // The question names the file without its folder. The returned box is kept to check that
        // Cancel was offered besides Yes and No.
        const auto asked = boxes.expectOne(IMessageBoxes::Question, QStringLiteral("确认覆盖 特殊字符.rtf"));
        EXPECT_TRUE(asked.withCancel) << "Yes, No and Cancel";
        // Both directions are checked with one comparison: the content has to differ from the
        // first version after Yes and be equal to it after Cancel and No.
        EXPECT_EQ(content() != first, k.written);
    }
    LoadStoredRtf(back, content());
    EXPECT_EQ(back.toPlainText().toStdString(), "①②③±");
    EXPECT_EQ(count("select count(*) from XT_TSZF00"), 0) << "the database is not touched";
}

}  // namespace
