-- The plans of the queue's hot statements as the soak's workstations left the queue at the
-- end of the measured time (bench/run-soak --trace): the department's waiting list of a
-- doctor read whole through the view and as the program reads it, the list read again (the
-- changed rows and the entries among them, in one statement),
-- the entry he holds, the room's call (its walks, then the whole call rolled back) and the desk's feed.
\echo '== the waiting list of doctor 19001 through VW_YS_HZBR00 (as the other programs read it)'
EXPLAIN (ANALYZE, BUFFERS, COSTS OFF)
select * from vw_ys_hzbr00 where jzks00=1900 and jzys00=19001 and dlxh00>0
 order by KSPBFZ, JZYS00 desc, PBLX00, DLXH00, ID0000;
\echo '== the waiting list of doctor 19001 as the program reads it whole (LoadWaitingEntries: the free entries checked once)'
EXPLAIN (ANALYZE, BUFFERS, COSTS OFF)
select x.ID0000, CASE WHEN x.PBLX00='1' AND x.JZYS00=0 THEN 19001 ELSE x.JZYS00 END AS JZYS00, x.BBH000 from VW_YS_HZBRKS x
 where x.jzks00=1900 and x.dlxh00>0 and ((x.JZYS00=19001 and not (x.PBLX00='1' and x.JZYS00=0))
   or (x.PBLX00='1' and x.JZYS00=0 and exists (select 1 from XT_YHBM00 d where d.XTDM00='8' and d.BMBH00=1900 and d.YGBH00=19001)))
 order by KSPBFZ, 2 desc, PBLX00, DLXH00, ID0000;
-- The list read again, as the program runs it: prepared once a connection and planned
-- for any values (the plan the workstations use), asking for the rows written by the last
-- 300 transactions and, among them, the entries in the list through VW_YS_HZBRKS by key.
SELECT pg_snapshot_xmax(pg_current_snapshot())::text::bigint - 300 AS since \gset
SET plan_cache_mode = force_generic_plan;
PREPARE changes(numeric, numeric, bigint, bigint[]) AS
select s.*, c.ID0000 CID, c.BBH000 CBBH, c.LB, x.ID0000, x.XM0000, x.HZZT00, x.DLXH00, x.BBH000,
       CASE WHEN x.PBLX00='1' AND x.JZYS00=0 THEN $1 ELSE x.JZYS00 END AS JZYS00
  from (select pg_snapshot_xmax(t.s)::text::bigint QXMAX,
               array_to_string(array(select pg_snapshot_xip(t.s)::text),',') QXIP,
               to_char(localtimestamp,'YYYYMMDD') QRQ, pg_current_xact_id_if_assigned()::text::bigint QXID
          from (select pg_current_snapshot() s) t) s
  left join (
    select h.ID0000, h.BBH000, COALESCE(h.HZZT00 in ('0','1','2','4') and h.dlxh00>0
             and (h.JZYS00=$1 or (h.PBLX00='1' and h.JZYS00=0)), false) LB
      from SF_HZBR00 h where h.JZKS00=(select $2) and h.HZRQ00=to_char(localtimestamp,'YYYYMMDD')::bpchar
       and h.BBH000>=(select $3)
    union all
    select r.* from (select v from unnest((select $4)) v
                      where pg_visible_in_snapshot(v::text::xid8, pg_current_snapshot())) x(v)
      cross join lateral (
        select h.ID0000, h.BBH000, COALESCE(h.HZZT00 in ('0','1','2','4') and h.dlxh00>0
                 and (h.JZYS00=$1 or (h.PBLX00='1' and h.JZYS00=0)), false) LB
          from SF_HZBR00 h where h.JZKS00=(select $2) and h.HZRQ00=to_char(localtimestamp,'YYYYMMDD')::bpchar
           and h.BBH000=x.v offset 0) r
    union all
    select d.ID0000, d.BBH000, null::boolean from YS_HZBRSC d
     where d.JZKS00=(select $2) and d.HZRQ00=to_char(localtimestamp,'YYYYMMDD')::bpchar
       and (d.BBH000>=(select $3) or d.BBH000 = any ((select $4)::bigint[]))) c on true
  left join lateral (select * from VW_YS_HZBRKS where ID0000=c.ID0000 and c.LB is not false offset 0) x
    on x.jzks00=$2 and x.dlxh00>0 and ((x.JZYS00=$1 and not (x.PBLX00='1' and x.JZYS00=0))
       or (x.PBLX00='1' and x.JZYS00=0 and exists (select 1 from XT_YHBM00 d where d.XTDM00='8' and d.BMBH00=$2 and d.YGBH00=$1)));
