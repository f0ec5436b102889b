// The prescription sheets in the encounter window offscreen: a doctor who opens a visit
// and turns to a prescription sheet sees its prescriptions, steps through them with the
// previous/next buttons and deletes one, as a user would.
#include "EncounterWindowFixture.h"
#include "common/PageTag.h"
#include "EncounterWindowParts.h"
#include "core_ui/WindowRegistry.h"
#include "encounter/EncounterWindows.h"
#include "prescription/PrescriptionPageSet.h"
#include "prescription/PrescriptionPages.h"
#include "print/TFrm_Tpl_Preview.h"
#include "templates/TfrmYs_SaveAsYzmb.h"
#include "print/TPrintPreview.h"
#include "support/BuildFolders.h"
#include "widgets/GridRoutines.h"
#include "support/FindWidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QSpinBox>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>

namespace {

using C = EncounterCommand;

// The tests open a visit with four known prescriptions and read what the sheets show from the
// named widgets. SetUp writes each prescription twice, as the doctor's and as the pharmacy's copy,
// because the window draws on both. Everything is committed before the window opens, so an open
// transaction found afterwards belongs to the window.
class PrescriptionPagesTest : public EncounterWindowFixture {
protected:
    void SetUp() override
    {
        EncounterWindowFixture::SetUp();
        for (const char* t : {"YS_CFMX00", "YS_CFXXB0", "YF_MZCFMX", "YF_MZCF00", "YJ_YWMX00", "YJ_YW0000", "YS_ZQTYS0"})
            db.exec(QStringLiteral("delete from ") + QString::fromLatin1(t));
        // The departments and drugs inserted below are removed by their numbers first, so a
        // repeated SetUp does not collide with its own earlier rows.
        db.exec("delete from BM_BMBM00 where BMBH00 in (401, 402, 405)");
        db.exec("delete from XT_YFFWFX");
        db.exec("delete from BM_YD0000 where YPNM00 in (7001, 7002)");
        db.commit();
        db.exec("insert into BM_BMBM00 (BMBH00, BMMC00, BMXZ00) values (401, '西药房', '2'), (402, '中药房', '3'), "
                "(405, '西药二房', '2')");
        // 内科 (101) draws western drugs from both western pharmacies (the second its default),
        // patent drugs from the first only.
        db.exec("insert into XT_YFFWFX (SLBMBH, YFBMBH, YPDLBH, MRBZ00) values (101, 401, '0', '0'), "
                "(101, 405, '0', '1'), (101, 401, '1', '1'), (102, 402, '0', '1')");
        db.exec("insert into BM_YD0000 (YPNM00, YPMC00, YPGG00, NSBL00) values (7001, '阿莫西林胶囊', '0.25g', 1), "
                "(7002, '当归', '1g', 1)");
        // The western sheet covers 1001 (western, not charged) and 1002 (patent, charged). The
        // herbal sheet gets 1003, and the narcotic one 1004, because its CFXZ00 is "1" although
        // its YPDLBH is the same as that of 1001.
        prescription("1001", "0", "0", "0", 401, "12.50");
        prescription("1002", "1", "0", "1", 401, "7.25");
        prescription("1003", "2", "0", "0", 402, "3.50");
        prescription("1004", "0", "1", "0", 401, "9.00");
        // Only 1002 has two lines, so a test can tell from the grid which of the two prescriptions
        // of the western sheet it is looking at.
        line(1, "1001", 7001, "阿莫西林胶囊");
        line(2, "1002", 7001, "阿莫西林胶囊");
        line(3, "1002", 7002, "当归");
        line(4, "1003", 7002, "当归");
        line(5, "1004", 7001, "阿莫西林胶囊");
        // Committed, so that a test sees whether the window leaves work open; the next
        // SetUp empties the tables again.
        db.commit();
    }
    void TearDown() override
    {
        EncounterWindowFixture::TearDown();
        // The second western pharmacy is this suite's own: left behind as a default of 内科
        // beside the one the save tests use, it would make the pharmacy a later window
        // takes depend on the order the rows happen to lie in.
        m_parameterRows.exec("delete from XT_YFFWFX where YFBMBH = 405");
        // The assignments to departments are deleted first, so none is left naming a pharmacy that
        // no longer exists.
        m_parameterRows.exec("delete from BM_BMBM00 where BMBH00 = 405");
    }

