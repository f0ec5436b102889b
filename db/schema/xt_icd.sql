-- The diagnosis dictionaries around XT_ICD900 (db/schema/xt.sql): the hospital's ICD
-- classification tree, the common-disease lists of doctors and departments, the three
-- disease views the western diagnosis pickers search, the TCM disease, syndrome and
-- treatment-method dictionaries with their pickers' views, and the patients' insurance
-- special diseases.

-- ---- the ICD classification tree ------------------------------------------------------
-- BM_ICD000: one row per node of the hospital's tree (the ICD-10 chapters and blocks, and
-- classes of the hospital's own). BH0000 the node code: the parent's code and a segment of
-- three digits of its own (chapter "009", its block "009003"); ICD000 the range "I10-I15"
-- (start category, "-", end category; the start alone for one category); JBLBSM the
-- description, PYSM00 its pinyin initials; ZDYBZ0 "0" a range node covering every
-- disease whose first three characters lie in its range, "1" a node of its own whose
-- diseases BM_ICDMX0 lists.
CREATE SEQUENCE IF NOT EXISTS SQ_BM_ICD000_ID0000;
CREATE TABLE BM_ICD000 (
    ID0000 numeric(10) PRIMARY KEY,
    ICD000 varchar(7),
    JBLBSM varchar(100) NOT NULL,
    PYSM00 varchar(30),
    BH0000 varchar(30) NOT NULL UNIQUE,
    ZDYBZ0 char(1) NOT NULL DEFAULT '0'
);

-- BM_ICDMX0: the diseases (XT_ICD900.ICD900) of a node of the hospital's own.
CREATE TABLE BM_ICDMX0 (
    BH0000 varchar(30) NOT NULL,
    ICD000 varchar(20) NOT NULL,
    PRIMARY KEY (BH0000, ICD000)
);
CREATE INDEX BM_ICDMX0_ICD000 ON BM_ICDMX0 (ICD000);

-- VW_YS_ICD100_TREE: the tree as the pickers and the browser read it: ID0000, BH0000,
-- ICD000, JBLBSM the caption (a range node's range, a blank and its description, so that
-- "I10-I15 高血压性疾病" sorts and reads as in the ICD book; a node of the hospital's own
-- its description), JBLBSM1 the description, PYSM00, KSICD0 and JSICD0 the start and
-- end categories (JSICD0 NULL for a range of one category), ZDYBZ0.
CREATE VIEW VW_YS_ICD100_TREE AS
SELECT ID0000, BH0000, ICD000,
       CASE WHEN ZDYBZ0 = '0' AND ICD000 IS NOT NULL THEN ICD000 || ' ' || JBLBSM ELSE JBLBSM END::varchar(110) AS JBLBSM,
       JBLBSM AS JBLBSM1, PYSM00,
       substr(ICD000, 1, 3)::varchar(3) AS KSICD0,
       NULLIF(substr(ICD000, 5, 3), '')::varchar(3) AS JSICD0,
       ZDYBZ0
  FROM BM_ICD000;

-- VW_BM_ICD100_TREE: the range nodes, for the code-table maintenance: ICD000, JBLBSM the
-- caption (beginning with the range), PYSM00, BH0000.
CREATE VIEW VW_BM_ICD100_TREE AS
SELECT ICD000, ICD000 || ' ' || JBLBSM AS JBLBSM, PYSM00, BH0000
  FROM BM_ICD000
 WHERE ZDYBZ0 = '0' AND ICD000 IS NOT NULL;

-- VW_YS_ICDZDYFL: the diseases of the hospital's own nodes: BH0000, ICD000 the disease
-- code, JBMC00 its name.
CREATE VIEW VW_YS_ICDZDYFL AS
SELECT m.BH0000, m.ICD000, i.JBMC00
  FROM BM_ICDMX0 m
  LEFT JOIN XT_ICD900 i ON i.ICD900 = m.ICD000;

