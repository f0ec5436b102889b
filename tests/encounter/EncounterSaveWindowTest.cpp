// A western prescription and a diagnosis written in the encounter window offscreen, with
// the keys a doctor uses, and saved with 保存: the rows in the database afterwards, and the
// window's refusals on the way.
#include "EncounterWindowFixture.h"
#include "common/PageTag.h"
#include "EncounterWindowParts.h"
#include "SaveFixture.h"
#include "common/WsParams.h"
#include "encounter/DocumentCommands.h"
#include "encounter/EncounterWindows.h"
#include "encounter/SummaryPage.h"
#include "prescription/WesternPage.h"
#include "record/DiagnosisGrids.h"
#include "record/RecordPage.h"
#include "record/TfrmICDBM.h"
#include "outside/OutsideLibrary.h"
#include "support/FindWidget.h"
#include "support/BuildFolders.h"
#include "support/ChipCardReader.h"
#include "support/GridCells.h"
#include "support/ScriptedDialogs.h"
#include "support/TestLogin.h"
#include "widgets/DictGrid.h"
#include "widgets/InputEditBDE.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QScopeGuard>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>

namespace {

using C = EncounterCommand;

class EncounterSaveWindowTest : public EncounterWindowFixture {
protected:
    void SetUp() override
    {
        EncounterWindowFixture::SetUp();
        InsertSaveVisitRows(journal);
        WsParams.YS_ZJCFSCFMRWZ = RxEntryColumn::Drug;
        WsParams.YS_CFXXB0_DCFXE = 500;
        LogInDoctor();
    }
    void TearDown() override
    {
        EncounterWindowFixture::TearDown();
        CleanSaveVisitRows(journal);
    }

