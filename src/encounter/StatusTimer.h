#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class DbSession;
class QWidget;
class EncounterWindowState;
class TFrmShowMsg;
class TickSource;

// While the encounter window is open, Timer1 keeps the doctor's counts of the day in the
// status bar (panels 3, 5 and 7) every two minutes and clears the scratch files that the
// report components leave in the program folder.
class StatusTimer : public QObject {
    Q_OBJECT
public:
    static constexpr int IntervalMs = 120000;
    // Panels go to the sink (index, text).
    using PanelSink = std::function<void(int panel, const QString& text)>;

    StatusTimer(DbSession& db, const EncounterWindowState& state, PanelSink sink, QObject* parent = nullptr);

    TickSource* Timer1() const { return m_timer; }
    void Start();
    void Stop();

    struct TodayCountTexts {
        QString limit;       // the total limit of the doctor's schedule rows of today
        QString registered;  // registrations taken on them
        QString seen;        // patients this doctor finished today in the login department
    };
    // Today's counts of the doctor (FDoctorId) in the login department (FDeptId): the
    // sums are empty when there is no schedule row. Database errors reach the caller.
    TodayCountTexts TodayCounts();
    // The counts into panels 3, 5 and 7. Database errors reach the caller.
    void ShowTodayCounts();
    // One tick: the counts, then the scratch files. A count query that fails is logged
    // and shows nothing; the shared connection stays as it is, with any work open on it.
    void Timer1Timer();

    // Whether the web server at Host answers: a TCP connection to Port within TimeoutMs
    // (ICMP echo needs privileges a workstation does not run with). Any error, an
    // unknown host included, is false. Blocks the caller for at most about the timeout.
    static bool PingHost(const QString& host, quint16 port = 80, int timeoutMs = 3000);

private:
    DbSession& m_db;
    const EncounterWindowState& m_state;
    PanelSink m_sink;
    TickSource* m_timer;
};

// The non-modal notice of the encounter window at its lower right: one at a time, a new
// one replaces the old.
class PopupNotice {
public:
    explicit PopupNotice(QWidget* owner) : m_owner(owner) {}
    void ShowPopupMessage(const QString& text);
    // Closes an open notice.
    void Close();
    TFrmShowMsg* Current() const;

private:
    QWidget* m_owner;
    QPointer<TFrmShowMsg> m_notice;
};
