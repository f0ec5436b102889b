-- SF_YS_MZZLCX(AS_BRID00, AN_KDYS00, AS_KSRQ00, AS_JSRQ00): the outpatient treatment requests
-- the prescription query lists (vw_ys_mzzlcx), in its order (ordered KDRQSJ, then YJDJH0): of
-- the patient AS_BRID00 and of the ordering doctor AN_KDYS00 where given, and ordered on the
-- days from AS_KSRQ00 to AS_JSRQ00 ("YYYYMMDD", each bound where given). Reads only.
-- A routine for the reason SF_YS_MZCFCX gives: a month's requests find their charge
-- documents by key, not by a hash of every document.
--
-- A month's range is some 30 pages of YJ_YW0000_KDRQ00, under the size from which the
-- server splits an index's range among workers; the planner then reads the month's
-- requests in parallel through the whole of another index that begins with the executing
-- department (YJ_YW0000_YJKSBH, about 1,100 pages). So any range of the date index may be
-- read in parallel here.
CREATE OR REPLACE FUNCTION SF_YS_MZZLCX(AS_BRID00 text, AN_KDYS00 numeric, AS_KSRQ00 text, AS_JSRQ00 text)
RETURNS SETOF vw_ys_mzzlcx
LANGUAGE plpgsql STABLE SET random_page_cost = 1.1 SET min_parallel_index_scan_size = 0 AS $$
DECLARE
    q text := 'SELECT * FROM vw_ys_mzzlcx WHERE true';
BEGIN
    IF AS_BRID00 IS NOT NULL THEN
        q := q || ' AND brid00 = $1::numeric';
    END IF;
    IF AN_KDYS00 IS NOT NULL THEN
        q := q || ' AND KDYS00 = $2';
    END IF;
    IF AS_KSRQ00 IS NOT NULL THEN
        q := q || ' AND kdrq00 >= $3::bpchar';
    END IF;
    IF AS_JSRQ00 IS NOT NULL THEN
        q := q || ' AND kdrq00 <= $4::bpchar';
    END IF;
    -- A long range of the whole hospital is priced and read as the server prices and reads,
    -- for the reason SF_YS_MZCFCX gives.
    IF AS_BRID00 IS NULL AND AN_KDYS00 IS NULL
       AND (AS_KSRQ00 IS NULL OR AS_JSRQ00 IS NULL
            OR to_date(AS_JSRQ00, 'YYYYMMDD') - to_date(AS_KSRQ00, 'YYYYMMDD') > 62) THEN
        PERFORM set_config(s.name, s.reset_val, true)
           FROM pg_settings s
          WHERE s.name IN ('random_page_cost', 'min_parallel_index_scan_size');
    END IF;
    RETURN QUERY EXECUTE q || ' ORDER BY KDRQSJ, YJDJH0' USING AS_BRID00, AN_KDYS00, AS_KSRQ00, AS_JSRQ00;
END;
$$;
