// The report card's attached cards: the hepatitis-B card (its checks, its save under the
// report card, also one never saved) and the AIDS card (its answers stored and loaded
// again), opened from the card window's 乙型 box and 修改附卡, and the prints and the
// export of the card window.
#include "CardFixture.h"
#include "support/FindWidget.h"
#include "core_ui/ModalDialogs.h"
#include "public_health/AttachedCards.h"
#include "public_health/ReportCardControls.h"
#include "public_health/TFrmZS_CRBDJ0_FK.h"
#include "public_health/TfrmCR_CRBDJ0.h"
#include "public_health/TfrmYS_CRBFK0.h"
#include "widgets/InputControls.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QToolButton>

namespace {

// Drives the report card window and its two attached cards against the test database, partly
// through direct calls to the hepatitis functions and partly through clicks and keys in the real
// windows. Each test starts from one patient with one visit, adds a diagnosis or a stored report
// card where it needs one, completes the opening data and then opens the window. Dialogs run
// inside the click that opens them, so their scripted answer is registered before that click. What
// was stored is then read back with SQL and compared as one joined string. The switch
// CR_YGCRBSFBTFK and the opening data must be set before the action that depends on them.
class AttachedCardTest : public CardFixture {
protected:
    void SetUp() override
    {
        CardFixture::SetUp();
        patient(610001, "陈晓明", "男", "19800101", "本县区", "工人");
        visit(710001, 610001);
        opening.CardVisitId = DbId(710001);
    }
    void TearDown() override
    {
        CardFixture::TearDown();
        // The pointer is null when a test opened no window, and delete accepts that. The posted
        // deletions are then run here, so that objects released with deleteLater do not live on
        // into the next test.
        delete window.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ReportCardWindow& open(bool newLayout)
    {
        // One window at a time: a reference returned by an earlier call dangles after this line.
        // The new window gets the opening data in its constructor, so a test sets CardId before
        // calling.
        delete window.data();
        // Both branches are cast to the base class because the conditional operator finds no
        // common type for two different derived pointers.
        window = newLayout ? static_cast<ReportCardWindow*>(new TfrmCR_CRBDJ0_NEW(db, module.Journal, opening))
                           : static_cast<ReportCardWindow*>(new TfrmCR_CRBDJ0(db, module.Journal, opening));
        window->show();
        QApplication::setActiveWindow(window);
        return *window;
    }
    // A stored card of the visit, as the card window writes one.
    qint64 storedCard(const char* disease)
    {
        // The number is drawn before the insert so that the caller gets the DJID00 to open the
        // card with.
        const qint64 id = GetSeqNextVal(db, QStringLiteral("SQ_YS_CRBDJ0_DJID00"));
        // The days are relative to the server's: FBRQ00 two days back, ZDRQ00 one day back, CZRQ00
        // and TKRQ00 today. HZXM00, HEJZXM and DZSF00 are expected again in the AIDS card's
        // fields, so a change here must be made there too.
        given("INSERT INTO YS_CRBDJ0 (DJID00, MZID00, BRID00, JBMC00, KPBH00, CZY000, CZRQ00, CZSJ00, HZXM00, HEJZXM, "
              "BRXB00, BRCSRQ, SFZH00, TYDWMC, BRLXDH, DZSF00, DZDJS0, DZXQ00, DZXZJD, DZC000, DZMPH0, BRLXDZ, BRZY00, "
              "BRLS00, FBRQ00, ZDRQ00, ZDSJ00, TKSJ00, BLFL01, BLFL02, TKYS00, TKRQ00, JCZCR0, KPLX00, SFQR00) VALUES "
              "(?, 710001, 610001, ?, '0000009', 1001, ?, '10:00:00', '陈晓明', '陈大明', '男', '19800101', "
              "'350102198001010018', '安宁机械厂', '13800000001', 'Tarnholm省', '清河市', '城关镇', '东街社区', '三村', "
              "'5号', 'Tarnholm省清河市城关镇东街社区三村5号', '工人', '本县区', ?, ?, '09:40:00', '10:00:00', "
              "'临床诊断病例', '急性', 1001, ?, '1', '1.初步报告', 'N')",
              {id, QString::fromUtf8(disease), serverDay(), serverDay(-2), serverDay(-1), serverDay()});
        return id;
    }
    // The user ticks a box with the space key.
    void tick(int box)
    {
        QCheckBox* b = Find<QCheckBox>(window, QStringLiteral("CheckBox%1").arg(box));
        // A failed assertion leaves this helper, not the test that called it; the test runs on
        // with the box unticked.
        ASSERT_TRUE(b->isVisible() && b->isEnabled()) << "box " << box;
        QApplication::setActiveWindow(window);
        b->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(b, Qt::Key_Space);
    }
    // Clicks the button instead of setting the index, so that the handlers run as they do for a
    // user. The index must be an id of the group: button() gives null for others and is not
    // checked here.
    static void choose(CardRadioGroup* g, int i) { g->group()->button(i)->click(); }
    // Trims the ends of the result, so padding of a single column does not matter. Blanks inside a
    // joined string stay and make a comparison fail.
    QString cell(const QString& sql, const QVariantList& values = {}) { return db.scalar({sql, values}).toString().trimmed(); }

    // Becomes null by itself when the window is destroyed elsewhere, which keeps the deletes in
    // open() and TearDown() from freeing it twice.
    QPointer<ReportCardWindow> window;
    ReportCardOpening opening;
};

TEST_F(AttachedCardTest, HepatitisChecksInTheirOrder)
{
    // A fixed clock keeps the date step independent of the day of the run: 1 June 2026 lies after
    // it and is refused, 1 April 2026 passes.
    const QDateTime now(QDate(2026, 5, 10), QTime(10, 0));
    HepatitisCard c;
    const struct {
        std::function<void(HepatitisCard&)> fill;
        const char* message;
    } steps[] = {
        {[](HepatitisCard&) {}, "请选择HBsAg阳性时间！"},
        {[](HepatitisCard& x) { x.hbsAgTime = 1; x.firstSymptoms = QDate(2026, 6, 1); }, "所选日期比系统日期大，请选择正确的日期！"},
        {[](HepatitisCard& x) { x.firstSymptoms = QDate(2026, 4, 1); }, "ALT值不能为空！"},
        {[](HepatitisCard& x) { x.alt = QStringLiteral("40"); }, "请选择抗-HBc IgM 1:1000检测结果！"},
        {[](HepatitisCard& x) { x.antiHBc = 0; }, "请选择肝穿检测结果！"},
        {[](HepatitisCard& x) { x.liverBiopsy = 2; }, "请选择恢复期血清HBsAg阴转，抗HBs阳转！"},
        {[](HepatitisCard& x) { x.recovery = 1; }, ""},
    };
    // The card is carried from step to step. Each step supplies what the previous message asked
    // for, so the next message shows which check follows; the empty message at the end means the
    // card passes.
    for (const auto& s : steps) {
        s.fill(c);
        EXPECT_EQ(CheckHepatitisCard(c, now).message.toStdString(), s.message);
    }
    // Everything else is filled by now, so the blanks alone must count as a missing ALT value and
    // send the focus to its field.
    c.alt = QStringLiteral("  ");
    EXPECT_EQ(CheckHepatitisCard(c, now).focus.toStdString(), "edALT");
}

TEST_F(AttachedCardTest, HepatitisCardIsStoredUnderItsReportCard)
{
    HepatitisCard c{2, QDate(2025, 11, 20), true, QStringLiteral(" 56.5 "), 1, 0, 2};
    QString report;
    SaveHepatitisCard(db, c, QString(), report);
    EXPECT_FALSE(report.isEmpty()) << "a report card never saved gets its DJID00";
    EXPECT_FALSE(db.inTransaction());
    // The date 2025-11-20 is kept as 202511, and the ticked noSymptoms as 0. The blanks around
    // 56.5 must be gone inside the joined string, where the trim of cell() does not reach.
    EXPECT_EQ(cell("SELECT YXSJ00||'/'||CXYGSJ||'/'||YGTZ00||'/'||ALT000||'/'||HBCJG0||'/'||YGJCJG||'/'||HBSJC0||'/'||CRBBS0 "
                   "FROM YS_CRBFK0 WHERE DJID00=?",
                   {report.toLongLong()})
                  .toStdString(),
              "2/202511/0/56.5/1/0/2/1");
    const StoredHepatitisCard back = LoadHepatitisCardOfReport(db, report);
    ASSERT_TRUE(back.found);
    EXPECT_EQ(back.card.firstSymptoms, QDate(2025, 11, 1)) << "the month comes back as its first day";
    EXPECT_TRUE(back.card.noSymptoms);

    // Changed under its FKID00; the report card's id stays.
    c.alt = QStringLiteral("80");
    const QString kept = report;
    // Passing the FKID00 changes the existing row, where the empty id above added one; the count
    // of 1 below tells the two apart.
    SaveHepatitisCard(db, c, back.attachedCardId, report);
    EXPECT_EQ(report, kept);
    EXPECT_EQ(cell("SELECT count(*)||'/'||max(ALT000) FROM YS_CRBFK0").toStdString(), "1/80");

    // A failing write stores nothing and hands back no id.
    c.alt = QString(30, u'9');
    // A fresh variable, because report already holds an id and could not show that the failed save
    // left it alone. The thirty nines make the write throw, and the one row from before must
    // remain.
    QString none;
    EXPECT_THROW(SaveHepatitisCard(db, c, QString(), none), DbError);
    EXPECT_TRUE(none.isEmpty());
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(cell("SELECT count(*) FROM YS_CRBFK0").toStdString(), "1");
}

// Ticking 乙型 on a card never saved opens an empty attached card; its save takes the
// report card's DJID00, which the report card keeps.
TEST_F(AttachedCardTest, TheHepatitisBoxOpensTheAttachedCardOfANewReport)
{
    WsParams.CR_YGCRBSFBTFK = true;
    diagnosis(710001, "B16.9", "乙型病毒性肝炎");
    ReportCardWindow& w = open(false);
    ASSERT_TRUE(w.CardLoaded()) << "the visit's unreported row";
    // Registered before the tick, because the dialog opens and closes within that key press. The
    // lambda plays the user and its return value ends the dialog.
    dialogs.expect(QStringLiteral("frmYS_CRBFK0"), [&](QWidget* d) {
        auto* card = qobject_cast<TfrmYS_CRBFK0*>(d);
        EXPECT_EQ(card->windowTitle().toStdString(), "传染病附卡登记");
        EXPECT_TRUE(Find<QToolButton>(card, "BtnSave")->isEnabled()) << "it opens editing";
        EXPECT_EQ(Find<CardRadioGroup>(card, "rgHBsAg")->itemIndex(), -1);
        EXPECT_TRUE(Find<TUserMaskEdit>(card, "edALT")->text().isEmpty());
        choose(Find<CardRadioGroup>(card, "rgHBsAg"), 0);
        QTest::keyClicks(Find<TUserMaskEdit>(card, "edALT"), QStringLiteral("4a2"));
        EXPECT_EQ(Find<TUserMaskEdit>(card, "edALT")->text().toStdString(), "42") << "digits only";
        choose(Find<CardRadioGroup>(card, "rgHBCJG0"), 1);
        choose(Find<CardRadioGroup>(card, "rgYGJCJG"), 2);
        choose(Find<CardRadioGroup>(card, "rgHBSJC0"), 0);
        // With this date, sixty days back, the answers satisfy the checks in their order; a gap
        // would bring a message instead of the save.
        Find<CardDatePicker>(card, "edCXYGSJ")->SetDate(serverDate(-60));
        QTest::mouseClick(Find<QToolButton>(card, "BtnSave"), Qt::LeftButton);
        boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("保存成功！"));
        return card->result();
    });
    // The dialog has come and gone when this returns, so the lines below see the finished state.
    tick(7);
    EXPECT_TRUE(Find<QCheckBox>(&w, "CheckBox5")->isChecked()) << "乙型 ticks 病毒性肝炎(";
    EXPECT_FALSE(w.AttachedCardLink.isEmpty());
    EXPECT_EQ(w.Opening().CardId.toString(), w.AttachedCardLink) << "the report card is saved under the attached card's DJID00";
    EXPECT_EQ(cell("SELECT count(*) FROM YS_CRBFK0 WHERE DJID00=? AND CRBBS0='1' AND ALT000='42'",
                   {w.AttachedCardLink.toLongLong()})
                  .toStdString(),
              "1");
}

TEST_F(AttachedCardTest, WithoutTheSwitchNothingAttachedOpens)
{
    // The tick still carries over to CheckBox5, but neither the tick nor the two buttons may bring
    // up a dialog.
    WsParams.CR_YGCRBSFBTFK = false;
    diagnosis(710001, "B16.9", "乙型病毒性肝炎");
    ReportCardWindow& w = open(false);
    tick(7);
    EXPECT_TRUE(Find<QCheckBox>(&w, "CheckBox5")->isChecked());
    w.BtnEditFKClick();
    w.BtnPrintFKClick();
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// 修改附卡 of a stored card: the hepatitis card of the new layout, with 修改 refusing while
// none is stored; the old layout's AIDS card for an AIDS report.
TEST_F(AttachedCardTest, ModifyAttachedCardOfAStoredReport)
{
    WsParams.CR_YGCRBSFBTFK = true;
    const qint64 djid = storedCard("艾滋病");
    opening.CardId = DbId(djid);
    ReportCardWindow& w = open(false);
    ASSERT_TRUE(w.CardLoaded());
    // The stored disease is 艾滋病, yet the card is refused until CheckBox4 is ticked: the box
    // decides which attached card opens, not the disease name.
    w.BtnEditFKClick();
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("非乙肝,艾滋病人，无需登记附卡信息！"));

    Find<QCheckBox>(&w, "CheckBox4")->setChecked(true);
    dialogs.expect(QStringLiteral("FrmZS_CRBDJ0_FK"), [&](QWidget* d) {
        auto* aids = qobject_cast<TFrmZS_CRBDJ0_FK*>(d);
        EXPECT_EQ(aids->ReportCardId.toStdString(), QString::number(djid).toStdString());
        EXPECT_EQ(Find<QLineEdit>(aids, "EditHZXM")->text().toStdString(), "陈晓明");
        EXPECT_EQ(Find<QLineEdit>(aids, "EditJZXM")->text().toStdString(), "陈大明");
        EXPECT_EQ(Find<TExpandComboBox>(aids, "EcbSheng")->currentText().toStdString(), "Tarnholm省");
        EXPECT_TRUE(Find<QToolButton>(aids, "BtnSave")->isEnabled()) << "opens ready for input";
        Find<QCheckBox>(aids, "FK0002")->setChecked(true);
        Find<QLineEdit>(aids, "FK0016A")->setText(QStringLiteral("3"));
        Find<QLineEdit>(aids, "FK0040a")->setText(QStringLiteral("纹身's"));
        Find<TExpandComboBox>(aids, "ExpComHYZK")->setEditText(QStringLiteral("已婚"));
        QTest::mouseClick(Find<QToolButton>(aids, "BtnSave"), Qt::LeftButton);
        EXPECT_FALSE(Find<QToolButton>(aids, "BtnSave")->isEnabled()) << "stored: browsing";
        const QString first = aids->Loaded().FKID00;
        EXPECT_NE(first.toStdString(), "0");
        EXPECT_TRUE(Find<QCheckBox>(aids, "FK0040")->isChecked()) << "an other-text comes back ticked";
        EXPECT_EQ(Find<QLineEdit>(aids, "FK0040a")->text().toStdString(), "纹身's")
            << "a quote is stored as typed";
        QTest::mouseClick(Find<QToolButton>(aids, "BtnEdit"), Qt::LeftButton);
        // Unticking one answer makes the second save visible: FK0002 must end as 0 while the row
        // count stays 1.
        Find<QCheckBox>(aids, "FK0002")->setChecked(false);
        QTest::mouseClick(Find<QToolButton>(aids, "BtnSave"), Qt::LeftButton);
        EXPECT_EQ(aids->Loaded().FKID00, first) << "saved again under the same FKID00";
        QTest::mouseClick(Find<QToolButton>(aids, "BtnExit"), Qt::LeftButton);
        return aids->result();
    });
    w.BtnEditFKClick();
    // With a count of 1 each max is simply the value of that row. ZYGHID holds the visit's number
    // from SetUp.
    EXPECT_EQ(cell("SELECT count(*)||'/'||max(FK0002)||'/'||max(FK0016)||'/'||max(HYZK00)||'/'||max(MZZYBZ)||'/'||"
                   "max(ZYGHID) FROM YS_CRBFK0 WHERE DJID00=? AND CRBBS0='2'",
                   {djid})
                  .toStdString(),
              "1/0/3/已婚/0/710001");
}

TEST_F(AttachedCardTest, AidsCardAsksBeforeClosingUnsavedWork)
{
    const qint64 djid = storedCard("艾滋病");
    TFrmZS_CRBDJ0_FK aids(db);
    aids.ReportCardId = QString::number(djid);
    dialogs.expect(QStringLiteral("FrmZS_CRBDJ0_FK"), [&](QWidget*) {
        // The cancel click and the reject together must ask exactly once, and No keeps the dialog
        // open. After Yes the same reject goes through.
        boxes.answer(IMessageBoxes::No);
        QTest::mouseClick(Find<QToolButton>(&aids, "BtnCancel"), Qt::LeftButton);
        aids.reject();
        const auto asked = boxes.take();
        EXPECT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked.front().text.toStdString(), "数据未保存是否退出?") << "nothing stored yet";
        EXPECT_EQ(asked.front().caption.toStdString(), "询问?");
        EXPECT_TRUE(aids.isVisible());
        boxes.answer(IMessageBoxes::Yes);
        aids.reject();
        // Takes the second question off the record, since its text was already checked above.
        boxes.take();
        return aids.result();
    });
    EXPECT_EQ(RunModal(&aids), int(QDialog::Rejected));
}

