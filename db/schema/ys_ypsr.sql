-- The drug pickers of the prescription pages and what they read: the drugs a pharmacy keeps
-- at its own price, for uninsured and for insured patients (each insurance centre class,
-- patient class and fee class with the drug's class and self-pay ratio), the narcotic
-- drugs likewise, the doctors' and departments' common drugs, the usages with the factor
-- they put on the usual dose, the single herbs' usages, and the drug lists of the
-- insurance special diseases.

-- A pharmacy may sell a drug at a retail price of its own (per stock unit; empty: the
-- dictionary's LSJ000).
ALTER TABLE YF_YPKCXX ADD COLUMN IF NOT EXISTS LSJ000 numeric(14,4);

-- What a chosen drug brings to its line: SFPSYY "Y" the drug needs a skin test, MRYFID the
-- usual usage (BM_YPYF00; for a herb its own usage), MRPCID the usual frequency, MRZQS0
-- the usual number of periods, MRYYZF the usual instruction to the patient.
ALTER TABLE BM_YD0000 ADD COLUMN IF NOT EXISTS SFPSYY char(1) DEFAULT 'N';
ALTER TABLE BM_YD0000 ADD COLUMN IF NOT EXISTS MRYFID char(3);
ALTER TABLE BM_YD0000 ADD COLUMN IF NOT EXISTS MRPCID varchar(10);
ALTER TABLE BM_YD0000 ADD COLUMN IF NOT EXISTS MRZQS0 numeric(6);
ALTER TABLE BM_YD0000 ADD COLUMN IF NOT EXISTS MRYYZF varchar(30);

-- The drug's own insurance class, as the drug store classes it outside any insurance
-- scheme: YBLB00 ("4" 甲类, "5" 乙类, "6" 民族, "7" 非医保, "8" 医保) and its self-pay ratio
-- ZFBL00. A line of a patient without insurance takes it (empty: "7" with ratio 1).
ALTER TABLE BM_YD0000 ADD COLUMN IF NOT EXISTS YBLB00 char(1);
ALTER TABLE BM_YD0000 ADD COLUMN IF NOT EXISTS ZFBL00 numeric(5,4);

-- YFDYJL: the factor a usage puts on the drug's dose per unit (ZJJL2J) when it is chosen
-- (1: the dose stays as it is).
ALTER TABLE BM_YPYF00 ADD COLUMN IF NOT EXISTS YFDYJL numeric(10,4) DEFAULT 1;

-- VW_BM_YPYF00: the usages of drug lines in use, in their order (ORDER0): YPYFMC, YFID00,
-- the search initials, the note bz0000 and YFDYJL.
CREATE VIEW VW_BM_YPYF00 AS
SELECT YFID00, YPYFMC, PYSM00, WBSM00, BZ0000, COALESCE(YFDYJL, 1)::numeric AS YFDYJL, YFID00 AS ORDER0
  FROM BM_YPYF00
 WHERE COALESCE(TYBZ00, '1') = '1' AND COALESCE(YPYFBZ, '1') = '1';

-- vw_BM_YPXMYF: the usages of single herbs (先煎, 后下 …) the herbal lines' detail usage
-- picks from: YPYFMC, YFID00 and the search initials.
CREATE VIEW VW_BM_YPXMYF AS
SELECT YPYFMC, YFID00, PYSM00, WBSM00
  FROM BM_YPYF00
 WHERE YPYFBZ = '3' AND COALESCE(TYBZ00, '1') = '1';

-- BM_TSBZXM: the insurance items (XMBH00, the insurer's code a drug carries in BM_YBSFDY.
-- YBXMBH) of a special disease BH0000 of insurance centre class YBZXLB; a disease whose
-- catalogue mark MLXZBZ is "1" or "3" allows only its own items.
CREATE TABLE IF NOT EXISTS BM_TSBZXM (
    YBZXLB varchar(10) NOT NULL,
    BH0000 varchar(20) NOT NULL,
    XMBH00 varchar(30) NOT NULL,
    PRIMARY KEY (YBZXLB, BH0000, XMBH00)
);

-- VW_YS_TSBZB_GXYTNB: the special diseases of hypertension and diabetes; a drug of any
-- special disease's list may be prescribed under one of them.
CREATE VIEW VW_YS_TSBZB_GXYTNB AS
SELECT YBZXLB, BH0000, MC0000 FROM BM_TSBZB0 WHERE MC0000 LIKE '%高血压%' OR MC0000 LIKE '%糖尿病%';

-- VW_YS_FDMYPSR: the drugs a pharmacy (YFBMBH) keeps and may dispense on an ordinary
-- (not narcotic, poison or psychotropic) prescription, one row per drug and pharmacy, for
-- the drug picker of the western/patent and herbal pages of an uninsured patient: the
-- names (YPMC00; ypmc02 the second name, ypmclb "1" when the drug is known by it), codes
-- and search initials, the strength, the units (JLDW00 dose unit, MZFYDW prescription
-- unit, KCDW00 stock unit) with their factors (K2J000 and M2J000 base units per stock and
-- prescription unit, F2J000), LSJ000 the retail price of a stock unit in that pharmacy and
-- FYDJ00 the price of one prescription unit, XYKC00 the pharmacy's stock (in the
-- prescription unit), the levels the picker filters by (CFJB00, GZDJ00, KSSDJ0), the
-- usual dose CYL000, usage YFID00 (YPYFMC its name), frequency PCID00 (PCMC00, its
-- period length ZQCD00, unit YYSJDW and times ZQCS00) and periods ZQS000, the skin test
-- SFPSYY, the usual instruction MRYYZF, JXMC00 the dosage form, YPBZ00 and YPSYSM the
-- drug's notes, NDJCTS the monitoring text (ZDJKDJ "是" when there is one). An uninsured
-- patient's line takes the drug's own insurance class (YBLB00, ZFBL00, YBLBMC its name;
-- "7" 非医保 with ratio 1 for a drug without one).
CREATE VIEW VW_YS_FDMYPSR AS
SELECT d.YPMC00, d.YPNM00, d.YPBM00, d.LBBH00, COALESCE(NULLIF(d.YPTYM0, ''), d.YPMC00) AS ypmc02, d.YPGG00,
       d.PYSM00, d.WBSM00, d.JLDW00, d.MZFYDW, COALESCE(k.LSJ000, d.LSJ000) AS LSJ000, d.KCDW00, d.K2J000, d.M2J000,
       round(COALESCE(k.LSJ000, d.LSJ000) / NULLIF(d.K2J000, 0) * d.M2J000, 4) AS FYDJ00,
       round(COALESCE(k.SJKCSL, 0) / NULLIF(d.M2J000, 0), 2) AS XYKC00,
       (CASE COALESCE(d.YBLB00, '7') WHEN '4' THEN '甲类' WHEN '5' THEN '乙类' WHEN '6' THEN '民族'
             WHEN '7' THEN '非医保' ELSE '医保' END)::varchar(10) AS YBLBMC, COALESCE(d.ZFBL00, 1)::numeric AS ZFBL00,
       COALESCE(d.YBLB00, '7')::char(1) AS YBLB00, d.MRYFID AS YFID00,
       d.MRPCID AS PCID00, p.ZQCD00, p.ZQDW00 AS YYSJDW, d.CYL000, d.MRZQS0 AS ZQS000,
       COALESCE(d.SFPSYY, 'N')::char(1) AS SFPSYY, NULL::varchar(40) AS YPSPMC, NULL::varchar(40) AS BZ0000,
       d.JXBH00 AS JXMC00, COALESCE(d.YPMCLB, '0') AS ypmclb, d.F2J000, NULL::varchar(40) AS YPBZ00,
       d.MRYYZF, NULL::varchar(10) AS NBLBMC, NULL::numeric AS NBZFBL,
       CASE WHEN COALESCE(trim(d.NDJCTS), '') <> '' THEN '是' END::varchar(10) AS ZDJKDJ, p.ZQCS00, d.YPSYSM,
       0 AS Colour, k.YFBMBH, COALESCE(d.CFJB00, 0) AS CFJB00, COALESCE(d.GZDJ00, '0') AS GZDJ00,
       COALESCE(d.KSSJB0, '0') AS KSSDJ0, f.YPYFMC, p.PCMC00, NULL::varchar(30) AS YBXMBH
  FROM YF_YPKCXX k
  JOIN BM_YD0000 d ON d.YPNM00 = k.YPNM00
  LEFT JOIN BM_YPYF00 f ON f.YFID00 = d.MRYFID
  LEFT JOIN BM_PC0000 p ON p.PCID00 = d.MRPCID
 WHERE COALESCE(k.ZTBZ00, '0') <> '1' AND COALESCE(d.ZTBZ00, '0') <> '1'
   AND COALESCE(d.MZDJ00, '0') = '0' AND COALESCE(d.DPDJ00, '0') = '0' AND COALESCE(d.SJDJ00, '0') = '0';

-- VW_YS_YBKEYS: the insurance keys a drug is classed for: the centre class YBZXLB, patient
-- class YBBRLB and fee class FBBH00 of the insurance patient categories and of the drugs'
-- insurance rows.
CREATE VIEW VW_YS_YBKEYS AS
SELECT YBZXLB, YBBRLB, FBBH00 FROM BM_YBBRLB
 WHERE YBZXLB IS NOT NULL AND YBBRLB IS NOT NULL AND FBBH00 IS NOT NULL
UNION
SELECT YBZXLB, YBBRLB, FBBH00 FROM BM_YBSFDY
 WHERE SFYP00 = 'Y' AND YBBRLB IS NOT NULL AND FBBH00 IS NOT NULL;

-- VW_YS_YBFDMYPSR: VW_YS_FDMYPSR for insured patients: one row per drug, pharmacy and
-- insurance key (YBZXLB, YBBRLB, FBBH00) with the drug's insurance class YBLB00 ("4" 甲类
-- … "8" 医保; YBLBMC its name), self-pay ratio ZFBL00 and insurer's item code YBXMBH; a
-- drug the insurance does not list for the key is "7" 非医保 with ratio 1.
CREATE VIEW VW_YS_YBFDMYPSR AS
SELECT a.YPMC00, a.YPNM00, a.YPBM00, a.LBBH00, a.ypmc02, a.YPGG00, a.PYSM00, a.WBSM00, a.JLDW00, a.MZFYDW, a.LSJ000,
       a.KCDW00, a.K2J000, a.M2J000, a.FYDJ00, a.XYKC00,
       (CASE COALESCE(s.YBLB00, '7') WHEN '4' THEN '甲类' WHEN '5' THEN '乙类' WHEN '6' THEN '民族'
             WHEN '7' THEN '非医保' ELSE '医保' END)::varchar(10) AS YBLBMC,
       COALESCE(s.ZFBL00, 1)::numeric AS ZFBL00, COALESCE(s.YBLB00, '7')::char(1) AS YBLB00, a.YFID00, a.PCID00,
       a.ZQCD00, a.YYSJDW, a.CYL000, a.ZQS000, a.SFPSYY, a.YPSPMC, a.BZ0000, a.JXMC00, a.ypmclb, a.F2J000, a.YPBZ00,
       a.MRYYZF, a.NBLBMC, a.NBZFBL, a.ZDJKDJ, a.ZQCS00, a.YPSYSM, a.Colour, a.YFBMBH, a.CFJB00, a.GZDJ00, a.KSSDJ0,
       a.YPYFMC, a.PCMC00, s.YBXMBH, y.YBZXLB, y.YBBRLB, y.FBBH00
  FROM VW_YS_FDMYPSR a
 CROSS JOIN VW_YS_YBKEYS y
  LEFT JOIN BM_YBSFDY s ON s.SFYP00 = 'Y' AND s.SFXMID = a.YPNM00 AND s.YBZXLB = y.YBZXLB
                        AND s.YBBRLB = y.YBBRLB AND s.FBBH00 = y.FBBH00;

