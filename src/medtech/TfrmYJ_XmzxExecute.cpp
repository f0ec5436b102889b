/*
 * Carries list rows through checks, a question to the operator, the database call, the slips and a
 * reload of the list. Single execution works on the grid's current row and hands its count over in
 * the UMEdtZxsl edit, while the batch commands copy the selected rows first and walk the copies.
 * For slips, list rows become SlipRow values that a SlipBuilder turns into lines for m_slipOutput.
 * m_cardState decides which card check comes before an execution. List row indexes hold only until
 * the next reload, so row data and the next request's number are taken before it.
 */
#include "medtech/TfrmYJ_Xmzx.h"
#include "common/WsParams.h"

// The work list's execution, its charge without card and its prints: what the tool bar's
// execute, charge and print buttons do with the list's rows.

#include "common/DbErrorText.h"
#include "login/MessageBoxes.h"
#include "db/Parameter.h"
#include "login/SessionContext.h"
#include "db/SqlRoutines.h"
#include "core_ui/ModalDialogs.h"
#include "medtech/InfusionCards.h"
#include "medtech/MedTechGrid.h"
#include "medtech/SlipDialogs.h"
#include "medtech/TFrmErrMsg.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <map>

// Copies one list row as loaded, without a query. An empty or non-numeric cell becomes 0 in the
// number fields, so an empty ZXSL00 can't be told from a zero here. The page and groupItems fields
// are left for slipRows to fill.
SlipRow TfrmYJ_Xmzx::slipRowAt(int row) const
{
    SlipRow r;
    auto t = [&](const char* f) { return m_list->text(row, QString::fromLatin1(f)); };
    r.YJDJH0 = t("YJDJH0");
    r.XMZT00 = t("XMZT00");
    r.MZZYBZ = t("MZZYBZ");
    r.YZCFID = t("YZCFID");
    r.DCBZ00 = t("DCBZ00");
    r.ZLXMJC = t("ZLXMJC");
    r.BRXM00 = t("BRXM00");
    r.XB0000 = t("XB0000");
    r.BRNL00 = t("BRNL00");
    r.ZYHGHH = t("ZYHGHH");
    r.KDYSXM = t("KDYSXM");
    r.KDRQ00 = t("KDRQ00");
    r.BRID00 = t("BRID00").toLongLong();
    r.ZYGHID = t("ZYGHID").toLongLong();
    r.ZJE000 = t("ZJE000").toDouble();
    r.SL0000 = t("SL0000").toDouble();
    r.ZXSL00 = t("ZXSL00").toDouble();
    r.ZLDCCF = t("ZLDCCF");
    r.LBBH00 = t("LBBH00");
    r.ZLXMID = t("ZLXMID");
    r.SM0000 = t("SM0000");
    r.ZYZBID = t("ZYZBID").toLongLong();
    return r;
}

// Returns one SlipRow per given list row, in the same order; tbtnMultiExecClick pairs the result
// with its own rows by index and relies on that.
std::vector<SlipRow> TfrmYJ_Xmzx::slipRows(const std::vector<int>& rows)
{
    // GroupDerivedItems: the derived items of the batch by their source prescription.
    std::map<QString, QStringList> groups;
    std::vector<SlipRow> out;
    for (int row : rows) {
        SlipRow r = slipRowAt(row);
        const QString dc = r.DCBZ00.trimmed();
        if (!r.YZCFID.trimmed().isEmpty() && (dc == u"1" || dc == u"2"))
            groups[r.YZCFID.trimmed()] << r.ZLXMID;
        r.page = pageOf(row);
        out.push_back(r);
    }
    // A second pass is needed because a group is complete only after the last row. With two rows
    // of YZCFID 7, DCBZ00 "1" and "2" and items 10 and 11, both rows get 10 and 11. A row without
    // a YZCFID gets an empty list, since the first pass files nothing under the empty key.
    for (SlipRow& r : out)
        r.groupItems = groups[r.YZCFID.trimmed()];
    return out;
}

