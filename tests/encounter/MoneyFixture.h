/*
 * Gives money tests a recording view and a fixture that joins it to the real DeskMoney and EWallet
 * on a test database. MoneyDb seeds the dictionaries once, then before each test empties the money
 * tables, sets the accounts and loads one patient into the VisitContext that wallet, money and the
 * short-named references all share. Helpers add prescriptions and requests and read results
 * through the admin connection, apart from the working connection under test. The fake card
 * library is steered through environment variables that name files in the test's temporary folder,
 * so its card, script and call log are plain files that the helpers write or read.
 */
#pragma once
// The money of the doctor's desk: one clinic (601) with its western (611) and herbal (612)
// pharmacies and their windows, one doctor, a patient outside the insurance class
// (500001, 陈明) and one in it (500002, 林芳), both with an outpatient account, and a
// visit of each. The dictionaries are committed once per executable; every test starts
// with the accounts at their fixed amounts and no prescriptions, requests, charges,
// payments, dispensing queue or ledger rows, and runs as doctor 6001 in the clinic with
// the parameters at their defaults and a temporary program folder (and wallet folder).
#include "common/PageTag.h"
#include "common/VisitContext.h"
#include "login/ProgramSettings.h"
#include "common/WsParams.h"
#include "db/DataModule.h"
#include "core/ProgramFolder.h"
#include "login/Session.h"
#include "encounter/DeskMoney.h"
#include "encounter/EWallet.h"
#include "outside/OutsideLibrary.h"
#include "support/BuildFolders.h"
#include "support/AdminRowsSuite.h"
#include "support/TestDatabase.h"
#include "support/TestLogin.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace moneytest {
// The seeding statements below repeat these numbers as literals, so a change here has to be made
// there too. Each patient has one visit, which lets the helpers work out the patient from the
// visit.
constexpr int Clinic = 601;
constexpr int Western = 611;
constexpr int Herbal = 612;
constexpr int Doctor = 6001;
constexpr qint64 PlainPatient = 500001;
constexpr qint64 InsuredPatient = 500002;
constexpr qint64 PlainVisit = 700001;
constexpr qint64 InsuredVisit = 700002;

// The window as the money sees it: every call recorded.
class FakeMoneyView : public IDeskMoneyView, public IEWalletView {
public:
    void SetPatientCaption(const QString& text) override { caption = text; }
    void ShowPatientContact(const PatientContact& c) override { contact = c; }
    void ShowPatientAddress() override { ++addressShown; }
    // With employeeText empty the text comes back unchanged and the field is left alone. Otherwise
    // the scripted text is written through employeeField and appended after a space: "A" with "B"
    // gives "A B". employeeField must point somewhere by then; MoneyDb::SetUp sees to it.
    QString AppendEmployeeInsuranceText(const QString& text) override
    {
        calls << QStringLiteral("employee");
        if (employeeText.isEmpty())
            return text;
        *employeeField = employeeText;
        return text + u' ' + employeeText;
    }
    // Works as the employee version does, through residentText and residentField. Both note their
    // call in the same list, so a test can see which was asked and in what order.
    QString AppendResidentInsuranceText(const QString& text) override
    {
        calls << QStringLiteral("resident");
        if (residentText.isEmpty())
            return text;
        *residentField = residentText;
        return text + u' ' + residentText;
    }
    void ShowPopupMessage(const QString& text) override { popups << text; }
    // Answers whatever the test has put into activeTag, which starts as the western sheet.
    PageTag ActiveTag() const override { return activeTag; }
    void SetPrescriptionStateText(PageTag tag, const QString& text) override
    {
        // Tag number and text are kept as one string, "number:text", so a single comparison covers
        // the sheet and its wording.
        stateTexts << QString::number(PageTagNumber(tag)) + u':' + text;
    }
    // Each slip is kept as its own list of rows, so the number of slips can be checked apart from
    // their contents.
    void ShowPickupSlip(const QList<PickupRow>& rows) override { pickupSlips.push_back(rows); }
    void ClearRegistrationHeader() override { ++headerCleared; }

