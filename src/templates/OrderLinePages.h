#pragma once
#include <functional>

class QLineEdit;
class QTableWidget;
class QTabWidget;
class QWidget;
class TExpandComboBox;

// The three pages an order template's lines show on in the chooser and the save-as
// dialog: western drugs (西成药), treatment items (诊疗), herbal drugs (中药), each a grid;
// below the herbal grid, where asked for, the whole prescription's usage.
struct OrderLinePages {
    enum Kind { Western, Items, Herbal };
    QTabWidget* tabs = nullptr;
    QWidget* pages[3] = {};
    QTableWidget* grids[3] = {};
    TExpandComboBox* usage = nullptr;  // ECmbZjyf "草药整剂用法"
    QLineEdit* doses = nullptr;        // EdtTs "帖数"
    QLineEdit* advice = nullptr;       // EdtYyzf "嘱咐"
};

// The object names of the tab widget, its pages and their grids, by Kind.
struct OrderLinePageNames {
    const char* tabs;
    const char* pages[3];
    const char* grids[3];
    bool herbalUsage;
};

// Builds the pages under parent; makeGrid makes each page's grid (its object name given).
OrderLinePages BuildOrderLinePages(
    QWidget* parent, const OrderLinePageNames& names,
    const std::function<QTableWidget*(OrderLinePages::Kind, const char* name, QWidget* page)>& makeGrid);
