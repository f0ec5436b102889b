-- The infectious-disease patient lists of the public-health reports: which diagnoses of
-- which visits call for a report card, and the state of that card.

-- The diagnosis the hospital-wide list corrects on the visit's registration row
-- (XZZDID the ICD code, XZZDMC its name); nothing else writes them.
ALTER TABLE SF_BRXXB0 ADD COLUMN IF NOT EXISTS XZZDID varchar(20);
ALTER TABLE SF_BRXXB0 ADD COLUMN IF NOT EXISTS XZZDMC varchar(200);

-- VW_YS_MZCRDJ_ALL: VW_YS_MZCRDJ0 (every visit's card state, db/schema/ys.sql) with the
-- columns the lists show: CRBLB0 the class of the disease from SFCRB0 ("1" 甲类, "2"
-- 乙类, "3" 丙类), BRNL0S the age in whole years at the visit, GHZD00 the diagnosis the row
-- stands for, ZZDID0/ZZDMC0 the visit's main western diagnosis (category "3"), FZZDID/
-- FZZDMC its first other one, FBMC00 the fee class, XZZDID/XZZDMC the corrected diagnosis
-- of the registration row.
CREATE VIEW VW_YS_MZCRDJ_ALL AS
SELECT b.*,
       CASE b.SFCRB0 WHEN '1' THEN '甲类' WHEN '2' THEN '乙类' WHEN '3' THEN '丙类' END::varchar(10) AS CRBLB0,
       CASE WHEN b.BRCSRQ ~ '^[0-9]{8}$' AND COALESCE(b.JZRQ00, r.GHRQ00) ~ '^[0-9]{8}$'
            THEN ((COALESCE(b.JZRQ00, r.GHRQ00)::int - b.BRCSRQ::int) / 10000)::text || '岁' END::varchar(10) AS BRNL0S,
       g.ZDMC00 AS GHZD00,
       zz.ICD900 AS ZZDID0, zz.ZDMC00 AS ZZDMC0,
       fz.ICD900 AS FZZDID, fz.ZDMC00 AS FZZDMC,
       r.FBMC00, r.XZZDID, r.XZZDMC
  FROM VW_YS_MZCRDJ0 b
  LEFT JOIN SF_BRXXB0 r ON r.GHID00 = b.MZID00
  LEFT JOIN YS_BRZDXX g ON g.ZDXXID = b.ZDXXID
  LEFT JOIN LATERAL (SELECT m.ICD900, m.ZDMC00 FROM YS_BRZDXX m
                      WHERE m.GHID00 = b.MZID00 AND m.SFXYZD = '1' AND m.ZZDBZ0 = '3'
                      ORDER BY m.ZDXXID LIMIT 1) zz ON true
  LEFT JOIN LATERAL (SELECT m.ICD900, m.ZDMC00 FROM YS_BRZDXX m
                      WHERE m.GHID00 = b.MZID00 AND m.SFXYZD = '1' AND COALESCE(m.ZZDBZ0, '') <> '3'
                      ORDER BY m.ZDXXID LIMIT 1) fz ON true;

-- VW_YS_MZCRDJ: the rows the lists show by default: a diagnosis of a notifiable class
-- ("1", "2", "3") or a stored card.
CREATE VIEW VW_YS_MZCRDJ AS
SELECT * FROM VW_YS_MZCRDJ_ALL WHERE SFCRB0 IN ('1', '2', '3') OR SFDJ00 = '已登记';

-- VW_YS_MZCRDJ_YBG: the reported visits: the stored cards (the hospital list by report
-- date TKRQ00).
CREATE VIEW VW_YS_MZCRDJ_YBG AS
SELECT * FROM VW_YS_MZCRDJ_ALL WHERE SFDJ00 = '已登记';

-- VW_YS_CBRFK0: the hepatitis-B attached card of a report card (DJID00) as the lists'
-- bottom grid shows it: the answers as their texts, CRBBS0 the disease's name.
CREATE VIEW VW_YS_CBRFK0 AS
SELECT f.FKID00, f.DJID00,
       CASE f.YXSJ00 WHEN '0' THEN '>6个月' WHEN '1' THEN '6个月内（包括6个月）由阴性转为阳性'
                     WHEN '2' THEN '既往未检测或结果不详' END::varchar(40) AS YXSJ00,
       CASE WHEN f.CXYGSJ ~ '^[0-9]{6}$' THEN substr(f.CXYGSJ, 1, 4) || '年' || substr(f.CXYGSJ, 5, 2) || '月'
            ELSE f.CXYGSJ END::varchar(20) AS CXYGSJ,
       CASE f.YGTZ00 WHEN '0' THEN '无症状' WHEN '1' THEN '有症状' END::varchar(10) AS YGTZ00,
       f.ALT000,
       CASE f.HBCJG0 WHEN '0' THEN '阳性' WHEN '1' THEN '阴性' WHEN '2' THEN '未测' END::varchar(10) AS HBCJG0,
       CASE f.YGJCJG WHEN '0' THEN '急性病变' WHEN '1' THEN '慢性病变' WHEN '2' THEN '未测' END::varchar(10) AS YGJCJG,
       CASE f.HBSJC0 WHEN '0' THEN '是' WHEN '1' THEN '否' WHEN '2' THEN '未测' END::varchar(10) AS HBSJC0,
       '乙型病毒性肝炎'::varchar(20) AS CRBBS0
  FROM YS_CRBFK0 f
 WHERE f.CRBBS0 = '1';

-- VW_YF_CFKS: the departments the hospital-wide list filters by (BMBH00 the number the
-- condition takes, BH0000 the code, the name and its initials).
CREATE VIEW VW_YF_CFKS AS
SELECT BMMC00, BH0000, PYSM00, WBSM00, BMBH00 FROM BM_BMBM00;
