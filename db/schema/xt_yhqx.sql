-- XT: the departments an employee may log in to, and the employee's module rights.

-- Department rights: per program (XTDM00) the departments (BMBH00) an employee (YGBH00)
-- may work in, PLXH00 their order in the login's department list. Read by program and
-- employee, which the primary key serves.
CREATE TABLE IF NOT EXISTS XT_YHBM00 (
    XTDM00 varchar(10) NOT NULL,
    YGBH00 numeric(8) NOT NULL,
    BMBH00 numeric(6) NOT NULL,
    PLXH00 numeric(6) DEFAULT 0,
    PRIMARY KEY (XTDM00, YGBH00, BMBH00)
);

-- VW_XT_YHBMQX: one row per program (XTDM00), employee (YGBH00) and department
-- (BMBH00) the employee may log in to, with its list order PLXH00.
CREATE VIEW VW_XT_YHBMQX AS SELECT XTDM00, YGBH00, BMBH00, PLXH00 FROM XT_YHBM00;

-- VW_XT_YHMKQX: the modules (MKDM00) of a program (XTDM00) that an employee (YGBH00)
-- holds through the groups the employee belongs to (the group tables are xt_xtmk.sql's).
CREATE VIEW VW_XT_YHMKQX AS
    SELECT DISTINCT b.MKDM00, a.YGBH00, b.XTDM00
      FROM XT_YHZB00 a JOIN XT_ZBQX00 b ON b.ZBDM00 = a.ZBDM00;
