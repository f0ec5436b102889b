// The report card window offscreen in both layouts: how its openers show it, loading a
// visit's card and a blank card, the browse and edit states, the entry rules as the user
// meets them, saving and confirming through the toolbar, the card-number lookup and a
// failed load.
#include "CardFixture.h"
#include "support/FindWidget.h"
#include "common/VisitContext.h"
#include "core_ui/WindowRegistry.h"
#include "public_health/PublicHealthWindows.h"
#include "public_health/ReportCardControls.h"
#include "public_health/TfrmCR_CRBDJ0.h"
#include "widgets/GridRoutines.h"
#include "widgets/InputControls.h"
#include "widgets/InputEditBDE.h"
#include "widgets/TfrmYS_UserCheck.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {

// A test first stores its rows and sets opening and the parameters, then calls open(), because the
// constructor is handed opening and loading starts from it. Visit 710001 of patient 610001 is the
// common ground; a test about another visit changes opening.CardVisitId before open().
class ReportCardWindowTest : public CardFixture {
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
        closeWindow();
    }

    // Builds and shows one of the two layouts over the rows and settings that stand now. The
    // window opened before is deleted first, so a reference from an earlier call is dead after the
    // next open() or closeWindow().
    ReportCardWindow& open(bool newLayout)
    {
        closeWindow();
        if (newLayout)
            window = new TfrmCR_CRBDJ0_NEW(db, module.Journal, opening);
        else
            window = new TfrmCR_CRBDJ0(db, module.Journal, opening);
        window->show();
        // Keyboard focus goes to the active window, and offscreen no user is there to activate it.
        QApplication::setActiveWindow(window);
        return *window;
    }
    void closeWindow()
    {
        // On the first open() the pointer is null, and deleting null does nothing.
        delete window.data();
        // Objects handed to deleteLater() are destroyed now, not at some later turn of the event
        // loop in the middle of the next window's steps.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void focus(QWidget* w)
    {
        // Another window, such as a lookup's list, may have become active since open(), and a
        // widget of an inactive window does not get the keyboard.
        QApplication::setActiveWindow(window);
        w->setFocus(Qt::OtherFocusReason);
        // Lets the events queued by the focus change run before the caller presses keys.
        QCoreApplication::processEvents();
    }
    // A stored card of the visit, written as the window writes it.
    qint64 fullCard(const char* number, const char* disease = "肺结核")
    {
        // storedCard() makes the row; the update below fills in the rest. Its five placeholders
        // take, in this order, onset two days ago, diagnosis yesterday, report today, death today
        // and the id of the row.
        const qint64 id = storedCard(710001, 610001, disease, u(number), serverDay());
        // Tick columns hold '-1' for ticked and '0' for unticked, so boxes 25 and 26 come up
        // ticked and box 1 does not.
        given("UPDATE YS_CRBDJ0 SET BRXB00='男', BRCSRQ='19800101', SFZH00='350102198001010018', TYDWMC='安宁机械厂',"
                " BRLXDH='13800000001', DZSF00='Tarnholm省', DZDJS0='清河市', DZXQ00='城关镇', DZXZJD='东街社区',"
                " DZC000='三村', DZMPH0='5号', BRLXDZ='Tarnholm省清河市城关镇东街社区三村5号', BRZY00='工人',"
                " BRLS00='本县区', FBRQ00=?, ZDRQ00=?, ZDSJ00='09:40:00', TKSJ00='10:00:00', BLFL01='临床诊断病例',"
                " BLFL02='急性', TKYS00=1002, TKRQ00=?, JCZCR0='1', KPLX00='2.订正报告', CRB025='-1', CRB026='-1',"
                " CRB001='0', BZ0000='备注', SWRQ00=? WHERE DJID00=?",
                {serverDay(-2), serverDay(-1), serverDay(), serverDay(), id});
        return id;
    }
    bool ticked(int box) { return Find<QCheckBox>(window, QStringLiteral("CheckBox%1").arg(box))->isChecked(); }

    // The user ticks or unticks a box with the space key.
    void tick(int box, bool on = true)
    {
        QCheckBox* b = Find<QCheckBox>(window, QStringLiteral("CheckBox%1").arg(box));
        // An ASSERT in a helper leaves the helper and not the test, so the test goes on after a
        // failure here; the box number in the message tells which call it was.
        ASSERT_TRUE(b->isVisible() && b->isEnabled()) << "box " << box;
        // The space key toggles, so the box must start in the other state. This makes tick() a
        // check of what went before as well: it fails on a box that a load or a sub-type has
        // already ticked.
        ASSERT_NE(b->isChecked(), on) << "box " << box;
        focus(b);
        QTest::keyClick(b, Qt::Key_Space);
        ASSERT_EQ(b->isChecked(), on) << "box " << box;
    }
    void untick(int box) { tick(box, false); }
    // The user moves through a list with the arrow keys until it shows text.
    void choose(QComboBox* c, const QString& text)
    {
        const int target = c->findText(text);
        // findText() gives -1 for a text the list does not hold, so a missing entry fails here and
        // not as a wrong choice later.
        ASSERT_GE(target, 0) << s(text);
        focus(c);
        // One key moves one entry, so count() presses are enough from anywhere: with three
        // entries, first to last takes two. The guard ends the loop if the selection sticks or the
        // window puts it back. If the list already shows the target, no key is pressed and no
        // change runs.
        for (int guard = c->count(); c->currentIndex() != target && guard > 0; --guard)
            QTest::keyClick(c, c->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_EQ(c->currentIndex(), target) << s(text);
    }
    // The user types over the text of an editable list: the old text deleted, the new one
    // committed by the input method, as Chinese words arrive.
    void typeInto(QComboBox* c, const QString& text)
    {
        focus(c->lineEdit());
        c->lineEdit()->selectAll();
        // The old text goes by a key of its own, so the window's change handling can meet an empty
        // text before it meets the new one, as it would with a real user.
        QTest::keyClick(c->lineEdit(), Qt::Key_Delete);
        QInputMethodEvent commit;
        commit.setCommitString(text);
        // sendEvent() delivers at once, so the new text stands when it returns, and the event may
        // live on the stack.
        QApplication::sendEvent(c->lineEdit(), &commit);
    }

    // What the opener hands the next window opened.
    ReportCardOpening opening;
    // The test owns the window. QPointer falls to null by itself when the window is destroyed, so
    // closeWindow() cannot delete it twice.
    QPointer<ReportCardWindow> window;
};

// Without registration the opener shows an error box in place of a window. After registration the
// parameter YS_CRBDJSFCYXGS picks the layout: the older one until the test turns it on, the newer
// one from then on.
TEST_F(ReportCardWindowTest, OpenersGetTheConfiguredLayout)
{
    ShowReportCard(opening, nullptr);
    boxes.expectOne(IMessageBoxes::Error, u("frmCR_CRBDJ0没有注册,请在TfrmMain.FormShow中注册! "));

    RegisterPublicHealthWindows();
    EXPECT_TRUE(IsWindowClassRegistered(u("TfrmCR_CRBDJ0")));
    EXPECT_TRUE(IsWindowClassRegistered(u("TfrmCR_CRBDJ0_NEW")));
    QString shown, caption, card;
    bool editing = false;
    // Runs while the opener is showing the window and copies out what the checks need, because the
    // window may be gone once ShowReportCard() returns. The 0 it gives back equals
    // QDialog::Rejected.
    const auto look = [&](QWidget* w) {
        shown = QString::fromLatin1(w->metaObject()->className());
        caption = w->windowTitle();
        if (auto* c = qobject_cast<ReportCardWindow*>(w)) {
            card = Find<TInputEditBDE>(c, "EdtJBMC")->text();
            editing = c->CardEditState == 2;
        }
        return 0;
    };
    // Stored before the window opens, since the disease name is taken from the visit's diagnosis
    // during loading.
    diagnosis(710001, "A15.0", "肺结核");
    dialogs.expect(u("frmCR_CRBDJ0"), look);
    ShowReportCard(opening, nullptr);
    EXPECT_EQ(s(shown), "TfrmCR_CRBDJ0");
    EXPECT_EQ(s(caption), "传染病登记");
    EXPECT_EQ(s(card), "肺结核") << "the visit's notifiable row";
    EXPECT_TRUE(editing);

    WsParams.YS_CRBDJSFCYXGS = true;
    opening = ReportCardFromRegistration(DbId(710001), DbId(610001));
    EXPECT_TRUE(opening.CardFromRegistration);
    EXPECT_EQ(opening.CardVisitId, DbId(710001));
    EXPECT_EQ(opening.CardPatientId, DbId(610001));
    dialogs.expect(u("frmCR_CRBDJ0_NEW"), look);
    ShowReportCard(opening, nullptr);
    EXPECT_EQ(s(shown), "TfrmCR_CRBDJ0_NEW");
    EXPECT_EQ(boxes.pending(), 0u);
}

// Follows one filled card from its row to the widgets, then goes from browsing to editing.
// CardBrowseOnly makes the window open in state 0; the edit button moves it to state 2, which
// unlocks the patient panel.
TEST_F(ReportCardWindowTest, RefreshShowsTheVisitsCard)
{
    fullCard("0000042");
    opening.CardBrowseOnly = true;
    ReportCardWindow& w = open(false);
    EXPECT_EQ(s(Find<QComboBox>(&w, "EcbHZXM")->currentText()), "陈晓明");
    EXPECT_EQ(s(Find<QComboBox>(&w, "EcbXB")->currentText()), "男");
    EXPECT_TRUE(Find<CardDatePicker>(&w, "dtpCSRQ")->Checked());
    EXPECT_EQ(Find<CardDatePicker>(&w, "dtpCSRQ")->Date(), QDate(1980, 1, 1));
    // The expected age is worked out from the server's date at run time, so the test holds in
    // later years too.
    EXPECT_EQ(s(Find<QLineEdit>(&w, "EdtNL")->text()), s(QString::number(CardAgeYears(QDate(1980, 1, 1), ServerNow().date()))));
    EXPECT_FALSE(Find<QWidget>(&w, "Panel_SZNL")->isVisible()) << "a known birth date";
    EXPECT_EQ(s(Find<QComboBox>(&w, "EcbZY")->currentText()), "工人");
    // Province, city, county and township are joined so that one comparison covers the four lists.
    // The village and the number have fields of their own and join in EdtLXDZ below.
    EXPECT_EQ(s(Find<TExpandComboBox>(&w, "EcbSheng")->currentText() + Find<TExpandComboBox>(&w, "EcbShi")->currentText() + Find<TExpandComboBox>(&w, "EcbXian")->currentText() +
                Find<TExpandComboBox>(&w, "EcbXiang")->currentText()),
              "Tarnholm省清河市城关镇东街社区");
    EXPECT_EQ(Find<TExpandComboBox>(&w, "EcbShi")->count(), 3) << "the province's cities";
    EXPECT_EQ(s(Find<QLineEdit>(&w, "EdtLXDZ")->text()), "Tarnholm省清河市城关镇东街社区三村5号");
    EXPECT_EQ(Find<CardDatePicker>(&w, "dtpZDRQ")->Date(), serverDate(-1));
    EXPECT_EQ(s(Find<CardDatePicker>(&w, "dtpZDSJ")->Time().toString("HH:mm:ss")), "09:40:00");
    EXPECT_TRUE(Find<QCheckBox>(&w, "ChbSWRQ")->isChecked());
    EXPECT_TRUE(Find<CardDatePicker>(&w, "DtpSWRQ")->isVisible());
    EXPECT_EQ(s(Find<TInputEditBDE>(&w, "EdtTKYS")->text()), "李芳");
    // The field shows the doctor's name but keeps the id behind it: place 5 of SelectedValues
    // holds the 1002 that was stored in TKYS00.
    EXPECT_EQ(s(Find<TInputEditBDE>(&w, "EdtTKYS")->SelectedValues.value(5)), "1002");
    EXPECT_EQ(s(Find<TExpandComboBox>(&w, "EcbYWXTZZ")->currentText()), "有");
    EXPECT_EQ(s(Find<QComboBox>(&w, "EcbKPLX")->currentText()), "2.订正报告");
    EXPECT_EQ(s(Find<QLabel>(&w, "LbllKPBH")->text()), "0000042");
    EXPECT_TRUE(Find<TInputEditBDE>(&w, "InputEdit_KPBH")->isVisible());
    EXPECT_EQ(s(w.LoadedCardNo), "0000042");
    EXPECT_TRUE(ticked(25) && ticked(26));
    EXPECT_FALSE(ticked(1));
    // Browsing: the patient panel is locked and cream, the diseases stay open.
    EXPECT_EQ(w.CardEditState, 0);
    EXPECT_FALSE(Find<QComboBox>(&w, "EcbHZXM")->isEnabled());
    EXPECT_FALSE(Find<QLineEdit>(&w, "EdtBZ")->isEnabled()) << "the older layout's report lies on the patient panel";
    EXPECT_TRUE(Find<QCheckBox>(&w, "CheckBox2")->isEnabled());
    EXPECT_TRUE(Find<QLineEdit>(&w, "EdtQTCRB0")->isEnabled());
    EXPECT_FALSE(Find<QToolButton>(&w, "TBtnSave")->isEnabled());
    EXPECT_TRUE(Find<QToolButton>(&w, "TBtnEdit")->isEnabled());
    EXPECT_EQ(Find<QLineEdit>(&w, "EdtGZDW")->palette().color(QPalette::Base), DelphiColour(15266815));
    EXPECT_FALSE(Find<QLineEdit>(&w, "Edt_SZNL")->isEnabled());

    Find<QToolButton>(&w, "TBtnEdit")->click();
    EXPECT_EQ(w.CardEditState, 2);
    EXPECT_TRUE(Find<QComboBox>(&w, "EcbHZXM")->isEnabled());
    EXPECT_TRUE(Find<QLineEdit>(&w, "Edt_SZNL")->isEnabled());
    EXPECT_FALSE(Find<QLineEdit>(&w, "EdtKS")->isEnabled()) << "the department is only shown";
    EXPECT_FALSE(Find<QToolButton>(&w, "TBtnEdit")->isEnabled());
    EXPECT_TRUE(Find<QToolButton>(&w, "TBtnSave")->isEnabled());
    // The cream colour marks the locked state, so it must go once the field can be written in
    // again.
    EXPECT_NE(Find<QLineEdit>(&w, "EdtGZDW")->palette().color(QPalette::Base), DelphiColour(15266815));
    EXPECT_EQ(boxes.pending(), 0u);
}

TEST_F(ReportCardWindowTest, NewerLayoutLoadsItsBoxesFromTheTexts)
{
    fullCard("0000042");
    // The update has no WHERE and changes whatever cards there are; this test has stored one. The
    // brackets in 其他（木匠） matter: loading ticks the box for 其他 and puts the 木匠 between them into
    // EdtQTZY.
    given("UPDATE YS_CRBDJ0 SET BRZY00='其他（木匠）', BLFL01='实验室确诊病例', BLFL02='慢性', KPLX00='订正报告',"
            " BGDWMC=NULL, BRLS00='本省其它地市'");
    ReportCardWindow& w = open(true);
    EXPECT_EQ(s(w.OriginText), "") << "the older layout's origin matches no box";
    EXPECT_TRUE(ticked(107));
    EXPECT_EQ(s(Find<QLineEdit>(&w, "EdtQTZY")->text()), "木匠");
    EXPECT_TRUE(ticked(111));
    EXPECT_EQ(s(w.CaseClassText), "实验室确诊病例");
    EXPECT_TRUE(ticked(114));
    EXPECT_TRUE(ticked(85));
    EXPECT_FALSE(ticked(84));
    EXPECT_EQ(s(w.CardKindText), "订正报告");
    EXPECT_EQ(s(Find<QLineEdit>(&w, "EdtBGDW")->text()), "Tarnholm省人民医院") << "the hospital when the card names no unit";
    EXPECT_FALSE(Find<TInputEditBDE>(&w, "EdtJBMC")->isVisible());
    EXPECT_TRUE(Find<QWidget>(&w, "panel_SZNL")->isVisible()) << "always shown in the newer layout";
    EXPECT_EQ(w.CardEditState, 2) << "not browse-only";
    EXPECT_TRUE(Find<QLineEdit>(&w, "EdtBZ")->isEnabled());
    EXPECT_EQ(s(Find<QCheckBox>(&w, "CheckBox61")->text()), "甲型H1H1流感、");
    // Typing an actual age with a known birth date is refused.
    focus(Find<QLineEdit>(&w, "Edt_SZNL"));
    // The refusal comes with the first digit and not on leaving the field: the 5 does not stay,
    // and the focus moves on to EdtGZDW.
    QTest::keyClick(Find<QLineEdit>(&w, "Edt_SZNL"), Qt::Key_5);
    boxes.expectOne(IMessageBoxes::Warning, u("已填写出生日期，无需填写实足年龄！"));
    EXPECT_EQ(s(Find<QLineEdit>(&w, "Edt_SZNL")->text()), "");
    EXPECT_TRUE(Find<QLineEdit>(&w, "EdtGZDW")->hasFocus());
}

// Coming from registration there is no loaded row, so CardLoaded() is false and the fields are
// filled from the patient, the visit and its diagnoses. Saving has to write the card, keep its id
// and number in the window, clear the registration flag and close.
TEST_F(ReportCardWindowTest, FromRegistrationABlankCardIsSavedAndTheWindowCloses)
{
    WsParams.YS_CRBDJSFCYXGS = true;
    // This diagnosis is there to be passed over: taking simply the visit's first row would give it
    // in place of 肺结核.
    diagnosis(710001, "J06.9", "急性上呼吸道感染");
    diagnosis(710001, "A15.0", "肺结核");
    opening = ReportCardFromRegistration(DbId(710001), DbId(610001));
    ReportCardWindow& w = open(true);
    EXPECT_EQ(w.CardEditState, 2);
    EXPECT_FALSE(w.CardLoaded());
    EXPECT_EQ(s(Find<QComboBox>(&w, "EcbHZXM")->currentText()), "陈晓明");
    EXPECT_EQ(s(Find<QLineEdit>(&w, "EdtKS")->text()), "内科");
    EXPECT_EQ(s(Find<TInputEditBDE>(&w, "EdtJBMC")->text()), "肺结核") << "the reportable diagnosis";
    EXPECT_EQ(s(Find<TInputEditBDE>(&w, "EdtTKYS")->text()), "张明");
    EXPECT_EQ(s(Find<QLineEdit>(&w, "EdtBGDW")->text()), "Tarnholm省人民医院");
    EXPECT_TRUE(ticked(86)) << "the patient's origin";
    EXPECT_EQ(s(w.OriginText), "本县区");
    EXPECT_TRUE(ticked(100)) << "the patient's occupation";
    EXPECT_TRUE(ticked(84));
    EXPECT_EQ(s(w.CardKindText), "初次报告");
    EXPECT_EQ(s(Find<TExpandComboBox>(&w, "EcbXian")->currentText()), "清河市") << "the patient master has no county: the city stands in";
    EXPECT_EQ(s(Find<QLabel>(&w, "LbllKPBH")->text()), "");
    EXPECT_FALSE(Find<TInputEditBDE>(&w, "InputEdit_KPBH")->isVisible());

    // The doctor completes it.
    tick(110);
    tick(25);
    typeInto(Find<TExpandComboBox>(&w, "EcbXian"), u("城关镇"));
    EXPECT_EQ(Find<TExpandComboBox>(&w, "EcbXiang")->count(), 1) << "a typed county outside the list has no townships";
    typeInto(Find<TExpandComboBox>(&w, "EcbXiang"), u("东街社区"));
    Find<QToolButton>(&w, "TBtnSave")->click();
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_FALSE(w.isVisible()) << "closed for the registration window";
    EXPECT_FALSE(w.Opening().CardFromRegistration);
    // Column by column: the disease from the diagnosis, origin and occupation from the patient,
    // 临床诊断病例 from box 110, 未分类 although no course was ticked, the preset kind, and -1 for box 25.
    EXPECT_EQ(s(cell("SELECT JBMC00 || '|' || BRLS00 || '|' || BRZY00 || '|' || BLFL01 || '|' || BLFL02 || '|' ||"
                     " KPLX00 || '|' || CRB025 FROM YS_CRBDJ0 WHERE MZID00=710001")),
              "肺结核|本县区|工人|临床诊断病例|未分类|初次报告|-1");
    EXPECT_EQ(s(w.Opening().CardId.toString()), s(cell("SELECT DJID00 FROM YS_CRBDJ0")));
    EXPECT_EQ(s(w.LoadedCardNo), s(cell("SELECT KPBH00 FROM YS_CRBDJ0")));
}

// From the encounter the visit's unreported row counts as loaded, and a save leaves the window
// open in state 0. The test goes through a refused save, a good one, and then a second card of the
// same visit.
TEST_F(ReportCardWindowTest, SavingFromTheEncounterStaysOpenBrowsing)
{
    diagnosis(710001, "A15.0", "肺结核");
    ReportCardWindow& w = open(false);
    ASSERT_TRUE(w.CardLoaded()) << "the visit's unreported row";
    EXPECT_EQ(s(Find<TInputEditBDE>(&w, "EdtTKYS")->text()), "张明") << "the reporter of a card not yet written";
    EXPECT_EQ(s(Find<QComboBox>(&w, "EcbBLFL1")->currentText() + Find<QComboBox>(&w, "EcbBLFL2")->currentText()), "临床诊断病例未分类");
    EXPECT_EQ(s(Find<QComboBox>(&w, "EcbBRSY")->currentText()), "本县区");
    // The saved card's checks stop at the first gap, and focus it.
    Find<QToolButton>(&w, "TBtnSave")->click();
    boxes.expectOne(IMessageBoxes::Warning, u("现住地址到'乡镇'之前的数据必须填写！"));
    EXPECT_EQ(w.CardEditState, 2);
    // A refused save must not leave part of a card behind.
    EXPECT_EQ(s(cell("SELECT count(*) FROM YS_CRBDJ0")), "0");

    // The user picks the county and township from the lists.
    choose(Find<TExpandComboBox>(&w, "EcbShi"), u("清河市"));
    // The order is from the top down, since a choice refills the lists below it: 东街社区 is not in
    // the township list until its county is chosen.
    choose(Find<TExpandComboBox>(&w, "EcbXian"), u("城关镇"));
    ASSERT_EQ(Find<TExpandComboBox>(&w, "EcbXiang")->count(), 3);
    choose(Find<TExpandComboBox>(&w, "EcbXiang"), u("东街社区"));
    tick(26);
    EXPECT_TRUE(ticked(25)) << "a sub-type ticks its head";
    Find<QToolButton>(&w, "TBtnSave")->click();
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.CardEditState, 0);
    const QString number = cell("SELECT KPBH00 FROM YS_CRBDJ0");
    EXPECT_EQ(s(Find<QLabel>(&w, "LbllKPBH")->text()), s(number));
    // No village or number was typed, so the address is just the four lists joined. ZDXXID ties
    // the card to the diagnosis it reports and must be the id of the A15.0 row.
    EXPECT_EQ(s(cell("SELECT DZXQ00 || DZXZJD || '|' || BRLXDZ || '|' || ZDXXID FROM YS_CRBDJ0")),
              s(u("城关镇东街社区|Tarnholm省清河市城关镇东街社区|") +
                cell("SELECT ZDXXID FROM YS_BRZDXX WHERE ICD900='A15.0'")));
    EXPECT_EQ(s(w.qryJBXX.value("SFDJ00").toString()), "已登记") << "the refresh shows the saved card";

    // A second card of the visit through 新增; the refresh shows the one just saved.
    Find<QToolButton>(&w, "TBtnAdd")->click();
    EXPECT_EQ(w.CardEditState, 2);
    EXPECT_EQ(s(Find<QLabel>(&w, "LbllKPBH")->text()), "");
    EXPECT_FALSE(ticked(25)) << "a blank card";
    // The added card starts blank, so what a save insists on has to be given again: the county,
    // the township, the disease and its box.
    typeInto(Find<TExpandComboBox>(&w, "EcbXian"), u("城关镇"));
    typeInto(Find<TExpandComboBox>(&w, "EcbXiang"), u("东街社区"));
    Find<TInputEditBDE>(&w, "EdtJBMC")->setText(u("流行性感冒"));
    tick(51);
    Find<QToolButton>(&w, "TBtnSave")->click();
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(s(cell("SELECT count(*) FROM YS_CRBDJ0")), "2");
    // Both cards belong to visit 710001, so a refresh that went by the visit alone could land on
    // the first one, 肺结核.
    EXPECT_EQ(s(Find<TInputEditBDE>(&w, "EdtJBMC")->text()), "流行性感冒") << "the last saved card, not the visit's first";
}

