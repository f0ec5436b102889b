/*
 * Lets a department ask the supply room to take goods back: a list window shows the requests of a
 * date range, and a modal entry window writes the goods of one request. The list copies the chosen
 * row's fields into a handover, opens the entry with it and rereads itself when the entry has
 * ended. The entry keeps its lines in a model while they are edited and saves them as a whole,
 * whereas deleting a line while browsing goes to the database at once. The request number ties
 * lines to their request, so it must be known before lines are loaded or saved.
 */
#include "dept_requests/SupplyRecoveryWindows.h"

#include "common/DbErrorText.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "core/TextRoutines.h"
#include "core_ui/MainFrame.h"
#include "core_ui/ModalDialogs.h"
#include "dept_requests/RequestGrids.h"
#include "dept_requests/SupplyRequisitions.h"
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

// The day is parsed as YYYYMMDD because the date edit takes a QDate. Text that does not fit the
// pattern gives an invalid QDate, not an error.
QDate recoveryToday(DbSession& db)
{
    return QDate::fromString(SupplyToday(db), QStringLiteral("yyyyMMdd"));
}

// Item i's text (column 1, the name) and Values[i] (column 0, the number) belong together, so both
// are cleared and filled in step. A row of "12" and "A" adds the item "A" and the value "12"; an
// empty result leaves the box empty.
void fillRecoveryBox(TExpandComboBox* box, DbResult departments)
{
    // clear() and the first addItem() move the current index, so signals stay blocked until the
    // box and its Values agree again.
    const QSignalBlocker quiet(box);
    box->clear();
    box->Values.clear();
    while (departments.next()) {
        box->addItem(departments.value(1).toString().trimmed());
        box->Values << departments.value(0).toString().trimmed();
    }
}

// The recovery nature's pick list, dropping down as soon as the cell is edited.
class RecoveryNatureDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The pick list is built for the recovery column alone; the other columns keep the standard
    // editor, which is why the two methods below test the editor's type before they treat it as a
    // combo box.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.column() != RecoveryLinesModel::Recovery)
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto* box = new QComboBox(parent);
        box->setObjectName(QStringLiteral("cmbHSXZ00"));
        box->addItems({QStringLiteral("正常用过"), QStringLiteral("过期回收")});
        // A choice from the list is the cell's value at once.
        connect(box, &QComboBox::activated, box, [this, box] {
            // createEditor is const but emitting is not, hence the cast. commitData goes first,
            // since it makes the view fetch the value through setModelData while the editor is
            // still there; closeEditor then ends the edit.
            auto* self = const_cast<RecoveryNatureDelegate*>(this);
            emit self->commitData(box);
            emit self->closeEditor(box, QAbstractItemDelegate::NoHint);
        });
        // The view places and shows the editor after createEditor has returned, so the popup waits
        // for the next pass of the event loop. With the box as context the call is dropped if the
        // editor is destroyed before then.
        QTimer::singleShot(0, box, [box] {
            if (box->isVisible())
                box->showPopup();
        });
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            // Editor and model exchange the shown text, not the code "0" or "1". For a line
            // without a choice findText gives -1, and the box opens with nothing selected. Setting
            // the index in code does not emit activated, so this commits nothing.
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

struct TfrmGY_WPHSMX::Ui {
    // Requesting department; its value, not its text, becomes DeptNo of the save.
    TExpandComboBox* edtLyks = nullptr;
    TInputEditBDE* edtLYR = nullptr;
    // Shows m_number and is read-only: the number comes from the sequence or from the handover.
    QLineEdit* edtLYDH = nullptr;
    QDateEdit* DTPRq = nullptr;
    TExpandComboBox* EdtHsks = nullptr;
    // Number of lines as of the last RefreshClick; appending or removing a line does not change
    // it.
    QLabel* SB1 = nullptr;
    // SB2 and SB3 are handed to SetStateLabels, and no code here writes their text.
    QLabel* SB2 = nullptr;
    QLabel* SB3 = nullptr;
};

// Defined here, where Ui is complete, because the unique_ptr cannot delete a type that is only
// declared, as it is in the header.
TfrmGY_WPHSMX::~TfrmGY_WPHSMX() = default;

