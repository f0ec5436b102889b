/*
 * Lets a department request goods from a supply department: a list window shows its requisitions,
 * and a modal entry window writes the goods of one. The list passes the requisition on in a
 * handover, and the entry reads and saves its lines by number. A new requisition has no number
 * until its first save, and an empty number therefore means that nothing is stored yet. The
 * issuing department must be chosen before lines can be added or changed, because it narrows the
 * goods the lookup offers. The state decides what the list allows: 1 and 2 can be edited or
 * deleted, 2 can go back to 1, and 3 can go to 4.
 */
#include "dept_requests/SupplyRequisitionWindows.h"

#include "common/DbErrorText.h"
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

// Cuts YYYYMMDD by position: characters 0 to 3 are the year, 4 and 5 the month, 6 and 7 the day,
// giving YYYY年MM月DD日. Empty text leaves just the three signs.
QString supplyDayText(const QString& ymd)
{
    return ymd.left(4) + QStringLiteral("年") + ymd.mid(4, 2) + QStringLiteral("月") + ymd.mid(6, 2) +
           QStringLiteral("日");
}

}  // namespace

// ---- the entry -------------------------------------------------------------------------------

struct TfrmGY_WPLYMX::Ui {
    QLabel* lblLYR = nullptr;
    QLineEdit* edtLYDH = nullptr;
    QLabel* lblLYRQ = nullptr;
    // Its first item is empty with an empty value, which stands for "not chosen yet".
    TExpandComboBox* edtffks = nullptr;
    // lblState and lblHint are handed to SetStateLabels; no code here writes their text.
    QLabel* lblState = nullptr;
    QLabel* lblHint = nullptr;
};

// The unique_ptr needs the complete Ui to delete it, so the destructor is defined below the
// struct.
TfrmGY_WPLYMX::~TfrmGY_WPLYMX() = default;

// Builds the widgets without touching the database; departments, date and lines are read in
// showEvent.
TfrmGY_WPLYMX::TfrmGY_WPLYMX(DbSession& db, const SupplyHandover& handover, QWidget* parent)
    : SupplyEntryDialog(db, QStringLiteral("frmGY_WPLYMX"), QStringLiteral("物品领用录入"),
                        QStringLiteral("科室物品领用"), parent),
      ui(std::make_unique<Ui>()), m_handover(handover), m_number(handover.Number)
{
    QWidget* head = BuildHeader();
    m_lines = new SupplyLinesModel(this);
    // The list holds four entries for each lookup field, 36 for the 9 fields given after it.
    // TakeGoods asks for WPDJ00 and five others by name, so they must remain in it.
    BuildGoodsGrid(
        m_lines,
        {QStringLiteral("VW_GY_WPBM00"),
         QStringList{"WPMC00", "物品名称", "150", "是", "PYSM00", "拼音码", "60", "是", "WBSM00", "五笔码", "60", "是",
                     "WPGG00", "物品规格", "70",  "是", "DQKCL0", "库存量", "60", "是", "WPDJ00", "单价",   "60", "是",
                     "WPXZ00", "物品性质", "30",  "否", "WPDW00", "单位",   "30", "否", "WPBH00", "编码",   "30", "否"},
         9},
        {SupplyLinesModel::Name, {SupplyLinesModel::Quantity}});
    QWidget* status = BuildStatusBar();
    SetStateLabels(ui->lblState, ui->lblHint);
    LayOut(head, status);

    connect(ui->edtffks, &QComboBox::currentIndexChanged, this, [this] { IssuingChanged(); });
}

QWidget* TfrmGY_WPLYMX::BuildHeader()
{
    auto* head = new QWidget(this);
    auto* row = new QHBoxLayout(head);
    ui->lblLYR = new QLabel(head);
    ui->lblLYR->setObjectName(QStringLiteral("lblLYR"));
    ui->edtLYDH = new QLineEdit(head);
    ui->edtLYDH->setObjectName(QStringLiteral("edtLYDH"));
    ui->edtLYDH->setReadOnly(true);
    ui->lblLYRQ = new QLabel(head);
    ui->lblLYRQ->setObjectName(QStringLiteral("lblLYRQ"));
    ui->edtffks = new TExpandComboBox(head);
    ui->edtffks->setObjectName(QStringLiteral("edtffks"));
    ui->edtffks->setMinimumWidth(150);
    row->addWidget(new QLabel(QStringLiteral("领用人："), head));
    row->addWidget(ui->lblLYR);
    row->addWidget(new QLabel(QStringLiteral("领用单号："), head));
    row->addWidget(ui->edtLYDH);
    row->addWidget(new QLabel(QStringLiteral("领用时间："), head));
    row->addWidget(ui->lblLYRQ);
    row->addWidget(new QLabel(QStringLiteral("发放科室："), head));
    row->addWidget(ui->edtffks);
    row->addStretch(1);
    return head;
}

