-- SF_YS_GETSYZD_ForDTJK(P_GHH000): the names of a visit's diagnoses for the DT review
-- request, joined by "%%%": the visit by its registration number (blanks around it do not
-- count), western diagnoses first, each kind in entry order; NULL when the visit has none.
-- Reads only.
CREATE OR REPLACE FUNCTION SF_YS_GETSYZD_ForDTJK(P_GHH000 varchar)
RETURNS varchar
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_names varchar;
BEGIN
    -- The number compared as char(12), so that its index finds the row: blanks after it never
    -- count in char, and a registration number is written without blanks before it.
    SELECT string_agg(trim(ZDMC00), '%%%' ORDER BY SFXYZD DESC, ZDXXID)
      INTO v_names
      FROM YS_BRZDXX
     WHERE GHH000 = trim(P_GHH000)::bpchar
       AND trim(COALESCE(ZDMC00, '')) <> '';
    RETURN v_names;
END;
$$;
