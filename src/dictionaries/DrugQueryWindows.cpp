#include "dictionaries/DrugQueryWindows.h"

#include "common/DbErrorText.h"
#include "common/SharedRoutines.h"
#include "common/WsParams.h"
#include "core/DataModule.h"
#include "core/DbError.h"
#include "core/DbResult.h"
#include "core/MessageBoxes.h"
#include "core/SessionContext.h"
#include "core/SqlRoutines.h"
#include "core_ui/OutsideLinks.h"
#include "print/GridReport.h"
#include "widgets/CachedRowsModel.h"
#include "widgets/DictGrid.h"
#include "widgets/GridFilter.h"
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

QToolButton* drugQueryButton(QToolBar* bar, const char* name, const QString& caption)
{
    auto* b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->addWidget(b);
    return b;
}

TCachedRowsModel::Column drugQueryColumn(const QString& field, const QString& title)
{
    TCachedRowsModel::Column c;
    c.field = field;
    c.title = title;
    c.readOnly = true;
    return c;
}

QComboBox* drugQueryCombo(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setMinimumWidth(120);
    return c;
}

TDictGrid* drugQueryGrid(QWidget* parent, TCachedRowsModel* rows)
{
    auto* g = new TDictGrid(parent);
    g->setObjectName(QStringLiteral("DBGridEh1"));
    g->setModel(rows);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridFilterModel(g);
    return g;
}

// The row of the model's rows under the grid's cursor, or -1.
int drugQueryCurrentRow(const TDictGrid* grid)
{
    QModelIndex at = grid->currentIndex();
    while (at.isValid()) {
        const auto* proxy = qobject_cast<const QAbstractProxyModel*>(at.model());
        if (!proxy)
            break;
        at = proxy->mapToSource(at);
    }
    return at.isValid() ? at.row() : -1;
}

// Loads a rows model from a statement; the window shows the error and keeps its rows.
bool drugQueryLoad(QWidget* w, TCachedRowsModel* rows, const TDrugQueryStatement& st)
{
    try {
        rows->load(frmDB->DBHis.exec(st.sql, st.values));
        return true;
    } catch (const DbError& e) {
        ShowDBError(w->windowTitle(), e);
        return false;
    }
}

// Fills the pharmacological-class and form lists of a class: exact: the class's own
// (a class is always chosen), with "<全部>" last; else those whose class begins with the
// code (every one for the empty code), "<全部>" first. The first entry is chosen.
void drugQueryClassLists(QWidget* w, QComboBox* pharm, QComboBox* form, const QString& classCode, bool exact)
{
    const struct {
        QComboBox* box;
        const char* sql;
    } lists[] = {{pharm, "select YLBH00, YLMC00 from BM_YPYL00 where LBBH00 %1 order by YLBH00"},
                 {form, "select JXBH00, JXMC00 from BM_YPJX00 where LBBH00 %1 order by JXBH00"}};
    QString code = classCode.trimmed();
    QString prefix = code;
    prefix.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    prefix.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    prefix.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    try {
        for (const auto& l : lists) {
            l.box->clear();
            if (!exact)
                l.box->addItem(QStringLiteral("<全部>"), QString());
            DbResult r = frmDB->DBHis.exec(
                QString::fromLatin1(l.sql).arg(exact ? QStringLiteral("=?") : QStringLiteral("like ? escape '\\'")),
                {exact ? code : prefix + QLatin1Char('%')});
            while (r.next())
                l.box->addItem(r.value(1).toString().trimmed(), r.value(0).toString().trimmed());
            if (exact)
                l.box->addItem(QStringLiteral("<全部>"), QString());
            l.box->setCurrentIndex(0);
        }
    } catch (const DbError& e) {
        ShowDBError(w->windowTitle(), e);
    }
}

}  // namespace

// ---- 药典查询 -------------------------------------------------------------------------

