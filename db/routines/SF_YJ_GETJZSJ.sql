-- SF_YJ_GETJZSJ(kind, charge document, outpatient/inpatient): the charging of a request as
-- one text: characters 1 to 18 the charging day and time ("YYYYMMDD HH:MI:SS", padded),
-- 19 to 28 the charging clerk's name. An outpatient's request ("0") is charged by its
-- charge document (SF_BRFY00); an inpatient's ("1") when the executing department first
-- executed it, taking its charge number: that execution's day, time and executor. Null
-- when the request has no charge document. The kind is kept for the callers' sake; 0 is
-- the only one asked for. Reads only.
CREATE OR REPLACE FUNCTION SF_YJ_GETJZSJ(p_kind numeric, p_document numeric, p_inpatient text)
RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT charged FROM (
        SELECT rpad(COALESCE(f.CZRQ00, '') || ' ' || COALESCE(f.CZSJ00, ''), 18) || COALESCE(f.CZYXM0, '') AS charged
          FROM SF_BRFY00 f
         WHERE f.DJH000 = p_document AND COALESCE(p_inpatient, '0') = '0'
        UNION ALL
        SELECT rpad(COALESCE(e.ZXRQ00, '') || ' ' || COALESCE(e.ZXSJ00, ''), 18) || COALESCE(e.ZXRXM0, '')
          FROM (SELECT x.ZXRQ00, x.ZXSJ00, x.ZXRXM0
                  FROM YJ_YW0000 y
                  JOIN YJ_YWZXJL x ON x.YJDJH0 = y.YJDJH0
                 WHERE y.SFDJH0 = p_document AND y.MZZYBZ = '1'
                 ORDER BY x.ZXCS00 LIMIT 1) e
         WHERE COALESCE(p_inpatient, '0') = '1'
    ) c
     WHERE COALESCE(p_document, 0) > 0 AND p_kind IS NOT NULL
     LIMIT 1;
$$;
