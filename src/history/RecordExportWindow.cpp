/*
 * Turns the history window into the export window: the user ticks visits and writes them as single
 * record files or as one spreadsheet, or converts stored rich texts in a batch from a floating
 * panel. The export buttons run through one wrapper that turns exceptions into messages. Both
 * exports choose a folder first, walk the grid rows in order and finish in the same clean-up,
 * which clears the ticks and returns to the visit that was current. The batch keeps the window
 * responsive by handling events between records, so its handlers rely on a running flag and a stop
 * flag.
 */
#include "common/DbErrorText.h"
#include "core_ui/LongRun.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"
#include "db/SqlRoutines.h"
#include "core_ui/ModalDialogs.h"
#include "history/HistoryControls.h"
#include "history/HistoryWindows.h"
#include "history/RecordExport.h"
#include "history/VisitRecordTab.h"
#include "print/TF1Book.h"
#include "widgets/DataGrids.h"
#include "widgets/RtfCodec.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QBoxLayout>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>

namespace {

// The layout in the search panel that holds the widget, searched through the nested ones.
QBoxLayout* rxBoxHolding(QLayout* layout, QWidget* w)
{
    // Items that are widgets or spacers give a null layout, so this test is what ends the
    // recursion for them.
    if (!layout)
        return nullptr;
    // indexOf finds only direct members of a layout. If the holder is no box layout the cast gives
    // null, and the callers then leave their buttons out of a row.
    if (layout->indexOf(w) >= 0)
        return qobject_cast<QBoxLayout*>(layout);
    for (int i = 0; i < layout->count(); ++i)
        if (QBoxLayout* found = rxBoxHolding(layout->itemAt(i)->layout(), w))
            return found;
    return nullptr;
}

QPushButton* rxButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

}  // namespace

