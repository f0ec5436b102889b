#pragma once
#include <QStyle>
#include <QString>

class QToolBar;
class QToolButton;

// A button of a window's tool bar with the style's standard icon and its caption under
// it, added at the bar's end.
QToolButton* AddIconToolButton(QToolBar* bar, const char* name, const QString& caption, QStyle::StandardPixmap icon);