SlipLayout TfrmYJ_Xmzx::slipLayout() const
{
    return SlipLayoutOf(Login().HospitalShortName, WsParams.CompactSlipHospital, m_printCondition);
}

// Builds one batch from all the rows before anything is printed, so a database error while adding
// a row prints none of them. The true and 0 given to Add mark a reprint, where the execution paths
// pass false and the executed count.
void TfrmYJ_Xmzx::printSlips(const std::vector<int>& rows, bool resetPaper)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        SlipBuilder b(Login().CurDeptName, Login().CurEmpName, ServerNow(), slipLayout());
        for (const SlipRow& r : slipRows(rows))
            b.Add(m_db, r, true, 0);
        PrintSlipLines(b.Lines(), resetPaper, m_slipOutput);
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
    }
    QApplication::restoreOverrideCursor();
}

void TfrmYJ_Xmzx::TBtnPrintClick()
{
    if (m_list->rowCount() == 0)
        return;
    TFrmYJ_SelectPrint dialog(this);
    dialog.Prepare();
    if (RunModal(&dialog) != QDialog::Accepted)
        return;
    // Infusion cards leave here because they have their own reader, layout and preview and don't
    // pass through SlipBuilder.
    if (dialog.Choice() == TFrmYJ_SelectPrint::InfusionCards) {
        PrintInfusionCards();
        return;
    }
    std::vector<int> rows;
    if (dialog.Choice() == TFrmYJ_SelectPrint::AllSlips) {
        // Walks the loaded list and not the grid, so rows hidden by the column filter are printed
        // too.
        for (int r = 0; r < m_list->rowCount(); ++r)
            rows.push_back(r);
    } else if (dialog.Choice() == TFrmYJ_SelectPrint::SelectedSlips) {
        rows = selectedRows();
        // With nothing selected, the current row stands in; currentListRow gives -1 when there is
        // none, and then nothing is printed.
        if (rows.empty() && currentListRow() >= 0)
            rows.push_back(currentListRow());
    }
    if (!rows.empty())
        printSlips(rows, dialog.ResetPaper());
}

void TfrmYJ_Xmzx::PrintInfusionCards()
{
    std::vector<int> rows = selectedRows();
    if (rows.empty() && currentListRow() >= 0)
        rows.push_back(currentListRow());
    QStringList numbers;
    for (int row : rows)
        numbers << slipRowAt(row).YJDJH0.trimmed();
    QStringList lines;
    try {
        lines = LayoutInfusionCards(ReadInfusionGroups(m_db, numbers, Login().CurDeptNo));
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
        return;
    }
    if (lines.isEmpty()) {
        ShowDetailMessage(QString(), QStringLiteral("没有输液卡可以打印！"));
        return;
    }
    TfrmYJ_SykDyPreview preview(lines, m_slipOutput, this);
    RunModal(&preview);
}

void TfrmYJ_Xmzx::TBtnPrintSetClick()
{
    TfrmYJ_Config dialog(this);
    dialog.Prepare();
    RunModal(&dialog);
}

// Reads the card at the moment of the call instead of relying on the earlier reading, so a card
// swapped since then is noticed. A missing reader and a failed reading give the same message.
bool TfrmYJ_Xmzx::cardMatches(qint64 brid)
{
    QString read;
    if (!m_readCard || !m_readCard(read)) {
        ShowInfo(QStringLiteral("请将该病人的IC卡放入读卡器，再执行(并扣费)项目！"));
        return false;
    }
    // Compared as numbers, so leading zeros and blanks don't matter: a card reading "00123"
    // matches patient 123.
    if (read.trimmed().toLongLong() != brid) {
        ShowInfo(QStringLiteral("读卡错误，请将该病人的IC卡放入读卡器，再执行(并扣费)项目！"));
        return false;
    }
    return true;
}

