-- XT: the system tables shared by every program of the hospital system.

-- Errors that a user saved from the error-detail box.
CREATE SEQUENCE IF NOT EXISTS SQ_XT_ERROR0_E_ID00;
CREATE TABLE XT_ERROR0 (
    E_ID00 numeric(12) PRIMARY KEY,
    E_YGBH numeric(8),
    E_NAME varchar(20),
    E_JSJ0 varchar(60),
    E_XTDM char(1),
    E_MSG0 varchar(4000)
);

-- System parameters of every program of the hospital system. SYXT00 names the programs
-- a row belongs to: "999" for all, or a comma-separated list of program codes.
CREATE TABLE XT_XTCS00 (
    NAME00 varchar(60) NOT NULL,
    VALUE0 varchar(4000),
    SYXT00 varchar(100),
    BZ0000 varchar(200)
);
CREATE INDEX XT_XTCS00_NAME00 ON XT_XTCS00 (NAME00);

-- Registered machines: a workstation is known by its IP address; ZT0000 "1" in use.
CREATE TABLE XT_SQIPDZ (
    JQBH00 numeric(8) PRIMARY KEY,
    IP0000 varchar(40) NOT NULL,
    ZT0000 char(1) DEFAULT '0' NOT NULL
);
CREATE INDEX XT_SQIPDZ_IP0000 ON XT_SQIPDZ (IP0000);

-- Operation log of changes that other programs watch (consulting-room states).
CREATE SEQUENCE IF NOT EXISTS SQ_XT_XTCZRZ_ID0000;
CREATE TABLE XT_XTCZRZ (
    CZID00 numeric(12) PRIMARY KEY,
    CZTable varchar(30),
    CZLX00 numeric(2),
    CZRYBM numeric(8),
    CZNR00 varchar(1000),
    DATAID numeric(20),
    CZRQ00 char(8) DEFAULT to_char(localtimestamp, 'YYYYMMDD'),
    CZSJ00 char(8) DEFAULT to_char(localtimestamp, 'HH24:MI:SS')
);

-- Login journal: one row per login or user switch, closed by the log-off time.
CREATE SEQUENCE IF NOT EXISTS SQ_XT_XTRZ00_LSH000;
CREATE TABLE XT_XTRZ00 (
    LSH000 numeric(12) PRIMARY KEY,
    YGBH00 numeric(8),
    DLJSJ0 varchar(64),
    XTDM00 varchar(10),
    DLKS00 numeric(6),
    JCID00 varchar(40),
    BZ0000 varchar(100),
    DLRQ00 char(8) DEFAULT to_char(localtimestamp, 'YYYYMMDD'),
    DLSJ00 char(8) DEFAULT to_char(localtimestamp, 'HH24:MI:SS'),
    TCRQ00 char(8),
    TCSJ00 char(8)
);
CREATE INDEX XT_XTRZ00_YGBH00 ON XT_XTRZ00 (YGBH00);

-- Hospitals (branches) of the system. The row with the highest FLAG00 of "0" and "1"
-- is the hospital this installation runs for.
CREATE TABLE XT_YYXX00 (
    YYID00 varchar(20) PRIMARY KEY,
    YYQC00 varchar(100),
    YYJC00 varchar(60),
    YYFZ00 varchar(20),
    YYBZ10 varchar(100),
    YYBZ20 varchar(100),
    FLAG00 char(1) DEFAULT '1'
);

-- Per-user parameters: one value per employee and name (the skin, the consulting state,
-- the lookup settings …).
CREATE TABLE XT_YHCS00 (
    YGBH00 numeric(8) NOT NULL,
    NAME00 varchar(40) NOT NULL,
    VALUE0 varchar(400),
    BZ0000 varchar(100),
    PRIMARY KEY (YGBH00, NAME00)
);

-- Module-access journal: when a watched window was opened and closed, by whom, where.
CREATE SEQUENCE IF NOT EXISTS SQ_XT_CDJCRZ_LSH000;
CREATE TABLE XT_CDJCRZ (
    LSH000 numeric(12) PRIMARY KEY,
    YGBH00 numeric(8),
    DLJSJ0 varchar(60),
    XTDM00 varchar(10),
    JCID00 varchar(40),
    IP0000 varchar(40),
    CDMC00 varchar(100),
    DLRQ00 char(8),
    DLSJ00 char(8),
    TCRQ00 char(8),
    TCSJ00 char(8)
);
CREATE INDEX XT_CDJCRZ_YGBH00 ON XT_CDJCRZ (YGBH00, DLRQ00);

-- Programs of the hospital system, one row per program code (this one is "8"): the
-- login mode DLFS00 ("0" password, "1" staff card with password, "2" staff card alone,
-- "Z" as "0"), the password-scheme flag MMXSF0 ("1" current stored form only), the
-- required program version XTBB00, BBXH00 the version's serial, and BMXZ00 the
-- department kinds that may log in (one character per kind; empty: the employee's own
-- department only).
CREATE TABLE XT_YYXT00 (
    XTDM00 varchar(10) PRIMARY KEY,
    DLFS00 char(1) DEFAULT '0',
    MMXSF0 varchar(2),
    XTBB00 varchar(30),
    BBXH00 varchar(30),
    BMXZ00 varchar(20)
);

-- Database accounts and version. DBBB00 the version of the database's structure; per
-- schema user SJKYH0 in use (SYZT00 "1") its password, SJKKL0 encoded (the current form)
-- and SJKMM0 in the older scrambled form. Read by the bootstrap login of the connect step.
CREATE TABLE XT_DBMS00 (
    SJKYH0 varchar(30) NOT NULL,
    SYZT00 char(1) DEFAULT '1',
    SJKKL0 varchar(100),
    SJKMM0 varchar(100),
    DBBB00 varchar(30)
);

