#pragma once
// psql kept running beside a benchmark, fed the statements of one sample at a time, so
// that the program's samples and psql's alternate and a load on a shared machine hits
// both alike. psql reads its connection from PGHOST, PGPORT, PGDATABASE, PGUSER and
// PGPASSWORD. A sample's time is the sum of its statements' times as psql's \timing
// reports them (each statement's round trip, without psql's own start).
#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <vector>

// A traced statement with its values written in as literals, as psql sends it.
inline QString PsqlLiteral(const QByteArray& v)
{
    if (v.isNull())
        return QStringLiteral("NULL");
    return u'\'' + QString::fromUtf8(v).replace(u'\'', QStringLiteral("''")) + u'\'';
}

inline QString PsqlWithValues(const QByteArray& sql, const QList<QByteArray>& values)
{
    QString text = QString::fromUtf8(sql);
    for (qsizetype i = values.size(); i >= 1; --i)
        text.replace(QStringLiteral("$%1").arg(i), PsqlLiteral(values[i - 1]));
    return text;
}

inline double BenchPercentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

class PsqlPipe {
public:
    // setup: statements run once before the samples (the program's session settings).
    explicit PsqlPipe(const QString& setup = QString())
    {
        m_p.setProcessChannelMode(QProcess::SeparateChannels);
        m_p.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q")});
        if (!m_p.waitForStarted(30000))
            qFatal("psql did not start");
        send(QStringLiteral("\\set ON_ERROR_STOP on\n") + setup + QStringLiteral("\\o /dev/null\n\\timing on\n"));
    }
    ~PsqlPipe()
    {
        m_p.closeWriteChannel();
        m_p.waitForFinished(30000);
    }
    // Runs the statements and answers their summed time in milliseconds.
    double run(const QStringList& statements)
    {
        QString script;
        for (const QString& s : statements)
            script += s + QStringLiteral(";\n");
        script += QStringLiteral("\\echo #DONE\n");
        send(script);
        double ms = 0;
        static const QRegularExpression timeLine(QStringLiteral("^Time: ([0-9.]+) ms"));
        for (;;) {
            while (!m_p.canReadLine()) {
                // A statement of a year's statistics may run for minutes before it fails its budget.
                if (m_p.state() != QProcess::Running || !m_p.waitForReadyRead(600000))
                    qFatal("psql stopped: %s", m_p.readAllStandardError().constData());
            }
            const QString line = QString::fromUtf8(m_p.readLine()).trimmed();
            if (line == QStringLiteral("#DONE"))
                break;
            if (const auto m = timeLine.match(line); m.hasMatch())
                ms += m.captured(1).toDouble();
        }
        const QByteArray errors = m_p.readAllStandardError();
        if (!errors.isEmpty())
            qFatal("psql refused a statement: %s", errors.constData());
        return ms;
    }

private:
    void send(const QString& text)
    {
        m_p.write(text.toUtf8());
        m_p.waitForBytesWritten(30000);
    }
    QProcess m_p;
};
