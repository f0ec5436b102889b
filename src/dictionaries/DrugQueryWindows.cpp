/*
 * Runs three read-only query windows: a drug compendium with usage notes and pictures, a list of
 * new drugs, and the stock per store. They share one path: the constructor builds controls and
 * connections, the first showEvent fills the lists, and a combo change turns the chosen codes into
 * a statement whose result is loaded into m_rows and shown by the grid. While code fills the
 * combos m_filling is set, so that their change signals start no queries; it must be cleared on
 * each way out. The grid may show its rows through a filter, so a grid row has to be mapped back
 * before it is used as a row of m_rows.
 */
#include "dictionaries/DrugQueryWindows.h"

#include "common/DbErrorText.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "dictionaries/CommonListParts.h"
#include "dictionaries/DictionaryControls.h"
#include "login/MessageBoxes.h"
#include "login/SessionContext.h"
#include "db/SqlRoutines.h"
#include "core_ui/OutsideLinks.h"
#include "print/GridReport.h"
#include "widgets/CachedRowsModel.h"
#include "widgets/DictGrid.h"
#include "widgets/GridFilter.h"
#include "widgets/GridNavigator.h"
#include "widgets/GridRoutines.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QShowEvent>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

QComboBox* drugQueryCombo(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setMinimumWidth(120);
    return c;
}

// Makes the grid the three windows share. The rows model is set before GridFilterModel is called
// on the grid, and it stays owned by the window that made it, not by the view.
DictGrid* drugQueryGrid(QWidget* parent, CachedRowsModel* rows)
{
    auto* g = new DictGrid(parent);
    g->setObjectName(QStringLiteral("DBGridEh1"));
    g->setModel(rows);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridFilterModel(g);
    return g;
}

// The row of the model's rows under the grid's cursor, or -1.
int drugQueryCurrentRow(const DictGrid* grid)
{
    QModelIndex at = grid->currentIndex();
    // Steps down through however many proxies lie over the rows model, whose own failed cast ends
    // the loop. With a filter hiding the first three rows, grid row 0 comes out as row 3.
    while (at.isValid()) {
        const auto* proxy = qobject_cast<const QAbstractProxyModel*>(at.model());
        if (!proxy)
            break;
        at = proxy->mapToSource(at);
    }
    return at.isValid() ? at.row() : -1;
}

// The row of the class, pharmacological class and form lists, each behind its label and
// reached with Alt+1, Alt+2, Alt+3.
QHBoxLayout* drugQueryClassFilters(QWidget* w, QComboBox*& drugClass, QComboBox*& pharm, QComboBox*& form)
{
    // The combos belong to w and are handed back through the reference parameters. The layout has
    // no parent yet, so the caller must add it to its own layout, which then takes it over.
    auto* filters = new QHBoxLayout;
    drugClass = drugQueryCombo(w, "ECmb_YPLB");
    pharm = drugQueryCombo(w, "ECmb_YPYL");
    form = drugQueryCombo(w, "ECmb_YPJX");
    const std::pair<const char*, QComboBox*> labelled[] = {{"类别", drugClass}, {"药理", pharm}, {"剂型", form}};
    int n = 0;
    for (const auto& [label, box] : labelled) {
        filters->addWidget(new QLabel(QString::fromUtf8(label), w));
        filters->addWidget(box);
        // The digit key codes are consecutive, so n running from 0 to 2 gives Alt+1 to Alt+3 in
        // the order of the table above; reordering the table moves the shortcuts too.
        auto* key = new QShortcut(QKeySequence(Qt::ALT | Qt::Key(Qt::Key_1 + n++)), w);
        QObject::connect(key, &QShortcut::activated, box, [box] { box->setFocus(); });
    }
    filters->addStretch(1);
    return filters;
}

// Loads a rows model from a statement; the window shows the error and keeps its rows.
bool drugQueryLoad(QWidget* w, DbSession& db, CachedRowsModel* rows, const SqlStatement& st)
{
    // When exec throws, load is not reached. The false result lets the refresh methods return
    // before they clear the filter or move the cursor.
    try {
        rows->load(db.exec(st));
        return true;
    } catch (const DbError& e) {
        ShowDBError(w->windowTitle(), e);
        return false;
    }
}

