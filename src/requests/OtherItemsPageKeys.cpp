/*
 * Routes keyboard, focus and context-menu events of the page's two grids, and runs the editors
 * laid over cells of the open grid. Events enter through eventFilter. A key press on the open grid
 * goes on to gridKey, which moves the cursor, leaves the key to the grid or opens an editor over
 * the current cell. The editor's result returns through leaveLookup or leaveCheckList, which write
 * it into the cached rows. m_lookupRow joins the two halves: it is set when an editor opens and
 * goes back to -1 when it closes, so a choice lands in the row it was opened for.
 */
#include "requests/OtherItemsPage.h"
#include "requests/ItemScopeFilters.h"
#include "requests/RequestGridMenu.h"
#include "requests/RequestReportWindows.h"
#include "common/DbErrorText.h"
#include "common/EncounterState.h"
#include "common/SharedRoutines.h"
#include "common/VisitRecords.h"
#include "common/WsParams.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "db/Parameter.h"
#include "core/ProgramFolder.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "db/UnitOfWork.h"
#include "core_ui/ModalDialogs.h"
#include "outside/CardReading.h"
#include "outside/OutsideLibraries.h"
#include "print/ReportLayout.h"
#include "print/TemplateDataset.h"
#include "requests/BodyParts.h"
#include "requests/PricingWindows.h"
#include "requests/RequestCancel.h"
#include "requests/RequestLookups.h"
#include "requests/RequestQuote.h"
#include "requests/RequestSaveParts.h"
#include "widgets/DataGrids.h"
#include "widgets/InputControls.h"
#include "widgets/InputEditBDE.h"
#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The other-items page's keys in its grid and the lookups and check list over its cells.

namespace {

// True for a key that may start a lookup: exactly one letter, digit or space, without Ctrl or Alt.
// "a" and "5" qualify, "," does not. A key without text, such as Shift alone, fails the size test
// before at(0) is read.
bool pickKey(const QKeyEvent* e)
{
    if (e->modifiers() & (Qt::AltModifier | Qt::ControlModifier))
        return false;
    const QString t = e->text();
    return t.size() == 1 && (t.at(0).isLetterOrNumber() || t.at(0) == u' ');
}

// The grid columns Enter and Tab pass over (besides hidden ones).
bool passedOver(const QString& field, const QString& lbbh00)
{
    // Built on the first call and kept, because enterNext and tabTo ask again for each column they
    // step over.
    static const QStringList fixed = {QStringLiteral("DW0000"), QStringLiteral("DCBZ00"), QStringLiteral("XMZT00"),
                                      QStringLiteral("YJFZH0"), QStringLiteral("ZJE000"), QStringLiteral("SQZT00")};
    if (fixed.contains(field))
        return true;
    // BBID00 is a stop only in lines whose LBBH00 is "4", so callers must pass the LBBH00 of the
    // line the cursor is moving in.
    if (field == QLatin1String("BBID00"))
        return lbbh00 != QLatin1String("4");
    // The same setting keeps gridKey from opening the department lookup on BMMC, so the cursor
    // does not stop where that lookup would not open.
    if (field == QLatin1String("BMMC"))
        return WsParams.YS_JYJCSSZLZXKS;
    return false;
}

}  // namespace

// ---- the grid's keys ------------------------------------------------------------------------

