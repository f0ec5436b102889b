/*
 * Decides whether a prescription may be saved and whether a line may be entered, telling the
 * doctor why not and moving the focus to the cell or control at fault. BeforeSave() sends the main
 * database reads together, then runs the checks in a fixed order and stops at the first refusal.
 * Drug and stock rows are loaded once into maps shared by the checks, with the prefetched results
 * used where the drug list still matches. Some checks also change the draft: they delete blank
 * rows, set the total amount, or store identity data the doctor confirmed. Reminders about
 * diagnoses come from a separate function that reads the stored prescription.
 */
#include "prescription/PrescriptionChecks.h"
#include "common/PageTag.h"
#include "common/DbErrorText.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "db/DbResult.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "db/SqlRoutines.h"
#include "core/TextRoutines.h"
#include "prescription/DrugPermissions.h"
#include "prescription/LineChecks.h"
#include "prescription/OverDose.h"
#include "prescription/PrescriptionDialogs.h"
#include "prescription/PrescriptionLines.h"
#include "prescription/PrescriptionSave.h"

#include <QSet>
#include <cmath>

namespace {

QString PcF(const char* name)
{
    return QString::fromLatin1(name);
}

// Cuts the fraction off rather than rounding: "3.7" gives 3. Empty or non-numeric text gives 0,
// which callers treat as "not given".
int PcWhole(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? int(v) : 0;
}

Money PcNumber(const QString& text)
{
    return Money::parseOr0(text.trimmed());
}

// A line's period unit: the frequency's (LCDW), else the unit stored with the line.
QString PcUnit(const CachedRowsModel& lines, int row)
{
    const QString unit = lines.text(row, PcF("LCDW")).trimmed();
    return unit.isEmpty() ? lines.text(row, PcF("YYSJDW")).trimmed() : unit;
}

WesternDurationRule PcDurationRule(const PrescriptionParams& params)
{
    return params.YS_XZCXSJ;
}

// The rules under which a western line over 7 days wants its reason.
bool ReasonOverSevenDays(WesternDurationRule rule)
{
    return rule == WesternDurationRule::Days30 || rule == WesternDurationRule::ReasonOver7;
}

// The text amountLimitRule() shows in place of its question or refusal when PrescribingAdviceShown
// is set. It is UTF-8 and must be read with fromUtf8().
const char* const PrescribingAdvice =
    "1、 请您按诊疗的规范要求开单。\r2、 开单时请严格遵守“急3慢7、最长不超过2周”的原则。\r"
    "3、 请严格控制药品处方、检查根据病情需要进行、不要漏诊不开大处方。\r4、 医保特殊病种请分别开单。";

}  // namespace

// Converts a stock quantity to whole prescription units by dividing by the units in one of them.
// Stock 120 with factor 12 gives 10. A factor that is zero or negative gives no value, and the
// stock checks treat that as too little stock.
std::optional<qint64> StockInPrescriptionUnits(const QString& stock, const QString& unitsPerPrescriptionUnit)
{
    const Money factor = PcNumber(unitsPerPrescriptionUnit);
    if (factor <= Money())
        return std::nullopt;
    // Both in ten-thousandths: the quotient rounded half to even.
    const qint64 num = PcNumber(stock).units();
    const qint64 den = factor.units();
    qint64 q = num / den;
    const qint64 r = num % den;
    // An exact half goes to the even neighbour: 5 / 2 leaves q = 2 with half a unit over and stays
    // 2, while 7 / 2 leaves q = 3 and becomes 4. The doubled remainder keeps the test in integers.
    if (2 * r > den || (2 * r == den && (q % 2) != 0))
        ++q;
    return q;
}

// Writes a limit for a message. It is fixed to four decimals first, the same precision the limit
// comparisons use, so the text shows the number that was applied.
QString AmountText(double value)
{
    return WithoutTrailingZeros(Money::parseOr0(QString::number(value, 'f', 4)).toString(4));
}

PrescriptionChecks::PrescriptionChecks(DbSession& db, PrescriptionDraft& draft, const PrescriptionParams& params)
    : m_db(db), m_draft(draft), m_params(params)
{
}

// Has to come before BeforeSave(): the checks take the insurance cover, patient, doctor and window
// caption from m_visit.
void PrescriptionChecks::SetVisit(const SaveVisitValues& visit)
{
    m_visit = visit;
}

// The draft may bring its own dialogs; without them the program's are used. Code that needs an
// answer from the doctor goes through here so that it can be replaced.
IPrescriptionDialogs& PrescriptionChecks::dialogs() const
{
    return m_draft.dialogs ? *m_draft.dialogs : ProgramPrescriptionDialogs();
}

// Returns false in every case, so a check can end with "return refuse(...)". A negative row shows
// the message and leaves the focus alone.
bool PrescriptionChecks::refuse(const QString& text, int row, const QString& field)
{
    ShowWarning(text);
    if (row >= 0 && m_draft.focusCell)
        m_draft.focusCell(row, field);
    return false;
}

// The counterpart of refuse() for controls outside the grid: the control is named by its
// objectName, and focusControl may be unset.
bool PrescriptionChecks::refuseAt(const QString& control, const QString& text, bool error)
{
    if (error)
        ShowError(text);
    else
        ShowWarning(text);
    if (m_draft.focusControl)
        m_draft.focusControl(control);
    return false;
}

// Keeps the order of the lines and repeats a drug that occurs twice; lines without a drug are left
// out. The prefetched results are matched by comparing this list, so its order and repeats are
// part of the key.
QStringList PrescriptionChecks::drugIds() const
{
    QStringList ids;
    const PrescriptionLinesModel& lines = m_draft.lines;
    for (int r = 0; r < lines.rowCount(); ++r) {
        const QString id = RxDrugId(lines.text(r, PcF("YPNM00")));
        if (!id.isEmpty())
            ids << id;
    }
    return ids;
}

