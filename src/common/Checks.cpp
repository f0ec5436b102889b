/*
 * Answers questions about stock, patient cards, accounts and registration fees from the database,
 * asking or warning the user where a decision is needed. A card is first read through a reader
 * function, then judged by its state and its account; an empty string means that it cannot be
 * used. The stock and balance queries let a DbError through to the caller, the card check turns it
 * into a warning, and the fee calculation shows it or passes it on, depending on whether a unit of
 * work is open.
 */
#include "common/Checks.h"
#include "login/ProgramSettings.h"
#include "common/DbErrorText.h"
#include "common/SharedRoutines.h"
#include "common/WsParams.h"
#include "db/DataModule.h"
#include "login/LoginIni.h"
#include "login/MessageBoxes.h"
#include "db/UnitOfWork.h"
#include "outside/CardReading.h"

#include <optional>

namespace {

// Stock less quantity in package units, or 0 without a row (no row means the pharmacy
// does not count this drug's stock, which is no reason to refuse it).
const char* const kStockLeft =
    "SELECT ROUND(COALESCE(SJKCSL,0)/?::numeric,3)-?::numeric SJKCSL FROM %1 WHERE YFBMBH=? AND YPNM00=?";

// The price of a batch's package as the stock rows hold it: the amount of a dose over
// its factor times the drug's unit price, in whole fen with halves to the even fen.
// Worked in exact ten-thousandths, so 98.92 / 10 × 1.25 is exactly the half 12.365.
Money BatchPackagePrice(Money unitPrice, const QString& amount, const QString& factor)
{
    // A factor of zero, or one that cannot be parsed, gives a price of 0 instead of a division by
    // zero.
    const qint64 f = Money::parseOr0(factor).units();
    if (f == 0)
        return Money();
    // The product of two amounts in ten-thousandths can outgrow 64 bits, hence the 128-bit
    // integers. For 98.92, 10 and 1.25, num is 12365000000 and den is 10000000.
    __int128 num = static_cast<__int128>(Money::parseOr0(amount).units()) * unitPrice.units();
    __int128 den = static_cast<__int128>(f) * Money::UnitsPerYuan / 100;
    if (den < 0) {
        num = -num;
        den = -den;
    }
    __int128 fen = num / den;
    __int128 rest = num % den;
    // Division truncates toward zero. For a negative amount the quotient is moved down by one, so
    // the remainder is positive and the rounding below works alike for both signs.
    if (rest < 0) {
        rest += den;
        --fen;
    }
    // In the example fen is 1236 with a remainder of 5000000, exactly half of den; 1236 is even,
    // so the price stays 12.36. An odd fen would go up by one.
    if (2 * rest > den || (2 * rest == den && (fen & 1) != 0))
        ++fen;
    return Money::fromFen(static_cast<qint64>(fen));
}

}  // namespace

// Stock is divided by the factor before the quantity is taken off: 100 in stock with factor 10 is
// 10 packages, and asking for 3 leaves 7. Exactly 0 left is still enough, and so is a drug without
// a stock row.
bool StockEnough(DbSession& db, const QString& YPNM00, const QString& quantity, const QString& factor,
                 const QString& YFBMBH)
{
    const QVariant left = db.scalar({QString::fromLatin1(kStockLeft).arg(QStringLiteral("YF_YPKCXX")),
                                     {factor.trimmed(), quantity.trimmed(), YFBMBH, YPNM00}});
    return !left.isValid() || left.toDouble() >= 0;
}

// Narrows the stock check to one batch at one price. Unlike StockEnough, a missing row means no
// here: without a row of that batch and price there is nothing to take from.
bool BatchStockEnough(DbSession& db, const QString& YPNM00, const QString& quantity, const QString& factor,
                      const QString& YFBMBH, const QString& amount, const QString& SCPH00)
{
    const QVariant k2j = db.scalar({QStringLiteral("SELECT K2J000 FROM BM_YD0000 WHERE YPNM00=?"), {YPNM00}});
    // Rounded to two decimals because the query compares it with LSDJ00 rounded the same way.
    const QString price = BatchPackagePrice(Money::fromDb(k2j), amount, factor).toString(2);
    const QVariant left = db.scalar({QString::fromLatin1(kStockLeft).arg(QStringLiteral("YF_PCKCMX")) +
                                         QStringLiteral(" AND SCPH00=? AND ROUND(LSDJ00,2)=?::numeric"),
                                     {factor.trimmed(), quantity.trimmed(), YFBMBH, YPNM00, SCPH00, price}});
    return left.isValid() && left.toDouble() >= 0;
}

