/*
 * Builds print templates in the database, runs them through PreviewTemplate, PrintBySQLTemplate
 * and PrintByTemplateRows, and checks the preview window, the printed PDF and the exported
 * workbook. No dialog waits for a user: the handler installed by SetUp passes each one to answer,
 * which notes its name in seen and runs the function stored under that name in scripts. A test
 * must therefore fill scripts before it starts a template, including entries for dialogs opened
 * from within the preview. Printed pages go to a file in the test's temporary folder once
 * SetTemplatePdfOutput names it, and pdfPages reads their text back.
 */
#include "print/TFrm_Tpl_Preview.h"

#include "login/MessageBoxes.h"
#include "core/ProgramFolder.h"
#include "core_ui/ModalDialogs.h"
#include "print/PrintTestSupport.h"
#include "print/TF1Book.h"
#include "print/TFrm_Tpl_ParamValue.h"
#include "print/TemplatePrinting.h"
#include "support/FindWidget.h"
#include "support/ScriptedMessageBoxes.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>
#include "support/TestMainFrame.h"

#include <gtest/gtest.h>

using namespace printtest;

namespace {

// The base class supplies the database and the login; this one adds a temporary program folder and
// the scripted dialogs.
class PreviewWindowTest : public DataModuleSuite {
protected:
    void SetUp() override
    {
        DataModuleSuite::SetUp();
        discardRowsAtTheEnd();
        loginAs();
        ASSERT_TRUE(dir.isValid());
        // Makes the temporary folder the program folder, so that a test can also prove that
        // nothing was written beside the program.
        SetProgramFolder(dir.path());
        previous = SetModalHandler([this](QWidget* w) { return answer(w); });
    }
    // The handler captures this and must not outlive the fixture. The PDF output and program
    // folder are settings outside the fixture too; a path left behind would send the pages of the
    // test without a printer to the wrong place.
    void TearDown() override
    {
        SetModalHandler(previous);
        SetTemplatePdfOutput({});
        SetProgramFolder({});
        DataModuleSuite::TearDown();
    }
    // The name is noted before the lookup, so seen also holds dialogs nobody expected. Such a
    // dialog fails the test but is answered with Rejected, which lets the code under test go on
    // instead of waiting. The function is re-entered when a script opens another dialog, as the
    // preview does for the page range.
    int answer(QWidget* w)
    {
        const QString name = ModalDialogName(w);
        seen << name;
        auto it = scripts.find(name);
        if (it == scripts.end()) {
            ADD_FAILURE() << "unexpected dialog " << name.toStdString();
            return QDialog::Rejected;
        }
        return it->second(w);
    }
    // Gives the path of any file in the test folder; the export test uses it for its workbook as
    // well.
    QString pdf(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // A report of 30 grid rows, two to a page: 15 pages, each numbered by XT_PAGE.
    void fifteenPages(int id = 901)
    {
        Header h;
        h.id = id;
        h.name = "药品清单";
        addHeader(db, h);
        addLabel(db, id, 1, "XT_PAGE", {}, 100, 100);
        // The height of 160 holds the header of 60 and two rows of 50, which makes the two rows to
        // a page: 30 rows give 15 pages. Changing one of these numbers moves the page counts and
        // the page texts that the tests expect.
        addGrid(db, id, "select g as no, '第' || g || '行药品' as mc from generate_series(1, 30) g order by g", 160, 60,
                50);
        addGridCol(db, id, 0, "序号", "no", 300);
        addGridCol(db, id, 1, "名称", "mc", 900);
    }

    QTemporaryDir dir;
    ModalHandler previous;
    // Keyed by the name ModalDialogName gives. An entry can be replaced between two runs; a script
    // that captures locals by reference must only run while they exist.
    std::map<QString, std::function<int(QWidget*)>> scripts;
    // Holds the names in opening order, an outer dialog before the one opened from it. It grows
    // over a whole test, so a second run in the same test clears it first if it wants to compare.
    QStringList seen;
};

// Gives null for another kind of window. The scripts use the result unchecked because they are
// stored under this window's name.
TFrm_Tpl_Preview* preview(QWidget* w)
{
    return qobject_cast<TFrm_Tpl_Preview*>(w);
}

TEST_F(PreviewWindowTest, PreviewTemplateOpensThePreviewWithZoomAndNavigation)
{
    fifteenPages();
    scripts["TFrm_Tpl_Preview"] = [](QWidget* w) {
        TFrm_Tpl_Preview* p = preview(w);
        EXPECT_EQ(p->windowTitle(), "打印预览");
        EXPECT_TRUE(p->windowState() & Qt::WindowMaximized);
        EXPECT_EQ(Find<TPrintPreview>(p, "PrintPreview")->TotalPages(), 15);
        EXPECT_EQ(Find<QListWidget>(p, "Thumbnails")->count(), 15);
        EXPECT_EQ(Find<QLineEdit>(p, "EdtPage")->text(), "1");
        EXPECT_EQ(Find<QComboBox>(p, "cbbZoomComboBox")->currentText(), "100%");
        // fifteenPages does not ask for an export, so the button stays hidden; the workbook test
        // sets menuShow to get it.
        EXPECT_FALSE(Find<QToolButton>(p, "TlBtnExport")->isVisible());

        // Each step is read back from the page box or from PrintPreview itself, so the test also
        // shows that the two stay in step whichever of them starts the move.
        Find<QAction>(p, "actNext")->trigger();
        EXPECT_EQ(Find<QLineEdit>(p, "EdtPage")->text(), "2");
        Find<QAction>(p, "actLast")->trigger();
        EXPECT_EQ(Find<QLineEdit>(p, "EdtPage")->text(), "15");
        Find<QAction>(p, "actNext")->trigger();
        EXPECT_EQ(Find<QLineEdit>(p, "EdtPage")->text(), "15") << "no page after the last";
        Find<QAction>(p, "actPrior")->trigger();
        EXPECT_EQ(Find<QLineEdit>(p, "EdtPage")->text(), "14");
        Find<QAction>(p, "actFirst")->trigger();
        EXPECT_EQ(Find<TPrintPreview>(p, "PrintPreview")->CurrentPage(), 1);
        Find<QLineEdit>(p, "EdtPage")->setFocus();
        // The box holds 1 at this point; without the selection the 7 would be added to it instead
        // of replacing it.
        Find<QLineEdit>(p, "EdtPage")->selectAll();
        QTest::keyClicks(Find<QLineEdit>(p, "EdtPage"), "7");
        QTest::keyClick(Find<QLineEdit>(p, "EdtPage"), Qt::Key_Return);
        EXPECT_EQ(Find<TPrintPreview>(p, "PrintPreview")->CurrentPage(), 7);
        // setText does not count as an entry by the user, so the handler is called directly. The
        // preview is on page 7 here, so the 1 in the box is a real move.
        Find<QLineEdit>(p, "EdtPage")->setText("x");
        p->actFirstExecute(5);
        EXPECT_EQ(Find<QLineEdit>(p, "EdtPage")->text(), "1") << "a page that is no number is page 1";
        // Rows count from 0 and pages from 1, so row 9 is page 10.
        Find<QListWidget>(p, "Thumbnails")->setCurrentRow(9);
        EXPECT_EQ(Find<QLineEdit>(p, "EdtPage")->text(), "10") << "a thumbnail goes to its page";

        Find<QAction>(p, "actZoomPage")->trigger();
        EXPECT_EQ(Find<QComboBox>(p, "cbbZoomComboBox")->currentText(), "整页");
        EXPECT_EQ(Find<TPrintPreview>(p, "PrintPreview")->zoomMode(), TPrintPreview::zmWholePage);
        Find<QAction>(p, "actZoomWidth")->trigger();
        EXPECT_EQ(Find<QComboBox>(p, "cbbZoomComboBox")->currentText(), "适合宽度");
        // The index is looked up in ZoomEntries rather than written down, so the list may be
        // reordered. A selection made by code is not a user's choice and QComboBox emits no
        // activated signal for it, hence the direct call to the change handler.
        Find<QComboBox>(p, "cbbZoomComboBox")->setCurrentIndex(int(TFrm_Tpl_Preview::ZoomEntries().indexOf("50%")));
        p->cbbZoomComboBoxChange();
        EXPECT_EQ(Find<TPrintPreview>(p, "PrintPreview")->Zoom(), 50);
        // Set past the combo box on purpose: the box has to follow the preview, and shows no entry
        // rather than the old 50%.
        Find<TPrintPreview>(p, "PrintPreview")->SetZoom(63);
        EXPECT_EQ(Find<QComboBox>(p, "cbbZoomComboBox")->currentIndex(), -1) << "no entry for another zoom";
        Find<QAction>(p, "actZoom100")->trigger();
        EXPECT_EQ(Find<TPrintPreview>(p, "PrintPreview")->Zoom(), 100);
        EXPECT_EQ(Find<QComboBox>(p, "cbbZoomComboBox")->currentText(), "100%");
        Find<QAction>(p, "actPrinter")->trigger();  // the printer set-up, answered by Cancel
        Find<QAction>(p, "actClose")->trigger();
        return int(QDialog::Rejected);
    };
    // Has to be in place before PreviewTemplate runs, because the printer set-up opens while the
    // preview's script is still running.
    scripts["PrinterSetupDialog"] = [](QWidget*) { return int(QDialog::Rejected); };
    EXPECT_TRUE(PreviewTemplate(901));
    EXPECT_EQ(seen, (QStringList{"TFrm_Tpl_Preview", "PrinterSetupDialog"}));
}

TEST_F(PreviewWindowTest, TheRange5To12PrintsExactlyThosePages)
{
    fifteenPages();
    SetTemplatePdfOutput(pdf("range.pdf"));
    // A reversed range is put in order, so 12-10 prints 10, 11, 12. The current page is 3 because
    // the preview script goes there before it opens the range dialog. An empty pages list stands
    // for all 15 and is filled in below.
    const struct {
        const char* choice;
        const char* range;
        std::vector<int> pages;
    } cases[] = {{"rbRange", "5-12", {5, 6, 7, 8, 9, 10, 11, 12}},
                 {"rbRange", "7", {7}},
                 {"rbRange", "12-10", {10, 11, 12}},
                 {"rbCurrent", "", {3}},
                 {"rbRange", "", {}},  // an empty range prints every page
                 {"rbAll", "", {}}};
    for (const auto& c : cases) {
        // The cases share one file name. Without the removal, a case that printed nothing could be
        // judged by the file of the case before it.
        QFile::remove(pdf("range.pdf"));
        scripts["dlgPrintPageRange"] = [&c](QWidget* d) {
            EXPECT_EQ(d->windowTitle(), "指定打印页码范围");
            EXPECT_TRUE(d->findChild<QRadioButton*>("rbAll")->isChecked()) << "all pages is the default";
            auto* edit = d->findChild<QLineEdit*>("edtPageRange");
            QTest::keyClicks(edit, QStringLiteral("a") + QString::fromLatin1(c.range));  // only digits and "-" go in
            // Chosen after the typing, so that this button decides, whatever the typing did to the
            // selection. That matters for the rows that use another button than rbRange.
            d->findChild<QRadioButton*>(QString::fromLatin1(c.choice))->setChecked(true);
            QTest::mouseClick(d->findChild<QPushButton*>("btnPrint"), Qt::LeftButton);
            return static_cast<QDialog*>(d)->result();
        };
        scripts["TFrm_Tpl_Preview"] = [](QWidget* w) {
            TFrm_Tpl_Preview* p = preview(w);
            p->GotoPage(3);
            Find<QAction>(p, "actPrintRange")->trigger();
            EXPECT_EQ(p->windowTitle(), "打印预览");
            return int(QDialog::Rejected);
        };
        ASSERT_TRUE(PreviewTemplate(901));
        const QStringList pages = pdfPages(pdf("range.pdf"));
        std::vector<int> expected = c.pages;
        if (expected.empty())
            for (int i = 1; i <= 15; ++i)
                expected.push_back(i);
        // Ends the test on a wrong count, since the loop below indexes pages by the expected size.
        ASSERT_EQ(pages.size(), qsizetype(expected.size())) << c.choice << " " << c.range;
        // The character 第 stands directly before the number, so page 5 cannot be mistaken for
        // 第15页.
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_TRUE(pages[qsizetype(i)].contains(QStringLiteral("第%1页").arg(expected[i])))
                << c.range << ": page " << i + 1 << " is " << pages[qsizetype(i)].toStdString();
    }
}

// The page named is the one in the document, while the count and the per cent belong to the print
// job: for 5-8, page 5 is the first of four and gives 25.
TEST_F(PreviewWindowTest, ThePrintCaptionNamesThePageBeingPrintedAndThePerCentDone)
{
    fifteenPages();
    SetTemplatePdfOutput(pdf("progress.pdf"));
    QStringList captions;
    scripts["dlgPrintPageRange"] = [](QWidget* d) {
        d->findChild<QRadioButton*>("rbRange")->setChecked(true);
        QTest::keyClicks(d->findChild<QLineEdit*>("edtPageRange"), "5-8");
        QTest::mouseClick(d->findChild<QPushButton*>("btnPrint"), Qt::LeftButton);
        return static_cast<QDialog*>(d)->result();
    };
    scripts["TFrm_Tpl_Preview"] = [&captions](QWidget* w) {
        // Connected before printing starts, so that every title set during the job is caught. The
        // window is the context object, so the connection ends with it.
        QObject::connect(w, &QWidget::windowTitleChanged, w, [&captions](const QString& t) { captions << t; });
        Find<QAction>(preview(w), "actPrintRange")->trigger();
        return int(QDialog::Rejected);
    };
    ASSERT_TRUE(PreviewTemplate(901));
    const QString title = ApplicationTitle();
    QStringList progress;
    // Other titles are collected too; only those that begin with the application title and a dash
    // are progress.
    for (const QString& c : captions)
        if (c.startsWith(title + " - "))
            progress << c.mid(title.size());
    EXPECT_EQ(progress, (QStringList{" - 打印共4页，当前正在打印第5页。（完成%25）...",
                                     " - 打印共4页，当前正在打印第6页。（完成%50）...",
                                     " - 打印共4页，当前正在打印第7页。（完成%75）...",
                                     " - 打印共4页，当前正在打印第8页。（完成%100）..."}));
    // value gives an empty string for an index outside the list, so with no captions this fails as
    // a comparison where last() would break the list's precondition.
    EXPECT_EQ(captions.value(captions.size() - 1), "打印预览") << "the caption comes back after printing";
}

TEST_F(PreviewWindowTest, ATemplateAskingForItsExportWritesTheGridAndTitlesIntoAWorkbook)
{
    Header h;
    h.name = "药品清单";
    // This wish in the template makes the preview show its export button and mirror the pages into
    // a workbook.
    h.menuShow = 1;
    addHeader(db, h);
    addLabel(db, 901, 1, {}, "药品清单", 100, 100);
    addLabel(db, 901, 2, "XT_HOSNAME", {}, 600, 110);  // on the same line, 1 mm lower
    // Its top of 950 puts this label below the grid, so it becomes the row after the last grid
    // row, while the two labels near 100 share the row above.
    addLabel(db, 901, 3, {}, "制表人：张明", 100, 950);
    addGrid(db, 901, "select g as no, '第' || g || '行药品' as mc from generate_series(1, 3) g order by g");
    addGridCol(db, 901, 0, "序号", "no", 300);
    addGridCol(db, 901, 1, "名称", "mc", 900);
    const QString file = pdf("export.xlsx");
    // The file dialog is never shown to anyone: the file is selected in code, and Accepted makes
    // the export read that selection.
    scripts["ExportDialog"] = [&file](QWidget* d) {
        static_cast<QFileDialog*>(d)->selectFile(file);
        return int(QDialog::Accepted);
    };
    scripts["TFrm_Tpl_Preview"] = [](QWidget* w) {
        TFrm_Tpl_Preview* p = preview(w);
        EXPECT_TRUE(Find<QToolButton>(p, "TlBtnExport")->isVisible());
        QTest::mouseClick(Find<QToolButton>(p, "TlBtnExport"), Qt::LeftButton);
        return int(QDialog::Rejected);
    };
    ASSERT_TRUE(PreviewTemplate(901));
    EXPECT_EQ(seen, (QStringList{"TFrm_Tpl_Preview", "ExportDialog"}));

    TF1Book book;
    QString error;
    ASSERT_TRUE(book.ReadXlsx(file, &error)) << error.toStdString();
    // The title line above the grid, merged over its columns; the header; the rows; the
    // title line below.
    EXPECT_EQ(book.text(1, 1), QStringLiteral("药品清单    ") + Login().HospitalShortName);
    // In this QRect x is the column and y the row, the reverse of the order in text(row, column).
    // The merge starts at column 1, row 1 and is two columns wide, the full width of the grid.
    EXPECT_EQ(book.mergeAt(1, 1), QRect(1, 1, 2, 1));
    EXPECT_EQ(book.rowHeight(1), qRound((50 + 100) * 5.63)) << "the first title line reaches down from the top";
    EXPECT_EQ(book.text(2, 1), "序号");
    EXPECT_EQ(book.text(2, 2), "名称");
    // A workbook file keeps column widths to the pixel (37 of the width units).
    EXPECT_NEAR(book.colWidth(1), qRound(300 * 13.83), 37);
    EXPECT_NEAR(book.colWidth(2), qRound(900 * 13.83), 37);
    // Template heights are multiplied by 5.63 and widths by 13.83, then rounded: the header's 60
    // becomes 337.8 and so 338.
    EXPECT_EQ(book.rowHeight(2), qRound(60 * 5.63));
    EXPECT_EQ(book.format(2, 1).vAlign, TF1Book::VCenter);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(book.text(3 + r, 1), QString::number(r + 1));
        EXPECT_EQ(book.text(3 + r, 2), QStringLiteral("第%1行药品").arg(r + 1));
        EXPECT_EQ(book.rowHeight(3 + r), qRound(50 * 5.63));
    }
    // The grid fills rows 2 to 5, so these cells test its top edge, its bottom right corner and a
    // line inside it.
    EXPECT_TRUE(book.format(2, 1).borderTop && book.format(5, 2).borderBottom && book.format(3, 1).borderRight);
    EXPECT_EQ(book.text(6, 1), "制表人：张明");
    EXPECT_EQ(book.mergeAt(6, 1), QRect(1, 6, 2, 1));
    EXPECT_EQ(book.format(6, 1).hAlign, TF1Book::HLeft) << "a title that is not bold";
    EXPECT_FALSE(book.format(6, 1).borderTop && book.format(6, 1).borderBottom);
    // One title line, one header, three rows and one title line make six; a seventh would be a
    // stray row.
    EXPECT_EQ(book.lastRow(), 6);