// Changing the name on a row marked 未登记 loads the patient's own data over the fields; on a stored
// card it leaves them alone. Wrong values are put in first, so that the reload has something to
// undo.
TEST_F(ReportCardWindowTest, TypingANameOverAnUnreportedRowPutsThePatientBack)
{
    ReportCardWindow& w = open(false);
    ASSERT_EQ(s(w.qryJBXX.value("SFDJ00").toString()), "未登记");
    Find<QLineEdit>(&w, "EdtHEJZ")->setText(u("家长"));
    Find<QLineEdit>(&w, "EdtSFZH")->setText(u("1"));
    Find<CardDatePicker>(&w, "dtpCSRQ")->SetDate(QDate(2001, 2, 3));
    // The typed name is not the full 陈晓明: the change of the text sets off the reload, not a match
    // with the patient's name.
    typeInto(Find<QComboBox>(&w, "EcbHZXM"), u("陈晓"));
    EXPECT_EQ(s(Find<QLineEdit>(&w, "EdtHEJZ")->text()), "");
    EXPECT_EQ(s(Find<QLineEdit>(&w, "EdtSFZH")->text()), "350102198001010018");
    EXPECT_EQ(Find<CardDatePicker>(&w, "dtpCSRQ")->Date(), QDate(1980, 1, 1));
    EXPECT_EQ(s(Find<QLineEdit>(&w, "EdtGZDW")->text()), "安宁机械厂");
    // A stored card keeps what the user types.
    fullCard("0000042");
    // The card was written straight to the database, and until this refresh the window still works
    // on the row marked 未登记.
    w.TBtnRefreshClick();
    Find<QLineEdit>(&w, "EdtSFZH")->setText(u("1"));
    typeInto(Find<QComboBox>(&w, "EcbHZXM"), u("陈"));
    EXPECT_EQ(s(Find<QLineEdit>(&w, "EdtSFZH")->text()), "1");
}

