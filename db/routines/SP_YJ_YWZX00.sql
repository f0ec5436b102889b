-- SP_YJ_YWZX00(PYJDJH0, PZLXMID, PZXSL00, PZXMBZ, PXKH000, PZXKS00): executes PZXSL00 of
-- the request PYJDJH0 (the number as digits; the key is its zero-padded text) in the
-- department PZXKS00 by the employee whose staff card or login code is PXKH000. PZXMBZ 1
-- executes the one detail item PZLXMID (its YJ_YWMX00 line gets who and when), 0 the
-- whole request.
--
-- The request's executed count ZXSL00 grows by the count, an execution row goes to
-- YJ_YWZXJL, and the request's executor and execution time are set. A request not yet
-- charged (state "0" or "1") is charged on the way: an outpatient request of a patient
-- with an id and an amount above 0 to the outpatient deposit (one SF_BRFY00 document,
-- balance and usable amount lowered by its total), whose number the request keeps in
-- SFDJH0. Any other (nothing to pay, or no outpatient deposit to pay from) takes no charge
-- number: a number in SFDJH0 always names a document that exists. Once the whole
-- quantity is executed the request is executed (state "3"); before that it stays charged
-- ("2") with the rest open.
--
-- Refusals: no such request; a request that is written off, void, refunded, reported or
-- fully executed; a count of 0 or less or above what is left; a detail item the request
-- does not hold; an unknown executor; a deposit that is missing, frozen or too small.
-- Never commits: the caller commits.
CREATE OR REPLACE FUNCTION SP_YJ_YWZX00(PYJDJH0 numeric, PZLXMID numeric, PZXSL00 numeric, PZXMBZ numeric,
                                        PXKH000 text, PZXKS00 numeric) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    v_no text := lpad(trunc(PYJDJH0)::text, 10, '0');
    v_req YJ_YW0000%ROWTYPE;
    v_emp numeric;
    v_name text;
    v_left numeric;
    v_djh numeric;
    v_account SF_BRZHXX%ROWTYPE;
    v_usable numeric;
    v_total numeric;
    v_fb numeric;
    v_day text := to_char(localtimestamp, 'YYYYMMDD');
    v_time text := to_char(localtimestamp, 'HH24:MI:SS');
