-- SP_YS_JCSQWH_SF: writes one exam, operation or treatment request of the exam pages
-- (and the TCM pattern fee after a herbal prescription): POPFLAG 2 adds (PYJDJH0 empty),
-- 1 modifies PYJDJH0, 3 deletes it; out PYJDJH0 the number written, PZXJG00 and PZXBZ00
-- empty. PZXMID0 the ticked detail items (comma list of item ids), PSM0000 the
-- description, PBWBH00 the body-part codes (their names are looked up into BWMC00).
-- The work is SP_YJ_YWWH00's. Never commits: PCOMMIT is the caller's.
CREATE OR REPLACE FUNCTION SP_YS_JCSQWH_SF(
    INOUT PYJDJH0 text, PZLXMID numeric, PGHID00 numeric, PZDID00 text, PZDMC00 text, PZXMID0 text,
    PMZZYBZ text, PJZBZ00 text, PKDYS00 numeric, PKDKSBH numeric, PYJKSBH numeric, PSL0000 numeric,
    PBZ0000 text, POPFLAG integer, PCZY000 numeric, PSM0000 text, OUT PZXJG00 text, OUT PZXBZ00 text,
    PCOMMIT text, PBRID00 numeric, PBH0000 text, PBWBH00 text)
LANGUAGE plpgsql AS $$
BEGIN
    SELECT w.p_yjdjh0 INTO PYJDJH0
      FROM SP_YJ_YWWH00('JC', PYJDJH0, NULL, 'N', PZLXMID, PGHID00, PZDID00, PZDMC00, PZXMID0, PJZBZ00, PKDYS00,
                        PKDKSBH, PYJKSBH, PSL0000, PBZ0000, POPFLAG, NULL, PSM0000, PBH0000, PBRID00, PBWBH00) w;
    PZXJG00 := '';
    PZXBZ00 := '';
END;
$$;
