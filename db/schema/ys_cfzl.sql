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
-- pharmacy; KDRQ00 and KDRQSJ when ordered, KDJGTS the days since; DJH000 the charge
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
       a.DJH000, NULL::numeric AS YJFZH0, c.ICKH00, a.YSXM00::varchar AS lryxm0, a.BZ0000::varchar AS BZ0000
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
       y.SFDJH0, y.YJFZH0, c.ICKH00, y.LRXM00::varchar, y.BZ0000::varchar
  FROM YJ_YW0000 y
  LEFT JOIN BM_BMBM00 k ON k.BMBH00 = y.KDKSBH
  LEFT JOIN BM_BMBM00 e ON e.BMBH00 = y.YJKSBH
  LEFT JOIN LATERAL (SELECT i.ICKH00 FROM IC_YHXX00 i WHERE i.BRID00 = y.BRID00 AND i.ZT0000 = '1'
                      ORDER BY i.ICKH00 LIMIT 1) c ON true
 WHERE y.MZZYBZ = '0';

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

-- VW_YS_BSZLMX: the items of a request as the summary shows them under it: CFLSH0 the
-- request number, XH0000 the order, YPMCGG the item's name, YPZSL0 the quantity, BZ0000
-- the remark. A request with detail items (YJ_YWMX00) shows those, one without them its
-- own item.
CREATE VIEW VW_YS_BSZLMX AS
SELECT d.YJDJH0::varchar AS CFLSH0, d.ID0000 AS XH0000, d.XMMC00::varchar AS YPMCGG,
       trim(to_char(COALESCE(d.SL0000, d.ZXSL00), 'FM999999990.##'), '.')::varchar AS YPZSL0, d.BZ0000::varchar AS BZ0000
  FROM YJ_YWMX00 d
UNION ALL
SELECT y.YJDJH0::varchar, 0, y.ZLXMJC::varchar, trim(to_char(COALESCE(y.SL0000, 0), 'FM999999990.##'), '.')::varchar,
       y.BZ0000::varchar
  FROM YJ_YW0000 y
 WHERE NOT EXISTS (SELECT 1 FROM YJ_YWMX00 d WHERE d.YJDJH0 = y.YJDJH0);
