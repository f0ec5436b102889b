-- YS: a patient's inpatient stays as the doctor looks them up ("病人住院信息查询").

-- VW_YS_BRZYJL: one row per stay of a patient (BRID00): the stay ZYID00 with its number
-- ZYH000, the name XM0000 and sex XB0000, admitted RYRQ00 and discharged CYRQ00
-- ("YYYYMMDD", empty while in hospital), the responsible doctor's name YSXM00 and the
-- admitting department's name KSMC00.
CREATE VIEW VW_YS_BRZYJL AS
SELECT s.ZYID00, s.BRID00, s.ZYH000, COALESCE(s.XM0000, b.BRXM00)::varchar AS XM0000, b.BRXB00::varchar AS XB0000,
       s.RYRQ00, s.CYRQ00, y.ZWXM00::varchar AS YSXM00, d.BMMC00::varchar AS KSMC00
  FROM ZY_BRXXB0 s
  LEFT JOIN BM_BRXXB0 b ON b.BRID00 = s.BRID00
  LEFT JOIN BM_YGBM00 y ON y.YGBH00 = s.ZYYS00
  LEFT JOIN BM_BMBM00 d ON d.BMBH00 = s.RYKS00;

-- VW_YS_ZYJCMX: the exams of a stay (inpatient requests, MZZYBZ "1", of exam items LBBH00
-- "3", quantity above 0, not reversed): the stay ZYID00, the request YJDJH0, ordered
-- KDRQ00, the item ZLXMJC, quantity SL0000, the ordering doctor KDYSXM, the state's name
-- ZTMC00 and the report state BGZT00 ("1" reported); the addresses of its report WZURL0
-- (the image-text report) and its images YXURL0, those of the hospital's exam system
-- (system parameters YS_PACSTWBGWZ and YS_PACSTXLLWZ) with the request's number, for a
-- reported request only.
CREATE VIEW VW_YS_ZYJCMX AS
SELECT a.ZYGHID AS ZYID00, a.YJDJH0, a.KDRQ00, a.ZLXMJC, a.SL0000, a.KDYSXM,
       (CASE a.XMZT00 WHEN '0' THEN '申请' WHEN '1' THEN '已估价' WHEN '2' THEN '已收费' WHEN '3' THEN '已执行'
                      WHEN '4' THEN '已报告' WHEN '5' THEN '疑退' WHEN '6' THEN '已冲销' WHEN '7' THEN '已退费'
                      ELSE a.XMZT00 END)::varchar AS ZTMC00,
       (CASE WHEN a.XMZT00 = '4' THEN '1' ELSE '0' END)::varchar AS BGZT00,
       (CASE WHEN a.XMZT00 = '4' THEN (SELECT min(p.VALUE0) FROM XT_XTCS00 p WHERE p.NAME00 = 'YS_PACSTWBGWZ') || a.YJDJH0
        END)::varchar AS WZURL0,
       (CASE WHEN a.XMZT00 = '4' THEN (SELECT min(p.VALUE0) FROM XT_XTCS00 p WHERE p.NAME00 = 'YS_PACSTXLLWZ') || a.YJDJH0
        END)::varchar AS YXURL0
  FROM YJ_YW0000 a
  JOIN BM_ZLZD00 z ON z.ZLXMID = a.ZLXMID AND z.LBBH00 = '3'
 WHERE a.MZZYBZ = '1' AND a.SL0000 > 0
   AND NOT EXISTS (SELECT 1 FROM YJ_YW0000 r WHERE r.CXDJH0 = a.YJDJH0);
