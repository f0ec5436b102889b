-- SP_YS_BLMBWH(PBH0000, PSOMBBH, PDEMBBH, PMBMC00, PMBGS00, POPNAME, PCZY000, PCOMMIT,
-- OUT PZXJG00, OUT PZXBZ00): keeps the whole-record template tree (YS_BQMB00) of one owner
-- PBH0000 in the scope PMBGS00 ("0" personal, "1" department, "2" hospital-wide).
--   "A" adds a node named PMBMC00 under the node PSOMBBH: its code is the parent's followed
--       by the next two digits never used under it (SF_YS_NEXTCHILDCODE: after its
--       siblings), its key from SQ_YS_BQMB00_MBID00; six levels at most, the root counted.
--   "E" gives the node PSOMBBH the name PMBMC00.
--   "M" moves the node PSOMBBH with its subtree under the node PDEMBBH (not the root, not
--       onto itself or below itself).
-- PZXJG00 the key MBID00 of the node added or renamed (the moved node's for "M"), PZXBZ00
-- 1. A refusal is raised with the text to show. Changes of one owner's tree run one after
-- the other (a transaction-scoped advisory lock). Never commits: the caller commits.
CREATE OR REPLACE FUNCTION SP_YS_BLMBWH(
    PBH0000 numeric, PSOMBBH text, PDEMBBH text, PMBMC00 text, PMBGS00 text, POPNAME text,
    PCZY000 numeric, PCOMMIT text, OUT PZXJG00 text, OUT PZXBZ00 numeric)
LANGUAGE plpgsql AS $$
DECLARE
    v_src text := trim(PSOMBBH);
    v_dst text := trim(PDEMBBH);
    v_id numeric;
    v_new text;
BEGIN
    PERFORM pg_advisory_xact_lock(hashtext('YS_BQMB00'), hashtext(PMBGS00 || '/' || PBH0000::text));
    IF POPNAME = 'A' THEN
        IF NOT EXISTS (SELECT 1 FROM YS_BQMB00 WHERE MBBH00 = v_src AND SYDXBH = PBH0000 AND YXFW00 = PMBGS00::bpchar) THEN
            RAISE EXCEPTION '上级模板不存在，请刷新后再试！';
        END IF;
        IF (length(v_src) - 1) / 2 + 1 >= 6 THEN
            RAISE EXCEPTION '模板深度最多为6级，不能增加！';
        END IF;
        v_new := SF_YS_NEXTCHILDCODE('ys_bqmb00', 'mbbh00', v_src, PBH0000, PMBGS00);
        IF v_new IS NULL THEN
            RAISE EXCEPTION '该模板下的子模板已满，不能增加！';
        END IF;
        INSERT INTO YS_BQMB00 (MBID00, MBBH00, SYDXBH, MBMC00, CZY000, YXFW00, WBSM00, PYSM00, CJRQ00, CJSJ00)
        VALUES (nextval('SQ_YS_BQMB00_MBID00'), v_new, PBH0000, PMBMC00, PCZY000,
                PMBGS00, ' ', ' ', to_char(localtimestamp, 'YYYYMMDD'), to_char(localtimestamp, 'HH24:MI:SS'))
        RETURNING MBID00 INTO v_id;
    ELSIF POPNAME = 'E' THEN
        UPDATE YS_BQMB00 SET MBMC00 = PMBMC00
         WHERE MBBH00 = v_src AND SYDXBH = PBH0000 AND YXFW00 = PMBGS00::bpchar
        RETURNING MBID00 INTO v_id;
        IF v_id IS NULL THEN
            RAISE EXCEPTION '模板不存在，请刷新后再试！';
        END IF;
    ELSIF POPNAME = 'M' THEN
        IF length(v_src) <= 1 THEN
            RAISE EXCEPTION '顶级模板不能移动！';
        END IF;
        IF left(v_dst, length(v_src)) = v_src THEN
            RAISE EXCEPTION '模板不能移动到它自己或它的下级模板中！';
        END IF;
        v_new := SF_YS_NEXTCHILDCODE('ys_bqmb00', 'mbbh00', v_dst, PBH0000, PMBGS00);
        IF v_new IS NULL THEN
            RAISE EXCEPTION '该模板下的子模板已满，不能移动！';
        END IF;
        UPDATE YS_BQMB00 SET MBBH00 = v_new || substr(MBBH00, length(v_src) + 1)
         WHERE left(MBBH00, length(v_src)) = v_src AND SYDXBH = PBH0000 AND YXFW00 = PMBGS00::bpchar;
        SELECT MBID00 INTO v_id FROM YS_BQMB00 WHERE MBBH00 = v_new AND SYDXBH = PBH0000 AND YXFW00 = PMBGS00::bpchar;
    ELSE
        RAISE EXCEPTION '无此操作！';
    END IF;
    PZXJG00 := v_id::text;
    PZXBZ00 := 1;
END;
$$;
