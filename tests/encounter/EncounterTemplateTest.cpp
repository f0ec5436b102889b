// Order templates in the encounter window offscreen, as a doctor uses them: 模板引用 on a new
// western prescription fills its lines from the chooser (a drug the pharmacy does not keep
// is named and left out) and the prescription is saved through the normal checks; the
// card on the reader must be the patient's; today's prescription saved as the doctor's
// template with 另存模板 gives the next patient the same lines. Printing on save prints the
// saved prescription.
#include "EncounterWindowFixture.h"
#include "common/PageTag.h"
#include "EncounterWindowParts.h"
#include "SaveFixture.h"
#include "encounter/EncounterWindows.h"
#include "encounter/TemplateCommands.h"
#include "prescription/HerbalPage.h"
#include "prescription/WesternPage.h"
#include "print/TFrm_Tpl_Preview.h"
#include "print/TPrintPreview.h"
#include "support/BuildFolders.h"
#include "support/GridCells.h"
#include "support/TestLogin.h"
#include "templates/TfrmYJ_Cfmbyy.h"
#include "templates/TfrmYs_SaveAsYzmb.h"
#include "widgets/DictGrid.h"
#include "widgets/InputEditBDE.h"
#include "support/FindWidget.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <functional>

namespace {

using C = EncounterCommand;

// The next patient of the day: 7400002 李小红 with registration 740002.
constexpr qint64 NextGhid = 7400002;
const char* const NextGhh = "740002";
constexpr qint64 NextPatient = 7400002;

// The tests share one path: open the visit, press TBtnAdd, quote a template through the chooser,
// press TBtnSave, then compare the grid and the database.
class EncounterTemplateTest : public EncounterWindowFixture {
protected:
    void SetUp() override
    {
        EncounterWindowFixture::SetUp();
        // Rows left by an aborted run would clash with the fixed keys inserted below, so the
        // cleanup runs before the inserts as well as in TearDown.
        cleanOwnRows();
        InsertSaveVisitRows(journal);
        // A drug the western pharmacy does not keep.
        journal.exec("insert into BM_YD0000 (YPNM00, YPBM00, YPMC00, YPGG00, LBBH00, JLDW00, MZFYDW, KCDW00, NSBL00, "
                     "M2J000, K2J000, LSJ000, PYSM00) values "
                     "(7105, 'T05', '孟鲁司特钠片', '10mg*5片', '0', 'mg', '片', '盒', 1, 10, 50, 39.8, 'mlstnp')");
        journal.exec({"insert into BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, FBBH00) values "
                     "(?, 'R7400002', '李小红', '女', '19850505', '1')",
                     {NextPatient}});
        // GHRQ00 is the database's current date, so the registration is one of today on whatever
        // day the test runs.
        journal.exec({"insert into SF_BRXXB0 (GHID00, GHH000, BRID00, THBZ00, GHRQ00, GHSJ00, GHKS00, JZKS00, JZYS00, "
                     "GHLBMC, XM0000) values (?, ?, ?, '1', to_char(localtimestamp,'YYYYMMDD'), '08:30:00', 101, "
                     "101, 0, '普通', '李小红')",
                     {NextGhid, QString::fromLatin1(NextGhh), NextPatient}});
        // The doctor's template "上感": two drugs the pharmacy keeps and one it does not.
        journal.exec("insert into XT_YZMBLB (MBLBID, MBLBBH, SYMBYS, SYMBKS, MBGS00, MBLBMC) values "
                     "(7400100, '00', 1001, 0, '0', '张明医嘱模板')");
        journal.exec("insert into XT_YZMB00 (MBID00, MBLBID, MBMC00, PYSM00, WBSM00, YXBZ00) values "
                     "(7400200, 7400100, '上感', 'sg', 'hd', '1')");
        // YPZSL0 is in dose units here, the dose times three a day times five days: 0.5 x 3 x 5 =
        // 7.5, 10 x 3 x 5 = 150, 0.3 x 3 x 5 = 4.5. The page works out its own total when it takes
        // a line over. Drug 7105 stands in the middle, so leaving it out must not disturb its
        // neighbours.
        journal.exec("insert into XT_YPMBMX (MXID00, MBID00, YPLB00, YPNM00, YPMC00, JL0000, YFID00, PCID00, YYSJ00, "
                     "YYSJDW, YPZSL0, ZLDW00, ZB0000, ZBBH00, ZNXH00) values "
                     "(7400301, 7400200, '0', 7101, '阿莫西林胶囊', 0.5, '1', 'TID', 5, '天', 7.5, '粒', '0', 1, 0), "
                     "(7400302, 7400200, '0', 7105, '孟鲁司特钠片', 10, '1', 'TID', 5, '天', 150, '片', '0', 2, 0), "
                     "(7400303, 7400200, '0', 7102, '布洛芬缓释胶囊', 0.3, '1', 'TID', 5, '天', 4.5, '粒', '0', 3, 0)");
        WsParams.YS_ZJCFSCFMRWZ = RxEntryColumn::Drug;
        WsParams.YS_CFXXB0_DCFXE = 500;
        LogInDoctor();
    }
    void TearDown() override
    {
        // The fixture goes down first, yet the session behind journal is still needed after it for
        // the deletes.
        EncounterWindowFixture::TearDown();
        cleanOwnRows();
        CleanSaveVisitRows(journal);
    }
    void cleanOwnRows()
    {
        // Order matters: the line tables are matched through CFLSH0 of YS_CFXXB0, so its rows must
        // go after theirs. Of the two patients only the second is covered here; the first is left
        // to CleanSaveVisitRows.
        for (const char* sql :
             {"delete from YF_MZCFMX where CFLSH0 in (select CFLSH0 from YS_CFXXB0 where GHID00 = 7400002)",
              "delete from YF_MZCF00 where GHID00 = 7400002",
              "delete from YS_CFMX00 where CFLSH0 in (select CFLSH0 from YS_CFXXB0 where GHID00 = 7400002)",
              "delete from YS_CFXXB0 where GHID00 = 7400002", "delete from SF_BRXXB0 where GHID00 = 7400002",
              "delete from BM_BRXXB0 where BRID00 = 7400002", "delete from BM_YD0000 where YPNM00 = 7105",
              "delete from XT_YZMBLB where SYMBYS = 1001"})
            journal.exec(QString::fromLatin1(sql));
    }

