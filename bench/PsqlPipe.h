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

// A statistic that writes its rows under a new run id and then reads them by that id
// (BM_YYSFTJ, BM_XMPJS0): the routine's call answers the id as AD_ID0000, and the reads
// bind it to an ID0000 column. The program's rows are its own transaction's, gone when
// psql runs: psql given the program's id reads no rows at all. So psql keeps the id its
// own call answers and its reads bind that one, reading the rows it wrote as the program
// reads its own. statements[i] and values[i] are the traced statement and its values.
inline QStringList PsqlWithOwnRuns(const QList<QByteArray>& statements, const QList<QList<QByteArray>>& values)
{
    static const QRegularExpression runCall(QStringLiteral("^\\s*select\\s+AD_ID0000\\b.*\\bfrom\\s+SP_\\w+\\s*\\("),
                                            QRegularExpression::CaseInsensitiveOption |
                                                QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression byRun(QStringLiteral("\\bID0000\\s*=\\s*\\$(\\d+)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    bool ran = false;
    for (qsizetype i = 0; i < statements.size(); ++i) {
        const QString sql = QString::fromUtf8(statements[i]);
        if (runCall.match(sql).hasMatch()) {
            // psql's \gset keeps the row's values as :bench_ad_id0000 and so on.
            out << PsqlWithValues(statements[i], values[i]) + QStringLiteral(" \\gset bench_");
            ran = true;
            continue;
        }
        QString text = sql;
        QList<bool> own(values[i].size(), false);
        if (ran)
            for (auto it = byRun.globalMatch(sql); it.hasNext();) {
                const int n = it.next().captured(1).toInt();
                if (n >= 1 && n <= own.size())
                    own[n - 1] = true;
            }
        for (qsizetype n = values[i].size(); n >= 1; --n)
            text.replace(QStringLiteral("$%1").arg(n),
                         own[n - 1] ? QStringLiteral(":'bench_ad_id0000'") : PsqlLiteral(values[i][n - 1]));
        out << text;
    }
    return out;
}

// The statements as one psql script, each ended as psql runs it.
inline QString PsqlScript(const QStringList& statements)
{
    QString script;
    for (const QString& s : statements)
        script += s + (s.endsWith(QStringLiteral("\\gset bench_")) ? QStringLiteral("\n") : QStringLiteral(";\n"));
    return script;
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
        QString script = PsqlScript(statements);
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
