-- The lookups of the registration window's western grid over the general dictionary
-- (BM_TYZD00, valid rows only):
-- VW_YS_ZDFWBW: the words of the position ('诊断方位') and body-part ('诊断部位') columns,
--   ZDMC00 the list, MC0000 the word, BH0000 its code, PXH000 the order;
-- VW_YS_GHZDBZMS: the remark phrases ('诊断备注'), ZDMSMC the phrase, ZDMSH0 its code.
-- PYSM00/WBSM00 are the pinyin and wubi initials the lookups search, one letter per
-- character (a character's most frequent reading; ASCII letters and digits as themselves,
-- anything else skipped), as the characters' table XT_HZPYWB gives them.
CREATE OR REPLACE VIEW VW_YS_ZDFWBW AS
SELECT t.ZDMC00, t.MC0000, t.BH0000, t.XSXH00 AS PXH000,
       (SELECT string_agg(coalesce(h.PYSM00, CASE WHEN x.c ~ '^[a-z0-9]$' THEN x.c END), '' ORDER BY x.pos)
          FROM unnest(string_to_array(lower(t.MC0000), NULL)) WITH ORDINALITY AS x(c, pos)
          LEFT JOIN XT_HZPYWB h ON h.HZ0000 = x.c) AS PYSM00,
       (SELECT string_agg(coalesce(h.WBSM00, CASE WHEN x.c ~ '^[a-z0-9]$' THEN x.c END), '' ORDER BY x.pos)
          FROM unnest(string_to_array(lower(t.MC0000), NULL)) WITH ORDINALITY AS x(c, pos)
          LEFT JOIN XT_HZPYWB h ON h.HZ0000 = x.c) AS WBSM00
  FROM BM_TYZD00 t
 WHERE t.ZDMC00 IN ('诊断方位', '诊断部位') AND coalesce(t.YXBZ00, '1') = '1' AND t.MC0000 IS NOT NULL;

CREATE OR REPLACE VIEW VW_YS_GHZDBZMS AS
SELECT t.MC0000 AS ZDMSMC, t.BH0000 AS ZDMSH0, t.XSXH00 AS PXH000,
       (SELECT string_agg(coalesce(h.PYSM00, CASE WHEN x.c ~ '^[a-z0-9]$' THEN x.c END), '' ORDER BY x.pos)
          FROM unnest(string_to_array(lower(t.MC0000), NULL)) WITH ORDINALITY AS x(c, pos)
          LEFT JOIN XT_HZPYWB h ON h.HZ0000 = x.c) AS PYSM00,
       (SELECT string_agg(coalesce(h.WBSM00, CASE WHEN x.c ~ '^[a-z0-9]$' THEN x.c END), '' ORDER BY x.pos)
          FROM unnest(string_to_array(lower(t.MC0000), NULL)) WITH ORDINALITY AS x(c, pos)
          LEFT JOIN XT_HZPYWB h ON h.HZ0000 = x.c) AS WBSM00
  FROM BM_TYZD00 t
 WHERE t.ZDMC00 = '诊断备注' AND coalesce(t.YXBZ00, '1') = '1' AND t.MC0000 IS NOT NULL;
