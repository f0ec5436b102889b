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
