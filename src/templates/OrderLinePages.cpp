/*
 * Builds a three-tab widget for an order template's lines, asking the caller's makeGrid for each
 * page's grid and handing the pointers back in one struct. Where names.herbalUsage asks for it, a
 * row of usage inputs goes below the herbal grid; otherwise usage, doses and advice stay null.
 */
#include "templates/OrderLinePages.h"

#include "widgets/InputControls.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>

namespace {

void addHerbalUsage(OrderLinePages& p, QVBoxLayout* layout)
{
    QWidget* page = p.pages[OrderLinePages::Herbal];
    auto* row = new QHBoxLayout;
    // The inputs are children of the herbal page, so they are destroyed with it; the struct only
    // points to them.
    p.usage = new TExpandComboBox(page);
    p.usage->setObjectName(QStringLiteral("ECmbZjyf"));
    p.doses = new QLineEdit(page);
    p.doses->setObjectName(QStringLiteral("EdtTs"));
    p.advice = new QLineEdit(page);
    p.advice->setObjectName(QStringLiteral("EdtYyzf"));
    row->addWidget(new QLabel(QStringLiteral("草药整剂用法"), page));
    row->addWidget(p.usage);
    row->addWidget(new QLabel(QStringLiteral("帖数"), page));
    row->addWidget(p.doses);
    row->addWidget(new QLabel(QStringLiteral("嘱咐"), page));
    row->addWidget(p.advice, 1);
    layout->addLayout(row);
}

}  // namespace

OrderLinePages
BuildOrderLinePages(QWidget* parent, const OrderLinePageNames& names,
                    const std::function<QTableWidget*(OrderLinePages::Kind, const char* name, QWidget* page)>& makeGrid)
{
    static const char* const captions[3] = {"西成药", "诊疗", "中药"};
    OrderLinePages p;
    p.tabs = new QTabWidget(parent);
    p.tabs->setObjectName(QString::fromLatin1(names.tabs));
    // The Kind values serve as indexes into pages, grids, names and captions, so a change of their
    // order must reach all four.
    for (int k = OrderLinePages::Western; k <= OrderLinePages::Herbal; ++k) {
        p.pages[k] = new QWidget;
        p.pages[k]->setObjectName(QString::fromLatin1(names.pages[k]));
        p.grids[k] = makeGrid(OrderLinePages::Kind(k), names.grids[k], p.pages[k]);
        auto* layout = new QVBoxLayout(p.pages[k]);
        layout->addWidget(p.grids[k]);
        if (k == OrderLinePages::Herbal && names.herbalUsage)
            addHerbalUsage(p, layout);
    }
    // The pages were made without a parent; addTab gives them to the tab widget, which owns them
    // from here on.
    for (int k = OrderLinePages::Western; k <= OrderLinePages::Herbal; ++k)
        p.tabs->addTab(p.pages[k], QString::fromUtf8(captions[k]));
    return p;
}
