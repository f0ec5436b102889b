-- sf_ys_ghxz00(department, doctor, patient): the registration categories (LBBH00, joined
-- by ",") the doctor may register the patient for at the desk: the categories in use
-- except the pre-registration one (-99999). A hospital narrows it by its own rules here;
-- a refusal is an exception whose text follows "ORA-20010:".
CREATE OR REPLACE FUNCTION sf_ys_ghxz00(p_dept numeric, p_doctor numeric, p_patient numeric)
RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT COALESCE(string_agg(LBBH00::text, ',' ORDER BY LBBH00), '')
      FROM BM_GHLBB0
     WHERE COALESCE(SFYX00, 'Y') = 'Y' AND LBBH00 <> -99999;
$$;
