-- SF_YS_TSBZYPZML(P_YPNM00, P_BH0000, P_YBZXLB): whether the drug P_YPNM00 may be given
-- under the insurance special disease P_BH0000 of centre class P_YBZXLB: true for a
-- disease that does not list its drugs (catalogue mark "0" or "2", or no such disease),
-- else when the insurer's item of the drug (BM_YBSFDY.YBXMBH for that centre class) is one
-- of the disease's items (BM_TSBZXM), or of any special disease's items when the disease
-- is one of hypertension and diabetes (VW_YS_TSBZB_GXYTNB). Reads only.
CREATE OR REPLACE FUNCTION SF_YS_TSBZYPZML(P_YPNM00 numeric, P_BH0000 text, P_YBZXLB text)
RETURNS boolean
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_mark text;
BEGIN
    SELECT MLXZBZ INTO v_mark FROM BM_TSBZB0 WHERE YBZXLB = trim(P_YBZXLB) AND BH0000 = trim(P_BH0000);
    IF NOT FOUND OR COALESCE(v_mark, '0') NOT IN ('1', '3') THEN
        RETURN true;
    END IF;
    RETURN EXISTS (
        SELECT 1
          FROM BM_YBSFDY s
          JOIN BM_TSBZXM b ON b.XMBH00 = s.YBXMBH AND b.YBZXLB = s.YBZXLB
         WHERE s.SFYP00 = 'Y' AND s.SFXMID = P_YPNM00 AND s.YBZXLB = trim(P_YBZXLB)
           AND (b.BH0000 = trim(P_BH0000)
                OR EXISTS (SELECT 1 FROM VW_YS_TSBZB_GXYTNB l
                            WHERE l.BH0000 = trim(P_BH0000) AND l.YBZXLB = trim(P_YBZXLB))));
END;
$$;