bool OtherItemsPage::eventFilter(QObject* watched, QEvent* e)
{
    auto* edit = qobject_cast<TInputEditBDE*>(watched);
    // The cell editors are recognised by their parent, the open grid's viewport. The same parent
    // lets openLookup use the cell's rectangle as the editor's geometry without converting
    // coordinates.
    if (edit && edit->parentWidget() == DBgEHYW->viewport()) {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            // Enter takes the choice and Escape drops it. Both keys are swallowed, so the editor's
            // own key handling does not run after leaveLookup has closed it.
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                leaveLookup(edit, true);
                return true;
            }
            if (k->key() == Qt::Key_Escape) {
                leaveLookup(edit, false);
                return true;
            }
        } else if (e->type() == QEvent::FocusOut) {
            auto* f = static_cast<QFocusEvent*>(e);
            // A popup or the editor's own hint list takes the focus without ending the edit.
            // Closing at that moment would take the editor away before a row could be picked from
            // the list. Another loss of focus counts as Enter does.
            if (f->reason() != Qt::PopupFocusReason && !edit->hintWindow()->isVisible())
                leaveLookup(edit, true);
        }
        return QWidget::eventFilter(watched, e);
    }
    if (watched == edtBWMC) {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                leaveCheckList();
                // currentRow() can be negative when no cell is current, hence the fallback to the
                // first row.
                goTo(std::max(currentRow(), 0), QStringLiteral("BBID00"));
                return true;
            }
        } else if (e->type() == QEvent::FocusOut) {
            leaveCheckList();
        }
        return QWidget::eventFilter(watched, e);
    }
    if (watched == DBgEHYW && e->type() == QEvent::FocusIn) {
        // Remembers which of the two grids had the focus last. The command is switched off here
        // and decided anew when the closed grid gets the focus.
        m_closedFocused = false;
        if (m_frame)
            m_frame->SetCommandEnabled(EncounterCommand::TBtnCXCF, false);
    }
    if (watched == DbgEHYZXXM && e->type() == QEvent::FocusIn) {
        m_closedFocused = true;
        if (m_frame && EditFlag() == 0 && m_items->closed().rowCount() > 0) {
            // With YS_brcx set, the command is enabled only if the visit's JZYS00 equals the
            // number of the logged-in employee. Without the setting this comparison has no effect.
            const bool own = m_frame->Visit().CurGhxx.JZYS00.trimmed() == QString::number(Login().CurEmpNo);
            m_frame->SetCommandEnabled(EncounterCommand::TBtnCXCF, !WsParams.YS_brcx || own);
        }
    }
    // The event can arrive at a grid or at its viewport, so both are matched. The menu is built
    // afresh each time, because its entries depend on the grid, the row, the edit state and the
    // settings.
    if ((watched == DBgEHYW || watched == DbgEHYZXXM || watched == DBgEHYW->viewport() ||
         watched == DbgEHYZXXM->viewport()) &&
        e->type() == QEvent::ContextMenu) {
        const bool closed = watched == DbgEHYZXXM || watched == DbgEHYZXXM->viewport();
        PMenuYj->clear();
        m_commonItems->Prepare(m_settings.hideCommonDiagnosisMenus);
        PMenuYj->addActions({m_commonItems->personal, m_commonItems->department});
        // Offered only outside an edit, for a line with an item id, and when the layout file is
        // there. With no current cell, row 0 is judged, the same row pZLSQDDYClick falls back to.
        if (!closed && EditFlag() == 0 && m_items->open().rowCount() > 0 &&
            QFileInfo::exists(ProgramFile(QStringLiteral("诊疗申请单.fr3"))) &&
            !m_items->text(std::max(DBgEHYW->currentIndex().row(), 0), "ZLXMID").trimmed().isEmpty())
            PMenuYj->addAction(QStringLiteral("诊疗申请单打印"), this, &OtherItemsPage::pZLSQDDYClick)
                ->setObjectName(QStringLiteral("pZLSQDDY"));
        if (!closed && m_items->open().rowCount() > 0) {
            PMenuYj->addAction(QStringLiteral("诊疗申请单估价"), this, &OtherItemsPage::PricingClick);
            PMenuYj->addAction(QStringLiteral("诊疗申请单明细维护"), this, &OtherItemsPage::DetailItemsClick);
        }
        // The entry appears only if the line's KDYS00 is the logged-in employee's own number.
        if (closed && WsParams.YS_YSXMSQD && m_items->closed().rowCount() > 0 &&
            m_items->closedText(std::max(DbgEHYZXXM->currentIndex().row(), 0), "KDYS00") ==
                QString::number(Login().CurEmpNo))
            PMenuYj->addAction(QStringLiteral("浏览申请单"), this, &OtherItemsPage::MYllsqdClick);
        // The open grid's execution is offered for a line the login department carries out
        // (charged, or priced under registration class "1"); the closed grid's always.
        const int openRow = currentRow();
        if (EditFlag() == 0 && closed && m_items->closed().rowCount() > 0)
            PMenuYj->addAction(QStringLiteral("执行诊疗申请"), this, &OtherItemsPage::MYwzxClick);
        if (EditFlag() == 0 && !closed && openRow >= 0 && OwnExecutionOffered(menuLine(false, openRow), CurrentVisit()))
            PMenuYj->addAction(QStringLiteral("执行诊疗申请"), this, &OtherItemsPage::MYjZxClick);
        const int closedRow = DbgEHYZXXM->currentIndex().row();
        if (closed && closedRow >= 0 && menuLine(true, closedRow).reported()) {
            // The number is copied into the handlers. popup() returns at once, so an entry runs
            // after this function has ended, when its locals are gone and another row may be
            // current.
            const QString number = menuLine(true, closedRow).YJDJH0;
            PMenuYj->addAction(QStringLiteral("图文报告"), this, [this, number] {
                reportAction(
                    [&] { OpenRequestImages(m_frame->Session(), CurrentVisit(), number, QStringLiteral("0")); });
            });
            PMenuYj->addAction(QStringLiteral("文字报告"), this, [this, number] {
                reportAction([&] { OpenRequestTextReport(m_frame->Session(), number, this); });
            });
            PMenuYj->addAction(QStringLiteral("图象浏览"), this, [this, number] {
                reportAction(
                    [&] { OpenRequestImages(m_frame->Session(), CurrentVisit(), number, QStringLiteral("1")); });
            });
        }
        if (EditFlag() == 0)
            PMenuYj->addAction(QStringLiteral("执行本科室项目"), this, &OtherItemsPage::N_ZXBKSXMClick);
        PMenuYj->addAction(QStringLiteral("检查治疗预约"), this, [this] { OpenExamAppointment(CurrentVisit()); });
        // The item id comes from the grid that was clicked. Without a current row it stays empty
        // and the entry below is left out.
        const QString item = closed ? (closedRow >= 0 ? menuLine(true, closedRow).ZLXMID : QString())
                                    : (openRow >= 0 ? menuLine(false, openRow).ZLXMID : QString());
        if (!item.isEmpty())
            PMenuYj->addAction(QStringLiteral("院内字典知识库"), this,
                               [this, item] { OpenItemKnowledgeBase(m_frame->Session(), item); });
        PMenuYj->popup(static_cast<QContextMenuEvent*>(e)->globalPos());
        return true;
    }
    // gridKey's answer is the filter's answer: true swallows the key, false lets the grid handle
    // it as usual.
    if (watched == DBgEHYW && e->type() == QEvent::KeyPress)
        return gridKey(static_cast<QKeyEvent*>(e));
    return QWidget::eventFilter(watched, e);
}