TfrmYs_YDCX::TfrmYs_YDCX(QWidget* parent) : TfrmOperateModel(parent)
{
    setObjectName(QStringLiteral("frmYs_YDCX"));
    setWindowTitle(QStringLiteral("药典查询"));
    auto* bar = new QToolBar(this);
    TBtnLocate = drugQueryButton(bar, "TBtnLocate", QStringLiteral("过滤(&F)"));
    TBtnRefresh = drugQueryButton(bar, "TBtnRefresh", QStringLiteral("刷新(&R)"));
    TBtnSelect = drugQueryButton(bar, "TBtnSelect", QStringLiteral("选项(&O)"));
    TbtnPicture = drugQueryButton(bar, "TbtnPicture", QStringLiteral("图文(&T)"));
    TBtnPrint = drugQueryButton(bar, "TBtnPrint", QStringLiteral("打印(&P)"));
    TBtnExit = drugQueryButton(bar, "TBtnExit", QStringLiteral("退出(&X)"));
    TBtnHelp = drugQueryButton(bar, "TBtnHelp", QStringLiteral("帮助(&H)"));
    // Help has nothing to show.
    bar->actions().constLast()->setVisible(false);
    auto* filters = new QHBoxLayout;
    ECmb_YPLB = drugQueryCombo(this, "ECmb_YPLB");
    ECmb_YPYL = drugQueryCombo(this, "ECmb_YPYL");
    ECmb_YPJX = drugQueryCombo(this, "ECmb_YPJX");
    const std::pair<const char*, QComboBox*> labelled[] = {
        {"类别", ECmb_YPLB}, {"药理", ECmb_YPYL}, {"剂型", ECmb_YPJX}};
    int n = 0;
    for (const auto& [label, box] : labelled) {
        filters->addWidget(new QLabel(QString::fromUtf8(label), this));
        filters->addWidget(box);
        auto* key = new QShortcut(QKeySequence(Qt::ALT | Qt::Key(Qt::Key_1 + n++)), this);
        connect(key, &QShortcut::activated, box, [box] { box->setFocus(); });
    }
    filters->addStretch(1);
    m_rows = new TCachedRowsModel(this);
    DBGridEh1 = drugQueryGrid(this, m_rows);
    LblYPMC = new QLabel(this);
    LblYPMC->setObjectName(QStringLiteral("LblYPMC"));
    MemoYPSYSM = new QPlainTextEdit(this);
    MemoYPSYSM->setObjectName(QStringLiteral("MemoYPSYSM"));
    MemoYPSYSM->setReadOnly(true);
    MemoYPSYSM->setMaximumHeight(90);
    StatusBar1 = new QLabel(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    auto* notes = new QHBoxLayout;
    notes->addWidget(new QLabel(QStringLiteral("药品使用说明:"), this));
    notes->addWidget(LblYPMC, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addLayout(filters);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(notes);
    layout->addWidget(MemoYPSYSM);
    layout->addWidget(StatusBar1);
    GridFilter = new TDbGridEhFilter(this);
    GridFilter->DbGridEh = DBGridEh1;
    GridAgent = new TDBgridEhAgent(this);
    GridAgent->Source = DBGridEh1;

    // The self-pay columns are fixed when the window is made.
    QList<TCachedRowsModel::Column> columns{
        drugQueryColumn("YPMC00", QStringLiteral("药品名称")), drugQueryColumn("YPBM00", QStringLiteral("编码")),
        drugQueryColumn("YPGG00", QStringLiteral("药品规格")), drugQueryColumn("JXMC00", QStringLiteral("剂型")),
        drugQueryColumn("BMMC00", QStringLiteral("药品别名")), drugQueryColumn("LSJ000", QStringLiteral("零售价")),
        drugQueryColumn("KCDW00", QStringLiteral("单位")), drugQueryColumn("YPTYM0", QStringLiteral("药品通用名")),
        drugQueryColumn("PYSM00", QStringLiteral("拼音码")), drugQueryColumn("WBSM00", QStringLiteral("五笔码"))};
    if (WsParams.YS_YDCXYBZFBL == 'Y') {
        try {
            const TDrugQueryStatement st = SelfPayClassesStatement();
            DbResult r = frmDB->DBHis.exec(st.sql, st.values);
            while (r.next())
                SelfPayClasses << TSelfPayClass{r.text(0).trimmed(), r.text(1).trimmed()};
        } catch (const DbError& e) {
            ShowDBError(windowTitle(), e);
        }
        for (int i = 0; i < SelfPayClasses.size(); ++i)
            columns << drugQueryColumn(SelfPayField(i), QStringLiteral("自付比率|") + SelfPayClasses[i].second);
    }
    m_rows->setColumns(columns);
    GridAgent->AgentCreate();

    connect(TBtnLocate, &QToolButton::clicked, this, [this] {
        GridFilter->FilterCurrentColumn();
        StatusBar1->setText(QStringLiteral("查询条件为:") + GridFilter->GetFilterText());
    });
    connect(TBtnRefresh, &QToolButton::clicked, this, &TfrmYs_YDCX::TBtnRefreshClick);
    connect(TBtnSelect, &QToolButton::clicked, this, [this] { GridAgent->Execute(); });
    connect(TbtnPicture, &QToolButton::clicked, this, &TfrmYs_YDCX::TbtnPictureClick);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &TfrmYs_YDCX::TbtnPictureClick);
    connect(TBtnPrint, &QToolButton::clicked, this, &TfrmYs_YDCX::TBtnPrintClick);
    connect(TBtnExit, &QToolButton::clicked, this, &QWidget::close);
    connect(ECmb_YPLB, &QComboBox::currentIndexChanged, this, [this] {
        if (m_filling)
            return;
        LoadClassFilters(ECmb_YPLB->currentData().toString());
        TBtnRefreshClick();
    });
    for (QComboBox* c : {ECmb_YPYL, ECmb_YPJX})
        connect(c, &QComboBox::currentIndexChanged, this, [this] {
            if (!m_filling)
                TBtnRefreshClick();
        });
    connect(DBGridEh1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { showCurrentNotes(); });
    // Enter moves to the next row.
    DBGridEh1->onKey = [this](QKeyEvent* k) {
        if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter)
            return false;
        const QModelIndex at = DBGridEh1->currentIndex();
        if (at.isValid() && at.row() + 1 < DBGridEh1->model()->rowCount())
            DBGridEh1->GoTo(at.row() + 1, at.column());
        return true;
    };
}

