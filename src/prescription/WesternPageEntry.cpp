/*
 * Walks the doctor through a prescription line by keyboard and keeps the line's dependent values
 * in step. The key handlers open pickers, clear values or move the current cell, and a finished
 * line has to pass its checks before a new one is appended. Once a value has been written,
 * fieldTyped works out the total and the executions, then carries shared values to the rows of the
 * same group or takes them over from it. The m_reacting flag keeps those follow-up writes from
 * starting reactions of their own.
 */
#include "prescription/WesternPage.h"
#include "prescription/PrescriptionPageUi.h"
#include "common/DbErrorText.h"
#include "common/VisitRecords.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"
#include "prescription/DrugChoice.h"
#include "prescription/LineChecks.h"
#include "prescription/OverDose.h"
#include "prescription/PrescriptionChecks.h"
#include "prescription/PrescriptionDialogs.h"
#include "prescription/WesternColumns.h"
#include "widgets/DictGrid.h"
#include "widgets/InputControls.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QSpinBox>

// The western and narcotic sheets' line entry: the keys of the grid and what a typed
// value changes in its line and group.

using namespace WesternSheet;

// ---- keys of the grid -----------------------------------------------------------------------

void WesternPrescriptionPage::selectEntryColumn(int row)
{
    DBgEhXYCF->GoTo(row, entryColumn());
}

// Both checks run inside one runChecks call, the entry check first; when it refuses,
// CheckPrescriptionLine is not reached. entryChecksDone skips the entry check for a caller that
// has just run it, as downKey does. A row outside the model or a page without a frame counts as
// refused.
bool WesternPrescriptionPage::lineMayBeCompleted(int row, int selectedColumn, bool entryChecksDone)
{
    if (row < 0 || row >= m_lines.rowCount() || !Frame())
        return false;
    return runChecks([&](PrescriptionChecks& checks) {
        return (entryChecksDone || checks.CheckLineOnEntry(row)) && checks.CheckPrescriptionLine(row, selectedColumn);
    });
}

// The row returned by AppendLine is used for the executions, the cell selection and the focus, so
// entry goes on in the new line wherever it was placed. Callers must have passed
// lineMayBeCompleted first, since nothing is checked here.
void WesternPrescriptionPage::completeLine()
{
    const int row = m_lines.AppendLine(WsParams.YS_YPMRSZ_SYS.trimmed() == QStringLiteral("Y"));
    m_lines.UpdateExecutions(row);
    selectEntryColumn(row);
    DBgEhXYCF->setFocus();
}

void WesternPrescriptionPage::enterNext()
{
    const QModelIndex current = DBgEhXYCF->currentIndex();
    if (!current.isValid())
        return;
    const int c = current.column();
    // The setting decides which column ends a line. When it is off, ColTotal does, or ColSkinTest
    // while a skin test is pending; when it is on, ColNote does. Column 17 and ColReason end the
    // line either way.
    const bool byInstruction = WsParams.YS_CFLRSFBXDDZFZD;
    // A line waiting for its skin test is completed in the skin-test column.
    if ((c == ColTotal && !m_skinTestPending && !byInstruction) ||
        (c == ColSkinTest && m_skinTestPending && !byInstruction) || (c == ColNote && byInstruction) || c == 17 ||
        c == ColReason) {
        // The pending mark belongs to the line being finished. Left set, it would stop ColTotal
        // from ending the next one.
        m_skinTestPending = false;
        // The cell moves off ColTotal before the checks run, while c still holds the column Enter
        // was pressed in, and that is the column the checks receive.
        if (c == ColTotal)
            DBgEhXYCF->GoTo(current.row(), ColUnit);
        // A finished line passes the line checks before the next one starts.
        if (lineMayBeCompleted(current.row(), c, false))
            completeLine();
        return;
    }
    // Indexed by the current column, giving the one Enter goes to: from 1 to 3, from 5 to 6, from
    // 7 to 9. The columns passed over are not stopped at, and from 19 on it returns to 0. A change
    // to the column order must be carried into this table; the clamp keeps the index within its 22
    // entries.
    static const int next[] = {1, 3, 3, 5, 5, 6, 7, 9, 9, 11, 11, 12, 13, 15, 15, 17, 17, 18, 19, 0, 0, 0};
    DBgEhXYCF->GoTo(current.row(), next[std::clamp(c, 0, 21)]);
}

bool WesternPrescriptionPage::sheetKey(QKeyEvent* e)
{
    // Ctrl+Q: the prescription kind.
    if (!narcotic() && ui().ECmbYplb && e->key() == Qt::Key_Q && (e->modifiers() & Qt::ControlModifier)) {
        ui().ECmbYplb->setFocus();
        return true;
    }
    return false;
}

