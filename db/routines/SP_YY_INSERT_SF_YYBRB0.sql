-- SP_YY_INSERT_SF_YYBRB0(PYYID00, PGHHBID, PYYH000, PBRID00, PBRXM00, PBRDH00, PKMH000,
-- PICKH00, PYYLB00, PYYRQ00, PYYJSSJ, PYYZT00, PYYYGBH, PBZ0000, PCZYBM0, PCZBZ00,
-- PSFZH00, PCOMMIT, PYSPBID, PYYSD00, PSFZJ00): books the patient PBRID00 into the
-- period PYYSD00 ("HH:MM-HH:MM", as vw_ys_yymxxx lists it) of the schedule row PGHHBID:
-- one SF_YYBRB0 row with the id PYYID00, the next appointment number of the schedule
-- (PYYH000 is ignored), the department of the schedule, and the schedule's appointment
-- count GHYYHS raised by one.
-- Refused with the text to show: no patient, a schedule row that is gone or stopped, a
-- day that is not the schedule's, a period the schedule does not offer (any more), the
-- patient already booked on the schedule (registered or confirmed), and a period without
-- places left — unless it is the schedule's last period and PSFZJ00 is "Y" (an extra
-- booking, marked SFZJ00 "Y"), which the schedule's bar SFJZJH "1" refuses in turn.
-- Bookings of one schedule run one after the other (the schedule row is locked), so the
-- places counted are the places left. Never commits: the caller commits (PCOMMIT "Y").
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
    SELECT COALESCE(max(YYH000), 0) + 1 INTO v_no FROM SF_YYBRB0 WHERE GHHBID = PGHHBID;
    INSERT INTO SF_YYBRB0 (YYID00, GHHBID, YYH000, BRID00, BRXM00, BRDH00, KMH000, ICKH00, SFZH00, YYLB00,
                           YYRQ00, YYJSSJ, YYSD00, YYZT00, YYKSBH, YYYGBH, YSPBID, SFZJ00, BZ0000, CZYBM0,
                           CZBZ00, CZRQ00, CZSJ00)
    VALUES (PYYID00, PGHHBID, v_no, PBRID00, PBRXM00, PBRDH00, PKMH000, PICKH00, PSFZH00, PYYLB00,
            PYYRQ00, PYYJSSJ, PYYSD00, COALESCE(PYYZT00, '0'), g.GHKSBH, COALESCE(PYYYGBH, g.GHYSBH),
            NULLIF(PYSPBID, 0), v_extra, PBZ0000, PCZYBM0, PCZBZ00,
            to_char(localtimestamp, 'YYYYMMDD'), to_char(localtimestamp, 'HH24:MI:SS'));
    UPDATE SF_YSGHHB SET GHYYHS = COALESCE(GHYYHS, 0) + 1 WHERE GHHBID = PGHHBID;
END
$$;
