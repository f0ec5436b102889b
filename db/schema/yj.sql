-- YJ: exam, lab and treatment requests.

-- Request headers, one per ordered lab test, exam, operation, treatment or other item of
-- a visit; the request pages write them, charging, the executing departments and the
-- laboratory system move them on. YJDJH0 from SQ_YJ_YW0000_YJDJH0 (taken before the row
-- exists); MZZYBZ "0" outpatient, "1" inpatient, "2" other; ZYGHID the visit (GHID00 for
-- an outpatient request), ZYHGHH its registration number; XMZT00 "0" requested, "1"
-- priced, "2" charged, "3" executed, "4" reported, "5" returned as doubtful, "6" void or
-- reversed, "7" refunded; CXDJH0 the request a row reverses or replaces; YZCFID the
-- prescription a derived request came from. Dates "YYYYMMDD", times "HH24:MI:SS".
CREATE SEQUENCE IF NOT EXISTS SQ_YJ_YW0000_YJDJH0;
CREATE TABLE IF NOT EXISTS YJ_YW0000 (
    YJDJH0 numeric(12) PRIMARY KEY,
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
    SL0000 numeric(12,2),
    ZXSL00 numeric(12,2) DEFAULT 0,
    DW0000 varchar(20),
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
    CXDJH0 numeric(12),
    SFDJH0 numeric(12),
    ZJE000 numeric(14,4) DEFAULT 0,
    BZ0000 varchar(50),
    SM0000 varchar(100),
    JCQZY0 varchar(400),
    MC0000 varchar(50),
    BH0000 varchar(12),
    ZSDYMC varchar(400),
    TSBSMC varchar(400),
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
CREATE INDEX IF NOT EXISTS YJ_YW0000_ZYGHID ON YJ_YW0000 (ZYGHID, MZZYBZ);
CREATE INDEX IF NOT EXISTS YJ_YW0000_ZYHGHH ON YJ_YW0000 (ZYHGHH);
CREATE INDEX IF NOT EXISTS YJ_YW0000_BRID00 ON YJ_YW0000 (BRID00, MZZYBZ);
CREATE INDEX IF NOT EXISTS YJ_YW0000_YZCFID ON YJ_YW0000 (YZCFID);
CREATE INDEX IF NOT EXISTS YJ_YW0000_CXDJH0 ON YJ_YW0000 (CXDJH0);

-- The items of a request (YJDJH0): one row per treatment item ZLXMID.
CREATE TABLE IF NOT EXISTS YJ_YWMX00 (
    YJDJH0 varchar(20) NOT NULL,
    ZLXMID numeric(12),
    ZXSL00 numeric(12,2) DEFAULT 1
);
CREATE INDEX IF NOT EXISTS YJ_YWMX00_YJDJH0 ON YJ_YWMX00 (YJDJH0);
