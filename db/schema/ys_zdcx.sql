-- The disease diagnosis queries: the ward's diagnoses, the stay columns they show, the
-- lookups of their filter panel and the two views they list.

-- Diagnoses written on the ward for a stay ZYID00: ZDLB00 the kind as the ward names it
-- ("入院诊断", "出院诊断", …), ZDMC00 the diagnosis, SFXYZD "1" Western, "0" TCM;
-- ZDRQ00 "YYYYMMDD" when written (may be empty), ZDKS00/ZDYS00 who made it, FBRQ00 the
-- onset date, YQBGBZ the report flag ("1" reported, "0" not, "2" not yet decided).
CREATE SEQUENCE IF NOT EXISTS SQ_BQ_BRZDXX_ZDXXID;
CREATE TABLE IF NOT EXISTS BQ_BRZDXX (
    ZDXXID numeric(12) PRIMARY KEY,
    ZYID00 numeric(12) NOT NULL,
    ZDLB00 varchar(20),
    ZDMC00 varchar(200),
    ICD900 varchar(20),
    SFXYZD char(1),
    ZDRQ00 char(8),
    ZDKS00 numeric(6),
    ZDYS00 numeric(8),
    FBRQ00 char(8),
    YQBGBZ char(1) DEFAULT '0'
);
CREATE INDEX IF NOT EXISTS BQ_BRZDXX_ZYID00 ON BQ_BRZDXX (ZYID00, ZDMC00);

-- A stay's fee class FBMC00, admitting department RYKS00 and responsible doctor ZYYS00,
-- and its outcome ZGQK00 ("治愈", "好转", …) once discharged.
ALTER TABLE ZY_BRXXB0 ADD COLUMN IF NOT EXISTS FBMC00 varchar(40);
ALTER TABLE ZY_BRXXB0 ADD COLUMN IF NOT EXISTS RYKS00 numeric(6);
ALTER TABLE ZY_BRXXB0 ADD COLUMN IF NOT EXISTS ZYYS00 numeric(8);
ALTER TABLE ZY_BRXXB0 ADD COLUMN IF NOT EXISTS ZGQK00 varchar(20);

-- The diagnosis-name lookup: the disease dictionary by name and code.
CREATE OR REPLACE VIEW VW_YJ_ZDYWZD AS
SELECT JBMC00, ICD900, PYSM00, WBSM00 FROM XT_ICD900;

-- The department lookup of the diagnosis queries: departments in use.
CREATE OR REPLACE VIEW VW_YJ_KDKS00 AS
SELECT BMMC00, BH0000, PYSM00, WBSM00, BMBH00 FROM BM_BMBM00 WHERE COALESCE(CZBZ00, '0') <> '2';

-- A patient's age on a day, in whole years with "岁"; empty when either date is no
-- "YYYYMMDD" date. The whole years between two such dates are their difference as
-- numbers over 10,000, cut toward zero (the month and day weigh less than a year), as
-- age() counts them, also before birth. The lists compute it for every row (a year's
-- diagnoses: about 1.5 million), so it is written in immutable operators alone, which
-- the planner puts in place of the call: to_date() is only stable and kept the call a
-- call, at several microseconds each. Eight digits are checked by what is left of the
-- text after them, not by a pattern, which cost twice as much. Parallel safe, as a statement that calls a
-- function marked otherwise is never run by parallel workers.
CREATE OR REPLACE FUNCTION ys_zdcx_age(birth text, day text) RETURNS varchar
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT CASE WHEN octet_length(birth) = 8 AND ltrim(birth, '0123456789') = ''
               AND octet_length(day) = 8 AND ltrim(day, '0123456789') = ''
              THEN ((day::int - birth::int) / 10000)::text || '岁'
         END::varchar
$$;

