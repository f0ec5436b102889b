/*
 * Searches prescriptions and shows the lines of the selected one below, as one of two windows
 * chosen by hospitalWide; the hospital-wide one adds onset dates, printing and log entries for
 * opening and closing. TBtnCXClick gathers the fields into a PrescriptionSearch, opens QueryBRCF
 * and then has QueryBRCFAfterScroll open QueryBRCFMX for the current row; later row changes take
 * the same path through the selection signal. m_hold silences that signal while a search replaces
 * the rows. The event filter and keyPressEvent move the focus by keyboard.
 */
#include "history/TfrmYS_JSBL.h"
#include "common/GuardedStep.h"

#include "db/DataModule.h"
#include "common/DbErrorText.h"
#include "common/WsParams.h"
#include "db/DbSession.h"
#include "db/DbError.h"
#include "login/MenuLog.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "history/HistoryControls.h"
#include "history/PrescriptionSearch.h"
#include "print/GridReport.h"
#include "widgets/GridNavigator.h"
#include "widgets/DataGrids.h"
#include "widgets/DbResultModel.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit* searchEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

// A typed onset date counts only when complete ("YYYY-MM-DD" or "YYYY.MM.DD").
QDate searchOnset(const QLineEdit* e)
{
    const QString t = e->text().trimmed();
    // An unfilled mask leaves its separators, so an empty field reads as two hyphens. Anything
    // under ten characters, such as 2024-05-, gives a null date.
    if (t.size() <= 9)
        return {};
    QString digits = t;
    digits.remove(QLatin1Char('-')).remove(QLatin1Char('.')).remove(QLatin1Char('/'));
    // 2024-05-06 becomes 20240506 and parses; ten characters that name no real day, such as
    // 2024-13-40, give an invalid date, the same answer as for an incomplete one.
    return QDate::fromString(digits, QStringLiteral("yyyyMMdd"));
}

}  // namespace

TfrmYS_JSBL::TfrmYS_JSBL(DbSession& db, bool hospitalWide, QWidget* parent)
    : TfrmOperateModel(parent), QueryBRCF(&db), QueryBRCFMX(&db), m_db(db), m_hospitalWide(hospitalWide)
{
    setObjectName(hospitalWide ? QStringLiteral("frmYS_QYBLJS") : QStringLiteral("frmYS_JSBL"));
    setWindowTitle(hospitalWide ? QStringLiteral("全院病历检索") : QStringLiteral("病人病历检索"));
    auto* col = new QVBoxLayout(this);
    QHBoxLayout* tools = buildToolRow();
    col->addLayout(tools);

    col->addLayout(buildSearchFields());

    ui.DbgEHBRCF = HistoryGrid(this, "DbgEHBRCF");
    col->addWidget(ui.DbgEHBRCF, 3);
    // The record navigator of the prescriptions, after the buttons.
    tools->insertWidget(tools->count() - 1, NewGridNavigator(this, ui.DbgEHBRCF));
    auto* caption = new QLabel(QStringLiteral("对应处方明细(F3)↓"), this);
    caption->setObjectName(QStringLiteral("Panel2"));
    col->addWidget(caption);
    ui.DbgEHBRCFMX = HistoryGrid(this, "DbgEHBRCFMX");
    col->addWidget(ui.DbgEHBRCFMX, 2);

    setUpResultGrids();

    // setModel gives a view a new selection model, so this connection must come after
    // setUpResultGrids; made earlier, it would hang on the replaced one and selecting a row would
    // not load its lines.
    connect(ui.DbgEHBRCF->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now, const QModelIndex&) {
                // Skips row changes caused by a running search, which loads the lines itself at
                // its end, and the invalid index that comes when no row is current.
                if (m_hold == 0 && now.isValid())
                    RunGuarded(windowTitle(), [this] { QueryBRCFAfterScroll(); });
            });
    connect(ui.TBtnCX, &QPushButton::clicked, this, [this] { RunGuarded(windowTitle(), [this] { TBtnCXClick(); }); });
    if (ui.ToolButton1)
        connect(ui.ToolButton1, &QPushButton::clicked, this,
                [this] { RunGuarded(windowTitle(), [this] { ToolButton1Click(); }); });
    connect(ui.TBtnExit, &QPushButton::clicked, this, [this] { close(); });
    connect(ui.DateTimePicker1, &QDateEdit::editingFinished, this, [this] { DateTimePicker1CloseUp(); });
    connect(ui.DateTimePicker2, &QDateEdit::editingFinished, this, [this] { DateTimePicker2CloseUp(); });
    for (QWidget* w : {static_cast<QWidget*>(ui.EditBRBLH), static_cast<QWidget*>(ui.EditBRXM),
                       static_cast<QWidget*>(ui.EditZZDM), static_cast<QWidget*>(ui.EditGHH),
                       static_cast<QWidget*>(ui.DateTimePicker1), static_cast<QWidget*>(ui.DateTimePicker2)})
        w->installEventFilter(this);
    if (ui.edtFBRQ00) {
        ui.edtFBRQ00->installEventFilter(this);
        ui.edtFBRQ01->installEventFilter(this);
    }
}

