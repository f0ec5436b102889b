/*
 * Shows one doctor's outpatient log for a date range in a grid, lets two coded columns be edited
 * with check lists laid over the cell, saves the changed codes and prints the log. TBtnQueryClick
 * fills the grid and keeps the codes as read in m_readCodes. Closing a check list changes the
 * model's row only; ToolButton4Click compares the rows with m_readCodes, writes those that differ
 * and queries again. That comparison holds only if m_readCodes is rebuilt after each query. Focus
 * drives the editing: a list that loses it stores its ticks, and m_closing stops this during
 * destruction.
 */
#include "reports/TcmLogWindow.h"
#include "common/GuardedStep.h"

#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "core/ProgramFolder.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "db/UnitOfWork.h"
#include "print/ReportLayout.h"
#include "print/TemplateDataset.h"
#include "reports/StatGrid.h"
#include "widgets/DataGrids.h"
#include "widgets/GridFilter.h"
#include "widgets/GridLayouts.h"

#include <QDateEdit>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// A code is the position of an item in the list, so "0,2" ticks the first and third items. Parts
// that are not numbers or lie outside the list are skipped. All ticks are cleared first because
// the same list serves every row and would otherwise carry over those of the row edited before.
void SetCheckListFromCodes(QListWidget* list, const QString& codes)
{
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(Qt::Unchecked);
    for (const QString& c : codes.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int i = c.trimmed().toInt(&ok);
        if (ok && i >= 0 && i < list->count())
            list->item(i)->setCheckState(Qt::Checked);
    }
}

// The codes come out in list order, whatever order they were stored in: "2,0" read into the list
// returns as "0,2". With nothing ticked the result is an empty string, and codes the list has no
// item for are lost on the way.
QString CheckListCodes(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            out << QString::number(i);
    return out.join(u',');
}

// Gives the display text that belongs to CheckListCodes, in the same order but joined by a
// backslash: items 0 and 2 of ChLBZLFA give "饮片\院内制剂".
QString CheckListNames(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            out << list->item(i)->text();
    return out.join(u'\\');
}

void SaveTcmLogCodes(DbSession& db, const QList<TcmLogCodes>& rows)
{
    // All rows share one unit of work, and commit is reached only after every update has run; an
    // exception from any of them skips it.
    UnitOfWork work(db);
    // The key is trimmed and cast to bpchar, a type PostgreSQL compares without regard to trailing
    // blanks, so padding in the grid's value does not prevent a match.
    for (const TcmLogCodes& r : rows)
        db.exec({QStringLiteral("update sf_brxxb0 set zdff00=?, zlfa00=? where ghh000=trim(?)::bpchar"),
                 {r.methods, r.plans, r.ghh}});
    work.commit();
}

namespace {

QDateEdit* logDate(QWidget* parent, const char* name)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(QLatin1String(name));
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

QListWidget* logCheckList(QWidget* parent, const char* name, std::initializer_list<const char*> items)
{
    auto* l = new QListWidget(parent);
    l->setObjectName(QLatin1String(name));
    for (const char* i : items) {
        auto* it = new QListWidgetItem(QString::fromUtf8(i), l);
        // Without the selectable flag a click does not highlight an item; the tick alone carries
        // the choice.
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        it->setCheckState(Qt::Unchecked);
    }
    l->hide();
    return l;
}

}  // namespace

QString TFrmYS_ZYMZRZ::LayoutFileName()
{
    return QStringLiteral("国家级中医重点专科优势病种门诊日志.fr3");
}