void TfrmYs_YDCX::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    if (e->spontaneous() || m_shown)
        return;
    m_shown = true;
    m_filling = true;
    try {
        DbResult r = frmDB->DBHis.exec(QStringLiteral("select LBBH00, LBMC00 from BM_YPLB00 order by LBBH00"));
        while (r.next())
            ECmb_YPLB->addItem(r.text(QStringLiteral("LBMC00")).trimmed(), r.text(QStringLiteral("LBBH00")).trimmed());
    } catch (const DbError& err) {
        m_filling = false;
        ShowDBError(windowTitle(), err);
        return;
    }
    if (ECmb_YPLB->count() > 0)
        ECmb_YPLB->setCurrentIndex(0);
    m_filling = false;
    LoadClassFilters(ECmb_YPLB->currentData().toString());
    TBtnRefreshClick();
}

void TfrmYs_YDCX::LoadClassFilters(const QString& classCode)
{
    m_filling = true;
    drugQueryClassLists(this, ECmb_YPYL, ECmb_YPJX, classCode, true);
    m_filling = false;
}

void TfrmYs_YDCX::TBtnRefreshClick()
{
    if (ECmb_YPLB->currentIndex() < 0)
        return;
    const TDrugClassFilter f{ECmb_YPLB->currentData().toString(), ECmb_YPYL->currentData().toString(),
                             ECmb_YPJX->currentData().toString()};
    if (!drugQueryLoad(this, m_rows, CompendiumStatement(f, SelfPayClasses)))
        return;
    GridFilter->ClearFilter();
    StatusBar1->clear();
    if (m_rows->rowCount() > 0)
        DBGridEh1->GoTo(0, 0);
    showCurrentNotes();
}

void TfrmYs_YDCX::showCurrentNotes()
{
    const int row = drugQueryCurrentRow(DBGridEh1);
    if (row < 0) {
        LblYPMC->clear();
        MemoYPSYSM->clear();
        return;
    }
    LblYPMC->setText(m_rows->text(row, QStringLiteral("YPBM00")).trimmed() + QStringLiteral("  ") +
                     m_rows->text(row, QStringLiteral("YPMCGG")).trimmed());
    MemoYPSYSM->setPlainText(m_rows->text(row, QStringLiteral("YPSYSM")));
}

