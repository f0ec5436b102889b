// The ICD picker "国际疾病标准分类码ICD-10": its settings, search statements and chapter
// tree, and the dialog driven as a doctor drives it.
#include "DiagnosisFixture.h"
#include "common/WsParams.h"
#include "core_ui/ModalDialogs.h"
#include "record/IcdPicker.h"
#include "widgets/InputEditBDE.h"
#include "record/TfrmICDBM.h"
#include "support/FindWidget.h"
#include "support/UserTyping.h"

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Covers the pure rules without a dialog or database, hence TEST and not the fixture.
TEST(IcdPickerRules, UserSettingsChooseFieldDirectionAndLimit)
{
    // Each column also carries values that must fall back. A limit that is empty, not a number or
    // zero gives 30 rows; a direction other than "Y" or "N", the empty one included, gives WQPP.
    // The last row has an unknown field name, which gives BM while its direction and limit are
    // still honoured.
    const struct {
        const char* field;
        const char* direction;
        const char* limit;
        IcdField expectedField;
        IcdDirection expectedDirection;
        int expectedLimit;
    } cases[] = {
        {"五笔码", "Y", "20", IcdField::WB, IcdDirection::XHPP, 20},
        {"编码", "N", "", IcdField::BM, IcdDirection::QHPP, 30},
        {"名称", "X", "50", IcdField::MC, IcdDirection::WQPP, 50},
        {"拼音码", "", "abc", IcdField::PY, IcdDirection::WQPP, 30},
        {"所有", "Y", "0", IcdField::ALL, IcdDirection::XHPP, 30},
        {"笔画", "Y", "30", IcdField::BM, IcdDirection::XHPP, 30},  // none of the five: the code
    };
    for (const auto& c : cases) {
        const IcdSearchSettings s =
            IcdSearchSettingsOf(QString::fromUtf8(c.field), LetterOf<LookupMatch>(QString::fromUtf8(c.direction)), QString::fromUtf8(c.limit));
        EXPECT_EQ(s.field, c.expectedField) << c.field;
        EXPECT_EQ(s.direction, c.expectedDirection) << c.direction;
        EXPECT_EQ(s.rowLimit, c.expectedLimit) << c.limit;
    }
    // Six steps over five fields, so that the last caption shows the wrap from 所有 back to 编码. The
    // directions below do the same with four steps over three.
    QStringList cycle;
    IcdField f = IcdField::BM;
    for (int i = 0; i < 6; ++i, f = NextIcdField(f))
        cycle << IcdFieldCaption(f);
    EXPECT_EQ(cycle.join(u' ').toStdString(), "编码 名称 拼音 五笔 所有 编码");
    QStringList directions;
    IcdDirection d = IcdDirection::XHPP;
    for (int i = 0; i < 4; ++i, d = NextIcdDirection(d))
        directions << IcdDirectionCaption(d);
    EXPECT_EQ(directions.join(u' ').toStdString(), "向后 前后 完全 向后");
    // The pattern puts a percent sign before, between and after the characters, so "ab" matches
    // any text holding an a and later a b. The Chinese sample shows that the split goes by
    // character and not by UTF-8 byte.
    EXPECT_EQ(MakeWholeFuzzyPattern(QStringLiteral("ab")), QStringLiteral("%a%b%"));
    EXPECT_EQ(MakeWholeFuzzyPattern(QStringLiteral("高血")), QStringLiteral("%高%血%"));
}