TFrmYS_ZYMZRZ::TFrmYS_ZYMZRZ(QWidget* parent) : TfrmOperateModel(parent)
{
    setObjectName(QStringLiteral("FrmYS_ZYMZRZ"));
    setWindowTitle(QStringLiteral("国家级中医重点专科优势病种门诊日志"));
    auto* col = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    TBtnQuery = StatButton(this, "TBtnQuery", "查询(&Q)");
    TBtnCharge = StatButton(this, "TBtnCharge", "打印(&P)");
    TBtnFilter = StatButton(this, "TBtnFilter", "过滤(&F)");
    TBtnRefresh = StatButton(this, "TBtnRefresh", "刷新");
    ToolButton3 = StatButton(this, "ToolButton3", "选项(&O)");
    ToolButton4 = StatButton(this, "ToolButton4", "保存(&B)");
    // "取消" takes C: Q is "查询(&Q)" of the same window.
    ToolButton6 = StatButton(this, "ToolButton6", "取消(&C)");
    TBtnExit = StatButton(this, "TBtnExit", "退出(&X)");
    for (QPushButton* b :
         {TBtnQuery, TBtnCharge, TBtnFilter, TBtnRefresh, ToolButton3, ToolButton4, ToolButton6, TBtnExit})
        tools->addWidget(b);
    tools->addStretch(1);
    col->addLayout(tools);
    auto* top = new QHBoxLayout;
    DTPBegin = logDate(this, "DTPBegin");
    DTPEnd = logDate(this, "DTPEnd");
    top->addWidget(new QLabel(QStringLiteral("日期："), this));
    top->addWidget(DTPBegin);
    top->addWidget(new QLabel(QStringLiteral("--"), this));
    top->addWidget(DTPEnd);
    top->addStretch(1);
    col->addLayout(top);
    DBGridEh1 = NewStatGrid(this, "DBGridEh1");
    col->addWidget(DBGridEh1, 1);
    m_model = NewStatModel(this, DBGridEh1, Query1,
                           {StatCol("GHSJ00", "时间"), StatCol("XM0000", "患者姓名", StatGridColumn::Text, "记录数："),
                            StatCol("ZB0000", "诊别"), StatCol("ZDMC00", "诊断", StatGridColumn::Count),
                            StatCol("ZDFFMC", "诊断方法"), StatCol("ZLFAMC", "治疗情况"), StatCol("BRJTDZ", "地址"),
                            StatCol("BRLXDH", "电话"), StatCol("BZ0000", "医师签字")});
    // The order of these items is part of the stored data, since their positions are the codes.
    // Inserting or moving one would change the meaning of rows already saved; a new item can only
    // go at the end.
    ChLBZDFF = logCheckList(this, "ChLBZDFF", {"症状", "检查"});
    ChLBZLFA = logCheckList(this, "ChLBZLFA", {"饮片", "成药", "院内制剂", "其他", "未按方案执行"});
    for (QListWidget* l : {ChLBZDFF, ChLBZLFA})
        l->installEventFilter(this);
    DBGridEh1->installEventFilter(this);
    DbGridEhFilter1 = new TDbGridEhFilter(this);
    DbGridEhFilter1->DbGridEh = DBGridEh1;
    GridAgent = new TDBgridEhAgent(this);
    GridAgent->setObjectName(QStringLiteral("GridAgent"));
    GridAgent->Source = DBGridEh1;

    connect(TBtnQuery, &QPushButton::clicked, this,
            [this] { RunGuarded(windowTitle(), [this] { TBtnQueryClick(); }); });
    connect(TBtnCharge, &QPushButton::clicked, this,
            [this] { RunGuarded(windowTitle(), [this] { TBtnChargeClick(); }); });
    connect(TBtnFilter, &QPushButton::clicked, this, [this] { DbGridEhFilter1->FilterCurrentColumn(); });
    connect(TBtnRefresh, &QPushButton::clicked, this, [this] { DbGridEhFilter1->ClearFilter(); });
    connect(ToolButton3, &QPushButton::clicked, this, [this] {
        // The user's choice of columns is kept for the next time the window opens.
        if (Query1.Active() && GridAgent->Execute())
            SaveGridLayout(DBGridEh1, QStringLiteral("门诊医生工作站分系统"), objectName(), QStringLiteral("0"));
    });
    connect(ToolButton4, &QPushButton::clicked, this,
            [this] { RunGuarded(windowTitle(), [this] { ToolButton4Click(); }); });
    connect(ToolButton6, &QPushButton::clicked, this,
            [this] { RunGuarded(windowTitle(), [this] { ToolButton6Click(); }); });
    connect(TBtnExit, &QPushButton::clicked, this, [this] { close(); });
    SortStatGridByTitles(DBGridEh1, Query1);
}

TFrmYS_ZYMZRZ::~TFrmYS_ZYMZRZ()
{
    // Hiding or destroying a check list can still send it a FocusOut, which must no longer write
    // to the model. The grid and the model are detached here because members are destroyed before
    // Qt deletes the child widgets, which could otherwise still reach the query's data.
    m_closing = true;
    DBGridEh1->setModel(nullptr);
    m_model->setSourceModel(nullptr);
}

void TFrmYS_ZYMZRZ::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    // Qt sends a show event each time the window reappears. Only the first one sets both dates to
    // the server's current day and queries, so dates the user picked later survive.
    if (m_shown)
        return;
    m_shown = true;
    RunGuarded(windowTitle(), [this] {
        const QDate today = ServerNow().date();
        DTPBegin->setDate(today);
        DTPEnd->setDate(today);
        TBtnQueryClick();
    });
}