    // Without the template's wish the button is not offered and nothing is mirrored.
    db.exec("update t_ctltemp set f_menushow = 0 where f_tempid = '901'");
    // Takes the place of the first script for the second run of the same template. The workbook's
    // last row of 0 shows that it was left empty, not just that the button is hidden.
    scripts["TFrm_Tpl_Preview"] = [](QWidget* w) {
        TFrm_Tpl_Preview* p = preview(w);
        EXPECT_FALSE(Find<QToolButton>(p, "TlBtnExport")->isVisible());
        EXPECT_EQ(p->Workbook().lastRow(), 0);
        return int(QDialog::Rejected);
    };
    ASSERT_TRUE(PreviewTemplate(901));
}

// SetTemplatePdfOutput only names the file, so its absence afterwards proves that no print job
// ran.
TEST_F(PreviewWindowTest, ACancelledRangePrintsNothing)
{
    fifteenPages();
    SetTemplatePdfOutput(pdf("none.pdf"));
    scripts["dlgPrintPageRange"] = [](QWidget* d) {
        QTest::mouseClick(d->findChild<QPushButton*>("btnCancel"), Qt::LeftButton);
        return static_cast<QDialog*>(d)->result();
    };
    scripts["TFrm_Tpl_Preview"] = [](QWidget* w) {
        Find<QAction>(preview(w), "actPrintRange")->trigger();
        return int(QDialog::Rejected);
    };
    ASSERT_TRUE(PreviewTemplate(901));
    EXPECT_FALSE(QFile::exists(pdf("none.pdf")));
}

TEST_F(PreviewWindowTest, PrintedPagesCarryTheirChineseTextInAnEmbeddedFont)
{
    fifteenPages();
    SetTemplatePdfOutput(pdf("all.pdf"));
    scripts["TFrm_Tpl_Preview"] = [](QWidget* w) {
        TFrm_Tpl_Preview* p = preview(w);
        // Both jobs write to the same path, and the second replaces the first. The single page
        // read back is page 2, with rows 3 and 4 of the grid.
        Find<QAction>(p, "actPrintAll")->trigger();
        p->GotoPage(2);
        Find<QAction>(p, "actPrintCurrent")->trigger();  // the same file again: the current page alone
        return int(QDialog::Rejected);
    };
    ASSERT_TRUE(PreviewTemplate(901));
    const QStringList pages = pdfPages(pdf("all.pdf"));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains("第2页"));
    EXPECT_TRUE(pages[0].contains("第3行药品"));
    EXPECT_TRUE(pages[0].contains("第4行药品"));
    EXPECT_TRUE(pages[0].contains("序号"));
    QProcess fonts;
    fonts.start("pdffonts", {pdf("all.pdf")});
    ASSERT_TRUE(fonts.waitForFinished(60000));
    const QStringList lines = QString::fromUtf8(fonts.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // pdffonts prints two heading lines before the fonts, so more than two lines are needed for
    // there to be a font at all, and the loop starts behind them. In the pattern the first yes is
    // the "emb" column; "sub" and "uni" may be either, and the object number and generation end
    // the line.
    ASSERT_GT(lines.size(), 2) << "no font in the PDF";
    for (const QString& line : lines.mid(2))
        EXPECT_TRUE(line.contains(QRegularExpression("\\byes\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+\\s*$")))
            << "not embedded: " << line.toStdString();
}

// Without a printer the pages go to a PDF in the user's documents folder (the one his
// desktop settings name) named by the document and the visit it is about, titled by the
// document, and the status bar says where it went; never beside the program.
TEST_F(PreviewWindowTest, WithoutAPrinterThePagesGoToAPdfNamedByTheDocumentAndTheStatusBarSaysWhere)
{
    // With a default printer the pages would not take the way to a file that is tested here.
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "this machine has a printer";
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // Only named here and not created, because making the folder is part of what the printing has
    // to do.
    const QString documents = home.filePath(QStringLiteral("我的文档"));
    {
        // The inner block closes the file, so its content is on disk before the documents folder
        // is looked up.
        QFile dirs(home.filePath(QStringLiteral("user-dirs.dirs")));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        dirs.write(QStringLiteral("XDG_DOCUMENTS_DIR=\"%1\"\n").arg(documents).toUtf8());
    }
    // The value alone cannot tell a variable that is unset from one that is empty, so both facts
    // are kept for putting it back.
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    const bool hadConfigHome = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    // A guard rather than code at the end, because a failing ASSERT leaves the function early and
    // the changed variable would reach later tests in this process.
    auto restore = qScopeGuard([&] {
        if (hadConfigHome)
            qputenv("XDG_CONFIG_HOME", configHome);
        else
            qunsetenv("XDG_CONFIG_HOME");
    });
    // Has to exist before the printing, since the status bar texts read back at the end are the
    // ones it recorded.
    TestMainFrame frame;
    fifteenPages();
    // The template's rows are about one visit.
    db.exec({"update t_ctltemp set f_sql = ? where f_tempid = ?", {QStringLiteral("select '900012' as GHH000"), QStringLiteral("901")}});
    // Kept outside the script because the preview is no longer at hand once PreviewTemplate has
    // returned.
    QString written;
    scripts["TFrm_Tpl_Preview"] = [&written](QWidget* w) {
        TFrm_Tpl_Preview* p = preview(w);
        // No PDF output is set in this test, so the preview has to choose the file itself. Both
        // bounds are included: this job has two pages, the next one only page 3.
        EXPECT_TRUE(Find<TPrintPreview>(p, "PrintPreview")->PrintPages(1, 2));
        written = Find<TPrintPreview>(p, "PrintPreview")->LastOutput();
        EXPECT_TRUE(Find<TPrintPreview>(p, "PrintPreview")->PrintPages(3, 3));
        EXPECT_NE(Find<TPrintPreview>(p, "PrintPreview")->LastOutput(), written) << "a second print does not write over the first";
        return int(QDialog::Rejected);
    };
    ASSERT_TRUE(PreviewTemplate(901));
    EXPECT_EQ(QFileInfo(written).absolutePath(), QFileInfo(documents).absoluteFilePath())
        << "the documents folder the settings name, made when missing";
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.pdf")}).isEmpty()) << "nothing beside the program";
    EXPECT_TRUE(QFileInfo(written).fileName().startsWith(QStringLiteral("药品清单_900012_"))) << written.toStdString();
    EXPECT_EQ(pdfPages(written).size(), 2);
    QProcess info;
    info.start("pdfinfo", {written});
    ASSERT_TRUE(info.waitForFinished(60000));
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("Title:\\s+药品清单\\n"))))
        << "the PDF's title is the document's caption";
    const QStringList hints = frame.writesTo(MainPanel::Hint);
    ASSERT_FALSE(hints.isEmpty());
    // Two jobs were printed, so the first text belongs to the first file, the one kept in written.
    EXPECT_EQ(hints.first(), QStringLiteral("已打印到文件：") + QDir::toNativeSeparators(written));
}

