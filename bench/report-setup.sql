-- What the report benchmark (bench/run-report-bench) adds to the generated year: the
-- report centre's statement report of registrations per department over a range of days
-- (as a hospital keeps it in the report tables), and the right to run it for the group of
-- the first department's doctors.
INSERT INTO BB_MBLX00 (MBLX00, MBBH00, MBMC00) VALUES ('MZTJ', 1, '门诊统计');
INSERT INTO BB_FR3BB0 (BBID00, BBNAME, MBLX00, ZT0000, BBBH00, SQLLX0, YCLPRO, bbdata) VALUES
    ('MZ001', '门诊挂号人次统计', 'MZTJ', '0', 1, '0', NULL, NULL);
INSERT INTO BB_CSMX00 (BBID00, WBXH00, XH0000, CSMC00, CSWBMC, CSBJLX, CSZLX0, CSZSQL, SFXTCS, SFBT00, NAME00) VALUES
    ('MZ001', 0, 1, 'KSRQ', '开始日期', 3, 3, NULL, '0', 'Y', NULL),
    ('MZ001', 0, 2, 'JSRQ', '结束日期', 3, 3, NULL, '0', 'Y', NULL);
INSERT INTO BB_SQL000 (BBID00, XH0000, SQL000) VALUES
    ('MZ001', 1, 'select k.BMMC00 as KSMC, count(*) as GHRC,'),
    ('MZ001', 2, '       count(*) filter (where r.THBZ00 = ''0'') as THRC,'),
    ('MZ001', 3, '       count(*) filter (where r.THBZ00 = ''2'') as JZRC'),
    ('MZ001', 4, '  from SF_BRXXB0 r join BM_BMBM00 k on k.BMBH00 = r.GHKS00'),
    ('MZ001', 5, ' where r.GHRQ00 between :KSRQ and :JSRQ'),
    ('MZ001', 6, ' group by k.BMMC00 order by k.BMMC00');
INSERT INTO XT_XTMK00 (MKDM00, MKNBMC, MKWBMC, XTDM00, BZ0000) VALUES ('0@MZ001', 'MZ001', '门诊挂号人次统计', '0', '1');
INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) VALUES ('0', 'BENCH', '0@MZ001');
INSERT INTO XT_YHZB00 (YGBH00, ZBDM00) SELECT YGBH00, 'BENCH' FROM BM_YGBM00 WHERE BMBH00 = 1001;

-- What the windows that read another program's rows find in a hospital, made from the
-- year's visits and charges (the generator writes only what the workstation itself and
-- the charging desk write):
-- the monthly average-cost figures of each doctor that the hospital's reward computation
-- writes (BM_YSCJFY, the self-paying patients' row; YS_MZYSGZLJL_TMP, the outpatient
-- workload shares), read by 工作量奖励查询 for the logged-in doctor;
INSERT INTO BM_YSCJFY (TJRQ00, SFXM99, SJYSXM, BMBH00, BMMC00, SFXM01, SFXM02, SFXM03, SFXM04, SFXM05, SFXM06,
                       SFXM17, SFXM18, SFXM19, SFXM27, SFXM28, SFXM29)
SELECT v.mon, v.ys, '自费', d.BMBH00, d.BMMC00, v.visits, f.total, f.drugs, round(f.total / v.visits, 2),
       round(f.drugs / NULLIF(f.total, 0), 4), round(f.drugs / v.visits, 2),
       (v.ys % 7 - 3) / 100.0, (v.ys % 5 - 2) / 100.0, (v.ys % 3 - 1) / 100.0,
       (v.ys % 9 - 4) / 100.0, (v.ys % 11 - 5) / 100.0, (v.ys % 13 - 6) / 100.0
  FROM (SELECT left(GHRQ00, 6) AS mon, JZYS00 AS ys, count(*) AS visits FROM SF_BRXXB0
         WHERE THBZ00 = '2' AND JZYS00 > 0 GROUP BY 1, 2) v
  JOIN (SELECT left(CZRQ00, 6) AS mon, KDYS00 AS ys, sum(HJJE00) AS total,
               COALESCE(sum(HJJE00) FILTER (WHERE XMBH00 > 9999999996), 0) AS drugs
          FROM SF_FYMX00 GROUP BY 1, 2) f ON f.mon = v.mon AND f.ys = v.ys
  JOIN BM_YGBM00 y ON y.YGBH00 = v.ys
  JOIN BM_BMBM00 d ON d.BMBH00 = y.BMBH00
 ORDER BY v.mon, v.ys;