QString TFrmYS_ZYMZRZ::cellValue(int row, const QString& field) const
{
    // The grid's rows with the edits made in them, which the stored result does not hold.
    return m_model->index(row, m_model->columnOf(field)).data(Qt::EditRole).toString();
}

QString TFrmYS_ZYMZRZ::rangeText() const
{
    return QStringLiteral("日期：") + DTPBegin->date().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("---") +
           DTPEnd->date().toString(QStringLiteral("yyyyMMdd"));
}

void TFrmYS_ZYMZRZ::TBtnQueryClick()
{
    // Taking the focus closes an open check list now, while its row still belongs to the old
    // result.
    DBGridEh1->setFocus();
    // Both ends of the date range are included, and a start later than the end finds no rows. The
    // first two parameters are plain values repeated in each row; the casts give them a type,
    // which their place in the select list does not.
    SqlStatement st;
    st.add(QStringLiteral("SELECT a.*, ?::varchar dyrxm0, ?::varchar CXRQ00 FROM VW_YS_ZYZDZKYSBZMZRZ a WHERE "
                          "GHRQ00 BETWEEN ? and ? AND JZKS00=? AND JZYS00=? ORDER BY GHRQ00, GHSJ00, GHH000"),
           {Login().CurEmpName, rangeText(), DTPBegin->date().toString(QStringLiteral("yyyyMMdd")),
            DTPEnd->date().toString(QStringLiteral("yyyyMMdd")), Login().CurDeptNo, Login().CurEmpNo});
    // The window writes what it shows: it reads on the working session (never on a
    // standby that may not have replayed its last save yet).
    OpenStatQuery(StatSession(), Query1, st, DBGridEh1, m_model);
    // Read through cellValue, as the save does, so both sides of the later comparison are
    // converted to text in the same way.
    m_readCodes.clear();
    for (int r = 0; r < m_model->rowCount(); ++r)
        m_readCodes.insert(cellValue(r, QStringLiteral("GHH000")),
                           {cellValue(r, QStringLiteral("ZDFF00")), cellValue(r, QStringLiteral("ZLFA00"))});
    // The columns as the user last chose them (选项), over the window's own.
    LoadGridLayouts(QStringLiteral("门诊医生工作站分系统"), objectName(), {DBGridEh1});
}

void TFrmYS_ZYMZRZ::openEditor(QListWidget* list, const QString& codesField)
{
    const QModelIndex cur = DBGridEh1->currentIndex();
    const QRect cell = DBGridEh1->visualRect(cur);
    // The cell's rectangle is relative to the grid's viewport, while the list is a child of the
    // window, so the position has to be mapped.
    const QPoint at = DBGridEh1->viewport()->mapTo(this, cell.topLeft());
    SetCheckListFromCodes(list, cellValue(cur.row(), codesField));
    // The list is made high enough to show its items without scrolling: five items of 20 pixels
    // over a cell 100 wide give 103 by 106.
    list->setGeometry(at.x(), at.y(), cell.width() + 3, list->sizeHintForRow(0) * list->count() + 6);
    list->show();
    list->raise();
    list->setFocus();
}

void TFrmYS_ZYMZRZ::closeEditor(QListWidget* list)
{
    // Hiding the list after Enter takes its focus away, and the FocusOut leads back here; the
    // visibility test ends that second call before it can store the ticks again and move on
    // another row.
    if (!list->isVisible() || m_closing)
        return;
    const bool methods = list == ChLBZDFF;
    const int row = DBGridEh1->currentIndex().row();
    list->hide();
    if (row < 0)
        return;
    // The grid keeps the edit in its row until the save writes it.
    auto set = [&](const char* field, const QString& value) {
        m_model->setData(m_model->index(row, m_model->columnOf(QLatin1String(field))), value, Qt::EditRole);
    };
    set(methods ? "ZDFFMC" : "ZLFAMC", CheckListNames(list));
    set(methods ? "ZDFF00" : "ZLFA00", CheckListCodes(list));
    // Leads the user through the log: from the methods to the plans of the same row, then to the
    // methods of the next row. On the last row it stays there: with 5 rows, row 4 gives min(5, 4)
    // = 4.
    const int nextRow = methods ? row : qMin(row + 1, m_model->rowCount() - 1);
    const int nextCol = m_model->columnOf(methods ? QStringLiteral("ZLFAMC") : QStringLiteral("ZDFFMC"));
    DBGridEh1->setCurrentIndex(m_model->index(nextRow, nextCol));
    DBGridEh1->setFocus();
}

