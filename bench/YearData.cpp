/*
 * Fills a PostgreSQL database with a made-up year of hospital data: dictionaries, staff, patients,
 * then the visits of 365 days with the prescriptions, requests, payments and records that hang on
 * them. GenerateYear first creates hash functions in the session's temporary schema, then runs a
 * list of SQL scripts in order, each in its own unit of work, and at last gathers planner
 * statistics. Later scripts read the rows and temporary tables of earlier ones, so their order and
 * the single connection matter. Values are drawn from the seed and a row number, so equal seeds
 * and sizes repeat the same draws, while dates count back from the current day.
 */
#include "YearData.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "db/UnitOfWork.h"

#include <QRegularExpression>

#include <QElapsedTimer>

namespace {

// The hash helpers of the session: r(g, k, n) is a number 0 … n-1 drawn for row g and
// draw k under the seed; the name helpers build Chinese names from it. They live in
// pg_temp, so they vanish with the generator's connection.
QString Helpers(qint64 seed)
{
    // The seed is a number the program parsed, never text from input.
    const QString s = QString::number(seed);
    // Only the seed is filled in here: with seed 7, draw 41 hashes row g under 7041, so draw
    // numbers below 1000 keep apart from those of the next seed. The mask clears the sign bit,
    // since a negative hash would give a negative remainder. The same g and k give the same hash
    // wherever they are asked: a CASE testing draw 45 against 70 and then 95 tests one number, and
    // person(7, 900) names doctor 10007 alike in the staff table and on the visits. person uses
    // the four draws k to k + 3 and leaves out the third character one time in three.
    return QStringLiteral(R"SQL(
CREATE FUNCTION pg_temp.r(g bigint, k int, n bigint) RETURNS bigint LANGUAGE sql IMMUTABLE AS
$$ SELECT (hashint8extended(g, %1 * 1000 + k) & 9223372036854775807) % n $$;
CREATE FUNCTION pg_temp.pick(a text[], g bigint, k int) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT a[1 + pg_temp.r(g, k, array_length(a, 1))::int] $$;
CREATE FUNCTION pg_temp.person(g bigint, k int) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT pg_temp.pick('{王,李,张,刘,陈,杨,黄,赵,吴,周,徐,孙,马,朱,胡,郭,何,高,林,罗,郑,梁,谢,宋,唐,许,韩,冯,邓,曹}', g, k)
       || pg_temp.pick('{伟,芳,娜,秀,敏,静,丽,强,磊,军,洋,勇,艳,杰,娟,涛,明,超,霞,平,刚,桂,英,华,建,国,玉,兰,志,红}', g, k + 1)
       || CASE WHEN pg_temp.r(g, k + 2, 3) = 0 THEN ''
               ELSE pg_temp.pick('{文,辉,林,峰,婷,宇,晨,欣,浩,雪,鹏,飞,琳,瑶,俊,海,春,梅,亮,燕}', g, k + 3) END $$;
)SQL")
        .arg(s);
}

// The rows go into each table in the order a hospital writes them: day by day, each row at
// its event, and written once with the state it reaches that day (a prescription's total,
// a request charged and executed), never by a whole-table UPDATE afterwards, which would put
// every row's new version at the table's end in a join's order. Hence the ORDER BY on the
// INSERT … SELECTs, whose joins and groupings would otherwise write in hash or patient order.
// It matters to what the benchmarks measure: a report over a day or a month reads the pages
// of that range, and in a hospital's tables those lie together, so a month of prescriptions
// is a few thousand pages, not half the table.
const char* const Steps[][2] = {
    {"dictionaries", R"SQL(
INSERT INTO BM_BRFBB0 (FBBH00, FBMC00) VALUES ('1', '自费'), ('2', '公费'), ('3', '医保'), ('4', '农合'), ('11', '职工医保');
INSERT INTO IC_YBBRLB (FBBH00, YBLB00, YBMC00) VALUES ('3', '1', '职工医保'), ('3', '2', '居民医保'), ('11', '1', '职工医保'), ('11', '2', '居民医保');
INSERT INTO BM_GHLBB0 (LBBH00, LBMC00, GHDJ00, SFYX00) VALUES
    (1, '普通门诊', 1, 'Y'), (2, '专家门诊', 2, 'Y'), (3, '急诊', 1, 'Y'), (-99999, '预挂号', 1, 'Y');
INSERT INTO SF_GHLBFY (LBBH00, XMBH00, XMMC00, DJ0000, SL0000) VALUES
    (1, 1, '挂号费', 1, 1), (1, 2, '诊查费', 4, 1), (2, 1, '挂号费', 1, 1), (2, 3, '专家诊查费', 14, 1),
    (3, 1, '挂号费', 1, 1), (3, 4, '急诊诊查费', 6, 1);
INSERT INTO IC_KLDM00 (KLDH00, KLLB00, KHQZBH, KLWBMC, SYBZ00) VALUES
    ('SLE4442', '0', '', '院内IC卡', 1), ('CK', '0', '', '磁卡', 2),
    ('ALL', '0', '', '所有卡', 90), ('YY-ALL', '0', '', '所有院内卡', 91), ('YB-ALL', '1', '', '所有医保卡', 92);
INSERT INTO BM_TSBZB0 (YBZXLB, BH0000, MC0000, MLXZBZ, PXZD00)
SELECT c, 'TS' || lpad(i::text, 3, '0'),
       (ARRAY['高血压','糖尿病','冠心病','慢性肾病','慢阻肺','肝硬化','类风湿','帕金森','癫痫','精神分裂',
              '肺结核','恶性肿瘤','再障','血友病','系统性红斑狼疮'])[i], (i % 4)::text, i
  FROM unnest(ARRAY['A1','A2','B1']) c, generate_series(1, 15) i;
)SQL"},
    {"departments and doctors", R"SQL(
INSERT INTO BM_BMBM00 (BMBH00, BH0000, BMMC00, BMXZ00, FLAG00, CZBZ00, YYID00, PXXH00)
SELECT 1000 + d, lpad(d::text, 4, '0'),
       (ARRAY['内科','外科','儿科','妇科','产科','眼科','耳鼻喉科','口腔科','皮肤科','中医科',
              '骨科','泌尿外科','神经内科','心内科','消化内科','呼吸内科','内分泌科','肾内科','感染科','康复科'])[1 + (d - 1) % 20]
       || CASE WHEN d > 20 THEN '二' ELSE '' END,
       '1', '1', '0', CASE WHEN d > :departments - 4 THEN '100002' ELSE '100001' END, d
  FROM generate_series(1, :departments) d;
INSERT INTO BM_BMBM00 (BMBH00, BH0000, BMMC00, BMXZ00, FLAG00, CZBZ00, YYID00, PXXH00) VALUES
    (2001, '2001', '西药房', '2', '1', '0', '100001', 2001), (2002, '2002', '中药房', '3', '1', '0', '100001', 2002);
INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, CZBZ00, BMBH00, YGXZ00, MZCFLB, CFJB00)
SELECT 10000 + i, (10000 + i)::text, pg_temp.person(i, 900), '1', 1001 + (i - 1) / :perdept, '医生', '012', 3
  FROM generate_series(1, :departments * :perdept) i;
INSERT INTO BM_TYZD00 (ZDMC00, BH0000, MC0000, YXBZ00)
SELECT '科室特殊病种目录', (1000 + d)::text, 'TS' || lpad(i::text, 3, '0'), '1'
  FROM generate_series(1, 5) d, generate_series(1, 6) i;
)SQL"},
    {"patients", R"SQL(
INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, BRZY00, BRZJBH, FBBH00, YBLB00, YBZXLB, YBBRLB,
                       BRLX00, BRJTDZ, BRDH00, BRSZSF, BRSZS0, BRSZZ0, BRSZC0, BRSZQY, ZYZT00, SFXNH0, SFYDY0, YBSBK0)
SELECT g, 'BL' || lpad(g::text, 8, '0'), pg_temp.person(g, 1), CASE pg_temp.r(g, 4, 2) WHEN 0 THEN '男' ELSE '女' END,
       to_char(date '1930-01-01' + pg_temp.r(g, 5, 34000)::int, 'YYYYMMDD'),
       pg_temp.pick('{干部,工人,农民,学生,离退休,个体,教师,医生,职工,儿童,无}', g, 6),
       '3501' || lpad(pg_temp.r(g, 7, 100000000000000)::text, 14, '0'),
       f.fb, CASE WHEN f.fb IN ('3', '11') THEN (1 + pg_temp.r(g, 9, 2))::text END,
       CASE WHEN f.fb IN ('3', '11') THEN pg_temp.pick('{A1,A2,B1}', g, 10) ELSE '0' END,
       CASE WHEN f.fb IN ('3', '11') THEN '0' || (1 + pg_temp.r(g, 11, 3))::text END,
       CASE WHEN pg_temp.r(g, 12, 10) = 0 THEN '复诊' ELSE '初诊' END,
       pg_temp.pick('{鼓楼区,台江区,仓山区,晋安区,马尾区,长乐区,闽侯县,连江县}', g, 13) || (1 + pg_temp.r(g, 14, 300)) || '号',
       '13' || lpad(pg_temp.r(g, 15, 1000000000)::text, 9, '0'), '福建省', '福州市',
       pg_temp.pick('{城关镇,洪山镇,建新镇,新店镇,盖山镇}', g, 16), pg_temp.pick('{东村,西村,南村,北村,中心村}', g, 17),
       pg_temp.r(g, 18, 2)::text, CASE WHEN pg_temp.r(g, 19, 200) = 0 THEN '1' ELSE '0' END,
       CASE WHEN f.fb = '4' THEN 'Y' ELSE 'N' END, 'N', CASE WHEN pg_temp.r(g, 20, 10) = 0 THEN '1' ELSE '0' END
  FROM generate_series(1, :patients) g,
       LATERAL (SELECT CASE WHEN x < 65 THEN '1' WHEN x < 70 THEN '2' WHEN x < 90 THEN '3' WHEN x < 95 THEN '4'
                            ELSE '11' END AS fb
                  FROM (SELECT pg_temp.r(g, 8, 100) AS x) y) f;
)SQL"},
    {"accounts and cards", R"SQL(
INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, KYJE00, YBZHYE, TYJE00, SFDJ00)
SELECT g, 1, b, b - CASE WHEN pg_temp.r(g, 31, 5) = 0 THEN least(b, 20) ELSE 0 END, 0, 0, '0'
  FROM generate_series(1, :patients) g, LATERAL (SELECT pg_temp.r(g, 30, 100000) / 100.0 AS b) m
 WHERE pg_temp.r(g, 32, 10) < 7;
