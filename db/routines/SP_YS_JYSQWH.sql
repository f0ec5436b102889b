-- SP_YS_JYSQWH: the lab request procedure the Delete button calls (POPFLAG 3 with the
-- request PYJDJH0); the parameters of SP_YS_JYSQWH_JZ up to PCOMMIT, and the same work
-- (SP_YJ_YWWH00): an open request is deleted with its detail items, price lines and an
-- unshared request form, and its group gets a new head. Never commits.
CREATE OR REPLACE FUNCTION SP_YS_JYSQWH(
    INOUT PYJDJH0 text, PDTZYJD text, PZLXMID numeric, PGHID00 numeric, PZDID00 text, PZDMC00 text,
    PZXMID0 text, PMZZYBZ text, PTZBZ00 text, PJZBZ00 text, PKDYS00 numeric, PKDKSBH numeric,
    PYJKSBH numeric, PSL0000 numeric, PBZ0000 text, POPFLAG integer, PCZY000 numeric, PBBID00 text,
    OUT PZXJG00 text, OUT PZXBZ00 text, PBH0000 text, PCOMMIT text)
LANGUAGE plpgsql AS $$
BEGIN
    SELECT w.p_yjdjh0, w.p_group INTO PYJDJH0, PZXBZ00
      FROM SP_YJ_YWWH00('JY', PYJDJH0, PDTZYJD, PTZBZ00, PZLXMID, PGHID00, PZDID00, PZDMC00, PZXMID0, PJZBZ00,
                        PKDYS00, PKDKSBH, PYJKSBH, PSL0000, PBZ0000, POPFLAG, PBBID00, NULL, PBH0000, NULL, NULL) w;
    PZXJG00 := '';
END;
$$;
