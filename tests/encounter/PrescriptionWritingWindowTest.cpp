// Prescriptions written in the encounter window offscreen with the doctor's keys, for every
// kind of patient: an insured patient's typed lines carry the insurance class and self-pay
// ratio of the insured drug list (and the self-pay question at the save); a special-disease
// prescription is written under the disease the special-disease window gave and saved with
// it; a change of pharmacy between two lines leaves one pharmacy and its prices; the herbal
// whole-dose instruction is chosen from its picker, stored by its id and read back; and the
// steps after a drug is chosen (the 15-day repeat question, the drug history, the skin
// test, the usage note, the dose by the usage) with Yes and with No.
#include "PrescriptionWindowFixture.h"
#include "common/PageTag.h"
#include "EncounterWindowParts.h"
#include "encounter/DocumentCommands.h"
#include "common/DiseaseKindChoice.h"
#include "login/Session.h"
#include "prescription/PrescriptionDialogs.h"
#include "widgets/GridRoutines.h"
#include "widgets/InputControls.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QApplication>
#include <QDate>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QScopeGuard>
#include <QSpinBox>

namespace {

// The special-disease window as a doctor answers it.
class ChosenDisease : public ISpecialDiseaseChoice {
public:
    std::optional<QString> Choose(const SpecialDiseaseChoiceInput& ask) override
    {
        asked << ask.ybzxlb;
        return code;
    }
    QString code;
    QStringList asked;
};

// The over-dose dialogs of a herb typed above its maximum: confirmed (or not) and a reason.
class OverDoseAnswers : public IPrescriptionDialogs {
public:
    bool ConfirmOverDose(DbSession&) override
    {
        ++confirmations;
        return confirm;
    }
    QString ChooseOverDoseReason(DbSession&) override
    {
        ++reasons;
        return reason;
    }
    bool AskIdNumber(const QString&, QString&) override { return false; }
    bool AskNarcoticPatientData(DbSession&, DbId, PatientIdentity&) override { return false; }
    void ShowHerbalPickupNotice(int) override {}
    bool confirm = true;
    QString reason;
    int confirmations = 0;
    int reasons = 0;
};

class PrescriptionWritingWindowTest : public PrescriptionWindowFixture {
protected:
    void SetUp() override
    {
        PrescriptionWindowFixture::SetUp();
        clean();
        // An insurance scheme "91" of which the patient may be a member: 阿莫西林 乙类 10 %.
        journal.exec("insert into BM_YBBRLB (BRLBMC, YBZXLB, YBBRLB, FBBH00) values ('测试职工医保', '91', '911', '3')");
        journal.exec("insert into BM_YBSFDY (SFYP00, SFXMID, YBZXLB, YBBRLB, FBBH00, YBLB00, ZFBL00, YBXMBH) values "
                     "('Y', 7101, '91', '911', '3', '5', 0.1, 'YB7101')");
        // A second western pharmacy of 内科: 阿莫西林 at a price of its own, 布洛芬 at the
        // dictionary's, no 氨溴索.
        journal.exec("insert into BM_BMBM00 (BMBH00, BMMC00, BMXZ00) values (403, '西药二房', '2')");
        journal.exec("insert into XT_YFFWFX (SLBMBH, YFBMBH, YPDLBH, MRBZ00) values (101, 403, '0', '0')");
        journal.exec("insert into YF_YPKCXX (YFBMBH, YPNM00, SJKCSL, LSJ000) values (403, 7101, 120, 18), "
                     "(403, 7102, 120, NULL)");
        journal.exec("insert into BM_YPYFSM (YFSMID, YFSMMC, PYSM00, WBSM00, DJLTS0) values "
                     "('84', '饭后温服', 'fhwf', 'fhwf', '1'), ('85', '睡前服', 'sqf', 'sqf', '1')");
        journal.exec("insert into BM_PS0000 (PSID00, PSMC00, PSDM00, PYSM00, YXBZ00) values "
                     "('91', '皮试', 'PS', 'ps', '1'), ('92', '续用', 'XY', 'xy', '1')");
        WsParams.YS_ZJCFSCFMRWZ = RxEntryColumn::Drug;
        WsParams.YS_CFXXB0_DCFXE = 500;
        LogInDoctor();
    }
    void TearDown() override
    {
        PrescriptionWindowFixture::TearDown();
        clean();
    }
    void clean()
    {
        for (const char* sql :
             {"delete from BM_YBBRLB where YBZXLB = '91'", "delete from BM_YBSFDY where YBZXLB = '91'",
              "delete from BM_TSBZXM where YBZXLB = '91'", "delete from BM_TSBZB0 where YBZXLB = '91'",
              "delete from YF_YPKCXX where YFBMBH = 403", "delete from XT_YFFWFX where YFBMBH = 403",
              "delete from BM_BMBM00 where BMBH00 = 403", "delete from BM_YPYFSM where YFSMID in ('84', '85')",
              "delete from BM_PS0000 where PSID00 in ('91', '92')", "delete from BM_YPYF00 where YFID00 = '9'",
              "delete from YF_MZCFMX where CFLSH0 = '7400981'", "delete from YF_MZCF00 where CFLSH0 = '7400981'",
              "update BM_YD0000 set SFPSYY = 'N', ZJJL2J = NULL where YPNM00 between 7101 and 7104",
              "delete from YF_YPKCXX where YPNM00 = 7201", "delete from BM_YD0000 where YPNM00 = 7201",
              "delete from XT_YFFWFX where YFBMBH = 402", "delete from BM_BMBM00 where BMBH00 = 402",
              "delete from BM_YPZJYF where YFID00 in ('91', '92')", "delete from BM_YPYF00 where YFID00 in ('91', '92')",
              "delete from BM_YBBRLB where YBZXLB = '92'", "delete from ys_cyymx0 where YPNM00 in (7201, 7202)",
              "delete from YF_YPKCXX where YPNM00 = 7202", "delete from BM_YD0000 where YPNM00 = 7202",
              "update BM_YD0000 set YBLB00 = NULL, ZFBL00 = NULL where YPNM00 between 7101 and 7104"})
            journal.exec(QString::fromLatin1(sql));
    }
    // The herbal pharmacy 402 of 内科 with 黄芪 (60 g at most a dose) and the decoction usage.
    void addHerb()
    {
        journal.exec("insert into BM_BMBM00 (BMBH00, BMMC00, BMXZ00) values (402, '中药房', '3')");
        journal.exec("insert into XT_YFFWFX (SLBMBH, YFBMBH, YPDLBH, MRBZ00) values (101, 402, '2', '1')");
        journal.exec("insert into BM_YD0000 (YPNM00, YPBM00, YPMC00, YPGG00, LBBH00, JLDW00, MZFYDW, KCDW00, NSBL00, "
                     "ZDXL00, M2J000, K2J000, LSJ000, PYSM00) values (7201, '7201', '黄芪', '饮片', '2', 'g', 'g', 'kg', 1, "
                     "60, 1, 1000, 100, 'hq')");
        journal.exec("insert into YF_YPKCXX (YFBMBH, YPNM00, SJKCSL) values (402, 7201, 50000)");
        journal.exec("insert into BM_YPZJYF (YFID00, ZJYFMC) values ('91', '煎服')");
        journal.exec("insert into BM_YPYF00 (YFID00, YPYFMC, PYSM00, WBSM00, YPYFBZ) values ('91', '水煎服', 'sjf', 'sjf', '2')");
    }
    void openHerbal()
    {
        openSheet(PageTag::Herbal);
        window->State().FDefaultDecoctionId = QStringLiteral("91");
        window->State().FDefaultDecoctionName = QStringLiteral("煎服");
    }
    // The patient insured under the scheme "91".
    void insure()
    {
        visit().CurBrxx.FBBH00 = QStringLiteral("3");
        visit().CurBrxx.ybzxlb = QStringLiteral("91");
        visit().CurBrxx.YBBRLB = QStringLiteral("911");
        journal.exec({"update BM_BRXXB0 set FBBH00 = '3', YBZXLB = '91', YBBRLB = '911' where BRID00 = ?", {SavePatient}});
    }
    // The patient's prescription of 阿莫西林 two days ago, the pharmacy's copy not voided:
    // 24 粒, one 盒 of the stock unit.
    void givenAmoxicillinTwoDaysAgo()
    {
        const QString day = QDate::currentDate().addDays(-2).toString(QStringLiteral("yyyyMMdd"));
        journal.exec({"insert into YF_MZCF00 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, YSGZH0, YPDLBH, CFXZ00, CFZT00, "
                     "SRRQ00, SRSJ00) values ('7400981', 401, 7400011, '740011', ?, 1001, '0', '0', '1', ?, '09:00:00')",
                     {SavePatient, day}});
        journal.exec("insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPZSL0, CFDW00, ZHL000) values "
                     "(7400982, '7400981', 7101, '阿莫西林胶囊', 24, '粒', 0.25)");
    }
    // Enter on the drug's hint row after its letters, as pick does, but the picker may stay.
    void chooseDrug(int row, const QString& letters)
    {
        pick(row, 1, letters, Find<TInputEditBDE>(western, "IptEdtXyyp"));
    }
    QString pharmacyOf(const QString& number)
    {
        return one("select YFBMBH from YS_CFXXB0 where trim(CFLSH0)=?", {number});
    }
};

// An insured patient's typed lines take their class and ratio from the insured list: a
// drug the scheme lists (乙类, 10 %) and one it does not (非医保, 1); with the self-pay
// question on, the save asks about the latter, and No keeps the prescription unsaved.
TEST_F(PrescriptionWritingWindowTest, AnInsuredPatientsTypedLinesAreSavedWithTheirClassAndRatio)
{
    systemParameter("YS_YBBRSFTSYQZFYP", QStringLiteral("Y"));
    openSheet(PageTag::Western);
    insure();
    click(C::TBtnAdd);
    writeLine(0, "amx", "0.5", "2");
    EXPECT_EQ(cell(0, "YBLB00") + u'/' + cell(0, "ZFBL00"), "5/0.1");
    enterAt(0, 9);
    writeLine(1, "blf", "0.3", "2");
    EXPECT_EQ(cell(1, "YBLB00") + u'/' + cell(1, "ZFBL00"), "7/1") << "not listed by the scheme";
    const QString number = Find<QLineEdit>(western, "EditXYCFH")->text().trimmed();
    const QString question = QStringLiteral("\r\n布洛芬缓释胶囊;\r\n\r\n    您是否已经告之病人以上药品为自费药，请问是否继续保存?");

    boxes.answer(IMessageBoxes::No);
    click(C::TBtnSave);
    boxes.expectOne(IMessageBoxes::Question, question);
    EXPECT_EQ(visit().EditFlagWestern, 2) << "No: still being written";
    EXPECT_EQ(one("select count(*) from YS_CFXXB0 where GHID00=?", {SaveGhid}), "0");

    boxes.answer(IMessageBoxes::Yes);
    click(C::TBtnSave);
    boxes.expectOne(IMessageBoxes::Question, question);
    EXPECT_EQ(visit().EditFlagWestern, 0);
    EXPECT_EQ(one("select string_agg(YPNM00 || ':' || YBLB00 || ':' || trim_scale(ZFBL00), ',' order by CFID00) "
                  "from YS_CFMX00 where trim(CFLSH0)=?",
                  {number}),
              "7101:5:0.1,7102:7:1");
    EXPECT_EQ(one("select string_agg(YPNM00 || ':' || YBLB00 || ':' || trim_scale(ZFBL00), ',' order by CFID00) "
                  "from YF_MZCFMX where trim(CFLSH0)=?",
                  {number}),
              "7101:5:0.1,7102:7:1")
        << "the pharmacy's copy charges them so";
}

// A special-disease prescription: the special-disease window asks for the insured
// patient's new prescription, the sheet's combo shows the disease, a drug outside the
// disease's list is refused, and the prescription is saved under the disease.
TEST_F(PrescriptionWritingWindowTest, ASpecialDiseasePrescriptionIsSavedUnderItsDisease)
{
    journal.exec("insert into BM_TSBZB0 (YBZXLB, BH0000, MC0000, MLXZBZ, PXZD00) values "
                 "('91', 'TS91', '高血压病(测试)', '1', 1), ('91', 'TS92', '慢性胃炎(测试)', '0', 2)");
    journal.exec("insert into BM_TSBZXM (YBZXLB, BH0000, XMBH00) values ('91', 'TS91', 'YB7101')");
    WsParams.MZYS_YBTSBZ = true;
    WsParams.YS_SFTCXZTSBZCT = SpecialDiseaseAsk::Y;
    WsParams.YS_XZYPSSFPDTSBZML = true;
    openSheet(PageTag::Western);
    insure();
    EncounterWindowState& st = window->State();
    st.FSpecialDiseaseCatalogue = true;
    st.FSpecialDiseaseControls.visibility = SpecialDiseaseControls::Shown;
    st.FSpecialDiseaseControls.entries = SpecialDiseaseControls::Refill;
    st.FSpecialDiseaseControls.names = {QString(), QStringLiteral("高血压病(测试)"), QStringLiteral("慢性胃炎(测试)")};
    st.FSpecialDiseaseControls.codes = {QString(), QStringLiteral("TS91"), QStringLiteral("TS92")};
    auto choice = std::make_shared<ChosenDisease>();
    choice->code = QStringLiteral("TS91");
    PartsOf(window).Commands().specialDiseaseChoice = choice;
    showSheet(PageTag::Western);
    ASSERT_TRUE(Find<QComboBox>(western, "EComboBYBTSBZ")->isVisibleTo(western));

    click(C::TBtnAdd);
    EXPECT_EQ(choice->asked, QStringList{QStringLiteral("91")}) << "asked once, for the patient's scheme";
    EXPECT_EQ(s(Find<QComboBox>(western, "EComboBYBTSBZ")->currentText()), "高血压病(测试)");
    // 布洛芬 is not in the disease's list.
    chooseDrug(0, QStringLiteral("blf"));
    boxes.expectOne(IMessageBoxes::Warning,
                    QStringLiteral("药品\"布洛芬缓释胶囊\"不在特殊病种\"高血压病(测试)\"的用药目录中，不能开具！"));
    EXPECT_EQ(cell(0, "YPNM00"), "") << "the line keeps what it had";
    EXPECT_FALSE(Find<TInputEditBDE>(western, "IptEdtXyyp")->isVisible());
    writeLine(0, "amx", "0.5", "2");
    const QString number = Find<QLineEdit>(western, "EditXYCFH")->text().trimmed();
    click(C::TBtnSave);
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(visit().EditFlagWestern, 0);
    EXPECT_EQ(one("select TSBZBH from YS_CFXXB0 where trim(CFLSH0)=?", {number}), "TS91");
    EXPECT_EQ(one("select TSBZBH from YF_MZCF00 where trim(CFLSH0)=?", {number}), "TS91");
    // Shown again under its disease.
    visit().CurOperYwdh.WesternCFLSH0.clear();
    western->ShowPage();
    EXPECT_EQ(s(Find<QComboBox>(western, "EComboBYBTSBZ")->currentText()), "高血压病(测试)");
}

// A disease whose catalogue only hints (MLXZBZ "2"): a drug outside it is written, and
// once the prescription is committed the doctor is told which of its drugs the patient
// pays himself; a prescription whose drugs the catalogue lists is told nothing.
TEST_F(PrescriptionWritingWindowTest, TheDrugsOutsideTheSpecialDiseasesCatalogueAreNamedAfterTheSave)
{
    const auto cleanup = qScopeGuard([this] { journal.exec("delete from BM_XMBZ00 where BH0000 = 'TS93'"); });
    journal.exec("insert into BM_TSBZB0 (YBZXLB, BH0000, MC0000, MLXZBZ, PXZD00) values "
                 "('91', 'TS93', '糖尿病(测试)', '2', 3)");
    WsParams.MZYS_YBTSBZ = true;
    WsParams.YS_SFTCXZTSBZCT = SpecialDiseaseAsk::Y;
    openSheet(PageTag::Western);
    insure();
    EncounterWindowState& st = window->State();
    st.FSpecialDiseaseCatalogue = true;
    st.FSpecialDiseaseControls.visibility = SpecialDiseaseControls::Shown;
    st.FSpecialDiseaseControls.entries = SpecialDiseaseControls::Refill;
    st.FSpecialDiseaseControls.names = {QString(), QStringLiteral("糖尿病(测试)")};
    st.FSpecialDiseaseControls.codes = {QString(), QStringLiteral("TS93")};
    auto choice = std::make_shared<ChosenDisease>();
    choice->code = QStringLiteral("TS93");
    PartsOf(window).Commands().specialDiseaseChoice = choice;
    showSheet(PageTag::Western);
    for (const bool listed : {false, true}) {
        SCOPED_TRACE(listed ? "listed" : "not listed");
        if (listed)
            journal.exec("insert into BM_XMBZ00 (XMBH00, TYPE00, BH0000, YBZXLB) values (7101, '0', 'TS93', '91')");
        click(C::TBtnAdd);
        boxes.take();
        if (listed)
            boxes.answer(IMessageBoxes::Yes);  // the drug the visit has already
        writeLine(0, "amx", "0.5", "2");
        if (listed) {
            ASSERT_EQ(boxes.take().size(), 1u);
        }
        const QString number = Find<QLineEdit>(western, "EditXYCFH")->text().trimmed();
        click(C::TBtnSave);
        ASSERT_EQ(visit().EditFlagWestern, 0);
        EXPECT_EQ(one("select TSBZBH from YS_CFXXB0 where trim(CFLSH0)=?", {number}), "TS93");
        if (listed)
            EXPECT_EQ(boxes.pending(), 0u);
        else
            boxes.expectOne(IMessageBoxes::Information,
                            QStringLiteral("特殊病种[糖尿病(测试)]目录外的药品:阿莫西林胶囊,需病人自付!"));
    }
}

// A pharmacy chosen between two lines: No keeps the first pharmacy; Yes takes the second,
// whose price the line written already takes and whose list lacks 氨溴索 (named, and its
// line leaves); the prescription goes to the second pharmacy with its prices only.
TEST_F(PrescriptionWritingWindowTest, APharmacyChangeBetweenTwoLinesLeavesOnePharmacyAndItsPrices)
{
    openSheet(PageTag::Western);
    click(C::TBtnAdd);
    ASSERT_EQ(s(Find<QComboBox>(western, "CmbXYLYF")->currentText()), "西药房");
    writeLine(0, "amx", "0.5", "2");
    enterAt(0, 9);
    writeLine(1, "axs", "10", "2");
    enterAt(1, 9);
    EXPECT_EQ(cell(0, "LSDJ00").toDouble(), 0.5208);
    const QString question = QStringLiteral("还有药品未保存，真的要改变药房吗？");

    auto changePharmacy = [this] { ASSERT_TRUE(chooseComboItem(Find<QComboBox>(western, "CmbXYLYF"), QStringLiteral("西药二房"))); };
    boxes.answer(IMessageBoxes::No);
    changePharmacy();
    boxes.expectOne(IMessageBoxes::Question, question);
    EXPECT_EQ(s(Find<QComboBox>(western, "CmbXYLYF")->currentText()), "西药房") << "No: the pharmacy stays";
    EXPECT_EQ(cell(0, "LSDJ00").toDouble(), 0.5208);

    boxes.answer(IMessageBoxes::Yes);
    changePharmacy();
    {
        const auto shown = boxes.take();
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(s(shown[0].text), s(question));
        EXPECT_EQ(s(shown[1].text), "药房西药二房没有药品\"氨溴索口服溶液\"");
    }
    EXPECT_EQ(s(Find<QComboBox>(western, "CmbXYLYF")->currentText()), "西药二房");
    EXPECT_EQ(cell(0, "LSDJ00").toDouble(), 0.75) << "18 a box of 6 g, 0.25 g a capsule";
    ASSERT_EQ(cell(1, "YPNM00"), "") << "氨溴索 left; the blank line is the next";
    writeLine(1, "blf", "0.3", "2");
    EXPECT_EQ(cell(1, "LSDJ00").toDouble(), 0.79) << "the second pharmacy sells 布洛芬 at the dictionary's price";
    const QString number = Find<QLineEdit>(western, "EditXYCFH")->text().trimmed();
    click(C::TBtnSave);
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(visit().EditFlagWestern, 0);
    EXPECT_EQ(pharmacyOf(number), "403");
    EXPECT_EQ(one("select YFBMBH from YF_MZCF00 where trim(CFLSH0)=?", {number}), "403");
    EXPECT_EQ(one("select string_agg(YPNM00 || ':' || trim_scale(LSDJ00), ',' order by CFID00) from YS_CFMX00 "
                  "where trim(CFLSH0)=?",
                  {number}),
              "7101:0.75,7102:0.79");
    EXPECT_EQ(one("select CFZJE0 from YS_CFXXB0 where trim(CFLSH0)=?", {number}),
              one("select sum(round(YPZSL0*LSDJ00, 2)) from YS_CFMX00 where trim(CFLSH0)=?", {number}));
}

// The herbal whole-dose instruction chosen in its picker is stored as the note's id and
// read back with the prescription; a text that is no note does not stay.
TEST_F(PrescriptionWritingWindowTest, TheHerbalInstructionIsChosenStoredByItsIdAndReadBack)
{
    addHerb();
    openHerbal();
    click(C::TBtnAdd);
    pickHerb(0, QStringLiteral("hq"));
    typeIn(Find<DictGrid>(herbal, "DBgEhCYCF"), 0, 3, QStringLiteral("30"));
    TInputEditBDE* instruction = Find<TInputEditBDE>(herbal, "InputEditBDE_ZYZJZF");
    ASSERT_FALSE(instruction->isReadOnly());
    instruction->setFocus();
    QTest::keyClick(instruction, 'f');
    QCoreApplication::processEvents();
    TfrmdisplayinputBDE* hint = instruction->hintWindow();
    ASSERT_TRUE(hint->isVisible());
    // The letters one by one, as the doctor types them.
    for (const char* c : {"h", "w", "f"})
        QTest::keyClick(hint->SearchEdit(), c[0]);
    QCoreApplication::processEvents();
    ASSERT_EQ(hint->rowCount(), 1);
    QTest::keyClick(hint->SearchEdit(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(s(instruction->text()), "饭后温服");
    EXPECT_EQ(herbal->WholeDoseInstructionId(), "84");
    const QString number = Find<QLineEdit>(herbal, "EditCYCFH")->text().trimmed();
    click(C::TBtnSave);
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(visit().EditFlagHerbal, 0);
    EXPECT_EQ(one("select trim(ZJZFID) from YS_CFXXB0 where trim(CFLSH0)=?", {number}), "84");

    // Read back with the prescription, and kept through a modify.
    visit().CurOperYwdh.HerbalCFLSH0.clear();
    herbal->ShowPage();
    EXPECT_EQ(s(instruction->text()), "饭后温服");
    EXPECT_EQ(herbal->WholeDoseInstructionId(), "84");
    click(C::TBtnEdit);
    ASSERT_EQ(visit().EditFlagHerbal, 1);
    // A text that is no note goes when the doctor leaves it.
    instruction->setFocus();
    instruction->selectAll();
    instruction->insert(QStringLiteral("随便写的"));
    Find<DictGrid>(herbal, "DBgEhCYCF")->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(s(instruction->text()), "");
    instruction->setFocus();
    QTest::keyClick(instruction, 's');
    QCoreApplication::processEvents();
    for (const char* c : {"q", "f"})
        QTest::keyClick(instruction->hintWindow()->SearchEdit(), c[0]);
    QCoreApplication::processEvents();
    QTest::keyClick(instruction->hintWindow()->SearchEdit(), Qt::Key_Return);
    QCoreApplication::processEvents();
    click(C::TBtnSave);
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(one("select trim(ZJZFID) from YS_CFXXB0 where trim(CFLSH0)=?", {number}), "85");
}

// An instruction typed and never chosen from the list, saved before the edit is left (保存
// pressed with the focus still in it): the save refuses it in words with the edit in
// front, rather than keep no instruction while the page shows one; chosen from the list,
// it is stored.
TEST_F(PrescriptionWritingWindowTest, AnInstructionTypedButNotChosenIsRefusedAtTheSave)
{
    addHerb();
    openHerbal();
    click(C::TBtnAdd);
    pickHerb(0, QStringLiteral("hq"));
    typeIn(Find<DictGrid>(herbal, "DBgEhCYCF"), 0, 3, QStringLiteral("30"));
    TInputEditBDE* instruction = Find<TInputEditBDE>(herbal, "InputEditBDE_ZYZJZF");
    instruction->setFocus();
    instruction->selectAll();
    instruction->insert(QStringLiteral("随便写的"));
    const QString number = Find<QLineEdit>(herbal, "EditCYCFH")->text().trimmed();
    click(C::TBtnSave);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("整剂嘱咐\"随便写的\"不在嘱咐列表中，请从列表中选择！"));
    EXPECT_EQ(visit().EditFlagHerbal, 2) << "the prescription stays in edit";
    EXPECT_EQ(one("select count(*) from YS_CFXXB0 where trim(CFLSH0)=?", {number}), "0");
    QCoreApplication::processEvents();
    instruction->setFocus();
    instruction->selectAll();
    instruction->del();
    QTest::keyClick(instruction, 'f');
    QCoreApplication::processEvents();
    for (const char* c : {"h", "w", "f"})
        QTest::keyClick(instruction->hintWindow()->SearchEdit(), c[0]);
    QCoreApplication::processEvents();
    QTest::keyClick(instruction->hintWindow()->SearchEdit(), Qt::Key_Return);
    QCoreApplication::processEvents();
    click(C::TBtnSave);
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(visit().EditFlagHerbal, 0);
    EXPECT_EQ(one("select trim(ZJZFID) from YS_CFXXB0 where trim(CFLSH0)=?", {number}), "84");
}

// Keys of the prescription sheets: Ctrl+Q in the western lines takes the doctor to the
// prescription kind; Enter on an empty herbal pharmacy says "领药房不能为空！" (提示框) and
// stays there, on a chosen one goes on to the usage.
TEST_F(PrescriptionWritingWindowTest, CtrlQInTheWesternLinesTakesThePrescriptionKind)
{
    openSheet(PageTag::Western);
    click(C::TBtnAdd);
    auto* grid = Find<DictGrid>(western, "DBgEhXYCF");
    grid->setFocus();
    grid->GoTo(0, 1);
    QTest::keyClick(grid, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(Find<QComboBox>(western, "ECmbYplb")->hasFocus());
    EXPECT_EQ(boxes.pending(), 0u);
}

TEST_F(PrescriptionWritingWindowTest, EnterOnAnEmptyHerbalPharmacyIsRefused)
{
    addHerb();
    openHerbal();
    click(C::TBtnAdd);
    auto* pharmacy = Find<QComboBox>(herbal, "CmbCYLYF");
    ASSERT_TRUE(pharmacy->isEnabled());
    const int chosen = pharmacy->currentIndex();
    ASSERT_GE(chosen, 0);
    {
        const QSignalBlocker quiet(pharmacy);
        pharmacy->setCurrentIndex(-1);
    }
    pharmacy->setFocus();
    QTest::keyClick(pharmacy, Qt::Key_Return);
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(s(shown[0].text), "领药房不能为空！");
    EXPECT_EQ(s(shown[0].caption), "提示框");
    EXPECT_TRUE(pharmacy->hasFocus()) << "the pharmacy is chosen first";
    {
        const QSignalBlocker quiet(pharmacy);
        pharmacy->setCurrentIndex(chosen);
    }
    QTest::keyClick(pharmacy, Qt::Key_Return);
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_TRUE(Find<TInputEditBDE>(herbal, "IptEdtCYYF")->hasFocus());
}

// The default instruction a new herbal prescription shows, cleared with Backspace and
// replaced by one picked from the list, is the one saved and shown after it.
TEST_F(PrescriptionWritingWindowTest, APickedInstructionReplacesTheDefaultOne)
{
    addHerb();
    openHerbal();
    window->State().DefaultDecoctionMethod = QStringLiteral("85");
    herbal->ShowPage();
    click(C::TBtnAdd);
    TInputEditBDE* instruction = Find<TInputEditBDE>(herbal, "InputEditBDE_ZYZJZF");
    EXPECT_EQ(s(instruction->text()), "睡前服");
    EXPECT_EQ(herbal->WholeDoseInstructionId(), "85");
    pickHerb(0, QStringLiteral("hq"));
    typeIn(Find<DictGrid>(herbal, "DBgEhCYCF"), 0, 3, QStringLiteral("30"));
    instruction->setFocus();
    QTest::keyClick(instruction, Qt::Key_Backspace);
    EXPECT_EQ(s(instruction->text()), "");
    QTest::keyClick(instruction, 'f');
    QCoreApplication::processEvents();
    for (const char* c : {"h", "w", "f"})
        QTest::keyClick(instruction->hintWindow()->SearchEdit(), c[0]);
    QCoreApplication::processEvents();
    QTest::keyClick(instruction->hintWindow()->SearchEdit(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(herbal->WholeDoseInstructionId(), "84");
    const QString number = Find<QLineEdit>(herbal, "EditCYCFH")->text().trimmed();
    click(C::TBtnSave);
    for (const auto& b : boxes.take())
        ADD_FAILURE() << s(b.text);
    EXPECT_EQ(visit().EditFlagHerbal, 0);
    EXPECT_EQ(one("select trim(ZJZFID) from YS_CFXXB0 where trim(CFLSH0)=?", {number}), "84");
    EXPECT_EQ(s(instruction->text()), "饭后温服");
    EXPECT_FALSE(instruction->hintWindow() && instruction->hintWindow()->isVisible());
}

// The usage of the whole herbal prescription is picked from the decoction methods by its
// initials and written to every line; a typed text that is none gives the chosen one back.
TEST_F(PrescriptionWritingWindowTest, TheHerbalUsageIsPickedFromTheDecoctionMethods)
{
    addHerb();
    journal.exec("insert into BM_YPZJYF (YFID00, ZJYFMC, PYSM00, WBSM00) values ('92', '冲服', 'cf', 'cf')");
    journal.exec("insert into BM_YPYF00 (YFID00, YPYFMC, PYSM00, WBSM00, YPYFBZ) values ('92', '冲服', 'cf', 'cf', '2')");
    openHerbal();
    click(C::TBtnAdd);
    TInputEditBDE* usage = Find<TInputEditBDE>(herbal, "IptEdtCYYF");
    EXPECT_EQ(s(usage->text()), "煎服");
    pickHerb(0, QStringLiteral("hq"));
    typeIn(Find<DictGrid>(herbal, "DBgEhCYCF"), 0, 3, QStringLiteral("30"));

    // A text of no decoction method: the chosen usage comes back when the doctor leaves.
    usage->setFocus();
    QTest::keyClick(usage, Qt::Key_Backspace);
    usage->insert(QStringLiteral("随便"));
    Find<DictGrid>(herbal, "DBgEhCYCF")->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(s(usage->text()), "煎服");

    usage->setFocus();
    QTest::keyClick(usage, Qt::Key_Backspace);
    QTest::keyClick(usage, 'c');
    QCoreApplication::processEvents();
    ASSERT_TRUE(usage->hintWindow()->isVisible());
    QTest::keyClick(usage->hintWindow()->SearchEdit(), 'f');
    QCoreApplication::processEvents();
    ASSERT_EQ(usage->hintWindow()->rowCount(), 1);
    QTest::keyClick(usage->hintWindow()->SearchEdit(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(s(usage->text()), "冲服");
    EXPECT_TRUE(Find<QSpinBox>(herbal, "EditZYTS")->hasFocus()) << "Enter moves on to the doses";
    const QString number = Find<QLineEdit>(herbal, "EditCYCFH")->text().trimmed();
    click(C::TBtnSave);
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(one("select string_agg(trim(ZJYFID), ',') from YS_CFMX00 where trim(CFLSH0)=?", {number}), "92");
    visit().CurOperYwdh.HerbalCFLSH0.clear();
    herbal->ShowPage();
    EXPECT_EQ(s(usage->text()), "冲服");
}

// The questions after a drug is chosen, with Yes and with No: the patient had the drug in
// the last 15 days; his drug history. No leaves the picker open and empty for another drug
// and the line as it was; under a history that refuses (YS_YYSYTSTS with "Y") nothing is
// asked and the drug is refused.
TEST_F(PrescriptionWritingWindowTest, EachDrugChoiceQuestionTakesTheDrugOnYesAndLeavesItOnNo)
{
    givenAmoxicillinTwoDaysAgo();
    WsParams.YS_XCYCFTZYPSFTS15TNYL = true;
    const QString given = QDate::currentDate().addDays(-2).toString(QStringLiteral("yyyy.MM.dd"));
    const QString repeat = QStringLiteral("在过去的15天内,该病人该药品已开1盒,是否继续增加?\r");
    const QString history = QStringLiteral("病人") + given + QStringLiteral("已开阿莫西林胶囊24粒");
    struct Case {
        const char* historyRule;  // YS_YYSYTSTS
        IMessageBoxes::Answer repeatAnswer;
        IMessageBoxes::Answer historyAnswer;
        bool taken;
    };
    const Case cases[] = {
        {"N;0", IMessageBoxes::Yes, IMessageBoxes::Yes, true},
        {"N;0", IMessageBoxes::No, IMessageBoxes::Yes, false},
        {"N;0", IMessageBoxes::Yes, IMessageBoxes::No, false},
        {"Y;0", IMessageBoxes::Yes, IMessageBoxes::Yes, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.historyRule) + (c.repeatAnswer == IMessageBoxes::Yes ? " yes" : " no") +
                     (c.historyAnswer == IMessageBoxes::Yes ? " yes" : " no"));
        WsParams.YS_YYSYTSTS = QString::fromLatin1(c.historyRule);
        openSheet(PageTag::Western);
        click(C::TBtnAdd);
        boxes.answer(c.repeatAnswer);
        if (c.repeatAnswer == IMessageBoxes::Yes && c.historyRule[0] == 'N')
            boxes.answer(c.historyAnswer);
        chooseDrug(0, QStringLiteral("amx"));
        const auto shown = boxes.take();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(s(shown[0].text), s(repeat));
        if (c.repeatAnswer == IMessageBoxes::Yes) {
            ASSERT_EQ(shown.size(), 2u);
            if (c.historyRule[0] == 'Y') {
                EXPECT_EQ(shown[1].kind, IMessageBoxes::Warning);
                EXPECT_EQ(s(shown[1].text), s(history)) << "refused with the history";
            } else {
                EXPECT_EQ(s(shown[1].text), s(history + QStringLiteral(",是否继续增加?")));
            }
        }
        if (c.taken) {
            EXPECT_EQ(s(cell(0, "YPMC00")), "阿莫西林胶囊");
            EXPECT_FALSE(Find<TInputEditBDE>(western, "IptEdtXyyp")->isVisible());
        } else {
            EXPECT_EQ(cell(0, "YPNM00"), "") << "the line as it was";
            EXPECT_TRUE(Find<TInputEditBDE>(western, "IptEdtXyyp")->isVisible()) << "the picker stays for another drug";
            EXPECT_EQ(Find<TInputEditBDE>(western, "IptEdtXyyp")->text(), "");
        }
        boxes.answer(IMessageBoxes::Yes);
        click(C::TBtnCancel);
        boxes.take();
        closeWindow();
    }
}

// A drug that needs a skin test warns, takes the usual skin test and completes its line in
// the skin-test column; the skin-test and usage-note pickers fill their cells; a usage that
// changes the dose works it out from the drug's dose per unit.
TEST_F(PrescriptionWritingWindowTest, TheSkinTestTheUsageNoteAndTheDoseByTheUsage)
{
    journal.exec("update BM_YD0000 set SFPSYY = 'Y' where YPNM00 = 7101");
    journal.exec("update BM_YD0000 set ZJJL2J = 0.3 where YPNM00 = 7102");
    journal.exec("insert into BM_YPYF00 (YFID00, YPYFMC, PYSM00, WBSM00, YFDYJL) values ('9', '加倍口服', 'jbkf', 'jbkf', 2)");
    WsParams.SkinTestPSID = QStringLiteral("91");
    openSheet(PageTag::Western);
    click(C::TBtnAdd);
    chooseDrug(0, QStringLiteral("amx"));
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("请注意输入皮试！！"));
    EXPECT_EQ(s(cell(0, "PSMC") + u'/' + cell(0, "PSLBID")), "皮试/91") << "the usual skin test";
    typeCell(0, 3, QStringLiteral("0.5"));
    pick(0, 5, QStringLiteral("kf"), Find<TInputEditBDE>(western, "IptEdtXyyf"));
    pick(0, 6, QStringLiteral("mrsc"), Find<TInputEditBDE>(western, "IptEdtXypc"));
    typeCell(0, 7, QStringLiteral("2"));
    enterAt(0, 9);
    EXPECT_EQ(western->Lines().rowCount(), 1) << "the skin test still to be seen to";
    EXPECT_EQ(column(), 11);
    // Another skin test from the picker, then Enter there completes the line.
    pick(0, 12, QStringLiteral("xy"), Find<TInputEditBDE>(western, "IptEdtXyps"));
    EXPECT_EQ(s(cell(0, "PSMC") + u'/' + cell(0, "PSLBID")), "续用/92");
    EXPECT_EQ(column(), 13);
    enterAt(0, 12);
    ASSERT_EQ(western->Lines().rowCount(), 2) << "completed in the skin-test column";

    // The usage note: a blank opens its picker.
    Find<DictGrid>(western, "DBgEhXYCF")->GoTo(0, 13);
    QTest::keyClick(Find<DictGrid>(western, "DBgEhXYCF"), Qt::Key_Space);
    QCoreApplication::processEvents();
    ASSERT_TRUE(Find<TInputEditBDE>(western, "IptEdtXyyfsm")->isVisible());
    QTest::keyClicks(Find<TInputEditBDE>(western, "IptEdtXyyfsm")->hintWindow()->SearchEdit(), QStringLiteral("sqf"));
    QCoreApplication::processEvents();
    QTest::keyClick(Find<TInputEditBDE>(western, "IptEdtXyyfsm")->hintWindow()->SearchEdit(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(s(cell(0, "YYZF00")), "睡前服");
    EXPECT_EQ(column(), 15);

    // 布洛芬 0.3 g a unit taken twice over by the usage: 0.6 g a dose.
    chooseDrug(1, QStringLiteral("blf"));
    pick(1, 5, QStringLiteral("jbkf"), Find<TInputEditBDE>(western, "IptEdtXyyf"));
    EXPECT_EQ(cell(1, "CSL000"), "0.6");
    EXPECT_EQ(boxes.pending(), 0u);
}

// A herb typed above its maximum dose (60 g) asks the login password and the reason under
// "M": the reason joins the instruction; without a reason the dose goes.
TEST_F(PrescriptionWritingWindowTest, AHerbTypedAboveItsMaximumIsConfirmedAndTakesItsReason)
{
    addHerb();
    WsParams.YS_CDJLSFTCZF = YesNoM::M;
    openHerbal();
    OverDoseAnswers answers;
    answers.reason = QStringLiteral("病情需要");
    herbal->Draft().dialogs = &answers;
    click(C::TBtnAdd);
    pickHerb(0, QStringLiteral("hq"));
    typeIn(Find<DictGrid>(herbal, "DBgEhCYCF"), 0, 3, QStringLiteral("90"));
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("该药品每次剂量超过最大限量：60"));
    EXPECT_EQ(answers.confirmations, 1);
    EXPECT_EQ(herbCell(0, "CSL000"), "90");
    EXPECT_EQ(s(herbCell(0, "YYZF00")), "病情需要");

    answers.reason.clear();
    typeIn(Find<DictGrid>(herbal, "DBgEhCYCF"), 0, 3, QStringLiteral("80"));
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("该药品每次剂量超过最大限量：60"));
    EXPECT_EQ(herbCell(0, "CSL000"), "") << "no reason: the dose goes";
}

// The herbal checks in their order: the lines' before the header's, so a herb without a
// dose is named before the doses per day above the doses.
TEST_F(PrescriptionWritingWindowTest, TheHerbalLinesAreCheckedBeforeTheHeader)
{
    addHerb();
    openHerbal();
    click(C::TBtnAdd);
    pickHerb(0, QStringLiteral("hq"));
    typeIn(Find<DictGrid>(herbal, "DBgEhCYCF"), 0, 3, QStringLiteral("0"));
    Find<QSpinBox>(herbal, "EditZYTS")->setValue(2);
    Find<QSpinBox>(herbal, "EditMRJS")->setValue(3);
    click(C::TBtnSave);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("次用量不能为0"));
    typeIn(Find<DictGrid>(herbal, "DBgEhCYCF"), 0, 3, QStringLiteral("10"));
    click(C::TBtnSave);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("每日剂数超过总剂数！"));
    EXPECT_EQ(visit().EditFlagHerbal, 2);
    EXPECT_EQ(one("select count(*) from YS_CFXXB0 where GHID00=?", {SaveGhid}), "0");
}

// The rows' colours the status bar's legend names: a template's line on the read-only
// colour, an insured line in blue, a cancelled-out line in red, a returned line on the
// button face; and the return reason of the current line in the status bar.
TEST_F(PrescriptionWritingWindowTest, TheLinesAreColouredAsTheLegendSays)
{
    openSheet(PageTag::Western);
    click(C::TBtnAdd);
    PrescriptionLinesModel& lines = western->Lines();
    lines.AppendLine(false);
    lines.AppendLine(false);
    lines.setValue(0, QStringLiteral("CFMXZT"), QStringLiteral("2"));
    lines.setValue(1, QStringLiteral("YBLB00"), QStringLiteral("5"));
    lines.setValue(2, QStringLiteral("CXBZ00"), QStringLiteral("+"));
    lines.setValue(2, QStringLiteral("THBZ00"), QStringLiteral("2"));
    auto colour = [&lines](int row, int role) {
        return lines.data(lines.index(row, 3), role).value<QColor>();
    };
    EXPECT_EQ(colour(0, Qt::BackgroundRole), DelphiColour(WsParams.YS_READONLYCOLOR));
    EXPECT_EQ(colour(1, Qt::ForegroundRole), QColor(Qt::blue));
    EXPECT_EQ(colour(2, Qt::ForegroundRole), QColor(Qt::red));
    EXPECT_EQ(colour(2, Qt::BackgroundRole), QGuiApplication::palette().color(QPalette::Button));
    EXPECT_EQ(lines.data(lines.index(1, 2), Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue))
        << "blue over the read-only teal";
    Find<DictGrid>(western, "DBgEhXYCF")->GoTo(2, 1);
    EXPECT_EQ(s(window->Panel(0)->text()), "退药原因:缺药");
}


// A self-paying patient's lines (centre class "0"): with YS_ZFBRZFBLYBLB "-1" each takes
// the drug's own insurance class and ratio (阿莫西林 乙类 20 %; 布洛芬 has none: 非医保, 1);
// with YS_ZFBRZFBLYBLB naming a patient category, 非医保 with ratio 1 whatever the drug's
// own class. The grid shows them so and the prescription and the pharmacy's copy store them.
TEST_F(PrescriptionWritingWindowTest, ASelfPayingPatientsLinesTakeTheClassTheirSettingGives)
{
    journal.exec("update BM_YD0000 set YBLB00 = '5', ZFBL00 = 0.2 where YPNM00 = 7101");
    journal.exec("insert into BM_YBBRLB (BRLBMC, YBZXLB, YBBRLB, FBBH00) values ('测试自费', '92', '921', '1')");
    openSheet(PageTag::Western);
    visit().CurBrxx.ybzxlb = QStringLiteral("0");
    visit().CurBrxx.FBBH00 = QStringLiteral("1");
    struct Case {
        const char* setting;
        bool categoryFound;
        const char* lines;
        const char* firstShown;
    } cases[] = {{"-1", false, "7101:5:0.2,7102:7:1", "乙类"}, {"测试自费", true, "7101:7:1,7102:7:1", "非医保"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        WsParams.YS_ZFBRZFBLYBLB = QString::fromUtf8(c.setting);
        WsParams.SelfPayCategoryFound = c.categoryFound;
        WsParams.SelfPayYbzxlb = c.categoryFound ? QStringLiteral("92") : QString();
        WsParams.SelfPayYbbrlb = c.categoryFound ? QStringLiteral("921") : QString();
        WsParams.SelfPayFbbh00 = c.categoryFound ? QStringLiteral("1") : QString();
        // The second prescription of the day asks about each drug given already: Yes.
        const bool again = &c != cases;
        click(C::TBtnAdd);
        if (again)
            boxes.answer(IMessageBoxes::Yes);
        writeLine(0, "amx", "0.5", "2");
        enterAt(0, 9);
        if (again)
            boxes.answer(IMessageBoxes::Yes);
        writeLine(1, "blf", "0.3", "2");
        if (again) {
            EXPECT_EQ(boxes.take().size(), 2u);
        }
        const QString shown = cell(0, "YPNM00") + u':' + cell(0, "YBLB00") + u':' + cell(0, "ZFBL00") + u',' +
                              cell(1, "YPNM00") + u':' + cell(1, "YBLB00") + u':' + cell(1, "ZFBL00");
        EXPECT_EQ(s(shown), c.lines);
        PrescriptionLinesModel& lines = western->Lines();
        EXPECT_EQ(s(lines.data(lines.index(0, lines.columnOf(QStringLiteral("YBLB00"))), Qt::DisplayRole).toString()),
                  c.firstShown);
        const QString number = Find<QLineEdit>(western, "EditXYCFH")->text().trimmed();
        click(C::TBtnSave);
        EXPECT_EQ(boxes.pending(), 0u);
        ASSERT_EQ(visit().EditFlagWestern, 0);
        for (const char* table : {"YS_CFMX00", "YF_MZCFMX"})
            EXPECT_EQ(s(one(QStringLiteral("select string_agg(YPNM00 || ':' || YBLB00 || ':' || trim_scale(ZFBL00), ',' "
                                           "order by CFID00) from %1 where trim(CFLSH0)=?")
                                .arg(QString::fromLatin1(table)),
                            {number})),
                      c.lines)
                << table;
    }
}

// The shared side buttons speak of prescriptions again when the gate brings the sheet
// being written back to the front: the record page in front renamed them (上一诊, 下一诊,
// 编  辑); 上一诊, 下一诊 or the save there says "请先保存刚才的操作" and shows the western
// sheet, whose buttons then read 上一方, 下一方, 修  改 while the prescription is written.
TEST_F(PrescriptionWritingWindowTest, TheSideButtonsSpeakOfPrescriptionsWhenTheGateBringsTheSheetBack)
{
    openSheet(PageTag::Western);
    click(C::TBtnAdd);
    writeLine(0, "amx", "0.5", "2");
    for (C command : {C::TBtnPrev, C::TBtnLast, C::TBtnSave}) {
        SCOPED_TRACE(s(EncounterCommandName(command)));
        clickSheet(PageTag::Record);
        QCoreApplication::processEvents();
        ASSERT_EQ(window->ActiveTag(), PageTag::Record);
        ASSERT_EQ(s(window->Button(C::TBtnPrev)->text()), "上一诊(&F)");
        click(command);
        boxes.expectOne(IMessageBoxes::Plain, QStringLiteral("请先保存刚才的操作"));
        ASSERT_EQ(window->ActiveTag(), PageTag::Western);
        EXPECT_EQ(s(window->Button(C::TBtnPrev)->text()), "上一方(&F)");
        EXPECT_EQ(s(window->Button(C::TBtnLast)->text()), "下一方(&N)");
        EXPECT_EQ(s(window->Button(C::TBtnEdit)->text()), "修  改(&E)");
        EXPECT_EQ(visit().EditFlagWestern, 2) << "still being written";
        EXPECT_EQ(cell(0, "YPNM00"), "7101") << "with its line";
    }
}


// The herbal grid's common-dictionary menu: with YS_SFXSGXZD "Y" its 科室常用字典 offers
// only the department's common herbs, 个人常用字典 only the doctor's own (one list at a
// time, the menu ticking the list in use), and the ticked item clicked again offers every
// herb of the pharmacy. The herb typed after each choice is looked up in that list.
TEST_F(PrescriptionWritingWindowTest, TheHerbalCommonDictionaryMenuChoosesTheListTheHerbsComeFrom)
{
    addHerb();
    journal.exec("insert into BM_YD0000 (YPNM00, YPBM00, YPMC00, YPGG00, LBBH00, JLDW00, MZFYDW, KCDW00, NSBL00, "
                 "M2J000, K2J000, LSJ000, PYSM00) values (7202, '7202', '黄连', '饮片', '2', 'g', 'g', 'kg', 1, 1, 1000, "
                 "200, 'hl')");
    journal.exec("insert into YF_YPKCXX (YFBMBH, YPNM00, SJKCSL) values (402, 7202, 50000)");
    journal.exec("insert into ys_cyymx0 (CYYID0, KSQXH0, YSQXH0, YPNM00) values "
                 "(nextval('SQ_YS_CYYMX0_CYYID0'), 101, 0, 7201), (nextval('SQ_YS_CYYMX0_CYYID0'), 0, 1001, 7202)");
    WsParams.YS_SFXSGXZD = Yn::Yes;
    WsParams.YS_ZYCYZD = '0';
    openHerbal();
    click(C::TBtnAdd);
    auto* grid = Find<DictGrid>(herbal, "DBgEhCYCF");
    auto* picker = Find<TInputEditBDE>(herbal, "IptEdtZyyp");
    // The herbs the hint list offers for "h" typed in the first line's herb cell.
    const auto offered = [&]() -> std::string {
        grid->setFocus();
        grid->GoTo(0, 1);
        QTest::keyClick(grid, 'h');
        QCoreApplication::processEvents();
        TfrmdisplayinputBDE* hint = picker->hintWindow();
        if (!picker->isVisible() || !hint || !hint->isVisible())
            return "no list";
        QStringList names;
        for (int r = 0; r < hint->rowCount(); ++r)
            names << hint->cellText(r, 0).trimmed();
        QTest::keyClick(hint->SearchEdit(), Qt::Key_Escape);
        QCoreApplication::processEvents();
        if (picker->isVisible())
            QTest::keyClick(picker, Qt::Key_Escape);
        QCoreApplication::processEvents();
        names.sort();
        return s(names.join(u','));
    };
    // The menu as the doctor opens it on the grid, and its item clicked.
    auto* menu = Find<QMenu>(herbal, "PCyzd");
    const auto choose = [&](const char* item) {
        const QPoint at = grid->visualRect(grid->model()->index(0, 1)).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
        QApplication::sendEvent(grid->viewport(), &event);
        QCoreApplication::processEvents();
        ASSERT_TRUE(menu->isVisible());
        QAction* a = Find<QAction>(herbal, item);
        ASSERT_TRUE(a->isVisible() && a->isEnabled()) << item;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
        QCoreApplication::processEvents();
    };
    const auto ticked = [&] {
        herbal->PCyzdPopup();
        return std::string(Find<QAction>(herbal, "MitemKscyzd")->isChecked() ? "科室" : "") +
               (Find<QAction>(herbal, "MitemGrcyzd")->isChecked() ? "个人" : "");
    };
    EXPECT_EQ(offered(), "黄芪,黄连");
    struct Step {
        const char* item;
        const char* ticked;
        char scope;
        const char* offered;
    } steps[] = {{"MitemKscyzd", "科室", '1', "黄芪"},
                 {"MitemGrcyzd", "个人", '2', "黄连"},
                 {"MitemGrcyzd", "", '0', "黄芪,黄连"}};
    for (const Step& st : steps) {
        SCOPED_TRACE(st.item);
        choose(st.item);
        EXPECT_EQ(ticked(), st.ticked);
        EXPECT_EQ(WsParams.YS_ZYCYZD, st.scope);
        EXPECT_EQ(offered(), st.offered);
    }
    EXPECT_EQ(boxes.pending(), 0u);
}

}  // namespace
