-- The orders of a visit as the composed outpatient record prints them (the encounter
-- window's record text and the history windows' record text).

-- VW_YS_CFMXDY: prescription lines for printing, one row per line of the pharmacy's copy
-- (YF_MZCF00/YF_MZCFMX, which every save of a prescription rebuilds): the visit GHID00 and
-- GHH000, the prescription CFLSH0 (trimmed) and BCCFH0, the prescription a row supplements
-- or reverses (NULL for an ordinary one); a supplement's lines are listed under the number
-- of the prescription they supplement, so that a print sums a prescription's lines over its
-- supplements; YPDLBH the drug class ("0" western, "1" patent,
-- "2" herbal), YSXM00 the prescribing doctor, ZYTS00 the doses of a herbal prescription;
-- the line: ZB0000 its group, YPMCGG the drug and its strength, XYYF00 the usage (dose,
-- route and frequency), YPZSL0 the total with its unit as text, YPZSL1 the total as a
-- number and CFDW00 its unit, ZJYFMC the decoction method, XMYFMC the herb's own usage,
-- PCMC00 the frequency, CSL000 the dose with its unit, BZ0000 the remark. Numbers are
-- written without trailing zeros.
CREATE VIEW VW_YS_CFMXDY AS
SELECT c.GHID00, c.GHH000, COALESCE(NULLIF(rtrim(c.BCCFH0), ''), rtrim(c.CFLSH0))::varchar AS CFLSH0,
       NULLIF(rtrim(c.BCCFH0), '')::varchar AS BCCFH0,
       c.YPDLBH, c.YSXM00, c.ZYTS00,
       m.ZB0000::varchar AS ZB0000,
       (rtrim(m.YPMC00) || COALESCE(' ' || NULLIF(trim(m.YPGG00), ''), ''))::varchar AS YPMCGG,
       trim(concat_ws(' ',
                      NULLIF(COALESCE(trim_scale(m.CSL000)::text, '') || COALESCE(trim(m.JLDW00), ''), ''),
                      NULLIF(trim(m.YPYFMC), ''), NULLIF(trim(m.PCMC00), '')))::varchar AS XYYF00,
       (trim_scale(m.YPZSL0)::text || COALESCE(trim(m.CFDW00), ''))::varchar AS YPZSL0,
       m.YPZSL0 AS YPZSL1, trim(m.CFDW00)::varchar AS CFDW00,
       trim(m.ZJYFMC)::varchar AS ZJYFMC, trim(m.XMYFMC)::varchar AS XMYFMC,
       trim(m.PCMC00)::varchar AS PCMC00,
       (COALESCE(trim_scale(m.CSL000)::text, '') || COALESCE(trim(m.JLDW00), ''))::varchar AS CSL000,
       m.BZ0000
  FROM YF_MZCF00 c
  JOIN YF_MZCFMX m ON m.CFLSH0 = c.CFLSH0;

-- VW_YS_YJYWDY: the outpatient requests of a visit for printing, one row per request
-- (YJ_YW0000, MZZYBZ "0"): the visit GHID00 and GHH000, YJDJH0 the request, ZLXMJC the
-- item, SL0000 its quantity (without trailing zeros), BZ0000 the remark, BWMC00 the body
-- part, KDYSXM the ordering doctor; LBBH00 the item's category (BM_ZLZD00) and LBMC00 its
-- name: the entry of the general dictionary's list "诊疗项目类别" with that code, else
-- 检查 for "3", 检验 for "4" and 治疗 for the other categories. A cancelled (冲销) request
-- is not the visit's any more: neither it nor its reversal (a row of negative quantity
-- whose CXDJH0 names it) is listed. The replacement copy made after a cancellation names
-- the cancelled request in CXDJH0 too, but with a positive quantity: it is a live request
-- of the visit and is listed until it is cancelled in its turn.
CREATE VIEW VW_YS_YJYWDY AS
SELECT y.ZYGHID AS GHID00, y.ZYHGHH AS GHH000, y.YJDJH0, y.ZLXMJC,
       trim_scale(y.SL0000)::varchar AS SL0000, y.BZ0000, y.BWMC00, y.KDYSXM,
       COALESCE(z.LBBH00, '')::varchar AS LBBH00,
       COALESCE((SELECT d.MC0000 FROM BM_TYZD00 d
                  WHERE d.ZDMC00 = '诊疗项目类别' AND d.BH0000 = z.LBBH00 AND COALESCE(d.YXBZ00, '1') = '1'
                  ORDER BY d.XSXH00 LIMIT 1),
                CASE z.LBBH00 WHEN '3' THEN '检查' WHEN '4' THEN '检验' ELSE '治疗' END)::varchar AS LBMC00
  FROM YJ_YW0000 y
  LEFT JOIN BM_ZLZD00 z ON z.ZLXMID = y.ZLXMID
 WHERE y.MZZYBZ = '0'
   AND NOT COALESCE(y.SL0000, 0) < 0
   AND NOT EXISTS (SELECT 1 FROM YJ_YW0000 r WHERE r.CXDJH0 = y.YJDJH0 AND r.SL0000 < 0);

-- VW_YS_ZLXXDY: the doctors who sign a visit's record text: one row per visit (GHID00,
-- GHH000) and doctor YSXM00 that wrote a prescription or a request for it, or wrote its
-- record (YS_BRBQB0.JZYSXM), so that a record without orders is still signed.
CREATE VIEW VW_YS_ZLXXDY AS
SELECT GHID00, GHH000, YSXM00::varchar AS YSXM00 FROM VW_YS_CFMXDY
UNION
SELECT GHID00, GHH000, KDYSXM::varchar FROM VW_YS_YJYWDY
UNION
SELECT GHID00, GHH000, rtrim(JZYSXM)::varchar FROM YS_BRBQB0 WHERE rtrim(JZYSXM) <> '';
