/*
 * Answers the encounter window's small questions through queries, stored functions and plain
 * conversions of text and numbers. The methods that load the insurance captions and the
 * appointment kinds also leave their results in m_state, so calling them changes window state as
 * well as returning a value. The three stored-function methods catch DbError around the call and
 * fall back to their input, while the plain selects let it reach the caller. The check-list
 * functions are two halves of one round trip, with the QListWidget versions delegating to the
 * QList<bool> ones.
 */
#include "encounter/EncounterLookups.h"
#include "record/HealthLinks.h"
#include "common/VisitContext.h"
#include "common/EncounterState.h"
#include "common/StartupPaths.h"
#include "common/VisitRecords.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "core/Money.h"
#include "db/SqlRoutines.h"
#include "db/StoredProc.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodQueryEvent>
#include <QListWidget>

#include <optional>

EncounterLookups::EncounterLookups(DbSession& db, VisitContext& visit) : m_db(db), m_visit(visit), m_state(visit.State)
{
}

QString EncounterLookups::GetBrowserPath()
{
    QString path;
    GetIEPath(path);
    return path;
}

QString EncounterLookups::GetFrequencyName(const QString& frequencyId)
{
    if (frequencyId.isEmpty())
        return {};
    auto q = m_db.exec({QStringLiteral("select PCMC00 from BM_PC0000 where PCID00=? and YXBZ00='Y'"), {frequencyId}});
    return q.next() ? q.value(0).toString() : QString();
}

bool EncounterLookups::IsImeOpen()
{
    // Linux has no question for "the keyboard layout is an input method"; what the
    // diagnosis grid needs to know is whether keystrokes are going into a composition,
    // which the focused control's pre-edit text tells.
    QObject* focus = QGuiApplication::focusObject();
    if (!focus)
        return false;
    QInputMethodQueryEvent query(Qt::ImEnabled | Qt::ImCurrentSelection);
    QCoreApplication::sendEvent(focus, &query);
    // A control that leaves the query unanswered yields an invalid variant, which converts to
    // false and counts as not accepting input-method text.
    if (!query.value(Qt::ImEnabled).toBool())
        return false;
    QInputMethod* im = QGuiApplication::inputMethod();
    return im && (im->isVisible() || im->isAnimating());
}

QString EncounterLookups::GetCheckListText(const QList<bool>& checked)
{
    QStringList indexes;
    for (int i = 0; i < checked.size(); ++i)
        if (checked.at(i))
            indexes << QString::number(i);
    return indexes.join(u',');
}

QList<bool> EncounterLookups::CheckListFromText(int count, const QString& text)
{
    QList<bool> checked(count, false);
    // For count 3, "0, 2,7,x" checks items 0 and 2: 7 is outside the list and x does not convert.
    // Doubled or trailing commas give no entry, and a repeated index just sets the same flag
    // again.
    for (const QString& part : text.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int i = part.trimmed().toInt(&ok);
        if (ok && i >= 0 && i < count)
            checked[i] = true;
    }
    return checked;
}

void EncounterLookups::SetCheckListFromText(QListWidget* box, const QString& text)
{
    if (!box)
        return;
    // The text replaces the whole selection, so items it does not name are unchecked. The array is
    // sized from box->count(), which keeps at(i) in range, and items whose state changes emit
    // itemChanged to connected slots.
    const QList<bool> checked = CheckListFromText(box->count(), text);
    for (int i = 0; i < box->count(); ++i)
        box->item(i)->setCheckState(checked.at(i) ? Qt::Checked : Qt::Unchecked);
}

QString EncounterLookups::GetCheckListText(const QListWidget* box)
{
    if (!box)
        return {};
    QList<bool> checked;
    // A partially checked item counts as unchecked.
    for (int i = 0; i < box->count(); ++i)
        checked << (box->item(i)->checkState() == Qt::Checked);
    return GetCheckListText(checked);
}

