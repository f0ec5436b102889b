-- YS: the outpatient history as the history windows, the visit register and the
-- outpatient log read it.

-- SF_YS_JZSJ00(p_rq, p_sj): the time a visit was seen as the screens show it,
-- "YYYY.MM.DD HH:MM:SS", from the seen date "YYYYMMDD" and time "HH24:MI:SS" of its
-- registration; empty while the visit has not been seen. Reads nothing. Marked parallel
-- safe: a function that is not keeps every statement naming it from parallel workers,
-- even where the statement is planned with its body in its place.
CREATE OR REPLACE FUNCTION SF_YS_JZSJ00(p_rq text, p_sj text)
RETURNS varchar
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    -- Eight digits checked and the dots put in without a regular expression: the lists
    -- call this once a row, and the pattern and the five pieces cost a third more.
    SELECT CASE WHEN octet_length(p_rq) = 8 AND ltrim(p_rq, '0123456789') = ''
                THEN overlay(overlay(p_rq placing '.' from 7 for 0) placing '.' from 5 for 0)
                     || COALESCE(' ' || NULLIF(trim(p_sj), ''), '')
           END
$$;

-- VW_YS_BRJBDJ: one row per registration (SF_BRXXB0) as the visit lists and the visit
-- register show it: the registration's own columns (GHID00, GHH000, GHLB00, LBBH00,
-- GHRQ00/GHSJ00, GHY000/GHYXM0, GHKS00, JZRQ00, JZKS00, JZYS00/JZYSXM, THBZ00 the state
-- code, SFCZ00 the first-visit code, the patient as registered: XM0000 (the name the
-- lists search, by its index), XB0000, CSRQ00 and BRBLH0); JZSJ00 the time it was seen (SF_YS_JZSJ00, so that ordering by it is
-- ordering by time); the patient's fee class FBBH00/FBMC00 and insurance kind YBLB00,
-- age text BRNL00, home and contact address, phone, occupation, contact person and work
-- unit; LBMC00 the registration category's name, GHKSMC and JZKSMC the registering and
-- seeing departments' names; from the visit's record row the onset date FBRQ00, the
-- report flag YQBGBZ ("0" without a record) and the blood pressure BRXY00
-- ("systolic/diastolic"); the main western diagnosis (category "3") JBMC00 with its date
-- ZDRQ00, its code ICD900 and its infectious class SFCRB0 ("0" when not notifiable or
-- when there is no diagnosis).
CREATE VIEW VW_YS_BRJBDJ AS
SELECT r.GHID00,
       COALESCE(r.BRBLH0, p.BRBLH0) AS BRBLH0,
       r.GHH000, r.GHLB00, r.BRID00, r.SFCZ00,
       r.XM0000,
       COALESCE(r.XB0000, p.BRXB00) AS XB0000,
       COALESCE(r.CSRQ00, p.BRCSRQ) AS CSRQ00,
       p.FBBH00, p.YBLB00, r.LBBH00, r.GHRQ00, r.GHSJ00, r.GHY000, r.GHYXM0, r.GHKS00,
       r.JZRQ00, SF_YS_JZSJ00(r.JZRQ00, r.JZSJ00) AS JZSJ00,
       r.JZKS00, r.JZYS00, r.JZYSXM, r.THBZ00,
       SF_YS_BRNL00(COALESCE(r.CSRQ00, p.BRCSRQ)) AS BRNL00,
       p.BRJTDZ, p.BRLXDZ, p.BRDH00, p.BRZY00, p.BRLXXM, p.TYDWMC,
       CASE WHEN b.SSY000 IS NOT NULL OR b.SZY000 IS NOT NULL
            THEN COALESCE(b.SSY000::text, '') || '/' || COALESCE(b.SZY000::text, '') END AS BRXY00,
       COALESCE(b.YQBGBZ, '0') AS YQBGBZ,
       COALESCE(l.LBMC00, r.GHLBMC) AS LBMC00,
       COALESCE(f.FBMC00, r.FBMC00) AS FBMC00,
       gk.BMMC00 AS GHKSMC,
       COALESCE(jk.BMMC00, gk.BMMC00) AS JZKSMC,
       b.FBRQ00,
       d.ZDMC00 AS JBMC00, d.ZDRQ00, d.ICD900,
       COALESCE(i.SFCRB0, '0') AS SFCRB0
  FROM SF_BRXXB0 r
  LEFT JOIN BM_BRXXB0 p ON p.BRID00 = r.BRID00
  LEFT JOIN BM_GHLBB0 l ON l.LBBH00 = r.GHLB00
  LEFT JOIN BM_BRFBB0 f ON f.FBBH00 = p.FBBH00
  LEFT JOIN BM_BMBM00 gk ON gk.BMBH00 = r.GHKS00
  LEFT JOIN BM_BMBM00 jk ON jk.BMBH00 = r.JZKS00
  LEFT JOIN LATERAL (SELECT q.FBRQ00, q.YQBGBZ, q.SSY000, q.SZY000
                       FROM YS_BRBQB0 q
                      WHERE q.GHID00 = r.GHID00
                      ORDER BY q.BRBQID DESC
                      LIMIT 1) b ON true
  LEFT JOIN LATERAL (SELECT z.ZDMC00, z.ZDRQ00, z.ICD900
                       FROM YS_BRZDXX z
                      WHERE z.GHID00 = r.GHID00 AND z.ZZDBZ0 = '3'
                      ORDER BY z.ZDXXID
                      LIMIT 1) d ON true
  LEFT JOIN XT_ICD900 i ON i.ICD900 = d.ICD900;

