#pragma once
#include <QObject>
#include <QString>
#include <gtest/gtest.h>

// How a test reaches a window's widget: by the object name the window gives it, the name a
// reader of the window knows it by (`BtnSave`, `EditGHH`). Windows keep their widgets
// private, so tests do not depend on members. A missing widget, or one of another type,
// fails the test where it is asked for; the null returned then ends that test's use of it.
template <typename T>
T* Find(const QObject* root, const QString& name)
{
    if (!root) {
        ADD_FAILURE() << "no window to look for " << name.toStdString() << " in";
        return nullptr;
    }
    T* found = root->findChild<T*>(name);
    if (!found)
        ADD_FAILURE() << "no " << name.toStdString() << " of the expected type in "
                      << root->objectName().toStdString();
    return found;
}

template <typename T>
T* Find(const QObject* root, const char* name)
{
    return Find<T>(root, QString::fromUtf8(name));
}

// The one widget of its type in a window, for windows whose members name it each their own
// way (the grid of every dictionary window). None, or more than one, fails the test.
template <typename T>
T* FindOnly(const QObject* root)
{
    if (!root) {
        ADD_FAILURE() << "no window to look in";
        return nullptr;
    }
    const QList<T*> found = root->findChildren<T*>();
    if (found.size() != 1) {
        ADD_FAILURE() << found.size() << " widgets of the expected type in " << root->objectName().toStdString()
                      << ", one expected";
        return nullptr;
    }
    return found.front();
}
