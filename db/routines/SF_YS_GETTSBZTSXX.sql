-- SF_YS_GETTSBZTSXX(P_BRID00, P_YPNM00, P_BH0000): the hint the prescription pages show
-- when a drug is chosen under the insurance special disease P_BH0000 for the patient
-- P_BRID00 (his insurance centre class): that the drug is outside the disease's list and
-- is settled as an ordinary insured drug; empty when it is in the list or the disease
-- lists no drugs. Reads only.
CREATE OR REPLACE FUNCTION SF_YS_GETTSBZTSXX(P_BRID00 numeric, P_YPNM00 numeric, P_BH0000 text)
RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_centre text;
    v_disease text;
BEGIN
    IF trim(COALESCE(P_BH0000, '')) = '' THEN
        RETURN '';
    END IF;
    SELECT trim(YBZXLB) INTO v_centre FROM BM_BRXXB0 WHERE BRID00 = P_BRID00;
    IF COALESCE(v_centre, '') IN ('', '0') OR SF_YS_TSBZYPZML(P_YPNM00, P_BH0000, v_centre) THEN
        RETURN '';
    END IF;
    SELECT trim(MC0000) INTO v_disease FROM BM_TSBZB0 WHERE YBZXLB = v_centre AND BH0000 = trim(P_BH0000);
    RETURN '该药品不在特殊病种"' || COALESCE(v_disease, trim(P_BH0000)) || '"的用药目录中，按普通医保结算。';
END;
$$;