    void open()
    {
        openVisitWindow(saveVisit(),
                        [](EncounterWindowState& st) { st.FPrescriberLevels.CFJB00 = QStringLiteral("2"); });
        western = dynamic_cast<WesternPrescriptionPage*>(PartsOf(window).Pages().Page(PageTag::Western));
        sheet = dynamic_cast<RecordPage*>(PartsOf(window).Pages().Page(PageTag::Record));
        ASSERT_NE(western, nullptr);
        ASSERT_NE(sheet, nullptr);
        // The visit's load shows the page in front, the record sheet.
        PartsOf(window).Rules().ShowActivePage();
        clickSheet(PageTag::Western);
    }
    // A key in a grid cell that opens a look-up, more letters typed into its hint list,
    // Enter on the first match.
    void pick(DictGrid* grid, int row, int column, const QString& letters, TInputEditBDE* lookup)
    {
        grid->setFocus();
        grid->GoTo(row, column);
        QTest::keyClick(grid, letters[0].toLatin1());
        QCoreApplication::processEvents();
        ASSERT_TRUE(lookup->isVisible());
        TfrmdisplayinputBDE* hint = lookup->hintWindow();
        QTest::keyClicks(hint->SearchEdit(), letters.mid(1));
        QCoreApplication::processEvents();
        ASSERT_GT(hint->rowCount(), 0) << s(letters);
        QTest::keyClick(hint->SearchEdit(), Qt::Key_Return);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_FALSE(lookup->isVisible());
    }
    void typeCell(DictGrid* grid, int row, int column, const QString& text)
    {
        QLineEdit* edit = openCellEditor<QLineEdit>(grid, row, column, QStringLiteral("CellEditor"));
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    QString cell(int row, const char* field)
    {
        return western->Lines().text(row, QString::fromLatin1(field)).trimmed();
    }
    QString one(const QString& sql, const QVariantList& values = {})
    {
        return journal.scalar({sql, values}).toString().trimmed();
    }
    // One line typed from the drug's pinyin to its duration (taken by mouth unless another
    // usage's pinyin is given).
    void writeLine(int row, const char* pinyin, const char* dose, const char* days, const char* usage = "kf")
    {
        DictGrid* g = Find<DictGrid>(western, "DBgEhXYCF");
        pick(g, row, 1, QString::fromLatin1(pinyin), Find<TInputEditBDE>(western, "IptEdtXyyp"));
        EXPECT_EQ(g->currentIndex().column(), 3) << "on to the dose";
        typeCell(g, row, 3, QString::fromLatin1(dose));
        pick(g, row, 5, QString::fromLatin1(usage), Find<TInputEditBDE>(western, "IptEdtXyyf"));
        pick(g, row, 6, QStringLiteral("mrsc"), Find<TInputEditBDE>(western, "IptEdtXypc"));
        typeCell(g, row, 7, QString::fromLatin1(days));
    }

    // The usage "静脉滴注" (jmdz) brings one 静脉输液 (97901) per drug group, priced 5 yuan by
    // its charge item; and away again with the visit's requests.
    void insertInfusionRule()
    {
        journal.exec(QStringLiteral("insert into BM_YPYF00 (YFID00, YPYFMC, PYSM00, WBSM00) values ('2', '静脉滴注', 'jmdz', "
                                    "'jmdz')"));
        journal.exec(QStringLiteral("insert into BM_ZLZD00 (ZLXMID, ZLXMJC, DW0000) values (97901, '静脉输液', '次')"));
        journal.exec(QStringLiteral("insert into MZ_DCXMGZ (ID0000, CSLY00, LYXMID, XMLB00, DCXMID, CJFS00, SL0000) values "
                                    "(97901, '0', '2', 1, 97901, '0', 1)"));
        journal.exec(QStringLiteral("insert into BM_YYSFXM (SFXMID, XMMC00, SFJE00, JSXM00) values (97901, '静脉输液费', 5, "
                                    "'0')"));
        journal.exec(QStringLiteral("insert into XT_ZLSFGX (ZLXMID, SFXMID, MZZYBZ) values (97901, 97901, '2')"));
    }
    void deleteInfusionRule()
    {
        for (const char* t : {"YJ_YWJJ00", "YJ_YWMX00"})
            journal.exec({QStringLiteral("delete from %1 where YJDJH0 in (select YJDJH0 from YJ_YW0000 where ZYGHID=?)")
                             .arg(QString::fromLatin1(t)),
                         {SaveGhid}});
        journal.exec({QStringLiteral("delete from YJ_YW0000 where ZYGHID=?"), {SaveGhid}});
        journal.exec(QStringLiteral("delete from MZ_DCXMGZ where ID0000=97901"));
        journal.exec(QStringLiteral("delete from XT_ZLSFGX where ZLXMID=97901"));
        journal.exec(QStringLiteral("delete from BM_YYSFXM where SFXMID=97901"));
        journal.exec(QStringLiteral("delete from BM_ZLZD00 where ZLXMID=97901"));
        journal.exec(QStringLiteral("delete from BM_YPYF00 where YFID00='2'"));
    }

    // The fake chronic-disease library beside the program; its calls are logged to the
    // file answered.
    QString installChronicLibrary()
    {
        const QString library = OutsideLibraryPath(QStringLiteral("Chronicdisease.dll"));
        QFile::remove(library);
        EXPECT_TRUE(QFile::copy(FakesFolder() + QStringLiteral("/fake_Chronicdisease.so"), library));
        const QString calls = dir.filePath(QStringLiteral("calls.log"));
        qputenv("MZYS_FAKE_LOG", QFile::encodeName(calls));
        return calls;
    }
    static void removeChronicLibrary()
    {
        QFile::remove(OutsideLibraryPath(QStringLiteral("Chronicdisease.dll")));
        qunsetenv("MZYS_FAKE_LOG");
    }

    DbSession& journal = module.Journal;
    ScriptedDialogs dialogs;
    WesternPrescriptionPage* western = nullptr;
    RecordPage* sheet = nullptr;
};

TEST_F(EncounterSaveWindowTest, APrescriptionAndItsDiagnosisAreWrittenWithTheKeysAndSavedWhole)
{
    open();
    click(C::TBtnAdd);
    ASSERT_EQ(visit().EditFlagWestern, 2);
    const QString number = Find<QLineEdit>(western, "EditXYCFH")->text();
    EXPECT_EQ(number.size(), 16);
    EXPECT_EQ(s(Find<QLineEdit>(western, "EditXYZT")->text()), "新增");
    EXPECT_TRUE(PartsOf(window).Diagnoses().Editing()) << "the diagnoses are written beside the prescription";

    writeLine(0, "amx", "0.5", "5");
    EXPECT_EQ(s(cell(0, "YPMC00")), "阿莫西林胶囊");
    EXPECT_EQ(s(cell(0, "YFMC")), "口服");
    EXPECT_EQ(s(cell(0, "PCMC")), "每日三次");
    EXPECT_EQ(cell(0, "YPZSL0"), "30") << "0.5 g three times a day for 5 days, 0.25 g a capsule";
    EXPECT_EQ(cell(0, "ZXCS00"), "15");
    EXPECT_EQ(cell(0, "LSDJ00"), "0.5208");
    // Enter on the total starts the next line.
    Find<DictGrid>(western, "DBgEhXYCF")->GoTo(0, 9);
    QTest::keyClick(Find<DictGrid>(western, "DBgEhXYCF"), Qt::Key_Return);
    ASSERT_EQ(western->Lines().rowCount(), 2);
    writeLine(1, "blf", "0.3", "5");
    EXPECT_EQ(cell(1, "YPZSL0"), "15");
    EXPECT_EQ(s(Find<QLineEdit>(western, "EditXYJE")->text()), "27.47") << "15.62 + 11.85";

    // The diagnosis on the record sheet by its pinyin, made the main one. With the entry
    // mode "N" every key of the name column opens the lookup.
    WsParams.YS_SRZDYZD = QStringLiteral("N");
    clickSheet(PageTag::Record);
    DictGrid* dx = sheet->Grids()->WesternGrid();
    dx->setFocus();
    QTest::keyClick(dx, 'j');  // the first row appears with the first key
    QCoreApplication::processEvents();
    ASSERT_TRUE(sheet->Grids()->WesternLookup()->isVisible());
    TfrmdisplayinputBDE* hint = sheet->Grids()->WesternLookup()->hintWindow();
    QTest::keyClicks(hint->SearchEdit(), QStringLiteral("xshx"));
    QCoreApplication::processEvents();
    ASSERT_EQ(hint->rowCount(), 1);
    QTest::keyClick(hint->SearchEdit(), Qt::Key_Return);
    QCoreApplication::processEvents();
    CachedRowsModel& w = PartsOf(window).Diagnoses().Western();
    ASSERT_EQ(w.rowCount(), 1);
    EXPECT_EQ(s(w.text(0, QStringLiteral("ZDMC00"))), "急性上呼吸道感染");
    QComboBox* category = openCellEditor<QComboBox>(dx, 0, 0, QStringLiteral("PickList"));
    ASSERT_NE(category, nullptr);
    category->setCurrentIndex(0);
    QTest::keyClick(category, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(s(w.text(0, QStringLiteral("ZZDBZ0"))), "3");

    // 保存 from the record sheet brings the prescription forward first.
    click(C::TBtnSave);
    boxes.expectOne(IMessageBoxes::Plain, QStringLiteral("请先保存刚才的操作"));
    EXPECT_EQ(window->ActiveTag(), PageTag::Western);
    click(C::TBtnSave);
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(visit().EditFlagWestern, 0);
    EXPECT_FALSE(his.inTransaction());
    EXPECT_EQ(s(Find<QLineEdit>(western, "EditXYCFH")->text()), s(number)) << "the prescription shows with its number";
    EXPECT_EQ(s(Find<QLineEdit>(western, "EditXYZT")->text()), "未收费");
    EXPECT_TRUE(window->Button(C::TBtnAdd)->isEnabled());
    EXPECT_FALSE(window->Button(C::TBtnSave)->isEnabled());

    EXPECT_EQ(s(one("select count(*)||'/'||sum(YPZSL0)::float8 from YS_CFMX00 where CFLSH0=?", {number})), "2/45");
    EXPECT_EQ(one("select CFZJE0 from YS_CFXXB0 where CFLSH0=?", {number}), "27.47");
    EXPECT_EQ(s(one("select string_agg(YPZSL0::float8::text||'@'||LSDJ00::float8, ' ' order by CFID00) from YF_MZCFMX "
                    "where CFLSH0=?",
                    {number})),
              "2.5@6.2496 15@0.79");
    EXPECT_EQ(s(one("select ZZDBZ0||ZDMC00 from YS_BRZDXX where GHID00=?", {SaveGhid})), "3急性上呼吸道感染");
    EXPECT_EQ(s(one("select THBZ00||'/'||JZYS00 from SF_BRXXB0 where GHID00=?", {SaveGhid})), "2/1001");

    // Opened again, the visit shows the same prescription and diagnosis.
    closeWindow();
    open();
    EXPECT_EQ(s(Find<QLineEdit>(western, "EditXYCFH")->text()), s(number));
    EXPECT_EQ(western->Lines().rowCount(), 2);
    EXPECT_EQ(s(cell(1, "YPMC00")), "布洛芬缓释胶囊");
    EXPECT_EQ(PartsOf(window).Diagnoses().Western().rowCount(), 1);
}

// The second diagnosis from the ICD picker of 诊断分类, taken while the cursor stood on the
// first diagnosis' remark after its lookup, and the Insert key the doctor tried first for
// a new row: the disease chosen lands on a row of its own and both are saved with the
// prescription.
TEST_F(EncounterSaveWindowTest, ADiagnosisFromTheClassButtonIsSavedBesideTheTypedOne)
{
    WsParams.YS_SRZDYZD = QStringLiteral("Y");
    WsParams.YS_ZDFLANSFKJ = true;
    WsParams.FZSRF0 = QStringLiteral("编码");  // the picker searches the codes
    WsParams.IPTDRT = LookupMatch::FromStart;
    open();
    click(C::TBtnAdd);
    writeLine(0, "amx", "0.5", "5");

    clickSheet(PageTag::Record);
    DictGrid* dx = sheet->Grids()->WesternGrid();
    CachedRowsModel& w = PartsOf(window).Diagnoses().Western();
    const int nameColumn = w.columnOf(QStringLiteral("ZDMC00"));
    dx->setFocus();
    QTest::keyClick(dx, Qt::Key_Space);  // with entry mode "Y" Space opens the lookup
    QCoreApplication::processEvents();
    TInputEditBDE* lookup = sheet->Grids()->WesternLookup();
    ASSERT_TRUE(lookup->isVisible());
    QTest::keyClick(lookup, 'j');
    QCoreApplication::processEvents();
    TfrmdisplayinputBDE* hint = lookup->hintWindow();
    ASSERT_TRUE(hint && hint->isVisible());
    QTest::keyClicks(hint->SearchEdit(), QStringLiteral("xzq"));
    QCoreApplication::processEvents();
    ASSERT_EQ(hint->rowCount(), 1);
    QTest::keyClick(hint->SearchEdit(), Qt::Key_Return);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    ASSERT_EQ(w.rowCount(), 1);
    EXPECT_EQ(s(w.text(0, QStringLiteral("ZDMC00"))), "急性支气管炎");
    EXPECT_EQ(dx->currentIndex().column(), w.columnOf(QStringLiteral("ZDMSMC"))) << "on to the remark";

    // Insert inserts no row above the current one.
    QTest::keyClick(dx, Qt::Key_Insert);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.rowCount(), 1);

    ASSERT_TRUE(Find<QPushButton>(sheet, "BtnZDFL")->isVisible());
    ASSERT_TRUE(Find<QPushButton>(sheet, "BtnZDFL")->isEnabled());
    dialogs.expect(QStringLiteral("frmICDBM"), [&](QWidget* d) {
        auto* picker = static_cast<TfrmICDBM*>(d);
        QTest::keyClicks(Find<QLineEdit>(picker, "IedtFind"), QStringLiteral("J06"));
        QCoreApplication::processEvents();
        EXPECT_EQ(Find<QTableView>(picker, "DBGridEhICD")->model()->rowCount(), 1);
        QTest::keyClick(Find<QLineEdit>(picker, "IedtFind"), Qt::Key_Return);
        return picker->result();
    });
    QTest::mouseClick(Find<QPushButton>(sheet, "BtnZDFL"), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.pending(), 0u);
    ASSERT_EQ(w.rowCount(), 2) << "the chosen disease is a diagnosis of its own";
    EXPECT_EQ(s(w.text(0, QStringLiteral("ZDMC00"))), "急性支气管炎") << "the first one stays";
    EXPECT_EQ(s(w.text(1, QStringLiteral("ZDMC00"))), "急性上呼吸道感染");
    EXPECT_EQ(w.text(1, QStringLiteral("ICD900")).trimmed(), "J06.900");
    EXPECT_EQ(dx->currentIndex(), w.index(1, nameColumn)) << "the cursor on the chosen name";

    // 诊断分类 with the cursor on a name replaces that name, as a key there would.
    dx->setFocus();
    dx->GoTo(1, nameColumn);
    dialogs.expect(QStringLiteral("frmICDBM"), [&](QWidget* d) {
        auto* picker = static_cast<TfrmICDBM*>(d);
        QTest::keyClicks(Find<QLineEdit>(picker, "IedtFind"), QStringLiteral("J20"));
        QCoreApplication::processEvents();
        QTest::keyClick(Find<QLineEdit>(picker, "IedtFind"), Qt::Key_Return);
        return picker->result();
    });
    QTest::mouseClick(Find<QPushButton>(sheet, "BtnZDFL"), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_EQ(w.rowCount(), 2);
    EXPECT_EQ(s(w.text(1, QStringLiteral("ZDMC00"))), "急性支气管炎");
    // Back to the common cold for the save.
    dialogs.expect(QStringLiteral("frmICDBM"), [&](QWidget* d) {
        auto* picker = static_cast<TfrmICDBM*>(d);
        QTest::keyClicks(Find<QLineEdit>(picker, "IedtFind"), QStringLiteral("J06"));
        QCoreApplication::processEvents();
        QTest::keyClick(Find<QLineEdit>(picker, "IedtFind"), Qt::Key_Return);
        return picker->result();
    });
    QTest::mouseClick(Find<QPushButton>(sheet, "BtnZDFL"), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(s(w.text(1, QStringLiteral("ZDMC00"))), "急性上呼吸道感染");

    click(C::TBtnSave);
    boxes.expectOne(IMessageBoxes::Plain, QStringLiteral("请先保存刚才的操作"));
    click(C::TBtnSave);
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(visit().EditFlagWestern, 0);
    EXPECT_FALSE(his.inTransaction());
    EXPECT_EQ(s(one("select string_agg(trim(ICD900)||' '||ZDMC00, ', ' order by ZDXXID) from YS_BRZDXX "
                    "where GHID00=? and SFXYZD='1'",
                    {SaveGhid})),
              "J20.900 急性支气管炎, J06.900 急性上呼吸道感染");
}

// A usage that brings a treatment request (an infusion its 静脉输液) brings it in the
// prescription's own save: another workstation sees the request beside the prescription,
// committed with it, requested and ready to be charged and executed; a second save of the
// prescription keeps one such request, not two.
TEST_F(EncounterSaveWindowTest, AnInfusionPrescriptionBringsItsDerivedRequestInTheSameSave)
{
    const auto cleanup = qScopeGuard([this] { deleteInfusionRule(); });
    insertInfusionRule();
    open();
    click(C::TBtnAdd);
    const QString number = Find<QLineEdit>(western, "EditXYCFH")->text().trimmed();
    writeLine(0, "amx", "0.5", "5", "jmdz");
    ASSERT_EQ(s(cell(0, "YFMC")), "静脉滴注");
    click(C::TBtnSave);
    EXPECT_EQ(boxes.pending(), 0u);
    ASSERT_EQ(visit().EditFlagWestern, 0) << "saved";
    EXPECT_FALSE(his.inTransaction());

    const QString derived = QStringLiteral(
        "select string_agg(ZLXMJC||':'||SL0000::float8||':'||XMZT00||':'||DCBZ00||':'||ZYGHID||':'||trim(ZYHGHH)||':'||"
        "ZJE000::float8, ',') from YJ_YW0000 where trim(YZCFID)=?");
    EXPECT_EQ(s(one(derived, {number})), "静脉输液:1:0:1:7400001:740001:5")
        << "one infusion for the one group, under the visit, priced for the desk";
    EXPECT_EQ(one("select count(*) from YJ_YWMX00 where YJDJH0 in (select YJDJH0 from YJ_YW0000 where trim(YZCFID)=?)",
                  {number}),
              "1");
    EXPECT_EQ(one("select count(distinct pg_xact_commit_timestamp(xmin)) from (select xmin from YS_CFXXB0 where "
                  "CFLSH0=? union all select xmin from YJ_YW0000 where trim(YZCFID)=?) t",
                  {number, number}),
              "1")
        << "the prescription and its request in one commit";

    // Modified and saved again: the request still requested is derived anew, not doubled.
    click(C::TBtnEdit);
    ASSERT_EQ(visit().EditFlagWestern, 1);
    click(C::TBtnSave);
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(s(one(derived, {number})), "静脉输液:1:0:1:7400001:740001:5");
    EXPECT_EQ(one("select count(*) from YJ_YWJJ00 where YJDJH0 in (select YJDJH0 from YJ_YW0000 where trim(YZCFID)=?)",
                  {number}),
              "1")
        << "its one price line, not two";
    // Priced again as the pricing window does: still the one fee.
    journal.exec({QStringLiteral("select SP_YJ_YWJJ00_NOCOMMIT(YJDJH0, 1) from YJ_YW0000 where trim(YZCFID)=?"), {number}});
    EXPECT_EQ(s(one(derived, {number})), "静脉输液:1:0:1:7400001:740001:5") << "the item's own row is no second charge";
}

// With YS_SYHZSLYPSFTSZYSY "Y" the doctor is asked whether the infusion is given at the
// hospital, while the save holds no row (its unit rolled back, written again after the
// answer); No keeps the prescription with no execution at the hospital in both copies and
// no infusion request to charge.
TEST_F(EncounterSaveWindowTest, AnInfusionGivenElsewhereBringsNoRequest)
{
    const auto cleanup = qScopeGuard([this] { deleteInfusionRule(); });
    insertInfusionRule();
    WsParams.YS_SYHZSLYPSFTSZYSY = true;
    open();
    click(C::TBtnAdd);
    const QString number = Find<QLineEdit>(western, "EditXYCFH")->text().trimmed();
    writeLine(0, "amx", "0.5", "5", "jmdz");
    bool inTransaction = true;
    boxes.onShow([&] { inTransaction = his.inTransaction(); });
    boxes.answer(IMessageBoxes::No);
    click(C::TBtnSave);
    const auto asked = boxes.expectOne(IMessageBoxes::Question,
                                       QStringLiteral("该处方有输液或注射类处方,是否在医院输液或注射?"));
    EXPECT_EQ(s(asked.caption), "询问");
    EXPECT_FALSE(inTransaction) << "nothing held while the doctor answers";
    ASSERT_EQ(visit().EditFlagWestern, 0) << "saved";
    EXPECT_EQ(one("select count(*) from YJ_YW0000 where trim(YZCFID)=?", {number}), "0");
    EXPECT_EQ(one("select string_agg(ZXCS00::float8::text, ',') from YS_CFMX00 where trim(CFLSH0)=?", {number}), "0");
    EXPECT_EQ(one("select string_agg(ZXCS00::float8::text, ',') from YF_MZCFMX where trim(CFLSH0)=?", {number}), "0");
}

// The hospital's special restrictions of a drug (XT_CFYS "Y", the rules of XT_YPTSXZ): a
// notice comes after the saved prescription, a refusal saves nothing, and a question is
// asked with nothing held: No saves nothing and leaves the prescription in edit, Yes
// saves it.
TEST_F(EncounterSaveWindowTest, TheSpecialRestrictionsOfADrugAnswerAtTheSave)
{
    const auto cleanup = qScopeGuard([this] { journal.exec(QStringLiteral("delete from XT_YPTSXZ where YPNM00=7101")); });
    WsParams.XT_CFYS = Yn::Yes;
    struct Case {
        const char* name;
        int kind;
        int answer;  // -1 no question
        bool saved;
        int box;
        const char* shown;
    };
    const Case cases[] = {
        {"a notice", 1, -1, true, IMessageBoxes::Warning, "测试:阿莫西林请注意用量"},
        {"a refusal", 2, -1, false, IMessageBoxes::Error, "错误：测试:阿莫西林请注意用量"},
        {"a question answered No", 4, IMessageBoxes::No, false, IMessageBoxes::Question, "测试:阿莫西林请注意用量"},
        {"a question answered Yes", 4, IMessageBoxes::Yes, true, IMessageBoxes::Question, "测试:阿莫西林请注意用量"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        journal.exec(QStringLiteral("delete from XT_YPTSXZ where YPNM00=7101"));
        journal.exec({QStringLiteral("insert into XT_YPTSXZ (YPNM00, XZLX00, TSXX00) values (7101, ?, '测试:阿莫西林请注意用量')"),
                     {c.kind}});
        open();
        click(C::TBtnAdd);
        const QString number = Find<QLineEdit>(western, "EditXYCFH")->text().trimmed();
        writeLine(0, "amx", "0.5", "5");
        bool inTransaction = false;
        boxes.onShow([&] { inTransaction = inTransaction || his.inTransaction(); });
        if (c.answer >= 0)
            boxes.answer(IMessageBoxes::Answer(c.answer));
        click(C::TBtnSave);
        boxes.expectOne(c.box, QString::fromUtf8(c.shown));
        EXPECT_FALSE(inTransaction);
        EXPECT_EQ(one("select count(*) from YS_CFXXB0 where trim(CFLSH0)=?", {number}), c.saved ? "1" : "0");
        EXPECT_EQ(visit().EditFlagWestern, c.saved ? 0 : 2);
        boxes.onShow({});
        closeWindow();
        CleanSaveVisitRows(journal);
        InsertSaveVisitRows(journal);
    }
}

// With the card check on (MZYS_CKPCPD "1") the visit of a chip-card registration is saved
// only while the patient's own card is at the reader: another card writes nothing and the
// prescription stays in edit with its line; the own card saves it.
TEST_F(EncounterSaveWindowTest, AChipCardPatientsVisitIsSavedOnlyWithHisCard)
{
    ChipCardReader reader(journal, dir);
    reader.addCard(QStringLiteral("1100001740001"), QStringLiteral("9100001740001"), QStringLiteral("F74001"),
                   SavePatient);
    reader.addCard(QStringLiteral("1100001740099"), QStringLiteral("9100001740099"), QStringLiteral("F74099"),
                   QVariant());
    WsParams.MZYS_CKPCPD_1 = true;
    open();
    click(C::TBtnAdd);
    const QString number = Find<QLineEdit>(western, "EditXYCFH")->text().trimmed();
    writeLine(0, "amx", "0.5", "5");

    reader.read(QStringLiteral("1100001740099"), QStringLiteral("9100001740099"));
    click(C::TBtnSave);
    QStringList shown;
    for (const auto& box : boxes.take())
        shown << box.text;
    EXPECT_EQ(s(shown.join(u'|')), "此卡不是该病人的卡|无卡不能保存！");
    EXPECT_EQ(visit().EditFlagWestern, 2) << "still being written";
    EXPECT_EQ(western->Lines().rowCount(), 1);
    EXPECT_EQ(one("select count(*) from YS_CFXXB0 where trim(CFLSH0)=?", {number}), "0");
    EXPECT_EQ(one("select THBZ00 from SF_BRXXB0 where GHID00=?", {SaveGhid}), "1");
    EXPECT_FALSE(his.inTransaction());

    reader.read(QStringLiteral("1100001740001"), QStringLiteral("9100001740001"));
    click(C::TBtnSave);
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(visit().EditFlagWestern, 0);
    EXPECT_EQ(one("select count(*) from YS_CFXXB0 where trim(CFLSH0)=?", {number}), "1");
    EXPECT_EQ(one("select THBZ00 from SF_BRXXB0 where GHID00=?", {SaveGhid}), "2");
}

// A visit opened from the patient's magnetic card has shown the card: with the card check
// on it is saved with no card at the reader. Opened otherwise, the same visit asks for the
// chip card and writes nothing without it.
TEST_F(EncounterSaveWindowTest, AVisitOpenedFromAMagneticCardIsSavedWithoutTheChipCard)
{
    ChipCardReader reader(journal, dir);
    reader.addCard(QStringLiteral("1100001740001"), QStringLiteral("9100001740001"), QStringLiteral("F74001"),
                   SavePatient);
    WsParams.MZYS_CKPCPD_1 = true;
    open();
    EXPECT_EQ(visit().CardRead, CardSource::None);
    click(C::TBtnAdd);
    const QString number = Find<QLineEdit>(western, "EditXYCFH")->text().trimmed();
    writeLine(0, "amx", "0.5", "5");
    reader.readsNothing();
    click(C::TBtnSave);
    QStringList shown;
    for (const auto& box : boxes.take())
        shown << box.text;
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(s(shown.last()), "无卡不能保存！");
    EXPECT_EQ(visit().EditFlagWestern, 2) << "still being written";
    EXPECT_EQ(one("select count(*) from YS_CFXXB0 where trim(CFLSH0)=?", {number}), "0");

    visit().CardRead = CardSource::Magnetic;
    reader.readsNothing();
    click(C::TBtnSave);
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(visit().EditFlagWestern, 0);
    EXPECT_EQ(one("select count(*) from YS_CFXXB0 where trim(CFLSH0)=?", {number}), "1");
}

// While the prescription is being written, 上一诊/下一诊 on the record page neither
// browses nor quotes: "请先保存刚才的操作", the prescription comes forward, and the record
// page and the visit's diagnoses stay those of the open visit.
TEST_F(EncounterSaveWindowTest, TheVisitButtonsWaitForThePrescriptionBeingWritten)
{
    const auto cleanup = qScopeGuard([this] {
        journal.exec(QStringLiteral("delete from YS_BRZDXX where GHID00=7399001"));
        journal.exec(QStringLiteral("delete from YS_BRBQB0 where GHID00=7399001"));
        journal.exec(QStringLiteral("delete from SF_BRXXB0 where GHID00=7399001"));
    });
    // An earlier visit of the patient with its record and a diagnosis.
    journal.exec({QStringLiteral("insert into SF_BRXXB0 (GHID00, GHH000, BRID00, THBZ00, GHRQ00, GHSJ00, GHKS00, JZKS00, "
                                "JZYS00, GHLBMC, XM0000) values (7399001, '739901', ?, '2', '20200101', '08:00:00', 101, "
                                "101, 1001, '普通', '王小明')"),
                 {SavePatient}});
    journal.exec(QStringLiteral("insert into YS_BRBQB0 (BRBQID, GHID00, GHH000, ZS0000, JZYS00) values "
                                "(nextval('SQ_YS_BRBQB0_BRBQID'), 7399001, '739901', '旧病历', 1001)"));
    journal.exec(QStringLiteral("insert into YS_BRZDXX (ZDXXID, GHID00, GHH000, ZZDBZ0, ZDMC00, SFXYZD, JZYS00) values "
                                "(nextval('SQ_YS_BRZDXX_ZDXXID'), 7399001, '739901', '3', '旧诊断', '1', 1001)"));
    open();
    click(C::TBtnAdd);
    writeLine(0, "amx", "0.5", "5");
    clickSheet(PageTag::Record);
    ASSERT_EQ(window->ActiveTag(), PageTag::Record);
    for (C button : {C::TBtnPrev, C::TBtnLast}) {
        SCOPED_TRACE(s(EncounterCommandName(button)));
        clickSheet(PageTag::Record);
        QTest::mouseClick(window->Button(button), Qt::LeftButton);
        QCoreApplication::processEvents();
        boxes.expectOne(IMessageBoxes::Plain, QStringLiteral("请先保存刚才的操作"));
        EXPECT_EQ(window->ActiveTag(), PageTag::Western) << "the prescription comes forward";
        EXPECT_TRUE(visit().CurOperYwdh.RecordId.isNone() || visit().CurOperYwdh.RecordId == DbId(SaveGhid))
            << "the record page stays on the open visit";
        EXPECT_EQ(PartsOf(window).Diagnoses().Western().rowCount(), 0) << "no diagnosis of the earlier visit";
        EXPECT_EQ(visit().EditFlagWestern, 2);
    }
}

// A card patient's money after the save and after a deletion: the visit's unpaid total is
// worked out again, the doctor is told what the balance does not cover, the header shows
// " 未记帐费用:…元" and the summary page the amount to pay in; after the prescription is
// deleted all of it follows.
TEST_F(EncounterSaveWindowTest, TheUnpaidTotalIsShownAfterTheSaveAndAfterADeletion)
{
    const auto cleanup = qScopeGuard([this] {
        journal.exec({QStringLiteral("delete from SF_BRZHXX where BRID00=?"), {SavePatient}});
    });
    journal.exec({QStringLiteral("insert into SF_BRZHXX (BRID00, JFLBID, ZYE000, KYJE00) values (?, 1, 10, 10)"),
                 {SavePatient}});
    WsParams.MZYS_CFLR_TSBJJE = true;
    open();
    AddSummaryPage(*window);
    visit().CurGhxx.CardKind = '1';
    visit().CurBrxx.ZYE000 = visit().CurBrxx.ZYE001 = visit().CurBrxx.KYJE00 = Money::fromYuan(10);
    visit().CurBrxx.YBMC00 = QStringLiteral("自费");
    click(C::TBtnAdd);
    writeLine(0, "amx", "0.5", "5");
    click(C::TBtnSave);
    boxes.expectOne(IMessageBoxes::Warning,
                    QStringLiteral("本次挂号未记账费用总额为:15.62,病人账户余额为:10,病人应该补交金额:5.62"));
    ASSERT_EQ(visit().EditFlagWestern, 0);
    EXPECT_EQ(visit().State.FVisitUnpaid, Money::parseOr0(QStringLiteral("15.62")));
    const QString afterSave = Find<QLineEdit>(window, "EditBRXX")->text();
    EXPECT_TRUE(afterSave.startsWith(QStringLiteral("王小明 男"))) << s(afterSave);
    EXPECT_TRUE(afterSave.endsWith(QStringLiteral(" 余额:10 费别:自费 未记帐费用:15.62元"))) << s(afterSave);
    clickSheet(PageTag::Summary);
    auto* bjje = window->findChild<QLineEdit*>(QStringLiteral("Editbjje"));
    ASSERT_NE(bjje, nullptr);
    EXPECT_TRUE(bjje->isVisible());
    EXPECT_EQ(s(bjje->text()), "5.62");

    clickSheet(PageTag::Western);
    boxes.answer(IMessageBoxes::Yes);
    click(C::TBtnDel);
    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("删除当前西药处方，真的吗?"));
    EXPECT_EQ(one("select count(*) from YS_CFXXB0 where GHID00=?", {SaveGhid}), "0");
    EXPECT_EQ(visit().State.FVisitUnpaid, Money());
    EXPECT_TRUE(Find<QLineEdit>(window, "EditBRXX")->text().endsWith(QStringLiteral(" 未记帐费用:0元"))) << s(Find<QLineEdit>(window, "EditBRXX")->text());
    clickSheet(PageTag::Summary);
    EXPECT_FALSE(bjje->isVisible()) << "nothing left to pay in";
}

// The notice of what the patient's money does not cover follows every deletion that goes
// to its end, not only one that changed the unpaid amount: a line taken out of a
// prescription being written tells it again; a deletion the doctor declines tells nothing.
TEST_F(EncounterSaveWindowTest, TheUnpaidNoticeFollowsEveryDeletionThatGoesToItsEnd)
{
    const auto cleanup = qScopeGuard([this] {
        journal.exec({QStringLiteral("delete from SF_BRZHXX where BRID00=?"), {SavePatient}});
    });
    journal.exec({QStringLiteral("insert into SF_BRZHXX (BRID00, JFLBID, ZYE000, KYJE00) values (?, 1, 10, 10)"),
                 {SavePatient}});
    open();
    visit().CurGhxx.CardKind = '1';
    visit().CurBrxx.ZYE000 = visit().CurBrxx.ZYE001 = visit().CurBrxx.KYJE00 = Money::fromYuan(10);
    visit().CurBrxx.YBMC00 = QStringLiteral("自费");
    click(C::TBtnAdd);
    writeLine(0, "amx", "0.5", "5");
    click(C::TBtnSave);
    const QString notice = QStringLiteral("本次挂号未记账费用总额为:15.62,病人账户余额为:10");
    boxes.expectOne(IMessageBoxes::Warning, notice);
    ASSERT_EQ(visit().EditFlagWestern, 0);

    // Declined: the deletion stops, nothing more is told.
    boxes.answer(IMessageBoxes::No);
    click(C::TBtnDel);
    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("删除当前西药处方，真的吗?"));
    EXPECT_EQ(one("select count(*) from YS_CFXXB0 where GHID00=?", {SaveGhid}), "1");

    // A second prescription being written: 删除 takes its line out and the notice follows,
    // the unpaid amount being the same.
    click(C::TBtnAdd);
    boxes.answer(IMessageBoxes::Yes);
    writeLine(0, "amx", "0.5", "5");
    ASSERT_EQ(boxes.take().size(), 1u) << "the drug the visit has already, confirmed";
    click(C::TBtnDel);
    boxes.expectOne(IMessageBoxes::Warning, notice);
    EXPECT_EQ(visit().EditFlagWestern, 2) << "the prescription is still being written";
}

// What follows a western prescription's save, in the order the doctor meets it: without
// an appointment on the record ("不预约") the appointment question takes him to the record
// (YS_XCYCFKJHSFTSDJYYXX), then the next visit's booking is offered (YS_SFTSJXXCYY), and
// a chronic patient's registration is sent (YS_SFSYMXBJK "Y"); nothing of it before the
// prescription is committed.
TEST_F(EncounterSaveWindowTest, TheSaveIsFollowedByTheAppointmentAndChronicSteps)
{
    const QString calls = installChronicLibrary();
    const auto cleanup = qScopeGuard([] { removeChronicLibrary(); });
    systemParameter("YS_XCYCFKJHSFTSDJYYXX", QStringLiteral("Y"));
    WsParams.YS_SFTSJXXCYY = true;
    WsParams.YS_SFSYMXBJK = ChronicDiseaseLink::On;
    open();
    window->PageSettings().appointmentKindNames = {QStringLiteral("不预约"), QStringLiteral("复诊预约")};
    window->PageSettings().appointmentKindCodes = {QStringLiteral("00"), QStringLiteral("01")};
    window->ApplyPageSettings();
    clickSheet(PageTag::Western);
    click(C::TBtnAdd);
    writeLine(0, "amx", "0.5", "5");
    QString committedWhenAsked;
    boxes.onShow([&] {
        if (committedWhenAsked.isEmpty())
            committedWhenAsked = one("select count(*) from YS_CFXXB0 where GHID00=?", {SaveGhid});
    });
    boxes.answer(IMessageBoxes::Yes);
    boxes.answer(IMessageBoxes::No);
    click(C::TBtnSave);
    boxes.onShow({});
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, QStringLiteral("是否要对病人进行预约登记？"));
    EXPECT_EQ(shown[0].caption, QStringLiteral("预约登记"));
    EXPECT_EQ(shown[1].text, QStringLiteral("是否为该病人下次看病预约？"));
    EXPECT_EQ(shown[1].caption, QStringLiteral("询问"));
    EXPECT_EQ(committedWhenAsked, "1") << "asked after the prescription was committed";
    EXPECT_EQ(visit().EditFlagWestern, 0);
    EXPECT_EQ(window->ActiveTag(), PageTag::Record) << "the appointment is entered on the record";
    QFile log(calls);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString called = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(called.contains(QStringLiteral("CheckMXB")) && called.contains(QStringLiteral("SendMXB"))) << s(called);
}

// 增加 on the western page waits for what the hospital wants first: the complaint and the
// history on the record page (YS_BLSFSRBSHZS), a history (YS_LRBSXZ), the chronic-disease
// registration of a chronic patient (YS_SFSYMXBJK "D", sent once before it refuses).
TEST_F(EncounterSaveWindowTest, TheAddWaitsForTheRecordAndTheChronicRegistration)
{
    const QString calls = installChronicLibrary();
    const auto cleanup = qScopeGuard([] { removeChronicLibrary(); });
    struct Case {
        const char* name;
        const char* recordFirst;  // YS_BLSFSRBSHZS
        char historyCode;         // YS_LRBSXZ
        const char* chronic;      // YS_SFSYMXBJK
        const char* complaint;
        const char* history;
        IMessageBoxes::Kind kind;
        const char* shown;
        PageTag tag;  // the page in front afterwards
    };
    const Case cases[] = {
        {"no complaint", "Y", '0', "N", "", "", IMessageBoxes::Information,
         "对不起，系统要求你先在病历界面录入主诉并保存后，才继续此操作！", PageTag::Western},
        {"no history", "Y", '0', "N", "咳嗽", "", IMessageBoxes::Information,
         "对不起，系统要求你先在病历界面录入病史并保存后，才继续此操作！", PageTag::Western},
        {"a history before orders", "N", '1', "N", "咳嗽", "", IMessageBoxes::Information,
         "对不起，系统要求你先录入病人病史并保存后，才继续此操作！", PageTag::Record},
        {"a chronic patient", "N", '0', "D", "", "", IMessageBoxes::Warning,
         "该病人为慢性病患者，请先完整录入慢性病信息并发送后再进行此操作！", PageTag::Western},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        systemParameter("YS_BLSFSRBSHZS", QString::fromLatin1(c.recordFirst));
        WsParams.YS_LRBSXZ = c.historyCode;
        WsParams.YS_SFSYMXBJK = LetterOf<ChronicDiseaseLink>(QString::fromLatin1(c.chronic));
        Find<QLineEdit>(sheet, "REdtZs")->setText(QString::fromUtf8(c.complaint));
        Find<QTextEdit>(sheet, "REdtBs")->setPlainText(QString::fromUtf8(c.history));
        clickSheet(PageTag::Western);
        QFile::remove(calls);
        click(C::TBtnAdd);
        boxes.expectOne(c.kind, QString::fromUtf8(c.shown));
        EXPECT_EQ(visit().EditFlagWestern, 0) << "no prescription started";
        EXPECT_EQ(window->ActiveTag(), c.tag);
        if (QString::fromLatin1(c.chronic) == QStringLiteral("D")) {
            QFile log(calls);
            ASSERT_TRUE(log.open(QIODevice::ReadOnly));
            EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("SendMXB")))
                << "the registration is sent before the refusal";
        }
    }
    // With nothing asked for, the prescription starts.
    systemParameter("YS_BLSFSRBSHZS", QStringLiteral("N"));
    WsParams.YS_LRBSXZ = '0';
    WsParams.YS_SFSYMXBJK = ChronicDiseaseLink::Off;
    clickSheet(PageTag::Western);
    click(C::TBtnAdd);
    EXPECT_EQ(visit().EditFlagWestern, 2);
}