// With one row selected or none, the single path runs, and that one takes the grid's current row,
// not the selection.
void TfrmYJ_Xmzx::TBtnExecClick()
{
    if (selectedRows().size() > 1)
        tbtnMultiExecClick();
    else
        TBtnSingleExecClick();
}

void TfrmYJ_Xmzx::TBtnSingleExecClick()
{
    if (m_list->rowCount() == 0)
        return;
    const MedTechRow row = CurrentRow();
    if (row.YJDJH0.isEmpty())
        return;
    // State 0 means no card was used, so NoCardRefusal decides, and an empty text lets the request
    // through. State 1 asks for the row's own patient card again. A swiped card, state 2, takes
    // neither branch.
    if (m_cardState == 0) {
        const QString refusal = NoCardRefusal(row, m_noCardCharging, Login().CurDeptNo);
        if (!refusal.isEmpty()) {
            ShowInfo(refusal);
            return;
        }
    } else if (m_cardState == 1 && !cardMatches(row.BRID00)) {
        return;
    }
    if (row.BRID00 == 0 && !ShowYesNo(QStringLiteral("该病人没有账户，是否已经收费？"), QStringLiteral("询问")))
        return;
    // The typed count may equal what is left but not exceed it: with SL0000 5 and ZXSL00 2, 3
    // passes and 4 is refused. Text that is no number counts as 0.
    const double remaining = row.SL0000 - row.ZXSL00;
    double count = m_ui.UMEdtZxsl->text().trimmed().toDouble();
    if (remaining < count) {
        ShowInfo(QStringLiteral("执行数量太大,必须小于") + CountText(remaining));
        return;
    }
    try {
        // The decision comes after the limit check, and WholeCount then replaces the typed count
        // with the request's full SL0000.
        const SubItemDecision d = DecideSubItems(m_db, row);
        if (d.WholeCount)
            count = row.SL0000;
        QString detailItem;
        if (d.PerDetail) {
            // A details grid without a current row reports -1, which is raised to 0 so that the
            // first detail line is offered.
            const int mx = std::max(0, m_ui.DBGridMx->currentIndex().row());
            const QString name = m_details->text(mx, QStringLiteral("XMMC00"));
            const bool one = ShowYesNoCancel(
                QStringLiteral("是否执行子项目：") + name + QStringLiteral("？\r按“是”执行子项目:") + name +
                    QStringLiteral("\r按“否”执行父项目:") + row.ZLXMJC + QStringLiteral("\r按“取消”不执行任何项目"),
                QStringLiteral("询问"));
            // Any answer that returns false leaves detailItem empty, which makes
            // ExecuteCurrentItem run the parent request.
            if (one) {
                detailItem = m_details->text(mx, QStringLiteral("ZLXMID"));
                count = row.SL0000;
            }
        } else if (!ShowYesNo(QStringLiteral("是否执行项目：") + row.ZLXMJC + QStringLiteral("？\r执行数量为：") +
                                  CountText(count),
                              QStringLiteral("询问"))) {
            return;
        }
        // ExecuteCurrentItem takes its count from this edit and not from a parameter, so the final
        // count must be written back before the call.
        m_ui.UMEdtZxsl->setText(CountText(count));
        ExecuteCurrentItem(!detailItem.isEmpty(), detailItem);
        ShowInfo(QStringLiteral("执行完毕"));
    } catch (const SilentAbort&) {
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
    }
}

