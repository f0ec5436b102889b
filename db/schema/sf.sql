-- SF: registration and charging tables, shared with the registration and charging desks.

-- One row per registration (visit). Columns are added by the features that use them.
CREATE TABLE SF_BRXXB0 (
    GHID00 numeric(12) PRIMARY KEY,
    GHH000 char(12) NOT NULL,
    BRID00 numeric(12),
    LBBH00 char(1),        -- registration category
    THBZ00 char(1),        -- "0" cancelled, "1" not yet seen, "2" seen
    GHRQ00 char(8),
    GHLB00 numeric(8),     -- registration category id; -99999 a pre-registration
    JZYS00 numeric(8),     -- the doctor who saw the patient
    JZKS00 numeric(6),     -- the department that saw the patient
    JZRQ00 char(8)         -- the day the patient was seen, "YYYYMMDD"
);
CREATE UNIQUE INDEX SF_BRXXB0_GHH000 ON SF_BRXXB0 (GHH000);
-- The encounter window counts the patients a doctor finished today.
CREATE INDEX SF_BRXXB0_JZYS00 ON SF_BRXXB0 (JZYS00, JZRQ00);

-- Schedule rows of doctors and departments: one per doctor (GHYSBH), department (GHKSBH),
-- day GHMZSJ and time span GHQSSJ-GHJSSJ ("HH24:MI:SS"), with the registration category
-- GHLBBH/GHLBMC, the limit GHXHS0 and the count registered GHYGHS (YYXHS0 and GHYYHS the
-- same for appointments). PBLX00 "0" a doctor's row, "1" a department queue; SFZJGH "1"
-- registrations beyond the limit allowed; TZBZ00 "1" stopped; SFJZJH "1" no extra
-- bookings; GHHZCK the consulting room.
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
    GHHZCK numeric(8)
);
CREATE INDEX SF_YSGHHB_GHYSBH ON SF_YSGHHB (GHYSBH, GHMZSJ);
CREATE INDEX SF_YSGHHB_GHKSBH ON SF_YSGHHB (GHKSBH, GHMZSJ);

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
