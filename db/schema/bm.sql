-- BM: the basic dictionaries shared by every program of the hospital system.

-- Departments. BMXZ00 is the kind ("1" clinic, "2" and "3" pharmacies, "5" medical
-- technology, "6" drug store, "9" ward), FLAG00 "1" in use, CZBZ00 "2" cancelled,
-- YYID00 the hospital (XT_YYXX00) the department belongs to.
CREATE TABLE BM_BMBM00 (
    BMBH00 numeric(6) PRIMARY KEY,
    BH0000 varchar(20),
    BMMC00 varchar(60) NOT NULL,
    PYSM00 varchar(30),
    WBSM00 varchar(30),
    BMXZ00 char(1),
    FLAG00 char(1) DEFAULT '1',
    CZBZ00 char(1) DEFAULT '0',
    YYID00 varchar(20),
    JKBH01 varchar(20),
    PXXH00 numeric(6)
);
CREATE INDEX BM_BMBM00_BMXZ00 ON BM_BMBM00 (BMXZ00);

-- Consulting rooms, watched by the waiting-queue displays and the registration desks.
-- ZT0000 "0" working, "1" paused, "2" stopped; FLAG00 "4" a consulting room; PBLX00
-- "1" a room of a department queue; JQBH00 the machine (XT_SQIPDZ) the room belongs to.
CREATE TABLE BM_CKBM00 (
    CKBH00 numeric(8) PRIMARY KEY,
    CKMC00 varchar(40) NOT NULL,
    BMBH00 numeric(6) NOT NULL,
    ZT0000 char(1) DEFAULT '2' NOT NULL,
    FLAG00 char(1),
    PBLX00 char(1) DEFAULT '0',
    JQBH00 numeric(8)
);
CREATE INDEX BM_CKBM00_BMBH00 ON BM_CKBM00 (BMBH00, FLAG00);

-- Rooms linked to a room (all rooms of BM_CKBM00): the triage desks SCKBH0 that direct
-- patients to a doctor's consulting room DCKBH0 (the doctor's message window lists them
-- as recipients), and the consulting rooms SCKBH0 served from a waiting room DCKBH0 (the
-- desk checks of the encounter window).
CREATE TABLE BM_CKDY00 (
    DCKBH0 numeric(8) NOT NULL,
    SCKBH0 numeric(8) NOT NULL,
    PRIMARY KEY (DCKBH0, SCKBH0)
);

-- Waiting categories of the queue: 1 and below ordinary, above 1 special categories
-- (elderly, soldiers …) whose entries wait outside the main queue until the doctor
-- places them.
CREATE TABLE BM_HZLB00 (
    HZLB00 numeric(4) PRIMARY KEY,
    HZLBMC varchar(20) NOT NULL
);

-- Employees. XKH000 the staff badge number the login is typed with (compared in upper
-- case), CZBZ00 "1" active ("2" cancelled), BMBH00 the home department. Passwords are
-- never plain: YHKL00 the login password and YHKL01 the second password as
-- GetPasswordHash(YGBH00, password), DLMM00 the login password in the older scrambled
-- form, MMQRRQ the date "YYYYMMDD" it was last confirmed. The rest are the doctor's
-- levels and defaults read by the encounter window and the pickers.
CREATE TABLE BM_YGBM00 (
    YGBH00 numeric(8) PRIMARY KEY,
    XKH000 char(20),
    ZWXM00 varchar(20),
    PYSM00 varchar(30),
    WBSM00 varchar(30),
    CZBZ00 char(1) DEFAULT '1',
    BMBH00 numeric(6),
    YGXZ00 varchar(10),
    YHKL00 varchar(32),
    YHKL01 varchar(32),
    DLMM00 varchar(64),
    MMQRRQ char(8),
    MZCFLB varchar(3),
    MRGHLB varchar(4),
    BRID00 numeric(12),
    YSLB00 varchar(4),
    CFJB00 numeric(2),
    GZDJ00 varchar(2),
    MZDJ00 varchar(2),
    DPDJ00 varchar(2),
    SJDJ00 varchar(2),
    KSSJB0 varchar(2)
);
CREATE INDEX BM_YGBM00_XKH000 ON BM_YGBM00 (upper(XKH000));
CREATE INDEX BM_YGBM00_BMBH00 ON BM_YGBM00 (BMBH00);
-- VW_ZY_YSXX00: the doctors the lookups offer: ZWXM00 name, XKH000 staff card, PYSM00 and
-- WBSM00 initials, BMMC00 department name, YGBH00 staff number; cancelled staff
-- (CZBZ00 "2") are left out.
CREATE VIEW VW_ZY_YSXX00 AS
SELECT e.ZWXM00, e.XKH000, e.PYSM00, e.WBSM00, d.BMMC00, e.YGBH00
  FROM BM_YGBM00 e
  LEFT JOIN BM_BMBM00 d ON d.BMBH00 = e.BMBH00
 WHERE COALESCE(e.CZBZ00, '1') <> '2';

