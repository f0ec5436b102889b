// The prescription averages' summary of the charge lines, kept by triggers while the
// cashier writes, corrects and refunds lines on connections of its own, one at a time, at
// the moment another holds the same document, and two at once: afterwards the summary
// equals a recount from every line (SP_SF_CFPJ_REBUILD, rolled back), and the averages of
// every class over ranges that cut through the documents equal those of the full pass over
// the lines that the summary replaced (fixtures/prescription_average_full.sql).
#include "WorkloadFixture.h"
#include "support/BuildFolders.h"
#include "support/ConcurrentChange.h"

#include <QFile>
#include <gtest/gtest.h>
#include <random>
#include <thread>

using namespace wltest;

namespace {

// The summary by key: its rows of a key summed, the keys that sum to nothing left out, the
// documents of several days with their first and last day.
const char* const SummaryText =
    "SELECT COALESCE(string_agg(x, E'\\n' ORDER BY x), '') FROM ("
    " SELECT concat_ws('|', 'J', CZRQ00, FBBH00, KDKS00, KDYS00, XMBH00, sum(HJJE00)::numeric(20, 2), sum(MXTS00)) AS x"
    "   FROM SF_CFPJRJ GROUP BY CZRQ00, FBBH00, KDKS00, KDYS00, XMBH00 HAVING sum(MXTS00) <> 0 OR sum(HJJE00) <> 0"
    " UNION ALL"
    " SELECT concat_ws('|', 'C', CZRQ00, FBBH00, KDKS00, KDYS00, sum(CFS000), sum(DJS000))"
    "   FROM SF_CFPJRC GROUP BY CZRQ00, FBBH00, KDKS00, KDYS00 HAVING sum(CFS000) <> 0 OR sum(DJS000) <> 0"
    " UNION ALL"
    " SELECT concat_ws('|', 'K', DJH000, QSRQ00, JSRQ00) FROM SF_CFPJKR) t";

// The cashier's documents here: 700 … 711 of the patients 700 … 703 (700 and 701 insured,
// 702 an A-card patient, 703 self-paying), their refunds 800 … 811, and 720 … 722 of the
// cases of one moment.
void removeRows(DbSession& a)
{
    a.exec("DELETE FROM SF_FYMX00 WHERE DJH000 BETWEEN 700 AND 899");
    a.exec("DELETE FROM SF_BRFY00 WHERE DJH000 BETWEEN 700 AND 899");
    a.exec("DELETE FROM SF_BRZHXX WHERE BRID00 BETWEEN 700 AND 703");
    a.exec("DELETE FROM BM_BRXXB0 WHERE BRID00 BETWEEN 700 AND 703");
    a.exec("DELETE FROM BM_XMPJS0");
}

class PrescriptionSummary : public WorkloadDb {
protected:
    void SetUp() override
    {
        WorkloadDb::SetUp();
        removeRows(admin());
        admin().exec("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00) VALUES ('7', 'A卡') ON CONFLICT DO NOTHING");
        admin().exec("INSERT INTO BM_BRXXB0 (BRID00, BRXM00, FBBH00) VALUES (700, '钱一', '3'), (701, '孙二', '3'), "
                     "(702, '周三', '7'), (703, '吴四', '1')");
        admin().exec("INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, KYJE00) "
                     "SELECT g, 1, 100000, 100000 FROM generate_series(700, 703) g");
        today = admin().scalar("SELECT to_char(localtimestamp, 'YYYYMMDD')").toString();
        days = {admin().scalar("SELECT to_char(localtimestamp - interval '2 days', 'YYYYMMDD')").toString(),
                admin().scalar("SELECT to_char(localtimestamp - interval '1 day', 'YYYYMMDD')").toString(), today};
    }
    void TearDown() override
    {
        removeRows(admin());
        WorkloadDb::TearDown();
    }

