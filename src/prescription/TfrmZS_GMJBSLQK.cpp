/*
 * Edits a patient's allergy rows and six special physiological states in one modal window. The
 * rows live in m_records; the grid is only a picture of them that render redraws, and edits flow
 * back through the class combo, takeCell and leaveLookup, which turn a Stored row into a Changed
 * one. m_mode (0 browse, 1 add, 2 modify) decides what can be touched. Saving writes the states
 * first, then the grid, then reloads and returns to browsing. m_rendering mutes the grid's signals
 * during a redraw, and m_lookupSerial ties delayed closings to one opening of the code lookup.
 */
#include "prescription/TfrmZS_GMJBSLQK.h"
#include "common/DbErrorText.h"
#include "common/VisitContext.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "core_ui/ModalDialogs.h"
#include "widgets/InputEditBDE.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QPushButton* GmButton(const char* name, const char* caption, QWidget* parent)
{
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    // Inside a QDialog a push button is auto-default unless told otherwise, and Enter would then
    // press it. Here Enter has to walk the grid and the lookup.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

TfrmZS_GMJBSLQK::TfrmZS_GMJBSLQK(QWidget* parent, DbSession& db, VisitContext& visit, YesNoM reviewSwitch)
    : QDialog(parent), m_db(db), m_classes(AllergyRecords::OfferedClasses(reviewSwitch))
{
    setObjectName(QStringLiteral("TfrmZS_GMJBSLQK"));
    setWindowTitle(QStringLiteral("过敏及病生理处理"));
    m_records = std::make_unique<AllergyRecords>(db, visit.CurBrxx.BRID00, visit.CurGhxx.GHID00, Login().CurEmpNo,
                                                 visit.CurTSBSL);

    auto* tools = new QHBoxLayout;
    BtnAdd = GmButton("BtnAdd", "增加", this);
    BtnModify = GmButton("BtnModify", "修改", this);
    BtnDelete = GmButton("BtnDelete", "删除", this);
    BtnCopy = GmButton("BtnCopy", "提取", this);
    BtnSave = GmButton("BtnSave", "保存", this);
    BtnCancel = GmButton("BtnCancel", "取消", this);
    BtnExit = GmButton("BtnExit", "退出", this);
    for (QPushButton* b : {BtnAdd, BtnModify, BtnDelete, BtnCopy, BtnSave, BtnCancel, BtnExit})
        tools->addWidget(b);
    tools->addStretch(1);
    connect(BtnAdd, &QPushButton::clicked, this, &TfrmZS_GMJBSLQK::BtnAddClick);
    connect(BtnModify, &QPushButton::clicked, this, &TfrmZS_GMJBSLQK::BtnModifyClick);
    connect(BtnDelete, &QPushButton::clicked, this, &TfrmZS_GMJBSLQK::BtnDeleteClick);
    connect(BtnCopy, &QPushButton::clicked, this, &TfrmZS_GMJBSLQK::BtnCopyClick);
    connect(BtnSave, &QPushButton::clicked, this, &TfrmZS_GMJBSLQK::BtnSaveClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TfrmZS_GMJBSLQK::BtnCancelClick);
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);

    auto* statesBox = new QGroupBox(QStringLiteral("特殊病生理状态"), this);
    auto* statesRow = new QHBoxLayout(statesBox);
    const QStringList& names = PhysiologicalStateNames();
    for (int i = 0; i < 6; ++i) {
        States[size_t(i)] = new QCheckBox(names[i], statesBox);
        States[size_t(i)]->setObjectName(QStringLiteral("ChkState%1").arg(i + 1));
        statesRow->addWidget(States[size_t(i)]);
    }

    DBGridEh1 = new QTableWidget(0, ColumnCount, this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setHorizontalHeaderLabels({QStringLiteral("类别"), QStringLiteral("代码"), QStringLiteral("名称"),
                                          QStringLiteral("是否有效"), QStringLiteral("记录日期"),
                                          QStringLiteral("记录时间"), QStringLiteral("操作员")});
    DBGridEh1->verticalHeader()->hide();
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setColumnWidth(ColClass, 110);
    DBGridEh1->setColumnWidth(ColName, 200);
    DBGridEh1->installEventFilter(this);
    connect(DBGridEh1, &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem* item) { takeCell(item->row(), item->column()); });
    // The class is checked only when the column changes. Moving straight up or down within one
    // column passes unchecked, and so do the current-cell changes a redraw causes.
    connect(DBGridEh1, &QTableWidget::currentCellChanged, this, [this](int row, int col, int prevRow, int prevCol) {
        if (m_rendering || prevRow < 0 || prevCol == col)
            return;
        Q_UNUSED(row);
        checkClassOnLeave(prevRow, prevCol);
    });

    // The lookup is a child of the viewport, so the cell rectangle that openLookup gets from
    // visualRect can be used as its geometry without converting coordinates.
    InpEdt = new TInputEditBDE(DBGridEh1->viewport());
    InpEdt->setObjectName(QStringLiteral("InpEdt"));
    InpEdt->setSession(&db);
    InpEdt->InputFieldIndex = svPYM;
    TQueryOption o;
    o.TableName = QStringLiteral("VW_ZS_GETBRGMJSLQK");
    o.RecordNumber = 30;
    // Five groups of four strings, which is why FieldNumber is 5. Name comes first and code
    // second, the same order in which leaveLookup reads the chosen values; reordering the groups
    // means changing both places.
    o.FieldList = {QStringLiteral("MC0000"), QStringLiteral("名称"), QStringLiteral("160"), QStringLiteral("是"),
                   QStringLiteral("DM0000"), QStringLiteral("代码"), QStringLiteral("80"),  QStringLiteral("是"),
                   QStringLiteral("PYSM00"), QStringLiteral("拼音"), QStringLiteral("70"),  QStringLiteral("是"),
                   QStringLiteral("WBSM00"), QStringLiteral("五笔"), QStringLiteral("70"),  QStringLiteral("是"),
                   QStringLiteral("JLFL00"), QStringLiteral("分类"), QStringLiteral("40"),  QStringLiteral("否")};
    o.FieldNumber = 5;
    o.InputFieldBM = QStringLiteral("DM0000");
    o.InputFieldMC = QStringLiteral("MC0000");
    o.InputFieldPYM = QStringLiteral("PYSM00");
    o.InputFieldWBM = QStringLiteral("WBSM00");
    // The placeholder is filled by openLookup with the class of the current row, so a row of class
    // "0" looks up only entries whose JLFL00 is "0".
    o.FilterStr = QStringLiteral("JLFL00=?");
    InpEdt->setQueryOption(o);
    InpEdt->hide();
    InpEdt->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(statesBox);
    layout->addWidget(DBGridEh1, 1);
    resize(720, 420);

    // These two calls come last because both end in render, which needs m_records and the grid,
    // and SetEditMode also touches the buttons and state boxes.
    SetEditMode(0);
    Refresh();
}

