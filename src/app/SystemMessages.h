#pragma once
#include <QByteArray>
#include <QColor>
#include <QDate>
#include <QFont>
#include <QList>
#include <QString>

class DbSession;

// Notices and messages that the hospital's administrators publish (vw_ht_xttsxx and
// vw_bm_SystemMessage) and the journal of those read (XT_YHXXRZ). The statements are
// here; the list window TFrmXT_Message and the pop-up TFrmUserMessage only show them.
// A message goes to every department when its JSKSBH is empty, else to the departments
// it lists, matched with commas on both sides (department 10 never receives what was
// sent to 101).

// The kinds a list or count takes: notices ("1") of this program or of every program,
// messages ("0"), or both.
enum class MessageKinds { Notices, Messages, All };

// The kinds the login check counts: with the platform's messages shown (XT_SFTPTSXXGN)
// the messages join the notices.
MessageKinds LoginCheckKinds(bool platformMessagesShown);

// How many current (valid until today or later) messages of the kinds reach the
// department. today is "YYYYMMDD".
int CountCurrentMessages(DbSession& db, const QString& systemCode, int deptNo, const QString& today,
                         MessageKinds kinds);

// After a login: counts the messages for CurDeptNo on the server's day on the working
// session and shows the list window modally when there is one. Every failure is
// swallowed: a message is no reason to stop the start.
void CheckSystemMessages(DbSession& db, const QString& systemCode);
// The menu item "消息查询": the list window, modally, reading on the working session.
void ShowSystemMessageList(DbSession& db);

// ---- the list window's statements -------------------------------------------------------

struct PublishingDept {
    QString code;  // CZYKS0
    QString name;  // BMMC00
};
// The departments that published messages to deptNo (of the kinds), in code order.
QList<PublishingDept> LoadPublishingDepts(DbSession& db, const QString& systemCode, int deptNo, MessageKinds kinds);

struct SystemMessage {
    QString XH0000;
    QString TITLE0;
    QString XXNR00;
    QString FOOTER;
    QString CZYBM0;
    QString CZRQ00;
    QByteArray XXNR01;
};
struct MessageFilter {
    bool expired = false;  // valid until before today, else until today or later
    MessageKinds kinds = MessageKinds::Notices;
    QString publisher;    // CZYKS0; empty or "0": every department
    bool byDate = false;  // published between from and to
    QDate from;
    QDate to;
    bool newestFirst = false;
};
QList<SystemMessage> LoadMessages(DbSession& db, const QString& systemCode, int deptNo, const QString& today,
                                  const MessageFilter& filter);

// XTXXSFJXPX of XT_XTCS00: "Y" lists the newest first ("N" when missing).
bool MessagesNewestFirst(DbSession& db);

// The message pane's font: "宋体" 11 changed by a description "name,size+unit,style"
// (the unit is any two characters, "Bold", "Italic", "Underline", "Strikeout" or
// "Bold, Italic"); a part that does not fit is ignored.
QFont ApplyFontSetting(const QFont& start, const QString& setting);
// A colour by its old name ("clBlack", "clRed", … or "$00BBGGRR"); black when unknown.
QColor ColorByName(const QString& name);
struct MessageFontSetting {
    QString fontSpec;   // BZ0000
    QString colorName;  // MC0000
};
// The dictionary row "消息系统字体颜色配置" ("clBlack" and no font without one).
MessageFontSetting LoadMessageFontSetting(DbSession& db);

// ---- the poll and the pop-up ---------------------------------------------------------------

struct UserMessage {
    QString XH0000;
    QString XTDM00;
    QString CZYKSM;
    QString CZRQ00;
    QString XXNR00;
    QByteArray XXNR01;
};
// The current messages of the kinds the poll shows (with the platform's messages shown,
// XT_SFTPTSXXGN: the messages, else the notices and the messages) that the employee has not read in the department,
// oldest first. Runs on the journal connection: a poll never touches the working one.
QList<UserMessage> LoadUnreadMessages(DbSession& journal, const QString& systemCode, int deptNo, int empNo,
                                      bool platformMessagesShown);
// Writes that the employee read the message in the department (server day and time).
// Throws DbError.
void WriteMessageRead(DbSession& journal, const UserMessage& message, int deptNo, int empNo);

// The poll's interval from HT_SFQYXTXXTSGN and HT_XTXXTSSJJG: 0 when the poll is off
// (switch not "Y", an interval that is no whole number or not above 0, a failing
// read); 10000 when the interval row is missing.
int MessagePollInterval(DbSession& db);

// The system-message poll: one timer at a time, started at the login and again at every
// re-login (the one before is replaced). Each tick asks LoadUnreadMessages for the
// logged-in employee and hands the rows to the pop-up, which lights its indicator. The
// poll reads and journals on the journal session it is handed (none while it is closed).
void StartMessageTimer(DbSession& journal);
void StopMessageTimer();
// The timer now running, null when there is none (tests drive it).
class TickSource;
TickSource* MessageTimer();
// One tick of the poll on the journal session; errors are swallowed.
void PollUserMessages(DbSession& journal);