// Fills the pharmacological-class and form lists of a class: exact: the class's own
// (a class is always chosen), with "<全部>" last; else those whose class begins with the
// code (every one for the empty code), "<全部>" first. The first entry is chosen.
void drugQueryClassLists(QWidget* w, DbSession& db, QComboBox* pharm, QComboBox* form, const QString& classCode,
                         bool exact)
{
    const std::pair<QComboBox*, DrugClassListKind> lists[] = {{pharm, DrugClassListKind::Pharm},
                                                              {form, DrugClassListKind::Form}};
    // One try covers both lists, so an error on the first also ends the work on the second, which
    // keeps its former entries. The error is dealt with here, which lets the callers reset
    // m_filling in plain sequence.
    try {
        for (const auto& [box, list] : lists) {
            // Clearing and refilling changes the current index and raises currentIndexChanged; the
            // callers hold m_filling for that time.
            box->clear();
            if (!exact)
                box->addItem(QStringLiteral("<全部>"), QString());
            for (const DrugCodeName& c :
                 DrugClassList(db, list, classCode, exact ? DrugClassMatch::Exact : DrugClassMatch::Prefix))
                box->addItem(c.name, c.code);
            if (exact)
                box->addItem(QStringLiteral("<全部>"), QString());
            // With exact, index 0 is the class's first own entry, or "<全部>" when it has none;
            // otherwise it is "<全部>". Either way an entry is chosen, and "<全部>" carries the empty
            // code that sets no condition.
            box->setCurrentIndex(0);
        }
    } catch (const DbError& e) {
        ShowDBError(w->windowTitle(), e);
    }
}

// Adds the drug classes to a list, each under its code.
void drugQueryClasses(DbSession& db, QComboBox* box)
{
    // Database errors pass up to the showEvent of the calling window, which must reset m_filling
    // before it reports them.
    for (const DrugCodeName& c : DrugClasses(db))
        box->addItem(c.name, c.code);
}

}  // namespace

// ---- 药典查询 -------------------------------------------------------------------------

