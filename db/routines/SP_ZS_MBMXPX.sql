-- SP_ZS_MBMXPX(PMXID00, POPNAME, PMBLBBZ): moves one line of an order template up ("A")
-- or down ("D") among the lines of its kind in its template.
--   PMBLBBZ "0": a western drug line of XT_YPMBMX (read in ZBBH00, ZNXH00 order). A group
--       member moves inside its group, past the other members but never above the head;
--       the head of a group or a line of its own moves with its whole group past the
--       neighbouring group. The groups are numbered 1, 2 … afterwards.
--   PMBLBBZ "1": an item line of XT_ZLMBMX (read in XSXH00 order); the lines are numbered
--       1, 2 … and the line changes places with its neighbour.
-- A line already first (up) or last (down) stays where it is. A line that is not there
-- (deleted on another workstation) is refused with a message. Never commits.
CREATE OR REPLACE FUNCTION SP_ZS_MBMXPX(PMXID00 numeric, POPNAME text, PMBLBBZ text)
RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    v_mbid numeric;
    v_group numeric;
    v_place numeric;
    v_other numeric;
    v_pos integer;
    v_n integer;
    r record;
BEGIN
    IF POPNAME NOT IN ('A', 'D') THEN
        RAISE EXCEPTION '排序方式不正确！';
    END IF;
    IF PMBLBBZ = '1' THEN
        SELECT MBID00 INTO v_mbid FROM XT_ZLMBMX WHERE MXID00 = PMXID00;
        IF NOT FOUND THEN
            RAISE EXCEPTION '该诊疗项目已不在模板中，请刷新后再试！';
        END IF;
        PERFORM 1 FROM XT_YZMB00 WHERE MBID00 = v_mbid FOR UPDATE;
        v_n := 0;
        FOR r IN SELECT MXID00 FROM XT_ZLMBMX WHERE MBID00 = v_mbid ORDER BY XSXH00, MXID00 LOOP
            v_n := v_n + 1;
            UPDATE XT_ZLMBMX SET XSXH00 = v_n WHERE MXID00 = r.MXID00;
            IF r.MXID00 = PMXID00 THEN
                v_pos := v_n;
            END IF;
        END LOOP;
        v_other := CASE WHEN POPNAME = 'A' THEN v_pos - 1 ELSE v_pos + 1 END;
        IF v_other < 1 OR v_other > v_n THEN
            RETURN;
        END IF;
        UPDATE XT_ZLMBMX SET XSXH00 = v_pos WHERE MBID00 = v_mbid AND XSXH00 = v_other;
        UPDATE XT_ZLMBMX SET XSXH00 = v_other WHERE MXID00 = PMXID00;
        RETURN;
    END IF;

    SELECT MBID00 INTO v_mbid FROM XT_YPMBMX WHERE MXID00 = PMXID00 AND YPLB00 = '0';
    IF NOT FOUND THEN
        RAISE EXCEPTION '该药品已不在模板中，请刷新后再试！';
    END IF;
    PERFORM 1 FROM XT_YZMB00 WHERE MBID00 = v_mbid FOR UPDATE;
    -- The groups numbered 1, 2 … in their order, the places inside each kept.
    v_n := 0;
    FOR r IN SELECT ZBBH00 FROM XT_YPMBMX WHERE MBID00 = v_mbid AND YPLB00 = '0'
              GROUP BY ZBBH00 ORDER BY ZBBH00 NULLS LAST LOOP
        v_n := v_n + 1;
        UPDATE XT_YPMBMX SET ZBBH00 = -v_n
         WHERE MBID00 = v_mbid AND YPLB00 = '0' AND ZBBH00 IS NOT DISTINCT FROM r.ZBBH00;
    END LOOP;
    UPDATE XT_YPMBMX SET ZBBH00 = -ZBBH00 WHERE MBID00 = v_mbid AND YPLB00 = '0';
    SELECT ZBBH00, COALESCE(ZNXH00, 0) INTO v_group, v_place FROM XT_YPMBMX WHERE MXID00 = PMXID00;

    IF v_place > 1 THEN
        -- A member: the neighbouring member of the same group, the head excluded.
        IF POPNAME = 'A' THEN
            SELECT max(ZNXH00) INTO v_other FROM XT_YPMBMX
             WHERE MBID00 = v_mbid AND YPLB00 = '0' AND ZBBH00 = v_group AND ZNXH00 > 1 AND ZNXH00 < v_place;
        ELSE
            SELECT min(ZNXH00) INTO v_other FROM XT_YPMBMX
             WHERE MBID00 = v_mbid AND YPLB00 = '0' AND ZBBH00 = v_group AND ZNXH00 > v_place;
        END IF;
        IF v_other IS NULL THEN
            RETURN;
        END IF;
        UPDATE XT_YPMBMX SET ZNXH00 = v_place
         WHERE MBID00 = v_mbid AND YPLB00 = '0' AND ZBBH00 = v_group AND ZNXH00 = v_other;
        UPDATE XT_YPMBMX SET ZNXH00 = v_other WHERE MXID00 = PMXID00;
        RETURN;
    END IF;

    v_other := CASE WHEN POPNAME = 'A' THEN v_group - 1 ELSE v_group + 1 END;
    IF v_other < 1 OR v_other > v_n THEN
        RETURN;
    END IF;
    UPDATE XT_YPMBMX SET ZBBH00 = CASE WHEN ZBBH00 = v_group THEN v_other ELSE v_group END
     WHERE MBID00 = v_mbid AND YPLB00 = '0' AND ZBBH00 IN (v_group, v_other);
END;
$$;
