-- SP_YS_SAVEMB(PCFLSH0, PCFBZ00, PMBID00, PCZY000, OUT PZXJG00, OUT PZXBZ00, PCOMMIT):
-- appends the lines of a written order to the order template PMBID00.
-- - PCFBZ00 "1": PCFLSH0 is a prescription number (YS_CFXXB0/YS_CFMX00). Its drug lines
--   become drug lines of the template: herbal ones (YPDLBH "2") with YPLB00 "1", the
--   doses of the prescription (ZYTS00) in TS0000, the usage of the whole prescription
--   (ZJYFID) in YFID00 and the line's preparation note; the others with YPLB00 "0", the
--   line's usage. The dose goes back into the drug's dose unit: a dose written in the
--   drug's outpatient unit (MZKFDW) by its factor (CSL000 × F2J000, the line's factor,
--   else the dictionary's, else 1), any other as it is; the total into dose units by the unit
--   it was written in (CFDW00: inpatient, outpatient or stock unit of the drug), keeping
--   that unit as ZLDW00. Lines of one prescription group (the same ZB0000) become one
--   template group after the groups the template has: the first line heads it (ZB0000
--   "0", ZNXH00 1), the others follow (ZB0000 "1", ZNXH00 2, 3 …); a line alone is a group
--   of its own (ZNXH00 0). The rounding mode comes from the dictionary.
-- - any other PCFBZ00: PCFLSH0 lists request numbers (YJ_YW0000.YJDJH0) separated by
--   ","; each request's item becomes an item line (temporary, its quantity and unit),
--   after the lines the template has.
-- PZXJG00 "OK" and PZXBZ00 the number of lines appended. A missing template, prescription
-- or order without lines is raised with the text to show. Never commits.
CREATE OR REPLACE FUNCTION SP_YS_SAVEMB(
    PCFLSH0 varchar, PCFBZ00 varchar, PMBID00 numeric, PCZY000 numeric,
    OUT PZXJG00 varchar, OUT PZXBZ00 numeric, PCOMMIT varchar)
LANGUAGE plpgsql AS $$
DECLARE
    v_key char(16);
    v_kind char(1);
    v_doses numeric;
    v_group numeric;
    v_place numeric;
    v_prev text;
    v_size integer;
    v_count integer := 0;
    v_order numeric;
    r record;
BEGIN
    IF NOT EXISTS (SELECT 1 FROM XT_YZMB00 WHERE MBID00 = PMBID00) THEN
        RAISE EXCEPTION '医嘱模板不存在，请刷新后再试！';
    END IF;
    IF COALESCE(PCFBZ00, '0') = '1' THEN
        v_key := rpad(trim(COALESCE(PCFLSH0, '')), 16);
        SELECT YPDLBH, ZYTS00 INTO v_kind, v_doses FROM YS_CFXXB0 WHERE CFLSH0 = v_key;
        IF NOT FOUND THEN
            RAISE EXCEPTION '处方%不存在，不能存为模板！', trim(PCFLSH0);
        END IF;
        SELECT COALESCE(max(ZBBH00), 0) INTO v_group FROM XT_YPMBMX WHERE MBID00 = PMBID00;
        v_prev := NULL;
        FOR r IN
            SELECT m.*, d.QZFS00 AS DQZFS, d.F2J000 AS DF2J, d.MZKFDW, d.ZYFYDW, d.Z2J000, d.MZFYDW, d.M2J000, d.KCDW00,
                   d.K2J000,
                   count(*) OVER (PARTITION BY NULLIF(trim(m.ZB0000), ''),
                                  CASE WHEN NULLIF(trim(m.ZB0000), '') IS NULL THEN m.CFID00 END) AS GROUPSIZE
              FROM YS_CFMX00 m
              LEFT JOIN BM_YD0000 d ON d.YPNM00 = m.YPNM00
             WHERE m.CFLSH0 = v_key AND COALESCE(trim(m.YPMC00), '') <> ''
             ORDER BY m.ZB0000, m.CFID00
        LOOP
            v_size := r.GROUPSIZE;
            IF v_prev IS NULL OR NULLIF(trim(r.ZB0000), '') IS NULL OR trim(r.ZB0000) <> v_prev THEN
                v_group := v_group + 1;
                v_place := CASE WHEN v_size > 1 THEN 1 ELSE 0 END;
            ELSE
                v_place := v_place + 1;
            END IF;
            v_prev := COALESCE(NULLIF(trim(r.ZB0000), ''), '#' || r.CFID00);
            INSERT INTO XT_YPMBMX (MBID00, YPLB00, YPNM00, YPMC00, JL0000, YFID00, PCID00, YYSJ00, YYSJDW, YPZSL0,
                                   ZLDW00, ZB0000, ZBBH00, ZNXH00, YYZF00, TS0000, XMYFMC, QZFS00)
            VALUES (PMBID00,
                    CASE WHEN v_kind = '2' THEN '1' ELSE '0' END,
                    r.YPNM00, trim(r.YPMC00),
                    CASE WHEN COALESCE(trim(r.MZKFDW), '') <> '' AND trim(r.JLDW00) = trim(r.MZKFDW)
                         THEN round(r.CSL000 * COALESCE(NULLIF(r.F2J000, 0), NULLIF(r.DF2J, 0), 1), 4)
                         ELSE r.CSL000 END,
                    trim(CASE WHEN v_kind = '2' THEN COALESCE(r.ZJYFID, r.YFID00) ELSE r.YFID00 END),
                    r.PCID00, r.YYSJ00, r.YYSJDW,
                    round(r.YPZSL0 * COALESCE(CASE WHEN r.CFDW00 = r.ZYFYDW THEN r.Z2J000
                                                   WHEN r.CFDW00 = r.MZFYDW THEN r.M2J000
                                                   WHEN r.CFDW00 = r.KCDW00 THEN r.K2J000 END, r.M2J000, 1), 4),
                    trim(r.CFDW00),
                    CASE WHEN v_place > 1 THEN '1' ELSE '0' END,
                    v_group, v_place, r.YYZF00,
                    CASE WHEN v_kind = '2' THEN v_doses END,
                    r.XMYFMC, r.DQZFS);
            v_count := v_count + 1;
        END LOOP;
        IF v_count = 0 THEN
            RAISE EXCEPTION '处方%没有药品，不能存为模板！', trim(PCFLSH0);
        END IF;
    ELSE
        SELECT COALESCE(max(XSXH00), 0) INTO v_order FROM XT_ZLMBMX WHERE MBID00 = PMBID00;
        FOR r IN
            SELECT y.ZLXMID, y.ZLXMJC, y.SL0000, y.DW0000, y.BZ0000, n.ord
              FROM unnest(string_to_array(COALESCE(PCFLSH0, ''), ',')) WITH ORDINALITY AS n(no, ord)
              JOIN YJ_YW0000 y ON y.YJDJH0 = trim(n.no)
             ORDER BY n.ord
        LOOP
            v_order := v_order + 1;
            INSERT INTO XT_ZLMBMX (MBID00, CLBZ00, ZLXMID, ZLXMJC, MCSL00, DW0000, BZ0000, XSXH00)
            VALUES (PMBID00, '1', r.ZLXMID, r.ZLXMJC, r.SL0000, r.DW0000, r.BZ0000, v_order);
            v_count := v_count + 1;
        END LOOP;
        IF v_count = 0 THEN
            RAISE EXCEPTION '没有选中的申请项目，不能存为模板！';
        END IF;
    END IF;
    PZXJG00 := 'OK';
    PZXBZ00 := v_count;
END;
$$;
