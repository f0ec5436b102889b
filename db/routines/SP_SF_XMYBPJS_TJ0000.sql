-- SP_SF_XMYBPJS_TJ0000: the prescription averages of the charge lines charged from
-- AS_KSRQ00 to AS_JSRQ00 ("YYYYMMDD", both included) for one class of patients, written
-- into BM_XMPJS0 under a new id returned in AD_ID0000. The class goes by the fee
-- category of the charge document (else the patient's): AS_YBLBMC "0" the A-card
-- patients, whose fee category is named with "A卡"; "1" every other patient; "2" the
-- insured, whose fee category has an insurance category (IC_YBBRLB). One row per ordering
-- department and doctor: XMHJ00 the lines' total (refunds subtracted), CFS000 the
-- prescriptions — the charge documents whose lines of that department and doctor add up
-- to more than 0 —, PJS000 = XMHJ00 / CFS000 and YPPJS0 the drug lines (charge items above
-- 9999999996) / CFS000 (empty without a prescription), SFXM01..SFXM80 the amount per
-- invoice category by its two-digit number. The last row, KDKS00 9999999999, sums them;
-- its CFS000 counts each charge document once (those whose lines add up to more than 0),
-- though its lines may be several doctors' or departments'.
-- A failure leaves AS_YHMSG0 and AS_SYSMSG set and writes nothing; it never commits.
--
-- How it reads a year: from the summary the charge lines' triggers keep (SF_CFPJRJ,
-- SF_CFPJRC, db/routines/SP_SF_CFPJ.sql): per day, class key, department, doctor (and item)
-- the amounts and the prescriptions and documents above 0 of the documents whose lines lie
-- on one day; a few thousand rows a day, summed by department and doctor (and item). The
-- documents whose lines lie on several days (SF_CFPJKR) and reach into the range are read
-- line by line as before, since whether each counts depends on which of its days the range
-- holds: their range's lines, their sums per document and per department/doctor in window
-- functions. The class keys go into the class by the category dictionary at each run (a
-- category renamed or made insured counts at once). The averages merge nothing (their unit
-- is rolled back): the window merges the range's added rows first (SP_SF_CFPJ_HB).
CREATE OR REPLACE FUNCTION SP_SF_XMYBPJS_TJ0000(AS_KSRQ00 text, AS_JSRQ00 text, AS_YBLBMC text,
                                                OUT AD_ID0000 numeric, OUT AS_YHMSG0 text, OUT AS_SYSMSG text)
LANGUAGE plpgsql SET work_mem = '64MB' AS $$
DECLARE
    sums text;
    totals text;
    names text;
    targets text;
    inside varchar[];
    outside varchar[];
