-- SF_YS_GETCLY(P_YPNM00, P_MCSL00, P_BRID00): the quantity per dose of the drug P_YPNM00
-- for the patient P_BRID00 as the western prescription page proposes it: the dose the
-- doctor gave when it is a positive number, else the drug's dose per unit (BM_YD0000.
-- JL0000, without trailing zeros), else the given text. Reads only.
CREATE OR REPLACE FUNCTION SF_YS_GETCLY(P_YPNM00 numeric, P_MCSL00 varchar, P_BRID00 numeric)
RETURNS varchar
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_dose numeric;
    v_unit numeric;
BEGIN
    IF trim(COALESCE(P_MCSL00, '')) ~ '^[0-9]+(\.[0-9]+)?$' THEN
        v_dose := trim(P_MCSL00)::numeric;
        IF v_dose > 0 THEN
            RETURN trim(P_MCSL00);
        END IF;
    END IF;
    SELECT JL0000 INTO v_unit FROM BM_YD0000 WHERE YPNM00 = P_YPNM00;
    IF v_unit IS NOT NULL AND v_unit > 0 THEN
        RETURN trim_scale(v_unit)::text;
    END IF;
    RETURN P_MCSL00;
END;
$$;
