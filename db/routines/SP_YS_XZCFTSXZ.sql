-- SP_YS_XZCFTSXZ(V_BRID00, V_GHID00, V_ZYCFBZ, V_YSGZH0, OUT V_RETURN, OUT V_MESSAGE): the
-- hospital's rules on whether the doctor V_YSGZH0 may start an order of the kind V_ZYCFBZ
-- ("X" western, "YN" patent, "Y" herbal, "D" narcotic prescription, "JYJC" a request) for
-- the visit V_GHID00 of the patient V_BRID00. V_RETURN "N" refuses with V_MESSAGE (which
-- may carry the marker "YS_LRZDXZ=9": a diagnosis of the visit is missing); a V_RETURN
-- containing "ASK" asks the doctor V_MESSAGE; anything else allows. A hospital writes its
-- rules here; as delivered every order is allowed. Reads only; never commits.
CREATE OR REPLACE FUNCTION SP_YS_XZCFTSXZ(
    V_BRID00 numeric, V_GHID00 numeric, V_ZYCFBZ varchar, V_YSGZH0 numeric,
    OUT V_RETURN varchar, OUT V_MESSAGE varchar)
LANGUAGE plpgsql STABLE AS $$
BEGIN
    V_RETURN := 'Y';
    V_MESSAGE := '';
END;
$$;
