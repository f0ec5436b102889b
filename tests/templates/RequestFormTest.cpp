// Request forms and their templates: the report control's documents, the request-form
// editor driven as a doctor uses it, the kinds window, the three template trees and the
// picker and save-as window over them, against the test database. A stored form is read
// back and compared byte for byte with the file the control wrote.
#include "common/StoredDocument.h"
#include "login/ProgramSettings.h"
#include "common/WsParams.h"
#include "core/ProgramFolder.h"
#include "login/Session.h"
#include "support/FindWidget.h"
#include "support/DataModuleSuite.h"
#include "support/ScriptedDialogs.h"
#include "support/ShownWindows.h"
#include "support/TestLogin.h"
#include "support/TestMainFrame.h"
#include "support/UserTyping.h"
#include "templates/CategoryTree.h"
#include "templates/ReportControl.h"
#include "templates/RequestFormEditor.h"
#include "templates/RequestFormKinds.h"
#include "templates/RequestFormTemplates.h"
#include "widgets/CodeTree.h"

#include <QApplication>
#include <QFile>
#include <QDir>
#include <QStandardPaths>
#include <QFileDialog>
#include <QListWidget>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include "widgets/GridFilter.h"
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

// A blank form of the ultrasound kind: a title, placeholders, two named fields and a
// field holding a placeholder.
const char* const kBlankForm =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<form>\n"
    "<p align=\"center\"><r b=\"1\" size=\"16\">{医院名称}超声检查申请单</r></p>\n"
    "<p>姓名：{姓名}  性别：{性别}  再次：{姓名}</p>\n"
    "<p>检查项目：<f name=\"检查项目\"></f> 部位：<f name=\"检查部位\"></f></p>\n"
    "<p>临床诊断：<f name=\"临床诊断\">{临床诊断}</f></p>\n"
    "<p>病史：<f name=\"病史\"></f></p>\n"
    "</form>\n";