-- ---- common-disease lists -------------------------------------------------------------
-- XT_CYJBBM: the diseases a doctor (SFKSCY "N", KSBMBH the employee) or a department
-- (SFKSCY "Y", KSBMBH the department) diagnoses most: ICD900 the code, JBBMMC the name as
-- listed, PYSM00 and WBSM00 its initials.
CREATE SEQUENCE IF NOT EXISTS SQ_XT_CYJBBM_ID0000;
CREATE TABLE XT_CYJBBM (
    ID0000 numeric(12) PRIMARY KEY,
    KSBMBH numeric(8) NOT NULL,
    SFKSCY char(1) NOT NULL,
    ICD900 char(10) NOT NULL,
    JBBMMC char(30) NOT NULL,
    PYSM00 char(10) NOT NULL,
    WBSM00 char(10) NOT NULL
);
CREATE INDEX XT_CYJBBM_KSBMBH ON XT_CYJBBM (SFKSCY, KSBMBH);

-- VW_XT_CYJBBM: the lists with KSBMMC, the owner's name (the doctor's or the department's).
CREATE VIEW VW_XT_CYJBBM AS
SELECT c.ID0000, c.KSBMBH, c.SFKSCY, rtrim(c.ICD900)::varchar(10) AS ICD900, rtrim(c.JBBMMC)::varchar(30) AS JBBMMC,
       rtrim(c.PYSM00)::varchar(10) AS PYSM00, rtrim(c.WBSM00)::varchar(10) AS WBSM00,
       CASE WHEN c.SFKSCY = 'Y' THEN b.BMMC00 ELSE y.ZWXM00 END AS KSBMMC
  FROM XT_CYJBBM c
  LEFT JOIN BM_BMBM00 b ON c.SFKSCY = 'Y' AND b.BMBH00 = c.KSBMBH
  LEFT JOIN BM_YGBM00 y ON c.SFKSCY <> 'Y' AND y.YGBH00 = c.KSBMBH;

-- BM_JBBMZD: a doctor's own names of ICD diseases (ZYYS00 the doctor): JBBMMC the alias,
-- PYSM00 and WBSM00 its initials, ICD900 the disease it stands for. SFBZ00 "N" an alias in
-- use; another value hides it from its window (set by the dictionary's own tools).
CREATE SEQUENCE IF NOT EXISTS SQ_BM_JBBMZD_JBBMID;
CREATE TABLE BM_JBBMZD (
    JBBMID char(6) PRIMARY KEY,
    ICD900 char(10) NOT NULL,
    JBBMMC char(30) NOT NULL,
    PYSM00 char(10),
    WBSM00 char(10),
    ZYYS00 numeric(8) NOT NULL,
    SFBZ00 char(1) NOT NULL DEFAULT 'N'
);
CREATE INDEX BM_JBBMZD_ZYYS00 ON BM_JBBMZD (ZYYS00);

-- vw_ys_cyjbzd: the diseases the common-disease lists are chosen from (the valid rows of
-- XT_ICD900): name, code and initials.
CREATE VIEW vw_ys_cyjbzd AS
SELECT i.JBMC00, i.ICD900, i.PYSM00, i.WBSM00
  FROM XT_ICD900 i
 WHERE COALESCE(i.SFYX00, '1') <> '0';

-- ---- the western diagnosis pickers ----------------------------------------------------
-- Three sources of one shape: ICD900, JBMC00, PYSM00, WBSM00 (the searched fields, bare
-- columns so that their indexes serve the searches), SFCRB0 the infectious class ("0"
-- none), COLOUR the row colour of the hint lists ($00BBGGRR: red for an infectious
-- disease), CRBMC0 the class as the dictionary names it (甲级, 乙级, 丙级, 其它), and
-- the owner columns the pickers' condition "(cjr000=doctor or cjks00=department or
-- yxfw00='2')" reads: CJR000 the employee whose row it is, CJKS00 the department,
-- YXFW00 "2" every doctor's, "1" a department's, "0" a doctor's own.
--
-- VW_YS_JBZDZD: the whole dictionary, every doctor's (the valid rows of XT_ICD900).
CREATE VIEW VW_YS_JBZDZD AS
SELECT i.ICD900, i.JBMC00, i.PYSM00, i.WBSM00, COALESCE(i.SFCRB0, '0')::char(1) AS SFCRB0,
       CASE WHEN COALESCE(i.SFCRB0, '0') <> '0' THEN 255 ELSE 0 END AS COLOUR,
       CASE i.SFCRB0 WHEN '1' THEN '甲级' WHEN '2' THEN '乙级' WHEN '3' THEN '丙级' WHEN '4' THEN '其它' END::varchar(10) AS CRBMC0,
       NULL::numeric(8) AS CJR000, NULL::numeric(8) AS CJKS00, '2'::char(1) AS YXFW00
  FROM XT_ICD900 i
 WHERE COALESCE(i.SFYX00, '1') <> '0';