-- Skin-test kinds picked on prescription lines that need a skin test, and read by the
-- item rules. PSID00 from SQ_BM_PS0000_PSID00 as its plain digits; "00" is the none row
-- that other tables store for no kind. YXBZ00 "1" valid (pickers offer only those); the
-- row named "皮试" is the plain skin test that the prescription pages propose.
CREATE TABLE BM_PS0000 (
    PSID00 char(2) PRIMARY KEY,
    PSMC00 varchar(10),
    PSDM00 varchar(10),
    PYSM00 varchar(10),
    WBSM00 varchar(10),
    PSSM00 varchar(40),
    YXBZ00 char(1) DEFAULT '1'
);
CREATE SEQUENCE IF NOT EXISTS SQ_BM_PS0000_PSID00;

-- Drug usages (routes of administration) picked for prescription lines. YFID00 from
-- SQ_BM_YPYF00_YFID00 as its plain digits; a name is used once. YXTZBZ "0" the usage may
-- share a group, "1" not; YFLBID the category (BQ_YFLB00); YPYFBZ "1" drug usage, "2"
-- whole-dose usage, "3" item usage; TYBZ00 "1" usable, "0" stopped; MRQSSJ the default
-- start time "HH:MM" or empty.
CREATE TABLE BM_YPYF00 (
    YFID00 char(3) PRIMARY KEY,
    YPYFMC varchar(20) NOT NULL,
    PYSM00 varchar(10) NOT NULL,
    WBSM00 varchar(10) NOT NULL,
    YXTZBZ char(1) DEFAULT '0',
    YFLBID numeric(6),
    YPYFBZ char(1) DEFAULT '1',
    TYBZ00 varchar(4) DEFAULT '1',
    BZ0000 varchar(10),
    MRQSSJ varchar(5),
    CONSTRAINT BM_YPYF00_YPYFMC UNIQUE (YPYFMC)
);
CREATE SEQUENCE IF NOT EXISTS SQ_BM_YPYF00_YFID00;

-- Usage notes: free instructions attached to a usage on prescription lines. YFSMID from
-- SQ_BM_YPYFSM_YFSMID; "00" is the none row. DJLTS0 marks the notes the prescription
-- checks offer: "1" a reason for a dose above the drug's maximum, "2" a reason for a
-- duration above the limit.
CREATE TABLE BM_YPYFSM (
    YFSMID char(2) PRIMARY KEY,
    YFSMMC varchar(30),
    PYSM00 varchar(10),
    WBSM00 varchar(10),
    BZ0000 varchar(10),
    DJLTS0 char(1)
);
CREATE SEQUENCE IF NOT EXISTS SQ_BM_YPYFSM_YFSMID;

-- Specimens picked for lab items (through BM_JYXMBB); BBID00 typed by the user.
CREATE TABLE BM_BBZD00 (
    BBID00 varchar(5) PRIMARY KEY,
    BBMC00 varchar(40),
    BZ0000 varchar(40)
);

-- Insurance patient categories by name (BRLBMC): the insurance centre category, the
-- insurance patient category and the charge class they stand for.
CREATE TABLE BM_YBBRLB (
    BRLBMC varchar(60),
    YBZXLB varchar(10),
    YBBRLB varchar(10),
    FBBH00 varchar(10)
);
CREATE INDEX BM_YBBRLB_BRLBMC ON BM_YBBRLB (BRLBMC);

