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
-- call the same patient and never wait for each other; a row it looked at and does not
-- take (called by another meanwhile) is not kept locked, so the doctor who called it
-- accepts it without waiting for this call's commit. It reads a handful of rows however
-- long the queue is (the index SF_HZBR00_JZYS00).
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
    v_whos numeric[];
    v_who numeric;
    v_ys numeric[];
    v_y numeric;
    v_null boolean;
    v_grp numeric;
    v_gys numeric[];
    v_gnull boolean;
    v_seen boolean;
    v_taken boolean := false;
    v_id numeric;
    v_cands refcursor;
BEGIN
    IF POPFLAG IS NULL OR POPFLAG NOT BETWEEN 1 AND 6 THEN
        RAISE EXCEPTION '无效的候诊操作(%)！', COALESCE(POPFLAG::text, '空');
    END IF;
    v_step := (ARRAY['应诊', '过诊', '诊结', '叫诊', '续诊', '等待'])[POPFLAG];
    v_target := (ARRAY['1', '2', '3', '4', '0', '6'])[POPFLAG];
    v_from := (ARRAY['02461', '024', '01246', '024', '36', '0124'])[POPFLAG];

    -- Another workstation's step or claim holds the row for a moment (a room's call that
    -- took it, until that call commits); one that holds it longer (an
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
            -- The room's next patient in the department list's order: schedule group, the
            -- doctor's own entries before the free ones (JZYS00 descending), schedule type,
            -- place, id. The schedule groups of the waiting entries are few: the schedule
            -- rows (YSPBID) they come from are found by skipping through the queue's call
            -- index, then each group's entries of the doctor and the free ones are walked
            -- in that index's order, so a call reads a handful of rows however long the
            -- queue is.
            v_whos := CASE WHEN v_doctor > 0 THEN ARRAY[v_doctor, 0::numeric]
                           WHEN v_doctor < 0 THEN ARRAY[0::numeric, v_doctor] ELSE ARRAY[0::numeric] END;
            FOR look IN 1..3 LOOP
                v_ys := ARRAY[]::numeric[];
                -- Entries without a schedule row are looked for in group 0 whether there
                -- are any or not: asking first would walk the same entries twice.
                v_null := true;
                FOREACH v_who IN ARRAY v_whos LOOP
                    v_y := NULL;
                    LOOP
                        IF v_y IS NULL THEN
                            SELECT h.YSPBID INTO v_y FROM SF_HZBR00 h
                             WHERE h.JZKS00 = PJZKS00 AND h.HZRQ00 = v_today AND h.HZZT00 = '0' AND h.JZYS00 = v_who
                               AND h.YSPBID IS NOT NULL
                             ORDER BY h.YSPBID LIMIT 1;
                        ELSE
                            SELECT h.YSPBID INTO v_y FROM SF_HZBR00 h
                             WHERE h.JZKS00 = PJZKS00 AND h.HZRQ00 = v_today AND h.HZZT00 = '0' AND h.JZYS00 = v_who
                               AND h.YSPBID > v_y
                             ORDER BY h.YSPBID LIMIT 1;
                        END IF;
                        EXIT WHEN NOT FOUND;
                        v_ys := v_ys || v_y;
                    END LOOP;
                END LOOP;
                v_seen := false;
                -- The variables are read by sub-selects: a plan that saw their values would
                -- look cheaper than the general one at every call and be made again each
                -- time; this way the server process keeps one plan.
                <<groups>>
                FOR v_grp, v_gys, v_gnull IN
                    SELECT s.grp, array_agg(DISTINCT s.y) FILTER (WHERE s.y IS NOT NULL), bool_or(s.y IS NULL)
                      FROM (SELECT y.y, COALESCE(g.KSPBFZ, 0) grp
                              FROM unnest((SELECT v_ys)) y(y) LEFT JOIN SF_YSGHHB g ON g.GHHBID = y.y
                            UNION ALL
                            SELECT NULL, 0 WHERE (SELECT v_null)) s
                     GROUP BY s.grp ORDER BY s.grp
                LOOP
                    FOREACH v_who IN ARRAY v_whos LOOP
                        -- One schedule row (or none) is read in the index's order; the rare
                        -- group of several is sorted.
                        IF v_gys IS NULL THEN
                            OPEN v_cands FOR
                                SELECT h.ID0000 FROM SF_HZBR00 h
                                 WHERE h.JZKS00 = PJZKS00 AND h.HZRQ00 = v_today AND h.HZZT00 = '0'
                                   AND h.JZYS00 = v_who AND h.YSPBID IS NULL AND h.DLXH00 > 0
                                   AND (h.PBLX00 = '1' OR h.JZYS00 = v_doctor)
                                 ORDER BY h.YSPBID, h.PBLX00, h.DLXH00, h.ID0000;
                        ELSIF cardinality(v_gys) = 1 AND NOT v_gnull THEN
                            OPEN v_cands FOR
                                SELECT h.ID0000 FROM SF_HZBR00 h
                                 WHERE h.JZKS00 = PJZKS00 AND h.HZRQ00 = v_today AND h.HZZT00 = '0'
                                   AND h.JZYS00 = v_who AND h.YSPBID = v_gys[1] AND h.DLXH00 > 0
                                   AND (h.PBLX00 = '1' OR h.JZYS00 = v_doctor)
                                 ORDER BY h.YSPBID, h.PBLX00, h.DLXH00, h.ID0000;
                        ELSE
                            OPEN v_cands FOR
                                SELECT h.ID0000 FROM SF_HZBR00 h
                                 WHERE h.JZKS00 = PJZKS00 AND h.HZRQ00 = v_today AND h.HZZT00 = '0'
                                   AND h.JZYS00 = v_who AND h.DLXH00 > 0
                                   AND (h.YSPBID = ANY (v_gys) OR (v_gnull AND h.YSPBID IS NULL))
                                   AND (h.PBLX00 = '1' OR h.JZYS00 = v_doctor)
                                 ORDER BY h.PBLX00, h.DLXH00, h.ID0000;
                        END IF;
                        LOOP
                            FETCH v_cands INTO v_id;
                            EXIT WHEN NOT FOUND;
                            v_seen := true;
                            -- A row another workstation is claiming is skipped. One claimed and
                            -- committed meanwhile no longer qualifies: its lock, taken on its
                            -- latest version, is let go at once (the block is undone), so the
                            -- doctor who called it never waits for this call to end.
                            BEGIN
                                SELECT * INTO e FROM SF_HZBR00 WHERE ID0000 = v_id FOR UPDATE SKIP LOCKED;
                                IF FOUND AND e.JZKS00 = PJZKS00 AND e.HZRQ00 = v_today AND e.HZZT00 = '0'
                                   AND e.DLXH00 > 0
                                   AND ((e.PBLX00 = '1' AND e.JZYS00 IN (0, v_doctor))
                                        OR (e.PBLX00 <> '1' AND e.JZYS00 = v_doctor)) THEN
                                    -- Written in the block that locked it: one subtransaction,
                                    -- no MultiXact.
                                    UPDATE SF_HZBR00
                                       SET HZZT00 = v_target, JZYS00 = v_doctor, JHCS00 = JHCS00 + 1,
                                           JHRQ00 = v_today, JHSJ00 = v_now, GHHZCK = v_room, CZY000 = PCZY000
                                     WHERE ID0000 = e.ID0000;
                                    v_taken := true;
                                ELSIF FOUND THEN
                                    RAISE EXCEPTION USING ERRCODE = 'YS001';
                                END IF;
                            EXCEPTION WHEN SQLSTATE 'YS001' THEN
                                NULL;
                            END;
                            EXIT WHEN v_taken;
                        END LOOP;
                        CLOSE v_cands;
                        EXIT groups WHEN v_taken;
                    END LOOP;
                END LOOP;
                EXIT WHEN v_taken;
                IF NOT v_seen THEN
                    RAISE EXCEPTION '当前没有候诊的病人！';
                END IF;
            END LOOP;
            IF NOT v_taken THEN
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
        IF NOT v_taken THEN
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
        END IF;
    EXCEPTION WHEN lock_not_available THEN
        PERFORM set_config('lock_timeout', v_wait, true);
        RAISE EXCEPTION '该病人正在其他医生处处理，请稍后再试！';
    END;
    PERFORM set_config('lock_timeout', v_wait, true);
    PZXJG00 := v_step || '成功';
    PZXBZ00 := 1;
END
$$;