TEST_F(EncounterSaveWindowTest, AChargedOrAnotherDoctorsPrescriptionIsNotOpenedForChange)
{
    open();
    click(C::TBtnAdd);
    writeLine(0, "amx", "0.5", "5");
    click(C::TBtnSave);
    const QString number = Find<QLineEdit>(western, "EditXYCFH")->text();
    ASSERT_EQ(visit().EditFlagWestern, 0);

    journal.exec({QStringLiteral("update YF_MZCF00 set CFZT00='1' where CFLSH0=?"), {number}});
    click(C::TBtnEdit);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("对不起！该处方已发药或已收费，你无法进行修改操作！"));
    EXPECT_EQ(visit().EditFlagWestern, 0);

    journal.exec({QStringLiteral("update YF_MZCF00 set CFZT00='0', YSXM00='李芳' where CFLSH0=?"), {number}});
    PartsOf(window).Rules().ShowActivePage();
    click(C::TBtnEdit);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("为该病人接诊或会诊时,无权修改非本医师处方!"));
    EXPECT_EQ(visit().EditFlagWestern, 0);

    journal.exec({QStringLiteral("update YF_MZCF00 set YSXM00='张明' where CFLSH0=?"), {number}});
    PartsOf(window).Rules().ShowActivePage();
    click(C::TBtnEdit);
    EXPECT_EQ(visit().EditFlagWestern, 1) << "the doctor's own uncharged prescription";
    EXPECT_TRUE(western->Lines().editable());
}

