// Keystroke-to-hint-list time of the lookup edit on a hospital-sized drug dictionary and
// disease dictionary: from the key delivered to the lookup edit the program uses
// (TInputEditBDE and its hint window) to the hint list painted with the rows of that key.
//
// Fills BM_YD0000 with generated drugs (numbers from 10,000,001 up) and XT_ICD900 with
// generated diagnoses (XTBZ00 "B"); earlier generated rows are replaced. ANALYZEs, then
// types every search field and match mode over the keystroke prefixes of sampled rows into
// a lookup edit configured as the windows configure theirs: the drugs as the prescription
// pages search BM_YD0000, the diagnoses as the encounter's diagnosis edit searches
// vw_ys_jbzdzd with its owner condition. The first character goes to the edit, whose key
// release opens the hint window; every later one to the hint window's input line, as a
// user goes on typing there (a name's Chinese characters as the input method commits
// them). The clock starts before the key press and stops when the pass of the event loop
// that painted the hint list's rows has ended (a paint of the list's viewport; offscreen
// the paint goes to an image). Printed per mode: the median, 95th percentile and largest
// of those times, and beside them the 95th percentile of the lookup's statements alone
// (built and run as the edit runs them, after the keystroke) and how their parts went.
// Budget: 5 ms at the 95th percentile in every mode. The machine's load (/proc/loadavg)
// is printed beside each dictionary's figures: on a machine busy with other work part of
// every time is the wait for a processor.
//
// Connection: --host DIR_OR_HOST --port N --db NAME --user U --password P, each
// defaulting to PGHOST, PGPORT, PGDATABASE, PGUSER, PGPASSWORD. Other options:
// --rows N drugs (100000), --diseases N (30000), --samples N rows whose prefixes are typed
// (40), --order FIELD (an OrderField such as PXH000 for the drugs), --keep (leaves the
// generated rows), --no-fill (times the rows a run with --keep left), --explain-over MS
// (prints the plans, with their buffers, of every keystroke slower than MS), --field N and
// --mode N (times only that search field, 0 code to 4 all, or match mode, 0 prefix, 1
// anywhere, 2 in order), --repeat N (each keystroke is typed N times and counts its
// fastest: on a machine busy with other work this leaves out most waits for a processor,
// which are not the lookup's; the plain run counts them), --pause MS (waits MS before each
// keystroke, untimed, as a typist's hand does between keys: the program and its server
// process then sleep between keys as they do in use, instead of running back to back).
// bench/run-lookup-bench runs it on a throwaway cluster.
#include "widgets/InputEditBDE.h"
#include "BenchArgs.h"
#include "db/DbSession.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QInputMethodEvent>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <QVBoxLayout>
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

// The offscreen platform says at every show of the hint window that it cannot raise it or
// grab the keyboard; a screen's platform does both, so the words (and their writing) are
// no part of the keystroke's time there.
void quietOffscreenNotes(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.startsWith(QLatin1String("This plugin does not support")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(u' ', 0, 2);
}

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
int g_repeat = 1;          // --repeat N: each keystroke's best of N
int g_pauseMs = 0;         // --pause MS: the wait before each keystroke

// The plan of the statement a keystroke runs, as the runner runs it: planned for the
// typed text, or, for a statement the server plans once for any values, that plan (a
// statement prepared by name for the moment, its plan made for any values).
void explainKeystroke(DbSession& db, const LookupStatement& st, const QString& typed, double ms)
{
    const SqlStatement run = st.parts.isEmpty() ? SqlStatement(st.sql, st.values) : LookupPartsStatement(st, st.rowLimit);
    std::printf("---- %s (%.2f ms%s)\n%s\n", qPrintable(typed), ms, run.planForAnyValues ? ", one plan for any text" : "",
                qPrintable(run.sql));
    if (!run.planForAnyValues) {
        DbResult q = db.exec({QStringLiteral("explain (analyze, buffers, costs off) ") + run.sql, run.values});
        while (q.next())
            std::printf("    %s\n", qPrintable(q.value(0).toString()));
        return;
    }
    QString numbered;
    QStringList args;
    for (QChar c : run.sql) {
        if (c == u'?') {
            args << QStringLiteral("?");
            numbered += u'$' + QString::number(args.size());
        } else {
            numbered += c;
        }
    }
    db.exec(QStringLiteral("prepare lookup_bench_explain as ") + numbered);
    // EXECUTE takes no parameters of its own: the values go in as literals of the types the
    // server gave the parameters, each quoted by the server.
    DbResult types = db.exec(QStringLiteral("select unnest(parameter_types)::text from pg_prepared_statements "
                                            "where name = 'lookup_bench_explain'"));
    for (int i = 0; types.next() && i < args.size(); ++i)
        args[i] = db.scalar({QStringLiteral("select quote_literal(CAST(? AS ") + types.value(0).toString() +
                                 QStringLiteral(")) || '::") + types.value(0).toString() + u'\'',
                             {run.values.value(i)}})
                      .toString();
    db.exec(QStringLiteral("set plan_cache_mode = force_generic_plan"));
    DbResult q = db.exec(QStringLiteral("explain (analyze, buffers, costs off) execute lookup_bench_explain(") +
                         args.join(u',') + u')');
    while (q.next())
        std::printf("    %s\n", qPrintable(q.value(0).toString()));
    db.exec(QStringLiteral("reset plan_cache_mode"));
    db.exec(QStringLiteral("deallocate lookup_bench_explain"));
}

// Tells when the hint list's rows were painted.
class PaintWatch : public QObject {
public:
    bool painted = false;
    QObject* target = nullptr;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && o == target)
            painted = true;
        return QObject::eventFilter(o, e);
    }
};