void OtherItemsPage::pZLSQDDYClick()
{
    // The file is opened again although the menu entry already tested for it, since it can vanish
    // or prove unreadable in between. The load is tried before the row is looked at, so a layout
    // problem is reported even when there is nothing to print.
    QFile file(ProgramFile(QStringLiteral("诊疗申请单.fr3")));
    ReportEngine report;
    if (!file.open(QIODevice::ReadOnly) || !report.LoadFromStream(file.readAll(), QStringLiteral("诊疗申请单"))) {
        MessageBoxes().msgBox(QStringLiteral("”诊疗申请单“模板文件不存在，请和管理员联系！"), IMessageBoxes::Plain,
                              ApplicationTitle());
        return;
    }
    const int row = DBgEHYW->currentIndex().isValid() ? DBgEHYW->currentIndex().row() : 0;
    // Catches the empty grid, where the fallback row 0 does not exist.
    if (row >= m_items->open().rowCount())
        return;
    const QString number = m_items->text(row, "YJDJH0").trimmed();
    // A line without a request number has nothing to query by, so the method ends without a
    // message.
    if (number.isEmpty() || !m_frame)
        return;
    // Any failure on the way leaves the form unprinted without a word, as a slip would.
    try {
        // Held by a shared pointer because the same data is set as both the main and the title
        // dataset.
        auto data = std::make_shared<TemplateDataset>();
        data->open(m_frame->Session(), QStringLiteral("select * from VW_YS_GETJCSSZLXX where YJDJH0=?"), {number});
        if (data->totalRowCount() == 0)
            return;
        // The layout takes the request's columns by name, as texts of the form.
        report.SetDataset(ReportEngine::MainDatasetName(), data);
        report.SetDataset(ReportEngine::TitleDatasetName(), data);
        report.ShowReport(window());
    } catch (const DbError&) {
    }
}