TfrmYs_YDCX::TfrmYs_YDCX(DbSession& db, QWidget* parent) : TfrmOperateModel(parent), m_db(db)
{
    // The grid has to exist before the navigator, filter and agent that are given it. The
    // connections come last, so that building the controls sets off no handler.
    setObjectName(QStringLiteral("frmYs_YDCX"));
    setWindowTitle(QStringLiteral("药典查询"));
    auto* bar = new QToolBar(this);
    ui.TBtnLocate = DictToolButton(bar, "TBtnLocate", QStringLiteral("过滤(&F)"), Qt::ToolButtonTextUnderIcon);
    ui.TBtnRefresh = DictToolButton(bar, "TBtnRefresh", QStringLiteral("刷新(&R)"), Qt::ToolButtonTextUnderIcon);
    ui.TBtnSelect = DictToolButton(bar, "TBtnSelect", QStringLiteral("选项(&O)"), Qt::ToolButtonTextUnderIcon);
    ui.TbtnPicture = DictToolButton(bar, "TbtnPicture", QStringLiteral("图文(&T)"), Qt::ToolButtonTextUnderIcon);
    ui.TBtnPrint = DictToolButton(bar, "TBtnPrint", QStringLiteral("打印(&P)"), Qt::ToolButtonTextUnderIcon);
    ui.TBtnExit = DictToolButton(bar, "TBtnExit", QStringLiteral("退出(&X)"), Qt::ToolButtonTextUnderIcon);
    // Has to stay the last button added: the next step hides whatever action is last on the bar,
    // and the separator and navigator follow only after it.
    ui.TBtnHelp = DictToolButton(bar, "TBtnHelp", QStringLiteral("帮助(&H)"), Qt::ToolButtonTextUnderIcon);
    // Help has nothing to show.
    bar->actions().constLast()->setVisible(false);
    QHBoxLayout* filters = drugQueryClassFilters(this, ui.ECmb_YPLB, ui.ECmb_YPYL, ui.ECmb_YPJX);
    m_rows = new CachedRowsModel(this);
    ui.DBGridEh1 = drugQueryGrid(this, m_rows);
    bar->addSeparator();
    bar->addWidget(NewGridNavigator(this, ui.DBGridEh1));
    ui.LblYPMC = new QLabel(this);
    ui.LblYPMC->setObjectName(QStringLiteral("LblYPMC"));
    ui.MemoYPSYSM = new QPlainTextEdit(this);
    ui.MemoYPSYSM->setObjectName(QStringLiteral("MemoYPSYSM"));
    ui.MemoYPSYSM->setReadOnly(true);
    ui.MemoYPSYSM->setMaximumHeight(90);
    ui.StatusBar1 = new QLabel(this);
    ui.StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    auto* notes = new QHBoxLayout;
    notes->addWidget(new QLabel(QStringLiteral("药品使用说明:"), this));
    notes->addWidget(ui.LblYPMC, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addLayout(filters);
    layout->addWidget(ui.DBGridEh1, 1);
    layout->addLayout(notes);
    layout->addWidget(ui.MemoYPSYSM);
    layout->addWidget(ui.StatusBar1);
    ui.GridFilter = new TDbGridEhFilter(this);
    ui.GridFilter->DbGridEh = ui.DBGridEh1;
    ui.GridAgent = new TDBgridEhAgent(this);
    ui.GridAgent->Source = ui.DBGridEh1;

    // Runs before AgentCreate, so that the agent meets the grid with its self-pay columns in
    // place.
    setCompendiumColumns();
    ui.GridAgent->AgentCreate();

    // Filters the rows already loaded, without a new query. The text put in the status line is
    // cleared again by TBtnRefreshClick together with the filter.
    connect(ui.TBtnLocate, &QToolButton::clicked, this, [this] {
        ui.GridFilter->FilterCurrentColumn();
        ui.StatusBar1->setText(QStringLiteral("查询条件为:") + ui.GridFilter->GetFilterText());
    });
    connect(ui.TBtnRefresh, &QToolButton::clicked, this, &TfrmYs_YDCX::TBtnRefreshClick);
    connect(ui.TBtnSelect, &QToolButton::clicked, this, [this] { ui.GridAgent->Execute(); });
    connect(ui.TbtnPicture, &QToolButton::clicked, this, &TfrmYs_YDCX::TbtnPictureClick);
    // The signal carries an index that the slot does not take; TbtnPictureClick goes by the grid's
    // current row.
    connect(ui.DBGridEh1, &QAbstractItemView::doubleClicked, this, &TfrmYs_YDCX::TbtnPictureClick);
    connect(ui.TBtnPrint, &QToolButton::clicked, this, &TfrmYs_YDCX::TBtnPrintClick);
    connect(ui.TBtnExit, &QToolButton::clicked, this, &QWidget::close);
    // A new class first gets its own lists, then a single query. LoadClassFilters keeps the two
    // lower combos silent, as resetting them would otherwise start queries of their own.
    connect(ui.ECmb_YPLB, &QComboBox::currentIndexChanged, this, [this] {
        if (m_filling)
            return;
        LoadClassFilters(ui.ECmb_YPLB->currentData().toString());
        TBtnRefreshClick();
    });
    for (QComboBox* c : {ui.ECmb_YPYL, ui.ECmb_YPJX})
        connect(c, &QComboBox::currentIndexChanged, this, [this] {
            if (!m_filling)
                TBtnRefreshClick();
        });
    // A view gets a new selection model whenever a model is set on it, so this must follow
    // drugQueryGrid; a later setModel on the grid would leave the notes unconnected.
    connect(ui.DBGridEh1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { showCurrentNotes(); });
    // Enter moves to the next row.
    ui.DBGridEh1->onKey = [this](QKeyEvent* k) {
        if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter)
            return false;
        // The row count is asked of the grid's own model, which can hold fewer rows than m_rows
        // under a filter. On the last of 5 rows, 4 + 1 < 5 fails and the cursor stays, yet the key
        // is still reported as handled.
        const QModelIndex at = ui.DBGridEh1->currentIndex();
        if (at.isValid() && at.row() + 1 < ui.DBGridEh1->model()->rowCount())
            ui.DBGridEh1->GoTo(at.row() + 1, at.column());
        return true;
    };
}

// The self-pay columns are fixed when the window is made.
void TfrmYs_YDCX::setCompendiumColumns()
{
    QList<CachedRowsModel::Column> columns{
        DictColumn("YPMC00", QStringLiteral("药品名称")), DictColumn("YPBM00", QStringLiteral("编码")),
        DictColumn("YPGG00", QStringLiteral("药品规格")), DictColumn("JXMC00", QStringLiteral("剂型")),
        DictColumn("BMMC00", QStringLiteral("药品别名")), DictColumn("LSJ000", QStringLiteral("零售价")),
        DictColumn("KCDW00", QStringLiteral("单位")),     DictColumn("YPTYM0", QStringLiteral("药品通用名")),
        DictColumn("PYSM00", QStringLiteral("拼音码")),   DictColumn("WBSM00", QStringLiteral("五笔码"))};
    // SelfPayClasses is kept because TBtnRefreshClick hands the same list to CompendiumStatement;
    // only so do a column and the field of the same number mean the same class. When the read
    // fails the list stays empty, and the window works without these columns.
    if (WsParams.YS_YDCXYBZFBL) {
        try {
            SelfPayClasses = ReadSelfPayClasses(m_db);
        } catch (const DbError& e) {
            ShowDBError(windowTitle(), e);
        }
        // The place in the list makes the field: the second class, i = 1, is shown from ZFBL02.
        for (int i = 0; i < SelfPayClasses.size(); ++i)
            columns << DictColumn(SelfPayField(i), QStringLiteral("自付比率|") + SelfPayClasses[i].second);
    }
    m_rows->setColumns(columns);
}