    // The window with the visit of patient (and registration) open on the western sheet;
    // the card on the reader is Card's.
    void open(qint64 ghid, const char* ghh, qint64 patient, const QString& name, qint64 card)
    {
        openVisitWindow(WindowVisit(ghid, QString::fromLatin1(ghh), patient, name),
                        [](EncounterWindowState& st) { st.FPrescriberLevels.CFJB00 = QStringLiteral("2"); });
        // Fetched again for each window, since the page belongs to it. The cast gives null if the
        // page is of another class.
        western = dynamic_cast<WesternPrescriptionPage*>(PartsOf(window).Pages().Page(PageTag::Western));
        ASSERT_NE(western, nullptr);
        // Replaces the card reader for this window. card is captured by value because the function
        // runs after open has returned.
        PartsOf(window).Templates().ReadCard = [card](QString& id) {
            id = QString::number(card);
            return true;
        };
        PartsOf(window).Rules().ShowActivePage();
        clickSheet(PageTag::Western);
    }
    void next(qint64 ghid, const char* ghh, qint64 patient, const QString& name, qint64 card)
    {
        // The old window is closed before open makes the next one. Until open sets it again,
        // western still points to the old page.
        closeWindow();
        open(ghid, ghh, patient, name, card);
    }
    // 模板引用 with the template of that name quoted whole from the chooser.
    void quoteTemplate(const QString& category, const QString& name)
    {
        // The handler must be registered before the click, because the chooser runs inside it:
        // click returns only after the handler has worked the dialog and given its result.
        dialogs.expect(QStringLiteral("frmYJ_Cfmbyy"), [category, name](QWidget* w) {
            auto* d = static_cast<TfrmYJ_Cfmbyy*>(w);
            // The category may sit below the top level of the tree, hence the recursive search.
            // Exactly one hit is expected, so that the branch chosen is not in doubt.
            const auto nodes = d->TrVwYzMblb->findItems(category, Qt::MatchRecursive | Qt::MatchExactly);
            EXPECT_EQ(nodes.size(), 1);
            if (nodes.isEmpty())
                return 0;
            // Choosing the category decides what the grid lists, so the row with the template's
            // name can only be looked for afterwards.
            d->TrVwYzMblb->setCurrentItem(nodes.front());
            for (int r = 0; r < d->DBGridEhYzmb->rowCount(); ++r)
                if (d->DBGridEhYzmb->item(r, 0)->text() == name)
                    d->DBGridEhYzmb->setCurrentCell(r, 0);
            EXPECT_EQ(d->CurrentTemplateId.isEmpty(), false) << name.toStdString();
            QTest::mouseClick(d->BtnImport, Qt::LeftButton);
            return d->result();
        });
        click(C::TBtnRefrnd);
        // Proves that the chooser really opened; otherwise the handler and the checks inside it
        // would not have run.
        EXPECT_EQ(dialogs.pending(), 0u);
    }
    QString cell(int row, const char* field) { return western->Lines().text(row, QString::fromLatin1(field)).trimmed(); }
    QString one(const QString& sql, const QVariantList& values = {})
    {
        return journal.scalar({sql, values}).toString().trimmed();
    }
    // Packs the saved lines into one text for comparing: drug/dose/usage/frequency/days/total/unit
    // in CFID00 order, as in 7101/0.5/1/TID/5/30/粒. The float8 cast drops trailing zeros of stored
    // numbers. A null in one field makes the whole line null, and string_agg then leaves it out.
    QString savedLines(const QString& number)
    {
        return one("select string_agg(YPNM00||'/'||CSL000::float8||'/'||trim(YFID00)||'/'||PCID00||'/'||"
                   "YYSJ00||'/'||YPZSL0::float8||'/'||trim(CFDW00), ' ' order by CFID00) from YS_CFMX00 "
                   "where CFLSH0=?",
                   {number});
    }