// Each entry hangs under the nearest entry of the current path whose code begins its own.
TEST(IcdPickerRules, ChapterTreeFollowsTheCodes)
{
    // The rows are out of order on purpose: 010001 comes before its parent 010, so the builder has
    // to order them before it can hang one under another.
    const QList<IcdChapter> rows{
        {QStringLiteral("010001"), QStringLiteral("J00-J06"), QStringLiteral("0")},
        {QStringLiteral("009"), QStringLiteral("I00-I99"), QStringLiteral("0")},
        {QStringLiteral("009003"), QStringLiteral("I10-I15"), QStringLiteral("0")},
        {QStringLiteral("010"), QStringLiteral("J00-J99"), QStringLiteral("0")},
        {QStringLiteral("009004"), QStringLiteral("I20-I25"), QStringLiteral("0")},
        {QStringLiteral("009004001"), QStringLiteral("I20"), QStringLiteral("0")},
        {QStringLiteral("011002001"), QStringLiteral("K25"), QStringLiteral("0")},  // its block is not read
        {QStringLiteral("9a"), QStringLiteral("自定义"), QStringLiteral("1")},
    };
    const QList<IcdTreeNode> tree = BuildIcdChapterTree(rows);
    QStringList shape;
    // Writes each node as its code, "<" and its parent's code, or "-" for a root. The parent is an
    // index into the same list, negative for a root, so reordering the list afterwards would break
    // the links.
    for (const IcdTreeNode& n : tree)
        shape << n.entry.code + u'<' + (n.parent < 0 ? QStringLiteral("-") : tree[n.parent].entry.code);
    // 009004001 hangs under 009004 and not directly under 009, since the longest matching prefix
    // wins. 011002001 becomes a root because neither 011 nor 011002 was among the rows; it must
    // not slip under 010, which merely precedes it. The code "9a" comes out in upper case.
    EXPECT_EQ(shape.join(u' ').toStdString(),
              "009<- 009003<009 009004<009 009004001<009004 010<- 010001<010 011002001<- 9A<-");
}

