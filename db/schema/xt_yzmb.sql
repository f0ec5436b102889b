-- Order (prescription) templates: the category trees of the three scopes, the template
-- headers and their drug and treatment-item lines, and the look-up views the template
-- windows search.

-- Categories of all three scopes. MBGS00 the scope: "0" personal (owner SYMBYS, an
-- employee), "1" department (owner SYMBKS, a department), "2" hospital-wide (both 0),
-- FYID00 the branch hospital of a hospital-wide category (blank-padded to six; null is
-- the shared branch "0"). MBLBBH the hierarchical code: a root has two characters ('00'
-- personal, '01' department, '02' the shared hospital-wide tree, 'Y1'…'Y9' the trees of
-- the other branches) and every other category's code is its parent's followed by two
-- characters, so a tree is rebuilt from the codes alone. CJRQ00/CJSJ00 the creation date
-- "YYYYMMDD" and time (the personal root only). Deleting a category deletes its templates.
CREATE SEQUENCE IF NOT EXISTS SQ_XT_YZMBLB_MBLBID;
CREATE TABLE XT_YZMBLB (
    MBLBID numeric(12) PRIMARY KEY DEFAULT nextval('sq_xt_yzmblb_mblbid'),
    MBLBBH varchar(20) NOT NULL,
    SYMBYS numeric(8) DEFAULT 0 NOT NULL,
    SYMBKS numeric(8) DEFAULT 0 NOT NULL,
    MBGS00 char(1) NOT NULL,
    MBLBMC varchar(60) NOT NULL,
    CZY000 numeric(8),
    CJRQ00 char(8),
    CJSJ00 char(8),
    FYID00 char(6),
    CONSTRAINT XT_YZMBLB_MBLBBH UNIQUE (MBLBBH, SYMBYS, SYMBKS, MBGS00)
);
CREATE INDEX XT_YZMBLB_OWNER ON XT_YZMBLB (MBGS00, SYMBYS, SYMBKS);

-- Template headers. MBLBID the category; MBMC00 the name with its pinyin and wubi
-- initials PYSM00/WBSM00 (lower case, SF_YJ_GETPYSM / SF_YJ_GETWBSM); YXBZ00 "1" valid,
-- "0" not; BZ0000 the remark; CZY000 who made it; CJRQ00/CJSJ00 when (personal
-- templates). Deleting a header deletes its lines.
CREATE SEQUENCE IF NOT EXISTS SQ_XT_YZMB00_MBID00;
CREATE TABLE XT_YZMB00 (
    MBID00 numeric(12) PRIMARY KEY,
    MBLBID numeric(12) NOT NULL REFERENCES XT_YZMBLB (MBLBID) ON DELETE CASCADE,
    MBMC00 varchar(60) NOT NULL,
    CZY000 numeric(8),
    PYSM00 varchar(60) NOT NULL,
    WBSM00 varchar(60) NOT NULL,
    YXBZ00 char(1) NOT NULL,
    BZ0000 varchar(200),
    CJRQ00 char(8),
    CJSJ00 char(8)
);
CREATE INDEX XT_YZMB00_MBLBID ON XT_YZMB00 (MBLBID);

