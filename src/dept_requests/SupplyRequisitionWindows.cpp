#include "dept_requests/SupplyRequisitionWindows.h"

#include "common/DbErrorText.h"
#include "core/DataModule.h"
#include "core/DbError.h"
#include "core/MessageBoxes.h"
#include "core/Session.h"
#include "core/TextRoutines.h"
#include "core_ui/MainFrame.h"
#include "core_ui/ModalDialogs.h"
#include "dept_requests/RequestGrids.h"
#include "widgets/GridRoutines.h"
#include "widgets/InputControls.h"
#include "widgets/InputEditBDE.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QDateEdit>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString supplyDayText(const QString& ymd)
{
    return ymd.left(4) + QStringLiteral("年") + ymd.mid(4, 2) + QStringLiteral("月") + ymd.mid(6, 2) + QStringLiteral("日");
}

bool supplyPickKey(const QKeyEvent* e)
{
    const QString t = e->text();
    if (t.size() != 1 || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    const QChar c = t.at(0);
    return c == u' ' || (c.unicode() < 128 && c.isLetterOrNumber());
}

QString supplyToday()
{
    return frmDB->DBHis.scalar(QStringLiteral("select to_char(localtimestamp, 'YYYYMMDD')")).toString();
}

}  // namespace

// ---- the entry -------------------------------------------------------------------------------

TfrmGY_WPLYMX::TfrmGY_WPLYMX(const TSupplyHandover& handover, QWidget* parent)
    : QDialog(parent), m_handover(handover), m_number(handover.Number)
{
    setObjectName(QStringLiteral("frmGY_WPLYMX"));
    setWindowTitle(QStringLiteral("物品领用录入"));
    resize(900, 560);
    auto* bar = new QToolBar(this);
    TBtnAdd = RequestToolButton(bar, "TBtnAdd", QStringLiteral("增加(&A)"));
    TBtnDelete = RequestToolButton(bar, "TBtnDelete", QStringLiteral("删除(&D)"));
    TBtnEdit = RequestToolButton(bar, "TBtnEdit", QStringLiteral("修改(&E)"));
    TBtnSave = RequestToolButton(bar, "TBtnSave", QStringLiteral("保存(&S)"));
    TBtnCancel = RequestToolButton(bar, "TBtnCancel", QStringLiteral("取消(&C)"));
    TBtnRefresh = RequestToolButton(bar, "TBtnRefresh", QStringLiteral("刷新(&R)"));
    TBtnExit = RequestToolButton(bar, "TBtnExit", QStringLiteral("关闭(&X)"));

    auto* title = new QLabel(QStringLiteral("科室物品领用"), this);
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);
    auto* head = new QWidget(this);
    auto* row = new QHBoxLayout(head);
    lblLYR = new QLabel(head);
    lblLYR->setObjectName(QStringLiteral("lblLYR"));
    edtLYDH = new QLineEdit(head);
    edtLYDH->setObjectName(QStringLiteral("edtLYDH"));
    edtLYDH->setReadOnly(true);
    lblLYRQ = new QLabel(head);
    lblLYRQ->setObjectName(QStringLiteral("lblLYRQ"));
    edtffks = new TExpandComboBox(head);
    edtffks->setObjectName(QStringLiteral("edtffks"));
    edtffks->setMinimumWidth(150);
    row->addWidget(new QLabel(QStringLiteral("领用人："), head));
    row->addWidget(lblLYR);
    row->addWidget(new QLabel(QStringLiteral("领用单号："), head));
    row->addWidget(edtLYDH);
    row->addWidget(new QLabel(QStringLiteral("领用时间："), head));
    row->addWidget(lblLYRQ);
    row->addWidget(new QLabel(QStringLiteral("发放科室："), head));
    row->addWidget(edtffks);
    row->addStretch(1);

    m_lines = new TSupplyLinesModel(this);
    DBGridEh1 = new QTableView(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(m_lines);
    DBGridEh1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    DBGridEh1->installEventFilter(this);
    edtWP = new TInputEditBDE(DBGridEh1->viewport());
    edtWP->setObjectName(QStringLiteral("edtWP"));
    edtWP->DataBaseName = QStringLiteral("His_DB");
    edtWP->InputFieldIndex = svPYM;
    {
        TQueryOption o;
        o.TableName = QStringLiteral("VW_GY_WPBM00");
        o.RecordNumber = 30;
        o.FieldList = QStringList{"WPMC00", "物品名称", "150", "是", "PYSM00", "拼音码", "60", "是",
                                  "WBSM00", "五笔码", "60", "是", "WPGG00", "物品规格", "70", "是",
                                  "DQKCL0", "库存量", "60", "是", "WPDJ00", "单价", "60", "是",
                                  "WPXZ00", "物品性质", "30", "否", "WPDW00", "单位", "30", "否",
                                  "WPBH00", "编码", "30", "否"};
        o.FieldNumber = 9;
        o.InputFieldBM = QStringLiteral("WPBH00");
        o.InputFieldMC = QStringLiteral("WPMC00");
        o.InputFieldPYM = QStringLiteral("PYSM00");
        o.InputFieldWBM = QStringLiteral("WBSM00");
        edtWP->setQueryOption(o);
    }
    edtWP->hide();
    edtWP->installEventFilter(this);

    auto* status = new QWidget(this);
    auto* srow = new QHBoxLayout(status);
    lblState = new QLabel(status);
    lblState->setObjectName(QStringLiteral("lblState"));
    lblHint = new QLabel(status);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    srow->addWidget(lblState);
    srow->addWidget(lblHint);
    srow->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(title);
    layout->addWidget(head);
    layout->addWidget(DBGridEh1, 1);
    layout->addWidget(status);

    connect(TBtnAdd, &QToolButton::clicked, this, [this] { Guarded([this] { AddClick(); }); });
    connect(TBtnEdit, &QToolButton::clicked, this, &TfrmGY_WPLYMX::EditClick);
    connect(TBtnDelete, &QToolButton::clicked, this, [this] { Guarded([this] { DeleteClick(); }); });
    connect(TBtnSave, &QToolButton::clicked, this, [this] { Guarded([this] { SaveClick(); }); });
    connect(TBtnCancel, &QToolButton::clicked, this, [this] { Guarded([this] { CancelClick(); }); });
    connect(TBtnRefresh, &QToolButton::clicked, this, [this] { Guarded([this] { RefreshClick(); }); });
    connect(TBtnExit, &QToolButton::clicked, this, &QDialog::accept);
    connect(edtffks, &QComboBox::currentIndexChanged, this, [this] { IssuingChanged(); });
}

