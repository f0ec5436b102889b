-- SF: registration and charging tables, shared with the registration and charging desks.

-- One row per registration (visit), created only by SP_SF_BRGHXX. GHID00 the visit
-- (SQ_SF_BRXXB0_GHID00), GHH000 the registration number (SQ_SF_BRXXB0_GHH000, the digits
-- blank-padded to 12); GHLB00/GHLBMC the category (-99999 the pre-registration "预挂号");
-- GHKS00 the registering and JZKS00 the seeing department; JZYS00/JZYSXM the seeing
-- doctor (0 the department pool); GHY000/GHYXM0 and CZYKS0 the operator and his
-- department; GHRQ00/GHSJ00 registered, JZRQ00/JZSJ00 seen; GHHBID the schedule row;
-- LBBH00 the payment kind ("0" cash); THBZ00 "0" cancelled, "1" registered not seen,
-- "2" seen; SFCZ00 "0" first visit, "1" follow-up; GHJE00 the fee and ZFJE00 its
-- self-paid part; HZLBMC the waiting category; SFNLYD "Y" preferential; SFZZ00 "1" a
-- community referral; YGHH00 the earlier registration; SFZRZY "Y" admission on a later
-- day; SFZGH0 "1" moved by a department transfer; SFZJDK "Y" registered after a card
-- read; YYLBID/YYKBRQ the appointment kind and day (NULL and " " when none); SFLG00 "Y"
-- the patient kept under observation; GHYXTS the days it stays valid;
-- XM0000 … FBMC00 the patient as registered; HBQX00 "1" when the registration may carry
-- no prescription.
CREATE SEQUENCE IF NOT EXISTS SQ_SF_BRXXB0_GHID00;
CREATE SEQUENCE IF NOT EXISTS SQ_SF_BRXXB0_GHH000;
CREATE TABLE SF_BRXXB0 (
    GHID00 numeric(12) PRIMARY KEY,
    GHH000 char(12) NOT NULL,
    BRID00 numeric(12),
    LBBH00 char(1),
    THBZ00 char(1),
    GHRQ00 char(8),
    GHSJ00 char(8),
    GHLB00 numeric(8),
    GHLBMC varchar(40),
    GHKS00 numeric(6),
    JZKS00 numeric(6),
    JZYS00 numeric(8) DEFAULT 0,
    JZYSXM varchar(20),
    GHY000 numeric(8),
    GHYXM0 varchar(20),
    CZYKS0 numeric(6),
    JZRQ00 char(8),
    JZSJ00 char(8),
    GHHBID numeric(12),
    SFCZ00 char(1) DEFAULT '0',
    GHJE00 numeric(12,2) DEFAULT 0,
    ZFJE00 numeric(12,2) DEFAULT 0,
    HZLBMC varchar(20),
    SFNLYD char(1) DEFAULT 'N',
    SFZZ00 char(1),
    YGHH00 varchar(12),
    SFZRZY char(1) DEFAULT 'N',
    SFZGH0 char(1) DEFAULT '0',
    SFZJDK char(1),
    YYLBID numeric(8),
    YYKBRQ char(8),
    SFLG00 char(1) DEFAULT 'N',
    GHYXTS numeric(4) DEFAULT 1,
    ZDFF00 varchar(400),
    ZLFA00 varchar(400),
    BRBLH0 char(30),
    XM0000 varchar(40),
    XB0000 varchar(4),
    CSRQ00 char(8),
    FBMC00 varchar(40),
    HBQX00 varchar(1)
);
CREATE UNIQUE INDEX SF_BRXXB0_GHH000 ON SF_BRXXB0 (GHH000);
CREATE INDEX SF_BRXXB0_BRID00 ON SF_BRXXB0 (BRID00);
-- The encounter window counts the patients a doctor finished today.
CREATE INDEX SF_BRXXB0_JZYS00 ON SF_BRXXB0 (JZYS00, JZRQ00);
-- The history windows list a year of visits by registration date, for the hospital, a
-- department (JZKS00) or a doctor (JZYS00), and by the name as registered. The hospital's
-- statistics count a range's registrations that stand (THBZ00) from the index alone.
CREATE INDEX SF_BRXXB0_GHRQ00 ON SF_BRXXB0 (GHRQ00) INCLUDE (THBZ00);
CREATE INDEX SF_BRXXB0_JZKS00 ON SF_BRXXB0 (JZKS00, GHRQ00);
CREATE INDEX SF_BRXXB0_JZYS_GHRQ ON SF_BRXXB0 (JZYS00, GHRQ00);
CREATE INDEX SF_BRXXB0_XM0000 ON SF_BRXXB0 (trim(XM0000));
-- The infectious-disease lists take the visits of a range of seeing days.
CREATE INDEX SF_BRXXB0_JZRQ00 ON SF_BRXXB0 (JZRQ00);