namespace {

// The drug ids reach the planner only through a sub-select: shown the two to five ids of
// a prescription, it costs a plan for them below the plan kept for any list (reckoned for
// ten), and the named statement was planned anew at every save; hidden, the two cost the
// same and the kept plan (the same walk of the key) serves every save.
DbResult readDrugFacts(DbSession& db, const QStringList& ids)
{
    // loadFacts() reads these columns by index, so a column may be added only at the end unless
    // the indexes there change too.
    return db.exec({QStringLiteral("select YPNM00,YPMC00,ZDXL00,NDJCTS,LBBH00,SJDJ00 from BM_YD0000"
                                   " where YPNM00 = ANY((select ?::numeric[])::numeric[])"),
                    {QVariant(ids)}});
}

DbResult readDrugStock(DbSession& db, const QString& pharmacy, const QStringList& ids)
{
    // loadStock() reads these columns by index as well. M2J000 is the divisor handed to
    // StockInPrescriptionUnits().
    return db.exec({QStringLiteral("select YPNM00,LBBH00,SJKCSL,YKKCSL,M2J000 from VW_YS_YPKCXX"
                                   " where YFBMBH=?::numeric and YPNM00 = ANY((select ?::numeric[])::numeric[])"),
                    {pharmacy, QVariant(ids)}});
}

}  // namespace

void PrescriptionChecks::prefetch()
{
    // Sent together; each check looks at its rows when it comes to them (a refusal before
    // leaves the rest unread).
    DbSession::Pipeline together(m_db);
    // Cleared first, so that results of an earlier save cannot be taken for this one when the
    // method returns early or a read throws.
    m_pre = Prefetched();
    m_pre.ids = drugIds();
    m_pre.pharmacy = m_draft.header.YFBMBH.trimmed();
    if (m_pre.ids.isEmpty())
        return;
    m_pre.facts = readDrugFacts(m_db, m_pre.ids);
    if (!m_pre.pharmacy.isEmpty())
        m_pre.stock = readDrugStock(m_db, m_pre.pharmacy, m_pre.ids);
    m_pre.abortion = AbortionControlDrugCount(m_db, m_pre.ids);
    // The levels the save reads once the checks pass, for every line's drug.
    for (const QVariantMap& r : m_draft.lines.Rows())
        m_pre.levelIds << DrugLevelId(r.value(QStringLiteral("YPNM00")));
    m_pre.levels = AskDrugLevels(m_db, m_pre.levelIds);
    // Set last: until all the reads have been issued, the checks regard the prefetch as absent and
    // ask the database themselves.
    m_pre.valid = true;
}

// Hands over the rows only for exactly the same ids in the same order. Otherwise it returns
// nothing, and the caller has to read the levels itself. Lines without a drug also have their
// place in levelIds, unlike in drugIds().
std::optional<DbResult> PrescriptionChecks::PrefetchedLevels(const QStringList& ids) const
{
    if (!m_pre.valid || m_pre.levelIds != ids)
        return std::nullopt;
    return m_pre.levels;
}

void PrescriptionChecks::loadFacts()
{
    // The flag is set even if there are no drugs, so an empty prescription is not looked up again
    // and again. Lines changed after this point are not noticed by the map itself.
    m_factsLoaded = true;
    m_facts.clear();
    const QStringList ids = drugIds();
    if (ids.isEmpty())
        return;
    // The prefetched rows serve only while the drug list is still the one they were read for; a
    // deleted or changed line leads to a fresh query.
    DbResult q = m_pre.valid && m_pre.ids == ids ? m_pre.facts : readDrugFacts(m_db, ids);
    while (q.next()) {
        DrugFacts f;
        f.found = true;
        f.YPMC00 = q.value(1).toString().trimmed();
        f.ZDXL00 = q.value(2).toString().trimmed();
        f.NDJCTS = q.value(3).toString().trimmed();
        f.LBBH00 = q.value(4).toString().trimmed();
        f.SJDJ00 = q.value(5).toString().trimmed();
        // The key goes through RxDrugId(), as the lookups do, so an id from the database and one
        // from a line meet in the same form.
        m_facts.insert(RxDrugId(q.value(0).toString()), f);
    }
}

// A drug without a row gives a shared blank entry with found = false, never a null. The reference
// points into m_facts, so it must not be kept across a reload.
const PrescriptionChecks::DrugFacts& PrescriptionChecks::facts(const QString& drugId)
{
    static const DrugFacts none;
    if (!m_factsLoaded)
        loadFacts();
    auto it = m_facts.constFind(drugId);
    return it == m_facts.constEnd() ? none : *it;
}

void PrescriptionChecks::loadStock()
{
    m_stockLoaded = true;
    m_stock.clear();
    const QStringList ids = drugIds();
    const QString pharmacy = m_draft.header.YFBMBH.trimmed();
    // Without a pharmacy nothing is read, and stock() then answers "not found" for each drug.
    if (ids.isEmpty() || pharmacy.isEmpty())
        return;
    // Stock belongs to one pharmacy, so besides the drug list the pharmacy must also be the one
    // prefetched.
    DbResult q = m_pre.valid && m_pre.ids == ids && m_pre.pharmacy == pharmacy ? m_pre.stock
                                                                               : readDrugStock(m_db, pharmacy, ids);
    while (q.next()) {
        StockRow s;
        s.found = true;
        s.LBBH00 = q.value(1).toString().trimmed();
        s.SJKCSL = q.value(2).toString().trimmed();
        s.YKKCSL = q.value(3).toString().trimmed();
        s.M2J000 = q.value(4).toString().trimmed();
        m_stock.insert(RxDrugId(q.value(0).toString()), s);
    }
}

// Works like facts(): the first call loads the map, and a missing drug gives a blank entry whose
// found is false.
const PrescriptionChecks::StockRow& PrescriptionChecks::stock(const QString& drugId)
{
    static const StockRow none;
    if (!m_stockLoaded)
        loadStock();
    auto it = m_stock.constFind(drugId);
    return it == m_stock.constEnd() ? none : *it;
}

// ---- the order of the save -------------------------------------------------------------