// A province fills the cities, a city the counties and a county the townships, and the contact
// address is rebuilt from what stands in the fields. With no row loaded the lower lists start
// empty, so the effect of a choice shows clearly.
TEST_F(ReportCardWindowTest, AddressListsFollowTheChoice)
{
    opening.CardVisitId = DbId(710099);  // a provisional visit: no registration row, no card
    ReportCardWindow& w = open(false);
    EXPECT_FALSE(w.CardLoaded());
    EXPECT_EQ(Find<TExpandComboBox>(&w, "EcbSheng")->count(), 2);
    EXPECT_EQ(Find<TExpandComboBox>(&w, "EcbShi")->count(), 0) << "nothing loaded: the province's change has not run";
    // The method is called directly, so the check does not depend on whether the button is
    // enabled.
    w.TBtnAddClick();
    EXPECT_EQ(s(Find<QComboBox>(&w, "EcbHZXM")->currentText()), "") << "新增 needs a loaded card";
    EXPECT_EQ(Find<QComboBox>(&w, "EcbHZXM")->count(), 0);
    // Going to the other province first makes the return to Tarnholm省 a real change: choose()
    // presses no key when the list already shows its target, and the lower lists would then not be
    // refilled.
    choose(Find<TExpandComboBox>(&w, "EcbSheng"), u("Velmor省"));
    EXPECT_EQ(s(Find<TExpandComboBox>(&w, "EcbShi")->currentText()), "北塘市");
    choose(Find<TExpandComboBox>(&w, "EcbSheng"), u("Tarnholm省"));
    EXPECT_EQ(s(Find<TExpandComboBox>(&w, "EcbShi")->currentText()), "清河市") << "the first city chosen";
    EXPECT_EQ(s(Find<TExpandComboBox>(&w, "EcbXian")->currentText()), "") << "the county on its blank entry";
    // The blank entry is counted: three entries are the blank one and two counties, and the single
    // entry below means no townships.
    EXPECT_EQ(Find<TExpandComboBox>(&w, "EcbXian")->count(), 3);
    EXPECT_EQ(Find<TExpandComboBox>(&w, "EcbXiang")->count(), 1) << "no county: only the blank township";
    // A typed name that is not in the list empties the lists below it.
    typeInto(Find<TExpandComboBox>(&w, "EcbShi"), u("无名市"));
    EXPECT_EQ(Find<TExpandComboBox>(&w, "EcbXian")->count(), 1);
    EXPECT_EQ(s(Find<QLineEdit>(&w, "EdtLXDZ")->text()), "Tarnholm省无名市");
    // setText() is enough here, because the address follows the field's text and not the keys
    // pressed in it.
    Find<QLineEdit>(&w, "EcbSZC")->setText(u("三村"));
    Find<QLineEdit>(&w, "EcbMP")->setText(u("5号"));
    EXPECT_EQ(s(Find<QLineEdit>(&w, "EdtLXDZ")->text()), "Tarnholm省无名市三村5号");
}

