-- SP_YS_CFCXCX(PCFLSH0, PCOMMIT): withdraws (撤销) the cancellation request of a
-- prescription while the charging desk has not refunded it. PCFLSH0 names the
-- cancellation prescription (the summary's line) or the cancelled one. The cancellation
-- (negative total, BCCFH0 = the cancelled prescription) goes with its lines, and so does
-- a replacement copy not charged yet (its pharmacy copy and the doctor's copy).
--
-- Refusals: no cancellation request; one the charging desk has processed (state other
-- than "0"); a copy charged meanwhile. Never commits: the caller commits when PCOMMIT is
-- "Y".
CREATE OR REPLACE FUNCTION SP_YS_CFCXCX(PCFLSH0 text, PCOMMIT text) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    v_given YF_MZCF00%ROWTYPE;
    v_orig text;
    v_cancel YF_MZCF00%ROWTYPE;
    v_copy YF_MZCF00%ROWTYPE;
BEGIN
    SELECT * INTO v_given FROM YF_MZCF00 WHERE CFLSH0 = trim(PCFLSH0)::bpchar;
    IF NOT FOUND THEN
        RAISE EXCEPTION '找不到处方"%"', trim(PCFLSH0);
    END IF;
    v_orig := CASE WHEN COALESCE(v_given.CFZJE0, 0) < 0 AND v_given.BCCFH0 IS NOT NULL THEN v_given.BCCFH0
                   ELSE v_given.CFLSH0 END;
    SELECT * INTO v_cancel FROM YF_MZCF00 WHERE BCCFH0 = v_orig::bpchar AND CFZJE0 < 0 ORDER BY CFLSH0 LIMIT 1 FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION '处方"%"没有冲销申请，不能撤销！', trim(v_orig);
    END IF;
    IF COALESCE(v_cancel.CFZT00, '0') <> '0' THEN
        RAISE EXCEPTION '处方"%"的冲销申请已经处理，不能撤销！', trim(v_orig);
    END IF;
    FOR v_copy IN SELECT * FROM YF_MZCF00 WHERE BCCFH0 = v_orig::bpchar AND COALESCE(CFZJE0, 0) >= 0 FOR UPDATE LOOP
        IF COALESCE(v_copy.CFZT00, '0') NOT IN ('0', '4') THEN
            RAISE EXCEPTION '处方"%"的复制处方已经收费，不能撤销冲销申请！', trim(v_orig);
        END IF;
        DELETE FROM YF_MZCFMX WHERE CFLSH0 = v_copy.CFLSH0;
        DELETE FROM YF_MZCF00 WHERE CFLSH0 = v_copy.CFLSH0;
        DELETE FROM YS_CFMX00 WHERE CFLSH0 = v_copy.CFLSH0;
        DELETE FROM YS_CFXXB0 WHERE CFLSH0 = v_copy.CFLSH0;
    END LOOP;
    DELETE FROM YF_MZCFMX WHERE CFLSH0 = v_cancel.CFLSH0;
    DELETE FROM YF_MZCF00 WHERE CFLSH0 = v_cancel.CFLSH0;
END;
$$;
