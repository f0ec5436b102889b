/*
 * Works out what a visit still owes, shows it with the patient's balances in the caption, and
 * charges prescriptions and treatment items. The query functions send a read and accountOf and
 * unpaidOf evaluate it, so two reads can share a pipeline. A prescription is charged by
 * SP_SF_YFCFJZ and then SP_SF_BRFY00, tied together by one document number and one UnitOfWork,
 * which commits only when both report no message. The unpaid captions leave FVisitUnpaid and
 * m_unpaidShownFor behind, on which the charge at a save and later refreshes rely.
 */
#include "encounter/DeskMoney.h"
#include "common/PageTag.h"

#include "common/DbErrorText.h"
#include "common/SharedRoutines.h"
#include "common/VisitContext.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "db/Parameter.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "db/StoredProcCommit.h"
#include "db/UnitOfWork.h"
#include "encounter/EWallet.h"

namespace {

QString moneyText(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

// The sentence of a failure for the box, and the whole text behind its details.
QString moneyErrorText(const std::exception& e)
{
    // A database error is shortened by DBErrorMessage for the box, while moneyErrorDetails keeps
    // its full text; for any other exception both give the same what() text.
    if (const auto* d = dynamic_cast<const DbError*>(&e))
        return DBErrorMessage(d->text());
    return QString::fromUtf8(e.what());
}

QString moneyErrorDetails(const std::exception& e)
{
    if (const auto* d = dynamic_cast<const DbError*>(&e))
        return d->text();
    return QString::fromUtf8(e.what());
}

// An absent id and the id 0 both mean that no patient is open; the balance and caption functions
// return early on this test instead of querying for such an id.
bool moneyPatientChosen(const t_Brxx& patient)
{
    return !patient.BRID00.isNone() && patient.BRID00.value() != 0;
}

// Going through whole fen leaves an amount of at most two decimals, as a sum the patient is asked
// to pay must be.
Money moneyRound2(Money m)
{
    return Money::fromFen(m.fen());
}

// The pharmacy filter of a statement: nothing for "N", else the list bound as one array.
QString moneyPharmacyFilter(const QString& column, const std::optional<QStringList>& pharmacies, QVariantList& values)
{
    // No list means no condition at all, whereas an empty list still adds the condition. The value
    // is appended to the end of values, so the returned text has to stand behind every ? already
    // counted there.
    if (!pharmacies)
        return {};
    values << SqlArrayValue(*pharmacies);
    return QStringLiteral(" and ") + column + QStringLiteral(" = ANY(CAST(? AS numeric[]))");
}

}  // namespace

// The four procedures are declared once and filled anew before each run. The names given here are
// the ones that setParam and ParamByName use further down, so a renamed parameter has to change in
// both places.
DeskMoney::DeskMoney(DbSession& db, IMessageBoxes& boxes, IDeskMoneyView& view, EWallet& wallet, VisitContext& visit)
    : m_db(db), m_boxes(boxes), m_view(view), m_wallet(wallet), m_visit(visit), m_state(visit.State),
      SP_SF_YFCFJZ(QStringLiteral("SP_SF_YFCFJZ"), "SP_SF_YFCFJZ", false,
                   {{"as_CFLSH0", TStoredProc::In, TStoredProc::Text},
                    {"ad_DJH000", TStoredProc::In, TStoredProc::Number},
                    {"ad_SFCKBH", TStoredProc::In, TStoredProc::Number},
                    {"ad_PYCKBH", TStoredProc::In, TStoredProc::Number},
                    {"ad_FYCKBH", TStoredProc::In, TStoredProc::Number},
                    {"as_YHMSG0", TStoredProc::Out, TStoredProc::Text},
                    {"as_SYSMSG", TStoredProc::Out, TStoredProc::Text}}),
      SP_SF_BRFY00(QStringLiteral("SP_SF_BRFY00"), "SP_SF_BRFY00_REG000", false,
                   {{"AS_YBDJH0", TStoredProc::In, TStoredProc::Text},
                    {"AS_MZH000", TStoredProc::In, TStoredProc::Text},
                    {"AD_MZID00", TStoredProc::In, TStoredProc::Number},
                    {"AS_JFLBMC", TStoredProc::In, TStoredProc::Text},
                    {"AD_BRID00", TStoredProc::In, TStoredProc::Number},
                    {"AS_XM0000", TStoredProc::In, TStoredProc::Text},
                    {"AD_BRFB00", TStoredProc::In, TStoredProc::Number},
                    {"AD_CZY000", TStoredProc::In, TStoredProc::Number},
                    {"AS_CZYXM0", TStoredProc::In, TStoredProc::Text},
                    {"AD_CZYKS0", TStoredProc::In, TStoredProc::Number},
                    {"AD_DJH000", TStoredProc::In, TStoredProc::Number},
                    {"AS_YHMSG0", TStoredProc::Out, TStoredProc::Text},
                    {"AS_SYSMSG", TStoredProc::Out, TStoredProc::Text}}),
      SP_YF_DLHZ00(QStringLiteral("SP_YF_DLHZ00"), "SP_YF_DLHZ00", false,
                   {{"VBRID00", TStoredProc::In, TStoredProc::Number},
                    {"VYFBMBH", TStoredProc::In, TStoredProc::Number},
                    {"VPHZXH0", TStoredProc::In, TStoredProc::Number},
                    {"VCZBZ00", TStoredProc::In, TStoredProc::Text}}),
      SP_YS_BRZLXMJF(QStringLiteral("SP_YS_BRZLXMJF"), "SP_YS_BRZLXMJF", false,
                     {{"PKDYSBH", TStoredProc::In, TStoredProc::Text},
                      {"PKDKSBH", TStoredProc::In, TStoredProc::Text},
                      {"PGHID00", TStoredProc::In, TStoredProc::Text},
                      {"PCZY000", TStoredProc::In, TStoredProc::Text},
                      {"PCOMMIT", TStoredProc::In, TStoredProc::Text},
                      {"Pzxjg00", TStoredProc::Out, TStoredProc::Text}})
{
}

QString DeskMoney::MoneyText(Money m)
{
    return m.toDb().toString();
}

// "N" in either case gives no list, meaning no restriction by pharmacy. Otherwise quotes and
// blanks are stripped and only parts made of digits are kept: "'12', 15,x" gives 12 and 15. A text
// without a usable part gives an empty list, which is not the same as no list.
std::optional<QStringList> DeskMoney::PharmacyList(const QString& YS_JRZJPH)
{
    const QString v = YS_JRZJPH.trimmed();
    if (v.compare(QStringLiteral("N"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    QStringList out;
    for (QString part : v.split(u',')) {
        part.remove(u'\'').remove(u'"');
        part = part.trimmed();
        if (!part.isEmpty() && IsAllDigits(part))
            out << part;
    }
    return out;
}

// The setting chooses between a popup of the view, which does not wait for an answer, and a
// warning box that does.
void DeskMoney::notice(const QString& text)
{
    if (WsParams.YS_YETSSFCYFDCT)
        m_view.ShowPopupMessage(text);
    else
        m_boxes.msgBox(text, IMessageBoxes::Warning, ApplicationTitle());
}

void DeskMoney::detail(const QString& caption, const QString& msg, const QString& details)
{
    m_boxes.detailBox(caption, DetailShortText(msg), msg + QStringLiteral("\r\n") + details, false);
}

// ---- the caption ----------------------------------------------------------------------------

QString DeskMoney::AppendWalletBalance(const QString& caption)
{
    if (!WsParams.SF_SFQYDZQB)
        return caption;
    // Reads the wallet card before the balance is taken, so each caption built through here
    // touches the card; ShowCardReadCaption uses the balance already held instead.
    m_wallet.ReadWalletCard(0);
    return caption + QStringLiteral(" 电子钱包:") + MoneyText(m_wallet.FWalletBalance());
}

// Builds the caption from the balances already held in CurBrxx, so these must be refreshed first,
// as both refresh functions do through readBalances. The insurance parts can only be appended for
// an insured, chosen patient, and the wallet balance comes last.
void DeskMoney::ShowPatientCaption()
{
    QString caption = m_visit.CurBrxx.BRXM00 + u' ' + m_visit.CurBrxx.BRXB00 + u' ' + m_visit.CurBrxx.BRNL00;
    if (m_visit.CurBrxx.ZYE000)
        caption += QStringLiteral(" 余额:") + MoneyText(*m_visit.CurBrxx.ZYE000);
    // The two are optionals, so one known and one unknown also count as different; an unknown
    // usable amount then shows its label with nothing behind it.
    if (m_visit.CurBrxx.ZYE000 != m_visit.CurBrxx.KYJE00)
        caption +=
            QStringLiteral(" 可用金额:") + (m_visit.CurBrxx.KYJE00 ? MoneyText(*m_visit.CurBrxx.KYJE00) : QString());
    caption += QStringLiteral(" 费别:") + m_visit.CurBrxx.YBMC00;
    m_view.ShowPatientContact({m_visit.CurBrxx.SFYDY0 == u"Y", m_visit.CurBrxx.BRDH00, m_state.CurPatientOccupation});
    if (m_visit.Cover().IsInsured()) {
        auto q = m_db.exec(
            {QStringLiteral("select BRZTQK from VW_BM_BRXXB0 where BRID00=?"), {m_visit.CurBrxx.BRID00.toDb()}});
        const QString category = q.next() ? moneyText(q.value(0)) : QString();
        if (!category.isEmpty())
            caption += QStringLiteral(" 类别:") + category;
    }
    // Cleared before the conditions below, so that a patient to whom neither insurance text
    // applies does not keep the texts of the one before.
    m_state.FResidentInsuranceText.clear();
    m_state.FEmployeeInsuranceText.clear();
    if (m_visit.Cover().IsInsured() && moneyPatientChosen(m_visit.CurBrxx)) {
        if (m_visit.CurBrxx.YBLB00 == u"2" && WsParams.YS_SFXSJMYBSYJE)
            caption = m_view.AppendResidentInsuranceText(caption);
        if (m_visit.CurBrxx.YBLB00 == u"1" && WsParams.YS_SFXSPTYBSYJE)
            caption = m_view.AppendEmployeeInsuranceText(caption);
    }
    m_view.SetPatientCaption(AppendWalletBalance(caption));
}

DeskMoney::Account DeskMoney::readAccount()
{
    return accountOf(queryAccount());
}

// The join needs a row in SF_BRZHXX: a patient without one gets no row here even if the view knows
// his balance, and accountOf then returns a default Account. With several rows the one with the
// lowest JFLBID is used, since only the first is read.
DbResult DeskMoney::queryAccount()
{
    return m_db.exec({QStringLiteral("select a.ZYE000,a.KYJE00,b.YBZHYE from VW_YS_BRXXB0 a,SF_BRZHXX b "
                                     "where a.brid00=? and a.BRID00=b.BRID00 order by b.JFLBID"),
                      {m_visit.CurBrxx.BRID00.toDb()}});
}

// Zero once the registration fee is collected; until then the amount the save will still take.
Money DeskMoney::UncollectedFee() const
{
    const t_Ghxx& g = m_visit.CurGhxx;
    return g.FeeCollected ? Money() : g.FeeToCollect;
}

DeskMoney::Account DeskMoney::shownAccount(Account a) const
{
    // The fee of a registration not written yet is paid from the deposit when the save
    // writes it: every balance shown counts it as paid already, so the figure does not
    // move when the save takes it.
    const Money fee = UncollectedFee();
    // With a balance of 100, a usable amount of 80 and an uncollected fee of 15, the figures shown
    // are 85 and 65. The insurance amount stays as read. The account must come fresh from the
    // database, or the fee would be taken off twice.
    a.balance -= fee;
    a.usable -= fee;
    return a;
}

DeskMoney::Account DeskMoney::accountOf(DbResult q)
{
    Account a;
    if (q.next()) {
        a.balance = q.money(0);
        a.usable = q.money(1);
        a.insurance = q.money(2);
    }
    return a;
}

// Returns the warning text, or nothing when the money is enough; an exact match is enough. The
// usable amount decides when it differs from the balance. With 50 unpaid, a balance of 60 and 40
// usable, the text is built and the top-up asked for is 10. The comma flag changes only the
// punctuation before the usable amount.
QString DeskMoney::shortfallText(Money unpaid, const Account& a, bool comma) const
{
    const bool usableDiffers = a.usable != a.balance;
    const Money available = usableDiffers ? a.usable : a.balance;
    if (!(available < unpaid))
        return {};
    QString msg = QStringLiteral("本次挂号未记账费用总额为:") + MoneyText(unpaid) + QStringLiteral(",病人账户余额为:") +
                  MoneyText(a.balance);
    if (usableDiffers)
        msg += (comma ? QStringLiteral(",可用金额为:") : QStringLiteral("可用金额为:")) + MoneyText(a.usable);
    if (WsParams.MZYS_CFLR_TSBJJE)
        msg += QStringLiteral(",病人应该补交金额:") + MoneyText(moneyRound2(unpaid - available));
    return msg;
}

// The callers decide whether balance and usable amount appear, because they test different fields
// for that; the figures themselves come from the account passed in, not from CurBrxx.
QString DeskMoney::unpaidCaption(Money unpaid, const Account& a, bool withBalance, bool withUsable) const
{
    QString caption = m_visit.CurBrxx.BRXM00 + u' ' + m_visit.CurBrxx.BRXB00 + u' ' + m_visit.CurBrxx.BRNL00;
    if (withBalance)
        caption += QStringLiteral(" 余额:") + MoneyText(a.balance);
    if (withUsable)
        caption += QStringLiteral(" 可用金额:") + MoneyText(a.usable);
    if (WsParams.YS_SFXSYBZHYE && m_visit.Cover().IsInsured())
        caption += QStringLiteral(" 医保个帐:") + MoneyText(a.insurance) + u'元';
    caption += QStringLiteral(" 费别:") + m_visit.CurBrxx.YBMC00;
    caption += QStringLiteral(" 未记帐费用:") + MoneyText(unpaid) + u'元';
    return caption;
}

// Reads the unpaid total and the account again and rewrites the caption. The notify flag controls
// only the warnings: a refresh passes false and still gets the new caption, FVisitUnpaid and
// m_unpaidShownFor.
void DeskMoney::ShowUnpaidAfterChange(Change change, bool notify)
{
    if (!moneyPatientChosen(m_visit.CurBrxx) || m_visit.CurGhxx.GHH000.trimmed().isEmpty())
        return;
    const Money unpaid = GetUnpaidAmount(m_visit.CurGhxx.GHH000);
    m_state.FVisitUnpaid = unpaid;
    const Account a = shownAccount(readAccount());
    // A card patient with an account is told what his money does not cover.
    const bool account =
        change == Change::Saved ? m_visit.CurBrxx.ZYE001.has_value() : m_visit.CurBrxx.KYJE00.has_value();
    // CardKind '0' gets no shortfall warning, nor does a patient without an account figure or one
    // whose details are being maintained. Which figure proves the account depends on the change:
    // ZYE001 after a save, KYJE00 otherwise.
    if (notify && m_visit.CurGhxx.CardKind != '0' && account && !m_state.FDetailMaintenanceActive &&
        WsParams.YS_BCTSFYXX) {
        const QString text = shortfallText(unpaid, a, false);
        if (!text.isEmpty())
            notice(text);
    }
    // One hospital's limits of a day's costs by insurance category.
    if (notify && change == Change::Saved) {
        // An empty parameter switches these limits off. They are strict: with scheme "1" an unpaid
        // total of 80.00 stays silent and 80.01 warns.
        const QString& hospital = WsParams.DailyFeeWarningHospital;
        if (!hospital.isEmpty() && hospital == Login().HospitalShortName.trimmed()) {
            if (m_visit.Cover().Scheme() == u"1" && unpaid > Money::fromYuan(80))
                m_boxes.msgBox(QStringLiteral("该病人今日总费用已经超过80元"), IMessageBoxes::Warning,
                               ApplicationTitle());
            if (m_visit.Cover().Scheme() == u"2" && unpaid > Money::fromYuan(110))
                m_boxes.msgBox(QStringLiteral("该病人今日总费用已经超过110元"), IMessageBoxes::Warning,
                               ApplicationTitle());
        }
    }
    m_view.ShowPatientAddress();
    m_view.ShowPatientContact({m_visit.CurBrxx.SFYDY0 == u"Y", m_visit.CurBrxx.BRDH00, m_state.CurPatientOccupation});
    m_view.SetPatientCaption(unpaidCaption(unpaid, a, m_visit.CurBrxx.ZYE001.has_value(), a.usable != a.balance));
    // Marks the caption as showing this visit's unpaid total, so that RefreshPatientBalance
    // rebuilds the same kind of caption and not the plain one. Another registration number no
    // longer matches the mark.
    m_unpaidShownFor = m_visit.CurGhxx.GHH000.trimmed();
}

void DeskMoney::ShowCardReadCaption()
{
    // Neither read needs the other's answer: they reach the server in one round trip.
    Money unpaid;
    Account a;
    {
        // Both reads are sent before either answer is looked at; evaluating the first one before
        // sending the second would bring back the second round trip.
        DbSession::Pipeline together(m_db);
        DbResult unpaidRows = queryUnpaid(m_visit.CurGhxx.GHH000);
        DbResult account = queryAccount();
        unpaid = unpaidOf(std::move(unpaidRows));
        a = shownAccount(accountOf(std::move(account)));
    }
    m_state.FVisitUnpaid = unpaid;
    if (m_visit.CurGhxx.CardKind != '0' && m_visit.CurBrxx.KYJE00 && unpaid > a.balance && WsParams.YS_BCTSFYXX &&
        !m_state.FDetailMaintenanceActive) {
        QString msg = QStringLiteral("本次挂号未记账费用总额为:") + MoneyText(unpaid) +
                      QStringLiteral(",病人账户余额为:") + MoneyText(a.balance);
        if (a.balance != a.usable)
            msg += QStringLiteral(",可用金额为:") + MoneyText(a.usable);
        // The top-up is worked out from the usable amount when it differs from the balance: 50
        // unpaid with a balance of 45 and 30 usable asks for 20.
        if (WsParams.MZYS_CFLR_TSBJJE)
            msg += QStringLiteral(",病人应该补交金额:") +
                   MoneyText(moneyRound2(unpaid - (a.balance != a.usable ? a.usable : a.balance)));
        notice(msg);
    }

    m_view.ShowPatientAddress();
    m_view.ShowPatientContact({m_visit.CurBrxx.SFYDY0 == u"Y", m_visit.CurBrxx.BRDH00, m_state.CurPatientOccupation});

    QString caption =
        unpaidCaption(unpaid, a, m_visit.CurBrxx.ZYE001.has_value(), m_visit.CurBrxx.ZYE001 != m_visit.CurBrxx.KYJE00);
    // Takes the wallet balance as it stands, without reading the card again.
    if (WsParams.SF_SFQYDZQB)
        caption += QStringLiteral(" 电子钱包:") + MoneyText(m_wallet.FWalletBalance());
    m_view.SetPatientCaption(caption);
    m_unpaidShownFor = m_visit.CurGhxx.GHH000.trimmed();
}

// Refreshes the three balances in CurBrxx straight from the view, without the join that
// queryAccount needs. When the patient has no row the old values stay. A null column empties its
// field, which the captions take as not known, and not as zero.
void DeskMoney::readBalances(bool lowerByFee)
{
    auto q = m_db.exec({QStringLiteral("select ZYE000,ZYE001,KYJE00 from VW_YS_BRXXB0 where BRID00=?"),
                        {m_visit.CurBrxx.BRID00.toDb()}});
    if (!q.next())
        return;
    std::optional<Money>* fields[] = {&m_visit.CurBrxx.ZYE000, &m_visit.CurBrxx.ZYE001, &m_visit.CurBrxx.KYJE00};
    for (int i = 0; i < 3; ++i) {
        std::optional<Money> v;
        if (!q.value(i).isNull())
            v = Money::fromDb(q.value(i));
        // Each call starts from the database value, so repeated refreshes take the fee off once
        // and not again and again. An unknown balance stays unknown.
        if (lowerByFee && v)
            *v -= UncollectedFee();
        *fields[i] = v;
    }
}

// Brings the caption up to date when something outside this window may have changed the money. It
// picks between the two kinds of caption by the mark that the unpaid captions leave.
void DeskMoney::RefreshPatientBalance()
{
    if (!moneyPatientChosen(m_visit.CurBrxx))
        return;
    // While any of the six pages is being edited, neither the balances nor the caption are
    // touched.
    if (m_visit.EditFlagWestern != 0 || m_visit.EditFlagHerbal != 0 || m_visit.EditFlagNarcotic != 0 ||
        m_visit.EditFlagOther != 0 || m_visit.EditFlagExam != 0 || m_visit.EditFlagLab != 0)
        return;
    // Has to run before the caption is rebuilt: ShowUnpaidAfterChange looks at ZYE001 to decide
    // whether a balance is shown, and ShowPatientCaption prints these fields directly.
    readBalances(true);
    // A caption that showed the visit's unpaid total keeps showing it, worked out again
    // from the rows: a prescription saved, charged or deleted elsewhere moves it.
    if (!m_unpaidShownFor.isEmpty() && m_unpaidShownFor == m_visit.CurGhxx.GHH000.trimmed()) {
        ShowUnpaidAfterChange(Change::Saved, false);
        return;
    }
    ShowPatientCaption();
}

void DeskMoney::RefreshBalanceAfterRegistration()
{
    if (!moneyPatientChosen(m_visit.CurBrxx))
        return;
    // Right after the registration window the fee is not written yet: shown as paid, as
    // every later refresh shows it, not the balance from before it.
    readBalances(true);
    ShowPatientCaption();
}

// ---- unpaid amounts ---------------------------------------------------------------------------

Money DeskMoney::GetUnpaidAmount(const QString& GHH000)
{
    return unpaidOf(queryUnpaid(GHH000));
}

// Gives two rows, one sum for the prescriptions and one for the requested items, which unpaidOf
// adds: 35.50 and 20.00 make 55.50. It must stay "union all", because a plain union would merge
// two equal sums and 20.00 twice would count as 20.00. The number is padded to 12 to match the
// stored key, and is bound once for each half.
DbResult DeskMoney::queryUnpaid(const QString& GHH000)
{
    const QString ghh = PadKey(GHH000, 12);
    return m_db.exec({QStringLiteral("select sum(CFZJE0) from VW_YS_CFZL00 "
                                     "where CFBZ00='1' and GHH000=? and zt0000 in ('0') "
                                     "union all "
                                     "select sum(ZJE000) from YJ_YW0000 "
                                     "where ZYHGHH=? and MZZYBZ='0' and xmzt00 in ('0','1')"),
                      {ghh, ghh}});
}

Money DeskMoney::unpaidOf(DbResult q)
{
    Money total;
    while (q.next())
        total += q.money(0);
    return total;
}

// Counts prescription lines alone, without the requested items, and only those of the pharmacies
// in YS_JRZJPH. The registration number is placed in values first because its ? comes before the
// one of the pharmacy filter.
Money DeskMoney::GetUnpaidPrescriptionTotal()
{
    QVariantList values{PadKey(m_visit.CurGhxx.GHH000, 12)};
    const QString filter =
        moneyPharmacyFilter(QStringLiteral("a.YFBMBH"), PharmacyList(WsParams.YS_JRZJPH.stored()), values);
    auto q = m_db.exec({QStringLiteral("select sum(b.ZFJE00) from YF_MZCF00 a,YF_MZCFMX b "
                                       "where a.GHH000=? and a.cfzt00 in ('0') ") +
                            filter + QStringLiteral(" and a.cflsh0=b.cflsh0"),
                        values});
    Money total;
    while (q.next())
        total += q.money(0);
    return total;
}

// Only kind "0" is looked up; any other kind comes back as a default Money without a query.
Money DeskMoney::GetPrescriptionUnpaid(const QString& Kind, const QString& CFLSH0)
{
    if (Kind != u"0")
        return {};
    auto q = m_db.exec({QStringLiteral("select sum(b.ZFJE00) from YF_MZCF00 a,YF_MZCFMX b "
                                       "where a.GHH000=? and a.cfzt00 in ('0') and a.CFLSH0=? and a.CFLSH0=b.CFLSH0"),
                        {PadKey(m_visit.CurGhxx.GHH000, 12), PadKey(CFLSH0, 16)}});
    return q.next() ? q.money(0) : Money();
}

// ---- charging -------------------------------------------------------------------------------

void DeskMoney::setPrescriptionCharge(const QString& CFLSH0, qint64 DJH000)
{
    SP_SF_YFCFJZ.setParam(QStringLiteral("as_CFLSH0"), CFLSH0);
    SP_SF_YFCFJZ.setParam(QStringLiteral("ad_DJH000"), DJH000);
    SP_SF_YFCFJZ.setParam(QStringLiteral("ad_SFCKBH"), 0);
    SP_SF_YFCFJZ.setParam(QStringLiteral("ad_PYCKBH"), 0);
    SP_SF_YFCFJZ.setParam(QStringLiteral("ad_FYCKBH"), 0);
}

// An empty user message is the procedure's sign of success. Otherwise the unit is rolled back
// first and the refusal told second, so no transaction stays open behind a waiting box. With defer
// given, nothing is shown here: the refusal is handed to the caller, who tells it when his own
// work is rolled back.
bool DeskMoney::prescriptionCharged(UnitOfWork& charge, ChargeRefusal* defer)
{
    const QString userMsg = SP_SF_YFCFJZ.ParamByName(QStringLiteral("as_YHMSG0")).asString().trimmed();
    if (userMsg.isEmpty())
        return true;
    charge.rollback();
    const QString systemMsg = SP_SF_YFCFJZ.ParamByName(QStringLiteral("as_SYSMSG")).asString();
    if (defer)
        *defer = {true, true, QStringLiteral("错误"), userMsg, systemMsg};
    else
        detail(QStringLiteral("错误"), userMsg, systemMsg);
    return false;
}

// Leaves the unit open on success: the charge is final only after RegisterChargeDocument has run
// with the same DJH000 and committed.
bool DeskMoney::ChargePrescription(const QString& CFLSH0, qint64 DJH000, UnitOfWork& charge, ChargeRefusal* defer)
{
    setPrescriptionCharge(CFLSH0, DJH000);
    SP_SF_YFCFJZ.ExecProc(m_db);
    return prescriptionCharged(charge, defer);
}

void DeskMoney::setChargeDocument(DbId BRID00, const QString& GHH000, qint64 DJH000, const QString& Pharmacy,
                                  int Operator, const QString& FeeClass, DbId GHID00, const QString& OperatorName,
                                  const QString& PatientName)
{
    SP_SF_BRFY00.setParam(QStringLiteral("AS_YBDJH0"), QStringLiteral("0"));
    SP_SF_BRFY00.setParam(QStringLiteral("AS_MZH000"), GHH000);
    SP_SF_BRFY00.setParam(QStringLiteral("AD_MZID00"), GHID00.toDb());
    SP_SF_BRFY00.setParam(QStringLiteral("AS_JFLBMC"), QStringLiteral("门诊预交金"));
    SP_SF_BRFY00.setParam(QStringLiteral("AD_BRID00"), BRID00.toDb());
    SP_SF_BRFY00.setParam(QStringLiteral("AS_XM0000"), PatientName);
    // The class and the pharmacy arrive as text while the procedure wants numbers, so they go
    // through NumberOrNull; the pharmacy is handed over as AD_CZYKS0.
    SP_SF_BRFY00.setParam(QStringLiteral("AD_BRFB00"), NumberOrNull(FeeClass));
    SP_SF_BRFY00.setParam(QStringLiteral("AD_CZY000"), Operator);
    SP_SF_BRFY00.setParam(QStringLiteral("AS_CZYXM0"), OperatorName);
    SP_SF_BRFY00.setParam(QStringLiteral("AD_CZYKS0"), NumberOrNull(Pharmacy));
    SP_SF_BRFY00.setParam(QStringLiteral("AD_DJH000"), DJH000);
}

// The second half of a charge and the place where it is committed. A message rolls back the
// prescription's charge along with the document, since both ran in this unit. Returns 1 after the
// commit and 0 after a refusal.
int DeskMoney::chargeDocumentRegistered(UnitOfWork& charge, ChargeRefusal* defer)
{
    const QString userMsg = SP_SF_BRFY00.ParamByName(QStringLiteral("AS_YHMSG0")).asString().trimmed();
    if (!userMsg.isEmpty()) {
        charge.rollback();
        const QString systemMsg = SP_SF_BRFY00.ParamByName(QStringLiteral("AS_SYSMSG")).asString();
        if (defer)
            *defer = {true, true, QStringLiteral("错误"), userMsg, systemMsg};
        else
            detail(QStringLiteral("错误"), userMsg, systemMsg);
        return 0;
    }
    charge.commit();
    return 1;
}

int DeskMoney::RegisterChargeDocument(DbId BRID00, const QString& GHH000, qint64 DJH000, const QString& Pharmacy,
                                      int Operator, const QString& FeeClass, DbId GHID00, const QString& OperatorName,
                                      const QString& PatientName, UnitOfWork& charge, ChargeRefusal* defer)
{
    setChargeDocument(BRID00, GHH000, DJH000, Pharmacy, Operator, FeeClass, GHID00, OperatorName, PatientName);
    SP_SF_BRFY00.ExecProc(m_db);
    return chargeDocumentRegistered(charge, defer);
}

// Runs in a unit of its own after the charges are committed, so a failure here undoes none of
// them. A database error is shown and gives 0; on success the queue number is returned. Other
// exceptions pass through to the caller.
qint64 DeskMoney::QueueForDispensing(DbId BRID00, const QString& Pharmacy)
{
    try {
        UnitOfWork queue(m_db);
        const qint64 number = GetSeqNextVal(m_db, QStringLiteral("SQ_YF_CFDL00_PHZXH0"));
        SP_YF_DLHZ00.setParam(QStringLiteral("VBRID00"), BRID00.toDb());
        SP_YF_DLHZ00.setParam(QStringLiteral("VYFBMBH"), NumberOrNull(Pharmacy));
        SP_YF_DLHZ00.setParam(QStringLiteral("VPHZXH0"), number);
        SP_YF_DLHZ00.setParam(QStringLiteral("VCZBZ00"), QStringLiteral("2"));
        SP_YF_DLHZ00.ExecProc(m_db);
        queue.commit();
        return number;
    } catch (const DbError& e) {
        detail(QStringLiteral("错误"), DBErrorMessage(e.text()), e.text());
        return 0;
    }
}

// Charges one prescription as part of the visit's save and never opens a box itself: a refusal
// goes into the refusal argument for the save to tell after its rollback. The order is the money
// check, the charge, the pharmacy lookup and the document; the last two share the document number
// djh with the charge.
bool DeskMoney::ChargePrescriptionOnSave(const QString& Kind, const QString& CFLSH0, ChargeRefusal& refusal)
{
    refusal = {};
    // A reference to the flag in the state, so whatever leaves early, by return or by exception,
    // leaves it false. Only a completed charge or a visit that needs none sets it to true.
    bool& ok = m_state.PrescriptionChargeOk;
    ok = false;
    if (WsParams.YS_BCHZJJZ != YesNoM::Yes || m_visit.Cover().IsInsured()) {
        ok = true;
        return ok;
    }
    const Money unpaid = GetPrescriptionUnpaid(Kind, CFLSH0);
    auto q = m_db.exec(
        {QStringLiteral("select ZYE000,kyje00 from VW_YS_BRXXB0 where brid00=?"), {m_visit.CurBrxx.BRID00.toDb()}});
    // If the patient has no row the usable amount counts as nothing, so a prescription with a
    // price is refused.
    const Money usable = q.next() ? q.money(1) : Money();
    if (unpaid > usable) {
        // The check compares this prescription alone, while the amount asked for also covers what
        // the visit owed before: 30 owed, 50 for the prescription and 40 usable asks for 40.
        const QString text = QStringLiteral("病人应该补交金额:") +
                             MoneyText(moneyRound2(m_state.FVisitUnpaid + unpaid - usable)) +
                             QStringLiteral(",才能保存该处方!");
        // Set in both cases. After the popup the text stays empty, which tells StopOf and
        // ShowChargeRefusal that the user has been informed already.
        refusal.refused = true;
        if (WsParams.YS_YETSSFCYFDCT)
            m_view.ShowPopupMessage(text);  // the notice does not wait for an answer
        else
            refusal.text = text;
        return ok;
    }
    // Other kinds end here uncharged, with the flag false and no refusal filled in.
    if (Kind != u"0")
        return ok;

    UnitOfWork charge(m_db);
    const qint64 djh = GetSeqNextVal(m_db, QStringLiteral("SQ_SF_BRJFB0_DJH000"));
    if (!ChargePrescription(CFLSH0, djh, charge, &refusal))
        return ok;
    // Looked up after the charge and inside its unit, because the document in the next step needs
    // the pharmacy.
    const QVariant pharmacy =
        m_db.scalar({QStringLiteral("select YFBMBH from YF_MZCF00 where CFLSH0=?"), {PadKey(CFLSH0, 16)}});
    if (!pharmacy.isValid() || pharmacy.isNull() || pharmacy.toLongLong() < 1) {
        // A charge with no pharmacy to register it for would leave the prescription marked
        // charged with nothing paid.
        charge.rollback();
        refusal = {true, true, QStringLiteral("错误"),
                   QStringLiteral("处方[") + CFLSH0.trimmed() + QStringLiteral("]没有发药药房,不能记账!"), QString()};
        return ok;
    }
    if (RegisterChargeDocument(m_visit.CurBrxx.BRID00, m_visit.CurGhxx.GHH000, djh, moneyText(pharmacy),
                               Login().CurEmpNo, m_visit.CurBrxx.FBBH00, m_visit.CurGhxx.GHID00, Login().CurEmpName,
                               m_visit.CurBrxx.BRXM00, charge, &refusal) != 1)
        return ok;
    ok = true;
    // The state text is changed only when one of the pages from Western to Narcotic, in the order
    // of PageTag, is in front.
    const PageTag tag = m_view.ActiveTag();
    if (tag >= PageTag::Western && tag <= PageTag::Narcotic)
        m_view.SetPrescriptionStateText(tag, QStringLiteral("已收费"));
    return ok;
}

void DeskMoney::ShowChargeRefusal(const ChargeRefusal& refusal)
{
    // An empty text means that the popup has told it already, so it is not repeated in a box.
    if (!refusal.refused || refusal.text.isEmpty())
        return;
    if (refusal.detail)
        detail(refusal.caption, refusal.text, refusal.details);
    else
        m_boxes.msgBox(refusal.text, IMessageBoxes::Warning, ApplicationTitle());
}

// Charges one prescription in a unit of its own and returns whether it was committed. A refusal is
// shown at once, as no deferring argument is passed, and does not touch the prescriptions charged
// before it.
bool DeskMoney::chargeOnePrescription(const QString& CFLSH0, const QString& YFBMBH, const QString& GHH000, qint64 djh)
{
    UnitOfWork charge(m_db);
    // The prescription's charge and its document go to the server together, and their
    // answers are looked at in that order: a refused charge rolls its document back with
    // it (the document then finds no charged prescription of its number and writes
    // nothing), and only a document registered commits.
    DbResult charged;
    DbResult registered;
    {
        DbSession::Pipeline together(m_db);
        // Sending and taking are separate here: Send queues the call with the inputs set so far,
        // and Take puts the answer back into the procedure, from which the two check functions
        // read the messages. The checks need their Take first.
        setPrescriptionCharge(CFLSH0, djh);
        charged = SP_SF_YFCFJZ.Send(m_db);
        setChargeDocument(m_visit.CurBrxx.BRID00, GHH000, djh, YFBMBH, Login().CurEmpNo, m_visit.CurBrxx.FBBH00,
                          m_visit.CurGhxx.GHID00, Login().CurEmpName, m_visit.CurBrxx.BRXM00);
        registered = SP_SF_BRFY00.Send(m_db);
    }
    SP_SF_YFCFJZ.Take(charged);
    if (!prescriptionCharged(charge, nullptr))
        return false;
    SP_SF_BRFY00.Take(registered);
    return chargeDocumentRegistered(charge, nullptr) == 1;
}

// Asks twice on purpose. The first read finds out whether the visit has any charged prescription
// in the dispensing queue; if not, nothing is said. The second wants PYCKBH and FYCKBH assigned,
// and when only this one comes back empty the patient is sent to swipe his card at the pharmacy.
void DeskMoney::showPickupSlip(const std::optional<QStringList>& pharmacies)
{
    const QString base =
        QStringLiteral(" from yf_cfdl00 a, yf_mzcf00 b where a.cflsh0=b.cflsh0 and b.cfzt00 in ('1','2') "
                       "and not exists (select 1 from yf_mzcf00 where BCCFH0=b.cflsh0) and b.cfzje0>0 and b.ghid00=?");
    QVariantList values{m_visit.CurGhxx.GHID00.toDb()};
    const QString filter = moneyPharmacyFilter(QStringLiteral("b.YFBMBH"), pharmacies, values);
    auto any = m_db.exec({QStringLiteral("select 1") + base + filter + QStringLiteral(" limit 1"), values});
    if (!any.next())
        return;
    auto q = m_db.exec(
        {QStringLiteral("select b.cflsh0,a.fydlxh,(select ckmc00 from bm_ckbm00 where ckbh00=a.fyckbh) fyck00,"
                        "b.BRXM00,(select bmmc00 from bm_bmbm00 where bmbh00=b.yfbmbh) fyyf00") +
             base + filter + QStringLiteral(" and a.PYCKBH>0 and a.FYCKBH>0 order by b.cflsh0"),
         values});
    QList<PickupRow> rows;
    while (q.next())
        rows.append({moneyText(q.value(0)), moneyText(q.value(1)), moneyText(q.value(2)), moneyText(q.value(3)),
                     moneyText(q.value(4))});
    if (rows.isEmpty()) {
        m_boxes.msgBox(QStringLiteral("各取药窗口已退出，请到药房刷卡取药!"), IMessageBoxes::Plain, ApplicationTitle());
        return;
    }
    m_view.ShowPickupSlip(rows);
}

// Charges the open prescriptions of the visit and then, unless that failed with an exception, the
// treatment items. The settings decide whether to charge and whether to ask; a patient who says no
// still gets to the items. The result is the one of chargeVisitItems, not of the prescriptions.
bool DeskMoney::ChargeVisitPrescriptions(const std::function<void()>& withItemsCharge)
{
    const char mode = WsParams.YS_ZJWSFTSJZ;
    const QString categories = WsParams.YS_ZJWSFTSJZ_LIST.trimmed();
    const PatientCover cover = m_visit.Cover();
    // Commas are put around both sides so that only whole entries match: scheme "2" is not found
    // in "1,12", though the digit occurs there.
    const bool categoryListed = (u',' + categories + u',').contains(u',' + cover.Scheme() + u',');
    const bool ruralOnly = mode == 'M' && cover.IsInsured() && cover.IsRural();
    const std::optional<QStringList> pharmacies = PharmacyList(WsParams.YS_JRZJPH.stored());
    try {
        // The visit id is bound twice, for the outer condition and for the NOT EXISTS; the
        // pharmacy list, if there is one, follows as the third value.
        QVariantList values{m_visit.CurGhxx.GHID00.toDb(), m_visit.CurGhxx.GHID00.toDb()};
        QString where =
            QStringLiteral(" FROM YF_MZCF00 A WHERE GHID00=? AND NULLIF(trim(BCCFH0),'') IS NULL AND NOT EXISTS "
                           "(SELECT 1 FROM YF_MZCF00 WHERE GHID00=? and BCCFH0=A.CFLSH0) AND CFZJE0>0 AND CFZT00='0'");
        QString tail = moneyPharmacyFilter(QStringLiteral("A.YFBMBH"), pharmacies, values);
        tail += QStringLiteral(" and coalesce(BZ0000,' ') not like '%诊疗项目带出处方%'");
        if (ruralOnly)
            tail += QStringLiteral(" and a.TSBZBH is null");

        // What the settings decide before any prescription is looked at: whether this
        // patient's prescriptions are charged, and whether he is asked first.
        bool charge = true;
        bool ask = false;
        // Mode 'M' leaves out insured patients who are not rural, and mode 'D' with a list leaves
        // out schemes not on it. Whoever remains is asked in modes 'Y' and 'M' and in 'D' with a
        // list. Everything else, such as 'D' with an empty list, is charged without a question.
        if (mode == 'M' && cover.IsInsured() && !cover.IsRural())
            charge = false;
        else if (!categories.isEmpty() && mode == 'D' && !categoryListed)
            charge = false;
        else if (mode == 'Y' || mode == 'M' || (mode == 'D' && !categories.isEmpty()))
            ask = true;
        // The prescriptions to charge, pharmacy by pharmacy, each in its number's order. Read
        // to be charged at once, each comes with the number of its charge document, drawn in
        // that order in the same read (a number an error leaves unused is a gap, as a
        // rolled-back charge leaves one).
        const QString rowsRead =
            QStringLiteral("select CFLSH0,YFBMBH,A.GHH000") + where + tail + QStringLiteral(" order by YFBMBH,CFLSH0");
        const QString numbered =
            QStringLiteral("select r.*,nextval('SQ_SF_BRJFB0_DJH000') from (") + rowsRead + QStringLiteral(") r");
        DbResult rows;
        if (charge) {
            // When the patient is still to be asked, the plain read is used, so a refusal uses up
            // no document numbers. Without a prescription the question is not put at all.
            rows = m_db.exec({ask ? rowsRead : numbered, values});
            charge = rows.size() > 0;
        }
        if (charge && ask) {
            charge = m_boxes.question(QStringLiteral("请询问病人是否同意对药费进行记账"), QStringLiteral("询问"),
                                      false) == IMessageBoxes::Yes;
            // Read again after the answer: while the patient was asked, another workstation
            // may have charged or changed one of them.
            if (charge)
                rows = m_db.exec({numbered, values});
        }

        if (charge) {
            bool lastCharged = false;
            // Each prescription commits or rolls back alone, so a refused one does not hold up the
            // next. An exception ends the loop, but what was committed before it stays charged.
            // The flag keeps only the outcome of the last one.
            while (rows.next())
                lastCharged = chargeOnePrescription(moneyText(rows.value(0)), moneyText(rows.value(1)),
                                                    moneyText(rows.value(2)), rows.value(3).toLongLong());
            // After a question the patient gets the pickup slip. Without one, the dispensing queue
            // is entered, provided no pharmacy restriction is set and the last charge went
            // through.
            if (ask)
                showPickupSlip(pharmacies);
            else if (!pharmacies && lastCharged)
                QueueForDispensing(m_visit.CurBrxx.BRID00, QStringLiteral("0"));
        }
    } catch (const std::exception& e) {
        detail(QStringLiteral("出错"), QStringLiteral("操作失败！") + moneyErrorText(e), moneyErrorDetails(e));
        return false;
    }
    return chargeVisitItems(withItemsCharge);
}

// Setting M charges the items of every patient, Yes only of those without insurance, and otherwise
// nothing happens. The caller's read is queued before the charge. True means that this read was
// sent and the charge reported no message; false covers no charge, a failure, a message and a call
// without such a read.
bool DeskMoney::chargeVisitItems(const std::function<void()>& withCharge)
{
    if (!(WsParams.YS_BCHZJJZ == YesNoM::M || (WsParams.YS_BCHZJJZ == YesNoM::Yes && !m_visit.Cover().IsInsured())))
        return false;
    QString result;
    try {
        // Declared before the pipeline, so on leaving the block, also by exception, the pipeline
        // is closed first and the unit after it.
        UnitOfWork items(m_db);
        SP_YS_BRZLXMJF.setParam(QStringLiteral("PKDYSBH"), QString::number(Login().CurEmpNo));
        SP_YS_BRZLXMJF.setParam(QStringLiteral("PKDKSBH"), QString::number(Login().CurDeptNo));
        SP_YS_BRZLXMJF.setParam(QStringLiteral("PGHID00"), m_visit.CurGhxx.GHID00.toString());
        SP_YS_BRZLXMJF.setParam(QStringLiteral("PCZY000"), QString::number(Login().CurEmpNo));
        // "N" leaves the commit to the unit, which ExecProcAndCommit completes together with the
        // call.
        SP_YS_BRZLXMJF.setParam(QStringLiteral("PCOMMIT"), QStringLiteral("N"));
        // The charge and the unit's commit travel together (with the caller's read before
        // them); its message is read after.
        DbSession::Pipeline together(m_db);
        if (withCharge)
            withCharge();
        ExecProcAndCommit(SP_YS_BRZLXMJF, m_db, items);
        result = SP_YS_BRZLXMJF.ParamByName(QStringLiteral("Pzxjg00")).asString().trimmed();
    } catch (const std::exception& e) {
        detail(QStringLiteral("出错"), QStringLiteral("操作失败！") + moneyErrorText(e), moneyErrorDetails(e));
        return false;
    }
    // Text in the result is shown through notice, as a popup or a box depending on the setting,
    // and only after the pipeline and the unit have ended.
    if (!result.isEmpty()) {
        notice(result);
        return false;
    }
    return bool(withCharge);
}