void TfrmYs_YDCX::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Neither they nor a later show may fill the lists again and lose the user's choice.
    if (e->spontaneous() || m_shown)
        return;
    // Set before the reads, so a failed first fill is not tried again on the next show.
    m_shown = true;
    // Needed even for adding entries: the first item put into an empty combo becomes current and
    // raises the change signal.
    m_filling = true;
    try {
        drugQueryClasses(m_db, ui.ECmb_YPLB);
    } catch (const DbError& err) {
        // Reset before the message and the return, or the combos would stay without effect as long
        // as the window lives.
        m_filling = false;
        ShowDBError(windowTitle(), err);
        return;
    }
    // This list has no "<全部>" entry, so the compendium always opens on one real class.
    if (ui.ECmb_YPLB->count() > 0)
        ui.ECmb_YPLB->setCurrentIndex(0);
    m_filling = false;
    // Called directly because the change signal was held back during filling. With no classes at
    // all the code is empty, and TBtnRefreshClick then returns at its index test.
    LoadClassFilters(ui.ECmb_YPLB->currentData().toString());
    TBtnRefreshClick();
}

void TfrmYs_YDCX::LoadClassFilters(const QString& classCode)
{
    m_filling = true;
    // True asks for the class's own entries only. Database errors are caught inside, so the reset
    // below is reached after a failed read too.
    drugQueryClassLists(this, m_db, ui.ECmb_YPYL, ui.ECmb_YPJX, classCode, true);
    m_filling = false;
}

void TfrmYs_YDCX::TBtnRefreshClick()
{
    if (ui.ECmb_YPLB->currentIndex() < 0)
        return;
    // A class with both lower lists on "<全部>" yields empty codes for those two, which the
    // statement skips, leaving only the condition on LBBH00.
    const DrugClassFilter f{ui.ECmb_YPLB->currentData().toString(), ui.ECmb_YPYL->currentData().toString(),
                            ui.ECmb_YPJX->currentData().toString()};
    if (!drugQueryLoad(this, m_db, m_rows, CompendiumStatement(f, SelfPayClasses)))
        return;
    // The filter is lifted only after the new rows are in, and before GoTo, so that row 0 is the
    // first of the loaded rows and not the first of a filtered rest.
    ui.GridFilter->ClearFilter();
    ui.StatusBar1->clear();
    if (m_rows->rowCount() > 0)
        ui.DBGridEh1->GoTo(0, 0);
    // Called outright because an empty result, or a cursor that stays on the same row, need not
    // raise currentRowChanged.
    showCurrentNotes();
}

void TfrmYs_YDCX::showCurrentNotes()
{
    // Gives -1 when the grid has no current row, for example after an empty result; the panel must
    // then be emptied so that it does not go on showing the last drug.
    const int row = drugQueryCurrentRow(ui.DBGridEh1);
    if (row < 0) {
        ui.LblYPMC->clear();
        ui.MemoYPSYSM->clear();
        return;
    }
    // YPMCGG and YPSYSM have no grid column but are read from the row here, so they must stay in
    // the select list of CompendiumStatement.
    ui.LblYPMC->setText(m_rows->text(row, QStringLiteral("YPBM00")).trimmed() + QStringLiteral("  ") +
                        m_rows->text(row, QStringLiteral("YPMCGG")).trimmed());
    ui.MemoYPSYSM->setPlainText(m_rows->text(row, QStringLiteral("YPSYSM")));
}

void TfrmYs_YDCX::TbtnPictureClick()
{
    const int row = drugQueryCurrentRow(ui.DBGridEh1);
    if (row < 0)
        return;
    // The prefix is tested on its own, since joined to a file name an unset one would no longer
    // look empty.
    const QString prefix = WsParams.YK_YWSCTP_BCLJ;
    if (prefix.isEmpty()) {
        ShowWarning(QStringLiteral("还未在数据库中配置药品图文的地址！"));
        return;
    }
    // "D:/pic/a.jpg" holds ":/" but not "://", so a drive path is taken as a local file.
    const QString target = DrugPictureTarget(prefix, m_rows->text(row, QStringLiteral("TPWJMC")));
    // An address opens in the browser, anything else is a file of this machine or the network.
    const QUrl url = target.contains(QStringLiteral("://")) ? QUrl(target) : QUrl::fromLocalFile(target);
    OpenWebAddress(url);
}

void TfrmYs_YDCX::TBtnPrintClick()
{
    // Tests the rows loaded, not those the filter leaves visible.
    if (m_rows->rowCount() == 0)
        return;
    PrintDrugListGrid(ui.DBGridEh1, ui.ECmb_YPYL->currentText(), ui.ECmb_YPJX->currentText());
}