-- The visit lists read a month or a year of visits through VW_YS_BRJBDJ: a visit's last
-- record row and its first main diagnosis come out of these indexes alone, without a
-- visit to either table or a sort.
CREATE INDEX IF NOT EXISTS YS_BRBQB0_GHID00_LAST ON YS_BRBQB0 (GHID00, BRBQID DESC)
    INCLUDE (FBRQ00, YQBGBZ, SSY000, SZY000);
CREATE INDEX IF NOT EXISTS YS_BRZDXX_GHID00_MAIN ON YS_BRZDXX (GHID00, ZDXXID)
    INCLUDE (ZDMC00, ZDRQ00, ICD900) WHERE ZZDBZ0 = '3';

-- VW_YS_GHH000: the visits of a patient as the other-visits list shows them: GHID00,
-- GHH000, BRID00, JZYS00, JZKS00, GHRQ00, JZRQSJ the time it was seen (as JZSJ00 above),
-- the patient as registered (XM0000, XB0000, CSRQ00), LBMC00 the category, BMMC00 the
-- seeing department (the registering one while nobody has seen it), the doctor JZYSXM,
-- the clerk GHYXM0, THBZ00 the state in words ("退号", "未诊", "已诊") and ZDMC00 the main
-- western diagnosis.
CREATE VIEW VW_YS_GHH000 AS
SELECT r.GHID00, r.GHH000, r.BRID00, r.JZYS00, r.JZKS00, r.GHRQ00,
       SF_YS_JZSJ00(r.JZRQ00, r.JZSJ00) AS JZRQSJ,
       COALESCE(r.XM0000, p.BRXM00) AS XM0000,
       COALESCE(r.XB0000, p.BRXB00) AS XB0000,
       COALESCE(r.CSRQ00, p.BRCSRQ) AS CSRQ00,
       COALESCE(l.LBMC00, r.GHLBMC) AS LBMC00,
       COALESCE(jk.BMMC00, gk.BMMC00) AS BMMC00,
       r.JZYSXM, r.GHYXM0,
       (CASE r.THBZ00 WHEN '0' THEN '退号' WHEN '1' THEN '未诊' WHEN '2' THEN '已诊' END)::varchar AS THBZ00,
       d.ZDMC00
  FROM SF_BRXXB0 r
  LEFT JOIN BM_BRXXB0 p ON p.BRID00 = r.BRID00
  LEFT JOIN BM_GHLBB0 l ON l.LBBH00 = r.GHLB00
  LEFT JOIN BM_BMBM00 gk ON gk.BMBH00 = r.GHKS00
  LEFT JOIN BM_BMBM00 jk ON jk.BMBH00 = r.JZKS00
  LEFT JOIN LATERAL (SELECT z.ZDMC00
                       FROM YS_BRZDXX z
                      WHERE z.GHID00 = r.GHID00 AND z.ZZDBZ0 = '3'
                      ORDER BY z.ZDXXID
                      LIMIT 1) d ON true;

