#pragma once
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class DbSession;
class TickSource;

// Messages between the doctor and the triage desks (YS_XXJL00): the doctor's rows carry
// BZ0000 "0", the desk's "1"; SFLL00 is the receiver's read flag.

// A desk the doctor may write to: the desks linked (BM_CKDY00) to the consulting room of
// the doctor's schedule row that covers the present moment.
struct DeskRow {
    QString YSCKMC, YSCKBH;  // the doctor's room: name, number
    QString FZTBH0, FZTMC0;  // the desk's room: number, name
    QString FZTBM0, FZBMMC;  // the desk's department: number, name
};
// One message of the doctor's day (VW_YS_XXJLYS), CKMC00 the desk room's name.
struct MessageRow {
    QString ID0000, HSBMBH, HSFZT0, YSYGBH, YSJZCK, YSBMBH, FSRQ00, FSSJ00, XXNR00, BZ0000, SFLL00, CKMC00;
    bool unreadFromDesk() const { return SFLL00 == QLatin1String("0") && BZ0000 == QLatin1String("1"); }
};
// Where a message goes: the desk's room and department and the doctor's room (numbers as
// texts), and the desk's name as shown.
struct MessageRecipient {
    QString deskRoom, doctorRoom, deskDept, name;
};

// The desks of the doctor. When more than one schedule row of the doctor covers the
// present moment (overlapping rows), the row of the login department is taken, then the
// one that began last: the list never fails for it.
std::vector<DeskRow> LoadDesks(DbSession& db, int doctor, int department);
// Today's messages of the doctor in the order sent.
std::vector<MessageRow> LoadMessages(DbSession& db, int doctor);
// How many of today's desk messages to the doctor are unread (the queue windows' poll).
int CountUnreadDeskMessages(DbSession& db, int doctor);

// Marks every unread desk message of the list read, each row on its own on the
// autocommit connection journal, so the desk sees each one read at once and no window's
// pending work is committed with them. A row that fails is left unread and the walk goes
// on. The rows marked get SFLL00 "1" in the list too. Returns how many were marked.
int MarkDeskMessagesRead(DbSession& journal, std::vector<MessageRow>& rows);

// The ready-made question about the called patient.
QString ReadyMadeMessage(const QString& patientName);

// Sends the text to the recipient: the recipient's name must not be blank ("发送对象不能为
// 空"), nor the text ("发送内容不能为空"); the text goes in trimmed and on one line, with
// the database's date and time, as one committed row. A failure is rolled back and shown
// ("发送消息失败"). The boxes are shown here.
enum class SendResult { Sent, NoRecipient, NoText, Failed };
SendResult SendDeskMessage(DbSession& db, const MessageRecipient& to, const QString& text, int doctor, int department);

// A poll run on a tick source: each tick runs the poll; a failing poll is logged and the
// following ticks are skipped, twice as many after each further failure in a row (at most
// MaxSkippedTicks), so a lost server is not asked every few seconds. A failure never
// closes or rolls back the connection: the doctor's pending work stays, and the next
// successful poll resumes the normal pace.
class MessagePoll : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxSkippedTicks = 20;
    MessagePoll(const QString& name, std::function<void()> poll, QObject* parent = nullptr);
    void start(int intervalMs);
    void stop();
    bool isActive() const;
    TickSource* ticks() const { return m_ticks; }
    int failuresInARow() const { return m_failures; }

private:
    void onTick();

    QString m_name;
    std::function<void()> m_poll;
    TickSource* m_ticks;
    int m_failures = 0;
    int m_skip = 0;
};