void TfrmYs_YDCX::TbtnPictureClick()
{
    const int row = drugQueryCurrentRow(DBGridEh1);
    if (row < 0)
        return;
    const QString prefix = WsParams.YK_YWSCTP_BCLJ;
    if (prefix.isEmpty()) {
        ShowWarning(QStringLiteral("还未在数据库中配置药品图文的地址！"));
        return;
    }
    const QString target = DrugPictureTarget(prefix, m_rows->text(row, QStringLiteral("TPWJMC")));
    // An address opens in the browser, anything else is a file of this machine or the network.
    const QUrl url = target.contains(QStringLiteral("://")) ? QUrl(target) : QUrl::fromLocalFile(target);
    OpenWebAddress(url);
}

void TfrmYs_YDCX::TBtnPrintClick()
{
    if (m_rows->rowCount() == 0)
        return;
    ShowGridReport(DBGridEh1, Login().HospitalName + QStringLiteral("药品信息"),
                   QStringLiteral("药理类别:") + ECmb_YPYL->currentText() + QStringLiteral("    剂型:") +
                       ECmb_YPJX->currentText(),
                   QStringLiteral("操作员:") + Login().CurEmpName + QStringLiteral("        打印日期：") +
                       ServerNow().date().toString(QStringLiteral("yyyy-MM-dd")));
}

// ---- 新药查询 -------------------------------------------------------------------------

TfrmYs_YDXYCX::TfrmYs_YDXYCX(QWidget* parent) : TfrmOperateModel(parent)
{
    setObjectName(QStringLiteral("frmYS_ydxycx"));
    setWindowTitle(QStringLiteral("新药查询 "));
    auto* bar = new QToolBar(this);
    TBtnLocate = drugQueryButton(bar, "TBtnLocate", QStringLiteral("过滤(&F)"));
    TBtnRefresh = drugQueryButton(bar, "TBtnRefresh", QStringLiteral("刷新(&R)"));
    TBtnSelect = drugQueryButton(bar, "TBtnSelect", QStringLiteral("选项(&O)"));
    TBtnPrint = drugQueryButton(bar, "TBtnPrint", QStringLiteral("打印(&P)"));
    TBtnExit = drugQueryButton(bar, "TBtnExit", QStringLiteral("退出(&X)"));
    auto* filters = new QHBoxLayout;
    ECmb_YPLB = drugQueryCombo(this, "ECmb_YPLB");
    ECmb_YPYL = drugQueryCombo(this, "ECmb_YPYL");
    ECmb_YPJX = drugQueryCombo(this, "ECmb_YPJX");
    const std::pair<const char*, QComboBox*> labelled[] = {
        {"类别", ECmb_YPLB}, {"药理", ECmb_YPYL}, {"剂型", ECmb_YPJX}};
    int n = 0;
    for (const auto& [label, box] : labelled) {
        filters->addWidget(new QLabel(QString::fromUtf8(label), this));
        filters->addWidget(box);
        auto* key = new QShortcut(QKeySequence(Qt::ALT | Qt::Key(Qt::Key_1 + n++)), this);
        connect(key, &QShortcut::activated, box, [box] { box->setFocus(); });
    }
    filters->addStretch(1);
    m_rows = new TCachedRowsModel(this);
    m_rows->setColumns({drugQueryColumn("YPMC00", QStringLiteral("药品名称")), drugQueryColumn("YPBM00", QStringLiteral("编码")),
                        drugQueryColumn("YPGG00", QStringLiteral("药品规格")), drugQueryColumn("PYSM00", QStringLiteral("拼音码")),
                        drugQueryColumn("WBSM00", QStringLiteral("五笔码")), drugQueryColumn("QYRQ00", QStringLiteral("起用日期"))});
    DBGridEh1 = drugQueryGrid(this, m_rows);
    DBGridEh1->installEventFilter(this);
    DBGridEh1->viewport()->installEventFilter(this);
    MemoYPSYSM = new QPlainTextEdit(this);
    MemoYPSYSM->setObjectName(QStringLiteral("MemoYPSYSM"));
    MemoYPSYSM->setReadOnly(true);
    MemoYPSYSM->setMaximumHeight(90);
    StatusBar1 = new QLabel(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addLayout(filters);
    layout->addWidget(DBGridEh1, 1);
    layout->addWidget(MemoYPSYSM);
    layout->addWidget(StatusBar1);
    GridFilter = new TDbGridEhFilter(this);
    GridFilter->DbGridEh = DBGridEh1;
    GridAgent = new TDBgridEhAgent(this);
    GridAgent->Source = DBGridEh1;
    GridAgent->AgentCreate();

    connect(TBtnLocate, &QToolButton::clicked, this, [this] {
        GridFilter->FilterCurrentColumn();
        StatusBar1->setText(QStringLiteral("查询条件为:") + GridFilter->GetFilterText());
    });
    connect(TBtnRefresh, &QToolButton::clicked, this, &TfrmYs_YDXYCX::TBtnRefreshClick);
    connect(TBtnSelect, &QToolButton::clicked, this, [this] { GridAgent->Execute(); });
    connect(TBtnPrint, &QToolButton::clicked, this, [this] {
        if (m_rows->rowCount() > 0)
            ShowGridReport(DBGridEh1, Login().HospitalName + QStringLiteral("新药信息"), QString(),
                           QStringLiteral("操作员:") + Login().CurEmpName);
    });
    connect(TBtnExit, &QToolButton::clicked, this, &QWidget::close);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &TfrmYs_YDXYCX::TBtnRefreshClick);
    connect(ECmb_YPLB, &QComboBox::currentIndexChanged, this, [this] {
        if (m_filling)
            return;
        LoadClassFilters(ECmb_YPLB->currentData().toString());
        TBtnRefreshClick();
    });
    for (QComboBox* c : {ECmb_YPYL, ECmb_YPJX})
        connect(c, &QComboBox::currentIndexChanged, this, [this] {
            if (!m_filling)
                TBtnRefreshClick();
        });
    connect(DBGridEh1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { showCurrentNotes(); });
}

