#pragma once
// The message boxes of a benchmark: every box is counted and its text kept (a sample
// that shows one is reported), every question answered the same way.
#include "login/MessageBoxes.h"

#include <QString>

class BenchBoxes : public IMessageBoxes {
public:
    explicit BenchBoxes(Answer answer) : m_answer(answer) {}
    void msgBox(const QString& text, int, const QString&) override { note(text); }
    Answer question(const QString& text, const QString&, bool, Answer) override
    {
        note(text);
        return m_answer;
    }
    void detailBox(const QString&, const QString& shortText, const QString& details, bool) override
    {
        note(shortText + QStringLiteral(": ") + details);
    }
    void timedPrompt(QWidget*, const QString& text, const QString&, int) override { note(text); }
    void note(const QString& text)
    {
        ++shown;
        last = text.simplified().left(200);
    }
    int shown = 0;
    QString last;

private:
    Answer m_answer;
};