-- The insurance special diseases per insurance centre category YBZXLB: BH0000 the code,
-- MC0000 the name, PXZD00 the display order; MLXZBZ how the catalogue limits the items
-- of the disease ("0"/"1" any item of the category, "2"/"3" only the items listed for
-- the disease in BM_XMBZ00).
CREATE TABLE BM_TSBZB0 (
    YBZXLB varchar(10) NOT NULL,
    BH0000 varchar(20) NOT NULL,
    MC0000 varchar(100),
    MLXZBZ char(1) DEFAULT '0',
    PXZD00 numeric(6),
    PRIMARY KEY (YBZXLB, BH0000)
);

-- The general dictionary: named lists (ZDMC00) of entries with a code BH0000, a name
-- MC0000, an inner number NBBH00, a remark or value BZ0000, a number DJ0000 (the drug id
-- of the drug lists, "人流控制药品目录") and a display order XSXH00; YXBZ00 "1" valid.
CREATE TABLE BM_TYZD00 (
    ZDMC00 varchar(60) NOT NULL,
    BH0000 varchar(20),
    MC0000 varchar(200),
    NBBH00 varchar(20),
    BZ0000 varchar(400),
    XSXH00 numeric(6),
    YXBZ00 char(1) DEFAULT '1',
    DJ0000 numeric(14,4)
);
CREATE INDEX BM_TYZD00_ZDMC00 ON BM_TYZD00 (ZDMC00);

-- Exam categories: JCLBID the category, JCLBMC its name, JCLBWZ the address of its
-- image-text reports (the result viewer takes it in place of the workstation's report
-- address), JMURL0 the address of the exam-appointment web page.
CREATE TABLE BM_JCLB00 (
    JCLBID numeric(8),
    JCLBMC varchar(60),
    JCLBWZ varchar(400),
    JMURL0 varchar(400)
);
CREATE UNIQUE INDEX BM_JCLB00_JCLBID ON BM_JCLB00 (JCLBID);

-- Treatment items and their classes, kept by the hospital's dictionary programs.
-- ZLXMBH the code (an item's begins with its class's), LBBZ00 "0" a class, "1" an item;
-- LBBH00 the item category ("3" exam, "4" laboratory, other kinds besides); JKBH01 the
-- item's code in the laboratory and imaging systems; JCLBID its exam category
-- (BM_JCLB00); SQDID0 its electronic request form type; GDXMBZ "Y" has fixed detail
-- items, FBZXBZ "Y" executed in steps; SFYXSQ "Y" may be requested; QYRQ00/TZRQ00 valid
-- from, stopped ("YYYYMMDD"); ZLXMJC the short name shown, ZLXMMC the full name, XXMS00
-- the description (the knowledge base lists it); SFJE00 the item's price, FYID00 the
-- branch hospital that uses it (empty or "0": every branch). The request pages read
-- DLKSZX "Y" (the ordering department executes the item itself), ZXKS00 the item's fixed
-- executing department (0 none), ZSLBID and BSLBID the classes of the complaint and
-- special-history phrases it offers (VW_YS_YXZSBS).
CREATE TABLE BM_ZLZD00 (
    ZLXMID numeric(12) PRIMARY KEY,
    ZLXMJC varchar(100),
    ZLXMMC varchar(200),
    ZLXMBH varchar(20),
    LBBZ00 char(1) DEFAULT '1',
    LBBH00 varchar(4),
    JKBH01 varchar(20),
    JCLBID numeric(8),
    SQDID0 numeric(12),
    JCQZYSX varchar(400),
    GDXMBZ char(1) DEFAULT 'N',
    FBZXBZ char(1) DEFAULT 'N',
    DW0000 varchar(20),
    PYSM00 varchar(15),
    WBSM00 varchar(15),
    JGDW00 varchar(20),
    CKZ000 varchar(100),
    XXMS00 varchar(400),
    SFYXSQ char(1) DEFAULT 'Y',
    QYRQ00 char(8),
    TZRQ00 char(8),
    BZ0000 varchar(200),
    SFJE00 numeric(14,4),
    FYID00 char(6),
    DLKSZX char(1) DEFAULT 'N',
    ZXKS00 numeric(6) DEFAULT 0,
    ZSLBID numeric(8),
    BSLBID numeric(8)
);