// Builds the window and fills both department boxes. Choosing from them is left to showEvent,
// which needs the boxes filled.
TfrmGY_WPHSMX::TfrmGY_WPHSMX(DbSession& db, const RecoveryHandover& handover, QWidget* parent)
    : SupplyEntryDialog(db, QStringLiteral("frmGY_WPHSMX"), QStringLiteral("物品回收录入"),
                        QStringLiteral("科室物品回收"), parent),
      ui(std::make_unique<Ui>()), m_handover(handover), m_number(handover.Number)
{
    QWidget* head = BuildHeader();
    m_lines = new RecoveryLinesModel(this);
    // Each lookup field takes four entries of the list, so the 28 entries make the 7 fields given
    // after it. TakeGoods asks for five of these fields by name, so the names here and there must
    // stay in step.
    BuildGoodsGrid(m_lines,
                   {QStringLiteral("VW_GY_WPBMOD"),
                    QStringList{"WPMC00", "物品名称", "150",    "是",       "PYSM00", "拼音码", "60",
                                "是",     "WBSM00",   "五笔码", "60",       "是",     "WPGG00", "物品规格",
                                "70",     "是",       "WPXZ00", "物品性质", "30",     "否",     "WPDW00",
                                "单位",   "30",       "否",     "WPBH00",   "编码",   "30",     "否"},
                    7},
                   {RecoveryLinesModel::Name, {RecoveryLinesModel::Quantity, RecoveryLinesModel::Recovery}});
    // setItemDelegate does not take ownership, so the grid is also made the delegate's parent and
    // deletes it.
    Grid()->setItemDelegate(new RecoveryNatureDelegate(Grid()));
    QWidget* status = BuildStatusBar();
    SetStateLabels(ui->SB2, ui->SB3);
    LayOut(head, status);

    // Both reads share one block: when the first throws, the second box is not filled either.
    Guarded([this] {
        fillRecoveryBox(ui->edtLyks, ReadRecoveryDepartments(m_db));
        fillRecoveryBox(ui->EdtHsks, ReadSupplyDepartments(m_db));
    });
}

QWidget* TfrmGY_WPHSMX::BuildHeader()
{
    auto* head = new QWidget(this);
    auto* row = new QHBoxLayout(head);
    ui->edtLyks = new TExpandComboBox(head);
    ui->edtLyks->setObjectName(QStringLiteral("edtLyks"));
    ui->edtLyks->setMinimumWidth(120);
    ui->edtLYR = new TInputEditBDE(head);
    ui->edtLYR->setObjectName(QStringLiteral("edtLYR"));
    ui->edtLYR->DataBaseName = QStringLiteral("His_DB");
    {
        // The employee lookup uses the same form: 24 entries for 6 fields. The four InputField
        // names below are all among the listed fields.
        TQueryOption o;
        o.TableName = QStringLiteral("BM_YGBM00");
        o.FieldList =
            QStringList{"ZWXM00", "姓名",   "80", "是", "XKH000", "胸卡号", "60", "是", "PYSM00", "拼音码", "60", "是",
                        "WBSM00", "五笔码", "60", "是", "YGBH00", "编号",   "30", "否", "BMBH00", "部门",   "30", "否"};
        o.FieldNumber = 6;
        o.InputFieldBM = QStringLiteral("YGBH00");
        o.InputFieldMC = QStringLiteral("ZWXM00");
        o.InputFieldPYM = QStringLiteral("PYSM00");
        o.InputFieldWBM = QStringLiteral("WBSM00");
        ui->edtLYR->setQueryOption(o);
    }
    ui->edtLYDH = new QLineEdit(head);
    ui->edtLYDH->setObjectName(QStringLiteral("edtLYDH"));
    ui->edtLYDH->setReadOnly(true);
    ui->DTPRq = new QDateEdit(head);
    ui->DTPRq->setObjectName(QStringLiteral("DTPRq"));
    ui->DTPRq->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    ui->EdtHsks = new TExpandComboBox(head);
    ui->EdtHsks->setObjectName(QStringLiteral("EdtHsks"));
    ui->EdtHsks->setMinimumWidth(120);
    row->addWidget(new QLabel(QStringLiteral("申请科室："), head));
    row->addWidget(ui->edtLyks);
    row->addWidget(new QLabel(QStringLiteral("申请人："), head));
    row->addWidget(ui->edtLYR);
    row->addWidget(new QLabel(QStringLiteral("回收单号："), head));
    row->addWidget(ui->edtLYDH);
    row->addWidget(new QLabel(QStringLiteral("申请时间："), head));
    row->addWidget(ui->DTPRq);
    row->addWidget(new QLabel(QStringLiteral("回收科室："), head));
    row->addWidget(ui->EdtHsks);
    row->addStretch(1);
    // HeaderKey answers for exactly these three widgets; a header field added here has to be added
    // there too.
    for (QWidget* w : std::initializer_list<QWidget*>{ui->edtLyks, ui->edtLYR, ui->EdtHsks})
        w->installEventFilter(this);
    return head;
}