// ---- 新药查询 -------------------------------------------------------------------------

TfrmYs_YDXYCX::TfrmYs_YDXYCX(DbSession& db, QWidget* parent) : TfrmOperateModel(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmYS_ydxycx"));
    setWindowTitle(QStringLiteral("新药查询 "));
    auto* bar = new QToolBar(this);
    ui.TBtnLocate = DictToolButton(bar, "TBtnLocate", QStringLiteral("过滤(&F)"), Qt::ToolButtonTextUnderIcon);
    ui.TBtnRefresh = DictToolButton(bar, "TBtnRefresh", QStringLiteral("刷新(&R)"), Qt::ToolButtonTextUnderIcon);
    ui.TBtnSelect = DictToolButton(bar, "TBtnSelect", QStringLiteral("选项(&O)"), Qt::ToolButtonTextUnderIcon);
    ui.TBtnPrint = DictToolButton(bar, "TBtnPrint", QStringLiteral("打印(&P)"), Qt::ToolButtonTextUnderIcon);
    ui.TBtnExit = DictToolButton(bar, "TBtnExit", QStringLiteral("退出(&X)"), Qt::ToolButtonTextUnderIcon);
    QHBoxLayout* filters = drugQueryClassFilters(this, ui.ECmb_YPLB, ui.ECmb_YPYL, ui.ECmb_YPJX);
    m_rows = new CachedRowsModel(this);
    // The usage notes YPSYSM and the key YPNM00 are left out of the columns but are still read
    // from the rows by showCurrentNotes.
    m_rows->setColumns({DictColumn("YPMC00", QStringLiteral("药品名称")), DictColumn("YPBM00", QStringLiteral("编码")),
                        DictColumn("YPGG00", QStringLiteral("药品规格")),
                        DictColumn("PYSM00", QStringLiteral("拼音码")), DictColumn("WBSM00", QStringLiteral("五笔码")),
                        DictColumn("QYRQ00", QStringLiteral("起用日期"))});
    ui.DBGridEh1 = drugQueryGrid(this, m_rows);
    bar->addSeparator();
    bar->addWidget(NewGridNavigator(this, ui.DBGridEh1));
    ui.DBGridEh1->installEventFilter(this);
    // Wheel events of a scroll area arrive at its viewport, so the filter must sit there for
    // eventFilter to catch them.
    ui.DBGridEh1->viewport()->installEventFilter(this);
    ui.MemoYPSYSM = new QPlainTextEdit(this);
    ui.MemoYPSYSM->setObjectName(QStringLiteral("MemoYPSYSM"));
    ui.MemoYPSYSM->setReadOnly(true);
    ui.MemoYPSYSM->setMaximumHeight(90);
    ui.StatusBar1 = new QLabel(this);
    ui.StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addLayout(filters);
    layout->addWidget(ui.DBGridEh1, 1);
    layout->addWidget(ui.MemoYPSYSM);
    layout->addWidget(ui.StatusBar1);
    ui.GridFilter = new TDbGridEhFilter(this);
    ui.GridFilter->DbGridEh = ui.DBGridEh1;
    ui.GridAgent = new TDBgridEhAgent(this);
    ui.GridAgent->Source = ui.DBGridEh1;
    ui.GridAgent->AgentCreate();

    connect(ui.TBtnLocate, &QToolButton::clicked, this, [this] {
        ui.GridFilter->FilterCurrentColumn();
        ui.StatusBar1->setText(QStringLiteral("查询条件为:") + ui.GridFilter->GetFilterText());
    });
    connect(ui.TBtnRefresh, &QToolButton::clicked, this, &TfrmYs_YDXYCX::TBtnRefreshClick);
    connect(ui.TBtnSelect, &QToolButton::clicked, this, [this] { ui.GridAgent->Execute(); });
    connect(ui.TBtnPrint, &QToolButton::clicked, this, [this] {
        if (m_rows->rowCount() > 0)
            ShowGridReport(ui.DBGridEh1, Login().HospitalName + QStringLiteral("新药信息"), QString(),
                           QStringLiteral("操作员:") + Login().CurEmpName);
    });
    connect(ui.TBtnExit, &QToolButton::clicked, this, &QWidget::close);
    // A double click runs the query again, which also lifts the filter and puts the cursor back on
    // the first row.
    connect(ui.DBGridEh1, &QAbstractItemView::doubleClicked, this, &TfrmYs_YDXYCX::TBtnRefreshClick);
    connect(ui.ECmb_YPLB, &QComboBox::currentIndexChanged, this, [this] {
        if (m_filling)
            return;
        // The lists below are renewed before the query, so that it cannot use a form or
        // pharmacological class left over from the former class.
        LoadClassFilters(ui.ECmb_YPLB->currentData().toString());
        TBtnRefreshClick();
    });
    for (QComboBox* c : {ui.ECmb_YPYL, ui.ECmb_YPJX})
        connect(c, &QComboBox::currentIndexChanged, this, [this] {
            if (!m_filling)
                TBtnRefreshClick();
        });
    connect(ui.DBGridEh1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { showCurrentNotes(); });
}

