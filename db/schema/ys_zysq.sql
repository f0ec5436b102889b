-- Admission requests of the outpatient doctors and the ward beds they choose from.

-- The beds of the wards, kept by the ward's program: BQH000 the ward (a department of
-- BM_BMBM00 with BMXZ00 "9"), KSH000 the department the bed belongs to, CH0000 the bed
-- number, CWDJMC its grade and CWSF00 its fee (text), the resident, attending and chief
-- doctor and the nurse in charge by name, CWXZ00 the bed's kind ("1" an extra bed),
-- CWZT00 "0" empty, "1" taken.
CREATE TABLE BQ_CWXX00 (
    BQH000 numeric(6) NOT NULL,
    CH0000 varchar(10) NOT NULL,
    KSH000 numeric(6),
    CWDJMC varchar(20),
    CWSF00 varchar(20),
    ZYYSXM varchar(20),
    ZZYSXM varchar(20),
    ZRYSXM varchar(20),
    ZRHSXM varchar(20),
    CWXZ00 char(1) DEFAULT '0',
    CWZT00 char(1) DEFAULT '0',
    PRIMARY KEY (BQH000, CH0000)
);

-- VW_YS_BQCW: one row per empty bed, with the ward's and the department's names.
CREATE VIEW VW_YS_BQCW AS
SELECT c.CH0000, c.BQH000, c.KSH000, w.BMMC00 AS BQMC00, d.BMMC00 AS KSMC00, c.CWDJMC, c.CWSF00,
       c.ZYYSXM, c.ZZYSXM, c.ZRYSXM, c.ZRHSXM, c.CWXZ00
  FROM BQ_CWXX00 c
  LEFT JOIN BM_BMBM00 w ON w.BMBH00 = c.BQH000
  LEFT JOIN BM_BMBM00 d ON d.BMBH00 = c.KSH000
 WHERE COALESCE(c.CWZT00, '0') = '0';

-- VW_YS_BQCW_ZYSQ: the departments of each ward (those with beds there), by bed kind.
CREATE VIEW VW_YS_BQCW_ZYSQ AS
SELECT DISTINCT c.BQH000, c.KSH000, d.BMMC00 AS KSMC00, c.CWXZ00
  FROM BQ_CWXX00 c
  JOIN BM_BMBM00 d ON d.BMBH00 = c.KSH000;

CREATE SEQUENCE SQ_YS_BRZYSQ_ZYSQID MAXVALUE 999999 CYCLE;

-- YS_BRZYSQ: a doctor's request that a patient be admitted. JSBZ00 "0" not yet received,
-- "1" received by the ward's program. SQRQ00/SQSJ00 the application's date and time.
CREATE TABLE YS_BRZYSQ (
    ZYSQID varchar(6) PRIMARY KEY,
    BRID00 numeric(12) NOT NULL,
    SQKS00 numeric(6),
    YSGZH0 numeric(8),
    SQRQ00 varchar(8),
    SQSJ00 varchar(8),
    JSBZ00 char(1) DEFAULT '0',
    BQH000 numeric(6),
    KSH000 numeric(6),
    CH0000 varchar(10),
    ZDMC00 varchar(200),
    ZDM000 varchar(20)
);
-- A patient has at most one request the ward has not received: two doctors asking at the
-- same moment cannot both leave one.
CREATE UNIQUE INDEX YS_BRZYSQ_PENDING ON YS_BRZYSQ (BRID00) WHERE JSBZ00 = '0';
CREATE INDEX YS_BRZYSQ_DOCTOR ON YS_BRZYSQ (SQKS00, YSGZH0, JSBZ00);
