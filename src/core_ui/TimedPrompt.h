#pragma once
#include <QDialog>
#include <QString>

class QTextEdit;
class TickSource;

// The prompt that counts itself down and closes (caption "友情提示"). It never takes the
// keyboard from the window the user is typing in. Closed, it is hidden, not freed: the
// main window owns it and frees it with itself.
class TFrmMsgBox : public QDialog {
    Q_OBJECT
public:
    explicit TFrmMsgBox(QWidget* mainForm);

    QTextEdit* mmo1;
    TickSource* tmr1;
    int FCountdown = 0;

    // Places the prompt ("1" bottom-right of the main window, else centred on it), shows
    // it and starts the countdown.
    void start(const QString& text, const QString& position, int seconds);

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void tmr1Timer();
    void place(const QString& position);
};

// Creates and shows a new prompt; none for an empty text, seconds below 1 count as 1.
// Without a main window the prompt frees itself when it closes, since nobody else would.
TFrmMsgBox* ShowTimedPromptWindow(QWidget* mainForm, const QString& text, const QString& position, int seconds);
