-- The look-ups of the prescription pages' line entry.

-- VW_YS_FDMYPSR: the drugs a pharmacy (YFBMBH) keeps and may dispense on an ordinary
-- (not narcotic, poison or psychotropic) prescription, one row per drug and pharmacy, for
-- the drug picker of the western/patent page: the names (YPMC00; ypmc02 the second name,
-- ypmclb "1" when the drug is known by it), codes and search initials, the strength,
-- the units (JLDW00 dose unit, MZFYDW prescription unit, KCDW00 stock unit) with their
-- factors (K2J000 and M2J000 base units per stock and prescription unit, F2J000),
-- LSJ000 the stock unit's retail price and FYDJ00 the price of one prescription unit,
-- XYKC00 the pharmacy's stock (in the prescription unit), the levels the picker filters
-- by (CFJB00, GZDJ00, KSSDJ0), the usual dose CYL000, JXMC00 the dosage form, YPBZ00 and
-- YPSYSM the drug's notes. The defaults the shared dictionary does not keep (usage,
-- frequency, periods, skin test, instruction, insurance class) are empty.
CREATE VIEW VW_YS_FDMYPSR AS
SELECT d.YPMC00, d.YPNM00, d.YPBM00, d.LBBH00, COALESCE(NULLIF(d.YPTYM0, ''), d.YPMC00) AS ypmc02, d.YPGG00,
       d.PYSM00, d.WBSM00, d.JLDW00, d.MZFYDW, d.LSJ000, d.KCDW00, d.K2J000, d.M2J000,
       round(d.LSJ000 / NULLIF(d.K2J000, 0) * d.M2J000, 4) AS FYDJ00,
       round(COALESCE(k.SJKCSL, 0) / NULLIF(d.M2J000, 0), 2) AS XYKC00,
       NULL::varchar(10) AS YBLBMC, NULL::numeric AS ZFBL00, NULL::char(1) AS YBLB00, NULL::char(3) AS YFID00,
       NULL::varchar(10) AS PCID00, NULL::numeric AS ZQCD00, NULL::varchar(8) AS YYSJDW, d.CYL000,
       NULL::numeric AS ZQS000, 'N'::char(1) AS SFPSYY, NULL::varchar(40) AS YPSPMC, NULL::varchar(40) AS BZ0000,
       d.JXBH00 AS JXMC00, COALESCE(d.YPMCLB, '0') AS ypmclb, d.F2J000, NULL::varchar(40) AS YPBZ00,
       NULL::varchar(30) AS MRYYZF, NULL::varchar(10) AS NBLBMC, NULL::numeric AS NBZFBL,
       NULL::varchar(10) AS ZDJKDJ, NULL::numeric AS ZQCS00, d.YPSYSM, 0 AS Colour,
       k.YFBMBH, COALESCE(d.CFJB00, 0) AS CFJB00, COALESCE(d.GZDJ00, '0') AS GZDJ00,
       COALESCE(d.KSSJB0, '0') AS KSSDJ0
  FROM YF_YPKCXX k
  JOIN BM_YD0000 d ON d.YPNM00 = k.YPNM00
 WHERE COALESCE(k.ZTBZ00, '0') <> '1' AND COALESCE(d.ZTBZ00, '0') <> '1'
   AND COALESCE(d.MZDJ00, '0') = '0' AND COALESCE(d.DPDJ00, '0') = '0' AND COALESCE(d.SJDJ00, '0') = '0';

-- VW_BM_YPYF00: the usages of drug lines in use, in their order (ORDER0): YPYFMC, YFID00,
-- the search initials, the note bz0000 and YFDYJL, the factor a usage puts on the usual
-- dose (1: none).
CREATE VIEW VW_BM_YPYF00 AS
SELECT YFID00, YPYFMC, PYSM00, WBSM00, BZ0000, 1::numeric AS YFDYJL, YFID00 AS ORDER0
  FROM BM_YPYF00
 WHERE COALESCE(TYBZ00, '1') = '1' AND COALESCE(YPYFBZ, '1') = '1';
