-- The blood bank's side of the shared database (area XK): transfusion requests, their
-- pre-transfusion lab results, the blood bank's patient record and its dictionaries. The
-- hospital's blood bank system shares these rows; the workstation writes requests in
-- state "0" and sends them ("1"); the blood bank sets "2" (cross-matched) and "3" (issued).
-- The file follows ys.sql: the patient view reads the visit's diagnoses.

CREATE SEQUENCE SQ_XK_SXSQ00_SQDH00;

-- XK_BRXX00: the blood bank's patient (BRID00 the hospital's patient id); the blood-typing
-- columns ZDXX00, FDXX00, RHXX00 are the blood bank's.
CREATE TABLE XK_BRXX00 (
    BRID00 numeric(12) PRIMARY KEY,
    MRN000 varchar(30),
    ZYH000 varchar(20),
    XM0000 varchar(40),
    XB0000 varchar(4),
    CSRQ00 char(8),
    SXZSD0 varchar(10),
    CHYS00 varchar(10),
    SCS000 varchar(10),
    ZDXX00 varchar(10),
    FDXX00 varchar(10),
    RHXX00 varchar(10)
);

-- XK_SXSQ00: a transfusion request (SQDH00 six digits). ZYID00 is the outpatient visit's
-- GHID00; SQZT00 "0" entered, "1" sent, "2" cross-matched, "3" issued; SFJWSX "0"/"1" no/
-- some past transfusions; dates "YYYYMMDD", times "HH24:MI:SS".
CREATE TABLE XK_SXSQ00 (
    SQDH00 varchar(20) PRIMARY KEY,
    XKBMBH numeric(6),
    ZYID00 numeric(12),
    BRID00 numeric(12),
    KSMC00 varchar(40),
    BQMC00 varchar(40),
    SXMD00 varchar(10),
    CH0000 varchar(10),
    YZMXID numeric(12),
    LRRXM0 varchar(20),
    LRRQ00 char(8),
    LRSJ00 char(8),
    SQZT00 char(1) DEFAULT '0',
    SFJWSX char(1),
    LCZDMC varchar(200),
    SXSZ00 varchar(40),
    SXCF00 varchar(40),
    SXSL00 numeric(10,2),
    SXDW00 varchar(10),
    CXRXM0 varchar(20),
    CYRQ00 char(8),
    SQYSBH numeric(8),
    SHYSXM varchar(20),
    SQRQ00 char(8),
    SQSJ00 char(8),
    YJSXRQ char(8),
    YJSRSJ char(8)
);
CREATE INDEX XK_SXSQ00_BRID00 ON XK_SXSQ00 (BRID00, SQRQ00);

-- XK_JYBGXM: the lab items of a report registration (BGDJID) that a transfusion request
-- records: JYXMMC the name, JYXMBH the order, JKBH00 the laboratory's item code.
CREATE TABLE XK_JYBGXM (
    BGDJID numeric(12) NOT NULL,
    BGXMID numeric(12) NOT NULL,
    JYXMID numeric(12) NOT NULL,
    JYXMMC varchar(40),
    JYXMBH numeric(6),
    JKBH00 varchar(20),
    PRIMARY KEY (BGDJID, JYXMID)
);

-- XK_SQDJG0: the recipient's result of one lab item for a request.
CREATE TABLE XK_SQDJG0 (
    ZYID00 numeric(12),
    SQDH00 varchar(20),
    BGXMID numeric(12),
    JYXMID numeric(12),
    JYJG00 varchar(100),
    CZRQ00 char(8),
    CZSJ00 char(8)
);
CREATE INDEX XK_SQDJG0_SQDH00 ON XK_SQDJG0 (SQDH00);

-- XK_LISJG0: the laboratory's reported results that the blood bank reads, by visit and
-- the laboratory's item code, with their report time.
CREATE TABLE XK_LISJG0 (
    ZYID00 numeric(12),
    JKBH00 varchar(20),
    JYJG00 varchar(200),
    BGRQ00 char(8),
    BGSJ00 char(8)
);
CREATE INDEX XK_LISJG0_ZYID00 ON XK_LISJG0 (ZYID00, JKBH00);

