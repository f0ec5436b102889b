// The registration cancel ("门诊病人挂号退号") and change ("门诊病人挂号修改") windows driven as the
// doctor drives them: the lists as the main window opens them, the detail windows opened
// on a row, and what the patient's money and the registration look like afterwards.
#include "QueueFixture.h"
#include "common/WsParams.h"
#include "db/Parameter.h"
#include "core_ui/WindowServices.h"
#include "registration/RegistrationEditWindows.h"
#include "registration/RegistrationWindows.h"
#include "support/FindWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace queuetest;

// Drives the cancel and change windows for registrations through their widgets, then checks the
// boxes shown, whether the list stays open and what the database holds. openList() opens a list in
// an MDI area as the main window does, a query or card read fills it, and OkClick() leads to the
// detail window. Answers and dialog handlers have to be queued before the click that needs them,
// because the click runs the whole exchange before it returns. The tests share global parameters,
// which TearDown() resets.
class RegistrationEditWindowsTest : public QueueDb {
protected:
    void SetUp() override
    {
        QueueDb::SetUp();
        // The tests rely on exact boxes, sums and row counts, so charges, orders and fees of
        // earlier tests must be gone.
        for (const char* t : {"SF_BRFY00", "SF_FYMX00", "SF_JZB000", "SF_BRZHXX", "YF_MZCFMX", "YF_MZCF00",
                              "YJ_YW0000", "SF_GHLBFY", "SF_FJGHF0"})
            admin().exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
        // Category 1 costs 5 and category 2 costs 10; the amounts expected in the windows and
        // boxes come from these rows.
        admin().exec("INSERT INTO SF_GHLBFY (LBBH00, XMBH00, XMMC00, DJ0000, SL0000) VALUES (1, 1, '普通挂号费', 5, 1), "
                     "(2, 1, '专家挂号费', 10, 1)");
        // openList() asks for windows by class name, so they must be registered before any test
        // opens one.
        RegisterRegistrationWindows();
        // A global setting, put to a known value here so the tests do not depend on what ran
        // before.
        WsParams.SF_GHXGSFBRCZ = Yn::No;
        area = std::make_unique<QMdiArea>();
        area->resize(1400, 800);
        area->show();
    }
    void TearDown() override
    {
        // Drops the parameters a test may have loaded and then the settings cached from them;
        // otherwise a switch set by setParameter() would reach the next test. The area goes, with
        // the windows in it, before the base class cleans up.
        SysParameter.reset();
        LoadCachedSettings(nullptr);
        area.reset();
        QueueDb::TearDown();
    }
    // A registration of today in the clinic, registered by `registrar`, seen by `doctor`,
    // in state `state`, paid with one document of the amount in cash (kind "0") or from
    // the account (kind "1"); amount 0 leaves it without a charge.
    qint64 addRegistration(const QString& no, double paid, const QString& state = "2", int registrar = DrZhang,
                           int doctor = DrZhang, const QString& kind = "0", qint64 patient = FirstPatient)
    {
        const qint64 id = admin().scalar("SELECT nextval('SQ_SF_BRXXB0_GHID00')").toLongLong();
        // Name and record number are derived from the patient id: 400001 gives 病人1 and 0000000001.
        // An id has to lie above 400000 for this to make sense.
        admin().exec({"INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, LBBH00, THBZ00, GHRQ00, GHSJ00, GHLB00, GHLBMC, "
                     "GHKS00, JZKS00, JZYS00, JZYSXM, GHY000, GHYXM0, GHJE00, ZFJE00, XM0000, XB0000, CSRQ00, BRBLH0, "
                     "FBMC00, SFCZ00) VALUES (?, ?, ?, ?, ?, ?, '08:00:00', 1, '普通门诊', ?, ?, ?, '张医生', ?, '张医生', "
                     "?, ?, ?, '男', '19800101', ?, '自费', '0')",
                     {id, no, patient, kind, state, today(), Clinic, Clinic, doctor, registrar, paid, paid,
                      QStringLiteral("病人") + QString::number(patient - 400000),
                      QString::number(patient - 400000).rightJustified(10, u'0')}});
        // A free registration ends here with no charge document at all, which is different from a
        // document over 0.
        if (paid == 0)
            return id;
        const qint64 doc = admin().scalar("SELECT nextval('SQ_SF_BRJFB0_DJH000')").toLongLong();
        admin().exec({"INSERT INTO SF_BRFY00 (DJH000, BRID00, MZID00, MZH000, JFLBID, HJJE00, CXDJH0) "
                     "VALUES (?, ?, ?, ?, ?, ?, 0)",
                     {doc, patient, id, no, kind == QLatin1String("0") ? 0 : 1, paid}});
        admin().exec({"INSERT INTO SF_FYMX00 (DJH000, XH0000, XMMC00, HJJE00, SFJE00, ZFJE00) VALUES (?, 1, '普通门诊', ?, ?, ?)",
                     {doc, paid, paid, paid}});
        // Only cash gets a row in SF_JZB000; for a payment from the account the test sets the
        // balance itself.
        if (kind == QLatin1String("0"))
            admin().exec({"INSERT INTO SF_JZB000 (JZID00, MZID00, DJH000, ZFJE00) "
                         "VALUES (nextval('SQ_SF_JZB000_JZID00'), ?, ?, ?)",
                         {id, doc, paid}});
        return id;
    }
    // Writing the row is not enough, as the program works from cached settings: the parameter
    // object is built again and the cache filled from it. Rows inserted before the call are picked
    // up by the same reload.
    void setParameter(const char* name, const char* value)
    {
        admin().exec({"INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES (?, ?, '999')",
                     {QString::fromLatin1(name), QString::fromLatin1(value)}});
        SysParameter = std::make_unique<Tparameter>(admin(), QStringLiteral("8"));
        LoadCachedSettings(SysParameter.get());
    }
    // A NULL counts as 0.0, so a sum over no rows does not need a case of its own.
    double number(const char* sql, const QVariantList& values = {})
    {
        const QVariant v = admin().scalar({QString::fromUtf8(sql), values});
        return v.isNull() ? 0.0 : v.toString().toDouble();
    }
    // Trimmed text of a single value, empty for NULL.
    QString column(const char* sql, const QVariantList& values = {})
    {
        const QVariant v = admin().scalar({QString::fromUtf8(sql), values});
        return v.isNull() ? QString() : v.toString().trimmed();
    }
    // A list as the main window's command opens it: a new window given its mode.
    RegistrationEditList* openList(bool cancel)
    {
        const QString mode = cancel ? QStringLiteral("挂号退号") : QStringLiteral("挂号修改");
        // The mode is set in the callback handed to the opening call, since the same window class
        // serves as both lists.
        QWidget* w = ShowNewMdiWindow(area.get(), cancel ? QStringLiteral("TfrmMZSF_BRGH00_Edit00")
                                                         : QStringLiteral("TfrmMZYS_BRGH00_Edit00"),
                                      [mode](QWidget* w) { dynamic_cast<RegistrationModeWindow*>(w)->SetMode(mode); });
        // Lets events posted while opening be handled before a test looks at the widgets.
        QCoreApplication::processEvents();
        return dynamic_cast<RegistrationEditList*>(w);
    }
    // Numbers in the order of the rows, so comparing with a list also checks the sorting.
    static QStringList listed(const RegistrationEditList* w)
    {
        QStringList n;
        for (const auto& r : w->Rows())
            n << r.value("GHH000");
        return n;
    }
    // A closed window may be waiting for its deferred delete, which does not happen by itself
    // while a test runs, so that is carried out first. The pointer is only compared and never
    // followed, as the window may be gone by then.
    bool isOpen(RegistrationEditList* w)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QMdiSubWindow* s : area->subWindowList())
            if (s->widget() == w)
                return true;
        return false;
    }
    // The detail window is expected next: check runs on it, then its OK is clicked.
    void expectDetail(bool cancel, std::function<void(RegistrationEditDetail*)> check = {})
    {
        // The two modes open dialogs of different names, so the wrong one is not taken for the
        // right one. The check is captured by value, since the handler runs long after this
        // function has returned.
        dialogs.expect(cancel ? "frmMZSF_BRGH00_CANCEL" : "frmMZYS_BRGH00_CANCEL", [check](QWidget* d) {
            auto* detail = dynamic_cast<RegistrationEditDetail*>(d);
            if (!detail) {
                // ASSERT cannot be used here: it returns without a value, and this handler has to
                // return the dialog's result.
                ADD_FAILURE() << "no detail window";
                return int(QDialog::Rejected);
            }
            // An empty function counts as false, so callers with nothing to check leave the
            // argument out.
            if (check)
                check(detail);
            if (Find<QPushButton>(detail, "btnOK")->isEnabled())
                QTest::mouseClick(Find<QPushButton>(detail, "btnOK"), Qt::LeftButton);
            // Hands back the result the window set itself, so the list goes on just as it would
            // after a real click, be it accepted or refused.
            return detail->result();
        });
    }

    // Holds the windows opened by a test and has to outlive every pointer from openList() that is
    // still used.
    std::unique_ptr<QMdiArea> area;
};

