-- SP_YY_INSERT_SF_YYBRB0(PYYID00, PGHHBID, PYYH000, PBRID00, PBRXM00, PBRDH00, PKMH000,
-- PICKH00, PYYLB00, PYYRQ00, PYYJSSJ, PYYZT00, PYYYGBH, PBZ0000, PCZYBM0, PCZBZ00,
-- PSFZH00, PCOMMIT, PYSPBID, PYYSD00, PSFZJ00): the doctor's booking of the patient
-- PBRID00 into the period PYYSD00 ("HH:MM-HH:MM", as vw_ys_yymxxx lists it) of the
-- schedule row PGHHBID: one SF_YYBRB0 row with the id PYYID00 (PYYH000 is ignored) and
-- the schedule's department, doctor and registration category, registered now (DJRQ00/
-- DJSJ00), the same whole row the appointment desk writes, so the desk lists it by its
-- registration day and changes it as its own; and the schedule's appointment count
-- GHYYHS raised by one.
-- Its number: on a schedule with numbered slots (YS_HBHZXH) the lowest free slot that
-- starts in the period, taken for the patient as the appointment desk takes it, so the
-- desk and the doctor never give one number twice; an extra booking, or a schedule
-- without slots, takes the number after every slot and every appointment of the schedule.
-- Refused with the text to show: no patient, a schedule row that is gone or stopped, a
-- day that is not the schedule's, a period the schedule does not offer (any more), the
-- patient already booked on the schedule (registered or confirmed), and a period without
-- places left — unless it is the schedule's last period and PSFZJ00 is "Y" (an extra
-- booking, marked SFZJ00 "Y"), which the schedule's bar SFJZJH "1" refuses in turn.
-- Bookings of one schedule, the desk's too, run one after the other (the schedule row is
-- locked), so the places counted are the places left. Never commits: the caller commits
-- (PCOMMIT "Y").
CREATE OR REPLACE FUNCTION SP_YY_INSERT_SF_YYBRB0(
    PYYID00 numeric, PGHHBID numeric, PYYH000 numeric, PBRID00 numeric, PBRXM00 text, PBRDH00 text,
    PKMH000 text, PICKH00 text, PYYLB00 text, PYYRQ00 text, PYYJSSJ text, PYYZT00 text,
    PYYYGBH numeric, PBZ0000 text, PCZYBM0 numeric, PCZBZ00 text, PSFZH00 text, PCOMMIT text,
    PYSPBID numeric, PYYSD00 text, PSFZJ00 text) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    g SF_YSGHHB%ROWTYPE;
    p record;
    v_extra char(1) := 'N';
    v_no numeric;
    v_now timestamp := localtimestamp;
