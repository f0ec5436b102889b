-- The consistency of a clinic's database after the soak (bench/run-soak), over the whole
-- database: one row per rule, with the number of rows that break it (0 for every rule on
-- a sound database). One statement, so that a program can run it as it is.
--
-- The rules:
--  1 a doctor's prescription has its lines;
--  2 it has its pharmacy copy;
--  3 the pharmacy copy has as many lines and the same total as the prescription;
--  4 the prescription's total is what its pharmacy lines charge the patient;
--  5 a charged pharmacy prescription has its charge document;
--  6 a charge document's amount is what the patient pays on its prescriptions' lines;
--  7 a patient's deposit balance is his deposits less his charges;
--  8 a queue entry's visit is written by the doctor who holds the entry (an entry called
--    by two doctors shows as rows of the other one);
--  9 a prescription's header, its lines and its pharmacy lines came in one commit (rows
--    whose commit time is unknown, from before commit times were kept or frozen, are not
--    counted);
-- 10 no number is handed out twice: a charge number is a payment or a charge document,
--    never both, and no table holds a number its sequence has still to hand out;
-- 11 a request's amount is what its price lines charge;
-- 12 a charged request has its charge document;
-- 16 the diagnoses of a visit a workstation saved today come from the commit of its last
--    save (the one that wrote its prescription last);
-- 17 so do the price lines of its requests on the other items' and the lab page (the
--    request rows themselves are written again when the end of the encounter charges them);
-- 18 so does its registration, marked seen ("2"; the record's save writes the row at every
--    save, the seen mark at the first);
-- 19 a visit a workstation reported ended with 诊结 (SOAK_ENDED, filled by bench/run-soak
--    from the workstations' logs; an end that told the doctor of a failed charge goes on to
--    finish the visit, for the cashier to charge, and is not reported) has its charges:
--    every pharmacy prescription and request of the visit charged, on a charge document
--    of the visit.
-- 13 a visit whose prescription a workstation saved today has its record, with the
--    record's composed text, and the requests of its other items and lab pages, all from
--    the same commit as the prescription.
-- 14 a committed lab request of a visit is at the laboratory, created there once (its
--    group's record, as the laboratory's fake logged it: SOAK_LAB_TOLD, filled by
--    bench/run-soak; a request told again after a workstation died at the laboratory's
--    answer finds its record and creates none);
-- 15 no message to the laboratory is left unsent or unsettled;
-- 20 no visit of the soak's workstations is stored twice: each saves a visit's one
--    prescription once (a workstation that takes a visit back finds it saved and ends it),
--    so a second prescription of a visit is a save stored again after it was stored,
--    for example one reported not saved or in doubt after its commit went through.
-- A charge document's amount (rule 6) is what the patient pays on its prescriptions' lines
-- and its requests.
WITH
rx_lines AS (
    SELECT CFLSH0, count(*) AS n FROM YS_CFMX00 GROUP BY CFLSH0),
copy_lines AS (
    SELECT CFLSH0, count(*) AS n, sum(COALESCE(ZFJE00, 0)) AS charged FROM YF_MZCFMX GROUP BY CFLSH0),
doc_paid AS (
    SELECT DJH000, sum(paid) AS paid FROM (
        SELECT a.DJH000, COALESCE(b.ZFJE00, 0) AS paid
          FROM YF_MZCF00 a JOIN YF_MZCFMX b ON b.CFLSH0 = a.CFLSH0
         WHERE a.CFZT00 IN ('1', '2') AND a.DJH000 > 0
        UNION ALL
        SELECT y.SFDJH0, COALESCE(y.ZJE000, 0) FROM YJ_YW0000 y
         WHERE y.MZZYBZ = '0' AND COALESCE(y.SFDJH0, 0) > 0 AND y.XMZT00 IN ('2', '3', '4')) d
     GROUP BY DJH000),
request_prices AS (
    SELECT YJDJH0, sum(COALESCE(ZFJE00, 0)) AS charged FROM YJ_YWJJ00 GROUP BY YJDJH0),
