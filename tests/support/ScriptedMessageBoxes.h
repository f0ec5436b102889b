#pragma once
#include "login/MessageBoxes.h"
#include <QString>
#include <deque>
#include <functional>
#include <vector>

// The message boxes of the tests: every box is recorded with its kind, caption and
// text; questions are answered from a queue. A question with no queued answer, or a
// box that the test did not take with take()/expect…() before the end, fails the test.
class ScriptedMessageBoxes : public IMessageBoxes {
public:
    struct Shown {
        int kind;  // IMessageBoxes::Kind; Question for questions, -1 for the detail box
        QString caption;
        QString text;      // the detail box: the short text
        QString details;   // the detail box only
        bool showDetails = false;
        QString position;  // the timed prompt only (caption "友情提示")
        int seconds = 0;   // the timed prompt only
        Answer defaultAnswer = Yes;  // questions only: the button Enter presses
        bool withCancel = false;     // questions only: Cancel offered besides Yes and No
        int icon = Question;         // questions only: Information for informationQuestion
    };

    ScriptedMessageBoxes();   // installs itself
    ~ScriptedMessageBoxes();  // uninstalls itself and fails on boxes nobody looked at

    void answer(Answer a) { m_answers.push_back(a); }
    // Runs whenever a box of any kind comes up: what the screen holds behind it.
    void onShow(std::function<void()> f) { m_onShow = std::move(f); }

    using IMessageBoxes::question;
    void msgBox(const QString& text, int kind, const QString& caption) override;
    Answer question(const QString& text, const QString& caption, bool withCancel, Answer defaultAnswer) override;
    Answer informationQuestion(const QString& text, const QString& caption) override;
    void detailBox(const QString& caption, const QString& shortText, const QString& details, bool showDetails) override;
    void timedPrompt(QWidget* mainForm, const QString& text, const QString& position, int seconds) override;

    // Takes every box shown so far.
    std::vector<Shown> take();
    // Takes exactly one box, which must have this kind and text.
    Shown expectOne(int kind, const QString& text);
    // Takes exactly one detail box with this short text.
    Shown expectDetail(const QString& shortText);
    size_t pending() const { return m_shown.size(); }

private:
    std::vector<Shown> m_shown;
    std::deque<Answer> m_answers;
    IMessageBoxes* m_previous = nullptr;
    std::function<void()> m_onShow;
};