-- VW_YS_KSJBZD: the departments' common-disease lists (CJKS00 the department).
CREATE VIEW VW_YS_KSJBZD AS
SELECT rtrim(c.ICD900)::varchar(20) AS ICD900, rtrim(c.JBBMMC)::varchar(100) AS JBMC00,
       rtrim(c.PYSM00)::varchar(30) AS PYSM00, rtrim(c.WBSM00)::varchar(30) AS WBSM00,
       COALESCE(i.SFCRB0, '0')::char(1) AS SFCRB0,
       CASE WHEN COALESCE(i.SFCRB0, '0') <> '0' THEN 255 ELSE 0 END AS COLOUR,
       CASE i.SFCRB0 WHEN '1' THEN '甲级' WHEN '2' THEN '乙级' WHEN '3' THEN '丙级' WHEN '4' THEN '其它' END::varchar(10) AS CRBMC0,
       NULL::numeric(8) AS CJR000, c.KSBMBH::numeric(8) AS CJKS00, '1'::char(1) AS YXFW00
  FROM XT_CYJBBM c
  LEFT JOIN XT_ICD900 i ON i.ICD900 = rtrim(c.ICD900)
 WHERE c.SFKSCY = 'Y';

-- VW_YS_YSJBZD: the doctors' own common-disease lists (CJR000 the doctor).
CREATE VIEW VW_YS_YSJBZD AS
SELECT rtrim(c.ICD900)::varchar(20) AS ICD900, rtrim(c.JBBMMC)::varchar(100) AS JBMC00,
       rtrim(c.PYSM00)::varchar(30) AS PYSM00, rtrim(c.WBSM00)::varchar(30) AS WBSM00,
       COALESCE(i.SFCRB0, '0')::char(1) AS SFCRB0,
       CASE WHEN COALESCE(i.SFCRB0, '0') <> '0' THEN 255 ELSE 0 END AS COLOUR,
       CASE i.SFCRB0 WHEN '1' THEN '甲级' WHEN '2' THEN '乙级' WHEN '3' THEN '丙级' WHEN '4' THEN '其它' END::varchar(10) AS CRBMC0,
       c.KSBMBH::numeric(8) AS CJR000, NULL::numeric(8) AS CJKS00, '0'::char(1) AS YXFW00
  FROM XT_CYJBBM c
  LEFT JOIN XT_ICD900 i ON i.ICD900 = rtrim(c.ICD900)
 WHERE c.SFKSCY = 'N';

-- VW_YS_JBZDZD_BM: the short list the registration window offers instead of the whole
-- dictionary (F5 switches between them): the diseases some doctor or department of the
-- hospital keeps in a common list, as every doctor's rows of the whole dictionary.
CREATE VIEW VW_YS_JBZDZD_BM AS
SELECT d.ICD900, d.JBMC00, d.PYSM00, d.WBSM00, d.SFCRB0, d.COLOUR, d.CRBMC0, d.CJR000, d.CJKS00, d.YXFW00
  FROM VW_YS_JBZDZD d
 WHERE EXISTS (SELECT 1 FROM XT_CYJBBM c WHERE rtrim(c.ICD900) = d.ICD900);