    DbSession& journal = module.Journal;
    WesternPrescriptionPage* western = nullptr;
};

TEST_F(EncounterTemplateTest, ATemplateFillsANewPrescriptionAndItIsSavedAsTyped)
{
    open(SaveGhid, SaveGhh, SavePatient, QStringLiteral("王小明"), SavePatient);
    EXPECT_FALSE(window->Button(C::TBtnRefrnd)->isEnabled()) << "only while a prescription is written";
    click(C::TBtnAdd);
    ASSERT_EQ(visit().EditFlagWestern, 2);
    quoteTemplate(QStringLiteral("张明医嘱模板"), QStringLiteral("上感"));
    // The chooser says the template holds a drug it cannot give, the page names it.
    const auto told = boxes.take();
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(s(told[0].text), "选择的模版里面药品: 孟鲁司特钠片 已经停用,将影响处方模版的调用，请及时维护模版！");
    EXPECT_EQ(s(told[1].text), "药房西药房没有药品\"孟鲁司特钠片(7105)\"");
    EXPECT_EQ(told[1].kind, IMessageBoxes::Information);
    ASSERT_EQ(western->Lines().rowCount(), 2) << "the blank first line went, the missing drug stayed out";
    EXPECT_EQ(s(cell(0, "YPMC00")), "阿莫西林胶囊");
    EXPECT_EQ(s(cell(0, "YFMC") + u'|' + cell(0, "PCMC")), "口服|每日三次");
    EXPECT_EQ(cell(0, "CSL000"), "0.5");
    // The template's 7.5 in dose units became 30 of the dispensing unit, so one capsule counts
    // 0.25.
    EXPECT_EQ(cell(0, "YPZSL0"), "30") << "the line's total as the routine works it out";
    EXPECT_EQ(cell(0, "CFMXZT"), "2");
    EXPECT_EQ(s(cell(1, "YPMC00")), "布洛芬缓释胶囊");
    EXPECT_EQ(s(Find<QLineEdit>(western, "EditXYJE")->text()), "27.47");

    click(C::TBtnSave);
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(visit().EditFlagWestern, 0);
    EXPECT_FALSE(his.inTransaction());
    const QString number = Find<QLineEdit>(western, "EditXYCFH")->text().trimmed();
    EXPECT_EQ(savedLines(number), "7101/0.5/1/TID/5/30/粒 7102/0.3/1/TID/5/15/粒");
    EXPECT_EQ(one("select CFZJE0 from YS_CFXXB0 where CFLSH0=?", {number}), "27.47");
    EXPECT_EQ(one("select count(*) from YF_MZCFMX where CFLSH0=?", {number}), "2") << "the pharmacy's copy too";
}

TEST_F(EncounterTemplateTest, AnotherPatientsCardQuotesNothing)
{
    open(SaveGhid, SaveGhh, SavePatient, QStringLiteral("王小明"), NextPatient);
    click(C::TBtnAdd);
    quoteTemplate(QStringLiteral("张明医嘱模板"), QStringLiteral("上感"));
    // After the chooser's word on the drug it cannot give, the card is refused.
    auto told = boxes.take();
    // The chooser's word on the drug comes first and the refusal last, so only back() is compared.
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back().kind, IMessageBoxes::Warning);
    EXPECT_EQ(s(told.back().text), "此卡非当前病人的卡,请重新读卡!");
    EXPECT_EQ(western->Lines().rowCount(), 0) << "nothing quoted; the blank line was dropped before the chooser";
    // False stands for no card read. The reader is changed between the two attempts, so it has to
    // be asked again for each quote and its earlier answer not reused.
    PartsOf(window).Templates().ReadCard = [](QString&) { return false; };
    quoteTemplate(QStringLiteral("张明医嘱模板"), QStringLiteral("上感"));
    told = boxes.take();
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(s(told.back().text), "请先读卡,才能查询!");
    EXPECT_EQ(western->Lines().rowCount(), 0);
}

