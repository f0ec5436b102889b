// The record export of "门诊病人病史查询" and its log "门诊病历导出日志查询", driven as the
// doctor drives them, writing into a temporary folder and logging into the real database.
#include "HistoryWindowFixture.h"
#include "support/FindWidget.h"
#include "history/RecordExport.h"
#include "history/TfrmYS_BLDCRZ.h"
#include "print/TF1Book.h"
#include "support/ScriptedDialogs.h"
#include "widgets/InputControls.h"

#include <QDateEdit>
#include <QFrame>
#include <QProgressBar>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QScopeGuard>
#include <QTemporaryDir>

using namespace historytest;

namespace {

// Exercises the export of visit records to RTF files and to a spreadsheet, the log of those
// exports and the batch conversion of records to plain text. Most tests fill the visit list
// through listed(), tick rows, queue a folder with chooseFolder() and then click an export button;
// the queued answer has to be there before the click. Results are read back from the temporary
// folder, from the log table through logged() and from the message boxes. The tests change shared
// rows of the database, and TearDown puts back the values that later tests rely on.
class RecordExportTest : public HistoryWindowTest {
protected:
    void TearDown() override
    {
        admin().exec("DELETE FROM YS_BLDCRZ");
        // Puts back the name that the file name test replaces.
        admin().exec("UPDATE SF_BRXXB0 SET XM0000 = '周一' WHERE GHID00 = 720001");
        admin().exec({"UPDATE YS_BRBQB0 SET BS0000 = ? WHERE GHID00 = 720001", {rtf(u("反复头痛三天"))}});
        // Clears the operation dates and plain copies in the whole table, since the batch tests
        // count every filled BSWB00.
        admin().exec("UPDATE YS_BRBQB0 SET CZRQ00 = NULL, BSWB00 = NULL, TGJCWB = NULL, SYJCWB = NULL, ZDCLWB = NULL");
        // The trigger exists only if the batch error test ended before dropping it itself, hence
        // IF EXISTS.
        admin().exec("DROP TRIGGER IF EXISTS YS_BRBQB0_REFUSE ON YS_BRBQB0");
        HistoryWindowTest::TearDown();
    }

    // Opens the export window and loads its visit list. Login and database changes that should
    // affect the list have to be made before this call.
    TfrmYS_MZBLDC* listed()
    {
        auto* w = open<TfrmYS_MZBLDC>();
        click(Find<QPushButton>(w, "BitBtn1"));
        return w;
    }
    // Finds the tick column by the field name in the header's user role, ignoring case, so the
    // tests depend on neither its position nor its caption. Returns -1 if the grid has no such
    // column.
    static int pickColumn(QTableView* g)
    {
        for (int c = 0; c < g->model()->columnCount(); ++c)
            if (g->model()->headerData(c, Qt::Horizontal, Qt::UserRole).toString().compare(u("xz0000"),
                                                                                           Qt::CaseInsensitive) == 0)
                return c;
        return -1;
    }
    // The ticks of the list's rows, as the check boxes show them.
    static QList<bool> ticks(QTableView* g)
    {
        QList<bool> out;
        const int c = pickColumn(g);
        for (int r = 0; r < g->model()->rowCount(); ++r)
            out << (g->model()->data(g->model()->index(r, c), Qt::CheckStateRole).toInt() == Qt::Checked);
        return out;
    }
    // Ticks a row as the user does: the cursor onto its check box, then Space.
    static void tick(QTableView* g, int row)
    {
        g->setFocus();
        g->setCurrentIndex(g->model()->index(row, pickColumn(g)));
        // Space toggles the box, so the row must be unticked beforehand; a second call on the same
        // row would fail the check below.
        QTest::keyClick(g->viewport(), Qt::Key_Space);
        // value() gives false for a row beyond the list, so a wrong row number fails instead of
        // reading out of range. The assertion leaves only this helper; the calling test goes on.
        ASSERT_TRUE(ticks(g).value(row)) << "row " << row << " is not ticked";
    }
    // The folder dialog of an export, answered with Folder.
    void chooseFolder(const QString& folder)
    {
        // The folder is captured by value because the handler runs later, when the export opens
        // its dialog and this function has long returned.
        dialogs.expect(u("ExportFolderDialog"), [folder](QWidget* d) {
            auto* f = qobject_cast<QFileDialog*>(d);
            EXPECT_NE(f, nullptr);
            if (f)
                f->setDirectory(folder);
            return int(QDialog::Accepted);
        });
    }
    QString day(int offset) { return ymd(offset, admin()); }
    // Gives each log row as registration, doctor, department, date and length of the time, for
    // example "720001 7001 701 today 8". The current date becomes the word "today" and the time is
    // reduced to its length, 8 for a form like 09:00:00, so the expected text does not depend on
    // when the test runs.
    QStringList logged()
    {
        QStringList out;
        // The numbers come from a sequence, so this order is the order in which the visits were
        // logged.
        DbResult q = db.exec("SELECT GHID00, DCCZY0, DCKS00, DCRQ00, length(DCSJ00) FROM YS_BLDCRZ ORDER BY ID0000");
        while (q.next())
            out << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                            q.value(3).toString() == today() ? u("today") : q.value(3).toString(),
                            q.value(4).toString());
        return out;
    }
    // Returns the file's text without RTF markup and outer blanks. The marker for a file that
    // cannot be opened keeps it apart from one that is merely empty.
    static QString fileText(const QString& path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return u("<missing>");
        return RtfToPlainText(f.readAll()).trimmed();
    }
    // Lists folders along with files, so that a stray or expected subfolder shows up too, sorted
    // by name for a fixed comparison.
    static QStringList filesIn(const QString& folder)
    {
        return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }

