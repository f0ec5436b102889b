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
-- card is already reported; CZRQ00/CZSJ00 when written. SFCZ00 "1" a first-visit record,
-- any other value (also none) a follow-up; SFHC00 "1" once the composed record text is
-- stored in YS_BRBL00. The rich texts (RTF): BS0000 the history (on a follow-up the change
-- of the condition), TGJC00 the physical examination, SYSJC0 the auxiliary examinations,
-- ZDCLNR the handling. The vital signs TW0000 (℃), XTCS00 pulse and HXCS00 respiration
-- per minute, SSY000/SZY000 systolic and diastolic pressure; the tongue SZ0000, its
-- coating ST0000 and the pulse picture MX0000 as the doctor chose them.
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
    MX0000 varchar(40)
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
    LCZZ00 varchar(1), XDT000 varchar(1), XQM000 varchar(1), XGZY00 varchar(1),
    NDT000 varchar(1), NJY000 varchar(1), CT0000 varchar(1), CGZ000 varchar(1),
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

-- VW_YS_XXGBRDJ: one row per visit that qualifies for a cardiovascular card, with the
-- visit, the patient and, when the visit has a card, the card's values (DJID00 0 and the
-- card fields' defaults for a visit without one). Read by the encounter window's
-- NeedCardioReport (GHID00, DJID00), the card window (the patient and card columns) and
-- the list window (GHRQ00, MZZYBZ, BRNL00, BRLXDZ, ZDFX00, ZDYJ00, GHH000, MZH000).
-- Which visits qualify is the public-health reports' rule; until it is set here, the
-- visits that already have a card are the ones listed, so no visit is asked for a card
-- by a rule nobody has made.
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
JOIN YS_XXGBDJ d ON d.ZYGHID = g.GHID00 AND d.MZZYBZ = '0'
LEFT JOIN BM_BRXXB0 p ON p.BRID00 = g.BRID00;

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
