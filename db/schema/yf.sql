-- YF: pharmacy stock, kept by the pharmacy programs and only read by the workstation.

-- Stock of a drug in a pharmacy (YFBMBH the pharmacy's department), SJKCSL in the
-- smallest unit on the shelf, YKKCSL the same by the pharmacy's accounts; PDXH00 "0" not
-- stocked, ZTBZ00 "1" stopped.
CREATE TABLE IF NOT EXISTS YF_YPKCXX (
    YFBMBH numeric(6) NOT NULL,
    YPNM00 numeric(12) NOT NULL,
    SJKCSL numeric(16,4) DEFAULT 0,
    YKKCSL numeric(16,4),
    PDXH00 varchar(10) DEFAULT '1',
    ZTBZ00 char(1) DEFAULT '0',
    F2J000 numeric(14,4),
    FYDW00 varchar(10),
    PRIMARY KEY (YFBMBH, YPNM00)
);

-- Stock by batch (SCPH00) at its retail price LSDJ00.
CREATE TABLE IF NOT EXISTS YF_PCKCMX (
    YFBMBH numeric(6) NOT NULL,
    YPNM00 numeric(12) NOT NULL,
    SCPH00 varchar(40) NOT NULL,
    LSDJ00 numeric(14,4) DEFAULT 0,
    SJKCSL numeric(16,4) DEFAULT 0
);
CREATE INDEX IF NOT EXISTS YF_PCKCMX_YPNM00 ON YF_PCKCMX (YFBMBH, YPNM00);

-- The pharmacy's copy of an outpatient prescription, built by the doctor's save from the
-- doctor's copy (YS_CFXXB0) and worked from by the charging desk and the pharmacy.
-- CFLSH0 the prescription number (blank-padded to 16), YFBMBH the dispensing pharmacy,
-- GHID00/GHH000 the visit, DJH000 the charge document (0 until charged), CFZT00 the
-- pharmacy state: "0" not charged, "1" charged, "2" dispensed, "3" voided, "4" not
-- reviewed, "5" returned, "6" refunded. BCCFH0 the prescription this row supplements or
-- reverses (empty for an ordinary one), TSBZBH the insurance special disease, CFZJE0 the
-- total, BZ0000 a remark ("诊疗项目带出处方" for one derived from a treatment item), THBZ00
-- "1" returned to the doctor by the pharmacy.
CREATE TABLE IF NOT EXISTS YF_MZCF00 (
    CFLSH0 char(16) PRIMARY KEY,
    YFBMBH numeric(6),
    GHID00 numeric(12),
    GHH000 char(12),
    BRID00 numeric(12),
    BRXM00 varchar(40),
    XB0000 varchar(10),
    CSRQ00 char(8),
    DJH000 numeric(12) DEFAULT 0,
    YSGZH0 numeric(8),
    YSXM00 varchar(20),
    SSKS00 numeric(6),
    GHKS00 numeric(6),
    ZYTS00 numeric(4) DEFAULT 1,
    YPDLBH char(1),
    CFXZ00 char(1) DEFAULT '0',
    BZID00 numeric(8),
    BZMC00 varchar(60),
    CFZT00 char(1) DEFAULT '0',
    SFKSLY char(1) DEFAULT 'N',
    PSZT00 char(1) DEFAULT '0',
    FJFDJH numeric(12) DEFAULT 0,
    CZY000 numeric(8),
    SRRQ00 char(8),
    SRSJ00 char(8),
    CFZJE0 numeric(12,2) DEFAULT 0,
    BRDZ00 varchar(100),
    BZ0000 varchar(100),
    CFSRBZ char(1) DEFAULT '0',
    ZYDJS0 numeric(4) DEFAULT 0,
    ZYMRCS numeric(4) DEFAULT 0,
    BCCFH0 char(16),
    TSBZBH varchar(12),
    ZYSFJJ varchar(1),
    ZYSFNJ varchar(1),
    ZYNJJL numeric(6),
    ZJZFID varchar(10),
    ZYMRJS numeric(4),
    TSYS00 numeric(4) DEFAULT -1,
    DYCJSL numeric(6) DEFAULT 0,
    DYCJQL numeric(6) DEFAULT 0,
    DECJSL numeric(6) DEFAULT 0,
    DECJQL numeric(6) DEFAULT 0,
    BRZJBH varchar(40),
    CFDGS0 varchar(10),
    THBZ00 char(1) DEFAULT '0'
);
-- The charging at the doctor's desk reads a visit's prescriptions by GHID00 and GHH000,
-- the supplements by BCCFH0, a document's prescriptions by DJH000.
CREATE INDEX IF NOT EXISTS YF_MZCF00_GHID00 ON YF_MZCF00 (GHID00, CFZT00);
CREATE INDEX IF NOT EXISTS YF_MZCF00_GHH000 ON YF_MZCF00 (GHH000, CFZT00);
CREATE INDEX IF NOT EXISTS YF_MZCF00_BCCFH0 ON YF_MZCF00 (BCCFH0);
CREATE INDEX IF NOT EXISTS YF_MZCF00_DJH000 ON YF_MZCF00 (DJH000);
-- The reward query counts a doctor's prescriptions of a month.
CREATE INDEX IF NOT EXISTS YF_MZCF00_YSGZH0 ON YF_MZCF00 (YSGZH0, SRRQ00);

-- The lines of the pharmacy's copy, in the pharmacy's units: LSDJ00 the unit price,
-- YPZSL0 the quantity, SFZBY0 "Y" a drug the patient brings (not charged), ZFJE00 the
-- part the patient pays himself (what his deposit is charged), ZFBL00 the self-pay ratio.
CREATE TABLE IF NOT EXISTS YF_MZCFMX (
    CFID00 numeric(12) PRIMARY KEY,
    CFLSH0 char(16) NOT NULL,
    YPNM00 numeric(12),
    YPMC00 varchar(60),
    YPGG00 varchar(40),
    LSDJ00 numeric(14,4) DEFAULT 0,
    YPYFMC varchar(40),
    PCMC00 varchar(40),
    CSL000 numeric(12,4),
    JLDW00 varchar(10),
    YYSJ00 numeric(6),
    YYSJDW varchar(8),
    YFSMMC varchar(60),
    ZB0000 varchar(4),
    ZJYFMC varchar(40),
    XMYFMC varchar(40),
    YPZSL0 numeric(12,3) DEFAULT 0,
    CFDW00 varchar(10),
    ZHL000 numeric(12,4),
    CXBZ00 char(1),
    SFXS00 char(1),
    SFZBY0 char(1) DEFAULT 'N',
    THBZ00 char(1) DEFAULT '0',
    PSLBID varchar(4),
    ZFBL00 numeric(6,4),
    YBLB00 char(1),
    BZ0000 varchar(60),
    ZXCS00 numeric(4),
    CQLY00 varchar(40),
    F2J000 numeric(14,4),
    TSYS00 numeric(4),
    ZFFSBZ varchar(2),
    ZFJE00 numeric(12,2)
);
CREATE INDEX IF NOT EXISTS YF_MZCFMX_CFLSH0 ON YF_MZCFMX (CFLSH0);

-- A line written without its self-paid amount (the doctor's save copies the lines from
-- the doctor's copy and leaves it to the database) pays the whole line, nothing for a drug
-- the patient brings himself. The whole line is what the doctor's line of the same id
-- comes to, to the cent with halves to even, as the doctor's total adds its lines: the
-- pharmacy's quantity in its own packs is rounded to three places and would charge the
-- patient another amount than the prescription's total. Without a doctor's line it is
-- the pharmacy line's own quantity times its price, rounded the same way.
CREATE OR REPLACE FUNCTION YF_MZCFMX_ZFJE00() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    v_amount numeric;
    v_cents numeric;
    v_whole numeric;
BEGIN
    IF NEW.ZFJE00 IS NULL THEN
        IF COALESCE(NEW.SFZBY0, 'N') = 'Y' THEN
            NEW.ZFJE00 := 0;
        ELSE
            SELECT COALESCE(d.YPZSL0, 0) * COALESCE(d.LSDJ00, 0) INTO v_amount
              FROM YS_CFMX00 d WHERE d.CFID00 = NEW.CFID00 AND d.CFLSH0 = NEW.CFLSH0;
            IF NOT FOUND THEN
                v_amount := COALESCE(NEW.YPZSL0, 0) * COALESCE(NEW.LSDJ00, 0);
            END IF;
            v_cents := abs(v_amount) * 100;
            v_whole := floor(v_cents);
            IF v_cents - v_whole > 0.5 OR (v_cents - v_whole = 0.5 AND mod(v_whole, 2) = 1) THEN
                v_whole := v_whole + 1;
            END IF;
            NEW.ZFJE00 := sign(v_amount) * v_whole / 100;
        END IF;
    END IF;
    RETURN NEW;
END;
$$;
CREATE TRIGGER YF_MZCFMX_ZFJE00 BEFORE INSERT ON YF_MZCFMX
    FOR EACH ROW EXECUTE FUNCTION YF_MZCFMX_ZFJE00();

-- The dispensing queue of the pharmacies: one row per charged prescription waiting to
-- be dispensed. FYDLXH the patient's number in the queue (SQ_YF_CFDL00_PHZXH0, one number
-- for all the prescriptions queued together), PYCKBH the window that prepares and FYCKBH
-- the window that hands out the drugs (rooms of BM_CKBM00 of the pharmacy; 0 when no
-- window of the pharmacy is open), DLRQ00/DLSJ00 when it was queued, CZBZ00 who queued it
-- ("2" the doctor's desk). The pharmacy's own marks: ZT0000 its work on the prescription
-- ("0" waiting, above it printed or prepared), DYRQ00 the day the prescription was printed,
-- THBZ00 "1" returned to the doctor by the pharmacy.
CREATE SEQUENCE IF NOT EXISTS SQ_YF_CFDL00_PHZXH0;
CREATE TABLE IF NOT EXISTS YF_CFDL00 (
    CFLSH0 char(16) PRIMARY KEY,
    YFBMBH numeric(6),
    BRID00 numeric(12),
    FYDLXH numeric(12),
    PYCKBH numeric(8) DEFAULT 0,
    FYCKBH numeric(8) DEFAULT 0,
    DLRQ00 char(8),
    DLSJ00 char(8),
    CZBZ00 char(1),
    ZT0000 char(1) DEFAULT '0',
    DYRQ00 char(8),
    THBZ00 char(1) DEFAULT '0'
);
CREATE INDEX IF NOT EXISTS YF_CFDL00_BRID00 ON YF_CFDL00 (BRID00);

-- Pharmacy stock-out documents: a department's borrowing of drugs from a pharmacy
-- (CKLXBH "08") and its requisition from a pharmacy ("01"). CKDH00 the number
-- (SF_YK_GETLSH 'YF_CKDH00'), YFBMBH the pharmacy that lends or issues, CKBMBH the
-- requesting department, CZY000 who wrote or last changed it, SRRQ00/SRSJ00 when. The
-- workstation writes documents in the state CKZT00 "0" (unconfirmed) and may change or
-- delete only those; the pharmacy's program confirms them (QRR000, QRRQ00, QRSJ00, the
-- collector LYRBH0, CKZT00 other than "0") and records a borrowing's return (JYSFGH "N"
-- not returned, "Y" returned).
CREATE TABLE IF NOT EXISTS YF_YPCKD0 (
    CKDH00 char(16) PRIMARY KEY,
    YFBMBH numeric(6) NOT NULL,
    CKBMBH numeric(6) NOT NULL,
    CKLXBH char(2) NOT NULL,
    CKZT00 char(1) DEFAULT '0' NOT NULL,
    JYSFGH char(1) DEFAULT 'N',
    CZY000 numeric(8),
    SRRQ00 char(8),
    SRSJ00 char(8),
    QRR000 numeric(8),
    QRRQ00 char(8),
    QRSJ00 char(8),
    LYRBH0 numeric(8),
    BZ0000 varchar(100)
);
-- A department's lists read its documents of a type by application or confirmation date.
CREATE INDEX IF NOT EXISTS YF_YPCKD0_SRRQ00 ON YF_YPCKD0 (CKBMBH, CKLXBH, SRRQ00);
CREATE INDEX IF NOT EXISTS YF_YPCKD0_QRRQ00 ON YF_YPCKD0 (CKBMBH, CKLXBH, QRRQ00);