-- Connection rows: two per connect step, one written by the bootstrap login, one by the
-- working connection. SID000 and SERIAL identify the connection (SF_XT_SESSION), PROGRAM
-- its application name + "+" + the program's title, BZ0000 the account and user code.
CREATE TABLE XT_XTLJ00 (
    IP0000 varchar(40),
    XTDM00 varchar(10),
    PROGRAM varchar(200),
    SID000 numeric(12),
    SERIAL numeric(14),
    LJRQ00 char(8),
    LJSJ00 char(8),
    BZ0000 varchar(200)
);
CREATE INDEX XT_XTLJ00_SID000 ON XT_XTLJ00 (SID000, SERIAL);
CREATE INDEX XT_XTLJ00_LJRQ00 ON XT_XTLJ00 (LJRQ00);

-- The bootstrap login may do exactly what the connect step does with it: write a
-- connection row and read the schema password row. It reads no employee, no patient and
-- not even the database version.
GRANT USAGE ON SCHEMA :"owner" TO :"boot_role";
GRANT SELECT (SJKYH0, SYZT00, SJKKL0, SJKMM0) ON XT_DBMS00 TO :"boot_role";
GRANT INSERT ON XT_XTLJ00 TO :"boot_role";

-- Grid layouts: one row per column of a grid, per employee and department (YGBH00 and
-- BMBH00 0: everyone's default). DLXTMC the program's title, CTMC00 the window, DBGRIN
-- the grid; LS0000 the 0-based position, SFXS00 "Y" shown / "N" hidden, FLDNME the field,
-- CPTNNE the caption, WIDTH00 pixels, BTBJYS and WGBJYS the title and cell colours as the
-- old platform's decimal colour values.
CREATE TABLE XT_ZDYLXS (
    YGBH00 numeric(8) NOT NULL,
    BMBH00 numeric(8) NOT NULL,
    DLXTMC varchar(60) NOT NULL,
    CTMC00 varchar(60) NOT NULL,
    DBGRIN varchar(60) NOT NULL,
    LS0000 numeric(4),
    SFXS00 char(1),
    FLDNME varchar(60),
    CPTNNE varchar(100),
    WIDTH00 numeric(6),
    BTBJYS varchar(20),
    WGBJYS varchar(20)
);
CREATE INDEX XT_ZDYLXS_GRID ON XT_ZDYLXS (CTMC00, DBGRIN, YGBH00, BMBH00);

-- The FTP server of the knowledge-base documents (one row): host, user, password and port.
CREATE TABLE XT_FTPSRV (
    HOST00 varchar(100),
    USER00 varchar(60),
    PSW000 varchar(100),
    PORT00 numeric(6) DEFAULT 21
);

-- The disease dictionary: ICD900 the code (stored without padding), JBMC00 the disease,
-- ICD100 its ICD-10 code, FZM000 an auxiliary code, M16800 the M168 code, PYSM00/WBSM00
-- the pinyin and wubi initials the lookups search; SFCRB0 the notifiable class ("0" not
-- notifiable, "1" class A, "2" class B, "3" class C, "4" other), SFMXB0 "1" a chronic
-- disease, YQBGBZ "1" the disease is reported as an epidemic; PXH000 the sort number,
-- SFYX00 the valid flag, SYBZ00 the scope of use, XTBZ00 "0" for rows the hospital added.
CREATE TABLE XT_ICD900 (
    ICD900 varchar(20) PRIMARY KEY,
    JBMC00 varchar(100) NOT NULL,
    ICD100 varchar(20),
    FZM000 varchar(20),
    M16800 varchar(4),
    PYSM00 varchar(30),
    WBSM00 varchar(30),
    SFCRB0 char(1) DEFAULT '0',
    SFMXB0 char(1) DEFAULT '0',
    YQBGBZ char(1) DEFAULT '0',
    PXH000 varchar(6),
    SFYX00 char(1),
    SYBZ00 char(1),
    XTBZ00 char(1) DEFAULT '0'
);
CREATE INDEX XT_ICD900_JBMC00 ON XT_ICD900 (JBMC00);
CREATE INDEX XT_ICD900_PYSM00 ON XT_ICD900 (PYSM00);
CREATE INDEX XT_ICD900_WBSM00 ON XT_ICD900 (WBSM00);

-- VW_XT_ICD900: the disease lookups' view of the dictionary: JBMC00 (also as ZDMC00, the
-- diagnosis name), ICD900, ICD100, FZM000, PYSM00, WBSM00, SFCRB0 and COLOUR, the row
-- colour of the hint list ($00BBGGRR): notifiable diseases in red, the others black.
CREATE VIEW VW_XT_ICD900 AS
SELECT JBMC00, ICD900, ICD100, FZM000, PYSM00, WBSM00, JBMC00 AS ZDMC00, SFCRB0,
       CASE WHEN COALESCE(SFCRB0, '0') <> '0' THEN 255 ELSE 0 END AS COLOUR
  FROM XT_ICD900;

-- One row per working session of a workstation program: each commit that wrote stamps
-- TOKEN with a value of its own in the same transaction. When a commit's answer is lost
-- with the connection (a crash, or a standby promoted while the commit was on its way),
-- the program connects again and reads its row to learn whether the work was committed.
-- A session removes its row when it closes; a program that was killed leaves its row.
CREATE TABLE XT_COMMIT_MARK (
  SESSION_ID char(36) PRIMARY KEY,
  TOKEN char(36),
  MARKED timestamp NOT NULL
);