QHBoxLayout* TfrmYS_JSBL::buildToolRow()
{
    auto* tools = new QHBoxLayout;
    ui.TBtnCX = new QPushButton(QStringLiteral("查询(&Q)"), this);
    ui.TBtnCX->setObjectName(QStringLiteral("TBtnCX"));
    ui.TBtnExit = new QPushButton(QStringLiteral("退出(&X)"), this);
    ui.TBtnExit->setObjectName(QStringLiteral("TBtnExit"));
    QList<QPushButton*> buttons{ui.TBtnCX};
    // The button exists in the hospital-wide window alone; the constructor and setUpResultGrids
    // test its pointer in place of the mode.
    if (m_hospitalWide) {
        ui.ToolButton1 = new QPushButton(QStringLiteral("打印"), this);
        ui.ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
        buttons << ui.ToolButton1;
    }
    buttons << ui.TBtnExit;
    for (QPushButton* b : buttons) {
        b->setAutoDefault(false);
        tools->addWidget(b);
    }
    // The stretch must stay last: the constructor inserts the navigator at count() - 1, directly
    // in front of it. With three buttons and the stretch that is index 3, after the last button.
    tools->addStretch(1);
    return tools;
}

QGridLayout* TfrmYS_JSBL::buildSearchFields()
{
    auto* g = new QGridLayout;
    ui.EditBRBLH = searchEdit(this, "EditBRBLH");
    ui.EditBRXM = searchEdit(this, "EditBRXM");
    ui.EditZZDM = searchEdit(this, "EditZZDM");
    ui.EditGHH = searchEdit(this, "EditGHH");
    ui.DateTimePicker1 = new QDateEdit(this);
    ui.DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    ui.DateTimePicker2 = new QDateEdit(this);
    ui.DateTimePicker2->setObjectName(QStringLiteral("DateTimePicker2"));
    for (QDateEdit* d : {ui.DateTimePicker1, ui.DateTimePicker2}) {
        d->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
        d->setCalendarPopup(true);
    }
    g->addWidget(new QLabel(QStringLiteral("病历号"), this), 0, 0);
    g->addWidget(ui.EditBRBLH, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("(F1)"), this), 0, 2);
    g->addWidget(new QLabel(QStringLiteral("病人姓名"), this), 0, 3);
    g->addWidget(ui.EditBRXM, 0, 4);
    g->addWidget(new QLabel(QStringLiteral("主诊断名"), this), 0, 5);
    g->addWidget(ui.EditZZDM, 0, 6);
    g->addWidget(new QLabel(QStringLiteral("挂号号"), this), 1, 0);
    g->addWidget(ui.EditGHH, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("就诊日期"), this), 1, 3);
    auto* dates = new QHBoxLayout;
    dates->addWidget(ui.DateTimePicker1);
    dates->addWidget(new QLabel(QStringLiteral("...至..."), this));
    dates->addWidget(ui.DateTimePicker2);
    dates->addWidget(new QLabel(QStringLiteral("(F2)↓"), this));
    g->addLayout(dates, 1, 4, 1, 3);
    if (m_hospitalWide) {
        ui.edtFBRQ00 = searchEdit(this, "edtFBRQ00");
        ui.edtFBRQ01 = searchEdit(this, "edtFBRQ01");
        for (QLineEdit* e : {ui.edtFBRQ00, ui.edtFBRQ01})
            e->setInputMask(QStringLiteral("0000-00-00;_"));
        g->addWidget(new QLabel(QStringLiteral("发病日期"), this), 2, 0);
        auto* onset = new QHBoxLayout;
        onset->addWidget(ui.edtFBRQ00);
        onset->addWidget(new QLabel(QStringLiteral("--"), this));
        onset->addWidget(ui.edtFBRQ01);
        g->addLayout(onset, 2, 1, 1, 3);
    }
    return g;
}

