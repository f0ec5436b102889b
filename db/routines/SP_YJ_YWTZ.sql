-- SP_YJ_YWTZ: same-specimen groups of lab requests. POPFLAG 1 joins the request PDTZDJH
-- to the group of the request PTZFDJH (its YJFZH0 becomes the head's group number, or
-- the head's own number when the head is not grouped yet); POPFLAG 2 releases PDTZDJH
-- into a group of its own (YJFZH0 = its number). A request that headed a group it
-- leaves hands the rest of that group to the next member (the lowest number). The price
-- lines follow their request's group. Only open requests ("0", "1", "5") of one visit
-- move: the laboratory already holds a charged request under its group. Refusals are
-- raised with the text to show; nothing commits here.
CREATE OR REPLACE FUNCTION SP_YJ_YWTZ(PTZFDJH numeric, PDTZDJH numeric, POPFLAG integer)
RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    v_row YJ_YW0000%ROWTYPE;
    v_head YJ_YW0000%ROWTYPE;
    v_group numeric;
    v_next text;
BEGIN
    SELECT * INTO v_row FROM YJ_YW0000 WHERE YJDJH0 ~ '^[0-9]+$' AND YJDJH0::numeric = PDTZDJH FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION '检验单"%"不存在', PDTZDJH;
    END IF;
    IF COALESCE(v_row.XMZT00, '0') NOT IN ('0', '1', '5') THEN
        RAISE EXCEPTION '检验单"%"已经收过费，不能同组或消组！', COALESCE(v_row.ZLXMJC, v_row.YJDJH0);
    END IF;
    IF POPFLAG = 1 THEN
        SELECT * INTO v_head FROM YJ_YW0000 WHERE YJDJH0 ~ '^[0-9]+$' AND YJDJH0::numeric = PTZFDJH FOR UPDATE;
        IF NOT FOUND OR v_head.ZYGHID IS DISTINCT FROM v_row.ZYGHID THEN
            RAISE EXCEPTION '检验单"%"不是同一次就诊的检验单，不能同组！', PTZFDJH;
        END IF;
        IF COALESCE(v_head.XMZT00, '0') NOT IN ('0', '1', '5') THEN
            RAISE EXCEPTION '检验单"%"已经收过费，不能同组或消组！', COALESCE(v_head.ZLXMJC, v_head.YJDJH0);
        END IF;
        v_group := COALESCE(v_head.YJFZH0, v_head.YJDJH0::numeric);
    ELSIF POPFLAG = 2 THEN
        v_group := v_row.YJDJH0::numeric;
    ELSE
        RETURN;
    END IF;
    IF v_row.YJFZH0 IS NOT DISTINCT FROM v_group
       AND NOT (POPFLAG = 2 AND EXISTS (SELECT 1 FROM YJ_YW0000 WHERE YJFZH0 = v_row.YJFZH0 AND YJDJH0 <> v_row.YJDJH0)) THEN
        RETURN;
    END IF;
    -- The request headed the group it leaves: the next member heads the rest.
    IF v_row.YJFZH0 = v_row.YJDJH0::numeric THEN
        SELECT min(YJDJH0) INTO v_next FROM YJ_YW0000
         WHERE YJFZH0 = v_row.YJFZH0 AND YJDJH0 <> v_row.YJDJH0;
        IF v_next IS NOT NULL THEN
            UPDATE YJ_YW0000 SET YJFZH0 = v_next::numeric WHERE YJFZH0 = v_row.YJFZH0 AND YJDJH0 <> v_row.YJDJH0;
            UPDATE YJ_YWJJ00 SET YJFZH0 = v_next::numeric WHERE YJFZH0 = v_row.YJFZH0 AND YJDJH0 <> v_row.YJDJH0;
            IF POPFLAG = 1 AND v_group = v_row.YJFZH0 THEN
                v_group := v_next::numeric;
            END IF;
        END IF;
    END IF;
    IF POPFLAG = 1 AND v_head.YJFZH0 IS NULL THEN
        UPDATE YJ_YW0000 SET YJFZH0 = v_group WHERE YJDJH0 = v_head.YJDJH0;
        UPDATE YJ_YWJJ00 SET YJFZH0 = v_group WHERE YJDJH0 = v_head.YJDJH0;
    END IF;
    UPDATE YJ_YW0000 SET YJFZH0 = v_group WHERE YJDJH0 = v_row.YJDJH0;
    UPDATE YJ_YWJJ00 SET YJFZH0 = v_group WHERE YJDJH0 = v_row.YJDJH0;
END;
$$;
