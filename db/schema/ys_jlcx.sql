-- The doctor's own figures other programs of the hospital system compute: the monthly
-- reward lines, the average cost per visit by month and payment group, the monthly
-- outpatient and inpatient indicators; and what the discharged patients' drug share reads
-- of the inpatient side.

-- Reward lines of a month TJRQ00 ("YYYYMM") for an employee BMBH00: reward kind JLMC00,
-- the charged amount or count SFJE00 and the reward JLJE00.
CREATE TABLE IF NOT EXISTS BM_GZJLMX (
    TJRQ00 char(6) NOT NULL,
    BMBH00 numeric(8) NOT NULL,
    JLMC00 varchar(60),
    SFJE00 numeric(14,2),
    JLJE00 numeric(14,2)
);
CREATE INDEX IF NOT EXISTS BM_GZJLMX_TJRQ00 ON BM_GZJLMX (TJRQ00, BMBH00);
-- VW_BM_GZJLMX: the reward lines with the employee's department name BMMC00, his name
-- ZWXM00 and card number XKH000.
CREATE VIEW VW_BM_GZJLMX AS
SELECT g.TJRQ00, g.BMBH00, g.JLMC00, g.SFJE00, g.JLJE00, d.BMMC00, e.ZWXM00, e.XKH000
  FROM BM_GZJLMX g
  LEFT JOIN BM_YGBM00 e ON e.YGBH00 = g.BMBH00
  LEFT JOIN BM_BMBM00 d ON d.BMBH00 = e.BMBH00;

-- Average cost per visit, one row per month TJRQ00, doctor SFXM99 and payment group
-- SJYSXM: registrations SFXM01, fees SFXM02, drug fees SFXM03, average cost SFXM04, drug
-- ratio SFXM05, average drug fee SFXM06; the same period a year before SFXM11..13 and
-- the previous period SFXM21..23; the ratios year on year SFXM17..19 and period on
-- period SFXM27..29.
CREATE TABLE IF NOT EXISTS BM_YSCJFY (
    TJRQ00 char(6) NOT NULL,
    SFXM99 numeric(8) NOT NULL,
    SJYSXM varchar(60),
    BMBH00 numeric(6),
    BMMC00 varchar(60),
    SFXM01 numeric, SFXM02 numeric, SFXM03 numeric, SFXM04 numeric, SFXM05 numeric, SFXM06 numeric,
    SFXM11 numeric, SFXM12 numeric, SFXM13 numeric,
    SFXM17 numeric, SFXM18 numeric, SFXM19 numeric,
    SFXM21 numeric, SFXM22 numeric, SFXM23 numeric,
    SFXM27 numeric, SFXM28 numeric, SFXM29 numeric
);
CREATE INDEX IF NOT EXISTS BM_YSCJFY_SFXM99 ON BM_YSCJFY (SFXM99, TJRQ00);

-- Monthly indicators of a doctor YS0000 ("YYYYMM" TJRQ00): BZ0000 "1" outpatient (GZLJL0
-- herbal-piece use rate, GZLJL1 antibiotic use rate, GZLJL2 drug share, as per-cent
-- texts) or "2" inpatient (GZLJL0 admitted patients, GZLJL1 the inpatient income, GZLJL2
-- the drug share).
CREATE TABLE IF NOT EXISTS YS_MZYSGZLJL_TMP (
    TJRQ00 char(6) NOT NULL,
    YS0000 varchar(10) NOT NULL,
    BZ0000 char(1) NOT NULL,
    GZLJL0 varchar(20),
    GZLJL1 varchar(20),
    GZLJL2 varchar(20)
);

-- The inpatient side: the patient's name and discharge date on the stay, the stay's
-- state JSZT00 ("出院" once discharged) and responsible doctor ZZYS00 on its ward rows, and
-- the inpatient charge documents (DJH000 of a stay ZYID00), whose lines are ZY_FYMX00.
ALTER TABLE ZY_BRXXB0 ADD COLUMN IF NOT EXISTS XM0000 varchar(40);
ALTER TABLE ZY_BRXXB0 ADD COLUMN IF NOT EXISTS CYRQ00 char(8);
ALTER TABLE BQ_BRLDXX ADD COLUMN IF NOT EXISTS JSZT00 varchar(10);
ALTER TABLE BQ_BRLDXX ADD COLUMN IF NOT EXISTS ZZYS00 numeric(8);
CREATE TABLE IF NOT EXISTS ZY_BRFY00 (
    DJH000 numeric(12) PRIMARY KEY,
    ZYID00 numeric(12) NOT NULL,
    HJJE00 numeric(14,2) DEFAULT 0,
    CZRQ00 char(8)
);
CREATE INDEX IF NOT EXISTS ZY_BRFY00_ZYID00 ON ZY_BRFY00 (ZYID00);
CREATE INDEX IF NOT EXISTS ZY_BRXXB0_CYRQ00 ON ZY_BRXXB0 (CYRQ00);