// The rules ask for the visit's TCM diagnosis before a new prescription: Yes takes the
// doctor to the record page, in edit, on the name of the TCM diagnosis grid, and starts
// nothing; No starts the prescription (the hospital did not make the question binding).
TEST_F(EncounterSaveWindowTest, TheGatesQuestionForATcmDiagnosisLandsOnTheTcmGrid)
{
    open();
    TestSession owner;
    const QString head = QStringLiteral("create or replace function SP_YS_XZCFTSXZ(V_BRID00 numeric, V_GHID00 numeric, "
                                        "V_ZYCFBZ varchar, V_YSGZH0 numeric, OUT V_RETURN varchar, OUT V_MESSAGE "
                                        "varchar) language plpgsql stable as $$ begin ");
    owner.exec(head + QStringLiteral("V_RETURN := 'ASK YS_ZYCFKJSBXTXZYZHZD'; V_MESSAGE := '请先录入中医证候诊断'; end $$"));
    owner.commit();
    const auto restore = qScopeGuard([&owner, head] {
        owner.exec(head + QStringLiteral("V_RETURN := 'Y'; V_MESSAGE := ''; end $$"));
        owner.commit();
    });
    boxes.answer(IMessageBoxes::Yes);
    click(C::TBtnAdd);
    EXPECT_EQ(s(boxes.expectOne(IMessageBoxes::Question, QStringLiteral("请先录入中医证候诊断")).caption), "询问");
    EXPECT_EQ(visit().EditFlagWestern, 0) << "nothing started";
    EXPECT_EQ(window->ActiveTag(), PageTag::Record);
    EXPECT_NE(visit().EditFlagRecord, 0) << "the record in edit";
    auto* tcm = Find<QAbstractItemView>(sheet, "DbGridEhZyzd");
    ASSERT_NE(tcm, nullptr);
    ASSERT_TRUE(tcm->isVisibleTo(sheet));
    EXPECT_TRUE(tcm->hasFocus() || tcm->isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(tcm->currentIndex().column(), PartsOf(window).Diagnoses().Tcm().columnOf(QStringLiteral("ZDMC00")));
    boxes.answer(IMessageBoxes::Yes);
    click(C::TBtnCancel);
    boxes.take();

    clickSheet(PageTag::Western);
    boxes.answer(IMessageBoxes::No);
    click(C::TBtnAdd);
    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("请先录入中医证候诊断"));
    EXPECT_EQ(visit().EditFlagWestern, 2) << "No starts the prescription";
}

