-- SP_YS_DXMBWH(PBH0000, PSOMBBH, PDEMBBH, PMBMC00, PMBGS00, POPNAME, PCZY000, PCOMMIT,
-- OUT PZXJG00, OUT PZXBZ00): keeps the single-section template tree (YS_BQDXMB) of one
-- owner PBH0000 in the scope PMBGS00 ("0" personal, "1" department, "2" hospital-wide).
--   "A" adds a node named PMBMC00 under the node PSOMBBH, the root included: its code is
--       the parent's followed by the next number never used under it (SF_YS_NEXTCHILDCODE:
--       two digits, or one character beside the sections directly under the root), its
--       section MBLB00 the parent's (below a section node the code's second character; a
--       node directly under the root takes the root's); six levels at most, the root
--       counted. PZXJG00 the new code.
--   "E" gives the node PSOMBBH the name PMBMC00; PZXJG00 its code.
--   "M" moves the node PSOMBBH with its subtree under the node PDEMBBH of the same section
--       (not a root or section node, not onto itself or below itself); PZXJG00 its new code.
-- PZXBZ00 1. A refusal is raised with the text to show. Changes of one owner's tree run one
-- after the other (a transaction-scoped advisory lock). Never commits: the caller commits.
CREATE OR REPLACE FUNCTION SP_YS_DXMBWH(
    PBH0000 numeric, PSOMBBH text, PDEMBBH text, PMBMC00 text, PMBGS00 text, POPNAME text,
    PCZY000 numeric, PCOMMIT text, OUT PZXJG00 text, OUT PZXBZ00 numeric)
LANGUAGE plpgsql AS $$
DECLARE
    v_src text := trim(PSOMBBH);
    v_dst text := trim(PDEMBBH);
    v_new text;
    v_section text;
BEGIN
    PERFORM pg_advisory_xact_lock(hashtext('YS_BQDXMB'), hashtext(PMBGS00 || '/' || PBH0000::text));
    IF POPNAME = 'A' THEN
        SELECT COALESCE(MBLB00, '0') INTO v_section FROM YS_BQDXMB
         WHERE MBBH00 = v_src AND SYDXBH = PBH0000 AND YXFW00 = PMBGS00::bpchar;
        IF NOT FOUND THEN
            RAISE EXCEPTION '上级模板不存在，请刷新后再试！';
        END IF;
        -- A section node (two characters) is the second level; a parent of ten characters
        -- stands on the sixth, which gets no children.
        IF length(v_src) >= 10 THEN
            RAISE EXCEPTION '模板深度最多为6级，不能增加！';
        END IF;
        IF length(v_src) >= 2 AND substr(v_src, 2, 1) BETWEEN '0' AND '4' THEN
            v_section := substr(v_src, 2, 1);
        END IF;
        v_new := SF_YS_NEXTCHILDCODE('ys_bqdxmb', 'mbbh00', v_src, PBH0000, PMBGS00);
        IF v_new IS NULL THEN
            RAISE EXCEPTION '该模板下的子模板已满，不能增加！';
        END IF;
        INSERT INTO YS_BQDXMB (MBBH00, SYDXBH, MBMC00, CZY000, YXFW00, MBLB00, WBSM00, PYSM00, CJRQ00, CJSJ00)
        VALUES (v_new, PBH0000, PMBMC00, PCZY000, PMBGS00, v_section, ' ', ' ', to_char(localtimestamp, 'YYYYMMDD'),
                to_char(localtimestamp, 'HH24:MI:SS'));
        PZXJG00 := v_new;
    ELSIF POPNAME = 'E' THEN
        UPDATE YS_BQDXMB SET MBMC00 = PMBMC00 WHERE MBBH00 = v_src AND SYDXBH = PBH0000 AND YXFW00 = PMBGS00::bpchar;
        IF NOT FOUND THEN
            RAISE EXCEPTION '模板不存在，请刷新后再试！';
        END IF;
        PZXJG00 := v_src;
    ELSIF POPNAME = 'M' THEN
        IF length(v_src) = 1 OR (length(v_src) = 2 AND substr(v_src, 2, 1) BETWEEN '0' AND '4') THEN
            RAISE EXCEPTION '病历单项的类别不能移动！';
        END IF;
        IF length(v_dst) < 2 OR substr(v_dst, 2, 1) <> substr(v_src, 2, 1) THEN
            RAISE EXCEPTION '模板只能在同一病历单项内移动！';
        END IF;
        IF left(v_dst, length(v_src)) = v_src THEN
            RAISE EXCEPTION '模板不能移动到它自己或它的下级模板中！';
        END IF;
        v_new := SF_YS_NEXTCHILDCODE('ys_bqdxmb', 'mbbh00', v_dst, PBH0000, PMBGS00);
        IF v_new IS NULL THEN
            RAISE EXCEPTION '该模板下的子模板已满，不能移动！';
        END IF;
        UPDATE YS_BQDXMB SET MBBH00 = v_new || substr(MBBH00, length(v_src) + 1)
         WHERE left(MBBH00, length(v_src)) = v_src AND SYDXBH = PBH0000 AND YXFW00 = PMBGS00::bpchar;
        PZXJG00 := v_new;
    ELSE
        RAISE EXCEPTION '无此操作！';
    END IF;
    PZXBZ00 := 1;
END;
$$;
