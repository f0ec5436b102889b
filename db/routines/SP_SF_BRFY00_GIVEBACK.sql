-- SP_SF_BRFY00_GIVEBACK(AD_DJH000, AD_GZJE00, AD_CZY000, OUT AS_YHMSG0): gives the amount
-- AD_GZJE00 that an approved correction takes off the unsettled charge document AD_DJH000
-- back to where the document was paid from, and lowers the document's total HJJE00 by it.
-- A document of the outpatient account (JFLBID 1) credits the account's balance ZYE000 and
-- usable amount KYJE00 (the account stays what its payments less its charge documents
-- make); a cash document gets a negative settlement row (SF_JZB000) of the cash given back,
-- never more than the cash settled on it. So the deposit, the account and the charge
-- documents stay equal, and a later cancel of the registration gives back only what the
-- document still holds.
--
-- The document (and the account) are locked first. A refusal comes back in AS_YHMSG0 with
-- nothing written: no such document, a settled one, one a later document reverses (the
-- registration was cancelled), a negative amount, an amount above what the document still
-- holds, an account document whose patient has no outpatient account. The correction
-- procedures call it before they write anything of their own. Never commits.
CREATE OR REPLACE FUNCTION SP_SF_BRFY00_GIVEBACK(AD_DJH000 numeric, AD_GZJE00 numeric, AD_CZY000 numeric,
                                                 OUT AS_YHMSG0 text)
LANGUAGE plpgsql AS $$
DECLARE
    d SF_BRFY00%ROWTYPE;
    v_amount numeric := COALESCE(AD_GZJE00, 0);
    v_cash numeric;
    v_back numeric := 0;
    v_visit numeric;
BEGIN
    AS_YHMSG0 := '';
    SELECT * INTO d FROM SF_BRFY00 WHERE DJH000 = AD_DJH000 FOR UPDATE;
    IF NOT FOUND OR COALESCE(d.JZDH00, 0) <> 0 THEN
        AS_YHMSG0 := '收费单据不存在或已结算，不能更正！';
        RETURN;
    END IF;
    IF EXISTS (SELECT 1 FROM SF_BRFY00 WHERE CXDJH0 = d.DJH000) THEN
        AS_YHMSG0 := '收费单据已冲销，不能更正！';
        RETURN;
    END IF;
    IF v_amount < 0 THEN
        AS_YHMSG0 := '更正金额不能为负数！';
        RETURN;
    END IF;
    IF v_amount > COALESCE(d.HJJE00, 0) THEN
        AS_YHMSG0 := '更正金额' || to_char(v_amount, 'FM999999990.00') || '超过收费单据金额'
                     || to_char(COALESCE(d.HJJE00, 0), 'FM999999990.00') || '，不能更正！';
        RETURN;
    END IF;
    IF v_amount = 0 THEN
        RETURN;
    END IF;
    IF d.JFLBID = 1 THEN
        PERFORM 1 FROM SF_BRZHXX WHERE BRID00 = d.BRID00 AND JFLBID = 1 FOR UPDATE;
        IF NOT FOUND THEN
            AS_YHMSG0 := '病人没有门诊预交金账户,不能退回更正金额!';
            RETURN;
        END IF;
    ELSE
        SELECT COALESCE(sum(ZFJE00), 0) INTO v_cash FROM SF_JZB000 WHERE DJH000 = d.DJH000;
        v_back := least(v_amount, greatest(v_cash, 0));
        v_visit := COALESCE(d.MZID00, (SELECT GHID00 FROM SF_BRXXB0 WHERE GHH000 = d.MZH000 ORDER BY GHID00 LIMIT 1));
        IF v_back > 0 AND v_visit IS NULL THEN
            AS_YHMSG0 := '收费单据没有对应的挂号，不能退回更正金额！';
            RETURN;
        END IF;
    END IF;

    UPDATE SF_BRFY00 SET HJJE00 = COALESCE(HJJE00, 0) - v_amount WHERE DJH000 = d.DJH000;
    IF d.JFLBID = 1 THEN
        UPDATE SF_BRZHXX SET ZYE000 = COALESCE(ZYE000, 0) + v_amount, KYJE00 = COALESCE(KYJE00, 0) + v_amount
         WHERE BRID00 = d.BRID00 AND JFLBID = 1;
    ELSIF v_back > 0 THEN
        INSERT INTO SF_JZB000 (JZID00, MZID00, DJH000, ZFJE00, CZY000, CZRQ00, CZSJ00)
        VALUES (nextval('SQ_SF_JZB000_JZID00'), v_visit, d.DJH000, -v_back, AD_CZY000,
                to_char(localtimestamp, 'YYYYMMDD'), to_char(localtimestamp, 'HH24:MI:SS'));
    END IF;
END
$$;
