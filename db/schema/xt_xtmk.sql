-- XT: modules and the rights of user groups.

-- Modules of the programs: MKDM00 code, MKNBMC internal name (the action's name),
-- MKWBMC caption, XTDM00 program code ("8" this one, "0" integrated reports, "+" public
-- modules), BZ0000 "0" switched off.
CREATE TABLE IF NOT EXISTS XT_XTMK00 (
    MKDM00 varchar(20) NOT NULL,
    MKNBMC varchar(60),
    MKWBMC varchar(100),
    XTDM00 varchar(4) NOT NULL,
    BZ0000 char(1) DEFAULT '1'
);
-- A module code names one module of its program: a second row of the same code would give
-- every group that holds the code both modules.
CREATE UNIQUE INDEX IF NOT EXISTS XT_XTMK00_MKDM00 ON XT_XTMK00 (XTDM00, MKDM00);

-- The modules granted to a group (ZBDM00) of a program.
CREATE TABLE IF NOT EXISTS XT_ZBQX00 (
    XTDM00 varchar(4) NOT NULL,
    ZBDM00 varchar(20) NOT NULL,
    MKDM00 varchar(20) NOT NULL
);
CREATE INDEX IF NOT EXISTS XT_ZBQX00_ZBDM00 ON XT_ZBQX00 (XTDM00, ZBDM00);

-- The groups an employee belongs to; a membership may hold from KSRQ00/KSSJ00 to
-- JSRQ00/JSSJ00 ("YYYYMMDD", "HH24:MI:SS"; no end date: open-ended).
CREATE TABLE IF NOT EXISTS XT_YHZB00 (
    YGBH00 numeric(8) NOT NULL,
    ZBDM00 varchar(20) NOT NULL,
    KSRQ00 char(8),
    KSSJ00 char(8),
    JSRQ00 char(8),
    JSSJ00 char(8)
);
CREATE INDEX IF NOT EXISTS XT_YHZB00_YGBH00 ON XT_YHZB00 (YGBH00);

-- VW_XT_YHZB00: one row per employee (YGBH00) and group (ZBDM00) held.
CREATE VIEW VW_XT_YHZB00 AS SELECT YGBH00, ZBDM00 FROM XT_YHZB00;
