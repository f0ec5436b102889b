-- SP_YS_KJCFSTSXZ(V_BRID00, V_GHID00, V_YSGZH0, OUT V_RETURN, OUT V_MESSAGE): whether the
-- doctor V_YSGZH0 may start another prescription or request for the visit V_GHID00 of
-- the patient V_BRID00. V_RETURN "N" with the reason in V_MESSAGE when the visit has no
-- registration row, belongs to another patient or was cancelled (THBZ00 "0"); "Y" and an
-- empty message otherwise. Reads only; never commits.
CREATE OR REPLACE FUNCTION SP_YS_KJCFSTSXZ(
    V_BRID00 numeric, V_GHID00 numeric, V_YSGZH0 numeric,
    OUT V_RETURN varchar, OUT V_MESSAGE varchar)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_brid numeric;
    v_thbz char(1);
BEGIN
    V_RETURN := 'Y';
    V_MESSAGE := '';
    SELECT BRID00, THBZ00 INTO v_brid, v_thbz FROM SF_BRXXB0 WHERE GHID00 = V_GHID00;
    IF NOT FOUND THEN
        V_RETURN := 'N';
        V_MESSAGE := '没有找到该病人的挂号信息,不能开处方或申请项目!';
    ELSIF v_brid IS DISTINCT FROM V_BRID00 THEN
        V_RETURN := 'N';
        V_MESSAGE := '挂号信息与病人不符,不能开处方或申请项目!';
    ELSIF v_thbz = '0' THEN
        V_RETURN := 'N';
        V_MESSAGE := '该挂号已经退号,不能开处方或申请项目!';
    END IF;
END;
$$;
