-- SF: patient accounts with the payments into them and the charge documents paid from
-- them, the electronic-wallet ledger, the blacklist and the fee items of a registration,
-- kept by the charging programs (the doctor's desk charges and books through their
-- routines).

-- Patient accounts; JFLBID 1 the outpatient account. ZYE000 the balance, KYJE00 what may
-- be spent, YBZHYE the insurance account, TYJE00 the amount held back; SFDJ00 "0" usable.
CREATE TABLE IF NOT EXISTS SF_BRZHXX (
    BRID00 numeric(12) NOT NULL,
    JFLBID numeric(4) NOT NULL,
    ZYE000 numeric(14,2) DEFAULT 0,
    KYJE00 numeric(14,2) DEFAULT 0,
    YBZHYE numeric(14,2) DEFAULT 0,
    TYJE00 numeric(14,2) DEFAULT 0,
    SFDJ00 char(1) DEFAULT '0',
    PRIMARY KEY (BRID00, JFLBID)
);

-- Blacklisted patients: HMDLB0 the kind of list, XTBZ00 the desk that keeps it ("SF"
-- charging), YXBZ00 "1" in force.
CREATE TABLE IF NOT EXISTS SF_BRHMD0 (
    BRID00 numeric(12) NOT NULL,
    HMDLB0 varchar(4) NOT NULL,
    XTBZ00 varchar(10) NOT NULL,
    YY0000 varchar(200),
    YXBZ00 char(1) DEFAULT '1'
);
CREATE INDEX IF NOT EXISTS SF_BRHMD0_BRID00 ON SF_BRHMD0 (BRID00);

-- What a registration category (LBBH00) charges: DJ0000 × SL0000 per item; YDJMBZ "1" an
-- item waived for privileged patients.
CREATE TABLE IF NOT EXISTS SF_GHLBFY (
    LBBH00 numeric(8) NOT NULL,
    XMBH00 numeric(12) NOT NULL,
    XMMC00 varchar(60),
    DJ0000 numeric(12,2) DEFAULT 0,
    SL0000 numeric(8,2) DEFAULT 1,
    YDJMBZ char(1) DEFAULT '0',
    PRIMARY KEY (LBBH00, XMBH00)
);

-- Payments into a patient's account (deposits), one row per payment, DJH000 from
-- SQ_SF_BRJFB0_DJH000 (the sequence every charge document of the desk draws its number
-- from as well). JFLBID/JFLBMC the account ("门诊预交金" the outpatient deposit), JFJE00 the
-- amount paid in, of it XJJE00 cash and ZZJE00 by transfer (the electronic wallet);
-- ZFFSMC how it was paid ("电子钱包"), ZPH000/ZPKHYH/ZPDWMC the cheque or the paying
-- desk; JFRQ00/JFSJ00 when (the database's clock); CZY000/CZYXM0 who took it; CZBZ00 "0"
-- a payment.
CREATE SEQUENCE IF NOT EXISTS SQ_SF_BRJFB0_DJH000;
CREATE TABLE IF NOT EXISTS SF_BRJFB0 (
    DJH000 numeric(12) PRIMARY KEY,
    BRID00 numeric(12) NOT NULL,
    JFLBID numeric(4) DEFAULT 1,
    JFLBMC varchar(40),
    JFJE00 numeric(14,2) DEFAULT 0,
    XJJE00 numeric(14,2) DEFAULT 0,
    ZZJE00 numeric(14,2) DEFAULT 0,
    ZFFSMC varchar(40),
    ZPH000 varchar(40),
    ZPKHYH varchar(60),
    ZPDWMC varchar(100),
    YJJXH0 varchar(20),
    CZBZ00 char(1) DEFAULT '0',
    JFRQ00 char(8),
    JFSJ00 char(8),
    CZY000 numeric(8),
    CZYXM0 varchar(20)
);
CREATE INDEX IF NOT EXISTS SF_BRJFB0_BRID00 ON SF_BRJFB0 (BRID00, JFRQ00);

-- Charge documents paid from a patient's account: DJH000 the document (the number the
-- charging drew from SQ_SF_BRJFB0_DJH000), BRID00/XM0000/BRFB00 the patient and his fee
-- class, MZID00/MZH000 the visit (GHID00, GHH000), JFLBID/JFLBMC the account it was paid
-- from, HJJE00 the amount; CZY000/CZYXM0/CZYKS0 who charged it from which department
-- (the pharmacy for a prescription); CZRQ00/CZSJ00 when; JZDH00 the settlement (0 not
-- settled); CXDJH0 the document this one cancels (0 none); YBDJH0 the insurance document.
CREATE TABLE IF NOT EXISTS SF_BRFY00 (
    DJH000 numeric(12) PRIMARY KEY,
    BRID00 numeric(12),
    XM0000 varchar(40),
    BRFB00 numeric(4),
    MZID00 numeric(12),
    MZH000 char(12),
    JFLBID numeric(4) DEFAULT 1,
    JFLBMC varchar(40),
    HJJE00 numeric(14,2) DEFAULT 0,
    CZY000 numeric(8),
    CZYXM0 varchar(20),
    CZYKS0 numeric(6),
    CZRQ00 char(8),
    CZSJ00 char(8),
    JZDH00 numeric(12) DEFAULT 0,
    CXDJH0 numeric(12) DEFAULT 0,
    YBDJH0 varchar(20)
);
CREATE INDEX IF NOT EXISTS SF_BRFY00_MZID00 ON SF_BRFY00 (MZID00);
CREATE INDEX IF NOT EXISTS SF_BRFY00_MZH000 ON SF_BRFY00 (MZH000);
CREATE INDEX IF NOT EXISTS SF_BRFY00_BRID00 ON SF_BRFY00 (BRID00, CZRQ00);

