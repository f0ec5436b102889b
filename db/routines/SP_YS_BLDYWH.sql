-- SP_YS_BLDYWH(PBH0000, PSODYBH, PDEDYBH, PDYMC00, PMBGS00, POPNAME, PCZY000, PCOMMIT,
-- OUT PZXJG00, OUT PZXBZ00): keeps the record-phrase category tree (YS_BLDY00) of one owner
-- PBH0000 in the scope PMBGS00 ("0" personal, "1" department, "2" hospital-wide).
--   "A" adds a category named PDYMC00 under the category PSODYBH: its code is the parent's
--       followed by the next two digits never used under it (SF_YS_NEXTCHILDCODE: after its
--       siblings); six levels at most, the root counted.
--   "E" gives the category PSODYBH the name PDYMC00.
--   "M" moves the category PSODYBH with its subtree under the category PDEDYBH (not the
--       root, not onto itself or below itself, not deeper than six levels); the phrases
--       (YS_BLDYNR) filed under the moved categories follow their codes.
-- PZXJG00 the code of the category added, renamed or moved, PZXBZ00 1. A refusal is raised
-- with the text to show. Changes of one owner's tree run one after the other (a
-- transaction-scoped advisory lock). Never commits: the caller commits.
CREATE OR REPLACE FUNCTION SP_YS_BLDYWH(
    PBH0000 numeric, PSODYBH text, PDEDYBH text, PDYMC00 text, PMBGS00 text, POPNAME text,
    PCZY000 numeric, PCOMMIT text, OUT PZXJG00 text, OUT PZXBZ00 numeric)
LANGUAGE plpgsql AS $$
DECLARE
    v_src text := trim(PSODYBH);
    v_dst text := trim(PDEDYBH);
    v_new text;
    v_deepest integer;
BEGIN
    PERFORM pg_advisory_xact_lock(hashtext('YS_BLDY00'), hashtext(PMBGS00 || '/' || PBH0000::text));
    IF POPNAME = 'A' THEN
        IF NOT EXISTS (SELECT 1 FROM YS_BLDY00 WHERE DYBH00 = v_src AND SYDXBH = PBH0000 AND YXFW00 = PMBGS00::bpchar) THEN
            RAISE EXCEPTION '上级短语类别不存在，请刷新后再试！';
        END IF;
        IF (length(v_src) - 1) / 2 + 1 >= 6 THEN
            RAISE EXCEPTION '记录短语深度最多为6级，不能增加！';
        END IF;
        v_new := SF_YS_NEXTCHILDCODE('ys_bldy00', 'dybh00', v_src, PBH0000, PMBGS00);
        IF v_new IS NULL THEN
            RAISE EXCEPTION '该类别下的子类别已满，不能增加！';
        END IF;
        INSERT INTO YS_BLDY00 (DYBH00, SYDXBH, DYMC00, CZY000, YXFW00, WBSM00, PYSM00, CJRQ00, CJSJ00)
        VALUES (v_new, PBH0000, PDYMC00, PCZY000, PMBGS00, ' ', ' ', to_char(localtimestamp, 'YYYYMMDD'),
                to_char(localtimestamp, 'HH24:MI:SS'));
        PZXJG00 := v_new;
    ELSIF POPNAME = 'E' THEN
        UPDATE YS_BLDY00 SET DYMC00 = PDYMC00 WHERE DYBH00 = v_src AND SYDXBH = PBH0000 AND YXFW00 = PMBGS00::bpchar;
        IF NOT FOUND THEN
            RAISE EXCEPTION '短语类别不存在，请刷新后再试！';
        END IF;
        PZXJG00 := v_src;
    ELSIF POPNAME = 'M' THEN
        IF length(v_src) <= 1 THEN
            RAISE EXCEPTION '顶级短语类别不能移动！';
        END IF;
        IF left(v_dst, length(v_src)) = v_src THEN
            RAISE EXCEPTION '短语类别不能移动到它自己或它的下级类别中！';
        END IF;
        IF NOT EXISTS (SELECT 1 FROM YS_BLDY00 WHERE DYBH00 = v_dst AND SYDXBH = PBH0000 AND YXFW00 = PMBGS00::bpchar) THEN
            RAISE EXCEPTION '目标短语类别不存在，请刷新后再试！';
        END IF;
        SELECT max(length(DYBH00)) INTO v_deepest FROM YS_BLDY00
         WHERE left(DYBH00, length(v_src)) = v_src AND SYDXBH = PBH0000 AND YXFW00 = PMBGS00::bpchar;
        IF (length(v_dst) + 2 + v_deepest - length(v_src) - 1) / 2 + 1 > 6 THEN
            RAISE EXCEPTION '记录短语深度最多为6级，不能移动！';
        END IF;
        v_new := SF_YS_NEXTCHILDCODE('ys_bldy00', 'dybh00', v_dst, PBH0000, PMBGS00);
        IF v_new IS NULL THEN
            RAISE EXCEPTION '该类别下的子类别已满，不能移动！';
        END IF;
        UPDATE YS_BLDY00 SET DYBH00 = v_new || substr(DYBH00, length(v_src) + 1)
         WHERE left(DYBH00, length(v_src)) = v_src AND SYDXBH = PBH0000 AND YXFW00 = PMBGS00::bpchar;
        UPDATE YS_BLDYNR SET DYBH00 = v_new || substr(rtrim(DYBH00), length(v_src) + 1)
         WHERE left(rtrim(DYBH00), length(v_src)) = v_src AND SYDXBH = PBH0000;
        PZXJG00 := v_new;
    ELSE
        RAISE EXCEPTION '无此操作！';
    END IF;
    PZXBZ00 := 1;
END;
$$;
