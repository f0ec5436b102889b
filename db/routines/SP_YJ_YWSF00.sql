-- SP_YJ_YWSF00(PYJDJH0, PZXKS00, PZXYS00, OUT PSFJGSM, OUT PSFSFCG): charges an outpatient
-- request that is requested or priced (state "0" or "1") to the patient's outpatient
-- deposit without the card, by employee PZXYS00 of department PZXKS00: one SF_BRFY00
-- document of the request's total, the deposit's balance and usable amount lowered by it,
-- the request charged (state "2", SFDJH0 the document). PSFSFCG 1 when charged; 0 with
-- the reason in PSFJGSM when the patient has no deposit, it is frozen or too small, or the
-- request has no patient (nothing is written then).
--
-- Refusals: no such request; a request not of an outpatient, charged already, or a
-- cancellation row (a quantity of 0 or less, or a negative amount). Never commits: the
-- caller commits.
CREATE OR REPLACE FUNCTION SP_YJ_YWSF00(PYJDJH0 numeric, PZXKS00 numeric, PZXYS00 numeric,
                                        OUT PSFJGSM text, OUT PSFSFCG numeric)
LANGUAGE plpgsql AS $$
DECLARE
    v_no text := lpad(trunc(PYJDJH0)::text, 10, '0');
    v_req YJ_YW0000%ROWTYPE;
    v_account SF_BRZHXX%ROWTYPE;
    v_total numeric;
    v_djh numeric;
    v_fb numeric;
BEGIN
    PSFSFCG := 0;
    PSFJGSM := '';
    SELECT * INTO v_req FROM YJ_YW0000 WHERE YJDJH0 = v_no FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION '找不到单据号为"%"的诊疗申请单', v_no;
    END IF;
    -- A cancellation row (a negative quantity or amount) is the charging desk's refund,
    -- never a charge of the deposit; a replacement copy (CXDJH0 set, quantity above 0) is
    -- an ordinary request.
    IF COALESCE(v_req.MZZYBZ, '0') <> '0' OR COALESCE(v_req.XMZT00, '0') NOT IN ('0', '1')
       OR COALESCE(v_req.SL0000, 0) <= 0 OR COALESCE(v_req.ZJE000, 0) < 0 THEN
        RAISE EXCEPTION '"%"不是未收费的门诊项目,不能扣费！', COALESCE(v_req.ZLXMJC, v_no);
    END IF;
    IF COALESCE(v_req.BRID00, 0) = 0 THEN
        PSFJGSM := '病人没有账户,不能扣费!';
        RETURN;
    END IF;
    v_total := COALESCE(v_req.ZJE000, 0);
    SELECT * INTO v_account FROM SF_BRZHXX WHERE BRID00 = v_req.BRID00 AND JFLBID = 1 FOR UPDATE;
    IF NOT FOUND THEN
        PSFJGSM := '病人没有门诊预交金账户,不能扣费!';
        RETURN;
    END IF;
    IF COALESCE(v_account.SFDJ00, '0') <> '0' THEN
        PSFJGSM := '病人账户已冻结,不能扣费!';
        RETURN;
    END IF;
    IF v_total > COALESCE(v_account.KYJE00, 0) - COALESCE(v_account.TYJE00, 0) THEN
        PSFJGSM := '病人预交金不足,差额为:' ||
                   to_char(v_total - (COALESCE(v_account.KYJE00, 0) - COALESCE(v_account.TYJE00, 0)), 'FM999999990.00');
        RETURN;
    END IF;
    v_djh := nextval('SQ_SF_BRJFB0_DJH000');
    UPDATE SF_BRZHXX SET ZYE000 = COALESCE(ZYE000, 0) - v_total, KYJE00 = COALESCE(KYJE00, 0) - v_total
     WHERE BRID00 = v_req.BRID00 AND JFLBID = 1;
    SELECT CASE WHEN FBBH00 ~ '^[0-9]+$' THEN FBBH00::numeric END INTO v_fb FROM BM_BRXXB0 WHERE BRID00 = v_req.BRID00;
    INSERT INTO SF_BRFY00 (DJH000, BRID00, XM0000, BRFB00, MZID00, MZH000, JFLBID, JFLBMC, HJJE00, CZY000, CZYXM0,
                           CZYKS0, CZRQ00, CZSJ00, JZDH00, CXDJH0, YBDJH0)
    VALUES (v_djh, v_req.BRID00, v_req.BRXM00, v_fb, v_req.ZYGHID, v_req.ZYHGHH, 1, '门诊预交金', v_total, PZXYS00,
            (SELECT ZWXM00 FROM BM_YGBM00 WHERE YGBH00 = PZXYS00), PZXKS00, to_char(localtimestamp, 'YYYYMMDD'),
            to_char(localtimestamp, 'HH24:MI:SS'), 0, 0, '0');
    UPDATE YJ_YW0000 SET XMZT00 = '2', SFDJH0 = v_djh WHERE YJDJH0 = v_no;
    PERFORM SP_SF_FYMX00_YJ(v_djh);
    PSFSFCG := 1;
    PSFJGSM := '扣费成功';
END;
$$;