TEST_F(RegistrationEditWindowsTest, TheCancelListHoldsOnlyTheDoctorsOwnRegistrationsStillStanding)
{
    addRegistration("900001", 5);
    // State '1' stands just as '2' does; only '0' is a cancelled registration.
    addRegistration("900002", 5, "1");
    addRegistration("900003", 5, "2", DrLi);            // another registrar
    addRegistration("900004", 5, "2", DrZhang, DrLi);   // another seeing doctor
    addRegistration("900005", 5, "0");                  // cancelled

    RegistrationEditList* w = openList(true);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QString("门诊病人挂号退号"));
    EXPECT_EQ(Find<QPushButton>(w, "btnOK")->text(), QString("退号(&Q)"));
    // Nothing is listed yet, so there is no row to cancel.
    EXPECT_FALSE(Find<QPushButton>(w, "btnOK")->isEnabled());
    QTest::mouseClick(Find<QPushButton>(w, "btnQuery"), Qt::LeftButton);
    EXPECT_EQ(listed(w), (QStringList{"900001", "900002"}));
    EXPECT_EQ(Find<QTableWidget>(w, "grid")->rowCount(), 2);
    EXPECT_EQ(Find<QTableWidget>(w, "grid")->item(0, 2)->text(), QString("病人1"));
    // The registration-number filter now holds the first row's number.
    EXPECT_EQ(Find<QLineEdit>(w, "edtGHH")->text(), QString("900001"));
    EXPECT_TRUE(Find<QPushButton>(w, "btnOK")->isEnabled());

    // Whatever the filters, another doctor's registration stays out.
    Find<QLineEdit>(w, "edtGHH")->setText("900003");
    Find<QLineEdit>(w, "edtGHH")->setFocus();
    QTest::keyClick(Find<QLineEdit>(w, "edtGHH"), Qt::Key_Return);
    EXPECT_TRUE(w->Rows().empty());
    EXPECT_FALSE(Find<QPushButton>(w, "btnOK")->isEnabled());
    // An empty result is told in a box, and OK goes off again along with the rows.
    EXPECT_EQ(boxes.expectOne(IMessageBoxes::Plain, "系统查找不到满足条件的挂号信息!").caption, "系统提示");
}