void TfrmGY_WPLYMX::Guarded(const std::function<void()>& action)
{
    try {
        action();
    } catch (const DbError& e) {
        ShowDetailMessage(QStringLiteral("保存出错"), DBErrorMessage(e.text()));
    }
}

void TfrmGY_WPLYMX::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (e->spontaneous() || m_shown)
        return;
    m_shown = true;
    Guarded([this] {
        const QSignalBlocker quiet(edtffks);
        edtffks->clear();
        edtffks->Values.clear();
        edtffks->addItem(QString());
        edtffks->Values << QString();
        DbResult r = frmDB->DBHis.exec(QStringLiteral("select BMBH00, BMMC00 from VW_GY_GYXGKS order by BMBH00"));
        while (r.next()) {
            edtffks->addItem(r.value(1).toString().trimmed());
            edtffks->Values << r.value(0).toString().trimmed();
        }
        DbResult p = frmDB->DBHis.exec(QStringLiteral("select VALUE0 from XT_XTCS00 where NAME00 = 'GY_WPLYLB' limit 1"));
        m_baseFilter = p.next() && p.value(0).toString().trimmed() == QLatin1String("0")
                           ? QStringLiteral("COALESCE(WPXZ00, '0') <> '2'")
                           : QStringLiteral("1=1");
    });
    lblLYR->setText(m_handover.RequesterName);
    edtLYDH->setText(m_number);
    if (m_handover.IsNew) {
        setWindowTitle(QStringLiteral("新增领用单"));
        edtffks->setCurrentIndex(0);
        Guarded([this] { m_handover.Date = supplyToday(); });
    } else {
        setWindowTitle(QStringLiteral("修改领用单"));
        edtffks->selectValue(m_handover.IssuingDept);
    }
    lblLYRQ->setText(supplyDayText(m_handover.Date));
    IssuingChanged();
    Guarded([this] { RefreshClick(); });
    DBGridEh1->setFocus();
}

