/*
 * Builds a card of the injection items in a western prescription and lets the user change their
 * execution counts. InjectionCardItems derives the rows from the line model and a table of usage
 * rules; the dialog keeps them in m_rows, a working copy which render paints into the grid. A
 * double click changes only that copy, and btnSaveClick carries the counts back into the lines
 * before it runs the save callback. Refresh and cancel rebuild the copy from the lines, so counts
 * not yet saved are dropped. The enabled state of btnEdit doubles as the mode flag: disabled means
 * editing.
 */
#include "prescription/InjectionCard.h"
#include "db/DbError.h"
#include "db/DbResult.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "core_ui/ModalDialogs.h"
#include "prescription/PrescriptionLines.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QMap>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Auto-default is switched off because a push button in a QDialog has it on, and Enter would then
// press one of them.
QPushButton* ZszButton(const char* name, const char* caption, QWidget* parent)
{
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

}  // namespace

// Joins in memory: the usage rules are read once into a map, then each line looks up its trimmed
// YFID00 there. Database errors are not caught here; btnRefreshClick handles them for the dialog.
std::vector<InjectionCardRow> InjectionCardItems(DbSession& db, const PrescriptionLinesModel& lines,
                                                 const QString& executingDept)
{
    // The usages that bring a treatment item, and that item's short name.
    QMap<QString, QString> itemOfUsage;
    auto q = db.exec(QStringLiteral("select trim(g.LYXMID), z.ZLXMJC from MZ_DCXMGZ g join BM_ZLZD00 z on z.ZLXMID = "
                                    "g.DCXMID where g.CSLY00 = '0' and g.XMLB00 = 1 order by g.ID0000"));
    // The first rule by ID0000 wins when a usage has several, so one line never gives more than
    // one card row.
    while (q.next())
        if (!itemOfUsage.contains(q.value(0).toString()))
            itemOfUsage.insert(q.value(0).toString(), q.value(1).toString().trimmed());
    std::vector<InjectionCardRow> rows;
    for (int r = 0; r < lines.rowCount(); ++r) {
        const QString usage = lines.text(r, QStringLiteral("YFID00")).trimmed();
        if (usage.isEmpty() || !itemOfUsage.contains(usage) ||
            lines.text(r, QStringLiteral("YPMC00")).trimmed().isEmpty())
            continue;
        // The count ZXSL00 comes from the line's ZXCS00, the field btnSaveClick writes back, and
        // PC0000 holds the frequency text PCMC. Values are trimmed because the save compares name
        // and strength as trimmed text.
        rows.push_back({lines.text(r, QStringLiteral("YPMC00")).trimmed(),
                        lines.text(r, QStringLiteral("YPGG00")).trimmed(), itemOfUsage.value(usage),
                        lines.text(r, QStringLiteral("PCMC")).trimmed(),
                        lines.text(r, QStringLiteral("ZXCS00")).trimmed(), executingDept});
    }
    return rows;
}

// The database session and the line model are held by reference and must outlive the dialog. The
// grid and all buttons have to exist before the last two calls, since setEditing touches the
// buttons and the refresh fills the grid.
TfrmZSZ::TfrmZSZ(QWidget* parent, DbSession& db, PrescriptionLinesModel& lines, std::function<bool()> editingLocked,
                 std::function<void()> save)
    : QDialog(parent), m_db(db), m_lines(lines), m_locked(std::move(editingLocked)), m_save(std::move(save))
{
    setObjectName(QStringLiteral("TfrmZSZ"));
    setWindowTitle(QStringLiteral("注射证"));
    gridZSZ = new QTableWidget(0, 6, this);
    gridZSZ->setObjectName(QStringLiteral("gridZSZ"));
    gridZSZ->setHorizontalHeaderLabels({QStringLiteral("药品名称"), QStringLiteral("药品规格"),
                                        QStringLiteral("诊疗项目简称"), QStringLiteral("频次"),
                                        QStringLiteral("执行次数"), QStringLiteral("医技科室名称")});
    gridZSZ->verticalHeader()->hide();
    gridZSZ->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The clicked cell's coordinates are dropped; the handler works from the grid's current row.
    connect(gridZSZ, &QTableWidget::cellDoubleClicked, this, [this] { gridZSZDblClick(); });
    btnEdit = ZszButton("btnEdit", "修改(&E)", this);
    btnRefresh = ZszButton("btnRefresh", "刷新(&R)", this);
    btnSave = ZszButton("btnSave", "保存(&S)", this);
    btnCancel = ZszButton("btnCancel", "取消(&C)", this);
    btnClose = ZszButton("btnClose", "退出(&X)", this);
    connect(btnEdit, &QPushButton::clicked, this, &TfrmZSZ::btnEditClick);
    connect(btnRefresh, &QPushButton::clicked, this, &TfrmZSZ::btnRefreshClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmZSZ::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmZSZ::btnCancelClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnEdit, btnRefresh, btnSave, btnCancel, btnClose})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(gridZSZ, 1);
    layout->addLayout(buttons);
    resize(720, 320);
    setEditing(false);
    btnRefreshClick();
}

