-- Registration categories and what hangs on them: the treatment items a category brings
-- along at the desk, the items that make a free registration chargeable, the category
-- lookup of the maintenance window, and the patient-with-account view of the valid-days
-- dialog.

-- The treatment items a registration category brings along ("挂号带出诊疗项目"). SYBZ00
-- "1" in use, "0" stopped, "2" electronic wallet. One row per category and item.
CREATE SEQUENCE IF NOT EXISTS SQ_BM_GHXMDY_XMDYID;
CREATE TABLE IF NOT EXISTS BM_GHXMDY (
    XMDYID numeric(12) PRIMARY KEY,
    LBBH00 numeric(8) NOT NULL,
    LBMC00 varchar(30),
    ZLXMID numeric(12) NOT NULL,
    ZLXMJC varchar(40),
    SYBZ00 char(1) DEFAULT '1',
    BZ0000 varchar(60)
);
-- A category brings an item once; a stopped line (not listed any more) does not keep
-- the item from being added again.
CREATE UNIQUE INDEX IF NOT EXISTS BM_GHXMDY_LBBH00_ZLXMID ON BM_GHXMDY (LBBH00, ZLXMID) WHERE SYBZ00 <> '0';

-- The treatment items charged with a category's registration fee; SYBZ00 "1" in use.
-- A category with such items may take a fee on a registration that cost nothing.
CREATE TABLE IF NOT EXISTS BM_GHFXM0 (
    LBBH00 numeric(8) NOT NULL,
    ZLXMID numeric(12) NOT NULL,
    SYBZ00 char(1) DEFAULT '1',
    PRIMARY KEY (LBBH00, ZLXMID)
);

-- The categories with their codes (the change's category list) and the initials the
-- lookups search by.
CREATE OR REPLACE VIEW VW_BM_GHLBB0 AS
SELECT LBBH00, LBMC00, PY0000, WB0000 FROM BM_GHLBB0 WHERE COALESCE(SFYX00, 'Y') = 'Y';

-- Outpatients with their outpatient account: name, sex, birth date, fee class name and
-- the account's balance (0 without an account).
CREATE OR REPLACE VIEW VW_YJ_MZBRZH AS
SELECT p.BRID00, p.BRXM00, p.BRXB00, p.BRCSRQ, f.FBMC00, COALESCE(z.ZYE000, 0) AS ZYE000
  FROM BM_BRXXB0 p
  LEFT JOIN BM_BRFBB0 f ON f.FBBH00 = p.FBBH00
  LEFT JOIN SF_BRZHXX z ON z.BRID00 = p.BRID00 AND z.JFLBID = 1;