bool OtherItemsPage::gridKey(QKeyEvent* e)
{
    // Outside an edit the grid keeps its normal key handling. During one, the order below matters:
    // Enter and Tab are handled before the line is tested for changes, so the user can still walk
    // through lines that may not be edited.
    if (EditFlag() == 0)
        return false;
    const int row = currentRow();
    const QString field = currentField();
    const int key = e->key();
    // Swallowed, so the grid does nothing with Insert during an edit.
    if (key == Qt::Key_Insert)
        return true;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        enterNext();
        return true;
    }
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        // Qt usually reports Shift+Tab as Backtab; the Shift test covers a Tab key that arrives
        // with the modifier instead.
        tabTo(key == Qt::Key_Backtab || (e->modifiers() & Qt::ShiftModifier));
        return true;
    }
    // Keys without printable text, such as the arrows, are left to the grid, and so are keys
    // pressed while no row is current. Delete is the exception and is swallowed.
    if (row < 0 || e->text().isEmpty() || !e->text().at(0).isPrint())
        return key == Qt::Key_Delete;
    // From here on the key would change the line. If either test refuses, the key is swallowed and
    // the cell stays as it is. The test on the cached row comes first, before the one that takes
    // the database session.
    if (!m_items->LineEditable(row, Login().CurEmpNo))
        return true;
    if (!CheckRequestChangeAllowed(m_frame->Session(), m_items->text(row, "YJDJH0"), 1))
        return true;
    const QChar c = e->text().at(0);
    if (field == QLatin1String("ZLXMJC")) {
        // The typed character becomes the lookup's start text, so the first letter of a search is
        // not lost.
        if (pickKey(e))
            openLookup(IptEdtZLXMMC, e->text());
        return true;
    }
    if (field == QLatin1String("BWMC00")) {
        // Space opens one of three editors: "Y" the list with tick boxes, "M" the separate window,
        // another value the lookup. Other printable keys are swallowed, so this cell is not typed
        // into directly.
        const QString mode = WsParams.YS_JCJYSRSFYXDX.trimmed();
        if (c == u' ') {
            if (mode == QLatin1String("Y"))
                openCheckList();
            else if (mode == QLatin1String("M"))
                ShowBodyPartChoiceWindow();
            else
                openLookup(IptEdtBWMC, QString());
        }
        return true;
    }
    if (field == QLatin1String("SL0000")) {
        // Only digits and the point get through. QuantityKeyAllowed must be asked before the key
        // reaches the grid, because returning false below lets the grid start its own editing with
        // it.
        if (!(c.isDigit() || c == u'.'))
            return true;
        if (!m_items->QuantityKeyAllowed(row, c)) {
            ShowWarning(OtherItems::OnceADayQuantityRefusal());
            return true;
        }
        return false;
    }
    if (field == QLatin1String("ZDMC00")) {
        if (c == u' ')
            openLookup(IptEdtXMZDMC, QString());
        return true;
    }
    if (field == QLatin1String("ZSDYMC")) {
        // With free text on, "a" is typed into the cell and only a space opens the lookup, with no
        // start text. With it off, "a" opens the lookup with "a" already entered.
        const bool freeText = WsParams.ExamFreeTextEntry;
        if (freeText && c != u' ')
            return false;
        if (pickKey(e))
            openLookup(IptEdtZS, freeText ? QString() : e->text());
        return true;
    }
    if (field == QLatin1String("TSBSMC")) {
        if (pickKey(e))
            openLookup(IptEdtTSBS, e->text());
        return true;
    }
    if (field == QLatin1String("BMMC")) {
        if (pickKey(e) && !WsParams.YS_JYJCSSZLZXKS)
            openLookup(IptEdtYJKS, e->text());
        return true;
    }
    if (field == QLatin1String("MC0000")) {
        if (c == u' ')
            openLookup(InputEditBDE1, QString());
        return true;
    }
    return false;
}

