#pragma once
#include <QApplication>
#include <QInputMethodEvent>
#include <QString>
#include <QTest>
#include <QWidget>

// Typing as a user does: ASCII key by key, Chinese as the input method hands it over.
inline void typeAsUser(QWidget* w, const QString& text)
{
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() < 128;
    if (ascii) {
        QTest::keyClicks(w, text);
        return;
    }
    QInputMethodEvent ime;
    ime.setCommitString(text);
    QApplication::sendEvent(w, &ime);
}
