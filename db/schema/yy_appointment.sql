-- The appointment desk's numbered slots and what the desk reads of schedules, doctors and
-- appointments. Loaded after sf.sql: the columns below extend its schedule and
-- appointment tables.

-- What a schedule row says about its numbered slots: PJZZSJ the average minutes per
-- patient, HZQSXH the first slot number, KYZXXH the schedule's current number, DHYYMX the
-- comma-separated slot numbers open to phone appointments, WLYYS0/WLYYMX the count and list
-- of the numbers kept for web appointments, DHYY02 above 0 when the web booking page may
-- book the schedule.
ALTER TABLE SF_YSGHHB
    ADD COLUMN PJZZSJ numeric(4),
    ADD COLUMN HZQSXH numeric(6) DEFAULT 1,
    ADD COLUMN KYZXXH numeric(6) DEFAULT 0,
    ADD COLUMN DHYYMX varchar(400),
    ADD COLUMN WLYYS0 numeric(6) DEFAULT 0,
    ADD COLUMN WLYYMX varchar(400),
    ADD COLUMN DHYY02 numeric(6) DEFAULT 0;

-- What an appointment of a numbered slot carries beyond the doctor's own bookings:
-- YYYSBH the schedule's doctor, GHLB00 its registration category, the visit flags
-- SFCZ00 (follow-up), SFSH00 (after an operation), SFSQZZ (community referral), "1"/"0",
-- HZDYCS, how often the appointment receipt was printed; DJRQ00/DJSJ00 when it was
-- registered, QXRQ00/QXSJ00/QXRYBH when and by whom it was cancelled; SFYD00 (from another
-- region) and SFHF00 (a return visit) "1"/"0"; WLYYMC the web booking vendor; DJH000 the
-- vendor's document number.
ALTER TABLE SF_YYBRB0
    ADD COLUMN YYYSBH numeric(8),
    ADD COLUMN GHLB00 numeric(8),
    ADD COLUMN SFCZ00 char(1) DEFAULT '0',
    ADD COLUMN SFSH00 char(1) DEFAULT '0',
    ADD COLUMN SFSQZZ char(1) DEFAULT '0',
    ADD COLUMN HZDYCS numeric(4) DEFAULT 0,
    ADD COLUMN DJRQ00 char(8),
    ADD COLUMN DJSJ00 char(8),
    ADD COLUMN QXRQ00 char(8),
    ADD COLUMN QXSJ00 char(8),
    ADD COLUMN QXRYBH numeric(8),
    ADD COLUMN SFYD00 char(1) DEFAULT '0',
    ADD COLUMN SFHF00 char(1) DEFAULT '0',
    ADD COLUMN WLYYMC varchar(60),
    ADD COLUMN DJH000 varchar(20);
-- The appointment query lists the web booking vendors that booked: the few rows naming one.
CREATE INDEX SF_YYBRB0_WLYYMC ON SF_YYBRB0 (WLYYMC) WHERE WLYYMC IS NOT NULL;

-- The numbered slots of a schedule row, made by the hospital's scheduling program: one row
-- per number HZXH00 starting at HZQSSJ ("HH:MM"); BRID00/BRXM00 the patient holding it
-- (empty: free; 0 with the name: an appointment by name of a patient without an id),
-- taken by SP_YY_INSERT_SF_YYBRB0 and by the department transfer of a registration;
-- YYBZ00 the kind of the slot, "6" never offered for booking.
CREATE TABLE YS_HBHZXH (
    GHHBID numeric(12) NOT NULL,
    HZXH00 numeric(6) NOT NULL,
    BRID00 numeric(12),
    BRXM00 varchar(40),
    YYBZ00 char(1) DEFAULT '1' NOT NULL,
    HZQSSJ char(5),
    PRIMARY KEY (GHHBID, HZXH00)
);

-- One live appointment (registered or confirmed) per number of a schedule, whoever booked
-- it: the desk's slot booking and the doctor's period booking take their numbers from the
-- same slots, and the database refuses a second one should they ever meet.
CREATE UNIQUE INDEX SF_YYBRB0_GHHBID_YYH000 ON SF_YYBRB0 (GHHBID, YYH000) WHERE YYZT00 IN ('0', '1');

