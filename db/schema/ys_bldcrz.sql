-- YS_BLDCRZ: the record export's log, one row per visit whose record file was written:
-- the exporting employee DCCZY0 and his login department DCKS00, the database date
-- DCRQ00 "YYYYMMDD" and time DCSJ00 "HH24:MI:SS" of the export, the visit GHID00.
CREATE SEQUENCE IF NOT EXISTS SQ_YS_BLDCRZ_ID0000;
CREATE TABLE YS_BLDCRZ (
    ID0000 numeric(12) PRIMARY KEY,
    DCCZY0 numeric(8) NOT NULL,
    DCKS00 numeric(6),
    DCRQ00 char(8) NOT NULL,
    DCSJ00 char(8) NOT NULL,
    GHID00 numeric(12) NOT NULL
);
CREATE INDEX YS_BLDCRZ_DCRQ00 ON YS_BLDCRZ (DCRQ00);

-- VW_YS_BLDCRZ: the log as its window lists it: the log row with the visit's
-- registration number GHH000 and patient name BRXM00, the department's name DCKSMC and
-- the exporting employee's name DCYSXM.
CREATE VIEW VW_YS_BLDCRZ AS
SELECT l.ID0000, l.DCCZY0, l.DCKS00, l.DCRQ00, l.DCSJ00, l.GHID00,
       rtrim(r.GHH000)::varchar AS GHH000, r.XM0000 AS BRXM00,
       k.BMMC00 AS DCKSMC, y.ZWXM00 AS DCYSXM
  FROM YS_BLDCRZ l
  LEFT JOIN SF_BRXXB0 r ON r.GHID00 = l.GHID00
  LEFT JOIN BM_BMBM00 k ON k.BMBH00 = l.DCKS00
  LEFT JOIN BM_YGBM00 y ON y.YGBH00 = l.DCCZY0;