// No template 999 is added, so loading fails before a dialog is reached and the test needs no
// scripts.
TEST_F(PreviewWindowTest, AnUnloadableTemplateShowsNothing)
{
    EXPECT_FALSE(PreviewTemplate(999));
    EXPECT_TRUE(seen.isEmpty());
}

TEST_F(PreviewWindowTest, CancelledParametersShowNothingAndRefreshAsksAgain)
{
    fifteenPages();
    addParam(db, 901, 1, "KS", 0, 0);
    // Three questions in all: one in the cancelled run, one at the start of the second run, and
    // one more when the refresh runs the template again.
    int asked = 0;
    bool cancel = true;
    scripts["TFrm_Tpl_ParamValue"] = [&](QWidget* d) {
        ++asked;
        EXPECT_EQ(d->windowTitle(), "药品清单_参数");
        return cancel ? int(QDialog::Rejected) : int(QDialog::Accepted);
    };
    EXPECT_FALSE(PreviewTemplate(901));
    EXPECT_EQ(seen, QStringList{"TFrm_Tpl_ParamValue"});

    cancel = false;
    int previews = 0;
    scripts["TFrm_Tpl_Preview"] = [&previews](QWidget* w) {
        TFrm_Tpl_Preview* p = preview(w);
        EXPECT_TRUE(Find<QToolButton>(p, "TlBtnRefresh")->isVisible());
        if (++previews == 1)
            QTest::mouseClick(Find<QToolButton>(p, "TlBtnRefresh"), Qt::LeftButton);  // closes; the template runs again
        else
            Find<QAction>(p, "actClose")->trigger();
        // Returns the window's own result and not a fixed Rejected, because the result is how
        // PreviewTemplate learns that a refresh was wanted.
        return p->result();
    };
    EXPECT_TRUE(PreviewTemplate(901));
    EXPECT_EQ(previews, 2);
    EXPECT_EQ(asked, 3) << "the parameters are asked again for the refresh";
}

