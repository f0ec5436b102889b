-- SP_YS_GRCJFY: the average cost per visit of a date range AS_KSRQ00..AS_JSRQ00
-- ("YYYYMMDD", both included), written into BM_YYSFTJ under a new run id returned in
-- AD_ID0000. Scope: AD_KDYS00 a doctor (-1 none); with no doctor, AD_KSBH00 a department
-- (0 the whole hospital). One row per payment method (SJYSXM: the patient's fee class, or
-- with AS_FZXTJ0 "0" his insurance category where he has one), split by department
-- (BMMC00) when AD_KDKSTJ is 1 and by doctor (SFXM99) when AD_TJRK00 is 1 (a department's
-- run) or 2 (the hospital's), and a last
-- row "合计" over all. Registrations and fees are keyed by the same class, the patient's
-- own (the class on the registration or the charge document only for a patient the
-- dictionary lacks), so that a row's fees are those of its registrations. Columns: SFXM01
-- registrations that stand (cancelled ones not counted, nor pre-registrations of a
-- negative category without a fee row, as the doctor's status bar counts them) by their
-- seeing doctor and department; SFXM02 total and SFXM03 drug fees
-- (charge lines of codes above 9999999996) of the lines charged in the range by their
-- ordering doctor and department, refunds (negative lines) subtracted; SFXM04 fees per
-- registration, SFXM06 drug fees per registration, SFXM05 the drug share; SFXM17..19 the
-- change of registrations, fees and fees per registration against the same range a year
-- before, SFXM27..29 against the range of the same length just before (NULL where the
-- earlier figure is 0). It writes only work rows; the caller rolls them back after
-- reading them. PZXCGBZ 1 on success.
CREATE OR REPLACE FUNCTION SP_YS_GRCJFY(AS_KSRQ00 text, AS_JSRQ00 text, AD_KDKSTJ numeric, AD_KDYS00 numeric,
                                        AS_FZXTJ0 text, OUT AD_ID0000 numeric, OUT PZXCGBZ numeric,
                                        OUT PTSXX00 text, OUT PXXXX00 text, AD_KSBH00 numeric,
                                        AD_TJRK00 numeric DEFAULT 0)
-- The run's hashes of a year (the patients, the documents, the groups) stay in memory with
-- 64 MB a step; the default 4 MB spilled them to disk. The planner cannot tell how few
-- groups the payment-method columns make (it counts one a row) and would sort a period's
-- rows by their texts to group them, which took longer than reading them; without a
-- sort it groups them in a hash. (The written order is the aggregate's own ORDER BY.)
-- A day's or a department's run finds its few thousand documents and patients by their
-- keys; priced as reads from a disk (the default random_page_cost 4) every key look-up
-- seemed dearer than reading all 300,000 patients into a hash, which made a day cost
-- half a second. The tables a run reads are those the workstations work in, so they are
-- in memory: a look-up is priced as such.
LANGUAGE plpgsql SET work_mem = '64MB' SET enable_sort = off SET random_page_cost = 1.1 AS $$
DECLARE
    d1 date;
    d2 date;
    days int;
    -- The periods as the date columns are typed: this range, the same a year before, the
    -- range of the same length just before.
    f0 char(8);
    t0 char(8);
    f1 char(8);
    t1 char(8);
    f2 char(8);
    t2 char(8);
    -- The run's rows, in the order they are written.
    run_rows jsonb;
    -- How the documents of the range's lines are found.
    documents text;
    -- How a period's registrations and fees are summed by their class.
    counted text;
BEGIN
    IF AS_KSRQ00 !~ '^[0-9]{8}$' OR AS_JSRQ00 !~ '^[0-9]{8}$' THEN
        RAISE EXCEPTION '统计日期不正确';
    END IF;
    d1 := to_date(AS_KSRQ00, 'YYYYMMDD');
    d2 := to_date(AS_JSRQ00, 'YYYYMMDD');
    IF d2 < d1 THEN
        RAISE EXCEPTION '统计日期不正确';
    END IF;
    days := d2 - d1 + 1;
    AD_ID0000 := nextval('SQ_BM_YYSFTJ_ID0000');
    f0 := to_char(d1, 'YYYYMMDD');
    t0 := to_char(d2, 'YYYYMMDD');
    f1 := to_char(d1 - interval '1 year', 'YYYYMMDD');
    t1 := to_char(d2 - interval '1 year', 'YYYYMMDD');
    f2 := to_char(d1 - days, 'YYYYMMDD');
    t2 := to_char(d1 - 1, 'YYYYMMDD');

    -- Planned for this run's values (a cached plan would keep the scope's OR branches and
    -- leave the department's and doctor's indexes unused), each period's range a constant
    -- of its own typed as the date columns, so that their indexes take the ranges and the
    -- planner knows how many rows each reads.
    -- A period's charge lines are first summed per document, ordering department and
    -- doctor, as SF_FYMX00_CZRQ00_KEYS hands them over in that order: no hash, no sort, and
    -- a month's 500,000 lines become 150,000 sums, each needing its document once. A line
    -- is taken by its own date: a refund written later to an older document carries the
    -- later date, so the documents cannot be narrowed by theirs.
    -- The documents of a run of up to two months are found by their key: reading all
    -- 900,000 documents into a hash took about twice as long as a month's 150,000 look-ups,
    -- though the planner prices the hash lower. For a week or a doctor, a few thousand
    -- sums, the look-up is a subquery a sum, run by one process: parallel workers cost
    -- more to start than they save there, and on a busy server made a day three times
    -- slower. For the hospital's or a department's longer run the key is matched as one
    -- element of an array, which only an index look-up can do (an equality would be
    -- hashed), and which the planner still counts as one document a sum, so that the
    -- parallel workers that read the sums look their documents up as well. A department's
    -- run of more than two months hashes them. The hospital's run of more than a week takes
    -- the range's lines one by one to their documents, hashed, rather than their sums: one
    -- process made each period's sums (a month's took 0.6 s), while the lines are read,
    -- joined and summed by all the parallel workers at once (a year 4.7 s instead of
    -- 14.7 s, a month 1.0 s instead of 1.3-2.0 s, on a busy machine).
    -- The registrations and the documents then go side by side to their patients, read
    -- once for both, and are summed by the plain columns that decide a row's payment
    -- method (the patient's class and insurance category, the class on the registration or
    -- the document): a few thousand groups even for a year, and only those are named from
    -- the dictionaries.
    -- The figures are read by a SELECT and written after it: an INSERT ... SELECT never
    -- runs in parallel, a SELECT may.
    counted := $c$        SELECT min(g.p) AS p, b.FBBH00, b.YBLB00, min(g.rfb) AS rfb, min(g.dfb) AS dfb, min(g.ks) AS ks,
               min(g.ys) AS ys, sum(g.ghs) AS ghs, sum(g.zfy) AS zfy, sum(g.yf) AS yf
          FROM (SELECT format('%s|%s||%s|%s', r.p, quote_nullable(r.FBMC00), CASE WHEN $8 = 1 THEN r.GHKS00 END,
                              CASE WHEN $9 IN (1, 2) THEN r.JZYS00 END) AS k,
                       r.p, r.BRID00, r.FBMC00 AS rfb, NULL::numeric AS dfb,
                       CASE WHEN $8 = 1 THEN r.GHKS00 END AS ks,
                       CASE WHEN $9 IN (1, 2) THEN r.JZYS00 END AS ys,
                       1 AS ghs, NULL::numeric AS zfy, NULL::numeric AS yf
                  FROM (SELECT 0 AS p, * FROM SF_BRXXB0 WHERE GHRQ00 BETWEEN $1 AND $2
                        UNION ALL
                        SELECT 1, * FROM SF_BRXXB0 WHERE GHRQ00 BETWEEN $3 AND $4
                        UNION ALL
                        SELECT 2, * FROM SF_BRXXB0 WHERE GHRQ00 BETWEEN $5 AND $6) r
                  LEFT JOIN (SELECT DISTINCT GFLB00 FROM SF_GHF000 WHERE GFLB00 < 0) c ON c.GFLB00 = r.GHLB00
                 WHERE r.THBZ00 <> '0'
                   AND (r.GHLB00 >= 0 OR c.GFLB00 IS NOT NULL)
                   AND ($10 = -1 OR r.JZYS00 = $10)
                   AND ($10 <> -1 OR COALESCE($11, 0) = 0 OR r.JZKS00 = $11)
                UNION ALL
                SELECT format('%s|NULL|%s|%s|%s', m.p, d.BRFB00, CASE WHEN $8 = 1 THEN m.KDKS00 END,
                              CASE WHEN $9 IN (1, 2) THEN m.KDYS00 END),
                       m.p, d.BRID00, NULL, d.BRFB00,
                       CASE WHEN $8 = 1 THEN m.KDKS00 END,
                       CASE WHEN $9 IN (1, 2) THEN m.KDYS00 END,
                       0, m.zfy, m.yf
                  FROM {documents}) g
          LEFT JOIN BM_BRXXB0 b ON b.BRID00 = g.BRID00
         GROUP BY g.k, b.FBBH00, b.YBLB00
    $c$;
    -- The whole hospital's run reads the summary the triggers keep (YS_CJFYRJ, YS_CJFYGH):
    -- the same sums, a row a day, department, doctor and class instead of every line and
    -- registration with its document and patient. Grouped by the columns that decide a
    -- row's payment method, as above; the groups are named and summed by key below.
    IF AD_KDYS00 = -1 AND COALESCE(AD_KSBH00, 0) = 0 THEN
        counted := $c$
        SELECT p, FBBH00, YBLB00, rfb, dfb, ks, ys, sum(ghs) AS ghs,
               -- The sums as the lines make them: no fee where no line, a drug fee of no
               -- drug line 0, else the amounts.
               CASE WHEN sum(mx) <> 0 THEN sum(zfy) END AS zfy,
               CASE WHEN sum(ypts) <> 0 THEN sum(yf) ELSE 0 END AS yf
          FROM (SELECT r.p, r.FBBH00, r.YBLB00, r.FBMC00 AS rfb, NULL::numeric AS dfb,
                       CASE WHEN $8 = 1 THEN r.GHKS00 END AS ks, CASE WHEN $9 IN (1, 2) THEN r.JZYS00 END AS ys,
                       r.GHS000 AS ghs, NULL::numeric AS zfy, NULL::numeric AS yf, 0 AS mx, 0 AS ypts
                  FROM (SELECT 0 AS p, * FROM YS_CJFYGH WHERE GHRQ00 BETWEEN $1 AND $2
                        UNION ALL
                        SELECT 1, * FROM YS_CJFYGH WHERE GHRQ00 BETWEEN $3 AND $4
                        UNION ALL
                        SELECT 2, * FROM YS_CJFYGH WHERE GHRQ00 BETWEEN $5 AND $6) r
                  LEFT JOIN (SELECT DISTINCT GFLB00 FROM SF_GHF000 WHERE GFLB00 < 0) c ON c.GFLB00 = r.GHLB00
                 WHERE r.GHLB00 >= 0 OR c.GFLB00 IS NOT NULL
                UNION ALL
                SELECT m.p, m.FBBH00, m.YBLB00, NULL, m.BRFB00,
                       CASE WHEN $8 = 1 THEN m.KDKS00 END, CASE WHEN $9 IN (1, 2) THEN m.KDYS00 END,
                       0, m.ZFY000, m.YF0000, m.MXTS00, m.YPTS00
                  FROM (SELECT 0 AS p, * FROM YS_CJFYRJ WHERE CZRQ00 BETWEEN $1 AND $2
                        UNION ALL
                        SELECT 1, * FROM YS_CJFYRJ WHERE CZRQ00 BETWEEN $3 AND $4
                        UNION ALL
                        SELECT 2, * FROM YS_CJFYRJ WHERE CZRQ00 BETWEEN $5 AND $6) m) g
         GROUP BY p, FBBH00, YBLB00, rfb, dfb, ks, ys
    $c$;
    END IF;
    IF days <= 7 OR AD_KDYS00 <> -1 THEN
        documents := 'doc_lines m CROSS JOIN LATERAL (SELECT BRID00, BRFB00 FROM SF_BRFY00 d WHERE d.DJH000 = m.DJH000 OFFSET 0) d';
    ELSIF COALESCE(AD_KSBH00, 0) = 0 THEN
        documents := 'each_line m JOIN SF_BRFY00 d ON d.DJH000 = m.DJH000';
    ELSIF days <= 62 THEN
        documents := 'doc_lines m JOIN SF_BRFY00 d ON d.DJH000 = ANY (ARRAY[m.DJH000])';
    ELSE
        documents := 'doc_lines m JOIN SF_BRFY00 d ON d.DJH000 = m.DJH000';
    END IF;
    EXECUTE replace($q$
    WITH
    -- A period's charge lines summed per document and ordering department and doctor, in
    -- the order of the index on the charge date that holds every column they need.
    doc_lines AS (
        SELECT 0 AS p, DJH000, KDKS00, KDYS00, sum(HJJE00) AS zfy,
               sum(CASE WHEN XMBH00 > 9999999996 THEN HJJE00 ELSE 0 END) AS yf
          FROM SF_FYMX00
         WHERE CZRQ00 BETWEEN $1 AND $2
           AND ($10 = -1 OR KDYS00 = $10)
           AND ($10 <> -1 OR COALESCE($11, 0) = 0 OR KDKS00 = $11)
         GROUP BY CZRQ00, DJH000, KDKS00, KDYS00
        UNION ALL
        SELECT 1, DJH000, KDKS00, KDYS00, sum(HJJE00),
               sum(CASE WHEN XMBH00 > 9999999996 THEN HJJE00 ELSE 0 END)
          FROM SF_FYMX00
         WHERE CZRQ00 BETWEEN $3 AND $4
           AND ($10 = -1 OR KDYS00 = $10)
           AND ($10 <> -1 OR COALESCE($11, 0) = 0 OR KDKS00 = $11)
         GROUP BY CZRQ00, DJH000, KDKS00, KDYS00
        UNION ALL
        SELECT 2, DJH000, KDKS00, KDYS00, sum(HJJE00),
               sum(CASE WHEN XMBH00 > 9999999996 THEN HJJE00 ELSE 0 END)
          FROM SF_FYMX00
         WHERE CZRQ00 BETWEEN $5 AND $6
           AND ($10 = -1 OR KDYS00 = $10)
           AND ($10 <> -1 OR COALESCE($11, 0) = 0 OR KDKS00 = $11)
         GROUP BY CZRQ00, DJH000, KDKS00, KDYS00),
    -- The same lines each on its own, for the hospital's longer runs.
    each_line AS (
        SELECT 0 AS p, DJH000, KDKS00, KDYS00, HJJE00 AS zfy,
               CASE WHEN XMBH00 > 9999999996 THEN HJJE00 ELSE 0 END AS yf
          FROM SF_FYMX00 WHERE CZRQ00 BETWEEN $1 AND $2
        UNION ALL
        SELECT 1, DJH000, KDKS00, KDYS00, HJJE00, CASE WHEN XMBH00 > 9999999996 THEN HJJE00 ELSE 0 END
          FROM SF_FYMX00 WHERE CZRQ00 BETWEEN $3 AND $4
        UNION ALL
        SELECT 2, DJH000, KDKS00, KDYS00, HJJE00, CASE WHEN XMBH00 > 9999999996 THEN HJJE00 ELSE 0 END
          FROM SF_FYMX00 WHERE CZRQ00 BETWEEN $5 AND $6),
    -- Registrations and documents side by side, each with its patient and its own class
    -- (the registration's class name, the document's class number), so that the patients
    -- are read once for both. The categories of a negative number that have a fee row are
    -- joined rather than looked up by a subquery in the condition, which only the leading
    -- process can run and which so kept the registrations from parallel workers.
    -- A row's own columns are grouped as one text g.k made in each branch (the period, the
    -- class name quoted or NULL, the class number, department and doctor, empty when
    -- NULL): the planner counts the groups of a column of a union as 200 each and their
    -- product as more groups than rows, and so never let the parallel workers sum what
    -- they read; by one such column it does (a year's run summed 3.7 million rows in the
    -- leading process alone).
    counted AS ({counted}),
    -- Each group named by the class that decides its payment method: the patient's, else
    -- the one on the registration or the document.
    named AS (
        SELECT c.p,
               CASE WHEN $7 = '0' THEN COALESCE(y.YBMC00, f.FBMC00, c.rfb, df.FBMC00)
                    ELSE COALESCE(f.FBMC00, c.rfb, df.FBMC00) END AS fkfs,
               c.ks, c.ys, c.ghs, c.zfy, c.yf
          FROM counted c
          LEFT JOIN BM_BRFBB0 f ON f.FBBH00 = c.FBBH00
          LEFT JOIN BM_BRFBB0 df ON df.FBBH00 = c.dfb::varchar
          LEFT JOIN IC_YBBRLB y ON y.FBBH00 = c.FBBH00 AND y.YBLB00 = c.YBLB00),
    -- A period's registrations and fees under one key (a key with no NULL-safe hash, so
    -- grouped rather than joined).
    keyed AS (
        SELECT p, fkfs, ks, ys, sum(ghs) AS ghs, sum(COALESCE(zfy, 0)) AS zfy, sum(COALESCE(yf, 0)) AS yf
          FROM named
         GROUP BY p, fkfs, ks, ys),
    rolled AS (
        SELECT 0 AS total, fkfs, ks, ys,
               sum(ghs) FILTER (WHERE p = 0) AS ghs0, sum(zfy) FILTER (WHERE p = 0) AS zfy0,
               sum(yf) FILTER (WHERE p = 0) AS yf0,
               sum(ghs) FILTER (WHERE p = 1) AS ghs1, sum(zfy) FILTER (WHERE p = 1) AS zfy1,
               sum(ghs) FILTER (WHERE p = 2) AS ghs2, sum(zfy) FILTER (WHERE p = 2) AS zfy2
          FROM keyed GROUP BY fkfs, ks, ys
        UNION ALL
        SELECT 1, '合计', NULL, NULL,
               sum(ghs) FILTER (WHERE p = 0), sum(zfy) FILTER (WHERE p = 0), sum(yf) FILTER (WHERE p = 0),
               sum(ghs) FILTER (WHERE p = 1), sum(zfy) FILTER (WHERE p = 1),
               sum(ghs) FILTER (WHERE p = 2), sum(zfy) FILTER (WHERE p = 2)
          FROM keyed HAVING count(*) FILTER (WHERE p = 0) > 0),
    figures AS (
        SELECT r.*, COALESCE(ghs0, 0) AS g0, COALESCE(zfy0, 0) AS z0, COALESCE(yf0, 0) AS y0,
               COALESCE(ghs1, 0) AS g1, COALESCE(zfy1, 0) AS z1, COALESCE(ghs2, 0) AS g2, COALESCE(zfy2, 0) AS z2
          FROM rolled r
         WHERE COALESCE(ghs0, 0) <> 0 OR COALESCE(zfy0, 0) <> 0)
    SELECT jsonb_agg(jsonb_build_array(
               COALESCE(x.fkfs, '未知'), k.BMMC00, x.ys, x.g0, x.z0, x.y0,
               CASE WHEN x.g0 <> 0 THEN round(x.z0 / x.g0, 4) END,
               CASE WHEN x.z0 <> 0 THEN round(x.y0 / x.z0, 4) END,
               CASE WHEN x.g0 <> 0 THEN round(x.y0 / x.g0, 4) END,
               CASE WHEN x.g1 <> 0 THEN round((x.g0 - x.g1) / x.g1, 4) END,
               CASE WHEN x.z1 <> 0 THEN round((x.z0 - x.z1) / x.z1, 4) END,
               CASE WHEN x.g0 <> 0 AND x.g1 <> 0 AND x.z1 <> 0
                    THEN round((x.z0 / x.g0 - x.z1 / x.g1) / (x.z1 / x.g1), 4) END,
               CASE WHEN x.g2 <> 0 THEN round((x.g0 - x.g2) / x.g2, 4) END,
               CASE WHEN x.z2 <> 0 THEN round((x.z0 - x.z2) / x.z2, 4) END,
               CASE WHEN x.g0 <> 0 AND x.g2 <> 0 AND x.z2 <> 0
                    THEN round((x.z0 / x.g0 - x.z2 / x.g2) / (x.z2 / x.g2), 4) END)
             ORDER BY x.total, x.fkfs, k.BMMC00, x.ys)
      FROM figures x
      LEFT JOIN BM_BMBM00 k ON k.BMBH00 = x.ks
    $q$, '{counted}', replace(counted, '{documents}', documents)) INTO run_rows USING f0, t0, f1, t1, f2, t2, AS_FZXTJ0, AD_KDKSTJ, AD_TJRK00, AD_KDYS00, AD_KSBH00;

    INSERT INTO BM_YYSFTJ (ID0000, SJYSXM, BMMC00, SFXM99, SFXM01, SFXM02, SFXM03, SFXM04, SFXM05, SFXM06,
                           SFXM17, SFXM18, SFXM19, SFXM27, SFXM28, SFXM29)
    SELECT AD_ID0000, r->>0, r->>1, (r->>2)::numeric, (r->>3)::numeric, (r->>4)::numeric, (r->>5)::numeric,
           (r->>6)::numeric, (r->>7)::numeric, (r->>8)::numeric, (r->>9)::numeric, (r->>10)::numeric,
           (r->>11)::numeric, (r->>12)::numeric, (r->>13)::numeric, (r->>14)::numeric
      FROM jsonb_array_elements(run_rows) WITH ORDINALITY AS t(r, n)
     ORDER BY n;

    PZXCGBZ := 1;
    PTSXX00 := NULL;
    PXXXX00 := NULL;
END $$;
