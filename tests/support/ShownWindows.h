#pragma once
#include <QAbstractButton>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

// Shows a new window as the main window would (sized, shown, active) and waits until it is
// on the screen; slot keeps it so that the tear-down can free it.
template <typename W>
W* showWindow(QPointer<QWidget>& slot, int width, int height)
{
    auto* w = new W;
    slot = w;
    w->resize(width, height);
    w->show();
    w->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
    return w;
}

// A click on a button, which the user could only give while it is enabled.
inline void clickEnabled(QAbstractButton* b)
{
    ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    QTest::mouseClick(b, Qt::LeftButton);
}
