#include "core_ui/FieldFocus.h"

#include <QScrollArea>
#include <QWidget>

void FocusRefusedField(QWidget* field)
{
    if (!field || !field->isEnabled() || field->isHidden())
        return;
    // Innermost area first: an outer area then sees the field where the inner one put it.
    for (QWidget* w = field->parentWidget(); w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(w); area && area->widget() && area->widget()->isAncestorOf(field))
            area->ensureWidgetVisible(field);
    }
    field->setFocus(Qt::OtherFocusReason);
}
