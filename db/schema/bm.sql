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
