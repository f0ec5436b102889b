-- SF_YS_GHRHSQ(patient, registration number): whether the doctor may file a cancel
-- request for the registration. Empty text allows it; any other text is the reason of
-- the refusal, shown to the doctor as it stands: the registration must exist, belong to
-- the patient named (a NULL patient names none) and have been seen (THBZ00 "2"). Reads
-- only.
CREATE OR REPLACE FUNCTION SF_YS_GHRHSQ(p_patient numeric, p_regno text)
RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
    r record;
BEGIN
    -- The number compared as char(12), so that its index finds the row: blanks after it never
    -- count in char, and a registration number is written without blanks before it.
    SELECT BRID00, THBZ00 INTO r FROM SF_BRXXB0 WHERE GHH000 = trim(p_regno)::bpchar;
    IF NOT FOUND THEN
        RETURN '没找到挂号！';
    END IF;
    IF p_patient IS NOT NULL AND r.BRID00 IS DISTINCT FROM p_patient THEN
        RETURN '该挂号不是此卡病人的挂号，不能申请退号！';
    END IF;
    IF COALESCE(r.THBZ00, '') <> '2' THEN
        RETURN '该挂号不是已就诊的挂号，不能申请退号！';
    END IF;
    RETURN '';
END;
$$;
