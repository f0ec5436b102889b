-- SP_YJ_YWJJ_ADDSFXM(PYJDJH0, PSFXMID, PSFCS00, PGDBZ00, PFJFYBZ, PSL0000): adds the
-- charge item PSFXMID to the price lines of the request PYJDJH0 (digits; the key is its
-- zero-padded text), in the request's group, as a line added by hand (MXID00 -1) with
-- the multiple PSFCS00, the quantity PSL0000, the fixed and additional flags of the link,
-- the dictionary's price as the amount (empty when it has none, to be typed), its limits,
-- national code and class; the cash share is the amount times quantity and multiple.
--
-- Refusals: no such request; a request no longer open ("0" or "1"); an unknown charge
-- item. Never commits: the caller commits.
CREATE OR REPLACE FUNCTION SP_YJ_YWJJ_ADDSFXM(PYJDJH0 numeric, PSFXMID numeric, PSFCS00 numeric, PGDBZ00 text,
                                              PFJFYBZ text, PSL0000 numeric) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    v_no text := lpad(trunc(PYJDJH0)::text, 10, '0');
    v_req YJ_YW0000%ROWTYPE;
    v_item BM_YYSFXM%ROWTYPE;
    v_amount numeric;
BEGIN
    SELECT * INTO v_req FROM YJ_YW0000 WHERE YJDJH0 = v_no FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION '找不到单据号为"%"的诊疗申请单', v_no;
    END IF;
    IF COALESCE(v_req.XMZT00, '0') NOT IN ('0', '1') THEN
        RAISE EXCEPTION '"%"已经收费,不能添加收费项目！', COALESCE(v_req.ZLXMJC, v_no);
    END IF;
    SELECT * INTO v_item FROM BM_YYSFXM WHERE SFXMID = PSFXMID;
    IF NOT FOUND THEN
        RAISE EXCEPTION '收费项目"%"不存在', PSFXMID;
    END IF;
    v_amount := CASE WHEN COALESCE(v_item.SFJE00, 0) > 0 THEN v_item.SFJE00 END;
    INSERT INTO YJ_YWJJ00 (YJDJH0, YJFZH0, SFXMID, MXID00, SL0000, SFCS00, JJJE00, SFXX00, SFSX00, ZFJE00, YBBZ00,
                           GDBZ00, FJFYBZ, GJBM00, SFLB00)
    VALUES (v_no, v_req.YJFZH0, PSFXMID, -1, COALESCE(PSL0000, 1), COALESCE(PSFCS00, 1), v_amount, v_item.SFXX00,
            v_item.SFSX00, round(COALESCE(v_amount, 0) * COALESCE(PSL0000, 1) * COALESCE(PSFCS00, 1), 2),
            COALESCE(v_item.YBBZ00, 'N'), COALESCE(PGDBZ00, 'N'), COALESCE(PFJFYBZ, 'N'), v_item.GJBM00,
            COALESCE(v_item.JSXM00, '0'));
END;
$$;