-- The lines of a stock-out document: YPCKPC from SQ_YF_YPCKMX_YPCKPC; the drug (YPNM00,
-- with its name and strength (规格) copied from the dictionary, as wide as there), the
-- quantity CKSL00 in the unit CKDW00, which holds ZHL000 base units, at the retail price
-- LSDJ00 and purchase price GJDJ00 of one such unit. The borrowing windows write CXBZ00
-- "Z"; SCPH00 the batch, written by the requisition.
CREATE SEQUENCE IF NOT EXISTS SQ_YF_YPCKMX_YPCKPC;
CREATE TABLE IF NOT EXISTS YF_YPCKMX (
    YPCKPC numeric(12) PRIMARY KEY,
    CKDH00 char(16) NOT NULL,
    YPNM00 numeric(10),
    YPMC00 varchar(100),
    YPGG00 varchar(60),
    CKDW00 varchar(10),
    ZHL000 numeric(14,4),
    LSDJ00 numeric(14,4),
    GJDJ00 numeric(14,4),
    PFDJ00 numeric(14,4),
    CKSL00 numeric(12,3),
    CXBZ00 char(1),
    CXCKPC numeric(12),
    BZ0000 varchar(100),
    SCPH00 varchar(20)
);
CREATE INDEX IF NOT EXISTS YF_YPCKMX_CKDH00 ON YF_YPCKMX (CKDH00);

