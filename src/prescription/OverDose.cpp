/*
 * Handles a single dose above the drug's maximum in BM_YD0000. CheckLineMaxDose works on a line in
 * the grid and changes it itself, while CheckOverDose takes a drug and a dose and leaves the
 * consequences to its caller. Both follow YS_CDJLSFTCZF: under "M" the confirmation comes before
 * the choice of a reason, and under "N" they do nothing. The dialogs come in through
 * IPrescriptionDialogs; the password check and the list of reasons for such windows are here too.
 */
#include "prescription/OverDose.h"
#include "common/WsParams.h"
#include "login/DbConnect.h"
#include "db/DbResult.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "core/Money.h"
#include "core/TextRoutines.h"
#include "prescription/LineChecks.h"
#include "prescription/PrescriptionDialogs.h"
#include "widgets/CachedRowsModel.h"

namespace {

// YS_CFMX00.YYZF00 holds 30 characters.
constexpr int OdInstructionWidth = 30;

// The limit itself is still allowed: with a maximum of 2 a dose of 2 passes and 2.5 is over. A
// drug without a positive maximum has no over-dose.
bool OdAboveMaximum(const QString& dose, const QString& maximum)
{
    return HasMaximumDose(maximum) && Money::parseOr0(dose) > Money::parseOr0(maximum.trimmed());
}

}  // namespace

bool HasMaximumDose(const QString& maximum)
{
    return Money::parseOr0(maximum.trimmed()) > Money();
}

// The tests run from the cheapest to the password, and the first that fails supplies the text. An
// empty result means accepted.
QString OverDosePasswordRefusal(DbSession& db, const QString& loginMode, const QString& systemCode,
                                const QString& userText, const QString& password)
{
    const QString user = userText.trimmed();
    if (user.isEmpty())
        return QStringLiteral("请输入用户名（胸卡号）！");
    // Upper case on both sides makes the badge lookup ignore case; the login check below gets the
    // text as typed, trimmed.
    const QString badge = user.toUpper();
    auto q = loginMode == QStringLiteral("IC")
                 ? db.exec({QStringLiteral("select a.YGBH00 from BM_YGBM00 a,IC_YHXX00 b where b.ZT0000='1' and "
                                           "a.YGBH00=b.YGBH00 and UPPER(a.XKH000)=?"),
                            {badge}})
                 : db.exec({QStringLiteral("select YGBH00 from BM_YGBM00 where UPPER(XKH000)=?"), {badge}});
    if (!q.next())
        return QStringLiteral("      无此用户      ");
    const qint64 employee = q.value(0).toLongLong();
    // The login's own check: the stored form of the password, by the system's login mode.
    const int accepted = AuthenticateUser(db, systemCode, user, password.trimmed(), QString());
    // The employee the login accepts must be the very one the badge names, so a password accepted
    // for someone else is refused with the same text as a wrong one.
    if (accepted > 0 && accepted == employee)
        return {};
    return QStringLiteral("密码错误!");
}

QStringList OverDoseReasons(DbSession& db)
{
    QStringList reasons;
    auto q = db.exec(QStringLiteral("select YFSMMC from BM_YPYFSM where DJLTS0='1' order by YFSMID"));
    while (q.next())
        reasons << q.value(0).toString().trimmed();
    return reasons;
}

// The result has to fit the 30 characters of YYZF00. With an instruction of 25 characters and a
// reason of 8, the tail with its two blanks takes 10, so the instruction is cut to 20.
QString InstructionWithReason(const QString& instruction, const QString& reason)
{
    if (instruction == reason)
        return instruction;
    const QString own = instruction.trimmed();
    if (own.isEmpty())
        return reason.left(OdInstructionWidth);
    // The reason is what the over-dose needs on the line: a long instruction gives way.
    const QString tail = QStringLiteral("  ") + reason;
    // The lower bound of 0 matters because left() with a negative length returns the whole string.
    // A reason of 40 characters makes a tail of 42: the instruction drops out, and the two blanks
    // and the first 28 characters of the reason remain.
    return own.left(std::max<qsizetype>(0, OdInstructionWidth - tail.size())) + tail.left(OdInstructionWidth);
}

