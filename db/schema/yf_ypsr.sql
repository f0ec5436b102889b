-- The drug look-ups by pharmacy stock that the template use of the prescription pages reads
-- (beside the line entry's own).

-- VW_YS_YBFDMYPSR: the drugs a pharmacy (YFBMBH) keeps for ordinary prescriptions of an
-- insured patient, with the stock unit's retail price LSJ000 and, for each insurance
-- centre, patient class and fee class that has one, the drug's insurance class YBLB00 and
-- self-pay ratio ZFBL00 (a drug without an insurance row is listed once, without them).
CREATE VIEW VW_YS_YBFDMYPSR AS
SELECT d.YPNM00, d.YPMC00, d.YPGG00, d.LBBH00, d.LSJ000, d.K2J000, d.M2J000, k.YFBMBH,
       s.YBZXLB, s.YBBRLB, s.FBBH00, s.YBLB00, s.ZFBL00
  FROM YF_YPKCXX k
  JOIN BM_YD0000 d ON d.YPNM00 = k.YPNM00
  LEFT JOIN BM_YBSFDY s ON s.SFYP00 = 'Y' AND s.SFXMID = d.YPNM00
 WHERE COALESCE(k.ZTBZ00, '0') <> '1' AND COALESCE(d.ZTBZ00, '0') <> '1'
   AND COALESCE(d.MZDJ00, '0') = '0' AND COALESCE(d.DPDJ00, '0') = '0' AND COALESCE(d.SJDJ00, '0') = '0';

-- VW_YS_YBDMYPSR: the same for the narcotic, poisonous and psychotropic drugs of the
-- narcotic page.
CREATE VIEW VW_YS_YBDMYPSR AS
SELECT d.YPNM00, d.YPMC00, d.YPGG00, d.LBBH00, d.LSJ000, d.K2J000, d.M2J000, k.YFBMBH,
       s.YBZXLB, s.YBBRLB, s.FBBH00, s.YBLB00, s.ZFBL00
  FROM YF_YPKCXX k
  JOIN BM_YD0000 d ON d.YPNM00 = k.YPNM00
  LEFT JOIN BM_YBSFDY s ON s.SFYP00 = 'Y' AND s.SFXMID = d.YPNM00
 WHERE COALESCE(k.ZTBZ00, '0') <> '1' AND COALESCE(d.ZTBZ00, '0') <> '1'
   AND (COALESCE(d.MZDJ00, '0') <> '0' OR COALESCE(d.DPDJ00, '0') <> '0' OR COALESCE(d.SJDJ00, '0') <> '0');