// Types into a lookup edit as a user does and times each keystroke to the painted list.
class Typist {
public:
    explicit Typist(TInputEditBDE* edit) : m_edit(edit), m_hint(edit->hintWindow())
    {
        m_hint->HintGrid()->viewport()->installEventFilter(&m_watch);
        m_watch.target = m_hint->HintGrid()->viewport();
    }

    // Types the n-th character of text (from 1) and returns the milliseconds from its key
    // to the painted list, or a negative number when no list was painted within 200 ms.
    double keystroke(const QString& text, int n, bool byName)
    {
        const QChar c = text.at(n - 1);
        // Untimed: the state just before the key, the first n-1 characters typed.
        const bool intoEdit = n == 1 && !byName;
        if (intoEdit) {
            m_hint->hide();
            m_edit->clear();
            m_edit->setFocus();
        } else {
            if (!m_hint->isVisible()) {
                m_edit->OpenHintFor(QString());
                settle();
            }
            m_hint->setInputText(text.left(n - 1));
            m_hint->SearchEdit()->setCursorPosition(int(n - 1));
        }
        settle();
        if (g_pauseMs > 0)
            QThread::msleep(g_pauseMs);
        m_watch.painted = false;
        QElapsedTimer clock;
        clock.start();
        if (byName) {
            // A Chinese character comes from the input method, committed to the line.
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QApplication::sendEvent(m_hint->SearchEdit(), &commit);
        } else {
            const char key = char(c.toLatin1());
            QWidget* to = intoEdit ? static_cast<QWidget*>(m_edit) : m_hint->SearchEdit();
            QTest::keyPress(to, key);
            // The edit opens its list when the key goes up.
            if (intoEdit)
                QTest::keyRelease(to, key);
        }
        // Each pass of the event loop ends with the paint it did: the first that painted the
        // list's rows stops the clock.
        while (!m_watch.painted && clock.elapsed() < 200)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (!byName && !intoEdit)
            QTest::keyRelease(m_hint->SearchEdit(), char(c.toLatin1()));
        return m_watch.painted ? ms : -ms;
    }

    TInputEditBDE* edit() const { return m_edit; }
    TfrmdisplayinputBDE* hint() const { return m_hint; }

private:
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }

    TInputEditBDE* m_edit;
    TfrmdisplayinputBDE* m_hint;
    PaintWatch m_watch;
};