QWidget* TfrmGY_WPHSMX::BuildStatusBar()
{
    auto* status = new QWidget(this);
    status->setObjectName(QStringLiteral("SB"));
    auto* srow = new QHBoxLayout(status);
    ui->SB1 = new QLabel(status);
    ui->SB1->setObjectName(QStringLiteral("SB1"));
    ui->SB2 = new QLabel(status);
    ui->SB2->setObjectName(QStringLiteral("SB2"));
    ui->SB3 = new QLabel(status);
    ui->SB3->setObjectName(QStringLiteral("SB3"));
    srow->addWidget(ui->SB1);
    srow->addWidget(ui->SB2);
    srow->addWidget(ui->SB3);
    srow->addStretch(1);
    return status;
}

// Reads the condition back from the lookup itself. It is set in showEvent, so it has its final
// form only after the window was first shown.
QString TfrmGY_WPHSMX::GoodsFilter() const
{
    return GoodsLookup()->QueryOption().FilterStr;
}

// Completes the entry once, at its first showing. Spontaneous events, which come from the window
// system, and later showings are passed over; otherwise a new request would draw another number
// and the lines being edited would be reloaded.
void TfrmGY_WPHSMX::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (e->spontaneous() || m_shown)
        return;
    m_shown = true;
    Guarded([this] {
        const bool packsOnly = SupplyPacksOnly(m_db);
        // The option is changed on a copy and set back as a whole, so the fields and table given
        // in the constructor stay as they are.
        TQueryOption o = GoodsLookup()->QueryOption();
        o.FilterStr = packsOnly ? QStringLiteral("WPXZ00 = '0'") : QStringLiteral("(WPXZ00 = '0' or WPXZ00 = '2')");
        GoodsLookup()->setQueryOption(o);
    });
    // Department and requester are fixed by the login or the handover and are never enabled again
    // here; HeaderFollowsMode leaves both out.
    ui->edtLyks->setEnabled(false);
    ui->edtLYR->setEnabled(false);
    if (m_handover.IsNew) {
        ui->edtLyks->selectValue(QString::number(Login().CurDeptNo));
        // The first department is proposed; -1 keeps an empty box without a selection.
        ui->EdtHsks->setCurrentIndex(ui->EdtHsks->count() > 0 ? 0 : -1);
        ui->edtLYR->setText(Login().CurEmpName);
        setWindowTitle(QStringLiteral("新增回收单"));
        // The number is drawn before the date is read, so a failed draw leaves the date edit unset
        // as well.
        Guarded([this] {
            m_number = NextRecoveryNumber(m_db);
            ui->DTPRq->setDate(recoveryToday(m_db));
        });
    } else {
        ui->edtLyks->selectValue(m_handover.DeptNo);
        ui->EdtHsks->selectValue(m_handover.RecoveringDept);
        setWindowTitle(QStringLiteral("修改回收单"));
        ui->edtLYR->setText(m_handover.RequesterName);
        ui->DTPRq->setDate(QDate::fromString(m_handover.Date, QStringLiteral("yyyyMMdd")));
    }
    ui->edtLYDH->setText(m_number);
    // Runs after m_number is settled, as the lines are read by it. A freshly drawn number has no
    // lines yet, so the grid starts empty and in mode 0.
    Guarded([this] { RefreshClick(); });
    Grid()->setFocus();
}