void TfrmYs_YDXYCX::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    if (e->spontaneous() || m_shown)
        return;
    m_shown = true;
    m_filling = true;
    // Goes in before the read, which puts it at index 0, where it is chosen below. Its empty code
    // is no condition, so the window opens on the new drugs of every class.
    ui.ECmb_YPLB->addItem(QStringLiteral("<全部>"), QString());
    try {
        drugQueryClasses(m_db, ui.ECmb_YPLB);
    } catch (const DbError& err) {
        m_filling = false;
        ShowDBError(windowTitle(), err);
        return;
    }
    ui.ECmb_YPLB->setCurrentIndex(0);
    m_filling = false;
    // The empty code is matched as a prefix, so both lists open with the entries of all classes.
    LoadClassFilters(QString());
    TBtnRefreshClick();
}

void TfrmYs_YDXYCX::LoadClassFilters(const QString& classCode)
{
    m_filling = true;
    // False matches by prefix and puts "<全部>" first, so changing the class always resets both
    // lists to no condition.
    drugQueryClassLists(this, m_db, ui.ECmb_YPYL, ui.ECmb_YPJX, classCode, false);
    m_filling = false;
}

void TfrmYs_YDXYCX::TBtnRefreshClick()
{
    // Needs no test for an empty class list as the compendium does: without a choice the codes are
    // empty, and the statement simply carries no class condition.
    const DrugClassFilter f{ui.ECmb_YPLB->currentData().toString(), ui.ECmb_YPYL->currentData().toString(),
                            ui.ECmb_YPJX->currentData().toString()};
    if (!drugQueryLoad(this, m_db, m_rows, NewDrugsStatement(f)))
        return;
    ui.GridFilter->ClearFilter();
    ui.StatusBar1->clear();
    if (m_rows->rowCount() > 0)
        ui.DBGridEh1->GoTo(0, 0);
    showCurrentNotes();
}

void TfrmYs_YDXYCX::showCurrentNotes()
{
    const int row = drugQueryCurrentRow(ui.DBGridEh1);
    // A row whose YPNM00 is not a positive number counts as no drug, and its notes are not shown.
    if (row < 0 || m_rows->value(row, QStringLiteral("YPNM00")).toLongLong() <= 0) {
        ui.MemoYPSYSM->clear();
        return;
    }
    ui.MemoYPSYSM->setPlainText(m_rows->text(row, QStringLiteral("YPSYSM")));
}

bool TfrmYs_YDXYCX::eventFilter(QObject* watched, QEvent* event)
{
    // The wheel steps through the rows as the arrow keys do.
    if (watched == ui.DBGridEh1->viewport() && event->type() == QEvent::Wheel && ui.DBGridEh1->hasFocus()) {
        // Turning the wheel down gives a negative delta: -120 sends Down, 120 sends Up. One event
        // moves one row, however large the delta.
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        QKeyEvent key(QEvent::KeyPress, delta <= 0 ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier);
        // sendEvent delivers at once, so the key can live on the stack, and the cursor has already
        // moved when the notes are read below.
        QApplication::sendEvent(ui.DBGridEh1, &key);
        showCurrentNotes();
        // Keeps the event from the viewport, which would otherwise scroll in addition to the step.
        return true;
    }
    // Everything else goes to the base class, including the wheel over a grid without focus.
    return TfrmOperateModel::eventFilter(watched, event);
}

// ---- 药品库存量查询 ---------------------------------------------------------------------

