-- SP_YS_YJTSXZ(V_GHID00, V_YJDJH0, OUT V_RETURN, OUT V_ERROR0): the hospital's
-- restriction on the requests of a visit, asked after each request a save writes (its
-- number) and once for the whole visit (V_YJDJH0 "0"). The rules are the rows of
-- XT_YJTSXZ: an item ordered in this visit more than ZDSL00 times (empty: at all) answers
-- XZLX00 with the rule's text: 1 and 3 a notice, 2 a refusal, 4 a question. Counted are
-- the visit's outpatient requests of the item with a quantity above 0 that are neither
-- void ("6") nor reversed. For one request only its item's rule is asked; for the visit
-- every rule of an item the visit ordered, in item order, the first that answers. No
-- rule answers: V_RETURN 0 and an empty text. Reads only.
CREATE OR REPLACE FUNCTION SP_YS_YJTSXZ(V_GHID00 numeric, V_YJDJH0 text, OUT V_RETURN numeric, OUT V_ERROR0 text)
LANGUAGE plpgsql AS $$
DECLARE
    v_no text := COALESCE(NULLIF(trim(V_YJDJH0), ''), '0');
    v_item numeric;
    v_rule record;
    v_count numeric;
BEGIN
    V_RETURN := 0;
    V_ERROR0 := '';
    IF v_no <> '0' THEN
        SELECT ZLXMID INTO v_item FROM YJ_YW0000 WHERE YJDJH0 = v_no;
        IF v_item IS NULL THEN
            RETURN;
        END IF;
    END IF;
    FOR v_rule IN
        SELECT t.ZLXMID, t.XZLX00, t.ZDSL00, t.TSXX00
          FROM XT_YJTSXZ t
         WHERE (v_no <> '0' AND t.ZLXMID = v_item)
            OR (v_no = '0' AND EXISTS (SELECT 1 FROM YJ_YW0000 y WHERE y.ZYGHID = V_GHID00 AND y.ZLXMID = t.ZLXMID))
         ORDER BY t.ZLXMID
    LOOP
        SELECT COALESCE(sum(a.SL0000), 0) INTO v_count
          FROM YJ_YW0000 a
         WHERE a.ZYGHID = V_GHID00 AND a.MZZYBZ = '0' AND a.ZLXMID = v_rule.ZLXMID AND a.SL0000 > 0
           AND COALESCE(a.XMZT00, '0') <> '6'
           AND NOT EXISTS (SELECT 1 FROM YJ_YW0000 d WHERE d.CXDJH0 = a.YJDJH0 AND d.ZYGHID = a.ZYGHID);
        IF v_count > 0 AND (v_rule.ZDSL00 IS NULL OR v_count > v_rule.ZDSL00) THEN
            V_RETURN := v_rule.XZLX00;
            V_ERROR0 := v_rule.TSXX00;
            RETURN;
        END IF;
    END LOOP;
END;
$$;
