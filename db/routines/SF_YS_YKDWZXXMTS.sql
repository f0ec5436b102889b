-- SF_YS_YKDWZXXMTS(department, patient): the hint the desk registration shows before the
-- registration window: the items the department ordered for the patient, today or on an
-- earlier day, that are not executed yet (state "0" requested, "1" priced or "2"
-- charged; neither reversed nor a reversal). The text names them, joined by "、", after
-- "该病人有本科室已开单未执行的项目："; empty when there are none. Reads only.
CREATE OR REPLACE FUNCTION SF_YS_YKDWZXXMTS(p_dept numeric, p_patient numeric)
RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN count(*) = 0 THEN ''
                ELSE '该病人有本科室已开单未执行的项目：'
                     || string_agg(trim(a.ZLXMJC), '、' ORDER BY a.KDRQ00, a.YJDJH0)
           END
      FROM YJ_YW0000 a
     WHERE a.BRID00 = p_patient AND a.KDKSBH = p_dept AND a.XMZT00 IN ('0', '1', '2')
       AND a.CXDJH0 IS NULL AND COALESCE(a.SL0000, 0) > 0
       AND NOT EXISTS (SELECT 1 FROM YJ_YW0000 c WHERE c.CXDJH0 = a.YJDJH0);
$$;
