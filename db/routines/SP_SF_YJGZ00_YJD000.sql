-- SP_SF_YJGZ00_YJD000(AD_CXDJH0, AD_CZY000, AS_CZYXM0, AD_CZYKS0, AS_SHRXM0, AS_SHRYY0,
-- OUT AS_YHMSG0, OUT AS_SYSMSG): approves the uncharged cancellations (YJ_YW0000 with
-- CXDJH0 = AD_CXDJH0, SFDJH0 0 and a negative quantity) of the charged request AD_CXDJH0.
-- The cancelled request's charge document must not be settled: it takes a negated line
-- "医技单更正" of the cancellations' amount, the amount comes off the document and goes
-- back to where the document was paid from (SP_SF_BRFY00_GIVEBACK: the outpatient
-- account, or cash), and the cancellations become charged ("2") on that document. What
-- the cancellations give back, these and the ones charged before, never exceeds what the
-- cancelled request charged ("冲销金额超过原单据金额，不能更正！"). Rows are locked first,
-- so a second approval finds nothing waiting and is refused ("没有待审批的冲销单据！").
-- Refusals write nothing. Never commits.
CREATE OR REPLACE FUNCTION SP_SF_YJGZ00_YJD000(
    AD_CXDJH0 text, AD_CZY000 numeric, AS_CZYXM0 text, AD_CZYKS0 numeric, AS_SHRXM0 text, AS_SHRYY0 text,
    OUT AS_YHMSG0 text, OUT AS_SYSMSG text)
LANGUAGE plpgsql AS $$
DECLARE
    v_orig YJ_YW0000%ROWTYPE;
    v_doc SF_BRFY00%ROWTYPE;
    v_total numeric;
    v_given numeric;
    v_msg text;
    v_now timestamp := localtimestamp;
BEGIN
    AS_YHMSG0 := '';
    AS_SYSMSG := '';
    SELECT * INTO v_orig FROM YJ_YW0000 WHERE YJDJH0 = trim(AD_CXDJH0) FOR UPDATE;
    IF NOT FOUND THEN
        AS_YHMSG0 := '被冲单据不存在！';
        RETURN;
    END IF;
    PERFORM 1 FROM YJ_YW0000 WHERE CXDJH0 = trim(AD_CXDJH0) FOR UPDATE;
    SELECT COALESCE(sum(abs(COALESCE(ZJE000, 0))), 0) INTO v_total
      FROM YJ_YW0000 WHERE CXDJH0 = trim(AD_CXDJH0) AND COALESCE(SFDJH0, 0) = 0 AND COALESCE(SL0000, 0) < 0;
    IF NOT EXISTS (SELECT 1 FROM YJ_YW0000
                    WHERE CXDJH0 = trim(AD_CXDJH0) AND COALESCE(SFDJH0, 0) = 0 AND COALESCE(SL0000, 0) < 0) THEN
        AS_YHMSG0 := '没有待审批的冲销单据！';
        RETURN;
    END IF;
    SELECT COALESCE(sum(abs(COALESCE(ZJE000, 0))), 0) INTO v_given
      FROM YJ_YW0000 WHERE CXDJH0 = trim(AD_CXDJH0) AND COALESCE(SFDJH0, 0) <> 0 AND COALESCE(SL0000, 0) < 0;
    IF v_total + v_given > abs(COALESCE(v_orig.ZJE000, 0)) THEN
        AS_YHMSG0 := '冲销金额超过原单据金额，不能更正！';
        RETURN;
    END IF;
    SELECT * INTO v_doc FROM SF_BRFY00 WHERE DJH000 = v_orig.SFDJH0 FOR UPDATE;
    IF NOT FOUND OR COALESCE(v_doc.JZDH00, 0) <> 0 THEN
        AS_YHMSG0 := '单据的收费单据已结算，不能更正！';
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
            '医技单更正', -v_total, 1, -v_total, to_char(v_now, 'YYYYMMDD'), to_char(v_now, 'HH24:MI:SS'), 'F', '0',
            AS_SHRXM0, AS_SHRYY0, AD_CZYKS0, AD_CZY000);
    UPDATE YJ_YW0000 SET SFDJH0 = v_doc.DJH000, XMZT00 = '2'
     WHERE CXDJH0 = trim(AD_CXDJH0) AND COALESCE(SFDJH0, 0) = 0 AND COALESCE(SL0000, 0) < 0;
END
$$;
