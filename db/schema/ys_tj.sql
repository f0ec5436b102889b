-- The workload and income statistics: the charge lines the charging programs write, the
-- invoice categories, the registration fee rows, the day figures another program
-- aggregates, the statistics work table, and the views the statistics windows count over.

-- Charge lines of a charge document (SF_BRFY00.DJH000): XMBH00 the charge item (drugs
-- 9999999997..9999999999, the codes 9999999990 and above are drug lines), XMMC00/XMGG00/
-- XMDW00 its name, strength and unit, XMDJ00 the price, XMSL00 the quantity and HJJE00 the
-- amount (a refund is a line of a cancelling document with negative quantity and
-- amount); KDKS00/KDYS00 the ordering and ZXKS00/ZXYS00 the executing department and
-- doctor; CZRQ00/CZSJ00 charged, ZXRQ00/ZXSJ00 executed; JZJE00 the amount booked to an
-- account and ZFBL00 the self-paid share.
CREATE TABLE IF NOT EXISTS SF_FYMX00 (
    DJH000 numeric(12) NOT NULL,
    XH0000 numeric(6) DEFAULT 1,
    XMBH00 numeric(12),
    XMMC00 varchar(100),
    XMGG00 varchar(60),
    XMDW00 varchar(20),
    XMDJ00 numeric(14,4) DEFAULT 0,
    XMSL00 numeric(14,4) DEFAULT 0,
    HJJE00 numeric(14,2) DEFAULT 0,
    KDKS00 numeric(6),
    KDYS00 numeric(8),
    ZXKS00 numeric(6),
    ZXYS00 numeric(8),
    CZRQ00 char(8),
    CZSJ00 char(8),
    ZXRQ00 char(8),
    ZXSJ00 char(8),
    JZJE00 numeric(14,2) DEFAULT 0,
    ZFBL00 numeric(6,4) DEFAULT 1
);
CREATE INDEX IF NOT EXISTS SF_FYMX00_DJH000 ON SF_FYMX00 (DJH000);
-- The workload windows count a doctor's or a department's lines of a date range, as
-- ordering or as executing party.
CREATE INDEX IF NOT EXISTS SF_FYMX00_KDYS00 ON SF_FYMX00 (KDYS00, CZRQ00);
CREATE INDEX IF NOT EXISTS SF_FYMX00_ZXYS00 ON SF_FYMX00 (ZXYS00, CZRQ00);
CREATE INDEX IF NOT EXISTS SF_FYMX00_KDKS00 ON SF_FYMX00 (KDKS00, CZRQ00);
CREATE INDEX IF NOT EXISTS SF_FYMX00_ZXKS00 ON SF_FYMX00 (ZXKS00, CZRQ00);
CREATE INDEX IF NOT EXISTS SF_FYMX00_CZRQ00 ON SF_FYMX00 (CZRQ00);
-- The department's charge documents of a range: which documents hold a line the
-- department ordered, read from the index alone.
CREATE INDEX IF NOT EXISTS SF_FYMX00_KDKS00_DJH000 ON SF_FYMX00 (KDKS00, DJH000);
-- The prescription averages of a range: its lines with their document, department,
-- doctor, item and amount in the order they are summed, read from the index alone.
CREATE INDEX IF NOT EXISTS SF_FYMX00_CZRQ00_KEYS ON SF_FYMX00 (CZRQ00, DJH000, KDKS00, KDYS00, XMBH00) INCLUDE (HJJE00);
-- The whole hospital's charge items of a month or a year are summed by item (name,
-- strength, unit, price), day and department: few groups, as the planner learns from
-- these statistics, where it would multiply the columns' counts and sort every line.
CREATE STATISTICS IF NOT EXISTS SF_FYMX00_GROUPS (ndistinct)
    ON XMMC00, XMGG00, XMDW00, XMDJ00, CZRQ00, ZXKS00, KDKS00 FROM SF_FYMX00;
CREATE INDEX IF NOT EXISTS SF_BRFY00_CZRQ00 ON SF_BRFY00 (CZRQ00);