    QString caption;
    PatientContact contact;
    int addressShown = 0;
    QStringList calls;
    // Set by a test to script the insurance answers; empty means that the patient has none to
    // show.
    QString employeeText, residentText;
    // Null until MoneyDb::SetUp points them at the visit state's insurance texts.
    QString* employeeField = nullptr;
    QString* residentField = nullptr;
    QStringList popups;
    PageTag activeTag = PageTag::Western;
    QStringList stateTexts;
    std::vector<QList<PickupRow>> pickupSlips;
    int headerCleared = 0;
};

class MoneyDb : public AdminRowsSuite {
protected:
    // Runs for every suite built on this fixture, while the rows stay in the database. Clinic 601
    // serves as the mark that they are there, so a later suite returns early and does not insert
    // them twice.
    static void SetUpTestSuite()
    {
        DbSession& a = openAdmin(QStringLiteral("money_admin"));
        if (a.scalar("SELECT count(*) FROM BM_BMBM00 WHERE BMBH00 = 601").toInt() > 0)
            return;
        a.exec("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, BMXZ00) VALUES (601, '内科', '1'), (611, '西药房', '3'), "
               "(612, '中药房', '3')");
        a.exec("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, BMBH00) VALUES (6001, '6001', '张医生', 601)");
        a.exec("INSERT INTO BM_CKBM00 (CKBH00, CKMC00, BMBH00, ZT0000, FLAG00) VALUES "
               "(61101, '西药一号窗', 611, '0', '5'), (61201, '中药一号窗', 612, '2', '5')");
        a.exec("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00) VALUES ('1', '自费'), ('3', '医保')");
        // Fee class 3 has two insurance kinds. 林芳 is entered below with kind 2, so she is a
        // resident-insurance patient (居民医保); 陈明 has no kind at all.
        a.exec("INSERT INTO IC_YBBRLB (FBBH00, YBLB00, YBMC00) VALUES ('3', '1', '职工医保'), ('3', '2', '居民医保')");
        a.exec("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, FBBH00, YBLB00, BRZJBH, BRDH00, "
               "SFYDY0, BRZTQK, YBZXLB, SFXNH0) VALUES "
               "(500001, '0000500001', '陈明', '男', '19800101', '1', NULL, '350102198001010011', '13900000001', "
               "'N', NULL, NULL, 'N'), "
               "(500002, '0000500002', '林芳', '女', '19700202', '3', '2', '350102197002020022', '13900000002', "
               "'Y', '退休', '12', 'N')");
        // The visits take the database's current day at the time of seeding, and the early return
        // above leaves that day as it is.
        a.exec("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, LBBH00, THBZ00, GHRQ00, GHLB00, GHKS00, JZKS00, "
               "JZYS00) VALUES (700001, '700001', 500001, '1', '1', to_char(localtimestamp, 'YYYYMMDD'), 1, 601, "
               "601, 6001), (700002, '700002', 500002, '1', '1', to_char(localtimestamp, 'YYYYMMDD'), 1, 601, "
               "601, 6001)");
    }
    void SetUp() override
    {
        DataModuleSuite::SetUp();
        // Prescription lines go before their heads. The accounts are deleted as well, since the
        // insert below writes them afresh at their fixed amounts.
        for (const char* t : {"YF_MZCFMX", "YF_MZCF00", "YF_CFDL00", "YJ_YW0000", "SF_BRFY00", "SF_BRJFB0",
                              "SF_DZQBLS", "SF_BRZHXX", "XT_ERROR0"})
            admin().exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
        // 陈明 starts with 100 and 林芳 with 80; only she has an insurance balance, 36.5.
        admin().exec("INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, KYJE00, YBZHYE, TYJE00, SFDJ00) VALUES "
                     "(500001, 1, 100, 100, 0, 0, '0'), (500002, 1, 80, 80, 36.5, 0, '0')");
        // The reset comes before the login and the program settings below, which it would
        // otherwise wipe out again.
        ResetSessionGlobals();
        ResetWsParams();
        LogInDoctor(Doctor, QStringLiteral("张医生"), Clinic).HospitalID = QStringLiteral("100001");
        // A fatal failure in SetUp keeps googletest from running the test body, so no test works
        // without its folder.
        ASSERT_TRUE(m_folder.isValid());
        SetProgramFolder(m_folder.path());
        Program().EWalletDir = m_folder.path() + u'/';
        // Names the log that cardCalls reads. The folder is new for each test object, so the log
        // starts out missing.
        qputenv("MZYS_FAKE_LOG", QFile::encodeName(m_folder.filePath(QStringLiteral("calls.log"))));
        // The environment belongs to the whole process, so a script or card named by an earlier
        // test would still be in force here.
        qunsetenv("MZYS_FAKE_REPLY");
        qunsetenv("MZYS_FAKE_THROW");
        qunsetenv("MZYS_FAKE_ICK");
        qunsetenv("MZYS_FAKE_WALLET");
        occupation = QStringLiteral("教师");
        // The default visit. A test about the insured patient calls openPatient again with the
        // other pair of numbers.
        openPatient(PlainPatient, PlainVisit);
        // Ties the fake view to the visit state: a scripted insurance text lands in the same
        // fields that the money code reads.
        view.employeeField = &employeeText;
        view.residentField = &residentText;
    }
    void TearDown() override
    {
        // Checked first, while the working connection is still open, so that a transaction nobody
        // ended is reported against the test that left it.
        EXPECT_FALSE(db.inTransaction()) << "a test left work open on the working connection";
        SetProgramFolder({});
        qunsetenv("MZYS_FAKE_LOG");
        qunsetenv("MZYS_FAKE_ICK");
        qunsetenv("MZYS_FAKE_WALLET");
        qunsetenv("MZYS_FAKE_THROW");
        ResetWsParams();
        ResetSessionGlobals();
        ClearCurGhxx(visit.CurGhxx);
        ClearBrxx(visit.CurBrxx);
        DataModuleSuite::TearDown();
    }