// The query has three rows, yet only the first is drawn: page 0 holds the single text 1 and page 1
// has been started but is empty.
TEST_F(PreviewWindowTest, PreviewTemplateDrawsOneRecordAndStartsTheNextPage)
{
    Header h;
    h.sql = "select g as no from generate_series(1, 3) g order by g";
    addHeader(db, h);
    addEdit(db, 901, 1, "no");
    scripts["TFrm_Tpl_Preview"] = [](QWidget* w) {
        const PageDocument& doc = preview(w)->Document();
        EXPECT_EQ(doc.pageCount(), 2);
        EXPECT_EQ(doc.page(0).size(), 1u);
        EXPECT_EQ(doc.page(0)[0].text, "1");
        EXPECT_TRUE(doc.page(1).empty());
        return int(QDialog::Rejected);
    };
    EXPECT_TRUE(PreviewTemplate(901));
}

TEST_F(PreviewWindowTest, PrintBySqlTemplatePrintsEveryRowAtOnce)
{
    // Two cells across and three down: seven rows give two pages.
    Header h;
    h.id = 902;
    // Two across and three down make six cells to a page, so the seventh row is alone on page 2.
    // With dataSrc 1 the rows come from the query handed to the call, not from the template.
    h.model = 1;
    h.across = 2;
    h.down = 3;
    h.dataSrc = 1;
    addHeader(db, h);
    addLabel(db, 902, 1, "xm", {}, 50, 50);
    SetTemplatePdfOutput(pdf("cards.pdf"));
    // The 7 is bound to the query's placeholder and sets the number of rows. The id is given with
    // spaces around it and must still find template 902. The "1" prints at once, where the "0" of
    // the next test opens the preview.
    PrintBySQLTemplate("select '病人' || g as xm from generate_series(1, ?::int) g order by g", "1", " 902 ", {}, {7});
    EXPECT_TRUE(seen.isEmpty()) << "printed without a preview";
    const QStringList pages = pdfPages(pdf("cards.pdf"));
    ASSERT_EQ(pages.size(), 2);
    for (int i = 1; i <= 6; ++i)
        EXPECT_TRUE(pages[0].contains(QStringLiteral("病人%1").arg(i))) << i;
    EXPECT_TRUE(pages[1].contains("病人7"));
    EXPECT_FALSE(pages[1].contains("病人6"));
}