INSERT INTO YS_MZYSGZLJL_TMP (TJRQ00, YS0000, BZ0000, GZLJL0, GZLJL1, GZLJL2)
SELECT TJRQ00, SFXM99::text, '1', (SFXM99 % 7 + 1) || '%', (SFXM99 % 5 + 1) || '%', (SFXM99 % 3 + 1) || '%'
  FROM BM_YSCJFY ORDER BY TJRQ00, SFXM99;
-- the record export log (YS_BLDCRZ): one visit seen in fifty has its record exported by
-- its doctor on the day, read by 门诊病历导出日志查询 for the whole hospital;
INSERT INTO YS_BLDCRZ (ID0000, DCCZY0, DCKS00, DCRQ00, DCSJ00, GHID00)
SELECT r.GHID00, r.JZYS00, r.JZKS00, r.JZRQ00, '11:00:00', r.GHID00
  FROM SF_BRXXB0 r
 WHERE r.THBZ00 = '2' AND r.JZYS00 > 0 AND r.GHID00 % 50 = 7
 ORDER BY r.JZRQ00, r.GHID00;
-- the optometry slips (YS_YGCFB0) of the eye clinics: one visit seen in three there, by
-- its doctor on the day, read by 验光处方查询与补打 as the eye doctor with most slips runs
-- it (bench/ReportWindows.h).
INSERT INTO YS_YGCFB0 (YGLSH0, GHID00, GHH000, BRID00, BRXM00, XB0000, CSRQ00, YSGZH0, YSXM00, SSKS00, GHKS00,
                       CFZT00, KDRQ00, KDSJ00, CFLX00, SFYDY0, CZY000, ZYQJ00, YYQJ00, ZYZJ00, YYZJ00, ZYZX00, YYZX00)
SELECT r.GHID00, r.GHID00, r.GHH000, r.BRID00, r.XM0000, r.XB0000, r.CSRQ00, r.JZYS00, left(r.JZYSXM, 20), r.JZKS00,
       r.GHKS00, '1', r.JZRQ00, '10:40:00', CASE WHEN r.GHID00 % 4 = 0 THEN '1' ELSE '0' END,
       CASE WHEN r.GHID00 % 2 = 0 THEN 'Y' ELSE 'N' END, r.JZYS00, '-' || (1 + r.GHID00 % 6) * 0.5,
       '-' || (1 + r.GHID00 % 5) * 0.5, '-0.50', '-0.75', '180', '175'
  FROM SF_BRXXB0 r JOIN BM_BMBM00 d ON d.BMBH00 = r.JZKS00
 WHERE d.BMMC00 LIKE '眼科%' AND r.THBZ00 = '2' AND r.JZYS00 > 0 AND r.GHID00 % 3 = 0
 ORDER BY r.JZRQ00, r.GHID00;
-- The infectious-disease report cards the generator writes are filled the day and by the
-- doctor of their registration (TKRQ00, TKYS00): 全院传染病病人信息浏览 by report date
-- lists them by that day (a few thousand cards, so a plain UPDATE).
UPDATE YS_CRBDJ0 SET TKRQ00 = CZRQ00, TKSJ00 = '10:30:00', TKYS00 = CZY000 WHERE TKRQ00 IS NULL;
ANALYZE BM_YSCJFY;
ANALYZE YS_MZYSGZLJL_TMP;
ANALYZE YS_BLDCRZ;
ANALYZE YS_YGCFB0;
ANALYZE YS_CRBDJ0;
