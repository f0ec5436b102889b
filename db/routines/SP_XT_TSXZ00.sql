-- SP_XT_TSXZ00(V_FLAG00, V_GHZYID, V_SFZDZD, P_CFLSH0, OUT V_RETURN, OUT V_ERROR0): the
-- hospital's special restrictions of the prescription P_CFLSH0 of the visit V_GHZYID
-- (V_FLAG00 0 an outpatient prescription; V_SFZDZD 0 asked at the save, not by the
-- diagnosis). The rules are the rows of XT_YPTSXZ: a drug of the prescription of which the
-- visit's prescriptions hold more than ZDSL00 units (empty: any) answers XZLX00 with the
-- rule's text: 1 and 3 a notice, 2 a refusal, 4 a question; the first rule in drug order
-- that answers. No rule answers: V_RETURN 0 and an empty text. Reads only.
CREATE OR REPLACE FUNCTION SP_XT_TSXZ00(V_FLAG00 numeric, V_GHZYID numeric, V_SFZDZD numeric, P_CFLSH0 text,
                                        OUT V_RETURN numeric, OUT V_ERROR0 text)
LANGUAGE plpgsql AS $$
DECLARE
    v_rule record;
    v_total numeric;
BEGIN
    V_RETURN := 0;
    V_ERROR0 := '';
    FOR v_rule IN
        SELECT t.YPNM00, t.XZLX00, t.ZDSL00, t.TSXX00
          FROM XT_YPTSXZ t
         WHERE EXISTS (SELECT 1 FROM YS_CFMX00 m WHERE m.CFLSH0 = rpad(trim(P_CFLSH0), 16) AND m.YPNM00 = t.YPNM00)
         ORDER BY t.YPNM00
    LOOP
        SELECT COALESCE(sum(m.YPZSL0), 0) INTO v_total
          FROM YS_CFMX00 m JOIN YS_CFXXB0 h ON h.CFLSH0 = m.CFLSH0
         WHERE h.GHID00 = V_GHZYID AND m.YPNM00 = v_rule.YPNM00;
        IF v_rule.ZDSL00 IS NULL OR v_total > v_rule.ZDSL00 THEN
            V_RETURN := v_rule.XZLX00;
            V_ERROR0 := v_rule.TSXX00;
            RETURN;
        END IF;
    END LOOP;
END;
$$;