void TfrmYs_YDXYCX::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    if (e->spontaneous() || m_shown)
        return;
    m_shown = true;
    m_filling = true;
    ECmb_YPLB->addItem(QStringLiteral("<全部>"), QString());
    try {
        DbResult r = frmDB->DBHis.exec(QStringLiteral("select LBBH00, LBMC00 from BM_YPLB00 order by LBBH00"));
        while (r.next())
            ECmb_YPLB->addItem(r.text(QStringLiteral("LBMC00")).trimmed(), r.text(QStringLiteral("LBBH00")).trimmed());
    } catch (const DbError& err) {
        m_filling = false;
        ShowDBError(windowTitle(), err);
        return;
    }
    ECmb_YPLB->setCurrentIndex(0);
    m_filling = false;
    LoadClassFilters(QString());
    TBtnRefreshClick();
}

void TfrmYs_YDXYCX::LoadClassFilters(const QString& classCode)
{
    m_filling = true;
    drugQueryClassLists(this, ECmb_YPYL, ECmb_YPJX, classCode, false);
    m_filling = false;
}

void TfrmYs_YDXYCX::TBtnRefreshClick()
{
    const TDrugClassFilter f{ECmb_YPLB->currentData().toString(), ECmb_YPYL->currentData().toString(),
                             ECmb_YPJX->currentData().toString()};
    if (!drugQueryLoad(this, m_rows, NewDrugsStatement(f)))
        return;
    GridFilter->ClearFilter();
    StatusBar1->clear();
    if (m_rows->rowCount() > 0)
        DBGridEh1->GoTo(0, 0);
    showCurrentNotes();
}

void TfrmYs_YDXYCX::showCurrentNotes()
{
    const int row = drugQueryCurrentRow(DBGridEh1);
    if (row < 0 || m_rows->value(row, QStringLiteral("YPNM00")).toLongLong() <= 0) {
        MemoYPSYSM->clear();
        return;
    }
    MemoYPSYSM->setPlainText(m_rows->text(row, QStringLiteral("YPSYSM")));
}

bool TfrmYs_YDXYCX::eventFilter(QObject* watched, QEvent* event)
{
    // The wheel steps through the rows as the arrow keys do.
    if (watched == DBGridEh1->viewport() && event->type() == QEvent::Wheel && DBGridEh1->hasFocus()) {
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        QKeyEvent key(QEvent::KeyPress, delta <= 0 ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier);
        QApplication::sendEvent(DBGridEh1, &key);
        showCurrentNotes();
        return true;
    }
    return TfrmOperateModel::eventFilter(watched, event);
}

// ---- 药品库存量查询 ---------------------------------------------------------------------

