/*
 * Builds a named, captioned button that its tool bar owns, with an icon from the bar's own style,
 * not the application's.
 */
#include "core_ui/ToolButtons.h"

#include <QToolBar>
#include <QToolButton>

QToolButton* AddIconToolButton(QToolBar* bar, const char* name, const QString& caption, QStyle::StandardPixmap icon)
{
    auto* b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setIcon(bar->style()->standardIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->addWidget(b);
    return b;
}
