/*
 * Shows candidate charge rows in a grid and hands the chosen ones to AddChargeItems. The
 * constructor builds the widgets and copies the result rows into cells, keeping the raw id and
 * flag codes under Qt::UserRole because the cells show display text. BitBtn1Click reads those
 * codes back together with the two editable cells, so both depend on the same columns and the same
 * role.
 */
#include "medtech/TfrmYj_Xmjj_Add.h"

#include "login/MessageBoxes.h"
#include "medtech/MedTechRules.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The order must match the header labels and the cells list in the constructor. AcCount stays last
// because it serves as the number of columns.
enum AddColumn { AcName, AcUnit, AcPrice, AcMultiple, AcQuantity, AcAdditional, AcFixed, AcLow, AcHigh, AcCount };

QString addFlagText(const QString& flag)
{
    return flag.trimmed() == QLatin1String("Y") ? QStringLiteral("是") : QStringLiteral("否");
}

}  // namespace

TfrmYj_Xmjj_Add::TfrmYj_Xmjj_Add(DbSession& db, DbResult candidates, const QString& requestNo, QWidget* parent)
    : QDialog(parent), m_db(db), m_number(requestNo)
{
    setObjectName(QStringLiteral("frmYj_Xmjj_Add"));
    setWindowTitle(QStringLiteral("添加收费项目"));
    resize(800, 400);
    m_ui.DbgridSfxm = new QTableWidget(this);
    m_ui.DbgridSfxm->setObjectName(QStringLiteral("DbgridSfxm"));
    m_ui.DbgridSfxm->setColumnCount(AcCount);
    m_ui.DbgridSfxm->setHorizontalHeaderLabels(
        {QStringLiteral("收费项目名称"), QStringLiteral("单位"), QStringLiteral("计价金额"), QStringLiteral("倍数"),
         QStringLiteral("执行数量"), QStringLiteral("附加费用"), QStringLiteral("必收"), QStringLiteral("收费下限"),
         QStringLiteral("收费上限")});
    m_ui.DbgridSfxm->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_ui.DbgridSfxm->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_ui.DbgridSfxm->verticalHeader()->setVisible(false);
    m_ui.BitBtn1 = new QPushButton(QStringLiteral("确定(&O)"), this);
    m_ui.BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    m_ui.BitBtn2 = new QPushButton(QStringLiteral("取消(&C)"), this);
    m_ui.BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // A dialog's push buttons are auto-default unless told otherwise; with that off, Enter pressed
    // while editing a cell does not press one of them.
    m_ui.BitBtn1->setAutoDefault(false);
    m_ui.BitBtn2->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ui.BitBtn1);
    buttons->addWidget(m_ui.BitBtn2);
    auto* box = new QVBoxLayout(this);
    box->addWidget(m_ui.DbgridSfxm, 1);
    box->addLayout(buttons);
    connect(m_ui.BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(m_ui.BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    int row = 0;
    // The rows must exist before the loop, because setItem ignores a position outside the table.
    m_ui.DbgridSfxm->setRowCount(candidates.size());
    while (candidates.next()) {
        // One text per AddColumn value. An empty sfcs00 shows the multiple 1, while a filled one
        // is converted to a number and formatted by CountText. The quantity starts at 1 and does
        // not come from the result.
        const QStringList cells{candidates.text("xmmc00").trimmed(),
                                candidates.text("dw0000").trimmed(),
                                candidates.text("sfje00").trimmed(),
                                candidates.text("sfcs00").trimmed().isEmpty()
                                    ? QStringLiteral("1")
                                    : CountText(candidates.text("sfcs00").toDouble()),
                                QStringLiteral("1"),
                                addFlagText(candidates.text("fjfybz")),
                                addFlagText(candidates.text("gdbz00")),
                                candidates.text("sfxx00").trimmed(),
                                candidates.text("sfsx00").trimmed()};
        for (int c = 0; c < AcCount; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c != AcMultiple && c != AcQuantity)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            m_ui.DbgridSfxm->setItem(row, c, item);
        }
        // The flag cells show 是 or 否, from which the stored code cannot be recovered, so the code
        // travels beside the text, as the item's id does.
        m_ui.DbgridSfxm->item(row, AcName)->setData(Qt::UserRole, candidates.text("sfxmid").trimmed());
        m_ui.DbgridSfxm->item(row, AcAdditional)->setData(Qt::UserRole, candidates.text("fjfybz").trimmed());
        m_ui.DbgridSfxm->item(row, AcFixed)->setData(Qt::UserRole, candidates.text("gdbz00").trimmed());
        ++row;
    }
    // Gives BitBtn1Click a row to work with even if the user picks nothing.
    if (row > 0)
        m_ui.DbgridSfxm->setCurrentCell(0, AcName);
}

void TfrmYj_Xmjj_Add::BitBtn1Click()
{
    QList<int> rows;
    for (const QModelIndex& i : m_ui.DbgridSfxm->selectionModel()->selectedRows())
        rows << i.row();
    if (rows.isEmpty() && m_ui.DbgridSfxm->currentRow() >= 0)
        rows << m_ui.DbgridSfxm->currentRow();
    // The selection model need not list rows from top to bottom. Sorting makes rows picked as 4,
    // then 1, go out as 1, 4.
    std::sort(rows.begin(), rows.end());
    std::vector<ChargeToAdd> items;
    // The fixed flag comes before the additional one here, the reverse of the grid's columns.
    // Multiple and quantity are passed as the text the user left in the cells.
    for (int r : rows)
        items.push_back({m_ui.DbgridSfxm->item(r, AcName)->data(Qt::UserRole).toString(),
                         m_ui.DbgridSfxm->item(r, AcMultiple)->text(),
                         m_ui.DbgridSfxm->item(r, AcFixed)->data(Qt::UserRole).toString(),
                         m_ui.DbgridSfxm->item(r, AcAdditional)->data(Qt::UserRole).toString(),
                         m_ui.DbgridSfxm->item(r, AcQuantity)->text()});
    try {
        AddChargeItems(m_db, m_number, items);
        ShowInfo(QStringLiteral("添加完毕"));
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
    }
    accept();
}
