-- SP_YJ_YWJJ00(PYJDJH0, PCXJJ00): prices a request; the contract and the lines are those
-- of SP_YJ_YWJJ00_NOCOMMIT. The windows that call it as a step of their own (the single
-- pricing window's restore, the department's pricing) commit right after the call, which
-- is what the name promises; the routine itself never commits.
CREATE OR REPLACE FUNCTION SP_YJ_YWJJ00(PYJDJH0 text, PCXJJ00 numeric) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM SP_YJ_YWJJ00_NOCOMMIT(PYJDJH0, PCXJJ00);
END;
$$;
