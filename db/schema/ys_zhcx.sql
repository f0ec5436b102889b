-- The drug overview and the patient information query of the statistics menu.

-- Fee categories still offered ("Y"); the others stay for the patients that hold them.
ALTER TABLE BM_BRFBB0 ADD COLUMN IF NOT EXISTS SFYX00 char(1) DEFAULT 'Y';

-- Upper and lower stock limits of a drug in a pharmacy, in the smallest unit, kept by the
-- pharmacy's program.
ALTER TABLE YF_YPKCXX ADD COLUMN IF NOT EXISTS KCSX00 numeric(16,4);
ALTER TABLE YF_YPKCXX ADD COLUMN IF NOT EXISTS KCXX00 numeric(16,4);

-- VW_YS_YPMXCX: every drug a pharmacy (YFBMBH) stocks with its dictionary names, units,
-- stock-unit ratio and retail price, the stock as stored (smallest unit) and its limits.
CREATE VIEW VW_YS_YPMXCX AS
SELECT k.YPNM00, k.YFBMBH, d.YPBM00, d.YPMC00, d.YPGG00, d.PYSM00, d.WBSM00, d.KCDW00, d.JLDW00,
       d.K2J000, d.LSJ000, k.YKKCSL, k.SJKCSL, k.KCSX00, k.KCXX00, d.LBBH00, d.YLBH00, d.JXBH00
  FROM YF_YPKCXX k
  JOIN BM_YD0000 d ON d.YPNM00 = k.YPNM00;

-- VW_YS_BRXXCX: the patients with their fee category and their outpatient account
-- (JFLBID 1): XJYE00 what may be spent of it, ZZYE00 its insurance part, ZYE000 the
-- balance; 0 for a patient without an account.
CREATE VIEW VW_YS_BRXXCX AS
SELECT b.BRID00, rtrim(b.BRBLH0) AS BRBLH0, b.BRXM00, b.BRXB00, b.BRCSRQ, b.BRMZ00, f.FBMC00,
       COALESCE(z.KYJE00, 0) AS XJYE00, COALESCE(z.YBZHYE, 0) AS ZZYE00, COALESCE(z.ZYE000, 0) AS ZYE000
  FROM BM_BRXXB0 b
  LEFT JOIN BM_BRFBB0 f ON f.FBBH00 = b.FBBH00
  LEFT JOIN SF_BRZHXX z ON z.BRID00 = b.BRID00 AND z.JFLBID = 1;