-- vw_ys_yymxxx: the periods a doctor can still book: every half hour of his own schedule
-- rows (PBLX00 "0", not stopped) that take appointments (YYXHS0 above 0) and have not
-- begun. hzsj00 the period "HH:MM-HH:MM", hzdxh0 its number in the schedule and hzdnum the
-- schedule's number of periods, xq0000 the weekday. A schedule with numbered slots
-- (YS_HBHZXH) offers in a period its slots that start in it (not of kind "6"): ZSL000 the
-- period's slots, SYSL00 those no patient holds and whose number no live appointment has,
-- the same slots the appointment desk books from. A schedule without slots shares its appointment places out over its periods, the
-- first periods taking what does not divide evenly (ZSL000); SYSL00 the places a period
-- has left after its appointments that are not cancelled.
CREATE VIEW vw_ys_yymxxx AS
WITH s AS (
    SELECT g.*, g.GHQSSJ::time AS t0, g.GHJSSJ::time AS t1,
           ceil(extract(epoch FROM (g.GHJSSJ::time - g.GHQSSJ::time)) / 1800)::integer AS n,
           EXISTS (SELECT 1 FROM YS_HBHZXH h WHERE h.GHHBID = g.GHHBID) AS slotted
      FROM SF_YSGHHB g
     WHERE COALESCE(g.PBLX00, '0') = '0' AND COALESCE(g.TZBZ00, '0') <> '1' AND COALESCE(g.YYXHS0, 0) > 0
       AND g.GHMZSJ ~ '^[0-9]{8}$' AND g.GHMZSJ >= to_char(localtimestamp, 'YYYYMMDD')::bpchar
       AND g.GHQSSJ ~ '^([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]$'
       AND g.GHJSSJ ~ '^([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]$'
       AND g.GHJSSJ > g.GHQSSJ),
p AS (
    SELECT s.*, k + 1 AS hzdxh0, s.t0 + k * interval '30 minutes' AS ps,
           least(s.t0 + (k + 1) * interval '30 minutes', s.t1) AS pe,
           (s.YYXHS0::integer / s.n + CASE WHEN k < s.YYXHS0::integer % s.n THEN 1 ELSE 0 END) AS zsl
      FROM s CROSS JOIN generate_series(0, s.n - 1) AS k),
q AS (
    SELECT p.*, to_char(p.ps, 'HH24:MI') || '-' || to_char(p.pe, 'HH24:MI') AS period,
           CASE WHEN p.slotted
                THEN (SELECT count(*) FROM YS_HBHZXH h
                       WHERE h.GHHBID = p.GHHBID AND h.YYBZ00 <> '6'
                         AND h.HZQSSJ >= to_char(p.ps, 'HH24:MI') AND h.HZQSSJ < to_char(p.pe, 'HH24:MI'))
                ELSE p.zsl END AS places
      FROM p)
SELECT q.GHMZSJ AS ghmzsj, q.GHHBID AS ghhbid, q.GHYSBH AS ghysbh, q.GHKSBH AS ghksbh, q.GHQSSJ AS ghqssj,
       q.GHJSSJ AS ghjssj, q.period AS hzsj00, q.GHXHS0 AS ghxhs0, q.YYXHS0 AS yyxhs0,
       CASE WHEN q.slotted
            THEN (SELECT count(*) FROM YS_HBHZXH h
                   WHERE h.GHHBID = q.GHHBID AND h.YYBZ00 <> '6' AND h.BRID00 IS NULL
                     AND h.HZQSSJ >= to_char(q.ps, 'HH24:MI') AND h.HZQSSJ < to_char(q.pe, 'HH24:MI')
                     AND NOT EXISTS (SELECT 1 FROM SF_YYBRB0 y WHERE y.GHHBID = h.GHHBID AND y.YYH000 = h.HZXH00
                                                                 AND y.YYZT00 IN ('0', '1')))
            ELSE greatest(q.places - (SELECT count(*) FROM SF_YYBRB0 y
                                       WHERE y.GHHBID = q.GHHBID AND y.YYZT00 <> '2' AND y.YYSD00 = q.period), 0)
       END AS SYSL00,
       q.places AS ZSL000,
       (ARRAY['星期一', '星期二', '星期三', '星期四', '星期五', '星期六', '星期日'])
           [extract(isodow FROM to_date(q.GHMZSJ, 'YYYYMMDD'))::integer] AS xq0000,
       q.hzdxh0, q.n AS hzdnum, q.GHHZCK AS ghhzck, COALESCE(q.SFJZJH, '0') AS sfjzjh, q.GHLBMC AS ghlbmc
  FROM q
 WHERE q.GHMZSJ > to_char(localtimestamp, 'YYYYMMDD')::bpchar OR q.ps > localtimestamp::time;