double timeLookup(DbSession& db, const char* title, Typist& typist, const QList<QStringList>& picked)
{
    const char* fieldNames[] = {"编码 svBM", "名称 svMC", "拼音 svPYM", "五笔 svWBM", "所有 svALL"};
    const char* modeNames[] = {"向后 pvXHPP", "前后 pvQHPP", "完全 pvWQPP"};
    TInputEditBDE* edit = typist.edit();
    std::printf("\n%s, pause before each key %d ms (untimed), best of %d, load %s\n%-12s %-13s %6s %10s %10s %10s %10s   %s\n", title, g_pauseMs, g_repeat, qPrintable(loadAverage()), "field",
                "mode", "keys", "median ms", "p95 ms", "max ms", "stmt p95", "parts: probed/asked");
    double worst = 0;
    for (int f = svBM; f <= svALL; ++f) {
        for (int m = pvXHPP; m <= pvWQPP; ++m) {
            if ((g_onlyField >= 0 && f != g_onlyField) || (g_onlyMode >= 0 && m != g_onlyMode))
                continue;
            edit->InputFieldIndex = TSRMValue(f);
            edit->PPFX = TPPFXValue(m);
            const bool byName = f == svMC;
            std::vector<double> ms, statementMs;
            int probed = 0, asked = 0, unpainted = 0;
            // Every prefix the user passes through while typing the sampled values.
            for (const QStringList& d : picked) {
                const QString& v = f == svBM ? d[0] : f == svMC ? d[1] : f == svWBM ? d[3] : d[2];
                for (int n = 1; n <= std::min<int>(int(v.size()), 6); ++n) {
                    double best = 0;
                    for (int rep = 0; rep < g_repeat; ++rep) {
                        const double took = typist.keystroke(v, n, byName);
                        if (took < 0)
                            ++unpainted;
                        best = rep == 0 ? std::abs(took) : std::min(best, std::abs(took));
                    }
                    ms.push_back(best);
                    // The statements alone, as the edit built and ran them for this text.
                    const QString typed = v.left(n);
                    QElapsedTimer t0;
                    t0.start();
                    const LookupStatement st = BuildHintStatement(edit->request(), typed);
                    const LookupRows got = RunLookupStatement(db, st);
                    statementMs.push_back(double(t0.nsecsElapsed()) / 1e6);
                    probed += got.probeAnswered;
                    asked += got.asked;
                    if (g_explainOver > 0 && best > g_explainOver)
                        explainKeystroke(db, st, typed, best);
                }
            }
            const double p95 = percentile(ms, 0.95);
            worst = std::max(worst, p95);
            std::printf("%-14s %-15s %4zu %10.2f %10.2f %10.2f %10.2f   %d/%d%s\n", fieldNames[f], modeNames[m],
                        ms.size(), percentile(ms, 0.5), p95, ms.empty() ? 0.0 : *std::max_element(ms.begin(), ms.end()),
                        percentile(statementMs, 0.95), probed, asked,
                        unpainted ? qPrintable(QStringLiteral("  (%1 keys painted nothing)").arg(unpainted)) : "");
            std::fflush(stdout);
        }
    }
    typist.hint()->hide();
    std::printf("load %s\n", qPrintable(loadAverage()));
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietOffscreenNotes);
    QApplication app(argc, argv);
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
    g_pauseMs = std::max(0, benchArg(a, QStringLiteral("--pause"), nullptr, QStringLiteral("0")).toInt());
    g_onlyField = benchArg(a, QStringLiteral("--field"), nullptr, QStringLiteral("-1")).toInt();
    g_onlyMode = benchArg(a, QStringLiteral("--mode"), nullptr, QStringLiteral("-1")).toInt();
    g_explainOver = benchArg(a, QStringLiteral("--explain-over"), nullptr, QStringLiteral("0")).toDouble();
    const double budget = 5;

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

        // The window the lookup edits sit in, as a page holds them.
        QWidget window;
        window.resize(600, 200);
        auto* layout = new QVBoxLayout(&window);

        // The drugs, as the prescription pages search them.
        auto* drugs = new TInputEditBDE(&window);
        drugs->setObjectName(QStringLiteral("edtYPMC"));
        TQueryOption drugOption;
        drugOption.TableName = QStringLiteral("BM_YD0000");
        drugOption.FieldNumber = 5;
        drugOption.FieldList = QStringList{
            QStringLiteral("YPMC00"), QStringLiteral("名称"), QStringLiteral("200"), QStringLiteral("是"),
            QStringLiteral("YPGG00"), QStringLiteral("规格"), QStringLiteral("100"), QStringLiteral("是"),
            QStringLiteral("YPBM00"), QStringLiteral("编码"), QStringLiteral("80"),  QStringLiteral("是"),
            QStringLiteral("PYSM00"), QStringLiteral("拼音"), QStringLiteral("80"),  QStringLiteral("是"),
            QStringLiteral("YPNM00"), QStringLiteral("内码"), QStringLiteral("0"),   QStringLiteral("否")};
        drugOption.InputFieldBM = QStringLiteral("YPBM00");
        drugOption.InputFieldMC = QStringLiteral("YPMC00");
        drugOption.InputFieldPYM = QStringLiteral("PYSM00");
        drugOption.InputFieldWBM = QStringLiteral("WBSM00");
        drugs->setQueryOption(drugOption);
        drugs->OrderField = orderField;
        drugs->setSession(&db);

        // The diagnoses, as the encounter's western diagnosis edit searches them: the
        // hospital-wide view with the owner condition of the doctor and department.
        auto* dx = new TInputEditBDE(&window);
        dx->setObjectName(QStringLiteral("edtZDMC"));
        TQueryOption dxOption;
        dxOption.TableName = QStringLiteral("vw_ys_jbzdzd");
        dxOption.FieldNumber = 4;
        dxOption.FieldList = QStringList{
            QStringLiteral("JBMC00"), QStringLiteral("疾病名称"), QStringLiteral("200"), QStringLiteral("是"),
            QStringLiteral("ICD900"), QStringLiteral("ICD码"),    QStringLiteral("80"),  QStringLiteral("是"),
            QStringLiteral("PYSM00"), QStringLiteral("拼音首码"), QStringLiteral("80"),  QStringLiteral("是"),
            QStringLiteral("SFCRB0"), QStringLiteral("传染病"),   QStringLiteral("0"),   QStringLiteral("否")};
        dxOption.ColorFieldName = QStringLiteral("COLOUR");
        dxOption.FilterStr = QStringLiteral("(cjr000=? or cjks00=? or yxfw00='2')");
        dxOption.FilterValues = {1001, 101};
        dxOption.InputFieldBM = QStringLiteral("ICD900");
        dxOption.InputFieldMC = QStringLiteral("JBMC00");
        dxOption.InputFieldPYM = QStringLiteral("PYSM00");
        dxOption.InputFieldWBM = QStringLiteral("WBSM00");
        dx->setQueryOption(dxOption);
        dx->setSession(&db);

        layout->addWidget(drugs);
        layout->addWidget(dx);
        window.show();
        QCoreApplication::processEvents();

        const QList<QStringList> pickedDrugs =
            sample(db,
                   QStringLiteral("select YPBM00, YPMC00, PYSM00, WBSM00 from BM_YD0000 "
                                  "where YPNM00 > 10000000 order by md5(YPNM00::text) limit ?"),
                   samples);
        // Rows the owner condition shows, so that every prefix typed lists a row.
        const QList<QStringList> pickedDiseases =
            sample(db,
                   QStringLiteral("select ICD900, JBMC00, PYSM00, WBSM00 from vw_ys_jbzdzd "
                                  "where ICD900 in (select ICD900 from XT_ICD900 where XTBZ00 = 'B') "
                                  "and (cjr000=1001 or cjks00=101 or yxfw00='2') order by md5(ICD900) limit ?"),
                   samples);
        Typist drugTypist(drugs);
        Typist dxTypist(dx);
        // The first list of an edit builds its window and loads the fonts: once a program run.
        for (auto [t, picked] : {std::pair{&drugTypist, &pickedDrugs}, std::pair{&dxTypist, &pickedDiseases}}) {
            if (picked->isEmpty())
                continue;
            t->edit()->InputFieldIndex = svPYM;
            for (int n = 1; n <= std::min<int>(3, int(picked->first()[2].size())); ++n)
                t->keystroke(picked->first()[2], n, false);
            t->edit()->InputFieldIndex = svMC;
            t->keystroke(picked->first()[1], 1, true);
            t->hint()->hide();
        }
        const double worstDrugs = timeLookup(db, "drugs (BM_YD0000)", drugTypist, pickedDrugs);
        const double worstDiseases = timeLookup(db, "diagnoses (vw_ys_jbzdzd)", dxTypist, pickedDiseases);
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