TEST_F(RegistrationEditWindowsTest, ACancelGivesBackWhatWasPaidAndASecondCancelIsRefused)
{
    const qint64 id = addRegistration("900011", 5);
    RegistrationEditList* first = openList(true);
    // Both lists read the row before anything is cancelled, so the second one keeps showing a
    // registration that no longer stands.
    RegistrationEditList* stale = openList(true);
    QTest::mouseClick(Find<QPushButton>(first, "btnQuery"), Qt::LeftButton);
    QTest::mouseClick(Find<QPushButton>(stale, "btnQuery"), Qt::LeftButton);
    ASSERT_EQ(listed(first), QStringList{"900011"});

    expectDetail(true, [](RegistrationEditDetail* d) {
        EXPECT_EQ(d->windowTitle(), QString("门诊病人挂号退号"));
        EXPECT_EQ(Find<QPushButton>(d, "btnOK")->text(), QString("退号(&Q)"));
        EXPECT_EQ(Find<QLineEdit>(d, "edtGHH")->text(), QString("900011"));
        EXPECT_EQ(Find<QLineEdit>(d, "edtXM")->text(), QString("病人1"));
        EXPECT_EQ(Find<QComboBox>(d, "cmbGHLB")->currentText(), QString("普通门诊"));
        EXPECT_EQ(Find<QLineEdit>(d, "edtGHKS")->text(), QString("内科"));
        EXPECT_EQ(Find<QLineEdit>(d, "edtYSXM")->text(), QString("张医生"));
        EXPECT_EQ(Find<QLineEdit>(d, "edtGHHJ")->text(), QString("5.00"));
        EXPECT_EQ(Find<QLineEdit>(d, "edtYGHF")->text(), QString("5.00"));
        // A cancel changes nothing but the state, so the category is shown but cannot be picked.
        EXPECT_FALSE(Find<QComboBox>(d, "cmbGHLB")->isEnabled());
        EXPECT_TRUE(Find<QLineEdit>(d, "edtBLH")->isReadOnly());
    });
    first->OkClick();
    EXPECT_EQ(boxes.expectOne(IMessageBoxes::Plain, "请退还病人的挂号现金支付金额:5.00元").caption, "提示");
    // A cancel that went through closes the list; a refused one leaves it open, as checked further
    // down.
    EXPECT_FALSE(isOpen(first));
    EXPECT_EQ(column("SELECT THBZ00 FROM SF_BRXXB0 WHERE GHID00 = ?", {id}), "0");
    EXPECT_DOUBLE_EQ(number("SELECT sum(ZFJE00) FROM SF_JZB000 WHERE MZID00 = ?", {id}), 0.0);
    EXPECT_FALSE(db.inTransaction());

    // The other list still shows the row; its cancel is refused and gives back nothing:
    // nothing is left charged, so the window's zero-fee rule stops it first ...
    expectDetail(true);
    stale->OkClick();
    EXPECT_EQ(boxes.expectOne(IMessageBoxes::Plain, "非法操作:原挂号费用为零的,变动后的新挂号费只能也为零!\n\r请重新输入正确数据!")
                  .caption,
              "非法操作");
    // ... and where the parameters let the fee class take a fee, the procedure refuses.
    admin().exec("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00) VALUES ('3', '自费') ON CONFLICT DO NOTHING");
    // Gathers the number of every fee class named 自费 into one comma-separated value, so the test
    // works whichever number that class has in the table.
    admin().exec("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) SELECT 'YS_GHFZCFZLXMDCFB', string_agg(FBBH00, ','), "
                 "'999' FROM BM_BRFBB0 WHERE FBMC00 = '自费'");
    // Comes after the insert above because its reload has to find both parameters.
    setParameter("SF_SFCGHSFDCZL", "Y");
    expectDetail(true);
    stale->OkClick();
    // The message joins the window's own text, which says that the request to cancel was made,
    // with the reason given by the procedure.
    const auto refused = boxes.expectDetail("退费失败，但已提出退号申请。该挂号已经退号！");
    EXPECT_EQ(refused.caption, "退号失败");
    EXPECT_TRUE(isOpen(stale));
    EXPECT_EQ(column("SELECT THBZ00 FROM SF_BRXXB0 WHERE GHID00 = ?", {id}), "0");
    // Refunds in all are still the 5 of the first cancel; the refused ones added nothing.
    EXPECT_DOUBLE_EQ(number("SELECT -sum(ZFJE00) FROM SF_JZB000 WHERE MZID00 = ? AND ZFJE00 < 0", {id}), 5.0);
    EXPECT_FALSE(db.inTransaction());

    // A fresh list no longer holds it.
    RegistrationEditList* again = openList(true);
    // Searching by the number rules out that the row is missing because of some other filter.
    Find<QLineEdit>(again, "edtGHH")->setText("900011");
    QTest::mouseClick(Find<QPushButton>(again, "btnQuery"), Qt::LeftButton);
    EXPECT_TRUE(again->Rows().empty());
    boxes.expectOne(IMessageBoxes::Plain, "系统查找不到满足条件的挂号信息!");
}