// Returns the file's whole content, or the text <missing> when it cannot be opened, so a
// comparison with an expected document shows at once that the file was absent and does not mistake
// it for an empty one.
QByteArray RftFile(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Replaces the file's content with the given bytes as they are, without any text conversion. The
// file is closed when f goes out of scope, so the content is complete for whoever reads it next.
// The ASSERT leaves this helper only; the calling test goes on, with the failure recorded.
void RftWrite(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Brings a plain document into the form the database column holds. CompressStream works in place,
// so it gets a copy and the caller's bytes stay as they were for later comparison.
QByteArray Stored(const QByteArray& document)
{
    QByteArray s = document;
    CompressStream(s, StoreDefault);
    return s;
}

// The reverse of Stored(), for values read back from the database. A value that cannot be expanded
// is recorded as a failure but the function still returns, so the caller's comparison also runs
// and shows what was there.
QByteArray Expanded(const QVariant& stored)
{
    QByteArray doc;
    EXPECT_TRUE(ExpandStoredDocument(stored.toByteArray(), doc));
    return doc;
}

// The caret into the Occurrence-th field named Name, as a click there would put it.
void CaretIntoField(TBrimoReport* report, const QString& name)
{
    // Taken before the search just for the failure message, so that a field that is not found is
    // reported together with the text that was searched.
    const QString text = report->Document()->toPlainText();
    QTextEdit* e = report->Editor();
    QTextCursor c(report->Document());
    // Asks the control itself at each position, from the start, so the first field of that name is
    // the one found. characterCount() includes the final paragraph end: a document holding "new"
    // counts 4, the loop tries 0 to 2, and p + 1 is at most 3, still a valid position.
    for (int p = 0; p < report->Document()->characterCount() - 1; ++p) {
        c.setPosition(p);
        e->setTextCursor(c);
        if (report->GetCurrentFieldName() == name) {
            // The caret ends one position beyond the first one at which the control reported the
            // field, not at that position itself.
            c.setPosition(p + 1);
            e->setTextCursor(c);
            return;
        }
    }
    // The caret stays at the last position tried and the test continues, so a check that follows
    // this failure may fail as a consequence of it.
    ADD_FAILURE() << "no field " << name.toStdString() << " in " << text.toStdString();
}

// Gives each test empty form and template tables, a logged-in doctor, a work folder inside the
// test's own directory and a PDF file as print target. A test starts from that state, opens its
// window through the member named window and leaves the clearing up to TearDown().
class RequestFormSuite : public DataModuleSuite {
protected:
    // The base class comes first because the steps after it use the test directory and the
    // database. The hospital's short name set here turns up in the tree tests as the first part of
    // the hospital root, 一院申请单模板.
    void SetUp() override
    {
        DataModuleSuite::SetUp();
        ResetWsParams();
        LogInDoctor();
        Login().HospitalShortName = QStringLiteral("一院");
        // The trailing slash is needed: work() appends the file name directly, so work("a.XML")
        // gives the directory followed by /Templet/a.XML.
        Program().TemplateDir = dir.path() + QStringLiteral("/Templet/");
        QDir().mkpath(Program().TemplateDir);
        // Directs prints into the test directory. The test of the default print files takes this
        // setting away again with an empty name.
        TBrimoReport::SetPrintOutput(dir.path() + QStringLiteral("/form.pdf"));
        clear();
    }
    // The check for open work has to run before clear(), whose rollback would end a transaction
    // the test had left open and so hide it.
    void TearDown() override
    {
        CheckNoOpenWork();
        // If the test has deleted its window already, the QPointer is null and this delete does
        // nothing.
        delete window.data();
        // Objects released with deleteLater() go when an event loop handles their event, and none
        // runs at this point. Sending the event here makes them go while the database and the base
        // class's setup still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        clear();
        TBrimoReport::SetPrintOutput({});
        DataModuleSuite::TearDown();
    }
    // Runs before and after each test, so a run that broke off earlier does not disturb the next
    // one. The rollback comes first: without it, half-finished changes of a test would be
    // committed together with the deletes.
    void clear()
    {
        db.rollback();
        db.exec("delete from YS_SQDMB0");
        db.exec("delete from YS_MBXJBH");
        db.exec("delete from YS_SQDGS0");
        db.commit();
    }
    // Commits at once, so the rows are settled before the window under test reads them, and a
    // rollback during the test cannot take them away.
    void given(const QString& sql, const QVariantList& values = {})
    {
        db.exec({sql, values});
        db.commit();
    }
    // Gives an empty string both for a null value and for no row at all, and cuts blanks at both
    // ends so that padding in a column does not matter in a comparison. A test that must tell null
    // from empty asks db.scalar() directly.
    QString cell(const QString& sql, const QVariantList& values = {})
    {
        const QVariant v = db.scalar({sql, values});
        return v.isValid() && !v.isNull() ? v.toString().trimmed() : QString();
    }
    int count(const QString& sql, const QVariantList& values = {}) { return db.scalar({sql, values}).toInt(); }
    // Two kinds in use (12 ultrasound with its blank form, 5 radiology with a plain one)
    // and one out of use.
    void givenKinds()
    {
        // The ids fix the row order the tests rely on: sorted by key, radiology (5) is row 0, the
        // kind out of use (7) row 1 and ultrasound (12) row 2. Padded to three digits they are
        // also the middle of the template numbers, 12 becoming 012. The two documents are bound to
        // the question marks in the order of the rows.
        given("insert into YS_SQDGS0 (SQDID0, SQDH00, SQDMC0, SQDNR0, SYBZ00) values (12, 1, '超声检查申请单', ?, 'Y'), "
              "(5, 2, '放射检查申请单', ?, 'Y'), (7, 3, '停用申请单', null, 'N')",
              {Stored(kBlankForm), Stored("<form><p>放射 {姓名}</p></form>")});
    }
    QString work(const char* name) const { return Program().TemplateDir + QString::fromUtf8(name); }
    static TRequestFormVars vars()
    {
        // Makes a recognisable value for each placeholder by cutting off the braces and adding 值,
        // so {性别} becomes 性别值. The kind id 12 ties the editor to the ultrasound kind, which is why
        // the picker and the save-as window show that kind's branches alone.
        TRequestFormVars v;
        v.KindId = QStringLiteral("12");
        for (const QString& p : RequestFormPlaceholders())
            v.Values << qMakePair(p, p.mid(1, p.size() - 2) + QStringLiteral("值"));
        // The pairs are bound by reference, so the assignments change the list itself. A key that
        // is not among the placeholders is simply not met, and nothing is added for it.
        for (auto& [key, value] : v.Values) {
            if (key == QStringLiteral("{姓名}"))
                value = QStringLiteral("陈明");
            // The two lists are separated by a comma and three blanks. The tests compare the
            // filled fields with exactly this text, so the blanks must come through filling,
            // saving and reading back.
            if (key == QStringLiteral("{检查项目}"))
                value = QStringLiteral("腹部B超,   甲状腺B超");
            if (key == QStringLiteral("{检查部位}"))
                value = QStringLiteral("腹部,   颈部");
        }
        return v;
    }
    // Searches the levels below the roots too and returns the first match, or null if there is
    // none. The same kind name can stand under several roots; a test that needs the one under a
    // later root has to reach it through topLevelItem().
    static QTreeWidgetItem* nodeNamed(QTreeWidget* tree, const QString& name)
    {
        const auto found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    // Uses a real mouse click, so the tree's own selection handling runs as it does for a user.
    // Scrolling comes first because the rectangle of a node out of view lies outside the viewport
    // and the click would miss it. The last check makes sure the click really landed on the node.
    static void clickNode(QTreeWidget* tree, QTreeWidgetItem* node)
    {
        ASSERT_NE(node, nullptr);
        tree->scrollToItem(node);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
        ASSERT_EQ(tree->currentItem(), node);
    }
    // Flattens the tree from top to bottom, with one dash for each level: a root is "name", a kind
    // below it "-name" and a template below that "--name". One comparison then covers order,
    // nesting and completeness.
    static QStringList treeTexts(QTreeWidget* tree)
    {
        QStringList out;
        // A std::function because the lambda calls itself; a variable declared with auto could not
        // be named inside its own initialiser.
        std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* n, int depth) {
            out << QString(depth, u'-') + n->text(0);
            for (int i = 0; i < n->childCount(); ++i)
                walk(n->child(i), depth + 1);
        };
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            walk(tree->topLevelItem(i), 0);
        return out;
    }
    // The editor on a file, shown as its caller shows it.
    TfrmYS_XMLSQD* openEditor(const QString& file, bool fill, bool editable, const QString& design = {})
    {
        // The caller's settings are made before show(), the same order the unattended test keeps
        // before it calls FormShow(). The window is noted in the member first, so TearDown()
        // deletes it even when the test breaks off. A second call replaces that note, so a test
        // opening two editors must delete the first itself.
        auto* e = new TfrmYS_XMLSQD;
        window = e;
        e->SetFormVars(vars());
        e->SetFileName(file);
        e->SetFillPatientData(fill);
        e->SetEditable(editable);
        e->DropDownDesign = design;
        e->resize(900, 600);
        e->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(e));
        return e;
    }

    // The window TearDown() has to delete. It holds one window at a time and turns null by itself
    // when that window is deleted.
    QPointer<QWidget> window;
};

// ---- the report control ---------------------------------------------------------------------

TEST_F(RequestFormSuite, ADocumentIsWrittenCanonicallyAndReadsBackByteForByte)
{
    // The constant must stay in exactly the form the writer produces, down to line ends and
    // attribute order. Other tests compare stored documents with its bytes, so a merely equivalent
    // spelling would break them as well.
    QTextDocument doc;
    ASSERT_TRUE(ReadReportDocument(kBlankForm, doc));
    const QByteArray once = WriteReportDocument(doc);
    EXPECT_EQ(once.toStdString(), std::string(kBlankForm)) << "the blank form is already in the written form";
    QTextDocument again;
    ASSERT_TRUE(ReadReportDocument(once, again));
    EXPECT_EQ(WriteReportDocument(again), once);

    // Formatting, a drop-down definition, a line break and markup characters survive.
    TBrimoReport report;
    RftWrite(work("a.XML"), kBlankForm);
    ASSERT_TRUE(report.LoadFromFile(work("a.XML")));
    // The value has the characters that mean something in markup, < > and &, and a line break, so
    // it comes back unchanged only if writer and reader treat both the same way.
    EXPECT_TRUE(report.SetFieldValue("病史", "咳嗽<两周>\n& 发热", 1, false));
    // With the last argument true the text becomes the field's drop-down definition and not its
    // value: in the file it stands in the choices attribute while the field itself stays empty.
    EXPECT_TRUE(report.SetFieldValue("检查部位", "<<左||右>>", 1, true));
    ASSERT_TRUE(report.SaveToFile(work("b.XML"), 0));
    const QByteArray written = RftFile(work("b.XML"));
    EXPECT_TRUE(written.contains("<f name=\"检查部位\" choices=\"&lt;&lt;左||右&gt;&gt;\"></f>")) << written.toStdString();
    TBrimoReport reread;
    ASSERT_TRUE(reread.LoadFromFile(work("b.XML")));
    EXPECT_EQ(reread.GetFieldValue("病史", 1), "咳嗽<两周>\n& 发热");
    // Writing, reading and writing again must give the same bytes. Otherwise a form would change
    // just by being opened and saved.
    ASSERT_TRUE(reread.SaveToFile(work("c.XML"), 0));
    EXPECT_EQ(RftFile(work("c.XML")), written);
    QTextCursor title(reread.Document()->begin());
    // charFormat() describes the character before the cursor, so after one step to the right it is
    // the format of the title's first character.
    title.movePosition(QTextCursor::NextCharacter);
    // The mask leaves the horizontal centring bit alone, so other alignment flags on the paragraph
    // do not matter.
    EXPECT_EQ(reread.Document()->begin().blockFormat().alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    EXPECT_EQ(title.charFormat().fontPointSize(), 16);
    EXPECT_GE(title.charFormat().fontWeight(), QFont::Bold);

    // Files that are not forms: plain text is read as paragraphs, broken markup is refused.
    TBrimoReport plain;
    // No markup at all is accepted: each line becomes a paragraph. The unclosed form further down
    // is refused and does not fall back to being read as plain text.
    RftWrite(work("p.XML"), "第一行\n第二行");
    ASSERT_TRUE(plain.LoadFromFile(work("p.XML")));
    EXPECT_EQ(plain.PlainText(), "第一行\n第二行");
    RftWrite(work("x.XML"), "<form><p>未完");
    EXPECT_FALSE(plain.LoadFromFile(work("x.XML")));
    EXPECT_EQ(plain.PlainText(), "第一行\n第二行") << "a file that cannot be read leaves the document shown";
    // An empty file is a valid, empty document. The control still shows the two lines from before,
    // so the empty text proves that the load replaced them.
    RftWrite(work("e.XML"), "");
    ASSERT_TRUE(plain.LoadFromFile(work("e.XML")));
    EXPECT_EQ(plain.PlainText(), "");
}

TEST_F(RequestFormSuite, FieldsAreFoundByNameAndOccurrenceAndReplacementsKeepThem)
{
    // The name 部位 stands twice, to check that occurrences are counted from 1 in document order.
    // The placeholder stands twice in the text and once inside a field, to check that a
    // replacement reaches both places.
    RftWrite(work("a.XML"),
             "<form><p><f name=\"部位\">左</f>和<f name=\"部位\">右</f>，{姓名}与{姓名}</p><p><f name=\"备注\">{姓名}</f></p></form>");
    TBrimoReport report;
    ASSERT_TRUE(report.LoadFromFile(work("a.XML")));
    EXPECT_EQ(report.GetFieldValue("部位", 1), "左");
    EXPECT_EQ(report.GetFieldValue("部位", 2), "右");
    // An occurrence that does not exist gives an empty string, the same as an empty field. The
    // result of SetFieldValue is what tells the two apart.
    EXPECT_EQ(report.GetFieldValue("部位", 3), "");
    EXPECT_FALSE(report.SetFieldValue("部位", "x", 3, false)) << "no third occurrence";
    // One call replaces the three occurrences, and the result says whether there was something to
    // replace.
    EXPECT_TRUE(report.ReplaceText("{姓名}", "陈明"));
    EXPECT_EQ(report.PlainText(), "左和右，陈明与陈明\n陈明");
    EXPECT_EQ(report.GetFieldValue("备注", 1), "陈明") << "the replacement stays in its field";
    EXPECT_FALSE(report.ReplaceText("{姓名}", "x")) << "nothing left to replace";
    // Removing the whole content must not remove the field: the next lines see it empty and then
    // fill it again.
    EXPECT_TRUE(report.ReplaceText("陈明", ""));
    EXPECT_EQ(report.GetFieldValue("备注", 1), "");
    EXPECT_TRUE(report.SetFieldValue("备注", "又一次", 1, false)) << "an emptied field is still there";
    EXPECT_TRUE(report.SetFieldValue("部位", "双侧", 2, false));
    EXPECT_EQ(report.PlainText(), "左和双侧，与\n又一次");

    // The caret in the second "部位" names it and its occurrence; outside a field nothing.
    QTextCursor c(report.Document());
    // Counted from 0 before 左, position 2 is in front of 双侧 and position 3 between its two
    // characters.
    c.setPosition(3);  // inside "双侧"
    report.Editor()->setTextCursor(c);
    EXPECT_EQ(report.GetCurrentFieldName(), "部位");
    // The index counts from 1 and fits SetFieldValue and GetFieldValue, so 2 is the second 部位.
    // Outside a field it is 0, which is no valid occurrence.
    EXPECT_EQ(report.GetCurrentFieldIndex(), 2);
    c.setPosition(6);  // in "，与"
    report.Editor()->setTextCursor(c);
    EXPECT_EQ(report.GetCurrentFieldName(), "");
    EXPECT_EQ(report.GetCurrentFieldIndex(), 0);

    // Printing without a printer writes the pages to the PDF file.
    QFile::remove(TBrimoReport::PrintOutput());
    // The file was removed just before, so the size checked next can only come from this call.
    EXPECT_TRUE(report.PrintDocument(-1));
    EXPECT_GT(QFileInfo(TBrimoReport::PrintOutput()).size(), 0);
}

// ---- the editor -------------------------------------------------------------------------------

TEST_F(RequestFormSuite, TheEditorFillsTheFormEditsItAndSavesItIntoItsFile)
{
    // The file name is the patient, two underscores and the examination, in the manner of the
    // caption used by the print test.
    RftWrite(work("陈明__腹部B超.XML"), kBlankForm);
    auto* e = openEditor(work("陈明__腹部B超.XML"), true, true);
    TBrimoReport* r = Find<TBrimoReport>(e, "BrimoReport1");
    EXPECT_TRUE(r->PlainText().startsWith("医院名称值超声检查申请单\n姓名：陈明  性别：性别值  再次：陈明\n"))
        << r->PlainText().toStdString();
    // The blank form has no placeholder in this field. It is filled because the field's name, put
    // in braces, is a placeholder with a value. The field 临床诊断 instead gets its value through the
    // placeholder it contains.
    EXPECT_EQ(r->GetFieldValue("检查项目", 1), "腹部B超,   甲状腺B超");
    EXPECT_EQ(r->GetFieldValue("检查部位", 1), "腹部,   颈部");
    EXPECT_EQ(r->GetFieldValue("临床诊断", 1), "临床诊断值");
    EXPECT_TRUE(Find<QAbstractButton>(e, "BtnYY")->isVisible()) << "引用 in fill mode";
    EXPECT_TRUE(Find<QAbstractButton>(e, "BtnEdit")->isEnabled());
    // The editor opens for reading even when it may edit: saving becomes possible after BtnEdit
    // has been pressed.
    EXPECT_FALSE(Find<QAbstractButton>(e, "BtnSave")->isEnabled());
    EXPECT_FALSE(Find<QWidget>(e, "Panel1")->isVisible());
    EXPECT_FALSE(r->EditMode());

    // Quoting a phrase appends it to the field at the caret.
    clickEnabled(Find<QAbstractButton>(e, "BtnEdit"));
    EXPECT_TRUE(r->EditMode());
    // The caret must be in place before the phrase window opens, since the quoted text goes to the
    // field in which the caret stands.
    CaretIntoField(r, "病史");
    // The script has to be registered before the click. The dialog runs inside that click, which
    // returns once the dialog is closed.
    dialogs.expect("TfrmYs_Dyzdyy", [](QWidget* d) {
        auto* text = ScriptedDialogs::child<QTextEdit>(d, "REdtDynr");
        text->setPlainText(QStringLiteral("反复咳嗽"));
        QTest::mouseClick(ScriptedDialogs::child<QPushButton>(d, "BtnConfirm"), Qt::LeftButton);
        return QDialog::Accepted;
    });
    clickEnabled(Find<QAbstractButton>(e, "BtnYY"));
    // The quoted phrase arrives with a line break after it, so a second one would start on its own
    // line. The break belongs to the value and is found again after saving.
    EXPECT_EQ(r->GetFieldValue("病史", 1), "反复咳嗽\n");
    ASSERT_FALSE(e->Saved());
    clickEnabled(Find<QAbstractButton>(e, "BtnSave"));
    EXPECT_TRUE(e->Saved());
    EXPECT_FALSE(Find<QAbstractButton>(e, "BtnSave")->isEnabled());
    // These bytes are the reference for the two cases below in which the file must stay untouched,
    // cancelling and closing with No.
    const QByteArray saved = RftFile(work("陈明__腹部B超.XML"));
    TBrimoReport reread;
    ASSERT_TRUE(reread.LoadFromFile(work("陈明__腹部B超.XML")));
    EXPECT_EQ(reread.GetFieldValue("病史", 1), "反复咳嗽\n");
    EXPECT_EQ(reread.GetFieldValue("检查项目", 1), "腹部B超,   甲状腺B超");

    // Cancel reloads the file and fills it again; what was typed since is gone.
    clickEnabled(Find<QAbstractButton>(e, "BtnEdit"));
    r->Editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(r->Editor(), "xyz");
    clickEnabled(Find<QAbstractButton>(e, "BtnCancel"));
    EXPECT_FALSE(r->PlainText().contains("xyz"));
    EXPECT_EQ(RftFile(work("陈明__腹部B超.XML")), saved);

    // Closing while editing asks; No leaves the file as it was.
    clickEnabled(Find<QAbstractButton>(e, "BtnEdit"));
    QTest::keyClicks(r->Editor(), "abc");
    // The answer is queued first because the question is asked during the click on the exit
    // button.
    boxes.answer(IMessageBoxes::No);
    clickEnabled(Find<QAbstractButton>(e, "TBtnExit"));
    boxes.expectOne(IMessageBoxes::Question, "是否要保存?");
    EXPECT_EQ(RftFile(work("陈明__腹部B超.XML")), saved);
    EXPECT_TRUE(e->Saved()) << "saved once, it stays saved";
}

// Follows the editor through three uses that differ in their flags: browsing with neither filling
// nor editing, saving a copy under a typed name, and an editor opened without a file name.
TEST_F(RequestFormSuite, BrowsingAnEmptyNameAndTheQuestionOnClosing)
{
    // A browse call: nothing but save-as-file and print.
    RftWrite(work("f.XML"), "<form><p>已填写 {姓名}</p></form>");
    auto* e = openEditor(work("f.XML"), false, false);
    EXPECT_FALSE(Find<QAbstractButton>(e, "BtnEdit")->isEnabled());
    for (QAbstractButton* b : {Find<QAbstractButton>(e, "btnOpen"), Find<QAbstractButton>(e, "BtnSave"),
                                Find<QAbstractButton>(e, "BtnCancel")})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_FALSE(Find<QAbstractButton>(e, "BtnYY")->isVisible());
    EXPECT_EQ(Find<TBrimoReport>(e, "BrimoReport1")->PlainText(), "已填写 {姓名}") << "no fill";
    // A bare name gets .XML added, and .xml in small letters is accepted as it is. The third name
    // stays unchanged although it does not end in .XML, so the rule is not a plain test of the
    // last four characters.
    const struct {
        const char* typed;
        const char* written;
    } names[] = {{"abc", "abc.XML"}, {"abc.xml", "abc.xml"}, {"x.XMLs", "x.XMLs"}};
    for (const auto& n : names) {
        // The script captures n by reference. That holds because it runs during the click in the
        // same pass of the loop.
        dialogs.expect("SaveDialog1", [&](QWidget* d) {
            static_cast<QFileDialog*>(d)->selectFile(dir.path() + "/" + QString::fromUtf8(n.typed));
            return QDialog::Accepted;
        });
        QTest::mouseClick(Find<QAbstractButton>(e, "TBtnSaveAs"), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_TRUE(QFileInfo(dir.path() + "/" + QString::fromUtf8(n.written)).isFile()) << n.written;
    }
    // Removing the file first makes its existence afterwards proof of this print.
    QFile::remove(TBrimoReport::PrintOutput());
    clickEnabled(Find<QAbstractButton>(e, "TBtnPrint"));
    EXPECT_TRUE(QFileInfo(TBrimoReport::PrintOutput()).isFile());
    // Outside fill mode "另存为模板" goes as soon as the menu opens.
    EXPECT_TRUE(Find<QAction>(e, "MenuItem2")->isVisible());
    Find<QMenu>(e, "PmenuLC")->popup(e->mapToGlobal(QPoint(10, 10)));
    EXPECT_FALSE(Find<QAction>(e, "MenuItem2")->isVisible());
    // Closed again so that the menu is not still open when the exit button is clicked.
    Find<QMenu>(e, "PmenuLC")->close();
    clickEnabled(Find<QAbstractButton>(e, "TBtnExit"));
    EXPECT_FALSE(e->Saved());
    // Needed before the next openEditor(), which points the member window at the new editor;
    // TearDown() would then not know of this one.
    delete e;

    // No file: an empty document, saved into the work folder's SQDNR0.XML; closing while
    // editing asks and Yes saves.
    QFile::remove(work("SQDNR0.XML"));
    e = openEditor({}, false, true);
    EXPECT_EQ(Find<TBrimoReport>(e, "BrimoReport1")->PlainText(), "");
    clickEnabled(Find<QAbstractButton>(e, "BtnEdit"));
    QTest::keyClicks(Find<TBrimoReport>(e, "BrimoReport1")->Editor(), "new");
    boxes.answer(IMessageBoxes::Yes);
    clickEnabled(Find<QAbstractButton>(e, "TBtnExit"));
    boxes.expectOne(IMessageBoxes::Question, "是否要保存?");
    EXPECT_TRUE(e->Saved());
    TBrimoReport reread;
    ASSERT_TRUE(reread.LoadFromFile(work("SQDNR0.XML")));
    EXPECT_EQ(reread.PlainText(), "new");
}

// Drives the editor without a window: the settings are made as usual, then FormShow() and
// FormActivate() are called by hand in the order in which a shown window would run them. After
// both calls the form is filled and written.
TEST_F(RequestFormSuite, TheUnattendedSaveFillsAndSavesWithoutShowing)
{
    RftWrite(work("u.XML"), kBlankForm);
    TfrmYS_XMLSQD e;
    e.SetSilentSave(true);
    e.SetFormVars(vars());
    e.SetFillPatientData(true);
    e.SetFileName(work("u.XML"));
    e.SetEditable(true);
    e.FormShow();
    e.FormActivate();
    EXPECT_FALSE(e.isVisible());
    EXPECT_TRUE(e.Saved());
    TBrimoReport reread;
    ASSERT_TRUE(reread.LoadFromFile(work("u.XML")));
    // No opening brace left means that each placeholder of the blank form found a value, including
    // the repeated one and the one inside a field.
    EXPECT_FALSE(reread.PlainText().contains(u'{')) << reread.PlainText().toStdString();
    EXPECT_EQ(reread.GetFieldValue("检查项目", 1), "腹部B超,   甲状腺B超");
    EXPECT_EQ(reread.GetFieldValue("检查部位", 1), "腹部,   颈部");
}

TEST_F(RequestFormSuite, AFormWhoseFileCannotBeWrittenIsToldUnsavedAndStaysInEditing)
{
    RftWrite(work("锁定.XML"), kBlankForm);
    auto* e = openEditor(work("锁定.XML"), true, true);
    clickEnabled(Find<QAbstractButton>(e, "BtnEdit"));
    CaretIntoField(Find<TBrimoReport>(e, "BrimoReport1"), "病史");
    QTest::keyClicks(Find<TBrimoReport>(e, "BrimoReport1")->Editor(), "abc");
    // Another program holds the name meanwhile: the file cannot be written.
    ASSERT_TRUE(QFile::remove(work("锁定.XML")));
    // A directory under the same name makes writing fail whatever rights the test runs with, which
    // a write-protected file would not do.
    ASSERT_TRUE(QDir().mkdir(work("锁定.XML")));
    // The message shows the path as the platform writes it, so the expected text needs the same
    // conversion.
    const QString told = QStringLiteral("申请单文件") + QDir::toNativeSeparators(work("锁定.XML")) +
                         QStringLiteral("写入失败，没有保存！");
    clickEnabled(Find<QAbstractButton>(e, "BtnSave"));
    boxes.expectOne(IMessageBoxes::Error, told);
    EXPECT_FALSE(e->Saved()) << "the caller stores nothing";
    EXPECT_TRUE(Find<QAbstractButton>(e, "BtnSave")->isEnabled()) << "still editing";
    EXPECT_TRUE(Find<TBrimoReport>(e, "BrimoReport1")->EditMode());
    EXPECT_EQ(Find<TBrimoReport>(e, "BrimoReport1")->GetFieldValue("病史", 1), "abc");
    // Closing and saving fails again: the window stays open with the edits.
    boxes.answer(IMessageBoxes::Yes);
    clickEnabled(Find<QAbstractButton>(e, "TBtnExit"));
    const auto closing = boxes.take();
    // An ASSERT, since the next lines take both entries. Yes on closing tries the save, the save
    // fails, and so the error follows the question in the same click.
    ASSERT_EQ(closing.size(), 2u);
    EXPECT_EQ(closing[0].text, "是否要保存?");
    EXPECT_EQ(closing[1].text, told);
    EXPECT_TRUE(e->isVisible());
    EXPECT_FALSE(e->Saved());
    // Once the file can be written the same edits are saved.
    ASSERT_TRUE(QDir().rmdir(work("锁定.XML")));
    // The obstacle is gone but nothing has been typed again, so the text found in the file comes
    // from the edits the editor kept through two failed saves.
    clickEnabled(Find<QAbstractButton>(e, "BtnSave"));
    EXPECT_TRUE(e->Saved());
    TBrimoReport reread;
    ASSERT_TRUE(reread.LoadFromFile(work("锁定.XML")));
    EXPECT_EQ(reread.GetFieldValue("病史", 1), "abc");

    // The unattended save of a form it cannot write reports no save.
    ASSERT_TRUE(QDir().mkdir(work("无法写.XML")));
    // The same setup as the unattended save that succeeds, with a directory in the way of the
    // file. No window is shown, yet the error is still told and Saved() stays false.
    TfrmYS_XMLSQD silent;
    silent.SetSilentSave(true);
    silent.SetFormVars(vars());
    silent.SetFillPatientData(true);
    silent.SetFileName(work("无法写.XML"));
    silent.SetEditable(true);
    silent.FormShow();
    silent.FormActivate();
    boxes.expectOne(IMessageBoxes::Error, QStringLiteral("申请单文件") + QDir::toNativeSeparators(work("无法写.XML")) +
                                              QStringLiteral("写入失败，没有保存！"));
    EXPECT_FALSE(silent.Saved());
    // The directory is empty, so rmdir can remove it and the name is free again.
    QDir().rmdir(work("无法写.XML"));
}

// Without a printer each print of a form is a new file of the program's print files (in
// the user's documents folder),
// named by the form's caption (patient and item) and the visit's registration number, and
// the main window names it; a print that could not be written is told, never a success.
TEST_F(RequestFormSuite, AFormPrintedWithoutAPrinterIsANewNamedFileAndAFailedPrintIsTold)
{
    // The whole test depends on this: with a default printer the form would go to paper and no
    // file would appear.
    ASSERT_TRUE(QPrinterInfo::defaultPrinter().isNull()) << "the test machine has no printer";
    // Stands in for the main window and records what is written to its panels, which is how the
    // file names told to the user are read back below.
    TestMainFrame frame;
    // Takes away the fixed file set in SetUp(), so the program chooses folder and name itself.
    TBrimoReport::SetPrintOutput({});
    RftWrite(work("陈明__腹部B超.XML"), kBlankForm);
    auto* e = openEditor(work("陈明__腹部B超.XML"), true, true);
    e->setWindowTitle(QStringLiteral("陈明__腹部B超"));
    // The program's print files are in the user's documents folder.
    const QDir prints(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    // Caption, registration number, then a part that differs from print to print. 门诊号值 is the
    // value vars() makes for the placeholder {门诊号}.
    const QStringList pattern{QStringLiteral("陈明__腹部B超_门诊号值_*.pdf")};
    // The count of two further down holds if no such file is there beforehand.
    ASSERT_TRUE(prints.entryList(pattern, QDir::Files).isEmpty());

    clickEnabled(Find<QAbstractButton>(e, "TBtnPrint"));
    clickEnabled(Find<QAbstractButton>(e, "TBtnPrint"));
    EXPECT_EQ(boxes.pending(), 0u);
    const QStringList files = prints.entryList(pattern, QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 2) << "the second print writes over nothing";
    for (const QString& f : files)
        EXPECT_GT(QFileInfo(prints.filePath(f)).size(), 0) << f.toStdString();
    const QStringList told = frame.writesTo(MainPanel::Hint);
    ASSERT_EQ(told.size(), 2);
    EXPECT_NE(told[0], told[1]);
    for (const QString& t : told) {
        ASSERT_TRUE(t.startsWith(QStringLiteral("已打印到文件："))) << t.toStdString();
        // The text in front of the path, 已打印到文件：, is seven characters long, so mid(7) leaves the
        // path alone. It is converted back from the platform's separators before it is used.
        EXPECT_TRUE(QFileInfo(QDir::fromNativeSeparators(t.mid(7))).isFile()) << t.toStdString();
        EXPECT_EQ(QFileInfo(QDir::fromNativeSeparators(t.mid(7))).absolutePath(), prints.absolutePath());
    }

    // A file that cannot be written: told as a failed print, no file named.
    const QString nowhere = dir.path() + QStringLiteral("/没有的文件夹/form.pdf");
    // The folder in this path does not exist, so the PDF cannot be created.
    TBrimoReport::SetPrintOutput(nowhere);
    clickEnabled(Find<QAbstractButton>(e, "TBtnPrint"));
    boxes.expectOne(IMessageBoxes::Error, QStringLiteral("打印时出错！打印没有完成: ") + nowhere);
    // Still the two hints of the successful prints: the failed one adds none.
    EXPECT_EQ(frame.writesTo(MainPanel::Hint).size(), 2);
    EXPECT_FALSE(QFileInfo::exists(nowhere));

    // An older file of the name set does not count as this print.
    TBrimoReport::SetPrintOutput(dir.path() + QStringLiteral("/form.pdf"));
    // With an old file already there, checking that the file exists would prove nothing. The
    // content has to change from "old" to something that starts with %PDF.
    RftWrite(dir.path() + QStringLiteral("/form.pdf"), "old");
    clickEnabled(Find<QAbstractButton>(e, "TBtnPrint"));
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_TRUE(RftFile(dir.path() + QStringLiteral("/form.pdf")).startsWith("%PDF"));
}

TEST_F(RequestFormSuite, AChoiceBoxOffersTheListOfItsDictionaryFile)
{
    // The dictionary lies in the work folder, where the editor looks for the file named in the
    // field. The second list is there to show that items of other lists are not offered.
    QFile dictionary(work("BMZDMS.xml"));
    ASSERT_TRUE(dictionary.open(QIODevice::WriteOnly));
    dictionary.write("<dictionary><list name=\"部位\"><item>头部</item><item>胸部</item><item>腹部</item></list>"
                     "<list name=\"其它\"><item>无关</item></list></dictionary>");
    dictionary.close();
    // Unescaped, the definition reads <<BMZDMS.xml:部位>>, a file name and the list to take from it.
    // A definition with items separated by || carries its choices itself and gives a menu in place
    // of this window.
    RftWrite(work("choice.XML"),
             "<form><p>部位：<f name=\"检查部位\" choices=\"&lt;&lt;BMZDMS.xml:部位&gt;&gt;\">胸部</f></p></form>");
    auto* e = openEditor(work("choice.XML"), false, true);
    clickEnabled(Find<QAbstractButton>(e, "BtnEdit"));
    CaretIntoField(Find<TBrimoReport>(e, "BrimoReport1"), "检查部位");
    dialogs.expect("frmChoiceBox", [](QWidget* d) {
        auto* list = ScriptedDialogs::child<QListWidget>(d, "LstChoices");
        auto* filter = ScriptedDialogs::child<QLineEdit>(d, "EdtFilter");
        EXPECT_EQ(d->windowTitle(), "部位");
        EXPECT_EQ(list->count(), 3);
        EXPECT_EQ(list->currentItem()->text(), "胸部") << "the field's value chosen";
        // Typing moves the selection to the matching item, and accepting the window takes the
        // selected item over into the field.
        typeAsUser(filter, QStringLiteral("腹"));
        EXPECT_EQ(list->currentItem()->text(), "腹部");
        return QDialog::Accepted;
    });
    QTest::keyClick(Find<TBrimoReport>(e, "BrimoReport1")->Editor(), Qt::Key_F4);
    EXPECT_EQ(Find<TBrimoReport>(e, "BrimoReport1")->GetFieldValue("检查部位", 1), "腹部");

    // A list the file does not hold is told.
    Find<TBrimoReport>(e, "BrimoReport1")->SetFieldValue("检查部位", "<<BMZDMS.xml:方位>>", 1, true);
    CaretIntoField(Find<TBrimoReport>(e, "BrimoReport1"), "检查部位");
    QTest::keyClick(Find<TBrimoReport>(e, "BrimoReport1")->Editor(), Qt::Key_F4);
    boxes.expectOne(IMessageBoxes::Warning, "字典文件BMZDMS.xml中没有“方位”！");
    EXPECT_EQ(Find<TBrimoReport>(e, "BrimoReport1")->GetFieldValue("检查部位", 1), "腹部");
    clickEnabled(Find<QAbstractButton>(e, "BtnCancel"));
    QFile::remove(work("BMZDMS.xml"));
}

// The design flag "1" shows the panel that is hidden in the ordinary editor. The test goes through
// its steps in the order they need: make a field at the caret, give it a definition, choose from
// it, save.
TEST_F(RequestFormSuite, TheDesignPanelMakesFieldsAndDropDowns)
{
    RftWrite(work("SQDNR0.XML"), "<form><p>部位：</p></form>");
    auto* e = openEditor(work("SQDNR0.XML"), false, true, "1");
    EXPECT_TRUE(Find<QWidget>(e, "Panel1")->isVisible());
    EXPECT_EQ(Find<QPlainTextEdit>(e, "MemoTS")->toPlainText().split('\n').last(), "选择框：<<BMZDMS.xml:部位>> ");
    clickEnabled(Find<QAbstractButton>(e, "BtnEdit"));
    TBrimoReport* r = Find<TBrimoReport>(e, "BrimoReport1");
    // The new field is inserted at the caret, so the end of the text puts it right behind 部位：.
    r->Editor()->moveCursor(QTextCursor::End);
    typeAsUser(Find<QLineEdit>(e, "EdtFieldName"), QStringLiteral("检查部位"));
    QTest::mouseClick(Find<QAbstractButton>(e, "BtnInsertField"), Qt::LeftButton);
    // The insertion leaves the caret inside the new field. The double-click below relies on that,
    // because it applies to the field at the caret.
    EXPECT_EQ(r->GetCurrentFieldName(), "检查部位");
    // The blanks around the definition are not part of it: the choices attribute in the saved file
    // begins directly with <<.
    Find<QPlainTextEdit>(e, "REdtMbnr")->setPlainText(QStringLiteral("  <<左侧||右侧>>  "));
    QTest::mouseDClick(Find<QPlainTextEdit>(e, "REdtMbnr")->viewport(), Qt::LeftButton);
    // The drop-down in edit mode: F4 in the field offers the choices.
    QTest::keyClick(r->Editor(), Qt::Key_F4);
    auto* menu = r->findChild<QMenu*>("FieldChoices");
    ASSERT_NE(menu, nullptr);
    // 左侧||右侧 gives two entries. The ASSERT protects the access to the second one, at index 1.
    ASSERT_EQ(menu->actions().size(), 2);
    menu->actions().at(1)->trigger();
    EXPECT_EQ(r->GetFieldValue("检查部位", 1), "右侧");
    clickEnabled(Find<QAbstractButton>(e, "BtnSave"));
    EXPECT_TRUE(RftFile(work("SQDNR0.XML"))
                    .contains("<p>部位：<f name=\"检查部位\" choices=\"&lt;&lt;左侧||右侧&gt;&gt;\">右侧</f></p>"))
        << RftFile(work("SQDNR0.XML")).toStdString();
}

// ---- the kinds window ---------------------------------------------------------------------------

TEST_F(RequestFormSuite, KindsAreAddedEditedAndTheirBlankFormDesigned)
{
    givenKinds();
    auto* w = showWindow<TfrmYS_SQDWH0>(window, 800, 500);
    QStandardItemModel* g = Find<QStandardItemModel>(w, "Rows");
    QTableView* view = Find<QTableView>(w, "grdZS_BLZC00");
    // The window for maintaining kinds also lists the one out of use, unlike the template trees.
    ASSERT_EQ(g->rowCount(), 3);
    EXPECT_EQ(g->item(0, 1)->text(), "放射检查申请单") << "in key order";
    EXPECT_FALSE(Find<QAbstractButton>(w, "btnSave1")->isEnabled());

    // Two new rows, one left without a name: it disappears at the save.
    const qint64 next = db.scalar("select last_value from sq_YS_SQDGS0_SQDID0").toLongLong();
    clickEnabled(Find<QAbstractButton>(w, "BtnAdd"));
    // One new row at a time: the button comes back after the save.
    EXPECT_FALSE(Find<QAbstractButton>(w, "BtnAdd")->isEnabled());
    g->item(3, 0)->setText("4");
    g->item(3, 1)->setText("心电图申请单");
    clickEnabled(Find<QAbstractButton>(w, "btnSave1"));
    clickEnabled(Find<QAbstractButton>(w, "BtnAdd"));
    // This row gets a number and no name. The save drops it without a message, so the count of
    // kinds stays at 4.
    g->item(4, 0)->setText("5");
    clickEnabled(Find<QAbstractButton>(w, "btnSave1"));
    EXPECT_EQ(count("select count(*) from YS_SQDGS0"), 4);
    EXPECT_GT(cell("select SQDID0 from YS_SQDGS0 where SQDMC0='心电图申请单'").toLongLong(), next - 1);
    EXPECT_EQ(cell("select SYBZ00 || SQDH00 from YS_SQDGS0 where SQDMC0='心电图申请单'"), "Y4")
        << "the database's default flag";
    ASSERT_EQ(g->rowCount(), 4);

    // Taking a kind out of use; blanking a stored name fails the whole save.
    auto rowOf = [g](const QString& name) {
        for (int r = 0; r < g->rowCount(); ++r)
            if (g->item(r, 1)->text() == name)
                return r;
        return -1;
    };
    EXPECT_EQ(rowOf("心电图申请单"), 0) << "the new kind's key is the sequence's first";
    const int radiology = rowOf("放射检查申请单");
    w->SetCurrentKind(radiology, 2);
    clickEnabled(Find<QAbstractButton>(w, "BtnEdit"));
    g->item(radiology, 2)->setCheckState(Qt::Unchecked);
    clickEnabled(Find<QAbstractButton>(w, "btnSave1"));
    EXPECT_EQ(cell("select SYBZ00 from YS_SQDGS0 where SQDID0=5"), "N");
    const int unused = rowOf("停用申请单");
    w->SetCurrentKind(unused, 1);
    clickEnabled(Find<QAbstractButton>(w, "BtnEdit"));
    // Blanks count as no name. For a kind already stored this is an error, not a reason to drop
    // the row, and the new number entered with it is not stored either: the database still has
    // 停用申请单 and 3.
    g->item(unused, 1)->setText("   ");
    g->item(unused, 0)->setText("9");
    clickEnabled(Find<QAbstractButton>(w, "btnSave1"));
    EXPECT_TRUE(boxes.take().front().text.startsWith("保存失败"));
    EXPECT_EQ(cell("select SQDMC0 || SQDH00 from YS_SQDGS0 where SQDID0=7"), "停用申请单3");
    EXPECT_EQ(g->item(unused, 1)->text(), "停用申请单") << "reloaded";

    // Designing the ultrasound kind's blank form: the stored form comes to the editor, the
    // form the editor saved goes back compressed, exactly as written.
    const int ultrasound = rowOf("超声检查申请单");
    w->SetCurrentKind(ultrasound, 1);
    // Filled by the script while the dialog is open and compared with the database afterwards, so
    // it has to live outside the lambda.
    QByteArray written;
    dialogs.expect("TfrmYS_XMLSQD", [&](QWidget* d) {
        auto* e = static_cast<TfrmYS_XMLSQD*>(d);
        EXPECT_EQ(e->windowTitle(), "申请单维护");
        EXPECT_TRUE(Find<QWidget>(e, "Panel1")->isVisible());
        EXPECT_EQ(Find<TBrimoReport>(e, "BrimoReport1")->GetFieldValue("检查项目", 1), "") << "no fill";
        EXPECT_TRUE(Find<TBrimoReport>(e, "BrimoReport1")->PlainText().contains("{姓名}"));
        QTest::mouseClick(Find<QAbstractButton>(e, "BtnEdit"), Qt::LeftButton);
        Find<TBrimoReport>(e, "BrimoReport1")->Editor()->moveCursor(QTextCursor::End);
        QTest::keyClicks(Find<TBrimoReport>(e, "BrimoReport1")->Editor(), "END");
        QTest::mouseClick(Find<QAbstractButton>(e, "BtnSave"), Qt::LeftButton);
        // Read right after the save, before the exit button hands control back to the kinds
        // window, so it is exactly what the editor wrote.
        written = RftFile(work("SQDNR0.XML"));
        QTest::mouseClick(Find<QAbstractButton>(e, "TBtnExit"), Qt::LeftButton);
        return e->result();
    });
    // The rectangle is asked through the view's own model, since a filter can give the view other
    // row numbers than the model g.
    const QPoint at = view->visualRect(view->model()->index(ultrasound, 1)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    // Shows that the double-click really opened the editor. Otherwise written would be empty and
    // the comparisons below would mislead.
    ASSERT_EQ(dialogs.pending(), 0u);
    EXPECT_TRUE(written.contains("END"));
    EXPECT_EQ(Expanded(db.scalar("select SQDNR0 from YS_SQDGS0 where SQDID0=12")), written);
    EXPECT_EQ(RftFile(work("SQDNR02.XML")), Stored(kBlankForm)) << "the stored bytes beside it, as they were";

    // A kind with no form starts empty; a row not saved yet cannot take one.
    clickEnabled(Find<QAbstractButton>(w, "BtnAdd"));
    // Row 4 is the added one, after the four stored kinds. It has a name but no key in the
    // database yet, so there is no record to which a form could be written.
    g->item(4, 1)->setText("未保存申请单");
    dialogs.expect("TfrmYS_XMLSQD", [&](QWidget* d) {
        auto* e = static_cast<TfrmYS_XMLSQD*>(d);
        EXPECT_EQ(Find<TBrimoReport>(e, "BrimoReport1")->PlainText(), "");
        QTest::mouseClick(Find<QAbstractButton>(e, "BtnEdit"), Qt::LeftButton);
        QTest::mouseClick(Find<QAbstractButton>(e, "BtnSave"), Qt::LeftButton);
        QTest::mouseClick(Find<QAbstractButton>(e, "TBtnExit"), Qt::LeftButton);
        return e->result();
    });
    // The slot is called directly, once the current row has been set, in place of a double-click
    // on the cell.
    w->SetCurrentKind(4, 1);
    w->grdZS_BLZC00DblClick();
    EXPECT_EQ(boxes.take().front().text.toStdString(), "保存失败申请单尚未保存，请先保存申请单");
    EXPECT_EQ(count("select count(*) from YS_SQDGS0"), 4);
    clickEnabled(Find<QAbstractButton>(w, "BtnCancel"));

    // 过滤(&F) on the name column shows the kinds whose name holds the text; 刷新 all again.
    w->SetCurrentKind(rowOf("超声检查申请单"), 1);
    dialogs.expect(QStringLiteral("FrmLookFor_GridEh"), [](QWidget* d) {
        auto* f = qobject_cast<TFrmLookFor_GridEh*>(d);
        EXPECT_NE(f, nullptr);
        // Both returns of the lambda must have the same type, hence the int(): result() is an int,
        // while QDialog::Rejected is a value of an enumeration.
        if (!f)
            return int(QDialog::Rejected);
        Find<QLineEdit>(f, "EdtString")->clear();
        typeAsUser(Find<QLineEdit>(f, "EdtString"), QStringLiteral("超声"));
        QTest::mouseClick(Find<QPushButton>(f, "BtnOK"), Qt::LeftButton);
        return f->result();
    });
    clickEnabled(Find<QAbstractButton>(w, "BtnSearch"));
    ASSERT_EQ(view->model()->rowCount(), 1);
    EXPECT_EQ(view->model()->index(0, 1).data().toString(), "超声检查申请单");
    // The filtered view shows the kind in its row 0, while CurrentKind() gives the index into the
    // full list Kinds. Editing depends on this translation.
    EXPECT_EQ(w->Kinds[w->CurrentKind()].SQDID0.toInt(), 12) << "the row shown is the kind edited";
    clickEnabled(Find<QAbstractButton>(w, "TBtnRefresh"));
    EXPECT_EQ(view->model()->rowCount(), 4);
}

// A word processor that opens nothing: the test writes the file and quits it.
struct FakeWordProcessor : IWordProcessor {
    // Keeps to the interface's two outcomes. On failure it fills in the error text, returns false
    // and drops the callback. On success it keeps the callback beyond the call, so the test
    // decides when the word processor quits and what the file holds by then.
    bool Open(const QString& f, std::function<void()> onQuit, QString* error) override
    {
        if (!startError.isEmpty()) {
            *error = startError;
            return false;
        }
        file = f;
        quit = std::move(onQuit);
        return true;
    }
    QString file, startError;
    std::function<void()> quit;
};

TEST_F(RequestFormSuite, AWordBlankFormIsStoredWhenTheWordProcessorQuitsWhileEditing)
{
    givenKinds();
    auto word = std::make_shared<FakeWordProcessor>();
    auto* w = new TfrmYS_SQDWH0(nullptr, word);
    window = w;
    w->resize(800, 500);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    w->SetCurrentKind(2, 1);  // kind 12

    // Browsing: the word processor gets the stored form; quitting it stores nothing.
    clickEnabled(Find<QAbstractButton>(w, "TBtnPrint"));
    ASSERT_EQ(word->file, work("SQDNR0.DOC"));
    EXPECT_EQ(RftFile(word->file), QByteArray(kBlankForm));
    // The file is really changed here, so the unchanged database afterwards shows that the
    // browsing state prevents the store, not an equal document.
    RftWrite(word->file, "changed");
    word->quit();
    EXPECT_EQ(boxes.pending(), 0u) << "nothing asked";
    EXPECT_EQ(Expanded(db.scalar("select SQDNR0 from YS_SQDGS0 where SQDID0=12")), QByteArray(kBlankForm));

    // Editing: the question, and Yes stores the document as the word processor left it.
    clickEnabled(Find<QAbstractButton>(w, "BtnEdit"));
    clickEnabled(Find<QAbstractButton>(w, "TBtnPrint"));
    // The zero byte is joined on separately because a literal converted to a QByteArray ends at
    // the first one. The document must pass through storing and expanding as bytes, not as text.
    const QByteArray doc = QByteArray("DOC") + '\0' + QByteArray("\x01 Word 文档");
    RftWrite(word->file, doc);
    // The document belongs to the kind it was opened for, 12, and not to the row now current,
    // which is kind 5. The checks below look at both records, and at the selection going back to
    // row 2.
    w->SetCurrentKind(0, 1);  // another row by the time Word quits
    boxes.answer(IMessageBoxes::Yes);
    word->quit();
    boxes.expectOne(IMessageBoxes::Question, "是否保存模板");
    EXPECT_EQ(Expanded(db.scalar("select SQDNR0 from YS_SQDGS0 where SQDID0=12")), doc);
    EXPECT_TRUE(db.scalar("select SQDNR0 from YS_SQDGS0 where SQDID0=5").toByteArray().size() > 0);
    EXPECT_EQ(Expanded(db.scalar("select SQDNR0 from YS_SQDGS0 where SQDID0=5")), QByteArray("<form><p>放射 {姓名}</p></form>"));
    EXPECT_EQ(w->CurrentState, "BROWSE");
    EXPECT_EQ(w->CurrentKind(), 2) << "positioned on the kind stored";

    // The stored Word form opens again unchanged; a word processor that cannot start says so.
    clickEnabled(Find<QAbstractButton>(w, "TBtnPrint"));
    EXPECT_EQ(RftFile(word->file), doc);
    word->startError = QStringLiteral("无法启动文字处理程序");
    clickEnabled(Find<QAbstractButton>(w, "TBtnPrint"));
    boxes.expectOne(IMessageBoxes::Warning, "无法启动文字处理程序");
}

// ---- the template trees -------------------------------------------------------------------------

TEST_F(RequestFormSuite, TheTreesAreSeededOnceWithTheKindsInUse)
{
    givenKinds();
    {
        auto* w = showWindow<TfrmYs_Grsqdmbwh>(window, 1000, 640);
        // The kind out of use gets no branch, and the others follow their keys, 5 before 12.
        EXPECT_EQ(treeTexts(Find<QTreeWidget>(w, "TrVwDxmb")), QStringList({"张明申请单模板", "-放射检查申请单", "-超声检查申请单"}));
        delete w;
    }
    // Each part is number/kind/owner/scope. A branch number is the scope digit and the kind in
    // three digits, so kind 12 in the doctor's tree is 0 and 012, giving 0012; the root is the
    // scope digit alone. The owner is the doctor 1001.
    EXPECT_EQ(cell("select string_agg(MBBH00 || '/' || MBLB00 || '/' || SYDXBH || '/' || YXFW00, ' ' order by MBBH00) "
                   "from YS_SQDMB0"),
              "0/0/1001/0 0005/005/1001/0 0012/012/1001/0");
    EXPECT_EQ(Expanded(db.scalar("select MBNR00 from YS_SQDMB0 where MBBH00='0012'")), QByteArray(kBlankForm))
        << "the branch holds the kind's blank form";
    EXPECT_TRUE(db.scalar("select MBNR00 from YS_SQDMB0 where MBBH00='0'").isNull());
    // Opens the doctor's window a second time and the department's and the hospital's for the
    // first time, so repeated seeding and first seeding are checked in one pass.
    for (const auto& open : std::vector<std::function<QWidget*()>>{
             [] { return new TfrmYs_Grsqdmbwh; }, [] { return new TfrmYs_Kssqdmbwh; }, [] { return new TfrmYs_Qysqdmbwh; }}) {
        QWidget* w = open();
        window = w;
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        delete w;
    }
    // The pattern _012 takes the ultrasound branch of each scope, and length 1 takes the roots.
    // The owners differ by scope: 1001 is the doctor, 101 the department and 0 the hospital.
    EXPECT_EQ(cell("select string_agg(MBBH00 || '/' || MBLB00 || '/' || SYDXBH || '/' || MBMC00, ' ' order by MBBH00) "
                   "from YS_SQDMB0 where MBBH00 like '_012' or length(MBBH00)=1"),
              "0/0/1001/张明申请单模板 0012/012/1001/超声检查申请单 1/1/101/内科 申请单模板 "
              "1012/012/101/超声检查申请单 2/2/0/一院申请单模板 2012/012/0/超声检查申请单");
    // Three scopes with one root and two branches each make 9.
    EXPECT_EQ(count("select count(*) from YS_SQDMB0"), 9) << "opening again made nothing";
}

TEST_F(RequestFormSuite, ATemplateIsAddedRenamedMovedAndDeletedWithItsDocument)
{
    givenKinds();
    auto* w = showWindow<TfrmYs_Qysqdmbwh>(window, 1000, 640);
    clickNode(Find<QTreeWidget>(w, "TrVwDxmb"), nodeNamed(Find<QTreeWidget>(w, "TrVwDxmb"), "超声检查申请单"));
    EXPECT_TRUE(Find<TBrimoReport>(w, "BrimoReport1")->PlainText().startsWith("{医院名称}超声检查申请单"));
    EXPECT_FALSE(Find<TBrimoReport>(w, "BrimoReport1")->EditMode());
    EXPECT_FALSE(Find<QAbstractButton>(w, "btnOpen")->isEnabled());

    // Adding under the branch starts from the branch's form, edited before the save.
    clickEnabled(Find<QAbstractButton>(w, "TBtnAdd"));
    EXPECT_TRUE(Find<TBrimoReport>(w, "BrimoReport1")->EditMode());
    EXPECT_TRUE(Find<QAbstractButton>(w, "btnOpen")->isEnabled());
    EXPECT_FALSE(Find<QTreeWidget>(w, "TrVwDxmb")->isEnabled()) << "the tree cannot be left while adding";
    typeAsUser(Find<QLineEdit>(w, "EdtMbmc"), QStringLiteral("腹部常规"));
    CaretIntoField(Find<TBrimoReport>(w, "BrimoReport1"), "病史");
    QTest::keyClicks(Find<TBrimoReport>(w, "BrimoReport1")->Editor(), "abc");
    clickEnabled(Find<QAbstractButton>(w, "TBtnSave"));
    EXPECT_EQ(boxes.pending(), 0u) << "no message after a save";
    // A template's number is that of its parent with two more digits, so the first one below 2012
    // is 201201. The last part, 1001, is the doctor who stored it, although the owner is 0.
    EXPECT_EQ(cell("select MBBH00 || '/' || MBLB00 || '/' || SYDXBH || '/' || YXFW00 || '/' || CZY000 from YS_SQDMB0 "
                   "where MBMC00='腹部常规'"),
              "201201/012/0/2/1001");
    const QByteArray shown = RftFile(RequestFormTemplateWindow::WorkFile());
    EXPECT_EQ(Expanded(db.scalar("select MBNR00 from YS_SQDMB0 where MBBH00='201201'")), shown);
    EXPECT_TRUE(shown.contains("<f name=\"病史\">abc</f>"));
    EXPECT_EQ(Expanded(db.scalar("select MBNR00 from YS_SQDMB0 where MBBH00='2012'")), QByteArray(kBlankForm))
        << "the branch keeps its own";
    EXPECT_EQ(w->CurrentState, "SAVE");

    // A new name and an edited document go in together.
    clickNode(Find<QTreeWidget>(w, "TrVwDxmb"), nodeNamed(Find<QTreeWidget>(w, "TrVwDxmb"), "腹部常规"));
    clickEnabled(Find<QAbstractButton>(w, "TBtnEdit"));
    Find<QLineEdit>(w, "EdtMbmc")->selectAll();
    typeAsUser(Find<QLineEdit>(w, "EdtMbmc"), QStringLiteral("腹部B超"));
    Find<TBrimoReport>(w, "BrimoReport1")->Editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(Find<TBrimoReport>(w, "BrimoReport1")->Editor(), "Z");
    clickEnabled(Find<QAbstractButton>(w, "TBtnSave"));
    EXPECT_EQ(cell("select MBMC00 from YS_SQDMB0 where MBBH00='201201'"), "腹部B超");
    // The end of the document lies in the last field, 病史, so the Z typed there follows the abc
    // from the first save.
    EXPECT_TRUE(Expanded(db.scalar("select MBNR00 from YS_SQDMB0 where MBBH00='201201'")).contains(">abcZ</f>"));

    // A second template, moved under the first: the procedure moves it in the hospital tree.
    clickNode(Find<QTreeWidget>(w, "TrVwDxmb"), nodeNamed(Find<QTreeWidget>(w, "TrVwDxmb"), "超声检查申请单"));
    clickEnabled(Find<QAbstractButton>(w, "TBtnAdd"));
    typeAsUser(Find<QLineEdit>(w, "EdtMbmc"), QStringLiteral("甲状腺"));
    clickEnabled(Find<QAbstractButton>(w, "TBtnSave"));
    // An ASSERT because the moves below start from this number, the second one under the branch.
    ASSERT_EQ(cell("select MBBH00 from YS_SQDMB0 where MBMC00='甲状腺'"), "201202");
    // The first node is the one moved, the second its new parent. Below 201201 it becomes
    // 20120101, while owner and scope stay. The nodes are looked up anew for each call, so no
    // pointer is kept across a change of the tree.
    w->TreeDragDrop(nodeNamed(Find<QTreeWidget>(w, "TrVwDxmb"), "甲状腺"), nodeNamed(Find<QTreeWidget>(w, "TrVwDxmb"), "腹部B超"));
    boxes.expectOne(IMessageBoxes::Information, "模板\"甲状腺\"移动成功!");
    EXPECT_EQ(cell("select MBBH00 || '/' || SYDXBH || '/' || YXFW00 from YS_SQDMB0 where MBMC00='甲状腺'"), "20120101/0/2");
    // The target belongs to kind 005 and the template to 012. The move is refused and the number
    // stays as the first move left it.
    w->TreeDragDrop(nodeNamed(Find<QTreeWidget>(w, "TrVwDxmb"), "甲状腺"), nodeNamed(Find<QTreeWidget>(w, "TrVwDxmb"), "放射检查申请单"));
    const auto refused = boxes.take();
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_TRUE(refused[0].text.contains("模板只能在同一申请单类别内移动！")) << refused[0].text.toStdString();
    EXPECT_EQ(cell("select MBBH00 from YS_SQDMB0 where MBMC00='甲状腺'"), "20120101");

    // Deleting the branch takes its templates; the next opening brings the branch back.
    clickNode(Find<QTreeWidget>(w, "TrVwDxmb"), nodeNamed(Find<QTreeWidget>(w, "TrVwDxmb"), "超声检查申请单"));
    boxes.answer(IMessageBoxes::Yes);
    clickEnabled(Find<QAbstractButton>(w, "TBtnDelete"));
    boxes.take();
    // The pattern covers the branch 2012 and also 201201 and 20120101 below it, so no template is
    // left behind without its parent.
    EXPECT_EQ(count("select count(*) from YS_SQDMB0 where MBBH00 like '2012%' and YXFW00='2'"), 0);
    delete w;
    // Opening the window seeds the trees again. The branch returns with the kind's blank form, but
    // without the templates that were deleted.
    w = showWindow<TfrmYs_Qysqdmbwh>(window, 1000, 640);
    EXPECT_EQ(Expanded(db.scalar("select MBNR00 from YS_SQDMB0 where MBBH00='2012' and YXFW00='2'")),
              QByteArray(kBlankForm));
}

TEST_F(RequestFormSuite, AnEmptyNodeAsksAndACancelledAddStoresNothing)
{
    givenKinds();
    // A kind in use whose form is null. It still gets a branch, so the department's tree has three
    // of them, and its branch has no document.
    given("insert into YS_SQDGS0 (SQDID0, SQDH00, SQDMC0, SQDNR0, SYBZ00) values (3, 9, '空申请单', null, 'Y')");
    auto* w = showWindow<TfrmYs_Kssqdmbwh>(window, 1000, 640);
    EXPECT_EQ(w->windowTitle(), "科室申请单模板维护");
    clickNode(Find<QTreeWidget>(w, "TrVwDxmb"), nodeNamed(Find<QTreeWidget>(w, "TrVwDxmb"), "放射检查申请单"));
    EXPECT_EQ(Find<TBrimoReport>(w, "BrimoReport1")->PlainText(), "放射 {姓名}");
    boxes.answer(IMessageBoxes::No);
    // The click makes the node current even though No is answered; what stays is the document
    // shown. The next step therefore selects the radiology branch again.
    clickNode(Find<QTreeWidget>(w, "TrVwDxmb"), nodeNamed(Find<QTreeWidget>(w, "TrVwDxmb"), "空申请单"));
    boxes.expectOne(IMessageBoxes::Question, "该申请单没有内容，是否要自己创建申请单");
    EXPECT_EQ(Find<TBrimoReport>(w, "BrimoReport1")->PlainText(), "放射 {姓名}") << "No keeps the document shown";
    clickNode(Find<QTreeWidget>(w, "TrVwDxmb"), nodeNamed(Find<QTreeWidget>(w, "TrVwDxmb"), "放射检查申请单"));
    clickEnabled(Find<QAbstractButton>(w, "TBtnAdd"));
    QTest::keyClicks(Find<TBrimoReport>(w, "BrimoReport1")->Editor(), "typed");
    clickEnabled(Find<QAbstractButton>(w, "TBtnCancel"));
    EXPECT_EQ(count("select count(*) from YS_SQDMB0 where length(MBBH00)>4"), 0) << "nothing stored";
    EXPECT_EQ(Find<QTreeWidget>(w, "TrVwDxmb")->topLevelItem(0)->childCount(), 3);
    // The second add is saved without a name first. The warning leaves the window in the adding
    // state, so the name can be entered and the same add saved.
    clickEnabled(Find<QAbstractButton>(w, "TBtnAdd"));
    clickEnabled(Find<QAbstractButton>(w, "TBtnSave"));
    boxes.expectOne(IMessageBoxes::Warning, "模板名称不能为空，不能保存");
    typeAsUser(Find<QLineEdit>(w, "EdtMbmc"), QStringLiteral("第一"));
    clickEnabled(Find<QAbstractButton>(w, "TBtnSave"));
    // The number is 100501, scope 1, kind 005 and 01: the cancelled add has used up no number.
    // Owner 101 is the department of the login.
    EXPECT_EQ(cell("select MBBH00 || '/' || SYDXBH || '/' || YXFW00 || '/' || MBLB00 from YS_SQDMB0 where MBMC00='第一'"),
              "100501/101/1/005");
    EXPECT_EQ(Expanded(db.scalar("select MBNR00 from YS_SQDMB0 where MBMC00='第一'")),
              RftFile(RequestFormTemplateWindow::WorkFile()));
}

// ---- the picker and the save-as window ----------------------------------------------------------

TEST_F(RequestFormSuite, ThePickerOffersTheKindsTemplatesAndTheEditorQuotesOne)
{
    givenKinds();
    // Creates the three trees directly, without opening their windows. The owner goes with the
    // scope: the doctor for "0", the department for "1" and 0 for the hospital.
    for (const char* scope : {"0", "1", "2"})
        CreateRequestFormRootNodes(db, scope, QString(scope) == "0" ? 1001 : QString(scope) == "1" ? 101 : 0, "根",
                                   "warn");
    // One of the four templates must be offered. The others each fail on one point: 99001 belongs
    // to the radiology kind, 99003 to department 102 and 99004 to doctor 1002.
    given("insert into YS_SQDMB0 (ID0000, MBBH00, SYDXBH, YXFW00, MBLB00, MBMC00, MBNR00) values "
          "(99001, '000501', 1001, '0', '005', '放射个人', null), "
          "(99002, '101201', 101, '1', '012', '科室超声', ?), "
          "(99003, '101202', 102, '1', '012', '别科超声', null), "
          "(99004, '001201', 1002, '0', '012', '别人超声', null)",
          {Stored("<form><p>模板 <f name=\"姓名\">王五</f> <f name=\"急诊\">普通</f> <f name=\"病史\">旧病史</f></p></form>")});
    // Left behind as if from an earlier use of the picker, so the empty document shown for a root
    // further down cannot be this one.
    RftWrite(work("YYMBNR.XML"), "<form><p>上次</p></form>");

    RftWrite(work("陈明__腹部B超.XML"), kBlankForm);
    auto* e = openEditor(work("陈明__腹部B超.XML"), true, true);
    clickEnabled(Find<QAbstractButton>(e, "BtnEdit"));
    dialogs.expect("TfrmYs_Sqdmbyy", [&](QWidget* d) {
        auto* p = static_cast<TfrmYs_Sqdmbyy*>(d);
        EXPECT_EQ(p->windowTitle(), "引用申请单模板");
        EXPECT_EQ(treeTexts(Find<QTreeWidget>(p, "TrvwDxmb")),
                  QStringList({"根", "-超声检查申请单", "根", "-超声检查申请单", "--科室超声", "根", "-超声检查申请单"}))
            << "this kind only, the doctor's own, the login department's and the hospital's";
        clickNode(Find<QTreeWidget>(p, "TrvwDxmb"), Find<QTreeWidget>(p, "TrvwDxmb")->topLevelItem(0));
        EXPECT_EQ(Find<TBrimoReport>(p, "BrimoReport1")->PlainText(), "") << "a root shows nothing";
        clickNode(Find<QTreeWidget>(p, "TrvwDxmb"), nodeNamed(Find<QTreeWidget>(p, "TrvwDxmb"), "科室超声"));
        EXPECT_EQ(Find<TBrimoReport>(p, "BrimoReport1")->PlainText(), "模板 王五 普通 旧病史");
        QTest::mouseClick(Find<QAbstractButton>(p, "BtnConfirm"), Qt::LeftButton);
        return p->result();
    });
    Find<QAction>(e, "N2")->trigger();
    ASSERT_EQ(dialogs.pending(), 0u);
    TBrimoReport* r = Find<TBrimoReport>(e, "BrimoReport1");
    // The template's own name and 普通 are replaced by the current patient's values because the
    // field names match. 病史 keeps the template's text.
    EXPECT_EQ(r->PlainText(), "模板 陈明 急诊值 旧病史") << "the current patient's values in the template's fields";

    // Confirming without a selection hands over what the work file holds.
    dialogs.expect("TfrmYs_Sqdmbyy", [&](QWidget* d) {
        // Written while the picker is already open, so this is what the file holds at the moment
        // of confirming.
        RftWrite(work("YYMBNR.XML"), "<form><p>上次</p></form>");
        QTest::mouseClick(Find<QAbstractButton>(d, "BtnConfirm"), Qt::LeftButton);
        return static_cast<QDialog*>(d)->result();
    });
    Find<QAction>(e, "N2")->trigger();
    EXPECT_EQ(r->PlainText(), "上次");
    dialogs.expect("TfrmYs_Sqdmbyy", QDialog::Rejected);
    Find<QAction>(e, "N2")->trigger();
    EXPECT_EQ(r->PlainText(), "上次") << "退出 hands over nothing";
}

// Two rounds with the same editor document: first with no extra rights, then with the
// hospital-wide one. In both the document stored must be the one the editor handed over in
// LCMBNR.XML.
TEST_F(RequestFormSuite, SaveAsStoresTheEditorsDocumentUnderTheChosenNode)
{
    givenKinds();
    // The rights are taken from the main window, so it has to exist before the save-as window is
    // opened.
    TestMainFrame frame;
    RftWrite(work("陈明__腹部B超.XML"), kBlankForm);
    auto* e = openEditor(work("陈明__腹部B超.XML"), true, true);
    QByteArray handed;

    // Without the rights of the department and hospital trees: the doctor's own tree only.
    dialogs.expect("TfrmYs_SaveAsSqdmb", [&](QWidget* d) {
        auto* s = static_cast<TfrmYs_SaveAsSqdmb*>(d);
        EXPECT_EQ(s->windowTitle(), "申请单模板另存为");
        EXPECT_EQ(treeTexts(Find<QTreeWidget>(s, "TrVwDxmb")), QStringList({"张明申请单模板", "-超声检查申请单"}));
        handed = RftFile(work("LCMBNR.XML"));
        EXPECT_EQ(Find<TBrimoReport>(s, "BrimoReport1")->GetFieldValue("检查项目", 1), "腹部B超,   甲状腺B超");
        typeAsUser(Find<QLineEdit>(s, "EdtMbmc"), QStringLiteral("我的腹部"));
        // The selection is still on a top node, which cannot take a template. Saving neither
        // stores nor closes, and the name already typed is kept for the second try.
        QTest::mouseClick(Find<QAbstractButton>(s, "TBtnSave"), Qt::LeftButton);
        EXPECT_TRUE(s->isVisible()) << "a top node: nothing happens";
        clickNode(Find<QTreeWidget>(s, "TrVwDxmb"), nodeNamed(Find<QTreeWidget>(s, "TrVwDxmb"), "超声检查申请单"));
        QTest::mouseClick(Find<QAbstractButton>(s, "TBtnSave"), Qt::LeftButton);
        return s->result();
    });
    Find<QAction>(e, "MenuItem2")->trigger();
    ASSERT_EQ(dialogs.pending(), 0u);
    boxes.expectOne(IMessageBoxes::Information, "模板\"我的腹部\"增加成功!");
    // Three scopes with a root and two branches each. The trees are made in full although two of
    // them are not offered to this doctor.
    EXPECT_EQ(count("select count(*) from YS_SQDMB0 where length(MBBH00)<=4"), 9)
        << "the roots and branches of all three trees are made";
    EXPECT_EQ(cell("select MBBH00 || '/' || SYDXBH || '/' || YXFW00 || '/' || MBLB00 from YS_SQDMB0 where MBMC00='我的腹部'"),
              "001201/1001/0/012");
    EXPECT_EQ(Expanded(db.scalar("select MBNR00 from YS_SQDMB0 where MBMC00='我的腹部'")), handed);

    // With the hospital-wide right: under the hospital's branch, owner 0 and scope "2".
    frame.enabledCommands = {QStringLiteral("YS_S_QYSQDMBWH")};
    dialogs.expect("TfrmYs_SaveAsSqdmb", [&](QWidget* d) {
        auto* s = static_cast<TfrmYs_SaveAsSqdmb*>(d);
        EXPECT_EQ(treeTexts(Find<QTreeWidget>(s, "TrVwDxmb")), QStringList({"张明申请单模板", "-超声检查申请单", "--我的腹部", "一院申请单模板",
                                                        "-超声检查申请单"}));
        QTest::mouseClick(Find<QAbstractButton>(s, "TBtnSave"), Qt::LeftButton);
        // The box is checked inside the script, while the window is still open. It stays open
        // after the warning, so the name can be typed and saved.
        boxes.expectOne(IMessageBoxes::Warning, "模板名称不能为空，不能保存");
        typeAsUser(Find<QLineEdit>(s, "EdtMbmc"), QStringLiteral("全院腹部"));
        // Reached by position because the name 超声检查申请单 also stands in the doctor's tree, and
        // nodeNamed() would return that one.
        clickNode(Find<QTreeWidget>(s, "TrVwDxmb"), Find<QTreeWidget>(s, "TrVwDxmb")->topLevelItem(1)->child(0));
        QTest::mouseClick(Find<QAbstractButton>(s, "TBtnSave"), Qt::LeftButton);
        return s->result();
    });
    Find<QAction>(e, "MenuItem2")->trigger();
    boxes.expectOne(IMessageBoxes::Information, "模板\"全院腹部\"增加成功!");
    EXPECT_EQ(cell("select MBBH00 || '/' || SYDXBH || '/' || YXFW00 from YS_SQDMB0 where MBMC00='全院腹部'"), "201201/0/2");
    // Nothing was changed in the editor between the two rounds, so the document noted in the first
    // one is also the right one here.
    EXPECT_EQ(Expanded(db.scalar("select MBNR00 from YS_SQDMB0 where MBMC00='全院腹部'")), handed);
}

}  // namespace
