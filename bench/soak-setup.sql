-- The clinic of the soak (bench/run-soak) on top of the generated year: the department
-- 1900 working with a department queue, its doctors 19001 … (one a workstation, each
-- with its consulting room of the same number) and 18999 (the one that holds a row),
-- today's patients of the department with their deposits, registrations and queue
-- entries; the department 1901 with doctor 19900 for pgbench's recorded visit and a doctor
-- for each of its clients (39000 …); and the department
-- 1902 with doctor 19901, whose patients all wait from the start, for the workstation
-- whose memory is read over a thousand visits.
--
-- A patient's id, his registration's id and number and his queue entry's id are one
-- number: 880000000 + n for the workstations' patients, 890000000 + n for pgbench's,
-- 870000000 + n for the memory workstation's. The
-- workstations' patients arrive during the run (bench/run-soak gives the entry today's
-- date a few at a time, as the registration desk would); pgbench's arrive one a visit.
-- psql variables: stations, pool (the workstations' patients), pgpool (pgbench's), mempool
-- (the memory workstation's), deptsize (0: every workstation a doctor of 1900; N: the
-- workstations make departments of N doctors each, 1900 for the first N, then 1910, 1911 …,
-- each with its own queue and its share of the patients, as a hospital's doctors work in
-- many departments: see bench/run-soak --department-size).
--
-- The department of workstation k (1 …), and the soak's departments with their doctors.
CREATE FUNCTION pg_temp.soak_dept(k integer, size integer) RETURNS integer LANGUAGE sql IMMUTABLE AS
  'SELECT CASE WHEN size <= 0 OR k <= size THEN 1900 ELSE 1909 + (k - 1) / size END';
CREATE TEMP TABLE soak_depts AS
SELECT pg_temp.soak_dept(k, :deptsize) AS dept, count(*) AS doctors FROM generate_series(1, :stations) k GROUP BY 1;
INSERT INTO BM_BMBM00 (BMBH00, BH0000, BMMC00, BMXZ00, FLAG00, CZBZ00, YYID00, PXXH00)
VALUES (1900, '1900', '门诊综合科', '1', '1', '0', '100001', 1900),
       (1901, '1901', '门诊综合二科', '1', '1', '0', '100001', 1901),
       (1902, '1902', '门诊综合三科', '1', '1', '0', '100001', 1902);
INSERT INTO BM_BMBM00 (BMBH00, BH0000, BMMC00, BMXZ00, FLAG00, CZBZ00, YYID00, PXXH00)
SELECT dept, dept::text, '门诊综合科' || dept, '1', '1', '0', '100001', dept FROM soak_depts WHERE dept <> 1900;
INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, CZBZ00, BMBH00, YGXZ00, MZCFLB, CFJB00)
SELECT d, d::text, '医生' || d, '1', pg_temp.soak_dept(d - 19000, :deptsize), '医生', '012', 3 FROM generate_series(19001, 19000 + :stations) d
UNION ALL SELECT 18999, '18999', '医生18999', '1', 1900, '医生', '012', 3
UNION ALL SELECT 19900, '19900', '医生19900', '1', 1901, '医生', '012', 3
-- pgbench's clients, each a doctor of department 1901 of his own (39000 + its client id),
-- as each workstation is.
UNION ALL SELECT d, d::text, '医生' || d, '1', 1901, '医生', '012', 3 FROM generate_series(39000, 38999 + :stations) d
UNION ALL SELECT 19901, '19901', '医生19901', '1', 1902, '医生', '012', 3;
INSERT INTO BM_CKBM00 (CKBH00, CKMC00, BMBH00, ZT0000, FLAG00, PBLX00)
SELECT YGBH00, '诊室' || YGBH00, BMBH00, '2', '4', '1' FROM BM_YGBM00
 WHERE BMBH00 IN (1901, 1902) OR BMBH00 IN (SELECT dept FROM soak_depts);
