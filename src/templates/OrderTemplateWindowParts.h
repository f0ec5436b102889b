#pragma once
// What the parts of the order-template window (TfrmYs_Yzmbwh*.cpp) share.
#include "widgets/GridRoutines.h"

#include <QKeyEvent>
#include <QStringList>
#include <QTableView>
#include <initializer_list>

// The columns of one herbal slot in the herbal grid.
constexpr int kHerbalColumnsPerSlot = 5;

// A key that starts an entry in a line grid: a letter, a digit of the main keyboard or
// Space, without Ctrl, Shift or Alt (a keypad digit only where keypadCounts).
inline bool TemplateEntryKey(const QKeyEvent* e, bool keypadCounts)
{
    if (e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier))
        return false;
    const int k = e->key();
    const bool keypad = e->modifiers() & Qt::KeypadModifier;
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return !keypad || keypadCounts;
    return (k >= Qt::Key_A && k <= Qt::Key_Z) || k == Qt::Key_Space;
}

// The text a key puts into a look-up: the character in lower case, nothing for Space.
inline QString TemplateKeyText(const QKeyEvent* e)
{
    if (e->key() == Qt::Key_Space)
        return {};
    return e->text().toLower().trimmed();
}

inline QStringList TemplateFieldList(std::initializer_list<std::initializer_list<const char*>> columns)
{
    QStringList l;
    for (const auto& c : columns)
        for (const char* v : c)
            l << QString::fromUtf8(v);
    return l;
}

// The row of the rows model behind a row of a grid (through its proxies).
inline int TemplateSourceRow(const QTableView* grid, int row)
{
    const QAbstractItemModel* m = grid->model();
    const QModelIndex ix = GridSourceIndex(m ? m->index(row, 0) : QModelIndex());
    return ix.isValid() ? ix.row() : -1;
}