-- VW_YS_MZRZ00: the rows of the outpatient log's print template: every column of
-- VW_YS_BRJBDJ, so that the template takes the visit list's own conditions and order.
CREATE VIEW VW_YS_MZRZ00 AS
SELECT * FROM VW_YS_BRJBDJ;

-- VW_YS_MZYZXX: the orders of a visit (GHID00, GHH000), one row per prescription line
-- and per request: CFLSH0 the prescription or request number, SRRQ00 the day it was
-- ordered, YSXM00 the ordering doctor, KDKSMC the ordering department, YPMCGG the drug
-- with its strength (规格) or the requested item, XYYF00 the usage of a drug, BZ0000 the
-- remark.
CREATE VIEW VW_YS_MZYZXX AS
SELECT c.GHID00, c.GHH000, rtrim(c.CFLSH0)::varchar AS CFLSH0, c.SRRQ00, c.YSXM00, k.BMMC00 AS KDKSMC,
       (m.YPMC00 || COALESCE(' ' || NULLIF(trim(m.YPGG00), ''), ''))::varchar AS YPMCGG,
       m.YPYFMC::varchar AS XYYF00, m.BZ0000::varchar AS BZ0000
  FROM YF_MZCF00 c
  JOIN YF_MZCFMX m ON m.CFLSH0 = c.CFLSH0
  LEFT JOIN BM_BMBM00 k ON k.BMBH00 = c.GHKS00
UNION ALL
SELECT y.ZYGHID, y.ZYHGHH, y.YJDJH0::varchar, y.KDRQ00, y.KDYSXM, k.BMMC00,
       y.ZLXMJC::varchar, NULL::varchar, y.BZ0000::varchar
  FROM YJ_YW0000 y
  LEFT JOIN BM_BMBM00 k ON k.BMBH00 = y.KDKSBH
 WHERE y.MZZYBZ = '0';

-- VW_YS_MZCFYS: the doctors of the outpatient department a list may be narrowed to: the
-- employees in service (CZBZ00 not "2") whose kinds YGXZ00 include the doctor ("1"),
-- with their name ZWXM00, staff card XKH000, initials PYSM00/WBSM00, number YGBH00 and
-- department BMBH00.
CREATE VIEW VW_YS_MZCFYS AS
SELECT ZWXM00, rtrim(XKH000)::varchar AS XKH000, PYSM00, WBSM00, YGBH00, BMBH00
  FROM BM_YGBM00
 WHERE COALESCE(CZBZ00, '1') <> '2' AND strpos(COALESCE(YGXZ00, ''), '1') > 0;

-- VW_YS_MZLCKS: the clinics (BMXZ00 "1") in use that a registration may be moved to,
-- with their name BMMC00, code BH0000, initials PYSM00/WBSM00 and number BMBH00.
CREATE VIEW VW_YS_MZLCKS AS
SELECT BMMC00, BH0000, PYSM00, WBSM00, BMBH00
  FROM BM_BMBM00
 WHERE BMXZ00 = '1' AND COALESCE(FLAG00, '1') = '1' AND COALESCE(CZBZ00, '0') <> '2';