-- Registration categories. GHDJ00 the level of the category (an emergency category of
-- the same level is found by its name), SFYX00 "Y" in use, GHQXBZ what the category may
-- not order ("1" no prescriptions, "2" no requests, "3" neither).
CREATE TABLE BM_GHLBB0 (
    LBBH00 numeric(8) PRIMARY KEY,
    LBMC00 varchar(40) NOT NULL,
    GHDJ00 numeric(2),
    SFYX00 char(1) DEFAULT 'Y',
    PY0000 varchar(20),
    WB0000 varchar(20),
    GHQXBZ char(1) DEFAULT '0'
);

-- The registration categories a department may use.
CREATE TABLE BM_KSGHDY (
    BMBH00 numeric(6) NOT NULL,
    LBBH00 numeric(8) NOT NULL
);
CREATE INDEX BM_KSGHDY_BMBH00 ON BM_KSGHDY (BMBH00);

-- Allergies and physiological states of a patient per visit, written for the whole
-- hospital system (MZBZ00 '0' outpatient). JLFL00: '0' pathophysiological state, '1'
-- allergy class, '2' allergen, '3' allergy drug, '4' special physiological state (codes
-- "001" to "006"); SFYX00 'Y' valid, 'N' revoked.
CREATE SEQUENCE IF NOT EXISTS SQ_BM_BRGMXX_ID0000;
CREATE TABLE BM_BRGMXX (
    ID0000 numeric(12) PRIMARY KEY,
    BRID00 numeric(12),
    GHID00 numeric(12),
    MZBZ00 char(1),
    JLFL00 char(1),
    DM0000 varchar(20),
    MC0000 varchar(60),
    LRRQ00 char(8),
    LRSJ00 char(8),
    CZY000 numeric(8),
    SFYX00 char(1) DEFAULT 'Y',
    XGRQ00 char(8),
    XGSJ00 char(8),
    XGR000 numeric(8)
);
CREATE INDEX BM_BRGMXX_GHID00 ON BM_BRGMXX (GHID00, BRID00);