TfrmZS_GMJBSLQK::~TfrmZS_GMJBSLQK() = default;

void TfrmZS_GMJBSLQK::Open(QWidget* parent, DbSession& db, VisitContext& visit)
{
    auto* w = new TfrmZS_GMJBSLQK(parent, db, visit, WsParams.YS_SFSYDTPASSXT);
    RunModal(w);
    delete w;
}

void TfrmZS_GMJBSLQK::showEvent(QShowEvent* e)
{
    // Each showing of the window allows one fresh extraction, just as adding, saving and
    // cancelling do.
    m_copied = false;
    QDialog::showEvent(e);
}

// Switches between browsing (0), adding (1) and modifying (2). Extraction is offered only while
// adding, and deletion in all modes. The closing render is needed because the combos and the valid
// checkboxes take their editability from m_mode when they are built.
void TfrmZS_GMJBSLQK::SetEditMode(int mode)
{
    m_mode = mode;
    const bool browse = mode == 0;
    for (QPushButton* b : {BtnAdd, BtnModify, BtnExit})
        b->setEnabled(browse);
    for (QPushButton* b : {BtnSave, BtnCancel})
        b->setEnabled(!browse);
    for (QCheckBox* c : States)
        c->setEnabled(!browse);
    BtnCopy->setEnabled(mode == 1);
    BtnDelete->setEnabled(true);
    render();
}