// Needs a current list row and the count already in UMEdtZxsl. A database error of the execution
// itself goes up to the caller, before any print or reload; an error while printing is shown here
// and the reload still follows.
void TfrmYJ_Xmzx::ExecuteCurrentItem(bool oneDetail, const QString& detailItem)
{
    const MedTechRow row = CurrentRow();
    // Built before the execution, so the slip carries the row's values as listed beforehand; the
    // executed count goes to the builder separately.
    SlipRow slipRow = slipRows({currentListRow()}).front();
    const double count = m_ui.UMEdtZxsl->text().trimmed().toDouble();
    ExecuteMedTechRequest(m_db, row.YJDJH0, count, oneDetail ? detailItem : QString(), Login().LoginUserCode,
                          Login().CurDeptNo);
    if (m_autoPrint) {
        // The execution is committed: a slip that fails to print leaves it standing.
        try {
            if (oneDetail) {
                const int mx = std::max(0, m_ui.DBGridMx->currentIndex().row());
                slipRow.detailLineId = m_details->text(mx, QStringLiteral("ID0000"));
            }
            SlipBuilder b(Login().CurDeptName, Login().CurEmpName, ServerNow(), slipLayout());
            b.Add(m_db, slipRow, false, count);
            PrintSlipLines(b.Lines(), false, m_slipOutput);
        } catch (const DbError& e) {
            ShowDetailMessage(windowTitle(), e.text());
        }
    }
    // Must be asked before the reload, while the list still has the executed row and its
    // neighbours.
    const QString next = nextNumber();
    reloadAt(row.YJDJH0, next);
    // The patient is looked up again, so the header shows the balance the charge left. With
    // a card read by the button that is the card read again, which lists its patient anew:
    // the list then goes back to where the execution left it.
    const bool cardRead = m_cardState == 1;
    LoadPatientByNumber();
    // The state is checked again because the lookup may have changed it; the list position is
    // restored only if the patient still stands on a card reading.
    if (cardRead && m_cardState == 1)
        placeAt(row.YJDJH0, next);
}

// Works in two walks: the first only checks, and one refusal or card mismatch there ends the whole
// batch before anything is executed. The second executes row by row and collects errors.
void TfrmYJ_Xmzx::tbtnMultiExecClick()
{
    const std::vector<int> rows = selectedRows();
    if (CurrentRow().YJDJH0 == QLatin1String("0") || CurrentRow().YJDJH0.isEmpty() || rows.size() <= 1) {
        ShowInfo(QStringLiteral("请先选择多个项目，再点击此按钮"));
        return;
    }
    std::vector<MedTechRow> chosen;
    for (int r : rows)
        chosen.push_back(rowAt(r));
    for (const MedTechRow& row : chosen) {
        // Rows with MZZYBZ "1" or XMZT00 "2" skip the card checks but stay in the batch and are
        // executed below.
        if (row.MZZYBZ == QLatin1String("1") || row.XMZT00 == QLatin1String("2"))
            continue;
        if (m_cardState == 1 && !cardMatches(m_brid))
            return;
        if (m_cardState == 0) {
            const QString refusal = NoCardRefusal(row, m_noCardCharging, Login().CurDeptNo);
            if (!refusal.isEmpty()) {
                ShowInfo(refusal);
                return;
            }
        }
    }
    if (!ShowYesNo(MultiExecSummary(chosen), QStringLiteral("询问")))
        return;
    QStringList executed;
    std::vector<ExecFailure> failures;
    // The slips of the executed rows, one batch (printed after the walk when asked for).
    SlipBuilder slips(Login().CurDeptName, Login().CurEmpName, ServerNow(), slipLayout());
    // Taken from the same rows in the same order as chosen, so index i means the same request in
    // both. It has to happen before LoadWorkList, after which the row indexes may point elsewhere.
    const std::vector<SlipRow> slipRowsOfBatch = m_autoPrint ? slipRows(rows) : std::vector<SlipRow>{};
    for (size_t i = 0; i < chosen.size(); ++i) {
        const MedTechRow& row = chosen[i];
        // Executes what is still open: SL0000 5 with ZXSL00 2 gives 3, and an empty ZXSL00 gives
        // the full 5.
        const double count = row.ZXSL00Empty ? row.SL0000 : row.SL0000 - row.ZXSL00;
        try {
            ExecuteMedTechRequest(m_db, row.YJDJH0, count, QString(), Login().LoginUserCode, Login().CurDeptNo);
            executed << row.YJDJH0;
            if (m_autoPrint)
                slips.Add(m_db, slipRowsOfBatch[i], false, count);
        } catch (const DbError& e) {
            // A failed row is noted and the walk goes on, so one error doesn't hold up the
            // remaining requests.
            failures.push_back({row.BRXM00, row.ZLXMJC, StripOraErrorText(e.text()), row.YJDJH0, row.XB0000,
                                row.MZZYBZ == QLatin1String("1") ? QStringLiteral("住院") : QStringLiteral("门诊"),
                                row.ZYHGHH});
        }
    }
    if (m_cardState == 1)
        LoadPatientByNumber();
    LoadWorkList();
    if (m_autoPrint && !slips.Lines().empty()) {
        // The executions are committed: a slip that fails to print leaves them standing.
        try {
            PrintSlipLines(slips.Lines(), false, m_slipOutput);
        } catch (const DbError& e) {
            ShowDetailMessage(windowTitle(), e.text());
        }
    }
    // Shown even when no row failed, as it reports the executed numbers along with the failures.
    TFrmErrMsg result(m_db, executed, failures, this);
    RunModal(&result);
}

