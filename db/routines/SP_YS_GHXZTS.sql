-- SP_YS_GHXZTS(PGHKS00 department, PGHYS00 doctor, PBRID00 patient, OUT PRESULT, OUT PMSG000):
-- whether the doctor may register the patient at the desk. PRESULT 0: nothing to say;
-- 1: a warning in PMSG000 and the registration goes on; 2: a refusal in PMSG000.
-- Refused: a patient who lies in hospital (the registration routine would refuse him later).
-- Warned: a patient who already holds a registration of today in this department that is
-- neither cancelled nor finished. Reads only; never commits.
CREATE OR REPLACE FUNCTION SP_YS_GHXZTS(
    PGHKS00 numeric, PGHYS00 numeric, PBRID00 numeric,
    OUT PRESULT numeric, OUT PMSG000 text)
LANGUAGE plpgsql AS $$
BEGIN
    PRESULT := 0;
    PMSG000 := NULL;
    IF EXISTS (SELECT 1 FROM BM_BRXXB0 WHERE BRID00 = PBRID00 AND COALESCE(ZYZT00, '0') = '1') THEN
        PRESULT := 2;
        PMSG000 := '该病人为住院病人，不能在门诊挂号！';
        RETURN;
    END IF;
    IF EXISTS (SELECT 1 FROM SF_BRXXB0
                WHERE BRID00 = PBRID00 AND GHKS00 = PGHKS00
                  AND GHRQ00 = to_char(localtimestamp, 'YYYYMMDD')::bpchar
                  AND COALESCE(THBZ00, '1') NOT IN ('0', '3')) THEN
        PRESULT := 1;
        PMSG000 := '该病人今天已在本科室挂号，请勿重复挂号！';
    END IF;
END;
$$;
