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
-- It also joins by look-up alone. Even at that price the planner hashes all 300,000
-- patients for a month's list (their birth dates: each worker builds and probes a shared
-- hash of them), and for a month by charge day it scans every prescription against a hash
-- of the month's documents. A look-up per listed row by key spends less of the server's
-- time (a month by entry day about a tenth less, by charge day about a fifth), and the
-- dictionaries become a cached look-up each.
--
-- The first drug and the count of lines are looked up per prescription by the leading
-- process alone (a lateral look-up is never handed to the workers). Gathered in order, the
-- workers first sort all their rows and the leading process starts its look-ups only then;
-- gathered as they come, it looks up while the workers still join, and sorts the month at
-- the end. A month's list (some 50,000 rows, 15 MB) is sorted and handed back in memory.
CREATE OR REPLACE FUNCTION SF_YS_MZCFCX(AS_BRID00 text, AN_KDYS00 numeric, AS_RQLX00 text, AS_KSRQ00 text,
                                        AS_JSRQ00 text)
RETURNS SETOF vw_ys_mzcfcx
LANGUAGE plpgsql STABLE SET random_page_cost = 1.1 SET enable_hashjoin = off SET enable_mergejoin = off
    SET enable_gathermerge = off SET work_mem = '32MB' AS $$
DECLARE
    q text := 'SELECT * FROM vw_ys_mzcfcx WHERE true';
    day text := CASE WHEN AS_RQLX00 = '1' THEN 'jzrq01' ELSE 'kdrq00' END;
BEGIN
    IF AS_BRID00 IS NOT NULL THEN
        q := q || ' AND brid00 = $1::numeric';
    END IF;
    IF AN_KDYS00 IS NOT NULL THEN
        q := q || ' AND KDYS00 = $2';
    END IF;
    IF AS_KSRQ00 IS NOT NULL THEN
        q := q || ' AND ' || day || ' >= $3::bpchar';
    END IF;
    IF AS_JSRQ00 IS NOT NULL THEN
        q := q || ' AND ' || day || ' <= $4::bpchar';
    END IF;
    -- The whole hospital's list over more than two months, or with an open range, reads most
    -- of every table it joins: one pass over each into a hash then beats a look-up per row,
    -- which at the cached price above the planner would still choose, as a merge over the
    -- whole of SF_BRFY00's key that each worker reads again (a year: 7-9 s against 6-7 s,
    -- its requests 2.4-3.0 s against 1.5-2.0 s). Such a list is priced as the server prices
    -- pages and joined as the server joins; a patient's or a doctor's list stays small
    -- whatever its range.
    IF AS_BRID00 IS NULL AND AN_KDYS00 IS NULL
       AND (AS_KSRQ00 IS NULL OR AS_JSRQ00 IS NULL
            OR to_date(AS_JSRQ00, 'YYYYMMDD') - to_date(AS_KSRQ00, 'YYYYMMDD') > 62) THEN
        PERFORM set_config(s.name, s.reset_val, true)
           FROM pg_settings s
          WHERE s.name IN ('random_page_cost', 'enable_hashjoin', 'enable_mergejoin', 'enable_gathermerge');
    END IF;
    RETURN QUERY EXECUTE q || ' ORDER BY KDRQSJ, CFLSH0' USING AS_BRID00, AN_KDYS00, AS_KSRQ00, AS_JSRQ00;
END;
$$;
