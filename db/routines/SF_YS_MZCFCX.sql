-- SF_YS_MZCFCX(AS_BRID00, AN_KDYS00, AS_RQLX00, AS_KSRQ00, AS_JSRQ00): the prescriptions the
-- prescription query lists (vw_ys_mzcfcx), in its order (entered KDRQSJ, then CFLSH0): of
-- the patient AS_BRID00 and of the ordering doctor AN_KDYS00 where given, and of the days
-- from AS_KSRQ00 to AS_JSRQ00 ("YYYYMMDD", each bound where given) of their entry
-- (AS_RQLX00 "0") or of their charge document (AS_RQLX00 "1"). Reads only.
--
-- Why a routine and not the view read directly: a month is some 50,000 prescriptions, each
-- joined by its key to its pharmacy copy, its charge document and its patient. Priced at the
-- default cost of a random page, the planner instead hashes the whole of SF_BRFY00,
-- YF_MZCF00 and BM_BRXXB0 for every query, though a month of a hospital's prescriptions, its
-- copies and its documents lie together on a twelfth of their pages, which stay cached
-- while the query runs. So the routine prices a page read by key as the cached read it is.
--
-- A patient's or a doctor's list also joins by look-up alone: even at that price the
-- planner would hash all 300,000 patients (their birth dates) for it.
--
-- The first drug and the count of lines: a patient's or a doctor's list looks them up per
-- prescription (the view's lateral look-up). The whole hospital's list reads them in one
-- pass over the lines of the listed prescriptions' numbers (ys_cfmx_firsts) instead: a
-- lateral look-up is never handed to the workers, so the leading process alone looked up
-- a month's 50,000 (a year's 600,000) one by one, while every worker can build the
-- lines' table for itself and join with it by a hash. With hashes allowed, the planner
-- also hashes the patients' birth dates and, by charge day, every prescription against the
-- month's documents, which spends more of the server's time than a look-up per row but
-- all of it in the workers: a month by either day takes two thirds of the time it took
-- with the look-ups in the leading process, a year a third. Prescription numbers are given
-- in the order prescriptions are written, so the range holds little beyond the listed
-- ones; were it otherwise, the pass would read more lines and still list the same rows.
CREATE OR REPLACE FUNCTION SF_YS_MZCFCX(AS_BRID00 text, AN_KDYS00 numeric, AS_RQLX00 text, AS_KSRQ00 text,
                                        AS_JSRQ00 text)
RETURNS SETOF vw_ys_mzcfcx
LANGUAGE plpgsql STABLE SET random_page_cost = 1.1 SET enable_hashjoin = off SET enable_mergejoin = off
    SET enable_gathermerge = off SET work_mem = '32MB' AS $$
DECLARE
    cond text := '';
    day text := CASE WHEN AS_RQLX00 = '1' THEN 'jzrq01' ELSE 'kdrq00' END;
    lo bpchar;
    hi bpchar;
BEGIN
    IF AS_BRID00 IS NOT NULL THEN
        cond := cond || ' AND brid00 = $1::numeric';
    END IF;
    IF AN_KDYS00 IS NOT NULL THEN
        cond := cond || ' AND KDYS00 = $2';
    END IF;
    IF AS_KSRQ00 IS NOT NULL THEN
        cond := cond || ' AND ' || day || ' >= $3::bpchar';
    END IF;
    IF AS_JSRQ00 IS NOT NULL THEN
        cond := cond || ' AND ' || day || ' <= $4::bpchar';
    END IF;
    IF AS_BRID00 IS NOT NULL OR AN_KDYS00 IS NOT NULL THEN
        RETURN QUERY EXECUTE 'SELECT * FROM vw_ys_mzcfcx WHERE true' || cond || ' ORDER BY KDRQSJ, CFLSH0'
            USING AS_BRID00, AN_KDYS00, AS_KSRQ00, AS_JSRQ00;
        RETURN;
    END IF;
    -- The whole hospital's list over more than two months, or with an open range, reads most
    -- of every table it joins: one pass over each into a hash then beats a look-up per row,
    -- which at the cached price above the planner would still choose, as a merge over the
    -- whole of SF_BRFY00's key that each worker reads again (a year: 7-9 s against 6-7 s,
    -- its requests 2.4-3.0 s against 1.5-2.0 s). Such a list is priced as the server prices
    -- pages and joined as the server joins.
    IF AS_KSRQ00 IS NULL OR AS_JSRQ00 IS NULL
       OR to_date(AS_JSRQ00, 'YYYYMMDD') - to_date(AS_KSRQ00, 'YYYYMMDD') > 62 THEN
        PERFORM set_config(s.name, s.reset_val, true)
           FROM pg_settings s
          WHERE s.name IN ('random_page_cost', 'enable_hashjoin', 'enable_mergejoin', 'enable_gathermerge');
    END IF;
    EXECUTE 'SELECT min(cfkey), max(cfkey) FROM vw_ys_mzcfcx_cf WHERE true' || cond
       INTO lo, hi USING AS_BRID00, AN_KDYS00, AS_KSRQ00, AS_JSRQ00;
    -- The lines' table is joined by a hash, each worker building its own; the rows are
    -- sorted by the workers and merged. The listed prescriptions lie between the first and
    -- the last number found above, and saying so lets the list by charge day read that
    -- stretch of the prescriptions by their key instead of all of them to join them with
    -- the month's documents by a hash (a month 1.05-1.21 s instead of 1.38-1.46 s); the
    -- rows are the same, as no listed prescription lies outside it.
    PERFORM set_config('enable_hashjoin', 'on', true), set_config('enable_gathermerge', 'on', true);
    RETURN QUERY EXECUTE
        'SELECT r.CFLSH0, r.CFLBMC, x.first, COALESCE(x.n, 0), r.CFZJE0, r.KDYS00, r.KDYSXM, r.KDKSMC, r.ZXKSMC,
                r.CFZT00, r.CXCFH0, r.GHH000, r.GHID00, r.BRID00, r.kdrq00, r.KDRQSJ, r.DJH000, r.BZ0000, r.BRXM00,
                r.XB0000, r.CSRQ00, r.SSKS00, r.CFXZ00, r.FJFDJH, r.LRR000, r.PFR000, r.FHR000, r.FYR000, r.jzrq01,
                r.JZRQSJ, r.FYRQSJ, r.SFKSLY, r.PSZT00, r.LYR000, r.ZYDJS0, r.THBZ00
           FROM vw_ys_mzcfcx_cf r
           LEFT JOIN ys_cfmx_firsts($5, $6) x ON x.cfkey = r.cfkey
          WHERE r.cfkey BETWEEN $5 AND $6' || cond || ' ORDER BY KDRQSJ, CFLSH0'
        USING AS_BRID00, AN_KDYS00, AS_KSRQ00, AS_JSRQ00, lo, hi;
END;
$$;
