/*
 * Builds the columns and text buttons of the dictionary grids and tool bars, and decides which
 * typed keys open a name lookup. The functions keep no state between calls.
 */
#include "dictionaries/DictionaryControls.h"

#include <QKeyEvent>
#include <QToolBar>
#include <QToolButton>

CachedRowsModel::Column DictColumn(const QString& field, const QString& title, const DictColumnLook& look)
{
    CachedRowsModel::Column c;
    c.field = field;
    c.title = title;
    c.readOnly = look.readOnly;
    c.maxColumns = look.maxColumns;
    c.pickCodes = look.codes;
    c.pickNames = look.names;
    return c;
}

QToolButton* DictToolButton(QWidget* parent, const char* name, const QString& caption, Qt::ToolButtonStyle style)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setToolButtonStyle(style);
    if (auto* bar = qobject_cast<QToolBar*>(parent))
        bar->addWidget(b);
    return b;
}

// Shift is judged by the modifier, not by the letter's case, so with shiftOpens false a capital
// typed under Caps Lock still passes. Keypad digits pass too, since the keypad modifier is not
// among the closed ones.
bool OpensNameLookup(const QKeyEvent* e, bool shiftOpens)
{
    Qt::KeyboardModifiers closed = Qt::ControlModifier | Qt::AltModifier;
    if (!shiftOpens)
        closed |= Qt::ShiftModifier;
    if (e->modifiers() & closed)
        return false;
    const QString t = e->text();
    if (t.size() != 1)
        return false;
    const QChar c = t.at(0);
    return c == u' ' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}