-- The electronic-wallet ledger: one row per purchase on a patient's social-security card
-- at the doctor's desk (the workstation inserts, the charging programs read). BRID00 and
-- ICKH00 the patient and his card; DZQBZH the wallet account, ZJHM00 the holder's
-- identity number and SBKH00 the card number as the card reported them; XM0000 …
-- CSRQ00 the patient; FLAG00 "0"; CZBZ00 "0" a payment; CZQYE0 and JYHYE0 the wallet's
-- balance before and after, JYJE00 the amount, all in fen; ZDJYRQ/ZDJYSJ the date and time
-- of the purchase; JYSCXX, JYJSQ0, JYFJY0 the card's transaction text, counter and
-- verification text; ZDJBH0 the terminal document number (characters 31 to 42 of the
-- verification text); DJH000 the deposit payment (SF_BRJFB0) it was booked as.
CREATE TABLE IF NOT EXISTS SF_DZQBLS (
    BRID00 numeric(12),
    ICKH00 varchar(40),
    DZQBZH varchar(100),
    XM0000 varchar(40),
    XB0000 varchar(10),
    CSRQ00 char(8),
    ZJLX00 varchar(20),
    ZJHM00 varchar(40),
    YHKH00 varchar(40),
    SBKH00 varchar(40),
    FLAG00 char(1),
    CZBZ00 char(1),
    CZQYE0 numeric(12),
    JYHYE0 numeric(12),
    JYJE00 numeric(12),
    ZDJYRQ char(8),
    ZDJYSJ varchar(8),
    JYSCXX varchar(200),
    JYJSQ0 numeric(12),
    JYFJY0 varchar(200),
    JYMXJL varchar(200),
    CWXX00 varchar(200),
    CZY000 numeric(8),
    CZYXM0 varchar(20),
    JFLBMC varchar(40),
    ZFFSMC varchar(40),
    DJH000 numeric(12),
    ZDJBH0 varchar(20)
);
CREATE INDEX IF NOT EXISTS SF_DZQBLS_BRID00 ON SF_DZQBLS (BRID00, ZDJYRQ);
CREATE INDEX IF NOT EXISTS SF_DZQBLS_DJH000 ON SF_DZQBLS (DJH000);
