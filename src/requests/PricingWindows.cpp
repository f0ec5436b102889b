/*
 * Lets the user price the lines of one or several requests, or tick the detail items of one
 * request, in modal dialogs. Each dialog builds its widgets in the constructor, loads its rows the
 * first time it is shown, and closes with OK only after a save. On the price-line grid keys pass
 * through an event filter first: Enter walks the editable cells, Delete removes a line, and a
 * typed character on the name column opens a picker laid over the cell. The edits stay in
 * PriceLines or DetailItems, which read and write the database; the dialogs decide what is shown,
 * focused or refused.
 */
#include "requests/PricingWindows.h"
#include "common/DbErrorText.h"
#include "common/WsParams.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "requests/RequestLookups.h"
#include "widgets/DataGrids.h"
#include "widgets/InputEditBDE.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The order matters: the query's field list is built from this table, and leavePicker finds SFXMID
// in the chosen values by its position here.
const std::initializer_list<LookupColumn> kChargeItemColumns = {
    {"XMMC00", "收费项目名称", 180, true}, {"BH0000", "编码", 70, true},    {"PYSM00", "拼音", 60, true},
    {"WBSM00", "五笔", 60, true},          {"SFXMID", "SFXMID", 40, false}, {"SFJE00", "收费金额", 70, true},
    {"GJBM00", "国家编码", 90, true},      {"JSXM00", "标志", 40, true}};

// Whether a key press opens the picker: exactly one letter, digit or space. Tab or Backspace carry
// a control character and fail the test, and a key without text fails on the length.
bool isPickKey(const QKeyEvent* e)
{
    // Shift counts too, so a shifted letter does not open the picker. The keypad flag is not among
    // the three, so keypad digits do.
    if (e->modifiers() & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier))
        return false;
    const QString t = e->text();
    return t.size() == 1 && (t.at(0).isLetterOrNumber() || t.at(0) == u' ');
}

}  // namespace

// ---- the price-line windows ----------------------------------------------------------------

TfrmYs_XmjjBase::TfrmYs_XmjjBase(DbSession& db, bool single, QStringList requests, QWidget* parent)
    : QDialog(parent), m_db(db), m_lines(single), m_requests(std::move(requests))
{
    setWindowTitle(QStringLiteral("诊疗申请单定价"));
    resize(860, 420);
    DBGridEhYwmx = new TDBGridEh(this);
    DBGridEhYwmx->setObjectName(QStringLiteral("DBGridEhYwmx"));
    DBGridEhYwmx->setModel(&m_lines.model());
    DBGridEhYwmx->setSelectionBehavior(QAbstractItemView::SelectItems);
    DBGridEhYwmx->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEhYwmx->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                                  QAbstractItemView::EditKeyPressed);
    // The filter sees a key before the grid does, so gridKey can take Enter, Delete and the
    // picking keys away from the grid's own editing, which starts on any key.
    DBGridEhYwmx->installEventFilter(this);
    const int gf = m_lines.model().columnOf(QStringLiteral("GFJE00"));
    DBGridEhYwmx->setColumnHidden(gf, true);
    // With a single request the number would be the same on each line; with several it tells the
    // lines apart.
    if (single)
        DBGridEhYwmx->setColumnHidden(m_lines.model().columnOf(QStringLiteral("YJDJH0")), true);

    // The picker belongs to the dialog and stays out of the layout. It is hidden until openPicker
    // places it over a cell, and one instance serves every line.
    InpEdtSfxm = new TInputEditBDE(this);
    InpEdtSfxm->setObjectName(QStringLiteral("InpEdtSfxm"));
    InpEdtSfxm->DataBaseName = QStringLiteral("His_DB");
    InpEdtSfxm->setSession(&m_db);
    InpEdtSfxm->InputFieldIndex = svPYM;
    TQueryOption o;
    o.TableName = QStringLiteral("VW_YS_MZSFXM");
    o.FieldList = LookupFieldList(kChargeItemColumns);
    o.FieldNumber = int(kChargeItemColumns.size());
    o.InputFieldBM = QStringLiteral("BH0000");
    o.InputFieldMC = QStringLiteral("XMMC00");
    o.InputFieldPYM = QStringLiteral("PYSM00");
    o.InputFieldWBM = QStringLiteral("WBSM00");
    InpEdtSfxm->setQueryOption(o);
    InpEdtSfxm->hide();
    InpEdtSfxm->installEventFilter(this);

    TBtnSave = new QPushButton(QStringLiteral("定价(&O)"), this);
    TBtnSave->setObjectName(QStringLiteral("TBtnSave"));
    BitBtn2 = new QPushButton(QStringLiteral("取消(&C)"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // Only the single window has this button. For several requests TBtnCharge stays null, so code
    // in this base must not use it unchecked.
    if (single) {
        TBtnCharge = new QPushButton(QStringLiteral("恢复(&F)"), this);
        TBtnCharge->setObjectName(QStringLiteral("TBtnCharge"));
        buttons->addWidget(TBtnCharge);
    }
    buttons->addWidget(TBtnSave);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGridEhYwmx, 1);
    layout->addLayout(buttons);
    connect(TBtnSave, &QPushButton::clicked, this, &TfrmYs_XmjjBase::TBtnSaveClick);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

// Qt sends a show event again when a hidden dialog reappears. The flag keeps a second one from
// loading again and discarding edits not yet saved.
void TfrmYs_XmjjBase::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    FormShow();
}

