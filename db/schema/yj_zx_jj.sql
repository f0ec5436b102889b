-- What the work list's price lines pick from.

-- The insurance centre category of an insurance kind: the pricing panel reads the
-- patient's centre, insurance patient category and fee class through it.
ALTER TABLE IC_YBBRLB ADD COLUMN IF NOT EXISTS YBZXLB varchar(10);

-- VW_YJ_YBSFXM1: the charge items as the price lines' charge-item lookup offers them, one
-- row per item and insurance key (centre YBZXLB, insurance patient category YBBRLB, fee
-- class FBBH00): name, code, initials, SFXMID, price SFJE00, national code GJBM00, class
-- JSXM00, the insurance class name YBLBMC and self-pay ratio ZFBL00 of BM_YBSFDY for that
-- key. The key "0"/"0"/"0" is a patient without insurance: every item, self-paid. An
-- insured key without a BM_YBSFDY row of an item shows the item self-paid as well.
CREATE VIEW VW_YJ_YBSFXM1 AS
WITH keys AS (
    SELECT '0'::varchar AS YBZXLB, '0'::varchar AS YBBRLB, '0'::varchar AS FBBH00
    UNION
    SELECT DISTINCT YBZXLB, COALESCE(YBBRLB, '0'), COALESCE(FBBH00, '0') FROM BM_YBSFDY WHERE SFYP00 = 'N'
)
SELECT s.XMMC00, s.BH0000, s.PYSM00, s.WBSM00, s.SFXMID, s.SFJE00, s.GJBM00, COALESCE(s.JSXM00, '0')::varchar AS JSXM00,
       (CASE COALESCE(d.YBLB00, '7') WHEN '4' THEN '甲类' WHEN '5' THEN '乙类' WHEN '6' THEN '丙类' ELSE '自费' END)::varchar
           AS YBLBMC,
       COALESCE(d.ZFBL00, 1)::numeric AS ZFBL00, k.YBZXLB, k.YBBRLB, k.FBBH00, s.YYID00
  FROM BM_YYSFXM s
 CROSS JOIN keys k
  LEFT JOIN BM_YBSFDY d ON d.SFYP00 = 'N' AND d.SFXMID = s.SFXMID AND d.YBZXLB = k.YBZXLB
                       AND COALESCE(d.YBBRLB, '0') = k.YBBRLB AND COALESCE(d.FBBH00, '0') = k.FBBH00;

-- VW_BM_JSGJBM: the national codes a charge item may be charged under (SFXMID): a
-- standard item its own code; an add-on item the codes of the standard items its own code
-- is a prefix of; a material the codes of the standard items whose material list LSCL00
-- holds the first six characters of its code BH0000. GJBM00 with the standard item's name,
-- initials and price, and BZ0000 a note of the standard item.
CREATE VIEW VW_BM_JSGJBM AS
SELECT a.SFXMID, a.GJBM00, a.XMMC00, a.PYSM00, a.WBSM00, a.SFJE00,
       (a.XMMC00 || ' ' || a.GJBM00)::varchar AS BZ0000
  FROM BM_YYSFXM a
 WHERE COALESCE(a.JSXM00, '0') = '0' AND COALESCE(trim(a.GJBM00), '') <> ''
UNION ALL
SELECT a.SFXMID, s.GJBM00, s.XMMC00, s.PYSM00, s.WBSM00, s.SFJE00, (s.XMMC00 || ' ' || s.GJBM00)::varchar
  FROM BM_YYSFXM a
  JOIN BM_YYSFXM s ON COALESCE(s.JSXM00, '0') = '0' AND COALESCE(trim(s.GJBM00), '') <> ''
 WHERE (a.JSXM00 = '1' AND COALESCE(trim(a.GJBM00), '') <> '' AND s.GJBM00 LIKE trim(a.GJBM00) || '%')
    OR (a.JSXM00 = '2' AND COALESCE(trim(a.BH0000), '') <> ''
        AND strpos(COALESCE(s.LSCL00, ''), substr(trim(a.BH0000), 1, 6)) > 0);
