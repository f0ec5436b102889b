-- Drugs carried along by other entries: by a skin test (XT_PSDCYP) and by a treatment item
-- (XT_ZLDCYP). YPZSL0 is the total carried in the drug's base unit: the total in the
-- outpatient dispensing unit MZFYDW times M2J000, the base units of one dispensing unit.

-- VW_YS_YD0000: the drugs in use (ZTBZ00 not "1") as the carried-drug lookups offer them:
-- YPNM00, YPMC00 the trade name, YDYPMC the dictionary name (the generic one when the
-- drug has it), YPGG00, YPBM00, PYSM00, WBSM00, MZFYDW, M2J000, LBBH00 the drug class
-- ("2" herbal).
CREATE VIEW VW_YS_YD0000 AS
SELECT d.YPNM00, d.YPMC00, COALESCE(NULLIF(d.YPTYM0, ''), d.YPMC00) AS YDYPMC, d.YPGG00, d.YPBM00,
       d.PYSM00, d.WBSM00, d.MZFYDW, d.M2J000, d.LBBH00
  FROM BM_YD0000 d
 WHERE COALESCE(d.ZTBZ00, '0') <> '1';

-- XT_PSDCYP: the drugs a skin-test type (BM_PS0000.PSID00) carries, once each.
CREATE TABLE XT_PSDCYP (
    PSID00 char(2) NOT NULL,
    YPNM00 numeric(10) NOT NULL,
    YPZSL0 numeric(14,4) NOT NULL,
    PRIMARY KEY (PSID00, YPNM00)
);

-- VW_YS_PSDCYP: the rules with PSMC00 the skin test's name, YPMC00, YPGG00, MZFYDW,
-- M2J000 of the drug and ZSL000 the total in the dispensing unit.
CREATE VIEW VW_YS_PSDCYP AS
SELECT p.PSID00, p.YPNM00, p.YPZSL0, d.MZFYDW, d.M2J000,
       CASE WHEN COALESCE(d.M2J000, 0) > 0 THEN trim_scale(round(p.YPZSL0 / d.M2J000, 4)) END AS ZSL000,
       d.YPGG00, d.YPMC00, s.PSMC00
  FROM XT_PSDCYP p
  JOIN BM_YD0000 d ON d.YPNM00 = p.YPNM00
  LEFT JOIN BM_PS0000 s ON s.PSID00 = p.PSID00;

-- XT_ZLDCYP: the drugs a treatment item (BM_ZLZD00.ZLXMID) carries, per hospital YYID00;
-- SFKSLY "Y" the drug is a department's base-stock drug.
CREATE TABLE XT_ZLDCYP (
    ZLXMID numeric(12) NOT NULL,
    YPNM00 numeric(10) NOT NULL,
    YPZSL0 numeric(14,4) NOT NULL,
    SFKSLY char(1) NOT NULL DEFAULT 'Y',
    YYID00 varchar(10) NOT NULL,
    PRIMARY KEY (ZLXMID, YPNM00, YYID00)
);

-- VW_YS_ZLDCYP: the rules with ZLXMJC the item's name, YPMC00, YPGG00, MZFYDW, M2J000 of
-- the drug and ZSL000 the total in the dispensing unit.
CREATE VIEW VW_YS_ZLDCYP AS
SELECT r.ZLXMID, r.YPNM00, r.YPZSL0, r.SFKSLY, r.YYID00, z.ZLXMJC, d.YPMC00, d.YPGG00, d.MZFYDW, d.M2J000,
       CASE WHEN COALESCE(d.M2J000, 0) > 0 THEN trim_scale(round(r.YPZSL0 / d.M2J000, 4)) END AS ZSL000
  FROM XT_ZLDCYP r
  JOIN BM_YD0000 d ON d.YPNM00 = r.YPNM00
  LEFT JOIN BM_ZLZD00 z ON z.ZLXMID = r.ZLXMID;