// Loads the lines and completes the picker's filter. With no request number it does nothing. A
// database error is shown and the window stays open with whatever lines are present.
void TfrmYs_XmjjBase::FormShow()
{
    if (m_requests.isEmpty())
        return;
    try {
        m_lines.Load(m_db, m_requests);
        // A copy of the options set in the constructor is changed and handed back as the last
        // step, so an error on the way leaves the picker with its former filter.
        TQueryOption o = InpEdtSfxm->QueryOption();
        const PriceLines::PickerFilter filter = m_lines.ChargeItemFilter(m_db);
        o.FilterStr = filter.filter;
        o.FilterValues = filter.values;
        // Charge items of the login department's hospital, or of every hospital.
        if (!Login().DeptHospitalID.trimmed().isEmpty()) {
            // Text and values must grow together, because each "?" takes the value at its own
            // position. With a filter "A=?" and the value 5, hospital 3 gives "A=? and (YYID00 is
            // null or YYID00=?)" with 5, 3. Without a first filter the " and " is left out.
            o.FilterStr = (o.FilterStr.isEmpty() ? QString() : o.FilterStr + QStringLiteral(" and ")) +
                          QStringLiteral("(YYID00 is null or YYID00=?)");
            o.FilterValues << Login().DeptHospitalID.trimmed();
        }
        InpEdtSfxm->setQueryOption(o);
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
    if (m_lines.lineCount() > 0) {
        const int amount = m_lines.model().columnOf(QStringLiteral("JJJE00"));
        DBGridEhYwmx->setCurrentIndex(m_lines.model().index(0, amount));
    }
    DBGridEhYwmx->setFocus(Qt::OtherFocusReason);
}

// Checks and saves the lines. The window closes only when both succeed; otherwise it stays open
// with the edits kept.
void TfrmYs_XmjjBase::TBtnSaveClick()
{
    // An open cell editor or picker still holds input the model does not have. Both are finished
    // first, so that CheckLines and Save see what the user sees.
    CommitGridEditor(DBGridEhYwmx);
    leavePicker(true);
    const PriceLines::Problem problem = m_lines.CheckLines();
    // An empty message means no problem. Otherwise the cursor goes to the amount cell of the line
    // reported, ready for correction.
    if (!problem.message.isEmpty()) {
        ShowInfo(problem.message);
        const int amount = m_lines.model().columnOf(QStringLiteral("JJJE00"));
        DBGridEhYwmx->setCurrentIndex(m_lines.model().index(problem.row, amount));
        DBGridEhYwmx->setFocus(Qt::OtherFocusReason);
        return;
    }
    try {
        m_lines.Save(m_db);
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
        return;
    } catch (const std::exception& e) {
        ShowDetailMessage(windowTitle(), QString::fromUtf8(e.what()));
        return;
    }
    if (m_lines.single())
        ShowInfo(QStringLiteral("保存完毕!"));
    accept();
}

// Field name of the current cell, empty when there is no current cell or its column lies past the
// model's field list. gridKey relies on the empty name matching no field.
QString TfrmYs_XmjjBase::currentField() const
{
    const QModelIndex i = DBGridEhYwmx->currentIndex();
    if (!i.isValid() || i.column() >= m_lines.model().columns().size())
        return {};
    return m_lines.model().columns().at(i.column()).field;
}

// Handles the keys and the focus of the picker and passes the grid's keys to gridKey. True means
// the event is used up and its widget does not get it.
bool TfrmYs_XmjjBase::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == InpEdtSfxm) {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            // Enter and Escape end the picker only. They are used up here because in a dialog
            // Enter can press a default button and Escape rejects the window.
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                leavePicker(true);
                return true;
            }
            if (k->key() == Qt::Key_Escape) {
                leavePicker(false);
                return true;
            }
        } else if (e->type() == QEvent::FocusOut) {
            auto* f = static_cast<QFocusEvent*>(e);
            // The picker's own list can take the focus while the user is still choosing. Only a
            // focus loss with no popup involved and no list visible ends the picker, and it then
            // counts as a choice.
            if (f->reason() != Qt::PopupFocusReason && !InpEdtSfxm->hintWindow()->isVisible())
                leavePicker(true);
        }
        return QDialog::eventFilter(watched, e);
    }
    if (watched == DBGridEhYwmx && e->type() == QEvent::KeyPress)
        return gridKey(static_cast<QKeyEvent*>(e));
    return QDialog::eventFilter(watched, e);
}

