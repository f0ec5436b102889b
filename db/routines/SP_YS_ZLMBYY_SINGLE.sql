-- SP_YS_ZLMBYY_SINGLE: one item line PMXID00 of an order template (XT_ZLMBMX) written as a
-- treatment request of the visit PGHID00, as the exam and other-items pages quote a
-- template: the line's item (BM_ZLZD00, not stopped), the quantity days × per time ×
-- times a day of its frequency (each 1 when missing), the ordering doctor PKDYSBH and
-- department PKDKSBH, the diagnosis PZDID00/PZDMC00 and the special disease PBH0000. The
-- executing department: the ordering department for an item executed where it is ordered,
-- else the item's own department, else the first receiving department of the ordering
-- department's item lists, else the first department that executes the item, else the
-- ordering department. The work is SP_YJ_YWWH00's (numbered, priced, state "0").
-- Out PZXJG00 the request's number YJDJH0, PZXBZ00 empty. PMBID00 (the template) and
-- PCZY000 are taken as given; PCOMMIT is the caller's: nothing commits here. A stopped
-- or missing item, a line that is not the template's, and the refusals of the worker are
-- raised with the text to show.
CREATE OR REPLACE FUNCTION SP_YS_ZLMBYY_SINGLE(
    PMBID00 numeric, PKDYSBH numeric, PKDKSBH numeric, PGHID00 numeric, PMXID00 numeric, PCZY000 numeric,
    PCOMMIT text, PZDID00 text, PZDMC00 text, PBH0000 text, OUT PZXJG00 text, OUT PZXBZ00 text)
LANGUAGE plpgsql AS $$
DECLARE
    v_line XT_ZLMBMX%ROWTYPE;
    v_item BM_ZLZD00%ROWTYPE;
    v_times numeric;
    v_dept numeric;
    v_no text;
BEGIN
    SELECT * INTO v_line FROM XT_ZLMBMX WHERE MXID00 = PMXID00;
    IF NOT FOUND OR (PMBID00 IS NOT NULL AND v_line.MBID00 <> PMBID00) THEN
        RAISE EXCEPTION '模板明细"%"不存在!', PMXID00;
    END IF;
    SELECT * INTO v_item FROM BM_ZLZD00 WHERE ZLXMID = v_line.ZLXMID AND TZRQ00 IS NULL;
    IF NOT FOUND THEN
        RAISE EXCEPTION '诊疗项目"%" 可能已经被停止', trim(COALESCE(v_line.ZLXMJC, ''));
    END IF;
    SELECT ZQCS00 INTO v_times FROM VW_BM_PC0000 WHERE PCID00 = v_line.PCID00;
    IF COALESCE(v_item.DLKSZX, 'N') = 'Y' THEN
        v_dept := PKDKSBH;
    ELSIF COALESCE(v_item.ZXKS00, 0) > 0 THEN
        v_dept := v_item.ZXKS00;
    ELSE
        SELECT BMBH00 INTO v_dept FROM VW_YS_YJJSKS
         WHERE SQXMKS = PKDKSBH AND ZLXMID = v_item.ZLXMID ORDER BY (BMBH00 = SQXMKS) DESC, KSXMID LIMIT 1;
        IF v_dept IS NULL THEN
            SELECT BMBH00 INTO v_dept FROM VW_YS_YJZXKS
             WHERE ZLXMID = v_item.ZLXMID ORDER BY (BMBH00 = PKDKSBH) DESC, KSXMID LIMIT 1;
        END IF;
        v_dept := COALESCE(v_dept, PKDKSBH);
    END IF;
    SELECT w.p_yjdjh0 INTO v_no
      FROM SP_YJ_YWWH00('JC', NULL, NULL, 'N', v_item.ZLXMID, PGHID00, PZDID00, PZDMC00, NULL, 'N', PKDYSBH, PKDKSBH,
                        v_dept, COALESCE(v_line.TS0000, 1) * COALESCE(v_line.MCSL00, 1) * COALESCE(v_times, 1),
                        v_line.BZ0000, 2, NULL, NULL, NULLIF(trim(COALESCE(PBH0000, '')), ''), NULL, NULL) w;
    PZXJG00 := v_no;
    PZXBZ00 := '';
END;
$$;
