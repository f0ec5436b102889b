-- SF_YS_GETTSBZTSXX_ZZCF(P_CFLSH0, P_BH0000): the hint shown once a prescription of an
-- insured patient is written under the special disease P_BH0000: the drugs of the
-- prescription P_CFLSH0 (the doctor's copy) outside the disease's list, named; empty
-- when there are none or no disease is given. Reads only.
CREATE OR REPLACE FUNCTION SF_YS_GETTSBZTSXX_ZZCF(P_CFLSH0 text, P_BH0000 text)
RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_centre text;
    v_disease text;
    v_names text;
BEGIN
    IF trim(COALESCE(P_BH0000, '')) = '' THEN
        RETURN '';
    END IF;
    SELECT trim(p.YBZXLB) INTO v_centre
      FROM YS_CFXXB0 h JOIN BM_BRXXB0 p ON p.BRID00 = h.BRID00
     WHERE h.CFLSH0 = rpad(trim(P_CFLSH0), 16);
    IF COALESCE(v_centre, '') IN ('', '0') THEN
        RETURN '';
    END IF;
    SELECT string_agg(DISTINCT trim(m.YPMC00), '、') INTO v_names
      FROM YS_CFMX00 m
     WHERE m.CFLSH0 = rpad(trim(P_CFLSH0), 16) AND NOT SF_YS_TSBZYPZML(m.YPNM00, P_BH0000, v_centre);
    IF v_names IS NULL THEN
        RETURN '';
    END IF;
    SELECT trim(MC0000) INTO v_disease FROM BM_TSBZB0 WHERE YBZXLB = v_centre AND BH0000 = trim(P_BH0000);
    RETURN '本处方中以下药品不在特殊病种"' || COALESCE(v_disease, trim(P_BH0000)) || '"的用药目录中：' || v_names;
END;
$$;
