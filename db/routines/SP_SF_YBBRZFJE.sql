-- SP_SF_YBBRZFJE(P_BRSFZH): the resident-insurance usage of the person with the identity
-- number P_BRSFZH as one sentence for the encounter window's patient line: what the
-- insurance paid (SF_YBJSB0, kind "2") in the last two days, this month and this year;
-- empty when it paid nothing this year or the number is empty. Reads only.
CREATE OR REPLACE FUNCTION SP_SF_YBBRZFJE(P_BRSFZH varchar)
RETURNS varchar
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_days numeric;
    v_month numeric;
    v_year numeric;
    v_today char(8) := to_char(localtimestamp, 'YYYYMMDD');
    v_since char(8) := to_char(localtimestamp - interval '1 day', 'YYYYMMDD');
BEGIN
    IF trim(COALESCE(P_BRSFZH, '')) = '' THEN
        RETURN '';
    END IF;
    SELECT COALESCE(sum(CASE WHEN JSRQ00 >= v_since THEN YBZFJE ELSE 0 END), 0),
           COALESCE(sum(CASE WHEN substr(JSRQ00, 1, 6) = substr(v_today, 1, 6) THEN YBZFJE ELSE 0 END), 0),
           COALESCE(sum(YBZFJE), 0)
      INTO v_days, v_month, v_year
      FROM SF_YBJSB0
     WHERE BRSFZH = trim(P_BRSFZH) AND YBLB00 = '2' AND substr(JSRQ00, 1, 4) = substr(v_today, 1, 4);
    IF v_year = 0 THEN
        RETURN '';
    END IF;
    RETURN '居民医保近两天已支付' || to_char(v_days, 'FM999999990.00') || '元,本月已支付'
           || to_char(v_month, 'FM999999990.00') || '元,本年已支付' || to_char(v_year, 'FM999999990.00') || '元';
END;
$$;
