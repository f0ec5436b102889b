-- SP_YS_UPDTSBZ(PYJDJH0, PBH0000, PBRID00): the special disease of a request that the
-- visit's save left unchanged: code PBH0000 and its name (BM_TSBZB0); empty clears both.
-- Only the patient PBRID00's request is touched. Never commits.
CREATE OR REPLACE FUNCTION SP_YS_UPDTSBZ(PYJDJH0 text, PBH0000 text, PBRID00 numeric) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    v_bh text := NULLIF(trim(PBH0000), '');
BEGIN
    UPDATE YJ_YW0000
       SET BH0000 = v_bh,
           MC0000 = CASE WHEN v_bh IS NULL THEN NULL
                         ELSE COALESCE((SELECT left(MC0000, 50) FROM BM_TSBZB0 WHERE BH0000 = v_bh ORDER BY YBZXLB LIMIT 1),
                                       MC0000) END
     WHERE YJDJH0 = trim(PYJDJH0) AND (PBRID00 IS NULL OR BRID00 = PBRID00);
END;
$$;
