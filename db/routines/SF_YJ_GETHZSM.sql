-- SF_YJ_GETHZSM(P_HZ text) → one row (PYSM, WBSM): the pinyin and the wubi initials of a
-- text in one pass, the body of SF_YJ_GETPYSM, SF_YJ_GETWBSM and SP_YK_GETPYWB, whose
-- headers say how each character counts.
-- The pinyin letter of a character whose readings begin with different letters
-- (XT_HZPYWB.PYDYZ0 "Y") comes from the word it stands in, in two walks from the start
-- of the text: first the medical words of XT_HZPYYX (白术 bz, 党参 ds, 咯血 kx), then
-- the general words of XT_HZPYCY (银行 yh, 重组人生长激素 czrszjs). At each character
-- a walk lets the longest word that begins there take its characters with the initials
-- of its reading; a character the medical walk took keeps its letter in the general
-- walk (参苓白术散 slbzs, 炒白术 cbz); the characters no word takes keep their own
-- letter. Texts without such a character (most names) skip the word look-ups.
CREATE OR REPLACE FUNCTION SF_YJ_GETHZSM(P_HZ text) RETURNS TABLE (PYSM text, WBSM text)
LANGUAGE plpgsql STABLE PARALLEL SAFE ROWS 1 AS $$
DECLARE
    t text := lower(translate(P_HZ,
        'ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚ０１２３４５６７８９',
        'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789'));
    py text[];             -- per character: its pinyin letter (NULL: skipped)
    wb text[];             -- per character: its wubi letter
    several boolean;       -- a character of several readings is in the text
    n int;                 -- characters of the text
    parts text[] := '{}';  -- every part of two to six characters
    words text[];          -- the parts that are words, and their initials
    initials text[];
    fixed boolean[];       -- per character: a medical word took it
    walk int;              -- 1 the medical words, 2 the general ones
    longest int;
    i int;
    len int;
    hit int;
    taken int;
BEGIN
    SELECT array_agg(coalesce(h.PYSM00, CASE WHEN x.c ~ '^[a-z0-9]$' THEN x.c END) ORDER BY x.pos),
           array_agg(coalesce(h.WBSM00, CASE WHEN x.c ~ '^[a-z0-9]$' THEN x.c END) ORDER BY x.pos),
           bool_or(h.PYDYZ0 = 'Y'), count(*)
      INTO py, wb, several, n
      FROM unnest(string_to_array(t, NULL)) WITH ORDINALITY AS x(c, pos)
      LEFT JOIN XT_HZPYWB h ON h.HZ0000 = x.c;

    IF several AND n >= 2 THEN
        FOR p IN 1 .. n - 1 LOOP
            FOR l IN 2 .. least(6, n - p + 1) LOOP
                parts := parts || substr(t, p, l);
            END LOOP;
        END LOOP;
        fixed := array_fill(false, ARRAY[n]);
        FOR walk IN 1 .. 2 LOOP
            IF walk = 1 THEN
                SELECT array_agg(y.CY0000::text), array_agg(y.PYSM00::text) INTO words, initials
                  FROM XT_HZPYYX y WHERE y.CY0000 = ANY (parts);
                longest := 6;
            ELSE
                SELECT array_agg(y.CY0000::text), array_agg(y.PYSM00::text) INTO words, initials
                  FROM XT_HZPYCY y WHERE y.CY0000 = ANY (parts);
                longest := 4;
            END IF;
            -- The walk: at each character the longest word that begins there takes its characters.
            i := 1;
            WHILE words IS NOT NULL AND i < n LOOP
                taken := 1;
                FOR len IN REVERSE least(longest, n - i + 1) .. 2 LOOP
                    hit := array_position(words, substr(t, i, len));
                    IF hit IS NOT NULL THEN
                        FOR k IN 0 .. len - 1 LOOP
                            IF NOT fixed[i + k] THEN
                                py[i + k] := substr(initials[hit], k + 1, 1);
                                fixed[i + k] := walk = 1;
                            END IF;
                        END LOOP;
                        taken := len;
                        EXIT;
                    END IF;
                END LOOP;
                i := i + taken;
            END LOOP;
        END LOOP;
    END IF;

    -- Nothing to keep gives NULL, as Oracle's empty text.
    PYSM := NULLIF(array_to_string(py, ''), '');
    WBSM := NULLIF(array_to_string(wb, ''), '');
    RETURN NEXT;
END
$$;
