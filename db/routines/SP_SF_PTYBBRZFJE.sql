-- SP_SF_PTYBBRZFJE(P_BRID00): the employee-insurance usage of the patient P_BRID00 as one
-- sentence for the encounter window's patient line: what the insurance paid for the
-- patient (SF_YBJSB0, kind "1") this month and this year; empty when it paid nothing
-- this year. Reads only.
CREATE OR REPLACE FUNCTION SP_SF_PTYBBRZFJE(P_BRID00 numeric)
RETURNS varchar
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_month numeric;
    v_year numeric;
    v_today char(8) := to_char(localtimestamp, 'YYYYMMDD');
BEGIN
    SELECT COALESCE(sum(CASE WHEN substr(JSRQ00, 1, 6) = substr(v_today, 1, 6) THEN YBZFJE ELSE 0 END), 0),
           COALESCE(sum(YBZFJE), 0)
      INTO v_month, v_year
      FROM SF_YBJSB0
     WHERE BRID00 = P_BRID00 AND YBLB00 = '1' AND substr(JSRQ00, 1, 4) = substr(v_today, 1, 4);
    IF v_year = 0 THEN
        RETURN '';
    END IF;
    RETURN '医保本月已支付' || to_char(v_month, 'FM999999990.00') || '元,本年已支付'
           || to_char(v_year, 'FM999999990.00') || '元';
END;
$$;
