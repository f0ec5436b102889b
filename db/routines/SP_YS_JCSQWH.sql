-- SP_YS_JCSQWH: the exam request procedure the Delete button calls (POPFLAG 3 with the
-- request PYJDJH0); the parameters of SP_YS_JCSQWH_SF up to PCOMMIT, and the same work
-- (SP_YJ_YWWH00). Never commits.
CREATE OR REPLACE FUNCTION SP_YS_JCSQWH(
    INOUT PYJDJH0 text, PZLXMID numeric, PGHID00 numeric, PZDID00 text, PZDMC00 text, PZXMID0 text,
    PMZZYBZ text, PJZBZ00 text, PKDYS00 numeric, PKDKSBH numeric, PYJKSBH numeric, PSL0000 numeric,
    PBZ0000 text, POPFLAG integer, PCZY000 numeric, PSM0000 text, OUT PZXJG00 text, OUT PZXBZ00 text,
    PCOMMIT text)
LANGUAGE plpgsql AS $$
BEGIN
    SELECT w.p_yjdjh0 INTO PYJDJH0
      FROM SP_YJ_YWWH00('JC', PYJDJH0, NULL, 'N', PZLXMID, PGHID00, PZDID00, PZDMC00, PZXMID0, PJZBZ00, PKDYS00,
                        PKDKSBH, PYJKSBH, PSL0000, PBZ0000, POPFLAG, NULL, PSM0000, NULL, NULL, NULL) w;
    PZXJG00 := '';
    PZXBZ00 := '';
END;
$$;
