-- The doctors' weekly duty roster as the hospital's scheduling program keeps it: one row per
-- doctor (YSYGBH), department (YSKSBH) and weekday YSPBXQ (1 Sunday, 2 Monday … 7
-- Saturday) with the room YSZC00, the category YSMZLB and special clinic YSZKMC (names),
-- the session YSPBSJ ("08:00-11:30"), the limits YSPBXH and YSYYH0 with their list
-- YYXHMX, the first number HZQSXH, TZBZ00 "1" stopped, the triage, phone and web
-- appointment counts and numbers (FZYYS0/FZYYMX, DHYYS0/DHYYMX, WLYYS0/WLYYMX), the
-- minutes per patient PJZZSJ and PBLX00 ("0" a doctor's session, "1" a department's).
CREATE TABLE SF_YSPBB0 (
    YSPBID numeric(12) PRIMARY KEY,
    YSYGBH numeric(8),
    YSKSBH numeric(6) NOT NULL,
    YSZC00 varchar(60),
    YSMZLB varchar(40),
    YSZKMC varchar(60),
    YSPBXQ numeric(1) NOT NULL,
    YSPBSJ varchar(20),
    YSPBXH numeric(6) DEFAULT 0,
    YSYYH0 numeric(6) DEFAULT 0,
    YYXHMX varchar(400),
    HZQSXH numeric(6) DEFAULT 1,
    TZBZ00 char(1) DEFAULT '0',
    FZYYS0 numeric(6) DEFAULT 0,
    DHYYS0 numeric(6) DEFAULT 0,
    WLYYS0 numeric(6) DEFAULT 0,
    FZYYMX varchar(400),
    DHYYMX varchar(400),
    WLYYMX varchar(400),
    PJZZSJ numeric(4),
    PBLX00 char(1) DEFAULT '0' NOT NULL
);
CREATE INDEX SF_YSPBB0_YSYGBH ON SF_YSPBB0 (YSYGBH, YSPBXQ);

-- vw_sf_yspbb0: the roster as the roster window shows it, with the doctor's badge number
-- YSXKH0 and name YSXM00, the department's name YSKSMC, the weekday's name PBXQMC and the
-- stop flag's name TZBZMC ("停诊" or "正常").
CREATE VIEW vw_sf_yspbb0 AS
SELECT p.YSPBID, trim(y.XKH000) AS YSXKH0, y.ZWXM00 AS YSXM00, d.BMMC00 AS YSKSMC, p.YSZC00, p.YSMZLB, p.YSZKMC,
       (ARRAY['星期日', '星期一', '星期二', '星期三', '星期四', '星期五', '星期六'])[p.YSPBXQ::int] AS PBXQMC,
       p.YSPBSJ, p.YSPBXH, p.YSYYH0, p.YYXHMX, p.HZQSXH,
       CASE WHEN p.TZBZ00 = '1' THEN '停诊' ELSE '正常' END AS TZBZMC,
       p.FZYYS0, p.DHYYS0, p.WLYYS0, p.FZYYMX, p.DHYYMX, p.WLYYMX, p.PJZZSJ, p.YSPBXQ, p.PBLX00,
       p.YSYGBH, p.YSKSBH
  FROM SF_YSPBB0 p
  LEFT JOIN BM_YGBM00 y ON y.YGBH00 = p.YSYGBH
  LEFT JOIN BM_BMBM00 d ON d.BMBH00 = p.YSKSBH;

-- vw_sf_mzghks: the departments the roster's department picker offers (BH0000, PYSM00,
-- WBSM00, BMMC00 and the kind BMXZ00).
CREATE VIEW vw_sf_mzghks AS
SELECT BMBH00, BH0000, PYSM00, WBSM00, BMMC00, BMXZ00 FROM BM_BMBM00;

-- VW_SF_YSXX00: the doctors the roster's doctor picker offers.
CREATE VIEW VW_SF_YSXX00 AS
SELECT y.YGBH00, trim(y.XKH000) AS XKH000, y.PYSM00, y.WBSM00, y.ZWXM00, NULL::varchar(40) AS YWXM00,
       NULL::varchar(4) AS XB0000, d.BMMC00
  FROM BM_YGBM00 y
  LEFT JOIN BM_BMBM00 d ON d.BMBH00 = y.BMBH00;