TfrmBq_QueryYpkc::TfrmBq_QueryYpkc(QWidget* parent) : TfrmQueryModel(parent)
{
    setObjectName(QStringLiteral("frmBQ_QueryYpkc"));
    setWindowTitle(QStringLiteral("药品库存量查询"));
    setWindowState(windowState() | Qt::WindowMaximized);
    auto* bar = new QToolBar(this);
    TBtnLocate = drugQueryButton(bar, "TBtnLocate", QStringLiteral("过滤(&F)"));
    TBtnRefresh = drugQueryButton(bar, "TBtnRefresh", QStringLiteral("刷新(&R)"));
    TBtnSelect = drugQueryButton(bar, "TBtnSelect", QStringLiteral("选项(&O)"));
    TBtnPrint = drugQueryButton(bar, "TBtnPrint", QStringLiteral("打印(&P)"));
    TBtnExit = drugQueryButton(bar, "TBtnExit", QStringLiteral("退出(&X)"));
    auto* filters = new QHBoxLayout;
    ECmb_LB = drugQueryCombo(this, "ECmb_LB");
    ECmb_YL = drugQueryCombo(this, "ECmb_YL");
    ECmb_JX = drugQueryCombo(this, "ECmb_JX");
    ECmb_YF = drugQueryCombo(this, "ECmb_YF");
    const std::pair<const char*, QComboBox*> labelled[] = {
        {"类别", ECmb_LB}, {"药理", ECmb_YL}, {"剂型", ECmb_JX}, {"库房", ECmb_YF}};
    for (const auto& [label, box] : labelled) {
        filters->addWidget(new QLabel(QString::fromUtf8(label), this));
        filters->addWidget(box);
    }
    filters->addStretch(1);
    m_rows = new TCachedRowsModel(this);
    QList<TCachedRowsModel::Column> columns;
    for (const auto& field : StockFields())
        columns << drugQueryColumn(field.first, field.second);
    m_rows->setColumns(columns);
    // Stopped stock in orange red.
    m_rows->rowColour = [this](int row) {
        return m_rows->text(row, QStringLiteral("SYBZ00")) == QStringLiteral("停用") ? DelphiColour(2583010) : QColor();
    };
    DBGridEh1 = drugQueryGrid(this, m_rows);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addLayout(filters);
    layout->addWidget(DBGridEh1, 1);
    GridFilter = new TDbGridEhFilter(this);
    GridFilter->DbGridEh = DBGridEh1;
    GridAgent = new TDBgridEhAgent(this);
    GridAgent->Source = DBGridEh1;

    connect(TBtnLocate, &QToolButton::clicked, this, [this] { GridFilter->FilterCurrentColumn(); });
    connect(TBtnRefresh, &QToolButton::clicked, this, [this] { GridFilter->ClearFilter(); });
    connect(TBtnSelect, &QToolButton::clicked, this, [this] { GridAgent->Execute(); });
    connect(TBtnPrint, &QToolButton::clicked, this, [this] {
        if (m_rows->rowCount() > 0)
            ShowGridReport(DBGridEh1, QString(), QString(), QString());
    });
    connect(TBtnExit, &QToolButton::clicked, this, &QWidget::close);
    connect(ECmb_LB, &QComboBox::currentIndexChanged, this, [this] {
        if (m_filling)
            return;
        fillClassLists(ECmb_LB->currentData().toString());
        RunQuery();
    });
    for (QComboBox* c : {ECmb_YL, ECmb_JX, ECmb_YF})
        connect(c, &QComboBox::currentIndexChanged, this, [this] {
            if (!m_filling)
                RunQuery();
        });
    DBGridEh1->horizontalHeader()->setSectionsClickable(true);
    connect(DBGridEh1->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfrmBq_QueryYpkc::TitleClick);
}