TEST_F(EncounterTemplateTest, TodaysPrescriptionSavedAsATemplateGivesTheNextPatientTheSameLines)
{
    open(SaveGhid, SaveGhh, SavePatient, QStringLiteral("王小明"), SavePatient);
    click(C::TBtnAdd);
    quoteTemplate(QStringLiteral("张明医嘱模板"), QStringLiteral("上感"));
    boxes.take();
    // The doctor changes the dose of the second line before saving.
    QLineEdit* dose = openCellEditor<QLineEdit>(Find<DictGrid>(western, "DBgEhXYCF"), 1, 3, QStringLiteral("CellEditor"));
    ASSERT_NE(dose, nullptr);
    // Typing must replace the old dose of 0.3; without the selection the digits would be added to
    // it.
    dose->selectAll();
    QTest::keyClicks(dose, QStringLiteral("0.6"));
    // Return commits the cell, and processEvents lets queued work finish before the save reads the
    // line.
    QTest::keyClick(dose, Qt::Key_Return);
    QCoreApplication::processEvents();
    click(C::TBtnSave);
    ASSERT_EQ(visit().EditFlagWestern, 0);
    const QString today = Find<QLineEdit>(western, "EditXYCFH")->text().trimmed();
    const QString todayLines = savedLines(today);
    // The total followed the new dose: 0.6 x 3 x 5 = 9, which at 0.3 a capsule makes 30 where it
    // was 15. ASSERT, because the second patient's lines are measured against this text.
    ASSERT_EQ(todayLines, "7101/0.5/1/TID/5/30/粒 7102/0.6/1/TID/5/30/粒");

    // 另存模板: a new personal template.
    dialogs.expect(QStringLiteral("frmYs_SaveAsYzmb"), [](QWidget* w) {
        auto* d = static_cast<TfrmYs_SaveAsYzmb*>(w);
        const auto root = d->TrVwYzMblb->findItems(QStringLiteral("张明医嘱模板"), Qt::MatchExactly);
        EXPECT_EQ(root.size(), 1);
        if (root.isEmpty())
            return 0;
        d->TrVwYzMblb->setCurrentItem(root.front());
        // RadioNew with a name of its own makes a second template beside 上感, which the query below
        // tells apart by MBMC00.
        d->RadioNew->setChecked(true);
        d->EdtMbmc->setText(QStringLiteral("今天的上感"));
        QTest::mouseClick(d->BtnSave, Qt::LeftButton);
        return d->result();
    });
    click(C::TBtnSaveAs);
    EXPECT_EQ(dialogs.pending(), 0u);
    // Two lines, not three: the template is made from the saved prescription, which drug 7105
    // never entered.
    EXPECT_EQ(one("select count(*) from XT_YPMBMX m join XT_YZMB00 t on t.MBID00=m.MBID00 where t.MBMC00='今天的上感'"),
              "2");

    // The next patient gets the same lines from it.
    next(NextGhid, NextGhh, NextPatient, QStringLiteral("李小红"), NextPatient);
    click(C::TBtnAdd);
    quoteTemplate(QStringLiteral("张明医嘱模板"), QStringLiteral("今天的上感"));
    EXPECT_EQ(boxes.pending(), 0u);
    ASSERT_EQ(western->Lines().rowCount(), 2);
    click(C::TBtnSave);
    EXPECT_EQ(boxes.pending(), 0u);
    const QString hers = Find<QLineEdit>(western, "EditXYCFH")->text().trimmed();
    // Another number, equal lines and the second registration together show that the template led
    // to a new prescription and the first one was not reused.
    EXPECT_NE(hers, today);
    EXPECT_EQ(savedLines(hers), todayLines);
    EXPECT_EQ(one("select GHID00 from YS_CFXXB0 where CFLSH0=?", {hers}), QString::number(NextGhid));
}