QString EncounterLookups::AppendEmployeeInsuranceText(const QString& caption)
{
    try {
        TStoredProc fn(QStringLiteral("SP_SF_PTYBBRZFJE"), "SP_SF_PTYBBRZFJE", true,
                       {{"P_BRID00", TStoredProc::In, TStoredProc::Number}});
        fn.setOpensTransaction(false);
        fn.setParam(QStringLiteral("P_BRID00"), m_visit.CurBrxx.BRID00.toDb());
        fn.ExecProc(m_db);
        const QString result = fn.Result().toString();
        // The state is written only for a non-empty result; an empty one, like a DbError, leaves
        // FEmployeeInsuranceText with the text it already held.
        if (result.isEmpty())
            return caption;
        m_state.FEmployeeInsuranceText = result;
        return caption + u' ' + result;
    } catch (const DbError&) {
        return caption;
    }
}

QString EncounterLookups::AppendResidentInsuranceText(const QString& caption)
{
    // The identity number is read outside the guard: a failure there is the caller's.
    auto q =
        m_db.exec({QStringLiteral("select brzjbh from bm_brxxb0 where brid00=?"), {m_visit.CurBrxx.BRID00.toDb()}});
    // This function is keyed by the identity number instead of the patient id, hence the extra
    // read. A patient without a row gives an empty string, and the function is still called with
    // it.
    const QString idNo = q.next() ? q.value(0).toString() : QString();
    try {
        TStoredProc fn(QStringLiteral("sp_sf_ybbrzfje"), "SP_SF_YBBRZFJE", true,
                       {{"P_BRSFZH", TStoredProc::In, TStoredProc::Text}});
        fn.setOpensTransaction(false);
        fn.setParam(QStringLiteral("P_BRSFZH"), idNo);
        fn.ExecProc(m_db);
        const QString result = fn.Result().toString();
        if (result.isEmpty())
            return caption;
        m_state.FResidentInsuranceText = result;
        return caption + u' ' + result;
    } catch (const DbError&) {
        return caption;
    }
}

QString EncounterLookups::GetDoseQuantity(const QString& drugId, const QString& dose)
{
    try {
        TStoredProc fn(QStringLiteral("SF_YS_GETCLY"), "SF_YS_GETCLY", true,
                       {{"P_YPNM00", TStoredProc::In, TStoredProc::Number},
                        {"P_MCSL00", TStoredProc::In, TStoredProc::Text},
                        {"P_BRID00", TStoredProc::In, TStoredProc::Number}});
        fn.setOpensTransaction(false);
        fn.setParam(QStringLiteral("P_YPNM00"), drugId);
        fn.setParam(QStringLiteral("P_MCSL00"), dose);
        fn.setParam(QStringLiteral("P_BRID00"), m_visit.CurBrxx.BRID00.toDb());
        fn.ExecProc(m_db);
        // Only an error falls back to dose; an empty result is returned as empty.
        return fn.Result().toString();
    } catch (const DbError&) {
        return dose;
    }
}

namespace {

// A quantity as a whole number of ten-thousandths, as Money keeps amounts.
std::optional<qint64> Scaled(const QString& text)
{
    // Unparsable text gives nullopt, which lets callers tell "not a number" from a real zero.
    const auto m = Money::parse(text);
    if (!m)
        return std::nullopt;
    return m->units();
}

}  // namespace

EncounterLookups::LineQuantity EncounterLookups::QueryYWSL0000SetText(const LineQuantity& line, const QString& text)
{
    LineQuantity out = line;
    QString quantity = text.trimmed();
    const auto wanted = Scaled(quantity);
    // Text that is not a number is kept as typed; newQty is then empty and the total stays
    // unchanged.
    if (quantity.isEmpty() || (wanted && *wanted == 0))
        quantity = QStringLiteral("1");
    const auto oldQty = Scaled(line.quantity);
    // Parsed again because quantity may just have been replaced by "1".
    const auto newQty = Scaled(quantity);
    // An old quantity of zero or one that does not parse gives no ratio to scale by, and zero
    // would also be the divisor below.
    if (oldQty && *oldQty != 0 && newQty) {
        const qint64 total = Money::parseOr0(line.total).units();
        // total × new ÷ old, rounded half away from zero, without passing through a double.
        const __int128 num = static_cast<__int128>(total) * *newQty;
        // All three values are in ten-thousandths, so one scale cancels and q is in
        // ten-thousandths too. Total 10, old 3, new 2: 100000 × 20000 ÷ 30000 gives q 66666 and r
        // 20000; twice r reaches 30000, so q becomes 66667, that is 6.6667.
        const __int128 den = *oldQty;
        __int128 q = num / den;
        const __int128 r = num % den;
        // The sign comes from the operands because q may have been truncated to 0 and lost it: -1
        // ÷ 2 gives q 0 and r -1, and must round to -1.
        const bool negative = (num < 0) != (den < 0);
        const __int128 absR = r < 0 ? -r : r;
        const __int128 absDen = den < 0 ? -den : den;
        if (absR * 2 >= absDen)
            q += negative ? -1 : 1;
        out.total = Money::fromUnits(static_cast<qint64>(q)).toString(4);
    }
    out.quantity = quantity;
    return out;
}

