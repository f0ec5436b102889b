#pragma once
#include "registration/DeskMessages.h"

#include <QDialog>
#include <vector>

class DbSession;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

// "消息处理器": the doctor's messages with the triage desks. Modal, opened by the
// waiting-queue windows; it closes only through "关闭(&C)". Showing it marks the desks'
// messages read, a desk is picked (double-click on the desk list) or replied to
// (double-click on a message) and the text box is sent with "发送(&S)", Ctrl+Enter,
// Ctrl+S or Ctrl+C. The message list follows new messages every 3 seconds.
class TfrmYs_Xxclq : public QDialog {
    Q_OBJECT
public:
    // patientName: the patient the queue window hands over for the ready-made question.
    // db: the working session; journal: the autocommit session that marks messages read.
    TfrmYs_Xxclq(DbSession& db, DbSession& journal, QWidget* parent = nullptr, QString patientName = {});

    // Shows the window modally (RunModal) and frees it afterwards.
    static int Open(DbSession& db, DbSession& journal, QWidget* parent, const QString& patientName);

    void FormShow();
    void Timer1Timer();
    void btn1Click();
    void btn2Click();
    void Button1Click();
    void DBGridEh1DblClick();
    void DBGridEhHzdlDblClick();

    const MessageRecipient& Recipient() const { return m_to; }
    MessagePoll* Timer1 = nullptr;

    QTableWidget* DBGridEh1 = nullptr;     // the desks
    QTableWidget* DBGridEhHzdl = nullptr;  // the messages
    QLineEdit* edtSHDX = nullptr;          // the recipient's name
    QPushButton* Button1 = nullptr;
    QPlainTextEdit* mmo1 = nullptr;
    QPushButton* btn1 = nullptr;
    QPushButton* btn2 = nullptr;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    DbSession& m_db;
    DbSession& m_journal;
    void LoadDesks();
    void ReloadMessages(const QString& keepId);
    void MarkRead();
    void TakeRecipientOfMessage(int row);

    std::vector<DeskRow> m_desks;
    std::vector<MessageRow> m_messages;
    MessageRecipient m_to;
    bool m_closing = false;
    QString m_patientName;
};