TEST_F(RegistrationEditWindowsTest, UnbilledOrdersAreVoidedOnlyWhenTheDoctorAgrees)
{
    const qint64 id = addRegistration("900021", 5);
    // One unbilled order of each sort, a request in state '1' and a prescription in state '0', so
    // the window has two questions to ask.
    admin().exec("INSERT INTO YJ_YW0000 (YJDJH0, ZYHGHH, MZZYBZ, ZLXMID, SL0000, XMZT00) VALUES "
                 "('R21', '900021', '0', 5, 1, '1')");
    admin().exec("INSERT INTO YF_MZCF00 (CFLSH0, YFBMBH, GHH000, CFZT00, CFZJE0) VALUES ('C21', 1, '900021', '0', 3)");
    RegistrationEditList* w = openList(true);
    QTest::mouseClick(Find<QPushButton>(w, "btnQuery"), Qt::LeftButton);

    // No to the prescriptions: nothing is written, the requests stay too.
    boxes.answer(IMessageBoxes::Yes);
    // Answers are used in the order they were queued: Yes for the requests, then No for the
    // prescriptions.
    boxes.answer(IMessageBoxes::No);
    dialogs.expect("frmMZSF_BRGH00_CANCEL", [](QWidget* d) {
        QTest::mouseClick(Find<QPushButton>(d, "btnOK"), Qt::LeftButton);
        return static_cast<QDialog*>(d)->result();
    });
    w->OkClick();
    auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "该挂号含有未记帐的医技单，是否作废？");
    EXPECT_EQ(shown[0].caption, "作废确认");
    EXPECT_EQ(shown[1].text, "该挂号含有未记帐的处方单，是否作废？");
    // The Yes to the first question was not acted on at once. Both answers are collected before
    // anything is written, so one No leaves both orders and the registration as they were.
    EXPECT_EQ(column("SELECT XMZT00 FROM YJ_YW0000 WHERE YJDJH0 = 'R21'"), "1");
    EXPECT_EQ(column("SELECT CFZT00 FROM YF_MZCF00 WHERE CFLSH0 = 'C21'"), "0");
    EXPECT_EQ(column("SELECT THBZ00 FROM SF_BRXXB0 WHERE GHID00 = ?", {id}), "2");
    EXPECT_TRUE(isOpen(w));

    // The same window is used again, which shows that the refusal left it in working order.
    boxes.answer(IMessageBoxes::Yes);
    boxes.answer(IMessageBoxes::Yes);
    expectDetail(true);
    w->OkClick();
    EXPECT_EQ(boxes.take().size(), 3u);  // two questions, the refund
    // Now both are voided, the request as '6' and the prescription as '3', and the registration is
    // cancelled after them.
    EXPECT_EQ(column("SELECT XMZT00 FROM YJ_YW0000 WHERE YJDJH0 = 'R21'"), "6");
    EXPECT_EQ(column("SELECT CFZT00 FROM YF_MZCF00 WHERE CFLSH0 = 'C21'"), "3");
    EXPECT_EQ(column("SELECT THBZ00 FROM SF_BRXXB0 WHERE GHID00 = ?", {id}), "0");
}