QList<EncounterLookups::EarlierSpecialDisease> EncounterLookups::LoadEarlierSpecialDiseases(DbId BRID00, DbId GHID00)
{
    // Rows of the patient's latest visit get the flag 0 and come first.
    QString sql = QStringLiteral(
        "select distinct BH0000, MC0000, GHID00 from ("
        " select distinct BH0000, MC0000,"
        "  case when GHID00 = (select max(GHID00) from VW_YS_YBTSBZ_OLD where BRID00=a.BRID00) then 0 else 1 end GHID00"
        " from VW_YS_YBTSBZ_OLD a where BRID00=?");
    QVariantList values{BRID00.toDb()};
    if (!GHID00.isNone() && GHID00.value() != 0) {
        // In this inner condition GHID00 is still the visit's id; only the outer query sees the
        // 0/1 flag under that name. The placeholder follows the one for BRID00, so the values must
        // be appended in the same order.
        sql += QStringLiteral(" and GHID00<?");
        values << GHID00.toDb();
    }
    sql += QStringLiteral(") t order by GHID00, BH0000");
    auto q = m_db.exec({sql, values});
    QList<EarlierSpecialDisease> list;
    while (q.next()) {
        // The select returns the code first, while the struct holds the name first.
        EarlierSpecialDisease d{q.value(1).toString(), q.value(0).toString()};
        // A disease found both in the latest visit and earlier has two different flags, so
        // distinct keeps both rows. Only the first entry's name is compared: A, B, A, B becomes A,
        // B, B.
        if (!list.isEmpty() && d.name == list.first().name)
            continue;
        list << d;
    }
    return list;
}

EncounterLookups::AppointmentKinds EncounterLookups::LoadAppointmentKinds()
{
    AppointmentKinds kinds;
    auto q = m_db.exec(QStringLiteral("select NBBH00, MC0000, BZ0000 from BM_TYZD00 where ZDMC00='医生预约'"
                                      " and YXBZ00='1' and BZ0000 is not null order by XSXH00"));
    std::vector<int> flags;
    while (q.next()) {
        kinds.codes << q.value(0).toString();
        kinds.names << q.value(1).toString();
        // Text that is not a number converts to 0, the value that shows the date. The flags are
        // pushed in row order, so each shares its index with codes and names.
        flags.push_back(q.value(2).toString().trimmed().toInt());
    }
    if (flags.empty()) {
        m_state.FFirstVisitAppointmentFlags = {-1};
        m_state.FFollowUpAppointmentFlags = {-1};
    } else {
        // Values 0 and 3 give the flags {0, 3, 0}. AppointmentDateVisible then accepts indexes 0
        // and 2 and refuses 1; with the single -1 set above it refuses every index.
        flags.push_back(0);
        m_state.FFirstVisitAppointmentFlags = flags;
        m_state.FFollowUpAppointmentFlags = flags;
    }
    return kinds;
}

bool EncounterLookups::AppointmentDateVisible(int index, bool panelVisible, const std::vector<int>& flags)
{
    return index >= 0 && panelVisible && index < int(flags.size()) && flags.at(size_t(index)) == 0;
}

QString EncounterLookups::EncodeDigits(const QString& text)
{
    return HealthInfoLinks::EncodeDigits(text);
}

int EncounterLookups::GetLabDepartmentId()
{
    // If several departments carry the name, the first in BMBH00 order is taken.
    auto q = m_db.exec(QStringLiteral("select BMBH00 from BM_BMBM00 where BMMC00='检验科' order by BMBH00"));
    return q.next() ? q.value(0).toInt() : -1;
}
