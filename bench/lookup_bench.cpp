// Keystroke-to-hint-list time of the lookup edit on a hospital-sized drug dictionary and
// disease dictionary.
//
// Fills BM_YD0000 with generated drugs (numbers from 10,000,001 up) and XT_ICD900 with
// generated diagnoses (XTBZ00 "B"); earlier generated rows are replaced. ANALYZEs, then
// runs the lookup edit's own hint statement (as the edit builds and runs it, with the
// dictionary's search tags) for every search field and match mode over the keystroke
// prefixes of sampled rows, and prints the median and 95th percentile per keystroke:
// the drugs searched as the prescription pages search BM_YD0000, the diagnoses as the
// encounter's diagnosis edit searches vw_ys_jbzdzd with its owner condition. Budget:
// 10 ms at the 95th percentile in every mode.
//
// Connection: --host DIR_OR_HOST --port N --db NAME --user U --password P, each
// defaulting to PGHOST, PGPORT, PGDATABASE, PGUSER, PGPASSWORD. Other options:
// --rows N drugs (100000), --diseases N (30000), --samples N rows whose prefixes are typed
// (40), --order FIELD (an OrderField such as PXH000 for the drugs), --keep (leaves the
// generated rows), --no-fill (times the rows a run with --keep left), --explain-over MS
// (prints the plans of every keystroke slower than MS), --field N and --mode N (times only
// that search field, 0 code to 4 all, or match mode, 0 prefix, 1 anywhere, 2 in order),
// --repeat N (each keystroke runs N times and counts its fastest: on a machine busy with
// other work this leaves out the waits for a processor, which are not the lookup's).
// bench/run-lookup-bench runs it on a throwaway cluster.
#include "widgets/InputEditBDE.h"
#include "BenchArgs.h"
#include "db/DbSession.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

