#pragma once

#include "db/DbSession.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <utility>

// Watches what a session hands to the server: each statement with the round trips the
// session had made when it was handed over. Statements handed over at the same count went
// to the server together; a later count means the statement waited for an answer.
class RoundTripTrace {
public:
    explicit RoundTripTrace(DbSession& db) : m_db(db)
    {
        m_db.setStatementTrace([this](const QByteArray& sql, const QList<QByteArray>&) {
            m_sent.push_back({sql, m_db.roundTrips()});
        });
    }
    ~RoundTripTrace() { stop(); }
    RoundTripTrace(const RoundTripTrace&) = delete;
    RoundTripTrace& operator=(const RoundTripTrace&) = delete;

    // Stops watching; what was seen stays.
    void stop() { m_db.setStatementTrace({}); }

    // The round trip of the nth statement (from 0) whose text contains text; -1 when none.
    qint64 tripOf(const char* text, int nth = 0) const
    {
        for (const auto& [sql, trips] : m_sent)
            if (sql.contains(text) && nth-- == 0)
                return qint64(trips);
        return -1;
    }

    // The round trip of the first statement containing text and of the COMMIT after it
    // (-1 for what was not sent).
    std::pair<qint64, qint64> tripWithCommit(const char* text) const
    {
        for (qsizetype i = 0; i < m_sent.size(); ++i) {
            if (!m_sent[i].first.contains(text))
                continue;
            for (qsizetype j = i + 1; j < m_sent.size(); ++j)
                if (m_sent[j].first == "COMMIT")
                    return {qint64(m_sent[i].second), qint64(m_sent[j].second)};
            return {qint64(m_sent[i].second), -1};
        }
        return {-1, -1};
    }

    // How many statements containing text were sent.
    int count(const char* text) const
    {
        int n = 0;
        for (const auto& [sql, trips] : m_sent)
            n += sql.contains(text) ? 1 : 0;
        return n;
    }

private:
    DbSession& m_db;
    QList<QPair<QByteArray, quint64>> m_sent;
};
