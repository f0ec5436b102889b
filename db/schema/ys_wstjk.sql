-- The health-authority export of the public-health reports ("Velmor省卫生厅门诊接口").

-- bm_zkbm00: the authority's specialty dictionary (zkbm00 the code, zkmc00 its name),
-- kept by the hospital's administration.
CREATE TABLE bm_zkbm00 (
    zkbm00 varchar(20) PRIMARY KEY,
    zkmc00 varchar(60)
);

-- VW_YS_WSTJK0: the outpatient figures the authority takes in, one row per doctor and
-- visit day (jzrq00 "YYYYMMDD"): Kh the department's code, Worknum the doctor's badge,
-- name the doctor, Depart the department's name, Occup the doctor's staff kind (YGXZ00), Spcode the
-- department's interface code (the authority's specialty, bm_zkbm00), Gs the half-days
-- worked (the distinct visit hours before and after noon), Zlrc the visits seen, Jkjc the
-- health checks, Ssls the operations, Jtbc the home-bed visits and Qtrc the other visits
-- (the workstation records none of these four: 0), Rq and Workrq the day.
CREATE VIEW VW_YS_WSTJK0 AS
SELECT COALESCE(d.BH0000, d.BMBH00::text)::varchar(20) AS Kh,
       trim(e.XKH000)::varchar(20) AS Worknum,
       e.ZWXM00::varchar(40) AS name,
       d.BMMC00::varchar(60) AS Depart,
       e.YGXZ00::varchar(20) AS Occup,
       d.JKBH01::varchar(20) AS Spcode,
       count(DISTINCT CASE WHEN r.JZSJ00 < '12:00:00' THEN 'A' ELSE 'P' END)::numeric AS Gs,
       count(*)::numeric AS Zlrc,
       0::numeric AS Jkjc, 0::numeric AS Ssls, 0::numeric AS Jtbc, 0::numeric AS Qtrc,
       r.JZRQ00::char(8) AS Rq, r.JZRQ00::char(8) AS Workrq,
       r.JZRQ00 AS jzrq00
  FROM SF_BRXXB0 r
  JOIN BM_YGBM00 e ON e.YGBH00 = r.JZYS00
  LEFT JOIN BM_BMBM00 d ON d.BMBH00 = r.JZKS00
 WHERE r.THBZ00 = '2' AND r.JZRQ00 IS NOT NULL
 GROUP BY d.BH0000, d.BMBH00, e.XKH000, e.ZWXM00, d.BMMC00, e.YGXZ00, d.JKBH01, r.JZRQ00;
