-- SP_ZS_GETDMYPBZ: 1 when a drug of a narcotic prescription needs the patient's identity
-- data (the narcotic drugs, MZDJ00 above "0", and the first-class psychotropic drugs,
-- SJDJ00 "1"), else 0; 0 for a drug that is not in the dictionary.
CREATE OR REPLACE FUNCTION SP_ZS_GETDMYPBZ(p_ypnm00 numeric) RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT COALESCE((SELECT CASE WHEN COALESCE(trim(MZDJ00), '0') > '0' OR trim(SJDJ00) = '1' THEN 1 ELSE 0 END
                       FROM BM_YD0000 WHERE YPNM00 = p_ypnm00), 0);
$$;