bool PrescriptionChecks::BeforeSave()
{
    // Runs the checks from the current line to the whole prescription. The order matters: stock
    // and categories come before the line checks, which may delete rows and set the total, and the
    // ID number for the abortion-control drugs is asked last. The first false ends the save.
    const PageTag tag = m_draft.tag;
    PrescriptionLinesModel& lines = m_draft.lines;
    // Rearmed at each save, so the prescribing advice appears at most once per save.
    m_advicePending = true;
    try {
        prefetch();
        const int current = m_draft.currentRow;
        // currentRow can be -1 or point past the end, so the range is tested before the cell is
        // read. Without a drug on the current line its dose check is skipped.
        const bool currentHasDrug =
            current >= 0 && current < lines.rowCount() && !RxDrugId(lines.text(current, PcF("YPNM00"))).isEmpty();
        if (tag == PageTag::Narcotic) {
            if (m_params.YS_SFBXTXDMZD && !m_draft.narcoticDiagnosisChosen)
                return refuseAt(QStringLiteral("IptEdtDMZD"), QStringLiteral("毒麻诊断不能为空!"));
            if (currentHasDrug) {
                // The number of herbal doses matters on the narcotic page only when the parameter
                // asks for it, the pharmacy is of kind 2 and the current line has a drug. A blank
                // ZYTS00 is refused like 0.
                if (m_params.YS_ZYDMSRSFPBCXSL && m_draft.pharmacyKind == 2 &&
                    PcNumber(m_draft.header.ZYTS00) <= Money())
                    return refuseAt(QStringLiteral("seEditZYTS"), QStringLiteral("中药剂数不能为空，且必须大于0！"));
                if (!CheckCurrentLineMaxDose(current))
                    return false;
            }
        } else if (currentHasDrug && !CheckCurrentLineMaxDose(current)) {
            return false;
        }
        if (!m_params.YS_CF_SAVE_YPKCSL && !CheckPharmacyStock())
            return false;
        if (!CheckPrescriptionDrugCategories())
            return false;
        if (m_params.SpecialistDrugControl && !CheckSpecialistDrugControl())
            return false;
        // The limit for insured patients; zero or less switches it off. Reaching it is already too
        // much: with a limit of 500, an amount of 499.99 passes and 500 is refused.
        const double limit = WsParams.YS_YBBRDZCFXE;
        if (limit > 0 && m_visit.Cover().IsInsured() &&
            lines.Amount() >= Money::parseOr0(QString::number(limit, 'f', 4)))
            return refuse(QStringLiteral("处方金额超过'") + AmountText(limit) + QStringLiteral("'元,不能保存！"),
                          std::max(0, current), PcF("YPZSL0"));
        if (tag == PageTag::Herbal ? !CheckHerbalPrescriptionLines() : !CheckPrescriptionLines())
            return false;
        if (!CheckDrugKindLimit())
            return false;
        ShowRetirementNotice();
        // For a herbal page the callback's answer is final. The empty-prescription test below is
        // therefore reached by that page only when no callback is set.
        if (tag == PageTag::Herbal && m_draft.headerChecks)
            return m_draft.headerChecks();
        // Tested after the line checks, because those remove blank rows and can leave the grid
        // empty.
        if (lines.rowCount() == 0) {
            if (tag == PageTag::Western)
                return refuse(QStringLiteral("没有具体药品不能保存！"));
            if (tag == PageTag::Herbal)
                return refuse(QStringLiteral("没有具体的药品不能保存！"));
            return refuse(QStringLiteral("没有药品不能保存！"));
        }
        // Comes last because it opens a window: the doctor is asked for the number only when the
        // other checks have passed.
        if (tag == PageTag::Western && !CheckAbortionControlDrugs())
            return false;
        return true;
    } catch (const DbError& e) {
        // A check that cannot ask the database cannot let the prescription pass.
        ShowDBError(m_visit.windowCaption, e);
        return false;
    }
}

bool PrescriptionChecks::CheckCurrentLineMaxDose(int row)
{
    PrescriptionLinesModel& lines = m_draft.lines;
    if (row < 0 || row >= lines.rowCount())
        return true;
    const QString id = RxDrugId(lines.text(row, PcF("YPNM00")));
    if (id.isEmpty())
        return true;
    const DrugFacts& f = facts(id);
    if (!f.found)
        return refuse(QStringLiteral("药品“") + lines.text(row, PcF("YPMC00")).trimmed() +
                          QStringLiteral("”已不在药品字典中，不能保存！"),
                      row, PcF("YPMC00"));
    // The maximum blocks only when YS_CDJLSFTCZF is No. A dose equal to the maximum passes: with
    // ZDXL00 at 2, a CSL000 of 2 is accepted and 2.5 is refused.
    if (HasMaximumDose(f.ZDXL00) && m_params.YS_CDJLSFTCZF == YesNoM::No &&
        PcNumber(lines.text(row, PcF("CSL000"))) > PcNumber(f.ZDXL00))
        return refuse(lines.text(row, PcF("YPMC00")).trimmed() + QStringLiteral("的每次剂量超过最大限量:") +
                          WithoutTrailingZeros(f.ZDXL00),
                      row, PcF("CSL000"));
    return true;
}

// Returns whether the save may go on. A total below the limit passes silently; from the limit
// upward YS_CFXEFS decides: Yes asks the doctor, No refuses, another value lets it through.
bool PrescriptionChecks::amountLimitRule(const Money& total)
{
    const double limit = m_params.YS_CFXXB0_DCFXE;
    if (total < Money::parseOr0(QString::number(limit, 'f', 4)))
        return true;
    // A hospital that gives its prescribing rules instead of the amount question.
    if (m_params.PrescribingAdviceShown) {
        // The advice replaces both the question and the refusal, so with it switched on this rule
        // does not stop a prescription.
        if (m_advicePending) {
            m_advicePending = false;
            MessageBoxes().msgBox(QString::fromUtf8(PrescribingAdvice), IMessageBoxes::Plain, ApplicationTitle());
        }
        return true;
    }
    const QString text = QStringLiteral("你所开的金额已达到或超过'") + AmountText(limit);
    if (m_params.YS_CFXEFS == Yn::Yes)
        return MessageBoxes().question(text + QStringLiteral("'元，是否继续？"), QStringLiteral("询问"), false,
                                       IMessageBoxes::Yes) == IMessageBoxes::Yes;
    if (m_params.YS_CFXEFS == Yn::No)
        return refuse(text + QStringLiteral("'元,处方不能保存!"));
    return true;
}

