/*
 * Pays for a registration from the patient's card wallet and leaves a trail by which a payment can
 * be reversed if its booking fails. PayFromWallet drives the sequence: the deposit is booked, its
 * stamp and amount are read back, the card is charged unless TakeFromCard has done so already,
 * then the ledger row and the journal are written. The caller commits and reports the outcome
 * through PaymentCommitted or PaymentNotCommitted. The steps share m_purchase, m_person,
 * m_recoveryFile, m_prepaid and the visit's FChargeDocNo, so their order matters: the document
 * number must be set before a recovery file is named.
 */
#include "encounter/EWallet.h"
#include "login/ProgramSettings.h"

#include "common/SharedRoutines.h"
#include "common/VisitContext.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/ErrorReport.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "db/StoredProc.h"
#include "db/UnitOfWork.h"
#include "outside/OutsideLibraries.h"
#include "outside/OutsideLibrary.h"

#include <QDebug>
#include <QFile>
#include <QSaveFile>
#include <QStringEncoder>

namespace {

// Both texts go to the booking procedure and into the ledger row. JournalEntry spells the same
// words out in its fifth line, so a change here has to be made there too.
const QString kWalletJflbmc = QStringLiteral("门诊预交金");
const QString kWalletZffsmc = QStringLiteral("电子钱包");

// The journal files are written as the wallet's earlier workstations wrote them and as
// the charging desk's recovery reads them: in the Chinese code page (GBK), each line
// ended by CR LF.
QByteArray walletFileText(const QStringList& lines)
{
    QStringEncoder gbk("GBK");
    QByteArray out;
    for (const QString& l : lines) {
        const QByteArray line = gbk.encode(l);
        out += line;
        out += "\r\n";
    }
    return out;
}

// A whole file at once: the old content stays until the new one is complete on disk.
void walletWriteWhole(const QString& path, const QStringList& lines)
{
    // QSaveFile writes to a temporary file and puts it in place of the target in commit(). If
    // open, write or commit fails, the exception leaves the former file as it was.
    QSaveFile f(path);
    const QByteArray bytes = walletFileText(lines);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw WalletJournalError(QStringLiteral("不能写入文件") + path + QStringLiteral(":") + f.errorString());
}

void walletAppendLines(const QString& path, const QStringList& lines)
{
    QFile f(path);
    const QByteArray bytes = walletFileText(lines);
    // Append keeps the day's earlier entries and creates the file on first use. The flush brings a
    // failed write to light here, where it can still be thrown; the destructor would close the
    // file without telling anyone.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append) || f.write(bytes) != bytes.size() || !f.flush())
        throw WalletJournalError(QStringLiteral("不能写入文件") + path + QStringLiteral(":") + f.errorString());
}

QString walletToday()
{
    // The day comes from the server's clock, so a wrong workstation clock does not change the file
    // names. It is asked anew on each call: names built before and after midnight differ.
    return DateToYMD(ServerNow().date());
}

// A number the card library answered as text; 0 when it is none.
qint64 walletCardNumber(const QString& text)
{
    bool ok = false;
    // Empty text, letters and a number too large for 64 bits leave ok false and give 0. " 000123 "
    // gives 123.
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? v : 0;
}

QString walletText(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

}  // namespace

// Only references are kept, and m_state is the visit's own State, so the sessions, the view and
// the visit must outlive the wallet.
EWallet::EWallet(DbSession& db, DbSession& journal, IMessageBoxes& boxes, IEWalletView& view, VisitContext& visit)
    : m_db(db), m_journal(journal), m_boxes(boxes), m_view(view), m_visit(visit), m_state(visit.State)
{
}

Money EWallet::FWalletBalance() const
{
    return m_state.FWalletBalance;
}

void EWallet::detail(const QString& caption, const QString& msg, const QString& details)
{
    m_boxes.detailBox(caption, DetailShortText(msg), msg + QStringLiteral("\r\n") + details, false);
}

void EWallet::showLibraryError(int code)
{
    QString error;
    try {
        error = ICK_ErrorString(code, QStringLiteral("11"), QStringLiteral("22"));
    } catch (const OutsideLibraryError&) {
        // The code alone still tells the doctor that the card refused.
    }
    // When the library has no text either, the box shows the code and a bare colon, for example
    // "-3:".
    m_boxes.msgBox(QString::number(code) + u':' + error, IMessageBoxes::Error, QStringLiteral("提示"));
}

bool EWallet::ReadWalletCard(int ShowError)
{
    // Cleared before the card is asked, so that a failed read cannot leave the previous card's
    // balance standing.
    m_state.FWalletBalance = Money();
    m_cardInfo.clear();
    m_state.FWalletCents = 0;
    int cents = 0;
    int code = 0;
    try {
        code = SbkYktGetInfo(Login().HospitalID, 2, m_cardInfo, cents);
    } catch (const OutsideLibraryError& e) {
        // A broken reader library must not stop the caption or the registration that
        // asked: the wallet then counts as empty.
        if (ShowError == 1) {
            m_view.ClearRegistrationHeader();
            m_boxes.msgBox(DbTextForBox(e.text()), IMessageBoxes::Error, QStringLiteral("提示"));
        }
        return false;
    }
    if (code != 0) {
        if (ShowError == 1) {
            m_view.ClearRegistrationHeader();
            showLibraryError(code);
        }
        return false;
    }
    // The fen value is kept beside the yuan value because cardPurchase copies it into the ledger
    // as the balance before the payment. 12345 fen becomes 123.45 yuan.
    m_state.FWalletCents = cents;
    m_state.FWalletBalance = Money::fromFen(cents);
    return true;
}

bool EWallet::ChargeAccountFromWallet(Money Amount, DbId BRID00, UnitOfWork& work)
{
    // The names declared here must match those used by setParam and ParamByName below. The three
    // Out parameters bring back the document number, the message that marks a refusal and its
    // technical detail.
    TStoredProc sp(QStringLiteral("SP_SF_BRZHXX"), "SP_SF_BRZHXX", false,
                   {{"ad_BRID00", TStoredProc::In, TStoredProc::Number},
                    {"ad_CZY000", TStoredProc::In, TStoredProc::Number},
                    {"as_CZYXM0", TStoredProc::In, TStoredProc::Text},
                    {"as_JFLBMC", TStoredProc::In, TStoredProc::Text},
                    {"ad_XJYE00", TStoredProc::In, TStoredProc::Number},
                    {"ad_ZZYE00", TStoredProc::In, TStoredProc::Number},
                    {"ad_BJJE00", TStoredProc::In, TStoredProc::Number},
                    {"ad_TYJE00", TStoredProc::In, TStoredProc::Number},
                    {"ad_YXQFJE", TStoredProc::In, TStoredProc::Number},
                    {"as_ZFFSMC", TStoredProc::In, TStoredProc::Text},
                    {"as_ZPH000", TStoredProc::In, TStoredProc::Text},
                    {"as_ZPKHYH", TStoredProc::In, TStoredProc::Text},
                    {"as_ZPDWMC", TStoredProc::In, TStoredProc::Text},
                    {"as_YJJXH0", TStoredProc::In, TStoredProc::Text},
                    {"as_CZBZ00", TStoredProc::In, TStoredProc::Text},
                    {"as_COMMIT", TStoredProc::In, TStoredProc::Text},
                    {"ad_PJH000", TStoredProc::Out, TStoredProc::Number},
                    {"as_YHMSG0", TStoredProc::Out, TStoredProc::Text},
                    {"as_SYSMSG", TStoredProc::Out, TStoredProc::Text}});
    sp.setParam(QStringLiteral("ad_BRID00"), BRID00.toDb());
    sp.setParam(QStringLiteral("ad_CZY000"), Login().CurEmpNo);
    sp.setParam(QStringLiteral("as_CZYXM0"), Login().CurEmpName);
    sp.setParam(QStringLiteral("as_JFLBMC"), kWalletJflbmc);
    sp.setParam(QStringLiteral("ad_XJYE00"), 0);
    // The whole payment goes into this one amount; the procedure's other amounts are passed as 0.
    sp.setParam(QStringLiteral("ad_ZZYE00"), Amount.toDb());
    sp.setParam(QStringLiteral("ad_BJJE00"), 0);
    sp.setParam(QStringLiteral("ad_TYJE00"), 0);
    sp.setParam(QStringLiteral("ad_YXQFJE"), 0);
    sp.setParam(QStringLiteral("as_ZFFSMC"), kWalletZffsmc);
    sp.setParam(QStringLiteral("as_ZPH000"), QStringLiteral("门诊医生站"));
    sp.setParam(QStringLiteral("as_ZPKHYH"), QString());
    sp.setParam(QStringLiteral("as_ZPDWMC"), QString());
    sp.setParam(QStringLiteral("as_YJJXH0"), QStringLiteral("0"));
    sp.setParam(QStringLiteral("as_CZBZ00"), QStringLiteral("0"));
    // "N" leaves the commit to the caller's unit of work. If the procedure committed by itself, a
    // later rollback could not undo the deposit when the card refuses.
    sp.setParam(QStringLiteral("as_COMMIT"), QStringLiteral("N"));
    sp.ExecProc(m_db);
    // Set before the refusal is checked. The read from SF_BRJFB0, the ledger row, the journal line
    // and the recovery file's name all use this number.
    m_state.FChargeDocNo = sp.ParamByName(QStringLiteral("ad_PJH000")).asInteger();
    const QString userMsg = sp.ParamByName(QStringLiteral("as_YHMSG0")).asString().trimmed();
    // Only this message decides whether the booking was refused; as_SYSMSG is just shown as
    // detail. A DbError from ExecProc is not caught here and reaches the caller.
    if (!userMsg.isEmpty()) {
        work.rollback();
        m_view.ClearRegistrationHeader();
        detail(QStringLiteral("电子钱包扣费操作失败!"), userMsg,
               sp.ParamByName(QStringLiteral("as_SYSMSG")).asString());
        return false;
    }
    return true;
}

bool EWallet::TakeFromCard(const QString& TimeStamp, Money Amount)
{
    // Forgets an earlier purchase before asking the card. The flag is raised again only after
    // success, so a refusal leaves nothing for PayFromWallet to book as prepaid.
    m_prepaid = false;
    m_recoveryFile.clear();
    if (!cardPurchase(TimeStamp, Amount, nullptr))
        return false;
    m_prepaid = true;
    return true;
}

bool EWallet::cardPurchase(const QString& TimeStamp, Money Amount, UnitOfWork* work)
{
    // TakeFromCard passes no unit of work, so there may be nothing to roll back. On the failure
    // paths below this runs before the message box, so that no unit stays open while the doctor
    // reads.
    auto undo = [work] {
        if (work)
            work->rollback();
    };
    // Filled locally and copied to m_purchase only once the card has paid, so a refused attempt
    // does not overwrite the last purchase.
    WalletPurchaseAnswer p;
    p.amountFen = Amount.fen();
    QString stamp = TimeStamp;
    // "YYYYMMDD09:30:15" becomes "YYYYMMDD093015": the first 8 characters are the date and
    // "093015" is the time.
    stamp.remove(u':');
    p.date = stamp.left(8);
    p.time = stamp.mid(8);

    QString counter, unused;
    int after = 0;
    int code = 0;
    try {
        code = SbkYktPurchase(Login().HospitalID, int(p.amountFen), stamp, p.JYSCXX, counter, after, unused, p.DZQBZH,
                              p.ZJHM00, p.SBKH00, p.JYFJY0);
    } catch (const OutsideCallError& e) {
        // The library failed inside the purchase: whether the card was charged is not
        // known, so the attempt is kept for the charging desk to check against the card.
        undo();
        // The report goes over the journal connection, so the rollback just made does not touch
        // it. If it cannot be saved, the log takes the details and the doctor is still told.
        try {
            SaveErrorReport(m_journal, QStringLiteral("电子钱包扣费结果不明,请核对病人电子钱包"),
                            QStringLiteral("病人:") + m_visit.CurBrxx.BRID00.toString() + QStringLiteral(" 金额(分):") +
                                QString::number(p.amountFen) + QStringLiteral(" 时间:") + stamp +
                                QStringLiteral("\r\n") + e.text());
        } catch (const DbError& d) {
            qWarning().noquote() << "wallet purchase not recorded:" << d.text() << e.text();
        }
        detail(QStringLiteral("电子钱包扣费操作失败!"),
               QStringLiteral("电子钱包扣费结果不明,请核对病人电子钱包的余额!"), e.text());
        return false;
    } catch (const OutsideLibraryError& e) {
        // Unlike the case above, this is handled as a purchase that was not made: nothing is
        // recorded for checking.
        undo();
        m_boxes.msgBox(DbTextForBox(e.text()), IMessageBoxes::Error, QStringLiteral("提示"));
        return false;
    }
    if (code != 0) {
        undo();
        showLibraryError(code);
        return false;
    }

    // The card has taken the money. From here on every failure leaves a record.
    p.JYJSQ0 = walletCardNumber(counter);
    p.JYHYE0 = after;
    // mid counts from 0, so position 30 is the 31st character. A shorter text gives what is left
    // of it, or an empty string.
    p.ZDJBH0 = p.JYFJY0.mid(30, 12).trimmed();
    // m_purchase and m_person must both be complete before writeRecoveryFile, because JournalEntry
    // builds its lines from them.
    m_purchase = p;
    // Starting from an empty record keeps out the previous holder's data. ZJLX00 and YHKH00 are
    // not filled here and go out empty.
    m_person = TPersonInfo{};
    m_person.XM0000 = m_visit.CurBrxx.BRXM00;
    m_person.XB0000 = m_visit.CurBrxx.BRXB00;
    m_person.CSRQ00 = m_visit.CurBrxx.BRCSRQ;
    m_person.ZJHM00 = p.ZJHM00;
    m_person.SBKH00 = p.SBKH00;
    // This is the balance of the last ReadWalletCard, not an answer of the purchase, so the card
    // has to be read beforehand for the figure to fit.
    m_person.BalanceBefore = m_state.FWalletCents;
    m_person.BRID00 = m_visit.CurBrxx.BRID00.toString();
    m_person.ICKH00 = m_visit.CurBrxx.ICKH00;
    writeRecoveryFile();
    return true;
}

void EWallet::writeRecoveryFile()
{
    // The name is kept even if the write below fails, so the later write in WriteWalletJournal
    // goes to the same file and the reversal report can name it.
    m_recoveryFile = RecoveryFileName();
    try {
        walletWriteWhole(m_recoveryFile, JournalEntry(QStringLiteral("0"), QStringLiteral("0")));
    } catch (const WalletJournalError& e) {
        // Without its file the payment is still kept, in the error journal.
        try {
            SaveErrorReport(m_journal, QStringLiteral("电子钱包恢复文件写入失败"),
                            JournalEntry(QStringLiteral("0"), QStringLiteral("0")).join(QStringLiteral("\r\n")) +
                                QStringLiteral("\r\n") + e.text());
        } catch (const DbError& d) {
            qWarning().noquote() << "wallet payment not recorded:" << d.text() << e.text();
        }
    }
}

bool EWallet::WalletPurchase(const QString& Operation, const QString& TimeStamp, Money Amount, UnitOfWork& work)
{
    Q_UNUSED(Operation);  // the card knows one operation, the payment ("0")
    if (m_prepaid) {
        // The card paid before this unit opened: the booking must be of what it paid, and
        // the recovery file now names this booking's document.
        if (Amount.fen() != m_purchase.amountFen) {
            // The comparison is in whole fen: if the card paid 5000 and the booking reads 49.90
            // yuan, 4990 does not match. The booking is undone, and the money already taken goes
            // to reversal.
            work.rollback();
            reportForReversal(QStringLiteral("缴款金额") + Amount.toString(2) +
                              QStringLiteral("与电子钱包扣款金额不符"));
            return false;
        }
        // The trial's booking and this one usually have different document numbers, say 501 and
        // 502. The new file is written before the old one is removed, so the payment has a record
        // throughout; when both names are equal, the file must stay.
        const QString earlier = m_recoveryFile;
        writeRecoveryFile();
        if (!earlier.isEmpty() && earlier != m_recoveryFile)
            QFile::remove(earlier);
    } else if (!cardPurchase(TimeStamp, Amount, &work)) {
        // cardPurchase has already rolled the work back and told the doctor.
        return false;
    }
    const WalletPurchaseAnswer& p = m_purchase;
    try {
        // The values follow the column order, with FLAG00 and CZBZ00 fixed as '0' in the text: 28
        // columns, 26 bound values. Both balances and the amount are in fen.
        m_db.exec({QStringLiteral(
                       "INSERT INTO SF_DZQBLS (BRID00,ICKH00,DZQBZH,XM0000,XB0000,CSRQ00,ZJLX00,ZJHM00,YHKH00,SBKH00,"
                       "FLAG00,CZBZ00,CZQYE0,JYHYE0,JYJE00,ZDJYRQ,ZDJYSJ,JYSCXX,JYJSQ0,JYFJY0,JYMXJL,CWXX00,CZY000,"
                       "CZYXM0,JFLBMC,ZFFSMC,DJH000,ZDJBH0) VALUES "
                       "(?,?,?,?,?,?,?,?,?,?,'0','0',?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                   {NumberOrNull(m_person.BRID00),
                    m_person.ICKH00,
                    p.DZQBZH,
                    m_person.XM0000,
                    m_person.XB0000,
                    m_person.CSRQ00,
                    m_person.ZJLX00,
                    m_person.ZJHM00,
                    m_person.YHKH00,
                    m_person.SBKH00,
                    m_person.BalanceBefore,
                    p.JYHYE0,
                    p.amountFen,
                    p.date,
                    p.time,
                    p.JYSCXX,
                    p.JYJSQ0,
                    p.JYFJY0,
                    p.JYMXJL,
                    QString(),
                    Login().CurEmpNo,
                    Login().CurEmpName,
                    kWalletJflbmc,
                    kWalletZffsmc,
                    m_state.FChargeDocNo,
                    p.ZDJBH0}});
    } catch (const DbError& e) {
        work.rollback();
        try {
            // PayFromWallet stops when this method fails and never reaches WriteWalletJournal, so
            // the day's entry is appended here. If that fails too, a log line is enough, since the
            // reversal report carries the same entry.
            walletAppendLines(DailyJournalFile(), JournalEntry(QStringLiteral("0"), QStringLiteral("0")));
        } catch (const WalletJournalError& j) {
            qWarning().noquote() << j.text();
        }
        reportForReversal(e.text());
        return false;
    }
    return true;
}

QStringList EWallet::JournalEntry(const QString& Operation, const QString& Result) const
{
    const TPersonInfo& w = m_person;
    const WalletPurchaseAnswer& p = m_purchase;
    const QChar bar = u'|';
    // Result stands before Operation in the second line, the reverse of the parameter order. Empty
    // fields keep their bars, so positions do not shift. With 10000 fen before and 2500 paid, that
    // line reads "提交成功：0|0|交易前：10000|交易后：7500|交易金额：2500" and goes on with date and time.
    return {
        QStringLiteral("[缴款操作]") + w.BRID00 + bar + w.ICKH00 + bar + p.DZQBZH + bar + w.XM0000 + bar + w.XB0000 +
            bar + w.CSRQ00 + bar + w.ZJLX00 + bar + w.ZJHM00 + bar + w.YHKH00 + bar + w.SBKH00,
        QStringLiteral("提交成功：") + Result + bar + Operation + QStringLiteral("|交易前：") +
            QString::number(w.BalanceBefore) + QStringLiteral("|交易后：") + QString::number(p.JYHYE0) +
            QStringLiteral("|交易金额：") + QString::number(p.amountFen) + bar + p.date + bar + p.time + bar +
            p.JYSCXX + bar + QString::number(p.JYJSQ0),
        p.JYFJY0,
        p.JYMXJL,
        QStringLiteral("ErrorInfo:|") + QString::number(Login().CurEmpNo) + bar + Login().CurEmpName +
            QStringLiteral("|门诊预交金|电子钱包|") + QString::number(m_state.FChargeDocNo) + bar + p.ZDJBH0,
        QString(79, u'-'),
    };
}

void EWallet::WriteWalletJournal(const QString& Operation, const QString& Result, const QString& RecoveryFile)
{
    const QStringList entry = JournalEntry(Operation, Result);
    // The day's file comes first. If it cannot be written, the exception skips the rewrite below,
    // and the recovery file from the purchase stays as it is.
    walletAppendLines(DailyJournalFile(), entry);
    if (Operation == u"0") {
        walletWriteWhole(RecoveryFile, entry);
        m_recoveryFile = RecoveryFile;
    }
}

bool EWallet::BookWalletPayment(Money Amount, DbId BRID00, UnitOfWork& work, QString& TimeStamp, Money& Booked)
{
    if (!ChargeAccountFromWallet(Amount, BRID00, work))
        return false;
    // Read on the same session, so the row is visible although it is not yet committed. A missing
    // row throws DbError, which PayFromWallet lets through to its caller.
    auto q = m_db.exec({QStringLiteral("SELECT JFRQ00||JFSJ00 JFRQSJ,JFJE00 FROM SF_BRJFB0 WHERE DJH000 = ?"),
                        {m_state.FChargeDocNo}});
    if (!q.next())
        throw DbError(QStringLiteral("缴款记录") + QString::number(m_state.FChargeDocNo) + QStringLiteral("不存在"));
    TimeStamp = walletText(q.value(0));
    // The amount the deposit recorded, not the one asked for, is what the card is charged or the
    // prepaid amount is compared with.
    Booked = q.money(1);
    return true;
}

bool EWallet::PayFromWallet(Money Amount, DbId BRID00, UnitOfWork& work)
{
    // Without a prepaid purchase, a name left from an earlier payment would make the journal
    // rewrite the wrong file. With one, the name still points to the record TakeFromCard wrote and
    // must be kept.
    if (!m_prepaid)
        m_recoveryFile.clear();
    QString stamp;
    Money amount;
    if (!BookWalletPayment(Amount, BRID00, work, stamp, amount)) {
        // Refused by the account: money the card already gave is reported for reversal.
        if (m_prepaid)
            reportForReversal(QStringLiteral("电子钱包扣费记账被拒绝"));
        return false;
    }
    if (!WalletPurchase(QStringLiteral("0"), stamp, amount, work))
        return false;
    try {
        // The name already in use is preferred to a new one: past midnight RecoveryFileName would
        // give another day, and the payment would end up with two files.
        WriteWalletJournal(QStringLiteral("0"), QStringLiteral("0"),
                           m_recoveryFile.isEmpty() ? RecoveryFileName() : m_recoveryFile);
    } catch (const WalletJournalError& e) {
        // Takes back both the deposit and the ledger row; the card's payment is outside the
        // database and can only be reported.
        work.rollback();
        reportForReversal(e.text());
        return false;
    }
    return true;
}

void EWallet::PaymentCommitted()
{
    // Call this only after the commit has succeeded, since it deletes the record a reversal would
    // need.
    m_prepaid = false;
    if (!m_recoveryFile.isEmpty())
        QFile::remove(m_recoveryFile);
    m_recoveryFile.clear();
}

void EWallet::PaymentNotCommitted(const QString& error)
{
    reportForReversal(error);
}

void EWallet::reportForReversal(const QString& error)
{
    // The payment is now in the reversal's hands: a later payment asks the card again.
    m_prepaid = false;
    // The amount is what the card gave, which may differ from the booked one when the two did not
    // match.
    const QString amount = Money::fromFen(m_purchase.amountFen).toString(2);
    // Built before the try so that the log can still carry the whole entry when the error journal
    // cannot be written.
    const QString entry = JournalEntry(QStringLiteral("0"), QStringLiteral("0")).join(QStringLiteral("\r\n"));
    try {
        SaveErrorReport(m_journal, QStringLiteral("电子钱包已扣款,记账失败,请冲正"),
                        QStringLiteral("恢复文件:") + m_recoveryFile + QStringLiteral("\r\n") + entry +
                            QStringLiteral("\r\n") + error);
    } catch (const DbError& d) {
        qWarning().noquote() << "wallet reversal not recorded:" << d.text() << entry;
    }
    // Shown whether or not the report was saved. m_recoveryFile is not cleared, so its name stays
    // available after the failure.
    detail(QStringLiteral("电子钱包扣费操作失败!"),
           QStringLiteral("电子钱包已扣款") + amount + QStringLiteral("元,但记账失败,请凭恢复文件为病人冲正!"),
           QStringLiteral("恢复文件:") + m_recoveryFile + QStringLiteral("\r\n") + error);
}

QString EWallet::DailyJournalFile() const
{
    // No separator is added: a directory "D:/wallet" would give "D:/walletDZQB..." beside the
    // folder, so the setting has to end with one.
    return Program().EWalletDir + QStringLiteral("DZQB") + walletToday() + QStringLiteral(".txt");
}

QString EWallet::RecoveryFileName() const
{
    // Document 502 gives "DZQBRC_" + day + "_502_0.txt". The name changes with FChargeDocNo, so
    // after a new booking it no longer points to the earlier file; m_recoveryFile does.
    return Program().EWalletDir + QStringLiteral("DZQBRC_") + walletToday() + u'_' +
           QString::number(m_state.FChargeDocNo) + QStringLiteral("_0.txt");
}