TEST_F(PreviewWindowTest, PrintByTemplateRowsLinksEachKeyToItsRows)
{
    Header h;
    h.id = 903;
    h.dataSrc = 1;
    addHeader(db, h);
    addLabel(db, 903, 1, "xm", {}, 50, 50);
    // The grid has no query of its own; brid names the column that ties the rows of the second
    // query to the current key.
    addGrid(db, 903, {}, 600, 60, 50, "brid");
    addGridCol(db, 903, 0, "项目", "xmmc", 600);
    const QString keys = "select brid, xm from (values (1, '张三'), (2, '李四')) v(brid, xm) order by brid";
    const QString rows =
        "select brid, xmmc from (values (1, '血常规'), (2, '胸片'), (1, '尿常规')) v(brid, xmmc) order by brid, xmmc";
    // Each key starts its own page: brid 1 gives 张三 with two items, brid 2 gives 李四 with one. The
    // column title 项目 is repeated on both.
    scripts["TFrm_Tpl_Preview"] = [](QWidget* w) {
        const PageDocument& doc = preview(w)->Document();
        EXPECT_EQ(doc.pageCount(), 2);
        QStringList first, second;
        // A page also holds items that are not text, so they are filtered out before the texts are
        // compared in drawing order.
        for (const PageItem& i : doc.page(0))
            if (i.kind == PageItem::Text)
                first << i.text;
        for (const PageItem& i : doc.page(1))
            if (i.kind == PageItem::Text)
                second << i.text;
        EXPECT_EQ(first, (QStringList{"张三", "项目", "尿常规", "血常规"}));
        EXPECT_EQ(second, (QStringList{"李四", "项目", "胸片"}));
        return int(QDialog::Rejected);
    };
    PrintByTemplateRows(keys, rows, "0", "903");
    EXPECT_EQ(seen, QStringList{"TFrm_Tpl_Preview"});

    // The list still holds the preview of the first call, which would hide whether the second one
    // opened anything.
    seen.clear();
    // The key query yields nothing while the row query still has rows: the keys alone decide
    // whether there is something to print, and the message takes the place of the preview.
    PrintByTemplateRows("select 1 where false", rows, "0", "903");
    const auto shown = boxes.expectDetail("没有内容可以打印！");
    EXPECT_EQ(shown.caption, "单据");
    EXPECT_TRUE(seen.isEmpty());
}

}  // namespace