INSERT INTO IC_YHXX00 (ICKH00, ICKNBH, KMH000, KLDH00, BRID00, ZT0000)
SELECT CASE WHEN k < 30 THEN '1100001' || lpad(g::text, 7, '0') ELSE 'CK' || lpad(g::text, 8, '0') END,
       CASE WHEN k < 30 THEN '9100001' || lpad(g::text, 7, '0') ELSE 'CK' || lpad(g::text, 8, '0') END,
       lpad(g::text, 8, '0'), CASE WHEN k < 30 THEN 'SLE4442' ELSE 'CK' END, g,
       CASE WHEN pg_temp.r(g, 34, 30) = 0 THEN '2' ELSE '1' END
  FROM generate_series(1, :patients) g, LATERAL (SELECT pg_temp.r(g, 33, 100) AS k) c
 WHERE k < 40;
INSERT INTO SF_BRHMD0 (BRID00, HMDLB0, XTBZ00, YY0000, YXBZ00)
SELECT g, '1', 'SF', '欠费', '1' FROM generate_series(1, :patients) g WHERE pg_temp.r(g, 35, 1000) = 0;
)SQL"},
    {"schedules", R"SQL(
INSERT INTO SF_YSGHHB (GHHBID, GHKSBH, GHYSBH, GHLBBH, GHLBMC, GHMZSJ, GHQSSJ, GHJSSJ, PBLX00, GHXHS0, YYXHS0,
                       GHYGHS, GHYYHS, SFZJGH, TZBZ00, SFJZJH, GHHZCK, KSPBFZ)
SELECT (i::bigint) * 1000 + d, 1001 + (i - 1) / :perdept, 10000 + i, 1, '普通门诊',
       to_char(current_date - d, 'YYYYMMDD'), '00:00:00', '23:59:59', '0', 60, 10, 0, 0, '1', '0', '0', NULL, 0
  FROM generate_series(1, :departments * :perdept) i, generate_series(0, 364) d
 ORDER BY d DESC, i;
)SQL"},
    {"registrations", R"SQL(
INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, LBBH00, THBZ00, GHRQ00, GHSJ00, GHLB00, GHLBMC, GHKS00, JZKS00,
                       JZYS00, JZYSXM, GHY000, GHYXM0, CZYKS0, JZRQ00, JZSJ00, GHHBID, SFCZ00, GHJE00, ZFJE00, HZLBMC,
                       SFNLYD, SFZRZY, GHYXTS, BRBLH0, XM0000, XB0000, CSRQ00, FBMC00)
