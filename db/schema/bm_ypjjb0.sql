-- BM_YPJJB0: the drug interaction groups: each row puts one drug (YZYYP0, a drug of
-- VW_BQ_YZYYP0) into the group ZB0000 named ZBMC00.
CREATE SEQUENCE IF NOT EXISTS SQ_BM_YPJJB0_ID0000;
CREATE TABLE BM_YPJJB0 (
    ID0000 numeric(10) PRIMARY KEY,
    ZB0000 numeric(8) NOT NULL,
    ZBMC00 varchar(40),
    YZYYP0 numeric(10) NOT NULL
);
CREATE INDEX BM_YPJJB0_ZB0000 ON BM_YPJJB0 (ZB0000);

-- VW_BQ_YZYYP0: the drugs a group may hold (the drugs in use): YZYYP0 the drug number,
-- YPMC00, PYSM00, WBSM00.
CREATE VIEW VW_BQ_YZYYP0 AS
SELECT d.YPNM00 AS YZYYP0, d.YPMC00, d.PYSM00, d.WBSM00
  FROM BM_YD0000 d
 WHERE COALESCE(d.ZTBZ00, '0') <> '1';
