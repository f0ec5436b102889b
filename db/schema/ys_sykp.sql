-- The infusion cards' view of the executing departments; it reads the prescription lines,
-- so it follows ys_cfxx.sql.

-- VW_YJ_SYKP00: the drug groups behind the executing department's infusion cards: for each
-- request derived from an outpatient prescription (YZCFID, DCBZ00 "1" by the usage, "2" by
-- the skin-test class), every drug line of that prescription whose usage (or class) the
-- derivation rules (MZ_DCXMGZ) link to the request's item. ZB0000 is the prescription
-- number, "-" and the line's group ("0" without one); DXSYSL the uses a day of the line's
-- frequency (1 when unknown); QSSJ00 the request's ordering time "YYYY-MM-DDHH24:MI:SS"
-- (the hour at characters 11-12, as the cards read it);
-- GHH000 and XM0000 the registration number and the patient's name.
CREATE VIEW VW_YJ_SYKP00 AS
SELECT a.YJDJH0, a.YJKSBH, trim(b.CFLSH0) || '-' || COALESCE(NULLIF(trim(b.ZB0000), ''), '0') ZB0000,
       COALESCE(NULLIF(p.ZQCS00, 0), 1) DXSYSL, trim(a.ZYHGHH) GHH000, a.BRXM00 XM0000, a.KDRQ00,
       substr(a.KDRQ00, 1, 4) || '-' || substr(a.KDRQ00, 5, 2) || '-' || substr(a.KDRQ00, 7, 2) ||
           COALESCE(a.KDSJ00, '00:00:00') QSSJ00
  FROM YJ_YW0000 a
  JOIN YS_CFMX00 b ON trim(b.CFLSH0) = trim(a.YZCFID)
  LEFT JOIN BM_PC0000 p ON p.PCID00 = b.PCID00
 WHERE a.DCBZ00 IN ('1', '2') AND COALESCE(a.MZZYBZ, '0') = '0'
   AND EXISTS (SELECT 1 FROM MZ_DCXMGZ g
                WHERE g.DCXMID = a.ZLXMID
                  AND trim(g.LYXMID) = trim(CASE WHEN a.DCBZ00 = '1' THEN COALESCE(b.YFID00, b.ZJYFID) ELSE b.PSLBID END));
