-- SP_YK_GETPYWB(P_HZ in text, P_PY out text, P_WB out text): the pinyin and the wubi
-- initials of a Chinese text, one letter per character, lower case; the
-- dictionary maintenance windows store P_PY into PYSM00 and P_WB into WBSM00.
-- The letters are those of SF_YJ_GETPYSM and SF_YJ_GETWBSM, which say how characters
-- outside the character table are handled: ASCII (and full-width) letters and digits
-- are kept, letters lower-cased ("维生素C": wssc, xtgc); anything else is skipped; a text
-- with nothing to keep gives NULL in both. Reads only, writes nothing. Both come from
-- one pass over the text (SF_YJ_GETHZSM).
CREATE OR REPLACE FUNCTION SP_YK_GETPYWB(P_HZ text, OUT P_PY text, OUT P_WB text)
LANGUAGE sql STABLE PARALLEL SAFE AS $$
    SELECT PYSM, WBSM FROM SF_YJ_GETHZSM(P_HZ)
$$;
