-- The plans of the statements that read a year by its dates, on the database
-- bench/run-report-bench generated (bench/run-report-bench --explain runs this after the
-- timings): the department's waiting list with its date compared as text and as the
-- column's type, the diagnosis queries over a month, the report flag and TCM log writes by
-- registration number, the time of the prescription averages and of the average cost per
-- visit over a month, the executing departments' charging-day list and the
-- infectious-disease lists by visit date. Nothing is kept: the writes run in transactions
-- rolled back.
\pset pager off
-- As the program's sessions run (DbSession::connect).
SET jit = off;
SELECT to_char(localtimestamp, 'YYYYMMDD') AS today,
       to_char(localtimestamp - interval '29 days', 'YYYYMMDD') AS month_from \gset
SELECT JZKS00 AS dept FROM SF_HZBR00 WHERE HZRQ00 = :'today' GROUP BY JZKS00 ORDER BY count(*) DESC LIMIT 1 \gset
SELECT GHH000 AS ghh FROM YS_BRZDXX WHERE GHH000 IS NOT NULL ORDER BY GHID00 DESC LIMIT 1 \gset
SELECT ZDMC00 AS zdmc FROM YS_BRZDXX WHERE GHH000 = :'ghh' LIMIT 1 \gset
SELECT YJKSBH AS yjks FROM YJ_YW0000 WHERE MZZYBZ = '0' AND SFDJH0 > 0 GROUP BY YJKSBH ORDER BY count(*) DESC LIMIT 1 \gset

\echo '== the department waiting list: the date compared as text (before) =='
EXPLAIN (ANALYZE, BUFFERS, COSTS OFF, TIMING OFF)
SELECT count(*) FROM SF_HZBR00 h
 WHERE h.JZKS00 = :dept AND h.HZRQ00 = to_char(localtimestamp, 'YYYYMMDD') AND h.HZZT00 IN ('0', '1', '2', '4');
\echo '== the department waiting list: VW_YS_HZBR00, the date as char(8) =='
EXPLAIN (ANALYZE, BUFFERS, COSTS OFF, TIMING OFF)
SELECT * FROM VW_YS_HZBR00 WHERE JZKS00 = :dept;

\echo '== the diagnosis queries over a month (vw_yj_brjbdj2 by GHRYRQ) =='
EXPLAIN (ANALYZE, BUFFERS, COSTS OFF, TIMING OFF)
SELECT count(*), count(DISTINCT GHID00) FROM vw_yj_brjbdj2 WHERE GHRYRQ BETWEEN :'month_from' AND :'today';

BEGIN;
\echo '== the report flag of a diagnosis (by registration number) =='
EXPLAIN (ANALYZE, BUFFERS, COSTS OFF, TIMING OFF)
UPDATE YS_BRZDXX SET YQBGBZ = CASE COALESCE(YQBGBZ, '0') WHEN '2' THEN '1' WHEN '1' THEN '0' ELSE '1' END
 WHERE GHH000 = trim(:'ghh')::bpchar AND ZDMC00 = :'zdmc' RETURNING YQBGBZ;
\echo '== the TCM log save of a visit (by registration number) =='
EXPLAIN (ANALYZE, BUFFERS, COSTS OFF, TIMING OFF)
UPDATE sf_brxxb0 SET zdff00 = zdff00, zlfa00 = zlfa00 WHERE ghh000 = trim(:'ghh')::bpchar;
ROLLBACK;

BEGIN;
\echo '== the prescription averages over a month (SP_SF_XMYBPJS_TJ0000: one pass over the month''s charge lines; its time) =='
\timing on
SELECT AS_YHMSG0, AS_SYSMSG FROM SP_SF_XMYBPJS_TJ0000(:'month_from', :'today', '1');
\timing off
ROLLBACK;

BEGIN;
\echo '== the average cost per visit of the busiest department over a month, its year before and month before (SP_YS_GRCJFY: each period''s range by the department''s index, lines summed per document; its time) =='
\timing on
SELECT AD_ID0000 FROM SP_YS_GRCJFY(AS_KSRQ00 => :'month_from', AS_JSRQ00 => :'today', AD_KDKSTJ => 0, AD_KDYS00 => -1,
                                   AS_FZXTJ0 => '1', AD_KSBH00 => :dept, AD_TJRK00 => 1);
\echo '== the same of the whole hospital, by doctor =='
SELECT AD_ID0000 FROM SP_YS_GRCJFY(AS_KSRQ00 => :'month_from', AS_JSRQ00 => :'today', AD_KDKSTJ => 0, AD_KDYS00 => -1,
                                   AS_FZXTJ0 => '1', AD_KSBH00 => 0, AD_TJRK00 => 2);
\timing off
ROLLBACK;

\echo '== the executing department''s charging-day list over a month (VW_YJ_YWCX_JZSJ) =='
EXPLAIN (ANALYZE, BUFFERS, COSTS OFF, TIMING OFF)
SELECT * FROM VW_YJ_YWCX_JZSJ y WHERE JZRQ00 >= :'month_from' AND JZRQ00 <= :'today' AND YJKSBH = :yjks AND MZZYBZ = '门诊';

\echo '== the infectious-disease list of the hospital by visit date over a month (VW_YS_MZCRDJ) =='
EXPLAIN (ANALYZE, BUFFERS, COSTS OFF, TIMING OFF)
SELECT * FROM VW_YS_MZCRDJ WHERE JZRQ00 BETWEEN :'month_from' AND :'today';
