-- SP_YJ_YWWH00: the one worker behind the request procedures of the lab and exam pages
-- (SP_YS_JYSQWH_JZ, SP_YS_JCSQWH_SF, SP_YS_JYSQWH, SP_YS_JCSQWH); they differ only in
-- the parameters they take. p_kind "JY" writes a lab request, "JC" an exam or treatment
-- request. p_popflag 2 adds, 1 modifies, 3 deletes the request p_yjdjh0 of the visit
-- p_ghid00 (SF_BRXXB0.GHID00); p_yjdjh0 comes back as the number written, p_group as the
-- request's group number (empty for an ungrouped one).
--
-- Add: a new number from SQ_YJ_YW0000_YJDJH0, ten digits padded with "0"; the row of the
-- outpatient visit (MZZYBZ "0", ZYGHID, ZYHGHH, the patient), the item's name and unit,
-- quantity, diagnosis, executing department, emergency flag, remark, specimen,
-- description, body parts (names looked up for the codes p_bwbh00, kept as given),
-- special disease (code and name), the ordering doctor (name, own department) and
-- department, the server's date and time, state "0". Modify: the same columns of an open
-- request ("0", "1", "5") of this visit ordered by p_kdys00; it becomes "0" again (its
-- price lines are rebuilt). Both replace the detail items by the comma list of item ids
-- p_zxmid0 (names, units and reference values from BM_ZLZD00) and price the request
-- (SP_YJ_YWJJ00_NOCOMMIT, again); a lab request given no detail item takes its item's
-- fixed ones (GDXMBZ "Y"). A lab request is the head of a group of its own
-- (YJFZH0 = its number) unless p_tzbz00 "Y" joins it to the group of the lab request
-- p_dtzyjd of the same visit, which must be open. Exam requests are not grouped.
--
-- Delete: an open request of any doctor (the pages check who may delete), with its
-- detail items and price lines; its request form when no other request uses it; when it
-- headed a group, the next member (the lowest number) heads the rest.
--
-- Refusals are raised with the text to show; nothing commits here.
CREATE OR REPLACE FUNCTION SP_YJ_YWWH00(
    p_kind text, INOUT p_yjdjh0 text, p_dtzyjd text, p_tzbz00 text, p_zlxmid numeric, p_ghid00 numeric,
    p_zdid00 text, p_zdmc00 text, p_zxmid0 text, p_jzbz00 text, p_kdys00 numeric, p_kdksbh numeric,
    p_yjksbh numeric, p_sl0000 numeric, p_bz0000 text, p_popflag integer, p_bbid00 text, p_sm0000 text,
    p_bh0000 text, p_brid00 numeric, p_bwbh00 text, OUT p_group text)
LANGUAGE plpgsql AS $$
DECLARE
    v_no text := NULLIF(trim(p_yjdjh0), '');
    v_row YJ_YW0000%ROWTYPE;
    v_head YJ_YW0000%ROWTYPE;
    v_visit SF_BRXXB0%ROWTYPE;
    v_item BM_ZLZD00%ROWTYPE;
    v_doctor_name text;
    v_doctor_dept numeric;
    v_group numeric;
    v_next text;
    v_ids numeric[];
    v_codes text[];
    v_names text;
    v_bh text := NULLIF(trim(p_bh0000), '');
    v_mc text;
    v_kind text := CASE WHEN p_kind = 'JY' THEN '检验单' ELSE '诊疗单' END;
