// The TCM dialogs after a prescription's save: the syndrome-differentiation service and
// the syndrome diagnoses the drugs of a western/patent prescription point to. The visit,
// its prescription and its diagnoses are committed as the save left them; the dialog
// writes in a unit of work of its own.
#include "DiagnosisFixture.h"
#include "common/WsParams.h"
#include "db/Parameter.h"
#include "core_ui/ModalDialogs.h"
#include "record/TcmSyndromeDialogs.h"
#include "record/TcmSyndromes.h"
#include "db/DbError.h"
#include "support/FindWidget.h"
#include "widgets/CachedRowsModel.h"
#include "widgets/DictGrid.h"
#include "widgets/InputControls.h"
#include "widgets/InputEditBDE.h"

#include <QHeaderView>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

namespace {

// Runs the syndrome service functions and the two dialogs against one committed visit, 900001, and
// then reads back what the database holds. Small helpers add drugs, recorded syndromes and
// parameters, each committing its rows. A dialog test registers its handler before RunModal, since
// the handler acts while the modal call is blocking, and checks the stored syndromes once it has
// returned. Committed rows outlive a test, so TearDown deletes them.
class TcmSyndromeTest : public DiagnosisFixture {
protected:
    void SetUp() override
    {
        DiagnosisFixture::SetUp();
        db.exec("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHRQ00) VALUES (900001, '900001', 300001, '20260101')");
        db.commit();
        // System '8' is the same one parameter() writes its rows for. The cached settings are
        // loaded from this object, so it has to be made first.
        SysParameter = std::make_unique<Tparameter>(db, QStringLiteral("8"));
        LoadCachedSettings(SysParameter.get());
    }
    void TearDown() override
    {
        DiagnosisFixture::TearDown();
        // The deletes have no condition: whatever these five tables contain is removed, not just
        // the rows of visit 900001.
        for (const char* t : {"YS_BRZDXX", "YS_CFMX00", "SF_BRXXB0", "XT_XTCS00", "YJ_YW0000"})
            db.exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
        db.commit();
    }
    // A saved prescription of the visit with these drugs.
    void prescription(std::initializer_list<int> drugs)
    {
        // Ids start at 1 on each call and every row belongs to C0001, so a test calls this once
        // with all its drugs.
        int id = 1;
        for (int d : drugs)
            db.exec({"INSERT INTO YS_CFMX00 (CFID00, CFLSH0, YPNM00) VALUES (?, 'C0001', ?)", {id++, d}});
        db.commit();
    }
    // SFXYZD '0' with ZZDBZ0 '2' is the pair syndromes() selects by. Doctor and department stay
    // NULL, which lets a test tell this row from one written by the dialog.
    void recorded(const char* code, const char* name)
    {
        db.exec({"INSERT INTO YS_BRZDXX (ZDXXID, GHID00, GHH000, SFXYZD, ZZDBZ0, ICD900, ZDMC00) VALUES "
                "(nextval('SQ_YS_BRZDXX_ZDXXID'), 900001, '900001', '0', '2', ?, ?)",
                {QString::fromLatin1(code), QString::fromUtf8(name)}});
        db.commit();
    }
    // The parameter object and the cached settings are rebuilt after the commit, so the new row
    // takes effect. Call it before the code that is to see the value.
    void parameter(const char* name, const char* value)
    {
        db.exec({"INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES (?, ?, '8')",
                {QString::fromLatin1(name), QString::fromLatin1(value)}});
        db.commit();
        SysParameter = std::make_unique<Tparameter>(db, QStringLiteral("8"));
        LoadCachedSettings(SysParameter.get());
    }
    // The visit's syndrome rows: code, name, doctor.
    std::string syndromes()
    {
        // Gives code:name:doctor:department for each row, in order of code and separated by
        // blanks. The inner coalesce calls matter: in PostgreSQL a NULL joined with || makes the
        // whole entry NULL, and string_agg would leave the row out. The outer one turns no rows
        // into an empty string.
        return db.scalar("SELECT coalesce(string_agg(trim(ICD900) || ':' || ZDMC00 || ':' || coalesce(JZYSXM, '') || ':' || "
                         "coalesce(JZKS00::text, ''), ' ' ORDER BY ICD900), '') FROM YS_BRZDXX WHERE GHID00=900001 AND "
                         "SFXYZD='0' AND ZZDBZ0='2'")
            .toString()
            .toStdString();
    }
    static QStringList column(QTableView* grid, int c)
    {
        QStringList out;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            out << grid->model()->index(r, c).data().toString();
        return out;
    }
    // The rectangle of the cell is in viewport coordinates, so the click is sent to the viewport
    // and not to the table itself.
    static void clickCell(QTableView* grid, int row, int column)
    {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, column)).center());
    }
    // Rows written by this doctor end in 张明:101 in syndromes().
    SyndromeWriter doctor() { return {1001, QStringLiteral("张明"), 101}; }
};