// Returns the card number as it was passed in, or an empty string after a refusal or a no from the
// user.
QString CheckAccountCard(DbSession& db, const QString& cardNo, const QString& innerNo, AccountCard* out)
{
    try {
        auto card = db.exec({QStringLiteral("SELECT ICKH00,YGBH00,BRID00,KMH000,ZT0000 FROM IC_YHXX00"
                                            " WHERE ICKH00=? AND ICKNBH=?"),
                             {cardNo.trimmed(), innerNo.trimmed()}});
        if (!card.next()) {
            ShowWarning(QStringLiteral("在数据库中不存在此IC卡,请入库登记！"));
            return {};
        }
        const QString patientId = card.value(2).toString().trimmed();
        // Filled in before the state is judged, so the caller can have a patient id even when the
        // result is empty.
        if (out)
            out->PatientId = DbId::fromText(patientId);
        const QString state = card.value(4).toString().trimmed();
        // Only these states refuse the card; any other value goes on to the account check.
        static const QHash<QString, QString> refusals{
            {QStringLiteral("0"), QStringLiteral("此IC卡是空白卡！")},
            {QStringLiteral("2"), QStringLiteral("此IC卡是挂失卡！")},
            {QStringLiteral("3"), QStringLiteral("此IC卡是作废卡！")},
            {QStringLiteral("4"), QStringLiteral("此IC卡已退，请回收初始化！")},
        };
        if (refusals.contains(state)) {
            ShowWarning(refusals.value(state));
            return {};
        }
        auto account =
            db.exec({QStringLiteral("SELECT SFDJ00 FROM SF_BRZHXX WHERE JFLBID=1 AND BRID00=?::numeric"), {patientId}});
        if (!account.next()) {
            MessageBoxes().msgBox(QStringLiteral("系统查找不到该病人的账户信息!"), IMessageBoxes::Information,
                                  QStringLiteral("提示"));
            return {};
        }
        // An account state other than "0" does not refuse the card by itself; the user decides.
        if (account.value(0).toString().trimmed() != QStringLiteral("0") &&
            !ShowYesNo(QStringLiteral("该持卡病人的账户状态不是有效的状态,是否继续?"), QStringLiteral("确认")))
            return {};
        return cardNo;
    } catch (const DbError&) {
        // A database error gives the same warning and the same empty result as an unknown card.
        ShowWarning(QStringLiteral("在数据库中不存在此IC卡,请入库登记！"));
        return {};
    }
}

// Reads a card through the given reader and then has CheckAccountCard judge it. The out record is
// cleared first, so nothing of an earlier card remains after a failed read.
QString ReadCardWithAccount(DbSession& db, const QString& mode, const CardNoReader& reader, AccountCard* out)
{
    if (out)
        *out = AccountCard{};
    QString cardNo, innerNo;
    bool read = false;
    try {
        // An empty reader, a reader that returns false and one that throws all count as a failed
        // read.
        read = reader && reader(mode, cardNo, innerNo);
    } catch (...) {
        read = false;
    }
    if (!read) {
        MessageBoxes().msgBox(QStringLiteral("读卡操作失败,请稍候再试!"), IMessageBoxes::Question,
                              QStringLiteral("提示"));
        return {};
    }
    if (out) {
        out->CardNo = cardNo;
        out->InnerNo = innerNo;
    }
    if (cardNo.trimmed().isEmpty()) {
        // The reader may sit on the other port state: offer to switch it for the next try.
        if (ShowYesNo(QStringLiteral("系统读卡操作失败,是否要改变端口的状态后再重新读卡?"), QStringLiteral("读卡确认")))
            Program().IckSettings.COMIN =
                Program().IckSettings.COMIN == QStringLiteral("0") ? QStringLiteral("1") : QStringLiteral("0");
        return {};
    }
    return CheckAccountCard(db, cardNo, innerNo, out);
}

QString ReadCardWithAccount(DbSession& db, const QString& mode, AccountCard* out)
{
    // Adapts ReadCardNo to the reader signature: an empty optional becomes false with both numbers
    // cleared.
    const CardNoReader reader = [](const QString& m, QString& cardNo, QString& innerNo) {
        const std::optional<ChipCardRead> read = ReadCardNo(m);
        cardNo = read ? read->number : QString();
        innerNo = read ? read->innerNumber : QString();
        return read.has_value();
    };
    return ReadCardWithAccount(db, mode, reader, out);
}

QString GetAccountBalance(DbSession& db, const QString& BRID00)
{
    // An empty text cannot be cast to numeric in the query, so it is answered here. A patient
    // without an account row gets "0" as well.
    if (BRID00.trimmed().isEmpty())
        return QStringLiteral("0");
    const QVariant v = db.scalar(
        {QStringLiteral("SELECT COALESCE(ZYE000,0) ZYE000 FROM SF_BRZHXX WHERE JFLBID=1 AND BRID00=?::numeric"),
         {BRID00.trimmed()}});
    return v.isValid() ? v.toString() : QStringLiteral("0");
}

void AddAccountTYJE(DbSession& db, Money amount, DbId BRID00)
{
    // The sum is worked out inside the statement, so two additions at the same time both count.
    // Without a matching account row nothing is changed and nothing is reported.
    db.exec({QStringLiteral("UPDATE SF_BRZHXX SET TYJE00=TYJE00+?::numeric WHERE BRID00=? AND JFLBID=1"),
             {amount.toDb(), BRID00.toDb()}});
}