TfrmBq_QueryYpkc::TfrmBq_QueryYpkc(DbSession& db, QWidget* parent) : TfrmQueryModel(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmBQ_QueryYpkc"));
    setWindowTitle(QStringLiteral("药品库存量查询"));
    // Adds the maximised flag to the present state instead of replacing it.
    setWindowState(windowState() | Qt::WindowMaximized);
    auto* bar = new QToolBar(this);
    ui.TBtnLocate = DictToolButton(bar, "TBtnLocate", QStringLiteral("过滤(&F)"), Qt::ToolButtonTextUnderIcon);
    ui.TBtnRefresh = DictToolButton(bar, "TBtnRefresh", QStringLiteral("刷新(&R)"), Qt::ToolButtonTextUnderIcon);
    ui.TBtnSelect = DictToolButton(bar, "TBtnSelect", QStringLiteral("选项(&O)"), Qt::ToolButtonTextUnderIcon);
    ui.TBtnPrint = DictToolButton(bar, "TBtnPrint", QStringLiteral("打印(&P)"), Qt::ToolButtonTextUnderIcon);
    ui.TBtnExit = DictToolButton(bar, "TBtnExit", QStringLiteral("退出(&X)"), Qt::ToolButtonTextUnderIcon);
    auto* filters = new QHBoxLayout;
    ui.ECmb_LB = drugQueryCombo(this, "ECmb_LB");
    ui.ECmb_YL = drugQueryCombo(this, "ECmb_YL");
    ui.ECmb_JX = drugQueryCombo(this, "ECmb_JX");
    ui.ECmb_YF = drugQueryCombo(this, "ECmb_YF");
    const std::pair<const char*, QComboBox*> labelled[] = {
        {"类别", ui.ECmb_LB}, {"药理", ui.ECmb_YL}, {"剂型", ui.ECmb_JX}, {"库房", ui.ECmb_YF}};
    for (const auto& [label, box] : labelled) {
        filters->addWidget(new QLabel(QString::fromUtf8(label), this));
        filters->addWidget(box);
    }
    filters->addStretch(1);
    m_rows = new CachedRowsModel(this);
    // Taking the columns from StockFields ties the grid to the sorting: the field of a clicked
    // column is sure to be one that StockStatement accepts.
    QList<CachedRowsModel::Column> columns;
    for (const auto& field : StockFields())
        columns << DictColumn(field.first, field.second);
    m_rows->setColumns(columns);
    // Stopped stock in orange red.
    m_rows->rowColour = [this](int row) {
        // Compares with the text StockStatement writes into SYBZ00; changing it in one place only
        // would lose the colour.
        return m_rows->text(row, QStringLiteral("SYBZ00")) == QStringLiteral("停用") ? DelphiColour(2583010) : QColor();
    };
    ui.DBGridEh1 = drugQueryGrid(this, m_rows);
    bar->addSeparator();
    bar->addWidget(NewGridNavigator(this, ui.DBGridEh1));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addLayout(filters);
    layout->addWidget(ui.DBGridEh1, 1);
    ui.GridFilter = new TDbGridEhFilter(this);
    ui.GridFilter->DbGridEh = ui.DBGridEh1;
    ui.GridAgent = new TDBgridEhAgent(this);
    ui.GridAgent->Source = ui.DBGridEh1;

    connect(ui.TBtnLocate, &QToolButton::clicked, this, [this] { ui.GridFilter->FilterCurrentColumn(); });
    connect(ui.TBtnRefresh, &QToolButton::clicked, this, [this] { ui.GridFilter->ClearFilter(); });
    connect(ui.TBtnSelect, &QToolButton::clicked, this, [this] { ui.GridAgent->Execute(); });
    connect(ui.TBtnPrint, &QToolButton::clicked, this, [this] {
        if (m_rows->rowCount() > 0)
            ShowGridReport(ui.DBGridEh1, QString(), QString(), QString());
    });
    connect(ui.TBtnExit, &QToolButton::clicked, this, &QWidget::close);
    connect(ui.ECmb_LB, &QComboBox::currentIndexChanged, this, [this] {
        if (m_filling)
            return;
        // Refills the two lists under the class before the query. The store keeps its choice, as
        // it does not depend on the class.
        fillClassLists(ui.ECmb_LB->currentData().toString());
        RunQuery();
    });
    for (QComboBox* c : {ui.ECmb_YL, ui.ECmb_JX, ui.ECmb_YF})
        connect(c, &QComboBox::currentIndexChanged, this, [this] {
            if (!m_filling)
                RunQuery();
        });
    // A header emits sectionClicked only when its sections are clickable, and TitleClick depends
    // on that signal.
    ui.DBGridEh1->horizontalHeader()->setSectionsClickable(true);
    connect(ui.DBGridEh1->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfrmBq_QueryYpkc::TitleClick);
}

