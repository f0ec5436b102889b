// The infectious-disease patient lists offscreen, driven through their toolbar and filter
// panel against the test database: which visits each choice lists, the summary's counts,
// the warnings of 登记 and 浏览, and the report card they open.
#include "CardFixture.h"
#include "support/FindWidget.h"
#include "db/DataModule.h"
#include "core_ui/ModalDialogs.h"
#include "core_ui/WindowRegistry.h"
#include "public_health/InfectiousLists.h"
#include "public_health/ListColumnsModel.h"
#include "public_health/PublicHealthWindows.h"
#include "public_health/TfrmCR_CRBDJ0.h"
#include "public_health/TfrmCR_CRBRXX.h"
#include "widgets/DataGrids.h"
#include "widgets/GridFilter.h"
#include "widgets/InputEditBDE.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace {

// SetUp lays out four visits of today that differ in one respect each, so the names listed tell
// which filter let them through. The helpers names and shown read the window opened last, so open
// has to come before them.
class InfectiousListTest : public CardFixture {
protected:
    void SetUp() override
    {
        CardFixture::SetUp();
        // The department may exist already; the conflict clause keeps the insert from failing
        // then.
        given(u("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, BMXZ00) VALUES (102, '外科', '1') ON CONFLICT DO NOTHING"));
        patient(610001, "陈晓明");
        patient(610002, "林小红", "女");
        patient(610003, "王大海");
        patient(610004, "赵一");
        // 710001: tuberculosis, no card; 710002: hepatitis B with a card; 710003: a cold,
        // not notifiable; 710004: measles in another department.
        visit(710001, 610001);
        visit(710002, 610002);
        visit(710003, 610003);
        visitIn(710004, 610004, 102);
        diagnosis(710001, "A15.0", "肺结核");
        diagnosis(710002, "B16.9", "乙型病毒性肝炎");
        diagnosis(710003, "J06.9", "急性上呼吸道感染");
        diagnosis(710004, "B05.9", "麻疹");
        // The id is kept in card because the later updates and the attached card refer to it.
        card = storedCard(710002, 610002, "乙型病毒性肝炎", u("K0002"), serverDay());
        // The report date of today lets the hospital list find the card by report date, and doctor
        // 1002 is the one its reporting-doctor filter is tried with.
        given(u("UPDATE YS_CRBDJ0 SET TKRQ00=?, TKYS00=1002, HZXM00='林小红' WHERE DJID00=?"), {serverDay(), card});
        // The attached card holds the code 1 in YXSJ00, which the bottom grid must show as a text,
        // and a plain figure in ALT000, which it shows as stored.
        given(u("INSERT INTO YS_CRBFK0 (FKID00, DJID00, CRBBS0, YXSJ00, ALT000) VALUES (1, ?, '1', '1', '80')"), {card});
    }
    void TearDown() override
    {
        // The window works on db and module.Report, so it is destroyed before the base fixture is
        // torn down.
        delete window.data();
        // Objects given to deleteLater go only when their DeferredDelete event is delivered. No
        // event loop runs here, so the events are sent by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        given(u("DELETE FROM YS_CRBFK0"));
        CardFixture::TearDown();
    }
    // Doctor, time and SFCZ00 are fixed, and only the department varies. The 1 in SFCZ00 is what
    // the hospital list shows as 复诊.
    void visitIn(qint64 ghid, qint64 brid, int dept)
    {
        given(u("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHRQ00, JZRQ00, JZSJ00, JZKS00, JZYS00, JZYSXM, SFCZ00)"
                " VALUES (?, ?, ?, ?, ?, '09:30:00', ?, 1003, '王强', '1')"),
              {ghid, QString::number(ghid), brid, serverDay(), serverDay(), dept});
    }
    // Opening a window destroys the one before it, so a reference from an earlier call must not be
    // used afterwards. Activating the window matters offscreen: without an active window setFocus
    // gives no widget the keyboard focus that the typing tests need.
    TfrmCR_CRBRXX& open(bool hospital)
    {
        delete window.data();
        window = hospital ? new TfrmCR_QYCRBRXX(db, module.Report) : new TfrmCR_CRBRXX(db, module.Report);
        window->show();
        QApplication::setActiveWindow(window);
        return *window;
    }
    // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so the
    // signal is emitted here to run the same handlers. A missing text fails the ASSERT but ends
    // only this helper.
    void choose(QComboBox* c, const char* text)
    {
        const int i = c->findText(u(text));
        ASSERT_GE(i, 0) << text;
        c->setCurrentIndex(i);
        emit c->activated(i);
    }
    // The names of the list, in its order.
    QStringList names()
    {
        QStringList out;
        QAbstractItemModel* m = Find<TDBGridEh>(window, "DBGridEh1")->model();
        // The column is looked up by field name, so the helper does not depend on the order of the
        // columns.
        const int col = Find<ListColumnsModel>(window, "qryAccouche")->columnOf(u("BRXM00"));
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, col).data().toString();
        return out;
    }
    // Gives the display text, after codes have been turned into words: an unconfirmed card reads
    // 否, whatever the table holds.
    QString shown(int row, const char* field)
    {
        QAbstractItemModel* m = Find<TDBGridEh>(window, "DBGridEh1")->model();
        return m->index(row, Find<ListColumnsModel>(window, "qryAccouche")->columnOf(u(field))).data().toString();
    }

    qint64 card = 0;
    // A QPointer turns null when the window is destroyed, so deleting through it twice does no
    // harm.
    QPointer<TfrmCR_CRBRXX> window;
};