-- vw_yj_brjbdj2: the outpatient diagnoses of visits that were not cancelled and the ward's
-- diagnoses of stays, one row per diagnosis. An empty diagnosis date reads as none;
-- GHRYRQ is the registration or admission date, typed as those columns (a range on it
-- reaches the registrations' date index). GHJZKS/GHJZYS the visit's department and
-- doctor (a stay's admitting department and responsible doctor). The region is the
-- patient's: BRSZQY "0" 区域内, "1" 区域外. The report flag is shown "是" ("1"), "未"
-- ("2"), "否" otherwise. Outpatient rows carry the visit's TCM log codes.
CREATE OR REPLACE VIEW vw_yj_brjbdj2 AS
SELECT NULLIF(trim(d.ZDRQ00), '')::varchar AS ZDRQ00,
       CASE WHEN octet_length(d.ZDRQ00::text) = 8 AND ltrim(d.ZDRQ00::text, '0123456789') = ''
            THEN overlay(overlay(d.ZDRQ00::text placing '-' from 7 for 0) placing '-' from 5 for 0) END::varchar AS ZDRQ02,
       g.GHRQ00::bpchar AS GHRYRQ, '门诊'::varchar AS LBMC00, trim(g.GHH000)::varchar AS GHH000, g.GHID00,
       COALESCE(g.XM0000, b.BRXM00)::varchar AS XM0000, COALESCE(g.XB0000, b.BRXB00)::varchar AS XB0000,
       ys_zdcx_age(COALESCE(g.CSRQ00, b.BRCSRQ), g.GHRQ00) AS BRNL00,
       (CASE d.ZZDBZ0 WHEN '1' THEN '中医疾病' WHEN '2' THEN '中医证候' WHEN '3' THEN '西医主诊断'
                      WHEN '4' THEN '西医其他诊断' WHEN '5' THEN '西医从属诊断' END)::varchar AS ZDLB00,
       d.ZDMC00::varchar AS JBMC00, r.FBRQ00::varchar AS fbrq00,
       COALESCE(d.JZKS00, g.JZKS00) AS ZDKS00, k.BMMC00::varchar AS ZDKSMC,
       COALESCE(d.JZYS00, g.JZYS00) AS ZDYS00, COALESCE(d.JZYSXM, e.ZWXM00)::varchar AS ZDYSXM,
       g.JZKS00 AS GHJZKS, g.JZYS00 AS GHJZYS,
       b.BRJTDZ::varchar AS BRJTDZ, b.BRZY00::varchar AS BRZY00, b.TYDWMC::varchar AS TYDWMC,
       (CASE WHEN g.SFCZ00 = '1' THEN '复诊' ELSE '初诊' END)::varchar AS SFCZ00,
       (CASE WHEN d.SFXYZD = '0' OR d.ZZDBZ0 IN ('1', '2') THEN '中医诊断' ELSE '西医诊断' END)::varchar AS ZXYZD0,
       (CASE trim(b.BRSZQY) WHEN '0' THEN '区域内' WHEN '1' THEN '区域外' END)::varchar AS BRSZQY,
       g.ZDFF00::varchar AS ZDFF01, g.ZLFA00::varchar AS ZLFA01,
       (CASE d.YQBGBZ WHEN '1' THEN '是' WHEN '2' THEN '未' ELSE '否' END)::varchar AS YQBGBZ
  FROM YS_BRZDXX d
  JOIN SF_BRXXB0 g ON g.GHID00 = d.GHID00
  LEFT JOIN BM_BRXXB0 b ON b.BRID00 = g.BRID00
  -- The visit's latest report card: the card no later card of the visit follows. Written as
  -- a join, not as the first row of a sorted look-up, so that the planner may look each
  -- visit's card up by its index for a day's list and join all cards at once for a year's,
  -- and in either case in the parallel workers; the look-up with LIMIT stayed in the
  -- leading process, once for each of a year's 1.5 million diagnoses.
  LEFT JOIN YS_BRBQB0 r ON r.GHID00 = g.GHID00
        AND NOT EXISTS (SELECT 1 FROM YS_BRBQB0 l WHERE l.GHID00 = r.GHID00 AND l.BRBQID > r.BRBQID)
  LEFT JOIN BM_BMBM00 k ON k.BMBH00 = COALESCE(d.JZKS00, g.JZKS00)
  LEFT JOIN BM_YGBM00 e ON e.YGBH00 = COALESCE(d.JZYS00, g.JZYS00)
 WHERE COALESCE(g.THBZ00, '') <> '0'
UNION ALL
SELECT NULLIF(trim(z.ZDRQ00), '')::varchar,
       CASE WHEN octet_length(z.ZDRQ00::text) = 8 AND ltrim(z.ZDRQ00::text, '0123456789') = ''
            THEN overlay(overlay(z.ZDRQ00::text placing '-' from 7 for 0) placing '-' from 5 for 0) END::varchar,
       s.RYRQ00::bpchar, '住院'::varchar, s.ZYH000::varchar, s.ZYID00,
       COALESCE(s.XM0000, b.BRXM00)::varchar, b.BRXB00::varchar, ys_zdcx_age(b.BRCSRQ, s.RYRQ00),
       z.ZDLB00::varchar, z.ZDMC00::varchar, z.FBRQ00::varchar,
       z.ZDKS00, k.BMMC00::varchar, z.ZDYS00, e.ZWXM00::varchar,
       s.RYKS00, s.ZYYS00,
       b.BRJTDZ::varchar, b.BRZY00::varchar, b.TYDWMC::varchar,
       NULL::varchar,
       (CASE WHEN z.SFXYZD = '0' THEN '中医诊断' ELSE '西医诊断' END)::varchar,
       (CASE trim(b.BRSZQY) WHEN '0' THEN '区域内' WHEN '1' THEN '区域外' END)::varchar,
       NULL::varchar, NULL::varchar,
       (CASE z.YQBGBZ WHEN '1' THEN '是' WHEN '2' THEN '未' ELSE '否' END)::varchar
  FROM BQ_BRZDXX z
  JOIN ZY_BRXXB0 s ON s.ZYID00 = z.ZYID00
  LEFT JOIN BM_BRXXB0 b ON b.BRID00 = s.BRID00
  LEFT JOIN BM_BMBM00 k ON k.BMBH00 = z.ZDKS00
  LEFT JOIN BM_YGBM00 e ON e.YGBH00 = z.ZDYS00;

-- The diagnosis queries take a range of vw_yj_brjbdj2's diagnosis date (or none), which is
-- the column trimmed and an empty one read as none: an index on that very expression
-- reads the range's diagnoses, where the column's own index could not be used.
CREATE INDEX IF NOT EXISTS YS_BRZDXX_ZDRQ00_TEXT ON YS_BRZDXX ((NULLIF(trim(ZDRQ00), '')));

-- VW_YS_ZYBRXXXX: the ward's diagnoses with their stay: admission and discharge dates,
-- the first admission and discharge diagnoses of the stay (ZDLB00 "入院诊断" and
-- "出院诊断"), its fee class and outcome.
CREATE OR REPLACE VIEW VW_YS_ZYBRXXXX AS
SELECT NULLIF(trim(z.ZDRQ00), '')::varchar AS ZDRQ00, s.FBMC00::varchar AS FBMC00, s.ZYH000::varchar AS ZYH000,
       COALESCE(s.XM0000, b.BRXM00)::varchar AS XM0000, b.BRXB00::varchar AS XB0000,
       ys_zdcx_age(b.BRCSRQ, s.RYRQ00) AS BRNL00, z.ZDLB00::varchar AS ZDLB00, z.ZDMC00::varchar AS JBMC00,
       s.RYRQ00::varchar AS RYRQ00,
       (SELECT r.ZDMC00 FROM BQ_BRZDXX r WHERE r.ZYID00 = s.ZYID00 AND r.ZDLB00 = '入院诊断'
         ORDER BY r.ZDXXID LIMIT 1)::varchar AS RYZDMC,
       z.ZDKS00, k.BMMC00::varchar AS ZDKSMC, z.ZDYS00, e.ZWXM00::varchar AS ZDYSXM,
       s.CYRQ00::varchar AS CYRQ00,
       (SELECT r.ZDMC00 FROM BQ_BRZDXX r WHERE r.ZYID00 = s.ZYID00 AND r.ZDLB00 = '出院诊断'
         ORDER BY r.ZDXXID LIMIT 1)::varchar AS CYZDMC,
       s.ZGQK00::varchar AS ZGQK00,
       b.BRJTDZ::varchar AS BRJTDZ, b.BRZY00::varchar AS BRZY00, b.TYDWMC::varchar AS TYDWMC,
       (CASE trim(b.BRSZQY) WHEN '0' THEN '区域内' WHEN '1' THEN '区域外' END)::varchar AS BRSZQY,
       (CASE WHEN z.SFXYZD = '0' THEN '中医诊断' ELSE '西医诊断' END)::varchar AS ZXYZD0
  FROM BQ_BRZDXX z
  JOIN ZY_BRXXB0 s ON s.ZYID00 = z.ZYID00
  LEFT JOIN BM_BRXXB0 b ON b.BRID00 = s.BRID00
  LEFT JOIN BM_BMBM00 k ON k.BMBH00 = z.ZDKS00
  LEFT JOIN BM_YGBM00 e ON e.YGBH00 = z.ZDYS00;

-- The names of the items whose indexes a code text lists ("0,2" of the plans gives
-- "饮片\院内制剂"), in the order of the codes; blanks around a code are ignored, codes
-- outside the list left out. Parallel safe, so that the log's statement may be.
CREATE OR REPLACE FUNCTION ys_zyrz_names(codes text, names text[]) RETURNS varchar
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT COALESCE(string_agg(names[trim(c)::int + 1], '\' ORDER BY o), '')::varchar
    FROM unnest(string_to_array(COALESCE(codes, ''), ',')) WITH ORDINALITY AS t(c, o)
   WHERE trim(c) ~ '^[0-9]+$' AND trim(c)::int + 1 <= array_length(names, 1)
$$;

-- VW_YS_ZYZDZKYSBZMZRZ: the TCM key-specialty outpatient log, one row per visit that was
-- not cancelled: time, visit kind, patient, seeing doctor and department, the visit's
-- diagnoses joined by "，", the diagnosis methods and treatment plans (codes and names),
-- and BZ0000 the doctor's signature line (empty; signed on paper).
CREATE OR REPLACE VIEW VW_YS_ZYZDZKYSBZMZRZ AS
SELECT g.GHRQ00::varchar AS GHRQ00, g.GHSJ00::varchar AS GHSJ00,
       (CASE WHEN g.SFCZ00 = '1' THEN '复诊' ELSE '初诊' END)::varchar AS ZB0000,
       COALESCE(g.XM0000, b.BRXM00)::varchar AS XM0000, COALESCE(g.XB0000, b.BRXB00)::varchar AS XB0000,
       g.JZYS00, COALESCE(g.JZYSXM, e.ZWXM00)::varchar AS JZYSXM,
       b.BRJTDZ::varchar AS BRJTDZ, COALESCE(b.BRDH00, b.BRLXDH)::varchar AS BRLXDH,
       trim(g.GHH000)::varchar AS GHH000, g.JZKS00,
       (SELECT string_agg(d.ZDMC00, '，' ORDER BY d.ZDXXID) FROM YS_BRZDXX d WHERE d.GHID00 = g.GHID00)::varchar AS zdmc00,
       COALESCE(g.ZDFF00, '')::varchar AS ZDFF00, COALESCE(g.ZLFA00, '')::varchar AS ZLFA00,
       ys_zyrz_names(g.ZDFF00, ARRAY['症状', '检查']) AS zdffmc,
       ys_zyrz_names(g.ZLFA00, ARRAY['饮片', '成药', '院内制剂', '其他', '未按方案执行']) AS zlfamc,
       ''::varchar AS BZ0000
  FROM SF_BRXXB0 g
  LEFT JOIN BM_BRXXB0 b ON b.BRID00 = g.BRID00
  LEFT JOIN BM_YGBM00 e ON e.YGBH00 = g.JZYS00
 WHERE COALESCE(g.THBZ00, '') <> '0';