    // The summary as the triggers left it, and as a recount from every line makes it.
    QString summary() { return admin().scalar(SummaryText).toString(); }
    QString recount()
    {
        TestSession s(QStringLiteral("summary_recount"));
        s.execWrite("SELECT SP_SF_CFPJ_REBUILD()");
        const QString out = s.scalar(SummaryText).toString();
        s.rollback();
        return out;
    }

    // Every class over every range of the three days: the averages' rows from the summary
    // against the full pass's, as "range class: rows".
    void expectTheAveragesOfTheFullPass()
    {
        TestSession session(QStringLiteral("summary_averages"), true);
        QFile f(SourceFolder() + QStringLiteral("/tests/reports/fixtures/prescription_average_full.sql"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        session.exec(QString::fromUtf8(f.readAll()));
        const auto rows = [&session](const QString& call, const QString& from, const QString& to, int cls) {
            DbResult r = session.exec({QStringLiteral("SELECT AD_ID0000, AS_YHMSG0 || AS_SYSMSG FROM ") + call + "(?, ?, ?)",
                                 {from, to, QString::number(cls)}});
            EXPECT_TRUE(r.next());
            EXPECT_EQ(r.text(1), QString());
            return session.scalar({"SELECT COALESCE(string_agg((to_jsonb(a) - 'id0000')::text, E'\\n' "
                             "ORDER BY KDKS00, KDYS00), '') FROM BM_XMPJS0 a WHERE ID0000 = ?",
                             {r.value(0)}})
                .toString();
        };
        int nonEmpty = 0;
        for (int first = 0; first < 3; ++first)
            for (int last = first; last < 3; ++last)
                for (int cls = 0; cls < 3; ++cls) {
                    const QString full = rows("pg_temp.SP_SF_XMYBPJS_FULL", days[first], days[last], cls);
                    EXPECT_EQ(s(rows("SP_SF_XMYBPJS_TJ0000", days[first], days[last], cls)), s(full))
                        << days[first].toStdString() << ".." << days[last].toStdString() << " class " << cls;
                    nonEmpty += full.count(u'\n') > 0 ? 1 : 0;
                }
        EXPECT_GT(nonEmpty, 0) << "the ranges held none of the cashier's lines";
    }
    QString today;
    QStringList days;
};

// One cashier: the writes of the charging programs on a connection of its own, each a
// transaction the caller commits or rolls back.
class Cashier {
public:
    Cashier(const QString& name, const QStringList& days) : w(name), days(days) {}

    // A document of the patient and its lines (department/doctor, item, amount), charged on
    // the day: the document first, or its lines first as a desk that numbers them first
    // writes them. Lines go onto a document that is already there.
    void charge(int doc, int patient, const QVariant& category, const QString& day, int lines, bool linesFirst)
    {
        QStringList values;
        QVariantList bound;
        for (int i = 0; i < lines; ++i) {
            const bool second = pick(3) == 0;
            const int item = pick(3);
            values << "(?::numeric, ?::int, ?::numeric, ?::text, ?::numeric, ?::numeric, ?::numeric, ?::bpchar)";
            bound << doc << i + 1 << (item == 0 ? 2001 : item == 1 ? 2002 : 9999999997LL)
                  << u(item == 0 ? "血常规" : item == 1 ? "CT" : "西药费") << 10 * (1 + pick(9)) << (second ? 102 : 101)
                  << (second ? 1002 : 1001) << day;
        }
        const SqlStatement addLines{
            "INSERT INTO SF_FYMX00 (DJH000, XH0000, XMBH00, XMMC00, HJJE00, KDKS00, KDYS00, CZRQ00) "
            "SELECT v.d, COALESCE((SELECT max(XH0000) FROM SF_FYMX00 WHERE DJH000 = v.d), 0) + v.x, v.i, v.m, v.j, v.k, v.y, v.r "
            "FROM (VALUES " + values.join(", ") + ") v(d, x, i, m, j, k, y, r)", bound};
        const SqlStatement addDocument{
            "INSERT INTO SF_BRFY00 (DJH000, BRID00, BRFB00, JFLBID, HJJE00, CZRQ00, JZDH00, CXDJH0) "
            "VALUES (?, ?, ?, 1, 0, ?, 0, 0) ON CONFLICT (DJH000) DO NOTHING",
            {doc, patient, category, day}};
        const SqlStatement total{"UPDATE SF_BRFY00 SET HJJE00 = (SELECT COALESCE(sum(HJJE00), 0) FROM SF_FYMX00 "
                                 "WHERE DJH000 = ?) WHERE DJH000 = ?",
                                 {doc, doc}};
        if (linesFirst) {
            w.exec(addLines);
            w.exec(addDocument);
        } else {
            w.exec(addDocument);
            w.exec(addLines);
        }
        w.exec(total);
    }
    // A line of the document approved for correction (SP_SF_BRTF00_REG000: the line
    // marked "C", a negated "F" line of today); a refusal of the routine writes nothing.
    void correct(int doc)
    {
        const QVariant line =
            w.scalar({"SELECT min(MXID00) FROM SF_FYMX00 WHERE DJH000 = ? AND CXBZ00 = 'Z' AND HJJE00 > 0", {doc}});
        if (line.isNull())
            return;
        w.exec({"UPDATE SF_FYMX00 SET SFYDJ0 = '1' WHERE MXID00 = ?", {line}});
        w.execWrite({"SELECT * FROM SP_SF_BRTF00_REG000(?, ?, '钱一', '男', 1001, '收款员', 101, '审核员', '多收')",
                {line, doc}});
    }
    // The refund of a document: a cancelling document of today with the negated lines.
    void refund(int doc, const QString& day)
    {
        if (w.scalar({"SELECT count(*) FROM SF_BRFY00 WHERE DJH000 IN (?, ?)", {doc, doc + 100}}).toInt() != 1)
            return;
        w.exec({"INSERT INTO SF_BRFY00 (DJH000, BRID00, BRFB00, JFLBID, HJJE00, CZRQ00, JZDH00, CXDJH0) "
                "SELECT DJH000 + 100, BRID00, BRFB00, JFLBID, -HJJE00, ?, 0, DJH000 FROM SF_BRFY00 WHERE DJH000 = ?",
                {day, doc}});
        w.exec({"INSERT INTO SF_FYMX00 (DJH000, XH0000, XMBH00, XMMC00, HJJE00, KDKS00, KDYS00, CZRQ00, CXBZ00) "
                "SELECT DJH000 + 100, XH0000, XMBH00, XMMC00, -HJJE00, KDKS00, KDYS00, ?, 'F' FROM SF_FYMX00 "
                "WHERE DJH000 = ? AND CXBZ00 = 'Z'",
                {day, doc}});
    }
    void op(int docs)
    {
        const int doc = 700 + pick(docs);
        const int patient = 700 + doc % 4;
        // Documents 700 and 701 name no category: their patients' counts.
        const QVariant category = doc % 12 < 2 ? QVariant() : QVariant(QString::number(doc % 4 < 2 ? 3 : doc % 4 == 2 ? 7 : 1));
        switch (pick(10)) {
        case 0:
        case 1:
        case 2:
            charge(doc, patient, category, days[pick(3)], 1 + pick(3), pick(2) == 0);
            break;
        case 3:
            correct(doc);
            break;
        case 4:
            refund(doc, days[2]);
            break;
        case 5:
            w.exec({"UPDATE SF_FYMX00 SET CZRQ00 = ? WHERE MXID00 = (SELECT min(MXID00) FROM SF_FYMX00 WHERE DJH000 = ?)",
                    {days[pick(3)], doc}});
            break;
        case 6:
            w.exec({"UPDATE SF_FYMX00 SET HJJE00 = HJJE00 - 15 WHERE DJH000 = ?", {doc}});
            break;
        case 7:
            w.exec({"DELETE FROM SF_FYMX00 WHERE MXID00 = (SELECT max(MXID00) FROM SF_FYMX00 WHERE DJH000 = ?)", {doc}});
            break;
        case 8:
            if (pick(2) == 0)
                w.exec({"UPDATE SF_BRFY00 SET BRFB00 = ? WHERE DJH000 = ?",
                        {pick(3) == 0 ? QVariant() : QVariant(QString::number(1 + 2 * pick(4))), doc}});
            else
                w.exec({"UPDATE BM_BRXXB0 SET FBBH00 = ? WHERE BRID00 = ?",
                        {QString::number(pick(2) == 0 ? 3 : 1), patient}});
            break;
        default:
            w.exec({"DELETE FROM SF_FYMX00 WHERE DJH000 = ?", {doc + 100 * pick(2)}});
            w.exec({"DELETE FROM SF_BRFY00 WHERE DJH000 = ?", {doc + 100 * pick(2)}});
            break;
        }
    }
    // transactions of one to three writes, one in five rolled back; a transaction that
    // gives up on a lock or is chosen as a deadlock's victim is rolled back as the
    // charging program rolls it back. The number committed.
    int run(int transactions, int docs, unsigned seed)
    {
        random.seed(seed);
        int committed = 0;
        for (int t = 0; t < transactions; ++t) {
            try {
                for (int n = 1 + pick(3); n > 0; --n)
                    op(docs);
                if (pick(5) == 0) {
                    w.rollback();
                } else {
                    w.commit();
                    ++committed;
                }
            } catch (const DbError& e) {
                w.rollback();
                failures << e.text();
            }
        }
        return committed;
    }

    TestSession w;
    QStringList failures;

private:
    int pick(int n) { return int(random() % unsigned(n)); }
    QStringList days;
    std::mt19937 random;
};

TEST_F(PrescriptionSummary, OneCashierWritesCorrectsAndRefunds)
{
    Cashier cashier(QStringLiteral("cashier_one"), days);
    EXPECT_GT(cashier.run(80, 12, 7), 40) << s(cashier.failures.join("\n"));
    EXPECT_NE(summary(), QString()) << "the cashier's lines left nothing in the summary";
    EXPECT_EQ(s(summary()), s(recount()));
    expectTheAveragesOfTheFullPass();

    // Merged, the summary still sums to the same; the averages read it the same.
    admin().exec({"SELECT SP_SF_CFPJ_HB(?, ?)", {days[0], days[2]}});
    EXPECT_EQ(admin().scalar({"SELECT count(*) FROM SF_CFPJRJ WHERE HBBZ00 = '0' AND CZRQ00 >= ?", {days[0]}}).toInt(), 0);
    EXPECT_EQ(s(summary()), s(recount()));
    expectTheAveragesOfTheFullPass();
}

TEST_F(PrescriptionSummary, TwoCashiersAtOnceOnTheSameDocuments)
{
    Cashier a(QStringLiteral("cashier_a"), days), b(QStringLiteral("cashier_b"), days);
    int committedA = 0, committedB = 0;
    std::thread other([&] { committedB = b.run(60, 6, 11); });
    committedA = a.run(60, 6, 13);
    other.join();
    EXPECT_GT(committedA + committedB, 60) << s(a.failures.join("\n")) << s(b.failures.join("\n"));
    EXPECT_EQ(s(summary()), s(recount()));
    expectTheAveragesOfTheFullPass();
}

// The moments where one cashier's write must wait for another's: the other's write is
// open when this one writes the same document, and commits as soon as this one waits.
struct Moment {
    const char* name;
    std::function<void(DbSession&, const QStringList&)> other;
    std::function<void(DbSession&, const QStringList&)> mine;
};

TEST_F(PrescriptionSummary, AWriteThatMeetsAnotherOnTheSameDocumentWaitsForIt)
{
    admin().exec({"INSERT INTO SF_BRFY00 (DJH000, BRID00, BRFB00, JFLBID, HJJE00, CZRQ00, JZDH00, CXDJH0) VALUES "
                  "(721, 700, 3, 1, 50, ?, 0, 0), (722, 701, NULL, 1, 40, ?, 0, 0)",
                  {days[0], days[1]}});
    admin().exec({"INSERT INTO SF_FYMX00 (DJH000, XH0000, XMBH00, XMMC00, HJJE00, KDKS00, KDYS00, CZRQ00, SFYDJ0) VALUES "
                  "(721, 1, 2001, '血常规', 20, 101, 1001, ?, '1'), (721, 2, 2002, 'CT', 30, 102, 1002, ?, '0'), "
                  "(722, 1, 2002, 'CT', 40, 101, 1001, ?, '0')",
                  {days[0], days[0], days[1]}});
    const std::vector<Moment> moments = {
        {"the document is written while another writes its first lines",
         [](DbSession& o, const QStringList& d) {
             o.exec({"INSERT INTO SF_FYMX00 (DJH000, XH0000, XMBH00, XMMC00, HJJE00, KDKS00, KDYS00, CZRQ00) VALUES "
                     "(720, 1, 2001, '血常规', 20, 101, 1001, ?)",
                     {d[2]}});
         },
         [](DbSession& m, const QStringList& d) {
             m.exec({"INSERT INTO SF_BRFY00 (DJH000, BRID00, BRFB00, JFLBID, HJJE00, CZRQ00, JZDH00, CXDJH0) VALUES "
                     "(720, 702, 7, 1, 20, ?, 0, 0)",
                     {d[2]}});
         }},
        {"a line is refunded while its correction is approved",
         [](DbSession& o, const QStringList&) {
             o.execWrite("SELECT * FROM SP_SF_BRTF00_REG000((SELECT MXID00 FROM SF_FYMX00 WHERE DJH000 = 721 AND XH0000 = 1), "
                    "721, '钱一', '男', 1001, '收款员', 101, '审核员', '多收')");
         },
         [](DbSession& m, const QStringList& d) {
             m.exec({"INSERT INTO SF_FYMX00 (DJH000, XH0000, XMBH00, XMMC00, HJJE00, KDKS00, KDYS00, CZRQ00, CXBZ00) "
                     "VALUES (721, 9, 2002, 'CT', -30, 102, 1002, ?, 'F')",
                     {d[2]}});
         }},
        {"a document without a category is charged while its patient's changes",
         [](DbSession& o, const QStringList&) { o.exec("UPDATE BM_BRXXB0 SET FBBH00 = '1' WHERE BRID00 = 701"); },
         [](DbSession& m, const QStringList& d) {
             m.exec({"INSERT INTO SF_FYMX00 (DJH000, XH0000, XMBH00, XMMC00, HJJE00, KDKS00, KDYS00, CZRQ00) VALUES "
                     "(722, 2, 9999999997, '西药费', 15, 101, 1001, ?)",
                     {d[2]}});
         }},
        {"a document's lines change while the document moves to another category",
         [](DbSession& o, const QStringList&) { o.exec("UPDATE SF_BRFY00 SET BRFB00 = 7 WHERE DJH000 = 721"); },
         [](DbSession& m, const QStringList&) { m.exec("UPDATE SF_FYMX00 SET HJJE00 = HJJE00 + 1 WHERE DJH000 = 721"); }},
    };
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.name);
        TConcurrentChange change(QStringLiteral("summary_other"));
        change.Begin([&](DbSession& o) { moment.other(o, days); });
        TestSession mine(QStringLiteral("summary_mine"));
        EXPECT_TRUE(change.Run([&] {
            moment.mine(mine, days);
            mine.commit();
        })) << "the write did not wait for the other's";
        EXPECT_EQ(s(summary()), s(recount()));
    }
    expectTheAveragesOfTheFullPass();
}

}  // namespace