TfrmYS_MZBLDC::TfrmYS_MZBLDC(DbSession& db, QWidget* parent) : HistoryWindow(db, HistoryMember::Export, parent)
{
    ui.BtnPrint1->setToolTip(QStringLiteral("请注意，没有写病历的病人不能导出"));
    exportUi.btnAllSelect = rxButton(ui.Panel1, "btnAllSelect", QStringLiteral("全选(&A)"));
    exportUi.btnAllNotSelect = rxButton(ui.Panel1, "btnAllNotSelect", QStringLiteral("全不选(&N)"));
    exportUi.btnExportExcel = rxButton(ui.Panel1, "btnExportExcel", QStringLiteral("导出Excel"));
    if (QBoxLayout* row = rxBoxHolding(ui.Panel1->layout(), ui.BtnPrint1)) {
        const int at = row->indexOf(ui.BtnPrint1);
        // The order of these inserts matters, since each one shifts what follows. With the print
        // button at 3, the spreadsheet button goes to 4. Then "none" goes to 3 and "all" goes to 3
        // in front of it, which gives: all, none, print, spreadsheet.
        row->insertWidget(at + 1, exportUi.btnExportExcel);
        row->insertWidget(at, exportUi.btnAllNotSelect);
        row->insertWidget(at, exportUi.btnAllSelect);
    }
    // The frame's print of the list gives way to the export.
    disconnect(ui.BtnPrint1, &QPushButton::clicked, this, nullptr);
    // Runs a button's step and keeps its exceptions out of Qt's event loop. SilentAbort ends the
    // step without a message, a DbError gets the database error box, and other standard exceptions
    // show their text, read as UTF-8.
    const auto run = [this](void (TfrmYS_MZBLDC::*step)()) {
        try {
            (this->*step)();
        } catch (const SilentAbort&) {
        } catch (const DbError& e) {
            ShowDBError(windowTitle(), e);
        } catch (const std::exception& e) {
            ShowError(QString::fromUtf8(e.what()));
        }
    };
    exportUi.btnBLZHWB = rxButton(ui.Panel1, "btnBLZHWB", QStringLiteral("批量转文本"));
    if (QBoxLayout* row = rxBoxHolding(ui.Panel1->layout(), exportUi.btnExportExcel))
        row->insertWidget(row->indexOf(exportUi.btnExportExcel) + 1, exportUi.btnBLZHWB);
    // The panel is a child of the window but is put into no layout here, so it floats over the
    // other controls. ShowBatchPanel gives it its place.
    exportUi.pnlPLZWB = new QFrame(this);
    exportUi.pnlPLZWB->setObjectName(QStringLiteral("pnlPLZWB"));
    exportUi.pnlPLZWB->setFrameShape(QFrame::Panel);
    exportUi.pnlPLZWB->setFrameShadow(QFrame::Raised);
    exportUi.pnlPLZWB->setAutoFillBackground(true);
    {
        auto* box = new QVBoxLayout(exportUi.pnlPLZWB);
        auto* title = new QLabel(QStringLiteral("BLOB批量转文本"), exportUi.pnlPLZWB);
        title->setAlignment(Qt::AlignCenter);
        box->addWidget(title);
        auto* dates = new QHBoxLayout;
        dates->addWidget(new QLabel(QStringLiteral("操作日期"), exportUi.pnlPLZWB));
        exportUi.dtp_From = new QDateEdit(exportUi.pnlPLZWB);
        exportUi.dtp_From->setObjectName(QStringLiteral("dtp_From"));
        exportUi.dtp_End = new QDateEdit(exportUi.pnlPLZWB);
        exportUi.dtp_End->setObjectName(QStringLiteral("dtp_End"));
        for (QDateEdit* d : {exportUi.dtp_From, exportUi.dtp_End}) {
            d->setCalendarPopup(true);
            d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
            // Both ends start at the server's date, so an unchanged range covers that one day.
            d->setDate(ServerNow().date());
        }
        dates->addWidget(exportUi.dtp_From);
        dates->addWidget(new QLabel(QStringLiteral("~"), exportUi.pnlPLZWB));
        dates->addWidget(exportUi.dtp_End);
        box->addLayout(dates);
        auto* note = new QLabel(QStringLiteral("友情提示：处理过程中不许有任何操作"), exportUi.pnlPLZWB);
        note->setStyleSheet(QStringLiteral("color: red"));
        box->addWidget(note);
        exportUi.pbBatch = new QProgressBar(exportUi.pnlPLZWB);
        exportUi.pbBatch->setObjectName(QStringLiteral("pbBatch"));
        exportUi.pbBatch->hide();
        box->addWidget(exportUi.pbBatch);
        auto* buttons = new QHBoxLayout;
        exportUi.btnOkPLZH = rxButton(exportUi.pnlPLZWB, "btnOkPLZH", QStringLiteral("开始"));
        exportUi.btnStopZH = rxButton(exportUi.pnlPLZWB, "btnStopZH", QStringLiteral("停止"));
        exportUi.btnCancelPLZH = rxButton(exportUi.pnlPLZWB, "btnCancelPLZH", QStringLiteral("取消"));
        buttons->addWidget(exportUi.btnOkPLZH);
        buttons->addWidget(exportUi.btnStopZH);
        buttons->addWidget(exportUi.btnCancelPLZH);
        box->addLayout(buttons);
    }
    exportUi.pnlPLZWB->adjustSize();
    exportUi.pnlPLZWB->hide();
    // Lets eventFilter see the panel's mouse events, which is how the user drags it.
    exportUi.pnlPLZWB->installEventFilter(this);
    SetBatchButtons(true);
    connect(exportUi.btnBLZHWB, &QPushButton::clicked, this, [this] { btnBLZHWBClick(); });
    connect(exportUi.btnOkPLZH, &QPushButton::clicked, this, [this] { btnOkPLZHClick(); });
    connect(exportUi.btnStopZH, &QPushButton::clicked, this, [this] { btnStopZHClick(); });
    connect(exportUi.btnCancelPLZH, &QPushButton::clicked, this, [this] { btnCancelPLZHClick(); });
    // This must come after the disconnect above, which drops every connection from this button's
    // click to the window and would drop this one too.
    connect(ui.BtnPrint1, &QPushButton::clicked, this, [run] { run(&TfrmYS_MZBLDC::ExportRecordsClick); });
    connect(exportUi.btnAllSelect, &QPushButton::clicked, this, [run] { run(&TfrmYS_MZBLDC::btnAllSelectClick); });
    connect(exportUi.btnAllNotSelect, &QPushButton::clicked, this,
            [run] { run(&TfrmYS_MZBLDC::btnAllNotSelectClick); });
    connect(exportUi.btnExportExcel, &QPushButton::clicked, this, [run] { run(&TfrmYS_MZBLDC::btnExportExcelClick); });
}

