-- YJ: exam, lab and treatment requests.

-- The items of a request (YJDJH0): one row per treatment item ZLXMID.
CREATE TABLE IF NOT EXISTS YJ_YWMX00 (
    YJDJH0 varchar(20) NOT NULL,
    ZLXMID numeric(12),
    ZXSL00 numeric(12,2) DEFAULT 1
);
CREATE INDEX IF NOT EXISTS YJ_YWMX00_YJDJH0 ON YJ_YWMX00 (YJDJH0);

-- Requests (exam, lab, treatment and other chargeable items of a visit), key YJDJH0: the
-- 10-digit number the request pages take from SQ_YJ_YW0000_YJDJH0 before the row exists
-- (a text, as YJ_YWMX00 keys its items by it). ZYGHID/ZYHGHH the visit (its GHID00 and
-- GHH000 for an outpatient request, MZZYBZ "0"), ZLXMID/ZLXMJC the item, SL0000 the
-- quantity, ZJE000 the total the pricing keeps; KDYS00/KDYSXM, KDKSBH and YSSZKS the
-- ordering doctor, department and the doctor's own department, YJKSBH the executing one;
-- XMZT00 the state: "0" requested, "1" priced, "2" charged, "3" executed, "4" reported,
-- "5" returned as doubtful; SFDJH0 the charge document once charged; CXDJH0 the request
-- this one reverses; YZCFID the prescription a derived request comes from, ZLDCCF the
-- prescription derived from it.
CREATE SEQUENCE IF NOT EXISTS SQ_YJ_YW0000_YJDJH0;
CREATE TABLE IF NOT EXISTS YJ_YW0000 (
    YJDJH0 varchar(20) PRIMARY KEY,
    YJFZH0 numeric(12),
    BRID00 numeric(12),
    ZYGHID numeric(12),
    ZYHGHH char(12),
    MZZYBZ char(1) DEFAULT '0',
    BRXM00 varchar(30),
    XB0000 varchar(10),
    CSRQ00 char(8),
    YEXM00 varchar(10),
    ZLXMID numeric(12),
    ZLXMJC varchar(40),
    SL0000 numeric(12,2) DEFAULT 1,
    ZXSL00 numeric(12,2) DEFAULT 0,
    DW0000 varchar(10),
    YJKSBH numeric(6),
    KDYS00 numeric(8),
    KDYSXM varchar(10),
    KDKSBH numeric(6),
    YSSZKS numeric(6),
    KDRQ00 char(8),
    KDSJ00 char(8),
    LRXM00 varchar(10),
    JZBZ00 char(1) DEFAULT 'N',
    BWMC00 varchar(100),
    BWBH00 varchar(100),
    BBID00 varchar(5),
    ZDID00 varchar(10),
    ZDMC00 varchar(60),
    XMZT00 char(1) DEFAULT '0',
    YZCFID varchar(16),
    YPNM00 numeric(12),
    DCBZ00 char(1) DEFAULT '0',
    CXDJH0 varchar(20),
    SFDJH0 numeric(12) DEFAULT 0,
    ZJE000 numeric(12,2) DEFAULT 0,
    BZ0000 varchar(50),
    SM0000 varchar(100),
    JCQZY0 varchar(200),
    MC0000 varchar(50),
    BH0000 varchar(12),
    ZSDYMC varchar(200),
    TSBSMC varchar(200),
    SQID00 numeric(12),
    ZLDCCF varchar(16),
    KDBQ00 numeric(6),
    APRXM0 varchar(10),
    APRQ00 char(8),
    APSJ00 char(8),
    ZXR000 numeric(8),
    ZXRXM0 varchar(10),
    ZXRQ00 char(8),
    ZXSJ00 char(8),
    ZXYS00 numeric(8),
    ZXYSXM varchar(10),
    JGLR00 varchar(200),
    JGBGRQ char(8),
    JGBGYS numeric(8),
    BGYSXM varchar(10),
    FBZXBZ varchar(1),
    YJLRBZ varchar(1),
    JGZCBZ varchar(1),
    BQSFBZ varchar(1)
);
-- The visit's requests by its number (the unpaid total) and by its id (the pages, the
-- charging of the items).
CREATE INDEX IF NOT EXISTS YJ_YW0000_ZYHGHH ON YJ_YW0000 (ZYHGHH, MZZYBZ, XMZT00);
CREATE INDEX IF NOT EXISTS YJ_YW0000_ZYGHID ON YJ_YW0000 (ZYGHID, MZZYBZ, XMZT00);
-- The request a cancelling one names: the unpaid-items view looks each request's up.
CREATE INDEX IF NOT EXISTS YJ_YW0000_CXDJH0 ON YJ_YW0000 (CXDJH0);
