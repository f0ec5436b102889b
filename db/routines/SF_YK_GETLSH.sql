-- SF_YK_GETLSH(p_LSH text) → text: the next document number of the kind p_LSH
--: "MZYF_MZCFH" outpatient prescription (YS_CFXXB0.CFLSH0), "YF_CKDH00"
-- pharmacy issue or borrowing (YF_YPCKD0.CKDH00), "YKYPQLDH" drug-store claim
-- (YK_YPQLD0.YPQLDH). The kinds, their sequences and widths are the rows of YK_LSHLX0;
-- a number is the kind's sequence value left-padded with "0" to the width: 16 digits for
-- all three ("0000000000000042"), to be used as returned.
--
-- Concurrency: the number comes from a sequence. nextval never waits for another
-- session and is not undone by a rollback, so two workstations that each hold a
-- transaction open get distinct numbers at once, consecutive in the order they asked
-- (the sequences are CACHE 1), and neither waits for the other's commit. A rollback
-- leaves a gap: the number is consumed (callers accept gaps). A counter row
-- in a table would not do: its row lock is held to the end of the caller's transaction,
-- and a routine cannot commit inside the caller's transaction to release it, so the
-- second workstation would wait for the first one's whole save.
-- The kind lookup is a plain read of YK_LSHLX0 (no lock).
--
-- Refusals (exceptions whose message is the text to show): an unknown kind; a number
-- that would no longer fit the width.
CREATE OR REPLACE FUNCTION SF_YK_GETLSH(p_LSH text) RETURNS text
LANGUAGE plpgsql VOLATILE AS $$
DECLARE
    v_seq   text;
    v_width integer;
    v_name  text;
    v_no    bigint;
BEGIN
    SELECT XLMC00, LSHCD0, LXMC00 INTO v_seq, v_width, v_name FROM YK_LSHLX0 WHERE LSHLX0 = p_LSH;
    IF NOT FOUND THEN
        RAISE EXCEPTION '单据号类型“%”未定义，无法生成新单号！', coalesce(p_LSH, '');
    END IF;
    v_no := nextval(v_seq::regclass);
    IF char_length(v_no::text) > v_width THEN
        RAISE EXCEPTION '%已用完（超过%位），请与系统管理员联系！', v_name, v_width;
    END IF;
    RETURN lpad(v_no::text, v_width, '0');
END
$$;