// The line total is worked out again on request or when its cell is blank, then read back from the
// cell. One fen is 0.01, so 0.01 passes while a blank, zero or negative total does not.
bool PrescriptionChecks::totalBelowMinimum(int row, bool recompute)
{
    PrescriptionLinesModel& lines = m_draft.lines;
    if ((recompute || lines.text(row, PcF("YPZSL0")).trimmed().isEmpty()) && m_draft.calcLineTotal)
        m_draft.calcLineTotal(row);
    return PcNumber(lines.text(row, PcF("YPZSL0"))) < Money::fromFen(1);
}

// Its sense is the reverse of the checks: true means the pharmacy is missing and the error has
// already been shown, so the caller has to return false.
bool PrescriptionChecks::pharmacyMissing(const QString& control, const QString& text)
{
    if (!m_draft.header.YFBMBH.trimmed().isEmpty())
        return false;
    refuseAt(control, text, true);
    return true;
}

bool PrescriptionChecks::CheckPrescriptionLines()
{
    // Removes rows without a drug name, checks the remaining lines from the top, then applies the
    // rules that need the whole prescription. The herbal page has its own method and passes here
    // untouched.
    PrescriptionLinesModel& lines = m_draft.lines;
    const bool western = m_draft.tag == PageTag::Western;
    const bool narcotic = m_draft.tag == PageTag::Narcotic;
    if (!western && !narcotic)
        return true;
    if (pharmacyMissing(western ? QStringLiteral("CmbXYLYF") : QStringLiteral("CmbDMLYF"),
                        QStringLiteral("没有指定领药药房，处方无效")))
        return false;
    // Goes from the bottom up, because deleting a row shifts the rows after it and a forward loop
    // would skip one.
    for (int r = lines.rowCount() - 1; r >= 0; --r)
        if (lines.text(r, PcF("YPMC00")).trimmed().isEmpty())
            lines.deleteRow(r);

    const WesternDurationRule rule = western ? PcDurationRule(m_params) : WesternDurationRule::None;
    const QString groupRule = m_params.XT_XYCYTCF.trimmed();
    QString firstGroup, referenceClass;
    // The first line sets the standard for the group rule. If the pharmacy has no stock row for
    // it, the doctor gets a warning but no refusal, and referenceClass stays empty, which turns
    // the group rule off below.
    if (lines.rowCount() > 0) {
        firstGroup = lines.text(0, PcF("ZB0000")).trimmed();
        const StockRow& s = stock(RxDrugId(lines.text(0, PcF("YPNM00"))));
        if (s.found)
            referenceClass = s.LBBH00;
        else
            ShowWarning(m_draft.pharmacyName + QStringLiteral("没有\"") + lines.text(0, PcF("YPMC00")).trimmed() +
                        QStringLiteral("\"药品"));
    }
    QStringList ids;
    QString selfPaid;
    // Remembers the first line over seven days, with -1 for none. A reason on one line is enough
    // for the whole prescription, so the two facts are gathered in the loop and judged after it.
    int overLimitRow = -1;
    bool anyReason = false;
    // Makes dose, usage, frequency and duration compulsory. Without it a blank dose, frequency or
    // duration passes, while the usage still depends on YS_XYYFSFKYWK.
    const bool required = m_params.YS_LRXYCFKZYS == YesNoM::Yes;
    for (int r = 0; r < lines.rowCount(); ++r) {
        const QString id = RxDrugId(lines.text(r, PcF("YPNM00")));
        const QString name = lines.text(r, PcF("YPMC00")).trimmed();
        if (!id.isEmpty())
            ids << id;
        const QString duration = lines.text(r, PcF("YYSJ00"));
        const QString unit = PcUnit(lines, r);
        if (western) {
            // The rule for the maximum duration refuses at once; the seven-day limit under
            // ReasonOverSevenDays() only calls for a reason.
            const QString refusal = WesternDurationRefusal(rule, duration, unit);
            if (!refusal.isEmpty())
                return refuse(refusal, r, PcF("YYSJ00"));
            if (ReasonOverSevenDays(rule) && overLimitRow < 0 && DurationAbove(duration, unit, DurationLimit7))
                overLimitRow = r;
            if (ReasonOverSevenDays(rule) && !lines.text(r, PcF("CQLY00")).trimmed().isEmpty())
                anyReason = true;
        }
        if (narcotic && NarcoticDurationLimited(m_params) && DurationAbove(duration, unit, DurationLimit7))
            return refuse(QString::fromUtf8(NarcoticDurationText), r, PcF("YYSJ00"));
        // For these drugs, and when the total is read-only, the line total is recalculated even if
        // the cell already holds a value.
        const bool eightLabel = !id.isEmpty() && IsEightLabelText(facts(id).NDJCTS);

        auto missing = [&](const char* field) { return lines.text(r, PcF(field)).trimmed().isEmpty(); };
        // Takes the column's own label for the message, so the text follows the grid's heading.
        auto labelRefusal = [&](const char* field) {
            return refuse(ColumnLabel(lines, PcF(field)) + QStringLiteral("不能为空!"), r, PcF(field));
        };
        if (missing("YPMC00"))
            return labelRefusal("YPMC00");
        if (required && (missing("CSL000") || PcNumber(lines.text(r, PcF("CSL000"))).isZero()))
            return refuse(QStringLiteral("每次用量不能为空!"), r, PcF("CSL000"));
        if (missing("JLDW00"))
            return labelRefusal("JLDW00");
        // The test looks at the id while the focus goes to the YFMC cell; a usage name without its
        // id still counts as missing. The frequency is handled in the same way with PCID00 and
        // PCMC.
        if ((!m_params.YS_XYYFSFKYWK || required) && missing("YFID00"))
            return refuse(QStringLiteral("用法名称不能为空!"), r, PcF("YFMC"));
        if (required && missing("PCID00"))
            return refuse(QStringLiteral("频次不能为空!"), r, PcF("PCMC"));
        if (required && missing("YYSJ00"))
            return refuse(QStringLiteral("持续用药时间不能为空!"), r, PcF("YYSJ00"));
        if (missing("CFDW00"))
            return labelRefusal("CFDW00");
        if (missing("LSDJ00"))
            return labelRefusal("LSDJ00");
        if (totalBelowMinimum(r, eightLabel || m_draft.totalReadOnly))
            return refuse(QStringLiteral("该药品总用量不正确"), r, PcF("YPZSL0"));
        if (missing("SFZBY0"))
            return labelRefusal("SFZBY0");

        // The planned number of doses is the upper bound for ZXCS00: 3 per period over 5 periods
        // allows 15, and 16 is refused. If either factor is blank or zero, there is no bound to
        // compare with.
        const int perPeriod = PcWhole(lines.text(r, PcF("ZQCS00")));
        const int periods = PcWhole(duration);
        if (perPeriod > 0 && periods > 0 && perPeriod * periods < PcWhole(lines.text(r, PcF("ZXCS00"))))
            return refuse(QStringLiteral("执行次数不能大于用药次数!"), r, PcF("ZXCS00"));

        // The two rules are opposites. Take a first line in group 1 with class 0, and a later line
        // of class 1. Under "YN" it must be in group 1 as well, so group 2 or a blank group is
        // refused; under "M" it must not be in group 1. Lines of the reference class pass both.
        if (!referenceClass.isEmpty() && (groupRule == QStringLiteral("YN") || groupRule == QStringLiteral("M"))) {
            const QString group = lines.text(r, PcF("ZB0000")).trimmed();
            const QString drugClass = facts(id).LBBH00;
            if (groupRule == QStringLiteral("YN") && (group != firstGroup || group.isEmpty()) &&
                drugClass != referenceClass)
                return refuse(QStringLiteral("不允许西药成药开在不同组!"), r, PcF("ZB0000"));
            if (groupRule == QStringLiteral("M") && !firstGroup.isEmpty() && group == firstGroup &&
                drugClass != referenceClass)
                return refuse(QStringLiteral("不允许西药成药开成同组!"), r, PcF("ZB0000"));
        }
        // Gathers the drugs whose ZFBL00 is exactly 1 for the question at the end of the method.
        if (PcNumber(lines.text(r, PcF("ZFBL00"))) == Money::fromYuan(1) && !selfPaid.contains(name + u';'))
            selfPaid += QStringLiteral("\r\n") + name + u';';
    }
    if (western && ReasonOverSevenDays(rule) && overLimitRow >= 0 && !anyReason)
        return refuse(QStringLiteral("请输入超期理由!"), overLimitRow, PcF("CQLY00"));
    if (!ids.isEmpty() && m_params.YS_MZTCFYPJJ) {
        const QString incompatible = DrugIncompatibilityRefusal(m_db, ids);
        if (!incompatible.isEmpty())
            return refuse(incompatible);
    }
    // Taken after the loop, because the loop may have recalculated line totals. Header and display
    // get the new sum even if the limit then stops the save.
    m_total = lines.Amount();
    m_draft.header.CFZJE0 = m_total;
    if (m_draft.showAmount)
        m_draft.showAmount(m_total);
    if (!amountLimitRule(m_total))
        return false;
    // Asked last, so the doctor confirms only when no other rule of this method stands in the way.
    // An answer other than Yes stops the save.
    if (m_params.InsuredSelfPaidWarning && m_visit.Cover().IsInsured() && !selfPaid.isEmpty())
        return MessageBoxes().question(selfPaid + QStringLiteral("\r\n\r\n") +
                                           QStringLiteral("    您是否已经告之病人以上药品为自费药，请问是否继续保存?"),
                                       QStringLiteral("询问"), false, IMessageBoxes::Yes) == IMessageBoxes::Yes;
    return true;
}

