-- YS: the visit summary (the orders of a visit), over the pharmacy's prescriptions and
-- the requests.

-- VW_YS_CFZL00: one row per order of a visit (GHID00, GHH000; ZYHGHH the same number):
-- a prescription (CFBZ00 "1": its pharmacy copy, CFLSH0 the prescription number, CFLB00
-- the drug class "0" western, "1" patent, "2" herbal) or a request (CFBZ00 "2": CFLSH0 the
-- request number, CFLB00 "4" a lab request (it names a specimen), "6" the others). CFMC00
-- the name, SL0000 the quantity as text (doses followed by "剂" for herbal prescriptions),
-- CFZJE0 the amount; ZT0000 the state code (the pharmacy state CFZT00 of a prescription,
-- "0" not charged; the request state XMZT00, "0" requested, "1" priced) and CFZT00 its
-- name; CXCFH0 the order that reverses this one (empty when none); KDYS00/KDYSXM,
-- KDKSMC the ordering doctor and department, ZXKSMC the executing department or
-- pharmacy; TSBZMC the insurance special disease; KDRQ00 and KDRQSJ when ordered, KDJGTS the days since; DJH000 the charge
-- document; YJFZH0 the specimen group; ICKH00 the patient's valid card; lryxm0 who
-- entered it; BZ0000 the remark.
CREATE VIEW VW_YS_CFZL00 AS
SELECT a.GHID00, a.GHH000, a.GHH000 AS ZYHGHH, a.BRID00, a.CFLSH0::varchar AS CFLSH0, '1'::varchar AS CFBZ00,
       a.YPDLBH::varchar AS CFLB00,
       (CASE a.YPDLBH WHEN '0' THEN '西药' WHEN '1' THEN '成药' WHEN '2' THEN '中药' ELSE '药品' END)::varchar AS CFLBMC,
       (CASE WHEN COALESCE(a.CFXZ00, '0') <> '0' THEN '毒麻处方'
             WHEN a.YPDLBH = '2' THEN '中药处方' WHEN a.YPDLBH = '1' THEN '成药处方' ELSE '西药处方' END)::varchar AS CFMC00,
       (CASE WHEN a.YPDLBH = '2' THEN COALESCE(a.ZYTS00, 1)::text || '剂' ELSE '1' END)::varchar AS SL0000,
       a.CFZJE0,
       a.CFZT00::varchar AS ZT0000,
       (CASE a.CFZT00 WHEN '0' THEN '未收费' WHEN '1' THEN '已收费' WHEN '2' THEN '已发药' WHEN '3' THEN '已作废'
                      WHEN '4' THEN '未审核' WHEN '5' THEN '已退药' WHEN '6' THEN '已退费' ELSE '未知' END)::varchar AS CFZT00,
       (SELECT min(r.CFLSH0) FROM YF_MZCF00 r WHERE r.BCCFH0 = a.CFLSH0)::varchar AS CXCFH0,
       a.YSGZH0 AS KDYS00, a.YSXM00::varchar AS KDYSXM, k.BMMC00 AS KDKSMC, p.BMMC00 AS ZXKSMC,
       a.SRRQ00::varchar AS KDRQ00, (a.SRRQ00 || ' ' || COALESCE(a.SRSJ00, ''))::varchar AS KDRQSJ,
       (CASE WHEN a.SRRQ00 ~ '^[0-9]{8}$' AND SF_YS_BRNL00(a.SRRQ00) <> ''
             THEN current_date - to_date(a.SRRQ00, 'YYYYMMDD') END) AS KDJGTS,
       a.DJH000, NULL::numeric AS YJFZH0, c.ICKH00, a.YSXM00::varchar AS lryxm0, a.BZ0000::varchar AS BZ0000,
       (SELECT min(t.MC0000) FROM BM_TSBZB0 t WHERE t.BH0000 = a.TSBZBH)::varchar AS TSBZMC
  FROM YF_MZCF00 a
  LEFT JOIN BM_BMBM00 k ON k.BMBH00 = a.GHKS00
  LEFT JOIN BM_BMBM00 p ON p.BMBH00 = a.YFBMBH
  LEFT JOIN LATERAL (SELECT i.ICKH00 FROM IC_YHXX00 i WHERE i.BRID00 = a.BRID00 AND i.ZT0000 = '1'
                      ORDER BY i.ICKH00 LIMIT 1) c ON true
