-- SP_YJ_CXCX00(PYJDJH0, PCZY000, PCZYKS0, PCOMMIT): withdraws (撤销) the cancellation
-- request of a request while the charging desk has not refunded it. PYJDJH0 names either
-- the cancellation row itself (the summary's line) or the cancelled request. The
-- cancellation row goes with its price lines, and so does every replacement copy of the
-- cancelled request (rows with its CXDJH0 and a quantity above 0) with its detail items
-- and price lines: the cancelled request is shown again as it was.
--
-- Refusals: no cancellation request; one the charging desk has processed (state other
-- than "0" or "1"); a copy that is charged meanwhile (state other than "0", "1", "5").
-- Never commits: PCOMMIT is the caller's.
CREATE OR REPLACE FUNCTION SP_YJ_CXCX00(PYJDJH0 numeric, PCZY000 numeric, PCZYKS0 numeric, PCOMMIT text)
RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    v_no text := lpad(trunc(PYJDJH0)::text, 10, '0');
    v_given YJ_YW0000%ROWTYPE;
    v_cancel YJ_YW0000%ROWTYPE;
    v_orig text;
    v_copy YJ_YW0000%ROWTYPE;
BEGIN
    SELECT * INTO v_given FROM YJ_YW0000 WHERE YJDJH0 = v_no;
    IF NOT FOUND THEN
        RAISE EXCEPTION '找不到单据号为"%"的诊疗申请单', v_no;
    END IF;
    IF v_given.CXDJH0 IS NOT NULL AND COALESCE(v_given.SL0000, 0) < 0 THEN
        v_orig := v_given.CXDJH0;
    ELSE
        v_orig := v_no;
    END IF;
    SELECT * INTO v_cancel FROM YJ_YW0000 WHERE CXDJH0 = v_orig AND SL0000 < 0 ORDER BY YJDJH0 LIMIT 1 FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION '"%"没有冲销申请，不能撤销！', COALESCE(v_given.ZLXMJC, v_no);
    END IF;
    IF COALESCE(v_cancel.XMZT00, '0') NOT IN ('0', '1') THEN
        RAISE EXCEPTION '"%"的冲销申请已经处理，不能撤销！', COALESCE(v_cancel.ZLXMJC, v_orig);
    END IF;
    FOR v_copy IN SELECT * FROM YJ_YW0000 WHERE CXDJH0 = v_orig AND SL0000 > 0 FOR UPDATE LOOP
        IF COALESCE(v_copy.XMZT00, '0') NOT IN ('0', '1', '5') THEN
            RAISE EXCEPTION '"%"的复制单已经收费，不能撤销冲销申请！', COALESCE(v_copy.ZLXMJC, v_orig);
        END IF;
        DELETE FROM YJ_YWMX00 WHERE YJDJH0 = v_copy.YJDJH0;
        DELETE FROM YJ_YWJJ00 WHERE YJDJH0 = v_copy.YJDJH0;
        DELETE FROM YJ_YW0000 WHERE YJDJH0 = v_copy.YJDJH0;
    END LOOP;
    DELETE FROM YJ_YWJJ00 WHERE YJDJH0 = v_cancel.YJDJH0;
    DELETE FROM YJ_YW0000 WHERE YJDJH0 = v_cancel.YJDJH0;
END;
$$;
