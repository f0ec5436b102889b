-- YS: the outpatient doctor's own tables (prescriptions, records, request forms).

-- Electronic request forms: a filled form document per request form type of a visit
-- (from the request pages) or per request (from the word-processor request document).
-- SQDNR0 holds the stored form: 4-byte little-endian length, then a zlib stream.
CREATE SEQUENCE IF NOT EXISTS sq_YS_XMSQD0_SQID00;
CREATE TABLE YS_XMSQD0 (
    SQID00 numeric(12) PRIMARY KEY,
    GHID00 numeric(12),
    GHH000 char(12),
    YJDJH0 numeric(12),
    SQDID0 numeric(12),
    SQDMC0 varchar(100),
    SQRQ00 char(8),
    SQSJ00 char(6),
    ZS0000 varchar(4000),
    BS0000 varchar(4000),
    SQDNR0 bytea,
    PACSQD bytea
);
CREATE INDEX YS_XMSQD0_YJDJH0 ON YS_XMSQD0 (YJDJH0, SQDID0);
CREATE INDEX YS_XMSQD0_GHID00 ON YS_XMSQD0 (GHID00, SQDID0);

-- The year's drug share and average fee per visit of each doctor, one row per doctor and
-- statistics day, filled by the hospital's statistics program. The main window reads
-- today's row of the logged-in doctor at show to warn about a share over the limit.
CREATE TABLE YS_TJYZB0_TEMP00 (
    TJRQ00 char(8) NOT NULL,      -- statistics day, "YYYYMMDD"
    KDYS00 numeric(8) NOT NULL,   -- doctor (BM_YGBM00.YGBH00)
    YZB000 varchar(20),           -- drug share as text ending in "%", e.g. "31.5%"
    CJFY00 numeric(12, 2),        -- average fee per visit
    PRIMARY KEY (TJRQ00, KDYS00)
);

-- Messages between a doctor and the triage desks (the desk is another program). BZ0000
-- "0" from the doctor to the desk, "1" from the desk to the doctor; SFLL00 the
-- receiver's read flag ("0" unread). HSBMBH/HSFZT0 the desk's department and room,
-- YSYGBH/YSJZCK/YSBMBH the doctor, his room and department; FSRQ00/FSSJ00 sent
-- (database clock). The doctor's messages are stored as one line.
CREATE SEQUENCE IF NOT EXISTS SQ_YS_XXJL00_ID0000;
CREATE TABLE YS_XXJL00 (
    ID0000 numeric(12) PRIMARY KEY,
    HSBMBH numeric(6),
    HSFZT0 numeric(8),
    YSYGBH numeric(8),
    YSJZCK numeric(8),
    YSBMBH numeric(6),
    FSRQ00 char(8),
    FSSJ00 char(8),
    XXNR00 varchar(1000),
    BZ0000 char(1) NOT NULL,
    SFLL00 char(1) DEFAULT '0'
);
-- The doctor's messages of the day, read every few seconds by the queue and message windows.
CREATE INDEX YS_XXJL00_YSYGBH ON YS_XXJL00 (YSYGBH, FSRQ00);

-- Diagnoses of a visit (GHID00/GHH000). SFXYZD "1" Western, "0" TCM; ZZDBZ0 "1" TCM
-- disease, "2" TCM syndrome, "3" Western main, "4" Western other, "5" Western
-- subordinate; SFYZ00 "1" suspected, "0" confirmed; ZDRQ00/ZDSJ00 when written; FWMC00
-- and BWMC00 position and body part. The registration windows write them under a
-- reserved visit id that the registration's caller re-points to the real one.
CREATE SEQUENCE IF NOT EXISTS SQ_YS_BRZDXX_ZDXXID;
CREATE TABLE YS_BRZDXX (
    ZDXXID numeric(12) PRIMARY KEY,
    GHID00 numeric(12),
    GHH000 char(12),
    ZZDBZ0 char(1),
    ICD900 varchar(20),
    ZDMSMC varchar(200),
    ZDMC00 varchar(200),
    JZYS00 numeric(8),
    JZYSXM varchar(20),
    JZKS00 numeric(6),
    SFYZ00 char(1),
    SFXYZD char(1),
    ZDRQ00 char(8),
    ZDSJ00 char(8),
    FWMC00 varchar(40),
    BWMC00 varchar(200)
);
CREATE INDEX YS_BRZDXX_GHID00 ON YS_BRZDXX (GHID00);

-- The record of a visit: one row per visit (GHID00/GHH000) with the chief complaint
-- ZS0000, the doctor JZYS00/JZYSXM (SJYS00 the senior doctor, 0 none), the visit time
-- JZRQSJ "YYYYMMDDHHMM", the onset date FBRQ00 and YQBGBZ "1" when the infectious-disease
-- card is already reported; CZRQ00/CZSJ00 when written.
CREATE SEQUENCE IF NOT EXISTS SQ_YS_BRBQB0_BRBQID;
CREATE TABLE YS_BRBQB0 (
    BRBQID numeric(12) PRIMARY KEY,
    GHID00 numeric(12),
    GHH000 char(12),
    ZS0000 varchar(200),
    JZYS00 numeric(8),
    SJYS00 numeric(8) DEFAULT 0,
    JZRQSJ char(12),
    CZRQ00 char(8),
    CZSJ00 char(8),
    JZYSXM varchar(20),
    FBRQ00 char(8),
    YQBGBZ char(1) DEFAULT '0'
);
CREATE INDEX YS_BRBQB0_GHID00 ON YS_BRBQB0 (GHID00);

-- Infectious-disease report cards: the card DJID00 of the visit MZID00 (SF_BRXXB0.GHID00)
-- of the patient BRID00 for the disease JBMC00, saved by the operator CZY000 on CZRQ00
-- ("YYYYMMDD"). The report windows keep the rest of the card.
CREATE SEQUENCE IF NOT EXISTS SQ_YS_CRBDJ0_DJID00;
CREATE TABLE YS_CRBDJ0 (
    DJID00 numeric(12) PRIMARY KEY DEFAULT nextval('SQ_YS_CRBDJ0_DJID00'),
    MZID00 numeric(12),
    BRID00 numeric(12),
    JBMC00 varchar(100),
    CZY000 numeric(8),
    CZRQ00 char(8)
);
CREATE INDEX YS_CRBDJ0_MZID00 ON YS_CRBDJ0 (MZID00);
CREATE INDEX YS_CRBDJ0_BRID00 ON YS_CRBDJ0 (BRID00, CZRQ00);

-- The insurance special diseases (BH0000 code, MC0000 name) chosen for the visits GHID00
-- of a patient BRID00.
CREATE TABLE YS_YBTSBZ (
    GHID00 numeric(12) NOT NULL,
    BRID00 numeric(12) NOT NULL,
    BH0000 varchar(20) NOT NULL,
    MC0000 varchar(100),
    PRIMARY KEY (GHID00, BH0000)
);
CREATE INDEX YS_YBTSBZ_BRID00 ON YS_YBTSBZ (BRID00, GHID00);
-- VW_YS_YBTSBZ_OLD: the special diseases of a patient's visits, one row per visit and
-- disease: BRID00, GHID00, BH0000, MC0000.
CREATE VIEW VW_YS_YBTSBZ_OLD AS SELECT BRID00, GHID00, BH0000, MC0000 FROM YS_YBTSBZ;