INSERT INTO XT_YHBM00 (XTDM00, YGBH00, BMBH00) SELECT '8', YGBH00, BMBH00 FROM BM_YGBM00
 WHERE BMBH00 IN (1901, 1902) OR BMBH00 IN (SELECT dept FROM soak_depts);
INSERT INTO XT_YFFWFX (SLBMBH, YFBMBH, YPDLBH, MRBZ00)
SELECT d, 2001, k, '1' FROM (SELECT 1901 UNION SELECT 1902 UNION SELECT 1900 UNION SELECT dept FROM soak_depts) d (d),
                            unnest(ARRAY['0', '1']) k;

-- What a visit orders besides its drugs: an ECG of the room 1950 and a blood count (with
-- its fixed detail item) of the laboratory 1951, their charge items and prices.
INSERT INTO BM_BMBM00 (BMBH00, BH0000, BMMC00, BMXZ00, FLAG00, CZBZ00, YYID00, PXXH00)
VALUES (1950, '1950', '心电图室', '5', '1', '0', '100001', 1950), (1951, '1951', '检验科', '5', '1', '0', '100001', 1951);
INSERT INTO BM_ZLZD00 (ZLXMID, ZLXMJC, ZLXMMC, ZLXMBH, LBBZ00, LBBH00, JCLBID, DW0000, PYSM00, WBSM00, DLKSZX, ZXKS00,
                       SFYXSQ, FYID00)
VALUES (900001, '常规心电图', '常规心电图', 'SK01', '1', '5', 0, '次', 'CGXDT', 'CGXDT', 'N', 1950, 'Y', '0'),
       (900101, '血常规五分类', '血常规五分类', 'SK02', '1', '4', 0, '次', 'XCGWFL', 'XCGWFL', 'N', 1951, 'Y', '0'),
       (900102, '白细胞计数', '白细胞计数', 'SK0201', '1', '4', 0, '项', 'BXBJS', 'BXBJS', 'N', 0, 'N', '0');
INSERT INTO BM_ZLXMMX (SJXMID, ZXMID0, ZXMBH0, GDXMBZ) VALUES (900101, 900102, '01', 'Y');
INSERT INTO BM_YYSFXM (SFXMID, XMMC00, BH0000, DW0000, SFJE00, JSXM00, MZFPID)
VALUES (900001, '心电图检查费', 'SK01', '次', 25, '0', 3), (900101, '血常规检查费', 'SK02', '次', 20, '0', 4),
       (900102, '白细胞计数费', 'SK0201', '项', 5, '0', 4);
INSERT INTO XT_ZLSFGX (ZLXMID, SFXMID, SL0000, SFCS00, MZZYBZ, GDBZ00, SFLB00)
VALUES (900001, 900001, 1, 1, '2', 'Y', '0'), (900101, 900101, 1, 1, '2', 'Y', '0'), (900102, 900102, 1, 1, '2', 'Y', '0');
INSERT INTO BM_KSXM00 (KSXMID, BMBH00, ZLXMID) VALUES (900001, 1950, 900001), (900101, 1951, 900101);
-- The blood count's codes at the laboratory (the workstations tell it of each one), and
-- what the laboratory created, as its fake's log gives it after the run (bench/run-soak).
UPDATE BM_ZLZD00 SET JKBH01 = CASE ZLXMID WHEN 900101 THEN 'XCG5' ELSE 'WBC' END WHERE ZLXMID IN (900101, 900102);
CREATE TABLE SOAK_LAB_TOLD (YJFZH0 numeric);

CREATE TEMP TABLE soak_pool AS
-- (the workstations' patients dealt out to their departments in turn, so each department
-- has its doctors' share)
SELECT 880000000 + n AS id, pg_temp.soak_dept(1 + (n - 1) % :stations, :deptsize) AS dept, n, n <= 3 * :stations AS arrived
  FROM generate_series(1, :pool) n
UNION ALL
SELECT 890000000 + n, 1901, n, false FROM generate_series(1, :pgpool) n
UNION ALL
SELECT 870000000 + n, 1902, n, true FROM generate_series(1, :mempool) n;

INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, BRZY00, FBBH00, YBZXLB, BRLX00, ZYZT00, SFXNH0, SFYDY0,
                       YBSBK0)
