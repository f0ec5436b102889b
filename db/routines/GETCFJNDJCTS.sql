-- GETCFJNDJCTS(P_CFLSH0): which of the patient's outpatient prescriptions of the year a
-- prescription is, as the printed department line shows it ("本年第3张"): the pharmacy
-- copies of the same patient written in the same year up to this number. Empty for a
-- number without a copy. Reads only.
CREATE OR REPLACE FUNCTION GETCFJNDJCTS(P_CFLSH0 varchar)
RETURNS varchar
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_key char(16) := rpad(trim(COALESCE(P_CFLSH0, '')), 16);
    v_brid numeric;
    v_day varchar;
    v_count integer;
BEGIN
    SELECT BRID00, SRRQ00 INTO v_brid, v_day FROM YF_MZCF00 WHERE CFLSH0 = v_key;
    IF NOT FOUND THEN
        RETURN NULL;
    END IF;
    SELECT count(*) INTO v_count
      FROM YF_MZCF00
     WHERE BRID00 = v_brid
       AND substr(SRRQ00, 1, 4) = substr(v_day, 1, 4)
       AND (SRRQ00 < v_day::bpchar OR (SRRQ00 = v_day::bpchar AND CFLSH0 <= v_key));
    RETURN '本年第' || v_count || '张';
END;
$$;