    // The given state goes only into the pharmacy's copy, while the doctor's header has '1' in
    // every case. The sheets show 1001 as not charged and 1002 as charged, so this text follows
    // the pharmacy's row. The amount is passed as text and stored in the doctor's header only.
    void prescription(const char* no, const char* ypdlbh, const char* cfxz, const char* state, int pharmacy,
                      const char* amount)
    {
        db.exec({"insert into YS_CFXXB0 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, YSGZH0, YPDLBH, CFXZ00, CFZT00, "
                "SRRQ00, SRSJ00, CFZJE0, ZYTS00) values (?, ?, 990001, '990001', 300001, 1001, ?, ?, '1', "
                "'20240105', '10:15:00', ?, 5)",
                {QString::fromLatin1(no), pharmacy, QString::fromLatin1(ypdlbh), QString::fromLatin1(cfxz),
                 QString::fromLatin1(amount)}});
        db.exec({"insert into YF_MZCF00 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, YSGZH0, YSXM00, YPDLBH, CFXZ00, "
                "CFZT00) values (?, ?, 990001, '990001', 300001, 1001, '张明', ?, ?, ?)",
                {QString::fromLatin1(no), pharmacy, QString::fromLatin1(ypdlbh), QString::fromLatin1(cfxz),
                 QString::fromLatin1(state)}});
    }
    // Price and quantity are the same for every line and do not add up to the header: two lines of
    // 2.5 in 1002 stand beside an amount of 7.25. The amount a sheet shows is therefore the stored
    // one, not a sum of its lines.
    void line(int id, const char* no, int drug, const char* name)
    {
        db.exec({"insert into YS_CFMX00 (CFID00, CFLSH0, YPNM00, YPMC00, LSDJ00, YPZSL0, CFDW00, ZB0000, SFZBY0, "
                "YBLB00) values (?, ?, ?, ?, 2.5, 1, '盒', '1', 'N', '5')",
                {id, QString::fromLatin1(no), drug, QString::fromUtf8(name)}});
    }