// True means the key is used up here: the line has no drug, a check refused it, or it was the last
// row. False, for an earlier row that passed its entry check, leaves the key to the caller.
bool WesternPrescriptionPage::downKey(int row, int column)
{
    if (m_lines.text(row, QStringLiteral("YPMC00")).trimmed().isEmpty())
        return true;
    if (!runChecks([row](PrescriptionChecks& checks) { return checks.CheckLineOnEntry(row); }))
        return true;
    if (row != m_lines.rowCount() - 1)
        return false;
    // The entry check has already run above, so only CheckPrescriptionLine is still needed.
    if (lineMayBeCompleted(row, column, true))
        completeLine();
    return true;
}

// True keeps the key from the cell, because a picker took it, a value was cleared or the character
// is not allowed there. False lets it through as ordinary typing.
bool WesternPrescriptionPage::typedKey(QKeyEvent* e, int row, int c)
{
    const int k = e->key();
    const QString t = e->text();
    const bool clearKey = k == Qt::Key_Backspace || t == QStringLiteral(".");
    switch (c) {
    case ColDrug:
        // The narcotic search needs a pharmacy; the search follows pharmacy, insurance and
        // special disease as they are now.
        if (WpPickerChar(t) && !(narcotic() && (ui().pharmacy->count() == 0 || ui().pharmacy->currentIndex() < 0))) {
            setDrugPickerFilter();
            openPicker(IptEdtXyyp, row, ColDrug, t);
        }
        return true;
    case ColUsage:
        if (WpPickerChar(t))
            openPicker(IptEdtXyyf, row, ColUsage, t);
        else if (clearKey)
            m_lines.SetUsage(row, {}, {});
        return true;
    case ColFrequency:
        if (WpPickerChar(t)) {
            openPicker(IptEdtXypc, row, ColFrequency, t);
        } else if (clearKey) {
            // Without a frequency neither the duration nor the executions hold, so both are
            // emptied along with it.
            m_lines.SetFrequency(row, {}, {}, {}, QVariant());
            m_lines.setValue(row, QStringLiteral("YYSJ00"), QVariant());
            m_lines.setValue(row, QStringLiteral("ZXCS00"), QVariant());
        }
        return true;
    case ColSkinTest:
        if (WpPickerChar(t) || clearKey) {
            // The skin test is chosen anew: what the line had goes.
            m_lines.setValue(row, QStringLiteral("PSLBID"), QVariant());
            m_lines.setValue(row, QStringLiteral("PSMC"), QVariant());
        }
        if (WpPickerChar(t))
            openPicker(IptEdtXyps, row, ColSkinTest, t);
        return true;
    case ColNote:
        // A blank (on the narcotic sheet any letter or digit too) opens the usage notes;
        // other keys write the instruction.
        if (t == QStringLiteral(" ") || (narcotic() && WpPickerChar(t))) {
            openPicker(IptEdtXyyfsm, row, ColNote, t);
            return true;
        }
        return false;
    case ColDose:
    case ColDays:
        // On the western sheet Backspace or a point empties the whole duration and its executions
        // at once. On the narcotic sheet both keys pass on to the test below and edit the text.
        if (c == ColDays && clearKey && !narcotic()) {
            m_lines.setValue(row, QStringLiteral("YYSJ00"), QVariant());
            m_lines.setValue(row, QStringLiteral("ZXCS00"), QVariant());
            return true;
        }
        return !(t[0].isDigit() || t == QStringLiteral(".") || k == Qt::Key_Backspace);
    // Whole numbers only: unlike the dose, a point is refused here.
    case ColGroup:
    case ColTotal:
        return !(t[0].isDigit() || k == Qt::Key_Backspace);
    // The picker is given a blank even when a letter opened it, so that letter does not become its
    // search text; the note column passes the typed character on.
    case ColReason:
        // A blank (on the narcotic sheet any letter or digit too) opens the over-limit reasons.
        if (t == QStringLiteral(" ") || (narcotic() && WpPickerChar(t)))
            openPicker(IptEdtXYCQLY, row, ColReason, QStringLiteral(" "));
        return true;
    default:
        return false;
    }
}

// ---- reactions --------------------------------------------------------------------------

void WesternPrescriptionPage::fieldTyped(int row, const QString& field)
{
    if (m_reacting)
        return;
    // Values written from here on may report back to this method, and those nested calls return at
    // once.
    m_reacting = true;
    const QString f = field.toUpper();
    if (f == QStringLiteral("CSL000")) {
        CalcDrugLineTotal(row);
        // A dose above the drug's maximum: confirmed with a reason, or taken back.
        try {
            CheckLineMaxDose(Frame()->Session(), m_lines, row,
                             m_draft->dialogs ? *m_draft->dialogs : ProgramPrescriptionDialogs());
        } catch (const DbError& e) {
            ShowDBError(EncounterCaptionForChecks(), e);
        }
    } else if (f == QStringLiteral("YYSJ00") || f == QStringLiteral("PCID00") || f == QStringLiteral("ZXCS00")) {
        // In a group the executions are worked out before syncGroup, because ZXCS00 is among the
        // values it copies. Executions typed by hand are copied as they stand, without new totals;
        // on a line outside a group they change nothing else.
        if (!m_lines.text(row, QStringLiteral("ZB0000")).trimmed().isEmpty()) {
            if (f != QStringLiteral("ZXCS00"))
                m_lines.UpdateExecutions(row);
            syncGroup(row, f != QStringLiteral("ZXCS00"));
        } else if (f != QStringLiteral("ZXCS00")) {
            CalcDrugLineTotal(row);
            m_lines.UpdateExecutions(row);
        }
    } else if (f == QStringLiteral("ZB0000")) {
        joinGroup(row);
    }
    m_reacting = false;
    // The flag is true for the five fields listed, and false for a change of the executions or the
    // group number.
    showAmount(f == QStringLiteral("YPZSL0") || f == QStringLiteral("SFZBY0") || f == QStringLiteral("CSL000") ||
               f == QStringLiteral("YYSJ00") || f == QStringLiteral("PCID00"));
}