// Key rules of the grid. True swallows the key; false lets the grid handle it, for instance to
// start editing an amount.
bool TfrmYs_XmjjBase::gridKey(QKeyEvent* e)
{
    const int row = DBGridEhYwmx->currentIndex().row();
    const QString field = currentField();
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        moveAfterEnter();
        return true;
    }
    // Delete is swallowed even when the line may not be removed, so it cannot fall through to the
    // cell editor.
    if (e->key() == Qt::Key_Delete) {
        if (m_lines.LineRemovable(row))
            m_lines.model().deleteRow(row);
        return true;
    }
    // The name is never typed freely: on a removable line the character opens the picker, on any
    // other line it is dropped.
    if (field == QLatin1String("XMMC00") && isPickKey(e)) {
        if (m_lines.LineRemovable(row))
            openPicker(e->text());
        return true;
    }
    return false;
}

void TfrmYs_XmjjBase::moveAfterEnter()
{
    const QModelIndex cur = DBGridEhYwmx->currentIndex();
    CachedRowsModel& m = m_lines.model();
    int row = cur.isValid() ? cur.row() : 0;
    int col = cur.isValid() ? cur.column() + 1 : 0;
    for (;;) {
        for (; col < m.columnCount(); ++col)
            if (!DBGridEhYwmx->isColumnHidden(col) && m_lines.CellEditable(row, m.columns().at(col).field)) {
                DBGridEhYwmx->setCurrentIndex(m.index(row, col));
                return;
            }
        ++row;
        col = 0;
        if (row >= m_lines.lineCount()) {
            if (!m_lines.single())
                return;
            row = m_lines.AppendLine();
            DBGridEhYwmx->setCurrentIndex(m.index(row, m.columnOf(QStringLiteral("XMMC00"))));
            return;
        }
    }
}

// Opens the picker over the current name cell, with the typed character as the start of the
// search.
void TfrmYs_XmjjBase::openPicker(const QString& typed)
{
    const int row = DBGridEhYwmx->currentIndex().row();
    // The row is remembered because the grid's current cell may have changed by the time
    // leavePicker runs.
    m_pickerRow = row;
    m_lines.model().setValue(row, QStringLiteral("XMMC00"), QString());
    // An item left from an earlier use would otherwise count as chosen in leavePicker.
    InpEdtSfxm->SelectedValues.clear();
    const QRect cell = DBGridEhYwmx->visualRect(DBGridEhYwmx->currentIndex());
    // The cell's rectangle is relative to the grid's viewport, but the picker is a child of the
    // dialog, so the point is converted.
    const QPoint at = DBGridEhYwmx->viewport()->mapTo(this, cell.topLeft());
    InpEdtSfxm->setGeometry(at.x(), at.y(), cell.width() + 3, cell.height());
    InpEdtSfxm->show();
    InpEdtSfxm->raise();
    // gridKey has swallowed the key press, so its character is put in by hand.
    InpEdtSfxm->setText(typed);
    InpEdtSfxm->setFocus(Qt::OtherFocusReason);
}

