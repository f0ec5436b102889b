-- Views and tables of the appointment statistics, the doctor-side registration, the fee
-- correction and the registration fee's treatment items.

-- vw_sf_yysfxm: what a charge item costs the patient in cash (ZFJE00), by charge item.
-- The appointment edit window asks whether the account's usable balance covers the
-- appointment fee item (WsParams.YY_YYSFXMID).
CREATE VIEW vw_sf_yysfxm AS
SELECT SFXMID, XMMC00, COALESCE(SFJE00, 0) AS ZFJE00
  FROM BM_YYSFXM;

-- The appointment time period a registration made by appointment holds ("HH:MM:SS-HH:MM:SS",
-- the start first); empty for any other registration.
ALTER TABLE SF_BRXXB0 ADD COLUMN IF NOT EXISTS GHSJD0 varchar(20);

-- VW_SF_GHLSXX gains what the appointment statistics list: the doctor registered for
-- (GHY000, GHYXM0), the doctor-appointment category YYLBID with the appointment day YYKBRQ,
-- and the patient's record number, name, phone and address. The columns before stay as
-- they were; the statistics count the rows of GHCS00 1 (one per registration).
CREATE OR REPLACE VIEW VW_SF_GHLSXX AS
SELECT r.GHID00, r.GHRQ00 AS CZRQ00, r.GHKS00, k.BMMC00 AS GHKSMC, r.GHLB00,
       COALESCE(l.LBMC00, r.GHLBMC) AS GHLBMC, r.JZYS00, 1 AS GHCS00,
       r.JZYS00 AS GHY000, r.JZYSXM AS GHYXM0, r.YYLBID, r.YYKBRQ, r.BRBLH0, COALESCE(r.XM0000, p.BRXM00) AS XM0000,
       p.BRDH00 AS BRLXDH, p.BRJTDZ
  FROM SF_BRXXB0 r
  LEFT JOIN BM_BMBM00 k ON k.BMBH00 = r.GHKS00
  LEFT JOIN BM_GHLBB0 l ON l.LBBH00 = r.GHLB00
  LEFT JOIN BM_BRXXB0 p ON p.BRID00 = r.BRID00
UNION ALL
SELECT r.GHID00, r.GHRQ00, r.GHKS00, k.BMMC00, r.GHLB00, COALESCE(l.LBMC00, r.GHLBMC), r.JZYS00, -1,
       r.JZYS00, r.JZYSXM, r.YYLBID, r.YYKBRQ, r.BRBLH0, COALESCE(r.XM0000, p.BRXM00), p.BRDH00, p.BRJTDZ
  FROM SF_BRXXB0 r
  LEFT JOIN BM_BMBM00 k ON k.BMBH00 = r.GHKS00
  LEFT JOIN BM_GHLBB0 l ON l.LBBH00 = r.GHLB00
  LEFT JOIN BM_BRXXB0 p ON p.BRID00 = r.BRID00
 WHERE r.THBZ00 = '0';

-- The registration categories with the initials their lookups search by.
CREATE OR REPLACE VIEW VW_BM_GHLBB0 AS
SELECT LBBH00, LBMC00, PY0000, WB0000
  FROM BM_GHLBB0 WHERE COALESCE(SFYX00, 'Y') = 'Y';

-- The treatment items a registration category charges in place of its registration fee:
-- one row per category (LBBH00, name LBMC00) and treatment item (ZLXMID, short name
-- ZLXMJC); SYBZ00 "1" in use, "0" stopped; BZ0000 a remark. A category holds an item once.
-- A category with such items may take a fee on a registration that cost nothing.
CREATE SEQUENCE IF NOT EXISTS SQ_BM_GHFXM0_GHXMID;
CREATE TABLE IF NOT EXISTS BM_GHFXM0 (
    GHXMID numeric(12) PRIMARY KEY DEFAULT nextval('SQ_BM_GHFXM0_GHXMID'),
    LBBH00 numeric(8) NOT NULL,
    LBMC00 varchar(30),
    ZLXMID numeric(12) NOT NULL,
    ZLXMJC varchar(40),
    SYBZ00 char(1) DEFAULT '1',
    BZ0000 varchar(60)
);
CREATE UNIQUE INDEX IF NOT EXISTS BM_GHFXM0_LBBH00_ZLXMID ON BM_GHFXM0 (LBBH00, ZLXMID);

-- Fee lines as the fee correction reads them: MXID00 the line's key, CXBZ00 "Z" a line
-- as charged, "C" a line corrected and "F" the negated line that corrects it; SFYDJ0 "1" a
-- line waiting for approval; GFJE00 paid by others, JMJE00 waived with JMSHR0 the approver
-- and JMYY00 the reason.
CREATE SEQUENCE IF NOT EXISTS SQ_SF_FYMX00_MXID00;
ALTER TABLE SF_FYMX00
    ADD COLUMN IF NOT EXISTS MXID00 numeric(12) DEFAULT nextval('SQ_SF_FYMX00_MXID00'),
    ADD COLUMN IF NOT EXISTS CXBZ00 char(1) DEFAULT 'Z',
    ADD COLUMN IF NOT EXISTS SFYDJ0 char(1) DEFAULT '0',
    ADD COLUMN IF NOT EXISTS GFJE00 numeric(14,2) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS JMJE00 numeric(14,2) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS JMSHR0 varchar(20),
    ADD COLUMN IF NOT EXISTS JMYY00 varchar(100);

-- VW_SF_YJYW00: the outpatient requests as the fee correction lists them, with the visit's
-- registration number GHH000 and the ordering department's name KDKSMC.
CREATE VIEW VW_SF_YJYW00 AS
SELECT y.*, y.ZYHGHH AS GHH000, k.BMMC00 AS KDKSMC
  FROM YJ_YW0000 y
  LEFT JOIN BM_BMBM00 k ON k.BMBH00 = y.KDKSBH
 WHERE COALESCE(y.MZZYBZ, '0') = '0';

-- VW_SF_YJYWMX: what a request charges, one line per request: the item, the unit price,
-- the quantity, the amount (all paid in cash here) and "冲销" for a cancellation.
CREATE VIEW VW_SF_YJYWMX AS
SELECT y.YJDJH0, y.ZLXMJC AS SFXMMC,
       CASE WHEN COALESCE(y.SL0000, 0) = 0 THEN 0 ELSE round(y.ZJE000 / y.SL0000, 4) END AS XMDJ00,
       y.SL0000 AS XMSL00, y.ZJE000 AS AMOUNT, y.ZJE000 AS ZFJE00, 0::numeric AS JZJE00, 0::numeric AS GFJE00,
       CASE WHEN COALESCE(y.CXDJH0, '') <> '' THEN '冲销' END::varchar AS CXBZ00
  FROM YJ_YW0000 y;
