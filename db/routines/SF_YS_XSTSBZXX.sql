-- SF_YS_XSTSBZXX(patient): the text the registration window shows about the insurance
-- special diseases recorded for the patient (XT_YBTSBZ, named by the catalogue of his
-- insurance centre class, the code where the catalogue lacks it), newest first; empty
-- when none is recorded. Reads only.
CREATE OR REPLACE FUNCTION SF_YS_XSTSBZXX(p_brid00 numeric) RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
    names text;
BEGIN
    SELECT string_agg(n, '、' ORDER BY newest DESC, n) INTO names
      FROM (SELECT COALESCE(max(trim(z.MC0000)), trim(t.TSBZBH)) AS n, max(t.CZRQ00) AS newest
              FROM XT_YBTSBZ t
              LEFT JOIN BM_BRXXB0 p ON p.BRID00 = t.BRID00
              LEFT JOIN BM_TSBZB0 z ON z.BH0000 = t.TSBZBH AND z.YBZXLB = p.YBZXLB
             WHERE t.BRID00 = p_brid00
             GROUP BY trim(t.TSBZBH)) s;
    IF names IS NULL THEN
        RETURN '';
    END IF;
    RETURN '该病人已登记特殊病种：' || names;
END;
$$;