-- VW_YS_BYZJYPDDYZD: the hospital's own preparations and the diagnoses they suit, kept as
-- the general dictionary list '本院制剂对应诊断' (BH0000 the drug code YPBM00, MC0000 the
-- ICD code): YPBM00, YPMC00, YPGG00 of the drug in use, ZDICD0 the code.
CREATE VIEW VW_YS_BYZJYPDDYZD AS
SELECT d.YPBM00, d.YPMC00, d.YPGG00, trim(t.MC0000)::varchar(20) AS ZDICD0
  FROM BM_TYZD00 t
  JOIN BM_YD0000 d ON trim(d.YPBM00) = trim(t.BH0000)
 WHERE t.ZDMC00 = '本院制剂对应诊断' AND COALESCE(t.YXBZ00, '1') = '1' AND COALESCE(d.ZTBZ00, '0') <> '1';

-- ---- TCM dictionaries ----------------------------------------------------------------
-- BM_ZYJB00 TCM diseases, BM_ZYZH00 syndromes, BM_ZYZF00 treatment methods: the code
-- (typed, unique), the name, its initials, SYBZ00 "1" valid, LBBZ00 "1" a heading rather
-- than an entry, PXH000 the sort number; a disease may name its western disease (ICD100).
CREATE TABLE BM_ZYJB00 (
    JBBH00 char(16) PRIMARY KEY,
    JBMC00 varchar(60) NOT NULL,
    PYSM00 char(10),
    WBSM00 char(10),
    SYBZ00 char(1) NOT NULL DEFAULT '1',
    LBBZ00 char(1) NOT NULL DEFAULT '0',
    ICD100 char(10),
    PXH000 varchar(6)
);
CREATE TABLE BM_ZYZH00 (
    ZHBH00 char(16) PRIMARY KEY,
    ZHMC00 varchar(60) NOT NULL,
    PYSM00 char(10),
    WBSM00 char(10),
    SYBZ00 char(1) NOT NULL DEFAULT '1',
    LBBZ00 char(1) NOT NULL DEFAULT '0',
    PXH000 varchar(6)
);
CREATE TABLE BM_ZYZF00 (
    ZFBH00 char(16) PRIMARY KEY,
    ZFMC00 varchar(60) NOT NULL,
    PYSM00 char(10),
    WBSM00 char(10),
    SYBZ00 char(1) NOT NULL DEFAULT '1',
    LBBZ00 char(1) NOT NULL DEFAULT '0'
);

-- VW_BM_ZYJBZD: the TCM diseases a picker offers (valid entries, no headings): JBBH00,
-- JBMC00, PYSM00, WBSM00 (codes and initials without their padding), ICD100.
CREATE VIEW VW_BM_ZYJBZD AS
SELECT rtrim(JBBH00)::varchar(16) AS JBBH00, JBMC00, rtrim(PYSM00)::varchar(10) AS PYSM00,
       rtrim(WBSM00)::varchar(10) AS WBSM00, rtrim(ICD100)::varchar(10) AS ICD100, PXH000
  FROM BM_ZYJB00
 WHERE SYBZ00 = '1' AND LBBZ00 = '0';

-- VW_BM_ZYZHZD: the TCM syndromes a picker offers: ZHBH00, ZHMC00, PYSM00, WBSM00.
CREATE VIEW VW_BM_ZYZHZD AS
SELECT rtrim(ZHBH00)::varchar(16) AS ZHBH00, ZHMC00, rtrim(PYSM00)::varchar(10) AS PYSM00,
       rtrim(WBSM00)::varchar(10) AS WBSM00, PXH000
  FROM BM_ZYZH00
 WHERE SYBZ00 = '1' AND LBBZ00 = '0';

-- XT_CYZYJB: the TCM diseases a doctor (SFKSCY "N", KSBMBH the employee) or a department
-- (SFKSCY "Y") diagnoses most.
CREATE SEQUENCE IF NOT EXISTS SQ_XT_CYZYJB_ID0000;
CREATE TABLE XT_CYZYJB (
    ID0000 numeric(12) PRIMARY KEY,
    KSBMBH numeric(8) NOT NULL,
    SFKSCY char(1) NOT NULL,
    JBBH00 char(16) NOT NULL
);