// Repaints the whole grid from m_rows and moves the selection to the first row, so a caller that
// wants to keep its position sets it again afterwards.
void TfrmZSZ::render()
{
    gridZSZ->setRowCount(int(m_rows.size()));
    for (int r = 0; r < int(m_rows.size()); ++r) {
        const InjectionCardRow& row = m_rows[size_t(r)];
        // The order must match the header labels; the execution count is column 4, which
        // gridZSZDblClick selects again by that number.
        const QString cells[] = {row.YPMC00, row.YPGG00, row.ZLXMJC, row.PC0000, row.ZXSL00, row.YJKSMC};
        for (int c = 0; c < 6; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            gridZSZ->setItem(r, c, item);
        }
    }
    if (!m_rows.empty())
        gridZSZ->setCurrentCell(0, 0);
}

// Edit and refresh are enabled exactly when save and cancel are not. Refresh is blocked while
// editing because it would overwrite the changed counts.
void TfrmZSZ::setEditing(bool on)
{
    btnEdit->setEnabled(!on);
    btnRefresh->setEnabled(!on);
    btnSave->setEnabled(on);
    btnCancel->setEnabled(on);
}

void TfrmZSZ::btnRefreshClick()
{
    try {
        m_rows = InjectionCardItems(m_db, m_lines, Login().CurDeptName);
    } catch (const DbError& e) {
        ShowError(e.text());
        // After a failed read the grid is emptied, so rows of an earlier read are not taken for
        // current ones.
        m_rows.clear();
    }
    render();
}

void TfrmZSZ::btnEditClick()
{
    if (m_rows.empty()) {
        ShowWarning(QStringLiteral("没有可修改的项目"));
        return;
    }
    // An empty callback counts as not locked.
    if (m_locked && m_locked()) {
        ShowWarning(QStringLiteral("处方处于非编辑状态，不能修改！"));
        return;
    }
    setEditing(true);
    gridZSZ->setFocus();
    gridZSZ->setCurrentCell(gridZSZ->currentRow() < 0 ? 0 : gridZSZ->currentRow(), 0);
}

void TfrmZSZ::btnCancelClick()
{
    // Answering no leaves the edit mode and the changed counts as they are.
    if (!ShowYesNo(QStringLiteral("确认取消当前操作吗?"), QStringLiteral("询问")))
        return;
    setEditing(false);
    btnRefreshClick();
}

void TfrmZSZ::gridZSZDblClick()
{
    const int row = gridZSZ->currentRow();
    // An enabled btnEdit means the card is not being edited, and the double click then does
    // nothing.
    if (m_rows.empty() || btnEdit->isEnabled() || row < 0)
        return;
    QInputDialog box(this);
    box.setObjectName(QStringLiteral("InputZXSL"));
    box.setWindowTitle(QStringLiteral("数量修改"));
    box.setLabelText(QStringLiteral("请输入执行数量："));
    box.setTextValue(m_rows[size_t(row)].ZXSL00);
    const int result = RunModal(&box);
    const QString text = result == QDialog::Accepted ? box.textValue().trimmed() : QString();
    bool ok = false;
    // Only a whole number passes: "3" is taken, while "2.5" or an empty text leaves every row
    // unchanged.
    const int count = text.toInt(&ok);
    if (!ok) {
        ShowWarning(QStringLiteral("输入的执行数量有误"));
        return;
    }
    const InjectionCardRow current = m_rows[size_t(row)];
    // Rows of the same drug and strength change together, because the save finds lines by these
    // two values alone and could not keep different counts apart.
    for (InjectionCardRow& r : m_rows)
        if (r.YPMC00 == current.YPMC00 && r.YPGG00 == current.YPGG00)
            r.ZXSL00 = QString::number(count);
    render();
    // render has just selected the first row, so the edited one is selected again.
    gridZSZ->setCurrentCell(row, 4);
}

void TfrmZSZ::btnSaveClick()
{
    // Each card row is written to every line with its name and strength, whatever that line's
    // usage. The lines must hold the new counts before m_save runs.
    for (const InjectionCardRow& card : m_rows)
        for (int r = 0; r < m_lines.rowCount(); ++r)
            if (m_lines.text(r, QStringLiteral("YPMC00")).trimmed() == card.YPMC00 &&
                m_lines.text(r, QStringLiteral("YPGG00")).trimmed() == card.YPGG00)
                m_lines.setValue(r, QStringLiteral("ZXCS00"), card.ZXSL00);
    if (m_save)
        m_save();
    setEditing(false);
}
