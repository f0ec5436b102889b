#include "dept_requests/SupplyRecoveryWindows.h"

#include "common/DbErrorText.h"
#include "db/DataModule.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "core/TextRoutines.h"
#include "core_ui/MainFrame.h"
#include "core_ui/ModalDialogs.h"
#include "dept_requests/RequestGrids.h"
#include "widgets/GridRoutines.h"
#include "widgets/InputControls.h"
#include "widgets/InputEditBDE.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QDate recoveryToday()
{
    return QDate::fromString(frmDB->DBHis.scalar(QStringLiteral("select to_char(localtimestamp, 'YYYYMMDD')")).toString(),
                             QStringLiteral("yyyyMMdd"));
}

void fillRecoveryBox(TExpandComboBox* box, const QString& statement)
{
    const QSignalBlocker quiet(box);
    box->clear();
    box->Values.clear();
    DbResult r = frmDB->DBHis.exec(statement);
    while (r.next()) {
        box->addItem(r.value(1).toString().trimmed());
        box->Values << r.value(0).toString().trimmed();
    }
}

// The recovery nature's pick list, dropping down as soon as the cell is edited.
class TRecoveryNatureDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.column() != TRecoveryLinesModel::Recovery)
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto* box = new QComboBox(parent);
        box->setObjectName(QStringLiteral("cmbHSXZ00"));
        box->addItems({QStringLiteral("正常用过"), QStringLiteral("过期回收")});
        // A choice from the list is the cell's value at once.
        connect(box, &QComboBox::activated, box, [this, box] {
            auto* self = const_cast<TRecoveryNatureDelegate*>(this);
            emit self->commitData(box);
            emit self->closeEditor(box, QAbstractItemDelegate::NoHint);
        });
        QTimer::singleShot(0, box, [box] {
            if (box->isVisible())
                box->showPopup();
        });
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            box->setCurrentIndex(box->findText(index.data(Qt::EditRole).toString()));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            model->setData(index, box->currentText());
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }
};

}  // namespace

// ---- the entry -------------------------------------------------------------------------------