TEST_F(EncounterTemplateTest, APrescriptionPrintsAtOnceOnSaveWhereTheWorkstationSaysSo)
{
    const QDir layouts(SourceFolder() + QStringLiteral("/resources/layouts"));
    // QFile::copy does not overwrite, so this also fails if a layout is already in the program
    // folder.
    for (const QString& f : layouts.entryList({QStringLiteral("*.fr3")}, QDir::Files))
        ASSERT_TRUE(QFile::copy(layouts.filePath(f), programFile(f)));
    const QString pdf = programFile(QStringLiteral("saved.pdf"));
    // Sends the print to a file. The setting is not tied to the window, so the last line of the
    // test takes it back.
    SetTemplatePdfOutput(pdf);
    WsParams.YS_MZCFSFTD = PrescriptionPrinting::AtOnce;
    open(SaveGhid, SaveGhh, SavePatient, QStringLiteral("王小明"), SavePatient);
    // Printing needs this flag as well as YS_MZCFSFTD: the last part of the test turns off only
    // the flag, and nothing prints. It lives in the window's state, so it can be set only after
    // open.
    window->State().IniPrintAfterSave = true;
    click(C::TBtnAdd);
    quoteTemplate(QStringLiteral("张明医嘱模板"), QStringLiteral("上感"));
    boxes.take();
    click(C::TBtnSave);
    ASSERT_EQ(visit().EditFlagWestern, 0);
    ASSERT_TRUE(QFile::exists(pdf)) << "printed after the commit";
    QProcess text;
    // The dash makes pdftotext write to standard output. The program has to be installed on the
    // machine, or the wait below fails.
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(QStringLiteral("阿莫西林胶囊"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(Find<QLineEdit>(western, "EditXYCFH")->text().trimmed())) << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("补打")));

    // The saved prescription printed again from the sheet: the preview marks the reprint.
    QString previewed;
    // previewed may be captured by reference, since the handler runs during the click below, while
    // the variable is still alive.
    dialogs.expect(QStringLiteral("TFrm_Tpl_Preview"), [&previewed](QWidget* w) {
        previewed = qobject_cast<TFrm_Tpl_Preview*>(w)->Document().dump();
        return 0;
    });
    QTest::mouseClick(Find<QPushButton>(western, "BtnPrint"), Qt::LeftButton);
    EXPECT_EQ(dialogs.pending(), 0u);
    EXPECT_TRUE(previewed.contains(QStringLiteral("(补打)")));
    EXPECT_TRUE(previewed.contains(Find<QLineEdit>(western, "EditXYCFH")->text().trimmed()));

    // Not configured: nothing prints.
    QFile::remove(pdf);
    // The first file was removed just above, so one found at the end could only come from this
    // second save.
    window->State().IniPrintAfterSave = false;
    click(C::TBtnAdd);
    quoteTemplate(QStringLiteral("张明医嘱模板"), QStringLiteral("上感"));
    boxes.take();
    click(C::TBtnSave);
    EXPECT_FALSE(QFile::exists(pdf));
    SetTemplatePdfOutput({});
}