// The chosen service is requested and executed by the doctor's department in one unit of
// its own: a priced service is charged to the patient's deposit on a charge document; one
// of no price is executed with no charge number; a refused execution (no deposit account)
// keeps nothing of the request and says why.
TEST_F(TcmSyndromeTest, TheServiceIsRequestedAndExecutedTogetherAndARefusalKeepsNothing)
{
    db.exec("INSERT INTO BM_YGBM00 (YGBH00, ZWXM00) VALUES (76201, '赵医生')");
    db.exec("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, SFJE00, JSXM00) VALUES (76201, '中医辨证论治费', 10, '0')");
    // Ties service 880001 to the charge item of price 10. No such link is made for 880003, which
    // serves as the service without a price.
    db.exec("INSERT INTO XT_ZLSFGX (ZLXMID, SFXMID, MZZYBZ) VALUES (880001, 76201, '2')");
    db.commit();
    // Runs however the test ends, also after an exception. The rows hanging on a request are found
    // through YJ_YW0000, so they are deleted before it.
    const auto cleanup = qScopeGuard([this] {
        for (const char* sql : {"DELETE FROM YJ_YWZXJL WHERE YJDJH0 IN (SELECT YJDJH0 FROM YJ_YW0000 WHERE ZYGHID = 900001)",
                                "DELETE FROM YJ_YWJJ00 WHERE YJDJH0 IN (SELECT YJDJH0 FROM YJ_YW0000 WHERE ZYGHID = 900001)",
                                "DELETE FROM YJ_YWMX00 WHERE YJDJH0 IN (SELECT YJDJH0 FROM YJ_YW0000 WHERE ZYGHID = 900001)",
                                "DELETE FROM YJ_YW0000 WHERE ZYGHID = 900001", "DELETE FROM SF_BRFY00 WHERE BRID00 = 300001",
                                "DELETE FROM SF_BRZHXX WHERE BRID00 = 300001", "DELETE FROM XT_ZLSFGX WHERE SFXMID = 76201",
                                "DELETE FROM BM_YYSFXM WHERE SFXMID = 76201", "DELETE FROM BM_YGBM00 WHERE YGBH00 = 76201"})
            db.exec(QString::fromLatin1(sql));
        db.commit();
    });
    SyndromeServiceOrder order;
    order.GHID00 = DbId(900001);
    order.BRID00 = DbId(300001);
    order.empNo = 76201;
    order.userCode = QStringLiteral("76201");
    order.deptNo = 101;
    // One entry for each request: service, status, amount, whether it has a charge number, and how
    // many charge rows carry that number. COALESCE makes a missing charge number count as 0, hence
    // false.
    const auto requests = [this] {
        return db.scalar("SELECT coalesce(string_agg(ZLXMID || ':' || XMZT00 || ':' || ZJE000 || ':' || "
                         "(COALESCE(SFDJH0, 0) <> 0) || ':' || (SELECT count(*) FROM SF_BRFY00 f WHERE f.DJH000 = "
                         "y.SFDJH0), ' ' ORDER BY YJDJH0), '') FROM YJ_YW0000 y WHERE ZYGHID = 900001")
            .toString()
            .toStdString();
    };

    order.ZLXMID = QStringLiteral("880001");
    try {
        RequestSyndromeService(db, order);
        // Reached only when nothing was thrown, which would mean the service was executed although
        // the patient has no deposit account.
        ADD_FAILURE() << "executed without a deposit account";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("病人没有门诊预交金账户"))) << e.text().toStdString();
    }
    // The refusal must also end the unit, or the next request would start inside a transaction
    // left open.
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(requests(), "") << "the request went with its refused execution";

    // The account that was missing above, with a balance of 100.
    db.exec("INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, KYJE00, YBZHYE, TYJE00, SFDJ00) VALUES (300001, 1, 100, 100, 0, 0, '0')");
    db.commit();
    EXPECT_FALSE(RequestSyndromeService(db, order).isEmpty());
    order.ZLXMID = QStringLiteral("880003");
    EXPECT_FALSE(RequestSyndromeService(db, order).isEmpty());
    // 880001 cost 10.00 and has a charge number with one charge row; 880003 reached the same
    // status 3 at 0.00 with neither.
    EXPECT_EQ(requests(), "880001:3:10.00:true:1 880003:3:0.00:false:0");
    // 100 less the 10 of the first service; the second took nothing.
    EXPECT_EQ(db.scalar("SELECT (ZYE000::numeric(12,2))::text FROM SF_BRZHXX WHERE BRID00 = 300001").toString().toStdString(), "90.00");
}