    ScriptedDialogs dialogs;
};

TEST_F(RecordExportTest, TickedVisitsAreWrittenIntoTheChosenFolderEachLoggedAndTheListComesBackUnticked)
{
    QTemporaryDir dir;
    auto* w = listed();
    TDBGridEh* g = Find<TDBGridEh>(w, "DBGridEhGH");
    // The rest of the test addresses these visits as rows 0 and 1, so it stops here if the list
    // differs.
    ASSERT_EQ(column(g, "GHH000"), (QStringList{u("720001"), u("720003")}));
    EXPECT_EQ(s(Find<QPushButton>(w, "BtnPrint1")->toolTip()), "请注意，没有写病历的病人不能导出");
    click(Find<QPushButton>(w, "btnAllSelect"));
    EXPECT_EQ(ticks(g), (QList<bool>{true, true}));
    click(Find<QPushButton>(w, "btnAllNotSelect"));
    EXPECT_EQ(ticks(g), (QList<bool>{false, false}));
    // Nothing ticked: nothing asked, nothing written.
    click(Find<QPushButton>(w, "BtnPrint1"));
    EXPECT_TRUE(logged().isEmpty());

    click(Find<QPushButton>(w, "btnAllSelect"));
    // Puts the cursor on the second visit, so that its return after the export can be told from a
    // list that simply starts at row 0.
    SetGridCurrentRow(g, 1);
    chooseFolder(dir.path());
    click(Find<QPushButton>(w, "BtnPrint1"));
    // Nothing pending means that the folder dialog did open and used the queued answer.
    EXPECT_EQ(dialogs.pending(), 0u);
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(filesIn(dir.path()), (QStringList{u("720001周一.rtf"), u("720003吴二.rtf")}));
    // The file holds the visit's record text as the preview showed it.
    EXPECT_EQ(fileText(dir.filePath(u("720001周一.rtf"))), u("门诊病历 周一 头痛三天"));
    EXPECT_EQ(fileText(dir.filePath(u("720003吴二.rtf"))),
              RtfToPlainText(db.scalar("SELECT BLNR00 FROM YS_BRBL00 WHERE GHH000 = '720003'").toByteArray()).trimmed());
    // One row for each file, in list order, under the logged-in doctor 7001 and department 701.
    EXPECT_EQ(logged(), (QStringList{u("720001 7001 701 today 8"), u("720003 7001 701 today 8")}));
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(Find<QTabWidget>(w, "PgConCF")->currentWidget(), Find<QWidget>(w, "TSGhxx"));
    EXPECT_EQ(ticks(g), (QList<bool>{false, false}));
    EXPECT_EQ(GridCurrentRow(g), 1) << "the visit current before the export";

    // Exported again: the file is written over, a second log row is added.
    admin().exec({"UPDATE YS_BRBL00 SET BLNR00 = ? WHERE GHH000 = '720001'", {rtf(u("门诊病历 周一 改过"))}});
    // The first export cleared the ticks, so the visit has to be ticked again. Only this one is
    // exported, which makes three log rows from 2 + 1, while the folder still holds two files.
    tick(g, 0);
    chooseFolder(dir.path());
    click(Find<QPushButton>(w, "BtnPrint1"));
    EXPECT_EQ(fileText(dir.filePath(u("720001周一.rtf"))), u("门诊病历 周一 改过"));
    EXPECT_EQ(logged().size(), 3);
    EXPECT_EQ(logged().last(), u("720001 7001 701 today 8"));
    EXPECT_EQ(filesIn(dir.path()).size(), 2);

    // A cancelled folder choice writes nothing.
    tick(g, 0);
    // The visit is ticked, so the dialog does open; the log staying at three rows shows that the
    // refusal ended the export.
    dialogs.expect(u("ExportFolderDialog"), int(QDialog::Rejected));
    click(Find<QPushButton>(w, "BtnPrint1"));
    EXPECT_EQ(logged().size(), 3);
}

