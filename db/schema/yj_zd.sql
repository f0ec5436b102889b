-- The dictionaries and views the request pages order, price and route requests by. The
-- hospital's dictionary and charging programs keep the tables; the workstation reads them.

-- Charge items (收费项目): SFXMID, name XMMC00, code BH0000, pinyin and wubi initials, the
-- price SFJE00 (0 or empty: priced by hand within SFXX00..SFSX00; an empty limit, and an
-- upper limit of 0, mean none), the class JSXM00 ("0" standard "标准", "1" add-on "加收",
-- "2" material "材料"), the national code GJBM00, LSCL00 the codes of the materials that
-- may be charged beside a standard item (comma list; "0" none), YBBZ00 "Y" insured,
-- YYID00 the hospital that uses it (empty: every hospital).
CREATE TABLE BM_YYSFXM (
    SFXMID numeric(12) PRIMARY KEY,
    XMMC00 varchar(100) NOT NULL,
    BH0000 varchar(20),
    PYSM00 varchar(30),
    WBSM00 varchar(30),
    DW0000 varchar(20),
    SFJE00 numeric(14,4),
    SFXX00 numeric(14,4),
    SFSX00 numeric(14,4),
    JSXM00 char(1) DEFAULT '0',
    GJBM00 varchar(20),
    LSCL00 varchar(200),
    YBBZ00 char(1) DEFAULT 'N',
    YYID00 varchar(20)
);
CREATE INDEX BM_YYSFXM_PYSM00 ON BM_YYSFXM (PYSM00);

-- VW_BM_YYSFXM: the charge items with their national code, class and material list.
CREATE VIEW VW_BM_YYSFXM AS
SELECT SFXMID, XMMC00, BH0000, PYSM00, WBSM00, SFJE00, SFXX00, SFSX00, JSXM00, GJBM00,
       COALESCE(NULLIF(trim(LSCL00), ''), '0')::varchar AS LSCL00, YBBZ00, YYID00
  FROM BM_YYSFXM;

-- VW_YS_MZSFXM: the charge items the pricing window's picker offers: name, code,
-- initials, SFXMID, the price, the national code and the class (JSXM00).
CREATE VIEW VW_YS_MZSFXM AS
SELECT XMMC00, BH0000, PYSM00, WBSM00, SFXMID, SFJE00, GJBM00, JSXM00, YYID00
  FROM BM_YYSFXM;

-- The charge links of the treatment items: item ZLXMID is charged by SFXMID, SL0000
-- times, SFCS00 times a charge; MZZYBZ "0" outpatient, "1" inpatient, "2" both; GDBZ00
-- "Y" a line the item always carries; GJBM00 the national code of the link, SFLB00 its
-- class (add-on and material links carry the code of the standard item they belong to).
CREATE TABLE XT_ZLSFGX (
    ZLXMID numeric(12) NOT NULL,
    SFXMID numeric(12) NOT NULL,
    SL0000 numeric(12,2) DEFAULT 1,
    SFCS00 numeric(12,2) DEFAULT 1,
    MZZYBZ char(1) DEFAULT '2',
    GDBZ00 char(1) DEFAULT 'Y',
    GJBM00 varchar(20),
    SFLB00 char(1) DEFAULT '0',
    PRIMARY KEY (ZLXMID, SFXMID)
);

-- The structure of the treatment items: the child items ZXMID0 of an item SJXMID in the
-- order ZXMBH0; GDXMBZ "Y" a fixed detail item every request of the parent carries.
CREATE TABLE BM_ZLXMMX (
    SJXMID numeric(12) NOT NULL,
    ZXMID0 numeric(12) NOT NULL,
    ZXMBH0 varchar(20),
    GDXMBZ char(1) DEFAULT 'Y',
    PRIMARY KEY (SJXMID, ZXMID0)
);

