-- SP_YS_SQDMBWH(PBH0000, PSOMBBH, PDEMBBH, PMBMC00, PMBGS00, POPNAME, PCZY000, PCOMMIT,
-- OUT PZXJG00, OUT PZXBZ00): keeps the request-form template tree (YS_SQDMB0) of one
-- owner PBH0000 in the scope PMBGS00 ("0" personal, "1" department, "2" hospital-wide).
-- The root is the scope digit, a kind's branch the scope digit and three digits of the
-- kind; templates sit below a branch, two digits per level, six levels at most (the root
-- counted).
--   "A" adds a node named PMBMC00 under the node PSOMBBH (a branch or a template): its code
--       is the parent's followed by the next two digits never used under it
--       (SF_YS_NEXTCHILDCODE: after its siblings), its kind MBLB00 the parent's. PZXJG00
--       the new code.
--   "E" gives the node PSOMBBH the name PMBMC00; PZXJG00 its code.
--   "M" moves the template PSOMBBH with its subtree under the node PDEMBBH of the same kind
--       (a root or a branch does not move; not onto itself or below itself); PZXJG00 its
--       new code.
-- PZXBZ00 1. A refusal is raised with the text to show. Changes of one owner's tree run one
-- after the other (a transaction-scoped advisory lock). Never commits: the caller commits.
CREATE OR REPLACE FUNCTION SP_YS_SQDMBWH(
    PBH0000 numeric, PSOMBBH text, PDEMBBH text, PMBMC00 text, PMBGS00 text, POPNAME text,
    PCZY000 numeric, PCOMMIT text, OUT PZXJG00 text, OUT PZXBZ00 numeric)
LANGUAGE plpgsql AS $$
DECLARE
    v_src text := trim(PSOMBBH);
    v_dst text := trim(PDEMBBH);
    v_new text;
    v_kind text;
    v_dst_kind text;
BEGIN
    PERFORM pg_advisory_xact_lock(hashtext('YS_SQDMB0'), hashtext(PMBGS00 || '/' || PBH0000::text));
    IF POPNAME = 'A' THEN
        SELECT MBLB00 INTO v_kind FROM YS_SQDMB0 WHERE MBBH00 = v_src AND SYDXBH = PBH0000 AND YXFW00 = PMBGS00::bpchar;
        IF NOT FOUND THEN
            RAISE EXCEPTION '上级模板不存在，请刷新后再试！';
        END IF;
        IF length(v_src) = 1 THEN
            RAISE EXCEPTION '请在申请单类别下增加模板！';
        END IF;
        -- A branch (four characters) is the second level; a parent of twelve characters
        -- stands on the sixth, which gets no children.
        IF length(v_src) >= 12 THEN
            RAISE EXCEPTION '模板深度最多为6级，不能增加！';
        END IF;
        v_new := SF_YS_NEXTCHILDCODE('ys_sqdmb0', 'mbbh00', v_src, PBH0000, PMBGS00);
        IF v_new IS NULL THEN
            RAISE EXCEPTION '该模板下的子模板已满，不能增加！';
        END IF;
        INSERT INTO YS_SQDMB0 (ID0000, MBBH00, SYDXBH, MBMC00, CZY000, YXFW00, MBLB00, WBSM00, PYSM00, CJRQ00, CJSJ00)
        VALUES (nextval('SQ_YS_SQDMB0_ID0000'), v_new, PBH0000, PMBMC00, PCZY000, PMBGS00, v_kind, ' ', ' ',
                to_char(localtimestamp, 'YYYYMMDD'), to_char(localtimestamp, 'HH24:MI:SS'));
        PZXJG00 := v_new;
    ELSIF POPNAME = 'E' THEN
        UPDATE YS_SQDMB0 SET MBMC00 = PMBMC00 WHERE MBBH00 = v_src AND SYDXBH = PBH0000 AND YXFW00 = PMBGS00::bpchar;
        IF NOT FOUND THEN
            RAISE EXCEPTION '模板不存在，请刷新后再试！';
        END IF;
        PZXJG00 := v_src;
    ELSIF POPNAME = 'M' THEN
        IF length(v_src) <= 4 THEN
            RAISE EXCEPTION '申请单类别不能移动！';
        END IF;
        SELECT MBLB00 INTO v_kind FROM YS_SQDMB0 WHERE MBBH00 = v_src AND SYDXBH = PBH0000 AND YXFW00 = PMBGS00::bpchar;
        IF NOT FOUND THEN
            RAISE EXCEPTION '模板不存在，请刷新后再试！';
        END IF;
        SELECT MBLB00 INTO v_dst_kind FROM YS_SQDMB0 WHERE MBBH00 = v_dst AND SYDXBH = PBH0000 AND YXFW00 = PMBGS00::bpchar;
        IF NOT FOUND OR length(v_dst) < 4 OR v_dst_kind IS DISTINCT FROM v_kind THEN
            RAISE EXCEPTION '模板只能在同一申请单类别内移动！';
        END IF;
        IF left(v_dst, length(v_src)) = v_src THEN
            RAISE EXCEPTION '模板不能移动到它自己或它的下级模板中！';
        END IF;
        -- The deepest node of the subtree must stay within twelve characters (six levels).
        IF length(v_dst) + 2 + (SELECT max(length(MBBH00)) FROM YS_SQDMB0
                                 WHERE left(MBBH00, length(v_src)) = v_src AND SYDXBH = PBH0000 AND YXFW00 = PMBGS00::bpchar)
           - length(v_src) > 12 THEN
            RAISE EXCEPTION '模板深度最多为6级，不能移动！';
        END IF;
        v_new := SF_YS_NEXTCHILDCODE('ys_sqdmb0', 'mbbh00', v_dst, PBH0000, PMBGS00);
        IF v_new IS NULL THEN
            RAISE EXCEPTION '该模板下的子模板已满，不能移动！';
        END IF;
        UPDATE YS_SQDMB0 SET MBBH00 = v_new || substr(MBBH00, length(v_src) + 1)
         WHERE left(MBBH00, length(v_src)) = v_src AND SYDXBH = PBH0000 AND YXFW00 = PMBGS00::bpchar;
        PZXJG00 := v_new;
    ELSE
        RAISE EXCEPTION '无此操作！';
    END IF;
    PZXBZ00 := 1;
END;
$$;