    // The window with the record page recorded and the three prescription sheets, showing
    // the open visit.
    TfrmYS_CFLR& openWithPrescriptions()
    {
        // The page set is added before the window is shown and the visit opened, as the sheets
        // must exist to receive the visit.
        TfrmYS_CFLR& w = openWindow({PageTag::Record}, false);
        AddPrescriptionPages(w);
        w.show();
        openVisit();
        return w;
    }
    // A missing widget is recorded as a failure, but the null pointer is still returned and the
    // test goes on.
    template <class T>
    T* find(const char* name)
    {
        T* w = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QString text(const char* name) { return find<QLineEdit>(name)->text(); }
    // The cells are read through the model, so the helper does not depend on the kind of grid.
    // Blanks around a value are cut off before the comparison.
    QStringList column(const char* grid, int c)
    {
        QAbstractItemView* g = find<QAbstractItemView>(grid);
        QStringList cells;
        for (int r = 0; r < g->model()->rowCount(); ++r)
            cells << g->model()->index(r, c).data().toString().trimmed();
        return cells;
    }
    // Joins the entries in list order, so a comparison covers their order as well as their number.
    QString items(const char* combo)
    {
        QComboBox* box = find<QComboBox>(combo);
        QStringList names;
        for (int i = 0; i < box->count(); ++i)
            names << box->itemText(i);
        return names.join(u'|');
    }
    // A real mouse click goes to the button of the command, so a disabled button does nothing, as
    // for a user.
    void click(C c) { QTest::mouseClick(window->Button(c), Qt::LeftButton); }
};

TEST_F(PrescriptionPagesTest, TheRegisteredWindowCarriesThePrescriptionRequestAndSummarySheets)
{
    // The registry is emptied first, so the window that opens can only come from the registration
    // made in the next line.
    ClearWindowRegistry();
    RegisterEncounterWindows();
    QMdiArea area;
    area.resize(1366, 700);
    area.show();
    // The result is kept in the fixture's own pointer, because the shared helpers and closeWindow
    // work on that one.
    window = qobject_cast<TfrmYS_CFLR*>(OpenMdiWindow(&area, QStringLiteral("frmYS_CFLR")));
    ASSERT_NE(window.data(), nullptr);
    EXPECT_EQ(s(visibleSheets()), "tsJBXX tsXYCF tsCYCF tsDMCF tsJYXM tsQTXM tsJZHZ");
    QStringList captions;
    // This walks over the hidden tabs too: ten captions against the seven visible sheets checked
    // above.
    for (int i = 0; i < Find<QTabWidget>(window, "PgConCF")->count(); ++i)
        captions << Find<QTabWidget>(window, "PgConCF")->tabText(i);
    // The hidden request pages: the exam page (MZYS_JCXMLRFS "0") shares the other page's
    // caption, the catalogue-style lab and exam pages wait for their switches.
    EXPECT_EQ(s(captions.join(u'|')), "病 历(&1)|西成药(&2)|中 药(&3) |毒 麻(&4)|检 验(&5)|检 验(&5)|"
                                      "检查手术治疗等(&6) |检查(&6) |检查手术治疗等(&6) |汇 总(&7)");
    // The window is closed here, while the local area that holds it still exists.
    closeWindow();
    ClearWindowRegistry();
}

TEST_F(PrescriptionPagesTest, TurningToTheWesternSheetShowsTheVisitsLatestAndTheButtonsStepThroughThem)
{
    openWithPrescriptions();
    clickSheet(PageTag::Western);
    // 1001 and 1002 both belong to this sheet, and the later number is shown first.
    EXPECT_EQ(s(text("EditXYCFH")), "1002");
    EXPECT_EQ(s(text("EditXYJE")), "7.25");
    EXPECT_EQ(s(text("EditXYKFYS")), "张明");
    EXPECT_EQ(s(text("EditXYZT")), "已收费");
    // Date and time are stored in two columns and shown as one text, with the date left in its
    // compact form.
    EXPECT_EQ(s(text("EdtXYKFSJ")), "20240105 10:15:00");
    // What the desk's charge reports reaches the sheet's own field.
    window->SetPrescriptionStateText(PageTag::Western, QStringLiteral("划价收费失败"));
    EXPECT_EQ(s(text("EditXYZT")), "划价收费失败");
    window->SetPrescriptionStateText(PageTag::Western, QStringLiteral("已收费"));
    EXPECT_EQ(s(find<QComboBox>("ECmbYplb")->currentText()), "成药处方");
    EXPECT_FALSE(find<QComboBox>("ECmbYplb")->isEnabled()) << "a prescription with lines fixes the kind";
    EXPECT_EQ(s(find<QComboBox>("CmbXYLYF")->currentText()), "西药房");
    // Only pharmacy 401 is assigned to the department for patent drugs, so 405 is not offered for
    // 1002 although it serves western drugs.
    EXPECT_EQ(s(items("CmbXYLYF")), "西药房") << "the patent pharmacies";
    EXPECT_EQ(s(column("DBgEhXYCF", 1).join(u',')), "阿莫西林胶囊,当归");
    // Both lines were stored with YBLB00 '5', which the grid shows as text.
    EXPECT_EQ(s(column("DBgEhXYCF", 16).join(u',')), "乙类,乙类");
    EXPECT_EQ(s(window->Button(C::TBtnPrev)->text()), "上一方(&F)");
    EXPECT_TRUE(window->Button(C::TBtnCXCF)->isEnabled()) << "charged and not voided";
    EXPECT_TRUE(window->Button(C::TBtnPrev)->isEnabled());
    EXPECT_FALSE(window->Button(C::TBtnLast)->isEnabled());

    click(C::TBtnPrev);
    EXPECT_EQ(s(text("EditXYCFH")), "1001");
    EXPECT_EQ(s(text("EditXYZT")), "未收费");
    EXPECT_EQ(s(find<QComboBox>("ECmbYplb")->currentText()), "西药处方");
    // Stepping to a western prescription rebuilds the list: 405 comes first because it is marked
    // as the default. The selection below is still 401, since a stored prescription keeps its own
    // pharmacy.
    EXPECT_EQ(s(items("CmbXYLYF")), "西药二房|西药房") << "the western pharmacies, the default first";
    EXPECT_EQ(s(find<QComboBox>("CmbXYLYF")->currentText()), "西药房");
    EXPECT_FALSE(window->Button(C::TBtnCXCF)->isEnabled());
    EXPECT_EQ(s(column("DBgEhXYCF", 1).join(u',')), "阿莫西林胶囊");
    // 1001 is the first of the two, so there is nothing before it and only the step forward
    // remains.
    EXPECT_FALSE(window->Button(C::TBtnPrev)->isEnabled());
    EXPECT_TRUE(window->Button(C::TBtnLast)->isEnabled());
    click(C::TBtnLast);
    EXPECT_EQ(s(text("EditXYCFH")), "1002");
    // Stepping also moves the number the visit holds as current, not just the fields on the sheet.
    EXPECT_EQ(s(visit().CurOperYwdh.WesternCFLSH0), "1002");
    EXPECT_EQ(boxes.pending(), 0u);
}

TEST_F(PrescriptionPagesTest, TheHerbalAndNarcoticSheetsShowTheirOwnPrescriptions)
{
    openWithPrescriptions();
    clickSheet(PageTag::Herbal);
    EXPECT_EQ(s(text("EditCYCFH")), "1003");
    EXPECT_EQ(s(text("EditCYJE")), "3.50");
    // The value comes from ZYTS00, which is stored as 5 for all four prescriptions.
    EXPECT_EQ(find<QSpinBox>("EditZYTS")->value(), 5);
    EXPECT_EQ(s(column("DBgEhCYCF", 0).join(u',')), "1") << "the line number";
    EXPECT_EQ(s(column("DBgEhCYCF", 1).join(u',')), "当归");
    EXPECT_EQ(s(find<QComboBox>("CmbCYLYF")->currentText()), "中药房");
    clickSheet(PageTag::Narcotic);
    EXPECT_EQ(s(text("EditDMCFH")), "1004");
    EXPECT_EQ(s(text("EditDMJE")), "9.00");
    EXPECT_TRUE(window->Button(C::TBtnSaveAs)->isEnabled());
}

TEST_F(PrescriptionPagesTest, DeletingFromTheSheetAsksRemovesAndShowsTheNextLatest)
{
    openWithPrescriptions();
    clickSheet(PageTag::Western);
    ASSERT_EQ(s(text("EditXYCFH")), "1002");
    // 1002 is charged, so the click ends in a warning and the question about deleting is never
    // asked.
    click(C::TBtnDel);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("对不起！该处方已发药或已收费，你无法进行删除操作！"));