\echo '== the waiting list read again (LoadWaitingChanges: the rows written by the last 300 transactions, and the entries among them in the list, in one statement; its plan for any values)'
EXPLAIN (ANALYZE, BUFFERS, COSTS OFF) EXECUTE changes(19001, 1900, :since, '{}');
DEALLOCATE changes;
RESET plan_cache_mode;
\echo '== the entry the doctor holds'
EXPLAIN (ANALYZE, BUFFERS, COSTS OFF)
select ID0000 from SF_HZBR00 where JZKS00=1900 and JZYS00=19001 and HZZT00 in ('1','4')
   and HZRQ00=to_char(localtimestamp,'YYYYMMDD')::bpchar order by ID0000 limit 1;
\echo '== the special categories of the department list'
EXPLAIN (ANALYZE, BUFFERS, COSTS OFF)
select total,a.hzlb00,hzlbmc from bm_hzlb00 a,
  (select count(*) total,hzlb00 from VW_YS_HZBR00 where hzlb00>1 and jzys00=19001 and jzks00=1900 and PBLX00='1'
    group by hzlb00) b where a.hzlb00=b.hzlb00 order by a.hzlb00;
\echo '== the room call of doctor 19001: the schedule rows of the free waiting entries (SP_YS_CZJZCL skips through them)'
EXPLAIN (ANALYZE, BUFFERS, COSTS OFF)
SELECT h.YSPBID FROM SF_HZBR00 h
 WHERE h.JZKS00 = 1900 AND h.HZRQ00 = to_char(localtimestamp, 'YYYYMMDD')::bpchar AND h.HZZT00 = '0' AND h.JZYS00 = 0
   AND h.YSPBID IS NOT NULL
 ORDER BY h.YSPBID LIMIT 1;
\echo '== the room call of doctor 19001: the free entries without a schedule row in the list order (the first ten)'
EXPLAIN (ANALYZE, BUFFERS, COSTS OFF)
SELECT h.ID0000 FROM SF_HZBR00 h
 WHERE h.JZKS00 = 1900 AND h.HZRQ00 = to_char(localtimestamp, 'YYYYMMDD')::bpchar AND h.HZZT00 = '0'
   AND h.JZYS00 = 0 AND h.YSPBID IS NULL AND h.DLXH00 > 0 AND (h.PBLX00 = '1' OR h.JZYS00 = 19001)
 ORDER BY h.YSPBID, h.PBLX00, h.DLXH00, h.ID0000 LIMIT 10;
\echo '== the room call of doctor 19001 (rolled back)'
BEGIN;
EXPLAIN (ANALYZE, BUFFERS, COSTS OFF)
SELECT * FROM SP_YS_CZJZCL(0, 19001, 1900, 4, 19001, 'Y', 19001);
ROLLBACK;
\echo '== the desk: how many wait'
EXPLAIN (ANALYZE, BUFFERS, COSTS OFF)
SELECT count(*) FROM SF_HZBR00 WHERE JZKS00 = 1900 AND HZZT00 = '0' AND HZRQ00 = to_char(localtimestamp, 'YYYYMMDD')::bpchar;
\echo '== the queue table'
SELECT HZZT00, count(*) FROM SF_HZBR00 WHERE JZKS00 = 1900 AND HZRQ00 = to_char(localtimestamp, 'YYYYMMDD')::bpchar GROUP BY 1 ORDER BY 1;
SELECT n_live_tup, n_dead_tup, n_tup_upd, n_tup_hot_upd, last_autovacuum, autovacuum_count, last_autoanalyze
  FROM pg_stat_user_tables WHERE relname = 'sf_hzbr00';
\echo '== the queue table''s indexes: scans since the server started (or restarted) and their size in pages'
SELECT indexrelname, idx_scan, idx_tup_read, idx_tup_fetch, pg_relation_size(indexrelid) / 8192 AS pages
  FROM pg_stat_user_indexes WHERE relname = 'sf_hzbr00' ORDER BY indexrelname;
