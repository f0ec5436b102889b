-- The demo hospital's integrated reports ("集成报表" in the main window's report menu), as
-- its administrators would keep them in the report tables. The demo doctors' group may
-- run all four:
--   门诊挂号人次统计   a statement with a date range and an optional department, its layout
--                      with title, date line, operator and sums;
--   挂号人次上周对比   a statement with a date whose comparison day a pre-process function
--                      works out;
--   医生接诊人次       a function of the hospital's own, called over the report connection;
--   药品目录           a statement without parameters and without a layout of its own (the
--                      report's name over every column).
-- The functions below are the hospital's report routines, not the workstation's.

-- BB_SZTR: the day a week before P_RQ ("YYYYMMDD"), as P_SZRQ.
CREATE OR REPLACE FUNCTION BB_SZTR(P_RQ text, OUT P_SZRQ text)
LANGUAGE plpgsql STABLE AS $$
BEGIN
    P_SZRQ := to_char(to_date(P_RQ, 'YYYYMMDD') - 7, 'YYYYMMDD');
END
$$;

-- BB_YSJZRC: per doctor the visits registered from P_KSRQ to P_JSRQ and how many of them
-- he has seen.
CREATE OR REPLACE FUNCTION BB_YSJZRC(P_KSRQ timestamp, P_JSRQ timestamp)
RETURNS TABLE (YSXM varchar, GHRC bigint, JZRC bigint)
LANGUAGE sql STABLE AS $$
    SELECT COALESCE(e.ZWXM00, '未分配')::varchar, count(*), count(*) FILTER (WHERE r.THBZ00 = '2')
      FROM SF_BRXXB0 r
      LEFT JOIN BM_YGBM00 e ON e.YGBH00 = r.JZYS00
     WHERE r.GHRQ00 BETWEEN to_char(P_KSRQ, 'YYYYMMDD') AND to_char(P_JSRQ, 'YYYYMMDD')
     GROUP BY e.ZWXM00
     ORDER BY e.ZWXM00
$$;

INSERT INTO BB_MBLX00 (MBLX00, MBBH00, MBMC00) VALUES ('MZTJ', 1, '门诊统计'), ('YPBB', 2, '药品报表');

INSERT INTO BB_FR3BB0 (BBID00, BBNAME, MBLX00, ZT0000, BBBH00, SQLLX0, YCLPRO, bbdata) VALUES
    ('MZ001', '门诊挂号人次统计', 'MZTJ', '0', 1, '0', NULL, convert_to(
'<report width="210" height="297">
  <text left="100" top="80" width="1900" height="90" font="黑体" size="16" bold="1" align="center" field="医院名称"/>
  <text left="100" top="170" width="1900" height="80" size="14" bold="1" align="center">门诊挂号人次统计</text>
  <text left="150" top="280" width="1200" height="60">统计日期：[参数dataset."KSRQ"] 至 [参数dataset."JSRQ"]  [参数dataset."KSBH"]</text>
  <text left="1350" top="280" width="600" height="60" align="right">制表人：[参数dataset."员工姓名"]</text>
  <grid left="150" top="360" width="1800" height="2350" headerHeight="60" rowHeight="55">
    <column field="KSMC" title="科室" width="700" footer="合计"/>
    <column field="GHRC" title="人次|挂号" width="350" align="right" footer="sum"/>
    <column field="THRC" title="人次|退号" width="350" align="right" footer="sum"/>
    <column field="JZRC" title="人次|已诊" width="400" align="right" footer="sum"/>
  </grid>
  <line left="150" top="2760" length="1800"/>
  <text left="1500" top="2780" width="450" height="60" align="right" field="XT_PAGE"/>
</report>', 'UTF8')),
    ('MZ002', '挂号人次上周对比', 'MZTJ', '0', 2, '0', 'BB_SZTR', convert_to(
'<report width="210" height="148" orientation="1">
  <text left="100" top="60" width="1900" height="80" size="14" bold="1" align="center">挂号人次上周对比</text>
  <text left="150" top="160" width="1800" height="60">本日：[参数dataset."RQ"]    上周同日：[参数dataset."SZRQ"]</text>
  <grid left="150" top="240" width="1800" height="1100">
    <column field="KSMC" title="科室" width="800" footer="合计"/>
    <column field="BRRC" title="本日人次" width="500" align="right" footer="sum"/>
    <column field="SZRC" title="上周同日人次" width="500" align="right" footer="sum"/>
  </grid>
</report>', 'UTF8')),
    ('YS001', '医生接诊人次', 'MZTJ', '0', 3, '1', NULL, convert_to(
'<report>
  <text left="100" top="80" width="1900" height="80" size="14" bold="1" align="center">医生接诊人次</text>
  <text left="150" top="180" width="1800" height="60">[参数dataset."KSRQ"] 至 [参数dataset."JSRQ"]    [参数dataset."医院名称"]</text>
  <grid left="150" top="260" width="1800" height="2400">
    <column field="YSXM" title="医生" width="800" footer="合计"/>
    <column field="GHRC" title="挂号人次" width="500" align="right" footer="sum"/>
    <column field="JZRC" title="接诊人次" width="500" align="right" footer="sum"/>
  </grid>
</report>', 'UTF8')),
    ('YP001', '药品目录', 'YPBB', '0', 1, '0', NULL, NULL);

INSERT INTO BB_CSMX00 (BBID00, WBXH00, XH0000, CSMC00, CSWBMC, CSBJLX, CSZLX0, CSZSQL, SFXTCS, SFBT00, NAME00) VALUES
    ('MZ001', 0, 1, 'KSRQ', '开始日期', 3, 3, NULL, '0', 'Y', NULL),
    ('MZ001', 0, 2, 'JSRQ', '结束日期', 3, 3, NULL, '0', 'Y', NULL),
    ('MZ001', 0, 3, 'KSBH', '科室', 4, 2,
     'select BMBH00, BMMC00 from BM_BMBM00 where BMXZ00 = ''1'' order by BMBH00', '0', 'N', NULL),
    ('MZ002', 0, 1, 'RQ', '统计日期', 3, 3, NULL, '0', 'Y', NULL),
    ('MZ002', 0, 2, 'SZRQ', '上周同日', 0, 3, NULL, '2', 'N', NULL),
    ('YS001', 0, 1, 'KSRQ', '开始日期', 3, 3, NULL, '0', 'Y', 'BB_YSJZRC'),
    ('YS001', 0, 2, 'JSRQ', '结束日期', 3, 3, NULL, '0', 'Y', 'BB_YSJZRC');

INSERT INTO BB_SQL000 (BBID00, XH0000, SQL000) VALUES
    ('MZ001', 1, 'select k.BMMC00 as KSMC, count(*) as GHRC,'),
    ('MZ001', 2, '       count(*) filter (where r.THBZ00 = ''0'') as THRC,'),
    ('MZ001', 3, '       count(*) filter (where r.THBZ00 = ''2'') as JZRC'),
    ('MZ001', 4, '  from SF_BRXXB0 r join BM_BMBM00 k on k.BMBH00 = r.GHKS00'),
    ('MZ001', 5, ' where r.GHRQ00 between :KSRQ and :JSRQ and r.GHKS00 = coalesce(:KSBH, r.GHKS00)'),
    ('MZ001', 6, ' group by k.BMMC00 order by k.BMMC00'),
    ('MZ002', 1, 'select k.BMMC00 as KSMC, count(*) filter (where r.GHRQ00 = :RQ) as BRRC,'),
    ('MZ002', 2, '       count(*) filter (where r.GHRQ00 = :SZRQ) as SZRC'),
    ('MZ002', 3, '  from SF_BRXXB0 r join BM_BMBM00 k on k.BMBH00 = r.GHKS00'),
    ('MZ002', 4, ' where r.GHRQ00 in (:RQ, :SZRQ) group by k.BMMC00 order by k.BMMC00'),
    ('YP001', 1, 'select YPBM00 as 编码, YPMC00 as 药品名称, YPGG00 as 规格, KCDW00 as 单位, LSJ000 as 零售价'),
    ('YP001', 2, '  from BM_YD0000 order by YPBM00');

INSERT INTO BB_YCLPCS (BBID00, XH0000, OUTBZ0, CSMC00, CSLX00, CSZ000) VALUES
    ('MZ002', 1, 'IN', 'P_RQ', 'CHAR', ':RQ'),
    ('MZ002', 2, 'OUT', 'P_SZRQ', 'CHAR', NULL);

INSERT INTO XT_XTMK00 (MKDM00, MKNBMC, MKWBMC, XTDM00, BZ0000) VALUES
    ('0@MZ001', 'MZ001', '门诊挂号人次统计', '0', '1'),
    ('0@MZ002', 'MZ002', '挂号人次上周对比', '0', '1'),
    ('0@YS001', 'YS001', '医生接诊人次', '0', '1'),
    ('0@YP001', 'YP001', '药品目录', '0', '1');
INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00)
SELECT '0', 'MZYS', MKDM00 FROM XT_XTMK00 WHERE XTDM00 = '0' AND MKDM00 LIKE '0@%';