-- Invoice categories (发票项目) of the charging programs: FPXMID, the two-digit column
-- number BH0000 and the name XMMC00. A charge item's outpatient category is
-- BM_YYSFXM.MZFPID.
CREATE TABLE IF NOT EXISTS BM_FPXM00 (
    FPXMID numeric(8) PRIMARY KEY,
    BH0000 varchar(4),
    XMMC00 varchar(40) NOT NULL
);
ALTER TABLE BM_YYSFXM ADD COLUMN IF NOT EXISTS MZFPID numeric(8);

-- The fee rows of a registration category GFLB00 (the registration desk's price list).
-- A category with a negative number counts as a registration only when it has one.
CREATE TABLE IF NOT EXISTS SF_GHF000 (
    GFLB00 numeric(8) NOT NULL,
    XMBH00 numeric(12),
    XMMC00 varchar(60),
    DJ0000 numeric(12,2) DEFAULT 0
);
CREATE INDEX IF NOT EXISTS SF_GHF000_GFLB00 ON SF_GHF000 (GFLB00);

-- Day figures another program aggregates: ZBXZ00 the kind ("81" a doctor's outpatient
-- fees of a day), ZBBH00 the doctor, BMBH00 the department, TJRQ00 the day "YYYYMMDD",
-- ZBSJ00 registrations, ZBSJ03 medical fees, ZBSJ04 drug fees.
CREATE TABLE IF NOT EXISTS BQ_TJSJ00 (
    ZBXZ00 varchar(4) NOT NULL,
    ZBBH00 numeric(12),
    BMBH00 numeric(6),
    TJRQ00 char(8),
    ZBSJ00 numeric(14,2) DEFAULT 0,
    ZBSJ01 numeric(14,2) DEFAULT 0,
    ZBSJ02 numeric(14,2) DEFAULT 0,
    ZBSJ03 numeric(14,2) DEFAULT 0,
    ZBSJ04 numeric(14,2) DEFAULT 0
);
CREATE INDEX IF NOT EXISTS BQ_TJSJ00_ZBBH00 ON BQ_TJSJ00 (ZBXZ00, ZBBH00, TJRQ00);

-- The statistics work table: raw rows and result rows of the statistics runs under
-- their run id ID0000 (SQ_BM_YYSFTJ_ID0000); the workstation never deletes them, and the
-- average-cost runs leave the session with the rollback that ends them. XH0000 keeps the
-- order the rows were written in.
CREATE SEQUENCE IF NOT EXISTS SQ_BM_YYSFTJ_ID0000;
CREATE SEQUENCE IF NOT EXISTS SQ_BM_YYSFTJ_XH0000;
CREATE TABLE IF NOT EXISTS BM_YYSFTJ (
    ID0000 numeric(12) NOT NULL,
    XH0000 numeric(14) DEFAULT nextval('SQ_BM_YYSFTJ_XH0000'),
    BMBH00 numeric(14),
    SJYSXM varchar(60),
    BMMC00 varchar(60),
    SFXM01 numeric, SFXM02 numeric, SFXM03 numeric, SFXM04 numeric,
    SFXM05 numeric, SFXM06 numeric, SFXM07 numeric, SFXM08 numeric,
    SFXM09 numeric, SFXM10 numeric, SFXM11 numeric, SFXM12 numeric,
    SFXM13 numeric, SFXM14 numeric, SFXM15 numeric, SFXM16 numeric,
    SFXM17 numeric, SFXM18 numeric, SFXM19 numeric, SFXM20 numeric,
    SFXM27 numeric, SFXM28 numeric, SFXM29 numeric,
    SFXM96 numeric, SFXM97 numeric, SFXM98 numeric, SFXM99 numeric,
    SFXM100 numeric, XMHJ00 numeric, YPHJ00 numeric
);
CREATE INDEX IF NOT EXISTS BM_YYSFTJ_ID0000 ON BM_YYSFTJ (ID0000, XH0000);

-- VW_SF_GHLSXX: the registration history as signed counts: every registration counts +1
-- on its registration day (CZRQ00), and a cancelled one (THBZ00 "0") counts -1 again, so
-- that a sum over the rows counts the registrations that stand. GHKSMC and GHLBMC the
-- registering department's and the category's names, JZYS00 the seeing doctor, GHKS00 the
-- registering department, GHID00 the registration.
CREATE VIEW VW_SF_GHLSXX AS
SELECT r.GHID00, r.GHRQ00 AS CZRQ00, r.GHKS00, k.BMMC00 AS GHKSMC, r.GHLB00,
       COALESCE(l.LBMC00, r.GHLBMC) AS GHLBMC, r.JZYS00, 1 AS GHCS00
  FROM SF_BRXXB0 r
  LEFT JOIN BM_BMBM00 k ON k.BMBH00 = r.GHKS00
  LEFT JOIN BM_GHLBB0 l ON l.LBBH00 = r.GHLB00
UNION ALL
SELECT r.GHID00, r.GHRQ00, r.GHKS00, k.BMMC00, r.GHLB00, COALESCE(l.LBMC00, r.GHLBMC), r.JZYS00, -1
  FROM SF_BRXXB0 r
  LEFT JOIN BM_BMBM00 k ON k.BMBH00 = r.GHKS00
  LEFT JOIN BM_GHLBB0 l ON l.LBBH00 = r.GHLB00
 WHERE r.THBZ00 = '0';

-- VW_YS_FYMX00: the charge lines as the statistics count them by charge item: name,
-- strength, unit, price, quantity and amount of each line with its dates, ordering and
-- executing parties, item code and document.
CREATE VIEW VW_YS_FYMX00 AS
SELECT a.XMMC00, a.XMGG00, a.XMDW00, a.XMDJ00, a.XMSL00, a.HJJE00, a.CZRQ00, a.KDKS00, a.KDYS00,
       a.ZXKS00, a.ZXYS00, a.XMBH00, a.DJH000
  FROM SF_FYMX00 a;

-- VW_YS_BRFYXX_ZLXMHZ: the charge lines under the treatment item they were charged for:
-- a line whose charge item belongs to a treatment item (XT_ZLSFGX, the first by number)
-- takes that item's name with no strength, unit or price of its own; any other line stays
-- under its charge item.
CREATE VIEW VW_YS_BRFYXX_ZLXMHZ AS
SELECT COALESCE(z.ZLXMMC, a.XMMC00)::varchar AS XMMC00,
       CASE WHEN z.ZLXMMC IS NULL THEN a.XMGG00 END AS XMGG00,
       CASE WHEN z.ZLXMMC IS NULL THEN a.XMDW00 END AS XMDW00,
       CASE WHEN z.ZLXMMC IS NULL THEN a.XMDJ00 END AS XMDJ00,
       a.XMSL00, a.HJJE00, a.CZRQ00, a.KDKS00, a.KDYS00, a.ZXKS00, a.ZXYS00, a.XMBH00, a.DJH000
  FROM SF_FYMX00 a
  LEFT JOIN LATERAL (SELECT m.ZLXMMC
                       FROM XT_ZLSFGX d JOIN BM_ZLZD00 m ON m.ZLXMID = d.ZLXMID
                      WHERE d.SFXMID = a.XMBH00
                      ORDER BY d.ZLXMID
                      LIMIT 1) z ON true;

-- The ordering and executing departments of a prescription as the pharmacy keeps them,
-- by which the self-made drug share of a doctor is narrowed.
ALTER TABLE YF_MZCF00 ADD COLUMN IF NOT EXISTS KDKS00 numeric(6);
ALTER TABLE YF_MZCF00 ADD COLUMN IF NOT EXISTS ZXKS00 numeric(6);

-- vw_ys_mzcfcx: the doctor's prescriptions as the prescription query lists them: the
-- number CFLSH0, the kind CFLBMC (西药, 成药, 草药), the first drug's name CFMC00 and the
-- number of lines SL0000, the total CFZJE0, the ordering doctor KDYS00/KDYSXM and
-- department KDKSMC, the pharmacy ZXKSMC, the state CFZT00 of the pharmacy's copy (the
-- doctor's own before it reaches the pharmacy), the prescription it replaces CXCFH0, the
-- visit GHH000/GHID00, the patient BRID00/BRXM00/XB0000/CSRQ00, entered KDRQSJ (kdrq00 the
-- day), the charge document DJH000 with its time JZRQSJ (jzrq01 the day), the remark, the
-- department SSKS00, the kind CFXZ00, the extra-fee document FJFDJH, the skin-test state
-- PSZT00, the department stock mark SFKSLY, the decoction count ZYDJS0 and the return mark
-- THBZ00. The pharmacy's people (LRR000, PFR000, FHR000, FYR000, LYR000) and the dispensing
-- time FYRQSJ are not kept by this database and stay empty.
CREATE VIEW vw_ys_mzcfcx_cf AS
SELECT rtrim(c.CFLSH0)::varchar AS CFLSH0,
       (CASE c.YPDLBH WHEN '0' THEN '西药' WHEN '1' THEN '成药' WHEN '2' THEN '草药' END)::varchar AS CFLBMC,
       c.CFZJE0, c.YSGZH0 AS KDYS00, y.ZWXM00 AS KDYSXM, k.BMMC00 AS KDKSMC, f.BMMC00 AS ZXKSMC,
       COALESCE(p.CFZT00, c.CFZT00) AS CFZT00, rtrim(p.BCCFH0)::varchar AS CXCFH0, c.GHH000, c.GHID00, c.BRID00,
       c.SRRQ00 AS kdrq00, (c.SRRQ00 || ' ' || COALESCE(c.SRSJ00, ''))::varchar AS KDRQSJ, c.DJH000,
       p.BZ0000, rtrim(c.BRXM00)::varchar AS BRXM00, rtrim(c.XB0000)::varchar AS XB0000, b.BRCSRQ AS CSRQ00,
       c.SSKS00, c.CFXZ00, c.FJFDJH, NULL::varchar AS LRR000, NULL::varchar AS PFR000, NULL::varchar AS FHR000,
       NULL::varchar AS FYR000, d.CZRQ00 AS jzrq01, (d.CZRQ00 || ' ' || COALESCE(d.CZSJ00, ''))::varchar AS JZRQSJ,
       NULL::varchar AS FYRQSJ, p.SFKSLY, p.PSZT00, NULL::varchar AS LYR000, c.ZYDJS0, c.THBZ00,
       c.CFLSH0 AS cfkey
  FROM YS_CFXXB0 c
  LEFT JOIN YF_MZCF00 p ON p.CFLSH0 = c.CFLSH0
  LEFT JOIN BM_YGBM00 y ON y.YGBH00 = c.YSGZH0
  LEFT JOIN BM_BMBM00 k ON k.BMBH00 = COALESCE(c.SSKS00, c.GHKS00)
  LEFT JOIN BM_BMBM00 f ON f.BMBH00 = c.YFBMBH
  LEFT JOIN BM_BRXXB0 b ON b.BRID00 = c.BRID00
  LEFT JOIN SF_BRFY00 d ON d.DJH000 = c.DJH000 AND c.DJH000 <> 0;
CREATE VIEW vw_ys_mzcfcx AS
SELECT r.CFLSH0, r.CFLBMC, x.YPMC00::varchar AS CFMC00, COALESCE(x.MXSL00, 0)::bigint AS SL0000, r.CFZJE0, r.KDYS00,
       r.KDYSXM, r.KDKSMC, r.ZXKSMC, r.CFZT00, r.CXCFH0, r.GHH000, r.GHID00, r.BRID00, r.kdrq00, r.KDRQSJ, r.DJH000,
       r.BZ0000, r.BRXM00, r.XB0000, r.CSRQ00, r.SSKS00, r.CFXZ00, r.FJFDJH, r.LRR000, r.PFR000, r.FHR000, r.FYR000,
       r.jzrq01, r.JZRQSJ, r.FYRQSJ, r.SFKSLY, r.PSZT00, r.LYR000, r.ZYDJS0, r.THBZ00
  FROM vw_ys_mzcfcx_cf r
  -- The first drug and the number of lines as the lines' triggers keep them (YS_CFMXHZ).
  LEFT JOIN YS_CFMXHZ x ON x.CFLSH0 = r.cfkey;

-- vw_ys_mzzlcx: the outpatient treatment requests (YJ_YW0000, MZZYBZ "0") as the query lists
-- them: YJDJH0, the group YJFZH0, the class ZLXMLB of the item, ZLXMJC, SL0000, ZJE000, the
-- ordering doctor KDYS00/KDYSXM and department KDKSMC, the executing department ZXKSMC,
-- the state XMZT00, the cancelled request CXDJH0, the visit GHH000/GHID00, the patient,
-- ordered KDRQSJ (kdrq00 the day), the charge document DJH000 with its time JZRQSJ, the
-- remark, the doctor's department SSKS00, the prescription it comes from YZCFID, who
-- entered LRR000 and executed ZXR000 it and when ZXRQSJ, DCBZ00 and the executed quantity.
CREATE VIEW vw_ys_mzzlcx AS
SELECT y.YJDJH0, y.YJFZH0, z.LBBH00::varchar AS ZLXMLB, y.ZLXMJC, y.SL0000, y.ZJE000, y.KDYS00, y.KDYSXM,
       k.BMMC00 AS KDKSMC, e.BMMC00 AS ZXKSMC, y.XMZT00, y.CXDJH0, y.ZYHGHH AS GHH000, y.ZYGHID AS GHID00,
       y.BRID00, y.KDRQ00 AS kdrq00, (y.KDRQ00 || ' ' || COALESCE(y.KDSJ00, ''))::varchar AS KDRQSJ,
       y.SFDJH0 AS DJH000, y.BZ0000, y.BRXM00, y.XB0000, y.CSRQ00, y.YSSZKS AS SSKS00, y.YZCFID,
       y.LRXM00 AS LRR000, y.ZXRXM0 AS ZXR000, (d.CZRQ00 || ' ' || COALESCE(d.CZSJ00, ''))::varchar AS JZRQSJ,
       (y.ZXRQ00 || ' ' || COALESCE(y.ZXSJ00, ''))::varchar AS ZXRQSJ, y.DCBZ00, y.ZXSL00
  FROM YJ_YW0000 y
  LEFT JOIN BM_ZLZD00 z ON z.ZLXMID = y.ZLXMID
  LEFT JOIN BM_BMBM00 k ON k.BMBH00 = y.KDKSBH
  LEFT JOIN BM_BMBM00 e ON e.BMBH00 = y.YJKSBH
  LEFT JOIN SF_BRFY00 d ON d.DJH000 = y.SFDJH0
 WHERE y.MZZYBZ = '0';
-- The prescription query lists a range of entry days, of one patient or of all.
CREATE INDEX IF NOT EXISTS YS_CFXXB0_SRRQ00 ON YS_CFXXB0 (SRRQ00);
-- A prescription's lines in their order with the drug's name: the lines' triggers work a
-- prescription's first drug and count out again from this index alone (YS_CFMXHZ).
CREATE INDEX IF NOT EXISTS YS_CFMX00_CFLSH0_CFID00 ON YS_CFMX00 (CFLSH0, CFID00) INCLUDE (YPMC00);
-- The patient's birth date by the patient, the one column vw_ys_mzcfcx takes from
-- BM_BRXXB0: a day's prescriptions find it without a visit to each patient's page (a
-- hospital's patients lie in the order they first came, not in the order of the day's
-- visits), and a month's build their hash from this small index instead of the whole table.
CREATE INDEX IF NOT EXISTS BM_BRXXB0_BRID00_BRCSRQ ON BM_BRXXB0 (BRID00) INCLUDE (BRCSRQ);
CREATE INDEX IF NOT EXISTS YJ_YW0000_KDRQ00 ON YJ_YW0000 (KDRQ00);
-- The charge day of a prescription is its document's: the query by charge day goes from
-- the documents of the range to their prescriptions.
CREATE INDEX IF NOT EXISTS YS_CFXXB0_DJH000 ON YS_CFXXB0 (DJH000);
-- One patient's requests, and his pharmacy copies of today.
CREATE INDEX IF NOT EXISTS YJ_YW0000_BRID00 ON YJ_YW0000 (BRID00, KDRQ00);
CREATE INDEX IF NOT EXISTS YF_MZCF00_BRID00 ON YF_MZCF00 (BRID00);