SELECT g, g::text, p.BRID00, CASE WHEN pg_temp.r(g, 41, 4) = 0 THEN '1' ELSE '0' END,
       CASE WHEN x.day > 0 AND pg_temp.r(g, 42, 50) = 0 THEN '0' WHEN x.day > 0 THEN '2' ELSE '1' END,
       to_char(current_date - x.day, 'YYYYMMDD'), to_char(time '07:30' + (g % 600) * interval '1 minute', 'HH24:MI:SS'),
       x.lb, CASE x.lb WHEN 1 THEN '普通门诊' WHEN 2 THEN '专家门诊' ELSE '急诊' END, x.dept, x.dept,
       x.doctor, CASE WHEN x.doctor > 0 THEN pg_temp.person(x.doctor - 10000, 900) END, 9001, '挂号员',
       x.dept, CASE WHEN x.day > 0 THEN to_char(current_date - x.day, 'YYYYMMDD') END,
       CASE WHEN x.day > 0 THEN '10:00:00' END,
       CASE WHEN x.doctor > 0 THEN (x.doctor - 10000)::bigint * 1000 + x.day END,
       pg_temp.r(g, 43, 2)::text, CASE x.lb WHEN 1 THEN 5 WHEN 2 THEN 15 ELSE 7 END,
       CASE x.lb WHEN 1 THEN 5 WHEN 2 THEN 15 ELSE 7 END, '普通', 'N', 'N', 1,
       p.BRBLH0, p.BRXM00, p.BRXB00, p.BRCSRQ, f.FBMC00
  FROM generate_series(1, :registrations) g
  CROSS JOIN LATERAL (
        SELECT (364 - ((g - 1) * 365 / :registrations))::int AS day,
               1001 + pg_temp.r(g, 44, :departments)::int AS dept,
               CASE WHEN pg_temp.r(g, 45, 100) < 70 THEN 1 WHEN pg_temp.r(g, 45, 100) < 95 THEN 2 ELSE 3 END AS lb,
               1 + pg_temp.r(g, 46, :patients) AS brid) y
  CROSS JOIN LATERAL (
        SELECT y.day, y.dept, y.lb,
               CASE WHEN pg_temp.r(g, 47, 10) = 0 THEN 0
                    ELSE 10001 + (y.dept - 1001) * :perdept + pg_temp.r(g, 48, :perdept)::int END AS doctor) x
  JOIN BM_BRXXB0 p ON p.BRID00 = y.brid
  LEFT JOIN BM_BRFBB0 f ON f.FBBH00 = p.FBBH00
 ORDER BY 1;
)SQL"},
    {"queue entries", R"SQL(
INSERT INTO SF_HZBR00 (ID0000, GHH000, GHID00, BRID00, JZKS00, JZKSMC, GHYS00, GHYSXM, JZYS00, PBLX00, YSPBID,
                       HZRQ00, HZSJ00, HZZT00, HZLB00, HZXH00, HZXHMC, DLXH00, BJBZ00, JHCS00, YZRQ00, YZSJ00,
                       ZJRQ00, ZJSJ00, CZY000)
SELECT r.GHID00, r.GHH000, r.GHID00, r.BRID00, r.JZKS00, d.BMMC00, r.JZYS00, r.JZYSXM, r.JZYS00,
       CASE WHEN r.JZYS00 = 0 THEN '1' ELSE '0' END, r.GHHBID, r.GHRQ00, r.GHSJ00,
       CASE r.THBZ00 WHEN '1' THEN '0' ELSE '3' END, 1, (r.GHID00 % 200) + 1,
       lpad(((r.GHID00 % 200) + 1)::text, 3, '0'), r.GHID00, '0', CASE r.THBZ00 WHEN '1' THEN 0 ELSE 1 END,
       r.JZRQ00, r.JZSJ00, r.JZRQ00, CASE WHEN r.JZRQ00 IS NOT NULL THEN '10:20:00' END, r.JZYS00
  FROM SF_BRXXB0 r
  LEFT JOIN BM_BMBM00 d ON d.BMBH00 = r.JZKS00
 ORDER BY r.GHID00;
SELECT setval('SQ_SF_HZBR00_ID0000', :registrations + 1);
SELECT setval('SQ_SF_BRXXB0_GHID00', :registrations + 1);
SELECT setval('SQ_SF_BRXXB0_GHH000', :registrations + 1);
)SQL"},
    {"drugs, usages and frequencies", R"SQL(
INSERT INTO BM_YPYF00 (YFID00, YPYFMC, PYSM00, WBSM00, YPYFBZ, TYBZ00) VALUES
    ('1', '口服', 'kf', 'kf', '1', '1'), ('2', '静脉滴注', 'jmdz', 'jmdz', '1', '1'), ('3', '肌肉注射', 'jrzs', 'jrzs', '1', '1'),
    ('4', '外用', 'wy', 'wy', '1', '1'), ('5', '含服', 'hf', 'hf', '1', '1'), ('6', '煎服', 'jf', 'jf', '2', '1');
INSERT INTO BM_PC0000 (PCID00, PCMC00, ZQCS00, ZQCD00, ZQDW00, BH0000, PYSM00, WBSM00, MZZYBZ, ORDER0) VALUES
    ('QD', '每日一次', 1, 1, '天', 'QD', 'mryc', 'mryc', '0', 1), ('BID', '每日两次', 2, 1, '天', 'BID', 'mrlc', 'mrlc', '0', 2),
    ('TID', '每日三次', 3, 1, '天', 'TID', 'mrsc', 'mrsc', '0', 3), ('QN', '每晚一次', 1, 1, '天', 'QN', 'mwyc', 'mwyc', '0', 4),
    ('QW', '每周一次', 1, 7, '天', 'QW', 'mzyc', 'mzyc', '0', 5);
INSERT INTO BM_YD0000 (YPNM00, YPBM00, YPMC00, PYSM00, WBSM00, YPGG00, LBBH00, JLDW00, KCDW00, MZFYDW, ZYFYDW, NSBL00,
                       ZDXL00, K2J000, M2J000, Z2J000, F2J000, LSJ000, GJJ000, CYL000, PXH000)
SELECT 10000000 + i, 'YP' || lpad(i::text, 6, '0'),
       pg_temp.pick('{阿莫西林,头孢克肟,布洛芬,对乙酰氨基酚,氨溴索,氯雷他定,奥美拉唑,二甲双胍,硝苯地平,阿托伐他汀,阿司匹林,甲硝唑}', i, 80)
           || pg_temp.pick('{片,胶囊,缓释片,分散片,颗粒,口服液}', i, 81) || i,
       'yp' || i, 'yp' || i, (10 * (1 + pg_temp.r(i, 82, 50)))::text || 'mg*' || u.per || '片',
       CASE WHEN pg_temp.r(i, 83, 10) < 8 THEN '0' ELSE '1' END, 'mg', '盒', '片', '片',
       CASE WHEN pg_temp.r(i, 84, 5) = 0 THEN u.per ELSE 1 END,
       u.dose * 4, u.dose * u.per, u.dose, u.dose, u.dose, (1 + pg_temp.r(i, 85, 20000)) / 100.0,
       (1 + pg_temp.r(i, 85, 20000)) / 100.0 * 0.85, u.dose, i
  FROM generate_series(0, 4999) i,
       LATERAL (SELECT (10 * (1 + pg_temp.r(i, 82, 50)))::numeric AS dose, (6 * (1 + pg_temp.r(i, 86, 5)))::numeric AS per) u;
INSERT INTO YF_YPKCXX (YFBMBH, YPNM00, SJKCSL) SELECT 2001, YPNM00, 100000 FROM BM_YD0000 WHERE YPNM00 >= 10000000;
INSERT INTO XT_YFFWFX (SLBMBH, YFBMBH, YPDLBH, MRBZ00)
SELECT 1000 + d, 2001, k, '1' FROM generate_series(1, :departments) d, unnest(ARRAY['0', '1']) k
UNION ALL SELECT 1000 + d, 2002, '2', '1' FROM generate_series(1, :departments) d;
)SQL"},
    {"charge items and their price list", R"SQL(
-- The charge items and their invoice categories, the treatment items the requests name,
-- and the price list the charging desk charges by: an item costs one price at a time, and
-- a treatment item's price changes at most three times in the year (by up to a tenth
-- either way, to half a yuan); the drug fee items are charged by the yuan (price 1, the
-- amount as quantity), as their unit says. The list lives in the generator's session.
INSERT INTO BM_FPXM00 (FPXMID, BH0000, XMMC00) VALUES
    (1, '01', '西药费'), (2, '02', '中成药费'), (3, '03', '检查费'), (4, '04', '化验费'), (5, '05', '治疗费');
