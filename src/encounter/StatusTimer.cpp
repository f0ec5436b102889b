/*
 * Reads the doctor's counts of the day from the database, hands them to the sink as text on each
 * tick, and then has the scratch files in the program folder deleted. Of the count methods only
 * the tick handler catches a database error; the others pass it to their caller. Independent of
 * the timer are a TCP reachability test and the holder of the single popup notice.
 */
#include "encounter/StatusTimer.h"
#include "common/EncounterState.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "core/ProgramFolder.h"
#include "core/ScratchFiles.h"
#include "db/SqlRoutines.h"
#include "core/TickSource.h"
#include "widgets/TFrmShowMsg.h"

#include <QDebug>
#include <QTcpSocket>
#include <QWidget>

StatusTimer::StatusTimer(DbSession& db, const EncounterWindowState& state, PanelSink sink, QObject* parent)
    : QObject(parent), m_db(db), m_state(state), m_sink(std::move(sink))
{
    m_timer = NewTickSource(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    connect(m_timer, &TickSource::tick, this, &StatusTimer::Timer1Timer);
}

void StatusTimer::Start()
{
    m_timer->start(IntervalMs);
}

void StatusTimer::Stop()
{
    m_timer->stop();
}

StatusTimer::TodayCountTexts StatusTimer::TodayCounts()
{
    TodayCountTexts c;
    // An id passed as null matches no row in either query, since = is not true for null in SQL:
    // the sums then stay empty and the finished count is 0.
    const QVariant doctor = NumberOrNull(m_state.FDoctorId);
    const QVariant dept = NumberOrNull(m_state.FDeptId);
    auto sums = m_db.exec({QStringLiteral("select sum(GHXHS0), sum(GHYGHS) from SF_YSGHHB"
                                          " where GHMZSJ=to_char(localtimestamp,'YYYYMMDD')::bpchar"
                                          " and GHYSBH=? and GHKSBH=?"),
                           {doctor, dept}});
    // A sum without GROUP BY answers one row even when no schedule row matches, with nulls in it.
    // The null test keeps "no schedule" (empty text) apart from a limit of 0 ("0").
    if (sums.next()) {
        c.limit = sums.isNull(0) ? QString() : sums.value(0).toString();
        c.registered = sums.isNull(1) ? QString() : sums.value(1).toString();
    }
    // Pre-registrations (category -99999) are no visits.
    auto seen = m_db.exec({QStringLiteral("select count(*) from SF_BRXXB0 where THBZ00='2'"
                                          " and JZRQ00=to_char(localtimestamp,'YYYYMMDD')::bpchar and GHLB00<>-99999"
                                          " and JZYS00=? and JZKS00=?"),
                           {doctor, dept}});
    c.seen = seen.next() ? seen.value(0).toString() : QStringLiteral("0");
    return c;
}

void StatusTimer::ShowTodayCounts()
{
    // Both queries finish before the first panel is written, so a failing one leaves all three
    // panels as they were.
    const TodayCountTexts c = TodayCounts();
    if (!m_sink)
        return;
    m_sink(3, c.limit);
    m_sink(5, c.registered);
    m_sink(7, c.seen);
}

void StatusTimer::Timer1Timer()
{
    try {
        ShowTodayCounts();
    } catch (const DbError& e) {
        // The counts are a convenience: dropping the shared connection for them would
        // throw away whatever the doctor has open on it. The failed read undid only itself.
        qWarning().noquote() << "encounter window: today's counts could not be read:" << e.text();
    }
    DeleteScratchFiles(ProgramFolder());
}

bool StatusTimer::PingHost(const QString& host, quint16 port, int timeoutMs)
{
    if (host.trimmed().isEmpty())
        return false;
    QTcpSocket socket;
    socket.connectToHost(host.trimmed(), port);
    const bool up = socket.waitForConnected(timeoutMs);
    socket.abort();
    return up;
}

void PopupNotice::ShowPopupMessage(const QString& text)
{
    Close();
    auto* notice = new TFrmShowMsg(m_owner);
    m_notice = notice;
    notice->setText(text);
    // Lower right, inside the window's area.
    if (m_owner) {
        const QPoint origin = m_owner->mapToGlobal(QPoint(0, 0));
        // With an owner 1000 wide at x 100 and a notice 300 wide, x is 100 + 1000 - 300 - 95 =
        // 705.
        notice->move(origin.x() + m_owner->width() - notice->width() - 95,
                     origin.y() + m_owner->height() - notice->height() - 60);
    }
    notice->tmr1()->stop();
    notice->show();
    notice->start();
}

void PopupNotice::Close()
{
    if (m_notice) {
        TFrmShowMsg* old = m_notice;
        // Cleared before the close, so that code running during it already finds no current
        // notice.
        m_notice = nullptr;
        old->close();
    }
}

TFrmShowMsg* PopupNotice::Current() const
{
    return m_notice;
}
