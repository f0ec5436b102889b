-- The record page's dictionaries, phrases and templates: the tongue and pulse lists, the
-- record phrases, the single-section and whole-record templates, the physical-exam items
-- and the special-character palette. The template families keep one tree per owner and
-- scope: YXFW00 "0" personal (SYDXBH the employee), "1" department (the department), "2"
-- hospital-wide (0); a node's code begins with its scope digit and with its parent's code,
-- so a node's subtree is the rows of its owner and scope whose code begins with its code.
-- The root of a tree has the scope digit alone as its code.

-- The general dictionary of the record page: ZDBM00 the list ("SZ0000" tongue body,
-- "ST0000" tongue coating, "MX0000" pulse picture), DM0000 the entry's code, VALUE0 its
-- name as the combos show and the record stores it.
CREATE TABLE XT_ZD0000 (
    ZDBM00 varchar(20) NOT NULL,
    DM0000 varchar(20) NOT NULL,
    VALUE0 varchar(60),
    PRIMARY KEY (ZDBM00, DM0000)
);

-- Record phrases: YS_BLDY00 the categories (DYBH00 the tree code, DYMC00 the name, CZY000
-- who made it, WBSM00/PYSM00 search initials, CJRQ00/CJSJ00 when), YS_BLDYNR the phrases
-- DYMC00 filed under a category DYBH00 of the owner SYDXBH (the scope is the code's first
-- character).
CREATE TABLE YS_BLDY00 (
    DYBH00 varchar(16) NOT NULL,
    SYDXBH numeric(8) NOT NULL,
    DYMC00 varchar(60),
    CZY000 numeric(8),
    YXFW00 char(1) NOT NULL,
    WBSM00 varchar(10),
    PYSM00 varchar(10),
    CJRQ00 char(8),
    CJSJ00 char(8),
    PRIMARY KEY (DYBH00, SYDXBH, YXFW00)
);
CREATE TABLE YS_BLDYNR (
    DYBH00 char(16) NOT NULL,
    DYMC00 varchar(250) NOT NULL,
    SYDXBH numeric(8) NOT NULL
);
CREATE INDEX YS_BLDYNR_DYBH00 ON YS_BLDYNR (DYBH00);

-- Single-section templates: MBBH00 the tree code (the root the scope digit, the five
-- section nodes the scope digit and MBLB00), MBMC00 the name, MBLB00 the section ("0"
-- history, "1" physical examination, "2" auxiliary examinations, "3" handling, "4" change
-- of condition), MBNR00 the content (RTF; NULL for a folder), CZY000/CJRQ00/CJSJ00 who and
-- when, PYSM00/WBSM00 search initials.
CREATE TABLE YS_BQDXMB (
    MBBH00 varchar(17) NOT NULL,
    SYDXBH numeric(8) NOT NULL,
    MBMC00 varchar(60),
    YXFW00 char(1) NOT NULL,
    MBLB00 char(1),
    MBNR00 bytea,
    CZY000 numeric(8),
    CJRQ00 char(8),
    CJSJ00 char(8),
    PYSM00 varchar(10),
    WBSM00 varchar(10),
    PRIMARY KEY (MBBH00, SYDXBH, YXFW00)
);

-- Request-form templates: one row per tree node of an owner SYDXBH in the scope YXFW00
-- ("0" personal, "1" department, "2" hospital-wide). MBBH00 the tree code: the root the
-- scope digit, a kind's branch the scope digit and the kind's SQDID0 as three digits, the
-- templates below two digits per level. MBLB00 the kind as three digits (the root's: its
-- scope digit); MBNR00 the document in the stored form of YS_SQDGS0.SQDNR0.
CREATE SEQUENCE IF NOT EXISTS SQ_YS_SQDMB0_ID0000;
CREATE TABLE YS_SQDMB0 (
    ID0000 numeric(12) PRIMARY KEY,
    MBBH00 varchar(20) NOT NULL,
    SYDXBH numeric(8) NOT NULL,
    MBMC00 varchar(100),
    CZY000 numeric(8),
    YXFW00 char(1) NOT NULL,
    MBLB00 varchar(3),
    WBSM00 varchar(10),
    PYSM00 varchar(10),
    CJRQ00 char(8),
    CJSJ00 char(8),
    MBNR00 bytea
);
CREATE UNIQUE INDEX YS_SQDMB0_MBBH00 ON YS_SQDMB0 (MBBH00, SYDXBH, YXFW00);
CREATE INDEX YS_SQDMB0_MBLB00 ON YS_SQDMB0 (MBLB00, YXFW00);