    click(C::TBtnPrev);
    ASSERT_EQ(s(text("EditXYCFH")), "1001");
    // The answer has to be ready before the click, because the question is asked and answered
    // inside it.
    boxes.answer(IMessageBoxes::Yes);
    click(C::TBtnDel);
    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("删除当前西药处方，真的吗?"));
    EXPECT_FALSE(db.inTransaction());
    // Both copies must be gone, the doctor's header and the pharmacy's.
    EXPECT_EQ(db.scalar("select count(*) from YS_CFXXB0 where CFLSH0 = '1001'").toInt(), 0);
    EXPECT_EQ(db.scalar("select count(*) from YF_MZCF00 where CFLSH0 = '1001'").toInt(), 0);
    EXPECT_EQ(s(text("EditXYCFH")), "1002") << "the visit's latest again";
    // With 1001 deleted, 1002 is the only one left on the sheet, so there is no earlier one to
    // step to.
    EXPECT_FALSE(window->Button(C::TBtnPrev)->isEnabled());
}

TEST_F(PrescriptionPagesTest, APharmacyOutsideTheListShowsByItsNameAndExcludedPharmaciesAreLeftOut)
{
    // Pharmacy 402 is not assigned to department 101, so 1001 now names one that its list cannot
    // contain.
    db.exec("update YS_CFXXB0 set YFBMBH = 402 where CFLSH0 = '1001'");
    db.exec("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00) values ('YF_KYYFBMBH', '405', '8')");
    db.commit();
    // The parameters are read again after the commit and before the window opens, so that the
    // exclusion of 405 is in force when the list is built.
    loadParameters();
    openWithPrescriptions();
    clickSheet(PageTag::Western);
    click(C::TBtnPrev);
    ASSERT_EQ(s(text("EditXYCFH")), "1001");
    EXPECT_EQ(s(items("CmbXYLYF")), "西药房");
    // The list holds no entry for 402, so nothing is selected, yet the name still appears as the
    // text of the box. The doctor sees where the prescription really went.
    EXPECT_EQ(find<QComboBox>("CmbXYLYF")->currentIndex(), -1);
    EXPECT_EQ(s(find<QComboBox>("CmbXYLYF")->currentText()), "中药房");
    // The exclusion is committed, so it is taken out again here; otherwise 405 would be missing
    // from the lists of later tests.
    db.exec("delete from XT_XTCS00 where NAME00 = 'YF_KYYFBMBH'");
    db.commit();
}