class IcdPickerTest : public DiagnosisFixture {
protected:
    // Runs a statement and keeps the order of its rows, so the expected strings check the sorting
    // as well as the selection.
    QStringList codes(const SqlStatement& st)
    {
        QStringList out;
        for (const IcdRow& r : ReadIcdRows(db, st))
            out << r.ICD900;
        return out;
    }
    // Reads the codes from column 0 of the grid's model, in the order the doctor sees them.
    QStringList gridCodes(TfrmICDBM& d)
    {
        QStringList out;
        const QAbstractItemModel* m = Find<QTableView>(&d, "DBGridEhICD")->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 0).data().toString();
        return out;
    }
    // Searches at every depth, since blocks sit below their chapters, and needs the whole title as
    // shown. Returns null when nothing matches and the first item when several do.
    static QTreeWidgetItem* node(TfrmICDBM& d, const QString& title)
    {
        const auto found = Find<QTreeWidget>(&d, "fcTreeViewICD")->findItems(title, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
};

TEST_F(IcdPickerTest, SearchesByFieldDirectionAndScope)
{
    // Scope 0 searches the whole dictionary, 1 the list of department 101 and 2 the list of doctor
    // 1001. As an example of WQPP, "高心" becomes %高%心%, which fits 高血压性心脏病 but not 高血压, so I11.9
    // comes back alone. The rows with % and _ would return far more than T31.1 if those characters
    // reached LIKE unescaped.
    const struct {
        int scope;
        IcdField field;
        IcdDirection direction;
        const char* text;
        int limit;
        const char* expected;
    } cases[] = {
        {0, IcdField::PY, IcdDirection::XHPP, "GXY", 30, "I10 I11.9"},             // initials in lower case
        {0, IcdField::BM, IcdDirection::XHPP, "i1", 30, "I10 I11.9"},              // codes in upper case
        {0, IcdField::MC, IcdDirection::QHPP, "血压", 30, "I10 I11.9"},
        {0, IcdField::MC, IcdDirection::WQPP, "高心", 30, "I11.9"},
        {0, IcdField::PY, IcdDirection::WQPP, "xzb", 30, "I11.9 I25.1"},          // in PYSM00 order
        {0, IcdField::ALL, IcdDirection::XHPP, "I2", 30, "I25.1 I20.9"},           // the code, ordered by pinyin
        {0, IcdField::ALL, IcdDirection::QHPP, "感", 30, "J06.9 J11.1"},           // the name
        {0, IcdField::MC, IcdDirection::QHPP, "%", 30, "T31.1"},                   // a typed % is a percent sign
        {0, IcdField::MC, IcdDirection::QHPP, "10%_", 30, "T31.1"},
        {0, IcdField::MC, IcdDirection::WQPP, "_", 30, "T31.1"},
        {0, IcdField::PY, IcdDirection::XHPP, "", 3, "A16.2 J18.9 I10"},          // nothing typed: all, cut
        {2, IcdField::PY, IcdDirection::XHPP, "", 30, "I10 J06.9"},                // the doctor's list
        {1, IcdField::PY, IcdDirection::XHPP, "", 30, "A16.2 I20.9"},              // the department's
        {1, IcdField::PY, IcdDirection::XHPP, "gxy", 30, ""},
    };
    for (const auto& c : cases) {
        IcdSearchSettings s;
        s.field = c.field;
        s.direction = c.direction;
        s.rowLimit = c.limit;
        // The doctor and the department are passed in every case; the scope decides which of them
        // counts.
        EXPECT_EQ(codes(BuildIcdSearch(c.scope, s, QString::fromUtf8(c.text), 1001, 101)).join(u' ').toStdString(),
                  c.expected)
            << c.text << " scope " << c.scope;
        // With the source's search tags the same rows come back (the tags only choose
        // the candidates the LIKE decides on).
        const QStringList tagged = LookupTaggedFields(db, IcdSourceView(c.scope));
        const SqlStatement withTags = BuildIcdSearch(c.scope, s, QString::fromUtf8(c.text), 1001, 101, tagged);
        EXPECT_EQ(codes(withTags).join(u' ').toStdString(), c.expected) << c.text << " by tags";
        // The tag function is expected in the SQL just when the text may match away from the
        // start, the scope is the whole dictionary and something was typed. So "血压" with QHPP uses
        // it, while "GXY" with XHPP and the searches in the personal lists do not. The test on
        // *c.text is false for the empty string.
        const bool anywhere = c.direction != IcdDirection::XHPP && c.scope == 0 && *c.text;
        EXPECT_EQ(withTags.sql.contains(QStringLiteral("SF_XT_JSBQ")), anywhere) << c.text;
    }
}

TEST_F(IcdPickerTest, ChapterRowsAndTheirDiseases)
{
    // The codes are sorted here because this test is about which chapters are read, not about
    // their order.
    auto chapterCodes = [&](int scope) {
        QStringList out;
        for (const IcdChapter& c : ReadIcdChapters(db, scope, 1001, 101))
            out << c.code;
        out.sort();
        return out.join(u' ').toStdString();
    };
    // Scope 0 returns all ten seeded nodes, including 019, and 900, which has no code range of its
    // own.
    EXPECT_EQ(chapterCodes(0), "001 001002 009 009003 009004 010 010001 010002 019 900");
    // The nodes that hold a common diagnosis: the doctor's I10 and J06.9, the department's
    // I20.9 and A16.2.
    EXPECT_EQ(chapterCodes(2), "009 009003 010 010001 900");
    // I20.9 brings in block 009004 with its chapter 009, and A16.2 brings in 001002 with 001.
    // Class 900 is absent because it lists just I10 and J06.9, neither of which the department
    // has.
    EXPECT_EQ(chapterCodes(1), "001 001002 009 009004");

    // Builds a bare node from code and flag with an empty title. The flag tells the two kinds
    // apart: "0" selects diseases by the node's ICD range, "1" by the codes listed for the class.
    auto diseases = [&](int scope, const char* code, const char* flag) {
        const IcdChapter node{QString::fromLatin1(code), QString(), QString::fromLatin1(flag)};
        return codes(BuildChapterDiseases(db, scope, node, 1001, 101)).join(u' ').toStdString();
    };
    EXPECT_EQ(diseases(0, "009003", "0"), "I10 I11.9");
    // A chapter takes in the diseases of all its blocks: I10 and I11.9 from I10-I15, I20.9 and
    // I25.1 from I20-I25.
    EXPECT_EQ(diseases(0, "009", "0"), "I10 I11.9 I20.9 I25.1");
    EXPECT_EQ(diseases(0, "900", "1"), "I10 J06.9") << "a class of the hospital's own lists its codes";
    EXPECT_EQ(diseases(2, "009", "0"), "I10") << "the doctor's list only";
    EXPECT_EQ(diseases(0, "019", "0"), "T31.1");
}

// A doctor types "gxy", sees 高血压 first and takes it with Enter.
TEST_F(IcdPickerTest, PinyinInitialsFindHypertensionAndEnterTakesIt)
{
    // The settings must be in place before the dialog is constructed: the captions and the scope
    // button are checked right after it, before it is shown.
    WsParams.FZSRF0 = QStringLiteral("拼音码");
    WsParams.IPTDRT = LookupMatch::FromStart;
    WsParams.YS_ZDCYZD = '0';
    TfrmICDBM d(db, 1001, 101);
    EXPECT_EQ(d.windowTitle().toStdString(), "国际疾病标准分类码ICD-10");
    EXPECT_EQ(Find<QToolButton>(&d, "TlBtnInputField")->text().toStdString(), "拼音");
    EXPECT_EQ(Find<QToolButton>(&d, "TlBtnPPFX")->text().toStdString(), "向后");
    EXPECT_TRUE(d.ScopeButton(0)->isChecked());
    EXPECT_EQ(Find<QTreeWidget>(&d, "fcTreeViewICD")->topLevelItemCount(), 5) << "three chapters, the injuries and the hospital's class";
    // The handler is registered before RunModal, which does not return until the dialog closes.
    // The checks inside run while the dialog is open, which the focus check depends on.
    dialogs.expect(QStringLiteral("frmICDBM"), [&](QWidget*) {
        EXPECT_EQ(d.focusWidget(), Find<QLineEdit>(&d, "IedtFind")) << "the search edit takes the focus";
        typeAsUser(Find<QLineEdit>(&d, "IedtFind"), QStringLiteral("gxy"));
        // The initials of 高血压 are gxy and those of 高血压性心脏病 begin with gxy, so a search from the
        // start finds both.
        EXPECT_EQ(gridCodes(d).join(u' ').toStdString(), "I10 I11.9");
        EXPECT_EQ(Find<QTableView>(&d, "DBGridEhICD")->model()->index(0, 1).data().toString().toStdString(), "高血压");
        QTest::keyClick(Find<QLineEdit>(&d, "IedtFind"), Qt::Key_Down);
        EXPECT_EQ(Find<QTableView>(&d, "DBGridEhICD")->currentIndex().row(), 1) << "Down in the edit moves the grid";
        // Goes back to row 0, so that Enter takes I10; without this step it would take I11.9.
        QTest::keyClick(Find<QLineEdit>(&d, "IedtFind"), Qt::Key_Up);
        QTest::keyClick(Find<QLineEdit>(&d, "IedtFind"), Qt::Key_Return);
        return d.result();
    });
    EXPECT_EQ(RunModal(&d), int(QDialog::Accepted));
    // The choice is read after the dialog has closed, so it has to outlive the modal run.
    EXPECT_EQ(d.GetSelectedName().toStdString(), "高血压");
    EXPECT_EQ(d.GetSelectedICD().toStdString(), "I10");
    EXPECT_EQ(d.GetSelectedInfectiousFlag().toStdString(), "0");
}

// The start text searches when the dialog shows, unless it holds a blank; a code prefix
// finds the disease; Space takes the row; 退出 leaves no choice.
TEST_F(IcdPickerTest, StartTextCodePrefixBlankSpaceAndExit)
{
    WsParams.FZSRF0 = QStringLiteral("编码");
    WsParams.IPTDRT = LookupMatch::FromStart;
    TfrmICDBM d(db, 1001, 101);
    // Set before the dialog is shown; the handler then finds the text in the edit with the cursor
    // behind its four characters, ready for more typing.
    d.SetSearchText(QStringLiteral("I1 0"));
    dialogs.expect(QStringLiteral("frmICDBM"), [&](QWidget*) {
        EXPECT_EQ(Find<QLineEdit>(&d, "IedtFind")->text().toStdString(), "I1 0");
        EXPECT_EQ(Find<QLineEdit>(&d, "IedtFind")->cursorPosition(), 4);
        EXPECT_TRUE(gridCodes(d).isEmpty()) << "a blank in the text searches nothing";
        // Selecting everything makes the typing replace the old text. Otherwise the edit would
        // hold "I1 0I10", whose blank keeps the search from running.
        Find<QLineEdit>(&d, "IedtFind")->selectAll();
        typeAsUser(Find<QLineEdit>(&d, "IedtFind"), QStringLiteral("I10"));
        EXPECT_EQ(gridCodes(d).join(u' ').toStdString(), "I10");
        // Space in the search edit accepts the current row and so cannot be used to type a blank
        // there.
        QTest::keyClick(Find<QLineEdit>(&d, "IedtFind"), Qt::Key_Space);
        return d.result();
    });
    EXPECT_EQ(RunModal(&d), int(QDialog::Accepted));
    EXPECT_EQ(d.GetSelectedICD().toStdString(), "I10");

    // Shown again (the encounter keeps one instance): 退出 leaves code and name empty.
    d.SetSearchText(QString());
    dialogs.expect(QStringLiteral("frmICDBM"), [&](QWidget*) {
        // Nine is the number of seeded diseases, which shows that the earlier search for I10 no
        // longer limits the list.
        EXPECT_EQ(gridCodes(d).size(), 9) << "an empty text lists the scope";
        QTest::mouseClick(Find<QToolButton>(&d, "btnclear"), Qt::LeftButton);
        return d.result();
    });
    // Leaving by the button also ends with Accepted. A caller must therefore look at whether the
    // code and name are empty, not at the dialog result, to know if a disease was chosen.
    EXPECT_EQ(RunModal(&d), int(QDialog::Accepted));
    EXPECT_TRUE(d.GetSelectedName().isEmpty());
    EXPECT_TRUE(d.GetSelectedICD().isEmpty());
    // The current row is A16.2, seeded with flag 1. Unlike name and code, the flag is not cleared
    // on exit, so it means something only together with a code that is not empty.
    EXPECT_EQ(d.GetSelectedInfectiousFlag().toStdString(), "1") << "the flag still answers for the current row";
}

// The chapter tree narrows the list; the scope switches the tree, and choosing the scope
// already chosen rebuilds nothing.
TEST_F(IcdPickerTest, ChapterTreeNarrowsAndScopeSwitchesTheTree)
{
    WsParams.FZSRF0 = QStringLiteral("拼音码");
    WsParams.YS_ZDCYZD = '0';
    TfrmICDBM d(db, 1001, 101);
    dialogs.expect(QStringLiteral("frmICDBM"), [&](QWidget*) {
        QTreeWidgetItem* block = node(d, QStringLiteral("I10-I15 高血压性疾病"));
        EXPECT_NE(block, nullptr);
        // EXPECT_NE does not stop the handler, and an ASSERT cannot be used in a lambda that
        // returns a value, so the null case leaves by hand before the pointer is used.
        if (!block)
            return int(QDialog::Rejected);
        EXPECT_EQ(block->parent()->text(0).toStdString(), "I00-I99 循环系统疾病");
        // The item has to be visible before the click: scrolling to it also opens its collapsed
        // parents, and visualItemRect gives a usable position only for an item on display.
        Find<QTreeWidget>(&d, "fcTreeViewICD")->scrollToItem(block);
        // The click goes to the viewport because that widget receives the mouse events of an item
        // view, and visualItemRect is in its coordinates.
        QTest::mouseClick(Find<QTreeWidget>(&d, "fcTreeViewICD")->viewport(), Qt::LeftButton, {},
                          Find<QTreeWidget>(&d, "fcTreeViewICD")->visualItemRect(block).center());
        EXPECT_EQ(gridCodes(d).join(u' ').toStdString(), "I10 I11.9");
        // This class has no ICD range, so its title is the bare name, without the code prefix the
        // other nodes show.
        QTreeWidgetItem* own = node(d, QStringLiteral("门诊常见病"));
        d.ShowChapterDiseases(own);
        EXPECT_EQ(gridCodes(d).join(u' ').toStdString(), "I10 J06.9");
        // A red row for an infectious disease.
        d.SearchDiseases();
        const QAbstractItemModel* m = Find<QTableView>(&d, "DBGridEhICD")->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            // Compares both ways: A16.2 and J11.1, seeded with flags 1 and 3, must be red and the
            // other rows must not be. A row without a foreground brush reads as black, hence not
            // red.
            const bool red = m->index(r, 1).data(Qt::ForegroundRole).value<QBrush>().color() == QColor(Qt::red);
            EXPECT_EQ(red, m->index(r, 0).data().toString() == QStringLiteral("A16.2") ||
                               m->index(r, 0).data().toString() == QStringLiteral("J11.1"))
                << m->index(r, 0).data().toString().toStdString();
        }

        // 医生: the doctor's chapters and diseases.
        QTest::mouseClick(d.ScopeButton(2), Qt::LeftButton);
        EXPECT_EQ(d.LastScope(), 2);
        EXPECT_EQ(d.ChapterCodes().join(u' ').toStdString(), "009 009003 010 010001 900");
        EXPECT_EQ(gridCodes(d).join(u' ').toStdString(), "I10 J06.9");
        // The item's address serves as a mark: if a second click on the same scope rebuilt the
        // tree, this item would be replaced. The pointer is compared and not dereferenced.
        QTreeWidgetItem* first = Find<QTreeWidget>(&d, "fcTreeViewICD")->topLevelItem(0);
        QTest::mouseClick(d.ScopeButton(2), Qt::LeftButton);
        EXPECT_EQ(Find<QTreeWidget>(&d, "fcTreeViewICD")->topLevelItem(0), first) << "the same scope again rebuilds nothing";
        // Escape ends like the exit button, with Accepted and an empty name.
        QTest::keyClick(Find<QLineEdit>(&d, "IedtFind"), Qt::Key_Escape);
        return d.result();
    });
    EXPECT_EQ(RunModal(&d), int(QDialog::Accepted));
    EXPECT_TRUE(d.GetSelectedName().isEmpty());
}

