/*
 * Loads a prescription's header, pharmacy copy and lines into m_shown, steps to neighbouring
 * numbers and deletes the shown one, with the page tag choosing the rows, fields and messages. The
 * number on show and the edit flag live in the frame's visit, one pair for each tag; m_shown holds
 * only what the page displays. A load first settles the number, then fills m_shown from the
 * header, which starts it afresh, and only then adds the pharmacy state and the lines. Deletion
 * works on a page that has lines loaded and is not being edited, and ends by clearing the number
 * and loading again.
 */
#include "prescription/PrescriptionPageRules.h"

#include <tuple>
#include "common/DbErrorText.h"
#include "common/EncounterPage.h"
#include "common/EncounterState.h"
#include "common/SharedRoutines.h"
#include "common/VisitRecords.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "db/DbResult.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "core/TextRoutines.h"
#include "db/UnitOfWork.h"
#include "prescription/PrescriptionRecords.h"

#include <QDateTime>

namespace {

using C = EncounterCommand;

// The page's kind over YS_CFXXB0 (no alias).
QString RxKindCondition(PageTag tag)
{
    // Each condition starts with " and", so it can only follow an existing one. The first two
    // kinds need CFXZ00 '0' and differ by YPDLBH; the last takes every other CFXZ00 whatever the
    // YPDLBH.
    switch (tag) {
    case PageTag::Western:
        return QStringLiteral(" and YPDLBH in ('0','1') and CFXZ00='0'");
    case PageTag::Herbal:
        return QStringLiteral(" and YPDLBH in ('2') and CFXZ00='0'");
    default:
        return QStringLiteral(" and CFXZ00<>'0'");
    }
}

// NULL and a blank-filled column both come back as an empty text, so callers need only isEmpty().
QString RxTrimmed(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

// A number as the edits show it: no trailing zeros of a numeric column.
QString RxNumberText(const QVariant& v)
{
    // NULL stays empty instead of turning into a zero, so a value that was never entered can be
    // told from 0.
    if (v.isNull())
        return {};
    return WithoutTrailingZeros(v.toString().trimmed());
}

}  // namespace

// The frame is used for the whole life of the page, so it must outlive it.
PrescriptionPageRules::PrescriptionPageRules(PageTag tag, IEncounterFrame& frame)
    : m_tag(tag), m_frame(frame), m_db(frame.Session())
{
}

// A writable reference into the visit, even though the method is const: assigning to it changes
// what the rest of the program sees as the current number. Both an empty text and "0" stand for no
// prescription.
QString& PrescriptionPageRules::CurrentNumber() const
{
    switch (m_tag) {
    case PageTag::Western:
        return m_frame.Visit().CurOperYwdh.WesternCFLSH0;
    case PageTag::Herbal:
        return m_frame.Visit().CurOperYwdh.HerbalCFLSH0;
    default:
        return m_frame.Visit().CurOperYwdh.NarcoticCFLSH0;
    }
}

// Also a reference into the visit. Anything but 0 means the page is being edited, and both loading
// and deleting then refuse.
int& PrescriptionPageRules::EditFlag() const
{
    switch (m_tag) {
    case PageTag::Western:
        return m_frame.Visit().EditFlagWestern;
    case PageTag::Herbal:
        return m_frame.Visit().EditFlagHerbal;
    default:
        return m_frame.Visit().EditFlagNarcotic;
    }
}

QString PrescriptionPageRules::kindCondition() const
{
    return RxKindCondition(m_tag);
}

// ---- loading -------------------------------------------------------------------------------

bool PrescriptionPageRules::LoadPrescription(const QString& number)
{
    // Refused before anything is touched: a load during an edit would replace m_shown and the
    // current number under the user's hands.
    if (m_frame.Visit().CurGhxx.GHH000.trimmed().isEmpty() || EditFlag() != 0)
        return false;
    // The narcotic header also says through which kind of pharmacy it went (the drug class
    // of its pharmacy copy).
    const QString select = m_tag == PageTag::Narcotic
                               ? QStringLiteral("select a.*,(select YPDLBH from YF_MZCF00 where CFLSH0=a.CFLSH0) "
                                                "YFYPDL from YS_CFXXB0 a where ")
                               : QStringLiteral("select a.* from YS_CFXXB0 a where ");
    DbResult header;
    bool found = false;
    const QString no = number.trimmed();
    if (!no.isEmpty() && no != QStringLiteral("0")) {
        // The key is padded to the column's width before comparing. The kind condition stays in
        // force, so a number belonging to another page's kind counts as not found and leads to the
        // fallback below.
        header = m_db.exec({select + QStringLiteral("CFLSH0=?") + kindCondition(), {PadKey(no, PrescriptionNoWidth)}});
        found = header.next();
        CurrentNumber() = found ? no : QStringLiteral("0");
    }
    if (!found) {
        // A number that no longer exists (deleted elsewhere) falls back to the visit's latest.
        header = m_db.exec({select + QStringLiteral("cflsh0=(select max(cflsh0) from YS_CFXXB0 where GHH000=?") +
                                kindCondition() + QStringLiteral(")"),
                            {PadKey(m_frame.Visit().CurGhxx.GHH000.trimmed(), RegistrationNoWidth)}});
        // The kind condition sits inside the max() subquery, so the highest number is sought among
        // this page's kind only. With western 105 and herbal 106 in a visit, the western page gets
        // 105; a filter outside the subquery would find nothing.
        found = header.next();
        if (!found) {
            // A visit without such a prescription is still a successful load: true with the empty
            // page, while false means the load was refused.
            showEmpty();
            return true;
        }
        CurrentNumber() = RxTrimmed(header.value("CFLSH0"));
    }
    // Must come after CurrentNumber() is settled, which it copies, and before the pharmacy and
    // line steps, because it resets the whole of m_shown.
    showHeader(header);
    if (m_tag == PageTag::Western)
        m_frame.Visit().CurOperYwdh.WesternYPDLBH = m_shown.YPDLBH;

    const PharmacyRow pharmacy = m_tag == PageTag::Western
                                     ? ReadWesternPharmacyRow(m_db, m_frame.Visit().CurGhxx.GHID00, CurrentNumber())
                                     : ReadPharmacyRow(m_db, CurrentNumber());
    m_shown.pharmacyState = pharmacy.CFZT00;
    // Without a pharmacy copy the doctor and the state name keep their initial values, and
    // cancelOut below is false unless CFZT00 is "1".
    if (pharmacy.found) {
        m_shown.doctor = pharmacy.YSXM00;
        m_shown.state = GetPrescriptionStateName(pharmacy.CFZT00);
    }
    const bool cancelOut = pharmacy.CFZT00 == QStringLiteral("1") && m_shown.doctorCopyState != QStringLiteral("2");
    // Set here as well as further down, because the return taken while some page is being edited
    // skips the later call.
    if (m_tag != PageTag::Narcotic)
        m_frame.SetCommandEnabled(C::TBtnCXCF, cancelOut);
    openLines();
    if (m_tag == PageTag::Herbal && !m_shown.lines.empty()) {
        // The whole prescription's usage, frequency and instruction come from its first line.
        const QVariantMap& first = m_shown.lines.front();
        // The lookups fill the usage and frequency only when their row exists. A frequency whose
        // YXBZ00 is no longer 'Y' leaves the name empty although the line still carries its
        // PCID00.
        auto usage = m_db.exec({QStringLiteral("select YFID00,YPYFMC from BM_YPYF00 where YFID00=?"),
                                {PadKey(RxTrimmed(first.value("ZJYFID")), 3)}});
        if (usage.next()) {
            m_shown.usageName = RxTrimmed(usage.value(1));
            m_shown.usageId = RxTrimmed(usage.value(0));
        }
        auto frequency = m_db.exec({QStringLiteral("select PCMC00 from BM_PC0000 where PCID00=? and YXBZ00='Y'"),
                                    {RxTrimmed(first.value("PCID00"))}});
        if (frequency.next())
            m_shown.frequencyName = RxTrimmed(frequency.value(0));
        m_shown.instruction = RxTrimmed(first.value("YYZF00"));
    }
    if (m_tag != PageTag::Herbal) {
        m_frame.SetCommandEnabled(C::TBtnSaveAs, !m_shown.lines.empty());
        m_frame.SetPageReadOnly(true, m_tag);
    }
    // The status text and the remaining buttons belong to the edit in progress, possibly on
    // another page, so they are left as they are. The prescription itself has been loaded, hence
    // true.
    if (m_frame.IsAnyPageEditing())
        return true;
    m_frame.SetMainStatusText(
        QStringLiteral("注释:红色字体—该药品已被冲销；蓝色字体—该药品医保用药；灰色背景—该药品为退回药品"));
    // The general browse state goes first; the single commands after it override parts of it, so
    // the order matters.
    m_frame.SetButtonState(0);
    // Browse mode offers the cancel-out to every page; a loaded prescription offers it only
    // when it is charged and not voided.
    if (m_tag != PageTag::Narcotic)
        m_frame.SetCommandEnabled(C::TBtnCXCF, cancelOut);
    const bool visit = !m_frame.Visit().CurGhxx.GHH000.trimmed().isEmpty();
    m_frame.SetCommandEnabled(C::TBtnPrev, false);
    m_frame.SetCommandEnabled(C::TBtnLast, false);
    // Edit and delete are offered whatever the pharmacy state; DeleteCurrent checks doctor and
    // state itself before it acts.
    for (C c : {C::TBtnAdd, C::TBtnEdit, C::TBtnDel})
        m_frame.SetCommandEnabled(c, true);
    for (C c : {C::TBtnSave, C::TBtnCancel, C::TBtnRefrnd})
        m_frame.SetCommandEnabled(c, false);
    m_frame.SetCommandEnabled(C::TBtnReadICK, true);
    m_frame.SetCommandEnabled(C::TBtnRefresh, visit);
    m_frame.SetCommandEnabled(C::TBtnSaveAs, !m_shown.lines.empty());
    UpdatePrevNextButtons(CurrentNumber(), PrevNextScope::Visit);
    if (m_tag != PageTag::Narcotic)
        m_frame.FocusCardNumber();
    return true;
}

// Puts the page in the state of a visit with no prescription of its kind: number "0", the
// logged-in doctor, the server's time and the starting values of the kind. The buttons change only
// when no page is being edited.
void PrescriptionPageRules::showEmpty()
{
    CurrentNumber() = QStringLiteral("0");
    m_shown = PrescriptionShown();
    m_shown.doctor = Login().CurEmpName;
    m_shown.entryTime = ServerNow().toString(QStringLiteral("yyyyMMdd HH:mm:ss"));
    if (m_tag == PageTag::Western)
        m_shown.YPDLBH = QStringLiteral("0");
    if (m_tag == PageTag::Herbal) {
        // The configured number of days is capped at 99: a setting of 7 gives "7", one of 120
        // gives "99".
        m_shown.ZYTS00 = QString::number(std::min(99, WsParams.YS_ZYMRTS));
        m_shown.ZYDJS0 = QStringLiteral("0");
        m_shown.ZYMRJS = QStringLiteral("1");
        // This is a list position, not a count: by the mapping in showHeader, item 1 stands for
        // twice a day.
        m_shown.timesPerDayItem = WsParams.YS_ZYMRFYCSMRFS ? 1 : 0;
        // The pair comes back as text first and id second, and the targets of the tie must keep
        // that order.
        std::tie(m_shown.wholeDoseInstruction, m_shown.wholeDoseInstructionId) = DefaultWholeDoseInstruction();
    }
    if (m_tag == PageTag::Narcotic)
        m_shown.ZYTS00 = QStringLiteral("1");
    if (!m_frame.IsAnyPageEditing())
        setEmptyPageButtons();
}

std::pair<QString, QString> PrescriptionPageRules::DefaultWholeDoseInstruction()
{
    // "0" or a note that is gone leaves it empty.
    const QString note = m_frame.State().DefaultDecoctionMethod.trimmed();
    if (note.isEmpty() || note == QStringLiteral("0"))
        return {};
    // The column is trimmed because the setting was trimmed too; a stored id with padding still
    // matches.
    auto n = m_db.exec({QStringLiteral("select YFSMMC from BM_YPYFSM where trim(YFSMID)=?"), {note}});
    if (!n.next())
        return {};
    return {RxTrimmed(n.value(0)), note};
}

void PrescriptionPageRules::setEmptyPageButtons()
{
    for (C c : {C::TBtnPrev, C::TBtnLast, C::TBtnEdit, C::TBtnSave, C::TBtnCancel, C::TBtnRefrnd, C::TBtnSaveAs})
        m_frame.SetCommandEnabled(c, false);
    m_frame.SetCommandEnabled(C::TBtnAdd, true);
    m_frame.SetCommandEnabled(C::TBtnReadICK, true);
    m_frame.SetCommandEnabled(C::TBtnRefresh, !m_frame.Visit().CurGhxx.GHH000.trimmed().isEmpty());
}

// Fills m_shown from the header row q stands on; the caller must have moved to it with next().
// Starting from a fresh PrescriptionShown keeps fields of the previous prescription, such as a
// diagnosis or an instruction, from lingering when the new one has none.
void PrescriptionPageRules::showHeader(DbResult& q)
{
    m_shown = PrescriptionShown();
    m_shown.CFLSH0 = CurrentNumber();
    // The state in the doctor's own table, kept apart from pharmacyState, which comes from the
    // pharmacy copy; the cancel-out command looks at both.
    m_shown.doctorCopyState = RxTrimmed(q.value("CFZT00"));
    m_shown.amount = q.money("CFZJE0").toString(2);
    m_shown.entryTime = RxTrimmed(q.value("SRRQ00")) + u' ' + RxTrimmed(q.value("SRSJ00"));
    m_shown.YFBMBH = RxNumberText(q.value("YFBMBH"));
    // An empty code would convert to 0, so the department is looked up only when there is one.
    if (!m_shown.YFBMBH.isEmpty())
        m_shown.pharmacyName = GetDepartmentName(m_db, m_shown.YFBMBH.toLongLong());
    m_shown.YPDLBH = RxTrimmed(q.value("YPDLBH"));
    m_shown.TSBZBH = RxTrimmed(q.value("TSBZBH"));
    if (m_tag == PageTag::Herbal) {
        m_shown.ZYTS00 = RxNumberText(q.value("ZYTS00"));
        m_shown.ZYDJS0 = RxNumberText(q.value("ZYDJS0"));
        m_shown.urgent = RxTrimmed(q.value("ZYSFJJ")) == QStringLiteral("Y");
        m_shown.ZYNJJL = RxNumberText(q.value("ZYNJJL"));
        const QString times = RxNumberText(q.value("ZYMRCS"));
        // Turns the stored times per day into a list position: "3" gives 2, "2" gives 1, and
        // anything else, an empty value included, gives 0.
        m_shown.timesPerDayItem = times == QStringLiteral("3") ? 2 : times == QStringLiteral("2") ? 1 : 0;
        m_shown.ZYMRJS = RxNumberText(q.value("ZYMRJS"));
        m_shown.DYCJSL = RxNumberText(q.value("DYCJSL"));
        m_shown.DYCJQL = RxNumberText(q.value("DYCJQL"));
        m_shown.DECJSL = RxNumberText(q.value("DECJSL"));
        m_shown.DECJQL = RxNumberText(q.value("DECJQL"));
        const QString note = RxTrimmed(q.value("ZJZFID"));
        if (!note.isEmpty()) {
            auto n = m_db.exec({QStringLiteral("select YFSMMC from BM_YPYFSM where YFSMID=?"), {PadKey(note, 2)}});
            m_shown.wholeDoseInstruction = n.next() ? RxTrimmed(n.value(0)) : QString();
            // The id is kept even when its note no longer exists and the text is empty, so the
            // stored reference is not lost from m_shown. DefaultWholeDoseInstruction, by contrast,
            // returns both parts empty.
            m_shown.wholeDoseInstructionId = note;
        }
    }
    if (m_tag == PageTag::Narcotic) {
        m_shown.ZYTS00 = RxNumberText(q.value("ZYTS00"));
        // The drug class of the pharmacy it went through; the header's own when the pharmacy
        // copy is missing.
        const QString viaPharmacy = RxTrimmed(q.value("YFYPDL"));
        if (!viaPharmacy.isEmpty())
            m_shown.YPDLBH = viaPharmacy;
        m_shown.address = RxTrimmed(q.value("BRDZ00"));
        // Has to follow the choice of YPDLBH above, since the class of the pharmacy copy decides
        // when there is one: a header class "0" with a copy of class "2" hides the duration if the
        // setting is on.
        m_shown.durationHidden = WsParams.YS_ZYDMSRSFPBCXSL && m_shown.YPDLBH == QStringLiteral("2");
        auto d = m_db.exec({QStringLiteral("select BZMC00 from BM_DMZD00 where BZID00=?"), {q.value("BZID00")}});
        if (d.next())
            m_shown.diagnosisName = RxTrimmed(d.value(0));
    }
}

void PrescriptionPageRules::openLines()
{
    // Cleared before the number is tested, so a page without a prescription ends up with no lines.
    m_shown.lines.clear();
    const QString no = CurrentNumber();
    if (no.isEmpty() || no == QStringLiteral("0"))
        return;
    // The names come from subqueries rather than joins, so a line whose usage, frequency or skin
    // test is missing or no longer valid still appears, with a NULL name. Each loaded line starts
    // with state "0" and group-copy mark "N", which are constants here and not stored values.
    // Sorting by ZB0000 and then CFID00 keeps the lines of a group together and fixes which line
    // is the first one that the herbal page reads.
    auto q = m_db.exec({QStringLiteral("select a.*,'0' as cfmxzt,'N' as cfsffz,b.THBZ00 CFTHBZ,b.THYY00,"
                                       "(select YPYFMC from BM_YPYF00 where YFID00=a.YFID00) YFMC,"
                                       "(select PCMC00 from BM_PC0000 where PCID00=a.PCID00 and YXBZ00='Y') PCMC,"
                                       "(select PSMC00 from BM_PS0000 where PSID00=a.PSLBID and YXBZ00='1') PSMC "
                                       "from YS_CFMX00 a,YS_CFXXB0 b where a.CFLSH0=? and a.CFLSH0=b.CFLSH0 "
                                       "order by a.ZB0000,a.CFID00"),
                        {PadKey(no, PrescriptionNoWidth)}});
    int row = 0;
    while (q.next()) {
        QVariantMap line;
        // The field names are stored in upper case because the select mixes cases and the map's
        // keys are case-sensitive: cfmxzt must be found as CFMXZT.
        for (int c = 0; c < q.columnCount(); ++c)
            line.insert(q.columnName(c).toUpper(), q.value(c));
        // The herbal lines are numbered from 1 in the order of the query; the number exists only
        // in memory.
        if (m_tag == PageTag::Herbal)
            line.insert(QStringLiteral("ROWNUM"), ++row);
        m_shown.lines.push_back(std::move(line));
    }
}

void PrescriptionPageRules::ShowCommandCaptions()
{
    m_frame.SetCommandCaption(C::TBtnPrev, QStringLiteral("上一方(&F)"));
    m_frame.SetCommandCaption(C::TBtnLast, QStringLiteral("下一方(&N)"));
    m_frame.SetCommandCaption(C::TBtnEdit, QStringLiteral("修  改(&E)"));
}

// Loads again the number the visit remembers. During an edit the load refuses and its result is
// ignored, so the edited content stays on the page.
void PrescriptionPageRules::ShowHandler()
{
    ShowCommandCaptions();
    LoadPrescription(CurrentNumber());
    m_frame.State().FLabSpecialDiseaseAsked = false;
    m_frame.State().FExamSpecialDiseaseAsked = false;
    m_frame.FocusCardNumber();
    // Comes after the load, which would otherwise set this command by whether there are lines.
    if (m_tag == PageTag::Narcotic)
        m_frame.SetCommandEnabled(C::TBtnSaveAs, true);
}

// Finds the highest number of each kind for the visit and stores them where CurrentNumber() of
// each page reads them.
void LoadVisitPrescriptionNumbers(DbSession& db, VisitContext& visit)
{
    // Everything is emptied before the registration number is tested, so the numbers of the
    // previous visit cannot survive into one that has none.
    visit.CurOperYwdh.WesternCFLSH0.clear();
    visit.CurOperYwdh.WesternYPDLBH = QStringLiteral("0");
    visit.CurOperYwdh.HerbalCFLSH0.clear();
    visit.CurOperYwdh.NarcoticCFLSH0.clear();
    const QString ghh = visit.CurGhxx.GHH000.trimmed();
    if (ghh.isEmpty())
        return;
    // The outer select has no FROM, so it gives one row, with NULL for a kind the visit lacks. For
    // western 101 of class '0' and 105 of class '1' plus herbal 103 it returns 105, '1', 103 and
    // NULL, which becomes an empty narcotic number.
    auto q = db.exec({QStringLiteral("with v as (select CFLSH0, YPDLBH, CFXZ00 from YS_CFXXB0 where GHH000=?) "
                                     "select (select max(CFLSH0) from v where YPDLBH in ('0','1') and CFXZ00='0'), "
                                     "(select YPDLBH from v where CFLSH0=(select max(CFLSH0) from v where YPDLBH in "
                                     "('0','1') and CFXZ00='0')), "
                                     "(select max(CFLSH0) from v where YPDLBH='2' and CFXZ00='0'), "
                                     "(select max(CFLSH0) from v where CFXZ00<>'0')"),
                      {PadKey(ghh, RegistrationNoWidth)}});
    if (!q.next())
        return;
    visit.CurOperYwdh.WesternCFLSH0 = RxTrimmed(q.value(0));
    // Without a western prescription the class stays at the "0" set above instead of becoming
    // empty.
    if (!RxTrimmed(q.value(1)).isEmpty())
        visit.CurOperYwdh.WesternYPDLBH = RxTrimmed(q.value(1));
    visit.CurOperYwdh.HerbalCFLSH0 = RxTrimmed(q.value(2));
    visit.CurOperYwdh.NarcoticCFLSH0 = RxTrimmed(q.value(3));
}

void PrescriptionPageRules::LoadVisitOrders()
{
    // An empty number makes LoadPrescription skip the lookup by number and go straight to the
    // visit's latest.
    CurrentNumber().clear();
    LoadPrescription(QString());
}

// ---- navigation ----------------------------------------------------------------------------

void PrescriptionPageRules::UpdatePrevNextButtons(const QString& key, PrevNextScope scope)
{
    const QString k = key.trimmed();
    // With no number on show there is nothing to compare with, so both directions are switched off
    // without a query.
    if (k.isEmpty() || k == QStringLiteral("0")) {
        m_frame.SetCommandEnabled(C::TBtnPrev, false);
        m_frame.SetCommandEnabled(C::TBtnLast, false);
        return;
    }
    // The narcotic page counts only what this system writes ("1") through a western or
    // patent pharmacy.
    const QString kind =
        m_tag == PageTag::Narcotic ? QStringLiteral(" and YPDLBH in ('0','1') and CFXZ00='1'") : kindCondition();
    const QString filter = scope == PrevNextScope::Visit ? QStringLiteral("GHH000=?") : QStringLiteral("BRID00=?");
    const QVariant value = scope == PrevNextScope::Visit
                               ? QVariant(PadKey(m_frame.Visit().CurGhxx.GHH000.trimmed(), RegistrationNoWidth))
                               : m_frame.Visit().CurBrxx.BRID00.toDb();
    // Each side only asks whether one such prescription exists.
    const QString side =
        QStringLiteral("exists(select 1 from YS_CFXXB0 where ") + filter +
        QStringLiteral(" and trim(CFLSH0)~'^[0-9]+$' and trim(CFLSH0)::numeric %1 cast(? as numeric)") + kind +
        QStringLiteral(")");
    // Each side has two placeholders, the owner and the key, so the pair is passed twice in the
    // same order.
    auto q = m_db.exec({QStringLiteral("select ") + side.arg(QStringLiteral("<")) + QStringLiteral(", ") +
                            side.arg(QStringLiteral(">")),
                        {value, k, value, k}});
    // This next() moves to the single row; the line below relies on that and only checks that the
    // row is there.
    const bool below = q.next() && q.value(0).toBool();
    const bool above = q.isValid() && q.value(1).toBool();
    m_frame.SetCommandEnabled(C::TBtnPrev, below);
    m_frame.SetCommandEnabled(C::TBtnLast, above);
}

// Searches all visits of the patient, within the page's kind. From 105 among 98, 103, 105 and 110,
// next takes the smallest above, 110, and previous the largest below, 103. At either end the
// aggregate gives NULL, which comes back as an empty text.
QString PrescriptionPageRules::NeighbourNumber(bool next) const
{
    QString current = CurrentNumber().trimmed();
    // Counting an empty number as "0" lets a step forward find the patient's lowest number.
    if (current.isEmpty())
        current = QStringLiteral("0");
    // Numbers compare as right-aligned 16-character texts, that is as numbers.
    const QString sql = QStringLiteral("select %1(lpad(trim(cflsh0),16)) from YS_CFXXB0 where BRID00=? and "
                                       "lpad(trim(cflsh0),16)%2lpad(?,16)")
                            .arg(next ? QStringLiteral("min") : QStringLiteral("max"))
                            .arg(next ? QStringLiteral(">") : QStringLiteral("<")) +
                        kindCondition();
    const QVariant v = m_db.scalar({sql, {m_frame.Visit().CurBrxx.BRID00.toDb(), current}});
    return RxTrimmed(v);
}

bool PrescriptionPageRules::Browse(bool next)
{
    const QString number = NeighbourNumber(next);
    // An empty neighbour must stop here: passed on, it would make LoadPrescription jump to the
    // visit's latest prescription.
    if (number.isEmpty())
        return false;
    return LoadPrescription(number);
}

QString PrescriptionPageRules::PrescriptionStateLine(const QString& number, const QString& mode) const
{
    // Mode "1" gives an empty line without asking the database; a prescription without a pharmacy
    // copy gives one too.
    if (mode == QStringLiteral("1"))
        return {};
    auto q = m_db.exec({QStringLiteral("select CFZT00 from YF_MZCF00 where CFLSH0=?"),
                        {PadKey(number.trimmed(), PrescriptionNoWidth)}});
    return q.next() ? GetPrescriptionStateName(RxTrimmed(q.value(0))) : QString();
}

// ---- deletion ------------------------------------------------------------------------------

bool PrescriptionPageRules::DeleteCurrent()
{
    // Nothing is asked or deleted while the page is being edited or when it shows no lines.
    if (EditFlag() != 0 || m_shown.lines.empty())
        return false;
    const QString no = CurrentNumber().trimmed();
    const QString padded = PadKey(no, PrescriptionNoWidth);
    // A first check without a lock, so that a hopeless delete is refused before the question is
    // asked. The same conditions are tested again under the lock.
    auto q = m_db.exec({QStringLiteral("select CFZT00,YSGZH0 from YF_MZCF00 where CFLSH0=?"), {padded}});
    const bool hasCopy = q.next();
    // A missing pharmacy copy is refused just like another doctor's prescription, because
    // ownership is read from the copy. The stored number loses its trailing zeros so that it
    // compares as text with the doctor's id.
    if (!hasCopy || RxNumberText(q.value(1)) != m_frame.State().FDoctorId.trimmed()) {
        ShowWarning(QStringLiteral("为该病人接诊或会诊时,无权删除非本医师处方!"));
        return false;
    }
    if (!PharmacyStateAllowsChange(RxTrimmed(q.value(0)))) {
        ShowWarning(m_tag == PageTag::Western ? QStringLiteral("对不起！该处方已发药或已收费，你无法进行删除操作！")
                                              : QStringLiteral("对不起！该处方已发药或已收费，你无权删除！"));
        return false;
    }
    const QString question = m_tag == PageTag::Western  ? QStringLiteral("删除当前西药处方，真的吗?")
                             : m_tag == PageTag::Herbal ? QStringLiteral("删除当前中药处方,真的吗?")
                                                        : QStringLiteral("删除当前毒麻处方，真的吗?");
    // No is the default: Enter never deletes a prescription.
    if (!AskYesNo(question, QStringLiteral("询问")))
        return false;

    const QVariantList key{padded};
    const QString ghh = PadKey(m_frame.Visit().CurGhxx.GHH000.trimmed(), RegistrationNoWidth);
    // YJ_YW0000 must be emptied last: the other two deletes find their rows through it, and would
    // match nothing once its rows were gone.
    auto deleteRequests = [&] {
        // Only requests not yet charged or done go with the prescription.
        const QString derived = QStringLiteral("select YJDJH0 from YJ_YW0000 where ZYHGHH=? and trim(YZCFID)=? "
                                               "and XMZT00 in ('0','1','5')");
        m_db.exec({QStringLiteral("delete from YJ_YWJJ00 where YJDJH0 in (") + derived + u')', {ghh, no}});
        m_db.exec({QStringLiteral("delete from YJ_YWMX00 where YJDJH0 in (") + derived + u')', {ghh, no}});
        m_db.exec({QStringLiteral("delete from YJ_YW0000 where YJDJH0 in (") + derived + u')', {ghh, no}});
    };
    // What ends the delete inside its unit, shown once the unit has rolled back: no box
    // while the pharmacy copy is locked.
    QString refusal;
    // Tells the handler which step failed, since both throw the same exception type: a failed
    // derivation shows the database error, a failed delete the short message of the page.
    enum { Deleting, Deriving } stage = Deleting;
    try {
        UnitOfWork work(m_db);
        // The desk may have charged it (or another doctor taken it) while the question was
        // open: the pharmacy copy is read again under a lock, so a charge either waits for
        // this delete or stops it.
        auto locked =
            m_db.exec({QStringLiteral("select CFZT00,YSGZH0 from YF_MZCF00 where CFLSH0=? for update"), {padded}});
        // A refusal only stores its text and falls out of the block without reaching commit(),
        // which ends the unit and frees the lock before the warning appears.
        if (!locked.next() || RxNumberText(locked.value(1)) != m_frame.State().FDoctorId.trimmed()) {
            refusal = QStringLiteral("为该病人接诊或会诊时,无权删除非本医师处方!");
        } else if (!PharmacyStateAllowsChange(RxTrimmed(locked.value(0)))) {
            refusal = m_tag == PageTag::Western ? QStringLiteral("对不起！该处方已发药或已收费，你无法进行删除操作！")
                                                : QStringLiteral("对不起！该处方已发药或已收费，你无权删除！");
        } else {
            // The prescription whose derived requests must be derived again once this one is
            // gone ("0" none), asked before anything is deleted.
            QString rederive = QStringLiteral("0");
            if (m_tag == PageTag::Western)
                rederive = RxTrimmed(m_db.scalar(
                    {QStringLiteral("select SF_YS_DELETECFCL(?, ?)"), {m_frame.Visit().CurGhxx.GHID00.toDb(), no}}));
            if (m_tag == PageTag::Narcotic) {
                m_db.exec({QStringLiteral("delete from YF_MZCFMX where CFLSH0=?"), key});
                m_db.exec({QStringLiteral("delete from YS_CFMX00 where CFLSH0=?"), key});
                m_db.exec({QStringLiteral("delete from YF_MZCF00 where CFLSH0=?"), key});
                deleteRequests();
                m_db.exec({QStringLiteral("delete from YS_CFXXB0 where CFLSH0=?"), key});
            } else {
                m_db.exec({QStringLiteral("delete from YF_MZCFMX where CFLSH0=?"), key});
                m_db.exec({QStringLiteral("delete from YF_MZCF00 where CFLSH0=?"), key});
                m_db.exec({QStringLiteral("delete from YS_CFMX00 where CFLSH0=?"), key});
                m_db.exec({QStringLiteral("delete from YS_CFXXB0 where CFLSH0=?"), key});
                if (m_tag == PageTag::Herbal)
                    m_db.exec({QStringLiteral("delete from YS_ZQTYS0 where trim(CFLSH0)=?"), {no}});
                deleteRequests();
            }
            // Only the western page can have set a number here; the other kinds still carry "0"
            // and skip the step.
            if (!rederive.isEmpty() && rederive != QStringLiteral("0")) {
                stage = Deriving;
                // Runs inside the same unit as the deletes, so if deriving fails the prescription
                // is still there as well.
                DeriveRequests(m_db, rederive, m_frame.Visit().CurGhxx.GHH000, m_frame.Visit().CurGhxx.GHLBMC,
                               Login().CurEmpName, false);
            }
            work.commit();
        }
    } catch (const DbError& e) {
        if (stage == Deriving) {
            ShowDBError(QStringLiteral("门诊病人就诊"), e);
            return false;
        }
        ShowError(m_tag == PageTag::Western  ? QStringLiteral("西药处方删除出错！")
                  : m_tag == PageTag::Herbal ? QStringLiteral("中药处方删除出错！")
                                             : QStringLiteral("毒麻处方删除出错！"));
        return false;
    }
    // Tested only here, after the unit has left its scope; the page and its number stay as they
    // were.
    if (!refusal.isEmpty()) {
        ShowWarning(refusal);
        return false;
    }
    EditFlag() = 0;
    // With the number cleared, ShowHandler loads the visit's latest remaining prescription of this
    // kind: after deleting 105 beside 103 the page shows 103, and with none left the empty page.
    CurrentNumber().clear();
    ShowHandler();
    return true;
}

// Forgets the number and the displayed content in memory only; the database, the buttons and the
// edit flag are not touched.
void PrescriptionPageRules::Reset()
{
    CurrentNumber().clear();
    m_shown = PrescriptionShown();
}
