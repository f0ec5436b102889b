-- XT_HZPYWB: per Chinese character its pinyin initial and its wubi (86) initial, the
-- table behind SP_YK_GETPYWB, SF_YJ_GETPYSM and SF_YJ_GETWBSM (the search codes PYSM00
-- and WBSM00 of the dictionaries).
--
-- Filled at database build time from two Debian packages (scripts/lib.sh installs them):
--   rime-data-pinyin-simp  /usr/share/rime-data/pinyin_simp.dict.yaml  (about 16,500 characters)
--   rime-data-wubi         /usr/share/rime-data/wubi86.dict.yaml       (about 70,000 characters)
-- Both are "text<TAB>code<TAB>weight[<TAB>stem]" lines after a YAML header; single-character
-- entries are used, word entries and "#" comment lines are not.
--
-- Choices:
-- - Pinyin: a character with several readings gets its most frequent one, the reading
--   with the highest weight in the dict (重 zhong, 长 chang, 行 xing, 血 xue, 便 bian,
--   率 lv); equal weights: the alphabetically first reading. The initial is its first
--   letter ("lv" for ü gives l). One reading per character, whatever the word around it:
--   重复 gives zf, 增长 zc, 人参 rc, 白术 bs (read chong, zhang, shen, zhu there).
--   Exception, a short list of clinical words the per-character rule would spoil: 咳 ke
--   (咳嗽; the dict's most frequent single reading is hai), 纤 xian (纤维), 咀 ju (咀嚼),
--   楂 zha (山楂), 咖 ka (咖啡因), 荨 xun (荨麻疹), 膀 pang (膀胱). For all but 膀 the dict's
--   own word entries agree (their weights summed over words favour that reading).
-- - Wubi: the initial is the first letter of the character's full code, the longest code
--   the dict gives it: the one-letter first-level shortcuts are not full codes (我 has
--   "q" and "trnt": t; 以 "c" and "nywy": n). Codes beginning with "z" (the dict's
--   placeholders for radicals and symbols) are left out. Several full codes of one length:
--   the highest weight, then the alphabetically first.
-- - Lower case, as the dicts write them: the workstation's lookups lower-case what the user
--   typed before comparing it with PYSM00/WBSM00 by LIKE (the lookup edit, the ICD
--   picker and the ICD browser), so the stored initials are lower case.
--
-- The load runs through psql's client-side \copy (the build feeds this file to one psql
-- over standard input; psql, the cluster administrator's, reads /usr/share), into
-- staging tables dropped at the end of the build transaction. It takes well under a
-- second.

CREATE TABLE XT_HZPYWB (
    HZ0000 varchar(1) PRIMARY KEY,  -- the character
    PY0000 varchar(8),              -- its chosen pinyin reading (NULL: not in the pinyin dict)
    PYSM00 varchar(1),              -- pinyin initial, lower case
    WBBM00 varchar(4),              -- its wubi 86 full code (NULL: none in the wubi dict)
    WBSM00 varchar(1)               -- wubi initial, lower case
);

CREATE TEMP TABLE xt_hzpywb_py (line text) ON COMMIT DROP;
CREATE TEMP TABLE xt_hzpywb_wb (line text) ON COMMIT DROP;
-- One whole line per row: the delimiter is a control character that no line holds.
\copy xt_hzpywb_py (line) FROM '/usr/share/rime-data/pinyin_simp.dict.yaml' WITH (FORMAT text, DELIMITER E'\x01')
\copy xt_hzpywb_wb (line) FROM '/usr/share/rime-data/wubi86.dict.yaml' WITH (FORMAT text, DELIMITER E'\x01')

INSERT INTO XT_HZPYWB (HZ0000, PY0000, PYSM00, WBBM00, WBSM00)
SELECT hz, p.py, left(p.py, 1), w.code, left(w.code, 1)
FROM (SELECT DISTINCT ON (hz) hz, py
      FROM (SELECT split_part(line, E'\t', 1) AS hz, split_part(line, E'\t', 2) AS py,
                   split_part(line, E'\t', 3) AS weight
            FROM xt_hzpywb_py) s
      WHERE char_length(hz) = 1 AND hz <> '#' AND py ~ '^[a-z]+$' AND weight ~ '^[0-9]+(\.[0-9]*)?$'
      ORDER BY hz, weight::numeric DESC, py) p
FULL JOIN
     (SELECT DISTINCT ON (hz) hz, code
      FROM (SELECT split_part(line, E'\t', 1) AS hz, split_part(line, E'\t', 2) AS code,
                   split_part(line, E'\t', 3) AS weight
            FROM xt_hzpywb_wb) s
      WHERE char_length(hz) = 1 AND hz <> '#' AND code ~ '^[a-y][a-z]{0,3}$' AND weight ~ '^[0-9]+(\.[0-9]*)?$'
      ORDER BY hz, char_length(code) DESC, weight::numeric DESC, code) w USING (hz);

-- The clinical readings (see the header).
UPDATE XT_HZPYWB SET PY0000 = v.py, PYSM00 = left(v.py, 1)
FROM (VALUES ('咳', 'ke'), ('纤', 'xian'), ('咀', 'ju'), ('楂', 'zha'), ('咖', 'ka'), ('荨', 'xun'), ('膀', 'pang')) v (hz, py)
WHERE HZ0000 = v.hz;

ANALYZE XT_HZPYWB;

-- A missing or changed package must fail the build, not leave the codes empty.
DO $$
BEGIN
    IF (SELECT count(PYSM00) FROM XT_HZPYWB) < 6000 OR (SELECT count(WBSM00) FROM XT_HZPYWB) < 6000 THEN
        RAISE EXCEPTION 'XT_HZPYWB: the rime-data pinyin/wubi dictionaries gave too few characters';
    END IF;
END $$;
