#pragma once
#include <QObject>
#include <QTimer>
#include <functional>

// Where a timer's ticks come from. Windows and routines that wait or count down never
// own a QTimer: they ask NewTickSource for one, so that tests replace every source with
// a manual one and drive the ticks themselves instead of sleeping.
class TickSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Ticks every intervalMs until stopped; starting again restarts the interval.
    virtual void start(int intervalMs) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual int interval() const = 0;

signals:
    void tick();
};

// The program's source: a QTimer.
class TimerTickSource final : public TickSource {
    Q_OBJECT
public:
    explicit TimerTickSource(QObject* parent = nullptr);
    void start(int intervalMs) override;
    void stop() override;
    bool isActive() const override;
    int interval() const override;

private:
    QTimer m_timer;
};

// Ticks only when told to, and only while started, as a stopped timer would.
class ManualTickSource final : public TickSource {
    Q_OBJECT
public:
    using TickSource::TickSource;
    void start(int intervalMs) override;
    void stop() override;
    bool isActive() const override { return m_active; }
    int interval() const override { return m_interval; }
    // One tick when started; false (and no tick) when stopped.
    bool fire();

private:
    bool m_active = false;
    int m_interval = 0;
};

// Makes the source for a new timer; the source belongs to parent.
using TickSourceFactory = std::function<TickSource*(QObject* parent)>;

// A new tick source owned by parent: a TimerTickSource unless a factory is installed.
TickSource* NewTickSource(QObject* parent);
// Installs a factory (an empty one restores the QTimer) and returns the one before.
TickSourceFactory SetTickSourceFactory(TickSourceFactory factory);
