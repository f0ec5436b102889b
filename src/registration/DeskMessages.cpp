/*
 * Reads and writes the day's messages between a doctor and the triage desks, and paces the polling
 * that looks for new ones. LoadMessages gives the rows that MarkDeskMessagesRead later walks,
 * changing the table and the same vector together. SendDeskMessage writes in a unit of work of its
 * own and reports its outcome as a value after showing the box. MessagePoll knows nothing of
 * messages: it runs whatever function it was given and turns exceptions into skipped ticks.
 */
#include "registration/DeskMessages.h"
#include "registration/ColumnText.h"

#include "common/SharedRoutines.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "db/SqlRoutines.h"
#include "core/TickSource.h"
#include "db/UnitOfWork.h"

#include <QDebug>
#include <algorithm>

namespace {
using registration::text;
}  // namespace

// The subquery picks one room number, and the joins go from it through bm_ckdy00 to the desks.
// Both time bounds are strict: a row starting at 08:00:00 does not count until 08:00:01. With no
// row covering the moment the subquery is null, the comparison matches nothing and the list comes
// back empty.
std::vector<DeskRow> LoadDesks(DbSession& db, int doctor, int department)
{
    // The room is that of the doctor's schedule row covering this moment. Rows that
    // overlap would make a plain subquery fail; one is chosen instead: the login
    // department's, then the latest begun, and a row without a room never hides one with.
    auto q = db.exec(
        {QStringLiteral(
             "select a.ckmc00 YSCKMC,a.ckbh00 YSCKBH,b.sckbh0 FZTBH0,c.ckmc00 FZTMC0,d.bmbh00 FZTBM0,e.bmmc00 FZBMMC "
             "from bm_ckbm00 a,bm_ckdy00 b,bm_ckbm00 c,bm_ckbm00 d,bm_bmbm00 e "
             "where b.sckbh0=c.ckbh00 and a.ckbh00=b.dckbh0 and b.sckbh0=d.ckbh00 and d.bmbh00=e.bmbh00 "
             "and a.ckbh00=(select ghhzck from sf_ysghhb where ghysbh=? "
             "and GHMZSJ=to_char(localtimestamp,'YYYYMMDD')::bpchar and "
             "GHQSSJ<to_char(localtimestamp,'HH24:MI:SS')::bpchar "
             "and GHJSSJ>to_char(localtimestamp,'HH24:MI:SS')::bpchar and ghhzck is not null "
             "order by case when ghksbh=? then 0 else 1 end,ghqssj desc,ghhbid desc limit 1) "
             "order by b.sckbh0"),
         {doctor, department}});
    std::vector<DeskRow> rows;
    while (q.next())
        rows.push_back(DeskRow{text(q.value(0)), text(q.value(1)), text(q.value(2)), text(q.value(3)), text(q.value(4)),
                               text(q.value(5))});
    return rows;
}

std::vector<MessageRow> LoadMessages(DbSession& db, int doctor)
{
    // The columns are read by position below, so a change to this list must be made there too.
    // ID0000 settles the order of messages sent within the same second.
    auto q = db.exec({QStringLiteral("SELECT ID0000,HSBMBH,HSFZT0,YSYGBH,YSJZCK,YSBMBH,FSRQ00,FSSJ00,XXNR00,BZ0000,"
                                     "SFLL00,CKMC00 FROM VW_YS_XXJLYS WHERE YSYGBH=? "
                                     "AND FSRQ00=to_char(localtimestamp,'YYYYMMDD')::bpchar order by FSSJ00,ID0000"),
                      {doctor}});
    std::vector<MessageRow> rows;
    while (q.next()) {
        MessageRow r;
        r.ID0000 = text(q.value(0));
        r.HSBMBH = text(q.value(1));
        r.HSFZT0 = text(q.value(2));
        r.YSYGBH = text(q.value(3));
        r.YSJZCK = text(q.value(4));
        r.YSBMBH = text(q.value(5));
        r.FSRQ00 = text(q.value(6));
        r.FSSJ00 = text(q.value(7));
        // The desk's program may keep line breaks; the list shows what was sent.
        r.XXNR00 = q.isNull(8) ? QString() : q.value(8).toString();
        r.BZ0000 = text(q.value(9));
        r.SFLL00 = text(q.value(10));
        r.CKMC00 = text(q.value(11));
        rows.push_back(r);
    }
    return rows;
}

