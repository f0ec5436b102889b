-- SF_YS_NEXTCHILDCODE(p_table, p_column, p_parent, p_owner, p_scope): the code of the next
-- node under p_parent in one owner's template or phrase tree: the parent's code followed by
-- two digits, one above the highest number ever handed out under that parent for that
-- owner (SYDXBH) and scope (YXFW00) and above every child the tree holds there now. So a
-- new node sorts after its siblings and never takes the code of a sibling deleted or moved
-- away. Directly under the root of a single-section tree, whose section nodes are the
-- root's code and one digit "0" to "4", a child takes one character of "5" to "9" and
-- "A" to "Z" in that order, so it stands beside the sections and not inside one. NULL when
-- the numbers are used up. The number handed out is kept (YS_MBXJBH); the tree routines
-- call it under their owner's lock. p_table and p_column name the tree's table and code
-- column; they come from the tree's own routine, never from input, and only these trees
-- are known. The physical-exam item tree (XT_TJXM00) has no scope column: its owner is
-- the department KSBMBH and its scope the first digit of every code, which the parent's
-- code already carries; p_scope then only keys the number kept.
CREATE OR REPLACE FUNCTION SF_YS_NEXTCHILDCODE(
    p_table text, p_column text, p_parent text, p_owner numeric, p_scope text)
RETURNS text
LANGUAGE plpgsql AS $$
DECLARE
    v_letters constant text := '56789ABCDEFGHIJKLMNOPQRSTUVWXYZ';
    v_single boolean := p_table = 'ys_bqdxmb' AND length(p_parent) = 1;
    -- The owner (and scope) condition of the tree's rows: fixed texts, never input.
    v_owned text := CASE WHEN p_table = 'xt_tjxm00' THEN 'KSBMBH = $2' ELSE 'SYDXBH = $2 AND YXFW00 = $3' END;
    v_last integer;
    v_held integer;
    v_next integer;
BEGIN
    IF (p_table, p_column) NOT IN (('ys_bldy00', 'dybh00'), ('ys_bqdxmb', 'mbbh00'), ('ys_bqmb00', 'mbbh00'),
                                   ('ys_sqdmb0', 'mbbh00'), ('xt_tjxm00', 'tjxmbh')) THEN
        RAISE EXCEPTION 'SF_YS_NEXTCHILDCODE: unknown tree %.%', p_table, p_column;
    END IF;
    SELECT ZDXH00 INTO v_last FROM YS_MBXJBH
     WHERE MBBM00 = p_table AND SYDXBH = p_owner AND YXFW00 = p_scope AND SJBH00 = p_parent FOR UPDATE;
    IF v_single THEN
        EXECUTE format('SELECT max(strpos($4, substr(%I, length($1) + 1, 1))) FROM %I
                         WHERE left(%I, length($1)) = $1 AND length(%I) = length($1) + 1
                           AND ' || v_owned, p_column, p_table, p_column, p_column)
            INTO v_held USING p_parent, p_owner, p_scope, v_letters;
    ELSE
        EXECUTE format('SELECT max(substr(%I, length($1) + 1, 2)::integer) FROM %I
                         WHERE left(%I, length($1)) = $1 AND length(%I) = length($1) + 2
                           AND substr(%I, length($1) + 1, 2) ~ ''^[0-9]{2}$''
                           AND ' || v_owned, p_column, p_table, p_column, p_column, p_column)
            INTO v_held USING p_parent, p_owner, p_scope;
    END IF;
    v_next := greatest(COALESCE(v_last, 0), COALESCE(v_held, 0)) + 1;
    IF v_next > (CASE WHEN v_single THEN length(v_letters) ELSE 99 END) THEN
        RETURN NULL;
    END IF;
    INSERT INTO YS_MBXJBH (MBBM00, SYDXBH, YXFW00, SJBH00, ZDXH00) VALUES (p_table, p_owner, p_scope, p_parent, v_next)
    ON CONFLICT (MBBM00, SYDXBH, YXFW00, SJBH00) DO UPDATE SET ZDXH00 = EXCLUDED.ZDXH00;
    RETURN p_parent || CASE WHEN v_single THEN substr(v_letters, v_next, 1) ELSE lpad(v_next::text, 2, '0') END;
END;
$$;