// The tick of the birth date decides which age is in use. Ticked, the age in years is tied to the
// date; unticked, the actual age with one of three units takes over. Each switch empties the age
// that is no longer used.
TEST_F(ReportCardWindowTest, BirthDateAgeAndActualAge)
{
    fullCard("0000042");
    ReportCardWindow& w = open(false);
    // Unticking the birth date: the actual age with 岁, no age.
    Find<QCheckBox>(Find<CardDatePicker>(&w, "dtpCSRQ"), "CheckBox")->click();
    EXPECT_TRUE(Find<QWidget>(&w, "Panel_SZNL")->isVisible());
    EXPECT_EQ(s(Find<QLineEdit>(&w, "EdtNL")->text()), "");
    EXPECT_TRUE(ticked(73));
    EXPECT_FALSE(ticked(74) || ticked(75));
    tick(75);
    EXPECT_FALSE(ticked(73)) << "one unit";
    focus(Find<QLineEdit>(&w, "Edt_SZNL"));
    // The letter is dropped and the rest keeps its order: 1, a, point, 5 leaves 1.5.
    QTest::keyClicks(Find<QLineEdit>(&w, "Edt_SZNL"), u("1a.5"));
    EXPECT_EQ(s(Find<QLineEdit>(&w, "Edt_SZNL")->text()), "1.5") << "digits and a point";
    QTest::keyClick(Find<QLineEdit>(&w, "Edt_SZNL"), Qt::Key_Return);
    EXPECT_TRUE(Find<QLineEdit>(&w, "EdtGZDW")->hasFocus());
    // Ticking it again: no actual age, no unit.
    Find<QCheckBox>(Find<CardDatePicker>(&w, "dtpCSRQ"), "CheckBox")->click();
    EXPECT_FALSE(Find<QWidget>(&w, "Panel_SZNL")->isVisible());
    EXPECT_EQ(s(Find<QLineEdit>(&w, "Edt_SZNL")->text()), "");
    EXPECT_FALSE(ticked(73) || ticked(74) || ticked(75));
    // A typed age moves the birth date: to this month's day of the birth date, years back.
    const QDate today = ServerNow().date();
    focus(Find<QLineEdit>(&w, "EdtNL"));
    Find<QLineEdit>(&w, "EdtNL")->clear();
    // The x is dropped, so 3, x, 0 leaves 30. The expected date is worked out from the original 1
    // January 1980, so passing through age 3 on the way to 30 must leave no trace in the result.
    QTest::keyClicks(Find<QLineEdit>(&w, "EdtNL"), u("3x0"));
    EXPECT_EQ(s(Find<QLineEdit>(&w, "EdtNL")->text()), "30");
    EXPECT_EQ(Find<CardDatePicker>(&w, "dtpCSRQ")->Date(), BirthDateOfTypedAge(QDate(1980, 1, 1), today, 30));
    // 151 is over what the window accepts. Enter gives one warning and keeps the focus here, so
    // the user can correct it.
    Find<QLineEdit>(&w, "EdtNL")->setText(u("151"));
    focus(Find<QLineEdit>(&w, "EdtNL"));
    QTest::keyClick(Find<QLineEdit>(&w, "EdtNL"), Qt::Key_Return);
    boxes.expectOne(IMessageBoxes::Warning, u("患者年龄有误,请重新输入！"));
    EXPECT_TRUE(Find<QLineEdit>(&w, "EdtNL")->hasFocus());
    // The identity number is checked on Enter.
    Find<QLineEdit>(&w, "EdtSFZH")->setText(u("3501021980010100"));
    focus(Find<QLineEdit>(&w, "EdtSFZH"));
    QTest::keyClick(Find<QLineEdit>(&w, "EdtSFZH"), Qt::Key_Return);
    boxes.expectOne(IMessageBoxes::Warning, u("身份证不合法"));
    EXPECT_TRUE(Find<QLineEdit>(&w, "EdtSFZH")->hasFocus());
    // An empty number may be left: Enter moves the focus on.
    Find<QLineEdit>(&w, "EdtSFZH")->clear();
    QTest::keyClick(Find<QLineEdit>(&w, "EdtSFZH"), Qt::Key_Return);
    EXPECT_FALSE(Find<QLineEdit>(&w, "EdtSFZH")->hasFocus());
    // The death date shows only while ticked.
    Find<QCheckBox>(&w, "ChbSWRQ")->click();
    EXPECT_FALSE(Find<CardDatePicker>(&w, "DtpSWRQ")->isVisible());
}

