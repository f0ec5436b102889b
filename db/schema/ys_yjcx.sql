-- The medical-technology business query: the executing department's requests by their
-- charging day, and the reversal mark of a request's price lines.

-- CXBZ00: "Y" a price line that has been reversed (written by the charging programs).
ALTER TABLE YJ_YWJJ00 ADD COLUMN IF NOT EXISTS CXBZ00 char(1);

-- VW_YJ_YWCX_JZSJ: the requests that have been charged, with the columns the business
-- query shows: MZZYBZ as "门诊"/"住院", the ordering department's (or ward's) name BMMC00,
-- the state as words, SFBCX0 the number of live requests reversing this one, JZRQ00 the
-- charging day "YYYYMMDD" (a day, so that a range of days takes the whole last day) and
-- SFYXM0 the charging clerk. An outpatient's request is charged by its charge document
-- (SF_BRFY00). An inpatient's is charged to the stay's account when the executing
-- department first executes it: the execution that took the request's charge number
-- (SP_YJ_YWZX00), whose day and executor are the charging day and clerk.
CREATE VIEW VW_YJ_YWCX_JZSJ AS
SELECT CASE y.MZZYBZ WHEN '0' THEN '门诊' WHEN '1' THEN '住院' END::varchar(4) AS MZZYBZ,
       b.BMMC00, y.ZYHGHH, y.YJDJH0, y.ZLXMJC, y.BRXM00, y.XB0000, y.SFDJH0, y.KDYSXM, y.SL0000, y.ZXSL00,
       y.ZDMC00, y.LRXM00, y.ZXRXM0, y.DW0000, y.KDRQ00 || y.KDSJ00 AS SRRQSJ, y.ZXRQ00 || y.ZXSJ00 AS ZXRQSJ,
       y.ZJE000,
       CASE y.XMZT00 WHEN '0' THEN '申请' WHEN '1' THEN '计价' WHEN '2' THEN '已收费' WHEN '3' THEN '已执行'
                     WHEN '4' THEN '已报告' WHEN '5' THEN '疑退' WHEN '6' THEN '作废' END::varchar(6) AS XMZT00,
       y.CXDJH0, y.BZ0000,
       (SELECT count(1) FROM YJ_YW0000 m
         WHERE m.ZYGHID = y.ZYGHID AND m.CXDJH0 = y.YJDJH0 AND m.XMZT00 <> '6') AS SFBCX0,
       f.CZRQ00 AS JZRQ00, f.CZYXM0::varchar AS SFYXM0, y.YJKSBH
  FROM YJ_YW0000 y
  JOIN SF_BRFY00 f ON f.DJH000 = y.SFDJH0
  LEFT JOIN BM_BMBM00 b ON b.BMBH00 = CASE WHEN COALESCE(y.KDBQ00, 0) = 0 THEN y.KDKSBH ELSE y.KDBQ00 END
 WHERE y.MZZYBZ = '0' AND COALESCE(y.SFDJH0, 0) > 0
UNION ALL
SELECT CASE y.MZZYBZ WHEN '0' THEN '门诊' WHEN '1' THEN '住院' END::varchar(4) AS MZZYBZ,
       b.BMMC00, y.ZYHGHH, y.YJDJH0, y.ZLXMJC, y.BRXM00, y.XB0000, y.SFDJH0, y.KDYSXM, y.SL0000, y.ZXSL00,
       y.ZDMC00, y.LRXM00, y.ZXRXM0, y.DW0000, y.KDRQ00 || y.KDSJ00 AS SRRQSJ, y.ZXRQ00 || y.ZXSJ00 AS ZXRQSJ,
       y.ZJE000,
       CASE y.XMZT00 WHEN '0' THEN '申请' WHEN '1' THEN '计价' WHEN '2' THEN '已收费' WHEN '3' THEN '已执行'
                     WHEN '4' THEN '已报告' WHEN '5' THEN '疑退' WHEN '6' THEN '作废' END::varchar(6) AS XMZT00,
       y.CXDJH0, y.BZ0000,
       (SELECT count(1) FROM YJ_YW0000 m
         WHERE m.ZYGHID = y.ZYGHID AND m.CXDJH0 = y.YJDJH0 AND m.XMZT00 <> '6') AS SFBCX0,
       e.ZXRQ00 AS JZRQ00, e.ZXRXM0::varchar AS SFYXM0, y.YJKSBH
  FROM YJ_YW0000 y
  JOIN YJ_YWZXJL e ON e.YJDJH0 = y.YJDJH0 AND e.ZXCS00 = 1
  LEFT JOIN BM_BMBM00 b ON b.BMBH00 = CASE WHEN COALESCE(y.KDBQ00, 0) = 0 THEN y.KDKSBH ELSE y.KDBQ00 END
 WHERE y.MZZYBZ = '1' AND COALESCE(y.SFDJH0, 0) > 0;