void OtherItemsPage::enterNext()
{
    // Enter moves to the next stop within the line. Past the last stop it checks the lines and
    // then starts a new request, with a detour through the detail window for items that have
    // several details.
    const QModelIndex cur = DBgEHYW->currentIndex();
    if (!cur.isValid())
        return;
    const CachedRowsModel& m = m_items->open();
    auto col = [&](const char* f) { return m.columnOf(QString::fromLatin1(f)); };
    const int here = cur.column();
    int next = here + 1;
    // From the quantity the cursor jumps straight to ZDMC00, whatever columns lie between.
    if (here == col("SL0000"))
        next = col("ZDMC00");
    // These redirections look only at the column chosen so far. They come before the skipping
    // loop, so a column reached by skipping is not redirected again.
    if (WsParams.YS_QYXMZSBS == YesNoM::No) {
        if (next == col("ZSDYMC"))
            next = col("BMMC");
        if (next == col("DCBZ00"))
            next = col("BZ0000");
    }
    // While MC0000 is shown it is visited in place of JZBZ00.
    if (next == col("JZBZ00") && !DBgEHYW->isColumnHidden(col("MC0000")))
        next = col("MC0000");
    const QString lab = m_items->text(cur.row(), "LBBH00");
    // The bound is tested first because the field is read by index. If no further stop exists,
    // next ends equal to the column count and the line counts as finished.
    while (next < m.columnCount() && (DBgEHYW->isColumnHidden(next) || passedOver(m.columns().at(next).field, lab)))
        ++next;
    // Decides whether the line goes on. Suppose MC0000 is column 12 and BZ0000 column 15: a next
    // of 12 is entered, and so is 15 when coming from 12, but a next of 13 or 16 ends the line.
    if (next <= col("MC0000") ||
        (next < m.columnCount() && m.columns().at(next).field == QLatin1String("BZ0000") && here < col("BZ0000"))) {
        DBgEHYW->setCurrentIndex(m.index(cur.row(), next));
        return;
    }
    // The line is finished, so the request must pass its checks before another begins. A problem
    // names its row and field; the cursor goes there and no new request is started.
    const RequestLineProblem problem = m_items->CheckRequestGridLines(CurrentVisit());
    if (!problem.message.isEmpty()) {
        ShowWarning(problem.message);
        goTo(problem.row, problem.field);
        return;
    }
    // saveVisit is a callback that may be unset, so it is tested before use.
    if (WsParams.MZYS_ZLDSFXZMX && saveVisit && currentRow() >= 0) {
        const QString item = m_items->text(currentRow(), "ZLXMID");
        const QString details = SelectOneValue(
            m_frame->Session(), QStringLiteral("select count(*) from VW_YS_YWMXXM where SJXMID=?"), {item});
        // Only an item with at least two rows in the view gets the detail window. A count that
        // comes back empty converts to 0 and goes straight on to a new request.
        if (details.toInt() >= 2) {
            const QString number = m_items->Number(currentRow());
            // Number and flag are read before the save, because the state wanted further down is
            // the one the user was in when pressing Enter.
            const int flag = EditFlag();
            // If the save fails, the method stops here; the detail window is not opened and the
            // current edit is not replaced by a new request.
            if (!saveVisit())
                return;
            TfrmYJ_Ywmx window(m_frame->Session(), number, this);
            RunModal(&window);
            reloadOn(number);
            // A flag of 1 goes back to editing the reloaded request; another value begins a new
            // one.
            if (flag == 1)
                BeginOtherItemsEdit();
            else
                NewOtherItemsRequest();
            return;
        }
    }
    NewOtherItemsRequest();
}

