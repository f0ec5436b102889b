-- The use of order templates in a visit: the views the template chooser and the
-- encounter window read the templates and their drugs through, the drug aliases and the
-- insurance classes of drugs the application of a template looks up.
--
-- A drug counts as stopped where the dictionary marks it out of use (BM_YD0000.ZTBZ00
-- "1"); the views give that as TZRQ00, not empty for a stopped drug.

-- VW_XT_YZMB00: the templates the chooser and the save-as dialog list: the valid ones
-- (YXBZ00 "1") with their content mark MBNRBZ ("西" western, "诊" item, "草" herbal lines).
CREATE VIEW VW_XT_YZMB00 AS
SELECT * FROM VW_XT_YZMB00_ALL WHERE YXBZ00 = '1';

-- VW_XT_ZLMBMX: the item lines of the templates with FYID00, the branch hospital of the
-- line's item (six characters, "0" padded for every branch).
CREATE VIEW VW_XT_ZLMBMX AS
SELECT m.MXID00, m.MBID00, m.YZLB00, m.CLBZ00, m.ZLXMID, m.ZHXMBZ, m.ZLXMJC, m.XSXH00, m.TS0000, m.TSDW00,
       m.PCID00, m.PCMC00, m.MCSL00, m.DW0000, m.BZ0000,
       rpad(COALESCE(NULLIF(trim(z.FYID00), ''), '0'), 6, ' ')::varchar(6) AS FYID00
  FROM XT_ZLMBMX m
  LEFT JOIN BM_ZLZD00 z ON z.ZLXMID = m.ZLXMID;

-- VW_YS_YYMBYD: the dictionary side of a template's drug lines in the chooser: the
-- strength, the dose unit and the units with their factors (ZYFYDW/Z2J000 inpatient,
-- MZFYDW/M2J000 outpatient, KCDW00/K2J000 stock), the class and the stop mark.
CREATE VIEW VW_YS_YYMBYD AS
SELECT YPNM00, YPMC00, YPGG00, JLDW00, ZYFYDW, Z2J000, MZFYDW, M2J000, KCDW00, K2J000, LBBH00,
       CASE WHEN COALESCE(ZTBZ00, '0') = '1' THEN 'Y' END AS TZRQ00
  FROM BM_YD0000;

-- VW_XT_YPMBMX: a template's drug lines as a prescription page takes them over: the line
-- (dose JL0000 in the drug's dose unit, total YPZSL0 in dose units, the unit ZLDW00 it is
-- shown in and ZSL000 that total in it, course, frequency with its name, times ZQCS00 and
-- period ZQCD00, usage with its name, instruction, herbal doses TS0000 and preparation
-- XMYFMC, group ZB0000/ZBBH00/ZNXH00, the template's drug name MBYPMC and rounding
-- MBQZFS) beside the dictionary's strength, class, units and factors, the price of one
-- outpatient unit LSDJ00 and the generic name YPTYM0.
CREATE VIEW VW_XT_YPMBMX AS
SELECT m.MXID00, m.MBID00, m.YPLB00, m.YPNM00, m.JL0000, m.YPZSL0,
       round(m.YPZSL0 / NULLIF(CASE WHEN m.ZLDW00 = d.ZYFYDW THEN d.Z2J000 WHEN m.ZLDW00 = d.MZFYDW THEN d.M2J000
                                    ELSE d.K2J000 END, 0), 4) AS ZSL000,
       m.ZLDW00,
       round(d.LSJ000 / NULLIF(d.K2J000, 0) * d.M2J000, 4) AS LSDJ00,
       d.M2J000 AS ZHL000, m.YPMC00 AS MBYPMC, d.YPGG00, d.LBBH00, d.Z2J000, d.M2J000, d.K2J000, d.ZYFYDW,
       d.MZFYDW, d.KCDW00, m.YYSJ00, m.YYSJDW, m.PCID00, p.ZQCS00, p.PCMC00, p.ZQCD00, trim(m.YFID00) AS YFID00,
       f.YPYFMC AS YFMC00, NULL::varchar(10) AS XMYFID, m.YYZF00, m.XMYFMC, m.ZNXH00, m.TS0000, m.ZB0000,
       m.ZBBH00, d.YPTYM0, m.QZFS00 AS MBQZFS
  FROM XT_YPMBMX m
  JOIN BM_YD0000 d ON d.YPNM00 = m.YPNM00
  LEFT JOIN BM_PC0000 p ON p.PCID00 = m.PCID00
  LEFT JOIN BM_YPYF00 f ON trim(f.YFID00) = trim(m.YFID00);

-- The other names a drug is known by (BMMC00), for the chooser's replacement of a
-- stopped drug.
CREATE TABLE IF NOT EXISTS BM_YPBM00 (
    YPNM00 numeric(10) NOT NULL,
    BMMC00 varchar(100) NOT NULL
);
CREATE INDEX IF NOT EXISTS BM_YPBM00_YPNM00 ON BM_YPBM00 (YPNM00);
CREATE INDEX IF NOT EXISTS BM_YPBM00_BMMC00 ON BM_YPBM00 (BMMC00);

-- The insurance class of a chargeable drug or item (SFYP00 "Y" a drug, SFXMID its
-- YPNM00) for a patient's insurance centre YBZXLB, insurance patient class YBBRLB and fee
-- class FBBH00: YBLB00 the class ("4" 甲类 … "7" 自费), ZFBL00 the self-pay ratio.
CREATE TABLE IF NOT EXISTS BM_YBSFDY (
    SFYP00 char(1) NOT NULL,
    SFXMID numeric(12) NOT NULL,
    YBZXLB varchar(10) NOT NULL,
    YBBRLB varchar(10),
    FBBH00 varchar(10),
    YBLB00 char(1),
    ZFBL00 numeric(6,4)
);
CREATE INDEX IF NOT EXISTS BM_YBSFDY_SFXMID ON BM_YBSFDY (SFXMID, YBZXLB);
