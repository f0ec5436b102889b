-- SF_YS_GETBRLSYPYYL(P_YPNM00, P_BRID00): what the patient P_BRID00 was last given of the
-- drug P_YPNM00 in the last seven days (the pharmacy's copies that were not voided or
-- refunded), as the prescription pages show it before the drug is given again:
-- "病人2024.03.05已开阿莫西林胶囊2盒"; empty when there is nothing to say. Reads only.
CREATE OR REPLACE FUNCTION SF_YS_GETBRLSYPYYL(P_YPNM00 numeric, P_BRID00 numeric)
RETURNS varchar
LANGUAGE plpgsql STABLE AS $$
DECLARE
    r record;
BEGIN
    SELECT c.SRRQ00, trim(m.YPMC00) AS YPMC00, m.YPZSL0, trim(m.CFDW00) AS CFDW00 INTO r
      FROM YF_MZCF00 c JOIN YF_MZCFMX m ON m.CFLSH0 = c.CFLSH0
     WHERE c.BRID00 = P_BRID00 AND m.YPNM00 = P_YPNM00
       AND COALESCE(c.CFZT00, '0') NOT IN ('3', '6')
       AND c.SRRQ00 >= to_char(localtimestamp - interval '7 days', 'YYYYMMDD')::bpchar
     ORDER BY c.SRRQ00 DESC, c.SRSJ00 DESC
     LIMIT 1;
    IF NOT FOUND THEN
        RETURN '';
    END IF;
    RETURN '病人' || substr(r.SRRQ00, 1, 4) || '.' || substr(r.SRRQ00, 5, 2) || '.' || substr(r.SRRQ00, 7, 2) ||
           '已开' || r.YPMC00 || rtrim(rtrim(COALESCE(r.YPZSL0, 0)::text, '0'), '.') || COALESCE(r.CFDW00, '');
END;
$$;