UNION ALL
SELECT y.ZYGHID, y.ZYHGHH, y.ZYHGHH, y.BRID00, y.YJDJH0::varchar, '2',
       (CASE WHEN NULLIF(trim(y.BBID00), '') IS NOT NULL THEN '4' ELSE '6' END),
       (CASE WHEN NULLIF(trim(y.BBID00), '') IS NOT NULL THEN '检验' ELSE '诊疗' END),
       y.ZLXMJC::varchar, COALESCE(y.SL0000, 0)::text, y.ZJE000,
       y.XMZT00::varchar,
       (CASE y.XMZT00 WHEN '0' THEN '已申请' WHEN '1' THEN '已划价' WHEN '2' THEN '已收费' WHEN '3' THEN '已执行'
                      WHEN '4' THEN '已报告' WHEN '5' THEN '已退回' ELSE '未知' END),
       (SELECT min(r.YJDJH0) FROM YJ_YW0000 r WHERE r.CXDJH0 = y.YJDJH0)::varchar,
       y.KDYS00, y.KDYSXM::varchar, k.BMMC00, e.BMMC00,
       y.KDRQ00::varchar, (y.KDRQ00 || ' ' || COALESCE(y.KDSJ00, ''))::varchar,
       (CASE WHEN y.KDRQ00 ~ '^[0-9]{8}$' AND SF_YS_BRNL00(y.KDRQ00) <> ''
             THEN current_date - to_date(y.KDRQ00, 'YYYYMMDD') END),
       y.SFDJH0, y.YJFZH0, c.ICKH00, y.LRXM00::varchar, y.BZ0000::varchar, y.MC0000::varchar
  FROM YJ_YW0000 y
  LEFT JOIN BM_BMBM00 k ON k.BMBH00 = y.KDKSBH
  LEFT JOIN BM_BMBM00 e ON e.BMBH00 = y.YJKSBH
  LEFT JOIN LATERAL (SELECT i.ICKH00 FROM IC_YHXX00 i WHERE i.BRID00 = y.BRID00 AND i.ZT0000 = '1'
                      ORDER BY i.ICKH00 LIMIT 1) c ON true
 WHERE y.MZZYBZ = '0';

-- VW_YS_BSCFZL: the orders of a patient over all his visits, as the one-patient history
-- lists them: every column of VW_YS_CFZL00 (read by BRID00, and by GHH000 for one visit)
-- and RLRY00, who entered the order.
CREATE VIEW VW_YS_BSCFZL AS
SELECT a.*, a.lryxm0 AS RLRY00
  FROM VW_YS_CFZL00 a;

-- VW_YS_ZLXMSTRUCTURE: the class structure of the requestable items, as the result query
-- chooses by it: one row per item (ZLXMID) with its first-level class, the item category
-- (YJBH00 LBBH00: "3" 检查, "4" 检验, "5" 治疗, others 其他), and, for an exam item
-- with a category, its second-level class (EJBH00 the exam category JCLBID, EJBHMC its
-- name). SFXS00 "Y" for items that may be requested; BZ0000 orders the classes.
CREATE VIEW VW_YS_ZLXMSTRUCTURE AS
SELECT z.ZLXMID, trim(z.LBBH00)::varchar AS YJBH00,
       (CASE trim(z.LBBH00) WHEN '3' THEN '检查' WHEN '4' THEN '检验' WHEN '5' THEN '治疗' ELSE '其他' END)::varchar
           AS YJBHMC,
       (CASE WHEN COALESCE(z.JCLBID, 0) > 0 THEN z.JCLBID::varchar END) AS EJBH00,
       l.JCLBMC::varchar AS EJBHMC,
       (COALESCE(trim(z.LBBH00), '9') || lpad(COALESCE(z.JCLBID, 0)::text, 8, '0'))::varchar AS BZ0000,
       (CASE WHEN COALESCE(z.SFYXSQ, 'Y') = 'Y' THEN 'Y' ELSE 'N' END)::varchar AS SFXS00
  FROM BM_ZLZD00 z
  LEFT JOIN BM_JCLB00 l ON l.JCLBID = z.JCLBID
 WHERE COALESCE(z.LBBZ00, '1') = '1';

-- vw_YS_JSCFBL: the prescription record search: one row per prescription and main
-- diagnosis of its visit: the header of YS_CFXXB0 (CFLSH0, GHH000, YPDLBH, CFXZ00, ZYTS00,
-- SRRQ00, SRSJ00, YSGZH0), the doctor's name ZWXM00, the department BMMC00 (SSKS00), the
-- visit's main western diagnosis (ZZDBZ0 "3") JBMC00 named through XT_ICD900 (its own
-- name when it has no code) with the onset date FBRQ00 of the visit's record, and the
-- patient BRID00, BRBLH0, BRXM00. A visit without a main diagnosis gives one row with
-- JBMC00 empty.
CREATE VIEW vw_YS_JSCFBL AS
SELECT p.BRBLH0, c.BRXM00, c.BRID00, c.CFLSH0, c.GHH000, c.YPDLBH, c.CFXZ00, c.ZYTS00, c.SRRQ00, c.SRSJ00,
       c.YSGZH0, e.ZWXM00, b.BMMC00, COALESCE(i.JBMC00, z.ZDMC00)::varchar AS JBMC00, r.FBRQ00
  FROM YS_CFXXB0 c
  LEFT JOIN BM_YGBM00 e ON e.YGBH00 = c.YSGZH0
  LEFT JOIN BM_BMBM00 b ON b.BMBH00 = c.SSKS00
  LEFT JOIN BM_BRXXB0 p ON p.BRID00 = c.BRID00
  LEFT JOIN YS_BRZDXX z ON z.GHID00 = c.GHID00 AND z.ZZDBZ0 = '3'
  LEFT JOIN XT_ICD900 i ON i.ICD900 = z.ICD900
  LEFT JOIN LATERAL (SELECT q.FBRQ00 FROM YS_BRBQB0 q WHERE q.GHID00 = c.GHID00 ORDER BY q.BRBQID LIMIT 1) r ON true;