TEST_F(PrescriptionPagesTest, AVisitWithoutPrescriptionsShowsAnEmptyWesternSheet)
{
    // Only the doctor's headers are deleted. The lines and the pharmacy's copies stay, and the
    // sheet must still come up empty.
    db.exec("delete from YS_CFXXB0");
    db.commit();
    openWithPrescriptions();
    clickSheet(PageTag::Western);
    EXPECT_EQ(s(text("EditXYCFH")), "");
    EXPECT_EQ(s(text("EditXYJE")), "0.00");
    // The doctor's name is filled in even without a prescription, and the amount reads as a
    // formatted zero instead of a blank.
    EXPECT_EQ(s(text("EditXYKFYS")), "张明");
    EXPECT_EQ(find<QAbstractItemView>("DBgEhXYCF")->model()->rowCount(), 0);
    // The kind can be chosen because there are no lines to fix it.
    EXPECT_TRUE(find<QComboBox>("ECmbYplb")->isEnabled());
    EXPECT_TRUE(window->Button(C::TBtnAdd)->isEnabled());
    for (C c : {C::TBtnEdit, C::TBtnSave, C::TBtnCancel})
        EXPECT_FALSE(window->Button(c)->isEnabled()) << s(EncounterCommandName(c));
}

TEST_F(PrescriptionPagesTest, ThePrintButtonsPrintTheSheetsPrescriptionTheWesternOneInThePreview)
{
    const QDir layouts(SourceFolder() + QStringLiteral("/resources/layouts"));
    // QFile::copy does not overwrite, so the assertion also fails if a layout of that name already
    // lies in the program folder.
    for (const QString& f : layouts.entryList({QStringLiteral("*.fr3")}, QDir::Files))
        ASSERT_TRUE(QFile::copy(layouts.filePath(f), programFile(f)));
    const QString pdf = programFile(QStringLiteral("printed.pdf"));
    // Template output goes to this PDF file, which lets the test tell printing at once from a mere
    // preview.
    SetTemplatePdfOutput(pdf);
    WsParams.YS_MZCFSFTD = PrescriptionPrinting::AtOnce;
    // The print reads the pharmacy's copy of the herbal prescription's line.
    db.exec("insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, CSL000, JLDW00, YPZSL0, CFDW00, LSDJ00) "
            "values (4, '1003', 7002, '当归', 10, 'g', 50, 'g', 0.07)");
    db.commit();
    openWithPrescriptions();
    clickSheet(PageTag::Western);
    QString previewed;
    dialogs.expect(QStringLiteral("TFrm_Tpl_Preview"), [&previewed](QWidget* w) {
        // The document is turned into text while the preview is open and examined after the click.
        previewed = qobject_cast<TFrm_Tpl_Preview*>(w)->Document().dump();
        return 0;
    });
    QTest::mouseClick(find<QAbstractButton>("BtnPrint"), Qt::LeftButton);
    EXPECT_TRUE(previewed.contains(QStringLiteral("(补打)"))) << "the western button previews as a reprint";
    EXPECT_TRUE(previewed.contains(QStringLiteral("\"1002\"")));
    // The preview alone must not produce any output.
    EXPECT_FALSE(QFile::exists(pdf));

    clickSheet(PageTag::Herbal);
    QTest::mouseClick(find<QAbstractButton>("BtnZYPrint"), Qt::LeftButton);
    ASSERT_TRUE(QFile::exists(pdf)) << "the herbal button prints at once";
    QProcess text;
    // The test needs the pdftotext program. The "-" sends the text to standard output; if the
    // program cannot be started, the wait below returns false and the test stops there.
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(QStringLiteral("当归"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("1003"))) << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("补打")));
    // The output setting outlives the window, so it is put back for the tests that follow.
    SetTemplatePdfOutput({});
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(PrescriptionPagesTest, ThePrintButtonsAreOffUnlessPrescriptionsPrintWithTheRecordDesk)
{
    // With the setting at '1' the print buttons of all three sheets stay off, although
    // prescriptions are there to be printed.
    WsParams.YS_MZCFSFTD = static_cast<PrescriptionPrinting>('1');
    openWithPrescriptions();
    clickSheet(PageTag::Western);
    EXPECT_FALSE(find<QAbstractButton>("BtnPrint")->isEnabled());
    EXPECT_FALSE(find<QAbstractButton>("BtnZYPrint")->isEnabled());
    EXPECT_FALSE(find<QAbstractButton>("BtnDMPrint")->isEnabled());
}