-- Whole-record templates: one row per tree node (MBID00 the key), MBBH00 the tree code,
-- MBMC00 the name; SFCZ00 "1" a first-visit template, "0" a follow-up one, empty for a
-- folder; the record's fields as YS_BRBQB0 keeps them (ZS0000 the complaint, the rich
-- sections BS0000, TGJC00, SYSJC0, ZDCLNR as RTF, the vital signs, tongue and pulse).
-- YS_ZDMB00 the template's diagnoses (ZDID00 the key) as YS_BRZDXX keeps a visit's.
CREATE SEQUENCE IF NOT EXISTS SQ_YS_BQMB00_MBID00;
CREATE SEQUENCE IF NOT EXISTS SQ_YS_BQMB00_ZDID00;
CREATE TABLE YS_BQMB00 (
    MBID00 numeric(12) PRIMARY KEY,
    MBBH00 varchar(16) NOT NULL,
    MBMC00 varchar(60),
    PYSM00 varchar(10),
    WBSM00 varchar(10),
    YXFW00 char(1) NOT NULL,
    SYDXBH numeric(8) NOT NULL,
    CZY000 numeric(8),
    CJRQ00 char(8),
    CJSJ00 char(8),
    SFCZ00 char(1),
    ZS0000 varchar(200),
    BS0000 bytea,
    TGJC00 bytea,
    SYSJC0 bytea,
    ZDCLNR bytea,
    SZ0000 varchar(40),
    ST0000 varchar(40),
    MX0000 varchar(40),
    TW0000 numeric(5,1),
    XTCS00 numeric(4),
    HXCS00 numeric(4),
    SSY000 numeric(4),
    SZY000 numeric(4)
);
CREATE UNIQUE INDEX YS_BQMB00_MBBH00 ON YS_BQMB00 (MBBH00, SYDXBH, YXFW00);
CREATE TABLE YS_ZDMB00 (
    ZDID00 numeric(12) PRIMARY KEY,
    MBID00 numeric(12) NOT NULL,
    ZZDBZ0 char(1) NOT NULL,
    ICD900 varchar(16),
    ZDMSMC varchar(200),
    ZDMC00 varchar(60) NOT NULL,
    SFXYZD char(1)
);
CREATE INDEX YS_ZDMB00_MBID00 ON YS_ZDMB00 (MBID00);

-- Physical-exam items: a tree by TJXMBH (first character the scope: "1" a department's,
-- "2" the hospital's), TJXMMC the item, KSBMBH the owning department (0 hospital-wide),
-- CZY000 who made it.
CREATE TABLE XT_TJXM00 (
    TJXMBH varchar(20) NOT NULL,
    TJXMMC varchar(100),
    KSBMBH numeric(6) NOT NULL DEFAULT 0,
    CZY000 numeric(8),
    PRIMARY KEY (TJXMBH, KSBMBH)
);

-- The special-character palette: the first row's ZFJ000, an RTF document.
CREATE TABLE XT_TSZF00 (
    ZFJ000 bytea
);

-- The last child number a template or phrase tree handed out under a node: MBBM00 the
-- tree's table, SYDXBH/YXFW00 the owner and scope, SJBH00 the node's code, ZDXH00 the
-- number. A deleted or moved-away child's code is never handed out again under that node,
-- and a new child sorts after its siblings (SF_YS_NEXTCHILDCODE keeps it).
CREATE TABLE YS_MBXJBH (
    MBBM00 varchar(20) NOT NULL,
    SYDXBH numeric(8) NOT NULL,
    YXFW00 char(1) NOT NULL,
    SJBH00 varchar(20) NOT NULL,
    ZDXH00 numeric(4) NOT NULL,
    PRIMARY KEY (MBBM00, SYDXBH, YXFW00, SJBH00)
);
