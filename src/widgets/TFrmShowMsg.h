#pragma once
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class TickSource;

// The self-closing notice "提示": a memo with the message and a panel counting the seconds
// it has been shown; it closes itself after ten. It never takes the focus from the
// window it belongs to. The opener places it, sets the text and calls start().
class TFrmShowMsg : public QWidget {
    Q_OBJECT
public:
    static constexpr int Seconds = 10;

    explicit TFrmShowMsg(QWidget* owner);

    void setText(const QString& text);
    QString text() const;
    // Counter to 0, the one-second timer tmr1 started.
    void start();
    int elapsed() const { return m_elapsed; }
    TickSource* tmr1() const { return m_timer; }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void tick();

    QPlainTextEdit* m_memo;
    QLabel* m_seconds;
    TickSource* m_timer;
    int m_elapsed = 0;
};