TEST_F(AttachedCardTest, PrintsTellWhatIsMissing)
{
    WsParams.CR_YGCRBSFBTFK = true;
    const qint64 djid = storedCard("乙型病毒性肝炎");
    opening.CardId = DbId(djid);
    ReportCardWindow& w = open(true);
    QTest::mouseClick(Find<QToolButton>(&w, "BtnPrintFK"), Qt::LeftButton);
    // Relies on no such report file being present where the test runs.
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("不存在'传染病附卡.fr3'"));

    // The AIDS card of the old layout without a custom bill: the window closes.
    ReportCardWindow& old = open(false);
    Find<QCheckBox>(&old, "CheckBox4")->setChecked(true);
    // The value 0 names no custom bill, so the print ends in the message instead of a printout.
    WsParams.CR_AZBFKPrintID = QStringLiteral("0");
    QTest::mouseClick(Find<QToolButton>(&old, "BtnPrintFK"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("没有定义自定义单据!CR_AZBFKPrintID"));
    boxes.take();
}

TEST_F(AttachedCardTest, ExportShowsTheVisitsCards)
{
    // The returned number is not needed: CardId stays unset, and the window must find the card
    // through the visit alone.
    storedCard("肺结核");
    ReportCardWindow& w = open(false);
    ASSERT_TRUE(w.CardLoaded());
    dialogs.expect(QStringLiteral("TfrmPrintGrid"), [&](QWidget* d) {
        EXPECT_EQ(d->windowTitle().toStdString(), "传染病报告");
        // The grid window is dismissed after its title is checked, so no export is carried out.
        return int(QDialog::Rejected);
    });
    QTest::mouseClick(Find<QToolButton>(&w, "btnExport"), Qt::LeftButton);
}

}  // namespace
