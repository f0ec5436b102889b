-- YJ: exam, lab and treatment requests.
-- Requests (exam, lab, treatment and other chargeable items of a visit), key YJDJH0: the
-- 10-digit number the request pages take from SQ_YJ_YW0000_YJDJH0 before the row exists
-- (a text, as YJ_YWMX00 keys its items by it). ZYGHID/ZYHGHH the visit (its GHID00 and
-- GHH000 for an outpatient request, MZZYBZ "0"), ZLXMID/ZLXMJC the item, SL0000 the
-- quantity, ZJE000 the total the pricing keeps; KDYS00/KDYSXM, KDKSBH and YSSZKS the
-- ordering doctor, department and the doctor's own department, YJKSBH the executing one;
-- XMZT00 the state: "0" requested, "1" priced, "2" charged, "3" executed, "4" reported,
-- "5" returned as doubtful, "6" void, "7" refunded; SFDJH0 the charge document once
-- charged; YZCFID the prescription a derived request comes from, ZLDCCF the prescription
-- derived from it. CXDJH0 links a cancellation (冲销) to the request A it cancels: the
-- cancellation request is a row with CXDJH0 = A and the negated quantity and amount (in
-- state "0" or "1" until the charging desk refunds it), a replacement copy of A a new
-- request with CXDJH0 = A and A's quantity. A request that any row of its visit names in
-- CXDJH0 counts as reversed; the pages show neither it nor rows with a quantity of 0 or
-- less.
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
-- The business query by charging day reaches the requests from their charge documents.
CREATE INDEX IF NOT EXISTS YJ_YW0000_SFDJH0 ON YJ_YW0000 (SFDJH0);