TfrmGY_WPHSMX::TfrmGY_WPHSMX(const TRecoveryHandover& handover, QWidget* parent)
    : TSupplyEntryDialog(QStringLiteral("frmGY_WPHSMX"), QStringLiteral("物品回收录入"), QStringLiteral("科室物品回收"),
                         parent),
      m_handover(handover),
      m_number(handover.Number)
{
    auto* head = new QWidget(this);
    auto* row = new QHBoxLayout(head);
    edtLyks = new TExpandComboBox(head);
    edtLyks->setObjectName(QStringLiteral("edtLyks"));
    edtLyks->setMinimumWidth(120);
    edtLYR = new TInputEditBDE(head);
    edtLYR->setObjectName(QStringLiteral("edtLYR"));
    edtLYR->DataBaseName = QStringLiteral("His_DB");
    {
        TQueryOption o;
        o.TableName = QStringLiteral("BM_YGBM00");
        o.FieldList = QStringList{"ZWXM00", "姓名", "80", "是", "XKH000", "胸卡号", "60", "是",
                                  "PYSM00", "拼音码", "60", "是", "WBSM00", "五笔码", "60", "是",
                                  "YGBH00", "编号", "30", "否", "BMBH00", "部门", "30", "否"};
        o.FieldNumber = 6;
        o.InputFieldBM = QStringLiteral("YGBH00");
        o.InputFieldMC = QStringLiteral("ZWXM00");
        o.InputFieldPYM = QStringLiteral("PYSM00");
        o.InputFieldWBM = QStringLiteral("WBSM00");
        edtLYR->setQueryOption(o);
    }
    edtLYDH = new QLineEdit(head);
    edtLYDH->setObjectName(QStringLiteral("edtLYDH"));
    edtLYDH->setReadOnly(true);
    DTPRq = new QDateEdit(head);
    DTPRq->setObjectName(QStringLiteral("DTPRq"));
    DTPRq->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    EdtHsks = new TExpandComboBox(head);
    EdtHsks->setObjectName(QStringLiteral("EdtHsks"));
    EdtHsks->setMinimumWidth(120);
    row->addWidget(new QLabel(QStringLiteral("申请科室："), head));
    row->addWidget(edtLyks);
    row->addWidget(new QLabel(QStringLiteral("申请人："), head));
    row->addWidget(edtLYR);
    row->addWidget(new QLabel(QStringLiteral("回收单号："), head));
    row->addWidget(edtLYDH);
    row->addWidget(new QLabel(QStringLiteral("申请时间："), head));
    row->addWidget(DTPRq);
    row->addWidget(new QLabel(QStringLiteral("回收科室："), head));
    row->addWidget(EdtHsks);
    row->addStretch(1);
    for (QWidget* w : std::initializer_list<QWidget*>{edtLyks, edtLYR, EdtHsks})
        w->installEventFilter(this);

    m_lines = new TRecoveryLinesModel(this);
    BuildGoodsGrid(m_lines,
                   {QStringLiteral("VW_GY_WPBMOD"),
                    QStringList{"WPMC00", "物品名称", "150", "是", "PYSM00", "拼音码", "60", "是",
                                "WBSM00", "五笔码", "60", "是", "WPGG00", "物品规格", "70", "是",
                                "WPXZ00", "物品性质", "30", "否", "WPDW00", "单位", "30", "否",
                                "WPBH00", "编码", "30", "否"},
                    7},
                   {TRecoveryLinesModel::Name, {TRecoveryLinesModel::Quantity, TRecoveryLinesModel::Recovery}});
    DBGridEh1->setItemDelegate(new TRecoveryNatureDelegate(DBGridEh1));

    auto* status = new QWidget(this);
    status->setObjectName(QStringLiteral("SB"));
    auto* srow = new QHBoxLayout(status);
    SB1 = new QLabel(status);
    SB2 = new QLabel(status);
    SB3 = new QLabel(status);
    srow->addWidget(SB1);
    srow->addWidget(SB2);
    srow->addWidget(SB3);
    srow->addStretch(1);

    SetStateLabels(SB2, SB3);
    LayOut(head, status);

    Guarded([this] {
        fillRecoveryBox(edtLyks, QStringLiteral("select BMBH00, BMMC00 from VW_GY_KS0000 order by BMBH00"));
        fillRecoveryBox(EdtHsks, QStringLiteral("select BMBH00, BMMC00 from VW_GY_GYXGKS order by BMBH00"));
    });
}

QString TfrmGY_WPHSMX::GoodsFilter() const
{
    return edtWP->QueryOption().FilterStr;
}

void TfrmGY_WPHSMX::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (e->spontaneous() || m_shown)
        return;
    m_shown = true;
    Guarded([this] {
        DbResult p = frmDB->DBHis.exec(QStringLiteral("select VALUE0 from XT_XTCS00 where NAME00 = 'GY_WPLYLB' limit 1"));
        const bool packsOnly = p.next() && p.value(0).toString().trimmed() == QLatin1String("0");
        TQueryOption o = edtWP->QueryOption();
        o.FilterStr = packsOnly ? QStringLiteral("WPXZ00 = '0'") : QStringLiteral("(WPXZ00 = '0' or WPXZ00 = '2')");
        edtWP->setQueryOption(o);
    });
    edtLyks->setEnabled(false);
    edtLYR->setEnabled(false);
    if (m_handover.IsNew) {
        edtLyks->selectValue(QString::number(Login().CurDeptNo));
        EdtHsks->setCurrentIndex(EdtHsks->count() > 0 ? 0 : -1);
        edtLYR->setText(Login().CurEmpName);
        setWindowTitle(QStringLiteral("新增回收单"));
        Guarded([this] {
            m_number = NextRecoveryNumber(frmDB->DBHis);
            DTPRq->setDate(recoveryToday());
        });
    } else {
        edtLyks->selectValue(m_handover.DeptNo);
        EdtHsks->selectValue(m_handover.RecoveringDept);
        setWindowTitle(QStringLiteral("修改回收单"));
        edtLYR->setText(m_handover.RequesterName);
        DTPRq->setDate(QDate::fromString(m_handover.Date, QStringLiteral("yyyyMMdd")));
    }
    edtLYDH->setText(m_number);
    Guarded([this] { RefreshClick(); });
    DBGridEh1->setFocus();
}

