-- The charge lines (SF_FYMX00) of a charge document, written by the routine that
-- registers the document, in its unit, so that a document's lines always come to its
-- amount and the workload and income statistics (which read lines) see every charge.
--
-- SP_SF_FYMX00_YF(AD_DJH000): the prescriptions charged on the document (YF_MZCF00
-- DJH000, CFZT00 "1"): one line each, a drug line of the prescription's drug class
-- (9999999997 "西药费" western, 9999999998 "中成药费" patent, 9999999999 "中草药费" herbal)
-- for what the patient pays himself on its lines (ZFJE00), ordered by the prescribing
-- doctor YSGZH0 of the prescription's department SSKS00 (else the registration's), for
-- the pharmacy YFBMBH.
--
-- SP_SF_FYMX00_YJ(AD_DJH000): the requests charged on the document (YJ_YW0000 SFDJH0):
-- a request's price lines (YJ_YWJJ00) one line each (the charge item, its dictionary name
-- and unit, the priced unit amount, quantity × multiple, the self-paid amount); a request
-- without price lines one line of its own amount ZJE000 under its item's name. Ordered by
-- the request's doctor KDYS00 of department KDKSBH, executed by department YJKSBH.
--
-- Both date the lines with the document (CZRQ00/CZSJ00), number them on after the
-- document's highest line, and book the whole amount to the account (JZJE00) as what
-- the patient pays himself (SFJE00, ZFJE00).
CREATE OR REPLACE FUNCTION SP_SF_FYMX00_YF(AD_DJH000 numeric) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO SF_FYMX00 (DJH000, XH0000, XMBH00, XMMC00, XMDW00, XMDJ00, XMSL00, HJJE00, KDKS00, KDYS00, ZXKS00,
                           CZRQ00, CZSJ00, JZJE00, ZFBL00, SFJE00, ZFJE00)
    SELECT AD_DJH000,
           COALESCE((SELECT max(XH0000) FROM SF_FYMX00 WHERE DJH000 = AD_DJH000), 0)
               + row_number() OVER (ORDER BY c.CFLSH0),
           CASE c.YPDLBH WHEN '2' THEN 9999999999 WHEN '1' THEN 9999999998 ELSE 9999999997 END,
           CASE c.YPDLBH WHEN '2' THEN '中草药费' WHEN '1' THEN '中成药费' ELSE '西药费' END,
           '元', m.amount, 1, m.amount, COALESCE(c.SSKS00, c.GHKS00), c.YSGZH0, c.YFBMBH,
           COALESCE(f.CZRQ00, to_char(localtimestamp, 'YYYYMMDD')),
           COALESCE(f.CZSJ00, to_char(localtimestamp, 'HH24:MI:SS')), m.amount, 1, m.amount, m.amount
      FROM YF_MZCF00 c
      JOIN LATERAL (SELECT COALESCE(sum(ZFJE00), 0) AS amount FROM YF_MZCFMX WHERE CFLSH0 = c.CFLSH0) m ON true
      LEFT JOIN SF_BRFY00 f ON f.DJH000 = AD_DJH000
     WHERE c.DJH000 = AD_DJH000 AND c.CFZT00 = '1';
END;
$$;

CREATE OR REPLACE FUNCTION SP_SF_FYMX00_YJ(AD_DJH000 numeric) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO SF_FYMX00 (DJH000, XH0000, XMBH00, XMMC00, XMDW00, XMDJ00, XMSL00, HJJE00, KDKS00, KDYS00, ZXKS00,
                           CZRQ00, CZSJ00, JZJE00, ZFBL00, SFJE00, ZFJE00)
    SELECT AD_DJH000,
           COALESCE((SELECT max(XH0000) FROM SF_FYMX00 WHERE DJH000 = AD_DJH000), 0)
               + row_number() OVER (ORDER BY l.YJDJH0, l.ord),
           l.XMBH00, l.XMMC00, l.XMDW00, l.XMDJ00, l.XMSL00, l.HJJE00, l.KDKSBH, l.KDYS00, l.YJKSBH,
           COALESCE(f.CZRQ00, to_char(localtimestamp, 'YYYYMMDD')),
           COALESCE(f.CZSJ00, to_char(localtimestamp, 'HH24:MI:SS')), l.HJJE00, 1, l.HJJE00, l.HJJE00
      FROM (SELECT r.YJDJH0, j.ID0000 AS ord, j.SFXMID AS XMBH00, s.XMMC00, s.DW0000 AS XMDW00,
                   COALESCE(j.JJJE00, 0) AS XMDJ00, COALESCE(j.SL0000, 1) * COALESCE(j.SFCS00, 1) AS XMSL00,
                   COALESCE(j.ZFJE00, 0) AS HJJE00, r.KDKSBH, r.KDYS00, r.YJKSBH
              FROM YJ_YW0000 r
              JOIN YJ_YWJJ00 j ON j.YJDJH0 = r.YJDJH0
              LEFT JOIN BM_YYSFXM s ON s.SFXMID = j.SFXMID
             WHERE r.SFDJH0 = AD_DJH000
            UNION ALL
            SELECT r.YJDJH0, 0, NULL, r.ZLXMJC, r.DW0000, COALESCE(r.ZJE000, 0) / NULLIF(r.SL0000, 0), r.SL0000,
                   COALESCE(r.ZJE000, 0), r.KDKSBH, r.KDYS00, r.YJKSBH
              FROM YJ_YW0000 r
             WHERE r.SFDJH0 = AD_DJH000
               AND NOT EXISTS (SELECT 1 FROM YJ_YWJJ00 j WHERE j.YJDJH0 = r.YJDJH0)) l
      LEFT JOIN SF_BRFY00 f ON f.DJH000 = AD_DJH000;
END;
$$;