soak_visits AS (
    -- A visit saved again (a workstation killed and started again) keeps the record of its
    -- last save.
    SELECT h.GHID00, max(pg_xact_commit_timestamp(h.xmin)) AS at FROM YS_CFXXB0 h
     WHERE h.SRRQ00 = to_char(localtimestamp, 'YYYYMMDD')::bpchar AND h.GHID00 >= 870000000
     GROUP BY h.GHID00),
last_saves AS (
    -- The visits of rules 16 to 19 with the commit of their last save.
    SELECT GHID00, at FROM soak_visits),
ended_visits AS (
    SELECT e.GHID00 FROM SF_HZBR00 e JOIN SOAK_ENDED r ON e.ID0000 = r.GHH000::numeric
     WHERE EXISTS (SELECT 1 FROM last_saves v WHERE v.GHID00 = e.GHID00)),
deposits AS (
    SELECT BRID00, sum(JFJE00) AS paid_in FROM SF_BRJFB0 WHERE COALESCE(JFLBID, 1) = 1 GROUP BY BRID00),
charges AS (
    SELECT BRID00, sum(HJJE00) AS charged FROM SF_BRFY00 WHERE COALESCE(JFLBID, 1) = 1 GROUP BY BRID00),
writers AS (
    SELECT GHID00, YSGZH0 AS doctor FROM YS_CFXXB0 UNION SELECT GHID00, JZYS00 FROM YS_BRZDXX),
rx_commits AS (
    SELECT h.CFLSH0, pg_xact_commit_timestamp(h.xmin) AS at FROM YS_CFXXB0 h),
line_commits AS (
    SELECT CFLSH0, pg_xact_commit_timestamp(xmin) AS at FROM YS_CFMX00
    UNION ALL SELECT CFLSH0, pg_xact_commit_timestamp(xmin) FROM YF_MZCFMX)