// Closes the picker and, with choose true, fills the line from the chosen item. A call with the
// picker already hidden does nothing, so a focus loss that follows the hiding cannot fill the line
// twice.
void TfrmYs_XmjjBase::leavePicker(bool choose)
{
    if (!InpEdtSfxm->isVisible())
        return;
    const int row = m_pickerRow;
    m_pickerRow = -1;
    // Taken before the picker is cleared below. A choice counts only while the text is not empty:
    // emptying the text drops an item chosen before.
    const QStringList chosen = InpEdtSfxm->SelectedValues;
    const bool take = choose && !chosen.isEmpty() && !InpEdtSfxm->text().isEmpty();
    InpEdtSfxm->hide();
    InpEdtSfxm->clear();
    InpEdtSfxm->SelectedValues.clear();
    if (take && m_lines.single()) {
        // The position follows kChargeItemColumns, where SFXMID is at index 4. value() gives an
        // empty string if the list is shorter, where at() would not allow it.
        const QString sfxmid = chosen.value(int(LookupFields(kChargeItemColumns).indexOf(QStringLiteral("SFXMID"))));
        try {
            m_lines.FillChargeItem(m_db, row, sfxmid);
        } catch (const DbError& e) {
            ShowDBError(windowTitle(), e);
        }
    }
    DBGridEhYwmx->setFocus(Qt::OtherFocusReason);
}

// Passing true to the base creates the restore button, which is why it can be connected here
// without a test for null.
TfrmYs_XmjjSingle::TfrmYs_XmjjSingle(DbSession& db, const QString& requestNo, QWidget* parent)
    : TfrmYs_XmjjBase(db, true, {requestNo.trimmed()}, parent)
{
    setObjectName(QStringLiteral("TfrmYs_XmjjSingle"));
    connect(TBtnCharge, &QPushButton::clicked, this, &TfrmYs_XmjjSingle::TBtnChargeClick);
}

// Prices the request again after a question. The window stays open afterwards, so that amounts
// still lacking can be entered and saved.
void TfrmYs_XmjjSingle::TBtnChargeClick()
{
    if (m_lines.lineCount() == 0)
        return;
    if (!ShowYesNo(QStringLiteral("您是否要重新定价？"), QStringLiteral("询问")))
        return;
    try {
        m_lines.Restore(m_db, m_procs.SProcYwjj);
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
        return;
    }
    // Restoring may leave lines without an amount; these are named for the user before the closing
    // message, which appears either way.
    const QString missing = m_lines.LinesWithoutAmount();
    if (!missing.isEmpty())
        ShowInfo(QStringLiteral("请在表格中输入以下项目的定价金额:") + u'\r' + missing);
    ShowInfo(QStringLiteral("定价完成"));
}

// Passing false to the base shows the request number on each line, leaves out the restore button,
// and stops Enter from appending lines and the picker from filling them.
TfrmYs_XmjjMulti::TfrmYs_XmjjMulti(DbSession& db, const QStringList& requests, QWidget* parent)
    : TfrmYs_XmjjBase(db, false, requests, parent)
{
    setObjectName(QStringLiteral("TfrmYs_XmjjMulti"));
    setWindowTitle(QStringLiteral("诊疗申请单定价(多张单)"));
}

// ---- the detail items ------------------------------------------------------------------------

