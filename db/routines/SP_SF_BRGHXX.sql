-- SP_SF_BRGHXX(… 56 parameters, as the data module declares them …): creates one
-- registration of the patient AD_BRID00 and its waiting-queue entry.
--
-- The registration (SF_BRXXB0): a new visit id from SQ_SF_BRXXB0_GHID00; the number
-- AS_GHH000 as reserved by the caller (the digits, blank-padded to 12), or the next of
-- SQ_SF_BRXXB0_GHH000 when it is empty; THBZ00 "1" (registered, not seen); LBBH00, the
-- payment kind: "1" when the patient's card made the registration (as_SFZJDK "Y" or a
-- card number AS_ICKH00), else "0" (cash) — the encounter window opens a card holder by
-- number only through a cash registration, so a card registration must not read as one;
-- the category found by its name
-- AS_GHLBMC in BM_GHLBB0; registering and seeing department AD_GHKS00, seeing doctor
-- AD_JZYS00; day AS_GHRQ00 (today when empty) and the database's time; fee AD_GHF000
-- with its self-paid part AD_ZFJE00; the schedule row AD_GHHBID (0: none) and the
-- visit record's flags (SFCZ00, SFNLYD, HZLBMC, SFZZ00, YGHH00, SFZRZY, SFZJDK). The
-- schedule row's count GHYGHS rises by one; a full schedule is not refused here: the
-- doctor has already been asked whether to register beyond the limit.
--
-- The queue entry (SF_HZBR00), waiting ("0") today in the registering department: a
-- department entry nobody holds (PBLX00 "1", JZYS00 0) when the schedule row is a
-- department's, or when there is no schedule row and no doctor; otherwise the doctor's
-- own. The waiting category is the one named AS_HZLB00 (ordinary, 1, when none is): an
-- ordinary entry takes the next place of the department's main queue (DLXH00), a
-- special one waits outside it until the doctor places it. Its number (HZXH00, shown as
-- HZXHMC "001" …) counts the doctor's, or the department's, entries of the day. Entries
-- of one department are numbered one registration after the other (the advisory lock
-- that the queue's moves take as well), so two desks never give out one number.
--
-- Answers the number used in AS_GHH000. A refusal comes back in AS_YHMSG0 with nothing
-- written: no patient, a patient in hospital, a category that is not in use, no
-- department, a schedule row that is gone or stopped, a reserved number already used.
-- AS_SYSMSG stays empty (database errors are raised).
--
-- The self-paid part AD_ZFJE00 is paid from the outpatient deposit account (SF_BRZHXX,
-- JFLBID 1, locked) when the registration is written: the doctor's desk registers only a
-- patient whose deposit covers the fee, and shows the balance lowered by it until then.
-- A charge document of the visit (SF_BRFY00, number from SQ_SF_BRJFB0_DJH000, answered
-- in AD_ZFDJH0), ZYE000 and KYJE00 lowered by it. With AS_ZSQGFF "Y" (the doctor's desk,
-- when the patient's electronic wallet stands behind the fee) the charge must be made:
-- refused with nothing written when there is no account, a frozen account or a fee above
-- what may be spent (KYJE00 less the amount held back TYJE00; the desk holds back the
-- wallet's balance as a negative amount while it registers). Otherwise a patient without
-- an open account that covers the fee (a class that may register without a deposit) is
-- registered with nothing charged: the charging desk collects it. The other charge
-- documents AD_FJJZDH … AD_SBTJDH are not made here. Parameters the doctor's desk passes
-- as fixed values (AS_YBGHH0, AS_GFZH00, AS_YJJXH0, AS_FPXH00, the insurance parts …)
-- are accepted and not kept. Never commits: the caller commits after re-pointing.
CREATE OR REPLACE FUNCTION SP_SF_BRGHXX(
    AS_BRBLH0 text, AS_YBGHH0 text, AS_GHLBMC text, AD_BRID00 numeric, AS_SFCZ00 text,
    AS_XM0000 text, AS_XB0000 text, AS_CSRQ00 text, AS_FBMC00 text, AS_GFZH00 text,
    AS_BRDH00 text, AS_BRHYZK text, AD_GHY000 numeric, AS_GHYXM0 text, AD_CZYKS0 numeric,
    AD_GHKS00 numeric, AD_JZYS00 numeric, AS_JZYSXM text, AD_GHHBID numeric, AS_YJJXH0 text,
    AS_FPXH00 text, AD_GHF000 numeric, AD_GRZHZF numeric, AD_TCJJZF numeric, AD_ZFJE00 numeric,
    AS_ZPZH00 text, AS_YBID00 text, AS_YBKH00 text, AS_GHRQ00 text, AS_SFYYGH text,
    AS_CZBZ00 text, AS_SFSBLF text, AS_BRZY00 text, AS_BRMZ00 text, AS_BRZJLX text,
    AS_BRZJBH text, AS_TYDWMC text, AS_SFNLYD text, AS_HZLB00 text, AS_ICKH00 text,
    AS_BRJTDZ text, OUT AD_FJJZDH numeric, OUT AD_ZFDJH0 numeric, OUT AD_TJDJH0 numeric,
    OUT AD_GRDJH0 numeric, OUT AD_SBZHDH numeric, OUT AD_SBTJDH numeric, INOUT AS_GHH000 text,
    OUT AS_YHMSG0 text, OUT AS_SYSMSG text, AS_JZSJ00 text, AS_ZSQGFF text, as_SFZJDK text,
    as_SFZZ00 text, as_YGHH00 text, as_SFZRZY text)
LANGUAGE plpgsql AS $$
DECLARE
    b BM_BRXXB0%ROWTYPE;
    g SF_YSGHHB%ROWTYPE;
    v_lb numeric;
    v_today char(8) := to_char(localtimestamp, 'YYYYMMDD');
    v_now char(8) := to_char(localtimestamp, 'HH24:MI:SS');
    v_ghid numeric;
    v_ghh text;
    v_dept numeric := NULLIF(AD_GHKS00, 0);
    v_doctor numeric := COALESCE(AD_JZYS00, 0);
    v_pblx char(1);
    v_holder numeric;
    v_hzlb numeric;
    v_xh numeric;
    v_dl numeric;
    v_name text;
    v_wallet boolean := upper(trim(COALESCE(AS_ZSQGFF, ''))) = 'Y';
    v_fee numeric := greatest(COALESCE(AD_ZFJE00, 0), 0);
    v_account SF_BRZHXX%ROWTYPE;
    v_usable numeric;
BEGIN
    SELECT * INTO b FROM BM_BRXXB0 WHERE BRID00 = AD_BRID00;
    IF NOT FOUND THEN
        AS_YHMSG0 := '病人信息不存在，不能挂号！';
        RETURN;
    END IF;
    IF COALESCE(b.ZYZT00, '0') = '1' THEN
        AS_YHMSG0 := '该病人为住院病人，不能在门诊挂号！';
        RETURN;
    END IF;
    SELECT LBBH00 INTO v_lb FROM BM_GHLBB0
     WHERE LBMC00 = trim(AS_GHLBMC) AND COALESCE(SFYX00, 'Y') = 'Y'
     ORDER BY LBBH00 LIMIT 1;
    IF v_lb IS NULL THEN
        AS_YHMSG0 := '挂号类别[' || COALESCE(trim(AS_GHLBMC), '') || ']不存在或已停用！';
        RETURN;
    END IF;
    IF v_dept IS NULL THEN
        AS_YHMSG0 := '挂号科室不能为空！';
        RETURN;
    END IF;
    IF COALESCE(AD_GHHBID, 0) <> 0 THEN
        SELECT * INTO g FROM SF_YSGHHB WHERE GHHBID = AD_GHHBID;
        IF NOT FOUND THEN
            AS_YHMSG0 := '排班记录不存在，不能挂号！';
            RETURN;
        END IF;
        IF COALESCE(g.TZBZ00, '0') = '1' THEN
            AS_YHMSG0 := '该医生已停诊，不能挂号！';
            RETURN;
        END IF;
    END IF;

    v_ghh := NULLIF(trim(COALESCE(AS_GHH000, '')), '');
    IF v_ghh IS NULL THEN
        v_ghh := nextval('SQ_SF_BRXXB0_GHH000')::text;
    ELSIF EXISTS (SELECT 1 FROM SF_BRXXB0 WHERE GHH000 = v_ghh::bpchar) THEN
        AS_YHMSG0 := '挂号号[' || v_ghh || ']已被使用，请重新挂号！';
        RETURN;
    END IF;
    IF v_fee > 0 THEN
        SELECT * INTO v_account FROM SF_BRZHXX WHERE BRID00 = AD_BRID00 AND JFLBID = 1 FOR UPDATE;
        v_usable := COALESCE(v_account.KYJE00, 0) - COALESCE(v_account.TYJE00, 0);
        IF v_wallet THEN
            IF v_account.BRID00 IS NULL THEN
                AS_YHMSG0 := '病人没有门诊预交金账户,不能收取挂号费!';
                RETURN;
            END IF;
            IF COALESCE(v_account.SFDJ00, '0') <> '0' THEN
                AS_YHMSG0 := '病人账户已冻结,不能收取挂号费!';
                RETURN;
            END IF;
            IF v_fee > v_usable THEN
                AS_YHMSG0 := '病人余额不足,差额为:' || to_char(v_fee - v_usable, 'FM999999990.00') || ',不能收取挂号费!';
                RETURN;
            END IF;
        ELSIF v_account.BRID00 IS NULL OR COALESCE(v_account.SFDJ00, '0') <> '0' OR v_fee > v_usable THEN
            -- No open account that covers it (a class registered without a deposit): the
            -- charging desk collects the fee.
            v_fee := 0;
        END IF;
    END IF;
    v_ghid := nextval('SQ_SF_BRXXB0_GHID00');
    v_name := COALESCE(NULLIF(trim(AS_XM0000), ''), b.BRXM00);

    INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, LBBH00, THBZ00, GHRQ00, GHSJ00, GHLB00, GHLBMC, GHKS00,
                           JZKS00, JZYS00, JZYSXM, GHY000, GHYXM0, CZYKS0, GHHBID, SFCZ00, GHJE00, ZFJE00,
                           HZLBMC, SFNLYD, SFZZ00, YGHH00, SFZRZY, SFZJDK, BRBLH0, XM0000, XB0000, CSRQ00,
                           FBMC00)
    VALUES (v_ghid, v_ghh, AD_BRID00,
            CASE WHEN upper(trim(COALESCE(as_SFZJDK, ''))) = 'Y' OR trim(COALESCE(AS_ICKH00, '')) <> ''
                 THEN '1' ELSE '0' END, '1', COALESCE(NULLIF(trim(AS_GHRQ00), ''), v_today), v_now, v_lb,
            trim(AS_GHLBMC), v_dept, v_dept, v_doctor, AS_JZYSXM, AD_GHY000, AS_GHYXM0, AD_CZYKS0,
            NULLIF(AD_GHHBID, 0), COALESCE(AS_SFCZ00, '0'), COALESCE(AD_GHF000, 0), COALESCE(AD_ZFJE00, 0),
            AS_HZLB00, COALESCE(AS_SFNLYD, 'N'), as_SFZZ00, NULLIF(as_YGHH00, '0'), COALESCE(as_SFZRZY, 'N'),
            as_SFZJDK, COALESCE(AS_BRBLH0, b.BRBLH0), v_name, COALESCE(AS_XB0000, b.BRXB00),
            COALESCE(AS_CSRQ00, b.BRCSRQ), AS_FBMC00);
    IF g.GHHBID IS NOT NULL THEN
        UPDATE SF_YSGHHB SET GHYGHS = COALESCE(GHYGHS, 0) + 1 WHERE GHHBID = g.GHHBID;
    END IF;

    IF g.GHHBID IS NOT NULL THEN
        v_pblx := CASE WHEN g.PBLX00 = '1' THEN '1' ELSE '0' END;
    ELSE
        v_pblx := CASE WHEN v_doctor = 0 THEN '1' ELSE '0' END;
    END IF;
    v_holder := CASE WHEN v_pblx = '1' THEN 0 ELSE v_doctor END;
    SELECT HZLB00 INTO v_hzlb FROM BM_HZLB00 WHERE HZLBMC = trim(AS_HZLB00) ORDER BY HZLB00 LIMIT 1;
    v_hzlb := COALESCE(v_hzlb, 1);

    PERFORM pg_advisory_xact_lock(hashtext('SF_HZBR00.DLXH00'), hashtext(v_dept::text || '/' || v_today));
    SELECT COALESCE(max(HZXH00), 0) + 1 INTO v_xh
      FROM SF_HZBR00
     WHERE JZKS00 = v_dept AND HZRQ00 = v_today AND GHYS00 = v_holder;
    IF v_hzlb <= 1 THEN
        SELECT COALESCE(max(DLXH00), 0) + 1 INTO v_dl
          FROM SF_HZBR00
         WHERE JZKS00 = v_dept AND HZRQ00 = v_today AND DLXH00 > 0;
    END IF;
    INSERT INTO SF_HZBR00 (ID0000, GHH000, GHID00, BRID00, JZKS00, JZKSMC, GHYS00, GHYSXM, JZYS00, PBLX00,
                           YSPBID, HZRQ00, HZSJ00, HZZT00, HZLB00, HZXH00, HZXHMC, DLXH00, BJBZ00, JHCS00,
                           PYSM00, WBSM00, CZY000)
    VALUES (nextval('SQ_SF_HZBR00_ID0000'), v_ghh, v_ghid, AD_BRID00, v_dept,
            (SELECT BMMC00 FROM BM_BMBM00 WHERE BMBH00 = v_dept), v_holder,
            CASE WHEN v_holder = 0 THEN NULL ELSE AS_JZYSXM END, v_holder, v_pblx, NULLIF(AD_GHHBID, 0),
            v_today, v_now, '0', v_hzlb, v_xh, lpad(v_xh::text, 3, '0'), v_dl, '0', 0,
            SF_YJ_GETPYSM(v_name), SF_YJ_GETWBSM(v_name), AD_GHY000);
    IF v_fee > 0 THEN
        AD_ZFDJH0 := nextval('SQ_SF_BRJFB0_DJH000');
        UPDATE SF_BRZHXX
           SET ZYE000 = COALESCE(ZYE000, 0) - v_fee, KYJE00 = COALESCE(KYJE00, 0) - v_fee
         WHERE BRID00 = AD_BRID00 AND JFLBID = 1;
        INSERT INTO SF_BRFY00 (DJH000, BRID00, XM0000, MZID00, MZH000, JFLBID, JFLBMC, HJJE00, CZY000, CZYXM0,
                               CZYKS0, CZRQ00, CZSJ00, JZDH00, CXDJH0, YBDJH0)
        VALUES (AD_ZFDJH0, AD_BRID00, v_name, v_ghid, v_ghh, 1, '门诊预交金', v_fee, AD_GHY000, AS_GHYXM0,
                AD_CZYKS0, v_today, v_now, 0, 0, '0');
    END IF;
    AS_GHH000 := v_ghh;
END
$$;
