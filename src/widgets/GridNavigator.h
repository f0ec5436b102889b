#pragma once
#include <QString>

class QTableView;
class QWidget;

// The record navigator of a grid: four buttons, first, prior, next and last (hints "首记录",
// "上一记录", "下一记录", "末记录"), that move the grid's cursor among the rows it shows (rows
// a filter hid are passed over) and keep its column. The widget is named name, its buttons
// name + "First", "Prior", "Next" and "Last". Put it on a tool bar with QToolBar::addWidget.
QWidget* NewGridNavigator(QWidget* parent, QTableView* grid, const QString& name = QStringLiteral("DBNav"));