void TfrmYJ_Xmzx::TBtn_WKSFClick()
{
    if (selectedRows().size() > 1)
        WKSF_MultiExecClick();
    else
        WKSF_SingleExecClick();
}

void TfrmYJ_Xmzx::WKSF_SingleExecClick()
{
    if (m_list->rowCount() == 0)
        return;
    const MedTechRow row = CurrentRow();
    // Only the doctor who issued the request may charge it, and only below state "2". The states
    // are compared as text, which keeps their order for one-digit codes.
    if (row.KDYS00 != Login().CurEmpNo || row.XMZT00 >= QLatin1String("2")) {
        ShowMsgBox(QStringLiteral("所选择的记录不是本医生开具的或者已经收费过,不能扣费！"), IMessageBoxes::Information);
        return;
    }
    try {
        const bool charged = ChargeWithoutCard(m_db, row.YJDJH0, Login().CurDeptNo, Login().CurEmpNo);
        // A charge the deposit refused is said too: silence would read as success.
        ShowMsgBox(QStringLiteral("对于病人 ") + row.BRXM00 + QStringLiteral(" 的 ") + row.ZLXMJC +
                       (charged ? QStringLiteral(" 扣费成功！") : QStringLiteral(" 扣费不成功！")),
                   IMessageBoxes::Information);
        // Runs after a refused charge as well, so the list shows the request's state as the
        // database has it.
        reloadAt(row.YJDJH0, nextNumber());
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
        ResetPatient();
    }
}

// Charges the selected rows that pass the single charge's test and drops the others without a
// message; if none is left, nothing is asked.
void TfrmYJ_Xmzx::WKSF_MultiExecClick()
{
    std::vector<MedTechRow> chosen;
    for (int r : selectedRows()) {
        const MedTechRow row = rowAt(r);
        if (row.KDYS00 == Login().CurEmpNo && row.XMZT00 < QLatin1String("2"))
            chosen.push_back(row);
    }
    if (chosen.empty())
        return;
    if (!ShowYesNo(MultiExecSummary(chosen), QStringLiteral("询问")))
        return;
    // Each row is charged by its own call, and a refusal or error is shown at once before the next
    // row. Successes get no message here; the reload at the end shows the outcome.
    for (const MedTechRow& row : chosen) {
        try {
            if (!ChargeWithoutCard(m_db, row.YJDJH0, Login().CurDeptNo, Login().CurEmpNo))
                ShowMsgBox(QStringLiteral("对于病人 ") + row.BRXM00 + QStringLiteral(" 的 ") + row.ZLXMJC +
                               QStringLiteral(" 扣费不成功！"),
                           IMessageBoxes::Information);
        } catch (const DbError& e) {
            ShowDetailMessage(windowTitle(), e.text());
        }
    }
    LoadWorkList();
}