-- vw_ys_gdyyhb: one row per bookable schedule row of a doctor and day.
CREATE VIEW vw_ys_gdyyhb AS
SELECT DISTINCT ghhbid, ghysbh, ghksbh, ghmzsj FROM vw_ys_yymxxx;

-- A doctor's introduction for the appointment desk: sex, age text and speciality.
CREATE TABLE YY_YSJJ00 (
    YGBH00 numeric(8) PRIMARY KEY,
    XB0000 varchar(4),
    YSNL00 varchar(10),
    ZYTC00 varchar(400)
);

-- vw_yy_ysjj: a doctor's introduction: YGBH00, the name YSXM00, XB0000, YSNL00 and the
-- speciality ZYTC00; only doctors with an introduction have a row.
CREATE VIEW vw_yy_ysjj AS
SELECT j.YGBH00, y.ZWXM00 AS YSXM00, j.XB0000, j.YSNL00, j.ZYTC00
  FROM YY_YSJJ00 j
  JOIN BM_YGBM00 y ON y.YGBH00 = j.YGBH00;

-- VW_YY_PBYSXX: the schedule rows the appointment desk lists, one per schedule of a doctor
-- on a day, with the names of the department, doctor and room (CKXXDZ), the weekday text
-- XQ0000, and YYHY00 the slot numbers already taken ("3,5,8").
CREATE VIEW VW_YY_PBYSXX AS
SELECT g.GHHBID, g.GHMZSJ,
       CASE WHEN g.GHMZSJ ~ '^[0-9]{8}$'
            THEN (ARRAY['星期日', '星期一', '星期二', '星期三', '星期四', '星期五', '星期六'])
                     [extract(dow FROM to_date(g.GHMZSJ, 'YYYYMMDD'))::int + 1] END AS XQ0000,
       g.GHQSSJ, g.GHJSSJ, g.GHKSBH, d.BMMC00 AS GHKSMC, c.CKMC00 AS CKXXDZ, g.GHYSBH, y.ZWXM00 AS YSXM00,
       g.GHLBBH, COALESCE(l.LBMC00, g.GHLBMC) AS GHLBMC, g.GHXHS0, g.KYZXXH,
       (SELECT string_agg(s.HZXH00::text, ',' ORDER BY s.HZXH00) FROM YS_HBHZXH s
         WHERE s.GHHBID = g.GHHBID AND s.BRID00 IS NOT NULL) AS YYHY00,
       g.HZQSXH, g.WLYYS0, g.WLYYMX, g.DHYYMX, g.DHYY02, g.TZBZ00
  FROM SF_YSGHHB g
  LEFT JOIN BM_BMBM00 d ON d.BMBH00 = g.GHKSBH
  LEFT JOIN BM_YGBM00 y ON y.YGBH00 = g.GHYSBH
  LEFT JOIN BM_CKBM00 c ON c.CKBH00 = g.GHHZCK
  LEFT JOIN BM_GHLBB0 l ON l.LBBH00 = g.GHLBBH;

-- VW_MZHS_YYHZDDY: an appointment as its receipt prints it: every column of SF_YYBRB0
-- with the names of its department (YYKSMC), doctor (YYYSXM) and category (GHLBMC).
CREATE VIEW VW_MZHS_YYHZDDY AS
SELECT a.*, d.BMMC00 AS YYKSMC, y.ZWXM00 AS YYYSXM, l.LBMC00 AS GHLBMC
  FROM SF_YYBRB0 a
  LEFT JOIN BM_BMBM00 d ON d.BMBH00 = a.YYKSBH
  LEFT JOIN BM_YGBM00 y ON y.YGBH00 = COALESCE(a.YYYSBH, a.YYYGBH)
  LEFT JOIN BM_GHLBB0 l ON l.LBBH00 = a.GHLB00;