TEST_F(RegistrationEditWindowsTest, TheCancelOfAnotherRegistrarsOrDispensedVisitIsRefused)
{
    addRegistration("900031", 5);
    // Drugs of state '1' with 2 units handed out and none returned.
    admin().exec("INSERT INTO YF_MZCF00 (CFLSH0, YFBMBH, GHH000, CFZT00, CFZJE0) VALUES ('C31', 1, '900031', '1', 3)");
    admin().exec("INSERT INTO YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPZSL0) VALUES (31, 'C31', 77, 2)");
    RegistrationEditList* w = openList(true);
    QTest::mouseClick(Find<QPushButton>(w, "btnQuery"), Qt::LeftButton);
    dialogs.expect("frmMZSF_BRGH00_CANCEL", [](QWidget* d) {
        QTest::mouseClick(Find<QPushButton>(d, "btnOK"), Qt::LeftButton);
        return static_cast<QDialog*>(d)->result();
    });
    // The list lets this row through and the detail window opens; the refusal comes at its OK,
    // before anything is written.
    w->OkClick();
    boxes.expectOne(IMessageBoxes::Warning, "有处方未退药，不能退号!");
    EXPECT_EQ(column("SELECT THBZ00 FROM SF_BRXXB0 WHERE trim(GHH000) = '900031'"), "2");

    // The registrar changed since the list was read: the list refuses at OK.
    admin().exec({"UPDATE SF_BRXXB0 SET GHY000 = ? WHERE trim(GHH000) = '900031'", {DrLi}});
    // No detail window is expected this time: the list checks the registrar again at OK and does
    // not rely on the row it read earlier.
    w->OkClick();
    boxes.expectOne(IMessageBoxes::Plain, "该挂号不能退号!");
}