void OtherItemsPage::tabTo(bool back)
{
    const QModelIndex cur = DBgEHYW->currentIndex();
    if (!cur.isValid())
        return;
    const CachedRowsModel& m = m_items->open();
    int row = cur.row(), col = cur.column();
    // The guard ends the search when no column qualifies. A grid of 20 columns and 3 rows allows
    // 80 steps, more than one full pass.
    for (int guard = 0; guard < m.columnCount() * (m.rowCount() + 1); ++guard) {
        col += back ? -1 : 1;
        // Running off the end of a row continues in the next one: with 3 columns, Tab from row 0,
        // column 2 tries row 1, column 0. In the last row the row number stays, so Tab goes round
        // within it. Going back mirrors this at row 0.
        if (col >= m.columnCount()) {
            col = 0;
            row = row + 1 < m.rowCount() ? row + 1 : row;
        } else if (col < 0) {
            col = m.columnCount() - 1;
            row = row > 0 ? row - 1 : row;
        }
        // LBBH00 is read from the row being entered, since BBID00 can be a stop in one line and
        // not in the next.
        if (!DBgEHYW->isColumnHidden(col) && !passedOver(m.columns().at(col).field, m_items->text(row, "LBBH00"))) {
            DBgEHYW->setCurrentIndex(m.index(row, col));
            return;
        }
    }
}

// ---- the lookups over the cells ---------------------------------------------------------------

void OtherItemsPage::openLookup(TInputEditBDE* edit, const QString& typed)
{
    const int row = currentRow();
    if (row < 0)
        return;
    // Kept because a click on another cell can end the edit; leaveLookup then still writes to the
    // row the editor was opened for.
    m_lookupRow = row;
    const RequestVisit visit = CurrentVisit();
    const QString item = m_items->text(row, "ZLXMID");
    // The options are changed in a copy and handed over only after the try block, so a failed
    // database call leaves the editor's present options in force and the editor closed.
    TQueryOption o = edit->QueryOption();
    try {
        if (edit == IptEdtBWMC) {
            const QString category = m_items->text(row, "JCLBID");
            // A blank or "0" category lists without a filter. Category "5" lists the rows of
            // category 0 together with those of 5.
            const bool all = category.isEmpty() || category == QLatin1String("0");
            o.FilterStr = all ? QString() : QStringLiteral(" JCLBID=0 or JCLBID=?");
            o.FilterValues = all ? QVariantList() : QVariantList{category};
        } else if (edit == IptEdtYJKS) {
            const LookupSource s = m_items->DepartmentLookup(item, visit);
            // Here the table changes along with the filter and the order, because the source
            // depends on the item and the visit.
            o.TableName = s.table;
            o.FilterStr = s.filter;
            o.FilterValues = s.values;
            edit->OrderField = s.order;
        } else if (edit == IptEdtZS || edit == IptEdtTSBS) {
            const LookupSource s = m_items->PhraseLookup(item, visit, edit == IptEdtTSBS);
            o.FilterStr = s.filter;
            o.FilterValues = s.values;
        }
    } catch (const DbError& e) {
        ShowDBError(QString(), e);
        return;
    }
    edit->setQueryOption(o);
    // An earlier choice has to go, or leaving without a pick would write it into this row.
    edit->SelectedValues.clear();
    const QRect cell = DBgEHYW->visualRect(DBgEHYW->currentIndex());
    // Narrow cells get an editor of at least 120 pixels: a cell of 80 gives 120, one of 200 gives
    // 203.
    edit->setGeometry(cell.x(), cell.y(), std::max(cell.width() + 3, 120), cell.height());
    edit->show();
    edit->raise();
    edit->setText(typed);
    edit->setFocus(Qt::OtherFocusReason);
}

