-- The drug dictionary queries: the drugs' picture file and new-drug mark, the pharmacies'
-- stock flags, and the drug store's stock as the stock query reads it.

-- TPWJMC the drug's picture file name; SFXY00 "1" a new drug.
ALTER TABLE BM_YD0000 ADD COLUMN IF NOT EXISTS TPWJMC varchar(200);
ALTER TABLE BM_YD0000 ADD COLUMN IF NOT EXISTS SFXY00 char(1) DEFAULT '0';
-- GZDJ00 the drug's valuable level in this pharmacy (0 none); SFZTPD "1" stopped while
-- the stock is taken.
ALTER TABLE YF_YPKCXX ADD COLUMN IF NOT EXISTS GZDJ00 varchar(2) DEFAULT '0';
ALTER TABLE YF_YPKCXX ADD COLUMN IF NOT EXISTS SFZTPD char(1) DEFAULT '0';

-- VW_YS_YKYPKC: the drug store's stock of each drug with the drug's columns; the store
-- keeps no batches here, so each drug is one "batch" whose stock PCKC00 is given in the
-- inpatient dispensing unit (stock units times K2J000 base units, over Z2J000; empty when a
-- ratio is 0). KCXX00 the lower limit (the store keeps none here).
CREATE VIEW VW_YS_YKYPKC AS
SELECT k.YKBMBH, b.BMMC00 AS YKBMMC, d.YPNM00, d.YPMC00, d.YPGG00, d.WBSM00, d.PYSM00, d.MZDJ00, d.DPDJ00,
       d.SJDJ00, d.GZDJ00, d.LSJ000, d.K2J000, d.Z2J000, d.ZYFYDW, d.LBBH00, d.YLBH00, d.JXBH00,
       round(k.KCSL00 * d.K2J000 / NULLIF(d.Z2J000, 0), 4) AS PCKC00, NULL::numeric AS KCXX00
  FROM YK_YPKCXX k
  JOIN BM_YD0000 d ON d.YPNM00 = k.YPNM00
  JOIN BM_BMBM00 b ON b.BMBH00 = k.YKBMBH
 WHERE COALESCE(k.ZTBZ00, '0') <> '1';
