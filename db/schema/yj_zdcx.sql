-- What the treatment-item dictionary query reads beside BM_ZLZD00 and the charge links of
-- db/schema/yj_zd.sql.

-- BM_ZLXMLB: the item categories (LBBH00 of BM_ZLZD00) and their names.
CREATE TABLE BM_ZLXMLB (
    LBBH00 varchar(4) PRIMARY KEY,
    LBMC00 varchar(20) NOT NULL
);

-- The further columns of a charge link: GXID00 its number, BQSFBZ "Y" ward income, FJFYBZ
-- "Y" an additional charge, MXXMID the document the line belongs to, TCJE00 the link's own
-- cash amount (empty: the charge item's price), TYBZ00 "Y" stopped, BZ0000 a remark.
ALTER TABLE XT_ZLSFGX ADD COLUMN IF NOT EXISTS GXID00 numeric(12);
ALTER TABLE XT_ZLSFGX ADD COLUMN IF NOT EXISTS BQSFBZ char(1) DEFAULT 'N';
ALTER TABLE XT_ZLSFGX ADD COLUMN IF NOT EXISTS FJFYBZ char(1) DEFAULT 'N';
ALTER TABLE XT_ZLSFGX ADD COLUMN IF NOT EXISTS MXXMID numeric(12);
ALTER TABLE XT_ZLSFGX ADD COLUMN IF NOT EXISTS TCJE00 numeric(14,4);
ALTER TABLE XT_ZLSFGX ADD COLUMN IF NOT EXISTS TYBZ00 char(1) DEFAULT 'N';
ALTER TABLE XT_ZLSFGX ADD COLUMN IF NOT EXISTS BZ0000 varchar(100);

-- VW_BM_YXZLZD: the treatment items in use (not stopped before today): ZLXMID, ZLXMJC,
-- ZLXMBH.
CREATE VIEW VW_BM_YXZLZD AS
SELECT ZLXMID, ZLXMJC, ZLXMBH
  FROM BM_ZLZD00
 WHERE TZRQ00 IS NULL OR TZRQ00 >= to_char(localtimestamp, 'YYYYMMDD')::bpchar;
