#pragma once
#include "app/SystemMessages.h"
#include <QPointer>
#include <QWidget>

class DbSession;
class QLabel;
class QSystemTrayIcon;
class QTextEdit;
class QToolButton;
class TickSource;

// "系统消息": the pop-up of unread messages. The poll hands it the employee's unread
// messages; while there are some, its indicator blinks (in the system tray when the
// desktop has one, and always as a button in the main window's status bar). Opening the
// indicator shows the messages one by one in the corner of the screen; each one shown
// is journalled as read (XT_YHXXRZ, on the journal connection), so it is shown once per
// employee and department.
class TFrmUserMessage : public QWidget {
    Q_OBJECT
public:
    // The one pop-up, made at the first poll; it lives as long as the main window. The
    // read rows go on the journal session of the poll that hands it its messages.
    static TFrmUserMessage* Instance(DbSession& journal);
    static TFrmUserMessage* Existing();

    // The poll's rows (the first one next): the indicator lights up when there are some
    // and goes out when there are none.
    void SetMessages(const QList<UserMessage>& rows);
    bool TrayActive() const { return m_active; }
    bool TrayAnimating() const;
    int MessagesLeft() const { return m_left; }

    // Opening the indicator (the tray's double click, the button's click).
    void TrayIconDblClick();
    // "下一条" (ImgNext); also the first message at opening.
    void ShowOneMessage();
    // ImgClose: the pop-up hides.
    void CloseClick();

    QLabel* LblTitle;
    QLabel* LblSender;
    QTextEdit* redtMSG;
    QToolButton* ImgClose;
    QToolButton* ImgNext;
    QToolButton* ImgNextDisable;
    // The in-window indicator (in the main window's status bar when there is one).
    QToolButton* TrayIcon;
    TickSource* TrayAnimation;

private:
    explicit TFrmUserMessage(QWidget* mainWindow);
    void setActive(bool on);
    void stopAnimation();
    void animate();

    DbSession* m_journal = nullptr;
    QList<UserMessage> m_rows;
    int m_next = 0;
    int m_left = 0;
    bool m_active = false;
    bool m_blink = false;
    QSystemTrayIcon* m_tray = nullptr;
};