bool TFrmYS_ZYMZRZ::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBGridEh1 && event->type() == QEvent::KeyPress && Query1.Active() && !Query1.IsEmpty()) {
        const auto* k = static_cast<QKeyEvent*>(event);
        const QModelIndex cur = DBGridEh1->currentIndex();
        // Keys that yield no text, such as the arrows, still move through the grid. Enter does
        // yield text, so it opens the list here and closes it below. The opening key is consumed
        // and does not reach the list.
        if (cur.isValid() && !k->text().isEmpty()) {
            if (cur.column() == m_model->columnOf(QStringLiteral("ZDFFMC"))) {
                openEditor(ChLBZDFF, QStringLiteral("ZDFF00"));
                return true;
            }
            if (cur.column() == m_model->columnOf(QStringLiteral("ZLFAMC"))) {
                openEditor(ChLBZLFA, QStringLiteral("ZLFA00"));
                return true;
            }
        }
    }
    if ((watched == ChLBZDFF || watched == ChLBZLFA) && !m_closing) {
        auto* list = static_cast<QListWidget*>(watched);
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                closeEditor(list);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // The event is not consumed, so the list still does its own handling of the lost
            // focus.
            closeEditor(list);
        }
    }
    return TfrmOperateModel::eventFilter(watched, event);
}

void TFrmYS_ZYMZRZ::ToolButton4Click()
{
    if (!Query1.Active() || Query1.IsEmpty())
        return;
    // An open check list closes on losing the focus, which puts its ticks into the model before
    // the rows are compared.
    DBGridEh1->setFocus();
    // Remembered before the query below replaces the rows. It is checked against the new row count
    // afterwards, as the fresh result may be shorter.
    const int row = StatCurrentRow(DBGridEh1);
    QList<TcmLogCodes> rows;
    for (int r = 0; r < m_model->rowCount(); ++r) {
        const TcmLogCodes codes{cellValue(r, QStringLiteral("GHH000")), cellValue(r, QStringLiteral("ZDFF00")),
                                cellValue(r, QStringLiteral("ZLFA00"))};
        // A row is written if either code text differs from what was read, or if its key was not
        // among the rows read. Unchanged rows are left out, so the save does not overwrite what
        // others may have stored in them meanwhile.
        const auto read = m_readCodes.constFind(codes.ghh);
        if (read == m_readCodes.constEnd() || read->first != codes.methods || read->second != codes.plans)
            rows << codes;
    }
    // If this throws, the query after it is skipped and the edits stay in the grid.
    SaveTcmLogCodes(StatSession(), rows);
    TBtnQueryClick();
    if (row >= 0 && row < m_model->rowCount())
        DBGridEh1->setCurrentIndex(m_model->index(row, m_model->columnOf(QStringLiteral("ZDFFMC"))));
    for (QPushButton* b : {TBtnQuery, TBtnCharge, TBtnRefresh})
        b->setEnabled(true);
}

void TFrmYS_ZYMZRZ::ToolButton6Click()
{
    for (QPushButton* b : {TBtnQuery, TBtnCharge, TBtnRefresh})
        b->setEnabled(true);
    // There is no undo list: reading the rows again is what discards the unsaved edits.
    TBtnQueryClick();
}

void TFrmYS_ZYMZRZ::TBtnChargeClick()
{
    QFile file(ProgramFile(LayoutFileName()));
    if (!file.exists()) {
        ShowInfo(QStringLiteral("”国家级中医重点专科优势病种门诊日志“模板文件不存在，请和管理员联系！"));
        return;
    }
    // A layout that cannot be read or loaded and a failing query all end in the same warning; only
    // a missing file has its own message above.
    try {
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("layout unreadable");
        ReportEngine report;
        if (!report.LoadFromStream(file.readAll(), LayoutFileName()))
            throw std::runtime_error("no layout");
        auto rows = std::make_shared<TemplateDataset>();
        // The statement of the last query runs again into a dataset of its own, so the printout
        // shows what is stored; ticks not yet saved do not appear on it.
        rows->open(StatSession(), Query1.SQL, Query1.Params);
        report.SetDataset(ReportEngine::MainDatasetName(), rows);
        report.SetMemo(QStringLiteral("MemoRQ"), rangeText());
        report.ShowReport(this);
    } catch (const std::exception&) {
        ShowWarning(QStringLiteral("打印错误，请联系管理员!"));
    }
}