void TfrmGY_WPHSMX::HeaderFollowsMode(bool browse)
{
    for (QWidget* w : std::initializer_list<QWidget*>{edtLYDH, EdtHsks, DTPRq})
        w->setEnabled(!browse);
}

void TfrmGY_WPHSMX::RefreshClick()
{
    LeaveLookup();
    m_lines->load(m_number.isEmpty() ? DbResult() : LoadRecoveryLines(frmDB->DBHis, m_number));
    SB1->setText(QStringLiteral("记录数:") + QString::number(m_lines->rowCount()));
    SetButtonState(0);
}

void TfrmGY_WPHSMX::AddClick()
{
    if (edtLyks->currentText().trimmed().isEmpty()) {
        ShowInfo(QStringLiteral("请输入申请科室！"));
        edtLyks->setFocus();
        return;
    }
    if (edtLYR->text().trimmed().isEmpty()) {
        ShowInfo(QStringLiteral("请输入申请人！"));
        edtLYR->setFocus();
        return;
    }
    SetButtonState(1);
    const int row = m_lines->append({});
    DBGridEh1->setCurrentIndex(m_lines->index(row, TRecoveryLinesModel::Name));
    DBGridEh1->setFocus();
}

void TfrmGY_WPHSMX::EditClick()
{
    SetButtonState(2);
}

void TfrmGY_WPHSMX::DeleteClick()
{
    const QModelIndex at = DBGridEh1->currentIndex();
    if (m_mode != 0 || m_lines->rowCount() == 0 || !at.isValid())
        return;
    if (!ShowYesNo(QStringLiteral("真的要删除吗?"), QStringLiteral("询问")))
        return;
    try {
        DeleteRecoveryLine(frmDB->DBHis, m_number, m_lines->line(at.row()).Code);
    } catch (const DbError& e) {
        ShowDetailMessage(QStringLiteral("删除出错!"), DBErrorMessage(e.text()));
    }
    RefreshClick();
}

void TfrmGY_WPHSMX::CancelClick()
{
    RefreshClick();
}

bool TfrmGY_WPHSMX::CheckRows()
{
    bool asked = false;
    for (int row = 0; row < m_lines->rowCount(); ++row) {
        const TRecoveryLine& l = m_lines->line(row);
        const std::pair<const char*, int> required[] = {{"WPMC00", TRecoveryLinesModel::Name},
                                                        {"SQSL00", TRecoveryLinesModel::Quantity}};
        for (const auto& [field, column] : required) {
            const QString value = column == TRecoveryLinesModel::Name ? l.Name : l.Quantity;
            // A name typed but not picked from the lookup names no goods.
            if (value.trimmed().isEmpty() || (column == TRecoveryLinesModel::Name && l.Code.isEmpty())) {
                ShowWarning(QString::fromLatin1(field) + QStringLiteral("不能为空!"));
                DBGridEh1->setCurrentIndex(m_lines->index(row, column));
                DBGridEh1->setFocus();
                return false;
            }
        }
        if (l.Recovery.isEmpty()) {
            if (!asked && !ShowYesNo(QStringLiteral("有某些记录没有选择回收性质，是否要继续？如果继续将默认正常用过回收"),
                                     QStringLiteral("询问"))) {
                DBGridEh1->setCurrentIndex(m_lines->index(row, TRecoveryLinesModel::Recovery));
                DBGridEh1->setFocus();
                return false;
            }
            asked = true;
            TRecoveryLine set = l;
            set.Recovery = QStringLiteral("0");
            m_lines->setLine(row, set);
        }
    }
    if (m_lines->rowCount() == 0) {
        ShowWarning(QStringLiteral("申请物品不能为空！"));
        return false;
    }
    return true;
}