// Rebuilds each grid row from m_records, including new class combos, so grid row r is always
// Rows()[r] afterwards. Code that adds or removes a row must call this before it selects a cell by
// number.
void TfrmZS_GMJBSLQK::render()
{
    m_rendering = true;
    const auto& rows = m_records->Rows();
    const bool editable = m_mode != 0;
    DBGridEh1->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        const AllergyRow& row = rows[size_t(r)];
        auto* cls = new QComboBox(DBGridEh1);
        cls->setObjectName(QStringLiteral("cmbClass"));
        QStringList codes = m_classes;
        // A row may carry a class that the current switch does not offer. It is added to this
        // row's combo only, so the row still shows its class instead of a blank choice.
        if (!row.JLFL00.isEmpty() && !codes.contains(row.JLFL00))
            codes << row.JLFL00;
        for (const QString& c : codes)
            cls->addItem(AllergyRecords::ClassName(c), c);
        cls->setCurrentIndex(cls->findData(row.JLFL00));
        cls->setEnabled(editable);
        // Connected after the current index is set, so filling the combo does not mark the row as
        // changed. The handler finds its row by looking for its own widget in the grid. Only a
        // Stored row becomes Changed; a row in another state keeps that state.
        connect(cls, &QComboBox::currentIndexChanged, this, [this, cls](int) {
            for (int i = 0; i < DBGridEh1->rowCount(); ++i)
                if (DBGridEh1->cellWidget(i, ColClass) == cls && i < int(m_records->Rows().size())) {
                    AllergyRow& target = m_records->Rows()[size_t(i)];
                    target.JLFL00 = cls->currentData().toString();
                    if (target.state == AllergyRow::Stored)
                        target.state = AllergyRow::Changed;
                }
        });
        DBGridEh1->setCellWidget(r, ColClass, cls);
        auto put = [&](int c, const QString& text) {
            auto* item = new QTableWidgetItem(text);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            DBGridEh1->setItem(r, c, item);
        };
        put(ColClass, row.JLFL00);
        put(ColCode, row.DM0000);
        put(ColName, row.MC0000);
        // Only "N" counts as not valid. An empty SFYX00, for instance, is shown ticked with "是".
        auto* valid =
            new QTableWidgetItem(row.SFYX00 == QStringLiteral("N") ? QStringLiteral("否") : QStringLiteral("是"));
        valid->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable |
                        (editable ? Qt::ItemIsUserCheckable : Qt::NoItemFlags));
        valid->setCheckState(row.SFYX00 == QStringLiteral("N") ? Qt::Unchecked : Qt::Checked);
        DBGridEh1->setItem(r, ColValid, valid);
        put(ColDate, row.LRRQ00);
        put(ColTime, row.LRSJ00);
        put(ColOperator, row.ZWXM00);
    }
    const std::array<bool, 6>& states = m_records->States();
    Q_UNUSED(states);
    m_rendering = false;
}

// Carries a tick in the valid column back to the row as "Y" or "N". Other columns are ignored here
// because they reach the rows by other ways. An unchanged value returns early, so the row is not
// marked for nothing.
void TfrmZS_GMJBSLQK::takeCell(int row, int column)
{
    if (m_rendering || row < 0 || row >= int(m_records->Rows().size()) || column != ColValid)
        return;
    QTableWidgetItem* item = DBGridEh1->item(row, column);
    AllergyRow& r = m_records->Rows()[size_t(row)];
    const QString value = item->checkState() == Qt::Checked ? QStringLiteral("Y") : QStringLiteral("N");
    if (value == r.SFYX00)
        return;
    r.SFYX00 = value;
    if (r.state == AllergyRow::Stored)
        r.state = AllergyRow::Changed;
    // Setting the text fires itemChanged again, and the flag keeps that second call from
    // re-entering this method.
    m_rendering = true;
    item->setText(value == QStringLiteral("Y") ? QStringLiteral("是") : QStringLiteral("否"));
    m_rendering = false;
}

// Sends the user back to the class cell of the row just left when it has no class. The lookup
// filters by class, so a code cannot be searched sensibly without one. Rows outside the list pass.
bool TfrmZS_GMJBSLQK::checkClassOnLeave(int row, int fromColumn)
{
    Q_UNUSED(fromColumn);
    if (row < 0 || row >= int(m_records->Rows().size()) || !m_records->Rows()[size_t(row)].JLFL00.isEmpty())
        return true;
    ShowWarning(QStringLiteral("请先选择分类！"));
    DBGridEh1->setCurrentCell(row, ColClass);
    return false;
}