QWidget* TfrmGY_WPLYMX::BuildStatusBar()
{
    auto* status = new QWidget(this);
    auto* srow = new QHBoxLayout(status);
    ui->lblState = new QLabel(status);
    ui->lblState->setObjectName(QStringLiteral("lblState"));
    ui->lblHint = new QLabel(status);
    ui->lblHint->setObjectName(QStringLiteral("lblHint"));
    srow->addWidget(ui->lblState);
    srow->addWidget(ui->lblHint);
    srow->addStretch(1);
    return status;
}

// Runs the opening steps once, at the first showing that does not come from the window system.
// Their order matters: the departments must be in the box before one is selected, and the date
// must be known before its label is written.
void TfrmGY_WPLYMX::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (e->spontaneous() || m_shown)
        return;
    m_shown = true;
    Guarded([this] { FillIssuingDepartments(); });
    ui->lblLYR->setText(m_handover.RequesterName);
    ui->edtLYDH->setText(m_number);
    if (m_handover.IsNew) {
        setWindowTitle(QStringLiteral("新增领用单"));
        ui->edtffks->setCurrentIndex(0);
        // The date is kept in the handover, where the label and the save both take it from.
        Guarded([this] { m_handover.Date = SupplyToday(m_db); });
    } else {
        setWindowTitle(QStringLiteral("修改领用单"));
        ui->edtffks->selectValue(m_handover.IssuingDept);
    }
    ui->lblLYRQ->setText(supplyDayText(m_handover.Date));
    // Called directly because the signal cannot be relied on: the box is filled with signals
    // blocked and then already stands on index 0, so choosing 0 for a new requisition changes
    // nothing and emits nothing.
    IssuingChanged();
    Guarded([this] { RefreshClick(); });
    Grid()->setFocus();
}

// The supply departments after an empty first item; the goods the lookup offers.
void TfrmGY_WPLYMX::FillIssuingDepartments()
{
    // Keeps IssuingChanged from running while box and Values are out of step and m_baseFilter is
    // not set yet.
    const QSignalBlocker quiet(ui->edtffks);
    ui->edtffks->clear();
    ui->edtffks->Values.clear();
    ui->edtffks->addItem(QString());
    ui->edtffks->Values << QString();
    DbResult r = ReadSupplyDepartments(m_db);
    while (r.next()) {
        ui->edtffks->addItem(r.value(1).toString().trimmed());
        ui->edtffks->Values << r.value(0).toString().trimmed();
    }
    // COALESCE treats goods without a nature as '0' and so keeps them; a plain comparison with
    // NULL would not be true and would drop them. "1=1" holds for every row and lets
    // IssuingChanged append its condition without a special case.
    m_baseFilter = SupplyPacksOnly(m_db) ? QStringLiteral("COALESCE(WPXZ00, '0') <> '2'") : QStringLiteral("1=1");
}

// Rebuilds the lookup's condition from the base filter each time, so an earlier department leaves
// no trace. With the base "1=1" and department "12" it becomes "1=1 and GYKSBH = ?" with the value
// 12; with no department it is the base alone.
void TfrmGY_WPLYMX::IssuingChanged()
{
    TQueryOption o = GoodsLookup()->QueryOption();
    const QString dept = ui->edtffks->currentValue();
    o.FilterStr = m_baseFilter + (dept.isEmpty() ? QString() : QStringLiteral(" and GYKSBH = ?"));
    // The list must hold one value for each question mark in FilterStr, so it is empty when no
    // department is chosen.
    o.FilterValues = dept.isEmpty() ? QVariantList() : QVariantList{dept.toInt()};
    GoodsLookup()->setQueryOption(o);
}