// The age fields filter what is typed, not the keys that move and edit in them: arrows,
// Home, End and Delete work as in any field.
TEST_F(ReportCardWindowTest, TheAgeFieldsTakeTheEditingKeys)
{
    fullCard("0000042");
    ReportCardWindow& w = open(false);
    for (const char* name : {"EdtNL", "Edt_SZNL"}) {
        SCOPED_TRACE(name);
        // EdtNL has its round first, while the birth date is still ticked. The field for the
        // actual age is hidden until this click unticks the date.
        if (QLatin1String(name) == QLatin1String("Edt_SZNL"))
            Find<QCheckBox>(Find<CardDatePicker>(&w, "dtpCSRQ"), "CheckBox")->click();  // the actual age
        auto* edit = Find<QLineEdit>(&w, name);
        focus(edit);
        edit->clear();
        QTest::keyClicks(edit, u("123"));
        ASSERT_EQ(s(edit->text()), "123");
        // Traced from 123: Home and Delete take the 1, Right passes the 2, End goes behind the 3,
        // Left goes back between them, and Backspace takes the 2, which leaves 3.
        QTest::keyClick(edit, Qt::Key_Home);
        EXPECT_EQ(edit->cursorPosition(), 0);
        QTest::keyClick(edit, Qt::Key_Delete);
        EXPECT_EQ(s(edit->text()), "23");
        QTest::keyClick(edit, Qt::Key_Right);
        EXPECT_EQ(edit->cursorPosition(), 1);
        QTest::keyClick(edit, Qt::Key_End);
        EXPECT_EQ(edit->cursorPosition(), 2);
        QTest::keyClick(edit, Qt::Key_Left);
        QTest::keyClick(edit, Qt::Key_Backspace);
        EXPECT_EQ(s(edit->text()), "3");
        QTest::keyClicks(edit, u("x"));
        EXPECT_EQ(s(edit->text()), "3") << "a letter is still refused";
    }
    // No warning may have come up on the way, neither for the age 123 nor for typing an actual
    // age.
    EXPECT_EQ(boxes.pending(), 0u);
}

