-- SF_YJ_GETJZSJ(kind, charge document, outpatient/inpatient): the charging of a request as
-- one text: characters 1 to 18 the charging day and time ("YYYYMMDD HH:MI:SS", padded),
-- 19 to 28 the charging clerk's name. Null when the request has no charge document, or is
-- an inpatient's (the ward programs keep those charges elsewhere). The kind is kept for
-- the callers' sake; 0 is the only one asked for. Reads only.
CREATE OR REPLACE FUNCTION SF_YJ_GETJZSJ(p_kind numeric, p_document numeric, p_inpatient text)
RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT rpad(COALESCE(f.CZRQ00, '') || ' ' || COALESCE(f.CZSJ00, ''), 18) || COALESCE(f.CZYXM0, '')
      FROM SF_BRFY00 f
     WHERE f.DJH000 = p_document AND COALESCE(p_document, 0) > 0 AND COALESCE(p_inpatient, '0') = '0'
       AND p_kind IS NOT NULL;
$$;