void TfrmGY_WPHSMX::SaveClick()
{
    if (m_mode == 0)
        return;
    CommitEditor();
    LeaveLookup();
    DBGridEh1->setFocus();
    if (!CheckRows())
        return;
    TRecoverySave save;
    save.Number = m_number;
    save.IsNew = m_handover.IsNew;
    save.DeptNo = edtLyks->currentValue().toInt();
    save.WriterNo = Login().CurEmpNo;
    save.Date = DTPRq->date().toString(QStringLiteral("yyyyMMdd"));
    save.RecoveringDept = EdtHsks->currentValue();
    QString refused;
    try {
        refused = SaveRecoveryRequest(frmDB->DBHis, save, m_lines->lines());
    } catch (const DbError& e) {
        // The lines stay in the entry for another try.
        ShowDetailMessage(QStringLiteral("保存出错"), DBErrorMessage(e.text()));
        return;
    }
    if (!refused.isEmpty()) {
        ShowDetailMessage(QStringLiteral("保存出错"), refused);
        return;
    }
    if (!m_handover.IsNew) {
        SetButtonState(0);
        accept();
        return;
    }
    // The next request starts in the same window under a fresh number.
    m_lines->load(DbResult());
    m_number.clear();
    edtLYDH->clear();
    try {
        m_number = NextRecoveryNumber(frmDB->DBHis);
    } catch (const DbError& e) {
        ShowDetailMessage(QStringLiteral("保存出错"), DBErrorMessage(e.text()));
    }
    edtLYDH->setText(m_number);
    RefreshClick();
}

void TfrmGY_WPHSMX::TakeGoods(int row, const std::function<QString(const char*)>& chosen)
{
    TRecoveryLine l = m_lines->line(row);
    l.Name = chosen("WPMC00");
    l.Nature = chosen("WPXZ00");
    l.Size = chosen("WPGG00");
    l.Unit = chosen("WPDW00");
    l.Code = chosen("WPBH00");
    l.Quantity = QStringLiteral("1");
    m_lines->setLine(row, l);
}

int TfrmGY_WPHSMX::AppendEmptyLine()
{
    return m_lines->append({});
}

void TfrmGY_WPHSMX::RemoveLine(int row)
{
    m_lines->remove(row);
}

// The header: Enter moves on, Space opens a closed list.
bool TfrmGY_WPHSMX::HeaderKey(QObject* watched, QKeyEvent* key)
{
    if (watched != edtLyks && watched != edtLYR && watched != EdtHsks)
        return false;
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        focusNextChild();
        return true;
    }
    auto* box = qobject_cast<QComboBox*>(watched);
    if (box && key->key() == Qt::Key_Space) {
        box->showPopup();
        return true;
    }
    return false;
}

// ---- the list --------------------------------------------------------------------------------

TfrmGY_WPHSSQ::TfrmGY_WPHSSQ(QWidget* parent)
    : TSupplyListWindow(
          {QStringLiteral("frmGY_WPHSSQ"), QStringLiteral("物品回收申请"), QStringLiteral("申请日期:"),
           QStringLiteral("重新申请"), QStringLiteral("HSDH00")},
          {{QStringLiteral("HSDH00"), QStringLiteral("回收单号"), {}},
           {QStringLiteral("SQKSMC"), QStringLiteral("申请科室"), {}},
           {QStringLiteral("SQRMC0"), QStringLiteral("申请人"), {}},
           {QStringLiteral("SQRQ00"), QStringLiteral("申请日期"), RequestDateText},
           {QStringLiteral("SQSJ00"), QStringLiteral("时间"), {}},
           {QStringLiteral("ZTMC00"), QStringLiteral("状态"), {}},
           {QStringLiteral("HSKSMC"), QStringLiteral("回收科室"), {}}},
          {{QStringLiteral("WPMC00"), QStringLiteral("物品名称"), {}},
           {QStringLiteral("WPXZMC"), QStringLiteral("物品性质"), {}},
           {QStringLiteral("WPGG00"), QStringLiteral("规格"), {}},
           {QStringLiteral("WPDW00"), QStringLiteral("单位"), {}},
           {QStringLiteral("SQSL00"), QStringLiteral("申请数量"), [](const QString& v) { return WithoutTrailingZeros(v.trimmed()); }},
           {QStringLiteral("HSXZ00"), QStringLiteral("回收性质"), [](const QString& v) { return RecoveryNatureName(v.trimmed()); }}},
          parent)
{
    Footer1 = new TGridFooter(DBGridEh1, this);
    Footer1->setColumnText(0, [] { return QStringLiteral("合计:"); });
    Footer1->setColumnText(1, [this] { return QString::number(m_heads->rowCount()); });
    Footer2 = new TGridFooter(DBGridEh2, this);
    Footer2->setColumnText(0, [] { return QStringLiteral("合计:"); });
    Footer2->setColumnText(2, [this] { return QString::number(m_lines->rowCount()); });
    // Each footer stands under its grid.
    m_layout->insertWidget(m_layout->indexOf(DBGridEh1) + 1, Footer1);
    m_layout->addWidget(Footer2);
}

