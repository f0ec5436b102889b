-- SP_YS_HZDLWH(PSOID00, PDEID00, PCZY000, OUT PZXJG00, OUT PZXBZ00, PCOMMIT): moves the
-- waiting-queue entry PSOID00 to the place of the entry PDEID00 in the department's main
-- queue of the day (DLXH00). Moved up it goes before that entry, moved down after it; the
-- entries in between close up. A special entry not placed yet (DLXH00 null or 0) goes
-- before the target and everything from there moves down one place. Without a target
-- (PDEID00 0) a special entry goes before the first patient still waiting ("0") of its
-- own queue (the doctor's, or the department's for a department entry), or to the end
-- when nobody waits: the special categories are the patients to see first.
-- Both entries must be of one department and day. Moves of one department's queue run
-- one after the other (a transaction-scoped advisory lock), so places never collide.
-- Never commits: the caller commits when PCOMMIT is "Y". PZXJG00/PZXBZ00 are not read.
CREATE OR REPLACE FUNCTION SP_YS_HZDLWH(
    PSOID00 numeric, PDEID00 numeric, PCZY000 numeric, OUT PZXJG00 text, OUT PZXBZ00 numeric,
    PCOMMIT text)
LANGUAGE plpgsql AS $$
DECLARE
    s SF_HZBR00%ROWTYPE;
    d SF_HZBR00%ROWTYPE;
    v_from numeric;
    v_to numeric;
BEGIN
    SELECT * INTO s FROM SF_HZBR00 WHERE ID0000 = PSOID00;
    IF NOT FOUND THEN
        RAISE EXCEPTION '候诊记录不存在，请刷新候诊列表！';
    END IF;
    PERFORM pg_advisory_xact_lock(hashtext('SF_HZBR00.DLXH00'), hashtext(s.JZKS00::text || '/' || s.HZRQ00));
    -- Places read after the lock: an earlier move may have changed them.
    SELECT * INTO s FROM SF_HZBR00 WHERE ID0000 = PSOID00;
    v_from := NULLIF(s.DLXH00, 0);

    IF COALESCE(PDEID00, 0) <> 0 THEN
        SELECT * INTO d FROM SF_HZBR00 WHERE ID0000 = PDEID00;
        IF NOT FOUND THEN
            RAISE EXCEPTION '候诊记录不存在，请刷新候诊列表！';
        END IF;
        IF d.JZKS00 <> s.JZKS00 OR d.HZRQ00 <> s.HZRQ00 THEN
            RAISE EXCEPTION '只能在同一候诊队列中调整顺序！';
        END IF;
        IF COALESCE(d.DLXH00, 0) <= 0 THEN
            RAISE EXCEPTION '目标病人还没有排入候诊队列！';
        END IF;
        v_to := d.DLXH00;
    ELSE
        SELECT min(DLXH00) INTO v_to
          FROM SF_HZBR00
         WHERE JZKS00 = s.JZKS00 AND HZRQ00 = s.HZRQ00 AND DLXH00 > 0 AND HZZT00 = '0'
           AND ID0000 <> s.ID0000 AND PBLX00 = s.PBLX00
           AND (s.PBLX00 = '1' OR JZYS00 = s.JZYS00);
        IF v_to IS NULL THEN
            SELECT COALESCE(max(DLXH00), 0) + 1 INTO v_to
              FROM SF_HZBR00
             WHERE JZKS00 = s.JZKS00 AND HZRQ00 = s.HZRQ00 AND DLXH00 > 0 AND ID0000 <> s.ID0000;
        END IF;
    END IF;

    IF v_from IS NULL THEN
        UPDATE SF_HZBR00 SET DLXH00 = DLXH00 + 1
         WHERE JZKS00 = s.JZKS00 AND HZRQ00 = s.HZRQ00 AND DLXH00 >= v_to AND ID0000 <> s.ID0000;
    ELSIF v_from > v_to THEN
        UPDATE SF_HZBR00 SET DLXH00 = DLXH00 + 1
         WHERE JZKS00 = s.JZKS00 AND HZRQ00 = s.HZRQ00 AND DLXH00 >= v_to AND DLXH00 < v_from;
    ELSIF v_from < v_to THEN
        UPDATE SF_HZBR00 SET DLXH00 = DLXH00 - 1
         WHERE JZKS00 = s.JZKS00 AND HZRQ00 = s.HZRQ00 AND DLXH00 > v_from AND DLXH00 <= v_to;
    END IF;
    UPDATE SF_HZBR00 SET DLXH00 = v_to, CZY000 = PCZY000 WHERE ID0000 = s.ID0000;
    PZXJG00 := '调整成功';
    PZXBZ00 := 1;
END
$$;
