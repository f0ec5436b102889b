-- YS: the doctor's confirmation of a refund. Before the charging desk refunds a charged
-- request, a doctor of the requesting department confirms it: QRYSBH the confirming
-- doctor's staff number, QRRQ00 the day "YYYYMMDD".
ALTER TABLE YJ_YW0000 ADD COLUMN IF NOT EXISTS QRYSBH numeric(8);
ALTER TABLE YJ_YW0000 ADD COLUMN IF NOT EXISTS QRRQ00 char(8);

-- The outpatient requests that wait for that confirmation: a cancellation (a row naming in
-- CXDJH0 the request it reverses, with a negative quantity, still "0"/"1" until the desk
-- refunds it) of a request that was charged (its SFDJH0 set), and a charged request
-- returned as doubtful ("5"). TFJE00 what the row would refund, YSJE00 what was charged
-- for the request it refunds. A request never charged has nothing to refund and is not
-- listed. QRYSXM the confirming doctor's name.
CREATE OR REPLACE VIEW VW_YS_YW0000_TFQR AS
SELECT r.BRID00, r.YJDJH0, r.YJFZH0, r.ZYHGHH, r.BRXM00, r.YEXM00, r.ZLXMJC, r.XB0000, r.XMZT00, r.CSRQ00,
       r.LRXM00, r.KDSJ00, r.ZJE000, r.MZZYBZ, r.KDYSXM, k.BMMC00 AS KDKSMC, r.KDKSBH, r.KDRQ00, r.JZBZ00,
       r.BWMC00, r.BZ0000, r.ZDMC00, r.SL0000, r.ZXSL00, r.CXDJH0, r.ZXR000, r.QRYSBH, y.ZWXM00 AS QRYSXM, r.QRRQ00,
       CASE WHEN r.CXDJH0 IS NULL THEN COALESCE(r.ZJE000, 0) ELSE -COALESCE(r.ZJE000, 0) END AS TFJE00,
       COALESCE(p.ZJE000, r.ZJE000, 0) AS YSJE00
  FROM YJ_YW0000 r
  LEFT JOIN YJ_YW0000 p ON p.YJDJH0 = r.CXDJH0
  LEFT JOIN BM_BMBM00 k ON k.BMBH00 = r.KDKSBH
  LEFT JOIN BM_YGBM00 y ON y.YGBH00 = r.QRYSBH
 WHERE COALESCE(r.MZZYBZ, '0') = '0'
   AND ((r.CXDJH0 IS NOT NULL AND r.SL0000 < 0 AND r.XMZT00 IN ('0', '1') AND p.BRID00 = r.BRID00
         AND COALESCE(p.SFDJH0, 0) > 0)
     OR (r.CXDJH0 IS NULL AND r.XMZT00 = '5' AND COALESCE(r.SFDJH0, 0) > 0));
