-- sf_ys_ghxz00(department, doctor, patient): the registration categories (LBBH00, joined
-- by ",") the doctor may register the patient for at the desk of the department: the
-- categories in use except the pre-registration one (-99999), and where the department
-- names its categories (BM_KSGHDY) only those. A patient on the registration blacklist
-- (SF_BRHMD0 kind "2" kept by the charging desk, in force) is refused: an exception whose
-- text follows "ORA-20010:" and names the reason. Patient 0 only lists. Reads only.
CREATE OR REPLACE FUNCTION sf_ys_ghxz00(p_dept numeric, p_doctor numeric, p_patient numeric)
RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_reason text;
BEGIN
    IF COALESCE(p_patient, 0) <> 0 THEN
        SELECT COALESCE(NULLIF(trim(YY0000), ''), '挂号黑名单') INTO v_reason
          FROM SF_BRHMD0
         WHERE BRID00 = p_patient AND HMDLB0 = '2' AND XTBZ00 = 'SF' AND YXBZ00 = '1'
         LIMIT 1;
        IF FOUND THEN
            -- Shaped as the shared database's application errors: the reason, then the stack.
            RAISE EXCEPTION E'ORA-20010:该病人不能挂号:%\nORA-06512: sf_ys_ghxz00', v_reason;
        END IF;
    END IF;
    RETURN (SELECT COALESCE(string_agg(g.LBBH00::text, ',' ORDER BY g.LBBH00), '')
              FROM BM_GHLBB0 g
             WHERE COALESCE(g.SFYX00, 'Y') = 'Y' AND g.LBBH00 <> -99999
               AND (NOT EXISTS (SELECT 1 FROM BM_KSGHDY k WHERE k.BMBH00 = p_dept)
                    OR EXISTS (SELECT 1 FROM BM_KSGHDY k WHERE k.BMBH00 = p_dept AND k.LBBH00 = g.LBBH00)));
END;
$$;
