-- The look-ups over the price lists: the charge items' category rows and remarks, the
-- insurance coverage of drugs and charge items per fee class and insurance class, and the
-- charge items' content and exclusions.

-- Charge items: FLAG00 "0" a category row (its code begins the codes of its items),
-- BMGZID the code rule (1 the hospital's own), ZJBZ00 who may add under it ("0" head
-- office, "1" hospital, "2" branch, "3" nobody), TZRQ00 the stop day "YYYYMMDD", BZ0000 a
-- remark, XMNH00 what the item includes, CWNR00 what it excludes.
ALTER TABLE BM_YYSFXM ADD COLUMN IF NOT EXISTS FLAG00 char(1) DEFAULT '1';
ALTER TABLE BM_YYSFXM ADD COLUMN IF NOT EXISTS BMGZID numeric(4) DEFAULT 1;
ALTER TABLE BM_YYSFXM ADD COLUMN IF NOT EXISTS ZJBZ00 char(1) DEFAULT '1';
ALTER TABLE BM_YYSFXM ADD COLUMN IF NOT EXISTS TZRQ00 char(8);
ALTER TABLE BM_YYSFXM ADD COLUMN IF NOT EXISTS BZ0000 varchar(400);
ALTER TABLE BM_YYSFXM ADD COLUMN IF NOT EXISTS XMNH00 varchar(1000);
ALTER TABLE BM_YYSFXM ADD COLUMN IF NOT EXISTS CWNR00 varchar(1000);
CREATE INDEX IF NOT EXISTS BM_YYSFXM_BH0000 ON BM_YYSFXM (BH0000);

-- Insurance classes: YBZXLB the class code the coverage rows name (one per class of a fee
-- class; "0" none).
ALTER TABLE IC_YBBRLB ADD COLUMN IF NOT EXISTS YBZXLB varchar(10);

-- VW_BM_BRFBB0: the patients' fee classes (FBBH00, FBMC00).
CREATE VIEW VW_BM_BRFBB0 AS SELECT FBBH00, FBMC00 FROM BM_BRFBB0;

-- The insurance rows of drugs and charge items (BM_YBSFDY, xt_yzmbyy.sql) also carry the
-- insurance's own item code YBXMBH, the amount XMJE00 and the first self-paid amount
-- SCZFJE. Kept by the insurance programs.
ALTER TABLE BM_YBSFDY ADD COLUMN IF NOT EXISTS YBXMBH varchar(30);
ALTER TABLE BM_YBSFDY ADD COLUMN IF NOT EXISTS XMJE00 numeric(14,4);
ALTER TABLE BM_YBSFDY ADD COLUMN IF NOT EXISTS SCZFJE numeric(14,4);
-- VW_BM_YBSFDY: how the insurance covers a drug (SFYP00 "Y", SFXMID its YPNM00) or a
-- charge item (SFYP00 "N") for a fee class FBBH00 and insurance class YBZXLB.
CREATE VIEW VW_BM_YBSFDY AS
SELECT SFXMID, SFYP00, FBBH00, YBZXLB, YBXMBH, XMJE00, ZFBL00, SCZFJE FROM BM_YBSFDY;
-- VW_BM_YBSFDYYPMCFP: the self-pay ratio of an item per fee class and insurance class.
CREATE VIEW VW_BM_YBSFDYYPMCFP AS
SELECT SFXMID, SFYP00, FBBH00, YBZXLB, ZFBL00 FROM BM_YBSFDY;

-- The insurance's remarks on its items: BZ0000 of item XMBH00 for a fee class and class.
CREATE TABLE IF NOT EXISTS BM_YBSFXM (
    YBZXLB varchar(10) NOT NULL,
    FBBH00 varchar(10) NOT NULL,
    XMBH00 varchar(30) NOT NULL,
    BZ0000 varchar(400),
    PRIMARY KEY (YBZXLB, FBBH00, XMBH00)
);