void OtherItemsPage::leaveLookup(TInputEditBDE* edit, bool choose)
{
    // Closing the editor moves the focus, and the resulting FocusOut calls this method again
    // through eventFilter. The visibility test ends that second call.
    if (!edit->isVisible())
        return;
    const int row = m_lookupRow;
    const QStringList chosen = edit->SelectedValues;
    const bool empty = edit->text().trimmed().isEmpty();
    // The row is checked against the present row count, as the rows may have changed while the
    // editor was open.
    if (choose && row >= 0 && row < m_items->open().rowCount()) {
        // A choice counts only while the editor still shows text. Text typed without picking a row
        // matches neither branch, so the editor closes and the cell keeps its old value.
        if (!chosen.isEmpty() && !empty) {
            if (edit == IptEdtZLXMMC) {
                // The indexes are positions in the chosen lookup row and the order is that of
                // ItemPick's fields, so a change to either list must be carried over here. value()
                // yields an empty text for a missing column.
                ItemPick pick{chosen.value(1), chosen.value(0),  chosen.value(2),
                              chosen.value(7), chosen.value(13), chosen.value(14)};
                try {
                    const OtherItems::ChooseOutcome out = m_items->ChooseItem(
                        row, pick, CurrentVisit(), EcmbQtTsbz->currentValue(),
                        EcmbQtTsbz->currentValue().isEmpty() ? QString() : EcmbQtTsbz->currentText());
                    // The refused item leaves the editor open, emptied and focused for another
                    // try. Returning here skips the closing steps, so m_lookupRow still names the
                    // row.
                    if (out.result == OtherItems::ChooseResult::OnceADayRefused) {
                        ShowWarning(QStringLiteral("该项目病人一天只能收一次费用，不能再增加，请重新输入！"));
                        edit->clear();
                        edit->SelectedValues.clear();
                        edit->setFocus(Qt::OtherFocusReason);
                        return;
                    }
                    if (!out.notice.isEmpty())
                        ShowInfo(out.notice);
                } catch (const DbError& e) {
                    ShowDBError(QString(), e);
                }
            } else {
                takeLookupChoice(edit, row, chosen);
            }
        } else if (empty) {
            // An editor left empty clears what it stands for.
            if (edit == IptEdtXMZDMC) {
                // Text and id are cleared together, so no id is left behind without its name. The
                // editors not named in this branch leave their cells unchanged when empty.
                m_items->open().setValue(row, QStringLiteral("ZDMC00"), QString());
                m_items->open().setValue(row, QStringLiteral("ZDID00"), QString());
            } else if (edit == InputEditBDE1) {
                m_items->open().setValue(row, QStringLiteral("MC0000"), QString());
                m_items->open().setValue(row, QStringLiteral("BH0000"), QString());
            }
        }
    }
    m_lookupRow = -1;
    edit->hide();
    edit->clear();
    edit->SelectedValues.clear();
    showCurrentLine();
    DBgEHYW->setFocus(Qt::OtherFocusReason);
}