// One window runs through successive filters, each starting from the state the step before left.
// The expected names therefore depend on the order of the steps.
TEST_F(InfectiousListTest, DepartmentListShowsTheNotifiableVisitsOfTheLoginDepartment)
{
    auto& w = open(false);
    EXPECT_EQ(s(w.windowTitle()), "传染病病人信息浏览");
    EXPECT_EQ(Find<QComboBox>(&w, "EcbSFDJ")->count(), 3) << "no 非传染病病人 while YS_YQBGBZSFKYXG is Y";
    EXPECT_EQ(s(Find<QComboBox>(&w, "EcmbSFQR")->currentText()), "未确认");
    EXPECT_EQ(Find<QDateEdit>(&w, "DTPFrom")->date().daysTo(Find<QDateEdit>(&w, "DTPEnd")->date()), 30);

    Find<QToolButton>(&w, "btnQuery")->click();
    // The first name has no card at all, yet the filter stands at 未确认: a visit without a card
    // counts as unconfirmed.
    EXPECT_EQ(names(), (QStringList{u("陈晓明"), u("林小红")})) << "the cold and the other department stay out";
    EXPECT_EQ(s(Find<QLabel>(&w, "SB0")->text()), "记录数:2");
    EXPECT_EQ(s(shown(1, "SFQR00")), "否");
    EXPECT_EQ(s(shown(1, "CRBLB0")), "甲类");

    choose(Find<QComboBox>(&w, "EcbSFDJ"), "已登记");
    Find<QToolButton>(&w, "btnQuery")->click();
    EXPECT_EQ(names(), QStringList{u("林小红")});
    // The current row's hepatitis-B attached card fills the bottom grid.
    ASSERT_EQ(Find<ListColumnsModel>(&w, "qryCRBFK")->rowCount(), 1);
    EXPECT_EQ(s(Find<ListColumnsModel>(&w, "qryCRBFK")->text(0, u("YXSJ00"))), "6个月内（包括6个月）由阴性转为阳性");
    EXPECT_EQ(s(Find<ListColumnsModel>(&w, "qryCRBFK")->text(0, u("ALT000"))), "80");

    // The card is confirmed directly in the table, so the same filter has to lose it and the
    // opposite one has to find it.
    given(u("UPDATE YS_CRBDJ0 SET SFQR00='Y' WHERE DJID00=?"), {card});
    Find<QToolButton>(&w, "btnQuery")->click();
    EXPECT_TRUE(names().isEmpty()) << "未确认 leaves the confirmed card out";
    // The enumerator serves as the box's index, so the order of the box's items has to match the
    // enumeration.
    Find<QComboBox>(&w, "EcmbSFQR")->setCurrentIndex(ConfirmYes);
    Find<QToolButton>(&w, "btnQuery")->click();
    EXPECT_EQ(names(), QStringList{u("林小红")});

    // A registration number typed with a quote is only a value.
    choose(Find<QComboBox>(&w, "EcbSFDJ"), "全部");
    Find<QComboBox>(&w, "EcmbSFQR")->setCurrentIndex(ConfirmAll);
    // If the text were spliced into the query, the part after the quote would be true for every
    // row and the list would fill up.
    Find<QLineEdit>(&w, "EditGHH")->setText(u(" 710001' or '1'='1 "));
    Find<QToolButton>(&w, "btnQuery")->click();
    EXPECT_TRUE(names().isEmpty());
    // The blanks around the number must be trimmed for the visit to be found.
    Find<QLineEdit>(&w, "EditGHH")->setText(u(" 710001 "));
    Find<QToolButton>(&w, "btnQuery")->click();
    EXPECT_EQ(names(), QStringList{u("陈晓明")});

    // Only the doctor's own visits when YS_BYSXSCRB is Y: the login is doctor 1001.
    given(u("UPDATE SF_BRXXB0 SET JZYS00=1002 WHERE GHID00=710001"));
    // The number typed before would otherwise still narrow the list to the very visit that is
    // expected to vanish.
    Find<QLineEdit>(&w, "EditGHH")->clear();
    // Set with the window already open: the parameter has to be read at each query, not once at
    // creation.
    WsParams.YS_BYSXSCRB = true;
    Find<QToolButton>(&w, "btnQuery")->click();
    EXPECT_EQ(names(), QStringList{u("林小红")});
    EXPECT_EQ(boxes.pending(), 0u);
}