BEGIN
    AS_YHMSG0 := '';
    AS_SYSMSG := '';
    IF AS_KSRQ00 IS NULL OR AS_JSRQ00 IS NULL OR AS_KSRQ00 !~ '^[0-9]{8}$' OR AS_JSRQ00 !~ '^[0-9]{8}$' THEN
        AS_YHMSG0 := '统计日期不正确';
        RETURN;
    END IF;
    IF AS_YBLBMC IS NULL OR AS_YBLBMC NOT IN ('0', '1', '2') THEN
        AS_YHMSG0 := '病人类别不正确';
        RETURN;
    END IF;
    BEGIN
        AD_ID0000 := nextval('SQ_BM_XMPJS0_ID0000');
        SELECT string_agg(format('sum(je) FILTER (WHERE col = %s) c%s', n, n), ', ' ORDER BY n),
               string_agg(format('sum(c%s) AS c%s', n, n), ', ' ORDER BY n),
               string_agg(format('c%s', n), ', ' ORDER BY n),
               string_agg(format('SFXM%s', lpad(n::text, 2, '0')), ', ' ORDER BY n)
          INTO sums, totals, names, targets
          FROM generate_series(1, 80) n;
        -- The fee categories of the class and those outside it. A document whose category
        -- is in neither (none, or one the dictionary lacks) belongs to "every other
        -- patient" only.
        SELECT COALESCE(array_agg(f.FBBH00) FILTER (WHERE f.yes), '{}'),
               COALESCE(array_agg(f.FBBH00) FILTER (WHERE NOT f.yes), '{}')
          INTO inside, outside
          FROM (SELECT b.FBBH00,
                       CASE AS_YBLBMC WHEN '2' THEN EXISTS (SELECT 1 FROM IC_YBBRLB y WHERE y.FBBH00 = b.FBBH00)
                                      WHEN '0' THEN COALESCE(b.FBMC00, '') LIKE '%A卡%'
                                      ELSE COALESCE(b.FBMC00, '') NOT LIKE '%A卡%' END AS yes
                  FROM BM_BRFBB0 b) f;
        -- one: the summary's amounts per department, doctor and item, and its counts per
        -- department and doctor (xm NULL, je NULL, a 0: a department and doctor whose
        -- lines of the range came and went has counts and no amounts), of the class. spread: the lines of
        -- the range of the documents of several days, of the class. marked: each with its
        -- document and department/doctor sums and whether it is the first row of either.
        -- small: both per department, doctor and item: the amount, the drug amount, the
        -- prescriptions and the documents above 0.
        EXECUTE format(
            'WITH cols AS ('
            '  SELECT DISTINCT ON (s.SFXMID) s.SFXMID, '
            '         CASE WHEN trim(c.BH0000) ~ ''^[0-9]{1,2}$'' THEN trim(c.BH0000)::int END AS col '
            '    FROM BM_YYSFXM s JOIN BM_FPXM00 c ON c.FPXMID = s.MZFPID ORDER BY s.SFXMID), '
            'one AS ('
            '  SELECT KDKS00 AS ks, KDYS00 AS ys, XMBH00 AS xm, sum(HJJE00) AS je, 0::bigint AS n, 0::bigint AS docs, 1 AS a '
            '    FROM SF_CFPJRJ '
            '   WHERE CZRQ00 BETWEEN $1::bpchar AND $2::bpchar '
            '     AND CASE WHEN FBBH00 = ANY ($5) THEN true WHEN FBBH00 = ANY ($6) THEN false ELSE $3 = ''1'' END '
            '   GROUP BY KDKS00, KDYS00, XMBH00 HAVING sum(MXTS00) > 0 '
            '  UNION ALL '
            '  SELECT KDKS00, KDYS00, NULL, NULL, sum(CFS000), sum(DJS000), 0 '
            '    FROM SF_CFPJRC '
            '   WHERE CZRQ00 BETWEEN $1::bpchar AND $2::bpchar '
            '     AND CASE WHEN FBBH00 = ANY ($5) THEN true WHEN FBBH00 = ANY ($6) THEN false ELSE $3 = ''1'' END '
            '   GROUP BY KDKS00, KDYS00), '
            'spread AS ('
            '  SELECT m.DJH000 AS djh, m.KDKS00 AS ks, m.KDYS00 AS ys, m.XMBH00 AS xm, COALESCE(m.HJJE00, 0) AS je '
            '    FROM SF_CFPJKR k '
            '    JOIN SF_BRFY00 d ON d.DJH000 = k.DJH000 '
            '    JOIN SF_FYMX00 m ON m.DJH000 = k.DJH000 AND m.CZRQ00 BETWEEN $1::bpchar AND $2::bpchar '
            '   WHERE k.JSRQ00 >= $1::bpchar AND k.QSRQ00 <= $2::bpchar '
            '     AND CASE WHEN SF_CFPJ_FB(d.BRFB00, d.BRID00) = ANY ($5) THEN true '
            '              WHEN SF_CFPJ_FB(d.BRFB00, d.BRID00) = ANY ($6) THEN false ELSE $3 = ''1'' END), '
            'marked AS (SELECT ks, ys, xm, je, '
            '                  sum(je) OVER byks AS ksje, row_number() OVER byks AS ksrow, '
            '                  sum(je) OVER bydoc AS docje, row_number() OVER bydoc AS docrow '
            '             FROM spread WINDOW bydoc AS (PARTITION BY djh), byks AS (PARTITION BY djh, ks, ys)), '
            'small AS (SELECT ks, ys, xm, je, n, docs, a FROM one '
            '          UNION ALL '
            '          SELECT ks, ys, xm, sum(je), '
            '                 count(*) FILTER (WHERE ksrow = 1 AND ksje > 0), '
            '                 count(*) FILTER (WHERE docrow = 1 AND docje > 0), 1 '
            '            FROM marked GROUP BY xm, ks, ys), '
            'keyed AS (SELECT ks, ys, sum(je) AS hj, COALESCE(sum(je) FILTER (WHERE xm > 9999999996), 0) AS yp, '
            '                 sum(n) AS n, sum(docs) AS docs, %s '
            '            FROM small LEFT JOIN cols k ON k.SFXMID = small.xm GROUP BY ks, ys HAVING max(a) = 1), '
            'total AS (SELECT COALESCE(sum(hj), 0) AS hj, COALESCE(sum(yp), 0) AS yp, COALESCE(sum(docs), 0) AS n, %s '
            '            FROM keyed) '
            'INSERT INTO BM_XMPJS0 (ID0000, KDKS00, KDYS00, XMHJ00, CFS000, PJS000, YPPJS0, %s) '
            'SELECT $4, ks, ys, hj, n, CASE WHEN n > 0 THEN round(hj / n, 2) END, '
            '       CASE WHEN n > 0 THEN round(yp / n, 2) END, %s FROM keyed '
            'UNION ALL '
            'SELECT $4, 9999999999, NULL, hj, n, CASE WHEN n > 0 THEN round(hj / n, 2) END, '
            '       CASE WHEN n > 0 THEN round(yp / n, 2) END, %s FROM total',
            sums, totals, targets, names, names)
        USING AS_KSRQ00, AS_JSRQ00, AS_YBLBMC, AD_ID0000, inside, outside;
    EXCEPTION WHEN OTHERS THEN
        AD_ID0000 := NULL;
        AS_YHMSG0 := '处方平均数统计失败';
        AS_SYSMSG := SQLERRM;
    END;
END $$;