void TfrmGY_WPLYMX::IssuingChanged()
{
    TQueryOption o = edtWP->QueryOption();
    const QString dept = edtffks->currentValue();
    o.FilterStr = m_baseFilter + (dept.isEmpty() ? QString() : QStringLiteral(" and GYKSBH = ?"));
    o.FilterValues = dept.isEmpty() ? QVariantList() : QVariantList{dept.toInt()};
    edtWP->setQueryOption(o);
}

bool TfrmGY_WPLYMX::IssuingChosen()
{
    if (!edtffks->currentValue().isEmpty())
        return true;
    ShowInfo(QStringLiteral("发放科室不能为空！"));
    edtffks->setFocus();
    return false;
}

void TfrmGY_WPLYMX::SetButtonState(int mode)
{
    m_mode = mode;
    const bool browse = mode == 0;
    for (QToolButton* b : {TBtnAdd, TBtnDelete, TBtnEdit, TBtnRefresh, TBtnExit})
        b->setEnabled(browse);
    TBtnSave->setEnabled(!browse);
    TBtnCancel->setEnabled(!browse);
    edtffks->setEnabled(browse);
    DBGridEh1->setEditTriggers(browse ? QAbstractItemView::NoEditTriggers
                                      : QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                                            QAbstractItemView::EditKeyPressed);
    lblState->setText(browse ? QStringLiteral("浏览") : mode == 1 ? QStringLiteral("增加") : QStringLiteral("修改"));
    lblHint->setText(browse ? QString() : QStringLiteral("CTRL+DEL键，删除当前记录！"));
    if (!browse)
        DBGridEh1->setFocus();
}

void TfrmGY_WPLYMX::RefreshClick()
{
    LeaveLookup();
    if (m_number.isEmpty())
        m_lines->load(DbResult());
    else
        m_lines->load(LoadSupplyLines(frmDB->DBHis, m_number));
    SetButtonState(0);
}

void TfrmGY_WPLYMX::AddClick()
{
    if (!IssuingChosen())
        return;
    SetButtonState(1);
    for (const TSupplyLine& l : StandingSupplyList(frmDB->DBHis, m_handover.DeptNo))
        if (!m_lines->hasCode(l.Code))
            m_lines->append(l);
    if (m_lines->rowCount() == 0)
        m_lines->append({});
    DBGridEh1->setCurrentIndex(m_lines->index(0, 0));
    DBGridEh1->setFocus();
}

void TfrmGY_WPLYMX::EditClick()
{
    if (!IssuingChosen())
        return;
    SetButtonState(2);
    if (m_lines->rowCount() == 0)
        m_lines->append({});
}

void TfrmGY_WPLYMX::DeleteClick()
{
    const QModelIndex at = DBGridEh1->currentIndex();
    if (m_mode != 0 || m_lines->rowCount() == 0 || !at.isValid())
        return;
    if (!ShowYesNo(QStringLiteral("真的要删除吗?"), QStringLiteral("询问")))
        return;
    const TSupplyLine line = m_lines->line(at.row());
    if (!line.Id.isEmpty()) {
        try {
            DeleteSupplyLine(frmDB->DBHis, line.Id);
        } catch (const DbError& e) {
            ShowDetailMessage(QStringLiteral("删除出错!"), DBErrorMessage(e.text()));
        }
    }
    RefreshClick();
}

void TfrmGY_WPLYMX::CancelClick()
{
    RefreshClick();
}

