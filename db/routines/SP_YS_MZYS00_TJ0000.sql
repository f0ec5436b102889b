-- SP_YS_MZYS00_TJ0000: pivots the raw rows of a doctor income run (BM_YYSFTJ under
-- AD_INID00: BMBH00 the key — a visit or a doctor —, SFXM99 the ordering department of a
-- department-wise run, SFXM02 the charge item, SFXM03 its amount, SFXM05 the visit's
-- registration date) into result rows under a new id returned in AD_ID0000.
-- AS_TJLB00 "0": one column per invoice category, the column number being the category's
-- two-digit BH0000; "1": one column per accounting category (BM_YYSFXM.HSXMID), numbered
-- 1.. in the order of their ids, the numbering written to BM_GHKSTJ_KSDY00 under the
-- result id. A result row per key and department: SFXM01..SFXM80 the amounts per column,
-- XMHJ00 all of the row, YPHJ00 the drug lines (charge items above 9999999996), SFXM100
-- what falls into a category column, SFXM96 the drug share in per cent, SFXM98 the
-- registration date and SFXM97 the row's total (a visit's cost). The last row, BMBH00
-- 9999999999, sums them, SFXM98 counting the keys and SFXM97 the cost per visit of a
-- visit-wise run. AD_XSNR00 is not used. A failure leaves AS_YHMSG0 and AS_SYSMSG set
-- and writes nothing; it writes only work rows and never commits.
CREATE OR REPLACE FUNCTION SP_YS_MZYS00_TJ0000(AD_INID00 numeric, AS_TJLB00 text, OUT AD_ID0000 numeric,
                                               AD_XSNR00 text DEFAULT NULL, OUT AS_YHMSG0 text,
                                               OUT AS_SYSMSG text)
LANGUAGE plpgsql AS $$
DECLARE
    pick text;
    sums text;
    totals text;
    targets text;
    names text;
BEGIN
    AS_YHMSG0 := '';
    AS_SYSMSG := '';
    IF AS_TJLB00 IS NULL OR AS_TJLB00 NOT IN ('0', '1') THEN
        AS_YHMSG0 := '统计类别不正确';
        RETURN;
    END IF;
    BEGIN
        AD_ID0000 := nextval('SQ_BM_YYSFTJ_ID0000');
        IF AS_TJLB00 = '1' THEN
            INSERT INTO BM_GHKSTJ_KSDY00 (ID0000, GHKSBH, GHKSMC)
            SELECT AD_ID0000, n::text, h::text
              FROM (SELECT h, row_number() OVER (ORDER BY h) AS n
                      FROM (SELECT DISTINCT s.HSXMID AS h
                              FROM BM_YYSFTJ r JOIN BM_YYSFXM s ON s.SFXMID = r.SFXM02
                             WHERE r.ID0000 = AD_INID00 AND s.HSXMID IS NOT NULL) d) x
             WHERE n <= 80;
            pick := '(SELECT m.GHKSBH::int FROM BM_YYSFXM s JOIN BM_GHKSTJ_KSDY00 m ON m.ID0000 = $2 '
                    'AND m.GHKSMC = s.HSXMID::text WHERE s.SFXMID = r.SFXM02 LIMIT 1)';
        ELSE
            pick := '(SELECT CASE WHEN trim(f.BH0000) ~ ''^[0-9]{1,2}$'' THEN trim(f.BH0000)::int END '
                    'FROM BM_YYSFXM s JOIN BM_FPXM00 f ON f.FPXMID = s.MZFPID WHERE s.SFXMID = r.SFXM02 LIMIT 1)';
        END IF;
        SELECT string_agg(format('sum(je) FILTER (WHERE col = %s) c%s', n, n), ', ' ORDER BY n),
               string_agg(format('sum(c%s) AS c%s', n, n), ', ' ORDER BY n),
               string_agg(format('c%s', n), ', ' ORDER BY n),
               string_agg(format('SFXM%s', lpad(n::text, 2, '0')), ', ' ORDER BY n)
          INTO sums, totals, names, targets
          FROM generate_series(1, 80) n;
        -- raw is computed once: inlined, its column look-up would be copied into each of
        -- the eighty sums below and run eighty times a row (and planned eighty times).
        EXECUTE format(
            'WITH raw AS MATERIALIZED (SELECT r.BMBH00 AS k, r.SFXM99 AS ks, r.SFXM02 AS xm, COALESCE(r.SFXM03, 0) AS je, '
            '                    r.SFXM05 AS rq, %s AS col '
            '               FROM BM_YYSFTJ r WHERE r.ID0000 = $1), '
            '     keyed AS (SELECT k, ks, sum(je) AS hj, COALESCE(sum(je) FILTER (WHERE xm > 9999999996), 0) AS yp, '
            '                      sum(je) FILTER (WHERE col BETWEEN 1 AND 80) AS zd, max(rq) AS rq, %s '
            '                 FROM raw GROUP BY k, ks), '
            '     total AS (SELECT COALESCE(sum(hj), 0) AS hj, COALESCE(sum(yp), 0) AS yp, sum(zd) AS zd, '
            '                      count(*) AS n, bool_or(rq IS NOT NULL) AS byvisit, %s FROM keyed) '
            'INSERT INTO BM_YYSFTJ (ID0000, BMBH00, SFXM99, XMHJ00, YPHJ00, SFXM100, SFXM98, SFXM97, SFXM96, %s) '
            'SELECT $2, k, ks, hj, yp, zd, rq, CASE WHEN rq IS NOT NULL THEN hj END, '
            '       CASE WHEN hj <> 0 THEN round(yp * 100 / hj, 2) END, %s '
            '  FROM keyed '
            'UNION ALL '
            'SELECT $2, 9999999999, NULL, hj, yp, zd, n, CASE WHEN byvisit AND n > 0 THEN round(hj / n, 2) END, '
            '       CASE WHEN hj <> 0 THEN round(yp * 100 / hj, 2) END, %s '
            '  FROM total',
            pick, sums, totals, targets, names, names)
        USING AD_INID00, AD_ID0000;
    EXCEPTION WHEN OTHERS THEN
        AD_ID0000 := NULL;
        AS_YHMSG0 := '门诊医生收入统计失败';
        AS_SYSMSG := SQLERRM;
    END;
END $$;
