-- The views of the report card's attached cards (YS_CRBFK0, db/schema/ys.sql).

-- VW_YS_CBRFKDY: the print rows of a hepatitis-B attached card (CRBBS0 "1"), by FKID00 or
-- by DJID00: the card's answers with their texts (YXSJMC the HBsAg time, HBCJGM, YGJCJM,
-- HBSJCM the three results, YGTZMC the signs), the month of the first symptoms as
-- "YYYY年MM月", and the report card's patient, card number, disease and reporting doctor.
CREATE VIEW VW_YS_CBRFKDY AS
SELECT f.FKID00, f.DJID00, f.CRBBS0, f.YXSJ00, f.CXYGSJ, f.YGTZ00, f.ALT000, f.HBCJG0, f.YGJCJG, f.HBSJC0,
       CASE f.YXSJ00 WHEN '0' THEN '>6个月' WHEN '1' THEN '6个月内（包括6个月）由阴性转为阳性'
                     WHEN '2' THEN '既往未检测或结果不详' END::varchar(40) AS YXSJMC,
       CASE WHEN f.CXYGSJ ~ '^[0-9]{6}$' THEN substr(f.CXYGSJ, 1, 4) || '年' || substr(f.CXYGSJ, 5, 2) || '月' END::varchar(20)
           AS CXYGNY,
       CASE f.YGTZ00 WHEN '0' THEN '无症状' ELSE '有症状' END::varchar(10) AS YGTZMC,
       CASE f.HBCJG0 WHEN '0' THEN '阳性' WHEN '1' THEN '阴性' WHEN '2' THEN '未测' END::varchar(10) AS HBCJGM,
       CASE f.YGJCJG WHEN '0' THEN '急性病变' WHEN '1' THEN '慢性病变' WHEN '2' THEN '未测' END::varchar(10) AS YGJCJM,
       CASE f.HBSJC0 WHEN '0' THEN '是' WHEN '1' THEN '否' WHEN '2' THEN '未测' END::varchar(10) AS HBSJCM,
       d.HZXM00, d.BRXB00, d.BRCSRQ, d.KPBH00, d.JBMC00, d.MZID00, t.ZWXM00 AS TKYSXM, d.TKRQ00
  FROM YS_CRBFK0 f
  LEFT JOIN YS_CRBDJ0 d ON d.DJID00 = f.DJID00
  LEFT JOIN BM_YGBM00 t ON t.YGBH00 = d.TKYS00
 WHERE f.CRBBS0 = '1';