TfrmYJ_Ywmx::TfrmYJ_Ywmx(DbSession& db, const QString& requestNo, QWidget* parent)
    : QDialog(parent), m_db(db), m_request(requestNo.trimmed())
{
    setObjectName(QStringLiteral("TfrmYJ_Ywmx"));
    setWindowTitle(QStringLiteral("申请项目明细项"));
    resize(560, 380);
    DBGridEh1 = new QTableWidget(0, 5, this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setHorizontalHeaderLabels({QStringLiteral("选择"), QStringLiteral("明细项目"), QStringLiteral("结果"),
                                          QStringLiteral("单位"), QStringLiteral("参考值")});
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->verticalHeader()->hide();
    BtnConfirm = new QPushButton(QStringLiteral("保存记录(&Q)"), this);
    BtnConfirm->setObjectName(QStringLiteral("BtnConfirm"));
    BtnConfirm->setDefault(true);
    BtnExit = new QPushButton(QStringLiteral("取消(&X)"), this);
    BtnExit->setObjectName(QStringLiteral("BtnExit"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnConfirm);
    buttons->addWidget(BtnExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(buttons);
    connect(BtnConfirm, &QPushButton::clicked, this, &TfrmYJ_Ywmx::BtnConfirmClick);
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);
    // Copies a tick from the grid to the item with the same index. This holds only while grid rows
    // and items keep the same order, as fillGrid sets them. The bound is checked because a row may
    // have no item behind it.
    connect(DBGridEh1, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->column() == 0 && size_t(item->row()) < m_items.items().size())
            m_items.items()[size_t(item->row())].ticked = item->checkState() == Qt::Checked;
    });
}

// Loads on the first showing only; a later one would overwrite ticks not yet saved.
void TfrmYJ_Ywmx::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    FormActivate();
}

// Loads the items and shows them even when they cannot be changed. Saving is possible only with
// Writable access; a request not found gets a warning as well.
void TfrmYJ_Ywmx::FormActivate()
{
    if (m_request.isEmpty())
        return;
    try {
        m_items.Load(m_db, m_request);
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return;
    }
    fillGrid();
    if (m_items.access() == DetailItems::Access::Missing)
        ShowWarning(QStringLiteral("找不到单据号为\"%1\"的诊疗申请单").arg(m_request));
    if (m_items.access() != DetailItems::Access::Writable)
        BtnConfirm->setEnabled(false);
}

void TfrmYJ_Ywmx::fillGrid()
{
    // Setting items emits itemChanged, which would run the tick handler for rows still being
    // filled.
    const QSignalBlocker quiet(DBGridEh1);
    const bool writable = m_items.access() == DetailItems::Access::Writable;
    DBGridEh1->setRowCount(int(m_items.items().size()));
    int row = 0;
    for (const DetailItem& d : m_items.items()) {
        auto* tick = new QTableWidgetItem;
        // Without the checkable flag the box is still drawn, but the user cannot change it.
        tick->setFlags(writable ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable
                                : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        tick->setCheckState(d.ticked ? Qt::Checked : Qt::Unchecked);
        DBGridEh1->setItem(row, 0, tick);
        const QString texts[] = {d.ZLXMJC, d.JGMS00, d.JGDW00, d.CKZ000};
        for (int c = 0; c < 4; ++c)
            DBGridEh1->setItem(row, c + 1, new QTableWidgetItem(texts[c]));
        ++row;
    }
}

// Saves the ticks and closes the window on success. Every other result leaves it open with a
// message, so the user can correct the ticks or cancel.
void TfrmYJ_Ywmx::BtnConfirmClick()
{
    // Save notes here the stage it has reached. After an error this tells a failed pricing from a
    // failed save of the items, as the exception text alone may not.
    QString step;
    DetailItems::SaveResult result;
    try {
        result = m_items.Save(m_db, m_procs.SP_YJ_YWJJ00, &step);
    } catch (const DbError& e) {
        ShowDetailMessage(QStringLiteral("保存数据出错!"),
                          step == QLatin1String("pricing") ? QStringLiteral("诊疗申请单计价时发生错误出错!")
                                                           : QStringLiteral("诊疗申请单的明细项目保存出错!"),
                          e.text());
        return;
    }
    switch (result) {
    case DetailItems::SaveResult::NothingTicked:
        ShowMsgBox(QStringLiteral("请选择项目!"), IMessageBoxes::Plain);
        return;
    case DetailItems::SaveResult::Missing:
        ShowWarning(QStringLiteral("找不到单据号为\"%1\"的诊疗申请单").arg(m_request));
        return;
    case DetailItems::SaveResult::Closed:
        ShowWarning(QStringLiteral("单据号为\"%1\"的诊疗申请单已经收过费或作废，不能修改").arg(m_request));
        return;
    case DetailItems::SaveResult::Saved:
        accept();
        return;
    }
}