// A sub-type ticks the box that heads it, and unticking the head clears its sub-types. Which box
// heads the syphilis stages depends on the settings: 39 in the first half and 64 in the second, so
// the test opens a window for each.
TEST_F(ReportCardWindowTest, DiseaseBoxesAndTheirSubTypes)
{
    ReportCardWindow& w = open(false);
    tick(7);
    EXPECT_TRUE(ticked(5)) << "乙型 ticks 病毒性肝炎";
    tick(9);
    untick(5);
    EXPECT_FALSE(ticked(7) || ticked(9)) << "the head takes its sub-types";
    // Syphilis stages belong to 淋病、梅毒( unless the separate box is shown.
    EXPECT_FALSE(Find<QCheckBox>(&w, "CheckBox64")->isVisible());
    tick(40);
    EXPECT_TRUE(ticked(39));
    tick(41);
    untick(39);
    EXPECT_FALSE(ticked(40) || ticked(41));
    tick(39);
    untick(39);
    EXPECT_FALSE(ticked(40));
    EXPECT_TRUE(w.HasDiseaseChosen() == false);
    // A disease written as text counts as chosen even with no box ticked.
    Find<QLineEdit>(&w, "EdtQTCRB0")->setText(u("布氏杆菌病"));
    EXPECT_TRUE(w.HasDiseaseChosen());
    // From here w is a dead reference. The settings below change while no window is open, and the
    // next one is built under them.
    closeWindow();

    WsParams.YS_CRBDJSFQFLBMD = Yn::Yes;
    parameter("YS_CRBBGKHIVSFZXSYG", u("Y"));
    parameter("YS_CRBBGKQTLCRBSFSYGX", u("Y"));
    ReportCardWindow& y = open(false);
    EXPECT_TRUE(Find<QCheckBox>(&y, "CheckBox64")->isVisible());
    EXPECT_FALSE(Find<QCheckBox>(&y, "CheckBox63")->isVisible()) << "HIV hidden";
    EXPECT_TRUE(Find<QGroupBox>(&y, "GroupBox_QTCRB")->isVisible());
    // The stage now belongs to 64 in both directions: ticking it leaves 39 alone, unticking 39
    // keeps it, and unticking 64 clears it.
    tick(42);
    EXPECT_TRUE(ticked(64));
    EXPECT_FALSE(ticked(39));
    tick(39);
    untick(39);
    EXPECT_TRUE(ticked(42)) << "box 39 heads no stages now";
    untick(64);
    EXPECT_FALSE(ticked(42));
}

// Within the kind, the origin, the case class and the course, ticking one box unticks the one
// chosen before, and a text member carries the choice. Unticking differs: the kind keeps its text,
// while the origin goes empty.
TEST_F(ReportCardWindowTest, NewerLayoutSingleChoiceGroups)
{
    ReportCardWindow& w = open(true);
    EXPECT_TRUE(ticked(84)) << "初次报告 when the card has no kind";
    tick(85);
    EXPECT_FALSE(ticked(84));
    EXPECT_EQ(s(w.CardKindText), "订正报告");
    untick(85);
    EXPECT_EQ(s(w.CardKindText), "订正报告") << "unticking keeps the kind";
    tick(87);
    tick(89);
    EXPECT_FALSE(ticked(87));
    EXPECT_EQ(s(w.OriginText), "外省");
    untick(89);
    EXPECT_EQ(s(w.OriginText), "");
    tick(109);
    tick(112);
    EXPECT_FALSE(ticked(109));
    EXPECT_EQ(s(w.CaseClassText), "病原携带者");
    tick(113);
    tick(114);
    EXPECT_FALSE(ticked(113));
    EXPECT_EQ(s(w.CaseCourseText), "慢性");
    // Occupations choose nothing on their own; the count comes at save. The patient's own
    // occupation came ticked with the visit's row.
    EXPECT_TRUE(ticked(100));
    // The occupation that came with the patient has to go first, or it would be counted along with
    // the two ticked next.
    untick(100);
    tick(98);
    tick(99);
    EXPECT_TRUE(ticked(98) && ticked(99));
    // CheckOccupation() both judges and fills in: two ticked occupations fail, one passes. It has
    // to run before OccupationText is read, which then holds 医务人员 for box 99.
    EXPECT_FALSE(w.CheckOccupation());
    untick(98);
    EXPECT_TRUE(w.CheckOccupation());
    EXPECT_EQ(s(w.OccupationText), "医务人员");
}

// Confirming is refused for another doctor's card and for a card already confirmed; otherwise a
// dialog asks who confirms. The right is given to 1002 while the card ends up with operator 1001,
// so the two can be told apart in the result.
TEST_F(ReportCardWindowTest, ConfirmingThroughTheToolbar)
{
    fullCard("0000042");
    confirmRight({1002});
    ReportCardWindow& w = open(false);
    // Another doctor's card at the parameter's default.
    given("UPDATE YS_CRBDJ0 SET CZY000=1002");
    // The operator was changed in the database behind the window; the refresh loads the row again
    // so that the button judges the new value.
    w.TBtnRefreshClick();
    Find<QToolButton>(&w, "btnQR")->click();
    boxes.expectOne(IMessageBoxes::Warning, u("非本医生不能进行确认！"));
    given("UPDATE YS_CRBDJ0 SET CZY000=1001");
    w.TBtnRefreshClick();

    int identified = 0;
    // Plays the user at the identity dialog. A dialog of another class is rejected without being
    // counted, which the check of identified then shows. The dialog's own result is handed back,
    // so its verdict on the login decides whether the confirmation goes on.
    dialogs.expect(u("frmYS_UserCheck"), [&](QWidget* d) {
        auto* check = qobject_cast<TfrmYS_UserCheck*>(d);
        if (!check)
            return int(QDialog::Rejected);
        ++identified;
        QTest::keyClicks(check->EdtUser, u("1002"));
        QTest::keyClick(check->EdtUser, Qt::Key_Return);
        QTest::keyClicks(check->EdtPasswd, u("1234"));
        QTest::keyClick(check->EdtPasswd, Qt::Key_Return);
        return check->result();
    });
    Find<QToolButton>(&w, "btnQR")->click();
    EXPECT_EQ(identified, 1);
    boxes.expectOne(IMessageBoxes::Plain, u("确认成功!"));
    // Three columns joined: Y, then 1002, who is the user that identified himself and not the
    // card's operator, then the unchanged number 0000042.
    EXPECT_EQ(s(cell("SELECT SFQR00 || QRR000 || KPBH00 FROM YS_CRBDJ0")), "Y10020000042");
    EXPECT_EQ(w.CardEditState, 0);
    EXPECT_EQ(s(w.qryJBXX.value("SFQR00").toString()), "Y");
    Find<QToolButton>(&w, "TBtnEdit")->click();
    boxes.expectOne(IMessageBoxes::Warning, u("报告已确认不能修改！"));
    EXPECT_EQ(w.CardEditState, 0);
    Find<QToolButton>(&w, "btnQR")->click();
    boxes.expectOne(IMessageBoxes::Warning, u("报告已确认,无需再次确认！"));
    // Still one: the repeated confirmation is refused without asking for the identity again.
    EXPECT_EQ(identified, 1);
    EXPECT_EQ(dialogs.pending(), 0u);
}

