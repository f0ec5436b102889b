#pragma once
#include "core_ui/MainFrame.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QWidget>

// A main frame for tests of windows that ask the main window something: a plain window
// standing in for it, the panels it is told to show (each write kept in order) and the
// commands the test enables. Installed while it lives; the frame before comes back after.
class TestMainFrame : public IMainFrame {
public:
    TestMainFrame() : m_before(SetMainFrame(this)) {}
    ~TestMainFrame() override { SetMainFrame(m_before); }
    TestMainFrame(const TestMainFrame&) = delete;
    TestMainFrame& operator=(const TestMainFrame&) = delete;

    QWidget* FrameWidget() override { return &window; }
    QString StatusPanelText(MainPanel panel) const override { return m_panels.value(int(panel)); }
    void SetStatusPanelText(MainPanel panel, const QString& text) override
    {
        m_panels.insert(int(panel), text);
        writes.append({panel, text});
    }
    bool CommandEnabled(const QString& name) const override { return enabledCommands.contains(name); }
    bool CloseChildWindows() override
    {
        ++closeAsked;
        return childrenClose;
    }

    // The texts written to one panel, in order.
    QStringList writesTo(MainPanel panel) const
    {
        QStringList texts;
        for (const auto& [p, text] : writes)
            if (p == panel)
                texts << text;
        return texts;
    }

    QWidget window;
    QSet<QString> enabledCommands;
    bool childrenClose = true;  // what the child windows answer when asked to close
    int closeAsked = 0;
    QList<QPair<MainPanel, QString>> writes;

private:
    IMainFrame* m_before;
    QHash<int, QString> m_panels;
};
