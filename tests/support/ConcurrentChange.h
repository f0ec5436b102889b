#pragma once
// Another workstation's change of a row that commits while this workstation waits on it:
// Begin runs the change on a connection of its own and keeps its transaction (and the row
// locks it took) open; Run does this workstation's action while a watcher commits the
// change as soon as a statement of the test database waits for a lock, or when the action
// ends without having waited. So the action reads the row before the change is visible
// and writes after it is committed: the moment a decision by the row's state must be made
// under the row's lock.
#include "support/TestDatabase.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

class TConcurrentChange {
public:
    explicit TConcurrentChange(const QString& name) : m_name(name), m_other(name, false) {}
    DbSession& other() { return m_other; }

    void Begin(const std::function<void(DbSession&)>& change) { change(m_other); }

    // True when the action waited for the change's lock.
    bool Run(const std::function<void()>& action)
    {
        std::atomic<bool> done{false};
        std::atomic<bool> waited{false};
        std::thread watcher([&] {
            TestSession probe(m_name + QStringLiteral("_probe"), true);
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!done && std::chrono::steady_clock::now() < until) {
                const int waiting =
                    probe.scalar("SELECT count(*) FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid "
                                 "WHERE NOT l.granted AND a.datname = current_database()")
                        .toInt();
                if (waiting > 0) {
                    waited = true;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            m_other.commit();
        });
        action();
        done = true;
        watcher.join();
        return waited;
    }

private:
    QString m_name;
    TestSession m_other;
};
