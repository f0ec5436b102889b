// The cardiovascular registration offscreen against the test database: the card window
// loading a visit with and without a card, its entry rules and its save; the list that
// opens it; and the offer the encounter window makes through its interface.
#include "CardFixture.h"
#include "support/FindWidget.h"
#include "common/CardioRegistration.h"
#include "db/DataModule.h"
#include "public_health/CardioCard.h"
#include "public_health/ListColumnsModel.h"
#include "public_health/TFrmYS_XXGJBDJ.h"
#include "public_health/TFrmYS_XXGJBHZ.h"
#include "widgets/DataGrids.h"
#include "widgets/InputControls.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QToolButton>

namespace {

// Drives the cardiovascular card window, its list and the encounter's offer through their widgets,
// and compares what the screen shows with what YS_XXGBDJ then holds. Each test starts from visit
// 720001 of patient 610001 with diagnosis I21.9 and adds further patients, visits and cards as it
// needs them. Widgets are looked up by object name, so renaming one in a window breaks the tests.
// The windows work on the same session as the checks, which would therefore see uncommitted rows
// too; that is why several tests also ask whether a transaction is still open.
class CardioCardTest : public CardFixture {
protected:
    void SetUp() override
    {
        CardFixture::SetUp();
        patient(610001, "陈晓明");
        visit(720001, 610001);
        diagnosis(720001, "I21.9", "急性心肌梗死");
    }
    // The windows go first, then any deletions Qt has put off, and only then the rows they were
    // showing. YS_XXGBDJ is not among the tables CardFixture empties, so it is emptied here; a
    // card left behind would make the next test's visit 720001 count as registered.
    void TearDown() override
    {
        delete card.data();
        delete list.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        given(u("DELETE FROM YS_XXGBDJ"));
        CardFixture::TearDown();
    }
    // Replaces the window of an earlier call. Both ids are set before show(), because nothing
    // after it hands them over; an empty cardId opens the visit without naming a card. The window
    // is made the active one since Qt gives keyboard focus only within the active window, and the
    // typing and focus checks depend on that.
    TFrmYS_XXGJBDJ& open(const QString& visitId, const QString& cardId = {})
    {
        delete card.data();
        card = new TFrmYS_XXGJBDJ(db);
        card->VisitId = visitId;
        card->CardId = cardId;
        card->show();
        QApplication::setActiveWindow(card);
        return *card;
    }
    // Sends real key events instead of calling setText, so that the edit's own key filtering takes
    // part: "51" typed into a basis edit leaves "1". The old text is selected and deleted first,
    // so the result does not depend on what was there.
    void typeInto(QLineEdit* e, const QString& text)
    {
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
    }
    // Hides the CardFixture method of the same name, which writes YS_CRBDJ0 instead. The row is
    // committed at once, as another workstation's would be. The card number is fixed at K9, which
    // lets a test tell this card from one typed on screen, and the patient is 610001 whatever
    // visit is passed.
    qint64 storedCard(qint64 ghid, const char* province, const char* city)
    {
        const qint64 id = db.scalar(u("select nextval('SQ_YS_XXGBDJ_DJID00')")).toLongLong();
        given(u("INSERT INTO YS_XXGBDJ (DJID00, ZYGHID, BRID00, KPH000, HZXM00, DZSF00, DZDJS0, DZXQ00, NCX000, LCZZ00,"
                " FBRQ00, QZRQ00, SFSCFB, TKYS00, TKRQ00, BSZY00) VALUES (?, ?, 610001, 'K9', '陈晓明', ?, ?, '旧县',"
                " '1', '2', '20240101', '20240102', '1', '李芳', '20240103', '反复胸痛')"),
              {id, ghid, u(province), u(city)});
        return id;
    }
    // The argument is spliced into the statement as SQL and one value comes back, so several
    // columns have to be joined with || into one text. A NULL among them makes the whole text
    // NULL, so columns that may be empty need a coalesce.
    QString cardRow(const QString& columns)
    {
        return cell(u("select ") + columns + u(" from YS_XXGBDJ where ZYGHID=720001"));
    }