-- VW_YS_DMYPSR: the narcotic, poison and psychotropic drugs a doctor may be allowed to
-- enter, with the levels the doctor's own are compared with (CFJB00, GZDJ00, MZDJ00,
-- DPDJ00, KSSDJ0 the antibiotic level, SJDJ00), one row per pharmacy that keeps the drug
-- (YFBMBH; none for a drug no pharmacy keeps), with the columns of VW_YS_FDMYPSR the
-- narcotic sheet's drug picker reads (the skin test is never asked there). Drugs out of
-- use (ZTBZ00 '1') are left out.
CREATE VIEW VW_YS_DMYPSR AS
    SELECT d.YPNM00, d.YPMC00, COALESCE(d.CFJB00, 0) AS CFJB00, COALESCE(d.GZDJ00, '0') AS GZDJ00,
           COALESCE(d.MZDJ00, '0') AS MZDJ00, COALESCE(d.DPDJ00, '0') AS DPDJ00,
           COALESCE(d.KSSJB0, '0') AS KSSDJ0, COALESCE(d.SJDJ00, '0') AS SJDJ00,
           d.YPBM00, d.LBBH00, COALESCE(NULLIF(d.YPTYM0, ''), d.YPMC00) AS ypmc02, d.YPGG00, d.PYSM00, d.WBSM00,
           d.JLDW00, d.MZFYDW, COALESCE(k.LSJ000, d.LSJ000) AS LSJ000, d.KCDW00, d.K2J000, d.M2J000,
           round(COALESCE(k.LSJ000, d.LSJ000) / NULLIF(d.K2J000, 0) * d.M2J000, 4) AS FYDJ00,
           round(COALESCE(k.SJKCSL, 0) / NULLIF(d.M2J000, 0), 2) AS XYKC00,
           (CASE COALESCE(d.YBLB00, '7') WHEN '4' THEN '甲类' WHEN '5' THEN '乙类' WHEN '6' THEN '民族'
             WHEN '7' THEN '非医保' ELSE '医保' END)::varchar(10) AS YBLBMC, COALESCE(d.ZFBL00, 1)::numeric AS ZFBL00,
           COALESCE(d.YBLB00, '7')::char(1) AS YBLB00, d.MRYFID AS YFID00,
           d.MRPCID AS PCID00, p.ZQCD00, p.ZQDW00 AS YYSJDW, d.CYL000, d.MRZQS0 AS ZQS000,
           NULL::varchar(40) AS YPSPMC, d.JXBH00 AS JXMC00, COALESCE(d.YPMCLB, '0') AS ypmclb,
           d.F2J000, d.MRYYZF, NULL::varchar(10) AS NBLBMC, NULL::numeric AS NBZFBL, p.ZQCS00, d.YPSYSM,
           0 AS Colour, k.YFBMBH, f.YPYFMC, p.PCMC00, NULL::varchar(30) AS YBXMBH
      FROM BM_YD0000 d
      LEFT JOIN YF_YPKCXX k ON k.YPNM00 = d.YPNM00 AND COALESCE(k.ZTBZ00, '0') <> '1'
      LEFT JOIN BM_YPYF00 f ON f.YFID00 = d.MRYFID
      LEFT JOIN BM_PC0000 p ON p.PCID00 = d.MRPCID
     WHERE COALESCE(d.ZTBZ00, '0') <> '1'
       AND (COALESCE(d.MZDJ00, '0') > '0' OR COALESCE(d.DPDJ00, '0') > '0' OR COALESCE(d.SJDJ00, '0') > '0');