INSERT INTO BM_YYSFXM (SFXMID, XMMC00, BH0000, DW0000, SFJE00, MZFPID) VALUES
    (2001, '血常规', '2001', '次', 20, 4), (2002, '尿常规', '2002', '次', 15, 4), (2003, '肝功能', '2003', '次', 60, 4),
    (2004, '胸部正位片', '2004', '次', 80, 3), (2005, '心电图', '2005', '次', 30, 3), (2006, 'B超', '2006', '次', 120, 3),
    (9999999997, '西药费', '9999999997', '元', 1, 1), (9999999998, '中成药费', '9999999998', '元', 1, 2);
INSERT INTO BM_ZLZD00 (ZLXMID, ZLXMJC, ZLXMMC, ZLXMBH, LBBZ00, LBBH00, DW0000, PYSM00, WBSM00, SFJE00, FYID00)
SELECT i, n.mc || i, n.mc || i, 'ZL' || i, '1', (1 + i % 4)::text, '次', 'zl' || i, 'zl' || i, 20 + i % 100, '0'
  FROM generate_series(1, 300) i,
       LATERAL (SELECT (ARRAY['血常规','尿常规','肝功能','胸部正位片','心电图','B超'])[1 + i % 6] AS mc) n;
CREATE TEMP TABLE price_changes AS
SELECT DISTINCT ON (i.SFXMID, day) i.SFXMID, day,
       CASE WHEN k = 0 THEN i.SFJE00
            ELSE round(i.SFJE00 * (90 + pg_temp.r(i.SFXMID::bigint * 10 + k, 97, 21)) / 50.0) / 2 END AS price
  FROM BM_YYSFXM i
  CROSS JOIN LATERAL generate_series(0, CASE WHEN i.SFXMID >= 9999999990 THEN 0
                                             ELSE pg_temp.r(i.SFXMID::bigint, 95, 4)::int END) k
  CROSS JOIN LATERAL (SELECT CASE WHEN k = 0 THEN '00000000'
                                  ELSE to_char(current_date - 363 + pg_temp.r(i.SFXMID::bigint * 10 + k, 96, 364)::int,
                                               'YYYYMMDD') END AS day) d
 ORDER BY i.SFXMID, day, k DESC;
-- SFXMID costs PRICE on the days from QSRQ00 up to (not including) JSRQ00.
CREATE TEMP TABLE price_list AS
SELECT SFXMID, day AS QSRQ00, COALESCE(lead(day) OVER (PARTITION BY SFXMID ORDER BY day), '99999999') AS JSRQ00, price
  FROM pg_temp.price_changes;
)SQL"},
    {"prescriptions and requests", R"SQL(
-- A prescription's header is saved once, with the total of its lines: the headers are made
-- in working copies first, their totals summed from the lines made from them, and only
-- then written, day by day.
CREATE TEMP TABLE prescriptions (LIKE YS_CFXXB0 INCLUDING DEFAULTS);
CREATE TEMP TABLE dispensed (LIKE YF_MZCF00 INCLUDING DEFAULTS);
INSERT INTO pg_temp.prescriptions (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, BRXM00, XB0000, DJH000, BRLB00, YSGZH0, SSKS00, GHKS00,
                       YPDLBH, CFXZ00, ZYTS00, ZYDJS0, ZYMRCS, BZID00, CFZT00, FJFDJH, CZY000, SRRQ00, SRSJ00, CFZJE0,
                       TSYS00)
SELECT lpad(r.GHID00::text, 16, '0'), 2001, r.GHID00, r.GHH000, r.BRID00, r.XM0000, r.XB0000,
       CASE WHEN r.THBZ00 = '2' THEN r.GHID00 ELSE 0 END, 1, r.JZYS00, r.JZKS00, r.GHKS00,
       CASE WHEN pg_temp.r(r.GHID00::bigint, 62, 5) = 0 THEN '1' ELSE '0' END, '0', 1, 0, 0, 0, '1', 0, r.JZYS00,
       r.GHRQ00, '09:00:00', 0, -1
  FROM SF_BRXXB0 r
 WHERE r.THBZ00 <> '0' AND r.JZYS00 > 0 AND pg_temp.r(r.GHID00::bigint, 60, 10) < 7;
-- Two to seven lines a prescription (about three a visit).
INSERT INTO YS_CFMX00 (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, YFID00, PCID00, CSL000, JLDW00, YYSJ00, YYSJDW,
                       ZQCS00, ZB0000, SFZBY0, YPZSL0, CFDW00, ZHL000, YBLB00, THBZ00, ZXCS00, TSYS00, ZFFSBZ)
SELECT c.GHID00 * 10 + k, c.CFLSH0, d.YPNM00, d.YPMC00, d.YPGG00, round(d.LSJ000 / d.K2J000 * d.M2J000, 4),
       (1 + pg_temp.r(c.GHID00::bigint * 10 + k, 72, 3))::text, f.PCID00, d.M2J000, d.JLDW00, days, '天', f.ZQCS00,
       CASE WHEN k < 2 THEN '1' END, 'N', f.ZQCS00 * days, d.MZFYDW, d.M2J000, (4 + pg_temp.r(c.GHID00::bigint, 73, 2))::text,
       '0', f.ZQCS00 * days, -1, 'N'
  FROM pg_temp.prescriptions c
  CROSS JOIN LATERAL generate_series(0, 1 + pg_temp.r(c.GHID00::bigint, 70, 6)::int) k
  CROSS JOIN LATERAL (SELECT 3 + pg_temp.r(c.GHID00::bigint * 10 + k, 74, 5)::int AS days) dd
  JOIN BM_YD0000 d ON d.YPNM00 = 10000000 + pg_temp.r(c.GHID00::bigint * 10 + k, 71, 5000)
  JOIN BM_PC0000 f ON f.PCID00 = (ARRAY['QD','BID','TID'])[1 + pg_temp.r(c.GHID00::bigint * 10 + k, 75, 3)::int]
 ORDER BY c.SRRQ00, c.CFLSH0, k;
UPDATE pg_temp.prescriptions h SET CFZJE0 = t.total
  FROM (SELECT CFLSH0, sum(round(YPZSL0 * LSDJ00, 2)) AS total FROM YS_CFMX00 GROUP BY CFLSH0) t
 WHERE t.CFLSH0 = h.CFLSH0;
INSERT INTO pg_temp.dispensed (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, BRXM00, XB0000, CSRQ00, DJH000, YSGZH0, YSXM00, SSKS00,
                       GHKS00, ZYTS00, YPDLBH, CFXZ00, CFZT00, CZY000, SRRQ00, SRSJ00, CFZJE0, TSYS00)
SELECT c.CFLSH0, c.YFBMBH, c.GHID00, c.GHH000, c.BRID00, c.BRXM00, c.XB0000, r.CSRQ00, c.DJH000, c.YSGZH0, r.JZYSXM,
       c.SSKS00, c.GHKS00, 1, c.YPDLBH, '0', CASE WHEN r.THBZ00 = '2' THEN '2' ELSE '0' END, c.CZY000, c.SRRQ00,
       c.SRSJ00, c.CFZJE0, -1
  FROM pg_temp.prescriptions c JOIN SF_BRXXB0 r ON r.GHID00 = c.GHID00;
INSERT INTO YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, YPYFMC, PCMC00, CSL000, JLDW00, YYSJ00, YYSJDW,
                       YFSMMC, ZB0000, ZJYFMC, YPZSL0, CFDW00, ZHL000, CXBZ00, SFXS00, SFZBY0, THBZ00, YBLB00, ZXCS00,
                       TSYS00, ZFFSBZ, ZFBL00)
