#pragma once

#include <QString>
#include <QTableWidgetItem>

// The cells of the catalogue-style request pages: a text cell (editable where the doctor
// may type, e.g. the quantity) and the tick that makes an item a request.
inline QTableWidgetItem* CatalogueCell(const QString& text, bool editable = false)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(editable ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable
                            : Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

inline QTableWidgetItem* CatalogueTick(bool on)
{
    auto* item = new QTableWidgetItem;
    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    return item;
}