// Shared guard of adding, editing and saving: it tells the user and moves to the box itself, so a
// caller just returns on false.
bool TfrmGY_WPLYMX::IssuingChosen()
{
    if (!ui->edtffks->currentValue().isEmpty())
        return true;
    ShowInfo(QStringLiteral("发放科室不能为空！"));
    ui->edtffks->setFocus();
    return false;
}

// The department can be chosen while browsing only. During an edit it is locked, so the lookup's
// condition cannot change under the lines being picked.
void TfrmGY_WPLYMX::HeaderFollowsMode(bool browse)
{
    ui->edtffks->setEnabled(browse);
}

// Returns to the stored lines and to mode 0, dropping unsaved edits. A requisition that was never
// saved has no number to read by, so its grid becomes empty.
void TfrmGY_WPLYMX::RefreshClick()
{
    LeaveLookup();
    if (m_number.isEmpty())
        m_lines->load(DbResult());
    else
        m_lines->load(LoadSupplyLines(m_db, m_number));
    SetButtonState(0);
}

void TfrmGY_WPLYMX::AddClick()
{
    if (!IssuingChosen())
        return;
    SetButtonState(1);
    // The department's standing list is added to what is there, without repeating goods. With A
    // and B in the grid and B and C on the list, the result is A, B, C; adding again later brings
    // no duplicates.
    for (const SupplyLine& l : StandingSupplyList(m_db, m_handover.DeptNo))
        if (!m_lines->hasCode(l.Code))
            m_lines->append(l);
    // With no standing list and no lines there would be nothing to type into; the empty line also
    // makes sure that the cell (0, 0) selected next exists.
    if (m_lines->rowCount() == 0)
        m_lines->append({});
    Grid()->setCurrentIndex(m_lines->index(0, 0));
    Grid()->setFocus();
}

// Unlike adding, this leaves the standing list out and gives an empty line only when the grid has
// none.
void TfrmGY_WPLYMX::EditClick()
{
    if (!IssuingChosen())
        return;
    SetButtonState(2);
    if (m_lines->rowCount() == 0)
        m_lines->append({});
}

