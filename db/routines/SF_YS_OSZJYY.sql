-- SF_YS_OSZJYY(P_BRID00, P_YGBH00, P_BMBH00): the address of the in-clinic appointment page
-- of a patient for the doctor and department, or "1:" followed by the reason there is none.
-- The page's address is the system parameter YS_OSZJYYURL up to its first ";" ("N" or
-- missing: the service is off); the patient, doctor and department follow as
-- "brid=…&ygbh=…&bmbh=…" after the address's own "?" or "&". Reads only.
CREATE OR REPLACE FUNCTION SF_YS_OSZJYY(P_BRID00 numeric, P_YGBH00 numeric, P_BMBH00 numeric)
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
    IF NOT EXISTS (SELECT 1 FROM BM_BRXXB0 WHERE BRID00 = P_BRID00) THEN
        RETURN '1:没有找到该病人的信息';
    END IF;
    RETURN v_address || 'brid=' || P_BRID00 || '&ygbh=' || P_YGBH00 || '&bmbh=' || P_BMBH00;
END;
$$;