SELECT a.CFID00, a.CFLSH0, a.YPNM00, a.YPMC00, a.YPGG00, a.LSDJ00 * d.NSBL00, b.YPYFMC, p.PCMC00,
       round(a.CSL000 / d.NSBL00, 4), a.JLDW00, a.YYSJ00, a.YYSJDW, a.YYZF00, a.ZB0000, b.YPYFMC,
       round(a.YPZSL0 / d.NSBL00, 3), a.CFDW00, a.ZHL000, 'Z', 'Y', a.SFZBY0, '0', a.YBLB00, a.ZXCS00, a.TSYS00,
       a.ZFFSBZ, 1
  FROM YS_CFMX00 a JOIN BM_YD0000 d ON d.YPNM00 = a.YPNM00
  LEFT JOIN BM_YPYF00 b ON b.YFID00 = a.YFID00 LEFT JOIN BM_PC0000 p ON p.PCID00 = a.PCID00
 ORDER BY a.CFID00;
-- The totals are what the pharmacy's lines charge (each line to the fen, halves to even).
UPDATE pg_temp.prescriptions h SET CFZJE0 = t.total
  FROM (SELECT CFLSH0, sum(ZFJE00) AS total FROM YF_MZCFMX GROUP BY CFLSH0) t
 WHERE t.CFLSH0 = h.CFLSH0 AND h.CFZJE0 <> t.total;
UPDATE pg_temp.dispensed h SET CFZJE0 = t.total
  FROM (SELECT CFLSH0, sum(ZFJE00) AS total FROM YF_MZCFMX GROUP BY CFLSH0) t
 WHERE t.CFLSH0 = h.CFLSH0 AND h.CFZJE0 <> t.total;
