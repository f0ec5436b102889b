-- SP_YS_JYSQWH_JZ: writes one lab request of the lab pages (one call per line at the
-- visit's save and per lab item of an order template): POPFLAG 2 adds (PYJDJH0 empty),
-- 1 modifies PYJDJH0, 3 deletes it; out PYJDJH0 the number written, PZXBZ00 the request's
-- group number (the laboratory interface takes it), PZXJG00 empty. PDTZYJD with PTZBZ00
-- "Y" puts the new line in the same specimen group as that lab request. PZXMID0 the
-- chosen detail items (comma list of item ids). The work is SP_YJ_YWWH00's.
--
-- PXZKFBZ "Y" charges the request at once from the patient's outpatient deposit
-- (SF_BRZHXX, JFLBID 1) on a charge document of its own (SF_BRFY00): the request becomes
-- "2" with SFDJH0 the document, the balance and the usable amount fall by its amount.
-- No account, a frozen account or too little money refuse the line with the reason.
-- Never commits: PCOMMIT is the caller's (the direct charge passes "Y").
CREATE OR REPLACE FUNCTION SP_YS_JYSQWH_JZ(
    INOUT PYJDJH0 text, PDTZYJD text, PZLXMID numeric, PGHID00 numeric, PZDID00 text, PZDMC00 text,
    PZXMID0 text, PMZZYBZ text, PTZBZ00 text, PJZBZ00 text, PKDYS00 numeric, PKDKSBH numeric,
    PYJKSBH numeric, PSL0000 numeric, PBZ0000 text, POPFLAG integer, PCZY000 numeric, PBBID00 text,
    OUT PZXJG00 text, OUT PZXBZ00 text, PBH0000 text, PCOMMIT text, PBRID00 numeric, PXZKFBZ text)
LANGUAGE plpgsql AS $$
DECLARE
    v_req YJ_YW0000%ROWTYPE;
    v_account SF_BRZHXX%ROWTYPE;
    v_djh numeric;
BEGIN
    SELECT w.p_yjdjh0, w.p_group INTO PYJDJH0, PZXBZ00
      FROM SP_YJ_YWWH00('JY', PYJDJH0, PDTZYJD, PTZBZ00, PZLXMID, PGHID00, PZDID00, PZDMC00, PZXMID0, PJZBZ00,
                        PKDYS00, PKDKSBH, PYJKSBH, PSL0000, PBZ0000, POPFLAG, PBBID00, NULL, PBH0000, PBRID00,
                        NULL) w;
    PZXJG00 := '';
    IF POPFLAG IN (1, 2) AND upper(COALESCE(trim(PXZKFBZ), 'N')) = 'Y' THEN
        SELECT * INTO v_req FROM YJ_YW0000 WHERE YJDJH0 = PYJDJH0;
        SELECT * INTO v_account FROM SF_BRZHXX WHERE BRID00 = v_req.BRID00 AND JFLBID = 1 FOR UPDATE;
        IF NOT FOUND THEN
            RAISE EXCEPTION '病人没有门诊预交金账户,"%"不能直接扣费!', v_req.ZLXMJC;
        END IF;
        IF COALESCE(v_account.SFDJ00, '0') <> '0' THEN
            RAISE EXCEPTION '病人账户已冻结,"%"不能直接扣费!', v_req.ZLXMJC;
        END IF;
        IF COALESCE(v_req.ZJE000, 0) > COALESCE(v_account.KYJE00, 0) - COALESCE(v_account.TYJE00, 0) THEN
            RAISE EXCEPTION '病人预交金不足,"%"不能直接扣费!', v_req.ZLXMJC;
        END IF;
        v_djh := nextval('SQ_SF_BRJFB0_DJH000');
        UPDATE YJ_YW0000 SET XMZT00 = '2', SFDJH0 = v_djh WHERE YJDJH0 = PYJDJH0;
        UPDATE SF_BRZHXX
           SET ZYE000 = COALESCE(ZYE000, 0) - COALESCE(v_req.ZJE000, 0),
               KYJE00 = COALESCE(KYJE00, 0) - COALESCE(v_req.ZJE000, 0)
         WHERE BRID00 = v_req.BRID00 AND JFLBID = 1;
        INSERT INTO SF_BRFY00 (DJH000, BRID00, XM0000, MZID00, MZH000, JFLBID, JFLBMC, HJJE00, CZY000, CZYXM0, CZYKS0,
                               CZRQ00, CZSJ00, JZDH00, CXDJH0, YBDJH0)
        VALUES (v_djh, v_req.BRID00, v_req.BRXM00, v_req.ZYGHID, v_req.ZYHGHH, 1, '门诊预交金', COALESCE(v_req.ZJE000, 0),
                PCZY000, (SELECT ZWXM00 FROM BM_YGBM00 WHERE YGBH00 = PCZY000), PKDKSBH,
                to_char(localtimestamp, 'YYYYMMDD'), to_char(localtimestamp, 'HH24:MI:SS'), 0, 0, '0');
        PERFORM SP_SF_FYMX00_YJ(v_djh);
    END IF;
END;
$$;
