-- SF_YS_JYDCXMDEL(p_yjdjh0, p_mode) → text: whether the request may still be changed on
-- the request pages: mode 1 edited, mode 0 deleted. Empty allows; otherwise the refusal to
-- show. A request that is not written yet allows. Refused: a charged, executed or reported
-- request ("2", "3", "4"), a void or refunded one ("6", "7"), and one that a row of its
-- visit reverses (冲销).
CREATE OR REPLACE FUNCTION SF_YS_JYDCXMDEL(p_yjdjh0 text, p_mode numeric) RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_req YJ_YW0000%ROWTYPE;
    v_what text := CASE WHEN p_mode = 1 THEN '修改' ELSE '删除' END;
BEGIN
    SELECT * INTO v_req FROM YJ_YW0000 WHERE YJDJH0 = trim(p_yjdjh0);
    IF NOT FOUND THEN
        RETURN '';
    END IF;
    IF COALESCE(v_req.XMZT00, '0') IN ('2', '3', '4') THEN
        RETURN '"' || COALESCE(v_req.ZLXMJC, v_req.YJDJH0) || '"已经收费，不能' || v_what || '！';
    END IF;
    IF COALESCE(v_req.XMZT00, '0') IN ('6', '7') THEN
        RETURN '"' || COALESCE(v_req.ZLXMJC, v_req.YJDJH0) || '"已经作废或退费，不能' || v_what || '！';
    END IF;
    IF EXISTS (SELECT 1 FROM YJ_YW0000 d WHERE d.CXDJH0 = v_req.YJDJH0 AND d.ZYGHID = v_req.ZYGHID) THEN
        RETURN '"' || COALESCE(v_req.ZLXMJC, v_req.YJDJH0) || '"已经冲销，不能' || v_what || '！';
    END IF;
    RETURN '';
END;
$$;