namespace {

// The dose taken back takes with it the total worked out for it, so the line must be
// completed again instead of keeping the over-dose's quantity without a dose.
void OdTakeBackDose(CachedRowsModel& lines, int row)
{
    lines.setValue(row, QStringLiteral("CSL000"), QVariant());
    lines.setValue(row, QStringLiteral("YPZSL0"), QVariant());
}

}  // namespace

// The early returns leave the line untouched, as does a drug without a row in BM_YD0000. Past the
// comparison with the maximum, the line ends either with a reason or without a dose.
OverDoseOutcome CheckLineMaxDose(DbSession& db, CachedRowsModel& lines, int row, IPrescriptionDialogs& dialogs)
{
    if (WsParams.YS_CDJLSFTCZF == YesNoM::No || row < 0 || row >= lines.rowCount())
        return OverDoseOutcome::Nothing;
    const QString drug = RxDrugId(lines.text(row, QStringLiteral("YPNM00")));
    if (drug.isEmpty() || lines.text(row, QStringLiteral("CFMXZT")).trimmed() == QStringLiteral("1"))
        return OverDoseOutcome::Nothing;
    auto q = db.exec({QStringLiteral("select ZDXL00 FROM BM_YD0000 WHERE YPNM00=?::numeric"), {drug}});
    if (!q.next())
        return OverDoseOutcome::Nothing;
    const QString maximum = q.value(0).toString().trimmed();
    if (!OdAboveMaximum(lines.text(row, QStringLiteral("CSL000")), maximum))
        return OverDoseOutcome::Nothing;
    if (WsParams.YS_CDJLSFTCZF == YesNoM::M) {
        ShowInfo(QStringLiteral("该药品每次剂量超过最大限量：") + WithoutTrailingZeros(maximum));
        // A cancelled confirmation empties the dose at once, and the reason window is not opened.
        if (!dialogs.ConfirmOverDose(db)) {
            OdTakeBackDose(lines, row);
            return OverDoseOutcome::DoseEmptied;
        }
    }
    const QString reason = dialogs.ChooseOverDoseReason(db);
    if (reason.isEmpty()) {
        OdTakeBackDose(lines, row);
        return OverDoseOutcome::DoseEmptied;
    }
    const QString instruction = lines.text(row, QStringLiteral("YYZF00"));
    // An instruction that already equals the reason is not written again, yet the outcome is still
    // ReasonAdded because the over-dose has its reason.
    if (instruction != reason)
        lines.setValue(row, QStringLiteral("YYZF00"), InstructionWithReason(instruction, reason));
    return OverDoseOutcome::ReasonAdded;
}

// Three results are possible: overDose false, overDose with a reason, and overDose with an empty
// reason, on which the caller must empty the dose.
OverDoseAnswer CheckOverDose(DbSession& db, const QString& drugId, const QString& dose, IPrescriptionDialogs& dialogs)
{
    OverDoseAnswer answer;
    const QString drug = RxDrugId(drugId);
    if (WsParams.YS_CDJLSFTCZF == YesNoM::No || drug.isEmpty())
        return answer;
    auto q = db.exec({QStringLiteral("select ZDXL00,NDJCTS,YPMC00 FROM BM_YD0000 WHERE YPNM00=?::numeric"), {drug}});
    if (!q.next())
        return answer;
    const QString maximum = q.value(0).toString().trimmed();
    const QString monitoring = q.value(1).toString().trimmed();
    const QString name = q.value(2).toString().trimmed();
    // Shown whatever the dose is, so it comes before the comparison with the maximum; under "N"
    // the function has returned before this.
    if (!monitoring.isEmpty())
        ShowInfo(QStringLiteral("药品 ") + name + QStringLiteral(" 浓度监测提示: ") + u'\r' + QStringLiteral("    ") +
                 monitoring);
    if (!OdAboveMaximum(dose, maximum))
        return answer;
    // Set before the dialogs so that a cancelled confirmation returns an over-dose without a
    // reason and can't be taken for a dose within the limit.
    answer.overDose = true;
    if (WsParams.YS_CDJLSFTCZF == YesNoM::M) {
        ShowInfo(QStringLiteral("药品 ") + name + QStringLiteral(" 每次剂量超过最大限量：") +
                 WithoutTrailingZeros(maximum));
        if (!dialogs.ConfirmOverDose(db))
            return answer;
    }
    answer.reason = dialogs.ChooseOverDoseReason(db);
    return answer;
}