TEST_F(TcmSyndromeTest, ServiceChoiceProposesTheRegistrationClassDefault)
{
    // Set before the dialog is built, as the dialog proposes its default from the registration
    // class.
    WsParams.DefaultGhlbBh = 2;
    TFrmYS_ZYBZLZ d(db);
    dialogs.expect(QStringLiteral("FrmYS_ZYBZLZ"), [&](QWidget*) {
        EXPECT_EQ(d.windowTitle().toStdString(), "选择中医辨证论治");
        EXPECT_EQ(Find<TExpandComboBox>(&d, "EComboTSBZ")->count(), 4) << "an empty entry and the three services";
        EXPECT_EQ(Find<TExpandComboBox>(&d, "EComboTSBZ")->currentText().toStdString(), "中医体质辨识") << "the last default of class 2";
        // Return in the box is enough to accept the proposed entry; no button is pressed.
        QTest::keyClick(Find<TExpandComboBox>(&d, "EComboTSBZ"), Qt::Key_Return);
        return d.result();
    });
    EXPECT_EQ(RunModal(&d), int(QDialog::Accepted));
    EXPECT_EQ(d.ChosenSyndromeItem().toStdString(), "880003");

    WsParams.DefaultGhlbBh = 3;
    TFrmYS_ZYBZLZ none(db);
    dialogs.expect(QStringLiteral("FrmYS_ZYBZLZ"), [&](QWidget*) {
        // Accepting with the empty entry is allowed and yields an empty code, which tells the
        // caller that no service was chosen.
        EXPECT_EQ(Find<TExpandComboBox>(&none, "EComboTSBZ")->currentIndex(), 0) << "no default of class 3: the empty entry";
        QTest::mouseClick(Find<QPushButton>(&none, "BtnOK"), Qt::LeftButton);
        return none.result();
    });
    EXPECT_EQ(RunModal(&none), int(QDialog::Accepted));
    EXPECT_TRUE(none.ChosenSyndromeItem().isEmpty());
}

TEST_F(TcmSyndromeTest, ServiceIsOfferedOnceAVisitAndNotToExemptClasses)
{
    EXPECT_FALSE(SyndromeServiceOffered(db, DbId(900001), QStringLiteral("1"))) << "YS_XZZYBZLZ off";
    WsParams.YS_XZZYBZLZ = true;
    EXPECT_TRUE(SyndromeServiceOffered(db, DbId(900001), QStringLiteral("1")));
    // A comma-separated list of registration classes: 1 is in it and is refused, 2 is not and is
    // still offered.
    parameter("YS_TDGHLBBSZYBZF", "3,1");
    EXPECT_FALSE(SyndromeServiceOffered(db, DbId(900001), QStringLiteral("1")));
    EXPECT_TRUE(SyndromeServiceOffered(db, DbId(900001), QStringLiteral("2")));
    // An uncharged request is enough to count as the visit's service.
    db.exec("INSERT INTO YJ_YW0000 (YJDJH0, ZLXMID, MZZYBZ, ZYGHID, SL0000) VALUES (1, 880001, '0', 900001, 1)");
    db.commit();
    EXPECT_FALSE(SyndromeServiceOffered(db, DbId(900001), QStringLiteral("2"))) << "the visit has it";
    // The first row stays in place. The offer returns because a row of quantity -1 now names it in
    // CXDJH0.
    db.exec("INSERT INTO YJ_YW0000 (YJDJH0, ZLXMID, MZZYBZ, ZYGHID, SL0000, CXDJH0) VALUES (2, 880001, '0', 900001, -1, 1)");
    db.commit();
    EXPECT_TRUE(SyndromeServiceOffered(db, DbId(900001), QStringLiteral("2"))) << "it was cancelled";
}

