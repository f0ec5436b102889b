-- SP_BM_YPJJPD: whether the drugs of one prescription break an incompatibility rule.
-- PYPBM00 the drug ids of the prescription's lines joined by "," (blanks and empty items
-- ignored), PBMBZ00 0 for outpatient prescriptions (kept for the callers; the groups are
-- the same for every kind). PZB0000 the first group of BM_YPJJ00 (by its number) of which
-- the list holds two or more different drugs, 0 when none; PJJYPMC the names of those
-- drugs joined by "、", empty when none.
CREATE OR REPLACE FUNCTION SP_BM_YPJJPD(PYPBM00 text, PBMBZ00 numeric, OUT PZB0000 numeric, OUT PJJYPMC text)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_ids numeric[];
BEGIN
    SELECT COALESCE(array_agg(DISTINCT trim(x)::numeric), '{}')
      INTO v_ids
      FROM unnest(string_to_array(COALESCE(PYPBM00, ''), ',')) AS x
     WHERE trim(x) ~ '^[0-9]+$';
    SELECT g.JJZB00 INTO PZB0000
      FROM BM_YPJJ00 g
     WHERE g.YPNM00 = ANY(v_ids)
     GROUP BY g.JJZB00
    HAVING count(DISTINCT g.YPNM00) > 1
     ORDER BY g.JJZB00
     LIMIT 1;
    IF PZB0000 IS NULL THEN
        PZB0000 := 0;
        PJJYPMC := NULL;
        RETURN;
    END IF;
    SELECT string_agg(trim(d.YPMC00), '、' ORDER BY d.YPNM00) INTO PJJYPMC
      FROM BM_YPJJ00 g JOIN BM_YD0000 d ON d.YPNM00 = g.YPNM00
     WHERE g.JJZB00 = PZB0000 AND g.YPNM00 = ANY(v_ids);
END;
$$;