INSERT INTO YS_CFXXB0 SELECT * FROM pg_temp.prescriptions ORDER BY SRRQ00, CFLSH0;
INSERT INTO YF_MZCF00 SELECT * FROM pg_temp.dispensed ORDER BY SRRQ00, CFLSH0;
DROP TABLE pg_temp.prescriptions, pg_temp.dispensed;
SELECT setval('SQ_YS_CFMX00_CFID00', :registrations * 10 + 10);
SELECT setval('SQ_YS_CFXXB0_CFLSH0', :registrations + 1);
-- A request of a visit seen is written as it stands at the day's end: charged on a document
-- of its own (numbers above the payments', written with the charge documents) and executed
-- by the last department the same day.
INSERT INTO YJ_YW0000 (YJDJH0, BRID00, ZYGHID, ZYHGHH, MZZYBZ, BRXM00, XB0000, CSRQ00, ZLXMID, ZLXMJC, SL0000, YJKSBH,
                       KDYS00, KDYSXM, KDKSBH, KDRQ00, KDSJ00, XMZT00, SFDJH0, ZJE000, ZXSL00, ZXRQ00, ZXSJ00, ZXR000,
                       ZXRXM0, ZXYS00)
SELECT r.GHID00::text, r.BRID00, r.GHID00, r.GHH000, '0', r.XM0000, r.XB0000, r.CSRQ00,
       z.id, pg_temp.pick('{血常规,尿常规,肝功能,胸部正位片,心电图,B超}', r.GHID00::bigint, 67),
       1, 1000 + :departments, r.JZYS00, left(r.JZYSXM, 10), r.JZKS00, r.GHRQ00, '09:10:00',
       CASE WHEN s.seen THEN '3' ELSE '0' END, CASE WHEN s.seen THEN :registrations + :patients + r.GHID00 ELSE 0 END,
       p.price, CASE WHEN s.seen THEN 1 ELSE 0 END, CASE WHEN s.seen THEN r.GHRQ00 END,
       CASE WHEN s.seen THEN '10:00:00' END, CASE WHEN s.seen THEN 10000 + :departments * :perdept END,
       CASE WHEN s.seen THEN '医技医生' END, CASE WHEN s.seen THEN 10000 + :departments * :perdept END
  FROM SF_BRXXB0 r
  CROSS JOIN LATERAL (SELECT r.THBZ00 = '2' AS seen) s
  CROSS JOIN LATERAL (SELECT 1 + pg_temp.r(r.GHID00::bigint, 66, 300) AS id) z
  -- One of each: the charge item of the treatment item (below), at its price of the day.
  JOIN pg_temp.price_list p ON p.SFXMID = 2001 + z.id % 6 AND r.GHRQ00 >= p.QSRQ00 AND r.GHRQ00 < p.JSRQ00
 WHERE r.THBZ00 <> '0' AND r.JZYS00 > 0 AND pg_temp.r(r.GHID00::bigint, 65, 3) = 0
 ORDER BY r.GHID00;
SELECT setval('SQ_YJ_YW0000_YJDJH0', :registrations + 1);
)SQL"},
    {"charge documents and deposits", R"SQL(
-- The money of the year as the charging desk booked it: a charge document for every
-- prescription charged (what the patient paid on its lines), and an opening payment into
-- each outpatient deposit, so that every balance is its payments less its charges. The
-- payments take numbers above the documents' and the sequence goes on past both.
-- The requests of the visits seen were charged on a document of their own each (numbers
-- above the payments'); the desk wrote a day's documents visit by visit.
INSERT INTO SF_BRFY00 (DJH000, BRID00, XM0000, BRFB00, MZID00, MZH000, JFLBID, JFLBMC, HJJE00, CZY000, CZYKS0,
                       CZRQ00, CZSJ00, JZDH00, CXDJH0, YBDJH0)
SELECT a.DJH000, min(a.BRID00), min(a.BRXM00), 1, min(a.GHID00) AS MZID00, min(a.GHH000), 1, '门诊预交金',
       sum(COALESCE(b.ZFJE00, 0)), min(a.CZY000), min(a.YFBMBH), min(a.SRRQ00) AS CZRQ00, '10:30:00', 0, 0, '0'
  FROM YF_MZCF00 a JOIN YF_MZCFMX b ON b.CFLSH0 = a.CFLSH0
 WHERE a.CFZT00 IN ('1', '2') AND a.DJH000 > 0
 GROUP BY a.DJH000
 UNION ALL
SELECT :registrations + :patients + y.ZYGHID, y.BRID00, y.BRXM00, 1, y.ZYGHID, y.ZYHGHH, 1, '门诊预交金', y.ZJE000,
       9001, 1000 + :departments, y.KDRQ00, '09:30:00', 0, 0, '0'
  FROM YJ_YW0000 y WHERE y.XMZT00 = '3'
 ORDER BY CZRQ00, MZID00, DJH000;
INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFLBMC, JFJE00, XJJE00, ZZJE00, ZFFSMC, CZBZ00, JFRQ00, JFSJ00, CZY000,
                       CZYXM0)
SELECT :registrations + a.BRID00, a.BRID00, 1, '门诊预交金', a.ZYE000 + COALESCE(c.charged, 0),
       a.ZYE000 + COALESCE(c.charged, 0), 0, '现金', '0', to_char(current_date - 365, 'YYYYMMDD'), '08:00:00', 9001, '收款员'
  FROM SF_BRZHXX a
  LEFT JOIN (SELECT BRID00, sum(HJJE00) AS charged FROM SF_BRFY00 WHERE JFLBID = 1 GROUP BY BRID00) c ON c.BRID00 = a.BRID00
 WHERE a.JFLBID = 1
 ORDER BY a.BRID00;
SELECT setval('SQ_SF_BRJFB0_DJH000', 2 * :registrations + :patients + 1);
)SQL"},
    {"diagnoses, special diseases, allergies and report cards", R"SQL(
INSERT INTO YS_BRZDXX (ZDXXID, GHID00, GHH000, ZZDBZ0, ICD900, ZDMSMC, ZDMC00, JZYS00, JZYSXM, JZKS00, SFYZ00, SFXYZD,
                       ZDRQ00, ZDSJ00, YQBGBZ)
SELECT r.GHID00, r.GHID00, r.GHH000, '3', z.icd, NULL, z.mc, r.JZYS00, r.JZYSXM, r.JZKS00, '0', '1', r.JZRQ00, r.JZSJ00, '0'
  FROM SF_BRXXB0 r
  CROSS JOIN LATERAL (SELECT (ARRAY['J00','J06.9','K29.7','I10','E11.9','M54.5','N39.0','L30.9','H10.9','R51'])[1 + pg_temp.r(r.GHID00::bigint, 51, 10)::int] AS icd,
                             (ARRAY['急性鼻咽炎','急性上呼吸道感染','胃炎','原发性高血压','2型糖尿病','腰痛','尿路感染','皮炎','结膜炎','头痛'])[1 + pg_temp.r(r.GHID00::bigint, 51, 10)::int] AS mc) z
 WHERE r.THBZ00 = '2'
 UNION ALL
-- An other diagnosis for every second visit seen (about one and a half a visit), written
-- with the visit's main one.
SELECT :registrations + r.GHID00, r.GHID00, r.GHH000, '4', z.icd, NULL, z.mc, r.JZYS00, r.JZYSXM, r.JZKS00, '0', '1',
       r.JZRQ00, r.JZSJ00, '0'
  FROM SF_BRXXB0 r
  CROSS JOIN LATERAL (SELECT (ARRAY['R05','R50.9','K30','M79.1','J02.9','R10.4'])[1 + pg_temp.r(r.GHID00::bigint, 57, 6)::int] AS icd,
                             (ARRAY['咳嗽','发热','消化不良','肌痛','急性咽炎','腹痛'])[1 + pg_temp.r(r.GHID00::bigint, 57, 6)::int] AS mc) z
 WHERE r.THBZ00 = '2' AND pg_temp.r(r.GHID00::bigint, 58, 2) = 0
 ORDER BY 2, 1;
SELECT setval('SQ_YS_BRZDXX_ZDXXID', 2 * :registrations + 1);
INSERT INTO YS_YBTSBZ (GHID00, BRID00, BH0000, MC0000)
SELECT r.GHID00, r.BRID00, t.BH0000, t.MC0000
  FROM SF_BRXXB0 r JOIN BM_BRXXB0 p ON p.BRID00 = r.BRID00
  JOIN BM_TSBZB0 t ON t.YBZXLB = p.YBZXLB AND t.PXZD00 = 1 + pg_temp.r(r.GHID00::bigint, 52, 15)
 WHERE pg_temp.r(r.GHID00::bigint, 53, 20) = 0
 ORDER BY r.GHID00;
INSERT INTO BM_BRGMXX (ID0000, BRID00, GHID00, MZBZ00, JLFL00, DM0000, MC0000, LRRQ00, SFYX00)
SELECT r.GHID00, r.BRID00, r.GHID00, '0', '4', (1 + pg_temp.r(r.GHID00::bigint, 54, 6))::text, '特殊生理', r.GHRQ00, 'Y'
  FROM SF_BRXXB0 r WHERE pg_temp.r(r.GHID00::bigint, 55, 200) = 0
 ORDER BY r.GHID00;
SELECT setval('SQ_BM_BRGMXX_ID0000', :registrations + 1);
INSERT INTO YS_CRBDJ0 (DJID00, MZID00, BRID00, JBMC00, CZY000, CZRQ00)
SELECT r.GHID00, r.GHID00, r.BRID00, '流行性感冒', r.JZYS00, r.JZRQ00
  FROM SF_BRXXB0 r WHERE r.THBZ00 = '2' AND pg_temp.r(r.GHID00::bigint, 56, 500) = 0
 ORDER BY r.GHID00;
SELECT setval('SQ_YS_CRBDJ0_DJID00', :registrations + 1);
)SQL"},
    {"charge lines, records and appointments", R"SQL(
-- What the statistics read beyond the visits: one charge line per pharmacy line of a
-- charged prescription (the drug fee items above 9999999996) and per charged request, each
-- at its item's price of the charge day, the records of the visits seen with their report
-- flags, and the appointments of the year's schedules.
INSERT INTO SF_FYMX00 (DJH000, XH0000, XMBH00, XMMC00, XMDW00, XMDJ00, XMSL00, HJJE00, KDKS00, KDYS00, ZXKS00, ZXYS00,
                       CZRQ00, CZSJ00, ZXRQ00, ZXSJ00, ZFJE00, MXID00)
SELECT a.DJH000, row_number() OVER (PARTITION BY a.DJH000 ORDER BY b.CFID00) AS XH0000, i.SFXMID, i.XMMC00, i.DW0000,
       p.price, COALESCE(b.ZFJE00, 0) / p.price, COALESCE(b.ZFJE00, 0), a.SSKS00, a.YSGZH0, a.YFBMBH, NULL,
       a.SRRQ00 AS CZRQ00, '10:30:00', NULL, NULL, COALESCE(b.ZFJE00, 0), b.CFID00
  FROM YF_MZCF00 a JOIN YF_MZCFMX b ON b.CFLSH0 = a.CFLSH0
  JOIN BM_YYSFXM i ON i.SFXMID = CASE WHEN a.YPDLBH = '1' THEN 9999999998 ELSE 9999999997 END
  JOIN pg_temp.price_list p ON p.SFXMID = i.SFXMID AND a.SRRQ00 >= p.QSRQ00 AND a.SRRQ00 < p.JSRQ00
 WHERE a.CFZT00 IN ('1', '2') AND a.DJH000 > 0
 UNION ALL
SELECT y.SFDJH0, 1, i.SFXMID, i.XMMC00, i.DW0000, y.ZJE000 / y.SL0000, y.SL0000, y.ZJE000, y.KDKSBH, y.KDYS00,
       y.YJKSBH, y.ZXYS00, y.KDRQ00, '09:30:00', y.ZXRQ00, y.ZXSJ00, y.ZJE000, y.ZYGHID
  FROM YJ_YW0000 y JOIN BM_YYSFXM i ON i.SFXMID = 2001 + y.ZLXMID % 6
 WHERE y.SFDJH0 > 0
 ORDER BY CZRQ00, DJH000, XH0000;
INSERT INTO YJ_YWMX00 (ID0000, YJDJH0, ZLXMID, XMMC00, SL0000, ZXSL00, ZXRXM0, ZXRQ00, ZXSJ00)
SELECT y.ZYGHID, y.YJDJH0, y.ZLXMID, y.ZLXMJC, y.SL0000, y.ZXSL00, y.ZXRXM0, y.ZXRQ00, y.ZXSJ00 FROM YJ_YW0000 y
 ORDER BY y.KDRQ00, y.ZYGHID;
-- Each request's price line, as the desk's pricing writes it: the treatment item's charge
-- item at the day's price, the request's amount its self-paid share. (Without them the
-- price lines' table of a year would be empty, and the doctors' first requests would find
-- its statistics those of an empty table.)
INSERT INTO YJ_YWJJ00 (ID0000, YJDJH0, YJFZH0, SFXMID, MXID00, SL0000, SFCS00, JJJE00, GFJE00, ZFJE00, JZJE00, YBBZ00,
                       GDBZ00, FJFYBZ, SFLB00)
SELECT y.ZYGHID, y.YJDJH0, y.YJFZH0, 2001 + y.ZLXMID % 6, 0, y.SL0000, 1, y.ZJE000 / y.SL0000, 0, y.ZJE000, 0, 'N',
       'Y', 'N', '0'
  FROM YJ_YW0000 y
 ORDER BY y.KDRQ00, y.ZYGHID;
-- Six visits in ten seen have their record: the complaint, the report flag of the visit's
-- diagnoses ("2" still to settle for one in twenty) and the plain-text copy.
INSERT INTO YS_BRBQB0 (BRBQID, GHID00, GHH000, ZS0000, JZYS00, JZRQSJ, CZRQ00, CZSJ00, JZYSXM, FBRQ00, YQBGBZ, SFCZ00,
                       BSWB00)
SELECT r.GHID00, r.GHID00, r.GHH000,
       pg_temp.pick('{咳嗽三天,发热一天,头痛两天,腹痛半天,咽痛三天,乏力一周,皮疹两天,腰痛一月}', r.GHID00::bigint, 90),
       r.JZYS00, r.JZRQ00 || '1000', r.JZRQ00, '10:00:00', r.JZYSXM, r.GHRQ00,
       CASE WHEN pg_temp.r(r.GHID00::bigint, 91, 20) = 0 THEN '2' ELSE '0' END, r.SFCZ00,
       '主诉：' || pg_temp.pick('{咳嗽三天,发热一天,头痛两天,腹痛半天}', r.GHID00::bigint, 90) || '。查体：无特殊。'
  FROM SF_BRXXB0 r WHERE r.THBZ00 = '2' AND pg_temp.r(r.GHID00::bigint, 92, 10) < 6
 ORDER BY r.GHID00;
-- Three appointments a schedule day, the past ones kept (state "1").
INSERT INTO SF_YYBRB0 (YYID00, GHHBID, YYH000, BRID00, BRXM00, YYLB00, YYRQ00, YYJSSJ, YYSD00, YYZT00, YYKSBH, YYYGBH,
                       CZYBM0, CZBZ00, CZRQ00, CZSJ00)
SELECT g.GHHBID * 10 + k, g.GHHBID, k, p.BRID00, p.BRXM00, '1', g.GHMZSJ, '08:30:00', '08:00-08:30',
       CASE WHEN g.GHMZSJ < to_char(current_date, 'YYYYMMDD') THEN '1' ELSE '0' END, g.GHKSBH, g.GHYSBH, 9001, '1',
       g.GHMZSJ, '07:50:00'
  FROM SF_YSGHHB g CROSS JOIN generate_series(1, 3) k
  JOIN BM_BRXXB0 p ON p.BRID00 = 1 + pg_temp.r(g.GHHBID::bigint * 10 + k, 93, :patients)
 ORDER BY g.GHMZSJ, g.GHHBID, k;
SELECT setval('SQ_YS_BRBQB0_BRBQID', :registrations + 1);
SELECT setval('SQ_YJ_YWMX00_ID0000', :registrations + 1);
SELECT setval('SQ_YJ_YWJJ00_ID0000', :registrations + 1);
SELECT setval('SQ_SF_FYMX00_MXID00', 10 * :registrations + 10);
SELECT setval('SQ_SF_YYBRB0_YYID00', (SELECT COALESCE(max(YYID00), 0) + 1 FROM SF_YYBRB0)::bigint);
)SQL"},
};

