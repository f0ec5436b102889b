-- SP_SF_BRGHXX_EDIT00(… 27 inputs …, OUT AD_ZFDJH0, OUT AD_TJDJH0, OUT AD_GRDJH0,
-- OUT AS_YHMSG0, OUT AS_SYSMSG): cancels (AS_CZBZ00 "0") or changes the category of
-- (AS_CZBZ00 "1") the registration AS_GHH000.
--
-- The registration row is locked first, so two desks acting on one registration run one
-- after the other and the second sees what the first did.
--
-- Money: a charge document of the registration (SF_BRFY00 with MZH000 the number and
-- CXDJH0 0) that no later document reverses is what the patient still has paid on it.
-- Each is reversed by a document of the negative amount whose CXDJH0 is its number, with
-- a negative settlement row (SF_JZB000) of the cash settled on it; a document paid from
-- the outpatient account (JFLBID 1) gives back to the account what it did not take in
-- cash; a cash document (JFLBID 0) gives back only its cash. So what a fee correction
-- already gave back is not given twice, a cancel gives back exactly what was paid and not
-- yet given back, whatever fee the caller passed, and a second cancel is refused.
--
-- Cancel: refused while a drug of the visit is dispensed and not returned
-- ("有处方未退药，不能退号!") or a request is charged and not reversed
-- ("有医技单未冲，不能退号!"), judged on the visit's prescription and request rows locked
-- here, so a charge or a dispensing that comes meanwhile either is seen or waits for the
-- cancel. Then every charge document of the registration is reversed as above (the
-- charges of prescriptions and requests net to nothing once they are returned), THBZ00
-- "0" with the cancel's date, time and operator (AD_GHY000/AS_GHYXM0), the waiting-queue
-- entry still waiting removed, and the schedule row's count lowered by one.
--
-- Change: the category named AS_GHLBMC (in use); only the registration's own fee
-- documents (those no prescription or request is charged on) are reversed, then a new
-- document of AD_GHF000 (its self-paid part AD_ZFJE00) is written with the record-book
-- line when AS_SFSBLF is "Y"; a cash registration settles the self-paid part in cash,
-- another pays the fee from the outpatient account, which must exist, not be frozen and
-- hold enough (what may be spent, KYJE00 less TYJE00, with what the reversed fee gives
-- back). The registration keeps the new category, fee, elderly preference (AS_SFNLYD)
-- and waiting category (AS_HZLB00). AD_ZFDJH0 is the new document.
--
-- A refusal comes back in AS_YHMSG0 with nothing written: no such registration, one
-- already cancelled, an unknown kind, the cancel's two checks, a category not in use, a
-- negative fee, a self-paid part above the fee, no account, a frozen account or too
-- little in it. AS_SYSMSG stays empty (database errors are raised). Never commits.
CREATE OR REPLACE FUNCTION SP_SF_BRGHXX_EDIT00(
    AS_SFNLYD text, AS_HZLB00 text, AS_ICKH00 text, AS_GHH000 text, AS_YBGHH0 text,
    AS_BRBLH0 text, AS_GHLBMC text, AS_SFCZ00 text, AS_XM0000 text, AS_XB0000 text,
    AS_CSRQ00 text, AS_FBMC00 text, AD_GHY000 numeric, AS_GHYXM0 text, AD_CZYKS0 numeric,
    AD_GHKS00 numeric, AD_JZYS00 numeric, AS_JZYSXM text, AD_GHHBID numeric, AS_YJJXH0 text,
    AD_GHF000 numeric, AD_GRZHZF numeric, AD_TCJJZF numeric, AD_ZFJE00 numeric, AS_ZPZH00 text,
    AS_CZBZ00 text, AS_SFSBLF text,
    OUT AD_ZFDJH0 numeric, OUT AD_TJDJH0 numeric, OUT AD_GRDJH0 numeric,
    OUT AS_YHMSG0 text, OUT AS_SYSMSG text)