// The edited row is the source: its frequency, duration and executions overwrite those of the
// other rows, while drug, dose and usage stay each row's own. Totals are recalculated row by row,
// since the drugs differ.
void WesternPrescriptionPage::syncGroup(int row, bool recompute)
{
    if (recompute)
        CalcDrugLineTotal(row);
    for (int g : m_lines.GroupRows(row)) {
        if (g == row)
            continue;
        for (const char* f : {"YYSJ00", "PCID00", "PCMC", "LCDW", "ZQCS00", "YYSJDW", "ZXCS00"})
            m_lines.setValue(g, QString::fromLatin1(f), m_lines.value(row, QString::fromLatin1(f)));
        if (recompute)
            CalcDrugLineTotal(g);
    }
}

// Works the other way round from syncGroup: the joining row takes its values, usage included, from
// the first other row of the group and stops there. A group with no other row leaves the line as
// it is.
void WesternPrescriptionPage::joinGroup(int row)
{
    const QString group = m_lines.text(row, QStringLiteral("ZB0000")).trimmed();
    if (group.isEmpty())
        return;
    for (int g : m_lines.GroupRows(row)) {
        if (g == row)
            continue;
        for (const char* f : {"YFID00", "YFMC", "PCID00", "PCMC", "LCDW", "YYSJ00", "YYSJDW", "ZQCS00"})
            m_lines.setValue(row, QString::fromLatin1(f), m_lines.value(g, QString::fromLatin1(f)));
        // The group's usage may change the dose.
        try {
            const double factor = UsageDoseFactor(Frame()->Session(), m_lines.text(row, QStringLiteral("YFID00")));
            // A factor of 1 leaves the dose alone, and so does a result of "-1". A database error
            // is shown, after which the total and the executions are still worked out.
            if (factor != 1) {
                const QString dose = UsageDose(Frame()->Session(), m_lines.text(row, QStringLiteral("YPNM00")), factor);
                if (dose != QStringLiteral("-1"))
                    m_lines.setValue(row, QStringLiteral("CSL000"), dose);
            }
        } catch (const DbError& e) {
            ShowDBError(EncounterCaptionForChecks(), e);
        }
        if (!m_lines.text(row, QStringLiteral("YPNM00")).trimmed().isEmpty())
            CalcDrugLineTotal(row);
        m_lines.UpdateExecutions(row);
        return;
    }
}

// Leaves the old total in place when the line is not complete enough to calculate, or when
// lineTotal returns an empty text. A database error or the "-1" refusal sets the total to 0 and
// warns.
void WesternPrescriptionPage::CalcDrugLineTotal(int row)
{
    if (!editing() || row < 0 || row >= m_lines.rowCount())
        return;
    auto t = [this, row](const char* f) { return m_lines.text(row, QString::fromLatin1(f)).trimmed(); };
    // A narcotic prescription through a herbal pharmacy counts its herbal doses as the
    // periods (kind "3").
    const bool byDoses = herbalNarcotic();
    const Money dose = Money::parseOr0(t("CSL000"));
    const Money content = Money::parseOr0(t("ZHL000"));
    // The duration is cut to whole periods: "2.5" counts as 2, and an empty one as 0, which is
    // still calculated.
    const int periods = byDoses ? ui().seEditZYTS->value() : int(t("YYSJ00").toDouble());
    if (dose.units() <= 0 || content.units() <= 0 || periods < 0 || (!byDoses && t("PCID00").isEmpty()))
        return;
    // A zero F2J000 is replaced by "1", as it is for herbal doses.
    const QString f2j = byDoses || Money::parseOr0(t("F2J000")).isZero() ? QStringLiteral("1") : t("F2J000");
    QString total;
    try {
        total = lineTotal(row, t("ZHL000"), periods, f2j);
    } catch (const DbError& e) {
        m_lines.setValue(row, QStringLiteral("YPZSL0"), QStringLiteral("0"));
        ShowWarning(e.text());
        return;
    }
    if (total == QStringLiteral("-1")) {
        m_lines.setValue(row, QStringLiteral("YPZSL0"), QStringLiteral("0"));
        ShowWarning(QStringLiteral("该药品为8标备案药品，\n\r使用时间不能超过7天！"));
        return;
    }
    if (!total.isEmpty())
        m_lines.setValue(row, QStringLiteral("YPZSL0"), total);
}