// A sheet that is not being written offers none of its header controls, and shows it by
// the read-only colour; writing one sheet opens its own controls only; the print buttons
// follow the state of the buttons; a cancel leaves no header text of an earlier entry on
// any prescription sheet.
TEST_F(PrescriptionPagesTest, ReadOnlyCoversTheHeaderControlsWithTheirColourAndCancelEmptiesEverySheet)
{
    // With this setting the print buttons are on while nothing is being written, so finding them
    // off later can only come from the change of state.
    WsParams.YS_MZCFSFTD = PrescriptionPrinting::AtOnce;
    openWithPrescriptions();
    clickSheet(PageTag::Western);
    const QColor readOnly = DelphiColour(WsParams.YS_READONLYCOLOR);
    const QColor normal = QApplication::palette().color(QPalette::Base);
    // The names come from all three prescription sheets, although only the western one is in
    // front: the lock covers every sheet at once.
    const char* const offControls[] = {"CmbXYLYF", "EComboBYBTSBZ", "CmbCYLYF",  "EComboBzyTSBZ", "IptEdtCYYF",
                                       "chk_sfjj", "ECbMRFYCS",     "CmbDMLYF", "EcbDMTSBZ"};
    for (const char* name : offControls) {
        QWidget* w = find<QWidget>(name);
        ASSERT_NE(w, nullptr);
        EXPECT_FALSE(w->isEnabled()) << name;
        EXPECT_EQ(w->palette().color(QPalette::Base), readOnly) << name;
    }
    // These two fields are locked as read-only instead of being disabled, so they are tested by
    // that property and by the same colour.
    for (const char* name : {"IptEdtDMZD", "IptEdtBRDZ"}) {
        EXPECT_TRUE(find<QLineEdit>(name)->isReadOnly()) << name;
        EXPECT_EQ(find<QLineEdit>(name)->palette().color(QPalette::Base), readOnly) << name;
    }
    EXPECT_TRUE(find<QAbstractButton>("BtnPrint")->isEnabled());

    // What an earlier narcotic entry left in its header.
    find<QLineEdit>("IptEdtDMZD")->setText(QStringLiteral("癌性疼痛"));
    find<QLineEdit>("IptEdtBRDZ")->setText(QStringLiteral("鼓楼区"));
    // The western sheet is being written (as its new-prescription routine leaves it).
    visit().EditFlagWestern = 2;
    // The flag, the buttons and the controls are set one after the other, because the cancel below
    // needs all three: its button enabled and a sheet marked as being written.
    PartsOf(window).Rules().SetButtonState(OperMode::Add);
    PartsOf(window).Rules().SetPageReadOnly(false, PageTag::Western);
    ASSERT_TRUE(window->Button(C::TBtnCancel)->isEnabled());
    for (const char* name : {"CmbXYLYF", "EComboBYBTSBZ"}) {
        EXPECT_TRUE(find<QWidget>(name)->isEnabled()) << name;
        // An opened control also goes back to the normal background, so the colour always tells
        // the doctor whether it can be used.
        EXPECT_EQ(find<QWidget>(name)->palette().color(QPalette::Base), normal) << name;
    }
    EXPECT_FALSE(find<QWidget>("CmbCYLYF")->isEnabled()) << "another sheet stays closed";
    for (const char* name : {"BtnPrint", "BtnZYPrint", "BtnDMPrint"})
        EXPECT_FALSE(find<QAbstractButton>(name)->isEnabled()) << name;

    boxes.answer(IMessageBoxes::Yes);
    click(C::TBtnCancel);
    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("确认取消当前操作吗?"));
    EXPECT_FALSE(find<QWidget>("CmbXYLYF")->isEnabled());
    EXPECT_EQ(find<QWidget>("CmbXYLYF")->palette().color(QPalette::Base), readOnly);
    // The western entry was cancelled, yet the narcotic header is emptied too, so its diagnosis
    // and address cannot slip into the next prescription.
    EXPECT_TRUE(find<QLineEdit>("IptEdtDMZD")->text().isEmpty());
    EXPECT_TRUE(find<QLineEdit>("IptEdtBRDZ")->text().isEmpty());
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(PrescriptionPagesTest, TheShownPrescriptionIsSavedAsTheDoctorsNewTemplate)
{
    // The doctor's template tree is removed first, so the root found in the dialog must have been
    // made when it opened, and there can be only one.
    db.exec("delete from XT_YZMBLB where SYMBYS=1001");
    db.commit();
    openWithPrescriptions();
    clickSheet(PageTag::Western);
    ASSERT_EQ(s(text("EditXYCFH")), "1002");
    ASSERT_TRUE(window->Button(C::TBtnSaveAs)->isEnabled());
    dialogs.expect(QStringLiteral("frmYs_SaveAsYzmb"), [](QWidget* w) {
        auto* d = static_cast<TfrmYs_SaveAsYzmb*>(w);
        EXPECT_EQ(d->SaveKind(), int(SaveWestern));
        EXPECT_EQ(s(d->SaveSource()), "1002");
        // The doctor's root was made as the dialog opened.
        const auto roots = d->TrVwYzMblb->findItems(QStringLiteral("张明医嘱模板"), Qt::MatchExactly);
        EXPECT_EQ(roots.size(), 1);
        // The handler returns a value, so the ASSERT macros cannot be used in it. This check keeps
        // front() from being called on an empty list.
        if (roots.isEmpty())
            return 0;
        d->TrVwYzMblb->setCurrentItem(roots.front());
        d->RadioNew->setChecked(true);
        d->EdtMbmc->setText(QStringLiteral("今天的处方"));
        // The template is stored under the chosen root while the dialog is still open; its result
        // is then passed back to the window.
        QTest::mouseClick(d->BtnSave, Qt::LeftButton);
        return d->result();
    });
    click(C::TBtnSaveAs);
    EXPECT_EQ(dialogs.pending(), 0u);
    EXPECT_FALSE(db.inTransaction());
    // The join goes from the template's name to its drugs. 1002 has one line each of 7001 and
    // 7002, so two rows show that both lines were copied.
    EXPECT_EQ(db.scalar("select count(*) from XT_YPMBMX m join XT_YZMB00 t on t.MBID00=m.MBID00 "
                        "where t.MBMC00='今天的处方' and m.YPNM00 in (7001, 7002)")
                  .toInt(),
              2);
    // The template tree was committed, so it is removed again and does not show up for the same
    // doctor in other tests.
    db.exec("delete from XT_YZMBLB where SYMBYS=1001");
    db.commit();
}

}  // namespace
