// Keystroke-to-hint-list time of the lookup edit on a hospital-sized drug dictionary.
//
// Fills BM_YD0000 with generated drugs (numbers from 10,000,001 up; earlier generated
// rows are replaced), ANALYZEs, then runs the lookup edit's own hint statement for every
// search field and match mode over the keystroke prefixes of sampled drugs, and prints
// the median and 95th percentile per keystroke. Budget: 50 ms at the 95th percentile.
//
// Connection: --host DIR_OR_HOST --port N --db NAME --user U --password P, each
// defaulting to PGHOST, PGPORT, PGDATABASE, PGUSER, PGPASSWORD. Other options:
// --rows N (100000), --samples N drugs whose prefixes are typed (40), --order FIELD (an
// OrderField such as PXH000), --keep
// (leaves the generated rows). bench/run-lookup-bench runs it on a throwaway cluster.
#include "widgets/InputEditBDE.h"
#include "BenchArgs.h"
#include "core/DbSession.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

namespace {

// Characters of real drug names, so that the pinyin and wubi initials spread as in a
// real dictionary.
const char* const kChars =
    "阿莫西林头孢克肟分散片胶囊颗粒注射液氯化钠葡萄糖维生素甲硝唑布洛芬对乙酰氨基酚奥美拉唑复方丹参滴丸"
    "黄芪当归白术甘草茯苓山楂板蓝根感冒清热连花瘟六味地黄藿香正气水硝苯平缬沙坦托尔他汀钙司匹肠溶吡格雷"
    "多潘立酮蒙脱石散二甲双胍卡波糖塞米松磷酸左氧氟星奇霉素溴索口服溶液定替利嗪贝缓释控盐赖诺普卡托维"
    "红霉青链庆大霉菌唑酮醇胺脂肪乳剂软膏滴眼喷雾吸入粉针冻干人血白蛋免疫球蛋白";

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    DbConnectParams p = benchConnection(a, QStringLiteral("lookup_bench"));
    const int rows = benchArg(a, QStringLiteral("--rows"), "MZYS_BENCH_ROWS", QStringLiteral("100000")).toInt();
    const int samples = benchArg(a, QStringLiteral("--samples"), "MZYS_BENCH_SAMPLES", QStringLiteral("40")).toInt();
    const QString orderField = benchArg(a, QStringLiteral("--order"), "MZYS_BENCH_ORDER");
    const bool keep = a.contains(QStringLiteral("--keep"));

    DbSession db(QStringLiteral("lookup_bench"), true);
    try {
        db.open(p);
        std::printf("filling BM_YD0000 with %d generated drugs ...\n", rows);
        std::fflush(stdout);
        QElapsedTimer fill;
        fill.start();
        db.exec(QStringLiteral("delete from BM_YD0000 where YPNM00 > 10000000"));
        db.exec(QStringLiteral("select setseed(0.42)"));
        db.exec(QStringLiteral(
                    "insert into BM_YD0000 (YPNM00, YPBM00, YPMC00, YPGG00, LBBH00, PXH000, PYSM00, WBSM00) "
                    "select 10000000 + g, lpad(g::text, 6, '0'), n.name, '10mg*' || (g % 50 + 1) || '片', "
                    "(g % 3)::text, g % 997, SF_YJ_GETPYSM(n.name), SF_YJ_GETWBSM(n.name) "
                    "from generate_series(1, ?) g, lateral (select string_agg(substr(?, "
                    "1 + floor(random() * char_length(?))::int, 1), '') as name "
                    "from generate_series(1, 2 + (g % 6) + 0 * g)) n"),
                {rows, QString::fromUtf8(kChars), QString::fromUtf8(kChars)});
        db.exec(QStringLiteral("analyze BM_YD0000"));
        std::printf("filled in %.1f s\n", double(fill.elapsed()) / 1000.0);

        // The drugs whose names the user types, key by key.
        QList<QStringList> picked;
        DbResult q = db.exec(QStringLiteral("select YPBM00, YPMC00, PYSM00, WBSM00 from BM_YD0000 "
                                             "where YPNM00 > 10000000 order by md5(YPNM00::text) limit ?"),
                              {samples});
        while (q.next())
            picked << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                  q.value(3).toString()};

        LookupRequest r;
        r.option.TableName = QStringLiteral("BM_YD0000");
        r.option.FieldNumber = 5;
        r.option.FieldList = QStringList{
            QStringLiteral("YPMC00"), QStringLiteral("名称"), QStringLiteral("200"), QStringLiteral("是"),
            QStringLiteral("YPGG00"), QStringLiteral("规格"), QStringLiteral("100"), QStringLiteral("是"),
            QStringLiteral("YPBM00"), QStringLiteral("编码"), QStringLiteral("80"),  QStringLiteral("是"),
            QStringLiteral("PYSM00"), QStringLiteral("拼音"), QStringLiteral("80"),  QStringLiteral("是"),
            QStringLiteral("YPNM00"), QStringLiteral("内码"), QStringLiteral("0"),   QStringLiteral("否")};
        r.option.InputFieldBM = QStringLiteral("YPBM00");
        r.option.InputFieldMC = QStringLiteral("YPMC00");
        r.option.InputFieldPYM = QStringLiteral("PYSM00");
        r.option.InputFieldWBM = QStringLiteral("WBSM00");
        r.orderField = orderField;

        const char* fieldNames[] = {"编码 svBM", "名称 svMC", "拼音 svPYM", "五笔 svWBM", "所有 svALL"};
        const char* modeNames[] = {"向后 pvXHPP", "前后 pvQHPP", "完全 pvWQPP"};
        std::printf("\n%-12s %-13s %8s %10s %10s %10s\n", "field", "mode", "keys", "median ms", "p95 ms",
                    "max ms");
        double worst = 0;
        for (int f = svBM; f <= svALL; ++f) {
            for (int m = pvXHPP; m <= pvWQPP; ++m) {
                r.field = TSRMValue(f);
                r.mode = TPPFXValue(m);
                // Every prefix the user passes through while typing the sampled values.
                QStringList typed;
                for (const QStringList& d : picked) {
                    const QString& v = f == svBM ? d[0] : f == svMC ? d[1] : f == svWBM ? d[3] : d[2];
                    for (int n = 1; n <= std::min<int>(int(v.size()), 6); ++n)
                        typed << v.left(n);
                }
                std::vector<double> ms;
                for (const QString& t : typed) {
                    const LookupStatement st = BuildHintStatement(r, t);
                    QElapsedTimer t0;
                    t0.start();
                    const LookupRows got = RunLookupStatement(db, st);
                    (void)got;
                    ms.push_back(double(t0.nsecsElapsed()) / 1e6);
                }
                const double p95 = percentile(ms, 0.95);
                worst = std::max(worst, p95);
                std::printf("%-14s %-15s %6zu %10.2f %10.2f %10.2f\n", fieldNames[f], modeNames[m], ms.size(),
                            percentile(ms, 0.5), p95, ms.empty() ? 0.0 : *std::max_element(ms.begin(), ms.end()));
                std::fflush(stdout);
            }
        }
        std::printf("\nworst 95th percentile: %.2f ms (budget 50 ms): %s\n", worst, worst < 50 ? "OK" : "OVER");
        if (!keep)
            db.exec(QStringLiteral("delete from BM_YD0000 where YPNM00 > 10000000"));
        return worst < 50 ? 0 : 2;
    } catch (const DbError& e) {
        std::fprintf(stderr, "database error: %s\n", e.what());
        return 1;
    }
}
