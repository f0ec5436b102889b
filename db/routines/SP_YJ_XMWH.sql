-- SP_YJ_XMWH: the executing department's change of a request (operation POPNAME "E") that
-- is not yet charged (state "0", "1" or "5"): the request PYJDJH0 (digits; the key is its
-- zero-padded text) takes the item PZLXMID with its name, the quantity PSL0000, the
-- patient's name, sex and birth date ("YYYYMMDD"), the baby, the urgent flag "Y"/"N", the
-- body part, the diagnosis code PZDID00 with its name from the disease dictionary (the
-- stored name stays when the code is not there), the remark, the ordering department and
-- doctor (with the doctor's name), the operator's name PLRXM00 and, when given, the ward
-- PDQBQ00. The detail items are the caller's. PNEWDJH gives the request's number back.
--
-- Refusals: another operation; no such request; a request no longer open; an unknown item;
-- a quantity of 0 or less. Never commits: the caller commits.
CREATE OR REPLACE FUNCTION SP_YJ_XMWH(
    POPNAME text, PYJDJH0 numeric, PZLXMID numeric, PSL0000 numeric, PBRXM00 text, PXB0000 text, PCSRQ00 text,
    PYEXM00 text, PJZBZ00 text, PBWMC00 text, PZDID00 text, PBZ0000 text, PKDKSBH numeric, PKDYS00 numeric,
    PLRXM00 text, PDQBQ00 numeric, PBRID00 numeric, PZYGHID numeric, PMZZYBZ text, PYJKSBH numeric,
    PYWMXID numeric, OUT PNEWDJH numeric)
LANGUAGE plpgsql AS $$
DECLARE
    v_no text := lpad(trunc(PYJDJH0)::text, 10, '0');
    v_req YJ_YW0000%ROWTYPE;
    v_item text;
BEGIN
    IF COALESCE(POPNAME, '') <> 'E' THEN
        RAISE EXCEPTION '不支持的操作"%"', COALESCE(POPNAME, '');
    END IF;
    SELECT * INTO v_req FROM YJ_YW0000 WHERE YJDJH0 = v_no FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION '找不到单据号为"%"的诊疗申请单', v_no;
    END IF;
    IF COALESCE(v_req.XMZT00, '0') NOT IN ('0', '1', '5') THEN
        RAISE EXCEPTION '该项目已经改变,请刷新后再操作！';
    END IF;
    SELECT left(ZLXMJC, 40) INTO v_item FROM BM_ZLZD00 WHERE ZLXMID = PZLXMID;
    IF v_item IS NULL THEN
        RAISE EXCEPTION '诊疗项目"%"不存在', PZLXMID;
    END IF;
    IF COALESCE(PSL0000, 0) <= 0 THEN
        RAISE EXCEPTION '数量必须大于0';
    END IF;
    UPDATE YJ_YW0000
       SET ZLXMID = PZLXMID, ZLXMJC = v_item, SL0000 = PSL0000,
           BRXM00 = COALESCE(PBRXM00, BRXM00), XB0000 = PXB0000, CSRQ00 = PCSRQ00, YEXM00 = PYEXM00,
           JZBZ00 = COALESCE(PJZBZ00, 'N'), BWMC00 = PBWMC00, ZDID00 = PZDID00,
           ZDMC00 = CASE WHEN PZDID00 IS NULL THEN NULL
                         ELSE COALESCE((SELECT left(JBMC00, 60) FROM XT_ICD900 WHERE ICD900 = PZDID00 LIMIT 1), ZDMC00) END,
           BZ0000 = PBZ0000, KDKSBH = PKDKSBH, KDYS00 = PKDYS00,
           KDYSXM = COALESCE((SELECT left(ZWXM00, 10) FROM BM_YGBM00 WHERE YGBH00 = PKDYS00), KDYSXM),
           LRXM00 = left(PLRXM00, 10), KDBQ00 = COALESCE(PDQBQ00, KDBQ00)
     WHERE YJDJH0 = v_no;
    PNEWDJH := PYJDJH0;
END;
$$;