void TfrmBq_QueryYpkc::showEvent(QShowEvent* e)
{
    TfrmQueryModel::showEvent(e);
    if (e->spontaneous() || m_shown)
        return;
    m_shown = true;
    m_filling = true;
    try {
        // Read first, because it decides which stores the list below offers; an error here leaves
        // all lists unfilled and skips the first query.
        const bool store = StockShowsDrugStore(m_db);
        // Each list opens on an empty entry, no condition.
        const auto fill = [](QComboBox* box, const auto& read) {
            // The read is handed in as a function and runs inside this try, so a database error in
            // it leaves the lambda and ends in the catch below.
            box->clear();
            box->addItem(QString(), QVariant(QString()));
            for (const DrugCodeName& c : read())
                box->addItem(c.name, c.code);
            box->setCurrentIndex(0);
        };
        fill(ui.ECmb_LB, [this] { return DrugClasses(m_db); });
        fill(ui.ECmb_YF, [this, store] { return StockStores(m_db, store); });
    } catch (const DbError& err) {
        m_filling = false;
        ShowDBError(windowTitle(), err);
        return;
    }
    m_filling = false;
    // Sets and clears m_filling itself, so it must follow the reset above and not stand within the
    // guarded part.
    fillClassLists(QString());
    ui.GridAgent->AgentCreate();
    // The first query, started by hand since the filling above was silent; all four lists stand on
    // their empty entry.
    RunQuery();
}

void TfrmBq_QueryYpkc::fillClassLists(const QString& classCode)
{
    m_filling = true;
    try {
        const std::pair<QComboBox*, DrugClassListKind> lists[] = {{ui.ECmb_YL, DrugClassListKind::Pharm},
                                                                  {ui.ECmb_JX, DrugClassListKind::Form}};
        for (const auto& [box, list] : lists) {
            box->clear();
            box->addItem(QString(), QVariant(QString()));
            // An empty class code lists the entries of all classes, any other code only those of
            // that very class, not of classes beginning with it.
            for (const DrugCodeName& c : DrugClassList(m_db, list, classCode, DrugClassMatch::OwnOrAll))
                box->addItem(c.name, c.code);
            box->setCurrentIndex(0);
        }
    } catch (const DbError& e) {
        // Caught within the method, so that the flag is cleared below and the query of the caller
        // still runs.
        ShowDBError(windowTitle(), e);
    }
    m_filling = false;
}

StockFilter TfrmBq_QueryYpkc::chosenFilter() const
{
    const auto code = [](const QComboBox* box) {
        // Index 0 is the empty entry and -1 means no entry at all; both become a null string. The
        // index decides, not the text, because StockStatement tells null from empty.
        return box->currentIndex() <= 0 ? QString() : box->currentData().toString();
    };
    StockFilter f;
    f.store = code(ui.ECmb_YF);
    f.drugClass = code(ui.ECmb_LB);
    f.pharmClass = code(ui.ECmb_YL);
    f.form = code(ui.ECmb_JX);
    return f;
}

void TfrmBq_QueryYpkc::RunQuery()
{
    // A combo change starts again from the order by name.
    m_sortField.clear();
    m_descending = false;
    // The title markers hold the state from which TitleClick works out its next step, so they must
    // be reset along with the sort; a marker left behind would make the next click skip a step.
    for (int c = 0; c < m_rows->columnCount(); ++c)
        SetGridTitleMarker(ui.DBGridEh1, c, gmNone);
    ui.GridFilter->ClearFilter();
    drugQueryLoad(this, m_db, m_rows, StockStatement(chosenFilter()));
}

void TfrmBq_QueryYpkc::TitleClick(int column)
{
    // The signal passes a column's logical index, which stays the same when the user drags the
    // column elsewhere, so it can be used on columns() directly.
    if (column < 0 || column >= m_rows->columns().size())
        return;
    // Read before the loop below wipes the markers; afterwards each column would look unsorted.
    const TGridTitleMarker now = GridTitleMarker(ui.DBGridEh1, column);
    // The first click sorts ascending, the second descending, the third goes back to the order by
    // name. A click on another column starts at ascending, because only one column bears a marker
    // at a time.
    const TGridTitleMarker next = now == gmNone ? smDownEh : now == smDownEh ? smUpEh : gmNone;
    for (int c = 0; c < m_rows->columnCount(); ++c)
        SetGridTitleMarker(ui.DBGridEh1, c, gmNone);
    SetGridTitleMarker(ui.DBGridEh1, column, next);
    // Starts from the combos' present choice, so sorting keeps the same selection. The order is
    // made by the database, which is why the query runs again.
    StockFilter f = chosenFilter();
    if (next != gmNone) {
        f.sortField = m_rows->columns()[column].field;
        f.descending = next == smUpEh;
    }
    // After the third click the field is empty here, the same state that RunQuery sets.
    m_sortField = f.sortField;
    m_descending = f.descending;
    // Unlike RunQuery, this leaves the grid's filter in place.
    drugQueryLoad(this, m_db, m_rows, StockStatement(f));
}

void TfrmBq_QueryYpkc::closeEvent(QCloseEvent* e)
{
    // Where closing only hides the window, showEvent does not fill it a second time, so a filter
    // left on would still hide rows at the next show.
    ui.GridFilter->ClearFilter();
    TfrmQueryModel::closeEvent(e);
}