// Reloads the records and overwrites the state boxes and the grid, dropping edits that were not
// saved. It draws under the current mode, so callers that end an edit follow it with
// SetEditMode(0) to lock the cells.
void TfrmZS_GMJBSLQK::Refresh()
{
    m_records->Refresh();
    const std::array<bool, 6>& states = m_records->States();
    for (int i = 0; i < 6; ++i)
        States[size_t(i)]->setChecked(states[size_t(i)]);
    render();
}

void TfrmZS_GMJBSLQK::appendRow(const QString& cls)
{
    AllergyRow r;
    r.JLFL00 = cls;
    m_records->Rows().push_back(r);
    render();
    DBGridEh1->setFocus();
    DBGridEh1->setCurrentCell(DBGridEh1->rowCount() - 1, ColCode);
}

void TfrmZS_GMJBSLQK::BtnAddClick()
{
    m_copied = false;
    SetEditMode(1);
    // value(0) gives an empty class when no classes are offered, where indexing would be out of
    // range. SetEditMode comes first so the new row is drawn editable.
    appendRow(m_classes.value(0));
}

void TfrmZS_GMJBSLQK::BtnModifyClick()
{
    SetEditMode(2);
}

void TfrmZS_GMJBSLQK::BtnDeleteClick()
{
    const int row = DBGridEh1->currentRow();
    // A row without a name is left alone. For others the deletion is saved at once through
    // BtnSaveClick, which also saves the state boxes and other pending row edits and, on success,
    // returns to browsing.
    if (row < 0 || row >= int(m_records->Rows().size()) || m_records->Rows()[size_t(row)].MC0000.isEmpty())
        return;
    m_records->RemoveRow(row);
    render();
    BtnSaveClick();
}

void TfrmZS_GMJBSLQK::BtnCopyClick()
{
    if (m_copied) {
        ShowWarning(QStringLiteral("已经提取过了,不能再提取！"));
        return;
    }
    try {
        // The empty row "增加" appended goes: the copies take its place.
        auto& rows = m_records->Rows();
        if (!rows.empty() && rows.back().ID0000.isNone() && rows.back().DM0000.isEmpty())
            rows.pop_back();
        m_records->CopyFromLatestVisit();
    } catch (const DbError& e) {
        ShowWarning(QStringLiteral("提取数据出现异常！") + e.text());
        return;
    }
    render();
    // Set only after the copy succeeded, so a failed extraction can be tried again, while a second
    // one in the same edit is refused.
    m_copied = true;
}

void TfrmZS_GMJBSLQK::BtnSaveClick()
{
    // A choice still sitting in the open lookup has to reach its row before the grid is saved.
    leaveLookup();
    std::array<bool, 6> checked{};
    for (int i = 0; i < 6; ++i)
        checked[size_t(i)] = States[size_t(i)]->isChecked();
    try {
        // A database error here ends the save before the grid is tried, and the window stays in
        // its edit mode.
        m_records->SavePhysiologicalStates(checked);
    } catch (const DbError& e) {
        ShowDetailMessage(QStringLiteral("保存特殊病生理数据出错!"), QStringLiteral("保存特殊病生理数据出错!"),
                          e.text());
        return;
    }
    AllergyRefusal refusal;
    try {
        if (!m_records->SaveGrid(refusal)) {
            render();
            ShowWarning(refusal.text);
            DBGridEh1->setFocus();
            // The refusal names the offending cell: column MC0000 selects the name cell, and
            // anything else selects the code cell.
            DBGridEh1->setCurrentCell(refusal.row, refusal.column == QStringLiteral("MC0000") ? ColName : ColCode);
            return;
        }
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return;
    }
    m_copied = false;
    Refresh();
    SetEditMode(0);
}

void TfrmZS_GMJBSLQK::BtnCancelClick()
{
    leaveLookup();
    m_copied = false;
    Refresh();
    SetEditMode(0);
}

// Enter moves to the next writable column to the right. From the code or the name column that is
// the valid column; from the valid column or beyond it is the class of the next row.
void TfrmZS_GMJBSLQK::gridEnter()
{
    const int row = DBGridEh1->currentRow();
    const int col = DBGridEh1->currentColumn();
    // The writable columns: class, code, valid.
    static const int order[] = {ColClass, ColCode, ColValid};
    for (int c : order)
        if (c > col) {
            DBGridEh1->setCurrentCell(row, c);
            return;
        }
    if (row + 1 < DBGridEh1->rowCount()) {
        DBGridEh1->setCurrentCell(row + 1, ColClass);
        return;
    }
    // Past the last row a new one of class "0", whatever the list offers.
    AllergyRow r;
    r.JLFL00 = QStringLiteral("0");
    m_records->Rows().push_back(r);
    render();
    DBGridEh1->setCurrentCell(DBGridEh1->rowCount() - 1, ColClass);
}

