-- SP_YS_YZMBFZ(PMBLBBH, PMBID00, PCZKSBH, PCZY000, PCOMMIT): copies the order template
-- PMBID00, header and every drug and treatment-item line, as a new template into the
-- category with code PMBLBBH. The code names its scope by its root: '00…' the operator
-- PCZY000's own tree, '01…' the department PCZKSBH's, any other root ('02', 'Y1'…'Y9')
-- the hospital-wide trees. The copy keeps the name, initials, valid flag and remark; it is
-- made by PCZY000 now. A missing category or template is raised with the text to show.
-- Never commits: the caller commits when PCOMMIT is "Y".
CREATE OR REPLACE FUNCTION SP_YS_YZMBFZ(
    PMBLBBH text, PMBID00 numeric, PCZKSBH numeric, PCZY000 numeric, PCOMMIT text)
RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    v_code text := trim(PMBLBBH);
    v_lbid numeric;
    v_new numeric;
BEGIN
    IF left(v_code, 2) = '00' THEN
        SELECT MBLBID INTO v_lbid FROM XT_YZMBLB
         WHERE MBLBBH = v_code AND SYMBYS = PCZY000 AND MBGS00 = '0';
    ELSIF left(v_code, 2) = '01' THEN
        SELECT MBLBID INTO v_lbid FROM XT_YZMBLB
         WHERE MBLBBH = v_code AND SYMBKS = PCZKSBH AND MBGS00 = '1';
    ELSE
        SELECT MBLBID INTO v_lbid FROM XT_YZMBLB
         WHERE upper(MBLBBH) = upper(v_code) AND SYMBYS = 0 AND SYMBKS = 0 AND MBGS00 = '2'
         ORDER BY MBLBID LIMIT 1;
    END IF;
    IF v_lbid IS NULL THEN
        RAISE EXCEPTION '目标模板类别不存在，请刷新后再试！';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM XT_YZMB00 WHERE MBID00 = PMBID00) THEN
        RAISE EXCEPTION '要复制的医嘱模板不存在，请刷新后再试！';
    END IF;

    v_new := nextval('sq_xt_yzmb00_mbid00');
    INSERT INTO XT_YZMB00 (MBID00, MBLBID, MBMC00, CZY000, PYSM00, WBSM00, YXBZ00, BZ0000, CJRQ00, CJSJ00)
    SELECT v_new, v_lbid, MBMC00, PCZY000, PYSM00, WBSM00, YXBZ00, BZ0000,
           to_char(localtimestamp, 'YYYYMMDD'), to_char(localtimestamp, 'HH24:MI:SS')
      FROM XT_YZMB00 WHERE MBID00 = PMBID00;
    INSERT INTO XT_YPMBMX (MBID00, YPLB00, YPNM00, YPMC00, JL0000, YFID00, PCID00, YYSJ00, YYSJDW, YPZSL0,
                           ZLDW00, ZB0000, ZBBH00, ZNXH00, YYZF00, TS0000, XMYFMC, QZFS00)
    SELECT v_new, YPLB00, YPNM00, YPMC00, JL0000, YFID00, PCID00, YYSJ00, YYSJDW, YPZSL0,
           ZLDW00, ZB0000, ZBBH00, ZNXH00, YYZF00, TS0000, XMYFMC, QZFS00
      FROM XT_YPMBMX WHERE MBID00 = PMBID00 ORDER BY MXID00;
    INSERT INTO XT_ZLMBMX (MBID00, CLBZ00, ZLXMID, ZLXMJC, PCID00, PCMC00, MCSL00, DW0000, TS0000, TSDW00,
                           BZ0000, XSXH00, ZHXMBZ, YZLB00)
    SELECT v_new, CLBZ00, ZLXMID, ZLXMJC, PCID00, PCMC00, MCSL00, DW0000, TS0000, TSDW00,
           BZ0000, XSXH00, ZHXMBZ, YZLB00
      FROM XT_ZLMBMX WHERE MBID00 = PMBID00 ORDER BY MXID00;
END;
$$;