LANGUAGE plpgsql AS $$
DECLARE
    r SF_BRXXB0%ROWTYPE;
    d SF_BRFY00%ROWTYPE;
    v_today char(8) := to_char(localtimestamp, 'YYYYMMDD');
    v_now char(8) := to_char(localtimestamp, 'HH24:MI:SS');
    v_kind text := trim(COALESCE(AS_CZBZ00, ''));
    v_lb numeric;
    v_djh numeric;
    v_cash numeric;
    v_fee numeric := COALESCE(AD_GHF000, 0);
    v_self numeric := COALESCE(AD_ZFJE00, COALESCE(AD_GHF000, 0));
    v_book numeric;
    v_account SF_BRZHXX%ROWTYPE;
    v_credit numeric;
    v_usable numeric;
BEGIN
    AS_YHMSG0 := '';
    AS_SYSMSG := '';
    IF v_kind NOT IN ('0', '1') THEN
        AS_YHMSG0 := '操作类型[' || v_kind || ']不正确！';
        RETURN;
    END IF;
    -- The number compared as char(12), so that its index finds the row: blanks after it never
    -- count in char, and a registration number is written without blanks before it.
    SELECT * INTO r FROM SF_BRXXB0 WHERE GHH000 = trim(COALESCE(AS_GHH000, ''))::bpchar FOR UPDATE;
    IF NOT FOUND THEN
        AS_YHMSG0 := '没找到挂号！';
        RETURN;
    END IF;
    IF r.THBZ00 = '0' THEN
        AS_YHMSG0 := '该挂号已经退号！';
        RETURN;
    END IF;
    IF v_kind = '0' THEN
        -- The visit's orders are locked before they are judged: a pharmacy or a desk that
        -- charges or dispenses meanwhile waits for this cancel, or was seen by it.
        PERFORM 1 FROM YF_MZCF00 WHERE GHH000 = r.GHH000 FOR UPDATE;
        PERFORM 1 FROM YJ_YW0000 WHERE ZYHGHH = r.GHH000 AND MZZYBZ = '0' FOR UPDATE;
        IF EXISTS (SELECT 1 FROM YF_MZCF00 a JOIN YF_MZCFMX b ON b.CFLSH0 = a.CFLSH0
                    WHERE a.GHH000 = r.GHH000
                      AND ((b.YPZSL0 > 0 AND a.CFZT00 NOT IN ('0', '3', '4')) OR (b.YPZSL0 < 0 AND a.CFZT00 <> '3'))
                    GROUP BY b.YPNM00 HAVING sum(b.YPZSL0) > 0) THEN
            AS_YHMSG0 := '有处方未退药，不能退号!';
            RETURN;
        END IF;
        IF EXISTS (SELECT 1 FROM YJ_YW0000
                    WHERE ZYHGHH = r.GHH000 AND MZZYBZ = '0'
                      AND ((SL0000 > 0 AND XMZT00 NOT IN ('0', '1', '6')) OR (SL0000 < 0 AND XMZT00 <> '6'))
                    GROUP BY ZLXMID HAVING sum(SL0000) > 0) THEN
            AS_YHMSG0 := '有医技单未冲，不能退号!';
            RETURN;
        END IF;
    END IF;
    IF v_kind = '1' THEN
        SELECT LBBH00 INTO v_lb FROM BM_GHLBB0
         WHERE LBMC00 = trim(COALESCE(AS_GHLBMC, '')) AND COALESCE(SFYX00, 'Y') = 'Y'
         ORDER BY LBBH00 LIMIT 1;
        IF v_lb IS NULL THEN
            AS_YHMSG0 := '挂号类别[' || COALESCE(trim(AS_GHLBMC), '') || ']不存在或已停用！';
            RETURN;
        END IF;
        IF v_fee < 0 OR v_self < 0 OR v_self > v_fee THEN
            AS_YHMSG0 := '挂号费用不正确！';
            RETURN;
        END IF;
        IF r.LBBH00 <> '0' AND v_fee > 0 THEN
            SELECT * INTO v_account FROM SF_BRZHXX WHERE BRID00 = r.BRID00 AND JFLBID = 1 FOR UPDATE;
            IF NOT FOUND THEN
                AS_YHMSG0 := '病人没有门诊预交金账户,不能收取挂号费!';
                RETURN;
            END IF;
            IF COALESCE(v_account.SFDJ00, '0') <> '0' THEN
                AS_YHMSG0 := '病人账户已冻结,不能收取挂号费!';
                RETURN;
            END IF;
            -- What the reversal of the old fee gives back to the account counts.
            SELECT COALESCE(sum(f.HJJE00 - COALESCE((SELECT sum(j.ZFJE00) FROM SF_JZB000 j WHERE j.DJH000 = f.DJH000), 0)), 0)
              INTO v_credit
              FROM SF_BRFY00 f
             WHERE f.MZH000 = r.GHH000 AND COALESCE(f.CXDJH0, 0) = 0 AND f.JFLBID = 1 AND f.BRID00 = r.BRID00
               AND NOT EXISTS (SELECT 1 FROM SF_BRFY00 x WHERE x.CXDJH0 = f.DJH000)
               AND NOT EXISTS (SELECT 1 FROM YF_MZCF00 p WHERE p.DJH000 = f.DJH000)
               AND NOT EXISTS (SELECT 1 FROM YJ_YW0000 q WHERE q.ZYHGHH = r.GHH000 AND q.SFDJH0 = f.DJH000);
            v_usable := COALESCE(v_account.KYJE00, 0) - COALESCE(v_account.TYJE00, 0) + v_credit;
            IF v_fee > v_usable THEN
                AS_YHMSG0 := '病人余额不足,差额为:' || to_char(v_fee - v_usable, 'FM999999990.00') || ',不能收取挂号费!';
                RETURN;
            END IF;
        END IF;
    END IF;

    -- Give back what is still paid (a change: only the registration's own fee).
    FOR d IN SELECT * FROM SF_BRFY00 f
              WHERE f.MZH000 = r.GHH000 AND COALESCE(f.CXDJH0, 0) = 0
                AND NOT EXISTS (SELECT 1 FROM SF_BRFY00 x WHERE x.CXDJH0 = f.DJH000)
                AND (v_kind = '0' OR (NOT EXISTS (SELECT 1 FROM YF_MZCF00 p WHERE p.DJH000 = f.DJH000)
                                      AND NOT EXISTS (SELECT 1 FROM YJ_YW0000 q
                                                       WHERE q.ZYHGHH = r.GHH000 AND q.SFDJH0 = f.DJH000)))
              ORDER BY f.DJH000 FOR UPDATE
    LOOP
        v_djh := nextval('SQ_SF_BRJFB0_DJH000');
        INSERT INTO SF_BRFY00 (DJH000, BRID00, XM0000, BRFB00, MZID00, MZH000, JFLBID, JFLBMC, HJJE00,
                               CZY000, CZYXM0, CZYKS0, CZRQ00, CZSJ00, JZDH00, CXDJH0, YBDJH0)
        VALUES (v_djh, d.BRID00, d.XM0000, d.BRFB00, d.MZID00, d.MZH000, d.JFLBID, d.JFLBMC, -d.HJJE00,
                AD_GHY000, AS_GHYXM0, AD_CZYKS0, v_today, v_now, 0, d.DJH000, d.YBDJH0);
        INSERT INTO SF_FYMX00 (DJH000, XH0000, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, XMSL00, HJJE00, KDKS00,
                               KDYS00, ZXKS00, ZXYS00, CZRQ00, CZSJ00, JZJE00, ZFBL00, SFJE00, ZFJE00)
        SELECT v_djh, XH0000, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, -XMSL00, -HJJE00, KDKS00, KDYS00, ZXKS00,
               ZXYS00, v_today, v_now, -JZJE00, ZFBL00, -SFJE00, -ZFJE00
          FROM SF_FYMX00 WHERE DJH000 = d.DJH000;
        SELECT COALESCE(sum(ZFJE00), 0) INTO v_cash FROM SF_JZB000 WHERE DJH000 = d.DJH000;
        IF v_cash <> 0 THEN
            INSERT INTO SF_JZB000 (JZID00, MZID00, DJH000, ZFJE00, CZY000, CZRQ00, CZSJ00)
            VALUES (nextval('SQ_SF_JZB000_JZID00'), r.GHID00, v_djh, -v_cash, AD_GHY000, v_today, v_now);
        END IF;
        IF d.JFLBID = 1 AND d.HJJE00 - v_cash <> 0 THEN
            UPDATE SF_BRZHXX SET ZYE000 = ZYE000 + (d.HJJE00 - v_cash), KYJE00 = KYJE00 + (d.HJJE00 - v_cash)
             WHERE BRID00 = d.BRID00 AND JFLBID = 1;
        END IF;
        AD_TJDJH0 := v_djh;
    END LOOP;

    IF v_kind = '0' THEN
        UPDATE SF_BRXXB0 SET THBZ00 = '0', THRQ00 = v_today, THSJ00 = v_now, THY000 = AD_GHY000,
                             THYXM0 = AS_GHYXM0
         WHERE GHID00 = r.GHID00;
        DELETE FROM SF_HZBR00 WHERE GHID00 = r.GHID00 AND HZZT00 IN ('0', '2', '4');
        IF r.GHHBID IS NOT NULL THEN
            UPDATE SF_YSGHHB SET GHYGHS = greatest(COALESCE(GHYGHS, 0) - 1, 0) WHERE GHHBID = r.GHHBID;
        END IF;
        RETURN;
    END IF;

    -- The change: the new charge.
    IF v_fee > 0 THEN
        v_djh := nextval('SQ_SF_BRJFB0_DJH000');
        INSERT INTO SF_BRFY00 (DJH000, BRID00, XM0000, MZID00, MZH000, JFLBID, JFLBMC, HJJE00,
                               CZY000, CZYXM0, CZYKS0, CZRQ00, CZSJ00, JZDH00, CXDJH0, YBDJH0)
        VALUES (v_djh, r.BRID00, r.XM0000, r.GHID00, r.GHH000, CASE WHEN r.LBBH00 = '0' THEN 0 ELSE 1 END,
                CASE WHEN r.LBBH00 = '0' THEN '现金' ELSE '门诊预交金' END,
                v_fee, AD_GHY000, AS_GHYXM0, AD_CZYKS0, v_today, v_now, 0, 0, '0');
        v_book := 0;
        IF upper(trim(COALESCE(AS_SFSBLF, 'N'))) = 'Y' THEN
            SELECT COALESCE(SFJE00, 0) INTO v_book FROM BM_YYSFXM WHERE XMMC00 = '病历工本费' ORDER BY 1 LIMIT 1;
            v_book := least(COALESCE(v_book, 0), v_fee);
            IF v_book > 0 THEN
                INSERT INTO SF_FYMX00 (DJH000, XH0000, XMMC00, XMDJ00, XMSL00, HJJE00, KDKS00, CZRQ00, CZSJ00,
                                       SFJE00, ZFJE00)
                VALUES (v_djh, 2, '病历工本费', v_book, 1, v_book, r.GHKS00, v_today, v_now, v_book,
                        least(v_book, v_self));
            END IF;
        END IF;
        INSERT INTO SF_FYMX00 (DJH000, XH0000, XMMC00, XMDJ00, XMSL00, HJJE00, KDKS00, CZRQ00, CZSJ00, SFJE00, ZFJE00)
        VALUES (v_djh, 1, trim(AS_GHLBMC), v_fee - v_book, 1, v_fee - v_book, r.GHKS00, v_today, v_now,
                v_fee - v_book, v_self - least(v_book, v_self));
        IF r.LBBH00 = '0' THEN
            INSERT INTO SF_JZB000 (JZID00, MZID00, DJH000, ZFJE00, CZY000, CZRQ00, CZSJ00)
            VALUES (nextval('SQ_SF_JZB000_JZID00'), r.GHID00, v_djh, v_self, AD_GHY000, v_today, v_now);
        ELSE
            UPDATE SF_BRZHXX SET ZYE000 = ZYE000 - v_fee, KYJE00 = KYJE00 - v_fee
             WHERE BRID00 = r.BRID00 AND JFLBID = 1;
        END IF;
        AD_ZFDJH0 := v_djh;
    END IF;
    UPDATE SF_BRXXB0 SET GHLB00 = v_lb, GHLBMC = trim(AS_GHLBMC), GHJE00 = v_fee, ZFJE00 = v_self,
                         SFNLYD = CASE WHEN upper(trim(COALESCE(AS_SFNLYD, ''))) = 'Y' THEN 'Y' ELSE 'N' END,
                         HZLBMC = COALESCE(NULLIF(trim(AS_HZLB00), ''), HZLBMC)
     WHERE GHID00 = r.GHID00;
END
$$;
