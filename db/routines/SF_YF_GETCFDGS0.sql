-- SF_YF_GETCFDGS0(P_CFLSH0, P_MZZYBZ): the category of the printed form of a prescription
-- whose pharmacy copy does not name one (CFDGS0 empty): P_MZZYBZ "0" the outpatient copy
-- YF_MZCF00, "1" the inpatient YF_ZYCF00. "0" a narcotic or psychotropic prescription
-- with a drug of the first psychotropic class (SJDJ00 "1"), "1" any other narcotic or
-- psychotropic one, "2" a child's (under 14 on the day it was written), "4" one of a
-- department whose name holds "急", "5" every other; empty when there is no such copy.
-- Reads only.
CREATE OR REPLACE FUNCTION SF_YF_GETCFDGS0(P_CFLSH0 varchar, P_MZZYBZ varchar)
RETURNS varchar
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_key char(16) := rpad(trim(COALESCE(P_CFLSH0, '')), 16);
    v_cfxz varchar;
    v_birth varchar;
    v_day varchar;
    v_dept varchar;
    v_first boolean;
BEGIN
    IF COALESCE(P_MZZYBZ, '0') = '0' THEN
        SELECT c.CFXZ00, c.CSRQ00, c.SRRQ00, d.BMMC00,
               EXISTS (SELECT 1 FROM YF_MZCFMX m JOIN BM_YD0000 y ON y.YPNM00 = m.YPNM00
                        WHERE m.CFLSH0 = c.CFLSH0 AND y.SJDJ00 = '1')
          INTO v_cfxz, v_birth, v_day, v_dept, v_first
          FROM YF_MZCF00 c LEFT JOIN BM_BMBM00 d ON d.BMBH00 = c.GHKS00
         WHERE c.CFLSH0 = v_key;
    ELSE
        SELECT c.CFXZ00, c.CSRQ00, c.SRRQ00, d.BMMC00,
               EXISTS (SELECT 1 FROM YF_ZYCFMX m JOIN BM_YD0000 y ON y.YPNM00 = m.YPNM00
                        WHERE m.CFLSH0 = c.CFLSH0 AND y.SJDJ00 = '1')
          INTO v_cfxz, v_birth, v_day, v_dept, v_first
          FROM YF_ZYCF00 c LEFT JOIN BM_BMBM00 d ON d.BMBH00 = COALESCE(c.BQBH00, c.SSKS00)
         WHERE c.CFLSH0 = v_key;
    END IF;
    IF NOT FOUND THEN
        RETURN NULL;
    END IF;
    IF COALESCE(v_cfxz, '0') <> '0' THEN
        RETURN CASE WHEN v_first THEN '0' ELSE '1' END;
    END IF;
    IF v_birth ~ '^[0-9]{8}$' AND v_day ~ '^[0-9]{8}$'
       AND extract(year FROM age(to_date(v_day, 'YYYYMMDD'), to_date(v_birth, 'YYYYMMDD'))) < 14 THEN
        RETURN '2';
    END IF;
    IF COALESCE(v_dept, '') LIKE '%急%' THEN
        RETURN '4';
    END IF;
    RETURN '5';
END;
$$;