bool PrescriptionChecks::CheckHerbalPrescriptionLines()
{
    // Unlike the western check, this refuses a drug that occurs twice and wants a dose on each
    // line whatever the parameters say.
    PrescriptionLinesModel& lines = m_draft.lines;
    if (m_draft.tag != PageTag::Herbal)
        return true;
    if (pharmacyMissing(QStringLiteral("CmbCYLYF"), QStringLiteral("没有指定领药药房，不能保存")))
        return false;
    // The blank line the line-append keys leave at the end.
    const int last = lines.rowCount() - 1;
    if (last >= 0) {
        int empty = 0;
        for (int c = 0; c < lines.columnCount(); ++c)
            if (lines.text(last, lines.columns().at(c).field).trimmed().isEmpty())
                ++empty;
        // Nine or more empty columns make the last row a blank one; with eight it is kept and
        // checked as a real line. Blank rows higher up are not deleted and fail the checks below.
        if (empty >= 9)
            lines.deleteRow(last);
    }
    m_total = Money();
    QSet<QString> seen;
    for (int r = 0; r < lines.rowCount(); ++r) {
        const QString id = RxDrugId(lines.text(r, PcF("YPNM00")));
        // Lines without an id are exempt from the duplicate test, so two of them are not reported
        // as the same drug.
        if (!id.isEmpty() && seen.contains(id))
            return refuse(QStringLiteral("药品\"") + lines.text(r, PcF("YPMC00")).trimmed() +
                              QStringLiteral("\"重复！"),
                          r, PcF("YPMC00"));
        if (PcNumber(lines.text(r, PcF("CSL000"))).isZero())
            return refuse(QStringLiteral("次用量不能为0"), r, PcF("CSL000"));
        seen.insert(id);
        auto missing = [&](const char* field) { return lines.text(r, PcF(field)).trimmed().isEmpty(); };
        // The insurance class and self-pay ratio are the dictionary's (read-only): a drug
        // without an insurance rule leaves them empty, which the doctor could not mend.
        for (const char* field : {"YPMC00", "JLDW00", "CFDW00", "SFZBY0", "ZFFSBZ"}) {
            // The total is tested just before the last field, after the units and the price source
            // have been found filled in. The focus goes to the dose, not to the total.
            if (QByteArrayView(field) == "ZFFSBZ" && totalBelowMinimum(r, false))
                return refuse(QStringLiteral("该药品总用量不正确"), r, PcF("CSL000"));
            if (missing(field))
                return refuse(ColumnLabel(lines, PcF(field)) + QStringLiteral("不能为空!"), r, PcF(field));
        }
    }
    m_total = lines.Amount();
    m_draft.header.CFZJE0 = m_total;
    if (m_draft.showAmount)
        m_draft.showAmount(m_total);
    // The amount rule is the last step and its answer is the method's; the header already carries
    // the new total.
    return amountLimitRule(m_total);
}