-- The detail items of a request (YJDJH0): the sub-tests or sub-items ticked for it, one
-- row per item ZLXMID (a child of the request's item in VW_YS_YWMXXM), with its name
-- XMMC00, result unit JGDW00, reference value CKZ000, result text JGMS00 and remark
-- BZ0000; SL0000, ZXSL00 and the ZXRXM0/ZXRQ00/ZXSJ00 columns belong to the executing
-- department. ID0000 from SQ_YJ_YWMX00_ID0000 (the default when an insert names none).
CREATE SEQUENCE IF NOT EXISTS SQ_YJ_YWMX00_ID0000;
CREATE TABLE IF NOT EXISTS YJ_YWMX00 (
    ID0000 numeric(12) DEFAULT nextval('SQ_YJ_YWMX00_ID0000') PRIMARY KEY,
    YJDJH0 varchar(20) NOT NULL,
    ZLXMID numeric(12),
    XMMC00 varchar(100),
    JGDW00 varchar(20),
    CKZ000 varchar(100),
    JGMS00 varchar(400),
    BZ0000 varchar(100),
    SL0000 numeric(12,2),
    ZXSL00 numeric(12,2) DEFAULT 1,
    ZXRXM0 varchar(10),
    ZXRQ00 char(8),
    ZXSJ00 char(8)
);
CREATE INDEX IF NOT EXISTS YJ_YWMX00_YJDJH0 ON YJ_YWMX00 (YJDJH0);

-- The price lines of a request: one per charge item SFXMID (BM_YYSFXM) with the request's
-- group YJFZH0, the detail line MXID00 it belongs to (0 the request's item itself, -1 a
-- line added by hand), quantity SL0000 and multiple SFCS00, the priced unit amount JJJE00
-- within SFXX00..SFSX00 (an empty limit, and an upper limit of 0, mean none), the payer
-- shares GFJE00/ZFJE00/JZJE00, YBBZ00 "Y" insured, GDBZ00 "Y" a line the item always
-- carries, FJFYBZ "Y" an additional fee, GJBM00 the national code and SFLB00 the class
-- ("0" standard, "1" add-on, "2" material). Written by SP_YJ_YWJJ00 and the pricing
-- windows; ID0000 from SQ_YJ_YWJJ00_ID0000.
CREATE SEQUENCE IF NOT EXISTS SQ_YJ_YWJJ00_ID0000;
CREATE TABLE IF NOT EXISTS YJ_YWJJ00 (
    ID0000 numeric(12) DEFAULT nextval('SQ_YJ_YWJJ00_ID0000') PRIMARY KEY,
    YJDJH0 varchar(20) NOT NULL,
    YJFZH0 numeric(12),
    SFXMID numeric(12),
    MXID00 numeric(12),
    SL0000 numeric(12,2) DEFAULT 1,
    SFCS00 numeric(12,2) DEFAULT 1,
    JJJE00 numeric(14,4),
    SFXX00 numeric(14,4),
    SFSX00 numeric(14,4),
    GFJE00 numeric(12,2) DEFAULT 0,
    ZFJE00 numeric(12,2) DEFAULT 0,
    JZJE00 numeric(12,2) DEFAULT 0,
    YBBZ00 char(1) DEFAULT 'N',
    GDBZ00 char(1) DEFAULT 'N',
    FJFYBZ char(1) DEFAULT 'N',
    GJBM00 varchar(20),
    SFLB00 char(1) DEFAULT '0'
);
CREATE INDEX IF NOT EXISTS YJ_YWJJ00_YJDJH0 ON YJ_YWJJ00 (YJDJH0);
CREATE INDEX IF NOT EXISTS YJ_YWJJ00_YJFZH0 ON YJ_YWJJ00 (YJFZH0);

-- A request the other-items page inserts names only its visit, item and patient: the
-- database fills the registration number ZYHGHH of an outpatient request from its visit,
-- the item's name and unit, and the patient's name, sex and birth date, where the insert
-- left them empty.
CREATE OR REPLACE FUNCTION YJ_YW0000_FILL() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
    v_ghh  text;
    v_item record;
    v_pat  record;
BEGIN
    -- Each look-up fills only what the insert left empty, and only when its row exists:
    -- an item or patient not in the dictionaries keeps the values the insert gave.
    IF NEW.ZYHGHH IS NULL AND COALESCE(NEW.MZZYBZ, '0') = '0' AND NEW.ZYGHID IS NOT NULL THEN
        SELECT GHH000 INTO v_ghh FROM SF_BRXXB0 WHERE GHID00 = NEW.ZYGHID;
        IF FOUND THEN
            NEW.ZYHGHH := v_ghh;
        END IF;
    END IF;
    IF NEW.ZLXMID IS NOT NULL AND (NEW.ZLXMJC IS NULL OR NEW.DW0000 IS NULL) THEN
        SELECT left(z.ZLXMJC, 40) AS ZLXMJC, left(z.DW0000, 10) AS DW0000 INTO v_item
          FROM BM_ZLZD00 z WHERE z.ZLXMID = NEW.ZLXMID;
        IF FOUND THEN
            NEW.ZLXMJC := COALESCE(NEW.ZLXMJC, v_item.ZLXMJC);
            NEW.DW0000 := COALESCE(NEW.DW0000, v_item.DW0000);
        END IF;
    END IF;
    IF NEW.BRID00 IS NOT NULL AND (NEW.BRXM00 IS NULL OR NEW.XB0000 IS NULL OR NEW.CSRQ00 IS NULL) THEN
        SELECT left(p.BRXM00, 30) AS BRXM00, p.BRXB00, p.BRCSRQ INTO v_pat
          FROM BM_BRXXB0 p WHERE p.BRID00 = NEW.BRID00;
        IF FOUND THEN
            NEW.BRXM00 := COALESCE(NEW.BRXM00, v_pat.BRXM00);
            NEW.XB0000 := COALESCE(NEW.XB0000, v_pat.BRXB00);
            NEW.CSRQ00 := COALESCE(NEW.CSRQ00, v_pat.BRCSRQ);
        END IF;
    END IF;
    RETURN NEW;
END;
$$;
CREATE TRIGGER YJ_YW0000_FILL BEFORE INSERT ON YJ_YW0000 FOR EACH ROW EXECUTE FUNCTION YJ_YW0000_FILL();

-- YJ_YWJCBG: the text report of an exam, one row per request, written by the exam
-- system; the workstation only reads it. JCSJ00 the findings ("检查所见"), ZDJG00 the
-- conclusion ("诊断结果"), JGBG00 the report ("结果报告") as rich text (RTF).
CREATE TABLE IF NOT EXISTS YJ_YWJCBG (
    YJDJH0 varchar(20) PRIMARY KEY,
    JCSJ00 text,
    ZDJG00 text,
    JGBG00 bytea
);