void TfrmZS_GMJBSLQK::openLookup(const QString& typed)
{
    const int row = DBGridEh1->currentRow();
    if (row < 0 || row >= int(m_records->Rows().size()))
        return;
    // The row is remembered because the current cell may have moved by the time the lookup closes,
    // and the choice belongs to the row it was opened for.
    m_lookupRow = row;
    InpEdt->QueryOption().FilterValues = {m_records->Rows()[size_t(row)].JLFL00};
    InpEdt->SelectedValues.clear();
    // A closing queued by an earlier opening carries the old number and is then ignored. If
    // opening 3 queued one and opening 4 is now on screen, 3 no longer matches and the lookup
    // stays.
    ++m_lookupSerial;
    const QRect cell = DBGridEh1->visualRect(DBGridEh1->model()->index(row, ColCode));
    InpEdt->setGeometry(cell.x(), cell.y(), cell.width() + 3, cell.height());
    InpEdt->setVisible(true);
    InpEdt->raise();
    InpEdt->setText(typed);
    InpEdt->setFocus(Qt::OtherFocusReason);
}

void TfrmZS_GMJBSLQK::leaveLookup()
{
    // Enter and the loss of focus can both queue a closing for the same opening. The first hides
    // the lookup and the second stops here.
    if (!InpEdt->isVisible())
        return;
    const QStringList chosen = InpEdt->SelectedValues;
    const int row = m_lookupRow;
    m_lookupRow = -1;
    // Without a choice, or with the text emptied, the row keeps its old name and code.
    if (!chosen.isEmpty() && !InpEdt->text().isEmpty() && row >= 0 && row < int(m_records->Rows().size())) {
        AllergyRow& r = m_records->Rows()[size_t(row)];
        r.MC0000 = chosen.value(0).trimmed();
        r.DM0000 = chosen.value(1).trimmed();
        if (r.state == AllergyRow::Stored)
            r.state = AllergyRow::Changed;
    }
    InpEdt->clear();
    InpEdt->SelectedValues.clear();
    InpEdt->hide();
    render();
    if (row >= 0)
        DBGridEh1->setCurrentCell(row, ColValid);
}

bool TfrmZS_GMJBSLQK::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == InpEdt) {
        if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                // Enter takes the choice and returns to the grid on "是否有效".
                const int serial = m_lookupSerial;
                // Queued so that the lookup handles the key itself first; the filter returns false
                // below and lets it through.
                QMetaObject::invokeMethod(
                    this,
                    [this, serial] {
                        if (serial != m_lookupSerial)
                            return;
                        leaveLookup();
                        DBGridEh1->setFocus();
                    },
                    Qt::QueuedConnection);
            }
        } else if (event->type() == QEvent::FocusOut && !InpEdt->hintWindow()->isVisible()) {
            // Only this opening of the lookup ends so: a later one stays.
            const int serial = m_lookupSerial;
            QMetaObject::invokeMethod(
                this,
                [this, serial] {
                    if (serial == m_lookupSerial)
                        leaveLookup();
                },
                Qt::QueuedConnection);
        }
        return false;
    }
    if (watched == DBGridEh1 && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Enter is swallowed in browse mode as well, where it does nothing, so neither the
            // table nor the dialog acts on it.
            if (m_mode != 0)
                gridEnter();
            return true;
        }
        const bool plain = !(k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
        const QString t = k->text();
        // Only a single ASCII letter, digit or space typed in the code column while editing opens
        // the lookup. The character becomes its first text in lower case ("A" with Caps Lock gives
        // "a"), and a space opens it empty. Keys with Shift, Ctrl or Alt go on to the base class.
        if (m_mode != 0 && plain && DBGridEh1->currentColumn() == ColCode && t.size() == 1 &&
            (t[0].isLetterOrNumber() || t[0] == u' ') && t[0].unicode() < 128) {
            openLookup(t[0] == u' ' ? QString() : t.toLower());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
