-- SP_YS_CZJZCL(PID0000, PJZYS00, PJZKS00, POPFLAG, PCZY000, OUT PZXJG00, OUT PZXBZ00,
-- PCOMMIT, PGHHZCK): one step of a waiting-queue entry (SF_HZBR00) by the doctor PJZYS00.
--   1 应诊 accept    "0","2","4","6" (and "1" already his) → "1", taken by the doctor,
--                    YZRQ00/YZSJ00 stamped
--   2 过诊 pass      "0","2","4" → "2"; a department entry goes back to the department
--   3 诊结 finish    "0","1","2","4","6" → "3", ZJRQ00/ZJSJ00 stamped
--   4 叫诊 call      "0","2","4" → "4", JHCS00 + 1, JHRQ00/JHSJ00 stamped, the calling
--                    room PGHHZCK kept
--   5 续诊 continue  "3","6" → "0": the patient waits again, for the same doctor
--   6 等待 wait      "0","1","2","4" → "6"
-- Every step leaves the entry held by the acting doctor (JZYS00), except a pass of a
-- department entry; taking, passing, finishing and putting aside clear a pending recall
-- (BJBZ00). Repeating the step an entry already went through with the same doctor (an
-- accept of his taken entry, a second finish) changes nothing and succeeds.
--
-- A call with a calling room (PGHHZCK above 0, the department window) ignores PID0000 and
-- calls the next patient of the room's queue: the first entry of the department PJZKS00
-- still waiting today that is free (a department entry nobody holds) or the doctor's own,
-- in the department list's order (schedule group, doctor, schedule type, place). It
-- claims the row with SKIP LOCKED, so two workstations calling at the same moment never
-- call the same patient and never wait for each other.
--
-- Refusals are raised with the text to show: an entry another doctor holds, an entry
-- another workstation keeps locked for more than a second (an accept not yet committed
-- with its visit; a shorter hold is waited for and the step goes on the moment it ends), an entry gone or in a state the step does not take, a call with
-- nobody waiting. Never
-- commits: the caller commits when PCOMMIT is "Y" (the data module's component does).
-- PZXJG00 names the step done and PZXBZ00 is 1; no caller reads them.
CREATE OR REPLACE FUNCTION SP_YS_CZJZCL(
    PID0000 numeric, PJZYS00 integer, PJZKS00 integer, POPFLAG integer, PCZY000 integer,
    OUT PZXJG00 text, OUT PZXBZ00 integer, PCOMMIT text, PGHHZCK numeric)
LANGUAGE plpgsql AS $$
DECLARE
    e SF_HZBR00%ROWTYPE;
    v_today char(8) := to_char(localtimestamp, 'YYYYMMDD');
    v_now char(8) := to_char(localtimestamp, 'HH24:MI:SS');
    v_doctor numeric := COALESCE(PJZYS00, 0);
    v_room numeric := NULLIF(PGHHZCK, 0);
    v_step text;
    v_target char(1);
    v_from text;
    v_state text;
    v_wait text;
BEGIN
    IF POPFLAG IS NULL OR POPFLAG NOT BETWEEN 1 AND 6 THEN
        RAISE EXCEPTION '无效的候诊操作(%)！', COALESCE(POPFLAG::text, '空');
    END IF;
    v_step := (ARRAY['应诊', '过诊', '诊结', '叫诊', '续诊', '等待'])[POPFLAG];
    v_target := (ARRAY['1', '2', '3', '4', '0', '6'])[POPFLAG];
    v_from := (ARRAY['02461', '024', '01246', '024', '36', '0124'])[POPFLAG];

    -- Another workstation's step or claim holds the row for a moment (a room's call that
    -- looked at it keeps it locked until that call commits); one that holds it longer (an
    -- accept waiting for its visit) is not waited for beyond a second. The lock is waited
    -- for, not polled: the step goes on as soon as the other commits, and many stations
    -- after one head entry do not sleep in turns. The row is locked and written inside the
    -- one block, so by one subtransaction: a row locked by one subtransaction and written
    -- by another gets a MultiXact as its xmax, which every later reader of the
    -- department's queue must look up while the old version lasts.
    v_wait := current_setting('lock_timeout');
    IF NOT (POPFLAG = 4 AND v_room IS NOT NULL) THEN
        PERFORM set_config('lock_timeout',
                           CASE WHEN v_wait::interval > interval '0' AND v_wait::interval < interval '1 second'
                                THEN v_wait ELSE '1s' END, true);
    END IF;
    BEGIN
        IF POPFLAG = 4 AND v_room IS NOT NULL THEN
            -- A row another workstation is claiming is skipped; a row it claimed and
            -- committed meanwhile no longer qualifies. Only when the free ones ran out
            -- between the look and the claim is the look repeated.
            FOR look IN 1..3 LOOP
                SELECT h.* INTO e
                  FROM SF_HZBR00 h
                  LEFT JOIN SF_YSGHHB g ON g.GHHBID = h.YSPBID
                 WHERE h.JZKS00 = PJZKS00 AND h.HZRQ00 = v_today AND h.HZZT00 = '0' AND h.DLXH00 > 0
                   AND ((h.PBLX00 = '1' AND h.JZYS00 IN (0, v_doctor)) OR (h.PBLX00 <> '1' AND h.JZYS00 = v_doctor))
                 ORDER BY COALESCE(g.KSPBFZ, 0), h.JZYS00 DESC, h.PBLX00, h.DLXH00, h.ID0000
                 LIMIT 1
                   FOR UPDATE OF h SKIP LOCKED;
                EXIT WHEN FOUND;
                PERFORM 1
                   FROM SF_HZBR00 h
                  WHERE h.JZKS00 = PJZKS00 AND h.HZRQ00 = v_today AND h.HZZT00 = '0' AND h.DLXH00 > 0
                    AND ((h.PBLX00 = '1' AND h.JZYS00 IN (0, v_doctor)) OR (h.PBLX00 <> '1' AND h.JZYS00 = v_doctor));
                IF NOT FOUND THEN
                    RAISE EXCEPTION '当前没有候诊的病人！';
                END IF;
            END LOOP;
            IF e.ID0000 IS NULL THEN
                RAISE EXCEPTION '候诊病人正在被其他诊室叫诊，请稍后再叫！';
            END IF;
        ELSE
            SELECT * INTO e FROM SF_HZBR00 WHERE ID0000 = PID0000 FOR UPDATE;
            IF e.ID0000 IS NULL THEN
                RAISE EXCEPTION '候诊记录不存在，请刷新候诊列表！';
            END IF;
            IF e.JZYS00 <> 0 AND e.JZYS00 <> v_doctor THEN
                RAISE EXCEPTION '该病人已经在其他医生处就诊,请选择其他病人！';
            END IF;
            IF e.HZZT00 = v_target AND POPFLAG <> 4 AND e.JZYS00 = v_doctor THEN
                PERFORM set_config('lock_timeout', v_wait, true);
                PZXJG00 := v_step || '成功';
                PZXBZ00 := 1;
                RETURN;
            END IF;
            IF position(e.HZZT00 IN v_from) = 0 THEN
                v_state := CASE e.HZZT00 WHEN '0' THEN '候诊' WHEN '1' THEN '应诊' WHEN '2' THEN '过诊'
                                         WHEN '3' THEN '诊结' WHEN '4' THEN '叫诊' WHEN '6' THEN '等待'
                                         ELSE COALESCE(e.HZZT00, '未知') END;
                RAISE EXCEPTION '该病人已处于%状态，不能%！', v_state, v_step;
            END IF;
        END IF;
        UPDATE SF_HZBR00
           SET HZZT00 = v_target,
               JZYS00 = CASE WHEN POPFLAG = 2 AND PBLX00 = '1' THEN 0 ELSE v_doctor END,
               BJBZ00 = CASE WHEN POPFLAG IN (1, 2, 3, 6) THEN '0' ELSE BJBZ00 END,
               JHCS00 = CASE WHEN POPFLAG = 4 THEN JHCS00 + 1 ELSE JHCS00 END,
               JHRQ00 = CASE WHEN POPFLAG = 4 THEN v_today ELSE JHRQ00 END,
               JHSJ00 = CASE WHEN POPFLAG = 4 THEN v_now ELSE JHSJ00 END,
               GHHZCK = CASE WHEN POPFLAG IN (2, 4) AND v_room IS NOT NULL THEN v_room ELSE GHHZCK END,
               YZRQ00 = CASE WHEN POPFLAG = 1 THEN v_today ELSE YZRQ00 END,
               YZSJ00 = CASE WHEN POPFLAG = 1 THEN v_now ELSE YZSJ00 END,
               ZJRQ00 = CASE WHEN POPFLAG = 3 THEN v_today ELSE ZJRQ00 END,
               ZJSJ00 = CASE WHEN POPFLAG = 3 THEN v_now ELSE ZJSJ00 END,
               CZY000 = PCZY000
         WHERE ID0000 = e.ID0000;
    EXCEPTION WHEN lock_not_available THEN
        PERFORM set_config('lock_timeout', v_wait, true);
        RAISE EXCEPTION '该病人正在其他医生处处理，请稍后再试！';
    END;
    PERFORM set_config('lock_timeout', v_wait, true);
    PZXJG00 := v_step || '成功';
    PZXBZ00 := 1;
END
$$;