TEST_F(InfectiousListTest, NotInfectiousChoiceListsTheUnregisteredOtherDiagnoses)
{
    // The parameter is set before the window opens because the number of choices, 4 here against 3
    // with it on, is checked right after opening.
    WsParams.YS_YQBGBZSFKYXG = false;
    auto& w = open(false);
    ASSERT_EQ(Find<QComboBox>(&w, "EcbSFDJ")->count(), 4);
    choose(Find<QComboBox>(&w, "EcbSFDJ"), "非传染病病人");
    // A visit without a notifiable disease has no card to confirm, so the confirmation filter is
    // locked at ConfirmNo while this choice stands.
    EXPECT_FALSE(Find<QComboBox>(&w, "EcmbSFQR")->isEnabled());
    EXPECT_EQ(Find<QComboBox>(&w, "EcmbSFQR")->currentIndex(), int(ConfirmNo));
    Find<QToolButton>(&w, "btnQuery")->click();
    EXPECT_EQ(names(), QStringList{u("王大海")});
    choose(Find<QComboBox>(&w, "EcbSFDJ"), "全部");
    // Leaving the choice must unlock the filter again.
    EXPECT_TRUE(Find<QComboBox>(&w, "EcmbSFQR")->isEnabled());
    Find<QComboBox>(&w, "EcmbSFQR")->setCurrentIndex(ConfirmAll);
    Find<QToolButton>(&w, "btnQuery")->click();
    // 全部 means registered and unregistered notifiable visits together; the cold still stays out.
    EXPECT_EQ(names(), (QStringList{u("陈晓明"), u("林小红")}));
}

TEST_F(InfectiousListTest, SummaryCountsEachDiseaseAndTotalsLast)
{
    // The visit with the cold gets tuberculosis as a second diagnosis, so that disease has two
    // unregistered cases and the cold itself adds no line.
    diagnosis(710003, "A15.0", "肺结核");
    auto& w = open(false);
    Find<QComboBox>(&w, "EcmbSFQR")->setCurrentIndex(ConfirmAll);
    Find<QToolButton>(&w, "btn1")->click();
    EXPECT_FALSE(Find<TDBGridEh>(&w, "DBGridEh1")->isVisible());
    EXPECT_TRUE(Find<TDBGridEh>(&w, "DBGridEh_HZ")->isVisible());
    ListColumnsModel* m = Find<ListColumnsModel>(&w, "qry_HZ");
    // Two diseases and the total line. Measles is missing because its visit belongs to department
    // 102.
    ASSERT_EQ(m->rowCount(), 3);
    EXPECT_EQ(s(Find<QLabel>(&w, "SB0")->text()), "记录数:3");
    // Each line must add up: unregistered plus registered gives all. The total takes 0 + 2
    // unregistered and 1 + 0 registered, which makes 3.
    const struct {
        const char* name;
        const char* unregistered;
        const char* registered;
        const char* all;
    } rows[] = {{"乙型病毒性肝炎", "0", "1", "1"}, {"肺结核", "2", "0", "2"}, {"合计", "2", "1", "3"}};
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(s(m->text(r, u("JBMC00"))), rows[r].name) << r;
        EXPECT_EQ(s(m->text(r, u("WDJRC0"))), rows[r].unregistered) << r;
        EXPECT_EQ(s(m->text(r, u("YDJRC0"))), rows[r].registered) << r;
        EXPECT_EQ(s(m->text(r, u("CRBRC0"))), rows[r].all) << r;
        // The unconfirmed count takes in visits without a card too, so for tuberculosis it is 2
        // although no card exists.
        EXPECT_EQ(m->text(r, u("WQRRC0")), m->text(r, u("CRBRC0"))) << "no card is confirmed";
    }
    // 登记 acts only on the list.
    Find<QToolButton>(&w, "BtnAdd")->click();
    Find<QToolButton>(&w, "btnQuery")->click();
    EXPECT_TRUE(Find<TDBGridEh>(&w, "DBGridEh1")->isVisible());
    // Covers the 登记 pressed while the summary was showing: it has to stay silent, whereas over a
    // list without a chosen row it warns.
    EXPECT_EQ(boxes.pending(), 0u);
}

