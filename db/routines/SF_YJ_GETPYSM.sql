-- SF_YJ_GETPYSM(P_HZ text) → text: the pinyin initials of a text, one letter per
-- character, for use inside statements ("select SF_YJ_GETPYSM(name) …", an UPDATE that
-- fills PYSM00 over a whole dictionary). SP_YK_GETPYWB gives the same letters.
--
-- Per character, in order:
-- - a character of XT_HZPYWB with a pinyin initial: that initial, lower case; a
--   character of several readings reads as in the longest medical word of XT_HZPYYX
--   that covers it (白术 bz), else as in the longest word of XT_HZPYCY (银行 yh), else
--   as its most frequent reading (see db/schema/xt_hzpywb.sql and xt_hzpyyx.sql);
-- - otherwise an ASCII letter or digit is kept as itself, letters in lower case, and the
--   full-width ones (Ａ, ｂ, ３) count as their ASCII twins: "维生素C" gives "wssc",
--   "0.9%氯化钠" gives "09lhn";
-- - everything else (blanks, punctuation, brackets, symbols, Greek letters, characters
--   the dictionary lacks) is skipped.
-- NULL, an empty text or a text with nothing to keep give NULL (Oracle's empty text).
-- The result is not cut: a caller that stores it into a narrower column cuts it.
-- STABLE (reads XT_HZPYWB, XT_HZPYYX and XT_HZPYCY); about 40 µs for a six-character name, about
-- 100 µs when it holds characters of several readings. The body is
-- SF_YJ_GETHZSM's, shared with SP_YK_GETPYWB.
CREATE OR REPLACE FUNCTION SF_YJ_GETPYSM(P_HZ text) RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE AS $$
    SELECT PYSM FROM SF_YJ_GETHZSM(P_HZ)
$$;
