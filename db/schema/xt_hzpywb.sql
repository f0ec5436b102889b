-- XT_HZPYWB: per Chinese character its pinyin initial and its wubi (86) initial, and
-- XT_HZPYCY: the words that decide the reading of a character with several; the tables
-- behind SP_YK_GETPYWB, SF_YJ_GETPYSM and SF_YJ_GETWBSM (the search codes PYSM00 and
-- WBSM00 of the dictionaries, through SF_YJ_GETHZSM).
--
-- Filled at database build time from two Debian packages (scripts/lib.sh installs them):
--   rime-data-pinyin-simp  /usr/share/rime-data/pinyin_simp.dict.yaml  (about 16,500 characters, 48,000 words)
--   rime-data-wubi         /usr/share/rime-data/wubi86.dict.yaml       (about 70,000 characters)
-- Both are "text<TAB>code<TAB>weight[<TAB>stem]" lines after a YAML header ("#" lines are
-- comments). The pinyin dict's word entries give their reading syllable by syllable.
--
-- Choices:
-- - Pinyin of a character on its own: its most frequent reading, the one with the highest
--   weight in the dict (重 zhong, 长 chang, 行 xing, 血 xue, 便 bian, 率 lv); equal
--   weights: the alphabetically first reading. The initial is its first letter ("lv" for
--   ü gives l). Exception, a short list of clinical words this rule would spoil: 咳 ke
--   (咳嗽; the dict's most frequent single reading is hai), 纤 xian (纤维), 咀 ju (咀嚼),
--   楂 zha (山楂), 咖 ka (咖啡因), 荨 xun (荨麻疹), 膀 pang (膀胱).
-- - Pinyin in a word: a character whose readings begin with different letters (PYDYZ0
--   "Y": 重, 长, 行, 乐, 参, 术 … about 370 of them) is read as in the longest word of the
--   dict that covers it, the text walked from its start (银行 yh, 重组 cz, 长效 cx, 音乐 yy,
--   人参 rs, 重组人生长激素 czrszjs); only without such a word does its own reading count.
--   XT_HZPYCY keeps the words with such a character (about 7,000): the other words read
--   every character as it reads alone, so they decide nothing and do not stand in the way
--   of one that does. A word of several readings keeps its most frequent one.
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
-- staging tables dropped at the end of the build transaction. The keys are built after
-- the rows are in and the statistics from a small sample: it takes well under a second.

CREATE TABLE XT_HZPYWB (
    HZ0000 varchar(1) NOT NULL,     -- the character (the key, built after the load)
    PY0000 varchar(8),              -- its chosen pinyin reading (NULL: not in the pinyin dict)
    PYSM00 varchar(1),              -- pinyin initial, lower case
    WBBM00 varchar(4),              -- its wubi 86 full code (NULL: none in the wubi dict)
    WBSM00 varchar(1),              -- wubi initial, lower case
    PYDYZ0 char(1) DEFAULT 'N'      -- "Y": its readings begin with different letters
);

CREATE TABLE XT_HZPYCY (
    CY0000 varchar(4) NOT NULL,     -- the word (the key, built after the load)
    PY0000 varchar(32),             -- its reading, syllables separated by blanks
    PYSM00 varchar(4)               -- its pinyin initials, one per character
);

CREATE TEMP TABLE xt_hzpywb_py (line text) ON COMMIT DROP;
CREATE TEMP TABLE xt_hzpywb_wb (line text) ON COMMIT DROP;
-- One whole line per row: the delimiter is a control character that no line holds.
\copy xt_hzpywb_py (line) FROM '/usr/share/rime-data/pinyin_simp.dict.yaml' WITH (FORMAT text, DELIMITER E'\x01')
\copy xt_hzpywb_wb (line) FROM '/usr/share/rime-data/wubi86.dict.yaml' WITH (FORMAT text, DELIMITER E'\x01')

-- The characters whose readings begin with different letters (Chinese ones only: they
-- also make a character class below).
CREATE TEMP TABLE xt_hzpywb_dy ON COMMIT DROP AS
SELECT hz FROM (SELECT split_part(line, E'\t', 1) AS hz, split_part(line, E'\t', 2) AS py FROM xt_hzpywb_py) s
WHERE char_length(hz) = 1 AND ascii(hz) > 127 AND py ~ '^[a-z]+$'
GROUP BY hz HAVING min(left(py, 1)) <> max(left(py, 1));

INSERT INTO XT_HZPYWB (HZ0000, PY0000, PYSM00, WBBM00, WBSM00, PYDYZ0)
SELECT hz, p.py, left(p.py, 1), w.code, left(w.code, 1),
       CASE WHEN hz IN (SELECT hz FROM xt_hzpywb_dy) THEN 'Y' ELSE 'N' END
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
-- Each key is built once over the loaded rows, which is quicker than row by row.
ALTER TABLE XT_HZPYWB ADD PRIMARY KEY (HZ0000);

-- The clinical readings (see the header).
UPDATE XT_HZPYWB SET PY0000 = v.py, PYSM00 = left(v.py, 1)
FROM (VALUES ('咳', 'ke'), ('纤', 'xian'), ('咀', 'ju'), ('楂', 'zha'), ('咖', 'ka'), ('荨', 'xun'), ('膀', 'pang')) v (hz, py)
WHERE HZ0000 = v.hz;

-- The words that hold a character of several readings.
INSERT INTO XT_HZPYCY (CY0000, PY0000, PYSM00)
SELECT w, py,
       left(py, 1) || left(split_part(py, ' ', 2), 1) || left(split_part(py, ' ', 3), 1) || left(split_part(py, ' ', 4), 1)
FROM (SELECT DISTINCT ON (w) w, py
      FROM (SELECT split_part(line, E'\t', 1) AS w, split_part(line, E'\t', 2) AS py,
                   split_part(line, E'\t', 3) AS weight
            FROM xt_hzpywb_py) s
      WHERE char_length(w) BETWEEN 2 AND 4
        AND w ~ (SELECT '[' || string_agg(hz, '') || ']' FROM xt_hzpywb_dy)
        AND py ~ '^[a-z]+( [a-z]+){1,3}$' AND weight ~ '^[0-9]+(\.[0-9]*)?$'
        AND char_length(w) = length(py) - length(replace(py, ' ', '')) + 1
      ORDER BY w, weight::numeric DESC, py) c;
ALTER TABLE XT_HZPYCY ADD PRIMARY KEY (CY0000);

-- The look-ups go by key; a small sample gives the planner the sizes it needs.
SET LOCAL default_statistics_target = 10;
ANALYZE XT_HZPYWB;
ANALYZE XT_HZPYCY;
RESET default_statistics_target;

-- A missing or changed package must fail the build, not leave the codes empty.
DO $$
BEGIN
    IF (SELECT count(PYSM00) FROM XT_HZPYWB) < 6000 OR (SELECT count(WBSM00) FROM XT_HZPYWB) < 6000
       OR (SELECT count(*) FROM XT_HZPYCY) < 3000 THEN
        RAISE EXCEPTION 'XT_HZPYWB: the rime-data pinyin/wubi dictionaries gave too few characters or words';
    END IF;
END $$;