// The number field has two modes. As a plain edit it shows the loaded card's number and takes just
// Enter and space; a space turns ActAsEdit off and makes it a lookup over this visit's cards.
// Choosing a card loads it and turns ActAsEdit on again.
TEST_F(ReportCardWindowTest, CardNumberLookupLoadsAnotherCardOfTheVisit)
{
    fullCard("0000042");
    const qint64 second = fullCard("0000043", "流行性感冒");
    opening.CardBrowseOnly = true;  // the lookup serves while browsing
    ReportCardWindow& w = open(false);
    EXPECT_EQ(s(Find<QLabel>(&w, "LbllKPBH")->text()), "0000042");
    focus(Find<TInputEditBDE>(&w, "InputEdit_KPBH"));
    QTest::keyClick(Find<TInputEditBDE>(&w, "InputEdit_KPBH"), Qt::Key_A);
    EXPECT_EQ(s(Find<TInputEditBDE>(&w, "InputEdit_KPBH")->text()), "0000042") << "only Enter and space";
    // A space offers the visit's cards; the user picks the second by its number.
    QTest::keyClick(Find<TInputEditBDE>(&w, "InputEdit_KPBH"), Qt::Key_Space);
    EXPECT_FALSE(Find<TInputEditBDE>(&w, "InputEdit_KPBH")->ActAsEdit);
    // Lets the lookup's queued work run before its window and rows are looked at.
    QCoreApplication::processEvents();
    TfrmdisplayinputBDE* hint = Find<TInputEditBDE>(&w, "InputEdit_KPBH")->hintWindow();
    ASSERT_TRUE(hint->isVisible());
    EXPECT_EQ(s(hint->SearchEdit()->text()), "0000042") << "the lookup starts from the number shown";
    EXPECT_EQ(hint->rowCount(), 1);
    // 0000042 matches one card. Without its last digit, 000004 begins both numbers and gives two
    // rows; typing 3 makes 0000043 and leaves the second card.
    QTest::keyClick(hint->SearchEdit(), Qt::Key_Backspace);
    QCoreApplication::processEvents();
    EXPECT_EQ(hint->rowCount(), 2) << "the visit's two cards";
    QTest::keyClick(hint->SearchEdit(), Qt::Key_3);
    QCoreApplication::processEvents();
    ASSERT_EQ(hint->rowCount(), 1);
    // The row is recognised by the card's id in column 3, not by the number that was just typed.
    EXPECT_EQ(s(hint->cellText(0, 3)), s(QString::number(second)));
    QTest::keyClick(hint->SearchEdit(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_FALSE(hint->isVisible());
    EXPECT_EQ(s(Find<QLabel>(&w, "LbllKPBH")->text()), "0000043");
    EXPECT_EQ(s(Find<TInputEditBDE>(&w, "EdtJBMC")->text()), "流行性感冒");
    EXPECT_EQ(s(w.LoadedCardNo), "0000043");
    EXPECT_TRUE(Find<TInputEditBDE>(&w, "InputEdit_KPBH")->ActAsEdit);
    // An id the visit does not hold changes nothing.
    Find<TInputEditBDE>(&w, "InputEdit_KPBH")->setText(u("x"));
    w.LoadCardById(u("999999"));
    EXPECT_EQ(s(Find<TInputEditBDE>(&w, "InputEdit_KPBH")->text()), "0000043");
    EXPECT_EQ(s(Find<TInputEditBDE>(&w, "EdtJBMC")->text()), "流行性感冒");
    EXPECT_TRUE(w.CardLoaded());
    // A space hands the edit to the lookup of the visit's cards.
    QTest::keyClick(Find<TInputEditBDE>(&w, "InputEdit_KPBH"), Qt::Key_Space);
    EXPECT_FALSE(Find<TInputEditBDE>(&w, "InputEdit_KPBH")->ActAsEdit);
    // The visit is passed as a bound value: the filter text holds a placeholder, and 710001 is the
    // first value for it.
    EXPECT_EQ(s(Find<TInputEditBDE>(&w, "InputEdit_KPBH")->QueryOption().FilterStr.trimmed()), "MZID00=?");
    EXPECT_EQ(Find<TInputEditBDE>(&w, "InputEdit_KPBH")->QueryOption().FilterValues.value(0).toLongLong(), 710001);
    Find<TInputEditBDE>(&w, "InputEdit_KPBH")->hintWindow()->hide();
}

// The patient has a card for 水痘 from another visit, 200 days back. Naming that disease again, in
// the lookup for other diseases or as the disease name, brings a notice with the old date. It
// informs and does not block: the lookup's disease is still added.
TEST_F(ReportCardWindowTest, OtherDiseasesAndTheDuplicateNotice)
{
    visit(710002, 610001);
    storedCard(710002, 610001, "水痘", "0000001", serverDay(-200), true, serverDay(-200));
    ReportCardWindow& w = open(false);
    Find<QLineEdit>(&w, "EdtQTCRB0")->setText(u("风疹"));
    focus(Find<QLineEdit>(&w, "EdtQTCRB0"));
    // The space does two jobs: it leaves a separating blank behind 风疹, and it shows the hidden
    // lookup and moves the focus into it.
    QTest::keyClick(Find<QLineEdit>(&w, "EdtQTCRB0"), Qt::Key_Space);
    EXPECT_EQ(s(Find<QLineEdit>(&w, "EdtQTCRB0")->text()), "风疹 ") << "a blank between the diseases";
    EXPECT_TRUE(Find<TInputEditBDE>(&w, "edtJBMC_QTCRB")->isVisible());
    EXPECT_TRUE(Find<TInputEditBDE>(&w, "edtJBMC_QTCRB")->hasFocus());
    // A disease chosen from the lookup is appended when the lookup is left.
    Find<TInputEditBDE>(&w, "edtJBMC_QTCRB")->setText(u("水痘"));
    // Stands for picking a row: it sets the values a choice would leave in the lookup, without
    // opening its list.
    Find<TInputEditBDE>(&w, "edtJBMC_QTCRB")->SelectedValues = {u("水痘"), u("B01.9"), u("sd"), u("iuf"), u("255")};
    QTest::keyClick(Find<TInputEditBDE>(&w, "edtJBMC_QTCRB"), Qt::Key_Return);
    boxes.expectOne(IMessageBoxes::Plain,
                    u("该病人已经于") + CardDateChinese(serverDay(-200)) + u("登记了传染病，重复报卡！"));
    EXPECT_EQ(s(Find<QLineEdit>(&w, "EdtQTCRB0")->text()), "风疹 水痘");
    EXPECT_FALSE(Find<TInputEditBDE>(&w, "edtJBMC_QTCRB")->isVisible());
    EXPECT_TRUE(Find<QLineEdit>(&w, "EdtQTCRB0")->hasFocus());
    // The older layout's disease name gives the same notice when it is left.
    Find<TInputEditBDE>(&w, "EdtJBMC")->setText(u("水痘"));
    // The notice comes on leaving the field, so the focus must be in it first and then go
    // elsewhere.
    focus(Find<TInputEditBDE>(&w, "EdtJBMC"));
    focus(Find<QLineEdit>(&w, "EdtBZ"));
    boxes.expectOne(IMessageBoxes::Plain,
                    u("该病人已经于") + CardDateChinese(serverDay(-200)) + u("登记了传染病，重复报卡！"));
}

// Three ways a window closes without a save: cancelled when it came from registration, unable to
// load its data, and opened for no visit. Cancelling clears the registration flag just as a save
// does.
TEST_F(ReportCardWindowTest, CancelFromRegistrationClosesAndAFailedLoadClosesToo)
{
    opening = ReportCardFromRegistration(DbId(710001), DbId(610001));
    ReportCardWindow& w = open(false);
    Find<QToolButton>(&w, "TBtnCancel")->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.Opening().CardFromRegistration);
    opening.CardFromRegistration = false;  // the next windows are the encounter's

    // The card view unreadable: the user is told and the window closes.
    given("ALTER VIEW VW_YS_MZCRDJ_ALL RENAME TO VW_YS_MZCRDJ_GONE");
    // Set up right after the rename, so that the view also comes back when the ASSERT below leaves
    // the test early.
    const auto viewBack = qScopeGuard([this] { given("ALTER VIEW VW_YS_MZCRDJ_GONE RENAME TO VW_YS_MZCRDJ_ALL"); });
    ReportCardWindow& broken = open(false);
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(s(shown[0].text), "获取病人传染病登记信息失败，有可能是脚本的问题，传染病登记窗口即将关闭！");
    EXPECT_EQ(s(shown[0].caption), "提示");
    EXPECT_EQ(shown[0].kind, int(IMessageBoxes::Information));
    // The window may still be visible when open() returns; its closing can wait for the event
    // loop, so pending events run before the check.
    QCoreApplication::processEvents();
    EXPECT_FALSE(broken.isVisible());

    // A window without a visit closes at once.
    opening.CardVisitId = DbId::none();
    ReportCardWindow& none = open(false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(none.isVisible());
}

TEST_F(ReportCardWindowTest, AStoredActualAgeKeepsItsUnitThroughLoadAndSave)
{
    // A card of a patient without a birth date, aged 6 months.
    const qint64 id = fullCard("0000042");
    // The date 18991231 loads as no birth date, which leaves the picker unticked and brings the
    // actual age into use. The unit is spread over one column for each of the boxes 73, 74 and 75,
    // and the -1 sits in the one for 74.
    given("UPDATE YS_CRBDJ0 SET BRCSRQ='18991231', BRSZNL='6', CRB073='0', CRB074='-1', CRB075='0' WHERE DJID00=?",
          {id});
    // These rounds just load the same row, so both layouts have to show the same age and unit from
    // it. Each open() deletes the window of the round before.
    for (bool newLayout : {true, false}) {
        SCOPED_TRACE(newLayout ? "newer layout" : "older layout");
        ReportCardWindow& w = open(newLayout);
        ASSERT_TRUE(w.CardLoaded());
        EXPECT_FALSE(Find<CardDatePicker>(&w, "dtpCSRQ")->Checked());
        EXPECT_EQ(s(Find<QLineEdit>(&w, "Edt_SZNL")->text()), "6");
        EXPECT_TRUE(ticked(74)) << "月";
        EXPECT_FALSE(ticked(73) || ticked(75));
    }
    // Saved again as it stands, it is still 6 months.
    ReportCardWindow& w = open(true);
    Find<QToolButton>(&w, "TBtnSave")->click();
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(w.CardEditState, 0);
    // The three unit columns follow the bar without separators: 0, -1 and 0 read as 0-10, so the
    // tick is still on box 74.
    EXPECT_EQ(s(cell("SELECT BRSZNL || '|' || CRB073 || CRB074 || CRB075 FROM YS_CRBDJ0 WHERE KPBH00 = '0000042'")),
              "6|0-10");
}

// YS_CRBFK0 holds cards attached to a report card, and the window keeps the link in
// AttachedCardLink. Adding a new card has to drop that link, or the save could be led back to the
// old card.
TEST_F(ReportCardWindowTest, ANewCardAfterOneWithAnAttachedCardIsACardOfItsOwn)
{
    WsParams.CR_YGCRBSFBTFK = true;
    const qint64 id = fullCard("0000042", "乙型病毒性肝炎");
    // fullCard() ticks 25 and 26, the boxes for 肺结核; here they are exchanged for 5 and 7, which
    // fit 乙型病毒性肝炎.
    given("UPDATE YS_CRBDJ0 SET CRB005='-1', CRB007='-1', CRB025='0', CRB026='0' WHERE DJID00=?", {id});
    given("INSERT INTO YS_CRBFK0 (FKID00, DJID00, CRBBS0) VALUES (1, ?, '1')", {id});
    opening.CardBrowseOnly = true;
    ReportCardWindow& w = open(false);
    ASSERT_EQ(s(w.AttachedCardLink), s(QString::number(id)));
    Find<QToolButton>(&w, "TBtnAdd")->click();
    EXPECT_EQ(s(w.AttachedCardLink), "");
    typeInto(Find<TExpandComboBox>(&w, "EcbXian"), u("城关镇"));
    typeInto(Find<TExpandComboBox>(&w, "EcbXiang"), u("东街社区"));
    Find<TInputEditBDE>(&w, "EdtJBMC")->setText(u("流行性感冒"));
    tick(51);
    Find<QToolButton>(&w, "TBtnSave")->click();
    EXPECT_EQ(boxes.pending(), 0u);
    // Two rows show that the save added a card and did not write over the first.
    EXPECT_EQ(s(cell("SELECT count(*) FROM YS_CRBDJ0")), "2");
    EXPECT_EQ(s(cell("SELECT JBMC00 FROM YS_CRBDJ0 WHERE DJID00 = ?", {id})), "乙型病毒性肝炎")
        << "the card with the attached card is untouched";
}

TEST_F(ReportCardWindowTest, AnEmptyDateReadsAsTheZeroDate)
{
    // A patient without a birth date: typing the name puts the patient back, without a box.
    given("UPDATE BM_BRXXB0 SET BRCSRQ = NULL WHERE BRID00 = 610001");
    ReportCardWindow& w = open(false);
    ASSERT_EQ(s(w.qryJBXX.value("SFDJ00").toString()), "未登记");
    // Two changes of the name mean two reloads of a patient whose birth date is NULL. The second
    // ends on the full name, which the last check of this part expects to stay.
    typeInto(Find<QComboBox>(&w, "EcbHZXM"), u("陈晓"));
    typeInto(Find<QComboBox>(&w, "EcbHZXM"), u("陈晓明"));
    EXPECT_EQ(boxes.pending(), 0u);
    // 30 December 1899 is day zero of Delphi's date type.
    EXPECT_EQ(Find<CardDatePicker>(&w, "dtpCSRQ")->Date(), QDate(1899, 12, 30));
    EXPECT_EQ(s(Find<QComboBox>(&w, "EcbHZXM")->currentText()), "陈晓明");

    // A stored card whose onset and report dates are empty opens.
    const qint64 id = fullCard("0000042");
    given("UPDATE YS_CRBDJ0 SET FBRQ00 = NULL, TKRQ00 = NULL WHERE DJID00 = ?", {id});
    // This deletes the window behind w, so only card is used from here on.
    ReportCardWindow& card = open(true);
    EXPECT_EQ(boxes.pending(), 0u);
    ASSERT_TRUE(card.CardLoaded());
    EXPECT_EQ(s(Find<QLabel>(&card, "LbllKPBH")->text()), "0000042");
    EXPECT_EQ(Find<CardDatePicker>(&card, "dtpFBRQ")->Date(), QDate(1899, 12, 30));
    EXPECT_TRUE(card.isVisible());
}

// No window is opened here. ReportCardControlStates() looks for the visit's card, notes its id in
// visit.ReportCard and returns which controls are on, so it changes the context it is given as
// well as answering.
TEST_F(ReportCardWindowTest, TheEncounterFindsItsVisitsCardForTheRecordPage)
{
    VisitContext visit;
    visit.CurGhxx.GHH000 = u("710001");
    visit.CurGhxx.GHID00 = DbId(710001);
    ReportCardControls c = ReportCardControlStates(db, visit, false);
    EXPECT_TRUE(visit.ReportCard.CardId.isNone());
    EXPECT_TRUE(c.checkFirst && c.addFirst && !c.updateFirst) << "no card yet: a first card may be added";

    // The card is stored between two calls on the same context, so the second call has to ask the
    // database again and not rest on the first answer.
    const qint64 id = fullCard("0000042");
    c = ReportCardControlStates(db, visit, false);
    EXPECT_EQ(visit.ReportCard.CardId, DbId(id));
    EXPECT_FALSE(visit.ReportCard.CardBrowseOnly) << "finding the card leaves the browse flag as it was";
    EXPECT_TRUE(!c.checkFirst && !c.addFirst && c.updateFirst) << "the card is there: it may be changed";
    EXPECT_TRUE(c.updateFollowUp && !c.addFollowUp);

    VisitContext other;
    EXPECT_TRUE(other.ReportCard.CardId.isNone()) << "another encounter's visit knows nothing of it";
    // The last argument is the read-only switch. It wins over the card's state: this context has
    // no card either, yet addFirst, which was on in that case above, stays off.
    c = ReportCardControlStates(db, other, true);
    EXPECT_FALSE(c.checkFirst || c.addFirst || c.updateFirst || c.updateFollowUp) << "read-only: all off";
}

}  // namespace
