-- The alias names of the TCM dictionaries (BM_ZYJB00, BM_ZYZH00, BM_ZYZF00 in
-- db/schema/xt_icd.sql), each keyed by the alias itself: the entry it names, its initials,
-- SYBZ00 "1" valid, CJRBH0 the employee who made it.
CREATE TABLE BM_ZYJBBM (
    JBBMMC varchar(60) PRIMARY KEY,
    JBBH00 char(16) NOT NULL,
    PYSM00 char(10),
    WBSM00 char(10),
    SYBZ00 char(1) NOT NULL DEFAULT '1',
    CJRBH0 numeric(8)
);
CREATE TABLE BM_ZYZHBM (
    ZHBMMC varchar(60) PRIMARY KEY,
    ZHBH00 char(16) NOT NULL,
    PYSM00 char(10),
    WBSM00 char(10),
    SYBZ00 char(1) NOT NULL DEFAULT '1',
    CJRBH0 numeric(8)
);
CREATE TABLE BM_ZYZFBM (
    ZFBMMC varchar(60) PRIMARY KEY,
    ZFBH00 char(16) NOT NULL,
    PYSM00 char(10),
    WBSM00 char(10),
    SYBZ00 char(1) NOT NULL DEFAULT '1'
);