    // The patient and visit as the loaders leave them in CurBrxx and CurGhxx: the
    // balances as the patient view shows them, the fee settled, opened by a card read.
    void openPatient(qint64 patient, qint64 visitId)
    {
        // Emptied first, so that fields not assigned below cannot keep values of the patient
        // opened before.
        ClearBrxx(visit.CurBrxx);
        // The values are read by position, 0 for BRXM00 up to 13 for KYJE00. A column added in the
        // middle shifts every index after it.
        auto q = admin().exec({"SELECT BRXM00, BRXB00, BRNL00, FBBH00, YBLB00, YBMC00, BRDH00, SFYDY0, BRCSRQ, "
                              "YBZXLB, SFXNH0, ZYE000, ZYE001, KYJE00 FROM VW_YS_BRXXB0 WHERE BRID00 = ?",
                              {patient}});
        ASSERT_TRUE(q.next());
        visit.CurBrxx.BRID00 = DbId(patient);
        visit.CurBrxx.BRXM00 = q.value(0).toString();
        visit.CurBrxx.BRXB00 = q.value(1).toString();
        visit.CurBrxx.BRNL00 = q.value(2).toString();
        visit.CurBrxx.FBBH00 = q.value(3).toString();
        // A database null becomes a null string, as for 陈明, who has no insurance kind.
        visit.CurBrxx.YBLB00 = q.isNull(4) ? QString() : q.value(4).toString();
        visit.CurBrxx.YBMC00 = q.value(5).toString();
        visit.CurBrxx.BRDH00 = q.value(6).toString();
        visit.CurBrxx.SFYDY0 = q.value(7).toString();
        visit.CurBrxx.BRCSRQ = q.value(8).toString();
        visit.CurBrxx.ybzxlb = q.isNull(9) ? QString() : q.value(9).toString();
        visit.CurBrxx.SFXNH0 = q.value(10).toString();
        visit.CurBrxx.ZYE000 = q.money(11);
        visit.CurBrxx.ZYE001 = q.money(12);
        visit.CurBrxx.KYJE00 = q.money(13);
        // The card number is the prefix with the patient number after it: 1100001500001 for
        // patient 500001.
        visit.CurBrxx.ICKH00 = QStringLiteral("1100001") + QString::number(patient);
        ClearCurGhxx(visit.CurGhxx);
        visit.CurGhxx.GHH000 = QString::number(visitId);
        visit.CurGhxx.GHID00 = DbId(visitId);
        visit.CurGhxx.FeeCollected = true;
        visit.CurGhxx.CardKind = '1';
    }

