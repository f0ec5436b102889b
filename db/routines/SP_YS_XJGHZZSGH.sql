-- SP_YS_XJGHZZSGH(AS_GHLBBH, AD_GHID00, AD_GHY000, AS_GHYXM0, AD_BRID00, AD_GHKS00,
-- AD_JZYS00, AS_JZYSXM, AS_GHH000, OUT AS_YHMSG0, OUT AS_SYSMSG): turns a cash
-- registration (made at the desk in the category for payment at the doctor's desk) into
-- a formal registration of the category AS_GHLBBH that the doctor chose.
--
-- The registration AD_GHID00 must carry the number AS_GHH000 and the patient AD_BRID00 and
-- must not be cancelled. It takes the category with its name (BM_GHLBB0), the category's
-- fee (the sum of its items in SF_GHLBFY, its self-paid part the same), the doctor's
-- department AD_GHKS00 as registering and seeing department, the doctor AD_JZYS00 /
-- AS_JZYSXM as seeing doctor and AD_GHY000 / AS_GHYXM0 as its operator. Its queue entries
-- of the day that are not finished move to that department and doctor; one that changes
-- department takes the next places there (under the department's lock, as SP_SF_BRGHXX).
--
-- A refusal comes back in AS_YHMSG0 with nothing changed: no such registration, a
-- cancelled one, a category that is not in use. AS_SYSMSG stays empty (database errors
-- are raised). Never commits: the caller commits the conversion as its own unit.
CREATE OR REPLACE FUNCTION SP_YS_XJGHZZSGH(
    AS_GHLBBH numeric, AD_GHID00 numeric, AD_GHY000 numeric, AS_GHYXM0 text, AD_BRID00 numeric,
    AD_GHKS00 numeric, AD_JZYS00 numeric, AS_JZYSXM text, AS_GHH000 text,
    OUT AS_YHMSG0 text, OUT AS_SYSMSG text)
LANGUAGE plpgsql AS $$
DECLARE
    r SF_BRXXB0%ROWTYPE;
    v_name varchar(40);
    v_fee numeric;
    e record;
    v_xh numeric;
    v_dl numeric;
BEGIN
    AS_YHMSG0 := NULL;
    AS_SYSMSG := NULL;
    SELECT * INTO r FROM SF_BRXXB0
     WHERE GHID00 = AD_GHID00 AND GHH000 = CAST(trim(AS_GHH000) AS char(12)) AND BRID00 = AD_BRID00
       FOR UPDATE;
    IF NOT FOUND THEN
        AS_YHMSG0 := '该挂号不存在，不能转为正式挂号！';
        RETURN;
    END IF;
    IF COALESCE(r.THBZ00, '1') = '0' THEN
        AS_YHMSG0 := '该挂号已退号，不能转为正式挂号！';
        RETURN;
    END IF;
    SELECT LBMC00 INTO v_name FROM BM_GHLBB0 WHERE LBBH00 = AS_GHLBBH AND COALESCE(SFYX00, 'Y') = 'Y';
    IF NOT FOUND THEN
        AS_YHMSG0 := '挂号类别不存在或已停用！';
        RETURN;
    END IF;
    SELECT COALESCE(sum(DJ0000 * SL0000), 0) INTO v_fee FROM SF_GHLBFY WHERE LBBH00 = AS_GHLBBH;

    UPDATE SF_BRXXB0
       SET GHLB00 = AS_GHLBBH, GHLBMC = v_name, GHJE00 = v_fee, ZFJE00 = v_fee,
           GHKS00 = AD_GHKS00, JZKS00 = AD_GHKS00, JZYS00 = COALESCE(AD_JZYS00, 0), JZYSXM = AS_JZYSXM,
           GHY000 = AD_GHY000, GHYXM0 = AS_GHYXM0
     WHERE GHID00 = AD_GHID00;

    -- An entry that moves to another department takes the next places of that
    -- department's day (its number among the doctor's entries, and a place at the end of
    -- the main queue when it held one), numbered under the department's lock as every new
    -- entry there is; an entry that stays in its department keeps its places.
    FOR e IN SELECT ID0000, JZKS00, HZRQ00, DLXH00 FROM SF_HZBR00
              WHERE GHH000 = r.GHH000 AND HZZT00 IN ('0', '1', '2', '4') AND JZKS00 <> AD_GHKS00
              ORDER BY ID0000 FOR UPDATE
    LOOP
        PERFORM pg_advisory_xact_lock(hashtext('SF_HZBR00.DLXH00'), hashtext(AD_GHKS00::text || '/' || e.HZRQ00));
        SELECT COALESCE(max(HZXH00), 0) + 1 INTO v_xh
          FROM SF_HZBR00
         WHERE JZKS00 = AD_GHKS00 AND HZRQ00 = e.HZRQ00 AND GHYS00 = COALESCE(AD_JZYS00, 0);
        v_dl := NULL;
        IF COALESCE(e.DLXH00, 0) > 0 THEN
            SELECT COALESCE(max(DLXH00), 0) + 1 INTO v_dl
              FROM SF_HZBR00
             WHERE JZKS00 = AD_GHKS00 AND HZRQ00 = e.HZRQ00 AND DLXH00 > 0;
        END IF;
        UPDATE SF_HZBR00
           SET HZXH00 = v_xh, HZXHMC = lpad(v_xh::text, 3, '0'), DLXH00 = COALESCE(v_dl, DLXH00)
         WHERE ID0000 = e.ID0000;
    END LOOP;

    UPDATE SF_HZBR00 h
       SET JZKS00 = AD_GHKS00,
           JZKSMC = COALESCE((SELECT BMMC00 FROM BM_BMBM00 WHERE BMBH00 = AD_GHKS00), h.JZKSMC),
           GHYS00 = COALESCE(AD_JZYS00, 0), GHYSXM = AS_JZYSXM, JZYS00 = COALESCE(AD_JZYS00, 0), PBLX00 = '0'
     WHERE h.GHH000 = r.GHH000 AND h.HZZT00 IN ('0', '1', '2', '4');
END;
$$;