-- vw_yy_bryyxxcx: one row per appointment, as the waiting queue's appointment list and the
-- appointment query read them: the columns of SF_YYBRB0 with the patient's name (the
-- appointment's, else the master record's), sex, age and address; YYYSBH the doctor
-- booked (the booker for an older row that names none); the names of the
-- department, doctor, category, booker (YYYGXM) and canceller (QXRXM0); the schedule's
-- stop flag TZBZ00 and consulting room GHHZCK.
CREATE VIEW vw_yy_bryyxxcx AS
SELECT a.YYID00, a.GHHBID, a.YYH000, a.BRID00, COALESCE(a.BRXM00, b.BRXM00) AS BRXM00, b.BRXB00,
       SF_YS_BRNL00(b.BRCSRQ) AS BRNL00, b.BRJTDZ, a.BRDH00, a.KMH000, a.ICKH00, a.SFZH00,
       a.YYRQ00, a.YYJSSJ, a.YYSD00, a.YYZT00, a.YYLB00, a.YYKSBH, d.BMMC00 AS YYKSMC,
       COALESCE(a.YYYSBH, a.YYYGBH) AS YYYSBH, y.ZWXM00 AS YYYSXM, a.GHLB00, l.LBMC00 AS GHLBMC,
       a.YYYGBH, o.ZWXM00 AS YYYGXM, a.DJRQ00, a.DJSJ00, a.QXRQ00, a.QXSJ00, q.ZWXM00 AS QXRXM0,
       a.BZ0000, a.SFCZ00, a.SFSH00, a.SFSQZZ, a.SFYD00, a.SFHF00, a.WLYYMC, a.DJH000,
       g.TZBZ00, g.GHHZCK
  FROM SF_YYBRB0 a
  LEFT JOIN BM_BRXXB0 b ON b.BRID00 = a.BRID00
  LEFT JOIN BM_BMBM00 d ON d.BMBH00 = a.YYKSBH
  LEFT JOIN BM_YGBM00 y ON y.YGBH00 = COALESCE(a.YYYSBH, a.YYYGBH)
  LEFT JOIN BM_GHLBB0 l ON l.LBBH00 = a.GHLB00
  LEFT JOIN BM_YGBM00 o ON o.YGBH00 = a.YYYGBH
  LEFT JOIN BM_YGBM00 q ON q.YGBH00 = a.QXRYBH
  LEFT JOIN SF_YSGHHB g ON g.GHHBID = a.GHHBID;

-- vw_yy_ghksxx: the departments the appointment query filters by.
CREATE VIEW vw_yy_ghksxx AS
SELECT BMBH00, BH0000, BMMC00, PYSM00, WBSM00 FROM BM_BMBM00 WHERE COALESCE(FLAG00, '1') = '1';

-- vw_yy_ygxx00: the employees the appointment query filters by (as doctor).
CREATE VIEW vw_yy_ygxx00 AS
SELECT YGBH00, XKH000, ZWXM00, PYSM00, WBSM00 FROM BM_YGBM00;

-- VW_YY_FZTXX0: the triage desks (rooms of kind FLAG00 "3").
CREATE VIEW VW_YY_FZTXX0 AS
SELECT CKBH00, CKMC00, NULL::varchar(30) AS PYSM00, NULL::varchar(30) AS WBSM00 FROM BM_CKBM00 WHERE FLAG00 = '3';

-- vw_yy_mzyyks: the departments with a schedule on a day (PBRQ00), for the appointment edit.
CREATE VIEW vw_yy_mzyyks AS
SELECT DISTINCT d.BMMC00, d.BMBH00, d.PYSM00, d.WBSM00, g.GHMZSJ AS PBRQ00
  FROM SF_YSGHHB g
  JOIN BM_BMBM00 d ON d.BMBH00 = g.GHKSBH
 WHERE COALESCE(g.TZBZ00, '0') <> '1';

-- VW_YY_YSXX00: one row per doctor's schedule, for the appointment edit's doctor lookup: the
-- doctor (YGBH00, ZWXM00, XKH000, PYSM00, WBSM00), the department (GHKSBH, BMMC00), the
-- day PBRQ00, the span PBKSSJ-PBJSSJ, the category (GHLBBH, GHLBMC) and the row GHHBID.
CREATE VIEW VW_YY_YSXX00 AS
SELECT y.ZWXM00, d.BMMC00, y.XKH000, y.PYSM00, y.WBSM00, g.GHMZSJ AS PBRQ00, g.GHQSSJ AS PBKSSJ,
       g.GHJSSJ AS PBJSSJ, COALESCE(l.LBMC00, g.GHLBMC) AS GHLBMC, y.YGBH00, g.GHLBBH, g.GHKSBH, g.GHHBID
  FROM SF_YSGHHB g
  JOIN BM_YGBM00 y ON y.YGBH00 = g.GHYSBH
  LEFT JOIN BM_BMBM00 d ON d.BMBH00 = g.GHKSBH
  LEFT JOIN BM_GHLBB0 l ON l.LBBH00 = g.GHLBBH
 WHERE g.PBLX00 = '0' AND COALESCE(g.TZBZ00, '0') <> '1';