    // A pharmacy prescription of the visit: one line whose self-paid amount is the total.
    void addPrescription(const QString& cflsh0, qint64 visit, int pharmacy, const QString& amount,
                         const QString& state = QStringLiteral("0"), const QString& drugClass = QStringLiteral("0"))
    {
        // The parameter hides the fixture's member of the same name. Any visit other than
        // PlainVisit is taken to be the insured patient's.
        const qint64 patient = visit == PlainVisit ? PlainPatient : InsuredPatient;
        admin().exec({"INSERT INTO YF_MZCF00 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, BRXM00, YSGZH0, GHKS00, YPDLBH, "
                     "CFZT00, CFZJE0, SRRQ00, SRSJ00) VALUES (?, ?, ?, ?, ?, '病人', 6001, 601, ?, ?, ?, "
                     "to_char(localtimestamp, 'YYYYMMDD'), '09:00:00')",
                     {cflsh0, pharmacy, visit, QString::number(visit), patient, drugClass, state, amount}});
        // The next line number is the highest one plus 1, or 1 in an empty table, where max gives
        // null. With a quantity of 1 the unit price equals the head's total.
        admin().exec({"INSERT INTO YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, LSDJ00, YPZSL0, SFZBY0) "
                     "VALUES ((SELECT COALESCE(max(CFID00), 0) + 1 FROM YF_MZCFMX), ?, 1001, '药品', ?, 1, 'N')",
                     {cflsh0, amount}});
    }
    // A request of the visit by the doctor in the clinic.
    void addRequest(const QString& yjdjh0, qint64 visit, const QString& amount, const QString& state)
    {
        // The patient follows from the visit as in addPrescription, and the quantity is 1, so
        // amount is the whole charge.
        admin().exec({"INSERT INTO YJ_YW0000 (YJDJH0, BRID00, ZYGHID, ZYHGHH, MZZYBZ, ZLXMID, ZLXMJC, SL0000, "
                     "YJKSBH, KDYS00, KDKSBH, XMZT00, ZJE000) VALUES (?, ?, ?, ?, '0', 1, '血常规', 1, 601, 6001, "
                     "601, ?, ?)",
                     {yjdjh0, visit == PlainVisit ? PlainPatient : InsuredPatient, visit, QString::number(visit),
                      state, amount}});
    }
    // A column as other workstations see it.
    QString committed(const QString& sql, const QVariantList& values = {})
    {
        // Read over the admin connection, so work the tested code has not committed does not show.
        // A missing row and a null both come back as an empty string.
        const QVariant v = admin().scalar({sql, values});
        return v.isValid() && !v.isNull() ? v.toString().trimmed() : QString();
    }
    Money accountBalance(qint64 patient)
    {
        // A patient without an account row gets a default Money, not a failure.
        auto q = admin().exec({"SELECT ZYE000 FROM SF_BRZHXX WHERE BRID00 = ? AND JFLBID = 1", {patient}});
        return q.next() ? q.money(0) : Money();
    }
    QString state(const QString& cflsh0)
    {
        return committed("SELECT CFZT00 FROM YF_MZCF00 WHERE CFLSH0 = ?", {cflsh0});
    }