// Serves twice: these tables are emptied when the data is replaced, and analyzed once all steps
// are done. A step that starts writing another permanent table needs its name here, or a replacing
// run would keep that table's old rows beside the new ones and the final ANALYZE would pass it by.
// YS_CFMXHZ is listed although no step inserts into it by name, so a replacing run empties it as
// well. The temporary price tables are left out because they belong to the connection and end with
// it.
const char* const GeneratedTables[] = {
    "SF_YYBRB0", "YS_BRBQB0", "YJ_YWJJ00", "YJ_YWMX00", "SF_FYMX00", "BM_ZLZD00", "BM_YYSFXM", "BM_FPXM00", "SF_BRJFB0", "SF_BRFY00", "YJ_YW0000", "YF_MZCFMX", "YF_MZCF00", "YS_CFMX00", "YS_CFMXHZ", "YS_CFXXB0", "XT_YFFWFX", "YF_YPKCXX", "BM_YD0000",
    "BM_PC0000", "BM_YPYF00", "YS_CRBDJ0", "BM_BRGMXX", "YS_YBTSBZ", "YS_BRZDXX", "SF_HZBR00", "SF_BRXXB0", "SF_YSGHHB", "SF_BRHMD0",
    "IC_YHXX00", "SF_BRZHXX", "BM_BRXXB0", "BM_TYZD00", "BM_YGBM00", "BM_BMBM00", "BM_TSBZB0", "IC_KLDM00",
    "SF_GHLBFY", "BM_GHLBB0", "IC_YBBRLB", "BM_BRFBB0",
};