bool PrescriptionChecks::CheckPharmacyStock()
{
    // Under the value M stock is not looked at, here or in CheckLineOnEntry().
    if (m_params.YS_YPBZSFTSJXBC == YesNoM::M)
        return true;
    PrescriptionLinesModel& lines = m_draft.lines;
    const QString pharmacy = m_draft.pharmacyName;
    const bool accounts = m_params.YS_CFLRSFAYKPD;
    for (int r = 0; r < lines.rowCount(); ++r) {
        const QString id = RxDrugId(lines.text(r, PcF("YPNM00")));
        // A drug the patient brings is not the pharmacy's.
        if (id.isEmpty() || lines.text(r, PcF("SFZBY0")).trimmed() == QStringLiteral("Y"))
            continue;
        const QString name = lines.text(r, PcF("YPMC00")).trimmed();
        const StockRow& s = stock(id);
        // The physical quantity SJKCSL must be above zero even when YS_CFLRSFAYKPD makes the next
        // test use YKKCSL.
        if (!s.found || PcNumber(s.SJKCSL) <= Money())
            return refuse(QStringLiteral("在'") + pharmacy + QStringLiteral("'中,已没有'") + name +
                              QStringLiteral("'药品"),
                          r, PcF("YPMC00"));
        // Compares in prescription units. A quantity of 120 with M2J000 at 12 gives 10 units, so a
        // line for 10 passes and one for 11 is refused. An unusable factor is refused as too
        // little stock.
        const auto units = StockInPrescriptionUnits(accounts ? s.YKKCSL : s.SJKCSL, s.M2J000);
        if (!units || PcNumber(lines.text(r, PcF("YPZSL0"))) > Money::fromYuan(*units))
            return refuse(QStringLiteral("在'") + pharmacy + QStringLiteral("'中,药品:'") + name +
                              QStringLiteral("'库存不足！"),
                          r, PcF("YPZSL0"));
    }
    return true;
}

bool PrescriptionChecks::CheckDrugKindLimit()
{
    if (m_draft.tag != PageTag::Western)
        return true;
    PrescriptionLinesModel& lines = m_draft.lines;
    // The warning counts all rows, the refusal only what CountNonInfusionLines() returns. With
    // warnAt 3 and limit 5, four rows warn, and six counted lines are refused. A value of zero or
    // less turns the respective part off.
    const KindLimit k = CurrentKindLimit(m_params);
    const int n = lines.rowCount();
    if (k.warnAt > 0 && n > k.warnAt && (n < k.limit || k.limit <= 0))
        ShowWarning(KindCountWarning(k));
    if (k.limit > 0 && CountNonInfusionLines(m_db, lines, k.everyLineCounts) > k.limit)
        return refuse(KindLimitRefusal(k), n - 1, PcF("YPZSL0"));
    return true;
}

bool PrescriptionChecks::CheckPrescriptionDrugCategories()
{
    if (m_draft.tag != PageTag::Narcotic)
        return true;
    // The categories are skipped when the identity rule is "0", or when it is "4" and YS_SFQYXCFGS
    // is off. Skipping also leaves out the identity window at the end of this method.
    if ((!m_params.YS_SFQYXCFGS && m_params.YS_DMCFSFYZXS == QStringLiteral("4")) ||
        m_params.YS_DMCFSFYZXS == QStringLiteral("0"))
        return true;
    PrescriptionLinesModel& lines = m_draft.lines;
    const QStringList ids = drugIds();
    struct Category {
        int level = 0;
        QString drugClass;
        bool needsIdentity = false;
    };
    QMap<QString, Category> categories;
    if (!ids.isEmpty()) {
        // Has its own query because it needs the result of SP_ZS_GETDMYPBZ, which the shared drug
        // facts do not hold.
        auto q = m_db.exec({QStringLiteral("select YPNM00,SJDJ00,LBBH00,SP_ZS_GETDMYPBZ(YPNM00) from BM_YD0000"
                                           " where YPNM00 = ANY(?::numeric[])"),
                            {QVariant(ids)}});
        while (q.next())
            categories.insert(
                RxDrugId(q.value(0).toString()),
                {PcWhole(q.value(1).toString()), q.value(2).toString().trimmed(), q.value(3).toInt() == 1});
    }
    const QString allowed = m_draft.allowedKinds;
    int counted = 0, secondClass = 0;
    bool needsIdentity = false;
    QStringList outside;
    for (int r = 0; r < lines.rowCount(); ++r) {
        const QString id = RxDrugId(lines.text(r, PcF("YPNM00")));
        // A drug the dictionary does not return is left out of both counts, so it cannot make a
        // prescription look mixed.
        if (id.isEmpty() || !categories.contains(id))
            continue;
        const Category& c = categories[id];
        ++counted;
        // A level above 1 counts as second class. With three known drugs and one at level 2,
        // secondClass is 1 and counted is 3, so the prescription is refused as mixed; 0 of 3 and 3
        // of 3 both pass.
        if (c.level > 1)
            ++secondClass;
        // Each character of allowedKinds is one permitted class: with "01" a drug of class 2 goes
        // on the list. "012" permits everything, and an empty value refuses nothing because the
        // list is then ignored below.
        if (allowed != QStringLiteral("012") && !allowed.contains(c.drugClass))
            outside << lines.text(r, PcF("YPMC00")).trimmed();
        needsIdentity = needsIdentity || c.needsIdentity;
    }
    if (secondClass > 0 && secondClass < counted)
        return refuse(QStringLiteral("麻醉和第一类精神药品不能与第二类精神药品开在同一个处方里！"), 0, PcF("YPMC00"));
    if (!outside.isEmpty() && !allowed.isEmpty()) {
        QString text = QStringLiteral("对不起，系统定义你只能开具 ");
        for (QChar kind : allowed)
            text += QStringLiteral("\r\n") + (kind == u'0'   ? QStringLiteral(" 西药处方 ")
                                              : kind == u'1' ? QStringLiteral(" 成药处方 ")
                                                             : QStringLiteral(" 中药处方 "));
        text += QStringLiteral("\r\n") + QStringLiteral(" ;如下药品不在定义的目录内:") + QStringLiteral("\r\n") +
                outside.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n") + QStringLiteral(" 请重新确认处方！");
        return refuse(text, 0, PcF("YPMC00"));
    }
    // Identity data is asked only if no line is second class and at least one drug is flagged. The
    // draft receives it after the window was confirmed; on cancel confirmedIdentity stays as it
    // was and the save stops.
    if (secondClass == 0 && needsIdentity) {
        auto identity = std::make_shared<PatientIdentity>();
        if (!dialogs().AskNarcoticPatientData(m_db, m_visit.BRID00, *identity))
            return false;
        m_draft.confirmedIdentity = identity;
    }
    return true;
}

