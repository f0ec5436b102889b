-- SF_YK_GETDJH(p_LSH text, p_DJH text) → text: the whole document number that the digits
-- p_DJH stand for, a document number of the kind p_LSH being the kind's sequence value
-- left-padded with "0" to the kind's width (see SF_YK_GETLSH). "YF_YPCKDH" names the
-- pharmacy stock-out numbers (kind "YF_CKDH00"). Digits as long as the width or longer,
-- or anything that is not digits, come back trimmed as they were: they match only a
-- number written that way. Reads only.
CREATE OR REPLACE FUNCTION SF_YK_GETDJH(p_LSH text, p_DJH text) RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_kind  text := CASE WHEN p_LSH = 'YF_YPCKDH' THEN 'YF_CKDH00' ELSE p_LSH END;
    v_width integer;
    v_digits text := btrim(coalesce(p_DJH, ''));
BEGIN
    SELECT LSHCD0 INTO v_width FROM YK_LSHLX0 WHERE LSHLX0 = v_kind;
    IF v_width IS NULL OR v_digits !~ '^[0-9]+$' OR length(v_digits) >= v_width THEN
        RETURN v_digits;
    END IF;
    RETURN lpad(v_digits, v_width, '0');
END;
$$;