namespace {

// Characters of real drug names, so that the pinyin and wubi initials spread as in a
// real dictionary.
const char* const kDrugChars =
    "阿莫西林头孢克肟分散片胶囊颗粒注射液氯化钠葡萄糖维生素甲硝唑布洛芬对乙酰氨基酚奥美拉唑复方丹参滴丸"
    "黄芪当归白术甘草茯苓山楂板蓝根感冒清热连花瘟六味地黄藿香正气水硝苯平缬沙坦托尔他汀钙司匹肠溶吡格雷"
    "多潘立酮蒙脱石散二甲双胍卡波糖塞米松磷酸左氧氟星奇霉素溴索口服溶液定替利嗪贝缓释控盐赖诺普卡托维"
    "红霉青链庆大霉菌唑酮醇胺脂肪乳剂软膏滴眼喷雾吸入粉针冻干人血白蛋免疫球蛋白";
// Characters of real diagnoses.
const char* const kDiseaseChars =
    "急慢性上呼吸道感染支气管炎肺炎哮喘高血压糖尿病冠状动脉粥样硬化心脏病胃炎溃疡十二指肠结石胆囊肾功能"
    "不全衰竭甲状腺亢进减退贫血血小板减少脑梗死出血偏头痛失眠抑郁焦虑颈椎腰间盘突出关节骨质疏松湿疹皮炎"
    "荨麻疹银屑病带状疱疹结膜角膜白内障青光眼中耳鼻窦咽喉扁桃体龋齿牙周口腔前列腺增生尿路宫颈盆腔乳腺"
    "妊娠流产早产新生儿黄疸腹泻便秘痔疮疝气扭伤骨折挫伤烧伤中毒过敏休克发热咳嗽头晕乏力水肿";

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

// Times every search field and match mode of one lookup over the typed prefixes of the
// sampled rows (code, name, pinyin, wubi); returns the worst 95th percentile.
double g_explainOver = 0;  // --explain-over MS: the plans of keystrokes slower than that
int g_onlyField = -1;      // --field N: only that search field (0 code … 4 all)
int g_onlyMode = -1;       // --mode N: only that match mode (0 prefix, 1 anywhere, 2 in order)
int g_repeat = 1;          // --repeat N: each keystroke's best of N runs

// The plans of every statement a keystroke runs, as the runner would run them.
void explainKeystroke(DbSession& db, const LookupStatement& st, const QString& typed)
{
    QList<QPair<QString, QVariantList>> statements;
    if (st.parts.isEmpty())
        statements << qMakePair(st.sql, st.values);
    for (const LookupPart& p : st.parts) {
        if (!p.probeSql.isEmpty())
            statements << qMakePair(p.probeSql, p.probeValues + QVariantList{st.rowLimit});
        statements << qMakePair(p.sql, p.values + QVariantList{st.rowLimit});
    }
    std::printf("---- %s\n", qPrintable(typed));
    for (const auto& [sql, values] : statements) {
        std::printf("%s\n", qPrintable(sql));
        DbResult q = db.exec({QStringLiteral("explain (analyze, costs off) ") + sql, values});
        while (q.next())
            std::printf("    %s\n", qPrintable(q.value(0).toString()));
    }
}

double timeLookup(DbSession& db, const char* title, LookupRequest r, const QList<QStringList>& picked)
{
    const char* fieldNames[] = {"编码 svBM", "名称 svMC", "拼音 svPYM", "五笔 svWBM", "所有 svALL"};
    const char* modeNames[] = {"向后 pvXHPP", "前后 pvQHPP", "完全 pvWQPP"};
    std::printf("\n%s\n%-12s %-13s %8s %10s %10s %10s   %s\n", title, "field", "mode", "keys", "median ms", "p95 ms",
                "max ms", "parts: probed/read on/asked");
    double worst = 0;
    for (int f = svBM; f <= svALL; ++f) {
        for (int m = pvXHPP; m <= pvWQPP; ++m) {
            if ((g_onlyField >= 0 && f != g_onlyField) || (g_onlyMode >= 0 && m != g_onlyMode))
                continue;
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
            int probed = 0, readOn = 0, asked = 0;
            for (const QString& t : typed) {
                double best = 0;
                LookupStatement st;
                for (int rep = 0; rep < g_repeat; ++rep) {
                    QElapsedTimer t0;
                    t0.start();
                    st = BuildHintStatement(r, t);
                    const LookupRows got = RunLookupStatement(db, st);
                    const double took = double(t0.nsecsElapsed()) / 1e6;
                    best = rep == 0 ? took : std::min(best, took);
                    if (rep == 0) {
                        probed += got.probeAnswered;
                        readOn += got.continued;
                        asked += got.asked;
                    }
                }
                ms.push_back(best);
                if (g_explainOver > 0 && ms.back() > g_explainOver)
                    explainKeystroke(db, st, t);
            }
            const double p95 = percentile(ms, 0.95);
            worst = std::max(worst, p95);
            std::printf("%-14s %-15s %6zu %10.2f %10.2f %10.2f   %d/%d/%d\n", fieldNames[f], modeNames[m], ms.size(),
                        percentile(ms, 0.5), p95, ms.empty() ? 0.0 : *std::max_element(ms.begin(), ms.end()), probed,
                        readOn, asked);
            std::fflush(stdout);
        }
    }
    return worst;
}

QList<QStringList> sample(DbSession& db, const QString& sql, int samples)
{
    QList<QStringList> picked;
    DbResult q = db.exec({sql, {samples}});
    while (q.next())
        picked << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                              q.value(3).toString()};
    return picked;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    DbConnectParams p = benchConnection(a, QStringLiteral("lookup_bench"));
    const int rows = benchArg(a, QStringLiteral("--rows"), "MZYS_BENCH_ROWS", QStringLiteral("100000")).toInt();
    const int diseases =
        benchArg(a, QStringLiteral("--diseases"), "MZYS_BENCH_DISEASES", QStringLiteral("30000")).toInt();
    const int samples = benchArg(a, QStringLiteral("--samples"), "MZYS_BENCH_SAMPLES", QStringLiteral("40")).toInt();
    const QString orderField = benchArg(a, QStringLiteral("--order"), "MZYS_BENCH_ORDER");
    const bool keep = a.contains(QStringLiteral("--keep"));
    const bool refill = !a.contains(QStringLiteral("--no-fill"));
    g_repeat = std::max(1, benchArg(a, QStringLiteral("--repeat"), nullptr, QStringLiteral("1")).toInt());
    g_onlyField = benchArg(a, QStringLiteral("--field"), nullptr, QStringLiteral("-1")).toInt();
    g_onlyMode = benchArg(a, QStringLiteral("--mode"), nullptr, QStringLiteral("-1")).toInt();
    g_explainOver = benchArg(a, QStringLiteral("--explain-over"), nullptr, QStringLiteral("0")).toDouble();
    const double budget = 10;