-- Drugs, kept by the pharmacy and drug-store programs. YPNM00 the inner number every
-- prescription line points at, YPBM00 the drug code, YPMC00 the name, PYSM00 and WBSM00
-- its pinyin and wubi initials (lower case, SF_YJ_GETPYSM / SF_YJ_GETWBSM), YPGG00 the
-- strength and pack; LBBH00 the class ("0" western, "1" patent, "2" herbal, "3" both);
-- ZDXL00 the largest single dose, NDJCTS the concentration-monitoring note; the DJ levels
-- the prescriber must reach; PXH000 the display order. Units: JLDW00 the base unit,
-- KCDW00 the stock unit, ZYFYDW and MZFYDW the inpatient and outpatient dispensing units;
-- K2J000, Z2J000, M2J000 how many base units one stock, inpatient or outpatient unit holds
-- (F2J000 the pharmacy's dispensing unit); LSJ000 and GJJ000 the retail and purchase
-- price of one stock unit.
-- The order templates read M2J000 and Z2J000 as the dose units per outpatient and
-- inpatient unit; CYL000 the usual single dose, QZFS00 the rounding mode, YPMCLB "1" when
-- the drug is known by its second (generic) name YPTYM0, YPSYSM the notes shown under the
-- drug look-up; ZTBZ00 "1" out of use.
CREATE TABLE BM_YD0000 (
    YPNM00 numeric(10) PRIMARY KEY,
    YPBM00 varchar(20),
    YPMC00 varchar(100) NOT NULL,
    YPTYM0 varchar(100),
    PYSM00 varchar(40),
    WBSM00 varchar(40),
    YPGG00 varchar(60),
    LBBH00 char(1),
    JXBH00 varchar(10),
    JLDW00 varchar(10),
    KCDW00 varchar(10),
    MZFYDW varchar(10),
    ZYFYDW varchar(10),
    MZKFDW varchar(10),
    NSBL00 numeric(10,2) DEFAULT 1,
    JL0000 numeric(12,4),
    ZDXL00 numeric(12,4),
    ZJJL2J numeric(12,4),
    NDJCTS varchar(200),
    K2J000 numeric(14,4),
    M2J000 numeric(14,4),
    F2J000 numeric(14,4),
    CFJB00 numeric(2) DEFAULT 0,
    DPDJ00 varchar(2) DEFAULT '0',
    MZDJ00 varchar(2) DEFAULT '0',
    SJDJ00 varchar(2) DEFAULT '0',
    KSSJB0 varchar(2) DEFAULT '0',
    GZDJ00 varchar(2) DEFAULT '0',
    YBZXLB varchar(10),
    PXH000 numeric(8),
    ZTBZ00 char(1) DEFAULT '0',
    Z2J000 numeric(14,4),
    LSJ000 numeric(14,4),
    GJJ000 numeric(14,4),
    CYL000 numeric(12,4),
    QZFS00 char(1),
    YPMCLB char(1),
    YPSYSM varchar(400)
);
-- The lookup edit lists code, name, pinyin or wubi matches in field order and cuts the list
-- at a few dozen rows. Under the database's C collation a plain btree serves both the
-- prefix search and that order, so a short prefix stops after the first rows instead of
-- sorting them all; the search tags of db/schema/xt_jsbq.sql serve the "anywhere" and
-- "in order" patterns.
CREATE INDEX BM_YD0000_YPBM00 ON BM_YD0000 (YPBM00);
CREATE INDEX BM_YD0000_YPMC00 ON BM_YD0000 (YPMC00);
CREATE INDEX BM_YD0000_PYSM00 ON BM_YD0000 (PYSM00);
CREATE INDEX BM_YD0000_WBSM00 ON BM_YD0000 (WBSM00);

-- The patient master, kept by the registration and card desks; the workstation reads it
-- and corrects a few fields (identity number, phone, address) from the encounter window.
-- BRID00 the patient; BRBLH0 the medical-record number (blank-padded to 30, as it is
-- bound); BRXM00 name, BRXB00 sex, BRCSRQ birth date "YYYYMMDD", BRZY00 occupation;
-- BRZJBH identity number; YBID00 insurance id (the identity number for identity-card
-- insurance), YBKH00 insurance card; FBBH00 fee class ("3" insurance), YBLB00 insurance
-- kind, BRLX00 patient type, BRXX00 blood type; BRJTDZ home address, BRDH00 phone,
-- BRSZSF/BRSZS0/BRSZZ0/BRSZC0 province, city, town, village, BRSZQY district; the contact
-- person BRLXXM with LXRXB0 (sex text), BRLXDH, LXRSFZ, BRLXDZ; TYDWMC work unit, BRDYFW
-- origin; BRTZ00 weight, BRMZ00 nationality, BRZTQK patient state text, SFXNH0 "1" rural
-- insurance, SFYDY0 flag; SFYD00 "1" preferential treatment (优待) at registration,
-- GRSFEN the card kind the registration window names ("B"); ZYZT00 "1" while the patient
-- is in hospital; YBZXLB and YBBRLB
-- the insurance centre and insurance patient categories; YBSBK0 "1" the patient holds a
-- social-security card with an electronic wallet.
CREATE TABLE BM_BRXXB0 (
    BRID00 numeric(12) PRIMARY KEY,
    BRBLH0 char(30),
    BRXM00 varchar(40),
    BRXB00 varchar(4),
    BRCSRQ char(8),
    BRZY00 varchar(40),
    BRZJBH varchar(40),
    YBID00 varchar(40),
    YBKH00 varchar(40),
    FBBH00 varchar(10),
    YBLB00 varchar(10),
    BRLX00 varchar(10),
    BRXX00 varchar(10),
    BRJTDZ varchar(200),
    BRDH00 varchar(40),
    BRSZSF varchar(40),
    BRSZS0 varchar(40),
    BRSZZ0 varchar(40),
    BRSZC0 varchar(40),
    BRSZQY varchar(40),
    BRLXXM varchar(40),
    LXRXB0 varchar(10),
    BRLXDH varchar(40),
    LXRSFZ varchar(40),
    BRLXDZ varchar(200),
    TYDWMC varchar(100),
    BRDYFW varchar(40),
    BRTZ00 varchar(20),
    BRMZ00 varchar(20),
    BRZTQK varchar(40),
    SFXNH0 char(1) DEFAULT 'N',
    SFYDY0 varchar(10),
    SFYD00 char(1) DEFAULT '0',
    GRSFEN varchar(4),
    ZYZT00 char(1) DEFAULT '0',
    YBZXLB varchar(10),
    YBBRLB varchar(10),
    YBSBK0 varchar(10)
);
CREATE INDEX BM_BRXXB0_BRBLH0 ON BM_BRXXB0 (BRBLH0);
CREATE INDEX BM_BRXXB0_YBID00 ON BM_BRXXB0 (YBID00);

-- Knowledge-base entries, written by the hospital's knowledge-base program: for a
-- dictionary item YYNM00 of kind LB0000 ("1" treatment item, "2" drug) the entry ZSKID0,
-- edited on CRDATE ("YYYYMMDD") at CRTIME by CZYXM0, with its summary ZSKZY0 and the file
-- name WBNAME of its converted web document (empty until converted).
CREATE TABLE BM_ZSK000 (
    ZSKID0 numeric(12) PRIMARY KEY,
    YYNM00 numeric(12) NOT NULL,
    LB0000 char(1) NOT NULL,
    CRDATE char(8),
    CRTIME char(8),
    WBNAME varchar(200),
    ZSKZY0 varchar(2000),
    CZYXM0 varchar(40)
);
CREATE INDEX BM_ZSK000_YYNM00 ON BM_ZSK000 (YYNM00, LB0000);

-- The knowledge-base catalogue the browser reads: one row per entry of a dictionary item.
CREATE VIEW VW_BM_ZSK000 AS
    SELECT YYNM00, LB0000, ZSKID0, CRDATE, CRTIME, WBNAME, ZSKZY0, CZYXM0 FROM BM_ZSK000;

-- Doctor classes: YSLBMC the name, SCJKDJ the grade the drug-review messages carry.
CREATE TABLE BM_YSLB00 (
    YSLB00 varchar(4) PRIMARY KEY,
    YSLBMC varchar(40),
    SCJKDJ varchar(4)
);

-- Descriptive phrases of diagnoses and requests (辅助医嘱): the record page offers them
-- as a check list, the request pages as body-part or diagnosis phrases. ZDMSH0 from
-- SQ_BM_ZDMS00_ZDMSH0; "00" is the none row. JCLBID the exam category a body-part
-- phrase belongs to (0 every category).
CREATE TABLE BM_ZDMS00 (
    ZDMSH0 char(2) PRIMARY KEY,
    ZDMSMC varchar(20),
    PYSM00 varchar(10),
    WBSM00 varchar(10),
    JCLBID numeric(8) DEFAULT 0
);
CREATE SEQUENCE IF NOT EXISTS SQ_BM_ZDMS00_ZDMSH0;

-- Places of residence for the patient's address: ZDLB00 the level (1 province, 2 city,
-- 3 county or town, 4 village), FJDID0 the parent place (0 for entries valid under any
-- parent), SFYX00 'Y' valid, SFMRZ0 '0' the default entry of its level; PY0000 and
-- WB0000 the pinyin and wubi initials the picker searches.
CREATE TABLE BM_BRXXZD (
    XXZDID numeric(10) PRIMARY KEY,
    MC0000 varchar(60) NOT NULL,
    PY0000 varchar(30),
    WB0000 varchar(30),
    ZDLB00 numeric(1) NOT NULL,
    FJDID0 numeric(10) DEFAULT 0,
    SFYX00 char(1) DEFAULT 'Y',
    SFMRZ0 char(1) DEFAULT '1'
);
CREATE INDEX BM_BRXXZD_ZDLB00 ON BM_BRXXZD (ZDLB00, FJDID0);
CREATE INDEX BM_BRXXZD_MC0000 ON BM_BRXXZD (MC0000);
CREATE INDEX BM_BRXXZD_PY0000 ON BM_BRXXZD (PY0000);
CREATE INDEX BM_BRXXZD_WB0000 ON BM_BRXXZD (WB0000);
-- VM_BM_BRXXZD: the address pick lists of the report card, one row per valid place
-- (XXZDID, MC0000, level ZDLB00, parent FJDID0, ordering SFMRZ0: the default entry "0"
-- first). A place valid under any parent (FJDID0 0) is listed under every place of the
-- level above, so each list is found by its parent alone.
CREATE VIEW VM_BM_BRXXZD AS
SELECT z.XXZDID, z.MC0000, z.ZDLB00, z.FJDID0, z.SFMRZ0
  FROM BM_BRXXZD z
 WHERE z.SFYX00 = 'Y' AND (z.ZDLB00 = 1 OR z.FJDID0 <> 0)
