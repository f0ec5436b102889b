-- SF_YS_OSTJYYTJ(P_YGBH00, P_BMBH00): the address of the statistics page of recommended
-- appointments of a doctor (-1: the whole hospital) and department, or "1:" followed by the
-- reason there is none. The address is that of SF_YS_OSZJYY's service with "tj=1&ygbh=…&
-- bmbh=…". Reads only.
CREATE OR REPLACE FUNCTION SF_YS_OSTJYYTJ(P_YGBH00 numeric, P_BMBH00 numeric)
RETURNS varchar
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_address varchar;
BEGIN
    SELECT split_part(trim(VALUE0), ';', 1) INTO v_address
      FROM XT_XTCS00 WHERE upper(trim(NAME00)) = 'YS_OSZJYYURL' LIMIT 1;
    IF v_address IS NULL OR v_address = '' OR upper(v_address) = 'N' THEN
        RETURN '1:诊间预约服务未开通';
    END IF;
    RETURN v_address || 'tj=1&ygbh=' || P_YGBH00 || '&bmbh=' || P_BMBH00;
END;
$$;
