-- SP_YS_BRZLXMJF(PKDYSBH, PKDKSBH, PGHID00, PCZY000, PCOMMIT, OUT Pzxjg00): charges the
-- outpatient requests of the visit PGHID00 that the doctor PKDYSBH ordered in the
-- department PKDKSBH and that wait to be charged (YJ_YW0000 in state "0" or "1" with an
-- amount) to the patient's outpatient deposit, all on one charge document (SF_BRFY00,
-- number from SQ_SF_BRJFB0_DJH000, operator PCZY000): the requests become charged
-- (XMZT00 "2", SFDJH0 the document) and the account's balance ZYE000 and usable amount
-- KYJE00 fall by their total; the document's lines are the requests' price lines
-- (SP_SF_FYMX00_YJ). The numbers come as texts, as the encounter window passes
-- them; one that is not a number is an error.
--
-- Pzxjg00 is empty when everything was charged or nothing waited; otherwise it says why
-- nothing was charged (no outpatient account, a frozen account, a total above what may be
-- spent) and nothing is written. Never commits; PCOMMIT is the caller's ("Y": the caller
-- commits after the call).
CREATE OR REPLACE FUNCTION SP_YS_BRZLXMJF(
    PKDYSBH text, PKDKSBH text, PGHID00 text, PCZY000 text, PCOMMIT text, OUT Pzxjg00 text)
LANGUAGE plpgsql AS $$
DECLARE
    v_ghid numeric := trim(PGHID00)::numeric;
    v_doctor numeric := trim(PKDYSBH)::numeric;
    v_dept numeric := trim(PKDKSBH)::numeric;
    v_total numeric;
    v_count integer;
    v_visit SF_BRXXB0%ROWTYPE;
    v_account SF_BRZHXX%ROWTYPE;
    v_usable numeric;
    v_djh numeric;
    v_fb numeric;
    v_name text;
BEGIN
    Pzxjg00 := '';
    PERFORM 1 FROM YJ_YW0000
      WHERE ZYGHID = v_ghid AND MZZYBZ = '0' AND XMZT00 IN ('0', '1') AND COALESCE(ZJE000, 0) > 0
        AND KDYS00 = v_doctor AND KDKSBH = v_dept
      FOR UPDATE;
    SELECT count(*), COALESCE(sum(ZJE000), 0) INTO v_count, v_total
      FROM YJ_YW0000
     WHERE ZYGHID = v_ghid AND MZZYBZ = '0' AND XMZT00 IN ('0', '1') AND COALESCE(ZJE000, 0) > 0
       AND KDYS00 = v_doctor AND KDKSBH = v_dept;
    IF v_count = 0 THEN
        RETURN;
    END IF;
    SELECT * INTO v_visit FROM SF_BRXXB0 WHERE GHID00 = v_ghid;
    IF NOT FOUND THEN
        Pzxjg00 := '挂号记录不存在,诊疗项目未记账!';
        RETURN;
    END IF;
    SELECT * INTO v_account FROM SF_BRZHXX WHERE BRID00 = v_visit.BRID00 AND JFLBID = 1 FOR UPDATE;
    IF NOT FOUND THEN
        Pzxjg00 := '病人没有门诊预交金账户,诊疗项目未记账!';
        RETURN;
    END IF;
    IF COALESCE(v_account.SFDJ00, '0') <> '0' THEN
        Pzxjg00 := '病人账户已冻结,诊疗项目未记账!';
        RETURN;
    END IF;
    v_usable := COALESCE(v_account.KYJE00, 0) - COALESCE(v_account.TYJE00, 0);
    IF v_total > v_usable THEN
        Pzxjg00 := '病人预交金不足,差额为:' || to_char(v_total - v_usable, 'FM999999990.00') || ',诊疗项目未记账!';
        RETURN;
    END IF;
    SELECT CASE WHEN FBBH00 ~ '^[0-9]+$' THEN FBBH00::numeric END, BRXM00 INTO v_fb, v_name
      FROM BM_BRXXB0 WHERE BRID00 = v_visit.BRID00;
    v_djh := nextval('SQ_SF_BRJFB0_DJH000');
    UPDATE YJ_YW0000 SET XMZT00 = '2', SFDJH0 = v_djh
     WHERE ZYGHID = v_ghid AND MZZYBZ = '0' AND XMZT00 IN ('0', '1') AND COALESCE(ZJE000, 0) > 0
       AND KDYS00 = v_doctor AND KDKSBH = v_dept;
    UPDATE SF_BRZHXX
       SET ZYE000 = COALESCE(ZYE000, 0) - v_total, KYJE00 = COALESCE(KYJE00, 0) - v_total
     WHERE BRID00 = v_visit.BRID00 AND JFLBID = 1;
    INSERT INTO SF_BRFY00 (DJH000, BRID00, XM0000, BRFB00, MZID00, MZH000, JFLBID, JFLBMC, HJJE00, CZY000, CZYXM0,
                           CZYKS0, CZRQ00, CZSJ00, JZDH00, CXDJH0, YBDJH0)
    VALUES (v_djh, v_visit.BRID00, COALESCE(v_name, v_visit.XM0000), v_fb, v_ghid, v_visit.GHH000, 1, '门诊预交金',
            v_total, trim(PCZY000)::numeric, (SELECT ZWXM00 FROM BM_YGBM00 WHERE YGBH00 = trim(PCZY000)::numeric),
            v_dept, to_char(localtimestamp, 'YYYYMMDD'), to_char(localtimestamp, 'HH24:MI:SS'), 0, 0, '0');
    -- The document's lines: the charged requests' price lines.
    PERFORM SP_SF_FYMX00_YJ(v_djh);
END;
$$;
