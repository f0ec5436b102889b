-- SP_YS_GHF000(PBRID00, PGHLB00, PGHKS00, PBRLB00, PYDJM00, PSFYY00, PSFGHF0, OUT PGHFZJE,
-- OUT PGHXJJE, PGHYS00, PGHHBID): the fee of a registration of category PGHLB00 for the
-- patient PBRID00. PGHFZJE is the total of the category's items in SF_GHLBFY (items
-- marked YDJMBZ "1" waived when PYDJM00 is "Y"); PGHXJJE the part paid in cash: the whole
-- total, or with PSFGHF0 "Y" (charged through the account) what the outpatient account's
-- balance (SF_BRZHXX, JFLBID 1) does not cover. A category with no fee items is refused
-- with a message for the user. Reads only; never commits.
CREATE OR REPLACE FUNCTION SP_YS_GHF000(
    PBRID00 numeric, PGHLB00 numeric, PGHKS00 numeric, PBRLB00 text, PYDJM00 text,
    PSFYY00 text, PSFGHF0 text, OUT PGHFZJE numeric, OUT PGHXJJE numeric,
    PGHYS00 integer, PGHHBID numeric)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_items integer;
    v_balance numeric;
BEGIN
    SELECT count(*),
           COALESCE(sum(CASE WHEN COALESCE(PYDJM00, 'N') = 'Y' AND YDJMBZ = '1' THEN 0
                             ELSE COALESCE(DJ0000, 0) * COALESCE(SL0000, 1) END), 0)
      INTO v_items, PGHFZJE
      FROM SF_GHLBFY
     WHERE LBBH00 = PGHLB00;
    IF v_items = 0 THEN
        RAISE EXCEPTION '挂号类别[%]没有设置挂号费用,请与挂号处联系!', COALESCE(PGHLB00::text, '');
    END IF;
    PGHFZJE := round(PGHFZJE, 2);
    PGHXJJE := PGHFZJE;
    IF COALESCE(PSFGHF0, 'N') = 'Y' THEN
        SELECT COALESCE(ZYE000, 0) INTO v_balance
          FROM SF_BRZHXX
         WHERE BRID00 = PBRID00 AND JFLBID = 1;
        PGHXJJE := greatest(PGHFZJE - greatest(COALESCE(v_balance, 0), 0), 0);
    END IF;
END
$$;