SELECT id, 'SK' || id, '病人' || id, CASE WHEN n % 2 = 0 THEN '男' ELSE '女' END,
       to_char(date '1950-01-01' + (n % 20000)::int, 'YYYYMMDD'), '职工', '1', '0', '初诊', '0', 'N', 'N', '0'
  FROM soak_pool;
INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, KYJE00, YBZHYE, TYJE00, SFDJ00)
SELECT id, 1, 100000, 100000, 0, 0, '0' FROM soak_pool;
-- The deposit as the charging desk took it.
INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFLBMC, JFJE00, XJJE00, ZZJE00, ZFFSMC, CZBZ00, JFRQ00, JFSJ00, CZY000,
                       CZYXM0)
SELECT nextval('SQ_SF_BRJFB0_DJH000'), id, 1, '门诊预交金', 100000, 100000, 0, '现金', '0',
       to_char(localtimestamp, 'YYYYMMDD'), '07:30:00', 9001, '收款员'
  FROM soak_pool;
INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, LBBH00, THBZ00, GHRQ00, GHSJ00, GHLB00, GHLBMC, GHKS00, JZKS00, JZYS00,
                       GHY000, GHYXM0, CZYKS0, SFCZ00, GHJE00, ZFJE00, HZLBMC, SFNLYD, SFZRZY, GHYXTS, BRBLH0, XM0000,
                       XB0000, CSRQ00, FBMC00)
SELECT p.id, p.id::text, p.id, '0', '1', to_char(localtimestamp, 'YYYYMMDD'), '07:40:00', 1, '普通门诊', p.dept, p.dept, 0,
       9001, '挂号员', p.dept, '0', 5, 5, '普通', 'N', 'N', 1, b.BRBLH0, b.BRXM00, b.BRXB00, b.BRCSRQ, '自费'
  FROM soak_pool p JOIN BM_BRXXB0 b ON b.BRID00 = p.id;
INSERT INTO SF_HZBR00 (ID0000, GHH000, GHID00, BRID00, JZKS00, JZKSMC, GHYS00, JZYS00, PBLX00, HZRQ00, HZSJ00, HZZT00,
                       HZLB00, HZXH00, HZXHMC, DLXH00, BJBZ00, JHCS00, CZY000)
SELECT p.id, p.id::text, p.id, p.id, p.dept,
       CASE p.dept WHEN 1900 THEN '门诊综合科' WHEN 1901 THEN '门诊综合二科' WHEN 1902 THEN '门诊综合三科'
                   ELSE '门诊综合科' || p.dept END, 0, 0, '1',
       CASE WHEN p.arrived THEN to_char(localtimestamp, 'YYYYMMDD') ELSE '00000000' END, '07:40:00', '0', 1, p.n,
       lpad(p.n::text, 5, '0'), p.n, '0', 0, 9001
  FROM soak_pool p;
-- pgbench's visits take their patients one after the other.
CREATE SEQUENCE soak_pgbench_patient;
-- The numbers the desk drew.
SELECT setval('SQ_SF_HZBR00_ID0000', greatest((SELECT max(ID0000) FROM SF_HZBR00)::bigint, (SELECT last_value FROM SQ_SF_HZBR00_ID0000)));
SELECT setval('SQ_SF_BRXXB0_GHID00', greatest((SELECT max(GHID00) FROM SF_BRXXB0)::bigint, (SELECT last_value FROM SQ_SF_BRXXB0_GHID00)));
ANALYZE BM_BRXXB0;
ANALYZE SF_BRZHXX;
ANALYZE SF_BRJFB0;
ANALYZE SF_BRXXB0;
ANALYZE SF_HZBR00;
-- The visits the workstations reported ended with 诊结, as their logs give them after the
-- run (bench/run-soak): the check looks for their charges.
CREATE TABLE SOAK_ENDED (GHH000 text);