void OtherItemsPage::takeLookupChoice(TInputEditBDE* edit, int row, const QStringList& values)
{
    CachedRowsModel& m = m_items->open();
    if (edit == IptEdtBWMC) {
        // Body parts accumulate: the new name and code are added to the lists already in the line,
        // both in step. The other lookups replace the old value.
        m.setValue(row, QStringLiteral("BWMC00"), AppendListEntry(m_items->text(row, "BWMC00"), values.value(0)));
        m.setValue(row, QStringLiteral("BWBH00"), AppendListEntry(m_items->text(row, "BWBH00"), values.value(1)));
    } else if (edit == IptEdtXMZDMC) {
        m.setValue(row, QStringLiteral("ZDMC00"), values.value(0).trimmed());
        m.setValue(row, QStringLiteral("ZDID00"), values.value(1).trimmed());
    } else if (edit == IptEdtYJKS) {
        m.setValue(row, QStringLiteral("BMMC"), values.value(0).trimmed());
        m.setValue(row, QStringLiteral("YJKSBH"), values.value(1).trimmed());
    } else if (edit == IptEdtZS) {
        // This lookup and the next write only a text, with no id beside it.
        m.setValue(row, QStringLiteral("ZSDYMC"), values.value(0).trimmed());
    } else if (edit == IptEdtTSBS) {
        m.setValue(row, QStringLiteral("TSBSMC"), values.value(0).trimmed());
    } else if (edit == InputEditBDE1) {
        m.setValue(row, QStringLiteral("MC0000"), values.value(0).trimmed());
        m.setValue(row, QStringLiteral("BH0000"), values.value(1).trimmed());
    }
}

void OtherItemsPage::openCheckList()
{
    const int row = currentRow();
    if (row < 0)
        return;
    m_lookupRow = row;
    edtBWMC->clear();
    try {
        // The phrases depend on the line's exam category, so the list is filled anew on each
        // opening, with no box ticked whatever the cell already holds.
        for (const QString& phrase : BodyPartPhrases(m_frame->Session(), m_items->text(row, "JCLBID"))) {
            auto* item = new QListWidgetItem(phrase, edtBWMC);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
            // Qt draws a tick box only once a check state is set; the flag alone does not show
            // one.
            item->setCheckState(Qt::Unchecked);
        }
    } catch (const DbError& e) {
        ShowDBError(QString(), e);
        return;
    }
    const QRect cell = DBgEHYW->visualRect(DBgEHYW->currentIndex());
    // Six cells high but at least 120 pixels: a cell height of 18 gives 120, one of 24 gives 144.
    edtBWMC->setGeometry(cell.x(), cell.y(), cell.width() + 3, std::max(120, cell.height() * 6));
    edtBWMC->show();
    edtBWMC->raise();
    edtBWMC->setFocus(Qt::OtherFocusReason);
}

void OtherItemsPage::leaveCheckList()
{
    // Enter closes the list, and the loss of focus that follows calls this again; the second call
    // ends here.
    if (!edtBWMC->isVisible())
        return;
    QStringList ticked;
    // The ticks must be read before clear() below, which deletes the items.
    for (int i = 0; i < edtBWMC->count(); ++i)
        if (edtBWMC->item(i)->checkState() == Qt::Checked)
            ticked << edtBWMC->item(i)->text();
    const int row = m_lookupRow;
    m_lookupRow = -1;
    const QString value = CheckListValue(CheckListText(ticked));
    // The ticked phrases replace the cell's text, and an empty value leaves it alone. The edit
    // state is tested again because the edit may have ended while the list was open.
    if (EditFlag() != 0 && row >= 0 && row < m_items->open().rowCount() && !value.isEmpty())
        m_items->open().setValue(row, QStringLiteral("BWMC00"), value);
    edtBWMC->clear();
    edtBWMC->hide();
}

void OtherItemsPage::ShowBodyPartChoiceWindow()
{
    const int row = currentRow();
    if (row < 0)
        return;
    TFrmYS_BWXZ window(m_frame->Session(), this);
    window.ExamCategoryId = m_items->text(row, "JCLBID");
    window.BodyPartCodes = m_items->text(row, "BWBH00");
    // Preset, so a window closed without setting "1" leaves the line as it was.
    window.ResultFlag = QStringLiteral("0");
    RunModal(&window);
    if (window.ResultFlag != QLatin1String("1"))
        return;
    // Names and codes are replaced as a pair, not appended as in takeLookupChoice, because the
    // window was given the line's present codes to start from.
    m_items->open().setValue(row, QStringLiteral("BWMC00"), window.BodyPartNames);
    m_items->open().setValue(row, QStringLiteral("BWBH00"), window.BodyPartCodes);
}
