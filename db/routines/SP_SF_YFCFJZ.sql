-- SP_SF_YFCFJZ(as_CFLSH0, ad_DJH000, ad_SFCKBH, ad_PYCKBH, ad_FYCKBH, OUT as_YHMSG0,
-- OUT as_SYSMSG): charges the pharmacy's prescription as_CFLSH0 on the charge document
-- ad_DJH000: the prescription (YF_MZCF00, locked) becomes charged (CFZT00 "1") with that
-- document. The money itself is taken when the document is registered
-- (SP_SF_BRFY00_REG000), in the same unit of work: a caller that cannot register the
-- document rolls the charge back. The window numbers (0 from the doctor's desk) are
-- accepted and not kept.
--
-- A refusal comes back in as_YHMSG0 with nothing written: no such prescription, one that
-- is not waiting to be charged (state other than "0"), no document number. as_SYSMSG
-- stays empty (database errors are raised). Never commits.
CREATE OR REPLACE FUNCTION SP_SF_YFCFJZ(
    as_CFLSH0 text, ad_DJH000 numeric, ad_SFCKBH numeric, ad_PYCKBH numeric, ad_FYCKBH numeric,
    OUT as_YHMSG0 text, OUT as_SYSMSG text)
LANGUAGE plpgsql AS $$
DECLARE
    v_state char(1);
    v_no bpchar := trim(COALESCE(as_CFLSH0, ''))::bpchar;
BEGIN
    as_YHMSG0 := '';
    as_SYSMSG := '';
    IF COALESCE(ad_DJH000, 0) <= 0 THEN
        as_YHMSG0 := '处方[' || trim(COALESCE(as_CFLSH0, '')) || ']没有收费单号,不能记账!';
        RETURN;
    END IF;
    SELECT CFZT00 INTO v_state FROM YF_MZCF00 WHERE CFLSH0 = v_no FOR UPDATE;
    IF NOT FOUND THEN
        as_YHMSG0 := '处方[' || trim(COALESCE(as_CFLSH0, '')) || ']不存在,不能记账!';
        RETURN;
    END IF;
    IF COALESCE(v_state, ' ') <> '0' THEN
        as_YHMSG0 := '处方[' || trim(as_CFLSH0) || ']不是未收费处方,不能记账!';
        RETURN;
    END IF;
    UPDATE YF_MZCF00 SET CFZT00 = '1', DJH000 = ad_DJH000 WHERE CFLSH0 = v_no;
END;
$$;