// The opposite of the requisition entry: date and recovering department can be changed while lines
// are added or edited, and are locked while browsing. The number box stays read-only even when
// enabled.
void TfrmGY_WPHSMX::HeaderFollowsMode(bool browse)
{
    for (QWidget* w : std::initializer_list<QWidget*>{ui->edtLYDH, ui->EdtHsks, ui->DTPRq})
        w->setEnabled(!browse);
}

// Replaces the model's content with the saved lines and returns to mode 0, so unsaved edits are
// lost. The lookup is left first because the rows it works on are about to go. Without a number
// the default DbResult empties the grid.
void TfrmGY_WPHSMX::RefreshClick()
{
    LeaveLookup();
    m_lines->load(m_number.isEmpty() ? DbResult() : LoadRecoveryLines(m_db, m_number));
    ui->SB1->setText(QStringLiteral("记录数:") + QString::number(m_lines->rowCount()));
    SetButtonState(0);
}

// Appends one empty line and puts the cursor on its name, where the goods are picked. The header
// is checked before the mode changes, so a refusal leaves the window as it was.
void TfrmGY_WPHSMX::AddClick()
{
    if (ui->edtLyks->currentText().trimmed().isEmpty()) {
        ShowInfo(QStringLiteral("请输入申请科室！"));
        ui->edtLyks->setFocus();
        return;
    }
    if (ui->edtLYR->text().trimmed().isEmpty()) {
        ShowInfo(QStringLiteral("请输入申请人！"));
        ui->edtLYR->setFocus();
        return;
    }
    SetButtonState(1);
    const int row = m_lines->append({});
    Grid()->setCurrentIndex(m_lines->index(row, RecoveryLinesModel::Name));
    Grid()->setFocus();
}

void TfrmGY_WPHSMX::EditClick()
{
    SetButtonState(2);
}

// Works in mode 0 alone, when the grid holds what was last read from the database. The line is
// identified by request number and goods code. The reread follows success and failure alike, so
// the grid shows what is really stored.
void TfrmGY_WPHSMX::DeleteClick()
{
    const QModelIndex at = Grid()->currentIndex();
    if (m_mode != 0 || m_lines->rowCount() == 0 || !at.isValid())
        return;
    if (!ShowYesNo(QStringLiteral("真的要删除吗?"), QStringLiteral("询问")))
        return;
    try {
        DeleteRecoveryLine(m_db, m_number, m_lines->line(at.row()).Code);
    } catch (const DbError& e) {
        ShowDetailMessage(QStringLiteral("删除出错!"), DBErrorMessage(e.text()));
    }
    RefreshClick();
}

// Cancelling is a reread: nothing has been written since the last save, so loading again drops the
// edits.
void TfrmGY_WPHSMX::CancelClick()
{
    RefreshClick();
}

// Checks the lines from the top and stops at the first gap, with the cursor on the cell concerned.
// Lines without a recovery nature can be given "0" on the way, and they keep it even when a later
// line then fails the check.
bool TfrmGY_WPHSMX::CheckRows()
{
    bool asked = false;
    for (int row = 0; row < m_lines->rowCount(); ++row) {
        const RecoveryLine& l = m_lines->line(row);
        const std::pair<const char*, int> required[] = {{"WPMC00", RecoveryLinesModel::Name},
                                                        {"SQSL00", RecoveryLinesModel::Quantity}};
        for (const auto& [field, column] : required) {
            const QString value = column == RecoveryLinesModel::Name ? l.Name : l.Quantity;
            // A name typed but not picked from the lookup names no goods.
            if (value.trimmed().isEmpty() || (column == RecoveryLinesModel::Name && l.Code.isEmpty())) {
                ShowWarning(QString::fromLatin1(field) + QStringLiteral("不能为空!"));
                Grid()->setCurrentIndex(m_lines->index(row, column));
                Grid()->setFocus();
                return false;
            }
        }
        if (l.Recovery.isEmpty()) {
            if (!asked &&
                !ShowYesNo(QStringLiteral("有某些记录没有选择回收性质，是否要继续？如果继续将默认正常用过回收"),
                           QStringLiteral("询问"))) {
                Grid()->setCurrentIndex(m_lines->index(row, RecoveryLinesModel::Recovery));
                Grid()->setFocus();
                return false;
            }
            asked = true;
            RecoveryLine set = l;
            set.Recovery = QStringLiteral("0");
            m_lines->setLine(row, set);
        }
    }
    // An empty grid passes the loop untouched, so it needs a check of its own.
    if (m_lines->rowCount() == 0) {
        ShowWarning(QStringLiteral("申请物品不能为空！"));
        return false;
    }
    return true;
}