-- VW_YS_YWMXXM: the possible detail items of a request's item: parent SJXMID, child
-- ZXMID0 with its name ZLXMJC, result unit JGDW00 and reference value CKZ000, the order
-- ZXMBH0 and GDXMBZ "Y" for a fixed one.
CREATE VIEW VW_YS_YWMXXM AS
SELECT m.SJXMID, m.ZXMID0, m.ZXMBH0, COALESCE(m.GDXMBZ, 'N')::varchar AS GDXMBZ,
       z.ZLXMJC, z.JGDW00, z.CKZ000
  FROM BM_ZLXMMX m
  JOIN BM_ZLZD00 z ON z.ZLXMID = m.ZXMID0;

-- VW_BM_ZLZD00: the treatment items as the detail-item window adds them.
CREATE VIEW VW_BM_ZLZD00 AS
SELECT ZLXMID, ZLXMJC, ZLXMBH, LBBH00, JCLBID, DW0000, JGDW00, CKZ000, PYSM00, WBSM00
  FROM BM_ZLZD00;

-- Body parts of the exam requests: code BWBH00, name BWMC00, initials, the exam category
-- JCLBID they belong to (0 every category).
CREATE TABLE BM_JCBW00 (
    BWBH00 varchar(20) PRIMARY KEY,
    BWMC00 varchar(50) NOT NULL,
    PYSM00 varchar(20),
    WBSM00 varchar(20),
    JCLBID numeric(8) DEFAULT 0
);

-- VW_YS_BWMC00: the body parts the choice window offers, with BWBH00, BWMC00, PYSM00
-- and JCLBID (0 valid for every exam category).
CREATE VIEW VW_YS_BWMC00 AS
SELECT BWBH00, BWMC00, PYSM00, COALESCE(JCLBID, 0) AS JCLBID
  FROM BM_JCBW00;

-- The departments that execute an item (科室项目): KSXMID, department BMBH00, item ZLXMID.
CREATE TABLE BM_KSXM00 (
    KSXMID numeric(12) PRIMARY KEY,
    BMBH00 numeric(6) NOT NULL,
    ZLXMID numeric(12) NOT NULL
);
CREATE INDEX BM_KSXM00_ZLXMID ON BM_KSXM00 (ZLXMID);

-- VW_YS_YJZXKS: the executing departments of an item with the department's name,
-- initials, hospital YYID00 and hospital group YYFZ00.
CREATE VIEW VW_YS_YJZXKS AS
SELECT k.ZLXMID, k.BMBH00, b.BMMC00, b.PYSM00, b.WBSM00, b.YYID00, y.YYFZ00, k.KSXMID
  FROM BM_KSXM00 k
  JOIN BM_BMBM00 b ON b.BMBH00 = k.BMBH00
  LEFT JOIN XT_YYXX00 y ON y.YYID00 = b.YYID00;

-- The receiving departments of a requesting department (项目服务方向): the items that
-- department SQXMKS orders go to JSKS00.
CREATE TABLE XT_XMFWFX (
    KSXMID numeric(12) PRIMARY KEY,
    SQXMKS numeric(6) NOT NULL,
    ZLXMID numeric(12) NOT NULL,
    JSKS00 numeric(6) NOT NULL
);
CREATE INDEX XT_XMFWFX_SQXMKS ON XT_XMFWFX (SQXMKS, ZLXMID);

-- VW_XT_XMFWFX: the receiving department BMBH00 of the item ZLXMID for the requesting
-- department SQXMKS.
CREATE VIEW VW_XT_XMFWFX AS
SELECT SQXMKS, ZLXMID, JSKS00 AS BMBH00, KSXMID FROM XT_XMFWFX;

-- VW_YS_YJJSKS: the same with the receiving department's name, initials and hospital.
CREATE VIEW VW_YS_YJJSKS AS
SELECT f.SQXMKS, f.ZLXMID, f.JSKS00 AS BMBH00, b.BMMC00, b.PYSM00, b.WBSM00, b.YYID00, f.KSXMID
  FROM XT_XMFWFX f
  JOIN BM_BMBM00 b ON b.BMBH00 = f.JSKS00;

