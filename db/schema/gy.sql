-- GY: the supply room's goods and the departments' requisitions of them. The supply
-- room's program keeps the dictionary and stock and issues, returns or books what the
-- departments ask for; the workstation writes and edits requisitions.

-- The goods: WPBH00 the four-character code, WPXZ00 its nature (0 包 a pack, 1 一次性
-- disposable, 2 消毒 sterilised), WPDJ00 the price of one unit WPDW00, GYKSBH the supply
-- department that keeps it, DQKCL0 its stock there, TYBZ00 "1" no longer issued.
CREATE TABLE GY_WPBM00 (
    WPBH00 varchar(4) PRIMARY KEY,
    WPMC00 varchar(40) NOT NULL,
    PYSM00 varchar(20),
    WBSM00 varchar(20),
    WPXZ00 char(1) DEFAULT '1',
    WPGG00 varchar(10),
    WPDW00 varchar(10),
    WPDJ00 numeric(12,4) DEFAULT 0,
    GYKSBH numeric(6),
    DQKCL0 numeric(12,2) DEFAULT 0,
    TYBZ00 char(1) DEFAULT '0'
);

-- A department's standing list of the goods it usually asks for.
CREATE TABLE GY_KSLYWH (
    BMBH00 numeric(6) NOT NULL,
    WPBH00 varchar(4) NOT NULL,
    PRIMARY KEY (BMBH00, WPBH00)
);

-- A requisition: QLDH00 from sq_gy_kswply_qldh00, QLKSBH the requesting department, QLRBH0
-- the requester, QLRQ00/QLSJ00 the request date and time, QLCZY0 who wrote it, FFKSBH the
-- issuing supply department, ZT0000 1 applied, 2 returned, 3 issued, 4 write-off
-- requested; FFRBH0/FFRQ00/FFSJ00 the issue, written by the supply room.
CREATE SEQUENCE sq_gy_kswply_qldh00;
CREATE TABLE GY_KSWPLY (
    QLDH00 varchar(20) PRIMARY KEY,
    QLKSBH numeric(6) NOT NULL,
    QLRBH0 numeric(8),
    QLRQ00 char(8),
    QLSJ00 char(8) DEFAULT to_char(localtimestamp, 'HH24:MI:SS'),
    QLCZY0 numeric(8),
    ZT0000 char(1) DEFAULT '1' NOT NULL,
    FFKSBH numeric(6),
    FFRBH0 numeric(8),
    FFRQ00 char(8),
    FFSJ00 char(8)
);
CREATE INDEX GY_KSWPLY_QLKSBH ON GY_KSWPLY (QLKSBH, QLRQ00);

