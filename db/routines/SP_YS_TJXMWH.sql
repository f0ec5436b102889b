-- SP_YS_TJXMWH(PBH0000, PSOXMBH, PDEXMBH, PTJXMMC, PMBGS00, POPNAME, PCZY000, PCOMMIT,
-- OUT PZXJG00, OUT PZXBZ00): keeps the physical-exam item tree (XT_TJXM00) of one owner
-- PBH0000 (a department, 0 the hospital); PMBGS00 the scope digit every code of the tree
-- begins with ("1" department, "2" hospital-wide).
--   "A" adds an item named PTJXMMC under the item PSOXMBH: its code is the parent's
--       followed by the next two digits never used under it (SF_YS_NEXTCHILDCODE), so it
--       sorts after its siblings and never takes a deleted sibling's code; seven levels at
--       most, the root counted.
--   "E" gives the item PSOXMBH the name PTJXMMC.
--   "M" moves the item PSOXMBH with its subtree under the item PDEXMBH (not the root, not
--       onto itself or below itself, not deeper than seven levels), coded as the last
--       child there, as an added item is.
-- PZXJG00 the code of the item added, renamed or moved, PZXBZ00 1. A refusal is raised
-- with the text to show. Changes of one owner's tree run one after the other (a
-- transaction-scoped advisory lock). Never commits: the caller commits.
CREATE OR REPLACE FUNCTION SP_YS_TJXMWH(
    PBH0000 numeric, PSOXMBH text, PDEXMBH text, PTJXMMC text, PMBGS00 text, POPNAME text,
    PCZY000 numeric, PCOMMIT text, OUT PZXJG00 text, OUT PZXBZ00 numeric)
LANGUAGE plpgsql AS $$
DECLARE
    v_src text := trim(PSOXMBH);
    v_dst text := trim(PDEXMBH);
    v_new text;
    v_deepest integer;
BEGIN
    PERFORM pg_advisory_xact_lock(hashtext('XT_TJXM00'), hashtext(PMBGS00 || '/' || PBH0000::text));
    IF left(v_src, 1) <> PMBGS00 OR (POPNAME = 'M' AND left(v_dst, 1) <> PMBGS00) THEN
        RAISE EXCEPTION '体检项目不属于这棵树，请刷新后再试！';
    END IF;
    IF POPNAME = 'A' THEN
        IF NOT EXISTS (SELECT 1 FROM XT_TJXM00 WHERE TJXMBH = v_src AND KSBMBH = PBH0000) THEN
            RAISE EXCEPTION '上级体检项目不存在，请刷新后再试！';
        END IF;
        IF (length(v_src) - 1) / 2 + 1 >= 7 THEN
            RAISE EXCEPTION '记录体检项目深度最多为7级，不能增加！';
        END IF;
        v_new := SF_YS_NEXTCHILDCODE('xt_tjxm00', 'tjxmbh', v_src, PBH0000, PMBGS00);
        IF v_new IS NULL THEN
            RAISE EXCEPTION '该项目下的子项目已满，不能增加！';
        END IF;
        INSERT INTO XT_TJXM00 (TJXMBH, KSBMBH, TJXMMC, CZY000) VALUES (v_new, PBH0000, PTJXMMC, PCZY000);
        PZXJG00 := v_new;
    ELSIF POPNAME = 'E' THEN
        UPDATE XT_TJXM00 SET TJXMMC = PTJXMMC WHERE TJXMBH = v_src AND KSBMBH = PBH0000;
        IF NOT FOUND THEN
            RAISE EXCEPTION '体检项目不存在，请刷新后再试！';
        END IF;
        PZXJG00 := v_src;
    ELSIF POPNAME = 'M' THEN
        IF length(v_src) <= 1 THEN
            RAISE EXCEPTION '顶级体检项目不能移动！';
        END IF;
        IF left(v_dst, length(v_src)) = v_src THEN
            RAISE EXCEPTION '体检项目不能移动到它自己或它的下级项目中！';
        END IF;
        IF NOT EXISTS (SELECT 1 FROM XT_TJXM00 WHERE TJXMBH = v_dst AND KSBMBH = PBH0000) THEN
            RAISE EXCEPTION '目标体检项目不存在，请刷新后再试！';
        END IF;
        SELECT max(length(TJXMBH)) INTO v_deepest FROM XT_TJXM00
         WHERE left(TJXMBH, length(v_src)) = v_src AND KSBMBH = PBH0000;
        IF (length(v_dst) + 2 + v_deepest - length(v_src) - 1) / 2 + 1 > 7 THEN
            RAISE EXCEPTION '记录体检项目深度最多为7级，不能移动！';
        END IF;
        v_new := SF_YS_NEXTCHILDCODE('xt_tjxm00', 'tjxmbh', v_dst, PBH0000, PMBGS00);
        IF v_new IS NULL THEN
            RAISE EXCEPTION '该项目下的子项目已满，不能移动！';
        END IF;
        UPDATE XT_TJXM00 SET TJXMBH = v_new || substr(TJXMBH, length(v_src) + 1)
         WHERE left(TJXMBH, length(v_src)) = v_src AND KSBMBH = PBH0000;
        PZXJG00 := v_new;
    ELSE
        RAISE EXCEPTION '无此操作！';
    END IF;
    PZXBZ00 := 1;
END;
$$;