-- The hospital's restrictions on requests (a site rule of SP_YS_YJTSXZ): ordering item
-- ZLXMID more than ZDSL00 times in one visit (empty: at all) answers XZLX00 with the text
-- TSXX00: 1 and 3 a notice, 2 a refusal, 4 a question.
CREATE TABLE XT_YJTSXZ (
    ZLXMID numeric(12) PRIMARY KEY,
    XZLX00 numeric(1) NOT NULL,
    ZDSL00 numeric(12,2),
    TSXX00 varchar(200) NOT NULL
);

-- Request-form kinds (申请单格式): SQDID0 the key (from sq_YS_SQDGS0_SQDID0), SQDH00 the
-- kind's number "申请单号", name SQDMC0, the blank form SQDNR0 (stored form: 4-byte
-- little-endian length, zlib stream; empty when none is stored), SYBZ00 "Y" in use. Kinds
-- are never deleted; number and name are unique (a kind keeps both filled). The template
-- trees (YS_SQDMB0) write a kind as three digits, so keys stay below 1000.
CREATE SEQUENCE IF NOT EXISTS sq_YS_SQDGS0_SQDID0;
CREATE TABLE YS_SQDGS0 (
    SQDID0 numeric(12) PRIMARY KEY,
    SQDH00 numeric(8),
    SQDMC0 varchar(100) NOT NULL,
    SQDNR0 bytea,
    SYBZ00 char(1) DEFAULT 'Y'
);
CREATE UNIQUE INDEX YS_SQDGS0_SQDH00 ON YS_SQDGS0 (SQDH00);
CREATE UNIQUE INDEX YS_SQDGS0_SQDMC0 ON YS_SQDGS0 (SQDMC0);

-- Complaint and special-history phrases of the request lines: ZSBSMC the text, LB0000
-- "1" complaint, "2" special history, LBID00 the class an item names (BM_ZLZD00.ZSLBID,
-- BSLBID), SYKS00 the department that uses it.
CREATE SEQUENCE IF NOT EXISTS SQ_YS_YXZSBS_ID0000;
CREATE TABLE YS_YXZSBS (
    ID0000 numeric(12) DEFAULT nextval('SQ_YS_YXZSBS_ID0000') PRIMARY KEY,
    ZSBSMC varchar(200) NOT NULL,
    LB0000 char(1) NOT NULL,
    LBID00 numeric(8),
    SYKS00 numeric(6),
    PYSM00 varchar(30),
    WBSM00 varchar(30)
);

-- VW_YS_YXZSBS: those phrases for the lookups.
CREATE VIEW VW_YS_YXZSBS AS
SELECT ZSBSMC, LB0000, LBID00, SYKS00, PYSM00, WBSM00 FROM YS_YXZSBS;

-- Inpatient stays, read by the request forms for the admission number ZYH000 and the bed
-- RYCWH0 of a patient who was ever admitted (the latest stay).
CREATE TABLE ZY_BRXXB0 (
    ZYID00 numeric(12) PRIMARY KEY,
    BRID00 numeric(12) NOT NULL,
    ZYH000 varchar(20),
    RYCWH0 varchar(20),
    RYRQ00 char(8)
);
CREATE INDEX ZY_BRXXB0_BRID00 ON ZY_BRXXB0 (BRID00);

