-- SP_YS_YJ_YWJJ00: the pricing of an other-items request that the visit's save wrote new
-- or changed: the request PYJDJH0 takes the special disease PBH0000 (code and its name
-- from BM_TSBZB0; empty clears both) and is priced as SP_YJ_YWJJ00_NOCOMMIT prices it
-- (PCXJJ00 1: its lines are rebuilt). The operator (AD_CZY000, AS_CZYXM0, AD_CZYKS0),
-- the patient AD_BRID00 and the visit (AS_MZH000, AD_MZID00) name the save; a request
-- of another patient or visit is refused. Never commits.
CREATE OR REPLACE FUNCTION SP_YS_YJ_YWJJ00(
    PYJDJH0 text, PCXJJ00 numeric, AD_CZY000 numeric, AS_CZYXM0 text, AD_CZYKS0 numeric, AD_BRID00 numeric,
    AS_MZH000 text, AD_MZID00 numeric, PBH0000 text) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    v_no text := trim(PYJDJH0);
    v_req YJ_YW0000%ROWTYPE;
    v_bh text := NULLIF(trim(PBH0000), '');
BEGIN
    SELECT * INTO v_req FROM YJ_YW0000 WHERE YJDJH0 = v_no FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION '找不到单据号为"%"的诊疗申请单', COALESCE(v_no, '');
    END IF;
    IF (AD_MZID00 IS NOT NULL AND v_req.ZYGHID IS DISTINCT FROM AD_MZID00)
       OR (AD_BRID00 IS NOT NULL AND v_req.BRID00 IS DISTINCT FROM AD_BRID00) THEN
        RAISE EXCEPTION '诊疗申请单"%"不是本次就诊的申请', v_no;
    END IF;
    UPDATE YJ_YW0000
       SET BH0000 = v_bh,
           MC0000 = CASE WHEN v_bh IS NULL THEN NULL
                         ELSE COALESCE((SELECT left(MC0000, 50) FROM BM_TSBZB0 WHERE BH0000 = v_bh ORDER BY YBZXLB LIMIT 1),
                                       MC0000) END
     WHERE YJDJH0 = v_no;
    PERFORM SP_YJ_YWJJ00_NOCOMMIT(v_no, PCXJJ00);
END;
$$;