// Allowed in mode 0 alone, so no unsaved edits are lost by the reread at the end.
void TfrmGY_WPLYMX::DeleteClick()
{
    const QModelIndex at = Grid()->currentIndex();
    if (m_mode != 0 || m_lines->rowCount() == 0 || !at.isValid())
        return;
    if (!ShowYesNo(QStringLiteral("真的要删除吗?"), QStringLiteral("询问")))
        return;
    // A copy, so it does not depend on the model's rows. Without an Id there is no stored line to
    // delete, and the reread alone settles the grid.
    const SupplyLine line = m_lines->line(at.row());
    if (!line.Id.isEmpty()) {
        try {
            if (!DeleteSupplyLine(m_db, line.Id))
                ShowWarning(QStringLiteral("该请领单已发放不能修改"));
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

// Finishes open input, checks, writes, and then closes or starts over. Every way out before the
// write or after a failed one leaves the window in its editing mode.
void TfrmGY_WPLYMX::SaveClick()
{
    if (m_mode == 0)
        return;
    CommitEditor();
    LeaveLookup();
    Grid()->setFocus();
    if (!IssuingChosen())
        return;
    // dropUnusable changes the model itself, and the save below sends what is left. When it
    // reports that nothing is, an empty line is put back so that the user can go on typing.
    if (!m_lines->dropUnusable()) {
        ShowWarning(QStringLiteral("请领物品不能为空!"));
        m_lines->append({});
        return;
    }
    SupplySave save;
    save.Number = m_number;
    save.DeptNo = m_handover.DeptNo;
    save.RequesterNo = m_handover.RequesterNo;
    // The writer is whoever is logged in now, while the requester comes from the handover; for an
    // existing requisition the two can differ.
    save.WriterNo = Login().CurEmpNo;
    save.Date = m_handover.Date;
    save.IssuingDept = ui->edtffks->currentValue();
    // Must be noted before the save, which can fill in save.Number. It is true for a first attempt
    // only: a retry after a failed save already has a number and so closes without the question
    // below.
    const bool fresh = m_number.isEmpty();
    QString refused;
    try {
        refused = SaveSupplyRequisition(m_db, save, m_lines->lines());
    } catch (const DbError& e) {
        // The number may have been given before the error occurred. If it was not, save.Number is
        // still the old one and this changes nothing.
        m_number = save.Number;
        ui->edtLYDH->setText(m_number);
        ShowDetailMessage(QStringLiteral("保存出错"), DBErrorMessage(e.text()));
        return;
    }
    // A new requisition keeps its number for the next try even when the save failed.
    m_number = save.Number;
    ui->edtLYDH->setText(m_number);
    if (!refused.isEmpty()) {
        ShowDetailMessage(windowTitle(), refused);
        return;
    }
    // An existing requisition closes straight after its save. After a new one the user may stay;
    // requester, date and issuing department then carry over to the next requisition, since only
    // the number and the lines are cleared.
    if (!fresh || ShowYesNo(QStringLiteral("领用单已保存，是否退出！"), QStringLiteral("领用录入"))) {
        SetButtonState(0);
        accept();
        return;
    }
    // Another requisition starts in the same window.
    m_number.clear();
    ui->edtLYDH->clear();
    // With the number empty this loads no lines and leaves the editing mode, which unlocks the
    // department box again.
    RefreshClick();
}

// Changes a copy and sets it back whole, so the line's Id and a quantity already typed are kept
// when other goods are picked.
void TfrmGY_WPLYMX::TakeGoods(int row, const std::function<QString(const char*)>& chosen)
{
    SupplyLine l = m_lines->line(row);
    l.Name = chosen("WPMC00");
    l.Nature = chosen("WPXZ00");
    l.Size = chosen("WPGG00");
    l.Unit = chosen("WPDW00");
    l.Code = chosen("WPBH00");
    // Text that is not a number gives a price of 0.
    l.Price = chosen("WPDJ00").toDouble();
    m_lines->setLine(row, l);
}

int TfrmGY_WPLYMX::AppendEmptyLine()
{
    return m_lines->append({});
}

void TfrmGY_WPLYMX::RemoveLine(int row)
{
    m_lines->remove(row);
}

// ---- the list --------------------------------------------------------------------------------

TfrmGY_WPLYDJ::TfrmGY_WPLYDJ(DbSession& db, QWidget* parent)
    : SupplyListWindow(db,
                       {QStringLiteral("frmGY_WPLYDJ"), QStringLiteral("物品领用申请"), QStringLiteral("请领日期:"),
                        QStringLiteral("重新申领"), QStringLiteral("QLDH00")},
                       {{QStringLiteral("QLDH00"), QStringLiteral("请领单号"), {}},
                        {QStringLiteral("QLKSMC"), QStringLiteral("请领科室"), {}},
                        {QStringLiteral("QLRMC0"), QStringLiteral("请领人"), {}},
                        {QStringLiteral("QLRQ00"), QStringLiteral("请领日期"), RequestDateText},
                        {QStringLiteral("ZTMC00"), QStringLiteral("状态"), {}},
                        {QStringLiteral("FFKSMC"), QStringLiteral("发放科室"), {}}},
                       {{QStringLiteral("WPMC00"), QStringLiteral("物品名称"), {}},
                        {QStringLiteral("WPXZMC"), QStringLiteral("物品性质"), {}},
                        {QStringLiteral("WPGG00"), QStringLiteral("规格"), {}},
                        {QStringLiteral("WPDW00"), QStringLiteral("单位"), {}},
                        {QStringLiteral("QLSL00"), QStringLiteral("请领数量"),
                         [](const QString& v) { return WithoutTrailingZeros(v.trimmed()); }}},
                       parent)
{
    BtnCxsq = new QPushButton(QStringLiteral("冲消申请"), ReConfirmButton()->parentWidget());
    BtnCxsq->setObjectName(QStringLiteral("BtnCxsq"));
    // Beside the button that asks again, before the row's stretch, and next in the tab order.
    m_filterRow->insertWidget(m_filterRow->count() - 1, BtnCxsq);
    setTabOrder(ReConfirmButton(), BtnCxsq);

    // The click runs inside Guarded because WriteOffClick itself catches no database error.
    connect(BtnCxsq, &QPushButton::clicked, this, [this] { Guarded([this] { WriteOffClick(); }); });
    for (QDateEdit* d : {DateFrom(), DateTo()})
        connect(d, &QDateEdit::dateChanged, this, [this] {
            // Date changes before the first showing start no query; afterwards each change rereads
            // the list.
            if (m_shown)
                Guarded([this] { RefreshClick(); });
        });
}

DbResult TfrmGY_WPLYDJ::LoadHeads(const QDate& from, const QDate& to)
{
    return LoadSupplyRequisitions(m_db, Login().CurDeptNo, from, to);
}

// Loads the current requisition's lines and sets both buttons by its state: 2 can be asked for
// again, 3 can be written off. With no current row the state is empty, so both are off.
void TfrmGY_WPLYDJ::CurrentChanged()
{
    const QModelIndex i = HeadGrid()->currentIndex();
    const QString number = CurrentNumber();
    m_lines->setResult(number.isEmpty() ? DbResult() : LoadSupplyLines(m_db, number));
    const QString state = i.isValid() ? m_heads->text(i.row(), QStringLiteral("ZT0000")) : QString();
    ReConfirmButton()->setEnabled(state == QLatin1String("2"));
    BtnCxsq->setEnabled(state == QLatin1String("3"));
}

// The entry may have saved more than one requisition, so the list is reread whatever its result.
// The entry deletes itself on closing and is not used after RunModal.
void TfrmGY_WPLYDJ::OpenEntry(const SupplyHandover& handover)
{
    auto* entry = new TfrmGY_WPLYMX(m_db, handover, this);
    entry->setAttribute(Qt::WA_DeleteOnClose);
    RunModal(entry);
    RefreshClick();
}

// The entry does not ask the login for department and requester, so a new requisition's handover
// must bring them along. The number stays empty until the first save.
void TfrmGY_WPLYDJ::AddClick()
{
    SupplyHandover h;
    h.IsNew = true;
    h.DeptNo = Login().CurDeptNo;
    h.DeptName = Login().CurDeptName;
    h.RequesterNo = Login().CurEmpNo;
    h.RequesterName = Login().CurEmpName;
    OpenEntry(h);
}

// Writer and state are both checked on the listed row before the entry opens. The entry gets
// copies of the fields, so a later reread of the list does not affect it.
void TfrmGY_WPLYDJ::EditClick()
{
    const QModelIndex i = HeadGrid()->currentIndex();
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
    SupplyHandover h;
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

// State and writer are checked twice: on the listed row, to refuse before asking, and again
// through the result of DeleteSupplyRequisition, as the stored requisition may have moved on in
// the meantime.
void TfrmGY_WPLYDJ::DeleteClick()
{
    const QModelIndex i = HeadGrid()->currentIndex();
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
        switch (DeleteSupplyRequisition(m_db, number, Login().CurEmpNo)) {
        case SupplyRefusal::Issued:
            ShowWarning(QStringLiteral("该请领单已发放不能删除"));
            break;
        case SupplyRefusal::NotWriter:
            ShowWarning(QStringLiteral("非本人申请的请领单，不能删除"));
            break;
        // If it is already gone there is nothing to tell; the reread removes the row.
        case SupplyRefusal::Missing:
        case SupplyRefusal::None:
            break;
        }
    } catch (const DbError& e) {
        ShowDetailMessage(QStringLiteral("删除错误"), DBErrorMessage(e.text()));
        return;
    }
    RefreshClick();
}

// Changes the current requisition's state. The expected state goes along with the new one, so the
// change is tied to what the user saw and not merely to the number; action is the wording for the
// refusal.
void TfrmGY_WPLYDJ::Move(const QString& from, const QString& to, const QString& action)
{
    const QString number = CurrentNumber();
    if (number.isEmpty())
        return;
    // A requisition the supply room moved on since the list was read keeps its state; the
    // user is told, and the refresh shows where it stands.
    if (!MoveSupplyRequisition(m_db, number, from, to))
        ShowWarning(QStringLiteral("该请领单已被供应室处理,不能") + action + u'!');
    // Rereading replaces the rows, so the requisition is selected again by number, and its lines
    // and buttons are set from the new state.
    RefreshClick();
    Select(number);
    CurrentChanged();
}

// Returned (2) back to applied (1), the one state for which CurrentChanged enables this button.
void TfrmGY_WPLYDJ::ReConfirmClick()
{
    Move(QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("重新申领"));
}

// Takes state 3 to 4, matching the state for which BtnCxsq is enabled.
void TfrmGY_WPLYDJ::WriteOffClick()
{
    Move(QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("冲消申请"));
}