// True means carry on: the patient is not listed, no prompt text is kept, or the user said yes.
bool ConfirmBlacklistPatient(DbSession& db, const QString& BRID00, const QString& name)
{
    const QVariant listed =
        db.scalar({QStringLiteral("SELECT SF_GET_HMDBR0(?::numeric,'1','SF') SFHMD0"), {BRID00.trimmed()}});
    if (!listed.isValid() || listed.isNull() || listed.toDouble() == 0)
        return true;
    const QVariant prompt = db.scalar(
        {QStringLiteral("SELECT MC0000 FROM BM_TYZD00 WHERE ZDMC00=?"), {QStringLiteral("黑名单病人提示信息维护")}});
    const QString text = prompt.isNull() ? QString() : prompt.toString();
    // An empty prompt text in the table thus switches the question off, even for a listed patient.
    if (text.trimmed().isEmpty())
        return true;
    return ShowYesNo(QStringLiteral("姓名:[") + name + QStringLiteral("]是 ") + text +
                         QStringLiteral(" [是][否]继续操作？"),
                     QStringLiteral("提示框"));
}

bool NeedCardioReport(DbSession& db, const QString& GHID00)
{
    if (!WsParams.YS_SFXNXGJBDJ)
        return false;
    const QVariant v =
        db.scalar({QStringLiteral("SELECT DJID00 FROM VW_YS_XXGBRDJ WHERE GHID00=?::numeric"), {GHID00.trimmed()}});
    // Only a row whose DJID00 is "0" asks for the report; no row, a null or another number does
    // not.
    return v.isValid() && !v.isNull() && v.toString().trimmed() == QStringLiteral("0");
}

namespace {

// Both fee calculations run through here and differ only in the charged flag. The call goes to
// frmDB->DBHis, and total and cash are read from the procedure's output parameters once it has
// run.
bool RunRegFee(const QString& charged, const QString& category, const QString& patientCategory,
               const QString& privilege, const QString& reason, int department, DbId patientId, Money& total,
               Money& cash, int doctor, DbId scheduleId)
{
    TStoredProc& sp = frmDB->SP_YS_GHF000;
    // The call is a unit of work of its own (inside a caller's unit, a part of it): a
    // refusal undoes it, and the work before it, before the message is shown.
    std::optional<DbError> failure;
    try {
        UnitOfWork work(frmDB->DBHis);
        // The procedure object is shared through frmDB, so the values of the call before are
        // dropped first.
        sp.clearValues();
        sp.setParam(QStringLiteral("pbrid00"), patientId.toDb());
        sp.setParam(QStringLiteral("pghlb00"), category);
        sp.setParam(QStringLiteral("pghks00"), department);
        sp.setParam(QStringLiteral("pbrlb00"), patientCategory);
        sp.setParam(QStringLiteral("pydjm00"), privilege);
        sp.setParam(QStringLiteral("psfyy00"), reason);
        sp.setParam(QStringLiteral("psfghf0"), charged);
        sp.setParam(QStringLiteral("pghys00"), doctor);
        sp.setParam(QStringLiteral("pghhbid"), scheduleId.toDb());
        sp.ExecProc(frmDB->DBHis);
        total = Money::fromDb(sp.ParamByName(QStringLiteral("pghfzje")).value);
        cash = Money::fromDb(sp.ParamByName(QStringLiteral("pghxjje")).value);
        work.commit();
        return true;
    } catch (const DbError& e) {
        // Inside a caller's unit no box may wait while its rows are held: the refusal goes
        // to the caller, who says it once its work has ended.
        if (frmDB->DBHis.openUnits() > 0)
            throw;
        failure = e;
    }
    // Shown after the handler, with the error kept in failure, so no unit is open while the box
    // waits.
    ShowDBError(QStringLiteral("计算病人的挂号费"), *failure);
    return false;
}

}  // namespace

// Passes "N" as the charged flag; CalcRegFeeCharged passes "Y" and is otherwise the same.
bool CalcRegFee(const QString& category, const QString& patientCategory, const QString& privilege,
                const QString& reason, int department, DbId patientId, Money& total, Money& cash, int doctor,
                DbId scheduleId)
{
    return RunRegFee(QStringLiteral("N"), category, patientCategory, privilege, reason, department, patientId, total,
                     cash, doctor, scheduleId);
}

bool CalcRegFeeCharged(const QString& category, const QString& patientCategory, const QString& privilege,
                       const QString& reason, int department, DbId patientId, Money& total, Money& cash, int doctor,
                       DbId scheduleId)
{
    return RunRegFee(QStringLiteral("Y"), category, patientCategory, privilege, reason, department, patientId, total,
                     cash, doctor, scheduleId);
}