void TfrmGY_WPLYMX::SaveClick()
{
    if (m_mode == 0)
        return;
    CommitEditor();
    LeaveLookup();
    DBGridEh1->setFocus();
    if (!IssuingChosen())
        return;
    if (!m_lines->dropUnusable()) {
        ShowWarning(QStringLiteral("请领物品不能为空!"));
        m_lines->append({});
        return;
    }
    TSupplySave save;
    save.Number = m_number;
    save.DeptNo = m_handover.DeptNo;
    save.RequesterNo = m_handover.RequesterNo;
    save.WriterNo = Login().CurEmpNo;
    save.Date = m_handover.Date;
    save.IssuingDept = edtffks->currentValue();
    const bool fresh = m_number.isEmpty();
    QString refused;
    try {
        refused = SaveSupplyRequisition(frmDB->DBHis, save, m_lines->lines());
    } catch (const DbError& e) {
        m_number = save.Number;
        edtLYDH->setText(m_number);
        ShowDetailMessage(QStringLiteral("保存出错"), DBErrorMessage(e.text()));
        return;
    }
    // A new requisition keeps its number for the next try even when the save failed.
    m_number = save.Number;
    edtLYDH->setText(m_number);
    if (!refused.isEmpty()) {
        ShowDetailMessage(windowTitle(), refused);
        return;
    }
    if (!fresh || ShowYesNo(QStringLiteral("领用单已保存，是否退出！"), QStringLiteral("领用录入"))) {
        SetButtonState(0);
        accept();
        return;
    }
    // Another requisition starts in the same window.
    m_number.clear();
    edtLYDH->clear();
    RefreshClick();
}

void TfrmGY_WPLYMX::reject()
{
    LeaveLookup();
    QDialog::reject();
}

void TfrmGY_WPLYMX::CommitEditor()
{
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus != DBGridEh1 && focus != edtWP && DBGridEh1->isAncestorOf(focus))
        emit DBGridEh1->itemDelegate()->commitData(focus);
}

void TfrmGY_WPLYMX::ShowGoodsLookup(int row, const QString& typed)
{
    m_lookupRow = row;
    edtWP->SelectedValues.clear();
    ShowLookupEditInCell(edtWP, DBGridEh1, typed);
}

void TfrmGY_WPLYMX::LeaveLookup()
{
    if (!edtWP->isVisible())
        return;
    const QStringList chosen = edtWP->SelectedValues;
    const int row = m_lookupRow;
    m_lookupRow = -1;
    if (!chosen.isEmpty() && !edtWP->text().trimmed().isEmpty() && row >= 0 && row < m_lines->rowCount()) {
        const QStringList fields = edtWP->QueryOption().fieldNames();
        auto v = [&](const char* f) { return chosen.value(int(fields.indexOf(QString::fromLatin1(f)))).trimmed(); };
        TSupplyLine l = m_lines->line(row);
        l.Name = v("WPMC00");
        l.Nature = v("WPXZ00");
        l.Size = v("WPGG00");
        l.Unit = v("WPDW00");
        l.Code = v("WPBH00");
        l.Price = v("WPDJ00").toDouble();
        m_lines->setLine(row, l);
    }
    edtWP->clear();
    edtWP->SelectedValues.clear();
    edtWP->hide();
}

void TfrmGY_WPLYMX::EnterInGrid()
{
    CommitEditor();
    const QModelIndex at = DBGridEh1->currentIndex();
    if (!at.isValid())
        return;
    DBGridEh1->setFocus();
    if (at.column() < TSupplyLinesModel::Quantity) {
        DBGridEh1->setCurrentIndex(m_lines->index(at.row(), TSupplyLinesModel::Quantity));
        return;
    }
    int next = at.row() + 1;
    if (next >= m_lines->rowCount())
        next = m_lines->append({});
    DBGridEh1->setCurrentIndex(m_lines->index(next, TSupplyLinesModel::Name));
}

