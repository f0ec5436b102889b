#include "medtech/PriceLineGrid.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace {

enum PriceLineColumn { PlGroup, PlName, PlAmount, PlMultiple, PlQuantity, PlRatio, PlFixed, PlCode, PlClass, PlLow, PlHigh, PlCount };

QString priceClassName(const QString& c)
{
    if (c == QLatin1String("0"))
        return QStringLiteral("标准");
    if (c == QLatin1String("1"))
        return QStringLiteral("加收");
    if (c == QLatin1String("2"))
        return QStringLiteral("材料");
    return c;
}

}  // namespace

TPriceLineGrid::TPriceLineGrid(QWidget* parent) : QTableWidget(parent)
{
    setColumnCount(PlCount);
    setHorizontalHeaderLabels({QStringLiteral("分组号"), QStringLiteral("收费项目"), QStringLiteral("估价金额"),
                               QStringLiteral("倍数"), QStringLiteral("数量"), QStringLiteral("自付"), QStringLiteral("必收"),
                               QStringLiteral("国家编码"), QStringLiteral("标志"), QStringLiteral("下限"),
                               QStringLiteral("上限")});
    verticalHeader()->setVisible(false);
    connect(this, &QTableWidget::itemChanged, this, [this] {
        if (!m_filling)
            TakeEdits();
    });
}

void TPriceLineGrid::Open(DbSession& db, const QString& number, qint64 group, bool priceWhenEmpty)
{
    m_open = false;
    try {
        m_lines.Load(db, number, group);
        if (m_lines.lines().empty() && priceWhenEmpty) {
            try {
                PriceRequest(db, number, 0);
            } catch (const DbError&) {
            }
            m_lines.Load(db, number, group);
        }
    } catch (const DbError&) {
        setRowCount(0);
        throw;
    }
    m_open = true;
    Fill();
}

void TPriceLineGrid::CloseLines()
{
    m_open = false;
    setRowCount(0);
}

void TPriceLineGrid::Fill()
{
    m_filling = true;
    setRowCount(0);
    int row = 0;
    for (const TMedTechPriceLine& l : m_lines.lines()) {
        if (l.Deleted)
            continue;
        insertRow(row);
        const QStringList cells{l.YJFZH0, l.XMMC00, l.JJJE00, l.SFCS00, l.SL0000, l.ZFBL00,
                                l.GDBZ00 == QLatin1String("Y") ? QStringLiteral("是") : QStringLiteral("否"),
                                l.GJBM00, priceClassName(l.SFLB00), l.SFXX00, l.SFSX00};
        for (int c = 0; c < PlCount; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            const bool editable = (c == PlAmount && l.AmountEditable()) || c == PlMultiple;
            if (!editable)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            item->setData(Qt::UserRole, l.ID0000);
            setItem(row, c, item);
        }
        ++row;
    }
    m_filling = false;
}

void TPriceLineGrid::TakeEdits()
{
    for (int r = 0; r < rowCount(); ++r) {
        const QString id = item(r, PlName)->data(Qt::UserRole).toString();
        for (TMedTechPriceLine& l : m_lines.lines())
            if (l.ID0000 == id && !l.Deleted) {
                l.JJJE00 = item(r, PlAmount)->text().trimmed();
                l.SFCS00 = item(r, PlMultiple)->text().trimmed();
            }
    }
}

void TPriceLineGrid::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Delete && m_open && state() != QAbstractItemView::EditingState) {
        // Rows shown are the lines not removed, in order.
        int shown = -1;
        const int row = currentRow();
        for (int i = 0; i < static_cast<int>(m_lines.lines().size()); ++i) {
            if (m_lines.lines()[i].Deleted)
                continue;
            if (++shown == row) {
                if (m_lines.Remove(i))
                    Fill();
                break;
            }
        }
        e->accept();
        return;
    }
    QTableWidget::keyPressEvent(e);
}