BEGIN
    SELECT * INTO v_req FROM YJ_YW0000 WHERE YJDJH0 = v_no FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION '找不到单据号为"%"的诊疗申请单', v_no;
    END IF;
    IF COALESCE(v_req.SL0000, 0) <= 0 OR v_req.CXDJH0 IS NOT NULL
       OR EXISTS (SELECT 1 FROM YJ_YW0000 WHERE CXDJH0 = v_no AND SL0000 < 0) THEN
        RAISE EXCEPTION '"%"已经冲销,不能执行！', COALESCE(v_req.ZLXMJC, v_no);
    END IF;
    IF COALESCE(v_req.XMZT00, '0') NOT IN ('0', '1', '2') THEN
        RAISE EXCEPTION '"%"已经执行或已作废,不能再执行！', COALESCE(v_req.ZLXMJC, v_no);
    END IF;
    v_left := v_req.SL0000 - COALESCE(v_req.ZXSL00, 0);
    IF PZXSL00 IS NULL OR PZXSL00 <= 0 THEN
        RAISE EXCEPTION '执行数量必须大于0';
    END IF;
    IF PZXSL00 > v_left THEN
        RAISE EXCEPTION '执行数量太大,必须小于%', trim(to_char(v_left, 'FM999999990.99'), '.');
    END IF;
    SELECT YGBH00, ZWXM00 INTO v_emp, v_name FROM BM_YGBM00
     WHERE trim(XKH000) = trim(PXKH000) OR YGBH00::text = trim(PXKH000)
     ORDER BY (trim(XKH000) = trim(PXKH000)) DESC LIMIT 1;
    IF v_emp IS NULL THEN
        RAISE EXCEPTION '执行人"%"不存在', PXKH000;
    END IF;
    IF COALESCE(PZXMBZ, 0) = 1 THEN
        UPDATE YJ_YWMX00 SET ZXRXM0 = left(v_name, 10), ZXRQ00 = v_day, ZXSJ00 = v_time
         WHERE YJDJH0 = v_no AND ZLXMID = PZLXMID;
        IF NOT FOUND THEN
            RAISE EXCEPTION '"%"没有明细项目%', COALESCE(v_req.ZLXMJC, v_no), PZLXMID;
        END IF;
    END IF;
    IF COALESCE(v_req.XMZT00, '0') IN ('0', '1') THEN
        v_total := COALESCE(v_req.ZJE000, 0);
        IF COALESCE(v_req.MZZYBZ, '0') = '0' AND COALESCE(v_req.BRID00, 0) <> 0 AND v_total > 0 THEN
            v_djh := nextval('SQ_SF_BRJFB0_DJH000');
            SELECT * INTO v_account FROM SF_BRZHXX WHERE BRID00 = v_req.BRID00 AND JFLBID = 1 FOR UPDATE;
            IF NOT FOUND THEN
                RAISE EXCEPTION '病人没有门诊预交金账户,不能执行(并扣费)！';
            END IF;
            IF COALESCE(v_account.SFDJ00, '0') <> '0' THEN
                RAISE EXCEPTION '病人账户已冻结,不能执行(并扣费)！';
            END IF;
            v_usable := COALESCE(v_account.KYJE00, 0) - COALESCE(v_account.TYJE00, 0);
            IF v_total > v_usable THEN
                RAISE EXCEPTION '病人预交金不足,差额为:%', to_char(v_total - v_usable, 'FM999999990.00');
            END IF;
            UPDATE SF_BRZHXX SET ZYE000 = COALESCE(ZYE000, 0) - v_total, KYJE00 = COALESCE(KYJE00, 0) - v_total
             WHERE BRID00 = v_req.BRID00 AND JFLBID = 1;
            SELECT CASE WHEN FBBH00 ~ '^[0-9]+$' THEN FBBH00::numeric END INTO v_fb
              FROM BM_BRXXB0 WHERE BRID00 = v_req.BRID00;
            INSERT INTO SF_BRFY00 (DJH000, BRID00, XM0000, BRFB00, MZID00, MZH000, JFLBID, JFLBMC, HJJE00, CZY000,
                                   CZYXM0, CZYKS0, CZRQ00, CZSJ00, JZDH00, CXDJH0, YBDJH0)
            VALUES (v_djh, v_req.BRID00, v_req.BRXM00, v_fb, v_req.ZYGHID, v_req.ZYHGHH, 1, '门诊预交金', v_total,
                    v_emp, v_name, PZXKS00, v_day, v_time, 0, 0, '0');
            v_req.SFDJH0 := v_djh;
        END IF;
    END IF;
    INSERT INTO YJ_YWZXJL (YJDJH0, ZXCS00, ZXSL00, ZLXMID, ZXR000, ZXRXM0, ZXKS00, ZXRQ00, ZXSJ00)
    VALUES (v_no, (SELECT COALESCE(max(ZXCS00), 0) + 1 FROM YJ_YWZXJL WHERE YJDJH0 = v_no), PZXSL00,
            CASE WHEN COALESCE(PZXMBZ, 0) = 1 THEN PZLXMID END, v_emp, left(v_name, 10), PZXKS00, v_day, v_time);
    UPDATE YJ_YW0000
       SET ZXSL00 = COALESCE(ZXSL00, 0) + PZXSL00,
           XMZT00 = CASE WHEN COALESCE(ZXSL00, 0) + PZXSL00 >= SL0000 THEN '3' ELSE '2' END,
           SFDJH0 = v_req.SFDJH0,
           ZXR000 = v_emp, ZXRXM0 = left(v_name, 10), ZXRQ00 = v_day, ZXSJ00 = v_time,
           ZXYS00 = v_emp, ZXYSXM = left(v_name, 10)
     WHERE YJDJH0 = v_no;
END;
$$;