// Writes header and lines together, then either closes the entry (existing request) or prepares it
// for the next one (new request). Any refusal or error returns before the lines are touched, so
// the user can correct them and save again.
void TfrmGY_WPHSMX::SaveClick()
{
    if (m_mode == 0)
        return;
    // An open cell editor and the lookup are finished before CheckRows and the save read the
    // model, so that the last typed value is not missed.
    CommitEditor();
    LeaveLookup();
    Grid()->setFocus();
    if (!CheckRows())
        return;
    RecoverySave save;
    save.Number = m_number;
    // Stays true for as long as the window is open, since each further request in it is new too.
    save.IsNew = m_handover.IsNew;
    save.DeptNo = ui->edtLyks->currentValue().toInt();
    save.WriterNo = Login().CurEmpNo;
    save.Date = ui->DTPRq->date().toString(QStringLiteral("yyyyMMdd"));
    save.RecoveringDept = ui->EdtHsks->currentValue();
    QString refused;
    try {
        refused = SaveRecoveryRequest(m_db, save, m_lines->lines());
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
    // Number and box are emptied before the draw. If it throws, the number just saved is not left
    // behind for the next request.
    ui->edtLYDH->clear();
    try {
        m_number = NextRecoveryNumber(m_db);
    } catch (const DbError& e) {
        ShowDetailMessage(QStringLiteral("保存出错"), DBErrorMessage(e.text()));
    }
    ui->edtLYDH->setText(m_number);
    RefreshClick();
}

// Works on a copy of the line and sets it back whole, so a recovery nature already chosen
// survives. The quantity starts again at "1" with every pick. Code is what CheckRows later takes
// as proof that goods were picked.
void TfrmGY_WPHSMX::TakeGoods(int row, const std::function<QString(const char*)>& chosen)
{
    RecoveryLine l = m_lines->line(row);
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
    // Returning false leaves the key to its normal handling; true means it has been used up here.
    if (watched != ui->edtLyks && watched != ui->edtLYR && watched != ui->EdtHsks)
        return false;
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        focusNextChild();
        return true;
    }
    auto* box = qobject_cast<QComboBox*>(watched);
    // The cast gives null for a widget that is not a combo box, and Space then stays an ordinary
    // key there.
    if (box && key->key() == Qt::Key_Space) {
        box->showPopup();
        return true;
    }
    return false;
}

// ---- the list --------------------------------------------------------------------------------

TfrmGY_WPHSSQ::TfrmGY_WPHSSQ(DbSession& db, QWidget* parent)
    : SupplyListWindow(db,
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
                        {QStringLiteral("SQSL00"), QStringLiteral("申请数量"),
                         [](const QString& v) { return WithoutTrailingZeros(v.trimmed()); }},
                        {QStringLiteral("HSXZ00"), QStringLiteral("回收性质"),
                         [](const QString& v) { return RecoveryNatureName(v.trimmed()); }}},
                       parent)
{
    // The footers take their texts from functions that read the row counts when called, so no
    // count is stored; CurrentChanged only has to ask for a repaint.
    Footer1 = new GridFooter(HeadGrid(), this);
    Footer1->setObjectName(QStringLiteral("Footer1"));
    Footer1->setColumnText(0, [] { return QStringLiteral("合计:"); });
    Footer1->setColumnText(1, [this] { return QString::number(m_heads->rowCount()); });
    Footer2 = new GridFooter(LineGrid(), this);
    Footer2->setObjectName(QStringLiteral("Footer2"));
    Footer2->setColumnText(0, [] { return QStringLiteral("合计:"); });
    Footer2->setColumnText(2, [this] { return QString::number(m_lines->rowCount()); });
    // Each footer stands under its grid.
    m_layout->insertWidget(m_layout->indexOf(HeadGrid()) + 1, Footer1);
    m_layout->addWidget(Footer2);
}

