-- SP_YJ_JYFZ00(PYJDJH0 in/out, PCZY000, PCOMMIT, OUT PZXBZ00, OUT PZXJG00): the
-- replacement copy of a cancelled lab or exam request: a new request of the same visit,
-- item, quantity, departments, doctor, diagnosis, body parts, specimen and remark, in
-- state "0", with CXDJH0 = the cancelled request, entered at the server's time by
-- PCZY000, with the cancelled request's detail items, priced (SP_YJ_YWJJ00_NOCOMMIT).
-- A grouped request's copy heads a group of its own. Out: PYJDJH0 the copy's number,
-- PZXBZ00 its group number (empty when none), PZXJG00 empty.
--
-- Refusals: no such request; a request that was not cancelled (no cancellation row).
-- Never commits: PCOMMIT is the caller's.
CREATE OR REPLACE FUNCTION SP_YJ_JYFZ00(
    INOUT PYJDJH0 text, PCZY000 numeric, PCOMMIT text, OUT PZXBZ00 text, OUT PZXJG00 text)
LANGUAGE plpgsql AS $$
DECLARE
    v_no text := trim(PYJDJH0);
    v_req YJ_YW0000%ROWTYPE;
    v_new text;
    v_group numeric;
    v_name text;
BEGIN
    SELECT * INTO v_req FROM YJ_YW0000 WHERE YJDJH0 = v_no;
    IF NOT FOUND THEN
        RAISE EXCEPTION '找不到单据号为"%"的诊疗申请单', COALESCE(v_no, '');
    END IF;
    IF NOT EXISTS (SELECT 1 FROM YJ_YW0000 WHERE CXDJH0 = v_no AND SL0000 < 0) THEN
        RAISE EXCEPTION '"%"没有冲销，不能复制！', COALESCE(v_req.ZLXMJC, v_no);
    END IF;
    SELECT ZWXM00 INTO v_name FROM BM_YGBM00 WHERE YGBH00 = PCZY000;
    v_new := lpad(nextval('SQ_YJ_YW0000_YJDJH0')::text, 10, '0');
    v_group := CASE WHEN v_req.YJFZH0 IS NOT NULL THEN v_new::numeric END;
    INSERT INTO YJ_YW0000 (YJDJH0, YJFZH0, BRID00, ZYGHID, ZYHGHH, MZZYBZ, BRXM00, XB0000, CSRQ00, YEXM00, ZLXMID,
                           ZLXMJC, SL0000, ZXSL00, DW0000, YJKSBH, KDYS00, KDYSXM, KDKSBH, YSSZKS, KDRQ00, KDSJ00,
                           LRXM00, JZBZ00, BWMC00, BWBH00, BBID00, ZDID00, ZDMC00, XMZT00, YZCFID, YPNM00, DCBZ00,
                           CXDJH0, SFDJH0, ZJE000, BZ0000, SM0000, JCQZY0, MC0000, BH0000)
    SELECT v_new, v_group, BRID00, ZYGHID, ZYHGHH, MZZYBZ, BRXM00, XB0000, CSRQ00, YEXM00, ZLXMID, ZLXMJC, SL0000,
           0, DW0000, YJKSBH, KDYS00, KDYSXM, KDKSBH, YSSZKS, to_char(localtimestamp, 'YYYYMMDD'),
           to_char(localtimestamp, 'HH24:MI:SS'), COALESCE(left(v_name, 10), LRXM00), JZBZ00, BWMC00, BWBH00, BBID00,
           ZDID00, ZDMC00, '0', YZCFID, YPNM00, DCBZ00, v_no, 0, 0, BZ0000, SM0000, JCQZY0, MC0000, BH0000
      FROM YJ_YW0000 WHERE YJDJH0 = v_no;
    INSERT INTO YJ_YWMX00 (YJDJH0, ZLXMID, XMMC00, JGDW00, CKZ000, BZ0000)
    SELECT v_new, ZLXMID, XMMC00, JGDW00, CKZ000, BZ0000 FROM YJ_YWMX00 WHERE YJDJH0 = v_no ORDER BY ID0000;
    PERFORM SP_YJ_YWJJ00_NOCOMMIT(v_new, 1);
    PYJDJH0 := v_new;
    PZXBZ00 := COALESCE(v_group::text, '');
    PZXJG00 := '';
END;
$$;