BEGIN
    IF PBRID00 IS NULL THEN
        RAISE EXCEPTION '没有指定病人，无法预约登记！';
    END IF;
    SELECT * INTO g FROM SF_YSGHHB WHERE GHHBID = PGHHBID FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION '预约的排班不存在，请重新选择！';
    END IF;
    IF COALESCE(g.TZBZ00, '0') = '1' THEN
        RAISE EXCEPTION '医生该排班已停诊，不能预约！';
    END IF;
    IF PYYRQ00 IS DISTINCT FROM g.GHMZSJ THEN
        RAISE EXCEPTION '预约日期与排班日期不一致，请重新选择！';
    END IF;
    SELECT * INTO p FROM vw_ys_yymxxx WHERE ghhbid = PGHHBID AND hzsj00 = PYYSD00;
    IF NOT FOUND THEN
        RAISE EXCEPTION '预约时段%已不能预约，请重新选择！', COALESCE(PYYSD00, '');
    END IF;
    IF EXISTS (SELECT 1 FROM SF_YYBRB0 WHERE GHHBID = PGHHBID AND BRID00 = PBRID00 AND YYZT00 IN ('0', '1')) THEN
        RAISE EXCEPTION '该病人已预约该排班，不能重复预约！';
    END IF;
    IF p.SYSL00 <= 0 THEN
        IF COALESCE(PSFZJ00, 'N') = 'Y' AND p.hzdxh0 = p.hzdnum THEN
            IF COALESCE(g.SFJZJH, '0') = '1' THEN
                RAISE EXCEPTION '该排班已禁止预约加号！';
            END IF;
            v_extra := 'Y';
        ELSE
            RAISE EXCEPTION '时段%没有剩余号了，请您重新选择!', PYYSD00;
        END IF;
    END IF;
    -- The schedule row is locked: no other booking takes a slot meanwhile.
    -- A slot whose number a live appointment already holds (an extra booking made before
    -- the slot was added to the schedule) is not free.
    SELECT h.HZXH00 INTO v_no FROM YS_HBHZXH h
     WHERE h.GHHBID = PGHHBID AND h.BRID00 IS NULL AND h.YYBZ00 <> '6'
       AND h.HZQSSJ >= left(PYYSD00, 5) AND h.HZQSSJ < substr(PYYSD00, 7, 5)
       AND NOT EXISTS (SELECT 1 FROM SF_YYBRB0 y WHERE y.GHHBID = PGHHBID AND y.YYH000 = h.HZXH00
                                                   AND y.YYZT00 IN ('0', '1'))
     ORDER BY h.HZXH00 LIMIT 1;
    IF v_no IS NULL THEN
        SELECT greatest(COALESCE((SELECT max(HZXH00) FROM YS_HBHZXH WHERE GHHBID = PGHHBID), 0),
                        COALESCE((SELECT max(YYH000) FROM SF_YYBRB0 WHERE GHHBID = PGHHBID), 0)) + 1
          INTO v_no;
    ELSE
        UPDATE YS_HBHZXH SET BRID00 = PBRID00, BRXM00 = PBRXM00 WHERE GHHBID = PGHHBID AND HZXH00 = v_no;
    END IF;
    INSERT INTO SF_YYBRB0 (YYID00, GHHBID, YYH000, BRID00, BRXM00, BRDH00, KMH000, ICKH00, SFZH00, YYLB00,
                           YYRQ00, YYJSSJ, YYSD00, YYZT00, YYKSBH, YYYGBH, YYYSBH, GHLB00, YSPBID, SFZJ00,
                           BZ0000, CZYBM0, CZBZ00, HZDYCS, CZRQ00, CZSJ00, DJRQ00, DJSJ00)
    VALUES (PYYID00, PGHHBID, v_no, PBRID00, PBRXM00, PBRDH00, PKMH000, PICKH00, PSFZH00, PYYLB00,
            PYYRQ00, PYYJSSJ, PYYSD00, COALESCE(PYYZT00, '0'), g.GHKSBH, COALESCE(PYYYGBH, g.GHYSBH),
            g.GHYSBH, g.GHLBBH, NULLIF(PYSPBID, 0), v_extra, PBZ0000, PCZYBM0, PCZBZ00, 0,
            to_char(v_now, 'YYYYMMDD'), to_char(v_now, 'HH24:MI:SS'),
            to_char(v_now, 'YYYYMMDD'), to_char(v_now, 'HH24:MI:SS'));
    UPDATE SF_YSGHHB SET GHYYHS = COALESCE(GHYYHS, 0) + 1 WHERE GHHBID = PGHHBID;
END
$$;

-- SP_YY_INSERT_SF_YYBRB0(PYYID00, PGHHBID, PYYH000, PBRID00, PBRXM00, PBRDH00, PKMH000,
-- PICKH00, PYYLB00, PYYRQ00, PYYJSSJ, PYYZT00, PYYYGBH, PBZ0000, PCZYBM0, PCZBZ00
-- [, PSFZH00, PSFCZ00, PSFSH00, PSFSQZZ]): the appointment desk's numbered slots
-- (YS_HBHZXH) by the operation PCZBZ00:
-- "1" books the slot PYYH000 of the schedule row PGHHBID: one SF_YYBRB0 row with the id
--     PYYID00, the schedule's department, doctor and category, registered now; the slot
--     taken for the patient (BRID00, BRXM00) and the schedule's count GHYYHS raised.
-- "2" moves the booked (state "0") appointment PYYID00 to the slot PYYH000 of PGHHBID at
--     PYYRQ00/PYYJSSJ with the remark, ID number and flags given: its old slot is freed
--     unless it is the same one.
-- "3" cancels the appointment PYYID00 (registered or confirmed): state PYYZT00 ("2"), the
--     cancellation's day, time and employee PYYYGBH written, its slot freed and GHYYHS
--     lowered.
-- A patient id of 0 (or none) books by name: the appointment keeps no patient id and its
-- slot is held by 0 and the name PBRXM00, which must not be empty; such an appointment can
-- be moved and cancelled like any other.
-- Refused with the text to show: neither a patient nor a name, a schedule row that is gone
-- or stopped, a day that is not the schedule's, a slot the schedule does not have or never
-- offers (kind "6"), a slot another appointment holds, the patient already booked on the
-- schedule, an appointment that is gone or no longer in a state the operation takes. The
-- schedule row (both rows of a move to another schedule) is locked before anything is
-- looked at, as the doctor's booking locks it, so of two desks booking the same slot at
-- once the second waits and is then refused; a unique index refuses a second live
-- appointment of one number in any case. Never commits.
CREATE OR REPLACE FUNCTION SP_YY_INSERT_SF_YYBRB0(
    PYYID00 numeric, PGHHBID numeric, PYYH000 numeric, PBRID00 numeric, PBRXM00 text, PBRDH00 text,
    PKMH000 text, PICKH00 text, PYYLB00 text, PYYRQ00 text, PYYJSSJ text, PYYZT00 text,
    PYYYGBH numeric, PBZ0000 text, PCZYBM0 numeric, PCZBZ00 text, PSFZH00 text DEFAULT NULL,
    PSFCZ00 text DEFAULT NULL, PSFSH00 text DEFAULT NULL, PSFSQZZ text DEFAULT NULL) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    g SF_YSGHHB%ROWTYPE;
    s YS_HBHZXH%ROWTYPE;
    a SF_YYBRB0%ROWTYPE;
    v_now timestamp := localtimestamp;
    v_patient numeric := CASE WHEN PBRID00 > 0 THEN PBRID00 END;
