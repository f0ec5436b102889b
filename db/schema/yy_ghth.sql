-- Registration administration: what the cancel and the change of a registration need
-- besides SF_BRXXB0: who cancelled it and when, the amounts of the charge lines, the
-- visit's settlement rows (what the patient paid in cash), the additional fees of a category,
-- and the views the registration administration windows read.

-- THRQ00/THSJ00/THY000/THYXM0 the cancel (date, time, operator); SFYY00 "Y" a
-- registration made from an appointment; GFZH00 the public-insurance certificate;
-- YBGHH0 the insurance registration ("0" none).
ALTER TABLE SF_BRXXB0
    ADD COLUMN IF NOT EXISTS THRQ00 char(8),
    ADD COLUMN IF NOT EXISTS THSJ00 char(8),
    ADD COLUMN IF NOT EXISTS THY000 numeric(8),
    ADD COLUMN IF NOT EXISTS THYXM0 varchar(20),
    ADD COLUMN IF NOT EXISTS SFYY00 char(1) DEFAULT 'N',
    ADD COLUMN IF NOT EXISTS GFZH00 varchar(40),
    ADD COLUMN IF NOT EXISTS YBGHH0 varchar(20) DEFAULT '0';

-- Lines of a charge document (SF_FYMX00, kept with the statistics tables): SFJE00 the
-- line's price and ZFJE00 the part the patient pays ("病历工本费" the record book).
ALTER TABLE SF_FYMX00
    ADD COLUMN IF NOT EXISTS SFJE00 numeric(14,2) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS ZFJE00 numeric(14,2) DEFAULT 0;

-- Settlement rows of a visit: MZID00 the visit (GHID00), DJH000 the charge document
-- settled, ZFJE00 the cash the patient paid (negative: given back); CZY000/CZRQ00/CZSJ00
-- who and when.
CREATE SEQUENCE IF NOT EXISTS SQ_SF_JZB000_JZID00;
CREATE TABLE IF NOT EXISTS SF_JZB000 (
    JZID00 numeric(12) PRIMARY KEY,
    MZID00 numeric(12) NOT NULL,
    DJH000 numeric(12),
    ZFJE00 numeric(14,2) DEFAULT 0,
    CZY000 numeric(8),
    CZRQ00 char(8),
    CZSJ00 char(8)
);
CREATE INDEX IF NOT EXISTS SF_JZB000_MZID00 ON SF_JZB000 (MZID00);

-- Additional registration fees: per first-visit kind BRLB00 ("0" first visit, "1"
-- follow-up), category LBBH00 and department FJGHKS (NULL: every department without a
-- row of its own), the invoice item FPXMMC and the amount SFJE00.
CREATE TABLE IF NOT EXISTS SF_FJGHF0 (
    BRLB00 char(1) NOT NULL,
    LBBH00 numeric(8) NOT NULL,
    FJGHKS numeric(6),
    FPXMMC varchar(40) NOT NULL,
    SFJE00 numeric(12,2) DEFAULT 0
);

-- Registrations as the cancel and change lists show them.
CREATE OR REPLACE VIEW VW_SF_BRGH00 AS
SELECT a.GHID00, a.GHH000, a.BRID00, a.BRBLH0, a.XM0000, a.XB0000, a.CSRQ00, a.GHRQ00, a.GHSJ00,
       a.GHY000, a.GHYXM0, a.JZYS00, a.JZYSXM, a.GHKS00, k.BMMC00 AS GHKSMC, a.GHLBMC, a.FBMC00,
       CASE WHEN a.SFCZ00 = '1' THEN '复诊' ELSE '初诊' END AS SFCZMC,
       CASE WHEN a.SFNLYD = 'Y' THEN '是' ELSE '否' END AS NLYDMC,
       a.HZLBMC, a.GFZH00, COALESCE(a.YBGHH0, '0') AS YBGHH0, a.LBBH00,
       CASE WHEN a.LBBH00 = '0' THEN '现金' ELSE '账户' END AS JFLBMC,
       a.THBZ00, a.THRQ00, a.THYXM0, COALESCE(a.SFYY00, 'N') AS SFYY00, a.GHJE00, a.ZFJE00
  FROM SF_BRXXB0 a
  LEFT JOIN BM_BMBM00 k ON k.BMBH00 = a.GHKS00;

-- The fee of a category by name: YDJM00 "Y" the whole fee, "N" the fee without the items
-- waived for preferential patients; SFYY00 "N" (an ordinary registration).
CREATE OR REPLACE VIEW VW_SF_GHF000 AS
SELECT b.LBMC00 AS GHLBMC, b.LBBH00, y.YDJM00, 'N'::char(1) AS SFYY00,
       COALESCE((SELECT sum(f.DJ0000 * f.SL0000) FROM SF_GHLBFY f
                  WHERE f.LBBH00 = b.LBBH00 AND (y.YDJM00 = 'Y' OR COALESCE(f.YDJMBZ, '0') <> '1')), 0) AS SFJE00
  FROM BM_GHLBB0 b
 CROSS JOIN (VALUES ('Y'::char(1)), ('N'::char(1))) y(YDJM00);

-- Additional fees with the names the windows filter by.
CREATE OR REPLACE VIEW VW_SF_FJGHF0 AS
SELECT CASE WHEN f.BRLB00 = '1' THEN '复诊' ELSE '初诊' END AS BRLBMC, b.LBMC00, f.LBBH00, f.FJGHKS,
       f.FPXMMC, f.SFJE00
  FROM SF_FJGHF0 f
  JOIN BM_GHLBB0 b ON b.LBBH00 = f.LBBH00;

-- The categories with their codes, for the change's category list.
CREATE OR REPLACE VIEW VW_BM_GHLBB0 AS
SELECT LBBH00, LBMC00 FROM BM_GHLBB0 WHERE COALESCE(SFYX00, 'Y') = 'Y';