TEST_F(IcdPickerTest, ButtonsCycleFieldAndDirectionAndSearchAgain)
{
    WsParams.FZSRF0 = QStringLiteral("编码");
    WsParams.IPTDRT = LookupMatch::FromStart;
    TfrmICDBM d(db, 1001, 101);
    // The text stays the same through the whole test, so each change in the grid comes from a new
    // field or direction and proves that the switch searched again.
    d.SetSearchText(QStringLiteral("感"));
    dialogs.expect(QStringLiteral("frmICDBM"), [&](QWidget*) {
        EXPECT_TRUE(gridCodes(d).isEmpty()) << "no code begins with 感";
        QTest::mouseClick(Find<QToolButton>(&d, "TlBtnInputField"), Qt::LeftButton);
        EXPECT_EQ(Find<QToolButton>(&d, "TlBtnInputField")->text().toStdString(), "名称");
        EXPECT_TRUE(gridCodes(d).isEmpty()) << "no name begins with 感";
        QTest::mouseClick(Find<QToolButton>(&d, "TlBtnPPFX"), Qt::LeftButton);
        EXPECT_EQ(Find<QToolButton>(&d, "TlBtnPPFX")->text().toStdString(), "前后");
        // Both names hold 感 in the middle, which is why the name field found nothing until the
        // direction changed from 向后 to 前后.
        EXPECT_EQ(gridCodes(d).join(u' ').toStdString(), "J06.9 J11.1");
        // Two clicks lead from 前后 over 完全 back to 向后.
        QTest::mouseClick(Find<QToolButton>(&d, "TlBtnPPFX"), Qt::LeftButton);
        QTest::mouseClick(Find<QToolButton>(&d, "TlBtnPPFX"), Qt::LeftButton);
        EXPECT_EQ(Find<QToolButton>(&d, "TlBtnPPFX")->text().toStdString(), "向后");
        // Action 4 is the fifth field, 所有. The menu jumps straight to it, and the button caption
        // and the check mark must both follow.
        Find<QMenu>(&d, "PopupMenuField")->actions().at(4)->trigger();
        EXPECT_EQ(Find<QToolButton>(&d, "TlBtnInputField")->text().toStdString(), "所有");
        EXPECT_TRUE(Find<QMenu>(&d, "PopupMenuField")->actions().at(4)->isChecked());
        // The keys the hints name: Ctrl+M the next field, Ctrl+P the next direction.
        QTest::keyClick(Find<QLineEdit>(&d, "IedtFind"), Qt::Key_M, Qt::ControlModifier);
        EXPECT_EQ(Find<QToolButton>(&d, "TlBtnInputField")->text().toStdString(), "编码");
        QTest::keyClick(Find<QLineEdit>(&d, "IedtFind"), Qt::Key_P, Qt::ControlModifier);
        EXPECT_EQ(Find<QToolButton>(&d, "TlBtnPPFX")->text().toStdString(), "前后");
        EXPECT_TRUE(gridCodes(d).isEmpty()) << "no code holds 感";
        QTest::keyClick(Find<QLineEdit>(&d, "IedtFind"), Qt::Key_M, Qt::ControlModifier);
        EXPECT_EQ(gridCodes(d).join(u' ').toStdString(), "J06.9 J11.1") << "the name holds it";
        // Enter is sent to the grid itself here, not to the search edit, and must accept the
        // dialog as well.
        QTest::keyClick(Find<QTableView>(&d, "DBGridEhICD"), Qt::Key_Return);
        return d.result();
    });
    EXPECT_EQ(RunModal(&d), int(QDialog::Accepted));
}

}  // namespace