bool PrescriptionChecks::CheckSpecialistDrugControl()
{
    // SpecialistDrugRefusal() judges the lines for the visit's doctor. Its text goes into a plain
    // message box, and the focus is not moved to a line.
    const QString refusal = SpecialistDrugRefusal(m_db, m_draft.lines, m_visit.doctorId);
    if (refusal.isEmpty())
        return true;
    MessageBoxes().msgBox(refusal, IMessageBoxes::Plain, ApplicationTitle());
    return false;
}

bool PrescriptionChecks::CheckAbortionControlDrugs()
{
    const QStringList ids = drugIds();
    // Uses the prefetched count if the drug list is unchanged, otherwise asks again. Without such
    // a drug the prescription passes and no window opens.
    if (!(m_pre.valid && m_pre.ids == ids ? HasAbortionControlDrug(m_pre.abortion) : HasAbortionControlDrug(m_db, ids)))
        return true;
    // The window starts with the number held in the visit. The confirmed one goes into the draft
    // and not into m_visit; leaving the window refuses the save.
    QString number = m_visit.BRZJBH.trimmed();
    if (dialogs().AskIdNumber(m_visit.BRXM00, number)) {
        m_draft.confirmedIdNumber = number;
        return true;
    }
    return refuse(QStringLiteral("特殊人流药品没有输入身份证，不能保存！"));
}

bool PrescriptionChecks::CheckDrugPermission()
{
    // Takes the levels from the draft and the lines as they stand. BeforeSave() does not call this
    // check, so a caller that wants it has to run it separately.
    const QString refusal = DrugPermissionRefusalOf(m_db, m_draft.levels, m_draft.lines);
    return refusal.isEmpty() || refuse(refusal);
}

void PrescriptionChecks::ShowRetirementNotice()
{
    const QString states = m_params.YS_CFBCSSFTSBRZTQK;
    const QString state = m_visit.BRZTQK.trimmed();
    if (states == QStringLiteral("N") || state.isEmpty())
        return;
    // Semicolons are put around both texts so that whole entries are compared: in a list "AB;C"
    // the state "C" is found, but "A" is not. This is only a notice and does not stop the save.
    if ((u';' + states + u';').contains(u';' + state + u';'))
        ShowInfo(QStringLiteral("请注意该病人的职退情况是: ") + state + QStringLiteral(" !"));
}

// ---- line entry ------------------------------------------------------------------------

bool PrescriptionChecks::CheckLineOnEntry(int row)
{
    // Checks one line during entry, in the order number of lines, dose, stock. True lets the entry
    // go on. Unlike the save, it may let the doctor continue in spite of missing stock.
    PrescriptionLinesModel& lines = m_draft.lines;
    if (row < 0 || row >= lines.rowCount())
        return true;
    const PageTag tag = m_draft.tag;
    const QString focusField = tag == PageTag::Herbal ? PcF("CSL000") : PcF("YPZSL0");
    if (tag == PageTag::Western || tag == PageTag::Narcotic) {
        const KindLimit k = CurrentKindLimit(m_params);
        const int count = CountNonInfusionLines(m_db, lines, k.everyLineCounts);
        if (k.warnAt > 0 && count >= k.warnAt && (count < k.limit || k.limit <= 0))
            ShowWarning(KindCountWarning(k));
        // Here the limit stops as soon as it is reached, while CheckDrugKindLimit() stops only
        // above it: with a limit of 5, five counted lines are refused here and accepted at the
        // save.
        if (k.limit > 0 && count >= k.limit)
            return refuse(KindLimitRefusal(k), row, focusField);
    }
    const QString id = RxDrugId(lines.text(row, PcF("YPNM00")));
    if (id.isEmpty())
        return true;
    const QString name = lines.text(row, PcF("YPMC00")).trimmed();
    const DrugFacts& f = facts(id);
    // A drug missing from the dictionary is turned down without a message; the save check
    // CheckCurrentLineMaxDose() is the one that names it.
    if (!f.found)
        return false;
    if (HasMaximumDose(f.ZDXL00) && m_params.YS_CDJLSFTCZF == YesNoM::No &&
        PcNumber(lines.text(row, PcF("CSL000"))) > PcNumber(f.ZDXL00))
        return refuse(name + QStringLiteral("的每次剂量超过最大限量:") + WithoutTrailingZeros(f.ZDXL00), row,
                      PcF("CSL000"));
    // Stock plays no part if the parameter is M or the patient brings the drug. The dose check
    // above has already run in both cases.
    if (m_params.YS_YPBZSFTSJXBC == YesNoM::M || lines.text(row, PcF("SFZBY0")).trimmed() == QStringLiteral("Y"))
        return true;
    const bool ask = m_params.YS_YPBZSFTSJXBC == YesNoM::Yes;
    const QString pharmacy = m_draft.pharmacyName;
    // Turns one stock problem into a question or a refusal, depending on YS_YPBZSFTSJXBC. Only a
    // Yes lets the line through; otherwise the focus goes to the dose on the herbal page and to
    // the total on the others.
    auto askOrRefuse = [&](const QString& question, const QString& warning) {
        if (ask) {
            const bool go = MessageBoxes().question(question, QStringLiteral("询问"), false, IMessageBoxes::No) ==
                            IMessageBoxes::Yes;
            if (!go && m_draft.focusCell)
                m_draft.focusCell(row, focusField);
            return go;
        }
        return refuse(warning, row, focusField);
    };
    const StockRow& s = stock(id);
    if (!s.found || PcNumber(s.SJKCSL) <= Money())
        return askOrRefuse(QStringLiteral("在'") + pharmacy + QStringLiteral("'中,已没有'") + name +
                               (tag == PageTag::Western ? QStringLiteral("'药品,是否继续增加？")
                                                        : QStringLiteral("'药品！是否继续增加？")),
                           QStringLiteral("在'") + pharmacy + QStringLiteral("'中,已没有'") + name +
                               QStringLiteral("'药品"));
    // Entry always measures against SJKCSL, whereas the save may use YKKCSL, so a line accepted
    // here can still be refused when saving.
    const auto units = StockInPrescriptionUnits(s.SJKCSL, s.M2J000);
    if (!units || PcNumber(lines.text(row, PcF("YPZSL0"))) > Money::fromYuan(*units))
        return askOrRefuse(QStringLiteral("在'") + pharmacy + QStringLiteral("'中,药品'") + name +
                               QStringLiteral("'库存不足！是否继续增加？"),
                           QStringLiteral("在'") + pharmacy + QStringLiteral("'中,药品:'") + name +
                               QStringLiteral("'库存不足！"));
    return true;
}