BEGIN
    IF PCZBZ00 = '3' THEN
        SELECT * INTO a FROM SF_YYBRB0 WHERE YYID00 = PYYID00 FOR UPDATE;
        IF NOT FOUND THEN
            RAISE EXCEPTION '该预约不存在！';
        END IF;
        IF a.YYZT00 NOT IN ('0', '1') THEN
            RAISE EXCEPTION '该预约已经取消或已就诊，不能取消！';
        END IF;
        UPDATE SF_YYBRB0 SET YYZT00 = COALESCE(PYYZT00, '2'), QXRQ00 = to_char(v_now, 'YYYYMMDD'),
               QXSJ00 = to_char(v_now, 'HH24:MI:SS'), QXRYBH = PYYYGBH
         WHERE YYID00 = PYYID00;
        UPDATE YS_HBHZXH SET BRID00 = NULL, BRXM00 = NULL
         WHERE GHHBID = a.GHHBID AND HZXH00 = a.YYH000 AND BRID00 = COALESCE(a.BRID00, 0);
        UPDATE SF_YSGHHB SET GHYYHS = greatest(COALESCE(GHYYHS, 0) - 1, 0) WHERE GHHBID = a.GHHBID;
        RETURN;
    END IF;
    IF COALESCE(PCZBZ00, '') NOT IN ('1', '2') THEN
        RAISE EXCEPTION '不支持的预约操作：%', COALESCE(PCZBZ00, '');
    END IF;
    IF v_patient IS NULL AND trim(COALESCE(PBRXM00, '')) = '' THEN
        RAISE EXCEPTION '没有指定病人，无法预约登记！';
    END IF;
    IF PCZBZ00 = '2' THEN
        SELECT * INTO a FROM SF_YYBRB0 WHERE YYID00 = PYYID00 FOR UPDATE;
        IF NOT FOUND THEN
            RAISE EXCEPTION '该预约不存在！';
        END IF;
        IF a.YYZT00 <> '0' THEN
            RAISE EXCEPTION '该预约已不是登记状态，不能变更！';
        END IF;
        -- Both schedules of a move, in one order, so two opposite moves never wait on each other.
        PERFORM 1 FROM SF_YSGHHB WHERE GHHBID IN (a.GHHBID, PGHHBID) ORDER BY GHHBID FOR UPDATE;
    END IF;
    SELECT * INTO g FROM SF_YSGHHB WHERE GHHBID = PGHHBID FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION '预约的排班不存在，请重新选择！';
    END IF;
    IF COALESCE(g.TZBZ00, '0') = '1' THEN
        RAISE EXCEPTION '医生该排班已停诊，不能预约！';
    END IF;
    IF PYYRQ00 IS DISTINCT FROM g.GHMZSJ THEN
        RAISE EXCEPTION '预约日期与排班日期不一致，请重新选择！';
    END IF;
    SELECT * INTO s FROM YS_HBHZXH WHERE GHHBID = PGHHBID AND HZXH00 = PYYH000 FOR UPDATE;
    IF NOT FOUND OR s.YYBZ00 = '6' THEN
        RAISE EXCEPTION '该排班没有%号，请重新选择！', COALESCE(PYYH000::text, '');
    END IF;
    -- A change may keep its own slot.
    IF (s.BRID00 IS NOT NULL AND NOT (PCZBZ00 = '2' AND a.GHHBID = PGHHBID AND a.YYH000 = PYYH000
                                      AND s.BRID00 = COALESCE(a.BRID00, 0)))
       OR EXISTS (SELECT 1 FROM SF_YYBRB0 WHERE GHHBID = PGHHBID AND YYH000 = PYYH000 AND YYZT00 IN ('0', '1')
                     AND YYID00 <> PYYID00) THEN
        RAISE EXCEPTION '%号已经被预约，请重新选择！', PYYH000;
    END IF;
    IF v_patient IS NOT NULL
       AND EXISTS (SELECT 1 FROM SF_YYBRB0 WHERE GHHBID = PGHHBID AND BRID00 = v_patient AND YYZT00 IN ('0', '1')
                      AND YYID00 <> PYYID00) THEN
        RAISE EXCEPTION '该病人已预约该排班，不能重复预约！';
    END IF;
    IF PCZBZ00 = '2' THEN
        IF a.GHHBID <> PGHHBID OR a.YYH000 IS DISTINCT FROM PYYH000 THEN
            UPDATE YS_HBHZXH SET BRID00 = NULL, BRXM00 = NULL
             WHERE GHHBID = a.GHHBID AND HZXH00 = a.YYH000 AND BRID00 = COALESCE(a.BRID00, 0);
            IF a.GHHBID <> PGHHBID THEN
                UPDATE SF_YSGHHB SET GHYYHS = greatest(COALESCE(GHYYHS, 0) - 1, 0) WHERE GHHBID = a.GHHBID;
                UPDATE SF_YSGHHB SET GHYYHS = COALESCE(GHYYHS, 0) + 1 WHERE GHHBID = PGHHBID;
            END IF;
        END IF;
        UPDATE SF_YYBRB0 SET GHHBID = PGHHBID, YYH000 = PYYH000, YYRQ00 = PYYRQ00, YYJSSJ = PYYJSSJ,
               YYKSBH = g.GHKSBH, YYYSBH = g.GHYSBH, GHLB00 = g.GHLBBH, BZ0000 = PBZ0000,
               SFZH00 = PSFZH00, BRDH00 = PBRDH00, YYZT00 = COALESCE(PYYZT00, a.YYZT00),
               SFCZ00 = COALESCE(PSFCZ00, '0'), SFSH00 = COALESCE(PSFSH00, '0'), SFSQZZ = COALESCE(PSFSQZZ, '0'),
               CZYBM0 = PCZYBM0, CZBZ00 = PCZBZ00, CZRQ00 = to_char(v_now, 'YYYYMMDD'),
               CZSJ00 = to_char(v_now, 'HH24:MI:SS')
         WHERE YYID00 = PYYID00;
    ELSE
        INSERT INTO SF_YYBRB0 (YYID00, GHHBID, YYH000, BRID00, BRXM00, BRDH00, KMH000, ICKH00, SFZH00, YYLB00,
                               YYRQ00, YYJSSJ, YYZT00, YYKSBH, YYYGBH, YYYSBH, GHLB00, BZ0000, CZYBM0, CZBZ00,
                               SFCZ00, SFSH00, SFSQZZ, HZDYCS, CZRQ00, CZSJ00, DJRQ00, DJSJ00)
        VALUES (PYYID00, PGHHBID, PYYH000, v_patient, PBRXM00, PBRDH00, PKMH000, PICKH00, PSFZH00, PYYLB00,
                PYYRQ00, PYYJSSJ, COALESCE(PYYZT00, '0'), g.GHKSBH, PYYYGBH, g.GHYSBH, g.GHLBBH, PBZ0000, PCZYBM0,
                PCZBZ00, COALESCE(PSFCZ00, '0'), COALESCE(PSFSH00, '0'), COALESCE(PSFSQZZ, '0'), 0,
                to_char(v_now, 'YYYYMMDD'), to_char(v_now, 'HH24:MI:SS'),
                to_char(v_now, 'YYYYMMDD'), to_char(v_now, 'HH24:MI:SS'));
        UPDATE SF_YSGHHB SET GHYYHS = COALESCE(GHYYHS, 0) + 1 WHERE GHHBID = PGHHBID;
    END IF;
    UPDATE YS_HBHZXH SET BRID00 = COALESCE(v_patient, 0), BRXM00 = PBRXM00
     WHERE GHHBID = PGHHBID AND HZXH00 = PYYH000;
END
$$;
