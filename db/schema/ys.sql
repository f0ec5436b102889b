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
-- and BWMC00 position and body part; YQBGBZ "1" when the infectious-disease card of the
-- diagnosis is already reported. The registration windows write them under a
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
    BWMC00 varchar(200),
    YQBGBZ char(1) DEFAULT '0'
);
CREATE INDEX YS_BRZDXX_GHID00 ON YS_BRZDXX (GHID00);
-- The save replaces a visit's diagnoses of a kind by its registration number.
CREATE INDEX YS_BRZDXX_GHH000 ON YS_BRZDXX (GHH000, SFXYZD);

-- The record of a visit: one row per visit (GHID00/GHH000) with the chief complaint
-- ZS0000, the doctor JZYS00/JZYSXM (SJYS00 the senior doctor, 0 none), the visit time
-- JZRQSJ "YYYYMMDDHHMM", the onset date FBRQ00 and YQBGBZ "1" when the infectious-disease
-- card is already reported; CZRQ00/CZSJ00 when written. SFCZ00 "1" a first-visit record,
-- any other value (also none) a follow-up; SFHC00 "1" once the composed record text is
-- stored in YS_BRBL00. The rich texts (RTF): BS0000 the history (on a follow-up the change
-- of the condition), TGJC00 the physical examination, SYSJC0 the auxiliary examinations,
-- ZDCLNR the handling. The vital signs TW0000 (℃), XTCS00 pulse and HXCS00 respiration
-- per minute, SSY000/SZY000 systolic and diastolic pressure; the tongue SZ0000, its
-- coating ST0000 and the pulse picture MX0000 as the doctor chose them. BSWB00, TGJCWB,
-- SYJCWB and ZDCLWB are plain-text copies of the four rich texts for other programs,
-- filled by the record export's batch conversion.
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
    YQBGBZ char(1) DEFAULT '0',
    SFCZ00 char(1),
    SFHC00 char(1) DEFAULT '0',
    BS0000 bytea,
    TGJC00 bytea,
    SYSJC0 bytea,
    ZDCLNR bytea,
    TW0000 numeric(5,1),
    XTCS00 numeric(4),
    HXCS00 numeric(4),
    SSY000 numeric(4),
    SZY000 numeric(4),
    SZ0000 varchar(40),
    ST0000 varchar(40),
    MX0000 varchar(40),
    BSWB00 text,
    TGJCWB text,
    SYJCWB text,
    ZDCLWB text
);
CREATE INDEX YS_BRBQB0_GHID00 ON YS_BRBQB0 (GHID00);

-- The composed record text of a visit (GHID00/GHH000 of the patient BRID00), one row per
-- visit: BLNR00 the text as RTF, CZYS00 the doctor who composed it, CZRQ00/CZSJ00 when.
-- The history windows read it by the registration number or by the visit.
CREATE TABLE YS_BRBL00 (
    GHID00 numeric(12),
    GHH000 char(12),
    BRID00 numeric(12),
    BLNR00 bytea,
    CZYS00 numeric(8),
    CZRQ00 char(8),
    CZSJ00 char(8)
);
CREATE INDEX YS_BRBL00_GHH000 ON YS_BRBL00 (GHH000);
CREATE INDEX YS_BRBL00_GHID00 ON YS_BRBL00 (GHID00);