TEST_F(RecordExportTest, APatientsNameNeitherLeavesTheFolderNorBreaksTheFileName)
{
    QTemporaryDir dir;
    // The export goes into a subfolder, so that a name starting with "../" which was followed
    // literally would leave its file in the outer folder, where the test looks as well.
    ASSERT_TRUE(QDir(dir.path()).mkdir(u("inner")));
    const QString folder = dir.filePath(u("inner"));
    admin().exec("UPDATE SF_BRXXB0 SET XM0000 = '../周:一*?' WHERE GHID00 = 720001");
    auto* w = listed();
    tick(Find<TDBGridEh>(w, "DBGridEhGH"), 0);
    chooseFolder(folder);
    click(Find<QPushButton>(w, "BtnPrint1"));
    EXPECT_EQ(boxes.pending(), 0u);
    // In "../周:一*?" the slash, colon, star and question mark each become "_", and the leading dots
    // are dropped, which leaves "_周_一__" after the registration number.
    EXPECT_EQ(filesIn(folder), (QStringList{u("720001_周_一__.rtf")}));
    EXPECT_EQ(filesIn(dir.path()), (QStringList{u("inner")}));
    EXPECT_EQ(logged(), (QStringList{u("720001 7001 701 today 8")}));

    // Pairs of a raw name and the part expected from it. Separators, the tab and the other
    // characters barred from file names each turn into one "_", so the four in |<>" give four.
    // Dots and blanks at the ends are removed, which leaves nothing of "..".
    struct Case {
        const char* given;
        const char* part;
    } cases[] = {{"周一", "周一"}, {"a/b\\c", "a_b_c"}, {"..", ""}, {" .x. ", "x"}, {"x\ty|<>\"", "x_y____"}};
    for (const Case& c : cases)
        EXPECT_EQ(s(SafeFileNamePart(u(c.given))), c.part) << c.given;
}

