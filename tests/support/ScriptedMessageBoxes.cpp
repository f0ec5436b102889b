/*
 * Stands in for the program's message boxes: each call first runs the onShow callback, then
 * records the box in m_shown and returns at once. Questions additionally take their answer from
 * the front of m_answers. The test empties the record through take() or the expect functions built
 * on it, and the destructor turns leftover boxes and unused answers into failures.
 */
#include "support/ScriptedMessageBoxes.h"

#include "db/OpenWorkWatch.h"

#include <gtest/gtest.h>

namespace {
IMessageBoxes* g_installed = nullptr;
}

ScriptedMessageBoxes::ScriptedMessageBoxes()
{
    // Null for the outermost instance, whose destructor then calls SetMessageBoxes(nullptr); a
    // nested one hands back to the instance around it.
    m_previous = g_installed;
    g_installed = this;
    SetMessageBoxes(this);
}

ScriptedMessageBoxes::~ScriptedMessageBoxes()
{
    for (const Shown& s : m_shown)
        ADD_FAILURE() << "message box shown but not expected by the test: kind " << s.kind << " \""
                      << s.text.toStdString() << "\"";
    if (!m_answers.empty())
        ADD_FAILURE() << m_answers.size() << " scripted answer(s) were never asked for";
    g_installed = m_previous;
    SetMessageBoxes(m_previous);
}

void ScriptedMessageBoxes::msgBox(const QString& text, int kind, const QString& caption)
{
    // A box shown with work open fails the test that showed it (its qCritical).
    ReportWaitUnderOpenWork(text);
    if (m_onShow)
        m_onShow();
    m_shown.push_back(Shown{kind, caption, text, {}, false});
}

IMessageBoxes::Answer ScriptedMessageBoxes::question(const QString& text, const QString& caption, bool withCancel,
                                                     Answer defaultAnswer)
{
    ReportWaitUnderOpenWork(text);
    if (m_onShow)
        m_onShow();
    Shown shown{Question, caption, text, {}, false};
    shown.defaultAnswer = defaultAnswer;
    shown.withCancel = withCancel;
    m_shown.push_back(shown);
    if (m_answers.empty()) {
        ADD_FAILURE() << "unexpected question: \"" << text.toStdString() << "\"";
        // With nothing queued, the least committing reply offered lets the code under test carry
        // on after the failure.
        return withCancel ? Cancel : No;
    }
    const Answer a = m_answers.front();
    m_answers.pop_front();
    return a;
}

IMessageBoxes::Answer ScriptedMessageBoxes::informationQuestion(const QString& text, const QString& caption)
{
    const size_t before = m_shown.size();
    const Answer a = question(text, caption, false, Yes);
    // question() records the box with the default icon, so the newest record is corrected
    // afterwards.
    if (m_shown.size() > before)
        m_shown.back().icon = Information;
    return a;
}

void ScriptedMessageBoxes::detailBox(const QString& caption, const QString& shortText, const QString& details,
                                     bool showDetails)
{
    ReportWaitUnderOpenWork(shortText);
    if (m_onShow)
        m_onShow();
    m_shown.push_back(Shown{-1, caption, shortText, details, showDetails});
}

void ScriptedMessageBoxes::timedPrompt(QWidget*, const QString& text, const QString& position, int seconds)
{
    if (m_onShow)
        m_onShow();
    m_shown.push_back(Shown{TimedPrompt, QStringLiteral("友情提示"), text, {}, false, position, seconds});
}

std::vector<ScriptedMessageBoxes::Shown> ScriptedMessageBoxes::take()
{
    std::vector<Shown> r;
    r.swap(m_shown);
    return r;
}

ScriptedMessageBoxes::Shown ScriptedMessageBoxes::expectOne(int kind, const QString& text)
{
    // Takes every box, not just one: with three shown, the count check fails, the first is still
    // compared, and the destructor has none of them left to report.
    auto all = take();
    EXPECT_EQ(all.size(), 1u) << "expected exactly one box \"" << text.toStdString() << "\"";
    if (all.empty())
        return {};
    EXPECT_EQ(all.front().kind, kind) << all.front().text.toStdString();
    EXPECT_EQ(all.front().text.toStdString(), text.toStdString());
    return all.front();
}

ScriptedMessageBoxes::Shown ScriptedMessageBoxes::expectDetail(const QString& shortText)
{
    // detailBox() records kind -1 and keeps the short text as the text, which is what gets
    // compared here.
    return expectOne(-1, shortText);
}