BEGIN
    IF p_popflag = 3 THEN
        IF v_no IS NULL THEN
            RAISE EXCEPTION '没有指定要删除的%!', v_kind;
        END IF;
        SELECT * INTO v_row FROM YJ_YW0000 WHERE YJDJH0 = v_no FOR UPDATE;
        IF NOT FOUND THEN
            RAISE EXCEPTION '找不到单据号为"%"的%', v_no, v_kind;
        END IF;
        IF COALESCE(v_row.XMZT00, '0') NOT IN ('0', '1', '5') THEN
            RAISE EXCEPTION '%"%"已经收过费或作废，不能删除！', v_kind, COALESCE(v_row.ZLXMJC, v_no);
        END IF;
        DELETE FROM YJ_YWMX00 WHERE YJDJH0 = v_no;
        DELETE FROM YJ_YWJJ00 WHERE YJDJH0 = v_no;
        DELETE FROM YJ_YW0000 WHERE YJDJH0 = v_no;
        IF v_row.SQID00 IS NOT NULL AND NOT EXISTS (SELECT 1 FROM YJ_YW0000 WHERE SQID00 = v_row.SQID00) THEN
            DELETE FROM YS_XMSQD0 WHERE SQID00 = v_row.SQID00;
        END IF;
        IF v_row.YJFZH0 IS NOT NULL AND v_no ~ '^[0-9]+$' AND v_row.YJFZH0 = v_no::numeric THEN
            SELECT min(YJDJH0) INTO v_next FROM YJ_YW0000 WHERE YJFZH0 = v_row.YJFZH0;
            IF v_next IS NOT NULL AND v_next ~ '^[0-9]+$' THEN
                UPDATE YJ_YW0000 SET YJFZH0 = v_next::numeric WHERE YJFZH0 = v_row.YJFZH0;
                UPDATE YJ_YWJJ00 SET YJFZH0 = v_next::numeric WHERE YJFZH0 = v_row.YJFZH0;
            END IF;
        END IF;
        p_yjdjh0 := v_no;
        p_group := COALESCE(v_row.YJFZH0::text, '');
        RETURN;
    END IF;
    IF COALESCE(p_popflag, 0) NOT IN (1, 2) THEN
        RAISE EXCEPTION '操作标志"%"无效', COALESCE(p_popflag::text, '');
    END IF;

    SELECT * INTO v_visit FROM SF_BRXXB0 WHERE GHID00 = p_ghid00;
    IF NOT FOUND THEN
        RAISE EXCEPTION '挂号信息不存在，不能保存%！', v_kind;
    END IF;
    IF v_visit.THBZ00 = '0' THEN
        RAISE EXCEPTION '该挂号已经退号，不能保存%！', v_kind;
    END IF;
    SELECT * INTO v_item FROM BM_ZLZD00 WHERE ZLXMID = p_zlxmid;
    IF NOT FOUND THEN
        RAISE EXCEPTION '没有输入诊疗项目，或诊疗项目"%"不存在！', COALESCE(p_zlxmid::text, '');
    END IF;
    IF COALESCE(p_sl0000, 0) <= 0 THEN
        RAISE EXCEPTION '"%"的数量必须大于0！', v_item.ZLXMJC;
    END IF;
    SELECT ZWXM00, BMBH00 INTO v_doctor_name, v_doctor_dept FROM BM_YGBM00 WHERE YGBH00 = p_kdys00;
    IF v_bh IS NOT NULL THEN
        SELECT MC0000 INTO v_mc FROM BM_TSBZB0 WHERE BH0000 = v_bh ORDER BY YBZXLB LIMIT 1;
    END IF;
    -- Body parts: the codes as given (each in quotes or plain, joined by ","), their names
    -- in the same order.
    IF NULLIF(trim(p_bwbh00), '') IS NOT NULL THEN
        v_codes := ARRAY(SELECT trim(both '''' FROM trim(c)) FROM unnest(string_to_array(p_bwbh00, ',')) c
                          WHERE trim(both '''' FROM trim(c)) <> '');
        SELECT string_agg(b.BWMC00, ',' ORDER BY k.ord) INTO v_names
          FROM unnest(v_codes) WITH ORDINALITY AS k(code, ord)
          JOIN VW_YS_BWMC00 b ON b.BWBH00 = k.code;
    END IF;
    v_ids := ARRAY(SELECT DISTINCT trim(c)::numeric FROM unnest(string_to_array(COALESCE(p_zxmid0, ''), ',')) c
                    WHERE trim(c) ~ '^[0-9]+$');
    -- A lab request for which the caller names no detail test (the catalogue page and the
    -- order templates name none) carries its item's fixed ones, as the lab page ticks them
    -- by default: the same request, the same tests for the laboratory, the same price.
    IF p_kind = 'JY' AND cardinality(v_ids) = 0 THEN
        v_ids := ARRAY(SELECT m.ZXMID0 FROM VW_YS_YWMXXM m WHERE m.SJXMID = p_zlxmid AND m.GDXMBZ = 'Y');
    END IF;

    IF p_popflag = 2 THEN
        v_no := lpad(nextval('SQ_YJ_YW0000_YJDJH0')::text, 10, '0');
    ELSE
        IF v_no IS NULL THEN
            RAISE EXCEPTION '没有指定要修改的%！', v_kind;
        END IF;
        SELECT * INTO v_row FROM YJ_YW0000 WHERE YJDJH0 = v_no FOR UPDATE;
        IF NOT FOUND THEN
            RAISE EXCEPTION '找不到单据号为"%"的%', v_no, v_kind;
        END IF;
        IF v_row.ZYGHID IS DISTINCT FROM p_ghid00 THEN
            RAISE EXCEPTION '%"%"不是本次就诊的申请，不能修改！', v_kind, v_no;
        END IF;
        IF COALESCE(v_row.XMZT00, '0') NOT IN ('0', '1', '5') THEN
            RAISE EXCEPTION '%"%"已经收过费或作废，不能修改！', v_kind, COALESCE(v_row.ZLXMJC, v_no);
        END IF;
        IF v_row.KDYS00 IS DISTINCT FROM p_kdys00 THEN
            RAISE EXCEPTION '%"%"不是本医师开的，不能修改！', v_kind, COALESCE(v_row.ZLXMJC, v_no);
        END IF;
    END IF;

    IF p_kind = 'JY' THEN
        IF upper(COALESCE(trim(p_tzbz00), 'N')) = 'Y' AND NULLIF(trim(p_dtzyjd), '') IS NOT NULL
           AND trim(p_dtzyjd) <> v_no THEN
            SELECT * INTO v_head FROM YJ_YW0000 WHERE YJDJH0 = trim(p_dtzyjd) FOR UPDATE;
            IF NOT FOUND OR v_head.ZYGHID IS DISTINCT FROM p_ghid00 THEN
                RAISE EXCEPTION '选中的检验单"%"不是本次就诊的检验单，不能同标本！', trim(p_dtzyjd);
            END IF;
            IF COALESCE(v_head.XMZT00, '0') NOT IN ('0', '1', '5') THEN
                RAISE EXCEPTION '选中的检验单"%"已经收过费，不能再同标本！', COALESCE(v_head.ZLXMJC, v_head.YJDJH0);
            END IF;
            v_group := COALESCE(v_head.YJFZH0, v_head.YJDJH0::numeric);
            IF v_head.YJFZH0 IS NULL THEN
                UPDATE YJ_YW0000 SET YJFZH0 = v_group WHERE YJDJH0 = v_head.YJDJH0;
                UPDATE YJ_YWJJ00 SET YJFZH0 = v_group WHERE YJDJH0 = v_head.YJDJH0;
            END IF;
        ELSIF p_popflag = 1 AND v_row.YJFZH0 IS NOT NULL THEN
            v_group := v_row.YJFZH0;
        ELSE
            v_group := v_no::numeric;
        END IF;
    ELSE
        v_group := CASE WHEN p_popflag = 1 THEN v_row.YJFZH0 END;
    END IF;

    IF p_popflag = 2 THEN
        INSERT INTO YJ_YW0000 (YJDJH0, YJFZH0, BRID00, ZYGHID, ZYHGHH, MZZYBZ, ZLXMID, ZLXMJC, DW0000, SL0000, ZXSL00,
                               YJKSBH, KDYS00, KDYSXM, KDKSBH, YSSZKS, KDRQ00, KDSJ00, LRXM00, JZBZ00, BWMC00,
                               BWBH00, BBID00, ZDID00, ZDMC00, XMZT00, DCBZ00, ZJE000, BZ0000, SM0000, MC0000,
                               BH0000, SFDJH0)
        VALUES (v_no, v_group, COALESCE(p_brid00, v_visit.BRID00), p_ghid00, v_visit.GHH000, '0', p_zlxmid,
                left(v_item.ZLXMJC, 40), left(v_item.DW0000, 10), p_sl0000, 0, p_yjksbh, p_kdys00,
                left(v_doctor_name, 10), p_kdksbh, v_doctor_dept, to_char(localtimestamp, 'YYYYMMDD'),
                to_char(localtimestamp, 'HH24:MI:SS'), left(v_doctor_name, 10),
                CASE WHEN upper(trim(p_jzbz00)) = 'Y' THEN 'Y' ELSE 'N' END, left(v_names, 100),
                left(NULLIF(trim(p_bwbh00), ''), 100), NULLIF(trim(p_bbid00), ''), NULLIF(trim(p_zdid00), ''),
                left(NULLIF(trim(p_zdmc00), ''), 60), '0', '0', 0, left(NULLIF(p_bz0000, ''), 50),
                left(NULLIF(p_sm0000, ''), 100), left(v_mc, 50), v_bh, 0);
    ELSE
        UPDATE YJ_YW0000
           SET YJFZH0 = v_group, ZLXMID = p_zlxmid, ZLXMJC = left(v_item.ZLXMJC, 40), DW0000 = left(v_item.DW0000, 10),
               SL0000 = p_sl0000, YJKSBH = p_yjksbh, KDKSBH = p_kdksbh,
               JZBZ00 = CASE WHEN upper(trim(p_jzbz00)) = 'Y' THEN 'Y' ELSE 'N' END,
               BWMC00 = CASE WHEN NULLIF(trim(p_bwbh00), '') IS NULL THEN BWMC00 ELSE left(v_names, 100) END,
               BWBH00 = COALESCE(left(NULLIF(trim(p_bwbh00), ''), 100), BWBH00),
               BBID00 = NULLIF(trim(p_bbid00), ''), ZDID00 = NULLIF(trim(p_zdid00), ''),
               ZDMC00 = left(NULLIF(trim(p_zdmc00), ''), 60), BZ0000 = left(NULLIF(p_bz0000, ''), 50),
               SM0000 = left(NULLIF(p_sm0000, ''), 100), MC0000 = left(v_mc, 50), BH0000 = v_bh, XMZT00 = '0'
         WHERE YJDJH0 = v_no;
        DELETE FROM YJ_YWMX00 WHERE YJDJH0 = v_no;
    END IF;
    INSERT INTO YJ_YWMX00 (YJDJH0, ZLXMID, XMMC00, JGDW00, CKZ000)
    SELECT v_no, z.ZLXMID, z.ZLXMJC, z.JGDW00, z.CKZ000
      FROM BM_ZLZD00 z
     WHERE z.ZLXMID = ANY (v_ids)
     ORDER BY z.ZLXMID;
    PERFORM SP_YJ_YWJJ00_NOCOMMIT(v_no, 1);
    p_yjdjh0 := v_no;
    p_group := COALESCE(v_group::text, '');
END;
$$;
