#pragma once
#include <QList>
#include <QStringList>
#include <functional>

class QStandardItem;
class QWidget;

// What the windows of the common drug and item lists share.

// A grid row: the tick, on for a listed entry, and the texts; nothing of it is edited
// in place.
QList<QStandardItem*> CommonListRow(bool listed, const QStringList& texts);

// Stores a change of the list and says so; a database error is shown under the window's
// title. True when stored.
bool StoreCommonList(QWidget* window, const std::function<void()>& store);
// The same after the question, answered yes.
bool AskAndStoreCommonList(QWidget* window, const QString& question, const std::function<void()>& store);