bool TfrmYS_MZBLDC::ticked(int row) const
{
    return CellText(GridRowValue(ui.DBGridEhGH, row, QStringLiteral("xz0000"))) == QStringLiteral("Y");
}

void TfrmYS_MZBLDC::setTicks(bool on)
{
    QAbstractItemModel* m = ui.DBGridEhGH->model();
    int column = -1;
    // The tick column is looked up by its field name, ignoring case, so its position in the grid
    // does not matter. A grid without it is left as it is.
    for (int c = 0; c < m->columnCount(); ++c)
        if (GridFieldName(ui.DBGridEhGH, c).compare(QStringLiteral("xz0000"), Qt::CaseInsensitive) == 0)
            column = c;
    if (column < 0)
        return;
    // Only rows whose tick differs are written, which spares the model needless changes.
    for (int r = 0; r < m->rowCount(); ++r)
        if (ticked(r) != on)
            m->setData(m->index(r, column), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

void TfrmYS_MZBLDC::btnAllSelectClick()
{
    if (!QueryGh.Active() || QueryGh.IsEmpty())
        return;
    // Ticks change no visit: the record tab is not reloaded row by row.
    HoldVisitLoads(true);
    // The guard lifts the hold on every way out, also when setting a tick throws.
    const auto release = qScopeGuard([this] { HoldVisitLoads(false); });
    setTicks(true);
}

void TfrmYS_MZBLDC::btnAllNotSelectClick()
{
    if (!QueryGh.Active() || QueryGh.IsEmpty())
        return;
    HoldVisitLoads(true);
    const auto release = qScopeGuard([this] { HoldVisitLoads(false); });
    setTicks(false);
}

QString TfrmYS_MZBLDC::chooseFolder(const QString& caption)
{
    QFileDialog dialog(this, caption);
    dialog.setObjectName(QStringLiteral("ExportFolderDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // An empty result means that no folder was chosen, and both exports then end before changing
    // anything.
    if (RunModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first().trimmed();
}

// The common end of both exports, run from their scope guards and so also after a stop or a
// failure. It receives the visit's GHID00 instead of a row number and looks the row up again.
void TfrmYS_MZBLDC::endExport(const QString& visit)
{
    HoldVisitLoads(true);
    ui.PgConCF->setCurrentWidget(ui.TSGhxx);
    setTicks(false);
    int back = -1;
    for (int r = 0; r < GridRowCount(ui.DBGridEhGH); ++r)
        if (CellText(GridRowValue(ui.DBGridEhGH, r, QStringLiteral("GHID00"))) == visit)
            back = r;
    // The hold is lifted before the row changes, so that the return to the visit is not held back
    // like the tick changes were. If that row is already current, no change is made.
    HoldVisitLoads(false);
    if (back >= 0 && back != GridCurrentRow(ui.DBGridEhGH))
        SetGridCurrentRow(ui.DBGridEhGH, back);
}

void TfrmYS_MZBLDC::ExportRecordsClick()
{
    if (!QueryGh.Active() || QueryGh.IsEmpty())
        return;
    bool any = false;
    for (int r = 0; r < GridRowCount(ui.DBGridEhGH); ++r)
        any = any || ticked(r);
    if (!any)
        return;
    // The files go where the user says, never beside the program.
    const QString folder = chooseFolder(QStringLiteral("导出病历"));
    if (folder.isEmpty())
        return;
    // Taken before the loop shows other visits' records, so that endExport knows where the user
    // was.
    const QString current =
        CellText(GridRowValue(ui.DBGridEhGH, GridCurrentRow(ui.DBGridEhGH), QStringLiteral("GHID00")));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Set up only after the early returns above, so a cancelled folder choice keeps the user's
    // ticks.
    const auto restore = qScopeGuard([this, current] {
        endExport(current);
        QApplication::restoreOverrideCursor();
    });
    DbSession& db = m_db;
    VisitRecordTab* record = ui.tsJBXX;
    // Counted in advance, as the progress texts give the total from the first file on.
    int tickedRows = 0;
    for (int r = 0; r < GridRowCount(ui.DBGridEhGH); ++r)
        tickedRows += ticked(r) ? 1 : 0;
    // Each file is written with its log row in one piece of work: the user may stop
    // between two of them, and what was written stays.
    LongRun run(this, QStringLiteral("导出病历"), tickedRows);
    // Counts files and not visited rows: of five ticked visits, one without record text, four are
    // written, and the message after a stop names this number.
    int written = 0;
    for (int r = 0; r < GridRowCount(ui.DBGridEhGH); ++r) {
        if (!ticked(r))
            continue;
        if (!run.Next(QStringLiteral("正在导出第%1份病历，共%2份……").arg(run.Done() + 1).arg(tickedRows))) {
            ShowInfo(QStringLiteral("导出病历已停止：已导出%1份病历。").arg(written));
            return;
        }
        // Puts the row's record into the record tab, whose text is then tested and exported. The
        // export thus takes its text from the tab and not from a query of its own.
        ShowListRowRecord(r);
        // A visit without record text has nothing to export.
        if (record->RecordText().isEmpty())
            continue;
        const QString regNo = CellText(GridRowValue(ui.DBGridEhGH, r, QStringLiteral("GHH000")));
        const QString name = CellText(GridRowValue(ui.DBGridEhGH, r, QStringLiteral("XM0000")));
        const QString file = ExportRecordFileName(folder, regNo, name);
        QString why;
        // Either failure ends the whole export at this visit. The files written before it stay,
        // each with its log row.
        switch (WriteRecordFile(db, file, DocumentToRtf(record->RecordText()),
                                GridRowValue(ui.DBGridEhGH, r, QStringLiteral("GHID00")), &why)) {
        case RecordFileOutcome::Written:
            ++written;
            break;
        case RecordFileOutcome::FileFailed:
            ShowError(QStringLiteral("保存病历文件") + QFileInfo(file).fileName());
            return;
        case RecordFileOutcome::LogFailed:
            ShowError(QStringLiteral("保存日志:") + regNo + name + QStringLiteral("失败"));
            return;
        }
        // Emptied once its file is written, so that this visit's text does not stay behind in the
        // tab.
        record->ClearRecordText();
    }
}

void TfrmYS_MZBLDC::btnExportExcelClick()
{
    if (!QueryGh.Active() || QueryGh.IsEmpty())
        return;
    const QString folder = chooseFolder(QStringLiteral("导出Excel"));
    if (folder.isEmpty())
        return;
    DbSession& db = m_db;
    // The date in the file name is the database's, so it does not depend on the clock of this
    // computer.
    const QString file = ExportSheetFileName(folder, GetServerDateText(db, QStringLiteral("YYYYMMDD")));
    ShowMsgBox(file, IMessageBoxes::Plain);
    const QString current =
        CellText(GridRowValue(ui.DBGridEhGH, GridCurrentRow(ui.DBGridEhGH), QStringLiteral("GHID00")));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([this, current] {
        endExport(current);
        QApplication::restoreOverrideCursor();
    });
    TF1Book book;
    WriteExcelHeader(book);
    // These nine list fields, the five record fields below and then BRID00 and the registration
    // number make up the sixteen columns. Their order must stay that of ExportSheetCaptions,
    // because a value's place in the list decides its column.
    static const char* const listFields[] = {"JZRQSJ", "XM0000", "XB0000", "CSRQ00", "BRNL00",
                                             "BRZY00", "BRDH00", "BRLXDZ", "BRLXXM"};
    static const char* const recordFields[] = {"ZS0000", "BS0000", "TGJC00", "SYSJC0", "ZDCLNR"};
    const int rows = GridRowCount(ui.DBGridEhGH);
    // Nothing is written before the last row: stopped, the run leaves no file.
    LongRun run(this, QStringLiteral("导出Excel"), rows);
    for (int r = 0; r < rows; ++r) {
        if (!ticked(r))
            continue;
        if (!run.Next(QStringLiteral("正在导出第%1行，共%2行……").arg(r + 1).arg(rows)))
            return;
        // Sheet rows count from 1 and the captions take the first, so grid row 0 goes to sheet row
        // 2. Rows without a tick leave their sheet row blank: ticks on grid rows 0 and 3 fill
        // sheet rows 2 and 5.
        const int sheetRow = r + 2;
        const QString regNo = CellText(GridRowValue(ui.DBGridEhGH, r, QStringLiteral("GHH000")));
        QStringList values;
        for (const char* f : listFields)
            values << CellText(GridRowValue(ui.DBGridEhGH, r, QLatin1String(f)));
        // RecordFieldText returns an empty text when there is no record or reading fails. That
        // still takes a place in the list, so the later columns do not shift.
        for (const char* f : recordFields)
            values << RecordFieldText(db, regNo, QLatin1String(f));
        values << CellText(GridRowValue(ui.DBGridEhGH, r, QStringLiteral("BRID00"))) << regNo;
        for (int c = 0; c < values.size(); ++c) {
            book.setText(sheetRow, c + 1, values[c]);
            book.formatRef(sheetRow, c + 1).fontSize = 10;
        }
    }
    // The sheet reaches down to the last grid row even if that one is not ticked: ten grid rows
    // give a last row of at least 11.
    book.setLastRow(std::max(book.lastRow(), rows + 1));
    QString why;
    // The exception goes to the wrapper made in the constructor, which shows its text. The guard
    // has cleared the ticks and restored the cursor by then.
    if (!book.WriteXlsx(file, &why))
        throw std::runtime_error((QStringLiteral("导出Excel失败:") + why).toStdString());
    MessageBoxes().msgBox(QStringLiteral("数据成功导出"), IMessageBoxes::Information, QStringLiteral("消息"));
}

void TfrmYS_MZBLDC::btnBLZHWBClick()
{
    ShowBatchPanel();
}

void TfrmYS_MZBLDC::ShowBatchPanel()
{
    exportUi.pnlPLZWB->adjustSize();
    // Centres the panel at each opening, wherever it was dragged before: in a window 1000 wide, a
    // panel 300 wide starts at 350.
    exportUi.pnlPLZWB->move((width() - exportUi.pnlPLZWB->width()) / 2, (height() - exportUi.pnlPLZWB->height()) / 2);
    exportUi.pnlPLZWB->show();
    exportUi.pnlPLZWB->raise();
}

// Start and cancel are enabled only while no run is going, stop only during one.
void TfrmYS_MZBLDC::SetBatchButtons(bool idle)
{
    exportUi.btnOkPLZH->setEnabled(idle);
    exportUi.btnCancelPLZH->setEnabled(idle);
    exportUi.btnStopZH->setEnabled(!idle);
}

void TfrmYS_MZBLDC::btnOkPLZHClick()
{
    // The run handles events between records, so this handler could be entered again while the
    // first call is still on the stack.
    if (m_batchRunning)
        return;
    QDate first = exportUi.dtp_From->date();
    QDate last = exportUi.dtp_End->date();
    // Dates entered the wrong way round are swapped, because BETWEEN finds nothing when its lower
    // bound is the greater: 2024-05-10 to 2024-05-01 is run as "20240501" to "20240510".
    if (last < first)
        std::swap(first, last);
    const QString from = first.toString(QStringLiteral("yyyyMMdd"));
    const QString to = last.toString(QStringLiteral("yyyyMMdd"));
    // Without this reset, a stop left from an earlier run would end the new one before its first
    // record.
    BatchStopRequested = false;
    // Cleared so that an error raised while reading, before any update, does not show a statement
    // of an earlier run.
    LastBatchStatement.clear();
    SetBatchButtons(false);
    m_batchRunning = true;
    exportUi.pbBatch->setValue(0);
    exportUi.pbBatch->show();
    // Handling events inside the run may destroy the window. This pointer then becomes null and
    // tells the code below not to touch members.
    QPointer<TfrmYS_MZBLDC> alive(this);
    const auto endRun = [this] {
        m_batchRunning = false;
        SetBatchButtons(true);
        exportUi.pbBatch->reset();
        exportUi.pbBatch->hide();
    };
    try {
        // The user may press 停止 between records; nothing is written until the loop ends.
        ConvertRecordTexts(
            m_db, from, to,
            [this, &alive](int done, int total) {
                // A progress bar with the range 0 to 0 shows a busy animation, so the maximum is
                // kept at 1 or more.
                exportUi.pbBatch->setMaximum(std::max(total, 1));
                exportUi.pbBatch->setValue(done);
                // Delivers the click on the stop button. The conversion runs on this same thread,
                // so without this call the flag could not change before the loop ends.
                QApplication::processEvents();
                // The pointer is tested first, because BatchStopRequested is a member and may be
                // read only while the window exists.
                return alive.isNull() || BatchStopRequested;
            },
            &LastBatchStatement);
    } catch (const DbError& e) {
        if (alive.isNull())
            return;
        // The buttons and the bar are reset before the message opens, so the panel is idle again
        // behind it and stays open for another try.
        endRun();
        ShowDBError(QStringLiteral("批量转换出错"), e.text() + QStringLiteral("\n") + LastBatchStatement);
        return;
    }
    if (alive.isNull())
        return;
    endRun();
    exportUi.pnlPLZWB->hide();
    MessageBoxes().msgBox(QStringLiteral("从(") + from + QStringLiteral("~") + to +
                              QStringLiteral(")数据转换处理完毕，请核实!"),
                          IMessageBoxes::Information, QStringLiteral("提示"));
}

void TfrmYS_MZBLDC::btnStopZHClick()
{
    // Only asks for the stop: the run sees the flag when it polls before the next record, and then
    // still writes what it has converted.
    BatchStopRequested = true;
}

void TfrmYS_MZBLDC::btnCancelPLZHClick()
{
    if (!m_batchRunning)
        exportUi.pnlPLZWB->hide();
}

void TfrmYS_MZBLDC::closeEvent(QCloseEvent* e)
{
    // A run in progress ends first (what it converted is kept); the window stays.
    if (m_batchRunning) {
        // The close is refused and not postponed: the user has to close the window again once the
        // run has ended.
        BatchStopRequested = true;
        e->ignore();
        return;
    }
    HistoryWindow::closeEvent(e);
}

bool TfrmYS_MZBLDC::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == exportUi.pnlPLZWB) {
        if (e->type() == QEvent::MouseButtonPress) {
            // Keeps the distance between the mouse, in screen coordinates, and the panel, in
            // window coordinates. The mix cancels out in the move below: pressed at (500,400) with
            // the panel at (100,50) the distance is (400,350), and a move to (520,410) puts the
            // panel at (120,60).
            m_dragFrom = static_cast<QMouseEvent*>(e)->globalPosition().toPoint() - exportUi.pnlPLZWB->pos();
            return true;
        }
        if (e->type() == QEvent::MouseMove && (static_cast<QMouseEvent*>(e)->buttons() & Qt::LeftButton)) {
            exportUi.pnlPLZWB->move(static_cast<QMouseEvent*>(e)->globalPosition().toPoint() - m_dragFrom);
            return true;
        }
    }
    // Whatever is not part of a drag goes on to the base window's own filter.
    return HistoryWindow::eventFilter(watched, e);
}