// The session sends one command a text: a script goes statement by statement. The
// scripts here end their statements at the end of a line, and no function body of theirs
// holds a ";" there.
void RunScript(DbSession& db, const QString& script)
{
    // A semicolon ends a statement only when nothing but spaces or tabs stands between it and the
    // line's end. The split drops the matched text, so "SELECT 1;\nSELECT 2;\n" gives "SELECT 1",
    // "SELECT 2" and an empty piece. A semicolon with more text after it on its line, as in some
    // of the SQL remarks, does not cut. One at the end of a remark line in the middle of a
    // statement would cut that statement in two, so remarks must not end that way there.
    static const QRegularExpression end(QStringLiteral(";[ \\t]*\\n"));
    // The pieces are sent in the order they are written, and the scripts count on it: the
    // prescription step creates its working copies, fills them, corrects their totals from the
    // lines, copies them into the real tables and only then drops them. No transaction is opened
    // here, so whether the statements stand or fall together is up to the caller, which holds a
    // UnitOfWork around each call.
    for (const QString& statement : script.split(end)) {
        // This copy without remark lines only decides whether the piece holds anything to run.
        // What is sent is the piece as written, remarks included, which the server skips by
        // itself. So a statement led by several lines of explanation, such as the one that fills
        // the invoice categories, goes out whole, while a piece made of nothing but remarks is
        // left out.
        QStringList code;
        // Lines are trimmed before the test, so an indented remark inside a join counts as a
        // remark too. A remark that follows SQL on the same line does not make the line a remark:
        // the line counts as code.
        for (const QString& line : statement.split(u'\n'))
            if (!line.trimmed().startsWith(QStringLiteral("--")))
                code << line;
        // The scripts end with a semicolon and a line break, so the split leaves an empty last
        // piece each time. This test drops it, and would drop a closing block of remarks in the
        // same way, so that no command without SQL is sent.
        if (!code.join(u'\n').trimmed().isEmpty())
            db.exec(statement);
    }
}

}  // namespace

// Needs a connection that has not run it before: the helper functions and the price tables are
// made with plain CREATE, which fails when the name already exists in the session, and they
// outlive the commits. The steps commit one by one, so when a later one fails, the rows of those
// before it stay in the database. The department count has to stay at 1000 or less, because
// departments are numbered 1000 + d and number 2001, which d = 1001 would take, is the western
// pharmacy's.
void GenerateYear(DbSession& db, const TYearOptions& o, const std::function<void(const QString&)>& progress)
{
    // Looks before anything is written, so a refusal leaves the database as it was. A valid value
    // means that the query found a row; an empty patient table answers none. Only the patient
    // table is asked, and it stands for the whole data set. With replace set the left side is
    // false already and the query is not sent at all.
    if (!o.replace && db.scalar(QStringLiteral("select 1 from BM_BRXXB0 limit 1")).isValid())
        throw DbError(QStringLiteral("the database already holds patients: give --replace to generate anew"));
    {
        // The emptying and the creation of the helpers share one unit. TRUNCATE is transactional
        // in PostgreSQL, so the old rows are given up for good only when the commit below
        // succeeds. The braces around the block end this unit before the first step opens its own
        // on the same session.
        UnitOfWork start(db);
        // Without replace no table is emptied: the steps' inserts are added to whatever the tables
        // other than the patients' hold.
        if (o.replace) {
            QStringList names;
            // The names are plain ASCII constants of this program, so they can be joined into the
            // SQL text as they are. They go in unquoted, as in the scripts, so that PostgreSQL
            // folds them to lower case in both places and they mean the same tables.
            for (const char* t : GeneratedTables)
                names << QString::fromLatin1(t);
            // One command names all the tables, because PostgreSQL refuses to truncate a table
            // that a foreign key of another table points to unless both are in the same command.
            // There is no CASCADE, so a referencing table that is not in the list makes the
            // command fail instead of being emptied unnoticed. Sequences keep their values here,
            // as nothing asks for RESTART IDENTITY; the steps set those they name with setval, for
            // example the visit numbers to the number of registrations plus one.
            db.exec(QStringLiteral("TRUNCATE ") + names.join(QStringLiteral(", ")));
        }
        // The helpers must exist before the first step that draws a number. PostgreSQL does not
        // search the temporary schema for functions called by a bare name, which is why the
        // scripts write pg_temp.r and pg_temp.pick in full; a new script has to do the same. Their
        // text holds the seed and none of the size marks, so it does not pass through the size
        // substitution below.
        RunScript(db, Helpers(o.seed));
        // The functions have to be committed here, since the steps call them from later units of
        // work. They stay until the connection closes.
        start.commit();
    }
    // The sizes are numbers the program parsed; they go into the scripts as numbers.
    auto sized = [&](QString sql) {
        // Replaces each mark wherever it occurs in the script. No mark is the beginning of
        // another, so the order of the four calls does not matter, and casts such as ::text are
        // left alone. The numbers then take part in the scripts' integer arithmetic: with 3650
        // registrations, visit g falls (364 - (g - 1) * 365 / 3650) days back, so visits 1 to 10
        // lie 364 days ago and visits 3641 to 3650 today, ten a day. The lambda takes the script
        // by value, so the replacing works on its own copy.
        return sql.replace(QStringLiteral(":registrations"), QString::number(o.registrations))
            .replace(QStringLiteral(":patients"), QString::number(o.patients))
            .replace(QStringLiteral(":departments"), QString::number(o.departments))
            .replace(QStringLiteral(":perdept"), QString::number(o.doctorsPerDepartment));
    };
    for (const auto& step : Steps) {
        // A new timer for each step, started before the unit of work is opened and read after its
        // commit, so the reported seconds include the substitution of the sizes and the commit
        // itself.
        QElapsedTimer t;
        t.start();
        // One commit a step: a prescription, its lines and its pharmacy copy are written
        // together, as a save writes them.
        UnitOfWork work(db);
        // The scripts hold Chinese names and texts, so they are read as UTF-8; Latin-1, enough for
        // the table names, would garble them. In the price step, an item of 60 yuan whose change
        // draws 97 percent comes to 58.2 and is rounded to the half yuan, 58.0. Two changes drawn
        // for one day leave only the one with the higher k. Each price holds from its first day up
        // to but not including the next one's, with open ends at 00000000 and 99999999, so a
        // request's day meets exactly one price and the join neither drops nor doubles it.
        RunScript(db, sized(QString::fromUtf8(step[1])));
        // Makes the step's rows lasting before the next step begins. The temporary price tables
        // survive this commit, because PostgreSQL keeps the rows of a temporary table at commit
        // unless told otherwise; the request and charge-line steps read them in later units. The
        // prescription step's working copies are dropped by its own script, so they do not reach
        // this point.
        work.commit();
        // Reported only after the commit, so a line of progress means that the step's rows are
        // stored, and an exception thrown by the callback does not undo them. The first arg fills
        // in the label and the second the time with one decimal: 12345 ms for the schedules reads
        // "schedules: 12.3 s". The callback must be set, since calling an empty std::function
        // throws std::bad_function_call.
        progress(QStringLiteral("%1: %2 s").arg(QString::fromUtf8(step[0])).arg(double(t.elapsed()) / 1000.0, 0, 'f', 1));
    }
    // One timer for all the tables together, apart from the loop's timers of the same name, which
    // ended with their steps.
    QElapsedTimer t;
    t.start();
    // Gives the planner row counts and value distributions for the new data at once, instead of
    // leaving that to autovacuum at some later moment, when a benchmark may already be running
    // with plans made for empty or earlier tables. It comes after the last step because several
    // tables are read and filled across steps, and statistics taken in between would not describe
    // the finished year. ANALYZE samples large tables at random, so the estimates can differ
    // slightly between two runs with the same seed.
    for (const char* table : GeneratedTables)
        db.exec(QStringLiteral("ANALYZE ") + QString::fromLatin1(table));
    // The last message of a run. When it arrives, all steps are committed and every table in the
    // list has its statistics, so a caller can take it as the sign that the data is ready to be
    // measured.
    progress(QStringLiteral("analyze: %1 s").arg(double(t.elapsed()) / 1000.0, 0, 'f', 1));
}