    // Copies the fake card library into the program folder.
    void installCardLibrary()
    {
        const QString from = FakesFolder() + QStringLiteral("/fake_ICK_DLL.so");
        // The path depends on the program folder, which SetUp has already turned to the temporary
        // one.
        const QString to = OutsideLibraryPath(QStringLiteral("ICK_DLL.dll"));
        // QFile::copy does not overwrite an existing file, so a copy installed earlier has to go
        // first.
        QFile::remove(to);
        ASSERT_TRUE(QFile::copy(from, to));
    }
    // The wallet card of the fake library, with its balance in fen.
    void walletCard(qint64 balanceFen)
    {
        // Writes the card as key=value lines; walletCard(5000) stands for 50 yuan. The idno is the
        // one 陈明 has in the patient table, so this is the plain patient's card.
        const QString path = m_folder.filePath(QStringLiteral("wallet.card"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("balance=%1\ncounter=40\naccount=QB-500001\nidno=350102198001010011\ncardno=SBK-77\n")
                    .arg(balanceFen)
                    .toUtf8());
        f.close();
        // Set after the file is closed, so the whole card is on disk before the variable names it.
        qputenv("MZYS_FAKE_WALLET", QFile::encodeName(path));
    }
    // Reads the card file again, so a balance written to it since walletCard is seen. -1 means
    // there is no file or no balance line.
    qint64 walletBalance()
    {
        QFile f(m_folder.filePath(QStringLiteral("wallet.card")));
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith("balance="))
                return line.mid(8).toLongLong();
        return -1;
    }
    // Scripted answers of the fake card library, one per line.
    void cardScript(const QStringList& lines)
    {
        const QString path = m_folder.filePath(QStringLiteral("ick.script"));
        // WriteOnly empties an existing file, so a second call replaces the script. Every answer,
        // the last included, ends with a line break.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((lines.join(u'\n') + u'\n').toUtf8());
        f.close();
        qputenv("MZYS_FAKE_ICK", QFile::encodeName(path));
    }
    QStringList cardCalls()
    {
        // No log file means that no call was made, which gives an empty list. Skipping empty parts
        // drops the piece after the last line break.
        QFile f(m_folder.filePath(QStringLiteral("calls.log")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    QString folderFile(const QString& name) const { return m_folder.filePath(name); }
    QStringList filesMatching(const QString& pattern) const
    {
        // Plain files only, sorted by name, so that a test can compare the whole list.
        return QDir(m_folder.path()).entryList({pattern}, QDir::Files, QDir::Name);
    }

    FakeMoneyView view;
    // The visit the money works on, and its state's fields under short names.
    VisitContext visit;
    // These references point into visit.State, so a test that sets one changes what wallet and
    // money see.
    Money& visitUnpaid = visit.State.FVisitUnpaid;
    QString& employeeText = visit.State.FEmployeeInsuranceText;
    QString& residentText = visit.State.FResidentInsuranceText;
    bool& detailMaintenance = visit.State.FDetailMaintenanceActive;
    QString& occupation = visit.State.CurPatientOccupation;
    bool& chargeOk = visit.State.PrescriptionChargeOk;
    Money& walletYuan = visit.State.FWalletBalance;
    qint64& walletCents = visit.State.FWalletCents;
    qint64& chargeDocNo = visit.State.FChargeDocNo;
    // Members are built in the order they are declared: visit and view must stand above wallet,
    // and wallet above money, because each is handed on to the next.
    EWallet wallet{db, module.Journal, boxes, view, visit};
    DeskMoney money{db, boxes, view, wallet, visit};

private:
    // The folder and its contents are removed with the test object, after TearDown has turned the
    // program folder away from it.
    QTemporaryDir m_folder;
};

}  // namespace moneytest
