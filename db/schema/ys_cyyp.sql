-- The common-drug lists of doctors and departments and what their windows filter by.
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

-- The doctors' and the departments' rows, as the drug pickers and the list windows read them.
CREATE VIEW vw_xt_yscyyp_all AS
SELECT YSQXH0, YPNM00 FROM ys_cyymx0 WHERE KSQXH0 = 0 AND YSQXH0 <> 0;
CREATE VIEW vw_xt_kscyyp_all AS
SELECT KSQXH0, YPNM00 FROM ys_cyymx0 WHERE YSQXH0 = 0 AND KSQXH0 <> 0;
