-- SP_SF_BRFY00_REG000(AS_YBDJH0, AS_MZH000, AD_MZID00, AS_JFLBMC, AD_BRID00, AS_XM0000,
-- AD_BRFB00, AD_CZY000, AS_CZYXM0, AD_CZYKS0, AD_DJH000, OUT AS_YHMSG0, OUT AS_SYSMSG):
-- registers the charge document AD_DJH000 of the visit AD_MZID00/AS_MZH000 and pays it
-- from the patient's outpatient deposit (SF_BRZHXX, JFLBID 1, locked). The amount is what
-- the patient pays himself (ZFJE00) on the lines of the prescriptions SP_SF_YFCFJZ
-- charged on that document; the balance ZYE000 and the usable amount KYJE00 fall by it,
-- and the document (SF_BRFY00) keeps the amount, the account AS_JFLBMC, the patient
-- (AD_BRID00, AS_XM0000, fee class AD_BRFB00) and the operator AD_CZY000/AS_CZYXM0 of the
-- department AD_CZYKS0 (the pharmacy) with the database's date and time. AS_YBDJH0 is
-- kept as the insurance document ("0" none). The document's lines (SF_FYMX00), one per
-- prescription charged on it, are written with it (SP_SF_FYMX00_YF).
--
-- A refusal comes back in AS_YHMSG0 with nothing written: a document already registered
-- or without a charged prescription, a patient without an outpatient account, a frozen
-- account (SFDJ00 other than "0"), an amount above what may be spent (KYJE00 less the
-- amount held back, TYJE00). AS_SYSMSG stays empty (database errors are raised). Never
-- commits: the caller commits the charge of the prescription and this payment together.
CREATE OR REPLACE FUNCTION SP_SF_BRFY00_REG000(
    AS_YBDJH0 text, AS_MZH000 text, AD_MZID00 numeric, AS_JFLBMC text, AD_BRID00 numeric,
    AS_XM0000 text, AD_BRFB00 numeric, AD_CZY000 numeric, AS_CZYXM0 text, AD_CZYKS0 numeric,
    AD_DJH000 numeric, OUT AS_YHMSG0 text, OUT AS_SYSMSG text)
LANGUAGE plpgsql AS $$
DECLARE
    v_count integer;
    v_amount numeric;
    v_account SF_BRZHXX%ROWTYPE;
    v_usable numeric;
BEGIN
    AS_YHMSG0 := '';
    AS_SYSMSG := '';
    IF EXISTS (SELECT 1 FROM SF_BRFY00 WHERE DJH000 = AD_DJH000) THEN
        AS_YHMSG0 := '收费单[' || COALESCE(AD_DJH000::text, '') || ']已经登记,不能重复记账!';
        RETURN;
    END IF;
    SELECT count(DISTINCT a.CFLSH0), COALESCE(sum(b.ZFJE00), 0)
      INTO v_count, v_amount
      FROM YF_MZCF00 a
      LEFT JOIN YF_MZCFMX b ON b.CFLSH0 = a.CFLSH0
     WHERE a.DJH000 = AD_DJH000 AND a.CFZT00 = '1';
    IF v_count = 0 THEN
        AS_YHMSG0 := '收费单[' || COALESCE(AD_DJH000::text, '') || ']没有已记账的处方!';
        RETURN;
    END IF;
    SELECT * INTO v_account FROM SF_BRZHXX WHERE BRID00 = AD_BRID00 AND JFLBID = 1 FOR UPDATE;
    IF NOT FOUND THEN
        AS_YHMSG0 := '病人没有门诊预交金账户,不能记账!';
        RETURN;
    END IF;
    IF COALESCE(v_account.SFDJ00, '0') <> '0' THEN
        AS_YHMSG0 := '病人账户已冻结,不能记账!';
        RETURN;
    END IF;
    v_usable := COALESCE(v_account.KYJE00, 0) - COALESCE(v_account.TYJE00, 0);
    IF v_amount > v_usable THEN
        AS_YHMSG0 := '病人预交金不足,差额为:' || to_char(v_amount - v_usable, 'FM999999990.00') || ',不能记账!';
        RETURN;
    END IF;
    UPDATE SF_BRZHXX
       SET ZYE000 = COALESCE(ZYE000, 0) - v_amount, KYJE00 = COALESCE(KYJE00, 0) - v_amount
     WHERE BRID00 = AD_BRID00 AND JFLBID = 1;
    INSERT INTO SF_BRFY00 (DJH000, BRID00, XM0000, BRFB00, MZID00, MZH000, JFLBID, JFLBMC, HJJE00, CZY000, CZYXM0,
                           CZYKS0, CZRQ00, CZSJ00, JZDH00, CXDJH0, YBDJH0)
    VALUES (AD_DJH000, AD_BRID00, AS_XM0000, AD_BRFB00, AD_MZID00, AS_MZH000, 1, AS_JFLBMC, v_amount, AD_CZY000,
            AS_CZYXM0, AD_CZYKS0, to_char(localtimestamp, 'YYYYMMDD'), to_char(localtimestamp, 'HH24:MI:SS'), 0, 0,
            AS_YBDJH0);
    -- The document's lines, one per prescription charged on it.
    PERFORM SP_SF_FYMX00_YF(AD_DJH000);
END;
$$;
