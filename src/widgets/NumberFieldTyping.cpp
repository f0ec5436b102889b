/*
 * Gives number fields ordinary digits when wide ones are typed. NumberFieldEvent checks the
 * event's text, then asks IsNumberField about the receiving widget, and builds a replacement event
 * only when both agree. For grids the answer comes from numberCell, which follows the current cell
 * down to its source model's column.
 */
#include "widgets/NumberFieldTyping.h"

#include "core/TextRoutines.h"
#include "widgets/CachedRowsModel.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QAbstractSpinBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

const char* const kNumberField = "mzysNumberField";

// The column of the grid's current cell, when its model marks it as a number.
bool numberCell(const QAbstractItemView* view)
{
    if (!view)
        return false;
    QModelIndex index = view->currentIndex();
    const QAbstractItemModel* model = view->model();
    // A proxy may move columns, so the index goes down together with the model, one proxy at a
    // time, until its column fits the source model's own column list.
    while (auto* proxy = qobject_cast<const QAbstractProxyModel*>(model)) {
        index = proxy->mapToSource(index);
        model = proxy->sourceModel();
    }
    const auto* rows = qobject_cast<const CachedRowsModel*>(model);
    if (!rows || !index.isValid() || index.column() >= rows->columns().size())
        return false;
    return rows->columns().at(index.column()).number;
}

// The key code for one converted character: u'7' gives Key_0 + 7, which is Key_7. For Key_unknown
// the caller keeps the original code.
Qt::Key keyOf(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return Qt::Key(Qt::Key_0 + (c.unicode() - u'0'));
    switch (c.unicode()) {
    case u' ':
        return Qt::Key_Space;
    case u'.':
        return Qt::Key_Period;
    case u'-':
        return Qt::Key_Minus;
    case u'+':
        return Qt::Key_Plus;
    case u':':
        return Qt::Key_Colon;
    default:
        return Qt::Key_unknown;
    }
}

}  // namespace

void MarkNumberField(QWidget* w)
{
    if (w)
        w->setProperty(kNumberField, true);
}

bool IsNumberField(const QWidget* w)
{
    if (!w)
        return false;
    if (w->property(kNumberField).toBool())
        return true;
    if (qobject_cast<const QAbstractSpinBox*>(w))
        return true;
    if (auto* edit = qobject_cast<const QLineEdit*>(w)) {
        if (edit->validator() || !edit->inputMask().isEmpty())
            return true;
        // The line edit inside a spin box, or a grid cell's editor.
        if (qobject_cast<const QAbstractSpinBox*>(edit->parentWidget()))
            return true;
        // An item view's editor is a child of the viewport, so the view is two parents up. A
        // missing grandparent, or one of another class, casts to null and numberCell answers
        // false.
        if (edit->parentWidget())
            return numberCell(qobject_cast<const QAbstractItemView*>(edit->parentWidget()->parentWidget()));
        return false;
    }
    if (auto* view = qobject_cast<const QAbstractItemView*>(w))
        return numberCell(view);
    return false;
}

std::unique_ptr<QEvent> NumberFieldEvent(QObject* receiver, QEvent* event)
{
    if (!receiver || !event || !receiver->isWidgetType())
        return nullptr;
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!HasWideDigits(key->text()) || !IsNumberField(static_cast<QWidget*>(receiver)))
            return nullptr;
        const QString text = OrdinaryDigits(key->text());
        // Handlers may compare the code as well as the text, so "９" turned into "9" also gets
        // Key_9.
        const Qt::Key k = text.size() == 1 ? keyOf(text[0]) : Qt::Key_unknown;
        return std::make_unique<QKeyEvent>(type, k == Qt::Key_unknown ? key->key() : k, key->modifiers(), text,
                                           key->isAutoRepeat(), key->count());
    }
    if (type == QEvent::InputMethod) {
        auto* im = static_cast<QInputMethodEvent*>(event);
        if (!HasWideDigits(im->commitString()) || !IsNumberField(static_cast<QWidget*>(receiver)))
            return nullptr;
        // The text still being composed passes unchanged; only the committed text is converted,
        // with its replacement range kept.
        auto out = std::make_unique<QInputMethodEvent>(im->preeditString(), im->attributes());
        out->setCommitString(OrdinaryDigits(im->commitString()), im->replacementStart(), im->replacementLength());
        return out;
    }
    return nullptr;
}