DbResult TfrmGY_WPHSSQ::LoadHeads(const QDate& from, const QDate& to)
{
    return LoadRecoveryRequests(frmDB->DBHis, Login().CurDeptNo, from, to);
}

void TfrmGY_WPHSSQ::CurrentChanged()
{
    const QModelIndex i = DBGridEh1->currentIndex();
    const QString number = CurrentNumber();
    m_lines->setResult(number.isEmpty() ? DbResult() : LoadRecoveryLines(frmDB->DBHis, number));
    Footer1->update();
    Footer2->update();
    BtnReConfirm->setEnabled(i.isValid() && m_heads->text(i.row(), QStringLiteral("HSZT00")) == QLatin1String("2"));
}

void TfrmGY_WPHSSQ::OpenEntry(const TRecoveryHandover& handover)
{
    auto* entry = new TfrmGY_WPHSMX(handover, this);
    entry->setAttribute(Qt::WA_DeleteOnClose);
    RunModal(entry);
    RefreshClick();
}

void TfrmGY_WPHSSQ::AddClick()
{
    TRecoveryHandover h;
    h.IsNew = true;
    OpenEntry(h);
}

void TfrmGY_WPHSSQ::EditClick()
{
    const QModelIndex i = DBGridEh1->currentIndex();
    if (!i.isValid())
        return;
    auto t = [this, &i](const char* f) { return m_heads->text(i.row(), QString::fromLatin1(f)); };
    if (t("SQCZY0").toInt() != Login().CurEmpNo) {
        ShowWarning(QStringLiteral("非本人申请的回收单，不能修改"));
        return;
    }
    TRecoveryHandover h;
    h.IsNew = false;
    h.Number = t("HSDH00");
    h.DeptNo = t("SQKSBH");
    h.DeptName = t("SQKSMC");
    h.RequesterNo = t("SQRBH0");
    h.RequesterName = t("SQRMC0");
    h.Date = t("SQRQ00");
    h.RecoveringDept = t("HSKSBH");
    h.RecoveringName = t("HSKSMC");
    OpenEntry(h);
}

void TfrmGY_WPHSSQ::DeleteClick()
{
    const QModelIndex i = DBGridEh1->currentIndex();
    if (!i.isValid())
        return;
    const QString number = CurrentNumber();
    if (m_heads->text(i.row(), QStringLiteral("SQCZY0")).toInt() != Login().CurEmpNo) {
        ShowWarning(QStringLiteral("非本人申请的回收单，不能删除"));
        return;
    }
    if (!ShowYesNo(QStringLiteral("确认删除该") + number + QStringLiteral("号回收单吗？"), windowTitle()))
        return;
    try {
        switch (DeleteRecoveryRequest(frmDB->DBHis, number, Login().CurEmpNo)) {
        case TRecoveryRefusal::TakenOn: ShowWarning(QStringLiteral("该回收单已被供应室处理，不能删除")); break;
        case TRecoveryRefusal::NotWriter: ShowWarning(QStringLiteral("非本人申请的回收单，不能删除")); break;
        case TRecoveryRefusal::Missing:
        case TRecoveryRefusal::None: break;
        }
    } catch (const DbError& e) {
        ShowDetailMessage(QStringLiteral("删除错误"), DBErrorMessage(e.text()));
        return;
    }
    RefreshClick();
}

void TfrmGY_WPHSSQ::ReConfirmClick()
{
    const QString number = CurrentNumber();
    if (number.isEmpty())
        return;
    // A request the supply room moved on since the list was read keeps its state.
    ReRequestRecovery(frmDB->DBHis, number);
    RefreshClick();
    Select(number);
    CurrentChanged();
}
