-- SP_YS_YYBRYH(ad_ID0000): delays the waiting-queue entry ad_ID0000 in its doctor's
-- personal queue: it goes behind the next three patients of that queue still waiting
-- ("0"), or behind the last of them when fewer wait after it; with nobody waiting after
-- it nothing changes. The entries it passes close up (DLXH00 of the department's main
-- queue). An entry without a place in the main queue is refused. Runs after any other
-- move of the department's queue (the advisory lock of SP_YS_HZDLWH). Never commits: the
-- workstation commits after the call.
CREATE OR REPLACE FUNCTION SP_YS_YYBRYH(ad_ID0000 numeric) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    s SF_HZBR00%ROWTYPE;
    v_to numeric;
BEGIN
    SELECT * INTO s FROM SF_HZBR00 WHERE ID0000 = ad_ID0000;
    IF NOT FOUND THEN
        RAISE EXCEPTION '候诊记录不存在，请刷新候诊列表！';
    END IF;
    PERFORM pg_advisory_xact_lock(hashtext('SF_HZBR00.DLXH00'), hashtext(s.JZKS00::text || '/' || s.HZRQ00));
    SELECT * INTO s FROM SF_HZBR00 WHERE ID0000 = ad_ID0000;
    IF COALESCE(s.DLXH00, 0) <= 0 THEN
        RAISE EXCEPTION '该病人还没有排入候诊队列，不能延后！';
    END IF;
    SELECT max(DLXH00) INTO v_to
      FROM (SELECT DLXH00
              FROM SF_HZBR00
             WHERE JZKS00 = s.JZKS00 AND HZRQ00 = s.HZRQ00 AND HZZT00 = '0' AND DLXH00 > s.DLXH00
               AND PBLX00 = s.PBLX00 AND JZYS00 = s.JZYS00
             ORDER BY DLXH00
             LIMIT 3) nxt;
    IF v_to IS NULL THEN
        RETURN;
    END IF;
    UPDATE SF_HZBR00 SET DLXH00 = DLXH00 - 1
     WHERE JZKS00 = s.JZKS00 AND HZRQ00 = s.HZRQ00 AND DLXH00 > s.DLXH00 AND DLXH00 <= v_to;
    UPDATE SF_HZBR00 SET DLXH00 = v_to WHERE ID0000 = s.ID0000;
END
$$;
