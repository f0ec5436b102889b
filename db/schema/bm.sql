-- BM: the basic dictionaries shared by every program of the hospital system.

-- Departments. BMXZ00 is the kind ("1" clinic, "2" and "3" pharmacies, "5" medical
-- technology, "6" drug store, "9" ward), FLAG00 "1" in use, CZBZ00 "2" cancelled,
-- YYID00 the hospital (XT_YYXX00) the department belongs to.
CREATE TABLE BM_BMBM00 (
    BMBH00 numeric(6) PRIMARY KEY,
    BH0000 varchar(20),
    BMMC00 varchar(60) NOT NULL,
    PYSM00 varchar(30),
    WBSM00 varchar(30),
    BMXZ00 char(1),
    FLAG00 char(1) DEFAULT '1',
    CZBZ00 char(1) DEFAULT '0',
    YYID00 varchar(20),
    JKBH01 varchar(20),
    PXXH00 numeric(6)
);
CREATE INDEX BM_BMBM00_BMXZ00 ON BM_BMBM00 (BMXZ00);

-- Consulting rooms, watched by the waiting-queue displays and the registration desks.
-- ZT0000 "0" working, "1" paused, "2" stopped; FLAG00 "4" a consulting room; PBLX00
-- "1" a room of a department queue; JQBH00 the machine (XT_SQIPDZ) the room belongs to.
CREATE TABLE BM_CKBM00 (
    CKBH00 numeric(8) PRIMARY KEY,
    CKMC00 varchar(40) NOT NULL,
    BMBH00 numeric(6) NOT NULL,
    ZT0000 char(1) DEFAULT '2' NOT NULL,
    FLAG00 char(1),
    PBLX00 char(1) DEFAULT '0',
    JQBH00 numeric(8)
);
CREATE INDEX BM_CKBM00_BMBH00 ON BM_CKBM00 (BMBH00, FLAG00);

-- Employees. XKH000 the staff badge number the login is typed with (compared in upper
-- case), CZBZ00 "1" active ("2" cancelled), BMBH00 the home department. Passwords are
-- never plain: YHKL00 the login password and YHKL01 the second password as
-- GetPasswordHash(YGBH00, password), DLMM00 the login password in the older scrambled
-- form, MMQRRQ the date "YYYYMMDD" it was last confirmed. The rest are the doctor's
-- levels and defaults read by the encounter window and the pickers.
CREATE TABLE BM_YGBM00 (
    YGBH00 numeric(8) PRIMARY KEY,
    XKH000 char(20),
    ZWXM00 varchar(20),
    PYSM00 varchar(30),
    WBSM00 varchar(30),
    CZBZ00 char(1) DEFAULT '1',
    BMBH00 numeric(6),
    YGXZ00 varchar(10),
    YHKL00 varchar(32),
    YHKL01 varchar(32),
    DLMM00 varchar(64),
    MMQRRQ char(8),
    MZCFLB varchar(3),
    MRGHLB varchar(4),
    BRID00 numeric(12),
    YSLB00 varchar(4),
    CFJB00 numeric(2),
    GZDJ00 varchar(2),
    MZDJ00 varchar(2),
    DPDJ00 varchar(2),
    SJDJ00 varchar(2),
    KSSJB0 varchar(2)
);
CREATE INDEX BM_YGBM00_XKH000 ON BM_YGBM00 (upper(XKH000));
CREATE INDEX BM_YGBM00_BMBH00 ON BM_YGBM00 (BMBH00);
