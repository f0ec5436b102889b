-- SF_YJ_GETHZSM(P_HZ text) → one row (PYSM, WBSM): the pinyin and the wubi initials of a
-- text in one pass, the body of SF_YJ_GETPYSM, SF_YJ_GETWBSM and SP_YK_GETPYWB, whose
-- headers say how each character counts.
-- A set of one row rather than a record so that the planner inlines it into the statement
-- of each caller: a nested call of an SQL function would be planned anew on every call.
-- Once inlined, the column a caller does not select is not computed.
CREATE OR REPLACE FUNCTION SF_YJ_GETHZSM(P_HZ text) RETURNS TABLE (PYSM text, WBSM text)
LANGUAGE sql STABLE PARALLEL SAFE ROWS 1 AS $$
    SELECT string_agg(coalesce(h.PYSM00, CASE WHEN t.c ~ '^[a-z0-9]$' THEN t.c END), '' ORDER BY t.n),
           string_agg(coalesce(h.WBSM00, CASE WHEN t.c ~ '^[a-z0-9]$' THEN t.c END), '' ORDER BY t.n)
    FROM unnest(string_to_array(lower(translate(P_HZ,
             'ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚ０１２３４５６７８９',
             'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789')), NULL))
         WITH ORDINALITY AS t(c, n)
    LEFT JOIN XT_HZPYWB h ON h.HZ0000 = t.c
$$;