-- Infectious-disease report cards: one row per card, known by its visit MZID00
-- (SF_BRXXB0.GHID00) and card number KPBH00; every save and confirmation deletes the row
-- and inserts it again, so DJID00 changes unless a hepatitis-B attached card (YS_CRBFK0)
-- binds it. BRID00 the patient, JBMC00 the disease, CZY000/CZRQ00/CZSJ00 who saved it and
-- when (server date "YYYYMMDD", time "HH24:MI:SS"). The patient's data as reported:
-- HZXM00 name, BRXB00 sex, BRCSRQ birth date ("18991231" unknown, then BRSZNL is the age
-- in the unit that CRB073/CRB074/CRB075 tick: years, months, days), SFZH00 identity
-- number, TYDWMC work unit, BRLXDH phone, HEJZXM parent, BRZY00 occupation, BRLS00
-- origin; the address DZSF00 province, DZDJS0 city, DZXQ00 county, DZXZJD township,
-- DZC000 village, DZMPH0 house number and BRLXDZ all of it in one text. FBRQ00 onset,
-- ZDRQ00/ZDSJ00 diagnosis, SWRQ00 death (NULL alive), BLFL01/BLFL02 case class and course,
-- TKYS00/TKRQ00/TKSJ00 reporting doctor and when the card was filled, JCZCR0 close
-- contacts with the same symptoms ("0" none, "1" some), ZDXXID the diagnosis reported,
-- KPLX00 report kind, QTCRB0 other notifiable diseases, DZJBMC corrected disease,
-- TKYY00 why the card was withdrawn, BGDWMC/BGDWDH the reporting unit and its phone.
-- CRB001 … CRB083 the disease boxes, "-1" ticked, "0" not (a reader counts anything but
-- "0" or empty as ticked). SFQR00 "Y" confirmed by QRR000.
CREATE SEQUENCE IF NOT EXISTS SQ_YS_CRBDJ0_DJID00;
CREATE SEQUENCE IF NOT EXISTS SQ_CR_CRBDJ0_KPBH00;
CREATE TABLE YS_CRBDJ0 (
    DJID00 numeric(12) PRIMARY KEY DEFAULT nextval('SQ_YS_CRBDJ0_DJID00'),
    MZID00 numeric(12),
    BRID00 numeric(12),
    JBMC00 varchar(100),
    CZY000 numeric(8),
    CZRQ00 char(8),
    CZSJ00 char(8),
    HZXM00 varchar(40),
    BRXB00 varchar(10),
    BRCSRQ char(8),
    SFZH00 varchar(60),
    TYDWMC varchar(200),
    BRLXDH varchar(30),
    DZSF00 varchar(40),
    DZDJS0 varchar(40),
    DZXQ00 varchar(40),
    DZXZJD varchar(40),
    BRLXDZ varchar(200),
    BRZY00 varchar(30),
    HEJZXM varchar(30),
    BRLS00 varchar(30),
    FBRQ00 char(8),
    ZDRQ00 char(8),
    ZDSJ00 char(8),
    TKSJ00 char(8),
    SWRQ00 char(8),
    BLFL01 varchar(30),
    BLFL02 varchar(30),
    TKYS00 numeric(8),
    TKRQ00 char(8),
    JCZCR0 char(1),
    BZ0000 varchar(200),
    ZDXXID numeric(12),
    KPBH00 varchar(16),
    KPLX00 varchar(20),
    QTCRB0 varchar(100),
    DZJBMC varchar(60),
    TKYY00 varchar(50),
    DZC000 varchar(40),
    DZMPH0 varchar(40),
    BRSZNL varchar(10),
    BGDWMC varchar(60),
    BGDWDH varchar(30),
    CRB001 varchar(2),
    CRB002 varchar(2),
    CRB003 varchar(2),
    CRB004 varchar(2),
    CRB005 varchar(2),
    CRB006 varchar(2),
    CRB007 varchar(2),
    CRB008 varchar(2),
    CRB009 varchar(2),
    CRB010 varchar(2),
    CRB011 varchar(2),
    CRB012 varchar(2),
    CRB013 varchar(2),
    CRB014 varchar(2),
    CRB015 varchar(2),
    CRB016 varchar(2),
    CRB017 varchar(2),
    CRB018 varchar(2),
    CRB019 varchar(2),
    CRB020 varchar(2),
    CRB021 varchar(2),
    CRB022 varchar(2),
    CRB023 varchar(2),
    CRB024 varchar(2),
    CRB025 varchar(2),
    CRB026 varchar(2),
    CRB027 varchar(2),
    CRB028 varchar(2),
    CRB029 varchar(2),
    CRB030 varchar(2),
    CRB031 varchar(2),
    CRB032 varchar(2),
    CRB033 varchar(2),
    CRB034 varchar(2),
    CRB035 varchar(2),
    CRB036 varchar(2),
    CRB037 varchar(2),
    CRB038 varchar(2),
    CRB039 varchar(2),
    CRB040 varchar(2),
    CRB041 varchar(2),
    CRB042 varchar(2),
    CRB043 varchar(2),
    CRB044 varchar(2),
    CRB045 varchar(2),
    CRB046 varchar(2),
    CRB047 varchar(2),
    CRB048 varchar(2),
    CRB049 varchar(2),
    CRB050 varchar(2),
    CRB051 varchar(2),
    CRB052 varchar(2),
    CRB053 varchar(2),
    CRB054 varchar(2),
    CRB055 varchar(2),
    CRB056 varchar(2),
    CRB057 varchar(2),
    CRB058 varchar(2),
    CRB059 varchar(2),
    CRB060 varchar(2),
    CRB061 varchar(2),
    CRB062 varchar(2),
    CRB063 varchar(2),
    CRB064 varchar(2),
    CRB065 varchar(2),
    CRB066 varchar(2),
    CRB067 varchar(2),
    CRB068 varchar(2),
    CRB069 varchar(2),
    CRB070 varchar(2),
    CRB071 varchar(2),
    CRB072 varchar(2),
    CRB073 varchar(2),
    CRB074 varchar(2),
    CRB075 varchar(2),
    CRB076 varchar(2),
    CRB077 varchar(2),
    CRB078 varchar(2),
    CRB079 varchar(2),
    CRB080 varchar(2),
    CRB081 varchar(2),
    CRB082 varchar(2),
    CRB083 varchar(2),
    SFQR00 char(1) DEFAULT 'N',
    QRR000 numeric(8)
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

-- Attached cards of a report card (YS_CRBDJ0 by DJID00): CRBBS0 "1" hepatitis B, "2" AIDS
-- and sexually transmitted disease. Hepatitis B: YXSJ00 when HBsAg turned positive,
-- CXYGSJ first symptoms ("YYYYMM"), YGTZ00 signs, ALT000 this ALT, HBCJG0 anti-HBc IgM,
-- YGJCJG liver biopsy, HBSJC0 recovery; AIDS: MZZYBZ/ZYGHID the visit, WHCD00 education,
-- HYZK00 marriage, JCYXRQ/QZRQ00/TKRQ00 dates, JZXM00 parent, BGYSXM reporting doctor and
-- FK0001 … FK0063 the answers.
CREATE SEQUENCE IF NOT EXISTS SQ_YS_CRBFK0_FKID00;
CREATE TABLE YS_CRBFK0 (
    FKID00 numeric(12) PRIMARY KEY,
    DJID00 numeric(12),
    CRBBS0 char(1),
    MZZYBZ char(1),
    ZYGHID numeric(12),
    YXSJ00 varchar(2),
    CXYGSJ varchar(6),
    YGTZ00 varchar(2),
    ALT000 varchar(20),
    HBCJG0 varchar(2),
    YGJCJG varchar(2),
    HBSJC0 varchar(2),
    WHCD00 varchar(20),
    HYZK00 varchar(20),
    JCYXRQ char(8),
    QZRQ00 char(8),
    TKRQ00 char(8),
    JZXM00 varchar(30),
    BGYSXM varchar(30),
    FK0001 varchar(60),
    FK0002 varchar(60),
    FK0003 varchar(60),
    FK0004 varchar(60),
    FK0005 varchar(60),
    FK0006 varchar(60),
    FK0007 varchar(60),
    FK0008 varchar(60),
    FK0009 varchar(60),
    FK0010 varchar(60),
    FK0011 varchar(60),
    FK0012 varchar(60),
    FK0013 varchar(60),
    FK0014 varchar(60),
    FK0015 varchar(60),
    FK0016 varchar(60),
    FK0017 varchar(60),
    FK0018 varchar(60),
    FK0019 varchar(60),
    FK0020 varchar(60),
    FK0021 varchar(60),
    FK0022 varchar(60),
    FK0023 varchar(60),
    FK0024 varchar(60),
    FK0025 varchar(60),
    FK0026 varchar(60),
    FK0027 varchar(60),
    FK0028 varchar(60),
    FK0029 varchar(60),
    FK0030 varchar(60),
    FK0031 varchar(60),
    FK0032 varchar(60),
    FK0033 varchar(60),
    FK0034 varchar(60),
    FK0035 varchar(60),
    FK0036 varchar(60),
    FK0037 varchar(60),
    FK0038 varchar(60),
    FK0039 varchar(60),
    FK0040 varchar(60),
    FK0041 varchar(60),
    FK0042 varchar(60),
    FK0043 varchar(60),
    FK0044 varchar(60),
    FK0045 varchar(60),
    FK0046 varchar(60),
    FK0047 varchar(60),
    FK0048 varchar(60),
    FK0049 varchar(60),
    FK0050 varchar(60),
    FK0051 varchar(60),
    FK0052 varchar(60),
    FK0053 varchar(60),
    FK0054 varchar(60),
    FK0055 varchar(60),
    FK0056 varchar(60),
    FK0057 varchar(60),
    FK0058 varchar(60),
    FK0059 varchar(60),
    FK0060 varchar(60),
    FK0061 varchar(60),
    FK0062 varchar(60),
    FK0063 varchar(60)
);
CREATE INDEX YS_CRBFK0_DJID00 ON YS_CRBFK0 (DJID00, CRBBS0);

-- VW_YS_MZCRDJ0: the report-card state of every visit (VW_YS_MZCRDJ_ALL, db/schema/
-- ys_crblist.sql, adds the list columns to it), one row per stored card of the
-- visit MZID00 (SFDJ00 "已登记", the card's own data) and, for a visit without a card, one
-- row per diagnosis of the visit (one row when it has none) with the patient's data from
-- the patient master (SFDJ00 "未登记", SFQR00 "N", no DJID00 or KPBH00). SFCRB0 is the
-- disease dictionary's class of the diagnosis ("0" not notifiable); a card whose
-- diagnosis is not in the dictionary counts as notifiable. DQKSMC is the visit's
-- department, TKYSXM and QRRXM0 the names of the reporting and confirming doctors,
-- TKRQ01 the report date again (the card window's date picker reads it; today for a
-- visit without a card). The visit's
-- registration GHH000, JZKS00, JZYS00, JZYSXM, JZRQ00, JZSJ00 come with both kinds.
CREATE VIEW VW_YS_MZCRDJ0 AS
SELECT c.MZID00, c.DJID00, '已登记'::varchar(6) AS SFDJ00, COALESCE(c.SFQR00, 'N')::char(1) AS SFQR00,
       COALESCE(i.SFCRB0, '1')::char(1) AS SFCRB0, c.ZDXXID, c.BRID00,
       c.HZXM00 AS BRXM00, c.HEJZXM, k.BMMC00 AS DQKSMC, c.SFZH00 AS BRZJBH, c.BRXB00, c.BRCSRQ, c.BRSZNL,
       c.TYDWMC, c.BRLXDH, c.BRLS00, c.BRZY00, c.BGDWMC, c.BGDWDH,
       c.DZSF00, c.DZDJS0, c.DZXQ00, c.DZXZJD, c.BRLXDZ, c.DZC000, c.DZMPH0,
       c.FBRQ00, c.ZDRQ00, c.ZDSJ00, c.TKSJ00, c.SWRQ00, c.BLFL01, c.BLFL02,
       c.TKYS00, t.ZWXM00 AS TKYSXM, c.TKRQ00, c.TKRQ00 AS TKRQ01,
       c.JBMC00, c.JCZCR0, c.BZ0000, c.KPBH00, c.QTCRB0, c.DZJBMC, c.TKYY00, c.KPLX00,
       c.CZY000, c.CZRQ00, c.CZSJ00, c.QRR000, q.ZWXM00 AS QRRXM0,
       r.GHH000, r.JZKS00, r.JZYS00, r.JZYSXM, r.JZRQ00, r.JZSJ00,
       c.CRB001, c.CRB002, c.CRB003, c.CRB004, c.CRB005, c.CRB006, c.CRB007, c.CRB008, c.CRB009, c.CRB010,
       c.CRB011, c.CRB012, c.CRB013, c.CRB014, c.CRB015, c.CRB016, c.CRB017, c.CRB018, c.CRB019, c.CRB020,
       c.CRB021, c.CRB022, c.CRB023, c.CRB024, c.CRB025, c.CRB026, c.CRB027, c.CRB028, c.CRB029, c.CRB030,
       c.CRB031, c.CRB032, c.CRB033, c.CRB034, c.CRB035, c.CRB036, c.CRB037, c.CRB038, c.CRB039, c.CRB040,
       c.CRB041, c.CRB042, c.CRB043, c.CRB044, c.CRB045, c.CRB046, c.CRB047, c.CRB048, c.CRB049, c.CRB050,
       c.CRB051, c.CRB052, c.CRB053, c.CRB054, c.CRB055, c.CRB056, c.CRB057, c.CRB058, c.CRB059, c.CRB060,
       c.CRB061, c.CRB062, c.CRB063, c.CRB064, c.CRB065, c.CRB066, c.CRB067, c.CRB068, c.CRB069, c.CRB070,
       c.CRB071, c.CRB072, c.CRB073, c.CRB074, c.CRB075, c.CRB076, c.CRB077, c.CRB078, c.CRB079, c.CRB080,
       c.CRB081, c.CRB082, c.CRB083
  FROM YS_CRBDJ0 c
  LEFT JOIN SF_BRXXB0 r ON r.GHID00 = c.MZID00
  LEFT JOIN BM_BMBM00 k ON k.BMBH00 = COALESCE(r.JZKS00, r.GHKS00)
  LEFT JOIN BM_YGBM00 t ON t.YGBH00 = c.TKYS00
  LEFT JOIN BM_YGBM00 q ON q.YGBH00 = c.QRR000
  LEFT JOIN YS_BRZDXX d ON d.ZDXXID = c.ZDXXID
  LEFT JOIN XT_ICD900 i ON i.ICD900 = d.ICD900
UNION ALL
SELECT r.GHID00 AS MZID00, NULL::numeric AS DJID00, '未登记'::varchar(6) AS SFDJ00, 'N'::char(1) AS SFQR00,
       COALESCE(i.SFCRB0, '0')::char(1) AS SFCRB0, d.ZDXXID, r.BRID00,
       p.BRXM00, NULL::varchar AS HEJZXM, k.BMMC00 AS DQKSMC, p.BRZJBH, p.BRXB00, p.BRCSRQ, NULL::varchar AS BRSZNL,
       p.TYDWMC, COALESCE(p.BRLXDH, p.BRDH00) AS BRLXDH, p.BRDYFW AS BRLS00, p.BRZY00,
       NULL::varchar AS BGDWMC, NULL::varchar AS BGDWDH,
       NULL::varchar AS DZSF00, NULL::varchar AS DZDJS0, NULL::varchar AS DZXQ00, NULL::varchar AS DZXZJD,
       NULL::varchar AS BRLXDZ, NULL::varchar AS DZC000, NULL::varchar AS DZMPH0,
       COALESCE(d.ZDRQ00, r.JZRQ00, r.GHRQ00) AS FBRQ00, COALESCE(d.ZDRQ00, r.JZRQ00, r.GHRQ00) AS ZDRQ00,
       COALESCE(d.ZDSJ00, r.JZSJ00) AS ZDSJ00, NULL::char(8) AS TKSJ00, NULL::char(8) AS SWRQ00,
       NULL::varchar AS BLFL01, NULL::varchar AS BLFL02,
       NULL::numeric AS TKYS00, NULL::varchar AS TKYSXM, NULL::char(8) AS TKRQ00,
       to_char(localtimestamp, 'YYYYMMDD')::char(8) AS TKRQ01,
       COALESCE(i.JBMC00, d.ZDMC00) AS JBMC00, NULL::char(1) AS JCZCR0, NULL::varchar AS BZ0000,
       NULL::varchar AS KPBH00, NULL::varchar AS QTCRB0, NULL::varchar AS DZJBMC, NULL::varchar AS TKYY00,
       NULL::varchar AS KPLX00,
       NULL::numeric AS CZY000, NULL::char(8) AS CZRQ00, NULL::char(8) AS CZSJ00, NULL::numeric AS QRR000,
       NULL::varchar AS QRRXM0,
       r.GHH000, r.JZKS00, r.JZYS00, r.JZYSXM, r.JZRQ00, r.JZSJ00,
       NULL::varchar(2) AS CRB001, NULL::varchar(2) AS CRB002, NULL::varchar(2) AS CRB003, NULL::varchar(2) AS CRB004,
       NULL::varchar(2) AS CRB005, NULL::varchar(2) AS CRB006, NULL::varchar(2) AS CRB007, NULL::varchar(2) AS CRB008,
       NULL::varchar(2) AS CRB009, NULL::varchar(2) AS CRB010, NULL::varchar(2) AS CRB011, NULL::varchar(2) AS CRB012,
       NULL::varchar(2) AS CRB013, NULL::varchar(2) AS CRB014, NULL::varchar(2) AS CRB015, NULL::varchar(2) AS CRB016,
       NULL::varchar(2) AS CRB017, NULL::varchar(2) AS CRB018, NULL::varchar(2) AS CRB019, NULL::varchar(2) AS CRB020,
       NULL::varchar(2) AS CRB021, NULL::varchar(2) AS CRB022, NULL::varchar(2) AS CRB023, NULL::varchar(2) AS CRB024,
       NULL::varchar(2) AS CRB025, NULL::varchar(2) AS CRB026, NULL::varchar(2) AS CRB027, NULL::varchar(2) AS CRB028,
       NULL::varchar(2) AS CRB029, NULL::varchar(2) AS CRB030, NULL::varchar(2) AS CRB031, NULL::varchar(2) AS CRB032,
       NULL::varchar(2) AS CRB033, NULL::varchar(2) AS CRB034, NULL::varchar(2) AS CRB035, NULL::varchar(2) AS CRB036,
       NULL::varchar(2) AS CRB037, NULL::varchar(2) AS CRB038, NULL::varchar(2) AS CRB039, NULL::varchar(2) AS CRB040,
       NULL::varchar(2) AS CRB041, NULL::varchar(2) AS CRB042, NULL::varchar(2) AS CRB043, NULL::varchar(2) AS CRB044,
       NULL::varchar(2) AS CRB045, NULL::varchar(2) AS CRB046, NULL::varchar(2) AS CRB047, NULL::varchar(2) AS CRB048,
       NULL::varchar(2) AS CRB049, NULL::varchar(2) AS CRB050, NULL::varchar(2) AS CRB051, NULL::varchar(2) AS CRB052,
       NULL::varchar(2) AS CRB053, NULL::varchar(2) AS CRB054, NULL::varchar(2) AS CRB055, NULL::varchar(2) AS CRB056,
       NULL::varchar(2) AS CRB057, NULL::varchar(2) AS CRB058, NULL::varchar(2) AS CRB059, NULL::varchar(2) AS CRB060,
       NULL::varchar(2) AS CRB061, NULL::varchar(2) AS CRB062, NULL::varchar(2) AS CRB063, NULL::varchar(2) AS CRB064,
       NULL::varchar(2) AS CRB065, NULL::varchar(2) AS CRB066, NULL::varchar(2) AS CRB067, NULL::varchar(2) AS CRB068,
       NULL::varchar(2) AS CRB069, NULL::varchar(2) AS CRB070, NULL::varchar(2) AS CRB071, NULL::varchar(2) AS CRB072,
       NULL::varchar(2) AS CRB073, NULL::varchar(2) AS CRB074, NULL::varchar(2) AS CRB075, NULL::varchar(2) AS CRB076,
       NULL::varchar(2) AS CRB077, NULL::varchar(2) AS CRB078, NULL::varchar(2) AS CRB079, NULL::varchar(2) AS CRB080,
       NULL::varchar(2) AS CRB081, NULL::varchar(2) AS CRB082, NULL::varchar(2) AS CRB083
  FROM SF_BRXXB0 r
  LEFT JOIN BM_BRXXB0 p ON p.BRID00 = r.BRID00
  LEFT JOIN BM_BMBM00 k ON k.BMBH00 = COALESCE(r.JZKS00, r.GHKS00)
  LEFT JOIN YS_BRZDXX d ON d.GHID00 = r.GHID00
  LEFT JOIN XT_ICD900 i ON i.ICD900 = d.ICD900
 WHERE NOT EXISTS (SELECT 1 FROM YS_CRBDJ0 x WHERE x.MZID00 = r.GHID00);

-- Cardiovascular registration cards (acute coronary events and strokes), one per
-- outpatient visit (ZYGHID the visit's GHID00), written by the card window of the
-- public-health reports. Flags "1"/"0"; the eight basis digits 1 typical, 2 atypical,
-- 3 no change, 4 not examined; dates "YYYYMMDD".
CREATE SEQUENCE IF NOT EXISTS SQ_YS_XXGBDJ_DJID00;
CREATE TABLE YS_XXGBDJ (
    DJID00 numeric(12) PRIMARY KEY,
    KPH000 varchar(40),            -- card number
    JBBM00 varchar(20),            -- ICD code
    MZZYBZ char(1) DEFAULT '0',    -- "0" outpatient
    ZYGHID numeric(12) NOT NULL,   -- the visit
    ZYH000 varchar(20),            -- inpatient number
    MZH000 varchar(20),            -- outpatient number
    HZXM00 varchar(40),
    BRXB00 varchar(10),
    BRCSRQ char(8),
    SFZH00 varchar(40),
    BRHYZK varchar(20),
    BRLXDH varchar(40),
    DZSF00 varchar(60), DZDJS0 varchar(60), DZXQ00 varchar(60), DZXZJD varchar(60),
    BRZY00 varchar(40),
    BRWHCD varchar(40),
    BRID00 numeric(12),
    JXXJGS char(1) DEFAULT '0', XXCS00 char(1) DEFAULT '0',
    ZWMXCX char(1) DEFAULT '0', NCX000 char(1) DEFAULT '0', NXSXC0 char(1) DEFAULT '0', SS0000 char(1) DEFAULT '0',
    -- the basis edits take only the digits 1 to 4, but as many as are typed ("12")
    LCZZ00 varchar(10), XDT000 varchar(10), XQM000 varchar(10), XGZY00 varchar(10),
    NDT000 varchar(10), NJY000 varchar(10), CT0000 varchar(10), CGZ000 varchar(10),
    MXQXZB char(1) DEFAULT '0', GXY000 char(1) DEFAULT '0', TNB000 char(1) DEFAULT '0',
    GZXZ00 char(1) DEFAULT '0', SY0000 char(1) DEFAULT '0', SJ0000 char(1) DEFAULT '0',
    FBRQ00 char(8),                -- onset
    QZRQ00 char(8),                -- diagnosis confirmed
    SFSCFB char(1) DEFAULT '0',    -- first onset
    TKDW00 varchar(100),           -- reporting unit
    TKYS00 varchar(40),            -- reporting doctor
    TKRQ00 char(8),                -- reporting date
    BSZY00 varchar(4000)           -- history summary
);
CREATE INDEX YS_XXGBDJ_ZYGHID ON YS_XXGBDJ (ZYGHID, DJID00);
-- A visit has one card (outpatient or ward): a second workstation's card of the same
-- visit is refused, never stored beside the first.
CREATE UNIQUE INDEX YS_XXGBDJ_VISIT ON YS_XXGBDJ (ZYGHID, MZZYBZ);

-- VW_YS_XXGBRDJ: one row per visit that qualifies for a cardiovascular card, with the
-- visit, the patient and, when the visit has a card, the card's values (DJID00 0 and the
-- card fields' defaults for a visit without one). Read by the encounter window's
-- NeedCardioReport (GHID00, DJID00), the card window (the patient and card columns) and
-- the list window (GHRQ00, MZZYBZ, BRNL00, BRLXDZ, ZDFX00, ZDYJ00, GHH000, MZH000).
-- A visit qualifies when it has a card, or a western diagnosis of an acute coronary
-- event or a stroke by its ICD code: I21/I22 myocardial infarction, I46.1 sudden cardiac
-- death, I60-I64 subarachnoid and intracerebral haemorrhage, infarction, stroke.
CREATE VIEW VW_YS_XXGBRDJ AS
SELECT g.GHID00,
       COALESCE(d.DJID00, 0) AS DJID00,
       g.BRID00,
       COALESCE(d.MZH000, trim(g.GHH000)) AS MZH000,
       d.KPH000, d.JBBM00, d.ZYH000,
       COALESCE(d.HZXM00, p.BRXM00) AS XM0000,
       COALESCE(d.BRXB00, p.BRXB00) AS XB0000,
       d.BRHYZK,
       COALESCE(d.BRCSRQ, p.BRCSRQ) AS BRCSRQ,
       COALESCE(d.BRZY00, p.BRZY00) AS BRZY00,
       COALESCE(d.SFZH00, p.BRZJBH) AS SFZH00,
       d.BRWHCD,
       COALESCE(d.BRLXDH, p.BRLXDH, p.BRDH00) AS BRLXDH,
       COALESCE(d.DZSF00, p.BRSZSF) AS DZSF00,
       COALESCE(d.DZDJS0, p.BRSZS0) AS DZDJS0,
       COALESCE(d.DZXQ00, p.BRSZQY) AS DZXQ00,
       COALESCE(d.DZXZJD, p.BRSZZ0) AS DZXZJD,
       COALESCE(d.JXXJGS, '0') AS JXXJGS, COALESCE(d.XXCS00, '0') AS XXCS00,
       COALESCE(d.ZWMXCX, '0') AS ZWMXCX, COALESCE(d.NCX000, '0') AS NCX000,
       COALESCE(d.NXSXC0, '0') AS NXSXC0, COALESCE(d.SS0000, '0') AS SS0000,
       d.LCZZ00, d.XDT000, d.XQM000, d.XGZY00, d.NDT000, d.NJY000, d.CT0000, d.CGZ000,
       COALESCE(d.MXQXZB, '0') AS MXQXZB, COALESCE(d.GXY000, '0') AS GXY000,
       COALESCE(d.TNB000, '0') AS TNB000, COALESCE(d.GZXZ00, '0') AS GZXZ00,
       COALESCE(d.SY0000, '0') AS SY0000, COALESCE(d.SJ0000, '0') AS SJ0000,
       d.FBRQ00, d.QZRQ00,
       COALESCE(d.SFSCFB, '0') AS SFSCFB,
       d.TKDW00, d.TKYS00, d.TKRQ00, d.BSZY00,
       g.GHRQ00,
       '0'::char(1) AS MZZYBZ,
       -- whole years at the visit, from the birth date
       CASE WHEN COALESCE(d.BRCSRQ, p.BRCSRQ) ~ '^[0-9]{8}$' AND g.GHRQ00 ~ '^[0-9]{8}$'
            THEN ((g.GHRQ00::int - COALESCE(d.BRCSRQ, p.BRCSRQ)::int) / 10000)::text || '岁' END AS BRNL00,
       COALESCE(NULLIF(concat_ws('', d.DZSF00, d.DZDJS0, d.DZXQ00, d.DZXZJD), ''), p.BRLXDZ, p.BRJTDZ) AS BRLXDZ,
       NULLIF(concat_ws('、',
                        CASE WHEN d.JXXJGS = '1' THEN '急性心肌梗死' END, CASE WHEN d.XXCS00 = '1' THEN '心性猝死' END,
                        CASE WHEN d.ZWMXCX = '1' THEN '蛛网膜下腔出血' END, CASE WHEN d.NCX000 = '1' THEN '脑出血' END,
                        CASE WHEN d.NXSXC0 = '1' THEN '脑血栓形成' END, CASE WHEN d.SS0000 = '1' THEN '栓塞' END),
              '') AS ZDFX00,
       NULLIF(concat_ws('、',
                        '临床症状' || d.LCZZ00, '心电图' || d.XDT000, '血清酶' || d.XQM000, '血管照影' || d.XGZY00,
                        '脑电图' || d.NDT000, '脑脊液' || d.NJY000, 'CT检查' || d.CT0000, '磁共振' || d.CGZ000),
              '') AS ZDYJ00,
       g.GHH000
FROM SF_BRXXB0 g
LEFT JOIN YS_XXGBDJ d ON d.ZYGHID = g.GHID00 AND d.MZZYBZ = '0'
LEFT JOIN BM_BRXXB0 p ON p.BRID00 = g.BRID00
WHERE d.DJID00 IS NOT NULL
   OR EXISTS (SELECT 1 FROM YS_BRZDXX z
               WHERE z.GHID00 = g.GHID00 AND z.SFXYZD = '1' AND z.ICD900 ~ '^(I2[12]|I46\.1|I6[0-4])');

-- VW_YS_JCJYD0: the exam and laboratory requests as the result viewers get them, one row
-- per request (YJ_YW0000) with its item's category LBBH00 ("3" imaging, "4" laboratory),
-- the item's interface code JKBH01, the interface codes of the ordering (KDKS01) and the
-- executing department (ZXKS01), and the item's exam category name JCLBMC with the
-- address of its reports JCLBWZ. ShowExamResult reads the first row of a visit, an
-- order, a request or a patient (the latest visit first).
CREATE VIEW VW_YS_JCJYD0 AS
SELECT a.YJDJH0, a.BRID00, a.MZZYBZ, a.ZYHGHH, a.ZYGHID,
       a.KDKSBH, kd.JKBH01 AS KDKS01,
       a.YJKSBH, zx.JKBH01 AS ZXKS01,
       z.LBBH00, a.KDYS00, z.JKBH01, a.KDRQ00, a.XMZT00, a.YZCFID, a.SL0000,
       c.JCLBMC, c.JCLBWZ, a.ZLXMID
FROM YJ_YW0000 a
JOIN BM_ZLZD00 z ON z.ZLXMID = a.ZLXMID
LEFT JOIN BM_BMBM00 kd ON kd.BMBH00 = a.KDKSBH
LEFT JOIN BM_BMBM00 zx ON zx.BMBH00 = a.YJKSBH
LEFT JOIN BM_JCLB00 c ON c.JCLBID = z.JCLBID;
-- Diagnosis handling texts (诊断处理模板): named texts of a diagnosis result and handling
-- opinion. ZDCLID from SQ_YS_ZDCL00_ZDCLID; "0000000000" is the none row. YSGZH0 and
-- SSKS00 the doctor who last wrote the name and that doctor's login department.
CREATE TABLE YS_ZDCL00 (
    ZDCLID char(10) PRIMARY KEY,
    ZDCLMC varchar(20),
    PYSM00 varchar(10),
    WBSM00 varchar(10),
    YSGZH0 numeric(8),
    SSKS00 numeric(6),
    ZDCLNR varchar(200)
);
CREATE SEQUENCE IF NOT EXISTS SQ_YS_ZDCL00_ZDCLID;