    DbSession db(QStringLiteral("lookup_bench"), true);
    try {
        db.open(p);
        std::printf("filling BM_YD0000 with %d generated drugs and XT_ICD900 with %d diagnoses ...\n", rows, diseases);
        std::fflush(stdout);
        QElapsedTimer fill;
        fill.start();
        if (refill) {
        db.exec(QStringLiteral("delete from BM_YD0000 where YPNM00 > 10000000"));
        db.exec(QStringLiteral("delete from XT_ICD900 where XTBZ00 = 'B'"));
        db.exec(QStringLiteral("select setseed(0.42)"));
        db.exec({QStringLiteral(
                    "insert into BM_YD0000 (YPNM00, YPBM00, YPMC00, YPGG00, LBBH00, PXH000, PYSM00, WBSM00) "
                    "select 10000000 + g, lpad(g::text, 6, '0'), n.name, '10mg*' || (g % 50 + 1) || '片', "
                    "(g % 3)::text, g % 997, SF_YJ_GETPYSM(n.name), SF_YJ_GETWBSM(n.name) "
                    "from generate_series(1, ?) g, lateral (select string_agg(substr(?, "
                    "1 + floor(random() * char_length(?))::int, 1), '') as name "
                    "from generate_series(1, 2 + (g % 6) + 0 * g)) n"),
                {rows, QString::fromUtf8(kDrugChars), QString::fromUtf8(kDrugChars)}});
        // ICD-shaped codes: a letter, two digits, a dot and two more ("K29.53"), not
        // clashing with the dictionary's own four-character codes.
        db.exec({QStringLiteral(
                    "insert into XT_ICD900 (ICD900, JBMC00, PYSM00, WBSM00, SFCRB0, XTBZ00) "
                    "select c.code, n.name, left(SF_YJ_GETPYSM(n.name), 30), left(SF_YJ_GETWBSM(n.name), 30), "
                    "case when g % 50 = 0 then '1' else '0' end, 'B' "
                    "from generate_series(1, ?) g, "
                    "lateral (select chr(65 + g % 26) || lpad(((g / 26) % 100)::text, 2, '0') || '.' || "
                    "lpad((g / 2600)::text, 2, '0') as code) c, "
                    "lateral (select string_agg(substr(?, 1 + floor(random() * char_length(?))::int, 1), '') as name "
                    "from generate_series(1, 3 + (g % 7) + 0 * g)) n "
                    "on conflict (ICD900) do nothing"),
                {diseases, QString::fromUtf8(kDiseaseChars), QString::fromUtf8(kDiseaseChars)}});
        // As after any bulk load of a dictionary: the search tags into their indexes.
        db.exec(QStringLiteral("vacuum analyze BM_YD0000"));
        db.exec(QStringLiteral("vacuum analyze XT_ICD900"));
        }
        std::printf("filled in %.1f s\n", double(fill.elapsed()) / 1000.0);

        // The drugs, as the prescription pages search them.
        LookupRequest drugs;
        drugs.option.TableName = QStringLiteral("BM_YD0000");
        drugs.option.FieldNumber = 5;
        drugs.option.FieldList = QStringList{
            QStringLiteral("YPMC00"), QStringLiteral("名称"), QStringLiteral("200"), QStringLiteral("是"),
            QStringLiteral("YPGG00"), QStringLiteral("规格"), QStringLiteral("100"), QStringLiteral("是"),
            QStringLiteral("YPBM00"), QStringLiteral("编码"), QStringLiteral("80"),  QStringLiteral("是"),
            QStringLiteral("PYSM00"), QStringLiteral("拼音"), QStringLiteral("80"),  QStringLiteral("是"),
            QStringLiteral("YPNM00"), QStringLiteral("内码"), QStringLiteral("0"),   QStringLiteral("否")};
        drugs.option.InputFieldBM = QStringLiteral("YPBM00");
        drugs.option.InputFieldMC = QStringLiteral("YPMC00");
        drugs.option.InputFieldPYM = QStringLiteral("PYSM00");
        drugs.option.InputFieldWBM = QStringLiteral("WBSM00");
        drugs.orderField = orderField;
        drugs.taggedFields = LookupTaggedFields(db, drugs.option.TableName);

        // The diagnoses, as the encounter's western diagnosis edit searches them: the
        // hospital-wide view with the owner condition of the doctor and department.
        LookupRequest dx;
        dx.option.TableName = QStringLiteral("vw_ys_jbzdzd");
        dx.option.FieldNumber = 4;
        dx.option.FieldList = QStringList{
            QStringLiteral("JBMC00"), QStringLiteral("疾病名称"), QStringLiteral("200"), QStringLiteral("是"),
            QStringLiteral("ICD900"), QStringLiteral("ICD码"),    QStringLiteral("80"),  QStringLiteral("是"),
            QStringLiteral("PYSM00"), QStringLiteral("拼音首码"), QStringLiteral("80"),  QStringLiteral("是"),
            QStringLiteral("SFCRB0"), QStringLiteral("传染病"),   QStringLiteral("0"),   QStringLiteral("否")};
        dx.option.ColorFieldName = QStringLiteral("COLOUR");
        dx.option.FilterStr = QStringLiteral("(cjr000=? or cjks00=? or yxfw00='2')");
        dx.option.FilterValues = {1001, 101};
        dx.option.InputFieldBM = QStringLiteral("ICD900");
        dx.option.InputFieldMC = QStringLiteral("JBMC00");
        dx.option.InputFieldPYM = QStringLiteral("PYSM00");
        dx.option.InputFieldWBM = QStringLiteral("WBSM00");
        dx.taggedFields = LookupTaggedFields(db, dx.option.TableName);

        const QList<QStringList> pickedDrugs =
            sample(db,
                   QStringLiteral("select YPBM00, YPMC00, PYSM00, WBSM00 from BM_YD0000 "
                                  "where YPNM00 > 10000000 order by md5(YPNM00::text) limit ?"),
                   samples);
        const QList<QStringList> pickedDiseases =
            sample(db,
                   QStringLiteral("select ICD900, JBMC00, PYSM00, WBSM00 from XT_ICD900 "
                                  "where XTBZ00 = 'B' order by md5(ICD900) limit ?"),
                   samples);
        const double worstDrugs = timeLookup(db, "drugs (BM_YD0000)", drugs, pickedDrugs);
        const double worstDiseases = timeLookup(db, "diagnoses (vw_ys_jbzdzd)", dx, pickedDiseases);
        const double worst = std::max(worstDrugs, worstDiseases);
        std::printf("\nworst 95th percentile: drugs %.2f ms, diagnoses %.2f ms (budget %.0f ms): %s\n", worstDrugs,
                    worstDiseases, budget, worst < budget ? "OK" : "OVER");
        if (!keep) {
            db.exec(QStringLiteral("delete from BM_YD0000 where YPNM00 > 10000000"));
            db.exec(QStringLiteral("delete from XT_ICD900 where XTBZ00 = 'B'"));
        }
        return worst < budget ? 0 : 2;
    } catch (const DbError& e) {
        std::fprintf(stderr, "database error: %s\n", e.what());
        return 1;
    }
}
