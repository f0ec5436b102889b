-- SP_SF_BRTF00_CFD000(AS_CFLSH0, AD_CZY000, AS_CZYXM0, AD_CZYKS0, AS_SHRXM0, AS_SHRYY0,
-- OUT AS_YHMSG0, OUT AS_SYSMSG): approves the reversing prescriptions waiting for approval
-- (YF_MZCF00 with BCCFH0 = AS_CFLSH0 in state "0" or "5") of the charged prescription
-- AS_CFLSH0. The reversed prescription's charge document must not be settled: it takes a
-- negated line "处方更正" of the reversing total, the total comes off the document and
-- goes back to where the document was paid from (SP_SF_BRFY00_GIVEBACK: the outpatient
-- account, or cash), and the reversing prescriptions become charged ("1") on that
-- document. What the reversals give back, these and the ones approved before, never
-- exceeds what the reversed prescription charged ("冲销金额超过原处方金额，不能更正！").
-- The rows are locked first, so a second approval finds nothing waiting and is refused
-- ("没有待审批的冲销处方！"): a correction never reverses twice. Refusals write nothing.
-- Never commits.
CREATE OR REPLACE FUNCTION SP_SF_BRTF00_CFD000(
    AS_CFLSH0 text, AD_CZY000 numeric, AS_CZYXM0 text, AD_CZYKS0 numeric, AS_SHRXM0 text, AS_SHRYY0 text,
    OUT AS_YHMSG0 text, OUT AS_SYSMSG text)
LANGUAGE plpgsql AS $$
DECLARE
    v_orig YF_MZCF00%ROWTYPE;
    v_doc SF_BRFY00%ROWTYPE;
    v_total numeric;
    v_given numeric;
    v_msg text;
    v_now timestamp := localtimestamp;
BEGIN
    AS_YHMSG0 := '';
    AS_SYSMSG := '';
    SELECT * INTO v_orig FROM YF_MZCF00 WHERE trim(CFLSH0) = trim(AS_CFLSH0) FOR UPDATE;
    IF NOT FOUND THEN
        AS_YHMSG0 := '被冲处方不存在！';
        RETURN;
    END IF;
    PERFORM 1 FROM YF_MZCF00 WHERE BCCFH0 = trim(AS_CFLSH0)::bpchar FOR UPDATE;
    SELECT COALESCE(sum(abs(COALESCE(CFZJE0, 0))), 0) INTO v_total
      FROM YF_MZCF00 WHERE BCCFH0 = trim(AS_CFLSH0)::bpchar AND CFZT00 IN ('0', '5');
    IF NOT EXISTS (SELECT 1 FROM YF_MZCF00 WHERE BCCFH0 = trim(AS_CFLSH0)::bpchar AND CFZT00 IN ('0', '5')) THEN
        AS_YHMSG0 := '没有待审批的冲销处方！';
        RETURN;
    END IF;
    SELECT COALESCE(sum(abs(COALESCE(CFZJE0, 0))), 0) INTO v_given
      FROM YF_MZCF00 WHERE BCCFH0 = trim(AS_CFLSH0)::bpchar AND CFZT00 IN ('1', '2');
    IF v_total + v_given > abs(COALESCE(v_orig.CFZJE0, 0)) THEN
        AS_YHMSG0 := '冲销金额超过原处方金额，不能更正！';
        RETURN;
    END IF;
    SELECT * INTO v_doc FROM SF_BRFY00 WHERE DJH000 = v_orig.DJH000 FOR UPDATE;
    IF NOT FOUND OR COALESCE(v_doc.JZDH00, 0) <> 0 THEN
        AS_YHMSG0 := '处方的收费单据已结算，不能更正！';
        RETURN;
    END IF;
    v_msg := SP_SF_BRFY00_GIVEBACK(v_doc.DJH000, v_total, AD_CZY000);
    IF v_msg <> '' THEN
        AS_YHMSG0 := v_msg;
        RETURN;
    END IF;
    INSERT INTO SF_FYMX00 (DJH000, XH0000, XMMC00, XMDJ00, XMSL00, HJJE00, CZRQ00, CZSJ00, CXBZ00, SFYDJ0,
                           JMSHR0, JMYY00, KDKS00, KDYS00)
    VALUES (v_doc.DJH000, (SELECT COALESCE(max(XH0000), 0) + 1 FROM SF_FYMX00 WHERE DJH000 = v_doc.DJH000),
            '处方更正', -v_total, 1, -v_total, to_char(v_now, 'YYYYMMDD'), to_char(v_now, 'HH24:MI:SS'), 'F', '0',
            AS_SHRXM0, AS_SHRYY0, AD_CZYKS0, AD_CZY000);
    UPDATE YF_MZCF00 SET CFZT00 = '1', DJH000 = v_doc.DJH000
     WHERE BCCFH0 = trim(AS_CFLSH0)::bpchar AND CFZT00 IN ('0', '5');
END
$$;
