-- SF_YS_GHZDXZ(category, doctor, visit id): the diagnosis restriction of a registration
-- category, asked after the registration window wrote the visit's diagnoses. The first
-- character of the answer is the verdict ("1" warn, "2" refuse, "3" ask), the rest the text;
-- NULL passes.
-- A category listed in the general dictionary '挂号类别限制诊断' (BH0000 the category,
-- MC0000 a diagnosis name, active rows only) is only for those diagnoses: a visit with none
-- of them among its western and TCM diagnoses is refused.
CREATE OR REPLACE FUNCTION SF_YS_GHZDXZ(p_category numeric, p_doctor numeric, p_visit numeric)
RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_names text;
BEGIN
    SELECT string_agg(DISTINCT trim(MC0000), '、')
      INTO v_names
      FROM BM_TYZD00
     WHERE ZDMC00 = '挂号类别限制诊断' AND trim(BH0000) = p_category::text AND YXBZ00 = '1'
       AND MC0000 IS NOT NULL;
    IF v_names IS NULL THEN
        RETURN NULL;
    END IF;
    IF EXISTS (SELECT 1 FROM YS_BRZDXX z, BM_TYZD00 t
                WHERE z.GHID00 = p_visit AND t.ZDMC00 = '挂号类别限制诊断' AND trim(t.BH0000) = p_category::text
                  AND t.YXBZ00 = '1' AND trim(z.ZDMC00) = trim(t.MC0000)) THEN
        RETURN NULL;
    END IF;
    RETURN '2该挂号类别只能用于以下诊断：' || v_names;
END;
$$;