-- The blood components and the transfusion natures the request offers.
CREATE TABLE XK_SXCFBM (
    SXCFBM varchar(10) PRIMARY KEY,
    SXCFMC varchar(40) NOT NULL
);
CREATE TABLE XK_SXXZBM (
    SXXZBM varchar(10) PRIMARY KEY,
    SXXZMC varchar(40) NOT NULL
);

-- VW_XK_SXCFBM, VW_XK_SXXZBM: the components (SXCFMC) and natures (SXXZMC) in their order.
CREATE VIEW VW_XK_SXCFBM AS SELECT SXCFBM, SXCFMC FROM XK_SXCFBM;
CREATE VIEW VW_XK_SXXZBM AS SELECT SXXZBM, SXXZMC FROM XK_SXXZBM;

-- VW_MZ_XKBRXX: an outpatient visit (ZYID00 its GHID00) as the transfusion request takes
-- its recipient: name, sex, age in years, record number (MRN000), the visit's department,
-- registration number (ZYH000), the blood bank's residence, pregnancies and births when it
-- knows the patient, the visit's first Western diagnosis as the clinical diagnosis.
CREATE VIEW VW_MZ_XKBRXX AS
SELECT g.GHID00 ZYID00, b.BRID00, b.BRXM00 XM0000, b.BRXB00 XB0000,
       CASE WHEN b.BRCSRQ ~ '^[0-9]{8}$'
            THEN date_part('year', age(localtimestamp::date, to_date(b.BRCSRQ, 'YYYYMMDD')))::int::text END NL0000,
       trim(b.BRBLH0) MRN000, d.BMMC00 KSMC00, trim(g.GHH000) ZYH000, x.SXZSD0, x.CHYS00, x.SCS000,
       b.BRCSRQ CSRQ00,
       (SELECT z.ZDMC00 FROM YS_BRZDXX z WHERE z.GHID00 = g.GHID00 ORDER BY z.ZZDBZ0 DESC, z.ZDXXID LIMIT 1) LCZDMC
  FROM SF_BRXXB0 g
  JOIN BM_BRXXB0 b ON b.BRID00 = g.BRID00
  LEFT JOIN BM_BMBM00 d ON d.BMBH00 = COALESCE(g.JZKS00, g.GHKS00)
  LEFT JOIN XK_BRXX00 x ON x.BRID00 = g.BRID00;

-- VW_XK_SXSQ00: the requests with their recipient (name, sex, age, birth date, record and
-- registration numbers, residence, pregnancies, births from XK_BRXX00), the requesting
-- doctor's name, the state's name and readbz (non-zero: results already recorded).
CREATE VIEW VW_XK_SXSQ00 AS
SELECT a.*, x.XM0000 BRXM00, x.XB0000,
       CASE WHEN x.CSRQ00 ~ '^[0-9]{8}$'
            THEN date_part('year', age(localtimestamp::date, to_date(x.CSRQ00, 'YYYYMMDD')))::int::text END NL0000,
       x.CSRQ00, x.MRN000, x.ZYH000, x.SXZSD0, x.CHYS00, x.SCS000, y.ZWXM00 SQYSXM,
       CASE a.SQZT00 WHEN '0' THEN '录入' WHEN '1' THEN '申请' WHEN '2' THEN '配血' WHEN '3' THEN '发血' END SQZTMC,
       (SELECT count(*) FROM XK_SQDJG0 r WHERE r.SQDH00 = a.SQDH00) readbz
  FROM XK_SXSQ00 a
  LEFT JOIN XK_BRXX00 x ON x.BRID00 = a.BRID00
  LEFT JOIN BM_YGBM00 y ON y.YGBH00 = a.SQYSBH;