void TfrmYS_JSBL::setUpResultGrids()
{
    m_result = new HistoryColumnsModel(this);
    m_result->setSourceModel(QueryBRCF.model());
    // The order matters beyond the display: the printed list further down reuses YPDLBH and CFXZ00
    // as cols.at(4) and cols.at(5), so a column inserted before them would put the wrong ones on
    // paper.
    QList<HistoryGridColumn> cols{HistoryColumn("CFLSH0", "处方号"),
                                  HistoryColumn("GHH000", "挂号号"),
                                  HistoryColumn("BRXM00", "病人姓名"),
                                  HistoryColumn("JBMC00", "主诊断名称"),
                                  HistoryColumn("YPDLBH", "类别",
                                                [](const QString& v) {
                                                    // Known codes are worded and any other value is
                                                    // shown as stored, so an unexpected code remains
                                                    // visible.
                                                    return v == QStringLiteral("0")   ? QStringLiteral("西药")
                                                           : v == QStringLiteral("1") ? QStringLiteral("成药")
                                                           : v == QStringLiteral("2") ? QStringLiteral("草药")
                                                                                      : v;
                                                }),
                                  HistoryColumn("CFXZ00", "性质",
                                                [](const QString& v) {
                                                    return v == QStringLiteral("0")   ? QStringLiteral("普通")
                                                           : v == QStringLiteral("1") ? QStringLiteral("毒品")
                                                           : v == QStringLiteral("2") ? QStringLiteral("麻醉")
                                                           : v == QStringLiteral("3") ? QStringLiteral("神经")
                                                                                      : v;
                                                }),
                                  HistoryColumn("ZYTS00", "帖数"),
                                  HistoryColumn("SRRQ00", "就诊日期"),
                                  HistoryColumn("SRSJ00", "就诊时间")};
    // Appended last, which leaves the positions used by the printed list unchanged. The doctor
    // column is for the hospital-wide window alone and is left out when the parameter is Yes.
    if (m_hospitalWide && WsParams.YS_QYBLHQYBSSFPBYS != Yn::Yes)
        cols << HistoryColumn("ZWXM00", "主治医师");
    m_result->setColumns(cols);
    ui.DbgEHBRCF->setModel(m_result);
    m_lines = HistoryListModel(
        ui.DbgEHBRCFMX, QueryBRCFMX.model(),
        {HistoryColumn("YPMC00", "药品名称"), HistoryColumn("YPGG00", "规格"), HistoryColumn("CSL000", "次用"),
         HistoryColumn("JLDW00", "量"), HistoryColumn("YFMC", "用法"), HistoryColumn("PCMC", "频次"),
         HistoryColumn("YYSJ00", "疗"), HistoryColumn("LCDW", "程"), HistoryColumn("PSMC", "皮试"),
         HistoryColumn("ZB0000", "组别"), HistoryColumn("LSDJ00", "单价"), HistoryColumn("YPZSL0", "总数"),
         HistoryColumn("CFDW00", "量")},
        this);
    if (!ui.ToolButton1)
        return;
    // The printed list: its own columns over the same rows, on a grid never shown.
    m_printed = new HistoryColumnsModel(this);
    m_printed->setSourceModel(QueryBRCF.model());
    m_printed->setColumns({HistoryColumn("CFLSH0", "处方号"), HistoryColumn("BRXM00", "病人"),
                           HistoryColumn("JBMC00", "主诊名称"), cols.at(5), cols.at(4), HistoryColumn("ZYTS00", "帖数"),
                           HistoryColumn("SRRQ00", "诊断日期"), HistoryColumn("ZWXM00", "医生")});
    m_printGrid = new TDBGridEh(this);
    m_printGrid->setObjectName(QStringLiteral("QuickRep1"));
    m_printGrid->hide();
    m_printGrid->setModel(m_printed);
}

