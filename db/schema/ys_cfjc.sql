-- The control lists and look-ups of the prescription checks before a save: the drugs a
-- pharmacy keeps with their stock, the specialist drugs reserved to named doctors, the
-- drugs that may not share a prescription, and the observation beds the encounter window
-- lists. The lists are kept by the hospital's other programs; the workstation only reads
-- them.

-- vw_ys_ypkcxx: one row per drug and pharmacy that keeps it and has not stopped it:
-- the drug's class LBBH00 (the group rule of western and patent drugs reads it), the
-- shelf stock SJKCSL and the stock by the pharmacy's accounts YKKCSL in the smallest unit,
-- and M2J000, the smallest units of one prescription unit (the stock checks compare a
-- line's total with the stock divided by it).
CREATE VIEW VW_YS_YPKCXX AS
SELECT k.YFBMBH, k.YPNM00, d.YPMC00, d.LBBH00, k.SJKCSL, k.YKKCSL, d.M2J000
  FROM YF_YPKCXX k
  JOIN BM_YD0000 d ON d.YPNM00 = k.YPNM00
 WHERE COALESCE(k.ZTBZ00, '0') <> '1' AND COALESCE(d.ZTBZ00, '0') <> '1';

-- Specialist-controlled drugs: a drug listed here may be prescribed only by the doctors
-- VW_YS_ZKYYYPJYSXX names for it (none listed: by nobody). ZKMC00 names the specialty.
CREATE TABLE BM_ZKYYKZ (
    YPNM00 numeric(10) NOT NULL,
    ZKMC00 varchar(40)
);
CREATE INDEX BM_ZKYYKZ_YPNM00 ON BM_ZKYYKZ (YPNM00);

-- The doctors (YSGZH0, their YGBH00) a specialist-controlled drug is granted to.
CREATE TABLE BM_ZKYYYS (
    YPNM00 numeric(10) NOT NULL,
    YSGZH0 numeric(8) NOT NULL,
    PRIMARY KEY (YPNM00, YSGZH0)
);

-- VW_YS_ZKYYYPJYSXX: each controlled drug with a doctor allowed to prescribe it (YPNM00,
-- YSGZH0) and the doctor's name; staff who left (CZBZ00 "2") are left out.
CREATE VIEW VW_YS_ZKYYYPJYSXX AS
SELECT a.YPNM00, a.YSGZH0, e.ZWXM00
  FROM BM_ZKYYYS a
  LEFT JOIN BM_YGBM00 e ON e.YGBH00 = a.YSGZH0
 WHERE COALESCE(e.CZBZ00, '1') <> '2';

-- Drugs that may not be given together: the drugs of one group JJZB00 are incompatible
-- with each other (SP_BM_YPJJPD names the first group a prescription breaks).
CREATE TABLE BM_YPJJ00 (
    JJZB00 numeric(6) NOT NULL,
    YPNM00 numeric(10) NOT NULL,
    PRIMARY KEY (JJZB00, YPNM00)
);

-- Observation beds: BQH000 the department of the bed (BM_BMBM00.BMBH00), CH0000 the bed
-- number, CWZT00 "0" empty, "1" occupied (other states are the ward's own).
CREATE TABLE BM_LGCW00 (
    BQH000 numeric(6) NOT NULL,
    CH0000 varchar(10) NOT NULL,
    CWZT00 char(1) DEFAULT '0',
    PRIMARY KEY (BQH000, CH0000)
);