-- vw_yj_yw0000_YBG: the reported requests (XMZT00 "4") with what the result list of
-- "检查结果报告查看" shows: the visit (ZYGHID, ZYHGHH, MZZYBZ), the patient (BRID00,
-- BRXM00, XB0000, CSRQ00, NL0000 the age), the item ZLXMJC, the ordering doctor and
-- department (KDYSXM, KDKSMC), when ordered (KDRQ00, KDSJ00), BWMC00, ZDMC00, BZ0000,
-- JZBZ00, the reporting doctor BGYSXM and date JGBGRQ; YEXM00, CH0000 and KDBQMC (the
-- inpatient's baby, bed and ward) are empty for outpatients.
CREATE VIEW vw_yj_yw0000_YBG AS
SELECT y.BRID00, y.YJDJH0, y.YJFZH0, y.ZYGHID, y.ZYHGHH, y.BRXM00, y.YEXM00, y.ZLXMJC, y.XB0000,
       SF_YS_BRNL00(y.CSRQ00) AS NL0000, y.LRXM00, y.KDSJ00, y.KDYSXM, k.BMMC00 AS KDKSMC, y.KDRQ00, y.JZBZ00,
       y.BWMC00, y.BZ0000, y.ZDMC00, y.MZZYBZ, y.BGYSXM, y.JGBGRQ, y.CSRQ00, NULL::varchar AS CH0000,
       NULL::varchar AS KDBQMC
  FROM YJ_YW0000 y
  LEFT JOIN BM_BMBM00 k ON k.BMBH00 = y.KDKSBH
 WHERE y.XMZT00 = '4';

-- VW_YS_BSCFMX: the lines of a prescription as the summary shows them under it: CFLSH0
-- the prescription number (without its padding), CFID00 the line, ZB0000 the group,
-- YPMCGG the drug with its strength, XYYF00 the usage's name, YPZSL0 the total with its
-- unit, XMYFMC the preparation note, BZ0000 the instruction.
CREATE VIEW VW_YS_BSCFMX AS
SELECT rtrim(m.CFLSH0)::varchar AS CFLSH0, m.CFID00, rtrim(m.ZB0000)::varchar AS ZB0000,
       (rtrim(m.YPMC00) || COALESCE('[' || NULLIF(rtrim(m.YPGG00), '') || ']', ''))::varchar AS YPMCGG,
       f.YPYFMC::varchar AS XYYF00,
       (trim(to_char(m.YPZSL0, 'FM999999990.###'), '.') || COALESCE(rtrim(m.CFDW00), ''))::varchar AS YPZSL0,
       m.XMYFMC::varchar AS XMYFMC, m.YYZF00::varchar AS BZ0000
  FROM YS_CFMX00 m
  LEFT JOIN BM_YPYF00 f ON f.YFID00 = m.YFID00;
-- Every reader of the view asks for one prescription by the number it shows (the visit's
-- summary, the history, the prescription query): without an index on that trimmed number
-- each such read scans every prescription line of the hospital.
CREATE INDEX IF NOT EXISTS YS_CFMX00_RTRIM_CFLSH0 ON YS_CFMX00 (rtrim(CFLSH0));

-- VW_YS_BSZLMX: the items of a request as the summary shows them under it: CFLSH0 the
-- request number, XH0000 the order, YPMCGG the item's name, YPZSL0 the quantity, BZ0000
-- the remark; ZB0000, XYYF00 and XMYFMC are empty for requests (the history shows both
-- kinds of lines in one grid). A request with detail items (YJ_YWMX00) shows those, one
-- without them its own item.
CREATE VIEW VW_YS_BSZLMX AS
SELECT d.YJDJH0::varchar AS CFLSH0, d.ID0000 AS XH0000, d.XMMC00::varchar AS YPMCGG,
       trim(to_char(COALESCE(d.SL0000, d.ZXSL00), 'FM999999990.##'), '.')::varchar AS YPZSL0, d.BZ0000::varchar AS BZ0000,
       NULL::varchar AS ZB0000, NULL::varchar AS XYYF00, NULL::varchar AS XMYFMC
  FROM YJ_YWMX00 d
UNION ALL
SELECT y.YJDJH0::varchar, 0, y.ZLXMJC::varchar, trim(to_char(COALESCE(y.SL0000, 0), 'FM999999990.##'), '.')::varchar,
       y.BZ0000::varchar, NULL::varchar, NULL::varchar, NULL::varchar
  FROM YJ_YW0000 y
 WHERE NOT EXISTS (SELECT 1 FROM YJ_YWMX00 d WHERE d.YJDJH0 = y.YJDJH0);
