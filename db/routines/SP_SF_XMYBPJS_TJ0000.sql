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
-- How it reads a year: the range's lines come from SF_FYMX00_CZRQ00_KEYS alone, summed per
-- day, document, department, doctor and item as they stream out of it in that order (not
-- in a hash). The documents charged in the range are read once by their date, and each
-- such row finds its document among them by a hash (a year: a look-up by key for each of
-- a million rows cost a third of the run); a row whose document was charged before the
-- range (a later refund of an older document) looks it up by its key. The patient is
-- looked up only where the document has no fee category. Both look-ups are sub-selects
-- under a CASE, so the rows that need neither (nearly all) never enter them; a lateral
-- join would enter its look-up for every row only to skip it (a year: 6 % of the run).
-- The category comes in a one-element array: NULL for a row without a document, {NULL}
-- for a document without a category. Then the rows are sorted by document: a window
-- over the document and department/doctor and one over the document give the sums that
-- decide whether each counts as a prescription. What is left is summed per department,
-- doctor and item (a few thousand rows) and spread into the columns.
-- The function's settings keep that plan: the sort and its windows in memory, index pages
-- costed as the cached pages they are (else the planner hashes every line instead of
-- reading the index in order), and no sort where a hash does (the planner would sort the
-- million marked rows again to sum them into a few thousand).
CREATE OR REPLACE FUNCTION SP_SF_XMYBPJS_TJ0000(AS_KSRQ00 text, AS_JSRQ00 text, AS_YBLBMC text,
                                                OUT AD_ID0000 numeric, OUT AS_YHMSG0 text, OUT AS_SYSMSG text)
LANGUAGE plpgsql SET work_mem = '128MB' SET random_page_cost = 1.1 SET enable_sort = off AS $$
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
        -- byitem: the range's lines per day, document, department, doctor and item.
        -- inrange: the documents charged in the range. classed: each row with its
        -- document's fee category (a document charged before the range looked up by its
        -- key, the patient's where the document has none). kept: the class's rows. marked:
        -- each row with its document and department/doctor sums, and whether it is the
        -- first row of either. small: per department, doctor and item the amount, the drug
        -- amount, the prescriptions (the document's lines of that department and doctor
        -- above 0) and the documents (all the document's lines above 0, counted once, for
        -- the total row).
        EXECUTE format(
            'WITH cols AS ('
            '  SELECT DISTINCT ON (s.SFXMID) s.SFXMID, '
            '         CASE WHEN trim(c.BH0000) ~ ''^[0-9]{1,2}$'' THEN trim(c.BH0000)::int END AS col '
            '    FROM BM_YYSFXM s JOIN BM_FPXM00 c ON c.FPXMID = s.MZFPID ORDER BY s.SFXMID), '
            'byitem AS ('
            '  SELECT m.DJH000 AS djh, m.KDKS00 AS ks, m.KDYS00 AS ys, m.XMBH00 AS xm, sum(COALESCE(m.HJJE00, 0)) AS je '
            '    FROM SF_FYMX00 m '
            '   WHERE m.CZRQ00 BETWEEN $1::bpchar AND $2::bpchar '
            '   GROUP BY m.CZRQ00, m.DJH000, m.KDKS00, m.KDYS00, m.XMBH00), '
            'inrange AS MATERIALIZED ('
            '  SELECT d.DJH000, d.BRFB00, d.BRID00 FROM SF_BRFY00 d WHERE d.CZRQ00 BETWEEN $1::bpchar AND $2::bpchar), '
            'classed AS ('
            '  SELECT p.djh, p.ks, p.ys, p.xm, p.je, '
            '         CASE WHEN r.DJH000 IS NOT NULL '
            '              THEN ARRAY[COALESCE(r.BRFB00::varchar, '
            '                                  (SELECT b.FBBH00 FROM BM_BRXXB0 b WHERE b.BRID00 = r.BRID00))] '
            '              ELSE (SELECT ARRAY[COALESCE(d.BRFB00::varchar, '
            '                                          (SELECT b.FBBH00 FROM BM_BRXXB0 b WHERE b.BRID00 = d.BRID00))] '
            '                      FROM SF_BRFY00 d WHERE d.DJH000 = p.djh) END AS fb '
            '    FROM byitem p '
            '    LEFT JOIN inrange r ON r.DJH000 = p.djh), '
            'kept AS ('
            '  SELECT djh, ks, ys, xm, je FROM classed '
            '   WHERE fb IS NOT NULL '
            '     AND CASE WHEN fb[1] = ANY ($5) THEN true WHEN fb[1] = ANY ($6) THEN false '
            '              ELSE $3 = ''1'' END), '
            'marked AS (SELECT ks, ys, xm, je, '
            '                  sum(je) OVER byks AS ksje, row_number() OVER byks AS ksrow, '
            '                  sum(je) OVER bydoc AS docje, row_number() OVER bydoc AS docrow '
            '             FROM kept WINDOW bydoc AS (PARTITION BY djh), byks AS (PARTITION BY djh, ks, ys)), '
            'small AS (SELECT ks, ys, xm, sum(je) AS je, sum(je) FILTER (WHERE xm > 9999999996) AS yp, '
            '                 count(*) FILTER (WHERE ksrow = 1 AND ksje > 0) AS n, '
            '                 count(*) FILTER (WHERE docrow = 1 AND docje > 0) AS docs '
            '            FROM marked GROUP BY xm, ks, ys), '
            'keyed AS (SELECT ks, ys, sum(je) AS hj, COALESCE(sum(yp), 0) AS yp, sum(n) AS n, sum(docs) AS docs, %s '
            '            FROM small LEFT JOIN cols k ON k.SFXMID = small.xm GROUP BY ks, ys), '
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