// Follows the two buttons through their refusals and then through both ways of opening the card.
// Row 0 is the visit without a card and row 1 the one with it, until the last step reorders them.
TEST_F(InfectiousListTest, RegisterAndBrowseOpenTheCardAndComeBackToTheVisit)
{
    // Registered before any button is pressed, since the later steps expect the card's window to
    // open under its name.
    RegisterPublicHealthWindows();
    auto& w = open(false);
    // No query has run yet, so there is no current row to register.
    Find<QToolButton>(&w, "BtnAdd")->click();
    boxes.expectOne(IMessageBoxes::Warning, u("还未选择病人！"));

    Find<QComboBox>(&w, "EcmbSFQR")->setCurrentIndex(ConfirmAll);
    Find<QToolButton>(&w, "btnQuery")->click();
    ASSERT_EQ(names(), (QStringList{u("陈晓明"), u("林小红")}));
    Find<TDBGridEh>(&w, "DBGridEh1")->setCurrentIndex(Find<TDBGridEh>(&w, "DBGridEh1")->model()->index(1, 0));
    Find<QToolButton>(&w, "BtnAdd")->click();
    boxes.expectOne(IMessageBoxes::Warning, u("该病人已经登记完成，如果要修改请选择浏览"));
    Find<TDBGridEh>(&w, "DBGridEh1")->setCurrentIndex(Find<TDBGridEh>(&w, "DBGridEh1")->model()->index(0, 0));
    Find<QToolButton>(&w, "BtnEdit")->click();
    boxes.expectOne(IMessageBoxes::Warning, u("该病人还未登记，如果要登记请选择登记！"));

    // 浏览 of the registered visit: the card shows that card, browsing.
    Find<TDBGridEh>(&w, "DBGridEh1")->setCurrentIndex(Find<TDBGridEh>(&w, "DBGridEh1")->model()->index(1, 0));
    bool browsing = false;
    // The handler is set before the click because it runs while the click is still being handled,
    // in place of a person at the dialog. Inside it only EXPECT can be used: ASSERT returns
    // without a value, which a lambda returning int does not allow.
    dialogs.expect(u("frmCR_CRBDJ0"), [&](QWidget* d) {
        auto* c = qobject_cast<ReportCardWindow*>(d);
        EXPECT_NE(c, nullptr);
        if (c) {
            EXPECT_EQ(s(Find<TInputEditBDE>(c, "EdtJBMC")->text()), "乙型病毒性肝炎");
            // State 2 is entry; for browsing it is enough that the state is another one.
            browsing = c->CardEditState != 2;
        }
        return 0;
    });
    Find<QToolButton>(&w, "BtnEdit")->click();
    EXPECT_TRUE(browsing);

    // 登记 of the unregistered visit after that browse opens the card for entry; the
    // card stored meanwhile shows in the list read again, the cursor on that visit.
    Find<TDBGridEh>(&w, "DBGridEh1")->setCurrentIndex(Find<TDBGridEh>(&w, "DBGridEh1")->model()->index(0, 0));
    bool editing = false;
    dialogs.expect(u("frmCR_CRBDJ0"), [&](QWidget* d) {
        if (auto* c = qobject_cast<ReportCardWindow*>(d)) {
            EXPECT_EQ(s(Find<TInputEditBDE>(c, "EdtJBMC")->text()), "肺结核");
            editing = c->CardEditState == 2;
        }
        // Stands for the user saving the card: the row is written while the dialog is open, so
        // only a fresh read of the list can show it.
        const qint64 id = storedCard(710001, 610001, "肺结核", u("K0001"), serverDay(), false, serverDay(-1));
        // Yesterday's diagnosis date puts this visit behind the other one, so it moves from row 0
        // to row 1. A cursor that merely kept its row number would end on the wrong visit.
        given(u("UPDATE YS_CRBDJ0 SET ZDRQ00=? WHERE DJID00=?"), {serverDay(-1), id});
        return 0;
    });
    Find<QToolButton>(&w, "BtnAdd")->click();
    EXPECT_TRUE(editing);
    // The earlier browse was of 710002, so the id must have been renewed for this opening.
    EXPECT_EQ(s(w.CardVisitId()), "710001");
    ASSERT_EQ(names(), (QStringList{u("林小红"), u("陈晓明")})) << "newest diagnosis first";
    EXPECT_EQ(w.CurrentListRow(), 1);
    EXPECT_EQ(s(Find<ListColumnsModel>(&w, "qryAccouche")->text(1, u("SFDJ00"))), "已登记");
    EXPECT_EQ(boxes.pending(), 0u);
}