bool PrescriptionChecks::CheckPrescriptionLine(int row, int selectedColumn)
{
    // Checks a single line with texts for the fields it needs, without deleting rows or setting
    // the prescription's total. selectedColumn is the column the doctor is in.
    PrescriptionLinesModel& lines = m_draft.lines;
    if (row < 0 || row >= lines.rowCount())
        return true;
    if (lines.text(row, PcF("YPMC00")).trimmed().isEmpty())
        return refuse(QStringLiteral("药品不能为空!"), row, PcF("YPMC00"));
    const QString duration = lines.text(row, PcF("YYSJ00"));
    const QString unit = PcUnit(lines, row);
    if (m_draft.tag == PageTag::Western) {
        const WesternDurationRule rule = PcDurationRule(m_params);
        const QString refusal = WesternDurationRefusal(rule, duration, unit);
        if (!refusal.isEmpty())
            return refuse(refusal, row, PcF("YYSJ00"));
        // Over 7 days the line wants its reason: the doctor is sent to it without a word.
        if (rule == WesternDurationRule::ReasonOver7 && DurationAbove(duration, unit, DurationLimit7) &&
            lines.text(row, PcF("CQLY00")).trimmed().isEmpty() && selectedColumn != lines.columnOf(PcF("CQLY00"))) {
            // The jump is skipped when the reason column is already selected; otherwise the doctor
            // would be sent back to the same cell each time. Under Days30 this jump is not made,
            // and the missing reason is reported by CheckPrescriptionLines().
            if (m_draft.focusCell)
                m_draft.focusCell(row, PcF("CQLY00"));
            return false;
        }
    }
    if (m_draft.tag == PageTag::Narcotic && NarcoticDurationLimited(m_params) &&
        DurationAbove(duration, unit, DurationLimit7))
        return refuse(QString::fromUtf8(NarcoticDurationText), row, PcF("YYSJ00"));
    for (const char* field : {"JLDW00", "CFDW00", "LSDJ00", "SFZBY0"}) {
        // The total is tested after the price and before SFZBY0. With false passed, a filled total
        // is kept and only a blank one is calculated.
        if (QByteArrayView(field) == "SFZBY0" && totalBelowMinimum(row, false))
            return refuse(QStringLiteral("该药品总用量不正确！"), row, PcF("YPZSL0"));
        if (lines.text(row, PcF(field)).trimmed().isEmpty())
            return refuse(ColumnLabel(lines, PcF(field)) + QStringLiteral("不能为空!"), row, PcF(field));
    }
    return true;
}

// Reminds the doctor of missing diagnoses for a prescription already stored. It returns nothing,
// so it cannot hold anything back.
void CheckDiagnosisForDrugKinds(DbSession& db, const QString& cflsh0)
{
    QStringList lines;
    try {
        // The number is padded to the key's fixed width, because the query compares CFLSH0 for
        // equality.
        const QString no = PadKey(cflsh0.trimmed(), PrescriptionNoWidth);
        // The first half returns class 0 if the visit has no diagnosis row with SFXYZD '1', the
        // second returns classes 1 and 2 if it has none with '0'. For drugs of classes 0 and 2 and
        // a single diagnosis marked '1', only class 2 comes back. The union gives each class once,
        // so a reminder is not repeated.
        auto q =
            db.exec({QStringLiteral(
                         "select distinct c.LBBH00 from YS_CFXXB0 a,YS_CFMX00 b,BM_YD0000 c where a.CFLSH0=? and "
                         "a.CFLSH0=b.CFLSH0 and b.YPNM00=c.YPNM00 and c.LBBH00='0' and not exists(select 1 from "
                         "YS_BRZDXX d where d.GHH000=a.GHH000 and d.GHID00=a.GHID00 and d.SFXYZD='1') union "
                         "select distinct c.LBBH00 from YS_CFXXB0 a,YS_CFMX00 b,BM_YD0000 c where a.CFLSH0=? and "
                         "a.CFLSH0=b.CFLSH0 and b.YPNM00=c.YPNM00 and c.LBBH00 in ('1','2') and not exists(select 1 "
                         "from YS_BRZDXX d where d.GHH000=a.GHH000 and d.GHID00=a.GHID00 and d.SFXYZD='0') order by 1"),
                     {no, no}});
        while (q.next()) {
            const QString c = q.value(0).toString().trimmed();
            if (c == QStringLiteral("0"))
                lines << QStringLiteral("开具西药处方请及时填写病历界面的西医诊断");
            else if (c == QStringLiteral("1"))
                lines << QStringLiteral("开具成药处方请及时填写病历界面的中医诊断");
            else if (c == QStringLiteral("2"))
                lines << QStringLiteral("开具中药处方请及时填写病历界面的中医诊断");
        }
    } catch (const DbError& e) {
        // A failed query is shown and ends the function; reminders gathered up to then are
        // dropped.
        ShowDBError(QString(), e);
        return;
    }
    if (!lines.isEmpty())
        MessageBoxes().msgBox(lines.join(QStringLiteral("\r\n")), IMessageBoxes::Information, QStringLiteral("提示"));
}
