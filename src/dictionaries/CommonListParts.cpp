#include "dictionaries/CommonListParts.h"

#include "common/DbErrorText.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"

#include <QStandardItem>
#include <QWidget>

QList<QStandardItem*> CommonListRow(bool listed, const QStringList& texts)
{
    auto* tick = new QStandardItem;
    tick->setCheckable(true);
    tick->setEditable(false);
    tick->setCheckState(listed ? Qt::Checked : Qt::Unchecked);
    QList<QStandardItem*> items{tick};
    for (const QString& t : texts) {
        auto* item = new QStandardItem(t);
        item->setEditable(false);
        items << item;
    }
    return items;
}

bool StoreCommonList(QWidget* window, const std::function<void()>& store)
{
    try {
        store();
    } catch (const DbError& e) {
        ShowDBError(window->windowTitle(), e);
        return false;
    }
    ShowInfo(QStringLiteral("保存成功!"));
    return true;
}

bool AskAndStoreCommonList(QWidget* window, const QString& question, const std::function<void()>& store)
{
    if (!ShowYesNo(question, QStringLiteral("确认")))
        return false;
    return StoreCommonList(window, store);
}