// Exercises the hospital list's own filters, which it adds to those of the department list, and
// the database setting that its read changes for a moment.
TEST_F(InfectiousListTest, HospitalListFiltersByReportDateOrEveryPatient)
{
    auto& w = open(true);
    EXPECT_EQ(s(w.windowTitle()), "全院传染病病人信息浏览");
    EXPECT_TRUE(Find<QRadioButton>(&w, "rb_BGRQ")->isChecked());
    ASSERT_EQ(Find<QComboBox>(&w, "EcbSFDJ")->count(), 4);
    Find<QComboBox>(&w, "EcmbSFQR")->setCurrentIndex(ConfirmAll);

    // By report date: only the reported card.
    Find<QToolButton>(&w, "btnQuery")->click();
    // The visits of tuberculosis and measles have no card, hence no report date to be found by.
    EXPECT_EQ(names(), QStringList{u("林小红")});
    // By visit date: the notifiable visits of every department, with 初诊/复诊.
    Find<QRadioButton>(&w, "rb_JZRQ")->setChecked(true);
    EXPECT_FALSE(Find<QRadioButton>(&w, "rb_BGRQ")->isChecked());
    Find<QToolButton>(&w, "btnQuery")->click();
    EXPECT_EQ(names().size(), 3);
    EXPECT_TRUE(names().contains(u("赵一")));
    const int measles = int(names().indexOf(u("赵一")));
    EXPECT_EQ(s(shown(measles, "SFCZ00")), "复诊");
    // The list reads through the Report session. A transaction left open there would also keep the
    // changed setting alive for whatever runs next.
    EXPECT_FALSE(module.Report.inTransaction()) << "the list's read has ended";
    EXPECT_EQ(s(module.Report.scalar("select current_setting('random_page_cost')").toString()), "4")
        << "its look-ups' price was only for the read";
    {
        // A read that fails takes the price back too.
        InfectiousFilter broken;
        broken.hospital = true;
        broken.from = broken.to = QDate::currentDate();
        // A name where the visits hold department numbers: the read is expected to throw, which
        // tests the way out through an error.
        broken.department = QStringLiteral("内科");
        EXPECT_THROW(ReadInfectiousList(module.Report, broken), DbError);
        EXPECT_EQ(s(module.Report.scalar("select current_setting('random_page_cost')").toString()), "4");
    }

    // A reporting doctor chosen: the card he reported; typed but not chosen: nobody.
    Find<TInputEditBDE>(&w, "IEdtYS")->setFocus();
    // The first digit goes to the edit field and opens the hint window, which then takes over the
    // typing.
    QTest::keyPress(Find<TInputEditBDE>(&w, "IEdtYS"), '1');
    // The release goes to whichever widget has the focus by now, since opening the hint can have
    // moved it.
    QTest::keyRelease(QApplication::focusWidget(), '1');
    QCoreApplication::processEvents();
    TfrmdisplayinputBDE* hint = Find<TInputEditBDE>(&w, "IEdtYS")->hintWindow();
    ASSERT_TRUE(hint->isVisible());
    // With the 1 typed before, the search reads 1002 and leaves a single doctor.
    QTest::keyClicks(hint->SearchEdit(), u("002"));
    ASSERT_EQ(hint->rowCount(), 1);
    QTest::keyClick(hint->SearchEdit(), Qt::Key_Return);
    QCoreApplication::processEvents();
    // Value 4 of the chosen row is the staff number, the same 1002 that SetUp wrote on the card as
    // its reporter.
    ASSERT_EQ(s(Find<TInputEditBDE>(&w, "IEdtYS")->SelectedValues.value(4)), "1002") << s(Find<TInputEditBDE>(&w, "IEdtYS")->text());
    Find<QToolButton>(&w, "btnQuery")->click();
    EXPECT_EQ(names(), QStringList{u("林小红")});
    Find<TInputEditBDE>(&w, "IEdtYS")->setFocus();
    // Delete has to drop the chosen values as well as the text, otherwise the old doctor would go
    // on filtering unseen.
    QTest::keyClick(Find<TInputEditBDE>(&w, "IEdtYS"), Qt::Key_Delete);
    EXPECT_TRUE(Find<TInputEditBDE>(&w, "IEdtYS")->SelectedValues.isEmpty());
    // setText fills the field without choosing a row. Such a text must match nobody instead of
    // being ignored, which would list everyone.
    Find<TInputEditBDE>(&w, "IEdtYS")->setText(u("李"));
    Find<QToolButton>(&w, "btnQuery")->click();
    EXPECT_TRUE(names().isEmpty());

    // 所有病人 ignores status, confirmation and person and goes by visit date.
    Find<QRadioButton>(&w, "rb_BGRQ")->setChecked(true);
    // No card is confirmed, so if this filter were still obeyed the list would be empty instead of
    // holding all four visits.
    Find<QComboBox>(&w, "EcmbSFQR")->setCurrentIndex(ConfirmYes);
    choose(Find<QComboBox>(&w, "EcbSFDJ"), "所有病人");
    EXPECT_TRUE(Find<QRadioButton>(&w, "rb_JZRQ")->isChecked());
    Find<QToolButton>(&w, "btnQuery")->click();
    EXPECT_EQ(names().size(), 4) << "the cold too";
    EXPECT_EQ(boxes.pending(), 0u);
}