-- VW_YS_YBDMYPSR: VW_YS_DMYPSR for insured patients, per insurance key, as
-- VW_YS_YBFDMYPSR is for the ordinary drugs.
CREATE VIEW VW_YS_YBDMYPSR AS
SELECT a.YPNM00, a.YPMC00, a.CFJB00, a.GZDJ00, a.MZDJ00, a.DPDJ00, a.KSSDJ0, a.SJDJ00, a.YPBM00, a.LBBH00, a.ypmc02,
       a.YPGG00, a.PYSM00, a.WBSM00, a.JLDW00, a.MZFYDW, a.LSJ000, a.KCDW00, a.K2J000, a.M2J000, a.FYDJ00, a.XYKC00,
       (CASE COALESCE(s.YBLB00, '7') WHEN '4' THEN '甲类' WHEN '5' THEN '乙类' WHEN '6' THEN '民族'
             WHEN '7' THEN '非医保' ELSE '医保' END)::varchar(10) AS YBLBMC,
       COALESCE(s.ZFBL00, 1)::numeric AS ZFBL00, COALESCE(s.YBLB00, '7')::char(1) AS YBLB00, a.YFID00, a.PCID00,
       a.ZQCD00, a.YYSJDW, a.CYL000, a.ZQS000, a.YPSPMC, a.JXMC00, a.ypmclb, a.F2J000, a.MRYYZF, a.NBLBMC, a.NBZFBL,
       a.ZQCS00, a.YPSYSM, a.Colour, a.YFBMBH, a.YPYFMC, a.PCMC00, s.YBXMBH, y.YBZXLB, y.YBBRLB, y.FBBH00
  FROM VW_YS_DMYPSR a
 CROSS JOIN VW_YS_YBKEYS y
  LEFT JOIN BM_YBSFDY s ON s.SFYP00 = 'Y' AND s.SFXMID = a.YPNM00 AND s.YBZXLB = y.YBZXLB
                        AND s.YBBRLB = y.YBBRLB AND s.FBBH00 = y.FBBH00;

-- VW_YS_KSYSCYY and VW_YS_YBKSYSCYY: the drugs of VW_YS_FDMYPSR and VW_YS_YBFDMYPSR that
-- are a department's common drugs (KSQXH0 the department) or a doctor's own (YSQXH0 the
-- doctor), once per list that holds them.
CREATE VIEW VW_YS_KSYSCYY AS
SELECT a.*, c.KSQXH0, c.YSQXH0 FROM VW_YS_FDMYPSR a JOIN ys_cyymx0 c ON c.YPNM00 = a.YPNM00;
CREATE VIEW VW_YS_YBKSYSCYY AS
SELECT a.*, c.KSQXH0, c.YSQXH0 FROM VW_YS_YBFDMYPSR a JOIN ys_cyymx0 c ON c.YPNM00 = a.YPNM00;

-- VW_YS_YPYFSM_ZY: the instructions of a whole herbal prescription (the usage notes of
-- BM_YPYFSM that are no over-limit reasons), for installations whose pickers search it.
CREATE VIEW VW_YS_YPYFSM_ZY AS
SELECT YFSMMC, YFSMID, PYSM00, WBSM00, DJLTS0 FROM BM_YPYFSM WHERE DJLTS0 = '1' OR DJLTS0 IS NULL;