void TfrmYS_JSBL::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    // Later show events, for instance after the window was hidden, must not draw another log
    // number or reset the dates.
    if (m_shown)
        return;
    m_shown = true;
    if (m_hospitalWide) {
        RunGuarded(windowTitle(), [this] {
            // The number is drawn first and kept, because closeEvent writes its entry under the
            // same one: 0 marks the opening and 1 the closing.
            SearchLogNo = GetSeqNextVal(m_db, QStringLiteral("SQ_XT_CDJCRZ_LSH000"));
            WriteMenuLog(QStringLiteral("0"), windowTitle(), SearchLogNo);
        });
    }
    const QDate today = ServerNow().date();
    ui.DateTimePicker1->setDate(today);
    ui.DateTimePicker2->setDate(today);
    ui.EditBRBLH->setFocus();
}

void TfrmYS_JSBL::closeEvent(QCloseEvent* e)
{
    TfrmOperateModel::closeEvent(e);
    // The base class may refuse to close, so the entry is written only for an accepted event.
    // Setting the number to 0 afterwards keeps a second close from logging again.
    if (e->isAccepted() && m_hospitalWide && SearchLogNo > 0) {
        WriteMenuLog(QStringLiteral("1"), windowTitle(), SearchLogNo);
        SearchLogNo = 0;
    }
}

void TfrmYS_JSBL::TBtnCXClick()
{
    PrescriptionSearch s;
    s.hospitalWide = m_hospitalWide;
    s.doctor = Login().CurEmpNo;
    s.from = ui.DateTimePicker1->date();
    s.to = ui.DateTimePicker2->date();
    s.recordNo = ui.EditBRBLH->text();
    s.regNo = ui.EditGHH->text();
    s.name = ui.EditBRXM->text();
    s.diagnosis = ui.EditZZDM->text();
    if (m_hospitalWide) {
        s.onsetFrom = searchOnset(ui.edtFBRQ00);
        s.onsetTo = searchOnset(ui.edtFBRQ01);
    }
    const SqlStatement st = PrescriptionSearchStatement(s);
    // Closed before the search so that the lines of the old prescription do not stay on screen if
    // the statement fails.
    QueryBRCFMX.Close();
    // Opening the query and setting the current row can both raise currentRowChanged. The hold
    // keeps each of these from running a lines query of its own.
    ++m_hold;
    try {
        QueryBRCF.Close();
        QueryBRCF.SQL = st.sql;
        QueryBRCF.Params = st.values;
        QueryBRCF.Open(ReportSession());
        LayGridColumns(ui.DbgEHBRCF, m_result);
        const int no = m_result->columnOf(QStringLiteral("CFLSH0"));
        const int reg = m_result->columnOf(QStringLiteral("GHH000"));
        if (no >= 0)
            ui.DbgEHBRCF->setColumnFooter(no, {TDBGridEh::fvtStaticText, QStringLiteral("处方合计：")});
        if (reg >= 0)
            ui.DbgEHBRCF->setColumnFooter(reg, {TDBGridEh::fvtCount, QString()});
        ui.DbgEHBRCF->SumListActive = true;
        if (!QueryBRCF.IsEmpty())
            SetGridCurrentRow(ui.DbgEHBRCF, 0);
    } catch (...) {
        // Without this a single failed search would leave the hold above zero, and selecting a row
        // would no longer load its lines.
        --m_hold;
        throw;
    }
    --m_hold;
    // Called directly, because the signals of the search were held back; the lines are loaded
    // once, for the row that is current at the end.
    QueryBRCFAfterScroll();
    ui.DbgEHBRCF->setFocus();
}

void TfrmYS_JSBL::ToolButton1Click()
{
    if (!m_printGrid || !QueryBRCF.Active())
        return;
    // The search lays out only the visible grid, so the hidden one gets its columns here, just
    // before printing.
    LayGridColumns(m_printGrid, m_printed);
    ShowGridReport(m_printGrid, QStringLiteral("全院病历检索"), QString(), QString());
}

// Replaces the lines with those of the current prescription, found by the number and the kind read
// from its grid row. With no current row, as after an empty search, both are empty strings and the
// statement still runs.
void TfrmYS_JSBL::QueryBRCFAfterScroll()
{
    QueryBRCFMX.Close();
    const int row = GridCurrentRow(ui.DbgEHBRCF);
    const QString no = row < 0 ? QString() : GridRowValue(ui.DbgEHBRCF, row, QStringLiteral("CFLSH0")).toString();
    const QString kind = row < 0 ? QString() : GridRowValue(ui.DbgEHBRCF, row, QStringLiteral("YPDLBH")).toString();
    const SqlStatement st = PrescriptionLinesStatement(no, kind);
    QueryBRCFMX.SQL = st.sql;
    QueryBRCFMX.Params = st.values;
    QueryBRCFMX.Open(ReportSession());
    LayGridColumns(ui.DbgEHBRCFMX, m_lines);
}