// The conditions on SFLL00 and BZ0000 must stay the same as in MessageRow::unreadFromDesk, or the
// count and the rows that get marked would disagree.
int CountUnreadDeskMessages(DbSession& db, int doctor)
{
    return db
        .scalar({QStringLiteral("SELECT COUNT(1) COUNT0 FROM YS_XXJL00 WHERE YSYGBH=? "
                                "AND FSRQ00=to_char(localtimestamp,'YYYYMMDD')::bpchar AND SFLL00='0' AND BZ0000='1'"),
                 {doctor}})
        .toInt();
}

int MarkDeskMessagesRead(DbSession& journal, std::vector<MessageRow>& rows)
{
    int marked = 0;
    for (MessageRow& r : rows) {
        if (!r.unreadFromDesk())
            continue;
        try {
            journal.exec({QStringLiteral("UPDATE YS_XXJL00 SET SFLL00='1' WHERE ID0000=?"), {NumberOrNull(r.ID0000)}});
            // Set only after the update went through, so a row that failed still counts as unread
            // and a later call with the same list tries it again.
            r.SFLL00 = QStringLiteral("1");
            ++marked;
        } catch (const DbError& e) {
            qWarning().noquote() << "message" << r.ID0000 << "not marked read:" << e.text();
        }
    }
    return marked;
}

QString ReadyMadeMessage(const QString& patientName)
{
    if (patientName.isEmpty())
        return QStringLiteral("病人怎么还没有进来，帮我找找看");
    return QStringLiteral("病人(") + patientName + QStringLiteral(")怎么还没有进来，帮我找找看");
}

// The parameter text hides the helper registration::text inside this function.
SendResult SendDeskMessage(DbSession& db, const MessageRecipient& to, const QString& text, int doctor, int department)
{
    if (to.name.trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("发送对象不能为空"));
        return SendResult::NoRecipient;
    }
    // Blank text is tested on this cleaned form, so a message of nothing but spaces and line
    // breaks is refused as well.
    const QString body = RemoveLineBreaks(text.trimmed());
    if (body.isEmpty()) {
        ShowWarning(QStringLiteral("发送内容不能为空"));
        return SendResult::NoText;
    }
    try {
        UnitOfWork uow(db);
        // The values follow the column list, not the order of MessageRecipient: the desk's
        // department comes first, then its room. BZ0000 '0' marks the row as the doctor's.
        db.exec({QStringLiteral("INSERT INTO YS_XXJL00(ID0000,HSBMBH,HSFZT0,YSYGBH,YSJZCK,YSBMBH,FSRQ00,FSSJ00,"
                                "XXNR00,BZ0000) VALUES (nextval('SQ_YS_XXJL00_ID0000'),?,?,?,?,?,"
                                "to_char(localtimestamp,'YYYYMMDD'),to_char(localtimestamp,'HH24:MI:SS'),?,'0')"),
                 {NumberOrNull(to.deskDept), NumberOrNull(to.deskRoom), doctor, NumberOrNull(to.doctorRoom), department,
                  body}});
        uow.commit();
    } catch (const DbError& e) {
        qWarning().noquote() << "message not sent:" << e.text();
        ShowError(QStringLiteral("发送消息失败"));
        return SendResult::Failed;
    }
    return SendResult::Sent;
}

MessagePoll::MessagePoll(const QString& name, std::function<void()> poll, QObject* parent)
    : QObject(parent), m_name(name), m_poll(std::move(poll)), m_ticks(NewTickSource(this))
{
    connect(m_ticks, &TickSource::tick, this, &MessagePoll::onTick);
}

void MessagePoll::start(int intervalMs)
{
    // A restart forgets earlier failures, so the first tick polls even if the poll was stopped in
    // the middle of a long pause.
    m_failures = 0;
    m_skip = 0;
    m_ticks->start(intervalMs);
}

void MessagePoll::stop()
{
    m_ticks->stop();
}

bool MessagePoll::isActive() const
{
    return m_ticks->isActive();
}

void MessagePoll::onTick()
{
    if (m_skip > 0) {
        --m_skip;
        return;
    }
    try {
        m_poll();
        if (m_failures > 0)
            qInfo().noquote() << m_name << "answers again";
        m_failures = 0;
    } catch (const std::exception& e) {
        ++m_failures;
        // The first failure skips 1 tick, then 2, 4, 8 and 16; the sixth would give 32 and is cut
        // to 20. The inner limit of 10 keeps the shift within an int however long the failures go
        // on.
        m_skip = std::min(1 << std::min(m_failures - 1, 10), MaxSkippedTicks);
        const QString why =
            dynamic_cast<const DbError*>(&e) ? static_cast<const DbError&>(e).text() : QString::fromUtf8(e.what());
        qWarning().noquote() << m_name << "failed" << m_failures << "time(s) in a row, next try after" << m_skip
                             << "tick(s):" << why;
    }
}
