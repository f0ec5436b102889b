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
CREATE OR REPLACE FUNCTION SP_SF_XMYBPJS_TJ0000(AS_KSRQ00 text, AS_JSRQ00 text, AS_YBLBMC text,
                                                OUT AD_ID0000 numeric, OUT AS_YHMSG0 text, OUT AS_SYSMSG text)
LANGUAGE plpgsql AS $$
DECLARE
    sums text;
    totals text;
    names text;
    targets text;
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
        -- One pass over the range's lines, summed two ways at once: per charge document
        -- (its total and drug lines, for the count of prescriptions) and per department,
        -- doctor and invoice category. Eighty sums per document would be held for every
        -- document of the range; per category they are a handful of rows, spread into
        -- their columns afterwards. The total counts a document once, however many
        -- doctors' lines it holds. In grouped, percol 0 marks a document's row (col empty),
        -- 1 a category's row (djh empty).
        EXECUTE format(
            'WITH cols AS ('
            '  SELECT DISTINCT ON (s.SFXMID) s.SFXMID, '
            '         CASE WHEN trim(c.BH0000) ~ ''^[0-9]{1,2}$'' THEN trim(c.BH0000)::int END AS col '
            '    FROM BM_YYSFXM s JOIN BM_FPXM00 c ON c.FPXMID = s.MZFPID ORDER BY s.SFXMID), '
            'lines AS ('
            '  SELECT m.KDKS00 AS ks, m.KDYS00 AS ys, m.DJH000 AS djh, COALESCE(m.HJJE00, 0) AS je, m.XMBH00 AS xm, '
            '         k.col '
            '    FROM SF_FYMX00 m JOIN SF_BRFY00 d ON d.DJH000 = m.DJH000 '
            '    LEFT JOIN cols k ON k.SFXMID = m.XMBH00 '
            '    LEFT JOIN BM_BRXXB0 b ON b.BRID00 = d.BRID00 '
            '    LEFT JOIN BM_BRFBB0 f ON f.FBBH00 = COALESCE(d.BRFB00::varchar, b.FBBH00) '
            '   WHERE m.CZRQ00 BETWEEN $1::bpchar AND $2::bpchar '
            '     AND CASE $3 WHEN ''2'' THEN EXISTS (SELECT 1 FROM IC_YBBRLB y WHERE y.FBBH00 = f.FBBH00) '
            '                 WHEN ''0'' THEN COALESCE(f.FBMC00, '''') LIKE ''%%A卡%%'' '
            '                 ELSE COALESCE(f.FBMC00, '''') NOT LIKE ''%%A卡%%'' END), '
            'grouped AS (SELECT ks, ys, djh, col, sum(je) AS je, sum(je) FILTER (WHERE xm > 9999999996) AS yp, '
            '                 GROUPING(djh) AS percol '
            '            FROM lines GROUP BY GROUPING SETS ((ks, ys, djh), (ks, ys, col))), '
            'docs AS (SELECT ks, ys, djh, je, yp FROM grouped WHERE percol = 0), '
            'keyed AS (SELECT ks, ys, sum(je) FILTER (WHERE percol = 0) AS hj, '
            '                 COALESCE(sum(yp) FILTER (WHERE percol = 0), 0) AS yp, '
            '                 count(*) FILTER (WHERE percol = 0 AND je > 0) AS n, %s '
            '            FROM grouped GROUP BY ks, ys), '
            'paid AS (SELECT count(*) AS n FROM (SELECT djh FROM docs GROUP BY djh HAVING sum(je) > 0) p), '
            'total AS (SELECT COALESCE(sum(hj), 0) AS hj, COALESCE(sum(yp), 0) AS yp, (SELECT n FROM paid) AS n, %s '
            '            FROM keyed) '
            'INSERT INTO BM_XMPJS0 (ID0000, KDKS00, KDYS00, XMHJ00, CFS000, PJS000, YPPJS0, %s) '
            'SELECT $4, ks, ys, hj, n, CASE WHEN n > 0 THEN round(hj / n, 2) END, '
            '       CASE WHEN n > 0 THEN round(yp / n, 2) END, %s FROM keyed '
            'UNION ALL '
            'SELECT $4, 9999999999, NULL, hj, n, CASE WHEN n > 0 THEN round(hj / n, 2) END, '
            '       CASE WHEN n > 0 THEN round(yp / n, 2) END, %s FROM total',
            sums, totals, targets, names, names)
        USING AS_KSRQ00, AS_JSRQ00, AS_YBLBMC, AD_ID0000;
    EXCEPTION WHEN OTHERS THEN
        AD_ID0000 := NULL;
        AS_YHMSG0 := '处方平均数统计失败';
        AS_SYSMSG := SQLERRM;
    END;
END $$;
