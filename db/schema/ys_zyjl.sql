-- YS: a patient's inpatient stays as the outpatient doctor looks them up ("病人住院信息查询").

-- VW_YS_BRZYJL: one row per stay of a patient (ZY_BRXXB0): ZYID00, BRID00, ZYH000 the
-- admission number, XM0000 the name and XB0000 the sex, RYRQ00 and CYRQ00 admitted and
-- discharged ("YYYYMMDD"), YSXM00 the responsible doctor's name, KSMC00 the admitting
-- department's name.
CREATE VIEW VW_YS_BRZYJL AS
SELECT s.ZYID00, s.BRID00, s.ZYH000, COALESCE(s.XM0000, p.BRXM00)::varchar(40) AS XM0000, p.BRXB00 AS XB0000,
       s.RYRQ00, s.CYRQ00, e.ZWXM00 AS YSXM00, d.BMMC00 AS KSMC00
  FROM ZY_BRXXB0 s
  LEFT JOIN BM_BRXXB0 p ON p.BRID00 = s.BRID00
  LEFT JOIN BM_YGBM00 e ON e.YGBH00 = s.ZYYS00
  LEFT JOIN BM_BMBM00 d ON d.BMBH00 = s.RYKS00;

-- VW_YS_ZYJCMX: the requests ordered during a stay (YJ_YW0000 of MZZYBZ "1", ZYID00 the
-- stay): YJDJH0, KDRQ00, ZLXMJC, SL0000, KDYSXM, XMZT00 the state's name and BGZT00 its
-- code; WZBG00 "文字报告" and TXBG00 "图像" the captions of the two report columns, WZURL0
-- and YXURL0 the addresses they open: a reported request's image-text report and image
-- browse pages (the addresses the parameters YS_PACSTWBGWZ and YS_PACSTXLLWZ hold,
-- followed by the request number), empty otherwise.
CREATE VIEW VW_YS_ZYJCMX AS
SELECT y.ZYGHID AS ZYID00, y.YJDJH0, y.KDRQ00, y.ZLXMJC, y.SL0000, y.KDYSXM,
       (CASE y.XMZT00 WHEN '0' THEN '申请' WHEN '1' THEN '已估价' WHEN '2' THEN '已收费' WHEN '3' THEN '已执行'
                      WHEN '4' THEN '已报告' WHEN '5' THEN '疑退' WHEN '6' THEN '已冲销' WHEN '7' THEN '已退费'
                      ELSE '' END)::varchar(10) AS XMZT00,
       y.XMZT00 AS BGZT00, '文字报告'::varchar(10) AS WZBG00, '图像'::varchar(10) AS TXBG00,
       (CASE WHEN y.XMZT00 = '4' THEN (SELECT NULLIF(trim(c.VALUE0), '') FROM XT_XTCS00 c
                                        WHERE c.NAME00 = 'YS_PACSTWBGWZ' LIMIT 1) || trim(y.YJDJH0) END)::varchar AS WZURL0,
       (CASE WHEN y.XMZT00 = '4' THEN (SELECT NULLIF(trim(c.VALUE0), '') FROM XT_XTCS00 c
                                        WHERE c.NAME00 = 'YS_PACSTXLLWZ' LIMIT 1) || trim(y.YJDJH0) END)::varchar AS YXURL0
  FROM YJ_YW0000 y
 WHERE y.MZZYBZ = '1';