TEST_F(RecordExportTest, AFileThatCannotBeWrittenStopsTheExportWithoutALogRow)
{
    QTemporaryDir dir;
    // A folder in the file's place: the record file of 720001 cannot be written.
    ASSERT_TRUE(QDir(dir.path()).mkdir(u("720001周一.rtf")));
    auto* w = listed();
    click(Find<QPushButton>(w, "btnAllSelect"));
    chooseFolder(dir.path());
    click(Find<QPushButton>(w, "BtnPrint1"));
    boxes.expectOne(IMessageBoxes::Error, u("保存病历文件720001周一.rtf"));
    EXPECT_TRUE(logged().isEmpty());
    // 720003 comes after 720001 in the list, so its missing file shows that the loop ended at the
    // first failure rather than skipping one visit.
    EXPECT_FALSE(QFile::exists(dir.filePath(u("720003吴二.rtf")))) << "the export stopped";
    // The ticks are cleared after a failed export too, so another try starts with ticking.
    EXPECT_EQ(ticks(Find<TDBGridEh>(w, "DBGridEhGH")), (QList<bool>{false, false}));
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(RecordExportTest, ALogRowThatCannotBeStoredStopsTheExportAndLeavesNoFileForIt)
{
    QTemporaryDir dir;
    // NOT VALID spares existing rows the check but still applies it to new ones. The log row of
    // 720001 is accepted and that of 720003 is refused, so the failure comes in the middle of the
    // export.
    admin().exec("ALTER TABLE YS_BLDCRZ ADD CONSTRAINT test_no_720003 CHECK (GHID00 <> 720003) NOT VALID");
    // TearDown does not remove this constraint. The guard drops it on every way out of the test, a
    // failed assertion included.
    const auto back = qScopeGuard([this] { admin().exec("ALTER TABLE YS_BLDCRZ DROP CONSTRAINT test_no_720003"); });
    auto* w = listed();
    click(Find<QPushButton>(w, "btnAllSelect"));
    chooseFolder(dir.path());
    click(Find<QPushButton>(w, "BtnPrint1"));
    boxes.expectOne(IMessageBoxes::Error, u("保存日志:720003吴二失败"));
    // What was written before stays, file and log row together.
    EXPECT_EQ(filesIn(dir.path()), (QStringList{u("720001周一.rtf")}));
    EXPECT_EQ(logged(), (QStringList{u("720001 7001 701 today 8")}));
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(RecordExportTest, AVisitWithAnEmptyRecordTextIsPassedOver)
{
    QTemporaryDir dir;
    // The login comes before the window opens, because the list shows the visits of the doctor
    // logged in.
    LogInDoctor(DrWang, u("王三"), Ortho, u("骨科"));
    auto* w = listed();
    ASSERT_EQ(column(Find<TDBGridEh>(w, "DBGridEhGH"), "GHH000"), (QStringList{u("720004")}));
    click(Find<QPushButton>(w, "btnAllSelect"));
    chooseFolder(dir.path());
    click(Find<QPushButton>(w, "BtnPrint1"));
    // The ticked visit is skipped silently: no message, no file and no log row.
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_TRUE(filesIn(dir.path()).isEmpty());
    EXPECT_TRUE(logged().isEmpty());
}

TEST_F(RecordExportTest, TheSpreadsheetHoldsTheTickedVisitsInTheirListRowsAsPlainText)
{
    QTemporaryDir dir;
    // Two apostrophes in the text, to see below how the sheet writes them.
    admin().exec({"UPDATE YS_BRBQB0 SET BS0000 = ? WHERE GHID00 = 720001", {rtf(u("头痛'三天'"))}});
    auto* w = listed();
    tick(Find<TDBGridEh>(w, "DBGridEhGH"), 1);  // 720003 only
    chooseFolder(dir.path());
    click(Find<QPushButton>(w, "btnExportExcel"));
    const QString file = dir.filePath(u("门诊病历导出") + today() + u(".xlsx"));
    const auto shown = boxes.take();
    // Two boxes in a fixed order: first the path of the written file, then the success message.
    // The assertion protects the indexed reads that follow.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].kind, IMessageBoxes::Plain);
    EXPECT_EQ(s(shown[0].text), s(file));
    EXPECT_EQ(shown[1].kind, IMessageBoxes::Information);
    EXPECT_EQ(s(shown[1].caption), "消息");
    EXPECT_EQ(s(shown[1].text), "数据成功导出");
    TF1Book book;
    QString why;
    ASSERT_TRUE(book.ReadXlsx(file, &why)) << s(why);
    QStringList header;
    // Sheet rows and columns count from 1 and the captions take row 1. A visit in list row r
    // therefore stands in sheet row r + 2: 720001 in row 2 and 720003 in row 3.
    for (int c = 1; c <= 16; ++c)
        header << book.text(1, c);
    EXPECT_EQ(header, ExportSheetCaptions());
    // The string list counts from 0, so index 9 is sheet column 10, where the complaint is read
    // further down.
    EXPECT_EQ(header.value(9), u("主述"));
    EXPECT_TRUE(book.format(1, 1).bold);
    // An unticked visit leaves its row blank; the rows below do not move up.
    for (int c = 1; c <= 16; ++c)
        EXPECT_TRUE(book.text(2, c).isEmpty()) << "row of the unticked 720001, column " << c;
    EXPECT_EQ(book.text(3, 2), u("吴二"));
    EXPECT_EQ(book.text(3, 3), u("女"));
    EXPECT_EQ(book.text(3, 15), u("710002"));
    EXPECT_EQ(book.text(3, 16), u("720003"));
    EXPECT_EQ(book.format(3, 2).fontSize, 10);
    EXPECT_FALSE(book.format(3, 2).bold);
    EXPECT_EQ(ticks(Find<TDBGridEh>(w, "DBGridEhGH")), (QList<bool>{false, false}));

    // The record's fields of 720001, plain, the apostrophe turned.
    tick(Find<TDBGridEh>(w, "DBGridEhGH"), 0);
    chooseFolder(dir.path());
    click(Find<QPushButton>(w, "btnExportExcel"));
    EXPECT_EQ(boxes.take().size(), 2u);
    // The same file is read again. Row 2 is now filled and row 3 empty, so the second export
    // replaced the workbook instead of adding to it.
    ASSERT_TRUE(book.ReadXlsx(file, &why)) << s(why);
    EXPECT_EQ(book.text(2, 10), u("头痛三天"));
    // Opening and closing apostrophes both become the same mark "‘".
    EXPECT_EQ(book.text(2, 11), u("头痛‘三天‘"));
    EXPECT_EQ(book.text(2, 12), u("心肺未见异常"));
    EXPECT_EQ(book.text(2, 13), u("血常规正常"));
    EXPECT_EQ(book.text(2, 14), u("口服降压药"));
    EXPECT_TRUE(book.text(3, 2).isEmpty());
    // BRID00 is a field outside the record's texts, and asking for it gives an empty string rather
    // than its value.
    EXPECT_TRUE(RecordFieldText(db, u("720001"), u("BRID00")).isEmpty()) << "only the record's text fields";
    EXPECT_TRUE(RecordFieldText(db, u("720003"), u("BS0000")).isEmpty()) << "no record row";
}

TEST_F(RecordExportTest, TheLogListsTheExportsOfTheDatesDepartmentAndNumberChosen)
{
    const QString yesterday = ymd(-1, admin());
    // Each row differs from the first in one filter: 720004 was exported today by another
    // department, 720003 yesterday by the same one. The default filters, today and the doctor's
    // own department, therefore leave only 720001.
    admin().exec({"INSERT INTO YS_BLDCRZ (ID0000, DCCZY0, DCKS00, DCRQ00, DCSJ00, GHID00) VALUES "
                 "(nextval('SQ_YS_BLDCRZ_ID0000'), 7001, 701, ?, '09:00:00', 720001), "
                 "(nextval('SQ_YS_BLDCRZ_ID0000'), 7003, 702, ?, '10:00:00', 720004), "
                 "(nextval('SQ_YS_BLDCRZ_ID0000'), 7001, 701, ?, '11:00:00', 720003)",
                 {today(), today(), yesterday}});
    auto* w = open<TfrmYS_BLDCRZ>();
    EXPECT_EQ(s(w->windowTitle()), "门诊病历导出日志查询");
    EXPECT_EQ(Find<QDateEdit>(w, "DTPFrom")->date(), todayDate());
    EXPECT_EQ(Find<QDateEdit>(w, "DTPEnd")->date(), todayDate());
    EXPECT_EQ(s(Find<TExpandComboBox>(w, "EcmbLyks")->currentText()), "心内科");
    click(Find<QPushButton>(w, "TBtnQuery"));
    EXPECT_EQ(titles(Find<TDBGridEh>(w, "DBGridEh1")),
              (QStringList{u("导出科室"), u("导出医生"), u("病人挂号号"), u("病人姓名"), u("导出日期"), u("导出时间")}));
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridEh1"), "GHH000"), (QStringList{u("720001")}));
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridEh1"), "DCYSXM"), (QStringList{u("张一")}));
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridEh1"), "BRXM00"), (QStringList{u("周一")}));

    // The later date picked first: the same range; the empty entry: every department.
    Find<QDateEdit>(w, "DTPFrom")->setDate(todayDate());
    // The start is today and the end yesterday, so the range works only if the window puts the two
    // in order.
    Find<QDateEdit>(w, "DTPEnd")->setDate(todayDate().addDays(-1));
    Find<TExpandComboBox>(w, "EcmbLyks")->setCurrentIndex(0);
    click(Find<QPushButton>(w, "TBtnQuery"));
    // Sorted by date first: yesterday's 720003 stands before the two of today.
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridEh1"), "GHH000"), (QStringList{u("720003"), u("720001"), u("720004")}));
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridEh1"), "DCKSMC"), (QStringList{u("心内科"), u("心内科"), u("骨科")}));

    // A number narrows; one that would break a statement finds nothing and breaks nothing.
    struct Case {
        const char* typed;
        // The second input would match every row if it became part of the statement text; as a
        // plain value it equals no registration number. The empty input lifts the filter and must
        // bring all three rows back, which also shows that the previous search left the window
        // working.
        QStringList found;
    } cases[] = {{"720004", {u("720004")}}, {"720001' OR '1'='1", {}}, {"", {u("720003"), u("720001"), u("720004")}}};
    for (const Case& c : cases) {
        Find<QLineEdit>(w, "edt1")->setFocus();
        Find<QLineEdit>(w, "edt1")->clear();
        type(Find<QLineEdit>(w, "edt1"), u(c.typed));
        click(Find<QPushButton>(w, "TBtnQuery"));
        EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridEh1"), "GHH000"), c.found) << c.typed;
    }
    EXPECT_EQ(boxes.pending(), 0u);
}

TEST_F(RecordExportTest, TheLogOfADepartmentMissingFromTheListStartsWithNoneChosen)
{
    // Department 799 is not among the entries, so there is nothing to preselect.
    Login().CurDeptNo = 799;
    auto* w = open<TfrmYS_BLDCRZ>();
    EXPECT_EQ(s(Find<TExpandComboBox>(w, "EcmbLyks")->currentText()), "");
    // Accepts index 0, the empty entry, as well as -1, no selection; both show an empty text.
    EXPECT_LE(Find<TExpandComboBox>(w, "EcmbLyks")->currentIndex(), 0);
}

// 批量转文本: the plain copies of the records operated on in the chosen dates (earlier and
// later picker either way round), a quote kept as "‘", the others untouched.
TEST_F(RecordExportTest, TheBatchConversionFillsThePlainCopiesOfTheRecordsOperatedOnInTheDates)
{
    // The record of 720001 was operated on yesterday, inside the range chosen below, and that of
    // 720002 five days ago, outside it.
    admin().exec({"UPDATE YS_BRBQB0 SET CZRQ00 = ?, BS0000 = ? WHERE GHID00 = 720001", {day(-1), rtf(u("患者说'头痛'"))}});
    admin().exec({"UPDATE YS_BRBQB0 SET CZRQ00 = ? WHERE GHID00 = 720002", {day(-5)}});
    auto* w = open<TfrmYS_MZBLDC>();
    EXPECT_FALSE(Find<QFrame>(w, "pnlPLZWB")->isVisible());
    click(Find<QPushButton>(w, "btnBLZHWB"));
    ASSERT_TRUE(Find<QFrame>(w, "pnlPLZWB")->isVisible());
    // Stopping is possible only while a conversion runs.
    EXPECT_FALSE(Find<QPushButton>(w, "btnStopZH")->isEnabled());
    // The pickers are set the wrong way round, today as start and two days ago as end; the message
    // must still name the earlier date first.
    Find<QDateEdit>(w, "dtp_From")->setDate(QDate::fromString(day(0), u("yyyyMMdd")));
    Find<QDateEdit>(w, "dtp_End")->setDate(QDate::fromString(day(-2), u("yyyyMMdd")));
    click(Find<QPushButton>(w, "btnOkPLZH"));
    boxes.expectOne(IMessageBoxes::Information, u("从(") + day(-2) + u("~") + day(0) + u(")数据转换处理完毕，请核实!"));
    // A finished run hides the panel, whereas a failed one leaves it open.
    EXPECT_FALSE(Find<QFrame>(w, "pnlPLZWB")->isVisible());
    EXPECT_TRUE(Find<QPushButton>(w, "btnOkPLZH")->isEnabled());
    DbResult r = db.exec("SELECT BSWB00, TGJCWB, SYJCWB, ZDCLWB FROM YS_BRBQB0 WHERE GHID00 = 720001");
    ASSERT_TRUE(r.next());
    EXPECT_EQ(s(r.value(0).toString().trimmed()), "患者说‘头痛‘") << "every quote as ‘";
    EXPECT_EQ(s(r.value(1).toString().trimmed()), "心肺未见异常");
    EXPECT_EQ(s(r.value(2).toString().trimmed()), "血常规正常");
    EXPECT_EQ(s(r.value(3).toString().trimmed()), "口服降压药");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM YS_BRBQB0 WHERE BSWB00 IS NOT NULL").toInt(), 1) << "only the dates chosen";
    EXPECT_EQ(boxes.pending(), 0u);
}

// An error anywhere leaves none of the run and names the last statement; 停止 ends the
// run before the next record and keeps what was converted.
TEST_F(RecordExportTest, ABatchErrorLeavesNothingAndStopKeepsTheRecordsDone)
{
    // Both records fall into the range, so that one can be converted before or after the other is
    // refused.
    admin().exec({"UPDATE YS_BRBQB0 SET CZRQ00 = ? WHERE GHID00 IN (720001, 720002)", {day(0)}});
    // Raises an error for 720002 alone; updates of other records pass through unchanged.
    admin().exec("CREATE OR REPLACE FUNCTION ys_brbqb0_refuse() RETURNS trigger AS $$ BEGIN "
                 "IF NEW.GHH000 = '720002' THEN RAISE EXCEPTION 'record 720002 is locked by the archive'; END IF; "
                 "RETURN NEW; END $$ LANGUAGE plpgsql");
    admin().exec("CREATE TRIGGER YS_BRBQB0_REFUSE BEFORE UPDATE ON YS_BRBQB0 FOR EACH ROW EXECUTE FUNCTION ys_brbqb0_refuse()");
    auto* w = open<TfrmYS_MZBLDC>();
    click(Find<QPushButton>(w, "btnBLZHWB"));
    Find<QDateEdit>(w, "dtp_From")->setDate(QDate::fromString(day(0), u("yyyyMMdd")));
    Find<QDateEdit>(w, "dtp_End")->setDate(QDate::fromString(day(0), u("yyyyMMdd")));
    click(Find<QPushButton>(w, "btnOkPLZH"));
    auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(s(shown[0].caption), "批量转换出错");
    // The database's message may stand in the text or in the details of the box, so both are
    // searched.
    EXPECT_TRUE((shown[0].text + shown[0].details).contains(u("locked by the archive"))) << s(shown[0].text);
    // A copy already written for 720001 in the same run must disappear again, since the run is one
    // transaction.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM YS_BRBQB0 WHERE BSWB00 IS NOT NULL").toInt(), 0) << "rolled back whole";
    EXPECT_TRUE(Find<QFrame>(w, "pnlPLZWB")->isVisible()) << "the panel stays for another try";
    EXPECT_TRUE(Find<QPushButton>(w, "btnOkPLZH")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(w, "btnStopZH")->isEnabled());
    EXPECT_TRUE(w->LastBatchStatement.contains(u("WHERE GHH000 = '720002'"))) << s(w->LastBatchStatement);

    // Without the trigger the next run meets no error, so only the stop can limit it to one
    // record.
    admin().exec("DROP TRIGGER YS_BRBQB0_REFUSE ON YS_BRBQB0");
    // 停止 pressed once the first record is read: the second is not converted.
    QObject::connect(Find<QProgressBar>(w, "pbBatch"), &QProgressBar::valueChanged, w, [w](int done) {
        if (done == 1 && Find<QPushButton>(w, "btnStopZH")->isEnabled())
            Find<QPushButton>(w, "btnStopZH")->click();
    });
    click(Find<QPushButton>(w, "btnOkPLZH"));
    // A stopped run reports completion with the same message as a full one; only the number of
    // converted records tells them apart.
    boxes.expectOne(IMessageBoxes::Information, u("从(") + day(0) + u("~") + day(0) + u(")数据转换处理完毕，请核实!"));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM YS_BRBQB0 WHERE BSWB00 IS NOT NULL").toInt(), 1);
    EXPECT_EQ(boxes.pending(), 0u);
}

}  // namespace
