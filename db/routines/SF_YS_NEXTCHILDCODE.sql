-- SF_YS_NEXTCHILDCODE(p_table, p_column, p_parent, p_owner, p_scope): the code of the next
-- node under p_parent in one owner's template or phrase tree: the parent's code followed by
-- the lowest two digits no node of that owner (SYDXBH) and scope (YXFW00) uses yet; NULL
-- when all 99 are taken. p_table and p_column name the tree's table and code column; they
-- come from the tree's own routine, never from input, and only these trees are known.
CREATE OR REPLACE FUNCTION SF_YS_NEXTCHILDCODE(
    p_table text, p_column text, p_parent text, p_owner numeric, p_scope text)
RETURNS text
LANGUAGE plpgsql AS $$
DECLARE
    v_next integer;
BEGIN
    IF (p_table, p_column) NOT IN (('ys_bldy00', 'dybh00'), ('ys_bqdxmb', 'mbbh00'), ('ys_bqmb00', 'mbbh00'),
                                   ('ys_sqdmb0', 'mbbh00')) THEN
        RAISE EXCEPTION 'SF_YS_NEXTCHILDCODE: unknown tree %.%', p_table, p_column;
    END IF;
    EXECUTE format('SELECT min(n) FROM generate_series(1, 99) n
                     WHERE NOT EXISTS (SELECT 1 FROM %I WHERE %I = $1 || lpad(n::text, 2, ''0'')
                                                          AND SYDXBH = $2 AND YXFW00 = $3)', p_table, p_column)
        INTO v_next USING p_parent, p_owner, p_scope;
    RETURN CASE WHEN v_next IS NULL THEN NULL ELSE p_parent || lpad(v_next::text, 2, '0') END;
END;
$$;
