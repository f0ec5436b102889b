#pragma once
#include <QElapsedTimer>
#include <QString>
#include <memory>

class QProgressDialog;
class QWidget;

// A run of many steps that may stop between two of them (an export of many records, each
// written whole): once it takes longer than a moment a progress window over the parent
// shows how far it is, and its "取消" ends the run before the next step. A step itself is
// never broken off.
class LongRun {
public:
    LongRun(QWidget* parent, const QString& caption, int steps);
    ~LongRun();
    LongRun(const LongRun&) = delete;
    LongRun& operator=(const LongRun&) = delete;

    // Before the next step: the bar moves on and the window takes its events; false once
    // the user pressed 取消 (the run then ends without that step).
    bool Next(const QString& text = {});
    bool Cancelled() const { return m_cancelled; }
    // How many steps were started.
    int Done() const { return m_done; }
    // The progress window (hidden until the run has taken a moment).
    QProgressDialog* Dialog() const { return m_dialog.get(); }

private:
    std::unique_ptr<QProgressDialog> m_dialog;
    QElapsedTimer m_clock;
    int m_done = 0;
    bool m_cancelled = false;
};
