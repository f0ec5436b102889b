-- SP_SF_BRZHXX(ad_BRID00, ad_CZY000, as_CZYXM0, as_JFLBMC, ad_XJYE00, ad_ZZYE00, ad_BJJE00,
-- ad_TYJE00, ad_YXQFJE, as_ZFFSMC, as_ZPH000, as_ZPKHYH, as_ZPDWMC, as_YJJXH0, as_CZBZ00,
-- as_COMMIT, OUT ad_PJH000, OUT as_YHMSG0, OUT as_SYSMSG): books a payment into the
-- patient's outpatient deposit (SF_BRZHXX, JFLBID 1, locked): ad_XJYE00 in cash plus
-- ad_ZZYE00 by transfer (the electronic wallet pays by transfer), paid as as_ZFFSMC
-- ("电子钱包") into the account as_JFLBMC ("门诊预交金"). The payment gets a document
-- (SF_BRJFB0, number from SQ_SF_BRJFB0_DJH000, answered in ad_PJH000) with the database's
-- date and time, the operator ad_CZY000/as_CZYXM0 and the cheque or desk texts as given;
-- the balance ZYE000 and the usable amount KYJE00 rise by the amount. ad_BJJE00,
-- ad_TYJE00 and ad_YXQFJE (0 from the doctor's desk) are accepted and not kept.
--
-- A refusal comes back in as_YHMSG0 with nothing written (ad_PJH000 0): an amount that is
-- not above 0, a patient without an outpatient account, a frozen account. as_SYSMSG stays
-- empty (database errors are raised). Never commits, whatever as_COMMIT says: the caller
-- commits the payment with the registration it pays.
CREATE OR REPLACE FUNCTION SP_SF_BRZHXX(
    ad_BRID00 numeric, ad_CZY000 numeric, as_CZYXM0 text, as_JFLBMC text, ad_XJYE00 numeric,
    ad_ZZYE00 numeric, ad_BJJE00 numeric, ad_TYJE00 numeric, ad_YXQFJE numeric, as_ZFFSMC text,
    as_ZPH000 text, as_ZPKHYH text, as_ZPDWMC text, as_YJJXH0 text, as_CZBZ00 text, as_COMMIT text,
    OUT ad_PJH000 numeric, OUT as_YHMSG0 text, OUT as_SYSMSG text)
LANGUAGE plpgsql AS $$
DECLARE
    v_amount numeric := COALESCE(ad_XJYE00, 0) + COALESCE(ad_ZZYE00, 0);
    v_account SF_BRZHXX%ROWTYPE;
BEGIN
    ad_PJH000 := 0;
    as_YHMSG0 := '';
    as_SYSMSG := '';
    IF v_amount <= 0 THEN
        as_YHMSG0 := '缴款金额必须大于零!';
        RETURN;
    END IF;
    SELECT * INTO v_account FROM SF_BRZHXX WHERE BRID00 = ad_BRID00 AND JFLBID = 1 FOR UPDATE;
    IF NOT FOUND THEN
        as_YHMSG0 := '病人没有门诊预交金账户,不能缴款!';
        RETURN;
    END IF;
    IF COALESCE(v_account.SFDJ00, '0') <> '0' THEN
        as_YHMSG0 := '病人账户已冻结,不能缴款!';
        RETURN;
    END IF;
    ad_PJH000 := nextval('SQ_SF_BRJFB0_DJH000');
    INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFLBMC, JFJE00, XJJE00, ZZJE00, ZFFSMC, ZPH000, ZPKHYH, ZPDWMC,
                           YJJXH0, CZBZ00, JFRQ00, JFSJ00, CZY000, CZYXM0)
    VALUES (ad_PJH000, ad_BRID00, 1, as_JFLBMC, v_amount, COALESCE(ad_XJYE00, 0), COALESCE(ad_ZZYE00, 0), as_ZFFSMC,
            as_ZPH000, as_ZPKHYH, as_ZPDWMC, as_YJJXH0, COALESCE(as_CZBZ00, '0'),
            to_char(localtimestamp, 'YYYYMMDD'), to_char(localtimestamp, 'HH24:MI:SS'), ad_CZY000, as_CZYXM0);
    UPDATE SF_BRZHXX
       SET ZYE000 = COALESCE(ZYE000, 0) + v_amount, KYJE00 = COALESCE(KYJE00, 0) + v_amount
     WHERE BRID00 = ad_BRID00 AND JFLBID = 1;
END;
$$;