-- Schedule rows of doctors and departments: one per doctor (GHYSBH), department (GHKSBH),
-- day GHMZSJ and time span GHQSSJ-GHJSSJ ("HH24:MI:SS"), with the registration category
-- GHLBBH/GHLBMC, the limit GHXHS0 and the count registered GHYGHS (YYXHS0 and GHYYHS the
-- same for appointments). PBLX00 "0" a doctor's row, "1" a department queue; SFZJGH "1"
-- registrations beyond the limit allowed; TZBZ00 "1" stopped; SFJZJH "1" no extra
-- bookings; GHHZCK the consulting room; KSPBFZ/PBFZMC the department's schedule group,
-- by which the department queue sorts.
CREATE TABLE SF_YSGHHB (
    GHHBID numeric(12) PRIMARY KEY,
    GHKSBH numeric(6),
    GHYSBH numeric(8),
    GHLBBH numeric(8),
    GHLBMC varchar(40),
    GHMZSJ char(8),
    GHQSSJ char(8),
    GHJSSJ char(8),
    PBLX00 char(1) DEFAULT '0',
    GHXHS0 numeric(6) DEFAULT 0,
    YYXHS0 numeric(6) DEFAULT 0,
    GHYGHS numeric(6) DEFAULT 0,
    GHYYHS numeric(6) DEFAULT 0,
    SFZJGH char(1) DEFAULT '0',
    TZBZ00 char(1) DEFAULT '0',
    SFJZJH char(1) DEFAULT '0',
    GHHZCK numeric(8),
    KSPBFZ numeric(4) DEFAULT 0,
    PBFZMC varchar(40)
);
CREATE INDEX SF_YSGHHB_GHYSBH ON SF_YSGHHB (GHYSBH, GHMZSJ);
CREATE INDEX SF_YSGHHB_GHKSBH ON SF_YSGHHB (GHKSBH, GHMZSJ);

-- The waiting queue: one entry per registration of the day that waits for a doctor,
-- created by SP_SF_BRGHXX and moved only by SP_YS_CZJZCL (states), SP_YS_HZDLWH (order),
-- SP_YS_YYBRYH (delay), the encounter window's direct accept and the recall flag.
-- HZZT00 "0" waiting, "4" called, "2" passed, "1" taken, "3" finished, "6" put aside.
-- JZKS00/JZKSMC the department it waits in; GHYS00/GHYSXM the doctor it was registered
-- for (0 for the department); JZYS00 the doctor holding it: the registered doctor for a
-- personal entry (PBLX00 "0"), 0 for a department entry (PBLX00 "1") until a doctor calls
-- or takes it. YSPBID the schedule row; HZRQ00/HZSJ00 the day and time it joined the
-- queue; HZLB00 the waiting category, HZXH00/HZXHMC its number (shown to the patient);
-- DLXH00 its place in the department's main queue of the day (null until a special entry
-- is placed); BJBZ00 "1" a recall pending; JHCS00 the calls made, JHRQ00/JHSJ00 the last
-- one, GHHZCK the room that called; YZRQ00/YZSJ00 taken, ZJRQ00/ZJSJ00 finished; PYSM00
-- and WBSM00 the initials of the patient's name for the lookup; CZY000 the last operator.
CREATE SEQUENCE IF NOT EXISTS SQ_SF_HZBR00_ID0000;
CREATE TABLE SF_HZBR00 (
    ID0000 numeric(12) PRIMARY KEY,
    GHH000 char(12) NOT NULL,
    GHID00 numeric(12),
    BRID00 numeric(12),
    JZKS00 numeric(6) NOT NULL,
    JZKSMC varchar(60),
    GHYS00 numeric(8) DEFAULT 0,
    GHYSXM varchar(20),
    JZYS00 numeric(8) DEFAULT 0 NOT NULL,
    PBLX00 char(1) DEFAULT '0' NOT NULL,
    YSPBID numeric(12),
    HZRQ00 char(8) NOT NULL,
    HZSJ00 char(8),
    HZZT00 char(1) DEFAULT '0' NOT NULL,
    HZLB00 numeric(4) DEFAULT 1,
    HZXH00 numeric(6),
    HZXHMC varchar(20),
    DLXH00 numeric(8),
    BJBZ00 char(1) DEFAULT '0',
    JHCS00 numeric(4) DEFAULT 0 NOT NULL,
    JHRQ00 char(8),
    JHSJ00 char(8),
    GHHZCK numeric(8),
    YZRQ00 char(8),
    YZSJ00 char(8),
    ZJRQ00 char(8),
    ZJSJ00 char(8),
    PYSM00 varchar(30),
    WBSM00 varchar(30),
    CZY000 numeric(8)
);
-- Every list reads one department's entries of the day; the claim of the next patient
-- walks the waiting ones in queue order.
CREATE INDEX SF_HZBR00_JZKS00 ON SF_HZBR00 (JZKS00, HZRQ00, HZZT00, DLXH00);
CREATE INDEX SF_HZBR00_GHH000 ON SF_HZBR00 (GHH000);

