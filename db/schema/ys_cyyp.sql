-- The common-drug and common treatment-item lists of doctors and departments and what their windows filter by.
--
-- The drug dictionary's pharmacological class (YLBH00) and stop date (TZRQ00,
-- "YYYYMMDD", empty while the drug is in use), kept by the drug store's program.
ALTER TABLE BM_YD0000 ADD COLUMN IF NOT EXISTS YLBH00 varchar(10);
ALTER TABLE BM_YD0000 ADD COLUMN IF NOT EXISTS TZRQ00 char(8);

-- Drug classes (LBBH00 of BM_YD0000: "0" western, "1" patent, "2" herbal), the
-- pharmacological classes and the dosage forms of a class.
CREATE TABLE IF NOT EXISTS BM_YPLB00 (
    LBBH00 char(1) PRIMARY KEY,
    LBMC00 varchar(20) NOT NULL
);
CREATE TABLE IF NOT EXISTS BM_YPYL00 (
    YLBH00 varchar(10) PRIMARY KEY,
    YLMC00 varchar(40) NOT NULL,
    LBBH00 char(1) NOT NULL
);
CREATE TABLE IF NOT EXISTS BM_YPJX00 (
    JXBH00 varchar(10) PRIMARY KEY,
    JXMC00 varchar(40) NOT NULL,
    LBBH00 char(1) NOT NULL
);

-- ys_cyymx0: a doctor's common drugs (KSQXH0 0, YSQXH0 the employee) and a department's
-- (KSQXH0 the department, YSQXH0 0); an owner holds a drug once.
CREATE SEQUENCE IF NOT EXISTS SQ_YS_CYYMX0_CYYID0;
CREATE TABLE IF NOT EXISTS ys_cyymx0 (
    CYYID0 numeric(12) PRIMARY KEY,
    KSQXH0 numeric(8) NOT NULL DEFAULT 0,
    YSQXH0 numeric(8) NOT NULL DEFAULT 0,
    YPNM00 numeric(10) NOT NULL
);
CREATE UNIQUE INDEX IF NOT EXISTS ys_cyymx0_owner ON ys_cyymx0 (KSQXH0, YSQXH0, YPNM00);

-- XT_zdsz00: the herbal drugs the pharmacy dispenses in a decoction bag, one row per drug.
CREATE TABLE IF NOT EXISTS XT_zdsz00 (
    YPNM00 numeric(10) PRIMARY KEY
);

-- The doctors' and the departments' rows, as the drug pickers and the list windows read them.
CREATE VIEW vw_xt_yscyyp_all AS
SELECT YSQXH0, YPNM00 FROM ys_cyymx0 WHERE KSQXH0 = 0 AND YSQXH0 <> 0;
CREATE VIEW vw_xt_kscyyp_all AS
SELECT KSQXH0, YPNM00 FROM ys_cyymx0 WHERE YSQXH0 = 0 AND KSQXH0 <> 0;

-- xt_cyzlxm: a doctor's common treatment items (YSCYBZ "0", BH0000 the employee) and a
-- department's (YSCYBZ "1", BH0000 the department); CZY000 who saved the row. The list
-- windows write and delete only rows of ZHXMBZ "0"; other values belong to other programs.
CREATE TABLE IF NOT EXISTS xt_cyzlxm (
    BH0000 numeric(8) NOT NULL,
    YSCYBZ char(1) NOT NULL,
    ZLXMID numeric(12) NOT NULL,
    CZY000 numeric(8),
    ZHXMBZ char(1) NOT NULL DEFAULT '0'
);
CREATE INDEX IF NOT EXISTS xt_cyzlxm_owner ON xt_cyzlxm (YSCYBZ, BH0000, ZLXMID);

-- The doctors' and the departments' items (each once, whichever program listed it), as
-- the item pickers and the list windows read them.
CREATE VIEW vw_xt_yscyzl_all AS
SELECT DISTINCT BH0000, ZLXMID FROM xt_cyzlxm WHERE YSCYBZ = '0';
CREATE VIEW vw_xt_kscyzl_all AS
SELECT DISTINCT BH0000, ZLXMID FROM xt_cyzlxm WHERE YSCYBZ = '1';

-- vw_bm_zlzd00_all: every row of the treatment-item dictionary, classes included, with
-- FYMC00 the branch hospital that uses it.
CREATE VIEW vw_bm_zlzd00_all AS
SELECT z.ZLXMID, z.ZLXMJC, z.ZLXMBH, z.WBSM00, z.PYSM00, z.LBBZ00, z.QYRQ00, z.TZRQ00, z.SFYXSQ,
       COALESCE(f.YYMC00, '全院通用') AS FYMC00
  FROM BM_ZLZD00 z
  LEFT JOIN VW_XT_FYXX00 f ON f.YYID00 = rpad(COALESCE(NULLIF(trim(z.FYID00), ''), '0'), 6, ' ');