-- VW_YS_CYZYZD: the common TCM diseases as the TCM disease picker reads them, with
-- KSBMMC the owner's name (the doctor's name or the department's), by which the picker
-- narrows them: JBBH00, JBMC00, PYSM00, WBSM00, KSBMMC.
CREATE VIEW VW_YS_CYZYZD AS
SELECT z.JBBH00, z.JBMC00, z.PYSM00, z.WBSM00,
       CASE WHEN c.SFKSCY = 'Y' THEN b.BMMC00 ELSE y.ZWXM00 END AS KSBMMC
  FROM XT_CYZYJB c
  JOIN VW_BM_ZYJBZD z ON z.JBBH00 = rtrim(c.JBBH00)
  LEFT JOIN BM_BMBM00 b ON c.SFKSCY = 'Y' AND b.BMBH00 = c.KSBMBH
  LEFT JOIN BM_YGBM00 y ON c.SFKSCY <> 'Y' AND y.YGBH00 = c.KSBMBH;

-- ---- TCM syndrome differentiation ------------------------------------------------------
-- YS_ZYBZLZ: the treatment items that are a TCM syndrome-differentiation service (charged
-- once a visit after a herbal prescription): ZLXMID the item of BM_ZLZD00, MRGHLB the
-- registration class for which it is the default choice, XSXH00 the display order.
CREATE TABLE YS_ZYBZLZ (
    ZLXMID numeric(10) PRIMARY KEY,
    MRGHLB varchar(10),
    XSXH00 numeric(6)
);
-- VW_YS_ZYBZLZ: those items with ZLXMJC their name.
CREATE VIEW VW_YS_ZYBZLZ AS
SELECT s.ZLXMID, z.ZLXMJC, s.MRGHLB, s.XSXH00
  FROM YS_ZYBZLZ s
  JOIN BM_ZLZD00 z ON z.ZLXMID = s.ZLXMID;

-- YS_YPDYZXLZ: the TCM syndromes a western or patent drug points to (a drug of a syndrome
-- type wants a syndrome diagnosis on the visit): YPNM00 the drug, ZHBH00 the syndrome,
-- XH0000 the order.
CREATE TABLE YS_YPDYZXLZ (
    YPNM00 numeric(10) NOT NULL,
    ZHBH00 char(16) NOT NULL,
    XH0000 numeric(6),
    PRIMARY KEY (YPNM00, ZHBH00)
);
-- VW_YS_YPDYZXLZYZD: YPNM00, ZHBH00, ZHMC00 the syndrome's name, YPMC00 the drug's name,
-- XH0000.
CREATE VIEW VW_YS_YPDYZXLZYZD AS
SELECT p.YPNM00, rtrim(p.ZHBH00)::varchar(16) AS ZHBH00, z.ZHMC00, d.YPMC00, p.XH0000
  FROM YS_YPDYZXLZ p
  JOIN BM_ZYZH00 z ON z.ZHBH00 = p.ZHBH00
  JOIN BM_YD0000 d ON d.YPNM00 = p.YPNM00;

-- ---- insurance special diseases of the patients -----------------------------------------
-- XT_YBTSBZ: the special diseases recorded for a patient (BRID00), TSBZBH the code of
-- BM_TSBZB0, CZRQ00 the date of recording ("YYYYMMDD"); the newest one is proposed.
CREATE TABLE XT_YBTSBZ (
    BRID00 numeric(12) NOT NULL,
    TSBZBH varchar(20) NOT NULL,
    CZRQ00 char(8) NOT NULL,
    PRIMARY KEY (BRID00, TSBZBH, CZRQ00)
);

-- BM_XMBZ00: the items of a special disease's catalogue (BM_TSBZB0 of marks "2" and "3"
-- lists its items here): XMBH00 the item (a treatment item of BM_ZLZD00 when TYPE00 is
-- "1"), BH0000 the special disease of insurance centre class YBZXLB.
CREATE TABLE BM_XMBZ00 (
    XMBH00 numeric(12) NOT NULL,
    TYPE00 char(1) NOT NULL,
    BH0000 varchar(20) NOT NULL,
    YBZXLB varchar(10) NOT NULL,
    PRIMARY KEY (YBZXLB, BH0000, TYPE00, XMBH00)
);
