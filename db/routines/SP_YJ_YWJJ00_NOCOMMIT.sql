-- SP_YJ_YWJJ00_NOCOMMIT(PYJDJH0, PCXJJ00): prices the request PYJDJH0 from the charge
-- links of its item and of its detail items (XT_ZLSFGX, outpatient or both), leaving the
-- commit to the caller. PCXJJ00 0 prices a request that has no price lines yet (one that
-- has some is left as it is); 1 prices it again: every line of the request is replaced.
--
-- A derived request (DCBZ00 "1") keeps its own item as its one detail row: that row is no
-- charge of its own, so pricing it again never charges the item twice.
--
-- Each link gives one line of YJ_YWJJ00: the charge item, the request's group YJFZH0,
-- MXID00 0 for the item's own links or the detail line's ID0000, the quantity (the
-- request's quantity times the link's), the link's multiple SFCS00, the dictionary price
-- as the priced unit amount JJJE00 (left empty when the dictionary has no price: the
-- doctor prices it by hand), the limits SFXX00/SFSX00, the insurance flag, the fixed flag
-- GDBZ00, FJFYBZ "N", the national code and class of the link (else of the charge item),
-- and the self-paid share ZFJE00 = amount × quantity × multiple. The request's total
-- ZJE000 becomes the sum of those shares. The state is left as it is: pricing at the
-- doctor's desk does not make a request "priced" ("1"), the pricing windows' save does.
--
-- Refusals: no such request; a request that is charged, executed, reported, void or
-- refunded (only "0", "1" and "5" are priced).
CREATE OR REPLACE FUNCTION SP_YJ_YWJJ00_NOCOMMIT(PYJDJH0 text, PCXJJ00 numeric) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    v_no text := trim(PYJDJH0);
    v_req YJ_YW0000%ROWTYPE;
    v_mz char(1);
BEGIN
    SELECT * INTO v_req FROM YJ_YW0000 WHERE YJDJH0 = v_no FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION '找不到单据号为"%"的诊疗申请单', COALESCE(v_no, '');
    END IF;
    IF COALESCE(v_req.XMZT00, '0') NOT IN ('0', '1', '5') THEN
        RAISE EXCEPTION '单据号为"%"的诊疗申请单已经收过费或作废，不能计价', v_no;
    END IF;
    -- Two tests, not one: a query that saw the flag's value would be planned again at every
    -- call (for 1 its plan is "false", cheaper than the one the server would keep).
    IF COALESCE(PCXJJ00, 0) = 0 THEN
        IF EXISTS (SELECT 1 FROM YJ_YWJJ00 WHERE YJDJH0 = v_no) THEN
            RETURN;
        END IF;
    END IF;
    DELETE FROM YJ_YWJJ00 WHERE YJDJH0 = v_no;
    v_mz := CASE WHEN COALESCE(v_req.MZZYBZ, '0') = '1' THEN '1' ELSE '0' END;
    INSERT INTO YJ_YWJJ00 (YJDJH0, YJFZH0, SFXMID, MXID00, SL0000, SFCS00, JJJE00, SFXX00, SFSX00, GFJE00,
                           ZFJE00, JZJE00, YBBZ00, GDBZ00, FJFYBZ, GJBM00, SFLB00)
    SELECT v_no, v_req.YJFZH0, l.SFXMID, l.MXID00, l.SL0000, l.SFCS00, l.JJJE00, s.SFXX00, s.SFSX00, 0,
           COALESCE(round(l.JJJE00 * l.SL0000 * l.SFCS00, 2), 0), 0, COALESCE(s.YBBZ00, 'N'), l.GDBZ00, 'N',
           COALESCE(l.GJBM00, s.GJBM00), COALESCE(l.SFLB00, s.JSXM00, '0')
      FROM (SELECT g.SFXMID, 0::numeric AS MXID00, COALESCE(v_req.SL0000, 1) * COALESCE(g.SL0000, 1) AS SL0000,
                   COALESCE(g.SFCS00, 1) AS SFCS00, COALESCE(g.GDBZ00, 'Y') AS GDBZ00, g.GJBM00, g.SFLB00,
                   NULLIF((SELECT p.SFJE00 FROM BM_YYSFXM p WHERE p.SFXMID = g.SFXMID), 0) AS JJJE00, 0 AS ord,
                   g.SFXMID AS ord2
              FROM XT_ZLSFGX g
             WHERE g.ZLXMID = v_req.ZLXMID AND g.MZZYBZ IN (v_mz, '2')
            UNION ALL
            SELECT g.SFXMID, m.ID0000, COALESCE(v_req.SL0000, 1) * COALESCE(g.SL0000, 1),
                   COALESCE(g.SFCS00, 1), COALESCE(g.GDBZ00, 'Y'), g.GJBM00, g.SFLB00,
                   NULLIF((SELECT p.SFJE00 FROM BM_YYSFXM p WHERE p.SFXMID = g.SFXMID), 0), 1, m.ID0000
              FROM YJ_YWMX00 m
              JOIN XT_ZLSFGX g ON g.ZLXMID = m.ZLXMID AND g.MZZYBZ IN (v_mz, '2')
             WHERE m.YJDJH0 = v_no
               AND NOT (COALESCE(v_req.DCBZ00, '0') = '1' AND m.ZLXMID = v_req.ZLXMID)) l
      JOIN BM_YYSFXM s ON s.SFXMID = l.SFXMID
     ORDER BY l.ord, l.ord2, l.SFXMID;
    UPDATE YJ_YW0000
       SET ZJE000 = (SELECT COALESCE(sum(ZFJE00), 0) FROM YJ_YWJJ00 WHERE YJDJH0 = v_no)
     WHERE YJDJH0 = v_no;
END;
$$;
