-- SP_YJ_GETBRXX: the patient of the executing departments' windows, found by a number
-- or by the patient id. With PBRID00 empty, PZYHGHH is an outpatient registration number
-- (PMZZYBZ "0", SF_BRXXB0.GHH000) or an inpatient number (PMZZYBZ "1",
-- ZY_BRXXB0.ZYH000); with PBRID00 set, the patient's latest stay while in hospital
-- (BM_BRXXB0.ZYZT00 "1"), else the latest registration. Gives the patient and visit or
-- stay ids, the number, name, sex, age in years, bed, department name, fee class
-- (PYBMC00 the insurance class's name when the patient has one, else the fee class's;
-- PFBMC00 the fee class's), the insurance values, the birth date, the category and the
-- outpatient (JFLBID 1) and inpatient (JFLBID 2) account balances.
--
-- Refusals: no number and no patient; a number or patient that names nothing.
CREATE OR REPLACE FUNCTION SP_YJ_GETBRXX(
    INOUT PBRID00 numeric, INOUT PMZZYBZ text, INOUT PZYHGHH text,
    OUT PZYGHID numeric, OUT PXM0000 text, OUT PXB0000 text, OUT PCH0000 text, OUT PYBLB00 text,
    OUT PFBBH00 text, OUT PFBMC00 text, OUT PYBBRLB text, OUT PYBMC00 text, OUT PKSMC00 text,
    OUT PCSRQ00 text, OUT PMZYE00 numeric, OUT PZYYE00 numeric, INOUT PBRNL00 text)
LANGUAGE plpgsql AS $$
DECLARE
    v_no text := trim(COALESCE(PZYHGHH, ''));
    v_pat BM_BRXXB0%ROWTYPE;
    v_dept numeric;
BEGIN
    PZYGHID := 0;
    PCH0000 := NULL;
    IF COALESCE(PBRID00, 0) = 0 THEN
        IF v_no = '' THEN
            RAISE EXCEPTION '请输入门诊号或住院号';
        END IF;
        IF COALESCE(PMZZYBZ, '0') = '1' THEN
            SELECT z.ZYID00, z.BRID00, z.RYCWH0 INTO PZYGHID, PBRID00, PCH0000
              FROM ZY_BRXXB0 z WHERE trim(z.ZYH000) = v_no ORDER BY z.ZYID00 DESC LIMIT 1;
            IF NOT FOUND THEN
                RAISE EXCEPTION '住院号"%"不存在', v_no;
            END IF;
            PMZZYBZ := '1';
        ELSE
            SELECT g.GHID00, g.BRID00, g.GHKS00 INTO PZYGHID, PBRID00, v_dept
              FROM SF_BRXXB0 g WHERE g.GHH000 = v_no::bpchar ORDER BY g.GHID00 DESC LIMIT 1;
            IF NOT FOUND THEN
                RAISE EXCEPTION '门诊号"%"不存在', v_no;
            END IF;
            PMZZYBZ := '0';
        END IF;
        PZYHGHH := v_no;
    END IF;
    SELECT * INTO v_pat FROM BM_BRXXB0 WHERE BRID00 = PBRID00;
    IF NOT FOUND THEN
        RAISE EXCEPTION '病人"%"不存在', PBRID00;
    END IF;
    IF v_no = '' OR PZYGHID = 0 THEN
        IF COALESCE(v_pat.ZYZT00, '0') = '1' THEN
            SELECT z.ZYID00, trim(z.ZYH000), z.RYCWH0 INTO PZYGHID, PZYHGHH, PCH0000
              FROM ZY_BRXXB0 z WHERE z.BRID00 = PBRID00 ORDER BY z.ZYID00 DESC LIMIT 1;
            PMZZYBZ := '1';
        ELSE
            SELECT g.GHID00, trim(g.GHH000), g.GHKS00 INTO PZYGHID, PZYHGHH, v_dept
              FROM SF_BRXXB0 g WHERE g.BRID00 = PBRID00 ORDER BY g.GHID00 DESC LIMIT 1;
            PMZZYBZ := '0';
        END IF;
        PZYGHID := COALESCE(PZYGHID, 0);
    END IF;
    PXM0000 := v_pat.BRXM00;
    PXB0000 := v_pat.BRXB00;
    PCSRQ00 := v_pat.BRCSRQ;
    PBRNL00 := CASE WHEN v_pat.BRCSRQ ~ '^[0-9]{8}$'
                    THEN extract(year FROM age(localtimestamp::date, to_date(v_pat.BRCSRQ, 'YYYYMMDD')))::int::text END;
    PFBBH00 := COALESCE(v_pat.FBBH00, '1');
    PYBLB00 := COALESCE(v_pat.YBLB00, '0');
    PYBBRLB := COALESCE(v_pat.YBBRLB, '0');
    SELECT FBMC00 INTO PFBMC00 FROM BM_BRFBB0 WHERE FBBH00 = PFBBH00;
    SELECT YBMC00 INTO PYBMC00 FROM IC_YBBRLB WHERE FBBH00 = PFBBH00 AND YBLB00 = PYBLB00;
    PYBMC00 := COALESCE(PYBMC00, PFBMC00);
    SELECT BMMC00 INTO PKSMC00 FROM BM_BMBM00 WHERE BMBH00 = v_dept;
    PMZYE00 := COALESCE((SELECT ZYE000 FROM SF_BRZHXX WHERE BRID00 = PBRID00 AND JFLBID = 1), 0);
    PZYYE00 := COALESCE((SELECT ZYE000 FROM SF_BRZHXX WHERE BRID00 = PBRID00 AND JFLBID = 2), 0);
END;
$$;