-- Drug lines of a template: YPLB00 "0" western and patent drugs, "1" herbal drugs.
-- Western lines: YPNM00 the drug (BM_YD0000) with YPMC00 its name as shown, JL0000 the
-- single dose in the drug's dose unit, YFID00 the usage (BM_YPYF00, stored trimmed),
-- PCID00 the frequency, YYSJ00/YYSJDW the course and its unit ("天", "2周" …), YPZSL0 the
-- total in dose units, ZLDW00 the unit the total is shown in, ZB0000 "1" a member of the
-- group of the line above (the group values are the head's), ZBBH00/ZNXH00 the group and
-- the place in it (lines are read in this order), YYZF00 the instructions. Herbal lines:
-- JL0000 the quantity per dose, YFID00 the usage of the whole prescription, YYZF00 its
-- instructions, TS0000 the number of doses, XMYFMC the drug's own usage. QZFS00 the
-- drug's rounding mode, copied from the dictionary.
CREATE SEQUENCE IF NOT EXISTS SQ_XT_YPMBMX_MXID00;
CREATE TABLE XT_YPMBMX (
    MXID00 numeric(12) PRIMARY KEY DEFAULT nextval('sq_xt_ypmbmx_mxid00'),
    MBID00 numeric(12) NOT NULL REFERENCES XT_YZMB00 (MBID00) ON DELETE CASCADE,
    YPLB00 char(1) DEFAULT '0' NOT NULL,
    YPNM00 numeric(10),
    YPMC00 varchar(100),
    JL0000 numeric(14,4),
    YFID00 varchar(10),
    PCID00 varchar(10),
    YYSJ00 numeric(10,2),
    YYSJDW varchar(10),
    YPZSL0 numeric(16,4),
    ZLDW00 varchar(10),
    ZB0000 char(1) DEFAULT '0',
    ZBBH00 numeric(6),
    ZNXH00 numeric(6),
    YYZF00 varchar(100),
    TS0000 numeric(4),
    XMYFMC varchar(40),
    QZFS00 char(1)
);
CREATE INDEX XT_YPMBMX_MBID00 ON XT_YPMBMX (MBID00, YPLB00, ZBBH00, ZNXH00);

-- Treatment-item lines of a template: CLBZ00 "0" long-term, "1" temporary; ZLXMID and
-- ZLXMJC the item and its name; PCID00/PCMC00 the frequency; MCSL00 the quantity per
-- execution in DW0000; TS0000/TSDW00 the duration and its unit; BZ0000 the remark;
-- XSXH00 the display order (lines are read in this order); ZHXMBZ and YZLB00 are kept
-- for the prescription pages.
CREATE SEQUENCE IF NOT EXISTS SQ_XT_ZLMBMX_MXID00;
CREATE TABLE XT_ZLMBMX (
    MXID00 numeric(12) PRIMARY KEY DEFAULT nextval('sq_xt_zlmbmx_mxid00'),
    MBID00 numeric(12) NOT NULL REFERENCES XT_YZMB00 (MBID00) ON DELETE CASCADE,
    CLBZ00 char(1) DEFAULT '1',
    ZLXMID numeric(12),
    ZLXMJC varchar(40),
    PCID00 varchar(10),
    PCMC00 varchar(40),
    MCSL00 numeric(12,4),
    DW0000 varchar(20),
    TS0000 numeric(8,2),
    TSDW00 varchar(10),
    BZ0000 varchar(100),
    XSXH00 numeric(6),
    ZHXMBZ char(1),
    YZLB00 char(1)
);
CREATE INDEX XT_ZLMBMX_MBID00 ON XT_ZLMBMX (MBID00, XSXH00);

-- VW_XT_YZMB00_ALL: every template header with MBNRBZ, the marks of the lines it holds:
-- "西" western lines, "诊" item lines, "草" herbal lines, in that order.
CREATE VIEW VW_XT_YZMB00_ALL AS
SELECT a.MBID00, a.MBLBID, a.MBMC00, a.CZY000, a.PYSM00, a.WBSM00, a.YXBZ00, a.BZ0000, a.CJRQ00, a.CJSJ00,
       CASE WHEN EXISTS (SELECT 1 FROM XT_YPMBMX m WHERE m.MBID00 = a.MBID00 AND m.YPLB00 = '0') THEN '西' ELSE '' END ||
       CASE WHEN EXISTS (SELECT 1 FROM XT_ZLMBMX z WHERE z.MBID00 = a.MBID00) THEN '诊' ELSE '' END ||
       CASE WHEN EXISTS (SELECT 1 FROM XT_YPMBMX m WHERE m.MBID00 = a.MBID00 AND m.YPLB00 = '1') THEN '草' ELSE '' END
           AS MBNRBZ
  FROM XT_YZMB00 a;

-- VW_XT_FYXX00: the branch hospitals a category tree can belong to: the shared branch
-- (YYID00 "0" padded to six) and every hospital of XT_YYXX00 in use, YYID00 padded to
-- six, YYMC00 the short name.
CREATE VIEW VW_XT_FYXX00 AS
SELECT rpad('0', 6, ' ')::varchar(6) AS YYID00, '全院通用'::varchar(60) AS YYMC00
UNION ALL
SELECT rpad(YYID00, 6, ' ')::varchar(6), COALESCE(YYJC00, YYQC00)::varchar(60)
  FROM XT_YYXX00
 WHERE COALESCE(FLAG00, '1') = '1';

-- The drug look-ups of the template windows. TZBZ00 "1" a drug out of use (the
-- dictionary's ZTBZ00); ZHL000-style factors: M2J000, Z2J000 and K2J000 dose units per
-- outpatient, inpatient and stock unit; CYL000 the usual single dose.
-- VW_ZS_YD0000_ALL: every drug; VW_ZS_YD0000: the drugs the department and hospital-wide
-- windows offer (searched by code).
CREATE VIEW VW_ZS_YD0000_ALL AS
SELECT YPNM00, YPBM00, YPMC00, YPGG00, LBBH00, PYSM00, WBSM00, JLDW00, MZFYDW, ZYFYDW, KCDW00,
       M2J000, Z2J000, K2J000, CYL000, QZFS00, COALESCE(ZTBZ00, '0') AS TZBZ00
  FROM BM_YD0000;
CREATE VIEW VW_ZS_YD0000 AS
SELECT * FROM VW_ZS_YD0000_ALL WHERE TZBZ00 = '0';

-- VW_YS_YSMBYD: the drugs of the personal window's look-up (searched by pinyin): YDYPMC
-- the dictionary name, YPMC02 the second (generic) name, YPMCLB "1" when the second name
-- is the one the drug is known by, YPSYSM the notes shown under the list.
CREATE VIEW VW_YS_YSMBYD AS
SELECT YPNM00, YPBM00, YPMC00 AS YDYPMC, COALESCE(NULLIF(YPTYM0, ''), YPMC00) AS YPMC02,
       COALESCE(YPMCLB, '0') AS YPMCLB, YPGG00, LBBH00, PYSM00, WBSM00, JLDW00, MZFYDW, ZYFYDW, KCDW00,
       M2J000, Z2J000, K2J000, CYL000, QZFS00, COALESCE(ZTBZ00, '0') AS TZBZ00, YPSYSM
  FROM BM_YD0000;

-- VW_BM_PC0000: the dosing frequencies in use: ZQCS00 times per cycle, ZQCD00 the cycle's
-- length in ZQDW00 ("天", "周", "小时"), MZZYBZ "0" outpatient and inpatient, "1"
-- outpatient, "2" inpatient only.
CREATE VIEW VW_BM_PC0000 AS
SELECT PCID00, PCMC00, PYSM00, WBSM00, SM0000, ZQCD00, ZQDW00, ZQCS00, BH0000, COALESCE(MZZYBZ, '0') AS MZZYBZ, ORDER0
  FROM BM_PC0000
 WHERE COALESCE(YXBZ00, 'Y') = 'Y';

-- The usages of the template lines from BM_YPYF00 (usable ones): VW_ZS_XYYPYF the drug
-- usages of western lines, VW_ZS_CYZJYF the whole-prescription usages of herbal lines,
-- VW_ZS_CYXMYF the usages of single herbal drugs. YFID00 trimmed, as the lines store it.
CREATE VIEW VW_ZS_XYYPYF AS
SELECT trim(YFID00) AS YFID00, YPYFMC, PYSM00, WBSM00, BZ0000
  FROM BM_YPYF00 WHERE COALESCE(YPYFBZ, '1') = '1' AND COALESCE(TYBZ00, '1') = '1';
CREATE VIEW VW_ZS_CYZJYF AS
SELECT trim(YFID00) AS YFID00, YPYFMC, PYSM00, WBSM00, BZ0000
  FROM BM_YPYF00 WHERE YPYFBZ = '2' AND COALESCE(TYBZ00, '1') = '1';
CREATE VIEW VW_ZS_CYXMYF AS
SELECT trim(YFID00) AS YFID00, YPYFMC, PYSM00, WBSM00, BZ0000
  FROM BM_YPYF00 WHERE YPYFBZ = '3' AND COALESCE(TYBZ00, '1') = '1';

-- VW_ZS_ZLZD00: the treatment items that may be ordered (items, not classes, not stopped):
-- SFJE00 the price, FYID00 the branch hospital that uses the item (padded to six; "0"
-- every branch) and FYMC00 its name.
CREATE VIEW VW_ZS_ZLZD00 AS
SELECT z.ZLXMID, z.ZLXMJC, z.ZLXMBH, z.PYSM00, z.WBSM00, z.DW0000, z.LBBH00, z.SFJE00,
       rpad(COALESCE(NULLIF(trim(z.FYID00), ''), '0'), 6, ' ')::varchar(6) AS FYID00,
       COALESCE(f.YYMC00, '全院通用') AS FYMC00
  FROM BM_ZLZD00 z
  LEFT JOIN VW_XT_FYXX00 f ON f.YYID00 = rpad(COALESCE(NULLIF(trim(z.FYID00), ''), '0'), 6, ' ')
 WHERE COALESCE(z.LBBZ00, '1') = '1'
   AND (z.TZRQ00 IS NULL OR trim(z.TZRQ00) = '' OR z.TZRQ00 > to_char(localtimestamp, 'YYYYMMDD')::bpchar);

-- VW_YS_JBZDZD, the disease look-up of the whole hospital: db/schema/xt_icd.sql.