-- VW_BQ_FBFYYZ: the items the other-items page orders (items, not classes, that may be
-- requested and are not stopped) with the columns of its item lookup: name, id, unit,
-- code, initials, remark, the amount SFJE00 (the outpatient charge links' prices, else
-- the item's own), self-pay ratio, insurance class name, code BH0000, rural-insurance
-- class and ratio, the category LBBH00, the exam category JCLBID and the notice GGBZTS.
CREATE VIEW VW_BQ_FBFYYZ AS
SELECT z.ZLXMJC, z.ZLXMID, z.DW0000, z.ZLXMBH, z.PYSM00, z.WBSM00, z.BZ0000,
       COALESCE((SELECT sum(COALESCE(s.SFJE00, 0) * COALESCE(g.SL0000, 1) * COALESCE(g.SFCS00, 1))
                   FROM XT_ZLSFGX g JOIN BM_YYSFXM s ON s.SFXMID = g.SFXMID
                  WHERE g.ZLXMID = z.ZLXMID AND g.MZZYBZ IN ('0', '2')), z.SFJE00, 0)::numeric(14,2) AS SFJE00,
       0::numeric AS ZFBL00, ''::varchar AS YBLBMC, z.ZLXMBH AS BH0000, ''::varchar AS NBLBMC,
       0::numeric AS NBZFBL, z.LBBH00, COALESCE(z.JCLBID, 0) AS JCLBID, z.JCQZYSX AS GGBZTS
  FROM BM_ZLZD00 z
 WHERE COALESCE(z.LBBZ00, '1') = '1' AND COALESCE(z.SFYXSQ, 'Y') = 'Y'
   AND (z.TZRQ00 IS NULL OR trim(z.TZRQ00) = '' OR z.TZRQ00 > to_char(localtimestamp, 'YYYYMMDD')::bpchar);

-- VW_YS_JCSQYW and VW_YS_JYSQYW: the outpatient exam and lab requests the request pages
-- list by the registration number ZYHGHH (lab: items of category "4"; exam: the others),
-- leaving out rows with a quantity of 0 or less and requests that a row of their visit
-- reverses (CXDJH0), with the item's code ZLXMBH and the executing department's name
-- BMMC. The exam view adds the form state SQZT00 ("未申请", or "已申请:" and the form id);
-- the lab view the specimen's name BBMC00 and the page's working columns ZJXGBZ "0"
-- (unchanged), TEMPDJH 0 and TMZT00 (barcode state, empty).
CREATE VIEW VW_YS_JCSQYW AS
SELECT a.*, z.ZLXMBH, b.BMMC00 AS BMMC,
       (CASE WHEN a.SQID00 IS NULL THEN '未申请' ELSE '已申请:' || a.SQID00::text END)::varchar AS SQZT00
  FROM YJ_YW0000 a
  JOIN BM_ZLZD00 z ON z.ZLXMID = a.ZLXMID
  LEFT JOIN BM_BMBM00 b ON b.BMBH00 = a.YJKSBH
 WHERE a.MZZYBZ = '0' AND COALESCE(z.LBBH00, '') <> '4' AND a.SL0000 > 0
   AND NOT EXISTS (SELECT 1 FROM YJ_YW0000 d WHERE d.CXDJH0 = a.YJDJH0 AND d.ZYHGHH = a.ZYHGHH);

CREATE VIEW VW_YS_JYSQYW AS
SELECT a.*, z.ZLXMBH, b.BMMC00 AS BMMC, '0'::varchar AS ZJXGBZ, 0::numeric AS TEMPDJH,
       s.BBMC00, NULL::varchar AS TMZT00
  FROM YJ_YW0000 a
  JOIN BM_ZLZD00 z ON z.ZLXMID = a.ZLXMID
  LEFT JOIN BM_BMBM00 b ON b.BMBH00 = a.YJKSBH
  LEFT JOIN BM_BBZD00 s ON s.BBID00 = a.BBID00
 WHERE a.MZZYBZ = '0' AND z.LBBH00 = '4' AND a.SL0000 > 0
   AND NOT EXISTS (SELECT 1 FROM YJ_YW0000 d WHERE d.CXDJH0 = a.YJDJH0 AND d.ZYHGHH = a.ZYHGHH);