-- Its lines: QLSL00 asked for, SFSL00 issued (the supply room's). One line per goods.
CREATE SEQUENCE SQ_GY_WPLYMX_ID0000;
CREATE TABLE GY_WPLYMX (
    ID0000 numeric(12) PRIMARY KEY,
    QLDH00 varchar(20) NOT NULL,
    WPBH00 varchar(4) NOT NULL,
    QLSL00 numeric(12,2),
    SFSL00 numeric(12,2),
    UNIQUE (QLDH00, WPBH00)
);

-- The supply departments: those that keep goods.
CREATE VIEW VW_GY_GYXGKS AS
SELECT b.BMBH00, b.BMMC00
  FROM BM_BMBM00 b
 WHERE COALESCE(b.FLAG00, '1') = '1' AND EXISTS (SELECT 1 FROM GY_WPBM00 w WHERE w.GYKSBH = b.BMBH00);

CREATE VIEW VW_GY_WPBM00 AS
SELECT WPMC00, PYSM00, WBSM00, WPXZ00, WPGG00, WPDW00, WPBH00, DQKCL0, WPDJ00, GYKSBH
  FROM GY_WPBM00
 WHERE COALESCE(TYBZ00, '0') <> '1';

CREATE VIEW VW_GY_KSLYWH AS
SELECT l.BMBH00, w.WPBH00, w.WPMC00, w.WPXZ00, w.WPGG00, w.WPDW00, w.WPDJ00
  FROM GY_KSLYWH l
  JOIN GY_WPBM00 w ON w.WPBH00 = l.WPBH00;

CREATE VIEW VW_GY_KSWPLY AS
SELECT h.QLDH00, h.QLKSBH, k.BMMC00 AS QLKSMC, h.QLRBH0, r.ZWXM00 AS QLRMC0, h.QLRQ00, h.QLSJ00, h.FFKSBH,
       f.BMMC00 AS FFKSMC, h.FFRBH0, i.ZWXM00 AS FFRMC0, h.FFRQ00, h.FFSJ00, h.ZT0000,
       CASE h.ZT0000 WHEN '1' THEN '申领' WHEN '2' THEN '退回' WHEN '3' THEN '已发放' WHEN '4' THEN '冲消申请'
                     ELSE h.ZT0000 END AS ZTMC00,
       h.QLCZY0
  FROM GY_KSWPLY h
  LEFT JOIN BM_BMBM00 k ON k.BMBH00 = h.QLKSBH
  LEFT JOIN BM_BMBM00 f ON f.BMBH00 = h.FFKSBH
  LEFT JOIN BM_YGBM00 r ON r.YGBH00 = h.QLRBH0
  LEFT JOIN BM_YGBM00 i ON i.YGBH00 = h.FFRBH0;

CREATE VIEW VW_GY_WPLYMX AS
SELECT m.ID0000, m.QLDH00, m.WPBH00, w.WPMC00, w.WPGG00, w.WPDW00, w.WPXZ00,
       CASE w.WPXZ00 WHEN '0' THEN '包' WHEN '1' THEN '一次性' WHEN '2' THEN '消毒' END AS WPXZMC,
       w.WPDJ00, m.QLSL00, m.SFSL00
  FROM GY_WPLYMX m
  LEFT JOIN GY_WPBM00 w ON w.WPBH00 = m.WPBH00;

-- A recovery request: the department asks the supply room to take goods back. HSDH00 from
-- sq_gy_wphs00_hsdh00, SQKSBH the requesting department, SQRBH0 the requester, SQRQ00/
-- SQSJ00 the request date and time, SQCZY0 who wrote it, HSKSBH the recovering supply
-- department, HSZT00 1 applied, 2 returned (other states are the supply room's).
CREATE SEQUENCE sq_gy_wphs00_hsdh00;
CREATE TABLE GY_WPHS00 (
    HSDH00 varchar(20) PRIMARY KEY,
    SQKSBH numeric(6) NOT NULL,
    SQRBH0 numeric(8),
    SQRQ00 char(8),
    SQSJ00 char(8),
    SQCZY0 numeric(8),
    HSZT00 char(1) DEFAULT '1' NOT NULL,
    HSKSBH numeric(6)
);
CREATE INDEX GY_WPHS00_SQKSBH ON GY_WPHS00 (SQKSBH, SQRQ00);

-- Its lines: SQSL00 the quantity, HSXZ00 the recovery nature ("0" used normally, "1"
-- expired). One line per goods.
CREATE TABLE GY_WPHSMX (
    HSDH00 varchar(20) NOT NULL,
    WPBH00 varchar(4) NOT NULL,
    SQSL00 numeric(12,2),
    HSXZ00 char(1),
    PRIMARY KEY (HSDH00, WPBH00)
);

-- Departments a request may name.
CREATE VIEW VW_GY_KS0000 AS
SELECT BMBH00, BMMC00 FROM BM_BMBM00 WHERE COALESCE(FLAG00, '1') = '1';

-- Goods the supply room takes back: what is in use and not disposable is filtered by the
-- entry; this view only leaves out goods no longer kept.
CREATE VIEW VW_GY_WPBMOD AS
SELECT WPMC00, PYSM00, WBSM00, WPXZ00, WPGG00, WPDW00, WPBH00
  FROM GY_WPBM00
 WHERE COALESCE(TYBZ00, '0') <> '1';

CREATE VIEW VW_GY_WPHS00 AS
SELECT h.HSDH00, h.SQKSBH, k.BMMC00 AS SQKSMC, h.SQRBH0, r.ZWXM00 AS SQRMC0, h.SQRQ00, h.SQSJ00, h.HSZT00,
       CASE h.HSZT00 WHEN '1' THEN '申请' WHEN '2' THEN '退回' ELSE h.HSZT00 END AS ZTMC00,
       h.HSKSBH, s.BMMC00 AS HSKSMC, h.SQCZY0
  FROM GY_WPHS00 h
  LEFT JOIN BM_BMBM00 k ON k.BMBH00 = h.SQKSBH
  LEFT JOIN BM_BMBM00 s ON s.BMBH00 = h.HSKSBH
  LEFT JOIN BM_YGBM00 r ON r.YGBH00 = h.SQRBH0;

CREATE VIEW VW_GY_WPHSMX AS
SELECT m.HSDH00, m.WPBH00, w.WPMC00, w.WPXZ00,
       CASE w.WPXZ00 WHEN '0' THEN '包' WHEN '1' THEN '一次性' WHEN '2' THEN '消毒' END AS WPXZMC,
       w.WPGG00, w.WPDW00, m.SQSL00, m.HSXZ00
  FROM GY_WPHSMX m
  LEFT JOIN GY_WPBM00 w ON w.WPBH00 = m.WPBH00;
