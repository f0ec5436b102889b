-- SF_GET_HMDBR0(PBRID00, PHMDLB0, PXTBZ00) → numeric: how many entries in force
-- (SF_BRHMD0.YXBZ00 "1") put the patient on the blacklist of kind PHMDLB0 kept by the desk
-- PXTBZ00; 0 for a patient who is not blacklisted. Reads only.
CREATE OR REPLACE FUNCTION SF_GET_HMDBR0(PBRID00 numeric, PHMDLB0 text, PXTBZ00 text) RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT count(*)::numeric
      FROM SF_BRHMD0
     WHERE BRID00 = PBRID00 AND HMDLB0 = PHMDLB0 AND XTBZ00 = PXTBZ00 AND YXBZ00 = '1'
$$;