UNION ALL
SELECT z.XXZDID, z.MC0000, z.ZDLB00, p.XXZDID AS FJDID0, z.SFMRZ0
  FROM BM_BRXXZD z
  JOIN BM_BRXXZD p ON p.ZDLB00 = z.ZDLB00 - 1 AND p.SFYX00 = 'Y'
 WHERE z.SFYX00 = 'Y' AND z.ZDLB00 > 1 AND z.FJDID0 = 0;

-- Dosing frequencies; YXBZ00 'Y' valid. ZQCS00 the times per cycle, ZQCD00 the cycle's
-- length in its unit ZQDW00 ("天", "周", "小时"); MZZYBZ "0" outpatient and inpatient, "1"
-- outpatient, "2" inpatient only; PYSM00/WBSM00 the search initials, BH0000 the code the
-- look-ups search, SM0000 a note, ORDER0 the list order. HSZQCD is the cycle in hours, as
-- the drug-review services are told a frequency ("ZQCS00 × 24 / HSZQCD"): kept from the
-- cycle and its unit, so that it can never disagree with them.
CREATE TABLE BM_PC0000 (
    PCID00 varchar(10) PRIMARY KEY,
    PCMC00 varchar(40),
    YXBZ00 char(1) DEFAULT 'Y',
    PYSM00 varchar(20),
    WBSM00 varchar(20),
    SM0000 varchar(60),
    ZQCD00 numeric(4) DEFAULT 1,
    ZQDW00 varchar(10),
    ZQCS00 numeric(8,2),
    BH0000 varchar(10),
    MZZYBZ char(1) DEFAULT '0',
    ORDER0 numeric(6),
    HSZQCD numeric(8) GENERATED ALWAYS AS (coalesce(ZQCD00, 1) * CASE trim(ZQDW00) WHEN '周' THEN 168
                                           WHEN '小时' THEN 1 ELSE 24 END) STORED
);

-- Decoction methods of herbal prescriptions ("煎服", "冲服" …).
CREATE TABLE BM_YPZJYF (
    YFID00 varchar(10) PRIMARY KEY,
    ZJYFMC varchar(40) NOT NULL,
    YXBZ00 char(1) DEFAULT 'Y'
);
-- VW_BM_YPZJYF: the valid decoction methods, YFID00 and ZJYFMC, in id order.
CREATE VIEW VW_BM_YPZJYF AS
    SELECT YFID00, ZJYFMC FROM BM_YPZJYF WHERE YXBZ00 = 'Y' ORDER BY YFID00;

-- VW_YS_DMYPSR (the narcotic drugs by pharmacy) is in ys_gmyg.sql, after the pharmacies' stock.

-- Fee classes of patients (FBBH00 "3" the insurance class) and their names.
CREATE TABLE BM_BRFBB0 (
    FBBH00 varchar(10) PRIMARY KEY,
    FBMC00 varchar(40) NOT NULL
);