// The diagnosis correction typed over the hospital list: a letter in the 修正诊断 column
// opens the disease lookup there, the choice fills name and code, Enter stores them on
// the visit's registration and moves on; elsewhere a letter opens nothing.
TEST_F(InfectiousListTest, HospitalListStoresTheCorrectedDiagnosisTypedOverTheList)
{
    auto& w = open(true);
    Find<QRadioButton>(&w, "rb_JZRQ")->setChecked(true);
    Find<QComboBox>(&w, "EcmbSFQR")->setCurrentIndex(ConfirmAll);
    Find<QToolButton>(&w, "btnQuery")->click();
    const int row = int(names().indexOf(u("陈晓明")));
    ASSERT_GE(row, 0);
    // The correction column is named by its number in the grid, and with no column hidden that
    // equals the model's number.
    const int correction = w.CorrectionColumn();
    ASSERT_EQ(correction, Find<ListColumnsModel>(&w, "qryAccouche")->columnOf(u("XZZDMC")));

    // A letter in another column is not a correction.
    Find<TDBGridEh>(&w, "DBGridEh1")->setFocus();
    Find<TDBGridEh>(&w, "DBGridEh1")->setCurrentIndex(Find<TDBGridEh>(&w, "DBGridEh1")->model()->index(row, 0));
    QTest::keyClick(Find<TDBGridEh>(&w, "DBGridEh1"), Qt::Key_F);
    EXPECT_FALSE(Find<TInputEditBDE>(&w, "EditZDMC")->isVisible());

    Find<TDBGridEh>(&w, "DBGridEh1")->setCurrentIndex(Find<TDBGridEh>(&w, "DBGridEh1")->model()->index(row, correction));
    QTest::keyClick(Find<TDBGridEh>(&w, "DBGridEh1"), Qt::Key_F);
    ASSERT_TRUE(Find<TInputEditBDE>(&w, "EditZDMC")->isVisible());
    // The hint window appears only once the pending events have been handled.
    QCoreApplication::processEvents();
    TfrmdisplayinputBDE* hint = Find<TInputEditBDE>(&w, "EditZDMC")->hintWindow();
    ASSERT_TRUE(hint && hint->isVisible());
    EXPECT_EQ(s(hint->SearchEdit()->text()), "f") << "the typed letter searches";
    EXPECT_TRUE(Find<TInputEditBDE>(&w, "EditZDMC")->isVisible()) << "the editor stays over the cell while the hint is open";
    // Together with the first letter the search is fjh, the pinyin initials of the disease, and
    // one entry is left.
    QTest::keyClicks(hint->SearchEdit(), u("jh"));
    ASSERT_EQ(hint->rowCount(), 1);
    QTest::keyClick(hint->SearchEdit(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_FALSE(Find<TInputEditBDE>(&w, "EditZDMC")->isVisible());
    EXPECT_EQ(s(shown(row, "XZZDMC")), "肺结核");
    EXPECT_EQ(s(shown(row, "XZZDID")), "A15.0");
    // The cursor must still be in the correction cell, because the Enter that stores the choice
    // goes to the grid.
    EXPECT_EQ(Find<TDBGridEh>(&w, "DBGridEh1")->currentIndex().column(), correction);
    // Qt treats a null and an empty string as equal, so the comparison holds whether the column
    // was null or blank.
    EXPECT_EQ(cell(u("SELECT coalesce(XZZDMC, '') FROM SF_BRXXB0 WHERE GHID00=710001")), QString())
        << "nothing stored before Enter in the list";

    // The first Enter only took the entry from the hint; this second one, in the list, writes to
    // the database.
    QTest::keyClick(Find<TDBGridEh>(&w, "DBGridEh1"), Qt::Key_Return);
    EXPECT_EQ(s(cell(u("SELECT XZZDID || ' ' || XZZDMC FROM SF_BRXXB0 WHERE GHID00=710001"))), "A15.0 肺结核");
    EXPECT_EQ(cell(u("SELECT count(*) FROM SF_BRXXB0 WHERE XZZDID IS NOT NULL")), u("1")) << "only that visit";
    // The place of the visit in the list is not fixed here. On the last row there is nothing to
    // move down to, so the check applies only when a row follows.
    if (row + 1 < Find<TDBGridEh>(&w, "DBGridEh1")->model()->rowCount()) {
        EXPECT_EQ(Find<TDBGridEh>(&w, "DBGridEh1")->currentIndex().row(), row + 1);
    }
    EXPECT_EQ(Find<TDBGridEh>(&w, "DBGridEh1")->currentIndex().column(), correction);
    // Read again, the list shows what was stored.
    Find<QToolButton>(&w, "btnQuery")->click();
    EXPECT_EQ(s(shown(int(names().indexOf(u("陈晓明"))), "XZZDMC")), "肺结核");
    EXPECT_EQ(boxes.pending(), 0u);
}

// A correction is the visit's: typed over one of its diagnosis rows, every row of the visit
// shows it once Enter has stored it.
TEST_F(InfectiousListTest, ACorrectionShowsOnEveryRowOfItsVisit)
{
    // A second diagnosis gives the visit a second row in the list, under the same patient name.
    diagnosis(710001, "B16.9", "乙型病毒性肝炎");
    auto& w = open(true);
    Find<QRadioButton>(&w, "rb_JZRQ")->setChecked(true);
    Find<QComboBox>(&w, "EcmbSFQR")->setCurrentIndex(ConfirmAll);
    Find<QToolButton>(&w, "btnQuery")->click();
    const QStringList listed = names();
    // The first and last places of the name find both rows, because no other visit in the fixture
    // has this patient.
    const int first = int(listed.indexOf(u("陈晓明")));
    const int second = int(listed.lastIndexOf(u("陈晓明")));
    ASSERT_GE(first, 0);
    ASSERT_NE(first, second) << "two diagnoses of the visit, two rows";
    const int correction = w.CorrectionColumn();
    Find<TDBGridEh>(&w, "DBGridEh1")->setFocus();
    Find<TDBGridEh>(&w, "DBGridEh1")->setCurrentIndex(Find<TDBGridEh>(&w, "DBGridEh1")->model()->index(first, correction));
    QTest::keyClick(Find<TDBGridEh>(&w, "DBGridEh1"), Qt::Key_F);
    QCoreApplication::processEvents();
    TfrmdisplayinputBDE* hint = Find<TInputEditBDE>(&w, "EditZDMC")->hintWindow();
    ASSERT_TRUE(hint && hint->isVisible());
    QTest::keyClicks(hint->SearchEdit(), u("jh"));
    QTest::keyClick(hint->SearchEdit(), Qt::Key_Return);
    QCoreApplication::processEvents();
    QTest::keyClick(Find<TDBGridEh>(&w, "DBGridEh1"), Qt::Key_Return);
    EXPECT_EQ(s(cell(u("SELECT XZZDMC FROM SF_BRXXB0 WHERE GHID00=710001"))), "肺结核");
    EXPECT_EQ(s(shown(first, "XZZDMC")), "肺结核");
    // Only the first row was typed over. Both rows belong to registration 710001, where the
    // correction is stored once, so both have to follow it.
    EXPECT_EQ(s(shown(second, "XZZDMC")), "肺结核") << "the visit's other row, without a new query";
    EXPECT_EQ(s(shown(second, "XZZDID")), "A15.0");
    EXPECT_EQ(boxes.pending(), 0u);
}

// 选项 hides a column and keeps the choice for the employee's next list; with the
// correction column hidden no key opens the editor.
TEST_F(InfectiousListTest, HospitalListKeepsTheChosenColumns)
{
    // Saved column choices outlive the window, so leftovers of an earlier run are removed before
    // the first list opens.
    given(u("DELETE FROM XT_ZDYLXS WHERE CTMC00 = 'frmCR_QYCRBRXX'"));
    auto& w = open(true);
    ASSERT_TRUE(Find<QToolButton>(&w, "BtnSelect"));
    // Acts as the user in the options dialog: it marks one entry among the shown columns and moves
    // it out. The handler refers to local variables and is therefore taken away again right after
    // the click.
    SetModalHandler([&](QWidget*) {
        QListWidget* chosen = Find<TDBgridEhAgent>(&w, "DBgridEhAgent1")->chosenList();
        // Every entry is set, not just the wanted one, so that a selection already there is not
        // moved along with it.
        for (int i = 0; i < chosen->count(); ++i)
            chosen->item(i)->setSelected(chosen->item(i)->text() == u("修正诊断"));
        Find<TDBgridEhAgent>(&w, "DBgridEhAgent1")->MoveLeft();
        return int(QDialog::Accepted);
    });
    Find<QToolButton>(&w, "BtnSelect")->click();
    SetModalHandler({});
    // With the column hidden there is no correction column, and -1 says so.
    EXPECT_EQ(w.CorrectionColumn(), -1);
    EXPECT_NE(cell(u("SELECT count(*) FROM XT_ZDYLXS WHERE CTMC00 = 'frmCR_QYCRBRXX'")), u("0"));

    Find<QRadioButton>(&w, "rb_JZRQ")->setChecked(true);
    Find<QComboBox>(&w, "EcmbSFQR")->setCurrentIndex(ConfirmAll);
    Find<QToolButton>(&w, "btnQuery")->click();
    ASSERT_GT(Find<TDBGridEh>(&w, "DBGridEh1")->model()->rowCount(), 0);
    Find<TDBGridEh>(&w, "DBGridEh1")->setFocus();
    // The model keeps its column when the grid hides it, so the hidden cell can still be made
    // current. The letter must open nothing even there.
    Find<TDBGridEh>(&w, "DBGridEh1")->setCurrentIndex(Find<TDBGridEh>(&w, "DBGridEh1")->model()->index(0, Find<ListColumnsModel>(&w, "qryAccouche")->columnOf(u("XZZDMC"))));
    QTest::keyClick(Find<TDBGridEh>(&w, "DBGridEh1"), Qt::Key_F);
    EXPECT_FALSE(Find<TInputEditBDE>(&w, "EditZDMC")->isVisible());

    // From here on w refers to a destroyed window, so only next is used.
    auto& next = open(true);
    EXPECT_TRUE(Find<TDBGridEh>(&next, "DBGridEh1")->isColumnHidden(Find<ListColumnsModel>(&next, "qryAccouche")->columnOf(u("XZZDMC"))));
    EXPECT_FALSE(Find<TDBGridEh>(&next, "DBGridEh1")->isColumnHidden(Find<ListColumnsModel>(&next, "qryAccouche")->columnOf(u("BRXM00"))));
    // Opens the department list in place of the hospital list, so next must not be used after it.
    EXPECT_EQ(open(false).findChild<QToolButton*>(u("BtnSelect")), nullptr) << "the department list has no column chooser";
    // The saved choice is removed so that later tests find the correction column shown.
    given(u("DELETE FROM XT_ZDYLXS WHERE CTMC00 = 'frmCR_QYCRBRXX'"));
}

}  // namespace