TEST_F(RegistrationEditWindowsTest, AnAccountRegistrationNeedsThePatientsCard)
{
    addRegistration("900041", 5, "2", DrZhang, DrZhang, "1");
    // 95 is what is left of 100 after the fee of 5, so the cancel has to bring it back to 100.
    admin().exec({"INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, KYJE00, SFDJ00) VALUES (?, 1, 95, 95, '0')",
                 {FirstPatient}});
    RegistrationEditList* w = openList(true);
    QTest::mouseClick(Find<QPushButton>(w, "btnQuery"), Qt::LeftButton);
    // Without the card an account registration is not listed at all, so the cancel cannot be
    // started from it.
    EXPECT_EQ(boxes.expectOne(IMessageBoxes::Plain, "请输入就诊卡后,再进行本操作!").caption, "提示");
    EXPECT_TRUE(w->Rows().empty());
    EXPECT_FALSE(Find<QPushButton>(w, "btnOK")->isEnabled());

    // The card read fills the card edit and lists the registration.
    w->SetCardNoReader([](QString& card) {
        card = "1100001400001";
        return true;
    });
    // Leaves the card as the filter, without a registration number narrowing the search.
    Find<QLineEdit>(w, "edtGHH")->clear();
    QTest::mouseClick(Find<QPushButton>(w, "btnReadCard"), Qt::LeftButton);
    EXPECT_EQ(Find<QLineEdit>(w, "edtKH")->text(), QString("1100001400001"));
    ASSERT_EQ(listed(w), QStringList{"900041"});
    expectDetail(true);
    w->OkClick();
    EXPECT_EQ(boxes.pending(), 0u);  // no cash to give back: the account takes it
    EXPECT_DOUBLE_EQ(number("SELECT ZYE000 FROM SF_BRZHXX WHERE BRID00 = ?", {FirstPatient}), 100.0);

    // An unknown card is told and lists nothing.
    RegistrationEditList* other = openList(true);
    other->SetCardNoReader([](QString& card) {
        card = "NOSUCHCARD";
        return true;
    });
    QTest::mouseClick(Find<QPushButton>(other, "btnReadCard"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Warning, "在数据库中不存在此IC卡,请入库登记！");
    // The number of a card that is not known is not left in the edit, where the next query would
    // use it.
    EXPECT_TRUE(Find<QLineEdit>(other, "edtKH")->text().isEmpty());
}

TEST_F(RegistrationEditWindowsTest, AChangeChargesTheNewCategoryAndTellsTheCashToCollect)
{
    const qint64 id = addRegistration("900051", 5);
    // Gives the registration a patient type of its own, so the test can tell whether the window
    // shows and keeps it or falls back to another entry.
    admin().exec({"UPDATE SF_BRXXB0 SET HZLBMC = '老年' WHERE GHID00 = ?", {id}});
    RegistrationEditList* w = openList(false);
    EXPECT_EQ(w->windowTitle(), QString("门诊病人挂号修改"));
    EXPECT_EQ(Find<QPushButton>(w, "btnOK")->text(), QString("改号(&Q)"));
    // The change list has no search by number and no query button; a registration gets into it
    // through the card.
    EXPECT_TRUE(Find<QLineEdit>(w, "edtGHH")->isHidden());
    EXPECT_TRUE(Find<QPushButton>(w, "btnQuery")->isHidden());
    // This reader returns the patient id along with the card number, where the one of the cancel
    // list gives only the card.
    w->SetPatientCardReader([](QString& card, QString& patient) {
        card = "1100001400001";
        patient = "400001";
        return true;
    });
    QTest::mouseClick(Find<QPushButton>(w, "btnReadCard"), Qt::LeftButton);
    EXPECT_EQ(Find<QLineEdit>(w, "edtXM")->text(), QString("病人1"));
    ASSERT_EQ(listed(w), QStringList{"900051"});

    expectDetail(false, [](RegistrationEditDetail* d) {
        EXPECT_EQ(Find<QPushButton>(d, "btnOK")->text(), QString("改号(&Q)"));
        EXPECT_EQ(Find<QLineEdit>(d, "edtYGHF")->text(), QString("5"));
        EXPECT_EQ(Find<QComboBox>(d, "cmbYXJB")->currentText(), QString("老年"));  // its own, not the list's first
        EXPECT_FALSE(Find<QLineEdit>(d, "edtXM")->isEnabled());
        // In a change only the category is open here, while the name stays locked.
        EXPECT_TRUE(Find<QComboBox>(d, "cmbGHLB")->isEnabled());
        // The ASSERT is allowed in this function as it returns nothing; on failure it leaves only
        // the check, and the handler still goes on to click OK.
        ASSERT_EQ(Find<QComboBox>(d, "cmbGHLB")->count(), 2);
        // Picking the category works out the new fee at once: from 5 to 10.00, while the old fee
        // stays beside it.
        Find<QComboBox>(d, "cmbGHLB")->setCurrentText("专家门诊");
        EXPECT_EQ(Find<QLineEdit>(d, "edtGHHJ")->text(), QString("10.00"));
    });
    w->OkClick();
    auto shown = boxes.take();
    // First the success, then the cash to collect, 10 − 5 = 5.00.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "改号成功！");
    EXPECT_EQ(shown[1].text, "请向病人补收现金金额: 5.00元");
    EXPECT_EQ(shown[1].caption, "收款提示");
    EXPECT_FALSE(isOpen(w));
    EXPECT_EQ(column("SELECT GHLBMC FROM SF_BRXXB0 WHERE GHID00 = ?", {id}), "专家门诊");
    EXPECT_EQ(column("SELECT HZLBMC FROM SF_BRXXB0 WHERE GHID00 = ?", {id}), "老年");
    // The rows are 5, −5 and 10, so the cash kept is the new fee and not 15.
    EXPECT_DOUBLE_EQ(number("SELECT sum(ZFJE00) FROM SF_JZB000 WHERE MZID00 = ?", {id}), 10.0);
    EXPECT_FALSE(db.inTransaction());
}

// The change list's card: the patient's name and sex from the request routines; a card
// of no patient is told as invalid, and a patient they refuse is told in the detail box
// with the filters emptied, as the card shown before is no longer the patient listed.
TEST_F(RegistrationEditWindowsTest, TheChangeListsCardReadTellsAnInvalidOrUnknownPatientAndEmptiesTheFilters)
{
    addRegistration("900061", 5);
    RegistrationEditList* w = openList(false);
    const struct {
        const char* patient;
        bool boxed;  // one box shown
        // The kind of box expected; −1 goes with the detail box, and the value is not looked at
        // when no box is expected.
        int kind;
        const char* told;
        const char* name;
    } cases[] = {
        {"400001", false, 0, "", "病人1"},
        {"0", true, IMessageBoxes::Warning, "无效卡", ""},
        {"499999", true, -1, "病人\"499999\"不存在", ""},
    };
    // The order counts: the valid card comes first and fills the name, so the empty edits
    // afterwards show that they were cleared and not just never filled.
    for (const auto& c : cases) {
        // Capturing the case by reference is enough, as each round sets a new reader before its
        // own click.
        w->SetPatientCardReader([&c](QString& card, QString& patient) {
            card = "1100001400001";
            patient = QString::fromLatin1(c.patient);
            return true;
        });
        QTest::mouseClick(Find<QPushButton>(w, "btnReadCard"), Qt::LeftButton);
        const auto shown = boxes.take();
        if (!c.boxed) {
            // Looks at the first box only if there is one, since the message is built from an
            // empty list when the check passes wrongly.
            EXPECT_TRUE(shown.empty()) << c.patient << ": " << (shown.empty() ? "" : shown[0].text.toStdString());
        } else {
            ASSERT_EQ(shown.size(), 1u) << c.patient;
            EXPECT_EQ(shown[0].kind, c.kind) << c.patient;
            // Text and details are searched together, because a detail box may carry the reason in
            // either part.
            EXPECT_TRUE((shown[0].text + shown[0].details).contains(QString::fromUtf8(c.told)))
                << c.patient << ": " << shown[0].text.toStdString();
        }
        EXPECT_EQ(Find<QLineEdit>(w, "edtXM")->text(), QString::fromUtf8(c.name)) << c.patient;
        if (c.kind == -1) {
            EXPECT_TRUE(Find<QLineEdit>(w, "edtBLH")->text().isEmpty());
            EXPECT_TRUE(Find<QLineEdit>(w, "edtXB")->text().isEmpty());
        }
        EXPECT_FALSE(db.inTransaction()) << c.patient;
    }
}

TEST_F(RegistrationEditWindowsTest, AChangeOfAFreeRegistrationOrOfACashInsuranceOneIsRefused)
{
    // Paid 0, so the registration has no charge document and the change must not create one.
    const qint64 id = addRegistration("900061", 0);
    RegistrationEditList* w = openList(false);
    w->SetPatientCardReader([](QString& card, QString& patient) {
        card = "1100001400001";
        patient = "400001";
        return true;
    });
    QTest::mouseClick(Find<QPushButton>(w, "btnReadCard"), Qt::LeftButton);
    ASSERT_EQ(listed(w), QStringList{"900061"});
    dialogs.expect("frmMZYS_BRGH00_CANCEL", [](QWidget* d) {
        auto* detail = static_cast<RegistrationEditDetail*>(d);
        QTest::mouseClick(Find<QPushButton>(detail, "btnOK"), Qt::LeftButton);
        return detail->result();
    });
    // The detail window opens with its category untouched, and its OK is refused by the zero-fee
    // rule.
    w->OkClick();
    const auto refused = boxes.expectOne(IMessageBoxes::Plain, "非法操作:原挂号费用为零的,变动后的新挂号费只能也为零!\n\r请重新输入正确数据!");
    EXPECT_EQ(refused.caption, "非法操作");
    // The refusal keeps the list open, which the second half of the test goes on to use.
    EXPECT_TRUE(isOpen(w));
    EXPECT_DOUBLE_EQ(number("SELECT count(*) FROM SF_BRFY00 WHERE trim(MZH000) = '900061'"), 0.0);

    // An insurance number on the registration makes it count as an insurance patient's.
    admin().exec({"UPDATE SF_BRXXB0 SET YBGHH0 = 'YB1' WHERE GHID00 = ?", {id}});
    // Reads the card again so the list holds the row with the insurance number just written.
    QTest::mouseClick(Find<QPushButton>(w, "btnReadCard"), Qt::LeftButton);
    // No detail window is queued: this refusal comes from the list itself, before one is opened.
    w->OkClick();
    EXPECT_EQ(boxes.expectOne(IMessageBoxes::Plain,
                              "您所选择的病人是是现金医保病人，不能直接修改医保病人的挂号信息,请先退号后再重新挂号！")
                  .caption,
              "程序入口不对");
}

}  // namespace
