-- SP_ZS_YZMBLBWH(PBH0000, PSOLBBH, PDELBBH, PMBLBMC, PMBGS00, POPNAME, PCZY000,
-- OUT PZXJG00, OUT PZXBZ00, PCOMMIT, PFYID00): keeps the order-template categories of one
-- owner and scope (XT_YZMBLB). PMBGS00 the scope ("0" personal, "1" department, "2"
-- hospital-wide); PBH0000 the owner (the employee, the department, 0).
--   "A" adds a category named PMBLBMC under the category PSOLBBH: its code is the
--       parent's followed by the lowest two digits not used under it ("01" … "99"); it
--       keeps PFYID00 as its branch when given. A tree is at most seven levels deep.
--   "E" gives the category PSOLBBH the name PMBLBMC.
--   "M" moves the category PSOLBBH with everything below it under the category PDELBBH:
--       the branch takes a new code under the target and every code below it follows.
--       A root does not move, nor does a category onto itself or below itself, nor so far
--       that the tree would grow deeper than seven levels.
-- A refusal is raised with the text to show. Changes of one owner's tree run one after
-- the other (a transaction-scoped advisory lock), so new codes never collide.
-- PZXJG00 "OK" and PZXBZ00 1 on success. Never commits: the caller commits when PCOMMIT
-- is "Y".
CREATE OR REPLACE FUNCTION SP_ZS_YZMBLBWH(
    PBH0000 numeric, PSOLBBH text, PDELBBH text, PMBLBMC text, PMBGS00 text, POPNAME text,
    PCZY000 numeric, OUT PZXJG00 text, OUT PZXBZ00 numeric, PCOMMIT text, PFYID00 text)
LANGUAGE plpgsql AS $$
DECLARE
    v_ys numeric := 0;
    v_ks numeric := 0;
    v_src text := trim(PSOLBBH);
    v_dst text := trim(PDELBBH);
    v_code text;
    v_next integer;
    v_depth integer;
BEGIN
    IF PMBGS00 = '0' THEN
        v_ys := PBH0000;
    ELSIF PMBGS00 = '1' THEN
        v_ks := PBH0000;
    ELSIF PMBGS00 IS DISTINCT FROM '2' THEN
        RAISE EXCEPTION '模板类别的使用范围不正确！';
    END IF;
    PERFORM pg_advisory_xact_lock(hashtext('XT_YZMBLB'), hashtext(PMBGS00 || '/' || v_ys::text || '/' || v_ks::text));

    IF POPNAME = 'A' THEN
        IF NOT EXISTS (SELECT 1 FROM XT_YZMBLB WHERE MBLBBH = v_src AND SYMBYS = v_ys AND SYMBKS = v_ks
                                                  AND MBGS00 = PMBGS00::bpchar) THEN
            RAISE EXCEPTION '上级模板类别不存在，请刷新后再试！';
        END IF;
        IF length(v_src) / 2 >= 7 THEN
            RAISE EXCEPTION '医嘱模板类别深度最多为7级，不能增加！';
        END IF;
        SELECT min(n) INTO v_next
          FROM generate_series(1, 99) n
         WHERE NOT EXISTS (SELECT 1 FROM XT_YZMBLB
                            WHERE MBLBBH = v_src || lpad(n::text, 2, '0')
                              AND SYMBYS = v_ys AND SYMBKS = v_ks AND MBGS00 = PMBGS00::bpchar);
        IF v_next IS NULL THEN
            RAISE EXCEPTION '该模板类别下的子类别已满，不能增加！';
        END IF;
        INSERT INTO XT_YZMBLB (MBLBBH, SYMBYS, SYMBKS, MBGS00, MBLBMC, CZY000, FYID00)
        VALUES (v_src || lpad(v_next::text, 2, '0'), v_ys, v_ks, PMBGS00, PMBLBMC, PCZY000,
                CASE WHEN NULLIF(trim(PFYID00), '') IS NULL THEN NULL ELSE rpad(trim(PFYID00), 6, ' ') END);

    ELSIF POPNAME = 'E' THEN
        UPDATE XT_YZMBLB SET MBLBMC = PMBLBMC
         WHERE MBLBBH = v_src AND SYMBYS = v_ys AND SYMBKS = v_ks AND MBGS00 = PMBGS00::bpchar;
        IF NOT FOUND THEN
            RAISE EXCEPTION '模板类别不存在，请刷新后再试！';
        END IF;

    ELSIF POPNAME = 'M' THEN
        IF NOT EXISTS (SELECT 1 FROM XT_YZMBLB WHERE MBLBBH = v_src AND SYMBYS = v_ys AND SYMBKS = v_ks
                                                  AND MBGS00 = PMBGS00::bpchar)
           OR NOT EXISTS (SELECT 1 FROM XT_YZMBLB WHERE MBLBBH = v_dst AND SYMBYS = v_ys AND SYMBKS = v_ks
                                                     AND MBGS00 = PMBGS00::bpchar) THEN
            RAISE EXCEPTION '模板类别不存在，请刷新后再试！';
        END IF;
        IF length(v_src) <= 2 THEN
            RAISE EXCEPTION '顶级模板类别不能移动！';
        END IF;
        IF left(v_dst, length(v_src)) = v_src THEN
            RAISE EXCEPTION '模板类别不能移动到它自己或它的下级类别中！';
        END IF;
        -- The deepest category of the branch, counted below the moved one.
        SELECT max(length(MBLBBH)) - length(v_src) INTO v_depth
          FROM XT_YZMBLB
         WHERE left(MBLBBH, length(v_src)) = v_src AND SYMBYS = v_ys AND SYMBKS = v_ks AND MBGS00 = PMBGS00::bpchar;
        IF (length(v_dst) + 2 + v_depth) / 2 > 7 THEN
            RAISE EXCEPTION '医嘱模板类别深度最多为7级，不能移动！';
        END IF;
        SELECT min(n) INTO v_next
          FROM generate_series(1, 99) n
         WHERE NOT EXISTS (SELECT 1 FROM XT_YZMBLB
                            WHERE MBLBBH = v_dst || lpad(n::text, 2, '0')
                              AND SYMBYS = v_ys AND SYMBKS = v_ks AND MBGS00 = PMBGS00::bpchar);
        IF v_next IS NULL THEN
            RAISE EXCEPTION '目标模板类别下的子类别已满，不能移动！';
        END IF;
        v_code := v_dst || lpad(v_next::text, 2, '0');
        UPDATE XT_YZMBLB SET MBLBBH = v_code || substr(MBLBBH, length(v_src) + 1)
         WHERE left(MBLBBH, length(v_src)) = v_src AND SYMBYS = v_ys AND SYMBKS = v_ks AND MBGS00 = PMBGS00::bpchar;

    ELSE
        RAISE EXCEPTION '模板类别的操作不正确！';
    END IF;
    PZXJG00 := 'OK';
    PZXBZ00 := 1;
END;
$$;
