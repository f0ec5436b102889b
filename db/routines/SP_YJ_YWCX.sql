-- SP_YJ_YWCX(PYJDJH0, PCZY000, PCZYKS0, PSFCXSQ): the executing department writes off
-- (冲销) the charged or executed request PYJDJH0 (digits; the key is its zero-padded
-- text) as employee PCZY000 of department PCZYKS0: the cancellation row of
-- SP_YS_YJYWCX (negated quantity and amount, CXDJH0 the request, waiting for the refund).
-- With PSFCXSQ "Y" and part of the request executed, the executed part is requested
-- again: a copy of the request with CXDJH0 the request, the executed count as its
-- quantity and amount in proportion, state "0", so that what was done is charged anew.
--
-- Refusals are those of SP_YS_YJYWCX. Never commits: the caller commits.
CREATE OR REPLACE FUNCTION SP_YJ_YWCX(PYJDJH0 numeric, PCZY000 numeric, PCZYKS0 numeric, PSFCXSQ text)
RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    v_no text := lpad(trunc(PYJDJH0)::text, 10, '0');
    v_req YJ_YW0000%ROWTYPE;
    v_new text;
    v_name text;
BEGIN
    PERFORM SP_YS_YJYWCX(PYJDJH0, PCZY000, PCZYKS0);
    SELECT * INTO v_req FROM YJ_YW0000 WHERE YJDJH0 = v_no;
    IF COALESCE(PSFCXSQ, 'N') <> 'Y' OR COALESCE(v_req.ZXSL00, 0) <= 0 THEN
        RETURN;
    END IF;
    SELECT ZWXM00 INTO v_name FROM BM_YGBM00 WHERE YGBH00 = PCZY000;
    v_new := lpad(nextval('SQ_YJ_YW0000_YJDJH0')::text, 10, '0');
    INSERT INTO YJ_YW0000 (YJDJH0, YJFZH0, BRID00, ZYGHID, ZYHGHH, MZZYBZ, BRXM00, XB0000, CSRQ00, YEXM00, ZLXMID,
                           ZLXMJC, SL0000, ZXSL00, DW0000, YJKSBH, KDYS00, KDYSXM, KDKSBH, YSSZKS, KDRQ00, KDSJ00,
                           LRXM00, JZBZ00, BWMC00, BWBH00, BBID00, ZDID00, ZDMC00, XMZT00, YZCFID, YPNM00, DCBZ00,
                           CXDJH0, SFDJH0, ZJE000, BZ0000, SM0000, MC0000, BH0000, YJLRBZ)
    SELECT v_new, NULL, BRID00, ZYGHID, ZYHGHH, MZZYBZ, BRXM00, XB0000, CSRQ00, YEXM00, ZLXMID, ZLXMJC, ZXSL00, 0, DW0000,
           YJKSBH, KDYS00, KDYSXM, KDKSBH, YSSZKS, to_char(localtimestamp, 'YYYYMMDD'),
           to_char(localtimestamp, 'HH24:MI:SS'), COALESCE(left(v_name, 10), LRXM00), JZBZ00, BWMC00, BWBH00, BBID00,
           ZDID00, ZDMC00, '0', YZCFID, YPNM00, DCBZ00, v_no, 0,
           round(COALESCE(ZJE000, 0) * ZXSL00 / SL0000, 2), BZ0000, SM0000, MC0000, BH0000, YJLRBZ
      FROM YJ_YW0000 WHERE YJDJH0 = v_no;
    INSERT INTO YJ_YWMX00 (YJDJH0, ZLXMID, XMMC00, JGDW00, CKZ000, BZ0000, SL0000)
    SELECT v_new, ZLXMID, XMMC00, JGDW00, CKZ000, BZ0000, SL0000 FROM YJ_YWMX00 WHERE YJDJH0 = v_no ORDER BY ID0000;
END;
$$;