// The drugs' syndromes are offered; closing without a tick is refused; the ticked one is
// written for the visit by the doctor.
TEST_F(TcmSyndromeTest, ATickedSyndromeIsWrittenAndNoChoiceNoClosing)
{
    // Going by the rows expected here and in the later tests, 2001 points to ZZ002 and 2006 to
    // ZZ001. 1001 adds no row, so three drugs give two.
    prescription({2001, 2006, 1001});
    EXPECT_TRUE(PrescriptionWantsSyndromes(db, QStringLiteral("C0001")));
    TFrm_ZYZXLZDXZ d(db, doctor());
    // Visit and prescription are handed over before RunModal, because the handler expects the
    // lists to be filled when the dialog shows.
    d.VisitId = DbId(900001);
    d.PrescriptionNo = QStringLiteral("C0001");
    dialogs.expect(QStringLiteral("Frm_ZYZXLZDXZ"), [&](QWidget*) {
        EXPECT_EQ(column(Find<QTableView>(&d, "DBGridEH_select"), 1).join(u' ').toStdString(), "ZZ001 ZZ002");
        EXPECT_EQ(column(Find<QTableView>(&d, "DBGridEH_select"), 2).join(u' ').toStdString(), "感冒清热颗粒 连花清瘟胶囊");
        // The test passes only the visit id; the registration number is found from the visit.
        EXPECT_EQ(d.Choice().RegistrationNo.trimmed().toStdString(), "900001");
        QTest::mouseClick(Find<QPushButton>(&d, "btn_close"), Qt::LeftButton);
        boxes.expectOne(IMessageBoxes::Information, QStringLiteral("请选择上面列表里面具体的中医证型类诊断后再操作！"));
        EXPECT_TRUE(d.isVisible()) << "nothing chosen: it stays";
        // Row 1 is ZZ002, the one syndrome expected in the database afterwards. The click falls on
        // column 3, away from the check box.
        clickCell(Find<QTableView>(&d, "DBGridEH_select"), 1, 3);  // a click on the row ticks it
        EXPECT_EQ(Find<QTableView>(&d, "DBGridEH_select")->model()->index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QTest::mouseClick(Find<QPushButton>(&d, "btn_ok"), Qt::LeftButton);
        return d.result();
    });
    EXPECT_EQ(RunModal(&d), int(QDialog::Accepted));
    EXPECT_EQ(syndromes(), "ZZ002:风热犯表证:张明:101");
    EXPECT_TRUE(d.Choice().Saved);
}

// A ticked syndrome the database refuses to store (here the doctor's department does not
// fit its column) is told in the detail box and counts as nothing written: the dialog
// stays open for the required choice and the visit has no syndrome.
TEST_F(TcmSyndromeTest, ARefusedSyndromeRowIsToldAndCountsAsNothingWritten)
{
    prescription({2001});
    // Only the department differs from doctor(): 1234567 is the value the column cannot take, so
    // the dialog works normally up to the insert.
    TFrm_ZYZXLZDXZ d(db, {1001, QStringLiteral("张明"), 1234567});
    d.VisitId = DbId(900001);
    d.PrescriptionNo = QStringLiteral("C0001");
    dialogs.expect(QStringLiteral("Frm_ZYZXLZDXZ"), [&](QWidget*) {
        clickCell(Find<QTableView>(&d, "DBGridEH_select"), 0, 3);
        QTest::mouseClick(Find<QPushButton>(&d, "btn_ok"), Qt::LeftButton);
        const auto shown = boxes.take();
        EXPECT_EQ(shown.size(), 1u);
        // The expectation above does not stop the handler, so an empty list must not be indexed.
        if (!shown.empty()) {
            EXPECT_EQ(shown[0].kind, -1) << "the detail box";
            EXPECT_EQ(shown[0].text.toStdString(), "根据选择诊断的插入诊断信息失败，请及时走病历界面编辑!");
        }
        EXPECT_TRUE(d.isVisible()) << "nothing stored: it stays";
        EXPECT_FALSE(d.Choice().Saved);
        // The dialog is still open at this point, so the handler supplies the result that ends the
        // modal run.
        return int(QDialog::Rejected);
    });
    RunModal(&d);
    EXPECT_EQ(syndromes(), "");
    // The failed insert must not leave its transaction open on the shared session.
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(TcmSyndromeTest, RecordedSyndromesComeTickedAndAreNeverWrittenTwice)
{
    // Both drugs point to ZZ002, which is already recorded. The grid has a row for each drug, so
    // one recorded syndrome ticks two rows and colours both blue.
    prescription({2001, 2002});
    recorded("ZZ002", "风热犯表证");
    TFrm_ZYZXLZDXZ d(db, doctor());
    d.VisitId = DbId(900001);
    d.PrescriptionNo = QStringLiteral("C0001");
    dialogs.expect(QStringLiteral("Frm_ZYZXLZDXZ"), [&](QWidget*) {
        EXPECT_EQ(column(Find<QTableView>(&d, "DBGridEH_select"), 2).join(u' ').toStdString(), "板蓝根颗粒 连花清瘟胶囊")
            << "two drugs of one syndrome: one row each";
        for (int r = 0; r < 2; ++r) {
            EXPECT_EQ(Find<QTableView>(&d, "DBGridEH_select")->model()->index(r, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
            EXPECT_EQ(Find<QTableView>(&d, "DBGridEH_select")->model()->index(r, 1).data(Qt::ForegroundRole).value<QBrush>().color(),
                      QColor(Qt::blue));
        }
        // Closing works without a click on any row, in contrast to the visit that has no syndrome
        // yet.
        QTest::mouseClick(Find<QPushButton>(&d, "btn_close"), Qt::LeftButton);
        return d.result();
    });
    RunModal(&d);
    // The empty doctor and department show that this is still the row inserted by recorded(); one
    // written by the dialog would carry 张明:101.
    EXPECT_EQ(syndromes(), "ZZ002:风热犯表证::") << "no choice required, nothing written again";
}

TEST_F(TcmSyndromeTest, TheTitleTicksAllAndOneSyndromeOfTwoDrugsIsWrittenOnce)
{
    // Three rows but two syndromes, since 2001 and 2002 share ZZ002. Ticking all of them must
    // still write ZZ002 once.
    prescription({2001, 2002, 2006});
    TFrm_ZYZXLZDXZ d(db, doctor());
    d.VisitId = DbId(900001);
    d.PrescriptionNo = QStringLiteral("C0001");
    dialogs.expect(QStringLiteral("Frm_ZYZXLZDXZ"), [&](QWidget*) {
        // The title names what the next click will do: after ticking all it reads 全弃, after
        // clearing 全选. The third click ticks everything again, so OK has rows to write.
        d.DBGridEH_selectTitleClick(0);
        EXPECT_EQ(Find<QTableView>(&d, "DBGridEH_select")->model()->headerData(0, Qt::Horizontal).toString().toStdString(), "全弃");
        d.DBGridEH_selectTitleClick(0);
        EXPECT_EQ(Find<QTableView>(&d, "DBGridEH_select")->model()->headerData(0, Qt::Horizontal).toString().toStdString(), "全选");
        EXPECT_EQ(Find<QTableView>(&d, "DBGridEH_select")->model()->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        d.DBGridEH_selectTitleClick(0);
        QTest::mouseClick(Find<QPushButton>(&d, "btn_ok"), Qt::LeftButton);
        return d.result();
    });
    RunModal(&d);
    EXPECT_EQ(syndromes(), "ZZ001:风寒束表证:张明:101 ZZ002:风热犯表证:张明:101");
}

// With YS_CYCFBCSSFYXBXZZYZXZD "Y" any syndrome of the visit lets the dialog close; the
// recorded grid deletes (Alt+D) and changes rows by the syndrome lookup.
TEST_F(TcmSyndromeTest, RecordedRowsAreEditedAndAnySyndromeLetsItClose)
{
    parameter("YS_CYCFBCSSFYXBXZZYZXZD", "Y");
    // 2006 points to ZZ001, which is never ticked here. Its absence from the final rows shows that
    // the dialog closed without that choice.
    prescription({2006});
    recorded("ZZ003", "肝阳上亢证");
    TFrm_ZYZXLZDXZ d(db, doctor());
    d.VisitId = DbId(900001);
    d.PrescriptionNo = QStringLiteral("C0001");
    dialogs.expect(QStringLiteral("Frm_ZYZXLZDXZ"), [&](QWidget*) {
        // A reference to the dialog's own rows, so the edits made through the grid below can be
        // read from it directly.
        CachedRowsModel& m = d.Choice().Recorded();
        EXPECT_EQ(m.rowCount(), 1);
        // On the page of the recorded ones, Space on the code shows the lookup; a choice
        // replaces the row's syndrome.
        Find<QTabWidget>(&d, "PageControl")->setCurrentIndex(1);
        Find<DictGrid>(&d, "DBGridEH_haved")->setFocus();
        // The lookup works on the current cell, so the grid needs the focus and a position before
        // the key is sent.
        Find<DictGrid>(&d, "DBGridEH_haved")->GoTo(0, 0);
        QTest::keyClick(Find<DictGrid>(&d, "DBGridEH_haved"), Qt::Key_Space);
        EXPECT_TRUE(Find<TInputEditBDE>(&d, "InpEdtZyZhzd")->isVisible());
        // The values are the name followed by the code, the order in which the row's syndrome is
        // replaced.
        Find<TInputEditBDE>(&d, "InpEdtZyZhzd")->SelectedValues = {QStringLiteral("风热犯表证"), QStringLiteral("ZZ002")};
        Find<TInputEditBDE>(&d, "InpEdtZyZhzd")->setText(QStringLiteral("风热犯表证"));
        // Called directly in place of moving the focus away; this is the step that puts the
        // selected values into the row and hides the lookup.
        d.InpEdtZyZhzdExit();
        EXPECT_FALSE(Find<TInputEditBDE>(&d, "InpEdtZyZhzd")->isVisible());
        EXPECT_EQ(m.text(0, QStringLiteral("ZDMC00")).toStdString(), "风热犯表证");
        // Enter on a row with a code starts a new one, which takes the doctor.
        QTest::keyClick(Find<DictGrid>(&d, "DBGridEH_haved"), Qt::Key_Return);
        EXPECT_EQ(m.rowCount(), 2);
        // The doctor is filled in when the row is created, before any syndrome has been chosen for
        // it.
        EXPECT_EQ(m.text(1, QStringLiteral("JZYSXM")).toStdString(), "张明");
        Find<TInputEditBDE>(&d, "InpEdtZyZhzd")->SelectedValues = {QStringLiteral("肝阳上亢证"), QStringLiteral("ZZ003")};
        QTest::keyClick(Find<DictGrid>(&d, "DBGridEH_haved"), Qt::Key_Space);
        Find<TInputEditBDE>(&d, "InpEdtZyZhzd")->SelectedValues = {QStringLiteral("肝阳上亢证"), QStringLiteral("ZZ003")};
        Find<TInputEditBDE>(&d, "InpEdtZyZhzd")->setText(QStringLiteral("肝阳上亢证"));
        d.InpEdtZyZhzdExit();
        QTest::mouseClick(Find<QPushButton>(&d, "btn_close"), Qt::LeftButton);
        return d.result();
    });
    RunModal(&d);
    // The first row went from ZZ003 to ZZ002 without gaining a doctor, while ZZ003 returns as the
    // new row with 张明:101. Both edits are in the database after the dialog was closed by
    // btn_close.
    EXPECT_EQ(syndromes(), "ZZ002:风热犯表证:: ZZ003:肝阳上亢证:张明:101")
        << "the changed row keeps its doctor; the new one is 张明's; nothing ticked is needed";
}

}  // namespace