SELECT rule, broken FROM (
    SELECT 1 AS n, 'prescription without its lines' AS rule,
           (SELECT count(*) FROM YS_CFXXB0 h WHERE NOT EXISTS (SELECT 1 FROM YS_CFMX00 l WHERE l.CFLSH0 = h.CFLSH0)) AS broken
    UNION ALL
    SELECT 2, 'prescription without its pharmacy copy',
           (SELECT count(*) FROM YS_CFXXB0 h WHERE NOT EXISTS (SELECT 1 FROM YF_MZCF00 p WHERE p.CFLSH0 = h.CFLSH0))
    UNION ALL
    SELECT 3, 'pharmacy copy whose lines or total differ from the prescription',
           (SELECT count(*) FROM YS_CFXXB0 h JOIN YF_MZCF00 p ON p.CFLSH0 = h.CFLSH0
              LEFT JOIN rx_lines l ON l.CFLSH0 = h.CFLSH0 LEFT JOIN copy_lines c ON c.CFLSH0 = h.CFLSH0
             WHERE COALESCE(p.CFZJE0, 0) <> COALESCE(h.CFZJE0, 0) OR COALESCE(l.n, 0) <> COALESCE(c.n, 0))
    UNION ALL
    SELECT 4, 'prescription whose total is not what its pharmacy lines charge',
           (SELECT count(*) FROM YS_CFXXB0 h JOIN copy_lines c ON c.CFLSH0 = h.CFLSH0
             WHERE COALESCE(h.CFZJE0, 0) <> c.charged)
    UNION ALL
    SELECT 5, 'charged prescription without its charge document',
           (SELECT count(*) FROM YF_MZCF00 a WHERE a.CFZT00 IN ('1', '2')
               AND NOT EXISTS (SELECT 1 FROM SF_BRFY00 f WHERE f.DJH000 = a.DJH000))
    UNION ALL
    SELECT 6, 'charge document whose amount differs from its prescriptions',
           (SELECT count(*) FROM SF_BRFY00 f LEFT JOIN doc_paid d ON d.DJH000 = f.DJH000
             WHERE COALESCE(f.HJJE00, 0) <> COALESCE(d.paid, 0))
    UNION ALL
    SELECT 7, 'deposit balance other than deposits less charges',
           (SELECT count(*) FROM SF_BRZHXX a LEFT JOIN deposits d ON d.BRID00 = a.BRID00
              LEFT JOIN charges c ON c.BRID00 = a.BRID00
             WHERE a.JFLBID = 1 AND COALESCE(a.ZYE000, 0) <> COALESCE(d.paid_in, 0) - COALESCE(c.charged, 0))
    UNION ALL
    SELECT 8, 'queue entry whose visit another doctor wrote',
           (SELECT count(DISTINCT e.ID0000) FROM SF_HZBR00 e JOIN writers w ON w.GHID00 = e.GHID00
             WHERE e.JZYS00 <> 0 AND w.doctor <> e.JZYS00)
    UNION ALL
    SELECT 9, 'prescription saved in more than one commit',
           (SELECT count(DISTINCT h.CFLSH0) FROM rx_commits h JOIN line_commits l ON l.CFLSH0 = h.CFLSH0
             WHERE l.at <> h.at)
    UNION ALL
    SELECT 10, 'number handed out twice',
           (SELECT count(*) FROM SF_BRFY00 f WHERE EXISTS (SELECT 1 FROM SF_BRJFB0 j WHERE j.DJH000 = f.DJH000))
         + (SELECT count(*) FROM SF_BRFY00 WHERE DJH000 > (SELECT last_value FROM SQ_SF_BRJFB0_DJH000))
         + (SELECT count(*) FROM SF_BRJFB0 WHERE DJH000 > (SELECT last_value FROM SQ_SF_BRJFB0_DJH000))
         + (SELECT count(*) FROM YS_CFXXB0 WHERE CFLSH0 ~ '^[0-9]+$'
               AND CFLSH0::numeric > (SELECT last_value FROM SQ_YS_CFXXB0_CFLSH0))
         + (SELECT count(*) FROM YS_CFMX00 WHERE CFID00 > (SELECT last_value FROM SQ_YS_CFMX00_CFID00))
         + (SELECT count(*) FROM YS_BRZDXX WHERE ZDXXID > (SELECT last_value FROM SQ_YS_BRZDXX_ZDXXID))
         + (SELECT count(*) FROM SF_HZBR00 WHERE ID0000 > (SELECT last_value FROM SQ_SF_HZBR00_ID0000))
         + (SELECT count(*) FROM SF_BRXXB0 WHERE GHID00 > (SELECT last_value FROM SQ_SF_BRXXB0_GHID00))
    UNION ALL
    SELECT 11, 'request whose amount is not what its price lines charge',
           (SELECT count(*) FROM YJ_YW0000 y JOIN request_prices p ON p.YJDJH0 = y.YJDJH0
             WHERE COALESCE(y.ZJE000, 0) <> p.charged)
    UNION ALL
    SELECT 12, 'charged request without its charge document',
           (SELECT count(*) FROM YJ_YW0000 y WHERE y.MZZYBZ = '0' AND y.XMZT00 IN ('2', '3', '4')
               AND NOT EXISTS (SELECT 1 FROM SF_BRFY00 f WHERE f.DJH000 = y.SFDJH0))
    UNION ALL
    SELECT 16, 'visit saved today whose diagnoses are not from the commit of its last save',
           (SELECT count(*) FROM last_saves v
             WHERE NOT EXISTS (SELECT 1 FROM YS_BRZDXX d WHERE d.GHID00 = v.GHID00
                                  AND pg_xact_commit_timestamp(d.xmin) = v.at))
    UNION ALL
    SELECT 17, 'visit saved today whose requests are not from the commit of its last save',
           (SELECT count(*) FROM last_saves v
             WHERE NOT EXISTS (SELECT 1 FROM YJ_YW0000 y JOIN YJ_YWJJ00 p ON p.YJDJH0 = y.YJDJH0
                                WHERE y.ZYGHID = v.GHID00 AND y.ZLXMID = 900001
                                  AND pg_xact_commit_timestamp(p.xmin) = v.at)
                OR NOT EXISTS (SELECT 1 FROM YJ_YW0000 y JOIN YJ_YWJJ00 p ON p.YJDJH0 = y.YJDJH0
                                WHERE y.ZYGHID = v.GHID00 AND y.ZLXMID = 900101
                                  AND pg_xact_commit_timestamp(p.xmin) = v.at))
    UNION ALL
    SELECT 18, 'visit saved today whose registration is not marked seen by the commit of its last save',
           (SELECT count(*) FROM last_saves v JOIN SF_BRXXB0 r ON r.GHID00 = v.GHID00
             WHERE r.THBZ00 <> '2' OR pg_xact_commit_timestamp(r.xmin) IS DISTINCT FROM v.at)
    UNION ALL
    SELECT 19, 'visit reported ended with 诊结 without its charges',
           (SELECT count(*) FROM ended_visits e
             WHERE NOT EXISTS (SELECT 1 FROM SF_BRFY00 f WHERE f.MZID00 = e.GHID00)
                OR EXISTS (SELECT 1 FROM YF_MZCF00 p WHERE p.GHID00 = e.GHID00
                              AND (p.CFZT00 NOT IN ('1', '2') OR NOT EXISTS (
                                   SELECT 1 FROM SF_BRFY00 f WHERE f.DJH000 = p.DJH000 AND f.MZID00 = e.GHID00)))
                OR EXISTS (SELECT 1 FROM YJ_YW0000 y WHERE y.ZYGHID = e.GHID00 AND y.MZZYBZ = '0'
                              AND (y.XMZT00 NOT IN ('2', '3', '4') OR NOT EXISTS (
                                   SELECT 1 FROM SF_BRFY00 f WHERE f.DJH000 = y.SFDJH0 AND f.MZID00 = e.GHID00))))
    UNION ALL
    SELECT 13, 'visit saved today without its record, record text or requests from the same commit',
           (SELECT count(*) FROM soak_visits v
             WHERE NOT EXISTS (SELECT 1 FROM YS_BRBQB0 b WHERE b.GHID00 = v.GHID00
                                  AND pg_xact_commit_timestamp(b.xmin) = v.at)
                OR NOT EXISTS (SELECT 1 FROM YS_BRBL00 t WHERE t.GHID00 = v.GHID00)
                OR NOT EXISTS (SELECT 1 FROM YJ_YW0000 y WHERE y.ZYGHID = v.GHID00 AND y.ZLXMID = 900001)
                OR NOT EXISTS (SELECT 1 FROM YJ_YW0000 y WHERE y.ZYGHID = v.GHID00 AND y.ZLXMID = 900101))
    UNION ALL
    SELECT 14, 'committed lab request not created at the laboratory exactly once',
           (SELECT count(*) FROM YJ_YW0000 y
             WHERE y.ZLXMID = 900101 AND y.ZYGHID >= 870000000 AND y.SL0000 > 0
               AND (SELECT count(*) FROM SOAK_LAB_TOLD t WHERE t.YJFZH0 = y.YJFZH0) <> 1)
    UNION ALL
    SELECT 15, 'message to the laboratory left unsent',
           (SELECT count(*) FROM YS_JYXTFS WHERE ZT0000 <> '1')
    UNION ALL
    SELECT 20, 'visit of the soak stored twice',
           (SELECT count(*) FROM (SELECT h.GHID00 FROM YS_CFXXB0 h
                                   WHERE h.SRRQ00 = to_char(localtimestamp, 'YYYYMMDD')::bpchar AND h.GHID00 >= 870000000
                                   GROUP BY h.GHID00 HAVING count(*) > 1) twice)
) r
ORDER BY n