bool TfrmGY_WPLYMX::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edtWP && event->type() == QEvent::FocusOut) {
        auto* f = static_cast<QFocusEvent*>(event);
        if (f->reason() != Qt::PopupFocusReason && !edtWP->hintWindow()->isVisible())
            LeaveLookup();
    }
    if (event->type() != QEvent::KeyPress || m_mode == 0)
        return QDialog::eventFilter(watched, event);
    auto* k = static_cast<QKeyEvent*>(event);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (watched == edtWP && enter) {
        const int row = m_lookupRow;
        LeaveLookup();
        DBGridEh1->setFocus();
        DBGridEh1->setCurrentIndex(m_lines->index(row, TSupplyLinesModel::Quantity));
        return true;
    }
    if (watched == DBGridEh1) {
        const QModelIndex at = DBGridEh1->currentIndex();
        if (enter) {
            EnterInGrid();
            return true;
        }
        if (k->key() == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier) && at.isValid()) {
            m_lines->remove(at.row());
            return true;
        }
        if (at.isValid() && at.column() == TSupplyLinesModel::Name && supplyPickKey(k)) {
            ShowGoodsLookup(at.row(), k->text());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- the list --------------------------------------------------------------------------------

TfrmGY_WPLYDJ::TfrmGY_WPLYDJ(QWidget* parent) : TfrmOperateModel(parent)
{
    setObjectName(QStringLiteral("frmGY_WPLYDJ"));
    setWindowTitle(QStringLiteral("物品领用申请"));
    auto* bar = new QToolBar(this);
    TBtnRefresh = RequestToolButton(bar, "TBtnRefresh", QStringLiteral("刷新(&R)"));
    TBtnAdd = RequestToolButton(bar, "TBtnAdd", QStringLiteral("增加(&A)"));
    TBtnDelete = RequestToolButton(bar, "TBtnDelete", QStringLiteral("删除(&D)"));
    TBtnEdit = RequestToolButton(bar, "TBtnEdit", QStringLiteral("修改(&E)"));
    TBtnExit = RequestToolButton(bar, "TBtnExit", QStringLiteral("关闭(&C)"));

    auto* filter = new QWidget(this);
    auto* row = new QHBoxLayout(filter);
    DTPFrom = new QDateEdit(filter);
    DTPFrom->setObjectName(QStringLiteral("DTPFrom"));
    DTPFrom->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DTPEnd = new QDateEdit(filter);
    DTPEnd->setObjectName(QStringLiteral("DTPEnd"));
    DTPEnd->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    BtnReConfirm = new QPushButton(QStringLiteral("重新申领"), filter);
    BtnReConfirm->setObjectName(QStringLiteral("BtnReConfirm"));
    BtnCxsq = new QPushButton(QStringLiteral("冲消申请"), filter);
    BtnCxsq->setObjectName(QStringLiteral("BtnCxsq"));
    row->addWidget(new QLabel(QStringLiteral("请领日期:"), filter));
    row->addWidget(DTPFrom);
    row->addWidget(new QLabel(QStringLiteral("-----"), filter));
    row->addWidget(DTPEnd);
    row->addWidget(BtnReConfirm);
    row->addWidget(BtnCxsq);
    row->addStretch(1);

    m_heads = new TRequestListModel({{QStringLiteral("QLDH00"), QStringLiteral("请领单号"), {}},
                                     {QStringLiteral("QLKSMC"), QStringLiteral("请领科室"), {}},
                                     {QStringLiteral("QLRMC0"), QStringLiteral("请领人"), {}},
                                     {QStringLiteral("QLRQ00"), QStringLiteral("请领日期"), RequestDateText},
                                     {QStringLiteral("ZTMC00"), QStringLiteral("状态"), {}},
                                     {QStringLiteral("FFKSMC"), QStringLiteral("发放科室"), {}}},
                                    this);
    m_lines = new TRequestListModel({{QStringLiteral("WPMC00"), QStringLiteral("物品名称"), {}},
                                     {QStringLiteral("WPXZMC"), QStringLiteral("物品性质"), {}},
                                     {QStringLiteral("WPGG00"), QStringLiteral("规格"), {}},
                                     {QStringLiteral("WPDW00"), QStringLiteral("单位"), {}},
                                     {QStringLiteral("QLSL00"), QStringLiteral("请领数量"), [](const QString& v) { return WithoutTrailingZeros(v.trimmed()); }}},
                                    this);
    DBGridEh1 = new QTableView(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(m_heads);
    DBGridEh2 = new QTableView(this);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setModel(m_lines);
    for (QTableView* g : {DBGridEh1, DBGridEh2}) {
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
        g->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(filter);
    layout->addWidget(DBGridEh1, 1);
    layout->addWidget(DBGridEh2, 1);

    connect(TBtnRefresh, &QToolButton::clicked, this, [this] { Guarded([this] { RefreshClick(); }); });
    connect(TBtnAdd, &QToolButton::clicked, this, [this] { Guarded([this] { AddClick(); }); });
    connect(TBtnEdit, &QToolButton::clicked, this, [this] { Guarded([this] { EditClick(); }); });
    connect(TBtnDelete, &QToolButton::clicked, this, [this] { Guarded([this] { DeleteClick(); }); });
    connect(TBtnExit, &QToolButton::clicked, this, &QWidget::close);
    connect(BtnReConfirm, &QPushButton::clicked, this, [this] { Guarded([this] { ReConfirmClick(); }); });
    connect(BtnCxsq, &QPushButton::clicked, this, [this] { Guarded([this] { WriteOffClick(); }); });
    for (QDateEdit* d : {DTPFrom, DTPEnd})
        connect(d, &QDateEdit::dateChanged, this, [this] {
            if (m_shown)
                Guarded([this] { RefreshClick(); });
        });
    connect(DBGridEh1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { Guarded([this] { CurrentChanged(); }); });
}

void TfrmGY_WPLYDJ::Guarded(const std::function<void()>& action)
{
    try {
        action();
    } catch (const DbError& e) {
        ShowDetailMessage(QStringLiteral("错误"), DBErrorMessage(e.text()));
    }
}

void TfrmGY_WPLYDJ::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    if (e->spontaneous() || m_shown)
        return;
    Guarded([this] {
        const QDate today = QDate::fromString(supplyToday(), QStringLiteral("yyyyMMdd"));
        DTPFrom->setDate(today);
        DTPEnd->setDate(today);
    });
    m_shown = true;
    Guarded([this] { RefreshClick(); });
}

void TfrmGY_WPLYDJ::FormActivate()
{
    TfrmOperateModel::FormActivate();
    SetMainStatusPanel(MainPanel::Hint, QStringLiteral("请领单维护"));
    if (m_shown)
        Guarded([this] { RefreshClick(); });
}

QString TfrmGY_WPLYDJ::CurrentNumber() const
{
    const QModelIndex i = DBGridEh1->currentIndex();
    return i.isValid() ? m_heads->text(i.row(), QStringLiteral("QLDH00")) : QString();
}

void TfrmGY_WPLYDJ::RefreshClick()
{
    const QString kept = CurrentNumber();
    m_heads->setResult(LoadSupplyRequisitions(frmDB->DBHis, Login().CurDeptNo, DTPFrom->date(), DTPEnd->date()));
    Select(kept);
    CurrentChanged();
}

void TfrmGY_WPLYDJ::Select(const QString& number)
{
    int at = m_heads->rowCount() > 0 ? 0 : -1;
    for (int r = 0; r < m_heads->rowCount(); ++r)
        if (m_heads->text(r, QStringLiteral("QLDH00")) == number)
            at = r;
    if (at >= 0) {
        const QSignalBlocker quiet(DBGridEh1->selectionModel());
        DBGridEh1->setCurrentIndex(m_heads->index(at, 0));
    }
}

void TfrmGY_WPLYDJ::CurrentChanged()
{
    const QModelIndex i = DBGridEh1->currentIndex();
    const QString number = CurrentNumber();
    m_lines->setResult(number.isEmpty() ? DbResult() : LoadSupplyLines(frmDB->DBHis, number));
    const QString state = i.isValid() ? m_heads->text(i.row(), QStringLiteral("ZT0000")) : QString();
    BtnReConfirm->setEnabled(state == QLatin1String("2"));
    BtnCxsq->setEnabled(state == QLatin1String("3"));
}

void TfrmGY_WPLYDJ::OpenEntry(const TSupplyHandover& handover)
{
    auto* entry = new TfrmGY_WPLYMX(handover, this);
    entry->setAttribute(Qt::WA_DeleteOnClose);
    RunModal(entry);
    RefreshClick();
}

void TfrmGY_WPLYDJ::AddClick()
{
    TSupplyHandover h;
    h.IsNew = true;
    h.DeptNo = Login().CurDeptNo;
    h.DeptName = Login().CurDeptName;
    h.RequesterNo = Login().CurEmpNo;
    h.RequesterName = Login().CurEmpName;
    OpenEntry(h);
}

void TfrmGY_WPLYDJ::EditClick()
{
    const QModelIndex i = DBGridEh1->currentIndex();
    if (!i.isValid())
        return;
    auto t = [this, &i](const char* f) { return m_heads->text(i.row(), QString::fromLatin1(f)); };
    if (t("QLCZY0").toInt() != Login().CurEmpNo) {
        ShowWarning(QStringLiteral("非本人申请的请领单，不能修改"));
        return;
    }
    if (t("ZT0000") != QLatin1String("1") && t("ZT0000") != QLatin1String("2")) {
        ShowWarning(QStringLiteral("该请领单已发放不能修改"));
        return;
    }
    TSupplyHandover h;
    h.IsNew = false;
    h.Number = t("QLDH00");
    h.DeptNo = t("QLKSBH").toInt();
    h.DeptName = t("QLKSMC");
    h.RequesterNo = t("QLRBH0").toInt();
    h.RequesterName = t("QLRMC0");
    h.IssuingDept = t("FFKSBH");
    h.Date = t("QLRQ00");
    OpenEntry(h);
}

void TfrmGY_WPLYDJ::DeleteClick()
{
    const QModelIndex i = DBGridEh1->currentIndex();
    if (!i.isValid())
        return;
    const QString number = CurrentNumber();
    const QString state = m_heads->text(i.row(), QStringLiteral("ZT0000"));
    if (state != QLatin1String("1") && state != QLatin1String("2")) {
        ShowWarning(QStringLiteral("该请领单已发放不能删除"));
        return;
    }
    if (m_heads->text(i.row(), QStringLiteral("QLCZY0")).toInt() != Login().CurEmpNo) {
        ShowWarning(QStringLiteral("非本人申请的请领单，不能删除"));
        return;
    }
    if (!ShowYesNo(QStringLiteral("确认删除该") + number + QStringLiteral("号请领单吗？"), windowTitle()))
        return;
    try {
        switch (DeleteSupplyRequisition(frmDB->DBHis, number, Login().CurEmpNo)) {
        case TSupplyRefusal::Issued: ShowWarning(QStringLiteral("该请领单已发放不能删除")); break;
        case TSupplyRefusal::NotWriter: ShowWarning(QStringLiteral("非本人申请的请领单，不能删除")); break;
        case TSupplyRefusal::Missing:
        case TSupplyRefusal::None: break;
        }
    } catch (const DbError& e) {
        ShowDetailMessage(QStringLiteral("删除错误"), DBErrorMessage(e.text()));
        return;
    }
    RefreshClick();
}

void TfrmGY_WPLYDJ::Move(const QString& from, const QString& to)
{
    const QString number = CurrentNumber();
    if (number.isEmpty())
        return;
    // A requisition the supply room moved on since the list was read keeps its state; the
    // refresh shows where it stands.
    MoveSupplyRequisition(frmDB->DBHis, number, from, to);
    RefreshClick();
    Select(number);
    CurrentChanged();
}

void TfrmGY_WPLYDJ::ReConfirmClick()
{
    Move(QStringLiteral("2"), QStringLiteral("1"));
}

void TfrmGY_WPLYDJ::WriteOffClick()
{
    Move(QStringLiteral("3"), QStringLiteral("4"));
}