-- Appointments, written only by SP_YY_INSERT_SF_YYBRB0. GHHBID the schedule row and
-- YYSD00 its period ("HH:MM-HH:MM"), YYH000 the appointment's number in the schedule,
-- YYRQ00/YYJSSJ the day and time expected; YYZT00 "0" registered, "1" confirmed, "2"
-- cancelled, "3" attended; YYKSBH/YYYGBH the department and doctor booked; SFZJ00 "Y" an
-- extra booking in a full last period; CZYBM0 the operator's department, CZBZ00 how it
-- was made ("1" by the doctor), CZRQ00/CZSJ00 when.
CREATE SEQUENCE IF NOT EXISTS SQ_SF_YYBRB0_YYID00;
CREATE TABLE SF_YYBRB0 (
    YYID00 numeric(12) PRIMARY KEY,
    GHHBID numeric(12) NOT NULL,
    YYH000 numeric(6),
    BRID00 numeric(12),
    BRXM00 varchar(40),
    BRDH00 varchar(40),
    KMH000 varchar(30),
    ICKH00 varchar(40),
    SFZH00 varchar(40),
    YYLB00 char(1),
    YYRQ00 char(8),
    YYJSSJ char(8),
    YYSD00 varchar(11),
    YYZT00 char(1) DEFAULT '0' NOT NULL,
    YYKSBH numeric(6),
    YYYGBH numeric(8),
    YSPBID numeric(12),
    SFZJ00 char(1) DEFAULT 'N',
    BZ0000 varchar(200),
    CZYBM0 numeric(6),
    CZBZ00 char(1),
    CZRQ00 char(8),
    CZSJ00 char(8)
);
CREATE INDEX SF_YYBRB0_GHHBID ON SF_YYBRB0 (GHHBID, YYSD00);
CREATE INDEX SF_YYBRB0_BRID00 ON SF_YYBRB0 (BRID00, YYRQ00);
CREATE INDEX SF_YYBRB0_YYRQ00 ON SF_YYBRB0 (YYRQ00, YYKSBH, YYYGBH);

-- VW_SF_YSGHHB: the schedule rows as the doctor's desk reads them: doctor GHYSBH,
-- department GHKSBH, day GHMZSJ, time window GHQSSJ-GHJSSJ, limits and counts (GHXHS0,
-- YYXHS0, GHYGHS, GHYYHS), SFZJGH, TZBZ00 and the waiting room GHHZCK.
CREATE VIEW VW_SF_YSGHHB AS
    SELECT GHHBID, GHKSBH, GHYSBH, GHLBBH, GHLBMC, GHMZSJ, GHQSSJ, GHJSSJ, PBLX00, GHXHS0, YYXHS0,
           GHYGHS, GHYYHS, SFZJGH, TZBZ00, SFJZJH, GHHZCK
      FROM SF_YSGHHB;

-- Insurance settlements of outpatient charges, as the charging desks write them: the
-- patient BRID00 with the identity number BRSFZH it was settled under, the day JSRQ00
-- ("YYYYMMDD"), the insurance kind YBLB00 ("1" employees, "2" residents) and the part
-- the insurance paid YBZFJE. The encounter window shows a patient's recent usage.
CREATE TABLE SF_YBJSB0 (
    JSID00 numeric(12) PRIMARY KEY,
    BRID00 numeric(12) NOT NULL,
    BRSFZH varchar(40),
    JSRQ00 char(8) NOT NULL,
    YBLB00 char(1),
    YBZFJE numeric(14, 4) DEFAULT 0
);
CREATE INDEX SF_YBJSB0_BRID00 ON SF_YBJSB0 (BRID00, JSRQ00);
CREATE INDEX SF_YBJSB0_BRSFZH ON SF_YBJSB0 (BRSFZH, JSRQ00);
