-- SP_YS_YJYWCX(PYJDJH0, PCZY000, PCZYKS0): records the cancellation request (冲销) of the
-- charged request PYJDJH0 (the number as digits; the ten-digit key is its zero-padded
-- text): a new request of the same visit, item and departments, with a new number, the
-- negated quantity and amount, CXDJH0 = the cancelled request, state "0" (waiting for the
-- charging desk's refund), ordered by the cancelling doctor PCZY000 in PCZYKS0 at the
-- server's time, and the cancelled request's price lines negated beside it. The
-- cancelled request keeps its state; from now on it counts as reversed.
--
-- Refusals: no such request; a request that is not charged ("2" to "4"); a cancellation
-- or copy row itself (quantity 0 or less); a request cancelled before. Never commits: the
-- caller runs "commit".
CREATE OR REPLACE FUNCTION SP_YS_YJYWCX(PYJDJH0 numeric, PCZY000 numeric, PCZYKS0 numeric) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    v_no text := lpad(trunc(PYJDJH0)::text, 10, '0');
    v_req YJ_YW0000%ROWTYPE;
    v_new text;
    v_name text;
BEGIN
    SELECT * INTO v_req FROM YJ_YW0000 WHERE YJDJH0 = v_no FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION '找不到单据号为"%"的诊疗申请单', v_no;
    END IF;
    IF COALESCE(v_req.SL0000, 0) <= 0 THEN
        RAISE EXCEPTION '"%"是冲销记录，不能再冲销！', COALESCE(v_req.ZLXMJC, v_no);
    END IF;
    IF EXISTS (SELECT 1 FROM YJ_YW0000 WHERE CXDJH0 = v_no AND SL0000 < 0) THEN
        RAISE EXCEPTION '"%"已经冲销过，不能再冲销！', COALESCE(v_req.ZLXMJC, v_no);
    END IF;
    IF COALESCE(v_req.XMZT00, '0') NOT IN ('2', '3', '4') THEN
        RAISE EXCEPTION '"%"没有收费，不能冲销！', COALESCE(v_req.ZLXMJC, v_no);
    END IF;
    SELECT ZWXM00 INTO v_name FROM BM_YGBM00 WHERE YGBH00 = PCZY000;
    v_new := lpad(nextval('SQ_YJ_YW0000_YJDJH0')::text, 10, '0');
    INSERT INTO YJ_YW0000 (YJDJH0, YJFZH0, BRID00, ZYGHID, ZYHGHH, MZZYBZ, BRXM00, XB0000, CSRQ00, YEXM00, ZLXMID,
                           ZLXMJC, SL0000, ZXSL00, DW0000, YJKSBH, KDYS00, KDYSXM, KDKSBH, YSSZKS, KDRQ00, KDSJ00,
                           LRXM00, JZBZ00, BWMC00, BWBH00, BBID00, ZDID00, ZDMC00, XMZT00, YZCFID, YPNM00, DCBZ00,
                           CXDJH0, SFDJH0, ZJE000, BZ0000, SM0000, MC0000, BH0000)
    SELECT v_new, YJFZH0, BRID00, ZYGHID, ZYHGHH, MZZYBZ, BRXM00, XB0000, CSRQ00, YEXM00, ZLXMID, ZLXMJC, -SL0000,
           0, DW0000, YJKSBH, COALESCE(PCZY000, KDYS00), COALESCE(left(v_name, 10), KDYSXM),
           COALESCE(PCZYKS0, KDKSBH), YSSZKS, to_char(localtimestamp, 'YYYYMMDD'), to_char(localtimestamp, 'HH24:MI:SS'),
           COALESCE(left(v_name, 10), LRXM00), JZBZ00, BWMC00, BWBH00, BBID00, ZDID00, ZDMC00, '0', YZCFID, YPNM00,
           DCBZ00, v_no, 0, -COALESCE(ZJE000, 0), BZ0000, SM0000, MC0000, BH0000
      FROM YJ_YW0000 WHERE YJDJH0 = v_no;
    INSERT INTO YJ_YWJJ00 (YJDJH0, YJFZH0, SFXMID, MXID00, SL0000, SFCS00, JJJE00, SFXX00, SFSX00, GFJE00, ZFJE00,
                           JZJE00, YBBZ00, GDBZ00, FJFYBZ, GJBM00, SFLB00)
    SELECT v_new, YJFZH0, SFXMID, MXID00, -SL0000, SFCS00, JJJE00, SFXX00, SFSX00, -GFJE00, -ZFJE00, -JZJE00, YBBZ00,
           GDBZ00, FJFYBZ, GJBM00, SFLB00
      FROM YJ_YWJJ00 WHERE YJDJH0 = v_no ORDER BY ID0000;
END;
$$;