TEST_F(EncounterSaveWindowTest, TheKindSwitchAndTheAddPassTheOrderGate)
{
    open();
    // The database's rules refuse a new western prescription for this visit (the delivered
    // rules come back at the end).
    TestSession owner;
    const QString head = QStringLiteral("create or replace function SP_YS_XZCFTSXZ(V_BRID00 numeric, V_GHID00 numeric, "
                                        "V_ZYCFBZ varchar, V_YSGZH0 numeric, OUT V_RETURN varchar, OUT V_MESSAGE "
                                        "varchar) language plpgsql stable as $$ begin ");
    owner.exec(head + QStringLiteral("if V_ZYCFBZ = 'X' then V_RETURN := 'N'; V_MESSAGE := '测试:不能开西药'; "
                                     "else V_RETURN := 'Y'; V_MESSAGE := ''; end if; end $$"));
    owner.commit();
    struct Restore {
        TestSession& s;
        QString head;
        ~Restore()
        {
            s.exec(head + QStringLiteral("V_RETURN := 'Y'; V_MESSAGE := ''; end $$"));
            s.commit();
        }
    } restore{owner, head};
    click(C::TBtnAdd);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("测试:不能开西药"));
    EXPECT_EQ(visit().EditFlagWestern, 0);
    // Patent drugs are allowed: switched to 成药处方 the add goes on.
    western->SetKindItem(1);
    click(C::TBtnAdd);
    EXPECT_EQ(visit().EditFlagWestern, 2);
    // Back to 西药处方 while writing: the gate refuses and the kind stays.
    Find<QComboBox>(western, "ECmbYplb")->setFocus();
    QTest::keyClick(Find<QComboBox>(western, "ECmbYplb"), Qt::Key_Up);
    QCoreApplication::processEvents();
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("测试:不能开西药"));
    EXPECT_EQ(western->KindItem(), 1);
}

}  // namespace