    // A QPointer turns null when its window is destroyed by other means, so the deletes in open()
    // and TearDown() cannot hit a dead window.
    QPointer<TFrmYS_XXGJBDJ> card;
    QPointer<TFrmYS_XXGJBHZ> list;
};

TEST_F(CardioCardTest, ANewCardIsEnteredSavedAndThenBrowsedUnderItsId)
{
    // Without a card for the visit the window starts in entry mode: saving is possible, while
    // editing needs a stored card first.
    auto& w = open(u("720001"));
    EXPECT_FALSE(w.Browsing());
    EXPECT_FALSE(Find<QToolButton>(&w, "TBtnEdit")->isEnabled());
    EXPECT_TRUE(Find<QToolButton>(&w, "TBtnSave")->isEnabled());
    EXPECT_EQ(s(Find<QLineEdit>(&w, "EditXM")->text()), "陈晓明");
    EXPECT_EQ(s(Find<QLineEdit>(&w, "EditMZH")->text()), "720001");
    EXPECT_EQ(s(Find<TExpandComboBox>(&w, "EcbSheng")->currentText()), "Tarnholm省");
    EXPECT_EQ(s(Find<TExpandComboBox>(&w, "EcbShi")->currentText()), "清河市") << "the first entry, the city's default";
    EXPECT_TRUE(Find<QPlainTextEdit>(&w, "MemoBSZY")->toPlainText().isEmpty());

    // The quote in the number must reach the table as part of the value; the row read back below
    // begins with K'01.
    typeInto(Find<QLineEdit>(&w, "EditKPH"), u("K'01"));
    Find<QCheckBox>(&w, "ChkJXXJGS")->click();
    // The basis digits: 5 is dropped, 12 is taken as typed.
    typeInto(Find<QLineEdit>(&w, "EditLCZZ"), u("51"));
    EXPECT_EQ(s(Find<QLineEdit>(&w, "EditLCZZ")->text()), "1");
    typeInto(Find<QLineEdit>(&w, "EditXDT"), u("12"));
    EXPECT_EQ(s(Find<QLineEdit>(&w, "EditXDT")->text()), "12");
    // The view's default "0" ticks 否; with neither ticked the card stores "0" as well.
    EXPECT_FALSE(Find<QCheckBox>(&w, "CheckBox13")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>(&w, "CheckBox14")->isChecked());
    Find<QCheckBox>(&w, "CheckBox14")->click();
    EXPECT_FALSE(Find<QCheckBox>(&w, "CheckBox14")->isChecked());

    Find<QToolButton>(&w, "TBtnSave")->click();
    // A save that succeeds shows no message, and it must have ended its transaction itself.
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_FALSE(db.inTransaction());
    const QString id = cardRow(u("DJID00"));
    ASSERT_FALSE(id.isEmpty());
    // The window takes over the id of the row it has just inserted, which the second save below
    // needs in order to update that row.
    EXPECT_EQ(s(w.CardId), s(id));
    EXPECT_TRUE(w.Browsing());
    EXPECT_TRUE(Find<QToolButton>(&w, "TBtnEdit")->isEnabled());
    EXPECT_FALSE(Find<QWidget>(&w, "Panel2")->isEnabled());
    // Reading the expected text: "10" is JXXJGS ticked followed by XXCS00 left alone, "1" and "12"
    // are the basis digits that survived the typing, and the next two zeros are SFSCFB, with
    // neither box ticked, and MZZYBZ.
    EXPECT_EQ(s(cardRow(u("KPH000||'|'||JXXJGS||XXCS00||'|'||LCZZ00||'|'||XDT000||'|'||SFSCFB||'|'||MZZYBZ||'|'||"
                         "HZXM00||'|'||BRID00||'|'||DZSF00||DZDJS0"))),
              "K'01|10|1|12|0|0|陈晓明|610001|Tarnholm省清河市");

    // Edited and saved again: the same id, one row.
    Find<QToolButton>(&w, "TBtnEdit")->click();
    EXPECT_FALSE(w.Browsing());
    Find<QCheckBox>(&w, "CheckBox14")->click();
    Find<QCheckBox>(&w, "CheckBox13")->click();
    EXPECT_FALSE(Find<QCheckBox>(&w, "CheckBox14")->isChecked()) << "是 unticks 否";
    Find<QToolButton>(&w, "TBtnSave")->click();
    // One row with the old id shows that the second save updated the card; SFSCFB has gone from 0
    // to 1 because CheckBox13 is now the ticked one.
    EXPECT_EQ(cell(u("select count(*) from YS_XXGBDJ")), u("1"));
    EXPECT_EQ(cardRow(u("DJID00||'|'||SFSCFB")), id + u("|1"));
}

// A patient without a birth date is not born today: the card shows the date blank and
// stores it empty; so with an onset or diagnosis date the view does not give. A new card
// is filled today.
TEST_F(CardioCardTest, AMissingBirthOrOnsetDateStaysEmptyAndANewCardIsFilledToday)
{
    patient(610002, "周无生", "男", "");
    visit(720002, 610002);
    diagnosis(720002, "I21.9", "急性心肌梗死");
    auto& w = open(u("720002"));
    ASSERT_EQ(s(Find<QLineEdit>(&w, "EditXM")->text()), "周无生");
    // The text is checked and not date(), because a QDateEdit holds some date even while it
    // displays none.
    EXPECT_TRUE(Find<QDateEdit>(&w, "DateTPCSRQ")->text().trimmed().isEmpty());
    EXPECT_TRUE(Find<QDateEdit>(&w, "dtpFBRQ")->text().trimmed().isEmpty());
    EXPECT_TRUE(Find<QDateEdit>(&w, "dtpQZRQ")->text().trimmed().isEmpty());
    // Compared with the server's date, which can differ from the workstation's around midnight.
    EXPECT_EQ(Find<QDateEdit>(&w, "dtpTKRQ")->date(), serverDate());
    // The doctor gives the onset; the confirmation stays open.
    Find<QDateEdit>(&w, "dtpFBRQ")->setDate(serverDate(-1));
    Find<QToolButton>(&w, "TBtnSave")->click();
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_FALSE(db.inTransaction());
    // Each column has its own coalesce, as a single NULL would otherwise blank the whole line.
    // Expected are no birth date, yesterday's onset, no confirmation date and today's filling
    // date.
    EXPECT_EQ(s(cell(u("select coalesce(BRCSRQ, '<none>')||'|'||coalesce(FBRQ00, '<none>')||'|'||"
                       "coalesce(QZRQ00, '<none>')||'|'||coalesce(TKRQ00, '<none>') from YS_XXGBDJ where ZYGHID=720002"))),
              s(u("<none>|") + serverDay(-1) + u("|<none>|") + serverDay()));
    // Shown again as stored: still no birth date.
    EXPECT_TRUE(w.Browsing());
    EXPECT_TRUE(Find<QDateEdit>(&w, "DateTPCSRQ")->text().trimmed().isEmpty());
    EXPECT_EQ(Find<QDateEdit>(&w, "dtpFBRQ")->date(), serverDate(-1));
}

// A visit has one card: while a new card is being filled in, another workstation stores
// the visit's card; the save is refused in the system's words and the other card stays.
TEST_F(CardioCardTest, ASecondCardOfTheSameVisitIsRefused)
{
    // The window is opened before the other card exists, so it loads the visit as unregistered,
    // and the refusal has to come from a check made while saving.
    auto& w = open(u("720001"));
    typeInto(Find<QLineEdit>(&w, "EditKPH"), u("K02"));
    storedCard(720001, "Tarnholm省", "清河市");
    Find<QToolButton>(&w, "TBtnSave")->click();
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(s(shown[0].text), "该病人本次就诊已经登记了心脑血管疾病报告卡,不能重复登记!");
    EXPECT_EQ(cell(u("select count(*) from YS_XXGBDJ where ZYGHID=720001")), u("1"));
    // K9 is the other workstation's number; K02 here would mean that the save had overwritten its
    // card.
    EXPECT_EQ(s(cardRow(u("KPH000"))), "K9");
    EXPECT_FALSE(w.Browsing()) << "the entries stay for the user";
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(CardioCardTest, AStoredCardShowsItsValuesAndCancelKeepsWhatIsOnScreen)
{
    // The city given here is not in the seeded dictionary, so the box has no entry to select and
    // must show the stored name itself.
    const qint64 id = storedCard(720001, "Tarnholm省", "不再有的市");
    auto& w = open(u("720001"), QString::number(id));
    EXPECT_TRUE(w.Browsing());
    EXPECT_TRUE(Find<QToolButton>(&w, "TBtnEdit")->isEnabled());
    EXPECT_FALSE(Find<QToolButton>(&w, "TBtnSave")->isEnabled());
    EXPECT_EQ(s(Find<TExpandComboBox>(&w, "EcbShi")->currentText()), "不再有的市") << "a name the dictionary lost shows as typed";
    EXPECT_TRUE(Find<QCheckBox>(&w, "ChkNCX000")->isChecked());
    EXPECT_EQ(s(Find<QLineEdit>(&w, "EditLCZZ")->text()), "2");
    EXPECT_TRUE(Find<QCheckBox>(&w, "CheckBox13")->isChecked());
    EXPECT_EQ(s(Find<QLineEdit>(&w, "EditTKYS")->text()), "李芳");
    EXPECT_EQ(Find<QDateEdit>(&w, "dtpQZRQ")->date(), QDate(2024, 1, 2));
    EXPECT_EQ(s(Find<QPlainTextEdit>(&w, "MemoBSZY")->toPlainText()), "反复胸痛");

    Find<QToolButton>(&w, "TBtnEdit")->click();
    typeInto(Find<QLineEdit>(&w, "EditKPH"), u("K10"));
    Find<QToolButton>(&w, "TBtnCancel")->click();
    EXPECT_TRUE(w.Browsing());
    EXPECT_EQ(s(Find<QLineEdit>(&w, "EditKPH")->text()), "K10") << "the typed value stays on screen";
    // Cancel returns to browsing without reading the card again, so the screen says K10 while the
    // table still says K9.
    EXPECT_EQ(cardRow(u("KPH000")), u("K9"));

    // A wrong digit put into a basis edit is refused on Enter, the focus kept there.
    Find<QToolButton>(&w, "TBtnEdit")->click();
    Find<QLineEdit>(&w, "EditXQM")->setFocus();
    // setText goes past the key filter that would have swallowed the 7, so the check made on Enter
    // gets a wrong value to refuse.
    Find<QLineEdit>(&w, "EditXQM")->setText(u("7"));
    QTest::keyClick(Find<QLineEdit>(&w, "EditXQM"), Qt::Key_Return);
    boxes.expectOne(IMessageBoxes::Plain, u("请输入正确的值！"));
    EXPECT_EQ(QApplication::focusWidget(), Find<QLineEdit>(&w, "EditXQM"));
}

// Follows the seeded place tree: Tarnholm省 (1), 清河市 (12), 城关镇 (111), 东街社区 (1111). Changing the
// province to Velmor省 (2) brings its city 北塘市 (21), which has no counties below it, while the
// township list keeps the entries loaded for 城关镇.
TEST_F(CardioCardTest, ProvinceRefillsCityAndCountyButNotTheTownship)
{
    auto& w = open(u("720001"));
    Find<TExpandComboBox>(&w, "EcbXian")->setCurrentIndex(Find<TExpandComboBox>(&w, "EcbXian")->findText(u("城关镇")));
    // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex, so
    // the test emits it to set off the refill.
    emit Find<TExpandComboBox>(&w, "EcbXian")->activated(Find<TExpandComboBox>(&w, "EcbXian")->currentIndex());
    // Makes sure the township list was really filled; otherwise the unchanged count at the end
    // could be that of a list never loaded.
    ASSERT_GE(Find<TExpandComboBox>(&w, "EcbXiang")->findText(u("东街社区")), 0);
    const int township = Find<TExpandComboBox>(&w, "EcbXiang")->count();

    Find<TExpandComboBox>(&w, "EcbSheng")->setCurrentIndex(Find<TExpandComboBox>(&w, "EcbSheng")->findText(u("Velmor省")));
    emit Find<TExpandComboBox>(&w, "EcbSheng")->activated(Find<TExpandComboBox>(&w, "EcbSheng")->currentIndex());
    EXPECT_EQ(s(Find<TExpandComboBox>(&w, "EcbShi")->currentText()), "北塘市");
    EXPECT_EQ(s(Find<TExpandComboBox>(&w, "EcbXian")->currentText()), "") << "the county box's empty entry";
    EXPECT_EQ(Find<TExpandComboBox>(&w, "EcbXiang")->count(), township);
}

// After the cancel there is neither an entry to save nor a stored card to edit, so the window is
// in neither of its two usual states.
TEST_F(CardioCardTest, CancelOnAVisitWithoutCardLeavesOnlyClose)
{
    auto& w = open(u("720001"));
    Find<QToolButton>(&w, "TBtnCancel")->click();
    EXPECT_FALSE(Find<QToolButton>(&w, "TBtnEdit")->isEnabled());
    EXPECT_FALSE(Find<QToolButton>(&w, "TBtnSave")->isEnabled());
    EXPECT_FALSE(Find<QToolButton>(&w, "TBtnCancel")->isEnabled());
    EXPECT_TRUE(Find<QToolButton>(&w, "TBtnExit")->isEnabled());
    EXPECT_EQ(cell(u("select count(*) from YS_XXGBDJ")), u("0"));
}

TEST_F(CardioCardTest, TheListOpensTheCardAndWarnsOtherwise)
{
    patient(610002, "林小红", "女");
    visit(720002, 610002);
    diagnosis(720002, "J06.9", "急性上呼吸道感染");  // not a cardiovascular case
    patient(610003, "王大海");
    visit(720003, 610003);
    diagnosis(720003, "I63.9", "脑梗死");
    storedCard(720003, "Tarnholm省", "清河市");

    list = new TFrmYS_XXGJBHZ(db);
    list->show();
    Find<QToolButton>(list, "BtnAdd")->click();
    boxes.expectOne(IMessageBoxes::Warning, u("还未选择病人！"));
    Find<QToolButton>(list, "btnQuery")->click();
    ASSERT_EQ(Find<ListColumnsModel>(list, "QueryList")->rowCount(), 2) << "the cold is no cardiovascular case";
    // Rows are found by visit id, so the test does not rely on the list's order. Both row numbers
    // are used again after the later query for 全部, which has to bring back the same rows in the
    // same order.
    const int registered = Find<ListColumnsModel>(list, "QueryList")->find(u("GHID00"), u("720003"));
    const int open = Find<ListColumnsModel>(list, "QueryList")->find(u("GHID00"), u("720001"));
    EXPECT_EQ(s(Find<ListColumnsModel>(list, "QueryList")->text(registered, u("ZDFX00"))), "脑出血");
    // Of the two cases 720003 has its card, so the filter for unregistered visits leaves 720001
    // alone.
    Find<QComboBox>(list, "EcbDJ")->setCurrentIndex(Find<QComboBox>(list, "EcbDJ")->findText(u("未登记")));
    Find<QToolButton>(list, "btnQuery")->click();
    ASSERT_EQ(Find<ListColumnsModel>(list, "QueryList")->rowCount(), 1);
    Find<QComboBox>(list, "EcbDJ")->setCurrentIndex(Find<QComboBox>(list, "EcbDJ")->findText(u("全部")));
    Find<QToolButton>(list, "btnQuery")->click();

    Find<TDBGridEh>(list, "DBGridEh1")->setCurrentIndex(Find<TDBGridEh>(list, "DBGridEh1")->model()->index(registered, 0));
    Find<QToolButton>(list, "BtnAdd")->click();
    boxes.expectOne(IMessageBoxes::Warning, u("该病人已经登记完成，如果要修改请选择浏览"));
    Find<TDBGridEh>(list, "DBGridEh1")->setCurrentIndex(Find<TDBGridEh>(list, "DBGridEh1")->model()->index(open, 0));
    Find<QToolButton>(list, "BtnEdit")->click();
    boxes.expectOne(IMessageBoxes::Warning, u("该病人还未登记，如果要登记请选择登记！"));

    // The handler is set up before the click that opens the dialog, and it saves the card from
    // inside it.
    dialogs.expect(u("FrmYS_XXGJBDJ"), [](QWidget* d) {
        auto* c = qobject_cast<TFrmYS_XXGJBDJ*>(d);
        EXPECT_NE(c, nullptr);
        // A plain if guards the pointer because the ASSERT macros return without a value and
        // cannot be used in a lambda that returns one.
        if (c) {
            EXPECT_EQ(s(Find<QLineEdit>(c, "EditXM")->text()), "陈晓明");
            Find<QToolButton>(c, "TBtnSave")->click();
        }
        return 0;
    });
    Find<QToolButton>(list, "BtnAdd")->click();
    // After the save the list must stand on the same visit again, now with a card id in place of
    // the 0 that marks an unregistered one.
    const int back = list->CurrentListRow();
    ASSERT_GE(back, 0);
    EXPECT_EQ(s(Find<ListColumnsModel>(list, "QueryList")->text(back, u("GHID00"))), "720001");
    EXPECT_NE(Find<ListColumnsModel>(list, "QueryList")->text(back, u("DJID00")), u("0")) << "registered now";
    EXPECT_EQ(boxes.pending(), 0u);
}

// Takes the place of the real card window behind the interface: it opens nothing and notes the
// visit ids it was asked to show, so a test can tell one offer from none or several.
class RecordingCardio : public ICardioRegistration {
public:
    void ShowNewCard(DbId visitId, QWidget*) override { shown << visitId.toString(); }
    QStringList shown;
};

TEST_F(CardioCardTest, TheEncounterOffersTheCardOnlyWhenTheVisitNeedsIt)
{
    RecordingCardio cardio;
    patient(610002, "林小红", "女");
    visit(720002, 610002);
    diagnosis(720002, "J06.9", "急性上呼吸道感染");
    const struct {
        const char* on;
        qint64 visit;
        // With the setting off even the infarction visit 720001 gets no offer; with it on, 720001
        // does and the cold of 720002 does not.
        bool offered;
    } cases[] = {{"N", 720001, false}, {"Y", 720001, true}, {"Y", 720002, false}};
    for (const auto& c : cases) {
        cardio.shown.clear();
        WsParams.YS_SFXNXGJBDJ = QLatin1String(c.on) == QLatin1String("Y");
        OfferCardioRegistration(&cardio, db, DbId(c.visit), nullptr);
        EXPECT_EQ(cardio.shown, c.offered ? QStringList{QString::number(c.visit)} : QStringList{}) << c.on << c.visit;
    }
    storedCard(720001, "Tarnholm省", "清河市");
    cardio.shown.clear();
    // The setting is still on from the last case of the loop, so the stored card alone accounts
    // for the missing offer.
    OfferCardioRegistration(&cardio, db, DbId(720001), nullptr);
    EXPECT_TRUE(cardio.shown.isEmpty()) << "a visit with its card needs none";
    // Without an implementation of the interface the call must simply return.
    OfferCardioRegistration(nullptr, db, DbId(720002), nullptr);
    EXPECT_FALSE(db.inTransaction());
}

}  // namespace