void TfrmBq_QueryYpkc::showEvent(QShowEvent* e)
{
    TfrmQueryModel::showEvent(e);
    if (e->spontaneous() || m_shown)
        return;
    m_shown = true;
    m_filling = true;
    try {
        const bool store = SelectOneValue(frmDB->DBHis, QStringLiteral(
                               "select coalesce(trim(VALUE0),'N') from XT_XTCS00 where NAME00='YS_SFXSYKYPKC'"))
                               .trimmed() == QStringLiteral("Y");
        const auto fill = [](QComboBox* box, const QString& sql) {
            box->clear();
            box->addItem(QString(), QVariant(QString()));
            DbResult r = frmDB->DBHis.exec(sql);
            while (r.next())
                box->addItem(r.text(1).trimmed(), r.text(0).trimmed());
            box->setCurrentIndex(0);
        };
        fill(ECmb_LB, QStringLiteral("select LBBH00,LBMC00 from BM_YPLB00 order by LBBH00"));
        fill(ECmb_YF, store ? QStringLiteral("select BMBH00,BMMC00 from BM_BMBM00 where CZBZ00 in ('0','1') and"
                                             " FLAG00='1' and BMXZ00 in ('2','3','6') order by BMBH00")
                            : QStringLiteral("select BMBH00,BMMC00 from BM_BMBM00 where CZBZ00 in ('0','1') and"
                                             " FLAG00='1' and BMXZ00 in ('2','3') order by BMBH00"));
    } catch (const DbError& err) {
        m_filling = false;
        ShowDBError(windowTitle(), err);
        return;
    }
    m_filling = false;
    fillClassLists(QString());
    GridAgent->AgentCreate();
    RunQuery();
}

void TfrmBq_QueryYpkc::fillClassLists(const QString& classCode)
{
    m_filling = true;
    const struct {
        QComboBox* box;
        const char* all;
        const char* of;
    } lists[] = {{ECmb_YL, "select YLBH00,YLMC00 from BM_YPYL00 order by YLBH00",
                  "select YLBH00,YLMC00 from BM_YPYL00 where LBBH00=? order by YLBH00"},
                 {ECmb_JX, "select JXBH00,JXMC00 from BM_YPJX00 order by JXBH00",
                  "select JXBH00,JXMC00 from BM_YPJX00 where LBBH00=? order by JXBH00"}};
    try {
        for (const auto& l : lists) {
            l.box->clear();
            l.box->addItem(QString(), QVariant(QString()));
            DbResult r = classCode.isEmpty() ? frmDB->DBHis.exec(QString::fromLatin1(l.all))
                                             : frmDB->DBHis.exec(QString::fromLatin1(l.of), {classCode});
            while (r.next())
                l.box->addItem(r.text(1).trimmed(), r.text(0).trimmed());
            l.box->setCurrentIndex(0);
        }
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
    m_filling = false;
}

void TfrmBq_QueryYpkc::RunQuery()
{
    // A combo change starts again from the order by name.
    m_sortField.clear();
    m_descending = false;
    for (int c = 0; c < m_rows->columnCount(); ++c)
        SetGridTitleMarker(DBGridEh1, c, gmNone);
    GridFilter->ClearFilter();
    TStockFilter f;
    const auto code = [](const QComboBox* box) {
        return box->currentIndex() <= 0 ? QString() : box->currentData().toString();
    };
    f.store = code(ECmb_YF);
    f.drugClass = code(ECmb_LB);
    f.pharmClass = code(ECmb_YL);
    f.form = code(ECmb_JX);
    drugQueryLoad(this, m_rows, StockStatement(f));
}

void TfrmBq_QueryYpkc::TitleClick(int column)
{
    if (column < 0 || column >= m_rows->columns().size())
        return;
    const TGridTitleMarker now = GridTitleMarker(DBGridEh1, column);
    const TGridTitleMarker next = now == gmNone ? smDownEh : now == smDownEh ? smUpEh : gmNone;
    for (int c = 0; c < m_rows->columnCount(); ++c)
        SetGridTitleMarker(DBGridEh1, c, gmNone);
    SetGridTitleMarker(DBGridEh1, column, next);
    TStockFilter f;
    const auto code = [](const QComboBox* box) {
        return box->currentIndex() <= 0 ? QString() : box->currentData().toString();
    };
    f.store = code(ECmb_YF);
    f.drugClass = code(ECmb_LB);
    f.pharmClass = code(ECmb_YL);
    f.form = code(ECmb_JX);
    if (next != gmNone) {
        f.sortField = m_rows->columns()[column].field;
        f.descending = next == smUpEh;
    }
    m_sortField = f.sortField;
    m_descending = f.descending;
    drugQueryLoad(this, m_rows, StockStatement(f));
}

void TfrmBq_QueryYpkc::closeEvent(QCloseEvent* e)
{
    GridFilter->ClearFilter();
    TfrmQueryModel::closeEvent(e);
}