-- VW_BQ_JYDXX0: one row per borrowing (CKLXBH "08") with the names of its pharmacy
-- (YFBMMC), requesting department (CKBMMC), state (CKZTMC), writer (CZYXM0) and
-- collector (LYRXM0).
CREATE OR REPLACE VIEW VW_BQ_JYDXX0 AS
SELECT d.CKDH00, d.YFBMBH, yf.BMMC00 AS YFBMMC, d.CKBMBH, ks.BMMC00 AS CKBMMC, d.CKLXBH, d.CKZT00,
       CASE d.CKZT00 WHEN '0' THEN '未确认' WHEN '1' THEN '已确认' WHEN '2' THEN '已出库' ELSE d.CKZT00 END AS CKZTMC,
       d.JYSFGH, d.CZY000, czy.ZWXM00 AS CZYXM0, d.QRR000, d.SRRQ00, d.SRSJ00, d.QRRQ00, d.QRSJ00, d.BZ0000,
       lyr.ZWXM00 AS LYRXM0
  FROM YF_YPCKD0 d
  LEFT JOIN BM_BMBM00 yf ON yf.BMBH00 = d.YFBMBH
  LEFT JOIN BM_BMBM00 ks ON ks.BMBH00 = d.CKBMBH
  LEFT JOIN BM_YGBM00 czy ON czy.YGBH00 = d.CZY000
  LEFT JOIN BM_YGBM00 lyr ON lyr.YGBH00 = d.LYRBH0
 WHERE d.CKLXBH = '08';

