-- YS: the outpatient doctor's own tables (prescriptions, records, request forms).

-- Electronic request forms: a filled form document per request form type of a visit
-- (from the request pages) or per request (from the word-processor request document).
-- SQDNR0 holds the stored form: 4-byte little-endian length, then a zlib stream.
CREATE SEQUENCE IF NOT EXISTS sq_YS_XMSQD0_SQID00;
CREATE TABLE YS_XMSQD0 (
    SQID00 numeric(12) PRIMARY KEY,
    GHID00 numeric(12),
    GHH000 char(12),
    YJDJH0 numeric(12),
    SQDID0 numeric(12),
    SQDMC0 varchar(100),
    SQRQ00 char(8),
    SQSJ00 char(6),
    ZS0000 varchar(4000),
    BS0000 varchar(4000),
    SQDNR0 bytea,
    PACSQD bytea
);
CREATE INDEX YS_XMSQD0_YJDJH0 ON YS_XMSQD0 (YJDJH0, SQDID0);
CREATE INDEX YS_XMSQD0_GHID00 ON YS_XMSQD0 (GHID00, SQDID0);

-- The year's drug share and average fee per visit of each doctor, one row per doctor and
-- statistics day, filled by the hospital's statistics program. The main window reads
-- today's row of the logged-in doctor at show to warn about a share over the limit.
CREATE TABLE YS_TJYZB0_TEMP00 (
    TJRQ00 char(8) NOT NULL,      -- statistics day, "YYYYMMDD"
    KDYS00 numeric(8) NOT NULL,   -- doctor (BM_YGBM00.YGBH00)
    YZB000 varchar(20),           -- drug share as text ending in "%", e.g. "31.5%"
    CJFY00 numeric(12, 2),        -- average fee per visit
    PRIMARY KEY (TJRQ00, KDYS00)
);

-- Infectious-disease report cards: the card DJID00 of the visit MZID00 (SF_BRXXB0.GHID00)
-- of the patient BRID00, saved by the operator CZY000 on CZRQ00 ("YYYYMMDD"). The report
-- windows keep the rest of the card.
CREATE TABLE YS_CRBDJ0 (
    DJID00 numeric(12) PRIMARY KEY,
    MZID00 numeric(12),
    BRID00 numeric(12),
    CZY000 numeric(8),
    CZRQ00 char(8)
);
CREATE INDEX YS_CRBDJ0_MZID00 ON YS_CRBDJ0 (MZID00);
CREATE INDEX YS_CRBDJ0_BRID00 ON YS_CRBDJ0 (BRID00, CZRQ00);

-- The insurance special diseases (BH0000 code, MC0000 name) chosen for the visits GHID00
-- of a patient BRID00.
CREATE TABLE YS_YBTSBZ (
    GHID00 numeric(12) NOT NULL,
    BRID00 numeric(12) NOT NULL,
    BH0000 varchar(20) NOT NULL,
    MC0000 varchar(100),
    PRIMARY KEY (GHID00, BH0000)
);
CREATE INDEX YS_YBTSBZ_BRID00 ON YS_YBTSBZ (BRID00, GHID00);
-- VW_YS_YBTSBZ_OLD: the special diseases of a patient's visits, one row per visit and
-- disease: BRID00, GHID00, BH0000, MC0000.
CREATE VIEW VW_YS_YBTSBZ_OLD AS SELECT BRID00, GHID00, BH0000, MC0000 FROM YS_YBTSBZ;