// The department always comes from the login, so the user can vary the dates but not whose
// requests are listed.
DbResult TfrmGY_WPHSSQ::LoadHeads(const QDate& from, const QDate& to)
{
    return LoadRecoveryRequests(m_db, Login().CurDeptNo, from, to);
}

// Brings everything that depends on the current request into line: its lines, both footers and the
// button. Without a current request the lines are emptied. Asking again is offered for state 2,
// the returned one.
void TfrmGY_WPHSSQ::CurrentChanged()
{
    const QModelIndex i = HeadGrid()->currentIndex();
    const QString number = CurrentNumber();
    m_lines->setResult(number.isEmpty() ? DbResult() : LoadRecoveryLines(m_db, number));
    Footer1->update();
    Footer2->update();
    ReConfirmButton()->setEnabled(i.isValid() &&
                                  m_heads->text(i.row(), QStringLiteral("HSZT00")) == QLatin1String("2"));
}

// The entry deletes itself on closing, so it is not touched after RunModal. The list is reread
// however the entry ended, because a new entry may have saved several requests before it was
// closed.
void TfrmGY_WPHSSQ::OpenEntry(const RecoveryHandover& handover)
{
    auto* entry = new TfrmGY_WPHSMX(m_db, handover, this);
    entry->setAttribute(Qt::WA_DeleteOnClose);
    RunModal(entry);
    RefreshClick();
}

// IsNew is enough: the entry takes department, requester, number and date from the login and the
// database.
void TfrmGY_WPHSSQ::AddClick()
{
    RecoveryHandover h;
    h.IsNew = true;
    OpenEntry(h);
}

// The writer is compared before anything is opened. The state is not looked at here;
// SaveRecoveryRequest returns a refusal, and the entry shows it.
void TfrmGY_WPHSSQ::EditClick()
{
    const QModelIndex i = HeadGrid()->currentIndex();
    if (!i.isValid())
        return;
    auto t = [this, &i](const char* f) { return m_heads->text(i.row(), QString::fromLatin1(f)); };
    if (t("SQCZY0").toInt() != Login().CurEmpNo) {
        ShowWarning(QStringLiteral("非本人申请的回收单，不能修改"));
        return;
    }
    RecoveryHandover h;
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

// The writer check on the listed row spares a pointless question. DeleteRecoveryRequest gets the
// employee number as well and decides on the stored request, which may have changed since the list
// was read.
void TfrmGY_WPHSSQ::DeleteClick()
{
    const QModelIndex i = HeadGrid()->currentIndex();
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
        switch (DeleteRecoveryRequest(m_db, number, Login().CurEmpNo)) {
        case RecoveryRefusal::TakenOn:
            ShowWarning(QStringLiteral("该回收单已被供应室处理，不能删除"));
            break;
        case RecoveryRefusal::NotWriter:
            ShowWarning(QStringLiteral("非本人申请的回收单，不能删除"));
            break;
        // A request that is already gone needs no message; the reread below takes it off the list,
        // just as after a deletion.
        case RecoveryRefusal::Missing:
        case RecoveryRefusal::None:
            break;
        }
    } catch (const DbError& e) {
        ShowDetailMessage(QStringLiteral("删除错误"), DBErrorMessage(e.text()));
        return;
    }
    RefreshClick();
}

// Sends the current request back to state 1. The reread replaces the rows, so the same number is
// selected again and its lines and button are brought up to date.
void TfrmGY_WPHSSQ::ReConfirmClick()
{
    const QString number = CurrentNumber();
    if (number.isEmpty())
        return;
    // A request the supply room moved on since the list was read keeps its state.
    ReRequestRecovery(m_db, number);
    RefreshClick();
    Select(number);
    CurrentChanged();
}