-- VW_YS_AZBFKXX: one row per report card, as the AIDS attached card is loaded for it
-- (CRBBS0 always "2"), also before an AIDS card is stored: FKID00 ("0" when none is),
-- ZYGHID the visit, the patient BRXM00, the parent JZXM00 (the attached card's, else the
-- report card's), the nation BRMZ00 (the patient master's), HYZK00 and WHCD00, the
-- address of the report card, the answers FK0001 … FK0063 ("0" when none is stored), the
-- three other-texts again as FK0027a, FK0040a, FK0061a, BGYSXM and the dates QZRQ00,
-- JCYXRQ, TKRQ00 as dates.
CREATE VIEW VW_YS_AZBFKXX AS
SELECT COALESCE(f.FKID00, 0) AS FKID00, d.DJID00, '2'::char(1) AS CRBBS0, d.MZID00 AS ZYGHID,
       d.HZXM00 AS BRXM00, COALESCE(f.JZXM00, d.HEJZXM)::varchar(30) AS JZXM00, p.BRMZ00,
       f.HYZK00, f.WHCD00, d.DZSF00, d.DZDJS0, d.DZXQ00, d.DZXZJD, d.DZC000, d.DZMPH0,
       COALESCE(f.FK0001, '0')::varchar(60) AS FK0001, COALESCE(f.FK0002, '0')::varchar(60) AS FK0002,
       COALESCE(f.FK0003, '0')::varchar(60) AS FK0003, COALESCE(f.FK0004, '0')::varchar(60) AS FK0004,
       COALESCE(f.FK0005, '0')::varchar(60) AS FK0005, COALESCE(f.FK0006, '0')::varchar(60) AS FK0006,
       COALESCE(f.FK0007, '0')::varchar(60) AS FK0007, COALESCE(f.FK0008, '0')::varchar(60) AS FK0008,
       COALESCE(f.FK0009, '0')::varchar(60) AS FK0009, COALESCE(f.FK0010, '0')::varchar(60) AS FK0010,
       COALESCE(f.FK0011, '0')::varchar(60) AS FK0011, COALESCE(f.FK0012, '0')::varchar(60) AS FK0012,
       COALESCE(f.FK0013, '0')::varchar(60) AS FK0013, COALESCE(f.FK0014, '0')::varchar(60) AS FK0014,
       COALESCE(f.FK0015, '0')::varchar(60) AS FK0015, COALESCE(f.FK0016, '0')::varchar(60) AS FK0016,
       COALESCE(f.FK0017, '0')::varchar(60) AS FK0017, COALESCE(f.FK0018, '0')::varchar(60) AS FK0018,
       COALESCE(f.FK0019, '0')::varchar(60) AS FK0019, COALESCE(f.FK0020, '0')::varchar(60) AS FK0020,
       COALESCE(f.FK0021, '0')::varchar(60) AS FK0021, COALESCE(f.FK0022, '0')::varchar(60) AS FK0022,
       COALESCE(f.FK0023, '0')::varchar(60) AS FK0023, COALESCE(f.FK0024, '0')::varchar(60) AS FK0024,
       COALESCE(f.FK0025, '0')::varchar(60) AS FK0025, COALESCE(f.FK0026, '0')::varchar(60) AS FK0026,
       COALESCE(f.FK0027, '0')::varchar(60) AS FK0027, COALESCE(f.FK0028, '0')::varchar(60) AS FK0028,
       COALESCE(f.FK0029, '0')::varchar(60) AS FK0029, COALESCE(f.FK0030, '0')::varchar(60) AS FK0030,
       COALESCE(f.FK0031, '0')::varchar(60) AS FK0031, COALESCE(f.FK0032, '0')::varchar(60) AS FK0032,
       COALESCE(f.FK0033, '0')::varchar(60) AS FK0033, COALESCE(f.FK0034, '0')::varchar(60) AS FK0034,
       COALESCE(f.FK0035, '0')::varchar(60) AS FK0035, COALESCE(f.FK0036, '0')::varchar(60) AS FK0036,
       COALESCE(f.FK0037, '0')::varchar(60) AS FK0037, COALESCE(f.FK0038, '0')::varchar(60) AS FK0038,
       COALESCE(f.FK0039, '0')::varchar(60) AS FK0039, COALESCE(f.FK0040, '0')::varchar(60) AS FK0040,
       COALESCE(f.FK0041, '0')::varchar(60) AS FK0041, COALESCE(f.FK0042, '0')::varchar(60) AS FK0042,
       COALESCE(f.FK0043, '0')::varchar(60) AS FK0043, COALESCE(f.FK0044, '0')::varchar(60) AS FK0044,
       COALESCE(f.FK0045, '0')::varchar(60) AS FK0045, COALESCE(f.FK0046, '0')::varchar(60) AS FK0046,
       COALESCE(f.FK0047, '0')::varchar(60) AS FK0047, COALESCE(f.FK0048, '0')::varchar(60) AS FK0048,
       COALESCE(f.FK0049, '0')::varchar(60) AS FK0049, COALESCE(f.FK0050, '0')::varchar(60) AS FK0050,
       COALESCE(f.FK0051, '0')::varchar(60) AS FK0051, COALESCE(f.FK0052, '0')::varchar(60) AS FK0052,
       COALESCE(f.FK0053, '0')::varchar(60) AS FK0053, COALESCE(f.FK0054, '0')::varchar(60) AS FK0054,
       COALESCE(f.FK0055, '0')::varchar(60) AS FK0055, COALESCE(f.FK0056, '0')::varchar(60) AS FK0056,
       COALESCE(f.FK0057, '0')::varchar(60) AS FK0057, COALESCE(f.FK0058, '0')::varchar(60) AS FK0058,
       COALESCE(f.FK0059, '0')::varchar(60) AS FK0059, COALESCE(f.FK0060, '0')::varchar(60) AS FK0060,
       COALESCE(f.FK0061, '0')::varchar(60) AS FK0061, COALESCE(f.FK0062, '0')::varchar(60) AS FK0062,
       COALESCE(f.FK0063, '0')::varchar(60) AS FK0063,
       f.FK0027 AS FK0027a, f.FK0040 AS FK0040a, f.FK0061 AS FK0061a, f.BGYSXM,
       CASE WHEN f.QZRQ00 ~ '^[0-9]{8}$' THEN to_date(f.QZRQ00, 'YYYYMMDD') END AS QZRQ00,
       CASE WHEN f.JCYXRQ ~ '^[0-9]{8}$' THEN to_date(f.JCYXRQ, 'YYYYMMDD') END AS JCYXRQ,
       CASE WHEN f.TKRQ00 ~ '^[0-9]{8}$' THEN to_date(f.TKRQ00, 'YYYYMMDD') END AS TKRQ00
  FROM YS_CRBDJ0 d
  LEFT JOIN YS_CRBFK0 f ON f.DJID00 = d.DJID00 AND f.CRBBS0 = '2'
  LEFT JOIN BM_BRXXB0 p ON p.BRID00 = d.BRID00;

-- VW_YS_AZBFKXXPrint: the print row of a stored AIDS attached card by FKID00: the card as
-- stored with the report card's patient, sex, birth date, identity number, address,
-- phone, disease, card number and reporting doctor.
CREATE VIEW VW_YS_AZBFKXXPrint AS
SELECT f.*, d.HZXM00 AS BRXM00, d.BRXB00, d.BRCSRQ, d.SFZH00, d.BRLXDZ, d.BRLXDH, d.JBMC00, d.KPBH00,
       t.ZWXM00 AS TKYSXM
  FROM YS_CRBFK0 f
  LEFT JOIN YS_CRBDJ0 d ON d.DJID00 = f.DJID00
  LEFT JOIN BM_YGBM00 t ON t.YGBH00 = d.TKYS00
 WHERE f.CRBBS0 = '2';