-- VW_BQ_YFYP00: the drugs a pharmacy (YFBMBH) keeps and has not stopped, for the drug
-- lookup of the borrowing windows: the dictionary's names, codes, units, rates and
-- stock-unit prices, the price as a text (LSJXX0, "12.50元/盒") and the stock in stock
-- units (SJKCXX, "3.5盒").
CREATE OR REPLACE VIEW VW_BQ_YFYP00 AS
SELECT d.YPMC00, d.YPGG00, d.YPBM00, d.PYSM00, d.WBSM00, d.YPNM00, d.KCDW00, d.ZYFYDW, d.MZFYDW,
       d.K2J000, d.Z2J000, d.M2J000, d.LSJ000, d.GJJ000,
       to_char(COALESCE(d.LSJ000, 0), 'FM999999990.00') || '元/' || COALESCE(d.KCDW00, '') AS LSJXX0,
       rtrim(rtrim(to_char(round(COALESCE(k.SJKCSL, 0) / NULLIF(d.K2J000, 0), 2), 'FM9999999990.00'), '0'), '.')
           || COALESCE(d.KCDW00, '') AS SJKCXX,
       k.YFBMBH
  FROM YF_YPKCXX k
  JOIN BM_YD0000 d ON d.YPNM00 = k.YPNM00
 WHERE COALESCE(k.ZTBZ00, '0') <> '1' AND COALESCE(d.ZTBZ00, '0') <> '1';
