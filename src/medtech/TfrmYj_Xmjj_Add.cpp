#include "medtech/TfrmYj_Xmjj_Add.h"

#include "core/MessageBoxes.h"
#include "medtech/MedTechRules.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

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
    DbgridSfxm = new QTableWidget(this);
    DbgridSfxm->setObjectName(QStringLiteral("DbgridSfxm"));
    DbgridSfxm->setColumnCount(AcCount);
    DbgridSfxm->setHorizontalHeaderLabels({QStringLiteral("收费项目名称"), QStringLiteral("单位"), QStringLiteral("计价金额"),
                                           QStringLiteral("倍数"), QStringLiteral("执行数量"), QStringLiteral("附加费用"),
                                           QStringLiteral("必收"), QStringLiteral("收费下限"), QStringLiteral("收费上限")});
    DbgridSfxm->setSelectionBehavior(QAbstractItemView::SelectRows);
    DbgridSfxm->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DbgridSfxm->verticalHeader()->setVisible(false);
    BitBtn1 = new QPushButton(QStringLiteral("确定(&O)"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("取消(&C)"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn1->setAutoDefault(false);
    BitBtn2->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* box = new QVBoxLayout(this);
    box->addWidget(DbgridSfxm, 1);
    box->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    int row = 0;
    DbgridSfxm->setRowCount(candidates.size());
    while (candidates.next()) {
        const QStringList cells{candidates.text("xmmc00").trimmed(), candidates.text("dw0000").trimmed(),
                                candidates.text("sfje00").trimmed(),
                                candidates.text("sfcs00").trimmed().isEmpty() ? QStringLiteral("1")
                                                                              : CountText(candidates.text("sfcs00").toDouble()),
                                QStringLiteral("1"), addFlagText(candidates.text("fjfybz")),
                                addFlagText(candidates.text("gdbz00")), candidates.text("sfxx00").trimmed(),
                                candidates.text("sfsx00").trimmed()};
        for (int c = 0; c < AcCount; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c != AcMultiple && c != AcQuantity)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            DbgridSfxm->setItem(row, c, item);
        }
        DbgridSfxm->item(row, AcName)->setData(Qt::UserRole, candidates.text("sfxmid").trimmed());
        DbgridSfxm->item(row, AcAdditional)->setData(Qt::UserRole, candidates.text("fjfybz").trimmed());
        DbgridSfxm->item(row, AcFixed)->setData(Qt::UserRole, candidates.text("gdbz00").trimmed());
        ++row;
    }
    if (row > 0)
        DbgridSfxm->setCurrentCell(0, AcName);
}

void TfrmYj_Xmjj_Add::BitBtn1Click()
{
    QList<int> rows;
    for (const QModelIndex& i : DbgridSfxm->selectionModel()->selectedRows())
        rows << i.row();
    if (rows.isEmpty() && DbgridSfxm->currentRow() >= 0)
        rows << DbgridSfxm->currentRow();
    std::sort(rows.begin(), rows.end());
    std::vector<TChargeToAdd> items;
    for (int r : rows)
        items.push_back({DbgridSfxm->item(r, AcName)->data(Qt::UserRole).toString(), DbgridSfxm->item(r, AcMultiple)->text(),
                         DbgridSfxm->item(r, AcFixed)->data(Qt::UserRole).toString(),
                         DbgridSfxm->item(r, AcAdditional)->data(Qt::UserRole).toString(),
                         DbgridSfxm->item(r, AcQuantity)->text()});
    try {
        AddChargeItems(m_db, m_number, items);
        ShowInfo(QStringLiteral("添加完毕"));
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
    }
    accept();
}