TEST_F(EncounterTemplateTest, AHerbalTemplateFillsTheHerbsAndTheDoses)
{
    // The herbal pharmacy may be left committed by another suite: cleared first, and
    // cleared again however the test ends.
    auto cleanHerbs = [this] {
        for (const char* sql : {"delete from YF_YPKCXX where YPNM00 in (7201, 7202)",
                                "delete from BM_YD0000 where YPNM00 in (7201, 7202)",
                                "delete from XT_YFFWFX where YFBMBH = 402", "delete from BM_BMBM00 where BMBH00 = 402"})
            journal.exec(QString::fromLatin1(sql));
    };
    cleanHerbs();
    // The destructor runs on each way out of the test, a failed ASSERT included, which a call on
    // the last line would miss.
    struct AtEnd {
        std::function<void()> f;
        ~AtEnd() { f(); }
    } atEnd{cleanHerbs};
    journal.exec("insert into BM_BMBM00 (BMBH00, BMMC00, BMXZ00) values (402, '中药房', '3')");
    // Links department 101 to the new pharmacy 402 for drugs of class '2', the class the two herbs
    // get in LBBH00.
    journal.exec("insert into XT_YFFWFX (SLBMBH, YFBMBH, YPDLBH, MRBZ00) values (101, 402, '2', '1')");
    journal.exec("insert into BM_YD0000 (YPNM00, YPBM00, YPMC00, YPGG00, LBBH00, JLDW00, MZFYDW, KCDW00, NSBL00, M2J000, "
                 "K2J000, LSJ000, PYSM00) values (7201, '7201', '黄芪', '饮片', '2', 'g', 'g', 'kg', 1, 1, 1000, 100, 'hq'), "
                 "(7202, '7202', '当归', '饮片', '2', 'g', 'g', 'kg', 1, 1, 1000, 180, 'dg')");
    journal.exec("insert into YF_YPKCXX (YFBMBH, YPNM00, SJKCSL) values (402, 7201, 50000), (402, 7202, 50000)");
    journal.exec("insert into XT_YZMB00 (MBID00, MBLBID, MBMC00, PYSM00, WBSM00, YXBZ00) values "
                 "(7400201, 7400100, '补气方', 'bqf', 'pra', '1')");
    // TS0000 holds the number of doses, 5, which is expected in EditZYTS. XMYFMC is null for the
    // first herb and 后下 for the second.
    journal.exec("insert into XT_YPMBMX (MXID00, MBID00, YPLB00, YPNM00, YPMC00, JL0000, YFID00, TS0000, XMYFMC, ZBBH00, "
                 "ZNXH00) values (7400311, 7400201, '1', 7201, '黄芪', 15, '1', 5, null, 1, 1), "
                 "(7400312, 7400201, '1', 7202, '当归', 10, '1', 5, '后下', 1, 2)");
    open(SaveGhid, SaveGhh, SavePatient, QStringLiteral("王小明"), SavePatient);
    // open leaves the western sheet in front, and TBtnAdd starts a prescription on the active
    // sheet, so the herbal one is chosen first.
    clickSheet(PageTag::Herbal);
    click(C::TBtnAdd);
    ASSERT_EQ(visit().EditFlagHerbal, 2);
    auto* herbal = dynamic_cast<HerbalPrescriptionPage*>(PartsOf(window).Pages().Page(PageTag::Herbal));
    ASSERT_NE(herbal, nullptr);
    dialogs.expect(QStringLiteral("frmYJ_Cfmbyy"), [](QWidget* w) {
        auto* d = static_cast<TfrmYJ_Cfmbyy*>(w);
        EXPECT_EQ(s(d->Rules().PageKind()), "2");
        const auto nodes = d->TrVwYzMblb->findItems(QStringLiteral("张明医嘱模板"), Qt::MatchExactly);
        if (nodes.isEmpty())
            return 0;
        // Only the category is chosen and no grid row, unlike in quoteTemplate. 上感 belongs to the
        // same category, so the chooser for page kind 2 has to settle on the herbal template by
        // itself.
        d->TrVwYzMblb->setCurrentItem(nodes.front());
        QTest::mouseClick(d->BtnImport, Qt::LeftButton);
        return d->result();
    });
    click(C::TBtnRefrnd);
    EXPECT_EQ(boxes.pending(), 0u);
    ASSERT_EQ(herbal->Lines().rowCount(), 2);
    EXPECT_EQ(Find<QSpinBox>(herbal, "EditZYTS")->value(), 5) << "the template's doses";
    EXPECT_EQ(s(herbal->Lines().text(0, "YPMC00") + u'|' + herbal->Lines().text(1, "YPMC00")), "黄芪|当归");
    EXPECT_EQ(s(herbal->Lines().text(1, "XMYFMC")), "后下");
    EXPECT_EQ(herbal->Lines().text(0, "YPZSL0").trimmed(), "75") << "15 g for 5 doses";
}

}  // namespace