void TfrmYS_JSBL::DateTimePicker1CloseUp()
{
    // The end date gives way: 2024.05.09 to 2024.05.01 becomes 2024.05.09 to 2024.05.09. setDate
    // does not emit editingFinished, so the correction itself does not call the other check.
    if (ui.DateTimePicker1->date() > ui.DateTimePicker2->date()) {
        MessageBoxes().msgBox(QStringLiteral("错误,起始日期不能大于终止日期!"), IMessageBoxes::Warning,
                              QStringLiteral("提示框"));
        ui.DateTimePicker2->setDate(ui.DateTimePicker1->date());
    }
}

void TfrmYS_JSBL::DateTimePicker2CloseUp()
{
    // Here the picker just edited is corrected: an end date before the start is put back to the
    // start. Neither check changes the start date.
    if (ui.DateTimePicker2->date() < ui.DateTimePicker1->date()) {
        MessageBoxes().msgBox(QStringLiteral("错误,终止日期不能小于起始日期!"), IMessageBoxes::Warning,
                              QStringLiteral("提示框"));
        ui.DateTimePicker2->setDate(ui.DateTimePicker1->date());
    }
}

// Moves the focus between the search fields: a branch names the neighbours of the watched field,
// and the shared code at the end acts on them. A true result consumes the key, so where a
// neighbour exists Left and Right change fields and do not move the text cursor.
bool TfrmYS_JSBL::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return TfrmOperateModel::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool right = key == Qt::Key_Right;
    const bool left = key == Qt::Key_Left;
    QWidget* next = nullptr;
    QWidget* prev = nullptr;
    if (watched == ui.EditBRBLH) {
        next = ui.EditBRXM;
    } else if (watched == ui.EditBRXM) {
        next = ui.EditZZDM;
        prev = ui.EditBRBLH;
    } else if (watched == ui.EditZZDM) {
        next = ui.edtFBRQ00 ? static_cast<QWidget*>(ui.edtFBRQ00) : ui.EditGHH;
        prev = ui.EditBRXM;
    } else if (watched == ui.edtFBRQ00 || watched == ui.edtFBRQ01) {
        // The arrows are left to the masked field, where they move between the digits; only Enter
        // goes on, from edtFBRQ00 to edtFBRQ01 and from there to EditGHH.
        if (enter) {
            (watched == ui.edtFBRQ00 ? static_cast<QWidget*>(ui.edtFBRQ01) : ui.EditGHH)->setFocus();
            return true;
        }
        return false;
    } else if (watched == ui.EditGHH) {
        next = ui.DateTimePicker1;
        prev = ui.EditZZDM;
    } else if (watched == ui.DateTimePicker1) {
        next = ui.DateTimePicker2;
        prev = ui.EditGHH;
    } else if (watched == ui.DateTimePicker2) {
        // This is the last field: Enter starts the search instead of moving on, and Right is
        // swallowed because nothing follows.
        if (enter) {
            RunGuarded(windowTitle(), [this] { TBtnCXClick(); });
            return true;
        }
        if (right)
            return true;
        prev = ui.DateTimePicker1;
    }
    if ((enter || right) && next) {
        next->setFocus();
        return true;
    }
    if (left && prev) {
        prev->setFocus();
        return true;
    }
    return TfrmOperateModel::eventFilter(watched, event);
}

void TfrmYS_JSBL::keyPressEvent(QKeyEvent* e)
{
    // A key gets here only if the focused child left it unhandled. F1 returns to the record
    // number, F2 enters the prescription grid and F3, as the caption above it says, the lines
    // grid.
    switch (e->key()) {
    case Qt::Key_F1:
        ui.EditBRBLH->setFocus();
        return;
    case Qt::Key_F2:
        ui.DbgEHBRCF->setFocus();
        return;
    case Qt::Key_F3:
        ui.DbgEHBRCFMX->setFocus();
        return;
    default:
        TfrmOperateModel::keyPressEvent(e);
    }
}
