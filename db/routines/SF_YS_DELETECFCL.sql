-- SF_YS_DELETECFCL(P_GHID00, P_CFLSH0): asked before the western prescription P_CFLSH0 of
-- the visit P_GHID00 is deleted. An extra item collected once for the course of the visit
-- (MZ_DCXMGZ mode "4") is carried by one prescription; when that is the one going, another
-- of the visit's prescriptions using the same usage or skin test must carry it from now
-- on. Answers that prescription's number (the lowest such), whose requests the caller then
-- derives again, or "0" when none needs it. Reads only; never commits.
CREATE OR REPLACE FUNCTION SF_YS_DELETECFCL(P_GHID00 numeric, P_CFLSH0 varchar)
RETURNS varchar
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_next varchar;
BEGIN
    SELECT trim(min(m.CFLSH0)) INTO v_next
      FROM YJ_YW0000 d
      JOIN MZ_DCXMGZ g ON g.DCXMID = d.ZLXMID AND g.XMLB00 = 1 AND g.CJFS00 = '4'
      JOIN YS_CFMX00 m ON (g.CSLY00 = '0' AND trim(g.LYXMID) = trim(coalesce(m.YFID00, m.ZJYFID)))
                       OR (g.CSLY00 = '1' AND trim(g.LYXMID) = trim(m.PSLBID))
      JOIN YS_CFXXB0 c ON c.CFLSH0 = m.CFLSH0
     WHERE d.ZYGHID = P_GHID00 AND trim(d.YZCFID) = trim(P_CFLSH0) AND d.DCBZ00 = '1'
       AND c.GHID00 = P_GHID00 AND trim(c.CFLSH0) <> trim(P_CFLSH0) AND c.CFXZ00 = '0';
    RETURN coalesce(v_next, '0');
END;
$$;
