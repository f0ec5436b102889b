-- Integrated reports, kept by the hospital's report tools and read here only: the report
-- menus count them, the report centre runs them. The print templates are in t_template.sql.

-- Report kinds (groups).
CREATE TABLE IF NOT EXISTS BB_MBLX00 (
    MBLX00 varchar(20) NOT NULL,
    MBBH00 numeric(6),
    MBMC00 varchar(100)
);

-- Report definitions: BBID00 id, BBNAME name, MBLX00 kind, ZT0000 "0" in use, BBBH00 the
-- order within the kind, bbdata the layout (the report layout of the report centre, an XML
-- text in UTF-8; README "Report layouts"), SQLLX0 "0" the data comes from the statement
-- lines of BB_SQL000, anything else from the function named by the parameters' NAME00;
-- YCLPRO the pre-process function (empty for none). A report is offered through its
-- module of program "0": XT_XTMK00.MKDM00 = "0@" + BBID00.
CREATE TABLE IF NOT EXISTS BB_FR3BB0 (
    BBID00 varchar(20) NOT NULL,
    BBNAME varchar(100),
    MBLX00 varchar(20),
    ZT0000 char(1) DEFAULT '0',
    BBBH00 numeric(6),
    SQLLX0 varchar(2),
    YCLPRO varchar(60),
    bbdata bytea
);
CREATE UNIQUE INDEX IF NOT EXISTS BB_FR3BB0_BBID00 ON BB_FR3BB0 (BBID00);

-- The parameters a report asks for or fills itself, in the order WBXH00, XH0000 (XH0000
-- also numbers the control: "param" + XH0000). CSMC00 the name (":" + CSMC00 in the
-- report's statement, a column of its title dataset), CSWBMC the caption; CSBJLX the
-- control: 1 or 2 an edit, 3 a date, 4 a drop-down list, 5 a lookup edit; CSZLX0 the
-- value: 1 text, 2 number, 3 date; CSZSQL the list or lookup statement (code and name
-- columns), or for a system value its name (username, usercode, userid, yymc0000,
-- userDep, userDepid); SFXTCS "0" typed by the user, "1" a system value, "2" the output
-- of the pre-process procedure; SFBT00 "Y" required; NAME00 the function a procedure
-- report calls.
CREATE TABLE IF NOT EXISTS BB_CSMX00 (
    BBID00 varchar(20) NOT NULL,
    WBXH00 numeric(6) DEFAULT 0,
    XH0000 numeric(6) NOT NULL,
    CSMC00 varchar(30) NOT NULL,
    CSWBMC varchar(60),
    CSBJLX numeric(2),
    CSZLX0 numeric(2),
    CSZSQL varchar(2000),
    SFXTCS char(1) DEFAULT '0',
    SFBT00 char(1) DEFAULT 'N',
    NAME00 varchar(60)
);
CREATE INDEX IF NOT EXISTS BB_CSMX00_BBID00 ON BB_CSMX00 (BBID00, WBXH00, XH0000);

-- The report's statement, one line per row in the order XH0000.
CREATE TABLE IF NOT EXISTS BB_SQL000 (
    BBID00 varchar(20) NOT NULL,
    XH0000 numeric(6) NOT NULL,
    SQL000 varchar(4000)
);
CREATE INDEX IF NOT EXISTS BB_SQL000_BBID00 ON BB_SQL000 (BBID00, XH0000);

-- The arguments of the pre-process procedure (BB_FR3BB0.YCLPRO) in the order XH0000:
-- OUTBZ0 "IN" an input, anything else the output; CSMC00 its name; CSLX00 "CHAR" a text,
-- "NUMBER" a number; CSZ000 a literal value, or ":" + the name of a report parameter
-- whose value it takes.
CREATE TABLE IF NOT EXISTS BB_YCLPCS (
    BBID00 varchar(20) NOT NULL,
    XH0000 numeric(6) NOT NULL,
    OUTBZ0 varchar(10),
    CSMC00 varchar(30),
    CSLX00 varchar(20),
    CSZ000 varchar(200)
);
CREATE INDEX IF NOT EXISTS BB_YCLPCS_BBID00 ON BB_YCLPCS (BBID00, XH0000);
